#include "pane/Pane.h"

#include "pane/FormattedText.h"
#include "pane/LineBreaks.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

namespace {

// The pane's own vertical bar, whose value is the top line. The pane moves it
// with its signals blocked when the caret pulls the view along; a change of
// value is seen here all the same.
class TopLineBar final : public QScrollBar
{
public:
    explicit TopLineBar(Pane *pane)
        : QScrollBar(Qt::Vertical, pane)
        , m_pane(pane)
    {
    }

protected:
    void sliderChange(SliderChange change) override
    {
        QScrollBar::sliderChange(change);
        if (change == SliderValueChange)
            QMetaObject::invokeMethod(m_pane, "topLineChanged", Qt::DirectConnection, Q_ARG(int, value()));
    }

private:
    Pane *m_pane;
};

} // namespace

Pane::Pane(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setVerticalScrollBar(new TopLineBar(this));
    // Qt's own menu would bypass the program's commands; the first text pane
    // opens the program's menu itself.
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool Pane::lastBlockIsTerminator() const
{
    return document()->lastBlock().length() == 1;
}

int Pane::lineCount() const
{
    const int blocks = document()->blockCount();
    return lastBlockIsTerminator() ? blocks - 1 : blocks;
}

QTextCursor Pane::cursorAtLine(int index) const
{
    return QTextCursor(document()->findBlockByNumber(index));
}

QString Pane::line(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    return document()->findBlockByNumber(index).text();
}

void Pane::replaceLine(int index, const QString &text)
{
    if (index < 0 || index >= lineCount())
        return;
    QTextCursor cursor = cursorAtLine(index);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    if (!cursor.block().next().isValid())
        cursor.insertBlock();
    cursor.endEditBlock();
}

void Pane::appendLine(const QString &text)
{
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    if (!lastBlockIsTerminator())
        cursor.insertBlock();
    cursor.insertText(text);
    cursor.insertBlock();
    cursor.endEditBlock();
}

void Pane::insertLine(int index, const QString &text)
{
    const int count = lineCount();
    if (index == count) {
        appendLine(text);
        return;
    }
    if (index < 0 || index > count)
        return;
    QTextCursor cursor = cursorAtLine(index);
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.insertBlock();
    cursor.endEditBlock();
}

void Pane::deleteLine(int index)
{
    if (index < 0 || index >= lineCount())
        return;
    QTextCursor cursor = cursorAtLine(index);
    const QTextBlock next = cursor.block().next();
    if (next.isValid())
        cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void Pane::appendEmptyLines(int count)
{
    if (count <= 0)
        return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    if (!lastBlockIsTerminator())
        cursor.insertBlock();
    cursor.insertText(QString(count, QLatin1Char('\n')));
    cursor.endEditBlock();
}

namespace {

// Marks the blocks the scroll handler appends; the mark never leaves the pane.
constexpr int PaddingProperty = QTextFormat::UserProperty + 0x4c;

} // namespace

void Pane::appendPadding(int count)
{
    if (count <= 0)
        return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    if (!lastBlockIsTerminator())
        cursor.insertBlock();
    // The new blocks take the format of the block they are split from.
    QTextBlockFormat padding = cursor.blockFormat();
    padding.setProperty(PaddingProperty, true);
    cursor.setBlockFormat(padding);
    cursor.insertText(QString(count, QLatin1Char('\n')));
    cursor.endEditBlock();
}

int Pane::paddingLines() const
{
    int lines = 0;
    QTextBlock block = document()->lastBlock();
    if (lastBlockIsTerminator())
        block = block.previous();
    for (; block.isValid() && block.length() == 1 && block.blockFormat().boolProperty(PaddingProperty);
         block = block.previous())
        ++lines;
    return lines;
}

void Pane::clearLines()
{
    clear();
}

void Pane::clearUndoably()
{
    if (document()->isEmpty() && document()->firstBlock().charFormat() == QTextCharFormat())
        return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // What is left is one empty line, which would keep the first line's format.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.endEditBlock();
}

QString Pane::wholeText() const
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void Pane::scrollToLine(int line, bool takeFocus)
{
    if (takeFocus)
        setFocus(Qt::OtherFocusReason);
    const int count = lineCount();
    if (line < 0 || line > count)
        return;
    QTextCursor cursor(document());
    if (line == count)
        cursor.movePosition(QTextCursor::End);
    else
        cursor = cursorAtLine(line);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void Pane::setWheelTarget(QWidget *target)
{
    m_wheelTarget = target;
}

// What a paste takes from the clipboard: rich text with its character formats
// where it holds any text, else plain text. Pictures and other content that is
// not text paste nothing.
bool Pane::canInsertFromMimeData(const QMimeData *source) const
{
    if (source->hasText() && !source->text().isEmpty())
        return true;
    return source->hasHtml() && !FormattedText::fromHtml(source->html()).isEmpty();
}

void Pane::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    FormattedText pasted;
    if (source->hasHtml())
        pasted = FormattedText::fromHtml(source->html());
    if (pasted.isEmpty() && source->hasText())
        pasted = FormattedText(normalizeLineBreaks(source->text()), {});
    if (pasted.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    pasted.insertAt(cursor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

// Shift+Enter and any other break typed or composed start a line of their own,
// as Enter does, so that no line hides a second one from the count.
void Pane::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent enter(event->type(), Qt::Key_Return, event->modifiers() & ~Qt::ShiftModifier,
                        QStringLiteral("\r"), event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&enter);
        event->setAccepted(enter.isAccepted());
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter && !isReadOnly() && hasForeignLineBreaks(event->text())) {
        insertPlainText(normalizeLineBreaks(event->text()));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void Pane::inputMethodEvent(QInputMethodEvent *event)
{
    if (!hasForeignLineBreaks(event->commitString())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent composed(event->preeditString(), event->attributes());
    composed.setCommitString(normalizeLineBreaks(event->commitString()),
                             event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&composed);
    event->setAccepted(composed.isAccepted());
}

void Pane::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    Q_EMIT mouseButtonReleased(event->button(), event->modifiers(), event->position().toPoint());
}

void Pane::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        m_zoomDelta += event->angleDelta().y();
        const int notches = m_zoomDelta / QWheelEvent::DefaultDeltasPerStep;
        m_zoomDelta -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0)
            Q_EMIT zoomRequested(notches);
        event->accept();
        return;
    }
    if (m_wheelTarget) {
        QCoreApplication::sendEvent(m_wheelTarget, event);
        event->accept();
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}
