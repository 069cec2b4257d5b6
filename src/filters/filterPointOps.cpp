#include "filters/filterPointOps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/colorConv.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "core/vtcBlendRows.h"
#include "filters/effectWeightRows.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VG_LUT_VBMI 1
#else
#define VG_LUT_VBMI 0
#endif

namespace vg {

fptrPixelPut4core filterPut(bool APut) { return APut ? &putPixelStd : &blendPixelLerpAlpha; }

void lutChannelRowPlain(Cardinal* px, Integer n, const SLutChannels& t) {
  for (Integer i = 0; i < n; ++i) {
    const Cardinal v = px[i];
    px[i] = Cardinal(t.b[v & 0xFFu]) | Cardinal(t.g[(v >> 8) & 0xFFu]) << 8 |
            Cardinal(t.r[(v >> 16) & 0xFFu]) << 16 | (v & 0xFF000000u);
  }
}

namespace {

// The put of a kernel as a type, so that the loops below inline it.
struct PutStd {
  static void put(psBGRA px, Cardinal c, Cardinal w) { putPixelStdInline(px, c, w); }
};
struct PutBlend {
  static void put(psBGRA px, Cardinal c, Cardinal w) { blendPixelLerpAlpha(px, c, w); }
};

// Runs fn(pixel, n, x, y) over dstRect in runs of pixels that lie side by side in one block of
// the layer image (committing the blocks).
template <class Fn>
void forEachLayerRun(sFlt4Params* p, Fn fn) {
  CBlockVMTC* img = p->layerTC;
  const sRect& r = p->dstRect;
  const Integer unit = img->BLOCK_UNIT;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1;) {
      const Integer end = std::min(r.x1, (x & ~(unit - 1)) + unit);
      psBGRA px = img->seekPixelNC(x, y);
      if (px != nullptr) fn(px, end - x, x, y);
      x = end;
    }
}

// The colour from the table for one pixel, alpha per AAlphaLut.
template <bool AAlphaLut>
Cardinal lumaColour(const sBGRA* px, const Cardinal* table) {
  const Cardinal c = table[calcLuma(px)];
  if constexpr (!AAlphaLut) return c;
  return (c & 0x00FFFFFFu) | (table[px->a] & 0xFF000000u);
}

template <bool AAlphaLut, class Put>
void paletteRuns(sFlt4Params* p, const Cardinal* table) {
  const bool whole = p->fnEffectMask == &effectMaskNone;
  forEachLayerRun(p, [&](psBGRA px, Integer n, Integer x, Integer y) {
    for (Integer i = 0; i < n; ++i, ++px) {
      const Cardinal w = whole ? 255u : effectWeight(p, x + i, y);
      if (w != 0) Put::put(px, lumaColour<AAlphaLut>(px, table), w);
    }
  });
}

template <bool AAlphaLut>
bool paletteByLuma(sFlt4Params* p, const Cardinal* table, bool put) {
  if (!isValidFlt4Params(p)) return false;
  if (put)
    paletteRuns<AAlphaLut, PutStd>(p, table);
  else
    paletteRuns<AAlphaLut, PutBlend>(p, table);
  return true;
}

}  // namespace

