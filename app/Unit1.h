// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractSlider>
#include <QFont>
#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <QDeadlineTimer>

#include <functional>
#include <random>
#include <vector>

class Pane;
class SchemeController;
struct SchemeWidths;
struct WindowLayout;
class QAction;
class QMenu;
class QPushButton;
class QScrollBar;
class TAxControl;
class QTimer;
class WordListPane;

namespace scansion {
class ScanCache;
enum class Metre;
}

// The main window: the panes, the shared scroll bar, the information pane, the
// hidden praise store and the menus. It wires them to the program's commands;
// the commands themselves live with their subsystems (counting/, speech/).
class TForm1 final : public QMainWindow
{
    Q_OBJECT

public:
    // With showFirst the window is put on the screen before its controls are
    // made, so that the window system frames it while they are: the program's
    // own start. The first paint finds every control in place either way.
    explicit TForm1(QWidget *parent = nullptr, bool showFirst = false);
    ~TForm1() override;

    // The window's font (the menus, the information pane) and the verse and
    // count panes' (fixed pitch in the first pair, not in the second).
    static QFont windowFont();
    static QFont paneFont(bool fixedPitch);

    // Controls, in their order of keyboard tabbing.
    QPushButton *Button1 = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    Pane *RichEdit1 = nullptr;
    Pane *RichEdit2 = nullptr;
    Pane *Memo1 = nullptr;
    Pane *Memo2 = nullptr;
    Pane *RichEdit3 = nullptr;
    Pane *RichEdit4 = nullptr;

    // MainMenu1 is menuBar(); submenus are the QMenu entries, commands the actions.
    // Each carries its caption: «entry of the menu bar» → «item».
    QMenu *N11 = nullptr;   // «Два окна»
    QAction *N12 = nullptr; // «Два окна» → «Вкл»
    QAction *N17 = nullptr; // «Два окна» → «Откл»
    QAction *N5 = nullptr;  // «Подсчитать слоги», a command on the bar itself
    QMenu *N30 = nullptr;   // «Размер»
    QAction *N31 = nullptr; // «Размер» → «Вкл»
    QAction *N32 = nullptr; // «Размер» → «Откл»
    QAction *NextOff = nullptr;     // «Размер» → «Следующая строка вне размера», F8
    QAction *PreviousOff = nullptr; // «Размер» → «Предыдущая строка вне размера», Shift+F8
    QAction *MetreOwn = nullptr;    // «Размер» → «Определять сам», the metre of each stanza its own
    // «Размер» → «Ямб», «Хорей», «Дактиль», «Амфибрахий», «Анапест», «Дольник»,
    // each → «любой стопности» and «2-стопный» … «6-стопный»: the metre to hold the verse to.
    std::vector<QMenu *> MetreMenus;
    QMenu *N8 = nullptr;    // «Прочитать»
    QAction *N9 = nullptr;  // «Прочитать» → «Прочитать [жен]»
    QAction *N15 = nullptr; // «Прочитать» → «Прочитать [муж]»
    // «Прочитать» → «Остановить чтение», Escape: silences the reading, drops what was queued.
    QAction *StopReading = nullptr;
    QAction *N16 = nullptr; // «Прочитать» → «---------------------», greyed
    QAction *N81 = nullptr; // «Прочитать» → «Прочитать и похвалить 8-)», hidden
    QAction *N10 = nullptr; // «Прочитать» → «Похвалить  8-)»
    QMenu *N6 = nullptr;    // «Очистить окно»
    QAction *N7 = nullptr;  // «Очистить окно» → «Очистить»
    QMenu *N1 = nullptr;    // «Помошь» (so spelt on the bar)
    QAction *N13 = nullptr; // «Помошь» → «Помощь», handled by N1Click
    QAction *N14 = nullptr; // «Помошь» → «О программе»
    QAction *N2 = nullptr;  // «Выход», a command on the bar itself
    QMenu *PopupMenu1 = nullptr; // context menu of RichEdit1
    QAction *N3 = nullptr;  // PopupMenu1 → «Копировать»
    QAction *N4 = nullptr;  // PopupMenu1 → «Вставить»
    QAction *N33 = nullptr; // PopupMenu1 → «Ударение», also on its own key
    QAction *N34 = nullptr; // PopupMenu1 → «Рифмы», also Ctrl+R at the caret
    QAction *N35 = nullptr; // PopupMenu1 → «Синонимы»
    // The list beside the verse that «Рифмы» and «Синонимы» fill (writing/).
    WordListPane *WordList1 = nullptr;
    QMenu *ZoomMenu = nullptr;    // «Масштаб»: all panes together
    QAction *ZoomIn = nullptr;    // «Масштаб» → «Крупнее»
    QAction *ZoomOut = nullptr;   // «Масштаб» → «Мельче»
    QAction *ZoomReset = nullptr; // «Масштаб» → «Обычный масштаб»

