/*
 * Builds the option frames of the tools that do not paint and loads their settings. Each
 * constructor creates the rows and check boxes, and the initView methods then choose what shows
 * for a sub kind and fill it from the profile or from their arguments. Rows are reached by index,
 * so the order of the addRow calls must match the accessors in the header. Push buttons call the
 * change handler directly, while the combo box goes through ValueChange. The free transform adds a
 * flag that keeps its own loading from being handled as edits.
 */
#include "toolpalette/options/toolFrames.h"

#include <QApplication>
#include <QGroupBox>

#include <cmath>

#include "profile/appProfile.h"

namespace vg {

namespace {

// The handler is captured by address and read at each click, so it may be set or replaced after
// the button is built. The address must point into the frame, whose end also ends the connection
// and deletes the button.
QPushButton* reportingButton(TOptionFrame* frame, const char* name, const char16_t* caption,
                             QRect at, const TOptionFrame::ChangeEvent* onChange) {
  auto* b = new QPushButton(QString::fromUtf16(caption), frame);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(at);
  // Outside the frame's re-entry guard: the button reports itself.
  QObject::connect(b, &QPushButton::clicked, frame, [b, onChange] {
    if (*onChange) (*onChange)(b);
  });
  return b;
}

// The three shape check boxes of the figure fills and selections by sub kind: which show, and
// whether the anti-alias box stands below the centre box or in the fix-ratio box's place.
void layoutShapeChecks(TToolSubKind sk, TToolSubKind rect, TToolSubKind ellipse,
                       TToolSubKind polygon, TToolSubKind lasso, QCheckBox* fix, QCheckBox* center,
                       QCheckBox* aa, Integer fixTop) {
  // A sub kind that matches none of the four leaves the boxes as they were. The anti-alias box
  // keeps its x and only changes height in the frame.
  if (sk == rect) {
    fix->show();
    center->show();
    aa->hide();
  } else if (sk == ellipse) {
    fix->show();
    center->show();
    aa->show();
    aa->move(aa->x(), center->y() + center->height() + 6);
  } else if (sk == polygon || sk == lasso) {
    fix->hide();
    center->hide();
    aa->show();
    // Takes the place of the hidden fix-ratio box, so fixTop must equal the top that box was
    // created with, 32 in both callers.
    aa->move(aa->x(), fixTop);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------

TFrameOptFillFigure::TFrameOptFillFigure(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FFrameOptFillFigure"));
  resize(210, 120);
  // Must stay the first row, as Dens() reads index 0.
  addRow({"tbrDens", u"不透明度", 1, 100, 100, "%1.0f", u"%", u"不透明度", 5});
  chkFixRaito = addCheck("chkFixRaito", u"縦横比固定", nullptr, 4, 32, false);
  chkCenter = addCheck("chkCenter", u"中央から作成", nullptr, 4, 54, false);
  chkAntiAlias = addCheck("chkAntiAlias", u"アンチエイリアス", nullptr, 4, 76, false);
  syncRows();
}

void TFrameOptFillFigure::initView(TToolSubKind sk) {
  // The comparison relies on the figure fill sub kinds standing together in the enumeration, from
  // rectangle to lasso. Outside that range only the anti-alias box is hidden and the profile is
  // not read.
  if (sk < tskFillRectangle || sk > tskFillLasso) {
    chkAntiAlias->hide();
    return;
  }
  layoutShapeChecks(sk, tskFillRectangle, tskFillEllipse, tskFillPolygon, tskFillLasso, chkFixRaito,
                    chkCenter, chkAntiAlias, 32);
  const CAppProfile& p = appProfile();
  chkFixRaito->setChecked(p.fillAspectRock);
  chkCenter->setChecked(p.fillCenter);
  chkAntiAlias->setChecked(p.fillFigureAntiAlias);
}

// ---------------------------------------------------------------------------------------

TFrameOptSeedFill::TFrameOptSeedFill(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FFrameoptSeedFill"));
  resize(210, 120);
  // ColorDiff() reads index 0 and Dens() index 1, so these two calls must keep their order.
  addRow({"tbrColorDiff", u"色差の範囲", 0, 255, 0, "%1.0f", nullptr, u"色差の範囲", 5});
  addRow({"tbrDens", u"不透明度", 1, 100, 100, "%1.0f", u"%", u"不透明度", 27});
  chkDispImage = addCheck("chkDispImage", u"表示画像", u"表示画像", 4, 50, false);
  chkAntiAlias = addCheck("chkAntiAlias", u"アンチエイリアス", u"アンチエイリアス", 4, 70, false);
  syncRows();
}

void TFrameOptSeedFill::initView(TToolSubKind sk) {
  // Other sub kinds leave the frame exactly as the last call set it.
  if (sk != tskSeedFill && sk != tskSeedErase && sk != tskMagicWand) return;
  Dens().setVisible(sk == tskSeedFill);
  // The boxes close up under the lowest visible row: a slider at 27 puts them at 50 and 70, one at
  // 5 puts them at 28 and 48.
  const Integer top = (Dens().isVisible() ? Dens() : ColorDiff()).track->y();
  chkDispImage->move(chkDispImage->x(), top + 23);
  chkAntiAlias->move(chkAntiAlias->x(), chkDispImage->y() + 20);
  const CAppProfile& p = appProfile();
  // Only the wand has settings of its own; seed erase shares those of seed fill.
  const bool wand = sk == tskMagicWand;
  ColorDiff().num->SetValue(Single(wand ? p.wandLimit : p.fillLimit));
  chkDispImage->setChecked((wand ? p.wandTarget : p.fillTarget) != 0);
  chkAntiAlias->setChecked(wand ? p.wandAntiAlias : p.fillAntiAlias);
}

// ---------------------------------------------------------------------------------------

TFrameOptSelect::TFrameOptSelect(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FFrameOptSelect"));
  resize(210, 120);
  btnExecute = reportingButton(this, "btnExecute", u"選択範囲の位置を決定", QRect(4, 4, 200, 22),
                               &FOnChange);
  // Starts disabled, and initView does not touch its state, so the owner has to enable it.
  btnExecute->setEnabled(false);
  chkFixRaito = addCheck("chkFixRaito", u"縦横比固定", nullptr, 4, 32, false);
  chkCenter = addCheck("chkCenter", u"中央から作成", nullptr, 4, 54, false);
  chkAntiAlias = addCheck("chkAntiAlias", u"アンチエイリアス", nullptr, 4, 76, false);
}

void TFrameOptSelect::initView(TToolSubKind sk) {
  if (sk < tskSelectRectangle || sk > tskSelectDragMove) {
    chkAntiAlias->hide();
    return;
  }
  // The drag move is the last sub kind of the accepted range but has no shape, so it shows no
  // boxes; their checks are still loaded below.
  if (sk == tskSelectDragMove) {
    chkFixRaito->hide();
    chkCenter->hide();
    chkAntiAlias->hide();
  } else {
    layoutShapeChecks(sk, tskSelectRectangle, tskSelectEllipse, tskSelectPolygon, tskSelectLasso,
                      chkFixRaito, chkCenter, chkAntiAlias, 32);
  }
  const CAppProfile& p = appProfile();
  chkFixRaito->setChecked(p.selectAspectRock);
  chkCenter->setChecked(p.selectCenter);
  chkAntiAlias->setChecked(p.selectAntiAlias);
}

// ---------------------------------------------------------------------------------------

TFrameOptLayerMove::TFrameOptLayerMove(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FFrameOptLayerMove"));
  resize(210, 80);
  btnExecute = reportingButton(this, "btnExecute", u"レイヤーの位置を決定", QRect(4, 4, 200, 22),
                               &FOnChange);
  btnExecute->setEnabled(false);
  CheckLayerMoveClickSelect = addCheck("CheckLayerMoveClickSelect", u"クリック位置のレイヤーを選択",
                                       u"クリックした位置のレイヤーを移動する", 4, 32, false);
  // Created without a caption, because the wording depends on a profile setting that initView
  // reads. The frame needs that call before it is shown.
  CheckLayerMoveWithKey = addCheck("CheckLayerMoveWithKey", u"", nullptr, 4, 54, false);
}

void TFrameOptLayerMove::initView() {
  const CAppProfile& p = appProfile();
  CheckLayerMoveWithKey->setChecked(p.layerMoveWithCtrlKey);
  CheckLayerMoveClickSelect->setChecked(p.layerMoveClickSelect);
  if (p.UseOldShortCut) {
    CheckLayerMoveWithKey->setText(QStringLiteral("Shift+Ctrl でレイヤー移動にシフト"));
    CheckLayerMoveWithKey->setToolTip(
        QStringLiteral("Shift+Ctrlを押している間レイヤー移動ツールにシフト"));
  } else {
    CheckLayerMoveWithKey->setText(QStringLiteral("Ctrl でレイヤー移動にシフト"));
    CheckLayerMoveWithKey->setToolTip(
        QStringLiteral("Ctrlを押している間レイヤー移動ツールにシフト"));
  }
  // The caption has just been replaced, so the box must be sized again or its text could be cut
  // off.
  CheckLayerMoveWithKey->adjustSize();
}

// ---------------------------------------------------------------------------------------

TFrameOptFreeTransform::TFrameOptFreeTransform(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FFrameOptFreeTransform"));
  resize(210, 300);
  // The accessors count the rows in the order they are added: X, Y, Width, Height, Rot, Pers. A
  // row put in between shifts every index after it.
  addRow({"tbrX", u"基準点 X", -10000, 10000, 0, "%1.1f", u"px", u"基準点のX座標", 6});
  addRow({"tbrY", u"基準点 Y", -10000, 10000, 0, "%1.1f", u"px", u"基準点のY座標", 28});
  addRow({"tbrWidth", u"幅", 0.1f, 1600, 100, "%1.1f", u"%", u"幅の拡大率", 60});
  addRow({"tbrHeight", u"高さ", 0.1f, 1600, 100, "%1.1f", u"%", u"高さの拡大率", 82});
  chkFix = addCheck("chkFix", u"縦横比を固定", nullptr, 4, 104, false);
  addRow({"tbrRot", u"回転", -180, 180, 0, "%1.1f", u"°", u"回転角度", 136});
  addRow({"tbrPers", u"遠近感", 0, 100, 100, "%1.0f", nullptr, u"遠近感", 166});
  Pers().edit->hide();
  Rot().track->SetOnOutFilter([](QObject*, Single& p) {
    p = RotationFilter(p, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
  });
  ButtonFlipLR =
      reportingButton(this, "ButtonFlipLR", u"左右反転", QRect(4, 196, 98, 22), &FOnChange);
  ButtonFlipTB =
      reportingButton(this, "ButtonFlipTB", u"上下反転", QRect(106, 196, 98, 22), &FOnChange);
  btnOk = reportingButton(this, "btnOk", u"適用", QRect(4, 228, 98, 22), &FOnChange);
  btnCancel =
      reportingButton(this, "btnCancel", u"キャンセル", QRect(106, 228, 98, 22), &FOnChange);
  // Only the scale and rotation fields get the enter and exit hooks here. The field pointer is
  // captured by value and serves as the sender that edtEnter compares.
  for (SOptionRow* r : {&Width(), &Height(), &Rot()}) {
    ui::TNumLabelEdit* e = r->edit;
    e->SetOnEditEnter([this, e](QObject*) { edtEnter(e); });
    e->SetOnEditExit([this, e](QObject*) { edtExit(e); });
  }
  syncRows();
}

Single TFrameOptFreeTransform::RotationFilter(Single position, bool shift) {
  return shift ? std::trunc(position * 24 + 0.5f) / 24 : position;
}

void TFrameOptFreeTransform::initView(Integer w, Integer h, Single x, Single y) {
  // The destructor lowers the flag on every way out, an exception included. A flag left up would
  // make syncSender ignore all later edits.
  struct Lower {
    bool& flag;
    ~Lower() { flag = false; }
  } lower{FValueInit};
  FValueInit = true;
  // The reference point may lie up to half the size outside the object: 800 gives a range of -400
  // to 1200 with 400 as centre and default. An odd size halves downwards, so 101 gives -50 to 151.
  // The range goes in before the value, as it differs for each object.
  const auto setAxis = [](ui::TNumMngr& n, Integer size, Single v) {
    const Integer half = size / 2;
    n.SetValues(nullptr, v, Single(-half), Single(size + half));
    n.SetWraps(nullptr, false, Single(-half), Single(size + half));
    n.SetUseCenter(true);
    n.SetValueCenter(Single(half));
    n.SetValueDefault(Single(half));
    n.SetValue(v);
  };
  setAxis(*X().num, w, x);
  setAxis(*Y().num, h, y);
  Width().num->SetValue(100);
  Height().num->SetValue(100);
  chkFix->setChecked(false);
  Rot().num->SetValue(0);
  // syncSender does nothing while FValueInit is up, so the sliders and fields have to be brought
  // to the new numbers by hand.
  FValueUpdate = true;
  for (SOptionRow* r : {&X(), &Y(), &Width(), &Height(), &Rot()}) {
    r->track->SetPosition(r->num->Position());
    r->edit->UpdateValues();
  }
  Pers().track->SetPosition(1);
  FValueUpdate = false;
}

bool TFrameOptFreeTransform::syncSender(const void* sender) {
  // Changes raised by initView end here, before the base class can treat them as edits.
  if (FValueInit) return false;
  if (sender == ButtonFlipLR || sender == ButtonFlipTB) {
    moveParentFocus();
    return true;
  }
  return TOptionFrame::syncSender(sender);
}

void TFrameOptFreeTransform::moveParentFocus() {
  // Qt remembers a focus request on a hidden widget and grants it once the widget is shown, so a
  // hidden frame must not ask.
  if (isVisible()) setFocus(Qt::OtherFocusReason);
}

void TFrameOptFreeTransform::edtEnter(const void* sender) {
  // The listener is called first, whether or not the ratio is fixed.
  if (FOnEditEnter) FOnEditEnter(sender);
  if (!chkFix->isChecked()) return;
  // The ratio is other side over entered side, taken before anything is typed: width 50 and height
  // 100 give 2 on entering the width and 0.5 on entering the height. A zero side gives 0 instead
  // of a division by zero, and the rotation field leaves the ratio alone.
  const Single w = Width().num->Value(), h = Height().num->Value();
  if (sender == Width().edit) {
    FFixedRatio = w != 0 ? h / w : 0;
  } else if (sender == Height().edit) {
    FFixedRatio = h != 0 ? w / h : 0;
  }
}

void TFrameOptFreeTransform::edtExit(const void* sender) {
  if (FOnEditExit) FOnEditExit(sender);
}

// ---------------------------------------------------------------------------------------

TFrameOptGrabber::TFrameOptGrabber(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FFrameOptGrabber"));
  resize(210, 60);
  auto* label = new QLabel(QStringLiteral("サイズ"), this);
  label->setGeometry(4, 6, 40, 18);
  cmbSize = new QComboBox(this);
  cmbSize->setObjectName(QStringLiteral("cmbSize"));
  cmbSize->addItems({QStringLiteral("小"), QStringLiteral("中"), QStringLiteral("大")});
  cmbSize->setCurrentIndex(1);
  cmbSize->setGeometry(48, 4, 80, 22);
  addReporter(cmbSize);
  // Connected after the items and the first index are set, so neither reaches ValueChange.
  connect(cmbSize, &QComboBox::currentIndexChanged, this, [this] { ValueChange(cmbSize); });
  chkDoubleClick =
      addCheck("chkDoubleClick", u"ダブルクリックで表示倍率をリセット", nullptr, 4, 32, false);
}

void TFrameOptGrabber::initView(Integer idx, bool ADoubleClick) {
  // The index follows the item order, 0 for the smallest. A different index fires the signal and
  // reaches ValueChange.
  cmbSize->setCurrentIndex(idx);
  chkDoubleClick->setChecked(ADoubleClick);
}

// ---------------------------------------------------------------------------------------

TFrameOptEyedropper::TFrameOptEyedropper(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FFrameOptEyedropper"));
  resize(210, 40);
  chkPickupWhileDragging =
      addCheck("chkPickupWhileDragging", u"ドラッグで色を取得する", nullptr, 4, 6, false);
}

}  // namespace vg
