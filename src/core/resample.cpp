// Fitting, area-sampled rotation of byte images and the display half-size reduction.
#include "core/resample.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/TTC.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/exUtils.h"
#include "core/scaleImage.h"

namespace vg {

namespace {

bool sideFits(Integer v) { return v >= 0 && v <= kMaxScaleImageSide; }
bool sizeFits(sSize s) { return sideFits(s.x) && sideFits(s.y); }

// The destination box of the fitting procedures: centred at its own size (letterboxed when it
// does not fit), or the whole destination.
sBox fitBox(sSize target, sSize src, bool centre) {
  sBox box{0, 0, target.x, target.y};
  if (centre) centerBoxInSize(box, target, src);
  return box;
}

template <class Scaler, class Src>
bool scaleInto(TMTC* dst, const Src* src, bool centre, Cardinal bgColor) {
  if (!isImageEnable(dst) || !isImageEnable(src) || !sizeFits(src->size())) return false;
  const sBox box = fitBox(dst->size(), src->size(), centre);
  Scaler scaler(src, dst);
  dst->PixelFill(bgColor);
  const sBox sbox{0, 0, src->Width(), src->Height()};
  return scaler.scale(&sbox, &box);
}

}  // namespace

bool scaleImageToTMTC(TMTC* dst, const TMTC* src, bool centre, Cardinal bgColor) {
  return scaleInto<CScaleImageTMTC>(dst, src, centre, bgColor);
}

bool scaleChannelToTTC(TMTC* dst, const TChannel* src, bool centre, Cardinal bgColor) {
  return scaleInto<CScaleImageCH2TMTC>(dst, src, centre, bgColor);
}

// The rescaler over a ring of source rows: row y lives in slot y mod the ring's count.
class CFitRowScaler::CRing final : public CScaleImage {
 public:
  CRing(TMTC* dst, sSize src) : FDst(dst) {
    srcSize = src;
    dstSize = dst->size();
  }
  bool place(const sBox& box) {
    srcBox = {0, 0, srcSize.x, srcSize.y};
    dstBox = box;
    return clipBoxes();
  }
  void makeRing() {
    FRowCount = (rate.y >> 16) + 3;
    FRows.resize(std::size_t(FRowCount) * std::size_t(srcSize.x));
  }
  sBGRA* slot(Integer y) { return FRows.data() + std::size_t(y % FRowCount) * srcSize.x; }
  void* seekSrc(Integer x, Integer y) override { return slot(y) + x; }
  void* seekDst(Integer x, Integer y) override { return FDst->seekPixel(x, y); }
  // One destination row of the box, as the whole-image walk does it.
  void averageRow(Integer i, fixp sy) {
    fixp sx = srcBox.x << 16;
    for (Integer j = dstBox.x; j < dstBox.x + dstBox.w; ++j) {
      averagePixel(seekDst(j, i), sx, sy, wrapAdd(sx, rate.x), wrapAdd(sy, rate.y));
      sx = wrapAdd(sx, rate.x);
    }
  }

