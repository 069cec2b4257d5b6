// The packed interiors of the view blits, written once over a vector type: included by
// viewBlitters.cpp (SSE2, four view pixels a step) and viewRowsAVX2.cpp (built for AVX2, eight
// view pixels a step). Everything with code is in an unnamed namespace, so each of the two files
// has its own copies; the file built for AVX2 includes nothing else from the engine but the
// blend rows' packed arithmetic (core/blendRowsVec.h, built the same way).
//
// A run is a stretch of view pixels, left to right, whose Q15 level positions (X + i*ddx,
// Y + i*ddy) all lie in the blit's interior, so every tap is a level pixel: the caller finds the
// run. The positions fit 32-bit lanes (the caller checks the level's extent). Each lane computes
// its taps, weights and division exactly as the per-pixel blit does: the weighted sums are whole
// numbers below 2^16 per channel, so 16-bit lanes hold them without rounding.
#pragma once

#include <cstdint>

#include "core/blendRowsVec.h"

namespace vg::viewrows {

// The merged level as the packed rows read it: pixel (x, y) is the word at
// buffer + rowOffset[y] + 4 * x.
struct Level {
  const std::uint8_t* buffer;
  const std::int32_t* rowOffset;
  std::int32_t width;
};

// n view pixels from d on; pixel i samples (X + i*ddx, Y + i*ddy) in Q15 of the level (the
// blit's sampling offset included).
struct Run {
  std::uint32_t* d;
  std::int32_t n;
  std::int32_t X, Y, ddx, ddy;
};

// The area blit's footprint and division: weights in w-ths of a level pixel (the footprint is
// step Q15 wide, a weight is the Q15 overlap >> s), and the division of a sum by w*w as
// mulhi16(sum + c, r) >> shift.
struct AreaParams {
  std::int32_t step, s, w;
  std::int32_t c, r, shift;
};

// Each form draws whole steps from the start of the run and answers how many pixels it drew
// (the caller draws the rest pixel by pixel).
struct Forms {
  std::int32_t (*nearest)(const Level&, const Run&);
  std::int32_t (*bilinear)(const Level&, const Run&);
  std::int32_t (*area)(const Level&, const Run&, const AreaParams&);
};

// The AVX2 forms, or nullptr where they were not built (viewRowsAVX2.cpp).
const Forms* avx2Forms();

namespace {

// The lane types of the blend rows (load, store, unpack, pack, 16-bit and 32-bit arithmetic),
// with what the view rows add: shifts by a count, 32-bit compares, the per-pixel spreads of a
// 32-bit lane and the gathers.
#if defined(__SSE2__)
struct Sse2 : vtcrows::vec::Sse2 {
  static constexpr bool kPermute = false;
  static R count(std::int32_t k) { return _mm_cvtsi32_si128(k); }
  static R eq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
  static R sll32(R a, R k) { return _mm_sll_epi32(a, k); }
  static R srl32(R a, R k) { return _mm_srl_epi32(a, k); }
  static R srl16(R a, R k) { return _mm_srl_epi16(a, k); }
  // A value below 2^16 in each 32-bit lane, over the four 16-bit lanes of its pixel in the
  // layout of lo() and hi().
  static R spreadLo(R v) {
    const R v2 = _mm_or_si128(v, _mm_slli_epi32(v, 16));
    return _mm_unpacklo_epi32(v2, v2);
  }
  static R spreadHi(R v) {
    const R v2 = _mm_or_si128(v, _mm_slli_epi32(v, 16));
    return _mm_unpackhi_epi32(v2, v2);
  }
  static R gather(const std::uint8_t* base, R byteIndex) {
    alignas(16) std::int32_t k[4];
    _mm_store_si128(reinterpret_cast<R*>(k), byteIndex);
    std::uint32_t p[4];
    for (int i = 0; i < 4; ++i) __builtin_memcpy(&p[i], base + k[i], 4);
    return _mm_setr_epi32(std::int32_t(p[0]), std::int32_t(p[1]), std::int32_t(p[2]),
                          std::int32_t(p[3]));
  }
  static R gatherTable(const std::int32_t* t, R index) {
    alignas(16) std::int32_t k[4];
    _mm_store_si128(reinterpret_cast<R*>(k), index);
    return _mm_setr_epi32(t[k[0]], t[k[1]], t[k[2]], t[k[3]]);
  }
};
#endif

#if defined(__AVX2__)
struct Avx2 : vtcrows::vec::Avx2 {
  // Lane k of the result is lane index[k] (0..7) of w.
  static constexpr bool kPermute = true;
  static R permute(R w, R index) { return _mm256_permutevar8x32_epi32(w, index); }
  // The same over sixteen lanes: index 0..7 from lo, 8..15 from hi.
  static R permute16(R lo, R hi, R index) {
    const R upper = _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7));
    return _mm256_blendv_epi8(permute(lo, index), permute(hi, index), upper);
  }
  static __m128i count(std::int32_t k) { return _mm_cvtsi32_si128(k); }
  static R eq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
  static R sll32(R a, __m128i k) { return _mm256_sll_epi32(a, k); }
  static R srl32(R a, __m128i k) { return _mm256_srl_epi32(a, k); }
  static R srl16(R a, __m128i k) { return _mm256_srl_epi16(a, k); }
  // The unpacks work per 128-bit half, as lo() and hi() do.
  static R spreadLo(R v) {
    const R v2 = _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
    return _mm256_unpacklo_epi32(v2, v2);
  }
  static R spreadHi(R v) {
    const R v2 = _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
    return _mm256_unpackhi_epi32(v2, v2);
  }
  static R gather(const std::uint8_t* base, R byteIndex) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), byteIndex, 1);
  }
  static R gatherTable(const std::int32_t* t, R index) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(t), index, 4);
  }
};
#endif

