// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/ScanReport.h"

#include "scansion/Metre.h"
#include "scansion/Parallel.h"
#include "scansion/ScanCache.h"
#include "scansion/TextLines.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace scansion {

namespace {

// Turns text into a verse report, as plain text, one JSON object or JSON lines, and runs that over
// files for a command line. Bytes are split into lines, scanned in batches and grouped into
// stanzas at blank lines; a stanza is judged against the metre and feet settled before it, then
// formatted into a buffer handed to a sink. Threads may share the scanning and formatting, but the
// running verdict and the output follow text order. The writer takes its lines first and then one
// closing call, for success or for failure.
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
            // Both halves of the pair are converted together, as neither has a UTF-8 form alone;
            // the extra step of i then passes over the low half.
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

// Writes one line's object from its scan and its verdict. The two must belong to the same line:
// the verdict's words are indexes into the scan's words, and those are offsets into the scan's
// text.
void appendJsonLine(QByteArray &out, const LineScan &scan, const LineVerdict &line, bool cut)
{
    out += "{\"line\":" + QByteArray::number(line.line);
    // Written only when true, as is "homoglyphs" below, so a reader has to take a missing key as
    // false.
    if (cut)
        out += ",\"cut\":true";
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
        // A negative stress means that none was settled for the word, which JSON shows as null
        // rather than as an index.
        out += resolved.stress >= 0 ? QByteArray::number(resolved.stress) : QByteArray("null");
        out += QByteArray(",\"source\":\"") + sourceName(resolved.source) + '"';
        if (word.homoglyphs)
            out += ",\"homoglyphs\":true";
        out += '}';
    }
    out += "]}";
}

// Writes tab-separated columns: syllables, pattern, rhyme letter, a "!" when the line does not
// fit, and the text. The fourth column is left empty for a fitting line, so the text stays in the
// fifth. A sixth column appears only when some word has homoglyphs, and lists those words.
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
    bool first = true;
    for (const Word &word : scan.words.words) {
        if (!word.homoglyphs)
            continue;
        out += first ? "\tlatin: " : " ";
        out += QStringView(scan.text).mid(word.start, word.length).toUtf8();
        first = false;
    }
    out += '\n';
}

// Names and messages stay on one line whatever a file name holds.
QString oneLine(QString text)
{
    // Each control character is replaced by one "?", so the length is kept: a name holding a, a
    // line feed and b shows as a?b.
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    return text;
}

} // namespace

// The opening of the report goes into the buffer here and reaches the sink with the first stanzas
// or at the end. In JSON the "stanzas" array is left open, and finish or fail has to close it.
ReportWriter::ReportWriter(ReportFormat format, const QString &fileName, ReportSink sink, SeveralThreads severalThreads)
    : m_format(format)
    , m_sink(std::move(sink))
    , m_severalThreads(std::move(severalThreads))
{
    // A null name means that the report names no file; an empty name that is not null is still
    // written. The field is escaped once and kept without a comma, ready for the JSON header or
    // for each object of JSON lines.
    if (!fileName.isNull()) {
        m_fileField = "\"file\":";
        appendJsonString(m_fileField, fileName);
    }
    if (m_format == ReportFormat::Json) {
        m_buffer = "{";
        if (!m_fileField.isEmpty())
            m_buffer += m_fileField + ',';
        m_buffer += "\"stanzas\":[";
    } else if (m_format == ReportFormat::Plain && !fileName.isNull()) {
        m_buffer = "== " + oneLine(fileName).toUtf8() + '\n';
    }
}

void ReportWriter::addLine(QStringView line, bool cut)
{
    // Lines are read a batch at a time, a large one where several threads
    // share it, a small one where memory is better spent on other texts.
    const bool wide = m_severalThreads && m_severalThreads();
    const size_t batchLines = wide ? 8192 : 256;
    const qsizetype batchChars = wide ? 512 * 1024 : 64 * 1024;
    m_batchChars += line.size();
    m_batch.push_back({line.toString(), cut});
    // Whichever limit is met first closes the batch. With the small limits, short lines go 256 at
    // a time, while lines of 2000 characters close it at the 33rd, as 33 * 2000 = 66000 passes
    // 65536.
    if (m_batch.size() >= batchLines || m_batchChars >= batchChars)
        readBatch();
}

