/*
 * Draws brush dabs one at a time into a 32-bit image or an 8-bit channel, from a bitmap shape or
 * as a flattened, rotated round nib. Rendering picks the target; the dab's box, colour and
 * pressure go into FRenderParam, the nib's shape into FEllipse, and a kernel then turns pixel
 * coverage into weights for a put taken from the current pen surface. Because the kernels read
 * that shared state, it must be filled first. startRender precedes the dabs and endRender follows
 * them, since bitmap dabs change the shape's zoom. The AVX2 paths repeat the one-pixel arithmetic,
 * so both must change together.
 */
#include "brush/penRender5.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "brush/nibColumn.h"
#include "brush/penShape.h"
#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/vtcBlendRows.h"

namespace vg {

namespace {

// Answers whether the bytes differed and copies them only then, so callers can tell a real change
// from a repeated setting. The comparison covers padding as well, and T has to be trivially
// copyable.
template <class T>
bool store(T& field, const T& value) {
  if (std::memcmp(&field, &value, sizeof(T)) == 0) return false;
  std::memcpy(&field, &value, sizeof(T));
  return true;
}

// Floor and ceiling of a value inside the Integer range (positions are bounded by kFar) by the
// truncating conversion; the same results as std::floor and std::ceil there.
inline Integer floorI(Single v) {
  // Truncation goes towards zero, so only negative fractions need the correction: -2.5 becomes -2,
  // which lies above v, and the result is -3.
  const Integer t = static_cast<Integer>(v);
  return t - (v < static_cast<Single>(t) ? 1 : 0);
}
inline Integer ceilI(Single v) {
  // The mirror case of floorI: 2.5 truncates to 2, which lies below v, and gives 3, while -2.5
  // stays at -2.
  const Integer t = static_cast<Integer>(v);
  return t + (v > static_cast<Single>(t) ? 1 : 0);
}
// Keeps the sign of v: 10.25 gives 0.25 and -1.25 gives -0.25.
Single frac(Single v) { return v - std::trunc(v); }
constexpr Single kSixth = 1.0f / 6;
// Half of a sixth of a pixel; added to p / 6 it moves a sample from the edge of its sub-cell to
// the centre.
constexpr Single kTwelfth = 1.0f / 12;

// Positions this far from the target are not drawn (dab sizes and loops stay bounded).
constexpr Single kFar = 1.0e6f;

// Reads two consecutive Words at a byte offset of the attributes and returns the one half names, 0
// or 1. Copying through memcpy avoids any alignment or aliasing demand on the field, but both
// Words must lie inside the struct.
Word effectWord(const SPenRenderAttr& a, std::size_t offset, Integer half) {
  Word w[2];
  std::memcpy(w, reinterpret_cast<const Byte*>(&a) + offset, sizeof w);
  return w[half];
}

// Shared by all renderers of the process and read once at the start of each sheared dab, so a
// switch takes effect from the next dab.
bool gWideForm = vtcrows::avx2Available();

#if defined(__x86_64__)
// Grade entries of eight interior pixels of a column, j = j0 .. j0 + 7 held to jLo..jHi: the
// entry at the distance D[ix][nearestInt(|j - yc + 0.5| * 512 / B)], in the same IEEE operations
// as the one-pixel form, and the entries pressed by pres as PressuredPut does. False (nothing
// written) where an index leaves the table.
__attribute__((target("avx2"))) bool innerEntries8(Integer ix, const Integer* map, Integer maxIndex,
                                                   Single yc, Single B, Integer j0, Integer jLo,
                                                   Integer jHi, Single pres, Integer* out,
                                                   Integer* pressed) {
  const __m256i jj =
      _mm256_add_epi32(_mm256_set1_epi32(j0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  // Lanes past the column repeat its end row: j0 = 10 with jHi = 13 gives 10, 11, 12, 13, 13, 13,
  // 13, 13. This keeps rows outside the column from failing the table test; the caller must ignore
  // the repeated lanes.
  const __m256 j = _mm256_cvtepi32_ps(
      _mm256_min_epi32(_mm256_max_epi32(jj, _mm256_set1_epi32(jLo)), _mm256_set1_epi32(jHi)));
  const __m256 t = _mm256_add_ps(_mm256_sub_ps(j, _mm256_set1_ps(yc)), _mm256_set1_ps(0.5f));
  // Clearing the sign bit is the lane form of fabs.
  const __m256 dy = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), t);
  const __m256 q = _mm256_div_ps(_mm256_mul_ps(dy, _mm256_set1_ps(512.0f)), _mm256_set1_ps(B));
  // Beyond the table, or not a number (converted to the integer indefinite, negative).
  const __m256 limit = _mm256_set1_ps(static_cast<Single>(kDistanceTableSide) - 0.5f);
  // The comparison is "not less than, or unordered", so one lane that is too far out or not a
  // number rejects the whole batch. The limit lies half below the table side because a larger
  // value would round up to an index past the end.
  if (_mm256_movemask_ps(_mm256_cmp_ps(q, limit, _CMP_NLT_UQ)) != 0) return false;
  // Rounds by the current rounding mode, which by default is to nearest with ties to even; a
  // truncating conversion here would pick other table entries than the one-pixel form.
  const __m256i iy = _mm256_cvtps_epi32(q);
  // The table's own arithmetic: sqrt(ix² + iy²) / 512 in binary32 (the sum is exact).
  const __m256i sq = _mm256_add_epi32(_mm256_set1_epi32(ix * ix), _mm256_mullo_epi32(iy, iy));
  const __m256 d = _mm256_div_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(sq)), _mm256_set1_ps(512.0f));
  const Single top = static_cast<Single>(maxIndex);
  // The clamp has to come before the gather, which does no bounds check: distances above 1 occur
  // towards the corners of the table and would index past maxIndex.
  const __m256 v =
      _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(d, _mm256_set1_ps(top)), _mm256_setzero_ps()),
                    _mm256_set1_ps(top));
  const __m256i k = _mm256_cvtps_epi32(v);
  const __m256i e = _mm256_i32gather_epi32(reinterpret_cast<const int*>(map), k, 4);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), e);
  // An entry of 200 at pressure 0.25 gives 50. The unpressed entry is stored as well, because the
  // caller ends the fade on a full entry, not on a full pressed weight.
  const __m256i w = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(e), _mm256_set1_ps(pres)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pressed),
                      _mm256_min_epi32(w, _mm256_set1_epi32(255)));
  return true;
}

