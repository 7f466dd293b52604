// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/Scan.h"

#include "scansion/Metre.h"
#include "scansion/Parallel.h"
#include "scansion/Rhyme.h"
#include "scansion/TextLines.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
    // A line the metre leaves without a stress (a short last line: кли́ном,
    // в во́ду) rhymes on the last word's own.
    if (lastStress < 0) {
        for (auto r = resolved.rbegin(); r != resolved.rend(); ++r) {
            if (r->stress >= 0) {
                lastStress = words.words[size_t(r->word)].firstSyllable + r->stress;
                break;
            }
        }
    }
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

// How near a rhyme must be for a line's end to take a reading its word does not have.
constexpr double unknownReadingTolerance = 0.25;

// Another reading of a line's end, for its rhyme.
struct FinalAlternative
{
    size_t word = 0; // index into the reading's words: the word that carries the rhyme then
    int vowel = -1;
    RhymeKey key;
    bool known = true;      // a reading the word has; another is taken only for a near rhyme
    size_t leaning = SIZE_MAX; // a final monosyllable that then leans on the word unstressed (где́ вы)
    bool exact = false;        // a stress moved onto a monosyllable: only for an exact rhyme
};

QString wordsAfter(const LineWords &words, size_t word)
{
    QString after;
    for (size_t k = word + 1; k < words.words.size(); ++k)
        after += words.words[k].key;
    return after;
}

bool markedByPoet(const Word &word)
{
    return !word.candidates.empty()
           && (word.candidates.front().source == StressSource::Poet || word.candidates.front().source == StressSource::Yo);
}

// Other readings of a line's end that its rhyme may choose among. The last
// stress of a classical line never breaks the metre in verse: where the
// dictionary's reading does, the word may be a homograph it keeps one reading
// of (сло́ва / слова́), and the nearest strong place is the other. Elsewhere the
// word's other candidates, or any vowel of a guessed word. A final
// monosyllable may lean on the stressed word before it (колбасы́ я, где́ вы), or
// an unstressed one take the stress (пеня́ть на то́).
constexpr int maxFinalShift = 3;

