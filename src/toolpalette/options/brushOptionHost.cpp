/*
 * Stacks the option frames as collapsible panels in a scroll area, below a fixed strip with the
 * nib and preview and a bar with the save button and tool name. The event handlers must be
 * assigned before init, which copies them into the frames. On a mode change, initView lets the
 * frames lay themselves out, takes over their heights and restacks the panels; setParam then fills
 * the controls from the settings. Collapsed states are read from the application profile at
 * construction and written back on each toggle.
 */
#include "toolpalette/options/brushOptionHost.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include "profile/appProfile.h"
#include "ui/aspectRotation.h"
#include "ui/glyphManager.h"
#include "ui/imageButtons.h"
#include "ui/labelEdit.h"
#include "ui/pressureGamma.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// TCategoryPanel

TCategoryPanel::TCategoryPanel(QWidget* parent, const QString& caption, QWidget* frame)
    : QWidget(parent), FHeader(new QToolButton(this)), FFrame(frame) {
  FHeader->setText(caption);
  FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FHeader->setArrowType(Qt::DownArrow);
  FHeader->setAutoRaise(true);
  FHeader->setCheckable(true);
  FHeader->setChecked(true);
  // The panel becomes the frame's parent and so deletes it. Qt hides a widget when its parent
  // changes, so the show() below is needed; without it getOptHeight would see a hidden frame and
  // return 0.
  frame->setParent(this);
  frame->move(0, kHeaderHeight);
  frame->show();
  // clicked comes from the user and not from setChecked, so calling SetCollapsed in code never
  // runs OnToggle. The state is flipped first, so the handler already sees the new one.
  connect(FHeader, &QToolButton::clicked, this, [this] {
    SetCollapsed(!FCollapsed);
    if (OnToggle) OnToggle(this);
  });
  relayout();
}

void TCategoryPanel::SetCollapsed(bool collapsed) {
  FCollapsed = collapsed;
  FHeader->setChecked(!collapsed);
  FHeader->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
  relayout();
}

void TCategoryPanel::SetPanelHeight(Integer h) {
  FPanelHeight = h;
  relayout();
}

void TCategoryPanel::relayout() {
  const Integer w = width() > 0 ? width() : 210;
  FHeader->setGeometry(0, 0, w, kHeaderHeight);
  // A collapsed panel clips its frame to nothing; the frame keeps its own visibility.
  FFrame->setGeometry(0, kHeaderHeight, w, std::max(FPanelHeight, 1));
  // FPanelHeight is kept while collapsed, so opening restores it: a height of 40 gives the header
  // plus 40 when open and the header alone when collapsed.
  resize(w, kHeaderHeight + (FCollapsed ? 0 : FPanelHeight));
}

// ---------------------------------------------------------------------------------------
// TFrameOptBrushUtil

namespace {

// Returns a reference into the profile, so the same lookup serves for reading and for storing. The
// distribution case leaves the switch and shares the final return, which gives every path a valid
// reference.
bool& collapsedField(TBrushOptionPanel p) {
  CAppProfile& prof = appProfile();
  switch (p) {
    case bopBrush:
      return prof.OptBrushCollapsed;
    case bopStrokeMethod:
      return prof.OptStrokeMethodCollapsed;
    case bopStroke:
      return prof.OptStrokeCollapsed;
    case bopGamma:
      return prof.OptGammaCollapsed;
    case bopDistribute:
      break;
  }
  return prof.OptDistributeCollapsed;
}

constexpr Integer kImageHeight = 90, kBarHeight = 22;

}  // namespace

