// TDrawWindow: the MDI child window of one open document. It owns the document, the merge
// thread that recomposites it in the background, and the view (zoom, rotation, mirror,
// scrolling) through which the canvas widget shows it; it sizes its frame, keeps its caption
// (name, modified mark, number among windows of the same name) and decides whether it may
// close.
//
// Threads: everything here runs on the user-interface thread. The merge thread only composites
// and queues calls back to this window (which Qt drops once the window is gone); edits of the
// document from this thread hold the document's composite lock (editLock) while they change
// what the thread reads.
#pragma once

#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QSizeGrip>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/TTC.h"
#include "document/paper.h"
#include "drawwindow/documentFiles.h"
#include "drawwindow/drawWindowServices.h"
#include "drawwindow/printLayout.h"
#include "filters/filterWindow.h"
#include "view/mergeThread.h"
#include "view/paperView.h"
#include "transform/transformTypes.h"

namespace vg {

// The window's state set (one bit per member, in this order).
enum TDrawWindowStateItem : Byte {
  stLBtn,
  stRBtn,
  stMBtn,
  stFirst,
  stDirty,
  stIgnore,
  stMultiSelect,
  stMoveObject,
  stEventExecute,
  stForceEnd,
  stHookSysMode,
  stShowGlyph,
  stRotate,
  stZoom,
  stSnap,
  stSnapFigure,
  stTouch,
};
using TDrawWindowState = Cardinal;
constexpr TDrawWindowState stateBit(TDrawWindowStateItem s) { return 1u << s; }

// The free-transform modes the popup menu chooses (the actions' tags) are eTransformMode
// (transform/transformTypes.h).

struct SDrawWindowLinks {
  IToolPalette* palette = nullptr;
  IMainWindow* mainWindow = nullptr;
  IDrawWindowTools* tools = nullptr;
  const IPaperSettings* settings = nullptr;
  SDrawWindowProfile profile;
  IDocumentFiles* files = nullptr;
};

class TDrawCanvas;
class TPaperPaintWindow;
class IEventToneSource;
class TDrawInput;
class TWindowPaperOwner;

class TDrawWindow : public QMdiSubWindow, public IFilterWindow {
 public:
  explicit TDrawWindow(SDrawWindowLinks ALinks, QWidget* AParent = nullptr);
  ~TDrawWindow() override;

  // ---- The document ----
  TPaper* Paper() const { return FPaper.get(); }

  // ---- What the filter commands ask of the window ----
  TPaper* filterPaper() const override { return Paper(); }
  bool filterCanAcceptEdit(bool ANetOK, bool APlayOK, bool ANeedPause,
                           bool ACheckStroking) override;
  void filterStartMerge(const sRect* APaperRect, bool AUpdateLists, bool AForce) override;
  void filterSetModified(bool AModified) override;
  // The whole view redrawn with the marching ants, then repainted.
  void filterRedrawView() override;
  bool filterSmoothZoom() const override;
  // The screen-tone set strokes read outside a replay (nil: no tone).
  void setMainTone(const IEventToneSource* tone);
  // A document owned by this window and its merge thread; true when both exist.
  bool CreateEmptyPaper();
  // A new document of that size, announced to the tool palette.
  // The active ruler's name and option dialogs; true when the ruler changed. While the option
  // dialog is open the rulers are drawn from the active ruler's temporary data.
  bool EditRulerName();
  bool EditRulerOption();
  bool isRulerEditing() const { return FRulerEditing; }
  // A new document of one layer, in place of any the window holds (dropped first).
  bool CreateNewPaper(const std::string& AFileName, Integer AWidth, Integer AHeight, Integer ADPI,
                      bool ACanvasTransparent, bool ALayerTransparent);
  // Takes over a document (a loaded file) in place of the current one.
  void AttachPaper(std::unique_ptr<TPaper> APaper);
  // After a document was created or opened: merged, centred, fitted, captioned.
  void UpdateFirstView();
  // Drops the document and its merge thread.
  bool DeletePaper();
  // Holds the document's composite lock: the merge thread reads nothing meanwhile.
  std::unique_lock<std::recursive_mutex> editLock() const;
  // No lock: the canvas operations that change the paper's size wait for the merge thread's
  // pass themselves, which must not wait for the composite lock meanwhile.
  std::unique_lock<std::recursive_mutex> sizeChangeLock();

