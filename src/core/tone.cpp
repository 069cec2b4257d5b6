#include "core/tone.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VG_TONE_AVX2 1
#endif

#include "core/channel.h"
#include "core/exUtils.h"

namespace vg {

namespace {

// Trunc toward zero. Values past the 32-bit range (and NaN, which only a degenerate request
// produces) saturate instead of being undefined.
Integer truncI(double t) {
  if (!(t == t)) return 0;
  if (t >= 2147483647.0) return 2147483647;
  if (t <= -2147483648.0) return -2147483647 - 1;
  return static_cast<Integer>(t);
}

// Trunc, minus 1 when t < 0 (so a negative whole number also loses 1).
Integer toneFloor(Single t) {
  Integer i = truncI(t);
  if (t < 0) --i;
  return i;
}

Single sq(Single v) { return v * v; }

// Value functions of the pattern types over cell-local X, Y in [-1, 1), one row per type.
using ToneValueFn = Single (*)(Single X, Single Y);
// clang-format off
const ToneValueFn kToneValueFns[tptMaxNum] = {
    // tptRound
    [](Single X, Single Y) -> Single {
      const Single ax = std::fabs(X), ay = std::fabs(Y);
      if (ax + ay <= 1) return 1 - (ax * ax + ay * ay);
      return sq(ax - 1) + sq(ay - 1) - 1;
    },
    // tptSimpleDot
    [](Single X, Single Y) -> Single { return 1 - (X * X + Y * Y); },
    // tptCosDot
    [](Single X, Single Y) -> Single {
      const double pi = 3.141592653589793;
      return static_cast<Single>((std::cos(pi * X) + std::cos(pi * Y)) / 2);
    },
    // tptLine
    [](Single, Single Y) -> Single { return -std::fabs(Y); },
    // tptLineX
    [](Single X, Single) -> Single { return X; },
    // tptLineY
    [](Single, Single Y) -> Single { return Y; },
    // tptSquare
    [](Single X, Single Y) -> Single { return -std::max(std::fabs(X), std::fabs(Y)); },
    // tptCross
    [](Single X, Single Y) -> Single { return -std::min(std::fabs(X), std::fabs(Y)); },
    // tptDiamond
    [](Single X, Single Y) -> Single {
      const Single ax = std::fabs(X), ay = std::fabs(Y);
      const double s = static_cast<double>(ax) + static_cast<double>(ay);
      if (s <= 0.75) return 1 - (ax * ax + ay * ay);
      if (s <= 1.23) return static_cast<Single>(1 - (0.85 * ax + ay));
      return sq(ax - 1) + sq(ay - 1) - 1;
    },
    // tptRhomboid: grows away from the centre, so the ink starts at the cell corners
    [](Single X, Single Y) -> Single {
      return static_cast<Single>((0.9 * std::fabs(X) + std::fabs(Y)) / 2);
    },
};
// clang-format on

const char* const kTonePatNames[tptMaxNum] = {
    "円(網)", "円(単)", "円(Cos)", "線", "線(X)", "線(Y)", "スクエア", "クロス", "ダイヤ", "菱形",
};

// Cells per super-cell edge: the first multiple of the edge vector that lands within 0.05 of
// the integer lattice, else the closest one up to an edge of about 512 pixels.
Integer chooseSuperCell(Single fa, Single fb) {
  const Single m = (fa > fb) ? fa : fb;
  const double q = 512.0 / m;
  // A zero or tiny edge gives an unbounded quotient; the search below stops at the first
  // step anyway, so a saturated bound is enough.
  const Integer t = truncI(q);
  const Integer nmax = (t <= 0) ? 0 : t - 1;
  if (nmax < 1) return 1;
  auto dist = [](Single v) -> Single {
    const double av = std::fabs(static_cast<double>(v));
    const Single g = static_cast<Single>(av - std::floor(av));
    return (g <= 0.5f) ? g : 1 - g;
  };
  Integer best = 1;
  Single bestErr = 10.0f;
  for (Integer i = 1; i <= nmax; ++i) {
    const Single err = dist(fa * static_cast<Single>(i)) + dist(fb * static_cast<Single>(i));
    if (err < 0.05) return i;
    if (err < bestErr) {
      bestErr = err;
      best = i;
    }
  }
  return best;
}

}  // namespace

void initToneAttr(SToneAttr& attr) {
  attr.pattern = 0;
  attr.dpi = 0;
  attr.line = 0;
  attr.percent = 0;
  attr.degree = 0;
  attr.band = 0;
  attr.genName = true;
  attr.name.clear();
}

std::string getTonePatTypeName(Integer t) {
  if (t < 0 || t >= tptMaxNum) return "???";
  return kTonePatNames[t];
}

void buildTileMipmaps(TChannel* const* levels) {
  TChannel* l0 = levels[0];
  if (!isImageEnable(l0)) return;
  const Integer W = l0->Width(), H = l0->Height();
  if (W <= 0 || H <= 0) return;
  // Scratch of 2W x 2H holding the previous level four times.
  std::vector<Byte> s(std::size_t(2 * W) * std::size_t(2 * H));
  const std::size_t sw = std::size_t(2 * W);
  for (Integer L = 1; L < kToneMipmapLevels; ++L) {
    const TChannel* prev = levels[L - 1];
    TChannel* cur = levels[L];
    if (!isImageEnable(prev) || !isImageEnable(cur) || prev->Width() != W || prev->Height() != H ||
        cur->Width() != W || cur->Height() != H)
      return;
    for (Integer y = 0; y < H; ++y) {
      const Byte* src = prev->at(0, y);
      Byte* r0 = &s[std::size_t(y) * sw];
      Byte* r1 = &s[std::size_t(y + H) * sw];
      std::copy(src, src + W, r0);
      std::copy(src, src + W, r0 + W);
      std::copy(src, src + W, r1);
      std::copy(src, src + W, r1 + W);
    }
    for (Integer y = 0; y < H; ++y) {
      const Byte* a = &s[std::size_t(2 * y) * sw];
      const Byte* c = a + sw;
      Byte* dst = cur->at(0, y);
      for (Integer x = 0; x < W; ++x)
        dst[x] =
            static_cast<Byte>((Cardinal(a[2 * x]) + a[2 * x + 1] + c[2 * x] + c[2 * x + 1]) >> 2);
    }
  }
}

CToneMaker::CToneMaker() { initDynArray2D(valAry); }

CToneMaker::~CToneMaker() {
  FTileMipmaps.clear();
  FToneTile = nullptr;
  freeDynArray2D(valAry);
}

TChannel* CToneMaker::tile(Integer level) const {
  if (level < 0 || level >= Integer(FTileMipmaps.size())) return nullptr;
  return FTileMipmaps[level].get();
}

bool CToneMaker::makeGeometry(Single _d, Single deg) {
  d = _d;
  degree = deg;
  radian = static_cast<Single>(deg * 0.017453292519943295);
  sn = static_cast<Single>(std::sin(static_cast<double>(radian)));
  cn = static_cast<Single>(std::cos(static_cast<double>(radian)));
  fa = d * sn;
  fb = d * cn;
  cp = {(fa + fb) / 2, (fb - fa) / 2};

  n = chooseSuperCell(fa, fb);
  U = d * static_cast<Single>(n);
  A = truncI(fa * static_cast<Single>(n) + 0.15f);
  b = truncI(fb * static_cast<Single>(n) + 0.15f);
  k = static_cast<Single>((b - A) / 2);

  // Everything again from the integer super-cell edge, so that tiles repeat exactly.
  // In double: a degenerate request saturates A and b at the 32-bit limits, whose squares would
  // overflow a 64-bit sum; any edge of a real tone squares exactly either way, and such a
  // request is refused below.
  const double sum = double(A) * A + double(b) * b;
  U = static_cast<Single>(std::sqrt(sum));
  sn = static_cast<Single>(A) / U;
  cn = static_cast<Single>(b) / U;
  d = U / static_cast<Single>(n);
  fa = static_cast<Single>(static_cast<double>(A) / n);
  fb = static_cast<Single>(static_cast<double>(b) / n);
  cp = {(fa + fb) / 2, (fb - fa) / 2};
  k = static_cast<Single>((b - A) / 2);
  trueDeg = static_cast<Single>(std::atan2(static_cast<double>(A), static_cast<double>(b)) *
                                57.29577951308232);

  if (!(d >= 3.0f && d <= 128.0f && n > 0)) return false;

  const Integer w = A + b, h = std::max(A, b);
  while (Integer(FTileMipmaps.size()) < kToneMipmapLevels) {
    FTileMipmaps.push_back(std::make_unique<TChannel>());
    if (FTileMipmaps.size() == 1) FToneTile = FTileMipmaps[0].get();
  }
  bool ok = true;
  for (auto& level : FTileMipmaps) ok = level->Resize(w, h) && ok;
  return ok;
}

bool CToneMaker::makeValues() {
  const Integer w = FToneTile ? FToneTile->Width() : 0;
  const Integer h = FToneTile ? FToneTile->Height() : 0;
  if (!allocDynArray2D(valAry, 4, w, h) || valAry.ptr == nullptr) return false;
  fillDynArray2D(valAry, 0);
  Single* val = static_cast<Single*>(valAry.ptr);
  const ToneValueFn f = kToneValueFns[std::min<Integer>(patType, tptMaxNum - 1)];
  for (Integer y = 0; y < h; ++y) {
    for (Integer x = 0; x < w; ++x) {
      const Single px = static_cast<Single>(x) + 0.5f;
      const Single py = static_cast<Single>(y) + k + 0.5f;
      const Single u = (cn * px - sn * py) / d;
      const Single v = (sn * px + cn * py) / d;
      const Single X = 2 * (u - static_cast<Single>(toneFloor(u))) - 1;
      const Single Y = 2 * (v - static_cast<Single>(toneFloor(v))) - 1;
      *val++ = -f(X, Y);
    }
  }
  // Normalise into 0..1. The else-if keeps the first value from lowering the minimum when it
  // raised the maximum; tiles built so far rely on that.
  val = static_cast<Single*>(valAry.ptr);
  const Integer num = valAry.num;
  Single mn = 10000.0f, mx = 0.0f;
  for (Integer i = 0; i < num; ++i) {
    if (val[i] > mx)
      mx = val[i];
    else if (val[i] < mn)
      mn = val[i];
  }
  for (Integer i = 0; i < num; ++i) val[i] = (val[i] - mn) / (mx - mn);
  return true;
}

Integer compareToneValues(const void* pa, const void* pb) {
  const Single diff = *static_cast<const Single*>(pa) - *static_cast<const Single*>(pb);
  return diff > 0 ? Integer(1) : (diff < 0 ? Integer(-1) : Integer(0));
}

void CToneMaker::makeLevelTable() {
  const Integer num = valAry.num;
  if (num <= 0) return;
  std::vector<Single> sorted(static_cast<const Single*>(valAry.ptr),
                             static_cast<const Single*>(valAry.ptr) + num);
  // The table reads the values at given ranks, which every sort puts there alike (equal values
  // are alike but for the sign of a zero, which no use of the table tells apart), so the sort
  // of the numbers is taken; values holding a NaN keep the record sort and its comparison,
  // under which a NaN ties with everything.
  if (std::none_of(sorted.begin(), sorted.end(), [](Single v) { return std::isnan(v); }))
    std::sort(sorted.begin(), sorted.end());
  else
    sortRecords(sorted.data(), Cardinal(num), sizeof(Single), compareToneValues);
  for (Integer p = 0; p <= 100; ++p) {
    const Integer idx = std::min<Integer>(Integer(std::int64_t(num) * p / 100), num - 1);
    mapTbl[p].value = sorted[idx];
  }
  for (Integer p = 0; p <= 100; ++p) {
    const Single v = mapTbl[p].value;
    Integer back = 0;
    while (back < p && mapTbl[p - back - 1].value == v) ++back;
    Integer fore = 0;
    while (fore < 100 - p && mapTbl[p + fore + 1].value == v) ++fore;
    mapTbl[p].backCnt = back;
    mapTbl[p].foreCnt = fore;
  }
}

void CToneMaker::makeTiles() {
  if (!isImageEnable(FToneTile)) return;
  const Integer w = FToneTile->Width(), h = FToneTile->Height();
  if (valAry.size.x != w || valAry.size.y != h) return;
  const Integer p = std::clamp(truncI(percent), 0, 100);
  const Integer back = std::min(std::max(mapTbl[p].backCnt, band), p);
  const Integer fore = std::min(std::max(mapTbl[p].foreCnt, band), 100 - p);
  limitL = mapTbl[p - back].value;
  limitR = mapTbl[p + fore].value;
  range = limitR - limitL;
  const Single* val = static_cast<const Single*>(valAry.ptr);
  for (Integer y = 0; y < h; ++y) {
    Byte* row = FToneTile->at(0, y);
    for (Integer x = 0; x < w; ++x) {
      const Single v = *val++;
      Byte out;
      if (v <= limitL)
        out = 0;
      else if (v >= limitR)
        out = 255;
      else
        out = static_cast<Byte>(truncI((v - limitL) * 255.0f / range));
      row[x] = out;
    }
  }
  TChannel* levels[kToneMipmapLevels];
  for (Integer i = 0; i < kToneMipmapLevels; ++i) levels[i] = FTileMipmaps[i].get();
  buildTileMipmaps(levels);
}

bool CToneMaker::buildTone(eTonePatType pat, Single _d, Single deg, Single per, Integer ba) {
  // != is true for unordered operands, so a NaN request counts as a change.
  // A generator without tiles always lays out its geometry, so that a first request that
  // happens to equal the zeroed fields is checked rather than reported as built.
  const bool changed = (_d != d) || (deg != degree) || FToneTile == nullptr;
  if (changed && !makeGeometry(_d, deg)) return false;
  const bool rebuild = changed || pat != patType;
  percent = per < 0 ? 0.0f : (per > 100 ? 100.0f : per);
  patType = pat;
  band = ba;
  if (rebuild) {
    if (!makeValues()) return true;  // the tile keeps its previous content
    makeLevelTable();
    makeTiles();
  } else if (valAry.ptr != nullptr) {
    makeTiles();
  }
  return true;
}

Cardinal CToneMaker::getTone(Integer x, Integer y, Integer AMipmapIndex) const {
  const TChannel* t = tile(AMipmapIndex);
  if (t == nullptr) t = FToneTile;
  if (!isImageEnable(t) || t->Width() <= 0 || t->Height() <= 0) return 0;

  const Single px = static_cast<Single>(x + 0.5);
  const Single py = static_cast<Single>(y + 0.5);
  const Single u = (px * cn - py * sn) / U;
  const Single v = (px * sn + py * cn) / U;
  const std::int64_t i = toneFloor(u), j = toneFloor(v);
  const std::int64_t ox = i * b + j * A;
  const std::int64_t oy = -i * A + j * b;
  const std::int64_t lx = x - ox, ly = y - oy;
  const std::int64_t yy = truncI(static_cast<Single>(ly) - k);
  std::int64_t tx, ty;
  if (yy >= 0) {
    // clang-format off
    if (lx < A) {
      if (yy < A) { tx = lx; ty = yy; } else { tx = lx + b; ty = yy - A; }
    } else {
      if (yy < b) { tx = lx; ty = yy; } else { tx = lx - A; ty = yy - b; }
    }
  } else {
    if (lx < b) {
      if (-yy <= b) { tx = lx + A; ty = yy + b; } else { tx = lx + A - b; ty = yy + A + b; }
    } else {
      if (-yy <= A) { tx = lx - b; ty = yy + A; } else { tx = lx - b + A; ty = yy + A + b; }
    }
  }
  // Outside the tile (a position on a cell border) reads the nearest edge pixel.
  // clang-format on
  tx = std::clamp<std::int64_t>(tx, 0, t->Width() - 1);
  ty = std::clamp<std::int64_t>(ty, 0, t->Height() - 1);
  return 255u - *t->at(Integer(tx), Integer(ty));
}

void CToneMaker::getToneRowPlain(Integer x, Integer y, Integer w, Integer AMipmapIndex,
                                 Byte* out) const {
  for (Integer j = 0; j < w; ++j)
    out[j] = Byte(getTone(Integer(Cardinal(x) + Cardinal(j)), y, AMipmapIndex));
}

namespace {

// The plane the packed tone row covers: inside it every step of getTone is exact in 32-bit
// lanes (px = x + 0.5 is a whole binary32, the cell indices and offsets stay far from the
// 32-bit limits, and the cell-local coordinates are whole binary32 values).
constexpr Integer kToneRowLimit = Integer(1) << 22;

struct ToneRowGeometry {
  Single cn, sn, U, k;
  Integer A, b;
  Integer W, H;    // tile size
  const Byte* lo;  // the tile's lowest byte
  Integer origin;  // tile pixel (0, 0) from lo
  Integer step;    // tile row step in bytes
};

#if defined(VG_TONE_AVX2)
bool toneAvx2Available() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// getTone's steps for eight pixels of row y from x, lane by lane in the same binary32
// operations and the same order (no contraction: each product is rounded on its own).
__attribute__((target("avx2"))) void toneRowAVX2(const ToneRowGeometry& g, Integer x, Integer y,
                                                 Integer w, Byte* out) {
  const Single py = static_cast<Single>(y + 0.5);
  const __m256 vcn = _mm256_set1_ps(g.cn), vsn = _mm256_set1_ps(g.sn), vU = _mm256_set1_ps(g.U);
  const __m256 pysn = _mm256_set1_ps(py * g.sn), pycn = _mm256_set1_ps(py * g.cn);
  const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps();
  const __m256 vk = _mm256_set1_ps(g.k);
  const __m256i vA = _mm256_set1_epi32(g.A), vb = _mm256_set1_epi32(g.b);
  const __m256i vy = _mm256_set1_epi32(y), izero = _mm256_setzero_si256();
  const __m256i wMax = _mm256_set1_epi32(g.W - 1), hMax = _mm256_set1_epi32(g.H - 1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i vstep = _mm256_set1_epi32(g.step), vorg = _mm256_set1_epi32(g.origin);
  alignas(32) std::int32_t vals[8];
  for (Integer j0 = 0; j0 < w; j0 += 8) {
    const __m256i xi = _mm256_add_epi32(_mm256_set1_epi32(x + j0), lanes);
    const __m256 px = _mm256_add_ps(_mm256_cvtepi32_ps(xi), half);
    const __m256 u = _mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(px, vcn), pysn), vU);
    const __m256 v = _mm256_div_ps(_mm256_add_ps(_mm256_mul_ps(px, vsn), pycn), vU);
    // toneFloor: trunc, minus 1 below zero (the compare mask is -1 in such lanes).
    const __m256i i = _mm256_add_epi32(_mm256_cvttps_epi32(u),
                                       _mm256_castps_si256(_mm256_cmp_ps(u, zero, _CMP_LT_OQ)));
    const __m256i jj = _mm256_add_epi32(_mm256_cvttps_epi32(v),
                                        _mm256_castps_si256(_mm256_cmp_ps(v, zero, _CMP_LT_OQ)));
    const __m256i ox = _mm256_add_epi32(_mm256_mullo_epi32(i, vb), _mm256_mullo_epi32(jj, vA));
    const __m256i oy = _mm256_sub_epi32(_mm256_mullo_epi32(jj, vb), _mm256_mullo_epi32(i, vA));
    const __m256i lx = _mm256_sub_epi32(xi, ox);
    const __m256i ly = _mm256_sub_epi32(vy, oy);
    const __m256i yy = _mm256_cvttps_epi32(_mm256_sub_ps(_mm256_cvtepi32_ps(ly), vk));
    // The four quarters of the branch tree, each with its two cases.
    const __m256i nyy = _mm256_sub_epi32(izero, yy);
    const __m256i yyNeg = _mm256_cmpgt_epi32(izero, yy);
    const __m256i lxLtA = _mm256_cmpgt_epi32(vA, lx), lxLtB = _mm256_cmpgt_epi32(vb, lx);
    const __m256i yyLtA = _mm256_cmpgt_epi32(vA, yy), yyLtB = _mm256_cmpgt_epi32(vb, yy);
    const __m256i nyyLeB = _mm256_cmpgt_epi32(_mm256_add_epi32(vb, _mm256_set1_epi32(1)), nyy);
    const __m256i nyyLeA = _mm256_cmpgt_epi32(_mm256_add_epi32(vA, _mm256_set1_epi32(1)), nyy);
    const __m256i yyAB = _mm256_add_epi32(yy, _mm256_add_epi32(vA, vb));
    // yy >= 0, lx < A
    const __m256i q0x = _mm256_blendv_epi8(_mm256_add_epi32(lx, vb), lx, yyLtA);
    const __m256i q0y = _mm256_blendv_epi8(_mm256_sub_epi32(yy, vA), yy, yyLtA);
    // yy >= 0, lx >= A
    const __m256i q1x = _mm256_blendv_epi8(_mm256_sub_epi32(lx, vA), lx, yyLtB);
    const __m256i q1y = _mm256_blendv_epi8(_mm256_sub_epi32(yy, vb), yy, yyLtB);
    // yy < 0, lx < b
    const __m256i lxA = _mm256_add_epi32(lx, vA);
    const __m256i q2x = _mm256_blendv_epi8(_mm256_sub_epi32(lxA, vb), lxA, nyyLeB);
    const __m256i q2y = _mm256_blendv_epi8(yyAB, _mm256_add_epi32(yy, vb), nyyLeB);
    // yy < 0, lx >= b
    const __m256i lxB = _mm256_sub_epi32(lx, vb);
    const __m256i q3x = _mm256_blendv_epi8(_mm256_add_epi32(lxB, vA), lxB, nyyLeA);
    const __m256i q3y = _mm256_blendv_epi8(yyAB, _mm256_add_epi32(yy, vA), nyyLeA);
    const __m256i posX = _mm256_blendv_epi8(q1x, q0x, lxLtA);
    const __m256i posY = _mm256_blendv_epi8(q1y, q0y, lxLtA);
    const __m256i negX = _mm256_blendv_epi8(q3x, q2x, lxLtB);
    const __m256i negY = _mm256_blendv_epi8(q3y, q2y, lxLtB);
    __m256i X = _mm256_blendv_epi8(posX, negX, yyNeg);
    __m256i Y = _mm256_blendv_epi8(posY, negY, yyNeg);
    X = _mm256_min_epi32(_mm256_max_epi32(X, izero), wMax);
    Y = _mm256_min_epi32(_mm256_max_epi32(Y, izero), hMax);
    // The tile bytes read one by one (a gather waits longer on these processors).
    const __m256i at = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(Y, vstep), X), vorg);
    _mm256_store_si256(reinterpret_cast<__m256i*>(vals), at);
    const Integer n = std::min<Integer>(8, w - j0);
    for (Integer l = 0; l < n; ++l) out[j0 + l] = Byte(255 - g.lo[vals[l]]);
  }
}
#endif

}  // namespace

