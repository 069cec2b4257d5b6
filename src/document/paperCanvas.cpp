// The whole canvas's geometry: flips and inversion of every layer, quarter turns of the canvas
// (layers only, with the rulers, with everything), crop to a box and a new canvas size around
// an anchor. A crop or resize that can keep its undo step builds new layer and ruler lists
// beside the old ones and hands the old ones to the record; a quarter turn is lossless and is
// undone by turning back.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "core/blendTable.h"
#include "core/exUtils.h"
#include "document/blockTurn.h"
#include "document/paper.h"
#include "document/paperWaitCursor.h"
#include "layers/layerListGeometry.h"
#include "platform/warning.h"

namespace vg {

namespace {

constexpr std::u16string_view kRotateWord = u"回転";
constexpr std::u16string_view kCropWord = u"切り抜き";
constexpr std::u16string_view kUndoWord = u"アンドゥ";
constexpr std::u16string_view kSaveFirstText =
    u"* 実行前にファイルを保存しておくことをおすすめします *";

// "メモリ不足により%sの実行に失敗しました" and its siblings with %s filled.
std::u16string memoryFailedText(std::u16string_view AWord) {
  // The word is joined between two fixed pieces with no formatting step, so AWord goes in exactly
  // as the caller gives it.
  return std::u16string(u"メモリ不足により") + std::u16string(AWord) + u"の実行に失敗しました";
}
std::u16string unexpectedFailedText(std::u16string_view AWord) {
  return std::u16string(u"予期しない例外により") + std::u16string(AWord) + u"の実行に失敗しました";
}

// The view position of a channel of size AOld after a quarter turn of a paper of APaper.
TPoint turnedViewPos(TPoint AOld, sSize AOldSize, sSize APaper, bool ARight) {
  // A view position is the paper's corner measured inside the channel, so the edge that becomes
  // the new left or top has to be measured from the channel's far side. With a 300x200 channel at
  // view (10, 20) under a 100x80 paper, a right turn gives (200 - (20 + 80), 10) = (100, 10) and a
  // left turn gives (20, 300 - (10 + 100)) = (20, 190).
  return ARight ? TPoint{AOldSize.y - (AOld.y + APaper.y), AOld.x}
                : TPoint{AOld.y, AOldSize.x - (AOld.x + APaper.x)};
}

}  // namespace

// ---- Flips and inversion of the whole canvas ----

void TPaper::EventEditUpsideDown(TFlowImage* AFlow, bool AAll) {
  // AAll picks between the command for all layers and the one for visible layers. The work itself
  // is done by the layer command, as in the mirror and the half turn below.
  if (AAll)
    eventAllLayerCmd(AFlow, udcnCmdFlipTBAll, true);
  else
    eventVisLayerCmd(AFlow, udcnCmdVisFlipTB, true);
}

void TPaper::EventEditMirror(TFlowImage* AFlow, bool AAll) {
  if (AAll)
    eventAllLayerCmd(AFlow, udcnCmdFlipLRAll, true);
  else
    eventVisLayerCmd(AFlow, udcnCmdVisFlipLR, true);
}

void TPaper::EventEditNegaPosi(TFlowImage* AFlow, bool AAll) {
  // Both branches pass the same command, so the choice of layers rests entirely on which of the
  // two methods is called.
  if (AAll)
    eventAllLayerCmd(AFlow, udcnCmdVisNot, true);
  else
    eventVisLayerCmd(AFlow, udcnCmdVisNot, true);
}

void TPaper::EventEdit180(TFlowImage* AFlow, bool AAll) {
  if (AAll)
    eventAllLayerCmd(AFlow, udcnCmdRot180All, true);
  else
    eventVisLayerCmd(AFlow, udcnCmdVisRot180, true);
}

// ---- Anchor ----

void calcPlaceOffset(sSize ANewSize, sSize AOldSize, TPoint& AOffset, pgType APlace) {
  // The offset is where the old canvas's top left corner lands on the new one, so it is negative
  // when the canvas shrinks. Centring 100 pixels on 151 gives 51 / 2 = 25, and on 75 gives -25 / 2
  // = -12, because integer division drops the fraction toward zero.
  const Integer dx = ANewSize.x - AOldSize.x, dy = ANewSize.y - AOldSize.y;
  switch (APlace) {
    case pgtTL:
      AOffset = {0, 0};
      break;
    case pgtL:
      AOffset = {0, dy / 2};
      break;
    case pgtBL:
      AOffset = {0, dy};
      break;
    case pgtT:
      AOffset = {dx / 2, 0};
      break;
    case pgtC:
      AOffset = {dx / 2, dy / 2};
      break;
    case pgtB:
      AOffset = {dx / 2, dy};
      break;
    case pgtTR:
      AOffset = {dx, 0};
      break;
    case pgtR:
      AOffset = {dx, dy / 2};
      break;
    case pgtBR:
      AOffset = {dx, dy};
      break;
    // An anchor outside the nine known ones behaves like the top left: the old content keeps its
    // position.
    default:
      AOffset = {0, 0};
      break;
  }
}

// ---- Quarter turns ----

bool TPaper::turnLayer90(CLayerData* ALayer, bool ARight, bool ARotAll, sSize APaper) {
  // APaper is the paper's size before this turn. A caller that turns back must therefore pass the
  // already swapped size, as doRot90 does in its failure path.
  const eLayerType lt = ALayer->LayerType();
  if (lt == ltRaster) {
    CBlockVMTC* img = ALayer->Image();
    if (img == nullptr) return false;
    const TPoint vp = ALayer->ViewPos();
    // The far corner of the view is taken from the old position and size here, because both are
    // overwritten further down.
    const TPoint far{vp.x + ALayer->viewSize().x, vp.y + ALayer->viewSize().y};
    const Integer wi = img->Width(), hi = img->Height();
    // The new image has width and height swapped and is filled completely before it replaces the
    // old one, so a failed allocation or turn up to this point leaves the layer's image as it was.
    auto fresh = std::make_unique<CBlockVMTC>(hi, wi, img->BLOCK_UNIT);
    if (!turnBlockImage90(*img, *fresh, ARight)) throw std::bad_alloc();
    // The reduced levels are turned from the old ones where the turn carries them over.
    const TBlockVMTCList old = ALayer->replaceImageAndLevels(std::move(fresh));
    // This is the same rule as turnedViewPos, written with the far corner. A 300x200 image viewed
    // at (10, 20) with a 100x80 view has its far corner at (110, 100), so a right turn gives (100,
    // 10) and a left turn (20, 190).
    ALayer->setViewPos(ARight ? TPoint{hi - far.y, vp.x} : TPoint{vp.y, wi - far.x});
    ALayer->setViewSize({APaper.y, APaper.x});
    TurnedLevels levels(old, ARight);
    ALayer->updateMipmapCaches(levels);
    // The preview is resized before it is redrawn, and this step is left out while no layer
    // manager exists.
    if (const CLayerMngr* lm = layerMngr.get())
      ALayer->resizePreview(lm->PreviewSize().x, lm->PreviewSize().y);
    ALayer->updatePreview();
  } else if (lt == ltText) {
    // Text is not turned as pixels: the corner of its box goes round the paper's centre and the
    // box keeps its width and height. On a 100x80 paper a box at (10, 20) has dx = 40 and dy = 20,
    // so a right turn puts it at (40 + 20, 50 - 40) = (60, 10). Turning back uses the same two
    // halves in swapped roles, so what an odd side loses in halving cancels out.
    const Integer hw = APaper.x / 2, hh = APaper.y / 2;
    sBox tb = ALayer->textBox();
    const TPoint dst = ALayer->textDstPos();
    const Integer dx = hw - tb.x, dy = hh - tb.y;
    const TPoint np = ARight ? TPoint{hh + dy, hw - dx} : TPoint{hh - dy, hw + dx};
    // The drawing position keeps its distance from the box's corner, so it has to be worked out
    // before tb is overwritten with the new corner.
    ALayer->setTextDstPos({np.x + (dst.x - tb.x), np.y + (dst.y - tb.y)});
    tb.x = np.x;
    tb.y = np.y;
    ALayer->setTextBox(tb);
    ALayer->Resize(ALayer->viewSize().y, ALayer->viewSize().x);
    ALayer->setViewSize({APaper.y, APaper.x});
  } else {
    // Layers that are neither raster nor text have no picture turned here; their sides are swapped
    // so that they match the turned paper.
    ALayer->Resize(ALayer->viewSize().y, ALayer->viewSize().x);
    ALayer->setViewSize({APaper.y, APaper.x});
  }
  // The layer's mask turns only when everything is turned. With the plain turn and the turn with
  // rulers it stays as it is while the picture turns beneath it.
  if (ARotAll && ALayer->HasLayerMask()) {
    const CBlockVCH* mask = ALayer->LayerMask();
    const sSize ms{mask->Width(), mask->Height()};
    std::unique_ptr<CBlockVCH> turned = ARight ? mask->GetRot90() : mask->GetRot270();
    if (turned == nullptr) throw std::bad_alloc();
    // The mask's old view position and size are read before the replacement, because turnedViewPos
    // needs the values from before the turn.
    const TPoint mvp = ALayer->MaskViewPos();
    ALayer->ReplaceLayerMask(std::move(turned));
    ALayer->setMaskViewPos(turnedViewPos(mvp, ms, APaper, ARight));
    ALayer->UpdateMaskPreview();
  }
  return true;
}

bool TPaper::turnSelection90(CMaskData* AMask, bool ARight, sSize APaper) {
  // A missing selection, or one with no mask data, counts as success, since there is nothing to
  // turn.
  if (AMask == nullptr || !AMask->hasMask()) return true;
  const CBlockVCH* ch = AMask->Image();
  const sSize cs{ch->Width(), ch->Height()};
  std::unique_ptr<CBlockVCH> turned = ARight ? ch->GetRot90() : ch->GetRot270();
  // The turned channel is checked before Replace, so running out of memory leaves this selection
  // untouched and sends doRot90 to its failure path.
  if (turned == nullptr) throw std::bad_alloc();
  const TPoint vp = AMask->viewPos();
  AMask->Replace(std::move(turned));
  AMask->setViewPos(turnedViewPos(vp, cs, APaper, ARight));
  AMask->updateMipmap();
  // The preview gets the channel's old height as its width and the old width as its height, which
  // is the channel's size after the turn.
  AMask->updatePreview(cs.y, cs.x);
  return true;
}

bool TPaper::doRot90(bool ARight, bool ARotAll) {
  const sSize paper = m_paperSize;
  // This is the size the paper gets on success, and also the paper size handed to the reverse
  // turns when a later step fails.
  const sSize turned{paper.y, paper.x};
  // What has been turned so far, so that a failure part-way can turn it back.
  Integer layersDone = 0, masksDone = 0;
  bool ok = false, outOfMemory = false;
  {
    // The merge thread walks these layers and selections: it must not see a block table
    // replaced under it. The lock is given back before the paper's size changes, which waits
    // for the thread's pass to end.
    const std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
    try {
      for (; layersDone < getLayerCount(); ++layersDone) {
        // When FRotateFaultAt equals a layer's index, the turn stops before that layer exactly as
        // if memory had run out, which exercises the failure path below.
        if (FRotateFaultAt == layersDone) throw std::bad_alloc();
        turnLayer90(getLayer(layersDone), ARight, ARotAll, paper);
      }
      // Selections are turned after the layers and only with everything, so masksDone stays 0
      // whenever a layer fails.
      if (ARotAll)
        for (; masksDone < FMaskMngr->getMaskCount(); ++masksDone)
          turnSelection90(FMaskMngr->getMask(masksDone), ARight, paper);
      ok = true;
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    } catch (const std::exception&) {
    }
    if (!ok) {
      // Turn back what was turned; the document is as it was before the call.
      try {
        // Each count is raised after its turn has returned, so these loops go over the entries
        // before the one that threw. The direction is reversed and the swapped size is passed as
        // the paper.
        for (Integer i = 0; i < masksDone; ++i)
          turnSelection90(FMaskMngr->getMask(i), !ARight, turned);
        for (Integer i = 0; i < layersDone; ++i) turnLayer90(getLayer(i), !ARight, ARotAll, turned);
      } catch (const std::exception&) {
        // Nothing more can be done without memory; the layers stay as far as they got.
      }
    }
  }
  if (!ok) {
    // The message is shown after the lock's block has closed, so the merge thread is not held up
    // while the user reads it.
    showWarning(outOfMemory ? memoryFailedText(kRotateWord) : unexpectedFailedText(kRotateWord));
    FLastUpdateRect = sizeToRect(m_paperSize);
    return false;
  }
  // The paper changes size only once every layer has been gone through without an exception; a
  // failed turn returns above with the old size still in place.
  changePaperSize(FFlowImage.get(), turned.x, turned.y);
  FLastUpdateRect = sizeToRect(m_paperSize);
  return true;
}

bool TPaper::EventEditRotate(TFlowImage* AFlow, bool ARight, bool AUndo) {
  if (!doRot90(ARight, false)) return false;
  // The turn loses nothing, so the record holds just the direction (1 for right, 0 for left) and
  // no copy of the layers. The recorder gets 4 for right and 5 for left.
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventGlobalCmd(ARight ? 4 : 5);
    // The record names this document by address; the handle is not kept.
    pushUndo(TUndoObject::of(this), udcnComplexRot90All, ActiveLayer(), ARight ? 1 : 0, 0, 0,
             TUndoObject(), -1, -1);
  }
  // The plain turn leaves selections, layer masks and rulers where they are and puts editing on
  // the layer's image.
  EventLayerActive(AFlow, ActiveLayer(), emLayerImage);
  return true;
}

