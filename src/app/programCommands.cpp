/*
 * Passes the main window's commands on to the drawing-window routines. The three text counters
 * look up the editor of the window's paper on each call and keep nothing between calls. Undo and
 * redo go through the window's input object instead, and the clipboard commands hand back the
 * routine's result unchanged.
 */
#include "app/programCommands.h"

#include "drawwindow/clipboardCommands.h"
#include "drawwindow/clipboardRoutines.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/textTool.h"
#include "platform/qt/printer.h"
#include "text/paperTextEditor.h"

namespace vg::app {

namespace {

// Null when the window has no paper or the paper has no custom text editor; the three counters
// turn that into 0.
TFontTextEditor* editorOf(const TDrawWindow& w) {
  const TPaper* p = w.Paper();
  return p != nullptr && p->HasCustomTextEditor() ? paperTextEditor(*p) : nullptr;
}

}  // namespace

Integer TProgramCommands::textUndoCount(const TDrawWindow& w) const {
  const TFontTextEditor* ed = editorOf(w);
  return ed != nullptr ? ed->getUndoCount() : 0;
}

Integer TProgramCommands::textRedoCount(const TDrawWindow& w) const {
  const TFontTextEditor* ed = editorOf(w);
  return ed != nullptr ? ed->getRedoCount() : 0;
}

Integer TProgramCommands::textSelectCount(const TDrawWindow& w) const {
  const TFontTextEditor* ed = editorOf(w);
  return ed != nullptr ? ed->getSelectCount() : 0;
}

// The vg:: prefix is needed here and in the clipboard commands: inside a member function the bare
// name finds the member first, so doCutText(w) without it would call itself without end.
void TProgramCommands::textUndo(TDrawWindow& w) { vg::textUndo(w.input()); }
void TProgramCommands::textRedo(TDrawWindow& w) { vg::textRedo(w.input()); }

bool TProgramCommands::hasClipboardText() const { return vg::hasClipboardText(); }

bool TProgramCommands::copyToClipboard(TDrawWindow& w, Integer idx) {
  return vg::copyToClipboard(w, idx);
}

bool TProgramCommands::copyVramToClipboard(TDrawWindow& w) { return vg::copyVramToClipboard(w); }
bool TProgramCommands::doCutText(TDrawWindow& w) { return vg::doCutText(w); }
bool TProgramCommands::doCutLayer(TDrawWindow& w) { return vg::doCutLayer(w); }
bool TProgramCommands::doPasteText(TDrawWindow& w) { return vg::doPasteText(w); }
bool TProgramCommands::doPasteNew(TDrawWindow& w) { return vg::doPasteNew(w); }
bool TProgramCommands::doCrop(TDrawWindow& w) { return vg::doCrop(w); }

bool TProgramCommands::canPrint() const { return platform::HasPrinter(); }

void TProgramCommands::PrintPreview(TDrawWindow& w) { w.PrintPreview(); }

void TProgramCommands::PrintPaper(TDrawWindow& w) { w.PrintPaper(); }

}  // namespace vg::app
