// Compositing of documents and recordings with a layer-bind version up to 0x40000, and the
// older layer-group model it carries: a layer at group level g + 1 is weighted by the opacity
// of the last visible layer at level g before it, and so on down to level 0; pass-through sets
// only weigh their members by the set's opacity (a stack of weights).
#include <algorithm>
#include <vector>

#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "document/mergeWalk.h"
#include "document/paper.h"
#include "layers/layerComposite.h"

namespace vg {

namespace {

// Composites the layers in index order into one merged level, and offers the same group weighting
// outside compositing. MergeLayerLevelOld fills the canvas colour and hands the box to run, which
// sends plain entries to putEntry, sets to mergeLayersetMembersOld and entries with clipped layers
// to clippingGroup. Sets nested in a set are first flattened by cacheSet into their own layer
// image. All of them share the scratch buffers setBuf and clipBuf, so boxes are handled in pieces
// and each piece is cleared after use. updtGrpLyrTbl and ungroupAllLayers compute the level
// weights from a table instead.
Byte mulByte(Cardinal a, Cardinal b) { return static_cast<Byte>(mul255(a, b)); }

}  // namespace

class TMergeWalkOld : TMergeWalkBase {
 public:
  TMergeWalkOld(TPaper& APaper, Integer ALevel, TMTC* AClip, TMTC* ASet)
      : TMergeWalkBase(APaper, ALevel, AClip, ASet) {}

  void run(TMTC* dst, const sBox& box);
  bool mergeLayersetMembersOld(Integer set, TMTC* buf, const sBox& piece);

