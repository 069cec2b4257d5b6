// The strip steps of the moved-area view, eight pixels at a time where SSE2 is there, each
// beside its plain loop (the reference the tests hold them to). Every product is at most
// 255 * 255, so it fits an unsigned 16-bit lane, and (x * 32897) >> 23 is the high half of the
// 16-bit product with 32897 shifted right by 7.
#include "transform/selectMoveRows.h"

#include <cstring>

#include "core/blendKernels.h"
#include "core/vtcBlendRows.h"
#include "transform/selectMoveBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vg::selmove {

void weightAlphaRowPlain(psBGRA t, const Byte* k, Integer n) {
  for (Integer i = 0; i < n; ++i) t[i].a = Byte(weightBy(t[i].a, k[i]));
}
void cutAlphaRowPlain(psBGRA t, const Byte* s, Integer n) {
  for (Integer i = 0; i < n; ++i) t[i].a = Byte(cutBy(t[i].a, s[i]));
}
void cutByteRowPlain(PByte m, const Byte* s, Integer n) {
  for (Integer i = 0; i < n; ++i) m[i] = Byte(cutBy(m[i], s[i]));
}
void blendByteRowPlain(PByte m, const Byte* v, const Byte* s, const Byte* skip, Integer n) {
  for (Integer i = 0; i < n; ++i)
    if (skip[i] == 0) m[i] = blendBy(m[i], v[i], s[i]);
}
void selWeightRowPlain(Byte* w, const Cardinal* src, const Byte* s, Integer n) {
  for (Integer i = 0; i < n; ++i) w[i] = Byte(weightBy(src[i] >> 24, s[i]));
}

void stdMaskRowPlain(psBGRA d, const sBGRA* t, const Byte* k, Integer n) {
  for (Integer i = 0; i < n; ++i) bltPixelStd(d + i, t[i].word(), weightBy(t[i].a, k[i]));
}

void stdMaskRow(psBGRA d, const sBGRA* t, const Byte* k, Integer n) {
  static const bool avx2 = vtcrows::avx2Available();
  if (!avx2) {
    vtcrows::rowKernelOf(bltPixelStd)->rowSrcAlphaMask(d, t, k, n, 255);
    return;
  }
  const Integer i = stdMaskRowAVX2(reinterpret_cast<std::uint32_t*>(d),
                                   reinterpret_cast<const std::uint32_t*>(t), k, n);
  const Integer rest = n - i;
  if (rest <= 0) return;
  // The last pixels (fewer than eight) go through the same step from copies padded with pixels
  // of alpha 0 under mask 0, which leave their destination as it is.
  std::uint32_t dd[8] = {}, tt[8] = {};
  Byte kk[8] = {};
  std::memcpy(dd, d + i, std::size_t(rest) * 4);
  std::memcpy(tt, t + i, std::size_t(rest) * 4);
  std::memcpy(kk, k + i, std::size_t(rest));
  stdMaskRowAVX2(dd, tt, kk, 8);
  std::memcpy(d + i, dd, std::size_t(rest) * 4);
}

void cachedViewRowPlain(const SKeptRow& rows) {
  for (Integer k = 0; k < rows.rows; ++k) {
    const auto d = reinterpret_cast<psBGRA>(rows.d + k * rows.dStride);
    const Cardinal* stay = rows.stay + k * rows.stayStride;
    const std::uint16_t* xaux = rows.xaux + k * rows.stayStride;
    // (Rows without a moved span need not point at moved pixels.)
    const bool moves = rows.hi > rows.lo;
    const Cardinal* mv = moves ? rows.mv + k * rows.mvStride : nullptr;
    const Cardinal* qaux = moves ? rows.qaux + k * rows.mvStride : nullptr;
    for (Integer i = 0; i < rows.n; ++i) {
      const Cardinal own = stay[i] ^ kKeptColourFlip;
      if (i < rows.lo || i >= rows.hi) {
        bltPixelStd(d + i, own, own >> 24);
        continue;
      }
      const Cardinal q = qaux[i - rows.lo];
      sBGRA t = sBGRA::fromWord((own & 0x00FFFFFFu) | (Cardinal(xaux[i] & 0xFF) << 24));
      mixPixelStd(&t, mv[i - rows.lo] ^ kKeptColourFlip, q & 0xFF);
      const Cardinal m = blendBy(xaux[i] >> 8, (q >> 8) & 0xFF, (q >> 16) & 0xFF);
      bltPixelStd(d + i, t.word(), weightBy(t.a, m));
    }
  }
}

