// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "speech/axControl.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <memory>

namespace {

const QStringList helpLines{
    QStringLiteral("В правую часть окна скопируйте текст, щелкните \"Подсчитать\". В левой части"),
    QStringLiteral("появится количество слогов в каждой строке."),
    QStringLiteral("Для прослушивания стиха выберите соответствующий режим в меню."),
};

// Runs an X tool to its end and returns what it printed. Only for tools that do
// not wait for this process to answer them (xdotool, xclip -i).
QString runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return QStringLiteral("<%1 did not start>").arg(program);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList &arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments);
}

// Records every menu that pops up while it lives. A menu other than the one a
// test waits for is closed from the event loop at once, so that a modal menu
// (Qt's own edit menu runs one) can never hold a test.
class PopupWatch final : public QObject
{
public:
    explicit PopupWatch(QMenu *awaited)
        : m_awaited(awaited)
    {
        qApp->installEventFilter(this);
    }
    ~PopupWatch() override { qApp->removeEventFilter(this); }

    const QList<QPointer<QMenu>> &opened() const { return m_opened; }
    bool rightButtonReleased() const { return m_rightReleased; }
    bool menuKeyReleased() const { return m_menuKeyReleased; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *menu = qobject_cast<QMenu *>(watched);
            if (menu && !m_opened.contains(menu)) {
                m_opened.append(menu);
                if (menu != m_awaited)
                    QMetaObject::invokeMethod(menu, &QWidget::close, Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
            if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
                m_rightReleased = true;
        } else if (event->type() == QEvent::KeyRelease && watched->isWidgetType()) {
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Menu)
                m_menuKeyReleased = true;
        }
        return false;
    }

private:
    QMenu *m_awaited;
    QList<QPointer<QMenu>> m_opened;
    bool m_rightReleased = false;
    bool m_menuKeyReleased = false;
};

// Moves the real pointer and clicks a button, through the X server.
void clickOnScreen(const QPoint &point, int button)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QString::number(button)});
}

} // namespace

// The small commands: help and About in the information pane, clearing the
// panes, leaving the program, and the context menu of the first text pane.
class TestMenus final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void informationText_data();
    void informationText();
    void clearEmptiesAllFourPanes_data();
    void clearEmptiesAllFourPanes();
    void exitEndsTheProgram();
    void mouseReleaseOverTheTextPane_data();
    void mouseReleaseOverTheTextPane();
    void onlyTheTextPaneHasAMenu_data();
    void onlyTheTextPaneHasAMenu();
    void contextMenuCopiesAndPastes();
    void keysOpenTheMenuAtTheCaret_data();
    void keysOpenTheMenuAtTheCaret();
    void undoRightAfterClearBringsEveryPaneBack_data();
    void undoRightAfterClearBringsEveryPaneBack();
    // Last: it runs and ends the application's message loop.
    void exitRunsTheCloseHandlerAndEndsTheLoop();

private:
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

void TestMenus::init()
{
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestMenus::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    m_form.reset();
    m_seams.reset();
}

void TestMenus::informationText_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("before");
    // One pattern a line, the whole line to match.
    QTest::addColumn<QStringList>("patterns");

    QStringList help;
    for (const QString &line : helpLines)
        help << QRegularExpression::escape(line);
    QTest::newRow("help after About") << "N13" << "N14" << help;
    // The third line signs the program and dates its release; it names no one.
    QTest::newRow("About after help")
        << "N14" << "N13"
        << QStringList{"ЛадомеР", "Программа в помощь поэту",
                       R"(\S[^\d]{2,40}\d{2}\.\d{2}\.\d{4})"};
}

