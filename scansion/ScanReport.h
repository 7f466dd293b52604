// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Scan.h"
#include "scansion/Verdict.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace scansion {

// Plain: a line a verse line. Json: one object for the whole text. JsonLines:
// one object a stanza, then one for the whole text, each on a line of its own.
enum class ReportFormat { Plain, Json, JsonLines };

using ReportSink = std::function<void(const QByteArray &)>;
// Whether a text is to be read on several threads, asked before each batch of
// its lines, so that a caller can give the cores to the text it is writing out.
using SeveralThreads = std::function<bool()>;

// Writes a text's scan while it is read, stanza by stanza, so that memory stays
// bounded whatever the text's length. The plain form gives one line a verse
// line (count, pattern, rhyme letter, '!' off the metre, text, by tabs, and
// "latin: " with the words read from Latin look-alikes where there are any),
// a blank line for a blank one and "= metre feet scheme" after each stanza;
// the JSON form one object on one line, its stanzas first and the whole text's
// metre after them, since that is known only at the end; the JSON Lines form
// each stanza's object as it is decided, then the text's.
//
// A stanza of more than longStanza lines (or longStanzaChars characters) is
// read in the metre of its first part and written in parts of that size, each
// with its own summary; a line's reading and rhyme see the lines within two
// rhyme reaches of it across a part's border, as in one stanza.
class ReportWriter final
{
public:
    static constexpr int longStanza = 4096;
    static constexpr qsizetype longStanzaChars = 512 * 1024;

    // fileName names the text in the report (the "file" field, the plain
    // form's heading); a null one leaves it out. Lines and stanzas are read a
    // few thousand lines at a time, on several threads while severalThreads
    // says so, to the same report.
    ReportWriter(ReportFormat format, const QString &fileName, ReportSink sink, SeveralThreads severalThreads = {});

    // One line of the text, without its line end; cut where only its start was read.
    void addLine(QStringView line, bool cut = false);
    // Writes what is left; call once after the last line.
    void finish();
    // Ends the report after the lines given so far, for a fault found in the
    // text; the JSON forms end with the message as "error".
    void fail(const QString &message);

private:
    struct Pending
    {
        LineScan scan;
        bool cut = false;
    };
    struct Unread
    {
        QString text;
        bool cut = false;
    };
    // A stanza ended, to be decided with the others of its batch.
    struct Ended
    {
        int firstLine = 0;
        std::vector<Pending> lines;
        int blanksAfter = 0;
        StanzaScan scan;
        QByteArray out; // its report
    };
    void readBatch();
    void take(LineScan scan, bool cut);
    void endStanza();
    void writeEnded();
    void writePart(bool last);
    void write(const StanzaScan &stanza, const Pending *lines, bool continued);
    void format(QByteArray &out, const StanzaScan &stanza, const Pending *lines, bool continued, bool first,
                bool parallel) const;
    void flushLong();

    ReportFormat m_format;
    ReportSink m_sink;
    SeveralThreads m_severalThreads;
    bool m_parallel = false; // this batch's answer
    QByteArray m_fileField; // "file":"…", for the JSON Lines objects
    QByteArray m_buffer;
    std::vector<Unread> m_batch;
    qsizetype m_batchChars = 0;
    std::vector<Ended> m_ended;
    std::vector<Pending> m_stanza;
    TextVerdict m_verdict;
    VerdictWriter m_words; // the verdict in words, as the window gives it
    int m_line = 0;     // the text's line m_stanza starts on
    int m_stanzas = 0;
    // A long stanza: its metre, the lines at m_stanza's front already written
    // (read again beside the next part) and their rhyme letters as written.
    std::optional<Metre> m_partMetre;
    int m_written = 0;
    QString m_writtenLetters;
    qsizetype m_chars = 0; // characters of the lines not yet written
};

// What scanning one text came to: empty error on success; notes say what the
// reader should know of a text that was scanned (an overlong line).
struct ScanOutcome
{
    QString error;
    QString note;
};

// Reads a text through read (bytes into the buffer, 0 at its end, -1 with
// errno on a failure), scans it and writes its report through sink. The text
// must be UTF-8; lines end as in scansion/TextLines.h, and each is read in
// its first ScanCache::longestLine characters, as the window reads it. A text that is not UTF-8, not text at all (a NUL
// byte, no line break in its first Utf8Lines::maxFirstLineBytes) or cannot be
// read gets a message; if that is found within its first holdBytes or its
// first line nothing is written, else the report of the lines before it is,
// ended as ReportWriter::fail() ends it.
using ReadBytes = std::function<qint64(char *, qint64)>;
constexpr qint64 holdBytes = 256 * 1024;
ScanOutcome reportInput(const ReadBytes &read, ReportFormat format, const QString &fileName, const ReportSink &sink,
                        const SeveralThreads &severalThreads = {});

// The same on text in memory.
ScanOutcome reportText(const QByteArray &utf8, ReportFormat format, const QString &fileName, const ReportSink &sink);

// A file's name as bytes, shown as well as it can be: UTF-8 as it is, other
// bytes as \xNN, control characters as '?'; "-" is standard input.
QString shownFileName(const QByteArray &name);

// Scans files (named by their bytes, "-" for standard input) on up to threads
// threads (0: every core) and writes each file's report through sink in the
// order given, in bounded memory (one file alone on every core is read on
// several threads). A file that cannot be read or is not UTF-8
// text gets one line through error; returns the number of such files. Notes
// go through error too, without counting.
int scanFiles(const QList<QByteArray> &files, ReportFormat format, int threads, const ReportSink &sink,
              const std::function<void(const QString &)> &error);
int scanFiles(const QStringList &files, ReportFormat format, int threads, const ReportSink &sink,
              const std::function<void(const QString &)> &error);

// The command line of ladomer-scan (arguments as given, without the program's
// name): "[--json | --json-lines] [FILE...]", standard input without FILE or
// for "-". Returns the exit code.
int runScanner(const QList<QByteArray> &arguments);

} // namespace scansion
