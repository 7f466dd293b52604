// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// Marks a poet can trust: false marks on verse written right (onegin.txt's
// stanzas, rifma-dev poems whose marked stresses fit one metre: on its strong
// places, and with each line's marked feet those the program's feet rule
// holds it to, so a 6-foot line among 5-foot ones is a true mark; the poems
// whose marks only fit the strong places are a figure beside it), and real lines
// broken in five ways, each in its stanza with the other lines untouched: how
// many the scanner marks, how many at the right word, and how many untouched
// lines it marks meanwhile. A break is held to the goals where the verse
// around it shows what the line should be: rifma-dev's poems of two lines,
// and feet changed among fewer than three lines of one length, are printed
// as figures without goals. rifma-dev is split by entry index into a tuning
// part that shaped the program and an unseen part (Bench::rifmaUnseen); both are printed.
#include "BenchSupport.h"

#include "scansion/Metre.h"
#include "scansion/Scan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>

using namespace scansion;
using namespace Qt::StringLiterals;

namespace {

QByteArray readData(const char *name)
{
    QFile file(QStringLiteral(LADOMER_SHARED_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_breaks: cannot read %s (%s); the shared data belongs beside the repository\n",
                     qPrintable(file.fileName()), qPrintable(file.errorString()));
        std::exit(1);
    }
    return file.readAll();
}

using Stanza = QStringList;

// A poem as stanzas of lines, with the classical metre its verse keeps.
struct Poem
{
    std::vector<Stanza> stanzas;
    Metre metre = Metre::None;
    int entry = -1; // its index in rifma-dev
    // Each line's feet by its human marks (its last marked stress), 0 where unknown.
    std::vector<std::vector<int>> feet;
    QString markup; // rifma-dev's stress marks, for listing false marks
};

std::vector<Stanza> splitStanzas(const QString &text)
{
    std::vector<Stanza> stanzas(1);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty()) {
            if (!stanzas.back().isEmpty())
                stanzas.emplace_back();
            continue;
        }
        stanzas.back() << line;
    }
    if (stanzas.back().isEmpty())
        stanzas.pop_back();
    return stanzas;
}

// Lines scanned once, kept at stable addresses.
class LineCache
{
public:
    const LineScan *get(const QString &line)
    {
        auto found = m_lines.find(line);
        if (found == m_lines.end())
            found = m_lines.emplace(line, scanLine(line)).first;
        return &found->second;
    }

private:
    std::unordered_map<QString, LineScan> m_lines;
};

std::vector<StanzaScan> scanPoem(const std::vector<Stanza> &stanzas, LineCache &cache)
{
    std::vector<std::vector<const LineScan *>> lines;
    std::vector<int> firsts;
    int first = 0;
    for (const Stanza &stanza : stanzas) {
        std::vector<const LineScan *> scans;
        for (const QString &line : stanza)
            scans.push_back(cache.get(line));
        lines.push_back(std::move(scans));
        firsts.push_back(first);
        first += int(stanza.size()) + 1;
    }
    // LADOMER_AS_WINDOW=1 decides each stanza against the one before it, as
    // the window's scheme does, in place of the whole text at once.
    if (!qEnvironmentVariableIntValue("LADOMER_AS_WINDOW"))
        return scanStanzas(lines, firsts);
    std::vector<StanzaScan> scans;
    for (size_t s = 0; s < lines.size(); ++s)
        scans.push_back(scanStanza(lines[s], firsts[s], s == 0 ? MetreHint{} : metreHint(lines[s - 1])));
    return scans;
}

// The classical metres whose strong places hold every marked stress of a word
// of two or more syllables in the poem's lines.
std::vector<Metre> fittingMetres(const QString &markup)
{
    std::vector<Metre> metres = {Metre::Iamb, Metre::Trochee, Metre::Dactyl, Metre::Amphibrach, Metre::Anapaest};
    int stresses = 0;
    for (const QString &line : markup.split(QLatin1Char('\n'))) {
        const auto [plain, marked] = Bench::splitMarks(line);
        for (const Word &word : splitLine(plain).words) {
            if (word.syllables() < 2)
                continue;
            int stress = -1;
            int count = 0;
            for (int v = 0; v < word.syllables(); ++v) {
                if (marked[size_t(word.vowelPositions[size_t(v)])]) {
                    stress = word.firstSyllable + v;
                    ++count;
                }
            }
            if (count != 1)
                continue;
            ++stresses;
            metres.erase(std::remove_if(metres.begin(), metres.end(), [stress](Metre m) { return !isStrong(m, stress); }),
                         metres.end());
        }
    }
    return stresses >= 4 ? metres : std::vector<Metre>{};
}

// Each line's feet in the metre by its last marked stress, stanza by stanza
// as splitStanzas() cuts the text (0 where that stress is on a weak place).
std::vector<std::vector<int>> markedFeet(const QString &markup, Metre metre)
{
    std::vector<std::vector<int>> feet;
    for (const Stanza &stanza : splitStanzas(markup)) {
        feet.emplace_back();
        for (const QString &line : stanza) {
            const auto [plain, marked] = Bench::splitMarks(line);
            int last = -1;
            for (const Word &word : splitLine(plain).words)
                for (int v = 0; v < word.syllables(); ++v)
                    if (marked[size_t(word.vowelPositions[size_t(v)])])
                        last = word.firstSyllable + v;
            feet.back().push_back(last >= 0 && isStrong(metre, last) ? classicalFeet(metre, last) : 0);
        }
    }
    return feet;
}

