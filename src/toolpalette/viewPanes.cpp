// The panes that show the active document: the navigator (zoom, rotation, flip and the view
// rectangle), the loupe, and the information pane. One zoom and one rotation are shown by the
// window, the navigator, the edits and the grabber control: every change passes through
// SetDisplayScale or SetDisplayRotation, which update every party but the one that changed.
#include <QAction>
#include <QLabel>
#include <QPainter>

#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>

#include "document/paper.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/paintTools.h"
#include "drawwindow/viewTools.h"
#include "toolpalette/paletteDialogs.h"
#include "toolpalette/toolForm.h"
#include "ui/grabberControl.h"
#include "ui/imageButtons.h"
#include "ui/loupeControl.h"
#include "ui/numPopup.h"
#include "ui/previewControl.h"
#include "view/viewGeometry.h"

namespace vg {

namespace {

constexpr Single kDegPerRad = 180.0f / std::numbers::pi_v<Single>;
constexpr Single kRadPerDeg = std::numbers::pi_v<Single> / 180.0f;

}  // namespace

// One table step from a zoom in percent: the zoom value (36000 = 100 %) rounded up before a
// step up and down before a step down; at the table's ends it stays.
Integer NextZoomValue(Single percent, bool zoomIn, bool alwaysUp) {
  const double v = double(percent) * 36000.0 / 100.0;
  // A table zoom shown in percent can fall just short of itself: 24000 becomes 66.666664 and
  // returns as 23999.999. Rounded up it is 24000 again, so a step up leaves it; rounded down, the
  // step would only reach 24000. Stepping down has the opposite need. alwaysUp rounds up for both
  // directions.
  Integer z = zoomIn || alwaysUp ? Integer(std::ceil(v)) : Integer(std::floor(v));
  if (zoomIn)
    zoomStepUp(z);
  else
    zoomStepDown(z);
  return z;
}

void TToolForm::initViewControls() {
  NumDispScale.SetLoading(true);
  // 3.125 % and 3200 % are the factors 1/32 and 32 to which SetDisplayScale clamps; change both
  // places together.
  NumDispScale.SetValueMin(3.125f);
  NumDispScale.SetValueMax(3200);
  NumDispScale.SetValueDefault(100);
  NumDispScale.SetValue(100);
  NumDispScale.SetWrapMin(3.125f);
  NumDispScale.SetWrapMax(3200);
  NumDispScale.SetLoading(false);
  NumDispScale.SetOnChange([this](ui::TNumMngr*) {
    if (FWindow != nullptr) SetDisplayScale(&NumDispScale, NumDispScale.Value() / 100);
  });
  NumDispRot.SetLoading(true);
  // Typed angles may run to 999 either way, while the wrap range is half a turn to each side.
  NumDispRot.SetValueMin(-999);
  NumDispRot.SetValueMax(999);
  NumDispRot.SetValueDefault(0);
  NumDispRot.SetValue(0);
  NumDispRot.SetAmount(3);
  NumDispRot.SetWrapAround(true);
  NumDispRot.SetWrapMin(-180);
  NumDispRot.SetWrapMax(180);
  NumDispRot.SetLoading(false);
  // Unlike the zoom handler this one needs no window test, since SetDisplayRotation makes its own
  // after it has updated the edit and the grabber.
  NumDispRot.SetOnChange(
      [this](ui::TNumMngr*) { SetDisplayRotation(&NumDispRot, NumDispRot.Value() * kRadPerDeg); });
}

// The palette's own controls; every other sender is a window (or the palette itself), whose
// view already shows the change.
bool TToolForm::IsOwnControl(const void* sender) const {
  // Null is ruled out first, because it would otherwise equal a missing grabber control or
  // preview.
  return sender != nullptr && (sender == &NumDispScale || sender == &NumDispRot ||
                               sender == FGrbCtrl.data() || sender == FPreview);
}

// The factor is 1 for 100 %. The edit takes it in percent, the window as a zoom value and the
// grabber and preview as it is: 0.5 becomes 50, 18000 and 0.5.
void TToolForm::SetDisplayScale(const void* sender, Single factor) {
  if (FPalStat.Has(psOptionUpdate)) return;
  TPaletteGuard guard(FPalStat, psDisplayScaleUpdate);
  // Setting the other parties may make them report the change back here; the guard ends such an
  // echo at the first step.
  if (!guard.Entered()) return;
  factor = std::clamp(factor, 1.0f / 32, 32.0f);
  // The material window and its edit form a pair of their own: a change to one reaches the other
  // and returns before the document's controls are touched.
  if (sender == &NumMaterialScale || (sender != nullptr && sender == FMaterialWindow)) {
    if (sender != &NumMaterialScale) NumMaterialScale.SetNumber(nullptr, factor * 100);
    if (sender == &NumMaterialScale && FMaterialWindow != nullptr)
      FMaterialWindow->ChangeZoom(Integer(std::lround(double(factor) * 36000)), false, true);
    return;
  }
  if (sender != &NumDispScale) NumDispScale.SetNumber(nullptr, factor * 100);
  if (sender != FGrbCtrl.data() && FGrbCtrl != nullptr) FGrbCtrl->SetScale(factor);
  // The zoom value rounds to the nearest whole one: the factor of a table step is seldom exact
  // in binary32 (two thirds times 36000 is 23999.998).
  if (IsOwnControl(sender) && FWindow != nullptr)
    FWindow->ChangeZoom(Integer(std::lround(double(factor) * 36000)), false, true);
  if (FPreview != nullptr) FPreview->SetDisplayScale(factor);
  // The ghost is the real radius in screen pixels, cut to a whole number. A radius of 10 at factor
  // 0.5 gives 5 by 5; a radius of 3 gives 1, which is below 2 and becomes 1 by 1.
  const Integer g = Integer(paintParam().GetRealRadius() * factor);
  FGhostSize = g < 2 ? sSize{1, 1} : sSize{g, g};
}

// Angles arrive in radians, and inside the method rad has the sign of the edits. The window and
// the preview use the opposite sign, hence the minus signs where the value is handed to them.
void TToolForm::SetDisplayRotation(const void* sender, Single rad) {
  TPaletteGuard guard(FPalStat, psDisplayRotationUpdate);
  if (!guard.Entered()) return;
  if (sender == &NumMaterialRotate || (sender != nullptr && sender == FMaterialWindow)) {
    // The material window reports its view angle; its edit shows it with the opposite sign.
    const Single degrees = (sender == FMaterialWindow ? -rad : rad) * kDegPerRad;
    if (sender != &NumMaterialRotate) NumMaterialRotate.SetNumber(nullptr, degrees);
    if (sender != FMaterialWindow && FMaterialWindow != nullptr)
      dispatchRotate(FMaterialWindow->input(), -degrees, !hasState(*FMaterialWindow, stRotate));
    return;
  }
  // A window reports its view angle; the edits show it with the opposite sign.
  if (sender != this && !IsOwnControl(sender)) rad = -rad;
  const Single degrees = rad * kDegPerRad;
  if (sender != &NumDispRot) NumDispRot.SetNumber(nullptr, degrees);
  // The grabber gets the edit's value instead of degrees, so both hold the same number even if the
  // edit has altered it; FGrbCtrlChange compares the two. The edit must therefore be set first.
  if (sender != FGrbCtrl.data() && FGrbCtrl != nullptr) FGrbCtrl->SetRotation(NumDispRot.Value());
  // The edit and the grabber follow even without a document; the steps from here on need one.
  if (FWindow == nullptr) return;
  if (IsOwnControl(sender))
    dispatchRotate(FWindow->input(), -degrees, !hasState(*FWindow, stRotate));
  if (FPreview != nullptr) FPreview->SetDisplayRotation(-rad);
}

void TToolForm::SetDisplayCenter(const void* sender, TPoint p) {
  if (sender != nullptr && sender == FMaterialWindow) return;
  TPaletteGuard guard(FPalStat, psDisplayCenterUpdate);
  if (!guard.Entered()) return;
  // A move in the preview drives the window; a report from elsewhere only moves the preview's
  // rectangle.
  if (sender == FPreview) {
    if (FWindow == nullptr) return;
    // The qualifier is needed because the member of the same name hides the free function.
    vg::SetDisplayCenter(FWindow->input(), p.x, p.y);
    // The centre is read back from the window, so the preview shows where the view really is and
    // not merely the point asked for.
    FPreview->SetDisplayCenter(FWindow->geometry().GetViewCenterPaperPos());
    return;
  }
  if (FPreview != nullptr) FPreview->SetDisplayCenter(p);
}

void TToolForm::SetClientSize(const void* sender, sSize s) {
  // The preview is skipped when it is the sender, so that its own change is not sent back to it.
  if (sender != FPreview && FPreview != nullptr) FPreview->SetClientSize(s);
}

void TToolForm::SetDisplaySize(const void* sender, sSize s) {
  if (sender != FPreview && FPreview != nullptr) FPreview->SetDisplaySize(s);
}

void TToolForm::FBtnZoomClick(bool zoomIn) {
  // Only the edit is set here; its change handler carries the zoom on to the window and the other
  // controls. A zoom value of 18000 becomes 50 %.
  NumDispScale.SetValue(
      Single(double(NextZoomValue(NumDispScale.Value(), zoomIn)) * 100.0 / 36000.0));
}

void TToolForm::FBtnFlipHorizontalClick() {
  if (FWindow == nullptr) return;
  dispatchReverse(FWindow->input());
  // The flip button takes its state from the window's geometry, so this must come after the flip.
  UpdateNavigatorView();
}

void TToolForm::NavigatorMouseWheel(Qt::KeyboardModifiers shift, Integer wheelDelta) {
  // A zero delta is not below zero and would count as a turn away from the user, so it has to be
  // rejected here.
  if (FWindow == nullptr || wheelDelta == 0) return;
  // A turn towards the user zooms in; Ctrl turns the direction round.
  const bool zoomIn = (wheelDelta < 0) != ((shift & Qt::ControlModifier) != 0);
  // One event is one table step, however large the delta.
  FBtnZoomClick(zoomIn);
}

namespace {

// The navigator menu's fixed maximum sizes.
constexpr std::pair<const char*, Integer> kNavigatorSizes[] = {{"MenuNavigator32", 32},
                                                               {"MenuNavigator64", 64},
                                                               {"MenuNavigator96", 96},
                                                               {"MenuNavigator128", 128}};

}  // namespace

void TToolForm::PopNavigatorPopup() {
  const auto check = [this](const char* item, bool on) {
    QAction* a = MenuItem(QString::fromLatin1(item));
    a->setCheckable(true);
    a->setChecked(on);
  };
  const bool force = FPreview->UseForce();
  const sSize size = FPreview->ForceSize();
  bool fixed = false;
  // A size counts as fixed only when it is forced and both sides match: 64 by 64 checks that item,
  // while 96 by 64 matches none and leaves the custom item checked. Without force the free item is
  // checked alone among the sizes.
  for (const auto& [item, side] : kNavigatorSizes) {
    const bool on = force && size.x == side && size.y == side;
    fixed = fixed || on;
    check(item, on);
  }
  check("MenuNavigatorConterRot", FPreview->CounterRotate());
  check("MenuNavigatorFree", !force);
  check("MenuNavigatorCustom", force && !fixed);
}

void TToolForm::MenuNavigatorClick(const QString& AItem) {
  if (AItem == QLatin1String("MenuNavigatorConterRot")) {
    FPreview->SetCounterRotate(!FPreview->CounterRotate());
    FPreview->update();
    return;
  }
  if (AItem == QLatin1String("MenuNavigatorFree")) {
    FPreview->SetUseForce(false);
    return;
  }
  for (const auto& [item, side] : kNavigatorSizes) {
    if (AItem != QLatin1String(item)) continue;
    FPreview->SetUseForce(true);
    FPreview->SetForceSize({side, side});
    return;
  }
  if (AItem == QLatin1String("MenuNavigatorCustom")) {
    // The forced size is switched on before the dialog opens, so cancelling leaves it on with the
    // size the preview already had. The dialog starts from that same size.
    FPreview->SetUseForce(true);
    Integer w = FPreview->ForceSize().x, h = FPreview->ForceSize().y;
    if (execForceSizeDialog(w, h)) FPreview->SetForceSize({w, h});
  }
}

void TToolForm::UpdateNavigatorView() {
  // During saving and loading the controls are disabled even though a window exists.
  const bool enabled = FWindow != nullptr && !FWindow->FSavingToFile && !FWindow->FLoadingFromFile;
  for (const char* n :
       {"FLblDispScale", "EdtDispScale", "StaticDispScale", "FBtnZoomIn", "FBtnZoomOut",
        "FBtnFlipHorizontal", "FLblDispRot", "EdtDispRot", "StaticDispRot"}) {
    if (QWidget* c = Control(QString::fromLatin1(n))) c->setEnabled(enabled);
  }
  // enabled also implies that there is a window, so the flip state is read only when there is one
  // to ask; otherwise the button is shown up.
  if (auto* flip = static_cast<ui::TItemPicker*>(Control(QStringLiteral("FBtnFlipHorizontal"))))
    flip->SetDown(enabled && FWindow->geometry().FViewFlipHorizontal);
  FPreviewMakeImage();
}

void TToolForm::FPreviewMakeImage() {
  if (FPreview == nullptr) return;
  TPaper* paper = FWindow != nullptr ? FWindow->Paper() : nullptr;
  TMTC* preview = paper != nullptr && paper->Ready() ? paper->Preview() : nullptr;
  if (preview == nullptr) {
    // With no window, or while the paper is not ready or has no preview image, the control is
    // still updated, but with no change flags.
    FPreview->UpdatePreview(0);
    return;
  }
  const Integer w = FPreview->InnerWidth(), h = FPreview->InnerHeight();
  // A collapsed pane has no inner area, so there is nothing to make.
  if (w <= 0 || h <= 0) return;
  // The preview image takes the control's inner size. If the resize fails, the method stops before
  // drawing into it and the control is not told of a new image.
  if (!preview->Resize(w, h)) return;
  const sBox box{0, 0, w, h};
  {
    // The merge thread writes the merged levels the preview is shrunk from.
    const std::lock_guard<std::recursive_mutex> lock(paper->CompositeLock());
    paper->makePreviewImage(&box);
  }
  FPreview->UpdatePreview(ui::psModifyImage | ui::psModifyBorder);
}

void TToolForm::FGrbCtrlChange() {
  // While the grabber's own change is being applied, a further report from it is ignored.
  if (FPalStat.Has(psGrabberControlUpdate)) return;
  // The first three parts are single actions on the window and return at once; the other parts go
  // on to the scale and rotation comparison below.
  switch (FGrbCtrl->DragPart()) {
    case ui::gcZoomCancel:
      if (FWindow != nullptr) FWindow->ZoomReset(true);
      return;
    case ui::gcActualPixel:
      if (FWindow != nullptr) {
        FWindow->MoveToCenter();
        FWindow->ZoomAuto(false, true, true);
      }
      return;
    case ui::gcFlipHorizon:
      if (FWindow != nullptr) dispatchReverse(FWindow->input());
      return;
    default:
      break;
  }
  TPaletteGuard guard(FPalStat, psGrabberControlUpdate);
  // The grabber holds a factor and the edit percent, so 1.5 is compared as 150; its rotation is in
  // degrees, like the edit's. Only a value that differs is passed on, so a pure rotation does not
  // set the zoom again.
  if (FGrbCtrl->Scale() * 100 != NumDispScale.Value()) SetDisplayScale(FGrbCtrl, FGrbCtrl->Scale());
  if (FGrbCtrl->Rotation() != NumDispRot.Value())
    SetDisplayRotation(FGrbCtrl, FGrbCtrl->Rotation() * kRadPerDeg);
}

// ---------------------------------------------------------------------------------------
// The loupe

bool TToolForm::loupeVisible() const {
  TkXDockView* v = FViews[pvLoupe];
  // The display state alone is not enough: the dock view may be set to display while Qt does not
  // show it, for instance inside a hidden parent.
  return v != nullptr && v->GetDisplayState() == ui::ddsDisplay && v->isVisible();
}

void TToolForm::clearLoupe() {
  if (FLoupe != nullptr) FLoupe->ClearImage();
}

void TToolForm::UpdateLoupeView(TPoint p, bool fix) {
  if (FLoupe == nullptr) return;
  // With fix and a nonzero LoupeStroking the loupe holds the last stored centre and p is replaced.
  // In any other case p becomes the new centre, so a later fixed call stays at that point.
  if (fix && appProfile().LoupeStroking != 0)
    p = FLoupeCenter;
  else
    FLoupeCenter = p;
  TPaper* paper = FWindow != nullptr ? FWindow->Paper() : nullptr;
  // An unready paper has no image to show, so the loupe is emptied; the centre has already been
  // stored by then.
  if (paper == nullptr || !paper->Ready()) {
    FLoupe->ClearImage();
    return;
  }
  FLoupe->SetBGStatus(paper->isVisCanvasColor(), paper->isVisBGPattern());
  // The full-size merged image changes only under the document's composite lock.
  auto lock = FWindow->editLock();
  // The lock taken above is held to the end of the method, because both the compositing here and
  // the drawing below need the merged image to stay unchanged. Level 0 is the full-size one, so
  // when it is the shown level it is already current.
  if (FWindow->GetImageIndex() != 0 && FWindow->FStroking) {
    // The merge thread keeps only the shown level current during a stroke: the loupe's box
    // of the full-size merged image is composited again first.
    const Single m = FLoupe->Magnification();
    const Integer w = FLoupe->width(), h = FLoupe->height();
    // The box reaches w * m to each side of p, rounded outwards. For w = 101, m = 0.25 and p.x =
    // 300, it starts at 300 - 26 = 274 and is 51 wide.
    const sBox box{p.x - Integer(std::ceil(w * m)), p.y - Integer(std::ceil(h * m)),
                   Integer(std::ceil(2 * w * m)), Integer(std::ceil(2 * h * m))};
    paper->UpdateMergedImage(0, &box, nullptr, nullptr);
  }
  FLoupe->DrawImages(*paper->MergedImage(0), p.x, p.y, FWindow->geometry().FViewRad);
}

// ---------------------------------------------------------------------------------------
// The information pane

void TToolForm::clearInfomationView() { UpdateInfomationView(nullptr, 0, 0, iuoNone); }

void TToolForm::UpdateInfomationView(Single x, Single y) {
  // Without an active window this call clears the pane, since the longer overload empties every
  // label for a null window.
  UpdateInfomationView(FWindow, x, y, iuoStandard);
}

void TToolForm::SetInfoColor(Cardinal color, bool valid) {
  // A colour whose top byte is zero is fully transparent and counts as no colour, even when the
  // caller calls it valid.
  FInfColValid = valid && (color >> 24) != 0;
  static constexpr const char* kLabels[3] = {"LblInfCol1", "LblInfCol2", "LblInfCol3"};
  // The bytes are taken as red, green and blue: 0x80FF4010 gives 255, 64 and 16.
  const Integer bytes[3] = {Integer((color >> 16) & 0xFF), Integer((color >> 8) & 0xFF),
                            Integer(color & 0xFF)};
  for (int i = 0; i < 3; ++i) {
    if (auto* l = static_cast<QLabel*>(Control(QString::fromLatin1(kLabels[i]))))
      l->setText(FInfColValid ? QString::number(bytes[i]) : QString());
  }
  // An invalid colour leaves the old value in place, so readers must test FInfColValid before they
  // use FInfCol.
  if (FInfColValid) FInfCol = color;
  // The swatch reads both fields from the form when it paints, so it has to be repainted after
  // they have been set.
  if (QWidget* swatch = Control(QStringLiteral("PBoxInfCol"))) swatch->update();
}

namespace {

// The information pane's colour swatch: framed, filled with the colour when it is valid.
class TInfoColorBox : public QWidget {
 public:
  // The box keeps a plain pointer to the form and reads it at each paint, so the form must outlive
  // the box.
  TInfoColorBox(QWidget* parent, const TToolForm* form) : QWidget(parent), FForm(form) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = rect();
    const bool valid = FForm->FInfColValid;
    const QPalette& pal = palette();
    p.setPen(valid ? pal.color(QPalette::WindowText) : pal.color(QPalette::PlaceholderText));
    // A one-pixel pen draws an outline one pixel wider and higher than its rectangle, hence the -1
    // on the right and bottom. The fill has no such extra and is inset by one pixel on each side
    // to keep the frame visible.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The top byte is not passed to QColor, so a partly transparent colour is shown opaque.
    const Cardinal c = FForm->FInfCol;
    p.fillRect(r.adjusted(1, 1, -1, -1),
               valid ? QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF))
                     : pal.color(QPalette::Button));
  }

 private:
  const TToolForm* FForm;
};

