// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/Scan.h"

#include "scansion/Metre.h"
#include "scansion/Parallel.h"
#include "scansion/Rhyme.h"

#include <QList>

#include <algorithm>
#include <map>
#include <optional>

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

namespace {

// A stage direction in brackets, or a speaker's name: one to three words in
// capitals (ЧАЦКИЙ., ФАМУСОВ И ЛИЗА), none of them a single letter.
bool isOutsideMetre(QStringView line)
{
    if ((line.startsWith(u'<') && line.endsWith(u'>')) || (line.startsWith(u'[') && line.endsWith(u']')))
        return true;
    int words = 0;
    int letters = 0;
    bool inWord = false;
    for (const QChar c : line) {
        if (c.isLetter()) {
            if (!c.isUpper())
                return false;
            if (!inWord)
                ++words;
            inWord = true;
            ++letters;
        } else {
            inWord = false;
            if (!c.isSpace() && c != u'.' && c != u':' && c != u'-')
                return false;
        }
    }
    return words >= 1 && words <= 3 && letters >= 2 * words + 1 && letters > words;
}

} // namespace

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
    scan.outsideMetre = !scan.blank && isOutsideMetre(line.trimmed());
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
    bool moved = false; // not a reading of the word's own: it must rhyme closely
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
            // espeak-ng's reading of a word the dictionary knows is no rhyme's
            // (свежестью́ would rhyme with закручу́).
            const bool known = std::any_of(word.candidates.begin(), word.candidates.end(),
                                           [](const StressCandidate &c) { return c.source == StressSource::Dictionary; });
            for (const StressCandidate &c : word.candidates)
                if (c.vowel != r.stress && isStrong(metre, word.firstSyllable + c.vowel)
                    && !(known && c.source == StressSource::Rule)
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
        for (const int vowel : vowels) {
            const bool own = std::any_of(word.candidates.begin(), word.candidates.end(),
                                         [vowel](const StressCandidate &c) { return c.vowel == vowel; });
            alternatives.push_back({i, vowel, rhymeKey(word.key, vowel, after), !own});
        }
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

namespace {

bool hasForeignLetters(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter() && c.script() != QChar::Script_Cyrillic; });
}

std::vector<const LineWords *> verseWords(const std::vector<const LineScan *> &lines)
{
    std::vector<const LineWords *> words;
    words.reserve(lines.size());
    for (const LineScan *line : lines)
        if (!line->outsideMetre)
            words.push_back(&line->words);
    return words;
}

// The number of feet a stanza holds each line to, from the lines' own feet
// (0 for a line without): one number most lines have, or a regular
// alternation (4-3-4-3 by two lines, 4-4-4-3 by four); nothing for free verse.
// Lines that rhyme together share their feet (4-3-4-4-3 rhymed ABAAB): where
// every rhyme of two lines or more keeps one number and the rhymes differ,
// that is the stanza's pattern, and the lines that rhyme with none are free.
std::optional<std::vector<int>> feetByRhyme(const std::vector<int> &feet, const QString &rhymes)
{
    if (rhymes.size() != qsizetype(feet.size()))
        return std::nullopt;
    std::map<QChar, std::map<int, int>> groups;
    for (size_t i = 0; i < feet.size(); ++i)
        if (feet[i] > 0 && rhymes[qsizetype(i)] != QLatin1Char('-'))
            ++groups[rhymes[qsizetype(i)]][feet[i]];
    std::map<QChar, int> groupFeet;
    for (const auto &[letter, votes] : groups) {
        int lines = 0;
        for (const auto &[f, count] : votes)
            lines += count;
        if (lines < 2)
            continue;
        if (votes.size() != 1)
            return std::nullopt;
        groupFeet[letter] = votes.begin()->first;
    }
    bool differ = false;
    for (const auto &[letter, f] : groupFeet)
        differ = differ || f != groupFeet.begin()->second;
    if (!differ)
        return std::nullopt;
    std::vector<int> expected(feet.size(), 0);
    for (size_t i = 0; i < feet.size(); ++i) {
        const auto found = groupFeet.find(rhymes[qsizetype(i)]);
        expected[i] = found != groupFeet.end() && feet[i] > 0 ? found->second : 0;
    }
    return expected;
}

