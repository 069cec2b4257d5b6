// The widest steps of the moved-area view's last blend, in eight-pixel AVX2 steps: the normal
// blit of a strip row under its layer mask, and the rows of a layer kept ready. Only this file
// of the library is built for AVX2 (see src/transform/CMakeLists.txt) and all it takes of the
// engine is the blend rows' packed arithmetic, whose code is in an unnamed namespace, so no AVX2
// instruction reaches a function another file may call unasked.
//
// The strip row: each colour byte becomes (s w + d (255 - w)) / 255 with w = a k / 255 (a the
// source alpha, k the mask value), every quotient rounded down as (x * 32897) >> 23. For x up
// to 255 * 255 that is the high half of the 16-bit product (x + 1) 257, so the sum is formed
// plus one, as 256 d + 1 - d + (s - d) w: 256 d + 1 is an unpack of d beside bytes of 1, and
// the one product may wrap, since the sum it ends in lies in 1 .. 255 * 255 + 1 (16-bit
// arithmetic is exact modulo 2^16). This takes half the products of s w + d (255 - w) and no
// shift. The alpha lanes take weight 0, which leaves the destination's alpha as it is
// ((d * 255) / 255 = d). The kept rows' blit (blitByWeights) forms the same sum from byte pairs.
#include "transform/selectMoveBlend.h"

#include <algorithm>
#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>

#include "core/blendRowsVec.h"
#endif

namespace vg::selmove {

#if defined(__AVX2__)
namespace {

using vtcrows::vec::Avx2;

// x / 255 rounded down, given x + 1 (x up to 255 * 255).
inline __m256i div255Of1(__m256i x1) { return _mm256_mulhi_epu16(x1, _mm256_set1_epi16(257)); }

// (s w + d (255 - w)) / 255 in 16-bit lanes, from the unpacked s and d and d1 = 256 d + 1.
inline __m256i lerp(__m256i s, __m256i d, __m256i d1, __m256i w) {
  const __m256i sd = _mm256_mullo_epi16(_mm256_sub_epi16(s, d), w);
  return div255Of1(_mm256_add_epi16(_mm256_sub_epi16(d1, d), sd));
}

// The weights in the low byte of each pixel's 32-bit lane spread over the colour lanes of the
// unpacked pixels (two pixels per 128-bit half for lo, the next two for hi), 0 in the alpha
// lanes.
inline __m256i spreadLoOf(__m256i W) {
  // clang-format off
  return _mm256_shuffle_epi8(W, _mm256_setr_epi8(
      0, -1, 0, -1, 0, -1, -1, -1,  4, -1,  4, -1,  4, -1, -1, -1,
      0, -1, 0, -1, 0, -1, -1, -1,  4, -1,  4, -1,  4, -1, -1, -1));
  // clang-format on
}
inline __m256i spreadHiOf(__m256i W) {
  // clang-format off
  return _mm256_shuffle_epi8(W, _mm256_setr_epi8(
      8, -1, 8, -1, 8, -1, -1, -1, 12, -1, 12, -1, 12, -1, -1, -1,
      8, -1, 8, -1, 8, -1, -1, -1, 12, -1, 12, -1, 12, -1, -1, -1));
  // clang-format on
}

}  // namespace

std::int32_t stdMaskRowAVX2(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* k,
                            std::int32_t n) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi8(1), one = _mm256_set1_epi32(1);
  const __m256i alpha = _mm256_set1_epi32(std::int32_t(0xFF000000u));
  std::int32_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j));
    if (_mm256_testz_si256(S, alpha)) continue;  // source alpha 0 throughout: weight 0
    const __m128i k8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + j));
    const auto kBits = static_cast<std::uint64_t>(_mm_cvtsi128_si64(k8));
    if (kBits == 0) continue;  // mask 0 throughout: weight 0
    auto* dp = reinterpret_cast<__m256i*>(d + j);
    const __m256i D = _mm256_loadu_si256(dp);
    // Under mask 255 throughout the weight is the source alpha (a 255 / 255 = a); where that is
    // 255 throughout too, the source colour goes under the alpha kept.
    __m256i W = _mm256_srli_epi32(S, 24);
    if (kBits == ~std::uint64_t{0}) {
      if (_mm256_testc_si256(S, alpha)) {
        _mm256_storeu_si256(dp, _mm256_blendv_epi8(S, D, alpha));
        continue;
      }
    } else {
      // a k + 1 fits the low 16 bits of each 32-bit lane, whose high half stays 0.
      W = div255Of1(_mm256_add_epi16(_mm256_mullo_epi16(W, _mm256_cvtepu8_epi32(k8)), one));
    }
    const __m256i lo = lerp(_mm256_unpacklo_epi8(S, z), _mm256_unpacklo_epi8(D, z),
                            _mm256_unpacklo_epi8(ones, D), spreadLoOf(W));
    const __m256i hi = lerp(_mm256_unpackhi_epi8(S, z), _mm256_unpackhi_epi8(D, z),
                            _mm256_unpackhi_epi8(ones, D), spreadHiOf(W));
    _mm256_storeu_si256(dp, _mm256_packus_epi16(lo, hi));
  }
  return j;
}

