// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Rhyme.h"
#include "scansion/stress/Words.h"

#include <QString>
#include <QStringView>

#include <map>
#include <vector>

namespace scansion {

enum class Metre { None, Iamb, Trochee, Dactyl, Amphibrach, Anapaest, Dolnik, Taktovik };

// "iamb", "trochee", "dactyl", "amphibrach", "anapaest", "dolnik", "taktovik", "none".
const char *metreName(Metre metre);

enum class Clausula { None, Masculine, Feminine, Dactylic, Hyperdactylic };

// "m", "f", "d", "h", or "" for a line without stress.
const char *clausulaName(Clausula clausula);

// What one line is on its own, whatever stanza it stands in: the unit that the
// window caches by line text.
struct LineScan
{
    QString text;
    LineWords words;
    bool blank = true; // no letters at all: a stanza break
    // Not verse: a line in angle or square brackets, or a speaker's name in
    // capitals, which stays in its stanza but out of the metre.
    bool outsideMetre = false;
};

LineScan scanLine(QStringView line);

// A word's stress as decided in the context of its stanza.
struct ResolvedWord
{
    int word = 0;   // index into LineScan::words.words
    int stress = -1; // vowel index within the word, -1 for unknown or unstressed
    StressSource source = StressSource::None;
};

struct LineVerdict
{
    int line = 0;               // index of the line in the whole text, blank lines included
    int syllables = 0;
    std::vector<int> stress;    // stressed syllables, indexes within the line
    QString pattern;            // one character a syllable: '/' stressed, '-' not, '?' unknown
    bool fits = true;           // the line keeps the stanza's metre
    std::vector<int> off;       // syllables that break it
    int feet = 0;               // feet of this line in the stanza's metre (0 where none)
    int expectedFeet = 0;       // the feet the stanza holds the line to where they differ, else 0
    QChar rhyme = QLatin1Char('-');
    Clausula clausula = Clausula::None;
    std::vector<ResolvedWord> words;
};

struct StanzaScan
{
    int firstLine = 0;
    Metre metre = Metre::None;
    int feet = 0;              // feet of the stanza; with variableFeet, the most common
    bool variableFeet = false; // the lines differ in feet (free iambs)
    QString rhymeScheme;       // one letter a line, as in LineVerdict::rhyme
    std::vector<LineVerdict> lines;
};

struct TextScan
{
    Metre metre = Metre::None;
    int feet = 0;
    bool variableFeet = false;
    std::vector<StanzaScan> stanzas;
};

// Decides a stanza from its lines' own scans; firstLine is the index of its
// first line in the whole text. severalThreads as for scanStanzaIn().
StanzaScan scanStanza(const std::vector<const LineScan *> &lines, int firstLine, bool severalThreads = false);

// The same lines read in a metre already known: scanStanza() once the metre is
// chosen. Each line's reading needs only the metre and the lines within
// rhymeReach of it. With several threads a long stanza's lines are read in
// parts at once, to the same verdict.
StanzaScan scanStanzaIn(const std::vector<const LineScan *> &lines, int firstLine, Metre metre,
                        bool severalThreads = false);

// What the stanzas around a stanza say of its metre: the poem's metre and
// feet so far, or its neighbours'.
struct MetreHint
{
    Metre metre = Metre::None;
    int feet = 0; // 0: the stanza's own
};

// What a stanza read on its own says of its metre, as a hint for the next.
MetreHint metreHint(const std::vector<const LineScan *> &lines);

// scanStanza() judged against the hint first: the stanza takes the hinted
// metre unless that breaks clearly more of its lines than its own metre does
// (one broken line in a quatrain keeps the poem's iamb), and a stanza whose
// lines have no steady number of feet of their own is held to the hint's.
StanzaScan scanStanza(const std::vector<const LineScan *> &lines, int firstLine, const MetreHint &hint,
                      bool severalThreads = false);

// The stanzas of one text decided together: each on its own, then against the
// metre of the whole and its neighbours', and held to the feet the poem keeps
// in each place of its stanzas (4-3-4-3 in every quatrain) or throughout.
std::vector<StanzaScan> scanStanzas(const std::vector<std::vector<const LineScan *>> &stanzas,
                                    const std::vector<int> &firstLines);

// Holds a stanza's lines to a number of feet: a line of verse with other feet
// is off the metre, with expectedFeet saying what it should have.
void holdToFeet(StanzaScan &stanza, int feet);

// The same with a number of feet for each line (0: no number for that line).
void holdToFeet(StanzaScan &stanza, const std::vector<int> &feet);

// The rhyming part of a line as its stanza read it.
RhymeKey lineRhyme(const LineScan &line, const LineVerdict &verdict);

// Splits a text into lines (scansion/TextLines.h) and at blank lines into
// stanzas, and decides each, then the whole.
TextScan scanText(QStringView text);

// The whole text's verdict from its stanzas' verdicts.
TextScan summarise(std::vector<StanzaScan> stanzas);

// The whole text's metre gathered stanza by stanza, for a caller that lets each
// stanza go once it is written: summarise() without keeping the stanzas.
class TextVerdict final
{
public:
    void add(const StanzaScan &stanza);

    Metre metre() const;
    int feet() const;
    bool variableFeet() const;

private:
    struct Tally
    {
        int lines = 0;
        int variableLines = 0;
        std::map<int, int> linesByFeet;
    };
    std::map<Metre, Tally> m_tallies;
    int m_lines = 0;
};

} // namespace scansion
