// TMTC: the flat 32-bit BGRA raster (straight alpha), rows top-down in one block of memory.
//
// Every row is reached through the row table (seek / seekTCData32), never by multiplying the
// width, so subclasses that lay their rows out differently (the bottom-up display image) run
// the same code. Colours are 0xAARRGGBB words, weights 0..255.
#pragma once

#include "core/colorConv.h"
#include "core/dibCore.h"
#include "core/types.h"
#include "platform/displaySurface.h"

namespace vg {

class TChannel;
class CBlockImage;
class TMTC;

// Called with (address of the channel byte, address of the pixel) by TMTC::pixelsToChannel.
using fptrPixelToByte = void (*)(PByte dst, const sBGRA* src);
// channel byte := luma of the pixel.
void lumaToByte(PByte dst, const sBGRA* src);

// The circle-pixel callback of exDrawCircle: (image, x, y, colour, weight). It is called for
// every pixel of the dab's range, inside the image or not; the callback tests the bounds.
using fptrCirclePixel = void (*)(TMTC* image, Integer x, Integer y, Cardinal col, Cardinal weight);
// Until the brush engine installs its own, the pen's circle pixel callback is used; a null
// callback restores that default.
void setCirclePixelCallback(fptrCirclePixel callback);
fptrCirclePixel getCirclePixelCallback();

// The colour BltRotationPart writes where the source has no pixel; starts as 0x00808080.
void setRotationOutsideColor(Cardinal col);
Cardinal getRotationOutsideColor();

class TMTC : public CDibCore {
 public:
  // Construction never raises; a failed allocation leaves an image that is not enabled.
  TMTC();
  TMTC(Integer x, Integer y);
  explicit TMTC(const sSize* sz);
  // Same size as src and, when that succeeds, a copy of its pixels.
  explicit TMTC(const TMTC* src);
  // The whole picture of a platform image (a decoded bitmap) with every alpha byte set to 255.
  explicit TMTC(const platform::ImageSource& src);
  ~TMTC() override = default;

  // Sizes are computed in 64 bits; a negative size or one past kMaxImageBytes answers false.
  bool Resize(Integer x, Integer y) override;
  using CDibCore::Resize;
  Cardinal getImageDataBytes() const override;
  Cardinal getPixelBytes() const override;
  // +width: the row step counted in pixels (positive = top-down).
  Integer getSkipLineSize() const override;
  void* seek(Integer x, Integer y) const override;

  psBGRA seekPixel(Integer x, Integer y) const { return seekTCData32(*this, x, y); }

  // ---- Pixel access ----
  Cardinal getColor(Integer x, Integer y) const { return seekPixel(x, y)->word(); }
  // putPixelStd of col at weight a when (x, y) is inside; false otherwise.
  bool setColor(Integer x, Integer y, Cardinal col, Cardinal a);
  void kx11_PixelPut(Integer x, Integer y, Cardinal color, Byte alpha);
  // Reads with x and y clamped into the image.
  Cardinal PixelGet(Integer x, Integer y) const;
  Byte PixelGetY(Integer x, Integer y) const;
  void PixelGetAdd(Integer x, Integer y, Cardinal& R, Cardinal& G, Cardinal& B) const;
  void sumPixel(Integer x, Integer y, sdRGBA& col) const;
  void sumAlphaPixel(Integer x, Integer y, const sBGRA* blendcol, sdRGBA& sumcol) const;

  // ---- Fills ----
  void PixelFill(Cardinal color);
  void fillAll(Cardinal color);
  void fillImageAll(Cardinal color);
  bool fillBox(psBox box, Cardinal col);
  bool fillBox(Integer x, Integer y, Integer w, Integer h, Cardinal col);
  bool fillBoxC(const sBox* box, Cardinal col);
  void fillBoxNC(const sBox* box, Cardinal col);
  bool fillBox(psBox box, Cardinal col, Cardinal a);
  bool fillBox(Integer x, Integer y, Integer w, Integer h, Cardinal col, Cardinal a);
  bool fillBox(psBox box, Cardinal col, Cardinal a, fptrPixelPut4core fnPut);
  bool fillBoxNC(const sBox* box, Cardinal col, Cardinal a, fptrPixelPut4core fnPut);

  // ---- Alpha ----
  bool maskImage(psBox box, Cardinal mask, Cardinal data);
  bool setAlphaPart(psBox box, Cardinal val);
  void setAlphaAll(Cardinal val);
  void AlphaClear();
  void clipByAlphaChannel(const TChannel* AChannel, psPos AImagePos, psBox AChannelBox,
                          bool AInvert);