namespace {

// Keeps v in a register: made once before a loop, a constant is otherwise made afresh where it
// is used (the constants of a function-local static are read from memory).
inline __m256i held(__m256i v) {
  asm("" : "+x"(v));
  return v;
}

// The constants of the normal blit at the weights in a source's alpha bytes.
struct SBlitConstants {
  __m256i alpha = held(_mm256_set1_epi32(std::int32_t(0xFF000000u)));
  // Each weight twice for each colour byte of its pixel, 0 twice for its alpha byte: for the
  // first two pixels of each 128-bit half (spreadLo) and the last two (spreadHi).
  // clang-format off
  __m256i spreadLo = held(_mm256_setr_epi8(
      3, 3, 3, 3, 3, 3, -1, -1, 7, 7, 7, 7, 7, 7, -1, -1,
      3, 3, 3, 3, 3, 3, -1, -1, 7, 7, 7, 7, 7, 7, -1, -1));
  __m256i spreadHi = held(_mm256_setr_epi8(
      11, 11, 11, 11, 11, 11, -1, -1, 15, 15, 15, 15, 15, 15, -1, -1,
      11, 11, 11, 11, 11, 11, -1, -1, 15, 15, 15, 15, 15, 15, -1, -1));
  // clang-format on
  // The second byte of each pair flipped: (w, w) becomes (w, 255 - w), (0, 0) becomes (0, 255).
  __m256i pairFlip = held(_mm256_set1_epi16(static_cast<short>(0xFF00)));
  __m256i bias = held(_mm256_set1_epi8(static_cast<char>(0x80)));
  __m256i lift = held(_mm256_set1_epi16(255 * 128 + 1));
  __m256i div = held(_mm256_set1_epi16(257));
};

// The constants of the moved pixels' mix over the own ones.
struct SMixConstants {
  __m256i flip = held(_mm256_set1_epi32(0x00808080));
  __m256i byte = held(_mm256_set1_epi32(0xFF));
  __m256i c255 = held(_mm256_set1_epi32(255));
  __m256i lane = held(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  __m256i weightHigh = held(_mm256_set1_epi32(0x00FF0000));
  __m256i one = held(_mm256_set1_epi32(1));
  __m256i div = held(_mm256_set1_epi16(257));
  // Byte c of each pixel to the low byte of its lane (chan), to the third (chanHigh).
  __m256i chan[3] = {held(bytesTo(0, 0)), held(bytesTo(1, 0)), held(bytesTo(2, 0))};
  __m256i chanHigh[3] = {held(bytesTo(0, 2)), held(bytesTo(1, 2)), held(bytesTo(2, 2))};
  // The own mask value (second byte of XA) to the low byte, the moved one (second byte of QA)
  // to the third.
  __m256i maskValue = held(bytesTo(1, 0)), movedValue = held(bytesTo(1, 2));
  // The shuffle taking byte c of each 32-bit lane to its byte at, the others 0.
  static __m256i bytesTo(int c, int at) {
    alignas(32) std::int8_t b[32];
    for (int i = 0; i < 32; ++i)
      b[i] = i % 4 == at ? static_cast<std::int8_t>(i / 4 % 4 * 4 + c) : -1;
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(b));
  }
};

// x / 255 rounded down for 32-bit lanes x up to 255 * 255 (div255Of1; the lanes' high halves, 0,
// stay 0), and a b / 255 for lanes a and b up to 255.
inline __m256i div255x8(__m256i x, const SMixConstants& k) {
  return _mm256_mulhi_epu16(_mm256_add_epi32(x, k.one), k.div);
}
inline __m256i mul255x8(__m256i a, __m256i b, const SMixConstants& k) {
  return div255x8(_mm256_mullo_epi16(a, b), k);
}

// The moved pixels mixed over the own ones and weighted, eight pixels in 32-bit lanes: the own
// pixel's colour in S, its alpha and mask value in XA (low and second byte), the moved pixel's
// colour in MV, its weight, mask value and mask weight in QA (bytes 0 to 2). The mix is
// mixPixelStd's: at weight a over alpha dA the alpha a + dA - a dA / 255 and each colour byte
// (p h + q a) / alpha with h = dA (255 - a) / 255, exact (a 0 gives the own pixel, dA 0 or a
// 255 the moved colour, dA 255 the normal put); the mask blendBy(m0, v, s), the weight the
// mixed alpha times the mask / 255. The colours in and out with their bytes' top bits flipped
// (as kept). Bytes are taken out of lanes by one shuffle each, not by a shift and a mask.
[[gnu::always_inline]] inline __m256i mixMovedOver(__m256i keptS, __m256i XA, __m256i keptMV,
                                                   __m256i QA, const SMixConstants& k) {
  const __m256i S = _mm256_xor_si256(keptS, k.flip), MV = _mm256_xor_si256(keptMV, k.flip);
  const __m256i a = _mm256_and_si256(QA, k.byte);
  const __m256i dA = _mm256_and_si256(XA, k.byte);
  const __m256i h = mul255x8(dA, _mm256_sub_epi32(k.c255, a), k);
  const __m256i outA = _mm256_sub_epi32(_mm256_add_epi32(a, dA), mul255x8(dA, a, k));
  // Each quotient below by the blend rows' exact division (x <= 255 outA < 2^16).
  const __m256i r = vtcrows::vec::recipAbove<Avx2>(_mm256_max_epi32(outA, k.one));
  // p h + q a as one multiply-add of the 16-bit pairs (p, q) and (h, a): channel c of the own
  // pixel to the low byte of its lane, of the moved one to the third.
  const __m256i ha = _mm256_or_si256(h, _mm256_slli_epi32(a, 16));
  const auto quotient = [&](int c) {
    const __m256i pq =
        _mm256_or_si256(_mm256_shuffle_epi8(S, k.chan[c]), _mm256_shuffle_epi8(MV, k.chanHigh[c]));
    return vtcrows::vec::quotientAbove<Avx2>(_mm256_madd_epi16(pq, ha), r);
  };
  // The mask: m0 (255 - s) + v s as one multiply-add of (m0, v) and (255 - s, s).
  const __m256i mv =
      _mm256_or_si256(_mm256_shuffle_epi8(XA, k.maskValue), _mm256_shuffle_epi8(QA, k.movedValue));
  const __m256i s = _mm256_and_si256(QA, k.weightHigh);
  const __m256i ss = _mm256_or_si256(_mm256_sub_epi32(k.c255, _mm256_srli_epi32(s, 16)), s);
  const __m256i m = div255x8(_mm256_madd_epi16(mv, ss), k);
  const __m256i out =
      _mm256_or_si256(_mm256_or_si256(quotient(0), _mm256_slli_epi32(quotient(1), 8)),
                      _mm256_slli_epi32(quotient(2), 16));
  return _mm256_or_si256(_mm256_xor_si256(out, k.flip),
                         _mm256_slli_epi32(mul255x8(outA, m, k), 24));
}

// The normal blit of S over D at the weights in S's alpha bytes (the destination's alpha kept),
// S's colour bytes with their top bits flipped (as kept): each colour byte (s w + d (255 - w)) /
// 255 rounded down. With the bytes taken less 128 as signed (the top bit flipped),
// w (s - 128) + (255 - w) (d - 128) is one multiply-add of the byte pairs (w, 255 - w) and
// (s - 128, d - 128), within -255 * 128 .. 255 * 127 (no saturation); 255 * 128 + 1 more makes
// it the sum plus one, of which the high half of the product with 257 is the quotient (see
// div255Of1). The alpha lanes take the pair (0, 255), which leaves d. The weight pairs are
// shuffled straight out of S (each weight twice) with their second bytes flipped: two shuffles,
// where a spread of the weights and two interleaves with their complements take three.
inline __m256i blitByWeights(__m256i S, __m256i D, const SBlitConstants& k) {
  const __m256i wLo = _mm256_xor_si256(_mm256_shuffle_epi8(S, k.spreadLo), k.pairFlip);
  const __m256i wHi = _mm256_xor_si256(_mm256_shuffle_epi8(S, k.spreadHi), k.pairFlip);
  const __m256i d = _mm256_xor_si256(D, k.bias);
  const __m256i lo =
      _mm256_add_epi16(_mm256_maddubs_epi16(wLo, _mm256_unpacklo_epi8(S, d)), k.lift);
  const __m256i hi =
      _mm256_add_epi16(_mm256_maddubs_epi16(wHi, _mm256_unpackhi_epi8(S, d)), k.lift);
  return _mm256_packus_epi16(_mm256_mulhi_epu16(lo, k.div), _mm256_mulhi_epu16(hi, k.div));
}

// The colours of kept pixels S (their bytes' top bits flipped) under the destination's alpha.
inline __m256i keptColourOnto(__m256i S, __m256i D, const SBlitConstants& k) {
  return _mm256_blendv_epi8(_mm256_xor_si256(S, k.bias), D, k.alpha);
}

// Kept pixels S blitted normally onto D at the weights in their alpha bytes: D at weight 0
// throughout, their colours under the destination's alpha at weight 255 throughout.
inline __m256i blitOnto(__m256i S, __m256i D, const SBlitConstants& k) {
  if (_mm256_testz_si256(S, k.alpha)) return D;
  return _mm256_testc_si256(S, k.alpha) ? keptColourOnto(S, D, k) : blitByWeights(S, D, k);
}

// An address `count` entries on from p (count may be negative or lead outside the array: the
// address is only asked for, or read in lanes masked off).
template <class T>
inline const T* entriesOn(const T* p, std::intptr_t count) {
  return reinterpret_cast<const T*>(reinterpret_cast<std::uintptr_t>(p) +
                                    static_cast<std::uintptr_t>(count * std::intptr_t(sizeof(T))));
}

// The n groups at d blitted from src (position j from src + j), each at its weights without a
// look at them (the blit's arithmetic holds for weights 0 and 255 too); the line of ahead + j is
// asked for on the way.
[[gnu::always_inline]] inline void blendPiece(std::uint32_t* d, const std::uint32_t* src,
                                              const std::uint32_t* ahead, std::int32_t n,
                                              const SBlitConstants& k) {
  const auto one = [&](std::int32_t j) {
    auto* p = reinterpret_cast<__m256i*>(d + j);
    const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + j));
    _mm256_storeu_si256(p, blitByWeights(S, _mm256_loadu_si256(p), k));
  };
  std::int32_t j = 0;
  for (std::int32_t g = n >> 1; g > 0; --g, j += 16) {
    _mm_prefetch(reinterpret_cast<const char*>(entriesOn(ahead, j)), _MM_HINT_T0);
    one(j);
    one(j + 8);
  }
  if ((n & 1) != 0) {
    _mm_prefetch(reinterpret_cast<const char*>(entriesOn(ahead, j)), _MM_HINT_T0);
    one(j);
  }
}

