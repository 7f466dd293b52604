// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "pane/ErrorReport.h"
#include "pane/Pane.h"
#include "counting/CountPass.h"
#include "counting/ScrollMapping.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QClipboard>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include <vector>

namespace {

// The scroll handler lengthens a pane by at most this many lines at a time.
constexpr int paddingPieceLines = 8192;

// Restores the normal cursor however the pass ends.
class BusyCursor final
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

void TForm1::N5Click()
{
    // The count pass is the click handler of the hidden Button1, so the menu
    // command clicks it: the pass has one way in however it is started.
    Button1->click();
}

void TForm1::Button1Click()
{
    if (m_longWork)
        return;
    const BusyCursor busy;
    QClipboard &clipboard = *QApplication::clipboard();
    const auto countPair = [&](Pane &text, Pane &count) {
        CountPass pass(text, count, clipboard);
        if (!runInParts(QStringLiteral("Подсчёт слогов"),
                        [&](QDeadlineTimer deadline) { return pass.run(deadline); },
                        [&] { return pass.percent(); }))
            return false;
        ScrollBar1->setValue(0);
        text.scrollToLine(0);
        count.scrollToLine(0);
        return true;
    };
    if (!countPair(*RichEdit1, *RichEdit2))
        return;
    if (TwoWindows)
        countPair(*RichEdit3, *RichEdit4);
}

namespace {

// The first part of long work is long enough for most verses to be done in it;
// later parts leave the window time to paint between them.
constexpr int firstPartMs = 60;
constexpr int laterPartMs = 40;
constexpr int progressAfterMs = 500;

// While long work runs: every command but «Выход» greyed, the panes closed to
// input, Memo1 showing the progress. All comes back as it was afterwards.
class LongWorkState final
{
public:
    LongWorkState(QWidget &window, QAction *exit, Pane &memo, std::vector<Pane *> panes)
        : m_memo(memo)
        , m_focus(QApplication::focusWidget())
    {
        for (QAction *action : window.findChildren<QAction *>()) {
            if (action != exit && action->isEnabled()) {
                action->setEnabled(false);
                m_actions.emplace_back(action);
            }
        }
        for (Pane *pane : panes) {
            if (pane->isEnabled()) {
                pane->setEnabled(false);
                m_panes.emplace_back(pane);
            }
        }
    }

    ~LongWorkState()
    {
        for (const QPointer<QAction> &action : m_actions) {
            if (action)
                action->setEnabled(true);
        }
        for (const QPointer<Pane> &pane : m_panes) {
            if (pane)
                pane->setEnabled(true);
        }
        if (m_shown) {
            m_memo.clearLines();
            QTextCursor(m_memo.document()).insertText(m_memoText);
            m_memo.verticalScrollBar()->setValue(m_memoTop);
        }
        if (m_focus)
            m_focus->setFocus(Qt::OtherFocusReason);
    }

    LongWorkState(const LongWorkState &) = delete;
    LongWorkState &operator=(const LongWorkState &) = delete;

