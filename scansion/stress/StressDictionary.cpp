// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/stress/StressDictionary.h"

#include "scansion/stress/StressTableFormat.h"

#include <QFile>
#include <QResource>

#include <algorithm>
#include <cstring>

namespace scansion {

namespace {

// Loads a binary stress table, verifies it, and answers two questions from it: the stresses of a
// whole word, and a guess from a word's ending. A table comes in by fromFile or shared, and both
// hand its bytes to fromData, which runs checkSection over the two sections before it stores them.
// Section::find then decodes the raw bytes without bounds checks, so it depends on the rules
// checkSection enforces: a change to one needs the matching change in the other. A table that
// fails leaves both sections empty and an error set, and lookups in it find nothing.
const char resourcePath[] = ":/ladomer/stress.table";

std::uint32_t read32(const std::uint8_t *p)
{
    // Joined byte by byte, so neither the host's byte order nor the alignment of p matters: 10 01
    // 00 00 (hex) gives 0x110, or 272. The casts come before the shifts to keep a high top byte
    // out of a signed int.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
           | std::uint32_t(p[3]) << 24;
}

std::uint64_t read64(const std::uint8_t *p)
{
    return std::uint64_t(read32(p)) | std::uint64_t(read32(p + 4)) << 32;
}

int compareKeys(const std::uint8_t *a, int aLength, const std::uint8_t *b, int bLength)
{
    const int common = std::min(aLength, bLength);
    // memcmp compares unsigned bytes, so the order is that of the letter codes. Where the common
    // part is equal, the shorter key comes first: lengths 2 and 3 give -1.
    const int order = common > 0 ? std::memcmp(a, b, size_t(common)) : 0;
    if (order != 0)
        return order;
    return aLength - bLength;
}

QString damaged(const QString &where)
{
    return QStringLiteral("Словарь ударений повреждён (%1): разбор ударений выключен.").arg(where);
}

} // namespace

namespace {

// What a section's values may be.
enum class SectionKind { Words, Endings };

// Checks one section whole: block bounds, sorted keys of the table's letters,
// values that name a vowel of their key. Reconstructs every key once.
bool checkSection(const std::uint8_t *offsets, const std::uint8_t *blocks, std::uint32_t entries,
                  std::uint32_t blockCount, std::uint32_t dataSize, std::uint32_t maxKey,
                  SectionKind kind)
{
    // Keys are rebuilt in 256-byte buffers here and in find, hence the limit of 255. A section
    // with entries must have a block, since find reads block 0 unasked. The product is taken in 64
    // bits so that a huge blockCount can't wrap; 17 entries need at least 2 blocks.
    if (maxKey > 255 || (blockCount == 0) != (entries == 0)
        || std::uint64_t(blockCount) * table::blockEntries < entries)
        return false;
    // Left uninitialised: shared may not exceed previousLength, which starts at 0, so no unset
    // byte is copied.
    std::uint8_t previous[256];
    int previousLength = 0;
    std::uint32_t seen = 0;
    for (std::uint32_t b = 0; b < blockCount; ++b) {
        const std::uint32_t begin = read32(offsets + 4 * b);
        const std::uint32_t end = b + 1 < blockCount ? read32(offsets + 4 * (b + 1)) : dataSize;
        // A block's end is the next one's begin, so this also makes the offsets strictly ascending
        // and leaves no block empty.
        if (begin >= end || end > dataSize)
            return false;
        std::uint32_t at = begin;
        int inBlock = 0;
        while (at < end) {
            if (end - at < 3 || ++inBlock > table::blockEntries)
                return false;
            const int shared = blocks[at];
            const int suffix = blocks[at + 1];
            // A block's first entry must share nothing, because find starts decoding at any block
            // with no key before it. The last test leaves room for the two length bytes, the
            // suffix and the count byte read below.
            if ((inBlock == 1 && shared != 0) || shared > previousLength || suffix == 0
                || shared + suffix > int(maxKey) || end - at < std::uint32_t(3 + suffix))
                return false;
            std::uint8_t key[256];
            std::memcpy(key, previous, size_t(shared));
            std::memcpy(key + shared, blocks + at + 2, size_t(suffix));
            const int length = shared + suffix;
            int vowels = 0;
            for (int i = 0; i < length; ++i) {
                if (table::codeLetter(key[i]) == 0)
                    return false;
                vowels += table::isVowelCode(key[i]) ? 1 : 0;
            }
            // Strictly ascending across block borders too, so there are no duplicates; find's
            // binary search and its early stop both need this order.
            if (seen > 0 && compareKeys(previous, previousLength, key, length) >= 0)
                return false;
            at += 2 + std::uint32_t(suffix);
            const int count = blocks[at];
            if (count == 0 || count > table::maxVariants || end - at < std::uint32_t(1 + count))
                return false;
            for (int i = 1; i <= count; ++i) {
                const std::uint8_t value = blocks[at + std::uint32_t(i)];
                // For a word of 3 vowels 0x82 passes (vowel 2 with ruleFlag) and 0x03 fails. An
                // ending's value counts from the word's end and may point before the ending
                // itself, so it is not held against the key's vowels here; guessByEnding compares
                // it with the whole word's.
                const bool fits = kind == SectionKind::Words
                                      ? value == table::noStress || (value & table::stressMask) < vowels
                                      : count == 1 && (value & table::stressMask) >= 1;
                if (!fits)
                    return false;
            }
            at += 1 + std::uint32_t(count);
            std::memcpy(previous, key, size_t(length));
            previousLength = length;
            ++seen;
        }
    }
    return seen == entries;
}

} // namespace

StressDictionary StressDictionary::fromData(QByteArray data)
{
    StressDictionary dictionary;
    // Set before the checks so that an early return hands back an invalid dictionary; it is
    // cleared once they have all passed.
    dictionary.m_error = damaged(QStringLiteral("неверный формат"));
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.constData());
    const std::size_t size = std::size_t(data.size());
    // The size comes first: the magic, section headers and checksum are read from these 48 bytes.
    if (size < table::headerSize || std::memcmp(bytes, table::magic, sizeof table::magic) != 0)
        return dictionary;
    Section sections[table::sectionCount];
    std::uint64_t bodySize = 0;
    for (int i = 0; i < table::sectionCount; ++i) {
        const std::uint8_t *header = bytes + table::sectionsOffset + table::sectionHeaderSize * size_t(i);
        sections[i].entries = read32(header);
        sections[i].blockCount = read32(header + 4);
        sections[i].dataSize = read32(header + 8);
        sections[i].maxKey = read32(header + 12);
        bodySize += std::uint64_t(sections[i].blockCount) * 4 + sections[i].dataSize;
    }
    // The sizes must fill the data exactly, with nothing cut off or left over: 2 blocks with 100
    // bytes of data, and empty endings, make 108 after the header. The endings may be empty, the
    // words may not.
    if (bodySize != size - table::headerSize || sections[0].entries == 0)
        return dictionary;
    if (table::checksum(bytes + table::headerSize, size - table::headerSize)
        != read64(bytes + table::checksumOffset)) {
        dictionary.m_error = damaged(QStringLiteral("контрольная сумма не сходится"));
        return dictionary;
    }
    // Every entry is checked once here, so that a lookup can trust the table.
    std::size_t at = table::headerSize;
    for (int i = 0; i < table::sectionCount; ++i) {
        Section &section = sections[i];
        section.blockOffsets = bytes + at;
        section.blocks = section.blockOffsets + std::size_t(section.blockCount) * 4;
        at += std::size_t(section.blockCount) * 4 + section.dataSize;
        if (!checkSection(section.blockOffsets, section.blocks, section.entries, section.blockCount,
                          section.dataSize, section.maxKey,
                          i == 0 ? SectionKind::Words : SectionKind::Endings))
            return dictionary;
    }

