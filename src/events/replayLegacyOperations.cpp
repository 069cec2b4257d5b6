// The first-generation commands of legacy event files that are reached through the replay
// operations: each calls the document's command and answers whether it could run.
#include "events/eventPlayer.h"

#include "brush/stroke.h"

namespace vg {

// This is the one command here whose own result is passed on. The others check that their layer
// exists, then report true without reading anything back from the command.
bool IReplayOperations::EventLayerCombine(TPaper& paper) {
  return paper.EventLayerCombine(paper.FlowImage());
}

bool IReplayOperations::orgEventLayerVisibleFlip(TPaper& paper, Integer layer) {
  // A layer number without layer data gives false before the command runs, which is how the caller
  // learns that the command could not be replayed.
  if (paper.getLayerData(layer) == nullptr) return false;
  paper.orgEventLayerVisibleFlip(layer);
  return true;
}

bool IReplayOperations::EventLayerRectCut(TPaper& paper, Integer layer, Integer x, Integer y,
                                          Integer w, Integer h) {
  if (paper.getLayerData(layer) == nullptr) return false;
  paper.EventLayerRectCut(paper.FlowImage(), layer, x, y, w, h);
  return true;
}

bool IReplayOperations::EventLayerRectFill(TPaper& paper, Integer layer, Integer x, Integer y,
                                           Integer w, Integer h, Cardinal color) {
  if (paper.getLayerData(layer) == nullptr) return false;
  paper.EventLayerRectFill(paper.FlowImage(), layer, x, y, w, h, color);
  return true;
}

bool IReplayOperations::EventLayerPolyCut(TPaper& paper, Integer layer, const TPoint* points,
                                          Integer n) {
  // The polygon commands also take the document's selection as an argument, so a null Select() is
  // refused along with a missing layer.
  if (paper.getLayerData(layer) == nullptr || paper.Select() == nullptr) return false;
  paper.EventLayerPolyCut(paper.FlowImage(), layer, paper.Select(), points, n);
  return true;
}

bool IReplayOperations::EventLayerPolyFill(TPaper& paper, Integer layer, const TPoint* points,
                                           Integer n, Cardinal color) {
  // The same two conditions as for the polygon cut apply: the layer and the selection must both
  // exist before the fill runs.
  if (paper.getLayerData(layer) == nullptr || paper.Select() == nullptr) return false;
  paper.EventLayerPolyFill(paper.FlowImage(), layer, paper.Select(), points, n, color);
  return true;
}

bool IReplayOperations::EventLayerLine(TPaper& paper, TStroke& stroke, Integer x1, Integer y1,
                                       Integer x2, Integer y2) {
  // The layer to check is the one the stroke carries, so the stroke must have its draw layer set
  // before this call.
  if (paper.getLayerData(stroke.DrawLayer()) == nullptr) return false;
  paper.EventLayerLine(paper.FlowImage(), &stroke, x1, y1, x2, y2);
  return true;
}

bool IReplayOperations::EventEditUndoDisposeIndex(TPaper& paper, Integer layer) {
  // The index is looked up as a layer number, as in the drawing commands, although this command
  // gets no flow image.
  if (paper.getLayerData(layer) == nullptr) return false;
  paper.EventEditUndoDisposeIndex(layer);
  return true;
}

}  // namespace vg