std::vector<FinalAlternative> finalAlternatives(const LineWords &words, const LineReading &reading, Metre metre)
{
    std::vector<FinalAlternative> alternatives;
    // The last two words with a vowel, when they are unstressed monosyllables
    // (на то́, то́ же), even in a line of nothing else (что да́ / стыда́): taken
    // only for an exact rhyme.
    int seen = 0;
    for (size_t i = reading.words.size(); i-- > 0 && seen < 2;) {
        const ResolvedWord &r = reading.words[i];
        const Word &word = words.words[size_t(r.word)];
        if (word.syllables() == 0)
            continue;
        ++seen;
        if (word.syllables() != 1 || r.stress >= 0 || word.firstSyllable < reading.lastStress || word.hyphenated)
            break;
        // A word that starts with its vowel takes the sound before it from
        // the word before (че́м у́ / чему́, то и́ / твои́).
        RhymeKey key = rhymeKey(word.key, 0, wordsAfter(words, size_t(r.word)));
        if (r.word > 0 && !word.key.isEmpty() && QStringView(u"аеёиоуыэюя").contains(word.key.front())) {
            const Word &before = words.words[size_t(r.word) - 1];
            key = rhymeKey(before.key + word.key, before.syllables(), wordsAfter(words, size_t(r.word)));
        }
        alternatives.push_back({i, 0, key, false, SIZE_MAX, true});
    }
    if (reading.lastStress < 0)
        return alternatives;
    for (size_t i = 0; i < reading.words.size(); ++i) {
        const ResolvedWord &r = reading.words[i];
        const Word &word = words.words[size_t(r.word)];
        if (r.stress < 0 || word.firstSyllable + r.stress != reading.lastStress)
            continue;
        if (word.syllables() == 1) {
            // The stressed word before a final monosyllable carries the rhyme.
            if (markedByPoet(word))
                return alternatives;
            for (size_t k = i; k-- > 0;) {
                const ResolvedWord &before = reading.words[k];
                const Word &previous = words.words[size_t(before.word)];
                if (previous.syllables() == 0)
                    continue;
                if (before.stress >= 0)
                    alternatives.push_back({k, before.stress,
                                            rhymeKey(previous.key, before.stress, wordsAfter(words, size_t(before.word))),
                                            true, i});
                else if (previous.syllables() == 1 && !previous.hyphenated) {
                    // An unstressed monosyllable before it takes the stress (в ва́нну со́ льдом);
                    // a preposition of a known phrase has that reading (на́ ночь, на́ борт).
                    const bool phrase = isProcliticPhrase(previous.key, word.key);
                    alternatives.push_back({k, 0, rhymeKey(previous.key, 0, wordsAfter(words, size_t(before.word))),
                                            phrase, i, !phrase});
                }
                break;
            }
            return alternatives;
        }
        if (word.candidates.empty() || word.candidates.front().source == StressSource::Poet)
            return alternatives;
        // An ё may be an editor's, over an older stress next to it (шёлковый
        // read шелко́вый, опёрлась оперла́сь): the stress moves one vowel at most.
        const bool yo = word.candidates.front().source == StressSource::Yo;
        const auto isCandidate = [&word](int vowel) {
            return std::any_of(word.candidates.begin(), word.candidates.end(),
                               [vowel](const StressCandidate &c) { return c.vowel == vowel; });
        };
        const bool guessed = std::all_of(word.candidates.begin(), word.candidates.end(),
                                         [](const StressCandidate &c) { return c.source == StressSource::Rule; });
        std::vector<int> vowels;
        if (isClassical(metre)) {
            // The word's other readings on strong places (о́блака / облака́), and
            // the nearest strong place; espeak-ng's reading of a word the
            // dictionary knows is no rhyme's (свежестью́ would rhyme with закручу́).
            const bool known = std::any_of(word.candidates.begin(), word.candidates.end(),
                                           [](const StressCandidate &c) { return c.source == StressSource::Dictionary; });
            for (const StressCandidate &c : word.candidates)
                if (c.vowel != r.stress && isStrong(metre, word.firstSyllable + c.vowel)
                    && !(known && c.source == StressSource::Rule)
                    && std::find(vowels.begin(), vowels.end(), c.vowel) == vowels.end())
                    vowels.push_back(c.vowel);
            // A stress moves a few vowels at most: a word of thousands of
            // letters pasted as a line would otherwise offer a rhyme on each.
            const int farthest = std::min(word.syllables(), maxFinalShift + 1);
            for (int distance = 1; distance < farthest; ++distance)
                for (const int vowel : {r.stress + distance, r.stress - distance})
                    if (vowel >= 0 && vowel < word.syllables() && isStrong(metre, word.firstSyllable + vowel)
                        && std::find(vowels.begin(), vowels.end(), vowel) == vowels.end())
                        vowels.push_back(vowel);
        } else {
            // A guessed word, or a last stress that breaks dolnik or taktovik
            // (в чужо́м кра́ю), may take its rhyme on any vowel; a known word
            // otherwise on its own readings.
            const bool broken = std::find(reading.off.begin(), reading.off.end(), reading.lastStress) != reading.off.end();
            // A reading the word lacks stays next to the one it has: a stress
            // two vowels off (безбре́жная, безбрежная́) is no reading at all.
            for (int vowel = 0; vowel < word.syllables(); ++vowel)
                if (vowel != r.stress && (isCandidate(vowel) || ((guessed || broken) && std::abs(vowel - r.stress) == 1)))
                    vowels.push_back(vowel);
        }
        if (yo)
            vowels.erase(std::remove_if(vowels.begin(), vowels.end(), [&r](int vowel) { return std::abs(vowel - r.stress) > 1; }),
                         vowels.end());
        const QString after = wordsAfter(words, size_t(r.word));
        for (const int vowel : vowels)
            alternatives.push_back({i, vowel, rhymeKey(word.key, vowel, after), guessed || isCandidate(vowel), SIZE_MAX});
        return alternatives;
    }
    return alternatives;
}

