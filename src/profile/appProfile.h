// The program's one preference record: the start-up environment, the preset and workspace
// folders, every stored preference (kept in the user's INI store, one group per section) and
// the workspace list. Loaded once before the main window exists, saved once at a normal exit.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include "base/types.h"

class QSettings;

namespace vg {

enum eLangType : Byte { ltJapanese, ltEnglish, ltKorean };

// The language the program speaks, from the Windows code page and locale identifier; the
// Japanese test comes first.
eLangType langTypeOf(Cardinal codePage, Cardinal localeID);

// The Windows locale identifier and ANSI code page that stand for a system language:
// Japanese 0x0411/932, Korean 0x0412/949, everything else 0x0409/1252.
struct WindowsLocale {
  Cardinal localeID;
  Cardinal codePage;
};
WindowsLocale windowsLocaleOf(const QString& localeName);

// What the environment detection reads from the system; tests hand in their own.
struct EnvironmentSource {
  QString localeName;   // e.g. "ja_JP"
  QString programFile;  // the program file's full path
  QString documentsDir;
  QString tempDir;
  int monitorCount = 1;
  int osVersion = 0;    // major * 100 + minor
  QSize primaryScreen;  // empty: no screen known, window sizes are not limited
  static EnvironmentSource fromSystem();
};

struct SPaperDef {
  Integer unitType = 0;
  Integer dpi = 0;
  Single w = 0, h = 0;
  bool transparent = false;
};

struct SPresetPaperSizeInfo {
  Integer orientation = 0;
  Integer dpi = 0;
  bool transparent = false;
};

struct TDockFloatFormParam {
  Integer PaneCount = 0;
  bool Visible = false;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
};

struct TDockFloatPaneParam {
  Integer Parent = 0, Index = 0, ViewCount = 0, ActiveIndex = 0;
  bool Collapse = false;
};

struct TDockFloatViewParam {
  Integer ParentForm = 0, ParentPane = 0, ViewIndex = 0;
  bool Visible = false;
  Integer Width = 0, Height = 0;
};

// Two 16-bit halves kept as one stored integer.
struct TSizeShort {
  SmallInt cx = 0, cy = 0;
};

struct TSize {
  Integer cx = 0, cy = 0;
};

inline constexpr int kMaxFloatForms = 16;
inline constexpr int kMaxFloatPanes = 16;
inline constexpr int kPaperSizeCount = 6;
inline constexpr int kPresetPaperSizeCount = 38;
inline constexpr int kMaxWorkspaces = 10;

class CAppProfile {
 public:
  // Environment (never stored, except appPath, which is written for other tools).
  Cardinal localeID = 0;
  Cardinal curCP = 0;
  bool platformNT = false;
  Integer monitorNum = 0;
  Integer osVersion = 0;
  eLangType langType = ltJapanese;
  QString appName;
  bool UseInstaller = false;
  QString appPath;
  QString workspacePath;
  QString presetPath;
  QString tmpPath;
  QString documentPath;
  QSize primaryScreen;  // the main window size is limited to it on loading

  // Section "fileIO".
  QString loadPath, savePath, eventPath, palPath, palFile, tonePath, toneFile, gradPath, gradFile,
      penPath, nibFile, brushFile;
  Integer pictLoadExtIdx = 0, eventLoadExtIdx = 0;
  bool jpegUseProgressive = false, jpegUseSmooth = false;
  Integer jpegValSmooth = 0, jpegQType = 0, jpegQuality = 0, jpegQVHigh = 0, jpegQHigh = 0,
          jpegQStd = 0, jpegQLow = 0;
  bool pngTransparent = false;

  // Section "config" (and the fileIO values not above).
  bool UseOldShortCut = false;
  Integer mouseMBtnFunc = 0;
  Integer undoMax = 0;
  bool UseRBtnPicker = false, UseGrabCtrl = false, ToolFindNext = false, DrawToolAutoSave = false,
       AutoFreeHand = false, CellExchange = false, RotGrabDblClk = false, RotZoomDblClk = false;
  Cardinal TransformAnchorPos = 0;
  bool UseToolShift = false;
  Cardinal ToolShiftStartTime = 0;
  bool UseOldOptionView = false, UseVertSlider = false;
  Integer DrawToolCursor = 0;
  bool BrushGhost = false, ShowGhostCenter = false;
  Integer OtherToolCursor = 0;
  sSize gridSize;
  Cardinal GridColor = 0;
  bool titleFullpath = false, useAutoScroll = false, ForceDispParam = false,
       WheelZoomReverse = false;
  Cardinal EnbAutoSize = 0;
  bool PlayAntiOff = false;
  Integer RotateStepAngle = 0;
  bool UseDateFileName = false;
  Cardinal FileIODir = 0;
  bool silentFileIO = false;
  Integer psdSaveVer = 0, psdSaveFlags = 0;
  bool UseLastFile = false;
  Integer PresetSaveAsQuit = 0;
  bool UseGesture = false;
  Integer appVerID = 0, lastCP = 0, lastLCID = 0;
  Integer fillLimit = 0, fillTarget = 0, wandLimit = 0, wandTarget = 0;
  bool fillAntiAlias = false, wandAntiAlias = false;
  Integer gradType = 0, gradMap = 0, gradRep = 0, gradRepCnt = 0;
  bool ignoreTablet = false;
  Integer eventWait = 0, tabletType = 0;
  bool tabletTypeAuto = false, rgbPalBarFixed = false, alwaysRgbPal = false, useFilePreview = false,
       useZoomAntialias = false, showScrollBar = false, DrawToolMode = false;
  QString CursorFile;
  bool EnbLblDrag = false, EnbLblDblClk = false;
  Cardinal ToolSubMode = 0;
  bool ShowAllBrushes = false;
  Single opaquePaint = 0, opaqueAreaFill = 0, opaqueSeedFill = 0, opaqueGradate = 0, opaqueDraw = 0,
         opaqueLine = 0, opaqueFont = 0;
  bool fillCenter = false, fillAspectRock = false, fillFigureAntiAlias = false,
       selectCenter = false, selectAspectRock = false, selectAntiAlias = false,
       layerMoveClickSelect = false, layerMoveWithCtrlKey = false;
  Cardinal layerMoveDistance = 0;
  bool colorPickupWhileDragging = false, actualPixelsWithHandDoubleClick = false;

