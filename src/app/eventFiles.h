// The program's event files: the main window's replay opener and play step over the drawing
// window's replay, and what that replay needs of the program (the command line's render
// settings, the preferences, the boxes, the end of an unattended run, the progress dialog).
#pragma once

#include "app/fileReaders.h"
#include "drawwindow/eventPlayback.h"
#include "ui/progressDlg.h"

namespace vg::app {

class TMainForm;
}  // namespace vg::app

namespace vg {
class TToolForm;
}

namespace vg::app {

class TProgramEventFiles : public IEventFiles, public IReplayHost {
 public:
  explicit TProgramEventFiles(TMainForm* main = nullptr) : FMain(main) {}

  // ---- IEventFiles ----
  bool openZVS(TDrawWindow& w, const std::string& path) override;
  bool openDUD(TDrawWindow& w, const std::string& path, Integer) override;
  bool isEventPlayPaused(const TDrawWindow& w) override;
  void pauseEventPlay(TDrawWindow& w, bool sw) override;
  void playEventStep(TDrawWindow& w) override;
  bool isEventProtected(const TDrawWindow& w) override;
  void ReadEventExportSettings(TDrawWindow& w) override;
  void requestEventStop(TDrawWindow& w) override;
  bool supportEventPlayPause(const TDrawWindow& w) override;
  bool eventStopRecording(TDrawWindow& w, bool msg) override;
  bool exportEventDlg(TDrawWindow& w, bool lock) override;

  // ---- IReplayHost ----
  SReplaySettings replaySettings() const override;
  SEventExportSettings exportSettings() const override;
  void renderQuit(const std::string& eventPath, Integer code) override;
  // A replay started, ended or paused: the main window's gates follow.
  void SetPlayMode(bool playing) override;
  void showPauseState(bool paused) override;
  // The tool palette shows the replayed pen, colours and events.
  IPlayPenPalette* playPenPalette() override;
  void SetPlayStroke(const TStroke* stroke) override;
  void setPlayColor(Cardinal fg, Cardinal bg) override;
  void appendEventItem(TEventCode code) override;
  void previewMakeImage() override;
  void updateLists() override;
  void showWarning(const std::string& text) override;
  void showInformation(const std::string& text) override;
  bool askStopReplay() override;
  bool askStopRecording() override;
  bool askSaveEvents() override;
  void updateEventPlayCaption(TDrawWindow* w, Cardinal time, Integer pos, Integer count) override;
  // The playback report dialog.
  void showEventReport(const TEventReportParam& r) override;
  void showExportFolder(const std::string& folder) override;
  SEventSaveFolders eventSaveFolders() const override;
  void storeEventFolder(const std::string& folder) override;
  // The recording save dialog with its "protected event" box.
  bool execSaveEventDialog(std::string& name, std::string& folder, bool& protect) override;
  void gifProgress(Integer i, Integer n, const std::string& file) override;

 private:
  void replayStateChanged();
  TToolForm* palette() const;
  TMainForm* FMain;
  std::unique_ptr<ui::TProgressDlg> FGifDlg;
};

}  // namespace vg::app
