// The complex records: the builder that fills a record when a change of the layer list is
// pushed, and the dispatch of a complex record to the handler of its command.
#include <algorithm>
#include <new>

#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"
#include "document/undoMngrEx.h"
#include "layers/layerMngr.h"
#include "platform/warning.h"

namespace vg {

namespace {

// Where a field of the record comes from. P0..P3 are the push's parameters; Hi and Lo their
// upper and lower 32 bits (two Integers packed into one parameter, each whole); Pt the two integers
// (x, y) a parameter points to; Box the four integers of the box AParam1 points to.
enum eSrc : Byte {
  // As a value it reads as 0, like sZero, but in the idx and id columns it means that the record's
  // layerIdx or layerID is not written at all.
  s_,  // not set
  // sP0 to sP3 must stay consecutive and in this order, because the builder takes the parameter at
  // position s - sP0; sP2 gives p[2]. sBox0 to sBox3 follow the same rule.
  sP0,
  sP1,
  sP2,
  sP3,
  // A half can be used beside the whole: the row of udcnComplexMoveLayerSelectPos takes its layer
  // id from sHiP0 and still stores P0 unsplit in dataVal0.
  sHiP0,
  sLoP0,
  sHiP1,
  sLoP1,
  sHiP2,
  sLoP2,
  sHiP3,
  sLoP3,
  // An index outside the list makes the builder refuse the push, here and for sIdOfP1; sIdOfObj
  // and sIndexObj give -1 without an object and let the push go on.
  sIdOfP0,    // unique id of layer AParam0
  sIdOfP1,    // unique id of layer AParam1
  sIdOfObj,   // unique id of the layer AObject
  sIndexObj,  // index of the layer AObject
  sCount,     // number of entries of the layer list
  // X1 and Y1 read the point at AParam1, X2 and Y2 the one at AParam2. The builder tells the pairs
  // apart by order, so the second pair must follow the first.
  sPtX1,
  sPtY1,
  sPtX2,
  sPtY2,
  sObjValue,  // AObject's address as a value
  sDocument,  // the document's address
  sBox0,
  sBox1,
  sBox2,
  sBox3,
  sZero,
};

// How the record's box is found. bxFound also leaves the layer it looked up for the object column,
// so a row with oFound needs bxFound here.
enum eBox : Byte {
  bxNone,
  bxLayer,       // the whole image of the layer at the index in boxSrc
  bxFound,       // the whole image of the layer whose unique id is boxSrc
  bxRect,        // the rectangle (lo P2, hi P2) - (lo P3, hi P3)
  bxTextBox,     // the text box of layer P0
  bxTextBoxPos,  // the same with x and y raised to at least 0 (the pixels under it are kept)
};

enum eObj : Byte { oNone, oObject, oFound, oFontCopy };
// What goes into dataPtr: nothing, the pushed pointer, an address carried in AParam3, a byte per
// layer of visibility taken from the list at push time, or copies of a layer's text images.
enum ePtr : Byte { pNone, pPointer, pP3, pVisBackup, pVisBackupGroup, pTextImages };

// One row fills one record. For udcnComplexMoveLayer the box is that of the layer whose id is P2,
// layerID is P2, dataVal0 and dataVal1 are P0 and P1, and no payload is attached. What each slot
// means is an agreement with the command's handler, so a changed row needs the handler changed
// with it.
struct SComplexRow {
  udCmdName cmd;
  eBox box;
  eSrc boxSrc;
  eSrc idx, id;
  eSrc val[4];
  eObj obj;
  ePtr ptr;
};

// clang-format off
constexpr SComplexRow kBuildRows[] = {
    // command, box, box source, layerIdx, layerID, dataVal0..3, dataObj, dataPtr
    {udcnComplexLayerBindClippingGroup, bxLayer, sP0, sP0, sP3, {sP1, sP2, s_, s_}, oObject, pNone},
    {udcnComplexLayerReleaseClippingGroup, bxLayer, sP1, sP0, sIdOfP1, {sP1, sP2, sP3, s_}, oObject, pNone},
    {udcnComplexBindClippingGroupEx, bxLayer, sP0, sP0, sP1, {sP0, sP1, sP2, s_}, oObject, pNone},
    {udcnComplexTransformLayer, bxRect, s_, sP0, sIdOfP0, {sP0, sP1, s_, s_}, oObject, pPointer},
    {udcnComplexAddLayer, bxFound, sP1, s_, sP1, {sP0, sP2, sP3, s_}, oFound, pNone},
    {udcnComplexDelLayer, bxFound, sP1, s_, sP1, {sP0, sP2, sP3, s_}, oFound, pNone},
    {udcnComplexDupLayer, bxFound, sP1, s_, sP1, {sP0, sP2, sP3, s_}, oFound, pNone},
    {udcnComplexPasteLayer, bxFound, sP1, s_, sP1, {sP0, sP2, sP3, s_}, oFound, pNone},
    {udcnComplexPasteTextLayer, bxFound, sP1, s_, sP1, {sP0, sP2, sP3, s_}, oFound, pNone},
    {udcnComplexAddTextLayer, bxFound, sP1, s_, sP1, {sP0, sP2, sP3, s_}, oFound, pNone},
    {udcnComplexMoveLayer, bxFound, sP2, s_, sP2, {sP0, sP1, s_, s_}, oNone, pNone},
    {udcnComplexBindLayer, bxFound, sP3, s_, sP2, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexBindAllLayers, bxLayer, sZero, s_, sP1, {sP0, s_, s_, s_}, oObject, pNone},
    {udcnComplexMoveLayerPos, bxFound, sP1, s_, sP1, {sP0, sP2, s_, s_}, oObject, pNone},
    {udcnComplexReplaceLayer, bxFound, sP1, s_, sP1, {sP0, sP2, s_, s_}, oObject, pNone},
    {udcnComplexRasterizeTextLayer, bxFound, sP1, s_, sP1, {sP0, sP2, s_, s_}, oObject, pNone},
    {udcnComplexMoveLayerSelectPos, bxFound, sHiP0, s_, sHiP0, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexMoveLayersPos, bxLayer, sP0, sP0, sIdOfP0, {sPtX1, sPtY1, sP2, s_}, oObject, pNone},
    {udcnComplexMoveLayersSelectPos, bxLayer, sP0, sP0, sIdOfP0, {sPtX1, sPtY1, sP2, s_}, oObject, pNone},
    {udcnComplexMoveLayersSelectArea, bxLayer, sP0, sP0, sIdOfP0, {sPtX1, sPtY1, sP2, s_}, oObject, pNone},
    {udcnComplexMoveLayerLinkPos, bxLayer, sP0, sP0, sIdOfP0, {sPtX1, sPtY1, sP2, s_}, oObject, pNone},
    {udcnComplexMoveLayerLinkSelPos, bxLayer, sP0, sP0, sIdOfP0, {sPtX1, sPtY1, sP2, s_}, oObject, pNone},
    {udcnComplexSplitWithMask, bxFound, sP1, sP0, sP1, {sIndexObj, sP2, s_, s_}, oObject, pP3},
    {udcnComplexLayerGroup, bxFound, sP1, sP0, sP1, {sCount, sP2, sP3, s_}, oNone, pNone},
    {udcnComplexDelLayerGroup, bxFound, sLoP1, sP0, sLoP1, {sHiP1, sLoP2, sHiP2, s_}, oFound, pP3},
    {udcnComplexBindLayerGroup, bxLayer, sP0, sP0, sP3, {sP1, sP2, s_, s_}, oObject, pNone},
    {udcnComplexDelGroupLayers, bxFound, sHiP3, sLoP3, sHiP3, {sP0, sP1, sP2, s_}, oObject, pNone},
    {udcnComplexMoveLayerGroup, bxLayer, sP3, sLoP0, sLoP2, {sHiP0, sP1, sHiP2, sP3}, oNone, pNone},
    {udcnComplexMoveLayerGroupPos, bxLayer, sP0, sP0, sIdOfP0, {sP1, sPtX2, sPtY2, sP3}, oObject, pNone},
    {udcnComplexMoveLayerGroupSelPos, bxLayer, sP0, sP0, sIdOfP0, {sP1, sPtX2, sPtY2, sP3}, oObject, pNone},
    {udcnComplexCutOutsideLayer, bxNone, s_, sP0, sP1, {s_, s_, s_, s_}, oObject, pNone},
    {udcnComplexProperties, bxNone, s_, sP0, sP1, {s_, s_, s_, s_}, oObject, pNone},
    {udcnComplexCutOutsideLayerset, bxNone, s_, sP0, sP1, {s_, s_, s_, s_}, oObject, pNone},
    {udcnComplexClearWithMask, bxNone, s_, sP0, sIdOfP0, {sP1, sP2, sP3, s_}, oObject, pPointer},
    {udcnComplexAddLayerset, bxLayer, sP0, s_, sP1, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexInsertLayerset, bxLayer, sP0, sP0, sP1, {sP0, sP1, sP2, sP3}, oNone, pNone},
    {udcnComplexDuplicateLayerset, bxLayer, sP0, sP0, sIdOfP0, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexDeleteLayerset, bxNone, s_, sP1, sP3, {sP0, sP1, sP2, s_}, oObject, pNone},
    {udcnComplexMergeLayerset, bxNone, s_, sP0, sP1, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexAddLayersetFromSelectedLayers, bxNone, s_, sP0, sIdOfP1, {sP0, sP1, sP2, sP3}, oObject, pPointer},
    {udcnComplexAddLayerMask, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, sP2, sP3}, oNone, pNone},
    {udcnComplexAddLayerMaskFromSelection, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexDeleteLayerMask, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, sP2, sP3}, oNone, pPointer},
    {udcnComplexMergeLayerMask, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexMoveLayerMask, bxNone, s_, sIndexObj, sIdOfObj, {sP0, sP1, sP2, sP3}, oNone, pPointer},
    {udcnComplexParallelMoveLayerMask, bxNone, s_, sIndexObj, sIdOfObj, {sP0, sP1, sP2, sP3}, oNone, pNone},
    {udcnComplexSwitchLayerMaskEnabled, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, sP2, sP3}, oNone, pNone},
    {udcnComplexLinkLayer, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, sP2, sP3}, oNone, pNone},
    {udcnComplexEditTextLayer, bxTextBox, s_, sP0, sIdOfP0, {sP1, sP2, sP3, s_}, oFontCopy, pTextImages},
    {udcnComplexMoveTextLayer, bxTextBoxPos, s_, sP0, sIdOfP0, {sP1, sP2, sP3, s_}, oNone, pNone},
    {udcnComplexInsertLayers, bxNone, s_, s_, sZero, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexDeleteLayers, bxNone, s_, s_, sZero, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexDuplicateLayers, bxNone, s_, s_, sZero, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexPasteLayers, bxNone, s_, s_, sZero, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexOpacity, bxNone, s_, s_, sZero, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexMaskprotect, bxNone, s_, s_, sZero, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexLockLayers, bxNone, s_, s_, sZero, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexClippingLayers, bxNone, s_, s_, sZero, {sP0, sP1, sP2, sP3}, oObject, pNone},
    {udcnComplexMoveSelectedLayers, bxNone, s_, sP0, sIdOfP0, {sPtX1, sPtY1, sP2, s_}, oObject, pPointer},
    {udcnComplexMoveSelectedLayersMask, bxNone, s_, sP0, sIdOfP0, {sPtX1, sPtY1, sP2, s_}, oObject, pPointer},
    {udcnComplexMoveSelectedLayersSelectedArea, bxNone, s_, sP0, sIdOfP0, {sPtX1, sPtY1, sP2, s_}, oObject, pPointer},
    {udcnComplexFlipSelectedLayersHorizontally, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, s_, s_}, oObject, pPointer},
    {udcnComplexFlipSelectedLayersVertically, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, s_, s_}, oObject, pPointer},
    {udcnComplexRotateSelectedLayers90, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, s_, s_}, oObject, pPointer},
    {udcnComplexRotateSelectedLayers180, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, s_, s_}, oObject, pPointer},
    {udcnComplexRotateSelectedLayers270, bxNone, s_, sP0, sIdOfP0, {sP0, sP1, s_, s_}, oObject, pPointer},
    {udcnComplexVisible, bxLayer, sP0, s_, sIdOfP0, {sP0, sCount, sP1, sP2}, oNone, pPointer},
    {udcnComplexVisOnlyLayer, bxLayer, sP0, s_, sIdOfP0, {sP0, sCount, sP1, sP2}, oNone, pVisBackup},
    {udcnComplexVisAllLayer, bxLayer, sP0, s_, sIdOfP0, {sP0, sCount, sP1, sP2}, oNone, pVisBackup},
    {udcnComplexVisFlipLayer, bxLayer, sP0, s_, sIdOfP0, {sP0, sCount, sP1, sP2}, oNone, pVisBackup},
    {udcnComplexVisLayerGroup, bxLayer, sP0, s_, sIdOfP0, {sP0, sCount, sP1, sP2}, oNone, pVisBackupGroup},
    {udcnComplexRot90All, bxLayer, sP0, s_, sIdOfP0, {sP0, sP1, sObjValue, s_}, oNone, pNone},
    {udcnComplexRot90AllWithRuler, bxLayer, sP0, s_, sIdOfP0, {sP0, sP1, s_, s_}, oObject, pNone},
    {udcnComplexRot90AllWithAll, bxLayer, sP0, s_, sIdOfP0, {sP0, sP1, s_, s_}, oObject, pNone},
    {udcnComplexResize, bxLayer, sP0, sP0, sIdOfP0, {sP3, sP1, sP2, sDocument}, oObject, pPointer},
    {udcnComplexReso, bxLayer, sP0, sP0, sIdOfP0, {sP3, sP1, sP2, sDocument}, oObject, pPointer},
    {udcnComplexCrop, bxLayer, sP0, sP0, sIdOfP0, {sBox0, sBox1, sBox2, sBox3}, oObject, pPointer},
};
// clang-format on

