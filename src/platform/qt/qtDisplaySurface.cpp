/*
 * Moves drawing between raw 32-bit pixel rows and Qt's painter. The drawing context writes into
 * memory it does not own: pixels and lines go straight there, while frames, polygons and text are
 * painted on a temporary image of the touched area that is then copied back. The display targets
 * go the other way, handing their rows to one helper that wraps them in a QImage and paints them
 * onto an image or a painter. Contexts, targets and the rows given out by an image source all
 * refer to storage held elsewhere, which has to outlive them.
 */
#include "platform/qt/qtDisplaySurface.h"

#include "platform/platform.h"
#include "platform/qt/qtText.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vg::platform::qt {
namespace {

// Red sits in the lowest byte and blue in the third, so 0x00FF8000 becomes red 0, green 128, blue
// 255; the top byte is dropped.
QColor fromGdi(Cardinal c) {
  return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

// Paints the source, whose rows may run either way in memory, onto dst of the painter. The
// source is shown as opaque (Format_RGB32 ignores the alpha byte), replacing what was there.
void paintRows(QPainter& p, const PixelRows& src, const QRect& dst) {
  if (src.empty() || dst.isEmpty()) return;
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (src.rowStep > 0) {
    // The image refers to the source rows without copying them, which is enough because it is gone
    // before the call returns.
    const QImage view(src.top, src.width, src.height, qsizetype(src.rowStep), QImage::Format_RGB32);
    p.drawImage(dst, view);
  } else {
    // Lowest address first: the view is upside down, so draw it mirrored.
    const Byte* base = src.top + src.rowStep * (src.height - 1);
    // With three rows and a rowStep of -400, base is top - 800, the last row, and the image steps
    // forward by 400 bytes from there.
    const QImage view(base, src.width, src.height, qsizetype(-src.rowStep), QImage::Format_RGB32);
    // The origin moves to the bottom edge of dst and y is flipped. For a dst at y 10 with height
    // 5, image row 0, the bottom row of the picture, lands on row 14.
    p.translate(dst.x(), dst.y() + dst.height());
    p.scale(1, -1);
    p.drawImage(QRect(0, 0, dst.width(), dst.height()), view);
  }
  p.restore();
}

class QtDrawContext : public DrawContext {
 public:
  explicit QtDrawContext(const PixelRows& px) : m_px(px) {}

  void frameRect(const sRect& r, Cardinal gdiColor) override {
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
    const QRect area(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    paintIn(area, [&](QPainter& p) {
      const QColor c = fromGdi(gdiColor);
      const int w = area.width(), h = area.height();
      // The right and bottom bounds are exclusive: a frame from x 2 to 5 is three pixels wide and
      // its last column is 4.
      p.fillRect(QRect(r.x0, r.y0, w, 1), c);
      p.fillRect(QRect(r.x0, r.y1 - 1, w, 1), c);
      p.fillRect(QRect(r.x0, r.y0, 1, h), c);
      p.fillRect(QRect(r.x1 - 1, r.y0, 1, h), c);
    });
  }

  void polygon(const TPoint* pts, int count, Cardinal gdiColor) override {
    if (count < 2) return;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(pts[i].x, pts[i].y);
    // The pen outlines the shape as well as filling it, so the area gets a pixel of margin on each
    // side; paintIn would cut off anything beyond it.
    paintIn(poly.boundingRect().adjusted(-1, -1, 1, 1), [&](QPainter& p) {
      const QColor c = fromGdi(gdiColor);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(QPen(c, 0));
      p.setBrush(c);
      p.drawPolygon(poly, Qt::OddEvenFill);
    });
  }

  void setPixel(Integer x, Integer y, Cardinal gdiColor) override {
    // line does not clip its points and relies on this test to drop those outside the surface.
    if (x < 0 || y < 0 || x >= m_px.width || y >= m_px.height) return;
    Byte* p = m_px.row(y) + std::ptrdiff_t(x) * 4;
    // Bytes in memory run blue, green, red, alpha, the reverse of the colour argument: red
    // 0x0000FF ends up in p[2].
    p[0] = Byte(gdiColor >> 16);
    p[1] = Byte(gdiColor >> 8);
    p[2] = Byte(gdiColor);
    p[3] = 255;
  }

  void line(TPoint a, TPoint b, Cardinal gdiColor) override {
    // Bresenham from a; the end point itself is not drawn.
    const Integer dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const Integer sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // From (0,0) to (3,1) err starts at 2 and the pixels drawn are (0,0), (1,0) and (2,1). When a
    // equals b nothing is drawn.
    Integer err = dx + dy;
    for (TPoint p = a; p.x != b.x || p.y != b.y;) {
      setPixel(p.x, p.y, gdiColor);
      const Integer e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        p.x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        p.y += sy;
      }
    }
  }

  void setTextColor(Cardinal gdiColor) override { m_textColor = gdiColor; }

  void drawText(const DisplayFont* font, const sRect& r, std::string_view text,
                Cardinal format) override {
    const QRect box(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    const bool clip = (format & kDtNoClip) == 0;
    if (clip && box.isEmpty()) return;
    // Unclipped text may run out of its box on any side, so the whole surface is copied and
    // painted.
    const QRect area = clip ? box : QRect(0, 0, m_px.width, m_px.height);
    paintIn(area, [&](QPainter& p) {
      QFont f = p.font();
      // A null font keeps the painter's default; an empty family or a height of 0 keeps just that
      // part of it.
      if (font != nullptr) {
        if (!font->family.empty()) f.setFamily(QString::fromStdString(font->family));
        if (font->pixelHeight > 0) f.setPixelSize(font->pixelHeight);
        f.setBold(font->bold);
        f.setItalic(font->italic);
      }
      p.setPen(fromGdi(m_textColor));
      drawDtText(p, f, box, QString::fromUtf8(text.data(), qsizetype(text.size())), format);
    });
  }

 private:
  // Paints through a top-down copy of the touched area, so that the toolkit's pixel rules hold
  // as on any image, whichever way the rows run in memory.
  template <class F>
  void paintIn(QRect area, F&& paint) {
    // The row copies below have no bounds checks of their own and depend on this cut to the
    // surface.
    area = area.intersected(QRect(0, 0, m_px.width, m_px.height));
    if (area.isEmpty()) return;
    // The new image has undefined contents; filling it from the surface lets pixels that paint
    // leaves alone return unchanged.
    QImage tmp(area.size(), QImage::Format_RGB32);
    const std::size_t rowBytes = std::size_t(area.width()) * 4;
    for (int y = 0; y < area.height(); ++y) {
      std::memcpy(tmp.scanLine(y), m_px.row(area.y() + y) + std::ptrdiff_t(area.x()) * 4, rowBytes);
    }
    {
      // The inner block ends the painter before the image is read back.
      QPainter p(&tmp);
      // Callers keep using surface coordinates: with the area at (50,20), the point (53,21) falls
      // on (3,1) of the temporary image.
      p.translate(-area.x(), -area.y());
      paint(p);
    }
    for (int y = 0; y < area.height(); ++y) {
      std::memcpy(m_px.row(area.y() + y) + std::ptrdiff_t(area.x()) * 4, tmp.constScanLine(y),
                  rowBytes);
    }
  }

  PixelRows m_px;
  Cardinal m_textColor = 0;  // black, as a fresh device context
};

}  // namespace

std::unique_ptr<DrawContext> makeQtDrawContext(const PixelRows& pixels) {
  // Empty pixels give a null pointer, so the caller has to test the result.
  if (pixels.empty()) return nullptr;
  return std::make_unique<QtDrawContext>(pixels);
}

void installQtDisplaySurface() {
  // Changes one entry of the table in force and puts it back, so the other hooks stay as they
  // were.
  Hooks h = hooks();
  h.createDrawContext = &makeQtDrawContext;
  installHooks(h);
}

QImage toQImage(const PixelRows& pixels) {
  if (pixels.empty()) return QImage();
  QImage img(pixels.width, pixels.height, QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height; ++y) {
    // Goes row by row because the source rows may run upwards in memory or be spaced wider than
    // their pixels.
    std::memcpy(img.scanLine(y), pixels.row(y), std::size_t(pixels.width) * 4);
  }
  return img;
}

sSize QImageTarget::clientSize() const { return {m_image.width(), m_image.height()}; }

void QImageTarget::blit(const PixelRows& src, Integer x, Integer y) {
  // The painter lasts for this call only, since an image can have just one active painter at a
  // time.
  QPainter p(&m_image);
  paintRows(p, src, QRect(x, y, src.width, src.height));
}

void QImageTarget::stretchBlit(const PixelRows& src, Integer x, Integer y, Integer w, Integer h) {
  QPainter p(&m_image);
  paintRows(p, src, QRect(x, y, w, h));
}

void QPainterTarget::blit(const PixelRows& src, Integer x, Integer y) {
  paintRows(m_painter, src, QRect(x, y, src.width, src.height));
}

void QPainterTarget::stretchBlit(const PixelRows& src, Integer x, Integer y, Integer w, Integer h) {
  paintRows(m_painter, src, QRect(x, y, w, h));
}

QImageSource::QImageSource(const QImage& image)
    : m_image(image.convertToFormat(QImage::Format_ARGB32)) {}

PixelRows QImageSource::pixels() const {
  PixelRows r;
  if (m_image.isNull()) return r;
  // constBits does not detach the image, and its data may be shared with the picture passed in, so
  // these rows are for reading only. They last as long as this source does.
  r.top = const_cast<Byte*>(m_image.constBits());
  r.width = m_image.width();
  r.height = m_image.height();
  r.rowStep = m_image.bytesPerLine();
  return r;
}

}  // namespace vg::platform::qt
