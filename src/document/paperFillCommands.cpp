// The document's fill commands: a rectangle, polygon or ellipse into a layer or its mask, the
// whole layer with a colour or the gradation, the alpha set, inverted or copied from a
// selection, and erasing inside the selection.
#include <cstdlib>

#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "core/exUtils2.h"
#include "core/vch.h"
#include "document/paper.h"
#include "document/waitCursor.h"
#include "layers/maskData.h"

namespace vg {

namespace {

// Event codes of the fill group and of the layer and selection commands used here.
constexpr Integer kFillAllCode = 0;
// These numbers go into the recorded events, so changing one would stop it matching recordings
// already made.
constexpr Integer kFillRectCode = 1;
constexpr Integer kGradationCode = 2;
constexpr Integer kDeleteWithMaskCode = 5;
constexpr Integer kFillEllipseCode = 10;
constexpr Integer kFillPolygonCode = 11;
// The mask commands have codes of their own, though rectangle, ellipse and polygon are painted by
// the same calls as for the image.
constexpr Integer kMaskFillRectCode = 16;
constexpr Integer kMaskFillEllipseCode = 17;
constexpr Integer kMaskFillPolygonCode = 18;
constexpr Integer kAlphaFillCode = 24;
constexpr Integer kAlphaNegaCode = 25;
constexpr Integer kDeleteWithMaskExCode = 143;
constexpr Integer kCopyAlphaCode = 21;

// Takes a rectangle from layer or mask coordinates to paper coordinates by subtracting the view
// position: x from 100 to 150 with a view position of 20 becomes 80 to 130.
sRect shifted(const sRect& r, TPoint by) {
  return {r.x0 - by.x, r.y0 - by.y, r.x1 - by.x, r.y1 - by.y};
}

// Packs two values into the low 32 bits, keeping 16 bits of each: lo 5 and hi 3 give 0x00030005.
// Without the mask on lo, the sign bits of a negative value would overwrite hi.
Int64 pack16(Integer lo, Integer hi) {
  return static_cast<Int64>((static_cast<std::uint32_t>(hi) << 16) |
                            (static_cast<std::uint32_t>(lo) & 0xFFFFu));
}

}  // namespace

// Common end of the rectangle, polygon and ellipse commands. ABox is in the coordinates of the
// plane that was painted, image or mask, so the caches are updated with it as it stands, while the
// update rectangle is moved by that plane's own view position.
void TPaper::figureFillDone(TFlowImage* AFlow, Integer AIndex, const sBox& ABox, bool AMask) {
  const sRect r = boxToRect(ABox);
  RefreshFlow(AFlow, AIndex, r, true);
  CLayerData* ld = getLayer(AIndex);
  if (AMask) {
    ld->UpdateMaskMipmapCaches(ABox);
    ld->UpdateMaskPreview();
    FLastUpdateRect = shifted(r, ld->MaskViewPos());
  } else {
    ld->updateMipmapCaches(r, true);
    ld->updatePreview();
    FLastUpdateRect = shifted(r, ld->ViewPos());
  }
}

// Undo and recording are separate switches here, because eventFillAll paints through this method
// and then records an event of its own. With ARecord passed on as true, one command would be
// recorded twice.
bool TPaper::eventFillRect(TFlowImage* AFlow, Integer AIndex, TPointF AP0, TPointF AP1, bool AUndo,
                           bool ARecord) {
  if (!isIndexValid(AIndex)) return false;
  TWaitCursor wait;
  sBox box;
  if (!fillBoxToFlow(AFlow, AIndex, AP0, AP1, box, AUndo)) return false;
  // Reached only after the fill succeeded, so a refused fill leaves no event.
  if (ARecord && eventRecorder != nullptr)
    eventRecorder->pushEventFillCmd(AIndex, 0, AP0, AP1, kFillRectCode);
  figureFillDone(AFlow, AIndex, box, false);
  return true;
}

bool TPaper::eventFillPolygon(TFlowImage* AFlow, Integer AIndex, const TPointF* APoints,
                              Integer ACount, bool AAntiAlias, bool AFillWithAlpha, bool AUndo) {
  return polygonCommand(AFlow, AIndex, APoints, ACount, AAntiAlias, AFillWithAlpha, AUndo, false);
}

bool TPaper::eventMaskFillPolygon(TFlowImage* AFlow, Integer AIndex, const TPointF* APoints,
                                  Integer ACount, bool AAntiAlias, bool AFillWithAlpha,
                                  bool AUndo) {
  return polygonCommand(AFlow, AIndex, APoints, ACount, AAntiAlias, AFillWithAlpha, AUndo, true);
}

// Shared body of the image and mask polygon commands. AMask does not steer the painting call; it
// picks the event code and decides which caches and which view position figureFillDone uses.
// Recording follows AUndo here, unlike eventFillRect.
bool TPaper::polygonCommand(TFlowImage* AFlow, Integer AIndex, const TPointF* APoints,
                            Integer ACount, bool AAntiAlias, bool AFillWithAlpha, bool AUndo,
                            bool AMask) {
  if (!isIndexValid(AIndex)) return false;
  TWaitCursor wait;
  sBox box;
  if (!fillPolygonToFlow(AFlow, AIndex, APoints, ACount, box, AAntiAlias, AFillWithAlpha, AUndo))
    return false;
  if (AUndo && eventRecorder != nullptr)
    eventRecorder->pushEventFillPoly(AIndex, ACount, APoints, AAntiAlias, AFillWithAlpha,
                                     AMask ? kMaskFillPolygonCode : kFillPolygonCode);
  figureFillDone(AFlow, AIndex, box, AMask);
  return true;
}

bool TPaper::eventFillEllipse(TFlowImage* AFlow, Integer AIndex, Integer AVersion, TPointF AP0,
                              TPointF AP1, bool AAntiAlias, bool AFillWithAlpha, bool AUndo) {
  return ellipseCommand(AFlow, AIndex, AVersion, AP0, AP1, AAntiAlias, AFillWithAlpha, AUndo,
                        false);
}

bool TPaper::eventMaskFillEllipse(TFlowImage* AFlow, Integer AIndex, Integer AVersion, TPointF AP0,
                                  TPointF AP1, bool AAntiAlias, bool AFillWithAlpha, bool AUndo) {
  return ellipseCommand(AFlow, AIndex, AVersion, AP0, AP1, AAntiAlias, AFillWithAlpha, AUndo, true);
}

// Shared body of the image and mask ellipse commands, built like polygonCommand: paint, record if
// AUndo is set, then refresh the plane that AMask names.
bool TPaper::ellipseCommand(TFlowImage* AFlow, Integer AIndex, Integer AVersion, TPointF AP0,
                            TPointF AP1, bool AAntiAlias, bool AFillWithAlpha, bool AUndo,
                            bool AMask) {
  if (!isIndexValid(AIndex)) return false;
  TWaitCursor wait;
  sBox box;
  if (!fillEllipseToFlow(AFlow, AIndex, AVersion, AP0, AP1, box, AAntiAlias, AFillWithAlpha, AUndo))
    return false;
  if (AUndo && eventRecorder != nullptr)
    eventRecorder->pushEventFillCmd(AIndex, 0, AP0, AP1, AAntiAlias, AFillWithAlpha,
                                    AMask ? kMaskFillEllipseCode : kFillEllipseCode);
  figureFillDone(AFlow, AIndex, box, AMask);
  return true;
}

bool TPaper::eventMaskFillRect(TFlowImage* AFlow, Integer AIndex, TPointF AP0, TPointF AP1,
                               Byte AValue, bool AUndo) {
  if (!isIndexValid(AIndex)) return false;
  TWaitCursor wait;
  sBox box;
  if (!fillBoxToFlow(AFlow, AIndex, AP0, AP1, box, AUndo)) return false;
  // The value is what the event carries; the painting takes the stroke's mask value.
  if (AUndo && eventRecorder != nullptr)
    eventRecorder->pushEventFillCmd(AIndex, AValue, AP0, AP1, kMaskFillRectCode);
  // The last argument makes the refresh use the mask's caches, preview and view position.
  figureFillDone(AFlow, AIndex, box, true);
  return true;
}

// Fills the layer by running eventFillRect over its whole image with AColor as the stroke's
// colour. The gradation and the masked erase build on this method and pass ARecord as false, since
// they record events of their own.
bool TPaper::eventFillAll(TFlowImage* AFlow, Integer AIndex, Cardinal AColor, bool AUndo,
                          bool ARecord) {
  TStroke* s = getActiveStroke();
  const CLayerData* ld = getLayer(AIndex);
  if (s == nullptr || ld == nullptr || ld->Image() == nullptr) return false;
  // The stroke's colour is the fill's for the call and comes back on every path.
  struct TColorScope {
    TPaper& paper;
    TStroke& stroke;
    Cardinal old;
    // Runs on success, on a failed fill and on an exception. The colour is set first and
    // syncStroke called after it, the same order as when the fill colour was put in.
    ~TColorScope() {
      stroke.SetDrawColor(old);
      paper.syncStroke();
    }
  } colour{*this, *s, s->DrawColor()};
  s->SetDrawColor(AColor);
  syncStroke();
  TWaitCursor wait;
  // The far corner is the image size, so an 800 by 600 layer is filled from (0, 0) to (800, 600),
  // whatever part of it lies on the paper.
  const TPointF p1{Single(ld->Image()->Width()), Single(ld->Image()->Height())};
  if (!eventFillRect(AFlow, AIndex, {0.0f, 0.0f}, p1, AUndo, false)) return false;
  // The event needs no points, because a replay can take the extent from the layer's image.
  if (ARecord && eventRecorder != nullptr)
    eventRecorder->pushEventFillCmd(AIndex, AColor, {}, {}, kFillAllCode);
  return true;
}

// Stores the gradation line, and unless ASetOnly is set fills the layer with the stroke's
// gradation switched on. The line stays set afterwards, also when the fill fails; only the on or
// off state of the gradation goes back.
bool TPaper::eventLayerGradation(TFlowImage* AFlow, Integer AIndex, TPointF AP0, TPointF AP1,
                                 bool ASetOnly, bool AUndo) {
  setGradation(AP0, AP1);
  if (ASetOnly) return true;
  TStroke* s = getActiveStroke();
  if (s == nullptr) return false;
  const bool wasOn = s->isGradationON();
  s->switchGradation(true, true);
  // The stroke's own colour is passed, so the colour change inside eventFillAll has no effect
  // here.
  const bool ok = eventFillAll(AFlow, AIndex, s->DrawColor(), AUndo, false);
  // The two points are recorded here, as the fill below was told not to record.
  if (ok && AUndo && eventRecorder != nullptr)
    eventRecorder->pushEventFillCmd(AIndex, 0, AP0, AP1, kGradationCode);
  // Replaces the rectangle that the fill has left: the selection's rectangle when there is one,
  // otherwise the whole paper.
  sRect r;
  const CMaskData* sel = getActiveMaskData();
  if (sel != nullptr && sel->hasMask() && sel->getMaskEnbRect(&r))
    FLastUpdateRect = r;
  else
    FLastUpdateRect = sizeToRect(m_paperSize);
  s->switchGradation(wasOn, true);
  return ok;
}

// Erases by running the ordinary whole-layer fill with the stroke's pixel setter swapped for
// erasePixelMasked, so that undo and refreshing come from the fill itself.
bool TPaper::eventLayerDeleteWithMask(Integer AIndex, Cardinal AFillColor, bool AUndo,
                                      bool ARecord) {
  TStroke* s = getActiveStroke();
  if (s == nullptr) return false;
  const CLayerData* active = getLayer(ActiveLayer());
  bindPaintWindow(*s, FPaintWindow);
  // This has to come before the setter is saved and replaced below, since it would otherwise
  // choose a setter over the erasing one.
  preparePixelSetters(*s, active != nullptr && active->MaskProtected(),
                      actPaintLevel != PAINT_LEVEL_kX1, FEditMode);
  TPenSurface& ps = s->penSurface();
  // Erasing through the selection, with no other setter chosen until the fill is done; the
  // setter, the lock and the tone come back on every path.
  struct TEraseScope {
    TStroke& stroke;
    TPenSurface& surface;
    fptrSetPixelEx4 setter;
    bool locked;
    bool tone;
    // Unlocks first, then puts the setter back, and switches the screen tone last, when the
    // surface is in its earlier state again.
    ~TEraseScope() {
      surface.locked = locked;
      surface.setPixel4 = setter;
      stroke.switchScreenTone(tone, false);
    }
  } restore{*s, ps, ps.setPixel4, ps.locked, s->isScreenToneON()};
  // The tone is turned off before the erasing setter is put in and the surface locked, so the
  // switch cannot disturb either.
  s->switchScreenTone(false, false);
  ps.setPixel4 = erasePixelMasked;
  ps.locked = true;
  const bool ok = eventFillAll(FFlowImage.get(), AIndex, AFillColor, AUndo, false);
  if (ok && ARecord && eventRecorder != nullptr) {
    // By now eventFillAll has put the stroke's old colour back, so the fill colour is set again
    // for the length of the recorder call.
    const Cardinal old = s->DrawColor();
    s->SetDrawColor(AFillColor);
    eventRecorder->pushEventFillCmd(AIndex, AFillColor, {}, {}, kDeleteWithMaskCode);
    s->SetDrawColor(old);
  }
  return ok;
}

// Clears through the selection directly on the layer's alpha, without the stroke. The alpha of the
// affected box is captured before and after the change, and the two captures form the undo record.
bool TPaper::eventLayerDeleteWithMaskEx(Integer AIndex, bool AUndo) {
  if (!isIndexValid(AIndex)) return false;
  TWaitCursor wait;
  CLayerData* ld = getLayer(AIndex);
  const CMaskData* sel = getActiveMaskData();
  CBlockVMTC* img = ld->Image();
  sRect sr;
  if (sel == nullptr || sel->Image() == nullptr || img == nullptr || !sel->Image()->findRect(&sr))
    return false;
  // The selection's bounds go to paper coordinates by subtracting its view position, and to layer
  // coordinates by adding the layer's. With sr.x0 120, a selection view of 20 and a layer view of
  // 5, update.x is 100 and layerBox.x is 105.
  const TPoint sv = sel->viewPos(), lv = ld->ViewPos();
  sBox update{sr.x0 - sv.x, sr.y0 - sv.y, sr.x1 - sr.x0, sr.y1 - sr.y0};
  sBox layerBox{update.x + lv.x, update.y + lv.y, update.w, update.h};
  sBox selBox = rectToBox(sr);
  // Only the part on the layer image; the selection box follows the cut.
  const sBox whole = layerBox;
  // False here means that no part of the selection lies on the layer image, and nothing has been
  // changed yet.
  if (!clipBoxToSize(layerBox, img->imageSize)) return false;
  // The box moves by as much as the clipping moved the layer's: if layerBox.x goes from -10 to 0,
  // selBox.x grows by 10. Without this the selection would be applied shifted against the layer.
  selBox = {selBox.x + layerBox.x - whole.x, selBox.y + layerBox.y - whole.y, layerBox.w,
            layerBox.h};
  // Both are initialised at once because the frees at the end run on every path below, also when a
  // capture was never made.
  SByteImage before, after;
  initByteImage(before);
  initByteImage(after);
  bool ok = false;
  {
    // The calls take the box by pointer, so they get a copy and layerBox keeps its value for the
    // restore, the undo record and the cache update.
    sBox b = layerBox;
    if (captureByteImageAlpha(&before, img, &b)) {
      TPoint dp{layerBox.x, layerBox.y};
      if (sel->Image()->effectToAlphaChannel(img, &dp, &selBox, true)) {
        b = layerBox;
        if (captureByteImageAlpha(&after, img, &b)) {
          ok = true;
        } else {
          // Without the second capture there could be no redo data, so the old alpha is put back
          // and the command reports failure.
          restoreByteImageAlpha(&before, img, &layerBox);
        }
      }
    }
  }
  if (ok) {
    if (AUndo) {
      if (eventRecorder != nullptr)
        eventRecorder->pushEventLayerCmd(AIndex, AIndex, kDeleteWithMaskExCode);
      const std::size_t afterBytes = std::size_t(after.width) * std::size_t(after.height);
      // The undo record takes the first buffer as a plain address in an integer argument and the
      // second as a block with its length, one byte for each pixel.
      const Int64 beforeAddr = static_cast<Int64>(reinterpret_cast<std::intptr_t>(before.data));
      if (pushUndo(TUndoObject(), udcnComplexClearWithMask, AIndex, beforeAddr,
                   pack16(layerBox.x, layerBox.y), pack16(layerBox.w, layerBox.h), update,
                   TUndoObject::block(after.data, afterBytes))) {
        // The record owns both buffers once pushUndo returns true. Resetting the structures keeps
        // the frees below from releasing memory the record still uses. If the push fails, they
        // keep their data and it is freed here.
        initByteImage(before);
        initByteImage(after);
      }
    }
    FLastUpdateRect = boxToRect(update);
  }
  freeByteImage(before);
  freeByteImage(after);
  // Runs after a failure too, which covers an alpha that was changed and then restored.
  ld->updateMipmapCaches(layerBox, true);
  ld->updatePreview();
  SetFlow(FFlowImage.get(), AIndex, true);
  return ok;
}

bool TPaper::eventLayerAlphaChannelFill(TFlowImage* AFlow, Integer AIndex, Cardinal AValue,
                                        bool AUndo) {
  if (!isIndexValid(AIndex)) return false;
  CLayerData* ld = getLayer(AIndex);
  // Setting the alpha to 0 can alter the picture only where the layer had content, so its used
  // area is enough. It must be measured before the fill, which leaves nothing to measure. Other
  // values can make any part visible and take the whole paper.
  sRect used;
  if (AValue != 0)
    FLastUpdateRect = sizeToRect(m_paperSize);
  else if (calcLayerRect(AIndex, &used, false))
    FLastUpdateRect = used;
  else
    FLastUpdateRect = {0, 0, 0, 0};
  SetFlow(AFlow, AIndex, false);
  if (AUndo) {
    if (eventRecorder != nullptr)
      eventRecorder->pushEventLayerCmd(AIndex, Integer(AValue), kAlphaFillCode);
    // Pushed before fillAlpha, so the record is made from the layer's old alpha.
    pushUndo(ld, udcnAlphaFill);
  }
  ld->fillAlpha(AValue);
  ld->updatePreview();
  SetFlow(AFlow, AIndex, true);
  return true;
}

bool TPaper::eventLayerAlphaChannelNega(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  if (!isIndexValid(AIndex)) return false;
  CLayerData* ld = getLayer(AIndex);
  SetFlow(AFlow, AIndex, false);
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventLayerCmd(AIndex, 0, kAlphaNegaCode);
    // The undo record is made before the inversion, while the layer still has its old alpha.
    pushUndo(ld, udcnCmdNotAlpha);
  }
  ld->notAlpha();
  ld->updateMipmapCaches(true);
  ld->updatePreview();
  SetFlow(AFlow, AIndex, true);
  // Inverting can make empty areas visible, so the used area of the layer would be too small.
  FLastUpdateRect = sizeToRect(m_paperSize);
  return true;
}

