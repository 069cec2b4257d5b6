// Twirl: the pixels inside the ellipse inscribed in the working rectangle turn about its centre
// by an angle that grows towards the centre, each read from the flow image with a bilinear
// sample. The bilinear samplers of twirl and wave live here too.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/cpuFeatures.h"
#include "core/mirrorRows.h"
#include "core/vtc.h"
#include "filters/bilinearSampleRows.h"
#include "filters/filterCommands.h"
#include "filters/filterHelpers.h"
#include "filters/filterPointOps.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"
#include "filters/vectorMaths.h"

namespace vg {
namespace {

constexpr double kTwirlPi = 3.14159265358979323846;

template <bool AWrap, bool ASat>
sBGRA bilinearTwistSample(const TMTC* img, Cardinal x, Cardinal y) {
  const Integer W = img->Width(), H = img->Height();
  const Integer x0 = Integer(x >> 16), y0 = Integer(y >> 16);
  Cardinal fx = (x >> 4) & 4095, fy = (y >> 4) & 4095;
  if (fx >= 2048) ++fx;
  if (fy >= 2048) ++fy;
  Integer x1, y1;
  if constexpr (AWrap) {
    x1 = x0 + 1;
    if (x1 >= W) x1 -= W;
    y1 = y0 + 1;
    if (y1 >= H) y1 -= H;
  } else {
    x1 = std::min(x0 + 1, W - 1);
    y1 = std::min(y0 + 1, H - 1);
  }
  Cardinal sb = 0, sg = 0, sr = 0, sa = 0, wc = 0;
  wc += addAlphaWeightedSample(sb, sg, sr, sa, img, x0, y0, (4096 - fx) * (4096 - fy));
  wc += addAlphaWeightedSample(sb, sg, sr, sa, img, x1, y0, fx * (4096 - fy));
  wc += addAlphaWeightedSample(sb, sg, sr, sa, img, x0, y1, (4096 - fx) * fy);
  wc += addAlphaWeightedSample(sb, sg, sr, sa, img, x1, y1, fx * fy);
  sBGRA out;
  if (wc == 0) {
    out.setWord(0x00FFFFFFu);
    return out;
  }
  Cardinal c[3] = {(sb + 8388608u) / wc, (sg + 8388608u) / wc, (sr + 8388608u) / wc};
  if constexpr (ASat)
    for (Cardinal& k : c)
      if (k > 254) k = 255;
  out.b = Byte(c[0]);
  out.g = Byte(c[1]);
  out.r = Byte(c[2]);
  out.a = Byte((sa + 8388608u) >> 24);
  return out;
}

}  // namespace

sBGRA twistSample(const TMTC* img, Cardinal x, Cardinal y) {
  return bilinearTwistSample<false, false>(img, x, y);
}
sBGRA twistSampleSat(const TMTC* img, Cardinal x, Cardinal y) {
  return bilinearTwistSample<false, true>(img, x, y);
}
sBGRA waveSample(const TMTC* img, Cardinal x, Cardinal y) {
  return bilinearTwistSample<true, false>(img, x, y);
}
sBGRA waveSampleSat(const TMTC* img, Cardinal x, Cardinal y) {
  return bilinearTwistSample<true, true>(img, x, y);
}

namespace {

using I64 = std::int64_t;

// The twirl's constants, all 16.16: the centre less half a pixel, the half sides, the two
// scales, the last source position and the offsets of dstRect's first pixel.
struct STwirl {
  Single e = 0;
  I64 cx, cy, rx, ry, kx, ky, xMax, yMax, dx0, dy0, A0, B0;
  double irx, iry;
  sBGRA (*sample)(const TMTC*, Cardinal, Cardinal);
  STwirl(const sFlt4Params* p, const sFltObj2& r) {
    e = Single(double(-Integer(r.data0.s0)) * kTwirlPi / 180.0);
    sample = r.data0.b2 == 0 ? &twistSample : &twistSampleSat;
    const sRect& M = p->maskRect;
    cx = floatToFix64(Single((double(M.x0) + M.x1) / 2)) - 32768;
    cy = floatToFix64(Single((double(M.y0) + M.y1) / 2)) - 32768;
    rx = floatToFix64(Single((double(M.x1) - M.x0) / 2));
    ry = floatToFix64(Single((double(M.y1) - M.y0) / 2));
    kx = floatToFix64(Single(double(rx) / double(ry)));
    ky = floatToFix64(Single(double(ry) / double(rx)));
    xMax = (I64(p->layerTC->Width()) - 1) * 65536;
    yMax = (I64(p->layerTC->Height()) - 1) * 65536;
    dx0 = I64(p->dstRect.x0) * 65536 - cx;
    dy0 = I64(p->dstRect.y0) * 65536 - cy;
    A0 = (dy0 * kx) >> 16;
    B0 = (dx0 * ky) >> 16;
    irx = 1.0 / double(rx);
    iry = 1.0 / double(ry);
  }
  // The sample of a pixel at offsets (dx, dy) with the scaled offsets A and B (row value v);
  // false on the centre and on or outside the ellipse.
  bool at(const TMTC* flow, I64 dx, I64 dy, I64 A, I64 B, double v, Cardinal& c) const {
    Cardinal sx, sy;
    if (!place(dx, dy, A, B, v, sx, sy)) return false;
    c = sample(flow, sx, sy).word();
    return true;
  }
  // The 16.16 source position of that pixel; false as at answers.
  bool place(I64 dx, I64 dy, I64 A, I64 B, double v, Cardinal& ASx, Cardinal& ASy) const {
    double ct, st;
    if (!turn(dx, v, ct, st)) return false;
    placeTurned(dx, dy, A, B, ct, st, ASx, ASy);
    return true;
  }
  // The cosine and sine of the turn at column offset dx in a row of value v; false as at
  // answers. The same at -dx and in the row of -v: u * u and v * v are.
  bool turn(I64 dx, double v, double& ACos, double& ASin) const {
    const double u = double(dx) * irx;
    const double d = std::sqrt(u * u + v * v);
    if (d <= 0 || d >= 1) return false;
    const double t = (1 - d) * (1 - d) * double(e);
    ACos = std::cos(t);
    ASin = std::sin(t);
    return true;
  }
  void placeTurned(I64 dx, I64 dy, I64 A, I64 B, double ct, double st, Cardinal& ASx,
                   Cardinal& ASy) const {
    ASx = Cardinal(
        std::clamp<I64>(std::llrint(Single(double(dx) * ct - double(A) * st)) + cx, 0, xMax));
    ASy = Cardinal(
        std::clamp<I64>(std::llrint(Single(double(B) * st + double(dy) * ct)) + cy, 0, yMax));
  }
};

I64 floorDiv65536(I64 v) { return v >= 0 ? v / 65536 : -((-v + 65535) / 65536); }

std::atomic<std::int64_t> gTwirlFallbacks{0};

// The rows whose positions are found before they are sampled and written together.
constexpr std::size_t kTwirlGroup = 8;

// The columns of the twirl's rows from xa, padded to whole groups of four (the inside flags to
// eight): the offsets from the
// centre and the scaled offsets as doubles and their magnitudes times 2^-40 (twirlPlaceAvx2's
// margins), and a row's turns (cosine, sine, inside).
struct STwirlColumns {
  std::vector<double> dx, B, mdx, mB, c, s;
  std::vector<char> in;
  explicit STwirlColumns(std::size_t n)
      : dx(n + 4), B(n + 4), mdx(n + 4), mB(n + 4), c(n + 4), s(n + 4), in(n + 8) {}
  // The turns of columns ka <= k < kb copied from columns mk - k (all below ka), two at a time.
  void mirror(std::size_t ka, std::size_t kb, std::size_t mk) {
    std::size_t k = ka;
    for (; k + 2 <= kb; k += 2) {
      const std::size_t q = mk - k - 1;
      for (std::vector<double>* v : {&c, &s}) {
        const __m128d p = _mm_loadu_pd(v->data() + q);
        _mm_storeu_pd(v->data() + k, _mm_shuffle_pd(p, p, 1));
      }
      in[k] = in[q + 1];
      in[k + 1] = in[q];
    }
    for (; k < kb; ++k) {
      const std::size_t q = mk - k;
      c[k] = c[q];
      s[k] = s[q];
      in[k] = in[q];
    }
  }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VG_TWIRL_TARGET __attribute__((target("avx2")))

// The turns of a row four columns at a time. The cosine and sine come from twirlSinCos or the
// vector maths library and may differ from the scalar functions' in their last bits. A position
// rounds dx * cos - A * sin (and B * sin + dy * cos) to Single: where the values
// (|dx| + |A|) * 2^-40 below and above the lane's (far more than the functions' and the
// products' errors can move it) round to the same Single, so does the scalar functions' value,
// and twirlPlaceAvx2 keeps it; elsewhere (a few lanes in a million) the pixel is placed again
// with the scalar functions.

// The angles up to which twirlSinCos answers.
constexpr double kTwirlSeriesBound = 1.6;

// The sine and cosine of four angles t, |t| <= 1.6, from their Taylor series to t^21 and t^20,
// polynomials of degree 10 in z = t^2 taken by Estrin's scheme (pairs of terms, then pairs of
// those in z^2, z^4, z^8: short chains). Left out are terms below 1.6^23 / 23! < 2^-58 and
// 1.6^22 / 22! < 2^-55; the roundings add at most about 2n 2^-53 times sum |c_k| z^k <=
// cosh 1.6 < 2.6 (n the depth of a chain), below 2^-47: each within 2^-46 of the true value, as
// are the scalar functions', and 2^-46 (|dx| + |A|) lies far inside the positions' margin of
// 2^-40 (|dx| + |A|).
VG_TWIRL_TARGET inline __m256d twirlSeries(const std::array<double, 11>& a, __m256d z, __m256d z2,
                                           __m256d z4, __m256d z8) {
  const auto pair = [&](std::size_t k) VG_TWIRL_TARGET {
    return _mm256_add_pd(_mm256_set1_pd(a[k]), _mm256_mul_pd(_mm256_set1_pd(a[k + 1]), z));
  };
  const __m256d r0 = _mm256_add_pd(pair(0), _mm256_mul_pd(pair(2), z2));
  const __m256d r1 = _mm256_add_pd(pair(4), _mm256_mul_pd(pair(6), z2));
  const __m256d r2 = _mm256_add_pd(pair(8), _mm256_mul_pd(_mm256_set1_pd(a[10]), z2));
  return _mm256_add_pd(_mm256_add_pd(r0, _mm256_mul_pd(r1, z4)), _mm256_mul_pd(r2, z8));
}

VG_TWIRL_TARGET inline void twirlSinCos(__m256d t, __m256d& ACos, __m256d& ASin) {
  // (-1)^k / (2k + 1)! and (-1)^k / (2k)!, k = 0 to 10.
  static constexpr auto kSeries = [](int odd) {
    std::array<double, 11> c{};
    double f = 1;
    for (int n = 0, k = 0; k < 11; ++n) {
      if (n > 0) f *= n;
      if (n % 2 == odd) {
        c[std::size_t(k)] = k % 2 == 0 ? 1 / f : -1 / f;
        ++k;
      }
    }
    return c;
  };
  static constexpr std::array<double, 11> kSin = kSeries(1), kCos = kSeries(0);
  const __m256d z = _mm256_mul_pd(t, t), z2 = _mm256_mul_pd(z, z);
  const __m256d z4 = _mm256_mul_pd(z2, z2), z8 = _mm256_mul_pd(z4, z4);
  ASin = _mm256_mul_pd(twirlSeries(kSin, z, z2, z4, z8), t);
  ACos = twirlSeries(kCos, z, z2, z4, z8);
}

// The turns of the columns ks[0 .. n) in a row of value v, four at a time; outside the ellipse
// the angle is 0.
VG_TWIRL_TARGET void twirlTurnsAvx2(const STwirl& w, double v, const Integer* ks, Integer n,
                                    STwirlColumns& C) {
  const __m256d irx = _mm256_set1_pd(w.irx), v2 = _mm256_set1_pd(v * v);
  const __m256d e = _mm256_set1_pd(double(w.e)), one = _mm256_set1_pd(1.0);
  const __m256d zero = _mm256_setzero_pd(), bound = _mm256_set1_pd(kTwirlSeriesBound);
  const __m256d sign = _mm256_set1_pd(-0.0);
  alignas(32) double dx[4], c[4], s[4];
  for (Integer i = 0; i < n; i += 4) {
    const Integer m = std::min<Integer>(4, n - i);
    // Four columns side by side are read and written in place.
    const bool run = m == 4 && ks[i + 3] - ks[i] == 3;
    const std::size_t q0 = std::size_t(ks[i]);
    if (!run)
      for (Integer k = 0; k < 4; ++k) dx[k] = C.dx[std::size_t(ks[i + std::min(k, m - 1)])];
    const __m256d u = _mm256_mul_pd(run ? _mm256_loadu_pd(&C.dx[q0]) : _mm256_load_pd(dx), irx);
    const __m256d d = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(u, u), v2));
    const __m256d inside =
        _mm256_and_pd(_mm256_cmp_pd(d, zero, _CMP_GT_OQ), _mm256_cmp_pd(d, one, _CMP_LT_OQ));
    const __m256d r = _mm256_sub_pd(one, d);
    const __m256d a = _mm256_and_pd(inside, _mm256_mul_pd(_mm256_mul_pd(r, r), e));
    const int bits = _mm256_movemask_pd(inside);
    __m256d ca, sa;
    if (_mm256_movemask_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, a), bound, _CMP_LE_OQ)) == 15) {
      twirlSinCos(a, ca, sa);
    } else {
      ca = vecCos4(a);
      sa = vecSin4(a);
    }
    if (run) {
      _mm256_storeu_pd(&C.c[q0], ca);
      _mm256_storeu_pd(&C.s[q0], sa);
      for (Integer k = 0; k < 4; ++k) C.in[q0 + std::size_t(k)] = char(bits >> k & 1);
      continue;
    }
    _mm256_store_pd(c, ca);
    _mm256_store_pd(s, sa);
    for (Integer k = 0; k < m; ++k) {
      const std::size_t q = std::size_t(ks[i + k]);
      C.c[q] = c[k];
      C.s[q] = s[k];
      C.in[q] = char(bits >> k & 1);
    }
  }
}

