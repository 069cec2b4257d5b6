// A nib preset as the brush engine reads and writes it: enabled flag, standard (round) or
// image nib, identity, the grade map, pen parameters and attributes of the newer engines, the
// version-2 attribute pair of the classic ones, the image nib's picture (dark bytes are ink),
// its zoom and its mip-map pyramid. The nib preset lists build on it.
#pragma once

#include <memory>

#include "brush/gradeMap.h"
#include "brush/nibRipmap.h"
#include "brush/penParam.h"
#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

class TChannel;

enum ePenShapeType : Byte { pstStd = 0, pstImage = 1 };

#pragma pack(push, 1)
// The nib's records as nib sets and events store them.
struct SPenShapeData {
  SGradeMapParam map;
  SPenParam param;
  SPenAttr attr;
};
#pragma pack(pop)
static_assert(sizeof(SPenShapeData) == 29);
static_assert(offsetof(SPenShapeData, param) == 9);
static_assert(offsetof(SPenShapeData, attr) == 25);

class CPenShapeObj {
 public:
  // A disabled standard nib of radius 10 px.
  CPenShapeObj();
  ~CPenShapeObj();
  // A copy owns its own picture; a referenced pyramid stays referenced, an owned one is rebuilt
  // on first use.
  CPenShapeObj(const CPenShapeObj& other);
  CPenShapeObj& operator=(const CPenShapeObj&) = delete;

  // Sets the identity; returns the previous one.
  Integer __setID(Integer id);
  // Makes the nib an image nib whose picture is the pyramid's first level and whose pyramid is
  // that one: referenced (not owned) with reference, else copied level by level. With init the
  // zoom becomes 100. False, nothing changed, for an empty pyramid or a failed copy.
  bool attachRipmap(const TNibRipmap* pyramid, bool init, bool reference);
  // An image nib whose zoom changes to a value inside zoomRng stores it and sets the raw pen
  // radius to zoom × 100; true when it changed.
  bool changeZoom(Integer zoom);
  // Drops the picture and pyramid; a standard nib of radius 10 px.
  void clearImage();
  // Frees the cached icon graphics (the preset lists draw them again).
  void FreeIcon() { ++FIconGeneration; }
  Integer iconGeneration() const { return FIconGeneration; }
  // The version-2 attribute pair; true when the nib is enabled and a standard nib.
  bool getFormerData(TkX2PenAttr& out) const;
  // The image nib's pyramid, built first when missing; nil without a picture or when it cannot
  // be built. Owned by the nib (or by whom the nib references it from).
  const TNibRipmap* GetImageRipmap();
  // The zoom as a factor.
  Single getImageScale() const { return static_cast<Single>(zoomRate) / 100.0f; }
  // Half the nib's real diameter: the larger picture side × scale for an image nib.
  Single GetRealRadius() const;
  bool hasImage() const;
  bool isAntiOff() const { return isPenAttrAntiOff(penAttr); }
  // An enabled standard nib; the records given (nil: kept) are copied. True.
  bool setData(const SGradeMapParam* map, const SPenParam* param, const SPenAttr* attr);
  bool setData(const TkX2PenAttr& former, const SPenParam* param, const SPenAttr* attr);
  // Attaches a copy of the channel as the picture (an image nib); with init the zoom becomes
  // 100. False only when no copy could be made.
  bool setImage(const TChannel* channel, bool init);
  // The picture's size (0 × 0 without one).
  sSize imageSize() const;

  bool enable = false;
  ePenShapeType shapeType = pstStd;
  Integer Fid = 0;
  SGradeMapParam gradMap{};
  SPenParam penParam{};
  SPenAttr penAttr{};
  TkX2PenAttr formerAttr{ABMAP_FLAT90, 0};
  sRange zoomRng{1, 500};
  Integer zoomRate = 100;
  std::unique_ptr<TChannel> shapeCH;
  Integer imageRadius = 0;

 private:
  void dropPyramid();

  std::unique_ptr<TNibRipmapStore> FRipmapStore;
  const TNibRipmap* FRipmapRef = nullptr;
  Integer FIconGeneration = 0;
};

}  // namespace vg
