// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheme/SchemePane.h"

#include "pane/Pane.h"
#include "scheme/LiveScheme.h"
#include "scheme/SchemeReading.h"
#include "scansion/Verdict.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Paints the scheme beside a text pane and offers the same rows to screen readers as one read-only
// text. rows() pairs the text blocks in view with their verdicts, and painting, tooltips, clicks
// and screen positions all start from it. Offsets into the whole text go through rowStarts(), a
// cache that schemeChanged() empties, with offsetOf() and placeOf() converting each way. Rows are
// read afresh from the live scheme and the document, so only those offsets and the caret are kept
// here. Keys and screen readers move the caret through moveCaret(), which takes the text pane
// along to the new line.
constexpr int textMargin = 3;

// The start of a row that fits in width, and one character more, cut by the
// edge: a line of prose reads into hundreds of syllables, and laying them all
// out at every paint would stop the window.
QStringView fitting(const QString &text, const QFontMetrics &metrics, int width)
{
    // With characters 10 wide and a width of 25, x goes 10, 20, 30 and the loop stops at count 3,
    // so four characters are returned. The min covers a row that ends before the edge, where count
    // + 1 would run past it.
    qsizetype count = 0;
    for (int x = 0; count < text.size() && x <= width; ++count)
        x += metrics.horizontalAdvance(text.at(count));
    return QStringView(text).first(std::min(text.size(), count + 1));
}

// For the text of a row whose verdict does not fit; the single syllables at fault get
// offBackground() behind them.
QColor offColour()
{
    return QColor(0xc0, 0, 0);
}

// The scheme as a screen reader reads it: a read-only text, one row a line.
class SchemeInterface final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit SchemeInterface(SchemePane *pane)
        : QAccessibleWidget(pane, QAccessible::EditableText)
    {
    }

    // The text interface is a second base class, so its pointer differs from the widget
    // interface's. The cast must name it before the pointer turns into void, or the caller would
    // read the wrong table of methods.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        // The role given to the constructor is that of an editable text, so the state has to say
        // that this one cannot be edited.
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return pane().text(0, pane().characterCount());
        return QAccessibleWidget::text(t);
    }

    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return pane().caretOffset(); }
    void setCursorPosition(int position) override { pane().setCaretOffset(position); }
    QString text(int start, int end) const override { return pane().text(start, end); }
    int characterCount() const override { return pane().characterCount(); }
    QRect characterRect(int offset) const override { return pane().characterRect(offset); }
    int offsetAtPoint(const QPoint &point) const override { return pane().offsetAt(point); }
    // Brings the place into view by moving the caret to its start, so the text pane's caret goes
    // to that line as well; the end is not used.
    void scrollToSubstring(int start, int) override { pane().setCaretOffset(start); }
    QString attributes(int offset, int *start, int *end) const override
    {
        // A syllable that breaks the metre, as the verse pane reports its vowel.
        const int count = characterCount();
        // By the IAccessible2 convention -2 stands for the caret and -1 for the end of the text.
        // The caret may itself stand at the end, so it is resolved first and the next test then
        // takes it back to the last character.
        if (offset == -2)
            offset = cursorPosition();
        if (offset == -1 || offset == count)
            offset = count - 1;
        // An empty text lands here too: count is 0, offset becomes -1, and the range is reported
        // as -1, -1.
        if (offset < 0 || offset >= count) {
            *start = *end = -1;
            return {};
        }
        *start = offset;
        *end = offset + 1;
        // The verdict lists its syllables by column in the row, so the offset is split first. Each
        // answer covers one character, whether marked or not.
        const auto [line, column] = pane().placeOf(offset);
        const scansion::LineVerdict *verdict = scheme().verdict(line);
        const bool off = verdict && std::find(verdict->off.begin(), verdict->off.end(), column) != verdict->off.end();
        if (!off)
            return {};
        return QStringLiteral("background-color:rgb(%1,%2,%3);invalid:grammar;")
            .arg(SchemePane::offBackground().red())
            .arg(SchemePane::offBackground().green())
            .arg(SchemePane::offBackground().blue());
    }

