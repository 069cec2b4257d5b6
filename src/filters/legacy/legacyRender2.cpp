/*
 * Paints two generated patterns over a layer: coloured square or triangle tiles, and a two-colour
 * cloud texture. Both kernels take the work rectangle first, and a size or scale that asks for no
 * pattern copies the working copy back instead. Otherwise a small channel is built once and
 * stamped repeatedly, each stamp checking the selection weight and choosing its blend by the
 * layer's transparency lock. The cloud tile is summed from six random octaves and then blurred.
 * One random state runs through all octaves, so the order of the draws decides the pixels.
 */
#include "filters/legacy/legacyRender2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/channel.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "document/layerMaskedRect.h"
#include "filters/filterHelpers.h"
#include "filters/legacy/legacyKernels1.h"
#include "filters/legacy/legacyKernels2.h"
#include "filters/legacy/legacyMath.h"
#include "layers/layerData.h"

namespace vg {
namespace {

// Ceil of a quotient of positive values: Trunc plus 1 when a fraction remains.
Integer legacyCeil(double v) {
  const Integer t = legacyTrunc(v);
  return double(t) < v ? t + 1 : t;
}

bool legacyRenderRect(const CLayerData& ALayer, const CMaskData* ASelection, sRect& r) {
  return getLayerMaskedRect(&ALayer, ASelection, r);
}

bool legacyRestore2(const CBlockVMTC& ACopy, CLayerData& ALayer) {
  return ALayer.Image()->copyArea(const_cast<CBlockVMTC*>(&ACopy));
}

// The cloud octaves: the divisor of the tile side for the cells (0: one cell per pixel) and the
// factor of the amplitude (0: the fixed 0.125 of the last octave).
struct SCloudOctave2 {
  // With a tile side of 256 the six rows give 4, 8, 16, 32, 85 and 256 cells.
  double divisor;
  double factor;
};
// clang-format off
constexpr SCloudOctave2 kCloudOctaves2[6] = {
  {64.0, 0.5},
  {32.0, 0.3333333333333333},
  {16.0, 0.25},
  {8.0, 0.125},
  {3.0, 0.08333333333333333},
  {0.0, 0.0},
};
// clang-format on

}  // namespace

// The points are rounded and moved one pixel right and down, so the mask needs a margin of 2 in
// each direction. tileKernel2 takes the 1 off again when it places the mask.
void drawTriangleChannel(TChannel& AMask, TPointF p0, TPointF p1, TPointF p2) {
  TPoint pts[4];
  const TPointF in[3] = {p0, p1, p2};
  for (Integer i = 0; i < 3; ++i) {
    const TPoint p = roundFPos(in[i]);
    pts[i] = {p.x + 1, p.y + 1};
  }
  AMask.fillBox(0, 0, AMask.Width(), AMask.Height(), 0);
  AMask.DrawPolygon(pts, 3);
}

// Stamps AMask with its top left at (px, py), which may be negative: px = -5 starts at mask column
// 5. The selection only decides whether a pixel is drawn; its weight does not scale the coverage.
void stampChannel(CBlockVMTC& AImage, const TChannel& AMask, Integer px, Integer py, Cardinal c,
                  const SLegacySelection& ASelection, bool AProtect) {
  // Only the part of the mask over the layer can be drawn.
  const Integer i0 = std::max(0, -py), j0 = std::max(0, -px);
  const Integer i1 = std::min(AMask.Height(), AImage.Height() - py);
  const Integer j1 = std::min(AMask.Width(), AImage.Width() - px);
  const Cardinal alpha = c >> 24;
  for (Integer i = i0; i < i1; ++i)
    for (Integer j = j0; j < j1; ++j) {
      const Integer x = px + j, y = py + i;
      if (ASelection.mask != nullptr && ASelection.weight(x, y) == 0) continue;
      // The smaller of mask and colour alpha, not their product: mask 255 with alpha 128 gives
      // 128.
      const Cardinal cover = std::min(AMask.getColor(j, i), alpha);
      psBGRA p = AImage.seekPixel(x, y);
      if (p == nullptr) continue;
      if (AProtect)
        blendPixelBySourceAlpha(p, c, cover);
      else
        blendPixelAlphaOver(p, c, cover);
    }
}

// Size 0 restores the working copy, while a negative size is refused with nothing drawn.
bool tileKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 const SFltTile2& ARecord) {
  // Counts outside 1 ... 3 would divide by zero or read past the colours.
  if (ARecord.colorCount < 1 || ARecord.colorCount > 3) return false;
  sRect work;
  if (!legacyRenderRect(ALayer, ASelection, work)) return false;
  if (ARecord.size == 0) return legacyRestore2(ACopy, ALayer);
  if (ARecord.size < 0) return false;
  CBlockVMTC& img = *ALayer.Image();
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  const bool protect = ALayer.MaskProtected();
  const Integer size = ARecord.size;
  if (ARecord.shape == 0) {
    // Counted from 0 to the far edge although the stamping starts at x0, so the tiles always reach
    // x1; those past the image are clipped. With x1 = 100 and size 30 there are 4.
    const Integer nx = legacyCeil(double(work.x1) / size), ny = legacyCeil(double(work.y1) / size);
    // The square mask is 255 all over; only its part over the layer is made.
    TChannel mask(std::min(size, img.Width() + 1), std::min(size, img.Height() + 1));
    mask.PixelFill(255);
    // The colour index moves on by one per row as well as per column, so two colours give a
    // chessboard.
    for (Integer j = 0; j < ny; ++j)
      for (Integer k = 0; k < nx; ++k)
        stampChannel(img, mask, work.x0 + k * size, work.y0 + j * size,
                     ARecord.colors[(j + k) % ARecord.colorCount].word(), sel, protect);
    return true;
  }
  const double half = size / 2.0;
  // The height of an equilateral triangle: size 20 gives half 10, a height of 17.32 and rows 17
  // pixels apart.
  const double hgt = half * std::sqrt(3.0);
  const Integer T = legacyTrunc(half);
  const Integer ch = std::max(1, legacyTrunc(hgt));
  // Size 1 gives T = 0, which would divide by zero in the column count below.
  if (T < 1 || std::int64_t(2 * T + 2) * (ch + 2) > kLegacyTileMaskLimit) return false;
  Integer nx = legacyCeil(double(work.x1) / T) + 1;
  const Integer ny = legacyCeil(double(work.y1) / ch);
  TChannel up(2 * T + 2, ch + 2), down(2 * T + 2, ch + 2);
  const Single s = Single(size), h = Single(hgt);
  drawTriangleChannel(up, {s / 2, 0}, {0, h}, {s, h});
  drawTriangleChannel(down, {0, 0}, {s / 2, h}, {s, 0});
  const Integer rowStep = legacyTrunc(hgt);
  for (Integer j = 0; j < ny; ++j) {
    const bool odd = (j & 1) != 0;
    if (odd) ++nx;
    const Integer y = work.y0 + j * rowStep - 1;
    // Neighbours are half a side apart and alternate between up and down. An odd row starts one T
    // further left, so at the same x it has the opposite triangle to an even row. The colour
    // follows k alone: with two colours, every up triangle gets the first and every down triangle
    // the second.
    for (Integer k = 0; k < nx; ++k) {
      const Integer x = (odd ? work.x0 - 2 * T : work.x0 - T) + k * T - 1;
      stampChannel(img, (k & 1) == 0 ? up : down, x, y,
                   ARecord.colors[k % ARecord.colorCount].word(), sel, protect);
    }
  }
  return true;
}

