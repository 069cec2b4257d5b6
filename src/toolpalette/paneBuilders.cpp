// The thirteen panes of the palette, each made by its own builder: caption, tag, menu, size
// limits and the controls the pane holds, laid out for its size on every resize.
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QMenu>

#include "drawwindow/eventListView.h"
#include "materials/gradMngr.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/swatchMngr.h"
#include "materials/toneMngr.h"
#include "materialui/penMethodListView.h"
#include "materialui/penNibListView.h"
#include "materialui/swatchListView.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/maskListView.h"
#include "toolpalette/rulerListView.h"
#include "toolpalette/toolForm.h"
#include "ui/blendModeDropDown.h"
#include "ui/colorCell.h"
#include "ui/colorPicker.h"
#include "ui/glyphLabel.h"
#include "ui/imageButtons.h"
#include "ui/labelEdit.h"
#include "ui/loupeControl.h"
#include "ui/numPopup.h"
#include "drawwindow/drawWindow.h"
#include <QAction>
#include "ui/previewControl.h"

namespace vg {

namespace {

// The ruler pane's pictures, drawn here: the ruler (a slanted bar with ticks) and the snap
// marks, each on a transparent 16 x 16 square.
QImage RulerButtonPicture(const char* name) {
  QImage img(16, 16, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so the fill has to come before the first stroke.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QPen(Qt::black, 1));
  const QByteArray n(name);
  // The bar runs along x + y = 15. The ticks start at (4,12), (7,9), (10,6) and (13,3), one pixel
  // beside it: three right and three up keeps the sum at 16.
  if (n == "Ruler_Disp") {
    p.drawLine(2, 13, 13, 2);
    for (int i = 0; i < 4; ++i) p.drawLine(4 + 3 * i, 12 - 3 * i, 5 + 3 * i, 13 - 3 * i);
  } else {
    // Any other name gets the plain snap mark, a line above a circle. "Ruler_Snap" adds nothing to
    // it; the three names below add a line under, left or right of the circle to show the floor or
    // the wall.
    p.drawLine(2, 3, 13, 3);
    p.drawEllipse(QPoint(8, 9), 3, 3);
    if (n == "Ruler_Snap_Floor") p.drawLine(2, 14, 13, 14);
    if (n == "Ruler_Snap_Wall1") p.drawLine(1, 5, 1, 14);
    if (n == "Ruler_Snap_Wall2") p.drawLine(14, 5, 14, 14);
  }
  return img;
}

// A label at a fixed place in pixels, owned by its parent; for panes whose labels do not move on
// resize.
QLabel* paneLabel(QWidget* parent, const QString& text, QRect r) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(r);
  return l;
}

}  // namespace

// The start of a pane builder: makes the view, gives it its menu and files it in FViews under v.
// The caller adds the controls and the resize handler afterwards, so the resize in here does not
// lay anything out yet. A null menu, as for the information pane, leaves the view without one.
TkXDockView* TToolForm::newPane(TPaletteView v, Integer tag, const QString& caption,
                                const char* menu) {
  auto* view = new TkXDockView(nullptr);
  // Without a parent the widget would be a window of its own when shown, so it is hidden until it
  // is placed.
  view->hide();
  view->Tag = tag;
  view->SetCaption(caption);
  if (menu != nullptr) {
    QMenu* m = Menu(QString::fromLatin1(menu));
    view->SetPopupMenu(m);
    view->WatchMenu(m);
  }
  // The width follows the screen's DPI, the height is a constant. Builders read this height back
  // for their limits, so it has to be set before newPane returns.
  view->resize(ui::DockViewDefaultWidth(FScreenDPI), ui::kDockViewDefaultHeight);
  FViews[v] = view;
  return view;
}

// Makes a button and files it under its name, by which Control() finds it later. The parent owns
// it. Many callers pass false for enabled, so their buttons start grey.
ui::TkXGlyphButton* TToolForm::glyphButton(QWidget* parent, const char* name, Integer glyph,
                                           const QString& hint, bool enabled) {
  auto* b = new ui::TkXGlyphButton(parent);
  b->SetGlyphType(ui::TkXGlyphType(glyph));
  // The hint may hold a short and a long part split by "|"; the tooltip takes the first.
  // "カラー削除|ドロップ: ..." shows "カラー削除", and a hint without a bar is shown in full.
  b->setToolTip(hint.section(u'|', 0, 0));
  b->setEnabled(enabled);
  addControl(name, b);
  return b;
}