 private:
  static void addPart(const sBGRA* p, sfRGBA& acc, Single w) {
    acc.R = acc.R + static_cast<Single>(p->r) * w;
    acc.G = acc.G + static_cast<Single>(p->g) * w;
    acc.B = acc.B + static_cast<Single>(p->b) * w;
    acc.A = acc.A + static_cast<Single>(p->a) * w;
  }
  // One row span of 32-bit pixels: the pixel slots' sums, in their order, without the calls.
  static void addSpan(const sBGRA* p, sfRGBA& acc, fixp lead, fixp trail, Integer n) {
    if (lead > 0) {
      addPart(p, acc, fixToFloat(lead));
      ++p;
    }
    for (Integer k = 0; k < n; ++k, ++p) {
      acc.R = acc.R + static_cast<Single>(p->r);
      acc.G = acc.G + static_cast<Single>(p->g);
      acc.B = acc.B + static_cast<Single>(p->b);
      acc.A = acc.A + static_cast<Single>(p->a);
    }
    if (trail > 0) addPart(p, acc, fixToFloat(trail));
  }
  // calcArea for an area of at least a whole pixel each way (the walk of a shrinking fit);
  // any other goes to calcArea itself.
  void averagePixel(void* dst, fixp x0, fixp y0, fixp x1, fixp y1) {
    const fixp xLimit = srcSize.x << 16, yLimit = srcSize.y << 16;
    const fixp cx1 = x1 > xLimit ? xLimit : x1, cy1 = y1 > yLimit ? yLimit : y1;
    const fixp cx0 = x0 >= xLimit ? xLimit - kFixOne : x0,
               cy0 = y0 >= yLimit ? yLimit - kFixOne : y0;
    const fixp cx = static_cast<fixp>((static_cast<Cardinal>(cx0) + 0xFFFFu) & 0xFFFF0000u);
    const fixp cy = static_cast<fixp>((static_cast<Cardinal>(cy0) + 0xFFFFu) & 0xFFFF0000u);
    const fixp fx1 = static_cast<fixp>(static_cast<Cardinal>(cx1) & 0xFFFF0000u);
    const fixp fy1 = static_cast<fixp>(static_cast<Cardinal>(cy1) & 0xFFFF0000u);
    const Integer nx = (fx1 - cx) >> 16, ny = (fy1 - cy) >> 16;
    if (nx < 0 || ny < 0) {
      calcArea(dst, x0, y0, x1, y1);
      return;
    }
    const fixp lx = cx - cx0, ly = cy - cy0, tx = cx1 - fx1, ty = cy1 - fy1;
    const Integer px = cx0 >> 16;
    Integer py = cy0 >> 16;
    sfRGBA acc{};
    if (ly > 0) {
      addSpan(slot(py) + px, acc, lx, tx, nx);
      const Single f = fixToFloat(ly);
      acc.R = acc.R * f;
      acc.G = acc.G * f;
      acc.B = acc.B * f;
      acc.A = acc.A * f;
      ++py;
    }
    for (Integer k = 0; k < ny; ++k, ++py) {
      sfRGBA t{};
      addSpan(slot(py) + px, t, lx, tx, nx);
      acc.R = acc.R + t.R;
      acc.G = acc.G + t.G;
      acc.B = acc.B + t.B;
      acc.A = acc.A + t.A;
    }
    if (ty > 0) {
      sfRGBA u{};
      addSpan(slot(py) + px, u, lx, tx, nx);
      const Single f = fixToFloat(ty);
      acc.R = acc.R + u.R * f;
      acc.G = acc.G + u.G * f;
      acc.B = acc.B + u.B * f;
      acc.A = acc.A + u.A * f;
    }
    storeAverage(dst, &acc, fixToFloat(cx1 - cx0) * fixToFloat(cy1 - cy0));
  }

