#include "brush/blurDab.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/dabCoverage.h"
#include "core/exUtils.h"
#include "core/vtc.h"

namespace vg {

namespace {

using U64 = std::uint64_t;

struct Sums {
  U64 b = 0, g = 0, r = 0, a = 0;
  Sums& operator+=(const Sums& o) {
    b += o.b, g += o.g, r += o.r, a += o.a;
    return *this;
  }
  Sums& operator-=(const Sums& o) {
    b -= o.b, g -= o.g, r -= o.r, a -= o.a;
    return *this;
  }
};

// Adds one source pixel: plain colours, or colours weighted by alpha (transparent pixels add
// nothing but their zero alpha).
template <bool Weighted>
void addPixel(Sums& s, Cardinal word) {
  const sBGRA p = sBGRA::fromWord(word);
  if constexpr (Weighted) {
    if (p.a == 0) return;
    s.b += mul255(p.a, p.b);
    s.g += mul255(p.a, p.g);
    s.r += mul255(p.a, p.r);
  } else {
    s.b += p.b;
    s.g += p.g;
    s.r += p.r;
  }
  s.a += p.a;
}

// Sums scaled by a count: n copies of the same pixels.
Sums times(const Sums& s, U64 n) { return {s.b * n, s.g * n, s.r * n, s.a * n}; }

// Visits the distinct values of min(max(v, 0), m) for v in lo..hi, each with how often it
// occurs; reads past an edge repeat the edge pixel, so a window far wider than the image costs
// no more than the image.
template <class Visit>
void forEachClamped(Int64 lo, Int64 hi, Integer m, Visit&& visit) {
  if (hi < lo) return;
  if (m <= 0) {
    visit(m, U64(hi - lo + 1));
    return;
  }
  if (lo <= 0) visit(0, U64(std::min<Int64>(hi, 0) - lo + 1));
  for (Int64 v = std::max<Int64>(lo, 1); v <= std::min<Int64>(hi, m - 1); ++v)
    visit(Integer(v), U64(1));
  if (hi >= m) visit(m, U64(hi - std::max<Int64>(lo, m) + 1));
}

// The (2g + 1)² window about a moving centre: the total of its columns, each column's sum
// formed from the source's clamped reads. Windows of usual sizes keep their columns in a ring,
// so a slide reads one column; a window wider than the ring allows (a damaged recording's blur
// strength) forms the leaving column again instead.
template <bool Weighted>
class WindowColumns {
 public:
  static constexpr Integer kRingMax = 2048;
  WindowColumns(const CBlockVMTC& src, Integer g) : FSrc(src), FG(g) {
    if (g <= kRingMax) FCols.resize(2 * std::size_t(g) + 1);
  }
  // All columns of the window about (x, y).
  void fill(Integer x, Integer y) {
    FTotal = {};
    FHead = 0;
    if (!FCols.empty()) {
      // Columns past an edge repeat the edge column.
      Integer last = 0;
      for (Integer k = 0; k <= 2 * FG; ++k) {
        const Integer cx = clampedX(Int64(x) - FG + k);
        FCols[k] = k > 0 && cx == last ? FCols[k - 1] : column(cx, y);
        last = cx;
        FTotal += FCols[k];
      }
      return;
    }
    forEachClamped(Int64(x) - FG, Int64(x) + FG, FSrc.Width() - 1,
                   [&](Integer cx, U64 n) { FTotal += times(column(cx, y), n); });
  }
  // The window about (x, y) from the one about (x − 1, y): the column at x − g − 1 leaves, the
  // one at x + g comes in.
  void slide(Integer x, Integer y) {
    const Sums in = column(clampedX(Int64(x) + FG), y);
    if (!FCols.empty()) {
      FTotal -= FCols[FHead];
      FCols[FHead] = in;
      FHead = FHead + 1 == FCols.size() ? 0 : FHead + 1;
    } else {
      FTotal -= column(clampedX(Int64(x) - FG - 1), y);
    }
    FTotal += in;
  }
  const Sums& total() const { return FTotal; }

 private:
  Integer clampedX(Int64 x) const {
    const Integer m = FSrc.Width() - 1;
    return m <= 0 ? m : Integer(std::clamp<Int64>(x, 0, m));
  }
  // Column x (within the source) over rows y − g … y + g.
  Sums column(Integer x, Integer y) const {
    Sums s;
    forEachClamped(Int64(y) - FG, Int64(y) + FG, FSrc.Height() - 1, [&](Integer cy, U64 n) {
      Sums one;
      addPixel<Weighted>(one, FSrc.PixelGet(x, cy));
      s += n == 1 ? one : times(one, n);
    });
    return s;
  }

