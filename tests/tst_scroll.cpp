// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "counting/ScrollMapping.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>
#include <QScopeGuard>

#include <memory>
#include <vector>

// The shared scroll bar and the panes it keeps in step, on the real window.
class TestScroll final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again before each data row, so a row starts
    // with a new form and carries no text, mode or scroll range over from the one before.
    void init();
    void cleanup();

    // A slot with the _data suffix fills the table for the test of the same name without it; the
    // test then runs once per row and reads its columns by name with QFETCH, so column names and
    // types must agree in both.
    void mapping_data();
    void mapping();

    void emptyPanesStayEmpty_data();
    void emptyPanesStayEmpty();
    void panesEndEquallyLong_data();
    void panesEndEquallyLong();
    void endOfRangeShowsLastLines();
    void firstArrowClickShowsLineOne_data();
    void firstArrowClickShowsLineOne();
    void secondPairUntouchedWhenModeIsOff();
    void stalePositionLeavesPanesAsTheyAre();
    void wheelOverPaneMovesSharedScrollBar_data();
    void wheelOverPaneMovesSharedScrollBar();
    void smoothWheelAddsUpToWholeNotches();
    void realWheelFromTheXServer();
    void keyboardMovesEveryPane_data();
    void keyboardMovesEveryPane();
    void thumbLetGoMovesThePanes();
    void barHasNoMenuOfItsOwn();
    void paddingDoesNotAccumulate_data();
    void paddingDoesNotAccumulate();

private:
    std::vector<Pane *> takingPart() const;
    void clickArrow(bool down);

    // Declared ahead of the form, so that even without cleanup() the members are destroyed in
    // reverse order and the form goes first.
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

namespace {

// n lines: the verse, or its counts followed by the empty lines the count pass leaves.
QString verse(int n)
{
    // Terminated, so that a stanza's closing empty line still counts as a line.
    return n > 0 ? oneginText(n) + QLatin1Char('\n') : QString();
}

// Builds n numbers that alternate between 8 and 9, then emptyAfter empty lines. counts(2, 2) gives
// "8", "9" and three line ends: one closes the 9, two stand for empty lines, which a pane counts
// as 4 lines. With n at 0 nothing needs closing, so only emptyAfter line ends come out.
QString counts(int n, int emptyAfter = 0)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QString::number(8 + i % 2);
    return lines.join(QLatin1Char('\n')) + QString(emptyAfter + (n > 0 ? 1 : 0), QLatin1Char('\n'));
}

// The block shown at the top of the pane's viewport.
int firstVisibleLine(const Pane *pane)
{
    // The position is in viewport coordinates, one pixel in from the corner, so a line partly
    // scrolled off the top still counts as the top line. The result is a block number counted from
    // 0, which matches the line numbers used by the mapping.
    return pane->cursorForPosition(QPoint(1, 1)).blockNumber();
}

// Whether line L stands wholly inside the pane's viewport.
bool showsLine(const Pane *pane, int line)
{
    // A number past the end of the document gives an invalid block, which is reported as not
    // shown.
    const QTextBlock block = pane->document()->findBlockByNumber(line);
    if (!block.isValid())
        return false;
    // The caret rectangle at the start of the block is relative to the viewport, so it has a
    // negative top once the line is above the view. QRect::bottom() is the last pixel inside the
    // rectangle, hence the strict comparison with the height.
    const QRect rect = pane->cursorRect(QTextCursor(block));
    return rect.top() >= 0 && rect.bottom() < pane->viewport()->height();
}

// One-line state of a pane for the failure messages of QVERIFY2, which would otherwise not say
// which pane of a loop was out of step.
QString describe(const Pane *pane)
{
    return QStringLiteral("%1: lines %2, caret line %3, top line %4")
        .arg(pane->objectName())
        .arg(pane->lineCount())
        .arg(pane->textCursor().blockNumber())
        .arg(firstVisibleLine(pane));
}

// Sends one wheel event with the given angle delta, where 120 is a full notch and a negative value
// scrolls down the text. sendEvent delivers it before returning, so callers can check the bar and
// the panes straight away.
void sendWheelDelta(QWidget *widget, int delta)
{
    // A pane takes the wheel in its viewport.
    if (auto *pane = qobject_cast<Pane *>(widget))
        widget = pane->viewport();
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    // The pixel delta is left null, so the angle delta is the only measure of the movement that a
    // handler gets.
    QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// Notches down the text (positive) or up (negative).
void sendWheel(QWidget *widget, int notches)
{
    // One event goes out per notch instead of a single large delta, as a wheel with steps does it.
    // The sign flips here: notches count down the text as positive, Qt's delta as negative.
    for (int i = 0; i < std::abs(notches); ++i)
        sendWheelDelta(widget, notches > 0 ? -120 : 120);
}

} // namespace