// The bounds of the positions in the 32-bit lanes of twirlPlaceAvx2: the rounded offsets are
// clamped to [lo, hi] and then moved by c (x in the low four lanes, y in the high four), which
// is clamp(offset + c, 0, last). Every bound fits a lane and every offset lies below 2^31 in
// magnitude where fits says so.
struct STwirlLanes {
  alignas(32) Integer lo[8], hi[8], c[8];
  bool fits = false;
  explicit STwirlLanes(const STwirl& w) {
    const auto fit = [](I64 v) { return v >= -I64(0x7FFFFFFF) && v <= I64(0x7FFFFFFF); };
    // |dx * cos - A * sin| <= |dx| + |A| < 2 rx + 2^17, and so for y.
    const I64 limit = (I64(1) << 30) - (I64(1) << 17);
    fits = fit(-w.cx) && fit(-w.cy) && fit(w.xMax - w.cx) && fit(w.yMax - w.cy) && fit(w.xMax) &&
           fit(w.yMax) && w.xMax >= 0 && w.yMax >= 0 && w.rx < limit && w.ry < limit;
    for (std::size_t k = 0; k < 8; ++k) {
      lo[k] = fits ? Integer(k < 4 ? -w.cx : -w.cy) : 0;
      hi[k] = fits ? Integer(k < 4 ? w.xMax - w.cx : w.yMax - w.cy) : 0;
      c[k] = fits ? Integer(k < 4 ? w.cx : w.cy) : 0;
    }
  }
};

