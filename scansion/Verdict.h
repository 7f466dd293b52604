#pragma once

#include "scansion/Scan.h"

#include <QString>

namespace scansion {

// The metre in a poet's words: "ямб, 4-стопный", "вольный ямб", "дольник",
// "размер не определён" (lower case, to stand inside a sentence).
QString metreWords(Metre metre, int feet, bool variableFeet);

// The verdict on a whole text as one line for the information pane: the metre,
// the rhyme scheme stanza by stanza, and the lines off the metre (counted, the
// first few by number from 1). Empty for a text without a line of verse.
QString verdictLine(const TextScan &text);

// One line of the scheme pane: the pattern with "—" for a stressed syllable,
// "∪" for an unstressed one and "?" for one not known, then the rhyme letter.
QString schemeText(const LineVerdict &line);

} // namespace scansion