void CToneMaker::getToneRow(Integer x, Integer y, Integer w, Integer AMipmapIndex,
                            Byte* out) const {
#if defined(VG_TONE_AVX2)
  const TChannel* t = tile(AMipmapIndex);
  if (t == nullptr) t = FToneTile;
  const bool inside = x > -kToneRowLimit && x < kToneRowLimit - w && y > -kToneRowLimit &&
                      y < kToneRowLimit && w > 0;
  // A built tile keeps its super-cell edge (A, b) well inside the plane above.
  if (inside && toneAvx2Available() && isImageEnable(t) && t->Width() > 0 && t->Height() > 1 &&
      std::int64_t(t->Width()) * t->Height() >= 4 &&
      std::int64_t(t->Width()) * t->Height() < kToneRowLimit && U > 0 && A > -kToneRowLimit &&
      A < kToneRowLimit && b > -kToneRowLimit && b < kToneRowLimit) {
    const Integer W = t->Width(), H = t->Height();
    const Integer step = Integer(t->at(0, 1) - t->at(0, 0));
    const Byte* lo = std::min(t->at(0, 0), t->at(0, H - 1));
    const Integer origin = Integer(t->at(0, 0) - lo);
    const ToneRowGeometry g{cn, sn, U, k, A, b, W, H, lo, origin, step};
    toneRowAVX2(g, x, y, w, out);
    return;
  }
#endif
  getToneRowPlain(x, y, w, AMipmapIndex, out);
}