void cachedViewRows(const SKeptRow* rows, Integer count) {
  static const bool avx2 = vtcrows::avx2Available();
  if (avx2 && cachedViewRowsAVX2(rows, count)) return;
  for (Integer i = 0; i < count; ++i) cachedViewRowPlain(rows[i]);
}

void weightRuns(const Cardinal* px, Integer n, std::vector<SWeightRun>& out) {
  for (Integer x = 0; x < n;) {
    const Cardinal w = px[x] >> 24;
    const Integer start = x++;
    if (w != 0 && w != 255) continue;
    while (x < n && px[x] >> 24 == w) ++x;
    if (x - start >= kWeightRunMin) out.push_back({start, x, w == 255 ? 1 : 0});
  }
}

void mixMovedRowPlain(psBGRA t, const Cardinal* src, const Byte* w, Integer n) {
  for (Integer i = 0; i < n; ++i) mixPixelStd(t + i, src[i], w[i]);
}

void moveOverlapRowPlain(psBGRA t, const Cardinal* src, const Byte* s1, const Byte* s2, PByte m,
                         const Byte* v, const Byte* skip, Byte* w, Integer n) {
  cutAlphaRowPlain(t, s1, n);
  selWeightRowPlain(w, src, s2, n);
  mixMovedRowPlain(t, src, w, n);
  if (m == nullptr) return;
  cutByteRowPlain(m, s1, n);
  blendByteRowPlain(m, v, s2, skip, n);
}

#if defined(__SSE2__)
namespace {

// x / 255 rounded down for x up to 65535, in eight 16-bit lanes.
inline __m128i div255x8(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(SmallInt(32897 - 65536))), 7);
}
// Eight bytes at p as 16-bit lanes.
inline __m128i bytes8(const Byte* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                           _mm_setzero_si128());
}
inline void storeBytes8(Byte* p, __m128i v16) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v16, v16));
}
// The alphas of the eight pixels at t as 16-bit lanes (lo: pixels 0..3, hi: 4..7).
inline __m128i alphas8(__m128i lo, __m128i hi) {
  return _mm_packs_epi32(_mm_srli_epi32(lo, 24), _mm_srli_epi32(hi, 24));
}
// The eight pixels at t with their alphas replaced by the 16-bit lanes a.
inline void storeAlphas8(psBGRA t, __m128i lo, __m128i hi, __m128i a) {
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i z = _mm_setzero_si128();
  const __m128i alo = _mm_slli_epi32(_mm_unpacklo_epi16(a, z), 24);
  const __m128i ahi = _mm_slli_epi32(_mm_unpackhi_epi16(a, z), 24);
  auto* p = reinterpret_cast<__m128i*>(t);
  _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(lo, rgb), alo));
  _mm_storeu_si128(p + 1, _mm_or_si128(_mm_and_si128(hi, rgb), ahi));
}

// Whether the eight bytes at p are all v.
inline bool allOf8(const Byte* p, Byte v) {
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return (_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(v)))) & 0xFF) == 0xFF;
}

// Whether the sixteen bytes at p are all v.
inline bool allOf16(const Byte* p, Byte v) {
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(v)))) == 0xFFFF;
}

}  // namespace

