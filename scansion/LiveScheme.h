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

    int lineCount() const { return int(m_lines.size()); }
    // The line's verdict in its stanza; nullptr for a blank line or beyond the end.
    const LineVerdict *verdict(int line) const;
    const LineScan *lineScan(int line) const;
    // The most syllables any line has.
    int widestLine() const;
    int stanzaCount() const { return int(m_stanzas.size()); }

    // The whole text's verdict, line numbers as they stand now.
    TextScan textScan() const;
    // The same as verdictLine(textScan()), without copying the stanzas.
    QString verdictLine() const;

private:
    struct Stanza
    {
        int first = 0;
        int count = 0;
        StanzaScan scan;
    };

    void countWidth(const LineScan &line, int delta);
    std::vector<Stanza>::iterator stanzaAtOrAfter(int line);

    ScanCache &m_cache;
    std::vector<std::shared_ptr<const LineScan>> m_lines;
    std::vector<Stanza> m_stanzas; // in line order, none overlapping
    std::vector<int> m_linesBySyllables;
};

} // namespace scansion