bool filterTile2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 const SFltTile2& ARecord) {
  return tileKernel2(ACopy, ALayer, ASelection, ARecord);
}

// Eases from 0 at t = 0 through about 0.5 at t = 0.5 to about 1 at t = 1. The digits of the
// constant feed truncated table entries, so changing them can change pixels.
double cosineWeight(double t) { return (1.0 - std::cos(t * 3.1415927)) * 0.5; }

// One draw per cell, row by row; another loop order would give a different texture for the same
// seed.
void fillRandomChannel(TChannel& AChannel, SRand& ARandom) {
  for (Integer y = 0; y < AChannel.Height(); ++y)
    for (Integer x = 0; x < AChannel.Width(); ++x) *AChannel.at(x, y) = Byte(nextRand(ARandom));
}

void cosineUpscale(const TChannel& ASource, TChannel& ADest, Integer tw, Integer th) {
  Integer cw[256];
  // Entries run from 0 to 255 (128 at the middle), so the unsigned 255 - wx below cannot wrap.
  for (Integer i = 0; i < 256; ++i) cw[i] = legacyTrunc(cosineWeight(i / 256.0) * 256);
  const Integer sw = ASource.Width(), sh = ASource.Height();
  // Source cells per destination pixel in 16.16: 4 cells over 256 pixels give 1024, so one cell
  // spans 64 pixels.
  const Integer sx = legacyTrunc(double(sw) / tw * 65536),
                sy = legacyTrunc(double(sh) / th * 65536);
  Integer fy = 0;
  for (Integer r = 0; r < th; ++r, fy = wrapAdd(fy, sy)) {
    Integer fx = 0;
    const Integer iy = fy >> 16;
    const Cardinal wy = Cardinal(cw[(fy >> 8) & 255]);
    // The cell after the last is the first again, which lets the finished tile repeat without a
    // seam.
    const Integer y0 = modPositive(iy, sh), y1 = modPositive(iy + 1, sh);
    for (Integer c = 0; c < tw; ++c, fx = wrapAdd(fx, sx)) {
      const Integer ix = fx >> 16;
      const Cardinal wx = Cardinal(cw[(fx >> 8) & 255]);
      const Integer x0 = modPositive(ix, sw), x1 = modPositive(ix + 1, sw);
      // Starts from the right cell and mixes in the left by 255 - wx, so a fraction of 0 gives the
      // left cell its full weight. The rows are then mixed the other way round, from top to bottom
      // by wy.
      Byte top = Byte(ASource.getColor(x1, y0));
      lerpByteInPlace(&top, ASource.getColor(x0, y0), 255 - wx);
      Byte bottom = Byte(ASource.getColor(x1, y1));
      lerpByteInPlace(&bottom, ASource.getColor(x0, y1), 255 - wx);
      lerpByteInPlace(&top, bottom, wy);
      *ADest.at(c, r) = top;
    }
  }
}

