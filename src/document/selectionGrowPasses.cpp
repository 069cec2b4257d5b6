// The octagon maximum and minimum as a chain of one-dimensional window passes over the working
// image, each a fixed number of operations a pixel whatever the count.
//
// The octagon of radius n is the Minkowski sum of the square of half side c = (n + 1) / 2 and
// the diamond of radius r = n - c: a point with |dx| <= n, |dy| <= n and |dx| + |dy| <= n + c
// is its clamp to the square plus a rest whose |dx| + |dy| is at most r. The filter over a sum
// is the filter over one part after the other, so the image goes through
//   - the square: a row window of 2c + 1 (by doubling) and a column window of 2c + 1;
//   - the diamond: its lattice points of one parity are a square turned by 45 degrees, two
//     windows along the diagonals, and one step of the plus-shaped cross fills in the other
//     parity. For r = 2k + 1 the even points with |dx| + |dy| <= 2k (diagonal windows
//     -k .. k) and the cross at the origin; for r = 2k the odd points with |dx| + |dy| <= 2k - 1,
//     which are (1, 0) plus the diagonal windows -k .. k - 1, and the cross moved by (1, 0).
// Every part holds the origin, so for a shrink each intermediate image is 0 outside the box as
// the final one is; for a grow the source's zero margin of n keeps every intermediate inside
// it. The column and diagonal windows run down strips of 64 neighbouring lines, each line
// split into blocks of the window's length with running extremes forwards and backwards in
// each block (van Herk and Gil-Werman): every window is one backward and one forward value.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/selectionGrow.h"

namespace vg {

namespace {

// Lines a strip runs down side by side.
constexpr Integer kStripLanes = 64;

template <bool Grow>
Byte passOp(Byte a, Byte b) {
  return Grow ? std::max(a, b) : std::min(a, b);
}

// d[k] := op(a[k], b[k]) for k < n.
template <bool Grow>
void passOpRow(Byte* d, const Byte* a, const Byte* b, std::ptrdiff_t n) {
  std::ptrdiff_t k = 0;
#if defined(__SSE2__)
  for (; k + 16 <= n; k += 16) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k),
                     Grow ? _mm_max_epu8(u, v) : _mm_min_epu8(u, v));
  }
#endif
  for (; k < n; ++k) d[k] = passOp<Grow>(a[k], b[k]);
}

Byte* passRow(const SGrowImage& AImg, Integer y) { return AImg.data + y * AImg.stride; }

// The row window: out(x, y) = op of in(x - c .. x + c, y), 0 outside the row. ABuf holds
// three padded rows.
template <bool Grow>
void rowWindowPass(const SGrowImage& AImg, Integer c, std::vector<Byte>& ABuf) {
  const Integer W = AImg.width, w = 2 * c + 1;
  const std::size_t pw = std::size_t(W) + 2 * std::size_t(c);
  ABuf.assign(3 * pw, 0);
  Byte* const padded = ABuf.data();
  Byte* const band0 = padded + pw;
  Byte* const band1 = band0 + pw;
  Integer p = 1;
  while (p * 2 <= w) p *= 2;
  for (Integer y = 0; y < AImg.height; ++y) {
    Byte* row = passRow(AImg, y);
    std::memcpy(padded + c, row, std::size_t(W));
    // m[j] := op over padded[j .. j + q - 1], q doubling up to p.
    const Byte* m = padded;
    Byte* dst = band0;
    for (Integer q = 1; q < p; q *= 2) {
      passOpRow<Grow>(dst, m, m + q, std::ptrdiff_t(pw) - 2 * q + 1);
      m = dst;
      dst = dst == band0 ? band1 : band0;
    }
    // The window x - c .. x + c is the two windows of p starting at x - c and x + c - p + 1.
    passOpRow<Grow>(row, m, m + (w - p), W);
  }
}

// Buffers of a line pass, kept from strip to strip.
struct SLineBuffers {
  std::vector<Byte> fwd, bwd;
  Byte out[kStripLanes];
};

