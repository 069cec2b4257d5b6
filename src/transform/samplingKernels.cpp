/*
 * Turns positions in 1/64 pixel into channel values or colours by mixing 2 x 2 taps with integer
 * weights or 4 x 4 taps with table weights, and blends pairs of colours. A sampler finds its first
 * tap and weights, gathers the taps from block memory when a block holds them and through getColor
 * otherwise, then sums, scales and stores. The Ref forms repeat the sums tap by tap, so a change
 * to rounding, tap order or clamping belongs in both. The only state kept between calls is the
 * weight table, constant once built.
 */
#include "transform/samplingKernels.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/exUtils.h"
#include "core/vch.h"
#include "core/vtc.h"

namespace vg {

const CubicWeightTable& cubicWeightTable() {
  // A function-local static is initialised once even when several threads make the first call
  // together.
  static const CubicWeightTable table = [] {
    CubicWeightTable t{};
    for (Integer i = 0; i < 64; ++i) {
      // The base of 5 only keeps the coordinates positive, since the distances depend on the
      // fraction alone. Row 0 has s = 5 and e = 3.5, giving distances 1.5, 0.5, 0.5, 1.5; row 32
      // has s = 5.5 and e = 4.5, giving 1, 0, 1, 2.
      const Single s = static_cast<Single>(i) / 64.0f + 5.0f;
      const Single e = std::floor(s - 0.5f) - 0.5f;
      for (Integer j = 0; j < 4; ++j) t[i][j] = bicubicWeight(std::fabs((e + j) - s));
    }
    return t;
  }();
  return table;
}

namespace {

// The first tap and the 6-bit weight (1 .. 64) of that tap along one axis.
inline Integer firstBilinearTap(Integer p) { return (p - 32) >> 6; }
// Falls by 1 for each 1/64 that p lies right of the tap's centre. p = 32 is the centre of pixel 0
// and gives 64, p = 48 gives 48, and p = 31 belongs to tap -1 and gives 1. The second tap gets 64
// minus this.
inline Integer bilinearWeight(Integer p) {
  Integer low = p & 63;
  if (low >= 32) low -= 64;
  return 32 - low;
}
// One pixel left of the first bilinear tap, so two taps lie on either side of p. p = 96, the
// centre of pixel 1, gives tap 0 and so the taps 0 to 3.
inline Integer firstCubicTap(Integer p) { return ((p - 32) >> 6) - 1; }
inline Integer cubicPhase(Integer p) {
  // Negating as unsigned keeps the lowest Integer from overflowing.
  return static_cast<Integer>((p < 0 ? 0u - static_cast<Cardinal>(p) : static_cast<Cardinal>(p)) &
                              63u);
}

inline bool inside(const CBlockImage& im, Integer x, Integer y) {
  return x >= 0 && y >= 0 && x < im.Width() && y < im.Height();
}

// The block of (x, y) when it also holds (x + w - 1, y + h - 1); nil otherwise.
inline const SBlockPack* blockHolding(const SBlockPack* p, Integer x, Integer y, Integer w,
                                      Integer h) {
  // A null lookup result passes straight through, so callers need not test it first.
  if (p == nullptr) return nullptr;
  const sBox& b = p->box;
  // The far ends are exclusive: a box with x = 0 and w = 64 holds two taps from 62 but not from
  // 63, because 63 + 2 > 64.
  if (x < b.x || y < b.y || x + w > b.x + b.w || y + h > b.y + b.h) return nullptr;
  return p;
}

// 2 x 2 taps (x0, y0), (x1, y0), (x0, y1), (x1, y1) of an image (already clamped or inside).
inline void fetchColors(const CBlockVMTC& im, Integer x0, Integer y0, Integer x1, Integer y1,
                        Cardinal t[4]) {
  // Clamping can make both taps of an axis the same pixel. The extent passed below is then 1, and
  // the doubled tap is simply read twice.
  const Integer xl = std::min(x0, x1), yl = std::min(y0, y1);
  const SBlockPack* p =
      blockHolding(im.seekBlock(xl, yl), xl, yl, std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1);
  if (p != nullptr) {
    // A block that is not committed has no pixels to read through vAddr; its one background colour
    // stands for every tap.
    if (!p->commit) {
      t[0] = t[1] = t[2] = t[3] = p->bgCol.word();
      return;
    }
    const Cardinal* m = static_cast<const Cardinal*>(p->vAddr);
    // size.x is the row stride in pixels, which the Cardinal pointer turns into bytes.
    const Integer sx = p->size.x;
    const Integer ox0 = x0 - p->box.x, ox1 = x1 - p->box.x;
    const Cardinal* r0 = m + (y0 - p->box.y) * sx;
    const Cardinal* r1 = m + (y1 - p->box.y) * sx;
    t[0] = r0[ox0], t[1] = r0[ox1], t[2] = r1[ox0], t[3] = r1[ox1];
    return;
  }
  t[0] = im.getColor(x0, y0), t[1] = im.getColor(x1, y0);
  t[2] = im.getColor(x0, y1), t[3] = im.getColor(x1, y1);
}

// Channel k of a colour word: 0 is blue, 1 green, 2 red and 3 alpha, the order the callers below
// rely on.
inline Byte ch(Cardinal c, Integer k) { return static_cast<Byte>(c >> (8 * k)); }

inline void bilinearClampedTaps(const CBlockImage& im, TPoint p, Integer& x0, Integer& y0,
                                Integer& x1, Integer& y1) {
  const Integer w = im.Width() - 1, h = im.Height() - 1;
  // The max with 0 keeps the bounds of std::clamp in order for an image with no pixels, where w or
  // h is -1; clamp is undefined when its upper bound is below its lower.
  x0 = std::clamp(firstBilinearTap(p.x), 0, std::max(w, 0));
  y0 = std::clamp(firstBilinearTap(p.y), 0, std::max(h, 0));
  x1 = std::clamp(x0 + 1, 0, std::max(w, 0));
  y1 = std::clamp(y0 + 1, 0, std::max(h, 0));
}

// The four weights follow the tap order (x0, y0), (x1, y0), (x0, y1), (x1, y1) and sum to 64 * 64
// = 4096, which is why the sums are scaled by >> 12. p = (48, 32) gives 3072, 1024, 0, 0.
inline void weights2x2(TPoint p, Cardinal w[4]) {
  const Cardinal wx = static_cast<Cardinal>(bilinearWeight(p.x));
  const Cardinal wy = static_cast<Cardinal>(bilinearWeight(p.y));
  w[0] = wx * wy, w[1] = (64 - wx) * wy, w[2] = wx * (64 - wy), w[3] = (64 - wx) * (64 - wy);
}

inline void plainFromTaps(sBGRA& out, const Cardinal t[4], const Cardinal w[4]) {
  Cardinal r = 0;
  for (Integer k = 0; k < 4; ++k) {
    // The sum is at most 4096 * 255 = 1044480, so it fits easily and the result stays within 255.
    // The shift drops the fraction without rounding.
    const Cardinal v =
        (w[0] * ch(t[0], k) + w[1] * ch(t[1], k) + w[2] * ch(t[2], k) + w[3] * ch(t[3], k)) >> 12;
    r |= (v & 255u) << (8 * k);
  }
  out.setWord(r);
}

// Weighting each colour by its alpha keeps transparent taps from darkening the result. With an
// opaque tap of blue 200 and a transparent one at 2048 each, sa = 522240, so alpha is 127 while
// blue stays sb / sa = 200.
inline void alphaWeightedFromTaps(sBGRA& out, const Cardinal t[4], const Cardinal w[4]) {
  Cardinal sa = 0, sb = 0, sg = 0, sr = 0;
  for (Integer i = 0; i < 4; ++i) {
    const Cardinal wa = w[i] * ch(t[i], 3);
    sa += wa;
    // The largest colour sum is 4096 * 255 * 255 = 266342400, which still fits in 32 bits.
    sb += wa * ch(t[i], 0);
    sg += wa * ch(t[i], 1);
    sr += wa * ch(t[i], 2);
  }
  out.a = static_cast<Byte>(sa >> 12);
  // This also guards the divisions, as sa may be 0. A small sa that is not 0 stops here too: one
  // tap of alpha 1 at weight 3072 shifts down to 0.
  if (out.a == 0) return;
  out.b = static_cast<Byte>(sb / sa);
  out.g = static_cast<Byte>(sg / sa);
  out.r = static_cast<Byte>(sr / sa);
}

// The plain forms' first tap (unclamped) and the 6-bit weights of it, written out.
inline void refTaps(TPoint p, Integer& x0, Integer& y0, Integer& wx, Integer& wy) {
  x0 = (p.x - 32) >> 6;
  y0 = (p.y - 32) >> 6;
  Integer lx = p.x & 63, ly = p.y & 63;
  if (lx >= 32) lx -= 64;
  if (ly >= 32) ly -= 64;
  wx = 32 - lx;
  wy = 32 - ly;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Bilinear

void getBilinearChannelValue(Byte& value, const CBlockVCH& channel, TPoint p) {
  Integer x0, y0, x1, y1;
  bilinearClampedTaps(channel, p, x0, y0, x1, y1);
  Cardinal t[4];
  // The taps are clamped with x1 >= x0 and y1 >= y0, so the extents are 1 or 2 and never negative.
  const SBlockPack* b = blockHolding(channel.seekBlock(x0, y0), x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  if (b != nullptr && b->commit) {
    const Byte* m = static_cast<const Byte*>(b->vAddr);
    // Taking off box.x here lets the rows be indexed by image x instead of block x.
    const Byte* r0 = m + (y0 - b->box.y) * b->size.x - b->box.x;
    const Byte* r1 = m + (y1 - b->box.y) * b->size.x - b->box.x;
    t[0] = r0[x0], t[1] = r0[x1], t[2] = r1[x0], t[3] = r1[x1];
  } else if (b != nullptr) {
    // The weights sum to 4096, so four equal taps come out as exactly this value.
    t[0] = t[1] = t[2] = t[3] = b->bgCol.b;
  } else {
    t[0] = channel.getColor(x0, y0), t[1] = channel.getColor(x1, y0);
    t[2] = channel.getColor(x0, y1), t[3] = channel.getColor(x1, y1);
  }
  Cardinal w[4];
  weights2x2(p, w);
  value = static_cast<Byte>((w[0] * t[0] + w[1] * t[1] + w[2] * t[2] + w[3] * t[3]) >> 12);
}

// Works in signed arithmetic, which is enough because the sum cannot pass 1044480. The channel
// must have at least one pixel each way, as the clamp bounds are 0 and w or h.
void getBilinearChannelValueRef(Byte& value, const CBlockVCH& channel, TPoint p) {
  Integer x0, y0, wx, wy;
  refTaps(p, x0, y0, wx, wy);
  const Integer w = channel.Width() - 1, h = channel.Height() - 1;
  x0 = std::clamp(x0, 0, w), y0 = std::clamp(y0, 0, h);
  const Integer x1 = std::clamp(x0 + 1, 0, w), y1 = std::clamp(y0 + 1, 0, h);
  const Integer v = wx * wy * Integer(channel.getColor(x0, y0)) +
                    (64 - wx) * wy * Integer(channel.getColor(x1, y0)) +
                    wx * (64 - wy) * Integer(channel.getColor(x0, y1)) +
                    (64 - wx) * (64 - wy) * Integer(channel.getColor(x1, y1));
  value = static_cast<Byte>(v >> 12);
}

void bilinearColorPlain(sBGRA& out, const CBlockVMTC& image, TPoint p) {
  Integer x0, y0, x1, y1;
  bilinearClampedTaps(image, p, x0, y0, x1, y1);
  Cardinal t[4], w[4];
  fetchColors(image, x0, y0, x1, y1, t);
  weights2x2(p, w);
  plainFromTaps(out, t, w);
}

// Mixes each channel from four separately fetched colours with the weights of refTaps. It
// truncates by >> 12 just as plainFromTaps does, and the image needs at least one pixel each way
// for the clamps.
void bilinearColorPlainRef(sBGRA& out, const CBlockVMTC& image, TPoint p) {
  Integer x0, y0, wx, wy;
  refTaps(p, x0, y0, wx, wy);
  const Integer w = image.Width() - 1, h = image.Height() - 1;
  x0 = std::clamp(x0, 0, w), y0 = std::clamp(y0, 0, h);
  const Integer x1 = std::clamp(x0 + 1, 0, w), y1 = std::clamp(y0 + 1, 0, h);
  const sBGRA c00 = sBGRA::fromWord(image.getColor(x0, y0));
  const sBGRA c10 = sBGRA::fromWord(image.getColor(x1, y0));
  const sBGRA c01 = sBGRA::fromWord(image.getColor(x0, y1));
  const sBGRA c11 = sBGRA::fromWord(image.getColor(x1, y1));
  auto mix = [&](Byte a, Byte b, Byte c, Byte d) {
    return static_cast<Byte>(
        (wx * wy * a + (64 - wx) * wy * b + wx * (64 - wy) * c + (64 - wx) * (64 - wy) * d) >> 12);
  };
  out.b = mix(c00.b, c10.b, c01.b, c11.b);
  out.g = mix(c00.g, c10.g, c01.g, c11.g);
  out.r = mix(c00.r, c10.r, c01.r, c11.r);
  out.a = mix(c00.a, c10.a, c01.a, c11.a);
}

void bilinearColorAlphaWeighted(sBGRA& out, const CBlockVMTC& image, TPoint p) {
  const Integer x0 = firstBilinearTap(p.x), y0 = firstBilinearTap(p.y);
  Cardinal t[4], w[4];
  // fetchColors needs taps that lie in the image, so one tap over an edge sends all four through
  // the tests below. An opaque pixel 0 sampled at p = (0, 32) has half its weight on tap -1 and
  // comes out with alpha 127.
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < image.Width() && y0 + 1 < image.Height()) {
    fetchColors(image, x0, y0, x0 + 1, y0 + 1, t);
  } else {
    const Integer xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
    for (Integer i = 0; i < 4; ++i)
      t[i] = inside(image, xs[i], ys[i]) ? image.getColor(xs[i], ys[i]) : 0u;
  }
  weights2x2(p, w);
  alphaWeightedFromTaps(out, t, w);
}

// Runs the sums of alphaWeightedFromTaps in one loop over the taps, with the same early return
// when the alpha is 0, so the colour bytes of out keep their old values in the same cases.
void bilinearColorAlphaWeightedRef(sBGRA& out, const CBlockVMTC& image, TPoint p) {
  Integer x0, y0, wx, wy;
  refTaps(p, x0, y0, wx, wy);
  const Integer wt[4] = {wx * wy, (64 - wx) * wy, wx * (64 - wy), (64 - wx) * (64 - wy)};
  const Integer xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
  Cardinal sa = 0, sb = 0, sg = 0, sr = 0;
  for (Integer i = 0; i < 4; ++i) {
    const bool in = xs[i] >= 0 && ys[i] >= 0 && xs[i] < image.Width() && ys[i] < image.Height();
    const sBGRA c = sBGRA::fromWord(in ? image.getColor(xs[i], ys[i]) : 0u);
    sa += Cardinal(wt[i]) * c.a;
    sb += Cardinal(wt[i]) * c.a * c.b;
    sg += Cardinal(wt[i]) * c.a * c.g;
    sr += Cardinal(wt[i]) * c.a * c.r;
  }
  out.a = static_cast<Byte>(sa >> 12);
  if (out.a == 0) return;
  out.b = static_cast<Byte>(sb / sa);
  out.g = static_cast<Byte>(sg / sa);
  out.r = static_cast<Byte>(sr / sa);
}

// ---------------------------------------------------------------------------------------
// Cubic 4 x 4

void getChannelValue4x4(Byte& value, const CBlockVCH& channel, TPoint p, Byte def) {
  const CubicWeightTable& tab = cubicWeightTable();
  const auto& wx = tab[cubicPhase(p.x)];
  const auto& wy = tab[cubicPhase(p.y)];
  const Integer tx = firstCubicTap(p.x), ty = firstCubicTap(p.y);
  Integer t[16];
  const SBlockPack* b =
      inside(channel, tx, ty) ? blockHolding(channel.seekBlock(tx, ty), tx, ty, 4, 4) : nullptr;
  if (b != nullptr && b->commit) {
    const Byte* m =
        static_cast<const Byte*>(b->vAddr) + (ty - b->box.y) * b->size.x + (tx - b->box.x);
    for (Integer j = 0; j < 4; ++j, m += b->size.x)
      for (Integer i = 0; i < 4; ++i) t[j * 4 + i] = m[i];
  } else if (b != nullptr) {
    std::fill(t, t + 16, Integer(b->bgCol.b));
  } else {
    for (Integer j = 0; j < 4; ++j)
      for (Integer i = 0; i < 4; ++i)
        t[j * 4 + i] =
            inside(channel, tx + i, ty + j) ? Integer(channel.getColor(tx + i, ty + j)) : def;
  }
  Single sum = 0;
  Integer lo = 255, hi = 0;
  for (Integer j = 0; j < 4; ++j) {
    // The two weights are multiplied first and the taps added singly, left to right and row by
    // row. Float addition depends on order, so regrouping these lines could break the exact match
    // with the Ref form.
    const Single w0 = wx[0] * wy[j], w1 = wx[1] * wy[j], w2 = wx[2] * wy[j], w3 = wx[3] * wy[j];
    const Integer* r = t + j * 4;
    sum = sum + w0 * static_cast<Single>(r[0]);
    sum = sum + w1 * static_cast<Single>(r[1]);
    sum = sum + w2 * static_cast<Single>(r[2]);
    sum = sum + w3 * static_cast<Single>(r[3]);
    lo = std::min({lo, r[0], r[1], r[2], r[3]});
    hi = std::max({hi, r[0], r[1], r[2], r[3]});
  }
  const Single f = std::floor(sum + 0.5f);
  // The outer weights are negative, so the sum can overshoot the taps. At phase 0 the weights are
  // -0.125, 0.625, 0.625, -0.125, and taps 0, 255, 255, 0 in every row sum to 318.75, which is
  // held to 255. Comparing as floats comes first, so the integer cast sees only values between lo
  // and hi.
  value = static_cast<Byte>(f <= lo ? lo : f >= hi ? hi : static_cast<Integer>(f));
}

void getChannelValue4x4Ref(Byte& value, const CBlockVCH& channel, TPoint p, Byte def) {
  const CubicWeightTable& tab = cubicWeightTable();
  // Widening to long long lets the lowest Integer have a magnitude.
  const Integer fx = static_cast<Integer>(std::abs(static_cast<long long>(p.x)) & 63);
  const Integer fy = static_cast<Integer>(std::abs(static_cast<long long>(p.y)) & 63);
  const Integer tx = ((p.x - 32) >> 6) - 1, ty = ((p.y - 32) >> 6) - 1;
  Single sum = 0;
  Integer lo = 255, hi = 0;
  for (Integer row = 0; row < 4; ++row) {
    for (Integer col = 0; col < 4; ++col) {
      const Integer x = tx + col, y = ty + row;
      const bool in = x >= 0 && y >= 0 && x < channel.Width() && y < channel.Height();
      const Integer v = in ? Integer(channel.getColor(x, y)) : Integer(def);
      // The default value takes part in the sum and in both bounds, just as a real tap would.
      sum = sum + (tab[fx][col] * tab[fy][row]) * static_cast<Single>(v);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  const Single f = std::floor(sum + 0.5f);
  value = static_cast<Byte>(f <= lo ? lo : f >= hi ? hi : static_cast<Integer>(f));
}

namespace {

// The colour sums of 16 taps (missing taps as 0 with in = false) and the result.
inline void color4x4FromTaps(sBGRA& out, const Cardinal* t, const bool* in,
                             const std::array<Single, 4>& wx, const std::array<Single, 4>& wy) {
  // Sums premultiplied colour and alpha separately, then divides, so the quotient is the mean
  // colour weighted by coverage. The bounds start inverted at 255 and 0 so that the first inside
  // tap sets both.
  Single sa = 0, sb = 0, sg = 0, sr = 0;
  Integer lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
  for (Integer j = 0; j < 4; ++j) {
    for (Integer i = 0; i < 4; ++i) {
      const Integer k = j * 4 + i;
      const sBGRA c = sBGRA::fromWord(t[k]);
      if (in[k]) {
        lo[0] = std::min<Integer>(lo[0], c.b), hi[0] = std::max<Integer>(hi[0], c.b);
        lo[1] = std::min<Integer>(lo[1], c.g), hi[1] = std::max<Integer>(hi[1], c.g);
        lo[2] = std::min<Integer>(lo[2], c.r), hi[2] = std::max<Integer>(hi[2], c.r);
        lo[3] = std::min<Integer>(lo[3], c.a), hi[3] = std::max<Integer>(hi[3], c.a);
      } else {
        // Once 0, a lower bound stays 0, since later taps can only lower it. The upper bounds are
        // left alone because a value of 0 cannot raise them.
        lo[0] = lo[1] = lo[2] = lo[3] = 0;
      }
      const Single wa = (wx[i] * wy[j]) * static_cast<Single>(c.a);
      sa = sa + wa;
      sb = sb + wa * static_cast<Single>(c.b);
      sg = sg + wa * static_cast<Single>(c.g);
      sr = sr + wa * static_cast<Single>(c.r);
    }
  }
  // Negative weights can bring the alpha sum to zero or below even when some taps are visible;
  // there is then no meaningful quotient. Writing the test as a negation also catches a NaN.
  if (!(sa > 0)) return;
  // Adds a half and truncates, then picks a bound by float comparison, so a large quotient from a
  // tiny sa never reaches the integer cast.
  auto fit = [](Single v, Integer l, Integer h) {
    const Single t = std::trunc(v + 0.5f);
    return static_cast<Byte>(t <= l ? l : t >= h ? h : static_cast<Integer>(t));
  };
  out.a = fit(sa, lo[3], hi[3]);
  out.b = fit(sb / sa, lo[0], hi[0]);
  out.g = fit(sg / sa, lo[1], hi[1]);
  out.r = fit(sr / sa, lo[2], hi[2]);
}

#if defined(__SSE2__)
// color4x4FromTaps for 16 taps all inside the image, the four sums in the lanes of one register:
// lane by lane the same products and the same additions in the same order (wa * 1 gives the
// alpha lane its wa), the same quotients, and the clamp to [lo, hi] before truncating gives
// the integer the scalar form picks (a value below lo + 1 truncates to lo or less, one at hi or
// above to hi or more).
inline void color4x4FromInsideTaps(sBGRA& out, const Cardinal* t, const std::array<Single, 4>& wx,
                                   const std::array<Single, 4>& wy) {
  const __m128i zero = _mm_setzero_si128();
  // The alpha word of each unpacked tap becomes 1.
  const __m128i keepBGR = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i alphaOne = _mm_set_epi16(1, 0, 0, 0, 1, 0, 0, 0);
  // An unaligned load, because std::array of Single promises only the alignment of a Single.
  const __m128 vwx = _mm_loadu_ps(wx.data());
  __m128 sums = _mm_setzero_ps();  // b, g, r, a
  __m128i lo = _mm_set1_epi8(-1), hi = zero;
  for (Integer j = 0; j < 4; ++j) {
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 4 * j));
    lo = _mm_min_epu8(lo, row);
    hi = _mm_max_epu8(hi, row);
    // One weight per tap of the row: wx times wy, then times the alpha taken from the top byte.
    // The multiplication order is that of the scalar form.
    const __m128 wa = _mm_mul_ps(_mm_mul_ps(vwx, _mm_set1_ps(wy[std::size_t(j)])),
                                 _mm_cvtepi32_ps(_mm_srli_epi32(row, 24)));
    const __m128i p01 =
        _mm_or_si128(_mm_and_si128(_mm_unpacklo_epi8(row, zero), keepBGR), alphaOne);
    const __m128i p23 =
        _mm_or_si128(_mm_and_si128(_mm_unpackhi_epi8(row, zero), keepBGR), alphaOne);
    // Each of the four steps spreads one tap's weight over all lanes and adds that tap's b, g, r
    // and 1. Going through taps 0, 1, 2, 3 in turn keeps the scalar order of additions.
    sums = _mm_add_ps(sums, _mm_mul_ps(_mm_shuffle_ps(wa, wa, 0x00),
                                       _mm_cvtepi32_ps(_mm_unpacklo_epi16(p01, zero))));
    sums = _mm_add_ps(sums, _mm_mul_ps(_mm_shuffle_ps(wa, wa, 0x55),
                                       _mm_cvtepi32_ps(_mm_unpackhi_epi16(p01, zero))));
    sums = _mm_add_ps(sums, _mm_mul_ps(_mm_shuffle_ps(wa, wa, 0xAA),
                                       _mm_cvtepi32_ps(_mm_unpacklo_epi16(p23, zero))));
    sums = _mm_add_ps(sums, _mm_mul_ps(_mm_shuffle_ps(wa, wa, 0xFF),
                                       _mm_cvtepi32_ps(_mm_unpackhi_epi16(p23, zero))));
  }
  const __m128 sa = _mm_shuffle_ps(sums, sums, 0xFF);
  if (!(_mm_cvtss_f32(sa) > 0)) return;
  // Per-channel bounds of the 16 taps in the low four bytes.
  lo = _mm_min_epu8(lo, _mm_shuffle_epi32(lo, 0x4E));
  // The first shuffle folded the upper two taps onto the lower two; this one folds the remaining
  // pair, leaving the result for all 16 taps in the low four bytes.
  lo = _mm_min_epu8(lo, _mm_shuffle_epi32(lo, 0xB1));
  hi = _mm_max_epu8(hi, _mm_shuffle_epi32(hi, 0x4E));
  hi = _mm_max_epu8(hi, _mm_shuffle_epi32(hi, 0xB1));
  const auto toFloats = [&](__m128i v) {
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(v, zero), zero));
  };
  // b / sa, g / sa, r / sa and sa itself (divided by 1).
  const Single a = _mm_cvtss_f32(sa);
  const __m128 q = _mm_div_ps(sums, _mm_set_ps(1.0f, a, a, a));
  const __m128 v = _mm_add_ps(q, _mm_set1_ps(0.5f));
  // Clamping first also keeps the conversion in range, so the packing below receives 0 to 255 and
  // its saturation changes nothing.
  const __m128i r = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, toFloats(lo)), toFloats(hi)));
  const __m128i b16 = _mm_packs_epi32(r, zero);
  out.setWord(static_cast<Cardinal>(_mm_cvtsi128_si32(_mm_packus_epi16(b16, zero))));
}
#endif

}  // namespace

