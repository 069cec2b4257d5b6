/*
 * Gives the raster surface its pixel memory, its clipping, its block copies and blends, its output
 * to a painter or image, its text and its one-colour fill. SetSize allocates the QImage and caches
 * its first pixel in FImage; without that pointer the drawing and copying methods answer false and
 * touch nothing. Block transfers first pass their numbers through ClipBlock, which adjusts them in
 * place, and then loop over the surviving rows without bounds checks. Blends meet in blendRows,
 * whether they come from a surface, a raw pixel array or go out to an image. Rectangle fills clip
 * through CalcDrawRect instead, as they have no source to keep in step.
 */
#include "ui/memoryGraphic.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

#include "platform/displaySurface.h"
#include "platform/qt/qtText.h"

namespace vg::ui {

// The six block numbers are changed in place, so on success the caller continues with the clipped
// values; after false they are leftovers. Both origins move together, which keeps each source
// pixel on its destination pixel. With dx = -3, sx = -5 and w = 10, the first step gives dx = 0,
// sx = -2, w = 7 and the source step then gives dx = 2, sx = 0, w = 5.
bool ClipBlock(Integer& dx, Integer& dy, Integer& w, Integer& h, Integer& sx, Integer& sy,
               Integer srcW, Integer srcH, Integer dstW, Integer dstH) {
  if (dx < 0) {
    w += dx;
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    h += dy;
    sy -= dy;
    dy = 0;
  }
  // Tested after the destination step, since that step may already have raised a negative sx.
  // Moving dx here can only increase it, so it stays at 0 or above.
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  // Both origins are non-negative by now, so only the far edges remain. An origin beyond a far
  // edge makes the size zero or negative, which the return turns into false.
  w = std::min({w, dstW - dx, srcW - sx});
  h = std::min({h, dstH - dy, srcH - sy});
  return w >= 1 && h >= 1;
}

namespace {

// The blend of one source pixel: weight source alpha / 255 for the colour, 1 for alpha.
inline void blendPixel(PColor32 d, TColor32 s, TBlendProc blendRGB, TBlendProc blendA) {
  // Matches put at coverage 1. Source alpha 128 weighs about 0.502, so BlendByte takes a channel
  // from 200 towards 100 by -50.2, truncated to -50, and stores 150.
  const Single w = Single(s.a) / 255.0f;
  d->r = blendRGB(d->r, s.r, w);
  d->g = blendRGB(d->g, s.g, w);
  d->b = blendRGB(d->b, s.b, w);
  d->a = blendA(d->a, s.a, 1.0f);
}

// Strides count pixels, not bytes. The caller must have clipped the block to at least 1 x 1,
// because the end pointers are computed from h - 1.
void blendRows(PColor32 dst, Integer dstStride, const TColor32* src, Integer srcStride, Integer w,
               Integer h, TBlendProc blendRGB, TBlendProc blendA) {
  // A copy of colour and alpha between blocks apart is the rows' bytes.
  const auto end = [&](const TColor32* p, Integer stride) {
    return p + std::ptrdiff_t(h - 1) * stride + w;
  };
  // memcpy needs regions that do not overlap, so the shortcut requires one block to end before the
  // other begins. Overlapping copies, possible when a surface is blended onto itself, go on to the
  // general loop at the bottom.
  if (blendRGB == BlendCopy && blendA == BlendCopy &&
      (end(src, srcStride) <= dst || end(dst, dstStride) <= src)) {
    for (Integer y = 0; y < h; ++y) {
      std::memcpy(dst + std::ptrdiff_t(y) * dstStride, src + std::ptrdiff_t(y) * srcStride,
                  std::size_t(w) * sizeof(TColor32));
    }
    return;
  }
  // The blend by the source's alpha that keeps the destination's alpha, with the procedures
  // called directly (the same arithmetic, pixel by pixel in the same order).
  // An opaque source pixel gives its colour exactly (weight 1), a clear one leaves the pixel.
  if (blendRGB == BlendByte && blendA == BlendKeep) {
    for (Integer y = 0; y < h; ++y) {
      PColor32 d = dst + std::ptrdiff_t(y) * dstStride;
      const TColor32* s = src + std::ptrdiff_t(y) * srcStride;
      for (Integer x = 0; x < w; ++x) {
        const TColor32 c = s[x];
        if (c.a == 255) {
          d[x] = {c.b, c.g, c.r, d[x].a};
        } else if (c.a != 0) {
          blendPixel(d + x, c, BlendByte, BlendKeep);
        }
      }
    }
    return;
  }
  for (Integer y = 0; y < h; ++y) {
    PColor32 d = dst + std::ptrdiff_t(y) * dstStride;
    const TColor32* s = src + std::ptrdiff_t(y) * srcStride;
    for (Integer x = 0; x < w; ++x) blendPixel(d + x, s[x], blendRGB, blendA);
  }
}

}  // namespace

// BlendByte truncates towards zero, so the result leans to c0: at t = 0.5, going from 10 to 13
// gives 11 and from 13 to 10 gives 12. t is not clamped and should lie in 0..1.
TColor32 LerpColor32(TColor32 c0, TColor32 c1, Single t) {
  return {BlendByte(c0.b, c1.b, t), BlendByte(c0.g, c1.g, t), BlendByte(c0.r, c1.r, t),
          BlendByte(c0.a, c1.a, t)};
}

TMemoryGraphic::TMemoryGraphic() = default;

// Only remembers the colour; there are no pixels until SetSize is called.
TMemoryGraphic::TMemoryGraphic(TColor32 color) : FColor(color) {}

TMemoryGraphic::TMemoryGraphic(Integer width, Integer height) { SetSize(width, height, false); }

// FColor has to be set before SetSize runs, because SetSize clears the new pixels to it.
TMemoryGraphic::TMemoryGraphic(Integer width, Integer height, TColor32 color) : FColor(color) {
  SetSize(width, height, false);
}

bool TMemoryGraphic::SetSize(Integer width, Integer height, bool /*imageCopy*/) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // FImage is part of the test so that a failed allocation is tried again when the same size is
  // asked for once more.
  if (FImage != nullptr && width == FWidth && height == FHeight) return true;
  // The old pixels are released before the new image is allocated, so the two never take memory
  // together. FImage is nulled with them, as it pointed into that memory.
  m_image = QImage();
  FImage = nullptr;
  QImage image(width, height, QImage::Format_ARGB32);
  // Rows must be exactly width * 4 bytes apart, as the pixel addressing assumes.
  if (!image.isNull() && image.bytesPerLine() == qsizetype(width) * 4) {
    m_image = std::move(image);
    // The image was moved, not shared, so bits() does not detach into a copy. The cached pointer
    // holds only while m_image keeps this buffer.
    FImage = reinterpret_cast<PColor32>(m_image.bits());
  }
  // The size is stored even when allocation failed, and before Clear, which fills by FWidth and
  // FHeight. Without pixels Clear does nothing.
  FWidth = width;
  FHeight = height;
  Clear();
  return FImage != nullptr;
}