std::vector<int> feetPattern(std::vector<int> feet, const QString &rhymes)
{
    if (const std::optional<std::vector<int>> byRhyme = feetByRhyme(feet, rhymes))
        return *byRhyme;
    std::vector<int> expected(feet.size(), 0);
    // A closing line shorter by two feet or more is a form of its own (a
    // one-foot punch line), not a slip: it takes no part. One foot short
    // (4-4-4-3) is a form only where the poem repeats it (scanStanzas).
    if (feet.size() >= 3 && feet.back() > 0) {
        std::map<int, int> votes;
        for (size_t i = 0; i + 1 < feet.size(); ++i)
            if (feet[i] > 0)
                ++votes[feet[i]];
        const auto most = std::max_element(votes.begin(), votes.end(),
                                           [](const auto &a, const auto &b) { return a.second < b.second; });
        if (most != votes.end() && feet.back() <= most->first - 2)
            feet.back() = 0;
    }
    int counted = 0;
    for (const int f : feet)
        counted += f > 0 ? 1 : 0;
    if (counted < 3)
        return expected;
    // Three lines in four agree: two of three say too little (a rifma-dev
    // tuning-half check: such stanzas vary freely more often than they slip).
    constexpr double steady = 0.75;
    for (const size_t period : {size_t(1), size_t(2), size_t(4)}) {
        if (period > 1 && feet.size() < 2 * period)
            break;
        std::vector<int> majority(period, 0);
        bool clear = true;
        int matching = 0;
        for (size_t r = 0; r < period && clear; ++r) {
            std::map<int, int> votes;
            int inClass = 0;
            for (size_t i = r; i < feet.size(); i += period) {
                if (feet[i] > 0) {
                    ++votes[feet[i]];
                    ++inClass;
                }
            }
            int most = 0;
            for (const auto &[f, count] : votes) {
                if (count > most) {
                    most = count;
                    majority[r] = f;
                }
            }
            // Each place of a longer period needs its own clear majority.
            clear = inClass == 0 || (period == 1 ? true : most >= 2 && 2 * most > inClass);
            matching += most;
        }
        if (!clear || matching < steady * counted - 1e-9)
            continue;
        if (period > 1 && std::all_of(majority.begin(), majority.end(), [&](int f) { return f == majority[0]; }))
            continue;
        for (size_t i = 0; i < feet.size(); ++i)
            expected[i] = feet[i] > 0 ? majority[i % period] : 0;
        return expected;
    }
    return expected;
}

std::vector<int> linesFeet(const StanzaScan &stanza)
{
    std::vector<int> feet;
    feet.reserve(stanza.lines.size());
    for (const LineVerdict &line : stanza.lines)
        feet.push_back(line.feet);
    return feet;
}

int offLines(const StanzaScan &stanza)
{
    int off = 0;
    for (const LineVerdict &line : stanza.lines)
        off += line.fits ? 0 : 1;
    return off;
}

} // namespace

StanzaScan scanStanza(const std::vector<const LineScan *> &lines, int firstLine, bool severalThreads)
{
    return scanStanzaIn(lines, firstLine, chooseMetre(verseWords(lines), severalThreads), severalThreads);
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
            if (line.outsideMetre) {
                readings[i] = readLine(line.words, Metre::None);
                continue;
            }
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
                // A stress moved off the word's own readings needs a close rhyme.
                // (0.1 on onegin.txt's broken lines: looser hides a word replaced at the line's end.)
                constexpr double closeRhyme = 0.1;
                const double tolerance = mine.moved ? std::min(closeRhyme, defaultRhymeTolerance()) : defaultRhymeTolerance();
                bool match = rhymes(mine.key, keys[j], tolerance);
                for (const FinalAlternative &theirs : alternatives[j])
                    match = match || rhymes(mine.key, theirs.key, tolerance);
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
        if (stanza.metre != Metre::None && !lines[i]->outsideMetre) {
            verdict.off = std::move(reading.off);
            verdict.fits = verdict.off.empty();
            // Letters of another alphabet (Monsieur, dandy) have no syllables here: the line's feet are unknown.
            verdict.feet = hasForeignLetters(lines[i]->text) ? 0 : reading.feet;
            feet.emplace_back(reading.feet, 1);
        }
        verdict.clausula = clausulaOf(verdict.syllables, reading.lastStress);
        verdict.words = std::move(reading.words);
        stanza.lines.push_back(std::move(verdict));
    }
    stanza.rhymeScheme = rhymeScheme(keys, defaultRhymeTolerance(), severalThreads);
    for (size_t i = 0; i < stanza.lines.size(); ++i)
        stanza.lines[i].rhyme = stanza.rhymeScheme[qsizetype(i)];
    if (stanza.metre != Metre::None) {
        const FeetCount count = commonFeet(feet);
        stanza.feet = count.feet;
        stanza.variableFeet = count.variable;
        if (isClassical(stanza.metre))
            holdToFeet(stanza, feetPattern(linesFeet(stanza), stanza.rhymeScheme));
    }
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
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.push_back(scanLine(line));
    }
    if (!lines.empty() && lines.back().text.isEmpty())
        lines.pop_back();
    std::vector<std::vector<const LineScan *>> stanzas;
    std::vector<int> firsts;
    std::vector<const LineScan *> current;
    int first = 0;
    for (int i = 0; i <= int(lines.size()); ++i) {
        if (i == int(lines.size()) || lines[size_t(i)].blank) {
            if (!current.empty()) {
                stanzas.push_back(std::move(current));
                firsts.push_back(first);
            }
            current.clear();
            first = i + 1;
        } else {
            current.push_back(&lines[size_t(i)]);
        }
    }
    return summarise(scanStanzas(stanzas, firsts));
}

MetreHint metreHint(const std::vector<const LineScan *> &lines)
{
    if (lines.empty())
        return {};
    const StanzaScan own = scanStanza(lines, 0);
    if (!isClassical(own.metre))
        return {};
    return {own.metre, own.variableFeet ? 0 : own.feet};
}

