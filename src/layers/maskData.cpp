/*
 * Owns one mask's pyramid of block channels and keeps a raw pointer to level 0 beside it, which
 * nearly every method tests first to tell an empty entry from a filled one. Images enter through
 * conversion, replacement or a banded mirror copy; they leave as alpha written or multiplied into
 * other images, as single values, or as rectangles. The view position links the coordinate
 * systems: adding it turns a paper point into a mask pixel, subtracting it goes back. Level 0 is
 * the source for the reduced levels, and those feed the preview, so updateMipmap has to run before
 * updatePreview after pixels change.
 */
#include "layers/maskData.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>

#include "core/exUtils.h"
#include "platform/warning.h"

namespace vg {

namespace {

// One counter for every document: copies get fresh ids too.
std::atomic<Integer> g_nextMaskID{0};

Cardinal blockValue(const CBlockVCH* img, Integer x, Integer y) { return img->getColor(x, y); }

}  // namespace

CMaskData::CMaskData(Integer idx) : index(idx), uniqueID(g_nextMaskID.fetch_add(1)) {
  // Created here for every constructor and not reset later, so the preview methods use it without
  // a null check and test isEnable instead.
  previewTC = std::make_unique<TTC>(true);
}

// createMask swallows exceptions, so construction succeeds even when the levels could not be
// built; hasMask tells the two outcomes apart.
CMaskData::CMaskData(Integer idx, Integer w, Integer h) : CMaskData(idx) { createMask(w, h); }

CMaskData::CMaskData(const CMaskData* src) : CMaskData(src->index) {
  if (src->maskTC != nullptr) adoptLevels(copyMaskLevels(src->FMasks));
  if (const TTC* pv = src->previewTC.get(); pv != nullptr && pv->isEnable()) {
    previewTC->Resize(pv->Width(), pv->Height());
    pv->bltEx(previewTC.get(), 0, 0, 255);
  }
  m_viewPos = src->m_viewPos;
  title = src->title;
}

CMaskData::~CMaskData() = default;

// Levels and the level 0 pointer change together here. Code that swaps FMasks[0] by itself has to
// set maskTC again, or it would point at an image the list no longer owns.
void CMaskData::adoptLevels(TBlockVCHList levels) {
  FMasks = std::move(levels);
  maskTC = FMasks.empty() ? nullptr : FMasks[0].get();
}

bool CMaskData::createMask(Integer w, Integer h) {
  // The old levels go before the new ones are built, so both never take memory at once, and a
  // failure leaves an empty entry rather than the former mask.
  adoptLevels({});
  try {
    adoptLevels(makeMaskLevels(w, h, kDefaultVCHBlockUnit, 0));
  } catch (...) {
    showWarning(u"CMaskData::createMask: exception!");
  }
  return hasMask();
}

// Ownership passes both ways. A null result is ambiguous: it also comes back when the first image
// is placed in an empty entry.
std::unique_ptr<CBlockVCH> CMaskData::Replace(std::unique_ptr<CBlockVCH> ASelection) {
  if (ASelection == nullptr) return nullptr;
  std::unique_ptr<CBlockVCH> old;
  if (FMasks.empty()) {
    FMasks.push_back(std::move(ASelection));
  } else {
    old = std::exchange(FMasks[0], std::move(ASelection));
  }
  maskTC = FMasks[0].get();
  relayoutMaskLevels(FMasks);
  return old;
}

bool CMaskData::hasMask() const { return maskTC != nullptr && maskTC->isEnable(); }

bool maskHasImage(const CMaskData* md) { return md != nullptr && md->hasMask(); }

CBlockVCH* CMaskData::getMaskImage(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= levelCount()) return nullptr;
  return FMasks[static_cast<std::size_t>(AIndex)].get();
}

// ---------------------------------------------------------------------------------------
// Masks from images

bool CMaskData::fromImage(Integer w, Integer h, auto convert) {
  // The previous mask is already lost if this fails. On success level 0 is blank and has the
  // source's size, whatever position the converter then uses.
  if (!createMask(w, h)) return false;
  convert(maskTC);
  maskTC->shrinkMemory();
  updateMipmap();
  return true;
}

