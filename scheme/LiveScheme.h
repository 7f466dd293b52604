// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Scan.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace scansion {

class ScanCache;

// The scheme of one text as it is edited: every line's own scan (from the
// cache) and every stanza's verdict. An edit replaces a run of lines; only
// those lines are scanned, and only the stanzas they touch are decided again.
class LiveScheme final
{
public:
    explicit LiveScheme(ScanCache &cache);
    LiveScheme(const LiveScheme &) = delete;
    LiveScheme &operator=(const LiveScheme &) = delete;

    // The lines whose verdicts were decided anew, in the indexes after the edit.
    struct Change
    {
        int first = 0;
        int count = 0;
    };

    // Lines [first, first + removed) give way to inserted; out-of-range parts
    // are clamped to the lines there are.
    Change replaceLines(int first, int removed, const QStringList &inserted);
    void clear();

    // Holds every stanza decided from now on to a metre and, above 0, a number
    // of feet, as the poet chose them; Metre::None gives each stanza its own.
    void holdTo(Metre metre, int feet);
    Metre heldMetre() const { return m_heldMetre; }
    int heldFeet() const { return m_heldFeet; }

    int lineCount() const { return int(m_lines.size()); }
    // The line's verdict in its stanza; nullptr for a blank line or beyond the end.
    const LineVerdict *verdict(int line) const;
    const LineScan *lineScan(int line) const;
    // The most syllables any line has.
    int widestLine() const;
    int stanzaCount() const { return int(m_stanzas.size()); }

    // The stanza a line stands in: its index, its lines as they stand now and
    // its verdict (whose own line numbers may lag behind); no scan beyond any stanza.
    struct StanzaPlace
    {
        int index = -1;
        int first = 0;
        int count = 0;
        const StanzaScan *scan = nullptr;
    };
    StanzaPlace stanzaAt(int line) const;

    // A stanza of more lines than this is not decided anew on every edit: the
    // lines an edit touches are read in the stanza's metre as it stands, the
    // rhymes about them found again, and the stanza keeps that provisional
    // verdict until its own decision (decide()) is applied.
    static constexpr int longStanza = 160;

    // What deciding a long stanza off the edit path needs, held apart from the
    // scheme so that it can be decided on another thread while edits go on.
    struct Deferred
    {
        quint64 stamp = 0; // the stanza as it stood; 0 for nothing to decide
        int first = 0;
        std::vector<std::shared_ptr<const LineScan>> lines;
        // On several threads: while nobody types, as in the first scan; else
        // on one, so that the keystrokes keep the other cores.
        bool parallel = false;
        Metre metre = Metre::None; // the metre held to, as holdTo() gave it
        int feet = 0;
    };
    // The first stanza whose verdict is provisional.
    Deferred nextDeferred() const;
    // Safe from any thread: the stanza's own verdict.
    static StanzaScan decide(const Deferred &job);
    // Takes the decision unless the stanza has been edited since it was asked
    // for; false for a stale decision, which is dropped.
    bool applyDeferred(quint64 stamp, StanzaScan scan);
    // Decides every provisional stanza here and now.
    void decideAll();
    // Lines of stanzas whose verdict is provisional.
    int provisionalLines() const;

    // The whole text's verdict, line numbers as they stand now.
    TextScan textScan() const;
    // The same as verdictLine(textScan(), caretLine), without copying the stanzas.
    QString verdictLine(int caretLine = -1) const;

private:
    struct Stanza
    {
        int first = 0;
        int count = 0;
        StanzaScan scan;
        quint64 stamp = 0;        // new whenever the stanza's lines change
        bool provisional = false; // waiting for its own decision
    };

    void countWidth(const LineScan &line, int delta);
    // Reads lines [from, to) of a long stanza (its own indexes) in its metre,
    // with the lines within reach of them whose rhymes may change.
    Change readAround(Stanza &stanza, int from, int to);
    Change editLongStanza(std::vector<Stanza>::iterator stanza, int first, int removed, int added);
    Stanza provisionalStanza(int first, int count, std::vector<Stanza> &old, int editFirst, int editRemoved,
                             int editAdded);
    std::vector<Stanza>::iterator stanzaAtOrAfter(int line);

    ScanCache &m_cache;
    std::vector<std::shared_ptr<const LineScan>> m_lines;
    std::vector<Stanza> m_stanzas; // in line order, none overlapping
    std::vector<int> m_linesBySyllables;
    quint64 m_stamps = 0;
    Metre m_heldMetre = Metre::None;
    int m_heldFeet = 0;
};

} // namespace scansion
