// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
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

int scrollPositionForLine(int n, int maximum, int line)
{
    if (n <= 0)
        return 0;
    return std::clamp(roundHalfEven(double(line) * double(maximum) / double(n)), 0, maximum);
}

int WheelSteps::turn(int angleDelta, int linesPerNotch)
{
    // Turning the wheel away from the user (a positive delta) moves up the text.
    const int turned = -angleDelta * linesPerNotch;
    // Turning back drops what was left over from the other direction.
    if ((turned > 0 && m_remainder < 0) || (turned < 0 && m_remainder > 0))
        m_remainder = 0;
    m_remainder += turned;
    const int steps = m_remainder / 120;
    m_remainder -= steps * 120;
    return steps;
}
