// Area-averaging rescalers. A source box is mapped onto a destination box; every destination
// pixel receives the average of the source area it covers, partly covered source pixels
// weighted by their covered fraction. Positions and steps are 16.16 fixed point, sums Single.
//
// scale averages every channel as a plain number; scale2 weights colours by their pixel's
// alpha and gives transparent white where the whole area is transparent. The base class holds
// the geometry and the algorithm; subclasses bind the images and the pixel format. Images are
// referenced, never owned.
#pragma once

#include "core/colorConv.h"
#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

class TChannel;
class TMTC;

// The stores of the 32-bit slots, for callers that gather sums themselves. The plain average
// adds 0.01 before the double division; the alpha-weighted one divides the colour sums by the
// alpha sum in single and adds 0.01 after, and gives transparent white where no alpha was
// gathered.
inline void storeAverageBGRA(psBGRA d, const sfRGBA& acc, Single weight) {
  const auto average = [weight](Single sum) {
    return truncByte((static_cast<double>(sum) + 0.01) / static_cast<double>(weight));
  };
  d->r = average(acc.R);
  d->g = average(acc.G);
  d->b = average(acc.B);
  d->a = average(acc.A);
}
inline void storeAverageAlphaBGRA(psBGRA d, const sfRGBA& acc, Single weight) {
  if (acc.A == 0.0f) {
    d->setWord(0x00FFFFFFu);
    return;
  }
  const auto colour = [&acc](Single sum) {
    const Single q = sum / acc.A;
    return truncByte(static_cast<double>(q) + 0.01);
  };
  d->r = colour(acc.R);
  d->g = colour(acc.G);
  d->b = colour(acc.B);
  const Single a = acc.A / weight;
  d->a = truncByte(static_cast<double>(a) + 0.01);
}

class CScaleImage {
 public:
  CScaleImage();
  virtual ~CScaleImage() = default;
  CScaleImage(const CScaleImage&) = delete;
  CScaleImage& operator=(const CScaleImage&) = delete;

  // Rescale src (source pixels) onto dst (destination pixels), plain or alpha-weighted.
  // False when either box is empty after clipping, or when a pixel operation raised (pixels
  // written before stay).
  bool scale(const sBox* src, const sBox* dst);
  bool scale2(const sBox* src, const sBox* dst);
  // One destination value at dst from the 16.16 source rectangle r (right and bottom
  // exclusive), clipped in place to the source; false (nothing written) when nothing is left.
  bool calcSrcRect(PByte dst, psRect r);
  bool calcSrcRect2(PByte dst, psRect r);
  // Without clipping; r must lie inside the source.
  void calcSrcRectNC(PByte dst, const sRect* r);
  void calcSrcRectNC2(PByte dst, const sRect* r);

  // Adds one row span: a leading part pixel, n whole pixels, a trailing part pixel.
  void addSrcSpan(Integer x, Integer y, sfRGBA* acc, fixp lead, fixp trail, Integer n);
  void addSrcSpan2(Integer x, Integer y, sfRGBA* acc, fixp lead, fixp trail, Integer n);

  // Virtual operations, in slot order. The base's pixel slots are those of 32-bit BGRA.
  virtual void accumPixel(sfRGBA* acc, const void* p);
  virtual void accumPixelPart(sfRGBA* acc, const void* p, Single w);
  virtual void storeAverage(void* dst, const sfRGBA* acc, Single weight);
  virtual void accumPixelAlpha(sfRGBA* acc, const void* p);
  virtual void accumPixelPartAlpha(sfRGBA* acc, const void* p, Single w);
  virtual void storeAverageAlpha(void* dst, const sfRGBA* acc, Single weight);
  virtual void* seekSrc(Integer x, Integer y) = 0;
  virtual void* seekDst(Integer x, Integer y) = 0;

  sSize srcSize;
  sSize dstSize;
  sBox srcBox;  // of the last scale call, after clipping
  sBox dstBox;
  sFXPos rate;  // source pixels per destination pixel, 16.16

 protected:
  bool clipBoxes();
  void scaleAll();
  void scaleAll2();
  void calcArea(void* dst, fixp x0, fixp y0, fixp x1, fixp y1);
  void calcArea2(void* dst, fixp x0, fixp y0, fixp x1, fixp y1);

