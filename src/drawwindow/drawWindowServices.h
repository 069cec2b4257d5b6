// What a drawing window uses of the program around it: the tool palette, the main window, the
// preferences, and the free transform, text edit, saving and replay state of the window's own
// tools. Each is a small interface that the program fills in; the defaults do nothing, so a
// window also runs alone (tests host it headless without a main window).
#pragma once

#include <string>
#include <vector>

#include "core/mode.h"
#include "core/modedef.h"
#include "core/types.h"

class QObject;

namespace vg {

class TDrawWindow;
class TStroke;
class CPenRender;
class CPenRender5;

// Which of the palette's lists a drag comes from.
enum eDropSource : Byte { dsNone, dsLayerList, dsMaskList, dsRulerList };

// The tool palette as the window calls it.
class IToolPalette {
 public:
  virtual ~IToolPalette() = default;
  // The window tools and panes act on (FWindow), and the material window.
  virtual TDrawWindow* window() const { return nullptr; }
  virtual void SetWindow(TDrawWindow*) {}
  virtual TDrawWindow* materialWindow() const { return nullptr; }
  virtual void SetDisplayCenter(TPoint) {}
  virtual void SetDisplayScale(Single) {}
  virtual void SetClientSize(sSize) {}
  virtual void SetDisplaySize(TDrawWindow*, Integer, Integer) {}
  virtual void UpdateNavigatorView() {}
  // The panes after a main-window command changed what they show (silent until the panes
  // exist): the tool option pane (with its controls rebuilt), the ruler pane, the tool pane,
  // the brush and nib lists, and the navigator's preview image rebuilt.
  virtual void UpdateOptionView(bool) {}
  virtual void UpdateRulerView(bool) {}
  virtual void UpdateToolView() {}
  virtual void UpdatePenMtdView() {}
  virtual void UpdatePenNibView() {}
  virtual void PreviewMakeImage() {}
  // The layer, mask and ruler lists (and the brush lists during a replay) after a change.
  virtual void UpdateLists() {}
  // The stroke the user draws with; nil for none.
  virtual TStroke* stroke() const { return nullptr; }
  // The palette's pen renderers of the version-4 and version-5 engines (nil: none).
  virtual CPenRender* penRender() const { return nullptr; }
  virtual CPenRender5* penRender5() const { return nullptr; }
  // Largest preview sides of the layer and mask lists.
  virtual Integer layerPreviewMax() const { return 64; }
  virtual Integer maskPreviewMax() const { return 64; }
  // The Execute buttons of the move frames follow a pending move.
  virtual void setDragObjectMode(bool) {}
  // The temporary tool the held keys select (true), with its sub-mode; false during a stroke.
  virtual bool CheckSysMode(eSYSMODE&, Integer&, bool) const { return false; }
  // Half width and height of the brush outline in view pixels.
  virtual sSize ghostSize() const { return {0, 0}; }
  // The information pane and the loupe lose the cursor.
  virtual void clearInfomationView() {}
  virtual void clearLoupe() {}
  // Width of the palette docked at the main window's left (new windows cascade beside it).
  virtual Integer width() const { return 0; }
  // A drag source among the palette's lists, the window whose document that list shows, and
  // whether the mask list's selected item holds a mask.
  virtual eDropSource dropSourceKind(const QObject*) const { return dsNone; }
  virtual TDrawWindow* dropSourceWindow(const QObject*) const { return nullptr; }
  virtual bool selectedMaskExists() const { return false; }
};

// The main window's client area as a drawing window's frame is fitted into it: its size, the
// status and control bars, and the edge of the MDI area.
struct SMainFrameMetrics {
  sSize client{0, 0};
  bool statusBarVisible = false;
  Integer statusBarTop = 0, statusBarHeight = 0;
  bool controlBarVisible = false;
  Integer controlBarHeight = 0;
  Integer edgeX = 2, edgeY = 2;
};

// The main window as the window calls it.
class IMainWindow {
 public:
  virtual ~IMainWindow() = default;
  // Every drawing window (the MDI children), this one included.
  virtual std::vector<TDrawWindow*> drawWindows() const { return {}; }
  virtual void outputStatusText(Integer, const std::string&) {}
  // The zoom in percent and the angle in degrees.
  virtual void outputStatusZoom(Single) {}
  virtual void outputStatusRot(Single) {}
  virtual void UpdateEnable(bool) {}
  // The program's paint level (new strokes of the active window use it).
  virtual ePaintLevel mainPaintLevel() const { return PAINT_LEVEL_kX6; }
  // The frame a window is fitted into (client coordinates of the main window's MDI area).
  virtual SMainFrameMetrics frameMetrics() const { return {}; }
  virtual Integer mdiChildCount() const { return 0; }
  // Frame sizes of every drawing window that has none yet.
  virtual void CalcMDIChildrenFormSize() {}
  // The profile's remembered window bounds (FLastWindowPos, FLastWindowWidth,
  // FLastWindowHeight; a size not positive: none yet) and maximised switch.
  virtual sBox lastWindowBounds() const { return {}; }
  virtual void storeLastWindowPos(TPoint) {}
  virtual void storeLastWindowSize(Integer, Integer) {}
  virtual void setChildWinMax(bool) {}
};

// The preferences the window reads.
struct SDrawWindowProfile {
  bool useZoomAntialias = true;
  bool showScrollBar = true;
  // Bit 0 fit automatically, bit 1 only while an event file plays, bit 2 never beyond 100 %.
  Cardinal EnbAutoSize = 1;
  // Render or viewer mode (command line): no questions when closing.
  bool renderOrViewerMode = false;
  // The brush outline follows the cursor of the painting tools.
  bool BrushGhost = false;
};

// The window's own tools and files, as the life cycle reaches them.
class IDrawWindowTools {
 public:
  virtual ~IDrawWindowTools() = default;
  virtual bool isFreeTransform() const { return false; }
  // 6 apply, 7 discard, 2 cancel.
  virtual Integer showTransformEndDialog() { return 7; }
  // The open free transform's mode (an eTransformMode) and its change from the popup menu.
  virtual Integer transformMode() const { return 0; }
  virtual void setTransformMode(Integer) {}
  virtual void transformEnd(bool) {}
  virtual void endTextEdit() {}
  // The save question for the quoted name: 6 yes, 7 no, 2 cancel.
  virtual Integer askSaveChanges(const std::string&) { return 7; }
  virtual bool doSaveAs() { return false; }
  // A text is being edited in the canvas.
  virtual bool hasTextEditor() const { return false; }
  // The replayed file is protected (nothing may be taken out of its document).
  virtual bool isEventProtected() const { return false; }
  // Drops from the palette's lists: the selected layers, mask or ruler of the source window.
  virtual void doPasteLayers(TDrawWindow*) {}
  virtual void doPasteMask(TDrawWindow*) {}
  virtual void doPasteRuler(TDrawWindow*) {}

  // ---- Input dispatch ----
  // Installs the procedures of the current tool (with a forced end of the old one).
  virtual void updateEventProcs(bool) {}
  // The preferences changed (or the window became active).
  virtual void dispatchProfile(bool) {}
  // The document takes the program's paint level unless a stroke or replay runs.
  virtual bool switchPaintLevel(ePaintLevel) { return false; }
  // Cursor and hover state of the current tool at the client position.
  virtual void UpdateControls() {}
  // The current tool's sub-mode (the window's own in the material window).
  virtual TToolSubKind GetToolSubMode() const { return tskDrawLocus; }

  // Finishes a pending drag-move of a layer, selection or object.
  virtual void dragMoveObjectExecute() {}
};

}  // namespace vg
