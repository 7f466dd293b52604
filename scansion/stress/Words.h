// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace scansion {

// Where a word's stress comes from, most trusted first.
enum class StressSource {
    None,         // no vowel, or nothing known
    Poet,         // the poet's own accent mark (U+0301 after the vowel; U+0300 is a secondary stress)
    Yo,           // the word has ё
    Monosyllable, // one vowel: stressed or not as the metre needs
    Dictionary,   // the stress dictionary
    Rule,         // a rule-based guess for a word the dictionary lacks
    Metre,        // chosen among several candidates by the metre of the stanza
};

// The name used in the scanner's output: "poet", "yo", "monosyllable",
// "dictionary", "rule", "metre" or "none".
const char *sourceName(StressSource source);

struct StressCandidate
{
    int vowel = -1; // index of the stressed vowel within the word
    StressSource source = StressSource::None;
    bool older = false; // an older or poetic stress (счастли́вый), which the metre may take even under ё
};

// One word of a line. Positions are UTF-16 indexes into the line as given
// (before normalisation), so that the window can mark the letters it shows.
struct Word
{
    QString key;                     // NFC, lower case, without accent marks
    int start = 0;                   // first character in the line
    int length = 0;                  // characters in the line, marks included
    std::vector<int> vowelPositions; // where each vowel stands in the line
    int firstSyllable = 0;           // index of the word's first vowel within the line
    // A word usually unstressed: a one-syllable preposition, conjunction or
    // particle (и, в, не...), or a part of a hyphenated compound that the
    // dictionary stresses elsewhere (нибудь in кто-нибудь).
    bool functionWord = false;
    bool hyphenated = false;         // joined by a hyphen to the word before it (кто-то)
    // Metrically weak: a word of two syllables or more that verse may leave
    // without stress (или, между, его, это), or the word after a stressed
    // proclitic (на́ зиму); after the poet's mark on a proclitic (за́ полдень)
    // it is a function word too, and goes without stress.
    bool weak = false;
    // Latin letters that look Cyrillic (He, caмыx, as OCR and keyboards mix
    // them up) are read as the Cyrillic letters they look like: key and vowels
    // are the Cyrillic word's.
    bool homoglyphs = false;
    std::vector<StressCandidate> candidates; // most trusted first; empty without a vowel

    int syllables() const { return int(vowelPositions.size()); }
};

struct LineWords
{
    std::vector<Word> words;
    int syllables = 0; // vowels of the whole line, by the count pass's rule after NFC
};

// Splits a line into words and their vowels, without stress. A Latin letter
// with a Cyrillic look-alike is read as that letter in a word that also holds
// Cyrillic letters, and so is a word of such letters alone next to a Cyrillic
// word («He мысля»); other Latin words (Poor Yorick) are no words of the line.
LineWords splitLine(QStringView line);

// Splits a line and gives every word its stress candidates; without a usable
// stress dictionary, none (see stressDictionaryError()).
LineWords analyseLine(QStringView line);

// Whether a one-syllable word (a key as in Word::key) is a preposition,
// conjunction or particle, usually unstressed in verse.
bool isFunctionWord(QStringView key);

// Whether a preposition or не takes the stress from the word after it in a
// known phrase (на́ зиму, не́ было, за́ руку).
bool isProcliticPhrase(QStringView proclitic, QStringView word);

// Why stress from the dictionary is off, for the user; empty while the
// dictionary is in use. Loads the dictionary if it is not loaded yet.
QString stressDictionaryError();

} // namespace scansion
