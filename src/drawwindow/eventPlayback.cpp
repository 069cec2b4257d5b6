/*
 * Drives the replay of an event file in a drawing window, from opening to the return to recording.
 * openZVS sets up an empty paper with its player; each playEventZVS call then passes the pacing
 * gate, plays one event and hands the changes to the view and the IReplayHost. A status of epsEnd
 * or epsError leads to endReplay, which gathers the report and puts the paper back into recording.
 * The steps share FWindow's m_eventPlaying and _insideEventPlay flags and the m_eventStop request,
 * which a step consumes once it is past the gate.
 */
#include "drawwindow/eventPlayback.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/MyStream.h"
#include "core/bmpFile.h"
#include "drawwindow/drawWindow.h"
#include "files/pngSavePool.h"
#include "events/eventCodeNames.h"
#include "events/eventData.h"
#include "events/packetTable.h"
#include "events/paperRecorder.h"
#include "files/imageFile.h"

namespace vg {

namespace fs = std::filesystem;

namespace {

std::string utf8(std::u16string_view s) {
  return QString::fromUtf16(s.data(), s.size()).toStdString();
}

}  // namespace

Cardinal IReplayHost::timeGetTime() const {
  using namespace std::chrono;
  return Cardinal(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ---------------------------------------------------------------------------------------
// Helpers

Integer renderStartCode(eEvStartStat stat) {
  return stat == ersErrProtected ? 11 : stat == ersErrHasImage ? 12 : 10;
}

Integer indexImageSlot(Cardinal position, Cardinal total) {
  if (total == 0) return -1;
  // The 64-bit product keeps large counts from overflowing. With total 100, position 8 gives 0 - 1
  // = -1, position 9 gives slot 0 and position 99 slot 9. Short streams skip slots: with total 3,
  // positions 0, 1 and 2 give 2, 5 and 9.
  const std::int64_t v = (std::int64_t(position) + 1) * 100 / (std::int64_t(total) * 10) - 1;
  return v > 9 ? 9 : Integer(v);
}

sSize indexImageSize(sSize paper) {
  const Integer w = paper.x > 0 ? paper.x : 1, h = paper.y > 0 ? paper.y : 1;
  // 1920 x 1080 gives 96 x 54; 10000 x 50 would give a height of 0, which max raises to 1.
  if (w >= h) return {96, std::max<Integer>(1, Integer(std::int64_t(h) * 96 / w))};
  return {std::max<Integer>(1, Integer(std::int64_t(w) * 96 / h)), 96};
}

std::vector<Byte> renderStatisticsText(const std::array<Cardinal, ecCount>& counts) {
  std::vector<Byte> out;
  for (Integer c = 0; c < ecCount; ++c) {
    if (counts[std::size_t(c)] == 0) continue;
    char num[16];
    std::snprintf(num, sizeof num, "%d", Integer(counts[std::size_t(c)]));
    const std::string line =
        std::string(getEventCodeReportName(TEventCode(c))) + "\t" + num + "\r\n";
    for (const char16_t ch : QString::fromStdString(line).toStdU16String()) {
      out.push_back(Byte(ch & 0xFF));
      out.push_back(Byte(ch >> 8));
    }
  }
  return out;
}

std::string folderOfFile(const std::string& path) {
  const std::string f = fs::path(path).parent_path().string();
  return f.empty() ? std::string(".") : f;
}

// ---------------------------------------------------------------------------------------
// The player's host: repaints while a step runs.

class TEventPlayback::PlayerHost : public IEventPlayHost {
 public:
  explicit PlayerHost(TEventPlayback& owner) : FOwner(owner) {}
  void updateView(const sBox& box) override { FOwner.updatePlayView(&box); }

 private:
  TEventPlayback& FOwner;
};

// The legacy interpreter's window: recomposited boxes shown at once, the palette's size.
class TEventPlayback::LegacyView : public ILegacyPlayView {
 public:
  explicit LegacyView(TEventPlayback& owner) : FOwner(owner) {}
  void showPaperBox(const sBox& box) override { FOwner.updatePlayView(&box); }
  void SetDisplaySize(Integer w, Integer h) override {
    FOwner.FHost.SetDisplaySize(&FOwner.FWindow, w, h);
  }

 private:
  TEventPlayback& FOwner;
};

// ---------------------------------------------------------------------------------------
// Life

ILegacyPlayView* TEventPlayback::legacyPlayView() const { return FLegacyView.get(); }

TEventPlayback::TEventPlayback(TDrawWindow& window, IReplayHost& host)
    : QObject(&window),
      FWindow(window),
      FHost(host),
      FPlayerHost(std::make_unique<PlayerHost>(*this)),
      FLegacyView(std::make_unique<LegacyView>(*this)) {
  // of() finds the object by this name, so both strings must stay the same.
  setObjectName(QStringLiteral("vgEventPlayback"));
}

// The window is being destroyed when its children go: nothing of it is touched here (its
// document, and with it the player holding our host, is gone already).
TEventPlayback::~TEventPlayback() = default;

TEventPlayback* TEventPlayback::of(const TDrawWindow& window) {
  return window.findChild<TEventPlayback*>(QStringLiteral("vgEventPlayback"),
                                           Qt::FindDirectChildrenOnly);
}

TEventPlayback& TEventPlayback::attach(TDrawWindow& window, IReplayHost& host) {
  // An existing replay keeps the host it was made with; the host argument counts only for a new
  // one, which the window owns as its QObject parent.
  if (TEventPlayback* p = of(window)) return *p;
  return *new TEventPlayback(window, host);
}

TPaper* TEventPlayback::paper() const { return FWindow.Paper(); }

// ---------------------------------------------------------------------------------------
// Queries

bool TEventPlayback::isEventProtected() const {
  return paper() != nullptr && paper()->LockedMode();
}

bool TEventPlayback::isEventPlayPaused() const {
  if (!FWindow.m_eventPlaying || paper() == nullptr) return false;
  const CEventPlayer* p = eventPlayerOf(*paper());
  return p != nullptr && p->isPlayPaused();
}

Single TEventPlayback::getEventPlayProgress() const {
  if (eventType == evtDUD) return EventPacket.Progress();
  if (paper() == nullptr) return 0;
  const CEventPlayer* p = eventPlayerOf(*paper());
  return p != nullptr ? p->getPlayProgress() : 0;
}

// With eventWait 20 and m_eventThen 1000, time 1019 waits and time 1020 goes, making 1020 the new
// start. The start moves to the actual time, so a late step is not made up for by faster ones. A
// legacy replay uses 8 in place of the setting, but a setting below 1 still turns the gate off for
// it.
bool TEventPlayback::checkEventPlayWait(Cardinal time) {
  Integer w = FHost.replaySettings().eventWait;
  if (w < 1) return false;
  if (eventType == evtDUD) w = 8;
  if (Cardinal(m_eventThen + Cardinal(w)) > time) return true;
  m_eventThen = time;
  return false;
}

// ---------------------------------------------------------------------------------------
// Opening

bool TEventPlayback::openZVS(const std::string& fname) {
  const SReplaySettings s = FHost.replaySettings();
  // Stays ersErrOther when no empty paper can be made, so both failures leave through the same
  // branch, before eventPath, eventType or m_eventPlaying change.
  eEvStartStat res = ersErrOther;
  if (FWindow.CreateEmptyPaper()) res = paper()->StartEventPlaying(fname);
  if (res != ersOK) {
    if (s.renderMode || s.viewerMode) {
      FHost.renderQuit(fname, renderStartCode(res));
    } else {
      FHost.showWarning(utf8(CEventPlayer::getStartStatText(res)));
    }
    return false;
  }
  eventPath = fname;
  eventType = evtZVS;
  paper()->setFilename(getBareFileName(fname));
  FWindow.m_eventPlaying = true;
  // The gate counts from here, so with a wait set the first step is held back for the full
  // interval.
  m_eventThen = FHost.timeGetTime();
  if (CEventPlayer* p = eventPlayerOf(*paper())) p->host = FPlayerHost.get();

  FWindow.MoveToCenter();
  if (!FWindow.isMaximized()) FWindow.formSizeCorrect(true, false);
  FWindow.ZoomAuto(false, false, true);
  FWindow.initScrollPos();
  const sRect r = paper()->LastUpdateRect();
  FWindow.StartMergeThread(&r, true, false);
  // endReplay sets the smoothing again from useZoomAntialias.
  if (s.PlayAntiOff) FWindow.switchSmoothZoom(false);
  FWindow.updateCaption(false);
  paper()->dispatchDefaultGradType();
  std::string ext;
  if (const CEventPlayer* p = eventPlayerOf(*paper());
      p != nullptr && p->getPlayFileVersion(ext) >= 32)
    paper()->startPaintMode();
  FWindow.UpdateView();
  return true;
}

void TEventPlayback::ReadEventExportSettings() {
  const SEventExportSettings e = FHost.exportSettings();
  FExportGIFAnimation = e.ExportGIFAnimation;
  FExportSerialImages = e.ExportSerialImages;
  FExportPath = e.ExportPath;
  FGIFWidth = e.ExportGIFWidth;
  FGIFHeight = e.ExportGIFHeight;
  FGIFLength = e.AnimationLength;
  FGIFFPS = e.AnimationFPS;
  FLoopAnimation = e.AnimationLoop;
}

// ---------------------------------------------------------------------------------------
// Stepping

void TEventPlayback::updatePlayView(const sBox* APaperBox) {
  if (APaperBox == nullptr || paper() == nullptr) return;
  sBox v = FWindow.geometry().PaperBox2ViewBox(*APaperBox, 0);
  FWindow.UpdatePaperView(&v);
}

// Works from the playUpdt flags the last step left. A size change outranks a background change,
// and that outranks the changed rectangle; the first two update the view without a box, the last
// only its own area, and an empty rectangle updates nothing.
void TEventPlayback::refreshAfterStep(CEventPlayer& player) {
  const eEvPlayUpdt u = player.playUpdt;
  TPaper& doc = *paper();
  if (u.has(updtRefresh)) {
    const sRect r = doc.LastUpdateRect();
    FWindow.StartMergeThread(&r, !player.isStroking(), false);
    if (u.has(updtSize)) {
      const SReplaySettings s = FHost.replaySettings();
      if (FWindow.CheckZoomAuto()) {
        FWindow.ZoomAuto(false, (s.EnbAutoSize & 4) == 0, false);
        FWindow.MoveToCenter();
      }
      FWindow.UpdatePaperView(nullptr);
      FHost.SetDisplaySize(&FWindow, doc.PaperSize().x, doc.PaperSize().y);
    } else if (u.has(updtBG)) {
      FWindow.UpdatePaperView(nullptr);
    } else {
      const sBox pb{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
      if (pb.w > 0 && pb.h > 0) {
        sBox v = FWindow.geometry().PaperBox2ViewBox(pb, 0);
        FWindow.UpdatePaperView(&v);
      }
    }
  } else if (u.has(updtLayerWin) || u.has(updtSelectWin) || u.has(updtRulerWin)) {
    FHost.updateLists();
  }
}

eEvPlayStat TEventPlayback::playEventZVS() {
  // processEvents below can dispatch an event that leads back here; the nested call answers
  // epsWait instead of playing a second event inside the first.
  if (FWindow._insideEventPlay) return epsWait;
  FWindow._insideEventPlay = true;
  eEvPlayStat status = epsWait;
  const Cardinal t = FHost.timeGetTime();
  CEventPlayer* player = paper() != nullptr ? eventPlayerOf(*paper()) : nullptr;
  if (player == nullptr) {
    status = epsError;
  } else if (!checkEventPlayWait(t)) {
    const SReplaySettings s = FHost.replaySettings();
    player->host = FPlayerHost.get();
    const Cardinal p0 = player->playEventCnt;
    player->setPlayWait(s.eventWait > 0);
    status = player->playEventSingle();
    // Gives pending input a chance to set m_eventStop before the test below; render and viewer
    // runs do without it.
    if (!(s.renderMode || s.viewerMode)) QCoreApplication::processEvents();
    if (status != epsWait || m_eventStop) {
      const TEventCode code =
          packetToEventCode(player->playEventHdr.group, player->playEventHdr.code);
      if (s.EventCapacity > 0) FHost.appendEventItem(code);
      if (code != ecNop) ++m_info[code];
      refreshAfterStep(*player);
      if (status == epsContinue) {
        FHost.updateEventPlayCaption(&FWindow, t, Integer(player->playEventCnt),
                                     Integer(player->eventCnt));
        const Integer slot = indexImageSlot(player->playEventCnt, player->eventCnt);
        // The first step to reach a slot makes its image and later ones leave it: with 100 events
        // slot 0 is taken at 9 and kept through 18.
        if (slot >= 0 && FIndexImages[std::size_t(slot)] == nullptr) makeIndexImage(slot);
      }
      exportFrameIfDue(false);
      const eEvPlayUpdt u = player->playUpdt;
      if (u.has(updtPreview)) FHost.previewMakeImage();
      if (u.has(updtPenShpWin) || u.has(updtPenMtdWin)) publishPlayPen(*player);
      if (u.has(updtCaption)) FWindow.updateCaption(false);
      if (player->isStrokeChanged()) {
        FHost.SetPlayStroke(player->playStroke.get());
        // Cleared once told, so the host hears of each stroke change once. The pointer it received
        // still belongs to the player.
        player->setStrokeChanged(false);
      }
      if (player->playStroke != nullptr) {
        const TStroke& st = *player->playStroke;
        if (FLastPlayColor != st.m_drawColor) {
          FHost.setPlayColor(st.m_drawColor, st.m_bgCol);
          FLastPlayColor = st.m_drawColor;
        }
      }
      bool stopped = false;
      if (m_eventStop) {
        // Cleared before asking, so a No lets the replay go on and a new request is needed to ask
        // again.
        m_eventStop = false;
        if (FHost.askStopReplay()) {
          // Only epsContinue from here counts as a user stop; another result replaces status, so
          // an error is reported as rrError and not as rrStop.
          const eEvPlayStat r = player->playStrokeToEnd();
          if (r == epsContinue) {
            stopped = true;
            status = epsEnd;
          } else {
            status = r;
          }
        }
      }
      // A step that fails ends the replay: a stream it cannot read past would fail for ever.
      if (status == epsEnd || status == epsError)
        endReplay(status, p0, stopped, status == epsError);
    }
  }
  // Released only after endReplay, so events handled while its report is shown cannot start
  // another step.
  FWindow._insideEventPlay = false;
  if (FWindow.FCloseAfterLastEventPlaying) {
    // Closing waits until this step no longer needs the player and the paper; the value returned
    // afterwards is a local.
    FWindow.FCloseAfterLastEventPlaying = false;
    FWindow.m_eventPlaying = false;
    FWindow.close();
  }
  return status;
}

void TEventPlayback::publishPlayPen(CEventPlayer& player) {
  // The palette must be set before GetPaintParam, which is called for its effect there; the four
  // results are dropped.
  player.palette = FHost.playPenPalette();
  SGradeMapParam map{};
  const CPenShapeObj* shape = nullptr;
  SPenRenderAttr attr{};
  SStrokeParam prm{};
  player.GetPaintParam(map, shape, attr, prm);
}

void TEventPlayback::endReplay(eEvPlayStat, Cardinal p0, bool stopped, bool error) {
  TPaper& doc = *paper();
  CEventPlayer* player = eventPlayerOf(doc);
  const SReplaySettings s = FHost.replaySettings();
  ended = true;
  writeGifAnimation();
  // Every frame is on disk before the replay reports its end.
  TPNGSaveThread::shared().waitAll();
  if (player != nullptr)
    FHost.updateEventPlayCaption(&FWindow, FHost.timeGetTime(), Integer(player->playEventCnt),
                                 Integer(player->eventCnt));
  FHost.previewMakeImage();
  // What the protected copy needs of the played stream, before the player goes.
  std::string ext = ".zv6";
  Integer version = -1, flags = -1;
  if (player != nullptr) {
    version = player->getPlayFileVersion(ext);
    flags = player->fileExtFlags;
  }
  lastReport = {};
  lastReport.Reason = error ? rrError : stopped ? rrStop : rrEnd;
  lastReport.FileName = doc.Filename();
  lastReport.Time = FHost.timeGetTime() - eventPlayStartTime;
  lastReport.Step = p0 + 1;
  // The player goes with this call, so nothing below may use the player pointer.
  lastReport.Continue = changeToEventAppendMode(doc, false);
  lastReport.Image = &FIndexImages;
  FWindow.switchSmoothZoom(s.useZoomAntialias);
  // Interactive runs also pass through renderEventEnd, even after an error; only a failed
  // unattended run skips it and quits with 10.
  if ((s.renderMode || s.viewerMode) && error) {
    FHost.renderQuit(eventPath, 10);
  } else {
    FPlayedExt = ext;
    FPlayedVersion = version;
    FPlayedFlags = flags;
    renderEventEnd(true);
  }
  if (!(s.renderMode || s.viewerMode)) {
    FHost.showEventReport(lastReport);
    if (!isEventProtected() && (FExportSerialImages || FExportGIFAnimation))
      FHost.showExportFolder(exportFolder());
  }
  doc.startPaintMode();
  doc.eventBeginRecording();
  doc.updatePreviewAll();
  FWindow.m_eventPlaying = false;
  m_eventStop = false;
  doc.setActiveObject();
  FHost.updateLists();
  FHost.SetPlayMode(false);
}

void TEventPlayback::makeIndexImage(Integer slot) {
  const TPaper& doc = *paper();
  const TTC* vram = doc.VRAM();
  // Leaves the slot null when there is no image, so the next step on the same slot tries again.
  if (vram == nullptr || vram->Width() <= 0 || vram->Height() <= 0) return;
  const sSize sz = indexImageSize(doc.PaperSize());
  auto img = std::make_unique<TMTC>(sz.x, sz.y);
  vram->FilterSmallenHQ(img.get());
  if (!doc.isVisCanvasColor()) img->convert32to24(doc.CanvasColor());
  FIndexImages[std::size_t(slot)] = std::move(img);
}

void TEventPlayback::pauseEventPlay(bool sw) {
  // Does nothing for legacy replays, or once m_eventPlaying is false; stepEventPlay relies on the
  // latter when its step ends the replay.
  if (!supportEventPlayPause() || !FWindow.m_eventPlaying || paper() == nullptr) return;
  CEventPlayer* p = eventPlayerOf(*paper());
  if (p == nullptr) return;
  p->setPlayPause(sw);
  FHost.showPauseState(sw);
}

eEvPlayStat TEventPlayback::stepEventPlay() {
  pauseEventPlay(false);
  // The step still passes the pacing gate, so epsWait may mean that no event was played.
  const eEvPlayStat r = playEventZVS();
  pauseEventPlay(true);
  return r;
}

// ---------------------------------------------------------------------------------------
// Recording

bool TEventPlayback::eventStopRecording(bool msg) {
  TPaper* doc = paper();
  CEventRecorder* rec = doc != nullptr ? eventRecorderOf(*doc) : nullptr;
  // True tells the caller that it may go on, which includes having no recorder or one that cannot
  // record.
  if (rec == nullptr || !rec->canRecord()) return true;
  if (msg && !FHost.askStopRecording()) return false;
  // The save comes before stopRecording and its result is not looked at: recording stops even when
  // the dialog is cancelled. A false msg skips only the confirmation, not this question.
  if (FHost.askSaveEvents()) exportEventDlg(false);
  rec->stopRecording();
  return true;
}

}  // namespace vg
