// Layer compositing of older documents and recordings (layer-bind version 0x30003 and below)
// and the first-generation layer combine. The arithmetic differs from the current generation:
// a merge kernel chosen by the pair of modes from a small table, else a mix record that
// combines the two layers' put kernels. Stored documents and recordings rely on every rounding
// here.
#include <algorithm>

#include "core/randomPut.h"
#include "layers/layerBlendTable.h"
#include "layers/layerComposite.h"
#include "layers/layerData.h"

namespace vg {

namespace {

struct SOldMergeEntry {
  TLayerMode dst, src;
  fptrPixelPut4core fn;
};

// Later entries joined with later versions; the low word of the version says how many apply.
constexpr SOldMergeEntry kOldMergeTable[6] = {
    {LM_MUL, LM_MUL, mergePixelMul},  {LM_SUB, LM_SUB, mergePixelAdd},
    {LM_STD, LM_MUL, mergePixelMul},  {LM_MUL, LM_STD, mergePixelOver},
    {LM_STD, LM_STD, mergePixelOver}, {LM_ADD, LM_ADD, mergePixelAdd},
};

inline Cardinal lowWord(Cardinal v) { return v & 0xFFFFu; }

// Walks the clipped box of a level image placed at dp in dst, block by block: committed
// pixels go to onPixel(d, colour); a uniform block of non-zero alpha gives its colour to every
// pixel; transparent uniform blocks are skipped.
template <class F>
void walkLevel(const CBlockVMTC* img, TMTC* dst, const TPoint& dp, const sBox& box, F onPixel) {
  const Integer umask = img->BLOCK_UNIT_MASK;
  const Integer ox = dp.x - box.x, oy = dp.y - box.y;
  const Integer xEnd = box.x + box.w, yEnd = box.y + box.h;
  for (Integer y = box.y; y < yEnd;) {
    const Integer y1 = std::min(yEnd, (y | umask) + 1);
    for (Integer x = box.x; x < xEnd;) {
      const Integer x1 = std::min(xEnd, (x | umask) + 1);
      const SBlockPack* p = img->seekBlock(x, y);
      if (p == nullptr) return;
      if (p->commit) {
        for (Integer r = y; r < y1; ++r) {
          const sBGRA* s =
              static_cast<const sBGRA*>(p->vAddr) + (r & umask) * p->size.x + (x & umask);
          psBGRA d = dst->seekPixel(x + ox, r + oy);
          for (Integer j = 0; j < x1 - x; ++j) onPixel(d + j, s[j].word(), false);
        }
      } else if (p->bgCol.a != 0) {
        const Cardinal col = p->bgCol.word();
        for (Integer r = y; r < y1; ++r) {
          psBGRA d = dst->seekPixel(x + ox, r + oy);
          for (Integer j = 0; j < x1 - x; ++j) onPixel(d + j, col, true);
        }
      }
      x = x1;
    }
    y = y1;
  }
}

// The default record of LM_STD: the destination record of a composite into an image.
const SLayerParam& stdRecord() { return *getLayerParam(LM_STD); }

}  // namespace

Integer oldMergeKernelCount(Cardinal low) {
  if (low <= 1) return 2;
  if (low == 2) return 4;
  return 6;  // versions with a higher low word know every entry
}

fptrPixelPut4core findOldMergeKernel(TLayerMode dstMode, TLayerMode srcMode, Cardinal low) {
  const Integer n = oldMergeKernelCount(low);
  for (Integer i = 0; i < n; ++i)
    if (kOldMergeTable[i].dst == dstMode && kOldMergeTable[i].src == srcMode)
      return kOldMergeTable[i].fn;
  return nullptr;
}

sTCMixParam makeOldMixParam(const SLayerParam& dst, const SLayerParam& src, bool nopSrcTP) {
  sTCMixParam m;
  m.c0 = sBGRA::fromWord(std::max(dst.c0.word(), src.c0.word()));
  m.flags = src.flags;
  if (nopSrcTP) m.flags.include(mtfNopSrcTP);
  m.fnPut1 = dst.fnPut;
  m.fnPut2 = src.fnPut;
  return m;
}

void mixPixelBefore55(psBGRA dst, Cardinal col, Cardinal sA, const sTCMixParam& mix) {
  const Cardinal C = mul255(col >> 24, sA);
  const Cardinal Da = dst->a;
  const Cardinal U = Da + C - mul255(Da, C);
  if (Da == 255) {
    mix.fnPut2(dst, col, C);
    dst->a = Byte(U);
    return;
  }
  if (U == 0) return;
  sBGRA t = mix.flags.contains(mtfInitSrc) ? sBGRA::fromWord(col) : mix.c0;
  putPixelStd(&t, dst->word(), Da);  // the work colour moves towards the destination by Da
  mix.fnPut2(&t, col, C);
  auto norm = [U](Byte v) { return Byte(std::min<Cardinal>(255u, Cardinal(v) * 255u / U)); };
  dst->b = norm(t.b);
  dst->g = norm(t.g);
  dst->r = norm(t.r);
  dst->a = Byte(U);
}

// ---------------------------------------------------------------------------------------
// Layer into a 32-bit image

void CLayerData::bltToEx_Before55(TMTC* ADstImage, Integer AMipmapIndex, psPos ADstPos,
                                  psBox ASrcBox, Cardinal AOpacity) {
  const CBlockVMTC* img = Images(AMipmapIndex);
  if (img == nullptr || ADstImage == nullptr || FOpacity == 0) return;
  if (!clipBltBox(ADstImage->size(), img->imageSize, *ADstPos, *ASrcBox)) return;
  // With dithering this sets up the stochastic put once for the whole box.
  const fptrPixelPut4core fn = GetPutAFuncPtr(false);
  const Cardinal sA = mul255(std::min<Cardinal>(AOpacity, 255u), FOpacity);
  walkLevel(img, ADstImage, *ADstPos, *ASrcBox,
            [fn, sA](psBGRA d, Cardinal c, bool) { fn(d, c, sA); });
}

bool CLayerData::mixToEx_Before55(TMTC* dst, Integer mipmapIndex, psPos pos, psBox box,
                                  Cardinal ver, Cardinal AOpacity) {
  const CBlockVMTC* img = Images(mipmapIndex);
  if (img == nullptr || dst == nullptr) return false;
  const Cardinal sA = mul255(std::min<Cardinal>(AOpacity, 255u), FOpacity);
  const fptrPixelPut4core fn = findOldMergeKernel(LM_STD, mode(), lowWord(ver));
  if (!clipBltBox(dst->size(), img->imageSize, *pos, *box)) return false;
  if (sA == 0) return true;
  if (fn != nullptr) {
    walkLevel(img, dst, *pos, *box, [fn, sA](psBGRA d, Cardinal c, bool) { fn(d, c, sA); });
    return true;
  }
  // Only mtfInitSrc of the flags is read by the mix below.
  const sTCMixParam mix = makeOldMixParam(stdRecord(), FLayerParam, false);
  walkLevel(img, dst, *pos, *box, [&mix, sA](psBGRA d, Cardinal c, bool uniform) {
    if (!uniform && (c >> 24) == 0) return;  // transparent stored pixels are skipped
    mixPixelBefore55(d, c, sA, mix);
  });
  return true;
}

bool CLayerData::mixToEx(TMTC* dst, psPos pos, psBox box, Cardinal ver) {
  if (imageTC == nullptr || dst == nullptr) return false;
  if (const fptrPixelPut4core fn = findOldMergeKernel(LM_STD, mode(), lowWord(ver)))
    return imageTC->mixTo(dst, pos, box, 255, FOpacity, fn);
  const sTCMixParam mix = makeOldMixParam(stdRecord(), FLayerParam, versionNopSrcTP(ver));
  return imageTC->mixToEx(dst, pos, box, 255, FOpacity, &mix);
}

// ---------------------------------------------------------------------------------------
// Layer into layer

bool CLayerData::mixWithEx_Before55(CLayerData* ld, psPos pos, psBox box, Cardinal ver) {
  if (imageTC == nullptr || ld == nullptr || ld->Image() == nullptr) return false;
  bool res;
  if (const fptrPixelPut4core fn = findOldMergeKernel(mode(), ld->mode(), lowWord(ver))) {
    res = imageTC->mixWith(ld->Image(), pos, box, FOpacity, ld->Opacity(), fn);
    setOpacity(255);
    return res;
  }
  const sTCMixParam mix = makeOldMixParam(FLayerParam, ld->LayerParam(), versionNopSrcTP(ver));
  res = imageTC->mixWithEx(ld->Image(), pos, box, FOpacity, ld->Opacity(), &mix);
  setOpacity(255);
  // A subtract layer keeps its colours inverted while mixing; they are turned back here.
  if (FLayerParam.flags.contains(mtfNega)) imageTC->FilterXor(0x00FFFFFFu);
  return res;
}

// ---------------------------------------------------------------------------------------
// A separate source image

bool mixLayerImageBefore55(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ALayer,
                           psPos ADstPos, psBox ASrcBox, Cardinal AVersion, Cardinal AAlpha) {
  if (ADstImage == nullptr || ASrcImage == nullptr || ALayer == nullptr) return false;
  const Cardinal sA = mul255(std::min<Cardinal>(AAlpha, 255u), ALayer->Opacity());
  if (const fptrPixelPut4core fn = findOldMergeKernel(LM_STD, ALayer->mode(), lowWord(AVersion)))
    return ADstImage->mixWith(ASrcImage, ADstPos, ASrcBox, 255, sA, fn);
  const sTCMixParam mix =
      makeOldMixParam(stdRecord(), ALayer->LayerParam(), versionNopSrcTP(AVersion));
  return ADstImage->mixWithEx(ASrcImage, ADstPos, ASrcBox, 255, sA, &mix);
}

// ---------------------------------------------------------------------------------------
// First-generation layer combine

void CLayerData::oldBltTo(TMTC* dst, Integer X, Integer Y) {
  if (imageTC == nullptr || dst == nullptr) return;
  TPoint pos{X, Y};
  sBox box{0, 0, imageTC->Width(), imageTC->Height()};
  imageTC->layerOldBltTo(dst, this, &pos, &box);
}

void CLayerData::oldBltTo(CBlockVMTC* dst, Integer X, Integer Y) {
  if (imageTC == nullptr || dst == nullptr) return;
  TPoint pos{X, Y};
  sBox box{0, 0, imageTC->Width(), imageTC->Height()};
  imageTC->oldBltTo(dst, this, &pos, &box);
}

void CLayerData::oldBltPartTo(TMTC* dst, Integer X, Integer Y, Integer w, Integer h) {
  if (imageTC == nullptr || dst == nullptr) return;
  TPoint pos{X, Y};
  sBox box{X, Y, w, h};
  imageTC->layerOldBltTo(dst, this, &pos, &box);
}

// ---------------------------------------------------------------------------------------
// Whole levels with the older mix

namespace {

bool mixLevelOld(const CLayerData* ld, TMTC* dst, Integer level, TPoint pos, sBox box, Cardinal ver,
                 Cardinal sA) {
  const CBlockVMTC* img = ld->Images(level);
  if (img == nullptr || dst == nullptr) return false;
  if (const fptrPixelPut4core fn = findOldMergeKernel(LM_STD, ld->mode(), lowWord(ver)))
    return img->mixTo(dst, &pos, &box, 255, sA, fn);
  const sTCMixParam mix = makeOldMixParam(stdRecord(), ld->LayerParam(), versionNopSrcTP(ver));
  return img->mixToEx(dst, &pos, &box, 255, sA, &mix);
}

}  // namespace

bool CLayerData::mipmapMixToEx(TMTC* dst, Integer mipmapIndex, Cardinal ver) {
  const TPoint origin{0, 0};
  return mipmapMixToEx(dst, &origin, mipmapIndex, ver);
}

bool CLayerData::mipmapMixToEx(TMTC* dst, const TPoint* dstPos, Integer mipmapIndex, Cardinal ver) {
  if (FOpacity == 0) return true;
  const Integer level = clampInt(mipmapIndex, 0, kLayerMipmapLevels - 1);
  const CBlockVMTC* img = Images(level);
  if (img == nullptr || dstPos == nullptr) return false;
  const TPoint o = GetMipmapOriginPos(level);
  const sBox box{dstPos->x + o.x, dstPos->y + o.y, img->Width(), img->Height()};
  return mixLevelOld(this, dst, level, *dstPos, box, ver, FOpacity);
}

bool CLayerData::mipmapMixToEx(TMTC* dst, Integer mipmapIndex, Cardinal ver, Cardinal parentAlpha) {
  if (parentAlpha == 0 || FOpacity == 0) return true;
  const Integer level = clampInt(mipmapIndex, 0, kLayerMipmapLevels - 1);
  const CBlockVMTC* img = Images(level);
  if (img == nullptr) return false;
  const sBox box{0, 0, img->Width(), img->Height()};
  const Cardinal sA = parentAlpha * FOpacity / 255u;
  return mixLevelOld(this, dst, level, GetMipmapOriginPos(level), box, ver, sA);
}

}  // namespace vg