    // Window state.
    bool TwoWindows = false;
    TAxControl *SpeechControl = nullptr;
    // The live scheme: on or off, and one for each pair of panes.
    bool SchemeOn = false;
    SchemeController *Scheme1 = nullptr;
    SchemeController *Scheme2 = nullptr;

    // Start-up and close (app/Unit1.cpp).
    void FormCreate();
    void FormClose();
    // Layout and two-window mode (app/Form1Layout.cpp).
    void FormResize();
    void N12Click();
    void N17Click();
    // Menu commands (app/Form1Menus.cpp).
    void N1Click(); // item N13 «Помощь»
    void N14Click();
    void N7Click();
    void N2Click();
    void RichEdit1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &position);
    void N3Click();
    void N4Click();
    // Ctrl+Z in RichEdit1 right after «Очистить»: brings back every pane it emptied.
    bool restoreCleared();
    // The keyboard (app/Form1Keyboard.cpp): the menu bar, the context menu, zoom.
    void openMenuBar();
    void openContextMenuAtCaret();
    void zoomIn();
    void zoomOut();
    void resetZoom();
    void zoomPanes(int steps);
    // Counting and the shared scroll bar (app/Form1Counting.cpp).
    void N5Click();
    void Button1Click();
    void ScrollBar1Scroll(QAbstractSlider::SliderAction scrollCode, int scrollPos);
    // The panes the shared scroll bar keeps in step, in their order: the first
    // pair, then the second in two-window mode.
    std::vector<Pane *> takingPartPanes() const;
    // Speech (app/Form1Speech.cpp).
    void N9Click();
    void N15Click();
    void N10Click();
    void N81Click();
    void StopReadingClick();
    // The live scheme and the poet's stress (app/Form1Scheme.cpp).
    void N31Click();
    void N32Click();
    void N33Click();
    void NextOffClick();
    void PreviousOffClick();
    // «Определять сам» (Metre::None) or a metre with its feet (0 for any).
    void MetreClick(scansion::Metre metre, int feet);
    // Rhymes and synonyms while writing (app/Form1Finder.cpp).
    void N34Click();
    void N35Click();
    void WordList1Chosen(const QString &word);
    void WordList1Closed();

    // Whether a long count or scroll is under way.
    bool longWorkRunning() const { return m_longWork; }

    // The window's outer size, frame included where the window manager reports one.
    QSize outerSize() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The controls the first paint shows: the first pair, the scroll bar and
    // the information pane.
    void createControls();
    // The hidden panes: the second pair of two-window mode and the praise store.
    void createSecondPair();
    // A verse or count pane's notices and pastes, whichever pair it is in.
    void connectVersePane(Pane *pane);
    // Everything the first paint does not need: the hidden panes, the keyboard,
    // the scheme's and the finder's wiring, the speech connection and the praise
    // store. Made right after the first paint, or at the first command or input
    // before it; at once for a window not shown first. Runs once.
    void finishStartup();
    void createMenus();
    void createKeyboard();
    // Lays the window out again when the window manager changes its frame
    // without a resize (app/Form1Layout.cpp).
    void watchFrameChanges();
    // The shared scroll bar's wiring and the panes' following of each other
    // (app/Form1Counting.cpp).
    void connectScrolling();
    void connectPairScrolling(Pane *text, Pane *count);
    void paneScrolled(Pane *source);
    // Runs work that may take long in parts (each call does the next part until
    // the deadline and says whether all is done), painting the window between
    // them; after half a second its progress shows in Memo1. While it runs only
    // «Выход» acts. False if the window closed before the work was done.
    bool runInParts(const QString &caption, const std::function<bool(QDeadlineTimer)> &part,
                    const std::function<int()> &percent);
    void setOuterSize(QSize outer);
    void applyOuterMinimumSize();
    // Start-up steps of the speech subsystem (app/Form1Speech.cpp).
    void startSpeech();
    void stopSpeech();
    // The engine was made but could not reach its service.
    void speechStartFailed();
    void showSpeechMissing();
    void loadPraiseList();
    // The live scheme's parts of the window (app/Form1Scheme.cpp; its
    // layout in app/Form1Layout.cpp, its live counts in app/Unit1.cpp).
    void createScheme();
    // The scheme's controllers and panes, made the first time it is switched on.
    void ensureScheme();
    void createLiveCounts();
    void syncScheme();
    SchemeWidths schemeWidths() const;
    void placeSchemePanes(const WindowLayout &layout);
    void createMetreMenu();
    void showVerdict();
    // The caret's line and stanza under the verdict, as the caret moves.
    void showCaretLine();
    void writeInformation();
    // The scheme the caret is in: the second pair's when its text or scheme has the focus.
    SchemeController *caretScheme() const;
    void goToOffLine(bool forward);
    // The verdict told to a screen reader once typing pauses, not at every keystroke.
    void announceVerdict();
    // The rhyme and synonym list's parts of the window (app/Form1Finder.cpp).
    void createFinder();
    void placeWordList();
    // The word a word-list command is about: in the verse pane it concerns
    // (RichEdit3 when it has the focus in two-window mode), under the pointer
    // when the command came from the menu, else at the caret. False where
    // there is no word there.
    struct ListWord;
    bool pickListWord(ListWord &picked);
    // A random integer below n (0 for n of 0 or less).
    int randomBelow(int n);

    // Wraps a handler so that a failure inside it reaches the general error report.
    template <typename... Args>
    auto guarded(void (TForm1::*handler)(Args...));

    std::mt19937 m_random;
    // The panes the last «Очистить» emptied, each with its undo steps right after.
    struct ClearedPane
    {
        Pane *pane;
        int undoSteps;
    };
    std::vector<ClearedPane> m_cleared;
    int m_undoStepsOfRichEdit1AfterClear = -1;
    // Points added to every pane's font; 0 is the fonts as the window defines them.
    int m_zoom = 0;
    bool m_closed = false;
    bool m_scrollingByKey = false; // a key pressed on ScrollBar1 is being handled
    bool m_frameKnown = false;
    bool m_startupFinished = false;
    // Set while the panes are being moved together, so that their own scroll
    // signals do not start another round.
    bool m_syncingPanes = false;
    // Set while work that runs in parts is under way.
    bool m_longWork = false;
    int m_pastesRunning = 0;
    std::shared_ptr<scansion::ScanCache> m_scanCache;
    // Keeps the count panes beside their texts once the scheme exists.
    std::function<void()> m_followCounts;
    QTimer *m_verdictTimer = nullptr;
    QTimer *m_caretTimer = nullptr;
    QTimer *m_announceTimer = nullptr;
    QStringList m_verdictLines;
    QStringList m_caretLines;
    QStringList m_legendLines; // shown under the verdict when the scheme is first on, until the first edit
    bool m_legendShown = false;
    QString m_announced[2];
    // The metre the poet holds the verse to (Metre::None: each stanza its own), and its feet.
    scansion::Metre m_heldMetre{};
    int m_heldFeet = 0;
    bool m_countFilled[2] = {false, false};
    // Where the context menu was opened, while «Ударение» may come from it.
    QPoint m_stressPoint;
    bool m_stressAtPointer = false;
    // What WordList1 was opened for: the word's place and what a choice does.
    struct WordListTarget
    {
        Pane *pane = nullptr;
        bool synonyms = false;
        int block = -1;
        int start = 0;
        QString word;
        int insertAt = -1; // where a rhyme goes; -1: onto the clipboard
        int revision = 0;  // the document's, when the list opened
    };
    WordListTarget m_wordListTarget;
};
