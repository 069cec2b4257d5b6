/*
 * Builds the tool palette, attaches it to a drawing window and takes it down again. createToolForm
 * runs the constructor, which makes menus, view controls and tool box, then adds the float manager
 * and the panes; destroyToolForm undoes this through the manager. SetWindow is the hub at run
 * time: it stores the window, hands it to the preview and the lists, and pushes the brush and the
 * view geometry only when the window's document is ready. Lookups by name or tool kind return null
 * when nothing matches, so callers test the result.
 */
#include "toolpalette/toolForm.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>

#include <cmath>

#include "brush/brushDispatch.h"
#include "brush/penRender.h"
#include "brush/penRender5.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventListView.h"
#include "materials/gradMngr.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/swatchMngr.h"
#include "materials/toneMngr.h"
#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "materialui/penNibListView.h"
#include "materialui/swatchListView.h"
#include "materialui/toneListView.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/materialLink.h"
#include "toolpalette/maskListView.h"
#include "toolpalette/rulerListView.h"
#include "ui/colorCell.h"
#include "ui/colorValue.h"
#include "ui/dockFloatManager.h"
#include "ui/dockViewManager.h"
#include "ui/grabberControl.h"
#include "ui/imageButtons.h"
#include "ui/loupeControl.h"
#include "ui/previewControl.h"
#include "view/viewGeometry.h"

