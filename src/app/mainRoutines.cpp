// The main window's routines the commands call: the canvas-size, resolution and canvas-colour
// changes of the active window, the preferences and shortcut dialogs, and the help pages.
#include <QCoreApplication>
#include <QDir>

#include "app/actionRows.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/messageBoxes.h"
#include "app/commandLine.h"
#include "app/windowLinks.h"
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
  // The profile is taken up again whether OK or Cancel closed the dialog.
  const CAppProfile& p = appProfile();
  if (TToolForm* t = toolForm()) {
    t->setUseOldOptionView(p.UseOldOptionView);
    t->SetCursorTable();
    t->UpdateSettings();
  }
  outputStatusTabletType(p.tabletType);
  const RenderSettings& rs = renderSettings();
  for (TDrawWindow* d : drawWindows()) {
    d->setProfile(drawWindowProfile(p, rs.renderMode || rs.viewerMode));
    d->input().profile() = inputProfile(p);
  }
  if (w != nullptr) {
    w->dispatchProfile(w->input().FGridVisible);
    w->viewRefresh();
  }
}

void TMainForm::showShortCutSetup() {
  CShortCutMngr& table = FActions->shortcuts();
  table.active = true;
  if (FDialogs->shortCutSetupDialog(table)) {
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
