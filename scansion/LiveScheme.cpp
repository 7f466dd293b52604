/*
 * Keeps the scans of a text's lines, the stanzas between its blank lines and a count of lines by
 * width in step while the text is edited. replaceLines() does the work: it swaps the line scans,
 * drops the stanzas around the edit, splits that region again and decides its stanzas in parallel.
 * Stanzas further down only have their first line shifted, so the line numbers inside their scans
 * may be out of date; the readers go by Stanza::first instead.
 */
#include "scansion/LiveScheme.h"

#include "scansion/Parallel.h"
#include "scansion/ScanCache.h"
#include "scansion/Verdict.h"

#include <algorithm>

namespace scansion {

namespace {

// Widths past this many syllables all count as this many.
constexpr int maxCountedSyllables = 256;

} // namespace

// The cache is held by reference and must outlive this object.
LiveScheme::LiveScheme(ScanCache &cache)
    : m_cache(cache)
{
}

void LiveScheme::countWidth(const LineScan &line, int delta)
{
    if (line.blank)
        return;
    // The cap applies alike when a line is added and when it is removed, so a line of 300
    // syllables enters and leaves the same slot, 256.
    const int syllables = std::min(line.words.syllables, maxCountedSyllables);
    if (int(m_linesBySyllables.size()) <= syllables)
        m_linesBySyllables.resize(size_t(syllables) + 1, 0);
    m_linesBySyllables[size_t(syllables)] += delta;
}

int LiveScheme::widestLine() const
{
    // Slots emptied by removed lines stay in the vector, so the search goes down to the first one
    // in use. With no lines, or only blank ones, the answer is 0.
    for (int i = int(m_linesBySyllables.size()) - 1; i >= 0; --i)
        if (m_linesBySyllables[size_t(i)] > 0)
            return i;
    return 0;
}

std::vector<LiveScheme::Stanza>::iterator LiveScheme::stanzaAtOrAfter(int line)
{
    // The first stanza whose last line is at or after the given line.
    return std::lower_bound(m_stanzas.begin(), m_stanzas.end(), line,
                            [](const Stanza &s, int l) { return s.first + s.count - 1 < l; });
}

void LiveScheme::clear()
{
    m_lines.clear();
    m_stanzas.clear();
    m_linesBySyllables.clear();
}

LiveScheme::Change LiveScheme::replaceLines(int first, int removed, const QStringList &inserted)
{
    const int count = lineCount();
    // first is clamped before removed, whose upper limit depends on it; a first beyond the end
    // appends.
    first = std::clamp(first, 0, count);
    removed = std::clamp(removed, 0, count - first);
    const int added = int(inserted.size());
    const int delta = added - removed;

    // 1. The lines' own scans.
    if (added > 64)
        m_cache.scanAll(inserted);
    // The old widths come off while m_lines still holds the old scans.
    for (int i = first; i < first + removed; ++i)
        countWidth(*m_lines[size_t(i)], -1);
    std::vector<std::shared_ptr<const LineScan>> scans;
    scans.reserve(size_t(added));
    for (const QString &text : inserted) {
        scans.push_back(m_cache.scan(text));
        countWidth(*scans.back(), +1);
    }
    const auto at = m_lines.begin() + first;
    // The overlap is overwritten in place and only the difference moves the tail: with 3 lines
    // removed and 5 added, 3 are replaced and 2 inserted.
    const int kept = std::min(removed, added);
    std::move(scans.begin(), scans.begin() + kept, at);
    if (added > removed)
        m_lines.insert(at + kept, std::make_move_iterator(scans.begin() + kept),
                       std::make_move_iterator(scans.end()));
    else
        m_lines.erase(at + kept, at + removed);

    // 2. The stanzas the edit touches: those with a line in it or next to it,
    // since a line that stops or starts being blank joins or splits stanzas.
    auto from = stanzaAtOrAfter(first - 1);
    auto to = from;
    while (to != m_stanzas.end() && to->first <= first + removed)
        ++to;
    int regionStart = first;
    int regionEnd = first + removed; // in the old indexes
    if (from != to) {
        regionStart = std::min(regionStart, from->first);
        regionEnd = std::max(regionEnd, (to - 1)->first + (to - 1)->count);
    }
    // The region's end is never before the end of the removed lines, so the whole change in length
    // falls ahead of it.
    regionEnd += delta;
    auto next = m_stanzas.erase(from, to);
    for (auto it = next; it != m_stanzas.end(); ++it)
        it->first += delta;

    // 3. The region split again at its blank lines, each stanza decided anew.
    std::vector<Stanza> decided;
    std::vector<std::vector<const LineScan *>> lines;
    std::vector<const LineScan *> current;
    // Runs one step past the region: its end counts as a blank line, which closes the last stanza
    // without reading m_lines there.
    for (int i = regionStart; i <= regionEnd; ++i) {
        const bool blank = i == regionEnd || m_lines[size_t(i)]->blank;
        if (!blank) {
            current.push_back(m_lines[size_t(i)].get());
            continue;
        }
        if (!current.empty()) {
            decided.push_back({i - int(current.size()), int(current.size()), {}});
            lines.push_back(std::move(current));
            current.clear();
        }
    }
    // Each call writes only its own element and neither vector changes size meanwhile, so no lock
    // is needed. The raw pointers stay good because m_lines owns the scans.
    forEachInParallel(int(decided.size()), [&](int s) {
        decided[size_t(s)].scan = scanStanza(lines[size_t(s)], decided[size_t(s)].first);
    });
    // next still marks the gap left by the erase, as only elements were changed since; inserting
    // there keeps the stanzas in line order.
    m_stanzas.insert(next, std::make_move_iterator(decided.begin()),
                     std::make_move_iterator(decided.end()));

    m_cache.trim(qsizetype(m_lines.size()));
    // The range covers whole stanzas, not just the edit: one line with words put inside a lone
    // stanza of four gives {0, 5}.
    return {regionStart, regionEnd - regionStart};
}

// Unlike verdict(), this gives a scan for a blank line too.
const LineScan *LiveScheme::lineScan(int line) const
{
    if (line < 0 || line >= lineCount())
        return nullptr;
    return m_lines[size_t(line)].get();
}

const LineVerdict *LiveScheme::verdict(int line) const
{
    const auto it = std::lower_bound(m_stanzas.begin(), m_stanzas.end(), line,
                                     [](const Stanza &s, int l) { return s.first + s.count - 1 < l; });
    // The stanza found starts below the line, so the line is blank or negative.
    if (it == m_stanzas.end() || it->first > line)
        return nullptr;
    // The place within the stanza does not change when the stanza moves, so no renumbering is
    // needed here.
    const size_t index = size_t(line - it->first);
    return index < it->scan.lines.size() ? &it->scan.lines[index] : nullptr;
}

TextScan LiveScheme::textScan() const
{
    std::vector<StanzaScan> stanzas;
    stanzas.reserve(m_stanzas.size());
    for (const Stanza &stanza : m_stanzas) {
        stanzas.push_back(stanza.scan);
        StanzaScan &copy = stanzas.back();
        // Lines below an inserted or removed line have moved since their stanza was decided.
        if (copy.firstLine != stanza.first) {
            for (LineVerdict &line : copy.lines)
                line.line += stanza.first - copy.firstLine;
            copy.firstLine = stanza.first;
        }
    }
    return summarise(std::move(stanzas));
}

} // namespace scansion

namespace scansion {

QString LiveScheme::verdictLine() const
{
    TextVerdict metre;
    VerdictWriter writer;
    // The writer gets stanza.first because the scan's own firstLine may be out of date. The metre
    // is asked for only after every stanza has been added.
    for (const Stanza &stanza : m_stanzas) {
        metre.add(stanza.scan);
        writer.add(stanza.scan, stanza.first);
    }
    return writer.line(metre.metre(), metre.feet(), metre.variableFeet());
}

} // namespace scansion
