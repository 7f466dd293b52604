// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// A font that draws a poet's accent (U+0301) over its vowel: the one given
// where its own glyphs hold the accent, else a family of the same kind that
// does. A font without the accent leaves it to a fallback font, which cannot
// place it over the letter before it: it stands over the next cell instead.
QFont withAccents(const QFont &font);

// Whether the font's own glyphs (no fallback) hold the combining acute accent.
bool drawsAccents(const QFont &font);
