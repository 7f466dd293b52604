// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/ScanReport.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace scansion {

namespace {

void appendJsonString(QByteArray &out, QStringView text)
{
    out += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20) {
            switch (u) {
            case u'\n': out += "\\n"; break;
            case u'\t': out += "\\t"; break;
            case u'\r': out += "\\r"; break;
            default: out += QByteArray("\\u00") + QByteArray::number(int(u), 16).rightJustified(2, '0');
            }
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text.mid(i, 2).toUtf8();
            ++i;
        } else if (c.isSurrogate()) {
            // A lone surrogate has no UTF-8 form; JSON can still carry it.
            out += "\\u" + QByteArray::number(int(u), 16);
        } else {
            out += QStringView(&c, 1).toUtf8();
        }
    }
    out += '"';
}

void appendIndexes(QByteArray &out, const std::vector<int> &indexes)
{
    out += '[';
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (i > 0)
            out += ',';
        out += QByteArray::number(indexes[i]);
    }
    out += ']';
}

const char *boolean(bool value)
{
    return value ? "true" : "false";
}

void appendJsonLine(QByteArray &out, const LineScan &scan, const LineVerdict &line)
{
    out += "{\"line\":" + QByteArray::number(line.line);
    out += ",\"text\":";
    appendJsonString(out, scan.text);
    out += ",\"syllables\":" + QByteArray::number(line.syllables);
    out += ",\"stress\":";
    appendIndexes(out, line.stress);
    out += ",\"pattern\":";
    appendJsonString(out, line.pattern);
    out += QByteArray(",\"fits\":") + boolean(line.fits);
    out += ",\"off\":";
    appendIndexes(out, line.off);
    out += ",\"feet\":" + QByteArray::number(line.feet);
    out += ",\"expected_feet\":" + QByteArray::number(line.expectedFeet);
    out += ",\"rhyme\":";
    appendJsonString(out, QStringView(&line.rhyme, 1));
    out += QByteArray(",\"clausula\":\"") + clausulaName(line.clausula) + '"';
    out += ",\"words\":[";
    for (size_t i = 0; i < line.words.size(); ++i) {
        const ResolvedWord &resolved = line.words[i];
        const Word &word = scan.words.words[size_t(resolved.word)];
        if (i > 0)
            out += ',';
        out += "{\"word\":";
        appendJsonString(out, QStringView(scan.text).mid(word.start, word.length));
        out += ",\"stress\":";
        out += resolved.stress >= 0 ? QByteArray::number(resolved.stress) : QByteArray("null");
        out += QByteArray(",\"source\":\"") + sourceName(resolved.source) + "\"}";
    }
    out += "]}";
}

void appendPlainLine(QByteArray &out, const LineScan &scan, const LineVerdict &line)
{
    out += QByteArray::number(line.syllables);
    out += '\t';
    out += line.pattern.toLatin1();
    out += '\t';
    out += char(line.rhyme.unicode());
    out += '\t';
    if (!line.fits)
        out += '!';
    out += '\t';
    out += scan.text.toUtf8();
    out += '\n';
}

// Names and messages stay on one line whatever a file name holds.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    return text;
}

} // namespace

ReportWriter::ReportWriter(ReportFormat format, const QString &fileName, ReportSink sink)
    : m_format(format)
    , m_sink(std::move(sink))
{
    if (m_format == ReportFormat::Json) {
        m_buffer = "{";
        if (!fileName.isNull()) {
            m_buffer += "\"file\":";
            appendJsonString(m_buffer, fileName);
            m_buffer += ',';
        }
        m_buffer += "\"stanzas\":[";
    } else if (!fileName.isNull()) {
        m_buffer = "== " + oneLine(fileName).toUtf8() + '\n';
    }
}

void ReportWriter::addLine(QStringView line)
{
    LineScan scan = scanLine(line);
    if (!scan.blank) {
        m_stanza.push_back(std::move(scan));
        return;
    }
    writeStanza();
    if (m_format == ReportFormat::Plain)
        m_buffer += '\n';
    ++m_line;
}

