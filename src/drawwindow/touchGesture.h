// Touch: a small manipulation processor of our own over the touch points (cumulative centroid
// translation, scale from the mean spread, rotation from the mean angle, contact count), and
// the classifier that turns its values into panning, zooming or rotating the view.
#pragma once

#include <map>

#include "core/types.h"

namespace vg {

// The manipulation so far: cumulative values since the first contact went down.
struct SManipulation {
  Single x = 0, y = 0;  // the centroid now
  Single cumulativeTranslationX = 0, cumulativeTranslationY = 0;
  Single cumulativeScale = 1;
  Single cumulativeRotation = 0;  // radians
  Integer contacts = 0;
};

class TManipulationProcessor {
 public:
  // A contact goes down, moves or goes up (client pixels). Answers the manipulation after it.
  const SManipulation& down(Integer AId, Single AX, Single AY);
  const SManipulation& move(Integer AId, Single AX, Single AY);
  const SManipulation& up(Integer AId);
  const SManipulation& state() const { return FState; }
  // All contacts are up: the manipulation is complete.
  bool idle() const { return FPoints.empty(); }

 private:
  struct SPoint {
    Single x, y;
  };
  // Takes the current contacts as the new baseline, keeping the cumulative values.
  void rebase();
  void update();
  std::map<Integer, SPoint> FPoints;
  SManipulation FState;
  // The baseline: centroid, mean spread and each contact's angle about the centroid.
  Single FBaseX = 0, FBaseY = 0, FBaseSpread = 0;
  std::map<Integer, Single> FBaseAngle;
  Single FBaseTX = 0, FBaseTY = 0, FBaseScale = 1, FBaseRotation = 0;
};

enum TGestureType : Byte {
  gtMoveParallelOnePoint,
  gtMoveParallelSeveralPoints,
  gtZoom,
  gtRotate,
  gtNone,
};

// The kind a manipulation decides on while no kind is chosen yet.
TGestureType classifyGesture(const SManipulation& M);

}  // namespace vg