namespace {

// The colour from the table for one pixel, channel by channel.
inline Cardinal lutColour(const sBGRA* px, const Cardinal* table) {
  return (table[px->b] & 0xFFu) | (table[px->g] & 0xFF00u) | (table[px->r] & 0xFF0000u) |
         (table[px->a] & 0xFF000000u);
}

template <class Put, bool AWhole>
void lutRows(sFlt4Params* p, TMTC* plain, const Cardinal* table) {
  const sRect& r = p->dstRect;
  for (Integer y = r.y0; y < r.y1; ++y) {
    psBGRA px = plain->seekPixel(r.x0, y);
    for (Integer x = r.x0; x < r.x1; ++x, ++px) {
      const Cardinal w = AWhole ? 255u : effectWeight(p, x, y);
      if (w == 0) continue;
      Put::put(px, lutColour(px, table), w);
    }
  }
}

template <class Put, bool AWhole>
void lutRuns(sFlt4Params* p, const Cardinal* table) {
  forEachLayerRun(p, [&](psBGRA px, Integer n, Integer x, Integer y) {
    for (Integer i = 0; i < n; ++i, ++px) {
      const Cardinal w = AWhole ? 255u : effectWeight(p, x + i, y);
      if (w != 0) Put::put(px, lutColour(px, table), w);
    }
  });
}

// The colour bytes of a table of colours, a table per channel.
SLutChannels lutChannels(const Cardinal* table) {
  SLutChannels t;
  for (int i = 0; i < 256; ++i) {
    t.b[i] = Byte(table[i]);
    t.g[i] = Byte(table[i] >> 8);
    t.r[i] = Byte(table[i] >> 16);
  }
  return t;
}

// True when one of the n weights is not 0.
bool anyWeight(const Byte* w, Integer n) {
  Integer i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, w + i, sizeof v);
    if (v != 0) return true;
  }
  for (; i < n; ++i)
    if (w[i] != 0) return true;
  return false;
}

// The normal put at the selection's weights, a band of block rows at a time and block by block
// within it (a block's rows lie close together; a row across the layer would take a piece of
// every block): each row piece of a block taken through the tables into a small row, then put
// back over itself at its weights by the packed rows of the normal put (the same bytes as the
// put pixel by pixel). A piece without weight is left alone, as the put leaves it.
void lutPutBlocks(sFlt4Params* p, const Cardinal* table) {
  const SLutChannels t = lutChannels(table);
  CBlockVMTC* img = p->layerTC;
  const sRect& r = p->dstRect;
  const Integer unit = img->BLOCK_UNIT, w = r.x1 - r.x0;
  CEffectWeightRows weights(p, r.x0, r.x1);
  std::vector<Byte> band(std::size_t(w) * std::size_t(unit));
  Cardinal row[kMaxVMTCBlockUnit];
  for (Integer y0 = r.y0; y0 < r.y1;) {
    const Integer y1 = std::min(r.y1, (y0 & ~(unit - 1)) + unit);
    for (Integer y = y0; y < y1; ++y)
      std::memcpy(band.data() + std::size_t(y - y0) * std::size_t(w), weights.row(y),
                  std::size_t(w));
    for (Integer x0 = r.x0; x0 < r.x1;) {
      const Integer x1 = std::min(r.x1, (x0 & ~(unit - 1)) + unit);
      for (Integer y = y0; y < y1; ++y) {
        const Byte* wt = band.data() + std::size_t(y - y0) * std::size_t(w) + (x0 - r.x0);
        psBGRA px = img->seekPixelNC(x0, y);
        if (px == nullptr) break;  // the block cannot be had
        for (Integer i = x0; i < x1; i += kMaxVMTCBlockUnit) {
          const Integer n = std::min(kMaxVMTCBlockUnit, x1 - i);
          if (!anyWeight(wt + (i - x0), n)) continue;
          std::memcpy(row, px + (i - x0), std::size_t(n) * sizeof(Cardinal));
          lutChannelRow(row, n, t);
          vtcrows::stdRowWeights(px + (i - x0), reinterpret_cast<const sBGRA*>(row), wt + (i - x0),
                                 n);
        }
      }
      x0 = x1;
    }
    y0 = y1;
  }
}

// The whole image at full weight with the normal put (the colour from the table, the alpha
// kept): block by block, each block's rows straight through (one run where the rows lie side by
// side). False, with nothing done, when the rectangle is not the whole image.
bool lutWholeImage(sFlt4Params* p, const Cardinal* table) {
  CBlockVMTC* img = p->layerTC;
  const sRect& r = p->dstRect;
  if (r.x0 != 0 || r.y0 != 0 || r.x1 != img->Width() || r.y1 != img->Height()) return false;
  const SLutChannels t = lutChannels(table);
  psBlockPack b = img->getBlockBase();
  for (Integer i = 0; i < img->getBlockCount(); ++i, ++b) {
    if (!img->commitBlock(b)) continue;  // as a run whose pixels cannot be had
    auto* row = static_cast<Cardinal*>(b->vAddr);
    if (b->box.w == b->size.x) {
      lutChannelRow(row, b->box.w * b->box.h, t);
      continue;
    }
    for (Integer y = 0; y < b->box.h; ++y, row += b->size.x) lutChannelRow(row, b->box.w, t);
  }
  return true;
}

