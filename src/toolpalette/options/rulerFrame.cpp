/*
 * Shows and edits the settings of the active ruler: an angle dial, opacity, two diameters, a lock
 * box and a snap choice. The constructor builds the controls hidden; initView then shows those the
 * ruler's kind uses, stacks them downwards from the fixed angle label and loads their values.
 * Edits enter through ValueChange, and syncSender brings the number, slider and label of the
 * touched row into line. Mouse presses and releases on a slider go out separately through
 * eventFilter. Nothing here writes to the ruler itself.
 */
#include "toolpalette/options/rulerFrame.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include <cmath>

#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/rulerData.h"

namespace vg {

// The fraction is cut, not rounded: 50 percent gives 127.5 and so 127. The result is clamped
// before the conversion, so 120 percent still gives 255.
Byte RulerOpacityByte(Single APercent) {
  const double v = std::trunc(double(APercent) / 100.0 * 255.0);
  return Byte(v <= 0 ? 0 : v >= 255 ? 255 : Integer(v));
}

// The unit label stays null in a row built without a unit text. The slider and value label must
// exist already, so initRow has to come first.
void SRulerRow::setVisible(bool on) {
  track->setVisible(on);
  value->setVisible(on);
  if (unit != nullptr) unit->setVisible(on);
}

// The range and default go in first, because the slider's first position is derived from the
// number. A row without a caption gets a bare slider with no geometry, which the caller must
// place, as the constructor does for the dial.
void TFrameOptRuler::initRow(SRulerRow& r, const char* name, const char16_t* caption, Single min,
                             Single max, Single def, const char* format, const char16_t* unit,
                             Integer top) {
  r.num.SetValues(nullptr, def, min, max);
  r.num.SetValueDefault(def);
  r.format = format;
  if (caption != nullptr) {
    auto* t = new ui::TLabeledGraphicTrackbar(this);
    t->SetCaption(QString::fromUtf16(caption));
    r.track = t;
    r.track->setGeometry(kOptTrackLeft, top, kOptTrackWidth, kOptRowHeight);
  } else {
    r.track = new ui::TGraphicTrackbar(this);
  }
  r.track->setObjectName(QString::fromLatin1(name));
  r.track->installEventFilter(this);
  r.value = new QLabel(this);
  // Drops the three-letter prefix, so tbrOpacity names its label lblOpacityValue.
  r.value->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name).mid(3) +
                         QStringLiteral("Value"));
  r.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  r.value->setGeometry(kOptEditLeft, top + 2, kOptEditWidth, 16);
  if (unit != nullptr) {
    r.unit = new QLabel(QString::fromUtf16(unit), this);
    r.unit->setGeometry(kOptUnitLeft, top + 3, 22, 14);
  }
  // The callbacks keep the addresses of the row's number and slider, and syncSender compares
  // senders with the same addresses, so a row must not move while the frame lives.
  ui::TNumMngr* num = &r.num;
  ui::TGraphicTrackbar* track = r.track;
  r.num.SetOnChange([this, num](ui::TNumMngr*) { ValueChange(num); });
  r.track->SetOnChange([this, track](QObject*) { ValueChange(track); });
  r.track->SetPosition(r.num.Position());
  showValue(r, false);
}

