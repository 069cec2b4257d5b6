/*
 * Runs the editing of text on the canvas: a press opens an editor on a selection text, an existing
 * text layer or a new one, and later mouse and key events go to that editor. The editor belongs to
 * the document, so handlers look it up again through textEditorOf and do nothing when no edit is
 * open. While editing, the text is redrawn without recording; endTextEdit records the finished
 * text once, restores the old one or deletes an empty layer, and then destroys the editor. The
 * font window, the caret flag and the previous layer index are kept in the input's FText between
 * calls.
 */
#include "drawwindow/textTool.h"

#include <QWidget>

#include "core/mode.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "drawwindow/dragTools.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/textImeInput.h"
#include "drawwindow/windowAccess.h"
#include "drawwindow/windowUndo.h"
#include "layers/layerData.h"
#include "platform/fontEngine.h"
#include "platform/platform.h"
#include "text/paperTextEditor.h"

namespace vg {

namespace {

using platform::kVkBack;
using platform::kVkDelete;
using platform::kVkDown;
using platform::kVkEnd;
using platform::kVkEscape;
using platform::kVkHome;
using platform::kVkLeft;
using platform::kVkReturn;

TPoint paperPointOf(const TDrawInput& w, TPoint AClient) {
  return w.window().geometry().ViewPos2PaperPosFloor(AClient, 0);
}

bool inRect(const sRect& r, TPoint p) {
  // The right and bottom edges are outside: a rectangle from 10 to 20 holds 19 but not 20, and an
  // empty one holds no point.
  return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}
bool inBox(const sBox& b, TPoint p) {
  return p.x >= b.x && p.x < b.x + b.w && p.y >= b.y && p.y < b.y + b.h;
}

void setLButton(TDrawInput& w, bool AOn) {
  // doFontDraw2 reads this bit to leave out the merge during a drag, so a press must set it and
  // the release must clear it.
  TDrawWindowState& st = w.window().FDrawWindowState;
  st = AOn ? (st | stateBit(stLBtn)) : (st & ~stateBit(stLBtn));
}

// The font window shows the values at the caret.
void showCaretValues(TDrawInput& w, TFontTextEditor& ed) {
  ITextFontWindow* f = w.FText.FDlgFont.get();
  if (f == nullptr || !f->showing()) return;
  SFontWinInfo info;
  if (ed.getFontWinInfo(info)) f->setFontWinInfo(info);
}

void showFontWindow(TDrawInput& w, TFontTextEditor& ed, TPoint AClientPos) {
  w.FText.FDlgFont = makeTextFontWindow(w.window());
  ITextFontWindow& f = *w.FText.FDlgFont;
  // The values flow one way or the other: an empty text takes those of the window, a filled text
  // gives its own to the window. The stroke's colour is set before initParam because initParam
  // passes the colour on to the editor.
  if (ed.FTextList == nullptr || ed.FTextList->count() == 0) {
    const TStroke* stroke = w.mainWindow().stroke();
    if (stroke != nullptr) f.setColor(sBGRA::fromWord(stroke->DrawColor()));
    f.initParam(ed);
  } else {
    SFontWinInfo info;
    if (ed.getFontWinInfo(info)) f.setFontWinInfo(info);
  }
  f.show(AClientPos);
}

// A text layer of the search that counts: visible (and its sets), editable, holding the point.
bool isTextHit(const CLayerData& l, TPoint p, bool ASetsVisible) {
  return ASetsVisible && l.LayerType() == ltText && l.Visible() && !l.Locked() &&
         inBox(l.textBox(), p);
}

void takeHit(const TPaper& APaper, Integer& AIndex, Integer i) {
  // Callers walk from the top layer down, so the first hit stays unless a later one is the active
  // layer. Hits at 7, 5 and 2 give 5 when 5 is active, and 7 when none of them is.
  if (AIndex <= i)
    AIndex = i;
  else if (i == APaper.ActiveLayer())
    AIndex = i;
}

// On entry ALimit is the index of the set's end marker, which lies above its members; on return it
// is the highest index the caller still has to look at.
void findTextLayerInSet(const TPaper& APaper, Integer& AIndex, Integer& ALimit, TPoint p,
                        bool AParentVisible) {
  bool visible = true;
  for (Integer j = ALimit; j >= 0; --j) {
    if (j > ALimit) continue;
    const CLayerData* l = APaper.getLayer(j);
    if (l == nullptr) continue;
    switch (l->LayerType()) {
      case ltSetEnd:
        if (j == ALimit) {
          visible = l->Visible();
        } else {
          ALimit = j;
          findTextLayerInSet(APaper, AIndex, ALimit, p, AParentVisible && visible);
        }
        break;
      case ltSetBegin:
        // With the begin marker at 1 the limit becomes 0, so the caller skips the set's members
        // and goes on with layer 0.
        ALimit = j - 1;
        return;
      default:
        if (isTextHit(*l, p, AParentVisible && visible)) takeHit(APaper, AIndex, j);
        break;
    }
  }
  // No begin marker was found: the set reached down to layer 0, and -1 leaves the caller nothing
  // to search.
  ALimit = -1;
}

void refreshPalette(TDrawInput& w) {
  IToolPalette& pal = TDrawWindowAccess::palette(w.window());
  pal.UpdateOptionView(true);
  pal.UpdateNavigatorView();
  w.palette().UpdateLayerView();
  w.palette().UpdateMaskView();
}

}  // namespace

TFontTextEditor* textEditorOf(const TDrawInput& w) {
  const TPaper* p = w.window().Paper();
  // The document owns the editor and endTextEdit destroys it, so a pointer from here must not be
  // used after an edit may have ended.
  return p != nullptr && p->HasCustomTextEditor() ? paperTextEditor(*p) : nullptr;
}

bool isTextEditOpen(const TDrawInput& w) { return textEditorOf(w) != nullptr; }

bool findTextLayerAt(const TPaper& APaper, Integer& AIndex, TPoint p) {
  // AIndex is -1 when nothing is hit. Hidden sets hide their texts from the search, and locked
  // text layers are passed over.
  AIndex = -1;
  Integer limit = APaper.getLayerCount() - 1;
  for (Integer i = APaper.getLayerCount() - 1; i >= 0; --i) {
    // Skips layers that the set search has already covered.
    if (i > limit) continue;
    const CLayerData* l = APaper.getLayer(i);
    if (l == nullptr) continue;
    if (l->LayerType() == ltSetEnd) {
      limit = i;
      findTextLayerInSet(APaper, AIndex, limit, p, l->Visible());
    } else if (isTextHit(*l, p, true)) {
      takeHit(APaper, AIndex, i);
    }
  }
  return AIndex != -1;
}

bool isInTextDisplayRect(const TDrawInput& w, TPoint AClientPos) {
  const TFontTextEditor* ed = textEditorOf(w);
  // Without an open edit the answer is true; the text rectangle matters only while there is one.
  return ed == nullptr || inRect(ed->FDisplayRect, paperPointOf(w, AClientPos));
}

bool doFontDraw2(TDrawInput& w, Integer AIndex, TFontList* AList, TPoint& APos, sBox& ABox,
                 bool AMakeTextLayer, bool AUndo) {
  TDrawWindow& win = w.window();
  TPaper* p = win.Paper();
  if (p == nullptr) return false;
  bool ok;
  {
    const auto lock = win.editLock();
    ok = p->eventDrawText(AIndex, AList, APos, ABox, AUndo, AMakeTextLayer, false);
  }
  // A failed draw leaves the view, the merge and the palette as they were.
  if (!ok) return false;
  win.UpdatePaperView(nullptr);
  TDrawWindowAccess::Repaint(win);
  // During a drag the merge is put off; textLUp starts it once, after clearing the button state.
  if (!hasState(win, stLBtn)) {
    const sRect r = p->LastUpdateRect();
    win.StartMergeThread(&r, true, false);
  }
  w.palette().UpdateLayerView();
  return true;
}

bool redrawTextEdit(TDrawInput& w) {
  TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr) return false;
  // The draw is not recorded, so typing and dragging add no document events; the one recorded draw
  // is made in endTextEdit.
  return doFontDraw2(w, w.window().Paper()->ActiveLayer(), ed->FTextList.get(), ed->FDstPos,
                     ed->FRenderBox, ed->FIsMakeTextLayer, false);
}

void textLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  w.tools().dragMoveObjectExecute();
  const TToolSubKind sub = w.effectiveToolSubMode();
  if (toolSubKindToSysMode(sub) != SYSMODE_TEXT || APos == nullptr) return;
  TDrawWindow& win = w.window();
  TPaper* p = win.Paper();
  if (p == nullptr) return;
  const TPoint pp = paperPointOf(w, *APos);
  // FFirstPos stays at the press for the whole drag, while FLastpos follows the pointer: the
  // release needs the total distance, each move only the last step.
  w.FFirstPos = pp;
  w.FLastpos = pp;
  setLButton(w, true);
  bool selectText = false;
  if (TFontTextEditor* ed = textEditorOf(w)) {
    ed->mouseDown(AShift, pp);
    if (ed->FTextList != nullptr && ed->FTextList->count() > 0 && inRect(ed->FDisplayRect, pp))
      showCaretValues(w, *ed);
    // drawCaret toggles, so clearing the flag first makes it show the caret instead of hiding it.
    w.FText.FCaretShown = false;
    drawCaret(w);
  } else {
    makeLayerMoveList(w);
    // Must be read before a text layer is activated or created below; endTextEdit uses it to
    // choose the active layer after deleting an empty text.
    w.FText.FOldLayerIdx = p->ActiveLayer();
    selectText = sub == tskSelectText;
    platform::IFontEngine* fonts = platform::fontEngine();
    Integer idx = -1;
    bool opened;
    if (selectText) {
      opened = p->createCustomTextEditor(fonts, pp, sBox{}, nullptr, true, false);
    } else if (findTextLayerAt(*p, idx, pp)) {
      // The hit layer becomes active before the editor opens, because the later redraws draw into
      // the active layer.
      p->EventLayerActive(p->getActiveFlow(), idx, emLayerImage);
      const CLayerData* l = p->getLayer(idx);
      opened = p->createCustomTextEditor(fonts, l->textDstPos(), l->textBox(), l->textList().get(),
                                         false, false);
      if (TFontTextEditor* opening = textEditorOf(w); opened && opening != nullptr) {
        // The press that opens an existing text is passed on to the new editor as well, so no
        // second click is needed for it.
        opening->mouseDown(AShift, pp);
        opening->setCurIdxParam();
      }
    } else {
      // The editor is created only if the new layer was.
      opened = win.createTextLayer(LM_STD) &&
               p->createCustomTextEditor(fonts, pp, sBox{}, nullptr, false, true);
    }
    TFontTextEditor* editor = textEditorOf(w);
    if (!opened || editor == nullptr) return;
    doFontDraw2(w, p->ActiveLayer(), editor->FTextList.get(), editor->FDstPos, editor->FRenderBox,
                editor->FIsMakeTextLayer, false);
    showFontWindow(w, *editor, *APos);
    setTextInputMethodEnabled(w, true);
    w.FText.FCaretShown = false;
    // The canvas takes the focus after the font window has been shown, so that typing reaches the
    // text.
    if (QWidget* c = win.canvasWidget()) c->setFocus();
    TDrawWindowAccess::palette(win).UpdateOptionView(true);
  }
  // The draw above started no merge, as the button bit is set. Opening a selection text merges the
  // whole paper; the other cases only hand the text box to the merge thread, so a box at 10,20
  // sized 30 by 5 becomes 10,20 to 40,25.
  if (selectText) {
    win.UpdatePaperView(nullptr);
    TDrawWindowAccess::Repaint(win);
    const sSize s = p->PaperSize();
    const sRect r{0, 0, s.x, s.y};
    win.StartMergeThread(&r, true, false);
  } else if (const CLayerData* l = p->getActiveLayerData(); l != nullptr && win.mergeThread()) {
    const sBox b = l->textBox();
    const sRect r{b.x, b.y, b.x + b.w, b.y + b.h};
    win.mergeThread()->SetUpdatePaperRect(&r);
  }
}

void textLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  stdMouseMove(w, AShift, APos);
  TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr || APos == nullptr) return;
  const TPoint pp = paperPointOf(w, *APos);
  // Movement within one paper pixel is ignored.
  if (pp == w.FLastpos) return;
  // The cursor decides what the drag does, and textMouseMove sets it while hovering: over the text
  // it selects characters, outside it moves the text.
  if (w.cursor() == kCursorText) {
    if (ed->mouseHold(AShift, pp)) {
      showCaretValues(w, *ed);
      TDrawWindowAccess::Repaint(w.window());
    }
  } else {
    // The editor gets the step since the last event: a drag from 100 over 103 to 107 gives 3, then
    // 4.
    ed->textMove(AShift, TPoint{pp.x - w.FLastpos.x, pp.y - w.FLastpos.y});
    redrawTextEdit(w);
  }
  w.FLastpos = pp;
}

void textLUp(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  // Cleared before the tests, so the button state ends even when no edit is open.
  setLButton(w, false);
  TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr || APos == nullptr) return;
  const TPoint pp = paperPointOf(w, *APos);
  ed->mouseUp(AShift, pp);
  const TPoint d{pp.x - w.FFirstPos.x, pp.y - w.FFirstPos.y};
  TPaper* p = w.window().Paper();
  sRect r = p->LastUpdateRect();
  // The area the text left is merged again too.
  if (d.x > 0)
    r.x0 -= d.x;
  else
    r.x1 -= d.x;
  if (d.y > 0)
    r.y0 -= d.y;
  else
    r.y1 -= d.y;
  TDrawWindowAccess::Repaint(w.window());
  w.window().StartMergeThread(&r, true, false);
}

