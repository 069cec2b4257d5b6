#include "ui/listScrollBar.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace vg::ui {

namespace {

constexpr QStyle::SubControls kGrooveParts =
    QStyle::SC_ScrollBarGroove | QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage;

TListScrollBar::SGrooveLook grooveLookOf(const QStyleOptionSlider& o) {
  TListScrollBar::SGrooveLook k;
  k.width = o.rect.width();
  k.height = o.rect.height();
  k.state = int(o.state);
  k.subControls = int(o.subControls & kGrooveParts);
  k.activeSubControls = int(o.activeSubControls);
  k.palette = o.palette.cacheKey();
  k.orientation = int(o.orientation);
  k.direction = int(o.direction);
  k.upsideDown = o.upsideDown;
  k.atMinimum = o.sliderValue == o.minimum;
  k.atMaximum = o.sliderValue == o.maximum;
  return k;
}

// Draws a TListScrollBar as the application's style does, the groove from its picture.
class TListScrollStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    const auto* owner = dynamic_cast<const TListScrollBar*>(widget);
    if (control != CC_ScrollBar || bar == nullptr || owner == nullptr ||
        !(bar->subControls & SC_ScrollBarGroove) || !drawsAsCopied(*painter) ||
        !grooveReady(*bar, owner->GroovePicture(), widget)) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    painter->drawImage(bar->rect.topLeft(), owner->GroovePicture().image);
    QStyleOptionSlider rest = *bar;
    rest.subControls &= ~kGrooveParts;
    if (rest.subControls != SC_None)
      QProxyStyle::drawComplexControl(control, &rest, painter, widget);
  }

 private:
  // A copied picture gives the pixels the style would draw only through a painter that moves
  // by whole pixels and draws opaquely.
  static bool drawsAsCopied(const QPainter& p) {
    const QTransform t = p.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == qRound(t.dx()) &&
           t.dy() == qRound(t.dy()) && p.opacity() == 1.0 &&
           p.compositionMode() == QPainter::CompositionMode_SourceOver;
  }

  // Brings the groove's picture up to the bar's look; false when it has none (not opaque).
  bool grooveReady(const QStyleOptionSlider& bar, TListScrollBar::SGroovePicture& pic,
                   const QWidget* widget) const {
    const TListScrollBar::SGrooveLook look = grooveLookOf(bar);
    if (pic.drawn && pic.look == look) return !pic.image.isNull();
    pic.look = look;
    pic.drawn = true;
    ++pic.draws;
    QImage groove(bar.rect.size(), QImage::Format_ARGB32_Premultiplied);
    groove.fill(Qt::transparent);
    {
      QPainter gp(&groove);
      QStyleOptionSlider o = bar;
      o.rect.moveTo(0, 0);
      o.subControls &= kGrooveParts;
      QProxyStyle::drawComplexControl(CC_ScrollBar, &o, &gp, widget);
    }
    bool opaque = true;
    for (int y = 0; y < groove.height() && opaque; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(groove.constScanLine(y));
      for (int x = 0; x < groove.width(); ++x) {
        if (qAlpha(row[x]) != 255) {
          opaque = false;
          break;
        }
      }
    }
    // Opaque premultiplied pixels are the same bytes in RGB32, which the raster engine copies
    // onto 32-bit targets without blending.
    pic.image = opaque ? groove.convertToFormat(QImage::Format_RGB32) : QImage();
    return opaque;
  }
};

QStyle* listScrollStyle() {
  static QStyle* const style =
      new TListScrollStyle(QStyleFactory::create(QApplication::style()->name()));
  return style;
}

}  // namespace

TListScrollBar::TListScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setStyle(listScrollStyle());
}

}  // namespace vg::ui
