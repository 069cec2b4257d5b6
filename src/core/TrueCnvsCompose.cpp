// Compositing of one 32-bit image into another (or a colour into a box) through per-pixel
// kernels: the blend and blit families with patterns and masks, the put-kernel blits, the
// layer-merge mixes and their mix-record forms, the colour-keyed blit, the line blit and the
// union of one byte of each pixel into a channel.
//
// Weights are nested mul255 products; each truncates, so the nesting written here is part of
// the result. Every pixel of the clipped box calls its kernel exactly once, weight 0 included
// (or its packed rows draw it: the same bytes, see core/vtcBlendRows.h).
#include "core/TrueCnvs.h"

#include <algorithm>

#include "core/channel.h"
#include "core/channelDraw.h"
#include "core/mixParam.h"
#include "core/patObj.h"
#include "core/pixelPut.h"
#include "core/vtcBlendRows.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// The mixing step

void mixPixelByParam(psBGRA dst, Cardinal col, Cardinal a, const sTCMixParam* mix) {
  // The old pixel is copied first because its alpha is overwritten below, while the kernels still
  // need the old colour and alpha.
  const sBGRA d = *dst;
  const Cardinal dA = d.a;
  const Cardinal w = mul255(col >> 24, a);
  // With the flag set, a source of no weight leaves the pixel untouched. Without it the pixel
  // still runs through both kernels and the division, which can alter its colour.
  if (w == 0 && mix->flags.contains(mtfNopSrcTP)) return;
  // Union of the two coverages: 128 and 128 give 256 - 64 = 192.
  const Cardinal n = dA + w - mul255(dA, w);
  dst->a = Byte(n);
  // Nothing covers the pixel, so its colour bytes stay as they were; this also keeps n = 0 out of
  // the division in norm.
  if (n == 0) return;
  sBGRA t = mix->flags.contains(mtfInitSrc) ? sBGRA::fromWord(col) : mix->c0;
  // The old pixel goes onto the starting colour first and the source second, so the second kernel
  // sees the result of the first. Swapping them changes the stacking.
  mix->fnPut1(&t, d.word(), dA);
  mix->fnPut2(&t, col, w);
  // Scales a colour byte up by the combined alpha: 96 at n = 192 becomes 127. A byte larger than n
  // would pass 255, such as 200 at n = 100 giving 510, hence the cap.
  auto norm = [n](Byte v) {
    const Cardinal q = Cardinal(v) * 255u / n;
    return Byte(q > 255u ? 255u : q);
  };
  // Only colour is taken from t; the alpha stays the n stored above, whatever the kernels left in
  // t.a.
  dst->b = norm(t.b);
  dst->g = norm(t.g);
  dst->r = norm(t.r);
}

