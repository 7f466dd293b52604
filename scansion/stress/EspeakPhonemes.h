// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the stress out of espeak-ng's phoneme string for one Russian word,
// shared by the table converter and the program. Standard C++ only.
//
// The string is espeak-ng's own ASCII phoneme names separated by '_'
// ("z_a_m_'o_k"); the primary stress mark ' stands right before the stressed
// vowel, the secondary , likewise. "@-" is the short schwa espeak-ng puts
// between consonants (the "@-" of "b_@-_r"), not a vowel of the word.

#include <cstring>

namespace scansion::espeak {

struct PhonemeStress
{
    int vowels = 0;  // vowel phonemes in the string
    int stress = -1; // index of the first one with the primary mark, -1 without
};

inline bool isVowelPhoneme(const char *begin, const char *end)
{
    if (end - begin == 2 && begin[0] == '@' && begin[1] == '-')
        return false;
    for (const char *p = begin; p < end; ++p) {
        if (std::strchr("aeiouyAEIOUVY8@3", *p) && *p != '\0')
            return true;
    }
    return false;
}

inline PhonemeStress readPhonemes(const char *phonemes)
{
    PhonemeStress result;
    if (!phonemes)
        return result;
    const char *p = phonemes;
    while (*p) {
        while (*p == '_' || *p == ' ')
            ++p;
        const char *begin = p;
        while (*p && *p != '_' && *p != ' ')
            ++p;
        bool primary = false;
        const char *name = begin;
        while (name < p && (*name == '\'' || *name == ',')) {
            primary = primary || *name == '\'';
            ++name;
        }
        if (name < p && isVowelPhoneme(name, p)) {
            if (primary && result.stress < 0)
                result.stress = result.vowels;
            ++result.vowels;
        }
    }
    return result;
}

} // namespace scansion::espeak
