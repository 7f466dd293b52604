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

private:
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

void TestMainWindow::init()
{
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestMainWindow::cleanup()
{
    m_form.reset();
    m_seams.reset();
}

void TestMainWindow::startsAtItsSizeAndPlace()
{
    // The window manager frames the window; the start size is its outer size.
    QTRY_VERIFY(m_form->frameGeometry().size() != m_form->geometry().size());
    QTRY_COMPARE(m_form->frameGeometry().size(), QSize(620, 326));
    QCOMPARE(m_form->frameGeometry().topLeft(), QPoint(259, 173));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ЛадомеР"));
    QCOMPARE(m_form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(m_form->font().pointSize(), 8);
    QCOMPARE(m_form->palette().color(QPalette::Window), m_form->palette().color(QPalette::Button));
}

void TestMainWindow::cannotShrinkBelowMinimum()
{
    QTRY_COMPARE(m_form->frameGeometry().size(), QSize(620, 326));
    m_form->resize(100, 100);
    QTRY_COMPARE(m_form->frameGeometry().size(), QSize(620, 326));
    m_form->resize(900, 500);
    QTRY_VERIFY(m_form->frameGeometry().width() > 620);
    m_form->resize(300, 800);
    QTRY_VERIFY(m_form->frameGeometry().height() > 326);
    QCOMPARE(m_form->frameGeometry().width(), 620);
}

void TestMainWindow::controls_data()
{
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

    auto *pane = m_form->findChild<Pane *>(name);
    QVERIFY(pane);
    QCOMPARE(pane->isVisible(), visible);
    QCOMPARE(pane->isReadOnly(), readOnly);
    QCOMPARE(pane->lineWrapMode() != QPlainTextEdit::NoWrap, wraps);
    QCOMPARE(pane->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, ownScrollBar);
    QCOMPARE(pane->font().family(), family);
    QCOMPARE(pane->font().pointSize(), 8);
    QCOMPARE(pane->contextMenuPolicy(), Qt::NoContextMenu);
}

void TestMainWindow::tabOrder()
{
    const QList<QWidget *> order{m_form->Button1, m_form->ScrollBar1, m_form->RichEdit1,
                                 m_form->RichEdit2, m_form->Memo1, m_form->Memo2,
                                 m_form->RichEdit3, m_form->RichEdit4};
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget *next = order[i]->nextInFocusChain();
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
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("captions");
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
    QCOMPARE(actions.size(), captions.size());
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->text(), captions[i]);
        QCOMPARE(actions[i]->isEnabled(), enabled[i]);
        QCOMPARE(actions[i]->isVisible(), visible[i]);
        // The row of hyphens is an item, not a line.
        QCOMPARE(actions[i]->isSeparator(), captions[i].isEmpty());
        QCOMPARE(actions[i]->shortcut().toString(QKeySequence::PortableText), shortcuts[i]);
    }
}

void TestMainWindow::countButtonIsHiddenButClicks()
{
    QVERIFY(!m_form->Button1->isVisible());
    QCOMPARE(m_form->Button1->text(), QStringLiteral("Подсчитать"));
    QSignalSpy clicked(m_form->Button1, &QPushButton::clicked);
    m_form->RichEdit1->setPlainText(QStringLiteral("да"));
    m_form->N5->trigger();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(m_form->RichEdit2->line(0), QStringLiteral("1"));
}

void TestMainWindow::startEmptiesTheFirstPair()
{
    QCOMPARE(m_form->RichEdit1->lineCount(), 0);
    QCOMPARE(m_form->RichEdit2->lineCount(), 0);
    QCOMPARE(m_form->TwoWindows, false);
    QCOMPARE(m_form->ScrollBar1->minimum(), 0);
    QCOMPARE(m_form->ScrollBar1->value(), 0);
}

void TestMainWindow::failureInHandlerIsReportedAndProgramGoesOn()
{
    m_seams->boxes().clear();
    bool after = false;
    ErrorReport::run(m_form.get(), [] { throw Failure(QStringLiteral("Служба речи недоступна")); });
    ErrorReport::run(m_form.get(), [] { throw std::runtime_error("disk on fire"); });
    ErrorReport::run(m_form.get(), [&] { after = true; });

    QCOMPARE(m_seams->boxes().size(), size_t(2));
    QCOMPARE(m_seams->boxes()[0].text, QStringLiteral("Служба речи недоступна"));
    QCOMPARE(m_seams->boxes()[0].owner, m_form.get());
    QCOMPARE(m_seams->boxes()[1].text, QStringLiteral("disk on fire"));
    QVERIFY(after);

    // The window still counts.
    m_form->RichEdit1->setPlainText(QStringLiteral("ура"));
    m_form->N5->trigger();
    QCOMPARE(m_form->RichEdit2->line(0), QStringLiteral("2"));
}

void TestMainWindow::qtWordsAreRussian()
{
    // What Qt itself writes in the window: here, an edit pane's own menu.
    const std::unique_ptr<QMenu> english(m_form->RichEdit1->createStandardContextMenu());
    QVERIFY(english->actions().first()->text().contains(QStringLiteral("Undo")));

    QVERIFY(loadQtTranslations(*qApp));

    const std::unique_ptr<QMenu> menu(m_form->RichEdit1->createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    }
    QCOMPARE(texts, (QStringList{"Отменить действие", "Повторить действие", "Вырезать",
                                 "Копировать", "Вставить", "Удалить", "Выделить всё"}));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