StanzaScan scanStanza(const std::vector<const LineScan *> &lines, int firstLine, const MetreHint &hint,
                      bool severalThreads)
{
    StanzaScan own = scanStanza(lines, firstLine, severalThreads);
    if (!isClassical(hint.metre) || lines.empty())
        return own;
    StanzaScan held;
    if (own.metre == hint.metre) {
        held = std::move(own);
    } else {
        held = scanStanzaIn(lines, firstLine, hint.metre, severalThreads);
        // Only clear evidence makes a stanza a metre of its own: its metre
        // keeps two more lines and a quarter of the stanza more than the poem's.
        const int heldOff = offLines(held);
        const int ownOff = own.metre == Metre::None ? int(lines.size()) : offLines(own);
        if (heldOff >= ownOff + 2 && 4 * (heldOff - ownOff) >= int(lines.size()))
            return own;
    }
    // Lines without a steady number of feet of their own keep the poem's.
    if (hint.feet > 0) {
        const std::vector<int> feet = linesFeet(held);
        const std::vector<int> pattern = feetPattern(feet, held.rhymeScheme);
        if (std::all_of(pattern.begin(), pattern.end(), [](int f) { return f == 0; }))
            holdToFeet(held, hint.feet);
    }
    return held;
}

std::vector<StanzaScan> scanStanzas(const std::vector<std::vector<const LineScan *>> &stanzas,
                                    const std::vector<int> &firstLines)
{
    std::vector<StanzaScan> scans(stanzas.size());
    forEachInParallel(int(stanzas.size()), [&](int s) {
        scans[size_t(s)] = scanStanza(stanzas[size_t(s)], firstLines[size_t(s)]);
    });
    if (scans.size() < 2)
        return scans;
    TextVerdict verdict;
    for (const StanzaScan &stanza : scans)
        verdict.add(stanza);
    const Metre poem = verdict.metre();
    if (!isClassical(poem))
        return scans;
    // The feet the poem keeps in each place of its stanzas of one length.
    std::map<size_t, std::vector<std::map<int, int>>> byLength;
    std::map<int, int> allFeet;
    int allLines = 0;
    for (const StanzaScan &stanza : scans) {
        if (stanza.metre != poem)
            continue;
        std::vector<std::map<int, int>> &places = byLength[stanza.lines.size()];
        places.resize(stanza.lines.size());
        for (size_t i = 0; i < stanza.lines.size(); ++i) {
            if (stanza.lines[i].feet > 0) {
                ++places[i][stanza.lines[i].feet];
                ++allFeet[stanza.lines[i].feet];
                ++allLines;
            }
        }
    }
    const auto majority = [](const std::map<int, int> &votes, int &most, int &total) {
        int best = 0;
        most = 0;
        total = 0;
        for (const auto &[f, count] : votes) {
            total += count;
            if (count > most) {
                most = count;
                best = f;
            }
        }
        return best;
    };
    int most = 0;
    int total = 0;
    const int poemFeet = majority(allFeet, most, total);
    // A poem of one length: nine lines in ten or more have it.
    const bool oneLength = total > 0 && 10 * most >= 9 * total;
    const MetreHint hint{poem, oneLength ? poemFeet : 0};
    forEachInParallel(int(scans.size()), [&](int s) {
        StanzaScan &scan = scans[size_t(s)];
        if (scan.metre != poem || (oneLength && scan.variableFeet))
            scan = scanStanza(stanzas[size_t(s)], firstLines[size_t(s)], hint);
        if (scan.metre != poem)
            return;
        if (oneLength) {
            holdToFeet(scan, poemFeet);
            return;
        }
        // Stanzas of one length holding the same feet in each place (4-3-4-3).
        const auto found = byLength.find(scan.lines.size());
        if (found == byLength.end())
            return;
        std::vector<int> expected(scan.lines.size(), 0);
        bool steady = true;
        for (size_t i = 0; i < expected.size() && steady; ++i) {
            int placeMost = 0;
            int placeTotal = 0;
            expected[i] = majority(found->second[i], placeMost, placeTotal);
            steady = placeTotal >= 3 && 4 * placeMost >= 3 * placeTotal;
        }
        if (!steady)
            return;
        // The poem's pattern replaces the stanza's own (4-4-4-3 in every quatrain).
        for (LineVerdict &line : scan.lines) {
            if (line.expectedFeet > 0 && line.off.empty()) {
                line.fits = true;
                line.expectedFeet = 0;
            }
        }
        holdToFeet(scan, expected);
    });
    return scans;
}

void holdToFeet(StanzaScan &stanza, const std::vector<int> &feet)
{
    for (size_t i = 0; i < stanza.lines.size() && i < feet.size(); ++i) {
        LineVerdict &line = stanza.lines[i];
        if (feet[i] > 0 && line.feet > 0 && line.feet != feet[i]) {
            line.fits = false;
            line.expectedFeet = feet[i];
        }
    }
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
