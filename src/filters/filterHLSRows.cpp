/*
 * Recolours rows of BGRA pixels through lookup tables, either over hue, saturation and lightness
 * or with the light table applied to the colour bytes themselves. hlsRow chooses between a scalar
 * loop and an AVX2 loop that takes eight pixels a step. The AVX2 loop splits the channels into
 * 32-bit lanes, converts them, gathers replacements from the same tables, converts back, and hands
 * the leftover pixels to the scalar loop. Both paths carry alpha through and keep no state between
 * calls.
 */
#include <cstring>

#include "filters/cpuFeatures.h"
#include "core/colorConv.h"
#include "filters/hlsRows.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VG_HLS_AVX2 1
#else
#define VG_HLS_AVX2 0
#endif

namespace vg {

namespace {

// The new B, G, R of one pixel under the tables.
void hlsRowPixel(const SHlsRowTables& t, const sBGRA& px, Byte out[3]) {
  // In linear mode the light table is indexed by the colour bytes, after the optional turn of hue
  // and saturation. Without the turn nothing here fills out first, so it must arrive holding the
  // pixel's own B, G, R, as hlsRowPlain prepares it.
  if (t.linear) {
    if (t.turn) {
      sHLS h = bgrToHls360(px.b, px.g, px.r);
      h.h = t.hue[h.h];
      h.s = t.sat[h.s];
      hls360ToBgr(h, out);
    }
    for (Integer c = 0; c < 3; ++c) out[c] = Byte(t.light[out[c]]);
    return;
  }
  sHLS h = bgrToHls360(px.b, px.g, px.r);
  h.h = t.hue[h.h];
  h.s = t.sat[h.s];
  h.l = t.light[h.l];
  hls360ToBgr(h, out);
}

}  // namespace

void hlsRowPlain(const SHlsRowTables& t, const sBGRA* src, sBGRA* dst, Integer n) {
  for (Integer i = 0; i < n; ++i) {
    // Working on a copy lets src and dst be the same row and carries alpha over.
    sBGRA px = src[i];
    Byte bgr[3] = {px.b, px.g, px.r};
    hlsRowPixel(t, px, bgr);
    px.b = bgr[0];
    px.g = bgr[1];
    px.r = bgr[2];
    dst[i] = px;
  }
}

#if VG_HLS_AVX2
namespace {

// Lets these functions use AVX2 while the rest of the file is built for the baseline processor, so
// they may run only after the check in hlsRow.
#define VG_HLS_TARGET __attribute__((target("avx2")))

// a / b truncated towards zero, for |a| < 2^25 and 0 < b <= 2^17 (the sums here): the double
// quotient lies within 2^-28 of the true one, which is a whole number (then the double is exact)
// or at least 1/b from one.
VG_HLS_TARGET __m256i hlsDivTrunc(__m256i a, __m256i b) {
  // A register holds four doubles, so the eight lanes are divided as two halves and joined again.
  // As in C, -7 / 2 gives -3.
  const __m256d lo = _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(a)),
                                   _mm256_cvtepi32_pd(_mm256_castsi256_si128(b)));
  const __m256d hi = _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(a, 1)),
                                   _mm256_cvtepi32_pd(_mm256_extracti128_si256(b, 1)));
  return _mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo));
}

VG_HLS_TARGET __m256i hlsSelect(__m256i mask, __m256i yes, __m256i no) {
  // The blend looks at the top bit of each byte, so a mask lane must be all ones or all zeros, as
  // the integer compares give.
  return _mm256_blendv_epi8(no, yes, mask);
}

VG_HLS_TARGET __m256i hlsIs(__m256i v, int k) {
  return _mm256_cmpeq_epi32(v, _mm256_set1_epi32(k));
}

VG_HLS_TARGET __m256i hlsGather(const Integer* table, __m256i index) {
  // The scale 4 is the size of an entry in bytes. Nothing checks the bounds, so each index lane
  // must lie inside the table.
  return _mm256_i32gather_epi32(table, index, 4);
}

// A colour byte 0..255 as a 16.16 unit: (c * 0x80810000) >> 23 = c * 257 + (c >> 7).
VG_HLS_TARGET __m256i hlsUnit(__m256i c) {
  // The last term makes 255 come out as exactly 65536: 65280 + 255 + 1.
  return _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(c, 8), c), _mm256_srli_epi32(c, 7));
}

// One pixel per 32-bit lane; hlsFromBgr8 fills hue with 0..359 and the other two with 0..255.
struct SHls8 {
  __m256i h, l, s;
};

