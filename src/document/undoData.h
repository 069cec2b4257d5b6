// CUndoData: one undo step of a document. Every kind of step (a box of layer pixels, a box of
// layer-mask pixels, an alpha plane, a self-inverse pixel command, a changed value, a change
// of the layer list, of the saved selections or of the rulers) is this one class, told apart
// by its data type and command (undoCommands.h).
//
// A record that is restored is not copied: it exchanges what it saved with the document's
// current state and moves to the other list, so one record serves undo and redo. bNowRedo
// tells which list it waits on; what the record owns of dataObj and dataPtr depends on that
// and on the command (the payload rule of the command table).
//
// The colour levels of an image record are block images without block views: their blocks
// are only copied in and exchanged, and a view costs more than the pixels of a small block
// (176 bytes beside 16 for a block of the last level). A block that enters the layer without a
// view gets one there (on the record's first restore); from then on views travel with the
// memory they show, so later exchanges touch only the block records.
//
// applyLayerCmd and applyMaskCmd are the pixel command workers shared with the document's
// whole-layer commands.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/exUtils.h"
#include "core/types.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "document/undoCommands.h"
#include "document/undoObject.h"
#include "layers/layerData.h"

namespace vg {

class CLayerMngr;
class CMaskData;
class CMaskMngr;

// A value slot (LDATA64) may hold an address in `all`.
inline void* slotPtr(const LDATA64& v) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(v.all));
}
inline void slotSetPtr(LDATA64& v, const void* p) {
  v.all = static_cast<Int64>(reinterpret_cast<std::intptr_t>(p));
}
inline LDATA64 slotOf(Int64 v) {
  LDATA64 d{};
  d.all = v;
  return d;
}
// A record parameter holding an address, as slotPtr reads it back.
inline Int64 addressParam(const void* p) {
  return static_cast<Int64>(reinterpret_cast<std::intptr_t>(p));
}
// A record parameter holding two Integers (an index and a unique id, say) side by side in its
// 32-bit halves, each kept whole.
inline Int64 pairParam(Integer hi, Integer lo) {
  return static_cast<Int64>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi)) << 32 |
                            static_cast<std::uint32_t>(lo));
}

// A zero-terminated copy of s from std::malloc, as the caption slots hold them; throws
// std::bad_alloc.
char* undoStrDup(std::string_view s);
// A copy of n bytes at p from std::malloc; throws std::bad_alloc.
void* undoMemDup(const void* p, std::size_t n);
// The string a slot points to ("" for none).
std::string_view undoSlotString(const LDATA64& v);
// The same for the UTF-16 captions of saved selections (udcnMaskName).
char* undoStrDup16(std::u16string_view s);
std::u16string_view undoSlotString16(const LDATA64& v);

// A list of layers a record keeps; whether it owns them is the record's payload rule.
using TUndoLayerList = std::vector<CLayerData*>;
// Two objects kept together (a layer mask's levels and preview).
struct TUndoObjPair {
  TUndoObject first, second;
};

class CUndoData {
 public:
  // A fresh record for the layer with unique id id.
  explicit CUndoData(Integer id = -1);
  // A copy of src (enable, box, layer id, every mipmap level, type, command, value slots, edit
  // modes). Blocks and strings the record owns are duplicated, so both records can be freed.
  // Throws std::bad_alloc.
  explicit CUndoData(const CUndoData* src);
  // An image (or, with ACreateMask, layer-mask) record of the box widened to whole blocks (32
  // pixels for colour, 64 for masks): five empty levels, each half the one above with half
  // the block edge. Throws std::bad_alloc.
  CUndoData(Integer id, const sBox& box, udCmdName cn, bool ACreateMask);
  ~CUndoData();
  CUndoData(const CUndoData&) = delete;
  CUndoData& operator=(const CUndoData&) = delete;

  // ---- Setters and accessors ----
  void setIndex(Integer idx) { layerIdx = idx; }
  void setPos(Integer x, Integer y) { pos = {x, y}; }
  void setPos(TPoint p) { pos = p; }
  void setSize(sSize sz) { size = sz; }
  void setBox(const sBox& box) {
    pos = box.pos();
    size = box.size();
  }
  void setCmdName(udCmdName cn) { cmdName = cn; }
  // pos, and the size of image when there is one, else size.
  sBox getBox() const;
  bool hasImage() const { return image != nullptr || !mipmaps.empty() || !maskMipmaps.empty(); }
  // Counts toward the undo limit: holds pixels or its command is heavy.
  bool isHeavy() const { return hasImage() || isHeavyCommand(cmdName); }
  Integer __replaceLayerID(Integer id);
  void swapValue01() { std::swap(dataVal0.all, dataVal1.all); }
  udUpdateType getUpdateType() const { return undoUpdateType(cmdName); }