void textDblClk(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr || APos == nullptr) return;
  const TPoint pp = paperPointOf(w, *APos);
  const CLayerData* l = w.window().Paper()->getActiveLayerData();
  // A double click counts only inside the render box of a visible layer, not in the larger space
  // around it.
  if (!inBox(ed->FRenderBox, pp) || l == nullptr || !l->Visible()) return;
  ed->mouseDblClick(AShift, pp);
  TDrawWindowAccess::Repaint(w.window());
}

void textMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  stdMouseMove(w, AShift, APos);
  if (!isTextEditOpen(w) || APos == nullptr) return;
  w.setCursor(isInTextDisplayRect(w, *APos) ? kCursorText : kCursorMove);
}

namespace {

void textKey(TDrawInput& w, Word AVKey, bool AShift, bool ACtrl, bool AAlt) {
  TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr) return;
  // Cancelling destroys the editor, so ed must not be touched afterwards and callers have to look
  // it up again.
  if (AVKey == kVkEscape) {
    endTextEdit(w, false);
    return;
  }
  ed->keyboardAccelarator(AVKey, AShift, ACtrl, AAlt);
  // Delete changes the characters and needs a new draw; Home and End only move the caret, so a
  // repaint is enough. The range from Left to Down covers the four arrow keys, which also update
  // the font window.
  if (AVKey == kVkDelete) {
    redrawTextEdit(w);
  } else if (AVKey == kVkEnd || AVKey == kVkHome) {
    TDrawWindowAccess::Repaint(w.window());
  } else if (AVKey >= kVkLeft && AVKey <= kVkDown) {
    showCaretValues(w, *ed);
    w.FText.FCaretShown = false;
    drawCaret(w);
  }
}

}  // namespace

void textKeyDown(TDrawInput& w, Word AVKey, Integer) {
  textKey(w, AVKey, w.keyDown(0x10), w.keyDown(0x11), w.keyDown(0x12));
}

void endTextEdit(TDrawInput& w, bool AIsComplete) {
  TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr) return;
  TDrawWindow& win = w.window();
  TPaper* p = win.Paper();
  // The palette, the controls and the font window follow the end in every case.
  struct SAfter {
    TDrawInput& w;
    // Runs when endTextEdit returns, after the editor has been destroyed, so the palette and
    // controls are refreshed with no edit open.
    ~SAfter() {
      refreshPalette(w);
      w.UpdateControls();
      w.FText.FDlgFont.reset();
      w.FText.FCaretShown = false;
      setTextInputMethodEnabled(w, false);
    }
  } after{w};
  // The running composition is committed before the text is examined, so characters still being
  // composed count when it is tested for emptiness.
  closeImeWindow(w);
  const bool isMask = ed->FTextList != nullptr && ed->FTextList->FMask;
  const bool existed = ed->FTextListOrg != nullptr;
  bool empty = false;
  {
    const auto lock = win.editLock();
    if (AIsComplete) {
      if (ed->FTextList == nullptr || ed->FTextList->count() == 0) {
        empty = true;
      } else {
        ed->selectClear();
        // This is the edit's one recorded draw; a text in a selection is not copied to a text
        // layer afterwards.
        p->eventDrawText(p->ActiveLayer(), ed->FTextList.get(), ed->FDstPos, ed->FRenderBox, true,
                         ed->FIsMakeTextLayer, false);
        if (!isMask) p->copyToTextLayer();
        win.setModified(true);
      }
    } else {
      const auto rebind = [&] {
        if (CLayerData* l = p->getActiveLayerData(); l != nullptr && p->getActiveFlow())
          p->getActiveFlow()->SetFlow(p->ActiveLayer(), l->Image(), true);
      };
      if (isMask) {
        rebind();
      } else if (!existed || ed->FTextListOrg->count() == 0) {
        // Cancelling a text that did not exist before is handled like finishing an empty one: its
        // layer is deleted below.
        empty = true;
      } else {
        ed->cancel();
        p->eventDrawText(p->ActiveLayer(), ed->FTextList.get(), ed->FDstPos, ed->FRenderBox, false,
                         ed->FIsMakeTextLayer, false);
        rebind();
      }
    }
  }
  // Taken while the text layer is still active, since a deletion below may change the active
  // layer. The union with the text box covers old and new areas: 10 to 50 joined with a box at 40
  // of width 30 gives 10 to 70.
  sRect r = p->LastUpdateRect();
  if (const CLayerData* l = p->getActiveLayerData()) {
    const sBox b = l->textBox();
    if (b.w > 0 && b.h > 0) {
      r.x0 = std::min(r.x0, b.x);
      r.y0 = std::min(r.y0, b.y);
      r.x1 = std::max(r.x1, b.x + b.w);
      r.y1 = std::max(r.y1, b.y + b.h);
    }
  }
  if (empty && !isMask) {
    // A layer that may not be deleted now stays, empty; the edit ends all the same.
    if (canAcceptEditCmd(win, false, false, true, true) && p->CanLayerDelete()) {
      // A previous index of 3 stays 3 after a new text and becomes 2 after an existing one; 0
      // would become -1, which the clamp below raises to 0.
      const Integer newIndex = w.FText.FOldLayerIdx - (existed ? 1 : 0);
      bool deleted;
      {
        const auto lock = win.editLock();
        deleted = p->doLayerDelete(p->getActiveFlow(), p->ActiveLayer(), existed);
        if (deleted)
          p->EventLayerActive(p->getActiveFlow(), std::clamp(newIndex, 0, p->getLayerCount() - 1),
                              emLayerImage);
      }
      // Removing a layer that this same edit created does not mark the document as modified.
      if (deleted && existed) win.setModified(true);
    }
  }
  p->destroyCustomTextEditor(AIsComplete);
  win.UpdatePaperView(nullptr);
  TDrawWindowAccess::Repaint(win);
  win.StartMergeThread(&r, true, false);
}

