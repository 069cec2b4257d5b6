// The in-canvas text editor as the document holds it while text is typed: the text library
// makes the editor (the factory it installs at start-up) and the document keeps it open between
// createCustomTextEditor and destroyCustomTextEditor. The document reads the text's position,
// the box it last covered and its runs, and hands a text typed into the selection a copy of
// the selection it replaces. Without a factory no editor opens.
#pragma once

#include <memory>

#include "core/types.h"

namespace vg {

class CBlockVCH;
class TFontList;
namespace platform {
class IFontEngine;
}

class ICustomTextEditor {
 public:
  virtual ~ICustomTextEditor() = default;
  // Where the text starts (paper coordinates).
  virtual TPoint textDstPos() const = 0;
  // The area the text covered when it was last drawn.
  virtual sBox textRenderBox() const = 0;
  // The runs being edited; nil before any.
  virtual const TFontList* textRuns() const = 0;
  // Keeps a copy of the selection a text typed as a selection replaces (nil: none).
  virtual void setUndoMask(const CBlockVCH* AMask) = 0;
};

// Makes an editor: the measuring font engine, the text's position and box, the runs to edit
// (nil for a new text), whether the text forms a selection and whether the edit made its
// layer. Nil when it cannot be made.
using TCustomTextEditorFactory = std::unique_ptr<ICustomTextEditor> (*)(
    platform::IFontEngine* AWnd, TPoint ADstPos, const sBox& ABox, const TFontList* AList,
    bool ATargetMask, bool AMakeTextLayer);

// Installed once at start-up, before other threads run; answers the one it replaces.
TCustomTextEditorFactory setCustomTextEditorFactory(TCustomTextEditorFactory AFactory);
TCustomTextEditorFactory customTextEditorFactory();

}  // namespace vg
