/*
 * Builds the main window and runs it from construction through first activation and refresh to
 * closing. The constructor wires services, menus, timers and a proxy that stands in for the tool
 * palette, because the real palette is made only in doFirstActivate. Drawing windows are made in
 * CreateMDIChild, which links each one to the proxy, to its own tools object and to this window.
 * UpdateEnable refreshes the action gates and decides between the steady timer and the idle timer,
 * and both timers drive refreshFrame. Teardown is ordered: FDestroying is set, then the drawing
 * windows go, then their tools, then the palette.
 */
#include "app/mainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDevice>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>

#include "profile/appProfile.h"
#include "app/programMaterials.h"
#include "app/appStrings.h"
#include "app/commandLine.h"
#include "app/cursorTable.h"
#include "profile/shortCutMngr.h"
#include "app/eventFiles.h"
#include "app/inputRouting.h"
#include "app/mainActions.h"
#include "app/mainCommands.h"
#include "app/messageBoxes.h"
#include "app/recentLists.h"
#include "app/renderRun.h"
#include "app/singleInstance.h"
#include "toolpalette/toolForm.h"
#include "ui/dockFloatManager.h"
#include "app/versionCheck.h"
#include "app/versionReply.h"
#include "app/windowLinks.h"
#include "app/workspaces.h"
#include "drawwindow/eventPlayback.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/transformTool.h"
#include "drawwindow/listDrops.h"
#include "transform/selectTransform.h"
#include "events/eventFactories.h"
#include "gradient/gradObj.h"
#include "layers/maskMngr.h"