bool TPaper::rotateWithRulers(TFlowImage* AFlow, bool ARight, bool ARotAll, bool AUndo) {
  SRulerListTransform t;
  t.kind = SRulerListTransform::Rotate;
  // The centre must be taken before doRot90, which swaps m_paperSize. A 100x80 paper gives (50,
  // 40); afterwards the same expression would give (40, 50).
  t.point = {Single(double(m_paperSize.x) / 2), Single(double(m_paperSize.y) / 2)};
  t.degrees = ARight ? 90 : 270;
  if (!doRot90(ARight, ARotAll)) return false;
  if (AUndo) {
    std::unique_ptr<IRulerList> copy;
    try {
      // With true, transformAll hands back a turned copy and leaves the current rulers alone; with
      // false it turns them in place. The copy is wanted here so that the old list can go into the
      // undo step.
      copy = FRulerMngr->transformAll(t, true);
    } catch (const std::bad_alloc&) {
      copy.reset();
    }
    TUndoObject old;
    if (copy != nullptr) {
      // The old list leaves its unique_ptr here and is owned by the raw undo object, so from now
      // on it must either be accepted by pushUndo or be freed by hand.
      old = TUndoObject::of(__replaceRulerMngr(std::move(copy)).release());
    } else {
      // Without a copy the rulers turn in place and the step cannot be undone.
      FRulerMngr->transformAll(t, false);
    }
    const Byte code = ARotAll ? (ARight ? 48 : 49) : (ARight ? 43 : 44);
    if (eventRecorder != nullptr) eventRecorder->pushEventGlobalCmd(code);
    const udCmdName cn = ARotAll ? udcnComplexRot90AllWithAll : udcnComplexRot90AllWithRuler;
    // By this point the canvas has turned already. Without an old ruler list the whole undo
    // history goes, and if the record refuses the step, the list is freed here because nothing
    // else owns it.
    if (!old) {
      disposeUndoAll();
    } else if (!pushUndo(old, cn, ActiveLayer(), ARight ? 1 : 0, 0, 0, TUndoObject(), -1, -1)) {
      old.free();
    }
  } else {
    FRulerMngr->transformAll(t, false);
  }
  EventLayerActive(AFlow, ActiveLayer(), emLayerImage);
  return true;
}

