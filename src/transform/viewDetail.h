// Pieces shared by the renderers of the transform's view composite: the layer mask read with
// its default outside the mask image, the screen tone, the byte blends and the clipping of a
// paper box against the transformed content.
#pragma once

#include "core/patObj.h"
#include "core/vch.h"
#include "layers/layerData.h"
#include "transform/blockReader.h"

namespace vg::view {

// (f (255 - s) + d s) / 255 as the 32897 >> 23 product.
inline Byte towards(Cardinal f, Cardinal d, Cardinal s) {
  return static_cast<Byte>(((f * (255u - s) + d * s) * 32897u) >> 23);
}

// The layer mask of a layer in paper terms: the stored value inside the mask image, the default
// outside it.
class TMaskRead {
 public:
  explicit TMaskRead(const CLayerData* ld)
      : FMask(ld->HasLayerMask() ? ld->LayerMask() : nullptr), FReader(FMask) {
    if (FMask != nullptr) {
      FViewPos = ld->MaskViewPos();
      FDefault = ld->DefaultMaskValue();
      FEnabled = ld->EnabledLayerMask();
      FLinked = ld->LinkMask();
    }
  }
  bool enabled() const { return FEnabled; }
  bool linked() const { return FLinked; }
  Byte defaultValue() const { return FDefault; }
  TPoint viewPos() const { return FViewPos; }
  const CBlockVCH* image() const { return FMask; }
  // At a level-0 paper position.
  Byte atPaper(Integer x, Integer y) { return atMask(x + FViewPos.x, y + FViewPos.y); }
  Byte atMask(Integer mx, Integer my) {
    if (mx < 0 || my < 0 || mx >= FMask->Width() || my >= FMask->Height()) return FDefault;
    return static_cast<Byte>(FReader.get(mx, my));
  }

 private:
  const CBlockVCH* FMask;
  TChannelReader FReader;
  TPoint FViewPos;
  Byte FDefault = 255;
  bool FEnabled = false, FLinked = false;
};

// The layer's screen tone, when it shows as one.
struct TToneRead {
  const CPat8* tone = nullptr;
  explicit TToneRead(const CLayerData* ld) : tone(ld->EffectTone() ? ld->Tone() : nullptr) {}
  // a weighted by the tone at level pixel (x, y).
  Byte apply(Byte a, Integer x, Integer y, Integer level) const {
    return tone == nullptr ? a : static_cast<Byte>(mul255(a, tone->getValue(x, y, level)));
  }
};

// floor(v / 2^L) and ceil(v / 2^L).
inline Integer floorShift(Integer v, Integer L) { return v >> L; }
inline Integer ceilShift(Integer v, Integer L) {
  return static_cast<Integer>((static_cast<std::int64_t>(v) + (1 << L) - 1) >> L);
}

inline Cardinal opacityWeight(const CLayerData* ld, Cardinal AOpacity) {
  return mul255(ld->Opacity(), AOpacity > 255 ? 255u : AOpacity);
}

}  // namespace vg::view