TFrameOptBrushUtil::TFrameOptBrushUtil(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FFrameOptBrush"));
  FrameOptBrushImage = new TFrameOptBrushImage(this);
  FBar = new QWidget(this);
  FBar->setObjectName(QStringLiteral("Panel1"));
  FBtnToolSave = new ui::TkXGlyphButton(FBar);
  FBtnToolSave->setObjectName(QStringLiteral("FBtnToolSave"));
  FBtnToolSave->SetGlyphType(ui::zgSave);
  FBtnToolSave->setToolTip(QStringLiteral("設定を保存"));
  FBtnToolSave->setGeometry(2, 3, 18, 16);
  FLblToolName = new QLabel(FBar);
  FLblToolName->setObjectName(QStringLiteral("lblToolName"));
  FLblToolName->setGeometry(24, 2, 180, 18);

  FGroup = new QScrollArea(this);
  FGroup->setObjectName(QStringLiteral("CategoryPanelGroupBrush"));
  FGroup->setFrameShape(QFrame::NoFrame);
  FGroup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Created without a parent because setWidget hands it to the scroll area, which then owns it. As
  // it is not resizable by the area, its size is whatever relayoutGroup sets.
  FGroupBody = new QWidget();
  FGroup->setWidget(FGroupBody);
  FGroup->setWidgetResizable(false);
  FGroup->viewport()->installEventFilter(this);

  FrameOptBrush = new TFrameOptBrush(FGroupBody);
  FrameOptStrokeMethod = new TFrameOptStrokeMethod(FGroupBody);
  FrameOptStroke = new TFrameOptStroke(FGroupBody);
  FrameOptGamma = new TFrameOptGamma(FGroupBody);
  FrameOptDistribute = new TFrameOptDistribute(FGroupBody);
  static constexpr const char* kPanelNames[5] = {"CategoryPanelBrush", "CategoryPanelStrokeMethod",
                                                 "CategoryPanelStroke", "CategoryPanelGamma",
                                                 "CategoryPanelDistribute"};
  const QString captions[5] = {QStringLiteral("ブラシ設定"), QStringLiteral("描画方法"),
                               QStringLiteral("ストローク設定"), QStringLiteral("筆圧"),
                               QStringLiteral("濃度分布")};
  QWidget* frames[5] = {FrameOptBrush, FrameOptStrokeMethod, FrameOptStroke, FrameOptGamma,
                        FrameOptDistribute};
  // Names, captions and frames are all indexed by TBrushOptionPanel, so the arrays must follow the
  // order of that enum.
  for (Integer i = 0; i < 5; ++i) {
    auto* panel = new TCategoryPanel(FGroupBody, captions[i], frames[i]);
    panel->setObjectName(QString::fromLatin1(kPanelNames[i]));
    const auto p = TBrushOptionPanel(i);
    panel->OnToggle = [this, p](TCategoryPanel*) { panelToggled(p); };
    FPanels[size_t(i)] = panel;
  }
  // updatePanelHeight passes over the stroke method, whose height is a constant 40, so it is set
  // once here. This has to wait until the panel exists and has shown its frame.
  FPanels[bopStrokeMethod]->SetPanelHeight(FrameOptStrokeMethod->getOptHeight());
  for (Integer i = 0; i < 5; ++i) {
    const auto p = TBrushOptionPanel(i);
    updatePanelHeight(p);
    FPanels[p]->SetCollapsed(collapsedField(p));
  }
  resize(210, 400);
  // Qt holds back the resize event of a widget that is not yet visible, so the first stacking is
  // done explicitly.
  relayoutGroup();
}

void TFrameOptBrushUtil::init() {
  if (FOnToolSave) {
    // The handler is copied into the button, so assigning another FOnToolSave later has no effect
    // until init runs again. The same goes for the copies of FOnChange below.
    auto save = FOnToolSave;
    FBtnToolSave->SetOnClick([save](ui::TItemPicker*) { save(); });
  }
  FrameOptBrushImage->FOnChange = FOnChange;
  FrameOptBrushImage->FOnAspRotShowPopup = FOnAspRotShowPopup;
  FrameOptBrushImage->init();
  FrameOptBrush->SetOnChange(FOnChange);
  FrameOptStrokeMethod->SetOnChange(FOnChange);
  FrameOptStroke->SetOnChange(FOnChange);
  FrameOptGamma->SetOnChange(FOnChange);
  FrameOptDistribute->SetOnChange(FOnChange);
}

void TFrameOptBrushUtil::updatePanelHeight(TBrushOptionPanel p) {
  const TOptionFrame* frames[5] = {FrameOptBrush, FrameOptStrokeMethod, FrameOptStroke,
                                   FrameOptGamma, FrameOptDistribute};
  if (p == bopStrokeMethod) return;
  FPanels[p]->SetPanelHeight(frames[p]->getOptHeight());
}

void TFrameOptBrushUtil::panelToggled(TBrushOptionPanel p) {
  // A panel being opened takes its frame's current height before the restacking below, which moves
  // the panels under it.
  if (!FPanels[p]->Collapsed()) updatePanelHeight(p);
  collapsedField(p) = FPanels[p]->Collapsed();
  relayoutGroup();
}

void TFrameOptBrushUtil::initView(TPaintMode pm, TToolSubKind sk, const TPaintParam& param) {
  // Restacking changes the height of the scrolled body and can shift the scroll bar, so the
  // position is remembered here and put back at the end.
  const Integer scroll = FGroup->verticalScrollBar()->value();
  FrameOptBrushImage->changePaintMode(pm);
  FBtnToolSave->setEnabled(!appProfile().DrawToolAutoSave);
  FLblToolName->setText(QString::fromStdString(param.FItemName));
  FPaintMode = pm;
  FrameOptBrush->initView(pm, param);
  // Each height is read right after its frame's initView, since it depends on the rows that call
  // has just shown or hidden.
  updatePanelHeight(bopBrush);
  // Pressing the button is reported through FOnChange, so listeners can be called in the middle of
  // this method.
  FrameOptStrokeMethod->setSubmode(sk);
  FrameOptStroke->initView(pm);
  updatePanelHeight(bopStroke);
  FrameOptDistribute->initView(pm, param);
  updatePanelHeight(bopDistribute);
  // Four panels are hidden and then shown again as the mode allows: brush and pressure in every
  // mode, stroke and distribution only in modes after pmDodge3. The stroke method panel is left as
  // it was.
  FPanels[bopBrush]->hide();
  FPanels[bopStroke]->hide();
  FPanels[bopGamma]->hide();
  FPanels[bopDistribute]->hide();
  if (TFrameOptDistribute::canShow(pm)) FPanels[bopDistribute]->show();
  FPanels[bopGamma]->show();
  if (TFrameOptStroke::canShow(pm)) FPanels[bopStroke]->show();
  FPanels[bopBrush]->show();
  relayoutGroup();
  FGroup->verticalScrollBar()->setValue(scroll);
}