const SComplexRow* findBuildRow(udCmdName cn) {
  // A linear search; a command without a row gives null and its push is refused.
  for (const SComplexRow& r : kBuildRows)
    if (r.cmd == cn) return &r;
  return nullptr;
}

// One handler per complex command; the groups of commands that share a handler point at the
// same one.
using fptrComplexHandler = bool (*)(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                    sBox& box);

// The group levels of every layer before the command (dataVal1) or after it (dataVal2), one
// byte per layer from index 0, for as many layers as the list had then (dataVal0).
bool doComplexLayerGroup(CUndoMngrEx& m, Integer&, CUndoData* rec, CUndoData*& next, sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  // The layer named at push time only has to exist still; the levels below are written from index
  // 0 whatever its index is.
  if (lm == nullptr || lm->findLayer(rec->layerID) < 0) return false;
  const auto* levels =
      static_cast<const Byte*>(slotPtr(rec->bNowRedo ? rec->dataVal2 : rec->dataVal1));
  // The smaller count keeps both sides in range: with levels stored for 5 layers and 7 in the list
  // now, 5 are changed; with 3 in the list, 3 are.
  const Integer n = std::min(lm->getLayerCount(), static_cast<Integer>(rec->dataVal0.all));
  if (!lm->changeGroupLevel(levels, 0, n)) return false;
  box = rec->getBox();
  // Flipped only after the change went through, so a failed step keeps its direction.
  rec->bNowRedo = !rec->bNowRedo;
  next = rec;
  return true;
}