// Brings up a real, active window, because the tests click at pixel positions and check which
// widget has the focus.
void TestScroll::init()
{
    // The seams exist before the form is constructed and outlive it; cleanup() keeps to the
    // reverse order.
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
    // Polls until the outer size is reached, since a window system may apply the geometry some
    // time after the window is shown. Arrow clicks and visible lines depend on the final layout.
    QTRY_COMPARE(m_form->outerSize(), QSize(620, 326));
}

void TestScroll::cleanup()
{
    // The form goes before the seams it was created under.
    m_form.reset();
    m_seams.reset();
}

// Lists the panes the shared bar moves, in the order in which they take the focus. Tests rely on
// that order: back() is the pane that ends up with the focus, index 1 is the first count pane and
// index 3 the second.
std::vector<Pane *> TestScroll::takingPart() const
{
    std::vector<Pane *> panes{m_form->RichEdit1, m_form->RichEdit2};
    // The mode is read at each call, so a test has to switch modes before it asks for the list.
    if (m_form->TwoWindows)
        panes.insert(panes.end(), {m_form->RichEdit3, m_form->RichEdit4});
    return panes;
}

// Clicks the arrow button at one end of the shared bar: 3 pixels from the top or 4 from the
// bottom, halfway across. This needs a style that draws arrow buttons at the two ends. The
// resulting scroll event has run by the time the call returns.
void TestScroll::clickArrow(bool down)
{
    QScrollBar *bar = m_form->ScrollBar1;
    const QPoint arrow(bar->width() / 2, down ? bar->height() - 4 : 3);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, arrow);
}

// Rows for the position-to-line formula n / maximum * pos, rounded to the nearest line with ties
// going to the even one. In use the maximum is the longest line count plus one, so the fraction
// stays just below 1.
void TestScroll::mapping_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("expected");

    QTest::newRow("position 0 shows the first line") << 80 << 81 << 0 << 0;
    QTest::newRow("end of range shows the end of the text") << 80 << 81 << 81 << 80;
    // 200 / 201 * 1 is about 0.995 and rounds to 1, so the first step already moves a long text.
    QTest::newRow("one step down from the top shows line 1") << 200 << 201 << 1 << 1;
    QTest::newRow("single line: 1/2 x 1 rounds to even 0") << 1 << 2 << 1 << 0;
    QTest::newRow("single line: 1/2 x 3 rounds to even 2") << 1 << 2 << 3 << 2;
    QTest::newRow("empty panes: 0/1 x 1 is 0") << 0 << 1 << 1 << 0;
    // The order of the operations decides this row. 15 / 22 in floating point, times 11, falls a
    // hair short of 7.5 and gives 7; multiplying first would give exactly 7.5, which rounds to the
    // even 8.
    QTest::newRow("division first: 15 / 22 x 11 is just below 7.5") << 15 << 22 << 11 << 7;
    // 40 / 41 * 500 is about 487.8. The formula does not clamp its result to the text, so whoever
    // uses the line has to deal with one beyond the end.
    QTest::newRow("stale position beyond the last line") << 40 << 41 << 500 << 488;
}

void TestScroll::mapping()
{
    QFETCH(int, n);
    QFETCH(int, maximum);
    QFETCH(int, pos);
    QFETCH(int, expected);
    QCOMPARE(scrollTargetLine(n, maximum, pos), expected);

    // The range is the longest line count plus one, wherever that pane stands in the list. Empty
    // panes still give 1, so the division in the mapping never has a zero divisor. These checks
    // use no row data and simply repeat with each row.
    QCOMPARE(scrollMaximum({0, 0}), 1);
    QCOMPARE(scrollMaximum({40, 80}), 81);
    QCOMPARE(scrollMaximum({30, 60, 10, 20}), 61);
    QCOMPARE(scrollMaximum({3, 1, 2, 7}), 8);
}

void TestScroll::emptyPanesStayEmpty_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::newRow("normal layout") << false;
    QTest::newRow("two windows") << true;
}

