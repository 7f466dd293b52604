// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "counting/ScrollMapping.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

#include <memory>
#include <vector>

// Drives the main window of a verse editor without its menus being clicked: focus movement, scroll
// bar keys, command shortcuts, F10 and zoom. Each test gets a fresh window over recorded engine
// calls, and the table-driven ones read their rows from the matching _data method. Most keys are
// posted by QTest straight to a widget, while the zoom test sends its input through the X server
// with xdotool, so its results have to be waited for. The meta-type declaration lets
// QKeyCombination travel in the columns of the test tables.
Q_DECLARE_METATYPE(QKeyCombination)

namespace {

// Real input through the X server, as a user types it.
void xdotoolKey(const QString &keys)
{
    // execute waits for xdotool to exit, so successive calls send their keys in order. The window
    // still sees them only once its event loop runs, so a caller must wait for the effect.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

// Where line L of a pane stands in its viewport, from the top.
int lineTop(const Pane *pane, int line)
{
    // cursorRect is in viewport coordinates, so the result depends on how far the pane is scrolled
    // and is negative for a line above the visible part.
    return pane->cursorRect(QTextCursor(pane->document()->findBlockByNumber(line))).top();
}

// The share of an image's pixels near a colour.
double shareNear(const QImage &image, const QColor &colour)
{
    // A pixel is near when its red, green and blue differences add up to less than 60: being off
    // by 20, 20 and 19 counts, by 20 in each does not. The tolerance lets slightly different
    // shades pass.
    int near = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 60)
                ++near;
        }
    }
    // A null image has no pixels, so the guard avoids dividing zero by zero.
    return image.isNull() ? 0 : double(near) / (image.width() * image.height());
}

} // namespace

// The window by keyboard alone: the tab order, the shared bar's keys, the
// shortcuts of the commands a poet repeats, the menu bar's key and zoom.
class TestKeyboard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tabMovesAlongTheTabOrder_data();
    void tabMovesAlongTheTabOrder();
    void scrollBarKeysRunTheScrollHandler_data();
    void scrollBarKeysRunTheScrollHandler();
    void shortcutsRunTheirCommands_data();
    void shortcutsRunTheirCommands();
    void f10OpensTheMenuBarAtItsFirstEntry();
    void zoomKeepsCountsBesideTheirLines_data();
    void zoomKeepsCountsBesideTheirLines();

private:
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

void TestKeyboard::init()
{
    // The seams are made before the window and released after it, so the recorder outlives the
    // form.
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestKeyboard::cleanup()
{
    // cleanup also runs after a failed check, which may have left a menu open; it is closed while
    // the form that owns it still exists.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    m_form.reset();
    m_seams.reset();
}

void TestKeyboard::tabMovesAlongTheTabOrder_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<bool>("back");
    // Object names in the order focus visits them. The first is where the test starts, and
    // repeating it at the end checks that the cycle closes.
    QTest::addColumn<QStringList>("order");

    // The hidden Button1 and Memo2 take no focus; the hidden second pair neither.
    const QStringList normal{"ScrollBar1", "RichEdit1", "RichEdit2", "Memo1", "ScrollBar1"};
    const QStringList two{"ScrollBar1", "RichEdit1", "RichEdit2", "Memo1",
                          "RichEdit3",  "RichEdit4", "ScrollBar1"};
    // Both lists begin and end with ScrollBar1, so the reversed ones still start at the bar and
    // describe the same cycle walked backwards.
    QStringList normalBack = normal, twoBack = two;
    std::reverse(normalBack.begin(), normalBack.end());
    std::reverse(twoBack.begin(), twoBack.end());
    QTest::newRow("Tab, normal layout") << false << false << normal;
    QTest::newRow("Shift+Tab, normal layout") << false << true << normalBack;
    QTest::newRow("Tab, two windows") << true << false << two;
    QTest::newRow("Shift+Tab, two windows") << true << true << twoBack;
}

void TestKeyboard::tabMovesAlongTheTabOrder()
{
    QFETCH(bool, twoWindows);
    QFETCH(bool, back);
    QFETCH(QStringList, order);

    if (twoWindows)
        m_form->N12->trigger();
    const QString verse = oneginText(14);
    for (Pane *pane : {m_form->RichEdit1, m_form->RichEdit3})
        pane->setPlainText(verse);
    m_form->findChild<QWidget *>(order.first())->setFocus();
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), order.first());

    // Each key goes to whichever widget has focus now, so every step starts where the last one
    // landed. Qt reports Shift+Tab as Key_Backtab with the Shift modifier.
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }
    // The verse panes took no tab character on the way.
    QCOMPARE(m_form->RichEdit1->wholeText(), verse);
    QCOMPARE(m_form->RichEdit3->wholeText(), verse);
}

