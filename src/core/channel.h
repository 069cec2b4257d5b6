// TChannel: the plain 8-bit raster (masks, selections, coverage, flow alpha). One byte per
// pixel, 0 = empty, 255 = full; rows packed bottom-up (row 0, the top, is last in memory).
// Drawing, edge, inflate and flip operations are implemented in channelDraw.cpp and
// channelEdge.cpp; the free drawing helpers are declared in core/channelDraw.h.
#pragma once

#include <filesystem>

#include "core/dibCore.h"

namespace vg {

// Byte index of a component inside a B, G, R, A pixel.
enum TChannelType : Byte { ctBlue = 0, ctGreen = 1, ctRed = 2, ctAlpha = 3 };

// Callback of modifyEdge: the byte and whether it lies on the edge of its shape.
using fptrModifyPixel1 = void (*)(PByte dst, bool edge);

class TChannel : public CDibCore {
 public:
  TChannel() = default;
  // Constructs and resizes; the result of the resize is not examined (test isEnable).
  TChannel(Integer x, Integer y);
  explicit TChannel(const sSize* sz);
  // A copy of src's pixels (only when the resize succeeds).
  explicit TChannel(const TChannel& src);
  TChannel& operator=(const TChannel&) = delete;
  ~TChannel() override = default;

  // Replaces the pixels with x * y zero bytes. Answers false (and leaves the channel not
  // enabled) when the size is negative or too large to hold; a zero size answers true.
  bool Resize(Integer x, Integer y) override;
  using CDibCore::Resize;
  Cardinal getImageDataBytes() const override;
  Cardinal getPixelBytes() const override { return 1; }
  Integer getSkipLineSize() const override { return -m_dwWidth; }
  void* seek(Integer x, Integer y) const override { return m_pBuffer + m_pTable[y] + x; }

  // Typed forms of seek.
  PByte at(Integer x, Integer y) const { return m_pBuffer + m_pTable[y] + x; }
  PByte seekCheck(Integer x, Integer y) const;
  PByte seekUnsafe(Integer x, Integer y) const;
  bool inside(Integer x, Integer y) const {
    return x >= 0 && x < m_dwWidth && y >= 0 && y < m_dwHeight;
  }

  Cardinal getColor(Integer x, Integer y) const { return *at(x, y); }
  // The byte with x and y clamped into the channel.
  Cardinal PixelGet(Integer x, Integer y) const;
  Byte GetColorSafety(Integer AX, Integer AY, Byte ADefault) const;
  Byte GetBilinerValue(Single AX, Single AY, Byte ADefault) const;
  bool setColor(Integer x, Integer y, Cardinal col, Cardinal a);

  void PixelFill(Byte color);
  bool Blt(TChannel* target, Integer dx, Integer dy) const;
  bool BltPart(TChannel* target, psPos dpos, psBox box) const;
  bool fillBox(psBox box, Cardinal alpha);
  bool fillBox(Integer x, Integer y, Integer w, Integer h, Cardinal alpha);
  bool effectXor(psBox box, Cardinal mask);
  bool effectXorAll(Cardinal mask);
  bool bltEx(const TChannel* src, psPos dpos, psBox box, fptrMixPixel1 fnPut);
  bool fillEx(psBox box, Cardinal a, fptrMixPixel1 fnPut);
  bool findRect(psRect r) const;
  // Writes an 8-bit grey BMP file; false when the file cannot be written.
  bool save(const std::filesystem::path& path, Integer dpi) const;

  // --- Drawing (channelDraw.cpp) ---
  void DrawCircle8(Single mx, Single my, Single r, Byte color, Single alpha, bool antialias,
                   bool ifAboveOnly);
  void exDrawCircle8(Single mx, Single my, Single r, Byte color, Single alpha, bool antialias,
                     bool ifAboveOnly);
  void kx11_DrawCircle(Single mx, Single my, Single r, Byte color, Single alpha, bool ifAboveOnly,
                       bool doSmooth);
  void kx11_PixelPut(Integer x, Integer y, Byte color, Byte alpha);
  void kx61DrawAntiXLine(Single x1, Single x2, Integer y, Byte color, Single alpha,
                         bool ifAboveOnly);
  void kx61DrawAntiYLine(Single y1, Single y2, Integer x, Byte color, Single alpha,
                         bool ifAboveOnly);
  void exDrawAntiXLine(Single mx, Single my, Single r, Byte color, Single alpha, bool ifAboveOnly);
  void exDrawAntiYLine(Single mx, Single my, Single r, Byte color, Single alpha, bool ifAboveOnly);
  // Fills the closed point list p[0..num-1] (p[num-1] repeats p[0]) with 255 in maximum mode.
  // Consecutive repeated points are removed from p in place.
  void DrawPolyRect(TPoint* p, Integer num);
  // Closes the list (p[num] := p[0]; p must have room for num + 1 points) and fills it.
  void DrawPolygon(TPoint* p, Integer num);
  void DrawNLine(Single x1, Single y1, Single x2, Single y2, Single n, Byte color);
  void drawPattern(Single ofsX, Single ofsY, Single w, Single h, Single pitX, Single pitY,
                   Single r);

  // --- Edges, inflation and mirrors (channelEdge.cpp) ---
  bool modifyEdge(psBox box, fptrModifyPixel1 fnModify);
  void makeInflate(Byte vIn, Byte vEdge);
  void makeInflateNA(Byte vIn);
  void makeInflateAA(Byte vIn);
  void flipLR();
  void flipLR(TRect r);
  void flipTB();
  void flipTB(TRect r);
  void rot180();
  void rot180(TRect r);
};

// A channel that exists and holds pixels.
inline bool validChannel(const TChannel* c) {
  return c != nullptr && c->isEnable() && c->Width() > 0 && c->Height() > 0;
}

// Writes w x h grey bytes as an 8-bit BMP with a grey palette. `bottom` is the first byte of the
// bottom row and `step` the byte distance to the row above it. False when the file cannot be
// created or written.
bool saveGray8Bmp(const std::filesystem::path& path, Integer dpi, sSize size, const Byte* bottom,
                  Integer step);

}  // namespace vg
