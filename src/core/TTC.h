// TTC: the display image. A TMTC whose rows are stored bottom-up (the layout of a
// device-independent bitmap), with a drawing context over its pixels for frames, triangles and
// text, and transfers to windows, paint boxes, device contexts and canvases.
//
// Every TMTC operation works on it unchanged: rows are reached through the row table, whose
// entry y is (height - 1 - y) * width * 4, so row 0 is the top row of the picture.
#pragma once

#include <memory>
#include <string_view>

#include "core/TrueCnvs.h"
#include "platform/displaySurface.h"

namespace vg {

// Raster operations of copy (the GDI ternary codes; bits 16..23 are the truth table).
inline constexpr Cardinal SRCCOPY = 0x00CC0020;
inline constexpr Cardinal SRCPAINT = 0x00EE0086;
inline constexpr Cardinal SRCAND = 0x008800C6;
inline constexpr Cardinal SRCINVERT = 0x00660046;
inline constexpr Cardinal SRCERASE = 0x00440328;
inline constexpr Cardinal NOTSRCCOPY = 0x00330008;
inline constexpr Cardinal NOTSRCERASE = 0x001100A6;
inline constexpr Cardinal DSTINVERT = 0x00550009;
inline constexpr Cardinal BLACKNESS = 0x00000042;
inline constexpr Cardinal WHITENESS = 0x00FF0062;

// The result of the raster operation rop on pattern p, source s and destination d, bit by bit.
Cardinal applyRop3(Cardinal rop, Cardinal p, Cardinal s, Cardinal d);

class TTC : public TMTC {
 public:
  // Empty; the drawing context is made on Resize.
  TTC();
  explicit TTC(bool makeDC);
  TTC(const sSize* sz, bool mk);
  TTC(Integer x, Integer y, bool mk);
  ~TTC() override;

  void initMembers() override;
  // Drops the drawing context, then the pixels and the row table.
  void freeMembers() override;
  // Sizes below 1 become 1. False when the pixel store or the row table cannot be had; the
  // same size again answers true when there are pixels (or the image is 0 x 0) and changes
  // nothing.
  bool Resize(Integer x, Integer y) override;
  using TMTC::Resize;
  // Resize, then every pixel color (also at the same size); the pixels are written once (a new
  // store is not cleared first). False, nothing filled, when Resize would answer false.
  bool ResizeFilled(Integer x, Integer y, Cardinal color);
  // -width: rows run backwards in memory.
  Integer getSkipLineSize() const override;

  // True at once when enabled, with a drawing context wanted, at size (w, h); otherwise starts
  // afresh with a drawing context.
  bool makeDC(Integer w, Integer h);

  // The drawing context (the memory device context), or nullptr.
  platform::DrawContext* DC() const { return m_hDC.get(); }

  // ---- Transfers out (1:1 SRCCOPY unless stretched; nothing without pixels or context) ----
  // Autosize: at (0, 0), 1:1 when the client area is exactly this size, else stretched onto the
  // whole client area (x and y unused). Otherwise 1:1 at (x, y).
  void Flip2HWND(platform::DisplayTarget& hw, Integer x, Integer y, bool Autosize);
  void Flip2PAINTBOX(platform::DisplayTarget& pb, Integer x, Integer y, bool Autosize);
  void Flip2HDC(platform::DisplayTarget& dc, Integer x, Integer y);
  void Flip2Canvas(platform::DisplayTarget& cnvs, Integer x, Integer y);

  // ---- Transfer in: img's whole picture to (x, y) with raster operation rop ----
  void copy(const platform::ImageSource& img, Integer x, Integer y, Cardinal rop);
  void copy(const platform::ImageSource& img, const TPoint* pos, Cardinal rop);

  // ---- Drawing through the context (GDI colours, red in the low byte) ----
  void drawFrame(const sRect* R, Cardinal col);
  void drawFrame(const sBox* box, Cardinal col);
  // The triangle through pos[0], pos[1], pos[2], filled and outlined in color.
  void fillTriangle(const TPoint* pos, Cardinal color);
  // frmt 0 stands for right-aligned, vertically centred, one line, ellipsis at the end.
  void drawText(const platform::DisplayFont* font, const sBox* box, std::string_view str,
                Cardinal frmt);

 private:
  bool flipTo(platform::DisplayTarget& t, Integer x, Integer y, bool Autosize);

  std::unique_ptr<platform::DrawContext> m_hDC;  // over this image's pixels, or nullptr
  bool m_makeDC = true;                          // whether Resize makes the drawing context

  bool resizeTo(Integer x, Integer y, bool clear);
};

}  // namespace vg
