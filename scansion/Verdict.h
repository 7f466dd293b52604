// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Scan.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace scansion {

// How the lines of a stanza or a part of a text keep their feet (ictuses in
// dolnik and taktovik): all alike (4), alternating regularly (4-3, 4-4-4-3),
// or freely (3–6).
struct FeetShape
{
    enum class Kind { None, Fixed, Alternating, Free };
    Kind kind = Kind::None;
    std::vector<int> pattern; // Fixed: one number; Alternating: one period of it
    int low = 0;              // Free: the shortest and the longest line
    int high = 0;

    bool operator==(const FeetShape &other) const
    {
        return kind == other.kind && pattern == other.pattern && low == other.low && high == other.high;
    }
};

// The shape of a stanza's feet, line by line (0 for a line without them).
FeetShape feetShape(const std::vector<int> &feet);

// The metre in a poet's words, lower case to stand inside a sentence:
// "ямб, 4-стопный", "дактиль, 4-3-стопный", "ямб вольный, 3–6-стопный",
// "дольник, 3-иктный", "размер не определён".
QString metreWords(Metre metre, const FeetShape &shape);

// The same for a whole stanza or text of one metre and its common feet;
// variableFeet without the lines' own feet gives "ямб вольный".
QString metreWords(Metre metre, int feet, bool variableFeet);

// One stanza's metre in those words, from its lines' feet; a stanza of one
// line of verse, or of two in no metre, has too few lines to tell, and says so.
QString stanzaMetreWords(const StanzaScan &stanza);

// The rhyme scheme of one stanza in a poet's words, with its letters:
// "онегинская строфа AbAbCCddEffEgg", "перекрёстная рифмовка AbAb",
// "парная рифмовка AABB", "опоясывающая рифмовка AbbA", "рифмовка aBaB-",
// "рифм нет" for a stanza whose lines rhyme with none.
QString rhymeWords(QStringView scheme);

// The name of a stanza form its scheme has, for the scanner's report: "onegin",
// "octave", "cross", "couplets", "enclosing", "tail", or "" for none of them.
const char *rhymeFormName(QStringView scheme);

// A part of a text in one metre, for the scanner's report.
struct MetrePart
{
    int firstLine = 0; // indexes in the whole text, blank lines included
    int lastLine = 0;
    Metre metre = Metre::None;
    FeetShape shape;
    int lines = 0;     // lines of verse in it
    QString words;     // as metreWords() names it
};

// The verdict written stanza by stanza, for a caller that holds its stanzas
// elsewhere (or lets each go once it is written): the same line as
// verdictLine() gives.
class VerdictWriter final
{
public:
    // caretLine (an index in the text, blank lines included) picks the stanza
    // whose rhyme scheme is named where the stanzas differ; -1 for none.
    explicit VerdictWriter(int caretLine = -1);

    // firstLine: where the stanza stands now, which its scan may no longer say.
    void add(const StanzaScan &stanza, int firstLine);

    // The line for the information pane.
    QString line() const;
    // The text's metre alone, as the line starts: "Ямб, 4-стопный",
    // "Строки 1–24: хорей 4-стопный; 25–40: ямб 4-стопный".
    QString metreSentence() const;
    // The scheme all stanzas share (of two lines or more), or empty where they differ.
    QString commonScheme() const;
    // The parts of the text by metre, in order (at most a few hundred kept).
    const std::vector<MetrePart> &parts() const;

private:
    void addPart(std::vector<MetrePart> &parts, const StanzaScan &stanza, const std::vector<int> &feet,
                 int firstVerse, int lastVerse, int verse);

    std::vector<MetrePart> m_parts;
    std::vector<MetrePart> m_shortParts; // of stanzas of two lines
    int m_moreParts = 0; // parts beyond those kept
    int m_moreShortParts = 0;
    int m_stanzas = 0;
    int m_verseLines = 0;
    bool m_rhymes = false;
    QString m_scheme;        // the first stanza's scheme of two lines or more
    bool m_oneScheme = true;
    int m_schemeStanzas = 0;
    int m_caretLine = -1;
    QString m_caretScheme; // the scheme of the stanza at m_caretLine
    bool m_caretFound = false;
    std::vector<int> m_off;
    int m_offCount = 0;
};

// The verdict on a whole text as one line for the information pane: the metre
// (of each part where it changes), the rhyme scheme (of the stanza at
// caretLine where stanzas differ) and the lines off the metre (counted, the
// first few by number from 1). Empty for a text without a line of verse.
QString verdictLine(const TextScan &text, int caretLine = -1);

// A scheme with its letters by first appearance (aBaB for xYxY), '-' kept;
// without keepCase all in upper case.
QString canonicalScheme(QStringView scheme, bool keepCase);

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
