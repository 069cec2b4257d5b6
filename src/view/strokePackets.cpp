/*
 * Carries pen samples to a document's stroke calls and adapts those calls to a TPaper. AddPacket
 * sends a sample to doPaint, or to chkStrokeEnd when the pen lifts; both turn its position into
 * paper pixels through correctPacket and then call the older or the version-6 methods, as the
 * paint level says. The window's stroke flag, shared by reference, and a point counter tell a
 * begin from an add and cap the stroke's length. Begin, adds and end must reach the document in
 * that order, and the merge starts only after the flag is cleared.
 */
#include "view/strokePackets.h"

#include <cmath>
#include <mutex>

#include "brush/stroke.h"
#include "document/paper.h"

namespace vg {

namespace {

// Only the success of the lookup counts; the draw mode it writes is dropped.
bool isDrawTool(TToolSubKind k) {
  eDRAWMODE m;
  return toolSubKindToDrawMode(m, k);
}

bool emptyBox(const sBox& b) { return b.w <= 0 || b.h <= 0; }

// Each begin, point and end runs under the document's composite lock: they write the flow
// image (every level) and, at the end, the layer, which the merge thread composites from while
// a pass of an earlier edit is still running. The merge thread takes the lock band by band, so
// a packet waits for at most one band, and a band for one packet.
class TPaperStrokeDocument final : public IStrokeDocument {
  using Lock = std::lock_guard<std::recursive_mutex>;

 public:
  explicit TPaperStrokeDocument(TPaper& APaper) : FPaper(APaper) {}
  ePaintLevel paintLevel() const override { return FPaper.getActPaintLevel(); }
  Integer activeLayer() const override { return FPaper.ActiveLayer(); }
  void strokeBeginOlder(TStroke* AMain, Single x, Single y, Single p) override {
    // The mutex is recursive, so code called from here may take it again on this thread without
    // deadlock.
    const Lock lock(FPaper.CompositeLock());
    if (kX5()) {
      FPaper.eventStrokeBegin5(FPaper.FlowImage(), AMain, x, y, p, true);
    } else {
      // A live stroke paints as the current recording format replays it: the opacity
      // influences water colour (a replay of an old recording may have turned that off).
      FPaper.SetInfluenceOpaqueStroke4(true);
      FPaper.eventStrokeBegin4(FPaper.FlowImage(), AMain, x, y, p, true);
    }
  }
  void strokeAddOlder(TStroke* AMain, Single x, Single y, Single p) override {
    const Lock lock(FPaper.CompositeLock());
    if (kX5())
      FPaper.eventStrokeAdd5(FPaper.FlowImage(), AMain, x, y, p, true);
    else
      FPaper.eventStrokeAdd4(FPaper.FlowImage(), AMain, x, y, p, true);
  }
  void strokeEndOlder(TStroke* AMain, sBox& ABox) override {
    const Lock lock(FPaper.CompositeLock());
    if (kX5())
      FPaper.eventStrokeEnd5(FPaper.FlowImage(), AMain, ABox, true);
    else
      FPaper.eventStrokeEnd4(FPaper.FlowImage(), AMain, ABox, true);
  }
  void strokeBegin6(TStroke* AStroke, TStrokePacket& APacket) override {
    const Lock lock(FPaper.CompositeLock());
    FPaper.eventStrokeBegin6(AStroke, APacket, true);
  }
  void strokeAdd6(TStroke* AStroke, TStrokePacket& APacket) override {
    const Lock lock(FPaper.CompositeLock());
    FPaper.eventStrokeAdd6(AStroke, APacket, true);
  }
  void strokeEnd6(TStroke* AStroke, sBox& ABox) override {
    const Lock lock(FPaper.CompositeLock());
    FPaper.eventStrokeEnd6(AStroke, ABox, true);
  }
  void lastUpdateBox(const TStroke* AStroke, sBox& ABox) const override {
    FPaper.getLastUpdateBox(AStroke, ABox);
  }
  // Off means raw points, which keeps snapped samples exactly where the snap put them.
  void setInterpolate(bool AOn) override { FPaper.SetInterpolateMode(AOn ? simBSpline : simRaw); }
  bool switchPaintLevel(Integer ALevel) override { return FPaper.switchPaintLevel(ALevel); }
  void setBrushParam(const TBrushParam& AParam) override { FPaper.SetBrushParam(AParam); }
  void setBrushColor(sBGRA AColor, sBGRA ABGColor) override {
    FPaper.SetBrushColor(AColor, ABGColor);
  }

