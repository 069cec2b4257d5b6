/*
 * Builds the frames that edit one brush setting and keeps the controls inside each in step. The
 * constructors create the controls once; where the layout depends on the paint mode, initView
 * shows, hides or moves them, and getOptHeight then measures the result, so it has to be read
 * after initView. syncSender, given the control that changed, brings the others showing the same
 * value into line. Many choices compare paint modes with < and >, so they depend on the order of
 * the TPaintMode enumerators.
 */
#include "toolpalette/options/brushFrames.h"

#include "brush/brushSizeCurves.h"
#include "brush/paintMode.h"
#include "ui/aspectRotation.h"
#include "ui/brushStrokePreview.h"
#include "ui/glyphManager.h"
#include "ui/imageButtons.h"
#include "ui/pressureGamma.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// TFrameOptBrush

namespace {

// clang-format off
const SOptionRowSpec kBrushRows[] = {
    {"tbrBrushMaxRadius", u"ブラシサイズ", 0.1f, 500, 1, "%1.1f", u"px", u"ブラシ半径", 5},
    {"tbrBrushMinRadius", u"最小サイズ", 0, 100, 100, "%1.0f", u"%", u"最小半径", 27},
    {"tbrBrushDens", u"濃度", 1, 100, 100, "%1.0f", u"%", u"ブラシ濃度", 49},
    {"tbrBrushBlur", u"混色", 0, 100, 50, "%1.0f", nullptr, u"描画色と周囲の色との混ざり具合", 71},
    {"tbrBrushEffect", u"影響距離", 0, 100, 50, "%1.0f", nullptr, u"混ぜた色の伸び具合", 94},
    {"tbrBrushSpace", u"間隔", 1, 200, 10, "%1.0f", u"%", u"ブラシ間隔", 115},
    {"tbrBrushBlurStrength", u"ぼかし強度", 0, 100, 50, "%1.0f", nullptr, u"ぼかし強度", 71},
    {"tbrBrushExposure", u"露光量", 0, 100, 50, "%1.0f", nullptr, u"効果の強度", 71},
    {"tbrBrushScale", u"最大半径", 1, 500, 100, "%1.1f", u"%", u"ブラシサイズ", 183},
};
// clang-format on

bool isOneOf(TPaintMode pm, std::initializer_list<TPaintMode> modes) {
  for (TPaintMode m : modes) {
    if (m == pm) return true;
  }
  return false;
}

bool isWaterColour(TPaintMode pm) {
  return isOneOf(pm, {pmWaterColor3, pmWaterColor4, pmWaterColor5, pmWaterColor6});
}
bool isBlur(TPaintMode pm) { return isOneOf(pm, {pmBlur1, pmBlur3, pmBlur4}); }
bool isBurnDodge(TPaintMode pm) { return isOneOf(pm, {pmBurn3, pmDodge3, pmBurn4, pmDodge4}); }

}  // namespace

TFrameOptBrush::TFrameOptBrush(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FrameOptBrush"));
  resize(210, 210);
  // Rows are added in table order and the accessors in the class pick them by index, so Size() is
  // entry 0 and Scale() entry 8. Inserting an entry in the middle shifts every accessor after it.
  for (const SOptionRowSpec& spec : kBrushRows) addRow(spec);
  SOptionRow& size = Size();
  ui::TNumMngr* sizeNum = size.num.get();
  // The slider works at half the scale of the size curve: this side divides by 2 and fromSlider
  // multiplies by 2, so the two must change together. Both read ValueMax() when called, which lets
  // a limit set later by changeNumLimit take effect without new converters.
  size.toSlider = [sizeNum](Single v) {
    return BrushSizeToSliderPosition(v, sizeNum->ValueMax()) / 2;
  };
  size.fromSlider = [sizeNum](Single p) {
    return BrushSizeSliderToSize(2 * p, sizeNum->ValueMax());
  };
  Scale().num->SetValueCenter(100);
  Scale().num->SetUseCenter(true);
  Scale().setVisible(false);
  BlurStrength().setVisible(false);
  Exposure().setVisible(false);
  Mixing().setVisible(false);
  EffectDistance().setVisible(false);
  syncRows();
  updateSizeFormat();
}

void TFrameOptBrush::updateSizeFormat() {
  // The decimal is dropped from 10 upwards: 9.5 keeps its tenth, while 12.3 is shown as 12. Only
  // the text changes, not the stored value.
  const QString f = Size().num->Value() >= 10 ? QStringLiteral("%1.0f") : QStringLiteral("%1.1f");
  // The field is refreshed only when the format really switches, that is when the value crosses
  // 10.
  if (Size().edit->FormatString() != f) {
    Size().edit->SetFormatString(f);
    Size().edit->UpdateValues();
  }
}

