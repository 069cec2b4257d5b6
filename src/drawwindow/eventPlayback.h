// The drawing window's side of a replay: opening an event file for replay in a fresh document,
// the paced play step, pause, single step and stop, what the window and the program show while
// it runs, the end with its report and the return to recording, the unattended render and
// viewer mode (result images, statistics text, protected copy, exit code), saving the window's
// recording as an event file, and the replay export (numbered PNG frames and a GIF).
//
// One TEventPlayback belongs to one drawing window (a child object of it, gone with it); the
// program reaches the window's replay through TEventPlayback::of. What it needs of the program
// around it (render settings, preferences, clock, boxes, the tool palette's play controls, the
// report dialog, the end of an unattended run) comes through IReplayHost, whose defaults do
// nothing, so a window replays headless in tests.
//
// User-interface thread only; the PNG frames are written on TPNGSaveThread's workers.
#pragma once

#include <QObject>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/modedef.h"
#include "drawwindow/legacyInterpreter.h"
#include "events/eventCode.h"
#include "events/eventPacket.h"
#include "events/eventPlayer.h"

namespace vg {

class TDrawWindow;
class TStroke;

enum TReportReason : Byte { rrEnd, rrStop, rrError };

// What the report dialog shows.
struct TEventReportParam {
  TReportReason Reason = rrEnd;
  std::string FileName;
  bool Continue = false;
  Cardinal Time = 0;
  Cardinal Step = 0;
  const std::array<std::unique_ptr<TMTC>, 10>* Image = nullptr;
};

// The command line's render settings and the preferences a replay reads.
struct SReplaySettings {
  bool renderMode = false;
  bool viewerMode = false;
  bool renderBmp = false, renderJpg = false, renderPng = false, renderTxt = false;
  Integer renderJpgQuality = 75;
  // Empty: the event file's folder.
  std::string renderOutputDir;
  // Milliseconds between steps; 0 plays as fast as the program runs.
  Integer eventWait = 0;
  Integer EventCapacity = 0;
  bool PlayAntiOff = false;
  bool useZoomAntialias = true;
  // Bit 2: the automatic fit never zooms in beyond 100 %.
  Cardinal EnbAutoSize = 0;
};

// The replay export's settings (the profile's).
struct SEventExportSettings {
  bool ExportGIFAnimation = false;
  bool ExportSerialImages = false;
  std::string ExportPath;  // empty: the event file's folder
  Integer ExportGIFWidth = 0, ExportGIFHeight = 0;
  Integer AnimationLength = 0, AnimationFPS = 0;
  bool AnimationLoop = false;
};

// The folders the event-file save dialog starts in and stores.
struct SEventSaveFolders {
  // Bit 0: start in the document's folder when it exists; bit 1: the event folder, else the
  // load folder.
  Cardinal FileIODir = 0;
  std::string eventPath, loadPath;
};

class IReplayHost {
 public:
  virtual ~IReplayHost() = default;
  virtual SReplaySettings replaySettings() const { return {}; }
  virtual SEventExportSettings exportSettings() const { return {}; }
  // The millisecond clock of the pacing gate.
  virtual Cardinal timeGetTime() const;
  // Ends an unattended run with its code (marker, notification, the program's exit).
  virtual void renderQuit(const std::string& /*eventPath*/, Integer /*code*/) {}
  virtual void showWarning(const std::string&) {}
  virtual void showInformation(const std::string&) {}
  // The stop question: true for Yes.
  virtual bool askStopReplay() { return true; }
  // The end-of-recording questions: OK to stop (confirm), Yes to save the events first.
  virtual bool askStopRecording() { return false; }
  virtual bool askSaveEvents() { return false; }
  virtual void showEventReport(const TEventReportParam&) {}
  // Shows the export folder in the desktop's file manager.
  virtual void showExportFolder(const std::string&) {}
  // The main window's replay progress (time, played events, events).
  virtual void updateEventPlayCaption(TDrawWindow*, Cardinal, Integer, Integer) {}
  // The tool palette's play controls.
  virtual void SetPlayMode(bool) {}
  // Where the replayed pen of the version-4/5 engines is shown (nil: nowhere).
  virtual IPlayPenPalette* playPenPalette() { return nullptr; }
  virtual void SetPlayStroke(const TStroke*) {}
  virtual void appendEventItem(TEventCode) {}
  virtual void setPlayColor(Cardinal /*fg*/, Cardinal /*bg*/) {}
  virtual void showPauseState(bool /*paused*/) {}
  virtual void previewMakeImage() {}
  virtual void updateLists() {}
  virtual void SetDisplaySize(TDrawWindow*, Integer, Integer) {}
  // The event-file save dialog: true with a path (extension included), the chosen folder and
  // the state of its protection box.
  virtual bool execSaveEventDialog(std::string& /*name*/, std::string& /*folder*/,
                                   bool& /*protect*/) {
    return false;
  }
  virtual SEventSaveFolders eventSaveFolders() const { return {}; }
  virtual void storeEventFolder(const std::string&) {}
  // The progress of writing the GIF: frame i of n (i 0: start; n 0: done).
  virtual void gifProgress(Integer /*i*/, Integer /*n*/, const std::string& /*file*/) {}
};

// The code an unattended run ends with when its replay cannot start: 11 protected, 12 a
// recording that starts from an image, 10 for every other failure.
Integer renderStartCode(eEvStartStat stat);
// The number of the index image a position falls on, -1 for none yet (positions count played
// events, total the stream's events; 0 events: none).
Integer indexImageSlot(Cardinal position, Cardinal total);
// The index image's size for a document: the longer side 96, the shorter at least 1.
sSize indexImageSize(sSize paper);
// The report name lines of the statistics text as UTF-16LE bytes ("%s\t%d\r\n" for every code
// with a count, in code order, no byte-order mark).
std::vector<Byte> renderStatisticsText(const std::array<Cardinal, ecCount>& counts);

// ---- replay export helpers ----
// Whether a frame is due: index < p * n div t, in 64 bits; nothing for t or n not positive.
bool exportFrameDue(Integer exportIndex, Cardinal p, Cardinal t, Integer n);
// The frame count of an export: length * fps, 0 when either is not positive.
Integer exportFrameCount(Integer length, Integer fps);
// The merged-image level GIF frames are taken from, given the five levels' sizes.
Integer gifFrameLevel(const std::array<sSize, 5>& levels, Integer gifW, Integer gifH);
// Where a frame lands in the GIF's bitmap: the work image's size and the offset it is copied to.
struct SGifPlacement {
  Integer width = 0, height = 0;  // of the (scaled) frame
  Integer left = 0, top = 0;
  bool scaled = false;
};
SGifPlacement gifPlacement(sSize frame, sSize gif);
// Delay in hundredths: 200 for the last frame, else 100 div fps.
Integer gifFrameDelay(bool last, Integer fps);
// "001.png", "002.png", … "1000.png" for frame indexes 0, 1, … 999.
std::string exportFrameName(Integer index);
// The folder of a file; "." for a bare name (never empty, so no path begins with a bare "/").
std::string folderOfFile(const std::string& path);

class TEventPlayback : public QObject {
 public:
  TEventPlayback(TDrawWindow& window, IReplayHost& host);
  ~TEventPlayback() override;

