// CLayerData: the five rendered images of a text layer (sizing, drawing, reduction, copies,
// moving and rescaling the text), writing a text image into another layer, and the two
// flattened raster copies (rasterising a text layer, the base layer of a merge).
//
// Sizes and positions that come from stored boxes are computed in 64 bits and checked before
// anything is allocated or changed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "core/blendKernels.h"
#include "core/halfReduce.h"
#include "core/penPixel.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/textLayout.h"

namespace vg {

namespace {

using i64 = std::int64_t;

// The empty parts of a text image: transparent white, as block images start.
constexpr Cardinal kTextImageClear = 0x00FFFFFFu;
// Text images are sized in whole 16-pixel steps.
constexpr i64 kTextImageStep = 16;

constexpr bool fits32(i64 v) {
  return v >= std::numeric_limits<Integer>::min() && v <= std::numeric_limits<Integer>::max();
}

// Level-0 side of a text box side: rounded up to whole steps.
constexpr i64 levelZeroSide(Integer side) {
  return (i64{side} + kTextImageStep - 1) & ~(kTextImageStep - 1);
}

// The box can be held: sides not negative, edges inside 32-bit coordinates, level 0 within the
// largest image side.
bool textBoxHeld(const sBox& b) {
  return b.w >= 0 && b.h >= 0 && fits32(i64{b.x} + b.w) && fits32(i64{b.y} + b.h) &&
         levelZeroSide(b.w) <= kMaxBlockImageSide && levelZeroSide(b.h) <= kMaxBlockImageSide;
}

// The level-k size of a held box's text image.
sSize textImageSize(const sBox& b, Integer k) {
  return {static_cast<Integer>(levelZeroSide(b.w) >> k),
          static_cast<Integer>(levelZeroSide(b.h) >> k)};
}

// Text images are drawn with the normal put that raises the alpha (an "over" union), so the
// coverage of every glyph shows in the image's alpha whatever pen the caller last prepared.
const TPenSurface& textImageSurface() {
  static const TPenSurface surface = [] {
    TPenSurface s;
    s.finalPut4 = blendPixelAlphaOver;
    return s;
  }();
  return surface;
}

void drawTextImage(const TFontList& list, TMTC* image, TPoint pos) {
  TRect r;
  drawTextOver(list, pos, r, image);
}

// dst := the 2 x 2 reduction of src over dst's size (or as much of it as src covers).
void reduceTextLevel(TMTC* dst, const TMTC* src) {
  const Integer w = std::min(dst->Width(), src->Width() / 2);
  const Integer h = std::min(dst->Height(), src->Height() / 2);
  if (w <= 0) return;
  for (Integer y = 0; y < h; ++y)
    average2x2PixelsRow(dst->seekPixel(0, y), src->seekPixel(0, 2 * y),
                        src->seekPixel(0, 2 * y + 1), w);
}

void reduceTextLevels(TMTCList& images) {
  for (std::size_t k = 1; k < images.size() && k < std::size_t{kLayerMipmapLevels}; ++k)
    reduceTextLevel(images[k].get(), images[k - 1].get());
}

// The image core takes mask and pattern points as 32-bit values and offsets them by the box;
// a point further out than any image reaches stands for "outside" just as well.
constexpr Integer kFarPoint = 1 << 30;
Integer nearPoint(i64 v) { return static_cast<Integer>(std::clamp<i64>(v, -kFarPoint, kFarPoint)); }

// src's text image of level k into dst through ABlendFunc at AAlpha, with src's enabled layer
// mask (level k) and, with the tone effect on, its tone; mask and pattern are placed by the
// text box (level-0 coordinates).
bool compositeTextImage(CBlockVMTC* dst, const CLayerData* src, const TMTC* text, Integer k,
                        psPos dpos, psBox box, Cardinal AAlpha, fptrPixelPut4core ABlendFunc) {
  const sBox tb = src->textBox();
  const CPat8* tone = src->EffectTone() ? src->Tone() : nullptr;
  const CBlockVCH* mask = src->EnabledLayerMask() ? src->LayerMasks(k) : nullptr;
  const TPoint pp{tb.x, tb.y};
  if (mask != nullptr) {
    const TPoint mvp = src->MaskViewPos();
    const TPoint mp{nearPoint(i64{tb.x} + mvp.x), nearPoint(i64{tb.y} + mvp.y)};
    const Byte def = src->DefaultMaskValue();
    if (tone != nullptr)
      return dst->bltFromExWithPatternAndMask(text, tone, mask, dpos, &mp, box, &pp, AAlpha, def,
                                              ABlendFunc);
    return dst->bltFromExWithMask(text, mask, dpos, &mp, box, AAlpha, def, ABlendFunc);
  }
  if (tone != nullptr)
    return dst->bltFromExWithPattern(text, tone, dpos, box, &pp, AAlpha, ABlendFunc);
  return dst->bltFromEx(text, dpos, box, AAlpha, ABlendFunc);
}

// The five text images for a held box: transparent white, the runs drawn into level 0 at pos
// (paper coordinates; the image's corner is the box's) and the reduced levels built from it.
// Nil when an image cannot be made.
std::unique_ptr<TMTCList> makeTextImageList(const TFontList& list, TPoint pos, const sBox& box) {
  auto images = std::make_unique<TMTCList>();
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    const sSize s = textImageSize(box, k);
    auto image = std::make_unique<TMTC>();
    if (!image->Resize(s.x, s.y)) return nullptr;
    image->fillAll(kTextImageClear);
    images->push_back(std::move(image));
  }
  drawTextImage(
      list, (*images)[0].get(),
      {static_cast<Integer>(i64{pos.x} - box.x), static_cast<Integer>(i64{pos.y} - box.y)});
  reduceTextLevels(*images);
  return images;
}

Integer largerPreviewSide(const TMTC* preview) {
  return preview != nullptr ? std::max(preview->Width(), preview->Height()) : 0;
}

}  // namespace

