// The gaussian blur: the current kernel (two separable integer passes over the work rectangle
// grown by three radii, in bands on worker threads) and the older kernel of recordings with
// code 67 (normalised 16.16 tables as long as the image, taps counted from the window's start).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "base/targetClones.h"
#include "core/TrueCnvs.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterPointOps.h"
#include "filters/filterThreads.h"
#include "filters/geometricMath.h"

namespace vg {
namespace {

using U64 = std::uint64_t;
using U32 = std::uint32_t;

// The weighted sums of one line of premultiplied pixels (A, A R, A G, A B per pixel) gathered
// at every target of the line from the sources within e: acc[4 t + c] = sum of w(t - s) pre[4 s
// + c]. The sums do not depend on the order they are added in, so the taps run outermost over
// blocks of targets small enough to stay in the first-level cache, eight values a step.
// A weight is at most 2048 and a premultiplied value at most 65025, so every product fits 32
// bits and is widened only to be added to 64-bit sums.
typedef U32 VGauss32 __attribute__((vector_size(32)));
typedef U32 VGauss32x4 __attribute__((vector_size(16)));
typedef U64 VGauss64 __attribute__((vector_size(32)));

template <class Acc>
inline void gatherLineBody(const U32* __restrict pre, Integer len, const Integer* w, Integer e,
                           Acc* __restrict acc) {
  constexpr std::size_t kLanes = sizeof(Acc) == 4 ? 8 : 4;
  constexpr Integer kBlock = 256;
  std::fill(acc, acc + 4 * std::size_t(len), Acc(0));
  for (Integer t0 = 0; t0 < len; t0 += kBlock) {
    const Integer t1 = std::min(len, t0 + kBlock);
    for (Integer d = -e; d <= e; ++d) {
      const U32 wd = U32(w[d + e]);
      if (wd == 0) continue;
      // Targets t whose source t - d lies in the line.
      const Integer a = std::max(t0, d), b = std::min(t1, len + d);
      if (a >= b) continue;
      Acc* out = acc + 4 * std::size_t(a);
      const U32* in = pre + 4 * std::size_t(a - d);
      const std::size_t n = 4 * std::size_t(b - a);
      std::size_t k = 0;
      for (; k + kLanes <= n; k += kLanes) {
        if constexpr (sizeof(Acc) == 4) {
          VGauss32 o, x;
          std::memcpy(&o, out + k, sizeof o);
          std::memcpy(&x, in + k, sizeof x);
          o += wd * x;
          std::memcpy(out + k, &o, sizeof o);
        } else {
          VGauss64 o;
          VGauss32x4 x;
          std::memcpy(&o, out + k, sizeof o);
          std::memcpy(&x, in + k, sizeof x);
          o += __builtin_convertvector(wd * x, VGauss64);
          std::memcpy(out + k, &o, sizeof o);
        }
      }
      for (; k < n; ++k) out[k] += Acc(wd) * Acc(in[k]);
    }
  }
}

// Built for processors with AVX2 and for any other.
VG_CLONES_AVX2 void gatherLine(const U32* pre, Integer len, const Integer* w, Integer e, U32* acc) {
  gatherLineBody(pre, len, w, e, acc);
}
VG_CLONES_AVX2 void gatherLine(const U32* pre, Integer len, const Integer* w, Integer e, U64* acc) {
  gatherLineBody(pre, len, w, e, acc);
}

// The weight total of target t: the taps whose source lies in 0..len - 1.
U64 weightTotal(const std::vector<U64>& prefix, Integer t, Integer len, Integer e) {
  const Integer lo = std::max(0, t - e), hi = std::min(len - 1, t + e);
  return prefix[std::size_t(t - lo + e + 1)] - prefix[std::size_t(t - hi + e)];
}

// A quotient known to be at most 255 with a divisor below 2^46: the double quotient truncates
// to the integer one (a remainder of at least 1 / d keeps it clear of the next integer).
inline Cardinal smallQuotient(U64 n, U64 d) { return Cardinal(double(n) / double(d)); }

// The blurred line: per target the alpha-weighted mean colour and the weighted mean alpha, or
// nothing (ok false) where no tap carries alpha.
struct SGaussLine {
  std::vector<U32> pre;
  std::vector<U32> acc32;
  std::vector<U64> acc64;
  std::vector<U64> prefix;
  Integer e = 0;
  bool wide = false;