// Scrolling down and back up over empty panes must not pad them: the longest length is 0, so there
// is nothing to fill up to and the maximum becomes 0 + 1.
void TestScroll::emptyPanesStayEmpty()
{
    QFETCH(bool, twoWindows);
    if (twoWindows)
        m_form->N12->trigger();

    clickArrow(true);
    QCOMPARE(m_form->ScrollBar1->maximum(), 1);
    // A value of either 0 or 1 is accepted after the click; what counts is that it lies inside the
    // shrunken range.
    QVERIFY(m_form->ScrollBar1->value() <= 1);
    for (Pane *pane : takingPart()) {
        QCOMPARE(pane->lineCount(), 0);
        QCOMPARE(pane->wholeText(), QString());
        QCOMPARE(firstVisibleLine(pane), 0);
    }

    // The way back must end at 0 whichever of the two values the bar held.
    clickArrow(false);
    QCOMPARE(m_form->ScrollBar1->maximum(), 1);
    QCOMPARE(m_form->ScrollBar1->value(), 0);
    for (Pane *pane : takingPart())
        QCOMPARE(pane->lineCount(), 0);
}

void TestScroll::panesEndEquallyLong_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("count1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("count2");
    QTest::addColumn<int>("expectedLines");

    // 40 counts and 40 empty lines make 80, so here the text pane is the one to be lengthened,
    // from 40 to 80.
    QTest::newRow("40-line text beside the 80-line count the count pass leaves")
        << false << verse(40) << counts(40, 40) << QString() << QString() << 80;
    QTest::newRow("count pane shorter than its text") << false << verse(25) << counts(5)
        << QString() << QString() << 25;
    QTest::newRow("two windows: 10-line second text beside a 30-line first")
        << true << verse(30) << QString() << verse(10) << QString() << 30;
    // The longest pane is the last one here, so a search for the maximum that stopped at the first
    // pair would end at 24 instead of 40.
    QTest::newRow("two windows: second count pane is the longest")
        << true << verse(12) << counts(12, 12) << verse(20) << counts(20, 20) << 40;
}

// Shows that a scroll event first fills up the shorter panes with empty lines, to the length of
// the longest pane taking part, and sets the bar's range from that length.
void TestScroll::panesEndEquallyLong()
{
    QFETCH(bool, twoWindows);
    QFETCH(QString, text1);
    QFETCH(QString, count1);
    QFETCH(QString, text2);
    QFETCH(QString, count2);
    QFETCH(int, expectedLines);

    if (twoWindows)
        m_form->N12->trigger();
    m_form->RichEdit1->setPlainText(text1);
    m_form->RichEdit2->setPlainText(count1);
    m_form->RichEdit3->setPlainText(text2);
    m_form->RichEdit4->setPlainText(count2);
    // Text and length are noted before the first scroll event, because that event does the
    // padding.
    const QString before1 = m_form->RichEdit1->wholeText();
    const int lines1 = m_form->RichEdit1->lineCount();

    clickArrow(true);

    QCOMPARE(m_form->ScrollBar1->maximum(), expectedLines + 1);
    for (Pane *pane : takingPart())
        QVERIFY2(pane->lineCount() == expectedLines, qPrintable(describe(pane)));
    // The text stays; only empty lines are added at its end.
    QVERIFY(m_form->RichEdit1->wholeText().startsWith(before1));
    // The lines from the old end to the new one must be empty. With a 25-line text that is already
    // the longest, the loop has nothing to check.
    for (int i = lines1; i < expectedLines; ++i)
        QCOMPARE(m_form->RichEdit1->line(i), QString());

    // Further events keep the length.
    clickArrow(true);
    // One step down and one up run the handler twice more on panes that are already equal, so a
    // padding that added lines at each event would show up here.
    clickArrow(false);
    for (Pane *pane : takingPart())
        QVERIFY2(pane->lineCount() == expectedLines, qPrintable(describe(pane)));
}

void TestScroll::endOfRangeShowsLastLines()
{
    m_form->RichEdit1->setPlainText(verse(40));
    m_form->RichEdit2->setPlainText(counts(40, 40));

    clickArrow(true);
    QCOMPARE(m_form->ScrollBar1->maximum(), 81);
    // Dragging the thumb to the bottom, or the End key on the scroll bar.
    m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);

    QCOMPARE(m_form->ScrollBar1->value(), 81);
    for (Pane *pane : {m_form->RichEdit1, m_form->RichEdit2}) {
        QCOMPARE(pane->lineCount(), 80);
        QVERIFY2(showsLine(pane, 79), qPrintable(describe(pane)));
        // The text pane had only 40 lines of its own, so a top line above 40 means the view has
        // gone into its padding to keep level with the counts.
        QVERIFY2(firstVisibleLine(pane) > 40, qPrintable(describe(pane)));
    }
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), firstVisibleLine(m_form->RichEdit2));
    QCOMPARE(m_form->RichEdit1->line(39), verse(40).section(QLatin1Char('\n'), 39, 39));
}

