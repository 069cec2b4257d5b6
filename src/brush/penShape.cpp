#include "brush/penShape.h"

#include <algorithm>

#include "core/channel.h"

namespace vg {

namespace {
constexpr Single kStandardRadius = 10;
}  // namespace

CPenShapeObj::CPenShapeObj() {
  initGradeMapParam(gradMap);
  initPenParam(penParam, kStandardRadius);
  clearPenAttr(penAttr);
}

CPenShapeObj::~CPenShapeObj() = default;

CPenShapeObj::CPenShapeObj(const CPenShapeObj& o)
    : enable(o.enable),
      shapeType(o.shapeType),
      Fid(o.Fid),
      gradMap(o.gradMap),
      penParam(o.penParam),
      penAttr(o.penAttr),
      formerAttr(o.formerAttr),
      zoomRng(o.zoomRng),
      zoomRate(o.zoomRate),
      imageRadius(o.imageRadius),
      FRipmapRef(o.FRipmapRef) {
  if (validChannel(o.shapeCH.get())) {
    shapeCH = std::make_unique<TChannel>(*o.shapeCH);
    if (!validChannel(shapeCH.get())) {
      shapeCH.reset();
      shapeType = pstStd;
    }
  }
}

Integer CPenShapeObj::__setID(Integer id) {
  const Integer old = Fid;
  Fid = id;
  return old;
}

void CPenShapeObj::dropPyramid() {
  FRipmapStore.reset();
  FRipmapRef = nullptr;
}

bool CPenShapeObj::attachRipmap(const TNibRipmap* pyramid, bool init, bool reference) {
  if (pyramid == nullptr || pyramid->empty() || (*pyramid)[0].empty() ||
      !validChannel((*pyramid)[0][0]))
    return false;
  std::unique_ptr<TNibRipmapStore> copy;
  if (!reference) {
    copy = std::make_unique<TNibRipmapStore>();
    if (!copy->assignCopy(*pyramid)) return false;
  }
  auto picture = std::make_unique<TChannel>(*(*pyramid)[0][0]);
  if (!validChannel(picture.get())) return false;
  dropPyramid();
  shapeCH = std::move(picture);
  if (reference)
    FRipmapRef = pyramid;
  else
    FRipmapStore = std::move(copy);
  shapeType = pstImage;
  imageRadius = std::max(shapeCH->Width(), shapeCH->Height()) / 2;
  if (init) zoomRate = 100;
  return true;
}

bool CPenShapeObj::changeZoom(Integer zoom) {
  if (!hasImage() || zoom == zoomRate || zoom < zoomRng.min || zoom > zoomRng.max) return false;
  zoomRate = zoom;
  penParam.radius = zoom * 100;
  return true;
}

void CPenShapeObj::clearImage() {
  dropPyramid();
  shapeCH.reset();
  imageRadius = 0;
  shapeType = pstStd;
  initPenParam(penParam, kStandardRadius);
}

bool CPenShapeObj::getFormerData(TkX2PenAttr& out) const {
  out = formerAttr;
  return enable && shapeType == pstStd;
}

const TNibRipmap* CPenShapeObj::GetImageRipmap() {
  if (!hasImage()) return nullptr;
  if (FRipmapRef != nullptr) return FRipmapRef;
  if (!FRipmapStore) FRipmapStore = MakeRipmap(*shapeCH);
  return FRipmapStore ? &FRipmapStore->levels() : nullptr;
}

Single CPenShapeObj::GetRealRadius() const {
  if (hasImage())
    return static_cast<Single>(std::max(shapeCH->Width(), shapeCH->Height())) * getImageScale() *
           0.5f;
  return getPenParamDiameter(penParam) * 0.5f;
}

bool CPenShapeObj::hasImage() const { return shapeType == pstImage && validChannel(shapeCH.get()); }

bool CPenShapeObj::setData(const SGradeMapParam* map, const SPenParam* param,
                           const SPenAttr* attr) {
  enable = true;
  shapeType = pstStd;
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

bool CPenShapeObj::setImage(const TChannel* channel, bool init) {
  if (!validChannel(channel)) return false;
  auto copy = std::make_unique<TChannel>(*channel);
  if (!validChannel(copy.get())) return false;
  dropPyramid();
  shapeCH = std::move(copy);
  shapeType = pstImage;
  imageRadius = std::max(shapeCH->Width(), shapeCH->Height()) / 2;
  if (init) zoomRate = 100;
  return true;
}

sSize CPenShapeObj::imageSize() const {
  return validChannel(shapeCH.get()) ? sSize{shapeCH->Width(), shapeCH->Height()} : sSize{};
}

}  // namespace vg
