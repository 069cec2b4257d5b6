// Window placement and input-state helpers of the engine. No toolkit here: the user interface
// supplies the screen and window rectangles and applies the answer.
#pragma once

#include "core/types.h"

namespace vg {

// The virtual screen's rectangle from its origin and size; a size of 0 falls back to the
// primary screen's size on that axis.
TRect makeVirtualScreenRect(Integer x, Integer y, Integer cx, Integer cy, Integer cxPrimary,
                            Integer cyPrimary);

// When the window's size fits in the screen, its top-left is clamped so that the whole window
// lies inside the screen; otherwise it stays. topLeft receives the result; the answer is
// whether it differs from the window's current top-left. Moves nothing itself.
bool fitWindowToScreen(const TRect& screen, const TRect& window, TPoint& topLeft);

// What restoreWindowPos needs of a form; the user interface implements it.
class IFormPlacement {
 public:
  virtual ~IFormPlacement() = default;
  virtual TRect virtualScreenRect() const = 0;
  virtual TRect windowRect() const = 0;
  // Sets the form's Left and Top.
  virtual void setLeftTop(TPoint p) = 0;
};

// Moves the form's window back inside the virtual screen when it lies partly outside;
// answers whether it moved.
bool restoreWindowPos(IFormPlacement& form);

// Bits of the current modifier keys and mouse buttons.
enum : Integer {
  kKeyStateShift = 0x01,
  kKeyStateAlt = 0x02,
  kKeyStateCtrl = 0x04,
  kKeyStateLButton = 0x08,
  kKeyStateRButton = 0x10,
  kKeyStateMButton = 0x20,
};
Integer getKeyMouseState();

}  // namespace vg
