// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheme/LiveScheme.h"

#include "scansion/Metre.h"
#include "scansion/Parallel.h"
#include "scansion/ScanCache.h"
#include "scansion/Verdict.h"

#include <QThreadPool>

#include <algorithm>
#include <array>

namespace scansion {

namespace {

// Widths past this many syllables all count as this many.
constexpr int maxCountedSyllables = 256;

// A stanza's verdict in its own metre, or in the one the poet holds it to.
StanzaScan decideIn(const std::vector<const LineScan *> &lines, int first, bool parallel, Metre metre, int feet,
                    const MetreHint &hint = {})
{
    StanzaScan scan = metre != Metre::None ? scanStanzaIn(lines, first, metre, parallel)
                                           : scanStanza(lines, first, hint, parallel);
    if (metre != Metre::None && feet > 0) {
        scan.feet = feet;
        scan.variableFeet = false;
        holdToFeet(scan, feet);
    }
    return scan;
}

// Freeing the scans and verdicts of a long text (the window emptied) takes
// longer than a window may stop answering: lines past this many go on a
// worker thread to be freed.
constexpr size_t freedHere = 4096;

template <typename Lines>
void freeSoon(Lines &&lines)
{
    QThreadPool::globalInstance()->start([gone = std::forward<Lines>(lines)]() mutable { Lines().swap(gone); });
}

} // namespace

LiveScheme::LiveScheme(ScanCache &cache)
    : m_cache(cache)
{
}

void LiveScheme::setTextSource(std::function<QString(int line)> source)
{
    m_source = std::move(source);
}

LiveScheme::Line LiveScheme::lineFor(std::shared_ptr<const LineScan> scan)
{
    Line line;
    line.syllables = std::min(scan->words.syllables, maxCountedSyllables);
    line.blank = scan->blank;
    line.cut = ScanCache::isCut(*scan);
    line.scan = std::move(scan);
    ++m_held;
    return line;
}

void LiveScheme::hold(Line &line, std::shared_ptr<const LineScan> scan)
{
    if (!line.scan)
        ++m_held;
    line.scan = std::move(scan);
}

const LineScan *LiveScheme::scanOf(int index)
{
    Line &line = m_lines[size_t(index)];
    if (!line.scan)
        hold(line, m_cache.scan(m_source(index)));
    return line.scan.get();
}

void LiveScheme::letGo(int first, int count)
{
    if (!m_source)
        return;
    for (int i = first; i < first + count; ++i) {
        Line &line = m_lines[size_t(i)];
        if (line.scan) {
            line.scan.reset();
            --m_held;
        }
    }
}

void LiveScheme::countWidth(const Line &line, int delta)
{
    if (line.blank)
        return;
    if (line.cut)
        m_cutLines += delta;
    const int syllables = line.syllables;
    if (int(m_linesBySyllables.size()) <= syllables)
        m_linesBySyllables.resize(size_t(syllables) + 1, 0);
    m_linesBySyllables[size_t(syllables)] += delta;
}

int LiveScheme::widestLine() const
{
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

void LiveScheme::holdTo(Metre metre, int feet)
{
    m_heldMetre = metre;
    m_heldFeet = metre == Metre::None ? 0 : feet;
}

void LiveScheme::clear(int textLines)
{
    m_lines.clear();
    m_held = 0;
    m_stanzas.clear();
    m_linesBySyllables.clear();
    m_cutLines = 0;
    m_unread = std::max(0, textLines);
}

int LiveScheme::firstCutLine() const
{
    if (m_cutLines == 0)
        return -1;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].blank && m_lines[i].cut)
            return int(i);
    return -1;
}

LiveScheme::Change LiveScheme::replaceLines(int first, int removed, const QStringList &inserted)
{
    if (m_unread > 0 && std::max(first, 0) + std::max(removed, 0) > lineCount()) {
        deferLines(first, removed, int(inserted.size()));
        return {std::clamp(first, 0, lineCount()), 0};
    }
    return edit(first, removed, inserted);
}