  // Section "color".
  // The stored defaults: black in front, white behind.
  sBGRA colorFG{}, colorBG{255, 255, 255, 0};

  // Section "paper".
  SPaperDef paperCustomSizeTbl;
  SPaperDef paperSizeTbl[kPaperSizeCount];
  SPresetPaperSizeInfo FPresetPaperSizeInfo[kPresetPaperSizeCount];

  // Workspaces.
  QStringList WorkSpaceList;
  Integer ActiveWorkspaceIndex = 0;

  // Section "window".
  TPoint mainWinPos;
  sSize mainWinSize;
  bool mainWinMax = false, childWinMax = false;
  TPoint FLastWindowPos;
  Integer FLastWindowWidth = 0, FLastWindowHeight = 0;
  TPoint fontDlgPos;
  sSize fontDlgSize;
  Integer FloatFormCount = 0;
  TDockFloatFormParam FloatForms[kMaxFloatForms];
  TDockFloatPaneParam FloatPanes[kMaxFloatPanes];
  TDockFloatFormParam ToolFormParam;
  TDockFloatViewParam OptionViewParam, NavigatorViewParam, LoupeViewParam, KX5OptionViewParam,
      InformationViewParam, ColorViewParam, SwatchViewParam, BrushListViewParam,
      PenNibListViewParam, LayerViewParam, MaskViewParam, RulerViewParam, EventViewParam,
      MaterialViewParam;
  bool ToolBarView = false;
  Integer ToolBarLeft = 0;
  TSizeShort NavigatorContains;
  bool PreviewCounterRotate = false, OptionListDblClick = false;
  Integer ColorSampler = 0, SwathListType = 0, BrushListType = 0, EventCapacity = 0,
          LayerListType = 0, MaskListType = 0, PenNibListType = 0, RulerListType = 0,
          LoupeMagnification = 0;
  bool LoupeCenter = false;
  Integer LoupeStroking = 0;
  TSize PopBrushListSize, PopPenNibListSize, PopGradListSize, PopToneListSize;
  Integer PopBrushListType = 0, PopPenNibListType = 0, PopGradListType = 0, PopToneListType = 0,
          PopGradPrevType = 0, PopTonePrevType = 0, EdtBrushListType = 0, EdtPenNibListType = 0,
          EdtGradListType = 0, EdtToneListType = 0;

  // Section "font".
  QString fontFace;
  Integer fontPoint = 0, fontSpacing = 0, fontLeading = 0, fontCharset = 0;
  bool fontItalic = false, fontBold = false, fontVertical = false, fontUnderline = false,
       fontStrikeOut = false, fontUseFont = false, fontPreview = false;
  QString fontText;  // the font window's last text; not stored

  Integer GrabberSize = 0;
  bool OptBrushCollapsed = false, OptStrokeMethodCollapsed = false, OptStrokeCollapsed = false,
       OptGammaCollapsed = false, OptDistributeCollapsed = false;
  QString LastMaterialPath;
  Integer LastMaterialScale = 0;
  Single LastMaterialRotate = 0;
  Integer LastMaterialCenterX = 0, LastMaterialCenterY = 0;
  bool LastMaterialFlipHorizontal = false;
  Integer NewDlgActiveIndex = 0;
  bool ExportSerialImages = false, ExportGIFAnimation = false;
  Integer ExportGIFWidth = 0, ExportGIFHeight = 0;
  QString ExportPath;
  Integer AnimationLength = 0, AnimationFPS = 0;
  bool AnimationLoop = false, ShowDialogOnOpenEvent = false;
  Cardinal LatestInfoStatus = 0, LatestMajorVersion = 0, LatestMinorVersion = 0,
           LatestBuildVersion = 0, LastCheckYear = 0, LastCheckMonth = 0, LastCheckDay = 0;

  // Environment detection, then every section and the workspace list from the user's store.
  // Never fails: a missing or unreadable store loads the defaults.
  bool loadProfile();
  // Every section and the workspace list to the user's store.
  bool saveProfile();

  // The same against a given store (tests, other tools).
  void loadSections(QSettings& store);
  void saveSections(QSettings& store);

  bool detectEnvironment();
  void detectEnvironment(const EnvironmentSource& source);

  bool loadWorkspaceList();
  bool saveWorkspaceList();
  QString workspaceListFile() const;
};

// The organisation and application names of the user's store.
inline constexpr const char* kProfileOrganization = "Mistfold";
inline constexpr const char* kProfileApplication = "Verdigrain6";
// The user's INI store of the profile (and of the recent-file lists).
QString profileStorePath();

// The one profile of the program.
CAppProfile& appProfile();

// The tool palette's sub-mode bits as an older store kept them, converted to today's layout.
Cardinal convertToolSubMode(Cardinal stored);

}  // namespace vg
