// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace scansion {

// espeak-ng's Russian rules as a guess for a word the dictionary lacks. The
// library is started once, on first use, and used by one thread at a time.
class EspeakStress final
{
public:
    // The index of the vowel espeak-ng stresses in a key (NFC, lower case, no
    // marks) of the given number of vowels; -1 where it gives none, its reading
    // does not match the word's vowels one for one, or espeak-ng is missing.
    static int stress(QStringView key, int vowels);

    // Whether espeak-ng and its Russian voice could be started.
    static bool available();
};

} // namespace scansion
