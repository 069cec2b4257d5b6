// The text tool in the canvas: a press opens an edit (a text typed as a selection, the text
// layer under the pointer, or a new text layer), presses inside the text place the caret and
// drag-select, drags outside it move the whole text, keys and characters go to the editor,
// the edit keeps its own undo, and its end records the text or discards it (deleting a text
// layer left empty). The document holds the editor; the window keeps the font window beside it.
#pragma once

#include <memory>
#include <string>

#include "core/types.h"
#include "drawwindow/eventProcs.h"
#include "drawwindow/textFontWindow.h"

namespace vg {

class TDrawInput;
class TFontList;
class TFontTextEditor;
class TPaper;

// What the window keeps while a text is edited.
struct STextToolState {
  std::unique_ptr<ITextFontWindow> FDlgFont;
  Integer FOldLayerIdx = -1;
  // The caret is drawn over the view (it blinks by being drawn again).
  bool FCaretShown = false;
  // The composition is written vertically (the font window's vertical button).
  bool FImeVertical = false;
};

// The program's cursors over an edit: inside the text, elsewhere.
inline constexpr Integer kCursorText = 27;
inline constexpr Integer kCursorMove = 26;

// ---- The SYSMODE_TEXT procedures ----
void textLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void textLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void textLUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void textDblClk(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void textMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void textKeyDown(TDrawInput& w, Word AVKey, Integer AKeyData);

// The editor of the window's document while an edit is open, else nil.
TFontTextEditor* textEditorOf(const TDrawInput& w);
bool isTextEditOpen(const TDrawInput& w);
// The topmost visible, unlocked text layer whose box holds the paper point (the active layer
// when it holds it too); sets inside hidden sets are skipped.
bool findTextLayerAt(const TPaper& APaper, Integer& AIndex, TPoint APaperPos);
// True without an edit; else whether the client point lies in the text's display rectangle.
bool isInTextDisplayRect(const TDrawInput& w, TPoint AClientPos);
// Ends the open edit, keeping (true) or discarding (false) it.
void endTextEdit(TDrawInput& w, bool AIsComplete);
void textUndo(TDrawInput& w);
void textRedo(TDrawInput& w);
// Draws the runs into the document and refreshes; false when nothing was drawn.
bool doFontDraw2(TDrawInput& w, Integer AIndex, TFontList* AList, TPoint& APos, sBox& ABox,
                 bool AMakeTextLayer, bool AUndo);
// The editor's text drawn again after it changed.
bool redrawTextEdit(TDrawInput& w);

// A key as the main window's input hook hands it over while an edit is open and its font
// window takes no keys itself: the virtual key, the characters it types and the modifiers.
// True when the edit took it (nothing else may act on it).
bool textKeyPress(TDrawInput& w, Word AVKey, const std::u16string& AText, bool AShift, bool ACtrl,
                  bool AAlt);
bool textKeyRelease(TDrawInput& w);
// A colour the user picked in the palette while an edit is open: its font window shows it, and
// the text takes it.
void textFontWindowColor(TDrawInput& w, sBGRA AColor);
// The hook's test: an edit is open with a font window that does not hold the keys itself.
bool textTakesKeys(const TDrawInput& w);

}  // namespace vg
