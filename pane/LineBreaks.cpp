// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/LineBreaks.h"

#include "scansion/TextLines.h"

#include <algorithm>

// Finds and rewrites line breaks by the engine's rule; this scan lets normalizeLineBreaks hand
// back text without foreign breaks before it builds a copy.
bool hasForeignLineBreaks(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char('\n') && scansion::isLineBreak(c.unicode()))
            return true;
    }
    return false;
}

QString normalizeLineBreaks(QString text)
{
    if (!hasForeignLineBreaks(text))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const qsizetype length = scansion::lineBreakAt(text, i);
        out += length > 0 ? QChar(u'\n') : text.at(i);
        // CR LF is stepped over whole, giving one '\n'; length 0 must still advance by one.
        i += std::max<qsizetype>(length, 1);
    }
    return out;
}
