// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/Pane.h"

#include "pane/ErrorReport.h"
#include "pane/FormattedText.h"
#include "pane/LineBreaks.h"
#include "pane/LineHeights.h"
#include "pane/PaneAccessible.h"
#include "pane/PasteJob.h"
#include "pane/SnapshotMimeData.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractUndoItem>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

const QString noAnswerNotice = QStringLiteral(
    "Буфер обмена не ответил: программа, из которой копировали, не отдаёт текст. Текст не изменён.");
const QString plainInsteadNotice = QStringLiteral(
    "Оформление вставленного текста слишком велико или сложно: вставлен простой текст.");
const QString typingWaitsNotice = QStringLiteral(
    "Текст вставляется; набранное сейчас появится в нём, когда вставка закончится.");
const QString longLinesNotice = QStringLiteral(
    "Строк длиннее %1 знаков во вставленном тексте: %2. Каждая вставлена несколькими строками, "
    "разбитыми по пробелам: строку длиннее окно не успевало бы перестраивать при наборе.");
const QString longLineNotice = QStringLiteral(
    "Строка стала длиннее %1 знаков и разбита по пробелам на несколько: "
    "строку длиннее окно не успевало бы перестраивать при наборе.");
const QString tooLargeFailure = QStringLiteral(
    "В буфере обмена больше 256 МБ; такой текст не вставляется. Текст не изменён.");

// How often the window paints while a long text goes in.
constexpr int paintInterval = 50; // ms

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
            Q_EMIT m_pane->topLineChanged(value());
    }

private:
    Pane *m_pane;
};

} // namespace