void getColor4x4(sBGRA& out, const CBlockVMTC& image, TPoint p) {
  const CubicWeightTable& tab = cubicWeightTable();
  const Integer tx = firstCubicTap(p.x), ty = firstCubicTap(p.y);
  Cardinal t[16];
  bool in[16];
#if defined(__SSE2__)
  if (tx >= 0 && ty >= 0 && tx + 4 <= image.Width() && ty + 4 <= image.Height()) {
    // Row by row: a row lies in one block unless the taps straddle a block column edge.
    const SBlockPack* b = blockHolding(image.seekBlock(tx, ty), tx, ty, 4, 4);
    for (Integer j = 0; j < 4; ++j) {
      const SBlockPack* rb =
          b != nullptr ? b : blockHolding(image.seekBlock(tx, ty + j), tx, ty + j, 4, 1);
      Cardinal* d = t + 4 * j;
      if (rb == nullptr) {
        // The row itself crosses into the next block, so its pixels are fetched one by one.
        for (Integer i = 0; i < 4; ++i) d[i] = image.getColor(tx + i, ty + j);
      } else if (rb->commit) {
        const Cardinal* m = static_cast<const Cardinal*>(rb->vAddr) +
                            (ty + j - rb->box.y) * rb->size.x + (tx - rb->box.x);
        d[0] = m[0], d[1] = m[1], d[2] = m[2], d[3] = m[3];
      } else {
        d[0] = d[1] = d[2] = d[3] = rb->bgCol.word();
      }
    }
    color4x4FromInsideTaps(out, t, tab[cubicPhase(p.x)], tab[cubicPhase(p.y)]);
    return;
  }
#endif
  // Reached for taps over the image border, or for all taps in a build without SSE2. The first tap
  // is checked before the lookup because it may be negative.
  const SBlockPack* b =
      inside(image, tx, ty) ? blockHolding(image.seekBlock(tx, ty), tx, ty, 4, 4) : nullptr;
  if (b != nullptr) {
    // A block that holds the whole square counts all 16 taps as inside, so the lower bounds come
    // from the pixels alone.
    std::fill(in, in + 16, true);
    if (b->commit) {
      const Cardinal* m =
          static_cast<const Cardinal*>(b->vAddr) + (ty - b->box.y) * b->size.x + (tx - b->box.x);
      for (Integer j = 0; j < 4; ++j, m += b->size.x)
        for (Integer i = 0; i < 4; ++i) t[j * 4 + i] = m[i];
    } else {
      std::fill(t, t + 16, b->bgCol.word());
    }
  } else {
    for (Integer j = 0; j < 4; ++j)
      for (Integer i = 0; i < 4; ++i) {
        const Integer k = j * 4 + i;
        in[k] = inside(image, tx + i, ty + j);
        // An outside tap is stored as 0, so its alpha of 0 adds nothing to any sum; its flag still
        // lowers the bounds in color4x4FromTaps.
        t[k] = in[k] ? image.getColor(tx + i, ty + j) : 0u;
      }
  }
  color4x4FromTaps(out, t, in, tab[cubicPhase(p.x)], tab[cubicPhase(p.y)]);
}

