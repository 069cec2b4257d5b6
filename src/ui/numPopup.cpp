/*
 * Gives a TNumMngr value four mouse controls: a popup holding a track bar, a button that opens it,
 * a value field that adds typing in place, and an up-down that repeats while held. A press on the
 * button creates the popup, PopupOpen saves the old value and sets the bar, dragging writes to the
 * model, and finishPopup keeps or restores the value and disposes of the popup. The value field
 * reuses that press path for its arrow part and hands its text part to BeginNumEdit. Model changes
 * come back to the button and the field through UpdateValues.
 */
#include "ui/numPopup.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

#include "ui/qtRect.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

// The popup has a three-pixel dialog frame; its track bar is placed inside it.
constexpr Integer kDialogFrame = 3;

// Right and bottom edges are outside, so rectangles that share an edge never both claim a point.
bool contains(const TRect& r, QPoint p) {
  return p.x() >= r.x0 && p.x() < r.x1 && p.y() >= r.y0 && p.y() < r.y1;
}

QColor sysColor(const QWidget* w, SystemColor c) { return SystemColorOf(w->palette(), c); }

// One of the platform's scroll-arrow buttons.
void drawArrowButton(QPainter& p, const QWidget* w, const QRect& r, QStyle::PrimitiveElement arrow,
                     bool inactive, bool pushed) {
  QStyleOption opt;
  opt.initFrom(w);
  opt.rect = r;
  opt.state = inactive ? QStyle::State_None : QStyle::State_Enabled;
  opt.state |= pushed ? QStyle::State_Sunken : QStyle::State_Raised;
  w->style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, w);
  w->style()->drawPrimitive(arrow, &opt, &p, w);
}

}  // namespace

// --- the popup

TTrackPopupForm::TTrackPopupForm(QWidget* owner) : TPopupBaseForm(owner) {
  FDragClose = true;
  FTrackBar = new TGraphicTrackbar(this);
  FTrackBar->SetOnChange([this](QObject*) { TrackBarChange(); });
  // Lets eventFilter see the bar's mouse moves and releases, which would otherwise reach the bar
  // alone.
  FTrackBar->installEventFilter(this);
  resize(128, 24);
}

TTrackPopupForm::~TTrackPopupForm() {
  FAssociate = nullptr;
  if (QWidget::mouseGrabber() == FTrackBar) FTrackBar->releaseMouse();
}

void TTrackPopupForm::SetOnInFilter(TPositionFilterEvent e) {
  // A copy stays here because ShowPopUp filters the position itself when it places a vertical
  // popup.
  FOnInFilter = e;
  FTrackBar->SetOnInFilter(std::move(e));
}

void TTrackPopupForm::SetOnOutFilter(TPositionFilterEvent e) {
  FTrackBar->SetOnOutFilter(std::move(e));
}

void TTrackPopupForm::ShowPopUp(Integer x, Integer y, const TRect* exclude) {
  if (FDown) return;  // a shown popup changes nothing, not even its size
  FTrackBar->SetOrientation(FOrientation);
  FTrackBar->SetCenterLine(FCenterLine);
  FTrackBar->SetAlignRot(FAlignRot);
  QRect bar;
  switch (FOrientation) {
    case gtHorizontal:
      bar = QRect(2, 4, 109, 14);
      break;
    case gtVertical: {
      bar = QRect(2, 2, 14, 109);
      // The thumb of the current value opens under the pointer.
      Single p = FAssociate != nullptr ? FAssociate->Position() : 0.0f;
      if (FOnInFilter) FOnInFilter(this, p);
      // Position 1 lies at the top: p = 1 moves the popup up by 0 + 8 pixels, p = 0.5 by 51 + 8
      // and p = 0 by 102 + 8.
      const Single offset = (1.0f - p) * 102.0f + 0.5f;
      // A NaN or infinite offset counts as 0, as converting it to an integer would be undefined.
      y -= Integer(std::isfinite(offset) ? std::trunc(offset) : 0.0f) + 8;
      break;
    }
    default:
      bar = QRect(2, 2, 32, 32);
      break;
  }
  FTrackBar->setGeometry(bar.translated(kDialogFrame, kDialogFrame));
  resize(bar.width() + 10, bar.height() + 10);
  // Shown before the grab below, as Qt lets only visible widgets grab the mouse.
  TPopupBaseForm::ShowPopUp(x, y, exclude);
  // Opened by a press that is still held: the bar takes the mouse and follows a drag at once.
  if (FDragging) FTrackBar->grabMouse();
  if (FOrientation != gtVertical) UpdateValues();
}