// The source positions of the n columns from k0 in the row of offset dy and scaled offset A
// (placeTurned's, 0 outside the ellipse); the bits of AUnsure (a word per group of four) mark
// the lanes to place again with the scalar functions. Each coordinate's value less and plus its
// margin go to Single: where the two agree they are the value's Single (the rounding is
// monotonic), which is rounded, clamped and moved in 32-bit lanes, x and y side by side; the
// rounded offsets before the clamp go to ARoundX and ARoundY. Answers whether any lane is unsure.
VG_TWIRL_TARGET bool twirlPlaceAvx2(const STwirlLanes& L, const STwirlColumns& C, std::size_t k0,
                                    Integer n, I64 A, I64 dy, Cardinal* sx, Cardinal* sy,
                                    Integer* ARoundX, Integer* ARoundY, int* AUnsure) {
  const __m256d vA = _mm256_set1_pd(double(A)), vdy = _mm256_set1_pd(double(dy));
  const __m256d mA = _mm256_set1_pd(std::abs(double(A)) * 0x1p-40);
  const __m256d mdy = _mm256_set1_pd(std::abs(double(dy)) * 0x1p-40);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_load_si256(reinterpret_cast<const __m256i*>(L.lo));
  const __m256i hi = _mm256_load_si256(reinterpret_cast<const __m256i*>(L.hi));
  const __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i*>(L.c));
  int any = 0;
  for (Integer i = 0; i < n; i += 4) {
    const std::size_t k = k0 + std::size_t(i);
    const __m256d dx = _mm256_loadu_pd(&C.dx[k]), B = _mm256_loadu_pd(&C.B[k]);
    const __m256d ct = _mm256_loadu_pd(&C.c[k]), st = _mm256_loadu_pd(&C.s[k]);
    const __m256d X = _mm256_sub_pd(_mm256_mul_pd(dx, ct), _mm256_mul_pd(vA, st));
    const __m256d Y = _mm256_add_pd(_mm256_mul_pd(B, st), _mm256_mul_pd(vdy, ct));
    const __m256d mX = _mm256_add_pd(_mm256_loadu_pd(&C.mdx[k]), mA);
    const __m256d mY = _mm256_add_pd(_mm256_loadu_pd(&C.mB[k]), mdy);
    const __m256 below = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sub_pd(Y, mY)),
                                         _mm256_cvtpd_ps(_mm256_sub_pd(X, mX)));
    const __m256 above = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_add_pd(Y, mY)),
                                         _mm256_cvtpd_ps(_mm256_add_pd(X, mX)));
    Integer in4;
    std::memcpy(&in4, &C.in[k], 4);
    const __m128i in = _mm_cvtepi8_epi32(_mm_cvtsi32_si128(in4));
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set_m128i(in, in), zero);
    const __m256i r = _mm256_cvtps_epi32(below);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ARoundX + i), _mm256_castsi256_si128(r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ARoundY + i), _mm256_extracti128_si256(r, 1));
    const __m256i p = _mm256_add_epi32(_mm256_min_epi32(_mm256_max_epi32(r, lo), hi), c);
    const __m256i q = _mm256_and_si256(inside, p);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sx + i), _mm256_castsi256_si128(q));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sy + i), _mm256_extracti128_si256(q, 1));
    const int u = _mm256_movemask_ps(_mm256_cmp_ps(below, above, _CMP_NEQ_UQ)) &
                  _mm256_movemask_ps(_mm256_castsi256_ps(inside));
    AUnsure[i / 4] = (u | u >> 4) & 15;
    any |= u;
  }
  return any != 0;
}

