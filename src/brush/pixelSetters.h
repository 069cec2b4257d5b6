// The choice of pixel setters for a stroke and the state it depends on: the drawing window
// whose document is painted, the lock that keeps a caller's own setter installed, and the
// air-map switch of the classic dabs.
#pragma once

#include "core/modedef.h"
#include "core/types.h"

namespace vg {

class TStroke;

// What the pixel setters read of the drawing window and its document. The drawing window
// implements it; tests bring a fake.
class IPaintWindow {
 public:
  virtual ~IPaintWindow() = default;
  virtual ePaintLevel paintLevel() const = 0;
};

// The drawing window given to the pixel setters, or nil. Process-wide, user-interface thread.
void setActiveDrawWindow(IPaintWindow* window);
IPaintWindow* activeDrawWindow();

// While locked, selectPixelSetters leaves the installed setters as they are.
void setPixelSettersLock(bool locked);
bool pixelSettersLocked();

// Switches the air map to the stroke's (not forced) and, unless locked, chooses its setters.
void selectPixelSetters(TStroke& stroke);

}  // namespace vg
