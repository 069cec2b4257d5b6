/*
 * Turns arrays of hue steps, saturations and values or lightnesses into rows of pixels. With SSE2
 * the row functions load four pixels at a time and let groupSector decide whether one set of
 * formulas fits all four. If so, hsvFour or hslFour computes them together; otherwise the group
 * goes through the plain loop, as do the pixels left over at the end. Without SSE2 the row
 * functions just call the plain loops. Both routes are meant to give the same bytes, so the
 * rounding steps in the vector code must not be rearranged.
 */
#include "ui/hueRows.h"

#include "ui/colorModel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vg::ui {

void HSVStepRowPlain(PColor32 dst, const Integer* steps, const Single* s, const Single* v,
                     Integer n, Byte alpha) {
  for (Integer j = 0; j < n; ++j) {
    TColor32& c = dst[j];
    HSVStepToRGBBytes(c.r, c.g, c.b, steps[j], s[j], v[j]);
    c.a = alpha;
  }
}

void HSLStepRowPlain(PColor32 dst, const Integer* steps, const Single* s, const Single* l,
                     Integer n, Byte alpha) {
  for (Integer j = 0; j < n; ++j) {
    TColor32& c = dst[j];
    HSLStepToRGBBytes(c.r, c.g, c.b, steps[j], s[j], l[j]);
    c.a = alpha;
  }
}

#if defined(__SSE2__)

namespace {

// Four pixels share a sixth of the turn, and s and v of each lie in 0..1 (so the clamps keep
// them and a zero saturation comes out of the general formulas as grey). -1 otherwise.
inline Integer groupSector(const Integer* steps, __m128 s, __m128 v) {
  // A sixth of the turn is 256 steps, so 1535 gives 5, while 1536 gives 6 and is refused. Negative
  // steps stay negative after the shift and are refused too.
  const Integer k = steps[0] >> 8;
  if (k < 0 || k > 5) return -1;
  if ((steps[1] >> 8) != k || (steps[2] >> 8) != k || (steps[3] >> 8) != k) return -1;
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  // These comparisons are false for NaN, so a group containing one also goes to the plain loop.
  const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(s, zero), _mm_cmple_ps(s, one)),
                               _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmple_ps(v, one)));
  return _mm_movemask_ps(in) == 0xF ? k : -1;
}

// Clamp of each 32-bit lane into 0..255.
inline __m128i clampByte(__m128i x) {
  // SSE2 has no minimum or maximum for signed 32-bit lanes, so masks do the work: -3 is cleared to
  // 0 here, and 300 is replaced by 255 below.
  x = _mm_and_si128(x, _mm_cmpgt_epi32(x, _mm_set1_epi32(-1)));
  const __m128i over = _mm_cmpgt_epi32(x, _mm_set1_epi32(255));
  return _mm_or_si128(_mm_andnot_si128(over, x), _mm_and_si128(over, _mm_set1_epi32(255)));
}

// Trunc(x * 255 + 0.5) of each lane, as a byte.
inline __m128i toByte255(__m128 x) {
  return clampByte(
      _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f))));
}

// Per sixth of the turn: where value, value - chroma and the moving channel go (bit shifts in
// the BGRA word), and the step the moving channel is measured from.
struct HSVSector {
  int shiftV, shiftM, shiftX;
  Integer from;
  bool rising;
};
// Rising sectors count from their last step and falling ones from their first. The moving channel
// equals the value at that step, and the distance from it is at most 255, which already is the
// byte scale.
constexpr HSVSector kHSVSectors[6] = {{16, 0, 8, 255, true},  {8, 0, 16, 256, false},
                                      {8, 16, 0, 767, true},  {0, 16, 8, 768, false},
                                      {0, 8, 16, 1279, true}, {16, 8, 0, 1280, false}};

inline void hsvFour(PColor32 dst, const Integer* steps, __m128 s, __m128 v, Integer k,
                    Cardinal alpha) {
  const HSVSector& t = kHSVSectors[k];
  const __m128 c255 = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
  const __m128i vb = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, c255), half));
  const __m128 c = _mm_mul_ps(s, v);
  // With saturation 0 the chroma and its byte are 0, so all three channels equal vb: value 0.5
  // gives 128 in each.
  const __m128i cb = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, c255), half));
  const __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps));
  const __m128 f = _mm_cvtepi32_ps(_mm_sub_epi32(idx, _mm_set1_epi32(t.from)));
  const __m128 cf = _mm_mul_ps(c, f);
  // The conversion truncates towards zero, so half is subtracted where cf is zero or negative and
  // added where it is not. At full saturation and value, step 128 gives 255 - 127 = 128, and step
  // 384 gives 255 - 128 = 127.
  const __m128i x = t.rising ? _mm_add_epi32(vb, _mm_cvttps_epi32(_mm_sub_ps(cf, half)))
                             : _mm_sub_epi32(vb, _mm_cvttps_epi32(_mm_add_ps(cf, half)));
  // The clamps hold each channel to 8 bits, so the shifted parts cannot overlap when they are
  // joined.
  const __m128i word = _mm_or_si128(
      _mm_or_si128(_mm_sll_epi32(clampByte(vb), _mm_cvtsi32_si128(t.shiftV)),
                   _mm_sll_epi32(clampByte(_mm_sub_epi32(vb, cb)), _mm_cvtsi32_si128(t.shiftM))),
      _mm_or_si128(_mm_sll_epi32(clampByte(x), _mm_cvtsi32_si128(t.shiftX)),
                   _mm_set1_epi32(int(alpha << 24))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), word);
}

