/*
 * Turns touch contacts into cumulative movement, scale and rotation, and names the gesture they
 * amount to. A contact going down or up passes through rebase, which freezes the values so far as
 * the new baseline, while a move passes through update, which measures against that baseline. The
 * values therefore do not jump when a finger joins or leaves. They start afresh only when a
 * contact goes down with no other present.
 */
#include "drawwindow/touchGesture.h"

#include <cmath>
#include <numbers>

namespace vg {

namespace {

// Takes the short way round: from 3.0 to -3.0 the raw difference of -6.0 becomes about 0.28.
Single wrapAngle(Single a) {
  constexpr Single pi = std::numbers::pi_v<Single>;
  while (a > pi) a -= 2 * pi;
  while (a < -pi) a += 2 * pi;
  return a;
}

}  // namespace

void TManipulationProcessor::rebase() {
  FBaseTX = FState.cumulativeTranslationX;
  FBaseTY = FState.cumulativeTranslationY;
  FBaseScale = FState.cumulativeScale;
  FBaseRotation = FState.cumulativeRotation;
  FBaseX = FBaseY = 0;
  for (const auto& [id, p] : FPoints) {
    FBaseX += p.x;
    FBaseY += p.y;
  }
  const auto n = static_cast<Single>(FPoints.size());
  if (n > 0) {
    FBaseX /= n;
    FBaseY /= n;
  }
  FBaseSpread = 0;
  FBaseAngle.clear();
  for (const auto& [id, p] : FPoints) {
    FBaseSpread += std::hypot(p.x - FBaseX, p.y - FBaseY);
    FBaseAngle[id] = std::atan2(p.y - FBaseY, p.x - FBaseX);
  }
  if (n > 0) FBaseSpread /= n;
  FState.x = FBaseX;
  FState.y = FBaseY;
  FState.contacts = static_cast<Integer>(FPoints.size());
}

void TManipulationProcessor::update() {
  const auto n = static_cast<Single>(FPoints.size());
  if (n == 0) return;
  Single cx = 0, cy = 0;
  for (const auto& [id, p] : FPoints) {
    cx += p.x;
    cy += p.y;
  }
  cx /= n;
  cy /= n;
  FState.x = cx;
  FState.y = cy;
  FState.cumulativeTranslationX = FBaseTX + (cx - FBaseX);
  FState.cumulativeTranslationY = FBaseTY + (cy - FBaseY);
  // A zero spread would divide by zero. A mean spread growing from 100 to 150 multiplies the
  // baseline scale by 1.5.
  if (FPoints.size() >= 2 && FBaseSpread > 0) {
    Single spread = 0, turn = 0;
    for (const auto& [id, p] : FPoints) {
      spread += std::hypot(p.x - cx, p.y - cy);
      turn += wrapAngle(std::atan2(p.y - cy, p.x - cx) - FBaseAngle[id]);
    }
    FState.cumulativeScale = FBaseScale * (spread / n) / FBaseSpread;
    FState.cumulativeRotation = FBaseRotation + turn / n;
  }
}

const SManipulation& TManipulationProcessor::down(Integer AId, Single AX, Single AY) {
  if (FPoints.empty()) FState = {};
  FPoints[AId] = {AX, AY};
  rebase();
  return FState;
}

const SManipulation& TManipulationProcessor::move(Integer AId, Single AX, Single AY) {
  const auto it = FPoints.find(AId);
  if (it == FPoints.end()) return FState;
  it->second = {AX, AY};
  update();
  return FState;
}

const SManipulation& TManipulationProcessor::up(Integer AId) {
  if (FPoints.erase(AId) != 0) rebase();
  return FState;
}

// The order decides mixed gestures: rotation beyond about 5 degrees wins over zoom, and zoom over
// a pan with several contacts.
TGestureType classifyGesture(const SManipulation& M) {
  if (M.contacts == 1 &&
      (std::fabs(M.cumulativeTranslationX) > 5 || std::fabs(M.cumulativeTranslationY) > 5))
    return gtMoveParallelOnePoint;
  if (std::fabs(M.cumulativeRotation) > 0.0872f) return gtRotate;
  if (M.cumulativeScale > 1.1f || M.cumulativeScale < 0.9f) return gtZoom;
  if (std::fabs(M.cumulativeTranslationX) > 45 || std::fabs(M.cumulativeTranslationY) > 45)
    return gtMoveParallelSeveralPoints;
  return gtNone;
}

}  // namespace vg
