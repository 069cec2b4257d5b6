// Qt's input as the window's dispatch counts it: modifier and button bits (TShiftState) and
// the Windows virtual-key codes of Qt's keys, through one table.
#pragma once

#include <Qt>

#include "core/types.h"
#include "drawwindow/eventProcs.h"

namespace vg {

// The shift bits of an event's modifiers and held buttons (ssTouch for mouse events made
// from touch).
TShiftState shiftFromQt(Qt::KeyboardModifiers AMods, Qt::MouseButtons AButtons, bool ADouble,
                        bool AFromTouch);
// The virtual-key code of a Qt key (the platform's key table); 0 for keys without one.
Word vkFromQtKey(int AKey);

}  // namespace vg
