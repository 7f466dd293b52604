#include "app/Unit1.h"

#include "pane/Pane.h"
#include "counting/CountPass.h"
#include "counting/ScrollMapping.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScrollBar>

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

void TForm1::ScrollBar1Scroll(QAbstractSlider::SliderAction scrollCode, int scrollPos)
{
    // Every kind of scroll event runs the same steps; only End (or the bar's
    // "Bottom") goes to the end of the new range, as the old one may be longer.

    std::vector<Pane *> panes{RichEdit1, RichEdit2};
    if (TwoWindows)
        panes.insert(panes.end(), {RichEdit3, RichEdit4});

    const int maximum = TwoWindows
        ? scrollMaximum({RichEdit1->lineCount(), RichEdit2->lineCount(),
                         RichEdit3->lineCount(), RichEdit4->lineCount()})
        : scrollMaximum({RichEdit1->lineCount(), RichEdit2->lineCount()});
    ScrollBar1->setMaximum(maximum);
    if (scrollCode == QAbstractSlider::SliderToMaximum)
        scrollPos = maximum;
    // A new range puts the slider back to its old value; the bar is to move on
    // to this event's position (limited to the new range) once the handler returns.
    ScrollBar1->setSliderPosition(scrollPos);

    // Equally long panes keep every line index beside its neighbours to the end.
    for (Pane *pane : panes)
        pane->appendEmptyLines(maximum - 1 - pane->lineCount());

    const int line = scrollTargetLine(RichEdit1->lineCount(), maximum, scrollPos);
    for (Pane *pane : panes)
        pane->scrollToLine(line);
}
