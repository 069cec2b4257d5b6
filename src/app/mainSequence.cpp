#include "app/mainSequence.h"

#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "dialogs/paletteDialogRunners.h"
#include "dialogs/dlgLyrOpt.h"
#include "dialogs/documentDialogRunners.h"
#include "dialogs/rulerDialogs.h"
#include "drawwindow/fontWindow.h"
#include "filterui/colorMaskDialog.h"
#include "filterui/filterForm.h"
#include "profile/appProfile.h"
#include "app/commandLine.h"
#include "app/fileReaders.h"
#include "app/cursorTable.h"
#include "app/mainWindowLink.h"
#include "app/programCommands.h"
#include "app/programDialogs.h"
#include "app/messageBoxes.h"
#include "app/programMaterials.h"
#include "app/programPresetEditors.h"
#include "app/mainForm.h"
#include "app/renderRun.h"
#include "toolpalette/toolForm.h"
#include "app/singleInstance.h"
#include "document/undoMngr.h"
#include "events/eventFactories.h"
#include "files/paperEventLink.h"
#include "filters/filterHost.h"
#include "filters/filterReplay.h"
#include "platform/platform.h"
#include "platform/qt/qtAppFilter.h"
#include "platform/qt/qtDisplaySurface.h"
#include "platform/qt/qtHooks.h"
#include "transform/paperTransform.h"
#include "transform/selectMove.h"
#include "platform/warning.h"
#include "rulers/rulerMngr.h"
#include "text/glyphEngine.h"
#include "ui/progressDlg.h"

namespace vg::app {
namespace {

// The frame whose tool palette gives the filters their foreground and background colours (the
// filters read them through plain procedures); nil outside a run.
TMainForm* gPaletteFrame = nullptr;

Cardinal paletteForeground() {
  const TToolForm* t = gPaletteFrame != nullptr ? gPaletteFrame->toolForm() : nullptr;
  return t != nullptr ? t->foregroundColor() : 0xFF000000u;
}

Cardinal paletteBackground() {
  const TToolForm* t = gPaletteFrame != nullptr ? gPaletteFrame->toolForm() : nullptr;
  return t != nullptr ? t->backgroundColor() : 0xFFFFFFFFu;
}

// The filters read the palette's colours while the frame lives.
struct PaletteColorsForFilters {
  explicit PaletteColorsForFilters(TMainForm& AFrame) {
    gPaletteFrame = &AFrame;
    SFilterHost host = filterHost();
    host.foreground = &paletteForeground;
    host.background = &paletteBackground;
    FSaved = setFilterHost(host);
  }
  ~PaletteColorsForFilters() {
    setFilterHost(FSaved);
    gPaletteFrame = nullptr;
  }
  SFilterHost FSaved;
};

int gQuitPipe[2] = {-1, -1};

void onQuitSignal(int) {
  const char b = 1;
  [[maybe_unused]] const auto n = ::write(gQuitPipe[1], &b, 1);
}

// SIGINT and SIGTERM close the program's windows as a user would, so that a normal exit
// (profile save) follows.
class QuitOnSignal {
 public:
  QuitOnSignal() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gQuitPipe) != 0) return;
    m_notifier = new QSocketNotifier(gQuitPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [] {
      char b;
      [[maybe_unused]] const auto n = ::read(gQuitPipe[0], &b, 1);
      QApplication::closeAllWindows();
    });
    struct sigaction sa = {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
  ~QuitOnSignal() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    delete m_notifier;
    for (int& fd : gQuitPipe) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }

 private:
  QSocketNotifier* m_notifier = nullptr;
};

struct AppMutexRelease {
  ~AppMutexRelease() { releaseAppMutex(); }
};

// An unattended run (render or viewer switch) without a display draws offscreen: the platform
// is chosen before the application object exists.
void chooseOffscreenForUnattendedRun(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return;
  const char* d = std::getenv("DISPLAY");
  const char* wd = std::getenv("WAYLAND_DISPLAY");
  if ((d != nullptr && *d != 0) || (wd != nullptr && *wd != 0)) return;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr || argv[i][0] != '-') continue;
    const QString sw = QString::fromLocal8Bit(argv[i] + 1).toLower();
    if (sw == QLatin1String("render") || sw == QLatin1String("viewer")) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      return;
    }
  }
}