// Repeats the sums of color4x4FromTaps with taps fetched singly. Weight product, then alpha, then
// colour is the order that keeps the floats identical.
void getColor4x4Ref(sBGRA& out, const CBlockVMTC& image, TPoint p) {
  const CubicWeightTable& tab = cubicWeightTable();
  const Integer fx = static_cast<Integer>(std::abs(static_cast<long long>(p.x)) & 63);
  const Integer fy = static_cast<Integer>(std::abs(static_cast<long long>(p.y)) & 63);
  const Integer tx = ((p.x - 32) >> 6) - 1, ty = ((p.y - 32) >> 6) - 1;
  Single sa = 0, sb = 0, sg = 0, sr = 0;
  Integer lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
  for (Integer row = 0; row < 4; ++row) {
    for (Integer col = 0; col < 4; ++col) {
      const Integer x = tx + col, y = ty + row;
      const bool in = x >= 0 && y >= 0 && x < image.Width() && y < image.Height();
      const sBGRA c = sBGRA::fromWord(in ? image.getColor(x, y) : 0u);
      const Byte v[4] = {c.b, c.g, c.r, c.a};
      for (Integer k = 0; k < 4; ++k) {
        // An outside tap resets the bound to 0, and the min of later inside taps cannot raise it
        // again.
        lo[k] = in ? std::min<Integer>(lo[k], v[k]) : 0;
        if (in) hi[k] = std::max<Integer>(hi[k], v[k]);
      }
      const Single wa = (tab[fx][col] * tab[fy][row]) * static_cast<Single>(c.a);
      sa = sa + wa;
      sb = sb + wa * static_cast<Single>(c.b);
      sg = sg + wa * static_cast<Single>(c.g);
      sr = sr + wa * static_cast<Single>(c.r);
    }
  }
  if (sa <= 0) return;
  auto fit = [](Single v, Integer l, Integer h) {
    const Single t = std::trunc(v + 0.5f);
    return static_cast<Byte>(std::clamp<Single>(t, static_cast<Single>(l), static_cast<Single>(h)));
  };
  out.a = fit(sa, lo[3], hi[3]);
  out.b = fit(sb / sa, lo[0], hi[0]);
  out.g = fit(sg / sa, lo[1], hi[1]);
  out.r = fit(sr / sa, lo[2], hi[2]);
}

