// TMainForm: the program's main window, an MDI frame whose children are the drawing windows.
// It owns the menus and actions, the status bar, the recent-file lists, the update timer and
// (from its first activation on) the tool palette; it creates the drawing windows, routes every
// file that comes in to the opener of its kind, and saves the active document.
//
// The frame, its refresh and closing are here (mainForm.cpp); file routing in fileRouting.cpp,
// the status bar's outputs in mainStatus.cpp, actions and their gates in mainActions.cpp, key,
// wheel and pen routing in inputRouting.cpp.
#pragma once

#include <cstdint>

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "app/fileReaders.h"
#include "app/mainWindowLink.h"
#include "app/mruFileList.h"
#include "app/statusBar.h"
#include "drawwindow/drawWindow.h"

class QAction;
class QMenu;
class QToolBar;
class QDialog;

namespace vg::ui {
class TDockFloatManager;
}
namespace vg {
class IInputPalette;
class IEventTools;
class TToolForm;
class IPaletteHost;
}  // namespace vg

namespace vg::app {

class TActionTable;
class TInputRouter;
class IMainCommands;
class IWorkspaceHost;
class TWorkspaces;
class TVersionCheck;

// The services the main window reaches through interfaces (tests bring fakes); nullptr takes
// the program's own.
struct SMainFormServices {
  IFileReaders* readers = nullptr;
  IEventFiles* events = nullptr;
  IMainDialogs* dialogs = nullptr;
  IDocumentFiles* documentFiles = nullptr;
  IMainCommands* commands = nullptr;
};

class TMainForm : public QMainWindow, public MainWindowLink, public IMainWindow {
 public:
  explicit TMainForm(SMainFormServices services = {});
  ~TMainForm() override;

  // ---- MainWindowLink ----
  QWidget* widget() override { return this; }
  DrawWindowLink* activeDrawWindow() override;
  Integer answerInstanceQuery(std::int64_t wParam, std::int64_t lParam) override;
  Integer receiveHandOver(const QByteArray& data) override;
  void restoreAndRaise() override;

  // ---- IMainWindow (what the drawing windows call) ----
  std::vector<TDrawWindow*> drawWindows() const override;
  void outputStatusText(Integer item, const std::string& text) override;
  void outputStatusZoom(Single zoom) override;
  void outputStatusRot(Single angle) override;
  void UpdateEnable(bool enable) override;
  ePaintLevel mainPaintLevel() const override { return static_cast<ePaintLevel>(paintLevel); }
  // The MDI area's viewport: the drawing windows are fitted into it (the status and tool bars
  // lie outside it).
  SMainFrameMetrics frameMetrics() const override;
  Integer mdiChildCount() const override;
  sBox lastWindowBounds() const override;
  void storeLastWindowPos(TPoint pos) override;
  void storeLastWindowSize(Integer width, Integer height) override;
  void setChildWinMax(bool on) override;

  // ---- Frame ----
  // The active drawing window or nil.
  TDrawWindow* AC() const;
  void WaitStrokeEnd();
  bool IsActiveCanvasOperation() const;
  void setMainCaption(const QString& text);
  static QString getVersionString();
  // A new drawing window (the serial counter raised first); nil when none could be made.
  TDrawWindow* CreateMDIChild(const QString& name);
  TDrawWindow* findDrawWindow(const QString& path) const;
  void CalcMDIChildrenFormSize() override;
  Integer doShowModal(QDialog& form);
  void switchPaintLevel(Integer level);
  // True when the replay progress was shown (more than 1000 ms after the last time).
  bool updateEventPlayCaption(TDrawWindow* window, Cardinal time, Integer position, Integer count);
  void refreshFrame();
  void Timer1Timer();
  bool closeActiveWindow();
  // Closes a drawing window as its close box does; true when it closed.
  bool closeDrawWindow(TDrawWindow* window);
  // The delayed set-up of the first activation (runs once).
  void doFirstActivate();
  void savePosition();
  bool FormCloseQuery();
  // The files of the command line, opened at the first activation.
  void setParamFiles(const QStringList& args) { FParamFiles = args; }
  // The serial number of the latest drawing window (0 before the first).
  static Integer drawWindowSerial();

  QMdiArea* mdiArea() const { return FMdiArea; }
  TStatusBar* statusPanels() const { return FStatusBar; }
  TMRUFileList& fileMRUList() { return FFileMRUList; }
  TMRUFileList& windowMRUList() { return FWindowMRUList; }
  TMRUFileList& materialMRUList() { return FMaterialMRUList; }
  TToolForm* toolForm() const;
  // The floating tool windows (the tool palette first).
  ui::TDockFloatManager* floatManager() const { return FFloatManager; }
  IToolPalette& palette();
  TActionTable& actions() { return *FActions; }
  // The separator of a menu place ("fileMRU", "windowList", "workspaceList"); nil for none.
  QAction* menuPlace(const QString& name) const;
  IFileReaders& readers() { return *FReaders; }
  IEventFiles& events() { return *FEvents; }
  TInputRouter& input() { return *FInput; }
  IMainDialogs& dialogs() { return *FDialogs; }
  IMainCommands& commands() { return *FCommands; }
  TWorkspaces& workspaces() { return *FWorkspaces; }
  TVersionCheck& versionCheck() { return *FVersionCheck; }
  // The tool bar (nil before the menus are built).
  QToolBar* toolBar() const { return FToolBar; }