void drawTextOver(const TFontList& list, TPoint pos, TRect& rect, TMTC* image) {
  const PenSurfaceScope scope(textImageSurface());
  rect = {pos.x, pos.y, pos.x, pos.y};
  list.drawToImage(pos, rect, image);
}

std::unique_ptr<TMTCList> CLayerData::replaceTextImages(std::unique_ptr<TMTCList> ADst) {
  std::unique_ptr<TMTCList> old = std::move(FTextImages);
  FTextImages = std::move(ADst);
  return old;
}

bool CLayerData::copyTextImage(const CLayerData* src) {
  if (src == nullptr || FLayerType != ltText || src->FLayerType != ltText) return false;
  return copyTextImagesFrom(src);
}

bool CLayerData::copyTextImagesFrom(const CLayerData* src) {
  if (src->FTextImages == nullptr) return true;
  makeTextImages();
  bool res = true;
  for (std::size_t k = 0; k < FTextImages->size() && k < src->FTextImages->size(); ++k) {
    TMTC* d = (*FTextImages)[k].get();
    const TMTC* s = (*src->FTextImages)[k].get();
    if (!d->Resize(s->Width(), s->Height())) {
      res = false;
      continue;
    }
    if (s->Width() > 0 && s->Height() > 0) {
      const sBox b{0, 0, s->Width(), s->Height()};
      d->copyAreaNC(s, &b);
    }
  }
  return res;
}

void CLayerData::updateTextImageMipmap() {
  if (FTextImages != nullptr) reduceTextLevels(*FTextImages);
}

bool CLayerData::redrawText() {
  if (FTextImages == nullptr || FTextImages->empty() || !textBoxHeld(FTextBox)) return false;
  const i64 px = i64{FTextDstPos.x} - FTextBox.x, py = i64{FTextDstPos.y} - FTextBox.y;
  if (!fits32(px) || !fits32(py)) return false;
  for (auto& image : *FTextImages) image->fillAll(kTextImageClear);
  if (FTextList != nullptr)
    drawTextImage(*FTextList, (*FTextImages)[0].get(),
                  {static_cast<Integer>(px), static_cast<Integer>(py)});
  updateTextImageMipmap();
  return true;
}

bool CLayerData::moveText(Integer AX, Integer AY) {
  const i64 bx = i64{FTextBox.x} + AX, by = i64{FTextBox.y} + AY;
  const i64 tx = i64{FTextDstPos.x} + AX, ty = i64{FTextDstPos.y} + AY;
  if (!fits32(bx) || !fits32(by) || !fits32(bx + FTextBox.w) || !fits32(by + FTextBox.h) ||
      !fits32(tx) || !fits32(ty))
    return false;
  FTextBox.x = static_cast<Integer>(bx);
  FTextBox.y = static_cast<Integer>(by);
  FTextDstPos = {static_cast<Integer>(tx), static_cast<Integer>(ty)};
  return true;
}

