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

#include "core/exUtils.h"
#include "core/dibCore.h"
#include "core/exUtils.h"
#include "core/vch.h"
#include "layers/maskData.h"

namespace vg {

namespace {

std::atomic<bool> gPlainGrow{false};

Byte growByteOp(bool AGrow, Byte a, Byte b) { return AGrow ? std::max(a, b) : std::min(a, b); }

// d[k] := op(d[k], a[k]) for k < n.
void growOpRow(bool AGrow, Byte* d, const Byte* a, std::ptrdiff_t n) {
  std::ptrdiff_t k = 0;
#if defined(__SSE2__)
  if (AGrow)
    for (; k + 16 <= n; k += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_max_epu8(x, y));
    }
  else
    for (; k + 16 <= n; k += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_min_epu8(x, y));
    }
#endif
  for (; k < n; ++k) d[k] = growByteOp(AGrow, d[k], a[k]);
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

// The working buffers' bytes fit the image limit.
bool growBufferFits(std::int64_t ARows, std::int64_t AWidth) {
  return ARows >= 0 && AWidth >= 0 && ARows * AWidth <= kMaxImageBytes;
}

const Byte* growRowOf(const SGrowImage& AImg, Integer y, const Byte* AZero) {
  return y >= 0 && y < AImg.height ? AImg.data + y * AImg.stride : AZero;
}

}  // namespace

Integer octagonHeight(Integer n, Integer d) {
  const Integer a = d < 0 ? -d : d;
  return std::min(n, n + (n + 1) / 2 - a);
}

void setPlainSelectionGrow(bool APlain) { gPlainGrow.store(APlain, std::memory_order_relaxed); }

bool growSelectionFast(const SGrowImage& ASrc, const SGrowImage& ADst, Integer n, bool AGrow) {
  const Integer W = ASrc.width, H = ASrc.height;
  if (n < 1 || W <= 0 || H <= 0) return W >= 0 && H >= 0 && n >= 1;
  const std::int64_t padded = std::int64_t(W) + 2 * std::int64_t(n);
  if (!growBufferFits(std::int64_t(n) + 2, padded)) return false;
  try {
    const std::size_t pw = static_cast<std::size_t>(padded);
    // Column extremes C_i (rows y - i .. y + i), one padded row each, and a zero row.
    std::vector<Byte> cols(pw * std::size_t(n + 1), 0);
    std::vector<Byte> zero(static_cast<std::size_t>(W), 0);
    std::vector<Integer> heights(static_cast<std::size_t>(2 * n + 1));
    for (Integer d = -n; d <= n; ++d) heights[std::size_t(d + n)] = octagonHeight(n, d);
    auto C = [&](Integer i) { return cols.data() + pw * std::size_t(i); };
    // From y = -n - 1 (every C_i covers rows above the image only: 0) the rows y = -n .. -1
    // bring the sums in without writing.
    for (Integer y = -n; y < H; ++y) {
      // C_i := op(C_{i-1} of the last row, rows y + i - 1 and y + i), from the top down so
      // that C_{i-1} is still the last row's.
      for (Integer i = n; i >= 1; --i)
        growOpRow3(AGrow, C(i) + n, C(i - 1) + n, growRowOf(ASrc, y + i - 1, zero.data()),
                   growRowOf(ASrc, y + i, zero.data()), W);
      std::memcpy(C(0) + n, growRowOf(ASrc, y, zero.data()), std::size_t(W));
      if (y < 0) continue;
      Byte* out = ADst.data + y * ADst.stride;
      std::memcpy(out, C(heights[0]), std::size_t(W));
      for (Integer d = -n + 1; d <= n; ++d)
        growOpRow(AGrow, out, C(heights[std::size_t(d + n)]) + (d + n), W);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool growSelectionPlain(const SGrowImage& ASrc, const SGrowImage& ADst, Integer n, bool AGrow) {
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
        std::memcpy(dst, ASrc.data + y * ASrc.stride, std::size_t(W));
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
  const Integer BW = Integer(bw), BH = Integer(bh), DW = Integer(dw), DH = Integer(dh);
  // The box's place in the destination and the destination's view position.
  const std::int64_t ox = bx < 0 ? 0 : bx + bw > dw ? dw - bw : bx;
  const std::int64_t oy = by < 0 ? 0 : by + bh > dh ? dh - bh : by;
  const TPoint vp = AMask->viewPos();
  const std::int64_t vx = ox - bx + vp.x, vy = oy - by + vp.y;
  if (vx > kMax || vy > kMax || vx < -kMax || vy < -kMax) return false;
  TChannel T;
  if (!T.Resize(BW, BH) || !ADst.Resize(DW, DH)) return false;
  T.PixelFill(0);
  TPoint at{Integer(std::max<std::int64_t>(-bx, 0)), Integer(std::max<std::int64_t>(-by, 0))};
  sBox part{Integer(std::max<std::int64_t>(bx, 0)), Integer(std::max<std::int64_t>(by, 0)), BW, BH};
  S->copyTo(&T, &at, &part, false);
  ADst.PixelFill(0);
  const SGrowImage src{static_cast<Byte*>(T.seek(0, 0)), BW, BH, -std::ptrdiff_t(BW)};
  const SGrowImage dst{static_cast<Byte*>(ADst.seek(Integer(ox), Integer(oy))), BW, BH,
                       -std::ptrdiff_t(DW)};
  const bool ok = gPlainGrow.load(std::memory_order_relaxed)
                      ? growSelectionPlain(src, dst, n, AGrow)
                      : growSelectionFast(src, dst, n, AGrow);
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
