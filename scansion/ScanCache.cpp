// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/ScanCache.h"

#include "scansion/Parallel.h"

#include <QSet>

#include <vector>

namespace scansion {

// Keeps one shared scan per distinct text, looked up by the text cut to longestLine characters. A
// single lookup scans on a miss, while the bulk path first collects the missing texts, scans them
// in parallel and then fills the hash. Trimming goes by the shared pointers' counts to tell which
// scans are still held elsewhere.
std::shared_ptr<const LineScan> ScanCache::scan(const QString &whole)
{
    const QString line = whole.size() > longestLine ? whole.left(longestLine) : whole;
    auto it = m_lines.find(line);
    if (it == m_lines.end()) {
        LineScan scan = scanLine(line);
        scan.text = line; // one copy of the text for the key and the scan
        it = m_lines.insert(line, std::make_shared<const LineScan>(std::move(scan)));
    }
    return it.value();
}

void ScanCache::scanAll(const QStringList &lines)
{
    std::vector<QString> missing;
    QSet<QString> seen;
    for (const QString &whole : lines) {
        const QString line = whole.size() > longestLine ? whole.left(longestLine) : whole;
        if (m_lines.contains(line) || seen.contains(line))
            continue;
        seen.insert(line);
        missing.push_back(line);
    }
    std::vector<std::shared_ptr<const LineScan>> scans(missing.size());
    forEachInParallel(int(missing.size()), [&](int i) {
        LineScan scan = scanLine(missing[size_t(i)]);
        scan.text = missing[size_t(i)];
        scans[size_t(i)] = std::make_shared<const LineScan>(std::move(scan));
    });
    // The workers each wrote to their own element of scans; the hash is changed here, on one
    // thread, since QHash does not allow concurrent writes.
    for (size_t i = 0; i < missing.size(); ++i)
        m_lines.insert(missing[i], std::move(scans[i]));
}

void ScanCache::trim(qsizetype liveLines)
{
    if (m_lines.size() <= 2 * liveLines + 4096)
        return;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        // A count of 1 is the cache's own pointer.
        if (it.value().use_count() == 1)
            it = m_lines.erase(it);
        else
            ++it;
    }
}

} // namespace scansion