void weightAlphaRow(psBGRA t, const Byte* k, Integer n) {
  Integer i = 0;
  for (; i + 8 <= n; i += 8) {
    // Weight 255 keeps the alpha: runs of sixteen such are passed over at once.
    while (i + 24 <= n && allOf16(k + i, 255)) i += 16;
    if (allOf8(k + i, 255)) continue;
    const auto* p = reinterpret_cast<const __m128i*>(t + i);
    const __m128i lo = _mm_loadu_si128(p), hi = _mm_loadu_si128(p + 1);
    storeAlphas8(t + i, lo, hi, div255x8(_mm_mullo_epi16(alphas8(lo, hi), bytes8(k + i))));
  }
  weightAlphaRowPlain(t + i, k + i, n - i);
}

void cutAlphaRow(psBGRA t, const Byte* s, Integer n) {
  const __m128i k255 = _mm_set1_epi16(255);
  Integer i = 0;
  for (; i + 8 <= n; i += 8) {
    if (allOf8(s + i, 0)) continue;  // nothing selected keeps the alpha
    const auto* p = reinterpret_cast<const __m128i*>(t + i);
    const __m128i lo = _mm_loadu_si128(p), hi = _mm_loadu_si128(p + 1);
    const __m128i keep = _mm_sub_epi16(k255, bytes8(s + i));
    storeAlphas8(t + i, lo, hi, div255x8(_mm_mullo_epi16(alphas8(lo, hi), keep)));
  }
  cutAlphaRowPlain(t + i, s + i, n - i);
}

void cutByteRow(PByte m, const Byte* s, Integer n) {
  const __m128i k255 = _mm_set1_epi16(255);
  Integer i = 0;
  for (; i + 8 <= n; i += 8)
    if (!allOf8(s + i, 0))
      storeBytes8(m + i,
                  div255x8(_mm_mullo_epi16(bytes8(m + i), _mm_sub_epi16(k255, bytes8(s + i)))));
  cutByteRowPlain(m + i, s + i, n - i);
}

void blendByteRow(PByte m, const Byte* v, const Byte* s, const Byte* skip, Integer n) {
  const __m128i k255 = _mm_set1_epi16(255);
  const __m128i z = _mm_setzero_si128();
  Integer i = 0;
  for (; i + 8 <= n; i += 8) {
    // A skipped pixel takes weight 0, which keeps it: (d * 255) / 255 = d.
    const __m128i c = _mm_and_si128(bytes8(s + i), _mm_cmpeq_epi16(bytes8(skip + i), z));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(c, z)) == 0xFFFF) continue;
    const __m128i d = bytes8(m + i);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, c)),
                                      _mm_mullo_epi16(bytes8(v + i), c));
    storeBytes8(m + i, div255x8(sum));
  }
  blendByteRowPlain(m + i, v + i, s + i, skip + i, n - i);
}

void selWeightRow(Byte* w, const Cardinal* src, const Byte* s, Integer n) {
  Integer i = 0;
  for (; i + 8 <= n; i += 8) {
    const auto* p = reinterpret_cast<const __m128i*>(src + i);
    const __m128i a = alphas8(_mm_loadu_si128(p), _mm_loadu_si128(p + 1));
    storeBytes8(w + i, div255x8(_mm_mullo_epi16(a, bytes8(s + i))));
  }
  selWeightRowPlain(w + i, src + i, s + i, n - i);
}

void mixMovedRow(psBGRA t, const Cardinal* src, const Byte* w, Integer n) {
  static const vtcrows::SRowKernel* const rows = vtcrows::rowKernelOf(mixPixelStd);
  const __m128i z = _mm_setzero_si128();
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  // Groups of four that need the full mix gather into one run, drawn by the blend rows.
  Integer run = -1;
  const auto flush = [&](Integer end) {
    if (run < 0) return;
    vtcrows::applyRow(t + run, reinterpret_cast<const sBGRA*>(src + run), w + run, end - run,
                      mixPixelStd, rows);
    run = -1;
  };
  Integer i = 0;
  for (; i + 4 <= n; i += 4) {
    Cardinal w4;
    std::memcpy(&w4, w + i, 4);
    if (w4 == 0) {  // weight 0 leaves the pixels
      flush(i);
      continue;
    }
    auto* p = reinterpret_cast<__m128i*>(t + i);
    const __m128i T = _mm_loadu_si128(p);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(T, 24), z)) != 0xFFFF) {
      if (run < 0) run = i;
      continue;
    }
    // Over pixels of alpha 0 the mix stores the colour with the weight as its alpha.
    flush(i);
    const __m128i W =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(w4)), z), z);
    const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i put = _mm_or_si128(_mm_and_si128(S, rgb), _mm_slli_epi32(W, 24));
    const __m128i keep = _mm_cmpeq_epi32(W, z);
    _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(keep, T), _mm_andnot_si128(keep, put)));
  }
  if (run < 0) run = i;
  flush(n);
}

