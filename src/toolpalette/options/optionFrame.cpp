/*
 * Keeps the number manager, slider and field of each option row in step and turns an edit into one
 * report. Control events arrive in ValueChange, which lets syncSender update the sender's row and
 * then calls FOnChange. FValueUpdate is raised meanwhile, so the events that the updates
 * themselves cause are dropped. Derived frames build their rows and checks first and call syncRows
 * once at the end.
 */
#include "toolpalette/options/optionFrame.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vg {

void SOptionRow::setVisible(bool visible) {
  track->setVisible(visible);
  edit->setVisible(visible);
  if (unit != nullptr) unit->setVisible(visible);
}

// Asks for the row's own hidden flag, so a row counts as visible even while the whole frame is not
// on screen.
bool SOptionRow::isVisible() const { return !track->isHidden(); }

// The offsets -1 and +3 repeat those in addRow and must change together with them.
void SOptionRow::moveTo(Integer top) {
  track->move(track->x(), top);
  edit->move(edit->x(), top - 1);
  if (unit != nullptr) unit->move(unit->x(), top + 3);
}

Integer SOptionRow::bottom() const { return edit->y() + edit->height(); }

TOptionFrame::TOptionFrame(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(true);
}

TOptionFrame::~TOptionFrame() {
  // The fields leave their managers before the managers go.
  for (auto& r : FRows) r->edit->SetAssociate(nullptr);
}

// The returned reference stays valid when more rows are added, because FRows holds pointers and
// its growth does not move the rows.
SOptionRow& TOptionFrame::addRow(const SOptionRowSpec& spec) {
  auto owned = std::make_unique<SOptionRow>();
  SOptionRow& r = *owned;
  r.num = std::make_unique<ui::TNumMngr>();
  r.num->SetValues(nullptr, spec.def, spec.min, spec.max);
  r.num->SetValueDefault(spec.def);
  r.track = new ui::TLabeledGraphicTrackbar(this);
  r.track->setObjectName(QString::fromLatin1(spec.name));
  r.track->SetCaption(QString::fromUtf16(spec.caption));
  r.track->setGeometry(kOptTrackLeft, spec.top, kOptTrackWidth, kOptRowHeight);
  r.edit = new ui::TNumLabelEdit(this);
  QString editName = QString::fromLatin1(spec.name);
  if (editName.startsWith(QStringLiteral("tbr"))) editName = editName.mid(3);
  r.edit->setObjectName(QStringLiteral("edt") + editName);
  r.edit->SetFormatString(QString::fromLatin1(spec.format));
  r.edit->setGeometry(kOptEditLeft, spec.top - 1, kOptEditWidth, 16);
  r.edit->SetAssociate(r.num.get());
  if (spec.unit != nullptr) {
    r.unit = new QLabel(QString::fromUtf16(spec.unit), this);
    r.unit->setGeometry(kOptUnitLeft, spec.top + 3, 22, 14);
  }
  if (spec.hint != nullptr) {
    r.track->setToolTip(QString::fromUtf16(spec.hint));
    r.edit->setToolTip(QString::fromUtf16(spec.hint));
  }
  ui::TNumMngr* num = r.num.get();
  ui::TLabeledGraphicTrackbar* track = r.track;
  // Connected after the starting values are set, so building a row reports nothing.
  r.num->SetOnChange([this, num](ui::TNumMngr*) { ValueChange(num); });
  r.track->SetOnChange([this, track](QObject*) { ValueChange(track); });
  FRows.push_back(std::move(owned));
  return r;
}

QCheckBox* TOptionFrame::addCheck(const char* name, const char16_t* caption, const char16_t* hint,
                                  Integer left, Integer top, bool checked) {
  auto* c = new QCheckBox(QString::fromUtf16(caption), this);
  c->setObjectName(QString::fromLatin1(name));
  // Set before the signal is connected, so the starting state is not reported as an edit.
  c->setChecked(checked);
  c->move(left, top);
  c->adjustSize();
  if (hint != nullptr) c->setToolTip(QString::fromUtf16(hint));
  c->installEventFilter(this);
  addReporter(c);
  connect(c, &QCheckBox::toggled, this, [this, c] { ValueChange(c); });
  return c;
}

SOptionRow* TOptionFrame::row(const void* control) const {
  for (const auto& r : FRows) {
    if (control == r->num.get() || control == r->track || control == r->edit) return r.get();
  }
  return nullptr;
}

SOptionRow* TOptionFrame::rowNamed(const QString& sliderName) const {
  for (const auto& r : FRows) {
    if (r->track->objectName() == sliderName) return r.get();
  }
  return nullptr;
}

// A manager event moves the slider; a slider event writes the manager. toSlider and fromSlider
// replace the manager's Position in their direction, so a row with its own mapping needs both,
// each the inverse of the other.
bool TOptionFrame::syncSender(const void* sender) {
  for (const auto& r : FRows) {
    if (sender == r->num.get()) {
      r->track->SetPosition(r->toSlider ? r->toSlider(r->num->Value()) : r->num->Position());
      return true;
    }
    if (sender == r->track) {
      if (r->fromSlider) {
        r->num->SetValue(r->fromSlider(r->track->GetPosition()));
      } else {
        r->num->SetPosition(r->track->GetPosition());
      }
      return true;
    }
  }
  for (const void* c : FReporters) {
    if (c == sender) return true;
  }
  return false;
}

void TOptionFrame::ValueChange(const void* sender) {
  if (FValueUpdate) return;
  struct Lower {
    bool& flag;
    ~Lower() { flag = false; }
  } lower{FValueUpdate};
  // Stays raised during FOnChange too, so a handler that writes values back into this frame sets
  // off no second report. Lower clears it on the early return as well.
  FValueUpdate = true;
  if (!syncSender(sender)) return;
  if (FOnChange) FOnChange(sender);
}

void TOptionFrame::syncRows() {
  // The flag is lowered at the end without regard to its earlier state, so a call from inside
  // ValueChange would end the suppression too soon.
  FValueUpdate = true;
  for (const auto& r : FRows) {
    r->track->SetPosition(r->toSlider ? r->toSlider(r->num->Value()) : r->num->Position());
    r->edit->UpdateValues();
  }
  FValueUpdate = false;
}

void TOptionFrame::moveParentFocus() {
  if (parentWidget() != nullptr) parentWidget()->setFocus(Qt::OtherFocusReason);
}

// Space never toggles an option check box (the mouse still does).
bool TOptionFrame::eventFilter(QObject* watched, QEvent* event) {
  // The type test must come first, since the cast to QKeyEvent is valid only for key events. Press
  // and release are both swallowed, because a check box reacts to the pair.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
      qobject_cast<QCheckBox*>(watched) != nullptr &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
    return true;
  return QWidget::eventFilter(watched, event);
}

// A click on the bare frame ends typing in a number field by moving the focus to the parent.
void TOptionFrame::mousePressEvent(QMouseEvent* event) {
  moveParentFocus();
  QWidget::mousePressEvent(event);
}

}  // namespace vg
