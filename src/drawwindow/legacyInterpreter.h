// The interpreter of legacy event files (.dud): each call of EventAnalyze executes at most one
// entry of the container, or one point of a stroke in progress, against the document through
// its first-generation commands, and tells the play step whether the replay goes on and
// whether the view needs a refresh.
//
// Every entry must be whole in the buffer before it runs, and its operands are checked before
// the document sees them (a layer the document does not have, a blend mode above 22, an
// anchor above 8, a side outside 1..10000): a buffer cut inside an entry and a bad operand end
// the replay as failed (failed() answers true), as does a command the document refuses.
//
// Plain C++ (no Qt), so that the fuzz target can run it. User-interface thread only.
#pragma once

#include <vector>

#include "base/types.h"
#include "events/eventPacket.h"

namespace vg {

class TPaper;
class TStroke;

// What the interpreter asks of the window it plays in.
class ILegacyPlayView {
 public:
  virtual ~ILegacyPlayView() = default;
  // Shows a paper box the document has just recomposited.
  virtual void showPaperBox(const sBox&) {}
  // The tool palette learns the document's new size.
  virtual void SetDisplaySize(Integer /*w*/, Integer /*h*/) {}
};

// Why a replay ended other than at its end.
enum class eLegacyFault : Byte {
  none,
  truncated,  // the buffer holds less than the next entry
  operand,    // an operand out of range
  refused,    // the document refused the command (or does not have it)
};

// The least number of bytes (opcode included) that must be buffered before the entry that
// starts with these bytes may run: its fixed part, and for strokes and polygons their points.
// A marker word counts as the end opcode; any other word that is no opcode needs 2.
std::size_t legacyMinimumBytes(const Byte* p, std::size_t size);

class TLegacyInterpreter {
 public:
  explicit TLegacyInterpreter(TPaper& paper, ILegacyPlayView* view = nullptr);

  // One entry or one stroke point. ARefresh: the caller recomposites and shows the document's
  // last update rectangle. AInst: the first word popped (a marker word when one was skipped);
  // not written for a stroke point. False at the end opcode, at a word without a handler and
  // on a failure.
  bool EventAnalyze(TEventPacket& AEvent, TStroke& AStroke, bool& ARefresh, Word& AInst);

  // A stroke runs.
  bool FStroking = false;
  Integer cntStroking = 0;
  eLegacyFault fault() const { return FFault; }
  bool failed() const { return FFault != eLegacyFault::none; }
  // The handle handed to stroke points.
  Integer handle = 0;
  // The largest paper side a create, resize or resolution may ask for (the fuzz target lowers
  // it).
  Integer sideLimit = 10000;

 private:
  bool fail(eLegacyFault f);
  bool layerOk(Integer layer) const;
  bool sizeOk(Integer w, Integer h) const;
  // Recomposites the paper box at once and shows it; ARefresh cleared.
  void refreshBox(sBox box, bool& ARefresh);
  void sizeChanged();
  bool strokePoint(TEventPacket& AEvent, TStroke& AStroke, bool& ARefresh);
  bool execute(Word inst, TEventPacket& AEvent, TStroke& AStroke, bool& ARefresh);

  TPaper& FPaper;
  ILegacyPlayView* FView;
  eLegacyFault FFault = eLegacyFault::none;
  std::vector<TPoint> FPoints;
};

}  // namespace vg