// The feet a line of the poem is held to by the verse around it, or 0: the
// lines of the poem keep one length, or one length in each place of a period
// of two or four lines (4-3-4-3, 4-4-4-3), without exception, and every place
// has at least the given lines (the changed one among them). A line of free
// iambs with a foot more or less is still metrical.
int heldFeet(const Poem &poem, size_t stanza, int line, int placeLines)
{
    if (stanza >= poem.feet.size() || size_t(line) >= poem.feet[stanza].size())
        return 0;
    for (const int period : {1, 2, 4}) {
        const size_t places = size_t(period);
        std::vector<std::set<int>> lengths(places);
        std::vector<int> lines(places, 0);
        for (const std::vector<int> &feet : poem.feet) {
            for (size_t l = 0; l < feet.size(); ++l) {
                if (feet[l] > 0) {
                    lengths[l % places].insert(feet[l]);
                    ++lines[l % places];
                }
            }
        }
        const bool regular = std::all_of(lengths.begin(), lengths.end(), [](const std::set<int> &s) { return s.size() == 1; })
                             && *std::min_element(lines.begin(), lines.end()) >= placeLines;
        if (regular)
            return poem.feet[stanza][size_t(line)];
    }
    return 0;
}

int period(Metre metre)
{
    return metre == Metre::Iamb || metre == Metre::Trochee ? 2 : 3;
}

// A word of a line with the one stress the dictionary gives it, or -1.
int certainStress(const Word &word)
{
    if (word.weak || word.functionWord || word.syllables() < 2 || word.candidates.size() != 1
        || word.candidates.front().source != StressSource::Dictionary)
        return -1;
    return word.candidates.front().vowel;
}

// A foot is changed where three other lines or more keep the line's length
// (FootAmongTwo: where only two do, as in a three-line poem, whose lines may
// as well vary freely; a figure without a goal).
enum class Kind { Inserted, Dropped, Replaced, Swapped, Foot, FootAmongTwo };
constexpr Kind kinds[] = {Kind::Inserted, Kind::Dropped, Kind::Replaced, Kind::Swapped, Kind::Foot, Kind::FootAmongTwo};

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Inserted: return "monosyllable inserted";
    case Kind::Dropped: return "monosyllable dropped";
    case Kind::Replaced: return "word replaced, stressed elsewhere";
    case Kind::Swapped: return "neighbours swapped";
    case Kind::Foot: return "foot added or removed";
    case Kind::FootAmongTwo: return "foot added or removed, two other lines of its length";
    }
    return "";
}

// A broken line and the syllables (of the broken line) where a mark is right.
struct Break
{
    QString line;
    int from = 0;
    int to = 0;
};

// Real words to put into lines: by syllables, those with one certain stress.
struct WordPool
{
    std::map<int, std::vector<std::pair<QString, int>>> bySyllables; // word, stressed vowel
};

const QString monosyllables[] = {QStringLiteral("дом"), QStringLiteral("сад"), QStringLiteral("лес"),
                                 QStringLiteral("свет"), QStringLiteral("день"), QStringLiteral("снег"),
                                 QStringLiteral("час"), QStringLiteral("сон")};

QString wordText(const QString &line, const Word &word)
{
    return line.mid(word.start, word.length);
}

// The line without a word and the spaces after it, marked right from where
// the word stood up to the syllable before to.
Break dropped(const QString &line, const Word &word, int to)
{
    Break b;
    b.line = line;
    int end = word.start + word.length;
    while (end < line.size() && line[end] == QLatin1Char(' '))
        ++end;
    b.line.remove(word.start, end - word.start);
    b.from = word.firstSyllable;
    b.to = to;
    return b;
}

int firstStrongPlace(Metre metre)
{
    int s = 0;
    while (!isStrong(metre, s))
        ++s;
    return s;
}

// Whether a ternary line's word keeps its stress on vowel by a licence the
// scansion rightly allows: its first syllable as the line's free beginning
// (Ла́сковых и весёлых подруг), or a disyllable between two strong places
// beside one that a word stresses (тоска́ с ка́ждым днём), a personal pronoun
// (я, мы) stressing none; stressed holds the syllables words stress.
bool licensed(const Word &word, int vowel, bool lastWord, Metre metre, const std::set<int> &stressed)
{
    const int first = word.firstSyllable;
    if (period(metre) != 3)
        return false;
    if (first == 0 && vowel == 0 && word.syllables() - 1 <= firstStrongPlace(metre))
        return true;
    const int s = first + vowel;
    return word.syllables() == 2 && !lastWord && !isStrong(metre, first) && !isStrong(metre, first + 1)
           && ((vowel == 0 && stressed.count(s - 1) > 0) || (vowel == 1 && stressed.count(s + 1) > 0));
}

