// What a stroke's pixel setters read of the document it paints: the working selection, the
// screen tone and, through the paint window, the paint level, edit mode, view positions and
// gradation colour. The drawing window fills them in for its document; tests bring fakes. A
// stroke's pen surface holds the ones bound at the stroke's begin.
#pragma once

#include "core/modedef.h"
#include "core/types.h"

namespace vg {

// The working selection as the setters read it.
class IPaintSelection {
 public:
  virtual ~IPaintSelection() = default;
  virtual bool hasMask() const = 0;
  virtual TPoint viewPos() const = 0;
  // The weight w limited by the selection at (x, y) of its own coordinates.
  virtual Cardinal effectMask(Integer x, Integer y, Cardinal w) const = 0;
};

// The document's screen-tone manager.
class IPaintTone {
 public:
  virtual ~IPaintTone() = default;
  virtual Cardinal effectScreenTone(Integer x, Integer y, Cardinal w) const = 0;
};

// What the pixel setters read of the drawing window and its document.
class IPaintWindow {
 public:
  virtual ~IPaintWindow() = default;
  virtual ePaintLevel paintLevel() const = 0;
  // The active selection when the document's selection is enabled, else nil.
  virtual IPaintSelection* enabledSelection() const { return nullptr; }
  virtual TEditMode editMode() const { return emOther; }
  virtual TPoint layerViewPos() const { return {}; }
  virtual TPoint layerMaskViewPos() const { return {}; }
  // The gradation colour at (x, y) as 0xAABBGGRR (red in the low byte).
  virtual Cardinal calcGradColor(Integer /*x*/, Integer /*y*/) const { return 0; }
  virtual IPaintTone* toneMngr() const { return nullptr; }
};

}  // namespace vg
