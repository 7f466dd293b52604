// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "counting/ScrollMapping.h"
#include "counting/Syllables.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <memory>

// A verse long enough that counting it and the first scroll after it take
// well over half a second: the window paints, shows how far it has come,
// takes «Выход», and refuses every other command until the work is done.
class TestLongWork final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void longCountShowsProgressAndPaints();
    void commandsDuringTheCountWait_data();
    void commandsDuringTheCountWait();
    void exitDuringTheCountEndsIt();
    void longFirstScrollFollowsTheBar_data();
    void longFirstScrollFollowsTheBar();

private:
    // Runs action once, from the event loop, as soon as the window shows its
    // progress; records what Memo1 showed while the work ran.
    void whenProgressShows(std::function<void()> action);
    // Checks a finished count of the verse: the texts of both panes, the clipboard, the bar and
    // caret back at zero, the focus and the menu state.
    void checkCounted(const QString &verse);

    // Made before the window and kept until after it is gone, since members are destroyed in
    // reverse order and cleanup() keeps to the same order.
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
    // The first line of Memo1 at each change of its text while the work ran, oldest first.
    QStringList m_progress;
    // Stays false if the action never ran, or ran only after the work was over, so a test that
    // relies on the action must check it.
    bool m_actedWhileBusy = false;
};

namespace {

// Lines of verse to count. A finished count leaves 2 * 200000 = 400000 lines in RichEdit2, and the
// exit test expects fewer.
constexpr int longVerse = 200000;
// Lengthening the panes goes faster than counting.
constexpr int longerVerse = 500000;

} // namespace

void TestLongWork::init()
{
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
    m_progress.clear();
    m_actedWhileBusy = false;
}

void TestLongWork::cleanup()
{
    // The window goes first, while the seams still stand. Its Memo1 takes along the document that
    // whenProgressShows() is connected to.
    m_form.reset();
    m_seams.reset();
}

void TestLongWork::whenProgressShows(std::function<void()> action)
{
    // The slot is a lambda that cannot change its own captures, so the flag lives behind a shared
    // pointer, which the connection keeps alive after this function returns.
    auto acted = std::make_shared<bool>(false);
    connect(m_form->Memo1->document(), &QTextDocument::contentsChanged, this,
            [this, acted, action = std::move(action)] {
                const QString shown = m_form->Memo1->line(0);
                // Memo1 also changes when no long work runs, for instance when the help text is
                // shown, and such a change is not progress.
                if (!m_form->longWorkRunning() || shown.isEmpty())
                    return;
                m_progress << shown;
                // Later changes only add to m_progress; the action is started at the first one.
                if (*acted || !action)
                    return;
                *acted = true;
                // The action waits for the event loop instead of running inside the change of
                // Memo1. It can therefore run during the work only if the work lets events
                // through.
                QTimer::singleShot(0, this, [this, action] {
                    // Read before the action, which may itself end the work, as «Выход» does.
                    m_actedWhileBusy = m_form->longWorkRunning();
                    action();
                });
            });
}

// A failed check returns from this function only; the calling test goes on with its next
// statement, though it is already marked as failed.
void TestLongWork::checkCounted(const QString &verse)
{
    Pane &text = *m_form->RichEdit1;
    Pane &counts = *m_form->RichEdit2;
    QCOMPARE(text.wholeText(), verse);
    const int lines = text.lineCount();
    QCOMPARE(counts.lineCount(), 2 * lines);
    for (int i = 0; i < lines; ++i) {
        if (counts.line(i) != countText(text.line(i)))
            QFAIL(qPrintable(QStringLiteral("line %1 counts %2").arg(i).arg(counts.line(i))));
    }
    // The first and the last line of the empty tail, 200000 and 399999 for longVerse.
    QCOMPARE(counts.line(lines), QString());
    QCOMPARE(counts.line(2 * lines - 1), QString());
    QVERIFY(counts.isReadOnly());
    QVERIFY(counts.isEnabled());
    QVERIFY(text.isEnabled());
    QCOMPARE(QApplication::clipboard()->text(), verse);
    QCOMPARE(m_form->ScrollBar1->value(), 0);
    QCOMPARE(topLine(text), 0);
    QCOMPARE(topLine(counts), 0);
    QCOMPARE(counts.textCursor().position(), 0);
    // Focus may arrive only with a later event, hence the retrying check.
    QTRY_COMPARE(QApplication::focusWidget(), &counts);
    QVERIFY(m_form->N5->isEnabled());
    QVERIFY(m_form->N7->isEnabled());
    QVERIFY(!m_form->N16->isEnabled()); // the row of hyphens stays greyed
}

void TestLongWork::longCountShowsProgressAndPaints()
{
    const QString verse = oneginText(longVerse);
    m_form->RichEdit1->setPlainText(verse);
    m_form->N13->trigger(); // the help text, which the progress covers for a while
    const QString help = m_form->Memo1->toPlainText();

    int ticksWhileBusy = 0;
    QTimer ticker;
    // Adds 1 for each tick that arrives during the work and 0 for any other, so a count that
    // blocked the event loop would leave the sum at zero.
    connect(&ticker, &QTimer::timeout, this, [&] { ticksWhileBusy += m_form->longWorkRunning(); });
    ticker.start(10);
    bool greyedWhileBusy = false;
    whenProgressShows([&] { greyedWhileBusy = !m_form->N5->isEnabled() && !m_form->N7->isEnabled()
                                                && m_form->N2->isEnabled(); });

    // Returns when the count is over, which is why the checks below need no waiting.
    m_form->N5->trigger();

    QVERIFY(m_actedWhileBusy);
    QVERIFY(greyedWhileBusy);
    QVERIFY(ticksWhileBusy > 0);
    QVERIFY(!m_progress.isEmpty());
    QVERIFY2(m_progress.first().startsWith(QStringLiteral("Подсчёт слогов: ")), qPrintable(m_progress.first()));
    QCOMPARE(m_form->Memo1->toPlainText(), help);
    checkCounted(verse);
}