namespace {

void textUndoStep(TDrawInput& w, bool ARedo) {
  TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr) return;
  // The composition is committed first, as an undo step of its own, so the step taken below works
  // on settled text. These steps are the editor's, not the document's.
  closeImeWindow(w);
  if (ARedo)
    ed->redo();
  else
    ed->undo();
  redrawTextEdit(w);
  showCaretValues(w, *ed);
}

}  // namespace

void textUndo(TDrawInput& w) { textUndoStep(w, false); }
void textRedo(TDrawInput& w) { textUndoStep(w, true); }

void textFontWindowColor(TDrawInput& w, sBGRA AColor) {
  if (w.FText.FDlgFont != nullptr) w.FText.FDlgFont->setColor(AColor);
}

bool textTakesKeys(const TDrawInput& w) {
  // While the font window has its list or colour dialog open, keys are left to it.
  return isTextEditOpen(w) && w.FText.FDlgFont != nullptr && !w.FText.FDlgFont->isHandled();
}

bool textKeyPress(TDrawInput& w, Word AVKey, const std::u16string& AText, bool AShift, bool ACtrl,
                  bool AAlt) {
  if (!textTakesKeys(w) || ACtrl || AAlt) return false;
  // Navigation, Delete and Esc are handled before the characters; a key code of 0 means there are
  // only characters to insert.
  if (AVKey != 0) textKey(w, AVKey, AShift, false, false);
  TFontTextEditor* ed = textEditorOf(w);
  // Esc ended the edit.
  if (ed == nullptr || w.FText.FDlgFont == nullptr) return false;
  // Return inserts a carriage return here, since the loop below drops control characters.
  if (AVKey == kVkReturn) {
    ed->keyPress(u'\r');
    redrawTextEdit(w);
    return true;
  }
  if ((AVKey >= kVkEnd && AVKey <= kVkDown) || AVKey == kVkDelete) return true;
  // The characters the key types go into the text, a tool's letter too.
  bool typed = false;
  for (const char16_t c : AText) {
    // Backspace has the same number as key code and as character, 8, so it passes this filter for
    // characters below 0x20.
    if (c < 0x20 && c != kVkBack) continue;
    if (!ed->canInputChar(Word(c))) continue;
    if (c != kVkBack && !ed->isInputableState()) ed->addInputAble();
    ed->keyPress(c);
    typed = true;
  }
  if (typed) redrawTextEdit(w);
  // Backspace counts as taken even if the editor refused it; other keys that typed nothing are
  // left to the caller.
  return typed || AVKey == kVkBack;
}

bool textKeyRelease(TDrawInput& w) {
  TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr || !textTakesKeys(w)) return false;
  ed->keyUp();
  // Releasing a key brings the caret back at once, whatever state the toggling had left it in.
  w.FText.FCaretShown = false;
  drawCaret(w);
  return true;
}

}  // namespace vg
