// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// How many characters of the line are Russian vowel letters (а е ё и о у ы э ю я
// and their capitals); each occurrence counts once. The line is counted in its
// composed form (NFC), however it was written.
int CountSyllables(QStringView line);

// The line without its leading and trailing characters of code 32 or less
// (blanks and control characters). The no-break space stays.
QStringView trimLine(QStringView line);

// What the count pane shows for one text line: its syllable count in decimal,
// or nothing for a line that is empty once trimmed.
QString countText(QStringView line);