void TestMenus::informationText()
{
    QFETCH(QString, item);
    QFETCH(QString, before);
    QFETCH(QStringList, patterns);

    auto *action = m_form->findChild<QAction *>(item);
    auto *earlier = m_form->findChild<QAction *>(before);
    QVERIFY(action && earlier);

    // The information pane starts scrolled far down, the keyboard in the verse.
    Pane &memo = *m_form->Memo1;
    for (int i = 0; i < 30; ++i)
        memo.appendLine(QStringLiteral("строка %1").arg(i));
    memo.scrollToLine(29, false);
    QVERIFY(topLine(memo) > 0);
    m_form->RichEdit1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_form->RichEdit1);

    earlier->trigger();
    action->trigger();
    action->trigger();

    QCOMPARE(memo.lineCount(), patterns.size());
    for (int i = 0; i < patterns.size(); ++i) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(patterns[i]));
        QVERIFY2(pattern.match(memo.line(i)).hasMatch(), qPrintable(memo.line(i)));
    }
    QCOMPARE(topLine(memo), 0);
    QCOMPARE(memo.verticalScrollBar()->value(), 0);
    QCOMPARE(QApplication::focusWidget(), m_form->RichEdit1);
}

void TestMenus::clearEmptiesAllFourPanes_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::newRow("normal mode, second pair hidden") << false;
    QTest::newRow("two-window mode") << true;
}

void TestMenus::clearEmptiesAllFourPanes()
{
    QFETCH(bool, twoWindows);
    TForm1 &form = *m_form;

    form.N12->trigger();
    form.RichEdit1->setPlainText(oneginText(40));
    form.RichEdit3->setPlainText(oneginText(14));
    form.N5->trigger(); // counts both pairs, and leaves the verse on the clipboard
    QCOMPARE(form.RichEdit4->lineCount(), 28);
    if (!twoWindows)
        form.N17->trigger();
    form.ScrollBar1->setValue(300);
    form.N13->trigger();
    const QString information = form.Memo1->wholeText();
    QVERIFY(copyInOtherProgram(QStringLiteral("UTF8_STRING"),
                               QStringLiteral("Я помню чудное мгновенье").toUtf8()));

    form.N7->trigger();

    for (Pane *pane : {form.RichEdit1, form.RichEdit2, form.RichEdit3, form.RichEdit4}) {
        QCOMPARE(pane->lineCount(), 0);
        QCOMPARE(pane->wholeText(), QString());
    }
    QCOMPARE(form.RichEdit3->isVisible(), twoWindows);
    QCOMPARE(form.ScrollBar1->value(), 300);
    QCOMPARE(form.Memo1->wholeText(), information);
    QVERIFY(!QApplication::clipboard()->ownsClipboard());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Я помню чудное мгновенье"));

    // The second pair shows empty when the mode is switched on.
    form.N12->trigger();
    QVERIFY(form.RichEdit3->isVisible() && form.RichEdit4->isVisible());
    QCOMPARE(form.RichEdit3->lineCount(), 0);
    QCOMPARE(form.RichEdit4->lineCount(), 0);
}

void TestMenus::exitEndsTheProgram()
{
    // The real program, in this test's desktop, driven from outside as a user
    // does: Alt highlights the menu bar, Left wraps to "Выход", Return chooses it.
    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    QProcess program;
    program.setWorkingDirectory(workDir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(LADOMER_BINARY), {});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    const QString pid = QString::number(program.processId());

    // The main window, once start-up is over; a message box at start-up (no
    // speech service) is answered, as start-up then goes on.
    QString window;
    const auto findMainWindow = [&] {
        const QStringList windows =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &id : windows) {
            if (xdotool({QStringLiteral("getwindowname"), id}) == QStringLiteral("ЛадомеР")) {
                window = id;
                return true;
            }
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id,
                     QStringLiteral("key"), QStringLiteral("Return")});
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findMainWindow(), 20000);

    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
             QStringLiteral("alt"), QStringLiteral("Left"), QStringLiteral("Return")});

    const bool ended = program.waitForFinished(20000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    QVERIFY2(ended, "the program still runs after \"Выход\"");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void TestMenus::mouseReleaseOverTheTextPane_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<bool>("opens");

    // QTest takes the point (0, 0) for "the centre"; one pixel in is the corner.
    QTest::newRow("right button at the top-left corner") << Qt::RightButton << QPoint(1, 1) << true;
    QTest::newRow("right button inside the pane") << Qt::RightButton << QPoint(230, 90) << true;
    QTest::newRow("left button") << Qt::LeftButton << QPoint(230, 90) << false;
    QTest::newRow("middle button") << Qt::MiddleButton << QPoint(230, 90) << false;
}