void TestKeyboard::scrollBarKeysRunTheScrollHandler_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    // The expected value of the bar. A negative number counts back from the maximum, so -1 is the
    // maximum itself and -2 is one step before it.
    QTest::addColumn<int>("position");

    using Keys = QList<QKeyCombination>;
    QTest::newRow("Down") << Keys{QKeyCombination(Qt::Key_Down)} << 1;
    QTest::newRow("Down three times, then Up") << Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 2;
    // A page step moves the bar by 1, the same as an arrow: two presses give 2.
    QTest::newRow("PageDown twice") << Keys{Qt::Key_PageDown, Qt::Key_PageDown} << 2;
    QTest::newRow("End") << Keys{QKeyCombination(Qt::Key_End)} << -1;
    QTest::newRow("End, then Home") << Keys{Qt::Key_End, Qt::Key_Home} << 0;
    QTest::newRow("End, then PageUp") << Keys{Qt::Key_End, Qt::Key_PageUp} << -2;
}

void TestKeyboard::scrollBarKeysRunTheScrollHandler()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(int, position);

    // A counted verse: the count pane is twice as long as the text.
    TForm1 &form = *m_form;
    form.RichEdit1->setPlainText(oneginText(60));
    form.N5->trigger();
    QCOMPARE(form.RichEdit2->lineCount(), 120);

    // From the text pane back to the bar, as a user reaches it.
    form.RichEdit1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form.RichEdit1);
    // The bar comes just before RichEdit1 in the tab order, so a single step back reaches it.
    QTest::keyClick(form.RichEdit1, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form.ScrollBar1);

    for (const QKeyCombination key : keys)
        QTest::keyClick(form.ScrollBar1, key.key(), key.keyboardModifiers());

    // The handler made the panes equally long and took the bar's range with them.
    QCOMPARE(form.RichEdit1->lineCount(), 120);
    // The expected maximum is computed from the panes' length after the keys, 120 lines each, not
    // from the 60 lines the verse had at first.
    const int maximum = scrollMaximum({120, 120});
    QCOMPARE(form.ScrollBar1->maximum(), maximum);
    // For -2 this gives maximum + 1 - 2, that is maximum - 1.
    const int expected = position >= 0 ? position : maximum + 1 + position;
    QCOMPARE(form.ScrollBar1->value(), expected);
    // The handler is expected to put the carets of both panes on the line that the bar's value
    // maps to, and to leave both with the same top line.
    const int line = scrollTargetLine(120, maximum, expected);
    for (Pane *pane : {form.RichEdit1, form.RichEdit2})
        QCOMPARE(pane->textCursor().blockNumber(), line);
    QCOMPARE(topLine(*form.RichEdit2), topLine(*form.RichEdit1));
    QCOMPARE(QApplication::focusWidget(), form.ScrollBar1);
}

void TestKeyboard::shortcutsRunTheirCommands_data()
{
    QTest::addColumn<QKeyCombination>("key");
    // Either "count" or a reading; of the readings, "female" expects voice 1 and anything else
    // voice 2.
    QTest::addColumn<QString>("command");

    QTest::newRow("F5 counts") << QKeyCombination(Qt::Key_F5) << "count";
    QTest::newRow("Ctrl+Return counts") << QKeyCombination(Qt::ControlModifier, Qt::Key_Return) << "count";
    // Qt tells the keypad's Enter from the main Return, by key code and by modifier, so it needs a
    // row of its own.
    QTest::newRow("Ctrl+Enter of the keypad counts")
        << QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter) << "count";
    QTest::newRow("F6 reads [жен]") << QKeyCombination(Qt::Key_F6) << "female";
    QTest::newRow("F7 reads [муж]") << QKeyCombination(Qt::Key_F7) << "male";
}

