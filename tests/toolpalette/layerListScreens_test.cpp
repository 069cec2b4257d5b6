// Offscreen pictures of the layer list, checked by eye once and then held as golden images
// (VG_UPDATE_GOLDEN=1 writes them anew): the four row types over one stack of sets, masks,
// tones, clipping, locks and a multi-selection; a drag with its drop frame and insertion
// marker; the disabled list.
#include <QPainter>

#include "layerListTest.h"
#include "ui/goldenImage.h"

namespace vg {
namespace {

using namespace ui;
using tptest::LayerListTest;

class LayerScreens : public LayerListTest {
 protected:
  // A square of colour c at (x, y) of side s in the layer's image.
  void paint(Integer i, Integer x, Integer y, Integer s, Cardinal c) {
    CLayerData* ld = paper().getLayer(i);
    for (Integer v = y; v < y + s; ++v) {
      for (Integer u = x; u < x + s; ++u) ld->Image()->setPixel(u, v, c);
    }
    ld->updateMipmapCaches(false);
    ld->updatePreview();
  }
  // L0 (locked), a (clipped, 50 %, multiply), set S (green) of m (disabled mask), t (tone),
  // and an inner set B (blue, locked) of x (alpha locked); "wide" on top, twice as wide.
  void stack() {
    paper().getLayer(0)->setCaption("Paper");
    paint(0, 0, 0, 48, 0xFFF0E0C0u);
    paper().getLayer(0)->setLocked(true);
    add(1, "a");
    paint(1, 8, 8, 24, 0xFFC03030u);
    paper().getLayer(1)->ChangeUnderLyrClip(true);
    paper().getLayer(1)->setOpacity(128);
    paper().EventLayerMode(1, LM_MUL, false);
    const Integer s = set(2, "S");  // 2 <, 3 >S
    add(3, "m");
    paint(3, 20, 4, 30, 0xFF2060C0u);
    ASSERT_TRUE(paper().EventLayerMaskCreate(3, lmHide, false));
    paper().getLayer(3)->SetLayerMaskEnabled(false);
    paper().getLayer(3)->UpdateMaskPreview();
    add(4, "t");
    paint(4, 30, 20, 20, 0xFF30A040u);
    paper().getLayer(4)->makeDefaultTone();
    paper().getLayer(4)->SetEffectTone(true);
    const Integer b = set(5, "B");  // 5 <, 6 >B
    add(6, "x");
    paint(6, 4, 30, 14, 0xFF804090u);
    paper().getLayer(6)->setMaskProtected(true);
    (void)s;
    (void)b;
    CLayerData* setS = paper().getLayer(8);
    CLayerData* setB = paper().getLayer(7);
    ASSERT_EQ(setS->LayerType(), ltSetEnd);
    ASSERT_EQ(setB->LayerType(), ltSetEnd);
    setS->SetSheetColor(lscGreen, 0);
    setB->SetSheetColor(lscBlue, 0);
    setB->setLocked(true);
    const Integer w = add(9, "wide", 128, 48);
    paint(w, 0, 10, 40, 0xFF202020u);
    paper().EventLayerActive(paper().FlowImage(), 3, emLayerImage);
    paper().selectLayer(6);
    refresh();
  }
};

QImage sideBySide(const std::vector<QImage>& shots) {
  int w = 0, h = 0;
  for (const QImage& s : shots) {
    w += s.width() + 4;
    h = std::max(h, s.height());
  }
  QImage out(w, h, QImage::Format_ARGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  int x = 0;
  for (const QImage& s : shots) {
    p.drawImage(x, 0, s);
    x += s.width() + 4;
  }
  return out;
}

TEST_F(LayerScreens, FourTypes) {
  stack();
  ASSERT_EQ(shape(), "Paper a < m t < x >B >S wide");
  std::vector<QImage> shots;
  for (TListViewType t : {lvListS, lvListM, lvListL, lvText}) {
    list->SetListType(t);
    list->SetBounds(0, 0, 230, 470);
    list->DrawItems(true);
    shots.push_back(list->grab().toImage());
  }
  test::expectGolden(sideBySide(shots), "layer_list_types.png");
}

TEST_F(LayerScreens, DragFeedbackAndDisabled) {
  stack();
  list->SetBounds(0, 0, 230, 300);
  std::vector<QImage> shots;
  // "x" dragged over the lower part of the set S row: a drop frame.
  QTest::mousePress(list, Qt::LeftButton, {}, body(2));
  bool accept = false;
  const Integer sRow = 6;
  ASSERT_EQ(list->GetItemName(sRow), QStringLiteral("S"));
  const TRect rs = list->GetItemRect(sRow);
  list->DragOver(list, 150, 2 + rs.y1 - 4, dsDragEnter, accept);
  list->DragOver(list, 150, 2 + rs.y1 - 4, dsDragMove, accept);
  list->DrawItems(true);
  shots.push_back(list->grab().toImage());
  // Over the upper half of "Paper": an insertion marker above it.
  const TRect ra = list->GetItemRect(0);
  list->DragOver(list, 150, 2 + ra.y0 + 3, dsDragMove, accept);
  list->DrawItems(true);
  shots.push_back(list->grab().toImage());
  list->DragOver(list, 150, 2 + ra.y0 + 3, dsDragLeave, accept);
  QTest::mouseRelease(list, Qt::LeftButton, {}, body(2));
  list->setEnabled(false);
  list->DrawItems(true);
  shots.push_back(list->grab().toImage());
  test::expectGolden(sideBySide(shots), "layer_list_drag_disabled.png");
}

}  // namespace
}  // namespace vg
