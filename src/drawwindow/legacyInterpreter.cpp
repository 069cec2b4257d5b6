/*
 * Replays a stream of legacy events onto a paper, one entry or one stroke point per EventAnalyze
 * call. Each entry is first measured with legacyMinimumBytes, then its opcode is popped and
 * execute reads the operands, checks them and calls the document or the replay operations. A
 * stroke opens in execute and stays open across calls: while the packet's m_ifStroking is set,
 * strokePoint takes the next point instead of an opcode. A fault is kept in FFault and stops all
 * later calls. ARefresh tells the caller whether a refresh is still due, and is cleared where the
 * changed box was already updated here.
 */
#include "drawwindow/legacyInterpreter.h"

#include <algorithm>
#include <cstdlib>

#include "brush/stroke.h"
#include "core/modedef.h"
#include "document/paper.h"
#include "events/eventPlayer.h"

namespace vg {

namespace {

// clang-format off
// The bytes an entry needs buffered before it runs: a run of opcodes, the fixed need, and for
// strokes and polygons the offset of their count word and the bytes of each item.
struct SLegacyNeed {
  // Both ends of the run are included, and the search takes the first row that fits.
  Word first, last;
  // Counted from the opcode and including its two bytes, so an entry without operands needs 2.
  Byte bytes;
  Byte countAt;   // offset of the count word from the opcode; 0: none
  Byte itemSize;
};
// In the three rows with items the count word is the last word of the fixed part: 25 + 2 = 27, 3 +
// 2 = 5 and 6 + 2 = 8. legacyMinimumBytes depends on the count lying inside the fixed bytes, so a
// new row must keep to this.
constexpr SLegacyNeed kLegacyNeeds[] = {
  {0,      4,      27, 25, 6},  // strokes
  {256,    257,     3,  0, 0},
  {258,    258,     2,  0, 0},
  {259,    259,     3,  0, 0},
  {260,    260,     4,  0, 0},
  {261,    261,     3,  0, 0},
  {272,    272,     3,  0, 0},
  {273,    276,     4,  0, 0},
  {277,    277,     3,  0, 0},
  {288,    292,     3,  0, 0},
  {293,    293,     6,  0, 0},
  {294,    294,     7,  0, 0},
  {295,    295,    11,  0, 0},
  {296,    296,    14,  0, 0},
  {297,    297,     5,  3, 4},  // polygon cut
  {304,    304,     8,  6, 4},  // polygon fill
  {305,    305,    29,  0, 0},
  {512,    512,     8,  0, 0},
  {513,    513,     5,  0, 0},
  {514,    515,     8,  0, 0},
  {516,    518,     2,  0, 0},
  {519,    519,     3,  0, 0},
  {520,    520,     8,  0, 0},
  {528,    531,     2,  0, 0},
  {0xFFFF, 0xFFFF,  2,  0, 0},
};
// clang-format on

// The largest blend mode of a layer.
constexpr Integer kMaxLegacyBlendMode = 22;

// Low byte first: the bytes 0x10 0x01 give 0x0110, which is 272. The caller must have two bytes
// available at p.
Word wordAt(const Byte* p) { return Word(p[0] | (p[1] << 8)); }

// Needs at least one point, as it starts from the first. Both extremes belong to the box, hence
// the + 1: points at x 3 and x 7 give a width of 5.
sBox boundsOf(const std::vector<TPoint>& pts) {
  Integer x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (const TPoint& p : pts) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

// Gives the number of bytes that must be buffered before the entry at p can run. With fewer than
// two bytes the opcode itself cannot be read, so 2 is the answer.
std::size_t legacyMinimumBytes(const Byte* p, std::size_t size) {
  if (size < 2) return 2;
  Word w = wordAt(p);
  // A marker is measured like the end opcode, without what follows it; EventAnalyze measures the
  // entry behind it separately.
  if (legacyMarkerIndex(w) >= 0) w = kLegacyEnd;
  for (const SLegacyNeed& n : kLegacyNeeds) {
    if (w < n.first || w > n.last) continue;
    if (n.itemSize == 0) return n.bytes;
    // The count word cannot be read until the fixed part is there, so a short buffer gets the
    // fixed need first and the full need once it has grown.
    if (size < n.bytes) return n.bytes;
    // A stroke whose count word is 3 needs 27 + 3 * 6 = 45 bytes; a polygon cut of 10 points needs
    // 5 + 10 * 4 = 45.
    return n.bytes + std::size_t(wordAt(p + n.countAt)) * n.itemSize;
  }
  // A word without a row needs only itself; execute then ends the replay on it if it has no
  // handler either.
  return 2;
}

// The view may be null; the places that use it test for that, and the document is replayed just
// the same.
TLegacyInterpreter::TLegacyInterpreter(TPaper& paper, ILegacyPlayView* view)
    : FPaper(paper), FView(view) {}

// Answers false so that a handler can record the fault and leave in one statement. In the form
// "operation || fail(...)" it is evaluated only when the operation returned false.
bool TLegacyInterpreter::fail(eLegacyFault f) {
  FFault = f;
  return false;
}

// Layer numbers come from the stream, so they are tested against the current layer count: with 4
// layers, 0 to 3 pass.
bool TLegacyInterpreter::layerOk(Integer layer) const {
  return layer >= 0 && layer < FPaper.getLayerCount();
}

bool TLegacyInterpreter::sizeOk(Integer w, Integer h) const {
  // The stricter of the two limits counts, so raising sideLimit above kMaxPaperSide has no effect.
  const Integer limit = std::min<Integer>(sideLimit, kMaxPaperSide);
  return w >= 1 && h >= 1 && w <= limit && h <= limit;
}

// Clips the box to the paper, merges that part and shows it. A box of 30 by 20 at -10,5 on a 100
// by 100 paper becomes 20 by 20 at 0,5.
void TLegacyInterpreter::refreshBox(sBox box, bool& ARefresh) {
  // Cleared before the clipping, so a box wholly outside the paper also asks for no further
  // refresh.
  ARefresh = false;
  const sSize paper = FPaper.PaperSize();
  const Integer x0 = std::max<Integer>(box.x, 0), y0 = std::max<Integer>(box.y, 0);
  const Integer x1 = std::min<Integer>(box.x + box.w, paper.x);
  const Integer y1 = std::min<Integer>(box.y + box.h, paper.y);
  if (x1 <= x0 || y1 <= y0) return;
  box = {x0, y0, x1 - x0, y1 - y0};
  FPaper.UpdateMergedImages(&box);
  if (FView != nullptr) FView->showPaperBox(box);
}

// Must follow the change, since it reads the new size from the paper.
void TLegacyInterpreter::sizeChanged() {
  if (FView != nullptr) FView->SetDisplaySize(FPaper.PaperSize().x, FPaper.PaperSize().y);
}

bool TLegacyInterpreter::strokePoint(TEventPacket& AEvent, TStroke& AStroke, bool& ARefresh) {
  ARefresh = true;
  TFlowImage* flow = FPaper.FlowImage();
  Single x = 0, y = 0, p = 0;
  const bool last = AEvent.PopEventStroke(x, y, p);
  // Tested before the document is touched, so a point that could not be read is never drawn.
  if (AEvent.fault()) {
    FStroking = false;
    return fail(eLegacyFault::truncated);
  }
  sBox box{};
  FPaper.EventStrokeAdd(flow, &AStroke, x, y, p, handle, true, &box);
  // Counts the points after the first; the opening of each stroke sets it back to 0.
  ++cntStroking;
  if (last) {
    FPaper.EventStrokeEnd(flow, &AStroke, box, true);
    FStroking = false;
  }
  // The box is relative to the flow image, while refreshBox expects paper coordinates. With a view
  // position of 100,50, a box at 120,80 moves to 20,30. The shift waits until EventStrokeEnd has
  // been given the box unshifted.
  if (flow != nullptr) {
    box.x -= flow->ViewPos().x;
    box.y -= flow->ViewPos().y;
  }
  refreshBox(box, ARefresh);
  return true;
}

bool TLegacyInterpreter::EventAnalyze(TEventPacket& AEvent, TStroke& AStroke, bool& ARefresh,
                                      Word& AInst) {
  // False means either a fault or the end of the replay; the two differ in whether FFault was set.
  ARefresh = false;
  if (FFault != eLegacyFault::none) return false;
  // Inside a stroke the next bytes are a point and must not be read as an opcode. AInst keeps the
  // caller's value on this path.
  if (AEvent.m_ifStroking) return strokePoint(AEvent, AStroke, ARefresh);
  const Byte* at = AEvent.bytes().data() + AEvent.readPosition();
  if (AEvent.remaining() < legacyMinimumBytes(at, AEvent.remaining()))
    return fail(eLegacyFault::truncated);
  // A refresh by the caller is assumed from here on; handlers that update their own box or change
  // no pixels turn it off.
  ARefresh = true;
  Word inst = AEvent.PopInstruction();
  // For an entry behind a marker the caller receives the marker, not the opcode that is executed.
  AInst = inst;
  if (legacyMarkerIndex(inst) >= 0) {
    // The entry behind the marker must be whole too.
    at = AEvent.bytes().data() + AEvent.readPosition();
    if (AEvent.remaining() < legacyMinimumBytes(at, AEvent.remaining()))
      return fail(eLegacyFault::truncated);
    inst = AEvent.PopInstruction();
  }
  return execute(inst, AEvent, AStroke, ARefresh);
}

bool TLegacyInterpreter::execute(Word inst, TEventPacket& AEvent, TStroke& AStroke,
                                 bool& ARefresh) {
  TPaper& doc = FPaper;
  TFlowImage* flow = doc.FlowImage();
  IReplayOperations& ops = replayOperations();
  // Operand slots shared by the cases. Their meaning changes with the opcode, so each case must
  // pop its operands before using them.
  Integer layer = 0, a = 0, b = 0, c = 0, d = 0;
  Cardinal color = 0;
  switch (inst) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
      // The opcode doubles as the draw mode: opcode 3 selects TDrawMode 3.
      AStroke.SetDrawMode(TDrawMode(inst));
      Single x = 0, y = 0, p = 0;
      AEvent.PopEventStrokeBegin(AStroke, x, y, p);
      if (!layerOk(AStroke.DrawLayer())) {
        // Takes the packet out of stroke mode again, as the stroke was never begun in the
        // document.
        AEvent.m_ifStroking = false;
        return fail(eLegacyFault::operand);
      }
      // Nothing is left for the caller to refresh: the box is updated point by point in
      // strokePoint, or below if the stroke ends at once.
      ARefresh = false;
      cntStroking = 0;
      FStroking = true;
      doc.EventStrokeBegin(flow, &AStroke, x, y, p, true);
      if (!AEvent.m_ifStroking) {
        // A stroke of no further points ends at its first.
        sBox box{};
        doc.EventStrokeEnd(flow, &AStroke, box, true);
        FStroking = false;
        if (flow != nullptr) {
          box.x -= flow->ViewPos().x;
          box.y -= flow->ViewPos().y;
        }
        // ARefresh is already false here, so the answer of refreshBox is not needed.
        bool unused = false;
        refreshBox(box, unused);
      }
      return true;
    }
    case kLegacyLayerAdd:
      AEvent.PopEventLayerAdd(a);
      doc.orgEventLayerAdd(flow, TLayerMode(a));
      return true;
    case kLegacyLayerDelete:
      AEvent.PopEventLayerDelete(layer);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      doc.orgEventLayerDelete(flow, layer);
      return true;
    case kLegacyLayerCombine:
      return ops.EventLayerCombine(doc) || fail(eLegacyFault::refused);
    case kLegacyLayerCopy:
      AEvent.PopEventLayerCopy(layer);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      doc.orgEventLayerCopy(flow, layer);
      return true;
    case kLegacyLayerInsert:
      AEvent.PopEventLayerInsert(a, b);
      if (!layerOk(a) || !layerOk(b)) return fail(eLegacyFault::operand);
      return doc.EventLayerInsert(flow, a, b, false) || fail(eLegacyFault::refused);
    case kLegacyLayerCombLower:
      AEvent.PopEventLayerCombLower(layer);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      return ops.EventLayerCombLower(doc, layer) || fail(eLegacyFault::refused);
    case kLegacyLayerUndo: {
      AEvent.PopEventLayerUndo(layer);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      // The undo rectangle spans the whole paper, as the entry carries only a layer number.
      const sSize ps = doc.PaperSize();
      doc.orgEventLayerUndo(flow, layer, TRect{0, 0, ps.x, ps.y});
      return true;
    }
    case kLegacyLayerActive:
      AEvent.PopEventLayerActive(layer);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      doc.EventLayerActive(flow, layer, emLayerImage);
      // Choosing another active layer changes no pixels.
      ARefresh = false;
      return true;
    case kLegacyLayerVisible: {
      bool visible = false;
      AEvent.PopEventLayerVisible(layer, visible);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      // The last argument is the undo flag, which replay leaves off here and for the opacity
      // below.
      doc.EventLayerVisible(layer, visible, false);
      return true;
    }
    case kLegacyLayerTrans:
      AEvent.PopEventLayerTrans(layer, a);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      doc.EventLayerTrans(layer, Byte(a), false);
      return true;
    case kLegacyLayerMode:
      AEvent.PopEventLayerMode(layer, a);
      // A mode above 22 is refused before the cast, so it never reaches the layer as a TLayerMode.
      if (!layerOk(layer) || a > kMaxLegacyBlendMode) return fail(eLegacyFault::operand);
      doc.EventLayerMode(layer, TLayerMode(a), false);
      return true;
    case kLegacyLayerVisibleFlip:
      AEvent.PopEventLayerVisibleFlip(layer);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      return ops.orgEventLayerVisibleFlip(doc, layer) || fail(eLegacyFault::refused);
    case kLegacyLayerUpsideDown:
    case kLegacyLayerMirror:
    case kLegacyLayer180:
    case kLegacyLayerNegaposi:
    case kLegacyLayerClear:
      AEvent.PopEventLayerUpsideDown(layer);  // the same payload for all five
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      // The layer is stocked for undo before it is changed; the other way round the stock would
      // hold the result. Fill, move, cut and polygon entries keep the same order.
      doc.orgUndoStock(layer);
      if (inst == kLegacyLayerUpsideDown) doc.orgEventLayerUpsideDown(flow, layer, false);
      if (inst == kLegacyLayerMirror) doc.orgEventLayerMirror(flow, layer, false);
      if (inst == kLegacyLayer180) doc.orgEventLayer180(flow, layer, false);
      if (inst == kLegacyLayerNegaposi) doc.orgEventLayerNegaposi(flow, layer, false);
      if (inst == kLegacyLayerClear) doc.EventLayerClear(flow, layer, false);
      return true;
    case kLegacyLayerFill:
      AEvent.PopEventLayerFill(layer, color);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      doc.orgUndoStock(layer);
      doc.orgEventLayerFill(flow, layer, color);
      return true;
    case kLegacyLayerMove:
      AEvent.PopEventLayerMove(layer, a, b);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      doc.orgUndoStock(layer);
      doc.orgEventLayerMove(flow, layer, a, b);
      return true;
    case kLegacyLayerRectCut:
    case kLegacyLayerRectFill:
      if (inst == kLegacyLayerRectCut)
        AEvent.PopEventLayerRectCut(layer, a, b, c, d);
      else
        AEvent.PopEventLayerRectFill(layer, a, b, c, d, color);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      // Here a, b, c, d are left, top, width and height, and only that part of the layer is
      // stocked.
      doc.orgUndoStockPart(layer, a, b, c, d);
      if (!(inst == kLegacyLayerRectCut ? ops.EventLayerRectCut(doc, layer, a, b, c, d)
                                        : ops.EventLayerRectFill(doc, layer, a, b, c, d, color)))
        return fail(eLegacyFault::refused);
      refreshBox({a, b, c, d}, ARefresh);
      return true;
    case kLegacyLayerPolyCut:
    case kLegacyLayerPolyFill: {
      if (inst == kLegacyLayerPolyCut)
        AEvent.PopEventLayerPolyCut(layer, FPoints);
      else
        AEvent.PopEventLayerPolyFill(layer, color, FPoints);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      // A polygon without points is accepted and does nothing. The test must precede boundsOf,
      // which reads the first point.
      if (FPoints.empty()) return true;
      const sBox box = boundsOf(FPoints);
      doc.orgUndoStockPart(layer, box.x, box.y, box.w, box.h);
      const Integer n = Integer(FPoints.size());
      if (!(inst == kLegacyLayerPolyCut
                ? ops.EventLayerPolyCut(doc, layer, FPoints.data(), n)
                : ops.EventLayerPolyFill(doc, layer, FPoints.data(), n, color)))
        return fail(eLegacyFault::refused);
      refreshBox(box, ARefresh);
      return true;
    }
    case kLegacyLayerLine:
      // The pop also fills AStroke, so the layer to check is the stroke's. The four numbers are
      // two end points, not a position and a size.
      AEvent.PopEventLayerLine(AStroke, a, b, c, d);
      if (!layerOk(AStroke.DrawLayer())) return fail(eLegacyFault::operand);
      if (!ops.EventLayerLine(doc, AStroke, a, b, c, d)) return fail(eLegacyFault::refused);
      refreshBox({std::min(a, c), std::min(b, d), std::abs(c - a), std::abs(d - b)}, ARefresh);
      return true;
    case kLegacyEditCreate:
      AEvent.PopEventEditCreate(a, b);
      // Checked before creation, so a size outside the limits leaves the present document in
      // place.
      if (!sizeOk(a, b)) return fail(eLegacyFault::operand);
      if (!doc.LayerCreate(doc.Filename(), flow, a, b, 0, false, true))
        return fail(eLegacyFault::refused);
      sizeChanged();
      return true;
    case kLegacyEditPC:
      AEvent.PopEventEditPC(color);
      doc.EventEditPC(color, false);
      return true;
    case kLegacyEditResize:
      AEvent.PopEventEditResize(a, b, c);
      // The third operand is limited to 8 before it is cast to pgType and turned into a grid
      // index.
      if (!sizeOk(a, b) || c > 8) return fail(eLegacyFault::operand);
      doc.orgEventEditResize(flow, a, b, pgTypeToGridIndex(pgType(c)));
      sizeChanged();
      return true;
    case kLegacyEditReso:
      AEvent.PopEventEditReso(a, b);
      if (!sizeOk(a, b)) return fail(eLegacyFault::operand);
      doc.orgEventEditResolution(flow, a, b);
      sizeChanged();
      return true;
    case kLegacyEditRotateRight:
    case kLegacyEditRotateLeft:
      if (!doc.EventEditRotate(flow, inst == kLegacyEditRotateRight, false))
        return fail(eLegacyFault::refused);
      // A quarter turn swaps the sides, 800 by 600 becoming 600 by 800, so the view must learn the
      // new size.
      sizeChanged();
      return true;
    case kLegacyEditUndoDispose:
      doc.EventEditUndoDispose();
      sizeChanged();
      return true;
    case kLegacyEditUndoDisposeIndex:
      AEvent.PopEventEditUndoDisposeIndex(layer);
      if (!layerOk(layer)) return fail(eLegacyFault::operand);
      if (!ops.EventEditUndoDisposeIndex(doc, layer)) return fail(eLegacyFault::refused);
      sizeChanged();
      return true;
    // This and the next three entries keep the paper's size, so the view is not told of one and
    // ARefresh stays true.
    case kLegacyEditUpsideDown:
      doc.EventEditUpsideDown(flow, false);
      return true;
    case kLegacyEditMirror:
      doc.EventEditMirror(flow, false);
      return true;
    case kLegacyEdit180:
      doc.EventEdit180(flow, false);
      return true;
    case kLegacyEditNegaPosi:
      doc.EventEditNegaPosi(flow, false);
      return true;
    default:
      // The end opcode, the second create and any word without a handler end the replay.
      return false;
  }
}

}  // namespace vg
