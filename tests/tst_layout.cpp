// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Layout.h"
#include "pane/Rounding.h"
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <cfenv>

// The layout rule, alone and on the real window under a window manager.
class TestLayout final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest first runs the slot whose name ends in _data to fill a table, then calls the slot
    // without that suffix once for each row.
    void roundHalfEven_data();
    void roundHalfEven();
    void roundHalfEvenIgnoresRoundingMode();

    void rule_data();
    void rule();
    void ruleKeepsWhatItDoesNotSet();

    void windowStartsLaidOutAtItsOuterSize();
    void windowFollowsResize_data();
    void windowFollowsResize();
    void modeSwitches();
    void hiddenSecondPairKeepsItsText();
    void maximisedUsesTheFrameItHasNow_data();
    void maximisedUsesTheFrameItHasNow();
};

namespace {

// The constants and table rows below fill this struct by position, so moving a field would
// silently swap rects of the same type. Visibility travels beside it, as the twoWindows flag.
struct Expected
{
    QRect richEdit1, richEdit2, richEdit3, richEdit4, scrollBar1, memo1;
};

// Every rect the rule sets; the hidden second pair is not compared in the normal layout.
void compareLayout(const WindowLayout &actual, const Expected &expected, bool twoWindows)
{
    // A failing QCOMPARE returns from this helper only, not from the test that called it. A caller
    // that must stop there asks QTest::currentTestFailed().
    QCOMPARE(actual.richEdit2, expected.richEdit2);
    QCOMPARE(actual.richEdit1, expected.richEdit1);
    QCOMPARE(actual.scrollBar1, expected.scrollBar1);
    QCOMPARE(actual.memo1, expected.memo1);
    QCOMPARE(actual.secondPairVisible, twoWindows);
    if (twoWindows) {
        QCOMPARE(actual.richEdit3, expected.richEdit3);
        QCOMPARE(actual.richEdit4, expected.richEdit4);
    }
}

// Reads the widgets' geometry into the rule's own type, so compareLayout can judge a computed
// layout and a displayed one alike. The form must be on screen, because isVisible() is false for a
// child of a hidden window. RichEdit3 stands for the pair here, so RichEdit4 needs its own check.
WindowLayout shown(const TForm1 &form)
{
    WindowLayout l;
    l.richEdit1 = form.RichEdit1->geometry();
    l.richEdit2 = form.RichEdit2->geometry();
    l.richEdit3 = form.RichEdit3->geometry();
    l.richEdit4 = form.RichEdit4->geometry();
    l.scrollBar1 = form.ScrollBar1->geometry();
    l.memo1 = form.Memo1->geometry();
    l.secondPairVisible = form.RichEdit3->isVisible();
    return l;
}

// The worked example at the start size, 620 × 326.
const Expected normalAtStart{
    {40, 0, 534, 212}, {8, 0, 33, 212}, {}, {}, {584, 0, 16, 212}, {8, 222, 570, 49}};
// The columns add up across the window: the first text pane ends at 40 + 249 = 289, 6 pixels
// before the second, which ends at 295 + 249 = 544, where the second count pane starts. That one
// ends at 577, 7 pixels before the scroll bar.
const Expected twoWindowsAtStart{
    {40, 0, 249, 212}, {8, 0, 33, 212}, {295, 0, 249, 212}, {544, 0, 33, 212},
    {584, 0, 16, 212}, {8, 222, 570, 49}};

// Gives the window the outer size (frame included) and waits until it has it.
bool resizeOuter(TForm1 &form, QSize outer)
{
    // resize() takes a size without the frame, so the frame's share is measured and taken off. If
    // the frame adds 2 x 30 pixels, an outer 700 x 400 becomes a request for 698 x 370.
    const QSize frame = form.frameGeometry().size() - form.size();
    form.resize(outer - frame);
    // The window manager may answer a resize later, so this polls while events are handled, and
    // returns false if the size has not come by qWaitFor's timeout.
    return QTest::qWaitFor([&] { return form.outerSize() == outer; });
}

} // namespace