bool TPaper::eventSelectCopyLayerAlphaChannel(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                                              bool AUndo) {
  if (!isIndexValid(AIndex) || FMaskMngr == nullptr) return false;
  // A negative index means the current selection. The resolved value is used from here on, in the
  // event as well.
  const Integer m = AMaskIndex < 0 ? FMaskMngr->getCurIndex() : AMaskIndex;
  const CMaskData* sel = FMaskMngr->getMask(m);
  if (sel == nullptr) return false;
  CLayerData* ld = getLayer(AIndex);
  sRect r;
  if (sel->hasMask() && sel->getMaskEnbRect(&r))
    FLastUpdateRect = r;
  else
    FLastUpdateRect = sizeToRect(m_paperSize);
  // The copy can also remove what the layer showed outside the selection, so its old area is
  // joined in before anything changes: 10 to 50 and 30 to 90 together give 10 to 90.
  if (calcLayerRect(AIndex, &r, false)) unionRect(FLastUpdateRect, r);
  if (AUndo) {
    // The selection's own index: a replay has no "active" to resolve −1 against (the packet
    // holds it as an unsigned word).
    if (eventRecorder != nullptr) eventRecorder->pushEventSelectCmd(AIndex, m, kCopyAlphaCode);
    pushUndo(ld, udcnAlphaFill);
  }
  sRect lr;
  ld->getLayerRect(&lr);
  sel->copyTo(ld->Image(), lr);
  ld->updateMipmapCaches(true);
  ld->updatePreview();
  SetFlow(AFlow, AIndex, true);
  return true;
}

}  // namespace vg
