// The loupe followed per pen sample while a stroke is painted at 25 %, with the window's merge
// thread compositing each sample's box meanwhile: the loupe composites its own box of the
// full-size merged image under the document's composite lock (run in the ThreadSanitizer build,
// where an unguarded write is reported); the recomposited box shows the stroke.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventProcs.h"
#include "toolpalette/paletteWindowTest.h"
#include "ui/loupeControl.h"
#include "view/viewGeometry.h"

namespace vg {
namespace {

// The main window as the input side asks it for the stroke: the palette's.
class TStrokeMain : public IInputMainWindow {
 public:
  explicit TStrokeMain(TToolForm* f) : F(f) {}
  TStroke* stroke() const override { return F->stroke(); }

 private:
  TToolForm* F;
};

class LoupeStressTest : public tptest::PaletteWindowTest {};

TEST_F(LoupeStressTest, LoupeUpdatesPerPenSampleDuringAStrokeAtAQuarter) {
  attach(512, 512);
  TStrokeMain main(form);
  window->input().setMainWindow(&main);
  window->input().updateEventProcs(false);
  window->ChangeZoom(9000, false, true);
  ASSERT_NE(window->GetImageIndex(), 0);
  ui::TLoupeControl* loupe = form->Loupe();
  loupe->setGeometry(0, 0, 96, 96);
  loupe->SetMagnification(1.0f);
  const TViewGeometry& g = window->geometry();
  bool stroked = false, dark = false;
  for (Integer s = 0; s < 4; ++s) {
    const Integer y = 100 + s * 100;
    const TPoint a = g.PaperPos2ViewPos(TPoint{40, y}, 0);
    window->input().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
    for (Integer x = 44; x <= 470; x += 6) {
      const TPoint v = g.PaperPos2ViewPos(TPoint{x, y + (x % 24) - 12}, 0);
      window->input().FormMouseMove(ssLeft, v.x, v.y);
      stroked = stroked || window->FStroking;
      form->UpdateLoupeView(TPoint{x, y}, true);
      // Half way through the last stroke the loupe looks back at its start: the box it
      // composited again shows the stroke's pixels.
      if (s == 3 && x == 260) {
        // The loupe's own image is read: the palette is not shown, so a grab of the loupe
        // would paint nothing and show whatever its pixmap held.
        form->UpdateLoupeView(TPoint{100, y}, false);
        const TMTC& shown = loupe->Image();
        for (Integer py = 0; py < shown.Height() && !dark; ++py)
          for (Integer px = 0; px < shown.Width() && !dark; ++px)
            dark = qGray(QRgb(shown.getColor(px, py))) < 60;
      }
    }
    const TPoint b = g.PaperPos2ViewPos(TPoint{470, y}, 0);
    window->input().FormMouseUp(mbLeft, ssLeft, b.x, b.y);
  }
  EXPECT_TRUE(stroked);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!window->getDoneMerge(0) && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(dark);
  window->input().setMainWindow(nullptr);
}

}  // namespace
}  // namespace vg
