// A label that shows one glyph and doubles as a drag handle: pressing it and moving sideways
// changes the owner's value by 0.01 a pixel, to the right upward.
#pragma once

#include "ui/dragLabel.h"
#include "ui/glyphManager.h"

namespace vg::ui {

class TkXGlyphLabel : public TDragLabel<TkXGlyphLabel> {
 public:
  explicit TkXGlyphLabel(QWidget* parent = nullptr);

  TkXGlyphType GlyphType() const { return FType; }
  void SetGlyphType(TkXGlyphType value);
  // The manager's surface shown now.
  const TMemoryGraphic* ImageRef() const { return FImageRef; }

 protected:
  const TMemoryGraphic* ShownPicture() const override { return FImageRef; }
  void changeEvent(QEvent* event) override;

 private:
  void takeSurface();

  TkXGlyphType FType = zgPencil4;
  TMemoryGraphic* FImageRef = nullptr;
};

}  // namespace vg::ui
