// Qt implementations of the display image's drawing context and display targets.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

#include "platform/displaySurface.h"

namespace vg::platform::qt {

// Puts the Qt drawing context into the hook table (needs a QGuiApplication for text); at
// start-up, like every hook.
void installQtDisplaySurface();
// The drawing context over pixels; what the installed factory makes.
std::unique_ptr<DrawContext> makeQtDrawContext(const PixelRows& pixels);

// A QImage holding a copy of pixels, top row first (Format_ARGB32, bytes as stored).
QImage toQImage(const PixelRows& pixels);

// A canvas: an image that transfers are painted into.
class QImageTarget : public DisplayTarget {
 public:
  explicit QImageTarget(QImage& image) : m_image(image) {}
  sSize clientSize() const override;
  void blit(const PixelRows& src, Integer x, Integer y) override;
  void stretchBlit(const PixelRows& src, Integer x, Integer y, Integer w, Integer h) override;

 private:
  QImage& m_image;
};

// A device context: an active painter (a widget's paint event, a paint box) with its client
// size. The painter's own render hints decide how stretched copies are sampled.
class QPainterTarget : public DisplayTarget {
 public:
  QPainterTarget(QPainter& painter, const QSize& client) : m_painter(painter), m_client(client) {}
  sSize clientSize() const override { return {m_client.width(), m_client.height()}; }
  void blit(const PixelRows& src, Integer x, Integer y) override;
  void stretchBlit(const PixelRows& src, Integer x, Integer y, Integer w, Integer h) override;

 private:
  QPainter& m_painter;
  QSize m_client;
};

// A picture to copy into a display image; holds a 32-bit copy of it.
class QImageSource : public ImageSource {
 public:
  explicit QImageSource(const QImage& image);
  PixelRows pixels() const override;

 private:
  QImage m_image;
};

}  // namespace vg::platform::qt
