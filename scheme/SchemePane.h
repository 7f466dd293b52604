// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

#include <vector>

class Pane;

namespace scansion {
class LiveScheme;
}

// The scheme beside a text pane: for every line the text pane shows, its
// pattern and rhyme letter at the line's own height, so it stays beside its
// line whatever scrolls the text pane and whatever size its font has.
class SchemePane final : public QFrame
{
    Q_OBJECT

public:
    SchemePane(Pane &text, const scansion::LiveScheme &scheme, QWidget *parent);

    // One shown line: its index in the text and where it stands in this pane.
    struct Row
    {
        int line = 0;
        QRect rect;
        QString text;
        bool off = false;
    };
    std::vector<Row> rows() const;

    // The width the scheme of a line with this many syllables needs, frame included.
    int widthFor(int syllables) const;

    // The mark after a line that breaks the metre.
    static QString offMark();

    // Where the mouse wheel over this pane goes, as over the panes beside it.
    void setWheelTarget(QWidget *target) { m_wheelTarget = target; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    Pane &m_text;
    const scansion::LiveScheme &m_scheme;
    QString m_described;
    QWidget *m_wheelTarget = nullptr;
};
