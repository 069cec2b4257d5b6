/*
 * Builds new raster layers out of an existing one by copying, trimming, turning or rescaling its
 * image. Trimming, turning and rescaling first work out, in 64 bits, the new image's size and its
 * view position, which is where the paper's origin lies inside the image. makeGeometryLayer then
 * checks the size and allocates, and the operation fills the level-0 image. The reduced levels and
 * the preview are built from those pixels, so they come later. A size that cannot be held ends the
 * operation with null, or with false and the caller's layer kept.
 */
#include "layers/layerGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "core/blocks.h"
#include "core/vtc.h"
#include "layers/layerData.h"

namespace vg {

namespace {

using i64 = std::int64_t;

// Guards view positions computed in 64 bits before they are narrowed to Integer; image sizes go
// through sideHeld instead.
bool fitsInteger(i64 v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace

Integer layerPreviewLimit(const CLayerData* ALayer) {
  const TMTC* pv = ALayer->Preview();
  return pv != nullptr ? std::max(pv->Width(), pv->Height()) : 0;
}

std::unique_ptr<CLayerData> makeGeometryLayer(const CLayerData* ASrc, i64 AWidth, i64 AHeight,
                                              Integer APreviewSize) {
  // The sizes are still 64-bit here, so this test has to come before the casts below, which would
  // otherwise cut off high bits.
  if (!sideHeld(AWidth) || !sideHeld(AHeight)) return nullptr;
  try {
    auto ld = std::make_unique<CLayerData>(ASrc->getIndex(), false);
    if (!ld->createLayer(static_cast<Integer>(AWidth), static_cast<Integer>(AHeight), APreviewSize,
                         ASrc->GetMode(), ltRaster))
      return nullptr;
    return ld;
  } catch (const std::bad_alloc&) {
    // Only a failed allocation is turned into null; another exception passes on to the caller.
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
  // A false answer needs no handling, because ld is then still the layer built above. On success
  // ld is a different layer whose viewSize is APaper rather than the source's.
  if (AMode > 0) fitLayerToPaper(APaper, ld);
  ld->updatePreview();
  return ld;
}

// Works in paper coordinates: the visible rectangle less the view position, joined with the paper.
// With a view position of 300, a paper 1000 wide and visible pixels from 200 to 1500, x0 is -100
// and x1 is 1200, so w is 1300; the copy starts at source column 200 and the new view position is
// 100. The caller's pointer is replaced only once the new layer is complete, so an exception on
// the way leaves it in place.
bool fitLayerToPaper(sSize APaper, std::unique_ptr<CLayerData>& ALayer) {
  CLayerData* L = ALayer.get();
  if (L == nullptr || L->Image() == nullptr) return false;
  try {
    CBlockVMTC* img = L->Image();
    img->shrinkMemory(false);
    const TPoint vp = L->ViewPos();
    // These starting values are the paper itself, which is the whole area kept when nothing is
    // visible.
    i64 x0 = 0, y0 = 0, x1 = APaper.x, y1 = APaper.y;
    if (sRect r; img->findVisibleRect(&r)) {
      x0 = std::min<i64>(i64{r.x0} - vp.x, 0);
      y0 = std::min<i64>(i64{r.y0} - vp.y, 0);
      x1 = std::max<i64>(i64{r.x1} - vp.x, APaper.x);
      y1 = std::max<i64>(i64{r.y1} - vp.y, APaper.y);
    }
    const i64 w = x1 - x0, h = y1 - y0;
    const i64 bw = img->BLOCK_UNIT, bh = img->BLOCK_UNIT;
    // Sizes are compared in blocks, rounded up. If a block were 128 wide, widths of 1000 and 1020
    // would both need 8 blocks and the layer would stay as it is.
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
// Quarter turns

std::unique_ptr<CLayerData> rotateLayer90(sSize APaper, CLayerData* ALayer, bool AClockwise) {
  if (ALayer == nullptr || ALayer->Image() == nullptr) return nullptr;
  CBlockVMTC* img = ALayer->Image();
  const i64 W = img->Width(), H = img->Height();
  const i64 px = APaper.x, py = APaper.y;
  const i64 hw = px / 2, hh = py / 2;
  const TPoint vp = ALayer->ViewPos();
  const i64 rx1 = W - vp.x, ry1 = H - vp.y;
  // nx is the overhang past the paper of the edge that becomes the left one: the bottom edge when
  // clockwise, the top edge otherwise. ny does the same for the new top, which was the left or the
  // right edge.
  i64 nx = AClockwise ? ry1 - py : vp.y;
  i64 ny = AClockwise ? i64{vp.x} : rx1 - px;
  // The paper keeps its shape while the content turns about its centre, so unequal sides shift
  // both positions by half their difference. A paper and image of 1000 x 600 turned clockwise give
  // nx = -200 and ny = 200.
  nx += hh - hw;
  ny += hw - hh;
  // A negative position means that the turned image starts inside the paper. It is then placed
  // that far into the new image and the view position becomes 0. In the example ofsX is 200, and
  // the result is 1000 x 1000 with its view position at (0, 200).
  const i64 ofsX = nx < 0 ? -nx : 0, ofsY = ny < 0 ? -ny : 0;
  nx = std::max<i64>(nx, 0);
  ny = std::max<i64>(ny, 0);
  i64 wn = std::max({px, H, ofsX + H});
  i64 hn = std::max({py, W, ofsY + W});
  // Widens the image until a paper starting at nx fits in it completely.
  if (px - (wn - nx) > 0) wn += px - (wn - nx);
  if (py - (hn - ny) > 0) hn += py - (hn - ny);
  if (!fitsInteger(nx) || !fitsInteger(ny)) return nullptr;
  auto ld = makeGeometryLayer(ALayer, wn, hn, layerPreviewLimit(ALayer));
  if (ld == nullptr) return nullptr;
  // These casts hold because wn and hn, already accepted, are at least ofsX + H and ofsY + W.
  const TPoint ofs{static_cast<Integer>(ofsX), static_cast<Integer>(ofsY)};
  img->rot90(&ofs, ld->Image(), AClockwise);
  ld->Image()->shrinkMemory(false);
  ld->updateMipmapCaches(false);
  ld->setViewPos({static_cast<Integer>(nx), static_cast<Integer>(ny)});
  ld->setViewSize(APaper);
  ld->copyAttr(ALayer, true);
  ld->updatePreview();
  return ld;
}

// ---------------------------------------------------------------------------------------
// Free turns

namespace {

constexpr i64 kOne = 65536;

// floor(a * b / 65536), the product of two 16.16 values.
constexpr i64 fixMul(i64 a, i64 b) { return (a * b) >> 16; }

// A Single in 16.16: round to nearest, ties to even.
i64 toFix(Single v) { return std::llrint(static_cast<double>(v) * 65536.0); }

// The geometry of a free turn: the new image's size and view position, the two centres and
// the sine and cosine, all 16.16 where they are positions.
struct TurnGeometry {
  // These four are whole pixels, unlike the 16.16 centres, sine and cosine below.
  i64 wn = 0, hn = 0, vx = 0, vy = 0;
  i64 srcCx = 0, srcCy = 0, dstCx = 0, dstCy = 0;
  i64 s = 0, c = 0;
};

// Turns the four corners of the image about the paper's centre and sizes the new image around
// their bounding box and the paper. On false, g may be partly filled and must not be used.
bool turnGeometry(sSize P, const CLayerData* L, Single angle, TurnGeometry& g) {
  const CBlockVMTC* img = L->Image();
  const TPoint vp = L->ViewPos();
  const i64 rx0 = -i64{vp.x}, ry0 = -i64{vp.y};
  const i64 rx1 = rx0 + img->Width(), ry1 = ry0 + img->Height();
  const i64 cx = (i64{P.x} * kOne) / 2, cy = (i64{P.y} * kOne) / 2;
  // The angle, the sine and the cosine are each narrowed to Single before the step to 16.16.
  // Keeping doubles throughout could change the low bits and with them the output pixels.
  const Single rad = static_cast<Single>(static_cast<double>(angle) * 0.017453292519943295);
  if (!std::isfinite(rad)) return false;
  g.s = toFix(static_cast<Single>(std::sin(static_cast<double>(rad))));
  g.c = toFix(static_cast<Single>(std::cos(static_cast<double>(rad))));
  const i64 xs[2] = {rx0 * kOne - cx, rx1 * kOne - cx};
  const i64 ys[2] = {ry0 * kOne - cy, ry1 * kOne - cy};
  i64 xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  bool first = true;
  for (i64 y : ys)
    for (i64 x : xs) {
      // With y pointing down, a positive angle moves a point on the right downwards, which is
      // clockwise on screen.
      const i64 tx = fixMul(x, g.c) - fixMul(y, g.s);
      const i64 ty = fixMul(x, g.s) + fixMul(y, g.c);
      if (first) {
        xlo = xhi = tx;
        ylo = yhi = ty;
        first = false;
      } else {
        xlo = std::min(xlo, tx);
        xhi = std::max(xhi, tx);
        ylo = std::min(ylo, ty);
        yhi = std::max(yhi, ty);
      }
    }
  // lo and hi are measured from the paper's centre. When lo is nearer to the centre than the
  // paper's edge is, the image starts at the paper's edge and view is 0; otherwise it starts at
  // lo. For a paper side of 1000, lo = -700 and hi = 700 give size 1400 and view 200, while -300
  // and 300 give size 1000 and view 0.
  auto extent = [](i64 centre, i64 lo, i64 hi, i64 paper, i64& size, i64& view) {
    if (centre - std::abs(lo) > 0) {
      size = std::max((hi + centre) / kOne, paper);
      view = 0;
    } else {
      size = std::max((hi - lo) / kOne, paper);
      view = (-lo - centre) / kOne;
    }
    size = std::max(size, view + paper);
  };
  extent(cx, xlo, xhi, P.x, g.wn, g.vx);
  extent(cy, ylo, yhi, P.y, g.hn, g.vy);
  if (!sideHeld(g.wn) || !sideHeld(g.hn)) return false;
  // One point, the paper's centre, in source and in new image coordinates; rotateFree maps the
  // second onto the first.
  g.srcCx = i64{vp.x} * kOne + cx;
  g.srcCy = i64{vp.y} * kOne + cy;
  g.dstCx = g.vx * kOne + cx;
  g.dstCy = g.vy * kOne + cy;
  return true;
}

// Reads source pixels through the block table, remembering the last block.
class NeighbourReader {
 public:
  explicit NeighbourReader(const CBlockVMTC* img)
      : img_(img), shift_(img->BLOCK_SHIFT), mask_(img->BLOCK_UNIT_MASK) {}

  Cardinal read(i64 x, i64 y) {
    // Positions outside the image read as its initial colour, so turned edges blend into it. The
    // block lookup below relies on coordinates being in range.
    if (x < 0 || y < 0 || x >= img_->Width() || y >= img_->Height()) return img_->initColor.word();
    const Integer bx = static_cast<Integer>(x) >> shift_, by = static_cast<Integer>(y) >> shift_;
    if (bx != bx_ || by != by_) {
      bx_ = bx;
      by_ = by;
      // The pack is kept between calls, so the source's blocks must not be shrunk or replaced
      // while the reader is in use.
      pack_ = img_->seekBlockBP(bx, by);
    }
    if (!pack_->commit) return pack_->bgCol.word();
    const auto* row = static_cast<const Cardinal*>(pack_->vAddr) +
                      static_cast<std::size_t>((static_cast<Integer>(y) & mask_) * pack_->size.x);
    return row[static_cast<Integer>(x) & mask_];
  }

 private:
  const CBlockVMTC* img_;
  Integer shift_, mask_;
  // No pixel in range lies in block -1, so the first read has to look its block up.
  Integer bx_ = -1, by_ = -1;
  const SBlockPack* pack_ = nullptr;
};

// Walks the new image and maps each pixel back to the source with the inverse turn, so no gaps
// open between turned pixels. Alpha selects the sampler and whether the reduced levels are
// rebuilt.
template <bool Alpha>
std::unique_ptr<CLayerData> rotateFree(sSize P, CLayerData* L, Single angle) {
  if (L == nullptr || L->Image() == nullptr) return nullptr;
  TurnGeometry g;
  if (!turnGeometry(P, L, angle, g)) return nullptr;
  auto ld = makeGeometryLayer(L, g.wn, g.hn, layerPreviewLimit(L));
  if (ld == nullptr) return nullptr;
  ld->setViewPos({static_cast<Integer>(g.vx), static_cast<Integer>(g.vy)});
  NeighbourReader src(L->Image());
  CBlockVMTC* dst = ld->Image();
  for (i64 y = 0; y < g.hn; ++y) {
    // 32768 is half a pixel: the turn is applied to pixel centres, and the same half is taken off
    // again once srcCx and srcCy are added.
    const i64 dy = y * kOne - g.dstCy + 32768;
    i64 dx = -g.dstCx + 32768;
    // Each step right adds exactly c and -s to the turned position (the products are exact
    // multiples of the step).
    i64 tx = fixMul(dx, g.c) + fixMul(dy, g.s);
    i64 ty = fixMul(-dx, g.s) + fixMul(dy, g.c);
    for (i64 x = 0; x < g.wn; ++x, tx += g.c, ty -= g.s) {
      const i64 m = tx + g.srcCx - 32768, n = ty + g.srcCy - 32768;
      // The low 16 bits are the distance past the left or upper neighbour. At 10.25 pixels m is
      // 671744 and fm is 16384, so u is 10, the left neighbour weighs 49152 and the right one
      // 16384.
      const i64 fm = m & (kOne - 1), fn = n & (kOne - 1);
      const i64 wl = fm == 0 ? kOne : kOne - fm, wr = kOne - wl;
      const i64 wt = fn == 0 ? kOne : kOne - fn, wb = kOne - wt;
      const i64 u = m / kOne, v = n / kOne;  // truncated toward zero
      Integer w[4];
      w[0] = static_cast<Integer>(fixMul(wl, wt));
      w[1] = static_cast<Integer>(fixMul(wr, wt));
      w[2] = static_cast<Integer>(fixMul(wl, wb));
      // The three products are rounded down, so the last weight takes the remainder and the sum is
      // exactly 65536. Otherwise a uniform area could come out one step darker.
      w[3] = static_cast<Integer>(kOne) - (w[0] + w[1] + w[2]);
      const Cardinal px[4] = {src.read(u, v), src.read(u + 1, v), src.read(u, v + 1),
                              src.read(u + 1, v + 1)};
      const Cardinal out = Alpha ? rotateSampleAlpha(px, w) : rotateSamplePlain(px, w);
      if (psBGRA p = dst->seekPixelNC(static_cast<Integer>(x), static_cast<Integer>(y)))
        p->setWord(out);
    }
  }
  dst->shrinkMemory(false);
  ld->setViewSize(P);
  if (!Alpha) ld->updateMipmapCaches(false);
  ld->updatePreview();
  ld->copyAttr(L, true);
  return ld;
}

}  // namespace

// Averages the four bytes of the word separately, alpha included, and drops the fraction. Bytes of
// 200 and 100 at weights of 32768 each sum to 9830400, which shifts down to 150.
Cardinal rotateSamplePlain(const Cardinal* px, const Integer* w) {
  Cardinal out = 0;
  for (Integer ch = 0; ch < 4; ++ch) {
    i64 sum = 0;
    for (Integer k = 0; k < 4; ++k) sum += i64{w[k]} * ((px[k] >> (8 * ch)) & 0xFF);
    out |= static_cast<Cardinal>(std::clamp<i64>(sum, 0, 0xFF0000) >> 16) << (8 * ch);
  }
  return out;
}

// Sums colour times alpha, then divides by the summed alpha, so transparent neighbours add no
// tint. An opaque 255 beside a fully transparent pixel, at half weight each, gives alpha 127 and
// keeps the channel at 255.
Cardinal rotateSampleAlpha(const Cardinal* px, const Integer* w) {
  i64 colour[3] = {0, 0, 0};
  i64 alpha = 0;
  for (Integer k = 0; k < 4; ++k) {
    const Cardinal A = px[k] >> 24;
    const Single a = static_cast<Single>(static_cast<double>(A) / 255.0);
    for (Integer ch = 0; ch < 3; ++ch) {
      const Single premul = static_cast<Single>((px[k] >> (8 * ch)) & 0xFF) * a;
      colour[ch] += i64{w[k]} * static_cast<i64>(premul);
    }
    alpha += i64{w[k]} * A;
  }
  // No neighbour with any weight has alpha, so there is no colour to recover and the division
  // below would be by zero.
  if (alpha == 0) return 0;
  Cardinal out = static_cast<Cardinal>(std::clamp<i64>(alpha, 0, 0xFF0000) >> 16) << 24;
  for (Integer ch = 0; ch < 3; ++ch) {
    const double v = static_cast<double>(colour[ch]) / static_cast<double>(alpha) * 255.0;
    out |= static_cast<Cardinal>(std::clamp<i64>(static_cast<i64>(v), 0, 255)) << (8 * ch);
  }
  return out;
}

std::unique_ptr<CLayerData> rotateLayer(sSize APaper, CLayerData* ALayer, Single AAngle) {
  return rotateFree<false>(APaper, ALayer, AAngle);
}

std::unique_ptr<CLayerData> rotateLayer2(sSize APaper, CLayerData* ALayer, Single AAngle) {
  return rotateFree<true>(APaper, ALayer, AAngle);
}

// ---------------------------------------------------------------------------------------
// Rescaling

namespace {

template <bool Alpha>
std::unique_ptr<CLayerData> zoom(sSize P, CLayerData* L, Integer w, Integer h) {
  if (L == nullptr || L->Image() == nullptr || w <= 0 || h <= 0) return nullptr;
  CBlockVMTC* img = L->Image();
  const i64 W = img->Width(), H = img->Height();
  const TPoint vp = L->ViewPos();
  // Multiplied in 64 bits before dividing, which keeps the precision and avoids overflow. An image
  // 1200 wide scaled to 600 moves a view position of 100 to 50; with a paper of 1000, wn is then
  // 50 + max(1000, 550) = 1050.
  const i64 vx = i64{vp.x} * w / W, vy = i64{vp.y} * h / H;
  const i64 wn = vx + std::max<i64>(P.x, w - vx), hn = vy + std::max<i64>(P.y, h - vy);
  if (!fitsInteger(vx) || !fitsInteger(vy)) return nullptr;
  auto ld = makeGeometryLayer(L, wn, hn, layerPreviewLimit(L));
  if (ld == nullptr) return nullptr;
  CScaleLayerImage scaler(img, ld->Image());
  const sBox sb{0, 0, img->Width(), img->Height()};
  // Only this corner is written; what lies beyond it keeps the neutral fill from
  // makeGeometryLayer.
  const sBox db{0, 0, w, h};
  if (Alpha)
    scaler.scale2(&sb, &db);
  else
    scaler.scale(&sb, &db);
  ld->Image()->shrinkMemory(false);
  if (!Alpha) ld->updateMipmapCaches(false);
  ld->setViewPos({static_cast<Integer>(vx), static_cast<Integer>(vy)});
  ld->setViewSize(P);
  ld->copyAttr(L, true);
  ld->updatePreview();
  return ld;
}

}  // namespace

std::unique_ptr<CLayerData> zoomLayer(sSize APaper, CLayerData* ALayer, Integer AWidth,
                                      Integer AHeight) {
  return zoom<false>(APaper, ALayer, AWidth, AHeight);
}

std::unique_ptr<CLayerData> zoomLayer2(sSize APaper, CLayerData* ALayer, Integer AWidth,
                                       Integer AHeight) {
  return zoom<true>(APaper, ALayer, AWidth, AHeight);
}

// ---------------------------------------------------------------------------------------
// CScaleLayerImage

CScaleLayerImage::CScaleLayerImage(CBlockVMTC* ASrc, CBlockVMTC* ADst)
    : srcImg(ASrc), dstImg(ADst) {
  // Both sizes are taken once, and seekSrc clamps against srcSize, so the images must not change
  // size while the scaler is in use.
  srcSize = {ASrc->Width(), ASrc->Height()};
  dstSize = {ADst->Width(), ADst->Height()};
}

void* CScaleLayerImage::seekSrc(Integer x, Integer y) {
  // Read in place: an uncommitted block answers its value's address, so the source keeps its
  // blocks as they are.
  x = std::clamp(x, 0, srcSize.x - 1);
  // Clamping repeats the border pixels for positions beyond the edge, and it assumes a source of
  // at least one pixel each way.
  y = std::clamp(y, 0, srcSize.y - 1);
  const SBlockPack* p = std::as_const(*srcImg).seekBlock(x, y);
  if (p == nullptr) return nullptr;
  // This address holds a single pixel that stands for the whole block. A caller may only read it,
  // since writing would recolour the block, and must not step from it to a neighbouring pixel.
  if (!p->commit) return const_cast<sBGRA*>(&p->bgCol);
  return srcImg->seekBlockPixel(x, y, false);
}

// Blocks committed here may turn out uniform, which is why the callers in this program run
// shrinkMemory after scaling.
void* CScaleLayerImage::seekDst(Integer x, Integer y) { return dstImg->seekPixel(x, y); }

}  // namespace vg
