// The vocabulary of tools: tool buttons, concrete tools, their operations, pen methods and
// drawing sub-modes, with the constant tables that translate between them and the drawing
// window's input modes, and the tools' display names. The values are stored in settings and
// recorded events: their order never changes. Lookups index tables directly and do not check
// their argument's range (getSubPaintModeName aside).
#pragma once

#include <string>

#include "core/modedef.h"
#include "core/types.h"

namespace vg {

enum TStylusSwitch : Byte { ssNib, ssTail };

// The digit is the engine generation; pmBlur1 is the blur of generation 1.
enum TPaintMode : Byte {
  pmBlur1,
  pmPencil3,
  pmEraser3,
  pmWaterColor3,
  pmAirBrush3,
  pmBlur3,
  pmFingerTip3,
  pmBurn3,
  pmDodge3,
  pmPencil4,
  pmEraser4,
  pmWaterColor4,
  pmAirBrush4,
  pmBlur4,
  pmFingerTip4,
  pmSpread4,
  pmBurn4,
  pmDodge4,
  pmPencil5,
  pmEraser5,
  pmWaterColor5,
  pmAirBrush5,
  pmPencil6,
  pmEraser6,
  pmWaterColor6,
  pmAirBrush6,
};
inline constexpr int kPaintModeCount = pmAirBrush6 + 1;

enum TToolKind : Byte {
  tkPencil,
  tkEraser,
  tkWaterColor,
  tkAirBrush,
  tkBlurFinger,
  tkBurnDodge,
  tkFillFigure,
  tkFillGradient,
  tkSelect,
  tkMagicWand,
  tkLayerMove,
  tkText,
  tkRuler,
  tkTrim,
  tkSpuit,
  tkGrabber,
  tkZoom,
};

enum TToolDetail : Byte {
  tdPencil6,
  tdPencil5,
  tdPencil4,
  tdPencil3,
  tdEraser6,
  tdSeedEraser,
  tdEraser5,
  tdEraser4,
  tdEraser3,
  tdWaterColor6,
  tdWaterColor5,
  tdWaterColor4,
  tdWaterColor3,
  tdAirBrush6,
  tdAirBrush5,
  tdAirBrush4,
  tdAirBrush3,
  tdBlur4,
  tdFingerTip4,
  tdSpread4,
  tdBlur3,
  tdFingerTip3,
  tdBurn4,
  tdDodge4,
  tdBurn3,
  tdDodge3,
  tdFillRectangle,
  tdFillEllipse,
  tdFillPolygon,
  tdFillLasso,
  tdSeedFill,
  tdGradient,
  tdSelectRectangle,
  tdSelectEllipse,
  tdSelectPolygon,
  tdSelectLasso,
  tdMagicWand,
  tdLayerMove,
  tdLayerMoveWithSelection,
  tdFillText,
  tdSelectText,
  tdRuler,
  tdTrim,
  tdSpuit,
  tdGrabberPosition,
  tdGrabberRotation,
  tdZoom,
};
inline constexpr int kToolDetailCount = tdZoom + 1;

enum TToolSubKind : Byte {
  tskDrawLocus,
  tskDrawLine,
  tskDrawCurve,
  tskDrawMultiLine,
  tskDrawRectangle,
  tskDrawEllipse,
  tskDrawPolygon,
  tskChangePenSize,
  tskGradient,
  tskFillRectangle,
  tskFillEllipse,
  tskFillPolygon,
  tskFillLasso,
  tskSeedFill,
  tskSeedErase,
  tskSelectRectangle,
  tskSelectEllipse,
  tskSelectPolygon,
  tskSelectLasso,
  tskSelectDragMove,
  tskTransformSelection,
  tskTransformLayer,
  tskTransformSelectionWithLayer,
  tskMagicWand,
  tskLayerDragMove,
  tskLayerDragMoveWithSelection,
  tskFillText,
  tskSelectText,
  tskRuler,
  tskTrim,
  tskSpuitForeground,
  tskGrabberPosition,
  tskGrabberRotation,
  tskZoomIn,
  tskZoomOut,
};
inline constexpr int kToolSubKindCount = tskZoomOut + 1;
// What sysModeToToolSubKind answers for a pair that leads to no sub kind.
inline constexpr TToolSubKind kNoToolSubKind = static_cast<TToolSubKind>(255);

enum TSubPaintMode : Byte {
  spmDrawLocus,
  spmDrawLine,
  spmDrawCurve,
  spmDrawMultiLine,
  spmDrawRectangle,
  spmDrawEllipse,
  spmDrawPolygon,
};

// 1 for the input modes that change the document, 0 for zoom, colour picker and hand.
Integer isEditingSysMode(eSYSMODE m);
TToolDetail paintModeToToolDetail(TPaintMode p);
// True with the pen method for the 25 pen details; false (p untouched) for all others.
bool toolDetailToPaintMode(TPaintMode& p, TToolDetail d);
TToolSubKind subPaintModeToToolSubKind(TSubPaintMode s);
TToolSubKind toolDetailToToolSubKind(TToolDetail d);
eSYSMODE toolSubKindToSysMode(TToolSubKind k);
Cardinal toolSubKindToSubMode(TToolSubKind k);
// kNoToolSubKind (255) when no sub kind leads back to exactly this pair.
TToolSubKind sysModeToToolSubKind(eSYSMODE m, Byte sub);

// The small mappings answer the sub-mode of their own sub kinds and false (v untouched) for
// all others.
bool toolSubKindToDrawMode(eDRAWMODE& v, TToolSubKind k);
bool toolSubKindToSingleAction(Byte& v, TToolSubKind k);
bool toolSubKindToDragMode(eDRAGMODE& v, TToolSubKind k);
bool toolSubKindToFillShape(Byte& v, TToolSubKind k);
bool toolSubKindToSelectShape(Byte& v, TToolSubKind k);
bool toolSubKindToGrabberMode(Byte& v, TToolSubKind k);

bool toolDetailNeedsSwitch(TToolDetail d);

// The detail columns of the tool table: the kind, the item of the kind's button menu that
// chooses it (nullptr for none), whether the tool opacity applies, and the shortcut command
// that selects it.
TToolKind toolDetailToToolKind(TToolDetail d);
const char* toolDetailMenuItem(TToolDetail d);
bool toolDetailHasOpacity(TToolDetail d);
Word toolDetailCommand(TToolDetail d);
// The detail a tool kind starts with.
TToolDetail defaultToolDetail(TToolKind k);
inline constexpr int kToolKindCount = tkZoom + 1;
// Display names (UTF-8).
std::string getToolDetailName(TToolDetail d);
// Empty for a value outside spmDrawLocus .. spmDrawPolygon.
std::string getSubPaintModeName(TSubPaintMode s);

}  // namespace vg
