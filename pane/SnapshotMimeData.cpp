// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/SnapshotMimeData.h"

#include "pane/BackgroundWork.h"

#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace {
const QString plainType = QStringLiteral("text/plain");
const QString htmlType = QStringLiteral("text/html");
}

SnapshotMimeData::SnapshotMimeData(FormattedText snapshot)
    : m_snapshot(std::move(snapshot))
{
    // The thread works on its own copy (the text itself is shared, not copied)
    // and is not waited for: a clipboard replaced early lets it finish alone.
    std::promise<QByteArray> promise;
    m_html = promise.get_future().share();
    std::thread([copy = m_snapshot, promise = std::move(promise),
                 token = std::make_shared<BackgroundWork::Token>()]() mutable {
        try {
            promise.set_value(copy.toHtml());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    }).detach();
}

SnapshotMimeData::~SnapshotMimeData() = default;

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
        // Out of memory while rendering leaves the other program the plain text only.
        try {
            return m_html.get();
        } catch (const std::exception &) {
            return {};
        }
    }
    return {};
}
