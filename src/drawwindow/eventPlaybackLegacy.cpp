// The replay of legacy event files (.dud): opening one in the window's fresh document, the
// paced step that runs one entry or one stroke point through the interpreter, the end (or the
// failure) of the replay, and the stop between strokes, which asks nothing.
#include "brush/stroke.h"
#include "core/MyStream.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventPlayback.h"
#include "events/paperRecorder.h"
#include "files/pngSavePool.h"

namespace vg {

namespace {

// clang-format off
constexpr const char* kStrReplayEnded   = "イベントの再生が終了しました";  // 64490
constexpr const char* kStrReplayStopped = "イベントの再生を中断しました";  // 64491
// clang-format on

// The layer-binding version of first-generation documents.
constexpr Cardinal kLegacyBindVersion = 0x30003;

}  // namespace

bool TEventPlayback::openDUD(const std::string& fname) {
  const SReplaySettings s = FHost.replaySettings();
  TEventChecker checker;
  bool protect = false;
  if (!EventPacket.LoadFromFile(fname, checker, protect)) {
    if (s.renderMode) FHost.renderQuit(fname, 10);
    return false;
  }
  if (protect && s.renderMode && !s.viewerMode) {
    FHost.renderQuit(fname, 11);
    return false;
  }
  if (!FWindow.CreateEmptyPaper()) {
    if (s.renderMode) FHost.renderQuit(fname, 10);
    return false;
  }
  TPaper& doc = *paper();
  eventPath = fname;
  eventType = evtDUD;
  // The fresh document's recorder stops for good, without the questions of the command (it
  // holds nothing worth saving, and an unattended run must not stop on a box).
  if (CEventRecorder* rec = eventRecorderOf(doc); rec != nullptr && rec->canRecord())
    rec->stopRecording();
  FWindow.m_eventPlaying = true;
  m_eventThen = FHost.timeGetTime();
  FDudCount = 0;
  // The stroke managers exist before the document drops to the first paint level (the
  // classic stroke writes through the pen surface they own).
  doc.startPaintMode();
  doc.switchPaintLevel(PAINT_LEVEL_kX1);
  doc.setFilename(getBareFileName(fname));
  doc.SetLayerBindVersion(kLegacyBindVersion);
  eventStroke = std::make_unique<TStroke>();
  FInterpreter = std::make_unique<TLegacyInterpreter>(doc, legacyPlayView());
  EventPacket.EventReset();
  bool refresh = false;
  Word inst = kLegacyEnd;
  if (!FInterpreter->EventAnalyze(EventPacket, *eventStroke, refresh, inst)) {
    FWindow.m_eventPlaying = false;
    if (s.renderMode) FHost.renderQuit(fname, 10);
    return false;
  }
  if (protect) doc.setLockedMode(true);

  // The view takes the canvas the first entry made.
  FWindow.view().setPaper(&doc);
  FWindow.MoveToCenter();
  if (!FWindow.isMaximized()) FWindow.formSizeCorrect(true, false);
  FWindow.ZoomAuto(true, false, true);
  FWindow.initScrollPos();
  const sRect r = doc.LastUpdateRect();
  FWindow.StartMergeThread(&r, true, false);
  FWindow.UpdateView();
  FWindow.updateCaption(false);
  FHost.SetPlayMode(true);
  return true;
}

eEvPlayStat TEventPlayback::playEventStep() {
  return eventType == evtDUD ? playEventDUD() : playEventZVS();
}

eEvPlayStat TEventPlayback::playEventDUD() {
  if (!FWindow.m_eventPlaying || paper() == nullptr || FInterpreter == nullptr) return epsEnd;
  const Cardinal t = FHost.timeGetTime();
  if (checkEventPlayWait(t)) return epsWait;
  TPaper& doc = *paper();
  // A step that only draws the next point of a stroke begins no entry.
  const bool point = EventPacket.m_ifStroking;
  if (!point) ++FDudCount;
  FHost.updateEventPlayCaption(&FWindow, t, FDudCount, EventPacket.m_eventNum);
  const sSize size0 = doc.PaperSize();
  bool refresh = false;
  Word inst = kLegacyEnd;
  const bool goOn = FInterpreter->EventAnalyze(EventPacket, *eventStroke, refresh, inst);
  FWindow.m_eventPlaying = goOn;
  if (!point) {
    const TEventCode code = legacyOpToEventCode(inst);
    FHost.appendEventItem(code);
    if (code != ecNop) ++m_info[code];
  }
  if (refresh) {
    const sRect r = doc.LastUpdateRect();
    FWindow.StartMergeThread(&r, true, false);
    const sSize size1 = doc.PaperSize();
    if (size1.x == size0.x && size1.y == size0.y) {
      const sBox pb{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
      if (pb.w > 0 && pb.h > 0) {
        sBox v = FWindow.geometry().PaperBox2ViewBox(pb, 0);
        FWindow.UpdatePaperView(&v);
      }
    } else {
      // The view follows the new canvas (its size, the scroll bars, the automatic zoom).
      FWindow.view().setPaper(&doc);
      FWindow.updateViewport();
      FWindow.initScrollPos();
      if (FWindow.CheckZoomAuto())
        FWindow.ZoomAuto(false, (FHost.replaySettings().EnbAutoSize & 4) == 0, false);
      FWindow.MoveToCenter();
      FWindow.SetThreadViewIndex();
      FWindow.UpdatePaperView(nullptr);
    }
  }
  if (!point && inst <= 3) {
    if (eventStroke->Changed()) {
      FHost.SetPlayStroke(eventStroke.get());
      eventStroke->SetChanged(false);
    }
    if (FLastPlayColor != eventStroke->m_drawColor) {
      FHost.setPlayColor(eventStroke->m_drawColor, eventStroke->m_bgCol);
      FLastPlayColor = eventStroke->m_drawColor;
    }
  }
  if (!point && inst == kLegacyLayerActive) FHost.updateLists();
  exportFrameIfDue(true);
  eEvPlayStat status = epsContinue;
  if (!goOn) {
    endLegacyReplay();
    status = epsEnd;
  } else if (m_eventStop && !EventPacket.m_ifStroking && !FInterpreter->FStroking) {
    stopLegacyReplay();
    status = epsEnd;
  }
  if (FWindow.FCloseAfterLastEventPlaying) {
    FWindow.FCloseAfterLastEventPlaying = false;
    FWindow.m_eventPlaying = false;
    FWindow.close();
  }
  return status;
}

void TEventPlayback::endLegacyReplay() {
  TPaper& doc = *paper();
  const SReplaySettings s = FHost.replaySettings();
  const bool unattended = s.renderMode || s.viewerMode;
  const bool failed = FInterpreter->failed();
  ended = true;
  FWindow.m_eventPlaying = false;
  // Recording could go on after the last entry.
  EventPacket.AddModeProcedure();
  doc.setPaperMode(PM_NORMAL);
  for (Integer i = 0; i <= doc.MaxLayerIndex(); ++i) doc.updatePreview(i);
  writeGifAnimation();
  TPNGSaveThread::shared().waitAll();
  if (!unattended && !isEventProtected() && (FExportSerialImages || FExportGIFAnimation))
    FHost.showExportFolder(exportFolder());
  doc.changePaintModeKX1toKX2();
  // A replay that failed (a cut file, a bad operand, a refused command) writes no results.
  if (!failed)
    renderEventEnd(false);
  else if (unattended)
    FHost.renderQuit(eventPath, 10);
  if (!unattended) FHost.showInformation(failed ? kStrReplayStopped : kStrReplayEnded);
  FHost.SetPlayMode(false);
}

void TEventPlayback::stopLegacyReplay() {
  TPaper& doc = *paper();
  ended = true;
  EventPacket.cutAtReadPosition();
  FWindow.m_eventPlaying = false;
  doc.changePaintModeKX1toKX2();
  FHost.showInformation(kStrReplayStopped);
  FHost.updateLists();
  FHost.SetPlayMode(false);
}

}  // namespace vg