void TestScroll::firstArrowClickShowsLineOne_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("expectedLine");

    QTest::newRow("normal layout, long verse") << false << 200 << 1;
    QTest::newRow("two windows, long verses") << true << 200 << 1;
    // With one line the maximum is 2, and 1 / 2 * 1 is exactly 0.5, which rounds to the even 0.
    // The bar moves to 1 while the panes stay on their first line.
    QTest::newRow("single line shows line 0") << false << 1 << 0;
    QTest::newRow("two windows, single line shows line 0") << true << 1 << 0;
}

// Checks what one step does to each pane taking part: the target line is in view, the caret stands
// at its start, and the focus has passed on to the last count pane.
void TestScroll::firstArrowClickShowsLineOne()
{
    QFETCH(bool, twoWindows);
    QFETCH(int, lines);
    QFETCH(int, expectedLine);

    if (twoWindows)
        m_form->N12->trigger();
    m_form->RichEdit1->setPlainText(verse(lines));
    m_form->RichEdit2->setPlainText(counts(lines));
    m_form->RichEdit3->setPlainText(verse(lines));
    m_form->RichEdit4->setPlainText(counts(lines));
    QCOMPARE(m_form->ScrollBar1->value(), 0);

    // The focus starts in the first text pane, so that finding it in the last count pane later
    // proves the scroll event moved it.
    QTest::mouseClick(m_form->RichEdit1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_COMPARE(QApplication::focusWidget(), m_form->RichEdit1);

    clickArrow(true);

    QCOMPARE(m_form->ScrollBar1->value(), 1);
    for (Pane *pane : takingPart()) {
        QVERIFY2(showsLine(pane, expectedLine), qPrintable(describe(pane)));
        QVERIFY2(pane->textCursor().blockNumber() == expectedLine, qPrintable(describe(pane)));
        QVERIFY2(pane->textCursor().positionInBlock() == 0, qPrintable(describe(pane)));
    }
    // Each pane takes the focus in turn; the last count pane keeps it.
    Pane *last = twoWindows ? m_form->RichEdit4 : m_form->RichEdit2;
    QTRY_COMPARE(QApplication::focusWidget(), last);

    // The next click moves on from there.
    clickArrow(true);
    // Position 2 is still inside the range for a single line, whose maximum is 1 + 1, so this
    // holds for the short rows too.
    QCOMPARE(m_form->ScrollBar1->value(), 2);
    QTRY_COMPARE(QApplication::focusWidget(), last);
}

// Leaves the second pair with unequal lengths, a scrolled view and a caret of its own, so that
// padding, moving or refocusing it by mistake would change one of the values compared at the end.
void TestScroll::secondPairUntouchedWhenModeIsOff()
{
    // The second pair was used in two-window mode, then the mode was switched off.
    m_form->N12->trigger();
    m_form->RichEdit3->setPlainText(verse(60));
    m_form->RichEdit4->setPlainText(counts(5));
    m_form->RichEdit3->verticalScrollBar()->setValue(20);
    QTextCursor caret(m_form->RichEdit3->document()->findBlockByNumber(30));
    m_form->RichEdit3->setTextCursor(caret);
    m_form->N17->trigger();
    // The state is recorded after the mode is switched off; anything the switch itself does to
    // these panes is therefore not held against the scrolling.
    const int top3 = m_form->RichEdit3->verticalScrollBar()->value();
    const int caret3 = m_form->RichEdit3->textCursor().position();
    const QString text3 = m_form->RichEdit3->wholeText();
    const QString text4 = m_form->RichEdit4->wholeText();
    const int lines4 = m_form->RichEdit4->lineCount();

    m_form->RichEdit1->setPlainText(verse(100));
    clickArrow(true);
    m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);

    // Only the first pair follows: the empty count pane is filled up to the 100 lines of the
    // verse, while the second pair keeps its 60 and 5.
    QCOMPARE(m_form->RichEdit1->lineCount(), 100);
    QCOMPARE(m_form->RichEdit2->lineCount(), 100);
    QCOMPARE(m_form->RichEdit3->wholeText(), text3);
    QCOMPARE(m_form->RichEdit4->wholeText(), text4);
    QCOMPARE(m_form->RichEdit4->lineCount(), lines4);
    QCOMPARE(m_form->RichEdit3->verticalScrollBar()->value(), top3);
    QCOMPARE(m_form->RichEdit3->textCursor().position(), caret3);
    QCOMPARE(QApplication::focusWidget(), m_form->RichEdit2);
}

