// Offscreen pictures of the document-bound lists, checked by eye once and then held as golden
// images (VG_UPDATE_GOLDEN=1 writes them anew): the ruler list in both layouts and the
// saved-selection list.
#include <QPainter>

#include "layers/maskData.h"
#include "toolpalette/maskListView.h"
#include "toolpalette/rulerListView.h"
#include "toolpalette/toolpaletteTest.h"
#include "ui/goldenImage.h"

namespace vg {
namespace {

using namespace ui;

class ListScreens : public tptest::PaneListTest {};

// The pictures side by side on one sheet.
QImage sheet(std::initializer_list<QWidget*> widgets) {
  int w = 0, h = 0;
  for (QWidget* x : widgets) {
    w += x->width() + 4;
    h = std::max(h, x->height());
  }
  QImage out(w, h, QImage::Format_ARGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  int x = 0;
  for (QWidget* v : widgets) {
    p.drawPixmap(x, 0, v->grab());
    x += v->width() + 4;
  }
  return out;
}

TEST_F(ListScreens, RulerAndMaskLists) {
  const TListViewCommandTypes commands{lvcSelect, lvcMove, lvcDrag, lvcDrop, lvcEditDialog};
  TRulerListView rulers, icons;
  for (TRulerListView* r : {&rulers, &icons}) {
    r->SetBounds(0, 0, 180, 220);
    r->SetSupportCommand(commands);
    r->SetUseSelectPreview(false);
    r->show();
    r->Attach(&window());
  }
  icons.SetListType(lvIconM);
  paper().getRulerData(1)->setVisible(false);
  rulers.SetSelectIndex(2);
  icons.SetSelectIndex(2);

  CMaskMngr& masks = *paper().__getMaskMngr();
  for (Integer i = 0; i < 3; ++i) {
    auto md = std::make_unique<CMaskData>(i, 64, 48);
    sBox box{8 * i, 4 * i, 24 + 8 * i, 20 + 8 * i};
    md->Image()->fillArea(&box, 255);
    md->updateMipmap();
    md->setCaption(u"Selection " + std::u16string(1, char16_t(u'A' + i)));
    while (masks.getMaskCount() <= i) masks.insertMask(masks.getMaskCount());
    CMaskData* m = md.get();
    masks.replaceAt(i, std::move(md));
    masks.renumberIndex();
    masks.updatePreview(m);
  }
  masks.insertMask(3);  // a selection without an image
  masks.setCurIndex(1);
  TMaskListView maskList;
  maskList.SetBounds(0, 0, 180, 220);
  maskList.SetSupportCommand(commands);
  maskList.show();
  maskList.Attach(&window());
  for (TkXListView* v : std::initializer_list<TkXListView*>{&rulers, &icons, &maskList}) {
    v->DrawItems(true);
  }
  test::expectGolden(sheet({&rulers, &icons, &maskList}), "ruler_mask_lists.png");
}

}  // namespace
}  // namespace vg