// Whether a word of the broken line from its syllable from up to to keeps
// the dictionary's one stress on a weak place that no licence covers: else
// the line is still metrical, and no break.
bool stressBreaks(const Break &b, Metre metre)
{
    static const QStringList pronouns = {u"я"_s,  u"ты"_s, u"он"_s, u"мы"_s, u"вы"_s,  u"мне"_s, u"нам"_s, u"вам"_s,
                                         u"им"_s, u"их"_s, u"нас"_s, u"вас"_s, u"ей"_s, u"ним"_s, u"них"_s, u"нём"_s};
    const LineWords words = analyseLine(b.line);
    std::set<int> stressed;
    int lastVoiced = -1;
    for (int i = 0; i < int(words.words.size()); ++i) {
        const Word &w = words.words[size_t(i)];
        lastVoiced = w.syllables() > 0 ? i : lastVoiced;
        if (w.syllables() == 1 && !w.functionWord && !pronouns.contains(w.key) && isStrong(metre, w.firstSyllable))
            stressed.insert(w.firstSyllable);
        else if (const int v = certainStress(w); v >= 0)
            stressed.insert(w.firstSyllable + v);
    }
    for (int i = 0; i < int(words.words.size()); ++i) {
        const Word &w = words.words[size_t(i)];
        const int v = certainStress(w);
        if (v < 0 || w.firstSyllable < b.from || w.firstSyllable >= b.to || isStrong(metre, w.firstSyllable + v))
            continue;
        if (!licensed(w, v, i == lastVoiced, metre, stressed))
            return true;
    }
    return false;
}