// Scans the gathered lines, sorts them into stanzas and writes the stanzas that have ended. A
// stanza still open at the batch's end stays in m_stanza and goes on with the next batch. An empty
// batch is harmless, which lets finish and fail call this without a check.
void ReportWriter::readBatch()
{
    // Asked once per batch and kept, so that the scanning here and the writing that follows use
    // the same answer even if it changes meanwhile.
    m_parallel = m_severalThreads && m_severalThreads();
    std::vector<LineScan> scans(m_batch.size());
    constexpr size_t part = 16;
    const auto read = [&](int p) {
        for (size_t i = size_t(p) * part; i < std::min(scans.size(), size_t(p + 1) * part); ++i)
            scans[i] = scanLine(m_batch[i].text);
    };
    const int parts = int((scans.size() + part - 1) / part);
    if (m_parallel) {
        forEachInParallel(parts, read);
    } else {
        for (int p = 0; p < parts; ++p)
            read(p);
    }
    // Taken one by one in text order, whichever thread scanned them, because take builds up the
    // stanza and the line number as it goes.
    for (size_t i = 0; i < scans.size(); ++i)
        take(std::move(scans[i]), m_batch[i].cut);
    m_batch.clear();
    m_batchChars = 0;
    writeEnded();
}

// Adds a line to the open stanza, or ends that stanza at a blank line. m_line is the number of the
// first line of the open stanza not yet written, so it stands still while lines gather and moves
// when they are closed or written.
void ReportWriter::take(LineScan scan, bool cut)
{
    if (!scan.blank) {
        m_chars += scan.text.size();
        m_stanza.push_back({std::move(scan), cut});
        // Past its first part a long stanza is written while its lines come,
        // each part once the lines its last lines' readings look at are in.
        const int unwritten = int(m_stanza.size()) - m_written;
        // The first test leaves writePart at least one line to write after it sets 2 * rhymeReach
        // lines aside. It matters when a few very long lines meet the character limit early.
        if (unwritten > 2 * rhymeReach
            && (unwritten >= longStanza + 2 * rhymeReach || m_chars >= longStanzaChars)) {
            // The stanzas before this one go first, both to keep the report in order and because
            // the part's metre is decided against theirs.
            writeEnded();
            writePart(false);
        }
        return;
    }
    endStanza();
    // While the stanza before is still waiting, the blank line is counted on it, since a line
    // break put in the buffer now would come out ahead of that stanza.
    if (!m_ended.empty())
        ++m_ended.back().blanksAfter;
    else if (m_format == ReportFormat::Plain)
        m_buffer += '\n';
    ++m_line;
}

// Closes the open stanza. One already begun in parts has its rest written at once; another is
// queued in m_ended for writeEnded. Either way m_line moves past its lines, and the state kept for
// parts is reset for the next stanza. With no open stanza nothing is queued.
void ReportWriter::endStanza()
{
    if (m_partMetre) {
        writeEnded();
        writePart(true);
        // Lines before m_written were counted when their part was written, so only the rest are
        // added.
        m_line += int(m_stanza.size()) - m_written;
    } else if (!m_stanza.empty()) {
        m_ended.push_back({m_line, std::move(m_stanza), 0, {}, {}});
        m_line += int(m_ended.back().lines.size());
    }
    m_stanza.clear();
    m_partMetre.reset();
    m_written = 0;
    m_writtenLetters.clear();
    m_chars = 0;
}