void moveOverlapRow(psBGRA t, const Cardinal* src, const Byte* s1, const Byte* s2, PByte m,
                    const Byte* v, const Byte* skip, Byte* w, Integer n) {
  // A piece shorter than a group has no packed step to take: the plain steps cost less than
  // finding that out five times.
  if (n < 8) return moveOverlapRowPlain(t, src, s1, s2, m, v, skip, w, n);
  const __m128i z = _mm_setzero_si128();
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  // Pixels between groups selected throughout go through the steps one after another.
  Integer run = 0;
  const auto flush = [&](Integer end) {
    const Integer k = end - run;
    if (k <= 0) return;
    cutAlphaRow(t + run, s1 + run, k);
    selWeightRow(w + run, src + run, s2 + run, k);
    mixMovedRow(t + run, src + run, w + run, k);
    if (m != nullptr) {
      cutByteRow(m + run, s1 + run, k);
      blendByteRow(m + run, v + run, s2 + run, skip + run, k);
    }
  };
  for (Integer i = 0; i + 8 <= n; i += 8) {
    if (!allOf8(s1 + i, 255) || !allOf8(s2 + i, 255)) continue;
    flush(i);
    run = i + 8;
    // The cut leaves alpha 0 and the weight is the moved pixel's alpha: a moved pixel of alpha
    // above 0 replaces the pixel, one of alpha 0 leaves its colour at alpha 0.
    for (Integer j = 0; j < 8; j += 4) {
      auto* p = reinterpret_cast<__m128i*>(t + i + j);
      const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + j));
      const __m128i keep = _mm_cmpeq_epi32(_mm_srli_epi32(S, 24), z);
      const __m128i T = _mm_and_si128(_mm_loadu_si128(p), rgb);
      _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(keep, T), _mm_andnot_si128(keep, S)));
    }
    // The mask is cut to 0 and takes the moved value where it moves.
    if (m != nullptr) {
      const __m128i V = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + i));
      const __m128i K =
          _mm_cmpeq_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(skip + i)), z);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(m + i), _mm_and_si128(V, K));
    }
  }
  flush(n);
}

#else

void moveOverlapRow(psBGRA t, const Cardinal* src, const Byte* s1, const Byte* s2, PByte m,
                    const Byte* v, const Byte* skip, Byte* w, Integer n) {
  moveOverlapRowPlain(t, src, s1, s2, m, v, skip, w, n);
}

void mixMovedRow(psBGRA t, const Cardinal* src, const Byte* w, Integer n) {
  vtcrows::applyRow(t, reinterpret_cast<const sBGRA*>(src), w, n, mixPixelStd,
                    vtcrows::rowKernelOf(mixPixelStd));
}

void weightAlphaRow(psBGRA t, const Byte* k, Integer n) { weightAlphaRowPlain(t, k, n); }
void cutAlphaRow(psBGRA t, const Byte* s, Integer n) { cutAlphaRowPlain(t, s, n); }
void cutByteRow(PByte m, const Byte* s, Integer n) { cutByteRowPlain(m, s, n); }
void blendByteRow(PByte m, const Byte* v, const Byte* s, const Byte* skip, Integer n) {
  blendByteRowPlain(m, v, s, skip, n);
}
void selWeightRow(Byte* w, const Cardinal* src, const Byte* s, Integer n) {
  selWeightRowPlain(w, src, s, n);
}

#endif

}  // namespace vg::selmove