  SGaussLine(const Integer* w, Integer n, Integer maxLen) : e(n / 2) {
    prefix.assign(std::size_t(n) + 1, 0);
    for (Integer i = 0; i < n; ++i) prefix[std::size_t(i) + 1] = prefix[std::size_t(i)] + U64(w[i]);
    // 32-bit sums hold while the whole table times 255 * 255 stays below 2^32.
    wide = prefix.back() * 65025u >= (U64(1) << 32);
    pre.resize(4 * std::size_t(maxLen));
    if (wide)
      acc64.resize(4 * std::size_t(maxLen));
    else
      acc32.resize(4 * std::size_t(maxLen));
  }

  void load(const sBGRA* src, Integer len) {
    for (Integer i = 0; i < len; ++i) {
      const U32 a = src[i].a;
      U32* p = &pre[4 * std::size_t(i)];
      p[0] = a;
      p[1] = a * src[i].r;
      p[2] = a * src[i].g;
      p[3] = a * src[i].b;
    }
  }

  void gather(const Integer* w, Integer len) {
    if (wide)
      gatherLine(pre.data(), len, w, e, acc64.data());
    else
      gatherLine(pre.data(), len, w, e, acc32.data());
  }

  // The colour of target t; false where the alpha sum is 0.
  bool colour(Integer t, Integer len, Cardinal& out) const {
    U64 s[4];
    for (Integer c = 0; c < 4; ++c)
      s[c] = wide ? acc64[4 * std::size_t(t) + c] : acc32[4 * std::size_t(t) + c];
    if (s[0] == 0) return false;
    const U64 sw = weightTotal(prefix, t, len, e);
    out = smallQuotient(s[3], s[0]) | smallQuotient(s[2], s[0]) << 8 |
          smallQuotient(s[1], s[0]) << 16 | smallQuotient(s[0], sw) << 24;
    return true;
  }
};

Integer layerWidth(const sFlt4Params* p) { return p->layerTC->Width(); }
Integer layerHeight(const sFlt4Params* p) { return p->layerTC->Height(); }

// One band of one pass on a worker thread.
class TGaussBlurFilterThread final : public TBaseFilterThread {
 public:
  TGaussBlurFilterThread(const sFlt4Params* AParam, const TMTC* ASrc, TMTC* ADst,
                         const Integer* AWeights, Integer ACount, const sRect& ADstRect,
                         const sRect& ACalcRect, Integer AStart, Integer AEnd, bool ARows)
      : FParam(AParam),
        FSrcImage(ASrc),
        FDstImage(ADst),
        FGaussTablePtr(AWeights),
        FGaussTableLen(ACount),
        FDstRect(ADstRect),
        FCalcRect(ACalcRect),
        FStartRow(AStart),
        FEndRow(AEnd),
        FHorizonLoop(ARows) {}

  void Execute() override {
    if (FHorizonLoop)
      gaussBlurRows(FSrcImage, FDstImage, FGaussTablePtr, FGaussTableLen, FDstRect, FCalcRect,
                    FStartRow, FEndRow);
    else
      gaussBlurColumns(FParam, FSrcImage, FDstImage, FGaussTablePtr, FGaussTableLen, FDstRect,
                       FCalcRect, FStartRow, FEndRow);
  }

