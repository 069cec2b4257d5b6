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
#include "core/penPixel.h"
#include "core/types.h"

namespace vg {

class CBlockImage;
class TChannel;
class TMTC;

// ---- Fall-off tables (built on first use, never changed) ----

// Both tables are kShapeTableSize x kShapeTableSize, row-major.
inline constexpr Integer kShapeTableSize = 1025;
// Table units: 1024 is the dab's outer rim.
inline constexpr Integer kShapeTableRim = 1024;

// entry [v][u] = min(floor(sqrt(u^2 + v^2)), 1024).
const Word* shapeDistanceTable();
// Row h (hardness index 0..1024), column d (distance 0..1024): density 0..65535. Rows
// 0..1023 fall along a logistic curve from d = h to 0 at d = 1024; row 1024 is a hard dab.
const Word* shapeFalloffTable();
// Checked single entries (indices clamped into 0..1024).
Word shapeDistance(Integer u, Integer v);
Word shapeFalloff(Integer h, Integer d);

// ---- Sub-row crossings of an elliptical dab ----

// The sixteen sub-rows Y = base + (k - 1) / 16 (k = 1..16, offsets from the centre) of the
// ellipse C X^2 + B X Y + E Y^2 = 1 centred at column x: where D = B^2 Y^2 - 4 C (E Y^2 - 1)
// is positive the sub-row crosses from xl = (-B Y - sqrt D) / 2C + x to xr = (-B Y + sqrt D)
// / 2C + x.
struct TEllipseSpans {
  Single xl[16];
  Single xr[16];
  bool crosses[16];
};
// Plain reference, one sub-row at a time.
void ellipseSpansRef(Single B, Single C, Single E, Single x, Single base, TEllipseSpans& out);
// Four sub-rows per step in SSE; the same IEEE operations in the same order, so the same
// results bit for bit.
void ellipseSpans(Single B, Single C, Single E, Single x, Single base, TEllipseSpans& out);

// Coverage, out of 256, of one pixel column by the sixteen sub-rows, given each sub-row's
// ends L and R in sixteenths and the column's first sixteenth c16 (all from one origin):
// 256 - sum of min(max(L - c16, 0), 16) + min(max(c16 - R + 15, 0), 16). A sub-row that
// misses the dab holds L = R beyond every column, so it counts as uncovered.
Cardinal subRowCoverageRef(const Integer* L, const Integer* R, Integer c16);
// The same in SSE2 (the differences saturate to 16 bits before the clamp, which does not
// change the clamped terms).
Cardinal subRowCoverage(const Integer* L, const Integer* R, Integer c16);

// Sub-row ends of one pixel row in sixteenths, from the driver's origin: L[k] = floor(16 xl
// + 0.5) - 1 - origin16 and R[k] likewise for xr, each crossing first clamped to
// [clampLo, clampHi]; a sub-row that misses holds L = R = miss. first and last are the
// lowest and highest crossing k (1..16; last < first when none), minL and maxR the smallest
// floor(xl) and largest floor(xr). The caller keeps every value within 32 bits.
struct TSubRowEnds {
  alignas(16) Integer L[16];
  alignas(16) Integer R[16];
  Integer first, last, minL, maxR;
};
void subRowEndsRef(const TEllipseSpans& sp, Single clampLo, Single clampHi, Integer origin16,
                   Integer miss, TSubRowEnds& out);
// SSE2 floors of the same single-precision values.
void subRowEnds(const TEllipseSpans& sp, Single clampLo, Single clampHi, Integer origin16,
                Integer miss, TSubRowEnds& out);

// ---- Fall-off runs ----

// Fall-off byte (0..255) of the pixel at 16.16 table coordinates (U, V) under hardness index
// h: the fall-off table's [h][distance[min(|V| >> 16, 1024)][min(|U| >> 16, 1024)]] >> 8.
Cardinal falloffAtRef(Integer h, std::int64_t U, std::int64_t V);
// The distance from a single-precision square root in place of the table: for the integers
// u^2 + v^2 <= 2 x 1024^2 the rounded root never reaches the next integer, so its floor is
// the table's entry.
Cardinal falloffAt(Integer h, std::int64_t U, std::int64_t V);
// The fall-off bytes of kFalloffRun consecutive pixels at (U + k dU, V + k dV).
inline constexpr Integer kFalloffRun = 16;
void falloffRunRef(Integer h, std::int64_t U, std::int64_t V, std::int64_t dU, std::int64_t dV,
                   Byte* out);
// Four pixels per step in SSE2 (falls back to the reference beyond 32-bit coordinates).
void falloffRun(Integer h, std::int64_t U, std::int64_t V, std::int64_t dU, std::int64_t dV,
                Byte* out);

// Index of the first full (255) fall-off byte of a run, kFalloffRun when none.
Integer firstFullFalloff(const Byte* f);
// The fall-off weights o x f / 255 (the 8-bit product) of a run.
void falloffWeightsRef(const Byte* f, Byte o, Byte* w);
void falloffWeights(const Byte* f, Byte o, Byte* w);

// ---- Weight runs (the fall-off of an unmasked elliptical dab) ----

// Blend8Max / Blend8Mix of the n bytes at dst with value v, byte k with weight w[k].
void blend8MaxWeightsRef(PByte dst, Byte v, const Byte* w, Integer n);
void blend8MaxWeights(PByte dst, Byte v, const Byte* w, Integer n);
void blend8MixWeightsRef(PByte dst, Byte v, const Byte* w, Integer n);
void blend8MixWeights(PByte dst, Byte v, const Byte* w, Integer n);
// putPixelStd of the n pixels at dst with colour col, pixel k with weight w[k].
void putPixelStdWeightsRef(psBGRA dst, Cardinal col, const Byte* w, Integer n);
void putPixelStdWeights(psBGRA dst, Cardinal col, const Byte* w, Integer n);

// ---- Constant-weight runs (the core of an unmasked elliptical dab) ----

// Blend8Max / Blend8Mix of the n bytes at dst with value v and weight w.
void blend8MaxRunRef(PByte dst, Integer n, Byte v, Byte w);
void blend8MaxRun(PByte dst, Integer n, Byte v, Byte w);
void blend8MixRunRef(PByte dst, Integer n, Byte v, Byte w);
void blend8MixRun(PByte dst, Integer n, Byte v, Byte w);
// putPixelStd of the n pixels at dst with colour col and weight w (0..255).
void putPixelStdRunRef(psBGRA dst, Integer n, Cardinal col, Cardinal w);
void putPixelStdRun(psBGRA dst, Integer n, Cardinal col, Cardinal w);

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