void TestScroll::stalePositionLeavesPanesAsTheyAre()
{
    m_form->RichEdit1->setPlainText(verse(40));
    // The caret on a line in view: no pane has moved yet.
    m_form->RichEdit1->setTextCursor(QTextCursor(m_form->RichEdit1->document()->findBlockByNumber(5)));
    const int caret1 = m_form->RichEdit1->textCursor().position();
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), 0);
    // The range is not adjusted when text is set, only by a scroll event, so it is still the
    // initial one here.
    QCOMPARE(m_form->ScrollBar1->maximum(), 1000);

    // The first drag of the thumb is measured against the design maximum of 1000.
    m_form->ScrollBar1->setSliderPosition(500);

    QCOMPARE(m_form->ScrollBar1->maximum(), 41);
    // Where exactly the bar lands is left open; it only has to lie inside the new range.
    QVERIFY(m_form->ScrollBar1->value() >= 0 && m_form->ScrollBar1->value() <= 41);
    QCOMPARE(m_form->RichEdit1->lineCount(), 40);
    QCOMPARE(m_form->RichEdit1->wholeText(), verse(40));
    QCOMPARE(m_form->RichEdit1->textCursor().position(), caret1);
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), 0);
    // The count pane was lengthened all the same, and stays beside the text.
    QCOMPARE(m_form->RichEdit2->lineCount(), 40);
    QCOMPARE(firstVisibleLine(m_form->RichEdit2), 0);

    // The next event, inside the new range, moves the panes again.
    m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
    // 40 / 41 * 41 is 40, the empty block after the last line end, and therefore a valid place for
    // the caret.
    QCOMPARE(m_form->RichEdit1->textCursor().blockNumber(), 40);
    QVERIFY(firstVisibleLine(m_form->RichEdit1) > 0);
    QCOMPARE(firstVisibleLine(m_form->RichEdit2), firstVisibleLine(m_form->RichEdit1));
}

void TestScroll::wheelOverPaneMovesSharedScrollBar_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<int>("linesPerNotch"); // the desktop's wheel setting

    QTest::newRow("wheel over the text pane") << false << "RichEdit1" << 3;
    QTest::newRow("wheel over the count pane") << false << "RichEdit2" << 3;
    QTest::newRow("wheel over the shared bar") << false << "ScrollBar1" << 3;
    QTest::newRow("two windows: wheel over the second text pane") << true << "RichEdit3" << 3;
    QTest::newRow("two windows: wheel over the second count pane") << true << "RichEdit4" << 3;
    QTest::newRow("a desktop set to five lines a notch") << false << "RichEdit1" << 5;
    QTest::newRow("a desktop set to one line a notch") << true << "RichEdit4" << 1;
}

// Wherever the wheel is turned, the shared bar must move by the desktop's lines per notch and take
// all the panes along.
void TestScroll::wheelOverPaneMovesSharedScrollBar()
{
    QFETCH(bool, twoWindows);
    QFETCH(QString, pane);
    QFETCH(int, linesPerNotch);

    const int desktopSetting = QApplication::wheelScrollLines();
    QApplication::setWheelScrollLines(linesPerNotch);
    // The setting belongs to the whole application. A failing check returns from the function
    // early, so the guard puts the old value back on every way out and later rows are not
    // affected.
    const auto restore = qScopeGuard([&] { QApplication::setWheelScrollLines(desktopSetting); });

    if (twoWindows)
        m_form->N12->trigger();
    m_form->RichEdit1->setPlainText(verse(200));
    m_form->RichEdit2->setPlainText(counts(200));
    m_form->RichEdit3->setPlainText(verse(150));
    m_form->RichEdit4->setPlainText(counts(150));
    QWidget *target = m_form->findChild<QWidget *>(pane);
    QVERIFY(target);

    // One notch, the desktop's lines per notch, in step for every pane.
    sendWheel(target, 1);
    QCOMPARE(m_form->ScrollBar1->value(), linesPerNotch);
    QCOMPARE(m_form->ScrollBar1->maximum(), 201);

    // QVERIFY2 returns only from the lambda, not from the test. That is why currentTestFailed() is
    // asked after the calls that have more checks to follow.
    const auto checkAligned = [&](int expectedLine) {
        const int top = firstVisibleLine(m_form->RichEdit1);
        for (Pane *p : takingPart()) {
            QVERIFY2(p->lineCount() == 200, qPrintable(describe(p)));
            QVERIFY2(p->textCursor().blockNumber() == expectedLine, qPrintable(describe(p)));
            QVERIFY2(showsLine(p, expectedLine), qPrintable(describe(p)));
            QVERIFY2(firstVisibleLine(p) == top, qPrintable(describe(p)));
        }
    };

    sendWheel(target, 19);
    QCOMPARE(m_form->ScrollBar1->value(), 20 * linesPerNotch);
    checkAligned(scrollTargetLine(200, 201, 20 * linesPerNotch));
    // The target line may stand anywhere in the view, so the top line is allowed to be up to 30
    // lines above it.
    QVERIFY(firstVisibleLine(m_form->RichEdit1) >= 20 * linesPerNotch - 30);
    if (QTest::currentTestFailed())
        return;

    // Eight notches back from 20 leave 12, which is position 36 at 3 lines a notch.
    sendWheel(target, -8);
    QCOMPARE(m_form->ScrollBar1->value(), 12 * linesPerNotch);
    checkAligned(scrollTargetLine(200, 201, 12 * linesPerNotch));
    if (QTest::currentTestFailed())
        return;

    // Past the top the scroll bar stops at 0 and the panes at their first line.
    sendWheel(target, -80);
    QCOMPARE(m_form->ScrollBar1->value(), 0);
    checkAligned(0);
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), 0);
}