// Builds the panes one after another and wires them last, when the controls of all panes have been
// made. The builders below follow one pattern: newPane, then controls filed by name, then in most
// cases a resize handler that places them. They look up menus and items by name, so the menus have
// to be built before this runs.
void TToolForm::buildPanes() {
  CreateOptionView();
  CreateNavigatorView();
  CreateInfomationView();
  CreateColorView();
  CreateSwatchView();
  CreatePenMtdView();
  CreatePenNibView();
  CreateLayerView();
  CreateMaskView();
  CreateRulerView();
  CreateEventView();
  CreateLoupeView();
  CreateMaterialView();
  wireColorPanes();
  wireSetPanes();
}

void TToolForm::CreateNavigatorView() {
  TkXDockView* view = newPane(pvNavigator, 2, QStringLiteral("ナビゲータ"), "PopNavigator");
  FPreview = new ui::TPreviewControl(view);
  addControl("FPreview", FPreview);
  auto* lblScale = new ui::TkXGlyphLabel(view);
  lblScale->SetGlyphType(ui::zgZoom);
  addControl("FLblDispScale", lblScale);
  // The window, its paper and the paper's preview are looked up at each drawing, since any of them
  // may be missing; in that case the image is left as it was passed in.
  FPreview->SetOnDrawImage([this](ui::TPreviewControl*, TMTC& image, Integer, Integer) {
    TPaper* paper = FWindow != nullptr ? FWindow->Paper() : nullptr;
    if (paper != nullptr && paper->Preview() != nullptr) image.copyArea(0, 0, paper->Preview());
  });
  // The picture depends on the size of the control, so a resize has to make it anew.
  FPreview->SetOnResize([this](ui::TPreviewControl*) { FPreviewMakeImage(); });
  FPreview->SetOnDisplayCenterChange([this](ui::TPreviewControl* s, Integer x, Integer y) {
    SetDisplayCenter(s, TPoint{x, y});
  });
  FPreview->SetOnDisplayRotationChange(
      [this](ui::TPreviewControl* s, Single r) { SetDisplayRotation(s, r); });
  FPreview->SetOnMouseWheel(
      [this](Qt::KeyboardModifiers m, Integer delta, TPoint) { NavigatorMouseWheel(m, delta); });
  // The same handler as for the preview, so the wheel also works over the pane's own surface
  // around it.
  view->SetOnMouseWheel(
      [this](Qt::KeyboardModifiers m, Integer delta, QPoint) { NavigatorMouseWheel(m, delta); });
  auto* edtScale = new ui::TNumLabelEditPopup(view);
  edtScale->SetAssociate(&NumDispScale);
  edtScale->setToolTip(QStringLiteral("表示倍率"));
  addControl("EdtDispScale", edtScale);
  auto* pct = new QLabel(QStringLiteral("%"), view);
  addControl("StaticDispScale", pct);
  auto* zoomIn = glyphButton(view, "FBtnZoomIn", ui::zgZoomIn, QStringLiteral("拡大表示"));
  auto* zoomOut = glyphButton(view, "FBtnZoomOut", ui::zgZoomOut, QStringLiteral("縮小表示"));
  auto* lblRot = new ui::TkXGlyphLabel(view);
  lblRot->SetGlyphType(ui::zgDegree);
  addControl("FLblDispRot", lblRot);
  auto* edtRot = new ui::TNumLabelEditPopup(view);
  edtRot->SetAssociate(&NumDispRot);
  edtRot->setToolTip(QStringLiteral("表示角度"));
  addControl("EdtDispRot", edtRot);
  auto* deg = new QLabel(QStringLiteral("°"), view);
  addControl("StaticDispRot", deg);
  // The filters get the value by reference and can change it in place. The scale has one for each
  // direction, the rotation just the outgoing one.
  edtScale->SetOnInFilter([this](QObject*, Single& p) { DispScaleInFilter(p); });
  edtScale->SetOnOutFilter([this](QObject*, Single& p) { DispScaleOutFilter(p); });
  edtRot->SetOnOutFilter([this](QObject*, Single& p) { EdtDispRotOutFilter(p); });
  // Works from the name alone, so the label and its edit have to be filed with addControl before
  // this.
  wireNumLabel("FLblDispScale");
  wireNumLabel("FLblDispRot");
  zoomIn->SetOnClick([this](ui::TItemPicker*) { FBtnZoomClick(true); });
  // A fast second press can come as a double click; with the same step on both events it still
  // counts.
  zoomIn->SetOnDblClick([this](ui::TItemPicker*) { FBtnZoomClick(true); });
  zoomOut->SetOnClick([this](ui::TItemPicker*) { FBtnZoomClick(false); });
  zoomOut->SetOnDblClick([this](ui::TItemPicker*) { FBtnZoomClick(false); });
  auto* flip =
      glyphButton(view, "FBtnFlipHorizontal", ui::zgFlipHorizontal, QStringLiteral("左右反転"));
  // The button has this group to itself, and with all-up allowed a second press can release it, so
  // it works as a switch.
  flip->SetGroupIndex(325);
  flip->SetAllowAllUp(true);
  flip->SetOnClick([this](ui::TItemPicker*) { FBtnFlipHorizontalClick(); });
  flip->SetOnDblClick([this](ui::TItemPicker*) { FBtnFlipHorizontalClick(); });
  for (const char* item :
       {"MenuNavigatorConterRot", "MenuNavigatorFree", "MenuNavigator32", "MenuNavigator64",
        "MenuNavigator96", "MenuNavigator128", "MenuNavigatorCustom"}) {
    // One handler serves all these items and tells them apart by name. The string is captured by
    // value because it ends with the loop pass.
    const QString name = QString::fromLatin1(item);
    QObject::connect(MenuItem(name), &QAction::triggered, FPreview,
                     [this, name] { MenuNavigatorClick(name); });
  }
  // aboutToShow comes before the menu is drawn, so PopNavigatorPopup can still set the items for
  // the present state.
  QObject::connect(Menu(QStringLiteral("PopNavigator")), &QMenu::aboutToShow, FPreview,
                   [this] { PopNavigatorPopup(); });
  // Worked out once and copied into the resize handler, so the sizes stay as they were when the
  // pane was built.
  const Integer a = S(18), b = S(16), c = S(42), d = S(17);
  view->SetOnResize([=, this](TkXDockView* v) {
    const Integer W = v->width(), H = v->height();
    // Leaves the bottom row free: with H = 200 and b = 16 the preview takes 182 pixels from y = 1,
    // and the row starts at 184. The max keeps a very low pane from giving a negative height.
    FPreview->setGeometry(0, 1, W, std::max(0, H - b - 2));
    lblScale->setGeometry(0, H - b, a, b);
    edtScale->setGeometry(a + 1, H - d, c, d);
    pct->setGeometry(a + 1 + c, H - 16, 13, 16);
    // From here the row is chained: each control reads the place its left neighbour has just been
    // given, so the order of these lines matters. QRect::right() is left + width - 1, hence the
    // added 1 or 2. With a = 18 and c = 42, the percent sign covers 61 to 73, zoom in starts at
    // 75, zoom out at 93, the rotation label at 115, its edit at 134, the degree sign at 177 and
    // the flip button at 191.
    zoomIn->setGeometry(pct->geometry().right() + 2, H - b, a, b);
    zoomOut->setGeometry(zoomIn->geometry().right() + 1, H - b, a, b);
    lblRot->setGeometry(zoomOut->geometry().right() + 1 + 4, H - b, a, b);
    edtRot->setGeometry(lblRot->geometry().right() + 2, H - d, c, d);
    deg->setGeometry(edtRot->geometry().right() + 2, H - 16, 13, 16);
    flip->setGeometry(deg->geometry().right() + 2, H - b, a, b);
  });
}

