// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Layout.h"

#include "pane/Rounding.h"

// Computes where the window's controls stand as plain rectangles, without touching a widget. The
// design places seed the first layout, and the rule then rewrites a copy of the current one from
// the outer size. The overload with scheme widths runs that rule first, then cuts the scheme panes
// out of its text panes.
WindowLayout designLayout()
{
    WindowLayout layout;
    layout.richEdit1 = {40, 0, 537, 233};
    layout.richEdit2 = {8, 0, 33, 233};
    layout.richEdit3 = {240, 40, 25, 233};
    layout.richEdit4 = {272, 40, 25, 233};
    layout.scrollBar1 = {584, 0, 16, 233};
    layout.memo1 = {8, 240, 593, 49};
    layout.memo2 = {280, 32, 185, 89};
    layout.button1 = {472, 208, 75, 25};
    return layout;
}

WindowLayout layoutFor(const WindowLayout &current, QSize outer, bool twoWindows)
{
    using namespace LayoutMargin;
    const int W = outer.width();
    const int H = outer.height();
    WindowLayout l = current;
    QRect &re1 = l.richEdit1, &re2 = l.richEdit2, &re3 = l.richEdit3, &re4 = l.richEdit4;
    QRect &sb = l.scrollBar1, &memo = l.memo1;

    // Memo and bar go first because the panes are measured from them: at 620 by 326, with the
    // design sizes, memo top is 222 and bar left 584, so a lone text pane is 534 wide and 212
    // high.
    memo.moveTop(H - memo.height() - belowMemo);
    memo.setWidth(W - besideMemo);
    sb.moveLeft(W - sb.width() - rightOfBar);
    if (twoWindows)
        re1.setWidth(sb.left() - roundHalfEven(W / 2.0) - re1.left() + firstPairOverlap);
    else
        re1.setWidth(sb.left() - re1.left() - textToBar);
    re1.setHeight(memo.top() - re1.top() - textToMemo);
    re2.setHeight(re1.height());
    sb.setHeight(re1.height());

    l.secondPairVisible = twoWindows;
    if (twoWindows) {
        re3.moveTop(re1.top());
        re4.moveTop(re1.top());
        re3.setWidth(re1.width());
        re4.setWidth(re2.width());
        re4.moveLeft(sb.left() - re4.width() - secondPairToBar);
        re3.moveLeft(re4.left() - re3.width());
        re3.setHeight(re1.height());
        re4.setHeight(re1.height());
    }
    return l;
}

namespace {

// Narrows the text pane by the scheme pane's width and returns the scheme pane's place.
QRect carveScheme(QRect &text, int width)
{
    width = qBound(0, width, text.width() / 2);
    if (width == 0)
        return {};
    text.setWidth(text.width() - width);
    // QRect::right() is left + width - 1, so the + 1 makes the two panes touch without
    // overlapping.
    return {text.right() + 1, text.top(), width, text.height()};
}

} // namespace

WindowLayout layoutFor(const WindowLayout &current, QSize outer, bool twoWindows, SchemeWidths schemes)
{
    WindowLayout l = layoutFor(current, outer, twoWindows);
    // The rule has just set this width afresh, so repeated layouts do not narrow the text further.
    l.scheme1 = carveScheme(l.richEdit1, schemes.first);
    l.scheme2 = twoWindows ? carveScheme(l.richEdit3, schemes.second) : QRect();
    return l;
}