// Adds the noise as a signed offset around 128. Amplitude 0.5 gives a = 127; noise 255 on a sum of
// 128 adds 127 * 127 / 255 = 63.25 and stores 191. The clamp acts after each octave, so the order
// of the octaves can matter.
void addNoiseOctave(const TChannel& ANoise, TChannel& ASum, Single AAmplitude, Integer tw,
                    Integer th) {
  const Integer a = legacyTrunc(Single(AAmplitude * 255.0f));
  for (Integer y = 0; y < th; ++y)
    for (Integer x = 0; x < tw; ++x) {
      PByte s = ASum.at(x, y);
      const Integer n = Integer(ANoise.getColor(x, y)) - 128;
      const double v = double(Integer(*s) - 128) + double(wrapMul(a, n)) / 255.0 + 128.0;
      *s = Byte(legacyClampByte(legacyTrunc64(v)));
    }
}

namespace {

// One pass of gaussBlurChannel2 along rows (AVertical false) or columns, from ASource into
// ADest over the whole channel.
void cloudBlurPass2(const TChannel& ASource, TChannel& ADest, const std::vector<Single>& AKernel,
                    Integer ARadius, bool AWrap, bool AVertical) {
  const Integer W = ASource.Width(), H = ASource.Height();
  const Integer len = AVertical ? H : W;
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x) {
      double sW = 0, sV = 0, n = 0, sWV = 0, sWVV = 0;
      const Integer at = AVertical ? y : x;
      for (Integer j = -ARadius; j <= ARadius; ++j) {
        // The kernel's centre tap lies at len / 2, so k and pos move together. Wrapping folds both
        // back into range; otherwise a tap outside either range is left out.
        Integer k = len / 2 + j, pos = at + j;
        if (AWrap) {
          k = modPositive(k, len);
          pos = modPositive(pos, len);
        } else if (k < 0 || k >= len || pos < 0 || pos >= len) {
          continue;
        }
        const double t = AKernel[std::size_t(k)];
        const double v = AVertical ? ASource.getColor(x, pos) : ASource.getColor(pos, y);
        sW += t;
        sV += v;
        n += 1;
        sWV += t * v;
        sWVV += t * v * v;
      }
      // Each value is weighted by itself as well as by the kernel, which favours bright pixels:
      // 100 and 200 under equal taps give 50000 / 300, stored as 166, not 150. Dividing by sWV
      // also makes up for taps left out. Where all values are 0 nothing is written, and ADest
      // keeps what it held.
      if (sW != 0 && sV != 0 && n != 0) *ADest.at(x, y) = Byte(legacyTrunc(sWVV / sWV));
    }
}

}  // namespace

// Columns first, then rows, with a byte channel between; the truncation there means that swapping
// the passes could change results. ADest must be at least as large as ASource.
bool gaussBlurChannel2(const TChannel& ASource, TChannel& ADest, Single ASigma, bool AWrap) {
  const Integer W = ASource.Width(), H = ASource.Height();
  std::vector<Single> kx, ky;
  Integer rx = 0, ry = 0;
  makeGaussKernelsFloat(kx, ky, ASigma, W, H, rx, ry);
  TChannel temp(W, H);
  if (!temp.isEnable() && W * H != 0) return false;
  cloudBlurPass2(ASource, temp, ky, ry, AWrap, true);
  cloudBlurPass2(temp, ADest, kx, rx, AWrap, false);
  return true;
}

