// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>

// The shared scroll bar's range spans the longest pane: one more than its line
// count, so it is at least 1.
int scrollMaximum(std::initializer_list<int> lineCounts);

// The line every pane brings into view at scroll position pos: the range 0..M
// spread over the line indexes 0..n, halves rounded to the even neighbour.
int scrollTargetLine(int n, int maximum, int pos);

// The scroll position that shows line as the panes' top line: the inverse of
// scrollTargetLine, within 0..maximum.
int scrollPositionForLine(int n, int maximum, int line);

// Turns the wheel's turns into whole steps of the shared scroll bar, each notch
// (120 units) worth the desktop's lines per notch; what is left over waits for
// the next turn in the same direction.
class WheelSteps final
{
public:
    // Steps down the text (positive) or up (negative) for this turn.
    int turn(int angleDelta, int linesPerNotch);

private:
    int m_remainder = 0;
};