// Binds a command to its handler; where several commands share one, the handler can tell them
// apart by the record's cmdName, as the quarter turn with rulers does.
struct SComplexSlot {
  udCmdName cmd;
  fptrComplexHandler handler;
};

// clang-format off
constexpr SComplexSlot kComplexSlots[] = {
    {udcnComplexLayerBindClippingGroup, doComplexLayerBindClippingGroup}, {udcnComplexLayerReleaseClippingGroup, doComplexLayerReleaseClippingGroup},
    {udcnComplexBindClippingGroupEx, doComplexBindClippingGroupEx}, {udcnComplexTransformLayer, doComplexTransformLayer},
    // one handler: add, duplicate, paste, paste text, add text layer
    {udcnComplexAddLayer, doComplexAddLayer}, {udcnComplexDupLayer, doComplexAddLayer}, {udcnComplexPasteLayer, doComplexAddLayer},
    {udcnComplexPasteTextLayer, doComplexAddLayer}, {udcnComplexAddTextLayer, doComplexAddLayer},
    {udcnComplexDelLayer, doComplexDelLayer}, {udcnComplexMoveLayer, doComplexMoveLayer}, {udcnComplexBindLayer, doComplexBindLayer},
    {udcnComplexBindAllLayers, doComplexBindAllLayers},
    // one handler: move position, replace, rasterize text layer
    {udcnComplexMoveLayerPos, doComplexReplaceLayer}, {udcnComplexReplaceLayer, doComplexReplaceLayer},
    {udcnComplexRasterizeTextLayer, doComplexReplaceLayer},
    {udcnComplexMoveLayerSelectPos, doComplexMoveLayerSelectPos},
    // one handler each pair: layers, layer group, linked layers moved
    {udcnComplexMoveLayersPos, doComplexMoveLayersPos}, {udcnComplexMoveLayersSelectPos, doComplexMoveLayersPos},
    {udcnComplexMoveLayersSelectArea, doComplexMoveLayersSelectArea}, {udcnComplexSplitWithMask, doComplexSplitWithMask},
    {udcnComplexLayerGroup, doComplexLayerGroup}, {udcnComplexDelLayerGroup, doComplexDelLayerGroup},
    {udcnComplexBindLayerGroup, doComplexBindLayerGroup}, {udcnComplexDelGroupLayers, doComplexDelGroupLayers},
    {udcnComplexMoveLayerGroup, doComplexMoveLayerGroup},
    {udcnComplexMoveLayerGroupPos, doComplexMoveLayerGroupPos}, {udcnComplexMoveLayerGroupSelPos, doComplexMoveLayerGroupPos},
    {udcnComplexCutOutsideLayer, doComplexCutOutsideLayer}, {udcnComplexClearWithMask, doComplexClearWithMask},
    {udcnComplexProperties, doComplexProperties}, {udcnComplexAddLayerset, doComplexAddLayerset},
    {udcnComplexInsertLayerset, doComplexInsertLayerset}, {udcnComplexDuplicateLayerset, doComplexDuplicateLayerset},
    {udcnComplexDeleteLayerset, doComplexDeleteLayerset}, {udcnComplexMergeLayerset, doComplexMergeLayerset},
    {udcnComplexCutOutsideLayerset, doComplexCutOutsideLayerset}, {udcnComplexAddLayersetFromSelectedLayers, doComplexAddLayersetFromSelectedLayers},
    {udcnComplexAddLayerMask, doComplexAddLayerMask}, {udcnComplexAddLayerMaskFromSelection, doComplexAddLayerMaskFromSelection},
    {udcnComplexDeleteLayerMask, doComplexDeleteLayerMask}, {udcnComplexMergeLayerMask, doComplexProperties},
    {udcnComplexMoveLayerMask, doComplexMoveLayerMask}, {udcnComplexParallelMoveLayerMask, doComplexParallelMoveLayerMask},
    {udcnComplexSwitchLayerMaskEnabled, doComplexSwitchLayerMaskEnabled}, {udcnComplexLinkLayer, doComplexLinkLayer},
    {udcnComplexMoveLayerLinkPos, doComplexMoveLayerLinkPos}, {udcnComplexMoveLayerLinkSelPos, doComplexMoveLayerLinkPos},
    {udcnComplexEditTextLayer, doComplexEditTextLayer}, {udcnComplexMoveTextLayer, doComplexMoveTextLayer},
    {udcnComplexInsertLayers, doComplexInsertLayers}, {udcnComplexDeleteLayers, doComplexDeleteLayers},
    {udcnComplexDuplicateLayers, doComplexDuplicateLayers}, {udcnComplexPasteLayers, doComplexPasteLayers},
    {udcnComplexOpacity, doComplexOpacity}, {udcnComplexMaskprotect, doComplexMaskprotect},
    {udcnComplexLockLayers, doComplexLockLayers}, {udcnComplexClippingLayers, doComplexClippingLayers},
    // one handler: the selected layers moved; flipped; turned
    {udcnComplexMoveSelectedLayers, doComplexMoveSelectedLayers}, {udcnComplexMoveSelectedLayersMask, doComplexMoveSelectedLayers},
    {udcnComplexMoveSelectedLayersSelectedArea, doComplexMoveSelectedLayers},
    {udcnComplexFlipSelectedLayersHorizontally, doComplexFlipSelectedLayers}, {udcnComplexFlipSelectedLayersVertically, doComplexFlipSelectedLayers},
    {udcnComplexRotateSelectedLayers90, doComplexRotateSelectedLayers}, {udcnComplexRotateSelectedLayers180, doComplexRotateSelectedLayers},
    {udcnComplexRotateSelectedLayers270, doComplexRotateSelectedLayers},
    // one handler: visible, only, all, flip
    {udcnComplexVisible, doComplexVisible}, {udcnComplexVisOnlyLayer, doComplexVisible}, {udcnComplexVisAllLayer, doComplexVisible},
    {udcnComplexVisFlipLayer, doComplexVisible}, {udcnComplexVisLayerGroup, doComplexVisLayerGroup},
    {udcnComplexRot90All, doComplexRot90All},
    // one handler: turned with rulers, with everything
    {udcnComplexRot90AllWithRuler, doComplexRot90AllWithRuler},
    {udcnComplexRot90AllWithAll, doComplexRot90AllWithRuler},
    {udcnComplexResize, doComplexResize}, {udcnComplexReso, doComplexReso},
    {udcnComplexCrop, doComplexCrop},
};
// clang-format on

