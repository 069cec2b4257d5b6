/*
 * Puts a picture on an item picker: either a glyph from the glyph manager or an image handed in by
 * the caller, which is kept together with two tinted copies. The base class's Redraw drives both
 * buttons: the virtual UpdateColors points at the picture for the current state, then
 * DrawItemImage centres that picture in the work surface. Enabled state and hover bits choose the
 * picture, while the sink offset and the pressed background come from the base class.
 */
#include "ui/imageButtons.h"

#include <cstring>

#include "core/TrueCnvs.h"
#include "ui/theme.h"
#include "ui/windowFunctions.h"

namespace vg::ui {

void MakeTintImage(const TMemoryGraphic& src, TMemoryGraphic& dst, TColor32 tint) {
  if (!src.GetPrepared()) return;
  if (!dst.SetSize(src.Width(), src.Height())) return;
  for (Integer y = 0; y < src.Height(); ++y) {
    const TColor32* s = src.Seek(0, y);
    PColor32 d = dst.Seek(0, y);
    for (Integer x = 0; x < src.Width(); ++x) {
      const double light = (double(s[x].b) + double(s[x].g) + double(s[x].r)) / 3.0;
      // Darkness scales the source alpha and the fraction is cut off: opaque white gives 0, opaque
      // black 255, and a grey of 100 with alpha 128 gives 155 * 128 / 255 = 77.8, so 77.
      const auto a = Byte(Integer((255.0 - light) * double(s[x].a) / 255.0));
      d[x] = TColor32{tint.b, tint.g, tint.r, a};
    }
  }
}

namespace {

// The picture centred in the work surface, sunk by the button's offset.
void drawCentred(TMemoryGraphic& work, const TMemoryGraphic& picture, Integer sink) {
  if (!picture.GetPrepared()) return;
  const Integer x = (work.Width() - picture.Width()) / 2;
  const Integer y = (work.Height() - picture.Height()) / 2 + sink;
  work.BlendImage(x, y, picture.Width(), picture.Height(), picture, 0, 0, BlendByte, BlendKeep);
}

TGlyphState stateOf(const TItemPicker& p) {
  if (!p.isEnabled()) return gsDisabled;
  // HoverAt sets both bits for ipDrop, so pointing at its arrow lights the picture too; for
  // ipIconDrop the arrow leaves the picture normal.
  return (p.Hover() & itemPickerBit(ippIcon)) != 0 ? gsActive : gsNone;
}

}  // namespace

// --- glyph button

TkXGlyphButton::TkXGlyphButton(QWidget* parent) : TItemPicker(parent) {
  FToolIcon = true;
  // During construction this call resolves to this class's own override, so a glyph is already
  // chosen when the first layout draws without updating the colours.
  UpdateColors();
}

void TkXGlyphButton::SetGlyphType(TkXGlyphType value) {
  if (value == FGlyphType) return;
  FGlyphType = value;
  Redraw();
}

void TkXGlyphButton::UpdateColors() {
  FGlyphImage = &GetGlyphManager().GetGlyphs(FGlyphType, stateOf(*this));
  TItemPicker::UpdateColors();
  // Has to follow the base call, which assigns FIconBack anew and would overwrite the pressed
  // background.
  ApplyPressedBack();
}

void TkXGlyphButton::DrawItemImage() {
  TItemPicker::DrawItemImage();
  FWork.SetColor(FIconBack);
  FWork.Clear();
  if (FGlyphImage != nullptr) drawCentred(FWork, *FGlyphImage, SinkOffset());
}

bool TkXGlyphButton::ShowDropDown(Integer) { return DropPopupMenu(); }

// --- image button

TkXImageButton::TkXImageButton(QWidget* parent) : TItemPicker(parent) {
  FToolIcon = true;
  UpdateColors();
}

void TkXImageButton::SetImage(const QImage& png) {
  if (png.isNull() || !FImageNoraml.SetSize(png.width(), png.height())) return;
  FImageNoraml.Clear();
  DrawPngImage(FImageNoraml, 0, 0, png, 0, 0, png.width(), png.height());
  deriveImages();
}

void TkXImageButton::SetImage(const TMTC& img) {
  const platform::PixelRows rows = img.pixelRows();
  if (rows.empty() || !FImageNoraml.SetSize(rows.width, rows.height)) return;
  for (Integer y = 0; y < rows.height; ++y) {
    // Copies four bytes per pixel unconverted, so the raster's rows must have the surface's own
    // pixel layout.
    std::memcpy(FImageNoraml.Seek(0, y), rows.row(y), std::size_t(rows.width) * 4);
  }
  deriveImages();
}

// Must run after each change of the normal picture, or the two tinted copies would still show the
// old one.
void TkXImageButton::deriveImages() {
  MakeTintImage(FImageNoraml, FImageActive, clHighlight32);
  MakeTintImage(FImageNoraml, FImageDisabled, clGrayText32);
  Redraw();
}

void TkXImageButton::UpdateColors() {
  // Until a picture is set FIconImage stays null and DrawItemImage leaves just the background.
  if (FImageNoraml.GetPrepared()) {
    switch (stateOf(*this)) {
      case gsDisabled:
        FIconImage = &FImageDisabled;
        break;
      case gsActive:
        FIconImage = &FImageActive;
        break;
      default:
        FIconImage = &FImageNoraml;
        break;
    }
  }
  TItemPicker::UpdateColors();
  ApplyPressedBack();
}

void TkXImageButton::DrawItemImage() {
  TItemPicker::DrawItemImage();
  FWork.SetColor(FIconBack);
  FWork.Clear();
  if (FIconImage != nullptr) drawCentred(FWork, *FIconImage, SinkOffset());
}

bool TkXImageButton::ShowDropDown(Integer) { return DropPopupMenu(); }

}  // namespace vg::ui
