// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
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
    bool older = false; // an older or poetic stress of classical verse
};

// The stress dictionary compiled from festvox-ru and mueller7accent at build time
// (scansion/stress/StressTableFormat.h). Immutable once loaded, so lookups need no lock.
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
    int size() const { return int(m_words.entries); }

    // The table's stresses for a key (NFC, lower case, no accent marks), the
    // dictionary's own first; false for a word it lacks.
    bool lookup(QStringView key, std::vector<TableStress> &stresses) const;

    // A guess from the words of the dictionary that end as the key does, on
    // the longest ending the table knows (two to seven letters): the vowel
    // where most of them are stressed (vowel -1 for none), and whether
    // espeak-ng's rules read the words of that ending better than it does.
    struct EndingGuess
    {
        int vowel = -1;
        bool ruleBetter = false;
    };
    EndingGuess guessByEnding(QStringView key) const;

private:
    // One front-coded section of the table (scansion/stress/StressTableFormat.h).
    struct Section
    {
        const std::uint8_t *blockOffsets = nullptr;
        const std::uint8_t *blocks = nullptr;
        std::uint32_t entries = 0;
        std::uint32_t blockCount = 0;
        std::uint32_t dataSize = 0;
        std::uint32_t maxKey = 0;

        // The values of a key, or nullptr; count is set to their number.
        const std::uint8_t *find(const std::uint8_t *key, int length, int &count) const;
    };

    StressDictionary() = default;

    QByteArray m_data;
    Section m_words;
    Section m_endings;
    QString m_error;
};

} // namespace scansion
