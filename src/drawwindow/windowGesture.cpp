// Touch in the window: with gestures off one contact paints like a pen at full pressure; with
// them on, the contacts pan, zoom or rotate the view.
#include <cmath>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/penInput.h"
#include "drawwindow/viewTools.h"
#include "drawwindow/windowAccess.h"

namespace vg {

// APhase is 0 for a press, 1 for a move and 2 for a release; AId tells the contacts apart.
// FTouchPaintId holds the painting contact, negative when there is none.
void TDrawInput::OnTouch(Integer APhase, Integer AId, Single AX, Single AY) {
  if (!FProfile.UseGesture) {
    // One contact paints; further fingers are ignored.
    if (APhase == 0 && FTouchPaintId < 0) FTouchPaintId = AId;
    if (AId != FTouchPaintId) return;
    TNormalizePacket p;
    p.X = AX;
    p.Y = AY;
    p.NPressure = APhase == 2 ? 0.0f : 1.0f;
    FStylusDeviceKind = APhase == 2 ? 0 : 2;
    routePenPacket(*this, p, APhase == 0 ? ppPress : APhase == 1 ? ppMove : ppRelease);
    // Cleared only after the release has been routed, so the next press can claim painting.
    if (APhase == 2) FTouchPaintId = -1;
    return;
  }
  // A finger added or lifted makes the running gesture void: the next move is classified afresh
  // with the contacts then down.
  if (APhase != 1) FGestureType = gtNone;
  if (APhase == 0) {
    FManip.down(AId, AX, AY);
  } else if (APhase == 1) {
    Gesture(FManip.move(AId, AX, AY));
  } else {
    FManip.up(AId);
    if (FManip.idle()) EndGesture();
  }
}

void TDrawInput::Gesture(const SManipulation& M) {
  // Sets FOnGestureExecute for the length of the call and clears it on whichever path leaves the
  // function.
  struct SFlag {
    bool& f;
    explicit SFlag(bool& x) : f(x) { f = true; }
    ~SFlag() { f = false; }
  } executing(FOnGestureExecute);
  TViewGeometry& g = FWindow.geometry();
  // Each axis reports a step only once it is at least 4 pixels from its reference, and the
  // reference moves only then. Slow movement therefore adds up: 2 pixels and then 3 more give one
  // step of 5.
  auto moveDelta = [&](Integer& dx, Integer& dy) {
    dx = dy = 0;
    if (std::floor(std::fabs(M.x - FPrevGesturePos.x)) > 3) {
      dx = static_cast<Integer>(std::floor(M.x - FPrevGesturePos.x));
      FPrevGesturePos.x = M.x;
    }
    if (std::floor(std::fabs(M.y - FPrevGesturePos.y)) > 3) {
      dy = static_cast<Integer>(std::floor(M.y - FPrevGesturePos.y));
      FPrevGesturePos.y = M.y;
    }
  };
  switch (FGestureType) {
    case gtNone:
      // The move that settles the type only records the starting values; the view first changes
      // with a later move. An unclassified move leaves gtNone, so the next one tries again.
      FGestureType = classifyGesture(M);
      if (FGestureType == gtMoveParallelOnePoint || FGestureType == gtMoveParallelSeveralPoints) {
        FPrevGesturePos = {M.x, M.y};
      } else if (FGestureType == gtRotate) {
        FGestureStartPos = FPrevGesturePos = {M.x, M.y};
        FGestureStartRad = g.FViewRad;
        FPrevCumulRotation = 0;
        FWindow.BeginRotate();
      } else if (FGestureType == gtZoom) {
        FGestureStartPos = {M.x, M.y};
        FGestureStartScale = g.FViewScale;
        FPrevCumulScale = 1.0f;
        FWindow.BeginZoom();
      }
      break;
    case gtMoveParallelOnePoint:
    case gtMoveParallelSeveralPoints: {
      Integer dx, dy;
      moveDelta(dx, dy);
      if (dx != 0 || dy != 0) GestureMove(dx, dy);
      break;
    }
    case gtZoom:
      // Small changes are dropped to avoid constant rezooming. The factor is cumulative and
      // applies to the scale at the start: from 200, a factor of 1.05 does nothing, while 1.08
      // asks for 216.
      if (std::fabs(FPrevCumulScale - M.cumulativeScale) < 0.07f) break;
      FPrevCumulScale = M.cumulativeScale;
      GestureZoom(static_cast<Single>(FGestureStartScale) * M.cumulativeScale,
                  static_cast<Integer>(std::nearbyint(M.x)),
                  static_cast<Integer>(std::nearbyint(M.y)));
      break;
    case gtRotate: {
      // The threshold is about one degree, in radians, measured from the last rotation applied.
      if (std::fabs(FPrevCumulRotation - M.cumulativeRotation) < 0.0174f) break;
      FPrevCumulRotation = M.cumulativeRotation;
      Integer dx, dy;
      moveDelta(dx, dy);
      GestureRotate(M.cumulativeRotation, -dx, -dy);
      break;
    }
  }
}

// Reached when the last contact lifts, whatever the gesture was, so a pan also passes through both
// end calls.
void TDrawInput::EndGesture() {
  FWindow.FDrawWindowState &= ~(stateBit(stRotate) | stateBit(stZoom));
  FGestureType = gtNone;
  FWindow.EndRotate();
  FWindow.EndZoom();
}

void TDrawInput::GestureMove(Integer AX, Integer AY) { scrollViewBy(*this, AX, AY); }

// The scale is rounded to a whole number; the gesture's position is not used.
void TDrawInput::GestureZoom(Single AScale, Integer, Integer) {
  FWindow.ChangeZoom(static_cast<Integer>(std::nearbyint(AScale)), false);
}

void TDrawInput::GestureRotate(Single ARotation, Integer AX, Integer AY) {
  TViewGeometry& g = FWindow.geometry();
  // ARotation is the total since the gesture began, so it is taken from the starting angle;
  // subtracting it from the current angle would count earlier moves again.
  g.SetViewRad(FGestureStartRad - ARotation);
  FWindow.updateViewport();
  scrollViewBy(*this, AX, AY);
  if (!FWindow.getDoneMerge(FWindow.GetImageIndex()) && FWindow.mergeThread() != nullptr)
    FWindow.mergeThread()->SetUpdateViewFlag();
  FWindow.BltPaperView(nullptr);
  TDrawWindowAccess::Repaint(FWindow);
  TDrawWindowAccess::mainWindow(FWindow).outputStatusRot(g.FViewDegree);
  palette().SetDisplayRotation(g.FViewRad);
}

}  // namespace vg