namespace {

// Calls fn(destination pixel, source word, weight(column, row, source word)) for every pixel
// of box (already clipped) placed at dp, rows top to bottom, pixels left to right.
template <class Weight>
void walkBox(const TMTC& src, TMTC& dst, const TPoint& dp, const sBox& box, fptrPixelPut4core fn,
             Weight weight) {
  // Rows are addressed without a bounds test, so box and dp must already fit both images. The
  // weight function gets columns and rows counted from the clipped corner; callers add their own
  // origins.
  for (Integer i = 0; i < box.h; ++i) {
    const sBGRA* s = src.seekPixel(box.x, box.y + i);
    psBGRA d = dst.seekPixel(dp.x, dp.y + i);
    for (Integer j = 0; j < box.w; ++j) {
      // The source is read just before each write, so if both images are the same and the areas
      // overlap, pixels already written can be read again as source.
      const Cardinal c = s[j].word();
      fn(d + j, c, weight(j, i, c));
    }
  }
}

// fn's packed rows where it has them and the weight fits a byte (they take byte weights).
const vtcrows::SRowKernel* rowsFor(fptrPixelPut4core fn, Cardinal a) {
  // Null sends the caller to walkBox. A weight of 256 narrowed to a byte would turn into 0, so
  // larger weights must take that path.
  return a <= 255 ? vtcrows::rowKernelOf(fn) : nullptr;
}

// A row of weights handed to the rows at a time.
constexpr Integer kRowChunk = 256;

// Calls row(destination row, source row, box.w) for every row of box (clipped) placed at dp.
template <class Row>
void walkRows(const TMTC& src, TMTC& dst, const TPoint& dp, const sBox& box, Row row) {
  for (Integer i = 0; i < box.h; ++i)
    row(dst.seekPixel(dp.x, dp.y + i), src.seekPixel(box.x, box.y + i), box.w);
}

// The clipping of the channel-mask members, on copies: the destination position and the box
// first, then the mask position (moved with the destination) against the mask; what the
// second step cuts off the box moves the destination position the same way.
bool clipWithMask(const TMTC& self, const TMTC& dst, const TChannel& mask, const TPoint& dpos,
                  const TPoint& mpos, const sBox& box0, TPoint& dp, TPoint& mp, sBox& box) {
  // On success dp, mp and box name the same pixels in the destination, the mask and this image. On
  // failure their contents are not to be used.
  dp = dpos;
  box = box0;
  if (!clipBltBox(dst.size(), self.size(), dp, box)) return false;
  // The mask follows the destination: if clipping moves the destination from -5 to 0, a mask
  // position of 10 becomes 15.
  mp = {mpos.x + (dp.x - dpos.x), mpos.y + (dp.y - dpos.y)};
  // Kept because the next call changes box, and the shift of its corner is what the destination
  // still has to follow.
  const sBox before = box;
  if (!clipBltBox(mask.size(), self.size(), mp, box)) return false;
  dp.x += box.x - before.x;
  dp.y += box.y - before.y;
  return true;
}

// The pattern position of the blt members: the caller's position moved as the destination
// was, or the clipped destination position itself.
TPoint patternOrigin(const TPoint* APatternPos, const TPoint& dpos0, const TPoint& dp) {
  // With no position given, the pattern is read at destination coordinates, so neighbouring blits
  // continue one pattern.
  if (APatternPos == nullptr) return dp;
  return {APatternPos->x + (dp.x - dpos0.x), APatternPos->y + (dp.y - dpos0.y)};
}

// Yields null both for a null pattern and for a pattern of another class, so one test in the
// callers covers the two cases.
const CPat8* asPat8(const CPatObj* p) { return dynamic_cast<const CPat8*>(p); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Blend-mode families (this image is the source)

void TMTC::blendToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                     fptrPixelPut4core ABlendFunc) const {
  if (AAlpha == 0) return;
  // Clipping works on the caller's own position and box, which hold the clipped values afterwards.
  if (!clipBltBox(ADstImage->size(), size(), *ADstPos, *ASrcBox)) return;
  if (const vtcrows::SRowKernel* rows = rowsFor(ABlendFunc, AAlpha)) {
    Byte w[kRowChunk];
    // One chunk of equal weights serves every part of every row: a row of 600 pixels is handed
    // over as 256, 256 and 88.
    std::fill_n(w, kRowChunk, Byte(AAlpha));
    walkRows(*this, *ADstImage, *ADstPos, *ASrcBox, [&](psBGRA d, const sBGRA* s, Integer n) {
      for (Integer j = 0; j < n; j += kRowChunk)
        rows->rowWeights(d + j, s + j, w, std::min(kRowChunk, n - j));
    });
    return;
  }
  // The weight is the same for every pixel. The source's alpha is not multiplied in; it reaches
  // the kernel only as part of the source word.
  walkBox(*this, *ADstImage, *ADstPos, *ASrcBox, ABlendFunc,
          [AAlpha](Integer, Integer, Cardinal) { return AAlpha; });
}

void TMTC::blendToExWithPattern(TMTC* ADstImage, const CPatObj* APattern, Integer AMipmapIndex,
                                psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                                fptrPixelPut4core ABlendFunc) const {
  // The pattern is used through its base class, so any CPatObj works here, while the other pattern
  // members accept CPat8 only.
  if (AAlpha == 0 || APattern == nullptr) return;
  if (!clipBltBox(ADstImage->size(), size(), *ADstPos, *ASrcBox)) return;
  const sBox box = *ASrcBox;
  walkBox(*this, *ADstImage, *ADstPos, box, ABlendFunc, [&](Integer j, Integer i, Cardinal) {
    // The pattern is read at source coordinates, so it stays fixed to this image wherever the box
    // is placed.
    return mul255(AAlpha, APattern->getValue(box.x + j, box.y + i, AMipmapIndex));
  });
}

void TMTC::blendToExWithMask(TMTC* ADstImage, const TChannel* AMask, const TPoint* ADstPos,
                             const TPoint* AMaskPos, const sBox* ASrcBox, Cardinal AAlpha,
                             fptrPixelPut4core ABlendFunc) const {
  if (AAlpha == 0 || AMask == nullptr) return;
  TPoint dp, mp;
  sBox box;
  // Position and box are clipped on copies, so the caller's values are unchanged, unlike in
  // blendToEx.
  if (!clipWithMask(*this, *ADstImage, *AMask, *ADstPos, *AMaskPos, *ASrcBox, dp, mp, box)) return;
  walkBox(*this, *ADstImage, dp, box, ABlendFunc, [&](Integer j, Integer i, Cardinal) {
    return mul255(AAlpha, *AMask->at(mp.x + j, mp.y + i));
  });
}

void TMTC::blendToExWithPatternAndMask(TMTC* ADstImage, const CPatObj* APattern,
                                       const TChannel* AMask, Integer AMipmapIndex,
                                       const TPoint* ADstPos, const TPoint* AMaskPos,
                                       const sBox* ASrcBox, Cardinal AAlpha,
                                       fptrPixelPut4core ABlendFunc) const {
  // A pattern that is not a CPat8 draws nothing, the same as a null one.
  const CPat8* pat = asPat8(APattern);
  if (AAlpha == 0 || pat == nullptr || AMask == nullptr) return;
  TPoint dp, mp;
  sBox box;
  if (!clipWithMask(*this, *ADstImage, *AMask, *ADstPos, *AMaskPos, *ASrcBox, dp, mp, box)) return;
  walkBox(*this, *ADstImage, dp, box, ABlendFunc, [&](Integer j, Integer i, Cardinal) {
    const Cardinal v = pat->getValue(box.x + j, box.y + i, AMipmapIndex);
    // Pattern first, then mask. The order shows in the result: alpha 100 with 200 and then 50
    // gives 78 and 15, but with 50 and then 200 it gives 19 and 14.
    return mul255(mul255(AAlpha, v), *AMask->at(mp.x + j, mp.y + i));
  });
}

void TMTC::bltToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                   fptrPixelPut4core ABlendFunc) const {
  if (AAlpha == 0) return;
  if (!clipBltBox(ADstImage->size(), size(), *ADstPos, *ASrcBox)) return;
  if (const vtcrows::SRowKernel* rows = rowsFor(ABlendFunc, AAlpha)) {
    // The row kernel receives the plain AAlpha, not a finished weight; the per-pixel path below
    // shows the weight it has to match.
    walkRows(*this, *ADstImage, *ADstPos, *ASrcBox,
             [&](psBGRA d, const sBGRA* s, Integer n) { rows->rowSrcAlpha(d, s, n, AAlpha); });
    return;
  }
  // Unlike blendToEx, the source's own alpha scales the weight: AAlpha 128 on a pixel of alpha 128
  // gives 64, and a fully transparent pixel gives 0.
  walkBox(*this, *ADstImage, *ADstPos, *ASrcBox, ABlendFunc,
          [AAlpha](Integer, Integer, Cardinal c) { return mul255(AAlpha, c >> 24); });
}