// ASum must come in filled with 128, the zero level of the octaves. ANoise is scratch for each
// octave and holds the blurred result only at the end.
void makeCloudNoise(TChannel& ANoise, TChannel& ASum, SRand& ARandom, Single AAmplitude, Integer tw,
                    Integer th) {
  for (const SCloudOctave2& o : kCloudOctaves2) {
    // At least one cell, since a tile side smaller than the divisor would truncate to 0.
    const Integer cw = o.divisor == 0 ? std::max(1, tw) : std::max(1, legacyTrunc(tw / o.divisor));
    const Integer ch = o.divisor == 0 ? std::max(1, th) : std::max(1, legacyTrunc(th / o.divisor));
    TChannel cells(cw, ch);
    fillRandomChannel(cells, ARandom);
    cosineUpscale(cells, ANoise, tw, th);
    const Single amp = o.factor == 0 ? 0.125f : Single(AAmplitude * o.factor);
    addNoiseOctave(ANoise, ASum, amp, tw, th);
  }
  // Wraps so that the blur keeps opposite edges of the tile matching.
  gaussBlurChannel2(ASum, ANoise, 1.5f, true);
}

void stampNoiseTile(CBlockVMTC& AImage, const TChannel& ANoise, Integer px, Integer py,
                    const SFltRock2& ARecord, Integer ABand, const SLegacySelection& ASelection,
                    bool AProtect) {
  const Integer half = ABand / 2;
  const Integer W = AImage.Width(), H = AImage.Height();
  const Cardinal c0 = ARecord.color0.word(), c1 = ARecord.color1.word();
  for (Integer i = 0; i < ANoise.Height(); ++i) {
    const Integer y = py + i;
    if (y < 0 || y > H) continue;
    for (Integer j = 0; j < ANoise.Width(); ++j) {
      const Integer x = px + j;
      if (x < 0 || x > W) continue;
      if (ASelection.weight(x, y) == 0) continue;
      const Integer v = Integer(ANoise.getColor(j, i));
      Cardinal m;
      if (ABand < 0) {
        m = Cardinal(v);
      } else {
        const Integer d = v - 128;
        // Coverage grows with the distance from mid-grey: band 100 gives half = 50, and a value of
        // 138 or 118 gives 10 * 255 / 50 = 51. A band of 0 or 1 makes half 0, the test fails and
        // the division is never reached.
        m = (-half < d && d < half) ? Cardinal(legacyTrunc(std::abs(d) * 255.0 / half)) : 255;
      }
      psBGRA p = AImage.seekPixel(x, y);
      if (p == nullptr) continue;
      if (AProtect) {
        // color1 goes down at full coverage before color0 is laid over it by m, so color1 shows
        // where m is low; the order must stay.
        putPixelStd(p, c1, 255);
        putPixelStd(p, c0, m);
      } else {
        blendPixelAlphaOver(p, c1, 255);
        blendPixelAlphaOver(p, c0, m);
      }
    }
  }
}

bool rockKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 const SFltRock2& ARecord, Integer ABand) {
  sRect work;
  if (!legacyRenderRect(ALayer, ASelection, work)) return false;
  if (ARecord.scale <= 0) return legacyRestore2(ACopy, ALayer);
  CBlockVMTC& img = *ALayer.Image();
  const Integer tw = std::min(ARecord.width, img.Width());
  const Integer th = std::min(ARecord.height, img.Height());
  // An empty noise tile would stamp without end.
  if (tw <= 0 || th <= 0) return false;
  // The same scale is ten times weaker with a band: 5 gives an amplitude of 0.5 without one and
  // 0.05 with one.
  const double divisor = ABand < 0 ? 10 : 100;
  SRand random;
  initRand(random, ARecord.seed, 0, 255);
  TChannel sum(tw, th), noise(tw, th);
  if (!sum.isEnable() || !noise.isEnable()) return false;
  sum.PixelFill(128);
  makeCloudNoise(noise, sum, random, Single(ARecord.scale / divisor), tw, th);
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  const bool protect = ALayer.MaskProtected();
  // Rounded up: x1 = 100 with tw = 64 gives 2 columns. Columns start at the image's left edge but
  // rows at work.y0, so only a change of y0 shifts the texture.
  const Integer ny = (work.y1 + th - 1) / th, nx = (work.x1 + tw - 1) / tw;
  for (Integer j = 0; j < ny; ++j)
    for (Integer k = 0; k < nx; ++k)
      stampNoiseTile(img, noise, k * tw, work.y0 + j * th, ARecord, ABand, sel, protect);
  return true;
}

bool filterRock2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 const SFltRock2& ARecord) {
  return rockKernel2(ACopy, ALayer, ASelection, ARecord, -1);
}

// A negative ABand gives the same result as filterRock2.
bool filterRockBand2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                     const SFltRock2& ARecord, Integer ABand) {
  return rockKernel2(ACopy, ALayer, ASelection, ARecord, ABand);
}

}  // namespace vg