// Decides, counts and writes the queued stanzas in three passes: a parallel guess at each reading,
// a pass in order that settles it, and formatting into each stanza's own string, which threads can
// share. The strings are then joined in text order.
void ReportWriter::writeEnded()
{
    // The stanzas before hold each stanza to their metre and feet. The
    // batch's stanzas are decided at once against the text's metre as the
    // batch begins, and one decided again where the stanzas before it in the
    // batch have changed that.
    const MetreHint before{m_verdict.metre(), m_verdict.feet()};
    const auto linesOf = [](const Ended &ended) {
        std::vector<const LineScan *> lines;
        lines.reserve(ended.lines.size());
        for (const Pending &line : ended.lines)
            lines.push_back(&line.scan);
        return lines;
    };
    const auto decide = [&](int i) {
        Ended &ended = m_ended[size_t(i)];
        ended.scan = scanStanza(linesOf(ended), ended.firstLine, before);
    };
    const int written = m_stanzas;
    const auto write = [&](int i) {
        Ended &ended = m_ended[size_t(i)];
        // The stanza is itself one task of the loop, so its lines are not split among threads
        // again. The comma before a stanza hangs on its place in the whole report, hence written +
        // i and not i alone.
        format(ended.out, ended.scan, ended.lines.data(), false, written + i == 0, false);
    };
    if (m_parallel)
        forEachInParallel(int(m_ended.size()), decide);
    for (int i = 0; i < int(m_ended.size()); ++i) {
        Ended &ended = m_ended[size_t(i)];
        const MetreHint hint{m_verdict.metre(), m_verdict.feet()};
        // An early reading stands only while the hint is the one it was made with. If the third
        // stanza changes the common feet from 4 to 5, the fourth is decided again with 5. Without
        // threads there was no early reading, so each stanza is decided here.
        if (!m_parallel || hint.metre != before.metre || hint.feet != before.feet)
            ended.scan = scanStanza(linesOf(ended), ended.firstLine, hint);
        // This has to come before the next turn of the loop, which takes its hint from the verdict
        // so far.
        m_verdict.add(ended.scan);
        m_words.add(ended.scan, ended.scan.firstLine);
    }
    if (m_parallel) {
        forEachInParallel(int(m_ended.size()), write);
    } else {
        for (int i = 0; i < int(m_ended.size()); ++i)
            write(i);
    }
    for (const Ended &ended : m_ended) {
        ++m_stanzas;
        m_buffer += ended.out;
        if (m_format == ReportFormat::Plain)
            m_buffer += QByteArray(ended.blanksAfter, '\n');
        flushLong();
    }
    m_ended.clear();
    // The buffer may be empty here, so a sink has to accept an empty part.
    m_sink(m_buffer);
    m_buffer.clear();
}