void TestMenus::mouseReleaseOverTheTextPane()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, where);
    QFETCH(bool, opens);

    QWidget *viewport = m_form->RichEdit1->viewport();
    m_form->RichEdit1->setPlainText(oneginText(14));
    const PopupWatch watch(m_form->PopupMenu1);

    QTest::mouseClick(viewport, button, {}, where);

    if (!opens) {
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QVERIFY(watch.opened().isEmpty());
        return;
    }
    QTRY_COMPARE(QApplication::activePopupWidget(), m_form->PopupMenu1);
    // Where the pointer was released, wherever the window stands; not at a fixed
    // place of the screen.
    QCOMPARE(m_form->PopupMenu1->pos(), viewport->mapToGlobal(where));
    QVERIFY(m_form->PopupMenu1->pos() != where + QPoint(115, 115));
    QCOMPARE(watch.opened().size(), 1);
    m_form->PopupMenu1->close();
}

void TestMenus::onlyTheTextPaneHasAMenu_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<bool>("menuKey");
    QTest::addColumn<bool>("opens");

    QTest::newRow("right click, first text pane") << "RichEdit1" << false << true;
    QTest::newRow("right click, first count pane") << "RichEdit2" << false << false;
    QTest::newRow("right click, information pane") << "Memo1" << false << false;
    QTest::newRow("right click, second text pane") << "RichEdit3" << false << false;
    QTest::newRow("right click, second count pane") << "RichEdit4" << false << false;
    QTest::newRow("menu key, first count pane") << "RichEdit2" << true << false;
    QTest::newRow("menu key, second text pane") << "RichEdit3" << true << false;
}

