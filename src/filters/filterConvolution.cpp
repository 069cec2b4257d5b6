/*
 * Applies integer kernels to the destination rectangle, reading from flowTC and writing to
 * layerTC. applyConvolution weights colour by alpha and computes a new alpha; applyCustomMatrix
 * divides plain sums by a given divisor and computes colour alone. For each pixel with an effect
 * weight, both test whether the kernel box lies inside the image and choose the template form
 * without or with edge clamping. The two single-pixel functions use the clamped form throughout.
 */
#include "filters/filterConvolution.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/vtc.h"
#include "filters/filterPointOps.h"

namespace vg {
namespace {

using Sum = std::int64_t;

// Limits the 64-bit value before narrowing, so a large or negative sum saturates instead of
// wrapping.
Byte clampByte(Sum v) { return Byte(std::clamp<Sum>(v, 0, 255)); }

// The source pixel under a kernel entry; with AClamp the position is held inside the image.
template <bool AClamp>
const sBGRA* sourceAt(const TMTC* src, sSize size, Integer x, Integer y) {
  // Clamping repeats the edge pixels outward. The form without it depends on the caller having
  // checked kernelInside.
  if constexpr (AClamp) {
    x = std::clamp(x, 0, size.x - 1);
    y = std::clamp(y, 0, size.y - 1);
  }
  return src->seekPixel(x, y);
}

// The kernel box at (x, y) clipped to the image; false when nothing is left.
bool clippedKernel(sSize size, Integer x, Integer y, const sBox& box, sRect& out) {
  out = {x + box.x, y + box.y, x + box.x + box.w, y + box.y + box.h};
  out.x0 = std::max(out.x0, 0);
  out.y0 = std::max(out.y0, 0);
  out.x1 = std::min(out.x1, size.x);
  out.y1 = std::min(out.y1, size.y);
  return out.x0 < out.x1 && out.y0 < out.y1;
}

// Colour sums are weighted by alpha and divided by the alpha sum, so a fully transparent pixel
// adds no colour; alpha is divided by the weight sum. Two pixels of weight 1, one with red 200 and
// alpha 255, the other with alpha 0, give red 51000 / 255 = 200 and alpha 255 / 2 = 127, before
// the offset.
template <bool AClamp>
bool weightedAt(sBGRA& out, const TMTC* src, sSize size, Integer x, Integer y, const Integer* k,
                const sBox& box, Integer offset) {
  sRect clip;
  // A box entirely off the image fails even in the clamped form, and out is left unset.
  if (!clippedKernel(size, x, y, box, clip)) return false;
  Sum sr = 0, sg = 0, sb = 0, sa = 0, sk = 0;
  for (Integer j = 0; j < box.h; ++j) {
    const Integer* row = k + j * box.w;
    for (Integer i = 0; i < box.w; ++i) {
      const Integer w = row[i];
      if (w == 0) continue;
      const sBGRA* p = sourceAt<AClamp>(src, size, x + box.x + i, y + box.y + j);
      const Sum a = Sum(p->a) * w;
      sr += a * p->r;
      sg += a * p->g;
      sb += a * p->b;
      sa += a;
      sk += w;
    }
  }
  // Either sum can be zero, through transparent pixels or weights that cancel out, and both serve
  // as divisors.
  if (sa != 0 && sk != 0) {
    out.r = clampByte(sr / sa + offset);
    out.g = clampByte(sg / sa + offset);
    out.b = clampByte(sb / sa + offset);
    out.a = clampByte(sa / sk + offset);
  } else {
    // Falls back to the source pixel at the position, moved into the clipped box when the kernel
    // does not cover that position.
    const sBGRA* p =
        src->seekPixel(std::clamp(x, clip.x0, clip.x1 - 1), std::clamp(y, clip.y0, clip.y1 - 1));
    out.r = clampByte(Sum(p->r) + offset);
    out.g = clampByte(Sum(p->g) + offset);
    out.b = clampByte(Sum(p->b) + offset);
    out.a = clampByte(Sum(p->a) + offset);
  }
  return true;
}

// Alpha neither weights the sums nor is written: out.a keeps what the caller put there. The
// divisor must not be zero.
template <bool AClamp>
bool customAt(sBGRA& out, const TMTC* src, sSize size, Integer x, Integer y, const Integer* k,
              const sBox& box, Integer divisor, Integer offset) {
  sRect clip;
  if (!clippedKernel(size, x, y, box, clip)) return false;
  Sum sr = 0, sg = 0, sb = 0;
  for (Integer j = 0; j < box.h; ++j)
    for (Integer i = 0; i < box.w; ++i) {
      const Integer w = k[j * box.w + i];
      if (w == 0) continue;
      const sBGRA* p = sourceAt<AClamp>(src, size, x + box.x + i, y + box.y + j);
      sr += Sum(w) * p->r;
      sg += Sum(w) * p->g;
      sb += Sum(w) * p->b;
    }
  // The division truncates toward zero before the offset is added: a sum of -5 with divisor 2 and
  // offset 128 gives 126.
  out.r = clampByte(offset + sr / divisor);
  out.g = clampByte(offset + sg / divisor);
  out.b = clampByte(offset + sb / divisor);
  return true;
}

// The kernel box at (x, y) lies wholly inside the image.
bool kernelInside(sSize size, Integer x, Integer y, const sBox& box) {
  return x + box.x >= 0 && y + box.y >= 0 && x + box.x + box.w <= size.x &&
         y + box.y + box.h <= size.y;
}

sSize layerSize(const sFlt4Params* p) { return {p->layerTC->Width(), p->layerTC->Height()}; }

}  // namespace

// Cuts off zero rows and columns at the border, moving the origin so the weights keep their
// positions. A 5 by 5 box at (-2, -2) with weights just in its inner 3 by 3 becomes {-1, -1, 3,
// 3}. trimmed needs room for the full box, since nothing may be cut.
sBox trimKernel(const Integer* w, const sBox& box, Integer* trimmed) {
  // Starting values are reversed, so a kernel of zeros yields a width of x1 - x0 + 1 = -box.w and
  // is reported as empty.
  Integer x0 = box.w, y0 = box.h, x1 = -1, y1 = -1;
  for (Integer j = 0; j < box.h; ++j)
    for (Integer i = 0; i < box.w; ++i)
      if (w[j * box.w + i] != 0) {
        x0 = std::min(x0, i);
        x1 = std::max(x1, i);
        y0 = std::min(y0, j);
        y1 = std::max(y1, j);
      }
  const sBox out{box.x + x0, box.y + y0, x1 - x0 + 1, y1 - y0 + 1};
  if (out.w <= 0 || out.h <= 0) return {box.x, box.y, 0, 0};
  for (Integer j = 0; j < out.h; ++j)
    for (Integer i = 0; i < out.w; ++i) trimmed[j * out.w + i] = w[(y0 + j) * box.w + x0 + i];
  return out;
}

bool convolveWeightedAt(sBGRA& out, const TMTC* src, sSize size, Integer x, Integer y,
                        const Integer* k, const sBox& box, Integer offset) {
  return weightedAt<true>(out, src, size, x, y, k, box, offset);
}

bool convolveCustomAt(sBGRA& out, const TMTC* src, sSize size, Integer x, Integer y,
                      const Integer* k, const sBox& box, Integer divisor, Integer offset) {
  if (divisor == 0) return false;
  return customAt<true>(out, src, size, x, y, k, box, divisor, offset);
}

bool applyConvolution(sFlt4Params* p, const Integer* weights, const sBox& box, Integer offset) {
  if (!isValidFlt4Params(p)) return false;
  // Negative sizes are raised to 0 before the conversion to an unsigned type, where they would
  // become huge.
  std::vector<Integer> k(std::size_t(std::max(box.w, 0)) * std::size_t(std::max(box.h, 0)));
  const sBox t = box.w > 0 && box.h > 0 ? trimKernel(weights, box, k.data()) : sBox{};
  // An empty or all-zero kernel counts as success and leaves the layer unchanged.
  if (t.w <= 0 || t.h <= 0) return true;
  const sSize size = layerSize(p);
  const fptrPixelPut4core fnPut = filterPut(p->layerPrt);
  const sRect& r = p->dstRect;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      // Zero weight means the pixel is unaffected, so the costly kernel sum is skipped.
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      sBGRA c;
      const bool ok = kernelInside(size, x, y, t)
                          ? weightedAt<false>(c, p->flowTC, size, x, y, k.data(), t, offset)
                          : weightedAt<true>(c, p->flowTC, size, x, y, k.data(), t, offset);
      if (!ok) continue;
      if (psBGRA px = p->layerTC->seekPixelNC(x, y)) fnPut(px, c.word(), m);
    }
  return true;
}

bool applyCustomMatrix(sFlt4Params* p, const Integer* weights, const sBox& box, Integer divisor,
                       Integer offset) {
  if (!isValidFlt4Params(p) || divisor == 0) return false;
  const sSize size = layerSize(p);
  const sRect& r = p->dstRect;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      psBGRA px = p->layerTC->seekPixelNC(x, y);
      if (px == nullptr) continue;
      // Starts from the layer's pixel because customAt sets the three colours and leaves alpha as
      // it finds it.
      sBGRA c = *px;
      const bool ok = kernelInside(size, x, y, box)
                          ? customAt<false>(c, p->flowTC, size, x, y, weights, box, divisor, offset)
                          : customAt<true>(c, p->flowTC, size, x, y, weights, box, divisor, offset);
      if (ok) putPixelStd(px, c.word(), m);
    }
  return true;
}

}  // namespace vg
