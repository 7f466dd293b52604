// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "app/Layout.h"
#include "pane/ErrorReport.h"
#include "pane/Pane.h"
#include "counting/LiveCount.h"
#include "scansion/ScanCache.h"
#include "scheme/SchemeController.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <functional>
#include <utility>

namespace {

// How long start-up waits for the window to be exposed before it finishes anyway.
constexpr int unexposedStartMs = 500;

Pane *makePane(QWidget *parent, const char *name, const QString &accessibleName, const QRect &geometry)
{
    auto *pane = new Pane(parent);
    pane->setObjectName(QLatin1String(name));
    pane->setAccessibleName(accessibleName);
    pane->setGeometry(geometry);
    // Tab moves on along the window's tab order; a verse needs no tab characters.
    pane->setTabChangesFocus(true);
    return pane;
}

// A text or count pane: no scroll bars of its own (the shared one moves it), no wrapping.
void makeVersePane(Pane *pane, bool fixedPitch)
{
    pane->setFont(TForm1::paneFont(fixedPitch));
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The events by which a user acts on the window.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Runs a step once, right after the first paint of a window: a window that
// becomes exposed is painted while its expose event is handled, and the step
// is queued behind that.
class AfterFirstPaint final : public QObject
{
public:
    AfterFirstPaint(QWindow *window, std::function<void()> step)
        : QObject(window)
        , m_step(std::move(step))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this] {
                m_step();
                deleteLater();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_step;
};

} // namespace

template <typename... Args>
auto TForm1::guarded(void (TForm1::*handler)(Args...))
{
    return [this, handler](Args... args) {
        // A command that comes before the window has finished starting (from
        // a screen reader, say) finishes it first.
        ErrorReport::run(this, [this] { finishStartup(); });
        // While a long count, scroll or paste runs, only «Выход» acts.
        if (m_longWork || m_pastesRunning > 0) {
            if constexpr (sizeof...(Args) == 0) {
                if (handler != &TForm1::N2Click)
                    return;
            } else {
                return;
            }
        }
        ErrorReport::run(this, [&] { (this->*handler)(args...); });
    };
}

TForm1::TForm1(QWidget *parent, bool showFirst)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ЛадомеР"));
    move(WindowSize::startPosition);
    resize(WindowSize::design);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setFont(windowFont());
    if (showFirst) {
        // Nothing in it needs a font yet: the window is mapped at once.
        setOuterSize(WindowSize::start);
        applyOuterMinimumSize();
        show();
    }

    // What the first paint shows: the first pair, the scroll bar, the
    // information pane and the menus.
    createControls();
    createMenus();
    watchFrameChanges();
    FormCreate();
    if (!showFirst) {
        finishStartup();
        return;
    }
    // Made after the window was shown, they show with it only when told.
    centralWidget()->show();
    menuBar()->show();
    layout()->activate();
    FormResize();
    // The rest waits for the first paint, or for the first thing a user does;
    // a window that is not exposed soon (started minimised) does not wait.
    const auto finish = [this] { ErrorReport::run(this, [this] { finishStartup(); }); };
    new AfterFirstPaint(windowHandle(), finish);
    QTimer::singleShot(unexposedStartMs, this, finish);
    QCoreApplication::instance()->installEventFilter(this);
}

TForm1::~TForm1() = default;

QFont TForm1::windowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont TForm1::paneFont(bool fixedPitch)
{
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(fixedPitch);
    return font;
}

void TForm1::finishStartup()
{
    if (m_startupFinished)
        return;
    m_startupFinished = true;
    QCoreApplication::instance()->removeEventFilter(this);
    createSecondPair();
    createKeyboard();
    createScheme();
    createLiveCounts();
    createFinder();
    // A window closed before its start was finished says nothing.
    if (!m_closed)
        startSpeech();
    loadPraiseList();
    // The second pair takes its place (hidden, or beside the first pair).
    if (isVisible())
        FormResize();
}

