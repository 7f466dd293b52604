// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Scan.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace scansion {

class ScanCache;

// The scheme of one text as it is edited: every line's own scan (from the
// cache) and every stanza's verdict. An edit replaces a run of lines; only
// those lines are scanned, and only the stanzas they touch are decided again.
// It is the one record of the text's lines for the scheme: how many the text
// has, how many are read (from the first, the rest waiting for readMore()),
// and which marks each line needs (revision()).
class LiveScheme final
{
public:
    explicit LiveScheme(ScanCache &cache);
    LiveScheme(const LiveScheme &) = delete;
    LiveScheme &operator=(const LiveScheme &) = delete;

    // Where the text of a line (by its index as the text stands) can be read
    // again. With one, the scheme lets go of the scans of the lines of decided
    // stanzas, keeping only their verdicts, and reads a line again (through the
    // cache) when its stanza is decided anew or its scan is asked for: a long
    // verse then costs its verdicts, not its scans. Without one, every scan is kept.
    void setTextSource(std::function<QString(int line)> source);

    // The lines whose verdicts were decided anew, in the indexes after the edit.
    struct Change
    {
        int first = 0;
        int count = 0;
    };

    // Lines [first, first + removed) give way to inserted; out-of-range parts
    // are clamped to the lines there are. An edit that reaches lines not read
    // yet is deferLines().
    Change replaceLines(int first, int removed, const QStringList &inserted);
    // Lines [first, first + removed) give way to added lines that are not
    // read: every line from first on waits to be read again.
    void deferLines(int first, int removed, int added);
    // The text's next unread lines, read.
    Change readMore(const QStringList &lines);
    // Forgets every line; the text has textLines lines, none of them read.
    void clear(int textLines = 0);

    // Holds every stanza decided from now on to a metre and, above 0, a number
    // of feet, as the poet chose them; Metre::None gives each stanza its own.
    void holdTo(Metre metre, int feet);
    Metre heldMetre() const { return m_heldMetre; }
    int heldFeet() const { return m_heldFeet; }

    // Lines read, from the text's first.
    int lineCount() const { return int(m_lines.size()); }
    // Lines of the text, read or not.
    int textLines() const { return lineCount() + m_unread; }
    // What the line's marks are drawn from: a number that changes whenever its
    // verdict may have (never -1, 0 for a blank line or one not read).
    int revision(int line) const;
    // The line's verdict in its stanza; nullptr for a blank line or beyond the end.
    const LineVerdict *verdict(int line) const;
    // The line's own scan; with a text source it may be read again, and then
    // stays valid until the next edit.
    const LineScan *lineScan(int line) const;
    // The most syllables any line has.
    int widestLine() const;
    // Lines read only in their first ScanCache::longestLine characters, and
    // the first of them (-1 for none).
    int cutLines() const { return m_cutLines; }
    int firstCutLine() const;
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
    StanzaPlace stanzaPlace(int line) const;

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
    // What the scheme keeps of a line: its scan while it may be needed, and
    // what the width and the notes need without it.
    struct Line
    {
        std::shared_ptr<const LineScan> scan;
        int syllables = 0;
        bool blank = true;
        bool cut = false;
    };

    struct Stanza
    {
        int first = 0;
        int count = 0;
        StanzaScan scan;
        quint64 stamp = 0;        // new whenever the stanza's lines or verdict change
        bool provisional = false; // waiting for its own decision
    };

    void countWidth(const Line &line, int delta);
    Line lineFor(std::shared_ptr<const LineScan> scan);
    // The line's scan, read again through the cache where it was let go.
    const LineScan *scanOf(int line);
    void hold(Line &line, std::shared_ptr<const LineScan> scan);
    // Lets go of the scans of lines [first, first + count), where a text
    // source can give them back; a long stanza's lines keep theirs.
    void letGo(int first, int count);
    // Reads lines [from, to) of a long stanza (its own indexes) in its metre,
    // with the lines within reach of them whose rhymes may change.
    Change readAround(Stanza &stanza, int from, int to);
    Change edit(int first, int removed, const QStringList &inserted);
    Change editLongStanza(std::vector<Stanza>::iterator stanza, int first, int removed, int added);
    Stanza provisionalStanza(int first, int count, std::vector<Stanza> &old, int editFirst, int editRemoved,
                             int editAdded);
    std::vector<Stanza>::iterator stanzaAtOrAfter(int line);
    std::vector<Stanza>::const_iterator stanzaAt(int line) const;

    ScanCache &m_cache;
    std::vector<Line> m_lines;
    std::function<QString(int)> m_source;
    qsizetype m_held = 0; // lines holding their scan
    std::vector<Stanza> m_stanzas; // in line order, none overlapping
    std::vector<int> m_linesBySyllables;
    int m_unread = 0; // lines of the text after the read ones
    int m_cutLines = 0;
    quint64 m_stamps = 0;
    Metre m_heldMetre = Metre::None;
    int m_heldFeet = 0;
};

} // namespace scansion
