// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the stress falls: accuracy against the human marks of the RIFMA
// fragments (the poet's-mark rule off: marks are stripped before analysis),
// the dictionary's first load and lookups, and a whole «Евгений Онегин».
#include "BenchSupport.h"

#include "counting/Syllables.h"
#include "scansion/stress/EspeakStress.h"
#include "scansion/stress/StressDictionary.h"
#include "scansion/stress/Words.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <map>
#include <vector>

using namespace scansion;

namespace {

// The mark is matched as a code unit of its own standing after its vowel, so only decomposed text
// counts as marked; a precomposed accented letter would not be seen.
constexpr QChar primaryMark = u'\u0301';

// A file that cannot be opened and an empty one both give an empty string, which main() treats as
// a failure to read.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The vowel of a marked word that carries the one primary mark, or -1 for a
// word of fewer than two vowels or without exactly one such mark.
int markedVowel(const Word &word, QStringView line)
{
    // With a single vowel there is nothing to choose, so such words stay out of the shares.
    if (word.syllables() < 2)
        return -1;
    // The marks are counted before any vowel is looked for: with two of them the search below
    // would return the first and hide the ambiguity.
    int marks = 0;
    for (int i = word.start; i < word.start + word.length; ++i)
        marks += line[i] == primaryMark ? 1 : 0;
    if (marks != 1)
        return -1;
    // Vowel positions are indexes into the whole line. In «за́мок» at the start of a line the
    // vowels stand at 1 and 4 and the mark at 2, so vowel 0 finds it. The inner loop walks over
    // all the combining marks behind the vowel, so another mark in front of the acute does not
    // hide it.
    for (int vowel = 0; vowel < word.syllables(); ++vowel) {
        for (int i = word.vowelPositions[size_t(vowel)] + 1; i < line.size() && line[i].isMark(); ++i) {
            if (line[i] == primaryMark)
                return vowel;
        }
    }
    // The word's one mark stands behind something other than a vowel.
    return -1;
}

// Works on its own copy: the caller still needs the marked line to find the vowel the human chose.
QString stripped(QString line)
{
    // Acute, grave and circumflex go; other combining marks stay, since a decomposed ё or й is
    // spelt with one.
    line.remove(primaryMark);
    line.remove(QChar(0x0300));
    line.remove(QChar(0x0302));
    return line;
}

// Counts for one part of the fragments, with words as the denominator of the shares. A word is
// either in none or in one entry of bySource. inDictionary looks at all candidates but guessed
// only at the first, so the two may overlap and need not add up to 100 %.
struct Tally
{
    int words = 0;
    int right = 0;
    int inDictionary = 0;
    int guessed = 0;
    int none = 0;
    int amongCandidates = 0; // the marked vowel is one of the candidates, for the metre to choose
    std::map<StressSource, std::pair<int, int>> bySource; // right, all
};

// False means only that there was nothing to measure; a low accuracy still returns true.
bool measureAccuracy(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_stress: cannot read %s (the shared data folder beside the repository)\n",
                     qPrintable(path));
        return false;
    }
    // Malformed JSON, or a root that is not an array, also comes out as an empty array and ends in
    // the message below.
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    if (entries.isEmpty()) {
        std::fprintf(stderr, "bench_stress: %s holds no fragments\n", qPrintable(path));
        return false;
    }
    // Part 0 shaped the program's readings, part 1 is unseen (Bench::rifmaUnseen).
    Tally tallies[2];
    int misaligned = 0;
    // LADOMER_STRESS_WORDS names a file to get every measured word of the
    // shaped part, its marked vowel and its candidates, for looking into the
    // misses; the unseen part stays unseen.
    QFile wordsOut(qEnvironmentVariable("LADOMER_STRESS_WORDS"));
    // Without the variable the name is empty and nothing is opened; a file that fails to open just
    // leaves the dump off.
    const bool dumping = !wordsOut.fileName().isEmpty() && wordsOut.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (int index = 0; index < entries.size(); ++index) {
        // The part depends on the entry's place in the array, so reordering the file would move
        // fragments between the shaped and the unseen part.
        Tally &tally = tallies[Bench::rifmaUnseen(index) ? 1 : 0];
        const QString markup = entries.at(index).toObject().value(QStringLiteral("accentuation_markup")).toString();
        for (const QString &line : markup.split(u'\n')) {
            const LineWords marked = splitLine(line);
            const LineWords analysed = analyseLine(stripped(line));
            // Words are paired by index, so one word more or less would set every later pair
            // against the wrong mark; the whole line is dropped.
            if (marked.words.size() != analysed.words.size()) {
                ++misaligned;
                continue;
            }
            for (size_t i = 0; i < marked.words.size(); ++i) {
                const int gold = markedVowel(marked.words[i], line);
                const Word &word = analysed.words[i];
                // Equal counts do not prove equal words, hence the comparison of keys. Words
                // skipped here enter no tally.
                if (gold < 0 || word.key != marked.words[i].key)
                    continue;
                ++tally.words;
                bool known = false;
                for (const StressCandidate &candidate : word.candidates)
                    known = known || candidate.source == StressSource::Dictionary;
                tally.inDictionary += known ? 1 : 0;
                // The code below takes front(), so a word without candidates leaves here. It stays
                // in words and so lowers the accuracy, but gets no bySource entry and no dumped
                // row.
                if (word.candidates.empty()) {
                    ++tally.none;
                    continue;
                }
                for (const StressCandidate &candidate : word.candidates) {
                    if (candidate.vowel == gold) {
                        ++tally.amongCandidates;
                        // Two candidates may name the same vowel; the word counts once.
                        break;
                    }
                }
                if (dumping && !Bench::rifmaUnseen(index)) {
                    QByteArray row = word.key.toUtf8() + '\t' + QByteArray::number(gold) + "\tespeak:"
                        + QByteArray::number(EspeakStress::stress(word.key, word.syllables())) + "\tending:"
                        + QByteArray::number(StressDictionary::shared().guessByEnding(word.key).vowel);
                    for (const StressCandidate &candidate : word.candidates)
                        row += '\t' + QByteArray::number(candidate.vowel) + ':' + sourceName(candidate.source);
                    wordsOut.write(row + '\n');
                }
                const StressCandidate &first = word.candidates.front();
                tally.guessed += first.source == StressSource::Rule ? 1 : 0;
                const bool right = first.vowel == gold;
                tally.right += right ? 1 : 0;
                // The first word from a source creates its pair as 0, 0 and raises the total at
                // once, so the division by counts.second in the report never meets a zero.
                auto &[sourceRight, sourceAll] = tally.bySource[first.source];
                sourceRight += right ? 1 : 0;
                ++sourceAll;
            }
        }
    }
    std::printf("%d lines not aligned\n", misaligned);
    for (int part = 0; part < 2; ++part) {
        const Tally &tally = tallies[part];
        const char *partName = part == 0 ? Bench::rifmaShaped : Bench::rifmaUnseenPart;
        // A double, so that the shares keep their fraction: 2 right of 3 is 66.7 %, where integers
        // would give 66.
        const double words = tally.words;
        std::printf("%s: marked words of two or more syllables: %d\n", partName, tally.words);
        std::printf("in the dictionary %.1f %%, guessed %.1f %%, no candidate %.1f %%\n",
                    100 * tally.inDictionary / words, 100 * tally.guessed / words, 100 * tally.none / words);
        for (const auto &[source, counts] : tally.bySource)
            std::printf("  first candidate from %-12s %6d words, %.1f %% right\n", sourceName(source),
                        counts.second, 100.0 * counts.first / counts.second);
        std::printf("the marked vowel among the candidates: %.1f %%\n", 100 * tally.amongCandidates / words);
        Bench::printGoal((QByteArray(partName) + ": stress accuracy, first candidate (share)").constData(),
                         tally.right / words, 0.93, Bench::Better::Higher);
    }
    return true;
}

