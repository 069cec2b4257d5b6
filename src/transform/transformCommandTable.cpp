/*
 * Answers which command a drag on a given marker means and which other markers that drag concerns.
 * A marker is first reduced to a class; classes 0 and 1, corners and edges, select a row of the
 * command table, and the modifier state selects the column. The pair tables are indexed directly
 * by marker value, so they depend on the order of the enum, which is checked when compiling.
 * Nothing here holds changing state.
 */
#include "transform/transformCommandTable.h"

namespace vg {

Integer getMarkerClass(eMarkerType m) {
  switch (m) {
    case mtTopLeft:
    case mtTopRight:
    case mtBottomRight:
    case mtBottomLeft:
      return 0;
    case mtTop:
    case mtRight:
    case mtBottom:
    case mtLeft:
      return 1;
    case mtAnchor:
      return 2;
    case mtInnerBoundary:
      return 3;
    case mtOuterBoundary:
      return 4;
    default:
      return 5;
  }
}

// For corners and edges the relation is mutual: applying it twice gives the marker back. For other
// markers the result is mtNone, so test the class before using it as an index.
eMarkerType getSymmetricMarker(eMarkerType m) {
  switch (m) {
    case mtTopLeft:
      return mtBottomRight;
    case mtBottomRight:
      return mtTopLeft;
    case mtTopRight:
      return mtBottomLeft;
    case mtBottomLeft:
      return mtTopRight;
    case mtTop:
      return mtBottom;
    case mtBottom:
      return mtTop;
    case mtRight:
      return mtLeft;
    case mtLeft:
      return mtRight;
    default:
      return mtNone;
  }
}

// clang-format off
namespace {
// The lookups go by row position and never read m; it is there for the compile-time check of the
// order.
struct MarkerPairRow { eMarkerType m, first, second; };
// For a corner, first is the neighbour along the top or bottom side and second the one along the
// left or right side. calcSkewDelta relies on this to tell its two directions apart.
constexpr MarkerPairRow kSideCorners[8] = {
  {mtTopLeft,     mtTopRight,    mtBottomLeft},
  {mtTopRight,    mtTopLeft,     mtBottomRight},
  {mtBottomRight, mtBottomLeft,  mtTopRight},
  {mtBottomLeft,  mtBottomRight, mtTopLeft},
  {mtTop,         mtTopLeft,     mtTopRight},
  {mtRight,       mtTopRight,    mtBottomRight},
  {mtBottom,      mtBottomRight, mtBottomLeft},
  {mtLeft,        mtBottomLeft,  mtTopLeft},
};
// Corners have the reverse order here: first lies across the left or right side. moveCornerPoint
// needs this to pair each neighbour with the right vanishing point.
constexpr MarkerPairRow kAdjacentCorners[8] = {
  {mtTopLeft,     mtBottomLeft,  mtTopRight},
  {mtTopRight,    mtBottomRight, mtTopLeft},
  {mtBottomRight, mtTopRight,    mtBottomLeft},
  {mtBottomLeft,  mtTopLeft,     mtBottomRight},
  {mtTop,         mtTopLeft,     mtTopRight},
  {mtRight,       mtTopRight,    mtBottomRight},
  {mtBottom,      mtBottomLeft,  mtBottomRight},
  {mtLeft,        mtTopLeft,     mtBottomLeft},
};
constexpr bool rowsInOrder(const MarkerPairRow (&t)[8]) {
  for (Integer i = 0; i < 8; ++i)
    if (t[i].m != i) return false;
  return true;
}
// If the enum values of the corners and edges stop being 0 to 7 in this order, the build fails
// instead of the lookups returning wrong neighbours.
static_assert(rowsInOrder(kSideCorners) && rowsInOrder(kAdjacentCorners));

constexpr Byte S = tcScale, SP = tcScaleProportionally, SA = tcScaleAnchor,
               SAP = tcScaleAnchorProportionally, R = tcRotate, K = tcSkew, KS = tcSkewSymmetry,
               KA = tcSkewAnchor, P = tcPerspective, D = tcDistort, DS = tcDistortSymmetry,
               DA = tcDistortAnchor;
}  // namespace

// Columns: csNone, csAlt, csCtrl, csCtrlAlt, csShift, csShiftAlt, csShiftCtrl, csShiftCtrlAlt.
const std::array<Byte, 96> kTransformCommandTable = {
  S,  SA, S,  SA, SP, SAP, SP, SAP,  // tmScale, corner
  S,  SA, S,  SA, SP, SAP, SP, SAP,  // tmScale, edge
  R,  R,  R,  R,  R,  R,   R,  R,    // tmRotate, corner
  R,  R,  R,  R,  R,  R,   R,  R,    // tmRotate, edge
  K,  KS, K,  KS, K,  P,   K,  P,    // tmSkew, corner
  K,  KA, K,  KA, K,  KA,  K,  KA,   // tmSkew, edge
  P,  P,  P,  P,  P,  P,   P,  P,    // tmPerspective, corner
  K,  KA, K,  KA, K,  KA,  K,  KA,   // tmPerspective, edge
  D,  DS, D,  DS, K,  P,   K,  P,    // tmDistort, corner
  D,  DA, D,  DA, K,  KA,  K,  KA,   // tmDistort, edge
  S,  SA, D,  DS, SP, SAP, K,  P,    // tmFreeTransform, corner
  S,  SA, D,  DA, S,  SA,  K,  KA,   // tmFreeTransform, edge
};
// clang-format on

std::pair<eMarkerType, eMarkerType> getSideCorners(eMarkerType m) {
  if (m >= 8) return {mtNone, mtNone};
  return {kSideCorners[m].first, kSideCorners[m].second};
}

std::pair<eMarkerType, eMarkerType> getAdjacentCorners(eMarkerType m) {
  if (m >= 8) return {mtNone, mtNone};
  return {kAdjacentCorners[m].first, kAdjacentCorners[m].second};
}

eTransformCommand commandTableEntry(Integer mode, Integer markerClass, Integer shift) {
  // Classes 2 to 5 are turned away as well, so the anchor and the boundaries get no command from
  // this table.
  if (mode < 0 || mode >= kTransformModeCount || markerClass < 0 || markerClass > 1 || shift < 0 ||
      shift >= kCommandShiftCount)
    return tcDoNothing;
  // Each mode takes 16 bytes, 8 per class. Mode 2, class 0 and shift state 5 give index 37, the
  // sixth entry of the fifth row, which is P.
  return static_cast<eTransformCommand>(
      kTransformCommandTable[mode * 16 + markerClass * 8 + shift]);
}

}  // namespace vg