// Every complex command (39..117 except the selection transform and the unpushed link of
// several layers) has a slot.
constexpr bool everyComplexHasSlot() {
  // Runs at compile time over the numeric range of the enum, so a complex command inserted between
  // these two ends without a slot stops the build. The build rows are not covered by this check: a
  // command without one compiles and has its push refused.
  for (Integer c = udcnComplexLayerBindClippingGroup; c <= udcnComplexCrop; ++c) {
    if (c == udcnMaskTransform || c == udcnComplexLinkLayers) continue;
    bool found = false;
    for (const SComplexSlot& s : kComplexSlots) found = found || s.cmd == c;
    if (!found) return false;
  }
  return true;
}
static_assert(everyComplexHasSlot());

fptrComplexHandler complexHandler(Integer cn) {
  for (const SComplexSlot& s : kComplexSlots)
    if (s.cmd == cn) return s.handler;
  return nullptr;
}

// The halves of a parameter that carries two Integers (an index and a unique id, say), each
// kept whole.
Integer hi32(Int64 v) { return static_cast<Integer>(static_cast<std::uint64_t>(v) >> 32); }
// Index 3 above id 7 is 0x0000000300000007, which splits into 3 and 7. An id of -1 in the lower
// half is 0xFFFFFFFF and comes back as -1, since the cast to Integer restores the sign.
Integer lo32(Int64 v) { return static_cast<Integer>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu); }
// The two 16-bit corners' coordinates of a transform's box.
Integer hi16(Int64 v) {
  // Unlike the 32-bit halves, these give 0 to 65535: the mask leaves no sign, so a negative
  // coordinate cannot be carried this way.
  return static_cast<Integer>((static_cast<std::uint64_t>(v) >> 16) & 0xFFFF);
}
Integer lo16(Int64 v) { return static_cast<Integer>(static_cast<std::uint64_t>(v) & 0xFFFF); }
// The parameter holds the address of integers that belong to the caller of the push. They are read
// while the record is built and copied into its slots, so they need to live only until the builder
// returns.
const Integer* pointsAt(Int64 v) {
  return reinterpret_cast<const Integer*>(static_cast<std::intptr_t>(v));
}

}  // namespace