// One decimal is shown, so 12.34 becomes 12.3; the decimal sign is a point in every locale.
QString infoNumber(Single v) { return QString::asprintf("%0.1f", double(v)); }

}  // namespace

QWidget* MakeInfoColorBox(QWidget* parent, const TToolForm* form) {
  // The class is local to this file, so other files create the box through this function. Qt
  // deletes it along with its parent.
  return new TInfoColorBox(parent, form);
}

// Two engraved separators: a vertical one between the cursor and the selection columns, a
// horizontal one between the colour and the position.
void PaintInformationSeparators(QWidget* pane) {
  QPainter p(pane);
  const QPalette& pal = pane->palette();
  // The engraved look comes from a darker line with a lighter one a pixel to its right or below.
  // The positions are fixed and have to be moved along with the pane's labels.
  p.setPen(pal.color(QPalette::Mid));
  p.drawLine(104, 4, 104, 92);
  p.drawLine(4, 55, 100, 55);
  p.setPen(pal.color(QPalette::Light));
  p.drawLine(105, 4, 105, 92);
  p.drawLine(4, 56, 100, 56);
}

// The meaning of x and y depends on the option: a point in the window, the start or size of a
// selection, an offset, or a position. Only the standard option sets the colour; the other drawing
// options leave the last one standing.
void TToolForm::UpdateInfomationView(TDrawWindow* window, Single x, Single y,
                                     TInfomationUpdateOption option) {
  auto label = [this](const char* n) {
    return static_cast<QLabel*>(Control(QString::fromLatin1(n)));
  };
  auto set = [&](const char* n, const QString& t) {
    if (QLabel* l = label(n)) l->setText(t);
  };
  if (window == nullptr || option == iuoNone) {
    for (const char* n : {"LblInfX", "LblInfY", "LblSelX", "LblSelY", "LblSelW", "LblSelH",
                          "LblOpt1", "LblOpt2", "StaticOpt1", "StaticOpt2"})
      set(n, QString());
    SetInfoColor(0, false);
    return;
  }
  // This is the cursor in paper coordinates; the options whose x and y are no paper position show
  // it in its place.
  const TPointF cursor = window->input().FPaperCursorPos;
  switch (option) {
    case iuoStandard: {
      const TPoint v{Integer(std::lround(x)), Integer(std::lround(y))};
      // The colour is read only where picking is possible. Elsewhere 0 and false are passed, which
      // empties the three colour labels.
      const bool ok = canPickupColor(window->input(), v);
      SetInfoColor(ok ? pickUpColor(window->input(), v, CPS_MERGEDIMAGE).word() : 0, ok);
      set("LblInfX", infoNumber(cursor.x));
      set("LblInfY", infoNumber(cursor.y));
      break;
    }
    // The start of a selection is also the cursor position, so it fills both pairs; the width and
    // height keep their text until the end is reported.
    case iuoSelectStart:
      set("LblSelX", infoNumber(x));
      set("LblSelY", infoNumber(y));
      set("LblInfX", infoNumber(x));
      set("LblInfY", infoNumber(y));
      break;
    // Here x and y are the width and height, so the position has to come from the cursor.
    case iuoSelectEnd:
      set("LblSelW", infoNumber(x));
      set("LblSelH", infoNumber(y));
      set("LblInfX", infoNumber(cursor.x));
      set("LblInfY", infoNumber(cursor.y));
      break;
    // The offset is shown as it is, and the position is the cursor moved by it: a cursor at 100
    // with an offset of 12.5 shows 112.5. The U and V captions stay until the next clear or the
    // iuoOffsetAD case.
    case iuoOffsetUV:
      set("StaticOpt1", QStringLiteral("U"));
      set("StaticOpt2", QStringLiteral("V"));
      set("LblOpt1", infoNumber(x));
      set("LblOpt2", infoNumber(y));
      set("LblInfX", infoNumber(cursor.x + x));
      set("LblInfY", infoNumber(cursor.y + y));
      break;
    // This option has no offset pair to show, so the captions and values left by iuoOffsetUV are
    // emptied.
    case iuoOffsetAD:
      for (const char* n : {"StaticOpt1", "StaticOpt2", "LblOpt1", "LblOpt2"}) set(n, QString());
      set("LblInfX", infoNumber(x));
      set("LblInfY", infoNumber(y));
      break;
    // The early return above has already dealt with this option.
    case iuoNone:
      break;
  }
}

}  // namespace vg
