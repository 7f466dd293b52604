// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The praise file's bytes, whatever an editor or a disk left in them.
#include "speech/PraiseList.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    const QStringList phrases = PraiseList::decode(bytes);
    for (const QString &phrase : phrases) {
        // A phrase is one line of the file.
        if (phrase.contains(QLatin1Char('\n')) || phrase.contains(QLatin1Char('\r')))
            std::abort();
    }
    return 0;
}