void TMTC::bltToExWithPattern(TMTC* ADstImage, const CPatObj* APattern, Integer AMipmapIndex,
                              psPos ADstPos, psBox ASrcBox, const TPoint* APatternPos,
                              Cardinal AAlpha, fptrPixelPut4core ABlendFunc) const {
  const CPat8* pat = asPat8(APattern);
  if (AAlpha == 0 || pat == nullptr) return;
  // Must be copied before clipping, which moves *ADstPos in place; patternOrigin needs the
  // distance between the two positions.
  const TPoint dpos0 = *ADstPos;
  if (!clipBltBox(ADstImage->size(), size(), *ADstPos, *ASrcBox)) return;
  const TPoint pp = patternOrigin(APatternPos, dpos0, *ADstPos);
  walkBox(*this, *ADstImage, *ADstPos, *ASrcBox, ABlendFunc, [&](Integer j, Integer i, Cardinal c) {
    const Cardinal v = pat->getValue(pp.x + j, pp.y + i, AMipmapIndex);
    // The pattern scales the alpha first and the source's alpha comes last.
    return mul255(mul255(AAlpha, v), c >> 24);
  });
}

void TMTC::bltToExWithMask(TMTC* ADstImage, const TChannel* AMask, const TPoint* ADstPos,
                           const TPoint* AMaskPos, const sBox* ASrcBox, Cardinal AAlpha,
                           fptrPixelPut4core ABlendFunc) const {
  if (AAlpha == 0 || AMask == nullptr) return;
  TPoint dp, mp;
  sBox box;
  if (!clipWithMask(*this, *ADstImage, *AMask, *ADstPos, *AMaskPos, *ASrcBox, dp, mp, box)) return;
  walkBox(*this, *ADstImage, dp, box, ABlendFunc, [&](Integer j, Integer i, Cardinal c) {
    // The mask is read from its own clipped origin and applied before the source's alpha.
    return mul255(mul255(AAlpha, *AMask->at(mp.x + j, mp.y + i)), c >> 24);
  });
}

