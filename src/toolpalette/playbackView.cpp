// The palette's playback display: while the attached window replays recorded events the option
// pane shows the event frame with the replayed colours and brush setting, read-only, the
// progress and the play, step and stop buttons; the tools that would paint are disabled and
// the hand tool (or zoom) is selected. Also the playback menu and the event log's menu.
#include <QAction>
#include <QMenu>
#include <QLabel>
#include <QMouseEvent>

#include <array>

#include "brush/stroke.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventListView.h"
#include "drawwindow/eventPlayback.h"
#include "toolpalette/options/eventFrame.h"
#include "toolpalette/paletteDialogs.h"
#include "toolpalette/toolForm.h"
#include "ui/grabberControl.h"
#include "ui/colorCell.h"
#include "ui/graphicProgressBar.h"
#include "ui/imageButtons.h"
#include "ui/airMapDropDown.h"
#include "ui/aspectRotation.h"
#include "ui/glyphLabel.h"
#include "ui/graphicLabel.h"
#include "ui/numPopup.h"
#include "ui/pressureGamma.h"

namespace vg {

namespace {

// The tool buttons that would change the picture: disabled during playback.
constexpr TToolKind kPaintingTools[] = {
    tkPencil,       tkEraser, tkWaterColor, tkAirBrush,  tkBlurFinger, tkBurnDodge, tkFillFigure,
    tkFillGradient, tkSelect, tkMagicWand,  tkLayerMove, tkText,       tkTrim,      tkSpuit};

// The speed items with the wait each stores and the highest stored wait each stands for.
struct SWaitItem {
  // Object name of the menu action; MenuEventClick finds the clicked speed by comparing against
  // it.
  const char* name;
  Integer wait;
  // Inclusive upper bound, so a stored wait that equals none of the item values still falls on an
  // item.
  Integer upTo;
};
// The rows must stay in ascending order of upTo, because eventWaitItem takes the first row that
// fits. The last bound is the largest 32-bit value and catches any long wait.
constexpr SWaitItem kWaitItems[] = {{"MenuWait0", 0, 0},   {"MenuWait1", 1, 1},
                                    {"MenuWait2", 4, 4},   {"MenuWait3", 8, 8},
                                    {"MenuWait4", 16, 16}, {"MenuWait5", 32, 0x7FFFFFFF}};

// Hands a press of the left button on the watched widget to a handler.
class TPressWatcher final : public QObject {
 public:
  TPressWatcher(QObject* parent, std::function<void()> onPress)
      : QObject(parent), FOnPress(std::move(onPress)) {}
  // The press is reported and then passed on through the base class, which does not consume it, so
  // the watched widget still handles the press itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      FOnPress();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> FOnPress;
};

// Gives the playback only while the window is marked as playing. The buttons and the popup menu go
// through here, so they treat a window that is not replaying like no window at all.
TEventPlayback* playbackOf(TDrawWindow* w) {
  return w != nullptr && w->m_eventPlaying ? TEventPlayback::of(*w) : nullptr;
}

// A control of the old-style view made read-only (pickers, labels, the nib control, the
// pressure curve and the number fields keep showing their values) or editable again.
void setControlReadOnly(QWidget* w, bool on) {
  // A null widget fails each cast in the chain and is ignored, so callers can pass the result of a
  // name lookup unchecked. A widget of a type not listed here is left as it is.
  if (auto* p = dynamic_cast<ui::TItemPicker*>(w)) {
    p->SetReadOnly(on);
  } else if (auto* l = dynamic_cast<ui::TkXGlyphLabel*>(w)) {
    l->SetReadOnly(on);
  } else if (auto* g = dynamic_cast<ui::TGraphicLabel*>(w)) {
    g->SetReadOnly(on);
  } else if (auto* a = dynamic_cast<ui::TAspectRotation*>(w)) {
    a->SetReadOnly(on);
  } else if (auto* c = dynamic_cast<ui::TPressureGamma*>(w)) {
    c->SetReadOnly(on);
  } else if (auto* e = dynamic_cast<ui::TCustomNumPopupButton*>(w)) {
    e->SetReadOnly(on);
  }
}

}  // namespace

// Returns the index of the first speed item whose upper bound is not below the wait. A stored wait
// of 3 passes the bounds 0 and 1 and stops at 4, giving index 2; a wait of 100 reaches the last
// item, index 5.
Integer eventWaitItem(Integer wait) {
  for (Integer i = 0; i < Integer(std::size(kWaitItems)); ++i)
    if (wait <= kWaitItems[i].upTo) return i;
  return Integer(std::size(kWaitItems)) - 1;
}

// Builds the event frame hidden and wires its buttons and both menus. The frame is the context
// object of the menu connections, so they end when it is destroyed and the lambdas no longer run.
void TToolForm::createEventFrame(TkXDockView* view) {
  FFrameOptEvent = new TFrameOptEvent(view);
  FFrameOptEvent->hide();
  FFrameOptEvent->FPlayProgress->installEventFilter(
      new TPressWatcher(FFrameOptEvent, [this] { FPlayProgressMouseDown(); }));
  for (ui::TkXGlyphButton* b :
       {FFrameOptEvent->FBtnPlay, FFrameOptEvent->FBtnStep, FFrameOptEvent->FBtnStop})
    b->SetOnClick([this](ui::TItemPicker* s) { FBtnEventClick(s); });
  QMenu* pop = Menu(QStringLiteral("PopEvent"));
  QObject::connect(pop, &QMenu::aboutToShow, FFrameOptEvent, [this] { PopEventPopup(); });
  for (const char* n : {"MenuPause", "MenuStep", "MenuStop"}) {
    QAction* a = MenuItem(QString::fromLatin1(n));
    QObject::connect(a, &QAction::triggered, FFrameOptEvent, [this, a] { MenuEventClick(a); });
  }
  // Qt flips the tick of a checkable action on each click; PopEventPopup sets it from the real
  // pause state before the menu is shown again.
  MenuItem(QStringLiteral("MenuPause"))->setCheckable(true);
  for (const SWaitItem& i : kWaitItems) {
    QAction* a = MenuItem(QString::fromLatin1(i.name));
    a->setCheckable(true);
    QObject::connect(a, &QAction::triggered, FFrameOptEvent, [this, a] { MenuEventClick(a); });
  }
  QMenu* log = Menu(QStringLiteral("PopLog"));
  QObject::connect(log, &QMenu::aboutToShow, FFrameOptEvent, [this] { PopLogPopup(); });
  for (const char* n : {"MenuClearLog", "MenuLogCapacity"}) {
    QAction* a = MenuItem(QString::fromLatin1(n));
    QObject::connect(a, &QAction::triggered, FFrameOptEvent, [this, a] { MenuLogClick(a); });
  }
}

// Switches the palette into or out of playback. Both directions swap the selected tool and set the
// enabled and read-only states; the rest, which fills the option pane, runs on entry alone. A call
// with the current mode returns at once, since repeating the swap would overwrite the remembered
// tools.
void TToolForm::SetPlayMode(bool IsPlay) {
  if (IsPlay == FIsPlay) return;
  TPaletteGuard guard(FPalStat, psPlayModeUpdate);
  FIsPlay = IsPlay;
  // Index 0 holds the tool of normal work and index 1 that of playback. On entry the current tool
  // goes to index 0 and index 1 is selected; on leaving it is the reverse, so each mode gets its
  // own last tool back.
  FLastPlayTool[!IsPlay] = FLastTool[ssNib];
  SelectToolKind(FLastPlayTool[IsPlay], false);
  for (TToolKind k : kPaintingTools)
    if (ui::TkXGlyphButton* b = ToolButton(k)) b->setEnabled(!IsPlay);
  // The controls that would change a layer or a ruler are read-only during playback.
  for (const char* n : {"FDrpLyrMode", "FLblLyrDens", "FBtnPrtLyrA", "FBtnClipping", "FBtnLock",
                        "FBtnRulerDisp", "FBtnRulerSnap", "FBtnRuler", "FBtnRulerFloor",
                        "FBtnRulerWall1", "FBtnRulerWall2", "FBtnRulerDel"}) {
    // Item pickers have a read-only state that keeps them enabled; any other kind of widget is
    // disabled instead.
    if (auto* p = dynamic_cast<ui::TItemPicker*>(Control(QString::fromLatin1(n))))
      p->SetReadOnly(IsPlay);
    else if (QWidget* w = Control(QString::fromLatin1(n)))
      w->setEnabled(!IsPlay);
  }
  // The old-style view's brush controls show the replayed brush read-only.
  for (const char* n :
       {"FLblOptDens",   "FLblBrushSpace", "FLblBrushEfct1",  "FLblBrushEfct2", "FLblBrushEfct3",
        "FLblNibRadius", "FLblNibMinRad",  "FLblSmoothLevel", "FAspRot",        "FDrpAirMap",
        "FPrsGam",       "FBtnPresDens",   "FBtnPresSize",    "FBtnToolAA",     "EdtOptDens",
        "EdtBrushSpace", "EdtBrushEfct1",  "EdtBrushEfct2",   "EdtBrushEfct3",  "EdtNibRadius",
        "EdtNibShpScl",  "EdtNibMinRad"})
    setControlReadOnly(Control(QString::fromLatin1(n)), IsPlay);
  // On leaving playback the condition is false, so this also hides the row again.
  for (QWidget* w : oldPlaybackRow()) w->setVisible(IsPlay && FUseOldOptionView);
  // The event log takes the replayed events.
  if (IsPlay && FLstEvent != nullptr) FLstEvent->SetCanAppend(true);
  TkXDockView* view = FViews[pvOption];
  // Leaving playback ends here. Entry also stops here when the option pane or the event frame has
  // not been created, with the tools already switched.
  if (!IsPlay || view == nullptr || FFrameOptEvent == nullptr) return;
  for (QWidget* f : optionFrames())
    if (f != nullptr) f->hide();
  if (FUseOldOptionView) {
    showOldPlayLayout();
  } else {
    FFrameOptEvent->setGeometry(0, 0, 260, 420);
    FFrameOptEvent->show();
    FFrameOptEvent->setEventType(playedEventType());
  }
  // The tool remembered for playback may be one that paints, so anything but hand or zoom is
  // replaced by the hand. Writing it back to index 1 keeps the memory in step with the selection.
  if (FLastPlayTool[1] != tkGrabber && FLastPlayTool[1] != tkZoom) {
    FLastPlayTool[1] = tkGrabber;
    SelectToolKind(tkGrabber, false);
  }
  if (FGrbCtrl != nullptr) FGrbCtrl->hide();
  view->SetCaption(
      QStringLiteral("%1 - %2").arg(QString::fromUtf8("イベント"), QString::fromUtf8("再生")));
  view->SetPopupMenu(Menu(QStringLiteral("PopEvent")));
  UpdateEventView();
  // The fixed size belongs to the event frame; the old-style layout keeps the size the pane
  // already has.
  if (!FUseOldOptionView) fixPlayPaneSize();
}

// Saves the pane's size and sets it to the 260 by 420 of the event frame. The
// psChangeOptionViewSize flag means that a saved size is waiting to be restored; without that test
// a second call would save 260 by 420 over the user's own size.
void TToolForm::fixPlayPaneSize() {
  TkXDockView* view = FViews[pvOption];
  if (view == nullptr || FPalStat.Has(psChangeOptionViewSize)) return;
  FPalStat.Include(psChangeOptionViewSize);
  FOptionWidth = view->width();
  FOptionHeight = view->height();
  SetOptionViewSize(260, 420, true);
}

// Without a window or a playback the answer is evtZVS, the same value for which showOldPlayLayout
// enables the play and step buttons.
eEventType TToolForm::playedEventType() const {
  const TEventPlayback* playback = FWindow != nullptr ? TEventPlayback::of(*FWindow) : nullptr;
  return playback != nullptr ? playback->eventType : evtZVS;
}

// ---- The old-style playback layout: the playback row on the option pane itself

void TToolForm::createOldPlaybackRow(TkXDockView* view) {
  // The controls are registered by name, and the other methods reach most of them through Control
  // with the same strings. Renaming one here means changing oldPlaybackRow and the lookups below
  // as well.
  FPlayCell = new ui::TTwinColorCell(view);
  addControl("FPlayCell", FPlayCell);
  FPlayCell->setGeometry(2, 2, 32, 32);
  FPlayCell->setEnabled(false);
  auto* brush = glyphButton(view, "FBtnPlayBrush", ui::zgPencil5, QString());
  brush->SetGroupIndex(324);
  brush->SetDown(true);
  brush->SetReadOnly(true);
  brush->setGeometry(88, 36, 32, 26);
  auto* lock = new ui::TkXGlyphLabel(view);
  lock->SetGlyphType(ui::zgEventLock);
  addControl("FLblLock", lock);
  lock->setGeometry(0, 146, 18, 16);
  lock->setEnabled(false);
  const std::pair<const char*, Integer> buttons[] = {
      {"FBtnPlay", ui::zgPause}, {"FBtnStep", ui::zgStep}, {"FBtnStop", ui::zgStop}};
  // The three buttons start at 152, 172 and 192; each is 18 wide, which leaves a gap of 2. The
  // progress bar runs from 20 to 150 and so ends 2 before the first button.
  Integer x = 152;
  for (const auto& [name, glyph] : buttons) {
    auto* b = glyphButton(view, name, glyph, QString());
    b->setGeometry(x, 146, 18, 16);
    b->SetOnClick([this](ui::TItemPicker* s) { FBtnEventClick(s); });
    x += 20;
  }
  FPlayProgress = new ui::TGraphicProgressBar(view);
  addControl("FPlayProgress", FPlayProgress);
  FPlayProgress->setGeometry(20, 145, 130, 17);
  FPlayProgress->installEventFilter(
      new TPressWatcher(FPlayProgress, [this] { FPlayProgressMouseDown(); }));
  auto* grad = glyphButton(view, "FBtnUseGrad", ui::zgGradNone, QString());
  grad->SetPickerType(ui::ipIconDrop);
  grad->setGeometry(36, 2, 24, 16);
  auto* tone = glyphButton(view, "FBtnUseTone", ui::zgToneNone, QString());
  tone->SetPickerType(ui::ipIconDrop);
  tone->setGeometry(36, 18, 24, 16);
  // The row stays hidden until playback is shown in the old-style layout.
  for (QWidget* w : oldPlaybackRow()) w->hide();
}

// Collects the playback controls that exist at the moment of the call. Names that are not found
// are skipped, so the list holds no null pointers and callers can show or hide its entries
// directly.
std::vector<QWidget*> TToolForm::oldPlaybackRow() const {
  std::vector<QWidget*> out;
  for (const char* n : {"FPlayCell", "FBtnPlayBrush", "FLblLock", "FBtnPlay", "FBtnStep",
                        "FBtnStop", "FPlayProgress", "FBtnUseGrad", "FBtnUseTone"}) {
    if (QWidget* w = Control(QString::fromLatin1(n))) out.push_back(w);
  }
  return out;
}

// Puts the playback row on the option pane and sets its buttons for the event being played. A
// non-null FPlayProgress stands for the whole row having been built, which is why the lookups
// below are used unchecked. The event frame must exist too; both callers test it first.
void TToolForm::showOldPlayLayout() {
  TkXDockView* view = FViews[pvOption];
  if (view == nullptr || FPlayProgress == nullptr) return;
  FFrameOptEvent->hide();
  for (QWidget* w : oldPlaybackRow()) w->show();
  const eEventType et = playedEventType();
  auto* play = static_cast<ui::TkXGlyphButton*>(Control(QStringLiteral("FBtnPlay")));
  play->SetGlyphType(ui::zgPause);
  play->setEnabled(et == evtZVS);
  Control(QStringLiteral("FBtnStep"))->setEnabled(et == evtZVS);
  const TEventPlayback* playback = FWindow != nullptr ? TEventPlayback::of(*FWindow) : nullptr;
  // The lock mark lights up for an evtDUD event, and for any other event while the playback
  // reports it as protected.
  Control(QStringLiteral("FLblLock"))
      ->setEnabled(et == evtDUD || (playback != nullptr && playback->isEventProtected()));
  FOptionViewVisible = true;
  FOldOptionViewVisible = true;
  for (const char* n : {"FDrpPenMtd", "FDrpSubMode", "FBtnToolSave", "FBtnToolNew", "FBtnToolDel",
                        "EdtToolName", "FLblSmoothLevel", "EdtSmoothLevel"})
    if (QWidget* w = Control(QString::fromLatin1(n))) w->hide();
  layoutOldOptionView(view);
}

// Playback shown in the other layout: the progress, its text and the play glyph go along.
void TToolForm::switchPlayLayout(bool AUseOld) {
  TkXDockView* view = FViews[pvOption];
  if (view == nullptr || FPlayProgress == nullptr || FFrameOptEvent == nullptr) return;
  ui::TGraphicProgressBar* from = AUseOld ? FFrameOptEvent->FPlayProgress : FPlayProgress;
  ui::TGraphicProgressBar* to = AUseOld ? FPlayProgress : FFrameOptEvent->FPlayProgress;
  auto* oldPlay = static_cast<ui::TkXGlyphButton*>(Control(QStringLiteral("FBtnPlay")));
  ui::TkXGlyphButton* fromPlay = AUseOld ? FFrameOptEvent->FBtnPlay : oldPlay;
  ui::TkXGlyphButton* toPlay = AUseOld ? oldPlay : FFrameOptEvent->FBtnPlay;
  // The glyph has to be read before the layouts change, because showOldPlayLayout resets its play
  // button to the pause glyph. It is written to the new button at the very end, so a paused
  // playback still shows the play glyph after the switch.
  const ui::TkXGlyphType glyph = fromPlay->GlyphType();
  to->SetPositions(from->Position(), from->PositionMax(), from->StartTime());
  to->SetTextType(from->TextType());
  for (QWidget* f : optionFrames()) f->hide();
  if (AUseOld) {
    // The old-style layout gets back the size saved by fixPlayPaneSize. Clearing the flag lets the
    // next switch to the event frame save the size afresh.
    if (FPalStat.Has(psChangeOptionViewSize)) {
      SetOptionViewSize(FOptionWidth, FOptionHeight, false);
      FPalStat.Exclude(psChangeOptionViewSize);
    }
    showOldPlayLayout();
  } else {
    for (QWidget* w : oldPlaybackRow()) w->hide();
    for (QWidget* w : oldOptionControls()) w->hide();
    FFrameOptEvent->setGeometry(0, 0, 260, 420);
    FFrameOptEvent->show();
    FFrameOptEvent->setEventType(playedEventType());
    fixPlayPaneSize();
  }
  UpdateEventView();
  toPlay->SetGlyphType(glyph);
}

// Fits the option pane to the replayed brush in FPlayParam: first which controls are visible or
// enabled, then their values. In the old-style view each control depends on whether the brush
// supports its parameter; otherwise the event frame does both steps itself.
void TToolForm::UpdateEventView() {
  if (FUseOldOptionView && FAspRot != nullptr) {
    const TPaintParam& p = FPlayParam;
    const auto show = [this](std::initializer_list<const char*> names, bool visible) {
      for (const char* n : names)
        if (QWidget* w = Control(QString::fromLatin1(n))) w->setVisible(visible);
    };
    FAspRot->show();
    FAspRot->SetSupportAspect(p.supports(ppAspect));
    FAspRot->SetSupportDrop(false);
    FDrpAirMap->show();
    FDrpAirMap->SetAirMapType(p.SupportAirMaps());
    show({"FLblOptDens", "EdtOptDens", "StaticOptDens"}, p.supports(ppDensity));
    show({"FLblBrushSpace", "EdtBrushSpace", "StaticBrushSpace"}, p.supports(ppSpace));
    const auto glyph = ui::PaintModeToGlyphType(p.mode());
    static_cast<ui::TkXGlyphButton*>(Control(QStringLiteral("FBtnPlayBrush")))->SetGlyphType(glyph);
    const std::array<TPaintParamType, 3> effects{ppEffect1, ppEffect2, ppEffect3};
    for (Integer i = 0; i < 3; ++i) {
      // The names count from 1 while the index counts from 0: i = 0 gives FLblBrushEfct1 and
      // EdtBrushEfct1, paired with ppEffect1.
      const QByteArray lbl = "FLblBrushEfct" + QByteArray::number(i + 1);
      const QByteArray edt = "EdtBrushEfct" + QByteArray::number(i + 1);
      static_cast<ui::TkXGlyphLabel*>(Control(QString::fromLatin1(lbl)))->SetGlyphType(glyph);
      show({lbl.constData(), edt.constData()}, p.supports(effects[std::size_t(i)]));
    }
    FPrsGam->setVisible(p.supports(ppPrsGamma));
    FBtnPresDens->setVisible(p.supports(ppPrsDensity));
    FBtnPresSize->setVisible(p.supports(ppPrsRadius));
    // At most one of the two is true, so the scale field and the radius field never show together.
    // With a shape image the nib is given in percent; without one, a brush that supports a radius
    // shows it in px. If neither holds, the label and both fields are hidden.
    const bool image = p.supports(ppShapeImage) && p.hasShapeImage();
    const bool radius = !image && p.supports(ppRadius);
    show({"FLblNibRadius", "LblNibRadius"}, image || radius);
    show({"EdtNibShpScl"}, image);
    show({"EdtNibRadius"}, radius);
    static_cast<QLabel*>(Control(QStringLiteral("LblNibRadius")))
        ->setText(image ? QStringLiteral("%") : QStringLiteral("px"));
    show({"FLblNibMinRad", "EdtNibMinRad", "StaticNibMinRad"}, p.supports(ppMinRadius));
    // The drop-down stays visible for any brush and is merely disabled when there is neither an
    // air map nor a smooth edge to show.
    FDrpAirMap->setEnabled(p.supports(ppAirMap) || p.supports(ppSmoothEdge));
    FBtnToolAA->setVisible(p.supports(ppDigitize));
    UpdateEventParam(true);
    return;
  }
  if (FFrameOptEvent == nullptr) return;
  FFrameOptEvent->initView(FPlayParam);
  FFrameOptEvent->updateParam(FPlayParam);
}

// Copies the values of FPlayParam into the controls without changing which of them are visible. If
// the guard cannot enter psOptionUpdate the call returns at once, so an update that triggers
// another does not run inside itself. The argument is ignored.
void TToolForm::UpdateEventParam(bool) {
  if (FFrameOptEvent == nullptr) return;
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  if (!guard.Entered()) return;
  if (FUseOldOptionView && FAspRot != nullptr) {
    // The controls' reports write nothing while playback shows (FIsPlay).
    const TPaintParam& p = FPlayParam;
    const TPaintAirMapType maps = p.SupportAirMaps();
    // A brush with two or four maps shows its own map. One that has a smooth edge instead shows
    // that switch as a map, circle for on and flat for off. For other brushes the previous map
    // stays selected.
    if (maps == pamt2 || maps == pamt4) {
      FDrpAirMap->SetAirMap(p.FAirMap);
    } else if (p.supports(ppSmoothEdge)) {
      FDrpAirMap->SetAirMap(p.FSmoothEdge ? pamCircle : pamFlat);
    }
    // Values multiplied by 100 are kept as fractions and shown in percent, so a density of 0.5
    // appears as 50. The radius and the three effects go in unscaled.
    FDrpAirMap->SetFlat(p.FFlat * 100);
    FDrpAirMap->SetAdd(p.FAdd * 100);
    NumToolDens.SetValue(p.FDensity * 100);
    if (p.hasShapeImage()) {
      NumNibShpScl.SetValue(p.shapeImageScale() * 100);
    } else {
      NumNibRadius.SetValue(p.GetRadius());
    }
    FAspRot->SetParams(p, true);
    NumNibMinRad.SetValue(p.FMinRadius * 100);
    NumBrushSpace.SetValue(p.FSpace * 100);
    NumBrushEfct1.SetValue(p.FEffect1);
    NumBrushEfct2.SetValue(p.FEffect2);
    NumBrushEfct3.SetValue(p.FEffect3);
    FPrsGam->SetGamma(p.FPrsGamma);
    FBtnPresDens->SetDown(p.FPrsDensity);
    FBtnPresSize->SetDown(p.FPrsRadius);
    // The button is the inverse of the parameter: it is down while FDigitize is off.
    FBtnToolAA->SetDown(!p.FDigitize);
    return;
  }
  FFrameOptEvent->updateParam(FPlayParam);
}

// Shows whether the replayed stroke uses gradation and screen tone, as glyphs in the old-style row
// or as check boxes in the event frame. The layout that is not in use is left unchanged.
void TToolForm::showPlaySwitches(bool AUseGrad, bool AUseTone) {
  if (FUseOldOptionView && FPlayProgress != nullptr) {
    static_cast<ui::TkXGlyphButton*>(Control(QStringLiteral("FBtnUseGrad")))
        ->SetGlyphType(AUseGrad ? ui::zgGradUse : ui::zgGradUnUse);
    static_cast<ui::TkXGlyphButton*>(Control(QStringLiteral("FBtnUseTone")))
        ->SetGlyphType(AUseTone ? ui::zgToneUse : ui::zgToneUnUse);
    return;
  }
  if (FFrameOptEvent == nullptr) return;
  FFrameOptEvent->chkGradation->setChecked(AUseGrad);
  FFrameOptEvent->chkTone->setChecked(AUseTone);
}

// Takes the brush of a replayed stroke into FPlayParam and refreshes the pane. Strokes are ignored
// unless the paper's active paint level is kX1 or kX2, and a failed read returns before any
// control is touched.
void TToolForm::SetPlayStroke(const TStroke* AStroke) {
  if (AStroke == nullptr || FWindow == nullptr || FWindow->Paper() == nullptr) return;
  const ePaintLevel level = FWindow->Paper()->getActPaintLevel();
  if (level != PAINT_LEVEL_kX1 && level != PAINT_LEVEL_kX2) return;
  if (!FPlayParam.Read(AStroke)) return;
  showPlaySwitches(AStroke->isGradationON(), AStroke->isScreenToneON());
  UpdateEventView();
}

// Does the same from the separate parts of a pen setting, for which no stroke, window or paint
// level is needed.
void TToolForm::SetPlayPenMtd(const CGradeMapObj& map, const CPenShapeObj* shape,
                              const SPenRenderAttr& attr, const SStrokeParam& prm, bool useGrad,
                              bool useTone) {
  const SPenRenderAttr a = attr;
  const SStrokeParam p = prm;
  // The nib is only read.
  if (!FPlayParam.Read(&map, const_cast<CPenShapeObj*>(shape), a, p)) return;
  showPlaySwitches(useGrad, useTone);
  UpdateEventView();
}

// Both layouts receive the colours whenever they exist, so switchPlayLayout has no colours to
// carry over.
void TToolForm::SetPlayColor(Cardinal AForeground, Cardinal ABackground) {
  if (FFrameOptEvent != nullptr) FFrameOptEvent->setPlayColor(AForeground, ABackground);
  if (FPlayCell != nullptr) {
    // The alpha byte is forced to opaque, whatever the caller passed: 0x00112233 becomes
    // 0xFF112233.
    FPlayCell->SetForegroundColor(
        ui::Color32ToPickerValue(ui::TColor32::fromBgra(AForeground | 0xFF000000u)));
    FPlayCell->SetBackgroundColor(
        ui::Color32ToPickerValue(ui::TColor32::fromBgra(ABackground | 0xFF000000u)));
  }
}

// Feeds the bar of the layout in use and leaves the other one behind; switchPlayLayout copies
// position, maximum and start time across when the layout changes.
void TToolForm::SetPlayProgress(Integer APosition, Integer AMax, Cardinal ATime) {
  if (FUseOldOptionView && FPlayProgress != nullptr) {
    FPlayProgress->SetPositions(APosition, AMax, ATime);
  } else if (FFrameOptEvent != nullptr) {
    FFrameOptEvent->FPlayProgress->SetPositions(APosition, AMax, ATime);
  }
}

// The glyph names what a click will do next, not the current state: play while paused, pause while
// running.
void TToolForm::showPlayPaused(bool APaused) {
  const ui::TkXGlyphType glyph = APaused ? ui::zgPlay : ui::zgPause;
  if (FUseOldOptionView && FPlayProgress != nullptr) {
    static_cast<ui::TkXGlyphButton*>(Control(QStringLiteral("FBtnPlay")))->SetGlyphType(glyph);
  } else if (FFrameOptEvent != nullptr) {
    FFrameOptEvent->FBtnPlay->SetGlyphType(glyph);
  }
}

void TToolForm::appendEventItem(TEventCode ACode) {
  if (FLstEvent != nullptr) FLstEvent->AppendItem(ACode);
}

// Each press moves the bar's text one step on: percent, position, past time and back to percent.
// Rest time also goes back to percent, but this cycle never selects it.
void TToolForm::FPlayProgressMouseDown() {
  if (FFrameOptEvent == nullptr) return;
  ui::TGraphicProgressBar* bar =
      FUseOldOptionView && FPlayProgress != nullptr ? FPlayProgress : FFrameOptEvent->FPlayProgress;
  switch (bar->TextType()) {
    case ui::gpbPercent:
      bar->SetTextType(ui::gpbPosition);
      break;
    case ui::gpbPosition:
      bar->SetTextType(ui::gpbPastTime);
      break;
    case ui::gpbPastTime:
    case ui::gpbRestTime:
      bar->SetTextType(ui::gpbPercent);
      break;
  }
}

// Serves the buttons of both layouts by comparing the sender's address with the frame's button and
// with the named one in the old-style row. Clicks have no effect unless the window is replaying.
void TToolForm::FBtnEventClick(const void* Sender) {
  TEventPlayback* playback = playbackOf(FWindow);
  if (playback == nullptr || FFrameOptEvent == nullptr) return;
  const auto is = [this, Sender](QWidget* frameButton, const char* oldButton) {
    return Sender == frameButton || Sender == Control(QString::fromLatin1(oldButton));
  };
  if (is(FFrameOptEvent->FBtnPlay, "FBtnPlay")) {
    playback->pauseEventPlay(!playback->isEventPlayPaused());
  } else if (is(FFrameOptEvent->FBtnStop, "FBtnStop")) {
    playback->requestEventStop();
  } else if (is(FFrameOptEvent->FBtnStep, "FBtnStep")) {
    playback->stepEventPlay();
  }
}

// Brings the menu up to date just before it opens. The playing flag comes first in each condition,
// so a null playback is not dereferenced. A stored wait of 10 ticks the item for 16, the first
// whose bound covers it.
void TToolForm::PopEventPopup() {
  TEventPlayback* playback = playbackOf(FWindow);
  const bool playing = playback != nullptr;
  QAction* pause = MenuItem(QStringLiteral("MenuPause"));
  pause->setEnabled(playing && playback->supportEventPlayPause());
  pause->setChecked(playing && playback->isEventPlayPaused());
  MenuItem(QStringLiteral("MenuStep"))->setEnabled(playing);
  MenuItem(QStringLiteral("MenuStop"))->setEnabled(playing);
  const Integer checked = eventWaitItem(appProfile().eventWait);
  for (Integer i = 0; i < Integer(std::size(kWaitItems)); ++i)
    MenuItem(QString::fromLatin1(kWaitItems[i].name))->setChecked(i == checked);
}

// Speed items are handled before the playback is looked up, so the speed can be chosen and stored
// even when nothing is playing. The remaining commands need a playback.
void TToolForm::MenuEventClick(const QAction* Sender) {
  const QString name = Sender->objectName();
  for (const SWaitItem& i : kWaitItems) {
    if (name == QLatin1String(i.name)) {
      appProfile().eventWait = i.wait;
      return;
    }
  }
  TEventPlayback* playback = FWindow != nullptr ? TEventPlayback::of(*FWindow) : nullptr;
  if (playback == nullptr) return;
  if (name == QLatin1String("MenuPause")) {
    playback->pauseEventPlay(!playback->isEventPlayPaused());
  } else if (name == QLatin1String("MenuStep")) {
    // Unlike the step button, which calls the playback directly, the menu item goes through the
    // host's action.
    runHostAction("ActEventStep");
  } else if (name == QLatin1String("MenuStop")) {
    playback->requestEventStop();
  }
}

void TToolForm::PopLogPopup() {
  MenuItem(QStringLiteral("MenuClearLog"))
      ->setEnabled(FLstEvent != nullptr && FLstEvent->GetItemCount() > 0);
}

// The dialog starts from the current capacity, and cancelling it leaves both the list and the
// profile alone. The profile takes the capacity read back from the list rather than the number
// typed, so the two agree.
void TToolForm::MenuLogClick(const QAction* Sender) {
  if (FLstEvent == nullptr) return;
  if (Sender->objectName() == QLatin1String("MenuClearLog")) {
    FLstEvent->Clear();
  } else if (Sender->objectName() == QLatin1String("MenuLogCapacity")) {
    Integer count = FLstEvent->Capacity();
    if (!execLogCountDialog(count)) return;
    FLstEvent->SetCapacity(count);
    appProfile().EventCapacity = FLstEvent->Capacity();
  }
}

}  // namespace vg