bool TFrameOptBrush::syncSender(const void* sender) {
  // The base runs first so that the number already holds the new value when the format is chosen
  // from it.
  if (!TOptionFrame::syncSender(sender)) return false;
  if (sender == Size().num.get() || sender == Size().track) updateSizeFormat();
  return true;
}

void TFrameOptBrush::initView(TPaintMode pm, const TPaintParam& param) {
  // Lowers the flag on every way out of initView, so changeDisp() cannot stay true after the
  // layout is done.
  struct Lower {
    bool& flag;
    ~Lower() { flag = false; }
  } lower{FChangeDisplay};
  FChangeDisplay = true;
  FPaintMode = pm;
  // The water colour, blur and burn/dodge groups have no mode in common, so at most one of mixing,
  // blur strength and exposure shows. That is why these three can share position 71 in the row
  // table.
  Mixing().setVisible(isWaterColour(pm));
  EffectDistance().setVisible(isWaterColour(pm));
  BlurStrength().setVisible(isBlur(pm));
  Exposure().setVisible(isBurnDodge(pm));
  Scale().setVisible(false);
  Spacing().setVisible(!param.FAutoSpace);
  // Spacing closes up under the lowest row still showing. In a blur mode that is blur strength, so
  // a track at y 71 puts spacing at 93; with no extra row it follows density.
  const SOptionRow& above = EffectDistance().isVisible() ? EffectDistance()
                            : BlurStrength().isVisible() ? BlurStrength()
                            : Exposure().isVisible()     ? Exposure()
                                                         : Density();
  Spacing().moveTo(above.track->y() + 22);
}

Integer TFrameOptBrush::getOptHeight() const {
  if (isHidden()) return 0;
  // Spacing, when shown, is the lowest row because initView placed it there. Otherwise the same
  // choice as in initView finds the last row, so the two chains have to stay alike.
  if (Spacing().isVisible()) return Spacing().bottom() + 10;
  const SOptionRow& last = EffectDistance().isVisible() ? EffectDistance()
                           : BlurStrength().isVisible() ? BlurStrength()
                           : Exposure().isVisible()     ? Exposure()
                                                        : Density();
  return last.bottom() + 10;
}

void TFrameOptBrush::changeNumLimit(TPaintMode pm) {
  if (pm > pmAirBrush6) return;
  const bool small = isReworkPaintMode(pm);
  ui::TNumMngr& num = *Size().num;
  // The limit has to be set before the knob is moved, because toSlider scales by ValueMax(). A
  // size of 50 stays 50 but belongs at another slider position under 400 than under 1000.
  num.SetValueMax(small ? 400.0f : 1000.0f);
  num.SetValueMin(0.1f);
  // The knob follows the new limit even when the value stays.
  const bool was = FValueUpdate;
  FValueUpdate = true;
  Size().track->SetPosition(Size().toSlider(num.Value()));
  // Restores the earlier state instead of false, so a call made during an outer update does not
  // end that update's guard.
  FValueUpdate = was;
}

void TFrameOptBrush::setToolDens(Single v) { Density().num->SetValue(v); }

