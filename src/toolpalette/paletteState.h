// The palette's states: bits of one 64-bit word. Most are re-entry guards of handlers whose
// control updates would call the handler again; the others mark a state that lasts across calls.
// Values that no code sets or tests come last and have no behaviour.
#pragma once

#include <cstdint>

#include "base/types.h"

namespace vg {

enum TPaletteState : Byte {
  psToolModeUpdate,
  psSeedRangeUpdate,
  psPaintParamChange,
  psOptionUpdate,
  psStylusSwitchUpdate,
  psGradientUpdate,
  psGradAttrUpdate,
  psToneUpdate,
  psDisplayCenterUpdate,
  psDisplayScaleUpdate,
  psDisplayRotationUpdate,
  psColorUpdate,
  psGrabberControlUpdate,
  psLayerBlendUpdate,
  psLayerDensityUpdate,
  psToolNameUpdate,
  psChangeToolMode,
  psPenMtdUpdate,
  psNibShapeUpdate,
  psChangeOptionViewSize,
  psPlayModeUpdate,
  psChangeOptionView,
  psNone,
  psToolDensityUpdate,
  psToolAntiAliasUpdate,
  psPenSpaceUpdate,
  psBrushEffectUpdate,
  psPressureGammaUpdate,
  psNibShapeScaleUpdate,
  psNibRadiusUpdate,
  psNibMinRadiusUpdate,
  psNibAspectUpdate,
  psNibRotationUpdate,
  psNibAirMapUpdate,
  psNibFlatUpdate,
  psNibAddUpdate,
  psNibUsePressureScaleUpdate,
  psNibUsePressureDensityUpdate,
};
inline constexpr int kPaletteStateCount = 38;

// The set of states: bit n is the state of ordinal n.
class TPaletteStates {
 public:
  bool Has(TPaletteState s) const { return (FBits >> s) & 1u; }
  void Include(TPaletteState s) { FBits |= std::uint64_t{1} << s; }
  void Exclude(TPaletteState s) { FBits &= ~(std::uint64_t{1} << s); }
  std::uint64_t Bits() const { return FBits; }
  bool Empty() const { return FBits == 0; }

 private:
  std::uint64_t FBits = 0;
};

// A handler's re-entry guard: Entered() is false when the bit was already set (the handler
// returns at once); otherwise the bit is set until the guard goes, on every way out of the
// handler, exceptions included.
class TPaletteGuard {
 public:
  TPaletteGuard(TPaletteStates& states, TPaletteState s) : FStates(states), FState(s) {
    FEntered = !states.Has(s);
    if (FEntered) states.Include(s);
  }
  ~TPaletteGuard() {
    if (FEntered) FStates.Exclude(FState);
  }
  TPaletteGuard(const TPaletteGuard&) = delete;
  TPaletteGuard& operator=(const TPaletteGuard&) = delete;
  bool Entered() const { return FEntered; }

 private:
  TPaletteStates& FStates;
  TPaletteState FState;
  bool FEntered;
};

// A palette size that scales with the screen: floor(n × dpi / 96).
constexpr Integer ScaledSize(Integer n, Integer dpi) {
  const std::int64_t v = std::int64_t{n} * dpi;
  return Integer(v >= 0 ? v / 96 : -((-v + 95) / 96));
}

}  // namespace vg