// A pane without a menu or a resize handler: its labels have fixed places, and the height is
// locked to match.
void TToolForm::CreateInfomationView() {
  TkXDockView* view = newPane(pvInfomation, 3, QStringLiteral("情報"), nullptr);
  struct SInfoLabel {
    const char* name;
    const char16_t* text;
    QRect r;
  };
  // clang-format off
  static const SInfoLabel kLabels[] = {
      {"StaticInfCol1", u"R", {25, 5, 13, 13}}, {"StaticInfCol2", u"G", {25, 21, 13, 13}},
      {"StaticInfCol3", u"B", {25, 37, 13, 13}}, {"StaticInfX", u"X", {25, 61, 13, 13}},
      {"StaticInfY", u"Y", {25, 77, 13, 13}}, {"StaticSelX", u"X", {130, 5, 13, 13}},
      {"StaticSelY", u"Y", {130, 19, 13, 13}}, {"StaticSelW", u"W", {130, 34, 13, 13}},
      {"StaticSelH", u"H", {130, 48, 13, 13}}, {"StaticOpt1", u"", {130, 63, 13, 13}},
      {"StaticOpt2", u"", {130, 77, 13, 13}}, {"LblInfCol1", u"", {50, 5, 25, 13}},
      {"LblInfCol2", u"", {50, 21, 25, 13}}, {"LblInfCol3", u"", {50, 37, 25, 13}},
      {"LblInfX", u"", {38, 61, 40, 13}}, {"LblInfY", u"", {38, 77, 40, 13}},
      {"LblSelX", u"", {143, 5, 40, 13}}, {"LblSelY", u"", {143, 19, 40, 13}},
      {"LblSelW", u"", {143, 34, 40, 13}}, {"LblSelH", u"", {143, 48, 40, 13}},
      {"LblOpt1", u"", {143, 63, 40, 13}}, {"LblOpt2", u"", {143, 77, 40, 13}}};
  // clang-format on
  for (const SInfoLabel& l : kLabels) {
    QLabel* label = paneLabel(view, QString::fromUtf16(l.text), l.r);
    // The rows are 13 pixels high, and the rows at the right are as close as 14 pixels, so the
    // font is set in pixels and does not grow with the screen.
    label->setStyleSheet(QStringLiteral("font-size: 10px"));
    addControl(l.name, label);
  }
  QWidget* swatch = MakeInfoColorBox(view, this);
  swatch->setGeometry(5, 21, 14, 14);
  view->SetOnPaint([](ui::TCustomDockView* v) { PaintInformationSeparators(v); });
  addControl("PBoxInfCol", swatch);
  // Equal limits fix the height at the value newPane gave; the width stays free.
  view->setMinimumHeight(view->height());
  view->setMaximumHeight(view->height());
}

