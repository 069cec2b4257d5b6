// Layer compositing, current generation: the choice of driver, kernel, weight, mask and
// pattern position for every composite of a layer into a 32-bit image or into another layer.
// The pixel loops are the image core's drivers; nothing here loops over pixels.
#include "layers/layerComposite.h"

#include <algorithm>

#include "core/patObj.h"
#include "core/randomPut.h"
#include "core/vchCompose.h"
#include "layers/layerBlendTable.h"
#include "layers/layerData.h"

namespace vg {

// Null for a mode past the table, which mixWith turns into a refusal before it touches any pixel.
fptrPixelPut4core layerMergeKernel(TLayerMode m) {
  if (m >= LM_MAX_NUM) return nullptr;
  return layerMergePutTable[m];
}

namespace {

// The boundary version itself still belongs to the old generation and goes to the Before55
// routines.
inline bool isOldVersion(Cardinal v) { return v <= kOldCompositeVersion; }

inline Cardinal layerWeight(Cardinal AOpacity, Byte layerOpacity) {
  // The requested opacity is capped at 255 before it is combined with the layer's own.
  return mul255(std::min<Cardinal>(AOpacity, 255u), layerOpacity);
}

// The tone of a layer when its tone effect is on (a missing pattern counts as none).
inline const CPat8* activeTone(const CLayerData* ld) {
  return ld->EffectTone() ? ld->Tone() : nullptr;
}

// The mask level of an enabled layer mask; nil when the mask is off or has no such level.
inline const CBlockVCH* activeMask(const CLayerData* ld, Integer level) {
  return ld->EnabledLayerMask() ? ld->LayerMasks(level) : nullptr;
}

// Sets up the stochastic put around fn with a copy of the generator; answers the put to hand
// to the driver.
inline fptrPixelPut4core ditherKernel(fptrPixelPut4core fn, const SRand& gen, Byte level) {
  // A plain function pointer cannot carry the wrapped kernel, generator and level, so they sit in
  // state that setRandomPut fills. The returned put has to be used before another call sets that
  // state anew.
  setRandomPut(fn, gen, level);
  return &putPixelRandom;
}

// The kind of destination driver a composite into a flat image uses.
enum class Drive { Blt, Mix, Blend };

// The masked drivers of a layer image, in either mask form (a flat channel or a block mask).
template <class Mask>
void drawThroughMask(const CBlockVMTC* img, TMTC* ADstImage, const CPat8* tone, const Mask* mask,
                     Integer level, psPos ADstPos, const TPoint* AMaskPos, psBox ASrcBox,
                     Cardinal AAlpha, const TPoint* APatternPos, Byte def, fptrPixelPut4core kernel,
                     bool blend) {
  // Tone and blend together pick one of four drivers. The blend driver with a tone takes no
  // pattern position, so APatternPos matters on the blt side alone.
  if (tone != nullptr) {
    if (blend)
      img->blendToExWithToneAndMask(ADstImage, tone, mask, level, ADstPos, AMaskPos, ASrcBox,
                                    AAlpha, def, kernel);
    else
      img->bltToExWithPatternAndMask(ADstImage, tone, mask, level, ADstPos, AMaskPos, ASrcBox,
                                     APatternPos, AAlpha, def, kernel);
  } else if (blend) {
    img->blendToExWithMask(ADstImage, mask, ADstPos, AMaskPos, ASrcBox, AAlpha, def, kernel);
  } else {
    img->bltToExWithMask(ADstImage, mask, ADstPos, AMaskPos, ASrcBox, AAlpha, def, kernel);
  }
}

// The current-generation composite of one level of ld into ADstImage; AMask (a flat channel)
// stands in for the layer mask when given and the layer mask is enabled.
void drawLevel(CLayerData* ld, TMTC* ADstImage, const TChannel* AMask, Integer level, psPos ADstPos,
               const TPoint* AMaskPos, psBox ASrcBox, Cardinal AAlpha, const TPoint* APatternPos,
               fptrPixelPut4core kernel, Drive drive) {
  const CBlockVMTC* img = ld->Images(level);
  // A level without an image draws nothing and is not reported to the caller.
  if (img == nullptr || ADstImage == nullptr) return;
  // Dithering takes precedence: the blt driver, no mask, no tone.
  if (ld->ditherEnable()) {
    img->bltToEx(ADstImage, ADstPos, ASrcBox, AAlpha,
                 ditherKernel(kernel, ld->DitherState(), ld->Dither()));
    return;
  }
  const bool pass = ld->mode() == LM_PASSTHROUGH;
  // Drive::Blend forces the blend drivers, Drive::Mix uses them for an LM_PASSTHROUGH layer, and
  // Drive::Blt stays with the blt drivers whatever the mode.
  const bool blend = drive == Drive::Blend || (drive == Drive::Mix && pass);
  const CPat8* tone = activeTone(ld);
  const bool maskOn = ld->EnabledLayerMask();
  // The given channel counts only while the layer's own mask is enabled; with the mask off it is
  // ignored and the layer is drawn unmasked.
  if (maskOn && AMask != nullptr) {
    // The given channel at the given position (a layer mask being painted).
    drawThroughMask(img, ADstImage, tone, AMask, level, ADstPos, AMaskPos, ASrcBox, AAlpha,
                    APatternPos, ld->DefaultMaskValue(), kernel, blend);
    return;
  }
  // An enabled mask without levels is drawn as if it were off.
  if (const CBlockVCH* mask = maskOn ? activeMask(ld, level) : nullptr) {
    // Turns the box corner from the image's coordinates at this level into the mask's, as the two
    // can have different origins. With box x 10, mask origin 4 and image origin 1 the mask is read
    // from 13.
    const TPoint mp{ASrcBox->x + ld->GetMaskMipmapOriginX(level) - ld->GetMipmapOriginX(level),
                    ASrcBox->y + ld->GetMaskMipmapOriginY(level) - ld->GetMipmapOriginY(level)};
    drawThroughMask(img, ADstImage, tone, mask, level, ADstPos, &mp, ASrcBox, AAlpha, APatternPos,
                    ld->DefaultMaskValue(), kernel, blend);
    return;
  }
  if (tone != nullptr) {
    if (blend)
      img->blendToExWithTone(ADstImage, tone, level, ADstPos, ASrcBox, AAlpha, kernel);
    else
      img->bltToExWithPattern(ADstImage, tone, level, ADstPos, ASrcBox, APatternPos, AAlpha,
                              kernel);
    return;
  }
  if (blend)
    img->blendToEx(ADstImage, ADstPos, ASrcBox, AAlpha, kernel);
  else
    img->bltToEx(ADstImage, ADstPos, ASrcBox, AAlpha, kernel);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Layer into a 32-bit image

void CLayerData::bltToEx(TMTC* ADstImage, Integer AMipmapIndex, psPos ADstPos, psBox ASrcBox,
                         Cardinal AVersion, Cardinal AOpacity, const TPoint* APatternPos) {
  if (isOldVersion(AVersion)) {
    // The old routine receives AOpacity as the caller gave it, not yet combined with FOpacity, and
    // no pattern position.
    bltToEx_Before55(ADstImage, AMipmapIndex, ADstPos, ASrcBox, AOpacity);
    return;
  }
  // Drive::Blt keeps even an LM_PASSTHROUGH layer on the blt drivers here; mixToEx is the one that
  // tells that mode apart.
  drawLevel(this, ADstImage, nullptr, AMipmapIndex, ADstPos, nullptr, ASrcBox,
            layerWeight(AOpacity, FOpacity), APatternPos, FLayerParam.fnBlt, Drive::Blt);
}

void CLayerData::bltToExWithMask(TMTC* ADstImage, const TChannel* AMask, Integer AMipmapIndex,
                                 psPos ADstPos, const TPoint* AMaskPos, psBox ASrcBox,
                                 Cardinal AVersion, Cardinal AOpacity, const TPoint* APatternPos) {
  if (isOldVersion(AVersion)) {
    // On the old path the channel, its position and the pattern position are not passed on.
    bltToEx_Before55(ADstImage, AMipmapIndex, ADstPos, ASrcBox, AOpacity);
    return;
  }
  // A nil channel with the layer mask enabled draws through the layer mask itself.
  drawLevel(this, ADstImage, AMask, AMipmapIndex, ADstPos, AMaskPos, ASrcBox,
            layerWeight(AOpacity, FOpacity), APatternPos, FLayerParam.fnBlt, Drive::Blt);
}

bool CLayerData::mixToEx(TMTC* ADstImage, Integer AMipmapIndex, psPos ADstPos, psBox ASrcBox,
                         Cardinal AVersion, Cardinal AOpacity, const TPoint* APatternPos) {
  // Unlike the blt pair, the old mix routine also gets the version, and its result is returned as
  // it is.
  if (isOldVersion(AVersion))
    return mixToEx_Before55(ADstImage, AMipmapIndex, ADstPos, ASrcBox, AVersion, AOpacity);
  drawLevel(this, ADstImage, nullptr, AMipmapIndex, ADstPos, nullptr, ASrcBox,
            mul255(AOpacity, FOpacity), APatternPos, FLayerParam.fnMix, Drive::Mix);
  // On the current path true says that the call was handled. It is returned even when the level
  // has no image and nothing was drawn.
  return true;
}

bool CLayerData::mixToExWithMask(TMTC* ADstImage, const TChannel* AMask, Integer AMipmapIndex,
                                 psPos ADstPos, const TPoint* AMaskPos, psBox ASrcBox,
                                 Cardinal AVersion, Cardinal AOpacity, const TPoint* APatternPos) {
  if (isOldVersion(AVersion))
    return mixToEx_Before55(ADstImage, AMipmapIndex, ADstPos, ASrcBox, AVersion, AOpacity);
  // Same as mixToEx apart from the channel, which replaces the layer's mask under the rule in
  // drawLevel.
  drawLevel(this, ADstImage, AMask, AMipmapIndex, ADstPos, AMaskPos, ASrcBox,
            mul255(AOpacity, FOpacity), APatternPos, FLayerParam.fnMix, Drive::Mix);
  return true;
}

bool CLayerData::blendToExWithMask(TMTC* ADstImage, const TChannel* AMask, Integer AMipmapIndex,
                                   psPos ADstPos, const TPoint* AMaskPos, psBox ASrcBox,
                                   Cardinal AVersion, Cardinal AOpacity, const TPoint*) {
  if (isOldVersion(AVersion))
    return mixToEx_Before55(ADstImage, AMipmapIndex, ADstPos, ASrcBox, AVersion, AOpacity);
  // Uses the blend drivers for any mode, unless dithering takes over in drawLevel. Those drivers
  // take no pattern position, which is why the last parameter has no name and null is passed.
  drawLevel(this, ADstImage, AMask, AMipmapIndex, ADstPos, AMaskPos, ASrcBox,
            mul255(AOpacity, FOpacity), nullptr, FLayerParam.fnMix, Drive::Blend);
  return true;
}

// ---------------------------------------------------------------------------------------
// Layer into layer

namespace {

// The source layer's level 0 into dst's level 0: fnBlt (blt drivers) or fnMix (blend drivers
// for a LM_PASSTHROUGH source).
bool mergeLayerInto(CLayerData* dst, CLayerData* src, psPos ADstPos, psBox ASrcBox,
                    Cardinal AVersion, bool mix) {
  CBlockVMTC* image = dst->Image();
  const CBlockVMTC* sImage = src != nullptr ? src->Image() : nullptr;
  // A null src gives a null sImage, so this test covers it too and src can be read below.
  if (image == nullptr || sImage == nullptr) return false;
  // The kernel comes from the source layer's own record, which SetLayerMode may have bound to a
  // version, not from the program-wide table.
  const fptrPixelPut4core kernel = mix ? src->GetMixFuncPtr() : src->GetBltFuncPtr();
  const bool blend = mix && src->mode() == LM_PASSTHROUGH;
  // The source's opacity alone is the weight; the destination layer's opacity is neither applied
  // nor changed, unlike in mixWith.
  const Cardinal op = src->Opacity();
  // Up to kDitherMergeVersion a dithered source merges as if dithering were off. Above it,
  // dithering drops tone and mask, as in drawLevel.
  if (AVersion > kDitherMergeVersion && src->ditherEnable()) {
    // The destination layer's generator with the source's level, as merges always did.
    const fptrPixelPut4core fn = ditherKernel(kernel, dst->DitherState(), src->Dither());
    return blend ? image->blendWithEx(sImage, ADstPos, ASrcBox, op, fn)
                 : image->bltWithEx(sImage, ADstPos, ASrcBox, op, fn);
  }
  const CPat8* tone = activeTone(src);
  const TPoint vp = src->ViewPos();
  // The pattern is placed relative to the source's view position: with box x 100 and view x 30 the
  // pattern starts at 70.
  const TPoint pp{ASrcBox->x - vp.x, ASrcBox->y - vp.y};
  if (const CBlockVCH* mask = activeMask(src, 0)) {
    const TPoint mvp = src->MaskViewPos();
    // The same conversion for the mask adds the mask's own view position: box x 100, mask view 5
    // and view 30 give 75.
    const TPoint mp{ASrcBox->x + mvp.x - vp.x, ASrcBox->y + mvp.y - vp.y};
    const Byte def = src->DefaultMaskValue();
    // In the branches below the position arguments are the same for both driver families; just the
    // family and the kernel differ.
    if (tone != nullptr)
      return blend ? image->blendWithExWithPatternAndMask(sImage, tone, mask, ADstPos, &mp, ASrcBox,
                                                          &pp, op, def, kernel)
                   : image->bltWithExWithPatternAndMask(sImage, tone, mask, ADstPos, &mp, ASrcBox,
                                                        &pp, op, def, kernel);
    return blend ? image->blendWithExWithMask(sImage, mask, ADstPos, &mp, ASrcBox, op, def, kernel)
                 : image->bltWithExWithMask(sImage, mask, ADstPos, &mp, ASrcBox, op, def, kernel);
  }
  if (tone != nullptr)
    return blend ? image->blendWithExWithPattern(sImage, tone, ADstPos, ASrcBox, &pp, op, kernel)
                 : image->bltWithExWithPattern(sImage, tone, ADstPos, ASrcBox, &pp, op, kernel);
  return blend ? image->blendWithEx(sImage, ADstPos, ASrcBox, op, kernel)
               : image->bltWithEx(sImage, ADstPos, ASrcBox, op, kernel);
}

}  // namespace

// Repeats the tests by which bltWithEx and mergeLayerInto choose their path: false for old
// versions and for merges that would use the random put. A change to either choice has to be made
// here too. For a current version src is read without a null test.
bool composesPixelByPixel(const CLayerData* src, Cardinal version) {
  return !isOldVersion(version) && !(version > kDitherMergeVersion && src->ditherEnable());
}

// True when mixWithEx would end in its last, plain bltWithEx call with mixPixelStd, with no blend
// drivers, tone or mask involved. An enabled mask that has no level 0 counts as no mask, just as
// it does in the merge itself.
bool mixesByNormalBlt(const CLayerData* src, Cardinal version) {
  return composesPixelByPixel(src, version) && src->mode() != LM_PASSTHROUGH &&
         src->GetMixFuncPtr() == mixPixelStd && activeTone(src) == nullptr &&
         activeMask(src, 0) == nullptr;
}

bool CLayerData::bltWithEx(CLayerData* ASrcLayer, psPos ADstPos, psBox ASrcBox, Cardinal AVersion) {
  // For old versions this and mixWithEx share one routine, so the difference between blt and mix
  // exists in the current generation alone.
  if (isOldVersion(AVersion)) return mixWithEx_Before55(ASrcLayer, ADstPos, ASrcBox, AVersion);
  return mergeLayerInto(this, ASrcLayer, ADstPos, ASrcBox, AVersion, false);
}

bool CLayerData::mixWithEx(CLayerData* ASrcLayer, psPos ADstPos, psBox ASrcBox, Cardinal AVersion) {
  if (isOldVersion(AVersion)) return mixWithEx_Before55(ASrcLayer, ADstPos, ASrcBox, AVersion);
  // The final true selects the mix kernel and lets an LM_PASSTHROUGH source go to the blend
  // drivers.
  return mergeLayerInto(this, ASrcLayer, ADstPos, ASrcBox, AVersion, true);
}

// Takes the caller's mask in place of the source's own, but still uses the source's default mask
// value. There is no version here, and the source's dithering and tone are left out.
bool CLayerData::mixWithExWithMask(CLayerData* ASrcLayer, const CBlockVCH* AMask, psPos ADstPos,
                                   const TPoint* AMaskPos, psBox ASrcBox) {
  CBlockVMTC* image = Image();
  const CBlockVMTC* sImage = ASrcLayer != nullptr ? ASrcLayer->Image() : nullptr;
  if (image == nullptr || sImage == nullptr || AMask == nullptr) return false;
  const fptrPixelPut4core kernel = ASrcLayer->GetMixFuncPtr();
  const Cardinal op = ASrcLayer->Opacity();
  const Byte def = ASrcLayer->DefaultMaskValue();
  if (ASrcLayer->mode() == LM_PASSTHROUGH)
    return image->blendWithExWithMask(sImage, AMask, ADstPos, AMaskPos, ASrcBox, op, def, kernel);
  return image->bltWithExWithMask(sImage, AMask, ADstPos, AMaskPos, ASrcBox, op, def, kernel);
}

bool CLayerData::mixWith(CLayerData* ld) {
  if (imageTC == nullptr) return false;
  TPoint pos{0, 0};
  // The box is the size of this layer's image, not of ld's, placed at 0,0.
  sBox box{0, 0, imageTC->Width(), imageTC->Height()};
  return mixWith(ld, &pos, &box);
}

bool CLayerData::mixWith(CLayerData* ld, psPos pos, psBox box) {
  if (imageTC == nullptr || ld == nullptr || ld->Image() == nullptr) return false;
  // Looked up before any pixel changes, so a mode past the table leaves the layer and its opacity
  // as they were.
  const fptrPixelPut4core kernel = layerMergeKernel(ld->mode());
  if (kernel == nullptr) return false;
  const bool res = imageTC->mixWith(ld->Image(), pos, box, FOpacity, ld->Opacity(), kernel);
  // FOpacity has just gone into the merged pixels; keeping it would apply it a second time when
  // the layer is next drawn.
  setOpacity(255);
  return res;
}

// ---------------------------------------------------------------------------------------
// Small members

void CLayerData::bltTo(TMTC* dst, Integer X, Integer Y) {
  if (imageTC == nullptr || dst == nullptr) return;
  TPoint pos{X, Y};
  sBox box{0, 0, imageTC->Width(), imageTC->Height()};
  // Puts the whole image at X, Y with the layer's opacity, but without its mask, tone or
  // dithering.
  imageTC->layerBltTo(dst, FOpacity, GetPutAFuncPtr(false), &pos, &box);
}

void CLayerData::bltPartTo(TMTC* dst, Integer X, Integer Y, Integer w, Integer h) {
  if (imageTC == nullptr || dst == nullptr) return;
  TPoint pos{X, Y};
  // Box and destination start at the same X, Y, so the part lands at the coordinates it has in the
  // layer.
  sBox box{X, Y, w, h};
  imageTC->layerBltTo(dst, FOpacity, GetPutAFuncPtr(false), &pos, &box);
}

void CLayerData::clearImage() {
  if (imageTC != nullptr) imageTC->clearImage(mode());
}

void CLayerData::MoveLayerMask(Integer ADX, Integer ADY) {
  if (FLayerMask.Masks == nullptr) return;
  // Moving the mask right by 5 lowers its view x by 5. Composites add that value to the image
  // coordinate, so each image pixel then reads the mask 5 further left, and the mask appears
  // shifted right.
  FLayerMask.ViewPos.x -= ADX;
  FLayerMask.ViewPos.y -= ADY;
  UpdateMaskPreview();
}

bool CLayerData::ChangeUnderLyrClip(bool clip) {
  const bool old = FClipped;
  // The flag is set before the partner is visited, and the partner is visited only if it differs.
  // Two layers that point at each other therefore stop after one round.
  FClipped = clip;
  if (FLayerSetPair != nullptr && FLayerSetPair->FClipped != clip)
    FLayerSetPair->ChangeUnderLyrClip(clip);
  return old;
}

// ---------------------------------------------------------------------------------------
// A separate source image with a layer's attributes

namespace {

// The kernel of the unit procedures: the program table's row for the layer's mode.
fptrPixelPut4core tableKernel(const CLayerData* ld, bool old) {
  const SLayerParam* rec = getLayerParam(ld->mode());
  // A mode outside the table falls back to the LM_STD row, so the caller gets a kernel either way.
  if (rec == nullptr) rec = getLayerParam(LM_STD);
  // The old generation draws with fnPutA and the current one with fnBlt. The mix functions below
  // take the layer's own mix kernel instead.
  return old ? rec->fnPutA : rec->fnBlt;
}

// The generator of a dithered put of a separate source: the layer's own, or a fresh one.
fptrPixelPut4core unitDither(const CLayerData* ld, fptrPixelPut4core fn, bool fresh) {
  // Without dithering the kernel goes back unchanged, so callers can pass every kernel through
  // here.
  if (!ld->ditherEnable()) return fn;
  // Starting from a copy of the layer's generator, repeated draws give the same grain as long as
  // the layer's state stays the same.
  if (!fresh) return ditherKernel(fn, ld->DitherState(), ld->Dither());
  SRand r;
  // Seeded from the clock for values 0 to 255, so the grain can differ from one draw to the next.
  initRand(r, static_cast<Integer>(layerDitherClock()), 0, 255);
  return ditherKernel(fn, r, ld->Dither());
}

// Clips a copy of position and box against both images; the mask position follows the box.
bool clipWithMaskPos(const TMTC* dst, const TMTC* src, TPoint& dp, sBox& box, TPoint& mp) {
  const sBox before = box;
  if (!clipBltBox(dst->size(), src->size(), dp, box)) return false;
  // If clipping moves the box corner from 0 to 12, a mask position of 5 becomes 17, so every
  // source pixel keeps its mask pixel. When nothing is left the function returns false and mp
  // stays as it was.
  mp.x += box.x - before.x;
  mp.y += box.y - before.y;
  return true;
}

// The masked drivers of a flat source in both mask forms: the TChannel members of TMTC, and
// the image core's block-channel drivers (core/vchCompose.h) for a CBlockVCH, which read the
// mask's blocks in place (uniform blocks by their value, outside the mask its initAlpha).
struct FlatMaskDrivers {
  // The mask's type selects the overload at compile time, which lets the templates below be
  // written once for both mask forms.
  static void blt(TMTC* dst, const TMTC* src, const TChannel* m, const TPoint* dp, const TPoint* mp,
                  const sBox* box, Cardinal a, fptrPixelPut4core fn) {
    src->bltToExWithMask(dst, m, dp, mp, box, a, fn);
  }
  static void blt(TMTC* dst, const TMTC* src, const CBlockVCH* m, const TPoint* dp,
                  const TPoint* mp, const sBox* box, Cardinal a, fptrPixelPut4core fn) {
    // The free drivers take the source image as first argument, where the TMTC members are called
    // on it; mixing up src and dst would compile but draw the wrong way.
    vg::bltToExWithMask(src, dst, m, dp, mp, box, a, fn);
  }
  static void bltPat(TMTC* dst, const TMTC* src, const CPat8* tone, const TChannel* m,
                     Integer level, const TPoint* dp, const TPoint* mp, const sBox* box,
                     const TPoint* pat, Cardinal a, fptrPixelPut4core fn) {
    src->bltToExWithPatternAndMask(dst, tone, m, level, dp, mp, box, pat, a, fn);
  }
  static void bltPat(TMTC* dst, const TMTC* src, const CPat8* tone, const CBlockVCH* m,
                     Integer level, const TPoint* dp, const TPoint* mp, const sBox* box,
                     const TPoint* pat, Cardinal a, fptrPixelPut4core fn) {
    vg::bltToExWithPatternAndMask(src, dst, tone, m, level, dp, mp, box, pat, a, fn);
  }
  static void blend(TMTC* dst, const TMTC* src, const TChannel* m, const TPoint* dp,
                    const TPoint* mp, const sBox* box, Cardinal a, fptrPixelPut4core fn) {
    src->blendToExWithMask(dst, m, dp, mp, box, a, fn);
  }
  static void blend(TMTC* dst, const TMTC* src, const CBlockVCH* m, const TPoint* dp,
                    const TPoint* mp, const sBox* box, Cardinal a, fptrPixelPut4core fn) {
    vg::blendToExWithMask(src, dst, m, dp, mp, box, a, fn);
  }
  // No pattern position here, in line with the blend drivers of layer images.
  static void blendPat(TMTC* dst, const TMTC* src, const CPat8* tone, const TChannel* m,
                       Integer level, const TPoint* dp, const TPoint* mp, const sBox* box,
                       Cardinal a, fptrPixelPut4core fn) {
    src->blendToExWithPatternAndMask(dst, tone, m, level, dp, mp, box, a, fn);
  }
  static void blendPat(TMTC* dst, const TMTC* src, const CPat8* tone, const CBlockVCH* m,
                       Integer level, const TPoint* dp, const TPoint* mp, const sBox* box,
                       Cardinal a, fptrPixelPut4core fn) {
    vg::blendToExWithPatternAndMask(src, dst, tone, m, level, dp, mp, box, a, fn);
  }
};

// The masked blt of a flat source (the drivers clip copies of position and box).
template <class Mask>
void bltFlatMasked(TMTC* dst, const TMTC* src, const Mask* mask, const TPoint* dp, const TPoint* mp,
                   const sBox* box, const CLayerData* ld, Integer level, Cardinal alpha,
                   const TPoint* pat, fptrPixelPut4core kernel) {
  // The kernel arrives ready made, possibly already wrapped for dithering, so tone, mask and
  // dithering can act together on this path.
  if (const CPat8* tone = activeTone(ld))
    FlatMaskDrivers::bltPat(dst, src, tone, mask, level, dp, mp, box, pat, alpha, kernel);
  else
    FlatMaskDrivers::blt(dst, src, mask, dp, mp, box, alpha, kernel);
}

// The mix family of a flat source through a mask (either form) at mp.
template <class Mask>
void mixFlatMasked(TMTC* dst, const TMTC* src, const Mask* mask, const TPoint* mp, const TPoint* dp,
                   const sBox* box, const CLayerData* ld, Integer level, Cardinal alpha,
                   const TPoint* pat) {
  // The mix family draws with the layer's mix kernel directly, so a layer's dithering has no
  // effect here.
  const fptrPixelPut4core kernel = ld->GetMixFuncPtr();
  const bool pass = ld->mode() == LM_PASSTHROUGH;
  if (const CPat8* tone = activeTone(ld)) {
    // An LM_PASSTHROUGH layer goes to the blend drivers, which leaves pat unused; other modes hand
    // it on.
    if (pass)
      FlatMaskDrivers::blendPat(dst, src, tone, mask, level, dp, mp, box, alpha, kernel);
    else
      FlatMaskDrivers::bltPat(dst, src, tone, mask, level, dp, mp, box, pat, alpha, kernel);
  } else if (pass) {
    FlatMaskDrivers::blend(dst, src, mask, dp, mp, box, alpha, kernel);
  } else {
    FlatMaskDrivers::blt(dst, src, mask, dp, mp, box, alpha, kernel);
  }
}

// The mix family of a flat source without a mask.
void mixFlat(TMTC* dst, const TMTC* src, psPos dp, psBox box, const CLayerData* ld, Integer level,
             Cardinal alpha, const TPoint* pat) {
  // Makes the same choice as mixFlatMasked by tone and mode, through the drivers without a mask.
  const fptrPixelPut4core kernel = ld->GetMixFuncPtr();
  const bool pass = ld->mode() == LM_PASSTHROUGH;
  const CPat8* tone = activeTone(ld);
  if (tone != nullptr) {
    if (pass)
      src->blendToExWithPattern(dst, tone, level, dp, box, alpha, kernel);
    else
      src->bltToExWithPattern(dst, tone, level, dp, box, pat, alpha, kernel);
  } else if (pass) {
    src->blendToEx(dst, dp, box, alpha, kernel);
  } else {
    src->bltToEx(dst, dp, box, alpha, kernel);
  }
}

}  // namespace

// Draws an image that is not the layer's own as if it were, taking opacity, mode, tone and
// dithering from ALayer. The layer's mask is left out; the masked variants come here when no mask
// applies.
void bltLayerImage(TMTC* ADstImage, const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox,
                   const CLayerData* ALayer, Integer AMipmapIndex, Cardinal AVersion,
                   Cardinal AAlpha, bool AFreshSeed, const TPoint* APatternPos) {
  if (ADstImage == nullptr || ASrcImage == nullptr || ALayer == nullptr) return;
  const Cardinal a = layerWeight(AAlpha, ALayer->Opacity());
  if (isOldVersion(AVersion)) {
    // The old generation knows no tone on this path; it draws with fnPutA, dithered if the layer
    // asks for it.
    const fptrPixelPut4core fn = unitDither(ALayer, tableKernel(ALayer, true), AFreshSeed);
    ASrcImage->bltPartEx2(ADstImage, ADstPos, ASrcBox, a, fn);
    return;
  }
  const fptrPixelPut4core kernel = tableKernel(ALayer, false);
  if (const CPat8* tone = activeTone(ALayer)) {
    // The tone wins over dithering here.
    ASrcImage->bltToExWithPattern(ADstImage, tone, AMipmapIndex, ADstPos, ASrcBox, APatternPos, a,
                                  kernel);
    return;
  }
  ASrcImage->bltToEx(ADstImage, ADstPos, ASrcBox, a, unitDither(ALayer, kernel, AFreshSeed));
}

namespace {

template <class Mask>
void bltMasked(TMTC* ADstImage, const TMTC* ASrcImage, const Mask* AMask, psPos ADstPos,
               psBox ASrcBox, const TPoint* AMaskPos, const CLayerData* ALayer,
               Integer AMipmapIndex, Cardinal AVersion, Cardinal AAlpha, bool AFreshSeed,
               const TPoint* APatternPos) {
  // Tested ahead of the images because the next line already reads the layer.
  if (ALayer == nullptr) return;
  // With the mask off, or without a mask or its position, the call becomes an unmasked draw.
  // AVersion has a say in that fallback alone; the masked path below uses the current kernels for
  // any version.
  if (!ALayer->EnabledLayerMask() || AMask == nullptr || AMaskPos == nullptr) {
    bltLayerImage(ADstImage, ASrcImage, ADstPos, ASrcBox, ALayer, AMipmapIndex, AVersion, AAlpha,
                  AFreshSeed, APatternPos);
    return;
  }
  if (ADstImage == nullptr || ASrcImage == nullptr) return;
  const Cardinal a = layerWeight(AAlpha, ALayer->Opacity());
  // Here dithering is kept even when a tone is on, whereas bltLayerImage drops it in favour of the
  // tone.
  const fptrPixelPut4core fn = unitDither(ALayer, tableKernel(ALayer, false), AFreshSeed);
  bltFlatMasked(ADstImage, ASrcImage, AMask, ADstPos, AMaskPos, ASrcBox, ALayer, AMipmapIndex, a,
                APatternPos, fn);
}

// The caller's pattern position moved as clipping moved the destination (dp0 before, dp after);
// nil when the caller gave none.
const TPoint* movedPatternPos(const TPoint* APatternPos, const TPoint& dp0, const TPoint& dp,
                              TPoint& store) {
  if (APatternPos == nullptr) return nullptr;
  // If clipping moves the destination from -10 to 0, a pattern position of 3 becomes 13 and the
  // pattern stays aligned. The result lives in store, which has to outlast the returned pointer.
  store = {APatternPos->x + dp.x - dp0.x, APatternPos->y + dp.y - dp0.y};
  return &store;
}

}  // namespace

void bltLayerImageWithMask(TMTC* ADstImage, const TMTC* ASrcImage, const CBlockVCH* AMask,
                           psPos ADstPos, psBox ASrcBox, const TPoint* AMaskPos,
                           const CLayerData* ALayer, Integer AMipmapIndex, Cardinal AVersion,
                           Cardinal AAlpha, bool AFreshSeed, const TPoint* APatternPos) {
  // The block mask is read in place by the core's block-channel drivers, without first being
  // turned into a flat channel.
  bltMasked(ADstImage, ASrcImage, AMask, ADstPos, ASrcBox, AMaskPos, ALayer, AMipmapIndex, AVersion,
            AAlpha, AFreshSeed, APatternPos);
}

void bltLayerImageWithChannel(TMTC* ADstImage, const TMTC* ASrcImage, const TChannel* AMask,
                              psPos ADstPos, psBox ASrcBox, const TPoint* AMaskPos,
                              const CLayerData* ALayer, Integer AMipmapIndex, Cardinal AVersion,
                              Cardinal AAlpha, bool AFreshSeed, const TPoint* APatternPos) {
  // The flat channel form, which ends in the TMTC member drivers; the rules are otherwise those of
  // bltLayerImageWithMask.
  bltMasked(ADstImage, ASrcImage, AMask, ADstPos, ASrcBox, AMaskPos, ALayer, AMipmapIndex, AVersion,
            AAlpha, AFreshSeed, APatternPos);
}

bool mixLayerImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ALayer, psPos ADstPos,
                   psBox ASrcBox, Integer AMipmapIndex, Cardinal AVersion, Cardinal AAlpha,
                   const TPoint* APatternPos) {
  // Missing arguments count as nothing to do, so the answer is true and not a failure.
  if (ADstImage == nullptr || ASrcImage == nullptr || ALayer == nullptr) return true;
  if (isOldVersion(AVersion))
    return mixLayerImageBefore55(ADstImage, ASrcImage, ALayer, ADstPos, ASrcBox, AVersion, AAlpha);
  // Kept before clipping, which changes the caller's position and box in place; the pattern shift
  // is worked out from the difference. ADstPos and ASrcBox must not be null.
  const TPoint dp0 = *ADstPos;
  if (!clipBltBox(ADstImage->size(), ASrcImage->size(), *ADstPos, *ASrcBox)) return true;
  // Comes after clipping, so the caller's position and box are clipped even when an invisible
  // layer draws nothing.
  if (ALayer->Opacity() == 0) return true;
  TPoint pat;
  const TPoint* pp = movedPatternPos(APatternPos, dp0, *ADstPos, pat);
  mixFlat(ADstImage, ASrcImage, ADstPos, ASrcBox, ALayer, AMipmapIndex,
          layerWeight(AAlpha, ALayer->Opacity()), pp);
  return true;
}

namespace {

template <class Mask>
bool mixMasked(TMTC* ADstImage, const TMTC* ASrcImage, const Mask* AMask, const CLayerData* ALayer,
               psPos ADstPos, psBox ASrcBox, psPos AMaskPos, Integer AMipmapIndex,
               Cardinal AVersion, Cardinal AAlpha, const TPoint* APatternPos) {
  if (ADstImage == nullptr || ASrcImage == nullptr || ALayer == nullptr) return true;
  // As in bltMasked, an unusable mask leads to the unmasked function, and that is where an old
  // version is sent to its own routine. With a mask the version is not consulted.
  if (!ALayer->EnabledLayerMask() || AMask == nullptr || AMaskPos == nullptr)
    return mixLayerImage(ADstImage, ASrcImage, ALayer, ADstPos, ASrcBox, AMipmapIndex, AVersion,
                         AAlpha, APatternPos);
  const TPoint dp0 = *ADstPos;
  // Clips the caller's position, box and mask position together, so all three may differ after the
  // call.
  if (!clipWithMaskPos(ADstImage, ASrcImage, *ADstPos, *ASrcBox, *AMaskPos)) return true;
  if (ALayer->Opacity() == 0) return true;
  TPoint pat;
  const TPoint* pp = movedPatternPos(APatternPos, dp0, *ADstPos, pat);
  // The clipped positions and the shifted pattern go in together; mixing an unclipped one in would
  // slide mask or pattern against the image.
  mixFlatMasked(ADstImage, ASrcImage, AMask, AMaskPos, ADstPos, ASrcBox, ALayer, AMipmapIndex,
                layerWeight(AAlpha, ALayer->Opacity()), pp);
  return true;
}

}  // namespace

bool mixLayerImageWithMask(TMTC* ADstImage, const TMTC* ASrcImage, const CBlockVCH* AMask,
                           const CLayerData* ALayer, psPos ADstPos, psBox ASrcBox, psPos AMaskPos,
                           Integer AMipmapIndex, Cardinal AVersion, Cardinal AAlpha,
                           const TPoint* APatternPos) {
  // The block mask form of mixMasked; position, box and mask position come back clipped.
  return mixMasked(ADstImage, ASrcImage, AMask, ALayer, ADstPos, ASrcBox, AMaskPos, AMipmapIndex,
                   AVersion, AAlpha, APatternPos);
}

bool mixLayerImageWithChannel(TMTC* ADstImage, const TMTC* ASrcImage, const TChannel* AMask,
                              const CLayerData* ALayer, psPos ADstPos, psBox ASrcBox,
                              psPos AMaskPos, Integer AMipmapIndex, Cardinal AVersion,
                              Cardinal AAlpha, const TPoint* APatternPos) {
  // The flat channel form, with the same fallback and the same clipping of the caller's values.
  return mixMasked(ADstImage, ASrcImage, AMask, ALayer, ADstPos, ASrcBox, AMaskPos, AMipmapIndex,
                   AVersion, AAlpha, APatternPos);
}

}  // namespace vg