void ReportWriter::writeStanza()
{
    if (m_stanza.empty())
        return;
    std::vector<const LineScan *> lines;
    lines.reserve(m_stanza.size());
    for (const LineScan &line : m_stanza)
        lines.push_back(&line);
    // The stanzas before hold this one to their metre and feet.
    const StanzaScan stanza = scanStanza(lines, m_line, MetreHint{m_verdict.metre(), m_verdict.feet()});
    m_verdict.add(stanza);
    m_words.add(stanza, stanza.firstLine);
    if (m_format == ReportFormat::Json) {
        if (m_stanzas > 0)
            m_buffer += ',';
        m_buffer += "{\"first_line\":" + QByteArray::number(stanza.firstLine);
        m_buffer += QByteArray(",\"metre\":\"") + metreName(stanza.metre) + '"';
        m_buffer += ",\"feet\":" + QByteArray::number(stanza.feet);
        m_buffer += QByteArray(",\"variable_feet\":") + boolean(stanza.variableFeet);
        m_buffer += ",\"metre_name\":";
        appendJsonString(m_buffer, stanzaMetreWords(stanza));
        m_buffer += ",\"rhyme_scheme\":";
        appendJsonString(m_buffer, stanza.rhymeScheme);
        m_buffer += QByteArray(",\"rhyme_form\":\"") + rhymeFormName(stanza.rhymeScheme) + '"';
        m_buffer += ",\"rhyme_name\":";
        appendJsonString(m_buffer, rhymeWords(stanza.rhymeScheme));
        m_buffer += ",\"lines\":[";
        for (size_t i = 0; i < stanza.lines.size(); ++i) {
            if (i > 0)
                m_buffer += ',';
            appendJsonLine(m_buffer, m_stanza[i], stanza.lines[i]);
            flushLong();
        }
        m_buffer += "]}";
    } else {
        for (size_t i = 0; i < stanza.lines.size(); ++i) {
            appendPlainLine(m_buffer, m_stanza[i], stanza.lines[i]);
            flushLong();
        }
        m_buffer += QByteArray("= ") + metreName(stanza.metre);
        if (stanza.metre != Metre::None)
            m_buffer += ' ' + QByteArray::number(stanza.feet) + (stanza.variableFeet ? " variable" : "");
        m_buffer += ' ' + stanza.rhymeScheme.toLatin1() + '\n';
    }
    ++m_stanzas;
    m_line += int(m_stanza.size());
    m_stanza.clear();
    m_sink(m_buffer);
    m_buffer.clear();
}

void ReportWriter::flushLong()
{
    // A stanza of thousands of lines goes out in parts, not as one string.
    constexpr qsizetype part = 64 * 1024;
    if (m_buffer.size() >= part) {
        m_sink(m_buffer);
        m_buffer.clear();
    }
}

void ReportWriter::finish()
{
    writeStanza();
    if (m_format == ReportFormat::Json) {
        m_buffer += QByteArray("],\"metre\":\"") + metreName(m_verdict.metre()) + '"';
        m_buffer += ",\"feet\":" + QByteArray::number(m_verdict.feet());
        m_buffer += QByteArray(",\"variable_feet\":") + boolean(m_verdict.variableFeet());
        m_buffer += ",\"metre_name\":";
        appendJsonString(m_buffer, m_stanzas > 0 ? m_words.metreSentence() : QString());
        m_buffer += ",\"parts\":[";
        for (size_t i = 0; i < m_words.parts().size(); ++i) {
            const MetrePart &part = m_words.parts()[i];
            if (i > 0)
                m_buffer += ',';
            m_buffer += "{\"first_line\":" + QByteArray::number(part.firstLine);
            m_buffer += ",\"last_line\":" + QByteArray::number(part.lastLine);
            m_buffer += QByteArray(",\"metre\":\"") + metreName(part.metre) + '"';
            m_buffer += ",\"feet\":";
            std::vector<int> feet = part.shape.pattern;
            if (part.shape.kind == FeetShape::Kind::Free)
                feet = {part.shape.low, part.shape.high};
            appendIndexes(m_buffer, feet);
            m_buffer += QByteArray(",\"variable_feet\":") + boolean(part.shape.kind == FeetShape::Kind::Free);
            m_buffer += ",\"name\":";
            appendJsonString(m_buffer, part.words);
            m_buffer += '}';
        }
        m_buffer += "],\"rhyme_scheme\":";
        const QString scheme = m_words.commonScheme();
        if (scheme.isEmpty())
            m_buffer += "null";
        else
            appendJsonString(m_buffer, scheme);
        m_buffer += ",\"verdict\":";
        appendJsonString(m_buffer, m_words.line());
        m_buffer += "}\n";
    }
    if (!m_buffer.isEmpty())
        m_sink(m_buffer);
    m_buffer.clear();
}

QString reportText(const QByteArray &utf8, ReportFormat format, const QString &fileName, const ReportSink &sink)
{
    QByteArrayView rest(utf8);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    // A multi-byte sequence never holds a line feed, so a line decodes on its
    // own; the whole is checked first so that a bad file gets no report at all.
    const auto eachLine = [rest](const auto &visit) {
        qsizetype start = 0;
        for (int number = 0; start < rest.size(); ++number) {
            qsizetype end = rest.indexOf('\n', start);
            if (end < 0)
                end = rest.size();
            QByteArrayView line = rest.sliced(start, end - start);
            if (line.endsWith('\r'))
                line.chop(1);
            if (!visit(number, line))
                return;
            start = end + 1;
        }
    };
    if (!rest.isValidUtf8()) {
        QString message;
        eachLine([&message](int number, QByteArrayView line) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString lineText = decoder.decode(line);
            if (decoder.hasError())
                message = QStringLiteral("invalid UTF-8 on line %1").arg(number + 1);
            return message.isEmpty();
        });
        return message.isEmpty() ? QStringLiteral("invalid UTF-8") : message;
    }
    ReportWriter writer(format, fileName, sink);
    eachLine([&writer](int, QByteArrayView line) {
        writer.addLine(QString::fromUtf8(line));
        return true;
    });
    writer.finish();
    return {};
}

