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
};

// The controls' geometry before the first layout, as the window defines them.
WindowLayout designLayout();

// Applies the rule to the current geometry: only what the rule sets changes.
WindowLayout layoutFor(const WindowLayout &current, QSize outer, bool twoWindows);
