// The item pickers that show a picture: the glyph button (a glyph of the glyph manager, the tool
// buttons) and the image button (a picture given as a PNG or a raster, with an active and a
// disabled form derived from it). Both have the tool look; alone in their group (or without
// one) their picture sinks one pixel while down and two while the left button is held, on a
// darker background; with a popup menu their arrow drops it down.
#pragma once

#include <QImage>

#include "ui/glyphManager.h"
#include "ui/itemPicker.h"

namespace vg {
class TMTC;
}

namespace vg::ui {

// The silhouette of a picture: every pixel takes the tint's blue, green and red and the alpha
// Trunc((255 - (b + g + r) / 3) * a / 255) of the source pixel (b, g, r, a): dark opaque parts
// become the solid tint, light or transparent parts vanish. dst takes src's size.
void MakeTintImage(const TMemoryGraphic& src, TMemoryGraphic& dst, TColor32 tint);

class TkXGlyphButton : public TItemPicker {
 public:
  explicit TkXGlyphButton(QWidget* parent = nullptr);

  TkXGlyphType GlyphType() const { return FGlyphType; }
  void SetGlyphType(TkXGlyphType value);
  // The glyph manager's surface shown now.
  const TMemoryGraphic* GlyphImage() const { return FGlyphImage; }

  void UpdateColors() override;
  void DrawItemImage() override;

 protected:
  bool ShowDropDown(Integer index) override;

 private:
  TkXGlyphType FGlyphType = zgPencil4;
  TMemoryGraphic* FGlyphImage = nullptr;
};

class TkXImageButton : public TItemPicker {
 public:
  explicit TkXImageButton(QWidget* parent = nullptr);

  // A picture with its alpha.
  void SetImage(const QImage& png);
  // The raw pixels of a raster.
  void SetImage(const TMTC& img);
  const TMemoryGraphic& ImageNormal() const { return FImageNoraml; }
  const TMemoryGraphic& ImageActive() const { return FImageActive; }
  const TMemoryGraphic& ImageDisabled() const { return FImageDisabled; }
  // The one of the three shown now; none before a picture is set.
  const TMemoryGraphic* IconImage() const { return FIconImage; }

  void UpdateColors() override;
  void DrawItemImage() override;

 protected:
  bool ShowDropDown(Integer index) override;

 private:
  void deriveImages();

  TMemoryGraphic FImageNoraml;
  TMemoryGraphic FImageActive;
  TMemoryGraphic FImageDisabled;
  TMemoryGraphic* FIconImage = nullptr;
};

}  // namespace vg::ui