    void showProgress(const QString &caption, int percent)
    {
        const QString line = QStringLiteral("%1: %2 %, «Выход» прерывает").arg(caption).arg(percent);
        if (!m_shown) {
            m_shown = true;
            m_memoText = m_memo.toPlainText();
            m_memoTop = m_memo.verticalScrollBar()->value();
            m_memo.clearLines();
            m_memo.appendLine(line);
        } else if (m_memo.line(0) != line) {
            m_memo.replaceLine(0, line);
        }
    }

private:
    Pane &m_memo;
    QPointer<QWidget> m_focus;
    std::vector<QPointer<QAction>> m_actions;
    std::vector<QPointer<Pane>> m_panes;
    bool m_shown = false;
    QString m_memoText;
    int m_memoTop = 0;
};

} // namespace

bool TForm1::runInParts(const QString &caption, const std::function<bool(QDeadlineTimer)> &part,
                        const std::function<int()> &percent)
{
    const QScopedValueRollback<bool> busy(m_longWork, true);
    QElapsedTimer clock;
    clock.start();
    if (part(QDeadlineTimer(firstPartMs)))
        return true;

    LongWorkState state(*this, N2, *Memo1, {RichEdit1, RichEdit2, RichEdit3, RichEdit4});
    for (;;) {
        if (clock.elapsed() >= progressAfterMs)
            state.showProgress(caption, percent());
        QApplication::processEvents();
        if (m_closed)
            return false;
        if (part(QDeadlineTimer(laterPartMs)))
            return true;
    }
}

std::vector<Pane *> TForm1::takingPartPanes() const
{
    std::vector<Pane *> panes{RichEdit1, RichEdit2};
    if (TwoWindows)
        panes.insert(panes.end(), {RichEdit3, RichEdit4});
    return panes;
}

void TForm1::ScrollBar1Scroll(QAbstractSlider::SliderAction scrollCode, int scrollPos)
{
    // Every kind of scroll event runs the same steps; only End (or the bar's
    // "Bottom") goes to the end of the new range, as the old one may be longer.

    // An event while the panes are being lengthened only moves the bar; the
    // panes follow it once they are long enough.
    if (m_longWork)
        return;
    const QScopedValueRollback<bool> syncing(m_syncingPanes, true);
    const std::vector<Pane *> panes = takingPartPanes();

    int longest = 0;
    for (const Pane *pane : panes)
        longest = std::max(longest, pane->lineCount());
    const int maximum = scrollMaximum({longest});
    ScrollBar1->setMaximum(maximum);
    if (scrollCode == QAbstractSlider::SliderToMaximum)
        scrollPos = maximum;
    // A new range puts the slider back to its old value; the bar is to move on
    // to this event's position (limited to the new range). It stands there at
    // once, so that a click while long panes are lengthened steps on from it.
    ScrollBar1->setValue(scrollPos);

    // Equally long panes keep every line index beside its neighbours to the end.
    // A long verse is lengthened in pieces, so that the window paints meanwhile.
    const int placed = ScrollBar1->sliderPosition();
    int needed = 0;
    for (const Pane *pane : panes)
        needed += std::max(0, maximum - 1 - pane->lineCount());
    std::size_t next = 0;
    bool continuing = false;
    const auto pad = [&](QDeadlineTimer deadline) {
        while (next < panes.size()) {
            Pane *pane = panes[next];
            const int missing = maximum - 1 - pane->lineCount();
            if (missing <= 0) {
                ++next;
                continuing = false;
                continue;
            }
            pane->appendPadding(std::min(missing, paddingPieceLines), continuing);
            continuing = true;
            if (deadline.hasExpired())
                return false;
        }
        return true;
    };
    const auto padded = [&] {
        int missing = 0;
        for (const Pane *pane : panes)
            missing += std::max(0, maximum - 1 - pane->lineCount());
        return needed > 0 ? 100 - 100 * missing / needed : 100;
    };
    if (!runInParts(QStringLiteral("Выравнивание панелей"), pad, padded))
        return;
    // The bar moved on while the panes were lengthened: they follow it there.
    if (ScrollBar1->sliderPosition() != placed)
        scrollPos = ScrollBar1->sliderPosition();

    Pane *first = panes.front();
    const int line = scrollTargetLine(first->lineCount(), maximum, scrollPos);
    for (Pane *pane : panes)
        pane->scrollToLine(line);
    // Each pane scrolled only as far as it needed; they end on the first pane's top line.
    const int top = first->verticalScrollBar()->value();
    for (Pane *pane : panes)
        pane->verticalScrollBar()->setValue(top);
}

// A pane moved by the keyboard, the caret, typing or a search takes the other
// panes to its top line, and the shared bar to the position that shows it.
void TForm1::paneScrolled(Pane *source)
{
    if (m_syncingPanes || m_longWork)
        return;
    const std::vector<Pane *> panes = takingPartPanes();
    if (std::find(panes.begin(), panes.end(), source) == panes.end())
        return;
    const QScopedValueRollback<bool> syncing(m_syncingPanes, true);

    const int top = source->verticalScrollBar()->value();
    int longest = 0;
    for (Pane *pane : panes) {
        // A shorter pane is lengthened just enough to show the same top line.
        QScrollBar *own = pane->verticalScrollBar();
        if (own->maximum() < top)
            pane->appendPadding(top - own->maximum());
        own->setValue(top);
        longest = std::max(longest, pane->lineCount());
    }
    // The handler makes every pane as long as the longest before it maps a
    // position to a line; the bar stands where that mapping gives this top line.
    const int maximum = scrollMaximum({longest});
    ScrollBar1->setMaximum(maximum);
    ScrollBar1->setValue(scrollPositionForLine(maximum - 1, maximum, top));
}

namespace {

// The wheel over the shared bar or any pane moves the bar by the desktop's
// lines per notch, through the scroll handler, so that all panes move alike.
class BarWheel final : public QObject
{
public:
    explicit BarWheel(QScrollBar *bar)
        : QObject(bar)
        , m_bar(bar)
    {
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_bar || event->type() != QEvent::Wheel)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Zooming and page-wise scrolling with a modifier are left to their owners.
        if (wheel->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
            return false;
        int delta = wheel->angleDelta().y();
        if (wheel->inverted())
            delta = -delta;
        const int steps = m_steps.turn(delta, QApplication::wheelScrollLines());
        if (steps != 0)
            m_bar->setSliderPosition(m_bar->sliderPosition() + steps);
        wheel->accept();
        return true;
    }

private:
    QScrollBar *m_bar;
    WheelSteps m_steps;
};

} // namespace

void TForm1::connectScrolling()
{
    connect(ScrollBar1, &QScrollBar::actionTriggered, this, [this](int action) {
        ErrorReport::run(this, [&] {
            ScrollBar1Scroll(QAbstractSlider::SliderAction(action), ScrollBar1->sliderPosition());
        });
        // The handler leaves the focus in the last pane; a bar moved by its own
        // keys keeps it, so that the next key moves it on.
        if (m_scrollingByKey)
            ScrollBar1->setFocus(Qt::OtherFocusReason);
    });
    // A drag reports an action for every step it moves; its end moves the
    // panes to where the thumb was let go, within the range the drag left.
    connect(ScrollBar1, &QScrollBar::sliderReleased, this, [this] {
        ErrorReport::run(this, [&] {
            ScrollBar1Scroll(QAbstractSlider::SliderMove, ScrollBar1->sliderPosition());
        });
    });
    // Qt's own menu of the bar would move it without the panes.
    ScrollBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    new BarWheel(ScrollBar1);
}

void TForm1::connectPairScrolling(Pane *text, Pane *count)
{
    // Each count line is exactly as high as its verse line, whatever its formats.
    count->followLineHeightsOf(text);

    for (Pane *pane : {text, count}) {
        // The wheel over a pane goes to the shared bar, so that a count never
        // drifts away from its line.
        pane->setWheelTarget(ScrollBar1);
        connect(pane, &Pane::topLineChanged, this, [this, pane] {
            ErrorReport::run(this, [&] { paneScrolled(pane); });
        });
    }
}
