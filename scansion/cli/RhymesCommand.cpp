// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/cli/RhymesCommand.h"

#include "scansion/finder/RhymeFinder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

namespace scansion {

namespace {

constexpr char usage[] = "usage: ladomer-scan --rhymes [--limit N] [--json] [--names] WORD... | -";

// A word without rhymes still gets its line, the word and a tab with nothing after it, so the
// output keeps one line for each word answered.
QByteArray plainLine(const QString &word, const std::vector<FoundRhyme> &rhymes)
{
    QString line = word + u'\t';
    for (size_t i = 0; i < rhymes.size(); ++i) {
        if (i > 0)
            line += u' ';
        line += rhymes[i].word;
    }
    return line.toUtf8() + '\n';
}

QByteArray jsonLine(const QString &word, const RhymeSubject &subject, const std::vector<FoundRhyme> &rhymes)
{
    QJsonObject object;
    object[QStringLiteral("word")] = word;
    // null marks a word whose stress could not be settled, which tells it apart from a stressed
    // word that merely has no rhymes; 0 is a real value, the first vowel.
    object[QStringLiteral("stress")] = subject.isValid() ? QJsonValue(subject.vowel) : QJsonValue();
    QJsonArray list;
    for (const FoundRhyme &rhyme : rhymes) {
        QJsonObject one;
        one[QStringLiteral("word")] = rhyme.word;
        one[QStringLiteral("stress")] = rhyme.vowel;
        one[QStringLiteral("accented")] = withAccent(rhyme.word, rhyme.vowel);
        one[QStringLiteral("syllables")] = rhyme.syllables;
        one[QStringLiteral("degree")] = QString::fromLatin1(degreeName(rhyme.degree));
        list.append(one);
    }
    object[QStringLiteral("rhymes")] = list;
    // Compact JSON has no line breaks of its own, so the newline added here ends the object and a
    // reader can take the output line by line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

bool asksForRhymes(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // "--" ends the options: in "-- --rhymes" the second argument is a plain name, so the
        // answer is false.
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--rhymes"))
            return true;
    }
    return false;
}

// Parses all the arguments before answering, so an option also holds for the words written before
// it. Words from the command line are answered first, then those from standard input, wherever the
// "-" stood. Returns 0 on success and for --help, 1 on any error it reports.
int runRhymes(const QStringList &arguments)
{
    RhymeQuery query;
    bool json = false;
    QStringList words;
    bool fromInput = false;
    bool options = true;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument == QLatin1String("--rhymes")) {
        } else if (options && argument == QLatin1String("--json")) {
            json = true;
        } else if (options && argument == QLatin1String("--names")) {
            query.properNames = true;
        } else if (options && argument == QLatin1String("--limit")) {
            bool ok = false;
            // With nothing after --limit, ok stays false, and toInt() leaves it false for text
            // that is no number; both then end in the error below, as do 0 and negative numbers.
            query.limit = i + 1 < arguments.size() ? arguments[i + 1].toInt(&ok) : 0;
            if (!ok || query.limit <= 0) {
                std::fprintf(stderr, "ladomer-scan: --limit takes a positive number (%s)\n", usage);
                return 1;
            }
            // Steps over the number, which would otherwise be taken for a word to rhyme.
            ++i;
        } else if (options && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            std::printf("%s\n", usage);
            return 0;
        } else if (argument == QLatin1String("-")) {
            fromInput = true;
        } else if (options && argument.startsWith(u'-') && argument.size() > 1) {
            std::fprintf(stderr, "ladomer-scan: unknown option %s (%s)\n", qPrintable(argument), usage);
            return 1;
        } else {
            words += argument;
        }
    }
    if (words.isEmpty() && !fromInput) {
        std::fprintf(stderr, "ladomer-scan: --rhymes needs words, or - to read them from standard input (%s)\n",
                     usage);
        return 1;
    }
    // Comes after the argument checks, so --help and usage errors need not wait for the rhyme
    // table to load.
    const RhymeFinder &finder = RhymeFinder::shared();
    if (!finder.isValid()) {
        std::fprintf(stderr, "ladomer-scan: %s\n", qPrintable(finder.error()));
        return 1;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    // Holds query by reference: the limit and the choice of names stay as parsed and just the word
    // changes from call to call. Blank input gives no output line.
    const auto answer = [&](const QString &given) {
        const QString word = given.trimmed();
        if (word.isEmpty())
            return;
        query.word = word;
        const std::vector<FoundRhyme> rhymes = finder.find(query);
        out.write(json ? jsonLine(word, finder.subject(word), rhymes) : plainLine(word, rhymes));
    };
    for (const QString &word : std::as_const(words))
        answer(word);
    if (fromInput) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ladomer-scan: cannot read standard input\n");
            return 1;
        }
        // One word a line (or several, separated by spaces), answered as they come.
        while (!in.atEnd()) {
            const QByteArray line = in.readLine(64 * 1024);
            const QString text = QString::fromUtf8(line);
            for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                answer(word);
            // Without this flush, a program that sends one word down a pipe and waits for the
            // answer could wait on a buffer that is not yet full.
            out.flush();
        }
    }
    if (!out.flush() || std::ferror(stdout)) {
        std::fprintf(stderr, "ladomer-scan: cannot write the rhymes\n");
        return 1;
    }
    return 0;
}

} // namespace scansion