void LiveScheme::deferLines(int first, int removed, int added)
{
    const int total = textLines();
    first = std::clamp(first, 0, total);
    removed = std::clamp(removed, 0, total - first);
    const int after = total - removed + std::max(added, 0);
    if (first < lineCount())
        edit(first, lineCount() - first, {});
    m_unread = after - lineCount();
}

LiveScheme::Change LiveScheme::readMore(const QStringList &lines)
{
    m_unread = std::max(0, m_unread - int(lines.size()));
    return edit(lineCount(), 0, lines);
}

LiveScheme::Change LiveScheme::edit(int first, int removed, const QStringList &inserted)
{
    const int count = lineCount();
    first = std::clamp(first, 0, count);
    removed = std::clamp(removed, 0, count - first);
    const int added = int(inserted.size());
    const int delta = added - removed;

    // 1. The lines' own scans.
    if (added > 64)
        m_cache.scanAll(inserted);
    for (int i = first; i < first + removed; ++i) {
        countWidth(m_lines[size_t(i)], -1);
        m_held -= m_lines[size_t(i)].scan ? 1 : 0;
    }
    std::vector<Line> scans;
    scans.reserve(size_t(added));
    bool blankInserted = false;
    for (const QString &text : inserted) {
        scans.push_back(lineFor(m_cache.scan(text)));
        countWidth(scans.back(), +1);
        blankInserted = blankInserted || scans.back().blank;
    }
    const auto at = m_lines.begin() + first;
    const int kept = std::min(removed, added);
    std::move(scans.begin(), scans.begin() + kept, at);
    if (added > removed)
        m_lines.insert(at + kept, std::make_move_iterator(scans.begin() + kept),
                       std::make_move_iterator(scans.end()));
    else {
        if (size_t(removed - kept) > freedHere)
            freeSoon(std::vector<Line>(std::make_move_iterator(at + kept), std::make_move_iterator(at + removed)));
        m_lines.erase(at + kept, at + removed);
    }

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

    // A long stanza edited within itself stays one stanza: it is edited in place.
    const auto within = [&](const Stanza &stanza) {
        return std::min(first + removed, stanza.first + stanza.count) - std::max(first, stanza.first);
    };
    if (to - from == 1 && !blankInserted && from->count >= longStanza
        && from->count - std::max(0, within(*from)) + added >= longStanza) {
        const Change change = editLongStanza(from, first, removed, added);
        for (auto it = from + 1; it != m_stanzas.end(); ++it)
            it->first += delta;
        m_cache.trim(m_held);
        return change;
    }

    // The stanza after is judged beside the edited ones: it is decided again too.
    if (to != m_stanzas.end() && to->count < longStanza) {
        regionEnd = std::max(regionEnd, to->first + to->count);
        ++to;
    }
    regionEnd += delta;
    std::vector<Stanza> old(std::make_move_iterator(from), std::make_move_iterator(to));
    auto next = m_stanzas.erase(from, to);
    // Most keystrokes keep the lines where they are.
    if (delta != 0) {
        for (auto it = next; it != m_stanzas.end(); ++it)
            it->first += delta;
    }

    // 3. The region split again at its blank lines, each stanza decided anew.
    std::vector<Stanza> decided;
    std::vector<std::vector<const LineScan *>> lines;
    std::vector<const LineScan *> current;
    for (int i = regionStart; i <= regionEnd; ++i) {
        const bool blank = i == regionEnd || m_lines[size_t(i)].blank;
        if (!blank) {
            current.push_back(scanOf(i));
            continue;
        }
        if (!current.empty()) {
            decided.push_back({i - int(current.size()), int(current.size()), {}});
            lines.push_back(std::move(current));
            current.clear();
        }
    }
    for (Stanza &stanza : decided) {
        // A long stanza keeps every line's scan, for its own decision later.
        if (stanza.count >= longStanza)
            for (int i = stanza.first; i < stanza.first + stanza.count; ++i)
                scanOf(i);
        if (stanza.count >= longStanza)
            stanza = provisionalStanza(stanza.first, stanza.count, old, first, removed, added);
        else
            stanza.stamp = ++m_stamps;
    }
    // Each stanza is judged against the metre of the one before it first.
    MetreHint before;
    if (next != m_stanzas.begin() && m_heldMetre == Metre::None) {
        const Stanza &previous = *(next - 1);
        if (previous.count < longStanza) {
            std::vector<const LineScan *> previousLines;
            for (int i = previous.first; i < previous.first + previous.count; ++i)
                previousLines.push_back(scanOf(i));
            before = metreHint(previousLines);
            letGo(previous.first, previous.count);
        }
    }
    forEachInParallel(int(decided.size()), [&](int s) {
        Stanza &stanza = decided[size_t(s)];
        if (stanza.count >= longStanza)
            return;
        const bool afterLong = s > 0 && decided[size_t(s - 1)].count >= longStanza;
        const MetreHint hint = m_heldMetre != Metre::None ? MetreHint{}
            : s == 0                                   ? before
            : afterLong                                ? MetreHint{}
                                                       : metreHint(lines[size_t(s - 1)]);
        stanza.scan = decideIn(lines[size_t(s)], stanza.first, false, m_heldMetre, m_heldFeet, hint);
    });
    // A decided stanza's lines are read again only when it is decided anew.
    for (const Stanza &stanza : decided)
        if (!stanza.provisional)
            letGo(stanza.first, stanza.count);
    // Lines of the region outside any stanza are blank and need nothing more.
    for (int i = regionStart; i < regionEnd; ++i)
        if (m_lines[size_t(i)].blank)
            letGo(i, 1);
    m_stanzas.insert(next, std::make_move_iterator(decided.begin()),
                     std::make_move_iterator(decided.end()));
    size_t oldLines = 0;
    for (const Stanza &stanza : old)
        oldLines += stanza.scan.lines.size();
    if (oldLines > freedHere)
        freeSoon(std::move(old));

    m_cache.trim(m_held);
    return {regionStart, regionEnd - regionStart};
}

