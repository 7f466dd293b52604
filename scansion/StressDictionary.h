#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace scansion {

// One stress the table gives a word form.
struct TableStress
{
    int vowel = -1;     // index of the stressed vowel; -1 for a clitic without stress
    bool rule = false;  // espeak-ng's reading where it differs from the dictionary
};

// The stress dictionary compiled from festvox-ru at build time
// (scansion/StressTableFormat.h). Immutable once loaded, so lookups need no lock.
class StressDictionary final
{
public:
    // Checks the table whole; a damaged one gives an empty dictionary and an error.
    static StressDictionary fromData(QByteArray data);
    static StressDictionary fromFile(const QString &path);

    // The table the program ships, loaded on first use (thread-safe), from the
    // file named by LADOMER_STRESS_TABLE if that is set, else from the
    // program's resources.
    static const StressDictionary &shared();

    bool isValid() const { return m_error.isEmpty(); }
    // Why the table could not be used, in Russian, for the user.
    QString error() const { return m_error; }
    int size() const { return int(m_entries); }

    // The table's stresses for a key (NFC, lower case, no accent marks), the
    // dictionary's own first; false for a word it lacks.
    bool lookup(QStringView key, std::vector<TableStress> &stresses) const;

private:
    StressDictionary() = default;
    bool findEncoded(const std::uint8_t *key, int length, std::vector<TableStress> &stresses) const;

    QByteArray m_data;
    const std::uint8_t *m_blockOffsets = nullptr;
    const std::uint8_t *m_blocks = nullptr;
    std::uint32_t m_entries = 0;
    std::uint32_t m_blockCount = 0;
    std::uint32_t m_dataSize = 0;
    std::uint32_t m_maxKey = 0;
    QString m_error;
};

} // namespace scansion