void TFrameOptBrush::moveParentFocus() {
  // Giving the frame itself the focus takes it away from whichever field held it.
  if (isVisible()) setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------
// TFrameOptGamma

TFrameOptGamma::TFrameOptGamma(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FrameOptGamma"));
  resize(210, kHeight);
  FPrsGamma = new ui::TPressureGamma(this);
  FPrsGamma->setObjectName(QStringLiteral("FPrsGamma"));
  FPrsGamma->setGeometry(4, 4, 30, 30);
  SOptionRow& g =
      addRow({"tbrGamma", u"筆圧補正", 0.05f, 6, 1, "%1.2f", nullptr, u"筆圧のかかり具合", 8});
  // Makes room for the curve, which covers x 4 to 34: the track starts at 38 and is 34 narrower
  // than kOptTrackWidth.
  g.track->setGeometry(38, 8, kOptTrackWidth - 34, kOptRowHeight);
  g.num->SetAmount(0.1f);
  g.num->SetAmountLow(0.01f);
  g.num->SetAmountHigh(0.05f);
  g.num->SetValueCenter(1);
  g.num->SetUseCenter(true);
  chkDens = addCheck("chkDens", u"濃度変化", u"筆圧でブラシ濃度をコントロールする", 4, 38, true);
  chkSize =
      addCheck("chkSize", u"サイズ変化", u"筆圧でブラシサイズをコントロールする", 100, 38, true);
  FPrsGamma->SetOnChange([this](ui::TPressureGamma*) { ValueChange(FPrsGamma); });
  syncRows();
  // The curve has no row of its own, so its starting gamma is copied from the number field.
  FPrsGamma->SetGamma(g.num->Value());
}

bool TFrameOptGamma::syncSender(const void* sender) {
  SOptionRow& g = Gamma();
  // The curve is handled before the base because it is not part of a row. Its gamma goes to the
  // number first, and the track then takes its position from that number.
  if (sender == FPrsGamma) {
    g.num->SetValue(FPrsGamma->Gamma());
    g.track->SetPosition(g.num->Position());
    return true;
  }
  if (!TOptionFrame::syncSender(sender)) return false;
  // The opposite direction: an edit in the row redraws the curve from the number, which the base
  // has already brought up to date.
  if (sender == g.num.get() || sender == g.track) FPrsGamma->SetGamma(g.num->Value());
  return true;
}

// ---------------------------------------------------------------------------------------
// TFrameOptDistribute

TFrameOptDistribute::TFrameOptDistribute(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FrameOptDistribute"));
  resize(210, 36);
  addRow({"tbrFlat", u"輪郭", 0, 100, 0, "%1.0f", u"%", u"エッジの硬さ", 5});
  syncRows();
}

void TFrameOptDistribute::initView(TPaintMode pm, const TPaintParam& param) {
  // These two modes hide the whole frame, which makes getOptHeight return 0. In other modes the
  // frame shows, and the row inside it depends on the air map type.
  if (pm == pmPencil3 || pm == pmBlur3) {
    hide();
    return;
  }
  show();
  Flat().setVisible(param.SupportAirMaps() == pamt4);
}

Integer TFrameOptDistribute::getOptHeight() const { return isHidden() ? 0 : Flat().bottom() + 10; }

// ---------------------------------------------------------------------------------------
// TFrameOptStroke

TFrameOptStroke::TFrameOptStroke(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FrameOptStroke"));
  resize(210, 60);
  addRow({"tbrSmoothLevel", u"手ぶれ補正", 0, 24, 2, "%1.0f", nullptr, u"手ぶれ補正強度", 5});
  FInitTopAA = 30;
  chkAntiAlias = addCheck("chkAntiAlias", u"アンチエイリアス", u"アンチエイリアスを有効にする", 4,
                          FInitTopAA, true);
  syncRows();
}

void TFrameOptStroke::initView(TPaintMode pm) {
  const bool smooth = pm >= pmPencil5 && pm <= pmAirBrush6;
  SmoothLevel().setVisible(smooth);
  chkAntiAlias->setVisible(pm == pmBlur1 || (pm >= pmPencil4 && pm <= pmAirBrush6));
  // Without the smoothing row the check box moves up into that row's place, so no gap is left;
  // with it, the box returns to its first position, y 30.
  chkAntiAlias->move(chkAntiAlias->x(), smooth ? FInitTopAA : SmoothLevel().track->y());
}

Integer TFrameOptStroke::getOptHeight() const {
  // isHidden() tests a widget's own flag and not its ancestors', so the height comes out right
  // even while the surrounding window is not on screen.
  if (isHidden() || chkAntiAlias->isHidden()) return 0;
  return chkAntiAlias->y() + chkAntiAlias->height() + 10;
}

// ---------------------------------------------------------------------------------------
// TFrameOptStrokeMethod

namespace {

struct SStrokeMethodButton {
  const char* name;
  ui::TkXGlyphType glyph;
  const char16_t* hint;
};
// clang-format off
const SStrokeMethodButton kStrokeMethodButtons[7] = {
    {"FBtnLocus", ui::zgDrawLocus, u"フリーハンド"},
    {"FBtnLine", ui::zgDrawLine, u"単線描画"},
    {"FBtnCurve", ui::zgDrawCurve, u"曲線描画"},
    {"FBtnMultiLine", ui::zgDrawMultiLine, u"複線描画"},
    {"FBtnRectangle", ui::zgDrawRectangle, u"矩形描画"},
    {"FBtnEllipse", ui::zgDrawEllipse, u"楕円描画"},
    {"FBtnPolygon", ui::zgDrawPolygon, u"多角形描画"},
};
// clang-format on

}  // namespace

TFrameOptStrokeMethod::TFrameOptStrokeMethod(QWidget* parent) : TOptionFrame(parent) {
  setObjectName(QStringLiteral("FrameOptStrokeMethod"));
  resize(210, 40);
  for (size_t i = 0; i < FButtons.size(); ++i) {
    auto* b = new ui::TkXGlyphButton(this);
    b->setObjectName(QString::fromLatin1(kStrokeMethodButtons[i].name));
    b->SetGlyphType(kStrokeMethodButtons[i].glyph);
    b->setToolTip(QString::fromUtf16(kStrokeMethodButtons[i].hint));
    b->SetGroupIndex(1);
    b->SetAllowAllUp(false);
    // Buttons are 24 wide at a step of 26: the first starts at x 4, and the seventh at 160 ends at
    // 184, inside the 210 wide frame.
    b->setGeometry(4 + Integer(i) * 26, 8, 24, 24);
    FButtons[i] = b;
    addReporter(b);
  }
  // Pressed before the handlers are attached below, so the initial choice is not reported as a
  // change.
  FButtons[0]->SetDown(true);
  for (ui::TkXGlyphButton* b : FButtons)
    b->SetOnDown([this, b](ui::TItemPicker*) { ValueChange(b); });
}

TToolSubKind TFrameOptStrokeMethod::getSubMode() const {
  if (parentWidget() == nullptr) return tskDrawLocus;
  for (size_t i = 0; i < FButtons.size(); ++i) {
    // The button index is the sub kind, so the button table must keep the order of TToolSubKind.
    // With FBtnRectangle pressed, index 4 is returned as TToolSubKind(4).
    if (FButtons[i]->Down()) return TToolSubKind(i);
  }
  return tskDrawLocus;
}

void TFrameOptStrokeMethod::setSubmode(TToolSubKind sk) {
  if (parentWidget() == nullptr) return;
  for (ui::TkXGlyphButton* b : FButtons) {
    // The handler is taken off only for the release and put back at once, so the press after the
    // loop still reaches ValueChange.
    b->SetOnDown(nullptr);
    if (b->Down()) b->SetDown(false);
    b->SetOnDown([this, b](ui::TItemPicker*) { ValueChange(b); });
  }
  // The bound keeps sub kinds beyond the last stroke method from indexing past the button array.
  if (sk <= tskDrawPolygon) FButtons[sk]->SetDown(true);
}

void TFrameOptStrokeMethod::setSubmode(TSubPaintMode sb) {
  if (parentWidget() == nullptr) return;
  for (ui::TkXGlyphButton* b : FButtons) {
    // Here the handlers stay attached, so a listener may be called while no button is down;
    // getSubMode then returns tskDrawLocus.
    if (b->Down()) b->SetDown(false);
  }
  if (Integer(sb) <= Integer(tskDrawPolygon)) FButtons[size_t(sb)]->SetDown(true);
}

// ---------------------------------------------------------------------------------------
// TFrameOptBrushImage

TFrameOptBrushImage::TFrameOptBrushImage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrameOptBrushImage"));
  resize(210, 90);
  FAspRot = new ui::TAspectRotation(this);
  FAspRot->setObjectName(QStringLiteral("FAspRot"));
  FAspRot->setGeometry(0, 2, 86, 88);
  FStrokePreview = new ui::TBrushStrokePreview(this);
  FStrokePreview->setObjectName(QStringLiteral("FStrokePreview"));
  FStrokePreview->SetFrameColor(0xF0F0F0);
  FStrokePreview->setGeometry(90, 4, 116, 82);
}