bool CLayerData::resizeText(Single raitoX, Single raitoY, bool resizeTextOpt, bool undo) {
  if (!std::isfinite(raitoX) || !std::isfinite(raitoY)) return false;
  if (FTextList == nullptr || FTextList->count() == 0) return true;
  // Each product in single precision, the half added in double precision, rounded down.
  auto scaled = [](Integer v, Single r, Integer& out) {
    const Single p = static_cast<Single>(v) * r;
    const double q = std::floor(static_cast<double>(p) + 0.5);
    if (!(q >= std::numeric_limits<Integer>::min() && q <= std::numeric_limits<Integer>::max()))
      return false;
    out = static_cast<Integer>(q);
    return true;
  };
  TPoint pos;
  if (!scaled(FTextDstPos.x, raitoX, pos.x) || !scaled(FTextDstPos.y, raitoY, pos.y)) return false;
  try {
    // The new text is built beside the old one and takes its place only when all of it stands.
    std::shared_ptr<TFontList> list;
    if (!copyFontList(list, *FTextList)) return false;
    if (undo) scaleTextSize(*list, raitoX, raitoY, resizeTextOpt);
    renderTextGlyphs(list.get(), 0, list->count() - 1);
    sBox box;
    if (!calcTextBox(*list, pos, box) || !textBoxHeld(box)) return false;
    // The box holds the text position, so the position inside it fits.
    std::unique_ptr<TMTCList> images = makeTextImageList(*list, pos, box);
    if (images == nullptr) return false;
    FTextList = std::move(list);
    FTextDstPos = pos;
    FTextBox = box;
    FTextImages = std::move(images);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CLayerData::drawTextImages(const TFontList& AList, TPoint APos, const sBox& ABox) {
  if (!textBoxHeld(ABox)) return false;
  const i64 px = i64{APos.x} - ABox.x, py = i64{APos.y} - ABox.y;
  if (!fits32(px) || !fits32(py)) return false;
  try {
    std::unique_ptr<TMTCList> images = makeTextImageList(AList, APos, ABox);
    if (images == nullptr) return false;
    FTextImages = std::move(images);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CLayerData::invertTextColor() {
  if (FLayerType != ltText || FTextList == nullptr) return false;
  for (Integer i = 0; i < FTextList->count(); ++i) {
    sBGRA& c = FTextList->get(i)->FStyleData.color;
    c.setWord(~c.word() | 0xFF000000u);
  }
  renderTextGlyphs(FTextList.get(), 0, FTextList->count() - 1);
  return redrawText();
}

bool CLayerData::bltTextImage(const CLayerData* ASrcLayer, Cardinal, fptrPixelPut4core ABlendFunc) {
  if (ASrcLayer == nullptr || !ASrcLayer->isTextLayer()) return false;
  const TMTC* text = ASrcLayer->TextImages(0);
  CBlockVMTC* dst = Images(0);
  if (text == nullptr || dst == nullptr) return false;
  const sBox tb = ASrcLayer->textBox();
  const i64 x = i64{tb.x} + FViewPos.x, y = i64{tb.y} + FViewPos.y;
  // A text image that lies wholly outside this image leaves nothing to do.
  if (x >= dst->Width() || y >= dst->Height() || x + text->Width() <= 0 || y + text->Height() <= 0)
    return true;
  TPoint dp{static_cast<Integer>(x), static_cast<Integer>(y)};
  sBox box{0, 0, text->Width(), text->Height()};
  return compositeTextImage(dst, ASrcLayer, text, 0, &dp, &box, ASrcLayer->Opacity(), ABlendFunc);
}

bool CLayerData::bltTextImage(const CLayerData* ASrcLayer, psPos ADstPos, psBox ASrcBox,
                              Integer AImageIndex, Cardinal AAlpha, fptrPixelPut4core ABlendFunc,
                              Cardinal AVersion) {
  if (ASrcLayer == nullptr || !ASrcLayer->isTextLayer()) return false;
  const TMTC* text = ASrcLayer->TextImages(AImageIndex);
  if (text == nullptr) return false;
  if (AVersion <= 0x70000)
    return bltFromEx(AImageIndex, text, ADstPos, ASrcBox, AAlpha, ABlendFunc);
  CBlockVMTC* dst = Images(AImageIndex);
  if (dst == nullptr) return false;
  return compositeTextImage(dst, ASrcLayer, text, AImageIndex, ADstPos, ASrcBox, AAlpha,
                            ABlendFunc);
}

std::unique_ptr<CLayerData> CLayerData::getRasterizeLayer() {
  if (FLayerType != ltText || !textBoxHeld(FTextBox)) return nullptr;
  const sBox tb = FTextBox;
  const i64 x0 = std::min<i64>(0, tb.x), y0 = std::min<i64>(0, tb.y);
  const i64 x1 = std::max<i64>(FViewSize.x, i64{tb.x} + tb.w);
  const i64 y1 = std::max<i64>(FViewSize.y, i64{tb.y} + tb.h);
  if (x1 - x0 > kMaxBlockImageSide || y1 - y0 > kMaxBlockImageSide) return nullptr;
  try {
    auto ld = std::make_unique<CLayerData>(index, false);
    if (!ld->createLayer(static_cast<Integer>(x1 - x0), static_cast<Integer>(y1 - y0),
                         largerPreviewSide(previewTC.get()), mode(), ltRaster))
      return nullptr;
    ld->copyAttr(this, true);
    ld->setLayerType(ltRaster);
    ld->FViewSize = FViewSize;
    ld->FViewPos = {static_cast<Integer>(-x0), static_cast<Integer>(-y0)};
    const sBox at{tb.x + ld->FViewPos.x, tb.y + ld->FViewPos.y, tb.w, tb.h};
    if (const TMTC* text = TextImages(0); text != nullptr && text->Width() > 0) {
      TPoint dp = at.pos();
      sBox box{0, 0, text->Width(), text->Height()};
      if (!ld->imageTC->bltFromEx(text, &dp, &box, 255, mixPixelStd)) return nullptr;
    }
    ld->updateMipmapCaches(at, true);
    return ld;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<CLayerData> CLayerData::getBindBaseLayer(const sSize* ASize,
                                                         const TPoint* AShiftViewPos,
                                                         bool AMergeLayerMask, bool ACopyPixels) {
  const TPoint shift = *AShiftViewPos;
  try {
    auto ld = std::make_unique<CLayerData>(index, hasUndo());
    if (!ld->createLayer(ASize->x, ASize->y, largerPreviewSide(previewTC.get()), mode(), ltRaster))
      return nullptr;
    switch (FLayerType) {
      case ltRaster: {
        const i64 vx = i64{FViewPos.x} + shift.x, vy = i64{FViewPos.y} + shift.y;
        if (!fits32(vx) || !fits32(vy)) return nullptr;
        ld->FViewPos = {static_cast<Integer>(vx), static_cast<Integer>(vy)};
        ld->FViewSize = FViewSize;
        if (imageTC != nullptr && ACopyPixels) {
          TPoint dp = shift;
          sBox box = sizeToBox(imageTC->imageSize);
          if (!ld->imageTC->copyArea(imageTC, &dp, &box, FOpacity)) return nullptr;
        }
        ld->copyAttr(this, true);
        ld->setOpacity(255);
        break;
      }
      case ltText: {
        if (!textBoxHeld(FTextBox)) return nullptr;
        const i64 x = i64{shift.x} + FTextBox.x, y = i64{shift.y} + FTextBox.y;
        if (!fits32(x) || !fits32(y)) return nullptr;
        ld->FViewPos = shift;
        ld->FViewSize = FViewSize;
        if (const TMTC* text = TextImages(0); text != nullptr && text->Width() > 0) {
          TPoint dp{static_cast<Integer>(x), static_cast<Integer>(y)};
          sBox box{0, 0, text->Width(), text->Height()};
          if (!ld->imageTC->bltFromEx(text, &dp, &box, FOpacity, mixPixelStd)) return nullptr;
        }
        ld->copyAttr(this, false);
        ld->setLayerType(ltRaster);
        ld->setOpacity(255);
        break;
      }
      default:
        break;
    }
    if (HasLayerMask()) {
      if (AMergeLayerMask) {
        if (!ld->applyLayerMask(this)) return nullptr;
      } else if (!ld->CreateLayerMask(maskOwner()->LayerMaskData(), 0, 0)) {
        return nullptr;
      }
    }
    return ld;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace vg