bool CToneMaker::fill(TChannel* ch, Integer dx, Integer dy) const {
  if (!isImageEnable(ch)) return true;
  for (Integer y = 0; y < ch->Height(); ++y) getToneRow(dx, dy + y, ch->Width(), 0, ch->at(0, y));
  return true;
}

bool CToneMaker::copyBuilt(const CToneMaker& src) {
  if (!src.isBuilt() || FToneTile != nullptr || valAry.ptr != nullptr) return false;
  const std::size_t bytes = std::size_t(src.valAry.num) * std::size_t(src.valAry.elmsz);
  std::vector<std::unique_ptr<TChannel>> tiles;
  for (const auto& t : src.FTileMipmaps) {
    tiles.push_back(std::make_unique<TChannel>(*t));
    if (tiles.back()->Width() != t->Width() || tiles.back()->Height() != t->Height()) return false;
  }
  if (!allocDynArray2D(valAry, src.valAry.elmsz, src.valAry.size.x, src.valAry.size.y) ||
      valAry.ptr == nullptr) {
    freeDynArray2D(valAry);
    return false;
  }
  if (bytes > 0) std::memcpy(valAry.ptr, src.valAry.ptr, bytes);
  FTileMipmaps = std::move(tiles);
  FToneTile = FTileMipmaps.empty() ? nullptr : FTileMipmaps[0].get();
  d = src.d;
  degree = src.degree;
  radian = src.radian;
  sn = src.sn;
  cn = src.cn;
  fa = src.fa;
  fb = src.fb;
  cp = src.cp;
  U = src.U;
  A = src.A;
  b = src.b;
  n = src.n;
  k = src.k;
  trueDeg = src.trueDeg;
  patType = src.patType;
  percent = src.percent;
  band = src.band;
  std::copy(std::begin(src.mapTbl), std::end(src.mapTbl), std::begin(mapTbl));
  limitL = src.limitL;
  limitR = src.limitR;
  range = src.range;
  return true;
}

