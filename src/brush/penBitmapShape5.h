// The version-5 image nib: the nib picture scaled to the zoom, turned by the nib angle,
// squeezed by the flattening and area-sampled (finer for small nibs) into a map of ink
// coverage times the grade density at each cell's distance from the centre; the renderer reads
// the cell under each pixel centre of a dab.
#pragma once

#include <array>
#include <vector>

#include "brush/gradeMap5.h"
#include "brush/nibPictureCopy.h"
#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

class CPenShapeObj;

class CPenBitmapShape5 {
 public:
  explicit CPenBitmapShape5(const CGradeMapObj5* map) : FMapObj(map) {}

  // Builds the map for an enabled image nib; unless forced, answers at once when it is built
  // for the same nib, zoom, flattening and angle.
  bool buildImage(CPenShapeObj* shape, bool force);
  bool setupSize(fixp halfW, fixp halfH, bool turn);
  Integer calcRate() const;
  // Refills the map at the nib's current zoom. A stroke whose size follows the pressure asks
  // for the same few zooms again and again, and every stroke again; makeShape keeps the maps it
  // made (within a budget) and copies a kept one back when the zoom, the map's geometry, the
  // nib picture and the grade table are those it was made with (the picture's bytes are
  // compared in buildImage; another picture since then makes plain maps). makeShapePlain always
  // samples the picture; the two give the same cells.
  bool makeShape();
  bool makeShapePlain();
  // The cell under the 16.16 offset (dx, dy) of a pixel centre from the dab centre; 0 outside.
  Integer getCenterValue(fixp dx, fixp dy) const;

  bool enabled() const { return FEnable; }
  sSize rotateRect() const { return FRotateRect; }
  sSize rotateSize() const { return FRotateSize; }
  sSize shapeSize() const { return FShapeSize; }
  TPoint center() const { return FCenter; }
  Integer rate() const { return FRate; }
  Integer cell(Integer x, Integer y) const {
    return FPenShapeArray[static_cast<std::size_t>(y) * static_cast<std::size_t>(FShapeSize.x) +
                          static_cast<std::size_t>(x)];
  }

 private:
  bool FEnable = false;
  fixp FRadius = 0;
  Integer FFlatRate = 100;
  Integer FDegree = 0;
  Single FRadian = 0;
  fixp FSin = 0, FCos = 65536;
  sSize FBitmapRect{}, FRotateRect{};
  TPoint FCenter{};
  sRect FPenRect{};
  const CGradeMapObj5* FMapObj;
  CPenShapeObj* FShapeObj = nullptr;
  Integer FShapeId = 0, FZoom = 0;
  std::vector<Integer> FPenShapeArray;
  Integer FRate = 1;
  sSize FRotateSize{}, FShapeSize{};

  struct SKeptMap {
    Integer zoom = 0;
    std::array<Integer, 12> geometry{};
    std::vector<Integer> grade, cells;
  };
  std::array<Integer, 12> geometry() const;
  // Drops the kept maps unless the nib picture holds the bytes they were made from.
  void checkKeptPicture();
  // Most recently used last.
  std::vector<SKeptMap> FKept;
  std::size_t FKeptCells = 0;
  // The picture the kept maps were made from.
  CNibPictureCopy FKeptPicture;
  const void* FKeptPictureAt = nullptr;
};

}  // namespace vg
