/*
 * Describes each packet by group and code in one compile-time table: how long its payload is,
 * which cache flag it has, which handler takes it, and which operation it stands for. RowIndex
 * expands the table on first use into two arrays indexed by group * 256 + code, one leading to the
 * row and one holding the operation. Length and flag queries go through findPacketRow, while
 * packetToEventCode reads the operation array directly. Filter rows carry no operation of their
 * own; theirs is filled in from a second table once the rows are in place.
 */
#include "events/packetTable.h"

#include <array>
#include <cstring>

namespace vg {
namespace {

// Width 0 marks the term as absent; termValue then returns 0 without reading the payload.
constexpr SPacketLenTerm kNoTerm{};
// Callers give the offset first and may leave out the multiplier; the braces reorder them to the
// struct's mul, width, off. Swapping the two arguments still compiles, so u16(12, 2) and u16(2,
// 12) must be told apart with care.
constexpr SPacketLenTerm u16(Byte off, Byte mul = 1) { return {mul, 2, off}; }
constexpr SPacketLenTerm u32(Byte off, Byte mul = 1) { return {mul, 4, off}; }
constexpr bool kShape = true;

// The general row that the group helpers below build on. It sets the defaults they share: no code
// multiplier, no cache flag, pen version -1 and no shape, so a row that begins no stroke can be
// told by its negative version.
constexpr SPacketRow row(Byte g, Byte lo, Byte hi, Word base, ePacketHandler h, TEventCode ev,
                         SPacketLenTerm t1 = kNoTerm, SPacketLenTerm t2 = kNoTerm) {
  return {g, lo, hi, base, 0, t1, t2, enbNone, false, h, -1, false, ev};
}
// Status values: one code each, or a range whose flags follow each other.
constexpr SPacketRow S(Byte code, Word base, eEvEnb flag, SPacketLenTerm t1 = kNoTerm) {
  // The operation is ecNop because a status packet only changes settings. Passing enbNone as the
  // flag, as codes 128, 129 and 136 do, gives a valid packet for which statusFlagOf reports no
  // cache.
  return {0, code, code, base, 0, t1, kNoTerm, flag, false, phStatus, -1, false, ecNop};
}
// With flagPerCode set, first belongs to lo and each later code takes the next enumerator. The
// range 169 to 178 has ten codes and runs from enbBrush6DiameterJitter to enbBrush6JitterSeed, so
// reordering those enumerators would pair codes with the wrong caches.
constexpr SPacketRow SRange(Byte lo, Byte hi, Word base, eEvEnb first) {
  return {0, lo, hi, base, 0, kNoTerm, kNoTerm, first, true, phStatus, -1, false, ecNop};
}
// One row covers all 256 codes of group 1. With the arguments used below, the first four bytes
// hold the length of what follows them: a value of 10 there makes a payload of 14 bytes.
constexpr SPacketRow Info(Word base, SPacketLenTerm t1) {
  return row(1, 0, 255, base, phInfo, ecNop, t1);
}
// Takes no length term, so the payloads of group 2 all have a fixed size, and several are empty. A
// row may span codes only when they share both the size and the operation, as 38 and 39 do.
constexpr SPacketRow Paper(Byte lo, Byte hi, Word base, TEventCode ev) {
  return row(2, lo, hi, base, phPaper, ev);
}
// Only codes 0 and 1 of group 5 pass a term; the others rely on the default and stay at their
// fixed size.
constexpr SPacketRow Link(Byte lo, Byte hi, Word base, TEventCode ev, SPacketLenTerm t1 = kNoTerm) {
  return row(5, lo, hi, base, phLinkGroup, ev, t1);
}
// Two terms are allowed because some payloads end in two variable parts. In 13/33 a 16-bit length
// at byte 28 and a 32-bit length at byte 38 both add to the base of 50.
constexpr SPacketRow Op(Byte g, Byte lo, Byte hi, Word base, TEventCode ev,
                        SPacketLenTerm t1 = kNoTerm, SPacketLenTerm t2 = kNoTerm) {
  return row(g, lo, hi, base, phOperation, ev, t1, t2);
}
// The event given here is a placeholder: RowIndex overwrites it for the whole group with the
// operation found by code in kFilterEvents. Setting an operation in a filter row would have no
// effect.
constexpr SPacketRow F(Byte g, Byte lo, Byte hi, Word base, SPacketLenTerm t1 = kNoTerm) {
  return row(g, lo, hi, base, phFilter, ecNop, t1);
}
// A stroke begins: code 0 only, with the pen version it replays with.
constexpr SPacketRow Begin(Byte g, std::int8_t version, bool shape = false) {
  // Begins with an ordinary four-byte row, the size of SEvStrokeTarget, and then replaces the two
  // stroke fields. Being limited to code 0, any other code in these groups stays invalid.
  SPacketRow r = row(g, 0, 0, 4, phStrokeBegin, ecNop);
  r.penVersion = version;
  r.shape = shape;
  return r;
}
// Points of a stroke: the code is the number of 12-byte points.
constexpr SPacketRow Points(Byte g) {
  SPacketRow r = row(g, 0, 255, 0, phStrokePoints, ecLayer_Draw_Stroke);
  // Replaces the default 0, which switches packetPayloadLength from the base-and-terms formula to
  // code * 12. The 12 must equal sizeof(SStrokeData); a stroke packet with code 255 is the
  // largest, at 3060 bytes.
  r.codeMul = 12;
  return r;
}

// clang-format off
constexpr SPacketRow kRows[] = {
  // group 0: status
  S(0, 12, enbAppStat), S(1, 16, enbPaperStat), S(2, 4, enbPaperColor), S(3, 4, enbBgColor),
  S(4, 16, enbGradPos), S(5, 12, enbGradType), S(6, 8, enbMaskColor), S(8, 4, enbTrgtObj),
  S(9, 8, enbTrgtObj), S(12, 2, enbEvFlags), S(13, 2, enbPenFlags), S(16, 8, enbPenAttr),
  S(17, 8, enbPenSize), S(18, 22, enbPenEffect), S(32, 68, enbFontAttr),
  S(33, 2, enbFontText, u16(0)), S(34, 100, enbFontAttr), S(35, 14, enbTextLayer),
  S(36, 160, enbToneObj, u32(156)), S(37, 20, enbToneObj), S(38, 160, enbToneObj, u32(156)),
  S(40, 12, enbGradGroup, u16(6)), S(44, 40, enbPen4ShapeID, u32(36)), S(45, 24, enbPen4ShapeID),
  S(46, 12, enbFontAttr), S(47, 234, enbFontText, u16(227)), S(48, 8, enbPen4Map),
  S(50, 8, enbPen4Color), S(52, 12, enbPen4Param), S(53, 12, enbPen4Attr),
  S(56, 8, enbPen4RenderMode), S(57, 16, enbPen4RenderParam), S(58, 4, enbPen4RenderOpt),
  S(60, 16, enbPen4StrokeParam), S(64, 8, enbPen5Map), S(65, 8, enbPen5Color),
  S(66, 12, enbPen5Param), S(67, 12, enbPen5Attr), S(68, 8, enbPen5RenderMode),
  S(69, 16, enbPen5RenderParam), S(70, 4, enbPen5RenderOpt), S(71, 32, enbPen5StrokeParam),
  S(74, 40, enbPen5ShapeID, u32(36)), S(75, 24, enbPen5ShapeID), S(80, 10, enbRulerAttr),
  S(96, 234, enbFontText, u16(227)), S(97, 54, enbPasteLayers, u32(12)),
  S(128, 22, enbNone, u32(12)), S(129, 22, enbNone, u32(12)), S(136, 4, enbNone, u32(0)),
  S(144, 1, enbBrush6Mode), SRange(145, 158, 4, enbBrush6Diameter),
  SRange(160, 167, 4, enbBrush6DiameterChange), SRange(169, 178, 4, enbBrush6DiameterJitter),
  S(179, 40, enbBrush6ShapeID, u32(36)), S(180, 24, enbBrush6ShapeID),
  // group 1: info
  Info(4, u32(0)),
  // group 2: paper and recording
  Paper(0, 0, 16, ecImage_Create_New), Paper(1, 1, 4, ecImage_Property_Color),
  Paper(2, 2, 10, ecImage_Property_Size), Paper(3, 3, 10, ecImage_Transform_Scale),
  Paper(4, 4, 0, ecImage_Transform_Rotate_90), Paper(5, 5, 0, ecImage_Transform_Rotate_270),
  Paper(6, 6, 18, ecImage_Property_Size_Crop), Paper(7, 7, 0, ecLayer_Merge_Visible),
  Paper(8, 8, 28, ecImage_Create_New), Paper(9, 9, 10, ecImage_Transform_Scale),
  Paper(10, 10, 12, ecLayer_Merge_Visible), Paper(11, 11, 20, ecNop),
  Paper(12, 12, 10, ecImage_Transform_Scale2), Paper(13, 13, 12, ecNop),
  Paper(16, 16, 0, ecVisibleLayer_Transform_Flip_Horizontal),
  Paper(17, 17, 0, ecVisibleLayer_Transform_Flip_Vertical),
  Paper(18, 18, 0, ecVisibleLayer_Transform_Rotate_180),
  Paper(19, 19, 0, ecVisibleLayer_Adjustment_Invert), Paper(24, 24, 4, ecVisibility_Layer_All),
  Paper(25, 25, 4, ecVisibility_Layer_Only), Paper(26, 26, 4, ecVisibility_Layer_Flip),
  Paper(27, 27, 4, ecVisibility_Layer_Only), Paper(32, 32, 0, ecImage_Transform_Flip_Horizontal),
  Paper(33, 33, 0, ecImage_Transform_Flip_Vertical), Paper(34, 34, 0, ecImage_Transform_Rotate_180),
  Paper(35, 35, 0, ecImage_Adjustment_Invert), Paper(36, 36, 20, ecNop),
  Paper(37, 37, 10, ecImage_Property_Size), Paper(38, 39, 10, ecImage_Transform_Scale2),
  Paper(40, 40, 0, ecImage_Transform_Flip_Horizontal),
  Paper(41, 41, 0, ecImage_Transform_Flip_Vertical), Paper(42, 42, 0, ecImage_Transform_Rotate_180),
  Paper(43, 43, 0, ecImage_Transform_Rotate_90), Paper(44, 44, 0, ecImage_Transform_Rotate_270),
  Paper(45, 45, 0, ecImage_Transform_Flip_Horizontal),
  Paper(46, 46, 0, ecImage_Transform_Flip_Vertical), Paper(47, 47, 0, ecImage_Transform_Rotate_180),
  Paper(48, 48, 0, ecImage_Transform_Rotate_90), Paper(49, 49, 0, ecImage_Transform_Rotate_270),
  Paper(254, 254, 0, ecEvent_Begin), Paper(255, 255, 0, ecEvent_End),
  // group 4: layer
  Op(4, 0, 0, 14, ecLayer_Create_New), Op(4, 1, 1, 4, ecLayer_Delete),
  Op(4, 2, 2, 4, ecLayer_Erase_Clear), Op(4, 3, 3, 4, ecLayer_Create_Duplicate),
  Op(4, 4, 4, 4, ecLayer_Property_Order), Op(4, 5, 5, 4, ecLayer_Merge_Down),
  Op(4, 6, 7, 12, ecLayer_Property_Offset), Op(4, 8, 8, 4, ecLayer_Property_Crop),
  Op(4, 9, 9, 4, ecLayer_Erase_Cut), Op(4, 10, 10, 12, ecLayer_Merge_Down),
  Op(4, 11, 11, 42, ecLayer_Create_New, u16(40)), Op(4, 14, 14, 42, ecLayer_Create_New, u16(40)),
  Op(4, 12, 13, 20, ecLayer_Property_Offset), Op(4, 16, 16, 6, ecLayer_Property_Blend_Mode),
  Op(4, 17, 17, 6, ecLayer_Property_Blend_Opacity), Op(4, 18, 18, 6, ecLayer_Property_Visibility),
  Op(4, 19, 19, 4, ecLayer_Property_Name, u16(2)), Op(4, 20, 20, 6, ecLayer_Property_Protect_Alpha),
  Op(4, 21, 21, 18, ecLayer_Property_Blend_Mode), Op(4, 24, 24, 4, ecLayer_Alpha_Fill),
  Op(4, 25, 25, 4, ecLayer_Alpha_Invert), Op(4, 26, 26, 4, ecLayer_Property_Name, u16(2)),
  Op(4, 32, 32, 4, ecLayer_Transform_Flip_Horizontal_Layer),
  Op(4, 33, 33, 4, ecLayer_Transform_Flip_Vertical_Layer),
  Op(4, 34, 34, 4, ecLayer_Transform_Rotate_180_Layer),
  Op(4, 35, 35, 4, ecLayer_Adjustment_Invert_Layer),
  Op(4, 36, 36, 4, ecLayer_Transform_Rotate_90_Layer),
  Op(4, 37, 37, 4, ecLayer_Transform_Rotate_270_Layer),
  Op(4, 38, 38, 12, ecLayer_Transform_Rotate_Layer),
  Op(4, 39, 39, 12, ecLayer_Transform_Scale_Layer),
  Op(4, 40, 40, 12, ecLayer_Transform_Rotate_Layer2),
  Op(4, 41, 41, 12, ecLayer_Transform_Scale_Layer2),
  Op(4, 48, 48, 12, ecLayer_Transform_Flip_Horizontal),
  Op(4, 49, 49, 12, ecLayer_Transform_Flip_Vertical),
  Op(4, 50, 50, 12, ecLayer_Transform_Rotate_180),
  Op(4, 51, 51, 12, ecLayer_Adjustment_Invert_Filter),
  Op(4, 52, 52, 6, ecLayer_Property_Clipping_On), Op(4, 53, 53, 6, ecLayer_Property_Clipping_Off),
  Op(4, 54, 54, 12, ecLayer_Property_Clipping_GroupRelease),
  Op(4, 55, 55, 12, ecLayer_Property_Clipping_Groupbind), Op(4, 56, 56, 34, ecLayer_Transform_Free),
  Op(4, 57, 57, 34, ecLayer_Transform_BothFree), Op(4, 64, 64, 4, ecLayer_Property_Link),
  Op(4, 65, 65, 4, ecLayer_Property_Unlink), Op(4, 66, 66, 12, ecLayer_Property_Offset),
  Op(4, 67, 67, 20, ecLayer_Property_Offset), Op(4, 68, 68, 28, ecLayer_Property_Draw_Text),
  Op(4, 69, 69, 14, ecLayer_Property_Move_Text), Op(4, 70, 70, 18, ecLayer_Property_Rasterize_Text),
  Op(4, 71, 71, 28, ecLayer_Property_Select_Text),
  Op(4, 72, 72, 8, ecLayer_Property_Paste_TextLayer, u32(0)), Op(4, 73, 73, 12, ecNop),
  Op(4, 80, 80, 14, ecLayer_Transform_Free, u16(8, 8)),
  Op(4, 81, 81, 4, ecLayer_Property_Visibility, u16(2)), Op(4, 85, 85, 12, ecLayer_Merge_Down),
  Op(4, 86, 86, 12, ecNop), Op(4, 96, 96, 20, ecLayer_Property_Offset),
  Op(4, 112, 113, 12, ecLayer_Property_Order, u16(2, 2)),
  Op(4, 114, 114, 12, ecLayer_Delete, u16(2, 2)),
  Op(4, 115, 115, 12, ecLayer_Create_Duplicate, u16(2, 2)),
  Op(4, 116, 116, 12, ecLayer_Property_Blend_Opacity, u16(2, 2)),
  Op(4, 117, 117, 12, ecLayer_Property_Protect_Alpha, u16(2, 2)),
  Op(4, 118, 118, 12, ecNop, u16(2, 2)), Op(4, 120, 120, 12, ecLayer_Property_Lock, u16(2, 2)),
  Op(4, 132, 133, 12, ecLayer_Transform_Flip_Horizontal_Layer, u16(2, 2)),
  Op(4, 134, 135, 12, ecLayer_Transform_Flip_Vertical_Layer, u16(2, 2)),
  Op(4, 136, 136, 12, ecLayer_Transform_Rotate_90_Layer, u16(2, 2)),
  Op(4, 138, 138, 12, ecLayer_Transform_Rotate_180_Layer, u16(2, 2)),
  Op(4, 140, 140, 12, ecLayer_Transform_Rotate_270_Layer, u16(2, 2)),
  Op(4, 144, 145, 12, ecLayer_Transform_Flip_Horizontal_Layer, u16(2, 2)),
  Op(4, 146, 147, 12, ecLayer_Transform_Flip_Vertical_Layer, u16(2, 2)),
  Op(4, 148, 148, 12, ecLayer_Transform_Rotate_90_Layer, u16(2, 2)),
  Op(4, 149, 149, 12, ecLayer_Transform_Rotate_180_Layer, u16(2, 2)),
  Op(4, 150, 150, 12, ecLayer_Transform_Rotate_270_Layer, u16(2, 2)),
  Op(4, 119, 119, 12, ecLayer_Create_Paste),
  Op(4, 128, 130, 22, ecLayer_Property_Offset, u16(12, 2)),
  Op(4, 151, 151, 22, ecLayer_Property_Offset, u16(12, 4)),
  Op(4, 131, 131, 14, ecLayer_Transform_Free, u16(8, 8), u16(10, 2)),
  Op(4, 142, 142, 4, ecLayer_Property_Crop), Op(4, 143, 143, 4, ecLayer_Erase_Clear),
  Op(4, 160, 160, 22, ecLayer_Property, u16(18)), Op(4, 176, 176, 14, ecLayer_Create_New),
  Op(4, 177, 177, 42, ecLayer_Create_New, u16(40)),
  // group 5: layer link group
  Link(0, 0, 24, ecLayer_Property_LinkLevel_Down, u32(12)),
  Link(1, 1, 24, ecLayer_Property_LinkLevel_Up, u32(12)), Link(8, 8, 12, ecLayer_Delete),
  Link(9, 10, 20, ecLayer_Property_Offset), Link(11, 11, 12, ecLayer_Property_Order),
  Link(12, 12, 12, ecLayer_Merge_Link), Link(13, 13, 12, ecLayer_Delete_Link),
  Link(16, 16, 12, ecLayer_Property_Visibility),
  // group 6: fill and figure
  Op(6, 0, 0, 22, ecLayer_Fill_Color), Op(6, 1, 1, 22, ecLayer_Figure_Rectangle),
  Op(6, 2, 2, 22, ecLayer_Fill_Gradient), Op(6, 3, 3, 22, ecLayer_Figure_Ellipse),
  Op(6, 4, 4, 4, ecLayer_Figure_Polygon, u16(2, 8)), Op(6, 5, 5, 22, ecLayer_Fill_Color),
  Op(6, 6, 6, 22, ecLayer_Figure_Ellipse), Op(6, 7, 7, 16, ecLayer_Fill_Flood),
  Op(6, 8, 8, 16, ecLayer_Erase_Flood), Op(6, 9, 9, 16, ecMask_Fill_Flood),
  Op(6, 10, 10, 24, ecLayer_Figure_Ellipse), Op(6, 11, 11, 6, ecLayer_Figure_Polygon, u16(2, 8)),
  Op(6, 16, 16, 22, ecNop), Op(6, 17, 17, 24, ecNop), Op(6, 18, 18, 6, ecNop, u16(2, 8)),
  Op(6, 21, 21, 22, ecNop),
  // group 7: layer set
  Op(7, 1, 1, 42, ecLayerset_Create, u16(40)), Op(7, 2, 2, 12, ecLayerset_Order),
  Op(7, 3, 3, 12, ecLayerset_Delete), Op(7, 4, 4, 12, ecLayerset_Merge),
  Op(7, 5, 5, 12, ecLayerset_Duplicate), Op(7, 16, 16, 42, ecLayerset_Create, u16(40), u16(38, 2)),
  // group 8: layer mask
  Op(8, 1, 3, 6, ecNop), Op(8, 4, 8, 8, ecNop), Op(8, 16, 16, 20, ecNop),
  // group 10: selection
  Op(10, 0, 0, 4, ecMask_Create_New), Op(10, 1, 1, 4, ecMask_Fill_None),
  Op(10, 2, 2, 4, ecMask_Delete), Op(10, 3, 3, 4, ecMask_Adjustment_Invert),
  Op(10, 4, 4, 4, ecMask_Create_Duplicate), Op(10, 5, 5, 4, ecMask_Property_Activate),
  Op(10, 6, 6, 4, ecMask_Property_Crop), Op(10, 7, 7, 12, ecMask_Property_Order),
  Op(10, 8, 8, 12, ecMask_Property_Offset), Op(10, 9, 9, 12, ecMask_Merge),
  Op(10, 10, 10, 12, ecMask_Filter_Inflate), Op(10, 11, 11, 4, ecLayer_Create_Split),
  Op(10, 12, 12, 4, ecMask_Property_Name, u16(2)),
  Op(10, 13, 13, 12, ecVisibility_Selection_Walkants), Op(10, 14, 14, 12, ecMask_Property_Enabled),
  Op(10, 15, 15, 4, ecMask_Property_Name, u16(2)), Op(10, 16, 16, 22, ecMask_Figure_Rectangle),
  Op(10, 17, 17, 22, ecMask_Figure_Ellipse), Op(10, 18, 18, 8, ecMask_Figure_Polygon, u16(6, 8)),
  Op(10, 19, 19, 22, ecMask_Figure_Ellipse), Op(10, 20, 20, 4, ecMask_Fill_All),
  Op(10, 21, 21, 4, ecLayer_Alpha_ViaSelection), Op(10, 22, 22, 12, ecNop),
  Op(10, 23, 23, 12, ecMask_Create_ViaLayer), Op(10, 24, 24, 12, ecLayer_Create_Split),
  Op(10, 25, 25, 12, ecMask_Filter_Inflate), Op(10, 26, 26, 12, ecMask_Filter_Deflate),
  Op(10, 27, 27, 24, ecMask_Figure_Ellipse), Op(10, 28, 28, 10, ecMask_Figure_Polygon, u16(6, 8)),
  Op(10, 32, 32, 34, ecMask_Transform_Free), Op(10, 33, 33, 14, ecMask_Transform_Free, u16(8, 8)),
  Op(10, 34, 35, 12, ecNop),
  // group 12: image data
  Op(12, 0, 1, 22, ecLayer_Create_Paste, u32(12)), Op(12, 2, 2, 22, ecImage_Create_Open, u32(12)),
  Op(12, 3, 4, 22, ecLayer_Create_Paste, u32(12)), Op(12, 5, 5, 22, ecImage_Create_Open, u32(12)),
  // group 13: seed and flood fills of the alpha, text figures, colour range, pasted selections
  Op(13, 0, 0, 54, ecLayer_Fill_Seed, u32(42)), Op(13, 1, 1, 54, ecMask_Fill_Seed, u32(42)),
  Op(13, 4, 4, 54, ecLayer_Erase_Seed, u32(42)), Op(13, 16, 16, 54, ecLayer_Figure_Text, u32(42)),
  Op(13, 17, 17, 54, ecMask_Figure_Text, u32(42)),
  Op(13, 32, 32, 54, ecMask_Fill_ColorRange, u32(42)), Op(13, 2, 2, 72, ecLayer_Fill_Seed, u32(60)),
  Op(13, 3, 3, 72, ecMask_Fill_Seed, u32(60)), Op(13, 5, 5, 72, ecLayer_Erase_Seed, u32(60)),
  Op(13, 33, 33, 50, ecMask_Paste_New, u16(28), u32(38)),
  // group 14: ruler
  Op(14, 0, 0, 22, ecRuler_Create_New, u16(16)), Op(14, 9, 9, 22, ecRuler_Create_New, u16(16)),
  Op(14, 1, 1, 10, ecNop), Op(14, 2, 2, 10, ecRuler_Remove), Op(14, 4, 4, 10, ecRuler_Activate),
  Op(14, 7, 7, 10, ecRuler_Visible), Op(14, 3, 3, 8, ecRuler_Move), Op(14, 6, 6, 8, ecRuler_Dens),
  Op(14, 5, 5, 2, ecRuler_Change_Title, u16(0)), Op(14, 8, 8, 8, ecRuler_Paste, u16(0), u16(2)),
  Op(14, 16, 16, 16, ecRuler_Edit_Pers), Op(14, 17, 17, 38, ecRuler_Edit_Pers_Floor),
  Op(14, 18, 18, 8, ecRuler_Rot_Pers), Op(14, 19, 19, 36, ecRuler_Option_Pers),
  Op(14, 33, 33, 6, ecRuler_Edit_Parallel), Op(14, 34, 34, 10, ecRuler_Opt_Parallel),
  Op(14, 35, 35, 10, ecRuler_Move_Radiant), Op(14, 36, 36, 10, ecRuler_Optiton_Radiant),
  Op(14, 37, 37, 2, ecRuler_Edit_Parallel), Op(14, 38, 38, 14, ecRuler_Move_Circle),
  Op(14, 39, 39, 16, ecRuler_Opt_Circle), Op(14, 40, 40, 16, ecRuler_Opt_Circle2),
  // stroke begins, by pen version (the second of each pair draws a shape)
  Begin(16, 0), Begin(20, 0, kShape), Begin(21, 1), Begin(22, 1, kShape), Begin(23, 2),
  Begin(24, 2, kShape), Begin(48, 4), Begin(49, 4, kShape), Begin(80, 5), Begin(81, 5, kShape),
  Begin(82, 6), Begin(83, 6, kShape),
  // stroke points: the code is the number of 12-byte points
  Points(17), Points(18),
  // filters with 0, 2, 4 or 6 parameters; the operation is the filter the code names
  F(32, 0, 1, 4), F(32, 8, 9, 4), F(32, 12, 13, 4), F(32, 20, 20, 4), F(32, 52, 53, 4),
  F(32, 56, 56, 4), F(32, 64, 65, 4), F(32, 81, 84, 4), F(32, 87, 87, 4), F(33, 2, 2, 12),
  F(33, 4, 4, 12), F(33, 10, 10, 12), F(33, 14, 14, 12), F(33, 18, 18, 12), F(33, 21, 23, 12),
  F(33, 26, 27, 12), F(33, 32, 32, 12), F(33, 34, 34, 12), F(33, 49, 49, 12), F(33, 55, 55, 12),
  F(33, 58, 58, 12), F(33, 63, 63, 12), F(33, 66, 69, 12), F(33, 80, 80, 12), F(33, 85, 86, 12),
  F(33, 97, 98, 12), F(33, 112, 112, 12), F(34, 3, 3, 20), F(34, 17, 17, 20), F(34, 19, 19, 20),
  F(34, 24, 25, 20), F(34, 33, 33, 20), F(34, 36, 36, 20), F(34, 48, 48, 20), F(34, 50, 50, 20),
  F(34, 57, 57, 20), F(34, 59, 59, 20), F(34, 61, 62, 20), F(34, 70, 71, 20), F(34, 73, 73, 20),
  F(34, 96, 96, 20), F(34, 113, 113, 20), F(35, 16, 16, 28), F(35, 35, 35, 28), F(35, 37, 38, 28),
  F(35, 60, 60, 28), F(35, 72, 72, 28), F(35, 128, 128, 28),
  // filter with a complex header: 50 + allLen
  F(38, 0, 255, 50, u16(4)),
};
// clang-format on

// The filter a filter packet's code names, the same in every filter group.
struct SFilterEventRow {
  // Used as an index into a 256-entry array while RowIndex is built, so the rows need no
  // particular order. A code listed twice would keep its last entry.
  Byte code;
  TEventCode ec;
};

// clang-format off
constexpr SFilterEventRow kFilterEvents[] = {
  {0, ecLayer_Filter_Blur}, {1, ecLayer_Filter_Blur_More}, {2, ecLayer_Filter_Blur_MotionBlur},
  {3, ecLayer_Filter_Blur_RadialBlur}, {4, ecLayer_Filter_Blur_MotionBlur},
  {8, ecLayer_Filter_Sharpen}, {9, ecLayer_Filter_Sharpen_More},
  {10, ecLayer_Filter_Sharpen_Custom}, {12, ecLayer_Filter_Sharpen},
  {13, ecLayer_Filter_Sharpen_More}, {14, ecLayer_Filter_Sharpen_Custom},
  {16, ecLayer_Adjustment_Levels}, {17, ecLayer_Adjustment_ColorBalance_Gamma},
  {18, ecLayer_Adjustment_BrightnessContrast}, {19, ecLayer_Adjustment_HueSaturation},
  {20, ecLayer_Adjustment_Grayscale}, {21, ecLayer_Adjustment_Posterize},
  {22, ecLayer_Filter_Noise}, {23, ecLayer_Filter_Mosaic},
  {24, ecLayer_Adjustment_ColorBalance_Color}, {25, ecLayer_Filter_Noise},
  {26, ecLayer_Filter_Mosaic}, {27, ecLayer_Adjustment_Posterize},
  {32, ecLayer_Filter_Blur_GaussianBlur}, {33, ecLayer_Transform_Twist},
  {34, ecLayer_Filter_Emboss}, {35, ecLayer_Transform_Wave}, {36, ecLayer_Draw_Tiles},
  {37, ecLayer_Draw_CloudsRocks}, {38, ecLayer_Draw_CloudsRocks}, {39, ecLayer_Filter_Lighting},
  {40, ecLayer_Transform_Floor}, {48, ecLayer_Filter_ColorHalftone},
  {49, ecLayer_Adjustment_Binarize}, {50, ecLayer_Filter_Emboss}, {51, ecLayer_Filter_Custom},
  {52, ecLayer_Alpha_ViaDensity}, {53, ecLayer_Filter_FindEdges},
  {54, ecLayer_Adjustment_GradientMap}, {55, ecLayer_Transform_PolarCoordinates},
  {56, ecLayer_Adjustment_Solarize}, {57, ecLayer_Transform_Scale_Filter},
  {58, ecLayer_Transform_Rotate_Filter}, {59, ecLayer_Filter_Diffuse},
  {60, ecLayer_Adjustment_Levels}, {61, ecLayer_Adjustment_HueSaturation},
  {62, ecLayer_Adjustment_BrightnessContrast}, {63, ecLayer_Alpha_ViaDensity},
  {64, ecLayer_Filter_Blur}, {65, ecLayer_Filter_Blur_More}, {66, ecLayer_Filter_Blur_RadialBlur},
  {67, ecLayer_Filter_Blur_GaussianBlur}, {68, ecLayer_Transform_Twirl},
  {69, ecLayer_Transform_Wave}, {70, ecLayer_Draw_Clouds}, {71, ecLayer_Draw_Plasma},
  {72, ecLayer_Draw_CloudsRocks}, {73, ecLayer_Draw_Tiles}, {74, ecLayer_Filter_Lighting},
  {80, ecLayer_Transform_Wave}, {81, ecLayer_Adjustment_Invert_Filter},
  {82, ecLayer_Transform_Flip_Horizontal_Filter}, {83, ecLayer_Transform_Flip_Vertical_Filter},
  {84, ecLayer_Transform_Rotate_180_Filter}, {85, ecLayer_Transform_Wave},
  {86, ecLayer_Filter_Median}, {87, ecLayer_Adjustment_Grayscale},
  {96, ecLayer_Transform_Scale_Filter2}, {97, ecLayer_Transform_Rotate_Filter2},
  {98, ecLayer_Transform_PolarCoordinates2}, {99, ecLayer_Transform_Floor2},
  {112, ecLayer_Filter_Blur_GaussianBlur}, {113, ecLayer_Adjustment_HueSaturation},
  {128, ecLayer_Filter_Chromatic_Aberration},
};
// clang-format on

// Index + 1 of the row of every (group, code), 0 for an invalid packet; the operation of every
// (group, code).
struct RowIndex {
  // Holds row number + 1 so that the zero left by initialisation can mean invalid. A Word is wide
  // enough because the table has far fewer than 65535 rows.
  std::array<Word, 65536> idx{};
  // Kept apart from the rows because filter operations depend on the code alone, while one filter
  // row can span several codes with different operations: 32/0 and 32/1 share a row but are Blur
  // and Blur_More.
  std::array<TEventCode, 65536> event{};
  RowIndex() {
    std::array<TEventCode, 256> filterEvent{};
    // Filter codes missing from kFilterEvents, such as 5, keep this value and so map to no
    // operation.
    filterEvent.fill(ecNop);
    for (const SFilterEventRow& r : kFilterEvents) filterEvent[r.code] = r.ec;
    // Notes which groups contain filter rows, found from the handler and not from a fixed list, so
    // a new filter group in kRows is picked up without a change here.
    std::array<bool, 256> filterGroup{};
    // Pairs without a row must also read as ecNop; filling explicitly avoids depending on ecNop
    // being the zero enumerator.
    event.fill(ecNop);
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
      const SPacketRow& r = kRows[i];
      if (r.handler == phFilter) filterGroup[r.group] = true;
      // An int-sized counter is needed since ranges such as 0 to 255 include the largest Byte; a
      // Byte counter could never exceed codeHi and the loop would not stop.
      for (unsigned c = r.codeLo; c <= r.codeHi; ++c) {
        // The group forms the high byte and the code the low byte, so 4/131 lands at 4 * 256 + 131
        // = 1155. Rows are applied in table order, and an overlapping later row would replace both
        // the index and the operation.
        idx[(unsigned(r.group) << 8) | c] = Word(i + 1);
        event[(unsigned(r.group) << 8) | c] = r.event;
      }
    }
    // Must run after the row loop, which has just written the filter rows' ecNop into these
    // places. It fills all 256 codes of each filter group, including codes that have no row: 32/2
    // is an invalid packet, yet its operation reads as ecLayer_Filter_Blur_MotionBlur.
    for (unsigned g = 0; g < 256; ++g)
      if (filterGroup[g])
        for (unsigned c = 0; c < 256; ++c) event[(g << 8) | c] = filterEvent[c];
  }
};
const RowIndex& rowIndex() {
  // Construction waits until the first lookup, so the tables do not depend on the initialisation
  // order of other files. Later calls return the same object, which is never changed after its
  // constructor, so references and lookups stay valid.
  static const RowIndex index;
  return index;
}

// The caller must have checked that head reaches past off + width; nothing is checked here.
std::uint64_t termValue(const SPacketLenTerm& t, const Byte* head) {
  if (t.width == 2) {
    // A byte copy into a local avoids an unaligned read, as with the 16-bit length at byte 227 of
    // a text packet.
    Word v;
    std::memcpy(&v, head + t.off, 2);
    return std::uint64_t(t.mul) * v;
  }
  if (t.width == 4) {
    Cardinal v;
    std::memcpy(&v, head + t.off, 4);
    // The widening comes before the product. The largest possible result, 255 times a full 32-bit
    // value, still fits in 64 bits, so the sum in packetPayloadLength cannot wrap.
    return std::uint64_t(t.mul) * v;
  }
  return 0;
}

}  // namespace

