// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace scansion {

// Whether the scanner's arguments ask for rhymes (--rhymes).
bool asksForRhymes(const QStringList &arguments);

// ladomer-scan --rhymes [--limit N] [--json] [--names] WORD... | -
// One line a word: the word, a tab, its rhymes best first separated by spaces;
// with --json one object a line with each rhyme's stress and degree.
int runRhymes(const QStringList &arguments);

} // namespace scansion