// The edge weights of eight pixels of a column, j = j0 .. j0 + 7 held to jLo..jHi, as the
// one-pixel form finds them in the same IEEE operations and order: the covered sixths n of the
// six sub-columns (top, bot, tq and counted indexed 0..5; 36: wholly inside) and the weight from
// the grade entry at the covered part's centre, pressed by pres as PressuredPut does. False
// (nothing written) where a distance index leaves the table.
__attribute__((target("avx2"), always_inline)) inline bool edgeWeights8Body(
    const Single* top, const Single* bot, const Single* tq, const bool* counted, Integer j0,
    Integer jLo, Integer jHi, Single yc, Single A, Single B, const Integer* map, Integer maxIndex,
    Single pres, Integer* n8, Integer* pressed8) {
  const __m256i jj = _mm256_min_epi32(
      _mm256_max_epi32(
          _mm256_add_epi32(_mm256_set1_epi32(j0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
          _mm256_set1_epi32(jLo)),
      _mm256_set1_epi32(jHi));
  const __m256 jf = _mm256_cvtepi32_ps(jj);
  const __m256 j1 = _mm256_cvtepi32_ps(_mm256_add_epi32(jj, _mm256_set1_epi32(1)));
  const __m256 six = _mm256_set1_ps(6.0f), ycv = _mm256_set1_ps(yc);
  // Gathers the covered sixths per lane. The extremes below start reversed, so the first
  // sub-column that touches a pixel replaces both; a pixel touched by none keeps sums of zero and
  // so lands on the nib's centre.
  __m256i n = _mm256_setzero_si256();
  __m256 xmin = _mm256_set1_ps(A), xmax = _mm256_set1_ps(-A);
  __m256 ymin = _mm256_set1_ps(B), ymax = _mm256_set1_ps(-B);
  for (Integer q = 0; q < 6; ++q) {
    if (!counted[q]) continue;
    const __m256 T = _mm256_set1_ps(top[q]), Bo = _mm256_set1_ps(bot[q]);
    const __m256 Q = _mm256_set1_ps(tq[q]);
    // Selects the lanes whose row, from j to j + 1, meets the span of this sub-column; the others
    // must keep their count and extremes untouched.
    const __m256 sel =
        _mm256_and_ps(_mm256_cmp_ps(T, j1, _CMP_LE_OQ), _mm256_cmp_ps(Bo, jf, _CMP_GE_OQ));
    // std::max(j, top) and std::min(j + 1, bot), operands placed so that ties pick the same.
    const __m256 lo = _mm256_max_ps(T, jf), hi = _mm256_min_ps(Bo, j1);
    // Sixths are rounded up and held to 6: a sub-column covering 0.7 of the pixel counts ceil(4.2)
    // = 5. Six sub-columns at 6 make the 36 that means wholly inside.
    const __m256 c = _mm256_min_ps(_mm256_ceil_ps(_mm256_mul_ps(_mm256_sub_ps(hi, lo), six)), six);
    // The comparison mask is all ones or all zeros, so as an integer AND it adds the count in
    // selected lanes and 0 elsewhere.
    n = _mm256_add_epi32(n, _mm256_and_si256(_mm256_cvttps_epi32(c), _mm256_castps_si256(sel)));
    xmin = _mm256_blendv_ps(xmin, _mm256_min_ps(Q, xmin), sel);
    xmax = _mm256_blendv_ps(xmax, _mm256_max_ps(Q, xmax), sel);
    ymin = _mm256_blendv_ps(ymin, _mm256_min_ps(_mm256_sub_ps(lo, ycv), ymin), sel);
    ymax = _mm256_blendv_ps(ymax, _mm256_max_ps(_mm256_sub_ps(hi, ycv), ymax), sel);
  }
  // The sign bit mask serves as fabs through andnot; half holds the divisor 2, not 0.5.
  const __m256 sign = _mm256_set1_ps(-0.0f), half = _mm256_set1_ps(2.0f);
  const __m256 k512 = _mm256_set1_ps(512.0f);
  // The middle of the covered part, as a distance from the nib's centre scaled so that A becomes
  // 512. With A = 10 and extremes 7 and 8 that is 7.5 * 512 / 10 = 384.
  const __m256 fx = _mm256_div_ps(
      _mm256_mul_ps(_mm256_div_ps(_mm256_andnot_ps(sign, _mm256_add_ps(xmin, xmax)), half), k512),
      _mm256_set1_ps(A));
  const __m256 fy = _mm256_div_ps(
      _mm256_mul_ps(_mm256_div_ps(_mm256_andnot_ps(sign, _mm256_add_ps(ymin, ymax)), half), k512),
      _mm256_set1_ps(B));
  const __m256 limit = _mm256_set1_ps(static_cast<Single>(kDistanceTableSide) - 0.5f);
  // Both indices are tested before anything is stored, so after a false answer the outputs hold
  // nothing new and the caller has to find the weights one by one.
  if (_mm256_movemask_ps(_mm256_or_ps(_mm256_cmp_ps(fx, limit, _CMP_NLT_UQ),
                                      _mm256_cmp_ps(fy, limit, _CMP_NLT_UQ))) != 0)
    return false;
  const __m256i ix = _mm256_cvtps_epi32(fx), iy = _mm256_cvtps_epi32(fy);
  const __m256i sq = _mm256_add_epi32(_mm256_mullo_epi32(ix, ix), _mm256_mullo_epi32(iy, iy));
  // The middle of a covered part can lie slightly outside the ellipse, so the distance is held to
  // 1, the end of the grade map.
  const __m256 d = _mm256_min_ps(_mm256_div_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(sq)), k512),
                                 _mm256_set1_ps(1.0f));
  const Single last = static_cast<Single>(maxIndex);
  const __m256 v =
      _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(d, _mm256_set1_ps(last)), _mm256_setzero_ps()),
                    _mm256_set1_ps(last));
  const __m256i e =
      _mm256_i32gather_epi32(reinterpret_cast<const int*>(map), _mm256_cvtps_epi32(v), 4);
  // Scales the grade by the covered share: an entry of 200 with n = 18 gives 200 * 18 / 36 = 100.
  const __m256 covered = _mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(e), _mm256_cvtepi32_ps(n)),
                                       _mm256_set1_ps(36.0f));
  // The weight before pressure is at least 1, for n = 0 too, exactly as in the one-pixel form;
  // dropping faint pixels is left to the pressed value, which may round to 0.
  const __m256i wt =
      _mm256_max_epi32(_mm256_cvttps_epi32(_mm256_ceil_ps(covered)), _mm256_set1_epi32(1));
  const __m256i w = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(wt), _mm256_set1_ps(pres)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(n8), n);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pressed8),
                      _mm256_min_epi32(w, _mm256_set1_epi32(255)));
  return true;
}

// A thin shell around the forced-inline body, so that this form and the pair form run the same
// arithmetic.
__attribute__((target("avx2"))) bool edgeWeights8(const Single* top, const Single* bot,
                                                  const Single* tq, const bool* counted, Integer j0,
                                                  Integer jLo, Integer jHi, Single yc, Single A,
                                                  Single B, const Integer* map, Integer maxIndex,
                                                  Single pres, Integer* n8, Integer* pressed8) {
  return edgeWeights8Body(top, bot, tq, counted, j0, jLo, jHi, yc, A, B, map, maxIndex, pres, n8,
                          pressed8);
}

// edgeWeights8 at both ends of a column at once, from j0 and from j1 (the two are independent,
// so that their latencies overlap); ok[0] and ok[1] answer each.
__attribute__((target("avx2"))) void edgeWeights8Pair(
    const Single* top, const Single* bot, const Single* tq, const bool* counted, Integer j0,
    Integer j1, Integer jLo, Integer jHi, Single yc, Single A, Single B, const Integer* map,
    Integer maxIndex, Single pres, Integer* n16, Integer* pressed16, bool* ok) {
  // The batch from j0 fills elements 0 to 7 and the one from j1 fills 8 to 15. Either may fail
  // alone, and its half of the arrays must not be used then.
  ok[0] = edgeWeights8Body(top, bot, tq, counted, j0, jLo, jHi, yc, A, B, map, maxIndex, pres, n16,
                           pressed16);
  ok[1] = edgeWeights8Body(top, bot, tq, counted, j1, jLo, jHi, yc, A, B, map, maxIndex, pres,
                           n16 + 8, pressed16 + 8);
}
#endif

// putPixelStdInline on eight pixels of a row at weights w[0..7] (0..255; 0 leaves a pixel): the
// colour over each pixel at its weight in 16-bit lanes, div255 as mulhi(x, 0x8081) >> 7, the
// pixel's alpha kept; weights 0 and 255 give the pixel and the colour as the one-pixel put does.
inline void putPixelStdRow8(psBGRA d, Cardinal col, const Integer* w) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // Spreads the colour over 16-bit lanes, two pixels to a register, to leave room for the products
  // with the weights.
  const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(col)), zero);
  const __m128i k255 = _mm_set1_epi16(255), k8081 = _mm_set1_epi16(static_cast<short>(0x8081));
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto lerp = [&](__m128i dst, Integer w0, Integer w1) {
    // The arguments run from the highest lane to the lowest, so w1, the weight of the right pixel,
    // comes first.
    const __m128i wt = _mm_set_epi16(short(w1), short(w1), short(w1), short(w1), short(w0),
                                     short(w0), short(w0), short(w0));
    // The two weights add up to 255, so the sum never exceeds 255 * 255 = 65025 and fits an
    // unsigned 16-bit lane. Weights outside 0 to 255 would break this.
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(c, wt), _mm_mullo_epi16(dst, _mm_sub_epi16(k255, wt)));
    // The high half of the product has to be the unsigned one, as the sums exceed 32767. For the
    // largest sum, 65025 * 32897 >> 16 is 32640, and >> 7 gives 255.
    return _mm_srli_epi16(_mm_mulhi_epu16(sum, k8081), 7);
  };
  for (Integer h = 0; h < 8; h += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(d + h);
    const __m128i px = _mm_loadu_si128(p);
    const __m128i r = _mm_packus_epi16(lerp(_mm_unpacklo_epi8(px, zero), w[h], w[h + 1]),
                                       lerp(_mm_unpackhi_epi8(px, zero), w[h + 2], w[h + 3]));
    // The colour bytes come from the blend and the alpha byte from the pixel as it was loaded.
    _mm_storeu_si128(p, _mm_or_si128(_mm_andnot_si128(alpha, r), _mm_and_si128(alpha, px)));
  }
