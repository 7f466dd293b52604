// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/PaneFont.h"

#include <QFontDatabase>
#include <QRawFont>

// Finds a font able to draw accented Cyrillic: withAccents() keeps the given font if
// drawsAccents() accepts it, else tries fixed-pitch or proportional families in order.
bool drawsAccents(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Cyrillic);
    return raw.isValid() && raw.supportsCharacter(QChar(0x0301)) && raw.supportsCharacter(QChar(0x044f));
}

QFont withAccents(const QFont &font)
{
    if (drawsAccents(font))
        return font;
    const QStringList families = font.fixedPitch() || font.styleHint() == QFont::TypeWriter
        ? QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"), QStringLiteral("FreeMono")}
        : QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("FreeSans")};
    for (const QString &family : families) {
        // The copy keeps size, weight and slant; only the family changes.
        QFont candidate = font;
        candidate.setFamilies({family});
        if (drawsAccents(candidate))
            return candidate;
    }
    // With no family accepted, the font returns unchanged, still without accents.
    return font;
}