namespace {

// The last request buildToneCached built, with its result.
struct SToneBuilt {
  std::mutex lock;
  eTonePatType pat = tptRound;
  std::uint32_t d = 0, deg = 0, per = 0;
  Integer band = 0;
  std::unique_ptr<CToneMaker> maker;
};

SToneBuilt& lastToneBuilt() {
  static SToneBuilt built;
  return built;
}

}  // namespace

bool buildToneCached(CToneMaker& maker, eTonePatType pat, Single d, Single deg, Single per,
                     Integer band) {
  if (maker.FToneTile != nullptr || maker.valAry.ptr != nullptr)
    return maker.buildTone(pat, d, deg, per, band);
  const auto bits = [](Single v) { return std::bit_cast<std::uint32_t>(v); };
  SToneBuilt& last = lastToneBuilt();
  {
    const std::lock_guard<std::mutex> hold(last.lock);
    if (last.maker != nullptr && last.pat == pat && last.d == bits(d) && last.deg == bits(deg) &&
        last.per == bits(per) && last.band == band && maker.copyBuilt(*last.maker))
      return true;
  }
  if (!maker.buildTone(pat, d, deg, per, band)) return false;
  if (!maker.isBuilt()) return true;
  auto kept = std::make_unique<CToneMaker>();
  if (!kept->copyBuilt(maker)) return true;
  const std::lock_guard<std::mutex> hold(last.lock);
  last.pat = pat;
  last.d = bits(d);
  last.deg = bits(deg);
  last.per = bits(per);
  last.band = band;
  last.maker = std::move(kept);
  return true;
}

}  // namespace vg
