// TShapeRenderer: draws one dab of the version-6 engine (a rotated ellipse with a hardness
// fall-off, or a rotated nib pattern) into the targets of a stroke: coverage into an 8-bit
// plane, colour into a 32-bit plane, or alpha removal from the 32-bit plane. Edges are
// anti-aliased by 16 x 16 sub-pixel coverage, the fall-off comes from two tables built once,
// and an optional selection mask weights every pixel.
//
// The stroke manager owns one renderer, sets its targets and mask once per stroke and calls
// Rendering once per dab. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>

#include "brush/blendProc8.h"
#include "brush/brushParam.h"
#include "brush/shapeKernels.h"
#include "core/penPixel.h"
#include "core/types.h"

namespace vg {

class CBlockImage;
class TChannel;
class TMTC;

// ---- Renderer ----

class TShapeRenderer {
 public:
  TShapeRenderer();
  ~TShapeRenderer() = default;
  TShapeRenderer(const TShapeRenderer&) = delete;
  TShapeRenderer& operator=(const TShapeRenderer&) = delete;

  // Targets, not owned: the 8-bit plane (flow alpha or the layer mask being edited) and the
  // 32-bit plane (the flow image). Either may be null; a path whose target is missing draws
  // nothing.
  void SetTarget(TChannel* A8BitImage, TMTC* A32BitImage);
  // The selection mask, not owned: an 8-bit block channel. Target pixel (col, row) reads the
  // mask at (col + offset.x, row + offset.y); outside the mask's image the weight is 0.
  void SetMask(CBlockImage* AMaskImage, TPoint AOffset, bool AEnabled);
  // 0 coverage into the 8-bit plane, 1 colour into the 32-bit plane, 2 alpha removal.
  void SetRenderMode(Byte AMode);
  // pdmBrush selects Blend8Max, pdm1Channel Blend8Mix.
  void SetDrawMode(TPenDrawMode ADrawMode);
  // Version 0: aliased pixels must be more than half covered; version 2: any coverage counts;
  // other versions keep the threshold they find.
  void SetVersion(Cardinal AVersion);
  // The two nib-pattern levels of the next patterned dab and the weight of the big one
  // (chosen by chooseNibPatternLevels); not owned.
  void SetRipmap(TChannel* ABig, TChannel* ASmall, Single ARatio);

  // Copies the parameters without drawing.
  void SetRenderParam(const TShapeRenderParam& AParam);
  sBGRA RenderColor() const { return FRenderParam.color; }
  // Copies the parameters and draws one dab; DrawRect then holds the pixels it may have
  // touched (empty when nothing was drawn).
  void Rendering(const TShapeRenderParam& AParam);

  // The average canvas colour around (AX, AY) over a window of half-size AArea (at most 50),
  // each pixel composited over AColor; AColor when the window is empty. Only blue, green and
  // red are meaningful; alpha is AColor's.
  sBGRA FirstMixedColor(Integer AX, Integer AY, Integer AArea, sBGRA AColor) const;

  const TRect& DrawRect() const { return FDrawRect; }
  Cardinal Version() const { return FVersion; }
  Byte RenderMode() const { return FRenderMode; }
  TPenDrawMode DrawMode() const { return FDrawMode; }
  T8BitBlendProc BlendProc8() const { return F8BitBlendProc; }
  Cardinal AntiThreshold() const { return FAntiThreshold; }
  const TShapeRenderParam& RenderParam() const { return FRenderParam; }
  // Canvas colours sampled by the last render-mode-1 dab with mixColor:
  // [0] top, [1] left, [2] right, [3] bottom.
  const std::array<sBGRA, 4>& MixColor() const { return FMixColor; }
  TChannel* BigRipmap() const { return FBigRipmap; }
  TChannel* SmallRipmap() const { return FSmallRipmap; }
  Single RipmapRatio() const { return FRipmapRatio; }

  // The stroke's pen surface: the setters the 32-bit path writes through and the final puts
  // they forward to. The brush engine installs its setters here; the start values draw with
  // the standard put.
  TPenSurface& PenSurface() { return FSurface; }
  const TPenSurface& PenSurface() const { return FSurface; }
  // Draws every following dab with the plain reference kernels (table look-ups, one pixel at a
  // time) in place of the fast ones; for tests that hold the two to the same bytes.
  void UseReference(bool AOn) { FUseReference = AOn; }

 private:
  void renderEllipse(bool a8Bit, bool erase);
  void renderPattern(bool a8Bit, bool erase);

  TPenSurface FSurface;
  bool FUseReference = false;
  TChannel* F8BitImage = nullptr;
  TMTC* F32BitImage = nullptr;
  CBlockImage* FMaskImage = nullptr;
  TPoint FMaskOffset;
  bool FUseMask = false;
  Byte FRenderMode = 0;
  TShapeRenderParam FRenderParam{};
  TRect FDrawRect;
  T8BitBlendProc F8BitBlendProc = Blend8Max;
  TPenDrawMode FDrawMode = pdmBrush;
  Cardinal FAntiThreshold = 0;
  Cardinal FVersion = 2;
  std::array<sBGRA, 4> FMixColor{};
  TChannel* FBigRipmap = nullptr;
  TChannel* FSmallRipmap = nullptr;
  Single FRipmapRatio = 1.0f;
};

}  // namespace vg