// The positions of the n columns of the row whose offsets are the opposite of a row's that
// twirlPlaceAvx2 placed (rounded offsets ARoundX and ARoundY, eight words before them readable),
// where the columns' offsets are opposite too: column k lies opposite column n - 1 - k, under
// the same turn. Its products and sums are those of the opposite pixel negated, and so are their
// Singles and whole numbers (the rounding is symmetric), and the same lanes are unsure: its
// rounded offsets are the opposite pixel's negated, then clamped and moved; eight columns at a
// time from AFrom up to ATo.
VG_TWIRL_TARGET void twirlPlaceOppositeAvx2(const STwirlLanes& L, const char* AInside, Integer n,
                                            Integer AFrom, Integer ATo, const Integer* ARoundX,
                                            const Integer* ARoundY, Cardinal* sx, Cardinal* sy) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i loX = _mm256_set1_epi32(L.lo[0]), hiX = _mm256_set1_epi32(L.hi[0]);
  const __m256i loY = _mm256_set1_epi32(L.lo[4]), hiY = _mm256_set1_epi32(L.hi[4]);
  const __m256i cX = _mm256_set1_epi32(L.c[0]), cY = _mm256_set1_epi32(L.c[4]);
  for (Integer k = AFrom; k < ATo; k += 8) {
    const Integer q = n - 8 - k;
    const __m256i inside = _mm256_cmpgt_epi32(
        _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(AInside + k))), zero);
    const auto put = [&](const Integer* r, __m256i lo, __m256i hi, __m256i c,
                         Cardinal* out) VG_TWIRL_TARGET {
      const __m256i o = _mm256_sub_epi32(
          zero, _mm256_permutevar8x32_epi32(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + q)), reverse));
      const __m256i p = _mm256_add_epi32(_mm256_min_epi32(_mm256_max_epi32(o, lo), hi), c);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_and_si256(inside, p));
    };
    put(ARoundX, loX, hiX, cX, sx);
    put(ARoundY, loY, hiY, cY, sy);
  }
}