// bgrToHls360 of eight pixels.
VG_HLS_TARGET SHls8 hlsFromBgr8(__m256i B, __m256i G, __m256i R) {
  const __m256i r = hlsUnit(R), g = hlsUnit(G), b = hlsUnit(B);
  const __m256i mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
  const __m256i mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
  const __m256i grey = _mm256_cmpeq_epi32(mx, mn);
  const __m256i delta = _mm256_sub_epi32(mx, mn);
  const __m256i isR = _mm256_cmpeq_epi32(mx, r);
  // Lanes already taken by red are excluded, so a tie goes to red first. Yellow has r equal to g
  // and gets (g - b) * 60 / delta = 60 with base 0.
  const __m256i isG = _mm256_andnot_si256(isR, _mm256_cmpeq_epi32(mx, g));
  __m256i num = hlsSelect(isR, _mm256_sub_epi32(g, b),
                          hlsSelect(isG, _mm256_sub_epi32(b, r), _mm256_sub_epi32(r, g)));
  num = _mm256_mullo_epi32(num, _mm256_set1_epi32(60));
  const __m256i base = hlsSelect(isR, _mm256_setzero_si256(),
                                 hlsSelect(isG, _mm256_set1_epi32(120), _mm256_set1_epi32(240)));
  // Grey lanes divide by 1 and are replaced below.
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i div = hlsSelect(grey, one, delta);
  __m256i h = _mm256_add_epi32(hlsDivTrunc(num, div), base);
  // Only the red sector can go below zero, when b exceeds g: full red and blue without green give
  // -60, which becomes 300.
  h = _mm256_add_epi32(
      h, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), h), _mm256_set1_epi32(360)));
  const __m256i sum = _mm256_add_epi32(mx, mn);
  const __m256i c255 = _mm256_set1_epi32(255);
  // The shift by 17 removes the 16.16 scale and halves the sum. Pure red gives 65536 * 255 >> 17 =
  // 127 and so counts as dark.
  __m256i l = _mm256_srli_epi32(_mm256_mullo_epi32(sum, c255), 17);
  const __m256i dark = _mm256_cmpgt_epi32(_mm256_set1_epi32(128), l);
  __m256i den = hlsSelect(dark, sum, _mm256_sub_epi32(_mm256_set1_epi32(0x20000), sum));
  // Black has a sum of 0 and white one of 0x20000, and both would leave a zero divisor.
  den = hlsSelect(grey, one, den);
  __m256i s = hlsDivTrunc(_mm256_mullo_epi32(delta, c255), den);
  const __m256i greyL = _mm256_srli_epi32(_mm256_mullo_epi32(mx, c255), 16);
  h = _mm256_andnot_si256(grey, h);
  s = _mm256_andnot_si256(grey, s);
  l = hlsSelect(grey, greyL, l);
  return {h, l, s};
}