void TestLongWork::commandsDuringTheCountWait_data()
{
    // The name is matched in the chain of commandsDuringTheCountWait(). A name without a branch
    // there does nothing, and its row would pass without trying a command.
    QTest::addColumn<QString>("command");

    QTest::newRow("«Подсчитать слоги» again") << "count";
    QTest::newRow("typing into the verse") << "type";
    QTest::newRow("«Очистить»") << "clear";
    QTest::newRow("«Вкл» of two windows") << "two";
    QTest::newRow("«Вставить»") << "paste";
    QTest::newRow("an arrow of the shared bar") << "arrow";
}

// A command given while the count runs does nothing, and the count ends as it
// would have without it.
void TestLongWork::commandsDuringTheCountWait()
{
    QFETCH(QString, command);

    const QString verse = oneginText(longVerse);
    m_form->RichEdit1->setPlainText(verse);
    whenProgressShows([&] {
        if (command == QLatin1String("count"))
            m_form->N5->trigger();
        else if (command == QLatin1String("type"))
            QTest::keyClicks(m_form->RichEdit1, QStringLiteral("xyz"));
        else if (command == QLatin1String("clear"))
            m_form->N7->trigger();
        else if (command == QLatin1String("two"))
            m_form->N12->trigger();
        else if (command == QLatin1String("paste"))
            m_form->N4->trigger();
        else if (command == QLatin1String("arrow"))
            m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    });

    m_form->N5->trigger();

    QVERIFY(m_actedWhileBusy);
    QVERIFY(!m_form->TwoWindows);
    // Typing, clearing or pasting would change the verse, and an arrow would move the bar from 0,
    // so these checks also show that the command was refused.
    checkCounted(verse);
}

void TestLongWork::exitDuringTheCountEndsIt()
{
    const QString verse = oneginText(longVerse);
    m_form->RichEdit1->setPlainText(verse);
    whenProgressShows([&] { m_form->N2->trigger(); });

    m_form->N5->trigger();

    QVERIFY(m_actedWhileBusy);
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->longWorkRunning());
    // The count was left unfinished.
    QVERIFY(m_form->RichEdit2->lineCount() < 2 * longVerse);
    // Leaving early costs only the counts; the verse stays whole.
    QCOMPARE(m_form->RichEdit1->wholeText(), verse);
}

void TestLongWork::longFirstScrollFollowsTheBar_data()
{
    // Arrow clicks given during the lengthening, on top of the one that starts it.
    QTest::addColumn<int>("arrowsMeanwhile");

    QTest::newRow("one arrow click") << 0;
    QTest::newRow("two more clicks while the panes are lengthened") << 2;
}

void TestLongWork::longFirstScrollFollowsTheBar()
{
    QFETCH(int, arrowsMeanwhile);

    const QString verse = oneginText(longerVerse);
    m_form->RichEdit1->setPlainText(verse);
    m_form->N5->trigger();
    checkCounted(verse);
    // Connected only after the count, so that neither the action nor m_progress picks up the
    // progress of the count.
    whenProgressShows([&] {
        for (int i = 0; i < arrowsMeanwhile; ++i)
            m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    });

    m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);

    QVERIFY(m_actedWhileBusy);
    // The list cannot be empty here: the action is scheduled only after a line has been added, and
    // the check above shows that it ran.
    QVERIFY2(m_progress.first().startsWith(QStringLiteral("Выравнивание панелей: ")),
             qPrintable(m_progress.first()));
    QScrollBar *bar = m_form->ScrollBar1;
    QCOMPARE(bar->maximum(), 2 * longerVerse + 1);
    // No click is lost: the first one and two more during the work give 1 + 2 = 3.
    QCOMPARE(bar->value(), 1 + arrowsMeanwhile);
    const int line = scrollTargetLine(2 * longerVerse, 2 * longerVerse + 1, 1 + arrowsMeanwhile);
    for (Pane *pane : {m_form->RichEdit1, m_form->RichEdit2}) {
        // The verse pane grows from 500000 to 1000000 lines to match the counts pane, which had
        // that many since the count.
        QCOMPARE(pane->lineCount(), 2 * longerVerse);
        QCOMPARE(pane->textCursor().blockNumber(), line);
        QVERIFY(pane->isEnabled());
    }
    QVERIFY(m_form->RichEdit1->wholeText().startsWith(verse));
    QCOMPARE(topLine(*m_form->RichEdit1), topLine(*m_form->RichEdit2));
    QTRY_COMPARE(QApplication::focusWidget(), m_form->RichEdit2);
    // The padding is one step of the verse's undo history, as a short one is.
    m_form->RichEdit1->document()->undo();
    QCOMPARE(m_form->RichEdit1->wholeText(), verse);
}

// Runs the private slots in the order of their declaration, with init() and cleanup() around each
// test and each of its data rows.
QTEST_MAIN(TestLongWork)
#include "tst_longwork.moc"