bool TPaper::EventEditRotateWithRuler(TFlowImage* AFlow, bool ARight, bool AUndo) {
  return rotateWithRulers(AFlow, ARight, false, AUndo);
}

bool TPaper::EventEditRotateAll(TFlowImage* AFlow, bool ARight, bool AUndo) {
  return rotateWithRulers(AFlow, ARight, true, AUndo);
}

// ---- Swapping whole lists ----

std::unique_ptr<CLayerMngr> TPaper::__replaceLayerMngr(Integer AW, Integer AH,
                                                       std::unique_ptr<CLayerMngr> AMngr) {
  std::unique_ptr<CLayerMngr> old;
  {
    // The lock keeps the merge thread from walking the list during the swap. It ends before
    // changePaperSize, which waits for that thread's pass and would otherwise wait for a thread
    // that is itself waiting for the lock.
    std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
    old = std::exchange(layerMngr, std::move(AMngr));
    // The undo manager is pointed at the new list inside the same lock, before the old one is
    // handed back to the caller, who may free it.
    if (undoMngrEx != nullptr) undoMngrEx->__replaceOwner(layerMngr.get());
  }
  changePaperSize(FFlowImage.get(), AW, AH);
  return old;
}

std::unique_ptr<CMaskMngr> TPaper::__replaceMaskMngr(Integer, Integer,
                                                     std::unique_ptr<CMaskMngr> AMngr) {
  // The previews are redrawn after the exchange, because updateMaskPreviews works on FMaskMngr and
  // has to find the new list there. The two sizes are not used.
  std::unique_ptr<CMaskMngr> old = std::exchange(FMaskMngr, std::move(AMngr));
  updateMaskPreviews();
  return old;
}

