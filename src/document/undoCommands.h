// The undo commands: every kind of undo step the document can store, with the data type that
// tells the managers how a step is kept and restored, and the update flags a restore hands back
// to the document and the drawing window.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace vg {

// How a step keeps its state.
enum udDataType : Byte {
  uddtNothing,
  uddtImage,      // boxes of the five colour levels of a layer
  uddtImageMask,  // boxes of the five levels of a layer mask
  uddtAlpha,      // the alpha bytes of a box
  uddtCmd,        // a self-inverse pixel command (nothing stored)
  uddtValue,      // one attribute of a layer or of the document
  uddtComplex,    // a structural change of the layer list
  uddtMask,       // the list of saved selections
  uddtRuler,      // the ruler list
};

enum udCmdName : Byte {
  udcnNothing,
  udcnImageBox,
  udcnImageAll,
  udcnImageStroke,
  udcnImageFont,
  udcnImagePaste,
  udcnImageFilter,
  udcnImageMaskBox,
  udcnImageMaskStroke,
  udcnCmdFlipLR,
  udcnCmdFlipTB,
  udcnCmdNot,
  udcnCmdRot180,
  udcnCmdNotAlpha,
  udcnCmdVisFlipLR,
  udcnCmdVisFlipTB,
  udcnCmdVisNot,
  udcnCmdVisRot180,
  udcnCmdVisFlipLRWithRuler,
  udcnCmdVisFlipTBWithRuler,
  udcnCmdVisRot180WithRuler,
  udcnCmdFlipLRAll,
  udcnCmdFlipTBAll,
  udcnCmdRot180All,
  udcnAlphaFill,
  udcnValuePaperColor,
  udcnValueLayerTrans,
  udcnValueLayerGroupTrans,
  udcnValueLayerDither,
  udcnValueLayerMode,
  udcnValueLayerVisible,
  udcnValueLayerPos,
  udcnValueLayerSelectPos,
  udcnValueLayerName,
  udcnValueLayerMaskProtected,
  udcnValueLayerRasterizeText,
  udcnValueLayerProperties,
  udcnValueLayerLinkMask,
  udcnValueLayerClipping,
  udcnComplexLayerBindClippingGroup,
  udcnComplexLayerReleaseClippingGroup,
  udcnComplexBindClippingGroupEx,
  udcnComplexTransformLayer,
  udcnMaskTransform,
  udcnComplexAddLayer,
  udcnComplexDelLayer,
  udcnComplexDupLayer,
  udcnComplexPasteLayer,
  udcnComplexPasteTextLayer,
  udcnComplexMoveLayer,
  udcnComplexBindLayer,
  udcnComplexBindAllLayers,
  udcnComplexMoveLayerPos,
  udcnComplexMoveLayerSelectPos,
  udcnComplexMoveLayersPos,
  udcnComplexMoveLayersSelectPos,
  udcnComplexMoveLayersSelectArea,
  udcnComplexReplaceLayer,
  udcnComplexSplitWithMask,
  udcnComplexLayerGroup,
  udcnComplexDelLayerGroup,
  udcnComplexBindLayerGroup,
  udcnComplexDelGroupLayers,
  udcnComplexMoveLayerGroup,
  udcnComplexMoveLayerGroupPos,
  udcnComplexMoveLayerGroupSelPos,
  udcnComplexRasterizeTextLayer,
  udcnComplexCutOutsideLayer,
  udcnComplexClearWithMask,
  udcnComplexProperties,
  udcnComplexAddLayerset,
  udcnComplexInsertLayerset,
  udcnComplexDuplicateLayerset,
  udcnComplexDeleteLayerset,
  udcnComplexMergeLayerset,
  udcnComplexCutOutsideLayerset,
  udcnComplexAddLayersetFromSelectedLayers,
  udcnComplexAddLayerMask,
  udcnComplexAddLayerMaskFromSelection,
  udcnComplexDeleteLayerMask,
  udcnComplexMergeLayerMask,
  udcnComplexMoveLayerMask,
  udcnComplexParallelMoveLayerMask,
  udcnComplexSwitchLayerMaskEnabled,
  udcnComplexLinkLayer,
  udcnComplexMoveLayerLinkPos,
  udcnComplexMoveLayerLinkSelPos,
  udcnComplexAddTextLayer,
  udcnComplexEditTextLayer,
  udcnComplexMoveTextLayer,
  udcnComplexInsertLayers,
  udcnComplexDeleteLayers,
  udcnComplexDuplicateLayers,
  udcnComplexPasteLayers,
  udcnComplexOpacity,
  udcnComplexMaskprotect,
  udcnComplexLockLayers,
  udcnComplexClippingLayers,
  udcnComplexLinkLayers,
  udcnComplexMoveSelectedLayers,
  udcnComplexMoveSelectedLayersMask,
  udcnComplexMoveSelectedLayersSelectedArea,
  udcnComplexFlipSelectedLayersHorizontally,
  udcnComplexFlipSelectedLayersVertically,
  udcnComplexRotateSelectedLayers90,
  udcnComplexRotateSelectedLayers180,
  udcnComplexRotateSelectedLayers270,
  udcnComplexVisible,
  udcnComplexVisOnlyLayer,
  udcnComplexVisAllLayer,
  udcnComplexVisFlipLayer,
  udcnComplexVisLayerGroup,
  udcnComplexRot90All,
  udcnComplexRot90AllWithRuler,
  udcnComplexRot90AllWithAll,
  udcnComplexResize,
  udcnComplexReso,
  udcnComplexCrop,
  udcnMaskInsert,
  udcnMaskInsert2,
  udcnMaskPaste,
  udcnMaskRemove,
  udcnMaskReplace,
  udcnMaskActivate,
  udcnMaskMove,
  udcnMaskInvert,
  udcnMaskMovePos,
  udcnMaskState,
  udcnMaskBind,
  udcnMaskName,
  udcnRulerInsert,
  udcnRulerDuplicate,
  udcnRulerRemove,
  udcnRulerMove,
  udcnRulerActivate,
  udcnRulerName,
  udcnRulerOption,
  udcnRulerDens,
  udcnRulerVisible,
  udcnRulerPersEdit,
  udcnRulerParallelEdit,
  udcnRulerRadiantEdit,
  udcnRulerCircleEdit,
};
inline constexpr Integer kUndoCommandCount = udcnRulerCircleEdit + 1;
static_assert(kUndoCommandCount == 143);