void TToolForm::CreateColorView() {
  TkXDockView* view = newPane(pvColor, 6, QStringLiteral("カラー"), "PopColor");
  // Uses the default height set by newPane, so it has to be read before anything else resizes the
  // pane.
  view->setMaximumHeight(4 * view->height());
  static constexpr const char16_t* kComp[3] = {u"H", u"S", u"V"};
  ui::TNumMngr* nums[3] = {&NumCol1, &NumCol2, &NumCol3};
  // Three rows 19 pixels apart: the edits start at y = 3, 22 and 41 and are 17 high, so the last
  // ends at 58 and the colour cell at 61 stays clear of it. Row i is tied to NumCol1, NumCol2 or
  // NumCol3 through nums.
  for (int i = 0; i < 3; ++i) {
    static constexpr const char* kLabels[3] = {"LblCol1", "LblCol2", "LblCol3"};
    addControl(kLabels[i],
               paneLabel(view, QString::fromUtf16(kComp[i]), QRect(6, 5 + 19 * i, 8, 12)));
    auto* edit = new ui::TNumLabelEdit(view);
    edit->setGeometry(16, 3 + 19 * i, 28, 17);
    edit->SetAssociate(nums[i]);
    static constexpr const char* kEdits[3] = {"EdtCol1", "EdtCol2", "EdtCol3"};
    addControl(kEdits[i], edit);
  }
  auto* cell = new ui::TTwinColorCell(view);
  cell->setGeometry(12, 61, 32, 32);
  addControl("FColorCell", cell);
  auto* samp = new ui::TColorPicker(view);
  // Filed by name like the rest, and layoutColorPane asks for that name each time, so a
  // replacement has to be filed under "FColSamp" too.
  addControl("FColSamp", samp);
  struct SSampButton {
    const char* name;
    ui::TkXGlyphType glyph;
    const char16_t* hint;
  };
  static const SSampButton kSamp[4] = {
      {"FBtnColSampAreaS", ui::zgColSampAreaS, u"エリアとスライダーを表示"},
      {"FBtnColSampCircleA", ui::zgColSampCircleA, u"カラーサークルとエリアを表示"},
      {"FBtnColSampCircleS", ui::zgColSampCircleS, u"カラーサークルとスライダーを表示"},
      {"FBtnColSampSlider", ui::zgColSampSlider, u"スライダーを表示"}};
  std::array<ui::TkXGlyphButton*, 4> buttons{};
  for (int i = 0; i < 4; ++i) {
    buttons[i] =
        glyphButton(view, kSamp[i].name, kSamp[i].glyph, QString::fromUtf16(kSamp[i].hint));
    buttons[i]->SetPickerType(ui::ipIconDrop);
    // The four share one group and, unlike the switches of other panes, do not allow all up, so
    // one of them stays down. Button 0 starts that way below.
    buttons[i]->SetGroupIndex(400);
    buttons[i]->SetPopupMenu(Menu(QStringLiteral("PopColSamp")));
  }
  buttons[0]->SetDown(true);
  view->SetOnResize([this](TkXDockView* v) { layoutColorPane(v); });
}

