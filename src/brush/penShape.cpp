/*
 * Holds one pen nib: its grade, pen and attribute records and, for an image nib, a grey picture
 * with its zoom and a pyramid of reduced copies. Pictures enter through attachImage or
 * attachRipmap, which check and copy first, then drop the old picture, set the size and zoom, and
 * take a new identity. The pyramid is either borrowed from the caller or owned, and an owned one
 * can be built on first request. Plain setData switches the nib back to the standard type but
 * leaves a loaded picture in memory.
 */
#include "brush/penShape.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/TrueCnvs.h"
#include "core/channel.h"

namespace vg {

namespace {

constexpr Single kStandardRadius = 10;

// Shared by all nibs; relaxed order is enough because only the uniqueness of each number matters.
// The first nib gets 1.
std::atomic<Integer> g_nibIdentity{0};

Integer nextNibIdentity() { return g_nibIdentity.fetch_add(1, std::memory_order_relaxed) + 1; }

// The validity test must come first, since the sizes are read through the pointer. Sides above
// zero also protect the divisions in nibZoomRange.
bool usablePicture(const TChannel* c) {
  return validChannel(c) && c->Width() > 0 && c->Height() > 0 && c->Width() <= kNibImageMaxSide &&
         c->Height() <= kNibImageMaxSide;
}

}  // namespace

// Limits in percent: the shorter side may shrink to about 4 pixels and the longer grow to about
// 2048, within 1 to 500. A 100 by 50 picture gives 8 to 500. Both sides must be above zero.
sRange nibZoomRange(Integer w, Integer h) {
  const Integer longer = std::max(w, h), shorter = std::min(w, h);
  sRange r{400 / shorter, 204800 / longer};
  if (r.min < 2) r.min = 1;
  if (r.max > 499) r.max = 500;
  return r;
}

// Starts from the defaults, so the delegating constructors can pass null for a record and keep its
// default.
CPenShapeObj::CPenShapeObj() : Fid(nextNibIdentity()) {
  initGradeMapParam(gradMap);
  initPenParam(penParam, kStandardRadius);
  clearPenAttr(penAttr);
}

CPenShapeObj::CPenShapeObj(const SGradeMapParam* map, const SPenParam* param, const SPenAttr* attr)
    : CPenShapeObj() {
  setData(map, param, attr);
}

CPenShapeObj::CPenShapeObj(const SPenShapeData& data) : CPenShapeObj() { setData(data); }

CPenShapeObj::~CPenShapeObj() = default;

// The copy keeps the source's identity and shares a borrowed pyramid, but an owned pyramid is not
// copied; MakeRipmap builds it again when needed.
CPenShapeObj::CPenShapeObj(const CPenShapeObj& o)
    : enable(o.enable),
      shapeType(o.shapeType),
      Fid(o.Fid),
      gradMap(o.gradMap),
      penParam(o.penParam),
      penAttr(o.penAttr),
      formerAttr(o.formerAttr),
      Fname(o.Fname),
      zoomRng(o.zoomRng),
      zoomRate(o.zoomRate),
      shapeScale(o.shapeScale),
      imageRadius(o.imageRadius),
      FRipmapRef(o.FRipmapRef) {
  if (validChannel(o.shapeCH.get())) {
    shapeCH = std::make_unique<TChannel>(*o.shapeCH);
    // If the picture could not be duplicated, the copy falls back to the standard nib.
    if (!validChannel(shapeCH.get())) {
      shapeCH.reset();
      shapeType = pstStd;
    }
  }
}

Integer CPenShapeObj::setNewID() { return __setID(nextNibIdentity()); }

// Answers the identity that was replaced.
Integer CPenShapeObj::__setID(Integer id) {
  const Integer old = Fid;
  Fid = id;
  return old;
}

// Frees an owned pyramid but only forgets a borrowed one, which belongs to the caller.
void CPenShapeObj::dropPyramid() {
  FRipmapStore.reset();
  FRipmapRef = nullptr;
}

// Leaves shapeType alone, so callers set it afterwards. With nothing loaded it returns early and
// the zoom fields stay as they are.
void CPenShapeObj::dropImage() {
  if (!shapeCH && !hasRipmap()) return;
  dropPyramid();
  shapeCH.reset();
  FreeIcon();
  zoomRng = {100, 100};
  zoomRate = 100;
  imageRadius = 0;
}

void CPenShapeObj::takePictureSize(Integer w, Integer h, bool init) {
  imageRadius = std::max(w, h);
  zoomRng = nibZoomRange(w, h);
  // Starts at 100 percent unless the limits forbid it: a 3 by 3 picture has a minimum of 133 and
  // starts there.
  zoomRate = std::clamp(100, zoomRng.min, zoomRng.max);
  // With init the whole pen record is reset; otherwise only the radius follows the zoom, stored as
  // percent times 100, so 100 percent is 10000.
  if (init)
    initPenParam(penParam, static_cast<Single>(zoomRate));
  else
    penParam.radius = zoomRate * 100;
  setNewID();
}

bool CPenShapeObj::attachImage(std::unique_ptr<TChannel> image, bool init) {
  // Refused before anything is dropped, so a failed call leaves the current nib intact.
  if (!usablePicture(image.get())) return false;
  dropImage();
  shapeType = pstImage;
  shapeCH = std::move(image);
  takePictureSize(shapeCH->Width(), shapeCH->Height(), init);
  return true;
}

bool CPenShapeObj::attachRipmap(const TNibRipmap* pyramid, bool init, bool reference) {
  if (pyramid == nullptr || pyramid->empty() || (*pyramid)[0].empty() ||
      !usablePicture((*pyramid)[0][0]))
    return false;
  // The same pyramid is already attached, so zoom and identity are kept. Going on would also free
  // the owned pyramid that the argument points into.
  if (hasImage() && ((FRipmapRef != nullptr && FRipmapRef == pyramid) ||
                     (FRipmapStore && &FRipmapStore->levels() == pyramid))) {
    shapeType = pstImage;
    return true;
  }
  // Both copies are made before dropImage, so a failure leaves the old picture in place.
  std::unique_ptr<TNibRipmapStore> copy;
  if (!reference) {
    copy = std::make_unique<TNibRipmapStore>();
    if (!copy->assignCopy(*pyramid)) return false;
  }
  // The full-size picture is copied even when the pyramid is borrowed; shapeCH is owned in both
  // cases.
  auto picture = std::make_unique<TChannel>(*(*pyramid)[0][0]);
  if (!validChannel(picture.get())) return false;
  dropImage();
  shapeType = pstImage;
  // A borrowed pyramid must outlive its use here, because only its address is kept.
  shapeCH = std::move(picture);
  if (reference)
    FRipmapRef = pyramid;
  else
    FRipmapStore = std::move(copy);
  takePictureSize(shapeCH->Width(), shapeCH->Height(), init);
  return true;
}

bool CPenShapeObj::changeZoom(Integer zoom) {
  // False also means the zoom was already set, not just that it was refused. The identity does not
  // change with the zoom.
  if (!hasImage() || zoom == zoomRate || zoom < zoomRng.min || zoom > zoomRng.max) return false;
  zoomRate = zoom;
  penParam.radius = zoom * 100;
  return true;
}

void CPenShapeObj::clearImage() {
  dropImage();
  SPenParam p;
  initPenParam(p, kStandardRadius);
  // Passing null keeps the grade map and attributes; the call also returns the nib to the standard
  // type and enables it.
  setData(nullptr, &p, nullptr);
}

bool CPenShapeObj::copy(const CPenShapeObj& source) {
  if (!source.enable) return false;
  if (source.hasImage()) {
    // The order matters: setData makes the nib standard, setImage turns it back into an image nib
    // but resets the zoom, and changeZoom then restores the source's zoom.
    const bool set = setData(&source.gradMap, &source.penParam, &source.penAttr);
    const bool image = setImage(source.shapeCH.get(), false);
    changeZoom(source.zoomRate);
    return set && image;
  }
  dropImage();
  const bool set = setData(&source.gradMap, &source.penParam, &source.penAttr);
  formerAttr = source.formerAttr;
  return set;
}

bool CPenShapeObj::getData(SPenShapeData& out) const {
  // A disabled nib leaves the caller's record untouched.
  if (enable) {
    out.map = gradMap;
    out.param = penParam;
    out.attr = penAttr;
  }
  return enable;
}

bool CPenShapeObj::getFormerData(TkX2PenAttr& out) const {
  // Written even when the answer is false, as it is for an image nib.
  out = formerAttr;
  return enable && shapeType == pstStd;
}

bool CPenShapeObj::MakeRipmap() {
  if (!hasImage()) return false;
  if (hasRipmap()) return true;
  // The vg:: prefix is needed because the member of the same name hides the free function.
  FRipmapStore = vg::MakeRipmap(*shapeCH);
  return FRipmapStore != nullptr;
}

const TNibRipmap* CPenShapeObj::GetImageRipmap() {
  if (!MakeRipmap()) return nullptr;
  // A borrowed pyramid comes first. The returned pointer is good only until the picture is dropped
  // or replaced.
  if (FRipmapRef != nullptr) return FRipmapRef;
  return &FRipmapStore->levels();
}

Single CPenShapeObj::GetRealDiameter() const {
  // The longer side times the zoom: 200 by 80 at 50 percent gives 100.
  if (hasImage())
    return static_cast<Single>(std::max(shapeCH->Width(), shapeCH->Height())) *
           static_cast<Single>(zoomRate) / 100.0f;
  return 2.0f * getRadiusSingle();
}

bool CPenShapeObj::setRadiusSingle(Single r) {
  const Single old = getRadiusSingle();
  setPenParamRadius(penParam, r);
  // The scale is relative to the picture's width, so radius 50 on a width of 200 gives 0.25;
  // zoomRate is not touched.
  if (hasImage()) shapeScale = r / static_cast<Single>(shapeCH->Width());
  return getRadiusSingle() != old;
}

// Both tests are needed, since setData can change the type while the picture stays loaded.
bool CPenShapeObj::hasImage() const { return shapeType == pstImage && validChannel(shapeCH.get()); }

bool CPenShapeObj::setAntiOff(bool off) {
  const bool was = isAntiOff();
  setPenAttrAntiOff(penAttr, off);
  return was != isAntiOff();
}

bool CPenShapeObj::setGradeMapType(eGradeMap type) {
  if (gradMap.mapType == type) return false;
  gradMap.mapType = type;
  return true;
}

bool CPenShapeObj::setData(const SGradeMapParam* map, const SPenParam* param,
                           const SPenAttr* attr) {
  enable = true;
  // Unlike setDataOnly, this also resets the type, even when every argument is null.
  shapeType = pstStd;
  return setDataOnly(map, param, attr);
}

bool CPenShapeObj::setDataOnly(const SGradeMapParam* map, const SPenParam* param,
                               const SPenAttr* attr) {
  if (map) gradMap = *map;
  if (param) penParam = *param;
  if (attr) penAttr = *attr;
  return true;
}

bool CPenShapeObj::setData(const TkX2PenAttr& former, const SPenParam* param,
                           const SPenAttr* attr) {
  formerAttr = former;
  return setData(nullptr, param, attr);
}

// Copies the channel, so the caller keeps its own and may free it.
bool CPenShapeObj::setImage(const TChannel* channel, bool init) {
  if (!usablePicture(channel)) return false;
  auto copy = std::make_unique<TChannel>(*channel);
  if (!validChannel(copy.get())) return false;
  return attachImage(std::move(copy), init);
}

bool CPenShapeObj::setImage(const TMTC* image) {
  if (image == nullptr || !image->isEnable()) return false;
  // Colour is reduced to luma, since the nib keeps one channel.
  auto luma = std::make_unique<TChannel>(image->Width(), image->Height());
  if (!validChannel(luma.get()) || !image->lumaToChannel(luma.get())) return false;
  return attachImage(std::move(luma), true);
}

void CPenShapeObj::ConvertToNewAirMapType() {
  // Round top with zero rates is the base result. It stands when SmoothEdge is set and for air map
  // types without a case below.
  gradMap.mapType = GMAP_ROUNDTOP;
  gradMap.flatRate = 0;
  gradMap.addRate = 0;
  if (formerAttr.SmoothEdge != 0) return;
  switch (formerAttr.AirMapType) {
    case ABMAP_FLAT90:
      gradMap.flatRate = 1000;
      break;
    case ABMAP_CIRCLE:
      gradMap.mapType = GMAP_CIRCLE;
      break;
    case ABMAP_ROUNDTOP:
      break;
    case ABMAP_LINEAR:
      gradMap.mapType = GMAP_LINEAR;
      break;
    case ABMAP_PINTOP:
      gradMap.mapType = GMAP_PINTOP;
      break;
    default:
      break;
  }
}

sSize CPenShapeObj::imageSize() const {
  // Looks at the picture alone, not the nib type, so it still gives a size after setData has made
  // the nib standard.
  return validChannel(shapeCH.get()) ? sSize{shapeCH->Width(), shapeCH->Height()} : sSize{};
}

}  // namespace vg