bool CMaskData::createMaskFromValue(CBlockVMTC* s, bool inv) {
  return fromImage(s->Width(), s->Height(), [&](CBlockVCH* m) { m->makeFromValue(s, inv); });
}
bool CMaskData::createMaskFromValue(const TMTC* s, bool inv) {
  return fromImage(s->Width(), s->Height(), [&](CBlockVCH* m) {
    m->makeFromValue(s, {0, 0}, inv);
  });
}
bool CMaskData::createMaskFromLayerTransparency(CBlockVMTC* s) {
  return fromImage(s->Width(), s->Height(), [&](CBlockVCH* m) { m->makeFromMask(s); });
}
bool CMaskData::createMaskFromLayerTransparency(const TMTC* s) {
  return fromImage(s->Width(), s->Height(), [&](CBlockVCH* m) { m->makeFromMask(s, {0, 0}); });
}
bool CMaskData::createMaskFromValueBefore5507(CBlockVMTC* s, bool inv) {
  return createMaskFromValue(s, inv);
}
bool CMaskData::createMaskFromValueBefore5507(const TMTC* s, TPoint pos, bool inv) {
  return fromImage(s->Width(), s->Height(), [&](CBlockVCH* m) { m->makeFromValue(s, pos, inv); });
}
bool CMaskData::createMaskFromLayerTransparencyBefore5507(CBlockVMTC* s) {
  return createMaskFromLayerTransparency(s);
}
bool CMaskData::createMaskFromLayerTransparencyBefore5507(const TMTC* s, TPoint pos) {
  return fromImage(s->Width(), s->Height(), [&](CBlockVCH* m) { m->makeFromMask(s, pos); });
}

// ---------------------------------------------------------------------------------------
// Transfers

bool CMaskData::copyTo(CBlockVMTC* img, const sRect& ASrcRect) const {
  // Runs ahead of both early returns, so the image ends fully transparent without a mask or
  // without overlap.
  img->setAlphaAll(0);
  if (maskTC == nullptr) return true;
  // Image pixel on which mask pixel 0 falls. With viewPos.x 10 and ASrcRect.x0 -30, mask pixel 0
  // is paper x -10, hence image x 20. The clip call then adjusts offset and box together.
  TPoint ofs{-m_viewPos.x - ASrcRect.x0, -m_viewPos.y - ASrcRect.y0};
  sBox box{0, 0, maskTC->Width(), maskTC->Height()};
  if (!clipBltBox(img->PSZ(), maskTC->PSZ(), &ofs, &box)) return false;
  for (Integer y = 0; y < box.h; ++y)
    for (Integer x = 0; x < box.w; ++x) {
      const psBGRA p = img->seekPixelNC(ofs.x + x, ofs.y + y);
      if (p != nullptr) p->a = static_cast<Byte>(maskTC->getColor(box.x + x, box.y + y));
    }
  return true;
}

bool CMaskData::effectTo(TMTC* tc) const {
  if (maskTC == nullptr) return true;
  // The target's pixel (0, 0) is taken as paper (0, 0), so no rectangle origin is subtracted here.
  TPoint ofs{-m_viewPos.x, -m_viewPos.y};
  sBox box{0, 0, maskTC->Width(), maskTC->Height()};
  if (!clipBltBox(tc->PSZ(), maskTC->PSZ(), &ofs, &box)) return false;
  for (Integer y = 0; y < box.h; ++y) {
    auto* p = static_cast<psBGRA>(tc->seek(ofs.x, ofs.y + y));
    for (Integer x = 0; x < box.w; ++x, ++p)
      p->a = static_cast<Byte>(maskWeight(maskTC->getColor(box.x + x, box.y + y), p->a));
  }
  return true;
}

