// The old-style view's free-transform rows: reference point, width and height scale (with the
// fixed-ratio toggle), rotation and the Apply and Cancel buttons, typed values applied to the
// running transform. The scale edits' sliders run on a curve with 100 % at the middle.
#include <QLabel>
#include <QPushButton>

#include <numbers>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/transformTool.h"
#include "toolpalette/toolForm.h"
#include "transform/selectTransform.h"
#include "ui/imageButtons.h"
#include "ui/numPopup.h"

namespace vg {

namespace {

Single clampRatioPosition(Single p) { return p < 0 ? 0 : (p > 1 ? 1 : p); }

// Both limits are in place before the value goes in, and that value also becomes the default. The
// wrap limits equal the value limits, so the angle models wrap at -180 and 180. SetLoading
// brackets the whole setup.
void setTransformRange(ui::TNumMngr& n, Single lo, Single hi, Single value) {
  n.SetLoading(true);
  n.SetValueMin(lo);
  n.SetValueMax(hi);
  n.SetWrapMin(lo);
  n.SetWrapMax(hi);
  n.SetValueDefault(value);
  n.SetValue(value);
  n.SetLoading(false);
}

// A static text of the rows at (x, y), w wide.
struct STransformText {
  const char* name;
  const char16_t* text;
  Integer x, y, w;
};

}  // namespace

// Maps a linear position q in 0..1 onto the slider's curve. The position is first spread over r =
// 1/32..32, then bent so that r = 1/32 gives 0, r = 1 gives 31 / 62 = 0.5 and r = 32 gives 1023 /
// 1023 = 1. Half of the slider therefore serves r below 1. The clamp keeps r positive, so the
// divisor cannot reach zero.
Single OptScaleInFilter(Single q) {
  const double r = 31.96875 * double(clampRatioPosition(q)) + 0.03125;
  return Single((32 * r - 1) / (31 * r + 31));
}

// The exact inverse of OptScaleInFilter, so the two must change together. For p = 0.5, r = 16.5 /
// 16.5 = 1 and the result is 0.96875 / 31.96875, about 0.0303; feeding that to the in filter gives
// 0.5 again. The divisor runs from 32 down to 1 over the clamped range and so stays above zero.
Single OptScaleOutFilter(Single p) {
  const double c = clampRatioPosition(p);
  const double r = (31 * c + 1) / (32 - 31 * c);
  return Single((r - 0.03125) / 31.96875);
}

// Sets up the seven number models, then builds the labels, edits and buttons at fixed positions
// and leaves them hidden. The ranges are set before SetOnChange is attached, so these first values
// do not reach TransformParamChange. The two Shr models get a range and a handler but no edit
// here; setTransDist fills them.
void TToolForm::createOldTransformRows(TkXDockView* view) {
  setTransformRange(NumOptDatXRange, -10000, 10000, 0);
  setTransformRange(NumOptDatYRange, -10000, 10000, 0);
  setTransformRange(NumOptScaleWRange, 0, 1600, 100);
  setTransformRange(NumOptScaleHRange, 0, 1600, 100);
  setTransformRange(NumOptRotRange, -180, 180, 0);
  setTransformRange(NumOptShrHRange, -180, 180, 0);
  setTransformRange(NumOptShrVRange, -180, 180, 0);
  for (ui::TNumMngr* n : {&NumOptDatXRange, &NumOptDatYRange, &NumOptScaleWRange,
                          &NumOptScaleHRange, &NumOptRotRange, &NumOptShrHRange, &NumOptShrVRange})
    n->SetOnChange([this](ui::TNumMngr* s) { TransformParamChange(s); });
  // clang-format off
  static constexpr STransformText kTexts[] = {
      {"StaticOptDatum", u"基準点", 2, 2, 80},
      {"StaticOptDatX", u" X:", 2, 21, 15},
      {"StaticOptDatXPx", u"px", 76, 21, 16},
      {"StaticOptDatY", u"Y:", 100, 21, 15},
      {"StaticOptDatYPx", u"px", 156, 21, 16},
      {"StaticOptScale", u"拡大・縮小", 2, 42, 80},
      {"StaticOptScaleW", u"W:", 2, 61, 15},
      {"StaticoptScaleWPer", u"%", 76, 61, 12},
      {"StaticOptScaleH", u"H:", 112, 61, 15},
      {"StaticOptScaleHPer", u"%", 170, 61, 12},
      {"StaticOptRotate", u"回転", 2, 82, 80},
      {"StaticOptRot", u"°", 81, 101, 12},
  };
  // clang-format on
  for (const STransformText& t : kTexts) {
    auto* l = new QLabel(QString::fromUtf16(t.text), view);
    addControl(t.name, l);
    l->setGeometry(t.x, t.y, t.w, 16);
  }
  struct SEdit {
    const char* name;
    ui::TNumMngr* model;
    const char16_t* hint;
    QRect bounds;
  };
  const SEdit edits[] = {
      {"EdtOptDatXRange", &NumOptDatXRange, u"基準点のX座標", QRect(17, 19, 57, 20)},
      {"EdtOptDatYRange", &NumOptDatYRange, u"基準点のY座標", QRect(117, 19, 37, 20)},
      {"EdtOptScaleWRange", &NumOptScaleWRange, u"幅の拡大率", QRect(17, 59, 57, 20)},
      {"EdtOptScaleHRange", &NumOptScaleHRange, u"高さの拡大率", QRect(128, 59, 40, 20)},
      {"EdtOptRotRange", &NumOptRotRange, u"回転角度", QRect(22, 99, 57, 20)}};
  // Each edit shares its model with TransformParamChange, which handles the value while it
  // changes. The exit and popup-close handlers are added for scale and rotation only, because
  // OptTransEditExit has no branch for the reference point. The curve filters go to the two scale
  // edits alone; rotation keeps a linear slider.
  for (const SEdit& e : edits) {
    auto* edit = new ui::TNumLabelEditPopup(view);
    edit->SetAssociate(e.model);
    edit->setToolTip(QString::fromUtf16(e.hint));
    addControl(e.name, edit);
    edit->setGeometry(e.bounds);
    if (e.model == &NumOptDatXRange || e.model == &NumOptDatYRange) continue;
    edit->SetOnEditExit([this](QObject* s) { OptTransEditExit(s); });
    edit->SetOnPopupClose([this](QObject* s) { OptTransPopupClose(s); });
    if (e.model == &NumOptRotRange) continue;
    edit->SetOnInFilter([](QObject*, Single& p) { p = OptScaleInFilter(p); });
    edit->SetOnOutFilter([](QObject*, Single& p) { p = OptScaleOutFilter(p); });
  }
  auto* fix =
      glyphButton(view, "FBtnScaleFix", ui::zgOptScaleFix, QStringLiteral("縦横比を固定する"));
  // A group of its own together with AllowAllUp lets this single button be released again by a
  // second click, so it works as a toggle.
  fix->SetGroupIndex(330);
  fix->SetAllowAllUp(true);
  fix->setGeometry(90, 59, 20, 20);
  auto* apply = new QPushButton(QStringLiteral("適用"), view);
  addControl("BtnTransformApply", apply);
  apply->setGeometry(2, 124, 80, 20);
  QObject::connect(apply, &QPushButton::clicked, this, [this] { BtnTransformApplyClick(); });
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), view);
  addControl("BtnTransformCancel", cancel);
  cancel->setGeometry(87, 124, 80, 20);
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { BtnTransformCancelClick(); });
  for (QWidget* w : oldTransformRows()) w->hide();
}