// The sampler between the cell and the kind buttons (the sampler may have been replaced by one
// of another kind since the pane was built).
void TToolForm::layoutColorPane(TkXDockView* v) {
  // The same names as in CreateColorView, in the order in which the buttons stand from top to
  // bottom.
  static constexpr const char* kButtons[4] = {"FBtnColSampAreaS", "FBtnColSampCircleA",
                                              "FBtnColSampCircleS", "FBtnColSampSlider"};
  const Integer a = S(26), b = S(16);
  const Integer W = v->width(), H = v->height();
  // The left 46 pixels hold the edits and the cell, both of which end at x = 44. With W = 200 and
  // a = 26 the sampler is 128 wide and ends where the buttons start, at 174; below W = 72 its
  // width is 0.
  if (QWidget* samp = Control(QStringLiteral("FColSamp")))
    samp->setGeometry(46, 0, std::max(0, W - a - 46), H);
  for (int i = 0; i < 4; ++i) {
    if (QWidget* button = Control(QString::fromLatin1(kButtons[i])))
      button->setGeometry(W - a, 2 + i * b, a, b);
  }
}

namespace {

// The list over the full pane but a bottom row, the delete button at the bottom right and the
// new button left of it.
void listPaneLayout(TkXDockView* view, QWidget* list, QWidget* btnNew, QWidget* btnDel, Integer a,
                    Integer b, Integer inset) {
  // The handler copies the pointers, so the list has to be made before this is called. With a 200
  // x 150 pane, a = 18 and b = 16, the list is 200 x 134, delete stands at x = 182 and new at 164.
  // An inset of 1 moves the list one pixel right and makes it 199 x 133.
  view->SetOnResize([=](TkXDockView* v) {
    const Integer W = v->width(), H = v->height();
    if (list != nullptr)
      list->setGeometry(inset, 0, std::max(0, W - inset), std::max(0, H - b - inset));
    btnDel->setGeometry(W - a, H - b, a, b);
    btnNew->setGeometry(W - 2 * a, H - b, a, b);
  });
}

}  // namespace

// The new button is enabled from the start here, as a click adds the current colour; delete starts
// disabled.
void TToolForm::CreateSwatchView() {
  TkXDockView* view = newPane(pvSwatch, 5, QStringLiteral("色見本"), "PopSwatch");
  FLstSwt = new ui::TSwatchListView(view);
  FLstSwt->Attach(swatchSet());
  addControl("FLstSwt", FLstSwt);
  auto* btnNew = glyphButton(view, "FBtnSwtNew", ui::zgCreate,
                             QStringLiteral("新規カラー|クリック: 現在のカラーをスウォッチに追加, "
                                            "ドロップ: ドラッグした色を複製"));
  auto* btnDel = glyphButton(view, "FBtnSwtDel", ui::zgDelete,
                             QStringLiteral("カラー削除|ドロップ: ドラッグした色を削除"), false);
  listPaneLayout(view, FLstSwt, btnNew, btnDel, S(18), S(16), 0);
}