void TMTC::bltToExWithPatternAndMask(TMTC* ADstImage, const CPatObj* APattern,
                                     const TChannel* AMask, Integer AMipmapIndex,
                                     const TPoint* ADstPos, const TPoint* AMaskPos,
                                     const sBox* ASrcBox, const TPoint* APatternPos,
                                     Cardinal AAlpha, fptrPixelPut4core ABlendFunc) const {
  const CPat8* pat = asPat8(APattern);
  if (AAlpha == 0 || pat == nullptr || AMask == nullptr) return;
  TPoint dp, mp;
  sBox box;
  if (!clipWithMask(*this, *ADstImage, *AMask, *ADstPos, *AMaskPos, *ASrcBox, dp, mp, box)) return;
  // *ADstPos still holds the unclipped position here, because clipWithMask worked on copies; no
  // saved copy is needed as in bltToExWithPattern.
  const TPoint pp = patternOrigin(APatternPos, *ADstPos, dp);
  walkBox(*this, *ADstImage, dp, box, ABlendFunc, [&](Integer j, Integer i, Cardinal c) {
    const Cardinal m = *AMask->at(mp.x + j, mp.y + i);
    const Cardinal v = pat->getValue(pp.x + j, pp.y + i, AMipmapIndex);
    // The mask comes before the pattern here, the reverse of blendToExWithPatternAndMask. Both
    // truncate at each step, so aligning the two orders would change pixels.
    return mul255(mul255(mul255(AAlpha, m), v), c >> 24);
  });
}

// ---------------------------------------------------------------------------------------
// Put-kernel blits (this image is the source)

bool TMTC::bltPartEx2(TMTC* target, psPos dpos, psBox box, Cardinal alpha,
                      fptrPixelPut4core fnPut) const {
  // False means that nothing overlaps. An alpha of 0 with an overlap still returns true although
  // no pixel is written. The caller's dpos and box are clipped in place.
  if (!clipBltBox(target->size(), size(), *dpos, *box)) return false;
  bltPartEx2NC(target, dpos, box, alpha, fnPut);
  return true;
}

// Takes plain numbers and clips local copies, so the caller sees only the result.
bool TMTC::bltPartEx2(TMTC* target, Integer sx, Integer sy, Integer w, Integer h, Integer x,
                      Integer y, Cardinal alpha, fptrPixelPut4core fnPut) const {
  TPoint dp{x, y};
  sBox box{sx, sy, w, h};
  return bltPartEx2(target, &dp, &box, alpha, fnPut);
}

void TMTC::bltPartEx2NC(TMTC* target, const TPoint* dpos, const sBox* box, Cardinal alpha,
                        fptrPixelPut4core fnPut) const {
  // No clipping is done here: the box must lie inside this image and, placed at dpos, inside the
  // target.
  if (alpha == 0) return;
  walkBox(*this, *target, *dpos, *box, fnPut,
          [alpha](Integer, Integer, Cardinal) { return alpha; });
}

void TMTC::bltEx(TMTC* dst, psPos dp, psBox sbx, Cardinal a) const {
  // Full alpha goes to copyArea and calls no kernel; 0 does nothing; other values are blended with
  // putPixelStd at a weight that leaves out the source's alpha.
  if (a == 255)
    dst->copyArea(this, dp, sbx);
  else if (a != 0)
    bltPartEx2(dst, dp, sbx, a, putPixelStd);
}

void TMTC::bltEx(TMTC* dst, Integer x, Integer y, Cardinal a) const {
  TPoint dp{x, y};
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  bltEx(dst, &dp, &box, a);
}