// Writes the next part of a stanza too long to hold whole. The lines are read in a window that
// overlaps the parts on both sides, so that rhymes across a border are still seen, but only the
// lines from m_written to partEnd go out.
void ReportWriter::writePart(bool last)
{
    // m_stanza: the lines written last time, the part, then (unless last)
    // the lines after it that its readings look at, written next time.
    const int reach = 2 * rhymeReach;
    const int size = int(m_stanza.size());
    const int partEnd = last ? size : size - reach;
    // Nothing new to write, as when the stanza's last lines were already written.
    if (partEnd <= m_written)
        return;
    std::vector<const LineScan *> window;
    window.reserve(size_t(size));
    for (const Pending &line : m_stanza)
        window.push_back(&line.scan);
    const bool first = !m_partMetre;
    if (first) {
        // The first part is decided as a stanza is, against the stanzas before.
        const std::vector<const LineScan *> part(window.begin(), window.begin() + partEnd);
        // The metre found in the first part is kept for the whole stanza, so later parts are read
        // in it and cannot disagree with what is already written.
        m_partMetre = scanStanza(part, m_line, MetreHint{m_verdict.metre(), m_verdict.feet()}, m_parallel).metre;
    }
    // m_line numbers the first unwritten line, while the window starts m_written lines earlier.
    const int windowFirst = m_line - m_written;
    StanzaScan read = scanStanzaIn(window, windowFirst, *m_partMetre, m_parallel);

    // The window's letters are its own: shifted so that the groups of lines
    // already written keep their letters and the new ones go on from the
    // latest of them (an earlier one may have begun before the window).
    const auto letterOf = [](QChar c) {
        const char16_t lower = c.toLower().unicode();
        return lower >= u'a' && lower <= u'z' ? int(lower - u'a') : -1;
    };
    std::array<int, 26> letters;
    letters.fill(-1);
    int shift = -1;
    // Pairs the window's letter of each line already written with the letter it was given then. If
    // the window calls those lines a and b and they went out as c and d, the shift is 2, and a new
    // group the window calls c becomes e. The first pairing of a letter is kept.
    for (int k = 0; k < m_written; ++k) {
        const int mine = letterOf(read.rhymeScheme[k]);
        const int theirs = letterOf(m_writtenLetters[k]);
        if (mine < 0 || theirs < 0 || letters[size_t(mine)] >= 0)
            continue;
        letters[size_t(mine)] = theirs;
        shift = (theirs - mine + 26) % 26;
    }
    // With no letter to go by, as in the first part, the window's letters stay as they are.
    shift = std::max(shift, 0);

    StanzaScan part;
    part.firstLine = m_line;
    part.metre = *m_partMetre;
    std::vector<std::pair<int, int>> feet;
    for (int k = m_written; k < partEnd; ++k) {
        LineVerdict line = std::move(read.lines[size_t(k)]);
        const QChar letter = read.rhymeScheme[k];
        const int mine = letterOf(letter);
        if (mine >= 0) {
            // A group of written lines reaches a few lines on, no further:
            // past that, the window's letters have come round again.
            const bool written = letters[size_t(mine)] >= 0 && k < m_written + reach;
            const QChar c = QLatin1Char(char('a' + (written ? letters[size_t(mine)] : (mine + shift) % 26)));
            // The letter may change but its case is the window's own, so the difference between
            // upper and lower case in the scheme is kept.
            line.rhyme = letter.isUpper() ? c.toUpper() : c;
        }
        part.rhymeScheme += line.rhyme;
        if (part.metre != Metre::None)
            feet.emplace_back(line.feet, 1);
        part.lines.push_back(std::move(line));
    }
    if (part.metre != Metre::None) {
        // The feet are counted over this part's lines alone, so parts of one stanza may report
        // different feet under the same metre.
        const FeetCount count = commonFeet(feet);
        part.feet = count.feet;
        part.variableFeet = count.variable;
    }
    // The pointer skips the lines kept from last time, so that lines[0] matches the part's first
    // verdict.
    write(part, m_stanza.data() + m_written, !first);
    if (last)
        return;
    // This must use m_written before it is set anew below. If reach were 8, with 40 lines held and
    // 8 of them written, partEnd is 32: m_line moves on by 24, the first 24 lines are dropped, and
    // 8 written and 8 unwritten lines remain.
    m_line += partEnd - m_written;
    // The part's last lines stay, to be read again beside the next part.
    const int keep = std::min(reach, partEnd);
    // Letters and kept lines must match one to one: the old letters and the new together cover
    // partEnd lines, and the last keep of them are those of the lines that stay.
    m_writtenLetters = (m_writtenLetters + part.rhymeScheme).right(keep);
    m_stanza.erase(m_stanza.begin(), m_stanza.begin() + (partEnd - keep));
    m_written = keep;
    m_chars = 0;
    // Counts only the unwritten lines again, since m_chars is held against the limit for the next
    // part.
    for (size_t i = size_t(keep); i < m_stanza.size(); ++i)
        m_chars += m_stanza[i].scan.text.size();
    m_sink(m_buffer);
    m_buffer.clear();
}

// Adds a part of a long stanza to the verdict and the report at once. Each part raises m_stanzas,
// so in JSON it is an element of its own with its own comma, marked as continued after the first.
void ReportWriter::write(const StanzaScan &stanza, const Pending *lines, bool continued)
{
    m_verdict.add(stanza);
    m_words.add(stanza, stanza.firstLine);
    format(m_buffer, stanza, lines, continued, m_stanzas == 0, m_parallel);
    ++m_stanzas;
    flushLong();
}