std::unique_ptr<IRulerList> TPaper::__replaceRulerMngr(std::unique_ptr<IRulerList> AMngr) {
  // Ownership of the old rulers passes to the caller: dropping the result frees them, while an
  // undo step has to take them over by release.
  return std::exchange(FRulerMngr, std::move(AMngr));
}

bool TPaper::moveMask(TPoint APos) {
  for (Integer i = 0; i < FMaskMngr->getMaskCount(); ++i) {
    CMaskData* md = FMaskMngr->getMask(i);
    const TPoint vp = md->viewPos();
    // APos is how far the content moves on the paper. A view position runs the other way, so it is
    // subtracted: a crop starting at x = 30 passes -30, and a view position of 0 becomes 30.
    md->setViewPos({vp.x - APos.x, vp.y - APos.y});
  }
  return FMaskMngr->getMaskCount() > 0;
}

void TPaper::updateMaskPreviews() {
  for (Integer i = 0; FMaskMngr != nullptr && i < FMaskMngr->getMaskCount(); ++i) {
    CMaskData* md = FMaskMngr->getMask(i);
    if (md->hasMask()) md->updatePreview(m_paperSize.x, m_paperSize.y);
  }
}

// ---- Crop ----

bool TPaper::cropCanvas(TFlowImage* AFlow, Integer AIdx, const sBox& ABox, bool AUndo, Integer AVer,
                        bool AWithRulers) {
  // Only the size of the box is checked; its position may be anything, including outside the
  // paper. Nothing has been changed yet when this returns false.
  if (ABox.w < 1 || ABox.h < 1 || ABox.w > kMaxPaperSide || ABox.h > kMaxPaperSide) return false;
  TPaperWaitCursor wait;
  std::unique_ptr<CLayerMngr> cropped;
  try {
    // The cropped layers, and the moved rulers if wanted, are both built before anything is
    // swapped. Running out of memory in either therefore leaves the document as it was.
    cropped = makeResizeLayer(layerMngr.get(), ABox, {ABox.w, ABox.h}, AVer);
  } catch (const std::bad_alloc&) {
    cropped.reset();
  }
  if (cropped == nullptr) {
    showWarning(memoryFailedText(kCropWord));
    return false;
  }
  // The box's corner becomes the new origin, so the content moves by its negative: a box at (30,
  // 20) moves rulers and selections by (-30, -20).
  const TPoint o{-ABox.x, -ABox.y};
  std::unique_ptr<IRulerList> rulers;
  if (AWithRulers) {
    SRulerListTransform t;
    t.kind = SRulerListTransform::MovePos;
    t.offset = o;
    try {
      rulers = FRulerMngr->transformAll(t, true);
    } catch (const std::bad_alloc&) {
      rulers.reset();
    }
    if (rulers == nullptr) {
      showWarning(memoryFailedText(kCropWord));
      return false;
    }
  }
  // The size is read before the move, because cropped is empty once it has been passed on.
  const sSize whole = cropped->PaperSize();
  std::unique_ptr<CLayerMngr> oldLayers = __replaceLayerMngr(whole.x, whole.y, std::move(cropped));
  moveMask(o);
  std::unique_ptr<IRulerList> oldRulers;
  if (rulers != nullptr) oldRulers = __replaceRulerMngr(std::move(rulers));
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventCropEx(AIdx, ABox, AVer);
    const sBox box = ABox;
    TUndoObject lo = TUndoObject::of(oldLayers.get());
    TUndoObject ro = oldRulers != nullptr ? TUndoObject::of(oldRulers.get()) : TUndoObject();
    // The box is passed as the address of a local that lives only to the end of this block, so its
    // values have to be taken during the call. On success the record owns both old lists and the
    // pointers let go of them; on refusal they are freed on return and the earlier undo steps are
    // dropped as well.
    if (pushUndo(lo, udcnComplexCrop, AIdx,
                 static_cast<Int64>(reinterpret_cast<std::intptr_t>(&box)), 0, 0, ro, -1, -1)) {
      (void)oldLayers.release();
      (void)oldRulers.release();
    } else if (undoMngrEx != nullptr) {
      undoMngrEx->cleanAll();
    }
  }
  // A crop with rulers keeps the current edit mode; the one without puts editing back on the
  // layer's image.
  EventLayerActive(AFlow, ActiveLayer(), AWithRulers ? FEditMode : emLayerImage);
  FLastUpdateRect = sizeToRect(m_paperSize);
  updateMaskPreviews();
  return true;
}

