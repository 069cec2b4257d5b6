// CLayerMngr: merging entries of the list into one raster layer with the same look: a layer
// into the one below, a clipping group into its base, a layer set into one layer, each in a
// current and an older generation (the layer-bind version or the recorded event picks one).
//
// A pass-through set inside a merged set composites its members onto a copy of everything
// below it within the enclosing merge; the copy is then mixed back over the saved image with
// the set's opacity and layer mask. The older set merge instead multiplies the opacities of a
// pass-through set's members by a stack of weights.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "core/blocks.h"
#include "core/streamStores.h"
#include "core/vtc.h"
#include "layers/layerComposite.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "layers/mixedBlockLevels.h"
#include "platform/warning.h"

namespace vg {

namespace {

using i64 = std::int64_t;

// A paper rectangle in 64 bits, right and bottom exclusive.
struct Area {
  i64 x0, y0, x1, y1;
  void add(i64 ax0, i64 ay0, i64 ax1, i64 ay1) {
    x0 = std::min(x0, ax0);
    y0 = std::min(y0, ay0);
    x1 = std::max(x1, ax1);
    y1 = std::max(y1, ay1);
  }
  i64 w() const { return x1 - x0; }
  i64 h() const { return y1 - y0; }
};

// The paper rectangle of a layer's level-0 image.
Area imageArea(const CLayerData* ld) {
  const CBlockVMTC* img = ld->Image();
  const i64 x = -i64{ld->ViewPos().x}, y = -i64{ld->ViewPos().y};
  return {x, y, x + (img != nullptr ? img->Width() : 0), y + (img != nullptr ? img->Height() : 0)};
}

sBox wholeImage(const CLayerData* ld) {
  const CBlockVMTC* img = ld->Image();
  return img != nullptr ? sBox{0, 0, img->Width(), img->Height()} : sBox{};
}

// N.ViewPos - M.ViewPos: where M's image origin lands in N's image.
TPoint offsetIn(const CLayerData* N, const CLayerData* M) {
  return {N->ViewPos().x - M->ViewPos().x, N->ViewPos().y - M->ViewPos().y};
}

// The part of image box b (placed with its origin at o) under columns x0..x1 and rows y0..y1 of
// the merged layer, in b's coordinates; empty (w or h at most 0) where they miss.
sBox overlapIn(const sBox& b, TPoint o, Integer x0, Integer y0, Integer x1, Integer y1) {
  const Integer l = std::max(x0 - o.x, b.x), t = std::max(y0 - o.y, b.y);
  const Integer r = std::min(x1 - o.x, b.x + b.w), d = std::min(y1 - o.y, b.y + b.h);
  return {l, t, r - l, d - t};
}

// The compaction and reduced levels a merged layer ends with.
void finishMerged(CLayerData* N) {
  if (CBlockVMTC* img = N->Image(); img != nullptr) img->shrinkMemory(false);
  N->updateMipmapCaches(true);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Merge down

bool CLayerMngr::canBindBelow(Integer idx) {
  if (idx < 1 || idx > getLayerCount() - 1) return false;
  const CLayerData* up = getLayer(idx);
  const CLayerData* low = getLayer(idx - 1);
  auto drawable = [](const CLayerData* ld) {
    return ld->LayerType() == ltRaster || ld->LayerType() == ltText;
  };
  if (!drawable(up) || !drawable(low) || up->Locked() || low->Locked()) return false;
  if (countGroupMember(idx, true) != 0) return false;
  const Integer lv = low->getGroupLevel(), uv = up->getGroupLevel();
  return lv == uv || lv == uv - 1;
}

bool CLayerMngr::bindLayer(Integer dst, Integer src, Cardinal ver, bool undo,
                           std::unique_ptr<CLayerData>* AReplaced) {
  // A version this merge does not know changes nothing.
  const Cardinal low16 = ver & 0xFFFFu;
  if (low16 > 3 || !chkIndex(dst) || !chkIndex(src)) return false;
  CLayerData* L = getLayer(dst);
  CLayerData* U = getLayer(src);
  Area R = imageArea(L);
  const Area ua = imageArea(U);
  R.add(ua.x0, ua.y0, ua.x1, ua.y1);
  std::unique_ptr<CLayerData> N;
  if (sideHeld(R.w()) && sideHeld(R.h())) {
    const sSize size{static_cast<Integer>(R.w()), static_cast<Integer>(R.h())};
    const Area la = imageArea(L);
    const TPoint pos{static_cast<Integer>(la.x0 - R.x0), static_cast<Integer>(la.y0 - R.y0)};
    N = L->createResizeLayer(&size, &pos);
  }
  if (N == nullptr) {
    showWarning(kBindResizeFailedText);
    return false;
  }
  N->resizePreview(FMaxPreviewSize.x, FMaxPreviewSize.y);
  N->__setUniqueID(L->getUniqueID());
  const bool allAttributes = (ver & 0x20000u) != 0;
  if (allAttributes) {
    N->copyAttr(L, true);
  } else {
    N->setCaption(L->Caption());
    N->setOpacity(L->Opacity());
    N->setLayerType(L->LayerType());
  }
  CLayerData* merged = N.get();
  std::unique_ptr<CLayerData> old = __replaceLayerData(dst, std::move(N));
  if (undo && AReplaced != nullptr) *AReplaced = std::move(old);
  old.reset();

  TPoint offset{static_cast<Integer>(ua.x0 - R.x0), static_cast<Integer>(ua.y0 - R.y0)};
  sBox box = wholeImage(U);
  const Byte saved = U->Opacity();
  const Integer nLevel = allAttributes ? merged->getGroupLevel() : 0;
  if (nLevel < U->getGroupLevel()) U->setOpacity(Byte(mul255(saved, merged->Opacity())));
  bool res = false;
  try {
    if (U->isClipped() && !merged->isClipped())
      res = merged->Image()->clipBltBlkTCToLyr(U->Image(), U->Opacity(), U->GetPutAFuncPtr(false),
                                               &offset, &box, true);
    else if (low16 == 0)
      res = merged->mixWith(U, &offset, &box);
    else
      res = merged->mixWithEx(U, &offset, &box, ver);
  } catch (...) {
    U->setOpacity(saved);
    throw;
  }
  U->setOpacity(saved);
  finishMerged(merged);
  merged->updatePreview();
  renumberIndex();
  return res;
}

std::unique_ptr<CLayerData> CLayerMngr::getBindLayer(Integer ABaseIndex, Integer ABindIndex,
                                                     Cardinal ABindVersion, ILayerBands* ABands) {
  if (!chkIndex(ABaseIndex) || !chkIndex(ABindIndex)) return nullptr;
  CLayerData* B = getLayer(ABaseIndex);
  CLayerData* S = getLayer(ABindIndex);
  if (B->isSetEntry() || S->isSetEntry()) return nullptr;
  Area box{0, 0, B->viewSize().x, B->viewSize().y};
  for (const CLayerData* ld : {B, S}) {
    if (ld->isTextLayer()) {
      const sBox t = ld->textBox();
      box.add(t.x, t.y, i64{t.x} + t.w, i64{t.y} + t.h);
    } else {
      const Area a = imageArea(ld);
      box.add(a.x0, a.y0, a.x1, a.y1);
    }
  }
  if (!sideHeld(box.w()) || !sideHeld(box.h())) return nullptr;
  const sSize size{static_cast<Integer>(box.w()), static_cast<Integer>(box.h())};
  // Where the paper origin lands in the box; a raster base is placed by its image origin.
  TPoint shift{static_cast<Integer>(-box.x0), static_cast<Integer>(-box.y0)};
  if (!B->isTextLayer()) {
    shift.x -= B->ViewPos().x;
    shift.y -= B->ViewPos().y;
  }
  try {
    const bool pixelwise = !S->isTextLayer() && composesPixelByPixel(S, ABindVersion);
    // A raster base without a mask is copied chunk by chunk just before S is drawn there.
    const bool baseByChunks =
        pixelwise && B->LayerType() == ltRaster && !B->HasLayerMask() && B->Image() != nullptr;
    std::unique_ptr<CLayerData> N = B->getBindBaseLayer(&size, &shift, true, !baseByChunks);
    if (N == nullptr) return nullptr;
    N->__setUniqueID(B->getUniqueID());
    const bool clip = !B->isClipped() && S->isClipped();
    bool ok;
    if (pixelwise) {
      // The columns and rows of B and of S that land in each chunk of N, band by band, then
      // each band's levels.
      const TPoint at{static_cast<Integer>(-S->ViewPos().x - box.x0),
                      static_cast<Integer>(-S->ViewPos().y - box.y0)};
      const sBox whole = wholeImage(S), base = wholeImage(B);
      bool copied = true;
      auto drawPart = [&](Integer x0, Integer y0, Integer x1, Integer y1) {
        if (baseByChunks) {
          const sBox part = overlapIn(base, shift, x0, y0, x1, y1);
          TPoint dp{part.x + shift.x, part.y + shift.y};
          sBox bb = part;
          if (part.w > 0 && part.h > 0)
            copied = N->Image()->copyArea(B->Image(), &dp, &bb, B->Opacity()) && copied;
        }
        const sBox part = overlapIn(whole, at, x0, y0, x1, y1);
        if (part.w <= 0 || part.h <= 0) return;
        TPoint offset{at.x + part.x, at.y + part.y};
        sBox sb = part;
        if (clip)
          N->bltWithEx(S, &offset, &sb, ABindVersion);
        else
          N->mixWithEx(S, &offset, &sb, ABindVersion);
      };
      // A normal mix of S over a copied B takes each block whose three images all store it
      // whole in one pass (the copy of B mixed before it is stored); the others as above.
      const bool byBlocks =
          baseByChunks && !clip && S->Image() != nullptr && mixesByNormalBlt(S, ABindVersion);
      // Each whole block of the normal mix is reduced into its levels and loaded into the bands
      // while it is in the cache.
      std::unique_ptr<CMixedBlockLevels> blocks;
      if (byBlocks) blocks = std::make_unique<CMixedBlockLevels>(*N, ABands);
      auto draw = [&](Integer x0, Integer y0, Integer x1, Integer y1) {
        if (!byBlocks) return drawPart(x0, y0, x1, y1);
        CBlockVMTC* img = N->Image();
        const Integer E = img->BLOCK_UNIT;
        if (y1 - y0 != E) return drawPart(x0, y0, x1, y1);
        Integer rest = x0;  // the first column not drawn yet
        for (Integer x = x0; x < x1; x += E) {
          if (x1 - x < E ||
              !blocks->drawBlock(B->Image(), TPoint{x - shift.x, y0 - shift.y}, B->Opacity(),
                                 S->Image(), TPoint{x - at.x, y0 - at.y}, S->Opacity(), x, y0))
            continue;
          if (rest < x) drawPart(rest, y0, x, y1);
          rest = x + E;
        }
        if (rest < x1) drawPart(rest, y0, x1, y1);
      };
      N->drawWithLevels(draw, ABands, blocks.get());
      // What was written past the cache is ordered before the layer is read.
      if (blocks != nullptr) streamDone();
      if (!copied) return nullptr;
      N->resizePreview(FMaxPreviewSize.x, FMaxPreviewSize.y);
      N->updatePreview();
      return N;
    } else if (!S->isTextLayer()) {
      TPoint offset{static_cast<Integer>(-S->ViewPos().x - box.x0),
                    static_cast<Integer>(-S->ViewPos().y - box.y0)};
      sBox sb = wholeImage(S);
      ok = clip ? N->bltWithEx(S, &offset, &sb, ABindVersion)
                : N->mixWithEx(S, &offset, &sb, ABindVersion);
    } else {
      const sBox t = S->textBox();
      TPoint offset{static_cast<Integer>(t.x - box.x0), static_cast<Integer>(t.y - box.y0)};
      sBox sb{0, 0, t.w, t.h};
      ok = N->bltTextImage(S, &offset, &sb, 0, S->Opacity(),
                           clip ? S->GetBltFuncPtr() : S->GetMixFuncPtr(), ABindVersion);
    }
    (void)ok;  // a composite that drew nothing still leaves the base
    finishMerged(N.get());
    N->resizePreview(FMaxPreviewSize.x, FMaxPreviewSize.y);
    N->updatePreview();
    return N;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Clipping groups

std::unique_ptr<CLayerData> CLayerMngr::bindClipGroup(Integer idx) {
  if (!chkIndex(idx)) return nullptr;
  CLayerData* B = getLayer(idx);
  const Integer n = countClipMember(idx);
  auto N = std::make_unique<CLayerData>(B->getIndex(), false);
  const sBox bb = wholeImage(B);
  if (!N->createLayer(bb.w, bb.h, FMaxPreviewSize.x, B->mode(), ltRaster)) {
    showWarning(kLayerInitFailedText);
    return nullptr;
  }
  N->copy(B);
  const TPoint at = B->ViewPos();
  for (Integer i = idx + 1; i <= idx + n && i < getLayerCount(); ++i) {
    CLayerData* M = getLayer(i);
    if (!M->Visible() || M->Image() == nullptr) continue;
    const sBox mb{M->ViewPos().x, M->ViewPos().y, M->Image()->Width(), M->Image()->Height()};
    N->Image()->clipBltBlkTCToLyr(M->Image(), M->Opacity(), M->GetPutAFuncPtr(false), &at, &mb,
                                  true);
  }
  return N;
}

std::unique_ptr<CLayerData> CLayerMngr::getBindClippingGroupLayer(Integer AIndex,
                                                                  Cardinal AVersion) {
  if (!chkIndex(AIndex) || !isClippingGroup(AIndex)) return nullptr;
  const Integer p = getClipParent(AIndex);
  CLayerData* B = getLayer(p);
  const Integer n = countClipMember(p);
  try {
    std::unique_ptr<CLayerData> N;
    if (B->LayerType() == ltSetEnd) {
      N = getMergedLayerSet(p, AVersion);
    } else {
      const sBox bb = wholeImage(B);
      const sSize size{bb.w, bb.h};
      const TPoint zero{0, 0};
      N = B->getBindBaseLayer(&size, &zero, true);
    }
    if (N == nullptr) return nullptr;
    Integer k = 1;
    while (k <= n && p + k < getLayerCount()) {
      CLayerData* M = getLayer(p + k);
      const Integer setLength =
          M->LayerType() == ltSetBegin ? std::max(pairIndex(p + k) - (p + k) + 1, 1) : 1;
      if (!M->Visible()) {
        k += setLength;
        continue;
      }
      bool ok = true;
      switch (M->LayerType()) {
        case ltRaster: {
          TPoint offset = offsetIn(N.get(), M);
          sBox box = wholeImage(M);
          ok = N->bltWithEx(M, &offset, &box, AVersion);
          break;
        }
        case ltText:
          ok = N->bltTextImage(M, M->Opacity(), M->GetBltFuncPtr());
          break;
        case ltSetBegin: {
          std::unique_ptr<CLayerData> S = getMergedLayerSet(pairIndex(p + k), AVersion);
          if (S == nullptr) return nullptr;
          TPoint offset = offsetIn(N.get(), S.get());
          sBox box = wholeImage(S.get());
          ok = N->bltWithEx(S.get(), &offset, &box, AVersion);
          break;
        }
        default:
          break;
      }
      if (!ok) return nullptr;
      k += setLength;
    }
    return N;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Layer sets

namespace {

// The merged layer of a set: the set's area, its attributes, its mode with pass-through
// replaced by normal, a copy of its layer mask when asked. Nil when it cannot be made.
std::unique_ptr<CLayerData> newSetLayer(const CLayerMngr& list, Integer b, CLayerData* E,
                                        const sBox& A, bool copyMask) {
  if (!sideHeld(A.w) || !sideHeld(A.h)) return nullptr;
  const TLayerMode mode = E->mode() == LM_PASSTHROUGH ? LM_STD : E->mode();
  auto N = std::make_unique<CLayerData>(b, false);
  if (!N->createLayer(A.w, A.h, list.PreviewSize().x, mode, ltRaster)) return nullptr;
  if (copyMask && E->HasLayerMask() && !N->CreateLayerMask(E->LayerMaskData(), 0, 0))
    return nullptr;
  N->copyAttr(E, true);
  N->setViewPos({-A.x, -A.y});
  N->setLayerType(ltRaster);
  N->setMode(mode);
  return N;
}

// The box of a nested set's merged image that is drawn: the begin entry's image size at the
// merged image's origin.
sBox nestedSetBox(const CLayerData* begin) {
  const sBox b = wholeImage(begin);
  return {0, 0, b.w, b.h};
}

}  // namespace

std::unique_ptr<CLayerData> CLayerMngr::getMergedLayerSet(Integer AEndIndex, Cardinal AVersion) {
  if (static_cast<Integer>(AVersion) <= kOldLayerSetMergeVersion)
    return getMergedLayerSet_Old(AEndIndex, AVersion);
  if (!chkIndex(AEndIndex) || getLayer(AEndIndex)->LayerType() != ltSetEnd) return nullptr;
  const Integer b = pairIndex(AEndIndex);
  if (b < 0 || b >= AEndIndex) return nullptr;
  CLayerData* E = getLayer(AEndIndex);
  try {
    std::unique_ptr<CLayerData> N = newSetLayer(*this, b, E, calcLayersetArea(b), true);
    if (N == nullptr) return nullptr;
    // The saved accumulators of the enclosing levels while a pass-through set is drawn.
    std::vector<std::unique_ptr<CLayerData>> saved;
    Integer i = b + 1;
    while (i < AEndIndex) {
      CLayerData* M = getLayer(i);
      const Integer c = countClipMember(i);
      const eLayerType type = M->LayerType();
      if (!M->Visible() || M->Opacity() == 0) {
        if (type == ltSetBegin) i = std::max(pairIndex(i), i);
      } else if ((type == ltRaster || type == ltText) && c > 0) {
        std::unique_ptr<CLayerData> G = getBindClippingGroupLayer(i, AVersion);
        if (G == nullptr) return nullptr;
        TPoint offset = offsetIn(N.get(), G.get());
        sBox box = wholeImage(M);
        N->mixWithEx(G.get(), &offset, &box, AVersion);
      } else if (type == ltRaster) {
        TPoint offset = offsetIn(N.get(), M);
        sBox box = wholeImage(M);
        N->mixWithEx(M, &offset, &box, AVersion);
      } else if (type == ltText) {
        if (const TMTC* text = M->TextImages(0); text != nullptr) {
          const sBox t = M->textBox();
          TPoint pos{N->ViewPos().x + t.x, N->ViewPos().y + t.y};
          sBox box{0, 0, text->Width(), text->Height()};
          N->Image()->bltFromEx(text, &pos, &box, M->Opacity(), M->GetMixFuncPtr());
        }
      } else if (type == ltSetBegin && M->mode() == LM_PASSTHROUGH) {
        auto copy = std::make_unique<CLayerData>(0, false);
        if (!copy->createLayer(N.get())) return nullptr;
        saved.push_back(std::move(N));
        N = std::move(copy);
      } else if (type == ltSetBegin) {
        const Integer e = pairIndex(i);
        if (e <= i) return nullptr;
        std::unique_ptr<CLayerData> S =
            c > 0 ? getBindClippingGroupLayer(e, AVersion) : getMergedLayerSet(e, AVersion);
        if (S == nullptr) return nullptr;
        sBox box = nestedSetBox(M);
        TPoint offset = offsetIn(N.get(), S.get());
        if (M->EnabledLayerMask() && M->LayerMask() != nullptr) {
          const TPoint mv = M->MaskViewPos(), vp = M->ViewPos();
          const TPoint mp{box.x + mv.x - vp.x, box.y + mv.y - vp.y};
          N->mixWithExWithMask(S.get(), M->LayerMask(), &offset, &mp, &box);
        } else {
          N->mixWithEx(S.get(), &offset, &box, AVersion);
        }
        i = e;
      } else if (type == ltSetEnd && !saved.empty()) {
        std::unique_ptr<CLayerData> S = std::move(N);
        N = std::move(saved.back());
        saved.pop_back();
        S->setOpacity(M->Opacity());
        S->setMode(LM_PASSTHROUGH);
        sBox box = wholeImage(S.get());
        TPoint offset{0, 0};
        if (M->EnabledLayerMask() && M->LayerMask() != nullptr) {
          const TPoint mv = M->MaskViewPos(), vp = M->ViewPos();
          const TPoint mp{box.x + mv.x - vp.x, box.y + mv.y - vp.y};
          N->mixWithExWithMask(S.get(), M->LayerMask(), &offset, &mp, &box);
        } else {
          N->mixWithEx(S.get(), &offset, &box, AVersion);
        }
      }
      // The members of a clipping group were drawn with their base.
      i += c + 1;
    }
    // A pass-through set left open (a damaged list) ends with the outermost accumulator.
    if (!saved.empty()) N = std::move(saved.front());
    finishMerged(N.get());
    N->updatePreview();
    return N;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<CLayerData> CLayerMngr::getMergedLayerSet_Old(Integer AEndIndex,
                                                              Cardinal AVersion) {
  if (!chkIndex(AEndIndex) || getLayer(AEndIndex)->LayerType() != ltSetEnd) return nullptr;
  const Integer b = pairIndex(AEndIndex);
  if (b < 0 || b >= AEndIndex) return nullptr;
  CLayerData* E = getLayer(AEndIndex);
  try {
    std::unique_ptr<CLayerData> N = newSetLayer(*this, b, E, calcLayersetArea(b), false);
    if (N == nullptr) return nullptr;
    // Weights of the enclosing pass-through sets; the bottom one is full.
    std::vector<Cardinal> weights;
    weights.reserve(static_cast<std::size_t>(AEndIndex - b + 1));
    weights.push_back(255);
    Integer i = b + 1;
    while (i < AEndIndex) {
      CLayerData* M = getLayer(i);
      const Integer c = countClipMember(i);
      const eLayerType type = M->LayerType();
      const Cardinal top = weights.back();
      if (!M->Visible()) {
        if (type == ltSetBegin) i = std::max(pairIndex(i), i);
      } else if ((type == ltRaster || type == ltText) && c > 0) {
        std::unique_ptr<CLayerData> G = getBindClippingGroupLayer(i, AVersion);
        if (G == nullptr) return nullptr;
        G->setOpacity(Byte(mul255(G->Opacity(), top)));
        TPoint offset = offsetIn(N.get(), G.get());
        sBox box = wholeImage(M);
        N->mixWithEx(G.get(), &offset, &box, AVersion);
      } else if (type == ltRaster) {
        const Byte op = M->Opacity();
        M->setOpacity(Byte(mul255(op, top)));
        TPoint offset = offsetIn(N.get(), M);
        sBox box = wholeImage(M);
        try {
          N->mixWithEx(M, &offset, &box, AVersion);
        } catch (...) {
          M->setOpacity(op);
          throw;
        }
        M->setOpacity(op);
      } else if (type == ltText) {
        if (const TMTC* text = M->TextImages(0); text != nullptr) {
          const sBox t = M->textBox();
          TPoint pos{N->ViewPos().x + t.x, N->ViewPos().y + t.y};
          sBox box{0, 0, text->Width(), text->Height()};
          N->bltFromEx(0, text, &pos, &box, mul255(M->Opacity(), top), M->GetMixFuncPtr());
        }
      } else if (type == ltSetBegin && M->mode() == LM_PASSTHROUGH) {
        weights.push_back(mul255(top, M->Opacity()));
      } else if (type == ltSetBegin) {
        const Integer e = pairIndex(i);
        if (e <= i) return nullptr;
        std::unique_ptr<CLayerData> S =
            c > 0 ? getBindClippingGroupLayer(e, AVersion) : getMergedLayerSet_Old(e, AVersion);
        if (S == nullptr) return nullptr;
        sBox box = nestedSetBox(M);
        TPoint offset = offsetIn(N.get(), S.get());
        N->mixWithEx(S.get(), &offset, &box, AVersion);
        i = e;
      } else if (type == ltSetEnd && weights.size() > 1) {
        weights.pop_back();
      }
      i += c + 1;
    }
    finishMerged(N.get());
    N->updatePreview();
    return N;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace vg