private:
    SchemePane &pane() const { return *static_cast<SchemePane *>(widget()); }
    const scansion::LiveScheme &scheme() const { return pane().scheme(); }
};

// Qt asks with the class name of the object. Null for other names lets the remaining factories
// try, and the name test is what makes the cast to SchemePane valid.
QAccessibleInterface *schemeFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(SchemePane::staticMetaObject.className()) && object)
        return new SchemeInterface(static_cast<SchemePane *>(object));
    return nullptr;
}

} // namespace

SchemePane::SchemePane(Pane &text, const scansion::LiveScheme &scheme, QWidget *parent)
    : QFrame(parent)
    , m_text(text)
    , m_scheme(scheme)
{
    // A function's static is set up once per process, so a second pane does not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(schemeFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // Tab comes here after the counts; the text pane's caret follows this one's.
    setFocusPolicy(Qt::StrongFocus);
    // widthFor(), painting and hit testing all measure with this widget's own font, so their
    // columns agree with each other.
    setFont(text.font());
    setToolTip(legend());
}

QColor SchemePane::offBackground()
{
    return QColor(0xff, 0xd0, 0x80);
}

QString SchemePane::offMark()
{
    return QStringLiteral(" !");
}

QString SchemePane::legend()
{
    return QStringLiteral(
        "Схема: ∪ — безударный слог, — ударный, ? — ударение не известно; буква — рифма "
        "(заглавная — женская, строчная — мужская), «!» — строка вне размера.\n"
        "В тексте: красным — ударение несомненное, синим с точками — угаданное или выбранное размером, "
        "оранжевым фоном — слог, ломающий размер. Ctrl+' («Ударение») ставит или снимает ударение; "
        "F8, Shift+F8 — следующая, предыдущая строка вне размера.");
}

int SchemePane::widthFor(int syllables) const
{
    const QFontMetrics metrics(font());
    // The wider of the two signs is taken for each syllable, so the order of stresses does not
    // matter. A line without syllables counts as one, and the tail leaves room for a space, a wide
    // rhyme letter and the mark.
    const int syllable = std::max(metrics.horizontalAdvance(QChar(0x2014)),
                                  metrics.horizontalAdvance(QChar(0x222A)));
    const int tail = metrics.horizontalAdvance(QStringLiteral(" W") + offMark());
    return std::max(syllables, 1) * syllable + tail + 2 * (textMargin + frameWidth());
}

QString SchemePane::rowText(int line) const
{
    const scansion::LineVerdict *verdict = m_scheme.verdict(line);
    if (!verdict)
        return {};
    QString text = scansion::schemeText(*verdict);
    // The mark is part of the row's text, so it counts in offsets and the caret can step over it.
    if (!verdict->fits)
        text += offMark();
    return text;
}

int SchemePane::rowCount() const
{
    return m_text.document()->blockCount();
}

// Has to run whenever a row's text may have changed. rowStarts() notices by itself only a change
// in the number of rows, so an edit that keeps the number would leave old offsets in use.
void SchemePane::schemeChanged()
{
    m_rowStarts.clear();
}

const std::vector<int> &SchemePane::rowStarts() const
{
    // Worked out only when a screen reader asks, so typing pays nothing for it.
    const int rows = rowCount();
    // One entry per row and one for the total, so the vector is never empty after this and back()
    // is valid even with no rows. Rows of 3, 0 and 4 characters give 0, 4, 5, 9: each row but the
    // last adds one for its line break.
    if (m_rowStarts.size() != size_t(rows) + 1) {
        m_rowStarts.assign(size_t(rows) + 1, 0);
        int offset = 0;
        for (int line = 0; line < rows; ++line) {
            m_rowStarts[size_t(line)] = offset;
            offset += int(rowText(line).size()) + (line + 1 < rows ? 1 : 0);
        }
        m_rowStarts[size_t(rows)] = offset;
    }
    return m_rowStarts;
}

