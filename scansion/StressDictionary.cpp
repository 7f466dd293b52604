/*
 * Keeps the stress table as one block of bytes and answers word lookups straight from it, without
 * unpacking it into objects. The bytes come from a file or from the program's resources and go
 * through fromData(), which checks header, checksum and entries in turn before it sets the
 * pointers that lookups use. Entries are sorted and front-coded in blocks: each holds how many
 * bytes it shares with the key before it, then the rest. lookup() turns a word into the table's
 * one-byte letter codes; findEncoded() picks a block by binary search and walks it. Neither checks
 * bounds in the table, so a change of layout must be made in fromData() and findEncoded() alike.
 */
#include "scansion/StressDictionary.h"

#include "scansion/StressTableFormat.h"

#include <QFile>
#include <QResource>

#include <algorithm>
#include <cstring>

namespace scansion {

namespace {

const char resourcePath[] = ":/ladomer/stress.table";

// Low byte first, built byte by byte, so neither the machine's byte order nor the alignment of p
// matters: 01 02 00 00 gives 1 + 2 * 256 = 513.
std::uint32_t read32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
           | std::uint32_t(p[3]) << 24;
}

std::uint64_t read64(const std::uint8_t *p)
{
    return std::uint64_t(read32(p)) | std::uint64_t(read32(p + 4)) << 32;
}

// Byte order, and where one key begins the other, the shorter comes first. fromData() proves the
// table sorted by this very order and findEncoded() searches by it, so the two must go on sharing
// it.
int compareKeys(const std::uint8_t *a, int aLength, const std::uint8_t *b, int bLength)
{
    const int common = std::min(aLength, bLength);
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

StressDictionary StressDictionary::fromData(QByteArray data)
{
    StressDictionary dictionary;
    // Set before the checks, so that an early return leaves an empty dictionary with a reason;
    // only the end of the function clears it.
    dictionary.m_error = damaged(QStringLiteral("неверный формат"));
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.constData());
    const std::size_t size = std::size_t(data.size());
    if (size < table::headerSize || std::memcmp(bytes, table::magic, sizeof table::magic) != 0)
        return dictionary;
    const std::uint32_t entries = read32(bytes + 8);
    const std::uint32_t blockCount = read32(bytes + 12);
    const std::uint32_t dataSize = read32(bytes + 16);
    const std::uint32_t maxKey = read32(bytes + 20);
    const std::uint64_t sum = read64(bytes + 24);
    // Worked out in 64 bits: blockCount * 4 can pass 32 bits and would wrap to a plausible size.
    // The subtraction below can't go under zero, as size was held against headerSize above.
    const std::uint64_t bodySize = std::uint64_t(blockCount) * 4 + dataSize;
    // A key of at most 255 bytes fits the 256-byte buffers here and in the lookup. At least one
    // block must exist, because findEncoded() reads block 0 without asking.
    if (bodySize != size - table::headerSize || maxKey > 255 || blockCount == 0
        || std::uint64_t(blockCount) * table::blockEntries < entries)
        return dictionary;
    if (table::checksum(bytes + table::headerSize, size - table::headerSize) != sum) {
        dictionary.m_error = damaged(QStringLiteral("контрольная сумма не сходится"));
        return dictionary;
    }

    // Every entry is checked once here, so that a lookup can trust the table.
    const std::uint8_t *offsets = bytes + table::headerSize;
    const std::uint8_t *blocks = offsets + std::size_t(blockCount) * 4;
    std::uint8_t previous[256];
    int previousLength = 0;
    std::uint32_t seen = 0;
    for (std::uint32_t b = 0; b < blockCount; ++b) {
        const std::uint32_t begin = read32(offsets + 4 * b);
        const std::uint32_t end = b + 1 < blockCount ? read32(offsets + 4 * (b + 1)) : dataSize;
        // An empty block is refused, so each block has a first key for the binary search to read.
        if (begin >= end || end > dataSize)
            return dictionary;
        std::uint32_t at = begin;
        int inBlock = 0;
        while (at < end) {
            // The shortest entry start worth reading is three bytes: shared length, suffix length
            // and variant count.
            if (end - at < 3 || ++inBlock > table::blockEntries)
                return dictionary;
            const int shared = blocks[at];
            const int suffix = blocks[at + 1];
            // A block's first entry shares nothing, so its key can be read without the block
            // before it. The last test leaves room for the two lengths, the suffix and the count
            // byte after it.
            if ((inBlock == 1 && shared != 0) || shared > previousLength || suffix == 0
                || shared + suffix > int(maxKey) || end - at < std::uint32_t(3 + suffix))
                return dictionary;
            std::uint8_t key[256];
            std::memcpy(key, previous, size_t(shared));
            std::memcpy(key + shared, blocks + at + 2, size_t(suffix));
            const int length = shared + suffix;
            int vowels = 0;
            for (int i = 0; i < length; ++i) {
                if (table::codeLetter(key[i]) == 0)
                    return dictionary;
                vowels += table::isVowelCode(key[i]) ? 1 : 0;
            }
            // The previous key is carried over from block to block, so the order is strict through
            // the whole table and a duplicate key is refused too. The binary search and the early
            // stop in findEncoded() depend on this.
            if (seen > 0 && compareKeys(previous, previousLength, key, length) >= 0)
                return dictionary;
            at += 2 + std::uint32_t(suffix);
            const int count = blocks[at];
            if (count == 0 || count > table::maxVariants || end - at < std::uint32_t(1 + count))
                return dictionary;
            for (int i = 1; i <= count; ++i) {
                const std::uint8_t stress = blocks[at + std::uint32_t(i)];
                // The masked value is a vowel's index from 0, so a key with two vowels may hold 0
                // or 1. The mark for no stress is passed over first, as it stands for no index.
                const int vowel = stress & table::stressMask;
                if (stress == table::noStress)
                    continue;
                if (vowel >= vowels)
                    return dictionary;
            }
            at += 1 + std::uint32_t(count);
            std::memcpy(previous, key, size_t(length));
            previousLength = length;
            ++seen;
        }
    }
    if (seen != entries)
        return dictionary;

    // The pointers are taken from the array's final home. A QByteArray shares its buffer when
    // copied or moved, so they hold when the dictionary is returned. constData() matters: data()
    // would detach and copy raw resource bytes.
    dictionary.m_data = std::move(data);
    const auto *kept = reinterpret_cast<const std::uint8_t *>(dictionary.m_data.constData());
    dictionary.m_blockOffsets = kept + table::headerSize;
    dictionary.m_blocks = dictionary.m_blockOffsets + std::size_t(blockCount) * 4;
    dictionary.m_entries = entries;
    dictionary.m_blockCount = blockCount;
    dictionary.m_dataSize = dataSize;
    dictionary.m_maxKey = maxKey;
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
    // The path replaces the finer reason from fromData(), so the message tells the user which file
    // to look at.
    if (!dictionary.isValid())
        dictionary.m_error = damaged(path);
    return dictionary;
}

const StressDictionary &StressDictionary::shared()
{
    // A function-local static: built once, on first use, safely across threads.
    static const StressDictionary dictionary = [] {
        // An empty variable counts as unset. A set one is final: if its file fails, the error
        // stands and the resource is not tried.
        const QString overridePath = qEnvironmentVariable("LADOMER_STRESS_TABLE");
        if (!overridePath.isEmpty())
            return fromFile(overridePath);
        const QResource resource(QString::fromLatin1(resourcePath));
        // Compressed bytes can't be searched in place, so they are read through QFile, which
        // unpacks them. A missing resource goes the same way and gets the not-found message.
        if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
            return fromFile(QString::fromLatin1(resourcePath));
        // The table stays where the resource compiler put it: no copy.
        return fromData(QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                                qsizetype(resource.size())));
    }();
    return dictionary;
}

