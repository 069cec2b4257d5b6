// Commands of the main window whose work other parts of the program bring: the clipboard, the
// in-canvas text editor's own undo and printing. The main window holds one set;
// the program installs the real ones at start-up as they exist. Every default answers "not
// possible", so the actions that reach them stay disabled.
#pragma once

#include "base/types.h"

namespace vg {
class TDrawWindow;
}

namespace vg::app {

class IMainCommands {
 public:
  virtual ~IMainCommands() = default;
  // ---- The in-canvas text editor of the window's document (while one is open) ----
  virtual Integer textUndoCount(const TDrawWindow&) const { return 0; }
  virtual Integer textRedoCount(const TDrawWindow&) const { return 0; }
  virtual Integer textSelectCount(const TDrawWindow&) const { return 0; }
  virtual void textUndo(TDrawWindow&) {}
  virtual void textRedo(TDrawWindow&) {}
  // ---- The clipboard ----
  virtual bool hasClipboardText() const { return false; }
  // The selected text while text is edited, else the active layer (index -1).
  virtual bool copyToClipboard(TDrawWindow&, Integer) { return false; }
  // The merged image as shown.
  virtual bool copyVramToClipboard(TDrawWindow&) { return false; }
  virtual bool canCopyToClipboard() const { return false; }
  virtual bool canCut() const { return false; }
  virtual bool doCutText(TDrawWindow&) { return false; }
  virtual bool doCutLayer(TDrawWindow&) { return false; }
  virtual bool canPaste() const { return false; }
  virtual bool doPasteText(TDrawWindow&) { return false; }
  // A new layer from the clipboard.
  virtual bool doPasteNew(TDrawWindow&) { return false; }
  // The document cropped to the selection's bounds.
  virtual bool canCrop() const { return false; }
  virtual bool doCrop(TDrawWindow&) { return false; }
  // ---- Printing ----
  virtual bool canPrint() const { return false; }
  virtual void PrintPreview(TDrawWindow&) {}
  virtual void PrintPaper(TDrawWindow&) {}
};

}  // namespace vg::app
