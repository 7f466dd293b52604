// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/PaneAccessible.h"

#include "pane/Pane.h"

#include <QAccessibleWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace PaneAccessible {

namespace {

// Answers a screen reader's questions about a pane's text, caret, selection and formats, and
// carries out its edits. install() registers factory(), which wraps a Pane in an Interface; that
// keeps no state and reads the pane's document and cursor at each call. Offsets pass through
// clamped() before they reach a QTextCursor, but attributesAt() checks its own, as negative ones
// have a meaning there. The count leaves out the separator that ends a document's last block, so
// an empty pane has 0 characters.
int characterCount(const Pane &pane)
{
    return std::max(0, pane.document()->characterCount() - 1);
}

QString rgb(const QColor &colour)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// Styles without a case here, such as DashDotLine, are reported as solid.
QString underlineStyle(QTextCharFormat::UnderlineStyle style)
{
    switch (style) {
    case QTextCharFormat::DotLine: return QStringLiteral("dotted");
    case QTextCharFormat::DashUnderline: return QStringLiteral("dash");
    case QTextCharFormat::WaveUnderline: return QStringLiteral("wave");
    default: return QStringLiteral("solid");
    }
}

// The text interface of Qt's own text edits, but for the attributes.
class Interface final : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface
{
public:
    explicit Interface(Pane *pane)
        : QAccessibleWidget(pane, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        // A read-only pane does not offer the editing interface. The answer follows the pane's
        // state at each query, so replaceText() tests it again for a pointer obtained earlier.
        if (type == QAccessible::EditableTextInterface && !pane().isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        state.readOnly = pane().isReadOnly();
        state.editable = !pane().isReadOnly();
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return pane().toPlainText();
        return QAccessibleWidget::text(t);
    }

    // Selection and caret.
    void selection(int index, int *start, int *end) const override
    {
        const QTextCursor cursor = pane().textCursor();
        // A pane has at most one selection, with index 0; any other index, or no selection, yields
        // the empty range 0, 0.
        if (index != 0 || !cursor.hasSelection()) {
            *start = *end = 0;
            return;
        }
        *start = cursor.selectionStart();
        *end = cursor.selectionEnd();
    }
    int selectionCount() const override { return pane().textCursor().hasSelection() ? 1 : 0; }
    // With room for one selection only, adding one replaces the current one.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        // textCursor() returns a copy, so the change takes effect only through setTextCursor().
        // The caret stays where it was.
        QTextCursor cursor = pane().textCursor();
        cursor.clearSelection();
        pane().setTextCursor(cursor);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        QTextCursor cursor = cursorAt(start);
        // The anchor stands at start and the caret at end, so an end before start selects
        // backwards.
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        pane().setTextCursor(cursor);
    }
    int cursorPosition() const override { return pane().textCursor().position(); }
    void setCursorPosition(int position) override { pane().setTextCursor(cursorAt(position)); }

    // Text.
    QString text(int start, int end) const override
    {
        QTextCursor cursor = cursorAt(start);
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        // selectedText() separates blocks by U+2029. Each is exchanged for one newline, so the
        // offsets still match.
        return cursor.selectedText().replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    }
    // The qualified name is needed: inside the class, this member hides the function of the
    // namespace.
    int characterCount() const override { return PaneAccessible::characterCount(pane()); }

    // Geometry, in the screen's coordinates.
    QRect characterRect(int offset) const override
    {
        QTextCursor cursor = cursorAt(offset);
        const QRect caret = pane().cursorRect(cursor);
        // The average width serves for a position with no further character in its block, where
        // there is no next caret to measure to.
        int width = pane().fontMetrics().averageCharWidth();
        const int block = cursor.blockNumber();
        // A character's width is the distance to the next caret. At a wrap that caret stands at
        // the left of the next row: from 400 to 4 gives -396, which becomes 1.
        if (cursor.movePosition(QTextCursor::NextCharacter) && cursor.blockNumber() == block)
            width = std::max(1, pane().cursorRect(cursor).left() - caret.left());
        const QPoint topLeft = pane().viewport()->mapToGlobal(caret.topLeft());
        return {topLeft, QSize(width, caret.height())};
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = pane().viewport()->mapFromGlobal(point);
        // Tested first because cursorForPosition() would give the nearest position even for a
        // point outside.
        if (!pane().viewport()->rect().contains(local))
            return -1;
        return pane().cursorForPosition(local).position();
    }
    void scrollToSubstring(int start, int) override
    {
        // The view follows the caret, so the caret moves to start and a selection there was is
        // dropped; the end of the substring is ignored.
        pane().setTextCursor(cursorAt(start));
        pane().ensureCursorVisible();
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        // A line is a line as shown, wrapped or not.
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
        // For a block of 80 characters whose second row starts at 50, offset 60 gives the range
        // [50, 80). The block separator is not part of it.
        QTextCursor cursor = cursorAt(offset);
        cursor.movePosition(QTextCursor::StartOfLine);
        *start = cursor.position();
        cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        *end = cursor.position();
        return cursor.selectedText();
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        return attributesAt(pane(), offset, start, end);
    }

