// Compositing the layer stack into the merged images, current generation: layer sets (normal
// and pass-through), clipping groups, layer masks, hidden entries, the flow image during an
// edit, the band buffers, the stop flag, the eyedropper merge and the navigator preview.
//
// Sets and clipping groups are composited through buffers, piece by piece: a piece is as large
// as the buffer (a band of 128 rows halved per level, or one pixel for the eyedropper) and
// always sits at the buffer's origin. Between uses every buffer is transparent white.
//
// While a free transform of layers runs (its corners a convex quadrilateral) the transformer
// draws every entry that moves with it, and while the selected area of layers is being moved the
// mover draws every entry whose pixels or layer mask move; both apply the layer mask themselves,
// in place of the entry's own image.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/dibCore.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "document/compositeBands.h"
#include "document/mergeWalk.h"
#include "document/paper.h"
#include "document/paperTransformOps.h"
#include "document/selectMover.h"
#include "layers/layerComposite.h"

namespace vg {

// A band composited beside others on a helper thread: the composite's caller holds the
// composite lock for all of them, and pieces are cut to the sizes of the caller's buffers (a
// helper's own buffers may be larger), so that every band is composited as it would be alone.
struct SBandShare {
  sSize clipCut, setCut;
};

// One composite of the current generation: the level, version and buffers it was given.
class TMergeWalk : TMergeWalkBase {
 public:
  TMergeWalk(TPaper& APaper, Integer ALevel, TMTC* AClip, TMTC* ASet, bool AEyedropper,
             const SBandShare* AShare)
      : TMergeWalkBase(APaper, ALevel, AClip, ASet),
        eye(AEyedropper),
        xform(runningTransform(APaper)),
        xformMask(xform != nullptr && xform->movesLayerMaskOnly(APaper)),
        mover(APaper.selectSplitter()),
        lockHeld(AShare != nullptr),
        clipCut(AShare != nullptr ? AShare->clipCut : sizeOf(AClip)),
        setCut(AShare != nullptr ? AShare->setCut : sizeOf(ASet)) {}

  bool run(TMTC* dst, TPoint pos, const sBox& box);

  // MergeLayerEx's work; AShare for a band on a helper thread.
  static bool composite(TPaper& P, TMTC* ADst, Integer ALevel, TPoint ADstPos, sBox ABox,
                        TMTC* AClip, TMTC* ASet, bool AEyedropper, const SBandShare* AShare);
  // Whether the bands of a composite may run on several threads at once: the walk then writes
  // nothing but the destination rows and its own buffers (no set caches, no transformer and no
  // mover that keep state of their own) and never takes the composite lock itself.
  static bool bandsRunApart(const TPaper& P);
  // Refreshes the size records of the flat images the bands of a level read (the merged image,
  // the flow image and mask, text images), which a size query writes, before helpers read them.
  static void touchSizes(const TPaper& P, Integer ALevel);

 private:
  static sSize sizeOf(const TMTC* b) { return b != nullptr ? b->size() : sSize{1, 1}; }
  // The tile size a buffer of this walk is cut into.
  sSize cutOf(const TMTC* buf) const {
    return buf == clipBuf ? clipCut : (buf == setBuf ? setCut : sizeOf(buf));
  }
  // The composite lock for one step of the walk; not taken again for a helper's band.
  std::unique_lock<std::recursive_mutex> guard() const {
    return lockHeld ? std::unique_lock<std::recursive_mutex>()
                    : std::unique_lock<std::recursive_mutex>(P.FCompositeLock);
  }
  // The index the flow image is bound to for entry i (a set answers with its end entry).
  bool flowRule(Integer i) const {
    const Integer idx = isSetBegin(at(i)) ? endOf(i) : i;
    return P.FUseFlowImage && !P.FMergeFlowImageLast && idx == flow->LayerIndex();
  }
  bool flowMaskEdit(Integer i) const {
    const Integer idx = isSetBegin(at(i)) ? endOf(i) : i;
    return P.FEditMode == emLayerMask && idx == flow->LayerIndex();
  }
  TPoint maskPos(const CLayerData* ld, const sBox& b) const {
    return {b.x + ld->GetMaskMipmapOriginX(level), b.y + ld->GetMaskMipmapOriginY(level)};
  }
  const CBlockVCH* maskOf(const CLayerData* ld) const {
    return ld->EnabledLayerMask() ? ld->LayerMasks(level) : nullptr;
  }
  TMTC* eyeSetBuffer(Integer i);
  // The transform table while the running transform draws the layers that move with it.
  static const IFreeTransformOperations* runningTransform(const TPaper& APaper) {
    const IFreeTransformOperations* ops = freeTransformOperationsInstalled();
    return ops != nullptr && APaper.FreeTransformer() != nullptr &&
                   ops->drawsTransformedLayers(APaper)
               ? ops
               : nullptr;
  }
  // Whether the running transform moves entry i (its pixels or its layer mask).
  bool transformedBy(Integer i) const {
    return xform != nullptr && (P.CanDragMoveLayerImage(i) || P.CanDragMoveLayerMask(i));
  }
  // Whether the running transform moves the mask of text entry i (applying it rebuilds only
  // that mask): the text is then put through the transformed mask.
  bool textMaskTransformed(Integer i) const { return xformMask && P.CanDragMoveLayerMask(i); }
  // A piece of a text image (its box tb) as a plain image with tb's origin at (0, 0).
  const TMTC* textPiece(const TMTC* text, const sBox& tb);
  // The scratch image, at least ABox's size, cleared over (0, 0, ABox's size).
  TMTC* clearScratch(const sBox& ABox);
  // A set's composite (src's (0, 0) at the paper box's origin) put through its transformed
  // mask: false when the transform does not move the mask.
  bool putTransformedSet(TMTC* dst, TPoint pos, const TMTC* src, Integer set, const sBox& paperBox);
  // Whether the running move of the selected area moves entry i, and which parts of it: a
  // raster layer's pixels, its layer mask or both (a text layer or a set end entry only by its
  // mask).
  bool movedBy(Integer i, eMoveTarget& ATarget) const;
  // Entry i drawn by the mover (blt or mix family) when the move takes it along.
  bool drawMoved(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt);
  // A piece of a set's cached composite as a plain image for the mover.
  const TMTC* cachedPiece(const CBlockVMTC* cache, const sBox& cacheBox);