// The three part blits below differ only in their kernel. They drop the result of bltPartEx2, so a
// box without overlap is silently ignored.
void TMTC::BltMulPart(TMTC* target, Integer sx, Integer sy, Integer w, Integer h, Integer x,
                      Integer y, Cardinal alpha) const {
  bltPartEx2(target, sx, sy, w, h, x, y, alpha, putPixelMul);
}
void TMTC::BltAddPart(TMTC* target, Integer sx, Integer sy, Integer w, Integer h, Integer x,
                      Integer y, Cardinal alpha) const {
  bltPartEx2(target, sx, sy, w, h, x, y, alpha, putPixelAdd);
}
void TMTC::BltSubPart(TMTC* target, Integer sx, Integer sy, Integer w, Integer h, Integer x,
                      Integer y, Cardinal alpha) const {
  bltPartEx2(target, sx, sy, w, h, x, y, alpha, putPixelSub);
}
// The whole-image forms pass this image's full size and leave the cutting to the clipping in
// bltPartEx2.
void TMTC::BltMul(TMTC* target, Integer x, Integer y, Cardinal alpha) const {
  BltMulPart(target, 0, 0, m_dwWidth, m_dwHeight, x, y, alpha);
}
void TMTC::BltAdd(TMTC* target, Integer x, Integer y, Cardinal alpha) const {
  BltAddPart(target, 0, 0, m_dwWidth, m_dwHeight, x, y, alpha);
}
void TMTC::BltSub(TMTC* target, Integer x, Integer y, Cardinal alpha) const {
  BltSubPart(target, 0, 0, m_dwWidth, m_dwHeight, x, y, alpha);
}

// Follows the same three cases as bltEx, but the partial weights go through putPixelLegacy, so the
// two are not interchangeable for alpha 1..254.
void TMTC::kx11_BltPart(TMTC* dst, psPos dpos, psBox box, Byte alpha) const {
  if (alpha == 255)
    dst->copyArea(this, dpos, box);
  else if (alpha != 0)
    bltPartEx2(dst, dpos, box, alpha, putPixelLegacy);
}

void TMTC::kx11_BltPart(TMTC* dst, Integer sx, Integer sy, Integer w, Integer h, Integer x,
                        Integer y, Byte alpha) const {
  TPoint dp{x, y};
  sBox box{sx, sy, w, h};
  kx11_BltPart(dst, &dp, &box, alpha);
}

void TMTC::kx11_Blt(TMTC* dst, Integer x, Integer y, Byte alpha) const {
  kx11_BltPart(dst, 0, 0, m_dwWidth, m_dwHeight, x, y, alpha);
}

// Has no source image: the box of this image is filled with one colour through the same kernel as
// kx11_BltPart.
bool TMTC::kx11_BltFill(psBox box, Cardinal color, Byte alpha) {
  return fillBox(box, color, alpha, putPixelLegacy);
}

bool TMTC::kx11_BltFill(Integer x, Integer y, Integer w, Integer h, Cardinal color, Byte alpha) {
  sBox box{x, y, w, h};
  return kx11_BltFill(&box, color, alpha);
}

void TMTC::bltPartEx(TMTC* target, Integer sx, Integer sy, Integer w, Integer h, Integer x,
                     Integer y, Cardinal alpha, fptrBltLine fnLine) const {
  if (alpha == 0) return;
  TPoint dp{x, y};
  sBox box{sx, sy, w, h};
  // After this, fnLine receives whole rows of box.w pixels, which may be shorter than the w asked
  // for, and does no clipping of its own.
  if (!clipBltBox(target->size(), size(), dp, box)) return;
  for (Integer i = 0; i < box.h; ++i)
    fnLine(target->seekPixel(dp.x, dp.y + i), seekPixel(box.x, box.y + i), box.w, alpha);
}

// ---------------------------------------------------------------------------------------
// Compositing into this image

bool TMTC::bltWithKey(const TMTC* src, Integer x, Integer y, Cardinal key, Cardinal alpha) {
  TPoint dp{x, y};
  sBox box{0, 0, src->m_dwWidth, src->m_dwHeight};
  // False only tells that the images do not overlap; if every pixel matches the key, the result is
  // still true.
  if (!clipBltBox(size(), src->size(), dp, box)) return false;
  for (Integer i = 0; i < box.h; ++i) {
    const sBGRA* s = src->seekPixel(box.x, box.y + i);
    psBGRA d = seekPixel(dp.x, dp.y + i);
    for (Integer j = 0; j < box.w; ++j) {
      const Cardinal c = s[j].word();
      // Only the low 24 bits are compared, so alpha plays no part: key 0x00FF00FF also drops
      // 0x80FF00FF. Other pixels are put with the flat alpha as the weight.
      if (((c ^ key) & 0x00FFFFFFu) != 0) putPixelStd(d + j, c, alpha);
    }
  }
  return true;
}