void TTrackPopupForm::ClosePopUp() {
  if (QWidget::mouseGrabber() == FTrackBar) FTrackBar->releaseMouse();
  TPopupBaseForm::ClosePopUp();
}

// Works out the bar position from the model as TNumMngr::Position does, except that a wrapping
// model ignores the centre. For 0..10 with the centre at 1, a value of 5.5 gives 4.5 / 18 + 0.5 =
// 0.75.
void TTrackPopupForm::UpdateValues() {
  if (FAssociate == nullptr) return;
  const TNumMngr& m = *FAssociate;
  Single num, den;
  Single base = 0;
  if (m.WrapAround()) {
    num = m.Value() - m.WrapMin();
    den = m.WrapMax() - m.WrapMin();
  } else if (m.UseCenter()) {
    if (m.Value() < m.ValueCenter()) {
      num = m.Value() - m.ValueMin();
      den = (m.ValueCenter() - m.ValueMin()) * 2.0f;
    } else {
      num = m.Value() - m.ValueCenter();
      den = (m.ValueMax() - m.ValueCenter()) * 2.0f;
      base = 0.5f;
    }
  } else {
    num = m.Value() - m.ValueMin();
    den = m.ValueMax() - m.ValueMin();
  }
  // An empty range, or one with a NaN bound, leaves the bar where it is.
  if (!(den > 0)) return;
  FTrackBar->SetPosition(num / den + base);
}

void TTrackPopupForm::TrackBarChange() {
  if (FAssociate != nullptr) FAssociate->SetPosition(FTrackBar->GetPosition());
}

bool TTrackPopupForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FTrackBar) {
    if (event->type() == QEvent::MouseMove) {
      // During a drag-open the bar follows the pointer without a press of its own.
      auto* m = static_cast<QMouseEvent*>(event);
      // A y below 0 is above the bar, where the pointer may still be on the button that opened the
      // popup; the bar isn't pressed until the pointer comes down to it.
      if (FDragging && FDragClose && m->position().y() >= 0) FTrackBar->SetDown(true);
    } else if (event->type() == QEvent::MouseButtonRelease &&
               QWidget::mouseGrabber() == FTrackBar) {
      FTrackBar->releaseMouse();
    }
  }
  return TPopupBaseForm::eventFilter(watched, event);
}

void TTrackPopupForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor face = sysColor(this, COLOR_BTNFACE);
  const TRect r{0, 0, width(), height()};
  DrawDoubleBevelRect(p, r, sysColor(this, COLOR_3DLIGHT), sysColor(this, COLOR_BTNHIGHLIGHT),
                      sysColor(this, COLOR_BTNSHADOW), sysColor(this, COLOR_3DDKSHADOW), face);
}

// --- the arrow button

TCustomNumPopupButton::TCustomNumPopupButton(QWidget* parent) : QWidget(parent) { resize(16, 16); }

TCustomNumPopupButton::~TCustomNumPopupButton() {
  // The popup goes before the model is detached, because finishPopup may need the model to restore
  // the old value. It is deleted at once, since deferred deletion would leave it alive after its
  // button.
  if (FForm != nullptr) finishPopup(false);
  SetAssociate(nullptr);
  FStatus = nudInactive;
}

void TCustomNumPopupButton::UpdateValues() { RefreshStatus(); }

// Tests run from strongest to weakest: a missing model or a disabled control wins over an open
// popup, and that over hover. An unchanged status asks for no repaint.
void TCustomNumPopupButton::RefreshStatus() {
  eNUDStatus s;
  if (Associate() == nullptr || !isEnabled()) {
    s = nudInactive;
  } else if (FForm != nullptr) {
    s = nudPushed;
  } else if (FHover) {
    s = nudHot;
  } else {
    s = nudNone;
  }
  if (s == FStatus) return;
  FStatus = s;
  if (parentWidget() != nullptr) update();
}

void TCustomNumPopupButton::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  ApplyReadOnlyToMouse(this, value);
}

bool TCustomNumPopupButton::IsPopupShown() const { return FForm != nullptr; }