// ---------------------------------------------------------------------------------------
// Mixing

void mixColorWeighted(sBGRA& out, sBGRA p1, sBGRA p2, Cardinal w1, Cardinal w2) {
  auto mix = [&](Byte a, Byte b) {
    // Multiplying by 32897 and shifting by 23 stands in for a division by 255: 200 at weight 255
    // and 100 at weight 0 give 51000, and so 200. The 64-bit sum holds for any Cardinal weights,
    // and totals above 255 are caught by the saturation.
    const std::uint64_t v = ((std::uint64_t(a) * w1 + std::uint64_t(b) * w2) * 32897u) >> 23;
    return static_cast<Byte>(v > 255 ? 255 : v);
  };
  out = {mix(p1.b, p2.b), mix(p1.g, p2.g), mix(p1.r, p2.r), mix(p1.a, p2.a)};
}

void blendPixelOver(sBGRA& dst, sBGRA src) {
  // The colour of a fully transparent destination carries no meaning, so it must not leak into the
  // mix.
  if (dst.a == 0) {
    dst = src;
    return;
  }
  const Integer a = src.a;
  auto c = [a](Integer d, Integer s) {
    // Both divisions truncate on their own: d = 100, s = 200 and a = 128 give 49 + 100 = 149.
    // Joining them into one division would change results.
    return static_cast<Byte>(std::min(255, d * (255 - a) / 255 + s * a / 255));
  };
  dst.b = c(dst.b, src.b);
  dst.g = c(dst.g, src.g);
  dst.r = c(dst.r, src.r);
  // Alpha is written last but uses only its own old value and a, so the colour lines do not depend
  // on it. 128 over 128 gives 63 + 128 = 191.
  dst.a = static_cast<Byte>(std::min(255, dst.a * (255 - a) / 255 + a));
}

}  // namespace vg
