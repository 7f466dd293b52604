// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Scan.h"
#include "scansion/Verdict.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace scansion {

enum class ReportFormat { Plain, Json };

using ReportSink = std::function<void(const QByteArray &)>;

// Writes a text's scan while it is read, stanza by stanza, so that memory stays
// bounded by the longest stanza and not by the text. The plain form gives one
// line a verse line (count, pattern, rhyme letter, '!' off the metre, text, by
// tabs), a blank line for a blank one and "= metre feet scheme" after each
// stanza; the JSON form one object on one line, its stanzas first and the
// whole text's metre after them, since that is known only at the end.
class ReportWriter final
{
public:
    // fileName names the text in the report (the "file" field, the plain
    // form's heading); a null one leaves it out.
    ReportWriter(ReportFormat format, const QString &fileName, ReportSink sink);

    // One line of the text, without its line end.
    void addLine(QStringView line);
    // Writes what is left; call once after the last line.
    void finish();

private:
    void writeStanza();
    void flushLong();

    ReportFormat m_format;
    ReportSink m_sink;
    QByteArray m_buffer;
    std::vector<LineScan> m_stanza;
    TextVerdict m_verdict;
    VerdictWriter m_words; // the verdict in words, as the window gives it
    int m_line = 0;
    int m_stanzas = 0;
};

// The report of UTF-8 text; a text that is not valid UTF-8 gets no report and
// the message "invalid UTF-8 on line N" is returned instead (empty on success).
QString reportText(const QByteArray &utf8, ReportFormat format, const QString &fileName, const ReportSink &sink);

// Scans files on up to threads threads (0: every core) and writes each
// file's report through sink in the order given. A file that cannot be read
// or is not UTF-8 gets one line through error and no report; returns the
// number of such files.
int scanFiles(const QStringList &files, ReportFormat format, int threads, const ReportSink &sink,
              const std::function<void(const QString &)> &error);

// The command line of ladomer-scan (arguments without the program's name):
// "[--json] [FILE...]", standard input without FILE. Returns the exit code.
int runScanner(const QStringList &arguments);

} // namespace scansion
