// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// Metre, stress in context and rhyme scored against human annotation, and the
// command-line scanner's speed and memory.
#include "BenchSupport.h"

#include "counting/Syllables.h"
#include "scansion/Metre.h"
#include "scansion/Scan.h"
#include "scansion/ScanReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

using namespace scansion;

namespace {

// Ends the process with status 1 when the file cannot be opened, so main can use the returned
// bytes without checking them first.
QByteArray readData(const char *name)
{
    QFile file(QStringLiteral(LADOMER_SHARED_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_scan: cannot read %s (%s); the shared data belongs beside the repository\n",
                     qPrintable(file.fileName()), qPrintable(file.errorString()));
        std::exit(1);
    }
    return file.readAll();
}

// A text's lines scanned and decided stanza by stanza, keeping every line.
struct Scanned
{
    std::vector<LineScan> lines;
    std::vector<StanzaScan> stanzas;
    // Runs parallel to stanzas: line l of stanza s is lines[stanzaLines[s][l]]. Indexes stay valid
    // when a Scanned is copied or moved, as measureRhyme does when it stores one in a fragment,
    // where pointers into lines could dangle after a copy.
    std::vector<std::vector<int>> stanzaLines; // indexes into lines
};

// Works in two passes. Every line is scanned first, blank ones included, so an index into lines is
// also an index into the given text; measureStress relies on that to find its marks. Only then are
// stanzas grouped, because current holds pointers into lines and a later push_back could
// reallocate the vector under them.
Scanned scanKeeping(const QStringList &text)
{
    Scanned scanned;
    for (const QString &line : text)
        scanned.lines.push_back(scanLine(line));
    std::vector<const LineScan *> current;
    std::vector<int> indexes;
    int first = 0;
    // Runs one step past the last line so that a text with no blank line at its end still closes
    // its last stanza. The size test must stay to the left of the blank test, or that extra step
    // would read beyond the vector.
    for (int i = 0; i <= int(scanned.lines.size()); ++i) {
        if (i == int(scanned.lines.size()) || scanned.lines[size_t(i)].blank) {
            // Several blank lines in a row, or blank lines at the start, find nothing collected
            // here and so make no empty stanza.
            if (!current.empty()) {
                scanned.stanzas.push_back(scanStanza(current, first));
                scanned.stanzaLines.push_back(indexes);
            }
            current.clear();
            indexes.clear();
            first = i + 1;
        } else {
            current.push_back(&scanned.lines[size_t(i)]);
            indexes.push_back(i);
        }
    }
    return scanned;
}

QStringList splitLines(const QString &text)
{
    // A final line break leaves an empty string at the end of the split, which is not a line of
    // the text: "a\nb\n" splits into three parts and returns two. Only one such part is dropped,
    // so further blank lines at the end are kept, and an empty text gives an empty list.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isMark(QChar c)
{
    // The combining acute, grave and circumflex. All three are taken out of the plain text, but
    // only the acute, U+0301, is read as a primary stress by the measurements here.
    return c == QChar(0x0301) || c == QChar(0x0300) || c == QChar(0x0302);
}

// Stress in context: every word of two or more syllables with exactly one
// primary mark, the text given without any marks.
void measureStress(const QJsonArray &fragments)
{
    int words = 0;
    int contextFree = 0;
    int inContext = 0;
    int byMetre = 0;
    for (const QJsonValue &value : fragments) {
        const QStringList marked = splitLines(value.toObject().value(QLatin1String("accentuation_markup")).toString());
        QStringList plain;
        // Filled in step with the plain text, one flag for each character kept, so that a vowel
        // position found in the unmarked line can be looked up here directly.
        std::vector<std::vector<bool>> primary; // per line, per plain character
        for (const QString &line : marked) {
            QString text;
            std::vector<bool> stressed;
            for (const QChar c : line) {
                if (isMark(c)) {
                    // A combining mark follows the letter it belongs to, so it flags the last
                    // character kept. In "за́мок" the mark arrives after two letters and sets flag
                    // 1, the "а". The empty test covers a line that begins with a mark.
                    if (c == QChar(0x0301) && !stressed.empty())
                        stressed.back() = true;
                    continue;
                }
                text += c;
                stressed.push_back(false);
            }
            plain += text;
            primary.push_back(std::move(stressed));
        }
        const Scanned scanned = scanKeeping(plain);
        for (size_t s = 0; s < scanned.stanzas.size(); ++s) {
            const StanzaScan &stanza = scanned.stanzas[s];
            for (size_t l = 0; l < stanza.lines.size(); ++l) {
                const int lineIndex = scanned.stanzaLines[s][l];
                const LineScan &line = scanned.lines[size_t(lineIndex)];
                const std::vector<bool> &marks = primary[size_t(lineIndex)];
                for (const ResolvedWord &resolved : stanza.lines[l].words) {
                    const Word &word = line.words.words[size_t(resolved.word)];
                    if (word.syllables() < 2)
                        continue;
                    // The marked vowel's number within the word, counted from 0, not its position
                    // in the line, since candidates and resolved stresses are numbered that way
                    // too. In "дорога" with the second "о" marked, gold is 1.
                    int gold = -1;
                    int count = 0;
                    for (int v = 0; v < word.syllables(); ++v) {
                        const int at = word.vowelPositions[size_t(v)];
                        if (at >= 0 && at < int(marks.size()) && marks[size_t(at)]) {
                            gold = v;
                            ++count;
                        }
                    }
                    // Words the annotators left unmarked, or marked more than once, have no single
                    // right answer and stay out of the total as well as out of the hits.
                    if (count != 1)
                        continue;
                    ++words;
                    // Scores the first candidate, the reading taken with no help from the line. A
                    // word without candidates still counts in words and so lowers this share,
                    // while the line below scores what the stanza finally decided for the same
                    // word.
                    contextFree += !word.candidates.empty() && word.candidates.front().vowel == gold;
                    inContext += resolved.stress == gold;
                    byMetre += resolved.source == StressSource::Metre;
                }
            }
        }
    }
    std::printf("stress: %d words; context-free %.2f %%, in context %.2f %%, chosen by the metre %.2f %%\n",
                words, 100.0 * contextFree / words, 100.0 * inContext / words, 100.0 * byMetre / words);
    Bench::printGoal("stress in context, % of words", 100.0 * inContext / words, 96, Bench::Better::Higher);
}

// Pairs of lines of one stanza of a fragment sharing a letter ('-' shares with none).
using Pairs = std::set<std::pair<int, int>>;

// Both sides go through this function, so human and computed letters can be compared as sets
// without caring which letter names a rhyme. The group test is needed because letters start again
// in each stanza: "aAbb" with groups 0, 0, 0, 1 gives only the pair (0, 1), as the two b's stand
// in different stanzas.
Pairs pairsOf(const QString &letters, const std::vector<int> &group)
{
    Pairs pairs;
    for (int i = 0; i < letters.size(); ++i)
        for (int j = i + 1; j < letters.size(); ++j)
            if (letters[i] != QLatin1Char('-') && letters[i].toUpper() == letters[j].toUpper()
                && group[size_t(i)] == group[size_t(j)])
                pairs.insert({i, j});
    return pairs;
}

QString withoutMarks(QString text)
{
    text.removeIf(isMark);
    return text;
}

// Rhyme letters compared as a reader would: case left out, letters by first appearance.
QString canonicalScheme(QStringView scheme)
{
    QString out;
    QString seen;
    for (const QChar c : scheme) {
        if (c == QLatin1Char('-')) {
            out += c;
            continue;
        }
        // A letter's place in seen is its order of first appearance and decides the letter written
        // out. "CdCd-E" gives C place 0, d place 1 and E place 2, so the result is "ABAB-C"; the
        // hyphen takes no place.
        qsizetype at = seen.indexOf(c.toUpper());
        if (at < 0) {
            at = seen.size();
            seen += c.toUpper();
        }
        out += QLatin1Char(char('A' + at % 26));
    }
    return out;
}

// rifma-dev is learnt from on its first half by entry index and measured on
// both halves: thresholds are tuned on the first, the second is held out.
constexpr int tuningPart = 2001;

const char *partName(int part)
{
    // The entry numbers in these texts are written out by hand and must be changed together with
    // tuningPart.
    return part == 0 ? "tuning half (entries 0-2000)" : "held-out half (entries 2001-)";
}

// One fragment scanned once and then reused for every tolerance. gold is the human scheme with its
// spaces gone, and goldStanza gives the stanza number of each of its letters, so the two have the
// same length. measureRhyme fills the fields by position, so their order matters.
struct RhymeFragment
{
    int index = 0;
    Scanned scanned;
    QString gold;
    QStringList goldStanzas;
    std::vector<int> goldStanza;
};

// Totals over one half of the data. A true pair is one present in both sets, so ours less
// truePairs is the number of false pairs and golds less truePairs the number missed. The ratios
// return 0 rather than divide by zero when nothing was found or expected.
struct RhymeCount
{
    long truePairs = 0;
    long ours = 0;
    long golds = 0;
    int fragments = 0;
    int exact = 0;

    double precision() const { return ours ? double(truePairs) / double(ours) : 0; }
    double recall() const { return golds ? double(truePairs) / double(golds) : 0; }
    double f1() const
    {
        // The harmonic mean, which stays near the weaker of the two. With 8 true pairs, 10 of ours
        // and 16 human ones, precision is 0.8 and recall 0.5, giving 0.8 / 1.3, about 0.615.
        const double p = precision();
        const double r = recall();
        return p + r > 0 ? 2 * p * r / (p + r) : 0;
    }
};

// The last word of a line with its stress as the stanza read it, for the list of misses.
QString lineEnd(const LineScan &line, const LineVerdict &verdict)
{
    // Searches backwards because a line may end in words the stanza left unstressed, which have a
    // negative stress. The text returned runs from the stressed word to the end of the line, so
    // those trailing words are shown too; a line with no stress at all is returned whole.
    for (auto r = verdict.words.rbegin(); r != verdict.words.rend(); ++r) {
        if (r->stress < 0)
            continue;
        const Word &word = line.words.words[size_t(r->word)];
        QString text = QStringView(line.text).mid(word.start).toString();
        // vowelPositions count from the start of the line while text begins at the word, hence the
        // subtraction. The accent goes in one place after the vowel because a combining mark
        // follows its letter.
        const int vowel = word.vowelPositions[size_t(r->stress)] - word.start;
        text.insert(vowel + 1, QChar(0x0301));
        return text.trimmed();
    }
    return line.text;
}

// Compares letter by letter over the whole fragment: position i in our letters and in the human
// ones must be the same line. A null misses turns the listing off and leaves the counting
// unchanged.
RhymeCount countRhymes(const std::vector<RhymeFragment> &all, int part, double tolerance, FILE *misses)
{
    RhymeCount count;
    for (const RhymeFragment &fragment : all) {
        // Keeps a fragment when both tests agree: entry 2000 is kept for part 0 and entry 2001 for
        // part 1.
        if ((fragment.index >= tuningPart) != (part == 1))
            continue;
        QString letters;
        std::vector<int> stanzaOf;
        std::vector<std::pair<int, int>> lineOf; // stanza and line within it
        for (size_t s = 0; s < fragment.scanned.stanzas.size(); ++s) {
            const StanzaScan &stanza = fragment.scanned.stanzas[s];
            // At the program's own tolerance the letters scanStanza already gave are used, so the
            // figures describe what the program shows. At another tolerance the rhyme keys are
            // taken from the decided stresses again and only the lettering is redone, without a
            // new scan.
            if (tolerance == defaultRhymeTolerance()) {
                letters += stanza.rhymeScheme;
            } else {
                std::vector<RhymeKey> keys;
                for (size_t l = 0; l < stanza.lines.size(); ++l)
                    keys.push_back(lineRhyme(fragment.scanned.lines[size_t(fragment.scanned.stanzaLines[s][l])],
                                             stanza.lines[l]));
                letters += rhymeScheme(keys, tolerance);
            }
            stanzaOf.insert(stanzaOf.end(), stanza.lines.size(), int(s));
            for (size_t l = 0; l < stanza.lines.size(); ++l)
                lineOf.emplace_back(int(s), int(l));
        }
        if (letters.size() != fragment.gold.size())
            continue; // the lines of the two do not align
        ++count.fragments;
        // Pairs are counted even where the stanza breaks differ, but an exact match also needs the
        // same number of stanzas. Testing same in the loop condition keeps goldStanzas.at within
        // range when the numbers differ.
        bool same = fragment.scanned.stanzas.size() == size_t(fragment.goldStanzas.size());
        for (size_t s = 0; same && s < fragment.scanned.stanzas.size(); ++s) {
            // stanzaOf is sorted, so the first entry equal to s marks where that stanza's letters
            // begin. For two quatrains it is 0, 0, 0, 0, 1, 1, 1, 1, and stanza 1 is cut out as
            // four letters from offset 4.
            const QString ours = letters.mid(qsizetype(std::find(stanzaOf.begin(), stanzaOf.end(), int(s)) - stanzaOf.begin()),
                                             qsizetype(fragment.scanned.stanzas[s].lines.size()));
            same = canonicalScheme(ours) == canonicalScheme(fragment.goldStanzas.at(qsizetype(s)));
        }
        count.exact += same ? 1 : 0;
        const Pairs mine = pairsOf(letters, stanzaOf);
        const Pairs gold = pairsOf(fragment.gold, fragment.goldStanza);
        count.ours += long(mine.size());
        count.golds += long(gold.size());
        for (const auto &pair : mine)
            count.truePairs += gold.count(pair) ? 1 : 0;
        if (!misses)
            continue;
        // Turns a position in the joined letters back into its stanza and line through lineOf, and
        // from there into the scanned line, so a pair can be printed as two line ends.
        const auto end = [&](int i) {
            const auto [s, l] = lineOf[size_t(i)];
            const StanzaScan &stanza = fragment.scanned.stanzas[size_t(s)];
            return lineEnd(fragment.scanned.lines[size_t(fragment.scanned.stanzaLines[size_t(s)][size_t(l)])],
                           stanza.lines[size_t(l)]);
        };
        const auto sounds = [](const RhymeKey &k) { return QString(k.support) + QLatin1Char('|') + k.sound; };
        const auto key = [&](int i) {
            const auto [s, l] = lineOf[size_t(i)];
            const StanzaScan &stanza = fragment.scanned.stanzas[size_t(s)];
            return lineRhyme(fragment.scanned.lines[size_t(fragment.scanned.stanzaLines[size_t(s)][size_t(l)])],
                             stanza.lines[size_t(l)]);
        };
        // Every pair found with its distance, the true ones too, to weigh a rule by both.
        for (const auto &pair : mine)
            std::fprintf(misses, "%s\t%d\t%s\t%s\t%.2f\t%s\t%s\n", gold.count(pair) ? "true" : "false", fragment.index,
                         qPrintable(end(pair.first)), qPrintable(end(pair.second)),
                         rhymeDistance(key(pair.first), key(pair.second)), qPrintable(sounds(key(pair.first))),
                         qPrintable(sounds(key(pair.second))));
        // Human pairs we did not find have their own shorter row, with the word "missed" and no
        // distance or sounds, so a reader of the list must tell rows apart by the first column.
        for (const auto &pair : gold)
            if (!mine.count(pair))
                std::fprintf(misses, "missed\t%d\t%s\t%s\n", fragment.index, qPrintable(end(pair.first)),
                             qPrintable(end(pair.second)));
    }
    return count;
}

// Pairs of rhyming lines against the human letters, on the text as given or
// with its accent marks stripped, as the stress is measured. As given, its
// grave accents (secondary stresses in this data) are read as the program
// reads them: a secondary stress, setting none.
void measureRhyme(const QJsonArray &fragments, bool marked, FILE *misses)
{
    std::printf("rhyme on %s:\n", marked ? "poem_text as given, grave accents and all" : "the text without accent marks");
    std::vector<RhymeFragment> all;
    for (int index = 0; index < fragments.size(); ++index) {
        const QJsonObject object = fragments.at(index).toObject();
        // The gold letters start again in each stanza, as ours do ("ABAB ABAB").
        const QStringList goldStanzas = object.value(QLatin1String("rhyme_scheme")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString text = object.value(QLatin1String("poem_text")).toString();
        RhymeFragment fragment{index, scanKeeping(splitLines(marked ? text : withoutMarks(text))), {}, goldStanzas, {}};
        for (int s = 0; s < goldStanzas.size(); ++s) {
            fragment.gold += goldStanzas.at(s);
            fragment.goldStanza.insert(fragment.goldStanza.end(), size_t(goldStanzas.at(s).size()), s);
        }
        // A fragment without a human scheme offers nothing to compare and is dropped before any
        // counting.
        if (!fragment.gold.isEmpty())
            all.push_back(std::move(fragment));
    }
    const double tolerances[] = {0.25, 0.5, 0.75, 1.0, 1.25};
    // The trial tolerances are scored on the tuning half alone, so that choosing among them cannot
    // be influenced by the held-out half.
    for (const double tolerance : tolerances) {
        const RhymeCount count = countRhymes(all, 0, tolerance, nullptr);
        std::printf("  tolerance %.2f, tuning half: precision %.3f, recall %.3f, F1 %.3f%s\n", tolerance,
                    count.precision(), count.recall(), count.f1(),
                    tolerance == defaultRhymeTolerance() ? "  (the program's)" : "");
    }
    for (int part = 0; part < 2; ++part) {
        const RhymeCount count = countRhymes(all, part, defaultRhymeTolerance(), part == 0 && !marked ? misses : nullptr);
        std::printf("  %s: %ld pairs of %ld found, %ld of ours false; precision %.3f, recall %.3f, F1 %.3f; "
                    "%d of %d fragments rhymed exactly as the human letters (%.1f %%)\n",
                    partName(part), count.truePairs, count.golds, count.ours - count.truePairs, count.precision(),
                    count.recall(), count.f1(), count.exact, count.fragments, 100.0 * count.exact / count.fragments);
        // The goals apply to the text without marks; the run on the marked text only prints its
        // figures for comparison.
        if (marked)
            continue;
        const QByteArray what = QByteArray("rhyme pairs, ") + partName(part);
        Bench::printGoal((what + ", F1").constData(), count.f1(), 0.95, Bench::Better::Higher);
        Bench::printGoal((what + ", precision").constData(), count.precision(), 0.95, Bench::Better::Higher);
    }
}

// The metre the human marks give a fragment: the one classical metre whose
// strong places hold every marked stress of a word of two or more syllables
// and every line's last marked stress, and its feet where all lines have the
// same. Metre::None where no metre or more than one fits.
struct MarkedMetre
{
    Metre metre = Metre::None;
    int feet = 0; // 0 where the lines differ
};

// Tests all five metres side by side over every line and rules each out at the first stress that
// falls on a weak place. The human marks are the only evidence used, so the answer does not depend
// on the stresses the scanner would choose.
MarkedMetre metreOfMarks(const QStringList &lines)
{
    const Metre classical[] = {Metre::Iamb, Metre::Trochee, Metre::Dactyl, Metre::Amphibrach, Metre::Anapaest};
    struct Fit
    {
        bool fits = true;
        // -1 before any line was counted, then the number of feet the lines share, then 0 once two
        // lines differ.
        int feet = -1;
    };
    std::array<Fit, 5> fits{};
    int verse = 0;
    for (const QString &raw : lines) {
        QString line = raw;
        // With the secondary marks gone, an acute stands directly after its vowel, which is what
        // the test of the next character below expects. The acutes stay in the line, and the vowel
        // positions refer to this text.
        line.removeIf([](QChar c) { return c == QChar(0x0300) || c == QChar(0x0302); });
        const LineWords words = splitLine(line);
        std::vector<int> polysyllabic;
        int last = -1;
        for (const Word &word : words.words) {
            for (int v = 0; v < word.syllables(); ++v) {
                const int at = word.vowelPositions[size_t(v)];
                if (at + 1 < line.size() && line[at + 1] == QChar(0x0301)) {
                    // A syllable number within the line. It is overwritten by each marked vowel,
                    // so after the loop it holds the last marked stress, even one on a
                    // monosyllable; other monosyllables do not count, as their stress may fall on
                    // a weak place.
                    last = word.firstSyllable + v;
                    if (word.syllables() >= 2)
                        polysyllabic.push_back(last);
                }
            }
        }
        if (words.syllables == 0)
            continue;
        // One line with syllables but without a marked stress, or without one in a longer word,
        // gives up the whole fragment, as its metre could then not be checked on every line.
        if (last < 0 || polysyllabic.empty())
            return {};
        ++verse;
        for (size_t m = 0; m < fits.size(); ++m) {
            Fit &fit = fits[m];
            for (const int s : polysyllabic)
                fit.fits = fit.fits && isStrong(classical[m], s);
            fit.fits = fit.fits && isStrong(classical[m], last);
            const int feet = classicalFeet(classical[m], last);
            // Lines of 4, 4, 3 and 4 feet take the value from -1 to 4, 4, 0 and 0: once it is 0, a
            // later line of 4 no longer restores it.
            fit.feet = fit.feet < 0 || fit.feet == feet ? feet : 0;
        }
    }
    MarkedMetre found;
    int fitting = 0;
    for (size_t m = 0; m < fits.size(); ++m) {
        if (fits[m].fits) {
            ++fitting;
            found = {classical[m], std::max(0, fits[m].feet)};
        }
    }
    // Fewer than four lines of verse are too little evidence, and found holds merely the last
    // metre that fitted, so it is used only when it was the sole one.
    return verse >= 4 && fitting == 1 ? found : MarkedMetre{};
}

// The text's metre named from the unmarked text against the metre its human marks give.
void measureMetre(const QJsonArray &fragments, FILE *misses)
{
    std::printf("metre of rifma-dev fragments whose marks fit one classical metre, from the text without marks:\n");
    for (int part = 0; part < 2; ++part) {
        int poems = 0;
        int family = 0;
        int fixed = 0;
        int fixedFamily = 0;
        int fixedFeet = 0;
        // Part 0 covers entries 0 to 2000 and part 1 the rest. If the array is shorter than that,
        // QJsonArray::at returns an undefined value, which becomes an empty object with no metre
        // and is skipped.
        for (int index = part == 0 ? 0 : tuningPart; index < (part == 0 ? tuningPart : fragments.size()); ++index) {
            const QJsonObject object = fragments.at(index).toObject();
            const MarkedMetre gold
                = metreOfMarks(splitLines(object.value(QLatin1String("accentuation_markup")).toString()));
            if (gold.metre == Metre::None)
                continue;
            const TextScan verdict = scanText(withoutMarks(object.value(QLatin1String("poem_text")).toString()));
            ++poems;
            family += verdict.metre == gold.metre;
            if (gold.feet == 0)
                continue;
            ++fixed;
            fixedFamily += verdict.metre == gold.metre;
            // A verdict of variable feet counts as wrong here even when its number agrees, since
            // the marks give every line the same length. Such a poem still counts for the family.
            fixedFeet += verdict.metre == gold.metre && verdict.feet == gold.feet && !verdict.variableFeet;
            if (misses && part == 0 && !(verdict.metre == gold.metre && verdict.feet == gold.feet && !verdict.variableFeet))
                std::fprintf(misses, "metre\t%d\tmarks %s %d\tverdict %s %d%s\n", index, metreName(gold.metre), gold.feet,
                             metreName(verdict.metre), verdict.feet, verdict.variableFeet ? " variable" : "");
        }
        std::printf("  %s: %d poems, family right %.1f %%; %d with a fixed number of feet: family %.2f %%, "
                    "family and feet %.2f %%\n",
                    partName(part), poems, 100.0 * family / poems, fixed, 100.0 * fixedFamily / fixed,
                    100.0 * fixedFeet / fixed);
        const QByteArray what = QByteArray("metre, fixed feet, ") + partName(part);
        Bench::printGoal((what + ", family right %").constData(), 100.0 * fixedFamily / fixed, 99.3,
                         Bench::Better::Higher);
        Bench::printGoal((what + ", family and feet right %").constData(), 100.0 * fixedFeet / fixed, 98.5,
                         Bench::Better::Higher);
    }
}

void measureOnegin(const QString &onegin, FILE *misses)
{
    const Scanned scanned = scanKeeping(splitLines(onegin));
    int stanzas = 0;
    int iambic = 0;
    int onegin14 = 0;
    for (const StanzaScan &stanza : scanned.stanzas) {
        if (stanza.lines.size() != 14)
            continue;
        ++stanzas;
        iambic += stanza.metre == Metre::Iamb && stanza.feet == 4 && !stanza.variableFeet;
        // Compared with case, unlike the fragments' schemes: the same rhymes with capitals and
        // small letters placed otherwise do not count.
        onegin14 += stanza.rhymeScheme == QLatin1String("AbAbCCddEffEgg");
        if (misses && stanza.rhymeScheme != QLatin1String("AbAbCCddEffEgg")) {
            // The stanza's index, recovered from its address in the vector. This needs the loop
            // variable to stay a reference; a copy would have an unrelated address.
            const size_t s = size_t(&stanza - scanned.stanzas.data());
            std::fprintf(misses, "onegin\t%s\t", qPrintable(stanza.rhymeScheme));
            for (size_t l = 0; l < stanza.lines.size(); ++l)
                std::fprintf(misses, "%s ", qPrintable(lineEnd(scanned.lines[size_t(scanned.stanzaLines[s][l])],
                                                              stanza.lines[l])));
            std::fprintf(misses, "\n");
        }
    }
    std::printf("Onegin: %d stanzas of 14 lines\n", stanzas);
    Bench::printGoal("Onegin stanzas iamb of 4 feet, %", 100.0 * iambic / stanzas, 99, Bench::Better::Higher);
    Bench::printGoal("Onegin stanzas rhymed AbAbCCddEffEgg, %", 100.0 * onegin14 / stanzas, 97,
                     Bench::Better::Higher);

    // The window decides a stanza again on every edit, from lines it keeps scanned.
    std::vector<std::vector<const LineScan *>> fourteen;
    // The pointer lists are built before the clock starts, so the timing covers scanStanza and not
    // the scanning of lines. They point into scanned, which must stay alive and unchanged until
    // the measurement ends.
    for (size_t s = 0; s < scanned.stanzas.size(); ++s) {
        if (scanned.stanzaLines[s].size() != 14)
            continue;
        std::vector<const LineScan *> lines;
        for (const int i : scanned.stanzaLines[s])
            lines.push_back(&scanned.lines[size_t(i)]);
        fourteen.push_back(std::move(lines));
    }
    // Writing each result's size to a volatile keeps the optimiser from dropping the calls being
    // timed.
    volatile int keep = 0;
    const double all = Bench::medianSeconds(5, {}, [&] {
        for (const auto &lines : fourteen)
            keep = keep + int(scanStanza(lines, 0).rhymeScheme.size());
    });
    const double each = all / double(fourteen.size());
    std::printf("scanStanza on a 14-line stanza of scanned lines: %.1f µs\n", each * 1e6);
    Bench::printGoal("scanStanza on 14 scanned lines, ms", each * 1e3, 1.0);
}

double childPeakMiB()
{
    // RUSAGE_CHILDREN reports the largest peak among all children waited for so far, in KiB on
    // Linux, so the value never falls. A run's own peak is visible only if it exceeds those before
    // it, which is why measureSpeed goes from the small input to the large ones.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double runScanner(const QStringList &arguments)
{
    QProcess process;
    // The report is thrown away by the system, so neither a full pipe nor reading the output here
    // adds to the time. The time does include starting the process.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(LADOMER_SCAN_BINARY), arguments);
    // -1 waits without a limit. A program that could not be started also makes the wait fail, so
    // both that and a non-zero exit code end the benchmark.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_scan: ladomer-scan failed: %s\n", process.readAllStandardError().constData());
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

void measureSpeed(const QString &onegin)
{
    const QString path = QStringLiteral(LADOMER_SHARED_DATA "/onegin.txt");
    const QStringList lines = splitLines(onegin);
    volatile int sink = 0;
    // The cost of merely counting syllables over the same lines, as a lower bound to set the
    // scanner's time against.
    const double floor = Bench::medianSeconds(5, {}, [&] {
        int total = 0;
        for (const QString &line : lines)
            total += CountSyllables(line);
        sink = total;
    });
    const double cli = Bench::medianSeconds(5, {}, [&] { runScanner({QStringLiteral("--json"), path}); });
    std::printf("ladomer-scan --json onegin.txt: %.3f s; a CountSyllables loop over its lines: %.5f s; ratio %.0f\n",
                cli, floor, cli / floor);
    Bench::printGoal("ladomer-scan --json onegin.txt, s", cli, 0.5);
    // Has to be read before the long inputs run, because their larger peak would replace this one.
    const double onePeak = childPeakMiB();

    // Many files: Onegin in pieces of 32 lines.
    QTemporaryDir dir;
    QStringList files;
    for (int start = 0; start < lines.size(); start += 32) {
        // The first line's number, padded to five digits, names the piece: the second one is
        // piece00032.txt. Each QFile is closed at the end of its turn of the loop, so the text is
        // on disk before scanFiles reads it.
        const QString name = dir.filePath(QStringLiteral("piece%1.txt").arg(start, 5, 10, QLatin1Char('0')));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            std::exit(1);
        file.write(lines.mid(start, 32).join(QLatin1Char('\n')).toUtf8());
        files += name;
    }
    const ReportSink discard = [](const QByteArray &) {};
    const auto noError = [](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); };
    scanFiles(files.mid(0, 4), ReportFormat::Json, 1, discard, noError); // the dictionary is loaded once
    const double one = Bench::medianSeconds(3, {}, [&] { scanFiles(files, ReportFormat::Json, 1, discard, noError); });
    const double all = Bench::medianSeconds(3, {}, [&] { scanFiles(files, ReportFormat::Json, 0, discard, noError); });
    // hardware_concurrency may return 0 when the number is not known; 1 then keeps the goal below
    // from being zero. With 8 cores the goal is a speed-up of 4.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("%lld files of 32 lines: %.0f files/s on one core, %.0f files/s on %u cores (%.1f times)\n",
                qlonglong(files.size()), files.size() / one, files.size() / all, cores, one / all);
    Bench::printGoal("speed-up of all cores over one", one / all, 0.5 * cores, Bench::Better::Higher);

    // Memory on a long input: the report streams, so the peak stays near a short text's.
    const QString longPath = dir.filePath(QStringLiteral("long.txt"));
    QFile longFile(longPath);
    if (!longFile.open(QIODevice::WriteOnly))
        std::exit(1);
    longFile.write(Bench::verse(100000).toUtf8());
    // Unlike the pieces, this file object lives to the end of the function, so it is closed by
    // hand to flush its buffer before the child process reads it.
    longFile.close();
    const double longTime = runScanner({QStringLiteral("--json"), longPath});
    const double longPeak = childPeakMiB();
    std::printf("ladomer-scan --json on 100,000 lines: %.2f s, peak %.1f MiB (onegin.txt: %.1f MiB)\n", longTime,
                longPeak, onePeak);
    Bench::printGoal("peak memory on 100,000 lines over onegin.txt's", longPeak / onePeak, 1.5);

    // Without blank lines the whole input is one stanza, which is decided as a
    // whole: memory grows with it (a figure, not a goal).
    const QString stanzaPath = dir.filePath(QStringLiteral("stanza.txt"));
    QFile stanzaFile(stanzaPath);
    if (!stanzaFile.open(QIODevice::WriteOnly))
        std::exit(1);
    stanzaFile.write(Bench::oneStanza(100000).toUtf8());
    stanzaFile.close();
    const double stanzaTime = runScanner({QStringLiteral("--json"), stanzaPath});
    std::printf("ladomer-scan --json on one stanza of 100,000 lines: %.2f s, peak %.1f MiB\n", stanzaTime,
                childPeakMiB());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QByteArray onegin = readData("onegin.txt");
    QJsonParseError error{};
    const QJsonDocument rifma = QJsonDocument::fromJson(readData("rifma-dev.json"), &error);
    if (error.error != QJsonParseError::NoError || !rifma.isArray()) {
        std::fprintf(stderr, "bench_scan: rifma-dev.json: %s\n", qPrintable(error.errorString()));
        return 1;
    }
    // --only rhyme|metre|onegin runs one part; --misses FILE lists the pairs
    // found (true and false, with their distance) and missed on the tuning half
    // of the text without marks.
    const QStringList arguments = application.arguments();
    const qsizetype only = arguments.indexOf(QLatin1String("--only"));
    // With --only last on the command line and no name after it, part stays empty and everything
    // runs. A name that matches no part runs nothing; "stress" and "speed" are accepted as well.
    const QString part = only >= 0 && only + 1 < arguments.size() ? arguments.at(only + 1) : QString();
    const qsizetype missesAt = arguments.indexOf(QLatin1String("--misses"));
    // Stays null without the option, and also when the file cannot be opened; the measurements
    // then run as usual without a list.
    FILE *misses = missesAt >= 0 && missesAt + 1 < arguments.size()
                       ? std::fopen(arguments.at(missesAt + 1).toLocal8Bit().constData(), "w")
                       : nullptr;
    const auto runs = [&part](const char *name) { return part.isEmpty() || part == QLatin1String(name); };
    if (runs("stress"))
        measureStress(rifma.array());
    if (runs("rhyme")) {
        // Only this first run gets the list, so pairs from the marked text never mix with those of
        // the plain one.
        measureRhyme(rifma.array(), false, misses);
        measureRhyme(rifma.array(), true, nullptr);
    }
    if (runs("metre"))
        measureMetre(rifma.array(), misses);
    if (runs("onegin"))
        measureOnegin(QString::fromUtf8(onegin), misses);
    if (runs("speed"))
        measureSpeed(QString::fromUtf8(onegin));
    if (misses)
        std::fclose(misses);
    return 0;
}
