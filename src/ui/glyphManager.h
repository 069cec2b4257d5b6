// The program's 105 small monochrome icons (tools, brush, gradient and tone options, layer
// flags, playback buttons, transform options), each kept as three ready 24 x 24 surfaces, one
// per glyph state, recoloured from the theme colours once when the manager is built. The
// pictures are PNGs in the program's resources whose green channel is an ink mask: green 0
// takes the state's foreground colour, green 255 its background colour; alpha is kept.
#pragma once

#include <QImage>

#include <array>
#include <memory>

#include "core/mode.h"
#include "ui/appearanceManager.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

// In the order of the resources; stored in settings through the tools that show them.
enum TkXGlyphType : Byte {
  zgPencil5,
  zgPencil4,
  zgPencil1,
  zgEraser5,
  zgSeedEraser,
  zgEraser4,
  zgEraser1,
  zgWaterColor5,
  zgWaterColor4,
  zgWaterColor1,
  zgAirBrush5,
  zgAirBrush4,
  zgAirBrush1,
  zgBlur4,
  zgBlur1,
  zgFingertip4,
  zgFingertip1,
  zgSpread4,
  zgBurn4,
  zgBurn1,
  zgDodge4,
  zgDodge1,
  zgDrawLocus,
  zgDrawLine,
  zgDrawCurve,
  zgDrawMultiLine,
  zgDrawRectangle,
  zgDrawEllipse,
  zgDrawPolygon,
  zgFillRectangle,
  zgFillEllipse,
  zgFillPolygon,
  zgFillLasso,
  zgSeedFill,
  zgGradient,
  zgSelectRectangle,
  zgSelectEllipse,
  zgSelectPolygon,
  zgSelectLasso,
  zgMagicWand,
  zgMoveLayer,
  zgMoveLayerWithSelection,
  zgFillText,
  zgSelectText,
  zgCrop,
  zgSpuit,
  zgGrabber,
  zgDegree,
  zgZoom,
  zgDensity,
  zgCreate,
  zgDelete,
  zgSave,
  zgAntiAlias,
  zgBrushSpace,
  zgPrsDensity,
  zgPrsRadius,
  zgNibRadius,
  zgNibMinRadius,
  zgGradNone,
  zgGradUse,
  zgGradUnUse,
  zgToneNone,
  zgToneUse,
  zgToneUnUse,
  zgGradLinear,
  zgGradRadial,
  zgGradCircular,
  zgGradReturn,
  zgGradRepeat,
  zgGradInfinity,
  zgGradRemind,
  zgZoomIn,
  zgZoomOut,
  zgDisplayGrid,
  zgColSampAreaS,
  zgColSampCircleA,
  zgColSampCircleS,
  zgColSampSlider,
  zgFlat,
  zgAdd,
  zgOffsetX,
  zgOffsetY,
  zgInvert,
  zgProtectAlpha,
  zgExtend,
  zgSet,
  zgEventLock,
  zgPlay,
  zgPause,
  zgStep,
  zgStop,
  zgMenu,
  zgOptDat,
  zgOptScale,
  zgOptScaleFix,
  zgOptDst,
  zgRuler,
  zgSelectBrush,
  zgSelectEraser,
  zgFlipHorizontal,
  zgLayerClipping,
  zgLayerMask,
  zgPen,
  zgLayerLock,
};
inline constexpr int kGlyphTypeCount = zgLayerLock + 1;
inline constexpr Integer kGlyphSize = 24;

// The three surfaces of one glyph, by state.
using TGraphicGlyphSet = std::array<TMemoryGraphic*, 3>;

// The resource name of a glyph type ("kXGlyphToolPencil" for zgPencil5); that of zgPencil5 for
// a value outside the table.
const char* GetGlyphResourceName(TkXGlyphType type);
// The picture of a glyph type as the resources hold it (null when missing).
QImage LoadGlyphPicture(TkXGlyphType type);

// The glyph of a brush generation and of a tool; zgPencil5 for a value outside the tables (a
// replayed recording may carry any byte).
TkXGlyphType PaintModeToGlyphType(TPaintMode mode);
TkXGlyphType ToolDetailToGlyphType(TToolDetail detail);

// Recolours one 24 x 24 picture (Format_ARGB32, straight alpha) into the three state
// surfaces: for each pixel the weight w = (255 - green) / 255 blends every colour channel from
// the state's first colour to its second (BlendByte); the alpha is the picture's.
void RecolorGlyph(const QImage& picture, const TGraphicGlyphSet& states);

class TkXGlyphManager {
 public:
  static constexpr int kSurfaceCount = kGlyphTypeCount * 3;

  // Builds every surface from the resources with the theme colours current now.
  TkXGlyphManager();
  TkXGlyphManager(const TkXGlyphManager&) = delete;
  TkXGlyphManager& operator=(const TkXGlyphManager&) = delete;

  // The surface of a glyph in a state (surface index = type x 3 + state); a type or state
  // outside the table gives that of zgPencil5 (in gsNone for a bad state).
  TMemoryGraphic& GetGlyphs(TkXGlyphType index, TGlyphState state);
  TGraphicGlyphSet GetGlyphSet(TkXGlyphType index);
  // The surface by its index 0 .. kSurfaceCount - 1.
  TMemoryGraphic& Surface(int i) { return FGlyphs[i]; }

  // Rebuilds every glyph from its picture, the last first.
  void SetGlyphs();

 private:
  std::unique_ptr<TMemoryGraphic[]> FGlyphs;
};

// The one manager; nullptr until CreateGlyphManager (which reads the theme colours first when
// the appearance manager has not done so).
extern TkXGlyphManager* GlyphManager;
void CreateGlyphManager();
void FreeGlyphManager();
// The manager, created on first use.
TkXGlyphManager& GetGlyphManager();

}  // namespace vg::ui