 private:
  const sFlt4Params* FParam;
  const TMTC* FSrcImage;
  TMTC* FDstImage;
  const Integer* FGaussTablePtr;
  Integer FGaussTableLen;
  sRect FDstRect, FCalcRect;
  Integer FStartRow, FEndRow;
  bool FHorizonLoop;
};

// One pass over [AStart, AEnd) in bands, one per processor; empty bands get no worker.
bool runGaussBands(Integer N, const sFlt4Params* p, const TMTC* src, TMTC* dst, const Integer* w,
                   Integer n, const sRect& dstRect, const sRect& E, Integer AStart, Integer AEnd,
                   bool rows) {
  TFilterThreadManager manager;
  const Integer len = AEnd - AStart, size = len / N;
  Integer start = AStart;
  for (Integer k = 0; k < N; ++k) {
    Integer end = std::min(start + size, AEnd);
    if (k == N - 1) end += len % N;
    if (end > start)
      manager.add(std::make_unique<TGaussBlurFilterThread>(p, src, dst, w, n, dstRect, E, start,
                                                           end, rows));
    start = end;
  }
  return manager.execute();
}

// The steps of kernelGauss around the passes; APlain runs the reference passes on the calling
// thread.
bool gaussRun(sFlt4Params* p, const void* obj, Integer len, bool APlain) {
  if (!isValidFlt4Params(p) || len != kFltLen2 || obj == nullptr) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const Single sigma = r.data0._float;
  if (!(sigma > 0.0f) || !std::isfinite(sigma)) return true;
  const Integer W = layerWidth(p), H = layerHeight(p);
  // Taps past the larger side never land on the image.
  const Integer e = std::min(gaussHalfWidth(sigma), std::max(W, H));
  if (e <= 0) return true;
  const sRect& d = p->dstRect;
  const sRect E{std::max(0, d.x0 - e), std::max(0, d.y0 - e), std::min(W, d.x1 + e),
                std::min(H, d.y1 + e)};
  if (E.x0 >= E.x1 || E.y0 >= E.y1) return true;
  const Integer n = 2 * e + 1;
  std::vector<Integer> weights;
  try {
    weights.resize(std::size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  makeGaussWeightTable(weights.data(), sigma, e);
  TMTC T(E.y1 - E.y0, E.x1 - E.x0);
  if (!T.isEnable()) return false;
  T.fillAll(0);
  p->layerTC->copyArea(p->bkupTC);
  TMTC F(W, H);
  if (!F.isEnable()) return false;
  F.fillAll(0);
  p->layerTC->bltTo(&F, 0, 0, 255, true);
  const Integer N = APlain ? 1 : filterProcessorCount();
  if (APlain) {
    gaussBlurRowsPlain(&F, &T, weights.data(), n, d, E, E.y0, E.y1);
    gaussBlurColumnsPlain(p, &T, &F, weights.data(), n, d, E, E.x0, E.x1);
  } else if (N <= 1) {
    gaussBlurRows(&F, &T, weights.data(), n, d, E, E.y0, E.y1);
    gaussBlurColumns(p, &T, &F, weights.data(), n, d, E, E.x0, E.x1);
  } else {
    if (!runGaussBands(N, p, &F, &T, weights.data(), n, d, E, E.y0, E.y1, true)) return false;
    if (!runGaussBands(N, p, &T, &F, weights.data(), n, d, E, E.x0, E.x1, false)) return false;
  }
  p->layerTC->bltFrom(&F, 0, 0, 255);
  return true;
}

}  // namespace

Integer gaussHalfWidth(Single ASigma) {
  const Single product = ASigma * 3.0f;
  return truncToInt(double(product) + 0.5);
}

void makeGaussWeightTable(Integer* ATable, Single ASigma, Integer ACount) {
  const Single den = ASigma * 2.0f * ASigma;
  for (Integer i = -ACount; i <= ACount; ++i) {
    const Single q = Single(-(std::int64_t(i) * i)) / den;
    const Single e = Single(std::exp(double(q)));
    ATable[i + ACount] = truncToInt(Single(e * 2048.0f));
  }
}

void makeGaussKernels(Integer* ARowTable, Integer* AColTable, double ASigma, Integer ARowCount,
                      Integer AColCount, Integer& ARowRadius, Integer& AColRadius) {
  auto build = [ASigma](Integer* table, Integer count, Integer& radius) {
    std::vector<Single> f(std::size_t(std::max(count, 0)));
    const Integer c = count / 2;
    double sum = 0.0;
    for (Integer i = 0; i < count; ++i) {
      const double k = double(std::int64_t(i - c) * (i - c));
      f[std::size_t(i)] = Single(std::exp(-k / (ASigma * 2.0 * ASigma)));
      sum += f[std::size_t(i)];
    }
    radius = 0;
    for (Integer i = 0; i < count; ++i) {
      f[std::size_t(i)] = Single(f[std::size_t(i)] / sum);
      if (f[std::size_t(i)] >= 0.01f) radius = std::abs(i - c) + 1;
    }
    for (Integer i = 0; i < count; ++i)
      table[i] = truncToInt(double(Single(f[std::size_t(i)] * 65536.0f)) + 0.5);
  };
  build(ARowTable, ARowCount, ARowRadius);
  build(AColTable, AColCount, AColRadius);
}

namespace {

// Lines are blurred kGaussGroup at a time and their results written across the group, so that
// the writes of the transposing passes fill whole cache lines instead of one pixel a row.
constexpr Integer kGaussGroup = 16;

}  // namespace

void gaussBlurRows(const TMTC* F, TMTC* T, const Integer* w, Integer n, const sRect&,
                   const sRect& E, Integer AStart, Integer AEnd) {
  const Integer len = E.x1 - E.x0;
  SGaussLine line(w, n, len);
  // The group's colours by target; 0 where no tap carries alpha (T's pixels there stay 0).
  std::vector<Cardinal> group(std::size_t(len) * kGaussGroup);
  for (Integer y0 = AStart; y0 < AEnd; y0 += kGaussGroup) {
    const Integer k1 = std::min(kGaussGroup, AEnd - y0);
    for (Integer k = 0; k < k1; ++k) {
      line.load(F->seekPixel(E.x0, y0 + k), len);
      line.gather(w, len);
      for (Integer t = 0; t < len; ++t) {
        Cardinal c;
        group[std::size_t(t) * kGaussGroup + std::size_t(k)] = line.colour(t, len, c) ? c : 0u;
      }
    }
    for (Integer t = 0; t < len; ++t)
      std::memcpy(T->seekPixel(y0 - E.y0, t), &group[std::size_t(t) * kGaussGroup],
                  std::size_t(k1) * sizeof(Cardinal));
  }
}

namespace {

// The column pass with its put inlined; without a selection every weight is 255.
template <class Put>
void gaussColumnsWith(const sFlt4Params* p, const TMTC* T, TMTC* F, const Integer* w, Integer n,
                      const sRect& E, Integer AStart, Integer AEnd) {
  const Integer len = E.y1 - E.y0;
  SGaussLine line(w, n, len);
  const bool whole = p->fnEffectMask == &effectMaskNone;
  // The group's colours by target, and whether each has one.
  std::vector<Cardinal> group(std::size_t(len) * kGaussGroup);
  std::vector<Byte> has(std::size_t(len) * kGaussGroup);
  for (Integer x0 = AStart; x0 < AEnd; x0 += kGaussGroup) {
    const Integer k1 = std::min(kGaussGroup, AEnd - x0);
    for (Integer k = 0; k < k1; ++k) {
      line.load(T->seekPixel(0, x0 + k - E.x0), len);
      line.gather(w, len);
      for (Integer t = 0; t < len; ++t) {
        const std::size_t i = std::size_t(t) * kGaussGroup + std::size_t(k);
        has[i] = line.colour(t, len, group[i]) ? 1 : 0;
      }
    }
    for (Integer t = 0; t < len; ++t) {
      const Integer y = E.y0 + t;
      psBGRA px = F->seekPixel(x0, y);
      for (Integer k = 0; k < k1; ++k) {
        const std::size_t i = std::size_t(t) * kGaussGroup + std::size_t(k);
        if (has[i] == 0) continue;
        const Cardinal m = whole ? 255u : effectWeight(p, x0 + k, y);
        if (m != 0) Put::put(px + k, group[i], m);
      }
    }
  }
}

}  // namespace

void gaussBlurColumns(const sFlt4Params* p, const TMTC* T, TMTC* F, const Integer* w, Integer n,
                      const sRect&, const sRect& E, Integer AStart, Integer AEnd) {
  if (p->layerPrt)
    gaussColumnsWith<SGeoPutStd>(p, T, F, w, n, E, AStart, AEnd);
  else
    gaussColumnsWith<SGeoPutBlend>(p, T, F, w, n, E, AStart, AEnd);
}

namespace {

// The sums of the plain passes, 64-bit.
struct SGaussSums {
  std::vector<U64> A, R, G, B, Wt;
  explicit SGaussSums(Integer len)
      : A(std::size_t(len)),
        R(std::size_t(len)),
        G(std::size_t(len)),
        B(std::size_t(len)),
        Wt(std::size_t(len)) {}
  void clear() {
    for (auto* v : {&A, &R, &G, &B, &Wt}) std::fill(v->begin(), v->end(), 0);
  }
  void add(std::size_t t, const sBGRA& P, Integer w) {
    const U64 a = U64(P.a) * U64(w);
    A[t] += a;
    R[t] += P.r * a;
    G[t] += P.g * a;
    B[t] += P.b * a;
    Wt[t] += U64(w);
  }
  Cardinal colour(std::size_t t) const {
    return Cardinal(B[t] / A[t]) | Cardinal(G[t] / A[t]) << 8 | Cardinal(R[t] / A[t]) << 16 |
           Cardinal(A[t] / Wt[t]) << 24;
  }
};

}  // namespace

void gaussBlurRowsPlain(const TMTC* F, TMTC* T, const Integer* w, Integer n, const sRect&,
                        const sRect& E, Integer AStart, Integer AEnd) {
  const Integer W = F->Width(), e = n / 2;
  SGaussSums s(W);
  for (Integer y = AStart; y < AEnd; ++y) {
    s.clear();
    for (Integer x = E.x0; x < E.x1; ++x) {
      const sBGRA P = *F->seekPixel(x, y);
      for (Integer j = -e; j <= e; ++j) {
        const Integer t = x + j;
        if (t >= 0 && t < W) s.add(std::size_t(t), P, w[j + e]);
      }
    }
    for (Integer x = E.x0; x < E.x1; ++x)
      if (s.A[std::size_t(x)] != 0)
        T->seekPixel(y - E.y0, x - E.x0)->setWord(s.colour(std::size_t(x)));
  }
}

void gaussBlurColumnsPlain(const sFlt4Params* p, const TMTC* T, TMTC* F, const Integer* w,
                           Integer n, const sRect&, const sRect& E, Integer AStart, Integer AEnd) {
  const Integer H = F->Height(), e = n / 2;
  SGaussSums s(H);
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  for (Integer x = AStart; x < AEnd; ++x) {
    s.clear();
    for (Integer y = E.y0; y < E.y1; ++y) {
      const sBGRA P = *T->seekPixel(y - E.y0, x - E.x0);
      for (Integer j = -e; j <= e; ++j) {
        const Integer t = y + j;
        if (t >= 0 && t < H) s.add(std::size_t(t), P, w[j + e]);
      }
    }
    for (Integer y = E.y0; y < E.y1; ++y) {
      const Cardinal m = effectWeight(p, x, y);
      if (m != 0 && s.A[std::size_t(y)] != 0) put(F->seekPixel(x, y), s.colour(std::size_t(y)), m);
    }
  }
}

bool kernelGauss(sFlt4Params* p, const void* obj, Integer len) {
  return gaussRun(p, obj, len, false);
}

bool kernelGaussPlain(sFlt4Params* p, const void* obj, Integer len) {
  return gaussRun(p, obj, len, true);
}

namespace {

// The sums of the older kernel: colours weighted by alpha times the 16.16 weight over 32, alpha
// the plain mean of the taps taken (64-bit, so that no radius wraps them).
struct SOldGaussSums {
  U64 b = 0, g = 0, r = 0, p = 0, a = 0, count = 0;
  void add(const sBGRA& P, Integer AWeight) {
    const U64 w = U64(P.a) * U64(AWeight >> 5);
    b += P.b * w;
    g += P.g * w;
    r += P.r * w;
    p += w;
    a += P.a;
    ++count;
  }
  bool colour(Cardinal& out) const {
    if (p == 0 || count == 0) return false;
    out =
        Cardinal(b / p) | Cardinal(g / p) << 8 | Cardinal(r / p) << 16 | Cardinal(a / count) << 24;
    return true;
  }
};

}  // namespace

bool kernelGaussOld(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2 || obj == nullptr) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const Single sigma = r.data0._float;
  if (!(sigma > 0.0f) || !std::isfinite(sigma)) return true;
  const Integer W = layerWidth(p), H = layerHeight(p);
  std::vector<Integer> rowTable, colTable;
  try {
    rowTable.resize(std::size_t(W));
    colTable.resize(std::size_t(H));
  } catch (const std::bad_alloc&) {
    return false;
  }
  Integer rx = 0, ry = 0;
  makeGaussKernels(rowTable.data(), colTable.data(), sigma, W, H, rx, ry);
  const sRect& d = p->dstRect;
  const Integer x0 = std::max(0, d.x0 - rx), x1 = std::min(W, d.x1 + rx);
  const Integer tw = x1 - x0, th = d.y1 - d.y0;
  if (tw <= 0 || th <= 0) return true;
  TMTC T2(tw, th);
  if (!T2.isEnable()) return false;
  T2.fillAll(0);
  const CBlockVMTC* layer = p->layerTC;
  // Column pass from the layer image; the weight index moves only with a tap taken.
  for (Integer x = x0; x < x1; ++x)
    for (Integer y = d.y0; y < d.y1; ++y) {
      SOldGaussSums s;
      Integer k = H / 2 - ry, l = y - ry, idx = std::max(k, 0);
      for (Integer i = 0; i < 2 * ry + 1; ++i, ++k, ++l) {
        if (k < 0 || k >= H || l < 0 || l >= H) continue;
        s.add(sBGRA::fromWord(layer->getColor(x, l)), colTable[std::size_t(idx++)]);
      }
      Cardinal c;
      if (s.colour(c)) T2.seekPixel(x - x0, y - d.y0)->setWord(c);
    }
  // Row pass into the layer; here the weight index is the window position itself.
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  for (Integer y = d.y0; y < d.y1; ++y)
    for (Integer x = d.x0; x < d.x1; ++x) {
      const Cardinal m = effectWeight(p, x, y) & 0xFF;
      if (m == 0) continue;
      SOldGaussSums s;
      Integer k = W / 2 - rx, l = x - rx;
      for (Integer i = 0; i < 2 * rx + 1; ++i, ++k, ++l) {
        if (k < 0 || k >= W || l < 0 || l >= W || l - x0 < 0 || l - x0 >= tw) continue;
        s.add(*T2.seekPixel(l - x0, y - d.y0), rowTable[std::size_t(k)]);
      }
      Cardinal c;
      if (s.colour(c))
        if (psBGRA px = p->layerTC->seekPixelNC(x, y)) put(px, c, m);
    }
  return true;
}

sFltObj2 gLastGauss{{.all = 0x3F800000}, {}};

bool lastGaussParam(sFltObj2& ARecord) {
  clearFltObj2(ARecord);
  ARecord.data0 = gLastGauss.data0;
  return true;
}

bool filterGauss(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiGauss), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterGauss(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                      const sFltObj2& ARecord) {
  return runFilterEntry(filterRow(fiGauss), nullptr, APaper, AFlow, ALayerIndex, APush, &ARecord,
                        112);
}

bool eventFilterGaussOld(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                         const sFltObj2& ARecord) {
  return runFilterEntry(filterRow(fiGauss), &kernelGaussOld, APaper, AFlow, ALayerIndex, APush,
                        &ARecord, 67);
}

}  // namespace vg