// The update flags (bit numbers of udUpdateType).
enum udUpdateFlag : Byte {
  udutAll,
  udutCanvas,
  udutRepos,
  udutActSize,
  udutHeavy,  // the step counts toward the undo limit
  udutPtr,    // the step owns the memory block in dataPtr
  udutLayer,
  udutMask,
  udutAnts,
  udutRuler,
  udutLayerMask,
  udutNoActiveLayer,
  udutNoRefreshFlow,
  udutChgLayerView,
  udutNoChgView,
};
// A set of udUpdateFlag bits.
using udUpdateType = Word;
constexpr udUpdateType udBit(udUpdateFlag f) { return static_cast<udUpdateType>(1u << f); }
constexpr bool udHas(udUpdateType t, udUpdateFlag f) { return (t & udBit(f)) != 0; }

// What a record's destructor frees of its object and pointer payload.
enum udPayloadRule : Byte {
  prNone,                 // nothing
  prClearObj,             // the object belongs to the document: only cleared
  prFreeObj,              // the object
  prFreeObjOnUndoSide,    // the object while the record waits on the undo list
  prFreeObjOnRedoSide,    // the object while the record waits on the redo list
  prFreeLayerList,        // a list of layers: every layer, then the list
  prFreeObjAndPtrObj,     // the object, then the object in dataPtr
  prReso,                 // the object, the selection list in dataVal0, the object in dataPtr
  prOwnListFree,          // an object list made to own its items, then freed
  prBindAllLayers,        // on the redo side the object in dataPtr, else every layer; the list
  prClearWithMask,        // the blocks in dataVal0 and dataPtr; the object stays
  prPtrListOnRedoSide,    // the list in dataObj; the list in dataPtr, its layers on the redo side
  prPtrPairOnRedoSide,    // on the redo side the layer mask (TLayerMaskData) at dataPtr
  prPtrPairOnRedoAndObj,  // on the redo side the layer mask at dataPtr; always the object
  prPtrPairOnUndoSide,    // on the undo side the layer mask at dataPtr
  prPtrPairAndBlock,      // the layer mask at dataPtr
  prEditText,             // the object (a character list), then the owning image list in dataPtr
  prLayerListOwnOnUndo,   // the list; its layers too while on the undo side
  prLayerListOwnOnRedo,   // the list; its layers too while on the redo side
};

// What a record's getUsedMemSize counts beside its mipmaps.
enum udMemRule : Byte {
  mrNone,
  mrObj,            // the object in dataObj
  mrObjOnRedoSide,  // the object while on the redo side
  mrObjOnUndoSide,  // the object while on the undo side
  mrSplit,          // the object on the redo side, the own image always
};

// One row of the command table.
struct SUndoCmdRow {
  udCmdName cmd;
  udDataType dataType;
  udUpdateType update;
  udPayloadRule payload;
  udMemRule mem;
};

const SUndoCmdRow& undoCmdRow(Integer cn);
// uddtNothing for a value outside the table.
udDataType undoDataType(Integer cn);
udUpdateType undoUpdateType(Integer cn);
// A step is heavy when its command carries udutHeavy (or the record holds pixels).
bool isHeavyCommand(Integer cn);

// The limits the preferences allow for the undo count; the extension the document gives its
// manager beyond the limit for light steps.
inline constexpr Integer kUndoMaxMin = 1;
inline constexpr Integer kUndoMaxMax = 200;
inline constexpr Integer kUndoAutoExtend = 32;

}  // namespace vg
