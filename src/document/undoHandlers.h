// The handlers of complex undo records, one per command family; the dispatch table of
// undoComplex.cpp calls them. Each puts back the state the record holds, takes the state it
// replaces into the record, sets next to the record for the other list and answers true; a
// handler that fails answers false (next set only where a family says so).
#pragma once

#include "core/types.h"

namespace vg {

class CUndoMngrEx;
class CUndoData;

// Whole canvas (undoCanvas.cpp).
bool doComplexResize(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexReso(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexCrop(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexRot90All(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexRot90AllWithRuler(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                sBox& box);

// Whole layers exchanged (undoLayerReplace.cpp).
bool doComplexReplaceLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                           sBox& box);

// One layer in, out or restacked; visibility, links, the layer mask's switch and offset;
// whole layers exchanged for a stored one (undoLayerList.cpp).
bool doComplexAddLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexDelLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexMoveLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexVisible(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexVisLayerGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box);
bool doComplexLinkLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexSwitchLayerMaskEnabled(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                     sBox& box);
bool doComplexParallelMoveLayerMask(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                    sBox& box);
bool doComplexProperties(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexCutOutsideLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                              sBox& box);

// Several layers at once: a new order, layers deleted, duplicated or pasted together, a layer
// split off another (undoSeveralLayers.cpp).
bool doComplexInsertLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                           sBox& box);
bool doComplexDeleteLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                           sBox& box);
bool doComplexDuplicateLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                              sBox& box);
bool doComplexPasteLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                          sBox& box);
bool doComplexSplitWithMask(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box);

// Layer moves (undoLayerMoves.cpp).
bool doComplexMoveLayersPos(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box);
bool doComplexMoveLayersSelectArea(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                   sBox& box);
bool doComplexMoveSelectedLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                 sBox& box);
bool doComplexMoveLayerGroupPos(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                sBox& box);
bool doComplexMoveLayerLinkPos(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                               sBox& box);
bool doComplexMoveLayerSelectPos(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                 sBox& box);

// Layers exchanged with kept copies; alpha cleared inside a selection (undoLayerCopies.cpp).
bool doComplexCutOutsideLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                 sBox& box);
bool doComplexFlipSelectedLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                 sBox& box);
bool doComplexRotateSelectedLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                   sBox& box);
bool doComplexTransformLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box);
bool doComplexClearWithMask(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box);

// One value per layer; a clipping group released (undoLayerValues.cpp).
bool doComplexOpacity(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexMaskprotect(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                          sBox& box);
bool doComplexLockLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexClippingLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box);
bool doComplexLayerReleaseClippingGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec,
                                        CUndoData*& next, sBox& box);

// A text layer edited or moved (undoLayerText.cpp).
bool doComplexEditTextLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box);
bool doComplexMoveTextLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box);

// A layer mask added, deleted or replaced whole (undoLayerMask.cpp).
bool doComplexAddLayerMask(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                           sBox& box);
bool doComplexAddLayerMaskFromSelection(CUndoMngrEx& m, Integer& idx, CUndoData* rec,
                                        CUndoData*& next, sBox& box);
bool doComplexDeleteLayerMask(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                              sBox& box);
bool doComplexMoveLayerMask(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box);

// Merges and the older groups (undoLayerMerge.cpp).
bool doComplexBindLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
bool doComplexBindAllLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box);
bool doComplexBindLayerGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box);
bool doComplexLayerBindClippingGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                     sBox& box);
bool doComplexMergeLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box);
bool doComplexBindClippingGroupEx(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                  sBox& box);
bool doComplexDelLayerGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box);
bool doComplexDelGroupLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box);
bool doComplexMoveLayerGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box);

// Layer sets (undoLayerSets.cpp).
bool doComplexAddLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                          sBox& box);
bool doComplexInsertLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box);
bool doComplexDuplicateLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                sBox& box);
bool doComplexDeleteLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box);
bool doComplexAddLayersetFromSelectedLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec,
                                            CUndoData*& next, sBox& box);

}  // namespace vg