// STwirlColumns::mirror four columns (sixteen inside flags) at a time.
VG_TWIRL_TARGET void twirlMirrorAvx2(STwirlColumns& C, std::size_t ka, std::size_t kb,
                                     std::size_t mk) {
  std::size_t k = ka;
  for (; k + 4 <= kb; k += 4) {
    const std::size_t q = mk - k - 3;
    for (std::vector<double>* v : {&C.c, &C.s})
      _mm256_storeu_pd(v->data() + k, _mm256_permute4x64_pd(_mm256_loadu_pd(v->data() + q), 0x1B));
  }
  for (; k < kb; ++k) {
    C.c[k] = C.c[mk - k];
    C.s[k] = C.s[mk - k];
  }
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  std::size_t b = ka;
  for (; b + 16 <= kb; b += 16) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&C.in[mk - b - 15]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&C.in[b]), _mm_shuffle_epi8(f, reverse));
  }
  for (; b < kb; ++b) C.in[b] = C.in[mk - b];
}
#endif

}  // namespace

// Each row inside the ellipse's height is written in block runs over the columns inside its
// width, the running offsets taken from the column; the samples of a run are taken together.
// The turns of a row are found once for the row and its mirror image about the centre, and
// within the row once for a column and its mirror image, where those lie on the grid of pixels.
// With AVX2 the turns and positions go four columns at a time (see twirlTurnsAvx2).
bool kernelTwist(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const STwirl w(p, r);
  if (w.e == 0.0f) return true;
  const sRect& D = p->dstRect;
  // Columns with |x * 65536 - cx| < rx.
  const I64 xa = std::max<I64>(D.x0, floorDiv65536(w.cx - w.rx) + 1);
  const I64 xb = std::min<I64>(D.x1, floorDiv65536(w.cx + w.rx - 1) + 1);
  if (xa >= xb) return true;
  const bool sat = r.data0.b2 != 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  const STwirlLanes lanes(w);
  const bool vec = filtersHaveAvx2() && lanes.fits;
#else
  const bool vec = false;
#endif
  CBlockVMTC* img = p->layerTC;
  const Integer unit = img->BLOCK_UNIT;
  const CBilinearRows source(p->flowTC);
  const std::size_t nc = std::size_t(xb - xa);
  STwirlColumns C(nc);
  for (std::size_t k = 0; k < nc; ++k) {
    const I64 i = xa + I64(k) - D.x0;
    C.dx[k] = double(w.dx0 + i * 65536);
    C.B[k] = double(w.B0 + i * w.ky);
    C.mdx[k] = std::abs(C.dx[k]) * 0x1p-40;
    C.mB[k] = std::abs(C.B[k]) * 0x1p-40;
  }
  // The columns whose turns a row finds itself (the others copy their mirror image's).
  std::vector<Integer> own;
  own.reserve(nc);
  // Offset i from dstRect's first pixel and mirror - i have opposite offsets from the centre.
  const bool mirrorX = w.dx0 % 32768 == 0, mirrorY = w.dy0 % 32768 == 0;
  const I64 mirrorColumn = -2 * w.dx0 / 65536, mirrorRow = -2 * w.dy0 / 65536;
  // The columns ka <= k < kb copy column mk - k: those whose mirror lies left of them in range.
  std::size_t ka = nc, kb = nc;
  const std::size_t mk = std::size_t(mirrorColumn + 2 * (D.x0 - xa));
  for (std::size_t k = 0; k < nc; ++k) {
    const I64 i = xa + I64(k) - D.x0, im = mirrorColumn - i;
    if (mirrorX && im < i && im + D.x0 >= xa) {
      ka = std::min(ka, k);
      kb = k + 1;
    } else {
      own.push_back(Integer(k));
    }
  }
  // The rows of a group: their positions and which of them lie inside the ellipse, a row of
  // the group after the other, each padded by at least eight columns to a whole eight.
  const std::size_t stride = (nc + 15) & ~std::size_t(7);
  std::vector<Cardinal> sx(kTwirlGroup * stride), sy(kTwirlGroup * stride);
  std::vector<Cardinal> col(static_cast<std::size_t>(unit));
  std::vector<char> in(kTwirlGroup * stride);
  std::vector<int> unsure(stride / 4 + 1);
  Integer groupRows[kTwirlGroup];
  std::size_t grouped = 0;
  // The columns lo <= k < hi of the row that may lie inside the ellipse (in the group, each
  // row's): only those are turned, placed, sampled and written; the turns and flags of the
  // others are left from earlier rows.
  std::size_t lo = 0, hi = 0;
  std::size_t groupSpans[kTwirlGroup][2];
  // A row's rounded offsets (after eight words of padding) and its unsure columns, for the row
  // opposite it.
  std::vector<Integer> roundX(stride + 8), roundY(stride + 8);
  std::vector<std::size_t> unsureColumns;
  // Whether the columns lie in opposite pairs k, nc - 1 - k with opposite scaled offsets (the
  // offsets themselves are then opposite).
  bool opposite = mirrorX && mk == nc - 1;
  for (std::size_t k = 0; k < nc && opposite; ++k) opposite = C.B[nc - 1 - k] == -C.B[k];
  // The positions of row y (offset j) with these turns, as the group's next row; AOpposite: the
  // row's offsets are the opposite of the row placed last, and its columns lie in opposite pairs.
  const auto placeRow = [&](Integer y, I64 j, double v, bool AOpposite) {
    const I64 dy = w.dy0 + j * 65536, A = w.A0 + j * w.kx;
    Cardinal* rx = &sx[grouped * stride];
    Cardinal* ry = &sy[grouped * stride];
    std::memcpy(&in[grouped * stride + lo], &C.in[lo], hi - lo);
    groupSpans[grouped][0] = lo;
    groupSpans[grouped][1] = hi;
    groupRows[grouped++] = y;
    const auto place = [&](std::size_t k, double ct, double st) {
      const I64 i = xa + I64(k) - D.x0;
      w.placeTurned(w.dx0 + i * 65536, dy, A, w.B0 + i * w.ky, ct, st, rx[k], ry[k]);
    };
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Column k placed with the scalar functions.
    const auto placeAgain = [&](std::size_t k) {
      double ct = 1, st = 0;
      w.turn(w.dx0 + (xa + I64(k) - D.x0) * 65536, v, ct, st);
      place(k, ct, st);
      gTwirlFallbacks.fetch_add(1, std::memory_order_relaxed);
    };
    if (vec && AOpposite) {
      twirlPlaceOppositeAvx2(lanes, C.in.data(), Integer(nc), Integer(lo & ~std::size_t(7)),
                             Integer(hi), roundX.data() + 8, roundY.data() + 8, rx, ry);
      for (const std::size_t k : unsureColumns) placeAgain(nc - 1 - k);
      return;
    }
    if (vec) {
      unsureColumns.clear();
      const std::size_t lo4 = lo & ~std::size_t(3);
      if (!twirlPlaceAvx2(lanes, C, lo4, Integer(hi - lo4), A, dy, rx + lo4, ry + lo4,
                          roundX.data() + 8 + lo4, roundY.data() + 8 + lo4, unsure.data()))
        return;
      for (std::size_t g = lo4; g < hi; g += 4)
        for (int b = unsure[(g - lo4) / 4]; b != 0; b &= b - 1) {
          const std::size_t k = g + std::size_t(std::countr_zero(unsigned(b)));
          if (k >= hi) break;
          placeAgain(k);
          unsureColumns.push_back(k);
        }
      return;
    }
#endif
    for (std::size_t k = lo; k < hi; ++k) {
      // A position outside the ellipse is read (at the origin) and not put.
      if (C.in[k] != 0)
        place(k, C.c[k], C.s[k]);
      else
        rx[k] = ry[k] = 0;
    }
  };
  // The group's rows sampled and written block run by block run, the group's rows one after the
  // other in each: the reads and writes of nearby rows stay in the cache. While a row's run is
  // sampled and written, the row's next run is found and its pixels and taps are asked into the
  // cache: neither the layer's short runs in scattered blocks nor the twirl's arcs of reads are
  // streams the processor foresees.
  const auto writeGroup = [&]() {
    psBGRA pxs[kTwirlGroup];
    for (std::size_t g = 0; g < grouped; ++g) pxs[g] = img->seekPixelNC(Integer(xa), groupRows[g]);
    for (Integer x = Integer(xa); x < xb;) {
      const Integer end = Integer(std::min<I64>(xb, (x & ~(unit - 1)) + unit));
      const Integer n = end - x, next = Integer(std::min<I64>(xb, I64(end) + unit)) - end;
      const std::size_t k0 = std::size_t(x - xa);
      for (std::size_t g = 0; g < grouped; ++g) {
        const Integer y = groupRows[g];
        const psBGRA px = pxs[g];
        const std::size_t o = g * stride;
        // The row's columns that may lie inside, in this run and in the next.
        const std::size_t a = std::max(k0, groupSpans[g][0]);
        const std::size_t b = std::min(k0 + std::size_t(n), groupSpans[g][1]);
        const std::size_t na = std::max(b, groupSpans[g][0]);
        const std::size_t nb = std::min(k0 + std::size_t(n + next), groupSpans[g][1]);
        if (next > 0) {
          pxs[g] = img->seekPixelNC(end, y);
          if (na < nb) {
            source.prefetch(&sx[o + na], &sy[o + na], Integer(nb - na), 4);
            if (pxs[g] != nullptr)
              prefetchBytes(pxs[g] + (na - k0 - std::size_t(n)), Integer(nb - na) * 4);
          }
        }
        if (px != nullptr && a < b) {
          source.sample(&sx[o + a], &sy[o + a], Integer(b - a), false, sat, col.data());
          geoPutRow(p, px + (a - k0), Integer(xa + I64(a)), y, Integer(b - a), col.data(),
                    &in[o + a]);
        }
      }
      x = end;
    }
    grouped = 0;
  };
  for (Integer y = D.y0; y < D.y1; ++y) {
    const I64 j = y - D.y0, dy = w.dy0 + j * 65536;
    if ((dy < 0 ? -dy : dy) >= w.ry) continue;
    // The mirror row, when it lies in dstRect: taken with the first of the two.
    const I64 jm = mirrorRow - j;
    const bool pair = mirrorY && jm != j && jm >= 0 && jm < I64(D.y1) - D.y0;
    if (pair && jm < j) continue;
    const double v = double(dy) * w.iry;
    // Inside the ellipse |dx| < rx sqrt(1 - v^2): the columns with |dx| up to two pixels more
    // are taken (a set closed under mirroring).
    const I64 reach = I64(double(w.rx) * std::sqrt(std::max(0.0, 1 - v * v))) + 2 * 65536;
    const I64 dxa = w.dx0 + (xa - D.x0) * 65536;
    lo = std::size_t(std::clamp<I64>(-floorDiv65536(dxa + reach), 0, I64(nc)));
    hi = std::size_t(std::clamp<I64>(floorDiv65536(reach - dxa) + 1, I64(lo), I64(nc)));
    const auto ownFrom = std::lower_bound(own.begin(), own.end(), Integer(lo));
    const auto ownTo = std::lower_bound(ownFrom, own.end(), Integer(hi));
    const std::size_t ma = std::max(ka, lo), mb = std::max(ma, std::min(kb, hi));
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (vec)
      twirlTurnsAvx2(w, v, own.data() + (ownFrom - own.begin()), Integer(ownTo - ownFrom), C);
#endif
    if (!vec)
      for (auto q = ownFrom; q != ownTo; ++q) {
        const std::size_t k = std::size_t(*q);
        C.in[k] = w.turn(w.dx0 + (xa + I64(k) - D.x0) * 65536, v, C.c[k], C.s[k]) ? 1 : 0;
      }
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (vec) twirlMirrorAvx2(C, ma, mb, mk);
#endif
    if (!vec) C.mirror(ma, mb, mk);
    if (grouped + 2 > kTwirlGroup) writeGroup();
    placeRow(y, j, v, false);
    if (pair)
      placeRow(Integer(D.y0 + jm), jm, v, opposite && w.A0 + jm * w.kx == -(w.A0 + j * w.kx));
  }
  writeGroup();
  return true;
}

