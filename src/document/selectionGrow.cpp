// The octagon maximum and minimum of a selection image, and the placement of the grown or
// shrunk image so that it stays where it was on the paper.
#include "document/selectionGrow.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/blocks.h"
#include "core/dibCore.h"
#include "core/exUtils.h"
#include "core/vch.h"
#include "layers/maskData.h"

namespace vg {

namespace {

std::atomic<bool> gPlainGrow{false};

Byte growByteOp(bool AGrow, Byte a, Byte b) { return AGrow ? std::max(a, b) : std::min(a, b); }

// d[k] := op(a[k], b[k]) for k < n (d may be a or b).
void growOpRow2(bool AGrow, Byte* d, const Byte* a, const Byte* b, std::ptrdiff_t n) {
  std::ptrdiff_t k = 0;
#if defined(__SSE2__)
  auto ld = [](const Byte* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  if (AGrow)
    for (; k + 16 <= n; k += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_max_epu8(ld(a + k), ld(b + k)));
  else
    for (; k + 16 <= n; k += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_min_epu8(ld(a + k), ld(b + k)));
#endif
  for (; k < n; ++k) d[k] = growByteOp(AGrow, a[k], b[k]);
}

// d[k] := op(a[k], b[k], c[k]) for k < n.
void growOpRow3(bool AGrow, Byte* d, const Byte* a, const Byte* b, const Byte* c,
                std::ptrdiff_t n) {
  std::ptrdiff_t k = 0;
#if defined(__SSE2__)
  auto ld = [](const Byte* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  if (AGrow)
    for (; k + 16 <= n; k += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k),
                       _mm_max_epu8(_mm_max_epu8(ld(a + k), ld(b + k)), ld(c + k)));
  else
    for (; k + 16 <= n; k += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k),
                       _mm_min_epu8(_mm_min_epu8(ld(a + k), ld(b + k)), ld(c + k)));
#endif
  for (; k < n; ++k) d[k] = growByteOp(AGrow, growByteOp(AGrow, a[k], b[k]), c[k]);
}

// One output row of the 3 x 3 square (the octagon of radius 1) from rows a, b, c: the
// column extremes of 16 pixels stay in a register and their neighbours come in by byte shifts.
template <bool Grow>
void grow3x3Row(Byte* out, const Byte* a, const Byte* b, const Byte* c, Integer W) {
  auto op = [](Byte u, Byte v) { return Grow ? std::max(u, v) : std::min(u, v); };
  auto col = [&](Integer x) -> Byte { return x < 0 || x >= W ? 0 : op(op(a[x], b[x]), c[x]); };
  Integer x0 = 0;
#if defined(__SSE2__)
  if (W >= 32) {
    auto vop = [](__m128i u, __m128i v) { return Grow ? _mm_max_epu8(u, v) : _mm_min_epu8(u, v); };
    auto ld = [](const Byte* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
    auto colv = [&](Integer x) { return vop(vop(ld(a + x), ld(b + x)), ld(c + x)); };
    __m128i prev = _mm_setzero_si128(), cur = colv(0);
    for (; x0 + 32 <= W; x0 += 16) {
      const __m128i next = colv(x0 + 16);
      const __m128i left = _mm_or_si128(_mm_slli_si128(cur, 1), _mm_srli_si128(prev, 15));
      const __m128i right = _mm_or_si128(_mm_srli_si128(cur, 1), _mm_slli_si128(next, 15));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x0), vop(vop(left, cur), right));
      prev = cur;
      cur = next;
    }
  }
#endif
  for (; x0 < W; ++x0) out[x0] = op(op(col(x0 - 1), col(x0)), col(x0 + 1));
}

// The working buffers' bytes fit the image limit.
bool growBufferFits(std::int64_t ARows, std::int64_t AWidth) {
  return ARows >= 0 && AWidth >= 0 && ARows * AWidth <= kMaxImageBytes;
}

// The rows of an image in memory.
class CImageRows final : public IGrowRows {
 public:
  explicit CImageRows(const SGrowImage& AImg) : FImg(AImg) {
    width = AImg.width;
    height = AImg.height;
  }
  const Byte* row(Integer y) override { return FImg.data + y * FImg.stride; }

 private:
  SGrowImage FImg;
};

}  // namespace

Integer octagonHeight(Integer n, Integer d) {
  const Integer a = d < 0 ? -d : d;
  return std::min(n, n + (n + 1) / 2 - a);
}