int SchemePane::characterCount() const
{
    return rowStarts().back();
}

QString SchemePane::text(int start, int end) const
{
    const int count = characterCount();
    start = std::clamp(start, 0, count);
    end = std::clamp(end, start, count);
    if (start == end)
        return {};
    const auto [first, column] = placeOf(start);
    const int rows = rowCount();
    // Rows are joined from the start of the first one, so the characters before start count as
    // well. With rows "abc", "" and "abcd", text(2, 6) begins at column 2, needs 6 characters,
    // gathers "abc\n\nabcd" and cuts out "c\n\na".
    const int needed = column + end - start;
    QString text;
    for (int line = first; line < rows && text.size() < needed; ++line) {
        text += rowText(line);
        if (line + 1 < rows)
            text += QLatin1Char('\n');
    }
    return text.mid(column, end - start);
}

int SchemePane::offsetOf(int line, int column) const
{
    const std::vector<int> &starts = rowStarts();
    const int rows = rowCount();
    if (rows == 0)
        return 0;
    line = std::clamp(line, 0, rows - 1);
    // The column is held within its row, so a place too far right gives the row's end and not a
    // character of the next row.
    return starts[size_t(line)] + std::clamp(column, 0, int(rowText(line).size()));
}

std::pair<int, int> SchemePane::placeOf(int offset) const
{
    const std::vector<int> &starts = rowStarts();
    const int rows = rowCount();
    if (rows == 0)
        return {0, 0};
    offset = std::clamp(offset, 0, starts.back());
    // The search leaves out the total at the end of the vector, so the end of the text belongs to
    // the last row. With starts 0, 4, 5 and total 9, offset 3 is row 0, column 3 (its line break),
    // offset 4 is row 1, column 0, and offset 9 is row 2, column 4.
    const auto it = std::upper_bound(starts.begin(), starts.begin() + rows, offset);
    const int line = int(it - starts.begin()) - 1;
    return {line, offset - starts[size_t(line)]};
}

std::vector<SchemePane::Row> SchemePane::rows() const
{
    std::vector<Row> shown;
    const QWidget *viewport = m_text.viewport();
    const int bottom = viewport->height();
    // Where the text pane's viewport stands in this pane's coordinates.
    const QPoint offset = mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0)));
    // Starts at the block under the viewport's top edge and stops at the first one below the
    // bottom, so the cost depends on what is in view and not on the length of the text.
    for (QTextBlock block = m_text.cursorForPosition(QPoint(0, 0)).block(); block.isValid();
         block = block.next()) {
        // The rectangle of a cursor at the block's start: a wrapped line gets a row only as high
        // as its first visual line. It is in viewport coordinates, as bottom is, and the offset is
        // added only when the row is placed.
        const QRect caret = m_text.cursorRect(QTextCursor(block));
        if (caret.top() >= bottom)
            break;
        const int line = block.blockNumber();
        const scansion::LineVerdict *verdict = m_scheme.verdict(line);
        Row row;
        row.line = line;
        row.rect = QRect(0, caret.top() + offset.y(), width(), caret.height());
        if (verdict) {
            row.text = rowText(line);
            row.off = !verdict->fits;
            row.offSyllables = verdict->off;
        }
        // A line without a verdict is kept with empty text, so clicks and the caret still find it.
        shown.push_back(std::move(row));
    }
    return shown;
}

// The pointer returned points into shown, so the caller must keep that vector alive and unchanged
// while using it. Null means no row at this height, as beside the later visual lines of a wrapped
// line.
const SchemePane::Row *SchemePane::rowAt(int y, std::vector<Row> &shown) const
{
    shown = rows();
    for (const Row &row : shown)
        if (y >= row.rect.top() && y <= row.rect.bottom())
            return &row;
    return nullptr;
}

