// TStrokePackets: the road of one free-hand stroke from a pen or mouse sample to the document.
// Samples of every source (mouse, tablet pen, touch) arrive as TNormalizePacket; they become
// TStrokePacket, get the pressure curve, are moved from client to paper coordinates (grid and
// ruler snapping included) and begin, continue or end the document's stroke. While the pen
// moves only the box the last packet changed is shown; the merge thread recomposites once,
// when the stroke ends. One stroke takes at most 60001 points: the next sample ends it, the one
// after begins a new one.
//
// The document and the window are reached through the two small interfaces below, so the road
// runs the same into a real document (makePaperStrokeDocument) and into a recording fake.
// No Qt here; everything runs on the user-interface thread.
#pragma once

#include <memory>

#include "brush/penPacket.h"
#include "brush/strokeSmooth.h"
#include "core/mode.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

class TPaper;
class TStroke;

// The document's stroke methods of both generations.
class IStrokeDocument {
 public:
  virtual ~IStrokeDocument() = default;
  virtual ePaintLevel paintLevel() const = 0;
  virtual Integer activeLayer() const = 0;
  // Versions 4 and 5 (the document's paint level says which): the main window's stroke with
  // the flow image; position in paper pixels.
  virtual void strokeBeginOlder(TStroke* AMain, Single x, Single y, Single p) = 0;
  virtual void strokeAddOlder(TStroke* AMain, Single x, Single y, Single p) = 0;
  virtual void strokeEndOlder(TStroke* AMain, sBox& ABox) = 0;
  // Version 6: the packet in paper pixels (the document may move it).
  virtual void strokeBegin6(TStroke* AStroke, TStrokePacket& APacket) = 0;
  virtual void strokeAdd6(TStroke* AStroke, TStrokePacket& APacket) = 0;
  virtual void strokeEnd6(TStroke* AStroke, sBox& ABox) = 0;
  // The paper box the last begin or add changed.
  virtual void lastUpdateBox(const TStroke* AStroke, sBox& ABox) const = 0;
  virtual void setInterpolate(bool AOn) = 0;
  virtual bool switchPaintLevel(Integer ALevel) = 0;
  virtual void setBrushParam(const TBrushParam& AParam) = 0;
  virtual void setBrushColor(sBGRA AColor, sBGRA ABGColor) = 0;
  // The event recorder's view of the stroke (a recorder that counts none answers false, 0).
  virtual bool recorderStroking() const { return false; }
  virtual Cardinal recorderStrokeCount() const { return 0; }
};

// The document's stroke methods over a TPaper: at kX4 and kX5 its version-4 and version-5
// methods, which paint with the palette's renderers and the document's older stroke managers,
// exactly as a replay of the stroke's recording does; at the other levels the version-6 ones.
std::unique_ptr<IStrokeDocument> makePaperStrokeDocument(TPaper& APaper);

// What the road needs of its window, the main window and the snapping of the current tool.
class IStrokeWindow {
 public:
  virtual ~IStrokeWindow() = default;
  // The main window's stroke (the one a kX4 or kX5 document paints with).
  virtual TStroke* mainStroke() const = 0;
  virtual bool isEventPlaying() const { return false; }
  // A replay of a current-format event file runs (its recorder says whether a stroke is open).
  virtual bool isCurrentFormatReplay() const { return false; }
  // Shift, Space, Ctrl or Alt is held (they pick temporary tools).
  virtual bool modifierHeld() const { return false; }
  virtual TToolSubKind toolSubMode() const { return tskDrawLocus; }
  // The screen position of the client area's origin.
  virtual TPointF clientOrigin() const { return {0, 0}; }
  // Client to full-size paper pixels.
  virtual TPointF viewToPaper(TPointF AViewPos) const = 0;
  // Full-size paper pixels to client pixels.
  virtual TPointF paperToView(TPointF APaperPos) const { return APaperPos; }
  virtual void commitPendingMove() {}
  // Recomposes the paper box into the view and shows it at once.
  virtual void showPaperBox(const sBox& APaperBox) = 0;
  // The stroke ended: the merged images are recomposited for its box.
  virtual void startMerge(const sBox& APaperBox) = 0;
  virtual void setModified() {}
  // A stroke is about to begin with this stroke's settings (the window hands the document
  // what the stroke reads from the palette, such as the gradient's colours).
  virtual void strokeBegins(TStroke*) {}
  // The main window's cursor position and time of the last stroke begin or end.
  virtual void setCursorPos(TPoint) {}
  virtual void markStrokeTime() {}
  // The brush outline: hidden before the view changes, shown again after.
  virtual void hideBrushOutline() {}
  virtual void showBrushOutline() {}