// hls360ToBgr of eight pixels into B, G, R (low bytes meaningful); lanes whose hue is 360 or
// more keep the B, G, R they came with.
VG_HLS_TARGET void hlsToBgr8(const SHls8& x, __m256i& B, __m256i& G, __m256i& R) {
  const __m256i l = x.l;
  const __m256i c255 = _mm256_set1_epi32(255);
  // 1092 is 65536 / 60 rounded down, so t counts sixths of the circle in 16.16. Hue 90 gives
  // 98280, which is sector 1 with frac 32744, about half way through it.
  const __m256i t = _mm256_mullo_epi32(x.h, _mm256_set1_epi32(1092));
  const __m256i sector = _mm256_srli_epi32(t, 16);
  const __m256i frac = _mm256_sub_epi32(t, _mm256_slli_epi32(sector, 16));
  const __m256i dark = _mm256_cmpgt_epi32(_mm256_set1_epi32(128), l);
  const __m256i lf = hlsSelect(dark, l, _mm256_sub_epi32(c255, l));
  __m256i cu = _mm256_mullo_epi32(_mm256_slli_epi32(x.s, 1), lf);
  // Multiplying by 32897 and shifting by 23 divides by 255 exactly here. With s and l in 0..255
  // the largest input is 2 * 255 * 127 = 64770, whose product still stays below 2^31.
  cu = _mm256_srli_epi32(_mm256_mullo_epi32(cu, _mm256_set1_epi32(32897)), 23);
  const __m256i lo = _mm256_sub_epi32(l, _mm256_srai_epi32(cu, 1));
  const __m256i hi = _mm256_add_epi32(cu, lo);
  // Across a sector d runs from about -cu / 2 to +cu / 2 in 16.16, so up climbs from lo towards hi
  // while down falls the other way.
  const __m256i d = _mm256_mullo_epi32(cu, _mm256_sub_epi32(frac, _mm256_set1_epi32(0x8000)));
  const __m256i l16 = _mm256_slli_epi32(l, 16);
  const __m256i up = _mm256_srli_epi32(_mm256_add_epi32(l16, d), 16);
  const __m256i down = _mm256_srli_epi32(_mm256_sub_epi32(l16, d), 16);
  const __m256i s0 = hlsIs(sector, 0), s1 = hlsIs(sector, 1), s2 = hlsIs(sector, 2),
                s3 = hlsIs(sector, 3), s4 = hlsIs(sector, 4), s5 = hlsIs(sector, 5);
  // R: hi in 0, 5; down in 1; lo in 2, 3; up in 4.
  __m256i nr = hlsSelect(s1, down, hlsSelect(s4, up, hlsSelect(_mm256_or_si256(s2, s3), lo, hi)));
  // G: up in 0; hi in 1, 2; down in 3; lo in 4, 5.
  __m256i ng = hlsSelect(s0, up, hlsSelect(s3, down, hlsSelect(_mm256_or_si256(s1, s2), hi, lo)));
  // B: lo in 0, 1; up in 2; hi in 3, 4; down in 5.
  __m256i nb = hlsSelect(s2, up, hlsSelect(s5, down, hlsSelect(_mm256_or_si256(s3, s4), hi, lo)));
  // Sectors from 6 up match none of the six masks, so the incoming channels are put back for them.
  // The grey test is outermost, so zero saturation gives l whatever the hue.
  const __m256i inRange = _mm256_cmpgt_epi32(_mm256_set1_epi32(6), sector);
  const __m256i grey = _mm256_cmpeq_epi32(x.s, _mm256_setzero_si256());
  nr = hlsSelect(grey, l, hlsSelect(inRange, nr, R));
  ng = hlsSelect(grey, l, hlsSelect(inRange, ng, G));
  nb = hlsSelect(grey, l, hlsSelect(inRange, nb, B));
  R = _mm256_and_si256(nr, c255);
  G = _mm256_and_si256(ng, c255);
  B = _mm256_and_si256(nb, c255);
}

VG_HLS_TARGET void hlsRowAvx2(const SHlsRowTables& t, const sBGRA* src, sBGRA* dst, Integer n) {
  const __m256i bytes = _mm256_set1_epi32(0xFF);
  const __m256i alpha = _mm256_set1_epi32(Integer(0xFF000000u));
  // A linear row without a turn skips the round trip through hue, lightness and saturation, as
  // hlsRowPixel does.
  const bool convert = !t.linear || t.turn;
  Integer i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i B = _mm256_and_si256(v, bytes);
    __m256i G = _mm256_and_si256(_mm256_srli_epi32(v, 8), bytes);
    __m256i R = _mm256_and_si256(_mm256_srli_epi32(v, 16), bytes);
    if (convert) {
      SHls8 x = hlsFromBgr8(B, G, R);
      x.h = hlsGather(t.hue, x.h);
      x.s = hlsGather(t.sat, x.s);
      if (!t.linear) x.l = hlsGather(t.light, x.l);
      hlsToBgr8(x, B, G, R);
    }
    // The channels index the table here, which is why hlsToBgr8 masks its results to a byte.
    if (t.linear) {
      B = hlsGather(t.light, B);
      G = hlsGather(t.light, G);
      R = hlsGather(t.light, R);
    }
    // Masking to the low byte matches the Byte cast of the scalar path; alpha comes straight from
    // the source word.
    const __m256i out =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(B, bytes),
                                        _mm256_slli_epi32(_mm256_and_si256(G, bytes), 8)),
                        _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(R, bytes), 16),
                                        _mm256_and_si256(v, alpha)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  // The last pixels, at most seven, take the scalar path, so no load or store runs past the row.
  hlsRowPlain(t, src + i, dst + i, n - i);
}

}  // namespace
#endif

void hlsRow(const SHlsRowTables& t, const sBGRA* src, sBGRA* dst, Integer n) {
#if VG_HLS_AVX2
  // This check must come first: a processor without AVX2 would stop on the first such instruction.
  if (filtersHaveAvx2()) {
    hlsRowAvx2(t, src, dst, n);
    return;
  }
#endif
  hlsRowPlain(t, src, dst, n);
}

}  // namespace vg
