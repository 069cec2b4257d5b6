// The display image's link to the window system: a drawing context over an image's own pixels
// (frames, filled polygons, text) and the places an image is shown (windows, paint boxes,
// device contexts, canvases). No toolkit type appears here; the Qt layer implements these.
//
// Colours handed to the drawing context are GDI colour values: 0x00BBGGRR, red in the low byte.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/types.h"

namespace vg::platform {

// 32-bit BGRA pixels as the engine addresses them: the address of the top row's first pixel
// and the signed byte distance from one row to the row below it (negative for bottom-up
// storage). The memory belongs to the image; a view is valid until the image is resized.
struct PixelRows {
  Byte* top = nullptr;
  Integer width = 0;
  Integer height = 0;
  std::ptrdiff_t rowStep = 0;

  bool empty() const { return top == nullptr || width <= 0 || height <= 0; }
  Byte* row(Integer y) const { return top + rowStep * y; }
};

// Text layout bits of drawText (the DT_* values callers store).
inline constexpr Cardinal kDtLeft = 0x0;
inline constexpr Cardinal kDtCenter = 0x1;
inline constexpr Cardinal kDtRight = 0x2;
inline constexpr Cardinal kDtVCenter = 0x4;
inline constexpr Cardinal kDtBottom = 0x8;
inline constexpr Cardinal kDtWordBreak = 0x10;
inline constexpr Cardinal kDtSingleLine = 0x20;
inline constexpr Cardinal kDtNoClip = 0x100;
inline constexpr Cardinal kDtCalcRect = 0x400;  // measure into the rectangle, draw nothing
inline constexpr Cardinal kDtEndEllipsis = 0x8000;

// A font as the callers describe it; nullptr in drawText means the context's default font.
struct DisplayFont {
  std::string family;
  Integer pixelHeight = 0;  // 0: the toolkit's default size
  bool bold = false;
  bool italic = false;
};

// A drawing context over one image's pixels (the memory device context of the display image).
// Pixels it draws are opaque. Nothing is reported; failures are ignored.
class DrawContext {
 public:
  virtual ~DrawContext() = default;
  // One-pixel frame just inside r (x1, y1 exclusive); nothing when r is empty.
  virtual void frameRect(const sRect& r, Cardinal gdiColor) = 0;
  // A polygon filled (alternate rule) and outlined with a one-pixel pen, both in gdiColor.
  virtual void polygon(const TPoint* pts, int count, Cardinal gdiColor) = 0;
  // One pixel (clipped). Contexts that draw no single pixels keep the empty default.
  virtual void setPixel(Integer /*x*/, Integer /*y*/, Cardinal /*gdiColor*/) {}
  // A one-pixel line from a up to, not including, b (clipped), as a GDI pen draws it.
  virtual void line(TPoint /*a*/, TPoint /*b*/, Cardinal /*gdiColor*/) {}
  // The colour text is drawn in; black until set.
  virtual void setTextColor(Cardinal gdiColor) = 0;
  // UTF-8 text laid out in r by the kDt* bits, on a transparent background.
  virtual void drawText(const DisplayFont* font, const sRect& r, std::string_view text,
                        Cardinal format) = 0;
};

// A place an image is copied to: a window's client area, a paint box, a device context or a
// canvas. Copies are SRCCOPY transfers: the alpha byte of the source is ignored.
class DisplayTarget {
 public:
  virtual ~DisplayTarget() = default;
  // The client area's width and height.
  virtual sSize clientSize() const = 0;
  // The whole source, 1:1, with its top-left at (x, y).
  virtual void blit(const PixelRows& src, Integer x, Integer y) = 0;
  // The whole source stretched onto the rectangle (x, y, w, h); the target's own stretch mode
  // (smooth or not) applies.
  virtual void stretchBlit(const PixelRows& src, Integer x, Integer y, Integer w, Integer h) = 0;
};

// An image that can be copied into a display image (a picture control's canvas).
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // Its pixels as 32-bit BGRA words; valid while the source lives and is not changed.
  virtual PixelRows pixels() const = 0;
};

// The drawing context over an image's pixels comes from the hook table's createDrawContext
// (platform/platform.h), which the toolkit layer installs at start-up.
using DrawContextFactory = std::unique_ptr<DrawContext> (*)(const PixelRows& pixels);
// nullptr when no factory is installed or the factory declines.
std::unique_ptr<DrawContext> createDrawContext(const PixelRows& pixels);

}  // namespace vg::platform