void TestMenus::onlyTheTextPaneHasAMenu()
{
    QFETCH(QString, pane);
    QFETCH(bool, menuKey);
    QFETCH(bool, opens);

    m_form->N12->trigger();
    auto *target = m_form->findChild<Pane *>(pane);
    QVERIFY(target && target->isVisible());
    target->setPlainText(oneginText(14));
    const PopupWatch watch(m_form->PopupMenu1);
    const QPoint point = target->viewport()->mapToGlobal(target->viewport()->rect().center());

    if (menuKey) {
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        xdotool({QStringLiteral("key"), QStringLiteral("Menu")});
        QTRY_VERIFY(watch.menuKeyReleased());
    } else {
        clickOnScreen(point, 3);
        QTRY_VERIFY(watch.rightButtonReleased());
    }

    if (opens) {
        QTRY_COMPARE(QApplication::activePopupWidget(), m_form->PopupMenu1);
        QCOMPARE(m_form->PopupMenu1->pos(), point);
        QCOMPARE(watch.opened().size(), 1);
        m_form->PopupMenu1->close();
    } else {
        QVERIFY2(watch.opened().isEmpty(), "a menu opened");
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
}

void TestMenus::contextMenuCopiesAndPastes()
{
    // The typical use, all through the X server: copy a line in this program,
    // paste a verse copied in another one.
    Pane &text = *m_form->RichEdit1;
    QMenu &menu = *m_form->PopupMenu1;
    text.setPlainText(oneginText(4));
    QTextCursor cursor(text.document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    text.setTextCursor(cursor);
    const QString selected = cursor.selectedText();
    const QPoint inPane = text.viewport()->mapToGlobal(QPoint(300, 5));

    const auto choose = [&](QAction *item) {
        clickOnScreen(inPane, 3);
        QTRY_VERIFY(menu.isVisible());
        clickOnScreen(menu.mapToGlobal(menu.actionGeometry(item).center()), 1);
        QTRY_VERIFY(!menu.isVisible());
    };

    QSignalSpy copied(QApplication::clipboard(), &QClipboard::dataChanged);
    choose(m_form->N3);
    QTRY_COMPARE(copied.count(), 1);
    QVERIFY(QApplication::clipboard()->ownsClipboard());
    QCOMPARE(QApplication::clipboard()->text(), selected);

    QVERIFY(copyInOtherProgram(QStringLiteral("UTF8_STRING"),
                               QStringLiteral("Я помню чудное мгновенье:\nПередо мной явилась ты").toUtf8()));
    choose(m_form->N4);
    QCOMPARE(text.lineCount(), 5);
    QCOMPARE(text.line(0), oneginLines().at(0));
    QCOMPARE(text.line(1), QStringLiteral("Я помню чудное мгновенье:"));
    QCOMPARE(text.line(2), QStringLiteral("Передо мной явилась ты"));
    QCOMPARE(text.line(3), oneginLines().at(2));
}

void TestMenus::keysOpenTheMenuAtTheCaret_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("opens");

    QTest::newRow("menu key, first text pane") << "RichEdit1" << "Menu" << true;
    QTest::newRow("Shift+F10, first text pane") << "RichEdit1" << "shift+F10" << true;
    QTest::newRow("Shift+F10, first count pane") << "RichEdit2" << "shift+F10" << false;
    QTest::newRow("Shift+F10, second text pane") << "RichEdit3" << "shift+F10" << false;
}

void TestMenus::keysOpenTheMenuAtTheCaret()
{
    QFETCH(QString, pane);
    QFETCH(QString, key);
    QFETCH(bool, opens);

    m_form->N12->trigger();
    auto *target = m_form->findChild<Pane *>(pane);
    QVERIFY(target && target->isVisible());
    target->setPlainText(oneginText(14));
    QTextCursor caret(target->document()->findBlockByNumber(3));
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 7);
    target->setTextCursor(caret);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const PopupWatch watch(m_form->PopupMenu1);

    xdotool({QStringLiteral("key"), key});

    if (!opens) {
        QTest::qWait(200); // nothing to wait for: a menu that opens does so at once
        QVERIFY2(watch.opened().isEmpty(), "a menu opened");
        return;
    }
    QTRY_COMPARE(QApplication::activePopupWidget(), m_form->PopupMenu1);
    const QRect at = target->cursorRect();
    QCOMPARE(m_form->PopupMenu1->pos(), target->viewport()->mapToGlobal(at.bottomLeft()));
    // The key's release opens no second menu.
    QTest::qWait(100);
    QCOMPARE(watch.opened().size(), 1);
    m_form->PopupMenu1->close();
}

void TestMenus::undoRightAfterClearBringsEveryPaneBack_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<bool>("firstTextEmpty");
    // What the poet does between «Очистить» and Ctrl+Z.
    QTest::addColumn<QString>("between");
    QTest::addColumn<int>("lines");

    QTest::newRow("two windows, all four panes") << true << false << "" << 20;
    QTest::newRow("normal mode, the hidden pair too") << false << false << "" << 20;
    QTest::newRow("first text pane was empty already") << true << true << "" << 20;
    QTest::newRow("typed and took it back") << true << false << "type, undo" << 20;
    QTest::newRow("written in the second text pane since") << true << false << "type second" << 20;
    QTest::newRow("«Очистить» twice") << true << false << "clear" << 20;
    // Emptied whole rather than line by line.
    QTest::newRow("a long verse") << false << false << "" << Pane::quickClearLines + 10;
}