  // ---- Merge thread ----
  void StartMergeThread(const sRect* AUpdatePaperRect, bool AUpdateList, bool AForceUpdate);
  void StopMergeThread();
  void SetThreadViewIndex();
  void SetThreadUpdateMode(TThreadUpdateMode AMode);
  void setDoneMerge(Integer AIndex, bool AValue);
  void SetAllDoneMerge(bool AValue);
  bool getDoneMerge(Integer AIndex) const;
  Integer GetImageIndex() const { return FView.geometry().GetImageIndex(); }
  TUpdateMergedImageThread* mergeThread() const { return FMergeThread.get(); }
  std::shared_ptr<TThreadEvent> threadUpdateEvent() const { return FThreadUpdateEvent; }

  // ---- View ----
  TPaperView& view() { return FView; }
  TViewGeometry& geometry() { return FView.geometry(); }
  void ZoomIn(bool alt, Integer cx, Integer cy);
  void ZoomOut(bool alt, Integer cx, Integer cy);
  void ZoomReset(bool alt);
  bool ZoomAuto(bool alt, bool zin, bool AUpdateView);
  bool CanZoomAuto() const;
  bool CheckZoomAuto() const;
  void ChangeZoom(Integer AScale, bool alt, bool AUpdateView = true);
  void SetViewDegree(Single ADegree);
  void SetViewFlipHorizontal(bool AValue);
  void MoveToCenter();
  void BeginZoom();
  void EndZoom();
  void BeginRotate();
  void EndRotate();
  bool switchSmoothZoom(bool sw);
  bool restoreSmoothZoom();
  void disableSmoothZoom();
  // Viewport and scroll bars for the client area.
  void updateViewport();
  void initScrollPos();
  void FormResize();

  // ---- Painting ----
  void BltPaperView(const sBox* AViewBox);
  void UpdatePaperView(const sBox* AViewBox);
  void UpdateAll();
  void UpdateView();
  void ShiftPaperView(Integer AShiftX, Integer AShiftY);
  void displayClientView(QPainter& APainter, const sBox& ABox);
  // ---- Grid and ruler overlays (drawWindowOverlay.cpp) ----
  // Shows or hides the grid and repaints.
  void SwitchVisibleGrid();
  // Redraws the ruler image from the active ruler; false without a usable ruler.
  bool makeRulerImage();
  // Blends the ruler image over one box of the composition image; false without a ruler.
  bool mixRulerImage(const sBox& ABox);
  // Draws the grid into one box of the composition image.
  void drawGrid(const sBox& ABox);
  // After the active ruler changed: ruler image, whole view shown again.
  void showRuler();
  // ---- Ruler commands (drawWindowRulers.cpp): new rulers fitted to the visible part of the
  // paper, the active ruler duplicated or removed, a named ruler added after the active one ----
  bool createOnePointPers();
  bool createTwoPointPers();
  bool createThreePointPers();
  bool createParallelRuler();
  bool createRadiantRuler();
  bool createCircleRuler();
  bool duplicateRuler(bool AUndo);
  bool removeRuler(bool AUndo);
  bool addNewRulerFast(const std::u16string& AName, Integer AType, Byte AOpaque);
  void setIsRulerEditing(bool AFlag) { FRulerEditing = AFlag; }
  // The client area in full-size paper pixels (the area new rulers are fitted to).
  TRect visiblePaperRect() const;
  // Commits a pending move of a layer or the selection before a command.
  void commitPendingMove();
  // The ruler image (view-sized, transparent where nothing is drawn).
  TMTC& rulerImage() { return *FRulerImage; }
  // Waits, serving the window's events, until the merge thread has no pass running.
  void waitMergeIdle();
  TMTC& vramImage() { return *FVRAMImage; }
  // The client area the view is painted into.
  QWidget* canvas() const;
  void changePaperColor(Cardinal cc);

  // ---- Commands' frame ----
  bool canAcceptEditCmd() const;
  void viewRefresh();
  bool setModified(bool sw);
  void updateCaption(bool clr);
  std::string caption() const { return FCaption; }
  bool setupPosList(Integer n);
  TPoint* getPosList() { return FPosList.data(); }
  Integer posCapacity() const { return static_cast<Integer>(FPosList.size()); }
  void PaperChangeReadyState(bool AValue);

  // Forwarding queries.
  bool ActiveLayerIsLocked() const;
  bool ActiveLayerIsLayerset() const;
  bool ActiveLayerIsRasterLayer() const;
  bool ActiveLayerIsTextLayer() const;
  bool ActiveLayerHasLayerMask() const;
  bool ActiveLayerMaskEnabled() const;
  bool EditTargetIsLayerImage() const;
  bool EdittargetIsLayerMask() const;

