#include "filters/filterPointOps.h"

#include <memory>

#include "core/TrueCnvs.h"
#include "core/colorConv.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/vtc.h"

namespace vg {

fptrPixelPut4core filterPut(bool APut) { return APut ? &putPixelStd : &blendPixelLerpAlpha; }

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

// The whole image at full weight with the normal put (the colour from the table, the alpha
// kept): block by block, each block's rows straight through with a table per channel. False,
// with nothing done, when the rectangle is not the whole image.
bool lutWholeImage(sFlt4Params* p, const Cardinal* table) {
  CBlockVMTC* img = p->layerTC;
  const sRect& r = p->dstRect;
  if (r.x0 != 0 || r.y0 != 0 || r.x1 != img->Width() || r.y1 != img->Height()) return false;
  Cardinal tb[256], tg[256], tr[256];
  for (int i = 0; i < 256; ++i) {
    tb[i] = table[i] & 0xFFu;
    tg[i] = table[i] & 0xFF00u;
    tr[i] = table[i] & 0xFF0000u;
  }
  psBlockPack b = img->getBlockBase();
  for (Integer i = 0; i < img->getBlockCount(); ++i, ++b) {
    if (!img->commitBlock(b)) continue;  // as a run whose pixels cannot be had
    auto* row = static_cast<Cardinal*>(b->vAddr);
    for (Integer y = 0; y < b->box.h; ++y, row += b->size.x)
      for (Integer x = 0; x < b->box.w; ++x) {
        const Cardinal v = row[x];
        row[x] = tb[v & 0xFFu] | tg[(v >> 8) & 0xFFu] | tr[(v >> 16) & 0xFFu] | (v & 0xFF000000u);
      }
  }
  return true;
}

}  // namespace

bool applyLUT4(sFlt4Params* p, const Cardinal table[256], bool put) {
  if (!isValidFlt4Params(p)) return false;
  // Each pixel's result depends on that pixel alone, so the layer's blocks take it in place;
  // the copy back of the plain procedure leaves every block committed, and so does this.
  const bool whole = p->fnEffectMask == &effectMaskNone;
  if (whole && put && lutWholeImage(p, table)) return true;
  if (put)
    whole ? lutRuns<PutStd, true>(p, table) : lutRuns<PutStd, false>(p, table);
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
