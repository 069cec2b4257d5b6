#include "core/modedef.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vg {
namespace {

TEST(ModeDef, FileFormatTypeFromExtension) {
  struct Case {
    std::string_view name;
    frmtType want;
  };
  // clang-format off
  const Case cases[] = {
      {"picture.PNG", frmtPNG},
      {"picture.jpeg", frmtJPEG},
      {"a.JPG", frmtJPEG},
      {"a.Jpe", frmtJPEG},
      {"x.wpb", frmtWPB},
      {"x.dud", frmtDUD},
      {"x.KXI", frmtKXI},
      {"x.zvs", frmtZVS},
      {"x.zv6", frmtZV6},
      {"x.zv5", frmtZV5},
      {"x.qne", frmtZV5},
      {"x.zv4", frmtZV4},
      {"x.QA4", frmtZV4},
      {"x.zv3", frmtZV3},
      {"x.qa3", frmtZV3},
      {"x.bmp", frmtBMP},
      {"x.psd", frmtPSD},
      {"/home/u/絵.png", frmtPNG},
      {"C:\\work\\scan.bmp", frmtBMP},
      {"dir/.png", frmtPNG},  // the extension starts at the last dot
      // Unknown kinds.
      {"", frmtUnknown},
      {"noext", frmtUnknown},
      {"archive.tar.gz", frmtUnknown},
      {"picture.png.bak", frmtUnknown},
      {"picture.pngx", frmtUnknown},
      {"picture.", frmtUnknown},
      {"picture.png ", frmtUnknown},
      {"preset.pmt", frmtUnknown},  // preset kinds are never produced here
      {"set.zts", frmtUnknown},
      // The only dot lies in a folder name.
      {"/home/u/replay.zvs/drawing", frmtUnknown},
      {"C:\\old.kxi\\drawing", frmtUnknown},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(getFileFormatType(c.name), c.want) << c.name;
}

TEST(ModeDef, AnchorGridIndex) {
  // The enumeration runs column by column, the grid row by row.
  const Integer want[pgtMaxNum] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
  for (int p = 0; p < pgtMaxNum; ++p)
    EXPECT_EQ(pgTypeToGridIndex(static_cast<pgType>(p)), want[p]) << p;
  EXPECT_EQ(pgTypeToGridIndex(pgtC), 4);
}

// Documents and recordings store these numbers.
TEST(ModeDef, StoredNumberingIsFixed) {
  static_assert(sizeof(frmtType) == 1 && sizeof(TLayerMode) == 1 && sizeof(eSYSMODE) == 1);
  EXPECT_EQ(frmtPSD, 12);
  EXPECT_EQ(frmtZTS, 17);
  EXPECT_EQ(LM_STD, 3);
  EXPECT_EQ(LM_SUBNEG, 18);
  EXPECT_EQ(LM_PASSTHROUGH, 22);
  EXPECT_EQ(LM_MAX_NUM, 23);
  EXPECT_EQ(ltSetEnd, 3);
  EXPECT_EQ(DM_LIGHTEN, 8);
  EXPECT_EQ(SYSMODE_RULER, 10);
  EXPECT_EQ(DRAGMODE_MOVE_LAYERMASK, 9);
  EXPECT_EQ(DRAWMODE_CURVE, 5);
  EXPECT_EQ(ABMAP_PINTOP, 4);
  EXPECT_EQ(PAINT_LEVEL_kX6, 4);
  EXPECT_EQ(cmdRot180Ex, 8);
  EXPECT_EQ(pgtBR, 8);
}

}  // namespace
}  // namespace vg