  // ---- Document commands' refreshes ----
  // setModified(true) and the view refresh.
  void fullRefresh();
  // The view box of the document's last update rectangle redrawn and repainted.
  void areaRefresh();
  // Cursor and hover state of the current tool at the cursor.
  void controlsRefresh();
  // The marching ants of the whole viewport (or of the last update rectangle) and a repaint.
  void antsRefresh();
  void antsAreaRefresh();
  // The last update rectangle redrawn, the controls, a repaint and its merge.
  void maskRefresh();
  // Commits a pending move, then runs one document operation under the composite lock.
  template <class F>
  bool recorded(F&& AOperation) {
    commitPendingMove();
    const auto lock = editLock();
    return AOperation();
  }
  // The active stroke's pixel setters for the active layer, paint level and edit target.
  void prepareActiveStroke();

  // ---- Layer commands (layerCommands.cpp) ----
  bool createLayer(TLayerMode lm);
  bool createTextLayer(TLayerMode lm);
  bool createLayerDlg();
  bool duplicateSelectedLayer();
  bool duplicateLayer();
  bool deleteSelectedLayer();
  bool deleteCurLayer();
  bool deleteLayer(Integer AIndex);
  bool bindLayerLower(Integer ver);
  bool mergeLayerset(Integer ver);
  bool doBindAll(Integer ATp, Integer AVersion);
  bool doLayerVisible(Integer AIndex, bool AVisible, bool AMouseDown, bool AUndo);
  // ATargetList: ACount flags, one per entry.
  bool doLayersVisible(bool AVisible, const bool* ATargetList, Integer ACount,
                       std::unique_ptr<Byte[]>& ABackup, bool AUndo);
  bool doVisibleOnlyActiveLayer();
  bool doVisibleOnlyOneLayer(Integer AIndex);
  bool doFlipVisibleAllLayer();
  bool doLayerVisAll(bool vis);
  bool doSelectedLayersOpacity(Byte AOpacity, bool AUndo);
  bool doLayerOpacity(Integer ALayerIndex, Byte AOpacity, bool AUndo);
  bool BackupOpacity();
  // The active layer shows the mode (set directly: no record, no undo) and the whole document
  // is merged again; the tool palette previews a blend mode with it.
  void UpdateBlendPreview(TLayerMode AMode);
  bool RestoreOpacity();
  bool doSelectedLayersLock(bool ALockState);
  bool doLayerClipping();
  bool doReleaseClippingGroup();
  bool doBindClippingGroup();
  bool doLayerRasterize();
  bool doLayerTrimPaperSize();
  bool doLayerSplit(bool copy);
  bool doLayersetCreate(bool AShowDialog);
  bool doLayersetCreateFromSelectedLayers(bool AShowDialog);
  bool doLayersetDelete();
  bool doLayersetDuplicate(bool AChangeCaption);
  // The window links and unlinks nothing itself.
  bool doLink(Integer, Integer, bool) { return false; }
  bool doUnlink(Integer, Integer, bool) { return false; }
  // The index a new layer or set takes: inside an open set whose end entry is active, else
  // above the active entry.
  Integer newLayerIndex() const;
  bool SelectedLayersIsLocked() const;
  bool SelectedMultipleLayers() const;
  bool SelectedLayersIsClipped() const;

  // ---- Selection, alpha and layer-mask commands (selectionCommands.cpp) ----
  bool doLayerMask();
  bool notLayerMask();
  bool fillLayerAlphaChannel(Cardinal cc);
  bool doSelectFill(Integer idx, Cardinal color, bool Undo, bool rec);
  bool canDeleteWithSelect() const;
  bool doSelectDelete(Integer idx, bool Undo);
  bool doAllDelete();
  bool doSelectAll();
  bool doDeselectAll();
  bool doSelectInvert();
  bool doSelectLayerOpacity(bool AInvert);
  bool doSelectLayerOpacity(Integer ALayerIndex, bool AInvert);
  bool doSelectLayerMask(Integer ALayerIndex);
  bool doSelectExpand();
  bool doSelectExpand1();
  bool doSelectContract();
  bool doSelectContract1();
  bool doLayerMaskCreate(TLayerMaskCreateType AType);
  bool doLayerMaskCreateFromSelection(TLayerMaskCreateType AType);
  bool doLayerMaskDelete();
  bool doLayerMaskMerge();
  bool switchLayerMaskEnable();

