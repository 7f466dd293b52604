// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The window's sizes, outer (frame and menu bar included), in pixels.
namespace WindowSize {
// Where the window's outer top-left corner stands at start.
constexpr QPoint startPosition{259, 173};
// The size the window definition gives, before FormCreate sets the start size.
constexpr QSize design{620, 343};
// FormCreate's start size, which is also the smallest the user can make it.
constexpr QSize start{620, 326};
constexpr QSize minimum = start;
} // namespace WindowSize

// The fixed margins of the layout rule. They subtract from the outer size and
// yield positions in the client area.
namespace LayoutMargin {
constexpr int belowMemo = 55;       // Memo1 top = H − its height − 55
constexpr int besideMemo = 50;      // Memo1 width = W − 50
constexpr int rightOfBar = 20;      // scroll bar left = W − its width − 20
constexpr int textToBar = 10;       // RichEdit1 ends 10 before the bar
constexpr int textToMemo = 10;      // the panes end 10 above Memo1
constexpr int firstPairOverlap = 15; // two windows: RichEdit1 reaches 15 past half the width
constexpr int secondPairToBar = 7;  // two windows: RichEdit4 ends 7 before the bar
} // namespace LayoutMargin

// Where the resize handler puts the controls, from the window's outer size.
// The rule has no anchoring of its own: fixed margins subtract from the outer
// size (frame and menu bar included) and yield positions in the client area.
// The hidden Button1 and Memo2 keep their design places; the rule never moves them.
struct WindowLayout
{
    QRect richEdit1;
    QRect richEdit2;
    QRect richEdit3;
    QRect richEdit4;
    QRect scrollBar1;
    QRect memo1;
    QRect memo2;
    QRect button1;
    bool secondPairVisible = false;
    // The scheme panes, empty where there is none.
    QRect scheme1;
    QRect scheme2;
};

// What each scheme pane needs of its text pane's width; 0 for no scheme pane.
struct SchemeWidths
{
    int first = 0;
    int second = 0;
};

// The controls' geometry before the first layout, as the window defines them.
WindowLayout designLayout();

// Applies the rule to the current geometry: only what the rule sets changes.
WindowLayout layoutFor(const WindowLayout &current, QSize outer, bool twoWindows);

// The rule with scheme panes: each stands right of its text pane and takes its
// width out of the text pane's (at most half of it); everything else is where
// the rule alone puts it, and with both widths 0 the result is the rule's own.
WindowLayout layoutFor(const WindowLayout &current, QSize outer, bool twoWindows, SchemeWidths schemes);
