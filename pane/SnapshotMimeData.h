#pragma once

#include "pane/FormattedText.h"

#include <QMimeData>

// Clipboard content made from a snapshot of a pane. It offers rich text and
// plain text, and renders each only when somebody asks for it, so putting a long
// verse on the clipboard costs no more than copying its text.
class SnapshotMimeData final : public QMimeData
{
    Q_OBJECT

public:
    explicit SnapshotMimeData(FormattedText snapshot);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    FormattedText m_snapshot;
    mutable QString m_html;
};