Pane::Pane(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // Before a screen reader may first ask for this pane.
    PaneAccessible::install();
    auto *document = new QTextDocument(this);
    m_layout = new FollowingLayout(document);
    document->setDocumentLayout(m_layout);
    setDocument(document);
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

void Pane::appendPadding(int count, bool continuing)
{
    if (count <= 0)
        return;
    QTextCursor cursor(document());
    if (continuing)
        cursor.joinPreviousEditBlock();
    else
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

namespace {

// What «Очистить» took from a long pane, as one step of its undo history.
class ClearedText final : public QAbstractUndoItem
{
public:
    ClearedText(QTextDocument &document, FormattedText text)
        : m_document(document)
        , m_text(std::move(text))
    {
    }

    void undo() override
    {
        QTextCursor cursor(&m_document);
        m_text.insertAt(cursor);
    }

    void redo() override
    {
        QTextCursor cursor(&m_document);
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(QTextCharFormat());
    }

private:
    QTextDocument &m_document;
    const FormattedText m_text;
};

} // namespace

bool Pane::clearUndoably()
{
    if (document()->isEmpty() && document()->firstBlock().charFormat() == QTextCharFormat())
        return false;
    if (document()->blockCount() > quickClearLines) {
        // The text is copied out at once and the document emptied whole; the
        // copy goes back as one undoable step.
        FormattedText text = FormattedText::fromDocument(*document(), m_drawnOnly);
        document()->clear();
        document()->appendUndoItem(new ClearedText(*document(), std::move(text)));
        // Emptied whole, the document says so only through contentsChange.
        Q_EMIT document()->contentsChanged();
        return true;
    }
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // What is left is one empty line, which would keep the first line's format.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.endEditBlock();
    return true;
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

void Pane::followLineHeightsOf(const Pane *leader)
{
    if (m_leaderConnection)
        disconnect(m_leaderConnection);
    m_layout->setLeader(leader ? leader->document() : nullptr);
    if (leader) {
        // A line of the leader that changes height moves every line below it.
        m_leaderConnection = connect(leader->document(), &QTextDocument::contentsChanged, this,
                                     [this] { viewport()->update(); });
    }
    viewport()->update();
}

void Pane::setWheelTarget(QWidget *target)
{
    m_wheelTarget = target;
}

// A copy holds the characters as they stand (Qt's own would turn no-break
// spaces into blanks) and renders its rich text off the window's thread.
QMimeData *Pane::createMimeDataFromSelection() const
{
    return new SnapshotMimeData(FormattedText::fromSelection(textCursor()));
}

// Drag and drop and the X11 selection reach the pane through Qt's clipboard
// data; the paste command reads the clipboard itself (pasteClipboard).
bool Pane::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasHtml();
}

void Pane::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    // The program's own data (a drag or the selection from a pane) is its snapshot.
    const auto *snapshot = qobject_cast<const SnapshotMimeData *>(source);
    FormattedText text = snapshot ? snapshot->snapshot()
                                  : PasteJob::convert(source->hasHtml() ? source->html() : QString(),
                                                      source->hasText() ? source->text() : QString())
                                        .text;
    if (text.isEmpty())
        return;
    int longLines = m_breaksLongLines ? text.breakLongLines(longestLine) : 0;
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    text.insertAt(cursor);
    // The first and the last line dropped join the lines around them.
    const QTextBlock first = document()->findBlock(start);
    longLines += int(breakLongLine(cursor.block(), true)) + int(breakLongLine(first, true));
    noteLongLines(longLines);
    setTextCursor(cursor);
    ensureCursorVisible();
}

// Shift+Enter and any other break typed or composed start a line of their own,
// as Enter does, so that no line hides a second one from the count.
void Pane::keyPressEvent(QKeyEvent *event)
{
    if (keepTyped(*event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        ErrorReport::run(this, [this] { pasteClipboard(); });
        event->accept();
        return;
    }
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
    const bool edits = (!event->text().isEmpty() && event->text().at(0).isPrint())
        || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (edits && !isReadOnly() && mayGrowPastLongest(event->key(), int(event->text().size()))) {
        // Typing or joining two lines may leave a line longer than a pane
        // holds: it is broken within the keystroke's own edit, before Qt lays it out.
        QTextCursor edit(document());
        edit.beginEditBlock();
        QPlainTextEdit::keyPressEvent(event);
        const bool broken = breakLongLine(textCursor().block(), false);
        edit.endEditBlock();
        ensureCursorVisible();
        if (broken)
            Q_EMIT notice(longLineNotice.arg(QLocale(QLocale::Russian).toString(longestLine)));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool Pane::mayGrowPastLongest(int key, int added) const
{
    if (!m_breaksLongLines)
        return false;
    const QTextCursor caret = textCursor();
    const QTextBlock first = document()->findBlock(caret.selectionStart());
    const QTextBlock last = document()->findBlock(caret.selectionEnd());
    int length = first.length() + (first == last ? 0 : last.length()) + added;
    if (!caret.hasSelection() && key == Qt::Key_Backspace && caret.atBlockStart() && first.previous().isValid())
        length += first.previous().length();
    if (!caret.hasSelection() && key == Qt::Key_Delete && caret.atBlockEnd() && first.next().isValid())
        length += first.next().length();
    return length - 1 > longestLine;
}

bool Pane::breakLongLine(const QTextBlock &block, bool afterTheEdit)
{
    if (!m_breaksLongLines || !block.isValid() || block.length() - 1 <= longestLine)
        return false;
    const int start = block.position();
    const QString text = block.text();
    const std::vector<qsizetype> places = FormattedText::breakPlaces(text, longestLine);
    QTextCursor cursor(document());
    // The breaking is part of the edit that made the line so long: one undo takes both back.
    if (afterTheEdit)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    // From the end, so that the places before stay where they are.
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
        cursor.setPosition(start + int(*place));
        // The space selected, not deleted: deleting asks the whole line where its next character is.
        if (text.at(*place).isSpace())
            cursor.setPosition(start + int(*place) + 1, QTextCursor::KeepAnchor);
        cursor.insertBlock();
    }
    cursor.endEditBlock();
    return true;
}

void Pane::cancelPaste()
{
    m_pasteCancelled = true;
}

bool Pane::keepTyped(const QEvent &event)
{
    if (!m_pasting)
        return false;
    if (event.type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(event);
        const bool edits = !key.text().isEmpty() || key.key() == Qt::Key_Backspace
            || key.key() == Qt::Key_Delete || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        if (!edits || key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Copy))
            return false;
    } else if (event.type() != QEvent::InputMethod
               || static_cast<const QInputMethodEvent &>(event).commitString().isEmpty()) {
        return false;
    }
    if (m_typedWhilePasting.empty())
        Q_EMIT notice(typingWaitsNotice);
    m_typedWhilePasting.emplace_back(event.clone());
    return true;
}

void Pane::typeKept(bool apply)
{
    std::vector<std::unique_ptr<QEvent>> typed;
    typed.swap(m_typedWhilePasting);
    if (!apply)
        return;
    // At the caret, which a paste leaves after what it put in.
    for (const std::unique_ptr<QEvent> &event : typed)
        QCoreApplication::sendEvent(this, event.get());
}

Pane::PasteOutcome Pane::pasteClipboard(bool showCaret)
{
    if (isReadOnly() || m_pasting)
        return PasteOutcome::Nothing;
    PasteOutcome outcome = PasteOutcome::Nothing;
    try {
        outcome = pasteNow(showCaret);
    } catch (...) {
        typeKept(true);
        throw;
    }
    // A window closing drops what was typed with the rest.
    typeKept(outcome != PasteOutcome::Cancelled);
    return outcome;
}

Pane::PasteOutcome Pane::pasteNow(bool showCaret)
{
    const QScopedValueRollback pasting(m_pasting, true);
    Q_EMIT pastingChanged(true);
    const auto ended = qScopeGuard([this] { Q_EMIT pastingChanged(false); });
    m_pasteCancelled = false;

    using Status = ClipboardReader::Content::Status;
    const QClipboard &clipboard = *QGuiApplication::clipboard();
    // Another program's clipboard is read over a connection of the job's own;
    // this program's own, or one on a desktop other than X11, through Qt.
    std::shared_ptr<PasteJob> job;
    if (!clipboard.ownsClipboard() && QGuiApplication::platformName() == QLatin1String("xcb"))
        job = PasteJob::startReading();
    for (;;) {
        if (!job) {
            const QMimeData *source = clipboard.mimeData();
            if (!source)
                return PasteOutcome::Nothing;
            if (const auto *snapshot = qobject_cast<const SnapshotMimeData *>(source))
                return insertPasted(snapshot->snapshot(), false, showCaret);
            job = PasteJob::startConverting(source->hasHtml() ? source->html() : QString(),
                                            source->hasText() ? source->text() : QString());
        }
        const PasteOutcome waited = waitForJob(*job);
        if (waited == PasteOutcome::Cancelled) {
            job->cancel();
            return waited;
        }
        PasteJob::Result result = job->take();
        switch (result.status) {
        case Status::Read:
            return insertPasted(std::move(result.text), result.plainInstead, showCaret);
        case Status::Empty:
            return PasteOutcome::Nothing;
        case Status::NoAnswer:
            Q_EMIT notice(noAnswerNotice);
            return PasteOutcome::NoAnswer;
        case Status::TooLarge:
            throw Failure(tooLargeFailure);
        case Status::Cancelled:
            return PasteOutcome::Cancelled;
        case Status::Unavailable:
            job.reset();
            continue;
        }
        return PasteOutcome::Nothing;
    }
}

// Runs the window's events until the job is done (Pasted), or the window
// closed meanwhile (Cancelled). An import past its time is given up.
Pane::PasteOutcome Pane::waitForJob(PasteJob &job)
{
    QEventLoop loop;
    QTimer poll;
    PasteOutcome outcome = PasteOutcome::Pasted;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_pasteCancelled)
            outcome = PasteOutcome::Cancelled;
        else if (!job.finished()) {
            if (job.importOverdue())
                job.giveUpImport();
            return;
        }
        loop.quit();
    });
    poll.start(10);
    // Typing waits until the paste is in.
    const bool readOnly = isReadOnly();
    setReadOnly(true);
    // Returns at once when the program is quitting.
    loop.exec();
    setReadOnly(readOnly);
    if (outcome == PasteOutcome::Pasted && !job.finished())
        outcome = PasteOutcome::Cancelled;
    return outcome;
}