  // ---- Routines of the commands (mainRoutines.cpp) ----
  // The canvas-size and resolution dialogs of the active window; true when it changed.
  bool changeCanvasSize();
  bool changeResolution();
  void changeCanvasColor(Cardinal color);
  void showPreferences();
  void showShortCutSetup();
  void openLocalHelp();
  void openWebHelp();
  void openOnlinePage();

  bool firstActivate = true;
  bool fastUpdt = false;
  bool bMenuLoop = false;
  bool FStroking = false;
  bool FMoveControlBand = false;
  bool FIsActivated = false;
  Cardinal eventCapTime = 0;
  Integer paintLevel = 0;
  TStatusType FStatusType = stSize;

  // ---- File routing (fileRouting.cpp) ----
  bool canAcceptFileCmd() const;
  bool canAcceptOpenFile() const;
  bool checkFileExists(const QString& path, bool warn) const;
  TDrawWindow* openFile(const QString& path);
  void OpenParamFile(const QStringList& args);
  // Files dropped on the window, in order.
  void openDroppedFiles(const QStringList& paths);
  // Opens the queued hand-overs in order; a box shown meanwhile lets further ones queue up
  // behind it instead of opening (and showing their own boxes) inside it.
  void openHandOvers();
  void fileMRUListMRUItemClick(const QString& path);
  void updateWindowMRU();
  void windowMRUListMRUItemClick(const QString& name);
  bool openFileWithDialog();
  bool openEventFileWithDialog();
  bool newDocument();
  bool createNewDocument(Integer width, Integer height, Integer dpi, bool canvasTransparent,
                         bool layerTransparent, const QString& name);
  bool newFromClipboard();
  bool saveActiveDocument();

  // ---- Status bar (mainStatus.cpp) ----
  void outputStatusText(const QString& text, Integer item);
  void outputStatusReso(Integer width, Integer height);
  void outputStatusAllMemory(std::uint64_t bytes);
  void outputStatusUndoMemory(std::uint64_t bytes);
  void outputStatusLayerMemory(std::uint64_t bytes);
  void outputStatus();
  void outputStatusTabletType(Integer type);
  void outputStatusTabletMode(bool tabletCoordinates);
  void StatusBarMouseDown(Byte part, QPoint anchor);
  // The popup menu of a status panel brought up to date (statusPopups.cpp); nil for a panel
  // without one.
  QMenu* statusMenu(Byte part);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  TDrawWindow* openDocumentFile(const QString& path);
  TDrawWindow* openPSDFile(const QString& path);
  TDrawWindow* openWPBFile(const QString& path);
  TDrawWindow* openImageFile(const QString& path);
  TDrawWindow* openEventFile(const QString& path, bool paused);
  TDrawWindow* openDUDFile(const QString& path);
  void attachToPalette(TDrawWindow* w);
  // Merged, fitted and attached to the palette; with beginRecording the document's recording
  // goes on with a begin packet.
  void finishLoadedWindow(TDrawWindow* w, bool beginRecording = false);
  void buildMenus();
  void buildToolBar();
  void applicationActivate();

  std::unique_ptr<IFileReaders> FOwnReaders;
  std::unique_ptr<IEventFiles> FOwnEvents;
  std::unique_ptr<IMainDialogs> FOwnDialogs;
  std::unique_ptr<IDocumentFiles> FOwnDocumentFiles;
  IFileReaders* FReaders = nullptr;
  IEventFiles* FEvents = nullptr;
  IMainDialogs* FDialogs = nullptr;
  IDocumentFiles* FDocumentFiles = nullptr;
  std::unique_ptr<IMainCommands> FOwnCommands;
  IMainCommands* FCommands = nullptr;
  QToolBar* FToolBar = nullptr;

  QMdiArea* FMdiArea = nullptr;
  TStatusBar* FStatusBar = nullptr;
  QTimer Timer1;
  QTimer FIdleTimer;
  TMRUFileList FFileMRUList;
  TMRUFileList FWindowMRUList;
  // The tool palette's recent material files.
  TMRUFileList FMaterialMRUList;
  // Owns the floating tool windows, the tool palette among them.
  ui::TDockFloatManager* FFloatManager = nullptr;
  QPointer<TToolForm> FTool;
  std::unique_ptr<IPaletteHost> FPaletteHost;
  std::unique_ptr<IToolPalette> FPaletteProxy;
  // The same object as the windows' input side and the recorders see it.
  IInputPalette* FInputPalette = nullptr;
  const IEventTools* FEventTools = nullptr;
  std::unique_ptr<TActionTable> FActions;
  std::unique_ptr<IWorkspaceHost> FWorkspaceHost;
  std::unique_ptr<TWorkspaces> FWorkspaces;
  std::unique_ptr<TVersionCheck> FVersionCheck;
  std::unique_ptr<TInputRouter> FInput;
  std::map<const TDrawWindow*, std::unique_ptr<IDrawWindowTools>> FWindowTools;
  QStringList FParamFiles;
  // Handed-over paths waiting to be opened, one at a time (openHandOvers).
  QStringList FHandOvers;
  bool FHandOverScheduled = false;
  bool FOpeningHandOver = false;
  QMenu* FFileMenu = nullptr;
  QMenu* FWindowMenu = nullptr;
  // The separators of the menus after which the program puts its lists (SMenuRow miPlace).
  std::vector<std::pair<QString, QAction*>> FMenuPlaces;
  std::array<QMenu*, stiMaxNum> FStatusMenus{};
  bool FDestroying = false;
};

}  // namespace vg::app