template <class V>
using Count = decltype(V::count(0));

// The lanes' first positions: p + k*d for lane k.
template <class V>
typename V::R lanePositions(std::int32_t p, std::int32_t d) {
  alignas(32) std::int32_t t[V::N];
  for (std::int32_t k = 0; k < V::N; ++k)
    t[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) +
                                     static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(d));
  return V::load(reinterpret_cast<const std::uint32_t*>(t));
}

// A step along a level row (the run's ddy is 0) whose lanes' taps all lie in the Span pixels
// from base on, inside the row: the step loads them and permutes, in place of the gathers. Xs is
// the first lane's position; a lane's taps reach from its position to its position + reach.
template <class V, std::int32_t Span = V::N>
bool rowWindow(const Level& L, std::int32_t Xs, std::int32_t ddx, std::int32_t reach,
               std::int32_t& base) {
  const std::int32_t last = Xs + (V::N - 1) * ddx;
  const std::int32_t lo = ddx >= 0 ? Xs : last, hi = ddx >= 0 ? last : Xs;
  base = lo >> 15;
  return ((hi + reach) >> 15) - base < Span && base <= L.width - Span;
}

template <class V>
std::int32_t nextStep(std::int32_t Xs, std::int32_t ddx) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Xs) +
                                   static_cast<std::uint32_t>(ddx) * std::uint32_t{V::N});
}

// A value below 2^16 in both 16-bit halves of a 32-bit lane.
inline std::int32_t spread16(std::int32_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * 0x10001u);
}

// The byte index of level pixel (x, y) for each lane.
template <class V>
typename V::R pixelIndex(const Level& L, typename V::R x, typename V::R y, Count<V> two) {
  return V::add32(V::gatherTable(L.rowOffset, y), V::sll32(x, two));
}

// The colour of the four taps weighted by a00..a11 (32-bit lanes, their sum at most 256 and
// every sum of products below 2^16), divided as mulhi16(sum + c, r) >> shift; the pixel's
// alpha byte taken from keep.
template <class V>
typename V::R mix4(typename V::R n00, typename V::R n10, typename V::R n01, typename V::R n11,
                   typename V::R a00, typename V::R a10, typename V::R a01, typename V::R a11,
                   typename V::R c, typename V::R r, Count<V> shift, typename V::R keep) {
  using R = typename V::R;
  R sl = V::mul(V::lo(n00), V::spreadLo(a00));
  R sh = V::mul(V::hi(n00), V::spreadHi(a00));
  sl = V::add(sl, V::mul(V::lo(n10), V::spreadLo(a10)));
  sh = V::add(sh, V::mul(V::hi(n10), V::spreadHi(a10)));
  sl = V::add(sl, V::mul(V::lo(n01), V::spreadLo(a01)));
  sh = V::add(sh, V::mul(V::hi(n01), V::spreadHi(a01)));
  sl = V::add(sl, V::mul(V::lo(n11), V::spreadLo(a11)));
  sh = V::add(sh, V::mul(V::hi(n11), V::spreadHi(a11)));
  sl = V::srl16(V::mulhi(V::add(sl, c), r), shift);
  sh = V::srl16(V::mulhi(V::add(sh, c), r), shift);
  const R alpha = V::set32(0xFF000000u);
  return V::or_(V::and_(keep, alpha), V::andnot(alpha, V::pack(sl, sh)));
}

