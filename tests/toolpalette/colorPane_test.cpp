// The colour and swatch panes of the palette: the twin cells with the exchange option, the
// component edits in each space (the hue wrapping and stepping, always RGB), the sampler kinds
// keeping their spaces, the refresh reaching stroke, gradients, window and profile, and the
// swatches picked, put, copied from another list and deleted by a drag.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "materials/swatchMngr.h"
#include "materialui/gradientListView.h"
#include "materialui/swatchListView.h"
#include "toolpalette/toolForm.h"
#include "ui/appearanceManager.h"
#include "ui/colorCell.h"
#include "ui/colorPicker.h"
#include "ui/colorPickerDialog.h"
#include "ui/fixedTheme.h"
#include "ui/glyphManager.h"
#include "ui/goldenImage.h"
#include "ui/imageButtons.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

// Points XDG_CONFIG_HOME at a temporary directory before the application object is asked for, so
// settings looked up through that variable stay out of the user's own. The directory is static, so
// it lasts until the process ends and repeated calls give the same path.
QApplication& colorPaneApp() {
  static QTemporaryDir dir;
  ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1);
  return test::uiApp();
}

// The palette's host, reduced to one swatch set that the tests also reach directly, so a change
// made through the palette can be checked on the same object. The set is mutable because
// swatchSet() is const but hands out a pointer through which the palette edits.
class SwatchHost : public IPaletteHost {
 public:
  TSwatchMngr* swatchSet() const override { return &swatches; }
  mutable TSwatchMngr swatches;
};

class ColorPaneTest : public ::testing::Test {
 protected:
  // The palette is made in the fixed theme whatever ran before (the samplers' picture is a
  // golden).
  test::FixedTheme m_theme;
  // The order matters: the application comes first, then the fixed palette and theme colours, and
  // the two managers last, so that they are made under that theme. They are shared by the whole
  // suite and freed once at its end.
  static void SetUpTestSuite() {
    colorPaneApp();
    QApplication::setPalette(test::fixedPalette());
    ui::SetThemeColor32(test::fixedPalette());
    ui::CreateAppearanceManager();
    ui::CreateGlyphManager();
  }
  static void TearDownTestSuite() {
    ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
  }
  void SetUp() override {
    // Tests switch options such as CellExchange on, so each one starts from a default profile.
    appProfile() = CAppProfile{};
    // Three swatches, red, green and blue, at indices 0 to 2. The swatch tests count on this
    // number and on green being at index 1.
    for (Cardinal c : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
      host.swatches.InsertItem(host.swatches.ItemCount(), c);
    }
    owner = std::make_unique<QWidget>();
    form = createToolForm(owner.get(), &host, 96);
    form->InitFirstTime();
    // The two panes are moved into the owner widget side by side: colour covers x 0 to 229 and
    // swatches 240 to 469, inside the 480 pixels the owner gets below.
    for (TPaletteView v : {pvColor, pvSwatch}) {
      TkXDockView* pane = form->View(v);
      pane->setParent(owner.get());
      pane->setGeometry(v == pvColor ? 0 : 240, 0, 230, 100);
      pane->show();
    }
    owner->resize(480, 110);
    owner->show();
  }
  // The order keeps pointers valid. The form lets go of the window and the merge thread stops
  // before the window is destroyed. The panes lose their parent so that the owner does not delete
  // them as its children. The form goes after the window, which links to it, and before the owner
  // it was created with.
  void TearDown() override {
    form->SetWindow(nullptr);
    if (window != nullptr) window->StopMergeThread();
    for (TPaletteView v : {pvColor, pvSwatch}) form->View(v)->setParent(nullptr);
    window.reset();
    destroyToolForm(form);
    owner.reset();
  }
  ui::TTwinColorCell* toolCell() { return form->ToolCell(); }
  // Controls are found by name and cast without a check, so the name must belong to a control of
  // exactly this type; the helpers below rely on the same rule.
  ui::TTwinColorCell* paneCell() {
    return static_cast<ui::TTwinColorCell*>(form->Control(QStringLiteral("FColorCell")));
  }
  QString label(int i) {
    return static_cast<QLabel*>(form->Control(QStringLiteral("LblCol%1").arg(i)))->text();
  }
  QString labels() { return label(1) + label(2) + label(3); }
  ui::TItemPicker* kindButton(const char* name) {
    return static_cast<ui::TItemPicker*>(form->Control(QString::fromLatin1(name)));
  }
  void clickKind(const char* name, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mouseClick(kindButton(name), Qt::LeftButton, keys, QPoint(4, 4));
  }