bool StressDictionary::lookup(QStringView key, std::vector<TableStress> &stresses) const
{
    stresses.clear();
    // No entries also means an invalid dictionary, whose pointers are null. The length test keeps
    // the key inside encoded.
    if (m_entries == 0 || key.isEmpty() || key.size() > qsizetype(m_maxKey))
        return false;
    std::uint8_t encoded[256];
    const int length = int(key.size());
    for (int i = 0; i < length; ++i) {
        encoded[i] = table::letterCode(char32_t(key[i].unicode()));
        if (encoded[i] == 0)
            return false;
    }
    return findEncoded(encoded, length, stresses);
}

bool StressDictionary::findEncoded(const std::uint8_t *key, int length,
                                   std::vector<TableStress> &stresses) const
{
    // The last block whose first key is not after the key.
    std::uint32_t low = 0;
    std::uint32_t high = m_blockCount;
    // The block sought stays within low up to but not including high. With 5 blocks the first
    // middle is 2, and then either 0–1 or 2–4 remain. A key before the whole table ends at block
    // 0, where the walk stops at the first entry.
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        const std::uint8_t *first = m_blocks + read32(m_blockOffsets + 4 * middle);
        if (compareKeys(first + 2, first[1], key, length) <= 0)
            low = middle;
        else
            high = middle;
    }
    const std::uint32_t begin = read32(m_blockOffsets + 4 * low);
    const std::uint32_t end = low + 1 < m_blockCount ? read32(m_blockOffsets + 4 * (low + 1)) : m_dataSize;
    std::uint8_t current[256];
    std::uint32_t at = begin;
    while (at < end) {
        const int shared = m_blocks[at];
        const int suffix = m_blocks[at + 1];
        // current still holds the key before, so only its tail is overwritten: after "abcd",
        // shared 2 with suffix "xy" gives "abxy". This is why a block is walked from its start.
        std::memcpy(current + shared, m_blocks + at + 2, size_t(suffix));
        const int currentLength = shared + suffix;
        at += 2 + std::uint32_t(suffix);
        const int count = m_blocks[at];
        const int order = compareKeys(current, currentLength, key, length);
        if (order == 0) {
            for (int i = 1; i <= count; ++i) {
                const std::uint8_t stress = m_blocks[at + std::uint32_t(i)];
                TableStress found;
                found.vowel = stress == table::noStress ? -1 : (stress & table::stressMask);
                found.rule = stress != table::noStress && (stress & table::ruleFlag) != 0;
                stresses.push_back(found);
            }
            return true;
        }
        // Keys ascend, so once one is past the word, the word is not in the table.
        if (order > 0)
            return false;
        at += 1 + std::uint32_t(count);
    }
    return false;
}

} // namespace scansion