TFrameOptRuler::TFrameOptRuler(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FFrameOptRuler"));
  resize(210, 192);
  lblRot = new QLabel(QString::fromUtf8("角度"), this);
  lblRot->setGeometry(kOptTrackLeft, 6, 40, 16);
  initRow(Rot, "tbrRot", nullptr, -180, 180, 0, "%1.1f", u"°", 4);
  Rot.track->SetOrientation(ui::gtClockWise);
  Rot.track->SetAlignRot(ui::gtRight);
  Rot.track->setGeometry(48, 2, 24, 24);
  Rot.value->move(kOptEditLeft, 6);
  // With Shift the dial moves in steps of 15 degrees.
  Rot.track->SetOnOutFilter([](QObject*, Single& p) {
    // Rounds to the nearest of 24 steps per turn: 0.52 gives 12.48, plus 0.5 is 12.98, cut to 12,
    // and 0.5 comes out.
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
      p = Single(std::trunc(p * 24 + 0.5) / 24);
  });
  initRow(Opacity, "tbrOpacity", u"不透明度", 1, 100, 80, "%1.0f", u"%", 32);
  chkLockHeight = addCheck("chkLockHeight", u"高さを固定", nullptr, kOptTrackLeft, 58, false);
  lblSnapWay = new QLabel(QString::fromUtf8("スナップ方向"), this);
  lblSnapWay->setGeometry(kOptTrackLeft, 60, 80, 16);
  cmbSnapWay = new QComboBox(this);
  cmbSnapWay->setObjectName(QStringLiteral("cmbSnapWay"));
  cmbSnapWay->addItems(
      {QString::fromUtf8("1方向"), QString::fromUtf8("2方向"), QString::fromUtf8("3方向")});
  cmbSnapWay->setGeometry(88, 57, 80, 22);
  addReporter(cmbSnapWay);
  // Connected after the items are in, since filling an empty combo box already moves its index
  // from -1 to 0 and would be taken for an edit.
  connect(cmbSnapWay, &QComboBox::currentIndexChanged, this, [this] { ValueChange(cmbSnapWay); });
  initRow(DiameterX, "tbrDiameterX", u"直径 1", 1, 5000, 300, "%1.0f", u"px", 84);
  initRow(DiameterY, "tbrDiameterY", u"直径 2", 1, 5000, 300, "%1.0f", u"px", 108);
  // The centre changes how values map to slider positions, so the position initRow set has to be
  // taken again.
  for (SRulerRow* r : {&DiameterX, &DiameterY}) {
    r->num.SetUseCenter(true);
    r->num.SetValueCenter(300);
    r->track->SetPosition(r->num.Position());
  }
  for (QWidget* w : std::initializer_list<QWidget*>{lblRot, chkLockHeight, lblSnapWay, cmbSnapWay})
    w->hide();
  for (SRulerRow* r : {&Rot, &Opacity, &DiameterX, &DiameterY}) r->setVisible(false);
}

void TFrameOptRuler::showValue(SRulerRow& r, bool integerPart) {
  // The integer part is cut towards zero: -12.7 shows as -12, where the dial's format gives -12.7.
  const double v = r.num.Value();
  r.value->setText(integerPart ? QString::number(static_cast<long long>(std::trunc(v)))
                               : QString::asprintf(r.format, v));
}

// Copies one way only, from whichever of number and slider sent the change to the other. Senders
// outside the rows, such as cmbSnapWay, go to the base class.
bool TFrameOptRuler::syncSender(const void* sender) {
  for (SRulerRow* r : {&Rot, &Opacity, &DiameterX, &DiameterY}) {
    if (sender == &r->num) {
      r->track->SetPosition(r->num.Position());
    } else if (sender == r->track) {
      r->num.SetPosition(r->track->GetPosition());
    } else {
      continue;
    }
    showValue(*r, r == &Opacity);
    return true;
  }
  return TOptionFrame::syncSender(sender);
}

bool TFrameOptRuler::eventFilter(QObject* watched, QEvent* event) {
  // The type test must stay ahead of the cast, because other events are not QMouseEvents.
  const bool press = event->type() == QEvent::MouseButtonPress;
  if ((press || event->type() == QEvent::MouseButtonRelease) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (SRulerRow* r : {&Rot, &Opacity, &DiameterX, &DiameterY}) {
      // An event filter runs before the slider handles the event, so at a press the listener still
      // finds the value from before the drag.
      if (watched != r->track) continue;
      const ChangeEvent& e = press ? FOnMouseDownTrackBar : FOnMouseUpTrackBar;
      if (e) e(r->track);
    }
  }
  return TOptionFrame::eventFilter(watched, event);
}