namespace vg {

// Fallback material sets, created as one block when the host lacks at least one of the five. The
// accessors choose set by set, so a host that supplies only brushes still has its brushes used
// while the other four come from here.
struct TToolForm::OwnSets {
  CPenMethodMngr brushes;
  CPenShapeMngr nibs;
  TSwatchMngr swatches;
  CGradMngr gradients{false};
  CToneMngr tones;
};

// clang-format off
const std::array<SToolButtonRow, 16> kToolButtonRows = {{
    {tkPencil, ui::zgPencil5, u"鉛筆", nullptr, false},
    {tkEraser, ui::zgEraser5, u"消しゴム", "PopEraser", false},
    {tkWaterColor, ui::zgWaterColor5, u"透明水彩", nullptr, false},
    {tkAirBrush, ui::zgAirBrush5, u"エアーブラシ", nullptr, false},
    {tkBlurFinger, ui::zgBlur4, u"ぼかし / 指先 / のばし", "PopBlurFinger", false},
    {tkBurnDodge, ui::zgBurn4, u"焼き込み / 覆い焼き", "PopBurnDodge", false},
    {tkFillFigure, ui::zgFillRectangle, u"図形塗りつぶし", "PopFillFigure", false},
    {tkFillGradient, ui::zgSeedFill, u"塗りつぶし / グラデーション", "PopFillGradient", false},
    {tkSelect, ui::zgSelectRectangle, u"選択", "PopSelect", false},
    {tkMagicWand, ui::zgMagicWand, u"自動選択", nullptr, false},
    {tkLayerMove, ui::zgMoveLayer, u"レイヤー移動", "PopLayerMove", false},
    {tkText, ui::zgFillText, u"文字", "PopText", false},
    {tkTrim, ui::zgCrop, u"切り抜き", nullptr, true},
    {tkSpuit, ui::zgSpuit, u"スポイト", nullptr, false},
    {tkGrabber, ui::zgGrabber, u"手のひら", nullptr, true},
    {tkZoom, ui::zgZoom, u"ズーム", nullptr, true},
}};
// clang-format on

TToolForm::TToolForm(QWidget* parent, IPaletteHost* host, Integer screenDpi)
    : ui::TDockFloatForm(parent),
      FHost(host),
      FScreenDPI(screenDpi > 0 ? screenDpi : 96),
      FStroke(std::make_unique<TStroke>(2)),
      FPenRender(std::make_unique<CPenRender>(FStroke.get(), false)),
      FPenRender5(std::make_unique<CPenRender5>(FStroke.get(), false)) {
  // From here on FHost is never null, which lets the rest of the class call it without a test; a
  // default host stands in and is owned by the form.
  if (FHost == nullptr) {
    FOwnHost = std::make_unique<IPaletteHost>();
    FHost = FOwnHost.get();
  }
  setWindowTitle(QStringLiteral("ツール"));
  SetDockSite(false);
  // Menus come before the tool box, because buildToolBox looks its popup menus up by name.
  buildMenus();
  FLastToolsEx.fill(tdPencil6);
  FColSpaces = {ui::cpHSV, ui::cpRGB, ui::cpHSL, ui::cpSHL};
  // The ghost is a whole number of pixels, rounded up so that it is not smaller than the real
  // radius: 2.3 gives 3 by 3.
  const auto r = static_cast<Integer>(std::ceil(FPaintParam.GetRealRadius()));
  FGhostSize = {r, r};
  // This must precede buildToolBox, which attaches the gradient and tone lists to the sets found
  // here. The host's answers have to stay non-null later too: an accessor falls back to FOwnSets,
  // which stays null when the host had all five at this point.
  if (FHost->brushSet() == nullptr || FHost->nibSet() == nullptr || FHost->swatchSet() == nullptr ||
      FHost->gradientSet() == nullptr || FHost->toneSet() == nullptr)
    FOwnSets = std::make_unique<OwnSets>();
  initViewControls();
  buildToolBox();
  initToolSelect();
  ensureGrabber();
  FUseOldOptionView = appProfile().UseOldOptionView;
  // Play mode stays on during construction; createToolForm clears it once the panes exist.
  FIsPlay = true;
}

TToolForm::~TToolForm() {
  // The material window goes first, while the link it reaches the palette through is alive.
  delete FMaterialWindow;
  FMaterialWindow = nullptr;
  // Panes still docked leave their forms first; undocked panes have no parent and go here.
  for (TkXDockView* v : FViews) {
    if (v == nullptr) continue;
    // Only a pane whose form the manager still lists is removed through it; one without a form, or
    // with a form already dropped, is left to the next loop.
    if (FPalMngr != nullptr && v->DockFloatForm() != nullptr &&
        FPalMngr->IndexOf(v->DockFloatForm()) >= 0)
      FPalMngr->RemoveView(v);
  }
  for (TkXDockView*& v : FViews) {
    // A pane that has a parent belongs to that parent, which deletes it. The loop variable is a
    // reference, so each entry is cleared as well.
    if (v != nullptr && v->parentWidget() == nullptr) delete v;
    v = nullptr;
  }
  // The same rule as for the panes: inside a window's canvas the grabber is the canvas's child and
  // is freed there. FGrbCtrl is a QPointer, so it already reads null if that has happened.
  if (FGrbCtrl != nullptr && FGrbCtrl->parentWidget() == nullptr) delete FGrbCtrl;
}

TToolForm* createToolForm(QWidget* mainWindow, IPaletteHost* host, Integer screenDpi) {
  auto* form = new TToolForm(mainWindow, host, screenDpi);
  form->hide();
  form->FPalMngr = new ui::TDockFloatManager(mainWindow);
  form->FPalMngr->AddForm(form);
  form->buildPanes();
  // Play mode ends before the option view is first built, so that the build sees the normal state.
  form->FIsPlay = false;
  form->FLastPlayTool = {tkPencil, tkGrabber};
  form->UpdateOptionView(true);
  return form;
}

void destroyToolForm(TToolForm*& form) {
  if (form == nullptr) return;
  // Copied out first, because deleting the manager also frees the palette and with it this field.
  ui::TDockFloatManager* manager = form->FPalMngr;
  static constexpr TPaletteView kOrder[] = {pvMaterial, pvLoupe,      pvEvent,    pvRuler,  pvMask,
                                            pvLayer,    pvPenMtd,     pvPenNib,   pvSwatch, pvColor,
                                            pvOption,   pvInfomation, pvNavigator};
  for (TPaletteView v : kOrder) {
    if (form->FViews[v] != nullptr) manager->RemoveView(form->FViews[v]);
  }
  // Forms left without panes go once control returns to the event loop; the manager frees
  // the rest now, the palette among them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The palette is gone after this, so the caller's pointer, passed by reference, is cleared next.
  delete manager;
  form = nullptr;
}

CPenMethodMngr* TToolForm::brushSet() const {
  return FHost->brushSet() ? FHost->brushSet() : &FOwnSets->brushes;
}
CPenShapeMngr* TToolForm::nibSet() const {
  return FHost->nibSet() ? FHost->nibSet() : &FOwnSets->nibs;
}
TSwatchMngr* TToolForm::swatchSet() const {
  return FHost->swatchSet() ? FHost->swatchSet() : &FOwnSets->swatches;
}
CGradMngr* TToolForm::gradientSet() const {
  return FHost->gradientSet() ? FHost->gradientSet() : &FOwnSets->gradients;
}
CToneMngr* TToolForm::toneSet() const {
  return FHost->toneSet() ? FHost->toneSet() : &FOwnSets->tones;
}

bool TToolForm::HasWindow(const QWidget* w) const {
  return FPalMngr != nullptr && FPalMngr->HasWindow(w);
}

ui::TkXGlyphButton* TToolForm::ToolButton(TToolKind kind) const {
  for (size_t i = 0; i < kToolButtonRows.size(); ++i) {
    // FToolButtons runs parallel to kToolButtonRows, so a row's index is also its button's. A kind
    // without a row gives null.
    if (kToolButtonRows[i].kind == kind) return FToolButtons[i];
  }
  return nullptr;
}

QMenu* TToolForm::Menu(const QString& name) const {
  for (const auto& [n, m] : FMenus) {
    if (n == name) return m;
  }
  return nullptr;
}

QAction* TToolForm::MenuItem(const QString& name) const {
  for (const auto& [n, a] : FMenuItems) {
    if (n == name) return a;
  }
  return nullptr;
}

QWidget* TToolForm::Control(const QString& name) const {
  for (const auto& [n, w] : FControls) {
    // The entry holds a QPointer, so a control that has been destroyed gives null here, not a
    // dangling pointer.
    if (n == name) return w.data();
  }
  return nullptr;
}

void TToolForm::addControl(const char* name, QWidget* w) {
  w->setObjectName(QString::fromLatin1(name));
  FControls.emplace_back(QString::fromLatin1(name), w);
}

// ---------------------------------------------------------------------------------------
// The tool box

void TToolForm::buildToolBox() {
  const Integer w = S(27), h = S(21);
  // Two columns with 3 pixels for the margins and the gap. With w = 27 and h = 21 the client is 57
  // wide; the columns start at 1 and 30 and end at 28 and 57.
  const Integer clientW = 2 * w + 3;
  // Eight button rows, then the colour cell with 10 pixels above it and 8 below: 8 * 21 + 18 + 40
  // = 226 when S(40) is 40.
  const Integer clientH = 8 * h + 18 + S(40);
  resize(clientW, kCaptionHeight + clientH);
  Client()->setGeometry(0, kCaptionHeight, clientW, clientH);
  for (size_t i = 0; i < kToolButtonRows.size(); ++i) {
    const SToolButtonRow& row = kToolButtonRows[i];
    auto* b = new ui::TkXGlyphButton(Client());
    b->SetToolIcon(true);
    b->SetGlyphType(ui::TkXGlyphType(row.glyph));
    b->setToolTip(QString::fromUtf16(row.hint));
    b->SetGroupIndex(1);
    b->SetAllowAllUp(false);
    if (row.menu != nullptr) {
      b->SetPickerType(ui::ipIconDrop);
      b->SetPopupMenu(Menu(QString::fromLatin1(row.menu)));
    }
    // Two buttons share a row: index 5 goes to row 2, right column, at y = 2 + 2 * 21 = 44.
    const Integer r = Integer(i / 2);
    b->setGeometry(i % 2 == 0 ? 1 : w + 3, 2 + r * h, w, h);
    FToolButtons[i] = b;
  }
  // Row 0 is the pencil, matching the initial FToolMode, tdPencil6.
  FToolButtons[0]->SetDown(true);
  static constexpr const char* kNames[16] = {
      "FBtnPencil",     "FBtnEraser",    "FBtnWaterColor", "FBtnAirBrush",
      "FBtnBlurFinger", "FBtnBurnDodge", "FBtnFillFigure", "FBtnFillGradient",
      "FBtnSelect",     "FBtnMagicWand", "FBtnLayerMove",  "FBtnText",
      "FBtnTrim",       "FBtnSpuit",     "FBtnGrabber",    "FBtnZoom"};
  // The names must stay in the order of kToolButtonRows, since both are matched by index alone.
  for (size_t i = 0; i < 16; ++i) addControl(kNames[i], FToolButtons[i]);

  FToolCell = new ui::TTwinColorCell(Client());
  FToolCell->setGeometry((clientW - S(40)) / 2, 8 * h + 10, S(40), S(40));
  addControl("FToolCell", FToolCell);

  CGradMngr* grads = gradientSet();
  CToneMngr* tones = toneSet();
  FChkGrad = new ui::TGradientListView(Client());
  // The top edge equals clientH, so this list, and the tone list under it, start below the visible
  // client area. They still hold the current gradient and tone for the rest of the palette.
  FChkGrad->setGeometry((clientW - S(54)) / 2, 8 * h + 18 + S(40), S(54), S(32));
  FChkGrad->Attach(grads);
  addControl("FChkGrad", FChkGrad);
  FChkTone = new ui::TToneListView(Client());
  FChkTone->setGeometry((clientW - S(54)) / 2, 8 * h + 18 + S(40) + S(40), S(54), S(32));
  FChkTone->Attach(tones);
  addControl("FChkTone", FChkTone);
}

void TToolForm::ShowToolDetail(TToolKind kind, TToolDetail detail) {
  // The detail is remembered even if the kind has no button; only the glyph change depends on one.
  FLastTools[kind] = detail;
  if (ui::TkXGlyphButton* b = ToolButton(kind)) b->SetGlyphType(ui::ToolDetailToGlyphType(detail));
}

// ---------------------------------------------------------------------------------------
// The window, the brush and the colours

void TToolForm::SetWindow(TDrawWindow* w) {
  // The material window is a reference picture and never becomes the palette's active window.
  if (w != nullptr && w == FMaterialWindow) return;
  const bool grabberKept = keepGrabberPlace(w);
  if (w != nullptr) w->input().setTransformOptions(this);
  // An opacity edit of the window left ends there first.
  if (w != FWindow && FPalStat.Has(psLayerDensityUpdate)) LayerDensityEnd();
  FWindow = w;
  if (FPreview != nullptr) FPreview->SetWindow(w);
  UpdateInfomationView(nullptr, 0, 0, iuoNone);
  UpdateDocumentButtons();
  // A window can be attached before its document is ready; the lists then get null and the brush
  // and geometry steps below are skipped.
  const bool ready = w != nullptr && w->Paper() != nullptr && w->Paper()->Ready();
  if (FLstLyr != nullptr) FLstLyr->Attach(ready ? w : nullptr);
  if (FLstMask != nullptr) FLstMask->Attach(ready ? w : nullptr);
  if (FLstRuler != nullptr) FLstRuler->Attach(ready ? w : nullptr);
  UpdateLayerView();
  UpdateMaskView();
  UpdateRulerView(true);
  if (w == nullptr) {
    UpdateNavigatorView();
    return;
  }
  if (!ready) return;
  DispatchPaintParam();
  const TViewGeometry& g = w->geometry();
  // The palette names itself as sender, so the navigator and the other view parties all take the
  // new values.
  SetClientSize(this, g.FViewportSize);
  SetDisplaySize(this, g.FPaperSize);
  SetDisplayCenter(this, g.GetViewCenterPaperPos());
  SetDisplayScale(this, g.GetZoomLevel());
  // The display rotation has the opposite sign to the window's view angle: FViewRad 0.5 is shown
  // as -0.5.
  SetDisplayRotation(this, -g.FViewRad);
  if (!grabberKept) placeGrabber(w);
  if (FLoupe != nullptr) {
    TPaper* paper = w->Paper();
    // A canvas colour wins over the background pattern when both are visible.
    FLoupe->SetBackground(paper->isVisCanvasColor() ? ui::lbCanvas
                          : paper->isVisBGPattern() ? ui::lbTransparent
                                                    : ui::lbNone);
  }
  UpdateNavigatorView();
}

void TToolForm::InitFirstTime() {
  AttachMenuAction();
  LoadSettings();
  // Settings are loaded first, so the colours and the brush sent out here are the restored ones.
  ChangeColor(FStroke.get());
  DispatchPaintParam();
  UpdateDocumentButtons();
  UpdateLists();
}

bool TToolForm::LoadSettings() {
  // Tool settings are read only after the window layout loaded; the result is true in either case.
  if (LoadWindowSettings(true)) LoadToolSettings();
  return true;
}

void TToolForm::InitColor() {
  SetForegroundColor(0xFF000000u);
  SetBackgroundColor(0xFFFFFFFFu);
}

// The buttons that act on a document follow whether one is attached.
void TToolForm::UpdateDocumentButtons() {
  // An attached document is enough here; unlike in SetWindow, it need not be ready.
  const bool doc = FWindow != nullptr && FWindow->Paper() != nullptr;
  static constexpr const char* kDocButtons[] = {"FBtnRulerNew"};
  for (const char* n : kDocButtons) {
    if (QWidget* c = Control(QString::fromLatin1(n))) c->setEnabled(doc);
  }
}

}  // namespace vg