template <class V>
std::int32_t nearestRun(const Level& L, const Run& run) {
  using R = typename V::R;
  const std::int32_t steps = run.n / V::N;
  const Count<V> q15 = V::count(15), two = V::count(2);
  R X = lanePositions<V>(run.X, run.ddx), Y = lanePositions<V>(run.Y, run.ddy);
  const R dX = V::set32(run.ddx * V::N), dY = V::set32(run.ddy * V::N);
  std::uint32_t* d = run.d;
  const std::uint8_t* row = run.ddy == 0 ? L.buffer + L.rowOffset[run.Y >> 15] : nullptr;
  std::int32_t Xs = run.X, base = 0;
  for (std::int32_t k = 0; k < steps; ++k, d += V::N, Xs = nextStep<V>(Xs, run.ddx)) {
    const R x = V::srl32(X, q15);
    if constexpr (V::kPermute) {
      if (row != nullptr && rowWindow<V>(L, Xs, run.ddx, 0, base)) {
        const R w = V::load(reinterpret_cast<const std::uint32_t*>(row) + base);
        V::store(d, V::permute(w, V::sub32(x, V::set32(base))));
        X = V::add32(X, dX);
        continue;
      }
    }
    V::store(d, V::gather(L.buffer, pixelIndex<V>(L, x, V::srl32(Y, q15), two)));
    X = V::add32(X, dX);
    Y = V::add32(Y, dY);
  }
  return steps * V::N;
}

// Bilinear: neighbours (x0, y0) .. (x0 + 1, y0 + 1) of the position less half a pixel, weights
// in sixteenths (1..16) of the left and upper one.
template <class V>
std::int32_t bilinearRun(const Level& L, const Run& run) {
  using R = typename V::R;
  const std::int32_t steps = run.n / V::N;
  const Count<V> q15 = V::count(15), two = V::count(2), eleven = V::count(11);
  const Count<V> none = V::count(0);
  const R half = V::set32(16384), frac = V::set32(32767), one = V::set32(32768);
  const R sixteen = V::set32(16), down = V::set32(1), right = V::set32(4), zero = V::zero();
  const R r = V::set32(0x01000100);
  R X = lanePositions<V>(run.X, run.ddx), Y = lanePositions<V>(run.Y, run.ddy);
  const R dX = V::set32(run.ddx * V::N), dY = V::set32(run.ddy * V::N);
  std::uint32_t* d = run.d;
  // Along a level row the two rows are the same for every lane.
  std::int32_t o0 = 0, o1 = 0;
  if (run.ddy == 0) {
    o0 = L.rowOffset[(run.Y - 16384) >> 15];
    o1 = L.rowOffset[((run.Y - 16384) >> 15) + 1];
  }
  std::int32_t Xs = run.X - 16384, base = 0;
  for (std::int32_t k = 0; k < steps; ++k, d += V::N, Xs = nextStep<V>(Xs, run.ddx)) {
    const R fx = V::sub32(X, half), fy = V::sub32(Y, half);
    const R x0 = V::srl32(fx, q15), y0 = V::srl32(fy, q15);
    const R wx = V::srl32(V::sub32(one, V::and_(fx, frac)), eleven);
    const R wy = V::srl32(V::sub32(one, V::and_(fy, frac)), eleven);
    const R vx = V::sub32(sixteen, wx), vy = V::sub32(sixteen, wy);
    R n00{}, n10{}, n01{}, n11{};  // set on one of the two paths below
    bool loaded = false;
    if constexpr (V::kPermute) {
      if (run.ddy == 0 && rowWindow<V, 2 * V::N>(L, Xs, run.ddx, 32768, base)) {
        const auto* r0 = reinterpret_cast<const std::uint32_t*>(L.buffer + o0) + base;
        const auto* r1 = reinterpret_cast<const std::uint32_t*>(L.buffer + o1) + base;
        const R a0 = V::load(r0), b0 = V::load(r0 + V::N), a1 = V::load(r1),
                b1 = V::load(r1 + V::N);
        const R i0 = V::sub32(x0, V::set32(base)), i1 = V::add32(i0, down);
        n00 = V::permute16(a0, b0, i0);
        n10 = V::permute16(a0, b0, i1);
        n01 = V::permute16(a1, b1, i0);
        n11 = V::permute16(a1, b1, i1);
        loaded = true;
      }
    }
    if (!loaded) {
      const R bx = V::sll32(x0, two);
      const R i00 = run.ddy == 0 ? V::add32(V::set32(o0), bx) : pixelIndex<V>(L, x0, y0, two);
      const R i01 =
          run.ddy == 0 ? V::add32(V::set32(o1), bx) : pixelIndex<V>(L, x0, V::add32(y0, down), two);
      n00 = V::gather(L.buffer, i00);
      n10 = V::gather(L.buffer, V::add32(i00, right));
      n01 = V::gather(L.buffer, i01);
      n11 = V::gather(L.buffer, V::add32(i01, right));
    }
    // The sum over 256ths, divided by 256: mulhi16(sum, 256).
    V::store(d, mix4<V>(n00, n10, n01, n11, V::mul(wx, wy), V::mul(vx, wy), V::mul(wx, vy),
                        V::mul(vx, vy), zero, r, none, V::load(d)));
    X = V::add32(X, dX);
    Y = V::add32(Y, dY);
  }
  return steps * V::N;
}