// The other side is raised to 1 by SetSize if it is still 0: SetWidth(50) on a surface never sized
// gives 50 x 1.
void TMemoryGraphic::SetWidth(Integer value) {
  if (value != FWidth) SetSize(value, FHeight, false);
}

void TMemoryGraphic::SetHeight(Integer value) {
  if (value != FHeight) SetSize(FWidth, value, false);
}

bool TMemoryGraphic::Clear() {
  return FillRectangle(TRect{0, 0, FWidth, FHeight}, FColor, BlendCopy, BlendCopy);
}

// Coordinates outside are clamped to the nearest edge pixel, so x = -5 reads column 0, whereas
// SetPixel ignores such points.
TColor32 TMemoryGraphic::GetPixel(Integer x, Integer y) const {
  if (!GetPrepared()) return {};
  return *Seek(std::clamp(x, 0, FWidth - 1), std::clamp(y, 0, FHeight - 1));
}

void TMemoryGraphic::SetPixel(Integer x, Integer y, TColor32 color) {
  if (GetContains(x, y)) *Seek(x, y) = color;
}

// On a surface 100 wide, sx = -10 with sw = 30 gives dx = 0, dw = 20, and sx = 90 gives dw = 10.
// When nothing remains the outputs may already have been overwritten.
bool TMemoryGraphic::CalcDrawRect(Integer& dx, Integer& dy, Integer& dw, Integer& dh, Integer sx,
                                  Integer sy, Integer sw, Integer sh) const {
  if (!GetPrepared()) return false;
  dx = sx;
  dy = sy;
  dw = sw;
  dh = sh;
  if (dx < 0) {
    dw += dx;
    dx = 0;
  }
  if (dy < 0) {
    dh += dy;
    dy = 0;
  }
  dw = std::min(dw, FWidth - dx);
  dh = std::min(dh, FHeight - dy);
  return dw >= 1 && dh >= 1;
}