void TToolForm::CreatePenMtdView() {
  TkXDockView* view = newPane(pvPenMtd, 7, QStringLiteral("ブラシ集"), "PopBrush");
  FLstPenMtd = new ui::TPenMethodListView(view);
  // The list gets a plain pointer to the stroke while FStroke stays the owner, so FStroke has to
  // be set before this pane is built.
  FLstPenMtd->Attach(brushSet(), FStroke.get());
  FLstPenMtd->SetShowAll(appProfile().ShowAllBrushes);
  addControl("FLstPenMtd", FLstPenMtd);
  auto* btnNew = glyphButton(view, "FBtnBrushNew", ui::zgCreate,
                             QStringLiteral("新規ブラシ|クリック: 新規ブラシを作成, "
                                            "ドロップ: ドラッグしたブラシを複製"),
                             false);
  auto* btnDel = glyphButton(view, "FBtnBrushDel", ui::zgDelete,
                             QStringLiteral("ブラシ削除|クリック: ブラシを削除"), false);
  listPaneLayout(view, FLstPenMtd, btnNew, btnDel, S(18), S(16), 0);
}

// Built like the brush pane, with the list attached to the nib set; both buttons start disabled.
void TToolForm::CreatePenNibView() {
  TkXDockView* view = newPane(pvPenNib, 12, QStringLiteral("ペン先集"), "PopPenNib");
  FLstPenNib = new ui::TPenNibListView(view);
  FLstPenNib->Attach(nibSet());
  addControl("FLstPenNib", FLstPenNib);
  auto* btnNew = glyphButton(view, "FBtnPenNibNew", ui::zgCreate,
                             QStringLiteral("新規ペン先|クリック: 新規ペン先を作成, "
                                            "ドロップ: ドラッグしたペン先を複製"),
                             false);
  auto* btnDel = glyphButton(view, "FBtnPenNibDel", ui::zgDelete,
                             QStringLiteral("ペン先削除|クリック: ペン先を削除"), false);
  listPaneLayout(view, FLstPenNib, btnNew, btnDel, S(18), S(16), 0);
}

// A top row with the blend mode, the density and three switches, the list in the middle and four
// buttons at the bottom right. The controls made here with glyphButton start disabled.
void TToolForm::CreateLayerView() {
  TkXDockView* view = newPane(pvLayer, 8, QStringLiteral("レイヤー"), "PopLayer");
  auto* blend = new ui::TBlendModeDropDown(view);
  blend->setToolTip(QStringLiteral("合成モード"));
  addControl("FDrpLyrMode", blend);
  auto* lblDens = new ui::TkXGlyphLabel(view);
  lblDens->SetGlyphType(ui::zgDensity);
  addControl("FLblLyrDens", lblDens);
  auto* edtDens = new ui::TNumLabelEditPopup(view);
  edtDens->setToolTip(QStringLiteral("不透明度"));
  addControl("EdtLyrDens", edtDens);
  auto* pct = new QLabel(QStringLiteral("%"), view);
  addControl("StaticLyrDens", pct);
  struct SToggle {
    const char* name;
    ui::TkXGlyphType glyph;
    Integer group;
    const char16_t* hint;
  };
  // Each switch has a group number of its own, so pressing one does not release another.
  static const SToggle kToggles[3] = {
      {"FBtnPrtLyrA", ui::zgProtectAlpha, 600, u"透明部分を保護"},
      {"FBtnClipping", ui::zgLayerClipping, 601, u"下のレイヤーでクリッピング"},
      {"FBtnLock", ui::zgLayerLock, 602, u"レイヤーをロック"}};
  std::array<ui::TkXGlyphButton*, 3> toggles{};
  for (int i = 0; i < 3; ++i) {
    toggles[i] = glyphButton(view, kToggles[i].name, kToggles[i].glyph,
                             QString::fromUtf16(kToggles[i].hint), false);
    toggles[i]->SetGroupIndex(kToggles[i].group);
    toggles[i]->SetAllowAllUp(true);
  }
  auto* lyrNew = glyphButton(view, "FBtnLyrNew", ui::zgCreate,
                             QStringLiteral("新規レイヤー|クリック: 標準レイヤーを作成"), false);
  auto* setNew =
      glyphButton(view, "FBtnSetNew", ui::zgSet,
                  QStringLiteral("新規レイヤーセット|クリック: レイヤーセットを作成"), false);
  auto* maskNew = glyphButton(view, "FBtnMaskNew", ui::zgLayerMask,
                              QStringLiteral("レイヤーマスクを作成"), false);
  auto* lyrDel = glyphButton(view, "FBtnLyrDel", ui::zgDelete,
                             QStringLiteral("レイヤー削除|クリック: レイヤーを削除"), false);
  // Called after the controls are filed by name and before the resize handler is set. That handler
  // uses FLstLyr without a null test, so the list must exist by the first resize.
  wireLayerPane(view);
  const Integer a = S(18), b = S(16), e = S(11), f = S(13), g = S(37), d = S(17);
  view->SetOnResize([=, this](TkXDockView* v) {
    const Integer W = v->width(), H = v->height();
    lyrDel->setGeometry(W - a, H - b, a, b);
    maskNew->setGeometry(W - 2 * a, H - b, a, b);
    setNew->setGeometry(W - 3 * a, H - b, a, b);
    lyrNew->setGeometry(W - 4 * a, H - b, a, b);
    toggles[2]->setGeometry(W - a, 2, a, b);
    toggles[1]->setGeometry(W - 2 * a, 2, a, b);
    toggles[0]->setGeometry(W - 3 * a, 2, a, b);
    // The top row is worked out from the right edge, and the blend box gets what is left. With W =
    // 300, a = 18, e = 11 and g = 37: the switches start at 246, the percent sign at 235, the edit
    // at 198, the density label at 180, and the box is 178 wide from x = 2.
    const Integer pctLeft = W - 3 * a - e;
    // 2 + b - f sets the lower edge of the sign level with that of the row.
    pct->setGeometry(pctLeft, 2 + b - f, e, f);
    edtDens->setGeometry(pctLeft - g, 1, g, d);
    lblDens->setGeometry(pctLeft - g - a, 2, a, b);
    blend->setGeometry(2, 2, std::max(0, pctLeft - g - a - 2), b);
    // The list starts two pixels under the top row and ends three above the bottom row: with H =
    // 200 and b = 16 it runs from y = 20 for 161 pixels, and the buttons start at 184.
    FLstLyr->setGeometry(0, 2 + b + 2, W, std::max(0, H - b - 3 - (2 + b + 2)));
  });
}