void setPlainSelectionGrow(bool APlain) { gPlainGrow.store(APlain, std::memory_order_relaxed); }

bool growSelectionFast(const SGrowImage& ASrc, const SGrowImage& ADst, Integer n, bool AGrow) {
  CImageRows rows(ASrc);
  return growSelectionFast(rows, ADst, n, AGrow);
}

bool growSelectionPlain(const SGrowImage& ASrc, const SGrowImage& ADst, Integer n, bool AGrow) {
  CImageRows rows(ASrc);
  return growSelectionPlain(rows, ADst, n, AGrow);
}

bool growSelectionPasses(const SGrowImage& ASrc, const SGrowImage& ADst, Integer n, bool AGrow) {
  CImageRows rows(ASrc);
  return growSelectionPasses(rows, ADst, n, AGrow);
}

bool growSelectionFast(IGrowRows& ASrc, const SGrowImage& ADst, Integer n, bool AGrow) {
  const Integer W = ASrc.width, H = ASrc.height;
  if (n < 1 || W <= 0 || H <= 0) return W >= 0 && H >= 0 && n >= 1;
  if (n >= kGrowPassesFrom) return growSelectionPasses(ASrc, ADst, n, AGrow);
  const std::int64_t padded = std::int64_t(W) + 2 * std::int64_t(n);
  if (!growBufferFits(std::int64_t(n) + 3, padded) || !growBufferFits(n, W)) return false;
  if (n == 1) {
    const std::vector<Byte> zero(static_cast<std::size_t>(W), 0);
    auto row = [&](Integer y) { return y >= 0 && y < H ? ASrc.row(y) : zero.data(); };
    for (Integer y = 0; y < H; ++y)
      (AGrow ? grow3x3Row<true> : grow3x3Row<false>)(ADst.data + y * ADst.stride, row(y - 1),
                                                     row(y), row(y + 1), W);
    return true;
  }
  try {
    const std::size_t pw = static_cast<std::size_t>(padded);
    // Column extremes C_i (rows y - i .. y + i), i = 1 .. n, one padded row each (the pads stay
    // 0), and two padded rows for the band's window.
    std::vector<Byte> cols(pw * std::size_t(n + 2), 0);
    // Pairs P(k) = op(row k, row k + 1) for k = y .. y + n - 1, a ring of n rows.
    std::vector<Byte> pairs(std::size_t(W) * std::size_t(n), 0);
    std::vector<Byte> zero(static_cast<std::size_t>(W), 0);
    auto C = [&](Integer i) { return cols.data() + pw * std::size_t(i - 1) + n; };
    Byte* const band0 = cols.data() + pw * std::size_t(n);
    Byte* const band1 = band0 + pw;
    auto pairRow = [&](Integer k) {
      return pairs.data() + std::size_t(W) * std::size_t(((k % n) + n) % n);
    };
    auto row = [&](Integer y) { return y >= 0 && y < H ? ASrc.row(y) : zero.data(); };
    // Every offset |d| <= c has the full height n: one window of width 2c + 1 over C_n, taken
    // by doubling; the offsets beyond c have heights n + c - |d|, one row pair each.
    const Integer c = (n + 1) / 2, w = 2 * c + 1;
    Integer p = 1;
    while (p * 2 <= w) p *= 2;
    for (Integer k = -n; k < -1; ++k) std::memset(pairRow(k), 0, std::size_t(W));
    // From y = -n (every C_i of row -n - 1 covers rows above the image only: 0) the rows
    // y = -n .. -1 bring the extremes in without writing.
    for (Integer y = -n; y < H; ++y) {
      growOpRow2(AGrow, pairRow(y + n - 1), row(y + n - 1), row(y + n), W);
      // C_i := op(C_{i-1} of the last row, P(y + i - 1)), from the top down so that C_{i-1} is
      // still the last row's; C_0 of the last row is that row itself.
      for (Integer i = n; i >= 2; --i) growOpRow2(AGrow, C(i), C(i - 1), pairRow(y + i - 1), W);
      growOpRow2(AGrow, C(1), row(y - 1), pairRow(y), W);
      if (y < 0) continue;
      Byte* out = ADst.data + y * ADst.stride;
      // band0[j] := op over C_n[j .. j + q - 1], q doubling up to p, for j from -c.
      const Byte* m = C(n) - c;
      const std::ptrdiff_t span = std::ptrdiff_t(W) + 2 * c;
      Byte* dst = band0;
      for (Integer q = 1; q < p; q *= 2) {
        growOpRow2(AGrow, dst, m, m + q, span - 2 * q + 1);
        m = dst;
        dst = dst == band0 ? band1 : band0;
      }
      // The window x - c .. x + c is the two windows of p starting at x - c and x + c - p + 1.
      growOpRow2(AGrow, out, m, m + (w - p), W);
      for (Integer d = c + 1; d <= n; ++d) {
        const Byte* h = C(n + c - d);
        growOpRow3(AGrow, out, out, h + d, h - d, W);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool growSelectionPlain(IGrowRows& ASrc, const SGrowImage& ADst, Integer n, bool AGrow) {
  const Integer W = ASrc.width, H = ASrc.height;
  if (n < 1 || W <= 0 || H <= 0) return W >= 0 && H >= 0 && n >= 1;
  const std::int64_t padded = std::int64_t(W) + 2 * std::int64_t(n);
  if (!growBufferFits(std::int64_t(n) + 1, padded) || !growBufferFits(std::int64_t(n) + 1, W))
    return false;
  const Byte neutral = AGrow ? 0 : 255, bound = AGrow ? 255 : 0;
  auto better = [AGrow](Byte v, Byte best) { return AGrow ? v > best : v < best; };
  try {
    const std::size_t n1 = std::size_t(n) + 1;
    // The ring: ring[i] holds the image's row y + i.
    std::vector<Byte> ringBuf(n1 * std::size_t(W), 0);
    std::vector<Byte*> ring(n1);
    for (std::size_t i = 0; i < n1; ++i) ring[i] = ringBuf.data() + i * std::size_t(W);
    auto load = [&](Byte* dst, Integer y) {
      if (y >= 0 && y < H)
        std::memcpy(dst, ASrc.row(y), std::size_t(W));
      else
        std::memset(dst, 0, std::size_t(W));
    };
    for (Integer i = 1; i <= n; ++i) load(ring[std::size_t(i)], i - 1);
    // The column arrays C[x][0..n], x = -n .. W + n - 1 (the outer columns stay 0).
    std::vector<Byte> C(static_cast<std::size_t>(padded) * n1, 0);
    auto col = [&](Integer x) { return C.data() + std::size_t(x + n) * n1; };
    std::vector<Integer> h(static_cast<std::size_t>(2 * n + 1));
    for (Integer d = -n; d <= n; ++d) h[std::size_t(d + n)] = octagonHeight(n, d);
    auto at = [&](Integer x, Integer d) { return col(x + d)[h[std::size_t(d + n)]]; };
    for (Integer y = 0; y < H; ++y) {
      std::rotate(ring.begin(), ring.begin() + 1, ring.end());
      load(ring[std::size_t(n)], y + n);
      for (Integer x = 0; x < W; ++x) {
        Byte* c = col(x);
        for (Integer i = n; i >= 1; --i)
          c[i] = growByteOp(AGrow, growByteOp(AGrow, c[i - 1], ring[std::size_t(i - 1)][x]),
                            ring[std::size_t(i)][x]);
        c[0] = ring[0][x];
      }
      Byte* out = ADst.data + y * ADst.stride;
      // The tracked extreme and its offset.
      Byte val = AGrow ? at(0, -1) : neutral;
      Integer dstar = AGrow ? 1 : 0;
      for (Integer x = 0; x < W; ++x) {
        --dstar;
        if (dstar < 0) {
          // Every offset, from the right; ties keep the larger offset.
          val = at(x, n);
          dstar = n;
          for (Integer d = n - 1; d >= -n; --d)
            if (const Byte v = at(x, d); better(v, val)) {
              val = v;
              dstar = d;
            }
        } else if (val != bound) {
          // Only the right half can have improved (its heights grew).
          val = at(x, n);
          dstar = n;
          for (Integer d = n - 1; d >= 0; --d)
            if (const Byte v = at(x, d); better(v, val)) {
              val = v;
              dstar = d;
            }
        }
        out[x] = val;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

namespace {

// The working box's rows read from the selection's blocks a band of kGrowRowBand rows at a time
// (one walk of the blocks for the band) into a ring of bands as the kernels ask for them; the
// parts of the box off the image stay 0.
constexpr Integer kGrowRowBand = 64;

class CSelectionRows final : public IGrowRows {
 public:
  CSelectionRows(const CBlockVCH* AImage, std::int64_t ABoxX, std::int64_t ABoxY, Integer AWidth,
                 Integer AHeight)
      : FImage(AImage), FBoxX(ABoxX), FBoxY(ABoxY) {
    width = AWidth;
    height = AHeight;
  }
  // AWindow: how many consecutive rows the kernel holds at once.
  bool init(Integer AWindow) {
    try {
      FBands.resize(std::size_t(2 + AWindow / kGrowRowBand));
      FBandOf.assign(FBands.size(), -1);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (TChannel& c : FBands) {
      if (!c.Resize(width, kGrowRowBand)) return false;
      c.PixelFill(0);
    }
    // The image columns the box covers, and where they start in a row.
    const std::int64_t x0 = std::max<std::int64_t>(FBoxX, 0);
    const std::int64_t x1 = std::min<std::int64_t>(FBoxX + width, FImage->Width());
    FPartX = Integer(x0);
    FPartW = Integer(std::max<std::int64_t>(x1 - x0, 0));
    FAtX = Integer(x0 - FBoxX);
    return true;
  }
  const Byte* row(Integer y) override {
    const Integer b = y / kGrowRowBand, y0 = b * kGrowRowBand;
    const std::size_t k = std::size_t(b) % FBands.size();
    TChannel& c = FBands[k];
    if (FBandOf[k] != b) {
      FBandOf[k] = b;
      const Integer rows = std::min(kGrowRowBand, height - y0);
      // The band's rows on the image: r0 .. r1 - 1; the others 0.
      const std::int64_t iy0 = FBoxY + y0;
      const Integer r0 = Integer(std::clamp<std::int64_t>(-iy0, 0, rows));
      const Integer r1 = Integer(std::clamp<std::int64_t>(FImage->Height() - iy0, r0, rows));
      if (r0 > 0) c.fillBox(0, 0, width, r0, 0);
      if (r1 < rows) c.fillBox(0, r1, width, rows - r1, 0);
      if (r1 > r0 && FPartW > 0) {
        TPoint at{FAtX, r0};
        sBox part{FPartX, Integer(iy0 + r0), FPartW, r1 - r0};
        FImage->copyTo(&c, &at, &part, false);
      }
    }
    return static_cast<const Byte*>(c.seek(0, y - y0));
  }

 private:
  const CBlockVCH* FImage;
  std::int64_t FBoxX, FBoxY;
  Integer FPartX = 0, FPartW = 0, FAtX = 0;
  std::vector<TChannel> FBands;
  std::vector<Integer> FBandOf;
};

// Clears the outer box of the channel but for the inner box (inside it).
void clearOutside(TChannel& AChannel, const sBox& AOuter, const sBox& AInner) {
  const Integer x0 = AOuter.x, y0 = AOuter.y, x1 = AOuter.x + AOuter.w, y1 = AOuter.y + AOuter.h;
  const Integer ix1 = AInner.x + AInner.w, iy1 = AInner.y + AInner.h;
  if (AInner.y > y0) AChannel.fillBox(x0, y0, AOuter.w, AInner.y - y0, 0);
  if (iy1 < y1) AChannel.fillBox(x0, iy1, AOuter.w, y1 - iy1, 0);
  if (AInner.x > x0) AChannel.fillBox(x0, AInner.y, AInner.x - x0, AInner.h, 0);
  if (ix1 < x1) AChannel.fillBox(ix1, AInner.y, x1 - ix1, AInner.h, 0);
}

// The selection image under the box, placed in the destination at the box's place (parts off
// the image 0), filtered there by the window passes.
bool growInPlace(TChannel& ADst, const CBlockVCH* S, std::int64_t ABoxX, std::int64_t ABoxY,
                 const sBox& APlace, Integer n, bool AGrow) {
  const std::int64_t x0 = std::max<std::int64_t>(ABoxX, 0), y0 = std::max<std::int64_t>(ABoxY, 0);
  const std::int64_t x1 = std::min<std::int64_t>(ABoxX + APlace.w, S->Width());
  const std::int64_t y1 = std::min<std::int64_t>(ABoxY + APlace.h, S->Height());
  if (x0 < x1 && y0 < y1) {
    sBox part{Integer(x0), Integer(y0), Integer(x1 - x0), Integer(y1 - y0)};
    TPoint at{APlace.x + Integer(x0 - ABoxX), APlace.y + Integer(y0 - ABoxY)};
    clearOutside(ADst, APlace, {at.x, at.y, part.w, part.h});
    if (!S->copyTo(&ADst, &at, &part, false)) return false;
  } else {
    ADst.fillBox(APlace.x, APlace.y, APlace.w, APlace.h, 0);
  }
  const SGrowImage img{static_cast<Byte*>(ADst.seek(APlace.x, APlace.y)), APlace.w, APlace.h,
                       -std::ptrdiff_t(ADst.Width())};
  return growSelectionPassesInPlace(img, n, AGrow);
}

bool growChannel(TChannel& ADst, const CMaskData* AMask, Integer n, bool AGrow, TPoint& AViewPos) {
  if (n < 1 || n > kMaxSelectionGrowCount || !maskHasImage(AMask)) return false;
  const CBlockVCH* S = AMask->Image();
  const Integer SW = S->Width(), SH = S->Height();
  sRect R;
  if (!S->findRect(&R)) R = {0, 0, SW, SH};
  // The working box in the image's coordinates (64 bits: a grow may pass 32).
  const std::int64_t m = AGrow ? n : 0;
  const std::int64_t bx = R.x0 - m, by = R.y0 - m;
  const std::int64_t bw = rectW(R) + 2 * m, bh = rectH(R) + 2 * m;
  const std::int64_t dw = std::max<std::int64_t>(SW, bw), dh = std::max<std::int64_t>(SH, bh);
  constexpr std::int64_t kMax = std::numeric_limits<Integer>::max();
  if (dw > kMax || dh > kMax || !growBufferFits(bh, bw) || !growBufferFits(dh, dw)) return false;
  // No selection image holds a larger side: the result could not be kept, so nothing is worked.
  if (dw > kMaxBlockImageSide || dh > kMaxBlockImageSide) return false;
  const Integer BW = Integer(bw), BH = Integer(bh), DW = Integer(dw), DH = Integer(dh);
  // The box's place in the destination and the destination's view position.
  const std::int64_t ox = bx < 0 ? 0 : bx + bw > dw ? dw - bw : bx;
  const std::int64_t oy = by < 0 ? 0 : by + bh > dh ? dh - bh : by;
  const TPoint vp = AMask->viewPos();
  const std::int64_t vx = ox - bx + vp.x, vy = oy - by + vp.y;
  if (vx > kMax || vy > kMax || vx < -kMax || vy < -kMax) return false;
  if (!ADst.Resize(DW, DH)) return false;
  const sBox place{Integer(ox), Integer(oy), BW, BH};
  clearOutside(ADst, {0, 0, DW, DH}, place);
  // Shrinking by at least the box's height reaches a row outside it from every pixel (the
  // window covers n rows above and below): nothing is left, whatever the rows hold. The
  // kernels would take (height + n) * n row passes to find that.
  if (!AGrow && n >= BH) {
    ADst.fillBox(Integer(ox), Integer(oy), BW, BH, 0);
    AViewPos = {Integer(vx), Integer(vy)};
    return true;
  }
  const bool plain = gPlainGrow.load(std::memory_order_relaxed);
  if (!plain && n >= kGrowPassesFrom) {
    if (!growInPlace(ADst, S, bx, by, place, n, AGrow)) return false;
    AViewPos = {Integer(vx), Integer(vy)};
    return true;
  }
  CSelectionRows src(S, bx, by, BW, BH);
  // The plain kernel asks every row once, the fast one holds n + 2 at a time.
  const Integer window = plain ? 1 : n + 2;
  if (!growBufferFits(std::int64_t(window) + 2 * kGrowRowBand, BW) || !src.init(window))
    return false;
  const SGrowImage dst{static_cast<Byte*>(ADst.seek(Integer(ox), Integer(oy))), BW, BH,
                       -std::ptrdiff_t(DW)};
  const bool ok =
      plain ? growSelectionPlain(src, dst, n, AGrow) : growSelectionFast(src, dst, n, AGrow);
  if (!ok) return false;
  AViewPos = {Integer(vx), Integer(vy)};
  return true;
}

}  // namespace

bool expandSelectionChannel(TChannel& ADst, const CMaskData* AMask, Integer n, Integer,
                            TPoint& AViewPos) {
  return growChannel(ADst, AMask, n, true, AViewPos);
}

bool contractSelectionChannel(TChannel& ADst, const CMaskData* AMask, Integer n, Integer,
                              TPoint& AViewPos) {
  return growChannel(ADst, AMask, n, false, AViewPos);
}

}  // namespace vg
