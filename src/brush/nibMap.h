// The nib maps of the version-4 renderer: for every sample position of the current nib, its
// normalised distance from the nib's centre (radius map), the share of a pixel placed there
// inside the nib's outline (area map) and the ink density through the nib's profile (data
// map). Round, flattened and turned, and image nibs; rebuilt only when size, shape or angle
// change. Samples are finer than pixels (rate 1 to 5 per pixel) so fractional dabs stay
// smooth. Positions, lengths and cells are 16.16.
#pragma once

#include <array>
#include <vector>

#include "brush/gradeMap.h"
#include "brush/nibPictureCopy.h"
#include "core/dynArray.h"
#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

class CPenShapeObj;

// A radius 10 px and more rounded down to 1/2 px, 3 px and more to 1/4 px, else to 1/8 px,
// at least 1/16 px.
fixp quantizeRadius(fixp r);
// Samples per pixel for a map whose larger side is m pixels.
Integer chooseNibMapRate(Integer m);
// Share (16.16) of the box of half sizes hw, hh centred at (x, y) inside the circle of radius R
// about the origin, the rim taken as the straight line at distance R across the direction of
// (x, y); d is the distance of (x, y) from the origin.
Integer pixelCoverage(fixp x, fixp y, fixp d, fixp hw, fixp hh, fixp R);

// The largest nib radius the maps take.
inline constexpr fixp kMaxNibMapRadius = 512 * 65536;

class CPenShape {
 public:
  // Maps of a round nib of raw radius 10 (1/16 px after quantisation); map is not owned.
  explicit CPenShape(const CGradeMapObj* map);
  ~CPenShape();
  CPenShape(const CPenShape&) = delete;
  CPenShape& operator=(const CPenShape&) = delete;

  bool switchAreaMap(bool sw);
  bool switchRadiusMap(bool sw);
  bool switchGradeMap(bool sw);
  // The data map again from the radius and area maps (after the profile changed).
  void updateGradeMap();
  // False for a radius over 512 px (the previous maps stay) or when the maps cannot be had.
  bool buildRound(fixp r);
  bool buildEllipse(fixp r, Integer flt, Integer deg);
  // A round or elliptic nib at the sub-pixel position (x, y), one cell per pixel.
  bool makeCircleMap(fixp x, fixp y, fixp r, bool dirX);
  bool makeEllipseMap(fixp x, fixp y, fixp r, Integer flt, Integer deg, bool dirX);
  // An image nib at its zoom, flattening and angle. A stroke whose size follows the pressure
  // asks for the same few zooms again and again: buildImage keeps the radius and area maps it
  // sampled (within a budget) and copies them back when the zoom, flattening, angle, map layout
  // and the nib picture's bytes are those they were made with. buildImagePlain always samples
  // the picture; the two give the same maps.
  bool buildImage(const CPenShapeObj* nib, bool force);
  bool buildImagePlain(const CPenShapeObj* nib, bool force);
  // The density of the pixel whose centre lies (dx, dy) from the nib's centre; 0 off the map.
  Integer getValueCenter(fixp dx, fixp dy) const {
    return isMapReady() ? valueCenterReady(dx, dy) : 0;
  }
  // The maps are allocated at their size (getValueCenter answers 0 for every pixel without).
  bool isMapReady() const;
  // getValueCenter once isMapReady has answered true.
  Integer valueCenterReady(fixp dx, fixp dy) const {
    const Int64 cx = ((Int64(dx) + center.x) * rate) >> 16;
    const Int64 cy = ((Int64(dy) + center.y) * rate) >> 16;
    if (cx < 0 || cy < 0 || cx >= zsize.x || cy >= zsize.y) return 0;
    return static_cast<const Integer*>(dataAry.ptr)[std::size_t(cy) * zsize.x + std::size_t(cx)];
  }

  bool isEnable() const { return enable; }
  bool isEnbRadiusMap() const { return enbRadiusMap; }
  bool isEnbAreaMap() const { return enbAreaMap; }
  bool isEnbGradeMap() const { return enbGradeMap; }
  sSize ShapeSize() const { return szR; }
  Integer getRate() const { return rate; }
  sSize mapPixels() const { return isize; }
  sSize mapCells() const { return zsize; }
  TPoint getCenter() const { return center; }
  fixp getRadius() const { return radius; }
  const Integer* radiusCells() const { return static_cast<const Integer*>(shapeAry.ptr); }
  const Integer* areaCells() const { return static_cast<const Integer*>(areaAry.ptr); }
  const Integer* dataCells() const { return static_cast<const Integer*>(dataAry.ptr); }

 private:
  bool setupSize(fixp hx, fixp hy, bool turned);
  void setAngle(Integer deg);
  bool setupEllipse(fixp r, Integer flt, Integer deg);
  void buildRoundMaps();
  void buildEllipseMaps();
  bool buildImageWith(const CPenShapeObj* nib, bool force, bool keep);
  bool buildImageMaps();
  bool buildDataMap();
  // The radius and area maps of an image nib as sampled for one zoom, flattening, angle and
  // layout (the nib picture is the one in keptPicture).
  struct SKeptImageMaps {
    std::array<Integer, 12> key{};
    std::vector<Integer> rad, area;
  };
  std::array<Integer, 12> imageMapKey() const;
  bool takeKeptImageMaps();
  void keepImageMaps();
  void resetRadiusMap();
  void resetAreaMap();
  bool makeShapeMap(fixp x, fixp y, fixp r, bool dirX, bool ellipse);
  fixp cellOffsetX(Integer j) const;
  fixp cellOffsetY(Integer i) const;

  bool enable = false;
  bool enbRadiusMap = true;
  bool enbAreaMap = false;
  bool enbGradeMap = true;
  fixp radius = 0;
  Integer flatrate = 100;
  Integer degree = 0;
  Single radian = 0;
  fixp fsin = 0, fcos = 65536;
  sSize szR, szRreq;
  TPoint center;
  sRect penRect;
  const CGradeMapObj* mapObj;
  const CPenShapeObj* shapeObj = nullptr;
  Integer shapeId = 0;
  SDynArray2D shapeAry, areaAry, dataAry;
  Integer rate = 1;
  sSize isize, zsize;
  SEllipseParam elps{};
  // Most recently used last.
  std::vector<SKeptImageMaps> keptMaps;
  std::size_t keptCells = 0;
  // The picture the kept maps were sampled from.
  CNibPictureCopy keptPicture;
};

}  // namespace vg