// Mirrors whole block rows (byColumns false) or block columns of source across rect into
// this mask through the strip, one block band at a time.
void CMaskData::flipFrom(const CMaskData* source, TChannel* strip, const sRect& rect,
                         bool byColumns) {
  const CBlockVCH* S = source->maskTC;
  if (S == nullptr || maskTC == nullptr) return;
  const Integer B = S->BLOCK_UNIT;
  const Integer lo = byColumns ? rect.x0 + source->m_viewPos.x : rect.y0 + source->m_viewPos.y;
  const Integer hi = byColumns ? rect.x1 + source->m_viewPos.x : rect.y1 + source->m_viewPos.y;
  // Bands are counted from the source's own block grid, not from rect. With B 128, lo 100 and hi
  // 300 give bands 0 to 2. Clamping to 0 keeps the part of rect before the image from producing
  // negative bands.
  const Integer first = std::max(0, lo) / B, last = std::max(0, hi - 1) / B;
  for (Integer band = first; band <= last; ++band) {
    // The same area is read from the source and written to this mask, which works only while both
    // have the same view position.
    const sBox area =
        byColumns ? sBox{band * B, rect.y0 + m_viewPos.y, strip->Width(), rect.y1 - rect.y0}
                  : sBox{rect.x0 + m_viewPos.x, band * B, rect.x1 - rect.x0, strip->Height()};
    // Pixels the copy leaves untouched would otherwise still show the previous band.
    strip->PixelFill(0);
    TPoint dp{0, 0};
    sBox sb = area;
    S->copyTo(strip, &dp, &sb, false);
    // The whole strip is mirrored, not just the area, so its length along the mirrored direction
    // must equal that side of rect; otherwise the pixels would land shifted.
    if (byColumns)
      strip->flipTB();
    else
      strip->flipLR();
    TPoint mp{area.x, area.y};
    sBox wb{0, 0, area.w, area.h};
    maskTC->copy(strip, &mp, &wb);
  }
  // Only level 0 has been written; the caller still has to refresh the reduced levels and the
  // preview.
  maskTC->shrinkMemory();
}

void CMaskData::flipLRFrom(const CMaskData* source, TChannel* strip, const sRect& rect) {
  flipFrom(source, strip, rect, false);
}

void CMaskData::flipTBFrom(const CMaskData* source, TChannel* strip, const sRect& rect) {
  flipFrom(source, strip, rect, true);
}

// ---------------------------------------------------------------------------------------
// Reads

Cardinal CMaskData::getMaskValue(Integer x, Integer y) const {
  // The all-ones answer cannot be mistaken for a coverage value, so outside and unselected stay
  // distinct here, while the overload with a level gives 0 for both.
  const Integer mx = x + m_viewPos.x, my = y + m_viewPos.y;
  if (maskTC == nullptr || mx < 0 || my < 0 || mx >= maskTC->Width() || my >= maskTC->Height())
    return 0xFFFFFFFFu;
  return blockValue(maskTC, mx, my);
}

Cardinal CMaskData::getMaskValue(Integer AX, Integer AY, Integer AIndex) const {
  const CBlockVCH* lv = getMaskImage(AIndex);
  if (lv == nullptr) return 0;
  const Integer mx = AX + getViewX(AIndex), my = AY + getViewY(AIndex);
  if (mx < 0 || my < 0 || mx >= lv->Width() || my >= lv->Height()) return 0;
  return blockValue(lv, mx, my);
}

// Takes mask pixels, not paper points, and checks neither the range nor maskTC; the caller must
// have done both.
Cardinal CMaskData::effectMaskNC(Integer x, Integer y, Cardinal a) const {
  return maskWeight(a, blockValue(maskTC, x, y));
}

Cardinal CMaskData::effectMask(Integer x, Integer y, Cardinal a) const {
  if (maskTC == nullptr || x < 0 || y < 0 || x >= maskTC->Width() || y >= maskTC->Height())
    return 0;
  return effectMaskNC(x, y, a);
}

void CMaskData::getMaskRect(psRect r) const {
  if (maskTC == nullptr) {
    *r = {};
    return;
  }
  *r = {-m_viewPos.x, -m_viewPos.y, maskTC->Width() - m_viewPos.x, maskTC->Height() - m_viewPos.y};
}

// On false, r is left as it was, unlike getMaskRect, which clears it.
bool CMaskData::getMaskEnbRect(psRect r) const {
  if (maskTC == nullptr) return false;
  sRect f;
  if (!maskTC->findRect(&f)) return false;
  *r = {f.x0 - m_viewPos.x, f.y0 - m_viewPos.y, f.x1 - m_viewPos.x, f.y1 - m_viewPos.y};
  return true;
}