// A piece of the whole groups of rows alike, `groups` groups from j0, read from src of the first
// row (the next rows' step entries on each), the lines of ahead asked for on the way: each group
// blitted at its weights (full 0), or its colours put under the destination's alpha (full 1,
// weight 255 throughout).
struct SPiece {
  const std::uint32_t* src;
  const std::uint32_t* ahead;
  std::ptrdiff_t step;
  std::int32_t j0, groups, full;
};

// The pieces of rows alike in column order, drawn over all the rows whenever kMax of them are
// gathered and when the rows' pieces are all there: the runs of weight 0 or 255 are looked
// through once for all the rows.
class CPieces {
 public:
  explicit CPieces(const SKeptRow& r) : r_(r) {}

  // The groups [j0, j1) of a source (see SPiece), but the whole groups inside its runs of
  // weight 0, passed over; position j is column j + origin of the runs' rows.
  void addSpan(const std::uint32_t* src, const std::uint32_t* ahead, std::ptrdiff_t step,
               std::int32_t j0, std::int32_t j1, const SWeightRun* runs, std::int32_t count,
               std::int32_t origin, const SBlitConstants& k) {
    std::int32_t j = j0;
    for (std::int32_t i = 0; i < count && j < j1; ++i) {
      const std::int32_t a = std::max(j, (runs[i].x0 - origin + 7) & ~7);
      const std::int32_t b = std::min(j1, (runs[i].x1 - origin) & ~7);
      if (b <= a) continue;
      add(src, ahead, step, j, a, 0, k);
      if (runs[i].full != 0) add(src, ahead, step, a, b, 1, k);
      j = b;
    }
    add(src, ahead, step, j, j1, 0, k);
  }

