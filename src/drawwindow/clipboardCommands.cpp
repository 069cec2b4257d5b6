/*
 * Carries layers, the merged picture and text between a drawing window and the clipboard, and
 * crops the canvas to the selection. Document changes run in an inner block that holds a lock, so
 * the lock is released before the views are refreshed and the merge thread is started. Layer
 * copies use the active flow image as their working picture, and a guard object binds it back to
 * the active layer on the way out. Cutting a layer builds on the masked copy and stops if that
 * copy fails. Paste commands fetch the clipboard's content before they take the lock.
 */
#include "drawwindow/clipboardCommands.h"

#include <memory>

#include "core/TrueCnvs.h"
#include "core/utfText.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "drawwindow/clipboardRoutines.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/textImeInput.h"
#include "drawwindow/waitCursor.h"
#include "drawwindow/windowAccess.h"
#include "drawwindow/windowUndo.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "layers/maskedArea.h"
#include "text/paperTextEditor.h"
#include "ui/windowFunctions.h"

namespace vg {

namespace {

// A negative index stands for the manager's current mask. A paper without a mask manager gives
// null, which selectionBox turns into an empty box.
CMaskData* selectionOf(const TPaper& p, Integer midx) {
  const CMaskMngr* mm = p.__getMaskMngr();
  if (mm == nullptr) return nullptr;
  return mm->getMask(midx < 0 ? mm->getCurIndex() : midx);
}

// The box of the selection's used area, or empty.
sBox selectionBox(const TPaper& p, Integer midx) {
  // The far edges of the rectangle are exclusive: x0 = 10 and x1 = 30 give a width of 20. A
  // missing mask, a failed query and an inverted rectangle all end as the same empty box, so
  // callers need one isEmpty test.
  const CMaskData* m = selectionOf(p, midx);
  sRect r{};
  if (m == nullptr || !m->getMaskEnbRect(&r) || r.x1 <= r.x0 || r.y1 <= r.y0) return {};
  return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
}

// Boxes that merely touch do not overlap: x 0 with width 10 against x 10 with width 5 gives x0 =
// x1 = 10, hence an empty box.
sBox intersect(const sBox& a, const sBox& b) {
  const Integer x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const Integer x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool isEmpty(const sBox& b) { return b.w <= 0 || b.h <= 0; }

Integer layerIndex(const TPaper& p, Integer idx) { return idx < 0 ? p.ActiveLayer() : idx; }

// The flow image is bound to the active layer again, also when an exception passes.
struct SFlowRestore {
  // Declare the guard before the flow image is rebound or drawn over, so that early returns are
  // covered as well.
  TPaper& p;
  ~SFlowRestore() {
    if (TFlowImage* f = p.getActiveFlow()) p.RefreshFlow(f, p.ActiveLayer(), false, false);
  }
};

// After a document change: modified, the whole view with its ants, the merge.
void refreshAfterChange(TDrawWindow& w) {
  w.setModified(true);
  w.UpdatePaperView(nullptr);
  w.update();
  const sRect r = w.Paper()->LastUpdateRect();
  w.StartMergeThread(&r, true, false);
}

// The text editor's runs drawn into the active layer again after an edit of its text.
bool redrawEditedText(TDrawWindow& w, TFontTextEditor& ed) {
  TPaper* p = w.Paper();
  // drawText gets a local copy of the box, so a failed draw leaves the editor's FRenderBox as it
  // was. The refresh and the merge below run in either case.
  sBox box = ed.FRenderBox;
  bool ok;
  {
    const auto lock = w.editLock();
    ok = p->drawText(p->ActiveLayer(), ed.FTextList.get(), ed.FDstPos, &box, false);
  }
  if (ok) ed.FRenderBox = box;
  w.areaRefresh();
  const sRect r = p->LastUpdateRect();
  w.StartMergeThread(&r, false, false);
  return ok;
}

}  // namespace

// The index argument is ignored: without an open text editor the active layer is copied.
bool copyToClipboard(TDrawWindow& w, Integer) {
  if (!canAcceptEditCmd(w, false, false, true, true)) return false;
  if (w.Paper()->HasCustomTextEditor()) return copyTextToClipboard(w);
  return copyLayerToClipboard(w, -1);
}

bool copyLayerToClipboard(TDrawWindow& w, Integer idx) {
  TPaper* p = w.Paper();
  if (p == nullptr) return false;
  // Committed before the layer is looked up, so the copy shows the layer with the move applied.
  w.commitPendingMove();
  const Integer index = layerIndex(*p, idx);
  CLayerData* layer = p->getLayer(index);
  if (layer == nullptr || layer->Image() == nullptr) return false;
  // A text layer is copied whole even under a selection, because its text goes along as data and
  // not just as pixels.
  if (isMaskEnable(w, -1) && !layer->isTextLayer())
    return copyLayerToClipboardWithMask(w, index, -1);
  const TWaitCursor wait;
  // Emptying has to come before the first put, since a later one would drop the attributes and
  // text already placed.
  if (!ui::clearClipboard(true)) announceClipboardClipBox();
  putClipboardLayerAttr(*layer);
  if (layer->isTextLayer()) putClipboardTextLayerData(*layer);
  TFlowImage* flow = p->getActiveFlow();
  if (flow == nullptr) return false;
  const SFlowRestore restore{*p};
  const auto lock = w.editLock();
  // The layer asked for may not be the active one, so the flow image is bound to it here and its
  // image 0 is what goes out; the guard undoes the binding.
  p->RefreshFlow(flow, index, false, false);
  const TMTC* img = flow->getImage(0);
  return img != nullptr &&
         putClipboardDIBV5(*img, sBox{0, 0, layer->Image()->Width(), layer->Image()->Height()});
}

bool copyLayerToClipboardWithMask(TDrawWindow& w, Integer idx, Integer midx) {
  TPaper* p = w.Paper();
  if (p == nullptr || !isMaskEnable(w, midx)) return false;
  const Integer index = layerIndex(*p, idx);
  CLayerData* layer = p->getLayer(index);
  TFlowImage* flow = p->getActiveFlow();
  if (layer == nullptr || layer->Image() == nullptr || flow == nullptr) return false;
  const TWaitCursor wait;
  const SFlowRestore restore{*p};
  const auto lock = w.editLock();
  // The selected part is taken before the clipboard is emptied, so a failure here leaves the
  // earlier clipboard content in place.
  std::unique_ptr<CLayerData> part = copyMaskedArea(layer, selectionOf(*p, midx));
  if (part == nullptr || part->Image() == nullptr) return false;
  const bool emptied = ui::clearClipboard(true);
  putClipboardLayerAttr(*layer);
  sRect lr{};
  layer->getLayerRect(&lr);
  // The clip box is the overlap of the layer's rectangle and the selection: a layer spanning x 0
  // to 100 and a selection spanning 80 to 150 give x 80, width 20.
  const sBox box =
      intersect(sBox{lr.x0, lr.y0, lr.x1 - lr.x0, lr.y1 - lr.y0}, selectionBox(*p, midx));
  if (!isEmpty(box))
    putClipboardClipBox(box);
  else if (!emptied)
    announceClipboardClipBox();
  // Image 0 of the flow serves as a full-size buffer that the selected part is copied into. Its
  // former content is lost, which is why the guard must refresh it afterwards.
  TMTC* img = flow->getImage(0);
  if (img == nullptr) return false;
  const sBox whole{0, 0, layer->Image()->Width(), layer->Image()->Height()};
  TPoint at{0, 0};
  sBox src = whole;
  part->Image()->CopyToEx(img, &at, &src);
  return putClipboardDIBV5(*img, whole);
}

bool copyVramToClipboard(TDrawWindow& w) {
  TPaper* p = w.Paper();
  if (p == nullptr || p->VRAM() == nullptr) return false;
  const TWaitCursor wait;
  // Outside event playback the merge must be idle first, or the picture could be read while it is
  // still being composed.
  if (!w.m_eventPlaying) w.waitMergeIdle();
  const sSize size = p->PaperSize();
  const sBox canvas{0, 0, size.x, size.y};
  if (!isMaskEnable(w, -1)) return putClipboardDIB24(*p->VRAM(), canvas);
  // The copy is opaque inside the selection's box; the merged image itself stays as shown.
  const sBox box = intersect(canvas, selectionBox(*p, -1));
  TMTC copy(static_cast<const TMTC*>(p->VRAM()));
  if (!copy.isEnable()) return false;
  // A selection can be enabled and still miss the canvas; the whole copy is then made opaque and
  // no clip box is put.
  if (isEmpty(box)) {
    copy.setAlphaAll(255);
  } else {
    sBox b = box;
    copy.setAlphaPart(&b, 255);
  }
  if (!putClipboardDIB32(copy, canvas)) return false;
  // The box goes with the picture (the writer emptied the clipboard first).
  if (!isEmpty(box)) putClipboardClipBox(box);
  return true;
}

bool copyTextToClipboard(TDrawWindow& w) {
  TPaper* p = w.Paper();
  TFontTextEditor* ed = p != nullptr && p->HasCustomTextEditor() ? paperTextEditor(*p) : nullptr;
  if (ed == nullptr) return false;
  const TWaitCursor wait;
  const std::u16string text = ed->copyText();
  // Nothing selected counts as success, and the clipboard keeps what it had.
  if (text.empty()) return true;
  return setClipboardText(text);
}

bool doCutLayer(TDrawWindow& w) {
  TPaper* p = w.Paper();
  if (p == nullptr) return false;
  w.commitPendingMove();
  // The copy also checks that a selection is enabled, so without one, or when copying fails, the
  // layer is left uncut.
  if (!copyLayerToClipboardWithMask(w, -1, -1)) return false;
  const CMaskMngr* mm = p->__getMaskMngr();
  bool ok;
  {
    const auto lock = w.editLock();
    ok = p->eventEditCutLayer(p->getActiveFlow(), p->ActiveLayer(), mm->getCurIndex(), true);
  }
  if (ok) refreshAfterChange(w);
  return ok;
}

bool doCutText(TDrawWindow& w) {
  TPaper* p = w.Paper();
  TFontTextEditor* ed = p != nullptr && p->HasCustomTextEditor() ? paperTextEditor(*p) : nullptr;
  if (ed == nullptr) return false;
  closeImeWindow(w.input());
  // Must come before cutText, which removes the text that is to be copied.
  copyTextToClipboard(w);
  ed->cutText();
  return redrawEditedText(w, *ed);
}

bool doPasteNew(TDrawWindow& w) {
  TPaper* p = w.Paper();
  if (p == nullptr) return false;
  w.commitPendingMove();
  SZlyHeader header{};
  std::string title;
  const bool attr = getClipboardLayerAttr(header, title);
  SBlkTextData textHead{};
  auto text = std::make_unique<TFontList>();
  if (attr && header.layerType == ltText && !getClipboardTextLayerData(textHead, *text))
    return false;
  // A picture is required even for a text layer, although that branch builds the layer from the
  // text records and not from the image.
  const std::unique_ptr<TMTC> image = getClipboardImage();
  if (image == nullptr) return false;
  bool ok = true;
  {
    const auto lock = w.editLock();
    p->deselectAllLayers();
    if (!attr) {
      // Without layer attributes the picture comes from elsewhere, so the new layer gets no header
      // and an empty title.
      ok = p->eventPasteNewLayer(p->getActiveFlow(), image.get(), nullptr, std::string(), true);
    } else if (header.layerType == ltRaster) {
      ok = p->eventPasteNewLayer(p->getActiveFlow(), image.get(), &header, title, true);
    } else if (header.layerType == ltText) {
      ok = p->eventPasteNewTextLayer(&header, title, &textHead, std::move(text), true);
    } else {
      return true;
    }
  }
  if (ok) refreshAfterChange(w);
  return ok;
}

bool doPasteText(TDrawWindow& w) {
  TPaper* p = w.Paper();
  TFontTextEditor* ed = p != nullptr && p->HasCustomTextEditor() ? paperTextEditor(*p) : nullptr;
  if (ed == nullptr) return false;
  const std::u16string text = getClipboardText();
  // An empty clipboard text ends the command before the input window is closed, so typing in
  // progress is not disturbed.
  if (text.empty()) return true;
  closeImeWindow(w.input());
  ed->pasteText(text);
  return redrawEditedText(w, *ed);
}

bool pasteStd(TDrawWindow& w) {
  TPaper* p = w.Paper();
  if (p == nullptr) return false;
  const std::unique_ptr<TMTC> image = getClipboardImage();
  // Checked before the lock is taken, so the warning is not shown while the document is held.
  if (image == nullptr) {
    w.input().mainWindow().showWarning(utf16ToUtf8(kNoBitmapOnClipboardText));
    return false;
  }
  {
    const auto lock = w.editLock();
    p->eventLayerPaste(p->getActiveFlow(), p->ActiveLayer(), image.get(), nullptr, std::string(),
                       true);
  }
  w.updateCaption(false);
  w.UpdateView();
  return true;
}

bool doCrop(TDrawWindow& w) {
  TPaper* p = w.Paper();
  if (p == nullptr) return false;
  w.commitPendingMove();
  const sSize size = p->PaperSize();
  // A selection reaching past the canvas is trimmed: on a canvas 800 wide, a box at x 700 with
  // width 200 crops to a width of 100.
  const sBox box = intersect(sBox{0, 0, size.x, size.y}, selectionBox(*p, -1));
  if (isEmpty(box)) return false;
  bool ok;
  {
    const TWaitCursor wait;
    const auto lock = w.sizeChangeLock();
    ok = p->eventEditCrop2(p->getActiveFlow(), p->ActiveLayer(), box, true, 1);
  }
  if (!ok) return false;
  // The canvas size has changed, so the view is given the paper again before zoom, scrolling and
  // rulers are worked out from it.
  w.view().setPaper(p);
  if (w.CheckZoomAuto())
    w.ZoomAuto(false, (TDrawWindowAccess::profile(w).EnbAutoSize & 4) == 0, false);
  w.setModified(true);
  w.initScrollPos();
  w.MoveToCenter();
  w.makeRulerImage();
  w.SetThreadViewIndex();
  w.UpdatePaperView(nullptr);
  w.update();
  // Set ahead of StartMergeThread, so that the merge started below already finds the flag.
  if (TUpdateMergedImageThread* t = w.mergeThread()) t->SetResizePreview(true);
  const sRect r = p->LastUpdateRect();
  w.StartMergeThread(&r, true, false);
  return true;
}

}  // namespace vg