void TestScroll::smoothWheelAddsUpToWholeNotches()
{
    m_form->RichEdit1->setPlainText(verse(200));
    m_form->RichEdit2->setPlainText(counts(200));
    const int perNotch = QApplication::wheelScrollLines();

    // A touchpad sends a notch in small parts; a turn back drops what was left over.
    for (int i = 0; i < 12; ++i)
        sendWheelDelta(m_form->RichEdit2, -20);
    // Twelve parts of 20 add up to 240, two full notches, though none of them is a notch by
    // itself.
    QCOMPARE(m_form->ScrollBar1->value(), 2 * perNotch);
    sendWheelDelta(m_form->RichEdit2, -60);
    // Integer division drops the part of a line: at 3 lines a notch, 60 * 3 / 120 is 1, and half a
    // line waits for the next event.
    const int halfNotch = 2 * perNotch + 60 * perNotch / 120;
    QCOMPARE(m_form->ScrollBar1->value(), halfNotch);
    sendWheelDelta(m_form->RichEdit2, 120);
    // Turning back moves a full notch, from 7 to 4 at 3 lines a notch. If the half line left over
    // were still set against it, only 2 lines would be covered and the bar would stop at 5.
    QCOMPARE(m_form->ScrollBar1->value(), halfNotch - perNotch);
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), firstVisibleLine(m_form->RichEdit2));
}

// Sends wheel clicks through the X server instead of building Qt events, so the path from the
// platform to the pane is covered as well. Without the tool the test is skipped, not failed.
void TestScroll::realWheelFromTheXServer()
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("xdotool is not installed (scripts/install-deps.sh test)");

    m_form->RichEdit1->setPlainText(verse(200));
    m_form->RichEdit2->setPlainText(counts(200));
    // The tool works in screen coordinates, so the middle of the count pane's viewport is
    // converted first.
    const QPoint overCounts = m_form->RichEdit2->viewport()->mapToGlobal(
        m_form->RichEdit2->viewport()->rect().center());

    // Button 5 is one notch of the wheel downwards.
    const int status = QProcess::execute(xdotool, {QStringLiteral("mousemove"),
        QString::number(overCounts.x()), QString::number(overCounts.y()),
        QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("30"),
        QStringLiteral("--delay"), QStringLiteral("1"), QStringLiteral("5")});
    QCOMPARE(status, 0);

    const int position = 30 * QApplication::wheelScrollLines();
    const int line = scrollTargetLine(200, 201, position);
    // The tool has ended by now, but its events are only taken in once Qt's event loop runs, so
    // the bar is polled until all 30 notches have arrived.
    QTRY_COMPARE(m_form->ScrollBar1->value(), position);
    QCOMPARE(m_form->RichEdit1->textCursor().blockNumber(), line);
    QCOMPARE(m_form->RichEdit2->textCursor().blockNumber(), line);
    QVERIFY(showsLine(m_form->RichEdit2, line));
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), firstVisibleLine(m_form->RichEdit2));
}

void TestScroll::keyboardMovesEveryPane_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("way");

    QTest::newRow("Ctrl+End in the text pane") << false << "RichEdit1" << "ctrl-end";
    QTest::newRow("PageDown in the text pane") << false << "RichEdit1" << "pagedown";
    QTest::newRow("caret keys in the text pane") << false << "RichEdit1" << "arrows";
    QTest::newRow("typing new lines at the end") << false << "RichEdit1" << "typing";
    QTest::newRow("a search in the text pane") << false << "RichEdit1" << "search";
    QTest::newRow("PageDown in the count pane, past the text") << false << "RichEdit2" << "pagedown-far";
    QTest::newRow("two windows: PageDown in the second text pane") << true << "RichEdit3" << "pagedown";
    QTest::newRow("two windows: PageDown in the second count pane") << true << "RichEdit4" << "pagedown-far";
    QTest::newRow("two windows: Ctrl+End in the second text pane") << true << "RichEdit3" << "ctrl-end";
    QTest::newRow("two windows: typing in the first text pane") << true << "RichEdit1" << "typing";
}