LiveScheme::Change LiveScheme::editLongStanza(std::vector<Stanza>::iterator it, int first, int removed, int added)
{
    Stanza &stanza = *it;
    std::vector<LineVerdict> &lines = stanza.scan.lines;
    const int from = std::clamp(first - stanza.first, 0, stanza.count);
    const int to = std::clamp(first + removed - stanza.first, 0, stanza.count);
    const int kept = std::min(to - from, added);
    if (added > to - from)
        lines.insert(lines.begin() + from + kept, size_t(added - (to - from)), LineVerdict{});
    else
        lines.erase(lines.begin() + from + kept, lines.begin() + to);
    stanza.scan.rhymeScheme.replace(from, to - from, QString(added, QLatin1Char('-')));

    // Each verdict stays numbered from the scan's first line.
    const int newFirst = std::min(first, stanza.first);
    int renumberFrom = from;
    int renumberTo = added == to - from ? from + added : int(lines.size());
    if (newFirst != stanza.first) {
        stanza.scan.firstLine += newFirst - stanza.first;
        renumberFrom = 0;
        renumberTo = int(lines.size());
    }
    for (int k = renumberFrom; k < renumberTo; ++k)
        lines[size_t(k)].line = stanza.scan.firstLine + k;
    stanza.first = newFirst;
    stanza.count = int(lines.size());
    stanza.provisional = true;
    stanza.stamp = ++m_stamps;
    const Change around = readAround(stanza, from, from + added);
    return {stanza.first + around.first, around.count};
}

