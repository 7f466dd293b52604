// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The count of one line: any text, valid UTF-16 or not.
#include "counting/Syllables.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line(reinterpret_cast<const QChar *>(data), qsizetype(size / sizeof(QChar)));

    const int count = CountSyllables(line);
    const QStringView trimmed = trimLine(line);
    if (count < 0 || count > line.size())
        std::abort();
    // Trimming removes only characters of code 32 or less, none of them a vowel.
    if (CountSyllables(trimmed) != count)
        std::abort();
    if (!trimmed.isEmpty() && (trimmed.front().unicode() <= 32 || trimmed.back().unicode() <= 32))
        std::abort();
    const QString shown = countText(line);
    if (shown.isEmpty() != trimmed.isEmpty())
        std::abort();
    if (!shown.isEmpty() && shown != QString::number(count))
        std::abort();
    return 0;
}