  // Row after row, each through every piece (as the rows lie in memory).
  [[gnu::always_inline]] void draw(const SBlitConstants& k) {
    std::uint32_t* d = r_.d;
    for (std::int32_t row = 0; row < r_.rows; ++row, d += r_.dStride) {
      for (std::int32_t i = 0; i < count_; ++i) {
        const SPiece& p = pieces_[i];
        const std::ptrdiff_t on = row * p.step;
        const std::uint32_t* src = entriesOn(p.src, on);
        std::uint32_t* q = d + p.j0;
        if (p.full == 0) {
          blendPiece(q, src, entriesOn(p.ahead, on), p.groups, k);
          continue;
        }
        for (std::int32_t g = 0; g < p.groups; ++g, q += 8, src += 8) {
          const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
          auto* v = reinterpret_cast<__m256i*>(q);
          _mm256_storeu_si256(v, keptColourOnto(S, _mm256_loadu_si256(v), k));
        }
      }
    }
    count_ = 0;
  }

 private:
  static constexpr std::int32_t kMax = 16;
  // The groups [j0, j1) of src (rows step entries apart), their lines of ahead asked for.
  [[gnu::always_inline]] void add(const std::uint32_t* src, const std::uint32_t* ahead,
                                  std::ptrdiff_t step, std::int32_t j0, std::int32_t j1,
                                  std::int32_t full, const SBlitConstants& k) {
    if (j1 <= j0) return;
    if (count_ == kMax) draw(k);
    pieces_[count_++] = {entriesOn(src, j0), entriesOn(ahead, j0), step, j0, (j1 - j0) >> 3, full};
  }
  const SKeptRow& r_;
  SPiece pieces_[kMax];
  std::int32_t count_ = 0;
};

