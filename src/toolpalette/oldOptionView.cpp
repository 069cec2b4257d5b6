// The old-style option view: for painting tools a fixed set of brush controls laid out on the
// option pane itself (preset drop-down, nib control, stroke method, density distribution,
// pressure curve, numeric rows, toggles and the name row) instead of the frames; every other
// tool keeps its frame. Both presentations edit the same working settings.
#include <QApplication>
#include <QLabel>
#include <QPainter>

#include <cmath>

#include "brush/brushSizeCurves.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowAccess.h"
#include "materialui/penMethodListView.h"
#include "materialui/penNibListView.h"
#include "toolpalette/options/brushFrames.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/options/toolFrames.h"
#include "toolpalette/toolForm.h"
#include "ui/airMapDropDown.h"
#include "ui/aspectRotation.h"
#include "ui/glyphLabel.h"
#include "ui/graphicLabel.h"
#include "ui/imageButtons.h"
#include "ui/labelEdit.h"
#include "ui/nibPreview.h"
#include "ui/numPopup.h"
#include "ui/pressureGamma.h"
#include "ui/previewControl.h"
#include "ui/subPaintDropDown.h"

namespace vg {

namespace {

// One label, edit and unit row of the old-style view: the label at x 123, the edit at x 141
// (37 x 16) and the unit at x 179.
struct SOldRowSpec {
  // The name under which the control is registered. CreateOldOptionView builds the rows from these
  // names and oldOptionControls finds them again by the same names.
  const char* label;
  Integer glyph;  // -1: the smoothing picture
  const char* edit;
  // Null for a row without a unit; unitText is read only when this is set.
  const char* unit;
  const char16_t* unitText;
  const char16_t* hint;
  // Rows are 16 high and 18 apart, which leaves two pixels between them.
  Integer top;
};

// clang-format off
constexpr SOldRowSpec kOldRows[] = {
    {"FLblOptDens", ui::zgDensity, "EdtOptDens", "StaticOptDens", u"%", u"不透明度", 1},
    {"FLblNibRadius", ui::zgNibRadius, "EdtNibRadius", "LblNibRadius", u"px", u"ブラシ半径", 19},
    {"FLblNibMinRad", ui::zgNibMinRadius, "EdtNibMinRad", "StaticNibMinRad", u"%", u"最小半径", 37},
    {"FLblBrushSpace", ui::zgBrushSpace, "EdtBrushSpace", "StaticBrushSpace", u"%", u"ブラシ間隔", 55},
    {"FLblSmoothLevel", -1, "EdtSmoothLevel", nullptr, nullptr, u"手ぶれ補正強度", 73},
    {"FLblBrushEfct1", ui::zgPencil4, "EdtBrushEfct1", nullptr, nullptr, u"ブラシ効果1", 91},
    {"FLblBrushEfct2", ui::zgPencil4, "EdtBrushEfct2", nullptr, nullptr, u"ブラシ効果2", 109},
    {"FLblBrushEfct3", ui::zgPencil4, "EdtBrushEfct3", nullptr, nullptr, u"ブラシ効果3", 127},
};
// clang-format on

// The smoothing label's picture: a wavy line over a straight one.
QImage smoothLevelPicture() {
  QImage img(16, 16, QImage::Format_ARGB32);
  // A new QImage has undefined contents, so it is cleared before drawing.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(64, 64, 64));
  // Pairs of columns alternate between y 4 and y 6: x 2 and 3 give 6, x 4 and 5 give 4.
  for (int x = 1; x < 15; ++x) p.drawPoint(x, 5 + ((x / 2) % 2 == 0 ? -1 : 1));
  p.drawLine(1, 11, 14, 11);
  return img;
}

// The start value also becomes the default that a double click on the label restores, and the wrap
// range equals the limits. The limits go in before the value, so it is not set against older ones.
void setNumRange(ui::TNumMngr& n, Single lo, Single hi, Single value, Single amount) {
  n.SetLoading(true);
  n.SetValueMin(lo);
  n.SetValueMax(hi);
  n.SetValueDefault(value);
  n.SetValue(value);
  n.SetWrapMin(lo);
  n.SetWrapMax(hi);
  n.SetAmount(amount);
  n.SetLoading(false);
}

// The nib list shows no selection: the artist's nib edit no longer is one of its nibs.
void clearNibSelection(ui::TPenNibListView* nibs) {
  // The list may not exist, and then there is no selection to clear.
  if (nibs == nullptr) return;
  nibs->SetSelectIndex(-1);
  nibs->SelectItem(-1, true);
}

// Closing steps that also run when an exception passes.
template <class F>
struct TOldViewClosing {
  // Held by value and called from the destructor, so it must not throw: a destructor is noexcept
  // by default and an escaping exception would end the program.
  F f;
  ~TOldViewClosing() { f(); }
};
template <class F>
TOldViewClosing(F) -> TOldViewClosing<F>;

}  // namespace

// True while the attached window's paper has a free transformer. The old-style brush controls then
// give way to the transform rows.
bool TToolForm::freeTransformRuns() const {
  return FWindow != nullptr && FWindow->Paper() != nullptr &&
         FWindow->Paper()->FreeTransformer() != nullptr;
}

// FDrpPenMtd must exist before this is called, as it is used here but not created. Number ranges
// come first and their change handlers after, so the start values are not reported as edits.
void TToolForm::CreateOldOptionView(TkXDockView* view) {
  setNumRange(NumNibRadius, 0.1f, 500, 1, 1);
  NumNibRadius.SetValueCenter(20);
  setNumRange(NumNibShpScl, 1, 500, 100, 1);
  setNumRange(NumNibMinRad, 0, 100, 100, 1);
  setNumRange(NumBrushSpace, 1, 200, 10, 1);
  setNumRange(NumBrushEfct1, 0, 100, 50, 1);
  setNumRange(NumBrushEfct2, 0, 100, 50, 1);
  setNumRange(NumBrushEfct3, 0, 100, 50, 1);
  setNumRange(NumSmoothLevel, 0, 24, 2, 1);
  // One handler serves all these numbers and tells them apart by address, so a number added here
  // needs a branch in PaintParamChange.
  for (ui::TNumMngr* n : {&NumToolDens, &NumNibRadius, &NumNibShpScl, &NumNibMinRad, &NumBrushSpace,
                          &NumBrushEfct1, &NumBrushEfct2, &NumBrushEfct3, &NumSmoothLevel})
    n->SetOnChange([this](ui::TNumMngr* s) { PaintParamChange(s); });

  addControl("FDrpPenMtd", FDrpPenMtd);
  FDrpPenMtd->SetListType(ui::lvDropMulti);
  FDrpPenMtd->setGeometry(0, 2, 120, 32);
  FAspRot = new ui::TAspectRotation(view);
  addControl("FAspRot", FAspRot);
  FAspRot->setGeometry(0, 36, 86, 106);
  FAspRot->SetOnChange([this](ui::TAspectRotation* s) { PaintParamChange(s); });
  FAspRot->SetOnDrawPreview([this](ui::TAspectRotation*) { FAspRotDrawPreview(); });
  FAspRot->SetOnShowPopupForm(
      [this](ui::TAspectRotation* s, Integer x, Integer y) { FAspRotShowPopup(s, x, y); });
  FDrpSubMode = new ui::TSubPaintDropDown(view);
  addControl("FDrpSubMode", FDrpSubMode);
  FDrpSubMode->setToolTip(QStringLiteral("描画方法"));
  FDrpSubMode->setGeometry(88, 36, 32, 26);
  // The stroke method selects a tool sub mode rather than a brush setting, so it has its own
  // handler.
  FDrpSubMode->SetOnChange([this](ui::TItemPicker* s) { FDrpSubModeChange(s); });
  FDrpAirMap = new ui::TAirMapDropDown(view);
  addControl("FDrpAirMap", FDrpAirMap);
  FDrpAirMap->setToolTip(QStringLiteral("濃度分布範囲"));
  FDrpAirMap->setGeometry(88, 64, 32, 26);
  FDrpAirMap->SetOnChange([this](ui::TItemPicker* s) { PaintParamChange(s); });
  FPrsGam = new ui::TPressureGamma(view);
  addControl("FPrsGam", FPrsGam);
  FPrsGam->setCursor(Qt::PointingHandCursor);
  FPrsGam->setGeometry(88, 92, 32, 32);
  FPrsGam->SetOnChange([this](ui::TPressureGamma* s) { PaintParamChange(s); });

  // Matched to kOldRows by index, which is why smoothing stands fifth in both. A row added to the
  // table needs its model at the same place, or the edits drive the wrong numbers or read past the
  // array.
  const std::array<ui::TNumMngr*, 8> models{&NumToolDens,   &NumNibRadius,   &NumNibMinRad,
                                            &NumBrushSpace, &NumSmoothLevel, &NumBrushEfct1,
                                            &NumBrushEfct2, &NumBrushEfct3};
  for (std::size_t i = 0; i < std::size(kOldRows); ++i) {
    const SOldRowSpec& r = kOldRows[i];
    QWidget* label = nullptr;
    if (r.glyph >= 0) {
      auto* g = new ui::TkXGlyphLabel(view);
      g->SetGlyphType(ui::TkXGlyphType(r.glyph));
      label = g;
    } else {
      // wireNumLabel accepts only glyph labels, so this picture label gets the same four handlers
      // by hand.
      auto* g = new ui::TGraphicLabel(view);
      g->SetImage(smoothLevelPicture());
      g->SetOnBeginDrag([this](ui::TGraphicLabel* s, Single& p) { LblBeginDrag(s, p); });
      g->SetOnDrag([this](ui::TGraphicLabel* s, Single p) { LblDrag(s, p); });
      g->SetOnEndDrag([this](ui::TGraphicLabel* s, Single) { LblEndDrag(s); });
      g->SetOnDblClick([this](ui::TGraphicLabel* s) { LblDblClick(s); });
      label = g;
    }
    // Registered before the wiring below, which looks the label up by name.
    addControl(r.label, label);
    label->setToolTip(QString::fromUtf16(r.hint));
    label->setGeometry(123, r.top, 16, 16);
    if (r.glyph >= 0) wireNumLabel(r.label);
    auto* edit = new ui::TNumLabelEditPopup(view);
    edit->SetAssociate(models[i]);
    edit->setToolTip(QString::fromUtf16(r.hint));
    addControl(r.edit, edit);
    edit->setGeometry(141, r.top, 37, 16);
    if (r.unit != nullptr) {
      auto* unit = new QLabel(QString::fromUtf16(r.unitText), view);
      addControl(r.unit, unit);
      unit->setGeometry(179, r.top, 14, 16);
    }
  }
  // The loop above made this edit with the plain settings; the radius additionally needs one
  // decimal and its slider curve.
  auto* radius = static_cast<ui::TNumLabelEditPopup*>(Control(QStringLiteral("EdtNibRadius")));
  radius->SetFormatString(QStringLiteral("%1.1f"));
  radius->SetOnInFilter([this](QObject*, Single& p) { EdtNibRadiusInFilter(p); });
  radius->SetOnOutFilter([this](QObject*, Single& p) { EdtNibRadiusOutFilter(p); });
  // Ten pixels wider than the other edits, so it ends at 188 and its unit label is moved from 179
  // to 189 further down.
  radius->resize(47, 16);
  auto* scale = new ui::TNumLabelEditPopup(view);
  scale->SetAssociate(&NumNibShpScl);
  scale->SetFormatString(QStringLiteral("%1.1f"));
  scale->setToolTip(QStringLiteral("ブラシサイズ"));
  scale->SetOnInFilter([this](QObject*, Single& p) { EdtNibShpSclInFilter(p); });
  scale->SetOnOutFilter([this](QObject*, Single& p) { EdtNibShpSclOutFilter(p); });
  addControl("EdtNibShpScl", scale);
  // The same place as the radius edit. UpdateOldOptionView shows the radius without a shape image
  // and the scale with one, so the two do not overlap on screen.
  scale->setGeometry(141, 19, 47, 16);
  Control(QStringLiteral("LblNibRadius"))->move(189, 19);

  FBtnPresDens = glyphButton(view, "FBtnPresDens", ui::zgPrsDensity,
                             QStringLiteral("筆圧でブラシ濃度をコントロールする"));
  // Each of the three toggles has its own group with all-up allowed, so they switch independently.
  FBtnPresDens->SetGroupIndex(300);
  FBtnPresDens->SetAllowAllUp(true);
  FBtnPresDens->setGeometry(192, 0, 18, 16);
  FBtnPresDens->SetOnDown([this](ui::TItemPicker* s) { PaintParamChange(s); });
  FBtnPresSize = glyphButton(view, "FBtnPresSize", ui::zgPrsRadius,
                             QStringLiteral("筆圧でブラシサイズをコントロールする"));
  FBtnPresSize->SetGroupIndex(310);
  FBtnPresSize->SetAllowAllUp(true);
  FBtnPresSize->setGeometry(192, 36, 18, 16);
  FBtnPresSize->SetOnDown([this](ui::TItemPicker* s) { PaintParamChange(s); });
  FBtnToolAA = glyphButton(view, "FBtnToolAA", ui::zgAntiAlias,
                           QStringLiteral("アンチエイリアスを有効にする"));
  FBtnToolAA->SetGroupIndex(312);
  FBtnToolAA->SetAllowAllUp(true);
  FBtnToolAA->setGeometry(192, 54, 18, 16);
  FBtnToolAA->SetOnDown([this](ui::TItemPicker* s) { ToolAntiAliasChange(s); });

  auto* save = glyphButton(view, "FBtnToolSave", ui::zgSave, QStringLiteral("設定を保存"));
  save->setGeometry(0, 146, 18, 16);
  save->SetOnClick([this](ui::TItemPicker*) { OptionSave(); });
  EdtToolName = new ui::TLabelEdit(view);
  addControl("EdtToolName", EdtToolName);
  EdtToolName->setGeometry(20, 145, 150, 17);
  EdtToolName->SetOnChange([this](QObject* s) { ToolNameChange(s); });
  auto* add = glyphButton(view, "FBtnToolNew", ui::zgCreate, QStringLiteral("新規ツール"));
  add->setGeometry(172, 146, 18, 16);
  add->SetOnClick([this](ui::TItemPicker*) { FBtnToolNewClick(); });
  auto* del = glyphButton(view, "FBtnToolDel", ui::zgDelete, QStringLiteral("ツール削除"));
  del->setGeometry(192, 146, 18, 16);
  del->SetOnClick(
      [this](ui::TItemPicker*) { FBtnToolDelClick(QApplication::queryKeyboardModifiers()); });
  // The controls start hidden until a switch or rebuild shows them. The playback and transform
  // rows are created afterwards and are not part of this set.
  for (QWidget* w : oldOptionControls()) w->hide();
  createOldPlaybackRow(view);
  createOldTransformRows(view);
}

// Collects the controls that are shown and hidden together. Names without a control are skipped,
// so the result can be empty; with everything present it holds 33 widgets: 13 named here, 16
// labels and edits, and 4 units. The image-scale edit is named by hand because it has no table
// row.
std::vector<QWidget*> TToolForm::oldOptionControls() const {
  std::vector<QWidget*> out;
  for (const char* n : {"FDrpPenMtd", "FAspRot", "FDrpSubMode", "FDrpAirMap", "FPrsGam",
                        "FBtnPresDens", "FBtnPresSize", "FBtnToolAA", "FBtnToolSave", "EdtToolName",
                        "FBtnToolNew", "FBtnToolDel", "EdtNibShpScl"}) {
    if (QWidget* w = Control(QString::fromLatin1(n))) out.push_back(w);
  }
  for (const SOldRowSpec& r : kOldRows) {
    for (const char* n : {r.label, r.edit, r.unit}) {
      if (n == nullptr) continue;
      if (QWidget* w = Control(QString::fromLatin1(n))) out.push_back(w);
    }
  }
  return out;
}

void TToolForm::layoutOldOptionView(TkXDockView* view) {
  // A missing toggle stands for a view that has not been created; past this point the controls are
  // used without a null check.
  if (FBtnToolAA == nullptr) return;
  // The opacity row and the anti-alias toggle keep to the pane's right edge.
  const Integer W = view->width();
  // At a width of 210 this gives the positions set at creation: toggle at 192, edit at 141, unit
  // at 179 and label at 123.
  FBtnToolAA->move(W - 18, 54);
  QWidget* edit = Control(QStringLiteral("EdtOptDens"));
  edit->move(W - 69, 1);
  Control(QStringLiteral("StaticOptDens"))->move(edit->x() + edit->width() + 1, 1);
  Control(QStringLiteral("FLblOptDens"))->move(edit->x() - 18, 1);
}

// ---- Switching the presentation

void TToolForm::setUseOldOptionView(bool useOld) {
  // Choosing the presentation already in use does nothing, so the tool is not entered again.
  if (useOld == FUseOldOptionView) return;
  TPaletteGuard guard(FPalStat, psChangeOptionView);
  // Set before the calls below, because PaintParamChange chooses its path by this flag.
  FUseOldOptionView = useOld;
  SwitchOptionView(useOld);
  UpdateOptionView(true);
  SetToolMode(FToolMode);
}

void TToolForm::SwitchOptionView(bool AUseOld) {
  // While a control's change is being processed the view is not swapped under its handler.
  if (FPalStat.Has(psPaintParamChange) || FViews[pvOption] == nullptr) return;
  // Only the call's result matters here: it tells whether the current tool is a painting tool. The
  // mode it fills in is not used.
  TPaintMode pm = pmPencil6;
  const bool frames = !AUseOld;
  const bool old = AUseOld && toolDetailToPaintMode(pm, FToolMode) && !freeTransformRuns();
  // Nothing is reloaded when both visibility states stay as they were. With the old style chosen
  // and a tool that does not paint, both are false.
  if (frames == FOptionViewVisible && old == FOldOptionViewVisible) return;
  FOptionViewVisible = frames;
  FOldOptionViewVisible = old;
  for (QWidget* f : optionFrames()) f->setVisible(frames);
  for (QWidget* w : oldOptionControls()) w->setVisible(old);
  // Held while the controls are filled from the working settings, so their change reports end at
  // the check in PaintParamChange.
  TPaletteGuard guard(FPalStat, psPaintParamChange);
  TPaintParam& a = alias();
  if (frames && FFrameOptBrush != nullptr) {
    FFrameOptBrush->FrameOptBrush->changeBrushMaxRadius();
    FFrameOptBrush->FrameOptBrushImage->setShapeImage(a, false, true);
    FFrameOptBrush->setToolName(QString::fromStdString(a.FItemName));
    if (FLstPenMtd != nullptr) FLstPenMtd->UpdateDisplayPosition(true);
    UpdateBrushPreview();
  }
  if (old) readOldOptionControls();
  if (FIsPlay) switchPlayLayout(AUseOld);
}

// The working settings into the old-style controls (under psPaintParamChange: the controls'
// reports write nothing back).
void TToolForm::readOldOptionControls() {
  // With no items in the drop-down the controls keep what they show.
  if (FDrpPenMtd == nullptr || FDrpPenMtd->GetItemCount() == 0 || FAspRot == nullptr) return;
  TPaintParam& a = alias();
  if (a.hasShapeImage()) {
    Single lo = 0.01f, hi = 5;
    // The limits depend on the image's size and are set before the value further down, which would
    // otherwise meet the limits of the previous brush. Factors become percent: 0.01 to 5 gives 1
    // to 500.
    getShapeImageScaleRange(lo, hi, a.ShapeImageSize());
    NumNibShpScl.SetValueMin(lo * 100);
    NumNibShpScl.SetValueMax(hi * 100);
  } else {
    NumNibShpScl.SetValueMin(1);
    NumNibShpScl.SetValueMax(500);
  }
  FAspRot->SetSupportAspect(a.supports(ppAspect));
  // Must come before the name edit is overwritten below; afterwards the two names would agree and
  // a stale nib selection would remain.
  if (FOldNibIndex != -1 && EdtToolName->text().toStdString() != a.FItemName)
    clearNibSelection(FLstPenNib);
  FAspRot->SetSupportDrop(false);
  // The kind of distribution is chosen before the map itself is set.
  FDrpAirMap->SetAirMapType(a.SupportAirMaps());
  NumToolDens.SetValue(a.FDensity * 100);
  EdtToolName->setText(QString::fromStdString(a.FItemName));
  NumBrushSpace.SetValue(a.FSpace * 100);
  NumBrushEfct1.SetValue(a.FEffect1);
  NumBrushEfct2.SetValue(a.FEffect2);
  NumBrushEfct3.SetValue(a.FEffect3);
  FPrsGam->SetGamma(a.FPrsGamma);
  FAspRot->SetParams(a, true);
  // Brushes with two or four maps show their stored map. One that has just a smooth-edge flag
  // shows it as circle or flat, and PaintParamChange turns the choice back into that flag.
  if (a.SupportAirMaps() == pamt2 || a.SupportAirMaps() == pamt4) {
    FDrpAirMap->SetAirMap(a.FAirMap);
  } else if (a.supports(ppSmoothEdge)) {
    FDrpAirMap->SetAirMap(a.FSmoothEdge ? pamCircle : pamFlat);
  }
  FDrpAirMap->SetFlat(a.FFlat * 100);
  FDrpAirMap->SetAdd(a.FAdd * 100);
  NumNibRadius.SetValue(a.GetRadius());
  NumNibShpScl.SetValue(a.FShapeScale * 100);
  NumNibMinRad.SetValue(a.FMinRadius * 100);
  FBtnPresDens->SetDown(a.FPrsDensity);
  FBtnPresSize->SetDown(a.FPrsRadius);
  // The button means anti-aliasing, while the setting stores its opposite.
  FBtnToolAA->SetDown(!a.FDigitize);
  NumSmoothLevel.SetValue(Single(a.FSmoothLevel));
  if (FLstPenMtd != nullptr) FLstPenMtd->UpdateDisplayPosition(true);
  UpdateGhostSize();
}

// ---- The rebuild for a painting tool

void TToolForm::UpdateOldOptionView() {
  // Decides visibility from three things: a running free transform, an open text editor and what
  // the current brush supports. SwitchOptionView shows the whole set at once, and this narrows it
  // to what applies.
  TkXDockView* view = FViews[pvOption];
  if (view == nullptr || FDrpPenMtd == nullptr) return;
  const bool T = freeTransformRuns();
  const bool E = FWindow != nullptr && TDrawWindowAccess::tools(*FWindow).hasTextEditor();
  const TPaintParam& a = alias();
  // Comes before the layout call below, which reads the pane's width.
  fitTransformPaneSize(T);
  // During a free transform its own frame is the one option frame left visible; otherwise all of
  // them are hidden.
  for (QWidget* f : optionFrames()) f->setVisible(T && f == FFrameOptFreeTransform);
  for (QWidget* w : oldTransformRows()) {
    w->setVisible(T);
    w->setEnabled(T);
  }
  layoutOldOptionView(view);
  // Passing the drop-down as sender makes the name travel from the settings into the edit, not the
  // other way.
  ToolNameChange(FDrpPenMtd);
  QWidget* newButton = Control(QStringLiteral("FBtnToolNew"));
  QWidget* delButton = Control(QStringLiteral("FBtnToolDel"));
  newButton->setEnabled(FDrpPenMtd->CanPutItem(-1));
  delButton->setEnabled(FDrpPenMtd->CanDeleteItem(FDrpPenMtd->GetSelectIndex()));

  // Brush controls need both a finished transform and no text editor. The name edit is hidden only
  // by a transform.
  const bool on = !T && !E;
  const auto show = [this](const char* name, bool visible) {
    if (QWidget* w = Control(QString::fromLatin1(name))) w->setVisible(visible);
  };
  const bool dens = on && a.supports(ppDensity);
  for (const char* n : {"EdtOptDens", "FLblOptDens", "StaticOptDens"}) show(n, dens);
  TPaintMode pm = pmPencil6;
  // The smoothing row is limited to painting modes of level pl5.
  const bool level5 = toolDetailToPaintMode(pm, FToolMode) && getPaintLevel(pm) == pl5;
  show("FLblSmoothLevel", on && level5);
  show("EdtSmoothLevel", on && level5);
  EdtToolName->setVisible(!T);
  EdtToolName->setEnabled(!T && a.supports(ppItemName));
  for (const char* n : {"FBtnToolNew", "FBtnToolDel", "FDrpPenMtd", "FDrpSubMode", "FDrpAirMap",
                        "FBtnPresDens", "FBtnToolSave"})
    show(n, on);
  FDrpPenMtd->setVisible(on);
  // Also enabled for brushes that have no maps but a smooth edge, since the drop-down edits that
  // flag too.
  FDrpAirMap->setEnabled(a.SupportAirMaps() != pamtNo || a.supports(ppSmoothEdge));
  // With automatic saving a change is stored as it is made, so the save button is disabled.
  Control(QStringLiteral("FBtnToolSave"))->setEnabled(!appProfile().DrawToolAutoSave);
  show("FBtnToolAA", on && a.supports(ppDigitize));
  FAspRot->setVisible(on && a.supports(ppRadius));
  // isVisible is false also when a parent is hidden, and FAspRotDrawPreview would then draw
  // nothing.
  if (FAspRot->isVisible()) FAspRot->update();
  FPrsGam->setVisible(on && a.supports(ppPrsGamma));
  for (const char* n : {"FLblBrushSpace", "EdtBrushSpace", "StaticBrushSpace"})
    show(n, on && a.supports(ppSpace));
  const std::array<TPaintParamType, 3> effects{ppEffect1, ppEffect2, ppEffect3};
  for (Integer i = 0; i < 3; ++i) {
    // The index runs from 0 for the settings, while the control names count from 1.
    const QByteArray lbl = "FLblBrushEfct" + QByteArray::number(i + 1);
    const QByteArray edt = "EdtBrushEfct" + QByteArray::number(i + 1);
    const bool visible = on && a.supports(effects[std::size_t(i)]);
    show(lbl.constData(), visible);
    show(edt.constData(), visible);
    // Keeps the text before the first bar: "A|B" gives "A", and a hint without a bar stays whole.
    const QString hint = QString::fromStdString(a.GetEffectHint(i)).section(u'|', 0, 0);
    // The cast holds because the three effect rows carry a glyph number in kOldRows and so were
    // made as glyph labels.
    auto* label = static_cast<ui::TkXGlyphLabel*>(Control(QString::fromLatin1(lbl)));
    label->SetGlyphType(ui::ToolDetailToGlyphType(FToolMode));
    label->setToolTip(hint);
    Control(QString::fromLatin1(edt))->setToolTip(hint);
  }
  for (const char* n : {"FLblNibMinRad", "EdtNibMinRad", "StaticNibMinRad"})
    show(n, on && a.supports(ppMinRadius));
  show("FBtnPresSize", on && a.supports(ppPrsRadius));
  // The label and unit serve both size edits, so either support is enough; the edits themselves
  // exclude each other by the shape image.
  const bool radiusRow = on && (a.supports(ppRadius) || a.supports(ppShapeImage));
  show("FLblNibRadius", radiusRow);
  show("LblNibRadius", radiusRow);
  show("EdtNibRadius", on && a.supports(ppRadius) && !a.hasShapeImage());
  show("EdtNibShpScl", on && a.supports(ppShapeImage) && a.hasShapeImage());
  // The unit follows the edit on show: percent for an image scale, pixels for a radius.
  static_cast<QLabel*>(Control(QStringLiteral("LblNibRadius")))
      ->setText(a.hasShapeImage() ? QStringLiteral("%") : QStringLiteral("px"));
  view->SetPopupMenu(Menu(QStringLiteral("PopOption")));
  view->SetCaption(T ? QStringLiteral("自由変形")
                     : QString::fromStdString(getToolDetailName(FToolMode)));
}

// ---- The old-style controls' handlers

void TToolForm::FAspRotDrawPreview() {
  if (FAspRot == nullptr || FDrpPenMtd == nullptr || !FAspRot->isVisible()) return;
  // During playback the preview shows the played settings instead of the working ones.
  const TPaintParam& shown = FIsPlay ? FPlayParam : alias();
  const Single scale = FPreview != nullptr ? FPreview->DisplayScale() : 1;
  ui::DrawShape(shown, FAspRot->Preview(), FAspRot->BodyHeavy(), FAspRot->BodyLight(),
                FAspRot->Gradient(), scale);
}

// Takes a change from an old-style control into the working settings, finding the source by its
// address. Outside the old view, or for a tool that does not paint, it passes the sender on to
// BrushOptionChange.
void TToolForm::PaintParamChange(const void* Sender) {
  TPaintMode pm = pmPencil6;
  if (!FUseOldOptionView || !toolDetailToPaintMode(pm, FToolMode)) {
    BrushOptionChange(Sender);
    return;
  }
  // Playback and nested calls end here. The branches below set other controls, whose reports come
  // back to this method while the flag is held.
  if (FIsPlay || FPalStat.Has(psPaintParamChange) || FDrpPenMtd == nullptr || FAspRot == nullptr)
    return;
  // The first tells whether a value really differed, the second whether that difference may be
  // saved automatically. Both are declared outside the block because the closing step refers to
  // them.
  bool changed = false, counts = true;
  {
    TPaletteGuard guard(FPalStat, psPaintParamChange);
    // Destroyed before the guard, so the nib selection is cleared and the brush saved while the
    // flag still blocks reports. Controls that alter the nib's shape clear the selection; density
    // or spacing do not.
    TOldViewClosing closing{[&] {
      if (Sender == FAspRot || Sender == FDrpAirMap || Sender == &NumNibRadius ||
          Sender == &NumNibShpScl || Sender == &NumNibMinRad || Sender == FBtnToolAA)
        clearNibSelection(FLstPenNib);
      // Forgotten for any sender that gets this far, not just the nib controls.
      FOldNibIndex = -1;
      if (appProfile().DrawToolAutoSave && changed && counts) FDrpPenMtd->SaveAlias();
    }};
    TPaintParam& a = alias();
    const auto write = [&](TPaintParamType kind, Single value, bool differs) {
      // The call stands left of the or, so the write still happens when an earlier one has already
      // set changed.
      changed = writeAliasParam(kind, value, differs) || changed;
    };
    const auto writeFlag = [&](TPaintParamType kind, bool value, bool differs) {
      changed = writeAliasParam(kind, value, differs) || changed;
    };
    if (Sender == &NumToolDens) {
      const Single v = NumToolDens.Value();
      // Percent is stored as a fraction, 50 as 0.5. The comparison multiplies the stored value
      // just as readOldOptionControls does, so a number merely loaded does not look edited through
      // rounding.
      write(ppDensity, v / 100, a.FDensity * 100 != v);
      // A density set while the tool is being switched is not a reason to save the brush.
      counts = !FPalStat.Has(psToolModeUpdate);
    } else if (Sender == FDrpPenMtd) {
      // Another brush was picked, so the settings flow outwards into the controls and nothing is
      // written.
      readOldOptionControls();
    } else if (Sender == FAspRot) {
      // The nib control's size means an image scale when the brush has a shape image and a radius
      // when it has none.
      if (a.hasShapeImage()) {
        write(ppShapeImage, FAspRot->ShapeScale() / 100,
              a.FShapeScale * 100 != FAspRot->ShapeScale());
      } else {
        write(ppRadius, FAspRot->Radius(), a.GetRadius() != FAspRot->Radius());
      }
      write(ppMinRadius, FAspRot->MinRadius() / 100, a.FMinRadius * 100 != FAspRot->MinRadius());
      // The control counts aspect the other way round: 30 there is stored as 0.7.
      write(ppAspect, (100 - FAspRot->Aspect()) / 100, 100 - a.FAspect * 100 != FAspRot->Aspect());
      write(ppRotation, FAspRot->Rotation(), a.FRotation != FAspRot->Rotation());
      // Keeps the numeric rows in step with the nib control.
      NumNibRadius.SetValue(FAspRot->Radius());
      NumNibShpScl.SetValue(FAspRot->ShapeScale());
      NumNibMinRad.SetValue(FAspRot->MinRadius());
      UpdateGhostSize();
    } else if (Sender == FDrpAirMap) {
      const TPaintAirMap map = FDrpAirMap->AirMap();
      const Single flat = FDrpAirMap->Flat() / 100, add = FDrpAirMap->Add() / 100;
      switch (a.SupportAirMaps()) {
        case pamt2:
          // Compared before the new map is written, because a refers to the working settings.
          changed = a.FAirMap != map;
          FDrpPenMtd->SetAliasParam(ppAirMap, map);
          break;
        case pamt4: {
          changed = a.FAirMap != map || a.FFlat != flat || a.FAdd != add;
          // The nib control has its own copy of these two values. If it is out of date it gets the
          // full set; if not, a changed map needs just a repaint.
          const bool shape =
              FAspRot->Flat() != FDrpAirMap->Flat() || FAspRot->Add() != FDrpAirMap->Add();
          FDrpPenMtd->SetAliasParam(ppAirMap, map);
          FDrpPenMtd->SetAliasParam(ppFlat, flat);
          FDrpPenMtd->SetAliasParam(ppAdd, add);
          if (shape) {
            FAspRot->SetParams(a.GetRadius(), a.FMinRadius * 100, 100 - a.FAspect * 100,
                               a.FRotation, FDrpAirMap->Flat(), FDrpAirMap->Add(), !a.FDigitize);
          } else if (changed) {
            FAspRot->update();
          }
          break;
        }
        case pamtNo:
          if (a.supports(ppSmoothEdge)) {
            // Any choice other than flat switches the smooth edge on, and choosing counts as a
            // change without a comparison.
            FDrpPenMtd->SetAliasParam(ppSmoothEdge, map != pamFlat);
            changed = true;
          }
          break;
      }
    } else if (Sender == &NumBrushSpace) {
      write(ppSpace, NumBrushSpace.Value() / 100, a.FSpace * 100 != NumBrushSpace.Value());
    } else if (Sender == &NumBrushEfct1) {
      write(ppEffect1, NumBrushEfct1.Value(), a.FEffect1 != NumBrushEfct1.Value());
    } else if (Sender == &NumBrushEfct2) {
      write(ppEffect2, NumBrushEfct2.Value(), a.FEffect2 != NumBrushEfct2.Value());
    } else if (Sender == &NumBrushEfct3) {
      write(ppEffect3, NumBrushEfct3.Value(), a.FEffect3 != NumBrushEfct3.Value());
    } else if (Sender == FPrsGam) {
      write(ppPrsGamma, FPrsGam->Gamma(), a.FPrsGamma != FPrsGam->Gamma());
    } else if (Sender == &NumNibRadius) {
      // The radius number has no effect on a brush with a shape image, whose size comes from the
      // scale.
      if (!a.hasShapeImage()) {
        write(ppRadius, NumNibRadius.Value(), a.GetRadius() != NumNibRadius.Value());
        FAspRot->SetRadius(NumNibRadius.Value());
        UpdateGhostSize();
      }
    } else if (Sender == &NumNibShpScl) {
      if (a.hasShapeImage()) {
        write(ppShapeImage, NumNibShpScl.Value() / 100,
              a.FShapeScale * 100 != NumNibShpScl.Value());
        FAspRot->SetShapeScale(NumNibShpScl.Value());
        UpdateGhostSize();
      }
    } else if (Sender == &NumNibMinRad) {
      write(ppMinRadius, NumNibMinRad.Value() / 100, a.FMinRadius * 100 != NumNibMinRad.Value());
      FAspRot->SetMinRadius(NumNibMinRad.Value());
    } else if (Sender == FBtnPresDens) {
      writeFlag(ppPrsDensity, FBtnPresDens->Down(), a.FPrsDensity != FBtnPresDens->Down());
    } else if (Sender == FBtnPresSize) {
      writeFlag(ppPrsRadius, FBtnPresSize->Down(), a.FPrsRadius != FBtnPresSize->Down());
    } else if (Sender == FBtnToolAA) {
      // Inverted as in readOldOptionControls: button down means not digitized.
      writeFlag(ppDigitize, !FBtnToolAA->Down(), a.FDigitize != !FBtnToolAA->Down());
      FAspRot->SetAntiAlias(FBtnToolAA->Down());
    } else if (Sender == &NumSmoothLevel) {
      // The stored level is converted to Single so that both sides compare as the same type.
      write(ppSmoothLevel, NumSmoothLevel.Value(),
            Single(a.FSmoothLevel) != NumSmoothLevel.Value());
    }
  }
  // Stands after the block because the flag has to be released first: SwitchOptionView returns at
  // once while it is held.
  UpdateOptionView(true);
  DispatchPaintParam();
}

// Works in both directions. Typed text goes into the settings if the brush supports a name and the
// text differs; with the drop-down as sender the stored name goes into the edit.
void TToolForm::ToolNameChange(const void* Sender) {
  if (EdtToolName == nullptr || FDrpPenMtd == nullptr) return;
  TPaletteGuard guard(FPalStat, psToolNameUpdate);
  // Setting the text below can report a change back here; the flag is then already held and the
  // inner call stops.
  if (!guard.Entered()) return;
  const TPaintParam& a = alias();
  if (Sender == EdtToolName && FDrpPenMtd->isVisible()) {
    const std::string name = EdtToolName->text().toStdString();
    if (a.supports(ppItemName) && name != a.FItemName) {
      FDrpPenMtd->SetAliasParam(ppItemName, name);
      if (appProfile().DrawToolAutoSave) FDrpPenMtd->SaveAlias();
    }
  } else if (Sender == FDrpPenMtd) {
    EdtToolName->setText(QString::fromStdString(a.FItemName));
  }
}

void TToolForm::ToolAntiAliasChange(const void* Sender) {
  // For these three tools the button's change is not written to the brush settings.
  if (FToolMode == tdSeedEraser || FToolMode == tdSeedFill || FToolMode == tdMagicWand) return;
  PaintParamChange(Sender);
}

void TToolForm::FDrpSubModeChange(const void*) {
  // A report that comes while the tool mode is being updated is not a user's choice and must not
  // overwrite the sub mode.
  if (FPalStat.Has(psToolModeUpdate) || FDrpSubMode == nullptr) return;
  TPaletteGuard guard(FPalStat, psToolModeUpdate);
  FToolSubMode = subPaintModeToToolSubKind(FDrpSubMode->SubPaintMode());
  // The window's controls are refreshed after the sub mode is stored and while the flag is still
  // held.
  if (FWindow != nullptr) FWindow->input().UpdateControls();
}

}  // namespace vg