 private:
  // True when the flow image has to stand in for layer i's stored pixels. With FMergeFlowImageLast
  // set it is false for every layer, because MergeLayerLevelOld then mixes the flow image over the
  // finished result.
  bool flowRule(Integer i) const {
    return P.FUseFlowImage && !P.FMergeFlowImageLast && i == flow->LayerIndex();
  }
  void putImage(TMTC* dst, TPoint pos, const TMTC* src, sBox sb, const CLayerData* ld,
                const sBox& paperBox, bool blt, Cardinal extra) {
    // The paper position travels separately from pos, which may be a buffer position: a piece at
    // (256, 0) drawn into clipBuf has pos (0, 0) but pat (256, 0).
    TPoint pat = paperBox.pos();
    if (blt)
      bltLayerImage(dst, src, &pos, &sb, ld, level, ver, extra, false, &pat);
    else
      mixLayerImage(dst, src, ld, &pos, &sb, level, ver, extra, &pat);
  }
  // A raster or text entry (no clipping) at the extra opacity.
  void putEntry(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt, Cardinal extra);
  void cacheSet(Integer set, const sBox& box);
  void clippingGroup(TMTC* dst, TPoint pos, const sBox& box, Integer base, Integer c, bool blt,
                     Cardinal a, Cardinal pd);
};

void TMergeWalkOld::putEntry(TMTC* dst, TPoint pos, const sBox& box, Integer i, bool blt,
                             Cardinal extra) {
  CLayerData* ld = at(i);
  if (flowRule(i)) {
    putImage(dst, pos, flow->getImage(level), flowBox(box), ld, box, blt, extra);
    return;
  }
  if (ld->LayerType() == ltText) {
    if (const TMTC* t = ld->TextImages(level))
      putImage(dst, pos, t, layerBox(ld, box), ld, box, blt, extra);
    return;
  }
  sBox sb = layerBox(ld, box);
  TPoint pat = box.pos();
  if (blt)
    ld->bltToEx(dst, level, &pos, &sb, ver, extra, &pat);
  else
    ld->mixToEx(dst, level, &pos, &sb, ver, extra, &pat);
}

void TMergeWalkOld::cacheSet(Integer set, const sBox& box) {
  CLayerData* ld = at(set);
  CBlockVMTC* cache = ld->Images(level);
  // The offset within the box is ignored because the target is the set's own image, addressed
  // through layerBox. Without an image at this level the composed piece is simply dropped.
  forEachPiece(box, setBuf, [&](const sBox& piece, TPoint) {
    std::lock_guard<std::recursive_mutex> lock(P.FCompositeLock);
    mergeLayersetMembersOld(set, setBuf, piece);
    if (cache != nullptr) {
      TPoint cp = layerBox(ld, piece).pos();
      sBox sb{0, 0, piece.w, piece.h};
      cache->bltFromEx(setBuf, &cp, &sb, 255, &putPixelCopy);
    }
    clearPiece(setBuf, piece);
  });
}

void TMergeWalkOld::clippingGroup(TMTC* dst, TPoint pos, const sBox& box, Integer base, Integer c,
                                  bool blt, Cardinal a, Cardinal pd) {
  CLayerData* bl = at(base);
  // The clipped entries follow the base, or the end marker of a base set. c counts list positions,
  // including those inside clipped sets: base 3 with c = 2 covers 4 and 5.
  const Integer first = (isSetBegin(bl) ? endOf(base) : base) + 1;
  const Integer last = first + c;
  for (Integer k = first; k < last; ++k) {
    CLayerData* m = at(k);
    if (!isSetBegin(m)) continue;
    // Clipped sets are drawn further down from their own images, so those must be up to date
    // before any piece is composed.
    if (m->mode() != LM_PASSTHROUGH) cacheSet(k, box);
    k = endOf(k);
  }
  forEachPiece(box, clipBuf, [&](const sBox& piece, TPoint off) {
    // The lock is taken per piece and is the one beginFlowUse and endFlowUse take, so flow use
    // cannot be switched in the middle of a piece. It must be recursive, since cacheSet can lock
    // again on the same thread.
    std::lock_guard<std::recursive_mutex> lock(P.FCompositeLock);
    const TPoint dpos{pos.x + off.x, pos.y + off.y};
    TPoint o{0, 0};
    if (flowRule(base)) {
      sBox fb = flowBox(piece);
      clipBuf->copyArea(flow->getImage(level), &o, &fb);
    } else if (bl->LayerType() == ltText) {
      sBox tb = layerBox(bl, piece);
      if (const TMTC* t = bl->TextImages(level)) clipBuf->copyArea(t, &o, &tb);
    } else if (isSetBegin(bl)) {
      mergeLayersetMembersOld(base, setBuf, piece);
      sBox sb{0, 0, piece.w, piece.h};
      clipBuf->copyArea(setBuf, &o, &sb);
      clearPiece(setBuf, piece);
    } else if (const CBlockVMTC* img = bl->Images(level)) {
      sBox lb = layerBox(bl, piece);
      img->CopyToEx(clipBuf, &o, &lb);
    }
    for (Integer k = first; k < last; ++k) {
      CLayerData* m = at(k);
      const bool setBegin = isSetBegin(m);
      if (setBegin && m->mode() == LM_PASSTHROUGH) break;  // ends the clipped entries
      if (shown(m)) {
        if (setBegin) {
          sBox sb = layerBox(m, piece);
          TPoint pat = piece.pos();
          m->bltToEx(clipBuf, level, &o, &sb, ver, pd, &pat);
        } else {
          putEntry(clipBuf, o, piece, k, true, pd);
        }
      }
      if (setBegin) k = endOf(k);
    }
    putImage(dst, dpos, clipBuf, sBox{0, 0, piece.w, piece.h}, bl, piece, blt, a);
    // clipBuf is not cleared at the start of a piece, so leaving it clear here is what the next
    // piece or group relies on.
    clearPiece(clipBuf, piece);
  });
}

bool TMergeWalkOld::mergeLayersetMembersOld(Integer set, TMTC* buf, const sBox& piece) {
  CLayerData* sl = at(set);
  if (!isSetBegin(sl)) return false;
  if (sl->mode() == LM_PASSTHROUGH) return true;
  const Integer end = endOf(set);
  // Nested sets are flattened before anything is painted, because cacheSet works in setBuf, which
  // is also what the callers here pass as buf; doing it later would wipe finished members.
  // Pass-through sets are not skipped, so ordinary sets inside them are found too.
  for (Integer j = set + 1; j < end; ++j) {
    CLayerData* m = at(j);
    if (isSetBegin(m) && m->mode() != LM_PASSTHROUGH) {
      cacheSet(j, piece);
      j = endOf(j);
    }
  }
  clearPiece(buf, piece);
  // One weight per open pass-through set, on top of a base of 255. A member of opacity 128 in a
  // pass-through set of opacity 128 gets about 64. The set's own opacity is not included.
  std::vector<Byte> stack(1, 255);
  const TPoint o{0, 0};
  for (Integer j = set + 1; j < end && !P.StopMergeFlag();) {
    CLayerData* m = at(j);
    const Integer c = L.countClipMember(j);
    const bool setBegin = isSetBegin(m);
    if (m->LayerType() == ltSetEnd) {
      // Ordinary and hidden sets are jumped over together with their end marker, so a marker met
      // here closes a pass-through set. The base entry must stay.
      if (stack.size() > 1) stack.pop_back();
      ++j;
      continue;
    }
    if (!shown(m)) {
      // A hidden entry takes its whole set and its clipped layers with it.
      j = (setBegin ? endOf(j) : j) + c + 1;
      continue;
    }
    const Byte u = mulByte(stack.back(), m->Opacity());
    if (setBegin && m->mode() == LM_PASSTHROUGH) {
      stack.push_back(u);
      ++j;
      continue;
    }
    if (c > 0) {
      clippingGroup(buf, o, piece, j, c, false, u, stack.back());
    } else if (setBegin) {
      sBox sb = layerBox(m, piece);
      TPoint pat = piece.pos();
      TPoint p = o;
      m->mixToEx(buf, level, &p, &sb, ver, 255, &pat);
    } else {
      putEntry(buf, o, piece, j, false, u);
    }
    j = (setBegin ? endOf(j) : j) + c + 1;
  }
  return true;
}

void TMergeWalkOld::run(TMTC* dst, const sBox& box) {
  const Integer n = L.getLayerCount();
  const bool blt = P.bVisCanvasCol;
  // G[g] is the weight of a layer at level g. The size leaves room for writing G[g + 1] at the
  // highest level, and levels no visible layer has opened yet weigh 0.
  std::vector<Byte> G(static_cast<std::size_t>(std::max(n, kMaxGroupLevel) + 2), 0);
  G[0] = 255;
  std::vector<Byte> stack(1, 255);
  const TPoint pos = box.pos();
  for (Integer i = 0; i < n && !P.StopMergeFlag();) {
    CLayerData* ld = at(i);
    const Integer c = L.countClipMember(i);
    const bool setBegin = isSetBegin(ld);
    if (ld->LayerType() == ltSetEnd) {
      if (stack.size() > 1) stack.pop_back();
      i += c + 1;
      continue;
    }
    if (!shown(ld)) {
      i = (setBegin ? endOf(i) : i) + c + 1;
      continue;
    }
    const auto g = static_cast<std::size_t>(clampInt(ld->getGroupLevel(), 0, kMaxGroupLevel));
    // Only visible layers get here, so hidden ones leave the weights alone. After a level 0 layer
    // of opacity 128, G[1] is 128; a level 1 layer of opacity 128 then makes G[2] about 64. The
    // layer's own opacity goes into G[g + 1], not into a.
    G[g + 1] = mulByte(G[g], ld->Opacity());
    const Byte a = mulByte(G[g], stack.back());
    if (c > 0) {
      clippingGroup(dst, pos, box, i, c, blt, a, stack.back());
    } else if (setBegin && ld->mode() == LM_PASSTHROUGH) {
      stack.push_back(mulByte(stack.back(), ld->Opacity()));
      ++i;
      continue;
    } else if (setBegin) {
      forEachPiece(box, setBuf, [&](const sBox& piece, TPoint off) {
        std::lock_guard<std::recursive_mutex> lock(P.FCompositeLock);
        mergeLayersetMembersOld(i, setBuf, piece);
        putImage(dst, {pos.x + off.x, pos.y + off.y}, setBuf, sBox{0, 0, piece.w, piece.h}, ld,
                 piece, blt, a);
        clearPiece(setBuf, piece);
      });
    } else {
      std::lock_guard<std::recursive_mutex> lock(P.FCompositeLock);
      putEntry(dst, pos, box, i, blt, a);
    }
    i = (setBegin ? endOf(i) : i) + c + 1;
  }
}

// Returns false when the box misses the image or a stop was requested; after a stop the level may
// be only partly composed. Without a layer list the canvas colour alone counts as a complete
// result.
bool TPaper::MergeLayerLevelOld(Integer ALevel, const sBox& ABox, TMTC* AClipBuffer,
                                TMTC* ASetBuffer) {
  ALevel = clampInt(ALevel, 0, kMergedLevels - 1);
  TTC* dst = MergedImage(ALevel);
  sBox box = ABox;
  if (!clipBoxToSize(box, {dst->Width(), dst->Height()}) || StopMergeFlag()) return false;
  fillCanvasColor(dst, box);
  if (layerMngr == nullptr) return true;
  TMergeWalkOld walk(*this, ALevel, AClipBuffer != nullptr ? AClipBuffer : ClipBuffer(ALevel),
                     ASetBuffer != nullptr ? ASetBuffer : SetBuffer(ALevel));
  walk.run(dst, box);
  if (StopMergeFlag()) return false;
  if (FMergeFlowImageLast) {
    const TFlowImage* f = FFlowImage.get();
    // The flow image has its own origin at each level, so the box is shifted into its coordinates
    // while dp stays in those of the merged image.
    sBox fb{box.x + f->GetMipmapOriginX(ALevel), box.y + f->GetMipmapOriginY(ALevel), box.w, box.h};
    TPoint dp = box.pos();
    dst->mixWith(f->getImage(ALevel), &dp, &fb, 255, 255, &blendPixelBySourceAlpha);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// The group model outside compositing

Byte TPaper::updtGrpLyrTbl(Integer AIndex, tblLyrGrpAttr& ATable) const {
  const CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return 0;
  const Integer g = clampInt(ld->getGroupLevel(), 0, kMaxGroupLevel);
  if (static_cast<Integer>(ATable.size()) <= g) ATable.resize(static_cast<std::size_t>(g) + 1);
  ATable[static_cast<std::size_t>(g)] = {AIndex, g, ld->Opacity()};
  if (!ld->Visible()) return 0;
  Byte v = ld->Opacity();
  for (Integer k = g - 1; k >= 0; --k) v = mulByte(v, ATable[static_cast<std::size_t>(k)].trans);
  return v;
}

void TPaper::ungroupAllLayers() {
  tblLyrGrpAttr table;
  const Integer n = getLayerCount();
  for (Integer i = 0; i < n; ++i) {
    const CLayerData* ld = getLayer(i);
    const Integer g = clampInt(ld->getGroupLevel(), 0, kMaxGroupLevel);
    if (static_cast<Integer>(table.size()) <= g) table.resize(static_cast<std::size_t>(g) + 1);
    // The original opacity is stored before EventLayerTrans changes the layer, so deeper layers
    // are not weighted by an already reduced value.
    table[static_cast<std::size_t>(g)] = {i, g, ld->Opacity()};
    Byte v = ld->Opacity();
    for (Integer k = g - 1; k >= 0; --k) v = mulByte(v, table[static_cast<std::size_t>(k)].trans);
    if (v != ld->Opacity()) EventLayerTrans(i, v, true);
  }
  // Levels are removed only after all weights are baked in, as the first loop needs them. The
  // count is read up front because the calls are meant to lower it, one level at a time.
  for (Integer i = 0; i < n; ++i) {
    const Integer times = getLayer(i)->getGroupLevel();
    for (Integer t = 0; t < times; ++t)
      if (!eventLayerGroup(FFlowImage.get(), i, false, true)) break;
  }
}

}  // namespace vg