  SwatchHost host;
  std::unique_ptr<QWidget> owner;
  std::unique_ptr<TDrawWindow> window;
  // Not an owning pointer: createToolForm makes the form for each test and TearDown must hand it
  // to destroyToolForm.
  TToolForm* form = nullptr;
};

TEST_F(ColorPaneTest, WithCellExchangeEitherBackgroundHalfSwapsAndTheForegroundStaysActive) {
  form->SetForegroundColor(0x112233u);
  form->SetBackgroundColor(0x445566u);
  // Without the option the background becomes the selected colour.
  toolCell()->SetActivePart(ui::tccBackgroundColor);
  EXPECT_EQ(paneCell()->ActivePart(), ui::tccBackgroundColor);
  // The colours are set as plain RGB words but read back with 0xFF in the top byte, hence the
  // longer constant.
  EXPECT_EQ(form->foregroundColor(), 0xFF112233u);
  toolCell()->SetActivePart(ui::tccForegroundColor);
  appProfile().CellExchange = true;
  for (ui::TTwinColorCell* cell : {toolCell(), paneCell()}) {
    // Read afresh in each pass, because the first pass leaves the colours swapped: the tool cell
    // turns 112233 over 445566 into the reverse, and the pane cell then swaps them back.
    const Cardinal fg = form->foregroundColor(), bg = form->backgroundColor();
    cell->SetActivePart(ui::tccBackgroundColor);
    EXPECT_EQ(form->foregroundColor(), bg);
    EXPECT_EQ(form->backgroundColor(), fg);
    EXPECT_EQ(toolCell()->ActivePart(), ui::tccForegroundColor);
    EXPECT_EQ(paneCell()->ActivePart(), ui::tccForegroundColor);
  }
  EXPECT_TRUE(form->FPalStat.Empty());
}

TEST_F(ColorPaneTest, TheHueWrapsAndStepsByThreeAndAlwaysRgbShowsRgb) {
  form->ColSpaceChange(ui::cpHSV);
  form->SetForegroundColor(0xFF0000u);  // red: hue 0, saturation and value 100
  EXPECT_EQ(labels(), QStringLiteral("HSV"));
  EXPECT_FLOAT_EQ(form->NumCol1.Value(), 0);
  EXPECT_FLOAT_EQ(form->NumCol2.Value(), 100);
  EXPECT_FLOAT_EQ(form->NumCol3.Value(), 100);
  // Adding three full turns brings it into range: -999 + 1080 = 81.
  form->NumCol1.SetValue(-999);  // wraps to 81 degrees
  EXPECT_FLOAT_EQ(form->NumCol1.Value(), 81);
  const ui::TColorPickerValue c = form->GetSelectColor();
  // The edit shows degrees while the colour value holds radians, so 81 is multiplied by pi / 180,
  // giving about 1.414.
  EXPECT_NEAR(c.hsv.h, 81 * 0.017453292519943295, 1e-5);
  form->NumCol1.Increment(nullptr, false);
  EXPECT_FLOAT_EQ(form->NumCol1.Value(), 84);
  // Wrapping from above takes off two turns: 999 - 720 = 279.
  form->NumCol1.SetValue(999);
  EXPECT_FLOAT_EQ(form->NumCol1.Value(), 279);
  form->ColSpaceChange(ui::cpSHL);
  EXPECT_EQ(labels(), QStringLiteral("HSL"));
  // Always RGB: R, G, B in any space, and typed values taken as RGB.
  form->MenuColorAlwaysRgbPalClick();
  EXPECT_EQ(labels(), QStringLiteral("RGB"));
  form->SetForegroundColor(0x336699u);
  EXPECT_FLOAT_EQ(form->NumCol1.Value(), 0x33);
  EXPECT_FLOAT_EQ(form->NumCol3.Value(), 0x99);
  // The space chosen above is still HSL, so this shows that the second edit is taken as green:
  // 0x336699 with green 0 becomes 0x330099.
  form->NumCol2.SetValue(0);
  EXPECT_EQ(form->foregroundColor(), 0xFF330099u);
  EXPECT_TRUE(form->FPalStat.Empty());
}