  const CBlockVMTC& FSrc;
  Integer FG;
  std::vector<Sums> FCols;
  std::size_t FHead = 0;
  Sums FTotal;
};

Sums windowSums(const CBlockVMTC& src, Integer x, Integer y, Integer g) {
  Sums s;
  for (Integer j = -g; j <= g; ++j)
    for (Integer i = -g; i <= g; ++i) addPixel<false>(s, src.PixelGet(x + i, y + j));
  return s;
}

Cardinal plainMean(const Sums& s, U64 n) {
  return Cardinal(s.r / n) << 16 | Cardinal(s.g / n) << 8 | Cardinal(s.b / n);
}

// The classic dab's geometry in quarter pixels.
struct LegacyGeometry {
  Integer x0, x1, y0, y1;  // inclusive, clipped to the destination
  Int64 M, X4, Y4;
  bool valid = false;

  LegacyGeometry(const TMTC& dst, Single cx, Single cy, Single r) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || r <= 0) return;
    const double lim = 1e9;
    if (std::fabs(cx) > lim || std::fabs(cy) > lim || r > lim) return;
    x0 = std::max(truncToInt(cx - r), 0);
    x1 = std::min(truncToInt(cx + r + 1), dst.Width() - 1);
    y0 = std::max(truncToInt(cy - r), 0);
    y1 = std::min(truncToInt(cy + r + 1), dst.Height() - 1);
    const Int64 R4 = static_cast<Int64>(truncToInt(4.0f * r));
    M = R4 * R4;
    X4 = truncToInt(4.0f * cx);
    Y4 = truncToInt(4.0f * cy);
    valid = x0 <= x1 && y0 <= y1;
  }
  // The weight of pixel (x, y), or -1 when the pixel is not wholly inside.
  Integer weight(Integer x, Integer y) const {
    const Int64 w = 4 * Int64(x) - X4, v = 4 * Int64(y) - Y4;
    const Int64 q = w * w + v * v;
    if (q >= M || (w + 4) * (w + 4) + v * v >= M || w * w + (v + 4) * (v + 4) >= M ||
        (w + 4) * (w + 4) + (v + 4) * (v + 4) >= M)
      return -1;
    return static_cast<Integer>(255 - q * 255 / M);
  }
};

}  // namespace

void blurCircleLegacyRef(TMTC* dst, const CBlockVMTC* src, Single cx, Single cy, Single r,
                         Integer g) {
  if (!dst || !src || !dst->isEnable()) return;
  if (g <= 0) g = 1;
  const LegacyGeometry geo(*dst, cx, cy, r);
  if (!geo.valid) return;
  const U64 n = U64(2 * g + 1) * U64(2 * g + 1);
  for (Integer y = geo.y0; y <= geo.y1; ++y)
    for (Integer x = geo.x0; x <= geo.x1; ++x) {
      const Integer w = geo.weight(x, y);
      if (w < 0) continue;
      dst->kx11_PixelPut(x, y, plainMean(windowSums(*src, x, y, g), n), static_cast<Byte>(w));
    }
}

void blurCircleLegacy(TMTC* dst, const CBlockVMTC* src, Single cx, Single cy, Single r, Integer g) {
  if (!dst || !src || !dst->isEnable()) return;
  if (g <= 0) g = 1;
  const LegacyGeometry geo(*dst, cx, cy, r);
  if (!geo.valid) return;
  const U64 n = U64(2 * g + 1) * U64(2 * g + 1);
  WindowColumns<false> window(*src, g);
  for (Integer y = geo.y0; y <= geo.y1; ++y) {
    bool inside = false;
    for (Integer x = geo.x0; x <= geo.x1; ++x) {
      const Integer w = geo.weight(x, y);
      if (w < 0) {
        if (inside) break;  // the inside pixels of a row are one run
        continue;
      }
      if (inside)
        window.slide(x, y);
      else
        window.fill(x, y);
      inside = true;
      dst->kx11_PixelPut(x, y, plainMean(window.total(), n), static_cast<Byte>(w));
    }
  }
}

