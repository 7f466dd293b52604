#pragma once

#include <QRect>
#include <QSize>

// Where the resize handler puts the controls, from the window's outer size.
// The rule has no anchoring of its own: fixed margins subtract from the outer
// size (frame and menu bar included) and yield positions in the client area.
struct WindowLayout
{
    QRect richEdit1;
    QRect richEdit2;
    QRect richEdit3;
    QRect richEdit4;
    QRect scrollBar1;
    QRect memo1;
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