const SPacketRow* findPacketRow(SEventHdr hdr) {
  // Group and code are both bytes, so the index cannot leave the 65536 entries and needs no range
  // check.
  const Word i = rowIndex().idx[(unsigned(hdr.group) << 8) | hdr.code];
  // Undoes the + 1 applied when the index was built. The pointer refers to the static table, so
  // callers may keep it and must not free it.
  return i ? &kRows[i - 1] : nullptr;
}

std::int64_t packetPayloadLength(SEventHdr hdr, std::span<const Byte> head, std::uint64_t avail) {
  const SPacketRow* r = findPacketRow(hdr);
  if (!r) return -1;
  std::uint64_t len;
  // The multiplier has to be tested first: point rows have base 0 and no terms, so the other
  // branch would size them all as 0.
  if (r->codeMul) {
    len = std::uint64_t(hdr.code) * r->codeMul;
  } else {
    // The terms of each row lie within its base, so holding base bytes is enough to read them. A
    // new row must keep to that: a 16-bit term at byte 40 needs a base of at least 42.
    if (head.size() < r->base) return -1;
    // For 10/18 with three points the 16-bit count at byte 6 gives 8 + 3 * 8 = 32. For 4/151 with
    // a count of 3 at byte 12 the result is 22 + 3 * 4 = 34.
    len = r->base + termValue(r->t1, head.data()) + termValue(r->t2, head.data());
  }
  // Here avail counts payload bytes only, without the two-byte header. A payload that ends exactly
  // at the end of the stream is accepted, and a longer one is refused before anyone uses its size.
  if (len > avail) return -1;
  return std::int64_t(len);
}

eEvEnb statusFlagOf(Byte code) {
  const SPacketRow* r = findPacketRow({0, code});
  // This test has to come before the addition below, since enbNone is 0xFF and no offset may be
  // added to it. An invalid code and a valid one without a cache give the same answer;
  // findPacketRow tells them apart.
  if (!r || r->flag == enbNone) return enbNone;
  // Code 162 is two past the start of its range at 160, so the result is enbBrush6DiameterChange +
  // 2, which is enbBrush6AutoCalcSpace. For a single-code row the stored flag is returned as it
  // is.
  return r->flagPerCode ? eEvEnb(r->flag + (code - r->codeLo)) : r->flag;
}

TEventCode packetToEventCode(Byte group, Byte code) {
  // An ecNop result does not mean the packet is invalid, since status, info and some layer rows
  // carry it too. Nor does another value prove it valid in the filter groups, so validity has to
  // be asked of findPacketRow.
  return rowIndex().event[(unsigned(group) << 8) | code];
}

// The span views the static table without copying it and stays valid for the whole run. Rows come
// in table order, which is not strictly by code: 4/14 stands before 4/12.
std::span<const SPacketRow> packetRows() { return kRows; }

}  // namespace vg
