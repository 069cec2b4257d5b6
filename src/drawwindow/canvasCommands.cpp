// The drawing window's commands on the whole canvas (canvas size, image size and resolution,
// flips, turns, negative) and the property dialogs of the active layer and selection. The
// canvas commands refit the view and have the merge thread re-measure the previews.
#include <QScrollBar>
#include <cstdint>
#include <limits>
#include <memory>

#include "core/patObj.h"
#include "drawwindow/documentDialogs.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/waitCursor.h"
#include "drawwindow/windowUndo.h"
#include "layers/maskData.h"

namespace vg {

namespace {

// The document's canvas-size operation takes the place code down the columns: the dialog's
// anchor (row by row) is entry a of this table.
// clang-format off
constexpr pgType kAnchorPlace[9] = {
    pgType(0), pgType(3), pgType(6),
    pgType(1), pgType(4), pgType(7),
    pgType(2), pgType(5), pgType(8),
};
// clang-format on

// What each change asks to refresh: the layer list, the view.
struct SPropRefresh {
  Cardinal bit;
  bool list, view;
};
// clang-format off
constexpr SPropRefresh kPropRefresh[] = {
    {lpbName,          true,  false},
    {lpbMode,          true,  true},
    {lpbOpacity,       true,  true},
    {lpbSheetColor,    false, true},
    {lpbDither,        false, true},
    {lpbLock,          true,  false},
    {lpbPosition,      true,  true},
    {lpbCrop,          true,  false},
    {lpbEffectPattern, true,  true},
    {lpbPattern,       true,  true},
};
// clang-format on

// A copy of the layer's pattern (a tone stays a tone) at the layer's zoom; nil without one.
std::unique_ptr<CPat8> patternCopy(const CPat8* tone) {
  // The dialog works on this copy, so the layer's own pattern stays as it was for patternChanged
  // to compare with. The cast tells a tone from a plain pattern; copying a tone as CPat8 would
  // lose its type.
  if (tone == nullptr) return nullptr;
  CPat8* work = nullptr;
  if (const auto* t = dynamic_cast<const CPat8Tone*>(tone))
    work = new CPat8Tone(t);
  else
    work = new CPat8(tone);
  copyPatternZoomed(work, tone);
  return std::unique_ptr<CPat8>(work);
}

// The record's pattern against the layer's: a change when one has a pattern and the other not,
// or both have different ones.
bool patternChanged(const CPat8* rec, const CPat8* layer) {
  // Two null patterns count as equal, and exactly one null counts as a change. isSamePattern is
  // thus called only with two real patterns.
  if (rec == nullptr || layer == nullptr) return (rec == nullptr) != (layer == nullptr);
  return !isSamePattern(rec, layer);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Canvas size

bool TDrawWindow::resizePaper() {
  if (FPaper == nullptr) return false;
  // A pending move is settled before the size is read and the dialog opens, so the resize does not
  // meet a half-finished move.
  commitPendingMove();
  TImageSizeValue value;
  value.Width = FPaper->PaperSize().x;
  value.Height = FPaper->PaperSize().y;
  value.Position = ispCenterMiddle;
  const auto& run = documentDialogRunners().ShowImageSizeDialog;
  if (!run || !run(value, FPaper->PaperDPI())) return false;
  if (value.Width == FPaper->PaperSize().x && value.Height == FPaper->PaperSize().y) return false;
  // The position indexes kAnchorPlace, so a value past the last anchor is refused first. Entry 1,
  // the middle of the top row, becomes place 3 and entry 5 becomes place 7.
  if (value.Position > ispRightBottom) return false;
  // The scroll bars' offsets from their middle stay.
  const Integer offH = FViewportSetup.horz.Position - FViewportSetup.horz.Max / 2;
  const Integer offV = FViewportSetup.vert.Position - FViewportSetup.vert.Max / 2;
  bool ok;
  {
    const TWaitCursor wait;
    // The lock lives only in this block. It is released before the view is refitted and the merge
    // thread started, and, being declared after the wait cursor, before the old cursor returns.
    const auto lock = sizeChangeLock();
    ok = FPaper->eventEditResize2(FPaper->getActiveFlow(), value.Width, value.Height,
                                  kAnchorPlace[value.Position], 3, true);
  }
  // Nothing changed (a refused memory question): the document and view stay as they were.
  if (!ok) return false;
  FView.setPaper(FPaper.get());
  if (CheckZoomAuto())
    ZoomAuto(false, (FLinks.profile.EnbAutoSize & 4) == 0, false);
  else
    formSizeCorrect(false, false);
  MoveToCenter();
  updateViewport();
  SetThreadViewIndex();
  // The range is read again here, after the refit. With an old range of 1000 and position 620 the
  // offset is 120, so a new range of 1400 puts the bar at 820.
  HorzScrollBar->setValue(FViewportSetup.horz.Max / 2 + offH);
  VertScrollBar->setValue(FViewportSetup.vert.Max / 2 + offV);
  setModified(true);
  makeRulerImage();
  UpdatePaperView(nullptr);
  Repaint();
  // The request to re-measure the previews has to be set before the merge starts, so that this
  // merge sees it.
  if (FMergeThread != nullptr) FMergeThread->SetResizePreview(true);
  const sRect r = FPaper->LastUpdateRect();
  StartMergeThread(&r, true, false);
  return true;
}

// ---------------------------------------------------------------------------------------
// Image size and resolution

bool TDrawWindow::changeReso() {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  TResolutionValue value;
  value.Width = FPaper->PaperSize().x;
  value.Height = FPaper->PaperSize().y;
  value.Resolution = FPaper->PaperDPI();
  const auto& run = documentDialogRunners().ShowResolutionDialog;
  if (!run || !run(value)) return false;
  // Pixel size and resolution are handled apart. Going from 300 to 350 with the same width and
  // height skips the resampling and only reaches the assignment at the end.
  if (value.Width != FPaper->PaperSize().x || value.Height != FPaper->PaperSize().y) {
    // repaint() draws at once, unlike update(), so the canvas is redrawn before the resampling
    // keeps this thread busy.
    canvas()->repaint();
    bool ok;
    {
      const TWaitCursor wait;
      const auto lock = sizeChangeLock();
      ok = FPaper->eventEditResolutionHQ3(FPaper->getActiveFlow(), value.Width, value.Height, 1,
                                          true, true);
    }
    // When the resampling is refused the view is left alone, but the resolution below is still
    // applied and the method returns true, since the dialog was accepted.
    if (ok) {
      FView.setPaper(FPaper.get());
      updateCaption(false);
      if (CheckZoomAuto()) {
        ZoomAuto(false, (FLinks.profile.EnbAutoSize & 4) == 0, false);
        MoveToCenter();
      }
      SetThreadViewIndex();
      setModified(true);
      makeRulerImage();
      UpdatePaperView(nullptr);
      Repaint();
      updateViewport();
      if (FMergeThread != nullptr) FMergeThread->SetResizePreview(true);
      const sRect r = FPaper->LastUpdateRect();
      StartMergeThread(&r, true, false);
    }
  }
  // The resolution is stored with the document but carried by no event or undo step; its change
  // alone still marks the document modified, so that closing asks before it is lost.
  if (value.Resolution != FPaper->PaperDPI()) {
    FPaper->setPaperDPI(value.Resolution);
    setModified(true);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Flips, turns, negative

bool TDrawWindow::doPaperCmd(eEditCmd cmd, bool) {
  if (!mayEditDocument(*this)) return false;
  commitPendingMove();
  {
    const TWaitCursor wait;
    // Only the two quarter turns report a result. For the other commands this stays true.
    bool ok = true;
    {
      // A quarter turn swaps the sides, 1000 by 800 becoming 800 by 1000, and therefore takes the
      // size-change lock. Flips, the half turn and the negative keep the size and need only the
      // edit lock.
      const bool sizeChange = cmd == cmdRot90 || cmd == cmdRot270;
      const auto lock = sizeChange ? sizeChangeLock() : editLock();
      TFlowImage* flow = FPaper->getActiveFlow();
      switch (cmd) {
        case cmdFlipTB:
          FPaper->EventEditUpsideDown(flow, true);
          break;
        case cmdFlipLR:
          FPaper->EventEditMirror(flow, true);
          break;
        case cmdRot90:
          ok = FPaper->EventEditRotateAll(flow, true, true);
          break;
        case cmdRot180:
          FPaper->EventEdit180(flow, true);
          break;
        case cmdRot270:
          ok = FPaper->EventEditRotateAll(flow, false, true);
          break;
        case cmdNeg:
          FPaper->EventEditNegaPosi(flow, true);
          break;
        default:
          // An unknown command leaves here with the lock and the cursor released by their
          // destructors. The pending move has been committed all the same.
          return false;
      }
      // Without the undo manager the per-layer histories no longer fit the turned canvas.
      if (ok && !FPaper->isUsingNewUndo()) FPaper->EventEditUndoDispose();
    }
    if (!ok) return false;
  }
  const bool turned = cmd == cmdRot90 || cmd == cmdRot270;
  if (turned) {
    FView.setPaper(FPaper.get());
    updateViewport();
    updateCaption(false);
  }
  // The negative changes colours only, so the rulers still fit.
  if (cmd != cmdNeg) makeRulerImage();
  setModified(true);
  UpdatePaperView(nullptr);
  Repaint();
  // Previews are re-measured only after a quarter turn. Passing false for the rest matters too, as
  // it sets the flag for the merge started below.
  if (FMergeThread != nullptr) FMergeThread->SetResizePreview(turned);
  const sRect r = FPaper->LastUpdateRect();
  StartMergeThread(&r, true, false);
  return true;
}

// ---------------------------------------------------------------------------------------
// Layer properties

bool TDrawWindow::doLayerInfoWin() {
  // Fills a value from the active layer, lets the dialog edit it, then compares it with the layer
  // field by field. Only the fields that differ are named in bits and sent in one event. Returns
  // false when the dialog is cancelled or nothing differs.
  if (!mayEditDocument(*this)) return false;
  CLayerData* l = FPaper->getActiveLayerData();
  if (l == nullptr) return false;
  TLayerOptionValue value;
  value.X = static_cast<SmallInt>(l->ViewPos().x);
  value.Y = static_cast<SmallInt>(l->ViewPos().y);
  value.Crop = false;
  value.Name = l->Caption();
  value.LayerMode = l->mode();
  value.Opaque = l->Opacity();
  value.SheetColor = l->SheetColorInfo();
  value.Dither = l->ditherEnable();
  value.DitherDensity = l->Dither();
  value.LayerType = l->LayerType();
  value.Locked = l->Locked();
  value.EffectPattern = l->EffectTone();
  value.Pattern = patternCopy(l->Tone());
  const auto& run = documentDialogRunners().ShowLayerOptionDialog;
  const CBlockVMTC* image = l->Image();
  const sSize size = image != nullptr ? sSize{image->Width(), image->Height()} : sSize{0, 0};
  if (!run || !run(value, image, size)) return false;
  commitPendingMove();
  // The layer is fetched again because the dialog and the committed move lie in between. The
  // comparisons below then run against its present state, not a pointer taken earlier.
  l = FPaper->getActiveLayerData();
  if (l == nullptr) return false;
  Cardinal bits = 0;
  if (value.Name != l->Caption()) bits |= lpbName;
  if (value.LayerMode != l->mode()) bits |= lpbMode;
  if (value.Opaque != l->Opacity()) bits |= lpbOpacity;
  if (!(value.SheetColor == l->SheetColorInfo())) bits |= lpbSheetColor;
  if (value.Dither != l->ditherEnable() || value.DitherDensity != l->Dither()) bits |= lpbDither;
  if (value.Locked != l->Locked()) bits |= lpbLock;
  if (Integer(value.X) != l->ViewPos().x || Integer(value.Y) != l->ViewPos().y) bits |= lpbPosition;
  // Crop is a request and not a state of the layer, so there is nothing to compare it with.
  if (value.Crop) bits |= lpbCrop;
  if (value.EffectPattern != l->EffectTone()) bits |= lpbEffectPattern;
  if (patternChanged(value.Pattern.get(), l->Tone())) bits |= lpbPattern;
  bool list = false, view = false;
  // The needs of all changed properties add up. A new name asks for the list and a new sheet
  // colour for the view, so both together refresh both.
  for (const SPropRefresh& e : kPropRefresh) {
    if ((bits & e.bit) == 0) continue;
    list = list || e.list;
    view = view || e.view;
  }
  // With a view change the merge thread is told through its second argument whether the list needs
  // refreshing too. The palette is called directly only when the view stays the same.
  auto refresh = [&] {
    if (view) {
      UpdatePaperView(nullptr);
      Repaint();
      const sRect r = FPaper->LastUpdateRect();
      StartMergeThread(&r, list, false);
    } else if (list) {
      input().palette().UpdateLayerView();
    }
  };
  bool ok = false;
  try {
    // Each lpb bit set above has a row in kPropRefresh with at least one true, so this test means
    // that something changed. A new bit without such a row would be dropped here without reaching
    // the event.
    if (list || view) {
      {
        const auto lock = editLock();
        ok = FPaper->eventLayerProperty(FPaper->ActiveLayer(), &value, bits, true);
      }
      if (ok) {
        setModified(true);
        updateCaption(false);
      }
    }
  } catch (...) {
    // The event may have changed the layer before it threw, so the screen is brought up to date
    // before the exception goes on. Unwinding has already released the edit lock.
    refresh();
    throw;
  }
  refresh();
  return ok;
}

// ---------------------------------------------------------------------------------------
// Selection properties

bool TDrawWindow::DoMaskInfoWin() {
  // Applies up to three separate events to the selection: name, crop and move, in that order.
  // Unlike doLayerInfoWin it returns true once the dialog is accepted, even if nothing changed.
  if (FPaper == nullptr) return false;
  const Integer maskIndex = FPaper->getActiveMaskIndex();
  CMaskData* m = FPaper->getMaskData(maskIndex);
  if (m == nullptr) return false;
  TMaskOptionValue value;
  value.X = m->viewPos().x;
  value.Y = m->viewPos().y;
  value.Crop = false;
  value.Name = m->Caption();
  const CLayerData* l = FPaper->getActiveLayerData();
  const CBlockVMTC* layerImage = l != nullptr ? l->Image() : nullptr;
  const sSize size =
      layerImage != nullptr ? sSize{layerImage->Width(), layerImage->Height()} : sSize{0, 0};
  const auto& run = documentDialogRunners().ShowMaskOptionDialog;
  if (!run || !run(value, m->Image(), size)) return false;
  commitPendingMove();
  bool changed = false;
  {
    const auto lock = editLock();
    // The name is cut to 32766 UTF-16 units before the comparison, so a longer one is compared in
    // the form in which it would be stored.
    const std::u16string name = value.Name.substr(0, 32766);
    // The mask is looked up by index again here and after the events below, so no pointer is used
    // across a call that may replace or remove the mask.
    m = FPaper->getMaskData(maskIndex);
    if (m == nullptr) return false;
    if (name != m->Caption())
      changed = FPaper->eventSelectName(FPaper->getActiveFlow(), FPaper->ActiveLayer(), maskIndex,
                                        name, true) ||
                changed;
    m = FPaper->getMaskData(maskIndex);
    // A selection without a mask can still be renamed, but cropping and moving are skipped for it.
    if (m != nullptr && m->hasMask()) {
      // The event stands to the left of || so that it runs even when the rename has already set
      // changed. The other way round, short-circuiting would skip the crop.
      if (value.Crop)
        changed = FPaper->eventSelectCutOutside(FPaper->getActiveFlow(), FPaper->ActiveLayer(), -1,
                                                true) ||
                  changed;
      // Cropping may shift the selection, so the offset is measured from where it stands now.
      m = FPaper->getMaskData(maskIndex);
      if (m != nullptr && (value.X != m->viewPos().x || value.Y != m->viewPos().y)) {
        // The offset in 64 bits: one past 32 bits moves nothing.
        const std::int64_t dx = std::int64_t(m->viewPos().x) - value.X;
        const std::int64_t dy = std::int64_t(m->viewPos().y) - value.Y;
        constexpr std::int64_t lo = std::numeric_limits<Integer>::min();
        constexpr std::int64_t hi = std::numeric_limits<Integer>::max();
        // The offset is the present place minus the wanted one: from x = 30 to 50 it is -20. Going
        // from 2000000000 to -2000000000 gives 4000000000, which does not fit in Integer, so the
        // narrowing below is never reached.
        if (dx >= lo && dx <= hi && dy >= lo && dy <= hi &&
            FPaper->eventMoveActiveMask(TPoint{Integer(dx), Integer(dy)}, true)) {
          changed = true;
          canvas()->update();
        }
      }
    }
  }
  // The palette and caption are refreshed once for all three events, after the edit lock is
  // released.
  if (changed) {
    setModified(true);
    input().palette().UpdateMaskView();
    updateCaption(false);
  }
  return true;
}

}  // namespace vg
