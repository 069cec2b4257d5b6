// Event codes: names, glyphs and the packet and legacy mappings.
#include "events/eventCode.h"

#include <gtest/gtest.h>

#include "events/eventSource.h"
#include "events/packetTable.h"

namespace vg {
namespace {

TEST(EventCode, PacketsMapToTheirOperation) {
  // A packet is known by its group and code together, and several pairs may share one operation:
  // code 67 gives the Gaussian blur in groups 32, 33 and 38, while the same code in group 36 gives
  // ecNop. Pairs without an operation of their own also come back as ecNop, as 82, 0 does.
  struct Case {
    Byte group, code;
    TEventCode ec;
  };
  // clang-format off
  const Case cases[] = {
    {2, 254, ecEvent_Begin}, {2, 255, ecEvent_End}, {2, 0, ecImage_Create_New},
    {2, 8, ecImage_Create_New}, {2, 11, ecNop}, {2, 49, ecImage_Transform_Rotate_270},
    {17, 0, ecLayer_Draw_Stroke}, {18, 200, ecLayer_Draw_Stroke}, {0, 1, ecNop}, {1, 17, ecNop},
    {8, 1, ecNop}, {82, 0, ecNop}, {3, 0, ecNop},
    {4, 0, ecLayer_Create_New}, {4, 177, ecLayer_Create_New}, {4, 150, ecLayer_Transform_Rotate_270_Layer},
    {4, 137, ecNop}, {5, 13, ecLayer_Delete_Link}, {6, 11, ecLayer_Figure_Polygon},
    {7, 16, ecLayerset_Create}, {10, 11, ecLayer_Create_Split}, {10, 22, ecNop},
    {10, 33, ecMask_Transform_Free}, {12, 5, ecImage_Create_Open}, {13, 33, ecMask_Paste_New},
    {14, 1, ecNop}, {14, 40, ecRuler_Opt_Circle2},
    {33, 67, ecLayer_Filter_Blur_GaussianBlur}, {38, 67, ecLayer_Filter_Blur_GaussianBlur},
    {32, 67, ecLayer_Filter_Blur_GaussianBlur}, {35, 128, ecLayer_Filter_Chromatic_Aberration},
    {36, 67, ecNop}, {34, 5, ecNop}, {38, 99, ecLayer_Transform_Floor2},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(packetToEventCode(c.group, c.code), c.ec) << int(c.group) << ", " << int(c.code);
}

TEST(EventCode, NamesGlyphsAndLegacyOpcodes) {
  // An empty name is a valid answer and not an error: ecNop has none, and neither do these two
  // real operations.
  EXPECT_EQ(getEventCodeName(ecImage_Property_Size2), u"");
  EXPECT_EQ(getEventCodeName(ecNop), u"");
  EXPECT_EQ(getEventCodeName(ecLayer_Transform_Scale_Layer2), u"");
  EXPECT_EQ(getEventCodeName(ecVisibility_Selection_Walkants), u"選択範囲の境界線");
  EXPECT_EQ(getEventCodeResId(ecEvent_Undo), 65131);
  // The class is coarser than the code and is not shared by all codes of one family: the two ruler
  // codes below give 50 and 97.
  EXPECT_EQ(getEventCodeClass(ecLayer_Draw_Stroke), 22);
  EXPECT_EQ(getEventCodeClass(ecLayer_Property_LinkLevel_Up), 104);
  EXPECT_EQ(getEventCodeClass(ecRuler_Create_New), 50);
  EXPECT_EQ(getEventCodeClass(ecRuler_Opt_Circle2), 97);
  EXPECT_EQ(getEventCodeClass(ecLayer_Filter_Median), 92);
  // Old opcodes also map many to one: 0, 4 and 305 are all strokes. Values without a counterpart,
  // here 5 and 262, give ecNop.
  const std::pair<Word, TEventCode> legacy[] = {{0, ecLayer_Draw_Stroke},
                                                {4, ecLayer_Draw_Stroke},
                                                {305, ecLayer_Draw_Stroke},
                                                {277, ecLayer_Property_Visibility},
                                                {304, ecLayer_Figure_Polygon},
                                                {520, ecImage_Create_New},
                                                {0xFFFF, ecEvent_End},
                                                {5, ecNop},
                                                {262, ecNop}};
  for (auto [op, ec] : legacy) EXPECT_EQ(legacyOpToEventCode(op), ec) << op;
}

TEST(EventCode, SharedRecordBuilders) {
  SEvFilterComplex h;
  initFilterComplexHeader(h, 3, 0xFFFF, 300, 300);
  EXPECT_EQ(h.layer, 3);
  EXPECT_EQ(h.select, 0xFFFF);
  // 300 times 300 is 90000, which is more than a Word holds; 90000 - 65536 leaves 24464 in the
  // record.
  EXPECT_EQ(h.allLen, Word(90000 & 0xFFFF)) << "the product wraps at 16 bits";
  SGradAttr a;
  a.gradType = gtGrade;
  a.gradMap = gmReturn;
  a.gradRep = grEndless;
  // The count is wider than the record's 16-bit field on purpose: the upper part is cut off and
  // 0x2345 stays.
  a.gradRepCnt = 0x12345;
  SEvGradType g;
  initGradTypeStatus(g, a, 48);
  EXPECT_EQ(g.kind, 2);
  EXPECT_EQ(g.repCnt, 0x2345);
  EXPECT_EQ(g.slotlen, 48);
  EXPECT_EQ(g.res0, 0);
}

}  // namespace
}  // namespace vg
