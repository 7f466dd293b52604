// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <functional>

namespace scansion {

// What ends a line, for the window and the scanner alike: line feed, carriage
// return (CR LF is one break), vertical tab, form feed, next line (U+0085),
// line separator (U+2028) and paragraph separator (U+2029).
constexpr bool isLineBreak(char32_t c)
{
    switch (c) {
    case U'\n':
    case U'\r':
    case U'\v':
    case U'\f':
    case U'\u0085':
    case U'\u2028':
    case U'\u2029':
        return true;
    default:
        return false;
    }
}

// The length of the line break at text[i]: 2 for CR LF, 1 for another break,
// 0 where the character ends no line.
qsizetype lineBreakAt(QStringView text, qsizetype i);

// Calls line() for each line of the text, without its break; a break at the
// very end starts no line.
void forEachLine(QStringView text, const std::function<void(QStringView)> &line);

// Cuts UTF-8 text, given in pieces of any size, into lines by the same rule,
// in bounded memory, and tells a file that is no text from one that is.
class Utf8Lines final
{
public:
    // A line is kept up to this many bytes (cut at a character), more than
    // the characters the engine reads of a line (ScanCache::longestLine);
    // the rest of it is skipped unread.
    static constexpr qsizetype maxLineBytes = 16 * 1024;
    // A text whose first line runs on this far is taken for no text at all.
    static constexpr qint64 maxFirstLineBytes = 4 * 1024 * 1024;

    struct Line
    {
        QByteArrayView bytes; // without its break; at most maxLineBytes
        qint64 number = 0;    // from 0
        qint64 length = 0;    // its whole length in bytes, the skipped part included
        bool cut = false;     // longer than maxLineBytes
    };
    enum class Fault { None, NulByte, NoLineBreak };

    // Returns false from line() to stop.
    using LineSink = std::function<bool(const Line &)>;

    // Cuts the lines the piece completes. False once a fault is found or line() stopped.
    bool add(QByteArrayView piece, const LineSink &line);
    // The last line, if the text does not end with a break.
    bool finish(const LineSink &line);

    Fault fault() const { return m_fault; }
    // The line the fault was found on, from 0.
    qint64 lineNumber() const { return m_number; }
    // Bytes taken so far.
    qint64 position() const { return m_position; }

private:
    bool cut(QByteArrayView piece, bool last, const LineSink &line);
    void append(QByteArrayView bytes);
    bool endLine(const LineSink &line);

    QByteArray m_line;
    QByteArray m_carry; // a character split between two pieces
    qint64 m_number = 0;
    qint64 m_length = 0;
    qint64 m_position = 0;
    bool m_afterCr = false;
    bool m_stopped = false;
    Fault m_fault = Fault::None;
};

} // namespace scansion
