// One drag step of each colour picker kind in each of its spaces at 300 x 300 and 600 x 600:
// the mouse move through the value setter, the redrawn background and the paint into an
// off-screen image; per kind the drag that redraws the costly part of the background, and
// for the plane, the disc and the ring's area also the drag that keeps it. Beside it, the same area
// filled pixel by pixel through QColor's own HSV and HSL conversions. Goals: a step within 4 ms at
// 600 x 600 (a quarter of a 16 ms frame), and no slower than the QColor fill of the picker's area.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <string>

#include "ui/appearanceManager.h"
#include "ui/colorPicker.h"
#include "ui/hueCirclePicker.h"
#include "ui/theme.h"

namespace {

using namespace vg;
using namespace vg::ui;

QWidget& host() {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "colorPicker_bench";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
    SetThemeColor32();
    CreateAppearanceManager();
  }
  static QWidget* w = [] {
    auto* h = new QWidget;
    h->resize(700, 700);
    h->show();
    return h;
  }();
  return *w;
}

void mouse(QWidget* w, QEvent::Type type, int x, int y) {
  QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// The part a drag runs on. The plane's bar, the disc's bar and the ring change the component
// the costly part of the background (plane, disc, area) is drawn at, so each of their steps
// redraws it; a drag on the plane, the disc or the area keeps it and redraws the bar alone.
enum Part { kPlane, kBar, kRing, kArea };

TCustomColorPicker* newPicker(int kind) {
  switch (kind) {
    case 1:
      return new TSliderColorPicker(&host());
    case 2:
      return new TTriangleColorPicker(&host());
    case 3:
      return new TCircleColorPicker(&host());
    default:
      return new TColorPicker(&host());
  }
}

// Where the drag starts, in client coordinates, and whether it runs across (x) or down (y).
QPoint startOf(TCustomColorPicker* p, int kind, Part part, bool& across) {
  const TPoint m = p->Margin();
  across = false;
  if (kind == 1) {  // the first slider, dragged along
    across = true;
    const TRect r = static_cast<TSliderColorPicker*>(p)->BarRect(0);
    return {(r.x0 + r.x1) / 3, r.y0 + 2};
  }
  if (kind == 2) {
    auto* t = static_cast<TTriangleColorPicker*>(p);
    const int c = t->PictureSize() / 2;
    if (part == kRing) {
      across = true;
      return {m.x + c, m.y + t->RingWidth() / 2};  // the ring's top, dragged along it
    }
    const TRect a = t->AreaRect();
    return {m.x + (a.x0 + a.x1) / 2 - 10, m.y + (a.y0 + a.y1) / 2};
  }
  const TRect bar = kind == 0 ? static_cast<TColorPicker*>(p)->BarRect()
                              : static_cast<TCircleColorPicker*>(p)->BarRect();
  const TRect plane = kind == 0 ? static_cast<TColorPicker*>(p)->SquareRect()
                                : static_cast<TCircleColorPicker*>(p)->CircleRect();
  if (part == kBar) return {m.x + (bar.x0 + bar.x1) / 2, m.y + (bar.y0 + bar.y1) / 3};
  return {m.x + plane.x0 + RectWidth(plane) * 3 / 10, m.y + plane.y0 + RectHeight(plane) * 4 / 10};
}

void BM_DragStep(benchmark::State& state, int kind, TColorPickerSpace space, Part part) {
  const int n = int(state.range(0));
  TCustomColorPicker* p = newPicker(kind);
  p->SetColorSpace(space);
  p->SetBounds(0, 0, n, n);
  p->SetColors(RGBToPickerValue({0.8f, 0.4f, 0.2f}));
  p->show();
  QImage out(n, n, QImage::Format_RGB32);
  bool across = false;
  const QPoint at = startOf(p, kind, part, across);
  int changes = 0;
  p->SetOnChange([&changes](QObject*) { ++changes; });
  mouse(p, QEvent::MouseButtonPress, at.x(), at.y());
  changes = 0;
  int i = 0;
  for (auto _ : state) {
    const int d = (i++ & 1) ? 3 : -3;
    const bool diagonal = part == kPlane || part == kArea;
    mouse(p, QEvent::MouseMove, at.x() + (across || diagonal ? d : 0), at.y() + (across ? 0 : d));
    p->render(&out);
    benchmark::DoNotOptimize(out.constBits());
  }
  mouse(p, QEvent::MouseButtonRelease, at.x(), at.y());
  if (changes < int(state.iterations())) state.SkipWithError("a drag step changed nothing");
  delete p;
}

void BM_QColorFill(benchmark::State& state, bool hsv) {
  const int n = int(state.range(0));
  QImage img(n, n, QImage::Format_RGB32);
  for (auto _ : state) {
    for (int y = 0; y < n; ++y) {
      auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
      const float v = 1.0f - float(y) / float(n - 1);
      for (int x = 0; x < n; ++x) {
        const float s = float(x) / float(n - 1);
        row[x] = (hsv ? QColor::fromHsvF(0.05f, s, v) : QColor::fromHslF(0.05f, s, v)).rgb();
      }
    }
    benchmark::DoNotOptimize(img.constBits());
  }
}

const bool kRegistered = [] {
  struct Kind {
    int kind;
    TColorPickerSpace space;
    Part part;
    const char* name;
  };
  const Kind kinds[] = {
      {0, cpRGB, kBar, "plane/RGB/bar"},      {0, cpGRB, kBar, "plane/GRB/bar"},
      {0, cpBRG, kBar, "plane/BRG/bar"},      {0, cpHSV, kBar, "plane/HSV/bar"},
      {0, cpSHV, kBar, "plane/SHV/bar"},      {0, cpVHS, kBar, "plane/VHS/bar"},
      {0, cpHSL, kBar, "plane/HSL/bar"},      {0, cpSHL, kBar, "plane/SHL/bar"},
      {0, cpLHS, kBar, "plane/LHS/bar"},      {0, cpHSV, kPlane, "plane/HSV/square"},
      {0, cpRGB, kPlane, "plane/RGB/square"}, {1, cpRGB, kBar, "slider/RGB"},
      {1, cpHSV, kBar, "slider/HSV"},         {1, cpHSL, kBar, "slider/HSL"},
      {2, cpHSV, kRing, "ring/HSV/ring"},     {2, cpHSL, kRing, "ring/HSL/ring"},
      {2, cpHSV, kArea, "ring/HSV/area"},     {2, cpHSL, kArea, "ring/HSL/area"},
      {3, cpSHV, kBar, "disc/SHV/bar"},       {3, cpVHS, kBar, "disc/VHS/bar"},
      {3, cpSHL, kBar, "disc/SHL/bar"},       {3, cpLHS, kBar, "disc/LHS/bar"},
      {3, cpSHV, kPlane, "disc/SHV/disc"},    {3, cpLHS, kPlane, "disc/LHS/disc"}};
  for (const Kind& k : kinds) {
    benchmark::RegisterBenchmark((std::string("BM_DragStep/") + k.name).c_str(), BM_DragStep,
                                 k.kind, k.space, k.part)
        ->Arg(300)
        ->Arg(600)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_QColorFill/HSV", BM_QColorFill, true)
      ->Arg(300)
      ->Arg(600)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_QColorFill/HSL", BM_QColorFill, false)
      ->Arg(300)
      ->Arg(600)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
