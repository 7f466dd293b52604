// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Scan.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace scansion {

// The metre in a poet's words: "ямб, 4-стопный", "вольный ямб", "дольник",
// "размер не определён" (lower case, to stand inside a sentence).
QString metreWords(Metre metre, int feet, bool variableFeet);

// The verdict written stanza by stanza, for a caller that holds its stanzas
// elsewhere: the same line as verdictLine() gives.
class VerdictWriter final
{
public:
    // firstLine: where the stanza stands now, which its scan may no longer say.
    void add(const StanzaScan &stanza, int firstLine);
    QString line(Metre metre, int feet, bool variableFeet) const;

private:
    QStringList m_schemes;
    int m_stanzas = 0;
    bool m_rhymes = false;
    std::vector<int> m_off;
    int m_offCount = 0;
};

// The verdict on a whole text as one line for the information pane: the metre,
// the rhyme scheme stanza by stanza, and the lines off the metre (counted, the
// first few by number from 1). Empty for a text without a line of verse.
QString verdictLine(const TextScan &text);

// One line of the scheme pane: the pattern with "—" for a stressed syllable,
// "∪" for an unstressed one and "?" for one not known, then the rhyme letter.
QString schemeText(const LineVerdict &line);

} // namespace scansion

namespace scansion {

// Why a line is off its metre, as the window tells a poet pointing at it:
// «ударение на 3-м слоге, по размеру безударном», «5 стоп вместо 4»; several
// reasons joined by "; ", empty for a line that keeps its metre.
QString offReason(const LineVerdict &line, Metre metre);

// A number with its noun in the right form: feetWords(4) is «4 стопы».
QString feetWords(int feet);
QString syllablesWords(int syllables);

// The caret's line in a poet's words: «строка 112: 9 слогов, ∪—∪—∪—∪—∪, 4 стопы,
// рифма со строкой 110», lines numbered from 1; partner 0 for no rhyme partner.
QString lineDescription(const LineVerdict &line, int number, int partner);

} // namespace scansion