bool TPaper::eventEditCrop(TFlowImage* AFlow, Integer AIdx, const sBox& ABox, bool AUndo,
                           Integer AVer) {
  return cropCanvas(AFlow, AIdx, ABox, AUndo, AVer, false);
}

bool TPaper::eventEditCrop2(TFlowImage* AFlow, Integer AIdx, const sBox& ABox, bool AUndo,
                            Integer AVer) {
  return cropCanvas(AFlow, AIdx, ABox, AUndo, AVer, true);
}

// ---- Canvas size ----

bool TPaper::askUndoImpossible() const {
  std::u16string text = std::u16string(u"メモリ不足のため") + std::u16string(kUndoWord) +
                        u"は実行できませんがよろしいですか?";
  // The advice to save first appears only while there are unsaved changes. The answer is true when
  // the user accepts going on without undo.
  if (FIsModified) text += u"\r" + std::u16string(kSaveFirstText);
  return askWarningOkCancel(text);
}

bool TPaper::resizeCanvas(TFlowImage* AFlow, Integer AW, Integer AH, pgType APlace, Integer AVer,
                          bool AUndo, bool AWithRulers) {
  if (AW < 1 || AH < 1 || AW > kMaxPaperSide || AH > kMaxPaperSide) return false;
  if (AW == m_paperSize.x && AH == m_paperSize.y && layerMngr->getLayerCount() > 0) {
    // The same size: nothing moves, but the step is still an edit of its own.
  }
  TPoint o;
  // The offset is worked out while m_paperSize still holds the old size; the layers, the
  // selections and the rulers all move by this one value.
  calcPlaceOffset({AW, AH}, m_paperSize, o, APlace);
  // With undo unwanted or switched off no new lists are built, and the resize goes straight to the
  // in-place path without asking the user.
  const bool undoOn = AUndo && isUndoEnable();
  std::unique_ptr<CLayerMngr> resized;
  std::unique_ptr<IRulerList> rulers;
  SRulerListTransform t;
  t.kind = SRulerListTransform::MovePos;
  t.offset = o;
  if (undoOn) {
    try {
      resized = makeResizeLayerEx(layerMngr.get(), o, {AW, AH}, AVer);
      if (resized != nullptr && AWithRulers) {
        rulers = FRulerMngr->transformAll(t, true);
        // Layers and rulers have to be undoable together, so a failed ruler copy throws away the
        // finished layers too and leads to the in-place path.
        if (rulers == nullptr) resized.reset();
      }
    } catch (const std::bad_alloc&) {
      resized.reset();
      rulers.reset();
    }
  }
  if (resized != nullptr) {
    std::unique_ptr<CLayerMngr> oldLayers = __replaceLayerMngr(AW, AH, std::move(resized));
    moveMask(o);
    std::unique_ptr<IRulerList> oldRulers;
    if (rulers != nullptr) oldRulers = __replaceRulerMngr(std::move(rulers));
    // The event is written once the change stands.
    if (eventRecorder != nullptr) eventRecorder->pushEventResize(AW, AH, Byte(APlace), AVer);
    TUndoObject lo = TUndoObject::of(oldLayers.get());
    TUndoObject ro = oldRulers != nullptr ? TUndoObject::of(oldRulers.get()) : TUndoObject();
    // Acceptance passes both old lists to the record. On refusal they are freed at the end of the
    // block and the earlier steps go with them.
    if (pushUndo(lo, udcnComplexResize, ActiveLayer(), AW, AH, APlace, ro, -1, -1)) {
      (void)oldLayers.release();
      (void)oldRulers.release();
    } else if (undoMngrEx != nullptr) {
      undoMngrEx->cleanAll();
    }
    EventLayerActive(AFlow, ActiveLayer(), emLayerImage);
  } else {
    // The question comes up only when undo was wanted but its copies could not be built.
    // Cancelling returns before any layer or ruler has been touched.
    if (undoOn && !askUndoImpossible()) {
      FLastUpdateRect = sizeToRect(m_paperSize);
      updateMaskPreviews();
      return false;
    }
    // doResize moves the selections itself, so this branch must not call moveMask a second time.
    if (!doResize(AFlow, sSize{AW, AH}, APlace)) {
      FLastUpdateRect = sizeToRect(m_paperSize);
      return false;
    }
    if (AUndo && eventRecorder != nullptr)
      eventRecorder->pushEventResize(AW, AH, Byte(APlace), AVer);
    if (AWithRulers) FRulerMngr->transformAll(t, false);
    // The old layers no longer exist after an in-place resize, so earlier undo steps have nothing
    // to return to and are disposed of.
    EventEditUndoDispose();
  }
  FLastUpdateRect = sizeToRect(m_paperSize);
  updateMaskPreviews();
  return true;
}