  // The replay of the window; nil when it has none. attach makes one (or answers the present
  // one).
  static TEventPlayback* of(const TDrawWindow& window);
  static TEventPlayback& attach(TDrawWindow& window, IReplayHost& host);

  // ---- queries ----
  bool isEventProtected() const;
  bool supportEventPlayPause() const { return eventType == evtZVS; }
  bool isEventPlayPaused() const;
  Single getEventPlayProgress() const;
  // The pacing gate: true "wait", false "go".
  bool checkEventPlayWait(Cardinal time);

  // ---- commands ----
  bool openZVS(const std::string& fname);
  // A legacy event file (.dud): loaded into EventPacket and its first entry run; false when it
  // cannot be loaded or its first entry fails (unattended: the run ends with 10), or when it
  // is protected in a render run (which ends with 11).
  bool openDUD(const std::string& fname);
  eEvPlayStat playEventZVS();
  // One paced step of a legacy replay: one entry or one stroke point. epsEnd when the replay
  // ended (at its end, on a failure or stopped), epsWait when the gate held it back.
  eEvPlayStat playEventDUD();
  // The step of the replay's kind (the main window's idle loop calls it).
  eEvPlayStat playEventStep();
  // The stop request of the tool palette's and the main window's stop actions: a legacy
  // replay stops at its next step between strokes, a current one asks first.
  void requestEventStop() { m_eventStop = true; }
  void pauseEventPlay(bool sw);
  // Resume, one step, pause again.
  eEvPlayStat stepEventPlay();
  bool eventStopRecording(bool msg);
  bool renderEventEnd(bool zvs);
  void updatePlayView(const sBox* APaperBox);
  void ReadEventExportSettings();
  bool exportEventDlg(bool lock);
  // Protection of the recorder's stream for saving; the code of the failure's message
  // (64987 query failed, 64988 already protected, 64989 protecting failed, 64990 unprotecting
  // failed) or 0. Exposed for the save command and its tests.
  Integer saveProtectedEvents(const std::string& path);