void Pane::noteLongLines(int lines)
{
    if (lines > 0)
        Q_EMIT notice(longLinesNotice.arg(QLocale(QLocale::Russian).toString(longestLine)).arg(lines));
}

Pane::PasteOutcome Pane::insertPasted(FormattedText pasted, bool plainInstead, bool showCaret)
{
    if (pasted.isEmpty())
        return PasteOutcome::Nothing;
    int longLines = m_breaksLongLines ? pasted.breakLongLines(longestLine) : 0;
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const QTextDocumentFragment replaced = cursor.selection();
    const bool readOnly = isReadOnly();
    setReadOnly(true);
    QElapsedTimer painted;
    painted.start();
    QElapsedTimer slice;
    slice.start();
    bool complete = false;
    try {
        complete = pasted.insertAt(cursor, [&] {
            // Painted already where the next slice, as long as this one, would end past the interval.
            if (painted.elapsed() + slice.restart() >= paintInterval) {
                QCoreApplication::processEvents();
                painted.restart();
                slice.restart();
            }
            return !m_pasteCancelled;
        });
    } catch (...) {
        // What went in goes out again, and the selection comes back.
        QTextCursor undo(document());
        undo.setPosition(start);
        undo.setPosition(cursor.position(), QTextCursor::KeepAnchor);
        undo.removeSelectedText();
        undo.insertFragment(replaced);
        setReadOnly(readOnly);
        throw;
    }
    setReadOnly(readOnly);
    if (!complete)
        return PasteOutcome::Cancelled;
    // The first and the last line pasted join the lines around them.
    const QTextBlock first = document()->findBlock(start);
    longLines += int(breakLongLine(cursor.block(), true)) + int(breakLongLine(first, true));
    if (showCaret) {
        setTextCursor(cursor);
        ensureCursorVisible();
    }
    if (plainInstead)
        Q_EMIT notice(plainInsteadNotice);
    noteLongLines(longLines);
    return plainInstead ? PasteOutcome::PlainInstead : PasteOutcome::Pasted;
}