namespace vg::app {

namespace {

// CreateMDIChild raises this before it tries to make the window, so a failed attempt uses up a
// number too. The constructor sets it back to 0.
Integer gDrawWindowSerial = 0;

// The save question of a closing window: the quoted name, then whether to save.
constexpr const char16_t* kStrAskSave = u"%1は変更されています。\r保存しますか？";  // 65018

// The tool palette as the drawing windows and the recorders reach it: the palette once it
// exists, nothing before (the palette is made at the first activation).
class TPaletteProxy : public IToolPalette, public IInputPalette, public IEventTools {
 public:
  // Keeps the form and not the palette: each call looks the palette up again through tool(), so a
  // proxy handed out before the first activation starts to forward once the palette exists.
  explicit TPaletteProxy(TMainForm& f) : FForm(f) {}
  // ---- IToolPalette ----
  TDrawWindow* window() const override { return tool() ? tool()->window() : nullptr; }
  void SetWindow(TDrawWindow* w) override {
    if (tool()) tool()->SetWindow(w);
  }
  TStroke* stroke() const override { return tool() ? tool()->stroke() : nullptr; }
  CPenRender* penRender() const override { return tool() ? tool()->penRender() : nullptr; }
  CPenRender5* penRender5() const override { return tool() ? tool()->penRender5() : nullptr; }
  sSize ghostSize() const override { return tool() ? tool()->ghostSize() : sSize{0, 0}; }
  void SetDisplayCenter(TPoint p) override {
    if (tool()) tool()->SetDisplayCenter(p);
  }
  void SetDisplayScale(Single v) override {
    if (tool()) tool()->SetDisplayScale(v);
  }
  void SetClientSize(sSize s) override {
    if (tool()) tool()->SetClientSize(s);
  }
  void SetDisplaySize(TDrawWindow* w, Integer x, Integer y) override {
    if (tool()) tool()->SetDisplaySize(w, x, y);
  }
  void UpdateNavigatorView() override {
    if (tool()) tool()->UpdateNavigatorView();
  }
  void setDragObjectMode(bool drag) override {
    if (tool()) tool()->setDragObjectMode(drag);
  }
  void UpdateOptionView(bool rebuild) override {
    // The call goes through the interface type, so the name is looked up in IToolPalette and not
    // in TToolForm.
    if (tool()) static_cast<IToolPalette*>(tool())->UpdateOptionView(rebuild);
  }
  void UpdateRulerView(bool all) override {
    if (tool()) static_cast<IToolPalette*>(tool())->UpdateRulerView(all);
  }
  void UpdateToolView() override {
    if (tool()) static_cast<IToolPalette*>(tool())->UpdateToolView();
  }
  void UpdatePenMtdView() override {
    if (tool()) static_cast<IToolPalette*>(tool())->UpdatePenMtdView();
  }
  void UpdatePenNibView() override {
    if (tool()) static_cast<IToolPalette*>(tool())->UpdatePenNibView();
  }
  void PreviewMakeImage() override {
    if (tool()) tool()->FPreviewMakeImage();
  }
  void clearInfomationView() override {
    if (tool()) tool()->clearInfomationView();
  }
  void clearLoupe() override {
    if (tool()) tool()->clearLoupe();
  }
  void UpdateLists() override {
    if (tool()) tool()->UpdateLists();
  }
  eDropSource dropSourceKind(const QObject* source) const override {
    return tool() ? tool()->dropSourceKind(source) : dsNone;
  }
  TDrawWindow* dropSourceWindow(const QObject* source) const override {
    return tool() ? tool()->dropSourceWindow(source) : nullptr;
  }
  bool selectedMaskExists() const override { return tool() && tool()->selectedMaskExists(); }
  Integer layerPreviewMax() const override {
    // The qualified call runs the interface's own default and is not dispatched virtually; without
    // the qualifier it would come back to this override and recurse.
    return tool() ? tool()->layerPreviewMax() : IToolPalette::layerPreviewMax();
  }
  Integer maskPreviewMax() const override {
    return tool() ? tool()->maskPreviewMax() : IToolPalette::maskPreviewMax();
  }
  // ---- IInputPalette ----
  TToolSubKind toolSubMode() const override {
    return tool() ? tool()->toolSubMode() : tskDrawLocus;
  }
  void setToolSubMode(TToolSubKind k) override {
    if (tool()) tool()->setToolSubMode(k);
  }
  void SetForegroundColor(Cardinal c) override {
    if (tool()) tool()->SetForegroundColor(c);
  }
  void SetBackgroundColor(Cardinal c) override {
    if (tool()) tool()->SetBackgroundColor(c);
  }
  Single GetSelectNibRadius() const override { return tool() ? tool()->GetSelectNibRadius() : 0; }
  Single radiusSpan() const override { return tool() ? tool()->radiusSpan() : 1; }
  void SetPenRadius(Single r) override {
    if (tool()) tool()->SetPenRadius(r);
  }
  void penSizeDragEnd() override {
    if (tool()) tool()->penSizeDragEnd();
  }
  // Unlike the other yes/no queries of this class, this one answers true while there is no
  // palette.
  bool toolIsPainting() const override { return !tool() || tool()->toolIsPainting(); }
  bool toolSmudgesOrBlurs() const override { return tool() && tool()->toolSmudgesOrBlurs(); }
  void SetDisplayRotation(Single rad) override {
    if (tool()) tool()->SetDisplayRotation(rad);
  }
  void UpdateInfomationView(Single x, Single y) override {
    if (tool()) tool()->UpdateInfomationView(x, y);
  }
  bool loupeVisible() const override { return tool() && tool()->loupeVisible(); }
  void UpdateLoupeView(TPoint p, bool fix) override {
    if (tool()) tool()->UpdateLoupeView(p, fix);
  }
  bool grabberControlVisible() const override { return tool() && tool()->grabberControlVisible(); }
  TToolDetail toolDetail() const override { return tool() ? tool()->toolDetail() : tdPencil6; }
  void UpdateLayerView() override {
    if (tool()) tool()->UpdateLayerView();
  }
  void UpdateMaskView() override {
    if (tool()) tool()->UpdateMaskView();
  }
  // Without a palette the result is false and neither mode nor sub is written, so a caller must
  // not read them after false.
  bool CheckSysMode(eSYSMODE& mode, Byte& sub, bool keyOnly) const override {
    return tool() && tool()->CheckSysMode(mode, sub, keyOnly);
  }
  bool CheckSysMode(eSYSMODE& mode, Integer& sub, bool keyOnly) const override {
    return tool() && tool()->CheckSysMode(mode, sub, keyOnly);
  }
  void HookSysMode(eSYSMODE mode, Byte sub) override {
    if (tool()) tool()->HookSysMode(mode, sub);
  }
  void UnhookSysMode(bool forceEnd) override {
    if (tool()) tool()->UnhookSysMode(forceEnd);
  }
  void HookMouse() override {
    if (tool()) tool()->HookMouse();
  }
  void UnhookMouse() override {
    if (tool()) tool()->UnhookMouse();
  }
  Integer toolCursor(TToolSubKind k) const override { return tool() ? tool()->toolCursor(k) : 0; }
  Integer brushCursor() const override { return tool() ? tool()->brushCursor() : 5; }
  // ---- IEventTools ----
  const CPenShapeObj* getSelectPenNib() const override {
    return tool() ? tool()->getSelectPenNib() : nullptr;
  }
  // The gradient set's active gradient, whose stops a gradient fill's recording carries.
  const CColorSlotGroup* getGradGroup() const override {
    // Taken from the program's material sets and not from the palette, so it answers before the
    // first activation as well. Null means that no gradient is active.
    const CGradObj* g = programMaterials().gradients.getActiveGrad();
    return g != nullptr ? &g->crsg() : nullptr;
  }
  SGradAttr getGradAttr() const override {
    const CGradObj* g = programMaterials().gradients.getActiveGrad();
    return g != nullptr ? g->attr() : SGradAttr{};
  }