void TCustomNumPopupButton::DrawButton(QPainter& p) {
  drawArrowButton(p, this, rect(), QStyle::PE_IndicatorArrowRight, FStatus == nudInactive,
                  FStatus == nudPushed);
}

void TCustomNumPopupButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawButton(p);
}

void TCustomNumPopupButton::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (BeginControlHover(this)) {
    FHover = true;
    RefreshStatus();
  }
}

void TCustomNumPopupButton::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (CanControlHover(this)) {
    FHover = false;
    RefreshStatus();
  }
}

void TCustomNumPopupButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) RefreshStatus();
}

void TCustomNumPopupButton::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // The press is the control's: it goes no further up to the parent.
  event->accept();
  pressButton(event->position().toPoint());
}

void TCustomNumPopupButton::pressButton(QPoint pos) {
  // The popup edits the model's value: without a model there is nothing to open.
  if (!CanGraphicHover(this) || parentWidget() == nullptr || IsPopupShown() ||
      Associate() == nullptr) {
    return;
  }
  // Stored in FForm before ShowPopUp, because PopupOpen and IsPopupShown rely on it. It has no
  // parent, so finishPopup must delete it.
  FForm = new TTrackPopupForm();
  FForm->SetAssociate(Associate());
  FForm->SetOrientation(FOrientation);
  FForm->SetCenterLine(FCenterLine);
  FForm->SetAlignRot(FAlignRot);
  FForm->SetOnInFilter(FOnInFilter);
  FForm->SetOnOutFilter(FOnOutFilter);
  FForm->SetOnPopupOpen([this](TPopupBaseForm* s) { PopupOpen(s); });
  FForm->SetOnPopupClose([this](TPopupBaseForm* s) { PopupClose(s); });
  // A vertical popup starts from the pointer's height, which ShowPopUp then shifts to bring the
  // thumb there, and passes an empty exclusion rectangle. The other orientations open at the
  // button's lower left corner and pass the button's own rectangle, in screen coordinates.
  if (FOrientation == gtVertical) {
    const QPoint a = mapToGlobal(QPoint(width() - height() + 2, pos.y()));
    const TRect none{};
    FForm->ShowPopUp(a.x(), a.y(), &none);
  } else {
    const QPoint a = mapToGlobal(QPoint(0, height()));
    const QPoint tl = mapToGlobal(QPoint(0, 0));
    const TRect self{tl.x(), tl.y(), tl.x() + width(), tl.y() + height()};
    FForm->ShowPopUp(a.x(), a.y(), &self);
  }
  RefreshStatus();
}

void TCustomNumPopupButton::PopupOpen(TPopupBaseForm*) {
  // Saved before the bar is moved, so a cancelled popup returns to the exact earlier value.
  FOldValue = Associate()->Value();
  FForm->TrackBar()->SetPosition(Associate()->Position());
  if (FOnPopupOpen) FOnPopupOpen(this);
}

void TCustomNumPopupButton::PopupClose(TPopupBaseForm*) { finishPopup(true); }

// Ends the popup session for both a close notification and the destructor. The old value is put
// back before FOnPopupClose runs, so that handler sees the final value. FForm is cleared after it,
// so IsPopupShown is still true inside the handler.
void TCustomNumPopupButton::finishPopup(bool deferDelete) {
  TTrackPopupForm* form = FForm;
  // Esc (or any result but 1) undoes everything done in the popup.
  if (form->PopupResult() != 1 && Associate() != nullptr) Associate()->SetValue(FOldValue);
  if (FOnPopupClose) FOnPopupClose(this);
  // Without its callbacks the popup can't call back into this control while it is being deleted.
  form->SetOnPopupOpen(nullptr);
  form->SetOnPopupClose(nullptr);
  // Called from the popup's own close notification it goes once that has returned.
  if (deferDelete) {
    form->deleteLater();
  } else {
    delete form;
  }
  FForm = nullptr;
  // Read from the pointer, since it may have moved on or off the control while the popup was open.
  FHover = rect().contains(mapFromGlobal(QCursor::pos()));
  RefreshStatus();
}

// --- the value field