  // A separate source put through a layer's attributes, by the blt or mix family, through the
  // layer's own mask (none with ANoMask), or through the flow alpha when AFlowAlpha is set.
  void putSource(TMTC* dst, TPoint pos, const TMTC* src, sBox srcBox, const CLayerData* ld,
                 const sBox& paperBox, bool blt, bool AFlowAlpha, bool ANoMask = false);
  // A set's composite (src's box srcBox) through the mover while the set's mask moves, by the
  // blt or mix family: false when the mask does not move.
  bool putMovedSet(TMTC* dst, TPoint pos, const TMTC* src, const sBox& srcBox, Integer set,
                   const sBox& paperBox, bool blt);

  void mergeLayerEntry(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt);
  void mergeRasterLayer(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt);
  void mergeFlowLayer(TMTC* dst, TPoint pos, const sBox& box, CLayerData* ld, bool blt);
  void mergeTextLayer(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt);
  void mergeFlowTextLayer(TMTC* dst, TPoint pos, const sBox& box, CLayerData* ld, bool blt);
  void mergeLayerset(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt);
  bool mergeLayersetMembers(Integer set, TMTC* buf, const TMTC* backdrop, TPoint backdropPos,
                            const sBox& piece, bool prepass);
  void mergeClippingGroup(TMTC* dst, TPoint pos, const sBox& box, Integer base, Integer c, bool blt,
                          bool insideSet);
  // Renders the members of a set into its cache: the begin entry's level image, or in
  // eyedropper mode the set's one-pixel buffer.
  void renderSetToCache(Integer set, const sBox& box);
  // Composites a cached set (blt or mix family) at pos.
  void putCachedSet(TMTC* dst, TPoint pos, const sBox& piece, Integer set, bool blt);
  // The base's pixels into the clipping buffer; true when the transformer or the mover drew
  // them (its layer mask then applied already).
  bool copyBase(Integer base, const sBox& piece, bool insideSet);