void TFrameOptBrushUtil::setParam(TPaintParam& param, bool updatePreview, bool updateShapeImage) {
  // Should one of the setters below lead back here through a change handler, the nested call
  // returns at once and the outer one finishes filling the controls.
  if (FUpdate) return;
  struct Lower {
    bool& flag;
    ~Lower() { flag = false; }
  } lower{FUpdate};
  FUpdate = true;
  FrameOptBrushImage->setShapeImage(param, updatePreview, updateShapeImage);
  TFrameOptBrush& b = *FrameOptBrush;
  b.Size().num->SetValue(param.GetDiameter());
  // Fractions in the settings become percentages in the rows: a minimum radius of 0.25 is shown as
  // 25. Density, spacing and the flat part are scaled alike, while the effect values go in
  // unchanged.
  b.MinSize().num->SetValue(param.FMinRadius * 100);
  b.Density().num->SetValue(param.FDensity * 100);
  b.Spacing().num->SetValue(param.FSpace * 100);
  b.Mixing().num->SetValue(param.FEffect2);
  b.EffectDistance().num->SetValue(param.FEffect3);
  // Blur strength and exposure both show FEffect1; no mode shows the two rows together.
  b.BlurStrength().num->SetValue(param.FEffect1);
  b.Exposure().num->SetValue(param.FEffect1);
  FrameOptStroke->SmoothLevel().num->SetValue(Single(param.FSmoothLevel));
  // The setting is stored the other way round: FDigitize true means the anti-aliasing box is
  // unchecked.
  FrameOptStroke->chkAntiAlias->setChecked(!param.FDigitize);
  FrameOptGamma->Gamma().num->SetValue(param.FPrsGamma);
  FrameOptGamma->chkDens->setChecked(param.FPrsDensity);
  FrameOptGamma->chkSize->setChecked(param.FPrsRadius);
  FrameOptDistribute->Flat().num->SetValue(param.FFlat * 100);
}

void TFrameOptBrushUtil::setToolName(const QString& name) { FLblToolName->setText(name); }

void TFrameOptBrushUtil::relayoutGroup() {
  const Integer w = FGroup->viewport()->width() > 0 ? FGroup->viewport()->width() : width();
  Integer y = 0;
  for (TCategoryPanel* p : FPanels) {
    if (p->isHidden()) continue;
    p->resize(w, p->height());
    // Setting the state it already has makes the panel lay out its header and frame for the new
    // width. It must come before height() is added to y.
    p->SetCollapsed(p->Collapsed());
    p->move(0, y);
    y += p->height();
  }
  // The summed height of the panels that are not hidden becomes the scroll range.
  FGroupBody->resize(w, y);
}

void TFrameOptBrushUtil::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FrameOptBrushImage->setGeometry(0, 0, width(), kImageHeight);
  FBar->setGeometry(0, kImageHeight, width(), kBarHeight);
  // The label starts at x 24, so this leaves 2 free at the right: a width of 210 gives 184, ending
  // at 208.
  FLblToolName->resize(std::max(width() - 26, 10), 18);
  // The strip and bar take 90 + 22 = 112, so a height of 400 leaves 288 for the group; a smaller
  // widget than 112 gives it 0 and not a negative height.
  FGroup->setGeometry(0, kImageHeight + kBarHeight, width(),
                      std::max(height() - kImageHeight - kBarHeight, 0));
  relayoutGroup();
}

// The wheel over the group: a number field being edited keeps it; over the drawing window it
// goes there; otherwise the group scrolls.
bool TFrameOptBrushUtil::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FGroup->viewport() && event->type() == QEvent::Wheel) {
    // Returning true ends the event here, so the group does not scroll under a focused number
    // field.
    if (dynamic_cast<ui::TCaptureNumEdit*>(QApplication::focusWidget()) != nullptr) return true;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (FWheelTarget) {
      const QPoint global = wheel->globalPosition().toPoint();
      if (QWidget* target = FWheelTarget(global)) {
        // A wheel event carries a position local to its receiver, so a copy is made with the point
        // mapped into the target; everything else is passed on unchanged. sendEvent delivers it
        // before returning and takes no ownership, so a local object is enough.
        QWheelEvent copy(target->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                         wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted());
        QApplication::sendEvent(target, &copy);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vg
