/*
 * Turns the glyph pictures compiled into the library into three recoloured surfaces each (normal,
 * active, disabled) and maps paint modes and tool details to glyphs. Constant tables indexed by
 * enum value drive both jobs. The first GetGlyphManager call creates the one manager, whose
 * constructor loads and recolours all pictures; later lookups only index its array. Theme colours
 * are read during that recolouring, so a colour change does not reach the surfaces until SetGlyphs
 * runs again or the manager is freed and rebuilt.
 */
#include "ui/glyphManager.h"

#include "ui/theme.h"

// Registers the pictures compiled into the library; outside any namespace, as the resource
// compiler names its function there.
static void initGlyphResources() { Q_INIT_RESOURCE(vg_ui_glyphs); }

namespace vg::ui {
namespace {

// One picture: the glyph and its file name without folder or extension. Lookups go by row
// position; type is there so that the order can be checked when compiling.
struct GlyphRow {
  TkXGlyphType type;
  const char* resource;
};

// clang-format off
constexpr GlyphRow kGlyphs[] = {
    {zgPencil5, "kXGlyphToolPencil"},
    {zgPencil4, "kXGlyphToolPencil4"},
    {zgPencil1, "kXGlyphToolPencil3"},
    {zgEraser5, "kXGlyphToolEraser"},
    {zgSeedEraser, "kXGlyphToolMagicEraser"},
    {zgEraser4, "kXGlyphToolEraser4"},
    {zgEraser1, "kXGlyphToolEraser3"},
    {zgWaterColor5, "kXGlyphToolWaterColor"},
    {zgWaterColor4, "kXGlyphToolWaterColor4"},
    {zgWaterColor1, "kXGlyphToolWaterColor3"},
    {zgAirBrush5, "kXGlyphToolAirBrush"},
    {zgAirBrush4, "kXGlyphToolAirBrush4"},
    {zgAirBrush1, "kXGlyphToolAirBrush3"},
    {zgBlur4, "kXGlyphToolBlur"},
    {zgBlur1, "kXGlyphToolBlur3"},
    {zgFingertip4, "kXGlyphToolFingertip"},
    {zgFingertip1, "kXGlyphToolFingertip3"},
    {zgSpread4, "kXGlyphToolSpread"},
    {zgBurn4, "kXGlyphToolBurn"},
    {zgBurn1, "kXGlyphToolBurn3"},
    {zgDodge4, "kXGlyphToolDodge"},
    {zgDodge1, "kXGlyphToolDodge3"},
    {zgDrawLocus, "kXGlyphDrawLocus"},
    {zgDrawLine, "kXGlyphDrawLine"},
    {zgDrawCurve, "kXGlyphDrawCurve"},
    {zgDrawMultiLine, "kXGlyphDrawPolyline"},
    {zgDrawRectangle, "kXGlyphDrawRect"},
    {zgDrawEllipse, "kXGlyphDrawEllipse"},
    {zgDrawPolygon, "kXGlyphDrawPolygon"},
    {zgFillRectangle, "kXGlyphFillRect"},
    {zgFillEllipse, "kXGlyphFillEllipse"},
    {zgFillPolygon, "kXGlyphFillPolygon"},
    {zgFillLasso, "kXGlyphFillLasso"},
    {zgSeedFill, "kXGlyphToolBucket"},
    {zgGradient, "kXGlyphGradient"},
    {zgSelectRectangle, "kXGlyphToolSelectRect"},
    {zgSelectEllipse, "kXGlyphToolSelectEllipse"},
    {zgSelectPolygon, "kXGlyphToolSelectPolygon"},
    {zgSelectLasso, "kXGlyphToolSelectLasso"},
    {zgMagicWand, "kXGlyphToolMagicWand"},
    {zgMoveLayer, "kXGlyphToolMoveLayer"},
    {zgMoveLayerWithSelection, "kXGlyphToolMoveLayerWithSelect"},
    {zgFillText, "kXGlyphToolType"},
    {zgSelectText, "kXGlyphToolTypeSelect"},
    {zgCrop, "kXGlyphToolCrop"},
    {zgSpuit, "kXGlyphToolEyedropper"},
    {zgGrabber, "kXGlyphToolHand"},
    {zgDegree, "kXGlyphViewRotate"},
    {zgZoom, "kXGlyphToolZoom"},
    {zgDensity, "kXGlyphItemOpacity"},
    {zgCreate, "kXGlyphItemCreate"},
    {zgDelete, "kXGlyphItemDelete"},
    {zgSave, "kXGlyphItemSave"},
    {zgAntiAlias, "kXGlyphBrushAntiAlias"},
    {zgBrushSpace, "kXGlyphBrushSpace"},
    {zgPrsDensity, "kXGlyphBrushOpacityControl"},
    {zgPrsRadius, "kXGlyphBrushSizeControl"},
    {zgNibRadius, "kXGlyphBrushSize"},
    {zgNibMinRadius, "kXGlyphBrushMinimumSize"},
    {zgGradNone, "kXGlyphGradEffect"},
    {zgGradUse, "kXGlyphGradEffectEnable"},
    {zgGradUnUse, "kXGlyphGradEffectDisable"},
    {zgToneNone, "kXGlyphToneEffect"},
    {zgToneUse, "kXGlyphToneEffectEnable"},
    {zgToneUnUse, "kXGlyphToneEffectDisable"},
    {zgGradLinear, "kXGlyphGradLinear"},
    {zgGradRadial, "kXGlyphGradRadial"},
    {zgGradCircular, "kXGlyphGradCircle"},
    {zgGradReturn, "kXGlyphGradReturn"},
    {zgGradRepeat, "kXGlyphGradRepeat"},
    {zgGradInfinity, "kXGlyphGradInfinity"},
    {zgGradRemind, "kXGlyphGradRemind"},
    {zgZoomIn, "kXGlyphViewZoomIn"},
    {zgZoomOut, "kXGlyphViewZoomOut"},
    {zgDisplayGrid, "kXGlyphGrid"},
    {zgColSampAreaS, "kXGlyphColorAreaAndSlider"},
    {zgColSampCircleA, "kXGlyphColorCircleAndArea"},
    {zgColSampCircleS, "kXGlyphColorCircleAndSlider"},
    {zgColSampSlider, "kXGlyphColorSliders"},
    {zgFlat, "kXGlyphBrushFlat"},
    {zgAdd, "kXGlyphBrushAdd"},
    {zgOffsetX, "kXGlyphToneOffsetX"},
    {zgOffsetY, "kXGlyphToneOffsetY"},
    {zgInvert, "kXGlyphToneInvert"},
    {zgProtectAlpha, "kXGlyphLayerProtectAlpha"},
    {zgExtend, "kXGlyphLayerExtend"},
    {zgSet, "kXGlyphLayerLayerset"},
    {zgEventLock, "kXGlyphEventLock"},
    {zgPlay, "kXGlyphEventPlay"},
    {zgPause, "kXGlyphEventPause"},
    {zgStep, "kXGlyphEventStep"},
    {zgStop, "kXGlyphEventStop"},
    {zgMenu, "kXGlyphEventLogMenu"},
    {zgOptDat, "kXGlyphTransformDatum"},
    {zgOptScale, "kXGlyphTransformScale"},
    {zgOptScaleFix, "kXGlyphTransformScaleFix"},
    {zgOptDst, "kXGlyphTransformDistortion"},
    {zgRuler, "kXGlyphRulerEdit"},
    {zgSelectBrush, "kXGlyphToolSelectBrush"},
    {zgSelectEraser, "kXGlyphToolSelectEraser"},
    {zgFlipHorizontal, "kXGlyphViewFlipHorizontal"},
    {zgLayerClipping, "kXGlyphLayerClipping"},
    {zgLayerMask, "kXGlyphLayerMask"},
    {zgPen, "kXGlyphToolPen"},
    {zgLayerLock, "kXGlyphLayerLock"},
};
// clang-format on
static_assert(std::size(kGlyphs) == kGlyphTypeCount);
// Proves that row i describes glyph i, which GetGlyphResourceName relies on when it uses the type
// as an index. A new glyph therefore needs its row at the same position as its enum value, or the
// build stops.
constexpr bool rowsInOrder() {
  for (int i = 0; i < kGlyphTypeCount; ++i) {
    if (kGlyphs[i].type != i) return false;
  }
  return true;
}
static_assert(rowsInOrder());

// The glyph of every paint mode, in TPaintMode order.
// clang-format off
constexpr TkXGlyphType kPaintModeGlyphs[] = {
    zgBlur1,                                                   // pmBlur1
    zgPencil1, zgEraser1, zgWaterColor1, zgAirBrush1,          // pmPencil3 .. pmAirBrush3
    zgBlur1, zgFingertip1, zgBurn1, zgDodge1,                  // pmBlur3 .. pmDodge3
    zgPencil4, zgEraser4, zgWaterColor4, zgAirBrush4,          // pmPencil4 .. pmAirBrush4
    zgBlur4, zgFingertip4, zgSpread4, zgBurn4, zgDodge4,       // pmBlur4 .. pmDodge4
    zgPencil5, zgEraser5, zgWaterColor5, zgAirBrush5,          // pmPencil5 .. pmAirBrush5
    zgPencil5, zgEraser5, zgWaterColor5, zgAirBrush5,          // pmPencil6 .. pmAirBrush6
};
// Only the length is checked here, as with the tool detail table below. Two swapped entries would
// still compile and show the wrong glyph, so a new mode must be inserted at its place in the
// enum's order.
static_assert(std::size(kPaintModeGlyphs) == kPaintModeCount);

// The glyph of every tool detail, in TToolDetail order.
constexpr TkXGlyphType kToolDetailGlyphs[] = {
    zgPencil5, zgPencil5, zgPencil4, zgPencil1,                // tdPencil6 .. tdPencil3
    zgEraser5, zgSeedEraser, zgEraser5, zgEraser4, zgEraser1,  // tdEraser6 .. tdEraser3
    zgWaterColor5, zgWaterColor5, zgWaterColor4, zgWaterColor1,
    zgAirBrush5, zgAirBrush5, zgAirBrush4, zgAirBrush1,
    zgBlur4, zgFingertip4, zgSpread4, zgBlur1, zgFingertip1,   // tdBlur4 .. tdFingerTip3
    zgBurn4, zgDodge4, zgBurn1, zgDodge1,                      // tdBurn4 .. tdDodge3
    zgFillRectangle, zgFillEllipse, zgFillPolygon, zgFillLasso, zgSeedFill, zgGradient,
    zgSelectRectangle, zgSelectEllipse, zgSelectPolygon, zgSelectLasso, zgMagicWand,
    zgMoveLayer, zgMoveLayerWithSelection,                     // tdLayerMove, tdLayerMoveWithSelection
    zgFillText, zgSelectText, zgRuler, zgCrop, zgSpuit,        // tdFillText .. tdSpuit
    zgGrabber, zgDegree, zgZoom,                               // tdGrabberPosition .. tdZoom
};
// clang-format on
static_assert(std::size(kToolDetailGlyphs) == kToolDetailCount);

// Takes an int so that values cast from outside the enum, negative ones included, are caught
// before they index a table.
bool validType(int t) { return t >= 0 && t < kGlyphTypeCount; }

}  // namespace

// An invalid type falls back to the zgPencil5 picture, so the result is never null.
const char* GetGlyphResourceName(TkXGlyphType type) {
  return kGlyphs[validType(type) ? type : zgPencil5].resource;
}

QImage LoadGlyphPicture(TkXGlyphType type) {
  // The static initialiser runs once, on the first call, so the resources are registered before
  // the first ":/" path is opened.
  static const bool registered = (::initGlyphResources(), true);
  (void)registered;
  // zgPencil5, for example, is read from ":/glyphs/kXGlyphToolPencil.png". A picture that cannot
  // be loaded gives a null image of size 0 x 0, which SetGlyphs skips.
  return QImage(QStringLiteral(":/glyphs/") + QLatin1String(GetGlyphResourceName(type)) +
                QStringLiteral(".png"));
}

TkXGlyphType PaintModeToGlyphType(TPaintMode mode) {
  // Several modes share a glyph: pmPencil5 and pmPencil6 both give zgPencil5. Values from
  // kPaintModeCount up give the pencil as well.
  return int(mode) < kPaintModeCount ? kPaintModeGlyphs[mode] : zgPencil5;
}

TkXGlyphType ToolDetailToGlyphType(TToolDetail detail) {
  // Works like PaintModeToGlyphType, with the same pencil for values past the end of the table.
  return int(detail) < kToolDetailCount ? kToolDetailGlyphs[detail] : zgPencil5;
}

// Uses the picture's green channel as a blend weight between two theme colours and copies its
// alpha unchanged; red and blue are ignored. The picture must hold 32-bit ARGB pixels and, like
// the three surfaces, measure at least kGlyphSize each way, as no bounds are checked here.
void RecolorGlyph(const QImage& picture, const TGraphicGlyphSet& states) {
  // First colour at w = 0 (green 255), second at w = 1 (green 0), by state.
  const TColor32 first[3] = {clWindow32, clHighlightText32, clBtnFace32};
  const TColor32 second[3] = {clWindowText32, clHighlight32, clGrayText32};
  for (Integer y = 0; y < kGlyphSize; ++y) {
    // The cast works because Format_ARGB32 lies in memory as blue, green, red, alpha on
    // little-endian machines, the order in which the pixel is filled below. The format must not be
    // the premultiplied one, where green would also shrink with alpha and distort the weight.
    const auto* src = reinterpret_cast<const TColor32*>(picture.constScanLine(y));
    for (Integer x = 0; x < kGlyphSize; ++x) {
      const TColor32 p = src[x];
      // Green 255 gives 0 and green 0 gives 1; green 51 gives 204 / 255 = 0.8, nearer the second
      // colour. Antialiased edges thus become mixtures of the two theme colours.
      const Single w = Single(255 - p.g) / 255.0f;
      // s runs over normal, active, disabled, the order shared by both colour arrays and
      // GetGlyphSet. Reordering one of them alone would put colours on the wrong surface.
      for (int s = 0; s < 3; ++s) {
        const TColor32 c0 = first[s], c1 = second[s];
        states[s]->SetPixel(
            x, y,
            {BlendByte(c0.b, c1.b, w), BlendByte(c0.g, c1.g, w), BlendByte(c0.r, c1.r, w), p.a});
      }
    }
  }
}

// Every surface gets its size and is cleared to transparent before SetGlyphs runs, because
// SetGlyphs writes only the glyphs whose picture loads and relies on the rest being blank already.
TkXGlyphManager::TkXGlyphManager() : FGlyphs(new TMemoryGraphic[kSurfaceCount]) {
  for (int i = 0; i < kSurfaceCount; ++i) {
    FGlyphs[i].SetColor(clTransparent32);
    FGlyphs[i].SetSize(kGlyphSize, kGlyphSize);
    FGlyphs[i].Clear();
  }
  SetGlyphs();
}

// Hands out the manager's own surface, not a copy, so the reference holds only until
// FreeGlyphManager. An invalid type is shown as the pencil and an invalid state as gsNone.
TMemoryGraphic& TkXGlyphManager::GetGlyphs(TkXGlyphType index, TGlyphState state) {
  const int t = validType(index) ? index : zgPencil5;
  const int s = state >= gsNone && state <= gsDisabled ? state : gsNone;
  // The three states of a glyph lie side by side: glyph 2 with state value 1 is surface 2 * 3 + 1
  // = 7.
  return FGlyphs[t * 3 + s];
}

TGraphicGlyphSet TkXGlyphManager::GetGlyphSet(TkXGlyphType index) {
  return {&GetGlyphs(index, gsNone), &GetGlyphs(index, gsActive), &GetGlyphs(index, gsDisabled)};
}

void TkXGlyphManager::SetGlyphs() {
  for (int t = kGlyphTypeCount - 1; t >= 0; --t) {
    const QImage png = LoadGlyphPicture(TkXGlyphType(t));
    // A missing or misshapen picture leaves its glyph transparent rather than reading outside
    // the picture.
    if (png.width() != kGlyphSize || png.height() != kGlyphSize) continue;
    // A PNG may decode to an indexed, grey or other layout; the conversion gives RecolorGlyph the
    // four-byte pixels it reads.
    RecolorGlyph(png.convertToFormat(QImage::Format_ARGB32), GetGlyphSet(TkXGlyphType(t)));
  }
}

TkXGlyphManager* GlyphManager = nullptr;

// Does nothing when the manager exists, so it may be called repeatedly; surfaces already handed
// out stay valid.
void CreateGlyphManager() {
  if (GlyphManager != nullptr) return;
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  GlyphManager = new TkXGlyphManager();
}

// Ends the life of all surfaces, including those whose address a TkXGlyphLabel keeps, so no such
// label may paint afterwards. Setting the pointer to null lets the next GetGlyphManager call build
// a new manager with the theme colours of that moment.
void FreeGlyphManager() {
  delete GlyphManager;
  GlyphManager = nullptr;
}

// Creates the manager on first use, so callers need no set-up call; a label's constructor relies
// on this.
TkXGlyphManager& GetGlyphManager() {
  CreateGlyphManager();
  return *GlyphManager;
}

}  // namespace vg::ui