 private:
  // The form keeps the palette in a QPointer, so this is null before the first activation and
  // again once the palette has been destroyed.
  TToolForm* tool() const { return FForm.toolForm(); }
  TMainForm& FForm;
};

// The main window as the tool palette reaches it: its actions by name, its document area, the
// question box and the program's material sets.
class TPaletteHostOf : public IPaletteHost {
 public:
  explicit TPaletteHostOf(TMainForm& f) : FForm(f) {}
  // A linear search by object name. An unknown name gives null, which callers have to test, as
  // cropImage does.
  QAction* action(const QString& name) const override {
    for (QAction* a : FForm.actions().actions()) {
      if (a->objectName() == name) return a;
    }
    return nullptr;
  }
  QRect clientArea() const override {
    const QWidget* area = FForm.centralWidget();
    // With no central widget the whole window's rectangle answers instead. Otherwise the result is
    // the area's rectangle in screen coordinates.
    if (area == nullptr) return FForm.geometry();
    // The window's layout places the area now, also before the window is first shown.
    if (FForm.layout() != nullptr) FForm.layout()->activate();
    return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
  }
  // The namespace is needed: an unqualified name would find this member first and call itself
  // without end.
  Integer askYesNoCancel(const QString& text) override { return app::askYesNoCancel(text); }
  void focusMain() override { FForm.activateWindow(); }
  CPenMethodMngr* brushSet() const override { return &programMaterials().brushes; }
  CPenShapeMngr* nibSet() const override { return &programMaterials().nibs; }
  TSwatchMngr* swatchSet() const override { return &programMaterials().swatches; }
  CGradMngr* gradientSet() const override { return &programMaterials().gradients; }
  CToneMngr* toneSet() const override { return &programMaterials().tones; }
  const CShortCutMngr* shortcuts() const override { return &FForm.actions().shortcuts(); }
  void cropImage() override {
    if (QAction* a = action(QStringLiteral("ActImgTrim"))) a->trigger();
  }
  void switchPaintLevel(ePaintLevel level) override { FForm.switchPaintLevel(level); }
  void clearHint() override { FForm.outputStatusText(stiHint, std::string()); }
  void setUserCursor(const platform::SCursorImage* image) override { setScreenCursor(38, image); }
  QStringList recentMaterials() const override { return FForm.materialMRUList().Items(); }
  void addRecentMaterial(const QString& path) override {
    FForm.materialMRUList().InsertItem(0, path);
  }
  void removeRecentMaterial(const QString& path) override {
    FForm.materialMRUList().RemoveItem(path);
  }
  void setRecentMaterialMenu(QAction* anchor,
                             std::function<void(const QString&)> onClick) override {
    // The callback is captured by value, so it stays valid after this call returns. A later call
    // replaces the earlier handler, since the list holds a single one.
    TMRUFileList& list = FForm.materialMRUList();
    list.OnMRUItemClick = [onClick](QObject*, const QString& path) { onClick(path); };
    list.setFileMenu(anchor);
  }