// Collects the rows by control name, so each name here must match the one given in
// createOldTransformRows, including the small "o" in StaticoptScaleWPer. A name that Control does
// not find is skipped, so the result holds no null pointers but may be shorter than the list.
std::vector<QWidget*> TToolForm::oldTransformRows() const {
  std::vector<QWidget*> out;
  for (const char* n :
       {"StaticOptDatum",  "StaticOptDatX",     "EdtOptDatXRange",    "StaticOptDatXPx",
        "StaticOptDatY",   "EdtOptDatYRange",   "StaticOptDatYPx",    "StaticOptScale",
        "StaticOptScaleW", "EdtOptScaleWRange", "StaticoptScaleWPer", "FBtnScaleFix",
        "StaticOptScaleH", "EdtOptScaleHRange", "StaticOptScaleHPer", "StaticOptRotate",
        "EdtOptRotRange",  "StaticOptRot",      "BtnTransformApply",  "BtnTransformCancel"}) {
    if (QWidget* w = Control(QString::fromLatin1(n))) out.push_back(w);
  }
  return out;
}

// Fits the reference point's range to the current paper, with half a side to spare beyond each
// edge. A paper 1000 wide gives -500 to 1500, with 500 as both centre and default. The current
// values are not set here, and without a window or paper the old ranges stay.
void TToolForm::setTransPopup() {
  if (FWindow == nullptr || FWindow->Paper() == nullptr) return;
  const sSize size = FWindow->Paper()->PaperSize();
  for (auto [model, side] : {std::pair{&NumOptDatXRange, size.x}, {&NumOptDatYRange, size.y}}) {
    TPaletteGuard guard(FPalStat, psOptionUpdate);
    const Integer half = side / 2;
    model->SetValueMin(Single(-half));
    model->SetValueMax(Single(side + half));
    model->SetWrapMin(Single(-half));
    model->SetWrapMax(Single(side + half));
    model->SetValueCenter(Single(half));
    model->SetValueDefault(Single(half));
  }
}

// Takes degrees, since TransformParamChange converts these models to radians. The guard makes that
// handler return early, so showing a skew does not send it back to the transform as a new command.
void TToolForm::setTransDist(Single h, Single v) {
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  NumOptShrHRange.SetValue(h);
  NumOptShrVRange.SetValue(v);
}