namespace {

struct Input
{
    QByteArray bytes;
    QString error;
};

Input readInput(const QString &file)
{
    Input input;
    QFile f(file);
    const bool opened = file.isNull() ? f.open(stdin, QIODevice::ReadOnly) : f.open(QIODevice::ReadOnly);
    if (opened)
        input.bytes = f.readAll();
    if (!opened || f.error() != QFileDevice::NoError)
        input.error = QStringLiteral("cannot read: ") + f.errorString();
    return input;
}

// A file's report and its one-line message.
struct Scanned
{
    QByteArray report;
    QString error;
};

Scanned scanOne(const QString &file, ReportFormat format, const QString &name, const ReportSink *direct)
{
    Scanned scanned;
    const Input input = readInput(file);
    scanned.error = input.error;
    if (scanned.error.isEmpty()) {
        const ReportSink buffer = [&scanned](const QByteArray &part) { scanned.report += part; };
        scanned.error = reportText(input.bytes, format, name, direct ? *direct : buffer);
    }
    if (!scanned.error.isEmpty())
        scanned.error = QStringLiteral("ladomer-scan: %1: %2")
                            .arg(oneLine(file.isNull() ? QStringLiteral("standard input") : file), oneLine(scanned.error));
    return scanned;
}

} // namespace

int scanFiles(const QStringList &files, ReportFormat format, int threads, const ReportSink &sink,
              const std::function<void(const QString &)> &error)
{
    const bool named = files.size() > 1;
    const size_t count = size_t(files.size());
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, int(count));
    if (threads <= 1) {
        // One at a time: each report goes out while it is made.
        int failed = 0;
        for (const QString &file : files) {
            const Scanned scanned = scanOne(file, format, named ? file : QString(), &sink);
            if (!scanned.error.isEmpty()) {
                error(scanned.error);
                ++failed;
            }
        }
        return failed;
    }

    // Workers scan ahead of the writer by a few files at most, so that memory
    // holds a few reports and not all of them.
    const size_t ahead = size_t(2 * threads);
    std::vector<Scanned> results(count);
    std::vector<bool> done(count, false);
    std::mutex mutex;
    std::condition_variable resultReady; // the writer waits for the next file in order
    std::condition_variable windowMoved; // the workers wait for the writer to catch up
    size_t next = 0;
    size_t written = 0;
    const auto work = [&] {
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock lock(mutex);
                windowMoved.wait(lock, [&] { return next >= count || next < written + ahead; });
                if (next >= count)
                    return;
                i = next++;
            }
            Scanned scanned = scanOne(files[qsizetype(i)], format, named ? files[qsizetype(i)] : QString(), nullptr);
            {
                std::lock_guard lock(mutex);
                results[i] = std::move(scanned);
                done[i] = true;
            }
            resultReady.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(work);
    int failed = 0;
    for (size_t i = 0; i < count; ++i) {
        Scanned scanned;
        {
            std::unique_lock lock(mutex);
            resultReady.wait(lock, [&] { return bool(done[i]); });
            scanned = std::move(results[i]);
        }
        if (scanned.error.isEmpty()) {
            sink(scanned.report);
        } else {
            error(scanned.error);
            ++failed;
        }
        {
            std::lock_guard lock(mutex);
            ++written;
        }
        windowMoved.notify_all();
    }
    for (std::thread &worker : workers)
        worker.join();
    return failed;
}

int runScanner(const QStringList &arguments)
{
    const char usage[] = "usage: ladomer-scan [--json] [FILE...]";
    ReportFormat format = ReportFormat::Plain;
    QStringList files;
    bool options = true;
    for (const QString &argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument == QLatin1String("--json")) {
            format = ReportFormat::Json;
        } else if (options && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            std::printf("%s\n", usage);
            return 0;
        } else if (options && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            std::fprintf(stderr, "ladomer-scan: unknown option %s (%s)\n", qPrintable(oneLine(argument)), usage);
            return 1;
        } else {
            files += argument;
        }
    }
    const ReportSink out = [](const QByteArray &part) { std::fwrite(part.constData(), 1, size_t(part.size()), stdout); };
    const auto report = [](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); };
    int failed = 0;
    if (files.isEmpty()) {
        const Scanned scanned = scanOne(QString(), format, QString(), &out);
        if (!scanned.error.isEmpty()) {
            report(scanned.error);
            failed = 1;
        }
    } else {
        failed = scanFiles(files, format, 0, out, report);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        report(QStringLiteral("ladomer-scan: cannot write the report"));
        return 1;
    }
    return failed > 0 ? 1 : 0;
}

} // namespace scansion
