// The commands that flip, invert, turn or rescale whole layers: one layer, one layer inside a
// saved selection, every visible layer, or the whole canvas (every layer with the rulers, the
// layer masks and the saved selections, by command).
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "core/exUtils.h"
#include "document/paper.h"
#include "document/paperWaitCursor.h"
#include "layers/layerGeometry.h"
#include "layers/maskedArea.h"
#include "platform/warning.h"

namespace vg {

namespace {

// Group-4 codes of the one-layer commands; 0 for a command without an event.
Byte layerCmdCode(udCmdName ACmd, bool AInSelection) {
  // Each command adds 0 to 3 to the base, so a half turn is 0x22 on a whole layer and 0x32 inside
  // a selection.
  const Byte base = AInSelection ? 0x30 : 0x20;
  switch (ACmd) {
    case udcnCmdFlipLR:
      return base;
    case udcnCmdFlipTB:
      return base + 1;
    case udcnCmdRot180:
      return base + 2;
    case udcnCmdNot:
      return base + 3;
    default:
      return 0;
  }
}

// Group-2 codes of the visible-layer and whole-canvas commands; 0 outside the table.
Byte visLayerCmdCode(udCmdName ACmd) {
  switch (ACmd) {
    case udcnCmdVisFlipLR:
      return 16;
    case udcnCmdVisFlipTB:
      return 17;
    case udcnCmdVisRot180:
      return 18;
    case udcnCmdVisNot:
      return 19;
    default:
      return 0;
  }
}

// The four commands without rulers have codes here and in visLayerCmdCode: udcnCmdVisFlipLR is 32
// when it runs on every layer and 16 when it runs on the visible ones. The function that handles
// the command therefore has to pick the matching table.
Byte allLayerCmdCode(udCmdName ACmd) {
  switch (ACmd) {
    case udcnCmdVisFlipLR:
      return 32;
    case udcnCmdVisFlipTB:
      return 33;
    case udcnCmdVisRot180:
      return 34;
    case udcnCmdVisNot:
      return 35;
    case udcnCmdVisFlipLRWithRuler:
      return 40;
    case udcnCmdVisFlipTBWithRuler:
      return 41;
    case udcnCmdVisRot180WithRuler:
      return 42;
    case udcnCmdFlipLRAll:
      return 45;
    case udcnCmdFlipTBAll:
      return 46;
    case udcnCmdRot180All:
      return 47;
    default:
      return 0;
  }
}

// How a whole-canvas command moves the rulers; nothing for the commands without rulers.
bool rulerTransformOf(udCmdName ACmd, TPointF ACentre, SRulerListTransform& AOut) {
  // The point is filled in before the command is known, so AOut is a complete transform only when
  // the result is true. The degrees are set for the half turn alone.
  AOut.point = ACentre;
  switch (ACmd) {
    case udcnCmdVisFlipLRWithRuler:
    case udcnCmdFlipLRAll:
      AOut.kind = SRulerListTransform::FlipHorizontal;
      return true;
    case udcnCmdVisFlipTBWithRuler:
    case udcnCmdFlipTBAll:
      AOut.kind = SRulerListTransform::FlipVertical;
      return true;
    case udcnCmdVisRot180WithRuler:
    case udcnCmdRot180All:
      AOut.kind = SRulerListTransform::Rotate;
      AOut.degrees = 180;
      return true;
    default:
      return false;
  }
}

constexpr std::u16string_view kLayerCmdFailedText = u"Failed to execute layer command!";

// A layer without an image yields the empty box, so callers can pass ld->Image() on without
// testing it first.
sBox wholeImageBox(const CBlockVMTC* AImage) {
  return AImage != nullptr ? sBox{0, 0, AImage->Width(), AImage->Height()} : sBox{};
}

}  // namespace

// Runs the command on the layer's own image, then records it. The update rectangle has to cover
// the content both where it was and where it lands: on an image 100 wide, content at x 10 to 20
// flips to 80 to 90, and the union spans 10 to 90.
bool TPaper::eventLayerCmd(TFlowImage* AFlow, Integer AIndex, udCmdName ACmd, bool AUndo) {
  if (!layerMngr->chkIndex(AIndex)) return false;
  // Zeroed first because the result of calcLayerRect is not looked at here.
  sRect r{};
  calcLayerRect(AIndex, &r);
  FLastUpdateRect = r;
  SetFlow(AFlow, AIndex, false);
  CLayerData* ld = getLayer(AIndex);
  if (!applyLayerCmd(ld, ACmd, ld->Image(), wholeImageBox(ld->Image()))) {
    showWarning(kLayerCmdFailedText);
    return false;
  }
  // Recorded only after the change has succeeded, so the failure path above leaves neither an
  // event nor an undo step. A command with code 0 still gets its undo step, just no event.
  if (AUndo) {
    if (const Byte code = layerCmdCode(ACmd, false); code != 0 && eventRecorder != nullptr)
      eventRecorder->pushEventLayerCmd(AIndex, AIndex, code);
    UndoStock(AIndex, ACmd);
  }
  if (sRect after{}; calcLayerRect(AIndex, &after)) unionRect(FLastUpdateRect, after);
  RefreshFlow(AFlow, AIndex, false, false);
  return true;
}

// Turns the pixels in the flow image and then puts them back into the layer through the selection
// mask, so that only the write-back at the end changes the layer.
bool TPaper::eventLayerCmdEx(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, udCmdName ACmd,
                             bool AWriteAlpha, bool AUndo) {
  if (!layerMngr->chkIndex(AIndex)) return false;
  // A negative index means the current selection. The event below stores the resolved index, so it
  // does not depend on which selection is current when it is read back.
  const Integer maskIdx = AMaskIndex < 0 ? FMaskMngr->getCurIndex() : AMaskIndex;
  const CMaskData* mask = FMaskMngr->getMask(maskIdx);
  sRect sel{};
  // Without a usable selection the command covers the whole layer and is recorded with the
  // whole-layer codes; AWriteAlpha plays no part then.
  if (mask == nullptr || !mask->hasMask() || !mask->getMaskEnbRect(&sel))
    return eventLayerCmd(AFlow, AIndex, ACmd, AUndo);
  FLastUpdateRect = sel;
  SetFlow(AFlow, AIndex, false);
  CLayerData* ld = getLayer(AIndex);
  const TPoint vp = ld->ViewPos();
  // The selection is in paper coordinates and the images are in layer coordinates, which differ by
  // the view position. A selection from (10, 20) to (50, 40) with a view position of (5, 5)
  // becomes the box at (15, 25), 40 wide and 20 high.
  sBox box{sel.x0 + vp.x, sel.y0 + vp.y, sel.x1 - sel.x0, sel.y1 - sel.y0};
  TMTC* flow = AFlow != nullptr ? AFlow->getImage(0) : nullptr;
  if (flow == nullptr) return false;
  bool ok = true;
  {
    // The image methods take the box by pointer. Working on a copy keeps box intact for the undo
    // step, the write-back and the refresh.
    sBox b = box;
    switch (ACmd) {
      case udcnCmdFlipLR:
        ok = flow->flipLR(&b);
        break;
      case udcnCmdFlipTB:
        ok = flow->flipTB(&b);
        break;
      case udcnCmdNot:
        ok = flow->effectXor(&b, 0x00FFFFFFu);
        // The mask flips the three colour bytes and leaves the alpha in the top byte alone:
        // 0x80102030 becomes 0x80EFDFCF.
        break;
      case udcnCmdRot180:
        ok = flow->rot180(&b);
        break;
      default:
        break;
    }
  }
  if (!ok) {
    showWarning(kLayerCmdFailedText);
    return false;
  }
  // This has to come before the write-back, while the layer still holds the old pixels under box.
  // Up to here the command has been carried out in the flow image only.
  if (AUndo) {
    if (const Byte code = layerCmdCode(ACmd, true); code != 0 && eventRecorder != nullptr)
      eventRecorder->pushEventLayerCmdEx(AIndex, maskIdx, AWriteAlpha ? 1u : 0u, 0u, code);
    undoStockPart(AIndex, box, udcnImageBox);
  }
  TPoint pos = box.pos();
  sBox src = box;
  // AWriteAlpha decides whether the layer's alpha is written along with its colours; the four
  // wrappers below pass false for a layer whose mask is protected.
  const bool res = AWriteAlpha ? putImageWithMaskAlpha(ld, flow, pos, src, mask)
                               : putImageWithMask(ld, flow, pos, src, mask);
  // Back to paper coordinates by taking the view position off again, which gives the selection's
  // own rectangle.
  const TRect paperRect{box.x - vp.x, box.y - vp.y, box.x - vp.x + box.w, box.y - vp.y + box.h};
  RefreshFlow(AFlow, AIndex, paperRect, false);
  ld->updateMipmapCaches(true);
  ld->updatePreview();
  return res;
}

// This and the three wrappers after it work on the current selection (-1) and fall back to the
// whole layer when there is none. A protected layer mask keeps the alpha from being written.
bool TPaper::eventLayerFlipLR(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  return eventLayerCmdEx(AFlow, AIndex, -1, udcnCmdFlipLR, !isLayerMaskProtected(AIndex), AUndo);
}
bool TPaper::eventLayerFlipTB(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  return eventLayerCmdEx(AFlow, AIndex, -1, udcnCmdFlipTB, !isLayerMaskProtected(AIndex), AUndo);
}
bool TPaper::eventLayerNega(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  return eventLayerCmdEx(AFlow, AIndex, -1, udcnCmdNot, !isLayerMaskProtected(AIndex), AUndo);
}
bool TPaper::eventLayerRot180(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  return eventLayerCmdEx(AFlow, AIndex, -1, udcnCmdRot180, !isLayerMaskProtected(AIndex), AUndo);
}

// Shared last step of the rotate and zoom commands: swaps the finished layer in, records the
// change and reloads the flow. FLastUpdateRect must already hold the old layer's rectangle,
// because it is only widened here. A null layer, meaning the transform failed, returns false with
// the stack untouched.
bool TPaper::putReplacedLayer(TFlowImage* AFlow, Integer AIndex, std::unique_ptr<CLayerData> ALayer,
                              const SLayerReplaceEvent& AEvent, bool AUndo) {
  if (ALayer == nullptr) return false;
  fitLayerToPaper(m_paperSize, ALayer);
  // Taken after fitLayerToPaper, which receives the owning pointer itself, and before the move
  // below empties that pointer.
  CLayerData* fresh = ALayer.get();
  // From here on the old layer belongs to this function. Unless an undo record takes it over, it
  // is destroyed on return.
  std::unique_ptr<CLayerData> old = layerMngr->__replaceLayerData(AIndex, std::move(ALayer));
  if (AUndo) {
    if (eventRecorder != nullptr) {
      if (AEvent.withParams)
        eventRecorder->pushEventLayerCmdEx(AIndex, 0, AEvent.param0, AEvent.param1, AEvent.code);
      else
        eventRecorder->pushEventLayerCmd(AIndex, 0, AEvent.code);
    }
    // The record owns the old layer once the push succeeds.
    if (pushUndo(TUndoObject::of(old.get()), udcnComplexReplaceLayer, AIndex, fresh->getUniqueID(),
                 static_cast<Int64>(reinterpret_cast<std::intptr_t>(this)), 0, TUndoObject()))
      (void)old.release();
  }
  // Adds the new layer's extent to the old one that the caller stored, so both places are redrawn.
  if (sRect after{}; calcLayerRect(AIndex, &after)) unionRect(FLastUpdateRect, after);
  if (AEvent.rebuildLevels) {
    fresh->updateMipmapCaches(true);
    fresh->updatePreview();
  }
  SetFlow(AFlow, AIndex, true);
  return true;
}

// The layer's used rectangle before the change, kept as the start of the update rectangle.
void TPaper::beginLayerReplace(Integer AIndex) {
  // Stays a zero rectangle if nothing is written to it, since the result of calcLayerRect is
  // ignored; an empty layer can still be replaced this way.
  sRect before{};
  calcLayerRect(AIndex, &before);
  FLastUpdateRect = before;
}

// Quarter turns are for raster layers only; any other type, set entries included, is refused
// before anything changes.
bool TPaper::eventLayerRotate90(TFlowImage* AFlow, Integer AIndex, bool ARight, bool AUndo) {
  CLayerData* ld = layerMngr->chkIndex(AIndex) ? getLayer(AIndex) : nullptr;
  if (ld == nullptr || ld->LayerType() != ltRaster) return false;
  TPaperWaitCursor wait;
  beginLayerReplace(AIndex);
  return putReplacedLayer(AFlow, AIndex, rotateLayer90(m_paperSize, ld, ARight),
                          {false, Byte(ARight ? 0x24 : 0x25), 0, 0, true}, AUndo);
}

// A NaN or infinite angle is refused up front, so it reaches neither the transform nor the event.
bool TPaper::eventLayerRotate(TFlowImage* AFlow, Integer AIndex, Single AAngle, bool AUndo) {
  if (!layerMngr->chkIndex(AIndex) || !std::isfinite(AAngle)) return false;
  TPaperWaitCursor wait;
  beginLayerReplace(AIndex);
  // The event parameter carries the angle's exact 32 bits instead of a rounded number: 90.0f is
  // stored as 0x42B40000.
  return putReplacedLayer(AFlow, AIndex, rotateLayer(m_paperSize, getLayer(AIndex), AAngle),
                          {true, 0x26, std::bit_cast<Cardinal>(AAngle), 0, false}, AUndo);
}

// Differs from eventLayerRotate in refusing a layer for which calcLayerRect finds no rectangle,
// and in having the mipmap caches and preview rebuilt after the swap.
bool TPaper::eventLayerRotate2(TFlowImage* AFlow, Integer AIndex, Single AAngle, bool AUndo) {
  sRect r{};
  if (!layerMngr->chkIndex(AIndex) || !std::isfinite(AAngle) || !calcLayerRect(AIndex, &r))
    return false;
  TPaperWaitCursor wait;
  FLastUpdateRect = r;
  return putReplacedLayer(AFlow, AIndex, rotateLayer2(m_paperSize, getLayer(AIndex), AAngle),
                          {true, 0x28, std::bit_cast<Cardinal>(AAngle), 0, true}, AUndo);
}

namespace {
// Both sides must lie between 1 and kMaxLayerSide. This also makes the later casts to Cardinal
// lossless, as no negative size gets that far.
bool zoomSideOk(Integer AWidth, Integer AHeight) {
  return AWidth >= 1 && AHeight >= 1 && AWidth <= kMaxLayerSide && AHeight <= kMaxLayerSide;
}
}  // namespace

// The event stores the target width and height themselves, not a scale factor.
bool TPaper::eventLayerZoom(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                            bool AUndo) {
  if (!layerMngr->chkIndex(AIndex) || !zoomSideOk(AWidth, AHeight)) return false;
  TPaperWaitCursor wait;
  beginLayerReplace(AIndex);
  return putReplacedLayer(AFlow, AIndex, zoomLayer(m_paperSize, getLayer(AIndex), AWidth, AHeight),
                          {true, 0x27, Cardinal(AWidth), Cardinal(AHeight), false}, AUndo);
}

// Like eventLayerRotate2, it needs a layer with a used rectangle and asks for the caches and
// preview to be rebuilt.
bool TPaper::eventLayerZoom2(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                             bool AUndo) {
  sRect r{};
  if (!layerMngr->chkIndex(AIndex) || !zoomSideOk(AWidth, AHeight) || !calcLayerRect(AIndex, &r))
    return false;
  TPaperWaitCursor wait;
  FLastUpdateRect = r;
  return putReplacedLayer(AFlow, AIndex, zoomLayer2(m_paperSize, getLayer(AIndex), AWidth, AHeight),
                          {true, 0x29, Cardinal(AWidth), Cardinal(AHeight), true}, AUndo);
}

// Applies the command to the visible layers only. With AUndo set, a command outside the code table
// is refused before anything changes.
bool TPaper::eventVisLayerCmd(TFlowImage* AFlow, udCmdName ACmd, bool AUndo) {
  const Byte code = visLayerCmdCode(ACmd);
  if (AUndo && code == 0) return false;
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventGlobalCmd(code);
    // The record names the layers it changes, so that its undo leaves hidden ones alone.
    if (pushUndo(ActiveLayer(), ACmd) && undoMngrEx != nullptr) {
      // The list is written only into a record that carries this very command, so an older record
      // on top of the stack is never altered.
      if (CUndoData* rec = undoMngrEx->getTopUndo(); rec != nullptr && rec->cmdName == ACmd) {
        // Unique ids are stored instead of indexes, which shift whenever layers are added, removed
        // or moved.
        rec->FLayerIDs.clear();
        for (Integer i = 0; i < getLayerCount(); ++i)
          if (getLayer(i)->Visible()) rec->FLayerIDs.push_back(getLayer(i)->getUniqueID());
        // An empty list would stand for every layer.
        if (rec->FLayerIDs.empty()) rec->FLayerIDs.push_back(-1);
      }
    }
  }
  for (Integer i = 0; i < getLayerCount(); ++i) {
    CLayerData* ld = getLayer(i);
    if (!ld->Visible()) continue;
    applyLayerCmd(ld, ACmd, ld->Image(), wholeImageBox(ld->Image()));
    ld->updateMipmapCaches(true);
    ld->updatePreview();
  }
  UpdateVRAM(true);
  // The layer images were changed directly, so the active layer is activated again to load its new
  // pixels into the flow image.
  EventLayerActive(AFlow, ActiveLayer(), emLayerImage);
  FLastUpdateRect = sizeToRect(m_paperSize);
  return true;
}

