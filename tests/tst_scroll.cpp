#include "pane/Pane.h"
#include "app/Unit1.h"
#include "counting/ScrollMapping.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

#include <memory>
#include <vector>

// The shared scroll bar and the panes it keeps in step, on the real window.
class TestScroll final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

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
    void realWheelFromTheXServer();

private:
    std::vector<Pane *> takingPart() const;
    void clickArrow(bool down);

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
    return pane->cursorForPosition(QPoint(1, 1)).blockNumber();
}

// Whether line L stands wholly inside the pane's viewport.
bool showsLine(const Pane *pane, int line)
{
    const QTextBlock block = pane->document()->findBlockByNumber(line);
    if (!block.isValid())
        return false;
    const QRect rect = pane->cursorRect(QTextCursor(block));
    return rect.top() >= 0 && rect.bottom() < pane->viewport()->height();
}

QString describe(const Pane *pane)
{
    return QStringLiteral("%1: lines %2, caret line %3, top line %4")
        .arg(pane->objectName())
        .arg(pane->lineCount())
        .arg(pane->textCursor().blockNumber())
        .arg(firstVisibleLine(pane));
}

void sendWheel(Pane *pane, int notches)
{
    QWidget *viewport = pane->viewport();
    const QPointF local(viewport->width() / 2.0, viewport->height() / 2.0);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(local, viewport->mapToGlobal(local), QPoint(),
                          QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
}

} // namespace

void TestScroll::init()
{
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
    QTRY_COMPARE(m_form->outerSize(), QSize(620, 326));
}

void TestScroll::cleanup()
{
    m_form.reset();
    m_seams.reset();
}

std::vector<Pane *> TestScroll::takingPart() const
{
    std::vector<Pane *> panes{m_form->RichEdit1, m_form->RichEdit2};
    if (m_form->TwoWindows)
        panes.insert(panes.end(), {m_form->RichEdit3, m_form->RichEdit4});
    return panes;
}

void TestScroll::clickArrow(bool down)
{
    QScrollBar *bar = m_form->ScrollBar1;
    const QPoint arrow(bar->width() / 2, down ? bar->height() - 4 : 3);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, arrow);
}

void TestScroll::mapping_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("expected");

    QTest::newRow("position 0 shows the first line") << 80 << 81 << 0 << 0;
    QTest::newRow("end of range shows the end of the text") << 80 << 81 << 81 << 80;
    QTest::newRow("one step down from the top shows line 1") << 200 << 201 << 1 << 1;
    QTest::newRow("single line: 1/2 x 1 rounds to even 0") << 1 << 2 << 1 << 0;
    QTest::newRow("single line: 1/2 x 3 rounds to even 2") << 1 << 2 << 3 << 2;
    QTest::newRow("empty panes: 0/1 x 1 is 0") << 0 << 1 << 1 << 0;
    QTest::newRow("division first: 15 / 22 x 11 is just below 7.5") << 15 << 22 << 11 << 7;
    QTest::newRow("stale position beyond the last line") << 40 << 41 << 500 << 488;
}