 public:
 private:
  TMTC* FDst;
  Integer FRowCount = 1;
  std::vector<sBGRA> FRows;
};

CFitRowScaler::CFitRowScaler(TMTC* dst, sSize src, Cardinal bgColor) {
  // Positions of a taller picture could pass 31 bits on the last row; the whole-picture
  // walk keeps its own wrapping there.
  if (!isImageEnable(dst) || src.x <= 0 || src.y <= 0 || !sizeFits(src) ||
      src.y > kMaxScaleImageSide / 2)
    return;
  FScaler = std::make_unique<CRing>(dst, src);
  const sBox box = fitBox(dst->size(), src, true);
  FScaled = FScaler->place(box);
  // A ring holds a shrinking walk only: an enlarged row would be read by many rows.
  if (FScaled && FScaler->rate.y < kFixOne) return;
  FStreamable = true;
  dst->PixelFill(bgColor);
  if (FScaled) {
    FScaler->makeRing();
    FNextDst = FScaler->dstBox.y;
  }
}

CFitRowScaler::~CFitRowScaler() = default;

void CFitRowScaler::averageReadyRows(Integer rowsIn) {
  const sBox& box = FScaler->dstBox;
  const fixp yLimit = FScaler->srcSize.y << 16;
  while (FNextDst < box.y + box.h) {
    const fixp y1 = std::min(wrapAdd(FSrcY, FScaler->rate.y), yLimit);
    const Integer last = std::max((y1 + 0xFFFF) >> 16, Integer(1)) - 1;
    if (last >= rowsIn) return;
    FScaler->averageRow(FNextDst, FSrcY);
    FSrcY = wrapAdd(FSrcY, FScaler->rate.y);
    ++FNextDst;
  }
}

sBGRA* CFitRowScaler::row(Integer y) {
  if (!FScaled) {
    FScaler->makeRing();
    return FScaler->slot(0);
  }
  averageReadyRows(y);
  return FScaler->slot(y);
}

bool CFitRowScaler::finish() {
  if (!FScaled) return false;
  averageReadyRows(FScaler->srcSize.y);
  return true;
}

std::unique_ptr<TMTC> makeScaledTMTC(const sSize* size, const TMTC* src, bool crop, bool fitAlways,
                                     Cardinal bgColor) {
  if (size == nullptr || !isImageEnable(src) || !sizeFits(src->size())) return nullptr;
  try {
    sBox box;
    if (fitAlways)
      fitBoxInSize(box, *size, src->size());
    else
      centerBoxInSize(box, *size, src->size());
    sSize imgSize = *size;
    if (crop) {
      imgSize = {box.w, box.h};
      box.x = 0;
      box.y = 0;
    }
    auto img = std::make_unique<TMTC>(&imgSize);
    if (!img->isEnable()) return nullptr;
    CScaleImageTMTC scaler(src, img.get());
    img->PixelFill(bgColor);
    const sBox sbox{0, 0, src->Width(), src->Height()};
    if (!scaler.scale(&sbox, &box)) return nullptr;
    return img;
  } catch (...) {
    return nullptr;
  }
}

bool resampleByteImage(PByte dst, const Byte* src, sSize dSize, sSize sSize, TPoint centre,
                       Single angle, Single scaleX, Single scaleY, Byte fill) {
  // Positions are 16.16: a larger side or centre would wrap and sample the wrong pixels.
  if (dst == nullptr || src == nullptr || !sizeFits(dSize) || !sizeFits(sSize)) return false;
  if (centre.x < -kMaxScaleImageSide || centre.x > kMaxScaleImageSide ||
      centre.y < -kMaxScaleImageSide || centre.y > kMaxScaleImageSide)
    return false;
  const fixp sinF = floatToFix(static_cast<Single>(std::sin(static_cast<double>(angle))));
  const fixp cosF = floatToFix(static_cast<Single>(std::cos(static_cast<double>(angle))));
  const fixp stepX = floatToFix(1.0f / scaleX);
  const fixp stepY = floatToFix(1.0f / scaleY);
  const fixp cx = centre.x * 0x10000, cy = centre.y * 0x10000;
  const fixp hx = dSize.x << 15, hy = dSize.y << 15;
  CScaleImageBYTE scaler(src, dst, sSize, dSize);
  // Sums of 16.16 values may leave 32 bits for far-off pixels; they wrap as the 32-bit
  // arithmetic does, and calcSrcRect then finds them outside the source.
  const Integer halfX = stepX / 2, halfY = stepY / 2;
  for (Integer i = 0; i < dSize.y; ++i) {
    const fixp v = (i << 16) + 0x8000 - hy;
    PByte row = dst + std::ptrdiff_t(i) * dSize.x;
    for (Integer j = 0; j < dSize.x; ++j) {
      const fixp u = (j << 16) + 0x8000 - hx;
      const fixp sx = wrapAdd(fixMul(wrapSub(fixMul(u, cosF), fixMul(v, sinF)), stepX), cx);
      const fixp sy = wrapAdd(fixMul(wrapAdd(fixMul(u, sinF), fixMul(v, cosF)), stepY), cy);
      sRect r{wrapSub(sx, halfX), wrapSub(sy, halfY), 0, 0};
      r.x1 = wrapAdd(r.x0, stepX);
      r.y1 = wrapAdd(r.y0, stepY);
      if (!scaler.calcSrcRect(row + j, &r)) row[j] = fill;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Display reduction

namespace {

const sBGRA kZeroPixel{0, 0, 0, 0};

// The destination pixels whose groups start inside src or one pixel before it: x from 0 while
// 2x - shift <= width - 1. Clips box (in destination pixels) to that range and to dst.
bool clipDisplayBox(const TTC* dst, const TTC* src, const sBox* box, Integer dx, Integer dy,
                    sRect& out) {
  if (box == nullptr || !isImageEnable(dst) || !isImageEnable(src)) return false;
  const Integer maxX = std::min(dst->Width(), (src->Width() - 1 + dx) / 2 + 1);
  const Integer maxY = std::min(dst->Height(), (src->Height() - 1 + dy) / 2 + 1);
  // 64-bit ends: a box near the Integer range must not wrap into the image.
  const std::int64_t x1 = std::int64_t(box->x) + box->w, y1 = std::int64_t(box->y) + box->h;
  out.x0 = std::max<Integer>(box->x, 0);
  out.y0 = std::max<Integer>(box->y, 0);
  out.x1 = static_cast<Integer>(std::min<std::int64_t>(x1, maxX));
  out.y1 = static_cast<Integer>(std::min<std::int64_t>(y1, maxY));
  return out.x0 < out.x1 && out.y0 < out.y1;
}

// A source sample, or the zero pixel one column or row outside.
const sBGRA* sampleAt(const TTC* src, Integer x, Integer y) {
  if (x < 0 || y < 0 || x >= src->Width() || y >= src->Height()) return &kZeroPixel;
  return src->seekPixel(x, y);
}

}  // namespace

void reduceTTCForDisplay(TTC* dst, const TTC* src, const sBox* box, bool alphaWeighted, bool shiftX,
                         bool shiftY) {
  const Integer dx = shiftX ? 1 : 0, dy = shiftY ? 1 : 0;
  sRect c;
  if (!clipDisplayBox(dst, src, box, dx, dy, c)) return;
  const fptrAverage2x2 rule = alphaWeighted ? average2x2Pixels : average2x2Colors;
  const Integer w = src->Width(), h = src->Height();
  // Columns whose whole group lies inside src take the stepping loop; the one or two border
  // columns (sample column -1 or w) go through sampleAt.
  const Integer inX0 = std::max(c.x0, dx);            // 2x - dx >= 0
  const Integer inX1 = std::min(c.x1, (w + dx) / 2);  // 2x - dx + 1 <= w - 1
  for (Integer y = c.y0; y < c.y1; ++y) {
    const Integer sy = 2 * y - dy;
    psBGRA d = dst->seekPixel(0, y);
    // A row outside src reads the zero pixel with a step of 0.
    const bool topIn = sy >= 0, botIn = sy + 1 < h;
    auto border = [&](Integer x) {
      const Integer sx = 2 * x - dx;
      rule(d + x, sampleAt(src, sx, sy), sampleAt(src, sx + 1, sy), sampleAt(src, sx, sy + 1),
           sampleAt(src, sx + 1, sy + 1));
    };
    Integer x = c.x0;
    for (; x < std::min(inX0, c.x1); ++x) border(x);
    if (x < inX1) {
      const Integer sx = 2 * x - dx;
      const sBGRA* t = topIn ? src->seekPixel(sx, sy) : &kZeroPixel;
      const sBGRA* b = botIn ? src->seekPixel(sx, sy + 1) : &kZeroPixel;
      const Integer tr = topIn ? 1 : 0, br = botIn ? 1 : 0;  // next pixel, or the zero pixel again
      for (; x < inX1; ++x, t += 2 * tr, b += 2 * br) rule(d + x, t, t + tr, b, b + br);
    }
    for (; x < c.x1; ++x) border(x);
  }
}

void reduceTTCForDisplayRef(TTC* dst, const TTC* src, const sBox* box, bool alphaWeighted,
                            bool shiftX, bool shiftY) {
  const Integer dx = shiftX ? 1 : 0, dy = shiftY ? 1 : 0;
  sRect c;
  if (!clipDisplayBox(dst, src, box, dx, dy, c)) return;
  const fptrAverage2x2 rule = alphaWeighted ? average2x2Pixels : average2x2Colors;
  for (Integer y = c.y0; y < c.y1; ++y) {
    for (Integer x = c.x0; x < c.x1; ++x) {
      const Integer sx = 2 * x - dx, sy = 2 * y - dy;
      rule(dst->seekPixel(x, y), sampleAt(src, sx, sy), sampleAt(src, sx + 1, sy),
           sampleAt(src, sx, sy + 1), sampleAt(src, sx + 1, sy + 1));
    }
  }
}

}  // namespace vg