// Whatever moves one pane moves the others to its top line and the shared bar
// to the place that shows it; the next arrow click goes on from there.
void TestScroll::keyboardMovesEveryPane()
{
    QFETCH(bool, twoWindows);
    QFETCH(QString, pane);
    QFETCH(QString, way);

    if (twoWindows)
        m_form->N12->trigger();
    // As the count pass leaves them: the counts and as many empty lines again.
    m_form->RichEdit1->setPlainText(verse(200));
    // The count pane has 400 lines, twice the verse, so paging far down in it leads past the end
    // of the text pane, which must then be lengthened to follow.
    m_form->RichEdit2->setPlainText(counts(200, 200));
    m_form->RichEdit3->setPlainText(verse(120));
    m_form->RichEdit4->setPlainText(counts(120, 120));
    const QString text1 = m_form->RichEdit1->wholeText();
    Pane *source = m_form->findChild<Pane *>(pane);
    QVERIFY(source);
    source->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), source);

    if (way == QLatin1String("ctrl-end")) {
        QTest::keyClick(source, Qt::Key_End, Qt::ControlModifier);
    } else if (way == QLatin1String("pagedown")) {
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(source, Qt::Key_PageDown);
    } else if (way == QLatin1String("pagedown-far")) {
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(source, Qt::Key_PageDown);
    } else if (way == QLatin1String("arrows")) {
        for (int i = 0; i < 70; ++i)
            QTest::keyClick(source, Qt::Key_Down);
    } else if (way == QLatin1String("typing")) {
        QTest::keyClick(source, Qt::Key_End, Qt::ControlModifier);
        // In the first pane this adds 250 lines to 200 and makes it longer than the 400 of its
        // count pane, so the pane being edited becomes the one that sets the length.
        for (int i = 0; i < 250; ++i)
            QTest::keyClick(source, Qt::Key_Return);
        QTest::keyClicks(source, QStringLiteral("The end"));
    } else if (way == QLatin1String("search")) {
        // The search runs from the caret at the start of the document, so it stops at the first
        // place with this wording.
        const QString wanted = source->line(150);
        QVERIFY(source->find(wanted));
    }

    const int top = firstVisibleLine(source);
    QVERIFY2(top > 20, qPrintable(describe(source)));
    for (Pane *p : takingPart())
        QVERIFY2(firstVisibleLine(p) == top, qPrintable(describe(p)));
    QScrollBar *bar = m_form->ScrollBar1;
    // Where the handler would take the panes from here, once they are equally long.
    QCOMPARE(scrollTargetLine(bar->maximum() - 1, bar->maximum(), bar->value()), top);
    // Only empty lines are ever added, at the end.
    if (way != QLatin1String("typing") || pane != QLatin1String("RichEdit1"))
        QVERIFY(m_form->RichEdit1->wholeText().startsWith(text1));
    if (QTest::currentTestFailed())
        return;

    // The bar goes on from where the panes are.
    clickArrow(true);
    const int line = scrollTargetLine(bar->maximum() - 1, bar->maximum(), bar->value());
    QCOMPARE(m_form->RichEdit1->lineCount(), bar->maximum() - 1);
    const int after = firstVisibleLine(m_form->RichEdit1);
    QVERIFY2(after >= top && after <= top + 1, qPrintable(describe(m_form->RichEdit1)));
    for (Pane *p : takingPart()) {
        QVERIFY2(firstVisibleLine(p) == after, qPrintable(describe(p)));
        QVERIFY2(p->textCursor().blockNumber() == line, qPrintable(describe(p)));
    }
    QTRY_COMPARE(QApplication::focusWidget(), takingPart().back());
}

// The thumb dragged and let go: the panes show where it stands, as on the first
// drag, whose steps were measured against the design range of 1000.
void TestScroll::thumbLetGoMovesThePanes()
{
    m_form->RichEdit1->setPlainText(verse(40));
    m_form->RichEdit2->setPlainText(counts(40, 40));
    QScrollBar *bar = m_form->ScrollBar1;

    // The option is filled in by hand because QScrollBar::initStyleOption() is protected. Range,
    // position and steps must mirror the bar's present state, or the style would work out the
    // thumb at another place.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    QVERIFY(thumb.isValid());

    // One quick sweep to the bottom: its only step lies beyond the new range.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, thumb.center());
    // The pointer goes 40 pixels below the bar, so the thumb is pushed against the end of its
    // range, while x stays in the middle of the thumb.
    QTest::mouseMove(bar, QPoint(thumb.center().x(), bar->height() + 40));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(thumb.center().x(), bar->height() + 40));

    QCOMPARE(bar->maximum(), 81);
    QCOMPARE(bar->value(), 81);
    for (Pane *pane : {m_form->RichEdit1, m_form->RichEdit2}) {
        QVERIFY2(showsLine(pane, 79), qPrintable(describe(pane)));
        QVERIFY2(pane->textCursor().blockNumber() == 80, qPrintable(describe(pane)));
    }
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), firstVisibleLine(m_form->RichEdit2));
}