// Where rows alike take their groups from: own pixels in [0, a) and [b, whole) (their whole
// groups), the groups between over the moved place, those in [g0, g1) from the moved pixels as
// kept (the own ones cut away there) and the others, their edges, mixed; the last group (tail,
// fewer than eight pixels on from whole) at n - 8, over the moved place too where tailMoved.
struct SRowPlan {
  const SKeptRow* row;
  std::int32_t a, g0, g1, b, whole;
  bool tail, tailMoved;
};

inline SRowPlan planOf(const SKeptRow& r) {
  const std::int32_t whole = r.n & ~7;
  std::int32_t a = whole, g0 = whole, g1 = whole, b = whole;
  if (r.hi > r.lo) {
    a = std::min(whole, r.lo & ~7);
    b = std::min(whole, (r.hi + 7) & ~7);
    // The groups of [a, b) cut away throughout: each reads the moved side within [lo, hi) and
    // the entries of pixels that do not move around it, so the moved pixels as kept draw it.
    const std::int32_t c0 = (std::max(a, r.cutLo) + 7) & ~7, c1 = std::min(b, r.cutHi) & ~7;
    g0 = g1 = b;
    if (c1 > c0) {
      g0 = c0;
      g1 = c1;
    }
  }
  const std::int32_t t = r.n - 8;
  const bool tail = whole < r.n;
  return {&r, a, g0, g1, b, whole, tail, tail && t < r.hi && t + 8 > r.lo};
}