// One HSL channel of four pixels whose channel steps h lie in sixth q of the turn.
inline __m128i hslChannelFour(Integer q, __m128i h, __m128 m1, __m128 m2) {
  __m128 x;
  // A channel climbs from m1 to m2 in sixth 0, stays at m2 in 1 and 2, falls back in 3 and rests
  // at m1 in 4 and 5. Step 64 gives weight 0.25, and step 896 gives 4 - 3.5 = 0.5.
  switch (q) {
    case 0:
    case 3: {
      const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(h), _mm_set1_ps(1.0f / 256.0f));
      const __m128 w = q == 0 ? f : _mm_sub_ps(_mm_set1_ps(4.0f), f);
      x = _mm_add_ps(m1, _mm_mul_ps(_mm_sub_ps(m2, m1), w));
      break;
    }
    case 1:
    case 2:
      x = m2;
      break;
    default:
      x = m1;
      break;
  }
  return toByte255(x);
}

inline void hslFour(PColor32 dst, const Integer* steps, __m128 s, __m128 l, Integer k,
                    Cardinal alpha) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 low = _mm_cmple_ps(l, _mm_set1_ps(0.5f));
  // Both formulas are computed and the mask picks one per lane. Saturation 0.5 and lightness 0.75
  // give m2 = 0.875 and m1 = 0.625, which lie evenly around the lightness; saturation 0 makes them
  // equal, hence grey.
  const __m128 m2 = _mm_or_ps(_mm_and_ps(low, _mm_mul_ps(l, _mm_add_ps(s, one))),
                              _mm_andnot_ps(low, _mm_add_ps(l, _mm_mul_ps(_mm_sub_ps(one, l), s))));
  const __m128 m1 = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), l), m2);
  const __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps));
  // The red step idx + 512 and the blue step idx - 512, brought into 0..1535.
  const __m128i hr = _mm_add_epi32(idx, _mm_set1_epi32(k >= 4 ? 512 - 1536 : 512));
  // One offset serves all four lanes because they share sector k. In sector 1, step 300 becomes
  // 1324, which lies in sixth 5, just as (k + 4) % 6 says.
  const __m128i hb = _mm_add_epi32(idx, _mm_set1_epi32(k < 2 ? 1024 : -512));
  const __m128i r = hslChannelFour((k + 2) % 6, hr, m1, m2);
  const __m128i g = hslChannelFour(k, idx, m1, m2);
  const __m128i b = hslChannelFour((k + 4) % 6, hb, m1, m2);
  const __m128i word =
      _mm_or_si128(_mm_or_si128(b, _mm_slli_epi32(g, 8)),
                   _mm_or_si128(_mm_slli_epi32(r, 16), _mm_set1_epi32(int(alpha << 24))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), word);
}

}  // namespace

void HSVStepRow(PColor32 dst, const Integer* steps, const Single* s, const Single* v, Integer n,
                Byte alpha) {
  Integer j = 0;
  for (; j + 4 <= n; j += 4) {
    const __m128 s4 = _mm_loadu_ps(s + j), v4 = _mm_loadu_ps(v + j);
    const Integer k = groupSector(steps + j, s4, v4);
    // A refused group costs just its own four pixels the fast route; the next group is tested
    // afresh.
    if (k < 0) {
      HSVStepRowPlain(dst + j, steps + j, s + j, v + j, 4, alpha);
    } else {
      hsvFour(dst + j, steps + j, s4, v4, k, alpha);
    }
  }
  // Handles the last zero to three pixels: with n = 10, two groups are followed by 2 pixels here.
  HSVStepRowPlain(dst + j, steps + j, s + j, v + j, n - j, alpha);
}

void HSLStepRow(PColor32 dst, const Integer* steps, const Single* s, const Single* l, Integer n,
                Byte alpha) {
  Integer j = 0;
  for (; j + 4 <= n; j += 4) {
    const __m128 s4 = _mm_loadu_ps(s + j), l4 = _mm_loadu_ps(l + j);
    // Lightness has to pass the same 0 to 1 test as value does in HSVStepRow.
    const Integer k = groupSector(steps + j, s4, l4);
    if (k < 0) {
      HSLStepRowPlain(dst + j, steps + j, s + j, l + j, 4, alpha);
    } else {
      hslFour(dst + j, steps + j, s4, l4, k, alpha);
    }
  }
  HSLStepRowPlain(dst + j, steps + j, s + j, l + j, n - j, alpha);
}

#else

void HSVStepRow(PColor32 dst, const Integer* steps, const Single* s, const Single* v, Integer n,
                Byte alpha) {
  HSVStepRowPlain(dst, steps, s, v, n, alpha);
}

void HSLStepRow(PColor32 dst, const Integer* steps, const Single* s, const Single* l, Integer n,
                Byte alpha) {
  HSLStepRowPlain(dst, steps, s, l, n, alpha);
}

#endif

}  // namespace vg::ui