bool TMTC::bltWithKey(const TMTC* src, const TPoint* pos, Cardinal key, Cardinal alpha) {
  return bltWithKey(src, pos->x, pos->y, key, alpha);
}

bool TMTC::mixWith(const TMTC* srcTC, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
                   fptrPixelPut4core fnPut) {
  // Returns before the destination is touched, so with sA = 0 the fading by dA does not happen
  // either.
  if (sA == 0) return false;
  if (!clipBltBox(size(), srcTC->size(), *dpos, *box)) return false;
  for (Integer i = 0; i < box->h; ++i) {
    const sBGRA* s = srcTC->seekPixel(box->x, box->y + i);
    psBGRA d = seekPixel(dpos->x, dpos->y + i);
    for (Integer j = 0; j < box->w; ++j) {
      // The destination's alpha is faded before the kernel runs, so the source is laid over the
      // faded pixel: alpha 200 with dA = 128 becomes 100.
      d[j].a = Byte(mul255(dA, d[j].a));
      fnPut(d + j, s[j].word(), sA);
    }
  }
  return true;
}

// The one-colour form of mixWith: the same early return for sA = 0 and the same fading before each
// put, with box clipped in place against this image.
bool TMTC::mixFill(psBox box, Cardinal col, Cardinal dA, Cardinal sA, fptrPixelPut4core fnPut) {
  if (sA == 0) return false;
  if (!clipping(box)) return false;
  for (Integer i = 0; i < box->h; ++i) {
    psBGRA d = seekPixel(box->x, box->y + i);
    for (Integer j = 0; j < box->w; ++j) {
      d[j].a = Byte(mul255(dA, d[j].a));
      fnPut(d + j, col, sA);
    }
  }
  return true;
}

bool TMTC::mixWithEx(const TMTC* srcTC, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
                     const sTCMixParam* mix) {
  if (sA == 0) return false;
  if (!clipBltBox(size(), srcTC->size(), *dpos, *box)) return false;
  for (Integer i = 0; i < box->h; ++i) {
    const sBGRA* s = srcTC->seekPixel(box->x, box->y + i);
    psBGRA d = seekPixel(dpos->x, dpos->y + i);
    for (Integer j = 0; j < box->w; ++j) {
      // Must come first, since mixPixelByParam reads this alpha as the weight of the old pixel.
      // The fading stays even where that function returns early for a source of no weight.
      d[j].a = Byte(mul255(dA, d[j].a));
      mixPixelByParam(d + j, s[j].word(), sA, mix);
    }
  }
  return true;
}

// Colour form of mixWithEx; col's own alpha still counts, because mixPixelByParam multiplies it
// into the weight.
bool TMTC::mixFillEx(psBox box, Cardinal col, Cardinal dA, Cardinal sA, const sTCMixParam* mix) {
  if (sA == 0) return false;
  if (!clipping(box)) return false;
  for (Integer i = 0; i < box->h; ++i) {
    psBGRA d = seekPixel(box->x, box->y + i);
    for (Integer j = 0; j < box->w; ++j) {
      d[j].a = Byte(mul255(dA, d[j].a));
      mixPixelByParam(d + j, col, sA, mix);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// One byte of each pixel into a channel

bool TMTC::bltToChannel(TChannel* ADstChannel, const TPoint* ADstPos, const sBox* ASrcBox,
                        Byte AType) const {
  TPoint dp = *ADstPos;
  sBox box = *ASrcBox;
  // AType is used as a byte offset into the pixel, so values past ctAlpha are refused before any
  // address is formed.
  if (AType > ctAlpha) return false;
  if (!clipBltBox(ADstChannel->size(), size(), dp, box)) return false;
  for (Integer i = 0; i < box.h; ++i) {
    // Starts at the chosen byte of the first pixel; the steps of 4 below then meet the same byte
    // in each following pixel.
    const Byte* s = reinterpret_cast<const Byte*>(seekPixel(box.x, box.y + i)) + AType;
    PByte d = ADstChannel->at(dp.x, dp.y + i);
    for (Integer j = 0; j < box.w; ++j) {
      const Cardinal c = d[j], v = s[std::size_t(j) * 4];
      // The union never lowers the channel and cannot pass 255: 100 and 100 give 200 - 39 = 161,
      // and 255 with anything stays 255.
      d[j] = Byte(c + v - mul255(c, v));
    }
  }
  return true;
}

}  // namespace vg
