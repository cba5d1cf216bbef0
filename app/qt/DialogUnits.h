#pragma once

#include <QRect>

// The dialogs are laid out in dialog units of the usual dialog font: one
// unit is 1.5 pixels across and 1.625 pixels down.
namespace wavelory::qt {

int DialogUnitsX(int units);
int DialogUnitsY(int units);
// Both edges are rounded, so that neighbours meet where the units meet.
QRect DialogUnits(int x, int y, int width, int height);

} // namespace wavelory::qt