// The right and bottom edges are exclusive, so an empty or reversed rectangle has no positive size
// and gives false.
bool TMemoryGraphic::CalcDrawRect(Integer& dx, Integer& dy, Integer& dw, Integer& dh,
                                  const TRect& r) const {
  return CalcDrawRect(dx, dy, dw, dh, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
}

// Works in locals, so dRect is untouched on false and may be the same object as sRect.
bool TMemoryGraphic::CalcDrawRect(TRect& dRect, const TRect& sRect) const {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, sRect)) return false;
  dRect = TRect{dx, dy, dx + dw, dy + dh};
  return true;
}

// The corners may come in either order. The larger coordinate is excluded, so two points on one
// row or column give false.
bool TMemoryGraphic::CalcDrawRect(Integer& dx, Integer& dy, Integer& dw, Integer& dh, TPoint p0,
                                  TPoint p1) const {
  return CalcDrawRect(dx, dy, dw, dh, std::min(p0.x, p1.x), std::min(p0.y, p1.y),
                      std::abs(p1.x - p0.x), std::abs(p1.y - p0.y));
}

// sMaxW serves as both the source's width and its row stride, so src must be packed without
// padding. memcpy requires src to lie apart from the rows written.
bool TMemoryGraphic::Copy(Integer dx, Integer dy, Integer w, Integer h, const TColor32* src,
                          Integer sx, Integer sy, Integer sMaxW, Integer sMaxH) {
  if (!GetPrepared() || src == nullptr) return false;
  if (!ClipBlock(dx, dy, w, h, sx, sy, sMaxW, sMaxH, FWidth, FHeight)) return false;
  for (Integer y = 0; y < h; ++y) {
    std::memcpy(Seek(dx, dy + y), src + sx + std::ptrdiff_t(sy + y) * sMaxW, std::size_t(w) * 4);
  }
  return true;
}

bool TMemoryGraphic::CopyTo(PColor32 dst, Integer dx, Integer dy, Integer w, Integer h,
                            Integer dMaxW, Integer dMaxH, Integer sx, Integer sy) const {
  if (!GetPrepared() || dst == nullptr) return false;
  if (!ClipBlock(dx, dy, w, h, sx, sy, FWidth, FHeight, dMaxW, dMaxH)) return false;
  for (Integer y = 0; y < h; ++y) {
    std::memcpy(dst + dx + std::ptrdiff_t(dy + y) * dMaxW, Seek(sx, sy + y), std::size_t(w) * 4);
  }
  return true;
}

