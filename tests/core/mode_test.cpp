/*
 * Checks the conversions among the enums that describe a drawing tool: paint mode, tool detail,
 * tool sub-kind, and the system mode with its sub-mode byte. Expected answers are written out as
 * tables, and the tests walk them forwards and, where an inverse exists, backwards. Two tests
 * share kTable, one for the mode pairs and their inverse, the other for the narrower conversions
 * that answer for a single system mode. Conversions that can fail return false and must leave
 * their output argument alone, so the tests preset it and look at it afterwards. The last tests
 * cover which system modes count as editing and the Japanese display names.
 */
#include "core/mode.h"

#include <gtest/gtest.h>

#include <string>

namespace vg {
namespace {

// Paint modes and tool details are not one to one: pmBlur1 and pmBlur3 both convert to tdBlur3, so
// the way back can return only one of them. The static_assert makes a new paint mode fail to
// compile here until it gets a row.
TEST(Mode, PaintModesAndToolDetails) {
  // clang-format off
  const std::pair<TPaintMode, TToolDetail> rows[] = {
      {pmBlur1, tdBlur3},           {pmPencil3, tdPencil3},     {pmEraser3, tdEraser3},
      {pmWaterColor3, tdWaterColor3}, {pmAirBrush3, tdAirBrush3}, {pmBlur3, tdBlur3},
      {pmFingerTip3, tdFingerTip3}, {pmBurn3, tdBurn3},         {pmDodge3, tdDodge3},
      {pmPencil4, tdPencil4},       {pmEraser4, tdEraser4},     {pmWaterColor4, tdWaterColor4},
      {pmAirBrush4, tdAirBrush4},   {pmBlur4, tdBlur4},         {pmFingerTip4, tdFingerTip4},
      {pmSpread4, tdSpread4},       {pmBurn4, tdBurn4},         {pmDodge4, tdDodge4},
      {pmPencil5, tdPencil5},       {pmEraser5, tdEraser5},     {pmWaterColor5, tdWaterColor5},
      {pmAirBrush5, tdAirBrush5},   {pmPencil6, tdPencil6},     {pmEraser6, tdEraser6},
      {pmWaterColor6, tdWaterColor6}, {pmAirBrush6, tdAirBrush6},
  };
  // clang-format on
  static_assert(std::size(rows) == kPaintModeCount);
  for (auto [pm, td] : rows) {
    EXPECT_EQ(paintModeToToolDetail(pm), td) << int(pm);
    TPaintMode back = pmAirBrush6;
    // An ASSERT, because the value in back means nothing once the conversion has answered false.
    ASSERT_TRUE(toolDetailToPaintMode(back, td)) << int(td);
    // Only the generation-1 blur does not come back: tdBlur3 gives pmBlur3.
    EXPECT_EQ(back, pm == pmBlur1 ? pmBlur3 : pm) << int(pm);
  }
  // Every detail that is not a pen answers false and leaves the argument alone.
  int pens = 0;
  for (int d = 0; d < kToolDetailCount; ++d) {
    // The preset is a real paint mode, so for details that are not pens an unwanted write of any
    // other mode shows up below.
    TPaintMode p = pmDodge4;
    // Relies on the enum's order: the pens take the numbers up to tdDodge3, with tdSeedEraser the
    // one exception among them. A detail inserted before tdDodge3 would be taken for a pen here.
    const bool isPen = d <= tdDodge3 && d != tdSeedEraser;
    EXPECT_EQ(toolDetailToPaintMode(p, static_cast<TToolDetail>(d)), isPen) << d;
    if (!isPen) {
      EXPECT_EQ(p, pmDodge4) << d;
    }
    pens += isPen;
  }
  // One fewer than the 26 rows above, since two of those paint modes share tdBlur3.
  EXPECT_EQ(pens, 25);
}

TEST(Mode, ToolDetailDefaultOperation) {
  // Each pen starts with the freehand locus. The seed eraser lies inside the same number range but
  // acts by a seed, so it is picked out.
  for (int d = tdPencil6; d <= tdDodge3; ++d)
    EXPECT_EQ(toolDetailToToolSubKind(static_cast<TToolDetail>(d)),
              d == tdSeedEraser ? tskSeedErase : tskDrawLocus)
        << d;
  // clang-format off
  const std::pair<TToolDetail, TToolSubKind> rows[] = {
      {tdFillRectangle, tskFillRectangle},
      {tdFillEllipse, tskFillEllipse},
      {tdFillPolygon, tskFillPolygon},
      {tdFillLasso, tskFillLasso},
      {tdSeedFill, tskSeedFill},
      {tdGradient, tskGradient},
      {tdSelectRectangle, tskSelectRectangle},
      {tdSelectEllipse, tskSelectEllipse},
      {tdSelectPolygon, tskSelectPolygon},
      {tdSelectLasso, tskSelectLasso},
      {tdMagicWand, tskMagicWand},
      {tdLayerMove, tskLayerDragMove},
      {tdLayerMoveWithSelection, tskLayerDragMoveWithSelection},
      {tdFillText, tskFillText},
      {tdSelectText, tskSelectText},
      {tdRuler, tskRuler},
      {tdTrim, tskTrim},
      {tdSpuit, tskSpuitForeground},
      {tdGrabberPosition, tskGrabberPosition},
      {tdGrabberRotation, tskGrabberRotation},
      {tdZoom, tskZoomIn},
  };
  // clang-format on
  for (auto [td, tsk] : rows) EXPECT_EQ(toolDetailToToolSubKind(td), tsk) << int(td);
  // Compares against the bare number: the sub-paint modes from spmDrawLocus to spmDrawPolygon must
  // keep the same values as their sub-kinds, so reordering either enum breaks this.
  for (int s = spmDrawLocus; s <= spmDrawPolygon; ++s)
    EXPECT_EQ(subPaintModeToToolSubKind(static_cast<TSubPaintMode>(s)), s);
  for (int d = 0; d < kToolDetailCount; ++d)
    EXPECT_FALSE(toolDetailNeedsSwitch(static_cast<TToolDetail>(d)));
}

// One expected row for a tool sub-kind, read in both directions by the tests below.
struct SubKindRow {
  TToolSubKind k;
  eSYSMODE m;
  // Has a meaning only together with m: 2 is the ellipse under SYSMODE_FILL but the seed fill
  // under SYSMODE_SINGLE.
  Byte sub;
  // Whether the pair (m, sub) converts back to k. It is false for the three transform sub-kinds,
  // which convert to SYSMODE_DRAG 6, 7 and 8 but are not returned for those pairs.
  bool back;
};

// clang-format off
const SubKindRow kTable[] = {
    {tskDrawLocus, SYSMODE_PAINT, 0, true},
    {tskDrawLine, SYSMODE_DRAW, 3, true},
    {tskDrawCurve, SYSMODE_DRAW, 5, true},
    {tskDrawMultiLine, SYSMODE_DRAW, 4, true},
    {tskDrawRectangle, SYSMODE_DRAW, 0, true},
    {tskDrawEllipse, SYSMODE_DRAW, 2, true},
    {tskDrawPolygon, SYSMODE_DRAW, 1, true},
    {tskChangePenSize, SYSMODE_GRABBER, 2, true},
    {tskGradient, SYSMODE_DRAG, 4, true},
    {tskFillRectangle, SYSMODE_FILL, 0, true},
    {tskFillEllipse, SYSMODE_FILL, 2, true},
    {tskFillPolygon, SYSMODE_FILL, 1, true},
    {tskFillLasso, SYSMODE_FILL, 3, true},
    {tskSeedFill, SYSMODE_SINGLE, 2, true},
    {tskSeedErase, SYSMODE_SINGLE, 4, true},
    {tskSelectRectangle, SYSMODE_SELECT, 0, true},
    {tskSelectEllipse, SYSMODE_SELECT, 2, true},
    {tskSelectPolygon, SYSMODE_SELECT, 1, true},
    {tskSelectLasso, SYSMODE_SELECT, 3, true},
    {tskSelectDragMove, SYSMODE_DRAG, 2, true},
    {tskTransformSelection, SYSMODE_DRAG, 6, false},
    {tskTransformLayer, SYSMODE_DRAG, 7, false},
    {tskTransformSelectionWithLayer, SYSMODE_DRAG, 8, false},
    {tskMagicWand, SYSMODE_SINGLE, 3, true},
    {tskLayerDragMove, SYSMODE_DRAG, 0, true},
    {tskLayerDragMoveWithSelection, SYSMODE_DRAG, 3, true},
    {tskFillText, SYSMODE_TEXT, 0, true},
    {tskSelectText, SYSMODE_TEXT, 1, true},
    {tskRuler, SYSMODE_RULER, 0, true},
    {tskTrim, SYSMODE_DRAG, 5, true},
    {tskSpuitForeground, SYSMODE_SPUIT, 0, true},
    {tskGrabberPosition, SYSMODE_GRABBER, 0, true},
    {tskGrabberRotation, SYSMODE_GRABBER, 1, true},
    {tskZoomIn, SYSMODE_ZOOM, 0, true},
    {tskZoomOut, SYSMODE_ZOOM, 1, true},
};
// clang-format on
static_assert(std::size(kTable) == kToolSubKindCount);

TEST(Mode, SubKindsInputModesAndBack) {
  for (const auto& r : kTable) {
    EXPECT_EQ(toolSubKindToSysMode(r.k), r.m) << int(r.k);
    EXPECT_EQ(toolSubKindToSubMode(r.k), r.sub) << int(r.k);
  }
  // Every (mode, sub-mode) pair: the marked row for exactly that pair, else 255.
  for (int m = 0; m < SYSMODE_MAX_NUM; ++m)
    for (int sub = 0; sub < 256; ++sub) {
      // Stays in force when no row matches, as for SYSMODE_DRAG 1. At most one marked row has a
      // given pair, so the order of the table does not matter.
      TToolSubKind want = kNoToolSubKind;
      for (const auto& r : kTable)
        if (r.back && r.m == m && r.sub == sub) want = r.k;
      EXPECT_EQ(sysModeToToolSubKind(static_cast<eSYSMODE>(m), static_cast<Byte>(sub)), want)
          << m << "/" << sub;
    }
  // Fixed cases beside the table-driven loop; they also pin the "none" answer to the number 255.
  // Drag sub-mode 6 is what tskTransformSelection converts to, yet it has no way back.
  EXPECT_EQ(sysModeToToolSubKind(SYSMODE_DRAG, 6), 255);
  EXPECT_EQ(sysModeToToolSubKind(SYSMODE_DRAG, DRAGMODE_MOVE_LAYER_SELECTAREA), 255);
  EXPECT_EQ(sysModeToToolSubKind(SYSMODE_DRAG, DRAGMODE_MOVE_LAYERMASK), 255);
  EXPECT_EQ(sysModeToToolSubKind(SYSMODE_ZOOM, 1), tskZoomOut);
  EXPECT_EQ(sysModeToToolSubKind(SYSMODE_PAINT, 1), 255);
}

TEST(Mode, SmallMappingsAnswerOnlyForTheirOwnSubKinds) {
  for (const auto& r : kTable) {
    eDRAWMODE dm = DRAWMODE_MAX_NUM;
    eDRAGMODE gm = DRAGMODE_MAX_NUM;
    // 99 is no sub-mode in kTable, so it can only survive if the call wrote nothing. For
    // tskFillPolygon, fill becomes 1 while single, sel and grab stay 99.
    Byte single = 99, fill = 99, sel = 99, grab = 99;
    const bool isDraw = r.m == SYSMODE_DRAW;
    const bool isDrag = r.m == SYSMODE_DRAG;
    const bool isSingle = r.m == SYSMODE_SINGLE;
    const bool isFill = r.m == SYSMODE_FILL;
    const bool isSelect = r.m == SYSMODE_SELECT;
    const bool isGrabber = r.m == SYSMODE_GRABBER;
    EXPECT_EQ(toolSubKindToDrawMode(dm, r.k), isDraw) << int(r.k);
    // Compared as integers, which also holds the enum's values to the sub-mode numbers:
    // tskDrawLine must give the draw mode numbered 3.
    EXPECT_EQ(int(dm), isDraw ? int(r.sub) : int(DRAWMODE_MAX_NUM)) << int(r.k);
    EXPECT_EQ(toolSubKindToDragMode(gm, r.k), isDrag) << int(r.k);
    EXPECT_EQ(int(gm), isDrag ? int(r.sub) : int(DRAGMODE_MAX_NUM)) << int(r.k);
    EXPECT_EQ(toolSubKindToSingleAction(single, r.k), isSingle) << int(r.k);
    EXPECT_EQ(single, isSingle ? r.sub : 99) << int(r.k);
    EXPECT_EQ(toolSubKindToFillShape(fill, r.k), isFill) << int(r.k);
    EXPECT_EQ(fill, isFill ? r.sub : 99) << int(r.k);
    EXPECT_EQ(toolSubKindToSelectShape(sel, r.k), isSelect) << int(r.k);
    EXPECT_EQ(sel, isSelect ? r.sub : 99) << int(r.k);
    EXPECT_EQ(toolSubKindToGrabberMode(grab, r.k), isGrabber) << int(r.k);
    EXPECT_EQ(grab, isGrabber ? r.sub : 99) << int(r.k);
  }
}

TEST(Mode, EditingSysModes) {
  for (int m = 0; m < SYSMODE_MAX_NUM; ++m) {
    const bool viewOnly = m == SYSMODE_ZOOM || m == SYSMODE_SPUIT || m == SYSMODE_GRABBER;
    // The answer is compared with 0 and 1, not just tested for truth. Zoom, spuit and grabber are
    // the only modes expected to give 0.
    EXPECT_EQ(isEditingSysMode(static_cast<eSYSMODE>(m)), viewOnly ? 0 : 1) << m;
  }
  EXPECT_EQ(isEditingSysMode(SYSMODE_RULER), 1);
}

// Names are compared as whole strings, so the suffix for an older generation counts: tdPencil4
// carries one, while tdBlur4 and tdSpread4 do not.
TEST(Mode, DisplayNames) {
  // clang-format off
  const std::pair<TToolDetail, std::string> rows[] = {
      {tdPencil6, "鉛筆"},
      {tdPencil5, "鉛筆"},
      {tdPencil4, "鉛筆 - 4互換"},
      {tdPencil3, "鉛筆 - 3互換"},
      {tdSeedEraser, "マジック消しゴム"},
      {tdEraser4, "消しゴム - 4互換"},
      {tdWaterColor3, "透明水彩 - 3互換"},
      {tdAirBrush5, "エアーブラシ"},
      {tdBlur4, "ぼかし"},
      {tdBlur3, "ぼかし - 3互換"},
      {tdFingerTip3, "指先 - 3互換"},
      {tdSpread4, "のばし"},
      {tdDodge3, "覆い焼き - 3互換"},
      {tdLayerMoveWithSelection, "レイヤー移動(選択範囲追随)"},
      {tdSpuit, "スポイト"},
      {tdGrabberRotation, "手のひら"},
      {tdZoom, "ズーム"},
  };
  // clang-format on
  for (const auto& [td, name] : rows) EXPECT_EQ(getToolDetailName(td), name) << int(td);
  EXPECT_EQ(getToolDetailName(tdGrabberRotation), getToolDetailName(tdGrabberPosition));
  // The rows above are a selection; this loop makes sure that a detail without a row still has
  // some name.
  for (int d = 0; d < kToolDetailCount; ++d)
    EXPECT_FALSE(getToolDetailName(static_cast<TToolDetail>(d)).empty()) << d;

  EXPECT_EQ(getSubPaintModeName(spmDrawLocus), "フリーハンド");
  EXPECT_EQ(getSubPaintModeName(spmDrawMultiLine), "複線描画");
  EXPECT_EQ(getSubPaintModeName(spmDrawPolygon), "多角形描画");
  EXPECT_EQ(getSubPaintModeName(static_cast<TSubPaintMode>(7)), "");
  EXPECT_EQ(getSubPaintModeName(static_cast<TSubPaintMode>(255)), "");
}

}  // namespace
}  // namespace vg
