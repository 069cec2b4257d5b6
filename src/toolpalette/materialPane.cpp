// The material pane: a reference picture in a drawing window of its own inside the pane, with
// its zoom, rotation, flip and eyedropper, the recent material files and the pane's menu. The
// window reaches the palette through a link that names it as the sender, so its zoom and
// rotation reach the material edits and never the attached drawing window.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <cmath>
#include <numbers>

#include "core/TrueCnvs.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/viewTools.h"
#include "files/imageFile.h"
#include "toolpalette/materialLink.h"
#include "toolpalette/toolForm.h"
#include "ui/fileDialogs.h"
#include "ui/imageButtons.h"
#include "ui/numPopup.h"
#include "view/viewGeometry.h"

namespace vg {

namespace {

// Zoom and rotation run from an edit or button into a number model, whose change handler passes
// them on to the display with the model as sender. A picture is decoded, moved into FMaterialList,
// which then owns it, and attached to the window as its paper. UpdateMaterialView has to follow a
// load or a close, because it enables the controls by whether a paper is attached, and the popup
// menu copies its states from those buttons. The menu commands end in the same handlers as the
// buttons where a button exists.
constexpr Single kMaterialRadPerDeg = std::numbers::pi_v<Single> / 180.0f;

}  // namespace

// Runs the setup in a fixed order: the link before the window that takes it, the number ranges
// before their change handlers, and the controls before the resize handler that captures them.
void TToolForm::CreateMaterialView() {
  TkXDockView* view = newPane(pvMaterial, 13, QStringLiteral("資料"), "PopupMaterialMenu");
  FMaterialLink = std::make_unique<TMaterialLink>(*this);
  SDrawWindowLinks links;
  links.palette = FMaterialLink.get();
  FMaterialWindow = new TDrawWindow(links, view);
  FMaterialWindow->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
  FMaterialWindow->setAcceptDrops(true);
  FMaterialWindow->input().setPalette(FMaterialLink.get());
  FMaterialWindow->input().SetFixToolSubMode(tskGrabberPosition, true);
  addControl("FMaterialWindow", FMaterialWindow);

  // The ranges and start values are set while the models are marked as loading and before their
  // handlers exist, so nothing reaches the display yet.
  for (ui::TNumMngr* n : {&NumMaterialScale, &NumMaterialRotate}) n->SetLoading(true);
  NumMaterialScale.SetValueMin(3.125f);
  NumMaterialScale.SetValueMax(3200);
  NumMaterialScale.SetValueDefault(100);
  NumMaterialScale.SetValue(100);
  NumMaterialScale.SetWrapMin(3.125f);
  NumMaterialScale.SetWrapMax(3200);
  NumMaterialRotate.SetValueMin(-999);
  NumMaterialRotate.SetValueMax(999);
  NumMaterialRotate.SetValueDefault(0);
  NumMaterialRotate.SetValue(0);
  NumMaterialRotate.SetAmount(3);
  // The accepted limits of -999 to 999 are wider than the wrap range, which is one full turn from
  // -180 to 180.
  NumMaterialRotate.SetWrapAround(true);
  NumMaterialRotate.SetWrapMin(-180);
  NumMaterialRotate.SetWrapMax(180);
  for (ui::TNumMngr* n : {&NumMaterialScale, &NumMaterialRotate}) n->SetLoading(false);
  // The model holds percent and the display takes a factor, so 250 becomes 2.5.
  NumMaterialScale.SetOnChange([this](ui::TNumMngr*) {
    SetDisplayScale(&NumMaterialScale, NumMaterialScale.Value() / 100);
  });
  // Degrees become radians here: 90 gives about 1.571.
  NumMaterialRotate.SetOnChange([this](ui::TNumMngr*) {
    SetDisplayRotation(&NumMaterialRotate, NumMaterialRotate.Value() * kMaterialRadPerDeg);
  });

  auto* lblScale = new ui::TkXGlyphLabel(view);
  lblScale->SetGlyphType(ui::zgZoom);
  addControl("FLblMaterialScale", lblScale);
  auto* edtScale = new ui::TNumLabelEditPopup(view);
  edtScale->SetAssociate(&NumMaterialScale);
  addControl("EdtMaterialScale", edtScale);
  auto* zoomIn = glyphButton(view, "FBtnMaterialZoomIn", ui::zgZoomIn, QStringLiteral("拡大表示"));
  auto* zoomOut =
      glyphButton(view, "FBtnMaterialZoomOut", ui::zgZoomOut, QStringLiteral("縮小表示"));
  auto* flip = glyphButton(view, "FBtnMaterialFlipHorizontal", ui::zgFlipHorizontal,
                           QStringLiteral("左右反転"));
  // A group of its own with all-up allowed lets the button toggle without affecting the
  // eyedropper, which sits in group 36.
  flip->SetGroupIndex(37);
  flip->SetAllowAllUp(true);
  auto* spuit =
      glyphButton(view, "FBtnMaterialEyedropper", ui::zgSpuit, QStringLiteral("スポイト"));
  spuit->SetGroupIndex(36);
  spuit->SetAllowAllUp(true);
  auto* lblRot = new ui::TkXGlyphLabel(view);
  lblRot->SetGlyphType(ui::zgDegree);
  addControl("FLblMaterialRotate", lblRot);
  auto* edtRot = new ui::TNumLabelEditPopup(view);
  edtRot->SetAssociate(&NumMaterialRotate);
  addControl("EdtMaterialRotate", edtRot);
  auto* open = glyphButton(view, "FBtnMaterialOpen", ui::zgCreate,
                           QStringLiteral("画像を開く|クリック:ダイアログを開く"));
  auto* del = glyphButton(view, "FBtnMaterialDelete", ui::zgDelete, QStringLiteral("画像を閉じる"));

  zoomIn->SetOnClick([this](ui::TItemPicker*) { BtnMaterialZoomClick(true); });
  // The double click runs the same step, so a quick second press that arrives as a double click
  // still zooms.
  zoomIn->SetOnDblClick([this](ui::TItemPicker*) { BtnMaterialZoomClick(true); });
  zoomOut->SetOnClick([this](ui::TItemPicker*) { BtnMaterialZoomClick(false); });
  zoomOut->SetOnDblClick([this](ui::TItemPicker*) { BtnMaterialZoomClick(false); });
  flip->SetOnClick([this](ui::TItemPicker*) { BtnMaterialFlipHorizontalDown(); });
  // The button's state is read at the click, so one handler serves both switching the eyedropper
  // on and switching it off.
  spuit->SetOnClick([this, spuit](ui::TItemPicker*) { BtnMaterialEyedropperDown(spuit->Down()); });
  open->SetOnClick([this](ui::TItemPicker*) { BtnMaterialOpenClick(); });
  del->SetOnClick([this](ui::TItemPicker*) { BtnMaterialDeleteClick(); });

  for (const char* item : {"MenuMaterialZoomIn", "MenuMaterialZoomOut", "MenuMaterialZoom100",
                           "MenuMaterialFit", "MenuMaterialRotate0", "MenuMaterialFlipHorizontal",
                           "MenuMaterialOpen", "MenuMaterialDelete"}) {
    // Each connection captures its own copy of the name, which MenuMaterialClick compares as text;
    // a name added here needs a branch there. The window is the context object, so the connections
    // end with it.
    const QString name = QString::fromLatin1(item);
    QObject::connect(MenuItem(name), &QAction::triggered, FMaterialWindow,
                     [this, name] { MenuMaterialClick(name); });
  }
  QObject::connect(Menu(QStringLiteral("PopupMaterialMenu")), &QMenu::aboutToShow, FMaterialWindow,
                   [this] { PopupMaterialMenuPopup(); });
  FHost->setRecentMaterialMenu(
      MenuItem(QStringLiteral("MenuMaterialDelete")),
      [this](const QString& path) { MRUMaterialFileListMRUItemClick(path); });

  // Computed once and captured by value, as the resize handler runs long after this function has
  // returned.
  const Integer a = S(18), b = S(16), c = S(42), d = S(17);
  view->SetOnResize([=, this](TkXDockView* v) {
    const Integer W = v->width(), H = v->height();
    // Leaves two rows of height b and two spare pixels below the picture. With b at 16 and a pane
    // 200 high the window gets 166; a pane 30 high would give -4, hence the floor at 0.
    FMaterialWindow->setGeometry(0, 0, W, std::max<Integer>(0, H - 2 * b - 2));
    // With H at 200 and b at 16 the rows start at 167 and 184, one pixel apart.
    const Integer row1 = H - 2 * b - 1, row2 = H - b;
    lblScale->setGeometry(0, row1, a, b);
    // Adding b and taking off d lines up the bottom edges of the edit and its label, although
    // their heights differ.
    edtScale->setGeometry(a + 1, row1 + b - d, c, d);
    Integer x = a + 1 + c + 2;
    for (QWidget* w : {static_cast<QWidget*>(zoomIn), static_cast<QWidget*>(zoomOut),
                       static_cast<QWidget*>(flip), static_cast<QWidget*>(spuit)}) {
      w->setGeometry(x, row1, a, b);
      x += a + 1;
    }
    lblRot->setGeometry(0, row2, a, b);
    edtRot->setGeometry(a + 1, row2 + b - d, c, d);
    // The close and open buttons are placed from the right edge, so they follow the pane's width
    // while the other controls stay at the left.
    del->setGeometry(W - a, row2, a, b);
    open->setGeometry(W - 2 * a - 1, row2, a, b);
  });
  UpdateMaterialView();
}

// Tolerates a window that does not exist yet and names without a control.
void TToolForm::UpdateMaterialView() {
  const bool doc = FMaterialWindow != nullptr && FMaterialWindow->Paper() != nullptr;
  for (const char* n :
       {"FBtnMaterialZoomIn", "FBtnMaterialZoomOut", "FBtnMaterialFlipHorizontal",
        "FBtnMaterialEyedropper", "FLblMaterialScale", "EdtMaterialScale", "FLblMaterialRotate",
        "EdtMaterialRotate", "FMaterialWindow", "FBtnMaterialDelete"}) {
    if (QWidget* w = Control(QString::fromLatin1(n))) w->setEnabled(doc);
  }
  // Opening stays possible without a paper; otherwise an empty pane could not get its first
  // picture.
  if (QWidget* w = Control(QStringLiteral("FBtnMaterialOpen"))) w->setEnabled(true);
}

// Returns false before touching the present picture when the window is missing, the path is empty
// or no file, or the image cannot be decoded. The caller refreshes the controls, as
// BtnMaterialOpenClick does.
bool TToolForm::LoadMaterial(const std::string& path) {
  if (FMaterialWindow == nullptr || path.empty() ||
      !QFileInfo(QString::fromStdString(path)).isFile())
    return false;
  Integer dpi = 72;
  std::unique_ptr<TMTC> image = loadImageFile(path, &dpi);
  if (image == nullptr) return false;
  // A resolution of zero or less from the file falls back to 72.
  if (dpi <= 0) dpi = 72;
  // The picture enters the list first, because the attach below takes it from the list's end.
  FMaterialList.push_back(std::move(image));
  FHost->addRecentMaterial(QString::fromStdString(path));
  FMaterialWindow->DeletePaper();
  FMaterialWindow->attachFile(path, *FMaterialList.back(), dpi, false, false, false);
  FMaterialWindow->input().updateEventProcs(true);
  FMaterialWindow->input().UpdateControls();
  // Stored only after a successful load, so a failed one keeps the last path that worked.
  appProfile().LastMaterialPath = QString::fromStdString(path);
  return true;
}

// A cancelled dialog loads nothing; the refresh runs in either case and is harmless then.
void TToolForm::BtnMaterialOpenClick() {
  std::string path;
  if (execFilterOpenDialog(path, kMaterialOpenFilter)) LoadMaterial(path);
  UpdateMaterialView();
}

// A path that is no longer a file is dropped from the recent list and the present picture stays. A
// file that exists but cannot be decoded keeps its entry.
void TToolForm::MRUMaterialFileListMRUItemClick(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    FHost->removeRecentMaterial(path);
    return;
  }
  Integer dpi = 72;
  std::unique_ptr<TMTC> image = loadImageFile(path.toStdString(), &dpi);
  if (image != nullptr && FMaterialWindow != nullptr) {
    FMaterialList.push_back(std::move(image));
    FHost->addRecentMaterial(path);
    // The same call as the menu's return to zero rotation, made while the old paper is still
    // attached.
    dispatchRotate(FMaterialWindow->input(), 0, true);
    FMaterialWindow->DeletePaper();
    FMaterialWindow->attachFile(std::string(), *FMaterialList.back(), 72, false, false, false);
    FMaterialWindow->input().updateEventProcs(true);
    FMaterialWindow->input().UpdateControls();
  }
  UpdateMaterialView();
}