  // ---- Area copies (clipped in place unless named NC) ----
  bool copyArea(const TMTC* src, psPos dpos, psBox sbox);
  bool copyArea(Integer dx, Integer dy, const TMTC* src);
  // The platform image form: the four bytes of each pixel are copied unchanged.
  bool copyArea(const platform::ImageSource& src, psPos dpos, psBox sbox);
  bool copyArea(const TChannel* ch, psPos dpos, psBox sbox);
  bool copyArea(const TChannel* ch, psPos dpos, psBox sbox, Cardinal col, fptrPixelPut4core fnPut);
  void copyAreaNC(const TMTC* src, const sBox* box);
  void copyAreaNC(const TMTC* src, const TPoint* dpos, const sBox* box);
  void CopyWithMask(const TMTC* ASrcImage, const TChannel* AMask, const TPoint* ADstPos,
                    const TPoint* AMaskPos, const sBox* ASrcBox);
  // The block-image form does nothing.
  void CopyWithMask(const TMTC* ASrcImage, const CBlockImage* AMask, const TPoint* ADstPos,
                    const TPoint* AMaskPos, const sBox* ASrcBox, Byte ADefaultValue);
  // One block move; both images have the same size and row order.
  void copyPixels(const TMTC* src);

  // ---- Compositing (TrueCnvsCompose.cpp) ----
  // This image is the source, except in bltWithKey, the mixes and kx11_BltFill, where it is
  // the destination. Members taking psPos/psBox clip the caller's records in place; the
  // mask members clip copies. The mix record is declared in core/mixParam.h.
  using fptrBltLine = void (*)(psBGRA dst, const sBGRA* src, Integer w, Cardinal a);
  void blendToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                 fptrPixelPut4core ABlendFunc) const;
  void blendToExWithPattern(TMTC* ADstImage, const class CPatObj* APattern, Integer AMipmapIndex,
                            psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                            fptrPixelPut4core ABlendFunc) const;
  void blendToExWithMask(TMTC* ADstImage, const TChannel* AMask, const TPoint* ADstPos,
                         const TPoint* AMaskPos, const sBox* ASrcBox, Cardinal AAlpha,
                         fptrPixelPut4core ABlendFunc) const;
  void blendToExWithPatternAndMask(TMTC* ADstImage, const CPatObj* APattern, const TChannel* AMask,
                                   Integer AMipmapIndex, const TPoint* ADstPos,
                                   const TPoint* AMaskPos, const sBox* ASrcBox, Cardinal AAlpha,
                                   fptrPixelPut4core ABlendFunc) const;
  void bltToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
               fptrPixelPut4core ABlendFunc) const;
  void bltToExWithPattern(TMTC* ADstImage, const CPatObj* APattern, Integer AMipmapIndex,
                          psPos ADstPos, psBox ASrcBox, const TPoint* APatternPos, Cardinal AAlpha,
                          fptrPixelPut4core ABlendFunc) const;
  void bltToExWithMask(TMTC* ADstImage, const TChannel* AMask, const TPoint* ADstPos,
                       const TPoint* AMaskPos, const sBox* ASrcBox, Cardinal AAlpha,
                       fptrPixelPut4core ABlendFunc) const;
  void bltToExWithPatternAndMask(TMTC* ADstImage, const CPatObj* APattern, const TChannel* AMask,
                                 Integer AMipmapIndex, const TPoint* ADstPos,
                                 const TPoint* AMaskPos, const sBox* ASrcBox,
                                 const TPoint* APatternPos, Cardinal AAlpha,
                                 fptrPixelPut4core ABlendFunc) const;
  // Answers whether something was left after clipping.
  bool bltPartEx2(TMTC* target, psPos dpos, psBox box, Cardinal alpha,
                  fptrPixelPut4core fnPut) const;
  bool bltPartEx2(TMTC* target, Integer sx, Integer sy, Integer w, Integer h, Integer x, Integer y,
                  Cardinal alpha, fptrPixelPut4core fnPut) const;
  void bltPartEx2NC(TMTC* target, const TPoint* dpos, const sBox* box, Cardinal alpha,
                    fptrPixelPut4core fnPut) const;
  void bltEx(TMTC* dst, psPos dp, psBox sbx, Cardinal a) const;
  void bltEx(TMTC* dst, Integer x, Integer y, Cardinal a) const;
  void BltMulPart(TMTC* target, Integer sx, Integer sy, Integer w, Integer h, Integer x, Integer y,
                  Cardinal alpha) const;
  void BltAddPart(TMTC* target, Integer sx, Integer sy, Integer w, Integer h, Integer x, Integer y,
                  Cardinal alpha) const;
  void BltSubPart(TMTC* target, Integer sx, Integer sy, Integer w, Integer h, Integer x, Integer y,
                  Cardinal alpha) const;
  void BltMul(TMTC* target, Integer x, Integer y, Cardinal alpha) const;
  void BltAdd(TMTC* target, Integer x, Integer y, Cardinal alpha) const;
  void BltSub(TMTC* target, Integer x, Integer y, Cardinal alpha) const;
  void kx11_BltPart(TMTC* dst, Integer sx, Integer sy, Integer w, Integer h, Integer x, Integer y,
                    Byte alpha) const;
  void kx11_BltPart(TMTC* dst, psPos dpos, psBox box, Byte alpha) const;
  void kx11_Blt(TMTC* dst, Integer x, Integer y, Byte alpha) const;
  bool kx11_BltFill(psBox box, Cardinal color, Byte alpha);
  bool kx11_BltFill(Integer x, Integer y, Integer w, Integer h, Cardinal color, Byte alpha);
  void bltPartEx(TMTC* target, Integer sx, Integer sy, Integer w, Integer h, Integer x, Integer y,
                 Cardinal alpha, fptrBltLine fnLine) const;
  bool bltWithKey(const TMTC* src, Integer x, Integer y, Cardinal key, Cardinal alpha);
  bool bltWithKey(const TMTC* src, const TPoint* pos, Cardinal key, Cardinal alpha);
  // False (nothing changed) when sA is 0 or nothing is left after clipping.
  bool mixWith(const TMTC* srcTC, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
               fptrPixelPut4core fnPut);
  bool mixFill(psBox box, Cardinal col, Cardinal dA, Cardinal sA, fptrPixelPut4core fnPut);
  bool mixWithEx(const TMTC* srcTC, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
                 const struct sTCMixParam* mix);
  bool mixFillEx(psBox box, Cardinal col, Cardinal dA, Cardinal sA, const sTCMixParam* mix);
  // AType is a TChannelType (ctBlue .. ctAlpha): the byte merged into the channel as a union.
  bool bltToChannel(TChannel* ADstChannel, const TPoint* ADstPos, const sBox* ASrcBox,
                    Byte AType) const;

  // ---- Extraction into an 8-bit channel ----
  bool pixelsToChannel(TChannel* ch, psPos dpos, psBox box, fptrPixelToByte fn) const;
  bool lumaToChannel(TChannel* ch, psPos dpos, psBox box) const;
  bool lumaToChannel(TChannel* ch) const;

  // ---- Queries ----
  // True when every pixel has alpha 0 (also with no rows).
  bool isTransparent() const;
  // Bounding rectangle of the pixels with alpha != 0; false (R untouched) when there is none.
  bool findRect(psRect R) const;

  // ---- Output ----
  // The pixels as the platform layer sees them (top row first, signed row step); empty when
  // the image is not enabled.
  platform::PixelRows pixelRows() const;
  // Draws the whole image 1:1 with its top-left at (x, y) of dc. Answers the number of rows
  // drawn, 0 when there are no pixels.
  Integer bltDIB(platform::DisplayTarget& dc, Integer x, Integer y) const;

  // ---- Lines and frames ----
  void drawLine(Integer X0, Integer Y0, Integer a0, Integer X1, Integer Y1, Integer a1,
                Cardinal col, fptrPixelPut4core fnPut);
  void drawLine(const TPointF* sp, const TPointF* ep, Integer a0, Integer a1, Cardinal col,
                fptrPixelPut4core fnPut, bool clipping);
  void clippingLine(psFPos AStartPos, psFPos AEndPos) const;
  void clippingLine(psFPos ADstPos, const TPointF* AStartPos, const TPointF* AEndPos) const;
  void drawAALine(Integer X0, Integer Y0, Integer X1, Integer Y1, Cardinal AColor, Integer alpha,
                  fptrPixelPut4core fnPut);
  void drawAALine(Integer X0, Integer Y0, Integer X1, Integer Y1, Cardinal AColor, Integer alpha,
                  fptrPixelPut4core fnPut, const sRect& ARect);
  // The lines from ends[2i] to ends[2i + 1], i < count, each as drawAALine with ARect draws
  // them one after the other (the same pixels), drawn a band of rows at a time.
  void drawAALines(const TPoint* ends, Integer count, Cardinal AColor, Integer alpha,
                   fptrPixelPut4core fnPut, const sRect& ARect);
  void drawLine(Single X1, Single Y1, Single x2, Single y2, Cardinal color, bool antialias);
  void DrawALine(Single X1, Single Y1, Single a1, Single x2, Single y2, Single a2, Cardinal color,
                 bool antialias);
  void frameBox(const sBox* box, Cardinal colTL, Cardinal colBR, Cardinal a,
                fptrPixelPut4core fnPut);
  void frameBox(const sBox* box, Cardinal col, Cardinal a, fptrPixelPut4core fnPut);
  void drawBox(const sBox* box, Cardinal col, Cardinal a);
  void drawBox(Integer x, Integer y, Integer w, Integer h, Cardinal col, Cardinal a);
  void drawBox(const sBox* box, Cardinal colTL, Cardinal colBR, Cardinal a);
  void drawEdge(Cardinal colTL, Cardinal colBR, Cardinal a);
  void drawTextBox(psBox box, Cardinal bg, Cardinal edge, Cardinal a);

  // ---- Circles, check boards, flattening ----
  void drawCircle(const sBox* box, Cardinal col, bool isFill);
  void kx11_DrawCircle(Single mx, Single my, Single R, Cardinal color, Single alpha, bool antialias,
                       bool doSmooth);
  void drawCircle(Single mx, Single my, Single R, Cardinal color, Single alpha, bool antialias,
                  bool doSmooth);
  void exDrawCircle(Single mx, Single my, Single R, Cardinal color, Single alpha, bool antialias,
                    bool doSmooth);
  bool fillCheckBoard(psBox box, const sSize* sz, Cardinal c0, Cardinal c1);
  bool fillCheckBoardEx(psBox box, const sSize* sz, Cardinal c0, Cardinal c1);
  bool mixInvCheckBoard(psRect R, const TPoint* cp, const sSize* sz, Cardinal c0, Cardinal c1);
  bool mixInvFill(psRect R, Cardinal col);

  // ---- Whole-image filters and transforms ----
  bool effectOr(psBox box, Cardinal mask);
  bool effectAnd(psBox box, Cardinal mask);
  bool effectXor(psBox box, Cardinal mask);
  bool effectXorAll(Cardinal mask);
  void FilterOr(Cardinal mask);
  void FilterAnd(Cardinal mask);
  void FilterXor(Cardinal mask);
  void FilterNot();
  bool flipTB(psBox box);
  bool flipLR(psBox box);
  bool rot180(psBox box);
  bool flipTB();
  bool flipLR();
  bool rot180();
  void FilterUpsideDown();
  void FilterMirror();
  // Turns into dst; dst must have the stated size (this size, or width and height exchanged).
  void FilterRotate180(TMTC* dst) const;
  void FilterRotateRight(TMTC* dest) const;
  void FilterRotateLeft(TMTC* dest) const;
  // Reductions of this (larger) image into dest.
  void FilterSmallenHQ(TMTC* dest) const;
  void FilterSmallen(TMTC* dest) const;
  bool FilterSmallenPart(TMTC* dest, Integer dx, Integer dy, Integer dw, Integer dh) const;
  // Nearest-neighbour stretch of sbx of srcTC into dbx of this image.
  bool stretchImage(const TMTC* srcTC, const sBox* dbx, const sBox* sbx);
  // This image turned by rot (radians) and scaled by zoom into box of dest, centred on cp.
  bool BltRotationPart(TMTC* dest, const TPointF* cp, const sBox* box, Single rot,
                       Single zoom) const;
  bool BltRotation(TMTC* dest, const TPointF* cp, Single rot, Single zoom) const;
  // Flattens every pixel that is not opaque over bgCol and makes it opaque.
  void convert32to24(Cardinal bgCol);
};

// The pixel at (x, y) as a pointer to its 32-bit word.
inline Cardinal* rowWords(const TMTC* img, Integer x, Integer y) {
  return reinterpret_cast<Cardinal*>(img->seekPixel(x, y));
}

// False for a nil image; otherwise img->isTransparent().
bool isTransparent(const TMTC* img);

}  // namespace vg
