// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/LineBreaks.h"

namespace {

constexpr bool isForeignBreak(char16_t c)
{
    switch (c) {
    case u'\r':
    case u'\v':
    case u'\f':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

} // namespace

bool hasForeignLineBreaks(const QString &text)
{
    for (const QChar c : text) {
        if (isForeignBreak(c.unicode()))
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
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            continue; // the '\n' of CR LF follows
        out += isForeignBreak(c) ? QChar(u'\n') : QChar(c);
    }
    return out;
}