  // ---- Canvas commands and property dialogs (canvasCommands.cpp) ----
  // Canvas size through its dialog; the view refitted and recentred.
  bool resizePaper();
  // Image size and resolution through their dialog.
  bool changeReso();
  // Flips, turns and negative of every layer and mask (refresh is not used).
  bool doPaperCmd(eEditCmd cmd, bool refresh);
  // The active layer's and the active selection's property dialogs.
  bool doLayerInfoWin();
  bool DoMaskInfoWin();

  // ---- Printing (drawWindowPrint.cpp) ----
  // The system print dialog, then the merged picture printed by the window's print settings;
  // false when cancelled or when the job failed. The view is shown as it was afterwards.
  bool PrintPaper();
  // The print preview dialog on the window's settings; prints when it answers so.
  void PrintPreview();
  // The preview dialog's drawing: the merged picture tiled into ARect of the surface.
  void DrawPrintFormPreview(ui::TMemoryGraphic& AImage, const TRect& ARect, TPoint ARepeat,
                            Integer AQuality);
  TPrintValue& printValue() { return FPrintValue; }

  // ---- Life cycle ----
  // Whether the window may close now (questions asked, transform and text edit settled, the
  // merge thread stopped when it may).
  bool FormCloseQuery();
  QMenu& PopupTransformMenu() { return *FPopupTransformMenu; }
  // Enables the items while a free transform is open and checks the current mode.
  void PopupTransformMenuPopup(Integer ACurrentMode);
  // An item chosen: the free transform takes its mode (the item's tag).
  void PopupTransformMenuClick(Integer ATag);
  // The menu the canvas opens on a right click (nil: none); the free transform attaches its
  // menu while it runs.
  void setPopupMenu(QMenu* AMenu) { FPopupMenu = AMenu; }
  QMenu* popupMenu() const { return FPopupMenu; }

  // ---- Activation ----
  // Binds the tool palette, the brush engine and the tool procedures to this window (nothing
  // without a ready document); the deactivation releases the stroke managers.
  void FormActivate();
  void FormDeactivate();
  // Called before another window is activated; nothing to wait for.
  void WaitStrokeEnd() {}
  // The tool palette's brush for the document's strokes (the window keeps its pressure gamma),
  // and its colours.
  void SetBrushParam(const TBrushParam& AParam);
  void SetBrushColor(sBGRA AColor, sBGRA ABGColor);

  // ---- Brush outline (client coordinates) ----
  void DrawBrushGhost(Integer X, Integer Y, bool AErase);
  void EraseBrushGhost();
  bool ghostVisible() const { return FGhostVis; }
  // Where the brush outline was last drawn (client coordinates of the canvas).
  TPoint ghostCursor() const { return FGhostCursor; }
  TRect ghostRect() const { return FGhostRect; }
  // The client area last shown again for the outline.
  TRect ghostRefresh() const { return FGhostRefresh; }

  // ---- Frame ----
  // Fits the frame to the zoomed paper (mv: at the next cascade position).
  void formSizeCorrect(bool mv, bool AForce);
  void moveInsideWorkspace();
  // The preferences taken again: the undo count, the viewport and scroll bars (the view is
  // rebuilt when the horizontal bar came or went).
  void setProfile(const SDrawWindowProfile& AProfile);
  void dispatchProfile(bool mk);
  // Fills the corner between the two scroll bars with the button face colour.
  void paintScrollCorner(QPainter& APainter);

  // ---- Drops from the tool palette's lists ----
  bool FormDragOver(const QObject* ASource) const;
  bool FormDragDrop(const QObject* ASource);
  // ---- Input: mouse, keys, wheel, pen and the stroke road ----
  TDrawInput& input() { return *FInput; }
  // The canvas widget the view is painted into and input arrives at.
  QWidget* canvasWidget() const;

  // ---- Document files (drawWindowFiles.cpp) ----
  // The name of a new document: the date, or "untitled n" with a process-wide counter.
  static std::string getUntitledName(bool AUseDate);
  std::string getUntitledName() const;
  bool hasFileName() const { return !filePath.empty(); }
  bool canSave() const;
  bool isEventRecording() const;
  bool canSaveEvent() const;
  bool saveNativePaper(const std::string& APath);
  bool savePsdPaper(const std::string& APath);
  // 0 written, 1 failed, 2 cancelled in the options dialog.
  Integer savePaperPng(const std::string& APath, const TMTC& AImage);
  Integer savePaperPngEx(const std::string& APath, const TMTC& AImage, bool ADialog);
  Integer savePaperJpeg(const std::string& APath, const TMTC& AImage);
  // The document in the format of the path's extension; ADlg reports the outcome in a box.
  bool savePaper(const std::string& APath, bool ADlg);
  bool doSaveAs();
  bool saveLayer(Integer AIdx);
  bool saveLayer(const std::string& APath, Integer AIdx);
  bool saveLayer(const std::string& APath, const CLayerData* ALayer, frmtType AFrmt,
                 std::string& AErrMsg);
  bool saveAllLayers();
  bool saveAllLayers(const SSaveAllLayerValue& AValue);
  // A one-layer document from an image (a picture file or the clipboard).
  void attachFile(const std::string& APath, const TMTC& ATc, Integer ADpi, bool ALyr, bool AClp,
                  bool ASetTarget);
  void afterLoadFile();
  std::string filePath;

