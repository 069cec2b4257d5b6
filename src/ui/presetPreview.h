// The preset previews: small passive controls that show one material in a framed square (a
// nib, a swatch colour, a gradient over a transparency checkerboard, a screen tone or pattern).
// The base owns the picture and a work surface inside a two-pixel frame and composes them; each
// kind only fills the work surface. They take no mouse input and never own what they show.
#pragma once

#include <QWidget>

#include <memory>

#include "brush/paintParam.h"
#include "core/TrueCnvs.h"
#include "core/gradationSource.h"
#include "ui/memoryGraphic.h"

namespace vg {
class CGradObj;
class CPat8;
class CToneMaker;
}  // namespace vg

namespace vg::ui {

class TPresetPreview : public QWidget {
 public:
  explicit TPresetPreview(QWidget* parent = nullptr);
  ~TPresetPreview() override;

  const TMemoryGraphic& Image() const { return FImage; }
  const TMemoryGraphic& Work() const { return FWork; }
  TRect PreviewRect() const { return FPreviewRect; }
  bool UseCheckBoard() const { return FUseCheckBoard; }

  // Fills the work surface (the base clears it to its colour).
  virtual void DrawPreview();
  // Composes the picture: the frames, the checkerboard when used, the work surface.
  virtual void DrawImages();

 protected:
  // DrawPreview when the work surface has pixels, DrawImages when the picture has.
  void Redraw();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  TMemoryGraphic FImage;
  TMemoryGraphic FWork;
  TRect FPreviewRect{};
  bool FUseCheckBoard = false;
  TColor32 FCheckColor1;
  TColor32 FCheckColor2;
  sSize FCheckSize{4, 4};
};

class TPenNibPreview : public TPresetPreview {
 public:
  explicit TPenNibPreview(QWidget* parent = nullptr);
  // Copies the record; its image stays the caller's and must live while it is shown.
  void SetShapeImageParam(const TShapeImageParam& param);
  void DrawPreview() override;

 private:
  TShapeImageParam FShapeImageParam;
};

class TSwatchPreview : public TPresetPreview {
 public:
  using TPresetPreview::TPresetPreview;
  TColor32 Color() const { return FColor; }
  // Shown opaque whatever the colour's alpha.
  void SetColor(TColor32 color);
  void DrawPreview() override;

 private:
  TColor32 FColor = TColor32::fromBgra(0xFFFFFFFF);
};

class TGradientPreview : public TPresetPreview {
 public:
  explicit TGradientPreview(QWidget* parent = nullptr);
  ~TGradientPreview() override;
  // Nil shows the bare checkerboard.
  void SetGradient(const CGradObj* gradient, const SGradAttr& attr);
  void DrawPreview() override;

 private:
  TMTC FMTC;
  const CGradObj* FGradObj = nullptr;
  SGradAttr FGradAttr = initGradAttr();
};

class TTonePreview : public TPresetPreview {
 public:
  explicit TTonePreview(QWidget* parent = nullptr);
  ~TTonePreview() override;
  // A plain pattern or a screen tone; nil shows white.
  void SetTone(const CPat8* tone);
  void DrawPreview() override;

 private:
  // The grey of the buffer from the pattern or the tone; false leaves the preview blank.
  bool fillBuffer();

  TMTC FMTC;
  std::unique_ptr<CToneMaker> FToneMaker;
  const CPat8* FToneObj = nullptr;
};

// The cell of a screen tone in pixels, dpi x zoom / (line x 100) in single precision; 0 when
// that is not finite and positive (the preview then stays white).
Single TonePreviewCell(Single dpi, Integer zoom, Single line);

}  // namespace vg::ui