// Builds the record in a fixed order taken from the command's row: value slots, layerIdx and
// layerID, box, object, pointer. Null means the push is refused: no row, no layer list, an index
// or id that is not in the list, no visibility backup, or no memory.
PUndoData CUndoMngrEx::makeComplexData(TUndoObject AObject, udCmdName ACommandName, Int64 AParam0,
                                       Int64 AParam1, Int64 AParam2, Int64 AParam3,
                                       TUndoObject APointer) {
  const SComplexRow* row = findBuildRow(ACommandName);
  CLayerMngr* lm = ownerObj;
  if (row == nullptr || lm == nullptr) return nullptr;
  const Int64 p[4] = {AParam0, AParam1, AParam2, AParam3};
  auto* objLayer = AObject.as<CLayerData>();
  // Set to false by layerAt and tested once after the box, so the value lambda can be used inside
  // argument lists without a check at each call.
  bool ok = true;
  auto layerAt = [&](Int64 i) -> CLayerData* {
    if (!lm->chkIndex(static_cast<Integer>(i))) {
      ok = false;
      return nullptr;
    }
    return lm->getLayer(static_cast<Integer>(i));
  };
  auto value = [&](eSrc s) -> Int64 {
    switch (s) {
      case s_:
      case sZero:
        return 0;
      case sP0:
      case sP1:
      case sP2:
      case sP3:
        return p[s - sP0];
      case sHiP0:
        return hi32(p[0]);
      case sLoP0:
        return lo32(p[0]);
      case sHiP1:
        return hi32(p[1]);
      case sLoP1:
        return lo32(p[1]);
      case sHiP2:
        return hi32(p[2]);
      case sLoP2:
        return lo32(p[2]);
      case sHiP3:
        return hi32(p[3]);
      case sLoP3:
        return lo32(p[3]);
      case sIdOfP0: {
        CLayerData* l = layerAt(p[0]);
        return l != nullptr ? l->getUniqueID() : -1;
      }
      case sIdOfP1: {
        CLayerData* l = layerAt(p[1]);
        return l != nullptr ? l->getUniqueID() : -1;
      }
      case sIdOfObj:
        return objLayer != nullptr ? objLayer->getUniqueID() : -1;
      case sIndexObj:
        return objLayer != nullptr ? objLayer->getIndex() : -1;
      case sCount:
        return lm->getLayerCount();
      case sPtX1:
      case sPtY1:
      case sPtX2:
      case sPtY2: {
        // The enum order picks the parameter: sPtX1 and sPtY1 sort at or below sPtY1 and use p[1],
        // the other two p[2]. A null address counts as the point (0, 0).
        const Integer* pt = pointsAt(s <= sPtY1 ? p[1] : p[2]);
        if (pt == nullptr) return 0;
        return pt[(s == sPtX1 || s == sPtX2) ? 0 : 1];
      }
      case sObjValue:
        // The address is kept as a plain number in a slot, so dataObj stays empty and the record
        // frees nothing through it; the quarter-turn handler compares it with its own document.
        return static_cast<Int64>(reinterpret_cast<std::intptr_t>(AObject.get()));
      case sDocument:
        // The resize and resolution handlers find this in dataVal3 and refuse the step when it is
        // not their manager's document.
        return static_cast<Int64>(reinterpret_cast<std::intptr_t>(ownerPaper));
      case sBox0:
      case sBox1:
      case sBox2:
      case sBox3: {
        // For a crop the first two integers are the corner of the box, by which doComplexCrop
        // moves the selections.
        const Integer* b = pointsAt(p[1]);
        return b != nullptr ? b[s - sBox0] : 0;
      }
    }
    return 0;
  };
  try {
    auto rec = std::make_unique<CUndoData>(-1);
    rec->setAttr(true, -1, uddtComplex, ACommandName, slotOf(value(row->val[0])),
                 slotOf(value(row->val[1])), slotOf(value(row->val[2])),
                 slotOf(value(row->val[3])));
    if (row->idx != s_) rec->layerIdx = static_cast<Integer>(value(row->idx));
    if (row->id != s_) rec->layerID = static_cast<Integer>(value(row->id));
    CLayerData* found = nullptr;
    switch (row->box) {
      case bxNone:
        break;
      case bxLayer:
        rec->setBox(wholeLayerBox(layerAt(value(row->boxSrc))));
        break;
      case bxFound: {
        Integer fi = -1;
        // The older merge-downs name no layer by id in their last parameter (0 or the bind
        // version): their box is the merged lower layer's, at the second parameter.
        if (ACommandName == udcnComplexBindLayer &&
            !lm->findLayer(static_cast<Integer>(value(row->boxSrc)), fi, found)) {
          found = layerAt(p[1]);
          if (found == nullptr) return nullptr;
          rec->setBox(wholeLayerBox(found));
          // The layer served for the box alone: this command's row stores AObject, not the found
          // layer.
          found = nullptr;
          break;
        }
        // An unknown id refuses the push. An added layer must therefore already be in the list
        // when its record is pushed, and a deleted one must still be there.
        if (!lm->findLayer(static_cast<Integer>(value(row->boxSrc)), fi, found)) return nullptr;
        rec->setBox(wholeLayerBox(found));
        break;
      }
      case bxRect: {
        // P2 = 0x0014000A gives x0 = 10 and y0 = 20, P3 = 0x0078006E gives x1 = 110 and y1 = 120,
        // so the box is 100 x 100 at (10, 20). The second corner is exclusive.
        const Integer x0 = lo16(p[2]), y0 = hi16(p[2]), x1 = lo16(p[3]), y1 = hi16(p[3]);
        rec->setBox(sBox{x0, y0, x1 - x0, y1 - y0});
        break;
      }
      case bxTextBox:
      case bxTextBoxPos: {
        CLayerData* l = layerAt(p[0]);
        if (l == nullptr) break;
        sBox tb = l->textBox();
        if (row->box == bxTextBoxPos) {
          // The text box itself, whole, beside the pixel box: the handler exchanges it.
          storeTextBox(rec->dataVal3, tb);
          // Only the corner moves; width and height stay. A 100 x 40 box at (-5, 8) becomes 100 x
          // 40 at (0, 8), while the box already stored in dataVal3 keeps its -5.
          tb.x = std::max(tb.x, 0);
          tb.y = std::max(tb.y, 0);
          // The layer's pixels under the text box, widened to whole blocks.
          if (CBlockVMTC* img = l->Image(); img != nullptr) {
            // A copy is widened, so the record's box stays the text box while its image covers the
            // block-aligned area around it.
            sBox wb = tb;
            img->convToBlockBound(&wb);
            // Thrown to share the catch at the end, so a failed image copy gives the same warning
            // and null result as other lack of memory.
            if (!rec->makeImage(wb.w, wb.h, img, wb)) throw std::bad_alloc();
          }
        }
        rec->setBox(tb);
        break;
      }
    }
    // Tested before object and pointer are attached: a record refused for a bad index is destroyed
    // without ever holding what the caller passed in.
    if (!ok) return nullptr;
    switch (row->obj) {
      case oNone:
        break;
      case oObject:
        // From here the record refers to the caller's object itself, and the payload rule of its
        // command decides whether its destructor frees it.
        rec->dataObj = AObject;
        break;
      case oFound:
        // The layer itself is stored, not a copy, so while it is in the document two places refer
        // to it and the payload rule must keep the record from freeing it then. The function
        // beside it lets the memory count ask the layer for its size.
        rec->dataObj = TUndoObject::of(found, [](const void* q) -> std::uint64_t {
          return static_cast<const CLayerData*>(q)->calcMemSize();
        });
        break;
      case oFontCopy: {
        auto* src = AObject.as<std::shared_ptr<TFontList>>();
        if (src != nullptr && *src != nullptr) {
          // The text is cloned so that later edits of the live list do not alter the record. The
          // shared_ptr itself is on the heap because dataObj takes a pointer to an object of its
          // own. A null source leaves dataObj empty.
          auto copy = std::make_unique<std::shared_ptr<TFontList>>();
          cloneTextList(*copy, **src);
          rec->dataObj = TUndoObject::of(copy.release());
        }
        break;
      }
    }
    switch (row->ptr) {
      case pNone:
        break;
      case pPointer:
        rec->dataPtr = APointer;
        break;
      case pP3:
        // The rows with pP3 use AParam3 as an address, not a number; it is wrapped as a block
        // whose size is given as 0.
        rec->dataPtr =
            TUndoObject::block(reinterpret_cast<void*>(static_cast<std::intptr_t>(p[3])), 0);
        break;
      case pVisBackup:
      case pVisBackupGroup: {
        std::unique_ptr<Byte[]> vis;
        // vis is freed at the end of this case, so its bytes are copied into the record: one per
        // layer, 12 for a list of 12, which matches the count these rows store in dataVal1.
        if (!lm->makeVisBackup(vis, row->ptr == pVisBackupGroup) || vis == nullptr) return nullptr;
        rec->dataPtr = TUndoObject::copyOf(vis.get(), std::size_t(lm->getLayerCount()));
        break;
      }
      case pTextImages: {
        CLayerData* l = layerAt(p[0]);
        if (l == nullptr) break;
        auto list = std::make_unique<TMTCList>();
        for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
          // A level without text images still gets an empty entry, so position k in the list is
          // level k and the list is kLayerMipmapLevels long.
          const TMTC* t = l->TextImages(k);
          list->push_back(t != nullptr ? std::make_unique<TMTC>(t) : std::make_unique<TMTC>());
        }
        rec->dataPtr = TUndoObject::of(list.release());
        break;
      }
    }
    return rec;
  } catch (const std::bad_alloc&) {
    // Lack of memory is the one failure the builder itself reports; its other refusals return null
    // without a message. The half-built record has been destroyed by the unwinding before this
    // runs.
    showWarning(kUndoPushFailedText);
    return nullptr;
  }
}

bool CUndoMngrEx::dispatchComplexData(Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box) {
  // Cleared first so that a command without a handler, or a handler that refuses early, does not
  // leave the caller's old pointer in place.
  next = nullptr;
  const fptrComplexHandler h = complexHandler(rec->cmdName);
  return h != nullptr && h(*this, idx, rec, next, box);
}

}  // namespace vg