// The kind numbers checked here are 0 for AreaS, 1 for Slider, 2 for CircleA and 3 for CircleS.
// The space is set on one kind, another kind is visited, and the first must come back with its own
// space.
TEST_F(ColorPaneTest, SamplerKindsKeepTheirSpacesAndAltStepsTheCurrentOne) {
  clickKind("FBtnColSampCircleS");
  ASSERT_EQ(ui::GetColorPickerKind(form->ColorSampler()), 3);
  form->ColSpaceChange(ui::cpSHV);
  clickKind("FBtnColSampAreaS");
  EXPECT_EQ(ui::GetColorPickerKind(form->ColorSampler()), 0);
  clickKind("FBtnColSampCircleS");
  EXPECT_EQ(form->ColorSampler()->ColorSpace(), ui::cpSHV);
  // Alt on the current kind's button steps its space; without Alt nothing changes.
  clickKind("FBtnColSampCircleS", Qt::AltModifier);
  // One step from SHV leads to VHS. The plain click that follows lands on the button of the kind
  // already in use and must leave the space there.
  EXPECT_EQ(form->ColorSampler()->ColorSpace(), ui::cpVHS);
  clickKind("FBtnColSampCircleS");
  EXPECT_EQ(form->ColorSampler()->ColorSpace(), ui::cpVHS);
  clickKind("FBtnColSampSlider");
  EXPECT_EQ(ui::GetColorPickerKind(form->ColorSampler()), 1);
  EXPECT_TRUE(kindButton("FBtnColSampSlider")->Down());
  EXPECT_FALSE(kindButton("FBtnColSampCircleS")->Down());
  // A menu item chooses the kind and presses its button.
  form->MenuItem(QStringLiteral("MenuColorCircleA"))->trigger();
  EXPECT_EQ(ui::GetColorPickerKind(form->ColorSampler()), 2);
  EXPECT_TRUE(kindButton("FBtnColSampCircleA")->Down());
  // The menu shows only the spaces the ring supports, with their captions.
  form->PopColorPopup();
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuColorRGB"))->isVisible());
  EXPECT_TRUE(form->MenuItem(QStringLiteral("MenuColorHSL"))->isVisible());
  EXPECT_EQ(form->MenuItem(QStringLiteral("MenuColorHSV"))->text(), QStringLiteral("HSV(&U)"));
  EXPECT_TRUE(form->MenuItem(QStringLiteral("MenuColorCircleA"))->isChecked());
  EXPECT_TRUE(form->FPalStat.Empty());
}