// The paper is removed before anything leaves the list that owns the pictures. The empty test is
// needed because erasing at the start of an empty vector is undefined.
void TToolForm::BtnMaterialDeleteClick() {
  if (FMaterialWindow == nullptr) return;
  FMaterialWindow->DeletePaper();
  FMaterialWindow->update();
  if (!FMaterialList.empty()) FMaterialList.erase(FMaterialList.begin());
  UpdateMaterialView();
}

// Switches the fixed sub mode between picking the foreground colour and the grabber that
// CreateMaterialView set. The picked colour comes back through TMaterialLink.
void TToolForm::BtnMaterialEyedropperDown(bool down) {
  if (FMaterialWindow == nullptr) return;
  FMaterialWindow->input().SetFixToolSubMode(down ? tskSpuitForeground : tskGrabberPosition, true);
  FMaterialWindow->input().UpdateControls();
}

void TToolForm::BtnMaterialFlipHorizontalDown() {
  if (FMaterialWindow == nullptr || FMaterialWindow->Paper() == nullptr) return;
  dispatchReverse(FMaterialWindow->input());
  FMaterialWindow->update();
}

void TToolForm::BtnMaterialZoomClick(bool zoomIn) {
  // NextZoomValue answers in units where 36000 is 100 percent, so 72000 becomes 200 and 18000
  // becomes 50. Setting the model lets its change handler do the zooming.
  NumMaterialScale.SetValue(
      Single(double(NextZoomValue(NumMaterialScale.Value(), zoomIn, true)) * 100.0 / 36000.0));
}