 private:
  // Tells only kX5 from the rest. TStrokePackets calls the older methods just for kX4 and kX5, so
  // false means kX4 there.
  bool kX5() const { return FPaper.getActPaintLevel() == PAINT_LEVEL_kX5; }
  TPaper& FPaper;
};

}  // namespace

std::unique_ptr<IStrokeDocument> makePaperStrokeDocument(TPaper& APaper) {
  return std::make_unique<TPaperStrokeDocument>(APaper);
}

TStrokePackets::TStrokePackets(IStrokeWindow& AWindow, bool& AStroking)
    : FWindow(AWindow), FStroking(AStroking) {}

void TStrokePackets::AddPacket(const TNormalizePacket& APacket, TStrokeInfo AStrokeInfo,
                               bool AConvertToClient) {
  TStrokePacket P = TStrokePacket::FromPen(APacket, AStrokeInfo);
  if (AConvertToClient) {
    // A screen sample at (130, 70) with the client origin at (100, 50) becomes (30, 20). The calls
    // below therefore pass false for the tablet conversion, or the origin would be subtracted
    // twice.
    const TPointF o = FWindow.clientOrigin();
    P.x -= o.x;
    P.y -= o.y;
  }
  // Pressure 0.5 becomes 0.25 with gamma 2, and gamma 1 changes nothing. The end packet gets the
  // curve too.
  P.pressure = std::pow(P.pressure, FPressureGamma);
  if (AStrokeInfo == siEndStroke) {
    chkStrokeEnd(P, FWindow.mainStroke(), false, true, true);
    return;
  }
  // A move with no open stroke has to open one, for instance the sample after the point limit
  // ended the last stroke.
  if (!FStroking && P.info == siStroking) P.info = siBeginStroke;
  doPaint(P, FWindow.mainStroke(), false, true);
}

// Tries the grid first, then the ruler, then the plain conversion; draw tools skip both snaps. X
// and Y come in as client or screen pixels and are overwritten with the result.
bool TStrokePackets::correctPosition(Single& X, Single& Y, Single prs, bool tablet) {
  if (tablet) {
    const TPointF o = FWindow.clientOrigin();
    X -= o.x;
    Y -= o.y;
  }
  const bool drawTool = isDrawTool(FWindow.toolSubMode());
  const TPointF paper = FWindow.viewToPaper({X, Y});
  if (FWindow.gridSnapActive() && !drawTool) {
    TPointF p = paper;
    const TPoint viewPos{static_cast<Integer>(X), static_cast<Integer>(Y)};
    if (!FWindow.snapGrid(p, viewPos)) return false;
    X = static_cast<Single>(p.x);
    Y = static_cast<Single>(p.y);
    return true;
  }
  if (FWindow.rulerSnapActive() && !drawTool) {
    // With a tool that doesn't paint, the sample is accepted but its position stays in client
    // pixels.
    if (!FWindow.rulerToolPaints()) return true;
    // Until the stroke is open each sample moves the snap's start; from then on it stays fixed.
    if (!isStrokingNow()) FWindow.setRulerSnapBegin({X, Y});
    const TPointF A = FWindow.viewToPaper(FWindow.firstPosView());
    TPointF B = paper;
    if (!FWindow.snapPaint(A, B, prs)) return false;
    X = static_cast<Single>(B.x);
    Y = static_cast<Single>(B.y);
    return true;
  }
  X = static_cast<Single>(paper.x);
  Y = static_cast<Single>(paper.y);
  return true;
}

bool TStrokePackets::correctPacket(TStrokePacket& APacket, Single prs, bool tablet) {
  // The packet's fields are packed (unaligned): correct aligned copies and store them back.
  Single x = APacket.x, y = APacket.y;
  const bool ok = correctPosition(x, y, prs, tablet);
  // Stored back even on a refusal, so callers must drop the packet when the result is false.
  APacket.x = x;
  APacket.y = y;
  return ok;
}

void TStrokePackets::showLastUpdate(TStroke* AStroke) {
  sBox box;
  FDocument->lastUpdateBox(AStroke, box);
  if (!emptyBox(box)) FWindow.showPaperBox(box);
}

void TStrokePackets::beginStroke(TStroke* AStroke, TStrokePacket& APacket) {
  // The begin itself isn't counted, so the first add finds the counter at 0.
  cntStroking = 0;
  FStroking = true;
  // Must precede the document's begin, which paints with the settings the window hands over here.
  FWindow.strokeBegins(older() ? FWindow.mainStroke() : AStroke);
  if (older())
    FDocument->strokeBeginOlder(FWindow.mainStroke(), APacket.x, APacket.y, APacket.pressure);
  else
    FDocument->strokeBegin6(AStroke, APacket);
}

void TStrokePackets::endStroke(TStroke* AStroke, sBox& ABox) {
  if (older())
    FDocument->strokeEndOlder(FWindow.mainStroke(), ABox);
  else
    FDocument->strokeEnd6(AStroke, ABox);
}

// Decides by isStrokingNow whether the packet begins a stroke, adds to it or, at the point limit,
// ends it. Refused samples return before the document is touched.
void TStrokePackets::doPaint(TStrokePacket& APacket, TStroke* AStroke, bool ATabletToClient,
                             bool AClientToPaper) {
  if (FDocument == nullptr || AStroke == nullptr) return;
  FWindow.commitPendingMove();
  const bool figure = AStroke->m_bDrawShape;
  if (!figure) {
    if (FWindow.isEventPlaying()) return;
    // A held modifier only keeps a stroke from starting; one already open goes on.
    if (!isStrokingNow() && FWindow.modifierHeld()) return;
  }
  // Taken before the correction, so even a sample the snap refuses leaves its pressure for the
  // begin.
  if (FWindow.canSnap() && !isStrokingNow() && !FWindow.isSnapping())
    FSnapBeginPressure = APacket.pressure;
  if (AClientToPaper && !correctPacket(APacket, APacket.pressure, ATabletToClient)) return;
  FWindow.setCursorPos({static_cast<Integer>(APacket.x), static_cast<Integer>(APacket.y)});
  FWindow.hideBrushOutline();

  if (!isStrokingNow()) {
    // Set once at the begin; later adds leave the layer alone.
    AStroke->SetDrawLayer(FDocument->activeLayer());
    if (FWindow.canSnap() && AClientToPaper && !figure) {
      // Stays off for the whole snapped stroke; chkStrokeEnd turns it on again.
      FDocument->setInterpolate(false);
      if (!FWindow.isSnapFigure()) {
        // The sample that gets through the snap can come later than the press, so it takes the
        // pressure kept from before the snap and is marked as a begin.
        APacket.pressure = FSnapBeginPressure;
        APacket.info = siBeginStroke;
        beginStroke(AStroke, APacket);
      }
    } else {
      beginStroke(AStroke, APacket);
    }
    FWindow.markStrokeTime();
    showLastUpdate(AStroke);
    FWindow.showBrushOutline();
    return;
  }

  if (FWindow.isSnapFigure() && !FWindow.snapFigurePlaced()) return;
  // With the local counter, adds run while it is 0 to 60000, which makes 60001 adds after the
  // begin. The next sample ends the stroke and is not painted itself.
  if (getStrokingCount() <= kMaxStrokePoints) {
    ++cntStroking;
    if (older())
      FDocument->strokeAddOlder(FWindow.mainStroke(), APacket.x, APacket.y, APacket.pressure);
    else
      FDocument->strokeAdd6(AStroke, APacket);
    showLastUpdate(AStroke);
  } else {
    sBox box;
    endStroke(AStroke, box);
    if (!emptyBox(box)) FWindow.showPaperBox(box);
    // Both are reset so that the next sample takes the begin branch.
    cntStroking = 0;
    FStroking = false;
    FWindow.startMerge(box);
  }
  FWindow.showBrushOutline();
}

void TStrokePackets::chkStrokeEnd(TStrokePacket& APacket, TStroke* AStroke, bool ATabletToClient,
                                  bool AAdd, bool AClientToPaper) {
  if (FDocument == nullptr || AStroke == nullptr) return;
  if (FWindow.isEventPlaying() && !AStroke->m_bDrawShape) return;
  if (!FStroking) {
    // A snap that never began its stroke (released within the snap's dead zone) ends too.
    FWindow.setSnapEnd();
    return;
  }
  // Only the snapping sees pressure 0; the packet keeps its own pressure for the last point.
  if (AClientToPaper && !correctPacket(APacket, 0, ATabletToClient)) {
    FWindow.setSnapEnd();
    return;
  }
  FWindow.setCursorPos({static_cast<Integer>(APacket.x), static_cast<Integer>(APacket.y)});
  // During a replay this asks the recorder, so it can be false although FStroking is true.
  if (!isStrokingNow()) return;
  const bool snappedFigure =
      FWindow.isSnapping() && FWindow.isSnapFigure() && !FWindow.snapFigurePlaced();
  if (AAdd && !snappedFigure) {
    if (older())
      FDocument->strokeAddOlder(FWindow.mainStroke(), APacket.x, APacket.y, APacket.pressure);
    else
      FDocument->strokeAdd6(AStroke, APacket);
    FWindow.hideBrushOutline();
  }
  sBox box;
  // A figure still being positioned has no points of its own yet, so it is painted whole here
  // instead of through the add and end calls.
  if (snappedFigure) {
    FWindow.snapCircle({APacket.x, APacket.y}, APacket.pressure);
  } else {
    cntStroking = 0;
    FStroking = false;
    endStroke(AStroke, box);
  }
  FWindow.setModified();
  FDocument->setInterpolate(true);
  showLastUpdate(AStroke);
  // Needed for the snapped figure, whose branch above doesn't clear the flag.
  FStroking = false;
  FWindow.startMerge(box);
  FWindow.markStrokeTime();
  FWindow.setSnapEnd();
  FWindow.showBrushOutline();
}

// In a current-format replay the recorder decides and the window's flag is ignored.
bool TStrokePackets::isStrokingNow() const {
  if (FWindow.isCurrentFormatReplay() && FDocument != nullptr) return FDocument->recorderStroking();
  return FStroking;
}

Cardinal TStrokePackets::getStrokingCount() const {
  // Unlike isStrokingNow, this prefers the recorder whenever it has a stroke open, replay or not.
  if (FDocument != nullptr && FDocument->recorderStroking())
    return FDocument->recorderStrokeCount();
  return cntStroking;
}

bool TStrokePackets::switchPaintLevel(Integer ALevel) {
  // Begin, add and end each pick their method by the current level, so a switch in mid-stroke
  // would send the end to another generation than the begin.
  if (FDocument == nullptr || isStrokingNow() || FWindow.isEventPlaying()) return false;
  return FDocument->switchPaintLevel(ALevel);
}

void TStrokePackets::SetBrushParam(const TBrushParam& AParam) {
  // Kept even without a document, since AddPacket applies the curve itself.
  FPressureGamma = AParam.pressureGamma;
  if (FDocument != nullptr) FDocument->setBrushParam(AParam);
}

void TStrokePackets::SetBrushColor(sBGRA AColor, sBGRA ABGColor) {
  if (FDocument != nullptr) FDocument->setBrushColor(AColor, ABGColor);
}

}  // namespace vg