  bool eye;
  const IFreeTransformOperations* xform;
  bool xformMask;
  ISelectMove* mover;
  bool lockHeld;
  sSize clipCut, setCut;
  std::unique_ptr<TMTC> moveScratch;
};

bool TMergeWalk::movedBy(Integer i, eMoveTarget& ATarget) const {
  if (mover == nullptr) return false;
  const bool image = at(i)->LayerType() == ltRaster && P.CanDragMoveLayerImage(i);
  const bool mask = P.CanDragMoveLayerMask(i);
  if (!image && !mask) return false;
  ATarget = !image ? mtLayerMask : (mask ? mtBoth : mtLayerImage);
  return true;
}

TMTC* TMergeWalk::clearScratch(const sBox& ABox) {
  const TMTC* shape = setBuf != nullptr ? setBuf : clipBuf;
  const Integer w = std::max(ABox.w, shape != nullptr ? shape->Width() : 1);
  const Integer h = std::max(ABox.h, shape != nullptr ? shape->Height() : 1);
  if (moveScratch == nullptr || moveScratch->Width() < ABox.w || moveScratch->Height() < ABox.h)
    moveScratch = std::make_unique<TMTC>(w, h);
  sBox b{0, 0, ABox.w, ABox.h};
  moveScratch->fillBox(&b, kClearPixel);
  return moveScratch.get();
}

const TMTC* TMergeWalk::cachedPiece(const CBlockVMTC* cache, const sBox& cacheBox) {
  TMTC* scratch = clearScratch(cacheBox);
  if (cache != nullptr) {
    TPoint o{0, 0};
    sBox cb = cacheBox;
    cache->CopyToEx(scratch, &o, &cb);
  }
  return scratch;
}

const TMTC* TMergeWalk::textPiece(const TMTC* text, const sBox& tb) {
  TMTC* scratch = clearScratch(tb);
  TPoint o{0, 0};
  sBox sb = tb;
  scratch->copyArea(text, &o, &sb);
  return scratch;
}

bool TMergeWalk::putTransformedSet(TMTC* dst, TPoint pos, const TMTC* src, Integer set,
                                   const sBox& paperBox) {
  const Integer e = endOf(set);
  if (xform == nullptr || src == nullptr || !P.CanDragMoveLayerMask(e)) return false;
  xform->BlendTransformMask(P, dst, src, at(e), pos, paperBox, level);
  return true;
}

bool TMergeWalk::putMovedSet(TMTC* dst, TPoint pos, const TMTC* src, const sBox& srcBox,
                             Integer set, const sBox& paperBox, bool blt) {
  const Integer e = endOf(set);
  eMoveTarget t;
  if (src == nullptr || !movedBy(e, t)) return false;
  if (blt)
    mover->BltMoveImage(dst, src, at(e), pos, srcBox, paperBox, level, mtLayerMask);
  else
    mover->MixMoveImage(dst, src, at(e), pos, srcBox, paperBox, level, mtLayerMask);
  return true;
}

TMTC* TMergeWalk::eyeSetBuffer(Integer i) {
  auto& m = P.FEyedropperMergeBuffer[i];
  if (m == nullptr) {
    m = std::make_unique<TMTC>(1, 1);
    m->fillAll(kClearPixel);
  }
  return m.get();
}

void TMergeWalk::putSource(TMTC* dst, TPoint pos, const TMTC* src, sBox srcBox,
                           const CLayerData* ld, const sBox& paperBox, bool blt, bool AFlowAlpha,
                           bool ANoMask) {
  TPoint pat = paperBox.pos();
  if (AFlowAlpha) {
    const TChannel* ch = flow->getMask(level);
    TPoint mp = maskPos(ld, paperBox);
    if (blt)
      bltLayerImageWithChannel(dst, src, ch, &pos, &srcBox, &mp, ld, level, ver, 255, false, &pat);
    else
      mixLayerImageWithChannel(dst, src, ch, ld, &pos, &srcBox, &mp, level, ver, 255, &pat);
    return;
  }
  TPoint mp = maskPos(ld, paperBox);
  const CBlockVCH* mask = ANoMask ? nullptr : maskOf(ld);
  if (blt)
    bltLayerImageWithMask(dst, src, mask, &pos, &srcBox, &mp, ld, level, ver, 255, false, &pat);
  else
    mixLayerImageWithMask(dst, src, mask, ld, &pos, &srcBox, &mp, level, ver, 255, &pat);
}

bool TMergeWalk::drawMoved(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt) {
  eMoveTarget t;
  if (!movedBy(i, t)) return false;
  if (blt)
    mover->BltMoveImage(dst, at(i), pos, box, level, t);
  else
    mover->MixMoveImage(dst, at(i), pos, box, level, t);
  return true;
}

void TMergeWalk::mergeRasterLayer(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt) {
  CLayerData* ld = at(i);
  if (transformedBy(i)) {
    if (blt)
      xform->BltTransformImage(P, dst, ld, pos, box, level);
    else
      xform->MixTransformImage(P, dst, ld, pos, box, level);
    return;
  }
  if (drawMoved(dst, pos, box, i, blt)) return;
  sBox sb = layerBox(ld, box);
  TPoint pat = box.pos();
  if (blt)
    ld->bltToEx(dst, level, &pos, &sb, ver, 255, &pat);
  else
    ld->mixToEx(dst, level, &pos, &sb, ver, 255, &pat);
}

void TMergeWalk::mergeFlowLayer(TMTC* dst, TPoint pos, const sBox& box, CLayerData* ld, bool blt) {
  if (P.FEditMode == emOther) return;
  putSource(dst, pos, flow->getImage(level), flowBox(box), ld, box, blt,
            P.FEditMode == emLayerMask);
}

void TMergeWalk::mergeTextLayer(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt) {
  CLayerData* ld = at(i);
  if (textMaskTransformed(i)) {
    if (const TMTC* t = ld->TextImages(level))
      xform->BlendTransformMask(P, dst, textPiece(t, layerBox(ld, box)), ld, pos, box, level);
    return;
  }
  if (drawMoved(dst, pos, box, i, blt)) return;
  if (const TMTC* t = ld->TextImages(level))
    putSource(dst, pos, t, layerBox(ld, box), ld, box, blt, false);
}

void TMergeWalk::mergeFlowTextLayer(TMTC* dst, TPoint pos, const sBox& box, CLayerData* ld,
                                    bool blt) {
  if (P.FEditMode == emLayerImage) {
    putSource(dst, pos, flow->getImage(level), flowBox(box), ld, box, blt, false);
  } else if (P.FEditMode == emLayerMask) {
    if (const TMTC* t = ld->TextImages(level))
      putSource(dst, pos, t, layerBox(ld, box), ld, box, blt, true);
  }
}

void TMergeWalk::mergeLayerEntry(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt) {
  CLayerData* ld = at(i);
  switch (ld->LayerType()) {
    case ltRaster:
      if (flowRule(i))
        mergeFlowLayer(dst, pos, box, ld, blt);
      else
        mergeRasterLayer(dst, pos, box, i, blt);
      break;
    case ltText:
      if (flowRule(i))
        mergeFlowTextLayer(dst, pos, box, ld, blt);
      else
        mergeTextLayer(dst, pos, box, i, blt);
      break;
    case ltSetBegin:
      mergeLayerset(dst, pos, box, i, blt);
      break;
    default:
      break;
  }
}

void TMergeWalk::mergeLayerset(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt) {
  CLayerData* ld = at(i);
  TMTC* buf = eye ? eyeSetBuffer(i) : setBuf;
  const bool pass = ld->mode() == LM_PASSTHROUGH;
  forEachPiece(box, cutOf(buf), [&](const sBox& piece, TPoint off) {
    const auto lock = guard();
    const TPoint dpos{pos.x + off.x, pos.y + off.y};
    if (eye) clearPiece(buf, piece);
    mergeLayersetMembers(i, buf, pass ? dst : nullptr, dpos, piece, true);
    const sBox local{0, 0, piece.w, piece.h};
    const bool maskEdit = flowMaskEdit(i);
    if (putTransformedSet(dst, dpos, buf, i, piece)) {
    } else if (maskEdit || !putMovedSet(dst, dpos, buf, local, i, piece, blt)) {
      putSource(dst, dpos, buf, local, ld, piece, blt, maskEdit);
    }
    clearPiece(buf, piece);
  });
}

void TMergeWalk::renderSetToCache(Integer set, const sBox& box) {
  if (eye) {
    TMTC* buf = eyeSetBuffer(set);
    clearPiece(buf, box);
    mergeLayersetMembers(set, buf, nullptr, {}, box, true);
    return;
  }
  CLayerData* ld = at(set);
  CBlockVMTC* cache = ld->Images(level);
  forEachPiece(box, cutOf(setBuf), [&](const sBox& piece, TPoint) {
    const auto lock = guard();
    mergeLayersetMembers(set, setBuf, nullptr, {}, piece, true);
    if (cache != nullptr) {
      TPoint cp = layerBox(ld, piece).pos();
      sBox sb{0, 0, piece.w, piece.h};
      cache->bltFromEx(setBuf, &cp, &sb, 255, &putPixelCopy);
    }
    clearPiece(setBuf, piece);
  });
}

void TMergeWalk::putCachedSet(TMTC* dst, TPoint pos, const sBox& piece, Integer set, bool blt) {
  CLayerData* ld = at(set);
  if (eye) {
    const TMTC* src = eyeSetBuffer(set);
    TPoint pat = piece.pos();
    sBox sb{0, 0, 1, 1};
    if (putTransformedSet(dst, pos, src, set, piece)) {
    } else if (flowMaskEdit(set)) {
      putSource(dst, pos, src, sb, ld, piece, blt, true);
    } else if (putMovedSet(dst, pos, src, sb, set, piece, blt)) {
    } else if (blt) {
      bltLayerImage(dst, src, &pos, &sb, ld, level, ver, 255, false, &pat);
    } else {
      mixLayerImage(dst, src, ld, &pos, &sb, level, ver, 255, &pat);
    }
    return;
  }
  sBox sb = layerBox(ld, piece);
  TPoint pat = piece.pos();
  if (xform != nullptr && P.CanDragMoveLayerMask(endOf(set))) {
    (void)putTransformedSet(dst, pos, cachedPiece(ld->Images(level), sb), set, piece);
  } else if (flowMaskEdit(set)) {
    const TChannel* ch = flow->getMask(level);
    TPoint mp = maskPos(ld, piece);
    if (blt)
      ld->bltToExWithMask(dst, ch, level, &pos, &mp, &sb, ver, 255, &pat);
    else
      ld->mixToExWithMask(dst, ch, level, &pos, &mp, &sb, ver, 255, &pat);
  } else if (eMoveTarget t; movedBy(endOf(set), t)) {
    (void)putMovedSet(dst, pos, cachedPiece(ld->Images(level), sb), sBox{0, 0, sb.w, sb.h}, set,
                      piece, blt);
  } else if (blt) {
    ld->bltToEx(dst, level, &pos, &sb, ver, 255, &pat);
  } else {
    ld->mixToEx(dst, level, &pos, &sb, ver, 255, &pat);
  }
}

bool TMergeWalk::mergeLayersetMembers(Integer set, TMTC* buf, const TMTC* backdrop,
                                      TPoint backdropPos, const sBox& piece, bool prepass) {
  if (!isSetBegin(at(set))) return false;
  const Integer end = endOf(set);
  if (prepass) {
    // Nested normal sets are composited once into their caches; pass-through sets are walked
    // into, hidden sets skipped with their members.
    for (Integer j = set + 1; j < end; ++j) {
      CLayerData* m = at(j);
      if (!isSetBegin(m)) continue;
      if (!shown(m)) {
        j = endOf(j);
      } else if (m->mode() != LM_PASSTHROUGH) {
        renderSetToCache(j, piece);
        j = endOf(j);
      }
    }
  }
  const TPoint origin{0, 0};
  const sBox local{0, 0, piece.w, piece.h};
  if (backdrop != nullptr) {
    sBox bb{backdropPos.x, backdropPos.y, piece.w, piece.h};
    TPoint o = origin;
    buf->copyArea(backdrop, &o, &bb);
  }
  for (Integer j = set + 1; j < end;) {
    CLayerData* m = at(j);
    if (P.StopMergeFlag()) break;
    const Integer c = L.countClipMember(j);
    const bool setBegin = isSetBegin(m);
    if (!shown(m)) {
      j = (setBegin ? endOf(j) : j) + c + 1;
      continue;
    }
    if (setBegin && m->mode() == LM_PASSTHROUGH && m->Opacity() == 255 && !m->EnabledLayerMask()) {
      ++j;  // its members follow as members of this set
      continue;
    }
    if (c > 0) {
      mergeClippingGroup(buf, origin, piece, j, c, false, true);
      j = (setBegin ? endOf(j) : j) + c + 1;
      continue;
    }
    if (!setBegin) {
      if (m->LayerType() != ltSetEnd) mergeLayerEntry(buf, origin, piece, j, false);
      ++j;
      continue;
    }
    const Integer e = endOf(j);
    if (m->mode() != LM_PASSTHROUGH) {
      putCachedSet(buf, origin, piece, j, false);
    } else {
      // A pass-through set with a mask or below full opacity: between the backdrop without and
      // with its members. The begin entry keeps the backdrop, the end entry the result.
      CLayerData* endLd = at(e);
      CBlockVMTC* keep = m->Images(level);
      CBlockVMTC* result = endLd->Images(level);
      TPoint kp = layerBox(m, piece).pos();
      TPoint rp = layerBox(endLd, piece).pos();
      sBox lb = local;
      if (keep != nullptr) keep->bltFromEx(buf, &kp, &lb, 255, &putPixelCopy);
      mergeLayersetMembers(j, buf, nullptr, {}, piece, false);
      lb = local;
      if (result != nullptr) result->bltFromEx(buf, &rp, &lb, 255, &putPixelCopy);
      clearPiece(buf, piece);
      if (keep != nullptr) {
        sBox kb = layerBox(m, piece);
        TPoint o = origin;
        keep->CopyToEx(buf, &o, &kb);
      }
      sBox eb = layerBox(endLd, piece);
      TPoint o = origin;
      TPoint pat = piece.pos();
      eMoveTarget t;
      if (xform != nullptr && P.CanDragMoveLayerMask(e)) {
        xform->BlendTransformMask(P, buf, cachedPiece(result, eb), endLd, o, piece, level);
      } else if (flowMaskEdit(e)) {
        TPoint mp = maskPos(endLd, piece);
        endLd->blendToExWithMask(buf, flow->getMask(level), level, &o, &mp, &eb, ver, 255, &pat);
      } else if (movedBy(e, t)) {
        mover->MixMoveImage(buf, cachedPiece(result, eb), endLd, o, sBox{0, 0, eb.w, eb.h}, piece,
                            level, mtLayerMask);
      } else {
        endLd->mixToEx(buf, level, &o, &eb, ver, 255, &pat);
      }
    }
    j = e + 1;
  }
  return true;
}

bool TMergeWalk::copyBase(Integer base, const sBox& piece, bool insideSet) {
  CLayerData* ld = at(base);
  TPoint o{0, 0};
  if (flowRule(base)) {
    sBox fb = flowBox(piece);
    clipBuf->copyArea(flow->getImage(level), &o, &fb);
    return false;
  }
  if (ld->LayerType() == ltRaster && transformedBy(base)) {
    xform->CopyTransformImage(P, clipBuf, ld, o, piece, level);
    return true;
  }
  if (eMoveTarget t; ld->LayerType() != ltSetBegin && movedBy(base, t)) {
    mover->CopyMoveImage(clipBuf, ld, o, piece, level, t);
    return true;
  }
  switch (ld->LayerType()) {
    case ltText:
      if (const TMTC* t = ld->TextImages(level)) {
        sBox tb = layerBox(ld, piece);
        clipBuf->copyArea(t, &o, &tb);
      }
      break;
    case ltSetBegin: {
      if (eye) {
        if (!insideSet) renderSetToCache(base, piece);
        sBox one{0, 0, 1, 1};
        clipBuf->copyArea(eyeSetBuffer(base), &o, &one);
      } else if (insideSet) {
        // The enclosing set's pre-pass left this set's composite in its cache.
        sBox cb = layerBox(ld, piece);
        if (const CBlockVMTC* cache = ld->Images(level)) cache->CopyToEx(clipBuf, &o, &cb);
      } else {
        mergeLayersetMembers(base, setBuf, nullptr, {}, piece, true);
        sBox sb{0, 0, piece.w, piece.h};
        clipBuf->copyArea(setBuf, &o, &sb);
        clearPiece(setBuf, piece);
      }
      break;
    }
    default:
      if (const CBlockVMTC* img = ld->Images(level)) {
        sBox lb = layerBox(ld, piece);
        img->CopyToEx(clipBuf, &o, &lb);
      }
      break;
  }
  return false;
}

void TMergeWalk::mergeClippingGroup(TMTC* dst, TPoint pos, const sBox& box, Integer base, Integer c,
                                    bool blt, bool insideSet) {
  CLayerData* bl = at(base);
  const Integer first = (isSetBegin(bl) ? endOf(base) : base) + 1;
  const Integer last = first + c;  // exclusive
  // Clipped sets are composited once into their caches (inside a set the enclosing set's
  // pre-pass has done so already).
  if (!insideSet) {
    for (Integer k = first; k < last; ++k) {
      if (!isSetBegin(at(k))) continue;
      renderSetToCache(k, box);
      k = endOf(k);
    }
  }
  TMTC* cbuf = clipBuf;
  // A text base whose mask the transform moves: the group goes through the transformed mask.
  const bool textMask = bl->LayerType() == ltText && !flowRule(base) && textMaskTransformed(base);
  forEachPiece(box, cutOf(cbuf), [&](const sBox& piece, TPoint off) {
    const auto lock = guard();
    const TPoint dpos{pos.x + off.x, pos.y + off.y};
    const TPoint o{0, 0};
    const bool moved = copyBase(base, piece, insideSet);
    for (Integer k = first; k < last; ++k) {
      CLayerData* m = at(k);
      const bool setBegin = isSetBegin(m);
      if (shown(m)) {
        if (setBegin)
          putCachedSet(cbuf, o, piece, k, true);
        else
          mergeLayerEntry(cbuf, o, piece, k, true);
      }
      if (setBegin) k = endOf(k);
    }
    if (textMask)
      xform->BlendTransformMask(P, dst, cbuf, bl, dpos, piece, level);
    else
      putSource(dst, dpos, cbuf, sBox{0, 0, piece.w, piece.h}, bl, piece, blt, flowMaskEdit(base),
                moved);
    clearPiece(cbuf, piece);
  });
}

bool TMergeWalk::run(TMTC* dst, TPoint pos, const sBox& box) {
  const Integer n = L.getLayerCount();
  const bool blt = P.bVisCanvasCol;
  for (Integer i = 0; i < n;) {
    if (P.StopMergeFlag()) return false;
    CLayerData* ld = at(i);
    const Integer c = L.countClipMember(i);
    const bool setBegin = isSetBegin(ld);
    if (shown(ld)) {
      if (setBegin && ld->mode() == LM_PASSTHROUGH && ld->Opacity() == 255 &&
          !ld->EnabledLayerMask()) {
        ++i;  // the members composite straight into the destination
        continue;
      }
      if (c > 0) {
        mergeClippingGroup(dst, pos, box, i, c, blt, false);
      } else {
        const auto lock = guard();
        mergeLayerEntry(dst, pos, box, i, blt);
      }
    }
    i = (setBegin ? endOf(i) : i) + c + 1;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// TPaper

void TPaper::fillCanvasColor(TMTC* AImage, const sBox& ABox) const {
  sBox b = ABox;
  if (bVisCanvasCol) {
    // The canvas colour put at full weight, then the alpha made opaque: one store per pixel.
    AImage->fillBox(&b, (m_canvascolor & 0x00FFFFFFu) | 0xFF000000u);
  } else {
    AImage->fillBox(&b, kClearPixel);
  }
}

bool TMergeWalk::composite(TPaper& P, TMTC* ADst, Integer ALevel, TPoint ADstPos, sBox ABox,
                           TMTC* AClip, TMTC* ASet, bool AEyedropper, const SBandShare* AShare) {
  if (ADst == nullptr) return false;
  ALevel = clampInt(ALevel, 0, kMergedLevels - 1);
  TPoint pos = ADstPos;
  if (!clipBltBox(ADst->PSZ(), &P.m_paperSize, &pos, &ABox)) return false;
  P.fillCanvasColor(ADst, sBox{pos.x, pos.y, ABox.w, ABox.h});
  if (P.layerMngr == nullptr) return true;
  TMTC* clip = AEyedropper ? P.FEyedropperClippingBuffer.get()
                           : (AClip != nullptr ? AClip : P.ClipBuffer(ALevel));
  TMTC* set = ASet != nullptr ? ASet : P.SetBuffer(ALevel);
  TMergeWalk walk(P, ALevel, clip, set, AEyedropper, AShare);
  if (!walk.run(ADst, pos, ABox)) return false;
  if (P.FMergeFlowImageLast && !AEyedropper && !P.StopMergeFlag()) {
    const TFlowImage* f = P.FFlowImage.get();
    sBox fb{ABox.x + f->GetMipmapOriginX(ALevel), ABox.y + f->GetMipmapOriginY(ALevel), ABox.w,
            ABox.h};
    TPoint dp = pos;
    // Text typed as a selection shows over a transparent paper too: its put raises the
    // destination's alpha.
    ADst->mixWith(
        f->getImage(ALevel), &dp, &fb, 255, 255,
        P.useFlowImageWithTextSelect() ? &blendPixelAlphaOverBySrcAlpha : &blendPixelBySourceAlpha);
  }
  return true;
}

bool TMergeWalk::bandsRunApart(const TPaper& P) {
  if (P.FMergeLayerFunction != &TPaper::MergeLayerLevel || P.layerMngr == nullptr) return false;
  if (P.FreeTransformer() != nullptr) return false;
  if (const ISelectMove* m = P.selectSplitter(); m != nullptr && !m->rendersBandsApart())
    return false;
  const CLayerMngr& L = *P.layerMngr;
  for (Integer i = 0; i < L.getLayerCount(); ++i) {
    const CLayerData* ld = L.getLayer(i);
    if (ld->LayerType() != ltSetBegin) continue;
    // Only a pass-through set that leaves its members to the walk as if they stood alone
    // keeps no composite of its own.
    if (ld->mode() != LM_PASSTHROUGH || ld->Opacity() != 255 || ld->EnabledLayerMask() ||
        ld->isClipped() || L.countClipMember(i) != 0)
      return false;
  }
  return true;
}

void TMergeWalk::touchSizes(const TPaper& P, Integer ALevel) {
  (void)P.MergedImage(ALevel)->PSZ();
  if (const TFlowImage* f = P.FFlowImage.get()) {
    if (const TMTC* img = f->getImage(ALevel)) (void)img->PSZ();
    if (const TChannel* ch = f->getMask(ALevel)) (void)ch->PSZ();
  }
  const CLayerMngr& L = *P.layerMngr;
  for (Integer i = 0; i < L.getLayerCount(); ++i)
    if (const TMTC* t = L.getLayer(i)->TextImages(ALevel)) (void)t->PSZ();
}

namespace {

// A round of bands holds the composite lock while it runs: at most this many bands per thread,
// so that the user-interface thread waits for a few bands at most.
constexpr Integer kMergeRoundBandsPerThread = 4;

// The bands of one round of UpdateMergedImage, run side by side.
struct SBandRound {
  TPaper* paper;
  TTC* dst;
  Integer level;
  sBox box;  // the box's rows from the round's first band on
  Integer rows;
  const sBox* strips;  // when given, band k is strips[k] instead
  TMTC* clip;
  TMTC* set;
  SBandShare share;
  std::atomic<bool> stopped{false};
};

void runBandOfRound(void* ctx, Integer helper, Integer k) {
  SBandRound& r = *static_cast<SBandRound*>(ctx);
  if (r.stopped.load(std::memory_order_relaxed)) return;
  const Integer y = r.box.y + k * r.rows;
  sBox band = r.strips != nullptr
                  ? r.strips[k]
                  : sBox{r.box.x, y, r.box.w, std::min(r.rows, r.box.y + r.box.h - y)};
  if (!clipBoxToSize(band, {r.dst->Width(), r.dst->Height()})) return;
  TMTC* clip = r.clip;
  TMTC* set = r.set;
  if (helper != 0) {
    const Integer w = std::min(r.share.clipCut.x, band.w);
    clip = TCompositeBands::clipBuffer(helper, r.level, w, std::min(r.share.clipCut.y, band.h));
    set = TCompositeBands::setBuffer(helper, r.level, std::min(r.share.setCut.x, band.w),
                                     std::min(r.share.setCut.y, band.h));
  }
  if (!TMergeWalk::composite(*r.paper, r.dst, r.level, band.pos(), band, clip, set, false,
                             &r.share) &&
      r.paper->StopMergeFlag())
    r.stopped.store(true, std::memory_order_relaxed);
}

}  // namespace

bool TPaper::CompositeBandsRunApart() const { return TMergeWalk::bandsRunApart(*this); }

bool TPaper::MergeLayerEx(TMTC* ADst, Integer ALevel, TPoint ADstPos, sBox ABox, TMTC* AClipBuffer,
                          TMTC* ASetBuffer, bool AEyedropper) {
  return TMergeWalk::composite(*this, ADst, ALevel, ADstPos, ABox, AClipBuffer, ASetBuffer,
                               AEyedropper, nullptr);
}

bool TPaper::MergeLayerLevel(Integer ALevel, const sBox& ABox, TMTC* AClipBuffer,
                             TMTC* ASetBuffer) {
  return MergeLayerEx(MergedImage(ALevel), ALevel, ABox.pos(), ABox, AClipBuffer, ASetBuffer,
                      false);
}

void TPaper::UpdateMergedImage(Integer ALevel, const sBox* ABox, TMTC* AClipBuffer,
                               TMTC* ASetBuffer) {
  ALevel = clampInt(ALevel, 0, kMergedLevels - 1);
  TTC* m = MergedImage(ALevel);
  sBox box;
  {
    std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
    box = ABox != nullptr ? *ABox : sBox{0, 0, m->Width(), m->Height()};
    if (!clipBoxToSize(box, {m->Width(), m->Height()})) return;
  }
  const Integer rows = mipmapLevelSize({0, kMergeBandRows}, ALevel).y;
  compositeBands(ALevel, box, rows, nullptr, (box.h + rows - 1) / rows, AClipBuffer, ASetBuffer);
}

void TPaper::UpdateMergedStrips(Integer ALevel, const sBox* AStrips, Integer ACount) {
  compositeBands(clampInt(ALevel, 0, kMergedLevels - 1), {}, 0, AStrips, ACount, nullptr, nullptr);
}

void TPaper::compositeBands(Integer ALevel, const sBox& ABox, Integer ARows, const sBox* AStrips,
                            Integer ACount, TMTC* AClipBuffer, TMTC* ASetBuffer) {
  TTC* m = MergedImage(ALevel);
  if (AClipBuffer == nullptr) AClipBuffer = ClipBuffer(ALevel);
  if (ASetBuffer == nullptr) ASetBuffer = SetBuffer(ALevel);
  auto bandAt = [&](Integer k) {
    if (AStrips != nullptr) return AStrips[k];
    const Integer y = ABox.y + k * ARows;
    return sBox{ABox.x, y, ABox.w, std::min(ARows, ABox.y + ABox.h - y)};
  };
  // Bands under the lock: between them the user-interface thread may change the layers or the
  // merged sizes, so each band is clipped again to the image as it is then. Where the walk
  // allows it a round of several bands runs on the band helpers under one hold of the lock,
  // each band cut and composited exactly as alone.
  for (Integer k = 0; k < ACount;) {
    std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
    const Integer helpers = TCompositeBands::threads();
    const Integer count = std::min(ACount - k, helpers * kMergeRoundBandsPerThread);
    const Int64 least = TCompositeBands::minPixels();
    Int64 pixels = 0;
    for (Integer j = k; j < k + count && pixels < least; ++j) {
      const sBox b = bandAt(j);
      pixels += Int64{b.w} * b.h;
    }
    if (count > 1 && pixels >= least && CompositeBandsRunApart()) {
      const sBox first = bandAt(k);
      SBandRound round{this,
                       m,
                       ALevel,
                       {ABox.x, first.y, ABox.w, ABox.y + ABox.h - first.y},
                       ARows,
                       AStrips != nullptr ? AStrips + k : nullptr,
                       AClipBuffer,
                       ASetBuffer,
                       {AClipBuffer->size(), ASetBuffer->size()}};
      TMergeWalk::touchSizes(*this, ALevel);
      if (TCompositeBands::tryRun(count, &runBandOfRound, &round)) {
        if (round.stopped.load(std::memory_order_relaxed)) return;
        k += count;
        continue;
      }
    }
    sBox band = bandAt(k++);
    if (!clipBoxToSize(band, {m->Width(), m->Height()})) continue;
    if (!(this->*FMergeLayerFunction)(ALevel, band, AClipBuffer, ASetBuffer) && StopMergeFlag())
      return;
  }
}

void TPaper::UpdateMergedImages(const sBox* ABox) {
  TRect r = ABox != nullptr ? boxToRect(*ABox) : sizeToRect(m_paperSize);
  if (!clipRectToSize(r, m_paperSize)) return;
  for (Integer n = 0; n < kMergedLevels; ++n) {
    const sBox b = rectToBox(r);
    UpdateMergedImage(n, &b, nullptr, nullptr);
    r = {std::max(r.x0 - 1, 0) / 2, std::max(r.y0 - 1, 0) / 2, (r.x1 + 1) / 2, (r.y1 + 1) / 2};
  }
}

void TPaper::makeMergedImage() {
  for (Integer n = 0; n < kMergedLevels; ++n) makeMergedImage(n);
}

void TPaper::makeMergedImage(Integer ALevel) {
  UpdateMergedImage(ALevel, nullptr, nullptr, nullptr);
}

void TPaper::FillMergeImage() {
  for (const auto& m : FMergedImageList) fillCanvasColor(m.get(), {0, 0, m->Width(), m->Height()});
}

Cardinal TPaper::EyedropperPixel(Integer AX, Integer AY) {
  TMTC one(1, 1);
  std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  MergeLayerEx(&one, 0, {0, 0}, {AX, AY, 1, 1}, nullptr, nullptr, true);
  return one.getColor(0, 0);
}

void TPaper::makePreviewImage(const sBox* ABox) {
  if (m_preview == nullptr) return;
  Integer n = kMergedLevels - 1;
  while (n > 0 && MergedImage(n)->Width() < m_preview->Width()) --n;
  MergedImage(n)->FilterSmallenHQ(m_preview.get());
  if (bVisCanvasCol) return;
  TRect r = sizeToRect({m_preview->Width(), m_preview->Height()});
  if (ABox != nullptr && m_paperSize.x > 0 && m_paperSize.y > 0) {
    const Integer pw = m_preview->Width(), ph = m_preview->Height();
    r = {ABox->x * pw / m_paperSize.x, ABox->y * ph / m_paperSize.y,
         ((ABox->x + ABox->w) * pw + m_paperSize.x - 1) / m_paperSize.x,
         ((ABox->y + ABox->h) * ph + m_paperSize.y - 1) / m_paperSize.y};
    if (!clipRectToSize(r, {pw, ph})) return;
  }
  mixInvBackground(m_preview.get(), r, {0, 0});
}

}  // namespace vg