void ReportWriter::format(QByteArray &out, const StanzaScan &stanza, const Pending *lines, bool continued, bool first,
                          bool parallel) const
{
    // A long stanza's lines are written in parts, on several threads where asked.
    const auto eachLine = [&](const auto &one) {
        constexpr size_t part = 256;
        const size_t n = stanza.lines.size();
        // One string for each 256 lines lets threads write without sharing any; joining them in
        // order gives the same bytes as one thread would. 600 lines make 3 strings, the last of 88
        // lines.
        std::vector<QByteArray> parts((n + part - 1) / part);
        const auto write = [&](int p) {
            for (size_t i = size_t(p) * part; i < std::min(n, size_t(p + 1) * part); ++i)
                one(parts[size_t(p)], i);
        };
        if (parallel) {
            forEachInParallel(int(parts.size()), write);
        } else {
            for (int p = 0; p < int(parts.size()); ++p)
                write(p);
        }
        for (const QByteArray &written : parts)
            out += written;
    };
    if (m_format != ReportFormat::Plain) {
        // JSON lines need no comma between stanzas, as each object ends with a line break instead.
        if (m_format == ReportFormat::Json && !first)
            out += ',';
        out += '{';
        if (m_format == ReportFormat::JsonLines && !m_fileField.isEmpty())
            out += m_fileField + ',';
        out += "\"first_line\":" + QByteArray::number(stanza.firstLine);
        if (continued)
            out += ",\"continued\":true";
        out += QByteArray(",\"metre\":\"") + metreName(stanza.metre) + '"';
        out += ",\"feet\":" + QByteArray::number(stanza.feet);
        out += QByteArray(",\"variable_feet\":") + boolean(stanza.variableFeet);
        out += ",\"metre_name\":";
        appendJsonString(out, stanzaMetreWords(stanza));
        out += ",\"rhyme_scheme\":";
        appendJsonString(out, stanza.rhymeScheme);
        out += QByteArray(",\"rhyme_form\":\"") + rhymeFormName(stanza.rhymeScheme) + '"';
        out += ",\"rhyme_name\":";
        appendJsonString(out, rhymeWords(stanza.rhymeScheme));
        out += ",\"lines\":[";
        eachLine([&](QByteArray &to, size_t i) {
            if (i > 0)
                to += ',';
            appendJsonLine(to, lines[i].scan, stanza.lines[i], lines[i].cut);
        });
        out += "]}";
        if (m_format == ReportFormat::JsonLines)
            out += '\n';
    } else {
        eachLine([&](QByteArray &to, size_t i) { appendPlainLine(to, lines[i].scan, stanza.lines[i]); });
        out += QByteArray("= ") + metreName(stanza.metre);
        if (stanza.metre != Metre::None)
            out += ' ' + QByteArray::number(stanza.feet) + (stanza.variableFeet ? " variable" : "");
        out += ' ' + stanza.rhymeScheme.toLatin1() + '\n';
    }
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

// Ends a report that was read to its end: the last batch is scanned, the open stanza closed and
// the queue written, in that order, since each step feeds the next. Then JSON gets its summary in
// the outer object, and JSON lines as a last object of its own. Plain text has no summary.
void ReportWriter::finish()
{
    readBatch();
    endStanza();
    writeEnded();
    if (m_format == ReportFormat::Json)
        m_buffer += ']';
    if (m_format == ReportFormat::JsonLines) {
        m_buffer += '{';
        if (!m_fileField.isEmpty())
            m_buffer += m_fileField + ',';
    }
    if (m_format != ReportFormat::Plain) {
        if (m_format == ReportFormat::Json)
            m_buffer += ',';
        m_buffer += QByteArray("\"metre\":\"") + metreName(m_verdict.metre()) + '"';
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
            // A free shape has no pattern to list, so its bounds are given: feet from 4 to 6 come
            // out as [4,6] with "variable_feet" true, which tells them apart from a pattern of 4
            // and 6.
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
        // No common scheme is written as null, not as an empty string.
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

// Ends a report whose input failed midway. The lines that came before are still written, and the
// error takes the place of the summary, so that the JSON is closed properly. Plain text carries no
// mark of the error; the caller gets it in the outcome.
void ReportWriter::fail(const QString &message)
{
    readBatch();
    endStanza();
    writeEnded();
    if (m_format == ReportFormat::Json) {
        m_buffer += "],\"error\":";
        appendJsonString(m_buffer, message);
        m_buffer += "}\n";
    } else if (m_format == ReportFormat::JsonLines) {
        m_buffer += '{';
        if (!m_fileField.isEmpty())
            m_buffer += m_fileField + ',';
        m_buffer += "\"error\":";
        appendJsonString(m_buffer, message);
        m_buffer += "}\n";
    }
    if (!m_buffer.isEmpty())
        m_sink(m_buffer);
    m_buffer.clear();
}

// Reads bytes until read gives 0 at the end or a negative number with errno set, and feeds the
// lines to a ReportWriter. An error found before the report is released leaves the sink uncalled;
// after that, the report is ended by fail.
ScanOutcome reportInput(const ReadBytes &read, ReportFormat format, const QString &fileName, const ReportSink &sink,
                        const SeveralThreads &severalThreads)
{
    // The report is held back while the text's start is read, so that a file
    // found faulty at once gets no report at all.
    QByteArray held;
    bool released = false;
    ReportWriter writer(format, fileName, [&](const QByteArray &part) {
        if (released)
            sink(part);
        else
            held += part;
    }, severalThreads);
    ScanOutcome outcome;
    qint64 cutLines = 0;
    qint64 firstCut = 0;
    const Utf8Lines::LineSink take = [&](const Utf8Lines::Line &line) {
        QByteArrayView bytes = line.bytes;
        // A byte order mark is dropped only at the start of the first line; anywhere else the same
        // bytes are part of the text.
        if (line.number == 0 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        // Checked before decoding, because fromUtf8 would put replacement characters in place of
        // bad bytes without a word. Returning false stops the reading.
        if (!bytes.isValidUtf8()) {
            outcome.error = QStringLiteral("invalid UTF-8 on line %1").arg(line.number + 1);
            return false;
        }
        // A line is read in its first characters, as the window reads it.
        QString text = QString::fromUtf8(bytes);
        const bool cut = line.cut || text.size() > ScanCache::longestLine;
        // The limit counts UTF-16 units, so it can fall inside a surrogate pair; appendJsonString
        // has a form for the half that is left.
        text.truncate(ScanCache::longestLine);
        writer.addLine(text, cut);
        // Counts every cut line but keeps the number of the first, for the note at the end.
        if (cut && cutLines++ == 0)
            firstCut = line.number + 1;
        return true;
    };
    Utf8Lines lines;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const qint64 got = read(buffer.data(), qint64(buffer.size()));
        if (got < 0) {
            outcome.error = QStringLiteral("cannot read: ") + QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        if (got == 0) {
            // The end of the input is what completes a last line without a line break. It can
            // still set an error through take, so errors are looked at after the loop.
            lines.finish(take);
            break;
        }
        if (lines.position() == 0 && got >= 2
            && (QByteArrayView(buffer.data(), 2) == "\xFF\xFE" || QByteArrayView(buffer.data(), 2) == "\xFE\xFF")) {
            outcome.error = QStringLiteral("UTF-16 text, not UTF-8");
            break;
        }
        if (!lines.add(QByteArrayView(buffer.data(), got), take))
            break;
        // Once past holdBytes and the first line, the held text goes out and later parts go
        // straight to the sink. From here on an error can no longer take the report back.
        if (!released && lines.position() > holdBytes && lines.lineNumber() > 0) {
            released = true;
            sink(std::exchange(held, QByteArray()));
        }
    }
    if (lines.fault() == Utf8Lines::Fault::NulByte)
        outcome.error = QStringLiteral("not a text file: a NUL byte on line %1").arg(lines.lineNumber() + 1);
    else if (lines.fault() == Utf8Lines::Fault::NoLineBreak)
        outcome.error = QStringLiteral("not a text file: no line break in its first %1 MiB")
                            .arg(Utf8Lines::maxFirstLineBytes / (1024 * 1024));
    if (!outcome.error.isEmpty()) {
        if (released)
            writer.fail(outcome.error);
        return outcome;
    }
    writer.finish();
    // A text too short to be released in the loop has its whole report in held.
    if (!released)
        sink(held);
    if (cutLines > 0) {
        outcome.note = QStringLiteral("line %1 is longer than %2 characters: scanned up to there")
                           .arg(firstCut)
                           .arg(ScanCache::longestLine);
        if (cutLines > 1)
            outcome.note += QStringLiteral(", as %1 more such lines").arg(cutLines - 1);
    }
    return outcome;
}

ScanOutcome reportText(const QByteArray &utf8, ReportFormat format, const QString &fileName, const ReportSink &sink)
{
    qint64 offset = 0;
    return reportInput(
        [&](char *to, qint64 room) {
            // At the end of the text n is 0, which reportInput takes as the end of the input.
            const qint64 n = std::min(room, qint64(utf8.size()) - offset);
            std::memcpy(to, utf8.constData() + offset, size_t(n));
            offset += n;
            return n;
        },
        format, fileName, sink);
}

// Makes a file name fit to show. Valid UTF-8 is kept, each byte that is not part of it is written
// as \x and two hex digits, and control characters become "?".
QString shownFileName(const QByteArray &name)
{
    QString shown;
    for (qsizetype i = 0; i < name.size();) {
        const uchar b = uchar(name[i]);
        // The first byte tells how long the sequence should be. A wrong guess for a stray byte
        // does no harm: the sequence then fails the check, that one byte is escaped, and reading
        // goes on at the next, so a, 0xFF, b shows as a\xffb.
        const qsizetype need = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        const QByteArrayView sequence = QByteArrayView(name).sliced(i, std::min(need, name.size() - i));
        if (b >= 0x80 && (sequence.size() < need || !sequence.isValidUtf8())) {
            shown += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
            ++i;
            continue;
        }
        shown += QString::fromUtf8(sequence);
        i += need;
    }
    return oneLine(shown);
}

namespace {

bool isStandardInput(const QByteArray &file)
{
    return file == "-";
}

// A file's outcome, and its one-line messages.
struct Scanned
{
    QString error;
    QString note;
};

Scanned scanOne(const QByteArray &file, ReportFormat format, bool named, const ReportSink &sink,
                const SeveralThreads &severalThreads = {})
{
    ScanOutcome outcome;
    const int fd = isStandardInput(file) ? STDIN_FILENO : ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        outcome.error = QStringLiteral("cannot read: ") + QString::fromLocal8Bit(std::strerror(errno));
    } else {
        const auto readBytes = [fd](char *to, qint64 room) {
            for (;;) {
                const ssize_t n = ::read(fd, to, size_t(room));
                // A read broken off by a signal is tried again; other failures are passed on with
                // errno still set for reportInput.
                if (n >= 0 || errno != EINTR)
                    return qint64(n);
            }
        };
        outcome = reportInput(readBytes, format, named ? shownFileName(file) : QString(), sink, severalThreads);
        // Standard input was not opened here, so it is left open.
        if (fd != STDIN_FILENO)
            ::close(fd);
    }
    const QString shown = isStandardInput(file) ? QStringLiteral("standard input") : shownFileName(file);
    Scanned scanned;
    if (!outcome.error.isEmpty())
        scanned.error = QStringLiteral("ladomer-scan: %1: %2").arg(shown, oneLine(outcome.error));
    if (!outcome.note.isEmpty())
        scanned.note = QStringLiteral("ladomer-scan: %1: %2").arg(shown, oneLine(outcome.note));
    return scanned;
}

} // namespace

// Reports on the files in the order given and returns how many failed. Zero or fewer threads means
// one for each core, but never more than there are files. The sink and error are called on the
// calling thread alone, so they need no locking.
int scanFiles(const QList<QByteArray> &files, ReportFormat format, int threads, const ReportSink &sink,
              const std::function<void(const QString &)> &error)
{
    const bool named = files.size() > 1;
    const size_t count = size_t(files.size());
    const bool oneOnEveryCore = count == 1 && threads <= 0;
    // hardware_concurrency may give 0 when the number is not known.
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, int(count));
    int failed = 0;
    const auto tell = [&](const Scanned &scanned) {
        if (!scanned.error.isEmpty()) {
            error(scanned.error);
            ++failed;
        }
        if (!scanned.note.isEmpty())
            error(scanned.note);
    };
    if (threads <= 1) {
        // One at a time: each report goes out while it is made.
        for (const QByteArray &file : files)
            tell(scanOne(file, format, named, sink, oneOnEveryCore ? SeveralThreads([] { return true; }) : SeveralThreads()));
        return failed;
    }

    // Workers scan ahead of the writer by a few files at most, and each holds
    // at most a few parts of its report until the writer takes them, so that
    // memory holds a few parts of reports whatever the files' lengths.
    struct Slot
    {
        std::deque<QByteArray> parts;
        qsizetype bytes = 0;
        bool done = false;
        Scanned scanned;
        std::atomic<bool> written{false}; // the writer is at it: its text takes the cores
    };
    constexpr qsizetype heldBytes = 1024 * 1024;
    const size_t ahead = size_t(2 * threads);
    // The slots are made once at full size: an atomic cannot be moved, and the threads hold
    // references to them.
    std::vector<Slot> slots(count);
    std::mutex mutex;
    std::condition_variable partReady; // the writer waits for the next part of the file in order
    std::condition_variable partTaken; // the workers wait for the writer to catch up
    size_t next = 0;
    size_t written = 0;
    const auto work = [&] {
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock lock(mutex);
                // Files are handed out in order, at most ahead past the writer: with 4 threads,
                // file 8 waits until file 0 is done. The file the writer waits for is therefore
                // taken before any later one, so workers held up by full slots cannot block it.
                partTaken.wait(lock, [&] { return next >= count || next < written + ahead; });
                if (next >= count)
                    return;
                i = next++;
            }
            Slot &slot = slots[i];
            const ReportSink hand = [&](const QByteArray &part) {
                if (part.isEmpty())
                    return;
                std::unique_lock lock(mutex);
                // The limit is tested before the part is added, so a slot may pass it by one part;
                // a part larger than the limit still gets through.
                partTaken.wait(lock, [&] { return slot.bytes < heldBytes; });
                slot.parts.push_back(part);
                slot.bytes += part.size();
                partReady.notify_one();
            };
            // The answer turns true when the writer reaches this file, so a text can begin with
            // small batches on one thread and go on with large ones on several.
            Scanned scanned = scanOne(files[qsizetype(i)], format, named, hand, [&slot] { return slot.written.load(); });
            {
                std::lock_guard lock(mutex);
                slot.scanned = std::move(scanned);
                slot.done = true;
            }
            partReady.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(work);
    for (size_t i = 0; i < count; ++i) {
        Slot &slot = slots[i];
        slot.written = true;
        std::unique_lock lock(mutex);
        for (;;) {
            // The parts are looked at before done: a finished file may still have some waiting,
            // and the loop ends only when none are left.
            partReady.wait(lock, [&] { return slot.done || !slot.parts.empty(); });
            if (slot.parts.empty())
                break;
            QByteArray part = std::move(slot.parts.front());
            slot.parts.pop_front();
            slot.bytes -= part.size();
            partTaken.notify_all();
            // The lock is let go while the sink writes, so that slow output does not stop the
            // workers from adding parts.
            lock.unlock();
            sink(part);
            lock.lock();
        }
        const Scanned scanned = std::move(slot.scanned);
        // Raised under the lock, as the workers read it in their wait. Both kinds of waiting share
        // partTaken, hence notify_all.
        ++written;
        lock.unlock();
        partTaken.notify_all();
        tell(scanned);
    }
    for (std::thread &worker : workers)
        worker.join();
    return failed;
}

// Turns the names into the bytes the file system uses, which is what the other overload opens.
int scanFiles(const QStringList &files, ReportFormat format, int threads, const ReportSink &sink,
              const std::function<void(const QString &)> &error)
{
    QList<QByteArray> names;
    names.reserve(files.size());
    for (const QString &file : files)
        names += QFile::encodeName(file);
    return scanFiles(names, format, threads, sink, error);
}

// Reads the arguments, runs the scan to standard output and returns the exit code: 0 when every
// file was read, 1 for an unknown option, a failed file or a failed write. Options hold for all
// files wherever they stand, and the last format given wins.
int runScanner(const QList<QByteArray> &arguments)
{
    const char usage[] = "usage: ladomer-scan [--json | --json-lines] [FILE...]";
    ReportFormat format = ReportFormat::Plain;
    QList<QByteArray> files;
    bool options = true;
    for (const QByteArray &argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--json") {
            format = ReportFormat::Json;
        } else if (options && argument == "--json-lines") {
            format = ReportFormat::JsonLines;
        } else if (options && (argument == "--help" || argument == "-h")) {
            std::printf("%s\n", usage);
            // A lone "-" is not an option but the name for standard input, hence the test of the
            // size below.
            return 0;
        } else if (options && argument.startsWith('-') && argument.size() > 1) {
            std::fprintf(stderr, "ladomer-scan: unknown option %s (%s)\n", qPrintable(shownFileName(argument)), usage);
            return 1;
        } else {
            files += argument;
        }
    }
    if (files.isEmpty())
        files += QByteArray("-");
    const ReportSink out = [](const QByteArray &part) { std::fwrite(part.constData(), 1, size_t(part.size()), stdout); };
    const auto report = [](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); };
    const int failed = scanFiles(files, format, 0, out, report);
    // The results of fwrite are not looked at one by one; the stream remembers a failure, and
    // flushing brings out one still waiting in its buffer.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        report(QStringLiteral("ladomer-scan: cannot write the report"));
        return 1;
    }
    return failed > 0 ? 1 : 0;
}

} // namespace scansion