 private:
  TMainForm& FForm;
};

// A window's own tools as the main window provides them: the save question and Save As.
class TWindowTools : public IDrawWindowTools {
 public:
  // Null while the window is being constructed: the window needs its tools in its links, so
  // CreateMDIChild makes the tools first and fills this in afterwards. That is why the methods
  // that use it test it.
  TDrawWindow* FWindow = nullptr;
  Integer askSaveChanges(const std::string& quotedName) override {
    // arg puts the already quoted name in place of %1; no quotes are added here.
    return askYesNoCancel(QString::fromUtf16(kStrAskSave).arg(QString::fromStdString(quotedName)));
  }
  bool doSaveAs() override { return FWindow != nullptr && FWindow->doSaveAs(); }
  // Drops from the palette's lists: copies from the source list's window into this one.
  void doPasteLayers(TDrawWindow* source) override {
    // The vg qualifier reaches the free function; the member of the same name would otherwise hide
    // it.
    if (FWindow != nullptr && source != nullptr) vg::doPasteLayers(*FWindow, *source);
  }
  void doPasteMask(TDrawWindow* source) override {
    if (FWindow != nullptr && source != nullptr) vg::doPasteMask(*FWindow, *source);
  }
  void doPasteRuler(TDrawWindow* source) override {
    if (FWindow != nullptr && source != nullptr) vg::doPasteRuler(*FWindow, *source);
  }
  // The text edited in the canvas: ended (kept) when the window closes or another one is
  // activated.
  bool hasTextEditor() const override {
    return FWindow != nullptr && isTextEditOpen(FWindow->input());
  }
  void endTextEdit() override {
    if (FWindow != nullptr) vg::endTextEdit(FWindow->input(), true);
  }
  // The window's input installs the current tool's procedures, takes the program's paint level
  // and shows the tool's cursor.
  void updateEventProcs(bool forceEnd) override {
    if (FWindow != nullptr) FWindow->input().updateEventProcs(forceEnd);
  }
  bool switchPaintLevel(ePaintLevel level) override {
    return FWindow != nullptr && FWindow->input().strokes().switchPaintLevel(level);
  }
  void UpdateControls() override {
    if (FWindow != nullptr) FWindow->input().UpdateControls();
  }
  TToolSubKind GetToolSubMode() const override {
    return FWindow != nullptr ? FWindow->input().GetToolSubMode() : tskDrawLocus;
  }
  // The free transform of the window's tools.
  bool isFreeTransform() const override {
    return FWindow != nullptr && FWindow->input().tools().isFreeTransform();
  }
  Integer showTransformEndDialog() override {
    return FWindow != nullptr ? vg::showTransformEndDialog(FWindow->input()) : 7;
  }
  void transformEnd(bool apply) override {
    if (FWindow != nullptr) FWindow->input().tools().transformEnd(apply);
  }
  Integer transformMode() const override {
    // The transformer belongs to the paper, so three things can be missing: the window, its paper
    // or the transformer. Each of them gives 0.
    const TPaper* p = FWindow != nullptr ? FWindow->Paper() : nullptr;
    return p != nullptr && p->FreeTransformer() != nullptr ? p->FreeTransformer()->TransformMode()
                                                           : 0;
  }
  void setTransformMode(Integer mode) override {
    // The range is tested before the cast, so a number outside the enumeration, such as -1 or
    // tmFreeTransform + 1, is ignored and never becomes an eTransformMode.
    if (FWindow != nullptr && mode >= 0 && mode <= tmFreeTransform)
      vg::transformLayer(FWindow->input(), static_cast<eTransformMode>(mode));
  }
  // The preferences taken again from the profile (on activation too).
  void dispatchProfile(bool mk) override {
    // The window's profile and its input's profile are both rebuilt from the program profile
    // before the window's dispatchProfile runs, so that call starts from current settings. Render
    // and viewer mode count as one flag here, as they do in CreateMDIChild.
    if (FWindow == nullptr) return;
    const RenderSettings& rs = renderSettings();
    FWindow->setProfile(drawWindowProfile(appProfile(), rs.renderMode || rs.viewerMode));
    FWindow->input().profile() = inputProfile(appProfile());
    FWindow->dispatchProfile(mk);
  }
  // The window's input holds only a plain pointer to this link. The link lives as long as this
  // tools object, so the entry in FWindowTools must outlast the window's use of it.
  std::unique_ptr<TWindowInputLink> FInputLink;
};

// The active drawing window as the shell's start-up code, boxes and instance server see it.
class TDrawWindowLinkOf : public DrawWindowLink {
 public:
  // Set by activeDrawWindow just before the link is handed out. The methods below use it without a
  // test, so the link is valid only while that window lives.
  TDrawWindow* FWindow = nullptr;
  bool eventPlaying() const override { return FWindow->m_eventPlaying; }
  QString eventPath() const override { return QString::fromStdString(FWindow->filePath); }
  void renderQuit(const QString& path, int code) override { app::renderQuit(path, code); }
  bool isNormalState() const override { return !FWindow->isMinimized() && !FWindow->isMaximized(); }
  // Named with its class so that QWidget's geometry is the one called, whatever TDrawWindow
  // declares itself.
  QRect bounds() const override { return FWindow->QWidget::geometry(); }
};

// One shared object: the next activeDrawWindow call points it at the window active then, also for
// a caller that still holds the earlier result. Use the link at once and do not store it.
TDrawWindowLinkOf gActiveLink;

}  // namespace

// ---------------------------------------------------------------------------------------
// Creation and destruction

TMainForm::TMainForm(SMainFormServices services) {
  // The defaults are made in every case, and the plain pointers below then choose between them and
  // the services passed in. Passed services are not owned here and must outlive this window.
  FOwnReaders = std::make_unique<IFileReaders>();
  FOwnEvents = std::make_unique<TProgramEventFiles>(this);
  FOwnDialogs = std::make_unique<IMainDialogs>();
  FOwnDocumentFiles = std::make_unique<TProgramDocumentFiles>();
  FReaders = services.readers ? services.readers : FOwnReaders.get();
  FEvents = services.events ? services.events : FOwnEvents.get();
  FDialogs = services.dialogs ? services.dialogs : FOwnDialogs.get();
  FDocumentFiles = services.documentFiles ? services.documentFiles : FOwnDocumentFiles.get();
  FOwnCommands = std::make_unique<IMainCommands>();
  FCommands = services.commands ? services.commands : FOwnCommands.get();
  // One object seen through three interfaces. The two plain pointers are taken before the move,
  // which hands over ownership but leaves the object at its address, so they stay valid as long as
  // FPaletteProxy does.
  auto proxy = std::make_unique<TPaletteProxy>(*this);
  FInputPalette = proxy.get();
  FEventTools = proxy.get();
  FPaletteProxy = std::move(proxy);
  installEventTools(FEventTools);

  CAppProfile& p = appProfile();
  setMainCaption(QString::fromUtf16(kProductName));
  FMdiArea = new QMdiArea(this);
  setCentralWidget(FMdiArea);
  // Before the first activation there is no palette, and AC() can be null when no window is
  // active. SetWindow is skipped in both cases, but the gates are brought up to date regardless.
  connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
    if (auto* w = AC(); w != nullptr && toolForm() != nullptr) toolForm()->SetWindow(w);
    UpdateEnable(true);
  });
  FStatusBar = new TStatusBar(this);
  setStatusBar(FStatusBar);
  FStatusBar->onPanelClick = [this](Byte part, QPoint anchor) { StatusBarMouseDown(part, anchor); };

  configureRecentList(FFileMRUList, RecentList::Files);
  FFileMRUList.OnMRUItemClick = [this](QObject*, const QString& path) {
    fileMRUListMRUItemClick(path);
  };
  configureRecentList(FWindowMRUList, RecentList::Windows);
  configureRecentList(FMaterialMRUList, RecentList::Materials);
  FMaterialMRUList.Loaded();
  FWindowMRUList.OnMRUItemClick = [this](QObject*, const QString& name) {
    windowMRUListMRUItemClick(name);
  };
  FMoveControlBand = false;
  loadCursors();
  FActions = std::make_unique<TActionTable>(*this);
  buildMenus();
  buildToolBar();
  FWorkspaceHost = makeMainWorkspaceHost(*this);
  FWorkspaces = std::make_unique<TWorkspaces>(p, *FWorkspaceHost);
  // The menu is found by its object name, so buildMenus has to run before this line; otherwise
  // findChild returns null.
  FWorkspaces->setMenu(menuBar()->findChild<QMenu*>(QStringLiteral("MenuWorkspaces")));
  FVersionCheck = std::make_unique<TVersionCheck>(p);
  // The gates that read the clipboard follow its content.
  if (QClipboard* cb = QGuiApplication::clipboard())
    connect(cb, &QClipboard::dataChanged, this, [this] { UpdateEnable(true); });
  FFileMRUList.Loaded();
  FInput = std::make_unique<TInputRouter>(*this);
  eventCapTime = 0;
  bMenuLoop = false;
  p.appVerID = 40;
  firstActivate = true;
  setAcceptDrops(true);

  // One coordinate of 0 or more is enough for the saved position to count. (-8, 0) is applied as
  // it stands, while (-1, -1) leaves the placing to the window system.
  if (p.mainWinPos.x >= 0 || p.mainWinPos.y >= 0) move(p.mainWinPos.x, p.mainWinPos.y);
  if (!p.mainWinMax) {
    // Each side falls back by itself: a saved size of (-1, 600) gives 1024 x 600. When the window
    // was last maximized, the saved size is not applied at all.
    resize(p.mainWinSize.x >= 0 ? p.mainWinSize.x : 1024,
           p.mainWinSize.y >= 0 ? p.mainWinSize.y : 768);
  }
  if (p.mainWinMax) setWindowState(windowState() | Qt::WindowMaximized);

  FStatusType = stSize;
  FStroking = false;
  outputStatusTabletType(p.tabletType);
  outputStatusTabletMode(p.DrawToolMode);

  // The steady refresh, four times a second. UpdateEnable starts it again if it finds it stopped.
  Timer1.setInterval(250);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1.start();
  // An interval of 0 fires whenever the event loop has nothing else to do, so a replay or network
  // document advances as fast as the program can manage. The timer stops itself once fastUpdt is
  // off, and UpdateEnable starts it again.
  FIdleTimer.setInterval(0);
  connect(&FIdleTimer, &QTimer::timeout, this, [this] {
    if (fastUpdt)
      refreshFrame();
    else
      FIdleTimer.stop();
  });
  gDrawWindowSerial = 0;
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    // FIsActivated changes only after applicationActivate returns, so code run from there still
    // sees the old value.
    if (s == Qt::ApplicationActive) applicationActivate();
    FIsActivated = s == Qt::ApplicationActive;
  });
  // Done last, so that whoever asks for the main window finds it fully built.
  setMainWindow(this);
}