  // ---- State the replay and the tools set ----
  TDrawWindowState FDrawWindowState = 0;
  std::atomic<bool> m_eventPlaying{false};
  bool _insideEventPlay = false;
  bool FCloseAfterLastEventPlaying = false;
  bool FStroking = false;
  bool FRulerEditing = false;
  bool FSavingToFile = false;
  bool FLoadingFromFile = false;
  bool FThroughWMPaint = false;
  bool FCalcFormSize = false;
  bool FIsCurveMode = false;
  // The window's cursor: a number of the program's cursor table (5 the selection arrow, 56 "no").
  Integer FCursor = 5;
  Integer m_repaints = 0;  // repaints asked for (tests count them)

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The message table: the canvas's pointer messages (brush outline), moves and sizes (the
  // profile's window bounds), drops and the window's state changes.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void moveEvent(QMoveEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  friend class TDrawCanvas;
  friend class TWindowPaperOwner;
  friend struct TDrawWindowAccess;
  void applyViewChange(bool alt, bool update);
  void levelReady(Integer ALevel, bool AViewPass);
  void Repaint();
  void scrolled(bool AHorizontal, Integer APos);
  void windowStateChanged(Qt::WindowStates AOld, Qt::WindowStates ANew);
  void storeWindowBounds(bool ASize);
  bool normalState() const { return !isMinimized() && !isMaximized(); }
  bool canChangeView() const { return !FSavingToFile && !FLoadingFromFile; }

  SDrawWindowLinks FLinks;
  IToolPalette FNoPalette;
  IMainWindow FNoMainWindow;
  IDrawWindowTools FNoTools;
  IToolPalette& palette() const {
    return FLinks.palette ? *FLinks.palette : const_cast<IToolPalette&>(FNoPalette);
  }
  IMainWindow& mainWindow() const {
    return FLinks.mainWindow ? *FLinks.mainWindow : const_cast<IMainWindow&>(FNoMainWindow);
  }
  IDocumentFiles FNoFiles;
  IDocumentFiles& files() const {
    return FLinks.files ? *FLinks.files : const_cast<IDocumentFiles&>(FNoFiles);
  }
  IDrawWindowTools& tools() const {
    return FLinks.tools ? *FLinks.tools : const_cast<IDrawWindowTools&>(FNoTools);
  }

  std::unique_ptr<TPaper> FPaper;
  TPaperView FView;
  TPrintValue FPrintValue;
  // The composition image: the paper view with the tools' overlays, rows top-down.
  std::unique_ptr<TMTC> FVRAMImage;
  std::unique_ptr<TMTC> FRulerImage;
  std::shared_ptr<TThreadEvent> FThreadUpdateEvent;
  std::unique_ptr<TUpdateMergedImageThread> FMergeThread;
  std::vector<TPoint> FPosList;
  Integer posNum = 0;
  std::string FCaption;
  SViewportSetup FViewportSetup;
  bool FInScrollUpdate = false;
  std::unique_ptr<TPaperPaintWindow> FPaintWindow;
  std::unique_ptr<IPaperOwner> FPaperOwner;
  bool FGhostVis = false;
  TRect FGhostRect{};
  TRect FGhostRefresh{};
  TPoint FGhostCursor{};

  TDrawCanvas* FCanvas = nullptr;
  QScrollBar* HorzScrollBar = nullptr;
  QScrollBar* VertScrollBar = nullptr;
  QSizeGrip* FSizeGrip = nullptr;
  QMenu* FPopupTransformMenu = nullptr;
  QMenu* FPopupMenu = nullptr;
  std::unique_ptr<TDrawInput> FInput;
};

inline bool hasState(const TDrawWindow& w, TDrawWindowStateItem s) {
  return (w.FDrawWindowState & stateBit(s)) != 0;
}

}  // namespace vg