LiveScheme::Stanza LiveScheme::provisionalStanza(int first, int count, std::vector<Stanza> &old, int editFirst,
                                                 int editRemoved, int editAdded)
{
    // The lines kept from the stanzas there were keep their verdicts, in the
    // metre of the stanza most of them come from; the rest are read in it.
    Stanza stanza;
    stanza.first = first;
    stanza.count = count;
    stanza.provisional = true;
    stanza.stamp = ++m_stamps;
    stanza.scan.firstLine = first;
    stanza.scan.lines.resize(size_t(count));
    std::vector<int> shared(old.size(), 0);
    const int delta = editAdded - editRemoved;
    int unreadFrom = count;
    int unreadTo = 0;
    size_t o = 0;
    for (int k = 0; k < count; ++k) {
        const int line = first + k;
        bool taken = false;
        if (line < editFirst || line >= editFirst + editAdded) {
            const int was = line < editFirst ? line : line - delta;
            while (o < old.size() && old[o].first + old[o].count <= was)
                ++o;
            if (o < old.size() && old[o].first <= was) {
                stanza.scan.lines[size_t(k)] = std::move(old[o].scan.lines[size_t(was - old[o].first)]);
                ++shared[o];
                taken = true;
            }
        }
        if (!taken) {
            unreadFrom = std::min(unreadFrom, k);
            unreadTo = k + 1;
        }
        stanza.scan.lines[size_t(k)].line = first + k;
    }
    const auto most = std::max_element(shared.begin(), shared.end());
    if (most != shared.end() && *most > 0) {
        const StanzaScan &source = old[size_t(most - shared.begin())].scan;
        stanza.scan.metre = source.metre;
        stanza.scan.feet = source.feet;
        stanza.scan.variableFeet = source.variableFeet;
    }
    stanza.scan.rhymeScheme.reserve(count);
    for (const LineVerdict &line : stanza.scan.lines)
        stanza.scan.rhymeScheme += line.rhyme;
    // The edit's own place, where stanzas were joined or split.
    const int editFrom = std::clamp(editFirst - first, 0, count);
    const int editTo = std::clamp(editFirst + editAdded - first, 0, count);
    readAround(stanza, std::min(unreadFrom, editFrom), std::max(unreadTo, editTo));
    return stanza;
}

LiveScheme::Change LiveScheme::readAround(Stanza &stanza, int from, int to)
{
    // A line's reading depends on the lines within rhymeReach of it, and theirs
    // on the lines within reach of them: the window is read whole, its middle kept.
    const int n = stanza.count;
    const int windowFrom = std::max(0, from - 2 * rhymeReach);
    const int windowTo = std::min(n, std::max(from, to) + 2 * rhymeReach);
    const int keptFrom = std::max(0, from - rhymeReach);
    const int keptTo = std::min(n, std::max(from, to) + rhymeReach);
    std::vector<const LineScan *> window;
    window.reserve(size_t(windowTo - windowFrom));
    for (int k = windowFrom; k < windowTo; ++k)
        window.push_back(scanOf(stanza.first + k));
    // Thousands of lines at once (a long paste, the first scan) are read on
    // several threads; an edit's few on this one.
    constexpr int severalThreadsFrom = 2048;
    StanzaScan read = scanStanzaIn(window, stanza.scan.firstLine + windowFrom, stanza.scan.metre,
                                   windowTo - windowFrom >= severalThreadsFrom);
    holdToFeet(read, m_heldFeet);

    // The window's rhyme letters are its own: a group that reaches a line
    // outside the middle keeps that line's letter, others take a free one.
    const auto letterOf = [](QChar c) {
        const char16_t lower = c.toLower().unicode();
        return lower >= u'a' && lower <= u'z' ? int(lower - u'a') : -1;
    };
    std::array<int, 26> letters;
    letters.fill(-1);
    std::array<bool, 26> used{};
    for (int k = windowFrom; k < windowTo; ++k) {
        if (k == keptFrom)
            k = keptTo;
        if (k >= windowTo)
            break;
        const int mine = letterOf(read.rhymeScheme[k - windowFrom]);
        const int theirs = letterOf(stanza.scan.lines[size_t(k)].rhyme);
        if (theirs >= 0)
            used[size_t(theirs)] = true;
        if (mine >= 0 && theirs >= 0 && letters[size_t(mine)] < 0)
            letters[size_t(mine)] = theirs;
    }
    for (int k = keptFrom; k < keptTo; ++k) {
        LineVerdict &line = stanza.scan.lines[size_t(k)];
        const QChar letter = read.rhymeScheme[k - windowFrom];
        const int mine = letterOf(letter);
        const int number = line.line;
        line = std::move(read.lines[size_t(k - windowFrom)]);
        line.line = number;
        line.rhyme = QLatin1Char('-');
        if (mine >= 0) {
            if (letters[size_t(mine)] < 0) {
                int free = used[size_t(mine)] ? 0 : mine;
                while (free < 25 && used[size_t(free)])
                    ++free;
                letters[size_t(mine)] = free;
                used[size_t(free)] = true;
            }
            const QChar c = QLatin1Char(char('a' + letters[size_t(mine)]));
            line.rhyme = letter.isUpper() ? c.toUpper() : c;
        }
        stanza.scan.rhymeScheme[k] = line.rhyme;
    }
    return {keptFrom, keptTo - keptFrom};
}