TMainForm::~TMainForm() {
  // From here on AC() returns null, and UpdateEnable, refreshFrame and Timer1Timer return at once,
  // so calls from closing windows no longer reach half-destroyed parts. It also keeps the
  // destroyed handler from erasing entries of FWindowTools.
  FDestroying = true;
  Timer1.stop();
  FIdleTimer.stop();
  // Cleared only if this window is still the registered one, so another registered window is left
  // in place.
  if (mainWindow() == this) setMainWindow(nullptr);
  // The drawing windows go first: they still call this window while they close.
  for (QMdiSubWindow* w : FMdiArea->subWindowList()) delete w;
  if (installedEventTools() == FEventTools) installEventTools(nullptr);
  // Must come after the windows are deleted: they hold plain pointers to these tools and to the
  // input links inside them.
  FWindowTools.clear();
  FInput.reset();
  // The float manager frees the tool windows, the tool palette among them.
  TToolForm* tool = FTool.data();
  // Destroyed here and not with the members, because the palette was given plain pointers to
  // FPaletteHost and through it reaches the actions and recent lists. All of those still exist
  // while this body runs.
  destroyToolForm(tool);
  FFloatManager = nullptr;
}

// ---------------------------------------------------------------------------------------
// First activation

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Queued, so the set-up starts from the event loop after the window has been shown. An
  // activation event may come first; doFirstActivate tests the flag again, so the set-up still
  // runs once.
  if (firstActivate) QTimer::singleShot(0, this, [this] { applicationActivate(); });
}

// Reached from showEvent, from changeEvent and from the application's state change, in whatever
// order the platform sends them.
void TMainForm::applicationActivate() {
  if (firstActivate) doFirstActivate();
  UpdateEnable(true);
}

