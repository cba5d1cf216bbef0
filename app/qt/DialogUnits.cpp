/*
 * Converts dialog units to pixels by scaling and rounding; a rectangle rounds its two edges rather
 * than its size.
 */
#include "app/qt/DialogUnits.h"

#include <cmath>

namespace wavelory::qt {

int DialogUnitsX(int units)
{
    return static_cast<int>(std::lround(units * 1.5));
}

int DialogUnitsY(int units)
{
    return static_cast<int>(std::lround(units * 1.625));
}

QRect DialogUnits(int x, int y, int width, int height)
{
    const int left = DialogUnitsX(x);
    const int top = DialogUnitsY(y);
    // With x 1 and width 1, left is lround(1.5) = 2 and the right edge is lround(3) = 3, so the
    // width is 1.
    return QRect(left, top, DialogUnitsX(x + width) - left, DialogUnitsY(y + height) - top);
}

} // namespace wavelory::qt
