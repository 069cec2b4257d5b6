// The brush stroke preview: one sample stroke, a single wave across the control whose pressure
// rises from nothing to full at the middle and falls back towards the end, drawn by the stroke
// engine of the brush's generation into an off-screen image (the classic stroke state with the
// preview's own dab routines for generation 3, the version-4, version-5 and version-6 engines
// for the others). Erasers cut the stroke out of black over a grey checkerboard; the blurring,
// smudging, spreading, burn and dodge brushes are shown as the air brush of their generation.
#pragma once

#include <memory>
#include <vector>

#include "brush/brushParam.h"
#include "brush/penParam.h"
#include "brush/strokeParam.h"
#include "core/TTC.h"
#include "core/channel.h"
#include "core/mode.h"
#include "ui/presetPreview.h"

namespace vg {
class TStroke;
class CStrokeMngr;
class CStrokeMngr5;
class CPenRender;
class CPenRender5;
class CPenShapeObj;
class CBlockVMTC;
class TStrokeManager;
class TPaintParam;
}  // namespace vg

namespace vg::ui {

// One position of the sample path.
struct TBrushSamplePoint {
  Single x = 0, y = 0, pressure = 0;
};

// The sample path of a w x h preview with margin r and step s: from r + s while at most
// w div 2, then while below w - r; y one sine period of amplitude h div 8 about h div 2, up
// first; the pressure (distance from the nearer end over the half's length) ^ 0.85. Empty when
// w div 2 is not above r + 1 (no room for the wave).
std::vector<TBrushSamplePoint> BrushSamplePath(Integer w, Integer h, Integer r, Integer step);

// A generation-3 brush type's dab rules: below which end size every step gets a dab, and below
// which the step count is doubled.
struct TBrushPreview3Rule {
  Integer dabEveryBelow;
  Integer doubleBelow;
};
TBrushPreview3Rule BrushPreview3Rule(TPaintMode mode);

// The type a brush is drawn as: the blurring, smudging, spreading, burn and dodge types as the
// air brush of their generation.
TPaintMode BrushPreviewDrawType(TPaintMode mode);

class TBrushStrokePreview : public TPresetPreview {
 public:
  explicit TBrushStrokePreview(QWidget* parent = nullptr);
  ~TBrushStrokePreview() override;

  TStroke* StrokeManager3() const { return FStrokeManager3.get(); }
  CPenRender* PenShapeRender4() const { return FShapeRender4.get(); }
  CPenRender5* PenShapeRender5() const { return FShapeRender5.get(); }
  TPaintMode BrushType() const { return FBrushType; }
  void SetBrushType(TPaintMode value) { FBrushType = value; }
  // A GDI colour (red in the low byte).
  Cardinal FrameColor() const { return FFrameColor; }
  void SetFrameColor(Cardinal value) { FFrameColor = value; }
  bool ParamSet() const { return FSetParam; }
  const TTC& PreviewImage() const { return FPreviewImage; }

  // Takes the brush (its nib too when updateShapeImage, the pyramid referenced: the brush keeps
  // it alive) and, when asked, draws the sample with a frame in the frame colour.
  void SetPaintParam(TPaintParam& param, bool updatePreview, bool updateShapeImage);
  // Draws the sample again (no frame).
  void UpdatePreview();
  // The draw colour of the next drawing.
  void SetColor(Cardinal color);
  void DrawSample();

  void DrawPreview() override {}
  void DrawImages() override {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DrawBackground();
  void DrawSample3();
  void DrawSample4();
  void DrawSample5();
  void DrawSample6();
  void DrawSegment3();
  void PaintCoverage();
  void DrawPencil3(Single x, Single y, Single p, Single pw);
  void DrawEraser3(Single x, Single y, Single p, Single pw);
  void DrawAirBrush3(Single x, Single y, Single p, Single pw);
  void DrawWaterColor3(Single x, Single y, Single p, Single pw);
  void DrawNothing3(Single, Single, Single, Single) {}

  using DrawFunction = void (TBrushStrokePreview::*)(Single x, Single y, Single p, Single pw);

  TTC FPreviewImage;
  TChannel FAlphaImage;
  std::unique_ptr<CBlockVMTC> FBlurSourceImage;
  std::unique_ptr<TStroke> FStrokeManager3;
  DrawFunction FDrawFunction = nullptr;
  std::unique_ptr<CPenShapeObj> FPenShape;
  std::unique_ptr<CPenRender> FShapeRender4;
  std::unique_ptr<CPenRender5> FShapeRender5;
  std::unique_ptr<CStrokeMngr> FStrokeManager4;
  std::unique_ptr<CStrokeMngr5> FStrokeManager5;
  std::unique_ptr<TStrokeManager> FStrokeManager6;
  TBrushParam FBrushParam{};
  SStrokeParam FStrokeParam{};
  SPenRenderAttr FPenRenderAttr{};
  TPaintMode FBrushType = pmPencil6;
  bool FSetParam = false;
  Cardinal FFrameColor = 0xA0A0A0;
  bool FDirW = true;
};

}  // namespace vg::ui
