// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pane/FormattedText.h"

#include <QMimeData>

#include <future>

// Clipboard content made from a snapshot of a pane. It offers rich text and
// plain text. The plain text is the snapshot's own; the rich text is rendered
// on a thread of its own from the moment the snapshot is taken, because a
// clipboard manager asks for it at once, and the window must not wait for it.
class SnapshotMimeData final : public QMimeData
{
    Q_OBJECT

public:
    explicit SnapshotMimeData(FormattedText snapshot);
    ~SnapshotMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

    const FormattedText &snapshot() const { return m_snapshot; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    FormattedText m_snapshot;
    std::shared_future<QByteArray> m_html;
};