void TToolForm::PopupMaterialMenuPopup() {
  const auto enabled = [this](const char* n) {
    QWidget* w = Control(QString::fromLatin1(n));
    return w != nullptr && w->isEnabled();
  };
  const auto set = [this](const char* n, bool on) {
    if (QAction* a = MenuItem(QString::fromLatin1(n))) a->setEnabled(on);
  };
  const bool zoom = enabled("FBtnMaterialZoomIn");
  set("MenuMaterialZoomIn", zoom);
  set("MenuMaterialZoomOut", enabled("FBtnMaterialZoomOut"));
  set("MenuMaterialZoom100", zoom);
  set("MenuMaterialFit", zoom);
  set("MenuMaterialRotate0", zoom && NumMaterialRotate.Value() != 0);
  set("MenuMaterialFlipHorizontal", enabled("FBtnMaterialFlipHorizontal"));
  // The cast is unchecked and relies on this name belonging to the flip button made in
  // CreateMaterialView.
  auto* flip = static_cast<ui::TItemPicker*>(Control(QStringLiteral("FBtnMaterialFlipHorizontal")));
  if (QAction* a = MenuItem(QStringLiteral("MenuMaterialFlipHorizontal"))) {
    // A checkable action turns its own mark when triggered, so the mark is set afresh from the
    // button at each opening.
    a->setCheckable(true);
    a->setChecked(flip != nullptr && flip->Down());
  }
  set("MenuMaterialOpen", enabled("FBtnMaterialOpen"));
  set("MenuMaterialDelete", enabled("FBtnMaterialDelete"));
}

