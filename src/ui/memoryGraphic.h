// The off-screen surface every custom control paints into before the result is copied to the
// window: a 32-bit straight-alpha BGRA raster (a QImage of Format_ARGB32, rows top-down, no
// padding), its blend rule, block copies and blends, text, and the drawing primitives
// (rectangles, gradients, triangles, anti-aliased lines, circles, ellipses and colour ramps).
//
// The blend rule shared by every primitive: a pixel touched with colour C and coverage k gets
// red, green and blue through BlendRGB(channel, C.channel, C.a / 255 * k) and alpha through
// BlendA(alpha, C.a, k). Pixels with coverage 0 or less are not touched. Primitives clip to the
// surface, never read or write outside it, and answer whether they drew anything.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <vector>

#include "base/types.h"
#include "ui/color32.h"

class QPainter;

namespace vg::ui {

struct TPointSingle {
  Single x = 0, y = 0;
};

enum TAppearanceDirection { adTopBottom, adBottomTop, adLeftRight, adRightLeft };
inline bool reversed(TAppearanceDirection dir) { return dir == adBottomTop || dir == adRightLeft; }
inline bool alongColumns(TAppearanceDirection dir) {
  return dir == adLeftRight || dir == adRightLeft;
}

// One colour channel: background byte, foreground byte, weight 0..1.
using TBlendProc = Byte (*)(Byte bg, Byte fg, Single a);
// A fall-off curve 0..1 to 0..1.
using TMapProc = Single (*)(Single a);

// clang-format off
inline Byte BlendKeep(Byte bg, Byte, Single) { return bg; }
inline Byte BlendCopy(Byte, Byte fg, Single) { return fg; }
inline Byte BlendByte(Byte bg, Byte fg, Single a) {
  return Byte(Integer(bg) + Integer(Single(Integer(fg) - Integer(bg)) * a));
}
inline Byte BlendMultiply(Byte bg, Byte fg, Single a) {
  return BlendByte(bg, Byte(mul255(bg, fg)), a);
}
// clang-format on

// Both procs copy the foreground: a pixel so blended takes the colour's bytes whatever the
// weight, which lets the fills store whole pixels.
inline bool IsCopyBlend(TBlendProc blendRGB, TBlendProc blendA) {
  return blendRGB == &BlendCopy && blendA == &BlendCopy;
}

// A toolkit colour 0x00BBGGRR (red in the low byte) as TColor32.
constexpr TColor32 ColorToColor32(Cardinal color, Byte alpha = 255) {
  return {Byte(color >> 16), Byte(color >> 8), Byte(color), alpha};
}
// Exchanges the lowest and third bytes and clears the top byte (TColor32 <-> COLORREF).
constexpr Cardinal SwapRedBlue(Cardinal c) {
  return (c & 0x0000FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}
// The same, keeping the top byte.
constexpr Cardinal Color32SwapKeepAlpha(Cardinal c) {
  return (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}
TColor32 LerpColor32(TColor32 c0, TColor32 c1, Single t);

// The colour fills (the hue, saturation and value planes, the wheels and the ring, the
// four-corner gradient) find the hue steps and ramps of a row or a wheel once and store whole
// pixels where the blend copies; with plain true they compute every pixel on its own through
// the blend procs instead, as the tests that compare the two ask. The pixels are the same.
void UsePlainColorFills(bool plain);
bool PlainColorFills();

// The clipping of every block transfer: destination origin (dx, dy) and size (w, h), source
// origin (sx, sy), source and destination sizes. A negative destination origin moves the
// source origin and shrinks the block, and conversely; then the block is limited by both
// sizes. False when nothing remains.
bool ClipBlock(Integer& dx, Integer& dy, Integer& w, Integer& h, Integer& sx, Integer& sy,
               Integer srcW, Integer srcH, Integer dstW, Integer dstH);

// The weights of a gradient ellipse over the box (x, y, w, h) of a surface, row by row.
struct TEllipseWeights {
  Integer x = 0, y = 0, w = 0, h = 0;
  std::vector<Single> k;
};

// Shapes a ramp value T by Map: 1 at T = 0 or when Flat or Add reaches 1; Flat is the part that
// stays at full density, Add a floor under the result.
Single ApplyMapProc(TMapProc map, Single t, Single flat, Single add);

class TMemoryGraphic {
 public:
  TMemoryGraphic();
  explicit TMemoryGraphic(TColor32 color);
  TMemoryGraphic(Integer width, Integer height);
  TMemoryGraphic(Integer width, Integer height, TColor32 color);
  virtual ~TMemoryGraphic() = default;
  TMemoryGraphic(const TMemoryGraphic&) = delete;
  TMemoryGraphic& operator=(const TMemoryGraphic&) = delete;

  // --- life cycle and state
  // Sizes below 1 become 1; the same size keeps the pixels, another one clears to Color.
  // ImageCopy is accepted and ignored. False when the pixels cannot be had.
  bool SetSize(Integer width, Integer height, bool imageCopy = false);
  void SetWidth(Integer value);
  void SetHeight(Integer value);
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  TColor32 Color() const { return FColor; }
  void SetColor(TColor32 color) { FColor = color; }
  bool Clear();
  bool GetPrepared() const { return FImage != nullptr && FWidth > 0 && FHeight > 0; }
  bool Prepared() const { return GetPrepared(); }
  bool GetContains(Integer x, Integer y) const {
    return GetPrepared() && x >= 0 && x < FWidth && y >= 0 && y < FHeight;
  }
  // The surface's pixels as an image sharing its memory (null when not prepared). Painting on
  // it is painting on the surface; it must not be resized or assigned.
  QImage& Image() { return m_image; }
  const QImage& Image() const { return m_image; }

  // --- pixel access
  PColor32 Seek(Integer x, Integer y) const { return FImage + x + y * FWidth; }
  TColor32 GetPixel(Integer x, Integer y) const;
  void SetPixel(Integer x, Integer y, TColor32 color);
  PColor32 GetScanLine(Integer row) const { return GetContains(0, row) ? Seek(0, row) : nullptr; }

  // --- clipping
  bool CalcDrawRect(Integer& dx, Integer& dy, Integer& dw, Integer& dh, Integer sx, Integer sy,
                    Integer sw, Integer sh) const;
  bool CalcDrawRect(Integer& dx, Integer& dy, Integer& dw, Integer& dh, const TRect& r) const;
  bool CalcDrawRect(TRect& dRect, const TRect& sRect) const;
  bool CalcDrawRect(Integer& dx, Integer& dy, Integer& dw, Integer& dh, TPoint p0, TPoint p1) const;

  // --- block transfer
  bool Copy(Integer dx, Integer dy, Integer w, Integer h, const TColor32* src, Integer sx,
            Integer sy, Integer sMaxW, Integer sMaxH);
  bool CopyTo(PColor32 dst, Integer dx, Integer dy, Integer w, Integer h, Integer dMaxW,
              Integer dMaxH, Integer sx, Integer sy) const;
  bool BlendImage(Integer dx, Integer dy, Integer w, Integer h, const TMemoryGraphic& src,
                  Integer sx, Integer sy, TBlendProc blendRGB, TBlendProc blendA);
  bool BlendImage(Integer dx, Integer dy, Integer w, Integer h, const TColor32* src, Integer sx,
                  Integer sy, Integer sMaxW, Integer sMaxH, TBlendProc blendRGB, TBlendProc blendA);

  // --- output
  // Copies the block to (dx, dy) of the painter's device as an opaque picture: alpha plays no
  // part, so a surface cleared with alpha 0 still shows its colour.
  bool Draw(QPainter& painter, Integer dx, Integer dy, Integer w, Integer h, Integer sx,
            Integer sy) const;
  // Blends the block over a window: a source-over by alpha (a screen cannot be read back).
  bool Draw(QPainter& painter, Integer dx, Integer dy, Integer w, Integer h, Integer sx, Integer sy,
            TBlendProc blendRGB, TBlendProc blendA) const;
  // Blends the block into an image of Format_ARGB32 exactly as BlendImage does.
  bool Draw(QImage& target, Integer dx, Integer dy, Integer w, Integer h, Integer sx, Integer sy,
            TBlendProc blendRGB, TBlendProc blendA) const;

  // --- text
  // With kDtCalcRect: measures into rect and draws nothing. Otherwise draws the text opaque in
  // color's red, green and blue, leaves rect as it was, and sets the alpha of every pixel of
  // rect to 255.
  bool DrawText(const QString& str, TRect& rect, const QFont& font, TColor32 color,
                Cardinal dtFormat);

  // --- rectangles, frames, gradients, triangles
  bool FillRectangle(const TRect& r, TColor32 color, TBlendProc blendRGB, TBlendProc blendA);
  bool FillRectangle(const TRect& r, TColor32 c0, TColor32 c1, TAppearanceDirection dir,
                     TBlendProc blendRGB, TBlendProc blendA);
  bool FillRectangle(const TRect& r, TColor32 c0, TColor32 c1, TColor32 c2, TColor32 c3,
                     TBlendProc blendRGB, TBlendProc blendA);
  bool FillCheckBoard(const TRect& r, sSize cell, TColor32 col1, TColor32 col2, TBlendProc blendRGB,
                      TBlendProc blendA);
  bool DrawRectangle(const TRect& r, Integer edgeWidth, TColor32 color, TBlendProc blendRGB,
                     TBlendProc blendA);
  bool DrawRectangle(const TRect& r, Integer edgeWidth, TColor32 cTopLeft, TColor32 cBottomRight,
                     TBlendProc blendRGB, TBlendProc blendA);
  bool DrawRectangle(const TRect& r, Integer edgeWidth, TColor32 cLeft, TColor32 cTop,
                     TColor32 cRight, TColor32 cBottom, TBlendProc blendRGB, TBlendProc blendA);
  bool DrawRoundRectangle(const TRect& r, Integer edgeWidth, TColor32 color, TBlendProc blendRGB,
                          TBlendProc blendA);
  bool FillIsoscelesTriangle(const TRect& r, TColor32 color, TAppearanceDirection direction,
                             TBlendProc blendRGB, TBlendProc blendA);
  bool FillIsoscelesTriangle(const TRect& r, TColor32 c0, TColor32 c1, TColor32 c2,
                             TAppearanceDirection direction, TBlendProc blendRGB,
                             TBlendProc blendA);

  // --- lines, circles, ellipses
  bool DrawLine(TPointSingle pos0, TPointSingle pos1, TColor32 color, TBlendProc blendRGB,
                TBlendProc blendA);
  bool DrawPolyLine(const TPointSingle* pos, Integer count, TColor32 color, TBlendProc blendRGB,
                    TBlendProc blendA);
  bool FillCircle(TPointSingle center, Single radius, TColor32 color, TBlendProc blendRGB,
                  TBlendProc blendA);
  bool FillCircle(TPoint pos, Integer diameter, TColor32 color, TBlendProc blendRGB,
                  TBlendProc blendA);
  bool DrawCircle(TPoint pos, Integer diameter, Integer edgeWidth, TColor32 color,
                  TBlendProc blendRGB, TBlendProc blendA);
  bool FillEllipse(TPointSingle center, TPointSingle radius, Single radian, TColor32 color,
                   TBlendProc blendRGB, TBlendProc blendA);
  bool FillEllipse(TPointSingle center, TPointSingle radius, Single minRad, Single radian,
                   TColor32 col1, TColor32 col2, TBlendProc blendRGB, TBlendProc blendA);
  bool GradientEllipse(TPointSingle center, TPointSingle radius, Single radian, TColor32 color,
                       TMapProc map, Single flat, Single add, TBlendProc blendRGB,
                       TBlendProc blendA);
  // GradientEllipse in two steps, for surfaces of one size that take the same ellipse: the
  // weight of every pixel of its box (0 where nothing is drawn; false where GradientEllipse
  // draws nothing), then the colour blended by those weights.
  bool GradientEllipseWeights(TPointSingle center, TPointSingle radius, Single radian, TMapProc map,
                              Single flat, Single add, TEllipseWeights& weights) const;
  void PutWeights(const TEllipseWeights& weights, TColor32 color, TBlendProc blendRGB,
                  TBlendProc blendA);

  // --- colour ramps, planes and wheels (HSV when hsv, else HSL with V the lightness; D is the
  // density of the whole fill; H in radians)
  bool FillHueRectangle(const TRect& r, Single h, Single s, Single v, Single d,
                        TAppearanceDirection dir, TBlendProc blendRGB, TBlendProc blendA, bool hsv);
  bool FillSaturationRectangle(const TRect& r, Single h, Single v, Single d,
                               TAppearanceDirection dir, TBlendProc blendRGB, TBlendProc blendA,
                               bool hsv);
  bool FillValueRectangle(const TRect& r, Single h, Single s, Single d, TAppearanceDirection dir,
                          TBlendProc blendRGB, TBlendProc blendA, bool hsv);
  bool FillHueValueRectangle(const TRect& r, Single h, Single s, Single d,
                             TAppearanceDirection dirH, TAppearanceDirection dirV,
                             TBlendProc blendRGB, TBlendProc blendA, bool hsv);
  bool FillHueSaturationRectangle(const TRect& r, Single h, Single v, Single d,
                                  TAppearanceDirection dirH, TAppearanceDirection dirS,
                                  TBlendProc blendRGB, TBlendProc blendA, bool hsv);
  bool FillSaturationValueRectangle(const TRect& r, Single h, Single d, TAppearanceDirection dirS,
                                    TAppearanceDirection dirV, TBlendProc blendRGB,
                                    TBlendProc blendA, bool hsv);
  bool FillHueCircle(TPoint pos, Integer diameter, Single h, Single s, Single v, Single d,
                     TBlendProc blendRGB, TBlendProc blendA, bool hsv);
  bool FillHueSaturationCircle(TPoint pos, Integer diameter, Single h, Single v, Single d,
                               TBlendProc blendRGB, TBlendProc blendA, bool hsv);
  bool FillHueValueCircle(TPoint pos, Integer diameter, Single h, Single s, Single d,
                          TBlendProc blendRGB, TBlendProc blendA, bool hsv);
  bool DrawHueCircle(TPoint pos, Integer diameter, Integer edgeWidth, Single h, Single s, Single v,
                     Single d, TBlendProc blendRGB, TBlendProc blendA, bool hsv);

  // --- tabs (drawn with the appearance manager's tab images; see appearanceManager.h)
  bool DrawTabImage(const QString& str, TRect& rect, Cardinal dtFormat, bool active);

 private:
  // The blend rule for one pixel with coverage k.
  static void put(PColor32 p, TColor32 c, Single k, TBlendProc blendRGB, TBlendProc blendA) {
    const Single w = Single(c.a) / 255.0f * k;
    p->r = blendRGB(p->r, c.r, w);
    p->g = blendRGB(p->g, c.g, w);
    p->b = blendRGB(p->b, c.b, w);
    p->a = blendA(p->a, c.a, k);
  }
  bool blendBlock(Integer dx, Integer dy, Integer w, Integer h, const TColor32* src, Integer sx,
                  Integer sy, Integer sMaxW, Integer sMaxH, TBlendProc blendRGB, TBlendProc blendA);
  bool drawBands(const TRect& r, Integer edgeWidth, TColor32 cLeft, TColor32 cTop, TColor32 cRight,
                 TColor32 cBottom, TBlendProc blendRGB, TBlendProc blendA);
  bool clipSquare(TPoint pos, Integer diameter, Integer& dx, Integer& dy, Integer& n) const;
  bool clipEllipseBox(TPointSingle center, Single e, Integer& dx, Integer& dy, Integer& dw,
                      Integer& dh) const;
  template <class ColorAt>
  bool fillPlane(const TRect& r, Single d, TBlendProc blendRGB, TBlendProc blendA,
                 ColorAt&& colorAt);
  template <class Coverage, class ColorAt>
  bool fillWheel(TPoint pos, Integer diameter, Single d, TBlendProc blendRGB, TBlendProc blendA,
                 Coverage&& coverage, ColorAt&& colorAt);

  QImage m_image;
  PColor32 FImage = nullptr;
  Integer FWidth = 0;
  Integer FHeight = 0;
  TColor32 FColor = TColor32::fromBgra(0x00FFFFFF);
};

}  // namespace vg::ui