 private:
  template <bool Alpha>
  void calcAreaT(void* dst, fixp x0, fixp y0, fixp x1, fixp y1);
  template <bool Alpha>
  void addSpanT(Integer x, Integer y, sfRGBA* acc, fixp lead, fixp trail, Integer n);
};

// Between two 32-bit images.
class CScaleImageTMTC : public CScaleImage {
 public:
  CScaleImageTMTC(const TMTC* src, TMTC* dst);
  // Rebinds to other images; a nil dst keeps dstSize.
  void reset(const TMTC* src, TMTC* dst);
  void* seekSrc(Integer x, Integer y) override;
  void* seekDst(Integer x, Integer y) override;

  const TMTC* srcImg = nullptr;
  TMTC* dstImg = nullptr;
};

// From an 8-bit channel into a 32-bit image: grey, opaque.
class CScaleImageCH2TMTC : public CScaleImage {
 public:
  CScaleImageCH2TMTC(const TChannel* src, TMTC* dst);
  void reset(const TChannel* src, TMTC* dst);
  void accumPixel(sfRGBA* acc, const void* p) override;
  void accumPixelPart(sfRGBA* acc, const void* p, Single w) override;
  void storeAverage(void* dst, const sfRGBA* acc, Single weight) override;
  // The source holds one byte per pixel, so the alpha-weighted forms are the plain ones.
  void accumPixelAlpha(sfRGBA* acc, const void* p) override { accumPixel(acc, p); }
  void accumPixelPartAlpha(sfRGBA* acc, const void* p, Single w) override {
    accumPixelPart(acc, p, w);
  }
  void storeAverageAlpha(void* dst, const sfRGBA* acc, Single weight) override {
    storeAverage(dst, acc, weight);
  }
  void* seekSrc(Integer x, Integer y) override;
  void* seekDst(Integer x, Integer y) override;

  const TChannel* srcImg = nullptr;
  TMTC* dstImg = nullptr;
};

// 8-bit to 8-bit; scale2 gives the same result as scale.
class CScaleImage8 : public CScaleImage {
 public:
  void accumPixel(sfRGBA* acc, const void* p) override;
  void accumPixelPart(sfRGBA* acc, const void* p, Single w) override;
  void storeAverage(void* dst, const sfRGBA* acc, Single weight) override;
  void accumPixelAlpha(sfRGBA* acc, const void* p) override { accumPixel(acc, p); }
  void accumPixelPartAlpha(sfRGBA* acc, const void* p, Single w) override {
    accumPixelPart(acc, p, w);
  }
  void storeAverageAlpha(void* dst, const sfRGBA* acc, Single weight) override {
    storeAverage(dst, acc, weight);
  }
};

// Between two 8-bit channels.
class CScaleImageCH : public CScaleImage8 {
 public:
  CScaleImageCH(const TChannel* src, TChannel* dst);
  void* seekSrc(Integer x, Integer y) override;
  void* seekDst(Integer x, Integer y) override;

  const TChannel* srcImg = nullptr;
  TChannel* dstImg = nullptr;
};

// Between two raw 8-bit buffers with rows of srcSize.x and dstSize.x bytes.
class CScaleImageBYTE : public CScaleImage8 {
 public:
  CScaleImageBYTE(const Byte* src, PByte dst, const sSize& sSz, const sSize& dSz);
  void* seekSrc(Integer x, Integer y) override;
  void* seekDst(Integer x, Integer y) override;

  const Byte* srcImg = nullptr;
  PByte dstImg = nullptr;
};

// The covered fraction of an 8-bit channel under a rectangle, as a 16.16 value 0..0x10000
// written to a 32-bit Integer (calcSrcRect's dst). Created without a destination image.
class CScaleImageCH_fixp : public CScaleImageCH {
 public:
  explicit CScaleImageCH_fixp(const TChannel* src) : CScaleImageCH(src, nullptr) {}
  void storeAverage(void* dst, const sfRGBA* acc, Single weight) override;
};

// Rescales the whole of src onto the whole of dst (the pattern module's zoomed copies).
bool scaleChannelWhole(const TChannel* src, TChannel* dst);

}  // namespace vg