void TestKeyboard::shortcutsRunTheirCommands()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, command);

    // Typed where the poet writes: the key must not reach the verse as an edit.
    TForm1 &form = *m_form;
    const QString verse = QStringLiteral("Мой дядя самых честных правил,\nКогда не в шутку занемог,");
    form.RichEdit1->setPlainText(verse);
    form.RichEdit1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form.RichEdit1);
    // Drops whatever was recorded earlier, so that the comparison below sees only the calls this
    // key causes.
    m_seams->calls().clear();

    QTest::keyClick(form.RichEdit1, key.key(), key.keyboardModifiers());

    QCOMPARE(form.RichEdit1->wholeText(), verse);
    if (command == QLatin1String("count")) {
        // Two verse lines give four count lines, the first two holding the syllables: 9 for «Мой
        // дядя самых честных правил,» and 8 for the next.
        QCOMPARE(form.RichEdit2->lineCount(), 4);
        QCOMPARE(form.RichEdit2->line(0), QStringLiteral("9"));
        QCOMPARE(form.RichEdit2->line(1), QStringLiteral("8"));
        QVERIFY(m_seams->calls().empty());
    } else {
        const int voice = command == QLatin1String("female") ? 1 : 2;
        // The vectors compare in order: the voice has to be selected before the verse is spoken,
        // and nothing else may be called.
        QCOMPARE(m_seams->calls(), (std::vector<EngineCall>{{QStringLiteral("Select"), voice},
                                                            {QStringLiteral("Speak"), verse}}));
        QCOMPARE(form.RichEdit2->lineCount(), 0);
    }
}

void TestKeyboard::f10OpensTheMenuBarAtItsFirstEntry()
{
    TForm1 &form = *m_form;
    QMenuBar &bar = *form.menuBar();
    const QRect first = bar.actionGeometry(form.N11->menuAction());
    // Taken before F10 as the baseline. Without it, a bar already coloured like the highlight
    // would pass the check further down.
    const QImage idle = bar.grab(first).toImage();
    form.RichEdit1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form.RichEdit1);

    QTest::keyClick(form.RichEdit1, Qt::Key_F10);

    QTRY_COMPARE(QApplication::activePopupWidget(), form.N11);
    QCOMPARE(bar.activeAction(), form.N11->menuAction());
    // The entry is drawn in the highlight colour, where it was not before.
    const QColor highlight = bar.palette().color(QPalette::Highlight);
    QTRY_VERIFY(shareNear(bar.grab(first).toImage(), highlight) > 0.5);
    QVERIFY(shareNear(idle, highlight) < 0.1);

    // Down goes to the first item, drawn highlighted too; Return chooses it.
    QTest::keyClick(form.N11, Qt::Key_Down);
    QCOMPARE(form.N11->activeAction(), form.N12);
    const QRect item = form.N11->actionGeometry(form.N12);
    QTRY_VERIFY(shareNear(form.N11->grab(item).toImage(), highlight) > 0.5);
    // N12 switches on the two-window layout, so the second text pane appearing shows that Return
    // ran the chosen item.
    QTest::keyClick(form.N11, Qt::Key_Return);
    QTRY_VERIFY(form.RichEdit3->isVisible());
    QCOMPARE(form.TwoWindows, true);
}

void TestKeyboard::zoomKeepsCountsBesideTheirLines_data()
{
    // Either xdotool key names separated by spaces, sent one by one, or "wheel", the object name
    // of a pane and a number of notches, positive for up.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("points");

    QTest::newRow("Ctrl++ three times") << "ctrl+plus ctrl+plus ctrl+plus" << 11;
    QTest::newRow("Ctrl+= twice") << "ctrl+equal ctrl+equal" << 10;
    QTest::newRow("Ctrl+- twice") << "ctrl+minus ctrl+minus" << 6;
    // A step is one point and the panes start at 8, so ten steps down would pass zero; the size
    // has to stop at 4.
    QTest::newRow("Ctrl+- ten times stops at 4 points")
        << "ctrl+minus ctrl+minus ctrl+minus ctrl+minus ctrl+minus ctrl+minus ctrl+minus "
           "ctrl+minus ctrl+minus ctrl+minus"
        << 4;
    QTest::newRow("Ctrl+0 after zooming in") << "ctrl+plus ctrl+plus ctrl+0" << 8;
    QTest::newRow("Ctrl+wheel over the count pane, two notches up") << "wheel RichEdit2 2" << 10;
    QTest::newRow("Ctrl+wheel over the text pane, one notch down") << "wheel RichEdit1 -1" << 7;
    QTest::newRow("Ctrl+wheel over the second text pane") << "wheel RichEdit3 3" << 11;
}