QRect SchemePane::characterRect(int offset) const
{
    const auto [line, column] = placeOf(offset);
    std::vector<Row> shown = rows();
    for (const Row &row : shown) {
        if (row.line != line)
            continue;
        const QFontMetrics metrics(font());
        const QString text = rowText(line);
        const int left = contentsRect().left() + textMargin + metrics.horizontalAdvance(text.left(column));
        // The place after the last character has no glyph to measure, so it gets a width of 1,
        // like a caret.
        const int width = column < text.size() ? metrics.horizontalAdvance(text.at(column)) : 1;
        return {mapToGlobal(QPoint(left, row.rect.top())), QSize(width, row.rect.height())};
    }
    return {};
}

int SchemePane::offsetAt(const QPoint &global) const
{
    const QPoint local = mapFromGlobal(global);
    if (!rect().contains(local))
        return -1;
    std::vector<Row> shown;
    const Row *row = rowAt(local.y(), shown);
    if (!row)
        return -1;
    const QFontMetrics metrics(font());
    int column = 0;
    const int x = local.x() - contentsRect().left() - textMargin;
    // Steps on while the next character would still end at or before x. With characters 10 wide, x
    // = 25 passes 10 and 20 and stops before 30, giving column 2; a point past the text gives the
    // row's end.
    while (column < row->text.size() && metrics.horizontalAdvance(row->text.left(column + 1)) <= x)
        ++column;
    return offsetOf(row->line, column);
}

void SchemePane::setCaretOffset(int offset)
{
    const auto [line, column] = placeOf(offset);
    moveCaret(line, column);
}

void SchemePane::moveCaret(int line, int column)
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    line = std::clamp(line, 0, rows - 1);
    column = std::clamp(column, 0, int(rowText(line).size()));
    // The second test catches a text pane whose caret has gone elsewhere since. Moves within one
    // row leave the text pane alone, so its own caret keeps its column.
    const bool newLine = line != m_caretLine || m_text.textCursor().blockNumber() != line;
    m_caretLine = line;
    m_caretColumn = column;
    // Every pane follows the text pane's caret to the line.
    if (newLine)
        m_text.scrollToLine(line, false);
    update();
    // caretOffset() may have to build the offsets of the whole text, so it is asked for only when
    // assistive software is listening, and after both caret fields are set, since it reads them.
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, caretOffset());
        QAccessible::updateAccessibility(&moved);
    }
}

bool SchemePane::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A row off the metre tells why; elsewhere the legend.
        const auto *help = static_cast<QHelpEvent *>(event);
        std::vector<Row> shown;
        const Row *row = rowAt(help->pos().y(), shown);
        const QString reason = row ? SchemeReading::reasonAt(m_scheme, row->line) : QString();
        QToolTip::showText(help->globalPos(), reason.isEmpty() ? legend() : reason, this);
        // The tooltip has been shown here; passing the event on would let the base class show the
        // fixed one as well.
        return true;
    }
    return QFrame::event(event);
}

void SchemePane::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect().adjusted(textMargin, 0, -textMargin, 0);
    painter.setClipRect(contentsRect());
    const QFontMetrics metrics(font());
    const bool focused = hasFocus();
    for (const Row &row : rows()) {
        const QRect rect(inside.left(), row.rect.top(), inside.width(), row.rect.height());
        if (focused && row.line == m_caretLine)
            painter.fillRect(QRect(contentsRect().left(), rect.top(), contentsRect().width(), rect.height()),
                             palette().color(QPalette::AlternateBase));
        const QStringView shown = fitting(row.text, metrics, rect.width());
        // The syllables that break the metre, as in the verse.
        for (const int syllable : row.offSyllables) {
            // Places in the part of the row cut off by fitting() are skipped, as first() and at()
            // accept only positions inside the view.
            if (syllable < 0 || syllable >= shown.size())
                continue;
            const int left = rect.left() + metrics.horizontalAdvance(shown.first(syllable).toString());
            // Filled before the text is drawn, or the background would cover the signs.
            painter.fillRect(QRect(left, rect.top(), metrics.horizontalAdvance(shown.at(syllable)), rect.height()),
                             SchemePane::offBackground());
        }
        painter.setPen(row.off ? offColour() : palette().color(QPalette::Text));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, shown.toString());
        // A caret beyond the part of the row that was laid out is not drawn.
        if (focused && row.line == m_caretLine && m_caretColumn <= shown.size()) {
            const int x = rect.left() + metrics.horizontalAdvance(shown.first(m_caretColumn).toString());
            painter.setPen(palette().color(QPalette::Text));
            painter.drawLine(x, rect.top() + 1, x, rect.bottom() - 1);
        }
    }
}