#if VG_LUT_VBMI
// 16 pixels a step with byte permutes over the tables (two of 128 entries, chosen by the top
// bit), the tail pixel by pixel.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void lutChannelRowVbmi(
    Cardinal* px, Integer n, const SLutChannels& t) {
  const Byte* tables[3] = {t.b, t.g, t.r};
  __m512i q[3][4];
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 4; ++k) q[c][k] = _mm512_loadu_si512(tables[c] + 64 * k);
  // Byte 0, 1, 2 of each pixel.
  const __mmask64 at[3] = {0x1111111111111111ull, 0x2222222222222222ull, 0x4444444444444444ull};
  Integer i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i v = _mm512_loadu_si512(px + i);
    const __mmask64 top = _mm512_movepi8_mask(v);
    __m512i out = v;
    for (int c = 0; c < 3; ++c) {
      const __m512i lo = _mm512_permutex2var_epi8(q[c][0], v, q[c][1]);
      const __m512i hi = _mm512_permutex2var_epi8(q[c][2], v, q[c][3]);
      out = _mm512_mask_mov_epi8(out, at[c], _mm512_mask_blend_epi8(top, lo, hi));
    }
    _mm512_storeu_si512(px + i, out);
  }
  lutChannelRowPlain(px + i, n - i, t);
}
#endif

}  // namespace

void lutChannelRow(Cardinal* px, Integer n, const SLutChannels& t) {
#if VG_LUT_VBMI
  static const bool vbmi =
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  if (vbmi) {
    lutChannelRowVbmi(px, n, t);
    return;
  }
#endif
  lutChannelRowPlain(px, n, t);
}

bool applyLUT4(sFlt4Params* p, const Cardinal table[256], bool put) {
  if (!isValidFlt4Params(p)) return false;
  // Each pixel's result depends on that pixel alone, so the layer's blocks take it in place;
  // the copy back of the plain procedure leaves every block committed, and so does this.
  const bool whole = p->fnEffectMask == &effectMaskNone;
  if (whole && put && lutWholeImage(p, table)) return true;
  if (put)
    lutPutBlocks(p, table);
  else
    whole ? lutRuns<PutBlend, true>(p, table) : lutRuns<PutBlend, false>(p, table);
  CBlockVMTC* img = p->layerTC;
  psBlockPack b = img->getBlockBase();
  for (Integer i = 0; i < img->getBlockCount(); ++i, ++b) img->commitBlock(b);
  return true;
}

bool applyLUT4Plain(sFlt4Params* p, const Cardinal table[256], bool put) {
  if (!isValidFlt4Params(p)) return false;
  CBlockVMTC* img = p->layerTC;
  auto plain = std::make_unique<TMTC>(img->Width(), img->Height());
  img->bltTo(plain.get(), 0, 0, 255, false);
  const bool whole = p->fnEffectMask == &effectMaskNone;
  if (put)
    whole ? lutRows<PutStd, true>(p, plain.get(), table)
          : lutRows<PutStd, false>(p, plain.get(), table);
  else
    whole ? lutRows<PutBlend, true>(p, plain.get(), table)
          : lutRows<PutBlend, false>(p, plain.get(), table);
  img->bltFrom(plain.get(), 0, 0, 255);
  return true;
}

bool applyPaletteByLuma(sFlt4Params* p, const Cardinal table[256], bool put) {
  return paletteByLuma<false>(p, table, put);
}

bool applyPaletteByLumaAlphaLUT(sFlt4Params* p, const Cardinal table[256], bool put) {
  return paletteByLuma<true>(p, table, put);
}

}  // namespace vg