void TestLayout::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("621 / 2 rounds down to even") << 310.5 << 310;
    QTest::newRow("623 / 2 rounds up to even") << 311.5 << 312;
    // Written as 310.0 because the column holds double and QTest rejects an int there.
    QTest::newRow("whole number stays") << 310.0 << 310;
    QTest::newRow("below half rounds down") << 310.49 << 310;
    QTest::newRow("above half rounds up") << 310.51 << 311;
    QTest::newRow("half of one rounds to zero") << 0.5 << 0;
    // The even neighbour of -2.5 is -2; rounding halves away from zero would give -3.
    QTest::newRow("negative half rounds to even") << -2.5 << -2;
    // The even neighbour of -3.5 is -4; dropping the fraction would give -3.
    QTest::newRow("negative odd half") << -3.5 << -4;
}

void TestLayout::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    // The leading :: picks the free function. Without it the name would find this class's slot,
    // which takes no argument.
    QCOMPARE(::roundHalfEven(value), expected);
}

void TestLayout::roundHalfEvenIgnoresRoundingMode()
{
    // A failing QCOMPARE returns from the middle of the loop, so a destructor puts the mode back.
    // A mode left behind would change floating-point results in the tests that run after this one.
    struct ModeGuard
    {
        int mode = std::fegetround();
        ~ModeGuard() { std::fesetround(mode); }
    } guard;
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        // Rounding by the current mode would fail in each pass: upward turns 310.5 into 311, while
        // downward and toward zero turn 311.5 into 311.
        QCOMPARE(::roundHalfEven(310.5), 310);
        QCOMPARE(::roundHalfEven(311.5), 312);
        QCOMPARE(::roundHalfEven(310.7), 311);
        // The function may not reach its result by changing the caller's mode and leaving it
        // changed.
        QCOMPARE(std::fegetround(), mode);
    }
}

void TestLayout::rule_data()
{
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<QRect>("richEdit1");
    QTest::addColumn<QRect>("richEdit2");
    QTest::addColumn<QRect>("richEdit3");
    QTest::addColumn<QRect>("richEdit4");
    QTest::addColumn<QRect>("scrollBar1");
    QTest::addColumn<QRect>("memo1");

    // The cells must be streamed in the order of the addColumn calls above, since QTest matches
    // them by position.
    const auto row = [](const char *name, QSize outer, bool two, const Expected &e) {
        QTest::newRow(name) << outer << two << e.richEdit1 << e.richEdit2 << e.richEdit3
                            << e.richEdit4 << e.scrollBar1 << e.memo1;
    };
    row("worked example: normal layout at 620 x 326", {620, 326}, false, normalAtStart);
    row("worked example: two windows at 620 x 326", {620, 326}, true, twoWindowsAtStart);
    // 621 / 2 = 310.5 gives 310 (qRound would give 311 and a pane 1 pixel narrower).
    row("odd width 621: half rounds down to even", {621, 326}, true,
        {{40, 0, 250, 212}, {8, 0, 33, 212}, {295, 0, 250, 212}, {545, 0, 33, 212},
         {585, 0, 16, 212}, {8, 222, 571, 49}});
    // 623 / 2 = 311.5 gives 312 (truncation would give 311 and a pane 1 pixel wider).
    row("odd width 623: half rounds up to even", {623, 326}, true,
        {{40, 0, 250, 212}, {8, 0, 33, 212}, {297, 0, 250, 212}, {547, 0, 33, 212},
         {587, 0, 16, 212}, {8, 222, 573, 49}});
    // Here widths are the outer width less a constant: 621 - 86 = 535 for the text pane and 621 -
    // 50 = 571 for the memo. The empty rects are not compared in this mode.
    row("odd width in the normal layout needs no rounding", {621, 326}, false,
        {{40, 0, 535, 212}, {8, 0, 33, 212}, {}, {}, {585, 0, 16, 212}, {8, 222, 571, 49}});
    // Half of 1000 is 500, which puts the second text pane at 500 - 15 = 485. It runs to the
    // second count pane at 1000 - 76 = 924, so it is 439 wide. The pane height is 700 - 114 = 586.
    row("large window, two windows", {1000, 700}, true,
        {{40, 0, 439, 586}, {8, 0, 33, 586}, {485, 0, 439, 586}, {924, 0, 33, 586},
         {964, 0, 16, 586}, {8, 596, 950, 49}});
}

