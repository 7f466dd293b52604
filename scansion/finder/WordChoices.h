// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Rhyme.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace scansion {

class RhymeFinder;
class Thesaurus;

// A word offered to the poet, with what is needed to judge it at a glance.
struct WordChoice
{
    QString word;      // as it would be written into the verse
    int vowel = -1;    // its stressed vowel, -1 where unknown
    int syllables = 0;
    RhymeDegree degree = RhymeDegree::None; // for a rhyme
    bool fits = false; // fits the syllables left, or keeps the line in the metre
    bool form = false; // another form of the word itself, not a synonym
};

// The syllables the line being written still needs to be as long as the line
// whose word it rhymes with; -1 where that tells nothing (the same line, or
// the line already as long).
int syllablesLeft(QStringView rhymedLine, QStringView lineBeforeCaret);

// Rhymes for a word, best first, exact ones before approximate ones; with
// syllables left (> 0), those of that length first in each group.
std::vector<WordChoice> rhymeChoices(const RhymeFinder &finder, QStringView word, int syllablesLeft, int limit = 100);

struct SynonymChoices
{
    QString word;            // the word as the line has it
    std::vector<WordChoice> words;
    bool metreKnown = false; // the stanza has a metre to keep
    bool lineOff = false;    // the line breaks it as it stands
};

// Synonyms of the word at [start, start + length) of line `line` of a stanza,
// put into the word's form, those that keep the line in the stanza's metre
// first; on a line off the metre, the word's own forms that would mend it too.
SynonymChoices synonymChoices(const RhymeFinder &finder, Thesaurus &thesaurus, const QStringList &stanza,
                              int line, int start, int length, int limit = 60);

} // namespace scansion
