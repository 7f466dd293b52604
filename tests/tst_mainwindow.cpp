// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/ErrorReport.h"
#include "pane/Pane.h"
#include "app/QtTranslations.h"
#include "app/Unit1.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

// The main window as it starts: its size, its controls and its menus.
class TestMainWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsAtItsSizeAndPlace();
    void cannotShrinkBelowMinimum();
    void controls_data();
    void controls();
    void tabOrder();
    void menuBar();
    void menuItems_data();
    void menuItems();
    void countButtonIsHiddenButClicks();
    void startEmptiesTheFirstPair();
    void failureInHandlerIsReportedAndProgramGoesOn();
    void qtWordsAreRussian();
    void shownFirstIsTheSameWindow();
    void startFinishesOnce_data();
    void startFinishesOnce();

private:
    // Declared before the window so that it outlives it; it records the message boxes and speech
    // calls that the tests read.
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

namespace {

// Writes one line for each action and then, indented by two more spaces, the lines of its submenu.
// An item of a menu on the bar may read "  Крупнее [Ctrl++] shown".
QString describeActions(const QList<QAction *> &actions, const QString &indent)
{
    QString text;
    for (const QAction *action : actions) {
        // All the strings go into one arg() call, which fills the places in a single pass, so a
        // percent sign with a digit in a caption is not taken for a place. Only the first shortcut
        // of an action is written.
        text += QStringLiteral("%1%2 [%3] %4%5%6\n")
                    .arg(indent, action->text(), action->shortcut().toString(QKeySequence::PortableText),
                         action->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                         action->isEnabled() ? QString() : QStringLiteral(" greyed"),
                         action->isChecked() ? QStringLiteral(" checked") : QString());
        if (action->menu())
            text += describeActions(action->menu()->actions(), indent + QStringLiteral("  "));
    }
    return text;
}

// The window as a user and a screen reader meet it: every control in its
// stacking order with its place, state and font, the tab order, every menu
// with its items, the window's own shortcuts and the praise store.
QString describeWindow(TForm1 &form)
{
    QString text = QStringLiteral("%1 %2x%3\n").arg(form.windowTitle()).arg(form.frameGeometry().width())
                       .arg(form.frameGeometry().height());
    // Direct children only, so the inner widgets of a pane, such as its viewport, are left out.
    for (QWidget *control : form.centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect place = control->geometry();
        // isVisibleTo() asks whether the control would show if the window did, so the answer does
        // not depend on the window being shown at that moment.
        text += QStringLiteral("%1 %2 «%3» %4,%5 %6x%7 %8 %9pt")
                    .arg(control->objectName(), control->isVisibleTo(&form) ? QStringLiteral("shown") : QStringLiteral("hidden"),
                         control->accessibleName())
                    .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())
                    .arg(control->font().family()).arg(control->font().pointSize());
        if (const auto *pane = qobject_cast<const Pane *>(control)) {
            text += QStringLiteral(" %1 wrap %2 bars %3/%4")
                        .arg(pane->isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("editable"))
                        .arg(pane->lineWrapMode()).arg(pane->verticalScrollBarPolicy())
                        .arg(pane->horizontalScrollBarPolicy());
        }
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("tab order:");
    // The focus chain is a ring, so the walk ends when it is back at the window. Widgets without a
    // name or not reached by Tab are passed over; hidden ones are kept.
    for (QWidget *next = form.nextInFocusChain(); next != &form; next = next->nextInFocusChain()) {
        if (!next->objectName().isEmpty() && (next->focusPolicy() & Qt::TabFocus))
            text += QLatin1Char(' ') + next->objectName();
    }
    text += QLatin1Char('\n') + describeActions(form.menuBar()->actions(), QString());
    text += describeActions(form.PopupMenu1->actions(), QStringLiteral("context "));
    text += describeActions(form.actions(), QStringLiteral("window "));
    // Needs Memo2, so a window that is shown first can be described only once the rest of it is
    // made.
    text += QStringLiteral("praise: %1\n").arg(form.Memo2->wholeText());
    return text;
}

} // namespace

