// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/TextLines.h"

#include <algorithm>
#include <utility>

namespace scansion {

// i must lie within the text. For CR LF the answer at the CR covers both characters, so a caller
// that steps on by it doesn't meet the LF as a second break.
qsizetype lineBreakAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (!isLineBreak(c))
        return 0;
    return c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
}

void forEachLine(QStringView text, const std::function<void(QStringView)> &line)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = lineBreakAt(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        line(text.sliced(start, i - start));
        i += length;
        start = i;
    }
    // "a\n\nb\n" gives "a", "" and "b": after the final break start equals the size, so no empty
    // line follows.
    if (start < text.size())
        line(text.sliced(start));
}

bool Utf8Lines::add(QByteArrayView piece, const LineSink &line)
{
    if (m_stopped || m_fault != Fault::None)
        return false;
    m_position += piece.size();
    if (m_carry.isEmpty())
        return cut(piece, false, line);
    // joined must outlive the call, since cut() works on a view of it. The carry is emptied first
    // because cut() may fill it again.
    const QByteArray joined = m_carry + piece.toByteArray();
    m_carry.clear();
    return cut(joined, false, line);
}

bool Utf8Lines::finish(const LineSink &line)
{
    if (m_stopped || m_fault != Fault::None)
        return false;
    if (!m_carry.isEmpty()) {
        // With last set, cut() carries nothing over: an unfinished character at the end is kept in
        // the line byte by byte.
        const QByteArray rest = std::exchange(m_carry, QByteArray());
        if (!cut(rest, true, line))
            return false;
    }
    return m_length == 0 || endLine(line);
}

bool Utf8Lines::cut(QByteArrayView piece, bool last, const LineSink &line)
{
    const auto *p = reinterpret_cast<const unsigned char *>(piece.data());
    const qsizetype n = piece.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        // Remembers a CR across pieces: its line was already ended, so an LF that comes first in
        // the next piece is dropped and does not make an empty line.
        if (m_afterCr) {
            m_afterCr = false;
            if (b == '\n') {
                start = ++i;
                continue;
            }
        }
        if (b == 0) {
            append(piece.sliced(start, i - start));
            m_fault = Fault::NulByte;
            return false;
        }
        qsizetype breakLength = 0;
        qsizetype step = 1;
        if (b < 0x80) {
            breakLength = isLineBreak(b) ? 1 : 0;
        } else if (b >= 0xC2 && b <= 0xF4) {
            // The breaks beyond ASCII are whole characters: decode to compare.
            const qsizetype need = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            // The character goes on in the next piece. What stands before it is stored now, and
            // its own bytes wait in m_carry.
            if (i + need > n && !last) {
                append(piece.sliced(start, i - start));
                m_carry = piece.sliced(i).toByteArray();
                return m_fault == Fault::None;
            }
            // Takes the payload bits: E2 80 A8 gives 2, then 0x80, then 0x2028, a line separator.
            // A broken sequence leaves k short of need and passes one byte at a time, unjudged.
            char32_t c = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            qsizetype k = 1;
            for (; k < need && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k)
                c = (c << 6) | (p[i + k] & 0x3F);
            if (k == need) {
                step = need;
                breakLength = isLineBreak(c) ? need : 0;
            }
        }
        if (breakLength == 0) {
            i += step;
            continue;
        }
        append(piece.sliced(start, i - start));
        if (m_fault != Fault::None || !endLine(line))
            return false;
        m_afterCr = b == '\r';
        i += breakLength;
        start = i;
    }
    append(piece.sliced(start, n - start));
    return m_fault == Fault::None;
}

void Utf8Lines::append(QByteArrayView bytes)
{
    // The length counts all bytes while m_line stops at its limit; endLine() tells a cut line by
    // the difference.
    m_length += bytes.size();
    if (m_line.size() < maxLineBytes)
        m_line.append(bytes.first(std::min(bytes.size(), maxLineBytes - m_line.size())));
    if (m_number == 0 && m_length > maxFirstLineBytes)
        m_fault = Fault::NoLineBreak;
}

bool Utf8Lines::endLine(const LineSink &line)
{
    Line done;
    done.number = m_number;
    done.length = m_length;
    done.cut = m_length > m_line.size();
    qsizetype end = m_line.size();
    if (done.cut && end > 0) {
        // Cut before a character the limit split.
        qsizetype lead = end - 1;
        // Steps back over at most three continuation bytes to the character's first byte. If the
        // last byte kept is D0, which needs two, the line ends one byte earlier.
        while (lead > 0 && end - lead < 4 && (uchar(m_line[lead]) & 0xC0) == 0x80)
            --lead;
        const uchar b = uchar(m_line[lead]);
        const qsizetype need = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (lead + need > end)
            end = lead;
    }
    // A view into m_line, good only during the call: the sink must copy what it wants to keep.
    done.bytes = QByteArrayView(m_line).first(end);
    const bool more = line(done);
    m_line.truncate(0); // keeps its room for the next line
    m_length = 0;
    ++m_number;
    m_stopped = !more;
    return more;
}

} // namespace scansion
