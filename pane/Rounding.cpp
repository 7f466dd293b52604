// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/Rounding.h"

#include <cfenv>
#include <cmath>

int roundHalfEven(double value)
{
    // nearbyint rounds in the current mode, which is to nearest, ties to even,
    // unless somebody changed it.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return int(rounded);
}