TCustomNumLabelEditPopup::TCustomNumLabelEditPopup(QWidget* parent)
    : TCustomNumPopupButton(parent) {
  resize(60, 20);
  // Qt holds back the resize event of a hidden widget until it is shown, so the rectangles are
  // also set here.
  layoutRects();
}

void TCustomNumLabelEditPopup::layoutRects() {
  const Integer w = width(), h = height();
  // For 60 x 20 the label spans x 2..42 and the button 42..58, both y 2..18: a square button with
  // a 2-pixel border around the pair.
  FLabelRect = {2, 2, 2 + (w - h), 2 + (h - 4)};
  FButtonRect = {w - h + 2, 2, w - h + 2 + (h - 4), 2 + (h - 4)};
}

void TCustomNumLabelEditPopup::resizeEvent(QResizeEvent* event) {
  layoutRects();
  TCustomNumPopupButton::resizeEvent(event);
}

void TCustomNumLabelEditPopup::SetFormatString(const QString& pattern) {
  if (pattern == FFormatString) return;
  FFormatString = pattern;
  UpdateValues();
}

void TCustomNumLabelEditPopup::UpdateValues() {
  TCustomNumPopupButton::UpdateValues();
  // FText is both what paintEvent draws and what beginTyping puts into the edit.
  FText = FormatNumber(FFormatString, Associate() != nullptr ? Associate()->Value() : 0.0f);
  if (parentWidget() != nullptr) update();
}

bool TCustomNumLabelEditPopup::IsPopupShown() const {
  // FDown lets mousePressEvent pose as an open popup, and a visible number edit counts as one too.
  return FDown || TCustomNumPopupButton::IsPopupShown() || CaptureNumEdit()->isVisible();
}

void TCustomNumLabelEditPopup::NotifyEditEnter() {
  if (FOnEditEnter) FOnEditEnter(this);
}
void TCustomNumLabelEditPopup::NotifyEditExit() {
  if (FOnEditExit) FOnEditExit(this);
}

void TCustomNumLabelEditPopup::DrawButton(QPainter& p) {
  const TRect& b = FButtonRect;
  p.fillRect(QRect(b.x0 + 1, b.y0 + 1, b.x1 - b.x0 - 2, b.y1 - b.y0 - 2),
             sysColor(this, COLOR_BTNFACE));
  QColor arrow = sysColor(this, COLOR_WINDOWTEXT);
  // Equal colours leave the bevel flat; the hot state uses highlight and shadow, and the pushed
  // state swaps them.
  QColor light = sysColor(this, COLOR_WINDOW), dark = light;
  switch (FStatus) {
    case nudInactive:
      arrow = sysColor(this, COLOR_GRAYTEXT);
      break;
    case nudHot:
      light = sysColor(this, COLOR_BTNHIGHLIGHT);
      dark = sysColor(this, COLOR_BTNSHADOW);
      break;
    case nudPushed:
      light = sysColor(this, COLOR_BTNSHADOW);
      dark = sysColor(this, COLOR_BTNHIGHLIGHT);
      break;
    case nudNone:
      if (!isEnabled()) arrow = sysColor(this, COLOR_GRAYTEXT);
      break;
  }
  DrawBevelRect(p, b, light, dark, QColor());
  // A right-pointing triangle of 5, 3 and 1 pixels.
  const Integer cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
  p.fillRect(QRect(cx - 1, cy - 2, 1, 5), arrow);
  p.fillRect(QRect(cx, cy - 1, 1, 3), arrow);
  p.fillRect(QRect(cx + 1, cy, 1, 1), arrow);
}

void TCustomNumLabelEditPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawButton(p);
  if (parentWidget() == nullptr || !isVisible()) return;
  const QColor face = sysColor(this, COLOR_BTNFACE);
  const TRect client{0, 0, width(), height()};
  if (FHover) {
    DrawBevelRect(p, client, sysColor(this, COLOR_BTNSHADOW), sysColor(this, COLOR_BTNHIGHLIGHT),
                  QColor());
  } else {
    DrawBevelRect(p, client, face, face, QColor());
  }
  DrawBevelRect(p, {1, 1, width() - 1, height() - 1}, face, face, QColor());
  p.fillRect(toQRect(FLabelRect), sysColor(this, COLOR_WINDOW));
  p.setFont(font());
  p.setPen(sysColor(this, isEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  p.drawText(toQRect(FLabelRect), int(Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine), FText);
}

void TCustomNumLabelEditPopup::enterEvent(QEnterEvent* event) {
  TCustomNumPopupButton::enterEvent(event);
  if (BeginControlHover(this)) FOldCursor = cursor();
}

void TCustomNumLabelEditPopup::leaveEvent(QEvent* event) {
  TCustomNumPopupButton::leaveEvent(event);
  if (CanControlHover(this)) setCursor(FOldCursor);
}

// A press on the arrow part takes the inherited path and opens the popup. A press elsewhere starts
// typing if it falls on the label; on the border it opens nothing.
void TCustomNumLabelEditPopup::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !CanGraphicHover(this)) {
    TCustomNumPopupButton::mousePressEvent(event);
    return;
  }
  const QPoint p = event->position().toPoint();
  FDown = false;
  if (!contains(FButtonRect, p) && !IsPopupShown()) {
    // The inherited press sees a popup "shown" and opens nothing.
    FDown = true;
    TCustomNumPopupButton::mousePressEvent(event);
    // Cleared before the next test, which would otherwise take the pretended popup for a real one
    // and never start typing.
    FDown = false;
    if (contains(FLabelRect, p) && !IsPopupShown()) beginTyping();
    return;
  }
  TCustomNumPopupButton::mousePressEvent(event);
}

void TCustomNumLabelEditPopup::beginTyping() {
  // Typing edits the model's value: without a model the field stays as it is.
  if (Associate() == nullptr) return;
  FOldValue = Associate()->Value();
  TNumEditRequest r;
  r.parent = parentWidget();
  r.bounds = toQRect(FLabelRect).translated(pos());
  r.frame = false;
  r.font = font();
  r.formatString = FFormatString;
  r.maxLength = FMaxLength;
  r.text = FText;
  r.onExit = [this] { EditExit(); };
  r.onTabExit = [this](bool shift) { EditTabExit(shift); };
  BeginNumEdit(Associate(), r);
  NotifyEditEnter();
}

void TCustomNumLabelEditPopup::EditExit() {
  NotifyEditExit();
  EndNumEdit(Associate(), FOldValue);
}

void TCustomNumLabelEditPopup::EditTabExit(bool shift) {
  // The edit must end first: a neighbouring field that still finds it visible starts no typing of
  // its own.
  EditExit();
  PressAtCentre(shift ? FTabPrev.data() : FTabNext.data());
}

// --- the up-down

void TGraphicControlEx::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (BeginControlHover(this)) NotifyMouseEnter();
}

void TGraphicControlEx::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (CanControlHover(this)) NotifyMouseLeave();
}

TCustomNumUpDown::TCustomNumUpDown(QWidget* parent) : TGraphicControlEx(parent) {
  setMouseTracking(true);
  resize(16, 16);
  layoutRects();
  FTimer = std::make_unique<TUiTimer>(100, [this] { RepeatTimer(); });
  // Running from creation until the first release, as the button's own timer always was.
  FTimer->SetEnabled(true);
}

TCustomNumUpDown::~TCustomNumUpDown() {
  FTimer.reset();
  SetAssociate(nullptr);
}

void TCustomNumUpDown::layoutRects() {
  // With an odd height the lower half gets the spare row: 17 gives 8 above and 9 below.
  FNextRect = {0, 0, width(), height() / 2};
  FPrevRect = {0, height() / 2, width(), height()};
}

void TCustomNumUpDown::resizeEvent(QResizeEvent* event) {
  TGraphicControlEx::resizeEvent(event);
  layoutRects();
  update();
}

void TCustomNumUpDown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  drawArrowButton(p, this, toQRect(FNextRect), QStyle::PE_IndicatorArrowUp,
                  FNextStatus == nudInactive, FNextStatus == nudHot || FNextStatus == nudPushed);
  drawArrowButton(p, this, toQRect(FPrevRect), QStyle::PE_IndicatorArrowDown,
                  FPrevStatus == nudInactive, FPrevStatus == nudHot || FPrevStatus == nudPushed);
}