void TestLayout::rule()
{
    QFETCH(QSize, outer);
    QFETCH(bool, twoWindows);
    QFETCH(QRect, richEdit1);
    QFETCH(QRect, richEdit2);
    QFETCH(QRect, richEdit3);
    QFETCH(QRect, richEdit4);
    QFETCH(QRect, scrollBar1);
    QFETCH(QRect, memo1);
    const Expected expected{richEdit1, richEdit2, richEdit3, richEdit4, scrollBar1, memo1};

    const WindowLayout fromDesign = layoutFor(designLayout(), outer, twoWindows);
    compareLayout(fromDesign, expected, twoWindows);
    if (QTest::currentTestFailed())
        return;

    // The rule depends only on the outer size and the mode, not on the layout before.
    const WindowLayout afterOther = layoutFor(layoutFor(designLayout(), {900, 500}, !twoWindows),
                                              outer, twoWindows);
    // The layout in between had the opposite mode and another size, so a rect or visibility flag
    // carried over from it would show here.
    compareLayout(afterOther, expected, twoWindows);
    if (QTest::currentTestFailed())
        return;

    // At the start size (the window's minimum) every control has a positive size.
    for (const QRect &r : {fromDesign.richEdit1, fromDesign.richEdit2, fromDesign.scrollBar1,
                           fromDesign.memo1})
        QVERIFY2(r.width() > 0 && r.height() > 0, qPrintable(QStringLiteral("%1 x %2")
                                                                 .arg(r.width()).arg(r.height())));
    if (twoWindows) {
        QVERIFY(fromDesign.richEdit3.width() > 0 && fromDesign.richEdit3.height() > 0);
        QVERIFY(fromDesign.richEdit4.width() > 0 && fromDesign.richEdit4.height() > 0);
        // The second count pane touches the second text pane; 7 pixels to the scroll bar.
        QCOMPARE(fromDesign.richEdit3.right() + 1, fromDesign.richEdit4.left());
        // QRect::right() is the last column inside the rect, hence the + 1. At 620 wide that is
        // 576 + 1 + 7 = 584.
        QCOMPARE(fromDesign.richEdit4.right() + 1 + 7, fromDesign.scrollBar1.left());
    }
}

void TestLayout::ruleKeepsWhatItDoesNotSet()
{
    // The normal layout leaves the hidden second pair where the last two-window layout put it.
    const WindowLayout two = layoutFor(designLayout(), {620, 326}, true);
    // The size differs on purpose: at 800 wide a recomputed second text pane would start at 400 -
    // 15 = 385, so finding it still at 295 proves it was left alone.
    const WindowLayout normal = layoutFor(two, {800, 400}, false);
    QCOMPARE(normal.richEdit3, two.richEdit3);
    QCOMPARE(normal.richEdit4, two.richEdit4);
    // These positions and sizes stay the same at any outer size used in this file.
    QCOMPARE(normal.richEdit1.topLeft(), QPoint(40, 0));
    QCOMPARE(normal.richEdit2.topLeft(), QPoint(8, 0));
    QCOMPARE(normal.richEdit2.width(), 33);
    QCOMPARE(normal.scrollBar1.top(), 0);
    QCOMPARE(normal.scrollBar1.width(), 16);
    QCOMPARE(normal.memo1.left(), 8);
    QCOMPARE(normal.memo1.height(), 49);
}

void TestLayout::windowStartsLaidOutAtItsOuterSize()
{
    // Declared before the form, so it is destroyed after it.
    const RecordedSeams seams;
    TForm1 form;
    QVERIFY(showAndActivate(form));

    // Under a window manager the outer size includes its frame, and the start
    // size is the outer size of the worked example.
    QVERIFY(form.frameGeometry().height() > form.geometry().height());
    // The frame may be reported only after the window appears, so the size is waited for, then one
    // pane's rect, and the rest is compared once.
    QTRY_COMPARE(form.outerSize(), QSize(620, 326));
    QTRY_COMPARE(form.RichEdit1->geometry(), normalAtStart.richEdit1);
    compareLayout(shown(form), normalAtStart, false);
    QVERIFY(!form.RichEdit3->isVisible());
    // shown() does not read this pane's visibility.
    QVERIFY(!form.RichEdit4->isVisible());
}