void TestMenus::undoRightAfterClearBringsEveryPaneBack()
{
    QFETCH(bool, twoWindows);
    QFETCH(bool, firstTextEmpty);
    QFETCH(QString, between);
    QFETCH(int, lines);

    // Rich text in the first pane, so that the formats must come back too.
    TForm1 &form = *m_form;
    form.N12->trigger();
    if (!firstTextEmpty) {
        form.RichEdit1->setPlainText(oneginText(lines));
        QTextCursor large(form.RichEdit1->document()->findBlockByNumber(3));
        large.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat big;
        big.setFontPointSize(24);
        large.mergeCharFormat(big);
    }
    form.RichEdit3->setPlainText(oneginText(9));
    form.N5->trigger();
    if (!twoWindows)
        form.N17->trigger();
    const std::vector<Pane *> panes{form.RichEdit1, form.RichEdit2, form.RichEdit3, form.RichEdit4};
    std::vector<QString> before;
    for (Pane *pane : panes)
        before.push_back(pane->document()->toHtml());
    const QString count = form.RichEdit2->line(3);
    QCOMPARE(count.isEmpty(), firstTextEmpty);

    form.N7->trigger();
    for (Pane *pane : panes)
        QCOMPARE(pane->lineCount(), 0);
    // The emptied pane writes in the default format again, not in the first line's.
    QCOMPARE(form.RichEdit1->document()->firstBlock().charFormat(), QTextCharFormat());

    form.RichEdit1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form.RichEdit1);
    if (between == QLatin1String("type, undo")) {
        QTest::keyClicks(form.RichEdit1, QStringLiteral("la"));
        QCOMPARE(form.RichEdit1->wholeText(), QStringLiteral("la"));
        QTest::keyClick(form.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.RichEdit1->wholeText(), QString());
    } else if (between == QLatin1String("type second")) {
        QTest::keyClicks(form.RichEdit3, QStringLiteral("new verse"));
    } else if (between == QLatin1String("clear")) {
        form.N7->trigger();
    }

    QTest::keyClick(form.RichEdit1, Qt::Key_Z, Qt::ControlModifier);

    for (size_t i = 0; i < panes.size(); ++i) {
        if (between == QLatin1String("type second") && panes[i] == form.RichEdit3)
            QCOMPARE(panes[i]->wholeText(), QStringLiteral("new verse"));
        else
            QCOMPARE(panes[i]->document()->toHtml(), before[i]);
    }
    QCOMPARE(form.RichEdit2->line(3), count);
    QCOMPARE(form.ScrollBar1->value(), 0);
    QCOMPARE(topLine(*form.RichEdit1), 0);
    QCOMPARE(QApplication::focusWidget(), form.RichEdit1);

    // Once back, Ctrl+Z is the pane's own again and empties nothing else.
    if (!firstTextEmpty) {
        QTest::keyClick(form.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.RichEdit2->document()->toHtml(), before[1]);
    }
}

void TestMenus::exitRunsTheCloseHandlerAndEndsTheLoop()
{
    TForm1 &form = *m_form;
    if (!form.SpeechControl)
        form.SpeechControl = new TAxControl(&form, TAxControl::speechServiceClassId());
    const QPointer<TAxControl> engine = form.SpeechControl;

    // "Выход" clicked on the menu bar while the message loop runs, as in the
    // program; a loop still running after a while ends with a failure code.
    QMenuBar &bar = *form.menuBar();
    QTimer::singleShot(0, &form, [&] {
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(form.N2).center());
    });
    QTimer overdue;
    overdue.setSingleShot(true);
    connect(&overdue, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    overdue.start(20000);

    QCOMPARE(QApplication::exec(), 0);

    // The window closed the ordinary way: the close handler released the engine
    // while the window still exists.
    QVERIFY(!form.isVisible());
    QVERIFY(engine.isNull());
    QCOMPARE(form.SpeechControl, nullptr);
}

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