// The window along the lines of direction (s, 1), s in -1 .. 1:
// out(x, y) = op over t = lo .. hi of in(x + s * t, y + t), 0 outside the image. A line is
// q = x - s * y; a strip takes kStripLanes neighbouring lines, whose pixels on row y lie side
// by side from x = q0 + s * y.
template <bool Grow>
void linePass(const SGrowImage& AImg, Integer s, Integer lo, Integer hi, SLineBuffers& B) {
  const Integer W = AImg.width, H = AImg.height, L = hi - lo + 1;
  if (L <= 1 && lo == 0) return;
  constexpr Integer K = kStripLanes;
  const Integer qFirst = s > 0 ? -(H - 1) : 0, qEnd = s < 0 ? W + H - 1 : W;
  for (Integer q0 = qFirst; q0 < qEnd; q0 += K) {
    // The rows where some line of the strip lies on the image.
    Integer yA = 0, yB = H;
    if (s > 0) {
      yA = std::max(0, -(q0 + K - 1));
      yB = std::min(H, W - q0);
    } else if (s < 0) {
      yA = std::max(0, q0 - W + 1);
      yB = std::min(H, q0 + K);
    }
    if (yA >= yB) continue;
    // Buffer row i is image row yA + lo + i; the windows of rows yA .. yB - 1 need R of them.
    const Integer R = yB - yA + L - 1, base = yA + lo;
    B.fwd.resize(std::size_t(R) * K);
    B.bwd.resize(std::size_t(R) * K);
    for (Integer i = 0; i < R; ++i) {
      Byte* d = B.fwd.data() + std::size_t(i) * K;
      const Integer y = base + i;
      if (y < yA || y >= yB) {
        std::memset(d, 0, K);
        continue;
      }
      const Integer x0 = q0 + s * y, xa = std::max(x0, 0), xb = std::min(x0 + K, W);
      std::memset(d, 0, K);
      if (xa < xb) std::memcpy(d + (xa - x0), passRow(AImg, y) + xa, std::size_t(xb - xa));
    }
    // Blocks of L rows from buffer row 0: bwd runs from each block's end back to its start,
    // fwd (in place) from its start on.
    for (Integer b0 = 0; b0 < R; b0 += L) {
      const Integer b1 = std::min(b0 + L, R);
      Byte* const f = B.fwd.data();
      Byte* const k = B.bwd.data();
      std::memcpy(k + std::size_t(b1 - 1) * K, f + std::size_t(b1 - 1) * K, K);
      for (Integer i = b1 - 2; i >= b0; --i)
        passOpRow<Grow>(k + std::size_t(i) * K, f + std::size_t(i) * K, k + std::size_t(i + 1) * K,
                        K);
      for (Integer i = b0 + 1; i < b1; ++i)
        passOpRow<Grow>(f + std::size_t(i) * K, f + std::size_t(i) * K, f + std::size_t(i - 1) * K,
                        K);
    }
    // Row y's window is buffer rows y - yA .. y - yA + L - 1: at most two blocks.
    for (Integer y = yA; y < yB; ++y) {
      const Integer i = y - yA;
      passOpRow<Grow>(B.out, B.bwd.data() + std::size_t(i) * K,
                      B.fwd.data() + std::size_t(i + L - 1) * K, K);
      const Integer x0 = q0 + s * y, xa = std::max(x0, 0), xb = std::min(x0 + K, W);
      if (xa < xb) std::memcpy(passRow(AImg, y) + xa, B.out + (xa - x0), std::size_t(xb - xa));
    }
  }
}

// The plus-shaped cross moved by (e, 0): out(x, y) = op of in at (x + e + dx, y) for
// dx = -1 .. 1 and (x + e, y - 1), (x + e, y + 1), 0 outside the image.
template <bool Grow>
void crossPass(const SGrowImage& AImg, Integer e, std::vector<Byte>& ABuf) {
  const Integer W = AImg.width, H = AImg.height;
  // Padded rows (two zero bytes at each end): the last original row, this one, the next one.
  const std::size_t pw = std::size_t(W) + 4;
  ABuf.assign(4 * pw, 0);
  Byte* above = ABuf.data();
  Byte* here = above + pw;
  Byte* below = here + pw;
  Byte* const tmp = below + pw;
  std::memcpy(here + 2, passRow(AImg, 0), std::size_t(W));
  for (Integer y = 0; y < H; ++y) {
    if (y + 1 < H)
      std::memcpy(below + 2, passRow(AImg, y + 1), std::size_t(W));
    else
      std::memset(below, 0, pw);
    Byte* const out = passRow(AImg, y);
    const Byte* const c = here + 2 + e;
    passOpRow<Grow>(tmp, c - 1, c + 1, W);
    passOpRow<Grow>(tmp, tmp, c, W);
    passOpRow<Grow>(tmp, tmp, above + 2 + e, W);
    passOpRow<Grow>(out, tmp, below + 2 + e, W);
    std::swap(above, here);
    std::swap(here, below);
  }
}

template <bool Grow>
void octagonPasses(const SGrowImage& AImg, Integer n) {
  const Integer c = (n + 1) / 2, r = n - c, k = r / 2;
  std::vector<Byte> rows;
  SLineBuffers lines;
  rowWindowPass<Grow>(AImg, c, rows);
  linePass<Grow>(AImg, 0, -c, c, lines);
  if (r == 0) return;
  if (r % 2 == 1) {
    if (k > 0) {
      linePass<Grow>(AImg, 1, -k, k, lines);
      linePass<Grow>(AImg, -1, -k, k, lines);
    }
    crossPass<Grow>(AImg, 0, rows);
  } else {
    // (u, u) and (v, -v) for u, v in -k .. k - 1; along the second line t = -v.
    linePass<Grow>(AImg, 1, -k, k - 1, lines);
    linePass<Grow>(AImg, -1, -(k - 1), k, lines);
    crossPass<Grow>(AImg, 1, rows);
  }
}

}  // namespace

bool growSelectionPassesInPlace(const SGrowImage& AImg, Integer n, bool AGrow) {
  if (n < 1 || AImg.width <= 0 || AImg.height <= 0)
    return AImg.width >= 0 && AImg.height >= 0 && n >= 1;
  try {
    if (AGrow)
      octagonPasses<true>(AImg, n);
    else
      octagonPasses<false>(AImg, n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool growSelectionPasses(IGrowRows& ASrc, const SGrowImage& ADst, Integer n, bool AGrow) {
  const Integer W = ASrc.width, H = ASrc.height;
  if (n < 1 || W <= 0 || H <= 0) return W >= 0 && H >= 0 && n >= 1;
  for (Integer y = 0; y < H; ++y)
    std::memcpy(ADst.data + y * ADst.stride, ASrc.row(y), std::size_t(W));
  return growSelectionPassesInPlace(ADst, n, AGrow);
}

}  // namespace vg