void TToolForm::CreateMaskView() {
  TkXDockView* view = newPane(pvMask, 9, QStringLiteral("選択範囲"), "PopMask");
  auto* btnNew = glyphButton(view, "FBtnMskNew", ui::zgCreate,
                             QStringLiteral("新規選択範囲|クリック: 新規選択範囲を作成"), false);
  auto* btnDel = glyphButton(view, "FBtnMskDel", ui::zgDelete,
                             QStringLiteral("選択範囲削除|クリック: 選択範囲を削除"), false);
  FLstMask = new TMaskListView(view);
  wireMaskPane(view);
  // The inset of 1 leaves a line free at the left of the list and above the button row.
  listPaneLayout(view, FLstMask, btnNew, btnDel, S(18), S(16), 1);
}

void TToolForm::CreateRulerView() {
  TkXDockView* view = newPane(pvRuler, 10, QStringLiteral("定規"), "PopRuler");
  struct SRulerButton {
    const char* name;
    Integer glyph;  // -1: a picture button
    const char* picture;
    Integer group;
    const char16_t* hint;
  };
  // The order here is the order on screen. Floor, wall 1 and wall 2 share group 4, so at most one
  // of them is down; the first three have a group each and switch on their own.
  static const SRulerButton kButtons[] = {
      {"FBtnRulerDisp", -1, "Ruler_Disp", 2, u"表示切り替え"},
      {"FBtnRuler", ui::zgRuler, nullptr, 3, u"編集"},
      {"FBtnRulerSnap", -1, "Ruler_Snap", 1, u"定規へスナップ"},
      {"FBtnRulerFloor", -1, "Ruler_Snap_Floor", 4, u"スナップを床に固定"},
      {"FBtnRulerWall1", -1, "Ruler_Snap_Wall1", 4, u"スナップを壁1に固定"},
      {"FBtnRulerWall2", -1, "Ruler_Snap_Wall2", 4, u"スナップを壁2に固定"}};
  std::vector<ui::TItemPicker*> row;
  for (const SRulerButton& r : kButtons) {
    ui::TItemPicker* b = nullptr;
    // Both kinds of button derive from TItemPicker, so the group settings and the row below treat
    // them alike.
    if (r.glyph >= 0) {
      b = glyphButton(view, r.name, r.glyph, QString::fromUtf16(r.hint), false);
    } else {
      // Does by hand what glyphButton does for the other kind: tooltip, disabled state and filing
      // by name. The hints in this table have no "|" part, so they are used whole.
      auto* img = new ui::TkXImageButton(view);
      img->SetImage(RulerButtonPicture(r.picture));
      img->setToolTip(QString::fromUtf16(r.hint));
      img->setEnabled(false);
      addControl(r.name, img);
      b = img;
    }
    b->SetGroupIndex(r.group);
    b->SetAllowAllUp(true);
    row.push_back(b);
  }
  auto* btnNew = glyphButton(view, "FBtnRulerNew", ui::zgCreate, QStringLiteral("定規作成"), false);
  auto* btnDel = glyphButton(view, "FBtnRulerDel", ui::zgDelete, QStringLiteral("定規削除"), false);
  FLstRuler = new TRulerListView(view);
  wireRulerPane(view);
  const Integer a = S(18), b = S(16);
  view->SetOnResize([=, this](TkXDockView* v) {
    const Integer W = v->width();
    Integer x = 2;
    // With a = 18 the first two buttons stand at x = 2 and 20; then the gap is added, and the
    // other four stand at 56, 74, 92 and 110. The index test relies on the edit button being
    // second in kButtons.
    for (size_t i = 0; i < row.size(); ++i) {
      row[i]->setGeometry(x, 2, a, b);
      x += a;
      if (i == 1) x += a;  // one button width of gap after the edit button
    }
    btnNew->setGeometry(W - 2 * a, 2, a, b);
    btnDel->setGeometry(W - a, 2, a, b);
    FLstRuler->setGeometry(0, 2 + b + 2, W, std::max(0, v->height() - (2 + b + 2)));
  });
}

