/*
 * Paints a box of the view from the merged paper image by mapping every view pixel back to a
 * position in that image, in Q15 (32768 is one image pixel). blitView picks packed row forms if
 * there are some, dispatchKind builds the kernel for the kind (nearest, bilinear or area), and
 * walk steps it along each row, choosing background, interior or edge per pixel. The packed forms
 * take the stretch of a row that lies wholly inside, and the plain path does the rest.
 * blitViewReference computes the same kinds pixel by pixel from the plain formulas, without
 * stepping, tables or packed rows.
 */
#include "view/viewBlitters.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/pixelPut.h"
#include "core/vtcBlendRows.h"
#include "view/viewRowsVec.h"

namespace vg {

namespace {

using i64 = std::int64_t;

// The merged level: its pixels and its extent in Q15.
struct SLevel {
  // The Q15 extents are 64-bit; a width of 100 gives W15 = 3276800. The level keeps a pointer to
  // the image, which must outlive it.
  explicit SLevel(const TMTC& s)
      : img(&s), mw(s.Width()), mh(s.Height()), W15(i64{mw} << 15), H15(i64{mh} << 15) {}
  // No bounds check: the caller makes sure that x and y are inside.
  Cardinal px(i64 x, i64 y) const {
    return img->seekPixel(static_cast<Integer>(x), static_cast<Integer>(y))->word();
  }
  bool inside(i64 x, i64 y) const { return x >= 0 && y >= 0 && x < mw && y < mh; }
  const sBGRA* row(i64 y) const { return img->seekPixel(0, static_cast<Integer>(y)); }
  // Every position of a packed run, and every byte index of a tap, fits a 32-bit lane.
  bool fitsLanes() const { return mw < 65535 && mh < 65535; }
  viewrows::Level lanes() const { return {img->Buffer(), img->YTable(), mw}; }
  const TMTC* img;
  Integer mw, mh;
  i64 W15, H15;
};

// The pixel painted over a checker colour with the standard put (the checker's alpha stays).
Cardinal overChecker(Cardinal p, Cardinal checker) {
  sBGRA t = sBGRA::fromWord(checker);
  putPixelStd(&t, p, p >> 24);
  return t.word();
}

Cardinal chan(Cardinal w, int k) { return (w >> (8 * k)) & 0xFF; }

// B, G and R of a pixel in three 16-bit lanes of a word: the weighted sums of the interpolating
// blits stay below 2^16 per channel (weights summing to at most 256), so the three channels
// add up side by side without a lane overflowing into the next.
inline std::uint64_t lanes(Cardinal p) {
  // B goes to bits 0-15, G to 16-31 and R to 32-47, and alpha is dropped: 0x00112233 becomes
  // 0x001100220033.
  return (p & 0xFFu) | (std::uint64_t{p & 0xFF00u} << 8) | (std::uint64_t{p & 0xFF0000u} << 16);
}

// A half-open range [lo, hi) of Q15 positions.
struct SRange {
  i64 lo, hi;
};

// ---- Nearest ----
struct KSimple {
  // The offset o adds half a step to both coordinates of every position. The level and colours are
  // held by reference, so a kernel must not outlive them.
  KSimple(const SLevel& l, const SBlitView& v, const SBlitColors& c, bool copy)
      : L(l), C(c), copy(copy), o(v.step / 2) {}
  bool inOuter(i64 X, i64 Y) const { return X >= 0 && X <= L.W15 - 1 && Y >= 0 && Y <= L.H15 - 1; }
  // One pixel is read per position, so whatever passes inOuter needs no edge handling.
  bool inInner(i64, i64) const { return true; }
  void interior(psBGRA d, i64 X, i64 Y) const {
    const Cardinal p = L.px(X >> 15, Y >> 15);
    // A shift by 18 is 15 for the fraction and 3 for squares of 8 pixels. Column 9 and row 3 give
    // 1 + 0, hence checker[1].
    d->setWord(copy ? p : overChecker(p, C.checker[((X >> 18) + (Y >> 18)) & 1]));
  }
  void edge(psBGRA d, i64 X, i64 Y) const { interior(d, X, Y); }
  // Packed: every position inside the paper, copied (the checkerboard goes pixel by pixel).
  bool packable() const { return copy; }
  SRange packedX() const { return {0, L.W15}; }
  SRange packedY() const { return {0, L.H15}; }
  Integer packed(const viewrows::Forms& f, const viewrows::Run& r) const {
    return f.nearest(L.lanes(), r);
  }
  const SLevel& L;
  const SBlitColors& C;
  bool copy;
  i64 o;
};

// ---- Bilinear ----
struct KBilinear {
  KBilinear(const SLevel& l, const SBlitView& v, const SBlitColors& c, bool checker)
      : L(l), C(c), checker(checker), o(v.step / 2) {}
  bool inOuter(i64 X, i64 Y) const {
    // Pixel centres lie at half positions, so the paper's border blends into the background for
    // half a pixel outside. At X = -16384 the weight is all on column -1, pure background; at
    // -16383 column 0 gets its first sixteenth.
    return X >= -16383 && X < L.W15 + 16384 && Y >= -16383 && Y < L.H15 + 16384;
  }
  bool inInner(i64 X, i64 Y) const {
    // Guarantees that all four neighbours exist. With a width of 4, the last X is 114687, which
    // gives x0 = 2 and x0 + 1 = 3, the last column.
    return X >= 16384 && X < L.W15 - 16384 && Y >= 16384 && Y < L.H15 - 16384;
  }
  // The four neighbours in the order (x0, y0), (x1, y0), (x0, y1), (x1, y1).
  void mix(psBGRA d, i64 X, i64 Y, const Cardinal (&n)[4]) const {
    // The left weight in sixteenths, 16 down to 0. X = 24576 is a quarter pixel past the centre of
    // column 0: (32768 - 8192) >> 11 = 12, so the left pixel counts 12 and the right one 4.
    const Cardinal wx = static_cast<Cardinal>((32768 - ((X - 16384) & 32767)) >> 11);
    const Cardinal wy = static_cast<Cardinal>((32768 - ((Y - 16384) & 32767)) >> 11);
    // Per channel (wy * (n0*wx + n1*(16-wx)) + (n2*wx + n3*(16-wx)) * (16-wy)) >> 8, at most
    // 65280 before the shift.
    const std::uint64_t top = lanes(n[0]) * wx + lanes(n[1]) * (16 - wx);
    const std::uint64_t bottom = lanes(n[2]) * wx + lanes(n[3]) * (16 - wx);
    const std::uint64_t sum = wy * top + bottom * (16 - wy);
    // The shifts divide each lane by 256 and move it back to its byte in one go. The destination's
    // alpha is kept.
    d->setWord((d->word() & 0xFF000000u) | static_cast<Cardinal>((sum >> 8) & 0xFFu) |
               static_cast<Cardinal>((sum >> 16) & 0xFF00u) |
               static_cast<Cardinal>((sum >> 24) & 0xFF0000u));
  }
  // With bounded false all four neighbours must be inside, as inInner ensures; with true, missing
  // ones become the background, without a checker.
  void neighbours(i64 X, i64 Y, bool bounded, Cardinal (&n)[4]) const {
    // The shift rounds down for negative values too, so a position left of the first centre gives
    // column -1 and not 0.
    const i64 x0 = (X - 16384) >> 15, y0 = (Y - 16384) >> 15;
    // Checker parities: left and upper from the low corner, right and lower from the high one.
    const i64 pl = (X - 16384) >> 18, pu = (Y - 16384) >> 18;
    // This is the square of column x0 + 1 except when the fraction is 0; then it is that of x0,
    // but the right pixel has weight 0 and its colour doesn't matter. The same holds for rows.
    const i64 pr = (X + 16383) >> 18, pd = (Y + 16383) >> 18;
    const i64 xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
    const i64 px[4] = {pl, pr, pl, pr}, py[4] = {pu, pu, pd, pd};
    for (int k = 0; k < 4; ++k) {
      if (bounded && !L.inside(xs[k], ys[k])) {
        n[k] = C.background;
        continue;
      }
      const Cardinal p = L.px(xs[k], ys[k]);
      n[k] = checker ? overChecker(p, C.checker[(px[k] + py[k]) & 1]) : p;
    }
  }
  void interior(psBGRA d, i64 X, i64 Y) const {
    Cardinal n[4];
    if (checker) {
      neighbours(X, Y, false, n);
    } else {
      // Reads the two rows directly, unchecked, which only inInner's range allows.
      const i64 x0 = (X - 16384) >> 15, y0 = (Y - 16384) >> 15;
      const sBGRA* r0 = L.row(y0) + x0;
      const sBGRA* r1 = L.row(y0 + 1) + x0;
      n[0] = r0[0].word();
      n[1] = r0[1].word();
      n[2] = r1[0].word();
      n[3] = r1[1].word();
    }
    mix(d, X, Y, n);
  }
  void edge(psBGRA d, i64 X, i64 Y) const {
    Cardinal n[4];
    neighbours(X, Y, true, n);
    mix(d, X, Y, n);
  }
  // Packed: the interior without the checkerboard.
  bool packable() const { return !checker; }
  // Must match inInner, because the packed forms get no background colour and can't treat an edge.
  SRange packedX() const { return {16384, L.W15 - 16384}; }
  SRange packedY() const { return {16384, L.H15 - 16384}; }
  Integer packed(const viewrows::Forms& f, const viewrows::Run& r) const {
    return f.bilinear(L.lanes(), r);
  }
  const SLevel& L;
  const SBlitColors& C;
  bool checker;
  i64 o;
};

// ---- Area ----

// The reciprocal division of the area blit as a table: quotient[sum] for every weighted sum of
// w x w weights (w is 4..8, see KArea), built once.
struct SAreaQuotients {
  // The largest sum: 8 x 8 weights times 255 = 16320.
  static constexpr Cardinal kMaxSum = 64 * 255;
  std::array<std::array<Byte, kMaxSum + 1>, 9> q{};
  SAreaQuotients() {
    for (Cardinal w = 1; w <= 8; ++w) {
      // For w = 4 the divisor is 16, with R = 65536, S = 20 and c = 1; the full sum 4080 gives
      // (4081 * 65536) >> 20 = 255.
      const SReciprocal rec = calcReciprocal(w * w);
      for (Cardinal sum = 0; sum <= w * w * 255; ++sum)
        q[w][sum] = static_cast<Byte>((((std::uint64_t{sum} + rec.c) * rec.R) >> rec.S) & 0xFF);
    }
  }
};

const std::array<Byte, SAreaQuotients::kMaxSum + 1>& areaQuotients(Cardinal w) {
  // Built on the first call and kept to the program's end, so kernels may hold pointers into it.
  static const SAreaQuotients t;
  return t.q[w];
}

struct KArea {
  KArea(const SLevel& l, const SBlitView& v, const SBlitColors& c, bool checker)
      : L(l), C(c), checker(checker), o(0), step(v.step) {
    // Finds the smallest shift, at least 1, that brings the step down to 8 or less. Step 32768
    // gives s = 12 and w = 8; step 20000 gives 9 at shift 11, so it goes on to s = 12 and w = 4.
    s = 1;
    while ((step >> s) >= 9) ++s;
    w = static_cast<Cardinal>(step >> s);
    quot = areaQuotients(w).data();  // w <= 8 by the loop above
    // The packed division: mulhi16(sum + c, R) >> (S - 16); R = 2^16 (w*w a power of two) as
    // mulhi16 by 2^15 and one shift less.
    const SReciprocal rec = calcReciprocal(w * w);
    // A multiplier of 65536 doesn't fit 16 bits. For w = 4, taking the high half after multiplying
    // by 32768 shifts by 1, and the remaining 20 - 17 = 3 complete the shift by 4.
    const bool full = rec.R >= 65536;
    div = {static_cast<std::int32_t>(step),
           s,
           static_cast<std::int32_t>(w),
           static_cast<std::int32_t>(rec.c),
           static_cast<std::int32_t>(full ? 32768 : rec.R),
           static_cast<std::int32_t>(rec.S) - (full ? 17 : 16)};
  }
  bool inOuter(i64 X, i64 Y) const {
    // The footprint runs from X to X + step - 1, so it still touches the paper at X = 1 - step,
    // with its last unit.
    return X >= 1 - step && X < L.W15 && Y >= 1 - step && Y < L.H15;
  }
  bool inInner(i64 X, i64 Y) const {
    // Keeps the footprint's far end inside as well, so the unbounded reads in sample stay within
    // the image.
    return X >= 0 && X < L.W15 - step && Y >= 0 && Y < L.H15 - step;
  }
  Cardinal fetch(i64 x, i64 y, bool bounded) const {
    if (bounded && !L.inside(x, y)) return C.background;
    const Cardinal p = L.px(x, y);
    return checker ? overChecker(p, C.checker[((x >> 3) + (y >> 3)) & 1]) : p;
  }
  // Inlined into the walk's interior: most view pixels of a magnification are interior.
  [[gnu::always_inline]] void sample(psBGRA d, i64 X, i64 Y, bool bounded) const {
    // The step must be at most 32768, as chooseViewBlit arranges; then the footprint spans at most
    // two columns and two rows, and four pixels are enough.
    const i64 x0 = X >> 15, x1 = (X + step - 1) >> 15;
    const i64 y0 = Y >> 15, y1 = (Y + step - 1) >> 15;
    // A footprint within one pixel copies the whole word, alpha included, whereas the mixed result
    // below keeps the destination's alpha.
    if (x1 == x0 && y1 == y0) {
      d->setWord(fetch(x0, y0, bounded));
      return;
    }
    // The part of the footprint left of the column border, in units of 2^s. Step 16384 (s = 11, w
    // = 8) at X = 28672 has 4096 before the border, so wx = 2 and the right column gets 6. A
    // footprint within one column gives it the full w. wx can't exceed w, so w - wx never wraps.
    const Cardinal wx = x1 > x0 ? static_cast<Cardinal>(((x1 << 15) - X) >> s) : w;
    const Cardinal wy = y1 > y0 ? static_cast<Cardinal>(((y1 << 15) - Y) >> s) : w;
    Cardinal n[4];
    if (bounded || checker) {
      n[0] = fetch(x0, y0, bounded);
      n[1] = fetch(x1, y0, bounded);
      n[2] = fetch(x0, y1, bounded);
      n[3] = fetch(x1, y1, bounded);
    } else {
      const sBGRA* r0 = L.row(y0);
      const sBGRA* r1 = L.row(y1);
      n[0] = r0[x0].word();
      n[1] = r0[x1].word();
      n[2] = r1[x0].word();
      n[3] = r1[x1].word();
    }
    const Cardinal a00 = wx * wy, a10 = (w - wx) * wy, a01 = wx * (w - wy),
                   a11 = (w - wx) * (w - wy);
    // The four weights add up to w * w, at most 64, so each lane stays at or below 16320 and
    // indexes the quotient table directly.
    const std::uint64_t sum =
        a00 * lanes(n[0]) + a10 * lanes(n[1]) + a01 * lanes(n[2]) + a11 * lanes(n[3]);
    d->setWord((d->word() & 0xFF000000u) | quot[sum & 0xFFFF] |
               (Cardinal{quot[(sum >> 16) & 0xFFFF]} << 8) |
               (Cardinal{quot[(sum >> 32) & 0xFFFF]} << 16));
  }
  void interior(psBGRA d, i64 X, i64 Y) const { sample(d, X, Y, false); }
  void edge(psBGRA d, i64 X, i64 Y) const { sample(d, X, Y, true); }
  // Packed: the interior without the checkerboard.
  bool packable() const { return !checker; }
  SRange packedX() const { return {0, L.W15 - step}; }
  SRange packedY() const { return {0, L.H15 - step}; }
  Integer packed(const viewrows::Forms& f, const viewrows::Run& r) const {
    return f.area(L.lanes(), r, div);
  }
  const SLevel& L;
  const SBlitColors& C;
  bool checker;
  i64 o, step;
  Integer s = 1;
  Cardinal w = 8;
  const Byte* quot = nullptr;  // the reciprocal quotients of w (every sum of four weighted bytes)
  viewrows::AreaParams div{};
};

// C++ division rounds toward zero: -7 / 2 is -3, while the floor needed here is -4.
i64 floorDiv(i64 a, i64 b) {  // b > 0
  const i64 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Narrows [a, b) to the steps i with P + i*d inside r.
void narrowRun(i64 P, i64 d, const SRange& r, i64& a, i64& b) {
  // A position that doesn't move is either inside for the whole run or never; outside leaves an
  // empty run.
  if (r.hi <= r.lo || (d == 0 && (P < r.lo || P >= r.hi))) {
    b = a;
    return;
  }
  if (d > 0) {
    // The first step is a rounded-up division, written as a negated floor. With P = -5, d = 3 and
    // the range [0, 10), a becomes 2 and b becomes 5: steps 2, 3 and 4 land on 1, 4 and 7.
    a = std::max(a, -floorDiv(P - r.lo, d));
    b = std::min(b, floorDiv(r.hi - 1 - P, d) + 1);
  } else if (d < 0) {
    // For a falling position the two ends swap roles: the upper limit gives the first step and the
    // lower one the last.
    a = std::max(a, -floorDiv(r.hi - 1 - P, -d));
    b = std::min(b, floorDiv(P - r.lo, -d) + 1);
  }
  if (b < a) b = a;
}

// The fast walk: one setup per row, then (ddx, ddy) per pixel from the box's left edge (a
// mirrored view walks its positions backwards). Where packed forms are given, the stretch of
// the row inside the kernel's packed range goes through them.
template <class K>
void walk(TMTC& dst, const K& k, const sBox& box, const SBlitView& v, Cardinal bg,
          const viewrows::Forms* forms) {
  const Integer hw = v.viewport.x / 2, hh = v.viewport.y / 2;
  const i64 sgn = v.flip ? -1 : 1;
  // Distance of the box's left edge from the viewport's middle, where v.center lies; a mirrored
  // view negates it together with the step per pixel.
  const i64 dx = sgn * (box.x - hw);
  const i64 ddx = sgn * v.dcx, ddy = sgn * v.dsx;
  const bool packed = forms != nullptr && k.packable() && k.L.fitsLanes();
  for (Integer y = box.y; y < box.y + box.h; ++y) {
    const i64 dy = y - hh;
    // One pixel to the right adds (dcx, dsx), negated when mirrored, and one row down adds (-dsx,
    // dcx), so rotation and zoom both sit in these two numbers. The sums are 64-bit, as positions
    // far outside the paper occur here.
    const i64 X0 = v.center.x + k.o + dx * v.dcx - dy * v.dsx;
    const i64 Y0 = v.center.y + k.o + dx * v.dsx + dy * v.dcx;
    psBGRA row = dst.seekPixel(box.x, y);
    auto plain = [&](i64 from, i64 to) {
      // Takes its start from the row's origin, so it can resume at any pixel with exactly the
      // position that stepping would have reached.
      i64 X = X0 + from * ddx, Y = Y0 + from * ddy;
      for (psBGRA d = row + from; d != row + to; ++d, X += ddx, Y += ddy) {
        if (!k.inOuter(X, Y))
          d->setWord(bg);
        else if (k.inInner(X, Y))
          k.interior(d, X, Y);
        else
          k.edge(d, X, Y);
      }
    };
    i64 a = 0, b = box.w;
    if (packed) {
      // Narrowed by X and then by Y, since in a rotated view both change along the row and both
      // must be in range.
      narrowRun(X0, ddx, k.packedX(), a, b);
      narrowRun(Y0, ddy, k.packedY(), a, b);
    }
    if (!packed || a == b) {
      plain(0, box.w);
      continue;
    }
    plain(0, a);
    // The narrowing to 32 bits holds for these positions because they lie inside the level and
    // fitsLanes limited its size: 65534 << 15 is still below 2^31.
    const viewrows::Run run{reinterpret_cast<std::uint32_t*>(row + a),
                            static_cast<std::int32_t>(b - a),
                            static_cast<std::int32_t>(X0 + a * ddx),
                            static_cast<std::int32_t>(Y0 + a * ddy),
                            static_cast<std::int32_t>(ddx),
                            static_cast<std::int32_t>(ddy)};
    // packed returns how many pixels it has done, so the plain path picks up right there and also
    // finishes whatever the packed form left over.
    plain(a + k.packed(*forms, run), box.w);
  }
}

template <class Run>
void dispatchKind(EViewBlit AKind, const TMTC& src, const SBlitView& v, const SBlitColors& c,
                  Run run) {
  // The kernels refer to this local level, so run has to finish with them before returning.
  const SLevel L(src);
  switch (AKind) {
    case EViewBlit::SimpleCopy:
    case EViewBlit::SimpleChecker:
      run(KSimple(L, v, c, AKind == EViewBlit::SimpleCopy));
      break;
    case EViewBlit::Bilinear:
    case EViewBlit::BilinearChecker:
      run(KBilinear(L, v, c, AKind == EViewBlit::BilinearChecker));
      break;
    case EViewBlit::Area:
    case EViewBlit::AreaChecker:
      run(KArea(L, v, c, AKind == EViewBlit::AreaChecker));
      break;
  }
}

// ---- References: every pixel from the formulas, straight from its view position ----

void refPixel(EViewBlit AKind, psBGRA d, const SLevel& L, const SBlitView& v, const SBlitColors& c,
              i64 X, i64 Y) {
  const bool checker = AKind == EViewBlit::SimpleChecker || AKind == EViewBlit::BilinearChecker ||
                       AKind == EViewBlit::AreaChecker;
  // Bounds are checked for every pixel here; outside the level it is the background, without a
  // checker.
  auto over = [&](i64 x, i64 y, Cardinal checkerColor) {
    if (!L.inside(x, y)) return c.background;
    const Cardinal p = L.px(x, y);
    return checker ? overChecker(p, checkerColor) : p;
  };
  switch (AKind) {
    case EViewBlit::SimpleCopy:
    case EViewBlit::SimpleChecker: {
      if (X < 0 || Y < 0 || X > L.W15 - 1 || Y > L.H15 - 1) {
        d->setWord(c.background);
        return;
      }
      // Negative positions are gone by now, so plain division equals the kernel's shifts; 262144
      // is 8 pixels in Q15.
      d->setWord(over(X / 32768, Y / 32768, c.checker[(X / 262144 + Y / 262144) % 2]));
      return;
    }
    case EViewBlit::Bilinear:
    case EViewBlit::BilinearChecker: {
      if (X < -16383 || Y < -16383 || X >= L.W15 + 16384 || Y >= L.H15 + 16384) {
        d->setWord(c.background);
        return;
      }
      const i64 fx = X - 16384, fy = Y - 16384;
      const i64 x0 = static_cast<i64>(std::floor(fx / 32768.0));
      const i64 y0 = static_cast<i64>(std::floor(fy / 32768.0));
      const i64 wx = (32768 - (fx - x0 * 32768)) / 2048;
      const i64 wy = (32768 - (fy - y0 * 32768)) / 2048;
      auto par = [](i64 q) { return static_cast<i64>(std::floor(q / 262144.0)); };
      const i64 pl = par(X - 16384), pr = par(X + 16383), pu = par(Y - 16384), pd = par(Y + 16383);
      // The remainder of a negative sum can be -1; adding 2 and taking it again gives 1, a valid
      // checker index.
      const Cardinal p00 = over(x0, y0, c.checker[((pl + pu) % 2 + 2) % 2]);
      const Cardinal p10 = over(x0 + 1, y0, c.checker[((pr + pu) % 2 + 2) % 2]);
      const Cardinal p01 = over(x0, y0 + 1, c.checker[((pl + pd) % 2 + 2) % 2]);
      const Cardinal p11 = over(x0 + 1, y0 + 1, c.checker[((pr + pd) % 2 + 2) % 2]);
      for (int k = 0; k < 3; ++k) {
        const i64 top = chan(p00, k) * wx + chan(p10, k) * (16 - wx);
        const i64 bottom = chan(p01, k) * wx + chan(p11, k) * (16 - wx);
        // Writes only the first three bytes, so the alpha stays as it was.
        reinterpret_cast<Byte*>(d)[k] = static_cast<Byte>((wy * top + bottom * (16 - wy)) / 256);
      }
      return;
    }
    case EViewBlit::Area:
    case EViewBlit::AreaChecker: {
      const i64 step = v.step;
      if (X < 1 - step || Y < 1 - step || X >= L.W15 || Y >= L.H15) {
        d->setWord(c.background);
        return;
      }
      // Must choose the same shift and weights as KArea, or the two results can't agree.
      Integer s = 1;
      while ((step >> s) >= 9) ++s;
      const i64 w = step >> s;
      const SReciprocal r = calcReciprocal(static_cast<Cardinal>(w * w));
      auto fl = [](i64 q) { return static_cast<i64>(std::floor(q / 32768.0)); };
      const i64 x0 = fl(X), x1 = fl(X + step - 1), y0 = fl(Y), y1 = fl(Y + step - 1);
      auto chk = [&](i64 x, i64 y) {
        return c.checker
            [((static_cast<i64>(std::floor(x / 8.0)) + static_cast<i64>(std::floor(y / 8.0))) % 2 +
              2) %
             2];
      };
      if (x0 == x1 && y0 == y1) {
        d->setWord(over(x0, y0, chk(x0, y0)));
        return;
      }
      const i64 wx = x1 > x0 ? (x1 * 32768 - X) / (i64{1} << s) : w;
      const i64 wy = y1 > y0 ? (y1 * 32768 - Y) / (i64{1} << s) : w;
      const Cardinal p00 = over(x0, y0, chk(x0, y0)), p10 = over(x1, y0, chk(x1, y0));
      const Cardinal p01 = over(x0, y1, chk(x0, y1)), p11 = over(x1, y1, chk(x1, y1));
      for (int k = 0; k < 3; ++k) {
        const i64 sum = wx * wy * chan(p00, k) + (w - wx) * wy * chan(p10, k) +
                        wx * (w - wy) * chan(p01, k) + (w - wx) * (w - wy) * chan(p11, k);
        // The division is done directly here, where KArea looks it up in its table.
        reinterpret_cast<Byte*>(d)[k] = static_cast<Byte>(((sum + r.c) * r.R) / (i64{1} << r.S));
      }
      return;
    }
  }
}

}  // namespace

SReciprocal calcReciprocal(Cardinal A) {
  SReciprocal r;
  // Zero has no reciprocal; the default result is returned before the division.
  if (A == 0) return r;
  // Choosing S by the size of A puts the quotient above 32768 and at most at 65536, which only a
  // power of two reaches.
  r.S = 16 + static_cast<Cardinal>(std::bit_width(A) - 1);
  const float q = static_cast<float>(1u << r.S) / static_cast<float>(A);
  r.R = static_cast<Cardinal>(std::nearbyint(q));
  // If R was rounded down or is exact, 1 is added to the sum to make up for it. A = 25 gives
  // 41943.04, so R = 41943 and c = 1, and 6375 yields (6376 * 41943) >> 20 = 255. A = 3 gives
  // 43690.67, so R = 43691 and c = 0.
  r.c = q >= static_cast<float>(r.R) ? 1 : 0;
  return r;
}

void blitView(EViewBlit AKind, TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
              const SBlitColors& c, EViewRows ARows) {
  if (box.w <= 0 || box.h <= 0) return;
  // Null means that walk goes pixel by pixel, which is also the case without SSE2.
  const viewrows::Forms* forms = nullptr;
#if defined(__SSE2__)
  if (ARows == EViewRows::Widest && vtcrows::avx2Available()) forms = viewrows::avx2Forms();
  // Also catches Widest when AVX2 is not available.
  if (ARows != EViewRows::Plain && forms == nullptr) forms = viewrows::formsOf<viewrows::Sse2>();
#else
  (void)ARows;
#endif
  dispatchKind(AKind, src, v, c, [&](const auto& k) { walk(dst, k, box, v, c.background, forms); });
}

void blitViewReference(EViewBlit AKind, TMTC& dst, const TMTC& src, const sBox& box,
                       const SBlitView& v, const SBlitColors& c) {
  const SLevel L(src);
  const bool simple = AKind == EViewBlit::SimpleCopy || AKind == EViewBlit::SimpleChecker;
  const bool bilinear = AKind == EViewBlit::Bilinear || AKind == EViewBlit::BilinearChecker;
  // The same offsets as the kernels' o: half a step for nearest and bilinear, none for area.
  const i64 o = simple || bilinear ? v.step / 2 : 0;
  for (Integer y = box.y; y < box.y + box.h; ++y)
    for (Integer x = box.x; x < box.x + box.w; ++x) {
      i64 dx = x - v.viewport.x / 2;
      if (v.flip) dx = -dx;
      const i64 dy = y - v.viewport.y / 2;
      const i64 X = v.center.x + o + dx * v.dcx - dy * v.dsx;
      const i64 Y = v.center.y + o + dx * v.dsx + dy * v.dcx;
      refPixel(AKind, dst.seekPixel(x, y), L, v, c, X, Y);
    }
}

void SimpleZoomRot(TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
                   const SBlitColors& c, bool ACanvasVisible) {
  blitView(ACanvasVisible ? EViewBlit::SimpleCopy : EViewBlit::SimpleChecker, dst, src, box, v, c);
}

void BilinearZoomRot(TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
                     const SBlitColors& c) {
  blitView(EViewBlit::Bilinear, dst, src, box, v, c);
}

void BilinearZoomRotChecker(TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
                            const SBlitColors& c) {
  blitView(EViewBlit::BilinearChecker, dst, src, box, v, c);
}

void AreaZoomRot(TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
                 const SBlitColors& c) {
  blitView(EViewBlit::Area, dst, src, box, v, c);
}

void AreaZoomRotChecker(TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
                        const SBlitColors& c) {
  blitView(EViewBlit::AreaChecker, dst, src, box, v, c);
}

EViewBlit chooseViewBlit(bool ASmooth, bool AAntiAliasing, bool ASimpleScale, bool AAxisAligned,
                         Integer AStep, bool ACanvasVisible) {
  // The cheap nearest blit also serves smooth views when the scale is simple and the axes are
  // aligned.
  if (!ASmooth || !AAntiAliasing || (ASimpleScale && AAxisAligned))
    return ACanvasVisible ? EViewBlit::SimpleCopy : EViewBlit::SimpleChecker;
  // Up to 32768 a view pixel covers no more than one image pixel, which the area kernel's
  // two-by-two reading relies on. Step 16384 takes the area blit, step 40000 the bilinear one.
  if (AStep < 32769) return ACanvasVisible ? EViewBlit::Area : EViewBlit::AreaChecker;
  return ACanvasVisible ? EViewBlit::Bilinear : EViewBlit::BilinearChecker;
}

}  // namespace vg