// Sends the bar a context menu request by mouse and one by keyboard, and passes only if no popup
// appears for either.
void TestScroll::barHasNoMenuOfItsOwn()
{
    m_form->RichEdit1->setPlainText(verse(100));
    QScrollBar *bar = m_form->ScrollBar1;
    // A menu the bar opened would wait for a choice; note it and close it.
    QStringList opened;
    QTimer closer;
    // A menu run with exec() blocks inside sendEvent but still serves timers, so this slot can
    // note the entries and close it; otherwise the test would hang there.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            for (QAction *action : popup->actions())
                opened << action->text();
            popup->close();
        }
    });
    closer.start(20);

    const QPoint middle = bar->rect().center();
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, middle, bar->mapToGlobal(middle));
    QApplication::sendEvent(bar, &byMouse);
    QContextMenuEvent byKeyboard(QContextMenuEvent::Keyboard, middle, bar->mapToGlobal(middle));
    QApplication::sendEvent(bar, &byKeyboard);
    QTest::qWait(100); // a menu opened from a posted event would show by now
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QLatin1String(", "))));
    // Also catches a popup without any actions, which would leave the list of entries empty.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestScroll::paddingDoesNotAccumulate_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");

    QTest::newRow("the whole of the verse") << false << oneginText(oneginLines().size()) << QString();
    // The verse brings two empty lines of its own, 42 lines in all. They must be kept and counted
    // as text, not mistaken for padding from an earlier round.
    QTest::newRow("a verse ending in empty lines of its own")
        << false << verse(40) + QStringLiteral("\n\n") << QString();
    QTest::newRow("two windows, the second verse longer") << true << verse(30) << verse(70);
    QTest::newRow("two windows, the first verse longer") << true << verse(90) << verse(10);
}

// Counting and scrolling again and again leaves the panes as long as the first
// time, and the verse as the poet wrote it.
void TestScroll::paddingDoesNotAccumulate()
{
    QFETCH(bool, twoWindows);
    QFETCH(QString, text1);
    QFETCH(QString, text2);

    if (twoWindows)
        m_form->N12->trigger();
    m_form->RichEdit1->setPlainText(text1);
    m_form->RichEdit3->setPlainText(text2);
    // Gives the line counts in the order of takingPart(), so index 1 is the first count pane and
    // index 3, in two-window mode only, the second.
    const auto lengths = [this] {
        std::vector<int> out;
        for (Pane *pane : takingPart())
            out.push_back(pane->lineCount());
        return out;
    };

    std::vector<int> first;
    QStringList firstCounts;
    for (int cycle = 0; cycle < 5; ++cycle) {
        // Each round runs the count pass and then a scroll event, so every pass after the first
        // starts from panes that were already padded.
        m_form->N5->trigger();
        clickArrow(true);
        // The first round sets the measure for the rest: the lengths of all panes taking part and
        // the lines of the first count pane.
        if (cycle == 0) {
            first = lengths();
            for (int i = 0; i < m_form->RichEdit2->lineCount(); ++i)
                firstCounts << m_form->RichEdit2->line(i);
        }
        QVERIFY2(lengths() == first, qPrintable(QStringLiteral("cycle %1").arg(cycle)));
        QVERIFY(m_form->RichEdit1->wholeText().startsWith(text1));
        QVERIFY(m_form->RichEdit3->wholeText().startsWith(text2));
    }
    // Compared after the last round, so equal lengths cannot hide counts that have changed or
    // moved. Inside this function the name hides the counts() helper.
    QStringList counts;
    for (int i = 0; i < m_form->RichEdit2->lineCount(); ++i)
        counts << m_form->RichEdit2->line(i);
    QCOMPARE(counts, firstCounts);
    // The count pane is twice as long as its verse, as after a first pass.
    QCOMPARE(first[1], std::max(2 * int(text1.count(QLatin1Char('\n')) + (text1.endsWith(QLatin1Char('\n')) ? 0 : 1)),
                                twoWindows ? first[3] : 0));
}

// Generates a main() that creates the QApplication and runs the slots. The moc output is included
// below it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestScroll)
#include "tst_scroll.moc"