bool TPaper::eventEditResize(TFlowImage* AFlow, Integer AW, Integer AH, pgType APlace, Integer AVer,
                             bool AUndo) {
  return resizeCanvas(AFlow, AW, AH, APlace, AVer, AUndo, false);
}

bool TPaper::eventEditResize2(TFlowImage* AFlow, Integer AW, Integer AH, pgType APlace,
                              Integer AVer, bool AUndo) {
  return resizeCanvas(AFlow, AW, AH, APlace, AVer, AUndo, true);
}

bool TPaper::doResize(TFlowImage* AFlow, sSize ASize, pgType APlace) {
  TPaperWaitCursor wait;
  sSize maxSize{};
  getMaxSize(maxSize);
  TPoint o;
  calcPlaceOffset(ASize, m_paperSize, o, APlace);
  try {
    // One scratch image, as large as getMaxSize reports and at least 1x1, serves each raster layer
    // in turn. It holds the pixels while the layer's own image is given its new size.
    TMTC temp(std::max(maxSize.x, 1), std::max(maxSize.y, 1));
    if (temp.Width() <= 0) return false;
    for (Integer i = 0; i < getLayerCount(); ++i) {
      CLayerData* ld = getLayer(i);
      const eLayerType lt = ld->LayerType();
      if (lt == ltRaster) {
        CBlockVMTC* img = ld->Image();
        const Cardinal neutral = getModeFillColor(ld->mode());
        temp.fillImageAll(neutral);
        const Integer w = img->Width(), h = img->Height();
        img->bltTo(&temp, 0, 0, 255, false);
        const TPoint vp = ld->ViewPos();
        // Both boxes are in old paper coordinates: l is the layer's image, and c is the new
        // canvas, whose corner lies at -o because the old corner lands at o.
        const TRect l{-vp.x, -vp.y, w - vp.x, h - vp.y};
        const TRect c{-o.x, -o.y, -o.x + ASize.x, -o.y + ASize.y};
        TRect u = l;
        // The image grows to cover both boxes, so shrinking the canvas does not cut off pixels
        // outside it. A 100 wide image at view 0, centred on a canvas of 60, has o = -20, c from
        // 20 to 80 and a union from 0 to 100; it keeps its width and gets view position 20 - 0 =
        // 20.
        unionRectRaw(u, c);
        ld->Resize(u.x1 - u.x0, u.y1 - u.y0);
        ld->Image()->fillImageAll(neutral);
        // This is where the old pixels go in the enlarged image. Widening 100 to 200 around the
        // centre gives a union from -50 to 150, so they start at x = 50 and the view position is
        // -50 + 50 = 0.
        TPoint at{l.x0 - u.x0, l.y0 - u.y0};
        sBox box{0, 0, w, h};
        ld->Image()->bltFrom(&temp, &at, &box, 255);
        ld->setViewPos({-o.x - u.x0, -o.y - u.y0});
        ld->setViewSize(ASize);
        ld->updateMipmapCaches(true);
        ld->resizePreview(layerMngr->PreviewSize().x, layerMngr->PreviewSize().y);
        ld->updatePreview();
      } else if (lt == ltText) {
        ld->Resize(ASize.x, ASize.y);
        ld->moveText(o.x, o.y);
      }
      if (lt != ltSetBegin && ld->HasLayerMask()) {
        // The mask is taken off and made again from the detached data with the offset, so it moves
        // together with the layer's content.
        TLayerMaskData detached{};
        ld->DetachLayerMask(&detached);
        ld->CreateLayerMask(&detached, o.x, o.y);
      }
    }
  } catch (const std::bad_alloc&) {
    showWarning(kMemoryFailText);
    return false;
  }
  changePaperSize(AFlow, ASize.x, ASize.y);
  // The selections move after the paper has its new size, once for the whole resize and outside
  // the layer loop.
  moveMask(o);
  EventLayerActive(AFlow, ActiveLayer(), emLayerImage);
  FLastUpdateRect = sizeToRect(m_paperSize);
  return true;
}

