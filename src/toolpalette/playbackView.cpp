// The palette's playback display: while the attached window replays recorded events the option
// pane shows the event frame with the replayed colours and brush setting, read-only, the
// progress and the play, step and stop buttons; the tools that would paint are disabled and
// the hand tool (or zoom) is selected. Also the playback menu and the event log's menu.
#include <QAction>
#include <QMenu>
#include <QMouseEvent>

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

namespace vg {

namespace {

// The tool buttons that would change the picture: disabled during playback.
constexpr TToolKind kPaintingTools[] = {
    tkPencil,       tkEraser, tkWaterColor, tkAirBrush,  tkBlurFinger, tkBurnDodge, tkFillFigure,
    tkFillGradient, tkSelect, tkMagicWand,  tkLayerMove, tkText,       tkTrim,      tkSpuit};

// The speed items with the wait each stores and the highest stored wait each stands for.
struct SWaitItem {
  const char* name;
  Integer wait;
  Integer upTo;
};
constexpr SWaitItem kWaitItems[] = {{"MenuWait0", 0, 0},   {"MenuWait1", 1, 1},
                                    {"MenuWait2", 4, 4},   {"MenuWait3", 8, 8},
                                    {"MenuWait4", 16, 16}, {"MenuWait5", 32, 0x7FFFFFFF}};

// Hands a press of the left button on the watched widget to a handler.
class TPressWatcher final : public QObject {
 public:
  TPressWatcher(QObject* parent, std::function<void()> onPress)
      : QObject(parent), FOnPress(std::move(onPress)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      FOnPress();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> FOnPress;
};

TEventPlayback* playbackOf(TDrawWindow* w) {
  return w != nullptr && w->m_eventPlaying ? TEventPlayback::of(*w) : nullptr;
}

}  // namespace

Integer eventWaitItem(Integer wait) {
  for (Integer i = 0; i < Integer(std::size(kWaitItems)); ++i)
    if (wait <= kWaitItems[i].upTo) return i;
  return Integer(std::size(kWaitItems)) - 1;
}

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

void TToolForm::SetPlayMode(bool IsPlay) {
  if (IsPlay == FIsPlay) return;
  TPaletteGuard guard(FPalStat, psPlayModeUpdate);
  FIsPlay = IsPlay;
  FLastPlayTool[!IsPlay] = FLastTool[ssNib];
  SelectToolKind(FLastPlayTool[IsPlay], false);
  for (TToolKind k : kPaintingTools)
    if (ui::TkXGlyphButton* b = ToolButton(k)) b->setEnabled(!IsPlay);
  // The controls that would change a layer or a ruler are read-only during playback.
  for (const char* n : {"FDrpLyrMode", "FLblLyrDens", "FBtnPrtLyrA", "FBtnClipping", "FBtnLock",
                        "FBtnRulerDisp", "FBtnRulerSnap", "FBtnRuler", "FBtnRulerFloor",
                        "FBtnRulerWall1", "FBtnRulerWall2", "FBtnRulerDel"}) {
    if (auto* p = dynamic_cast<ui::TItemPicker*>(Control(QString::fromLatin1(n))))
      p->SetReadOnly(IsPlay);
    else if (QWidget* w = Control(QString::fromLatin1(n)))
      w->setEnabled(!IsPlay);
  }
  // The event log takes the replayed events.
  if (IsPlay && FLstEvent != nullptr) FLstEvent->SetCanAppend(true);
  TkXDockView* view = FViews[pvOption];
  if (!IsPlay || view == nullptr || FFrameOptEvent == nullptr) return;
  for (QWidget* f : optionFrames())
    if (f != nullptr) f->hide();
  FFrameOptEvent->setGeometry(0, 0, 260, 420);
  FFrameOptEvent->show();
  const TEventPlayback* playback = FWindow != nullptr ? TEventPlayback::of(*FWindow) : nullptr;
  FFrameOptEvent->setEventType(playback != nullptr ? playback->eventType : evtZVS);
  if (FLastPlayTool[1] != tkGrabber && FLastPlayTool[1] != tkZoom) {
    FLastPlayTool[1] = tkGrabber;
    SelectToolKind(tkGrabber, false);
  }
  if (FGrbCtrl != nullptr) FGrbCtrl->hide();
  view->SetCaption(
      QStringLiteral("%1 - %2").arg(QString::fromUtf8("イベント"), QString::fromUtf8("再生")));
  view->SetPopupMenu(Menu(QStringLiteral("PopEvent")));
  UpdateEventView();
  if (!FPalStat.Has(psChangeOptionViewSize)) {
    FPalStat.Include(psChangeOptionViewSize);
    FOptionWidth = view->width();
    FOptionHeight = view->height();
    SetOptionViewSize(260, 420, true);
  }
}

void TToolForm::UpdateEventView() {
  if (FFrameOptEvent == nullptr) return;
  FFrameOptEvent->initView(FPlayParam);
  FFrameOptEvent->updateParam(FPlayParam);
}

void TToolForm::UpdateEventParam(bool) {
  if (FFrameOptEvent == nullptr) return;
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  if (!guard.Entered()) return;
  FFrameOptEvent->updateParam(FPlayParam);
}

void TToolForm::showPlaySwitches(bool AUseGrad, bool AUseTone) {
  if (FFrameOptEvent == nullptr) return;
  FFrameOptEvent->chkGradation->setChecked(AUseGrad);
  FFrameOptEvent->chkTone->setChecked(AUseTone);
}

void TToolForm::SetPlayStroke(const TStroke* AStroke) {
  if (AStroke == nullptr || FWindow == nullptr || FWindow->Paper() == nullptr) return;
  const ePaintLevel level = FWindow->Paper()->getActPaintLevel();
  if (level != PAINT_LEVEL_kX1 && level != PAINT_LEVEL_kX2) return;
  if (!FPlayParam.Read(AStroke)) return;
  showPlaySwitches(AStroke->isGradationON(), AStroke->isScreenToneON());
  UpdateEventView();
}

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

void TToolForm::SetPlayColor(Cardinal AForeground, Cardinal ABackground) {
  if (FFrameOptEvent != nullptr) FFrameOptEvent->setPlayColor(AForeground, ABackground);
}

void TToolForm::SetPlayProgress(Integer APosition, Integer AMax, Cardinal ATime) {
  if (FFrameOptEvent != nullptr)
    FFrameOptEvent->FPlayProgress->SetPositions(APosition, AMax, ATime);
}

void TToolForm::showPlayPaused(bool APaused) {
  if (FFrameOptEvent != nullptr)
    FFrameOptEvent->FBtnPlay->SetGlyphType(APaused ? ui::zgPlay : ui::zgPause);
}

void TToolForm::appendEventItem(TEventCode ACode) {
  if (FLstEvent != nullptr) FLstEvent->AppendItem(ACode);
}

void TToolForm::FPlayProgressMouseDown() {
  if (FFrameOptEvent == nullptr) return;
  ui::TGraphicProgressBar* bar = FFrameOptEvent->FPlayProgress;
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

void TToolForm::FBtnEventClick(const void* Sender) {
  TEventPlayback* playback = playbackOf(FWindow);
  if (playback == nullptr || FFrameOptEvent == nullptr) return;
  if (Sender == FFrameOptEvent->FBtnPlay) {
    playback->pauseEventPlay(!playback->isEventPlayPaused());
  } else if (Sender == FFrameOptEvent->FBtnStop) {
    playback->requestEventStop();
  } else if (Sender == FFrameOptEvent->FBtnStep) {
    playback->stepEventPlay();
  }
}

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
    runHostAction("ActEventStep");
  } else if (name == QLatin1String("MenuStop")) {
    playback->requestEventStop();
  }
}

void TToolForm::PopLogPopup() {
  MenuItem(QStringLiteral("MenuClearLog"))
      ->setEnabled(FLstEvent != nullptr && FLstEvent->GetItemCount() > 0);
}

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
