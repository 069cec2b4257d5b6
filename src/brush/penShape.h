// A nib preset as the brush engine reads and writes it: enabled flag, standard (round) or
// image nib, identity, name, the grade map, pen parameters and attributes of the newer engines,
// the version-2 attribute pair of the classic ones, the image nib's picture (dark bytes are
// ink), its zoom and its mip-map pyramid. The nib sets build on it.
#pragma once

#include <memory>
#include <string>

#include "brush/gradeMap.h"
#include "brush/nibRipmap.h"
#include "brush/penParam.h"
#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

class TChannel;
class TMTC;

enum ePenShapeType : Byte { pstStd = 0, pstImage = 1, pstMaxNum = 2 };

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

// The largest side of a nib picture the nib and its file reader accept.
inline constexpr Integer kNibImageMaxSide = 10000;

class CPenShapeObj {
 public:
  // A disabled standard nib of radius 10 px with a new identity.
  CPenShapeObj();
  // The same, then setData with the records.
  CPenShapeObj(const SGradeMapParam* map, const SPenParam* param, const SPenAttr* attr);
  explicit CPenShapeObj(const SPenShapeData& data);
  ~CPenShapeObj();
  // A copy owns its own picture and keeps the identity (the event player's stored nibs); a
  // referenced pyramid stays referenced, an owned one is rebuilt on first use.
  CPenShapeObj(const CPenShapeObj& other);
  CPenShapeObj& operator=(const CPenShapeObj&) = delete;

  Integer ID() const { return Fid; }
  // A new identity from the counter of the run (the first nib made gets 1); returns the
  // previous one.
  Integer setNewID();
  // Sets the identity; returns the previous one.
  Integer __setID(Integer id);
  const std::string& Name() const { return Fname; }
  void setName(const std::string& name) { Fname = name; }

  // Takes the picture as an image nib: the zoom range from its sides (min 400 div the shorter,
  // 1 below 2; max 204800 div the longer, 500 above 499), the zoom 100 clamped into it, and with
  // init the pen parameters of a radius of that zoom, else only the raw radius; a new identity.
  // False, nothing changed, for a picture without pixels or with a side above 10000.
  bool attachImage(std::unique_ptr<TChannel> image, bool init);
  // Makes the nib an image nib whose pyramid is the given one (its first level the picture):
  // referenced (not owned) with reference, else copied level by level; zoom and pen parameters
  // as attachImage; a new identity. True at once when it is the pyramid held already. False,
  // nothing changed, for an empty pyramid or a failed copy.
  bool attachRipmap(const TNibRipmap* pyramid, bool init, bool reference);
  // An image nib whose zoom changes to a value inside zoomRng stores it and sets the raw pen
  // radius to zoom × 100; true when it changed.
  bool changeZoom(Integer zoom);
  // Drops the picture and pyramid; an enabled standard nib of radius 10 px.
  void clearImage();
  // Copies an enabled nib's records, picture (a copy), zoom and attribute pair; the name,
  // identity and pyramid stay this nib's own (a picture makes a new identity). False for a
  // disabled source.
  bool copy(const CPenShapeObj& source);
  // Frees the cached icon graphics (the nib lists draw them again).
  void FreeIcon() { ++FIconGeneration; }
  Integer iconGeneration() const { return FIconGeneration; }
  // The three records when the nib is enabled; returns the enabled state.
  bool getData(SPenShapeData& out) const;
  // The version-2 attribute pair; true when the nib is enabled and a standard nib.
  bool getFormerData(TkX2PenAttr& out) const;
  // The image nib's pyramid, built first when missing; nil without a picture or when it cannot
  // be built. Owned by the nib (or by whom the nib references it from).
  const TNibRipmap* GetImageRipmap();
  // Builds the pyramid when missing: false without a picture or when it cannot be built.
  bool MakeRipmap();
  bool hasRipmap() const { return FRipmapRef != nullptr || FRipmapStore != nullptr; }
  // The pyramid when it exists (never built here); nil otherwise.
  const TNibRipmap* currentRipmap() const {
    return FRipmapRef != nullptr ? FRipmapRef : FRipmapStore ? &FRipmapStore->levels() : nullptr;
  }
  // The zoom as a factor.
  Single getImageScale() const { return static_cast<Single>(zoomRate) / 100.0f; }
  // An image nib: the longer picture side × zoom / 100; a standard nib: twice the radius.
  Single GetRealDiameter() const;
  Single GetRealRadius() const { return GetRealDiameter() / 2.0f; }
  Single getRadiusSingle() const { return getPenParamRadius(penParam); }
  Integer getRadiusIntX100() const { return penParam.radius; }
  Single getRadiusMinSingle() const { return getPenParamRadiusMin(penParam); }
  // Stores r pixels as the radius (r × 100 + 0.5, truncated); an image nib's shapeScale
  // becomes r / picture width. True when the radius in pixels changed.
  bool setRadiusSingle(Single r);
  bool hasImage() const;
  bool hasZoom() const { return hasImage(); }
  bool isEnable() const { return enable; }
  ePenShapeType getShapeType() const { return shapeType; }
  Integer getZoomRate() const { return zoomRate; }
  bool isAntiOff() const { return isPenAttrAntiOff(penAttr); }
  // True when the value changed.
  bool setAntiOff(bool off);
  bool setGradeMapType(eGradeMap type);
  // An enabled standard nib; the records given (nil: kept) are copied. True.
  bool setData(const SGradeMapParam* map, const SPenParam* param, const SPenAttr* attr);
  bool setData(const TkX2PenAttr& former, const SPenParam* param, const SPenAttr* attr);
  bool setData(const SPenShapeData& data) { return setData(&data.map, &data.param, &data.attr); }
  // Copies the records given and nothing else. True.
  bool setDataOnly(const SGradeMapParam* map, const SPenParam* param, const SPenAttr* attr);
  void setFormerData(const TkX2PenAttr& pair) { formerAttr = pair; }
  // Attaches a copy of the channel as the picture (attachImage). False when no copy could be
  // made or attachImage refuses it.
  bool setImage(const TChannel* channel, bool init);
  // The luma of each pixel as the picture, with init.
  bool setImage(const TMTC* image);
  // The version-2 pair as a density profile: round-top without flat and add, or by the air map
  // when the smooth edge is off.
  void ConvertToNewAirMapType();
  // The picture's size (0 × 0 without one).
  sSize imageSize() const;

  bool enable = false;
  ePenShapeType shapeType = pstStd;
  Integer Fid = 0;
  SGradeMapParam gradMap{};
  SPenParam penParam{};
  SPenAttr penAttr{};
  TkX2PenAttr formerAttr{ABMAP_FLAT90, 0};
  std::string Fname;
  sRange zoomRng{100, 100};
  Integer zoomRate = 100;
  std::unique_ptr<TChannel> shapeCH;
  Single shapeScale = 1;
  // The longer side of the picture in pixels (0 without one).
  Integer imageRadius = 0;

 private:
  // Drops the picture and pyramid, frees the icons and resets the zoom; the kind stays.
  void dropImage();
  void dropPyramid();
  // Zoom range, zoom and pen parameters of a new picture of that size; a new identity.
  void takePictureSize(Integer w, Integer h, bool init);

  std::unique_ptr<TNibRipmapStore> FRipmapStore;
  const TNibRipmap* FRipmapRef = nullptr;
  Integer FIconGeneration = 0;
};

// The zoom range of a picture of that size (sides above 0).
sRange nibZoomRange(Integer w, Integer h);

}  // namespace vg
