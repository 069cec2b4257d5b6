// The text editor a document holds open while text is typed on the canvas: the document sees
// it through its own interface (ICustomTextEditor); the drawing window reaches the editor
// itself. installPaperTextEditor makes documents open these.
#pragma once

#include <memory>

#include "document/customTextEditor.h"
#include "text/fontTextEditor.h"

namespace vg {

class TPaper;

class TPaperTextEditor final : public ICustomTextEditor {
 public:
  TPaperTextEditor(platform::IFontEngine* wnd, TPoint dstPos, const sBox& box,
                   const TFontList* list, bool targetMask, bool makeTextLayer)
      : editor(wnd, dstPos, box, list, targetMask, makeTextLayer) {}

  TPoint textDstPos() const override { return editor.FDstPos; }
  sBox textRenderBox() const override { return editor.FRenderBox; }
  const TFontList* textRuns() const override { return editor.FTextList.get(); }
  void setUndoMask(const CBlockVCH* mask) override { editor.setUndoMask(mask); }

  TFontTextEditor editor;
};

// The editor the document holds open; nil without one.
TFontTextEditor* paperTextEditor(const TPaper& paper);

// Start-up (installTextEngine does it): documents open TPaperTextEditor objects.
void installPaperTextEditor();

}  // namespace vg