  // ---- Record fillers ----
  // An image record around tc, which becomes level 0; levels 1..4 are halvings of it.
  bool setImage(Integer idx, Integer id, std::unique_ptr<CBlockVMTC> tc, const sBox& box,
                udCmdName cn);
  void setCmd(Integer id, const sBox& box, udCmdName cn);
  void setValue(Integer id, udCmdName cn, LDATA64 val0, LDATA64 val1, LDATA64 val2, LDATA64 val3);
  void setAttr(bool enb, Integer id, udDataType dt, udCmdName cn, LDATA64 val0, LDATA64 val1,
               LDATA64 val2, LDATA64 val3);
  // Saves the alpha bytes of tc inside box (clipped to tc); false when nothing was captured.
  bool setAlpha(Integer id, CBlockVMTC* tc, const sBox& box, udCmdName cn);
  // image := a w x h copy of tc's box at (0, 0).
  bool makeImage(Integer w, Integer h, CBlockVMTC* tc, const sBox& box);

  // ---- Pixel movement ----
  // Fills the levels from the source levels over box (widened to the source's blocks).
  bool copy(const TBlockVMTCList& ASrc, sBox ABox);
  bool copy(const TBlockVCHList& ASrc, sBox ABox);
  // Exchanges the saved levels with the destination levels at pos.
  bool SwapTo(const TBlockVMTCList& ADst);
  bool SwapTo(const TBlockVCHList& ADst);
  // Level 0 only: block-aligned copy of src's box to (0, 0), and back to pos.
  bool copy(CBlockVMTC* src, sBox box);
  bool copyTo(CBlockVMTC* dst);
  // Writes the saved alpha bytes back into tc at pos.
  bool doAlpha(CBlockVMTC* tc);
  // The single-layer command on the layer in dataObj over the record's box.
  bool doCmd(CBlockVMTC* tc);
  // The command on every layer of the list (or on the layers the record names), then on every
  // saved selection of mm (may be nil); answers whether the record was a command record.
  bool doCmd(CLayerMngr* lm, CMaskMngr* mm = nullptr, sSize paperSize = {});

  // Bytes held; 0 for a disabled record.
  std::uint64_t getUsedMemSize() const;

  // ---- Fields, in declared order ----
  bool enable = false;
  bool bNowRedo = false;
  TPoint pos;
  sSize size;
  Integer layerIdx = -1;
  Integer layerID = -1;
  TBlockVMTCList mipmaps;       // five colour levels
  CBlockVMTC* image = nullptr;  // level 0 of mipmaps, or ownImage
  udDataType dataType = uddtNothing;
  udCmdName cmdName = udcnNothing;
  TBlockVCHList maskMipmaps;  // five layer-mask levels
  CBlockVCH* layerMask = nullptr;
  TUndoObject dataPtr;
  TUndoObject dataObj;
  LDATA64 dataVal0{}, dataVal1{}, dataVal2{}, dataVal3{};
  Integer FUndoEditMode = -1;
  Integer FRedoEditMode = -1;
  // Unique ids of the layers a whole-list visible-layer command changed; empty: every layer.
  std::vector<Integer> FLayerIDs;

 private:
  std::unique_ptr<CBlockVMTC> ownImage;  // the single image of makeImage and copy(src, box)
  void freeImages();
  void freePayload();
  // Value slots that hold strings owned by the record, as a bit set of slot numbers.
  static Integer ownedStringSlots(udCmdName cn);
  LDATA64* slot(Integer k);
  const LDATA64& slotAt(Integer k) const {
    return k == 0 ? dataVal0 : k == 1 ? dataVal1 : k == 2 ? dataVal2 : dataVal3;
  }
};

using PUndoData = std::unique_ptr<CUndoData>;

// (0, 0, the size of the layer's image); empty without a layer or image.
inline sBox wholeLayerBox(const CLayerData* ld) {
  const CBlockVMTC* img = ld != nullptr ? ld->Image() : nullptr;
  return img != nullptr ? sBox{0, 0, img->Width(), img->Height()} : sBox{};
}

// The pixel command on one layer: flips, half turn, colour or alpha inversion inside box;
// the Vis and WithRuler commands act as their plain forms, the All forms also turn the layer
// mask. Answers whether something changed.
bool applyLayerCmd(CLayerData* layer, udCmdName cn, CBlockVMTC* image, const sBox& box);

// The whole-canvas commands (udcnCmdFlipLRAll, …FlipTBAll, …Rot180All) on one saved
// selection: the mask is mirrored, its view position mirrored about the paper, its levels and
// preview redrawn. Other commands and selections without an image are left; always true.
bool applyMaskCmd(CMaskData* mask, udCmdName cn, sSize paperSize);

// Inverts the colour of a text layer's characters and draws its text again
// (CLayerData::invertTextColor); false for other layers.
bool invertTextLayerColor(CLayerData* layer);

}  // namespace vg
