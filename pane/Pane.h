// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>

class FollowingLayout;
#include <memory>

class FormattedText;
class PasteJob;
class QMimeData;
class QTextCursor;

// A text pane of the main window, seen as a list of lines indexed from 0.
//
// A line is one text block. A block break after the last line does not start a
// further line of its own, so an empty pane has no lines and "a\nb\n" has two.
// The line operations keep that rule consistent: whenever they touch the last
// line they leave it terminated, so replacing it by an empty text keeps it.
// Read-only stops only typing and pasting; the line operations change a
// read-only pane all the same.
class Pane final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit Pane(QWidget *parent = nullptr);

    int lineCount() const;
    // The whole line, however long it is.
    QString line(int index) const;
    // Out-of-range indexes change nothing and report nothing.
    void replaceLine(int index, const QString &text);
    void appendLine(const QString &text);
    void insertLine(int index, const QString &text);
    void deleteLine(int index);
    // Appends count empty lines in one edit.
    void appendEmptyLines(int count);
    // Appends count empty lines that only lengthen the pane to its neighbours'
    // length, as one edit. They stay padding while they are empty and nothing
    // but padding follows them. A continuing piece joins the undo step of the
    // piece before.
    void appendPadding(int count, bool continuing = false);
    // How many of the last lines are padding.
    int paddingLines() const;
    void clearLines();
    // Empties the pane as one edit that the pane's undo takes back, formats and
    // all; the emptied pane types in the default format again. False if the
    // pane was empty already. A pane of more than quickClearLines lines keeps
    // only that one step of its undo history: taking its lines out one by one,
    // as an undoable edit does, would stop the window for seconds.
    bool clearUndoably();
    static constexpr int quickClearLines = 50000;
    // Formats drawn over the lines and never put in the text (stress marks),
    // which the copy «Очистить» keeps need not look for.
    void setDrawnOnlyFormats(QList<QTextCharFormat> formats) { m_drawnOnly = std::move(formats); }

    // Qt lays a line out whole at every keystroke in it, so while the scheme
    // reads a pane (setBreaksLongLines) no line pasted, dropped, typed or
    // joined is left longer than this: it goes in as several
    // (FormattedText::breakPlaces), and notice() says so. Otherwise, and for
    // the line operations and setPlainText, lines go in as they are.
    static constexpr int longestLine = 10000;
    void setBreaksLongLines(bool on) { m_breaksLongLines = on; }
    bool breaksLongLines() const { return m_breaksLongLines; }

    // The full plain text, line breaks included, every other character as it stands.
    QString wholeText() const;

    // Brings line L into view with the caret at its start (at the end of the text
    // for L equal to the line count), scrolling only as far as needed. The text and
    // the undo history stay as they are. An L above the line count changes nothing.
    void scrollToLine(int line, bool takeFocus = true);

    // Makes each line exactly as high as the same line of the leader wherever
    // that line has formats of its own (a count beside its verse line), or
    // frees the pane again for nullptr. The leader must outlive the link or end it.
    void followLineHeightsOf(const Pane *leader);

    // The first line in view, and where a line stands in the viewport, read
    // from the layout as it is: no line is shaped for them.
    QTextBlock firstLineInView() const { return firstVisibleBlock(); }
    QRectF lineRectInView(const QTextBlock &line) const
    {
        return blockBoundingGeometry(line).translated(contentOffset());
    }

    // Where the mouse wheel over this pane goes instead of scrolling the pane alone.
    void setWheelTarget(QWidget *target);

    enum class PasteOutcome {
        Pasted,
        PlainInstead, // the rich text was too large or too slow: its plain text went in
        Nothing,      // the clipboard holds no text, or the pane is read-only
        NoAnswer,     // the program owning the clipboard did not answer; nothing changed
        Cancelled,    // the window closed meanwhile
    };
    // Pastes the clipboard at the caret, replacing the selection: rich text with
    // its character formats where it holds any text, else plain text. Pictures
    // and other content that is not text paste nothing. The window goes on
    // painting while another program's clipboard is read and while a long text
    // goes in; a clipboard owner that does not answer within
    // ClipboardReader::answerTime ends the paste. What the user should know of
    // the outcome is sent as notice(). A failure throws, with the pane as before.
    // Without showCaret, the caret ends after the pasted text but the pane does
    // not scroll to it (the caller moves the view itself). What is typed into
    // the pane meanwhile is kept, said in a notice, and typed after the paste.
    PasteOutcome pasteClipboard(bool showCaret = true);
    // Ends a running paste at once (the window is closing).
    void cancelPaste();

Q_SIGNALS:
    // The line at the top of the view changed, whatever moved it: the keyboard,
    // the caret, typing, a search, the pane's own scroll bar.
    void topLineChanged(int line);
    void mouseButtonReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                             const QPoint &position);
    // Something the user should read in the information pane.
    void notice(const QString &text);
    // A paste began or ended; between the two the window serves events.
    void pastingChanged(bool pasting);
    // Ctrl and the wheel: whole notches, positive away from the user. The pane
    // does not zoom alone, so that its lines stay beside its neighbours'.
    void zoomRequested(int notches);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool lastBlockIsTerminator() const;
    QTextCursor cursorAtLine(int index) const;

    PasteOutcome pasteNow(bool showCaret);
    // Keeps a key or input typed while a paste runs; false for one not kept.
    bool keepTyped(const QEvent &event);
    void typeKept(bool apply);
    PasteOutcome waitForJob(PasteJob &job);
    PasteOutcome insertPasted(FormattedText pasted, bool plainInstead, bool showCaret);
    void noteLongLines(int lines);
    // Whether a key adding so many characters at the caret, or joining its
    // line to a neighbour, could leave a line longer than longestLine.
    bool mayGrowPastLongest(int key, int added) const;
    // Breaks a line longer than longestLine, in the edit running or, after
    // the edit, as a part of it; false for a line no longer.
    bool breakLongLine(const QTextBlock &block, bool afterTheEdit);

    bool m_breaksLongLines = false;
    QWidget *m_wheelTarget = nullptr;
    FollowingLayout *m_layout = nullptr;
    QMetaObject::Connection m_leaderConnection;
    bool m_pasting = false;
    bool m_pasteCancelled = false;
    bool m_laidOutForAWidth = false;
    QList<QTextCharFormat> m_drawnOnly;
    std::vector<std::unique_ptr<QEvent>> m_typedWhilePasting;
    int m_zoomDelta = 0; // a wheel's eighths of a degree not yet a whole notch
};
