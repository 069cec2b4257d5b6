#include "layers/layerGeometry.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/blocks.h"
#include "core/vtc.h"
#include "layers/layerData.h"

namespace vg {

namespace {

using i64 = std::int64_t;

bool sideHeld(i64 v) { return v >= 1 && v <= kMaxBlockImageSide; }

}  // namespace

Integer layerPreviewLimit(const CLayerData* ALayer) {
  const TMTC* pv = ALayer->Preview();
  return pv != nullptr ? std::max(pv->Width(), pv->Height()) : 0;
}

std::unique_ptr<CLayerData> makeGeometryLayer(const CLayerData* ASrc, i64 AWidth, i64 AHeight,
                                              Integer APreviewSize) {
  if (!sideHeld(AWidth) || !sideHeld(AHeight)) return nullptr;
  try {
    auto ld = std::make_unique<CLayerData>(ASrc->getIndex(), false);
    if (!ld->createLayer(static_cast<Integer>(AWidth), static_cast<Integer>(AHeight), APreviewSize,
                         ASrc->GetMode(), ltRaster))
      return nullptr;
    return ld;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Copy to another size and place, fit to the paper

std::unique_ptr<CLayerData> copyLayerArea(CLayerData* ASrc, sSize ASize, sSize APreviewLimit,
                                          sSize APaper, TPoint AViewPos, TPoint ADstPos,
                                          Integer AMode) {
  auto ld = makeGeometryLayer(ASrc, ASize.x, ASize.y, std::max(APreviewLimit.x, APreviewLimit.y));
  if (ld == nullptr) return nullptr;
  if (AMode == 0) {
    ld->setOpacity(ASrc->Opacity());
    ld->setVisible(ASrc->Visible());
    ld->setCaption(ASrc->Caption());
  } else {
    ld->copyAttr(ASrc, true);
  }
  ld->setViewPos(AViewPos);
  ld->setViewSize(ASrc->viewSize());
  if (CBlockVMTC* src = ASrc->Image(); src != nullptr) {
    src->shrinkMemory(false);
    TPoint dp = ADstPos;
    sBox box{0, 0, src->Width(), src->Height()};
    ld->Image()->copyArea(src, &dp, &box);
  }
  ld->updateMipmapCaches(false);
  if (AMode > 0) fitLayerToPaper(APaper, ld);
  ld->updatePreview();
  return ld;
}

bool fitLayerToPaper(sSize APaper, std::unique_ptr<CLayerData>& ALayer) {
  CLayerData* L = ALayer.get();
  if (L == nullptr || L->Image() == nullptr) return false;
  try {
    CBlockVMTC* img = L->Image();
    img->shrinkMemory(false);
    const TPoint vp = L->ViewPos();
    i64 x0 = 0, y0 = 0, x1 = APaper.x, y1 = APaper.y;
    if (sRect r; img->findVisibleRect(&r)) {
      x0 = std::min<i64>(i64{r.x0} - vp.x, 0);
      y0 = std::min<i64>(i64{r.y0} - vp.y, 0);
      x1 = std::max<i64>(i64{r.x1} - vp.x, APaper.x);
      y1 = std::max<i64>(i64{r.y1} - vp.y, APaper.y);
    }
    const i64 w = x1 - x0, h = y1 - y0;
    const i64 bw = img->BLOCK_UNIT, bh = img->BLOCK_UNIT;
    if ((w + bw - 1) / bw == img->repSize.x && (h + bh - 1) / bh == img->repSize.y) return false;
    auto ld = makeGeometryLayer(L, w, h, layerPreviewLimit(L));
    if (ld == nullptr) return false;
    TPoint dp{0, 0};
    sBox box{static_cast<Integer>(vp.x + x0), static_cast<Integer>(vp.y + y0),
             static_cast<Integer>(w), static_cast<Integer>(h)};
    ld->Image()->copyArea(img, &dp, &box);
    ld->Image()->shrinkMemory(false);
    ld->updateMipmapCaches(false);
    ld->setViewPos({static_cast<Integer>(-x0), static_cast<Integer>(-y0)});
    ld->setViewSize(APaper);
    ld->copyAttr(L, true);
    ld->updatePreview();
    ALayer = std::move(ld);
    return true;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// CScaleLayerImage

CScaleLayerImage::CScaleLayerImage(CBlockVMTC* ASrc, CBlockVMTC* ADst)
    : srcImg(ASrc), dstImg(ADst) {
  srcSize = {ASrc->Width(), ASrc->Height()};
  dstSize = {ADst->Width(), ADst->Height()};
}

void* CScaleLayerImage::seekSrc(Integer x, Integer y) {
  // Read in place: an uncommitted block answers its value's address, so the source keeps its
  // blocks as they are.
  x = std::clamp(x, 0, srcSize.x - 1);
  y = std::clamp(y, 0, srcSize.y - 1);
  const SBlockPack* p = std::as_const(*srcImg).seekBlock(x, y);
  if (p == nullptr) return nullptr;
  if (!p->commit) return const_cast<sBGRA*>(&p->bgCol);
  return srcImg->seekBlockPixel(x, y, false);
}

void* CScaleLayerImage::seekDst(Integer x, Integer y) { return dstImg->seekPixel(x, y); }

}  // namespace vg