  // ---- state (the window's replay fields) ----
  std::string eventPath;
  Cardinal eventPlayStartTime = 0;
  eEventType eventType = evtZVS;
  bool m_eventStop = false;
  Cardinal m_eventThen = 0;
  Integer FDudCount = 0;
  std::array<Cardinal, ecCount> m_info{};
  std::array<std::unique_ptr<TMTC>, 10> FIndexImages;
  // The last report (tests read it).
  TEventReportParam lastReport;
  bool ended = false;

  // ---- legacy replay (eventPlaybackLegacy.cpp) ----
  TEventPacket EventPacket;
  // The stroke legacy strokes and lines are drawn with.
  std::unique_ptr<TStroke> eventStroke;
  std::unique_ptr<TLegacyInterpreter> FInterpreter;
  // Why the last legacy replay failed (none: it ended or was stopped).
  eLegacyFault legacyFault() const {
    return FInterpreter != nullptr ? FInterpreter->fault() : eLegacyFault::none;
  }

  // ---- export (replayExport.cpp) ----
  Integer FExportIndex = 0;
  std::vector<std::unique_ptr<TMTC>> FFrameList;
  bool FExportGIFAnimation = false;
  bool FExportSerialImages = false;
  std::string FExportPath;
  Integer FGIFWidth = 0, FGIFHeight = 0, FGIFLength = 0, FGIFFPS = 0;
  bool FLoopAnimation = false;
  void exportFrameIfDue(bool dud);
  void exportPngFrame();
  void collectGifFrame();
  bool writeGifAnimation();
  // The export folder: FExportPath, else the event file's folder.
  std::string exportFolder() const;

 private:
  class PlayerHost;
  class LegacyView;
  // The view the legacy interpreter draws through (its class is complete only where defined).
  ILegacyPlayView* legacyPlayView() const;
  void endLegacyReplay();
  void stopLegacyReplay();
  void endReplay(eEvPlayStat status, Cardinal p0, bool stopped, bool error);
  void refreshAfterStep(CEventPlayer& player);
  // The replayed pen handed to the host's palette (version-4/5 engines only).
  void publishPlayPen(CEventPlayer& player);
  void makeIndexImage(Integer slot);
  TPaper* paper() const;
  // Whether the path names the played event file (a render never replaces its input).
  bool isPlayedFile(const std::string& path) const;

  TDrawWindow& FWindow;
  IReplayHost& FHost;
  std::unique_ptr<PlayerHost> FPlayerHost;
  std::unique_ptr<LegacyView> FLegacyView;
  Cardinal FLastPlayColor = 0xFFFFFFFF;
  // The played stream's extension, version and flags, kept for the protected copy.
  std::string FPlayedExt = ".zv6";
  Integer FPlayedVersion = -1, FPlayedFlags = -1;
};

}  // namespace vg