// Turns a change of one model into one transform command. Sender is the address of the model, not
// of the edit control. Changes made under psOptionUpdate are dropped, which is how the form writes
// values without applying them.
void TToolForm::TransformParamChange(const void* Sender) {
  if (FWindow == nullptr || !freeTransformRuns() || FIsPlay || FPalStat.Has(psOptionUpdate)) return;
  TSelectTransform& t = *FWindow->Paper()->FreeTransformer();
  // The rotation goes along with every command, not just tcRotate, so a scale or anchor change
  // passes the angle now shown. 90 degrees becomes about 1.5708.
  const Single r = Single(NumOptRotRange.Value() * std::numbers::pi / 180);
  const auto* fix = static_cast<ui::TItemPicker*>(Control(QStringLiteral("FBtnScaleFix")));
  const bool fixed = fix != nullptr && fix->Down();
  eTransformCommand cmd = tcDoNothing;
  Single x = 0, y = 0;
  if (Sender == &NumOptDatXRange || Sender == &NumOptDatYRange) {
    // Only the edited axis comes from its model; the other is read from the transform's own
    // anchor, so a stale number in the other edit cannot move the point.
    const TPointF a = t.getMarkerPoints(mtAnchor);
    cmd = tcAnchor;
    x = Sender == &NumOptDatXRange ? NumOptDatXRange.Value() : a.x;
    y = Sender == &NumOptDatYRange ? NumOptDatYRange.Value() : a.y;
  } else if (Sender == &NumOptScaleWRange || Sender == &NumOptScaleHRange) {
    ui::TNumMngr& edited = Sender == &NumOptScaleWRange ? NumOptScaleWRange : NumOptScaleHRange;
    ui::TNumMngr& other = Sender == &NumOptScaleWRange ? NumOptScaleHRange : NumOptScaleWRange;
    const Single v = edited.Value();
    // This test comes before the fixed-ratio copy, so a zero does not spread to the other side. No
    // guard is held here, which is what lets the nested call apply the 0.1.
    if (v == 0) {
      // A zero scale is not applied: the edit shows 0.1, which runs this handler again.
      edited.SetValue(0.1f);
      return;
    }
    // The other side takes the same percentage: typing 150 for the width makes the height 150, and
    // a single tcScale with 150 and 150 follows. Without the guard, setting the other side would
    // start a second command of its own.
    if (fixed) {
      TPaletteGuard guard(FPalStat, psOptionUpdate);
      other.SetValue(v);
    }
    cmd = tcScale;
    x = NumOptScaleWRange.Value();
    y = NumOptScaleHRange.Value();
  } else if (Sender == &NumOptRotRange) {
    cmd = tcRotate;
  } else if (Sender == &NumOptShrHRange) {
    // The edited skew is converted to radians and the other direction is taken from the transform,
    // so changing one leaves the other as it is.
    cmd = tcSkew;
    x = Single(NumOptShrHRange.Value() * std::numbers::pi / 180);
    y = t.distortionV();
  } else if (Sender == &NumOptShrVRange) {
    cmd = tcSkew;
    x = t.distortionH();
    y = Single(NumOptShrVRange.Value() * std::numbers::pi / 180);
  }
  if (cmd != tcDoNothing) applyTransformCommand(FWindow->input(), cmd, x, y, r);
}

// Commits a finished edit: the transform saves its start points, then stores the final scale or
// angle. Scales are passed as the percentages shown and the angle in radians. Sender is the edit
// control here, found by name, unlike in TransformParamChange, which compares models.
void TToolForm::OptTransEditExit(const QObject* Sender) {
  if (!freeTransformRuns()) return;
  TSelectTransform& t = *FWindow->Paper()->FreeTransformer();
  t.saveTransStartPoints();
  if (Sender == Control(QStringLiteral("EdtOptScaleWRange"))) {
    t.setScaleW(NumOptScaleWRange.Value());
  } else if (Sender == Control(QStringLiteral("EdtOptScaleHRange"))) {
    t.setScaleH(NumOptScaleHRange.Value());
  } else if (Sender == Control(QStringLiteral("EdtOptRotRange"))) {
    t.setLastOptAngle(Single(NumOptRotRange.Value() * std::numbers::pi / 180));
  }
}

void TToolForm::OptTransPopupClose(const QObject* Sender) { OptTransEditExit(Sender); }

// Apply and Cancel differ only in the flag: true ends the transform and keeps it, false ends it
// without.
void TToolForm::BtnTransformApplyClick() {
  if (FWindow != nullptr) FWindow->input().tools().transformEnd(true);
}

void TToolForm::BtnTransformCancelClick() {
  if (FWindow != nullptr) FWindow->input().tools().transformEnd(false);
}

}  // namespace vg
