// Screenshots of the material lists and their popups, checked once by eye and kept as goldens.
#include <gtest/gtest.h>

#include <QPainter>

#include <functional>
#include <vector>

#include "materialListTest.h"
#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "materialui/penNibListView.h"
#include "materialui/presetPopupForm.h"
#include "materialui/swatchListView.h"
#include "materialui/toneListView.h"
#include "ui/goldenImage.h"

namespace vg::ui {
namespace {

// Pictures side by side in rows, on a grey ground.
class Sheet {
 public:
  void add(const QImage& image) { row_.push_back(image); }
  // Closes the row being filled. Calling it with no picture added would still give an empty row,
  // which takes up the 4-pixel gap in the sheet.
  void newRow() {
    rows_.push_back(row_);
    row_.clear();
  }
  QImage image() {
    // Closes a row that is still open, so a caller may leave out the last newRow().
    if (!row_.empty()) newRow();
    int w = 0, h = 0;
    // First pass: measures the sheet. Each picture counts its width plus a gap of 4, the widest
    // row sets the width, and each row adds its tallest picture plus 4. Two pictures of 150 by 96
    // in one row give 308 by 100.
    for (const auto& r : rows_) {
      int rw = 0, rh = 0;
      for (const QImage& i : r) rw += i.width() + 4, rh = std::max(rh, i.height());
      w = std::max(w, rw);
      h += rh + 4;
    }
    // The extra 4 is the left and top margin; the gaps counted above already cover the right and
    // bottom, so the example becomes 312 by 104.
    QImage sheet(w + 4, h + 4, QImage::Format_ARGB32);
    sheet.fill(QColor(90, 90, 90));
    QPainter p(&sheet);
    int y = 4;
    // Second pass: places the pictures with the same gaps as the measuring pass. The two must stay
    // in step, or pictures would be cut off at the edge of the sheet.
    for (const auto& r : rows_) {
      int x = 4, rh = 0;
      for (const QImage& i : r) {
        p.drawImage(x, y, i);
        x += i.width() + 4;
        rh = std::max(rh, i.height());
      }
      y += rh + 4;
    }
    return sheet;
  }

 private:
  std::vector<QImage> row_;
  std::vector<std::vector<QImage>> rows_;
};

class MaterialScreens : public mltest::MaterialListTest {
 protected:
  // The list in each layout, then with a drag over item 1 from another list of its kind.
  void shoot(Sheet& sheet, TkXListView& list, TkXListView& other,
             std::initializer_list<TListViewType> layouts) {
    list.SetSupportCommand({lvcSelect, lvcDrag, lvcDrop, lvcEditDialog});
    list.SetBounds(0, 0, 150, 96);
    list.show();
    m_host.show();
    // Item 2 is selected in every picture, so the selection does not coincide with the drag mark
    // on item 1.
    list.SelectItem(2, true);
    for (TListViewType t : layouts) {
      list.SetListType(t);
      // Redrawn before the grab, so that the picture shows the layout just set.
      list.DrawItems(true);
      sheet.add(list.grab().toImage());
    }
    bool accept = false;
    // Asked for after the last layout was set, because an item's rectangle depends on the layout;
    // the drag picture is therefore always in the last one passed in.
    const TRect r = list.GetItemRect(1);
    // Item rectangles count from the list's inner area, so its origin is added to get widget
    // coordinates. The further 2 pixels put the point inside the item and off its border.
    list.DragOver(&other, list.InnerRect().x0 + r.x0 + 2, list.InnerRect().y0 + r.y0 + 2,
                  dsDragMove, accept);
    list.DrawItems(true);
    sheet.add(list.grab().toImage());
    // Ends the drag once the picture is taken, so the list does not keep its drag mark.
    list.DragOver(&other, 0, 0, dsDragLeave, accept);
    sheet.newRow();
  }
};

TEST_F(MaterialScreens, ListsInTheirLayouts) {
  Sheet sheet;
  // Here and below the set is declared before its lists, so that the lists, destroyed first, never
  // outlast the set they are attached to.
  CPenShapeMngr nibs;
  mltest::fillNibs(nibs, {2, 5, 9, 14, 40, 80});
  TPenNibListView nibList(&m_host), nibOther(&m_host);
  nibList.Attach(&nibs);
  nibOther.Attach(&nibs);
  shoot(sheet, nibList, nibOther, {lvIconM, lvIconL, lvListM});

  CPenMethodMngr brushes;
  ASSERT_TRUE(brushes.makeDefault());
  TPenMethodListView brushList(&m_host), brushOther(&m_host);
  brushList.Attach(&brushes, nullptr);
  brushOther.Attach(&brushes, nullptr);
  shoot(sheet, brushList, brushOther, {lvIconM, lvListS, lvText});

  TSwatchMngr swatches;
  swatches.MakeDefault();
  TSwatchListView swatchList(&m_host), swatchOther(&m_host);
  swatchList.Attach(&swatches);
  swatchOther.Attach(&swatches);
  shoot(sheet, swatchList, swatchOther, {lvIconS, lvIconL, lvListM});

  CToneMngr tones;
  tones.makeDefault();
  tones.appendPattern(32, 32, 4, 1.0f);
  tones.appendPattern(48, 48, 12, 5.0f);
  TToneListView toneList(&m_host), toneOther(&m_host);
  toneList.Attach(&tones);
  toneOther.Attach(&tones);
  shoot(sheet, toneList, toneOther, {lvIconM, lvIconL, lvListL});

  // Made with true, so the special gradient appears as item 0.
  CGradMngr grads(true);
  grads.makeDefault();
  TGradientListView gradList(&m_host), gradOther(&m_host);
  gradList.Attach(&grads);
  gradOther.Attach(&grads);
  shoot(sheet, gradList, gradOther, {lvIconM, lvIconL, lvListM});
  // Five rows of four pictures, three layouts and one drag, go into a single golden, so a change
  // in one list's look fails the whole sheet.
  test::expectGolden(sheet.image(), "material_lists.png");
}

TEST_F(MaterialScreens, PopupsAtEachPreviewHeight) {
  Sheet sheet;
  CPenMethodMngr brushes;
  ASSERT_TRUE(brushes.makeDefault());
  TPenMethodListView brushOwner(&m_host);
  brushOwner.Attach(&brushes, nullptr);
  TPresetPopupForm* brush = CreatePenMethodPopup(&brushOwner, &brushes);
  ASSERT_NE(brush, nullptr);
  brush->show();
  sheet.add(brush->grab().toImage());
  // Deleted right after the grab, before the owner list and the set it was made from go out of
  // scope.
  delete brush;
  sheet.newRow();

  CToneMngr tones;
  tones.makeDefault();
  CGradMngr grads;
  grads.makeDefault();
  // Functions rather than finished popups, because every preview height gets a fresh popup.
  const std::function<TPresetPopupForm*()> makers[] = {
      [&] { return CreateTonePopup(nullptr, &tones); },
      [&] { return CreateGradientPopup(nullptr, &grads); }};
  for (const auto& make : makers) {
    for (TPopupPreviewHeight h : {pphNone, pphSmall, pphDefault, pphLarge}) {
      TPresetPopupForm* popup = make();
      ASSERT_NE(popup, nullptr);
      // Set before the popup is shown, so that it first appears at the height under test.
      popup->SetPreviewHeight(h);
      popup->show();
      sheet.add(popup->grab().toImage());
      delete popup;
    }
    sheet.newRow();
  }
  // One row with the brush popup, then one row of four heights each for tones and gradients: nine
  // pictures.
  test::expectGolden(sheet.image(), "material_popups.png");
}

}  // namespace
}  // namespace vg::ui