void TestMainWindow::init()
{
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestMainWindow::cleanup()
{
    // The reverse of the order in init(): the window is destroyed while the seams still exist.
    m_form.reset();
    m_seams.reset();
}

void TestMainWindow::startsAtItsSizeAndPlace()
{
    // The window manager frames the window; the start size is its outer size.
    QTRY_VERIFY(m_form->frameGeometry().size() != m_form->geometry().size());
    // The frame comes from the window manager some time after the window is shown, so the size is
    // waited for; the place is then compared at once.
    QTRY_COMPARE(m_form->frameGeometry().size(), QSize(620, 326));
    QCOMPARE(m_form->frameGeometry().topLeft(), QPoint(259, 173));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ЛадомеР"));
    QCOMPARE(m_form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(m_form->font().pointSize(), 8);
    QCOMPARE(m_form->palette().color(QPalette::Window), m_form->palette().color(QPalette::Button));
}

void TestMainWindow::cannotShrinkBelowMinimum()
{
    // The later sizes are outer sizes too, so the frame must be there before the first resize.
    QTRY_COMPARE(m_form->frameGeometry().size(), QSize(620, 326));
    m_form->resize(100, 100);
    QTRY_COMPARE(m_form->frameGeometry().size(), QSize(620, 326));
    // Growing must still work, otherwise a window of fixed size would pass as well.
    m_form->resize(900, 500);
    QTRY_VERIFY(m_form->frameGeometry().width() > 620);
    // Too narrow but tall enough: the width is held at 620 while the height grows past 326, so
    // each side has its own limit.
    m_form->resize(300, 800);
    QTRY_VERIFY(m_form->frameGeometry().height() > 326);
    QCOMPARE(m_form->frameGeometry().width(), 620);
}

void TestMainWindow::controls_data()
{
    // The object name, by which controls() finds the pane.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("wraps");
    QTest::addColumn<bool>("ownScrollBar");
    QTest::addColumn<QString>("family");

    const QString courier = QStringLiteral("Courier New");
    const QString window = QStringLiteral("MS Sans Serif");
    QTest::newRow("RichEdit1: the verse") << "RichEdit1" << true << false << false << false << courier;
    QTest::newRow("RichEdit2: its counts") << "RichEdit2" << true << true << false << false << courier;
    QTest::newRow("Memo1: information") << "Memo1" << true << true << true << true << window;
    QTest::newRow("Memo2: praise store") << "Memo2" << false << false << false << false << window;
    QTest::newRow("RichEdit3: second verse") << "RichEdit3" << false << false << false << false << courier;
    // Unlike RichEdit2, this counts pane is not read-only at the start.
    QTest::newRow("RichEdit4: second counts") << "RichEdit4" << false << false << false << false << courier;
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(bool, visible);
    QFETCH(bool, readOnly);
    QFETCH(bool, wraps);
    QFETCH(bool, ownScrollBar);
    QFETCH(QString, family);

    // Finds by type and name together, so a control of another class with the right name gives
    // null and fails the next check.
    auto *pane = m_form->findChild<Pane *>(name);
    QVERIFY(pane);
    QCOMPARE(pane->isVisible(), visible);
    QCOMPARE(pane->isReadOnly(), readOnly);
    QCOMPARE(pane->lineWrapMode() != QPlainTextEdit::NoWrap, wraps);
    // Any policy but "always off" counts as having a bar of its own. The verse and count panes
    // have none; ScrollBar1 scrolls them.
    QCOMPARE(pane->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, ownScrollBar);
    QCOMPARE(pane->font().family(), family);
    QCOMPARE(pane->font().pointSize(), 8);
    // With this policy Qt leaves the menu request to the parent widget, so the pane does not open
    // the standard edit menu by itself.
    QCOMPARE(pane->contextMenuPolicy(), Qt::NoContextMenu);
}

void TestMainWindow::tabOrder()
{
    // The expected order includes hidden controls, which keep their place in the focus chain.
    const QList<QWidget *> order{m_form->Button1, m_form->ScrollBar1, m_form->RichEdit1,
                                 m_form->RichEdit2, m_form->Memo1, m_form->Memo2,
                                 m_form->RichEdit3, m_form->RichEdit4};
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget *next = order[i]->nextInFocusChain();
        // Widgets that are not in the list may stand between two neighbours and are skipped. The
        // walk stops at any listed control, so one out of turn fails the comparison, and the ring
        // cannot be walked forever.
        while (next != order[i + 1] && order.contains(next) == false && next != order[i])
            next = next->nextInFocusChain();
        QCOMPARE(next, order[i + 1]);
    }
}

void TestMainWindow::menuBar()
{
    QStringList captions;
    for (QAction *action : m_form->menuBar()->actions())
        captions << action->text();
    QCOMPARE(captions, (QStringList{"Два окна", "Подсчитать слоги", "Размер", "Прочитать",
                                    "Очистить окно", "Масштаб", "Помошь", "Выход"}));
    // These two entries act when chosen and open no submenu.
    QCOMPARE(m_form->N5->menu(), nullptr);
    QCOMPARE(m_form->N2->menu(), nullptr);
    // The bar draws no shortcut beside its own command; its tip names them.
    QCOMPARE(m_form->N5->shortcuts(),
             (QList<QKeySequence>{Qt::Key_F5, Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}));
    QVERIFY(m_form->N5->toolTip().contains(QStringLiteral("F5")));
    QVERIFY(m_form->N5->toolTip().contains(QStringLiteral("Ctrl+Enter")));
    QVERIFY(m_form->N2->shortcuts().isEmpty());
}

void TestMainWindow::menuItems_data()
{
    // The object name of the menu, not its caption; menuItems() looks it up with findChild().
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("captions");
    // The lists of a row run in step: entry i of each describes item i of the menu, so a new item
    // needs an entry in every list.
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<QList<bool>>("visible");
    // The shortcut each item shows beside its caption.
    QTest::addColumn<QStringList>("shortcuts");

    QTest::newRow("Два окна") << "N11" << QStringList{"Вкл", "Откл"}
                              << QList<bool>{true, true} << QList<bool>{true, true}
                              << QStringList{"", ""};
    // Separators have no caption; the metres are submenus of their feet.
    QTest::newRow("Размер") << "N30"
                            << QStringList{"Вкл", "Откл", "", "Следующая строка вне размера",
                                           "Предыдущая строка вне размера", "", "Определять сам", "Ямб", "Хорей",
                                           "Дактиль", "Амфибрахий", "Анапест", "Дольник"}
                            << QList<bool>(13, true) << QList<bool>(13, true)
                            << QStringList{"", "", "", "F8", "Shift+F8", "", "", "", "", "", "", "", ""};
    // Item 3, the row of hyphens, is shown but greyed; item 4 is hidden, and therefore disabled as
    // well.
    QTest::newRow("Прочитать")
        << "N8"
        << QStringList{"Прочитать [жен]", "Прочитать [муж]", "Остановить чтение", "---------------------",
                       "Прочитать и похвалить 8-)", "Похвалить  8-)"}
        // Qt reports a hidden item as disabled too.
        << QList<bool>{true, true, true, false, false, true} << QList<bool>{true, true, true, true, false, true}
        << QStringList{"F6", "F7", "Esc", "", "", ""};
    QTest::newRow("Очистить окно") << "N6" << QStringList{"Очистить"} << QList<bool>{true}
                                   << QList<bool>{true} << QStringList{""};
    QTest::newRow("Масштаб") << "ZoomMenu" << QStringList{"Крупнее", "Мельче", "Обычный масштаб"}
                             << QList<bool>{true, true, true} << QList<bool>{true, true, true}
                             << QStringList{"Ctrl++", "Ctrl+-", "Ctrl+0"};
    QTest::newRow("Помошь") << "N1" << QStringList{"Помощь", "О программе"}
                            << QList<bool>{true, true} << QList<bool>{true, true}
                            << QStringList{"", ""};
    // The context menu is not on the menu bar, but it has an object name too and is checked in the
    // same way.
    QTest::newRow("context menu") << "PopupMenu1"
                                  << QStringList{"Копировать", "Вставить", "Ударение", "Рифмы", "Синонимы"}
                                  << QList<bool>{true, true, true, true, true}
                                  << QList<bool>{true, true, true, true, true}
                                  << QStringList{"", "", "Ctrl+'", "Ctrl+R", ""};
}

void TestMainWindow::menuItems()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, captions);
    QFETCH(QList<bool>, enabled);
    QFETCH(QList<bool>, visible);
    QFETCH(QStringList, shortcuts);

    auto *submenu = m_form->findChild<QMenu *>(menu);
    QVERIFY(submenu);
    const QList<QAction *> actions = submenu->actions();
    // The loop runs over the real items and indexes the expected lists, so equal lengths must be
    // established first.
    QCOMPARE(actions.size(), captions.size());
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->text(), captions[i]);
        QCOMPARE(actions[i]->isEnabled(), enabled[i]);
        QCOMPARE(actions[i]->isVisible(), visible[i]);
        // The row of hyphens is an item, not a line.
        QCOMPARE(actions[i]->isSeparator(), captions[i].isEmpty());
        // The portable form is the same in any language and on any platform, so the expected
        // strings hold everywhere.
        QCOMPARE(actions[i]->shortcut().toString(QKeySequence::PortableText), shortcuts[i]);
    }
}