#else
  for (Integer k = 0; k < 8; ++k) putPixelStdInline(d + k, col, static_cast<Cardinal>(w[k]));
#endif
}

// putChannelMax on eight bytes of a row at weights w[0..7] (0..255): the byte raised to
// mul255(value, w) where that is more, mul255 as mulhi(value x w, 32897) >> 7 in 16-bit lanes.
inline void putChannelMaxRow8(PByte d, Cardinal value, const Integer* w) {
#if defined(__SSE2__)
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4));
  // The weights fit 16 bits after packing, and value must lie in 0 to 255 too: the product then
  // stays within 65025 and is read as unsigned by the next step.
  const __m128i prod =
      _mm_mullo_epi16(_mm_packs_epi32(lo, hi), _mm_set1_epi16(static_cast<short>(value)));
  const __m128i v = _mm_srli_epi16(_mm_mulhi_epu16(prod, _mm_set1_epi16(short(32897))), 7);
  const __m128i px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
  // Loads and stores just eight bytes, so neighbours to the right are not rewritten.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_max_epu8(px, _mm_packus_epi16(v, v)));
#else
  for (Integer k = 0; k < 8; ++k) d[k] = std::max(d[k], static_cast<Byte>(mul255(value, w[k])));
#endif
}

// True when none of the eight entries is full. A full entry marks the end of the fade, and the
// batch then has to be walked pixel by pixel to find where.
inline bool belowFull8(const Integer* e) {
  Integer m = e[0];
  for (Integer k = 1; k < 8; ++k) m = std::max(m, e[k]);
  return m < 255;
}

// The put the round-nib kernels hand their weights to: the weight times the dab's pressure,
// rounded, handed to set(x, y, w) when it is 1 or more (held to 255). The kernels' fast paths
// call set with weights they pressed themselves.
template <class Set>
struct PressuredPut {
  Single pres;
  // Held by reference, so the set object must outlive the put; the callers pass both down in one
  // call.
  Set& set;
  Integer pressed(Integer weight) const {
    // A weight of 200 at pressure 0.25 gives 50; pressures above 1 are caught by the cap.
    return std::min(nearestInt(static_cast<Single>(weight) * pres), Integer(255));
  }
  void operator()(Integer x, Integer y, Integer weight) const {
    const Integer v = pressed(weight);
    if (v > 0) set(x, y, static_cast<Cardinal>(v));
  }
};

}  // namespace

bool roundNibWideForm() { return gWideForm; }
// Asking for the wide form on a processor without AVX2 leaves it off. renderShearDab tests nothing
// but this flag before it runs AVX2 code, so it must not be set in any other way.
void setRoundNibWideForm(bool on) { gWideForm = on && vtcrows::avx2Available(); }

// Writes a rotated ellipse as an upright one plus a shear: in the column form each column keeps
// its height and its centre moves by s per pixel of x, in the row form x and y trade places. W * H
// stays r * r * k, the area of the flattened nib over pi.
SEllipseShear calcEllipseShear(const SPenParam& p, Single r) {
  SEllipseShear e;
  // Both settings are in tenths and lose them here: a flat rate of 505 becomes 50 percent, and a
  // degree of 1955 becomes 195, then -165 after the wrap below. A flat rate under 10 gives k = 0
  // and a nib without thickness, which the kernels skip.
  const Integer fl = p.flatRate / 10;
  Integer deg = p.degree / 10;
  if (deg > 180) deg -= 360;
  const Single k = static_cast<Single>(fl) / 100;
  const Single th = static_cast<Single>(deg) * static_cast<Single>(3.14159265358979323846 / 180);
  const Single sn = std::sin(th), cn = std::cos(th);
  // Picks the axis along which the shear stays moderate. Exactly 45 and 135 degrees go to the row
  // form, as does a full round nib.
  e.column = (std::abs(deg) < 45 || std::abs(deg) > 135) && fl < 100;
  // Upright, lying and round nibs need no shear, and skipping sine and cosine keeps their extents
  // exact.
  if (deg % 90 == 0 || fl == 100) {
    e.s = 0;
    if (deg % 180 == 0) {
      e.W = r;
      e.H = r * k;
    } else {
      e.W = r * k;
      e.H = r;
    }
    if (fl == 100) e.W = e.H = r;
    return e;
  }
  if (e.column) {
    // At k = 0.5 and 30 degrees, q = 0.75 + 0.25 * 0.25 = 0.8125 and root is about 0.901, so W is
    // 0.901 r, H is 0.555 r and s is 0.4. W is the true half width of the rotated ellipse, while H
    // is the half height of its middle column only.
    const Single q = cn * cn + k * k * sn * sn;
    const Single root = std::sqrt(q);
    e.W = r * root;
    e.H = r * k / root;
    e.s = (1 - k * k) * sn * cn / q;
  } else {
    // The same with sine and cosine exchanged: here H is the true half height, W the half length
    // of the middle row, and s moves the row's centre in x per pixel of y.
    const Single q = sn * sn + k * k * cn * cn;
    const Single root = std::sqrt(q);
    e.H = r * root;
    e.W = r * k / root;
    e.s = (1 - k * k) * sn * cn / q;
  }
  return e;
}

CPenRender5::CPenRender5(TStroke* stroke, bool useStdOnly)
    : FStroke(stroke), FMapObj(1024), FUseStdOnly(useStdOnly) {
  initPenParam(FPenParam, 10);
  clearPenAttr(FPenAttr);
  initPenRenderAttr(FRenderAttr);
  FRenderAttr.renderVersion = prVersion5;
  // White with zero alpha stands in until updatePenColor takes the colours of a stroke.
  FPenColor.fgCol = sBGRA::fromWord(0x00FFFFFF);
  distanceTable();  // built once, shared
}

// Hands back the previous stroke without deleting it; the renderer only borrows the pointer.
TStroke* CPenRender5::setStroke(TStroke* stroke) {
  TStroke* old = FStroke;
  FStroke = stroke;
  return old;
}

// A null shape or one without an image switches back to the round nib. The parameters of a shape
// are still taken over when it has no image. The result tells whether anything changed.
bool CPenRender5::setPenShapeObj(CPenShapeObj* shape, bool takeGrade, bool takeParam,
                                 bool takeAttr) {
  bool changed = false;
  if (shape != nullptr && shape->hasImage()) {
    changed = FShapeObj != shape || !FUseBitmap;
    FShapeObj = shape;
    FUseBitmap = true;
    // Runs on every call, also when the same shape is set again and changed stays false.
    FBitmapShape.buildImage(shape, true);
  } else {
    changed = FUseBitmap;
    FShapeObj = nullptr;
    FUseBitmap = false;
    FBitmapZoom = 0;
  }
  if (shape != nullptr) {
    // The |= operator does not short-circuit, so later settings are taken over even when an
    // earlier one has already changed.
    if (takeParam) changed |= changePenParam(shape->penParam);
    if (takeAttr) changed |= changePenAttr(shape->penAttr);
    if (takeGrade) changed |= changeGradeParam(shape->gradMap);
  }
  return changed;
}

bool CPenRender5::changePenParam(const SPenParam& p) { return store(FPenParam, p); }
bool CPenRender5::changePenAttr(const SPenAttr& a) { return store(FPenAttr, a); }

bool CPenRender5::changeMode(Byte ren, Byte shp, Integer sub, Byte rentype) {
  return changePenRenderMode(FRenderAttr, ren, shp, sub, rentype);
}

