// The main window's routines the commands call: the canvas-size, resolution and canvas-colour
// changes of the active window, the preferences and shortcut dialogs, and the help pages.
#include <QCoreApplication>
#include <QDir>

#include "app/actionRows.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/messageBoxes.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/windowUndo.h"
#include "profile/appProfile.h"
#include "toolpalette/toolForm.h"

namespace vg::app {
namespace {

constexpr const char16_t* kStrHelpFailed =
    u"ヘルプファイルの表示に失敗しました\r   file = %1";  // 64979
constexpr const char* kWebHelpPage = "https://verdigrain.example.org/help/";
constexpr const char* kHomePage = "https://verdigrain.example.org/";

// The active window when it accepts an edit command (network off, no replay, pause and stroke
// checks on).
TDrawWindow* editableAC(TMainForm& f) {
  TDrawWindow* w = f.AC();
  return w != nullptr && canAcceptEditCmd(*w, false, false, true, true) ? w : nullptr;
}

}  // namespace

bool TMainForm::changeCanvasSize() {
  WaitStrokeEnd();
  TDrawWindow* w = editableAC(*this);
  if (w == nullptr || !w->resizePaper()) return false;
  refreshPanes(*this, prLayer | prMask | prRuler);
  return true;
}

bool TMainForm::changeResolution() {
  WaitStrokeEnd();
  TDrawWindow* w = editableAC(*this);
  if (w == nullptr || !w->changeReso()) return false;
  refreshPanes(*this, prLayer | prMask | prRuler);
  return true;
}

void TMainForm::changeCanvasColor(Cardinal color) {
  TDrawWindow* w = editableAC(*this);
  if (w == nullptr || !w->Paper()->isVisCanvasColor()) return;
  WaitStrokeEnd();
  w->changePaperColor(color);
  refreshPanes(*this, prNavigator);
}

void TMainForm::showPreferences() {
  TDrawWindow* w = AC();
  FDialogs->preferenceDialog(w);
  if (TToolForm* t = toolForm()) t->UpdateSettings();
  for (TDrawWindow* d : drawWindows()) d->input().profile().UseGesture = appProfile().UseGesture;
  if (w != nullptr) w->viewRefresh();
}

void TMainForm::showShortCutSetup() {
  CShortCutMngr& table = FActions->shortcuts();
  table.active = true;
  if (FDialogs->shortCutSetupDialog()) {
    FActions->setShortCutKey();
    if (TToolForm* t = toolForm()) {
      t->setLastTools();
      t->setNextDetails();
    }
    // A save that fails warns and leaves the table and the keys as the dialog made them.
    table.save();
  }
  table.active = false;
}

void TMainForm::openLocalHelp() {
  const QString path =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/index.html"));
  if (!shellOpen(path)) showError(QString::fromUtf16(kStrHelpFailed).arg(path));
}

void TMainForm::openWebHelp() {
  const QString path =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("index.html"));
  if (!shellOpen(path)) openHyperlink(QLatin1String(kWebHelpPage));
}

void TMainForm::openOnlinePage() { openHyperlink(QLatin1String(kHomePage)); }

}  // namespace vg::app