std::int64_t twirlTurnFallbacks() { return gTwirlFallbacks.load(std::memory_order_relaxed); }

bool kernelTwistPlain(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const STwirl w(p, r);
  if (w.e == 0.0f) return true;
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  const sRect& D = p->dstRect;
  I64 dy = w.dy0, A = w.A0;
  for (Integer y = D.y0; y < D.y1; ++y, dy += 65536, A += w.kx) {
    if ((dy < 0 ? -dy : dy) >= w.ry) continue;
    const double v = double(dy) * w.iry;
    I64 dx = w.dx0, B = w.B0;
    for (Integer x = D.x0; x < D.x1; ++x, dx += 65536, B += w.ky) {
      if ((dx < 0 ? -dx : dx) >= w.rx) continue;
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      Cardinal c;
      if (!w.at(p->flowTC, dx, dy, A, B, v, c)) continue;
      if (psBGRA px = p->layerTC->seekPixelNC(x, y)) put(px, c, m);
    }
  }
  return true;
}

sFltObj2 gLastTwist{{.all = 50 | 0x10000}, {}};

bool filterTwist(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiTwist), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterTwist(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                      const void* ARecord) {
  return runFilterEntry(filterRow(fiTwist), nullptr, APaper, AFlow, ALayerIndex, APush, ARecord);
}

}  // namespace vg
