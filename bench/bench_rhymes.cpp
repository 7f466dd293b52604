// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The rhyme finder against the rhymes poets wrote: for each pair of line-final
// words that the human scheme of a RIFMA fragment rhymes, is the partner among
// the first 10 and 50 rhymes of the other word (its stress as the human marks
// give it)? The fragments are split by index: the even ones lent their words'
// counts and the rhymes of their line ends to the shipped table
// (scansion/data/rifma-words.txt, written by --write-words) and its ranking's
// weights (--learn), the odd ones from 2001 measure it; the figures are
// printed for both parts. Then whether the
// first rhymes of common words are real words (--not-words lists the others),
// the lookup time, the first load, and the list shown in the window after
// Ctrl+R; --partners-only stops after the partners, --misses lists what the
// tuning fragments miss, --learn chooses the weights.
#include "BenchSupport.h"

#include "scansion/finder/RhymeFinder.h"
#include "scansion/finder/Synonyms.h"
#include "scansion/stress/Words.h"

#include "app/Unit1.h"
#include "pane/Pane.h"
#include "writing/WordListPane.h"

#include <QAction>
#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

using namespace scansion;

namespace {

QByteArray readData(const char *name)
{
    QFile file(QStringLiteral(LADOMER_SHARED_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString plain(QString word)
{
    word.replace(u'ё', u'е');
    return word;
}

struct LineEnd
{
    QString marked; // the word with its primary mark only
    QString key;    // lower case, no marks
};

struct Pair
{
    LineEnd a;
    LineEnd b;
};

struct Part
{
    std::vector<Pair> pairs;
    QHash<QString, int> lineEndCounts;
    QHash<QString, int> wordCounts; // every word of its lines but the last
    QHash<QString, QSet<QString>> partners; // the words each line end rhymes with
};

LineEnd lineEnd(const QString &line)
{
    const LineWords words = splitLine(line);
    if (words.words.empty())
        return {};
    const Word &last = words.words.back();
    QString marked = line.mid(last.start, last.length);
    marked.remove(QChar(0x0302));
    marked.remove(QChar(0x0300));
    return {marked, last.key};
}

// The pairs of each fragment: every line with the nearest line before it in
// its stanza that has the same letter.
void collect(const QJsonObject &object, Part &part)
{
    const QStringList stanzas =
        object.value(QLatin1String("rhyme_scheme")).toString().split(u' ', Qt::SkipEmptyParts);
    QStringList lines = object.value(QLatin1String("accentuation_markup")).toString().split(u'\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString &l) { return l.trimmed().isEmpty(); }),
                lines.end());
    int total = 0;
    for (const QString &stanza : stanzas)
        total += int(stanza.size());
    if (total != lines.size())
        return; // the scheme and the lines do not align
    int at = 0;
    for (const QString &stanza : stanzas) {
        std::vector<LineEnd> ends;
        for (int i = 0; i < stanza.size(); ++i)
            ends.push_back(lineEnd(lines[at + i]));
        for (const LineEnd &end : ends)
            if (!end.key.isEmpty())
                ++part.lineEndCounts[plain(end.key)];
        for (int i = 0; i < stanza.size(); ++i) {
            const LineWords words = splitLine(lines[at + i]);
            for (size_t w = 0; w + 1 < words.words.size(); ++w)
                ++part.wordCounts[plain(words.words[w].key)];
        }
        for (int i = 0; i < stanza.size(); ++i) {
            if (stanza[i] == u'-')
                continue;
            for (int j = i - 1; j >= 0; --j) {
                if (stanza[j] != stanza[i])
                    continue;
                if (!ends[size_t(i)].key.isEmpty() && !ends[size_t(j)].key.isEmpty()
                    && plain(ends[size_t(i)].key) != plain(ends[size_t(j)].key)) {
                    part.pairs.push_back({ends[size_t(j)], ends[size_t(i)]});
                    part.partners[plain(ends[size_t(i)].key)].insert(plain(ends[size_t(j)].key));
                    part.partners[plain(ends[size_t(j)].key)].insert(plain(ends[size_t(i)].key));
                }
                break;
            }
        }
        at += int(stanza.size());
    }
}

struct Found
{
    double first10 = 0;
    double first50 = 0;
    double anywhere = 0;
    std::vector<double> lookups; // seconds
};

double percentile(std::vector<double> values, double p);

Found measure(const RhymeFinder &finder, const std::vector<Pair> &pairs, int limit = 50);

// The same on a few threads at once (the finder is immutable), for learning.
Found measureAtOnce(const RhymeFinder &finder, const std::vector<Pair> &pairs)
{
    constexpr int threads = 4;
    std::vector<Found> parts(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::vector<Pair> mine;
            for (size_t i = size_t(t); i < pairs.size(); i += threads)
                mine.push_back(pairs[i]);
            parts[size_t(t)] = measure(finder, mine);
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    Found all;
    for (const Found &part : parts) {
        all.first10 += part.first10 / threads;
        all.first50 += part.first50 / threads;
    }
    return all;
}

Found measure(const RhymeFinder &finder, const std::vector<Pair> &pairs, int limit)
{
    Found found;
    long in10 = 0;
    long in50 = 0;
    long inAll = 0;
    long asked = 0;
    QElapsedTimer timer;
    const auto ask = [&](const LineEnd &word, const LineEnd &partner) {
        RhymeQuery query;
        query.word = word.marked;
        query.limit = limit;
        timer.start();
        const std::vector<FoundRhyme> rhymes = finder.find(query);
        found.lookups.push_back(double(timer.nsecsElapsed()) / 1e9);
        ++asked;
        const QString want = plain(partner.key);
        for (size_t i = 0; i < rhymes.size(); ++i) {
            if (plain(rhymes[i].word) != want)
                continue;
            in10 += i < 10;
            in50 += i < 50;
            ++inAll;
            break;
        }
    };
    for (const Pair &pair : pairs) {
        ask(pair.a, pair.b);
        ask(pair.b, pair.a);
    }
    if (asked > 0) {
        found.first10 = double(in10) / double(asked);
        found.first50 = double(in50) / double(asked);
        found.anywhere = double(inAll) / double(asked);
    }
    return found;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The table as if built from the learn part without its tuning fragments
// (every fourth, from 2): their words' counts taken away and the rhymes
// poets wrote only there forgotten, so that the tuning fragments are weighed
// as verse the table has not seen, as the measure part is.
struct Tuning
{
    Part tune;
    RhymeFinder blind;
};

Tuning tuning(const QByteArray &table, const QJsonArray &fragments)
{
    Part tune;
    Part rest;
    for (int i = 0; i < fragments.size(); i += 2)
        collect(fragments[i].toObject(), i % 4 == 2 ? tune : rest);
    QHash<QString, int> unseen;
    for (auto it = tune.lineEndCounts.cbegin(); it != tune.lineEndCounts.cend(); ++it)
        unseen[it.key()] -= it.value();
    for (auto it = tune.wordCounts.cbegin(); it != tune.wordCounts.cend(); ++it)
        unseen[it.key()] -= it.value();
    QByteArray blindTable;
    blindTable.reserve(table.size());
    for (const QByteArray &row : table.split('\n')) {
        if (row.isEmpty())
            continue;
        QList<QByteArray> fields = row.split('\t');
        if (fields.size() == 7) {
            const QSet<QString> partners = rest.partners.value(plain(QString::fromUtf8(fields[0])));
            QStringList sorted(partners.begin(), partners.end());
            sorted.sort();
            fields[6] = sorted.join(u',').toUtf8();
        }
        blindTable += fields.join('\t') + '\n';
    }
    return {tune, RhymeFinder::fromData(blindTable, unseen)};
}

} // namespace

// From Ctrl+R on a word to its list painted beside the verse, in the window.
void measureList(const QStringList &words)
{
    // The window loads the table on a worker when the verse's menu opens; here
    // it is loaded first, and its load is timed on its own.
    QElapsedTimer load;
    load.start();
    RhymeFinder::shared();
    std::printf("the window's table loaded in %.2f s (on a worker, when the verse pane's menu opens)\n",
                double(load.nsecsElapsed()) / 1e9);
    TForm1 form;
    form.show();
    QApplication::processEvents();
    std::vector<double> shown;
    for (const QString &word : words) {
        form.RichEdit1->setPlainText(QStringLiteral("Уж близится ") + word);
        QTextCursor caret(form.RichEdit1->document());
        caret.movePosition(QTextCursor::End);
        form.RichEdit1->setTextCursor(caret);
        form.RichEdit1->setFocus();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        form.N34->trigger();
        form.WordList1->repaint();
        QApplication::processEvents();
        shown.push_back(double(timer.nsecsElapsed()) / 1e9);
        form.WordList1Closed();
        QApplication::processEvents();
    }
    std::printf("the list shown after Ctrl+R, %zu words: median %.1f ms, p99 %.1f ms\n", shown.size(),
                1000 * percentile(shown, 0.5), 1000 * percentile(shown, 0.99));
    Bench::printGoal("rhyme list shown after the click, p99, ms", 1000 * percentile(shown, 0.99), 50);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Bench::silenceSpeechAndBoxes();
    QJsonParseError error{};
    const QJsonDocument rifma = QJsonDocument::fromJson(readData("rifma-dev.json"), &error);
    if (error.error != QJsonParseError::NoError || !rifma.isArray()) {
        std::fprintf(stderr, "bench_rhymes: rifma-dev.json: %s\n", qPrintable(error.errorString()));
        return 1;
    }
    Part learn;
    Part held;
    const QJsonArray fragments = rifma.array();
    for (int i = 0; i < fragments.size(); ++i)
        if (i % 2 == 0)
            collect(fragments[i].toObject(), learn);
        else if (Bench::rifmaUnseen(int(i)))
            collect(fragments[i].toObject(), held);
    std::printf("rifma-dev: %zu rhyme pairs in the even fragments (learn), %zu in the unseen ones (odd, from 2001: measure)\n",
                learn.pairs.size(), held.pairs.size());

    QElapsedTimer load;
    load.start();
    const QByteArray table = RhymeFinder::sharedTable();
    const RhymeFinder plainFinder = RhymeFinder::fromData(table);
    const double loadSeconds = double(load.nsecsElapsed()) / 1e9;
    if (!plainFinder.isValid()) {
        std::fprintf(stderr, "bench_rhymes: %s\n", qPrintable(plainFinder.error()));
        return 1;
    }
    std::printf("rhyme table: %d words, loaded in %.2f s\n", plainFinder.size(), loadSeconds);

    const auto report = [](const char *what, const Found &found) {
        std::printf("  %-44s first 10 %.1f %%, first 50 %.1f %%\n", what, 100 * found.first10, 100 * found.first50);
    };

    if (const int at = int(QCoreApplication::arguments().indexOf(QStringLiteral("--write-words")));
        at > 0 && at + 1 < QCoreApplication::arguments().size()) {
        // The learn part's words, for the table (scansion/data/rifma-words.txt).
        QFile out(QCoreApplication::arguments().at(at + 1));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        QSet<QString> all;
        for (auto it = learn.lineEndCounts.cbegin(); it != learn.lineEndCounts.cend(); ++it)
            all.insert(it.key());
        for (auto it = learn.wordCounts.cbegin(); it != learn.wordCounts.cend(); ++it)
            all.insert(it.key());
        QStringList words(all.begin(), all.end());
        words.sort();
        QByteArray text = "# the words of the even fragments of rifma-dev: uses at a line's end, uses within a line,\n"
                          "# the line ends rhymed with it\n";
        for (const QString &word : words) {
            QStringList partners(learn.partners.value(word).begin(), learn.partners.value(word).end());
            partners.sort();
            text += word.toUtf8() + '\t' + QByteArray::number(learn.lineEndCounts.value(word)) + '\t'
                    + QByteArray::number(learn.wordCounts.value(word)) + '\t' + partners.join(u',').toUtf8() + '\n';
        }
        out.write(text);
        return 0;
    }

    if (QCoreApplication::arguments().contains(QStringLiteral("--misses"))) {
        // What the finder misses on the tuning fragments of the learn part,
        // as if the table had not seen them, for whoever tunes it.
        const Tuning tuned = tuning(table, fragments);
        const Part &tune = tuned.tune;
        const RhymeFinder &blind = tuned.blind;
        QHash<QString, QString> rows;
        for (const QByteArray &row : table.split('\n'))
            rows.insert(plain(QString::fromUtf8(row.left(row.indexOf('\t')))), QString::fromUtf8(row).section(u'\t', 1, 4));
        int shown = 0;
        for (const Pair &pair : tune.pairs) {
            RhymeQuery query;
            query.word = pair.a.marked;
            query.limit = 100000;
            const std::vector<FoundRhyme> rhymes = blind.find(query);
            int rank = -1;
            for (size_t i = 0; i < rhymes.size(); ++i)
                if (plain(rhymes[i].word) == plain(pair.b.key))
                    rank = int(i);
            if (rank >= 0 && rank < 50)
                continue;
            const RhymeSubject a = plainFinder.subject(pair.a.marked);
            const RhymeSubject b = plainFinder.subject(pair.b.marked);
            const RhymeMatch match = compareRhymes(rhymeKey(a.word, a.vowel), rhymeKey(b.word, b.vowel));
            const long exactCount = std::count_if(rhymes.begin(), rhymes.end(), [](const FoundRhyme &r) {
                return r.degree == RhymeDegree::Exact;
            });
            std::printf("%s -> %s: rank %d of %zu (%ld exact), %s %.2f, partner %s in the table [%s], first: %s\n",
                        qPrintable(withAccent(a.word, a.vowel)), qPrintable(withAccent(b.word, b.vowel)), rank,
                        rhymes.size(), exactCount, degreeName(match.degree), match.distance,
                        plainFinder.knows(pair.b.key) ? "is" : "NOT",
                        qPrintable(rows.value(plain(pair.b.key)).replace(u'\t', u' ')),
                        rhymes.empty() ? "" : qPrintable(rhymes.front().word));
            if (++shown == 100000)
                break;
        }
        return 0;
    }

    if (QCoreApplication::arguments().contains(QStringLiteral("--learn"))) {
        // The weights, one at a time, on the learn part alone: on its tuning
        // fragments, weighed as verse the table has not seen while the rest
        // of the learn part's words stay, as for the measure part.
        const Tuning tuned = tuning(table, fragments);
        const Part &tune = tuned.tune;
        const RhymeFinder &blind = tuned.blind;
        RhymeRanking best = plainFinder.ranking();
        const auto objective = [&](const RhymeRanking &ranking) {
            const Found found = measureAtOnce(blind.withRanking(ranking), tune.pairs);
            return found.first10 + found.first50;
        };
        double bestValue = objective(best);
        struct Knob
        {
            const char *name;
            float RhymeRanking::*field;
            std::vector<float> values;
        };
        const std::vector<Knob> knobs = {
            {"uses", &RhymeRanking::uses, {1.5f, 2, 2.5f, 3}},
            {"lemmaUses", &RhymeRanking::lemmaUses, {0.25f, 0.5f, 0.75f, 1}},
            {"common", &RhymeRanking::common, {1, 1.5f, 2, 3}},
            {"approximate", &RhymeRanking::approximate, {0.5f, 0.75f, 1, 1.5f, 3}},
            {"lengthGap", &RhymeRanking::lengthGap, {0, 0.25f, 0.5f}},
            {"ending", &RhymeRanking::ending, {0, 0.5f, 1}},
            {"partner", &RhymeRanking::partner, {2, 4, 8}},
            {"support", &RhymeRanking::support, {1, 1.5f, 2, 3}},
            {"reading", &RhymeRanking::reading, {-1, -2, -3}},
            {"distance", &RhymeRanking::distance, {6, 8, 10, 12}},
            {"headword", &RhymeRanking::headword, {0.5f, 1, 1.5f}},
            {"mainPos", &RhymeRanking::mainPos, {0, 0.5f, 1}},
            {"samePos", &RhymeRanking::samePos, {0, 0.5f, 1}},
        };
        if (QCoreApplication::arguments().contains(QStringLiteral("--objective"))) {
            const Found found = measureAtOnce(blind, tune.pairs);
            std::printf("tuning fragments, shipped ranking: first 10 %.1f %%, first 50 %.1f %%\n", 100 * found.first10,
                        100 * found.first50);
            return 0;
        }
        for (int round = 0; round < 2; ++round) {
            for (const Knob &knob : knobs) {
                for (const float value : knob.values) {
                    RhymeRanking trial = best;
                    trial.*knob.field = value;
                    const double got = objective(trial);
                    if (got > bestValue + 1e-9) {
                        bestValue = got;
                        best = trial;
                    }
                }
                std::printf("  %s = %g (tuning fragments: first 10 + first 50 = %.1f %%)\n", knob.name,
                            double(best.*knob.field), 100 * bestValue);
                std::fflush(stdout);
            }
        }
        const RhymeFinder chosen = plainFinder.withRanking(best);
        report("learned ranking, tuning fragments, their line ends unseen:", measure(blind.withRanking(best), tune.pairs));
        report("learned ranking, measure part:", measure(chosen, held.pairs));
        return 0;
    }

    std::printf("partner among the rhymes of the other word:\n");
    const Found shippedLearn = measure(plainFinder, learn.pairs);
    const Found shippedHeld = measure(plainFinder, held.pairs);
    report("shipped ranking, learn part:", shippedLearn);
    report("shipped ranking, measure part:", shippedHeld);
    const Found everything = measure(plainFinder, held.pairs, 100000);
    std::printf("  partner anywhere among the rhymes, measure part: %.1f %% (the rest rhyme by no degree "
                "the engine knows, or are not in the table)\n",
                100 * everything.anywhere);
    Bench::printGoal("partner in the first 10, measure part, %", 100 * shippedHeld.first10, 30, Bench::Better::Higher);
    Bench::printGoal("partner in the first 50, measure part, %", 100 * shippedHeld.first50, 55, Bench::Better::Higher);
    if (QCoreApplication::arguments().contains(QStringLiteral("--partners-only")))
        return 0;

    // Common words: the line ends poets use most in the learn part.
    std::vector<std::pair<int, QString>> byCount;
    for (auto it = learn.lineEndCounts.cbegin(); it != learn.lineEndCounts.cend(); ++it)
        byCount.push_back({it.value(), it.key()});
    std::sort(byCount.begin(), byCount.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    Thesaurus &thesaurus = Thesaurus::shared();
    long shown = 0;
    long real = 0;
    long verseForms = 0;
    long commonAsked = 0;
    for (size_t i = 0; i < byCount.size() && commonAsked < 200; ++i) {
        if (splitLine(byCount[i].second).syllables < 1)
            continue;
        ++commonAsked;
        RhymeQuery query;
        query.word = byCount[i].second;
        query.limit = 20;
        for (const FoundRhyme &rhyme : plainFinder.find(query)) {
            ++shown;
            if (thesaurus.isWord(rhyme.word)) {
                ++real;
                continue;
            }
            // Verse's form of a noun in -ние, -тие that hunspell-ru spells (участье).
            static const QRegularExpression verseForm(QStringLiteral("^(.+[нт])ь(е|я|ю|ем|ям|ями|ях)$"));
            const QRegularExpressionMatch form = verseForm.match(rhyme.word);
            const bool verse = form.hasMatch() && thesaurus.isWord(form.captured(1) + u'и' + form.captured(2));
            verseForms += verse ? 1 : 0;
            if (!verse || QCoreApplication::arguments().contains(QStringLiteral("--not-words")))
                std::printf("  not a word hunspell-ru spells: %s (for %s)\n", qPrintable(rhyme.word), qPrintable(query.word));
        }
    }
    const double realShare = shown ? 100.0 * double(real + verseForms) / double(shown) : 0;
    std::printf("first 20 rhymes of the 200 commonest line ends: %ld shown, %ld words hunspell-ru spells, %ld "
                "verse forms of its nouns in -ние/-тие (участье), %ld neither\n",
                shown, real, verseForms, shown - real - verseForms);
    Bench::printGoal("real words among the first 20 rhymes of common words, %", realShare, 95, Bench::Better::Higher);

    std::vector<double> all = shippedHeld.lookups;
    all.insert(all.end(), shippedLearn.lookups.begin(), shippedLearn.lookups.end());
    std::printf("lookup: median %.2f ms, p99 %.2f ms, longest %.2f ms over %zu lookups\n",
                1000 * percentile(all, 0.5), 1000 * percentile(all, 0.99), 1000 * percentile(all, 1.0), all.size());
    Bench::printGoal("rhyme lookup p99, ms", 1000 * percentile(all, 0.99), 20);

    QStringList common;
    for (size_t i = 0; i < byCount.size() && common.size() < 100; ++i)
        common += byCount[i].second;
    measureList(common);
    return 0;
}
