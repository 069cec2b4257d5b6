// Area-averaging rescalers: geometry, the per-pixel area walk and the pixel slots.
// The order of every Single addition and product is part of the result.
#include "core/scaleImage.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/patObj.h"
#include "core/exUtils.h"

namespace vg {

namespace {

// A rescaler bound without a source or destination image cannot address its pixels: the
// scale call that tries fails (false) instead of writing through a nil image.
template <class T>
T* bound(T* img) {
  // In scale and scale2 this exception ends in their catch block, whereas calcSrcRect and the
  // other single-value calls let it through to their caller.
  if (img == nullptr) throw std::logic_error("rescaler without image");
  return img;
}

// Both helpers work on the unsigned bit pattern, so the mask and the addition cannot overflow a
// signed value. 0x18000 (1.5) floors to 0x10000 and ceils to 0x20000, while a value already on a
// pixel edge is left as it is by both.
fixp pixelFloor(fixp v) { return static_cast<fixp>(static_cast<Cardinal>(v) & 0xFFFF0000u); }
fixp pixelCeil(fixp v) {
  return static_cast<fixp>((static_cast<Cardinal>(v) + 0xFFFFu) & 0xFFFF0000u);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CScaleImage: geometry and the area walk

CScaleImage::CScaleImage() { rate = {kFixOne, kFixOne}; }

bool CScaleImage::clipBoxes() {
  if (!clipBoxToBox(srcBox, sizeToBox(srcSize))) return false;
  if (!clipBoxToBox(dstBox, sizeToBox(dstSize))) return false;
  // The rate comes from the clipped boxes, so a box reaching outside its image changes the scale
  // instead of cropping the picture. Three source pixels onto two destination pixels give 0x18000,
  // or 1.5. An empty destination box has to be turned away above, since its sides are the divisors
  // here.
  rate.x = fixDiv(srcBox.w, dstBox.w);
  rate.y = fixDiv(srcBox.h, dstBox.h);
  return true;
}

bool CScaleImage::scale(const sBox* src, const sBox* dst) {
  // The boxes are copied into the members first, so clipping alters only these copies and the
  // caller's boxes stay as passed.
  srcBox = *src;
  dstBox = *dst;
  if (!clipBoxes()) return false;
  try {
    scaleAll();
  } catch (...) {
    return false;
  }
  return true;
}

bool CScaleImage::scale2(const sBox* src, const sBox* dst) {
  srcBox = *src;
  dstBox = *dst;
  if (!clipBoxes()) return false;
  try {
    scaleAll2();
  } catch (...) {
    return false;
  }
  return true;
}

// Walks the destination row by row while stepping through the source by rate. Each column restarts
// at the left edge of srcBox, so rounding error in rate.x builds up along one row only, whereas
// that of rate.y builds up over the whole height.
void CScaleImage::scaleAll() {
  fixp sy = srcBox.y << 16;
  for (Integer i = dstBox.y; i < dstBox.y + dstBox.h; ++i) {
    fixp sx = srcBox.x << 16;
    for (Integer j = dstBox.x; j < dstBox.x + dstBox.w; ++j) {
      // The right edge passed here is computed exactly as the next sx, so neighbouring destination
      // pixels share an edge and no strip between them is skipped or counted twice. At a rate of
      // 1.5 the first two pixels cover 0..1.5 and 1.5..3. An end beyond the image is cut back in
      // calcAreaT.
      calcArea(seekDst(j, i), sx, sy, wrapAdd(sx, rate.x), wrapAdd(sy, rate.y));
      sx = wrapAdd(sx, rate.x);
    }
    sy = wrapAdd(sy, rate.y);
  }
}

// The same walk as scaleAll with the alpha-weighted area call; a change to the stepping in one has
// to be made in the other, or scale and scale2 would sample different areas.
void CScaleImage::scaleAll2() {
  fixp sy = srcBox.y << 16;
  for (Integer i = dstBox.y; i < dstBox.y + dstBox.h; ++i) {
    fixp sx = srcBox.x << 16;
    for (Integer j = dstBox.x; j < dstBox.x + dstBox.w; ++j) {
      calcArea2(seekDst(j, i), sx, sy, wrapAdd(sx, rate.x), wrapAdd(sy, rate.y));
      sx = wrapAdd(sx, rate.x);
    }
    sy = wrapAdd(sy, rate.y);
  }
}

bool CScaleImage::calcSrcRect(PByte dst, psRect r) {
  // The limits are the source size in 16.16, matching the units of r. Only seekSrc is needed from
  // here on, as the result goes straight to the caller's dst; that is why this path works for an
  // object that has no destination image.
  if (!clipRectToSize(*r, {srcSize.x << 16, srcSize.y << 16})) return false;
  calcSrcRectNC(dst, r);
  return true;
}

bool CScaleImage::calcSrcRect2(PByte dst, psRect r) {
  if (!clipRectToSize(*r, {srcSize.x << 16, srcSize.y << 16})) return false;
  calcSrcRectNC2(dst, r);
  return true;
}

void CScaleImage::calcSrcRectNC(PByte dst, const sRect* r) {
  calcArea(dst, r->x0, r->y0, r->x1, r->y1);
}
void CScaleImage::calcSrcRectNC2(PByte dst, const sRect* r) {
  calcArea2(dst, r->x0, r->y0, r->x1, r->y1);
}

void CScaleImage::calcArea(void* dst, fixp x0, fixp y0, fixp x1, fixp y1) {
  calcAreaT<false>(dst, x0, y0, x1, y1);
}
void CScaleImage::calcArea2(void* dst, fixp x0, fixp y0, fixp x1, fixp y1) {
  calcAreaT<true>(dst, x0, y0, x1, y1);
}

void CScaleImage::addSrcSpan(Integer x, Integer y, sfRGBA* acc, fixp lead, fixp trail, Integer n) {
  addSpanT<false>(x, y, acc, lead, trail, n);
}
void CScaleImage::addSrcSpan2(Integer x, Integer y, sfRGBA* acc, fixp lead, fixp trail, Integer n) {
  addSpanT<true>(x, y, acc, lead, trail, n);
}

// Sums one row into acc, which is added to and never cleared here. A span from 0.5 to 3.25 arrives
// as x = 0, lead 0.5, n = 2, trail 0.25: half of pixel 0, all of pixels 1 and 2, a quarter of
// pixel 3, a total weight of 2.75.
template <bool Alpha>
void CScaleImage::addSpanT(Integer x, Integer y, sfRGBA* acc, fixp lead, fixp trail, Integer n) {
  if (lead > 0) {
    if (Alpha)
      accumPixelPartAlpha(acc, seekSrc(x, y), fixToFloat(lead));
    else
      accumPixelPart(acc, seekSrc(x, y), fixToFloat(lead));
    ++x;
  }
  for (Integer k = 0; k < n; ++k, ++x) {
    if (Alpha)
      accumPixelAlpha(acc, seekSrc(x, y));
    else
      accumPixel(acc, seekSrc(x, y));
  }
  // With no trailing part the pixel at x must not even be addressed: when the span ends on the
  // right edge of the image, x is already one past the last column.
  if (trail > 0) {
    if (Alpha)
      accumPixelPartAlpha(acc, seekSrc(x, y), fixToFloat(trail));
    else
      accumPixelPart(acc, seekSrc(x, y), fixToFloat(trail));
  }
}

// Averages the source under one rectangle. Each axis is split into a leading fraction, a run of
// whole pixels and a trailing fraction, and four cases follow from whether the rectangle stays
// within a single pixel column, a single pixel row, both or neither. Every case divides by the
// weight it actually gathered.
template <bool Alpha>
void CScaleImage::calcAreaT(void* dst, fixp x0, fixp y0, fixp x1, fixp y1) {
  auto whole = [this](sfRGBA* acc, Integer x, Integer y) {
    if (Alpha)
      accumPixelAlpha(acc, seekSrc(x, y));
    else
      accumPixel(acc, seekSrc(x, y));
  };
  auto part = [this](sfRGBA* acc, Integer x, Integer y, Single w) {
    if (Alpha)
      accumPixelPartAlpha(acc, seekSrc(x, y), w);
    else
      accumPixelPart(acc, seekSrc(x, y), w);
  };
  auto store = [this, dst](const sfRGBA* acc, Single weight) {
    if (Alpha)
      storeAverageAlpha(dst, acc, weight);
    else
      storeAverage(dst, acc, weight);
  };

  const fixp xLimit = srcSize.x << 16, yLimit = srcSize.y << 16;
  if (x1 > xLimit) x1 = xLimit;
  if (y1 > yLimit) y1 = yLimit;
  // Where the rounded rate outruns the source (large enlargements), the last rectangle would
  // start at or past the right or bottom edge; it takes the last column or row instead.
  if (x0 >= xLimit) x0 = xLimit - kFixOne;
  // Pulling the start back a full pixel also keeps the height above zero, and with it the weight
  // that the sums are divided by.
  if (y0 >= yLimit) y0 = yLimit - kFixOne;

  const fixp cx = pixelCeil(x0), cy = pixelCeil(y0);
  const fixp lx = cx - x0, ly = cy - y0;
  const fixp tx = x1 - pixelFloor(x1), ty = y1 - pixelFloor(y1);
  // A count of -1 means both edges lie strictly inside one pixel: from 1.25 to 1.75 the start
  // rounds up to 2 and the end down to 1. The lead and trail fractions are then meaningless (0.75
  // each for a width of 0.5), so the branches for a negative count do not use them.
  const Integer nx = (pixelFloor(x1) - cx) >> 16, ny = (pixelFloor(y1) - cy) >> 16;
  const fixp W = x1 - x0, H = y1 - y0;
  const Integer px = x0 >> 16;
  Integer py = y0 >> 16;
  sfRGBA acc{};

  if (nx < 0 && ny < 0) {
    // The area lies inside one pixel, so its average is that pixel; taking it whole with weight 1
    // avoids multiplying and dividing by a tiny area.
    whole(&acc, px, py);
    store(&acc, 1.0f);
  } else if (nx < 0) {
    // One column only: the covered width would multiply both the sums and the weight, so it is
    // left out and the height alone divides. Rows 0.5 to 2.25 give half of row 0, all of row 1 and
    // a quarter of row 2, over 1.75.
    if (ly > 0) {
      part(&acc, px, py, fixToFloat(ly));
      ++py;
    }
    for (Integer k = 0; k < ny; ++k, ++py) whole(&acc, px, py);
    if (ty > 0) part(&acc, px, py, fixToFloat(ty));
    store(&acc, fixToFloat(H));
  } else if (ny < 0) {
    // The mirror case of a single row: the height cancels and the width alone is the weight.
    addSpanT<Alpha>(px, py, &acc, lx, tx, nx);
    store(&acc, fixToFloat(W));
  } else {
    if (ly > 0) {
      addSpanT<Alpha>(px, py, &acc, lx, tx, nx);
      const Single f = fixToFloat(ly);
      // Scaling the accumulator in place is right only because it holds nothing but the top row at
      // this point; this step has to stay ahead of the other rows.
      acc.R = acc.R * f;
      acc.G = acc.G * f;
      acc.B = acc.B * f;
      acc.A = acc.A * f;
      ++py;
    }
    for (Integer k = 0; k < ny; ++k, ++py) {
      // Each whole row is summed on its own and then added. Single additions round, so adding its
      // pixels directly to acc could give a different last bit.
      sfRGBA t{};
      addSpanT<Alpha>(px, py, &t, lx, tx, nx);
      acc.R = acc.R + t.R;
      acc.G = acc.G + t.G;
      acc.B = acc.B + t.B;
      acc.A = acc.A + t.A;
    }
    // A rectangle ending on a pixel edge has no bottom part, and py may then be one past the last
    // row, which must not be read.
    if (ty > 0) {
      sfRGBA u{};
      addSpanT<Alpha>(px, py, &u, lx, tx, nx);
      const Single f = fixToFloat(ty);
      acc.R = acc.R + u.R * f;
      acc.G = acc.G + u.G * f;
      acc.B = acc.B + u.B * f;
      acc.A = acc.A + u.A * f;
    }
    // For a 3x3 source onto 2x2, the first pixel covers 1.5 by 1.5: it sums p(0,0) + 0.5 p(1,0) +
    // 0.5 p(0,1) + 0.25 p(1,1) and divides by 2.25.
    const Single weight = fixToFloat(W) * fixToFloat(H);
    store(&acc, weight);
  }
}

// ---------------------------------------------------------------------------------------
// 32-bit BGRA slots of the base

void CScaleImage::accumPixel(sfRGBA* acc, const void* p) {
  const sBGRA* s = static_cast<const sBGRA*>(p);
  acc->R = acc->R + static_cast<Single>(s->r);
  acc->G = acc->G + static_cast<Single>(s->g);
  acc->B = acc->B + static_cast<Single>(s->b);
  acc->A = acc->A + static_cast<Single>(s->a);
}

void CScaleImage::accumPixelPart(sfRGBA* acc, const void* p, Single w) {
  const sBGRA* s = static_cast<const sBGRA*>(p);
  acc->R = acc->R + static_cast<Single>(s->r) * w;
  acc->G = acc->G + static_cast<Single>(s->g) * w;
  acc->B = acc->B + static_cast<Single>(s->b) * w;
  acc->A = acc->A + static_cast<Single>(s->a) * w;
}

void CScaleImage::storeAverage(void* dst, const sfRGBA* acc, Single weight) {
  storeAverageBGRA(static_cast<psBGRA>(dst), *acc, weight);
}

void CScaleImage::accumPixelAlpha(sfRGBA* acc, const void* p) {
  const sBGRA* s = static_cast<const sBGRA*>(p);
  // The product of colour and alpha is formed in integers and is at most 65025, which a Single
  // holds exactly, so rounding can only enter later through the sums and fractions.
  const Cardinal a = s->a;
  acc->R = acc->R + static_cast<Single>(s->r * a);
  acc->G = acc->G + static_cast<Single>(s->g * a);
  acc->B = acc->B + static_cast<Single>(s->b * a);
  acc->A = acc->A + static_cast<Single>(a);
}

void CScaleImage::accumPixelPartAlpha(sfRGBA* acc, const void* p, Single w) {
  const sBGRA* s = static_cast<const sBGRA*>(p);
  const Cardinal a = s->a;
  acc->R = acc->R + static_cast<Single>(s->r * a) * w;
  acc->G = acc->G + static_cast<Single>(s->g * a) * w;
  acc->B = acc->B + static_cast<Single>(s->b * a) * w;
  acc->A = acc->A + static_cast<Single>(a) * w;
}

// Colours are divided by the alpha sum and alpha by the area. An opaque pixel with red 200 beside
// a fully transparent one gives red 51000 / 255 = 200 and alpha 255 / 2, stored as 127, so the
// transparent pixel's colour does not show.
void CScaleImage::storeAverageAlpha(void* dst, const sfRGBA* acc, Single weight) {
  storeAverageAlphaBGRA(static_cast<psBGRA>(dst), *acc, weight);
}

// ---------------------------------------------------------------------------------------
// Subclasses

CScaleImageTMTC::CScaleImageTMTC(const TMTC* src, TMTC* dst) { reset(src, dst); }

void CScaleImageTMTC::reset(const TMTC* src, TMTC* dst) {
  srcImg = src;
  dstImg = dst;
  srcSize = src != nullptr ? src->size() : sSize{};
  if (dst != nullptr) dstSize = dst->size();
}

void* CScaleImageTMTC::seekSrc(Integer x, Integer y) { return bound(srcImg)->seek(x, y); }
void* CScaleImageTMTC::seekDst(Integer x, Integer y) { return bound(dstImg)->seek(x, y); }

CScaleImageCH2TMTC::CScaleImageCH2TMTC(const TChannel* src, TMTC* dst) { reset(src, dst); }

void CScaleImageCH2TMTC::reset(const TChannel* src, TMTC* dst) {
  srcImg = src;
  dstImg = dst;
  srcSize = src != nullptr ? src->size() : sSize{};
  if (dst != nullptr) dstSize = dst->size();
}

// Only R is gathered; G, B and A stay zero through the area walk, and storeAverage must therefore
// read nothing but R.
void CScaleImageCH2TMTC::accumPixel(sfRGBA* acc, const void* p) {
  acc->R = acc->R + static_cast<Single>(*static_cast<const Byte*>(p));
}

void CScaleImageCH2TMTC::accumPixelPart(sfRGBA* acc, const void* p, Single w) {
  acc->R = acc->R + static_cast<Single>(*static_cast<const Byte*>(p)) * w;
}

void CScaleImageCH2TMTC::storeAverage(void* dst, const sfRGBA* acc, Single weight) {
  const Single q = acc->R / weight;
  // The one average is repeated in all three colour bytes under full alpha: 128 becomes
  // 0xFF808080.
  const Cardinal v = truncByte(q);
  static_cast<psBGRA>(dst)->setWord(0xFF000000u | (v << 16) | (v << 8) | v);
}

void* CScaleImageCH2TMTC::seekSrc(Integer x, Integer y) { return bound(srcImg)->seek(x, y); }
void* CScaleImageCH2TMTC::seekDst(Integer x, Integer y) { return bound(dstImg)->seek(x, y); }

void CScaleImage8::accumPixel(sfRGBA* acc, const void* p) {
  acc->R = acc->R + static_cast<Single>(*static_cast<const Byte*>(p));
}

void CScaleImage8::accumPixelPart(sfRGBA* acc, const void* p, Single w) {
  acc->R = acc->R + static_cast<Single>(*static_cast<const Byte*>(p)) * w;
}

void CScaleImage8::storeAverage(void* dst, const sfRGBA* acc, Single weight) {
  const Single q = acc->R / weight;
  *static_cast<PByte>(dst) = truncByte(q);
}

CScaleImageCH::CScaleImageCH(const TChannel* src, TChannel* dst) : srcImg(src), dstImg(dst) {
  srcSize = src != nullptr ? src->size() : sSize{};
  // Without a destination dstSize is left alone; calcSrcRect does not consult it.
  if (dst != nullptr) dstSize = dst->size();
}

void* CScaleImageCH::seekSrc(Integer x, Integer y) { return bound(srcImg)->seek(x, y); }
void* CScaleImageCH::seekDst(Integer x, Integer y) { return bound(dstImg)->seek(x, y); }

CScaleImageBYTE::CScaleImageBYTE(const Byte* src, PByte dst, const sSize& sSz, const sSize& dSz)
    : srcImg(src), dstImg(dst) {
  srcSize = sSz;
  if (dst != nullptr) dstSize = dSz;
}

void* CScaleImageBYTE::seekSrc(Integer x, Integer y) {
  // The cast only satisfies the shared seekSrc signature; the accumulating slots read through the
  // pointer as const. The row stride is srcSize.x, so altering that public field also alters the
  // addressing.
  return const_cast<PByte>(bound(srcImg)) + x + std::ptrdiff_t(y) * srcSize.x;
}
void* CScaleImageBYTE::seekDst(Integer x, Integer y) {
  return bound(dstImg) + x + std::ptrdiff_t(y) * dstSize.x;
}

void CScaleImageCH_fixp::storeAverage(void* dst, const sfRGBA* acc, Single weight) {
  // Dividing by 255 times the area makes full coverage 1.0. Two pixels of 255 and 0 give 255 / 510
  // = 0.5, stored as 0x8000.
  const Single full = weight * 255.0f;
  const Single q = acc->R / full;
  const Integer v = clampInt(floatToFix(q), 0, kFixOne);
  // The result takes the size of an Integer, not one byte, so dst needs that much room; copying
  // bytes allows it to be unaligned.
  std::memcpy(dst, &v, sizeof v);
}

// ---------------------------------------------------------------------------------------

bool scaleChannelWhole(const TChannel* src, TChannel* dst) {
  if (src == nullptr || dst == nullptr) return false;
  CScaleImageCH s(src, dst);
  const sBox sb = sizeToBox(src->size()), db = sizeToBox(dst->size());
  return s.scale(&sb, &db);
}

}  // namespace vg
