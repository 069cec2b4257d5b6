// The File, Event and Help menus: new, open, close, save, revert, the layer files, printing,
// exit; pausing, stepping, pacing and stopping a replay, stopping a recording, the export
// settings; the help pages and the about box.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "app/actionRows.h"
#include "app/appStrings.h"
#include "app/mainCommands.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/messageBoxes.h"
#include "profile/appProfile.h"

namespace vg::app {
namespace filecmd {
namespace {

// Shown by pageSetup when no printer is found.
constexpr const char16_t* kStrNoPrinter =
    u"プリンタが見つかりません\rデフォルトプリンタを設定して下さい";  // 64981

// ---- File ----
void fileNew(TMainForm& f, QAction&) { f.newDocument(); }
void fileNewFromCB(TMainForm& f, QAction&) { f.newFromClipboard(); }
void fileOpen(TMainForm& f, QAction&) { f.openFileWithDialog(); }
void fileClose(TMainForm& f, QAction&) { f.closeActiveWindow(); }
void fileSave(TMainForm& f, QAction&) {
  TDrawWindow* w = f.AC();
  if (w == nullptr) return;
  // The pending move is committed before either way of saving, so that the file is written with
  // the move in place.
  w->commitPendingMove();
  if (w->hasFileName())
    f.saveActiveDocument();
  else
    w->doSaveAs();
}
void fileSaveAs(TMainForm& f, QAction&) {
  if (TDrawWindow* w = f.AC()) w->doSaveAs();
}
// Reverting means opening the window's own file again, so a window without a file name is left
// alone. openFile gets a newly built QString and does not depend on the window keeping its path
// string.
void fileRevert(TMainForm& f, QAction&) {
  if (TDrawWindow* w = f.AC(); w != nullptr && w->hasFileName())
    f.openFile(QString::fromStdString(w->filePath));
}
// Tests the same gate flags as updE1011C, so menu state and handler agree. The active layer is
// read after WaitStrokeEnd, when the stroke has ended.
void layerSave(TMainForm& f, QAction&) {
  TDrawWindow* w = f.AC();
  if (w == nullptr || !gateE(f.actions().gateState(), true, false, true, true)) return;
  f.WaitStrokeEnd();
  w->saveLayer(w->Paper()->ActiveLayer());
}
void allLayersSave(TMainForm& f, QAction&) {
  TDrawWindow* w = f.AC();
  if (w == nullptr || !gateE(f.actions().gateState(), true, false, true, true)) return;
  f.WaitStrokeEnd();
  w->saveAllLayers();
}
// updPrint already disables the entry without a printer; the test here turns a call that still
// arrives into a message instead of opening the dialog.
void pageSetup(TMainForm& f, QAction&) {
  if (f.dialogs().hasPrinter())
    f.dialogs().pageSetupDialog(&f);
  else
    showWarningBox(QString::fromUtf16(kStrNoPrinter));
}
void printPreview(TMainForm& f, QAction&) {
  if (TDrawWindow* w = f.AC()) f.commands().PrintPreview(*w);
}
void printPaper(TMainForm& f, QAction&) {
  if (TDrawWindow* w = f.AC()) f.commands().PrintPaper(*w);
}
void fileExit(TMainForm& f, QAction&) { f.close(); }

// Shared by new, open and open event, which can all work without a document.
bool updFileCmd(TMainForm& f, const SWindowGateState& s, QAction& a) {
  return f.canAcceptFileCmd() && modalOk(s, a);
}
bool updNewFromCB(TMainForm& f, const SWindowGateState& s, QAction& a) {
  return f.readers().hasClipboardImage() && modalOk(s, a);
}
// Closing depends on gateV alone; modalOk is not asked here.
bool updV(TMainForm&, const SWindowGateState& s, QAction&) { return gateV(s); }
// Shared by save and save as. A missing file name does not disable saving, because fileSave then
// turns to doSaveAs.
bool updCanSave(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = f.AC();
  return w != nullptr && w->canSave() && modalOk(s, a);
}
// Reverting needs a file to go back to and changes to give up, so an unnamed or unmodified
// document disables it.
bool updRevert(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = paperAC(f);
  return w != nullptr && w->canSave() && w->hasFileName() && w->Paper()->Modified() &&
         modalOk(s, a);
}
// Shared by the two rows that save layers, whose handlers test the same gate flags again.
bool updE1011C(TMainForm&, const SWindowGateState& s, QAction& a) {
  return gateE(s, true, false, true, true) && modalOk(s, a);
}
// Shared by page setup, preview and print.
bool updPrint(TMainForm& f, const SWindowGateState& s, QAction& a) {
  return f.dialogs().hasPrinter() && gateE(s, false, false, true, true) && modalOk(s, a);
}
// Keeps the TWAIN row disabled at all times. That row has no handler and is marked afHidden, so it
// must not become enabled.
bool never(TMainForm&, const SWindowGateState&, QAction&) { return false; }

// ---- Event ----
void eventOpen(TMainForm& f, QAction&) { f.openEventFileWithDialog(); }
void eventSaveAs(TMainForm& f, QAction&) {
  if (TDrawWindow* w = f.AC()) f.events().exportEventDlg(*w, false);
}
void eventSaveSetting(TMainForm& f, QAction&) { f.dialogs().eventExportDialog(false); }
// Passes true for msg, in contrast to a caller that wants the recording stopped without it.
void eventRecStop(TMainForm& f, QAction&) {
  if (TDrawWindow* w = f.AC()) f.events().eventStopRecording(*w, true);
}
// Toggles by passing the opposite of the current state. Without a playback the state reads as
// false and the call that follows does nothing.
void eventPause(TMainForm& f, QAction&) {
  if (TDrawWindow* w = f.AC()) f.events().pauseEventPlay(*w, !f.events().isEventPlayPaused(*w));
}
void eventStep(TMainForm& f, QAction&) {
  TDrawWindow* w = f.AC();
  if (w == nullptr) return;
  // Resumed for exactly one step, then paused again.
  IEventFiles& e = f.events();
  // Used on a replay that is running, these three calls also leave it paused, because the closing
  // call does not depend on the state before.
  e.pauseEventPlay(*w, false);
  e.playEventStep(*w);
  e.pauseEventPlay(*w, true);
}
// Only asks the playback to stop, and only while the window is playing; the replay ends itself
// when it takes up the request.
void eventStop(TMainForm& f, QAction&) {
  if (TDrawWindow* w = f.AC(); w != nullptr && w->m_eventPlaying) f.events().requestEventStop(*w);
}
bool updEventSave(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = f.AC();
  return w != nullptr && w->canSaveEvent() && modalOk(s, a);
}
bool updEventRecStop(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = f.AC();
  return w != nullptr && w->isEventRecording() && gateV(s) && modalOk(s, a);
}
// Shared by pause and single step, since stepping resumes and pauses the replay and so needs a
// playback that supports pausing.
bool updEventPause(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = f.AC();
  return w != nullptr && f.events().supportEventPlayPause(*w) && w->m_eventPlaying && modalOk(s, a);
}
bool chkEventPause(TMainForm& f, const SWindowGateState&, QAction&) {
  const TDrawWindow* w = f.AC();
  return w != nullptr && f.events().isEventPlayPaused(*w);
}
// Stopping does not need pause support, so a replay that cannot be paused can still be ended.
bool updEventStop(TMainForm& f, const SWindowGateState& s, QAction& a) {
  return f.AC() != nullptr && f.AC()->m_eventPlaying && modalOk(s, a);
}

// The replay speeds 227 to 232 and the waits they store.
constexpr Integer kEventWaitFirst = 227;
// The index is the command less 227: command 230 gives index 3 and stores 8. eventWaitItem maps
// the stored waits back to these indexes, so a change to one needs a change to the other.
constexpr Integer kEventWaits[] = {0, 1, 4, 8, 16, 32};
void eventWait(TMainForm&, QAction& a) {
  const Integer cmd = commandOf(&a);
  const Integer i = cmd - kEventWaitFirst;
  // The range test comes before the access, so a command outside 227 to 232 leaves the profile as
  // it is.
  if (i >= 0 && i < Integer(std::size(kEventWaits))) appProfile().eventWait = kEventWaits[i];
}
bool updEventWait(TMainForm&, const SWindowGateState& s, QAction& a) { return modalOk(s, a); }
bool chkEventWait(TMainForm&, const SWindowGateState&, QAction& a) {
  const Integer cmd = commandOf(&a);
  // Checks the row whose index matches the stored wait. A wait of 8 gives item 3 and checks
  // command 230; a wait of 10, which is not in the table, gives item 4 and checks 231, so one row
  // is checked for any stored value.
  return eventWaitItem(appProfile().eventWait) == cmd - kEventWaitFirst;
}

// ---- Help ----
void webHelp(TMainForm& f, QAction&) { f.openWebHelp(); }
void webHomePage(TMainForm& f, QAction&) { f.openOnlinePage(); }
void aboutBox(TMainForm& f, QAction&) { f.dialogs().aboutDialog(); }
void localHelp(TMainForm& f, QAction&) { f.openLocalHelp(); }
// Asks whether file commands can be accepted, but not modalOk, unlike updFileCmd.
bool updHomePage(TMainForm& f, const SWindowGateState&, QAction&) { return f.canAcceptFileCmd(); }

// clang-format off
constexpr SActionRow kFileActions[] = {
  {16,  "ActFileNew",            u"新規作成(&N)...",                "file",  "Ctrl+N",       fileNew,       updFileCmd,   nullptr},
  {17,  "ActFileNewFromCB",      u"クリップボードから新規作成(&B)", "file",  "Ctrl+Shift+V", fileNewFromCB, updNewFromCB, nullptr},
  {18,  "ActFileOpen",           u"開く(&O)...",                    "file",  "Ctrl+O",       fileOpen,      updFileCmd,   nullptr},
  {20,  "ActFileClose",          u"閉じる(&C)",                     "file",  "Ctrl+F4",      fileClose,     updV,         nullptr},
  {21,  "ActFileSave",           u"上書き保存(&S)",                 "file",  "Ctrl+S",       fileSave,      updCanSave,   nullptr},
  {22,  "ActFileSaveAs",         u"名前をつけて保存(&A)...",        "file",  "Ctrl+Shift+S", fileSaveAs,    updCanSave,   nullptr},
  {24,  "ActFileRevert",         u"復帰(&T)",                       "file",  nullptr,        fileRevert,    updRevert,    nullptr},
  {25,  "ActFileNewFromTwain32", u"TWAIN32機器から入力(&I)...",     "file",  nullptr,        nullptr,       never,        nullptr, afHidden},
  {26,  "ActLyrSaveAs",          u"レイヤーを保存(&L)...",          "file",  nullptr,        layerSave,     updE1011C,    nullptr},
  {33,  "ActAllLyrSaveAs",       u"レイヤーを連番保存(&Y)...",      "file",  nullptr,        allLayersSave, updE1011C,    nullptr},
  {28,  "ActFilePrinterSetup",   u"用紙設定(&G)...",                "file",  "Ctrl+Shift+P", pageSetup,     updPrint,     nullptr},
  {29,  "ActFilePrintPreview",   u"印刷プレビュー(&W)...",          "file",  "Ctrl+P",       printPreview,  updPrint,     nullptr},
  {30,  "ActFilePrint",          u"印刷(&P)...",                    "file",  "Ctrl+Alt+P",   printPaper,    updPrint,     nullptr},
  {32,  "ActFileExit",           u"終了(&X)",                       "file",  "Ctrl+Q",       fileExit,      nullptr,      nullptr},
  {288, "actWebHelp",            u"Webヘルプ(&W)...",               nullptr, "F1",           webHelp,       nullptr,      nullptr},
  {289, "actWebHomePage",        u"Verdigrain &Online...",          nullptr, nullptr,        webHomePage,   updHomePage,  nullptr},
  {290, "actAboutBox",           u"Verdigrain について(&A)...",     nullptr, nullptr,        aboutBox,      nullptr,      nullptr},
  {0,   "actOpenHtmlHelp",       u"ヘルプ(&H)...",                  nullptr, nullptr,        localHelp,     nullptr,      nullptr},
  {19,  "ActEventOpen",          u"イベントを開く(&E)...",          "event", "Ctrl+Alt+O",   eventOpen,     updFileCmd,   nullptr},
  {23,  "ActEventSaveAs",        u"イベントを保存(&V)...",          "event", "Ctrl+Alt+S",   eventSaveAs,   updEventSave, nullptr},
  {1616, "ActEventSaveSetting",  u"書き出し設定(&X)...",            "event", nullptr,        eventSaveSetting, nullptr,   nullptr},
  {58,  "ActEventRecStop",       u"イベント記録の中止(&O)...",      "event", nullptr,        eventRecStop,  updEventRecStop, nullptr},
  {225, "ActEventPause",         u"イベント再生の一時停止(&P)",     "event", nullptr,        eventPause,    updEventPause, chkEventPause},
  {226, "ActEventStep",          u"ステップ再生(&S)",               "event", "Ctrl+Return",  eventStep,     updEventPause, nullptr},
  {237, "ActEventStop",          u"イベント再生の中止(&T)...",      "event", "Ctrl+Shift+Return", eventStop, updEventStop, nullptr},
  {227, "ActEventWait0",         u"ウェイトなし(&N)",               "event", nullptr,        eventWait,     updEventWait, chkEventWait},
  {228, "ActEventWait1",         u"&1",                             "event", nullptr,        eventWait,     updEventWait, chkEventWait},
  {229, "ActEventWait2",         u"&2",                             "event", nullptr,        eventWait,     updEventWait, chkEventWait},
  {230, "ActEventWait3",         u"&3",                             "event", nullptr,        eventWait,     updEventWait, chkEventWait},
  {231, "ActEventWait4",         u"&4",                             "event", nullptr,        eventWait,     updEventWait, chkEventWait},
  {232, "ActEventWait5",         u"&5",                             "event", nullptr,        eventWait,     updEventWait, chkEventWait},
};

// The two event rows for opening and saving appear here and not in the Event menu, though their
// actions carry the event category. The miPlace row is no action but marks a named spot between
// the open and close commands.
constexpr SMenuRow kFileMenu[] = {
  {miAction, "ActFileNew"}, {miAction, "ActFileNewFromCB"}, {miAction, "ActFileOpen"},
  {miAction, "ActEventOpen"}, {miPlace, "fileMRU"},
  {miAction, "ActFileClose"}, {miAction, "ActFileSave"}, {miAction, "ActFileSaveAs"},
  {miAction, "ActEventSaveAs"}, {miAction, "ActFileRevert"}, {miSeparator},
  {miAction, "ActFileNewFromTwain32"}, {miSeparator},
  {miAction, "ActLyrSaveAs"}, {miAction, "ActAllLyrSaveAs"}, {miSeparator},
  {miAction, "ActFilePrinterSetup"}, {miAction, "ActFilePrintPreview"}, {miAction, "ActFilePrint"},
  {miSeparator}, {miAction, "ActFileExit"},
};

// The array is flat: the rows between miSubmenu and miEnd form the speed submenu, and the
// indentation is for the reader only. Without the miEnd row the stop commands would fall into the
// submenu.
constexpr SMenuRow kEventMenu[] = {
  {miAction, "ActEventPause"}, {miAction, "ActEventStep"},
  {miSubmenu, "MenuEventWait", u"再生速度(&E)"},
    {miAction, "ActEventWait0"}, {miAction, "ActEventWait1"}, {miAction, "ActEventWait2"},
    {miAction, "ActEventWait3"}, {miAction, "ActEventWait4"}, {miAction, "ActEventWait5"},
  {miEnd},
  {miAction, "ActEventStop"}, {miSeparator}, {miAction, "ActEventRecStop"}, {miSeparator},
  {miAction, "ActEventSaveSetting"},
};

// The local help action has its row in kFileActions but no entry in this menu.
constexpr SMenuRow kHelpMenu[] = {
  {miAction, "actWebHelp"}, {miAction, "actWebHomePage"}, {miSeparator}, {miAction, "actAboutBox"},
};
// clang-format on

}  // namespace
}  // namespace filecmd

// Turns a stored wait into the index of its speed row by taking the first limit that is not
// exceeded. The six values of kEventWaits map back to 0 to 5; others go to the next slower row, so
// 3 gives 2 and 10 gives 4. Negative waits count as 0, and anything above 16, such as 100, gives
// 5.
Integer eventWaitItem(Integer wait) {
  if (wait <= 0) return 0;
  if (wait == 1) return 1;
  if (wait <= 4) return 2;
  if (wait <= 8) return 3;
  if (wait <= 16) return 4;
  return 5;
}

// One span covers the File, Help and Event actions; the three menus below pick their entries from
// it by name.
std::span<const SActionRow> fileActionRows() { return filecmd::kFileActions; }
SMenuSpec fileMenu() { return {"MenuFile", u"ファイル(&F)", filecmd::kFileMenu}; }
SMenuSpec eventMenu() { return {"MenuEvent", u"イベント(&N)", filecmd::kEventMenu}; }
SMenuSpec helpMenu() { return {"MenuHelp", u"ヘルプ(&H)", filecmd::kHelpMenu}; }

}  // namespace vg::app