// p stored into to field by field: a plan copied whole is stored in narrow pieces and read back
// in wide ones, which the processor does not forward from its stores (a stall on every row).
inline void storePlan(SRowPlan& to, const SRowPlan& p) {
  to.row = p.row;
  to.a = p.a;
  to.g0 = p.g0;
  to.g1 = p.g1;
  to.b = p.b;
  to.whole = p.whole;
  to.tail = p.tail;
  to.tailMoved = p.tailMoved;
}

// One row of rows alike: its destination, own pixels and alphas and mask values, and moved
// pixels and weights from position lo.
struct SRowAt {
  std::uint32_t* d;
  const std::uint32_t* stay;
  const std::uint16_t* xaux;
  const std::uint32_t* mv;
  const std::uint32_t* qaux;
};

// The kept pixels of the group at j of row w of rows r where the moved place covers some of it:
// the moved side read at its position (the entries up to seven before lo and after hi are of
// pixels that do not move: weight 0, mask weight 0); the same places of the rows asked for ahead
// are asked for.
[[gnu::always_inline]] inline __m256i movedGroup(const SKeptRow& r, const SRowAt& w, std::int32_t j,
                                                 const SMixConstants& k) {
  const std::intptr_t q = std::intptr_t(j) - r.lo;
  _mm_prefetch(reinterpret_cast<const char*>(entriesOn(w.stay, j + std::intptr_t(r.stayAhead))),
               _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(entriesOn(w.xaux, j + std::intptr_t(r.stayAhead))),
               _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(entriesOn(w.mv, q + r.mvAhead)), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(entriesOn(w.qaux, q + r.mvAhead)), _MM_HINT_T0);
  const __m256i XA =
      _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w.xaux + j)));
  const __m256i MV = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entriesOn(w.mv, q)));
  // Own pixels cut away throughout (weight 0): the moved ones as kept.
  if (_mm256_testz_si256(XA, XA)) return MV;
  const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.stay + j));
  const __m256i QA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entriesOn(w.qaux, q)));
  if (_mm256_testz_si256(QA, QA)) return S;
  return mixMovedOver(S, XA, MV, QA, k);
}