bool CPenRender5::changeRenderMode(const SPenRenderAttr& a) {
  return changeMode(a.renderMode, a.shapeMode, a.subRenderMode, a.renderType);
}

bool CPenRender5::changeRenderParam(const SPenRenderAttr& a, Integer mask) {
  return changePenRenderParam(FRenderAttr, a, mask);
}

bool CPenRender5::changeRenderAttr(const SPenRenderAttr& a, Integer mask) {
  // Both calls are made before the results are joined; writing them into one || expression would
  // skip the parameters whenever the mode changed.
  const bool m = changeRenderMode(a);
  const bool p = changeRenderParam(a, mask);
  return m || p;
}

bool CPenRender5::updatePenColor() {
  // Without a stroke the earlier pen colours stay in place.
  if (FStroke == nullptr) return false;
  FPenColor.fgCol = sBGRA::fromWord(FStroke->m_drawColor);
  FPenColor.bgCol = sBGRA::fromWord(FStroke->m_bgCol);
  return true;
}

Single CPenRender5::getRadius() const {
  // The zoom noted by startRender, not the one of the last dab, so for bitmap shapes the answer is
  // only current after startRender.
  if (FUseBitmap) return static_cast<Single>(FBitmapZoom);
  // Stored in hundredths: 1250 is a radius of 12.5.
  return static_cast<Single>(FPenParam.radius) / 100;
}

Single CPenRender5::getMinRadius() const {
  if (FUseBitmap && FShapeObj != nullptr) {
    const Integer zmin = FShapeObj->zoomRng.min, zoom = FShapeObj->zoomRate;
    // Goes from the smallest zoom towards the current one in whole numbers: with zmin = 10, zoom =
    // 110 and radiusMin = 500 the result is 10 + 100 * 50 / 100 = 60.
    return static_cast<Single>(zmin + (zoom - zmin) * (FPenParam.radiusMin / 10) / 100);
  }
  // radiusMin is in thousandths of the radius here: a radius of 2000 with radiusMin 250 gives 20 *
  // 0.25 = 5.
  return static_cast<Single>(FPenParam.radius) / 100 * static_cast<Single>(FPenParam.radiusMin) /
         1000;
}

Single CPenRender5::calcPenSpace(Single r, Single space) const {
  // For a bitmap shape r is ignored and the spacing follows the image: imageRadius 40 at zoomRate
  // 50 with a space of 0.25 gives 40 * 50 * 0.25 / 100 = 5.
  if (FUseBitmap && FShapeObj != nullptr)
    return static_cast<Single>(FShapeObj->imageRadius) * static_cast<Single>(FShapeObj->zoomRate) *
           space / 100;
  return r * space;
}

void CPenRender5::getRenderingSize(sSize& sz) const {
  // Both branches describe the most recently prepared dab, rounded up to whole pixels.
  if (FUseBitmap) {
    const sSize h = FBitmapShape.rotateRect();
    sz = {fixCeil(h.x), fixCeil(h.y)};
    return;
  }
  sz = {ceilI(FRenderParam.size.x), ceilI(FRenderParam.size.y)};
}

bool CPenRender5::prepareImageDab(sSize target, const SStrokeData& dab, Single r, Cardinal colour) {
  if (FShapeObj == nullptr) return false;
  const Single z = r + 0.5f;
  // Rounds r to a whole zoom, held to 0..30000 before the cast because converting an infinite, NaN
  // or oversized float to an integer is undefined. This alters the shape object itself; endRender
  // puts its zoom back.
  FShapeObj->changeZoom(std::isfinite(z) ? static_cast<Integer>(std::clamp(z, 0.0f, 30000.0f)) : 0);
  // The shape is made after the zoom change so that the extents read below belong to this dab.
  if (!FBitmapShape.enabled() || !FBitmapShape.makeShape()) return false;
  const sSize h = FBitmapShape.rotateRect();
  return setRenderParam(target, dab, fixToFloat(h.x), fixToFloat(h.y), colour);
}

template <class Put>
void CPenRender5::renderImageDab(Put&& put) const {
  const SPenRenderParam5& d = FRenderParam;
  // Written as a negation so that a NaN pressure is turned away as well as zero and negative ones.
  if (!(d.pres > 0)) return;
  const fixp pres = floatToFix(d.pres);
  // Distance from the dab's centre to the pixel's centre in 16.16, where 32768 is the half pixel.
  // Row 10 with the dab at 12.25 gives 655360 - 802816 + 32768 = -114688, which is -1.75.
  fixp dy = (d.rect.y0 << 16) - floatToFix(d.pos.y) + 32768;
  for (Integer y = d.rect.y0; y < d.rect.y1; ++y, dy += 65536) {
    fixp dx = (d.rect.x0 << 16) - floatToFix(d.pos.x) + 32768;
    for (Integer x = d.rect.x0; x < d.rect.x1; ++x, dx += 65536) {
      const Integer v = FBitmapShape.getCenterValue(dx, dy);
      if (v == 0) continue;
      // 16711680 is 255 in 16.16, so with smoothing off any pixel the shape touches gets full
      // weight. Otherwise v is scaled by 255: 32768 becomes 127.5, and at pressure 1 the weight is
      // cut to 127.
      const fixp w = FPenAttr.antiOff != 0 ? 16711680 : v * 255;
      const Integer weight = fixMul(w, pres) >> 16;
      if (weight > 0) put(x, y, std::min(weight, 255));
    }
  }
}

void CPenRender5::startRender(TMTC* image, Single x, Single y, Single, const IPaintSelection* mask,
                              Integer maskOffsetX, Integer maskOffsetY, Cardinal eraseColor) {
  // Noted before the dabs start to change the zoom, for getRadius and for endRender to restore.
  FBitmapZoom = FUseBitmap && FShapeObj != nullptr ? FShapeObj->zoomRate : 0;
  FEraseColor = eraseColor;
  // Only the pointer is kept, so the selection has to stay alive while dabs are drawn.
  FMaskData = mask;
  FMaskOffset = {maskOffsetX, maskOffsetY};
  // Water colour samples the canvas under the starting point, so this has to happen before the
  // first dab is drawn there.
  if (FRenderAttr.renderMode == PRMODE_WC && image != nullptr) startWaterColor(image, x, y);
}

void CPenRender5::endRender() {
  if (FUseBitmap && FShapeObj != nullptr) FShapeObj->changeZoom(FBitmapZoom);
}

bool CPenRender5::Rendering(TMTC* image32, TChannel* image8, const SStrokeData& dab, Single r,
                            Cardinal colour) {
  // Channel dabs are always drawn with the value 255; the colour argument matters to the 32-bit
  // path only.
  return isEnbRender1() ? render1chPen(image8, dab, r, 255) : render4chPen(image32, dab, r, colour);
}

bool CPenRender5::setRenderParam(sSize target, const SStrokeData& dab, Single w, Single h,
                                 Cardinal colour) {
  // Leaves FRenderParam as it was. The round-nib callers therefore store position and pressure
  // again themselves.
  if (!(dab.p > 0)) return false;
  SPenRenderParam5& d = FRenderParam;
  d.pos = {dab.x, dab.y};
  d.pres = dab.p;
  d.size = {std::max(w, 0.1f), std::max(h, 0.1f)};
  d.color = sBGRA::fromWord(colour);
  // The box before clipping. With x = 5.3 and a half width of 10 it starts at floor(-4.7) = -5;
  // the clipped rect starts at 0, and ofs becomes 5, the part of the dab cut off on the left.
  const sRect full{floorI(dab.x - d.size.x), floorI(dab.y - d.size.y), ceilI(dab.x + d.size.x),
                   ceilI(dab.y + d.size.y)};
  d.rect = {std::max(full.x0, 0), std::max(full.y0, 0), std::min(full.x1, target.x),
            std::min(full.y1, target.y)};
  // An empty rect means the dab misses the target. Position, size and colour have been stored by
  // then.
  if (d.rect.x0 >= d.rect.x1 || d.rect.y0 >= d.rect.y1) return false;
  d.ofs = {d.rect.x0 - full.x0, d.rect.y0 - full.y0};
  return true;
}