// The list fills the pane except for a strip of b pixels at the bottom, which this handler leaves
// free.
void TToolForm::CreateEventView() {
  TkXDockView* view = newPane(pvEvent, 4, QStringLiteral("イベント"), "PopLog");
  FLstEvent = new TEventListView(view);
  addControl("FLstEvent", FLstEvent);
  const Integer b = S(16);
  view->SetOnResize([=, this](TkXDockView* v) {
    FLstEvent->setGeometry(0, 0, v->width(), std::max(0, v->height() - b));
  });
}

void TToolForm::CreateLoupeView() {
  TkXDockView* view = newPane(pvLoupe, 11, QStringLiteral("ルーペ"), "PopLoupe");
  view->setMaximumHeight(320);
  FLoupe = new ui::TLoupeControl(view);
  addControl("FLoupe", FLoupe);
  // The value is the reciprocal of the caption: 200% gives 0.5 and 800% gives 0.125.
  static constexpr std::pair<const char*, Single> kLoupeSizes[] = {
      {"MenuLoupe1", 1.0f}, {"MenuLoupe2", 0.5f}, {"MenuLoupe4", 0.25f}, {"MenuLoupe8", 0.125f}};
  for (const auto& [item, m] : kLoupeSizes) {
    const Single value = m;
    QObject::connect(MenuItem(QString::fromLatin1(item)), &QAction::triggered, FLoupe,
                     [this, value] { FLoupe->SetMagnification(value); });
  }
  // Flips the state the control has at the click, so the menu keeps no copy of its own.
  QObject::connect(MenuItem(QStringLiteral("MenuLoupeC")), &QAction::triggered, FLoupe,
                   [this] { FLoupe->SetGrid(!FLoupe->Grid()); });
  // Writes straight to the profile: 1 becomes 0, and any other value becomes 1.
  QObject::connect(MenuItem(QStringLiteral("MenuLoupeF")), &QAction::triggered, FLoupe,
                   [] { appProfile().LoupeStroking = appProfile().LoupeStroking == 1 ? 0 : 1; });
  view->SetOnResize([this](TkXDockView* v) {
    // The loupe is a centred square of at most 320. In a pane of 400 x 250 the side is 250, placed
    // at x = 75 and y = 0.
    const Integer side = std::min({v->width(), v->height(), Integer(320)});
    FLoupe->setGeometry((v->width() - side) / 2, (v->height() - side) / 2, side, side);
  });
}

}  // namespace vg
