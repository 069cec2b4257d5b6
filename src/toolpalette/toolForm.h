// The tool palette: the small floating tool box (sixteen tool buttons and the twin colour cell)
// that creates and owns the thirteen dockable panes, holds the current tool state, the brush
// the user draws with and the colours, and links the active drawing window to every pane.
// Its float manager owns the palette and every float form that holds panes.
#pragma once

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "brush/paintParam.h"
#include "brush/penShape.h"
#include "brush/stroke.h"
#include "core/mode.h"
#include "drawwindow/drawWindowServices.h"
#include "drawwindow/inputServices.h"
#include "drawwindow/transformOptions.h"
#include "events/eventCode.h"
#include "events/eventPlayer.h"
#include "events/eventSource.h"
#include "files/fileDialogKinds.h"
#include "profile/appProfile.h"
#include "toolpalette/kxDockView.h"
#include "toolpalette/paletteHost.h"
#include "toolpalette/paletteState.h"
#include "ui/colorValue.h"
#include "ui/dockFloatForm.h"
#include "ui/numMngr.h"

class QMenu;
class QAction;
class QLabel;
class QTimer;

namespace vg {

class TMTC;

namespace ui {
class TDockFloatManager;
class TkXGlyphButton;
class TTwinColorCell;
class TPreviewControl;
class TLoupeControl;
class TGrabberControl;
class TColorPicker;
class TCustomColorPicker;
class TkXListView;
class TkXGlyphLabel;
class TLabelEdit;
class TNumLabelEditPopup;
class TAspectRotation;
class TSubPaintDropDown;
class TAirMapDropDown;
class TPressureGamma;
class TGraphicProgressBar;
class TPenMethodListView;
class TPenNibListView;
class TSwatchListView;
class TGradientListView;
class TToneListView;
class TPresetPopupForm;
}  // namespace ui
class TEventListView;
class TLayerListView;
class TMaskListView;
class TRulerListView;
class TFrameOptBrushUtil;
class TFrameOptFillFigure;
class TFrameOptSeedFill;
class TFrameOptSelect;
class TFrameOptLayerMove;
class TFrameOptFreeTransform;
class TFrameOptGrabber;
class TFrameOptEyedropper;
class TFrameOptEvent;
class TFrameOptRuler;
class TRulerData;
class TFrameOptGradation;
class CPenMethodMngr;
class CPenShapeMngr;
class TSwatchMngr;
class CGradMngr;
class CToneMngr;
class CPenRender;
class CPenRender5;

// The playback menu's speed item (0 for no wait … 5) that a stored wait checks.
Integer eventWaitItem(Integer wait);

// The zoom value (36000 = 100 %) one table step from a zoom in percent: rounded up before a
// step up, down before a step down; at the table's ends it stays.
// alwaysUp rounds up before either step (the material pane's buttons).
Integer NextZoomValue(Single percent, bool zoomIn, bool alwaysUp = false);

// The zoom (a factor, 1 = 100 %) nearest to z on the drawing window's zoom table.
Single snapZoomToTable(Single z);

// The old-style transform scale edits' slider curve: the linear position q of a ratio 1/32 .. 32
// to the slider position (ratio 1 at 0.5) and back; both clamp their input to 0..1 first.
Single OptScaleInFilter(Single q);
Single OptScaleOutFilter(Single p);

// The layer pane's opacity conversions: a percent (its integer part taken by the callers
// that want it) to 0..255, rounded half up, and back to 0..100.
Byte PercentToOpacity(Single APercent);
Byte OpacityToPercent(Byte AOpacity);

// The screen cursor of the user's cursor file.
inline constexpr Integer kUserCursorId = 38;

// The palette's panes in the order of their fields.
enum TPaletteView : Byte {
  pvNavigator,
  pvLoupe,
  pvInfomation,
  pvOption,
  pvColor,
  pvPenMtd,
  pvPenNib,
  pvSwatch,
  pvLayer,
  pvMask,
  pvRuler,
  pvEvent,
  pvMaterial,
};
inline constexpr int kPaletteViewCount = 13;

// The key routing's states (bits of FToolWindowStatus): a key command acted for the key that
// is down; the held key's tool is a temporary one; a key is down; a tool operation of the left
// button runs; a temporary mode of the modifier keys is in force.
enum TToolWindowState : Byte {
  twsToolModeChanged,
  twsToolShiftMode,
  twsHookKey,
  twsHookMouse,
  twsHookSysMode,
};

// A tool button of the tool box: its tool kind, glyph, hint and menu.
struct SToolButtonRow {
  TToolKind kind;
  Integer glyph;  // TkXGlyphType
  const char16_t* hint;
  const char* menu;  // the popup menu's name, nullptr for none
  bool dblClick;     // double click reaches BtnDblClick
};
// The sixteen buttons row by row, left before right.
extern const std::array<SToolButtonRow, 16> kToolButtonRows;

class TToolForm : public ui::TDockFloatForm,
                  public IToolPalette,
                  public IInputPalette,
                  public IEventTools,
                  public ITransformOptions,
                  public IPlayPenPalette {
 public:
  // The palette parented to the main window; screenDpi scales its sizes (Qt's logical pixels
  // are at 96). The host gives the main window's services and may be null.
  TToolForm(QWidget* parent, IPaletteHost* host, Integer screenDpi = 96);
  ~TToolForm() override;

  // ---- IToolPalette ----
  TDrawWindow* window() const override { return FWindow; }
  // Attaches a drawing window (nil: none); a window whose document is ready takes the brush.
  void SetWindow(TDrawWindow* w) override;
  TStroke* stroke() const override { return FStroke.get(); }
  // The renderers of the version-4 and version-5 engines, which the dispatch keeps in step.
  CPenRender* penRender() const override { return FPenRender.get(); }
  CPenRender5* penRender5() const override { return FPenRender5.get(); }
  sSize ghostSize() const override { return FGhostSize; }
  // The attached window tells its view: centre, zoom, viewport and paper size.
  void SetDisplayCenter(TPoint p) override { SetDisplayCenter(FWindow, p); }
  void SetDisplayScale(Single v) override { SetDisplayScale(FWindow, v); }
  void SetClientSize(sSize s) override { SetClientSize(FWindow, s); }
  void SetDisplaySize(TDrawWindow* w, Integer x, Integer y) override {
    SetDisplaySize(w, sSize{x, y});
  }
  void UpdateNavigatorView() override;
  TDrawWindow* materialWindow() const override { return FMaterialWindow; }
  void clearInfomationView() override;
  void clearLoupe() override;

  // ---- IInputPalette ----
  TToolSubKind toolSubMode() const override { return TToolSubKind(FToolSubMode); }
  // A new sub kind (a free transform starts or ends) rebuilds the option pane.
  void setToolSubMode(TToolSubKind k) override;
  TToolDetail toolDetail() const override { return FToolMode; }
  void SetForegroundColor(Cardinal c) override;
  void SetBackgroundColor(Cardinal c) override;
  Single GetSelectNibRadius() const override { return paintParam().GetRadius(); }
  Single radiusSpan() const override;
  void SetPenRadius(Single AValue) override;
  void penSizeDragEnd() override;
  bool toolIsPainting() const override;
  bool toolSmudgesOrBlurs() const override;
  void SetDisplayRotation(Single rad) override { SetDisplayRotation(FWindow, rad); }
  void UpdateInfomationView(Single x, Single y) override;
  bool loupeVisible() const override;
  void UpdateLoupeView(TPoint p, bool fix) override;
  bool grabberControlVisible() const override;
  void setGrabberControlVisible(bool visible) override;
  void centerGrabberControl(TPoint p) override;
  void setGrabberScale(Single scale) override;
  void setGrabberReverse(bool reverse) override;
  void UpdateLayerView() override;

  // ---- IToolPalette's lists ----
  void UpdateLists() override;
  // The layer, mask and ruler lists as drag sources on a drawing window (listDropSources.cpp).
  eDropSource dropSourceKind(const QObject* ASource) const override;
  TDrawWindow* dropSourceWindow(const QObject* ASource) const override;
  bool selectedMaskExists() const override;
  // The layer and mask lists' thumbnail sizes, which a new document's previews are made for.
  Integer layerPreviewMax() const override;
  Integer maskPreviewMax() const override;

  // ---- IEventTools ----
  const CPenShapeObj* getSelectPenNib() const override { return &FPenNibObj; }

  // ---- Settings and layout ----
  // The first show: settings and layout (the default one when none is saved), the colours,
  // then the brush dispatched once.
  void InitFirstTime();
  bool LoadSettings();
  // Restores the float forms, groups and panes of the profile; an invalid layout, or one that
  // names a place no pane claims, gives the default layout when resetIfInvalid is set.
  bool LoadWindowSettings(bool resetIfInvalid);
  bool LoadToolSettings();
  bool ReloadWindowSettings();
  // Writes the tool variants, the layout and the panes' settings into the profile.
  void SaveSettings();
  // The default layout in the main window's client area.
  void ResetPosition();
  bool UpdateSettings();
  // Binds the layer and mask pane menu items to the main window's actions (an action that is
  // not there leaves its item disabled).
  void AttachMenuAction();
  // Opaque black in front, opaque white behind.
  void InitColor();
  // True when the program may close as far as modified preset sets are concerned: each
  // modified set is saved, or the user is asked (PresetSaveAsQuit).
  bool CanClose();
  // Saves one preset set (kind: ofPenMethodsW, ofPenShapesW, ofColorPalettesW, ofGradientsW or
  // ofScreenTonesW); true when closing may go on. overWrite writes to the set's file when it
  // still exists; confirm asks first (No: closing goes on unsaved; Cancel: it stops), then the
  // save dialog names the file.
  bool SavePreset(TOpenFilterType kind, bool overWrite, bool confirm);

  // ---- Brush dispatch ----
  // The brush settings composed and handed to the attached window (nothing without one or
  // while it replays events; asked for during a stroke, at the stroke's end).
  void DispatchPaintParam();
  // The tool opacity (0..1) into the working settings, then dispatched.
  void DispatchOpaque(Single AValue);
  void DispatchGradToneParam();
  void UpdateBrushPreview();
  // One brush-size step up or down (Shift: the minimum size), nib rotation by 15 degrees.
  bool SetPenNibSizeNext(bool Shift);
  bool SetPenNibSizePrev(bool Shift);
  void SetPenNibRotCW();
  void SetPenNibRotACW();
  // The stroke method of the brush (one of the seven drawing sub kinds).
  void SetStrokeOpt(TToolSubKind subKind);
  Single GetSelectNibRealRadius() const { return paintParam().GetRealRadius(); }
  CPenShapeObj& GetSelectPenNibObjRef() { return FPenNibObj; }
  // The change handler of the brush option frames (the reporting control as Sender).
  void BrushOptionChange(const void* Sender);
  // The brush-size slider of the option pane pressed, moved and released.
  void BrushSizeTrackMouseDown();
  void BrushSizeTrackMouseMove();
  void BrushSizeTrackMouseUp();
  bool FDragBrushsizeTrackbar = false;

  // ---- Option pane ----
  // Rebuilds the pane for the current tool (nothing when Redraw is false).
  void UpdateOptionView(bool Redraw) override;
  void SetOptionViewSize(Integer AWidth, Integer AHeight, bool AFixed);
  // The working settings stored into the selected brush preset, then dispatched.
  void OptionSave();
  TFrameOptBrushUtil* FrameOptBrush() const { return FFrameOptBrush; }
  TFrameOptFillFigure* FrameOptFillFigure() const { return FFrameOptFillFigure; }
  TFrameOptSeedFill* FrameOptSeedFill() const { return FFrameoptSeedFill; }
  TFrameOptSelect* FrameOptSelect() const { return FFrameOptSelect; }
  TFrameOptLayerMove* FrameOptLayerMove() const { return FFrameOptLayerMove; }
  TFrameOptFreeTransform* FrameOptFreeTransform() const { return FFrameOptFreeTransform; }
  TFrameOptGrabber* FrameOptGrabber() const { return FFrameOptGrabber; }
  TFrameOptEyedropper* FrameOptEyedropper() const { return FFrameOptEyedropper; }
  TFrameOptGradation* FrameOptGradation() const { return FFrameOptGradation; }
  // The execute button of the selection or layer-move frame while a drag move is pending.
  void setDragObjectMode(bool ADrag) override;
  // The frames' change handlers (the changed control as Sender).
  void FFrameOptFillFigureChange(const void* Sender);
  void FFrameoptSeedFillChange(const void* Sender);
  void FFrameOptSelectChange(const void* Sender);
  void FFrameOptLayerMoveChange(const void* Sender);
  void FFrameOptFreeTransformChange(const void* Sender);
  void FFrameOptGrabberChange(const void* Sender);
  void FFrameOptEyedropperChange(const void* Sender);
  void FFrameOptGradationChange(const void* Sender);
  // A gradient chosen in the tool box's gradient list (the master) or the gradient frame's
  // drop-down: the other follows, the frame shows its attributes, the stroke takes it.
  void GradientChange(const void* Sender);
  // The gradient frame shows the attributes of the tool box list's gradient.
  void ReadGradAttr();
  // A screen tone chosen in the tool box's tone list: the brush is dispatched.
  void ToneChange(const void* Sender);

  // ---- ITransformOptions: the free transform's numbers ----
  void InitTransformParam(Single ADatumX, Single ADatumY) override;
  void setTransDat(Single dx, Single dy) override;
  void setTransScale(Single w, Single h) override;
  void setTransAngle(Single angle) override;
  bool rotationField(Single& value) const override;
  bool setRotationField(Single value) override;
  // The text editor opened (false) or closed (true): the list panes follow.
  void initTextEdit(bool controlEnabled);
  ui::TPenMethodListView* DrpPenMtd() const { return FDrpPenMtd; }

  // ---- Old-style option view (oldOptionView.cpp) ----
  // Switches the option pane between the frames and the old-style controls for painting tools
  // (nothing when it is already so); the preferences call it.
  void setUseOldOptionView(bool useOld);
  bool UseOldOptionView() const { return FUseOldOptionView; }
  // Shows the frames or the old-style controls and loads the working settings into the shown ones.
  void SwitchOptionView(bool AUseOld);
  // The change handler of every old-style brush control (in the frame view: BrushOptionChange).
  void PaintParamChange(const void* Sender);
  // The name edit typed (Sender EdtToolName) or the preset's name shown (Sender FDrpPenMtd).
  void ToolNameChange(const void* Sender);
  void ToolAntiAliasChange(const void* Sender);
  // The old-style stroke-method drop-down chose a method.
  void FDrpSubModeChange(const void* Sender);
  // The old-style nib control's picture: the shown settings' nib (the replayed one during
  // playback) at the navigator's display scale.
  void FAspRotDrawPreview();
  ui::TNumMngr NumNibRadius, NumNibShpScl, NumNibMinRad, NumBrushSpace, NumBrushEfct1,
      NumBrushEfct2, NumBrushEfct3, NumSmoothLevel;
  ui::TAspectRotation* FAspRot = nullptr;
  ui::TSubPaintDropDown* FDrpSubMode = nullptr;
  ui::TAirMapDropDown* FDrpAirMap = nullptr;
  ui::TPressureGamma* FPrsGam = nullptr;
  ui::TkXGlyphButton* FBtnPresDens = nullptr;
  ui::TkXGlyphButton* FBtnPresSize = nullptr;
  ui::TkXGlyphButton* FBtnToolAA = nullptr;
  ui::TLabelEdit* EdtToolName = nullptr;
  // The old-style playback row: the replayed colours and the progress.
  ui::TTwinColorCell* FPlayCell = nullptr;
  ui::TGraphicProgressBar* FPlayProgress = nullptr;

  // ---- Old-style free-transform rows (oldTransformRows.cpp) ----
  ui::TNumMngr NumOptDatXRange, NumOptDatYRange, NumOptScaleWRange, NumOptScaleHRange,
      NumOptRotRange, NumOptShrHRange, NumOptShrVRange;
  // A typed value applied to the running free transform (nothing while the palette pushes).
  void TransformParamChange(const void* Sender);
  // The reference point's ranges from the document size.
  void setTransPopup();
  // The skew the window pushes, in degrees.
  void setTransDist(Single h, Single v);
  // A scale or rotation edit left: the transform keeps the typed value for its next drag.
  void OptTransEditExit(const QObject* Sender);
  void OptTransPopupClose(const QObject* Sender);
  void BtnTransformApplyClick();
  void BtnTransformCancelClick();

  // ---- Numeric labels (numLabels.cpp) ----
  // The number model a draggable label moves (nullptr for none).
  ui::TNumMngr* GetNumMngr(const QObject* ALabel);
  void LblBeginDrag(QObject* Sender, Single& APosition);
  void LblDrag(QObject* Sender, Single APosition);
  void LblEndDrag(QObject* Sender);
  void LblDblClick(QObject* Sender);
  // The slider curves of the nib radius, image-nib scale, zoom and rotation edits (position in
  // and out, both clamped to 0..1 first; zoom and rotation snap as the profile and Shift say).
  void EdtNibRadiusInFilter(Single& APosition) const;
  void EdtNibRadiusOutFilter(Single& APosition) const;
  void EdtNibShpSclInFilter(Single& APosition) const;
  void EdtNibShpSclOutFilter(Single& APosition) const;
  void DispScaleInFilter(Single& APosition) const;
  void DispScaleOutFilter(Single& APosition) const;
  void EdtDispRotOutFilter(Single& APosition) const;
  // ---- Key routing and temporary modes (keyRouting.cpp) ----
  // A key went down (every key the main window handles) and up; the key code is not used.
  void HookKey(Integer key = 0);
  void UnhookKey(Integer key = 0);
  // The palette's key command of a virtual-key code with Qt's modifiers; true when used.
  bool ProcessKey(Integer Key, Cardinal Shift);
  void HookMouse() override;
  void UnhookMouse() override;
  bool CheckSysMode(eSYSMODE& ASysmode, Integer& ASubMode, bool AKeyOnly) const override;
  bool CheckSysMode(eSYSMODE& ASysmode, Byte& ASubMode, bool AKeyOnly) const override;
  void HookSysMode(eSYSMODE ASysmode, Byte ASubMode) override;
  void UnhookSysMode(bool AForceEnd) override;
  void StartToolShiftTimer();
  void ToolShiftTimerTimer();
  bool IsCursorOnSelection() const;
  void SetToolDensityByKey(Integer Value);
  QTimer* ToolShiftTimer() const { return FToolShiftTimer; }
  bool HasToolWindowState(TToolWindowState s) const { return (FToolWindowStatus >> s) & 1u; }
  // True when the widget lies in one of the palette's floating windows (its float manager's).
  bool HasWindow(const QWidget* w) const;
  // The material window (none yet).
  QWidget* materialWidget() const { return nullptr; }

  // The working brush settings: the selected preset's, as edited.
  const TPaintParam& paintParam() const { return alias(); }
  // The colours as 0xAARRGGBB.
  Cardinal foregroundColor() const { return FForeground; }
  Cardinal backgroundColor() const { return FBackground; }

  // ---- View panes ----
  // Every party but the sender takes the zoom (a factor, 1 = 100 %), the rotation (radians)
  // or the centre (a document point); senders are the attached window, the navigator, the
  // palette and its own controls.
  void SetDisplayScale(const void* sender, Single factor);
  void SetDisplayRotation(const void* sender, Single rad);
  void SetDisplayCenter(const void* sender, TPoint p);
  void SetClientSize(const void* sender, sSize s);
  void SetDisplaySize(const void* sender, sSize s);
  bool IsOwnControl(const void* sender) const;
  void FBtnZoomClick(bool zoomIn);
  void FGrbCtrlChange();
  void FBtnFlipHorizontalClick();
  // The navigator's wheel (Windows delta, positive away from the user) zooms as its buttons.
  void NavigatorMouseWheel(Qt::KeyboardModifiers shift, Integer wheelDelta);
  // The navigator's menu: its items' checks, and a click on the named item (the counter-rotation,
  // no maximum size, one of the four sizes, or a size asked in the dialog).
  void PopNavigatorPopup();
  void MenuNavigatorClick(const QString& AItem);
  void FPreviewMakeImage();
  void UpdateInfomationView(TDrawWindow* window, Single x, Single y,
                            TInfomationUpdateOption option);
  // A colour of the merged image under the cursor (0xAARRGGBB); one with alpha 0 shows as none.
  void SetInfoColor(Cardinal color, bool valid);
  bool FInfColValid = false;
  Cardinal FInfCol = 0;
  TPoint FLoupeCenter{0, 0};
  ui::TNumMngr NumDispScale;
  ui::TNumMngr NumDispRot;
  ui::TPreviewControl* Preview() const { return FPreview; }
  ui::TLoupeControl* Loupe() const { return FLoupe; }
  ui::TGrabberControl* GrabberControl() const;

  // ---- The material pane ----
  // The picture's window's controls enabled while it shows a picture (open always).
  void UpdateMaterialView();
  // A picture file into the material window (a new document of it; the path to the top of
  // the recent files and into the profile). A missing or unreadable file changes nothing.
  bool LoadMaterial(const std::string& path);
  void BtnMaterialOpenClick();
  // A recent file: one that is gone leaves the list; otherwise it loads unnamed at 72 dpi with
  // the view angle reset, and the profile keeps its path.
  void MRUMaterialFileListMRUItemClick(const QString& path);
  void BtnMaterialDeleteClick();
  // Down: a click in the picture picks the foreground colour; up: it scrolls.
  void BtnMaterialEyedropperDown(bool down);
  void BtnMaterialFlipHorizontalDown();
  void BtnMaterialZoomClick(bool zoomIn);
  void PopupMaterialMenuPopup();
  void MenuMaterialClick(const QString& AItem);
  ui::TNumMngr NumMaterialScale;
  ui::TNumMngr NumMaterialRotate;
  // The pictures loaded so far (the oldest goes with each close).
  std::vector<std::unique_ptr<TMTC>> FMaterialList;

  // ---- Parts ----
  ui::TDockFloatManager* PalMngr() const { return FPalMngr; }
  TkXDockView* View(TPaletteView v) const { return FViews[v]; }
  const std::array<TkXDockView*, kPaletteViewCount>& Views() const { return FViews; }
  // The tool box buttons in row order (left, right of row 0, then row 1 ...).
  ui::TkXGlyphButton* ToolButton(Integer index) const { return FToolButtons[index]; }
  ui::TkXGlyphButton* ToolButton(TToolKind kind) const;
  ui::TTwinColorCell* ToolCell() const { return FToolCell; }
  // A popup menu of the form by name ("PopLayer" ...); nullptr for none.
  QMenu* Menu(const QString& name) const;
  // A menu item by name ("MenuLayerNew" ...); nullptr for none.
  QAction* MenuItem(const QString& name) const;
  // The controls of the panes by field name ("FBtnLyrNew" ...); nullptr for none.
  QWidget* Control(const QString& name) const;
  Integer ScreenDPI() const { return FScreenDPI; }
  // sN at the palette's resolution.
  Integer S(Integer n) const { return ScaledSize(n, FScreenDPI); }

  // ---- State ----
  TToolDetail FToolMode = tdPencil6;
  // The tool sub-mode (tskDrawLocus, 0, for free-hand painting); another one keeps a stroke
  // open across pen lifts.
  Cardinal FToolSubMode = tskDrawLocus;
  TStylusSwitch FStylus = ssNib;
  std::array<TToolKind, 2> FLastTool{tkPencil, tkEraser};
  std::array<TToolDetail, 17> FLastTools{};
  std::array<TToolKind, 2> FLastPlayTool{tkPencil, tkGrabber};
  std::array<TToolDetail, 26> FLastToolsEx{};
  TToolDetail FPreChangeTool = tdPencil6;
  TToolSubKind FPreChangeToolSub = tskDrawLocus;
  TToolDetail FOldToolMode = tdPencil6;
  TToolSubKind FOldToolSubKind = tskDrawLocus;
  bool FIsPlay = true;
  bool FUseOldOptionView = false;
  bool FOptionViewVisible = false, FOldOptionViewVisible = false;
  Integer FOptionWidth = 0, FOptionHeight = 0;
  TPaletteStates FPalStat;
  std::array<ui::TColorPickerSpace, 4> FColSpaces{};

  // The detail whose glyph the kind's button shows now.
  void ShowToolDetail(TToolKind kind, TToolDetail detail);

  // ---- Tool selection (toolSelect.cpp) ----
  // Makes a detail the current tool (nothing for the current one, or while a change runs,
  // unless play mode or the option layout is being switched).
  void SetToolMode(TToolDetail ADetail);
  // A tool menu item: its detail becomes current.
  void MenuClick(const QObject* Sender);
  static bool MenuItemToToolDetail(const QObject* item, TToolDetail& detail);
  bool ButtonToToolKind(const QObject* control, TToolKind& kind) const;
  TToolDetail GetNextDetail(TToolDetail detail) const { return FNextDetails[detail]; }
  void SelectToolKind(TToolKind AKind, bool ACycle);
  void SelectToolByKey(Integer AKey, TToolKind AKind, bool ACycle);
  // The per-key memory and the key cycle rebuilt from the shortcut table.
  void setLastTools();
  void setNextDetails();
  // The tool buttons' click and double click.
  void BtnClick(const QObject* Sender);
  void BtnDblClick(const QObject* Sender);
  void SetStylusSwitch(TStylusSwitch Value);
  // Makes a sub kind current and reconfigures the window; true when it differed.
  bool ChangeToolSubMode(TToolSubKind AToolSubKind, bool ForceEnd);
  void SetToolSubMode(TToolSubKind AToolSubMode) { FToolSubMode = AToolSubMode; }
  // The working settings' preset is of another paint mode: its tool becomes current.
  void FDrpPenMtdChangePaintMode(const void* Sender);
  void UpdateToolView() override;
  bool GetPlayMode() const;
  const TPaintParam* GetAliasParam() const;
  // The detail the key entry holds (keys 'A' to 'Z' only; others answer false).
  bool LastToolOfKey(Integer key, TToolDetail& detail) const;
  // The tool opacity of the current tool and whether it applies.
  ui::TNumMngr NumToolDens;
  bool EdtToolDensEnabled = true;
  std::array<TToolDetail, kToolDetailCount> FNextDetails{};

  // ---- Tool menus and cursors (toolMenus.cpp, toolCursors.cpp) ----
  // A tool menu opens: the item of the current detail is checked.
  void MenuPopup(QMenu* Sender);
  ui::TkXGlyphButton* GetToolButton(TToolKind AKind) const { return ToolButton(AKind); }
  // The cursor tables from the profile (a user cursor file registers as cursor 38).
  void SetCursorTable();
  Integer toolCursor(TToolSubKind k) const override { return ToolCursors[k]; }
  Integer brushCursor() const override;
  std::array<Integer, kPaintModeCount> BrushCursors{};
  std::array<Integer, kToolSubKindCount> ToolCursors{};

  // ---- Colour and swatch panes (colorPane.cpp) ----
  // The selected colour of the tool box's cell (the background while that part is active).
  ui::TColorPickerValue GetSelectColor() const;
  void SetSelectColor(const ui::TColorPickerValue& AColor);
  void ExChangeColors();
  void StartPickupForegroundColor() override;
  void StartPickupBackgroundColor() override;
  void EndPickupForegroundColor() override;
  void EndPickupBackgroundColor() override;
  // The colours handed to the colour pane, the stroke, the gradient list, the window and the
  // profile.
  void UpdateColorView();
  // A colour changed in one of the cells, the sampler, the component edits or the stroke.
  void ChangeColor(const void* Sender);
  // The sampler kind (0 area, 1 sliders, 2 ring and area, 3 disc and slider) from its button
  // or menu item; Alt with the current kind's button steps its space.
  void SetColSampKind(Integer AKind, const void* Sender);
  void ColSpaceChange(Integer ASpace);
  void ToggleColSampChgS();
  void MenuColorAlwaysRgbPalClick();
  void PopColSampPopup();
  void PopColorPopup();
  ui::TCustomColorPicker* ColorSampler() const;
  ui::TNumMngr NumCol1, NumCol2, NumCol3;
  void FLstSwtChangeIndex();
  void showColorInFontWindow();
  void FBtnSwtNewClick();
  bool SwatchButtonDragOver(const QWidget* AButton, const ui::TkXListView* ASource) const;
  bool SwatchButtonDragDrop(const QWidget* AButton, ui::TkXListView* ASource);
  void PopSwatchPopup();
  // The swatch menu: a new colour through the picker, and the swatch file's revert, save,
  // append and replace.
  void MenuSwatchClick(const QAction* Sender);
  ui::TSwatchListView* SwatchList() const { return FLstSwt; }

  // ---- Brush-set and nib-set panes, preset sets (presetSetPanes.cpp) ----
  // A brush preset chosen in the brush-set list: read into the working settings (switching to
  // its tool when its paint mode differs), dispatched, the option pane rebuilt.
  void FLstPenMtdChange();
  // A nib chosen in the nib-set list: into the working settings while a painting tool is on.
  void FLstPenNibChange();
  // The nib list deleted a nib: the working settings take the list's selection.
  void FLstPenNibDeletion();
  void BtnBrushNewClick();
  void BtnPenNibNewClick();
  // Alt held deletes without asking.
  void BtnBrushDelClick(Qt::KeyboardModifiers AKeys);
  void BtnPenNibDelClick(Qt::KeyboardModifiers AKeys);
  // Drops from a set list on its own new (duplicate) and delete buttons.
  bool SetButtonDragOver(const QWidget* AButton, const ui::TkXListView* ASource) const;
  bool SetButtonDragDrop(const QWidget* AButton, ui::TkXListView* ASource);
  void PopBrushPopup();
  void MenuBrushClick(const QString& AItem);
  void PopPenNibPopup();
  void MenuPenNibClick(const QString& AItem);
  void UpdatePenMtdView() override;
  void UpdatePenNibView() override;
  // The nib popup beside the aspect-rotation control at (X, Y) (screen).
  void FAspRotShowPopup(QWidget* AControl, Integer X, Integer Y);
  // The five preset sets: load from a path or through the open dialog (appending or
  // replacing), save to a path or through the save dialog, the default set, the last path.
  bool LoadPMT(const std::string& Path, bool Append);
  bool LoadPMT(bool Append);
  bool SavePMT(const std::string& Path);
  bool SavePMT();
  bool LoadDefaultPMT(bool Make);
  std::string GetPenMtdPath() const;
  bool LoadPSH(const std::string& Path, bool Append);
  bool LoadPSH(bool Append);
  bool SavePSH(const std::string& Path);
  bool SavePSH();
  bool LoadDefaultPSH(bool Make);
  std::string GetPenNibPath() const;
  bool LoadZGS(const std::string& Path, bool Append);
  bool LoadZGS(bool Append);
  bool SaveZGS(const std::string& Path);
  bool SaveZGS();
  bool LoadDefaultZGS(bool Make);
  std::string GetGradPath() const;
  bool LoadZTS(const std::string& Path, bool Append);
  bool LoadZTS(bool Append);
  bool SaveZTS(const std::string& Path);
  bool SaveZTS();
  bool LoadDefaultZTS(bool Make);
  std::string GetTonePath() const;
  bool LoadZPL(const std::string& Path, bool Append);
  bool LoadZPL(bool Append);
  bool SaveZPL(const std::string& Path);
  bool SaveZPL();
  bool LoadDefaultZPL(bool Make);
  std::string GetSwatchPath() const;
  // The option pane's menu and its new and delete buttons: the brush presets for a painting
  // tool, the gradients for the gradient tool (other tools: nothing).
  void PopOptionPopup();
  void MenuOptionClick(const QString& AItem);
  void FBtnToolNewClick();
  // Alt held deletes without asking.
  void FBtnToolDelClick(Qt::KeyboardModifiers AKeys);
  ui::TPenMethodListView* PenMtdList() const { return FLstPenMtd; }
  ui::TPenNibListView* PenNibList() const { return FLstPenNib; }
  ui::TPresetPopupForm* PenNibPopup() const { return FPopPenNib; }
  // The nib index the nib popup opens on.
  Integer FOldNibIndex = -1;

  // ---- Mask pane (maskPane.cpp) ----
  void UpdateMaskView() override;
  // Repaints only the mask list (the selected row kept in view); the index is not used.
  void UpdateMaskView(Integer AIndex);
  bool DrawMaskListNow() const;
  TMaskListView* MaskList() const { return FLstMask; }
  void BtnMskNewClick();
  void BtnMskDelClick();
  bool MaskButtonDragOver(const QWidget* AButton, const QObject* ASource) const;
  bool MaskButtonDragDrop(const QWidget* AButton, const QObject* ASource);
  void PopMaskPopup();

  // ---- Ruler pane (rulerPane.cpp) ----
  // The pane from the window; with ASelectPreview the list previews the active ruler.
  void UpdateRulerView(bool ASelectPreview) override;
  // Only the list's selected row brought into view.
  void UpdateRulerView();
  bool DrawRulerListNow() const;
  TRulerListView* RulerList() const { return FLstRuler; }
  void BtnRulerClick(const void* Sender);
  void FLstRulerChange();
  // The plane buttons passed to the active perspective ruler (the first one down wins).
  void setPersSnap();
  bool RulerButtonDragOver(const QWidget* AButton, const QObject* ASource) const;
  bool RulerButtonDragDrop(const QWidget* AButton, const QObject* ASource);
  // The ruler option frame shown and filled for the active ruler (hidden without one, during
  // playback, or for another tool).
  void updateOptionRuler(bool useEditData);
  // The frame's edits: previewed while a slider is dragged, recorded at its release.
  void RulerOptionChange(const void* Sender);
  void RulerOptionTrackStart(const void* Sender);
  void RulerOptionTrackEnd(const void* Sender);
  TFrameOptRuler* FrameOptRuler() const { return FFrameOptRuler; }
  // Leaves ruler editing when it is on (the tool before it comes back).
  void endRulerEdit() override;
  void PopRulerPopup();
  // The list as medium icons top down (true) or as a medium list.
  void MenuRulerListType(bool AIcons);

  // ---- Playback display (playbackView.cpp) ----
  // Enters or leaves the playback display (nothing when it is already so): the painting tools
  // disabled, the hand or zoom tool selected, the event frame in the option pane.
  void SetPlayMode(bool IsPlay);
  // Which values the replayed brush has, then its values; UpdateEventParam only the values.
  void UpdateEventView();
  void UpdateEventParam(bool);
  // The replayed brush of an older engine generation (kX1/kX2 documents only).
  void SetPlayStroke(const TStroke* AStroke);
  void SetPlayPenMtd(const CGradeMapObj& map, const CPenShapeObj* shape, const SPenRenderAttr& attr,
                     const SStrokeParam& prm, bool useGrad, bool useTone) override;
  // The replayed colours (0xRRGGBB), the progress, the pause state and the event log.
  void SetPlayColor(Cardinal AForeground, Cardinal ABackground);
  void SetPlayProgress(Integer APosition, Integer AMax, Cardinal ATime);
  void showPlayPaused(bool APaused);
  void appendEventItem(TEventCode ACode);
  // Play, step and stop; the progress text cycled by a click.
  void FBtnEventClick(const void* Sender);
  void FPlayProgressMouseDown();
  void PopEventPopup();
  void MenuEventClick(const QAction* Sender);
  void PopLogPopup();
  void MenuLogClick(const QAction* Sender);
  TFrameOptEvent* FrameOptEvent() const { return FFrameOptEvent; }
  // The brush setting of the stroke being replayed.
  TPaintParam FPlayParam{pmPencil6};

  // ---- Layer pane (layerPane.cpp) ----
  // Repaints only the layer list (the selected row kept in view); the index is not used.
  void UpdateLayerView(Integer AIndex);
  bool DrawLayerListNow() const;
  TLayerListView* LayerList() const { return FLstLyr; }
  void LayerListViewChange();
  // The blend mode: the drop-down's choice, and the live preview while its menu is open (the
  // item n stands for blend mode n).
  void LayerBlendChange(const void* Sender);
  void LayerBlendPopupStart();
  void LayerBlendPreview(Integer ABlendMode);
  void LayerBlendPopupEnd();
  // The opacity of the selected layers: live between start and end, recorded once at the end.
  void LayerDensityStart();
  void LayerDensityChange();
  void LayerDensityEnd();
  void LayerDensityReset();
  // The three toggles after their button went down or up.
  void ProtectLayerAlphaChange();
  void LayerClippingChange();
  void LayerLockChange();
  // The bottom buttons with the modifier keys held at the click.
  void BtnLyrNewClick(Qt::KeyboardModifiers AKeys);
  void BtnSetNewClick();
  void BtnLyrMaskNewClick(Qt::KeyboardModifiers AKeys, Qt::MouseButtons AButtons);
  void BtnLyrDelClick();
  // Drops from the layer list on the new, new-set and delete buttons.
  bool LayerButtonDragOver(const QWidget* AButton, const QObject* ASource) const;
  bool LayerButtonDragDrop(const QWidget* AButton, const QObject* ASource);
  void PopLayerPopup();
  void MenuLayerClick(Integer AListType);
  ui::TNumMngr NumLyrDens;
  TLayerMode FOriginalLayerMode = LM_STD;
  Byte FOldLyrDens = 255;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  friend TToolForm* createToolForm(QWidget*, IPaletteHost*, Integer);
  friend void destroyToolForm(TToolForm*&);

  void buildMenus();
  void initViewControls();
  void buildToolBox();
  void buildPanes();
  TkXDockView* newPane(TPaletteView v, Integer tag, const QString& caption, const char* menu);
  void CreateOptionView();
  void UpdateKX55OptionView();
  void CreateOldOptionView(TkXDockView* view);
  void UpdateOldOptionView();
  // The old-style controls that SwitchOptionView shows (the rebuild hides the unused ones).
  std::vector<QWidget*> oldOptionControls() const;
  void layoutOldOptionView(TkXDockView* view);
  // The old-style controls take the working settings.
  void readOldOptionControls();
  bool freeTransformRuns() const;
  void wireNumLabel(const char* name);
  void createOldPlaybackRow(TkXDockView* view);
  void createOldTransformRows(TkXDockView* view);
  std::vector<QWidget*> oldTransformRows() const;
  std::vector<QWidget*> oldPlaybackRow() const;
  // Playback in the old-style layout: its row shown, the brush controls of the replay.
  void showOldPlayLayout();
  // Playback moved to the other layout with its progress and play state.
  void switchPlayLayout(bool AUseOld);
  void fixPlayPaneSize();
  eEventType playedEventType() const;
  void stepOldNibSize(bool up, bool shift);
  // The old-style view's nib radius limit (the nib control, the radius edit and its wrap).
  void setOldNibRadiusLimit(Single AMax);
  // The pane's fixed size while a free transform runs, the user's size again after it.
  void fitTransformPaneSize(bool transforming);
  // Writes a value the working settings support when it differs; true when written.
  bool writeAliasParam(TPaintParamType kind, Single value, bool differs);
  bool writeAliasParam(TPaintParamType kind, bool value, bool differs);
  // The nib control of the presentation in use (nullptr before the pane exists).
  ui::TAspectRotation* nibControl() const;
  std::array<QWidget*, 11> optionFrames() const;
  void wireGradientLists();
  void UpdateGhostSize();
  TPaintParam& alias() const;
  bool canvasSizeDrag() const;
  void CreateNavigatorView();
  void CreateInfomationView();
  void CreateColorView();
  void CreateSwatchView();
  void CreatePenMtdView();
  void CreatePenNibView();
  void CreateLayerView();
  void CreateMaskView();
  void CreateRulerView();
  void CreateEventView();
  void CreateLoupeView();
  void CreateMaterialView();
  ui::TkXGlyphButton* glyphButton(QWidget* parent, const char* name, Integer glyph,
                                  const QString& hint, bool enabled = true);
  void addControl(const char* name, QWidget* w);
  void UpdateDocumentButtons();
  void wireLayerPane(TkXDockView* view);
  void wireColorPanes();
  void wireMaskPane(TkXDockView* view);
  void wireRulerPane(TkXDockView* view);
  // Ruler editing ends: the tool before it, the button up, the window's tools and the option
  // pane renewed.
  void leaveRulerEditing();
  // The attached window's controls and tool procedures for the current tool.
  void renewWindowTools();
  void wireSetPanes();
  // The list of the option pane's set commands: gradients, brush presets or none.
  ui::TkXListView* optionSetList() const;
  // The set panes may be edited: no window, or one that accepts edits without a free
  // transform or a text editor of its own.
  bool setPanesUsable() const;
  void AfterLoadPSH();
  void AfterLoadZGS(bool Append);
  void AfterLoadZTS(bool Append);
  void AfterLoadZPL(bool Append);
  void maskPaneChanged(TDrawWindow& w);
  void layoutColorPane(TkXDockView* view);
  void showColSpaceItems(const char* const (&AItems)[9], bool AKeys, const char* ASepHsv,
                         const char* ASepHsl);
  void createEventFrame(TkXDockView* view);
  void createRulerFrame(TkXDockView* view);
  TRulerData* frameRuler() const;
  bool rulerFrameRuns() const;
  void redrawRulers();
  void showPlaySwitches(bool AUseGrad, bool AUseTone);
  // Runs the host's action of that name (none: nothing); true when it ran.
  bool runHostAction(const char* name);
  bool IsValidLayout() const;
  TkXDockView* FindViewByPlace(Integer form, Integer group, Integer tab) const;
  void EnsureViewDocked(TkXDockView* view);
  void removeAllViews();

  IPaletteHost* FHost;
  std::unique_ptr<IPaletteHost> FOwnHost;
  Integer FScreenDPI;
  ui::TDockFloatManager* FPalMngr = nullptr;
  std::array<TkXDockView*, kPaletteViewCount> FViews{};
  std::array<ui::TkXGlyphButton*, 16> FToolButtons{};
  ui::TTwinColorCell* FToolCell = nullptr;
  ui::TGradientListView* FChkGrad = nullptr;
  ui::TToneListView* FChkTone = nullptr;
  ui::TPreviewControl* FPreview = nullptr;
  ui::TLoupeControl* FLoupe = nullptr;
  // The grabber control lives in the attached window's canvas; a window that goes takes it
  // along, and the next attachment makes a new one.
  QPointer<ui::TGrabberControl> FGrbCtrl;
  ui::TGrabberControl* ensureGrabber();
  // SetWindow's grabber steps: whether it keeps its place in the window, and its placing.
  bool keepGrabberPlace(TDrawWindow* w);
  void placeGrabber(TDrawWindow* w);
  // The material pane's window and what it asks of the palette (sent as from that window).
  TDrawWindow* FMaterialWindow = nullptr;
  std::unique_ptr<class TMaterialLink> FMaterialLink;
  TEventListView* FLstEvent = nullptr;
  ui::TPenMethodListView* FLstPenMtd = nullptr;
  ui::TPenNibListView* FLstPenNib = nullptr;
  ui::TSwatchListView* FLstSwt = nullptr;
  TLayerListView* FLstLyr = nullptr;
  TMaskListView* FLstMask = nullptr;
  TRulerListView* FLstRuler = nullptr;
  // The window whose opacity edit runs (psLayerDensityUpdate): it ends there.
  TDrawWindow* FLyrDensWindow = nullptr;
  // A blend mode was previewed since the menu opened.
  bool FLyrBlendPreviewed = false;
  ui::TPenMethodListView* FDrpPenMtd = nullptr;
  TFrameOptBrushUtil* FFrameOptBrush = nullptr;
  ui::TPresetPopupForm* FPopPenNib = nullptr;
  // The brush-size trackbar this form watches; compared only, never reached through the host
  // frame (its events also come while the frame is being destroyed).
  QPointer<QObject> FBrushSizeTrack;
  TFrameOptFillFigure* FFrameOptFillFigure = nullptr;
  TFrameOptSeedFill* FFrameoptSeedFill = nullptr;
  TFrameOptSelect* FFrameOptSelect = nullptr;
  TFrameOptLayerMove* FFrameOptLayerMove = nullptr;
  TFrameOptFreeTransform* FFrameOptFreeTransform = nullptr;
  TFrameOptGrabber* FFrameOptGrabber = nullptr;
  TFrameOptEyedropper* FFrameOptEyedropper = nullptr;
  TFrameOptEvent* FFrameOptEvent = nullptr;
  TFrameOptRuler* FFrameOptRuler = nullptr;
  TFrameOptGradation* FFrameOptGradation = nullptr;
  bool FDispatchQueued = false;
  void initToolSelect();
  QTimer* FToolShiftTimer = nullptr;
  Byte FToolWindowStatus = 0;
  void setToolWindowState(TToolWindowState s, bool on) {
    FToolWindowStatus =
        on ? Byte(FToolWindowStatus | (1u << s)) : Byte(FToolWindowStatus & ~(1u << s));
  }
  std::vector<std::pair<QString, QMenu*>> FMenus;
  std::vector<std::pair<QString, QAction*>> FMenuItems;
  std::vector<std::pair<QString, QPointer<QWidget>>> FControls;

  TDrawWindow* FWindow = nullptr;
  std::unique_ptr<TStroke> FStroke;
  std::unique_ptr<CPenRender> FPenRender;
  std::unique_ptr<CPenRender5> FPenRender5;
  // The working settings until the option pane's brush list exists.
  mutable TPaintParam FPaintParam{pmPencil6};
  CPenShapeObj FPenNibObj;
  // The picture revision of the working settings that FPenNibObj holds.
  Cardinal FNibRevision = 0;
  sSize FGhostSize{1, 1};
  Cardinal FForeground = 0xFF000000u;
  Cardinal FBackground = 0xFFFFFFFFu;
  // The material sets: the host's, or the palette's own when the host has none.
  CPenMethodMngr* brushSet() const;
  CPenShapeMngr* nibSet() const;
  TSwatchMngr* swatchSet() const;
  CGradMngr* gradientSet() const;
  CToneMngr* toneSet() const;
  // Sets of the palette's own, used when the host has none.
  struct OwnSets;
  std::unique_ptr<OwnSets> FOwnSets;
};

// The information pane's colour swatch and its separator lines.
QWidget* MakeInfoColorBox(QWidget* parent, const TToolForm* form);
void PaintInformationSeparators(QWidget* pane);

// Makes the palette with its float manager (owned by the main window) and its thirteen panes,
// none docked yet.
TToolForm* createToolForm(QWidget* mainWindow, IPaletteHost* host, Integer screenDpi = 96);
// Undocks every pane, then frees the float manager with every form and the palette.
void destroyToolForm(TToolForm*& form);

}  // namespace vg