// Area: the footprint [X, X + step) x [Y, Y + step) over at most 2 x 2 level pixels; a footprint
// inside one level pixel copies it whole, alpha included.
template <class V>
std::int32_t areaRun(const Level& L, const Run& run, const AreaParams& p) {
  using R = typename V::R;
  const std::int32_t steps = run.n / V::N;
  const Count<V> q15 = V::count(15), two = V::count(2), s = V::count(p.s);
  const Count<V> shift = V::count(p.shift);
  const R last = V::set32(p.step - 1), w = V::set32(p.w);
  const R c = V::set32(spread16(p.c)), r = V::set32(spread16(p.r));
  R X = lanePositions<V>(run.X, run.ddx), Y = lanePositions<V>(run.Y, run.ddy);
  const R dX = V::set32(run.ddx * V::N), dY = V::set32(run.ddy * V::N);
  std::uint32_t* d = run.d;
  const std::uint32_t *row0 = nullptr, *row1 = nullptr;
  if (run.ddy == 0) {
    row0 = reinterpret_cast<const std::uint32_t*>(L.buffer + L.rowOffset[run.Y >> 15]);
    row1 =
        reinterpret_cast<const std::uint32_t*>(L.buffer + L.rowOffset[(run.Y + p.step - 1) >> 15]);
  }
  std::int32_t Xs = run.X, base = 0;
  for (std::int32_t k = 0; k < steps; ++k, d += V::N, Xs = nextStep<V>(Xs, run.ddx)) {
    const R x0 = V::srl32(X, q15), x1 = V::srl32(V::add32(X, last), q15);
    const R y0 = V::srl32(Y, q15), y1 = V::srl32(V::add32(Y, last), q15);
    const R ex = V::eq32(x0, x1), ey = V::eq32(y0, y1);
    const R wx = V::or_(V::and_(ex, w), V::andnot(ex, V::srl32(V::sub32(V::sll32(x1, q15), X), s)));
    const R wy = V::or_(V::and_(ey, w), V::andnot(ey, V::srl32(V::sub32(V::sll32(y1, q15), Y), s)));
    const R vx = V::sub32(w, wx), vy = V::sub32(w, wy);
    R n00{}, n10{}, n01{}, n11{};  // set on one of the two paths below
    bool loaded = false;
    if constexpr (V::kPermute) {
      if (row0 != nullptr && rowWindow<V>(L, Xs, run.ddx, p.step - 1, base)) {
        const R w0 = V::load(row0 + base), w1 = V::load(row1 + base);
        const R i0 = V::sub32(x0, V::set32(base)), i1 = V::sub32(x1, V::set32(base));
        n00 = V::permute(w0, i0);
        n10 = V::permute(w0, i1);
        n01 = V::permute(w1, i0);
        n11 = V::permute(w1, i1);
        loaded = true;
      }
    }
    if (!loaded) {
      const R o0 = V::gatherTable(L.rowOffset, y0), o1 = V::gatherTable(L.rowOffset, y1);
      const R bx0 = V::sll32(x0, two), bx1 = V::sll32(x1, two);
      n00 = V::gather(L.buffer, V::add32(o0, bx0));
      n10 = V::gather(L.buffer, V::add32(o0, bx1));
      n01 = V::gather(L.buffer, V::add32(o1, bx0));
      n11 = V::gather(L.buffer, V::add32(o1, bx1));
    }
    const R mixed = mix4<V>(n00, n10, n01, n11, V::mul(wx, wy), V::mul(vx, wy), V::mul(wx, vy),
                            V::mul(vx, vy), c, r, shift, V::load(d));
    const R whole = V::and_(ex, ey);
    V::store(d, V::or_(V::and_(whole, n00), V::andnot(whole, mixed)));
    X = V::add32(X, dX);
    Y = V::add32(Y, dY);
  }
  return steps * V::N;
}

template <class V>
const Forms* formsOf() {
  static const Forms f{&nearestRun<V>, &bilinearRun<V>, &areaRun<V>};
  return &f;
}

}  // namespace

}  // namespace vg::viewrows