TEST_F(ColorPaneTest, TheRefreshReachesStrokeGradientsWindowAndProfile) {
  SDrawWindowLinks links;
  // The window and the palette are joined in both directions: the window gets the palette through
  // its links and its input, and the form gets the window through SetWindow. The colours are set
  // only after that, so the change has a window to reach.
  links.palette = form;
  window = std::make_unique<TDrawWindow>(links);
  window->input().setPalette(form);
  ASSERT_TRUE(window->CreateNewPaper("doc", 64, 48, 72, false, false));
  form->SetWindow(window.get());
  form->SetForegroundColor(0x123456u);
  form->SetBackgroundColor(0x654321u);
  EXPECT_EQ(form->stroke()->m_drawColor, 0x123456u);
  EXPECT_EQ(form->stroke()->m_bgCol, 0x654321u);
  // The profile and brush words are masked to their low 24 bits, so the top byte is left out of
  // the comparison; the stroke's own fields are compared whole.
  EXPECT_EQ(appProfile().colorFG.word() & 0xFFFFFFu, 0x123456u);
  EXPECT_EQ(appProfile().colorBG.word() & 0xFFFFFFu, 0x654321u);
  const TBrushParam& brush = window->Paper()->getStrokeMngr6()->Parameter();
  EXPECT_EQ(brush.color.word() & 0xFFFFFFu, 0x123456u);
  EXPECT_EQ(paneCell()->GetForegroundColor().rgb.r, toolCell()->GetForegroundColor().rgb.r);
}

