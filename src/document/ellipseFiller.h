// CEllipseFiller: an ellipse filled row by row through the fill manager. The ellipse is the
// one of the rectangle of two points (its left, right and top middles); its rows come from the
// three-point ellipse (rotEllipse.h), computed row by row where the clip needs them.
#pragma once

#include "document/fillMngr.h"
#include "document/rotEllipse.h"

namespace vg {

class CEllipseFiller : public CFillMngr {
 public:
  // AVersion 0 takes the edge slopes from the clipped box (as recordings of that version
  // hold them); 1 and later from the whole box.
  CEllipseFiller(TPaper* APaper, TStroke* AStroke, Integer AVersion, TEditMode AEditMode,
                 bool AAntiAlias, bool AClipToSelection, Integer ALayerIndex = -1);
  // False for an invalid or non-finite ellipse, one outside the clip, or an edge array that
  // cannot be allocated.
  bool initEllipseFill(TPointF AP0, TPointF AP1);
  Integer ellipseFill(CDibCore* ATarget);

 private:
  void setEllipseSlopes();

  Integer version;
  sBox fillBoxNC{};
  TPointF pos0{}, pos1{}, pos2{};
  sFRange rngX{};
  SRotEllipse re{};
  Integer dots = 0;
  // The first and last rows that have points.
  Integer FFirstRow = 0, FLastRow = -1;
};

}  // namespace vg