// Unlike eventVisLayerCmd, this changes hidden layers too, together with the saved selections and,
// for some commands, the rulers.
bool TPaper::eventAllLayerCmd(TFlowImage* AFlow, udCmdName ACmd, bool AUndo) {
  // Halved in floating point, so an odd size keeps its true centre: a paper 101 wide has it at
  // 50.5.
  const TPointF centre{Single(double(m_paperSize.x) / 2), Single(double(m_paperSize.y) / 2)};
  const Byte code = allLayerCmdCode(ACmd);
  if (AUndo && code == 0) return false;
  SRulerListTransform t;
  const bool rulers = rulerTransformOf(ACmd, centre, t);
  if (AUndo) {
    std::unique_ptr<IRulerList> copy;
    if (rulers && FRulerMngr != nullptr) {
      try {
        // With true the transformed rulers come back as a new list and the live one stays as it
        // is. Doing this before the event, the undo step and the layer changes means that a
        // failure here leaves the document as it was.
        copy = FRulerMngr->transformAll(t, true);
      } catch (const std::bad_alloc&) {
        copy.reset();
      }
      if (copy == nullptr) {
        showWarning(kLayerCmdFailedText);
        return false;
      }
    }
    if (eventRecorder != nullptr) eventRecorder->pushEventGlobalCmd(code);
    if (copy != nullptr) {
      // The transformed list goes live and the one it replaces is handed to the undo record. If
      // the push fails nobody else owns the old list, so it is freed here.
      TUndoObject old = TUndoObject::of(__replaceRulerMngr(std::move(copy)).release());
      if (!pushUndo(old, ACmd, 0, 0, 0, 0, sizeToBox(m_paperSize), TUndoObject(), FEditMode, -1))
        old.free();
    } else {
      pushUndo(ActiveLayer(), ACmd);
    }
  } else if (rulers && FRulerMngr != nullptr) {
    // Without undo nothing needs the old rulers, so they are transformed in place.
    FRulerMngr->transformAll(t, false);
  }
  for (Integer i = 0; i < getLayerCount(); ++i) {
    CLayerData* ld = getLayer(i);
    applyLayerCmd(ld, ACmd, ld->Image(), wholeImageBox(ld->Image()));
  }
  for (Integer i = 0; i < FMaskMngr->getMaskCount(); ++i)
    applyMaskCmd(FMaskMngr->getMask(i), ACmd, m_paperSize);
  EventLayerActive(AFlow, ActiveLayer(), emLayerImage);
  FLastUpdateRect = sizeToRect(m_paperSize);
  return true;
}

}  // namespace vg