void blurFlowBox3x3(TMTC* dst, const CBlockVMTC* src, const TChannel* strength, sBox box,
                    const TChannel* mask) {
  if (!dst || !src || !strength || !dst->isEnable()) return;
  if (!dst->clipping(&box)) return;
  for (Integer y = box.y; y < box.y + box.h; ++y)
    for (Integer x = box.x; x < box.x + box.w; ++x) {
      Cardinal a = strength->inside(x, y) ? *strength->at(x, y) : 0;
      if (mask && mask->inside(x, y)) {
        const Cardinal m = *mask->at(x, y);
        if (m != 255) a = (a * m) >> 8;
      }
      if (a < 2) {
        dst->kx11_PixelPut(x, y, src->PixelGet(x, y), 255);
        continue;
      }
      const Cardinal centre = 32 - std::min<Cardinal>(a, 31);
      Cardinal sb = 0, sg = 0, sr = 0;
      for (Integer j = -1; j <= 1; ++j)
        for (Integer i = -1; i <= 1; ++i) {
          const sBGRA p = sBGRA::fromWord(src->PixelGet(x + i, y + j));
          const Cardinal k = (i == 0 && j == 0) ? centre : 1;
          sb += p.b * k;
          sg += p.g * k;
          sr += p.r * k;
        }
      const Cardinal total = centre + 8;
      dst->kx11_PixelPut(x, y, (sr / total) << 16 | (sg / total) << 8 | (sb / total), 255);
    }
}

namespace {

// Distance in 16.16 of the centre of pixel (x, y) from (MX, MY), the squares summed in 64 bits.
Int64 blurDistance(Integer x, Integer y, fixp MX, fixp MY) {
  const Int64 ex = (Int64(x) << 16) - MX + 0x8000, ey = (Int64(y) << 16) - MY + 0x8000;
  const Int64 q = ((ex * ex) >> 16) + ((ey * ey) >> 16);
  return static_cast<Int64>(
      std::nearbyint(std::sqrt(static_cast<double>(q) * (1.0 / 65536.0)) * 65536.0));
}

template <bool Weighted>
bool blurCircle(TMTC* dst, const CBlockVMTC* src, Single cx, Single cy, Single r, Single opacity,
                Integer g) {
  if (!dst || !src || !dst->isEnable()) return false;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(opacity))
    return false;
  if (g < 1) g = 1;
  if (std::fabs(cx) > 30000 || std::fabs(cy) > 30000 || r > 30000) return false;
  try {
    WindowColumns<Weighted> window(*src, g);
    const Integer rx0 = std::max(floorToInt(cx - r), 0), ry0 = std::max(floorToInt(cy - r), 0);
    const Integer rx1 = std::min(ceilToInt(cx + r), dst->Width());
    const Integer ry1 = std::min(ceilToInt(cy + r), dst->Height());
    if (rx0 >= rx1 || ry0 >= ry1) return false;
    const fptrCirclePixel put = getCirclePixelCallback();
    if (put == nullptr) return true;
    const fixp MX = floatToFix(cx), MY = floatToFix(cy), RF = floatToFix(r);
    const Cardinal S = static_cast<Cardinal>(truncToInt(Single(opacity * 255.0f)));
    const U64 n = U64(2 * g + 1) * U64(2 * g + 1);
    for (Integer y = ry0; y < ry1; ++y) {
      bool inside = false;
      for (Integer x = rx0; x < rx1; ++x) {
        const Int64 d = blurDistance(x, y, MX, MY);
        if (d >= RF) {
          if (inside) break;
          continue;
        }
        if (inside)
          window.slide(x, y);
        else
          window.fill(x, y);
        inside = true;
        const Sums& t = window.total();
        Cardinal col;
        if constexpr (Weighted) {
          if (t.a == 0) continue;
          col = Cardinal(t.a / n) << 24 | Cardinal(t.r * 255 / t.a) << 16 |
                Cardinal(t.g * 255 / t.a) << 8 | Cardinal(t.b * 255 / t.a);
        } else {
          col = Cardinal(t.a / n) << 24 | plainMean(t, n);
        }
        const Cardinal fall = 255u - static_cast<Cardinal>((d * 255) / RF);
        put(dst, x, y, col, mul255(fall, S));
      }
    }
    return true;
  } catch (const std::bad_alloc&) {
    return Weighted ? drawDabBlockImage(dst, src, cx, cy, r, opacity, g)
                    : drawDabBlockImage2(dst, src, cx, cy, r, opacity, g);
  }
}

}  // namespace

bool blurCircleAlphaWeighted(TMTC* dst, const CBlockVMTC* src, Single cx, Single cy, Single r,
                             Single opacity, Integer g) {
  return blurCircle<true>(dst, src, cx, cy, r, opacity, g);
}

bool blurCircleColorOnly(TMTC* dst, const CBlockVMTC* src, Single cx, Single cy, Single r,
                         Single opacity, Integer g) {
  return blurCircle<false>(dst, src, cx, cy, r, opacity, g);
}

}  // namespace vg