void takeAlternative(LineReading &reading, const LineWords &words, const FinalAlternative &alternative, Metre metre)
{
    ResolvedWord &r = reading.words[alternative.word];
    const int first = words.words[size_t(r.word)].firstSyllable;
    const int now = first + alternative.vowel;
    if (alternative.leaning != SIZE_MAX && reading.words[alternative.leaning].stress >= 0) {
        // The final monosyllable gives up its stress to the word before it.
        ResolvedWord &leaning = reading.words[alternative.leaning];
        const int old = words.words[size_t(leaning.word)].firstSyllable + leaning.stress;
        leaning.stress = -1;
        leaning.source = StressSource::Metre;
        reading.off.erase(std::remove(reading.off.begin(), reading.off.end(), old), reading.off.end());
        reading.stress.erase(std::remove(reading.stress.begin(), reading.stress.end(), old), reading.stress.end());
        reading.pattern[old] = QLatin1Char('-');
    }
    if (r.stress < 0) {
        // An unstressed monosyllable takes the stress.
        reading.stress.push_back(now);
        reading.pattern[now] = QLatin1Char('/');
        r.source = StressSource::Metre;
    } else if (r.stress != alternative.vowel) {
        const int old = first + r.stress;
        reading.off.erase(std::remove(reading.off.begin(), reading.off.end(), old), reading.off.end());
        std::replace(reading.stress.begin(), reading.stress.end(), old, now);
        reading.pattern[old] = QLatin1Char('-');
        reading.pattern[now] = QLatin1Char('/');
        r.source = StressSource::Metre;
    }
    r.stress = alternative.vowel;
    std::sort(reading.stress.begin(), reading.stress.end());
    // The word leant on may have held the line's only stress.
    reading.lastStress = reading.stress.empty() ? -1 : reading.stress.back();
    if (reading.lastStress >= 0 && isStrong(metre, reading.lastStress))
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

// The lines a rhyme of line i may join, of a stanza of n: [first, end).
std::pair<size_t, size_t> rhymeNeighbours(size_t i, size_t n)
{
    const size_t first = i >= size_t(rhymeReach) ? i - size_t(rhymeReach) : 0;
    return {first, std::min(n, i + size_t(rhymeReach) + 1)};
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
    bool punchLine = false;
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
        // A length another line has too is an alternation (4-2-4-2), not a punch line.
        if (most != votes.end() && feet.back() <= most->first - 2 && votes.count(feet.back()) == 0) {
            feet.back() = 0;
            punchLine = true;
        }
    }
    int counted = 0;
    for (const int f : feet)
        counted += f > 0 ? 1 : 0;
    if (counted < 3)
        return expected;
    // Three lines, two of one length: the odd one is held to it only where it
    // rhymes with one of the two, whose length its partner proves.
    if (counted == 3 && rhymes.size() == qsizetype(feet.size())) {
        for (size_t k = 0; k < feet.size(); ++k) {
            if (feet[k] == 0 || rhymes[qsizetype(k)] == QLatin1Char('-'))
                continue;
            int other = 0;
            bool agree = true;
            bool partner = false;
            for (size_t j = 0; j < feet.size(); ++j) {
                if (j == k || feet[j] == 0)
                    continue;
                agree = agree && (other == 0 || feet[j] == other) && feet[j] != feet[k];
                other = feet[j];
                partner = partner || rhymes[qsizetype(j)] == rhymes[qsizetype(k)];
            }
            if (agree && partner) {
                for (size_t i = 0; i < feet.size(); ++i)
                    expected[i] = feet[i] > 0 ? other : 0;
                return expected;
            }
        }
    }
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
        // Before a punch line (4-4-4-1) two of the three long lines will do.
        const double needed = punchLine && counted == 3 && period == 1 ? 2 : steady * counted - 1e-9;
        if (!clear || matching < needed)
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
        const auto [from, to] = rhymeNeighbours(i, n);
        // A last stress that breaks the metre gives way to a reading that
        // rhymes as well or better; one that keeps it, only where the line
        // rhymes with none.
        const bool broken = std::find(readings[i].off.begin(), readings[i].off.end(), readings[i].lastStress)
                            != readings[i].off.end();
        double current = 2 * defaultRhymeTolerance() + 1;
        for (size_t j = from; j < to && (broken || current > defaultRhymeTolerance()); ++j)
            if (j != i)
                current = std::min(current, rhymeDistance(keys[i], keys[j]));
        if (!broken && current <= defaultRhymeTolerance())
            continue;
        // A reading the word does not have is taken only for a near rhyme.
        const auto limit = [](const FinalAlternative &a) {
            return a.exact ? 0.0 : a.known ? defaultRhymeTolerance() : unknownReadingTolerance;
        };
        const FinalAlternative *taken = nullptr;
        double best = 0;
        for (size_t j = from; j < to; ++j) {
            if (j == i)
                continue;
            for (const FinalAlternative &mine : alternatives[i]) {
                // A reading the word lacks makes no odd line of a rhyme: it
                // pairs off with the lines of its sound nearby (неведе́ньем
                // joining -еньем's three), never makes a third (клятво́й
                // beside a pair on -ой is a broken клятвой).
                if (!mine.known && !mine.exact) {
                    // The lines of its sound, and those they rhyme with
                    // (печали́ answers боли́т by a truncated rhyme, and боли́т
                    // rhymes with спи́т already).
                    std::vector<bool> sound(to - from, false);
                    for (size_t k = from; k < to; ++k)
                        sound[k - from] = k != i && rhymeDistance(mine.key, keys[k]) <= defaultRhymeTolerance();
                    const std::vector<bool> direct = sound;
                    for (size_t k = from; k < to; ++k)
                        for (size_t m = from; m < to && !sound[k - from] && k != i; ++m)
                            sound[k - from] = direct[m - from] && m != k
                                              && rhymeDistance(keys[m], keys[k]) <= defaultRhymeTolerance();
                    if (std::count(sound.begin(), sound.end(), true) % 2 == 0)
                        continue;
                }
                double d = rhymeDistance(mine.key, keys[j]);
                for (const FinalAlternative &theirs : alternatives[j]) {
                    const double moved = rhymeDistance(mine.key, theirs.key);
                    if (moved <= limit(theirs))
                        d = std::min(d, moved);
                }
                if (d <= limit(mine) && (!broken || d <= current) && (!taken || d < best)) {
                    taken = &mine;
                    best = d;
                }
            }
        }
        if (taken) {
            takeAlternative(readings[i], lines[i]->words, *taken, stanza.metre);
            keys[i] = taken->key;
            alternatives[i].clear(); // read once: the line's other readings were of the old one
        }
    }

    stanza.rhymeScheme = rhymeScheme(keys, defaultRhymeTolerance(), severalThreads);
    // A line left without a rhyme beside a chain of three or more on one
    // sound: where a line of the chain read otherwise rhymes with it, that is
    // the reading (непоро́чны … умны́, полны́, точны́ → то́чны).
    bool changed = false;
    for (size_t j = 0; j < n; ++j) {
        if (stanza.rhymeScheme[qsizetype(j)] != QLatin1Char('-') || !keys[j].isValid())
            continue;
        const auto [from, to] = rhymeNeighbours(j, n);
        for (size_t i = from; i < to; ++i) {
            const QChar letter = stanza.rhymeScheme[qsizetype(i)].toUpper();
            if (i == j || letter == QLatin1Char('-') || alternatives[i].empty())
                continue;
            int chain = 0;
            for (size_t k = from; k < to; ++k)
                chain += stanza.rhymeScheme[qsizetype(k)].toUpper() == letter ? 1 : 0;
            if (chain < 3)
                continue;
            const FinalAlternative *taken = nullptr;
            // A stress the metre refuses may go wherever the rhyme is then.
            const bool broken = std::find(readings[i].off.begin(), readings[i].off.end(), readings[i].lastStress)
                                != readings[i].off.end();
            for (const FinalAlternative &mine : alternatives[i]) {
                const double limit = mine.exact ? 0.0
                                     : mine.known || broken ? defaultRhymeTolerance()
                                                            : unknownReadingTolerance;
                if (rhymeDistance(mine.key, keys[j]) <= limit) {
                    taken = &mine;
                    break;
                }
            }
            if (taken) {
                takeAlternative(readings[i], lines[i]->words, *taken, stanza.metre);
                keys[i] = taken->key;
                alternatives[i].clear();
                stanza.rhymeScheme[qsizetype(i)] = QLatin1Char('?'); // taken out of its chain
                changed = true;
                break;
            }
        }
    }
    if (changed)
        stanza.rhymeScheme = rhymeScheme(keys, defaultRhymeTolerance(), severalThreads);

    // A line that rhymes with none, its last stress on a monosyllable that
    // breaks the metre, has no rhyme to hold that stress: the monosyllable
    // leans on the stressed word before it (сро́к наш, раздража́л весь), or is a
    // known phrase's weak word after its preposition (на́ ночь, на́ борт), where
    // that puts the line's last stress on a strong place.
    if (isClassical(stanza.metre)) {
        for (size_t i = 0; i < n; ++i) {
            if (stanza.rhymeScheme[qsizetype(i)] != QLatin1Char('-') || lines[i]->outsideMetre)
                continue;
            const LineReading &reading = readings[i];
            if (std::find(reading.off.begin(), reading.off.end(), reading.lastStress) == reading.off.end())
                continue;
            for (const FinalAlternative &mine : alternatives[i]) {
                if (mine.leaning == SIZE_MAX || mine.exact)
                    continue;
                const Word &word = lines[i]->words.words[size_t(reading.words[mine.word].word)];
                const int syllable = word.firstSyllable + mine.vowel;
                if (!isStrong(stanza.metre, syllable)
                    || std::find(reading.off.begin(), reading.off.end(), syllable) != reading.off.end())
                    continue;
                // A word that rhymes without the monosyllable after it (не мо́г
                // друг beside занемо́г) lost its rhyme to a word added: a line too
                // long. (A known phrase's preposition rhymed with nothing before.)
                if (reading.words[mine.word].stress >= 0) {
                    const RhymeKey bare = rhymeKey(word.key, mine.vowel, QString());
                    const auto [from, to] = rhymeNeighbours(i, n);
                    bool rhymes = false;
                    for (size_t j = from; j < to && !rhymes; ++j)
                        rhymes = j != i && rhymeDistance(bare, keys[j]) <= defaultRhymeTolerance();
                    if (rhymes)
                        continue;
                }
                takeAlternative(readings[i], lines[i]->words, mine, stanza.metre);
                keys[i] = mine.key;
                alternatives[i].clear();
                break;
            }
        }
    }

    // The feet the stanza holds its lines to. A last word with two readings on
    // strong places (ку́пола / купола́, мо́лодцу / молодцу́) first takes the one
    // that gives the line those feet, where its rhyme stays: the metre chooses
    // the reading, not a break.
    std::vector<int> heldFeet;
    if (isClassical(stanza.metre)) {
        std::vector<int> ownFeet(n, 0);
        for (size_t i = 0; i < n; ++i)
            if (!lines[i]->outsideMetre && !hasForeignLetters(lines[i]->text))
                ownFeet[i] = readings[i].feet;
        heldFeet = feetPattern(ownFeet, stanza.rhymeScheme);
        bool taken = false;
        for (size_t i = 0; i < n && i < heldFeet.size(); ++i) {
            if (heldFeet[i] <= 0 || ownFeet[i] <= 0 || ownFeet[i] == heldFeet[i] || !readings[i].fits())
                continue;
            const QChar letter = stanza.rhymeScheme[qsizetype(i)];
            const auto [from, to] = rhymeNeighbours(i, n);
            for (const FinalAlternative &mine : alternatives[i]) {
                if (!mine.known || mine.exact || mine.leaning != SIZE_MAX)
                    continue;
                // A reading of the word's own (the dictionary's or a guess), not the freedom
                // a guess has to move to any strong place.
                const Word &word = lines[i]->words.words[size_t(readings[i].words[mine.word].word)];
                if (std::none_of(word.candidates.begin(), word.candidates.end(), [&mine](const StressCandidate &c) {
                        return c.vowel == mine.vowel && (c.source == StressSource::Dictionary || c.source == StressSource::Rule);
                    }))
                    continue;
                const int syllable = word.firstSyllable + mine.vowel;
                if (!isStrong(stanza.metre, syllable) || classicalFeet(stanza.metre, syllable) != heldFeet[i])
                    continue;
                bool rhymes = true;
                for (size_t j = from; j < to && letter != QLatin1Char('-'); ++j)
                    if (j != i && stanza.rhymeScheme[qsizetype(j)] == letter)
                        rhymes = rhymes && rhymeDistance(mine.key, keys[j]) <= defaultRhymeTolerance();
                if (!rhymes)
                    continue;
                takeAlternative(readings[i], lines[i]->words, mine, stanza.metre);
                keys[i] = mine.key;
                ownFeet[i] = readings[i].feet;
                taken = true;
                break;
            }
        }
        if (taken)
            heldFeet = feetPattern(ownFeet, stanza.rhymeScheme);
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
    for (size_t i = 0; i < stanza.lines.size(); ++i)
        stanza.lines[i].rhyme = stanza.rhymeScheme[qsizetype(i)];
    if (stanza.metre != Metre::None) {
        const FeetCount count = commonFeet(feet);
        stanza.feet = count.feet;
        stanza.variableFeet = count.variable;
        if (isClassical(stanza.metre))
            holdToFeet(stanza, heldFeet);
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
    forEachLine(text, [&lines](QStringView line) { lines.push_back(scanLine(line)); });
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
        if (!steady) {
            // Too few stanzas for each place alone (two quatrains): an
            // alternation of two lengths through them all (4-3-4-3 4-3-4-3),
            // three lines in four of each place of it alike.
            if (expected.size() < 4 || expected.size() % 2 != 0)
                return;
            std::map<int, int> pooled[2];
            for (size_t i = 0; i < expected.size(); ++i)
                for (const auto &[f, count] : found->second[i])
                    pooled[i % 2][f] += count;
            int alternation[2] = {0, 0};
            for (size_t r = 0; r < 2; ++r) {
                int placeMost = 0;
                int placeTotal = 0;
                alternation[r] = majority(pooled[r], placeMost, placeTotal);
                if (placeTotal < 4 || 4 * placeMost < 3 * placeTotal)
                    return;
            }
            if (alternation[0] == alternation[1])
                return;
            for (size_t i = 0; i < expected.size(); ++i)
                expected[i] = alternation[i % 2];
        }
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