    // The pointers stay valid: QByteArray's move keeps its buffer.
    dictionary.m_data = std::move(data);
    // Copied after both sections have passed; until then maxKey stays 0, which makes lookup and
    // guessByEnding give up at once.
    dictionary.m_words = sections[0];
    dictionary.m_endings = sections[1];
    dictionary.m_error.clear();
    return dictionary;
}

StressDictionary StressDictionary::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        StressDictionary dictionary;
        dictionary.m_error = QStringLiteral("Словарь ударений не найден (%1): разбор ударений выключен.")
                                 .arg(path);
        return dictionary;
    }
    StressDictionary dictionary = fromData(file.readAll());
    // The path replaces the reason fromData gave, a checksum mismatch included.
    if (!dictionary.isValid())
        dictionary.m_error = damaged(path);
    return dictionary;
}

const StressDictionary &StressDictionary::shared()
{
    // A function-local static: built once, on first use, safely across threads.
    static const StressDictionary dictionary = [] {
        const QString overridePath = qEnvironmentVariable("LADOMER_STRESS_TABLE");
        // A variable set to an empty string counts as unset. A bad override file does not fall
        // back to the resource: its error stays for the life of the process.
        if (!overridePath.isEmpty())
            return fromFile(overridePath);
        const QResource resource(QString::fromLatin1(resourcePath));
        // A compressed resource exposes its packed bytes, so it is read through QFile, which
        // unpacks it into a buffer of its own.
        if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
            return fromFile(QString::fromLatin1(resourcePath));
        // The table stays where the resource compiler put it: no copy.
        return fromData(QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                                qsizetype(resource.size())));
    }();
    return dictionary;
}

