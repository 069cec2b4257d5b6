// The main window's commands as the running program brings them: the clipboard's copy, cut,
// paste and crop on the active drawing window, the in-canvas text editor's own undo, and
// printing.
#pragma once

#include "app/mainCommands.h"

namespace vg::app {

class TProgramCommands : public IMainCommands {
 public:
  Integer textUndoCount(const TDrawWindow& w) const override;
  Integer textRedoCount(const TDrawWindow& w) const override;
  Integer textSelectCount(const TDrawWindow& w) const override;
  void textUndo(TDrawWindow& w) override;
  void textRedo(TDrawWindow& w) override;

  bool hasClipboardText() const override;
  bool copyToClipboard(TDrawWindow& w, Integer idx) override;
  bool copyVramToClipboard(TDrawWindow& w) override;
  bool canCopyToClipboard() const override { return true; }
  bool canCut() const override { return true; }
  bool doCutText(TDrawWindow& w) override;
  bool doCutLayer(TDrawWindow& w) override;
  bool canPaste() const override { return true; }
  bool doPasteText(TDrawWindow& w) override;
  bool doPasteNew(TDrawWindow& w) override;
  bool canCrop() const override { return true; }
  bool doCrop(TDrawWindow& w) override;

  bool canPrint() const override;
  void PrintPreview(TDrawWindow& w) override;
  void PrintPaper(TDrawWindow& w) override;
};

}  // namespace vg::app