void TForm1::createControls()
{
    // The client area below the menu bar; controls stand at fixed positions
    // that the resize handler sets, from the design places of the layout rule.
    const WindowLayout design = designLayout();
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    Button1 = new QPushButton(QStringLiteral("Подсчитать"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(design.button1);
    Button1->hide();

    ScrollBar1 = new QScrollBar(Qt::Vertical, client);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setAccessibleName(QStringLiteral("Прокрутка"));
    ScrollBar1->setGeometry(design.scrollBar1);
    ScrollBar1->setRange(0, 1000);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(1);
    // Its keys (arrows, PageUp/PageDown, Home/End) run the scroll handler.
    ScrollBar1->setFocusPolicy(Qt::StrongFocus);

    RichEdit1 = makePane(client, "RichEdit1", QStringLiteral("Текст"), design.richEdit1);
    makeVersePane(RichEdit1, true);

    RichEdit2 = makePane(client, "RichEdit2", QStringLiteral("Слоги"), design.richEdit2);
    makeVersePane(RichEdit2, true);
    RichEdit2->setReadOnly(true);

    Memo1 = makePane(client, "Memo1", QStringLiteral("Справка"), design.memo1);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    setTabOrder(Button1, ScrollBar1);
    setTabOrder(ScrollBar1, RichEdit1);
    setTabOrder(RichEdit1, RichEdit2);
    setTabOrder(RichEdit2, Memo1);

    connect(Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
    ScrollBar1->installEventFilter(this);
    connect(RichEdit1, &Pane::mouseButtonReleased, this, guarded(&TForm1::RichEdit1MouseUp));
    connectVersePane(RichEdit1);
    RichEdit1->installEventFilter(this);
    connectScrolling();
    connectPairScrolling(RichEdit1, RichEdit2);
}

void TForm1::createSecondPair()
{
    const WindowLayout design = designLayout();
    QWidget *client = centralWidget();

    Memo2 = makePane(client, "Memo2", QStringLiteral("Похвала"), design.memo2);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->hide();

    RichEdit3 = makePane(client, "RichEdit3", QStringLiteral("Текст 2"), design.richEdit3);
    makeVersePane(RichEdit3, false);

    RichEdit4 = makePane(client, "RichEdit4", QStringLiteral("Слоги 2"), design.richEdit4);
    makeVersePane(RichEdit4, false);

    setTabOrder(Memo1, Memo2);
    setTabOrder(Memo2, RichEdit3);
    setTabOrder(RichEdit3, RichEdit4);

    connectVersePane(RichEdit3);
    connectVersePane(RichEdit4);
    connectPairScrolling(RichEdit3, RichEdit4);
}

void TForm1::connectVersePane(Pane *pane)
{
    // What a paste has to tell (a clipboard that did not answer, rich text
    // pasted plain) shows in the information pane.
    connect(pane, &Pane::notice, this, [this](const QString &text) {
        Memo1->clearLines();
        Memo1->appendLine(text);
        Memo1->scrollToLine(0, false);
    });
    // A paste serves events while it reads and inserts; no other command
    // may empty, count or paste into the panes under it meanwhile.
    connect(pane, &Pane::pastingChanged, this,
            [this](bool pasting) { m_pastesRunning += pasting ? 1 : -1; });
}

void TForm1::createMenus()
{
    QMenuBar *MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    const auto item = [this](QWidget *menu, const char *name, const QString &caption,
                             void (TForm1::*handler)()) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        menu->addAction(action);
        if (handler)
            connect(action, &QAction::triggered, this, guarded(handler));
        return action;
    };
    const auto submenu = [MainMenu1](const char *name, const QString &caption) {
        QMenu *menu = MainMenu1->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };

    N11 = submenu("N11", QStringLiteral("Два окна"));
    N12 = item(N11, "N12", QStringLiteral("Вкл"), &TForm1::N12Click);
    N17 = item(N11, "N17", QStringLiteral("Откл"), &TForm1::N17Click);

    N5 = item(MainMenu1, "N5", QStringLiteral("Подсчитать слоги"), &TForm1::N5Click);
    N5->setShortcuts({Qt::Key_F5, Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter});
    // The bar shows no shortcut beside a command of its own.
    N5->setToolTip(QStringLiteral("Подсчитать слоги (F5, Ctrl+Enter)"));

    N30 = submenu("N30", QStringLiteral("Размер"));
    N31 = item(N30, "N31", QStringLiteral("Вкл"), &TForm1::N31Click);
    N32 = item(N30, "N32", QStringLiteral("Откл"), &TForm1::N32Click);

    N8 = submenu("N8", QStringLiteral("Прочитать"));
    N9 = item(N8, "N9", QStringLiteral("Прочитать [жен]"), &TForm1::N9Click);
    N9->setShortcut(Qt::Key_F6);
    N15 = item(N8, "N15", QStringLiteral("Прочитать [муж]"), &TForm1::N15Click);
    N15->setShortcut(Qt::Key_F7);
    StopReading = item(N8, "StopReading", QStringLiteral("Остановить чтение"), &TForm1::StopReadingClick);
    StopReading->setShortcut(QKeySequence(Qt::Key_Escape));
    // An ordinary greyed item drawn as a row of hyphens, not a separator line.
    N16 = item(N8, "N16", QString(21, QLatin1Char('-')), nullptr);
    N16->setEnabled(false);
    N81 = item(N8, "N81", QStringLiteral("Прочитать и похвалить 8-)"), &TForm1::N81Click);
    N81->setVisible(false);
    N10 = item(N8, "N10", QStringLiteral("Похвалить  8-)"), &TForm1::N10Click);

    N6 = submenu("N6", QStringLiteral("Очистить окно"));
    N7 = item(N6, "N7", QStringLiteral("Очистить"), &TForm1::N7Click);

    ZoomMenu = submenu("ZoomMenu", QStringLiteral("Масштаб"));
    ZoomIn = item(ZoomMenu, "ZoomIn", QStringLiteral("Крупнее"), &TForm1::zoomIn);
    // Ctrl and the + key, with or without Shift, and the keypad's +.
    ZoomIn->setShortcuts({QKeySequence::ZoomIn, Qt::CTRL | Qt::Key_Equal});
    ZoomOut = item(ZoomMenu, "ZoomOut", QStringLiteral("Мельче"), &TForm1::zoomOut);
    ZoomOut->setShortcuts(QKeySequence::ZoomOut);
    ZoomReset = item(ZoomMenu, "ZoomReset", QStringLiteral("Обычный масштаб"), &TForm1::resetZoom);
    ZoomReset->setShortcut(Qt::CTRL | Qt::Key_0);

    N1 = submenu("N1", QStringLiteral("Помошь"));
    // The help item is N13, but its handler keeps the name N1Click.
    N13 = item(N1, "N13", QStringLiteral("Помощь"), &TForm1::N1Click);
    N14 = item(N1, "N14", QStringLiteral("О программе"), &TForm1::N14Click);

    N2 = item(MainMenu1, "N2", QStringLiteral("Выход"), &TForm1::N2Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N3 = item(PopupMenu1, "N3", QStringLiteral("Копировать"), &TForm1::N3Click);
    N4 = item(PopupMenu1, "N4", QStringLiteral("Вставить"), &TForm1::N4Click);
    N33 = item(PopupMenu1, "N33", QStringLiteral("Ударение"), &TForm1::N33Click);
    // The shortcut works wherever the focus is in the window, not only in the open menu.
    N33->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Apostrophe));
    addAction(N33);
}

void TForm1::createLiveCounts()
{
    // With the scheme on, a count pane filled by the count pass follows every
    // edit of its text.
    const auto follow = [this](SchemeController *scheme, Pane *text, Pane *count, int pair) {
        connect(scheme, &SchemeController::linesReplaced, this,
                [this, text, count, pair](int first, int removed, int added, bool atEnd) {
                    if (m_countFilled[pair])
                        updateCounts(*text->document(), *count, first, removed, added, atEnd);
                });
    };
    // A count pane emptied (by «Очистить») is no longer kept beside its text.
    const auto emptied = [this](Pane *count, int pair) {
        connect(count->document(), &QTextDocument::contentsChanged, this, [this, count, pair] {
            if (count->document()->isEmpty())
                m_countFilled[pair] = false;
        });
    };
    emptied(RichEdit2, 0);
    emptied(RichEdit4, 1);
    m_followCounts = [follow, this] {
        follow(Scheme1, RichEdit1, RichEdit2, 0);
        follow(Scheme2, RichEdit3, RichEdit4, 1);
    };
    // Runs after the count pass, which was connected first.
    connect(Button1, &QPushButton::clicked, this, [this] {
        m_countFilled[0] = true;
        if (TwoWindows)
            m_countFilled[1] = true;
    });
}

void TForm1::FormCreate()
{
    TwoWindows = false;
    m_random.seed(std::mt19937::result_type(
        std::chrono::system_clock::now().time_since_epoch().count()));
    setOuterSize(WindowSize::start);
    applyOuterMinimumSize();
    RichEdit1->clearLines();
    RichEdit2->clearLines();
}

void TForm1::FormClose()
{
    stopSpeech();
}

int TForm1::randomBelow(int n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

QSize TForm1::outerSize() const
{
    // The frame the window manager draws counts, as the fixed margins of the
    // layout rule expect; without a window manager the frame is the client area.
    // The frame is asked of the window system as it is now: the widget's own
    // copy is taken at a move or resize, and maximising changes the frame after
    // the resize that comes with it.
    if (const QWindow *window = windowHandle(); window && isVisible()) {
        const QMargins frame = window->frameMargins();
        return geometry().size().grownBy(frame);
    }
    return frameGeometry().size();
}

void TForm1::setOuterSize(QSize outer)
{
    resize(outer - (frameGeometry().size() - geometry().size()));
}

void TForm1::applyOuterMinimumSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    setMinimumSize(WindowSize::minimum - frame);
}

bool TForm1::event(QEvent *event)
{
    // The window manager's frame is known only once the window is mapped; the
    // start size and the minimum size are outer sizes, so they follow it then.
    const bool handled = QMainWindow::event(event);
    if (!m_frameKnown && isVisible()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && frameGeometry().size() != geometry().size()) {
        m_frameKnown = true;
        const bool atStartSize = geometry().size() == WindowSize::start;
        applyOuterMinimumSize();
        if (atStartSize)
            setOuterSize(WindowSize::start);
        // The outer size now includes the frame.
        ErrorReport::run(this, [this] { FormResize(); });
    }
    return handled;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Watching the whole program until the start is finished: a key or a
    // click that comes first finds every part of the window made.
    if (!m_startupFinished && isUserInput(event->type()))
        ErrorReport::run(this, [this] { finishStartup(); });
    if (watched == ScrollBar1 && event->type() == QEvent::KeyPress) {
        const QScopedValueRollback<bool> byKey(m_scrollingByKey, true);
        return static_cast<QObject *>(ScrollBar1)->event(event);
    }
    if (watched == RichEdit1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo)) {
        bool restored = false;
        ErrorReport::run(this, [&] { restored = restoreCleared(); });
        if (restored)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        // Whatever comes after the close finds every part made.
        ErrorReport::run(this, [this] { finishStartup(); });
        // A paste still running stops where it is.
        RichEdit1->cancelPaste();
        ErrorReport::run(this, [this] { FormClose(); });
    }
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Shown first, the window is resized before it has controls to lay out.
    if (!RichEdit1)
        return;
    ErrorReport::run(this, [this] { FormResize(); });
}
