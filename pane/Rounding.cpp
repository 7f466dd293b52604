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
