// The factory through which documents open their in-canvas text editor.
#include "text/paperTextEditor.h"

#include "document/paper.h"

namespace vg {

namespace {

// The signature has to fit what setCustomTextEditorFactory takes; the caller owns the returned
// editor.
std::unique_ptr<ICustomTextEditor> makePaperTextEditor(platform::IFontEngine* wnd, TPoint dstPos,
                                                       const sBox& box, const TFontList* list,
                                                       bool targetMask, bool makeTextLayer) {
  return std::make_unique<TPaperTextEditor>(wnd, dstPos, box, list, targetMask, makeTextLayer);
}

}  // namespace

TFontTextEditor* paperTextEditor(const TPaper& paper) {
  // The cast gives nil both when no editor is open and when the open one is of another type.
  auto* e = dynamic_cast<TPaperTextEditor*>(paper.CustomTextEditor());
  return e != nullptr ? &e->editor : nullptr;
}

void installPaperTextEditor() { setCustomTextEditorFactory(&makePaperTextEditor); }

}  // namespace vg