void TFrameOptBrushImage::init() {
  // The lambdas look up FOnChange and FOnAspRotShowPopup when an event comes, so these may be
  // assigned or replaced after init, and an empty one is skipped.
  FAspRot->SetOnChange([this](ui::TAspectRotation* a) {
    if (FOnChange) FOnChange(a);
  });
  FAspRot->SetOnShowPopupForm([this](ui::TAspectRotation* a, Integer x, Integer y) {
    if (FOnAspRotShowPopup) FOnAspRotShowPopup(a, x, y);
  });
}

void TFrameOptBrushImage::changePaintParam(const TPaintParam& param) {
  FAspRot->SetSupportAspect(param.supports(ppAspect));
}

void TFrameOptBrushImage::changePaintMode(TPaintMode pm) {
  const bool big = (pm >= pmPencil3 && pm <= pmAirBrush3) ||
                   (pm >= pmPencil4 && pm <= pmAirBrush4) || pm >= pmPencil5;
  // Modes outside both branches keep the radius limit set by an earlier call.
  if (big) {
    FAspRot->SetMaxRadius(500);
  } else if (pm == pmDodge3 || pm == pmDodge4) {
    FAspRot->SetMaxRadius(200);
  }
}

void TFrameOptBrushImage::setShapeImage(TPaintParam& param, bool updatePreview,
                                        bool updateShapeImage) {
  // Only the address is kept and the frame does not own the settings, so the caller's object must
  // outlive any use of FPaintParam.
  FPaintParam = &param;
  FAspRot->SetParams(param, updatePreview);
  FStrokePreview->SetPaintParam(param, updatePreview, updateShapeImage);
}

void TFrameOptBrushImage::UpdatePreview() {
  FAspRot->update();
  FStrokePreview->UpdatePreview();
}

}  // namespace vg
