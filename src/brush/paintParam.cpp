/*
 * Keeps one set of brush settings and converts it to and from strokes, presets, nibs and several
 * parameter records. Most Read overloads start with SetDefaultParam, which fixes the mode, its
 * paint level and its supported parameters, and then lay the source's values on top; those for a
 * nib or a TkX2PenAttr rely on a mode already being set. The Write overloads go the other way, and
 * the preset and nib writers are built from the record writers. A nib picture is held as packed,
 * inverted bytes beside an optional pyramid that is either borrowed or owned. Each change to
 * either draws a new revision number, so two states of the picture can be told apart without
 * comparing pixels.
 */
#include "brush/paintParam.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "brush/penMethod.h"
#include "brush/penShape.h"
#include "brush/stroke.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"

namespace vg {

namespace {

// One row of starting values for a paint mode. Rows are looked up by using the mode itself as the
// index, so their order is part of the data.
struct PaintDefaultsRow {
  TPaintMode mode;
  Single density, space, effect1, effect2, effect3;
  bool prsDensity, prsRadius;
  TInterpolateType interpolate;
  Integer smooth;
  Single radius;  // half the diameter
  // A fraction rather than a length: the percent-based records store it times 100, so 0.5 is
  // written there as 50.
  Single minRadius;
  TPaintAirMap airMap;
  Single flat;
};

// clang-format off
constexpr PaintDefaultsRow kDefaults[] = {
  //                density space e1  e2  e3  prsD   prsR   interp     sm  radius min    airMap       flat
  {pmBlur1,       1,    0.1f, 0,  0,  0,  false, false, itLinear,  0,  1,  0,     pamNo,       0},
  {pmPencil3,     1,    0.1f, 0,  0,  0,  false, true,  itLinear,  0,  1,  0,     pamNo,       0},
  {pmEraser3,     1,    0.1f, 0,  0,  0,  true,  true,  itLinear,  0,  5,  0.5f,  pamNo,       0},
  {pmWaterColor3, 1,    0.1f, 50, 20, 30, true,  true,  itLinear,  0,  15, 0.1f,  pamNo,       0},
  {pmAirBrush3,   1,    0.1f, 0,  0,  0,  true,  true,  itLinear,  0,  10, 0.1f,  pamGamma,    0},
  {pmBlur3,       1,    0.1f, 20, 0,  0,  false, false, itLinear,  0,  10, 0,     pamLinear,   0},
  {pmFingerTip3,  1,    0.1f, 0,  0,  0,  false, false, itLinear,  0,  10, 0,     pamRoundTop, 0},
  {pmBurn3,       0.5f, 0.1f, 0,  0,  0,  false, false, itLinear,  0,  10, 0,     pamRoundTop, 0},
  {pmDodge3,      0.5f, 0.1f, 0,  0,  0,  false, false, itLinear,  0,  10, 0,     pamRoundTop, 0},
  {pmPencil4,     1,    0.1f, 0,  0,  0,  false, true,  itLinear,  0,  1,  0.1f,  pamRoundTop, 1},
  {pmEraser4,     1,    0.1f, 0,  0,  0,  true,  true,  itLinear,  0,  10, 0.25f, pamRoundTop, 1},
  {pmWaterColor4, 0.2f, 0.1f, 60, 40, 40, true,  true,  itLinear,  0,  10, 0.1f,  pamRoundTop, 0},
  {pmAirBrush4,   0.1f, 0.1f, 0,  0,  0,  true,  true,  itLinear,  0,  15, 0.1f,  pamRoundTop, 0},
  {pmBlur4,       1,    0.1f, 20, 0,  0,  false, false, itLinear,  0,  10, 0,     pamRoundTop, 1},
  {pmFingerTip4,  1,    0.1f, 0,  0,  0,  false, false, itLinear,  0,  10, 0.1f,  pamRoundTop, 0},
  {pmSpread4,     1,    0.1f, 0,  0,  0,  false, false, itLinear,  0,  10, 0.1f,  pamRoundTop, 0},
  {pmBurn4,       1,    0.1f, 20, 0,  0,  false, false, itLinear,  0,  10, 0.1f,  pamRoundTop, 1},
  {pmDodge4,      1,    0.1f, 20, 0,  0,  false, false, itLinear,  0,  10, 0.1f,  pamRoundTop, 1},
  {pmPencil5,     1,    0.1f, 0,  0,  0,  true,  true,  itBSpline, 2,  1,  0.1f,  pamRoundTop, 1},
  {pmEraser5,     1,    0.1f, 0,  0,  0,  true,  true,  itBSpline, 2,  10, 0.1f,  pamRoundTop, 1},
  {pmWaterColor5, 0.5f, 0.1f, 60, 30, 40, true,  true,  itBSpline, 2,  15, 0.1f,  pamRoundTop, 1},
  {pmAirBrush5,   0.2f, 0.1f, 0,  0,  0,  true,  true,  itBSpline, 2,  15, 0.1f,  pamRoundTop, 0},
  {pmPencil6,     1,    0.1f, 0,  0,  0,  true,  true,  itBSpline, 2,  1,  0.1f,  pamRoundTop, 1},
  {pmEraser6,     1,    0.1f, 0,  0,  0,  true,  true,  itBSpline, 2,  10, 0.1f,  pamRoundTop, 1},
  {pmWaterColor6, 0.5f, 0.1f, 0,  30, 40, true,  true,  itBSpline, 2,  15, 0.1f,  pamRoundTop, 1},
  {pmAirBrush6,   0.2f, 0.1f, 0,  0,  0,  true,  true,  itBSpline, 2,  15, 0.1f,  pamRoundTop, 0},
};
// clang-format on
static_assert(std::size(kDefaults) == kPaintModeCount);
// Checks at compile time that row i describes mode i. SetDefaultParam indexes the table without
// searching, so a row out of place would silently give one mode the settings of another; here it
// stops the build instead.
constexpr bool defaultsInOrder() {
  for (int i = 0; i < kPaintModeCount; ++i)
    if (kDefaults[i].mode != i) return false;
  return true;
}
static_assert(defaultsInOrder());

// Selects the modes whose second and third effects are exported as colour mixing by the
// TBrushParam writer.
bool isWaterColour(TPaintMode m) {
  return m == pmWaterColor3 || m == pmWaterColor4 || m == pmWaterColor5 || m == pmWaterColor6;
}

Word jitterWord(Single v) {
  // NaN needs its own test: both comparisons below are false for it, so it would reach the cast
  // unclamped.
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(static_cast<double>(v));  // halves to even
  return static_cast<Word>(r < 0 ? 0 : (r > 65535 ? 65535 : r));
}

}  // namespace

// Works out how far a nib picture may be scaled. The lower limit keeps the short side at 4 pixels
// or more and the upper one keeps the long side at 512 or less, within the fixed bounds 0.01 and
// 5. A 200 by 100 picture gets 4/100 = 0.04 and 512/200 = 2.56; a 40 by 40 one gets 0.1 and 5, as
// 12.8 is cut to 5. An empty side skips the division and takes the fixed bound.
void getShapeImageScaleRange(Single& minScale, Single& maxScale, sSize size) {
  const Integer s = std::min(size.x, size.y);
  const Integer l = std::max(size.x, size.y);
  minScale = s <= 0 ? 0.01f : std::max(0.01f, 4.0f / static_cast<Single>(s));
  maxScale = l <= 0 ? 5.0f : std::min(5.0f, 512.0f / static_cast<Single>(l));
}

TPaintParam::TPaintParam(TPaintMode mode) { SetDefaultParam(mode); }

// Puts the object in the starting state of a mode. Callers that read a source run this first,
// because it discards the picture, the icon and the item name along with the numeric settings.
void TPaintParam::SetDefaultParam(TPaintMode mode) {
  // An unknown mode falls back to pmPencil6 before anything uses it; without this the table lookup
  // below could run past the last row.
  if (mode >= kPaintModeCount) mode = pmPencil6;
  FMode = mode;
  // Level, supported parameters and air map type are all derived from the mode, so they must
  // change together with FMode. Later reads and writes branch on them.
  FPaintLevel = getPaintLevel(mode);
  FSupportParams = getSupportParams(mode);
  FSupportAirMaps = getPaintAirMapType(mode);
  FUserIcon = false;
  FIconImage.reset();
  dropShapeImage();
  const PaintDefaultsRow& r = kDefaults[mode];
  FDensity = r.density;
  FSpace = r.space;
  FEffect1 = r.effect1;
  FEffect2 = r.effect2;
  FEffect3 = r.effect3;
  FPrsGamma = 1;
  FPrsDensity = r.prsDensity;
  FPrsRadius = r.prsRadius;
  FUseGradient = false;
  FUseTone = false;
  FInterpolateType = r.interpolate;
  FSmoothLevel = r.smooth;
  // The table stores a radius and the object a diameter, so the 15 of pmWaterColor6 becomes 30.
  FDiameter = r.radius * 2;
  FMinRadius = r.minRadius;
  FWholeDrawRadius = 0;
  FHiDensityRadius = 0;
  FAspect = 1;
  FRotation = 0;
  FAirMap = r.airMap;
  FFlat = r.flat;
  FAdd = 0;
  FSmoothEdge = false;
  FDigitize = false;
  FItemName = getPaintModeDefaultName(mode);
}

namespace {

// Revisions of nib pictures, unique in the process.
Cardinal nextShapeRevision() {
  // Pre-increment makes 1 the first number handed out, and the atomic keeps two threads from
  // drawing the same one.
  static std::atomic<Cardinal> counter{0};
  return ++counter;
}

}  // namespace

// Returns the picture fields to the state without a picture and asks the vector to give its memory
// back. The scale goes back to 1, so callers that install a new picture must set FShapeImageScale
// afterwards.
void TPaintParam::dropShapeImage() {
  FShapeRevision = nextShapeRevision();
  FShapeImage.clear();
  FShapeImage.shrink_to_fit();
  FUseShapeImage = false;
  FShapeImageSize = {};
  FShapeImageScale = 1;
}

// Takes a copy of size.x * size.y bytes that are already packed and inverted. The old picture is
// dropped before the copy, so the pointer must not lead into this object's own FShapeImage. Null
// data or an empty size simply leaves no picture.
void TPaintParam::SetShapeImage(const Byte* packed, sSize size) {
  dropShapeImage();
  if (!packed || size.x <= 0 || size.y <= 0) return;
  // Widening one factor first makes the whole product std::size_t, so a large picture does not
  // overflow Integer.
  FShapeImage.assign(packed, packed + static_cast<std::size_t>(size.x) * size.y);
  FShapeImageSize = size;
  FUseShapeImage = true;
  // A second number is drawn after the one from dropShapeImage, so the filled picture does not
  // share a revision with the empty state before it.
  FShapeRevision = nextShapeRevision();
}

// Copies a channel into the packed form, turning each value v into 255 - v. ShapeImageChannel
// applies the same step again, so 200 is stored as 55 and comes back as 200.
void TPaintParam::SetShapeImage(const TChannel* image) {
  dropShapeImage();
  if (!image || !image->isEnable() || image->Width() <= 0 || image->Height() <= 0) return;
  const Integer w = image->Width(), h = image->Height();
  FShapeImage.resize(static_cast<std::size_t>(w) * h);
  for (Integer y = 0; y < h; ++y) {
    // Each row's start is asked of the channel, so only the packed side relies on rows lying
    // exactly w bytes apart.
    const Byte* src = image->at(0, y);
    Byte* dst = FShapeImage.data() + static_cast<std::size_t>(y) * w;
    for (Integer x = 0; x < w; ++x) dst[x] = static_cast<Byte>(255 - src[x]);
  }
  FShapeImageSize = {w, h};
  FUseShapeImage = true;
  FShapeRevision = nextShapeRevision();
}

// Rebuilds a channel from the packed picture for handing to a nib. Null means either that no
// picture is in use or that the channel could not be made at full size; the nib writer asks only
// when a picture is in use, so there it means failure.
std::unique_ptr<TChannel> TPaintParam::ShapeImageChannel() const {
  if (!FUseShapeImage) return nullptr;
  const Integer w = FShapeImageSize.x, h = FShapeImageSize.y;
  auto ch = std::make_unique<TChannel>(w, h);
  // The size is compared as well as the enabled state, because the loop below writes w bytes into
  // each of h rows.
  if (!ch->isEnable() || ch->Width() != w || ch->Height() != h) return nullptr;
  for (Integer y = 0; y < h; ++y) {
    const Byte* src = FShapeImage.data() + static_cast<std::size_t>(y) * w;
    Byte* dst = ch->at(0, y);
    for (Integer x = 0; x < w; ++x) dst[x] = static_cast<Byte>(255 - src[x]);
  }
  return ch;
}

// Installs the pyramid that goes with the picture. With reference set, only the pointer is kept
// and the caller must keep the pyramid alive. Otherwise the levels are copied into a store that
// this object holds. The current store is released first, so a pyramid to be copied must not live
// solely in it.
void TPaintParam::setPyramid(const TNibRipmap* pyramid, bool reference) {
  FShapeRevision = nextShapeRevision();
  FOwnRipmaps.reset();
  FShapeRipmaps = nullptr;
  FRefRipmaps = reference;
  if (reference) {
    FShapeRipmaps = pyramid;
    return;
  }
  if (!pyramid) return;
  auto copy = std::make_shared<TNibRipmapStore>();
  if (!copy->assignCopy(*pyramid)) return;
  // The pointer leads into the store, so it is valid only while a shared_ptr to the store exists.
  // It is taken before the move, which leaves copy empty. If the copy failed above, both members
  // stay null.
  FShapeRipmaps = &copy->levels();
  FOwnRipmaps = std::move(copy);
}

// Gathers the shape settings into one record. Its ShapeImage pointer borrows FShapeImage: it is
// valid until the picture changes, and the record must not go to freeShapeImageParam, which would
// delete memory owned by the vector.
TShapeImageParam TPaintParam::GetShapeImageParam() const {
  TShapeImageParam p;
  initShapeImageParam(p);
  p.Radius = FDiameter * 0.5f;
  p.MinRadius = FMinRadius;
  p.Aspect = FAspect;
  p.Rotation = FRotation;
  p.AirMap = FAirMap;
  p.Flat = FFlat;
  p.Add = FAdd;
  p.UseShapeImage = FUseShapeImage;
  p.ShapeImage = FUseShapeImage ? FShapeImage.data() : nullptr;
  p.ShapeImageSize = {FShapeImageSize.x, FShapeImageSize.y};
  p.ShapeImageScale = FShapeImageScale;
  p.Digitize = FDigitize;
  return p;
}

void TPaintParam::SetIconImage(const TMTC* image) {
  FIconImage.reset();
  if (image && image->isEnable() && image->Width() > 0 && image->Height() > 0) {
    auto copy = std::make_shared<TMTC>(image);
    // The copy is checked too, since it can fail even when the source is good. A failed copy
    // leaves the object without a user icon rather than with an unusable one.
    if (copy->isEnable() && copy->Width() == image->Width()) FIconImage = std::move(copy);
  }
  // Keeps the flag and the pointer in step, so GetIconImage falls back to the mode's stock icon
  // whenever no copy is held.
  FUserIcon = FIconImage != nullptr;
}

const TMTC* TPaintParam::GetIconImage() const {
  return FUserIcon && FIconImage ? FIconImage.get() : getPenMethodIcon(FMode);
}

void initShapeImageParam(TShapeImageParam& p) {
  p.Radius = 1;
  p.MinRadius = 1;
  p.Aspect = 1;
  p.Rotation = 0;
  p.AirMap = pamLinear;
  p.Flat = 0;
  p.Add = 0;
  p.UseShapeImage = false;
  p.ShapeImage = nullptr;
  p.ShapeImageSize = {};
  p.ShapeImageScale = 1;
  p.Digitize = false;
}

// Fills the record from a nib. Unlike GetShapeImageParam it allocates the picture bytes itself, so
// the caller must pass the record to freeShapeImageParam. An earlier ShapeImage pointer in p is
// overwritten without being deleted, so release it before reusing the record. A null nib leaves p
// untouched.
void getNibShapeImageParam(TShapeImageParam& p, const CPenShapeObj* nib) {
  if (!nib) return;
  p.Radius = nib->GetRealRadius();
  p.MinRadius = getPenParamRadiusMin(nib->penParam);
  p.Aspect = getPenParamFlatRate(nib->penParam);
  p.Rotation = getPenParamDegree(nib->penParam);
  p.AirMap = gradeMapToPaintAirMap(nib->gradMap.mapType);
  p.Flat = getGradeMapParamFlatRate(nib->gradMap);
  p.Add = getGradeMapParamAddRate(nib->gradMap);
  p.Digitize = nib->isAntiOff();
  p.UseShapeImage = false;
  p.ShapeImage = nullptr;
  p.ShapeImageSize = {};
  p.ShapeImageScale = 1;
  if (!nib->hasImage()) return;
  const TChannel& ch = *nib->shapeCH;
  const Integer w = ch.Width(), h = ch.Height();
  auto* packed = new (std::nothrow) Byte[static_cast<std::size_t>(w) * h];
  // When memory runs out, p remains a valid record of the nib without its picture, because the
  // picture fields were reset above and are filled only after the copy.
  if (!packed) return;
  for (Integer y = 0; y < h; ++y) {
    const Byte* src = ch.at(0, y);
    for (Integer x = 0; x < w; ++x)
      packed[static_cast<std::size_t>(y) * w + x] = static_cast<Byte>(255 - src[x]);
  }
  p.ShapeImage = packed;
  p.UseShapeImage = true;
  p.ShapeImageSize = {w, h};
  p.ShapeImageScale = nib->getImageScale();
}

// Releases what getNibShapeImageParam allocated. Clearing the pointer makes a second call
// harmless, as delete[] on null does nothing.
void freeShapeImageParam(TShapeImageParam& p) {
  delete[] p.ShapeImage;
  p.ShapeImage = nullptr;
  p.UseShapeImage = false;
  p.ShapeImageScale = 1;
  p.ShapeImageSize = {};
}

void TPaintParam::SetOpacityJitter(Single v) {
  // NaN is replaced before clamping because std::clamp would return it unchanged.
  FOpacityJitter = std::isnan(v) ? 0 : std::clamp(v, 0.0f, 100.0f);
}

// Sizes ------------------------------------------------------------------------------------

Single TPaintParam::GetDiameter() const {
  // With a picture the diameter follows its width, not its longer side. A picture 100 wide and 300
  // high at scale 0.5 has diameter 50, while GetRealRadius takes the 300 and gives 75.
  return FUseShapeImage ? static_cast<Single>(FShapeImageSize.x) * FShapeScale : FDiameter;
}
void TPaintParam::SetDiameter(Single d) {
  FDiameter = d;
  // The scale is derived so that GetDiameter returns d again: for a picture 200 wide, d = 50 gives
  // 0.25. SetShapeImage refuses an empty size, which keeps the divisor above zero while a picture
  // is in use.
  if (FUseShapeImage) FShapeScale = d / static_cast<Single>(FShapeImageSize.x);
}
Single TPaintParam::GetRadius() const { return GetDiameter() * 0.5f; }
void TPaintParam::SetRadius(Single r) {
  FDiameter = r * 2;
  if (FUseShapeImage) FShapeScale = 2 * r / static_cast<Single>(FShapeImageSize.x);
}

Single TPaintParam::GetRealRadius() const {
  if (!FUseShapeImage) return FDiameter * 0.5f;
  return static_cast<Single>(std::max(FShapeImageSize.x, FShapeImageSize.y)) * FShapeScale * 0.5f;
}
// The smallest radius comes from the longer side at the lowest permitted scale. A 200 by 100
// picture gives 200 * 0.04 / 2 = 4, and GetRealRadiusMax gives 200 * 2.56 / 2 = 256.
Single TPaintParam::GetRealRadiusMin() const {
  if (!FUseShapeImage) return 0.1f;
  return static_cast<Single>(std::max(FShapeImageSize.x, FShapeImageSize.y)) * GetScaleMin() * 0.5f;
}
Single TPaintParam::GetRealRadiusMax() const {
  if (!FUseShapeImage) return 500;
  return static_cast<Single>(std::max(FShapeImageSize.x, FShapeImageSize.y)) * GetScaleMax() * 0.5f;
}
Single TPaintParam::GetScaleMin() const {
  if (!FUseShapeImage) return 0.01f;
  Single lo, hi;
  getShapeImageScaleRange(lo, hi, FShapeImageSize);
  return lo;
}
Single TPaintParam::GetScaleMax() const {
  if (!FUseShapeImage) return 5;
  Single lo, hi;
  getShapeImageScaleRange(lo, hi, FShapeImageSize);
  return hi;
}

// Moves both scales and the diameter together, so that a picture 80 wide at scale 0.5 has
// FDiameter 40.
void TPaintParam::SetShapeImageScale(Single x) {
  if (x == FShapeImageScale) return;
  FShapeImageScale = x;
  FShapeScale = x;
  FDiameter = static_cast<Single>(FShapeImageSize.x) * x;
}

// Comparison ------------------------------------------------------------------------------

bool TPaintParam::isSameParameters(const TPaintParam& o) const {
  // Equal modes come first because the support tests below ask this object alone and apply the
  // answer to both.
  if (FMode != o.FMode) return false;
  auto sup = [&](TPaintParamType t) { return supports(t); };
  if (sup(ppDensity) && FDensity != o.FDensity) return false;
  if (sup(ppSpace) && FSpace != o.FSpace) return false;
  if (sup(ppEffect1) && FEffect1 != o.FEffect1) return false;
  if (sup(ppEffect2) && FEffect2 != o.FEffect2) return false;
  if (sup(ppEffect3) && FEffect3 != o.FEffect3) return false;
  if (sup(ppPrsGamma) && FPrsGamma != o.FPrsGamma) return false;
  if (sup(ppPrsDensity) && FPrsDensity != o.FPrsDensity) return false;
  if (sup(ppPrsRadius) && FPrsRadius != o.FPrsRadius) return false;
  if (sup(ppInterpolateType) && FInterpolateType != o.FInterpolateType) return false;
  if (sup(ppSmoothLevel) && FSmoothLevel != o.FSmoothLevel) return false;
  if (sup(ppAspect) && FAspect != o.FAspect) return false;
  if (sup(ppRotation) && FRotation != o.FRotation) return false;
  if (sup(ppAirMap) && FAirMap != o.FAirMap) return false;
  if (sup(ppFlat) && FFlat != o.FFlat) return false;
  if (sup(ppAdd) && FAdd != o.FAdd) return false;
  if (sup(ppSmoothEdge) && FSmoothEdge != o.FSmoothEdge) return false;
  if (sup(ppDigitize) && FDigitize != o.FDigitize) return false;
  if (sup(ppShapeImage)) {
    if (FUseShapeImage != o.FUseShapeImage) return false;
    // Pictures are matched by id and size, without looking at the pixels. Whoever changes a
    // picture's content must therefore change its id for the difference to show here.
    if (FUseShapeImage && (FShapeId != o.FShapeId || FShapeImageSize != o.FShapeImageSize))
      return false;
  }
  if (sup(ppRadius)) {
    if (FUseShapeImage ? FShapeImageScale != o.FShapeImageScale : FDiameter != o.GetDiameter())
      return false;
  }
  if (sup(ppMinRadius) && FMinRadius != o.FMinRadius) return false;
  if (sup(ppAutoSpace) && FAutoSpace != o.FAutoSpace) return false;
  if (sup(ppAngleDirection) && FAngleDirection != o.FAngleDirection) return false;
  if (sup(ppJitter) &&
      (FDiameterJitter != o.FDiameterJitter || FOpacityJitter != o.FOpacityJitter ||
       FRoundnessJitter != o.FRoundnessJitter || FAngleJitter != o.FAngleJitter ||
       FSprayJitter != o.FSprayJitter))
    return false;
  return true;
}

// Reading ---------------------------------------------------------------------------------

bool TPaintParam::Read(const TPaintParam* o) {
  if (!o) return false;
  // Without this test SetDefaultParam would wipe the source before it is read.
  if (o == this) return true;
  SetDefaultParam(o->FMode);
  FItemName = o->FItemName;
  FDensity = o->FDensity;
  FSpace = o->FSpace;
  FEffect1 = o->FEffect1;
  FEffect2 = o->FEffect2;
  FEffect3 = o->FEffect3;
  FPrsGamma = o->FPrsGamma;
  FPrsDensity = o->FPrsDensity;
  FPrsRadius = o->FPrsRadius;
  FUseGradient = o->FUseGradient;
  FUseTone = o->FUseTone;
  FDiameter = o->FDiameter;
  FMinRadius = o->FMinRadius;
  FWholeDrawRadius = o->FWholeDrawRadius;
  FHiDensityRadius = o->FHiDensityRadius;
  FAspect = o->FAspect;
  FRotation = o->FRotation;
  FAirMap = o->FAirMap;
  FFlat = o->FFlat;
  FAdd = o->FAdd;
  FSmoothEdge = o->FSmoothEdge;
  FDigitize = o->FDigitize;
  FSmoothLevel = o->FSmoothLevel;
  FInterpolateType = o->FInterpolateType;
  FIconImage = o->FIconImage;
  FUserIcon = o->FUserIcon && FIconImage != nullptr;
  FShapeRipmaps = o->FShapeRipmaps;
  FRefRipmaps = o->FRefRipmaps;
  // Sharing the store keeps the raw pointer copied above valid even after the source is destroyed.
  // For a borrowed pyramid there is no store, and its owner must outlive this copy as well.
  FOwnRipmaps = o->FOwnRipmaps;
  FShapeRevision = nextShapeRevision();
  if (o->FUseShapeImage) {
    SetShapeImage(o->FShapeImage.data(), o->FShapeImageSize);
    // Must follow SetShapeImage, which resets this scale to 1.
    FShapeImageScale = o->FShapeImageScale;
  }
  FShapeScale = o->FShapeScale;
  FShapeWidth = o->FShapeWidth;
  FShapeId = o->FShapeId;
  FAutoSpace = o->FAutoSpace;
  FAngleDirection = o->FAngleDirection;
  FDiameterJitter = o->FDiameterJitter;
  FOpacityJitter = o->FOpacityJitter;
  FRoundnessJitter = o->FRoundnessJitter;
  FAngleJitter = o->FAngleJitter;
  FSprayJitter = o->FSprayJitter;
  return true;
}

bool TPaintParam::Read(const TStroke* s) {
  if (!s) return false;
  // Starting from the current mode means that a draw mode for which the mapping writes nothing
  // keeps it.
  TPaintMode m = FMode;
  drawModeToPaintMode(m, s->DrawMode());
  SetDefaultParam(m);
  FDensity = s->getOpaque();
  FEffect1 = s->PenEffect();
  FEffect2 = s->PenEnv();
  FEffect3 = s->PenSpeed();
  FPrsGamma = s->PenGamma();
  FSmoothEdge = s->PenIfEdge();
  FPrsRadius = s->PenIfSize();
  FPrsDensity = s->PenIfTrans();
  // The stroke holds a radius and a percentage: a width of 7.5 becomes diameter 15, and a minimum
  // of 10 becomes 0.1. Write reverses both.
  FDiameter = s->PenWidth() * 2;
  FMinRadius = s->PenMin() / 100;
  FSpace = s->getPenSpacing();
  return true;
}

// Reads the record under the current mode, since none is taken from it; the other settings first
// return to that mode's defaults.
bool TPaintParam::Read(const SPenParamKX2& p) {
  SetDefaultParam(FMode);
  FDensity = p.Opaque;
  FSpace = p.spacing;
  FEffect1 = p.effect;
  FEffect2 = p.env;
  FEffect3 = p.speed;
  FPrsGamma = p.gamma;
  FPrsDensity = p.ifTrans;
  FPrsRadius = p.ifSize;
  FUseGradient = p.useGrad;
  FUseTone = p.useTone;
  FDiameter = p.width * 2;
  FMinRadius = p.min / 100;
  if (supports(ppAirMap))
    FAirMap = airMapToPaintAirMap(static_cast<eAirMap>(
        p.AirMap >= 0 && p.AirMap <= ABMAP_MAX_NUM ? p.AirMap : ABMAP_MAX_NUM));
  else if (supports(ppSmoothEdge))
    FSmoothEdge = p.ifEdge;
  return true;
}

// Changes just the edge and air map settings, with no reset to defaults. Smooth edge takes
// precedence here, whereas the SPenParamKX2 overload tests the air map first.
bool TPaintParam::Read(const TkX2PenAttr& p) {
  if (supports(ppSmoothEdge)) {
    FSmoothEdge = p.SmoothEdge;
    FAirMap = p.SmoothEdge ? pamCircle : pamFlat;
  } else if (supports(ppAirMap)) {
    FAirMap = airMapToPaintAirMap(p.AirMapType);
  }
  return true;
}

// Copies the stroke settings shared by presets and recorded strokes. Smoothing and interpolation
// are left out: the preset reader takes them itself, and a recorded stroke keeps the defaults of
// its mode.
void TPaintParam::readStrokeFields(const SStrokeParam& p) {
  FPrsRadius = p.enbPrsRadius;
  FPrsDensity = p.enbPrsOpaque;
  FWholeDrawRadius = static_cast<Single>(p.everyFreqR);
  FHiDensityRadius = static_cast<Single>(p.highDensityR);
  FAutoSpace = p.autoSpace;
  FAngleDirection = p.angleDirection;
  FDiameterJitter = p.diameterJitter;
  FOpacityJitter = p.opacityJitter;
  FRoundnessJitter = p.roundnessJitter;
  FAngleJitter = p.angleJitter;
  FSprayJitter = p.sprayJitter;
  FDensity = getStrokeParamOpaque(p);
  FSpace = getStrokeParamSpacing(p);
  FPrsGamma = getStrokeParamPrsGamma(p);
}

void TPaintParam::readEffects(const SPenRenderAttr& attr) {
  FEffect1 = getPenRenderEffect(attr, 0);
  FEffect2 = getPenRenderEffect(attr, 1);
  FEffect3 = getPenRenderEffect(attr, 2);
}

bool TPaintParam::Read(const SPenRenderAttr& attr, const SStrokeParam& stroke,
                       const SGradeMapParam& grade, const SPenParam& pen, const SPenAttr& penAttr) {
  // The nib is a local built from the records. That is why readRecorded asks for a copied pyramid:
  // a borrowed one would dangle once this function returns.
  CPenShapeObj shape;
  shape.setData(&grade, &pen, &penAttr);
  return readRecorded(attr, stroke, grade, shape);
}

bool TPaintParam::Read(const CGradeMapObj* grade, CPenShapeObj* shape, const SPenRenderAttr& attr,
                       const SStrokeParam& stroke) {
  if (!grade || !shape) return false;
  return readRecorded(attr, stroke, grade->param(), *shape);
}

bool TPaintParam::readRecorded(const SPenRenderAttr& attr, const SStrokeParam& stroke,
                               const SGradeMapParam& grade, CPenShapeObj& shape) {
  TPaintMode m;
  // The mode is resolved before anything is changed, so an unknown one leaves the object as it
  // was.
  if (!renderAttrToPaintMode(m, attr)) return false;
  SetDefaultParam(m);
  readStrokeFields(stroke);
  readEffects(attr);
  FUserIcon = false;
  FIconImage.reset();
  const bool ok = Read(&shape, false);
  // These three are set again from the given record, because the nib reader may take the air map
  // from the former data and zeroes flat and add at classic levels.
  FAirMap = gradeMapToPaintAirMap(grade.mapType);
  FFlat = getGradeMapParamFlatRate(grade);
  FAdd = getGradeMapParamAddRate(grade);
  return ok;
}

// Takes size, shape and picture from a nib, interpreted by the paint level already in FPaintLevel,
// so the mode must be set beforehand. With refRipmaps the pyramid stays the nib's own, and the nib
// must then outlive this use of it.
bool TPaintParam::Read(CPenShapeObj* shape, bool refRipmaps) {
  if (!shape) return false;
  FDigitize = shape->isAntiOff();
  FMinRadius = getPenParamRadiusMin(shape->penParam);
  FAspect = getPenParamFlatRate(shape->penParam);
  FRotation = getPenParamDegree(shape->penParam);
  // The source of the air map depends on the level: classic ones use the former data, pl4 and pl5
  // the gradation map, and other levels leave the current map in place.
  if (isClassicPaintLevel(FPaintLevel)) {
    TkX2PenAttr former;
    shape->getFormerData(former);
    FAirMap = airMapToPaintAirMap(former.AirMapType);
  } else if (FPaintLevel == pl4 || FPaintLevel == pl5) {
    FAirMap = gradeMapToPaintAirMap(shape->gradMap.mapType);
  }
  FFlat = getGradeMapParamFlatRate(shape->gradMap);
  FAdd = getGradeMapParamAddRate(shape->gradMap);
  FSmoothEdge = false;
  const bool classic = isClassicPaintLevel(FPaintLevel);
  // Classic levels have no use for these shape settings, so the values read above are overwritten
  // with neutral ones. The block has to stay below those assignments.
  if (classic) {
    FAspect = 1;
    FRotation = 0;
    FFlat = 0;
    FAdd = 0;
    FDigitize = true;
  }
  if (shape->hasImage()) {
    const sSize size = shape->imageSize();
    if (classic) {
      // A classic nib keeps only the size of its picture: 40 by 60 at a zoom rate of 50 gives 60 *
      // 50 / 100 = 30, and the picture itself is dropped.
      FDiameter = static_cast<Single>(std::max(size.x, size.y)) *
                  static_cast<Single>(shape->zoomRate) / 100.0f;
      dropShapeImage();
    } else {
      SetShapeImage(shape->shapeCH.get());
      setPyramid(shape->GetImageRipmap(), refRipmaps);
      // The scales follow SetShapeImage, which resets FShapeImageScale to 1, and the diameter
      // comes last because it is computed from them.
      FShapeImageScale = shape->getImageScale();
      FShapeScale = FShapeImageScale;
      FDiameter = static_cast<Single>(size.x) * FShapeScale;
    }
  } else {
    FDiameter = getPenParamDiameter(shape->penParam);
    dropShapeImage();
  }
  FShapeId = shape->Fid;
  return true;
}

// Reads a whole preset. If its data cannot be fetched, the mode's defaults stand in for it. A
// preset without a nib returns false, but by then the mode, name, icon and stroke settings have
// already been replaced.
bool TPaintParam::Read(CPenMethodObj* preset, bool refRipmaps) {
  TPaintMode m;
  if (!getPenMethodPaintMode(m, preset)) return false;
  SetDefaultParam(m);
  FItemName = preset->methodName;
  SPenMethodData d;
  if (preset->getData(d)) {
    FUseGradient = d.renderOpt.enbGrad != 0;
    FUseTone = d.renderOpt.enbTone != 0;
    readStrokeFields(d.strokeParam);
    FSmoothLevel = d.strokeParam.smooth;
    // Any stored type other than iptBSpline is read as linear, while the stroke record writer
    // stores any type other than itLinear as a B-spline.
    FInterpolateType = d.strokeParam.interpolateType == iptBSpline ? itBSpline : itLinear;
    readEffects(d.renderAttr);
  }
  SetIconImage(preset->hasIcon() ? preset->orgIconTC.get() : nullptr);
  return Read(preset->shapeObj.get(), refRipmaps);
}

TPaintParam::TPaintParam(CPenMethodObj* preset, bool& ok) {
  TPaintMode m = pmPencil6;
  ok = getPenMethodPaintMode(m, preset);
  // Runs whether or not the preset is recognised, so the members hold a mode's defaults even when
  // ok comes back false.
  SetDefaultParam(m);
  if (ok) ok = Read(preset, false);
}

// Writing ---------------------------------------------------------------------------------

bool TPaintParam::Write(TStroke* s, bool updateExPaint) const {
  if (!s) return false;
  s->SetDrawMode(paintModeToDrawMode(FMode));
  s->setOpaque(FDensity);
  s->SetPenEffect(FEffect1);
  s->SetPenEnv(FEffect2);
  s->SetPenGamma(FPrsGamma);
  s->SetPenIfEdge(FSmoothEdge);
  s->SetPenIfSize(FPrsRadius);
  s->SetPenIfTrans(FPrsDensity);
  s->SetPenMin(FMinRadius * 100);
  s->setPenSpacing(FSpace);
  s->SetPenSpeed(FEffect3);
  s->SetPenWidth(FDiameter * 0.5f);
  if (supports(ppAirMap))
    s->m_abMap = paintAirMapToAirMap(FAirMap);
  else if (supports(ppSmoothEdge))
    s->SetPenIfEdge(FSmoothEdge);
  if (s->isGradationSupported()) s->switchGradation(FUseGradient, updateExPaint);
  if (s->isScreenToneSupported()) s->switchScreenTone(FUseTone, updateExPaint);
  return true;
}

bool TPaintParam::Write(SStrokeParam& p) const {
  initStrokeParam(p);
  p.enbPrsOpaque = FPrsDensity;
  p.enbPrsRadius = FPrsRadius;
  // Opacity and gamma round to nearest, as the spacing does: a value read back from the
  // record then stores the same number again.
  p.opaque = scaledTrunc(FDensity, 1000.0);
  setStrokeParamSpacing(p, FSpace);
  p.prsGamma = scaledTrunc(FPrsGamma, 100.0);
  p.everyFreqR = scaledTrunc(FWholeDrawRadius, 1.0);
  p.highDensityR = scaledTrunc(FHiDensityRadius, 1.0);
  p.smooth = FSmoothLevel;
  p.interpolateType = FInterpolateType == itLinear ? iptLinear : iptBSpline;
  p.autoSpace = FAutoSpace;
  p.angleDirection = FAngleDirection;
  // The record holds whole numbers, so fractions of a jitter are lost here, whereas the
  // TBrushParam writer keeps them.
  p.diameterJitter = jitterWord(FDiameterJitter);
  p.opacityJitter = jitterWord(FOpacityJitter);
  p.roundnessJitter = jitterWord(FRoundnessJitter);
  p.angleJitter = jitterWord(FAngleJitter);
  p.sprayJitter = jitterWord(FSprayJitter);
  return true;
}

bool TPaintParam::Write(SPenRenderAttr& p) const {
  // A mode with no matching attribute ends the write here, before any effect is stored.
  if (!paintModeToRenderAttr(p, FMode)) return false;
  setPenRenderEffect(p, 0, FEffect1);
  setPenRenderEffect(p, 1, FEffect2);
  setPenRenderEffect(p, 2, FEffect3);
  return true;
}

bool TPaintParam::Write(SPenParam& p) const {
  initPenParam(p, 10);
  setPenParamDiameter(
      p, FUseShapeImage ? FShapeScale * static_cast<Single>(FShapeImageSize.x) : FDiameter);
  setPenParamRadiusMin(p, FMinRadius);
  setPenParamFlatRate(p, FAspect);
  setPenParamDegree(p, FRotation);
  return true;
}

bool TPaintParam::Write(SPenAttr& p) const {
  clearPenAttr(p);
  setPenAttrAntiOff(p, FDigitize);
  return true;
}

// Returns true only when the air map has a gradation map of its own. Otherwise the record still
// gets a usable substitute, but the result is false, which the nib writers treat as a failure.
bool TPaintParam::Write(SGradeMapParam& p) const {
  initGradeMapParam(p);
  setGradeMapParamFlatRate(p, FFlat);
  setGradeMapParamAddRate(p, FAdd);
  if (FAirMap != pamFlat && FAirMap != pamNo && FAirMap <= pamNo) {
    p.mapType = static_cast<eGradeMap>(paintAirMapToGradeMap(FAirMap));
    return true;
  }
  switch (FSupportAirMaps) {
    case pamt2:
      if (FAirMap == pamFlat) {
        p.mapType = GMAP_LINEAR;
        // Replaces the flat rate stored above: a flat map is expressed as a linear one with a flat
        // rate of 0.9.
        setGradeMapParamFlatRate(p, 0.9f);
      } else {
        p.mapType = static_cast<eGradeMap>(paintAirMapToGradeMap(pamNo));
      }
      break;
    case pamtNo:
      // Without air maps the edge setting decides: a smooth edge becomes a circle map, a hard one
      // a linear map with flat rate 0.9.
      if (FSmoothEdge) {
        p.mapType = GMAP_CIRCLE;
      } else {
        p.mapType = GMAP_LINEAR;
        setGradeMapParamFlatRate(p, 0.9f);
      }
      break;
    default:
      p.mapType = GMAP_LINEAR;
      break;
  }
  return false;
}

bool TPaintParam::Write(TkX2PenAttr& p) const {
  // Both fields get a value up front, so a mode supporting neither setting still writes a complete
  // record.
  p.SmoothEdge = false;
  p.AirMapType = ABMAP_FLAT90;
  if (supports(ppSmoothEdge)) {
    p.SmoothEdge = FSmoothEdge;
    p.AirMapType = FSmoothEdge ? ABMAP_CIRCLE : ABMAP_FLAT90;
  } else if (supports(ppAirMap)) {
    p.AirMapType = paintAirMapToAirMap(FAirMap);
  }
  return true;
}

bool TPaintParam::Write(TBrushParam& p) const {
  // Zeroing the record first leaves both colour mixing values at 0 for modes other than water
  // colour.
  std::memset(&p, 0, sizeof p);
  // The target knows three kinds: 0 for pmPencil6, 2 for pmEraser6 and 1 for the rest.
  p.mode = FMode == pmPencil6 ? 0 : (FMode == pmEraser6 ? 2 : 1);
  const bool water = isWaterColour(FMode);
  p.mixColor = TBrushParam::longBool(water);
  if (water) {
    // Effects are percentages here and fractions in the target, so 30 becomes 0.3. Opacity goes
    // the other way, from 0.5 to 50.
    p.colorMixIntensity = FEffect2 * 0.01f;
    p.colorMixInfluence = FEffect3 * 0.01f;
  }
  p.antiAlias = TBrushParam::longBool(!FDigitize);
  p.diameter = FDiameter;
  p.roundness = FAspect;
  p.angle = FRotation;
  p.minimumDiameter = FMinRadius;
  p.hardness = FFlat;
  p.opacity = FDensity * 100;
  p.space = FSpace;
  p.smooth = FSmoothLevel;
  p.pressureGamma = FPrsGamma;
  p.diameterChange = TBrushParam::longBool(FPrsRadius);
  p.opacityChange = TBrushParam::longBool(FPrsDensity);
  p.autoCalcSpace = TBrushParam::longBool(FAutoSpace);
  p.angleDirection = TBrushParam::longBool(FAngleDirection);
  p.diameterJitter = FDiameterJitter;
  p.opacityJitter = FOpacityJitter;
  p.roundnessJitter = FRoundnessJitter;
  p.angleJitter = FAngleJitter;
  // Spray is the one jitter that is rescaled: 50 is written as 0.5, while the other four pass
  // through unchanged.
  p.sprayJitter = FSprayJitter / 100;
  return true;
}

bool TPaintParam::Write(SPenParamKX2& p) const {
  p.Opaque = FDensity;
  p.spacing = FSpace;
  p.effect = FEffect1;
  p.env = FEffect2;
  p.speed = FEffect3;
  p.gamma = FPrsGamma;
  p.ifTrans = FPrsDensity;
  p.ifSize = FPrsRadius;
  p.useGrad = FUseGradient;
  p.useTone = FUseTone;
  p.width = FDiameter * 0.5f;
  p.min = FMinRadius * 100;
  // Only one of AirMap and ifEdge is written, and the record is not cleared first, so the other
  // field keeps whatever the caller put there.
  if (supports(ppAirMap))
    p.AirMap = paintAirMapToAirMap(FAirMap);
  else if (supports(ppSmoothEdge))
    p.ifEdge = FSmoothEdge;
  return true;
}

std::string TPaintParam::GetEffectName(Integer index) const {
  // Starts empty, so an index for which the lookup writes nothing yields an empty name.
  std::string s;
  getPaintModeEffectName(s, FMode, index);
  return s;
}
std::string TPaintParam::GetEffectNameLong(Integer index) const {
  return getPaintModeEffectNameLong(FMode, index);
}
std::string TPaintParam::GetEffectHint(Integer index) const {
  return getPaintModeEffectHint(FMode, index);
}

// Transfers the settings to a nib. With detachRipmaps this object then lets go of its pyramid but
// keeps the packed picture, which is why the method is not const.
bool TPaintParam::Write(CPenShapeObj* shape, bool detachRipmaps, bool refRipmaps) {
  if (!shape) return false;
  // Every record and the picture first: a failure leaves the nib as it was.
  SPenParam pen;
  SPenAttr attr;
  TkX2PenAttr former{};
  SGradeMapParam grade;
  const bool classic = isClassicPaintLevel(FPaintLevel);
  if (!Write(pen) || !Write(attr)) return false;
  if (!(classic ? Write(former) : Write(grade))) return false;
  // A borrowed pyramid can be attached directly, which avoids rebuilding the channel; in other
  // cases the picture is rebuilt from the packed bytes.
  const bool attach = FUseShapeImage && FRefRipmaps && FShapeRipmaps != nullptr;
  std::unique_ptr<TChannel> picture;
  if (FUseShapeImage && !attach) {
    picture = ShapeImageChannel();
    if (!picture) return false;
  }
  if (!FUseShapeImage) shape->clearImage();
  if (classic)
    shape->setData(former, &pen, &attr);
  else
    shape->setData(&grade, &pen, &attr);
  if (FUseShapeImage) {
    const bool done = attach ? shape->attachRipmap(FShapeRipmaps, false, refRipmaps)
                             : shape->setImage(picture.get(), false);
    if (!done) return false;
    if (detachRipmaps) {
      FShapeRevision = nextShapeRevision();
      FShapeRipmaps = nullptr;
      FRefRipmaps = false;
      FOwnRipmaps.reset();
    }
    // The nib stores zoom as a whole percentage. Adding 0.5 before the cast rounds positive values
    // to nearest: 0.256 gives 26.1 and then 26. The finite test and the clamp to one billion
    // either way keep the cast defined for NaN and huge scales.
    const Single zoom = FShapeScale * 100.0f + 0.5f;
    shape->changeZoom(std::isfinite(zoom) ? static_cast<Integer>(std::clamp(zoom, -1e9f, 1e9f))
                                          : 0);
  }
  shape->FreeIcon();
  // Carries the id over, so that settings read back from this nib match these in isSameParameters.
  shape->__setID(FShapeId);
  return true;
}

// Updates a nib's settings without replacing its picture. Both sides must have one and the level
// must not be classic, otherwise false is returned and the nib is unchanged. The two pictures are
// not compared, so the caller must know that they are the same.
bool TPaintParam::WriteKeepingPicture(CPenShapeObj* shape) const {
  if (!shape || !FUseShapeImage || !shape->hasImage() || isClassicPaintLevel(FPaintLevel))
    return false;
  SPenParam pen;
  SPenAttr attr;
  SGradeMapParam grade;
  if (!Write(pen) || !Write(attr) || !Write(grade)) return false;
  shape->setDataOnly(&grade, &pen, &attr);
  const Single zoom = FShapeScale * 100.0f + 0.5f;
  shape->changeZoom(std::isfinite(zoom) ? static_cast<Integer>(std::clamp(zoom, -1e9f, 1e9f)) : 0);
  shape->FreeIcon();
  shape->__setID(FShapeId);
  return true;
}

// Writes the nib first, then the attributes and stroke data. A nib attached here stays with the
// preset even if a later step fails.
bool TPaintParam::Write(CPenMethodObj* preset) {
  if (!preset) return false;
  SPenRenderAttr attr;
  SStrokeParam stroke;
  // A preset without a nib of its own gets one.
  if (!preset->shapeObj) preset->attachShape(std::make_unique<CPenShapeObj>());
  // The nib gets its own pyramid rather than a reference, and this object releases its own
  // afterwards.
  if (!Write(preset->shapeObj.get(), true, false) || !Write(attr) || !Write(stroke)) return false;
  const SPenRenderOpt opt{static_cast<Byte>(FUseGradient), static_cast<Byte>(FUseTone)};
  const bool ok = preset->setData(&attr, &opt, &stroke);
  // Icon and name change only once the data has been accepted. Passing null when there is no user
  // icon removes the preset's claim to one.
  if (ok) {
    preset->setIcon(FUserIcon ? FIconImage.get() : nullptr);
    preset->methodName = FItemName;
  }
  return ok;
}

}  // namespace vg