void TestScroll::mapping()
{
    QFETCH(int, n);
    QFETCH(int, maximum);
    QFETCH(int, pos);
    QFETCH(int, expected);
    QCOMPARE(scrollTargetLine(n, maximum, pos), expected);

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

void TestScroll::emptyPanesStayEmpty()
{
    QFETCH(bool, twoWindows);
    if (twoWindows)
        m_form->N12->trigger();

    clickArrow(true);
    QCOMPARE(m_form->ScrollBar1->maximum(), 1);
    QVERIFY(m_form->ScrollBar1->value() <= 1);
    for (Pane *pane : takingPart()) {
        QCOMPARE(pane->lineCount(), 0);
        QCOMPARE(pane->wholeText(), QString());
        QCOMPARE(firstVisibleLine(pane), 0);
    }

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

    QTest::newRow("40-line text beside the 80-line count the count pass leaves")
        << false << verse(40) << counts(40, 40) << QString() << QString() << 80;
    QTest::newRow("count pane shorter than its text") << false << verse(25) << counts(5)
        << QString() << QString() << 25;
    QTest::newRow("two windows: 10-line second text beside a 30-line first")
        << true << verse(30) << QString() << verse(10) << QString() << 30;
    QTest::newRow("two windows: second count pane is the longest")
        << true << verse(12) << counts(12, 12) << verse(20) << counts(20, 20) << 40;
}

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
    const QString before1 = m_form->RichEdit1->wholeText();
    const int lines1 = m_form->RichEdit1->lineCount();

    clickArrow(true);

    QCOMPARE(m_form->ScrollBar1->maximum(), expectedLines + 1);
    for (Pane *pane : takingPart())
        QVERIFY2(pane->lineCount() == expectedLines, qPrintable(describe(pane)));
    // The text stays; only empty lines are added at its end.
    QVERIFY(m_form->RichEdit1->wholeText().startsWith(before1));
    for (int i = lines1; i < expectedLines; ++i)
        QCOMPARE(m_form->RichEdit1->line(i), QString());

    // Further events keep the length.
    clickArrow(true);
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
    QTest::newRow("single line shows line 0") << false << 1 << 0;
    QTest::newRow("two windows, single line shows line 0") << true << 1 << 0;
}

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

    // The user has moved some panes on their own: the caret to the end by
    // keyboard, or the pane's view down without moving the caret.
    QTest::mouseClick(m_form->RichEdit1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyClick(m_form->RichEdit1, Qt::Key_End, Qt::ControlModifier);
    m_form->RichEdit2->verticalScrollBar()->setValue(lines / 2);
    if (twoWindows) {
        QTest::mouseClick(m_form->RichEdit3->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::keyClick(m_form->RichEdit3, Qt::Key_PageDown);
        QTest::keyClick(m_form->RichEdit3, Qt::Key_PageDown);
    }
    QTest::mouseClick(m_form->RichEdit1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_COMPARE(QApplication::focusWidget(), m_form->RichEdit1);
    if (lines > 20)
        QVERIFY(firstVisibleLine(m_form->RichEdit2) > 20);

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
    QCOMPARE(m_form->ScrollBar1->value(), 2);
    QTRY_COMPARE(QApplication::focusWidget(), last);
}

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
    const int top3 = m_form->RichEdit3->verticalScrollBar()->value();
    const int caret3 = m_form->RichEdit3->textCursor().position();
    const QString text3 = m_form->RichEdit3->wholeText();
    const QString text4 = m_form->RichEdit4->wholeText();

    m_form->RichEdit1->setPlainText(verse(100));
    clickArrow(true);
    m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);

    QCOMPARE(m_form->RichEdit1->lineCount(), 100);
    QCOMPARE(m_form->RichEdit2->lineCount(), 100);
    QCOMPARE(m_form->RichEdit3->wholeText(), text3);
    QCOMPARE(m_form->RichEdit4->wholeText(), text4);
    QCOMPARE(m_form->RichEdit4->lineCount(), 5);
    QCOMPARE(m_form->RichEdit3->verticalScrollBar()->value(), top3);
    QCOMPARE(m_form->RichEdit3->textCursor().position(), caret3);
    QCOMPARE(QApplication::focusWidget(), m_form->RichEdit2);
}

void TestScroll::stalePositionLeavesPanesAsTheyAre()
{
    m_form->RichEdit1->setPlainText(verse(40));
    m_form->RichEdit1->setTextCursor(QTextCursor(m_form->RichEdit1->document()->findBlockByNumber(20)));
    m_form->RichEdit1->ensureCursorVisible();
    const int top1 = firstVisibleLine(m_form->RichEdit1);
    const int caret1 = m_form->RichEdit1->textCursor().position();
    QVERIFY(top1 > 0);
    QCOMPARE(m_form->ScrollBar1->maximum(), 1000);

    // The first drag of the thumb is measured against the design maximum of 1000.
    m_form->ScrollBar1->setSliderPosition(500);

    QCOMPARE(m_form->ScrollBar1->maximum(), 41);
    QVERIFY(m_form->ScrollBar1->value() >= 0 && m_form->ScrollBar1->value() <= 41);
    QCOMPARE(m_form->RichEdit1->lineCount(), 40);
    QCOMPARE(m_form->RichEdit1->wholeText(), verse(40));
    QCOMPARE(m_form->RichEdit1->textCursor().position(), caret1);
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), top1);
    // The count pane was lengthened all the same, and left at its top.
    QCOMPARE(m_form->RichEdit2->lineCount(), 40);
    QCOMPARE(firstVisibleLine(m_form->RichEdit2), 0);

    // The next event, inside the new range, moves the panes again.
    m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(m_form->RichEdit1->textCursor().blockNumber(), 0);
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), 0);
}