void TestMainWindow::countButtonIsHiddenButClicks()
{
    QVERIFY(!m_form->Button1->isVisible());
    QCOMPARE(m_form->Button1->text(), QStringLiteral("Подсчитать"));
    // Shows that the menu command works through the hidden button: one trigger of N5 must give one
    // click of Button1.
    QSignalSpy clicked(m_form->Button1, &QPushButton::clicked);
    m_form->RichEdit1->setPlainText(QStringLiteral("да"));
    m_form->N5->trigger();
    QCOMPARE(clicked.count(), 1);
    // «да» has one vowel and so one syllable.
    QCOMPARE(m_form->RichEdit2->line(0), QStringLiteral("1"));
}

void TestMainWindow::startEmptiesTheFirstPair()
{
    // A QTextDocument has at least one block even when empty, so the 0 comes from the pane's own
    // way of counting and cannot be replaced by blockCount().
    QCOMPARE(m_form->RichEdit1->lineCount(), 0);
    QCOMPARE(m_form->RichEdit2->lineCount(), 0);
    QCOMPARE(m_form->TwoWindows, false);
    QCOMPARE(m_form->ScrollBar1->minimum(), 0);
    QCOMPARE(m_form->ScrollBar1->value(), 0);
}

void TestMainWindow::failureInHandlerIsReportedAndProgramGoesOn()
{
    // Drops whatever the start of the window may have recorded, so that only the boxes of this
    // test are counted.
    m_seams->boxes().clear();
    bool after = false;
    // Three handlers in a row: one throws the program's own Failure, one a standard exception, and
    // one returns normally. An exception that got out of run() would keep the later ones from
    // running.
    ErrorReport::run(m_form.get(), [] { throw Failure(QStringLiteral("Служба речи недоступна")); });
    ErrorReport::run(m_form.get(), [] { throw std::runtime_error("disk on fire"); });
    ErrorReport::run(m_form.get(), [&] { after = true; });

    // Two boxes for three calls, in the order of the failures; the handler that succeeds shows
    // none.
    QCOMPARE(m_seams->boxes().size(), size_t(2));
    QCOMPARE(m_seams->boxes()[0].text, QStringLiteral("Служба речи недоступна"));
    QCOMPARE(m_seams->boxes()[0].owner, m_form.get());
    QCOMPARE(m_seams->boxes()[1].text, QStringLiteral("disk on fire"));
    QVERIFY(after);

    // The window still counts.
    m_form->RichEdit1->setPlainText(QStringLiteral("ура"));
    m_form->N5->trigger();
    // «ура» has two vowels, so the expected count is 2.
    QCOMPARE(m_form->RichEdit2->line(0), QStringLiteral("2"));
}