void TPaper::orgEventEditResize(TFlowImage* AFlow, Integer AWidth, Integer AHeight,
                                Integer APlace) {
  if (AWidth < 1 || AHeight < 1 || AWidth > kMaxPaperSide || AHeight > kMaxPaperSide) return;
  TPaperWaitCursor wait;
  const TTC* merged = VRAM();
  // The old size is that of the merged picture when there is one, otherwise that of the paper.
  const sSize old = merged != nullptr ? sSize{merged->Width(), merged->Height()} : m_paperSize;
  try {
    TMTC temp(std::max(old.x, 1), std::max(old.y, 1));
    for (Integer i = 0; i < getLayerCount(); ++i) {
      CLayerData* ld = getLayer(i);
      // Each layer passes through a scratch image of the old size and is drawn back at the
      // anchor's offset. Unlike doResize, this does not carry over pixels outside that area, and
      // the layer ends up exactly as large as the new canvas.
      temp.fillImageAll(0);
      bltFromLayer(&temp, i, 0, 0, 255, false);
      ld->Resize(AWidth, AHeight);
      ld->Image()->clearImage(ld->mode());
      TPoint o;
      calcPlaceOffset({AWidth, AHeight}, {temp.Width(), temp.Height()}, o, pgType(APlace));
      bltToLayer(i, &temp, o.x, o.y, 255);
      chkOldMaskMode(i, ld->mode());
      ld->setViewSize({AWidth, AHeight});
      ld->updateMipmapCaches(true);
      ld->resizePreview(layerMngr->PreviewSize().x, layerMngr->PreviewSize().y);
      ld->updatePreview();
    }
  } catch (const std::bad_alloc&) {
    showWarning(kMemoryFailText);
  }
  changePaperSize(AFlow, AWidth, AHeight);
  EventLayerActive(AFlow, ActiveLayer(), emLayerImage);
  FLastUpdateRect = sizeToRect(m_paperSize);
}

}  // namespace vg
