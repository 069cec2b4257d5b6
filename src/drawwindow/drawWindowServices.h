// What a drawing window uses of the program around it: the tool palette, the main window, the
// preferences, and the free transform, text edit, saving and replay state of the window's own
// tools. Each is a small interface that the program fills in; the defaults do nothing, so a
// window also runs alone (tests host it headless without a main window).
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace vg {

class TDrawWindow;
class TStroke;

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
  // The layer, mask and ruler lists (and the brush lists during a replay) after a change.
  virtual void UpdateLists() {}
  // The stroke the user draws with; nil for none.
  virtual TStroke* stroke() const { return nullptr; }
  // Largest preview sides of the layer and mask lists.
  virtual Integer layerPreviewMax() const { return 64; }
  virtual Integer maskPreviewMax() const { return 64; }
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
};

// The preferences the window reads.
struct SDrawWindowProfile {
  bool useZoomAntialias = true;
  bool showScrollBar = true;
  // Bit 0 fit automatically, bit 1 only while an event file plays, bit 2 never beyond 100 %.
  Cardinal EnbAutoSize = 1;
  // Render or viewer mode (command line): no questions when closing.
  bool renderOrViewerMode = false;
};

// The window's own tools and files, as the life cycle reaches them.
class IDrawWindowTools {
 public:
  virtual ~IDrawWindowTools() = default;
  virtual bool isFreeTransform() const { return false; }
  // 6 apply, 7 discard, 2 cancel.
  virtual Integer showTransformEndDialog() { return 7; }
  virtual void transformEnd(bool) {}
  virtual void endTextEdit() {}
  // The save question for the quoted name: 6 yes, 7 no, 2 cancel.
  virtual Integer askSaveChanges(const std::string&) { return 7; }
  virtual bool doSaveAs() { return false; }
};

}  // namespace vg