int run(int& argc, char** argv, const std::function<void(TMainForm&)>& onStarted) {
  // A write past the file-size limit fails with EFBIG and is reported as a failed save; the
  // signal's default would end the program instead.
  std::signal(SIGXFSZ, SIG_IGN);
  chooseOffscreenForUnattendedRun(argc, argv);
  // The application object exists before the command line is read: a warning can show there.
  QApplication app(argc, argv);
  platform::qt::installQtDisplaySurface();
  // One table, installed before any other thread starts: the Qt window-system hooks and the
  // engine's warnings shown as message boxes.
  platform::Hooks hooks = platform::qt::qtHooks();
  hooks.showWarning = &showEngineWarning;
  hooks.askWarningOkCancel = &askEngineWarningOkCancel;
  hooks.askYesNo = &askEngineYesNo;
  platform::installHooks(hooks);
  // The progress dialog of long file operations, and every document's ruler list, event
  // recorder and event player; document files store and continue the recording.
  ui::installProgressHooks();
  installRulerListFactory();
  installFreeTransformOperations();
  dialogs::installRulerDialogs();
  dialogs::installDocumentDialogRunners();
  dialogs::installPaletteDialogs();
  dialogs::setLayerOptionTones(&programMaterials().tones);
  filterui::installFilterDialogs();
  filterui::setColorMaskCursor([](Integer AId) { return app::screenCursor(AId); });
  // The mover of the move tool's selected area.
  installSelectMoveFactory();
  installEventFactories();
  // The filter packets of recordings play through the filters' own entries.
  installFilterReplay();
  // The layers' own undo of first-generation documents (legacy replays).
  installLayerUndoMngr();
  // The system fonts for the text tool, and the glyphs of text layers through them.
  installTextEngine();
  // The font window beside every text edited in the canvas.
  installFontWindow();
  installPaperEventLink();
  loadDragCopyCursor();
  platform::qt::AppEventFilter::instance();  // key state is tracked from the first event on
  // From here a quit request waits for the message loop, which then closes the windows.
  QuitOnSignal quit;

  // File arguments name files in the caller's working folder; a second start hands them on
  // to the first, which may work in another.
  QStringList args;
  for (int i = 1; i < argc; ++i) {
    QString a = QString::fromLocal8Bit(argv[i]);
    if (!a.isEmpty() && !isSwitchParam(a)) a = QFileInfo(a).absoluteFilePath();
    args << a;
  }
  if (checkCommandLine(args) > 0) return 0;
  // Results go to the "o" folder as the caller named it (made when missing); a folder that
  // cannot be made fails the writes, which the run reports.
  if (renderSettings().renderMode || renderSettings().viewerMode) prepareRenderOutput();

  AppMutexRelease release;
  if (!initApplication()) return 0;
  {
    // The main window's dialogs are the program's own; the clipboard is read through the
    // window's readers.
    TProgramMainDialogs mainDialogs;
    TProgramDialogFiles documentFiles;
    TProgramCommands commands;
    SMainFormServices services;
    services.dialogs = &mainDialogs;
    services.documentFiles = &documentFiles;
    services.commands = &commands;
    TMainForm frame(services);
    const PaletteColorsForFilters paletteColors(frame);
    const ProgramPresetEditors presetEditors(frame);
    mainDialogs.setReaders(&frame.readers());
    ui::setProgressMainWindow(&frame);
    frame.setParamFiles(fileArguments(args));
    frame.show();
    if (onStarted) QTimer::singleShot(0, &frame, [&frame, &onStarted] { onStarted(frame); });
    app.exec();
    exitApplication();
    ui::setProgressMainWindow(nullptr);
  }
  // An unattended run ends with its code.
  const RenderSettings& rs = renderSettings();
  if ((rs.renderMode || rs.viewerMode) && renderExitCode() >= 0) return renderExitCode();
  return 0;
}

}  // namespace

bool initApplication() {
  appProfile().loadProfile();
  installMaterials();
  installFileDialogs();
  return true;
}

bool exitApplication() {
  CAppProfile& p = appProfile();
  if (MainWindowLink* main = mainWindow()) {
    if (DrawWindowLink* dw = main->activeDrawWindow(); dw != nullptr && dw->isNormalState()) {
      const QRect b = dw->bounds();
      p.FLastWindowPos = {b.x(), b.y()};
      p.FLastWindowWidth = b.width();
      p.FLastWindowHeight = b.height();
    }
  }
  p.saveProfile();
  return true;
}

int runApplication(int& argc, char** argv, const std::function<void(TMainForm&)>& onStarted) {
  try {
    return run(argc, argv, onStarted);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "verdigrain: start-up failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "verdigrain: start-up failed\n");
  }
  return 1;
}

}  // namespace vg::app