LiveScheme::Deferred LiveScheme::nextDeferred() const
{
    Deferred job;
    const auto found = std::find_if(m_stanzas.begin(), m_stanzas.end(), [](const Stanza &s) { return s.provisional; });
    if (found == m_stanzas.end())
        return job;
    job.stamp = found->stamp;
    job.first = found->first;
    job.lines.reserve(size_t(found->count));
    for (int i = found->first; i < found->first + found->count; ++i)
        job.lines.push_back(m_lines[size_t(i)].scan);
    job.metre = m_heldMetre;
    job.feet = m_heldFeet;
    return job;
}

StanzaScan LiveScheme::decide(const Deferred &job)
{
    std::vector<const LineScan *> lines;
    lines.reserve(job.lines.size());
    for (const auto &line : job.lines)
        lines.push_back(line.get());
    return decideIn(lines, job.first, job.parallel, job.metre, job.feet);
}

bool LiveScheme::applyDeferred(quint64 stamp, StanzaScan scan)
{
    const auto found = std::find_if(m_stanzas.begin(), m_stanzas.end(),
                                    [stamp](const Stanza &s) { return s.provisional && s.stamp == stamp; });
    if (found == m_stanzas.end() || scan.lines.size() != size_t(found->count))
        return false;
    found->scan = std::move(scan);
    found->provisional = false;
    found->stamp = ++m_stamps;
    return true;
}

void LiveScheme::decideAll()
{
    for (Deferred job = nextDeferred(); job.stamp != 0; job = nextDeferred())
        applyDeferred(job.stamp, decide(job));
}

int LiveScheme::provisionalLines() const
{
    int lines = 0;
    for (const Stanza &stanza : m_stanzas)
        lines += stanza.provisional ? stanza.count : 0;
    return lines;
}

const LineScan *LiveScheme::lineScan(int line) const
{
    if (line < 0 || line >= lineCount())
        return nullptr;
    const Line &held = m_lines[size_t(line)];
    if (held.scan)
        return held.scan.get();
    // Read again through the cache, which keeps it until the next edit: the
    // marks of a verse scrolled through whole do not hold every scan again.
    return m_cache.scan(m_source(line)).get();
}

std::vector<LiveScheme::Stanza>::const_iterator LiveScheme::stanzaAt(int line) const
{
    const auto it = std::lower_bound(m_stanzas.begin(), m_stanzas.end(), line,
                                     [](const Stanza &s, int l) { return s.first + s.count - 1 < l; });
    return it == m_stanzas.end() || it->first > line ? m_stanzas.end() : it;
}

int LiveScheme::revision(int line) const
{
    const auto it = stanzaAt(line);
    if (it == m_stanzas.end())
        return 0;
    // Stamps are never reused; as block states they wrap past a 31-bit number.
    return int(it->stamp % quint64(0x7ffffffe)) + 1;
}

const LineVerdict *LiveScheme::verdict(int line) const
{
    const auto it = stanzaAt(line);
    if (it == m_stanzas.end())
        return nullptr;
    const size_t index = size_t(line - it->first);
    return index < it->scan.lines.size() ? &it->scan.lines[index] : nullptr;
}

LiveScheme::StanzaPlace LiveScheme::stanzaPlace(int line) const
{
    const auto it = stanzaAt(line);
    if (it == m_stanzas.end())
        return {};
    return {int(it - m_stanzas.begin()), it->first, it->count, &it->scan};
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

QString LiveScheme::verdictLine(int caretLine) const
{
    VerdictWriter writer(caretLine);
    for (const Stanza &stanza : m_stanzas)
        writer.add(stanza.scan, stanza.first);
    return writer.line();
}

} // namespace scansion