namespace {

// The key in the table's letter codes; false for a letter outside them.
bool encodeKey(QStringView key, std::uint8_t *encoded)
{
    for (qsizetype i = 0; i < key.size(); ++i) {
        // The caller must have limited the key to the 256 bytes of encoded. Capitals and surrogate
        // halves have no code and end the encoding.
        encoded[i] = table::letterCode(char32_t(key[i].unicode()));
        if (encoded[i] == 0)
            return false;
    }
    return true;
}

} // namespace

bool StressDictionary::lookup(QStringView key, std::vector<TableStress> &stresses) const
{
    stresses.clear();
    std::uint8_t encoded[256];
    // The length is tested before encodeKey writes to the buffer.
    if (key.isEmpty() || key.size() > qsizetype(m_words.maxKey) || !encodeKey(key, encoded))
        return false;
    int count = 0;
    const std::uint8_t *values = m_words.find(encoded, int(key.size()), count);
    if (!values)
        return false;
    for (int i = 0; i < count; ++i) {
        TableStress found;
        // noStress is tested on the whole byte first, since its low bits would otherwise read as
        // vowel 63. So 0x3f gives -1, 0x81 vowel 1 by rule, and 0x42 an older stress on vowel 2.
        found.vowel = values[i] == table::noStress ? -1 : (values[i] & table::stressMask);
        found.rule = values[i] != table::noStress && (values[i] & table::ruleFlag) != 0;
        found.older = values[i] != table::noStress && (values[i] & table::olderFlag) != 0;
        stresses.push_back(found);
    }
    return true;
}

StressDictionary::EndingGuess StressDictionary::guessByEnding(QStringView key) const
{
    EndingGuess guess;
    std::uint8_t encoded[256];
    // An ending the table knows is shorter than its word.
    const int length = int(std::min(key.size() - 1, qsizetype(m_endings.maxKey)));
    // Also taken for an empty key (length -1) and for a table without endings (length 0).
    if (length < table::shortestEnding)
        return guess;
    // The ending backwards, as the section keeps it.
    if (!encodeKey(key.last(length), encoded))
        return guess;
    // Reversed, a shorter ending is a prefix of a longer one, so one buffer serves all lengths:
    // дорога gives агоро, tried at 5 letters, then 4, 3 and 2.
    std::reverse(encoded, encoded + length);
    int vowels = 0;
    for (const QChar c : key)
        vowels += table::isVowelCode(table::letterCode(char32_t(c.unicode()))) ? 1 : 0;
    for (int ending = length; ending >= table::shortestEnding; --ending) {
        int count = 0;
        const std::uint8_t *values = m_endings.find(encoded, ending, count);
        if (!values || count < 1)
            continue;
        const int fromEnd = values[0] & table::stressMask;
        // The stress would fall before the word's first vowel, so a shorter ending is tried.
        // Otherwise, with 3 vowels, a value of 1 gives index 2 and a value of 3 gives index 0.
        if (fromEnd > vowels)
            continue;
        guess.vowel = vowels - fromEnd;
        guess.ruleBetter = (values[0] & table::ruleFlag) != 0;
        return guess;
    }
    return guess;
}

const std::uint8_t *StressDictionary::Section::find(const std::uint8_t *key, int length, int &count) const
{
    if (entries == 0)
        return nullptr;
    // The last block whose first key is not after the key.
    std::uint32_t low = 0;
    std::uint32_t high = blockCount;
    // Blocks from high on start after the key. A block's first entry holds its key whole, past the
    // two length bytes, so it is compared in place. A key before the whole table leaves low at 0,
    // and the scan below stops at the first entry.
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        const std::uint8_t *first = blocks + read32(blockOffsets + 4 * middle);
        if (compareKeys(first + 2, first[1], key, length) <= 0)
            low = middle;
        else
            high = middle;
    }
    const std::uint32_t begin = read32(blockOffsets + 4 * low);
    const std::uint32_t end = low + 1 < blockCount ? read32(blockOffsets + 4 * (low + 1)) : dataSize;
    std::uint8_t current[256];
    std::uint32_t at = begin;
    while (at < end) {
        const int shared = blocks[at];
        const int suffix = blocks[at + 1];
        // Just the suffix is written; the shared prefix is still in current from the entry before,
        // so entries can't be skipped undecoded.
        std::memcpy(current + shared, blocks + at + 2, size_t(suffix));
        const int currentLength = shared + suffix;
        at += 2 + std::uint32_t(suffix);
        const int order = compareKeys(current, currentLength, key, length);
        if (order == 0) {
            count = blocks[at];
            // Points into the table's own bytes, so it is good as long as the dictionary's data.
            // On nullptr, count is left as it was.
            return blocks + at + 1;
        }
        if (order > 0)
            return nullptr;
        // at stands on the count byte: step over it and its values.
        at += 1 + std::uint32_t(blocks[at]);
    }
    return nullptr;
}

} // namespace scansion
