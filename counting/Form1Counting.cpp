#include "app/Unit1.h"

#include "pane/ErrorReport.h"
#include "pane/Pane.h"
#include "counting/CountPass.h"
#include "counting/ScrollMapping.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include <vector>

namespace {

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
    const BusyCursor busy;
    QClipboard &clipboard = *QApplication::clipboard();
    const auto countPair = [&](Pane &text, Pane &count) {
        countPass(text, count, clipboard);
        ScrollBar1->setValue(0);
        text.scrollToLine(0);
        count.scrollToLine(0);
    };
    countPair(*RichEdit1, *RichEdit2);
    if (TwoWindows)
        countPair(*RichEdit3, *RichEdit4);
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
    // to this event's position (limited to the new range) once the handler returns.
    ScrollBar1->setSliderPosition(scrollPos);

    // Equally long panes keep every line index beside its neighbours to the end.
    for (Pane *pane : panes)
        pane->appendPadding(maximum - 1 - pane->lineCount());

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
    if (m_syncingPanes)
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

    // Each count line is exactly as high as its verse line, whatever its formats.
    RichEdit2->followLineHeightsOf(RichEdit1);
    RichEdit4->followLineHeightsOf(RichEdit3);

    for (Pane *pane : {RichEdit1, RichEdit2, RichEdit3, RichEdit4}) {
        // The wheel over a pane goes to the shared bar, so that a count never
        // drifts away from its line.
        pane->setWheelTarget(ScrollBar1);
        connect(pane, &Pane::topLineChanged, this, [this, pane] {
            ErrorReport::run(this, [&] { paneScrolled(pane); });
        });
    }
}
