/*
 * Builds the option rows for each ruler kind and converts between a ruler's stored values and the
 * percentages, diameters and colours on screen. The constructors create rows through addRow,
 * initView loads a ruler and ends in syncAll, a change in a control passes through ValueChange to
 * FOnChange, and getRulerOption reads the controls back. Rows are addressed by their position in
 * FRows, so the order of the addRow calls has to match the indices used when loading and reading.
 * FValueUpdate is the shared guard that mutes changes made while controls are being aligned.
 */
#include "dialogs/rulerOptionFrames.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"
#include "ui/colorValue.h"

namespace vg::dialogs {
namespace {

// The cell's colour as 0x00RRGGBB, each component times 255 truncated.
Cardinal cellRgb(const ui::TPickerColorCell* cell) {
  const ui::TRGBSingle c = cell->SelectColor().rgb;
  // Clamps before converting, because casting a float outside the integer's range is undefined. A
  // component of 0.5 gives 127.5 and ends as 127; a negative one gives 0, and 1 or more gives 255.
  const auto byte = [](Single v) {
    const Single s = v * 255;
    return Cardinal(s > 0 ? (s < 255 ? Integer(s) : 255) : 0);
  };
  return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

// Only the low 24 bits reach the cell. The top byte is dropped, so getRulerOption has to put it
// back, from the stored colour or from the opacity row.
void showRgb(ui::TPickerColorCell* cell, Cardinal argb) {
  ui::TRGBSingle rgb;
  rgb.r = Single((argb >> 16) & 0xFF) / 255;
  rgb.g = Single((argb >> 8) & 0xFF) / 255;
  rgb.b = Single(argb & 0xFF) / 255;
  cell->SetSelectColor(ui::RGBToPickerValue(rgb));
}

// A percentage of a byte, and back (truncated).
Single percentOf(Byte v) { return Single(v) / 255 * 100; }
// The lowest opacity a row offers, 1 percent, is 2.55 and becomes 2; 50 percent is 127.5 and
// becomes 127.
Byte byteOf(Single percent) {
  const Single b = percent / 100 * 255;
  return Byte(b > 0 ? (b < 255 ? Integer(b) : 255) : 0);
}

// A colour cell and a unit label share the column at 252, so a row with both needs its own
// geometry, as in the perspective frame.
constexpr Integer kRowTrackX = 80, kRowEditX = 206, kRowCellX = 252;

}  // namespace

// Accepting focus by click lets the frame take it away from a number edit, which ends the editing.
TFrameRulerOpt::TFrameRulerOpt(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
}

// A manager going detaches its edits.
TFrameRulerOpt::~TFrameRulerOpt() = default;

SRulerOptRow& TFrameRulerOpt::addRow(Integer y, const QString& text, Single min, Single max,
                                     Single def, Single centre, bool colour, bool check,
                                     const QString& unit) {
  // The row lives on the heap because the handlers below capture a reference to it; growing FRows
  // moves the pointers, not the rows.
  auto row = std::make_unique<SRulerOptRow>();
  SRulerOptRow& r = *row;
  r.num = std::make_unique<ui::TNumMngr>();
  r.num->SetValues(nullptr, def, min, max);
  r.num->SetValueDefault(def);
  if (centre >= 0) {
    r.num->SetValueCenter(centre);
    r.num->SetUseCenter(true);
  }
  r.label = new QLabel(text, this);
  r.label->setGeometry(8, y + 2, 70, 18);
  r.label->installEventFilter(this);
  if (check) {
    r.show = new QCheckBox(QString::fromUtf8("表示"), this);
    connect(r.show, &QCheckBox::toggled, this, [this, &r] { ValueChange(r.show); });
  }
  r.track = new ui::TGraphicTrackbar(this);
  r.track->setGeometry(kRowTrackX, y + 6, 120, 16);
  r.edit = new ui::TNumEdit(this);
  r.edit->SetFormatString(QStringLiteral("%1.0f"));
  r.edit->setGeometry(kRowEditX, y, 40, 22);
  r.edit->SetAssociate(r.num.get());
  r.edit->installEventFilter(this);
  if (colour) {
    r.cell = new ui::TPickerColorCell(this);
    r.cell->SetBounds(kRowCellX, y, 24, 22);
    r.cell->SetCallPickerDialog(true);
    r.cell->SetDrawInitialColor(false);
    r.cell->SetOnChange([this, &r](QObject*) { ValueChange(r.cell); });
  }
  if (!unit.isEmpty()) {
    r.unit = new QLabel(unit, this);
    r.unit->setGeometry(kRowCellX, y + 2, 30, 18);
  }
  // The manager and track handlers are attached after the range and default are set. The row is
  // not in FRows yet, so an event raised by UpdateValues would match no row and go unreported.
  r.num->SetOnChange([this, &r](ui::TNumMngr*) { ValueChange(r.num.get()); });
  r.track->SetOnChange([this, &r](QObject*) { ValueChange(r.track); });
  r.edit->UpdateValues();
  FRows.push_back(std::move(row));
  return r;
}

// Finds the row by comparing the sender's address with its controls. A manager change moves the
// track; a track change sets the manager and refreshes the edit; a cell or check box has no
// partner to align and is only reported.
void TFrameRulerOpt::ValueChange(const void* sender) {
  // Aligning one control may raise the other's change event; the nested call ends here, so one
  // edit gives one report.
  if (FValueUpdate) return;
  FValueUpdate = true;
  bool known = false;
  for (auto& r : FRows) {
    if (sender == r->num.get()) {
      r->track->SetPosition(r->num->Position());
      known = true;
    } else if (sender == r->track) {
      r->num->SetPosition(r->track->GetPosition());
      r->edit->UpdateValues();
      known = true;
    } else if (sender == r->cell || sender == r->show) {
      known = true;
    }
  }
  FValueUpdate = false;
  // The guard is already down here, so changes the callback itself makes to the controls are
  // handled normally.
  if (known && FOnChange) FOnChange(sender);
}

// The manager's value is the master: track and edit are both set from it, with the guard up so
// that loading a ruler is not reported as an edit.
void TFrameRulerOpt::syncAll() {
  for (auto& r : FRows) {
    FValueUpdate = true;
    r->track->SetPosition(r->num->Position());
    r->edit->UpdateValues();
    FValueUpdate = false;
  }
}

void TFrameRulerOpt::moveParentFocus() {
  if (parentWidget() != nullptr) parentWidget()->setFocus(Qt::OtherFocusReason);
}

// Watches the row labels and number edits. Enter is swallowed so that it does not travel on to the
// dialog; a press on a label focuses the frame, which makes an active edit lose its focus and run
// edtExit.
bool TFrameRulerOpt::eventFilter(QObject* watched, QEvent* event) {
  const bool isEdit = dynamic_cast<ui::TNumEdit*>(watched) != nullptr;
  if (isEdit && event->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(event);
    // Enter leaves the edit (the dialog stays open).
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      moveParentFocus();
      return true;
    }
  } else if (isEdit && event->type() == QEvent::FocusOut) {
    edtExit();
  } else if (!isEdit && event->type() == QEvent::MouseButtonPress) {
    setFocus(Qt::MouseFocusReason);
  }
  return QWidget::eventFilter(watched, event);
}

void TFrameRulerOpt::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

// ---- Parallel and radiant ----

TFrameOptSpaced::TFrameOptSpaced(QWidget* parent, bool radiant)
    : TFrameRulerOpt(parent), FRadiant(radiant) {
  // Row 0 is the opacity with the colour cell, row 1 the spacing; both methods below rely on these
  // positions.
  addRow(8, QString::fromUtf8("不透明度 ："), 1, 100, 50, -1, true, false, {});
  if (radiant) {
    addRow(40, QString::fromUtf8("間隔 ："), 1, 180, 10, 50, false, false, QString::fromUtf8("°"));
  } else {
    addRow(40, QString::fromUtf8("間隔 ："), 1, 500, 50, 100, false, false, {});
  }
  resize(290, 72);
  syncAll();
}

// The ruler's class and FRadiant must agree; otherwise the function returns before touching a
// control and the defaults stay.
void TFrameOptSpaced::initView(const TRulerData* ruler) {
  Cardinal color = 0;
  Word space = 0;
  if (const auto* p = dynamic_cast<const TParallelData*>(ruler); p != nullptr && !FRadiant) {
    color = p->data().color, space = p->data().space;
  } else if (const auto* r = dynamic_cast<const TRadiantData*>(ruler); r != nullptr && FRadiant) {
    color = r->data().color, space = r->data().space;
  } else {
    return;
  }
  FRows[0]->num->SetValue(percentOf(ruler->dens()));
  showRgb(FRows[0]->cell, color);
  FRows[1]->num->SetValue(Single(space));
  syncAll();
}

bool TFrameOptSpaced::getRulerOption(TRulerData* ruler, bool& modified) const {
  if (ruler == nullptr) return false;
  const Byte o = byteOf(FRows[0]->num->Value());
  // The fraction is cut before comparing, so a spacing of 10.7 counts as 10.
  const Word space = Word(Integer(FRows[1]->num->Value()));
  if (auto* p = dynamic_cast<TParallelData*>(ruler); p != nullptr && !FRadiant) {
    // The cell has no top byte, so the stored one is merged in; without it an untouched colour
    // could compare as changed.
    const Cardinal color = cellRgb(FRows[0]->cell) | (p->data().color & 0xFF000000u);
    modified = o != p->dens() || color != p->data().color || space != p->data().space;
    if (modified) {
      // The prepare call precedes the setters, which write the edited values to the temporary data
      // (their true argument).
      p->prepareRot();
      p->setTmpDens(o);
      p->setColor(color, true);
      p->setSpace(space, true);
    }
  } else if (auto* r = dynamic_cast<TRadiantData*>(ruler); r != nullptr && FRadiant) {
    const Cardinal color = cellRgb(FRows[0]->cell) | (r->data().color & 0xFF000000u);
    modified = o != r->dens() || color != r->data().color || space != r->data().space;
    if (modified) {
      r->prepareMove();
      r->setTmpDens(o);
      r->setColor(color, true);
      r->setSpace(space, true);
    }
  } else {
    modified = false;
  }
  return true;
}

// ---- Circle ----

TFrameOptCircle::TFrameOptCircle(QWidget* parent) : TFrameRulerOpt(parent) {
  addRow(8, QString::fromUtf8("不透明度 ："), 1, 100, 50, -1, true, false, {});
  addRow(40, QString::fromUtf8("直径1 ："), 1, 5000, 500, 500, false, false, QStringLiteral("px"));
  addRow(72, QString::fromUtf8("直径 2 ："), 1, 5000, 500, 500, false, false, QStringLiteral("px"));
  resize(290, 104);
  syncAll();
}

void TFrameOptCircle::initView(const TRulerData* ruler) {
  const auto* c = dynamic_cast<const TCircleRulerData*>(ruler);
  if (c == nullptr) return;
  FRows[0]->num->SetValue(percentOf(c->dens()));
  showRgb(FRows[0]->cell, c->data().color);
  // The ruler stores radii while the rows show diameters: a radius of 250 appears as 500 and is
  // halved again in getRulerOption.
  FRows[1]->num->SetValue(c->data().radius.x * 2);
  FRows[2]->num->SetValue(c->data().radius.y * 2);
  syncAll();
}

bool TFrameOptCircle::getRulerOption(TRulerData* ruler, bool& modified) const {
  if (ruler == nullptr) return false;
  auto* c = dynamic_cast<TCircleRulerData*>(ruler);
  modified = false;
  // A ruler of another kind still answers true, with modified false; false is kept for a null
  // ruler.
  if (c == nullptr) return true;
  const Byte o = byteOf(FRows[0]->num->Value());
  const Cardinal color = cellRgb(FRows[0]->cell) | (c->data().color & 0xFF000000u);
  const sFSize radius{FRows[1]->num->Value() / 2, FRows[2]->num->Value() / 2};
  modified = o != c->dens() || color != c->data().color || radius.x != c->data().radius.x ||
             radius.y != c->data().radius.y;
  if (modified) {
    c->prepareEdit();
    c->setTmpDens(o);
    c->setRadius(radius, true);
    c->setColor(color, true);
  }
  return true;
}

// ---- Perspective ----

TFrameOptPers::TFrameOptPers(QWidget* parent) : TFrameRulerOpt(parent) {
  // The titles follow the order of eRow, since the loop index is also the row index.
  static const char* const kTitles[rowCount_] = {
      "アイレベル ：", "消失点1 ：", "消失点2 ：", "消失点3 ：", "床 ：", "壁1 ：", "壁2 ："};
  for (Integer i = 0; i < rowCount_; ++i) {
    SRulerOptRow& r = addRow(8 + 32 * i, QString::fromUtf8(kTitles[i]), 1, 100, 80, -1, true, true,
                             QString::fromUtf8("不透明度"));
    // Title, show, opacity label, track, edit, cell from left to right.
    r.label->setGeometry(8, 0, 80, 18);
    // The y of 0 is provisional: initView sets the vertical places. The widths and heights given
    // here last, because it only moves these controls, apart from the cell.
    r.show->setGeometry(90, 0, 52, 20);
    r.unit->setGeometry(144, 0, 54, 18);
    r.track->setGeometry(200, 0, 110, 16);
    r.edit->setGeometry(314, 0, 40, 22);
    r.cell->SetBounds(360, 0, 24, 22);
  }
  resize(400, 8 + 32 * rowCount_);
  FContentHeight = height();
  syncAll();
}

// Lays out the rows for the ruler's kind, then loads them. With one vanishing point, the eye level
// is at 8 and the point at 40, ending at 62; the floor follows at 77 and the first wall at 105,
// ending at 127, so the content height is 137.
void TFrameOptPers::initView(const TRulerData* ruler) {
  const auto* p = dynamic_cast<const TPerspectiveData*>(ruler);
  if (p == nullptr) return;
  FKind = p->rulerType();
  const bool shown[rowCount_] = {true, true, FKind != typeRulerPersOne, FKind == typeRulerPersThree,
                                 true, true, FKind != typeRulerPersOne};
  // Rows top down: the vanishing points' rows keep their places, the floor goes 15 below the
  // last shown one, each wall 6 below the row before.
  const auto place = [&](Integer i, Integer top) {
    SRulerOptRow& r = *FRows[std::size_t(i)];
    r.label->move(8, top + 2);
    r.show->move(90, top + 1);
    r.unit->move(144, top + 4);
    r.track->move(200, top + 6);
    r.edit->move(314, top);
    r.cell->SetBounds(360, top, 24, 22);
    for (QWidget* w : {static_cast<QWidget*>(r.label), static_cast<QWidget*>(r.show),
                       static_cast<QWidget*>(r.unit), static_cast<QWidget*>(r.track),
                       static_cast<QWidget*>(r.edit), static_cast<QWidget*>(r.cell)})
      w->setVisible(shown[i]);
    return top + 22;
  };
  Integer bottom = 0;
  for (Integer i = rowEye; i <= rowVanish3; ++i) {
    const Integer b = place(i, 8 + 32 * i);
    // Hidden rows do not advance bottom, so the floor closes up to the last visible vanishing
    // point.
    if (shown[i]) bottom = b;
  }
  bottom = place(rowFloor, bottom + 15);
  bottom = place(rowWall1, bottom + 6);
  if (shown[rowWall2]) {
    bottom = place(rowWall2, bottom + 6);
  } else {
    // The hidden wall is still placed, since place is also what hides its controls; its result is
    // ignored so that it adds no height.
    place(rowWall2, bottom + 6);
  }
  FContentHeight = bottom + 10;
  resize(width(), FContentHeight);
  const auto show = [&](Integer i, Cardinal color, bool visible) {
    SRulerOptRow& r = *FRows[std::size_t(i)];
    showRgb(r.cell, color);
    r.num->SetValue(percentOf(Byte(color >> 24)));
    // setChecked emits toggled when the state changes; the guard keeps that from triggering a
    // preview while the ruler is half loaded.
    FValueUpdate = true;
    r.show->setChecked(visible);
    FValueUpdate = false;
  };
  show(rowEye, p->eyeLevel().color, p->eyeLevel().visible);
  // Bounded by both the three rows and the points the ruler has; rows beyond its points keep their
  // values and are not compared later.
  for (Integer i = 0; i < 3 && i < Integer(p->vanishingPoints().size()); ++i) {
    const SPersLineData& l = p->vanishingPoints()[std::size_t(i)].persLine1;
    show(rowVanish1 + i, l.color, l.visible);
  }
  const SPersGridData& g = p->gridPoint();
  show(rowFloor, g.floorColor, g.floorVisible);
  show(rowWall1, g.wall1Color, g.wall1Visible);
  if (FKind != typeRulerPersOne) show(rowWall2, g.wall2Color, g.wall2Visible);
  syncAll();
}

bool TFrameOptPers::getRulerOption(TRulerData* ruler, bool& modified) const {
  if (ruler == nullptr) return false;
  modified = false;
  auto* p = dynamic_cast<TPerspectiveData*>(ruler);
  if (p == nullptr) return true;
  const auto edited = [&](Integer i) {
    const SRulerOptRow& r = *FRows[std::size_t(i)];
    // Here the opacity is the colour's own top byte: 50 percent with 0x102030 gives 0x7F102030.
    return cellRgb(r.cell) | (Cardinal(byteOf(r.num->Value())) << 24);
  };
  const auto checked = [&](Integer i) { return FRows[std::size_t(i)]->show->isChecked(); };
  const auto differs = [&](Integer i, Cardinal stored, bool visible) {
    // Only ever raises the flag, so modified has to be cleared before the first comparison.
    if (edited(i) != stored || checked(i) != visible) modified = true;
  };
  const std::size_t n = p->vanishingPoints().size();
  differs(rowEye, p->eyeLevel().color, p->eyeLevel().visible);
  for (std::size_t i = 0; i < n && i < 3; ++i) {
    const SPersLineData& l = p->vanishingPoints()[i].persLine1;
    differs(rowVanish1 + Integer(i), l.color, l.visible);
  }
  const SPersGridData& g = p->gridPoint();
  differs(rowFloor, g.floorColor, g.floorVisible);
  differs(rowWall1, g.wall1Color, g.wall1Visible);
  // The second wall is skipped for a one-point ruler, as in initView, because its row was never
  // loaded.
  if (p->rulerType() != typeRulerPersOne) differs(rowWall2, g.wall2Color, g.wall2Visible);
  // The temporary copy: the stored elements with the edited colours and visibility.
  p->prepareMovePoint();
  SPersLineData& eye = p->tmpEyeLevel();
  eye.color = edited(rowEye), eye.visible = checked(rowEye);
  // Both lines of a point receive the row's colour and visibility, although only persLine1 was
  // loaded and compared.
  for (std::size_t i = 0; i < n && i < 3; ++i) {
    SVanishingPoint& v = p->tmpVanishings()[i];
    for (SPersLineData* l : {&v.persLine1, &v.persLine2})
      l->color = edited(rowVanish1 + Integer(i)), l->visible = checked(rowVanish1 + Integer(i));
  }
  SPersGridData& t = p->tmpGridPoint();
  t.floorColor = edited(rowFloor), t.floorVisible = checked(rowFloor);
  t.wall1Color = edited(rowWall1), t.wall1Visible = checked(rowWall1);
  if (p->rulerType() != typeRulerPersOne)
    t.wall2Color = edited(rowWall2), t.wall2Visible = checked(rowWall2);
  return true;
}

}  // namespace vg::dialogs
