// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/Scan.h"

#include "scansion/Metre.h"
#include "scansion/Parallel.h"
#include "scansion/Rhyme.h"
#include "scansion/TextLines.h"

#include <QList>

#include <algorithm>

namespace scansion {

const char *metreName(Metre metre)
{
    switch (metre) {
    case Metre::Iamb: return "iamb";
    case Metre::Trochee: return "trochee";
    case Metre::Dactyl: return "dactyl";
    case Metre::Amphibrach: return "amphibrach";
    case Metre::Anapaest: return "anapaest";
    case Metre::Dolnik: return "dolnik";
    case Metre::Taktovik: return "taktovik";
    case Metre::None: break;
    }
    return "none";
}

const char *clausulaName(Clausula clausula)
{
    switch (clausula) {
    case Clausula::Masculine: return "m";
    case Clausula::Feminine: return "f";
    case Clausula::Dactylic: return "d";
    case Clausula::Hyperdactylic: return "h";
    case Clausula::None: break;
    }
    return "";
}

LineScan scanLine(QStringView line)
{
    LineScan scan;
    scan.text = line.toString();
    scan.words = analyseLine(line);
    for (const QChar c : line) {
        if (c.isLetter()) {
            scan.blank = false;
            break;
        }
    }
    return scan;
}

namespace {

RhymeKey rhymeOf(const LineWords &words, const std::vector<ResolvedWord> &resolved, int lastStress)
{
    for (const ResolvedWord &r : resolved) {
        const Word &word = words.words[size_t(r.word)];
        if (r.stress < 0 || word.firstSyllable + r.stress != lastStress)
            continue;
        QString after;
        for (size_t i = size_t(r.word) + 1; i < words.words.size(); ++i)
            after += words.words[i].key;
        return rhymeKey(word.key, r.stress, after);
    }
    return {};
}

} // namespace

RhymeKey lineRhyme(const LineScan &line, const LineVerdict &verdict)
{
    return rhymeOf(line.words, verdict.words, verdict.stress.empty() ? -1 : verdict.stress.back());
}

namespace {

// Another reading of a line's last stressed word.
struct FinalAlternative
{
    size_t word = 0; // index into the reading's words
    int vowel = -1;
    RhymeKey key;
};

// Other readings of a line's last stressed word that its rhyme may choose
// among. The last stress of a classical line never breaks the metre in verse:
// where the dictionary's reading does, the word may be a homograph it keeps one
// reading of (сло́ва / слова́), and the nearest strong place is the other.
// Elsewhere the word's other candidates, or any vowel of a guessed word.
std::vector<FinalAlternative> finalAlternatives(const LineWords &words, const LineReading &reading, Metre metre)
{
    std::vector<FinalAlternative> alternatives;
    if (reading.lastStress < 0)
        return alternatives;
    for (size_t i = 0; i < reading.words.size(); ++i) {
        const ResolvedWord &r = reading.words[i];
        const Word &word = words.words[size_t(r.word)];
        if (r.stress < 0 || word.firstSyllable + r.stress != reading.lastStress)
            continue;
        if (word.syllables() < 2 || word.candidates.empty() || word.candidates.front().source == StressSource::Poet
            || word.candidates.front().source == StressSource::Yo)
            return alternatives;
        std::vector<int> vowels;
        if (isClassical(metre)) {
            // The word's other readings on strong places (о́блака / облака́), and
            // the nearest strong place where the metre breaks.
            for (const StressCandidate &c : word.candidates)
                if (c.vowel != r.stress && isStrong(metre, word.firstSyllable + c.vowel)
                    && std::find(vowels.begin(), vowels.end(), c.vowel) == vowels.end())
                    vowels.push_back(c.vowel);
            for (int distance = 1; distance < word.syllables(); ++distance)
                for (const int vowel : {r.stress + distance, r.stress - distance})
                    if (vowel >= 0 && vowel < word.syllables() && isStrong(metre, word.firstSyllable + vowel)
                        && std::find(vowels.begin(), vowels.end(), vowel) == vowels.end())
                        vowels.push_back(vowel);
        } else {
            // A guessed word, or a last stress that breaks dolnik or taktovik
            // (в чужо́м кра́ю): any vowel may be the rhyme's.
            const bool guessed = std::all_of(word.candidates.begin(), word.candidates.end(),
                                             [](const StressCandidate &c) { return c.source == StressSource::Rule; })
                                 || std::find(reading.off.begin(), reading.off.end(), reading.lastStress) != reading.off.end();
            for (int vowel = 0; vowel < word.syllables(); ++vowel) {
                const bool known = std::any_of(word.candidates.begin(), word.candidates.end(),
                                               [vowel](const StressCandidate &c) { return c.vowel == vowel; });
                if (vowel != r.stress && (guessed || known))
                    vowels.push_back(vowel);
            }
        }
        QString after;
        for (size_t k = size_t(r.word) + 1; k < words.words.size(); ++k)
            after += words.words[k].key;
        for (const int vowel : vowels)
            alternatives.push_back({i, vowel, rhymeKey(word.key, vowel, after)});
        return alternatives;
    }
    return alternatives;
}

void takeAlternative(LineReading &reading, const LineWords &words, const FinalAlternative &alternative, Metre metre)
{
    ResolvedWord &r = reading.words[alternative.word];
    const int first = words.words[size_t(r.word)].firstSyllable;
    const int old = first + r.stress;
    const int now = first + alternative.vowel;
    r.stress = alternative.vowel;
    r.source = StressSource::Metre;
    reading.off.erase(std::remove(reading.off.begin(), reading.off.end(), old), reading.off.end());
    std::replace(reading.stress.begin(), reading.stress.end(), old, now);
    std::sort(reading.stress.begin(), reading.stress.end());
    reading.pattern[old] = QLatin1Char('-');
    reading.pattern[now] = QLatin1Char('/');
    reading.lastStress = reading.stress.back();
    if (isStrong(metre, now))
        reading.feet = classicalFeet(metre, reading.lastStress);
}

} // namespace

StanzaScan scanStanza(const std::vector<const LineScan *> &lines, int firstLine, bool severalThreads)
{
    std::vector<const LineWords *> words;
    words.reserve(lines.size());
    for (const LineScan *line : lines)
        words.push_back(&line->words);
    return scanStanzaIn(lines, firstLine, chooseMetre(words, severalThreads), severalThreads);
}

StanzaScan scanStanzaIn(const std::vector<const LineScan *> &lines, int firstLine, Metre metre, bool severalThreads)
{
    StanzaScan stanza;
    stanza.firstLine = firstLine;
    stanza.metre = metre;

    const size_t n = lines.size();
    std::vector<LineReading> readings;
    std::vector<RhymeKey> keys;
    std::vector<std::vector<FinalAlternative>> alternatives;
    readings.resize(n);
    keys.resize(n);
    alternatives.resize(n);
    // Each line is read on its own: a long stanza's lines in parts, on several
    // threads (parts small enough that a few thousand lines fill them).
    constexpr size_t part = 64;
    const auto read = [&](int p) {
        for (size_t i = size_t(p) * part; i < std::min(n, size_t(p + 1) * part); ++i) {
            const LineScan &line = *lines[i];
            readings[i] = readLine(line.words, stanza.metre);
            keys[i] = rhymeOf(line.words, readings[i].words, readings[i].lastStress);
            alternatives[i] = finalAlternatives(line.words, readings[i], stanza.metre);
        }
    };
    const int parts = int((n + part - 1) / part);
    if (severalThreads) {
        forEachInParallel(parts, read);
    } else {
        for (int p = 0; p < parts; ++p)
            read(p);
    }
    // A broken last stress moves to the strong place where the word then
    // rhymes with a line nearby, read as it is or moved alike.
    for (size_t i = 0; i < n; ++i) {
        if (alternatives[i].empty())
            continue;
        const size_t from = i >= size_t(rhymeReach) ? i - size_t(rhymeReach) : 0;
        const size_t to = std::min(n, i + size_t(rhymeReach) + 1);
        bool rhymed = false;
        for (size_t j = from; j < to && !rhymed; ++j)
            rhymed = j != i && rhymes(keys[i], keys[j]);
        const FinalAlternative *taken = nullptr;
        for (size_t j = from; j < to && !rhymed && !taken; ++j) {
            if (j == i)
                continue;
            for (const FinalAlternative &mine : alternatives[i]) {
                bool match = rhymes(mine.key, keys[j]);
                for (const FinalAlternative &theirs : alternatives[j])
                    match = match || rhymes(mine.key, theirs.key);
                if (match) {
                    taken = &mine;
                    break;
                }
            }
        }
        if (taken) {
            takeAlternative(readings[i], lines[i]->words, *taken, stanza.metre);
            keys[i] = taken->key;
        }
    }

    std::vector<std::pair<int, int>> feet;
    int index = firstLine;
    for (size_t i = 0; i < n; ++i) {
        LineReading &reading = readings[i];
        LineVerdict verdict;
        verdict.line = index++;
        verdict.syllables = lines[i]->words.syllables;
        verdict.pattern = std::move(reading.pattern);
        verdict.stress = std::move(reading.stress);
        if (stanza.metre != Metre::None) {
            verdict.off = std::move(reading.off);
            verdict.fits = verdict.off.empty();
            verdict.feet = reading.feet;
            feet.emplace_back(verdict.feet, 1);
        }
        verdict.clausula = clausulaOf(verdict.syllables, reading.lastStress);
        verdict.words = std::move(reading.words);
        stanza.lines.push_back(std::move(verdict));
    }
    if (stanza.metre != Metre::None) {
        const FeetCount count = commonFeet(feet);
        stanza.feet = count.feet;
        stanza.variableFeet = count.variable;
    }
    stanza.rhymeScheme = rhymeScheme(keys, defaultRhymeTolerance(), severalThreads);
    for (size_t i = 0; i < stanza.lines.size(); ++i)
        stanza.lines[i].rhyme = stanza.rhymeScheme[qsizetype(i)];
    return stanza;
}

void TextVerdict::add(const StanzaScan &stanza)
{
    int lines = 0;
    for (const LineVerdict &line : stanza.lines)
        lines += line.syllables > 0 ? 1 : 0;
    m_lines += lines;
    if (stanza.metre == Metre::None || lines == 0)
        return;
    Tally &tally = m_tallies[stanza.metre];
    tally.lines += lines;
    tally.variableLines += stanza.variableFeet ? lines : 0;
    tally.linesByFeet[stanza.feet] += lines;
}

Metre TextVerdict::metre() const
{
    Metre best = Metre::None;
    int most = 0;
    for (const auto &[metre, tally] : m_tallies) {
        if (tally.lines > most) {
            most = tally.lines;
            best = metre;
        }
    }
    // A text is in a metre when most of its verse is.
    return 2 * most >= m_lines ? best : Metre::None;
}

int TextVerdict::feet() const
{
    const auto found = m_tallies.find(metre());
    if (found == m_tallies.end())
        return 0;
    std::vector<std::pair<int, int>> weights(found->second.linesByFeet.begin(), found->second.linesByFeet.end());
    return commonFeet(weights).feet;
}

bool TextVerdict::variableFeet() const
{
    const auto found = m_tallies.find(metre());
    if (found == m_tallies.end())
        return false;
    const Tally &tally = found->second;
    std::vector<std::pair<int, int>> weights(tally.linesByFeet.begin(), tally.linesByFeet.end());
    return commonFeet(weights).variable || 4 * tally.variableLines >= tally.lines;
}

TextScan summarise(std::vector<StanzaScan> stanzas)
{
    TextVerdict verdict;
    for (const StanzaScan &stanza : stanzas)
        verdict.add(stanza);
    TextScan text;
    text.metre = verdict.metre();
    text.feet = verdict.feet();
    text.variableFeet = verdict.variableFeet();
    text.stanzas = std::move(stanzas);
    return text;
}

TextScan scanText(QStringView text)
{
    std::vector<LineScan> lines;
    forEachLine(text, [&lines](QStringView line) { lines.push_back(scanLine(line)); });
    std::vector<StanzaScan> stanzas;
    std::vector<const LineScan *> current;
    int first = 0;
    for (int i = 0; i <= int(lines.size()); ++i) {
        if (i == int(lines.size()) || lines[size_t(i)].blank) {
            if (!current.empty())
                stanzas.push_back(scanStanza(current, first));
            current.clear();
            first = i + 1;
        } else {
            current.push_back(&lines[size_t(i)]);
        }
    }
    return summarise(std::move(stanzas));
}

void holdToFeet(StanzaScan &stanza, int feet)
{
    if (feet <= 0)
        return;
    for (LineVerdict &line : stanza.lines) {
        if (line.feet > 0 && line.feet != feet) {
            line.fits = false;
            line.expectedFeet = feet;
        }
    }
}

} // namespace scansion
