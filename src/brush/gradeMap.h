// Grade maps: the density profile of a round nib from its centre to its rim as a lookup table,
// and the 16.16 fixed-point rasterisers of circles and turned ellipses (coverage per pixel and
// normalised distance per pixel) from which the nib maps are built.
#pragma once

#include <cstddef>

#include "core/dynArray.h"
#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

class TMTC;

enum eGradeMap : Byte {
  GMAP_CIRCLE,
  GMAP_SQUARE,
  GMAP_ROUNDTOP,
  GMAP_LINEAR,
  GMAP_GAMMA,
  GMAP_PINTOP,
  GMAP_MAX_NUM,
};

#pragma pack(push, 1)
struct SGradeMapParam {
  eGradeMap mapType;
  Integer flatRate;  // thousandths of the radius at full density, 0..1000
  Integer addRate;   // thousandths: density floor, 0..1000
};
#pragma pack(pop)
static_assert(sizeof(SGradeMapParam) == 9);
static_assert(offsetof(SGradeMapParam, addRate) == 5);

// Full density 255.0 in 16.16.
constexpr Integer kGradeMapFull = 255 * 65536;

void initGradeMapParam(SGradeMapParam& p);
bool isSameGradeMapParam(const SGradeMapParam& a, const SGradeMapParam& b);
Single getGradeMapParamFlatRate(const SGradeMapParam& p);
Single getGradeMapParamAddRate(const SGradeMapParam& p);
// Store Trunc(x × 1000 + 0.5) clamped to 0..1000; return the previous value / 1000.
Single setGradeMapParamFlatRate(SGradeMapParam& p, Single x);
Single setGradeMapParamAddRate(SGradeMapParam& p, Single x);
Integer getGradeMapParamFlatPercent(const SGradeMapParam& p);
Integer getGradeMapParamAddPercent(const SGradeMapParam& p);

// The profile f(x) of a kind, x from 0 (end of the flat core) to 1 (rim); kinds outside the
// enumeration are linear.
Single gradeMapProfile(Byte mapType, Single x);

// A profile as two tables of 16.16 densities: by normalised distance and by normalised squared
// distance from the centre (entry i stands for i / mapMaxIdx).
class CGradeMapObj {
 public:
  explicit CGradeMapObj(Integer entries);
  ~CGradeMapObj();
  CGradeMapObj(const CGradeMapObj&) = delete;
  CGradeMapObj& operator=(const CGradeMapObj&) = delete;

  bool start(Integer entries);
  const Integer* getMapTable() const { return static_cast<const Integer*>(mapAry.ptr); }
  const Integer* getSqMapTable() const { return static_cast<const Integer*>(sqMapAry.ptr); }
  bool buildMap();
  // Rebuilds only when p differs from the current profile; true when it changed.
  bool setParam(const SGradeMapParam& p);
  const SGradeMapParam& param() const { return mapParam; }
  Integer maxIndex() const { return mapMaxIdx; }
  bool isEnabled() const { return enable; }
  // Draws the profile as vertical lines standing on the box's bottom row, the rim at the left
  // and the centre in the middle, mirrored when the box width is even.
  bool makeImage(TMTC& tc, Cardinal colour);
  bool makeImage(TMTC& tc, sBox box, Cardinal colour);

 private:
  void release();

  bool enable = false;
  SDynArray mapAry;
  SDynArray sqMapAry;
  SGradeMapParam mapParam{};
  Integer mapMaxIdx = 0;
};

// A turned ellipse: major semi-axis a, minor b = a × Flat, in pixels; AA·x² + BB·x·y + CC·y²
// = DD about its centre; w, h the half sides of its bounding box.
struct SEllipseParam {
  Single a, b, rad, sn, cn, AA, BB, CC, DD, det, w, h, IR, Flat, IFlat;
};

// ---- Rasterisers. Positions are 16.16; out points at a cell, step is the distance between
// the cells of a span, n the number of cells left from out. Cells are 16.16 coverage
// (area maps) or normalised distance (radius maps). Each answers the cells written.

Integer coverSpan(fixp x0, fixp x1, Integer weight, Integer* out, Integer step, Integer n);
Integer coverCircleChord(fixp cx, Single halfChordSq, Integer weight, Integer* row, Integer ofs,
                         Integer step, Integer n);
// rect = (cx − rx, cy − ry, cx + rx, cy + ry) in 16.16; cols and rows: first and last pixel
// touched (x = first, y = last).
void getEllipseBounds(fixp cx, fixp cy, fixp rx, fixp ry, TRect& rect, TPoint& cols, TPoint& rows);
void makeCircleAreaMapRows(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy, fixp r,
                           TPoint& centre);
void makeCircleAreaMapCols(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy, fixp r,
                           TPoint& centre);
fixp calcRadiusRatio(fixp dx, Single dySq, Single invR);
Integer radiusSpan(fixp c, fixp x0, fixp x1, Single dySq, Single invR, Integer* out, Integer step,
                   Integer n);
Integer radiusCircleChord(fixp cx, Single halfChordSq, Single dySq, Single invR, Integer* row,
                          Integer ofs, Integer step, Integer n);
void makeCircleRadiusMap(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy, fixp r,
                         bool byRows, TPoint& centre);
bool calcEllipseChord(fixp dy, const SEllipseParam& param, Single quad, Single invTwoQuad, fixp& x0,
                      fixp& x1);
Integer coverEllipseChord(fixp cx, fixp x0, fixp x1, Integer weight, Integer* row, Integer ofs,
                          Integer step, Integer n);
void makeEllipseAreaMapRows(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy,
                            const SEllipseParam& param, TPoint& centre);
void makeEllipseAreaMapCols(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy,
                            const SEllipseParam& param, TPoint& centre);
fixp calcEllipseRadiusRatio(fixp dx, fixp dy, const SEllipseParam& param);
Integer ellipseRadiusSpan(fixp s0, fixp x1, fixp dy, const SEllipseParam& param, Integer* out,
                          Integer step, Integer n);
Integer radiusEllipseChord(fixp cx, fixp dy, fixp x0, fixp x1, const SEllipseParam& param,
                           Integer* row, Integer ofs, Integer step, Integer n);
void makeEllipseRadiusMap(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy,
                          const SEllipseParam& param, bool byRows, TPoint& centre);

}  // namespace vg