void TestScroll::wheelOverPaneMovesSharedScrollBar_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<QString>("pane");

    QTest::newRow("wheel over the text pane") << false << "RichEdit1";
    QTest::newRow("wheel over the count pane") << false << "RichEdit2";
    QTest::newRow("two windows: wheel over the second text pane") << true << "RichEdit3";
    QTest::newRow("two windows: wheel over the second count pane") << true << "RichEdit4";
}

void TestScroll::wheelOverPaneMovesSharedScrollBar()
{
    QFETCH(bool, twoWindows);
    QFETCH(QString, pane);

    if (twoWindows)
        m_form->N12->trigger();
    m_form->RichEdit1->setPlainText(verse(200));
    m_form->RichEdit2->setPlainText(counts(200));
    m_form->RichEdit3->setPlainText(verse(150));
    m_form->RichEdit4->setPlainText(counts(150));
    Pane *target = m_form->findChild<Pane *>(pane);
    QVERIFY(target);

    // One notch, one step of the scroll bar, as its arrow would move it.
    sendWheel(target, 1);
    QCOMPARE(m_form->ScrollBar1->value(), 1);
    QCOMPARE(m_form->ScrollBar1->maximum(), 201);

    const auto checkAligned = [&](int expectedLine) {
        const int top = firstVisibleLine(m_form->RichEdit1);
        for (Pane *p : takingPart()) {
            QVERIFY2(p->lineCount() == 200, qPrintable(describe(p)));
            QVERIFY2(p->textCursor().blockNumber() == expectedLine, qPrintable(describe(p)));
            QVERIFY2(showsLine(p, expectedLine), qPrintable(describe(p)));
            QVERIFY2(firstVisibleLine(p) == top, qPrintable(describe(p)));
        }
    };

    sendWheel(target, 59);
    QCOMPARE(m_form->ScrollBar1->value(), 60);
    checkAligned(60); // 200 / 201 x 60 = 59.7
    QVERIFY(firstVisibleLine(m_form->RichEdit1) > 30);
    if (QTest::currentTestFailed())
        return;

    sendWheel(target, -25);
    QCOMPARE(m_form->ScrollBar1->value(), 35);
    checkAligned(35); // 200 / 201 x 35 = 34.8
    if (QTest::currentTestFailed())
        return;

    // Past the top the scroll bar stops at 0 and the panes at their first line.
    sendWheel(target, -50);
    QCOMPARE(m_form->ScrollBar1->value(), 0);
    checkAligned(0);
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), 0);
}

void TestScroll::realWheelFromTheXServer()
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("xdotool is not installed (scripts/install-deps.sh test)");

    m_form->RichEdit1->setPlainText(verse(200));
    m_form->RichEdit2->setPlainText(counts(200));
    const QPoint overCounts = m_form->RichEdit2->viewport()->mapToGlobal(
        m_form->RichEdit2->viewport()->rect().center());

    // Button 5 is one notch of the wheel downwards.
    const int status = QProcess::execute(xdotool, {QStringLiteral("mousemove"),
        QString::number(overCounts.x()), QString::number(overCounts.y()),
        QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("30"),
        QStringLiteral("--delay"), QStringLiteral("1"), QStringLiteral("5")});
    QCOMPARE(status, 0);

    QTRY_COMPARE(m_form->ScrollBar1->value(), 30);
    QCOMPARE(m_form->RichEdit1->textCursor().blockNumber(), 30);
    QCOMPARE(m_form->RichEdit2->textCursor().blockNumber(), 30);
    QVERIFY(showsLine(m_form->RichEdit2, 30));
    QCOMPARE(firstVisibleLine(m_form->RichEdit1), firstVisibleLine(m_form->RichEdit2));
}

QTEST_MAIN(TestScroll)
#include "tst_scroll.moc"
