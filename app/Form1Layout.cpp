#include "app/Unit1.h"

#include "app/Layout.h"
#include "pane/Pane.h"
#include "scansion/SchemeController.h"
#include "scansion/SchemePane.h"

#include <QScrollBar>

void TForm1::FormResize()
{
    WindowLayout current;
    current.richEdit1 = RichEdit1->geometry();
    current.richEdit2 = RichEdit2->geometry();
    current.richEdit3 = RichEdit3->geometry();
    current.richEdit4 = RichEdit4->geometry();
    current.scrollBar1 = ScrollBar1->geometry();
    current.memo1 = Memo1->geometry();

    // W and H are the outer size: frame, caption and menu bar included where the
    // window manager reports a frame, else the client size (see outerSize()).
    const WindowLayout next = layoutFor(current, outerSize(), TwoWindows, schemeWidths());

    if (!next.secondPairVisible) {
        RichEdit3->hide();
        RichEdit4->hide();
    }
    Memo1->setGeometry(next.memo1);
    ScrollBar1->setGeometry(next.scrollBar1);
    RichEdit1->setGeometry(next.richEdit1);
    RichEdit2->setGeometry(next.richEdit2);
    if (next.secondPairVisible) {
        RichEdit3->setGeometry(next.richEdit3);
        RichEdit4->setGeometry(next.richEdit4);
        RichEdit3->show();
        RichEdit4->show();
    }
    placeSchemePanes(next);
}

void TForm1::N12Click()
{
    TwoWindows = true;
    syncScheme();
    FormResize();
}

void TForm1::N17Click()
{
    TwoWindows = false;
    syncScheme();
    FormResize();
}

SchemeWidths TForm1::schemeWidths() const
{
    SchemeWidths widths;
    if (Scheme1 && Scheme1->isActive())
        widths.first = Scheme1->neededWidth();
    if (TwoWindows && Scheme2 && Scheme2->isActive())
        widths.second = Scheme2->neededWidth();
    return widths;
}

void TForm1::placeSchemePanes(const WindowLayout &layout)
{
    const auto place = [](SchemeController *scheme, const QRect &rect) {
        if (!scheme)
            return;
        SchemePane *pane = scheme->pane();
        if (rect.isEmpty() || !scheme->isActive()) {
            pane->hide();
            return;
        }
        pane->setGeometry(rect);
        pane->show();
    };
    place(Scheme1, layout.scheme1);
    place(Scheme2, layout.scheme2);
}
