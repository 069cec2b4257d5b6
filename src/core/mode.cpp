/*
 * Answers questions about drawing tools from constant tables: the pen method, tool kind, default
 * operation, menu item, shortcut and display name of a tool detail, and the input mode and
 * sub-mode of an operation. Most lookups are plain array reads with the enum value as row number,
 * so the tables must list their rows in enum order. The answers chain: a tool kind gives its
 * default detail, the detail gives a sub kind, and the sub kind gives the mode pair, while
 * sysModeToToolSubKind searches the same rows to come back. Nothing here changes at run time.
 */
#include "core/mode.h"

#include <array>
#include <string_view>

namespace vg {

namespace {

// ---------------------------------------------------------------------------------------
// Pen methods and tool details

// clang-format off
constexpr std::array<TToolDetail, kPaintModeCount> kPaintModeToDetail = {
    tdBlur3,                                                                  // pmBlur1
    tdPencil3,     tdEraser3, tdWaterColor3, tdAirBrush3, tdBlur3, tdFingerTip3, tdBurn3,
    tdDodge3,                                                                 // gen 3
    tdPencil4,     tdEraser4, tdWaterColor4, tdAirBrush4, tdBlur4, tdFingerTip4, tdSpread4,
    tdBurn4,       tdDodge4,                                                  // gen 4
    tdPencil5,     tdEraser5, tdWaterColor5, tdAirBrush5,                     // gen 5
    tdPencil6,     tdEraser6, tdWaterColor6, tdAirBrush6,                     // gen 6
};
// clang-format on

// One row per tool detail: its pen method (when it has one), its default operation and its
// display name parts.
struct DetailRow {
  // When false, paintMode holds pmBlur1 merely to fill the row and must not be read. The flag is
  // true on exactly the rows whose sub kind is tskDrawLocus, so a new pen row needs both set
  // together.
  bool hasPaintMode;
  // Reverses kPaintModeToDetail with one exception: pmBlur1 leads to tdBlur3 there, but the
  // tdBlur3 row holds pmBlur3, so pmBlur1 does not survive a round trip through the two tables.
  TPaintMode paintMode;
  // The operation a detail stands for by default, and the row number into kSubKinds for its input
  // mode. Pen rows all hold tskDrawLocus, so shape operations such as tskDrawLine are not reached
  // from a detail through this table.
  TToolSubKind subKind;
  // Not unique, even together with label: tdPencil6 and tdPencil5 read the same, and so do the two
  // grabber rows. Use the detail itself as a key, not its text.
  std::string_view name;
  std::string_view label;  // compatibility label of the older generations, after " - "
};

// Shared by the rows of all generations of one tool, so changing a word here changes it for each
// of them.
constexpr std::string_view kPencil = "鉛筆";
constexpr std::string_view kEraser = "消しゴム";
constexpr std::string_view kWaterColor = "透明水彩";
constexpr std::string_view kAirBrush = "エアーブラシ";
// Set only on the generation 4 pencil, eraser, water colour and airbrush rows. The generation 4
// blur, finger tip, spread, burn and dodge rows have an empty label.
constexpr std::string_view kCompat4 = "4互換";
// Every generation 3 row carries this label, which is what tells tdBlur3 from tdBlur4 in the
// displayed name.
constexpr std::string_view kCompat3 = "3互換";

// clang-format off
constexpr std::array<DetailRow, kToolDetailCount> kDetails = {{
    {true, pmPencil6, tskDrawLocus, kPencil, ""},                      // tdPencil6
    {true, pmPencil5, tskDrawLocus, kPencil, ""},                      // tdPencil5
    {true, pmPencil4, tskDrawLocus, kPencil, kCompat4},                // tdPencil4
    {true, pmPencil3, tskDrawLocus, kPencil, kCompat3},                // tdPencil3
    {true, pmEraser6, tskDrawLocus, kEraser, ""},                      // tdEraser6
    {false, pmBlur1, tskSeedErase, "マジック消しゴム", ""},            // tdSeedEraser
    {true, pmEraser5, tskDrawLocus, kEraser, ""},                      // tdEraser5
    {true, pmEraser4, tskDrawLocus, kEraser, kCompat4},                // tdEraser4
    {true, pmEraser3, tskDrawLocus, kEraser, kCompat3},                // tdEraser3
    {true, pmWaterColor6, tskDrawLocus, kWaterColor, ""},              // tdWaterColor6
    {true, pmWaterColor5, tskDrawLocus, kWaterColor, ""},              // tdWaterColor5
    {true, pmWaterColor4, tskDrawLocus, kWaterColor, kCompat4},        // tdWaterColor4
    {true, pmWaterColor3, tskDrawLocus, kWaterColor, kCompat3},        // tdWaterColor3
    {true, pmAirBrush6, tskDrawLocus, kAirBrush, ""},                  // tdAirBrush6
    {true, pmAirBrush5, tskDrawLocus, kAirBrush, ""},                  // tdAirBrush5
    {true, pmAirBrush4, tskDrawLocus, kAirBrush, kCompat4},            // tdAirBrush4
    {true, pmAirBrush3, tskDrawLocus, kAirBrush, kCompat3},            // tdAirBrush3
    {true, pmBlur4, tskDrawLocus, "ぼかし", ""},                       // tdBlur4
    {true, pmFingerTip4, tskDrawLocus, "指先", ""},                    // tdFingerTip4
    {true, pmSpread4, tskDrawLocus, "のばし", ""},                     // tdSpread4
    {true, pmBlur3, tskDrawLocus, "ぼかし", kCompat3},                 // tdBlur3
    {true, pmFingerTip3, tskDrawLocus, "指先", kCompat3},              // tdFingerTip3
    {true, pmBurn4, tskDrawLocus, "焼き込み", ""},                     // tdBurn4
    {true, pmDodge4, tskDrawLocus, "覆い焼き", ""},                    // tdDodge4
    {true, pmBurn3, tskDrawLocus, "焼き込み", kCompat3},               // tdBurn3
    {true, pmDodge3, tskDrawLocus, "覆い焼き", kCompat3},              // tdDodge3
    {false, pmBlur1, tskFillRectangle, "矩形塗りつぶし", ""},          // tdFillRectangle
    {false, pmBlur1, tskFillEllipse, "楕円塗りつぶし", ""},            // tdFillEllipse
    {false, pmBlur1, tskFillPolygon, "多角形塗りつぶし", ""},          // tdFillPolygon
    {false, pmBlur1, tskFillLasso, "自由塗りつぶし", ""},              // tdFillLasso
    {false, pmBlur1, tskSeedFill, "塗りつぶし", ""},                   // tdSeedFill
    {false, pmBlur1, tskGradient, "グラデーション", ""},               // tdGradient
    {false, pmBlur1, tskSelectRectangle, "矩形選択", ""},              // tdSelectRectangle
    {false, pmBlur1, tskSelectEllipse, "楕円選択", ""},                // tdSelectEllipse
    {false, pmBlur1, tskSelectPolygon, "多角形選択", ""},              // tdSelectPolygon
    {false, pmBlur1, tskSelectLasso, "自由選択", ""},                  // tdSelectLasso
    {false, pmBlur1, tskMagicWand, "自動選択", ""},                    // tdMagicWand
    {false, pmBlur1, tskLayerDragMove, "レイヤー移動", ""},            // tdLayerMove
    {false, pmBlur1, tskLayerDragMoveWithSelection, "レイヤー移動(選択範囲追随)", ""},
    {false, pmBlur1, tskFillText, "文字描画", ""},                     // tdFillText
    {false, pmBlur1, tskSelectText, "文字選択", ""},                   // tdSelectText
    {false, pmBlur1, tskRuler, "定規編集", ""},                        // tdRuler
    {false, pmBlur1, tskTrim, "切り抜き", ""},                         // tdTrim
    {false, pmBlur1, tskSpuitForeground, "スポイト", ""},              // tdSpuit
    {false, pmBlur1, tskGrabberPosition, "手のひら", ""},              // tdGrabberPosition
    {false, pmBlur1, tskGrabberRotation, "手のひら", ""},              // tdGrabberRotation
    {false, pmBlur1, tskZoomIn, "ズーム", ""},                         // tdZoom
}};
// clang-format on

// The detail columns: kind, button-menu item, tool opacity, shortcut command.
struct DetailColumns {
  // Groups details under one tool: tdSeedEraser counts as an eraser here although its sub kind is
  // tskSeedErase and it has no pen method. The group therefore cannot be worked out from the
  // columns of kDetails.
  TToolKind kind;
  // Null for details without a menu item, such as the generation 5 pens and tdZoom, so a reader
  // has to test it before treating it as a string. The others point to string literals, which live
  // as long as the program and are not freed.
  const char* menu;
  // Set per detail rather than per kind: under tkText, tdFillText has an opacity and tdSelectText
  // has none.
  bool opacity;
  // Not a unique key: tdGrabberPosition and tdGrabberRotation both hold 784, so going from a
  // command back to a detail needs a further choice for that number. The other numbers each occur
  // once.
  Word command;
};

// clang-format off
constexpr std::array<DetailColumns, kToolDetailCount> kDetailColumns = {{
    {tkPencil, "MenuPencil5", true, 833},                              // tdPencil6
    {tkPencil, nullptr, true, 512},                                    // tdPencil5
    {tkPencil, "MenuPencil4", true, 513},                              // tdPencil4
    {tkPencil, "MenuPencil1", true, 514},                              // tdPencil3
    {tkEraser, "MenuEraser5", true, 834},                              // tdEraser6
    {tkEraser, "MenuSeedEraser", true, 531},                           // tdSeedEraser
    {tkEraser, nullptr, true, 528},                                    // tdEraser5
    {tkEraser, "MenuEraser4", true, 529},                              // tdEraser4
    {tkEraser, "MenuEraser1", true, 530},                              // tdEraser3
    {tkWaterColor, "MenuWaterColor5", true, 835},                      // tdWaterColor6
    {tkWaterColor, nullptr, true, 544},                                // tdWaterColor5
    {tkWaterColor, "MenuWaterColor4", true, 545},                      // tdWaterColor4
    {tkWaterColor, "MenuWaterColor1", true, 547},                      // tdWaterColor3
    {tkAirBrush, "MenuAirBrush5", true, 836},                          // tdAirBrush6
    {tkAirBrush, nullptr, true, 560},                                  // tdAirBrush5
    {tkAirBrush, "MenuAirBrush4", true, 561},                          // tdAirBrush4
    {tkAirBrush, "MenuAirBrush1", true, 562},                          // tdAirBrush3
    {tkBlurFinger, "MenuBlur4", true, 576},                            // tdBlur4
    {tkBlurFinger, "MenuFingerTip4", true, 592},                       // tdFingerTip4
    {tkBlurFinger, "MenuSpread4", true, 608},                          // tdSpread4
    {tkBlurFinger, "MenuBlur1", true, 577},                            // tdBlur3
    {tkBlurFinger, "MenuFingerTip1", true, 593},                       // tdFingerTip3
    {tkBurnDodge, "MenuBurn4", true, 624},                             // tdBurn4
    {tkBurnDodge, "MenuDodge4", true, 640},                            // tdDodge4
    {tkBurnDodge, "MenuBurn1", true, 625},                             // tdBurn3
    {tkBurnDodge, "MenuDodge1", true, 641},                            // tdDodge3
    {tkFillFigure, "MenuFillRectangle", true, 656},                    // tdFillRectangle
    {tkFillFigure, "MenuFillEllipse", true, 657},                      // tdFillEllipse
    {tkFillFigure, "MenuFillPolygon", true, 658},                      // tdFillPolygon
    {tkFillFigure, "MenuFillLasso", true, 659},                        // tdFillLasso
    {tkFillGradient, "MenuSeedFill", true, 672},                       // tdSeedFill
    {tkFillGradient, "MenuGradient", true, 673},                       // tdGradient
    {tkSelect, "MenuSelectRectangle", false, 688},                     // tdSelectRectangle
    {tkSelect, "MenuSelectEllipse", false, 689},                       // tdSelectEllipse
    {tkSelect, "MenuSelectPolygon", false, 690},                       // tdSelectPolygon
    {tkSelect, "MenuSelectLasso", false, 691},                         // tdSelectLasso
    {tkMagicWand, nullptr, false, 704},                                // tdMagicWand
    {tkLayerMove, "MenuLayerMove", false, 720},                        // tdLayerMove
    {tkLayerMove, "MenuLayerMoveWithSelection", false, 721},           // tdLayerMoveWithSelection
    {tkText, "MenuFillText", true, 736},                               // tdFillText
    {tkText, "MenuSelectText", false, 737},                            // tdSelectText
    {tkRuler, nullptr, false, 832},                                    // tdRuler
    {tkTrim, nullptr, false, 752},                                     // tdTrim
    {tkSpuit, nullptr, false, 768},                                    // tdSpuit
    {tkGrabber, "MenuGrabberPosition", false, 784},                    // tdGrabberPosition
    {tkGrabber, "MenuGrabberRotation", false, 784},                    // tdGrabberRotation
    {tkZoom, nullptr, false, 800},                                     // tdZoom
}};

// Indexed by TToolKind, one detail for each kind. A default should be a detail whose kind column
// names the same kind, as tkZoom gives tdZoom and tdZoom has kind tkZoom; otherwise choosing a
// kind would land in another one.
constexpr std::array<TToolDetail, kToolKindCount> kDefaultToolDetails = {
    tdPencil6,       tdEraser6,  tdWaterColor6,     tdAirBrush6, tdBlur4,     tdBurn4,
    tdFillRectangle, tdSeedFill, tdSelectRectangle, tdMagicWand, tdLayerMove, tdFillText,
    tdRuler,         tdTrim,     tdSpuit,           tdGrabberPosition, tdZoom,
};
// clang-format on

// ---------------------------------------------------------------------------------------
// Sub kinds, input modes and sub-modes

struct SubKindRow {
  // Together with subMode this forms the pair that sysModeToToolSubKind searches for.
  eSYSMODE sysMode;
  // The meaning depends on sysMode: 2 is the ellipse under SYSMODE_FILL, the seed fill under
  // SYSMODE_SINGLE and the pen size under SYSMODE_GRABBER. The rows are braced constants, so a
  // mode constant that did not fit a byte would stop the build.
  Byte subMode;
  // False on the three transform rows, which can be turned into a mode pair but are never the
  // answer for one. A new row that repeats an existing pair needs false here as well, or the
  // earlier of the two rows would hide the later.
  bool leadsBack;  // whether sysModeToToolSubKind answers this sub kind for the pair
};

// clang-format off
constexpr std::array<SubKindRow, kToolSubKindCount> kSubKinds = {{
    {SYSMODE_PAINT, 0, true},                                      // tskDrawLocus
    {SYSMODE_DRAW, DRAWMODE_LINE, true},                           // tskDrawLine
    {SYSMODE_DRAW, DRAWMODE_CURVE, true},                          // tskDrawCurve
    {SYSMODE_DRAW, DRAWMODE_POLYLINE, true},                       // tskDrawMultiLine
    {SYSMODE_DRAW, DRAWMODE_BOX, true},                            // tskDrawRectangle
    {SYSMODE_DRAW, DRAWMODE_ELLIPSE, true},                        // tskDrawEllipse
    {SYSMODE_DRAW, DRAWMODE_POLYGON, true},                        // tskDrawPolygon
    {SYSMODE_GRABBER, 2, true},                                    // tskChangePenSize
    {SYSMODE_DRAG, DRAGMODE_GRADATION, true},                      // tskGradient
    {SYSMODE_FILL, 0, true},                                       // tskFillRectangle
    {SYSMODE_FILL, 2, true},                                       // tskFillEllipse
    {SYSMODE_FILL, 1, true},                                       // tskFillPolygon
    {SYSMODE_FILL, 3, true},                                       // tskFillLasso
    {SYSMODE_SINGLE, 2, true},                                     // tskSeedFill
    {SYSMODE_SINGLE, 4, true},                                     // tskSeedErase
    {SYSMODE_SELECT, 0, true},                                     // tskSelectRectangle
    {SYSMODE_SELECT, 2, true},                                     // tskSelectEllipse
    {SYSMODE_SELECT, 1, true},                                     // tskSelectPolygon
    {SYSMODE_SELECT, 3, true},                                     // tskSelectLasso
    {SYSMODE_DRAG, DRAGMODE_MOVE_SELECT, true},                    // tskSelectDragMove
    {SYSMODE_DRAG, DRAGMODE_TRANSFORM_SELECT, false},              // tskTransformSelection
    {SYSMODE_DRAG, DRAGMODE_TRANSFORM_LAYER, false},               // tskTransformLayer
    {SYSMODE_DRAG, DRAGMODE_TRANSFORM_SELECT_WITH_LAYER, false},   // tskTransformSelectionWithLayer
    {SYSMODE_SINGLE, 3, true},                                     // tskMagicWand
    {SYSMODE_DRAG, DRAGMODE_MOVE_LAYER, true},                     // tskLayerDragMove
    {SYSMODE_DRAG, DRAGMODE_MOVE_LAYERSELECT, true},               // tskLayerDragMoveWithSelection
    {SYSMODE_TEXT, 0, true},                                       // tskFillText
    {SYSMODE_TEXT, 1, true},                                       // tskSelectText
    {SYSMODE_RULER, 0, true},                                      // tskRuler
    {SYSMODE_DRAG, DRAGMODE_CROP, true},                           // tskTrim
    {SYSMODE_SPUIT, 0, true},                                      // tskSpuitForeground
    {SYSMODE_GRABBER, 0, true},                                    // tskGrabberPosition
    {SYSMODE_GRABBER, 1, true},                                    // tskGrabberRotation
    {SYSMODE_ZOOM, 0, true},                                       // tskZoomIn
    {SYSMODE_ZOOM, 1, true},                                       // tskZoomOut
}};
// clang-format on

// clang-format off
constexpr std::array<Integer, SYSMODE_MAX_NUM> kEditingSysMode = {
    1,  // SYSMODE_PAINT
    0,  // SYSMODE_ZOOM
    0,  // SYSMODE_SPUIT
    0,  // SYSMODE_GRABBER
    1,  // SYSMODE_SINGLE
    1,  // SYSMODE_DRAG
    1,  // SYSMODE_DRAW
    1,  // SYSMODE_FILL
    1,  // SYSMODE_SELECT
    1,  // SYSMODE_TEXT
    1,  // SYSMODE_RULER
};
// clang-format on

constexpr std::array<std::string_view, 7> kSubPaintModeNames = {
    "フリーハンド", "単線描画", "曲線描画", "複線描画", "矩形描画", "楕円描画", "多角形描画",
};

// A short initialiser list would leave zero rows behind silently; the last rows pin the sizes.
static_assert(kPaintModeToDetail[pmAirBrush6] == tdAirBrush6);
// Only the last row of each table is looked at, so these checks catch a missing row but not two
// rows exchanged further up. When an enum grows at its end, move the matching check to the new
// last value.
static_assert(kDetails[tdZoom].subKind == tskZoomIn && !kDetails[tdZoom].name.empty());
static_assert(kSubKinds[tskZoomOut].sysMode == SYSMODE_ZOOM && kSubKinds[tskZoomOut].subMode == 1);
static_assert(kEditingSysMode[SYSMODE_RULER] == 1);
static_assert(kDetailColumns[tdZoom].kind == tkZoom && kDetailColumns[tdZoom].command == 800);
static_assert(kDefaultToolDetails[tkZoom] == tdZoom);

// The sub-mode of k when k is one of the given sub kinds.
template <class T, std::size_t N>
bool subModeIfOneOf(T& v, TToolSubKind k, const TToolSubKind (&kinds)[N]) {
  // The list acts as a filter in front of kSubKinds: each row has a sub-mode, but the number makes
  // sense to a caller only for the input mode it asked about.
  for (TToolSubKind s : kinds)
    if (s == k) {
      // T is taken from the caller's variable, so the stored byte becomes an eDRAWMODE, an
      // eDRAGMODE or stays a Byte without a separate function for each.
      v = static_cast<T>(kSubKinds[k].subMode);
      return true;
    }
  // v is left as it was, so a caller may set a default beforehand but must not take v for an
  // answer without testing the result.
  return false;
}

}  // namespace

// Answers 1 or 0 as an Integer. Zoom, spuit and grabber give 0; the other modes give 1, including
// those that work on the selection or the ruler rather than on pixels.
Integer isEditingSysMode(eSYSMODE m) { return kEditingSysMode[m]; }

// Several pen methods may share a detail: both pmBlur1 and pmBlur3 answer tdBlur3.
TToolDetail paintModeToToolDetail(TPaintMode p) { return kPaintModeToDetail[p]; }

// Answers false and leaves p alone for details without a pen method, such as tdSeedFill or tdZoom.
// The test has to come first because those rows still hold pmBlur1, which would look like a real
// answer.
bool toolDetailToPaintMode(TPaintMode& p, TToolDetail d) {
  if (!kDetails[d].hasPaintMode) return false;
  p = kDetails[d].paintMode;
  return true;
}

// The plain cast relies on TSubPaintMode having the same order as the first sub kinds, from
// tskDrawLocus to tskDrawPolygon. Inserting a value into one enum alone would shift the operations
// without any message.
TToolSubKind subPaintModeToToolSubKind(TSubPaintMode s) { return static_cast<TToolSubKind>(s); }

// d must be below kToolDetailCount, since the array is read without a range check; the same holds
// for the other lookups by detail.
TToolSubKind toolDetailToToolSubKind(TToolDetail d) { return kDetails[d].subKind; }

// Defined for each row of kSubKinds, the transform rows included, and so wider than the reverse
// search. An answer of kNoToolSubKind from that search should be sorted out before it is used as
// k.
eSYSMODE toolSubKindToSysMode(TToolSubKind k) { return kSubKinds[k].sysMode; }

// Widens the stored byte. The number says nothing without toolSubKindToSysMode(k), as the same
// values recur under different input modes; the toolSubKindTo functions below check the group
// first.
Cardinal toolSubKindToSubMode(TToolSubKind k) { return kSubKinds[k].subMode; }

// A linear search in table order, where the first row that fits wins. For example, SYSMODE_SINGLE
// with sub 3 passes the rows holding 2 and 4 and answers tskMagicWand.
TToolSubKind sysModeToToolSubKind(eSYSMODE m, Byte sub) {
  for (std::size_t i = 0; i < kSubKinds.size(); ++i) {
    const SubKindRow& row = kSubKinds[i];
    // leadsBack keeps the transform operations out, so SYSMODE_DRAG with DRAGMODE_TRANSFORM_LAYER
    // matches no row of its own.
    if (row.leadsBack && row.sysMode == m && row.subMode == sub)
      return static_cast<TToolSubKind>(i);
  }
  // Reached for a pair that no row holds, such as SYSMODE_ZOOM with sub 2, and for pairs held only
  // by rows with leadsBack false.
  return kNoToolSubKind;
}

bool toolSubKindToDrawMode(eDRAWMODE& v, TToolSubKind k) {
  // tskDrawLocus is left out: freehand drawing runs under SYSMODE_PAINT and has no draw mode, so
  // it answers false.
  static constexpr TToolSubKind kinds[] = {tskDrawLine,      tskDrawCurve,   tskDrawMultiLine,
                                           tskDrawRectangle, tskDrawEllipse, tskDrawPolygon};
  return subModeIfOneOf(v, k, kinds);
}

bool toolSubKindToSingleAction(Byte& v, TToolSubKind k) {
  // Gives 2 for the seed fill, 3 for the magic wand and 4 for the seed eraser. The order of this
  // list does not matter, since the number is read from kSubKinds.
  static constexpr TToolSubKind kinds[] = {tskSeedFill, tskMagicWand, tskSeedErase};
  return subModeIfOneOf(v, k, kinds);
}

bool toolSubKindToDragMode(eDRAGMODE& v, TToolSubKind k) {
  // Holds all the sub kinds whose row has SYSMODE_DRAG, the three transforms included, although
  // sysModeToToolSubKind does not lead back to those. A new drag operation has to be added both
  // here and in kSubKinds, or this function answers false for it.
  static constexpr TToolSubKind kinds[] = {tskGradient,
                                           tskSelectDragMove,
                                           tskTransformSelection,
                                           tskTransformLayer,
                                           tskTransformSelectionWithLayer,
                                           tskLayerDragMove,
                                           tskLayerDragMoveWithSelection,
                                           tskTrim};
  return subModeIfOneOf(v, k, kinds);
}

bool toolSubKindToFillShape(Byte& v, TToolSubKind k) {
  // The numbers do not follow the order of this list: rectangle is 0, polygon 1, ellipse 2 and
  // lasso 3.
  static constexpr TToolSubKind kinds[] = {tskFillRectangle, tskFillEllipse, tskFillPolygon,
                                           tskFillLasso};
  return subModeIfOneOf(v, k, kinds);
}

bool toolSubKindToSelectShape(Byte& v, TToolSubKind k) {
  // Uses the same numbers as the fill shapes, so a shape value alone does not tell whether it is
  // to be filled or selected; the input mode does.
  static constexpr TToolSubKind kinds[] = {tskSelectRectangle, tskSelectEllipse, tskSelectPolygon,
                                           tskSelectLasso};
  return subModeIfOneOf(v, k, kinds);
}

bool toolSubKindToGrabberMode(Byte& v, TToolSubKind k) {
  // tskChangePenSize belongs here because its row runs under SYSMODE_GRABBER, with sub-mode 2
  // after position 0 and rotation 1.
  static constexpr TToolSubKind kinds[] = {tskGrabberPosition, tskGrabberRotation,
                                           tskChangePenSize};
  return subModeIfOneOf(v, k, kinds);
}

bool toolDetailNeedsSwitch(TToolDetail) { return false; }

TToolKind toolDetailToToolKind(TToolDetail d) { return kDetailColumns[d].kind; }
// May answer null; the pointer refers to constant text and is not the caller's to free.
const char* toolDetailMenuItem(TToolDetail d) { return kDetailColumns[d].menu; }
bool toolDetailHasOpacity(TToolDetail d) { return kDetailColumns[d].opacity; }
Word toolDetailCommand(TToolDetail d) { return kDetailColumns[d].command; }
// Answers the newest generation listed for the four pen kinds, for instance tdPencil6 for the
// pencil. Changing a default means editing the table and keeping the detail within its kind.
TToolDetail defaultToolDetail(TToolKind k) { return kDefaultToolDetails[k]; }

// Builds a new string from the row's two parts: tdPencil4 gives "鉛筆 - 4互換", while tdPencil6 gives
// just "鉛筆".
std::string getToolDetailName(TToolDetail d) {
  const DetailRow& row = kDetails[d];
  std::string s(row.name);
  // Without this test the rows with no label would end in a dangling " - ".
  if (!row.label.empty()) {
    s += " - ";
    s += row.label;
  }
  return s;
}

std::string getSubPaintModeName(TSubPaintMode s) {
  // Unlike the table lookups above, this one checks its range: values from 7 up give an empty
  // string, and 6 is the last with a name.
  if (s >= kSubPaintModeNames.size()) return {};
  return std::string(kSubPaintModeNames[s]);
}

}  // namespace vg