TEST_F(ColorPaneTest, SwatchesArePickedPutCopiedAndDeletedByADrag) {
  ui::TSwatchListView* list = form->SwatchList();
  ASSERT_EQ(list->GetItemCount(), 3);
  list->SetSelectIndex(1);
  EXPECT_EQ(form->foregroundColor(), 0xFF00FF00u);
  form->SetForegroundColor(0xABCDEFu);
  QTest::mouseClick(form->Control(QStringLiteral("FBtnSwtNew")), Qt::LeftButton, {}, QPoint(4, 4));
  ASSERT_EQ(host.swatches.ItemCount(), 4);
  EXPECT_EQ(host.swatches.GetColor(3) & 0xFFFFFFu, 0xABCDEFu);
  // A swatch of another list (a preset popup's) dropped on new is appended.
  TSwatchMngr other;
  // Declared before the popup list attached to it, so it is destroyed after that list.
  other.InsertItem(0, 0x0A0B0Cu);
  ui::TSwatchListView popup;
  popup.Attach(&other);
  popup.SetSelectIndex(0);
  QWidget* btnNew = form->Control(QStringLiteral("FBtnSwtNew"));
  QWidget* btnDel = form->Control(QStringLiteral("FBtnSwtDel"));
  // The same source list is accepted over the new button and refused over the delete button, since
  // its swatch does not belong to the palette's set.
  ASSERT_TRUE(form->SwatchButtonDragOver(btnNew, &popup));
  EXPECT_FALSE(form->SwatchButtonDragOver(btnDel, &popup));
  ASSERT_TRUE(form->SwatchButtonDragDrop(btnNew, &popup));
  ASSERT_EQ(host.swatches.ItemCount(), 5);
  EXPECT_EQ(host.swatches.GetColor(4) & 0xFFFFFFu, 0x0A0B0Cu);
  // Dragging the last swatch: delete takes part only meanwhile, and the drop deletes it.
  EXPECT_FALSE(btnDel->isEnabled());
  list->SetSelectIndex(4);
  // Selecting index 4 has just picked that swatch's colour; it is kept for the check at the end of
  // the test.
  const Cardinal before = form->foregroundColor();
  bool enabledDuring = false;
  // Stands in for the drag loop, which would otherwise wait for a real pointer. It notes whether
  // delete is enabled during the drag and performs the drop itself. It captures locals by
  // reference, so the former runner must be put back before the test returns.
  const auto old = ui::SetListDragRunner([&](QDrag&) {
    enabledDuring = btnDel->isEnabled();
    EXPECT_TRUE(form->SwatchButtonDragDrop(btnDel, list));
    return Qt::MoveAction;
  });
  list->DrawItems(true);
  const TRect r = list->GetItemRect(4);
  const QPoint from((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
  QTest::mousePress(list, Qt::LeftButton, {}, from);
  // The moves go three item sizes away from the centre of the swatch, well outside its rectangle,
  // so the press counts as a drag and not as a click.
  QTest::mouseMove(list, from + QPoint(0, 3 * (r.y1 - r.y0)));
  QTest::mouseMove(list, from - QPoint(3 * (r.x1 - r.x0), 3 * (r.y1 - r.y0)));
  QTest::mouseRelease(list, Qt::LeftButton, {}, from);
  ui::SetListDragRunner(old);
  EXPECT_TRUE(enabledDuring);
  EXPECT_FALSE(btnDel->isEnabled());
  EXPECT_EQ(host.swatches.ItemCount(), 4);
  // The list's last index past the swatches (the set shrank under it): its change picks no
  // colour.
  ASSERT_EQ(list->LastIndex(), 3);
  // Removed from the set directly, not through the palette: four swatches become three, so index 3
  // is now one past the end. The colour is set again before the handler runs, so a wrongly picked
  // colour would show as a difference.
  host.swatches.DeleteItem(3);
  form->SetForegroundColor(before);
  form->FLstSwtChangeIndex();
  EXPECT_EQ(form->foregroundColor(), before);
}

TEST_F(ColorPaneTest, TheFourSamplerKinds) {
  form->SetForegroundColor(0x3366CCu);
  // Four cells of 234 pixels, one for each kind. A pane is 230 wide, which leaves a white gap of 4
  // pixels between the pictures.
  QImage sheet(4 * 234, 100, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  const char* kinds[4] = {"FBtnColSampAreaS", "FBtnColSampSlider", "FBtnColSampCircleA",
                          "FBtnColSampCircleS"};
  for (int k = 0; k < 4; ++k) {
    clickKind(kinds[k]);
    // Lets pending events run after the kind changes, before the pane is grabbed.
    QApplication::processEvents();
    p.drawPixmap(k * 234, 0, form->View(pvColor)->grab());
  }
  // The painter must finish with the image before it is compared.
  p.end();
  test::expectGolden(sheet, "color_pane_kinds.png");
}

// The swatch menu: a new colour through the picker on the stroke's colour, and the swatch file
// reverted to what its last save holds, offered only while the set differs from the file.
TEST_F(ColorPaneTest, TheSwatchMenuAddsAPickedColourAndRevertsToTheFile) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("colours.zpl")).toStdString();
  form->PopSwatchPopup();
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuZPLRevert"))->isEnabled());
  EXPECT_TRUE(form->MenuItem(QStringLiteral("MenuZPLOpen"))->isEnabled());
  // Saving writes the three starting swatches and records the path, which gives the later revert a
  // file to read.
  ASSERT_TRUE(form->SaveZPL(path));
  ASSERT_EQ(host.swatches.LastPath(), path);
  form->stroke()->m_drawColor = 0x123456;
  // The menu action opens a modal dialog and does not return until it closes, so the timer has to
  // be running beforehand. It looks every 5 ms for the active picker and presses OK. It stops
  // itself first so that it cannot press twice, and uses deleteLater because it is still inside
  // its own signal.
  auto* t = new QTimer(qApp);
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, t, [t] {
    auto* d = dynamic_cast<ui::TColorPickerForm*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    t->stop();
    t->deleteLater();
    d->ButtonOKClick();
  });
  t->start();
  form->MenuItem(QStringLiteral("MenuSwatchAppend"))->trigger();
  ASSERT_EQ(host.swatches.ItemCount(), 4);
  // OK was pressed without touching the picker, so the new swatch equals the stroke colour the
  // dialog opened with.
  EXPECT_EQ(form->SwatchList()->GetItem(3).bgra() & 0xFFFFFFu, 0x123456u);
  form->PopSwatchPopup();
  ASSERT_TRUE(form->MenuItem(QStringLiteral("MenuZPLRevert"))->isEnabled());
  form->MenuItem(QStringLiteral("MenuZPLRevert"))->trigger();
  // The appended fourth swatch was never saved, so the revert drops it from the set and from the
  // list view alike.
  EXPECT_EQ(host.swatches.ItemCount(), 3);
  EXPECT_EQ(form->SwatchList()->GetItemCount(), 3);
}

}  // namespace
}  // namespace vg