void TestMainWindow::qtWordsAreRussian()
{
    // What Qt itself writes in the window: here, an edit pane's own menu.
    const std::unique_ptr<QMenu> english(m_form->RichEdit1->createStandardContextMenu());
    // Must come before the translations are loaded: only then does the Russian menu below prove
    // that loading changed something.
    QVERIFY(english->actions().first()->text().contains(QStringLiteral("Undo")));

    QVERIFY(loadQtTranslations(*qApp));

    // A new menu is needed, as the texts of the first were set when it was made. The caller owns
    // both menus, hence the smart pointers.
    const std::unique_ptr<QMenu> menu(m_form->RichEdit1->createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions()) {
        // Separators have no words. From the rest the shortcut after the tab and the mnemonic sign
        // are cut, so that "&Undo", a tab and "Ctrl+Z" would become "Undo".
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    }
    QCOMPARE(texts, (QStringList{"Отменить действие", "Повторить действие", "Вырезать",
                                 "Копировать", "Вставить", "Удалить", "Выделить всё"}));
}

void TestMainWindow::shownFirstIsTheSameWindow()
{
    // The program's own start: shown before most of it is made, the rest
    // after its first paint; nothing of it may differ from a window made whole.
    m_seams->calls().clear();
    TForm1 first(nullptr, true);
    QVERIFY(first.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    // Memo2 is null until the rest of the window is made, so it serves as the sign that the start
    // is finished.
    QTRY_VERIFY(first.Memo2);
    // Compared again and again until the two texts agree, since the frame of the new window may
    // still be on its way.
    QTRY_COMPARE(describeWindow(first), describeWindow(*m_form));
    // The calls were cleared after m_form had started, so this one greeting belongs to the new
    // window.
    QCOMPARE(m_seams->calls(), (std::vector<EngineCall>{{QStringLiteral("Speak"), QStringLiteral("Приветствуем вас !")}}));
    // The speech control is a child of its window and is destroyed with it.
    QVERIFY(first.SpeechControl && first.SpeechControl->parent() == &first);
    QVERIFY(m_seams->boxes().empty());
}

void TestMainWindow::startFinishesOnce_data()
{
    // What is done to the window before its first paint; an empty string means nothing is done.
    QTest::addColumn<QString>("before");
    QTest::newRow("at the first paint") << "";
    QTest::newRow("at a command that comes first") << "two windows";
    QTest::newRow("at a click that comes first") << "click";
    QTest::newRow("at a close that comes first") << "close";
}

void TestMainWindow::startFinishesOnce()
{
    QFETCH(QString, before);
    m_seams->calls().clear();
    TForm1 form(nullptr, true);
    // The precondition of all four rows: the constructor has returned with the start unfinished.
    QVERIFY(!form.Memo2);
    if (before == "two windows") {
        // A command (from a screen reader, say) before the first paint finds
        // the second pair made.
        form.N12->trigger();
        QVERIFY(form.RichEdit3 && form.RichEdit3->isVisible() && form.RichEdit4->isVisible());
    } else if (before == "click") {
        // The menu it opens has every item, the metres' too.
        const QRect entry = form.menuBar()->actionGeometry(form.N30->menuAction());
        QTest::mouseClick(form.menuBar(), Qt::LeftButton, {}, entry.center());
        // Checked without waiting: the click itself has to finish the start before the menu opens.
        QVERIFY(form.Memo2);
        QTRY_VERIFY(form.N30->isVisible());
        // The same 13 items, separators included, that menuItems_data() lists for «Размер».
        QCOMPARE(form.N30->actions().size(), 13);
        // Takes the popup away so that it does not stay open over the checks that follow.
        form.N30->hide();
    } else if (before == "close") {
        form.close();
        // Closing also makes the remaining controls, and does so before close() returns.
        QVERIFY(form.Memo2);
    }
    // A closed window is never exposed, so waiting for it would only time out and fail the row.
    if (before != "close")
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.Memo2);
    // Past the first paint and the wait for an exposure that never comes.
    QTest::qWait(700);

    // Finishing the start a second time would add controls with the same names, so exactly one of
    // each must be found.
    for (const char *name : {"RichEdit3", "RichEdit4", "Memo2", "WordList1"})
        QCOMPARE(form.centralWidget()->findChildren<QWidget *>(QLatin1String(name)).size(), qsizetype(1));
    // Only the row that switched on two windows leaves the second pair showing; finishing the
    // start must neither show nor hide it.
    QCOMPARE(form.RichEdit3->isVisible(), before == "two windows");
    QVERIFY(form.Memo2->lineCount() > 0);
    // A window closed before its start was finished does not greet.
    const std::vector<EngineCall> greeting{{QStringLiteral("Speak"), QStringLiteral("Приветствуем вас !")}};
    QCOMPARE(m_seams->calls(), before == "close" ? std::vector<EngineCall>{} : greeting);
    // Both sides are yes or no: the speech control is missing exactly when the window was closed
    // first.
    QCOMPARE(form.SpeechControl == nullptr, before == "close");
    QVERIFY(m_seams->boxes().empty());
}

// Runs the tests in the order of their declaration, with a fresh window from init() for each test
// and data row.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