void Pane::inputMethodEvent(QInputMethodEvent *event)
{
    if (keepTyped(*event)) {
        event->accept();
        return;
    }
    const bool growing = !isReadOnly() && mayGrowPastLongest(Qt::Key_unknown, int(event->commitString().size()));
    QTextCursor edit(document());
    if (growing)
        edit.beginEditBlock();
    if (!hasForeignLineBreaks(event->commitString())) {
        QPlainTextEdit::inputMethodEvent(event);
    } else {
        QInputMethodEvent composed(event->preeditString(), event->attributes());
        composed.setCommitString(normalizeLineBreaks(event->commitString()),
                                 event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&composed);
        event->setAccepted(composed.isAccepted());
    }
    if (growing) {
        const bool broken = breakLongLine(textCursor().block(), false);
        edit.endEditBlock();
        ensureCursorVisible();
        if (broken)
            Q_EMIT notice(longLineNotice.arg(QLocale(QLocale::Russian).toString(longestLine)));
    }
}

void Pane::resizeEvent(QResizeEvent *event)
{
    // A new width lays every line out again, and Qt gives each line of the
    // document a layout object of its own to forget the old one: a few hundred
    // bytes a line, for good. Lines that never wrap need no new layout for
    // another width once the pane has its first.
    if (lineWrapMode() == NoWrap && m_laidOutForAWidth && event->oldSize().width() != event->size().width()) {
        QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
        QPlainTextEdit::resizeEvent(&sameWidth);
        return;
    }
    m_laidOutForAWidth = m_laidOutForAWidth || event->oldSize().width() != event->size().width();
    QPlainTextEdit::resizeEvent(event);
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
