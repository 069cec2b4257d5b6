// The free-transform fields of the tool palette's option pane as the transform tool drives
// them: the reference point set when a transform starts, the read-outs of position, size and
// angle while markers are dragged, and the rotation field the quarter turns step. The defaults
// show nothing; without a pane the window turns the transform itself.
#pragma once

#include "core/types.h"

namespace vg {

class ITransformOptions {
 public:
  virtual ~ITransformOptions() = default;
  // A transform started with its anchor at this paper point.
  virtual void InitTransformParam(Single, Single) {}
  // The read-outs: the anchor's paper position, the scale in percent, the angle in degrees.
  virtual void setTransDat(Single, Single) {}
  virtual void setTransScale(Single, Single) {}
  virtual void setTransAngle(Single) {}
  // The rotation field (degrees): its value, and a new value whose change handler turns the
  // transform. False when there is no field; the window then reads and turns the transform.
  virtual bool rotationField(Single&) const { return false; }
  virtual bool setRotationField(Single) { return false; }
  // Leaves ruler editing when it is on.
  virtual void endRulerEdit() {}
};

}  // namespace vg
