#pragma once

#include <initializer_list>

// The shared scroll bar's range spans the longest pane: one more than its line
// count, so it is at least 1.
int scrollMaximum(std::initializer_list<int> lineCounts);

// The line every pane brings into view at scroll position pos: the range 0..M
// spread over the line indexes 0..n, halves rounded to the even neighbour.
int scrollTargetLine(int n, int maximum, int pos);