void TestKeyboard::zoomKeepsCountsBesideTheirLines()
{
    QFETCH(QString, how);
    QFETCH(int, points);

    TForm1 &form = *m_form;
    form.N12->trigger();
    form.RichEdit1->setPlainText(oneginText(60));
    // The second verse is shorter on purpose of the check below: the lines compared there run past
    // its end.
    form.RichEdit3->setPlainText(oneginText(30));
    // Lines of mixed sizes among the lines shown: their explicit sizes stay,
    // the rest grows, and the counts must follow both.
    for (const int line : {30, 33}) {
        QTextCursor cursor(form.RichEdit1->document()->findBlockByNumber(line));
        QTextCharFormat small, large;
        small.setFontPointSize(6);
        large.setFontPointSize(24);
        // Inserted at the start of an existing line, so the line numbers stay the same. This comes
        // before counting, because editing the verse afterwards would leave counts made for other
        // text.
        cursor.insertText(QStringLiteral("мелко "), small);
        cursor.insertText(QStringLiteral("КРУПНО "), large);
    }
    form.N5->trigger();
    for (int i = 0; i < 40; ++i)
        form.ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Recorded before zooming, as the place the panes and the bar must still hold afterwards.
    const int top = topLine(*form.RichEdit1);
    const int bar = form.ScrollBar1->value();
    QVERIFY(top > 0);
    form.RichEdit1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form.RichEdit1);

    const QStringList words = how.split(QLatin1Char(' '));
    if (words.first() == QLatin1String("wheel")) {
        // Ctrl and the wheel, from the X server, over the middle of the named pane.
        auto *pane = form.findChild<Pane *>(words.at(1));
        QVERIFY(pane);
        // xdotool moves the pointer in screen coordinates, so the centre of the viewport is mapped
        // to them.
        const QPoint centre = pane->viewport()->mapToGlobal(pane->viewport()->rect().center());
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                           QString::number(centre.x()), QString::number(centre.y())});
        const int notches = words.at(2).toInt();
        // One xdotool call holds Ctrl, clicks and lets go. Buttons 4 and 5 are the X server's
        // wheel up and down, so "wheel RichEdit1 -1" becomes keydown ctrl click 5 keyup ctrl.
        // Without the final keyup, Ctrl would stay pressed for later input.
        QStringList arguments{QStringLiteral("keydown"), QStringLiteral("ctrl")};
        for (int i = 0; i < std::abs(notches); ++i)
            arguments << QStringLiteral("click") << (notches > 0 ? QStringLiteral("4") : QStringLiteral("5"));
        arguments << QStringLiteral("keyup") << QStringLiteral("ctrl");
        QProcess::execute(QStringLiteral("xdotool"), arguments);
    } else {
        for (const QString &key : words)
            xdotoolKey(key);
    }

    const std::vector<Pane *> panes{form.RichEdit1, form.RichEdit2, form.Memo1, form.RichEdit3,
                                    form.RichEdit4};
    // Zoom belongs to the whole window: all five panes must reach the size, whichever one the
    // wheel was over. The wait covers the time the input takes to arrive from the X server.
    for (Pane *pane : panes)
        QTRY_COMPARE(pane->font().pointSize(), points);
    // Lets events still queued after the font change be handled before positions are measured.
    QApplication::processEvents();

    // The panes kept their top line and the bar its place; every count line
    // stands level with its text line.
    QCOMPARE(form.ScrollBar1->value(), bar);
    for (Pane *pane : {form.RichEdit2, form.RichEdit3, form.RichEdit4})
        QCOMPARE(topLine(*pane), top);
    QCOMPARE(topLine(*form.RichEdit1), top);
    for (int line = top; line < top + 8; ++line) {
        QCOMPARE(lineTop(form.RichEdit2, line), lineTop(form.RichEdit1, line));
        QCOMPARE(lineTop(form.RichEdit4, line), lineTop(form.RichEdit3, line));
    }
    // Makes sure the eight lines compared included both mixed-size ones, 30 and 33. That holds for
    // a top line from 26, which compares 26 to 33, up to 30, which compares 30 to 37.
    QVERIFY2(top <= 30 && 33 < top + 8, qPrintable(QString::number(top)));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
