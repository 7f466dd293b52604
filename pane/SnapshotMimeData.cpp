#include "pane/SnapshotMimeData.h"

#include <utility>

namespace {
const QString plainType = QStringLiteral("text/plain");
const QString htmlType = QStringLiteral("text/html");
}

SnapshotMimeData::SnapshotMimeData(FormattedText snapshot)
    : m_snapshot(std::move(snapshot))
{
}

QStringList SnapshotMimeData::formats() const
{
    return {htmlType, plainType};
}

bool SnapshotMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == htmlType || mimeType == plainType;
}

QVariant SnapshotMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    Q_UNUSED(type);
    if (mimeType == plainType)
        return m_snapshot.text();
    if (mimeType == htmlType) {
        if (m_html.isEmpty())
            m_html = m_snapshot.toHtml();
        return m_html;
    }
    return {};
}
