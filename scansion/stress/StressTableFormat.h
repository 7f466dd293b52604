// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The layout of the compiled stress table, shared by the converter that writes
// it at build time and the reader in the program. Standard C++ only, so that
// the converter needs no Qt.
//
// All integers are little-endian.
//   header:  magic[8], u64 checksum, then for each of the two sections
//            u32 entries, u32 blocks, u32 dataSize, u32 maxKey
//   section: u32 blockOffset[blocks] (where each block starts in its data),
//            u8 data[dataSize] (the blocks)
// The sections follow the header in order: the words, then the endings.
// Keys are sorted by their letter codes and grouped into blocks of up to
// blockEntries; an entry is
//   u8 shared, u8 suffixLength, u8 suffix[suffixLength], u8 count, u8 value[count]
// where shared is the length of the prefix it has in common with the entry
// before it in the same block (0 for a block's first entry).
//
// Words: a key is a word form; a value is the index of its stressed vowel,
// or noStress for a word the dictionary gives no stress (a clitic); ruleFlag
// marks a stress that espeak-ng's rules give where they disagree with the
// dictionary, olderFlag an older or poetic stress of classical verse
// (счастли́вый, музы́ка), which the metre may take even under ё. The
// dictionary's variants come first, in the order of trust.
//
// Endings: a key is the end of dictionary words (shortestEnding to
// longestEnding letters, shorter than the word), written backwards, shared by
// at least endingWords words; its one value is where most of them are
// stressed, counted in vowels from the end (1 for the last vowel), with
// ruleFlag where espeak-ng's rules read those words right more often than
// that majority does. Only the endings that say something their one letter
// shorter ending does not are kept.
//
// checksum is FNV-1a (64 bits) over everything after the header.

#include <cstddef>
#include <cstdint>

namespace scansion::table {

inline constexpr char magic[8] = {'L', 'D', 'M', 'S', 'T', 'R', 'S', '4'};
inline constexpr std::size_t sectionHeaderSize = 4 * 4;
inline constexpr int sectionCount = 2;
inline constexpr std::size_t checksumOffset = 8;
inline constexpr std::size_t sectionsOffset = 16;
inline constexpr std::size_t headerSize = sectionsOffset + sectionCount * sectionHeaderSize;
inline constexpr int shortestEnding = 2;
inline constexpr int longestEnding = 7;
inline constexpr int endingWords = 3;
inline constexpr int blockEntries = 16;
inline constexpr std::uint8_t ruleFlag = 0x80;
inline constexpr std::uint8_t olderFlag = 0x40;
inline constexpr std::uint8_t stressMask = 0x3f;
inline constexpr std::uint8_t noStress = 0x3f;
inline constexpr int maxVariants = 8;

// Letter codes: а..я are 1..32, ё is 33, the hyphen is 34; 0 for anything else.
inline constexpr std::uint8_t letterCount = 34;

constexpr std::uint8_t letterCode(char32_t c)
{
    if (c >= U'а' && c <= U'я')
        return std::uint8_t(c - U'а' + 1);
    if (c == U'ё')
        return 33;
    if (c == U'-')
        return 34;
    return 0;
}

constexpr char32_t codeLetter(std::uint8_t code)
{
    if (code >= 1 && code <= 32)
        return char32_t(U'а' + code - 1);
    if (code == 33)
        return U'ё';
    if (code == 34)
        return U'-';
    return 0;
}

constexpr bool isVowelCode(std::uint8_t code)
{
    switch (codeLetter(code)) {
    case U'а': case U'е': case U'ё': case U'и': case U'о':
    case U'у': case U'ы': case U'э': case U'ю': case U'я':
        return true;
    default:
        return false;
    }
}

inline std::uint64_t checksum(const unsigned char *data, std::size_t size)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace scansion::table