  // ---- Snapping (none by default) ----
  // Any snap may act on this stroke.
  virtual bool canSnap() const { return false; }
  // The grid is shown and may snap; SnapGrid moves the paper point (false: refuse the sample).
  virtual bool gridSnapActive() const { return false; }
  virtual bool snapGrid(TPointF&, TPoint) { return true; }
  // A ruler may snap; the tool in effect paints (else the point stays as it is).
  virtual bool rulerSnapActive() const { return false; }
  virtual bool rulerToolPaints() const { return true; }
  virtual void setRulerSnapBegin(TPointF) {}
  // Moves B onto the ruler from the press A (both paper pixels) for a sample of that pressure;
  // false refuses the sample.
  virtual bool snapPaint(TPointF, TPointF&, Single) { return true; }
  virtual TPointF firstPosView() const { return {0, 0}; }
  virtual bool isSnapping() const { return false; }
  // A snapped figure (circle) is being positioned; it is painted at the end.
  virtual bool isSnapFigure() const { return false; }
  virtual bool snapFigurePlaced() const { return false; }
  // Ends a circle-ruler stroke at the paper position with the pressure of its last sample.
  virtual void snapCircle(TPointF, Single) {}
  virtual void setSnapEnd() {}
};

class TStrokePackets {
 public:
  // The most points one stroke takes before the next sample ends it.
  static constexpr Cardinal kMaxStrokePoints = 60000;

  // AStroking is the window's stroke flag (read by its command gating).
  TStrokePackets(IStrokeWindow& AWindow, bool& AStroking);

  void setDocument(IStrokeDocument* ADocument) { FDocument = ADocument; }
  IStrokeDocument* document() const { return FDocument; }

  // One sample of a stroke phase (siBeginStroke, siStroking, siEndStroke); AConvertToClient
  // for screen positions.
  void AddPacket(const TNormalizePacket& APacket, TStrokeInfo AStrokeInfo, bool AConvertToClient);
  // Begins or continues the stroke with the packet (its position converted in place).
  void doPaint(TStrokePacket& APacket, TStroke* AStroke, bool ATabletToClient, bool AClientToPaper);
  // Ends the stroke; with AAdd the packet is its last point.
  void chkStrokeEnd(TStrokePacket& APacket, TStroke* AStroke, bool ATabletToClient, bool AAdd,
                    bool AClientToPaper);
  // Moves a client (or screen, with tablet) position to paper pixels, snapped; false refuses.
  bool correctPosition(Single& X, Single& Y, Single prs, bool tablet);
  // The same for a packet's position.
  bool correctPacket(TStrokePacket& APacket, Single prs, bool tablet);

  bool isStrokingNow() const;
  Cardinal getStrokingCount() const;
  bool switchPaintLevel(Integer ALevel);
  void SetBrushParam(const TBrushParam& AParam);
  void SetBrushColor(sBGRA AColor, sBGRA ABGColor);
  Single pressureGamma() const { return FPressureGamma; }
  void setPressureGamma(Single AGamma) { FPressureGamma = AGamma; }

  Cardinal cntStroking = 0;

 private:
  void showLastUpdate(TStroke* AStroke);
  // The document paints with an older engine generation (kX4 or kX5).
  bool older() const {
    const ePaintLevel l = FDocument->paintLevel();
    return l == PAINT_LEVEL_kX4 || l == PAINT_LEVEL_kX5;
  }
  void beginStroke(TStroke* AStroke, TStrokePacket& APacket);
  void endStroke(TStroke* AStroke, sBox& ABox);

  IStrokeWindow& FWindow;
  IStrokeDocument* FDocument = nullptr;
  bool& FStroking;
  Single FPressureGamma = 1.0f;
  Single FSnapBeginPressure = 0;
};

}  // namespace vg