// The edge groups [a, g0) and [g1, b) and the last group of each row of the planned rows blitted
// onto it: out of line, with constants of its own (the rows' loops keep theirs in registers). A
// last group (fewer than eight pixels past the rows' whole groups, drawn as their last eight)
// keeps the lanes before them as they are.
[[gnu::noinline]] void drawEdges(const SRowPlan* plans, std::int32_t count) {
  static const SMixConstants k;
  static const SBlitConstants b;
  for (std::int32_t i = 0; i < count; ++i) {
    const SRowPlan& p = plans[i];
    const SKeptRow& r = *p.row;
    // (Rows without a moved span need not point at moved pixels: those are not read.)
    SRowAt w{r.d, r.stay, r.xaux, r.mv, r.qaux};
    for (std::int32_t row = 0; row < r.rows; ++row) {
      if (row > 0) {
        w.d += r.dStride;
        w.stay += r.stayStride;
        w.xaux += r.stayStride;
        w.mv = entriesOn(w.mv, r.mvStride);
        w.qaux = entriesOn(w.qaux, r.mvStride);
      }
      const auto put = [&](std::int32_t j) __attribute__((always_inline)) {
        const __m256i S = movedGroup(r, w, j, k);
        if (_mm256_testz_si256(S, b.alpha)) return;
        auto* dp = reinterpret_cast<__m256i*>(w.d + j);
        _mm256_storeu_si256(dp, blitOnto(S, _mm256_loadu_si256(dp), b));
      };
      for (std::int32_t j = p.a; j < p.g0; j += 8) put(j);
      for (std::int32_t j = p.g1; j < p.b; j += 8) put(j);
      if (!p.tail) continue;
      const std::int32_t j = r.n - 8;
      const __m256i S = p.tailMoved
                            ? movedGroup(r, w, j, k)
                            : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.stay + j));
      auto* dp = reinterpret_cast<__m256i*>(w.d + j);
      const __m256i D = _mm256_loadu_si256(dp);
      const __m256i done = _mm256_cmpgt_epi32(_mm256_set1_epi32(p.whole - j), k.lane);
      _mm256_storeu_si256(dp, _mm256_blendv_epi8(blitOnto(S, D, b), D, done));
    }
  }
}

}  // namespace

bool cachedViewRowsAVX2(const SKeptRow* rows, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i)
    if (rows[i].n < 8) return false;
  const SBlitConstants k;
  // The rows in stretches: their whole groups first, then the edges and last groups of all.
  constexpr std::int32_t kStretch = 32;
  SRowPlan plans[kStretch];
  for (std::int32_t i0 = 0; i0 < count; i0 += kStretch) {
    const std::int32_t m = std::min(kStretch, count - i0);
    std::int32_t edged = 0;
    for (std::int32_t i = 0; i < m; ++i) {
      const SKeptRow& r = rows[i0 + i];
      const SRowPlan p = planOf(r);
      if (p.tail || p.g0 > p.a || p.b > p.g1) storePlan(plans[edged++], p);
      CPieces pieces(r);
      const std::uint32_t* stayAhead = entriesOn(r.stay, r.stayAhead);
      pieces.addSpan(r.stay, stayAhead, r.stayStride, 0, p.a, r.stayRuns, r.stayRunCount,
                     r.stayRunOrigin, k);
      if (p.g1 > p.g0) {
        const std::uint32_t* mv = entriesOn(r.mv, -std::intptr_t(r.lo));
        pieces.addSpan(mv, entriesOn(mv, r.mvAhead), r.mvStride, p.g0, p.g1, r.mvRuns, r.mvRunCount,
                       r.mvRunOrigin, k);
      }
      pieces.addSpan(r.stay, stayAhead, r.stayStride, p.b, p.whole, r.stayRuns, r.stayRunCount,
                     r.stayRunOrigin, k);
      pieces.draw(k);
    }
    if (edged > 0) drawEdges(plans, edged);
  }
  return true;
}

#else
std::int32_t stdMaskRowAVX2(std::uint32_t*, const std::uint32_t*, const std::uint8_t*,
                            std::int32_t) {
  return 0;
}
bool cachedViewRowsAVX2(const SKeptRow*, std::int32_t) { return false; }
#endif

}  // namespace vg::selmove