// Relies on main() having loaded the dictionary already; otherwise the first load would fall into
// the timed loop or its preparation.
void measureLookups(const QString &verse)
{
    std::vector<QString> keys;
    for (const QString &line : verse.split(u'\n')) {
        // The loop keeps the temporary result of splitLine() alive, and nobody else reads it, so
        // its keys can be moved out.
        for (Word &word : splitLine(line).words)
            keys.push_back(std::move(word.key));
    }
    const StressDictionary &dictionary = StressDictionary::shared();
    std::vector<TableStress> found;
    int hits = 0;
    const int rounds = 20;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round) {
        for (const QString &key : keys)
            hits += dictionary.lookup(key, found) ? 1 : 0;
    }
    // Nanoseconds to microseconds, then per lookup: 1000 keys in 20 rounds taking 10 ms give 10000
    // / 20000 = 0.5 µs.
    const double microseconds = double(timer.nsecsElapsed()) / 1000.0 / (double(rounds) * double(keys.size()));
    std::printf("lookups: %zu words of the verse, %.1f %% found\n", keys.size(),
                100.0 * hits / (double(rounds) * double(keys.size())));
    Bench::printGoal("dictionary lookup, average (µs)", microseconds, 1.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);

    // First use: the table is found in the resources and checked whole.
    QElapsedTimer timer;
    // Nothing before this may touch StressDictionary::shared(), or the load would be over before
    // the clock starts.
    timer.start();
    const StressDictionary &dictionary = StressDictionary::shared();
    const double firstLoad = double(timer.nsecsElapsed()) / 1e6;
    if (!dictionary.isValid()) {
        std::fprintf(stderr, "bench_stress: %s\n", qPrintable(dictionary.error()));
        return 1;
    }
    std::printf("stress table: %d word forms\n", dictionary.size());
    Bench::printGoal("first use of the dictionary (ms)", firstLoad, 50.0);

    const QString verse = readText(QStringLiteral(LADOMER_VERSE));
    if (verse.isEmpty()) {
        std::fprintf(stderr, "bench_stress: cannot read %s\n", LADOMER_VERSE);
        return 1;
    }
    // Split once outside the clock: the stress passes time the analysis alone, while the plain
    // pass splits the text anew each time.
    const QStringList lines = verse.split(u'\n');

    // One plain pass over the text: every line split off and its vowels counted.
    volatile int vowels = 0; // kept, so that the pass is not optimised away
    const double plain = Bench::medianSeconds(5, [] {}, [&] {
        for (const QString &line : verse.split(u'\n'))
            vowels = vowels + CountSyllables(line);
    });
    // The first pass meets every word for the first time (espeak-ng starts
    // and reads the words the dictionary lacks); later passes find its
    // readings kept.
    int stressed = 0;
    int words = 0;
    // Only one pass per process can be the first, so no analyseLine() call may come before this
    // loop, and it is timed singly instead of as a median.
    timer.restart();
    for (const QString &line : lines) {
        for (const Word &word : analyseLine(line).words) {
            stressed += word.candidates.empty() ? 0 : 1;
            ++words;
        }
    }
    const double firstPass = double(timer.nsecsElapsed()) / 1e9;
    const double pass = Bench::medianSeconds(5, [] {}, [&] {
        for (const QString &line : lines)
            words += int(analyseLine(line).words.size());
    });
    std::printf("onegin.txt: %lld lines, %d of its words with a stress; plain pass (lines split, "
                "vowels counted) %.2f ms, first stress pass %.1f ms, later passes %.1f ms\n",
                static_cast<long long>(lines.size()), stressed, plain * 1e3, firstPass * 1e3, pass * 1e3);
    Bench::printGoal("stress of all onegin.txt, first pass (ms)", firstPass * 1e3, 100.0);
    std::printf("ratio of the first stress pass to the plain pass: %.1f; later passes: %.1f\n",
                firstPass / plain, pass / plain);

    measureLookups(verse);
    // The exit code tells whether the fragments could be read, not whether the accuracy reached
    // its goal.
    return measureAccuracy(QStringLiteral(LADOMER_SHARED_DATA "/rifma-dev.json")) ? 0 : 1;
}