bool TMemoryGraphic::blendBlock(Integer dx, Integer dy, Integer w, Integer h, const TColor32* src,
                                Integer sx, Integer sy, Integer sMaxW, Integer sMaxH,
                                TBlendProc blendRGB, TBlendProc blendA) {
  if (!GetPrepared() || src == nullptr) return false;
  if (!ClipBlock(dx, dy, w, h, sx, sy, sMaxW, sMaxH, FWidth, FHeight)) return false;
  blendRows(Seek(dx, dy), FWidth, src + sx + std::ptrdiff_t(sy) * sMaxW, sMaxW, w, h, blendRGB,
            blendA);
  return true;
}

bool TMemoryGraphic::BlendImage(Integer dx, Integer dy, Integer w, Integer h,
                                const TMemoryGraphic& src, Integer sx, Integer sy,
                                TBlendProc blendRGB, TBlendProc blendA) {
  if (!src.GetPrepared()) return false;
  return blendBlock(dx, dy, w, h, src.FImage, sx, sy, src.FWidth, src.FHeight, blendRGB, blendA);
}

bool TMemoryGraphic::BlendImage(Integer dx, Integer dy, Integer w, Integer h, const TColor32* src,
                                Integer sx, Integer sy, Integer sMaxW, Integer sMaxH,
                                TBlendProc blendRGB, TBlendProc blendA) {
  return blendBlock(dx, dy, w, h, src, sx, sy, sMaxW, sMaxH, blendRGB, blendA);
}

// The QImage is a view of the surface's own memory: the full row stride lets it start at any
// pixel, and it is used only within this call. A negative dx or dy is still cut at 0 by ClipBlock,
// in the painter's logical coordinates.
bool TMemoryGraphic::Draw(QPainter& painter, Integer dx, Integer dy, Integer w, Integer h,
                          Integer sx, Integer sy) const {
  if (!GetPrepared() || !painter.isActive()) return false;
  // The painter's device is as large as the caller draws; only the source bounds clip here.
  if (!ClipBlock(dx, dy, w, h, sx, sy, FWidth, FHeight, 1 << 30, 1 << 30)) return false;
  // Format_RGB32 ignores the alpha byte: the pixels show as stored.
  const QImage view(reinterpret_cast<const uchar*>(Seek(sx, sy)), w, h, qsizetype(FWidth) * 4,
                    QImage::Format_RGB32);
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // On a screen of a higher pixel ratio each pixel covers whole device pixels of its colour.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QPoint(dx, dy), view);
  painter.restore();
  return true;
}

// The two blend procedures are ignored; the painter combines by the stored straight alpha, which
// is why the view is ARGB32 here.
bool TMemoryGraphic::Draw(QPainter& painter, Integer dx, Integer dy, Integer w, Integer h,
                          Integer sx, Integer sy, TBlendProc, TBlendProc) const {
  if (!GetPrepared() || !painter.isActive()) return false;
  if (!ClipBlock(dx, dy, w, h, sx, sy, FWidth, FHeight, 1 << 30, 1 << 30)) return false;
  const QImage view(reinterpret_cast<const uchar*>(Seek(sx, sy)), w, h, qsizetype(FWidth) * 4,
                    QImage::Format_ARGB32);
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QPoint(dx, dy), view);
  painter.restore();
  return true;
}

bool TMemoryGraphic::Draw(QImage& target, Integer dx, Integer dy, Integer w, Integer h, Integer sx,
                          Integer sy, TBlendProc blendRGB, TBlendProc blendA) const {
  if (!GetPrepared() || target.isNull() || target.format() != QImage::Format_ARGB32) return false;
  const Integer tw = target.width(), th = target.height();
  if (!ClipBlock(dx, dy, w, h, sx, sy, FWidth, FHeight, tw, th)) return false;
  const Integer stride = Integer(target.bytesPerLine() / 4);
  // bits() detaches a shared image first, so other copies of target keep their pixels.
  auto* base = reinterpret_cast<PColor32>(target.bits());
  blendRows(base + dx + std::ptrdiff_t(dy) * stride, stride, Seek(sx, sy), FWidth, w, h, blendRGB,
            blendA);
  return true;
}