// ---- Round-nib kernels ----

template <class Put>
void CPenRender5::renderSmallDab(const SEllipseShear& e, sSize target, Put&& put) const {
  // Tests 36 sample points in each pixel of the dab's box against the ellipse, which costs more
  // per pixel than the column kernel but holds for nibs smaller than a pixel or two.
  const Single W = e.W, H = e.H, s = e.s;
  // Tests the squares, not W and H, because the squares are the divisors below and a tiny extent
  // can underflow to zero when squared.
  if (W * W == 0 || H * H == 0) return;
  const Single fx = FRenderParam.pos.x + 0.5f, fy = FRenderParam.pos.y + 0.5f;
  // The shear shifts the outermost rows sideways by up to |s * H|, so the box is widened by that
  // much.
  const Single ex = std::fabs(s * H);
  const Integer i0 = std::max(floorI(fx - W - ex), 0),
                i1 = std::min(ceilI(fx + W + ex), target.x - 1);
  const Integer j0 = std::max(floorI(fy - H), 0), j1 = std::min(ceilI(fy + H), target.y - 1);
  for (Integer j = j0; j <= j1; ++j) {
    // The ellipse's centre in row j; one value serves the six sample rows of the pixel.
    const Single cxj = fx + s * (static_cast<Single>(j) - fy);
    for (Integer i = i0; i <= i1; ++i) {
      Integer n = 0;
      Single xmin = W, xmax = -W, ymin = H, ymax = -H;
      for (Integer q = 0; q < 6; ++q) {
        const Single c = static_cast<Single>(j) + static_cast<Single>(q) / 6 - fy + kTwelfth;
        // A line meets an ellipse in one unbroken stretch, so the first and last hit are enough to
        // count the samples: hits from 2 to 5 are 5 - 2 + 1 = 4.
        Integer first = -1, last = -1;
        for (Integer p = 0; p < 6; ++p) {
          const Single h = static_cast<Single>(i) + static_cast<Single>(p) / 6 - cxj + kTwelfth;
          if (h * h / (W * W) + c * c / (H * H) <= 1) {
            if (first < 0) first = p;
            last = p;
          }
        }
        if (first < 0) continue;
        n += last - first + 1;
        const Single hf = static_cast<Single>(i) + static_cast<Single>(first) / 6 - cxj + kTwelfth;
        const Single hl = static_cast<Single>(i) + static_cast<Single>(last) / 6 - cxj + kTwelfth;
        xmin = std::min(xmin, hf);
        xmax = std::max(xmax, hl);
        ymin = std::min(ymin, c);
        ymax = std::max(ymax, c);
      }
      if (n == 0) continue;
      Integer weight = 255;
      if (FPenAttr.antiOff == 0) {
        // The middle of the covered samples relative to the centre, used as the place where the
        // grade is read.
        const Single a = std::fabs(xmax + xmin) / 2, b = std::fabs(ymax + ymin) / 2;
        // (X, Y) is where the ray from the centre through (a, b) crosses the ellipse. With W = H =
        // 1, a = 0.3 and b = 0.4 it is (0.6, 0.8), and the ratio 0.4 / 0.8 puts the pixel half way
        // out. A vertical ray meets it at H.
        Single X = 0, Y = H;
        if (a != 0) {
          X = W * H / std::sqrt(H * H + W * W * (b / a) * (b / a));
          Y = X * b / a;
        }
        // Divides along the longer component, which keeps the divisor away from zero.
        const Single ratio = (a == 0 || std::fabs(Y) > std::fabs(X)) ? b / Y : a / X;
        // Rounded up and at least 1, so a barely touched pixel survives to the pressure step: a
        // grade of 255 with 9 samples gives ceil(63.75) = 64.
        weight = std::max(
            1, ceilI(static_cast<Single>(FMapObj.getAlpha(ratio)) * static_cast<Single>(n) / 36));
      }
      put(i, j, weight);
    }
  }
}

