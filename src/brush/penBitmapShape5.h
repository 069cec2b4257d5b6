// The version-5 image nib: the nib picture scaled to the zoom, turned by the nib angle,
// squeezed by the flattening and area-sampled (finer for small nibs) into a map of ink
// coverage times the grade density at each cell's distance from the centre; the renderer reads
// the cell under each pixel centre of a dab.
#pragma once

#include <vector>

#include "brush/gradeMap5.h"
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
  // Refills the map at the nib's current zoom.
  bool makeShape();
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
};

}  // namespace vg