    // Editing, as typing would.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    // An empty range makes the replacement a pure insertion.
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        if (pane().isReadOnly())
            return;
        QTextCursor cursor = cursorAt(start);
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        // The selected range is removed even when text is empty, which is what deleteText() relies
        // on.
        cursor.insertText(text);
    }

private:
    // The cast holds because factory() creates an Interface only for a Pane.
    Pane &pane() const { return *static_cast<Pane *>(widget()); }
    // The count itself is allowed, as a caret may stand after the last character: in "abc", 7
    // becomes 3.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
    QTextCursor cursorAt(int offset) const
    {
        // A cursor of its own on the document, so moving it leaves the pane's caret alone.
        QTextCursor cursor(pane().document());
        cursor.setPosition(clamped(offset));
        return cursor;
    }
};

// Returning null lets Qt go on to its other factories. The class name must match exactly, which
// makes the cast below valid.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className != QLatin1String(Pane::staticMetaObject.className()) || !object)
        return nullptr;
    return new Interface(static_cast<Pane *>(object));
}

} // namespace

void install()
{
    // A local static is initialised once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString attributesAt(const Pane &pane, int offset, int *start, int *end)
{
    const int count = characterCount(pane);
    // -2 stands for the caret and -1 for the end of the text. The caret is resolved first, since
    // it may stand at the end too: with 5 characters, a caret at 5 becomes 4. In an empty pane the
    // offset ends as -1 and is refused below.
    if (offset == -2)
        offset = pane.textCursor().position();
    if (offset == -1 || offset == count)
        offset = count - 1;
    if (offset < 0 || offset > count) {
        *start = *end = -1;
        return {};
    }
    const QTextBlock block = pane.document()->findBlock(offset);
    const int blockStart = block.position();
    // The run starts as the whole block and is only narrowed from here on, so it never crosses
    // into another block.
    int runStart = blockStart;
    int runEnd = blockStart + block.length();
    // Kept when no fragment holds the offset, as on the block's separator.
    QTextCharFormat format = block.charFormat();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(offset)) {
            format = fragment.charFormat();
            runStart = std::max(runStart, fragment.position());
            runEnd = std::min(runEnd, fragment.position() + fragment.length());
            break;
        }
    }
    // What is drawn over the document's own format there.
    QString own;
    // Layout ranges count from the block's start. With the block at 10 and offset 14, a range of
    // start 3 and length 2 covers [13, 15) and narrows the run to that; one at [17, 18) only ends
    // the run at 17. Thus the formats stay the same throughout the run.
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        const int from = blockStart + range.start;
        const int to = from + range.length;
        if (offset >= from && offset < to) {
            format.merge(range.format);
            // Collected range by range, because merging would keep only the last range's string.
            own += range.format.stringProperty(attributesProperty);
            runStart = std::max(runStart, from);
            runEnd = std::min(runEnd, to);
        } else if (from > offset) {
            runEnd = std::min(runEnd, from);
        } else {
            runStart = std::max(runStart, to);
        }
    }
    *start = runStart;
    *end = runEnd;

    // Font properties the format leaves unset come from the pane's font.
    const QFont font = format.font().resolve(pane.font());
    QString attributes;
    attributes += QStringLiteral("font-family:\"%1\";").arg(font.family());
    attributes += QStringLiteral("font-size:%1pt;").arg(font.pointSize());
    attributes += QStringLiteral("font-weight:%1;")
                      .arg(font.weight() >= QFont::Bold ? QStringLiteral("bold") : QStringLiteral("normal"));
    if (font.italic())
        attributes += QStringLiteral("font-style:italic;");
    // Without a foreground brush the text is drawn in the palette's colour, so that is reported.
    const QColor colour = format.foreground().style() != Qt::NoBrush ? format.foreground().color()
                                                                      : pane.palette().color(QPalette::Text);
    attributes += QStringLiteral("color:%1;").arg(rgb(colour));
    if (format.background().style() != Qt::NoBrush)
        attributes += QStringLiteral("background-color:%1;").arg(rgb(format.background().color()));
    if (format.fontUnderline() || format.underlineStyle() != QTextCharFormat::NoUnderline) {
        attributes += QStringLiteral("text-underline-type:single;text-underline-style:%1;")
                          .arg(underlineStyle(format.underlineStyle()));
    }
    return attributes + own;
}

} // namespace PaneAccessible