// The column form on (a, b) = (x, y); the row form runs it with the axes exchanged.
template <bool col, class Put>
void CPenRender5::renderShearDab(const SEllipseShear& e, sSize target, Put&& put) const {
  // A is the half extent across the columns and B the half length of a column through the centre.
  // A column is drawn in three parts: edge pixels weighted by coverage, interior pixels faded by
  // the grade, and a full run between them.
  const Single A = col ? e.W : e.H, B = col ? e.H : e.W, s = e.s;
  if (!(A > 0) || !(B > 0)) return;
  const Single fa = (col ? FRenderParam.pos.x : FRenderParam.pos.y) + 0.5f;
  const Single fb = (col ? FRenderParam.pos.y : FRenderParam.pos.x) + 0.5f;
  const Integer na = col ? target.x : target.y, nb = col ? target.y : target.x;
  auto putAB = [&](Integer a, Integer b, Integer w) {
    if constexpr (col)
      put(a, b, w);
    else
      put(b, a, w);
  };
  // Bypasses the pressure step of putAB: the weights passed here have been pressed already, and
  // zero ones must be filtered out by the caller.
  auto setAB = [&](Integer a, Integer b, Cardinal w) {
    if constexpr (col)
      put.set(a, b, w);
    else
      put.set(b, a, w);
  };
  const Integer a0 = std::max(floorI(fa - A), 0), a1 = std::min(ceilI(fa + A), na - 1);
  // The largest shift of a column's centre, used to widen the range of rows.
  const Single sh = std::fabs(s * A);
  const Integer firstRow = std::max(floorI(fb - B - sh), 0);
  const Integer lastRow = std::min(ceilI(fb + B + sh), nb - 1);
  if (a0 > a1 || firstRow > lastRow) return;
  const bool aa = FPenAttr.antiOff == 0;
  const Single* const D = distanceTable();
  const Integer* const map = FMapObj.entries();
  const Integer maxIndex = FMapObj.maxIndex();
  const bool wide = gWideForm;
  const Integer fullPressed = put.pressed(255);
  // How far the shear moves the column's centre: with s = 0.5, fa = 10.5 and a0 = 0 it is 5.25, so
  // yc starts at fb - 5.25. The step sits in the loop header so that a skipped column still moves
  // it on.
  Single m = s * (fa - static_cast<Single>(a0));
  for (Integer i = a0; i <= a1; ++i, m -= s) {
    const Single yc = fb - m;
    SNibColumn nc;
    if (wide)
      nibColumnWide(i, fa, A, B, yc, firstRow, lastRow, nb, nc);
    else
      nibColumnPlain(i, fa, A, B, yc, firstRow, lastRow, nb, nc);
    const Single* const top = nc.top;
    const Single* const bot = nc.bot;
    const Single* const tq = nc.tq;
    const bool* const counts = nc.counts;
    Integer jTop = nc.jTop, jBot = nc.jBot;
    const Integer qMin = nc.qMin, qMax = nc.qMax;
    // No sub-column of this pixel column meets the nib.
    if (qMin > qMax) continue;
    jTop = std::max(jTop, firstRow);
    jBot = std::min(jBot, lastRow);
    // The supersampled weight of the edge pixel in row j; false when it is wholly inside.
    auto edge = [&](Integer j, Integer& weight) {
      // The one-pixel twin of edgeWeights8Body. Operands and order of operations have to match it,
      // otherwise a dab would change with the processor.
      Integer n = 0;
      Single xmin = A, xmax = -A, ymin = B, ymax = -B;
      for (Integer q = qMin; q <= qMax; ++q) {
        if (!counts[q]) continue;
        if (!(top[q] <= static_cast<Single>(j + 1) && bot[q] >= static_cast<Single>(j))) continue;
        const Single lo = std::max(static_cast<Single>(j), top[q]);
        const Single hi = std::min(static_cast<Single>(j + 1), bot[q]);
        n += std::min(6, ceilI((hi - lo) * 6));
        xmin = std::min(xmin, tq[q]);
        xmax = std::max(xmax, tq[q]);
        ymin = std::min(ymin, lo - yc);
        ymax = std::max(ymax, hi - yc);
      }
      // Sends the caller on to the interior part; weight is left unset in that case.
      if (n == 36) return false;
      if (!aa) {
        weight = 255;
        return true;
      }
      // Scales the covered part's middle to table steps, 512 for a whole half axis, as the batch
      // form does.
      const Integer ix = nearestInt(std::fabs(xmin + xmax) / 2 * 512 / A);
      const Integer iy = nearestInt(std::fabs(ymin + ymax) / 2 * 512 / B);
      const Single d = std::min(1.0f, distanceAt(D, ix, iy));
      weight = std::max(
          1, ceilI(static_cast<Single>(FMapObj.getAlpha(d)) * static_cast<Single>(n) / 36));
      return true;
    };
    Integer w = 0;
    // Set where the wide form found the pixel at that end wholly inside (the edge loop one by
    // one would find the same there and stop).
    bool insideTop = false, insideBot = false;
#if defined(__x86_64__)
    // The edge pixels eight at a time from the top while they are not wholly inside. The first
    // eight at each end are found together; those at the bottom stand for any pixel the top
    // loop leaves (a lane's weight depends on its row alone), and where they could not be
    // found the bottom loop asks again.
    Integer n16[16], v16[16];
    // Tells which end of the pair call succeeded. The arrays hold a sub-column more at the front
    // than the batch form uses, hence the + 1 on each pointer.
    bool first[2] = {false, false};
    if (wide && aa && jTop <= jBot)
      edgeWeights8Pair(top + 1, bot + 1, tq + 1, counts + 1, jTop, jBot - 7, jTop, jBot, yc, A, B,
                       map, maxIndex, put.pres, n16, v16, first);
    Integer* n8 = n16;
    Integer* v8 = v16;
    // The exchange uses up the precomputed batch on the first pass; later passes compute a new one
    // from the current jTop. They write into the first half of the arrays only, so the batch
    // waiting for the bottom end survives.
    for (bool open = wide && aa; open && jTop <= jBot &&
                                 (std::exchange(first[0], false) ||
                                  edgeWeights8(top + 1, bot + 1, tq + 1, counts + 1, jTop, jTop,
                                               jBot, yc, A, B, map, maxIndex, put.pres, n8, v8));) {
      for (Integer k = 0; k < 8; ++k, ++jTop) {
        if (jTop > jBot || n8[k] == 36) {
          // Stays false when the loop ended because the column ran out.
          insideTop = jTop <= jBot;
          open = false;
          break;
        }
        if (v8[k] > 0) setAB(i, jTop, static_cast<Cardinal>(v8[k]));
      }
    }
#endif
    // Takes over where the wide form is off, smoothing is off, or a batch was refused by the table
    // test.
    if (!insideTop)
      while (jTop <= jBot && edge(jTop, w)) putAB(i, jTop++, w);
#if defined(__x86_64__)
    n8 = n16 + 8;
    v8 = v16 + 8;
    for (bool open = wide && aa; open && jTop <= jBot &&
                                 (std::exchange(first[1], false) ||
                                  edgeWeights8(top + 1, bot + 1, tq + 1, counts + 1, jBot - 7, jTop,
                                               jBot, yc, A, B, map, maxIndex, put.pres, n8, v8));) {
      // Lane 7 is row jBot, so the lanes are walked downwards. When fewer than eight rows remain
      // the low lanes are repeats, and the jTop > jBot test stops before they are used.
      for (Integer k = 7; k >= 0; --k, --jBot) {
        if (jTop > jBot || n8[k] == 36) {
          insideBot = jTop <= jBot;
          open = false;
          break;
        }
        if (v8[k] > 0) setAB(i, jBot, static_cast<Cardinal>(v8[k]));
      }
    }
#endif
    if (!insideBot)
      while (jTop <= jBot && edge(jBot, w)) putAB(i, jBot--, w);
    if (jTop > jBot) continue;
    // Held to the middle of the last, partly covered column: for A = 10.5 that is 10 + 0.25 =
    // 10.25, so the index is 10.25 * 512 / 10.5, rounded to 500, and stays within the ellipse.
    const Single cx =
        std::min(std::fabs(static_cast<Single>(i) - fa + 0.5f), std::trunc(A) + frac(A) / 2);
    const Integer ix = nearestInt(cx * 512 / A);
    auto inner = [&](Integer j) {
      const Single dy = std::fabs(static_cast<Single>(j) - yc + 0.5f);
      return FMapObj.getAlpha(distanceAt(D, ix, nearestInt(dy * 512 / B)));
    };
    if (aa) {
      // Set where the wide form found a full entry at that end (the loop one by one would stop
      // there at once).
      bool fullTop = false, fullBot = false;
#if defined(__x86_64__)
      // Eight pixels at a time from each end while the entries stay below full.
      if (wide && ix < kDistanceTableSide) {
        Integer e8[8], v8[8];
        bool open = true;
        while (open && jTop <= jBot &&
               innerEntries8(ix, map, maxIndex, yc, B, jTop, jTop, jBot, put.pres, e8, v8)) {
          // Eight rows of the kernel are eight neighbours on an image row only in the row form,
          // and only some set types offer row8.
          if constexpr (!col && requires { put.set.row8(0, 0, v8); }) {
            // Needs eight real rows, since a repeated lane would draw beyond the column, and no
            // full entry, which would end the fade inside the batch.
            if (jTop + 7 <= jBot && belowFull8(e8)) {
              put.set.row8(jTop, i, v8);
              jTop += 8;
              continue;
            }
          }
          for (Integer k = 0; k < 8; ++k, ++jTop) {
            if (jTop > jBot || e8[k] >= 255) {
              fullTop = jTop <= jBot;
              open = false;
              break;
            }
            if (v8[k] > 0) setAB(i, jTop, static_cast<Cardinal>(v8[k]));
          }
        }
        open = true;
        // Strictly less: a single remaining pixel has either been found full from the top or is
        // left to the one-pixel loop below.
        while (open && jTop < jBot &&
               innerEntries8(ix, map, maxIndex, yc, B, jBot - 7, jTop, jBot, put.pres, e8, v8)) {
          if constexpr (!col && requires { put.set.row8(0, 0, v8); }) {
            // Strict as well, so that the batch does not swallow row jTop, which belongs to the
            // top end.
            if (jTop < jBot - 7 && belowFull8(e8)) {
              put.set.row8(jBot - 7, i, v8);
              jBot -= 8;
              continue;
            }
          }
          for (Integer k = 7; k >= 0; --k, --jBot) {
            if (jTop >= jBot || e8[k] >= 255) {
              fullBot = jTop < jBot;
              open = false;
              break;
            }
            if (v8[k] > 0) setAB(i, jBot, static_cast<Cardinal>(v8[k]));
          }
        }
      }
#endif
      // Starting v at 255 skips the loop when the batch has already stopped on a full entry. Once
      // an end reaches 255, the rows further in are taken as full without asking the grade again.
      for (Integer v = jTop <= jBot && !fullTop ? inner(jTop) : 255; v < 255 && jTop <= jBot;
           v = jTop <= jBot ? inner(jTop) : 255)
        putAB(i, jTop++, v);
      for (Integer v = jTop < jBot && !fullBot ? inner(jBot) : 255; v < 255 && jTop < jBot;
           v = jTop < jBot ? inner(jBot) : 255)
        putAB(i, jBot--, v);
    }
    // Draws what both fades left over, or the entire interior when smoothing is off. The run can
    // be empty, n = 0, where the top fade reached the bottom edge.
    if (fullPressed > 0) {
      if constexpr (!col && requires { put.set.fillRow(0, 0, 0, 0u); })
        put.set.fillRow(jTop, i, jBot - jTop + 1, static_cast<Cardinal>(fullPressed));
      else
        for (Integer j = jTop; j <= jBot; ++j) setAB(i, j, static_cast<Cardinal>(fullPressed));
    }
  }
}

template <class Put>
void CPenRender5::renderRound(Single r, Single minR, sSize target, Put&& put) const {
  // Below minR a nib is sampled point by point; the channel path passes 2 and the 32-bit path 1.
  // FEllipse must already hold the shape for this r.
  if (r < minR)
    renderSmallDab(FEllipse, target, put);
  else if (FEllipse.column)
    renderShearDab<true>(FEllipse, target, put);
  else
    renderShearDab<false>(FEllipse, target, put);
}