void SchemePane::keyPressEvent(QKeyEvent *event)
{
    // A page is one row less than is in view, so one row stays as a landmark, and at least 1, so
    // the keys still move in a very low pane.
    const int page = std::max(1, int(rows().size()) - 1);
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    // moveCaret() limits both values, so Up on the first row stays there. The column is limited
    // for good: going from column 8 through a row of 3 characters leaves it at 3.
    case Qt::Key_Up: moveCaret(m_caretLine - 1, m_caretColumn); break;
    case Qt::Key_Down: moveCaret(m_caretLine + 1, m_caretColumn); break;
    case Qt::Key_PageUp: moveCaret(m_caretLine - page, m_caretColumn); break;
    case Qt::Key_PageDown: moveCaret(m_caretLine + page, m_caretColumn); break;
    case Qt::Key_Left:
        // From the start of a row Left goes to the end of the one above, which is one step back
        // over the line break in the joined text.
        if (m_caretColumn > 0)
            moveCaret(m_caretLine, m_caretColumn - 1);
        else if (m_caretLine > 0)
            moveCaret(m_caretLine - 1, int(rowText(m_caretLine - 1).size()));
        break;
    case Qt::Key_Right:
        if (m_caretColumn < rowText(m_caretLine).size())
            moveCaret(m_caretLine, m_caretColumn + 1);
        else
            moveCaret(m_caretLine + 1, 0);
        break;
    case Qt::Key_Home: moveCaret(control ? 0 : m_caretLine, 0); break;
    case Qt::Key_End:
        moveCaret(control ? rowCount() - 1 : m_caretLine, control ? int(rowText(rowCount() - 1).size())
                                                                 : int(rowText(m_caretLine).size()));
        break;
    // Returns before accept(), so the base class decides whether a key not used here goes on to
    // the parent.
    default: QFrame::keyPressEvent(event); return;
    }
    event->accept();
}

void SchemePane::mousePressEvent(QMouseEvent *event)
{
    // A click on a row puts the text pane's caret on its line, ready for typing.
    std::vector<Row> shown;
    const Row *row = rowAt(event->position().toPoint().y(), shown);
    if (!row || event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_caretLine = row->line;
    m_caretColumn = 0;
    m_text.scrollToLine(row->line, true);
    event->accept();
}

void SchemePane::focusInEvent(QFocusEvent *event)
{
    // The caret starts on the text pane's line, which is in view.
    m_caretLine = m_text.textCursor().blockNumber();
    // The column is kept from the last visit but cut to the new row's length, so that it stays a
    // valid place in it.
    m_caretColumn = std::min(m_caretColumn, int(rowText(m_caretLine).size()));
    QFrame::focusInEvent(event);
    update();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, caretOffset());
        QAccessible::updateAccessibility(&moved);
    }
}

void SchemePane::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    // The caret and its row's highlight are painted only with the focus, so losing it needs a
    // repaint to remove them.
    update();
}

void SchemePane::wheelEvent(QWheelEvent *event)
{
    if (!m_wheelTarget) {
        QFrame::wheelEvent(event);
        return;
    }
    // sendEvent() delivers at once and leaves the event with its owner, so it can still be
    // accepted here; that keeps the same turn of the wheel from going on to the parent as well.
    QCoreApplication::sendEvent(m_wheelTarget, event);
    event->accept();
}