// There is no column for RichEdit2: its rect is fixed except for the height, which it shares with
// RichEdit1.
void TestLayout::windowFollowsResize_data()
{
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<QRect>("richEdit1");
    QTest::addColumn<QRect>("richEdit3");
    QTest::addColumn<QRect>("richEdit4");
    QTest::addColumn<QRect>("scrollBar1");
    QTest::addColumn<QRect>("memo1");

    QTest::newRow("normal layout, wider and taller") << QSize(800, 500) << false
        << QRect(40, 0, 714, 386) << QRect() << QRect() << QRect(764, 0, 16, 386)
        << QRect(8, 396, 750, 49);
    // The second text pane starts at 350 - 15 = 335 and ends at 701 - 76 = 625, so it is 290 wide.
    // Rounding up to 351 would make it 289.
    QTest::newRow("two windows, odd width 701 rounds 350.5 to 350") << QSize(701, 400) << true
        << QRect(40, 0, 290, 286) << QRect(335, 0, 290, 286) << QRect(625, 0, 33, 286)
        << QRect(665, 0, 16, 286) << QRect(8, 296, 651, 49);
    // Here 352 - 15 = 337 and 703 - 76 = 627, again 290 wide. Truncating to 351 would make it 291.
    QTest::newRow("two windows, odd width 703 rounds 351.5 to 352") << QSize(703, 400) << true
        << QRect(40, 0, 290, 286) << QRect(337, 0, 290, 286) << QRect(627, 0, 33, 286)
        << QRect(667, 0, 16, 286) << QRect(8, 296, 653, 49);
}

void TestLayout::windowFollowsResize()
{
    QFETCH(QSize, outer);
    QFETCH(bool, twoWindows);
    QFETCH(QRect, richEdit1);
    QFETCH(QRect, richEdit3);
    QFETCH(QRect, richEdit4);
    QFETCH(QRect, scrollBar1);
    QFETCH(QRect, memo1);

    const RecordedSeams seams;
    TForm1 form;
    QVERIFY(showAndActivate(form));
    // The mode is set before the resize, so the resize itself has to lay out both pairs.
    if (twoWindows)
        form.N12->trigger();
    QVERIFY(resizeOuter(form, outer));

    // resizeOuter waits for the size only; the panes may follow a moment later.
    QTRY_COMPARE(form.RichEdit1->geometry(), richEdit1);
    QCOMPARE(form.RichEdit2->geometry(), QRect(8, 0, 33, richEdit1.height()));
    QCOMPARE(form.ScrollBar1->geometry(), scrollBar1);
    QCOMPARE(form.Memo1->geometry(), memo1);
    QCOMPARE(form.RichEdit3->isVisible(), twoWindows);
    QCOMPARE(form.RichEdit4->isVisible(), twoWindows);
    if (twoWindows) {
        QCOMPARE(form.RichEdit3->geometry(), richEdit3);
        QCOMPARE(form.RichEdit4->geometry(), richEdit4);
    }
}

void TestLayout::modeSwitches()
{
    const RecordedSeams seams;
    TForm1 form;
    QVERIFY(showAndActivate(form));
    // The rects compared below hold for this size only, so the frame must have settled before the
    // first switch.
    QTRY_COMPARE(form.outerSize(), QSize(620, 326));
    QCOMPARE(form.N12->text(), QStringLiteral("Вкл"));
    QCOMPARE(form.N17->text(), QStringLiteral("Откл"));

    form.N12->trigger();
    QVERIFY(form.TwoWindows);
    // Compared without waiting: the switch has to lay the window out before trigger() returns.
    compareLayout(shown(form), twoWindowsAtStart, true);

    // "Вкл" twice in a row lays out as once.
    form.N12->trigger();
    QVERIFY(form.TwoWindows);
    compareLayout(shown(form), twoWindowsAtStart, true);

    // "Откл" widens the first text pane back to the scroll bar and hides the second pair.
    form.N17->trigger();
    QVERIFY(!form.TwoWindows);
    compareLayout(shown(form), normalAtStart, false);
    QCOMPARE(form.RichEdit1->width(), form.ScrollBar1->x() - 50);
    QVERIFY(!form.RichEdit3->isVisible());
    QVERIFY(!form.RichEdit4->isVisible());

    // Resizing in two-window mode keeps the mode.
    form.N12->trigger();
    QVERIFY(resizeOuter(form, {621, 326}));
    // 621 - 61 - 310 = 250. A fall back to the normal layout would give 535.
    QTRY_COMPARE(form.RichEdit1->width(), 250);
    QVERIFY(form.RichEdit3->isVisible());
}