void TMainForm::doFirstActivate() {
  if (!firstActivate) return;
  // Cleared before the work starts, because the steps below, activateWindow among them, can bring
  // in activation events that lead back here.
  firstActivate = false;
  FPaletteHost = std::make_unique<TPaletteHostOf>(*this);
  // The host must exist first, since the palette receives a plain pointer to it.
  FTool = createToolForm(this, FPaletteHost.get(), 96);
  FFloatManager = FTool->PalMngr();
  FActions->loadShortCuts();
  FTool->setLastTools();
  FTool->setNextDetails();
  paintLevel = PAINT_LEVEL_kX6;
  FWorkspaces->UpdateWorkspaceMenu();
  FTool->InitFirstTime();
  setMainCaption(QString::fromUtf16(kProductName));
  // Only after the palette is set up, so that the windows opened for these files find a real
  // palette behind the proxy.
  OpenParamFile(FParamFiles);
  activateWindow();
  const CAppProfile& p = appProfile();
  // The build number is padded to two digits: 6, 2 and 5 give "6.2.05".
  latestVersionText = QString::asprintf("%d.%d.%.2d", int(p.LatestMajorVersion),
                                        int(p.LatestMinorVersion), int(p.LatestBuildVersion));
  // Started once this returns: the first activation never waits for the network.
  if (isVersionCheckDue(p))
    QTimer::singleShot(0, FVersionCheck.get(), [this] { FVersionCheck->startVersionCheck(); });
}

// ---------------------------------------------------------------------------------------
// Accessors

TToolForm* TMainForm::toolForm() const { return FTool.data(); }

DrawWindowLink* TMainForm::activeDrawWindow() {
  // AC() is asked on each call, so the answer follows the active window; null means there is none
  // or the program is closing.
  TDrawWindow* w = AC();
  if (w == nullptr) return nullptr;
  gActiveLink.FWindow = w;
  return &gActiveLink;
}

Integer TMainForm::answerInstanceQuery(std::int64_t wParam, std::int64_t) {
  return instanceAnswer(renderSettings(), wParam);
}