// held: the feet the verse around holds the line to, 0 where it varies freely
// (no foot is added or taken away there).
std::optional<Break> breakLine(const QString &line, Kind kind, Metre metre, int held, const WordPool &pool,
                               std::mt19937 &random)
{
    if ((kind == Kind::Foot || kind == Kind::FootAmongTwo) && held == 0)
        return std::nullopt;
    const LineWords words = analyseLine(line);
    std::vector<int> voiced; // words with a vowel, not parts of compounds
    for (int i = 0; i < int(words.words.size()); ++i) {
        const Word &w = words.words[size_t(i)];
        const bool compound = w.hyphenated || (size_t(i + 1) < words.words.size() && words.words[size_t(i + 1)].hyphenated);
        if (w.syllables() > 0 && !compound)
            voiced.push_back(i);
    }
    if (voiced.size() < 3)
        return std::nullopt;
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const auto strong = [metre](int s) { return isStrong(metre, s); };
    // Where a word set at first keeps the metre with its stress on vowel: on a
    // strong place, or as a ternary line's free beginning (licensed()).
    const auto keeps = [&](int first, int syllables, int vowel) {
        return strong(first + vowel)
               || (period(metre) == 3 && first == 0 && vowel == 0 && syllables - 1 <= firstStrongPlace(metre));
    };
    // A line broken by a stress is kept only where that stress breaks the metre.
    const auto broken = [metre](const Break &b) { return stressBreaks(b, metre) ? std::optional<Break>(b) : std::nullopt; };
    std::vector<int> order(voiced.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::shuffle(order.begin(), order.end(), random);
    for (const int at : order) {
        const int k = voiced[size_t(at)];
        const Word &w = words.words[size_t(k)];
        const bool last = at + 1 == int(voiced.size());
        switch (kind) {
        case Kind::Inserted: {
            // Before a word whose one stress then falls on a weak place.
            const int v = certainStress(w);
            if (v < 0 || strong(w.firstSyllable + v + 1))
                continue;
            const QString mono = monosyllables[pick(int(std::size(monosyllables)))];
            Break b;
            b.line = line;
            b.line.insert(w.start, mono + QLatin1Char(' '));
            b.from = w.firstSyllable;
            b.to = w.firstSyllable + 1 + w.syllables();
            if (const std::optional<Break> kept = broken(b))
                return kept;
            continue;
        }
        case Kind::Dropped: {
            if (w.syllables() != 1 || last)
                continue;
            const Word &next = words.words[size_t(voiced[size_t(at + 1)])];
            const int v = certainStress(next);
            if (v < 0 || keeps(next.firstSyllable - 1, next.syllables(), v))
                continue;
            if (const std::optional<Break> kept = broken(dropped(line, w, next.firstSyllable - 1 + next.syllables())))
                return kept;
            continue;
        }
        case Kind::Replaced: {
            const int v = certainStress(w);
            if (v < 0 || !strong(w.firstSyllable + v))
                continue;
            const auto found = pool.bySyllables.find(w.syllables());
            if (found == pool.bySyllables.end())
                continue;
            std::vector<const std::pair<QString, int> *> fitting;
            for (const auto &candidate : found->second)
                if (candidate.second != v && !keeps(w.firstSyllable, w.syllables(), candidate.second))
                    fitting.push_back(&candidate);
            if (fitting.empty())
                continue;
            const auto &[replacement, stress] = *fitting[size_t(pick(int(fitting.size())))];
            Break b;
            b.line = line;
            b.line.replace(w.start, w.length, replacement);
            b.from = w.firstSyllable;
            b.to = w.firstSyllable + w.syllables();
            if (const std::optional<Break> kept = broken(b))
                return kept;
            continue;
        }
        case Kind::Swapped: {
            if (last)
                continue;
            const Word &next = words.words[size_t(voiced[size_t(at + 1)])];
            if (next.syllables() == w.syllables() || voiced[size_t(at + 1)] != k + 1)
                continue;
            // After the swap the next word starts where w did, w after it.
            const int vNext = certainStress(next);
            const int vW = certainStress(w);
            const bool breaks = (vNext >= 0 && !keeps(w.firstSyllable, next.syllables(), vNext))
                                || (vW >= 0 && !keeps(w.firstSyllable + next.syllables(), w.syllables(), vW));
            if (!breaks)
                continue;
            const QString first = wordText(line, w);
            const QString second = wordText(line, next);
            Break b;
            b.line = line;
            b.line.replace(next.start, next.length, first);
            b.line.replace(w.start, w.length, second);
            b.from = w.firstSyllable;
            b.to = w.firstSyllable + w.syllables() + next.syllables();
            if (const std::optional<Break> kept = broken(b))
                return kept;
            continue;
        }
        case Kind::Foot:
        case Kind::FootAmongTwo: {
            const int p = period(metre);
            if (pick(2) == 0) {
                // A word of one foot inserted, its stress on a strong place.
                const auto found = pool.bySyllables.find(p);
                if (found == pool.bySyllables.end() || at == 0)
                    continue;
                std::vector<const std::pair<QString, int> *> fitting;
                for (const auto &candidate : found->second)
                    if (strong(w.firstSyllable + candidate.second))
                        fitting.push_back(&candidate);
                if (fitting.empty())
                    continue;
                Break b;
                b.line = line;
                b.line.insert(w.start, fitting[size_t(pick(int(fitting.size())))]->first + QLatin1Char(' '));
                b.from = w.firstSyllable;
                b.to = w.firstSyllable + p;
                return b;
            }
            // A word of one foot taken out, not the line's last.
            const int v = certainStress(w);
            if (w.syllables() != p || v < 0 || !strong(w.firstSyllable + v) || last)
                continue;
            return dropped(line, w, w.firstSyllable);
        }
        }
    }
    return std::nullopt;
}

struct BreakTally
{
    int broken = 0;
    int marked = 0;
    int right = 0;
    int untouched = 0;
    int falseMarks = 0;
};

// Breaks one line of a stanza of the poem (the stanzas around it untouched)
// and scans the poem again.
void tryBreak(const Poem &poem, Kind kind, const WordPool &pool, std::mt19937 &random, LineCache &cache,
              BreakTally &tally)
{
    const size_t s = size_t(std::uniform_int_distribution<int>(0, int(poem.stanzas.size()) - 1)(random));
    const Stanza &stanza = poem.stanzas[s];
    const int l = std::uniform_int_distribution<int>(0, int(stanza.size()) - 1)(random);
    const int held = kind == Kind::FootAmongTwo ? (heldFeet(poem, s, l, 4) > 0 ? 0 : heldFeet(poem, s, l, 3))
                                                : heldFeet(poem, s, l, 4);
    const std::optional<Break> broken = breakLine(stanza[l], kind, poem.metre, held, pool, random);
    if (!broken)
        return;
    std::vector<Stanza> text = poem.stanzas;
    text[s][l] = broken->line;
    const std::vector<StanzaScan> scans = scanPoem(text, cache);
    const StanzaScan &scan = scans[s];
    ++tally.broken;
    const LineVerdict &line = scan.lines[size_t(l)];
    // Only the misses of verse that shaped the program are listed: the unseen
    // entries are measured, never studied.
    if (line.fits && qEnvironmentVariableIntValue("LADOMER_SHOW_MISSES") && !Bench::rifmaUnseen(poem.entry)) {
        QString feet;
        for (const LineVerdict &other : scan.lines)
            feet += QString::number(other.feet) + (other.expectedFeet ? QStringLiteral("!") : QString());
        // And the stanza unbroken: its metre and the lines it marked already.
        const StanzaScan before = scanPoem(poem.stanzas, cache)[s];
        int offBefore = 0;
        for (const LineVerdict &other : before.lines)
            offBefore += other.fits ? 0 : 1;
        std::printf("  missed %s: #%d %s/%s %d %s [%s %s, %zu stanzas; before %s, %d off]\t%s\t<- %s\n", kindName(kind),
                    poem.entry, metreName(poem.metre), metreName(scan.metre), line.feet, qPrintable(line.pattern), qPrintable(feet),
                    qPrintable(scan.rhymeScheme), poem.stanzas.size(), metreName(before.metre), offBefore,
                    qPrintable(broken->line), qPrintable(stanza[l]));
    }
    if (!line.fits) {
        ++tally.marked;
        const bool atWord = std::any_of(line.off.begin(), line.off.end(),
                                        [&](int syllable) { return syllable >= broken->from && syllable < broken->to; });
        tally.right += atWord || (line.expectedFeet > 0 && (kind == Kind::Foot || kind == Kind::FootAmongTwo)) ? 1 : 0;
    }
    for (int i = 0; i < int(scan.lines.size()); ++i) {
        if (i == l)
            continue;
        ++tally.untouched;
        tally.falseMarks += scan.lines[size_t(i)].fits ? 0 : 1;
    }
}

// goals: false for figures printed without a goal (poems of two lines, where
// one line of one metre beside one of another says nothing of which is broken).
void measureBreaks(const char *corpus, const std::vector<Poem> &poems, const WordPool &pool, LineCache &cache,
                   bool goals = true)
{
    if (poems.empty())
        return;
    // LADOMER_BREAKS_PER_KIND=1500 breaks more lines, to study the misses (LADOMER_SHOW_MISSES=1).
    static const int wanted = qEnvironmentVariableIntValue("LADOMER_BREAKS_PER_KIND") > 0
                                  ? qEnvironmentVariableIntValue("LADOMER_BREAKS_PER_KIND")
                                  : 300;
    std::printf("%s (%zu poems):\n", corpus, poems.size());
    for (const Kind kind : kinds) {
        std::mt19937 random(2025);
        BreakTally tally;
        for (int attempt = 0; attempt < 50 * wanted && tally.broken < wanted; ++attempt)
            tryBreak(poems[size_t(std::uniform_int_distribution<int>(0, int(poems.size()) - 1)(random))], kind, pool,
                     random, cache, tally);
        const double marked = tally.broken ? 100.0 * tally.marked / tally.broken : 0;
        const double right = tally.broken ? 100.0 * tally.right / tally.broken : 0;
        const double falseMarks = tally.untouched ? 1000.0 * tally.falseMarks / tally.untouched : 0;
        if (kind == Kind::FootAmongTwo || !goals) {
            if (tally.broken > 0)
                std::printf("  %s: %d broken lines, %.1f %% marked, %.1f %% at the right word; untouched lines "
                            "marked %.1f per 1,000 (a figure, no goal)\n",
                            kindName(kind), tally.broken, marked, right, falseMarks);
            continue;
        }
        std::printf("  %s: %d broken lines, %.1f %% marked, %.1f %% at the right word; "
                    "untouched lines marked %.1f per 1,000\n",
                    kindName(kind), tally.broken, marked, right, falseMarks);
        const QByteArray what = QByteArray(corpus) + ", " + kindName(kind);
        Bench::printGoal((what + ": marked, %").constData(), marked, 98, Bench::Better::Higher);
        Bench::printGoal((what + ": at the right word, %").constData(), right, 95, Bench::Better::Higher);
    }
}

// Lines a verdict marks off the metre, per 1,000 lines of the stanzas counted.
// feetAlone counts those marked only for their number of feet.
double falseMarks(const std::vector<StanzaScan> &scans, const std::function<bool(const StanzaScan &)> &counted,
                  int &lines, int &marked, int &feetAlone)
{
    for (const StanzaScan &scan : scans) {
        if (!counted(scan))
            continue;
        for (const LineVerdict &line : scan.lines) {
            ++lines;
            marked += line.fits ? 0 : 1;
            feetAlone += !line.fits && line.off.empty() ? 1 : 0;
        }
    }
    return lines ? 1000.0 * marked / lines : 0;
}

// The human marks of one line of a poem, a flag a character of the line as
// given; empty where the markup has no such line.
std::vector<bool> marksOf(const Poem &poem, const QString &line)
{
    std::vector<bool> marked;
    for (const QString &markupLine : poem.markup.split(QLatin1Char('\n'))) {
        Bench::MarkedLine split = Bench::splitMarks(markupLine);
        if (split.text.trimmed() == line.trimmed()) {
            const qsizetype shift = split.text.indexOf(line.trimmed()) - line.indexOf(line.trimmed());
            for (qsizetype c = 0; c < line.size(); ++c)
                marked.push_back(c + shift >= 0 && c + shift < qsizetype(split.stressed.size())
                                 && split.stressed[size_t(c + shift)]);
            break;
        }
    }
    return marked;
}

// The marked vowel of a word, -1 for none or more than one.
int markedVowel(const Word &word, const std::vector<bool> &marked)
{
    int gold = -1;
    int count = 0;
    for (int v = 0; v < word.syllables(); ++v) {
        if (marked[size_t(word.vowelPositions[size_t(v)])]) {
            gold = v;
            ++count;
        }
    }
    return count == 1 ? gold : -1;
}

// Whether the human marks give every word of two or more syllables of a line
// its stress: only then do they say the whole line keeps the metre.
bool fullyMarked(const Poem &poem, const QString &line, LineCache &cache)
{
    const std::vector<bool> marked = marksOf(poem, line);
    if (marked.empty())
        return false;
    for (const Word &word : cache.get(line)->words.words)
        if (word.syllables() >= 2 && markedVowel(word, marked) < 0)
            return false;
    return true;
}

// The words of a false-marked line read otherwise than its human marks say:
// "word 2>1" (the marks' vowel, then the verdict's), with "+" where the marks'
// reading was among the word's candidates.
void printMisread(const Poem &poem, const QString &line, const LineVerdict &verdict, LineCache &cache)
{
    const std::vector<bool> marked = marksOf(poem, line);
    if (marked.empty())
        return;
    const LineScan *scan = cache.get(line);
    QString out;
    for (const ResolvedWord &resolved : verdict.words) {
        const Word &word = scan->words.words[size_t(resolved.word)];
        if (word.syllables() < 2)
            continue;
        const int gold = markedVowel(word, marked);
        if (gold < 0 || gold == resolved.stress)
            continue;
        bool candidate = false;
        for (const StressCandidate &c : word.candidates)
            candidate = candidate || c.vowel == gold;
        out += QStringLiteral(" %1 %2>%3%4").arg(word.key).arg(gold).arg(resolved.stress).arg(candidate ? u"+" : u"");
    }
    std::printf("      misread:%s%s\n", out.isEmpty() ? " none" : qPrintable(out),
                fullyMarked(poem, line, cache) ? "" : " (not every word marked)");
    // The words the verdict breaks at, with the vowel the marks give (-1:
    // none), the one read, and every reading the word had with its source.
    QString at;
    for (const int off : verdict.off) {
        for (const ResolvedWord &resolved : verdict.words) {
            const Word &word = scan->words.words[size_t(resolved.word)];
            if (off < word.firstSyllable || off >= word.firstSyllable + word.syllables())
                continue;
            QString readings;
            for (const StressCandidate &c : word.candidates)
                readings += QStringLiteral(" %1 %2").arg(c.vowel).arg(QLatin1String(sourceName(c.source)));
            at += QStringLiteral(" %1 %2>%3 (%4)").arg(word.key).arg(markedVowel(word, marked)).arg(resolved.stress).arg(readings.trimmed());
        }
    }
    if (!at.isEmpty())
        std::printf("      off at:%s\n", qPrintable(at));
}

// The poem's text with the human marks of its words of two or more syllables
// (one acute accent each), which the scanner takes as the poet's own, cut
// into stanzas as splitStanzas() cuts the text.
std::vector<Stanza> humanStressed(const QString &markup)
{
    std::vector<Stanza> stanzas;
    for (const Stanza &stanza : splitStanzas(markup)) {
        stanzas.emplace_back();
        for (const QString &line : stanza) {
            const auto [plain, marked] = Bench::splitMarks(line);
            QString text = plain;
            const LineWords words = splitLine(plain);
            for (auto word = words.words.rbegin(); word != words.words.rend(); ++word) {
                const int v = word->syllables() >= 2 ? markedVowel(*word, marked) : -1;
                if (v >= 0)
                    text.insert(word->vowelPositions[size_t(v)] + 1, QChar(0x0301));
            }
            stanzas.back() << text;
        }
    }
    return stanzas;
}

// The lines whose feet by the human marks are not what the program's own feet
// rule holds them to in their stanza and poem, the poem scanned with those
// marks as the poet's (a 6-foot line among 5-foot ones, where no alternation
// the program knows allows it). A mark there is a true one: such a poem's
// marks do not keep one metre as the program counts feet. -1 where the marked
// text does not line up with the poem's.
int linesOffHeldFeet(const Poem &poem, LineCache &cache)
{
    const std::vector<Stanza> marked = humanStressed(poem.markup);
    if (marked.size() != poem.stanzas.size() || poem.feet.size() != poem.stanzas.size())
        return -1;
    for (size_t s = 0; s < marked.size(); ++s)
        if (marked[s].size() != poem.stanzas[s].size())
            return -1;
    int off = 0;
    const std::vector<StanzaScan> scans = scanPoem(marked, cache);
    for (size_t s = 0; s < scans.size(); ++s) {
        if (scans[s].metre != poem.metre)
            continue;
        for (size_t l = 0; l < scans[s].lines.size(); ++l) {
            const int human = poem.feet[s][l];
            const int held = scans[s].lines[l].expectedFeet;
            off += human > 0 && held > 0 && human != held ? 1 : 0;
            if (human > 0 && held > 0 && human != held && qEnvironmentVariableIntValue("LADOMER_SHOW_MARKS") == 4)
                std::printf("  left out #%d: %d feet by the marks, held to %d\t%s\n", poem.entry, human, held,
                            qPrintable(poem.stanzas[s][qsizetype(l)]));
        }
    }
    return off;
}

// Stress in context: every word of two or more syllables with exactly one
// primary mark, the text scanned without marks.
void measureStress(const QJsonArray &entries, int part, LineCache &cache)
{
    int words = 0;
    int right = 0;
    const bool show = part == 0 && qEnvironmentVariableIntValue("LADOMER_SHOW_STRESS");
    for (int i = 0; i < entries.size(); ++i) {
        if (Bench::rifmaUnseen(i) != (part == 1))
            continue;
        const QString markup = entries.at(i).toObject().value(QLatin1String("accentuation_markup")).toString();
        std::vector<Stanza> stanzas;
        std::vector<std::vector<std::vector<bool>>> marks;
        stanzas.emplace_back();
        marks.emplace_back();
        for (const QString &line : markup.split(QLatin1Char('\n'))) {
            auto [plain, marked] = Bench::splitMarks(line);
            if (plain.trimmed().isEmpty()) {
                if (!stanzas.back().isEmpty()) {
                    stanzas.emplace_back();
                    marks.emplace_back();
                }
                continue;
            }
            stanzas.back() << plain;
            marks.back().push_back(std::move(marked));
        }
        if (stanzas.back().isEmpty()) {
            stanzas.pop_back();
            marks.pop_back();
        }
        const std::vector<StanzaScan> scans = scanPoem(stanzas, cache);
        for (size_t s = 0; s < scans.size(); ++s) {
            for (size_t l = 0; l < scans[s].lines.size(); ++l) {
                const LineScan *line = cache.get(stanzas[s][qsizetype(l)]);
                for (const ResolvedWord &resolved : scans[s].lines[l].words) {
                    const Word &word = line->words.words[size_t(resolved.word)];
                    if (word.syllables() < 2)
                        continue;
                    int gold = -1;
                    int count = 0;
                    for (int v = 0; v < word.syllables(); ++v) {
                        if (marks[s][l][size_t(word.vowelPositions[size_t(v)])]) {
                            gold = v;
                            ++count;
                        }
                    }
                    if (count != 1)
                        continue;
                    ++words;
                    right += resolved.stress == gold ? 1 : 0;
                    if (show && resolved.stress != gold)
                        std::printf("  stress %s %d for %d (%s): %s\n", qPrintable(word.key), resolved.stress, gold,
                                    sourceName(resolved.source), qPrintable(stanzas[s][qsizetype(l)]));
                }
            }
        }
    }
    const double share = words ? 100.0 * right / words : 0;
    const char *names[2] = {"rifma-dev, entries that shaped the program: stress in context, % of words",
                            "rifma-dev, unseen entries (odd, from 2001): stress in context, % of words"};
    std::printf("%s: %d words\n", names[part], words);
    Bench::printGoal(names[part], share, 98.5, Bench::Better::Higher);
}

void addToPool(WordPool &pool, const std::vector<Stanza> &stanzas)
{
    std::map<int, std::set<std::pair<QString, int>>> seen;
    for (const Stanza &stanza : stanzas) {
        for (const QString &line : stanza) {
            for (const Word &word : analyseLine(line).words) {
                const int v = certainStress(word);
                if (v >= 0 && word.syllables() <= 4 && word.key.size() >= 4)
                    seen[word.syllables()].insert({word.key, v});
            }
        }
    }
    for (const auto &[syllables, words] : seen)
        for (const auto &word : words)
            pool.bySyllables[syllables].push_back(word);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString onegin = QString::fromUtf8(readData("onegin.txt"));
    QJsonParseError error{};
    const QJsonDocument rifma = QJsonDocument::fromJson(readData("rifma-dev.json"), &error);
    if (error.error != QJsonParseError::NoError || !rifma.isArray()) {
        std::fprintf(stderr, "bench_breaks: rifma-dev.json: %s\n", qPrintable(error.errorString()));
        return 1;
    }
    LineCache cache;

    // False marks on verse written right.
    QElapsedTimer timer;
    timer.start();
    const TextScan whole = scanText(onegin);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    int lines = 0;
    int marked = 0;
    int oneginFeet = 0;
    const double oneginFalse = falseMarks(whole.stanzas, [](const StanzaScan &s) { return s.lines.size() == 14; },
                                          lines, marked, oneginFeet);
    std::printf("onegin.txt: %d lines of 14-line stanzas, %d marked off the metre (%d for their feet alone)\n", lines,
                marked, oneginFeet);
    Bench::printGoal("false marks on onegin.txt's stanza lines, per 1,000", oneginFalse, 5);
    std::printf("scanText(onegin.txt): %.3f s\n", seconds);
    Bench::printGoal("onegin.txt scanned, s", seconds, 0.25);

    std::vector<Poem> rifmaParts[2];
    int nonClassical = 0;
    int classicalRead = 0;
    const QJsonArray entries = rifma.array();
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const std::vector<Metre> metres = fittingMetres(entry.value(QLatin1String("accentuation_markup")).toString());
        if (metres.empty() && entry.value(QLatin1String("accentuation_markup")).toString().count(QChar(0x0301)) >= 8) {
            // Verse the marks put in no classical metre (dolnik, free verse): how often is it read as one?
            const TextScan text = scanText(Bench::withoutMarks(entry.value(QLatin1String("poem_text")).toString()));
            ++nonClassical;
            classicalRead += isClassical(text.metre) ? 1 : 0;
        }
        if (metres.size() != 1)
            continue;
        Poem poem;
        poem.stanzas = splitStanzas(Bench::withoutMarks(entry.value(QLatin1String("poem_text")).toString()));
        poem.metre = metres.front();
        poem.entry = i;
        poem.markup = entry.value(QLatin1String("accentuation_markup")).toString();
        poem.feet = markedFeet(poem.markup, poem.metre);
        if (poem.feet.size() != poem.stanzas.size())
            poem.feet.clear();
        if (!poem.stanzas.empty())
            rifmaParts[Bench::rifmaUnseen(i) ? 1 : 0].push_back(std::move(poem));
    }
    std::printf("rifma-dev: %d poems whose marks fit no classical metre, %.1f %% of them read as one (a figure, no goal)\n",
                nonClassical, nonClassical ? 100.0 * classicalRead / nonClassical : 0.0);
    const char *partNames[2] = {Bench::rifmaShaped, Bench::rifmaUnseenPart};
    for (int part = 0; part < 2; ++part) {
        // The goal counts the poems whose human marks keep one metre as the
        // program counts it, their feet included; the family figure (every poem
        // whose marks fit the metre's strong places) is printed beside it.
        int familyLines = 0;
        int familyMarked = 0;
        int familyFeet = 0;
        int partLines = 0;
        int partMarked = 0;
        int partFeet = 0;
        int poemsKept = 0;
        int poemsOut = 0;
        int linesOut = 0;
        int listedLines = 0;
        int listedMarked = 0;
        int listedFeet = 0;
        int fullLines = 0;
        int fullMarked = 0;
        int fullFeet = 0;
        const int show = qEnvironmentVariableIntValue("LADOMER_SHOW_MARKS");
        for (const Poem &poem : rifmaParts[part]) {
            const std::vector<StanzaScan> scans = scanPoem(poem.stanzas, cache);
            falseMarks(scans, [](const StanzaScan &) { return true; }, familyLines, familyMarked, familyFeet);
            if (linesOffHeldFeet(poem, cache) > 0) {
                ++poemsOut;
                for (const Stanza &stanza : poem.stanzas)
                    linesOut += int(stanza.size());
                continue;
            }
            ++poemsKept;
            falseMarks(scans, [](const StanzaScan &) { return true; }, partLines, partMarked, partFeet);
            for (size_t s = 0; s < scans.size(); ++s) {
                for (size_t l = 0; l < scans[s].lines.size(); ++l) {
                    if (!fullyMarked(poem, poem.stanzas[s][qsizetype(l)], cache))
                        continue;
                    const LineVerdict &line = scans[s].lines[l];
                    ++fullLines;
                    fullMarked += line.fits ? 0 : 1;
                    fullFeet += !line.fits && line.off.empty() ? 1 : 0;
                }
            }
            // LADOMER_SHOW_MARKS=1 lists the false marks of the even entries, which the program may learn
            // from; =2 and =3 those of the entries 2 and 0 mod 4 (with their figure), to study beside a
            // table learned from the other quarter; =5 those of every entry that shaped the program, the
            // odd ones before 2001 too, to weigh a rule of the metre or rhyme; =6 those odd ones alone.
            const bool listed = part == 0
                                && ((poem.entry % 2 == 0
                                     && (show == 1 || (show == 2 && poem.entry % 4 == 2) || (show == 3 && poem.entry % 4 == 0)))
                                    || show == 5 || (poem.entry % 2 == 1 && show == 6));
            if (!listed)
                continue;
            falseMarks(scans, [](const StanzaScan &) { return true; }, listedLines, listedMarked, listedFeet);
            for (size_t s = 0; s < scans.size(); ++s)
                for (size_t l = 0; l < scans[s].lines.size(); ++l)
                    if (!scans[s].lines[l].fits) {
                        QString feet;
                        for (const LineVerdict &other : scans[s].lines)
                            feet += QString::number(other.feet);
                        std::printf("  #%d %s/%s %d/%d %s [%s %s, %zu stanzas]\t%s\n", poem.entry, metreName(poem.metre),
                                    metreName(scans[s].metre), scans[s].lines[l].feet, scans[s].lines[l].expectedFeet,
                                    qPrintable(scans[s].lines[l].pattern), qPrintable(feet),
                                    qPrintable(scans[s].rhymeScheme), scans.size(), qPrintable(poem.stanzas[s][qsizetype(l)]));
                        printMisread(poem, poem.stanzas[s][qsizetype(l)], scans[s].lines[l], cache);
                    }
        }
        if (part == 0 && show > 0)
            std::printf("listed entries: %d lines, %d marked off the metre (%d for their feet alone), %.1f per 1,000\n",
                        listedLines, listedMarked, listedFeet, listedLines ? 1000.0 * listedMarked / listedLines : 0.0);
        std::printf("%s: %zu poems whose marked stresses fit the strong places of one metre, %d lines, %d marked off "
                    "the metre (%d for their feet alone), %.1f per 1,000 (a figure, no goal)\n",
                    partNames[part], rifmaParts[part].size(), familyLines, familyMarked, familyFeet,
                    familyLines ? 1000.0 * familyMarked / familyLines : 0.0);
        std::printf("%s: %d of them (%d lines) left out, a line's marked feet not those its stanza or poem holds it to\n",
                    partNames[part], poemsOut, linesOut);
        const double perThousand = partLines ? 1000.0 * partMarked / partLines : 0;
        std::printf("%s: %d poems whose marked stresses fit one metre, feet included, %d lines, %d marked off the metre "
                    "(%d for their feet alone)\n",
                    partNames[part], poemsKept, partLines, partMarked, partFeet);
        Bench::printGoal((QByteArray(partNames[part]) + ": false marks per 1,000 lines").constData(), perThousand, 10);
        // A line with a word the marks leave out may break the metre there
        // (a stress moved to a line's start): the lines whose every word of two
        // or more syllables is marked are the ones known to keep it (a figure, no goal).
        std::printf("%s: %d of those lines with every word of two or more syllables marked, %d marked off the metre "
                    "(%d for their feet alone), %.1f per 1,000\n",
                    partNames[part], fullLines, fullMarked, fullFeet, fullLines ? 1000.0 * fullMarked / fullLines : 0.0);
    }

    for (int part = 0; part < 2; ++part)
        measureStress(entries, part, cache);

    // Lines broken in five ways.
    std::vector<Poem> oneginStanzas;
    std::vector<Poem> oneginQuatrains;
    std::vector<Stanza> all = splitStanzas(onegin);
    std::vector<Stanza> fourteen;
    for (const Stanza &stanza : all)
        if (stanza.size() == 14)
            fourteen.push_back(stanza);
    // Onegin's stanzas are iambic tetrameter throughout.
    const auto tetrameter = [](const std::vector<Stanza> &stanzas) {
        std::vector<std::vector<int>> feet;
        for (const Stanza &stanza : stanzas)
            feet.emplace_back(size_t(stanza.size()), 4);
        return feet;
    };
    for (size_t s = 0; s + 2 < fourteen.size(); ++s) {
        Poem poem;
        poem.stanzas = {fourteen[s], fourteen[s + 1], fourteen[s + 2]};
        poem.metre = Metre::Iamb;
        poem.feet = tetrameter(poem.stanzas);
        oneginStanzas.push_back(std::move(poem));
    }
    for (const Stanza &stanza : fourteen) {
        Poem poem;
        poem.stanzas = {stanza.mid(0, 4), stanza.mid(4, 4), stanza.mid(8, 4)};
        poem.metre = Metre::Iamb;
        poem.feet = tetrameter(poem.stanzas);
        oneginQuatrains.push_back(std::move(poem));
    }
    WordPool pool;
    addToPool(pool, fourteen);
    for (const auto &part : rifmaParts)
        for (const Poem &poem : part)
            addToPool(pool, poem.stanzas);
    measureBreaks("Onegin, 14-line stanzas", oneginStanzas, pool, cache);
    measureBreaks("Onegin, stanzas cut into quatrains", oneginQuatrains, pool, cache);
    for (int part = 0; part < 2; ++part) {
        std::vector<Poem> longer;
        std::vector<Poem> couplets;
        for (const Poem &poem : rifmaParts[part]) {
            int poemLines = 0;
            for (const Stanza &stanza : poem.stanzas)
                poemLines += int(stanza.size());
            (poemLines > 2 ? longer : couplets).push_back(poem);
        }
        measureBreaks(partNames[part], longer, pool, cache);
        measureBreaks((QByteArray(partNames[part]) + ", poems of two lines").constData(), couplets, pool, cache, false);
    }
    return 0;
}
