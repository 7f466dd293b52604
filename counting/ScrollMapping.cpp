#include "counting/ScrollMapping.h"

#include "pane/Rounding.h"

#include <algorithm>

int scrollMaximum(std::initializer_list<int> lineCounts)
{
    return std::max(lineCounts) + 1;
}

int scrollTargetLine(int n, int maximum, int pos)
{
    return roundHalfEven(double(n) / double(maximum) * double(pos));
}