// The flatten attribute asks for the calls in the body to be inlined, so the kernel is compiled
// per put type without a call for each pixel.
[[gnu::flatten]] bool CPenRender5::render1chPen(TChannel* ch, const SStrokeData& dab, Single r,
                                                Byte value) {
  // Refuses NaN and infinite input and far positions, because floorI and ceilI are only defined
  // while the value fits an Integer.
  if (ch == nullptr || !std::isfinite(dab.x) || !std::isfinite(dab.y) || !std::isfinite(r) ||
      std::fabs(dab.x) > kFar || std::fabs(dab.y) > kFar)
    return false;
  const fptrSetPixelEx1 setter = FUseStdOnly ? &callSetPixel1 : currentPenSurface().setPixel1;
  TPenSurface surface = currentPenSurface();
  // With flow alpha a byte is only ever raised, so overlapping dabs do not build up beyond the
  // strongest one. Otherwise the byte is blended towards value, and erasing is the same blend
  // towards 0.
  if (FRenderAttr.renderType & kRenderTypeFlowAlpha) {
    surface.finalPut1 = &putChannelMax;
  } else {
    surface.finalPut1 = &lerpByteInPlace;
    if (FRenderAttr.renderMode == PRMODE_Erase) value = 0;
  }
  // Has to live until the last put, because the altered copy of the surface is in force only
  // through it.
  const PenSurfaceScope scope(surface);
  const sSize target{ch->Width(), ch->Height()};
  if (FUseBitmap) {
    if (!prepareImageDab(target, dab, r, value)) return false;
    renderImageDab([&](Integer x, Integer y, Integer weight) {
      setter(ch->at(x, y), x, y, value, static_cast<Cardinal>(weight));
    });
    return true;
  }
  FEllipse = calcEllipseShear(FPenParam, r);
  // A bound for the sheared box: along the axis the shear acts on, the shift adds to the extent. W
  // = 9, H = 5.5 and s = 0.4 in the column form give a half height of 5.5 + 3.6 = 9.1.
  const Single w = FEllipse.column ? FEllipse.W : FEllipse.W + std::fabs(FEllipse.s) * FEllipse.H;
  const Single h = FEllipse.column ? FEllipse.H + std::fabs(FEllipse.s) * FEllipse.W : FEllipse.H;
  // The answer is not used, since the round kernels clip to the target on their own and simply
  // find no pixels for a dab outside it.
  setRenderParam(target, dab, w, h, value);
  FRenderParam.pos = {dab.x, dab.y};
  FRenderParam.pres = dab.p;
  if (!(dab.p > 0)) return false;
  const Single p = dab.p;
  auto round = [&](auto&& set) {
    renderRound(r, 2, target, PressuredPut<std::remove_reference_t<decltype(set)>>{p, set});
  };
  // The plain chain's setter only hands the pixel to the final put: call that directly.
  if (setter == &callSetPixel1 && surface.finalPut1 == &putChannelMax) {
    // The maximum put written inline, and a run of one weight along a row at once.
    struct MaxPut {
      TChannel* ch;
      Cardinal value;
      void operator()(Integer x, Integer y, Cardinal w) const {
        const PByte d = ch->at(x, y);
        // With value 200 and weight 128 the candidate is about 100, so a byte at 150 stays as it
        // is.
        const Cardinal v = mul255(value, w);
        if (v > *d) *d = static_cast<Byte>(v);
      }
      // The weighted value is the same along the run and is computed once; the bytes of a row are
      // taken as contiguous.
      void fillRow(Integer x, Integer y, Integer n, Cardinal w) const {
        const Byte v = static_cast<Byte>(mul255(value, w));
        const PByte d = ch->at(x, y);
        for (Integer k = 0; k < n; ++k) d[k] = std::max(d[k], v);
      }
      void row8(Integer x, Integer y, const Integer* w) const {
        putChannelMaxRow8(ch->at(x, y), value, w);
      }
    };
    round(MaxPut{ch, value});
  } else if (setter == &callSetPixel1)
    round([&, put = surface.finalPut1](Integer x, Integer y, Cardinal w) {
      put(ch->at(x, y), value, w);
    });
  else
    round([&](Integer x, Integer y, Cardinal w) { setter(ch->at(x, y), x, y, value, w); });
  return true;
}

bool CPenRender5::render4chPen(TMTC* img, const SStrokeData& dab, Single r, Cardinal colour) {
  if (img == nullptr || !std::isfinite(dab.x) || !std::isfinite(dab.y) || !std::isfinite(r) ||
      std::fabs(dab.x) > kFar || std::fabs(dab.y) > kFar)
    return false;
  const sSize target{img->Width(), img->Height()};
  if (FUseBitmap) {
    if (!prepareImageDab(target, dab, r, colour)) return false;
  } else {
    FEllipse = calcEllipseShear(FPenParam, r);
    const Single w = FEllipse.column ? FEllipse.W : FEllipse.W + std::fabs(FEllipse.s) * FEllipse.H;
    const Single h = FEllipse.column ? FEllipse.H + std::fabs(FEllipse.s) * FEllipse.W : FEllipse.H;
    // The same order as for a channel: the box first, then position, pressure and colour again,
    // because setRenderParam stores nothing when the pressure is not positive.
    setRenderParam(target, dab, w, h, colour);
    FRenderParam.pos = {dab.x, dab.y};
    FRenderParam.pres = dab.p;
    FRenderParam.color = sBGRA::fromWord(colour);
    if (!(dab.p > 0)) return false;
  }
  switch (FRenderAttr.renderMode) {
    case PRMODE_Std:
      renderStdDab4(img, r, dab.p);
      return true;
    case PRMODE_WC:
      renderWaterColorDab(img, r, dab.p);
      return true;
    case PRMODE_Erase: {
      TPenSurface surface = currentPenSurface();
      // A stroke that protects the mask keeps the surface's own final put, so the erase colour is
      // laid down by it; otherwise the alpha is erased. The scope must be set up before
      // renderStdDab4, which reads the current surface.
      if (FStroke == nullptr || !FStroke->m_bProtectMask) surface.finalPut4 = &erasePixelAlpha;
      const PenSurfaceScope scope(surface);
      FRenderParam.color = sBGRA::fromWord(FEraseColor);
      renderStdDab4(img, r, dab.p);
      return true;
    }
    // Modes without a kernel here draw nothing.
    default:
      return false;
  }
}

[[gnu::flatten]] void CPenRender5::renderStdDab4(TMTC* img, Single r, Single pres) {
  const fptrSetPixelEx4 setter = FUseStdOnly ? &callSetPixel4 : currentPenSurface().setPixel4;
  // The colour comes from FRenderParam, which lets the erase and water colour paths replace it
  // just before the call.
  const Cardinal colour = FRenderParam.color.word();
  if (FUseBitmap) {
    // The bitmap kernel takes its pressure from FRenderParam, while the round kernels below use
    // the pres argument.
    renderImageDab([&](Integer x, Integer y, Integer weight) {
      setter(img->seekPixel(x, y), x, y, colour, static_cast<Cardinal>(weight));
    });
    return;
  }
  auto round = [&](auto&& set) {
    renderRound(r, 1, {img->Width(), img->Height()},
                PressuredPut<std::remove_reference_t<decltype(set)>>{pres, set});
  };
  // The plain chain's setter only hands the pixel to the final put: call that directly.
  const fptrPixelPut4core put = currentPenSurface().finalPut4;
  if (setter == &callSetPixel4 && put == &putPixelStd) {
    // The normal put written inline, and eight pixels of a row at a time.
    struct StdPut {
      TMTC* img;
      Cardinal colour;
      void operator()(Integer x, Integer y, Cardinal w) const {
        putPixelStdInline(img->seekPixel(x, y), colour, w);
      }
      void row8(Integer x, Integer y, const Integer* w) const {
        putPixelStdRow8(img->seekPixel(x, y), colour, w);
      }
      void fillRow(Integer x, Integer y, Integer n, Cardinal w) const {
        // Without a row kernel the run is put pixel by pixel with the same weight.
        if (rows != nullptr)
          rows->rowConst(img->seekPixel(x, y), colour, n, w);
        else
          for (Integer k = 0; k < n; ++k) putPixelStdInline(img->seekPixel(x + k, y), colour, w);
      }
      // May be null; fillRow tests for it.
      const vtcrows::SRowKernel* rows;
    };
    round(StdPut{img, colour, vtcrows::rowKernelOf(&putPixelStd)});
  } else if (setter == &callSetPixel4)
    round([&](Integer x, Integer y, Cardinal w) { put(img->seekPixel(x, y), colour, w); });
  else
    round([&](Integer x, Integer y, Cardinal w) { setter(img->seekPixel(x, y), x, y, colour, w); });
}