void TMainForm::restoreAndRaise() {
  // Only a minimized window is brought back to normal; one that is merely behind others keeps its
  // state, maximized included.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

std::vector<TDrawWindow*> TMainForm::drawWindows() const {
  std::vector<TDrawWindow*> list;
  // The area is null until the constructor has made it, and an empty list is the answer then.
  if (FMdiArea == nullptr) return list;
  for (QMdiSubWindow* s : FMdiArea->subWindowList()) {
    // Hidden windows are left out, which covers both a new window not yet shown and a closed one
    // still waiting for its deletion. CreateMDIChild relies on the first case.
    if (auto* w = dynamic_cast<TDrawWindow*>(s); w != nullptr && !w->isHidden()) list.push_back(w);
  }
  return list;
}

TDrawWindow* TMainForm::AC() const {
  if (FMdiArea == nullptr || FDestroying) return nullptr;
  QMdiSubWindow* s = FMdiArea->activeSubWindow();
  // Qt reports no active subwindow while the main window itself is not active. The current
  // subwindow then still names the document the user was working on.
  if (s == nullptr) s = FMdiArea->currentSubWindow();
  auto* w = dynamic_cast<TDrawWindow*>(s);
  return w != nullptr && !w->isHidden() ? w : nullptr;
}

void TMainForm::WaitStrokeEnd() {
  // The window's hook returns at once: nothing to wait for.
}

bool TMainForm::IsActiveCanvasOperation() const {
  const TDrawWindow* w = AC();
  return w != nullptr && (w->FDrawWindowState & stateBit(stMultiSelect)) != 0;
}

void TMainForm::setMainCaption(const QString& text) {
  setWindowTitle(text);
  QApplication::setApplicationDisplayName(text);
}

// Gives "6.2.11". The last number is padded to two digits, so 5 would appear as 05.
QString TMainForm::getVersionString() { return QString::asprintf("%d.%d.%2.2d", 6, 2, 11); }

IToolPalette& TMainForm::palette() { return *FPaletteProxy; }

Integer TMainForm::drawWindowSerial() { return gDrawWindowSerial; }

// ---------------------------------------------------------------------------------------
// Drawing windows

TDrawWindow* TMainForm::CreateMDIChild(const QString& name) {
  ++gDrawWindowSerial;
  const CAppProfile& p = appProfile();
  // Made before the window because the window's links need it. If construction fails, this pointer
  // still owns the tools and frees them on return.
  auto tools = std::make_unique<TWindowTools>();
  SDrawWindowLinks links;
  links.palette = FPaletteProxy.get();
  links.mainWindow = this;
  links.tools = tools.get();
  links.files = FDocumentFiles;
  links.profile = drawWindowProfile(p, renderSettings().renderMode || renderSettings().viewerMode);
  TDrawWindow* w = nullptr;
  // Only a lack of memory turns into a null result; any other exception goes on to the caller.
  try {
    w = new TDrawWindow(links);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Closes the circle: from here on the tools' methods act on the new window.
  tools->FWindow = w;
  w->setMainTone(&programMaterials().tones);
  tools->FInputLink = std::make_unique<TWindowInputLink>(*this, *w);
  w->input().setMainWindow(tools->FInputLink.get());
  w->input().setPalette(FInputPalette);
  w->input().profile() = inputProfile(p);
  // Ownership moves into the map and leaves the local pointer empty, so everything that needs
  // tools has to stand above this line.
  FWindowTools[w] = std::move(tools);
  // The signal comes from the QObject destructor, when w is no longer a whole TDrawWindow. It
  // serves only as the map's key here and must not be dereferenced.
  connect(w, &QObject::destroyed, this, [this, w] {
    if (!FDestroying) FWindowTools.erase(w);
  });
  // A window that closes is deleted by Qt, so no pointer to it may be used after a successful
  // close.
  w->setAttribute(Qt::WA_DeleteOnClose, true);
  FMdiArea->addSubWindow(w);
  // The new window is in the area already but not yet shown, so drawWindows() leaves it out. An
  // empty list therefore means that this is the first visible drawing window, and only that one
  // takes the saved maximized state.
  const bool onlyChild = drawWindows().empty();
  w->setWindowTitle(name);
  if (onlyChild && p.childWinMax)
    w->showMaximized();
  else
    w->show();
  // Activation also reaches the subWindowActivated handler, which passes the window to the
  // palette.
  FMdiArea->setActiveSubWindow(w);
  return w;
}

TDrawWindow* TMainForm::findDrawWindow(const QString& path) const {
  for (TDrawWindow* w : drawWindows()) {
    // Compares the text of the paths without regard to case: "/a/B.psd" matches "/A/b.psd".
    // Nothing is resolved, so a relative and an absolute path to one file do not match.
    if (QString::fromStdString(w->filePath).compare(path, Qt::CaseInsensitive) == 0) return w;
  }
  return nullptr;
}

void TMainForm::CalcMDIChildrenFormSize() {
  const CAppProfile& p = appProfile();
  for (TDrawWindow* w : drawWindows()) {
    // A window whose size is already settled is left alone, so repeated calls do not undo a user's
    // resizing.
    if (w->FCalcFormSize) continue;
    // The saved bounds count only when both width and height are above 0. With 800 and 0, for
    // instance, the window works out its own size in formSizeCorrect.
    if (p.FLastWindowWidth > 0 && p.FLastWindowHeight > 0) {
      w->setGeometry(p.FLastWindowPos.x, p.FLastWindowPos.y, p.FLastWindowWidth,
                     p.FLastWindowHeight);
      w->FCalcFormSize = true;
    } else {
      w->formSizeCorrect(false, false);
    }
  }
}

SMainFrameMetrics TMainForm::frameMetrics() const {
  SMainFrameMetrics m;
  if (FMdiArea == nullptr) return m;
  const QWidget* client = FMdiArea->viewport();
  m.client = {client->width(), client->height()};
  // The viewport's size already leaves out the area's frame, so there is no edge to subtract.
  m.edgeX = m.edgeY = 0;
  return m;
}

Integer TMainForm::mdiChildCount() const {
  // Counts every subwindow, hidden ones included, so it can be larger than the size of
  // drawWindows().
  return FMdiArea != nullptr ? Integer(FMdiArea->subWindowList().size()) : 0;
}

sBox TMainForm::lastWindowBounds() const {
  const CAppProfile& p = appProfile();
  return {p.FLastWindowPos.x, p.FLastWindowPos.y, p.FLastWindowWidth, p.FLastWindowHeight};
}

void TMainForm::storeLastWindowPos(TPoint pos) { appProfile().FLastWindowPos = pos; }

void TMainForm::storeLastWindowSize(Integer width, Integer height) {
  appProfile().FLastWindowWidth = width;
  appProfile().FLastWindowHeight = height;
}

void TMainForm::setChildWinMax(bool on) { appProfile().childWinMax = on; }

Integer TMainForm::doShowModal(QDialog& form) {
  // exec runs its own event loop until the dialog ends, so the active window may have changed by
  // the time it returns.
  const Integer result = form.exec();
  setGeometry(geometry());
  repaint();
  return result;
}

void TMainForm::switchPaintLevel(Integer level) {
  if (level == paintLevel) return;
  paintLevel = level;
  // Only the active window's paper is switched here; mainPaintLevel hands the stored level to
  // windows that ask for it.
  if (TDrawWindow* w = AC(); w != nullptr && w->Paper() != nullptr)
    w->Paper()->switchPaintLevel(level);
}

bool TMainForm::closeDrawWindow(TDrawWindow* window) {
  if (window == nullptr) return false;
  // False means the window refused, for example because its save question was cancelled. After
  // true the pointer must not be used again, since windows delete themselves on close.
  return window->close();
}

bool TMainForm::closeActiveWindow() {
  TDrawWindow* w = AC();
  if (w == nullptr) return false;
  // While the stLBtn bit is set the window stays open. The result is true here too: it says that
  // there was an active window, not that it closed.
  if ((w->FDrawWindowState & stateBit(stLBtn)) == 0) closeDrawWindow(w);
  return true;
}

// ---------------------------------------------------------------------------------------
// Refresh

void TMainForm::UpdateEnable(bool) {
  if (FDestroying) return;
  // The gates can be asked for while the constructor is still running, before the action table
  // exists.
  if (FActions != nullptr) FActions->updateAll();
  if (!Timer1.isActive()) Timer1.start();
  const TDrawWindow* w = AC();
  // Recomputed on each call, so a replay that starts or ends changes the refresh speed at the next
  // UpdateEnable. Switching off needs no step here, because the idle timer stops itself.
  fastUpdt = w != nullptr && w->Paper() != nullptr &&
             (w->m_eventPlaying || w->Paper()->PaperMode() == PM_NETWORK);
  if (fastUpdt && !FIdleTimer.isActive()) FIdleTimer.start();
}

bool TMainForm::updateEventPlayCaption(TDrawWindow* window, Cardinal time, Integer position,
                                       Integer count) {
  // The limit is strict: after an update at 5000, a call at 6000 is refused and one at 6001 goes
  // through.
  if (!(eventCapTime + 1000 < time)) return false;
  // Not while a menu is open.
  const TEventPlayback* p = window != nullptr ? TEventPlayback::of(*window) : nullptr;
  if (toolForm() != nullptr && QApplication::activePopupWidget() == nullptr)
    toolForm()->SetPlayProgress(position, count, p != nullptr ? p->eventPlayStartTime : time);
  // Stored even when an open menu kept the progress from being shown, so the next attempt waits
  // its full interval as well.
  eventCapTime = time;
  return true;
}

void TMainForm::refreshFrame() {
  if (FDestroying) return;
  TDrawWindow* w = AC();
  if (w == nullptr || w->Paper() == nullptr) return;
  const TPaper* p = w->Paper();
  const CMaskMngr* masks = p->__getMaskMngr();
  // A document whose layers or masks are not set up yet has nothing to refresh, and a replay step
  // is not run on it.
  if (p->getLayerCount() == 0 || masks == nullptr || masks->getMaskCount() == 0) return;
  // One step per call, so the speed of a replay follows the timer that calls this. A paused replay
  // skips the step but still gets its status updated.
  if (w->m_eventPlaying && !FEvents->isEventPlayPaused(*w)) {
    FEvents->playEventStep(*w);
    // Keeps the program responsive between steps. The user may close or switch windows in here, so
    // w is fetched again and p and masks must not be used below this point.
    QCoreApplication::processEvents();
    w = AC();
    if (w == nullptr) return;
  }
  outputStatus();
  bool tablet = false;
  // The device list is read anew each time, so a pen that is connected or removed while the
  // program runs shows up at the next refresh.
  for (const QInputDevice* d : QInputDevice::devices()) {
    if (d->type() == QInputDevice::DeviceType::Stylus) tablet = true;
  }
  outputStatusText(tablet ? QStringLiteral("On") : QStringLiteral("Off"), stiTabletEnabled);
}

void TMainForm::Timer1Timer() {
  if (FDestroying) return;
  refreshFrame();
  // Fetched after refreshFrame, which may process events and so change or close the active window.
  if (TDrawWindow* w = AC()) w->input().Timer1Timer();
}

// ---------------------------------------------------------------------------------------
// Closing

bool TMainForm::FormCloseQuery() {
  const RenderSettings& rs = renderSettings();
  // The palette is not asked in render or viewer mode, nor when it was never made; closing is then
  // allowed.
  const bool ok = rs.renderMode || rs.viewerMode || FTool == nullptr || FTool->CanClose();
  // Position and settings are stored even when the answer is no, so a refused close still saves
  // them.
  savePosition();
  if (FTool != nullptr) FTool->SaveSettings();
  return ok;
}

// The position is the frame's (as move places it), the size the client's (as resize sets it),
// so that a start places the window where the last one was.
void TMainForm::savePosition() {
  CAppProfile& p = appProfile();
  p.mainWinMax = isMaximized();
  // For a maximized window the normal rectangle is stored, so a later start has a sensible size to
  // return to.
  const QRect client = isMaximized() ? normalGeometry() : geometry();
  // The offset is the width of the left border and the height of the title bar. With the frame at
  // (100, 100) and the client at (108, 131) it is (8, 31), and taking it from the client's corner
  // gives (100, 100) again, the point that move expects.
  const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
  const QPoint pos = client.topLeft() - frameOffset;
  p.mainWinPos = {pos.x(), pos.y()};
  p.mainWinSize = {client.width(), client.height()};
}

void TMainForm::closeEvent(QCloseEvent* e) {
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  // Every drawing window asks its own question; one refusal keeps the program open.
  for (TDrawWindow* w : drawWindows()) {
    // The loop runs over a copy of the list, so closing windows does not disturb it. Windows
    // closed before a refusal stay closed.
    if (!w->close()) {
      e->ignore();
      return;
    }
  }
  // A check still waiting for its reply ends here and stores nothing.
  FVersionCheck->abort();
  e->accept();
}

void TMainForm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::ActivationChange) {
    FIsActivated = isActiveWindow();
    // A second way to the first activation, for when the window becomes active before the queued
    // call of showEvent runs.
    if (FIsActivated && firstActivate) applicationActivate();
  }
}

// ---------------------------------------------------------------------------------------
// Drops

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
  // A drag without URLs is not accepted, so Qt sends no drop for it.
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e) {
  QStringList paths;
  for (const QUrl& u : e->mimeData()->urls()) {
    // Addresses that are not local files, such as web links, are dropped silently; the rest keep
    // their order.
    if (u.isLocalFile()) paths << u.toLocalFile();
  }
  e->acceptProposedAction();
  openDroppedFiles(paths);
}

}  // namespace vg::app