void TFrameOptRuler::initView(const TRulerData* ruler, bool useEditData) {
  if (ruler == nullptr) return;
  // Painting stays off while rows are hidden, moved and shown; every path from here must reach the
  // call that turns it on again.
  setUpdatesEnabled(false);
  for (SRulerRow* r : {&Rot, &Opacity, &DiameterX, &DiameterY}) r->setVisible(false);
  for (QWidget* w : std::initializer_list<QWidget*>{lblRot, chkLockHeight, lblSnapWay, cmbSnapWay})
    w->hide();
  // The label stands at y 6, so the slider goes to 34 and its labels to 37. They are placed on
  // each call because the radiation ruler moves the same row up.
  const auto showAngleRows = [this] {
    lblRot->show();
    Rot.setVisible(true);
    Opacity.setVisible(true);
    Opacity.track->move(kOptTrackLeft, lblRot->y() + 28);
    Opacity.value->move(kOptEditLeft, lblRot->y() + 31);
    Opacity.unit->move(kOptUnitLeft, lblRot->y() + 31);
  };
  const auto setAngle = [this](Single radians) {
    Rot.num.SetValue(Single(double(radians) * 180.0 / kRulerPiD));
  };
  switch (ruler->rulerType()) {
    case typeRulerPersOne:
    case typeRulerPersTwo:
    case typeRulerPersThree: {
      // The cast relies on rulerType() matching the object's real class.
      const auto* p = static_cast<const TPerspectiveData*>(ruler);
      showAngleRows();
      setAngle(useEditData ? p->tmpEyeLevel().angle : p->eyeLevel().angle);
      chkLockHeight->move(kOptTrackLeft, Opacity.value->y() + 22);
      chkLockHeight->show();
      chkLockHeight->setChecked(p->lockHeight());
      break;
    }
    case typeRulerParallel: {
      const auto* p = static_cast<const TParallelData*>(ruler);
      showAngleRows();
      setAngle(useEditData ? p->tmpData().angle : p->data().angle);
      lblSnapWay->move(kOptTrackLeft, Opacity.value->y() + Opacity.value->height() + 10);
      cmbSnapWay->move(cmbSnapWay->x(), lblSnapWay->y() - 3);
      lblSnapWay->show();
      cmbSnapWay->show();
      // A changed index fires the combo box's signal and so reaches ValueChange, just as a pick by
      // the user does.
      cmbSnapWay->setCurrentIndex(p->data().snapWay);
      break;
    }
    case typeRulerRadiation:
      Opacity.setVisible(true);
      Opacity.track->move(kOptTrackLeft, lblRot->y() - 4);
      Opacity.value->move(kOptEditLeft, lblRot->y());
      Opacity.unit->move(kOptUnitLeft, lblRot->y());
      break;
    case typeRulerCircle: {
      const auto* c = static_cast<const TCircleRulerData*>(ruler);
      const SCircleRulerData& d = useEditData ? c->tmpData() : c->data();
      showAngleRows();
      setAngle(d.angle);
      // With the opacity label at 37 and 16 high, the first diameter row starts at 63.
      const Integer x = Opacity.value->y() + Opacity.value->height() + 10;
      DiameterX.track->move(kOptTrackLeft, x);
      DiameterX.value->move(kOptEditLeft, x + 2);
      DiameterX.unit->move(kOptUnitLeft, x + 2);
      const Integer y = x + DiameterX.track->height() + 6;
      DiameterY.track->move(kOptTrackLeft, y);
      DiameterY.value->move(kOptEditLeft, y);
      DiameterY.unit->move(kOptUnitLeft, y);
      DiameterX.setVisible(true);
      DiameterY.setVisible(true);
      // The ruler keeps radii and the rows show diameters: a radius of 150 loads as 300.
      DiameterX.num.SetValue(d.radius.x * 2);
      DiameterY.num.SetValue(d.radius.y * 2);
      break;
    }
    default:
      break;
  }
  // The inverse of RulerOpacityByte up to its cut: 204 comes back as 80, but 127 as 49.8, which
  // the label shows as 49.
  Opacity.num.SetValue(Single(ruler->dens() / 255.0 * 100.0));
  showValue(Rot, true);
  showValue(Opacity, true);
  setUpdatesEnabled(true);
}

}  // namespace vg
