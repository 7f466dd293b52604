// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The words of one line and their stress: any text, valid UTF-16 or not.
#include "scansion/stress/Words.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Feeds arbitrary UTF-16 units to splitLine and analyseLine and aborts when their results disagree
// or break a rule. Both must give the same words, keys and syllable total, and one pass over the
// words keeps a running end and syllable count against which the next word is checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The division drops an odd last byte: 5 bytes give 2 characters.
    const QString line(reinterpret_cast<const QChar *>(data), qsizetype(size / sizeof(QChar)));

    const scansion::LineWords split = scansion::splitLine(line);
    const scansion::LineWords words = scansion::analyseLine(line);
    if (words.words.size() != split.words.size() || words.syllables != split.syllables)
        std::abort();
    int syllables = 0;
    int end = 0;
    for (size_t i = 0; i < words.words.size(); ++i) {
        // After words of 2 and 1 syllables, the next one must have firstSyllable 3.
        const scansion::Word &word = words.words[i];
        // Words stand in the line in order, apart, and hold their vowels.
        if (word.key != split.words[i].key || word.start < end || word.length < 1
            || word.start + word.length > line.size() || word.firstSyllable != syllables)
            std::abort();
        // Vowel positions count from the start of the line, not of the word.
        for (const int position : word.vowelPositions) {
            if (position < word.start || position >= word.start + word.length)
                std::abort();
        }
        // A candidate's vowel is an index among the word's own vowels: 0 to 2 in a word of three
        // syllables.
        for (const scansion::StressCandidate &candidate : word.candidates) {
            if (candidate.vowel < 0 || candidate.vowel >= word.syllables()
                || candidate.source == scansion::StressSource::None)
                std::abort();
        }
        if (word.syllables() == 0 && !word.candidates.empty())
            std::abort();
        end = word.start + word.length;
        syllables += word.syllables();
    }
    if (syllables != words.syllables)
        std::abort();
    return 0;
}