void TestLayout::hiddenSecondPairKeepsItsText()
{
    const RecordedSeams seams;
    TForm1 form;
    QVERIFY(showAndActivate(form));
    form.N12->trigger();
    const QString verse = oneginText(14);
    form.RichEdit3->setPlainText(verse);
    form.RichEdit4->setPlainText(QStringLiteral("8\n9\n8\n9\n"));
    form.RichEdit1->setPlainText(QStringLiteral("Мой дядя самых честных правил"));

    form.N17->trigger();
    QVERIFY(!form.RichEdit3->isVisible());
    // The size changes while the pair is hidden, so showing it again needs a new layout, and the
    // text must survive that too.
    QVERIFY(resizeOuter(form, {700, 400}));
    form.N12->trigger();

    QVERIFY(form.RichEdit3->isVisible());
    QVERIFY(form.RichEdit4->isVisible());
    QCOMPARE(form.RichEdit3->wholeText(), verse);
    QCOMPARE(form.RichEdit4->wholeText(), QStringLiteral("8\n9\n8\n9\n"));
    QCOMPARE(form.RichEdit1->wholeText(), QStringLiteral("Мой дядя самых честных правил"));
}

void TestLayout::maximisedUsesTheFrameItHasNow_data()
{
    QTest::addColumn<bool>("byTitleBar"); // else by the program's own request
    QTest::addColumn<bool>("twoWindows");

    QTest::newRow("maximised by the program") << false << false;
    QTest::newRow("maximised by a double click on the title bar") << true << false;
    QTest::newRow("two windows, maximised by the title bar") << true << true;
}

// Maximising changes the window manager's frame as well as the size; the rule
// takes the outer size with the frame the window has now, as the window
// system reports it.
void TestLayout::maximisedUsesTheFrameItHasNow()
{
    QFETCH(bool, byTitleBar);
    QFETCH(bool, twoWindows);

    const RecordedSeams seams;
    TForm1 form;
    QVERIFY(showAndActivate(form));
    QTRY_COMPARE(form.outerSize(), QSize(620, 326));
    if (twoWindows)
        form.N12->trigger();
    // Taken before maximising, because the click below needs the height of the title bar as it is
    // now.
    const QMargins normalFrame = form.windowHandle()->frameMargins();
    if (byTitleBar) {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            QSKIP("xdotool is not installed (scripts/install-deps.sh test)");
        // Aims 200 pixels in from the left edge and halfway down the top frame margin; a margin of
        // 28 gives 14.
        const QPoint title = form.frameGeometry().topLeft() + QPoint(200, normalFrame.top() / 2);
        // The title bar belongs to the window manager, not to Qt, so real pointer input is needed.
        // execute() waits for the tool and returns its exit code, or a negative number if it could
        // not run.
        QCOMPARE(QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(title.x()),
                                             QString::number(title.y()), QStringLiteral("click"),
                                             QStringLiteral("--repeat"), QStringLiteral("2"),
                                             QStringLiteral("--delay"), QStringLiteral("80"),
                                             QStringLiteral("1")}),
                 0);
    } else {
        form.showMaximized();
    }
    QTRY_VERIFY(form.isMaximized());
    // The maximised state can arrive before the new size, so both are waited for.
    QTRY_VERIFY(form.width() > 620);

    // A lambda, so that each retry below works from the size and frame of that moment. It adds the
    // frame margins itself instead of asking outerSize(), which keeps the check independent of the
    // form's own sum.
    const auto expected = [&] {
        const QSize outer = form.geometry().size().grownBy(form.windowHandle()->frameMargins());
        return layoutFor(shown(form), outer, twoWindows);
    };
    QTRY_COMPARE(form.Memo1->geometry(), expected().memo1);
    compareLayout(shown(form), Expected{expected().richEdit1, expected().richEdit2, expected().richEdit3,
                                        expected().richEdit4, expected().scrollBar1, expected().memo1},
                  twoWindows);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
