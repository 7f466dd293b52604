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
// It is a read-only text of its own too, one row per line of the text pane,
// with a caret the keyboard (and a screen reader) moves; the text pane's caret
// follows it, and with it every pane.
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
        std::vector<int> offSyllables; // places in text of the syllables that break the metre
    };
    std::vector<Row> rows() const;

    // The width the scheme of a line with this many syllables needs, frame included.
    int widthFor(int syllables) const;

    // The mark after a line that breaks the metre.
    static QString offMark();
    // The background of a syllable that breaks the metre, here and in the verse.
    static QColor offBackground();
    // What the scheme's signs and the verse's marks mean.
    static QString legend();

    // Where the mouse wheel over this pane goes, as over the panes beside it.
    void setWheelTarget(QWidget *target) { m_wheelTarget = target; }

    // The whole scheme as text: one row per line of the text pane, blank and
    // unread lines empty, rows joined by '\n'.
    int rowCount() const;
    QString rowText(int line) const;
    int characterCount() const;
    QString text(int start, int end) const;
    // Offsets into that text, and back.
    int offsetOf(int line, int column) const;
    std::pair<int, int> placeOf(int offset) const;
    // Where the character at an offset is drawn, in screen coordinates; empty out of view.
    QRect characterRect(int offset) const;
    int offsetAt(const QPoint &global) const;
    int caretOffset() const { return offsetOf(m_caretLine, m_caretColumn); }
    // Moves the caret; the text pane's caret goes to the line's start.
    void setCaretOffset(int offset);
    int caretLine() const { return m_caretLine; }
    const scansion::LiveScheme &scheme() const { return m_scheme; }

public Q_SLOTS:
    // The scheme changed: the text's offsets are worked out again when next asked.
    void schemeChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void moveCaret(int line, int column);
    const std::vector<int> &rowStarts() const;
    const Row *rowAt(int y, std::vector<Row> &shown) const;

    Pane &m_text;
    const scansion::LiveScheme &m_scheme;
    QWidget *m_wheelTarget = nullptr;
    int m_caretLine = 0;
    int m_caretColumn = 0;
    mutable std::vector<int> m_rowStarts; // offset of each row, then the text's length; empty when stale
};