bool TMemoryGraphic::DrawText(const QString& str, TRect& rect, const QFont& font, TColor32 color,
                              Cardinal dtFormat) {
  if (!GetPrepared()) return false;
  const QRect box(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
  if (dtFormat & platform::kDtCalcRect) {
    const QRect used = platform::qt::measureDtText(font, box, str, dtFormat);
    // Built from left + width because QRect's right() is one less than the exclusive edge that
    // TRect holds.
    rect = TRect{used.left(), used.top(), used.left() + used.width(), used.top() + used.height()};
    return true;
  }
  // The text is drawn as on a device that ignores alpha: over the opaque colours of a copy of
  // the touched area, whose alpha bytes are then 255 inside rect and as they were outside it.
  const bool clip = (dtFormat & platform::kDtNoClip) == 0;
  const QRect area =
      (clip ? box : QRect(0, 0, FWidth, FHeight)).intersected(QRect(0, 0, FWidth, FHeight));
  if (area.isEmpty()) return false;
  QImage tmp(area.size(), QImage::Format_RGB32);
  if (tmp.isNull()) return false;
  for (Integer y = 0; y < area.height(); ++y) {
    auto* t = reinterpret_cast<PColor32>(tmp.scanLine(y));
    const TColor32* s = Seek(area.x(), area.y() + y);
    for (Integer x = 0; x < area.width(); ++x) t[x] = TColor32{s[x].b, s[x].g, s[x].r, 255};
  }
  {
    // The inner scope ends the painter before the rows are read back.
    QPainter p(&tmp);
    // Lets box stay in surface coordinates: with area at (10, 20), that surface point lands on (0,
    // 0) of tmp.
    p.translate(-area.x(), -area.y());
    p.setPen(QColor(color.r, color.g, color.b));
    platform::qt::drawDtText(p, font, box, str, dtFormat);
  }
  const QRect opaque = box.intersected(area);
  for (Integer y = 0; y < area.height(); ++y) {
    const auto* t = reinterpret_cast<const TColor32*>(tmp.constScanLine(y));
    PColor32 d = Seek(area.x(), area.y() + y);
    // The columns of this row inside rect (none when the row is outside it).
    const bool rowInside =
        !opaque.isEmpty() && area.y() + y >= opaque.top() && area.y() + y <= opaque.bottom();
    const Integer x0 = rowInside ? opaque.left() - area.x() : 0;
    // right() is inclusive, hence the + 1: a rect from 5 to 25 with area at 0 gives columns 5 up
    // to, not including, 25. Rows outside get 0 and 0, which no column satisfies.
    const Integer x1 = rowInside ? opaque.right() + 1 - area.x() : 0;
    for (Integer x = 0; x < area.width(); ++x) {
      const bool inside = x >= x0 && x < x1;
      // Colour is written back for the whole area; pixels the text missed get their own colour
      // again, since tmp started as a copy.
      d[x] = TColor32{t[x].b, t[x].g, t[x].r, inside ? Byte(255) : d[x].a};
    }
  }
  return true;
}

bool TMemoryGraphic::FillRectangle(const TRect& r, TColor32 color, TBlendProc blendRGB,
                                   TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, r)) return false;
  // A copy of colour and alpha puts the colour itself.
  if (blendRGB == BlendCopy && blendA == BlendCopy) {
    for (Integer y = dy; y < dy + dh; ++y) std::fill_n(Seek(dx, y), dw, color);
    return true;
  }
  for (Integer y = dy; y < dy + dh; ++y) {
    PColor32 p = Seek(dx, y);
    // Coverage is 1, so the weight is the colour's alpha / 255 alone.
    for (Integer x = 0; x < dw; ++x) put(p + x, color, 1.0f, blendRGB, blendA);
  }
  return true;
}

}  // namespace vg::ui
