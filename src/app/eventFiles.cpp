/*
 * Connects a drawing window's replay with the program in both directions. Requests from the main
 * window are passed to the window's TEventPlayback, and requests from the replay are passed to the
 * main form, the tool palette, the profile and the message boxes. Opening, stopping a recording
 * and exporting attach a playback with this object as its host; the other requests look up an
 * existing one and do nothing, or answer false, when there is none. The main form and its palette
 * may both be null and are tested before they are called.
 */
#include "app/eventFiles.h"

#include <QDesktopServices>
#include <QUrl>

#include "profile/appProfile.h"
#include "app/commandLine.h"
#include "app/mainForm.h"
#include "app/messageBoxes.h"
#include "app/renderRun.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventReport.h"
#include "toolpalette/toolForm.h"
#include "ui/fileDialogs.h"
#include "ui/progressDlg.h"

namespace vg::app {

namespace {

// clang-format off
constexpr const char16_t* kStrAskStop      = u"イベント再生の途中ですが、再生を終了しますか?";                            // 64991
// The \r divides the message into two lines.
constexpr const char16_t* kStrStopRecord   = u"イベント記録を終了します。\r一度終了すると、記録を再開することはできません";  // 64983
constexpr const char16_t* kStrSaveEvents   = u"今までのイベントを保存しますか?";                                          // 64984
// gifProgress fills both places: %1 with kStrImage and %2 with the file name.
constexpr const char16_t* kStrSaving       = u"%1保存中 (%2)";                                                            // 65031
constexpr const char16_t* kStrImage        = u"画像";                                                                      // 65080
// clang-format on

}  // namespace

// Start time and play mode are set only once the file has opened. After a failure the playback
// stays attached to the window, but the program does not enter play mode.
bool TProgramEventFiles::openZVS(TDrawWindow& w, const std::string& path) {
  TEventPlayback& p = TEventPlayback::attach(w, *this);
  if (!p.openZVS(path)) return false;
  p.eventPlayStartTime = timeGetTime();
  SetPlayMode(true);
  return true;
}

// Does not enter play mode itself, unlike openZVS. The main window's gates are recomputed whether
// or not the file opened.
bool TProgramEventFiles::openDUD(TDrawWindow& w, const std::string& path, Integer) {
  const bool ok = TEventPlayback::attach(w, *this).openDUD(path);
  replayStateChanged();
  return ok;
}

void TProgramEventFiles::replayStateChanged() {
  if (FMain != nullptr) FMain->UpdateEnable(true);
}

// The palette changes mode first and the gates are recomputed last, so they are worked out with
// the palette already in its new state. Without a palette the gates are still updated.
void TProgramEventFiles::SetPlayMode(bool playing) {
  if (TToolForm* t = palette()) {
    t->SetPlayMode(playing);
    // Leaving: the option pane's own refresh brings the tool's frame back.
    if (!playing) t->UpdateOptionView(true);
  }
  replayStateChanged();
}

void TProgramEventFiles::showPauseState(bool paused) {
  if (TToolForm* t = palette()) t->showPlayPaused(paused);
  replayStateChanged();
}

// Asked of the main form at each call instead of being stored, so a palette that appears or goes
// later is followed. The result may be null, which the callers here test.
TToolForm* TProgramEventFiles::palette() const {
  return FMain != nullptr ? FMain->toolForm() : nullptr;
}

// A missing tool form becomes a null interface pointer, so the result may be null.
IPlayPenPalette* TProgramEventFiles::playPenPalette() { return palette(); }

void TProgramEventFiles::SetPlayStroke(const TStroke* stroke) {
  if (TToolForm* t = palette()) t->SetPlayStroke(stroke);
}

void TProgramEventFiles::setPlayColor(Cardinal fg, Cardinal bg) {
  if (TToolForm* t = palette()) t->SetPlayColor(fg, bg);
}

void TProgramEventFiles::appendEventItem(TEventCode code) {
  if (TToolForm* t = palette()) t->appendEventItem(code);
}

void TProgramEventFiles::previewMakeImage() {
  if (TToolForm* t = palette()) t->FPreviewMakeImage();
}

void TProgramEventFiles::updateLists() {
  if (TToolForm* t = palette()) t->UpdateLists();
}

// A window without a playback counts as not paused.
bool TProgramEventFiles::isEventPlayPaused(const TDrawWindow& w) {
  const TEventPlayback* p = TEventPlayback::of(w);
  return p != nullptr && p->isEventPlayPaused();
}

void TProgramEventFiles::pauseEventPlay(TDrawWindow& w, bool sw) {
  if (TEventPlayback* p = TEventPlayback::of(w)) p->pauseEventPlay(sw);
}

void TProgramEventFiles::playEventStep(TDrawWindow& w) {
  if (TEventPlayback* p = TEventPlayback::of(w)) p->playEventStep();
}

// Protection belongs to the window's playback; without one the window is unprotected.
bool TProgramEventFiles::isEventProtected(const TDrawWindow& w) {
  const TEventPlayback* p = TEventPlayback::of(w);
  return p != nullptr && p->isEventProtected();
}

void TProgramEventFiles::requestEventStop(TDrawWindow& w) {
  if (TEventPlayback* p = TEventPlayback::of(w)) p->requestEventStop();
}

bool TProgramEventFiles::supportEventPlayPause(const TDrawWindow& w) {
  const TEventPlayback* p = TEventPlayback::of(w);
  return p != nullptr && p->supportEventPlayPause();
}

// A window that has replayed nothing has no playback yet: the recording's own commands make it.
bool TProgramEventFiles::eventStopRecording(TDrawWindow& w, bool msg) {
  return TEventPlayback::attach(w, *this).eventStopRecording(msg);
}

bool TProgramEventFiles::exportEventDlg(TDrawWindow& w, bool lock) {
  return TEventPlayback::attach(w, *this).exportEventDlg(lock);
}

void TProgramEventFiles::ReadEventExportSettings(TDrawWindow& w) {
  if (TEventPlayback* p = TEventPlayback::of(w)) p->ReadEventExportSettings();
}

// Returns a copy of the current settings, put together from the command line and the profile.
// Later changes to either show up only in the next call.
SReplaySettings TProgramEventFiles::replaySettings() const {
  const RenderSettings& rs = renderSettings();
  const CAppProfile& prof = appProfile();
  SReplaySettings s;
  // Viewer mode implies render mode: with viewerMode set and renderMode clear, both come out true,
  // and the wait below becomes 0 as well.
  s.renderMode = rs.renderMode || rs.viewerMode;
  s.viewerMode = rs.viewerMode;
  // The command line's picture options are numbers; 0 or less switches that output off.
  s.renderBmp = rs.renderBmp > 0;
  s.renderJpg = rs.renderJpg > 0;
  s.renderPng = rs.renderPng > 0;
  s.renderTxt = rs.renderTxt > 0;
  s.renderJpgQuality = rs.renderJpgQuality;
  s.renderOutputDir = rs.renderOutputPath.toStdString();
  // An unattended run plays as fast as it can.
  s.eventWait = s.renderMode ? 0 : prof.eventWait;
  s.EventCapacity = prof.EventCapacity;
  s.PlayAntiOff = prof.PlayAntiOff;
  s.useZoomAntialias = prof.useZoomAntialias;
  s.EnbAutoSize = prof.EnbAutoSize;
  return s;
}

// Hands over what the export itself needs. ShowDialogOnOpenEvent is left out, as it concerns
// opening a file and not writing one.
SEventExportSettings TProgramEventFiles::exportSettings() const {
  const CAppProfile& p = appProfile();
  SEventExportSettings e;
  e.ExportGIFAnimation = p.ExportGIFAnimation;
  e.ExportSerialImages = p.ExportSerialImages;
  e.ExportPath = p.ExportPath.toStdString();
  e.ExportGIFWidth = p.ExportGIFWidth;
  e.ExportGIFHeight = p.ExportGIFHeight;
  e.AnimationLength = p.AnimationLength;
  e.AnimationFPS = p.AnimationFPS;
  e.AnimationLoop = p.AnimationLoop;
  return e;
}

void TProgramEventFiles::renderQuit(const std::string& eventPath, Integer code) {
  // The app:: qualifier is needed: the plain name would find this member first and not the free
  // function. The same holds for the warning, information, report and save dialog calls below.
  app::renderQuit(QString::fromStdString(eventPath), code);
}

void TProgramEventFiles::showWarning(const std::string& text) {
  app::showWarning(QString::fromStdString(text));
}

void TProgramEventFiles::showInformation(const std::string& text) {
  app::showInformation(QString::fromStdString(text));
}

bool TProgramEventFiles::askStopReplay() {
  // Any answer but Yes counts as no, so the replay goes on unless the user clearly agreed.
  return askConfirmation(str(kStrAskStop), mbYes | mbNo) == mrYes;
}

bool TProgramEventFiles::askStopRecording() {
  return askConfirmation(str(kStrStopRecord), mbOK | mbCancel) == mrOk;
}

bool TProgramEventFiles::askSaveEvents() {
  return askConfirmation(str(kStrSaveEvents), mbYes | mbNo) == mrYes;
}

void TProgramEventFiles::updateEventPlayCaption(TDrawWindow* w, Cardinal time, Integer pos,
                                                Integer count) {
  if (FMain != nullptr) FMain->updateEventPlayCaption(w, time, pos, count);
}

void TProgramEventFiles::showEventReport(const TEventReportParam& r) { vg::showEventReport(r); }

void TProgramEventFiles::showExportFolder(const std::string& folder) {
  // fromLocalFile builds a proper file URL, so spaces and characters such as # in the folder name
  // survive.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

SEventSaveFolders TProgramEventFiles::eventSaveFolders() const {
  const CAppProfile& p = appProfile();
  SEventSaveFolders f;
  f.FileIODir = p.FileIODir;
  f.eventPath = p.eventPath.toStdString();
  f.loadPath = p.loadPath.toStdString();
  return f;
}

// Writes back to the folder that FileIODir selects: with 3 the bit of value 2 is set and eventPath
// changes, with 1 it is clear and loadPath changes. eventSaveFolders hands out the same three
// fields, so the reader has to apply the same test.
void TProgramEventFiles::storeEventFolder(const std::string& folder) {
  CAppProfile& p = appProfile();
  ((p.FileIODir & 2) != 0 ? p.eventPath : p.loadPath) = QString::fromStdString(folder);
}

bool TProgramEventFiles::execSaveEventDialog(std::string& name, std::string& folder,
                                             bool& protect) {
  // name is both the proposal on entry and the result. The copy keeps the proposal intact while
  // the dialog writes to name.
  const std::string proposed = name;
  return vg::execSaveEventDialog(name, protect, proposed, &folder);
}

// Expects a start, steps and an end. For three pictures, (0, 3) opens the dialog, (1, 3) shows
// "1/3" and advances it by one, and a call with n = 0 closes it. Unattended and viewer runs return
// at once and show nothing.
void TProgramEventFiles::gifProgress(Integer i, Integer n, const std::string& file) {
  if (renderSettings().renderMode || renderSettings().viewerMode) return;
  // Tested before i, because a closing call of (0, 0) would otherwise open a new dialog.
  if (n == 0) {
    FGifDlg.reset();
    return;
  }
  if (i == 0) {
    // Assigning the new dialog destroys one still left from an earlier export.
    FGifDlg = std::make_unique<ui::TProgressDlg>();
    FGifDlg->setCaption(str(kStrSaving).arg(str(kStrImage), QString::fromStdString(file)));
    FGifDlg->start(FMain, n, 0, true);
    return;
  }
  // A step without a start before it is ignored.
  if (FGifDlg == nullptr) return;
  ui::TProgressDlg::setMsg1(FGifDlg.get(), QStringLiteral("%1/%2").arg(i).arg(n));
  ui::TProgressDlg::incStep(FGifDlg.get(), 1);
}

}  // namespace vg::app
