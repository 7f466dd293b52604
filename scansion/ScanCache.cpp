#include "scansion/ScanCache.h"

namespace scansion {

std::shared_ptr<const LineScan> ScanCache::scan(const QString &line)
{
    auto it = m_lines.find(line);
    if (it == m_lines.end())
        it = m_lines.insert(line, std::make_shared<const LineScan>(scanLine(line)));
    return it.value();
}

void ScanCache::trim(qsizetype liveLines)
{
    if (m_lines.size() <= 2 * liveLines + 4096)
        return;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (it.value().use_count() == 1)
            it = m_lines.erase(it);
        else
            ++it;
    }
}

} // namespace scansion