// ---- Water colour ----

sBGRA CPenRender5::sampleWaterColorPixel(const TMTC* image, Integer x, Integer y, sBGRA pen) const {
  if (image->Width() <= 0 || image->Height() <= 0) return pen;
  // Points outside the canvas repeat its border pixels, so dabs at the edge still find a colour.
  x = std::clamp(x, 0, image->Width() - 1);
  y = std::clamp(y, 0, image->Height() - 1);
  const sBGRA c = sBGRA::fromWord(image->getColor(x, y));
  Cardinal a = c.a;
  // A selection replaces the pixel's alpha by its own effect at that place, which makes unselected
  // canvas count as pen colour.
  if (FMaskData != nullptr) a = FMaskData->effectMask(x + FMaskOffset.x, y + FMaskOffset.y, a);
  // Lays the canvas over the pen colour by alpha: pen 200, canvas 100 and a = 51 give (200 * 204 +
  // 51 * 100) / 255 = 180. A transparent canvas yields the pen colour itself.
  auto mix = [a](Byte p, Byte v) { return static_cast<Byte>((p * (255 - a) + a * v) / 255); };
  sBGRA r = c;
  r.r = mix(pen.r, c.r);
  r.g = mix(pen.g, c.g);
  r.b = mix(pen.b, c.b);
  return r;
}

void CPenRender5::startWaterColor(TMTC* image, Single x, Single y) {
  if (FStroke == nullptr) return;
  // Limited before the cast, because a float outside the integer range has no defined conversion;
  // NaN and infinity become 0.
  const Integer cx = std::isfinite(x) ? static_cast<Integer>(std::clamp(x, -1.0e9f, 1.0e9f)) : 0;
  const Integer cy = std::isfinite(y) ? static_cast<Integer>(std::clamp(y, -1.0e9f, 1.0e9f)) : 0;
  Cardinal sr = 0, sg = 0, sb = 0;
  // An 11 by 11 block around the start, which is where the divisor 121 below comes from.
  for (Integer j = -5; j <= 5; ++j)
    for (Integer i = -5; i <= 5; ++i) {
      const sBGRA c = sampleWaterColorPixel(image, cx + i, cy + j, FPenColor.fgCol);
      sr += c.r;
      sg += c.g;
      sb += c.b;
    }
  SWaterColorWork& w = FStroke->m_wcWork;
  w.firstCol.r = static_cast<Byte>(sr / 121);
  w.firstCol.g = static_cast<Byte>(sg / 121);
  w.firstCol.b = static_cast<Byte>(sb / 121);
  // Kept as floating point beside the byte colour, because later dabs move it by fractions of a
  // level.
  w.penCol.R = w.firstCol.r;
  w.penCol.G = w.firstCol.g;
  w.penCol.B = w.firstCol.b;
  w.blendCol[0] = w.firstCol;
  const Single share =
      std::min<Single>(effectWord(FRenderAttr, offsetof(SPenRenderAttr, param1), 0), 100);
  // The pen colour covers the sampled one by what the share leaves: a share of 40 gives 40 * 255 /
  // 100 = 102 and a weight of 153. The cap at 100 above keeps the weight from going negative.
  putPixelStd(&w.blendCol[0], FPenColor.fgCol.word(),
              static_cast<Cardinal>(255 - static_cast<Integer>(share * 255 / 100)));
}

void CPenRender5::renderWaterColorDab(TMTC* img, Single r, Single pres) {
  if (FStroke == nullptr) return;
  SWaterColorWork& work = FStroke->m_wcWork;
  const Single runs = effectWord(FRenderAttr, offsetof(SPenRenderAttr, param2), 0);
  // The run length in nib diameters: runs = 3 with a radius of 1000, that is 10 pixels, gives 60.
  const Single L = runs * (static_cast<Single>(FPenParam.radius) / 100) * 2;
  fixp f = 65536;
  if (L != 0) {
    const Single q = FStroke->m_penProgress / L;
    // The inner limit of 2 keeps a long stroke from overflowing the fixed-point conversion, the
    // outer one holds f to 1. A progress of 15 over L = 60 gives f = 16384 and a weight of 63
    // below.
    f = std::isfinite(q) ? std::min(floatToFix(std::min(q, 2.0f)), 65536) : 65536;
  }
  // Starts from the colour mixed at the beginning of the stroke and moves to the dab's own colour
  // as the stroke gets longer.
  sBGRA current = work.blendCol[0];
  putPixelStd(&current, FRenderParam.color.word(), static_cast<Cardinal>((f * 255) >> 16));
  const Single x = FRenderParam.pos.x, y = FRenderParam.pos.y;
  const Single W = FRenderParam.size.x, H = FRenderParam.size.y;
  // Reads the canvas above, below, left and right of the dab before it is drawn, so the dab does
  // not pick up its own paint.
  const sBGRA s[4] = {sampleWaterColorPixel(img, roundToInt(x), roundToInt(y - H + 1), current),
                      sampleWaterColorPixel(img, roundToInt(x), roundToInt(y + H + 1), current),
                      sampleWaterColorPixel(img, roundToInt(x - W + 1), roundToInt(y), current),
                      sampleWaterColorPixel(img, roundToInt(x + W + 1), roundToInt(y), current)};
  const Cardinal sr = (s[0].r + s[1].r + s[2].r + s[3].r) / 4;
  const Cardinal sg = (s[0].g + s[1].g + s[2].g + s[3].g) / 4;
  const Cardinal sb = (s[0].b + s[1].b + s[2].b + s[3].b) / 4;
  const Single mixing = effectWord(FRenderAttr, offsetof(SPenRenderAttr, param1), 1);
  // The most a channel may change per dab: a mixing value of 25 allows 2.5 levels.
  const fixp step = floatToFix(mixing / 10);
  auto follow = [step](Single& c, Cardinal sample) {
    const fixp cur = floatToFix(c), target = static_cast<fixp>(sample) << 16;
    // Lands on the target once it is nearer than a step and so cannot swing around it. From 100
    // towards 110 with a step of 2.5 the next value is 102.5.
    const fixp next =
        std::abs(target - cur) < step ? target : (target > cur ? cur + step : cur - step);
    c = fixToFloat(next);
  };
  // penCol lives in the stroke, so the carried colour trails the canvas over many dabs.
  follow(work.penCol.R, sr);
  follow(work.penCol.G, sg);
  follow(work.penCol.B, sb);
  auto level = [](Single v) {
    return static_cast<Cardinal>(std::clamp(floatToFix(v) >> 16, 0, 255));
  };
  const Cardinal carried =
      0xFF000000u | level(work.penCol.R) << 16 | level(work.penCol.G) << 8 | level(work.penCol.B);
  // The carried colour is laid over the current one by the mixing value: 50 gives 127.5, cut to
  // 127.
  putPixelStd(&current, carried, static_cast<Cardinal>(static_cast<Integer>(mixing * 2.55f)));
  const Single value = FStroke->m_penIfTrans ? pres : FStroke->getOpaque();
  // 22937 / 65536 is 0.35, so 35 percent of the pressure or opacity goes into FRenderParam.
  FRenderParam.pres = fixToFloat(fixMul(floatToFix(value), 22937));
  // Must be stored before the call below, which reads the dab's colour from here.
  FRenderParam.color = current;
  renderStdDab4(img, r, pres);
}

}  // namespace vg
