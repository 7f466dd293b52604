// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <vector>

namespace scansion {

// What putting the poet's stress on a vowel changes in a line: the accent marks
// to remove and where to write U+0301, as indexes into the line as it stands.
struct StressToggle
{
    bool valid = false;       // false where there is no vowel to stress
    std::vector<int> removed; // marks to delete, in ascending order
    int insertAt = -1;        // where U+0301 goes, -1 to write none
};

// The toggle for the vowel at position (a character index under the pointer,
// or the caret, which may stand just after the vowel): mark that vowel and
// unmark the rest of its word, or unmark it if it is marked already. A
// position between vowels takes the nearest vowel before it in the word, else
// the nearest after it.
StressToggle toggleStress(QStringView line, int position);

} // namespace scansion
