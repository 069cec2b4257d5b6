// The lists' scroll bar draws its groove from a picture: every look of the bar (values along the
// range and at its ends, enabled or not, hovered or pressed parts, target formats, scaled
// painters) gives the bytes the application's style draws, and the groove is drawn again only
// when its look changes.
#include "ui/listScrollBar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleOptionSlider>

#include <vector>

#include "uiTestApp.h"

namespace vg::ui {
namespace {

// initStyleOption is protected in QScrollBar.
class TOpenListBar : public TListScrollBar {
 public:
  using QScrollBar::initStyleOption;
  using TListScrollBar::TListScrollBar;
};

class ListScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override { test::uiApp(); }

  // The bar as a widget painted into an image of the format, over a coloured ground.
  static QImage rendered(QScrollBar& bar, QImage::Format format, qreal scale = 1) {
    QImage out(QSize(bar.width(), bar.height()) * scale, format);
    out.fill(QColor(18, 52, 86));
    QPainter p(&out);
    p.scale(scale, scale);
    bar.render(&p);
    return out;
  }

  static void sizeBoth(QScrollBar& a, QScrollBar& b, int height, int maximum, int page) {
    for (QScrollBar* bar : {&a, &b}) {
      bar->resize(14, height);
      bar->setRange(0, maximum);
      bar->setPageStep(page);
    }
  }
};

TEST_F(ListScrollBarTest, PaintsTheBytesOfTheApplicationsStyle) {
  TListScrollBar ours(nullptr);
  QScrollBar plain(Qt::Vertical);
  struct Case {
    int height, maximum, page;
  };
  const Case cases[] = {{596, 9960, 40}, {596, 100, 40}, {300, 20, 10}, {120, 0, 1}, {40, 50, 5}};
  for (const Case& c : cases) {
    sizeBoth(ours, plain, c.height, c.maximum, c.page);
    std::vector<int> values{0, 1, c.maximum / 2, c.maximum - 1, c.maximum};
    for (bool enabled : {true, false}) {
      ours.setEnabled(enabled);
      plain.setEnabled(enabled);
      for (int v : values) {
        ours.setValue(v);
        plain.setValue(v);
        for (QImage::Format f :
             {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
          EXPECT_EQ(rendered(ours, f), rendered(plain, f))
              << "height " << c.height << " maximum " << c.maximum << " value " << v << " enabled "
              << enabled << " format " << f;
        }
      }
    }
  }
  // A scaled painter (a high-density screen) draws the whole bar through the style.
  sizeBoth(ours, plain, 596, 9960, 40);
  ours.setValue(300);
  plain.setValue(300);
  EXPECT_EQ(rendered(ours, QImage::Format_ARGB32_Premultiplied, 2),
            rendered(plain, QImage::Format_ARGB32_Premultiplied, 2));
}

TEST_F(ListScrollBarTest, HoveredAndPressedPartsLookAsTheStyleDrawsThem) {
  TOpenListBar bar(nullptr);
  bar.resize(14, 596);
  bar.setRange(0, 9960);
  bar.setPageStep(40);
  using S = QStyle;
  const S::SubControls parts[] = {S::SC_None,
                                  S::SC_ScrollBarSlider,
                                  S::SC_ScrollBarSubLine,
                                  S::SC_ScrollBarAddLine,
                                  S::SC_ScrollBarAddPage,
                                  S::SC_ScrollBarGroove};
  for (int v : {0, 4000, 9960}) {
    bar.setValue(v);
    for (S::SubControls active : parts) {
      for (S::State extra :
           {S::State(S::State_None), S::State(S::State_Sunken), S::State(S::State_MouseOver)}) {
        QStyleOptionSlider o;
        bar.initStyleOption(&o);
        o.subControls = S::SC_All;
        o.activeSubControls = active;
        o.state |= extra;
        QImage a(14, 596, QImage::Format_ARGB32_Premultiplied), b = a;
        a.fill(QColor(200, 10, 10));
        b.fill(QColor(200, 10, 10));
        QPainter pa(&a), pb(&b);
        bar.style()->drawComplexControl(S::CC_ScrollBar, &o, &pa, &bar);
        QApplication::style()->drawComplexControl(S::CC_ScrollBar, &o, &pb, &bar);
        pa.end();
        pb.end();
        EXPECT_EQ(a, b) << "value " << v << " active " << int(active) << " state " << int(extra);
      }
    }
  }
}

TEST_F(ListScrollBarTest, TheGrooveIsDrawnAgainOnlyWhenItsLookChanges) {
  TListScrollBar bar(nullptr);
  bar.resize(14, 596);
  bar.setRange(0, 9960);
  bar.setPageStep(40);
  const auto& pic = bar.GroovePicture();
  bar.setValue(100);
  rendered(bar, QImage::Format_ARGB32_Premultiplied);
  ASSERT_EQ(pic.draws, 1);
  ASSERT_FALSE(pic.image.isNull()) << "the style's groove is opaque";
  for (int v = 101; v < 300; v += 7) {
    bar.setValue(v);
    rendered(bar, QImage::Format_ARGB32);
  }
  EXPECT_EQ(pic.draws, 1) << "scrolling keeps the groove";
  bar.setValue(9960);
  rendered(bar, QImage::Format_ARGB32);
  EXPECT_EQ(pic.draws, 2) << "the end of the range may look otherwise";
  bar.setEnabled(false);
  rendered(bar, QImage::Format_ARGB32);
  EXPECT_EQ(pic.draws, 3);
  bar.resize(14, 300);
  rendered(bar, QImage::Format_ARGB32);
  EXPECT_EQ(pic.draws, 4);
}

}  // namespace
}  // namespace vg::ui
