// The command table against the rows of modes, marker classes and modifier keys, and the marker
// relations.
#include "transform/transformCommandTable.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace vg {
namespace {

// One row per mode and class, one column per shift state (csNone .. csShiftCtrlAlt).
const char* const kRows[12] = {
    "Scale ScaleAnchor Scale ScaleAnchor ScaleProportionally ScaleAnchorProportionally "
    "ScaleProportionally ScaleAnchorProportionally",
    "Scale ScaleAnchor Scale ScaleAnchor ScaleProportionally ScaleAnchorProportionally "
    "ScaleProportionally ScaleAnchorProportionally",
    "Rotate Rotate Rotate Rotate Rotate Rotate Rotate Rotate",
    "Rotate Rotate Rotate Rotate Rotate Rotate Rotate Rotate",
    "Skew SkewSymmetry Skew SkewSymmetry Skew Perspective Skew Perspective",
    "Skew SkewAnchor Skew SkewAnchor Skew SkewAnchor Skew SkewAnchor",
    "Perspective Perspective Perspective Perspective Perspective Perspective Perspective "
    "Perspective",
    "Skew SkewAnchor Skew SkewAnchor Skew SkewAnchor Skew SkewAnchor",
    "Distort DistortSymmetry Distort DistortSymmetry Skew Perspective Skew Perspective",
    "Distort DistortAnchor Distort DistortAnchor Skew SkewAnchor Skew SkewAnchor",
    "Scale ScaleAnchor Distort DistortSymmetry ScaleProportionally ScaleAnchorProportionally Skew "
    "Perspective",
    "Scale ScaleAnchor Distort DistortAnchor Scale ScaleAnchor Skew SkewAnchor",
};

// The expected words are turned into commands by the map, whose at() throws for an unknown name,
// so a misspelt row fails instead of matching by chance.
TEST(TransformCommandTable, NinetySixBytesMatchTheRows) {
  const std::map<std::string, eTransformCommand> name = {
      {"Scale", tcScale},
      {"ScaleProportionally", tcScaleProportionally},
      {"ScaleAnchor", tcScaleAnchor},
      {"ScaleAnchorProportionally", tcScaleAnchorProportionally},
      {"Rotate", tcRotate},
      {"Skew", tcSkew},
      {"SkewSymmetry", tcSkewSymmetry},
      {"SkewAnchor", tcSkewAnchor},
      {"Perspective", tcPerspective},
      {"Distort", tcDistort},
      {"DistortSymmetry", tcDistortSymmetry},
      {"DistortAnchor", tcDistortAnchor}};
  // Six modes times two marker classes times eight shift states, one byte each. The loops below
  // rely on this layout.
  static_assert(sizeof(kTransformCommandTable) == 96);
  for (Integer row = 0; row < 12; ++row) {
    // Words are split at blanks, so a row spread over several literals needs a blank at each join;
    // otherwise two names would run together.
    std::istringstream in(kRows[row]);
    for (Integer shift = 0; shift < 8; ++shift) {
      std::string w;
      in >> w;
      // Row 5 with shift 3 is index 43, SkewAnchor, and the same entry is reached as mode 2, class
      // 1.
      ASSERT_EQ(kTransformCommandTable[row * 8 + shift], name.at(w)) << row << " " << shift;
      EXPECT_EQ(commandTableEntry(row / 2, row % 2, shift), name.at(w));
    }
  }
  // One step past the end of each argument. Without a check of each one, (0, 0, 8) would slip into
  // index 8, the next row, and return tcScale.
  EXPECT_EQ(commandTableEntry(6, 0, 0), tcDoNothing);
  EXPECT_EQ(commandTableEntry(0, 2, 0), tcDoNothing);
  EXPECT_EQ(commandTableEntry(0, 0, 8), tcDoNothing);
}

TEST(TransformCommandTable, MarkerRelations) {
  for (Integer m = 0; m <= mtNone; ++m) {
    const auto t = static_cast<eMarkerType>(m);
    const eMarkerType s = getSymmetricMarker(t);
    // The first eight markers are the corners and sides. Going to the opposite one twice leads
    // back, and a corner stays a corner and a side a side.
    if (m < 8) {
      EXPECT_EQ(getSymmetricMarker(s), t);
      EXPECT_NE(s, t);
      EXPECT_EQ(getMarkerClass(s), getMarkerClass(t));
    } else {
      EXPECT_EQ(s, mtNone);
    }
  }
  EXPECT_EQ(getSymmetricMarker(mtTopLeft), mtBottomRight);
  EXPECT_EQ(getSymmetricMarker(mtRight), mtLeft);
  // The two functions give a side's corners in opposite order, here right before left and below
  // left before right, so they cannot be swapped for each other.
  EXPECT_EQ(getSideCorners(mtBottom), std::make_pair(mtBottomRight, mtBottomLeft));
  EXPECT_EQ(getSideCorners(mtTopRight), std::make_pair(mtTopLeft, mtBottomRight));
  EXPECT_EQ(getAdjacentCorners(mtBottom), std::make_pair(mtBottomLeft, mtBottomRight));
  EXPECT_EQ(getAdjacentCorners(mtBottomRight), std::make_pair(mtTopRight, mtBottomLeft));
  // One entry per marker up to and including mtNone. The command table has rows for classes 0 and
  // 1 only, the corners and the sides.
  const Integer classes[13] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 5, 3, 4, 5};
  for (Integer m = 0; m <= mtNone; ++m)
    EXPECT_EQ(getMarkerClass(static_cast<eMarkerType>(m)), classes[m]);
}

}  // namespace
}  // namespace vg