bool CMaskData::getMaskEnbBlkRect(psRect r) const {
  if (maskTC == nullptr) return false;
  sRect f;
  if (!maskTC->findBlockRect(&f)) return false;
  // Block bounds can run past the image edge: a width of 300 with blocks of 128 would end at 384,
  // so it is cut to 300.
  f.x1 = std::min(f.x1, maskTC->Width());
  f.y1 = std::min(f.y1, maskTC->Height());
  *r = {f.x0 - m_viewPos.x, f.y0 - m_viewPos.y, f.x1 - m_viewPos.x, f.y1 - m_viewPos.y};
  return true;
}

namespace {
Integer levelOrigin(Integer v, Integer k) {
  const Integer d = Integer{1} << k;
  // Divides by 2^k rounding away from zero, symmetrically for both signs: at k 1, 5 gives 3 and -5
  // gives -3, while 4 gives 2.
  return v >= 0 ? (v + d - 1) / d : (v - d + 1) / d;
}
}  // namespace

Integer CMaskData::getViewX(Integer AIndex) const {
  // Out-of-range levels use the nearest existing one; an empty entry falls to level 0 and answers
  // the plain view position.
  return levelOrigin(m_viewPos.x, std::max(0, std::min(AIndex, levelCount() - 1)));
}
Integer CMaskData::getViewY(Integer AIndex) const {
  return levelOrigin(m_viewPos.y, std::max(0, std::min(AIndex, levelCount() - 1)));
}
TPoint CMaskData::getViewPos(Integer AIndex) const { return {getViewX(AIndex), getViewY(AIndex)}; }

Cardinal CMaskData::calcMemSize() const {
  if (maskTC == nullptr) return 0;
  Cardinal sum = 0;
  // Counts committed blocks only, so releasing uniform blocks lowers the sum. The preview is not
  // included.
  for (const auto& lv : FMasks)
    sum += static_cast<Cardinal>(lv->getCommitBlockCount()) * lv->unitBytes;
  return sum;
}

// ---------------------------------------------------------------------------------------
// Levels and preview

bool CMaskData::updateMipmap() {
  if (maskTC == nullptr) return false;
  reduceMaskLevels(FMasks);
  return true;
}

bool CMaskData::resizePreview(Integer pw, Integer ph, Integer w, Integer h) {
  if (pw <= 0 || ph <= 0) return false;  // no paper to fit
  Integer x, y;
  // The longer paper side gets the full given length and the other follows in proportion: paper
  // 2000 x 1000 with w 100 gives 100 x 50. The floor of 1 matters for thin paper, as 5000 x 10
  // would give height 0.
  if (pw > ph) {
    x = w;
    y = std::max(1, ph * w / pw);
  } else {
    y = h;
    x = std::max(1, pw * h / ph);
  }
  // A preview of the right size keeps its pixels; only a resized one is cleared.
  if (previewTC->isEnable() && previewTC->Width() == x && previewTC->Height() == y) return true;
  const bool ok = previewTC->Resize(x, y);
  if (ok) previewTC->fillAll(0);
  return ok;
}

bool CMaskData::makePreview(Integer pw, Integer ph, Integer w, Integer h) {
  if (!resizePreview(pw, ph, w, h)) return false;
  updatePreview(pw, ph);
  return true;
}

void CMaskData::updatePreview(Integer pw, Integer ph) {
  if (maskTC == nullptr || !previewTC->isEnable()) return;
  Integer k = 0;
  // Starts from the smallest level still wider than the preview, to read fewer pixels without
  // enlarging. For level widths 1600, 800, 400, 200, 100 and a preview 150 wide, k stops at 3. The
  // paper size is halved in step, rounding up, so it stays in that level's scale.
  while (k + 1 < levelCount() && FMasks[std::size_t(k + 1)]->Width() > previewTC->Width()) {
    ++k;
    pw = (pw + 1) >> 1;
    ph = (ph + 1) >> 1;
  }
  FMasks[std::size_t(k)]->FilterSmallenPart(previewTC.get(), 0, 0, previewTC->Width(),
                                            previewTC->Height(), getViewX(k), getViewY(k), pw, ph,
                                            0);
}

}  // namespace vg