// Works out both halves afresh and repaints only one that changed. At the model's maximum the up
// half is inactive, at the minimum the down half, and this outranks pushed and hot, even while
// held. Without a model the last states stay.
void TCustomNumUpDown::RefreshStatus() {
  TNumMngr* m = Associate();
  if (m == nullptr) return;
  const auto statusOf = [&](bool atEnd, TUpDownDirection half) {
    if (atEnd || !isEnabled()) return nudInactive;
    if (FDirection == half) return nudPushed;
    if (FHover == half) return nudHot;
    return nudNone;
  };
  const eNUDStatus next = statusOf(m->IsValueMax(), updUp);
  const eNUDStatus prev = statusOf(m->IsValueMin(), updDown);
  if (next != FNextStatus) {
    FNextStatus = next;
    update(toQRect(FNextRect));
  }
  if (prev != FPrevStatus) {
    FPrevStatus = prev;
    update(toQRect(FPrevRect));
  }
}

void TCustomNumUpDown::StepUp(bool isShift) {
  if (Associate() != nullptr) Associate()->Increment(this, isShift);
}

void TCustomNumUpDown::StepDown(bool isShift) {
  if (Associate() != nullptr) Associate()->Decrement(this, isShift);
}

TUpDownDirection TCustomNumUpDown::halfAt(QPoint p) const {
  if (contains(FNextRect, p)) return updUp;
  if (contains(FPrevRect, p)) return updDown;
  return updNone;
}

void TCustomNumUpDown::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && isEnabled()) {
    FTimer->SetEnabled(true);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const TUpDownDirection half = halfAt(event->position().toPoint());
    // The first step comes with the press; FDirection then tells RepeatTimer which way to go on. A
    // half that can't step leaves FDirection as it was, so no repeat starts.
    if (half == updUp && CanIncrement()) {
      StepUp(shift);
      FDirection = updUp;
    } else if (half == updDown && CanDecrement()) {
      StepDown(shift);
      FDirection = updDown;
    }
    RefreshStatus();
  }
  TGraphicControlEx::mousePressEvent(event);
  event->accept();
}

void TCustomNumUpDown::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The click is reported while the half that was held is still known.
    if (rect().contains(event->position().toPoint())) Click();
    FTimer->SetEnabled(false);
    FDirection = updNone;
    RefreshStatus();
  }
  TGraphicControlEx::mouseReleaseEvent(event);
}

// Steps on each 100 ms tick while a half is held, wherever the pointer is. Shift is asked for
// every time, since a timer brings no event to read it from; pressing it midway makes the steps
// tenfold.
void TCustomNumUpDown::RepeatTimer() {
  const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
  if (FDirection == updUp) {
    StepUp(shift);
  } else if (FDirection == updDown) {
    StepDown(shift);
  }
  RefreshStatus();
}

void TCustomNumUpDown::mouseMoveEvent(QMouseEvent* event) {
  const TUpDownDirection half = halfAt(event->position().toPoint());
  // Crossing between the halves counts as leaving one and entering the other, since Qt sees a
  // single widget and sends no events for it.
  if ((half == updUp && FHover != updUp) || (half == updDown && FHover != updDown)) {
    NotifyMouseLeave();
    FHover = half;
    NotifyMouseEnter();
  }
  if (!(event->buttons() & Qt::LeftButton) && isEnabled()) RefreshStatus();
  TGraphicControlEx::mouseMoveEvent(event);
}

void TCustomNumUpDown::NotifyMouseEnter() {
  FHover = halfAt(mapFromGlobal(QCursor::pos()));
  RefreshStatus();
  if (FOnMouseEnter && FHover != updNone) {
    if (FDirection == updUp) FOnMouseEnter(this, btNext);
    if (FDirection == updDown) FOnMouseEnter(this, btPrev);
  }
}

void TCustomNumUpDown::NotifyMouseLeave() {
  if (FOnMouseLeave) {
    if (FDirection == updUp) FOnMouseLeave(this, btNext);
    if (FDirection == updDown) FOnMouseLeave(this, btPrev);
  }
  if (FHover != updNone) {
    FHover = updNone;
    RefreshStatus();
  }
}

void TCustomNumUpDown::changeEvent(QEvent* event) {
  TGraphicControlEx::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) RefreshStatus();
}

void TCustomNumUpDown::Click() {
  if (FOnClick && isEnabled()) {
    // With no half held, as when the pressed one was at its end, no click is reported.
    if (FDirection == updUp) FOnClick(this, btNext);
    if (FDirection == updDown) FOnClick(this, btPrev);
  }
}

}  // namespace vg::ui
