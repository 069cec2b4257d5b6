// CPolygonFiller: a polygon filled row by row through the fill manager, sampled at row
// centres with an active-edge list (the even-odd rule: edges are filled in pairs by x).
#pragma once

#include <vector>

#include "document/fillMngr.h"

namespace vg {

class CPolygonFiller : public CFillMngr {
 public:
  CPolygonFiller(TPaper* APaper, TStroke* AStroke, TEditMode AEditMode, bool AAntiAlias,
                 bool AClipToSelection, Integer ALayerIndex = -1);
  // False for fewer than 3 points, a non-finite point, a polygon outside the clip or arrays
  // that cannot be allocated.
  bool initPolygonFill(const TPointF* APoints, Integer ACount);
  Integer polygonFill(CDibCore* ATarget);

 private:
  // An active edge: x at the row centre, dx per row, and the index of its first vertex.
  struct SEdge {
    Single x;
    Single dx;
    std::int32_t key;
  };
  static_assert(sizeof(SEdge) == 12);
  void addEdge(Integer AFrom, Integer ATo, Integer ARow);
  void removeEdge(Integer AKey);

  sRange xRng{};
  Integer nump = 0;
  Integer nact = 0;
  std::vector<std::int32_t> idxYArray;
  std::vector<TPointF> fPosArray;
  std::vector<SEdge> edgeArray;
  Single FMinY = 0, FMaxY = 0;
};

}  // namespace vg