// The order of the tests matters: opening must work without a paper, so it comes before the paper
// check, while the commands after that check need one. An unknown name does nothing.
void TToolForm::MenuMaterialClick(const QString& AItem) {
  if (AItem == QLatin1String("MenuMaterialZoomIn")) {
    BtnMaterialZoomClick(true);
  } else if (AItem == QLatin1String("MenuMaterialZoomOut")) {
    BtnMaterialZoomClick(false);
  } else if (AItem == QLatin1String("MenuMaterialOpen")) {
    BtnMaterialOpenClick();
  } else if (AItem == QLatin1String("MenuMaterialDelete")) {
    BtnMaterialDeleteClick();
  } else if (FMaterialWindow == nullptr || FMaterialWindow->Paper() == nullptr) {
    return;
  } else if (AItem == QLatin1String("MenuMaterialZoom100")) {
    FMaterialWindow->ZoomReset(false);
  } else if (AItem == QLatin1String("MenuMaterialFit")) {
    FMaterialWindow->MoveToCenter();
    FMaterialWindow->ZoomAuto(false, true, true);
  } else if (AItem == QLatin1String("MenuMaterialRotate0")) {
    dispatchRotate(FMaterialWindow->input(), 0, true);
  } else if (AItem == QLatin1String("MenuMaterialFlipHorizontal")) {
    BtnMaterialFlipHorizontalDown();
    // The menu does not pass through the button, so its down state is turned here; without this
    // the button and the menu's check mark would disagree with the picture.
    if (auto* flip =
            static_cast<ui::TItemPicker*>(Control(QStringLiteral("FBtnMaterialFlipHorizontal"))))
      flip->SetDown(!flip->Down());
  }
}

}  // namespace vg
