/*
 * Keeps what one undo step needs to be reversed or replayed: block pyramids of pixels, an alpha
 * plane, a command to run again, or values and pointers in four slots. A record is built or filled
 * first, then copy or setAlpha takes the old state and SwapTo, copyTo, doAlpha or doCmd applies
 * it. The command name is the shared key: it picks which slots hold owned strings, how memory is
 * counted and, together with bNowRedo, what the destructor frees. Both must therefore be right
 * when a record dies. Flips and inversions store no pixels and go through applyLayerCmd.
 */
#include "document/undoData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/exUtils.h"
#include "core/exUtils2.h"
#include "layers/layerMngr.h"
#include "layers/maskMngr.h"
#include "platform/warning.h"

namespace vg {

namespace {

// Block edge at level 0. The constructor halves it together with width and height, so the block
// grid stays the same on each level: 96 pixels at edge 32 are 3 blocks, and 48 pixels at edge 16
// are still 3.
constexpr Integer kColourRecordEdge = 32;
constexpr Integer kMaskRecordEdge = 64;

// The edge must be a power of two, since edge - 1 serves as its low-bit mask (32 gives 31).
void widenToBlocks(sBox& box, Integer edge) { alignBoxToBlocks(&box, edge, edge - 1); }

// Level i + 1 of a mask pyramid rebuilt from level i, block by block.
void rebuildMaskLevels(TBlockVCHList& levels) {
  // Written as k + 1 < size because size() - 1 would wrap around for an empty list.
  for (std::size_t k = 0; k + 1 < levels.size(); ++k) {
    CBlockVCH* src = levels[k].get();
    CBlockVCH* dst = levels[k + 1].get();
    // Each level is made from the one above it, so a gap ends the rebuild.
    if (src == nullptr || dst == nullptr) return;
    // Block i of one level reduces into block i of the next, which needs the same grid on both;
    // the smaller count keeps the index inside both lists.
    const Integer n = std::min(src->getBlockCount(), dst->getBlockCount());
    for (Integer i = 0; i < n; ++i) {
      const SBlockPack* s = src->getBlockBase() + i;
      psBlockPack d = dst->getBlockBase() + i;
      if (s->commit) {
        // Reduction needs memory in the target block, so it is skipped when the commit fails.
        if (dst->commitBlock(d)) reduceVCHBlock2x2(d, s);
      } else {
        // A source block without memory is one flat colour, so the target gives up its memory too
        // and takes over just the colour.
        dst->decommitBlock(d);
        d->bgCol = s->bgCol;
      }
    }
  }
}

// The memory blocks of every level of a pyramid.
template <class List>
std::uint64_t levelBytes(const List& levels) {
  // Only committed blocks count, so flat areas cost nothing here. The sum is widened to 64 bits
  // before multiplying.
  std::uint64_t n = 0;
  for (const auto& l : levels)
    if (l != nullptr) n += std::uint64_t(l->getCommitBlockCount()) * l->unitBytes;
  return n;
}

enum class Mirror { LR, TB, Both };

bool mirrorImage(CBlockVMTC* img, sBox box, Mirror m) {
  switch (m) {
    case Mirror::LR:
      return img->flipLR(&box);
    case Mirror::TB:
      return img->flipTB(&box);
    case Mirror::Both:
      return img->rot180(&box);
  }
  // Reached only by a value outside the enumeration.
  return false;
}

bool mirrorMask(CBlockVCH* mask, Mirror m) {
  switch (m) {
    case Mirror::LR:
      return mask->FlipLR();
    case Mirror::TB:
      return mask->FlipTB();
    case Mirror::Both:
      // A left-right flip followed by a top-bottom flip equals a half turn; the second is skipped
      // if the first reports failure.
      return mask->FlipLR() && mask->FlipTB();
  }
  return false;
}

// The layer mask of a flipped layer: view position mirrored, levels mirrored and rebuilt.
void mirrorLayerMask(CLayerData* ld, Mirror m) {
  // Only level 0 is mirrored; the smaller levels are derived from it again, so the rebuild has to
  // follow the flip and the preview has to come last.
  TLayerMaskData* md = ld->LayerMaskData();
  if (md->Masks == nullptr || md->Masks->empty() || (*md->Masks)[0] == nullptr) return;
  CBlockVCH* m0 = (*md->Masks)[0].get();
  // The distance from the right edge becomes the new left offset: mask width 1000, view width 600
  // and x 100 give 1000 - 700 = 300. A second flip gives 1000 - 900 = 100 again.
  if (m != Mirror::TB) md->ViewPos.x = m0->Width() - (md->ViewPos.x + ld->viewSize().x);
  if (m != Mirror::LR) md->ViewPos.y = m0->Height() - (md->ViewPos.y + ld->viewSize().y);
  mirrorMask(m0, m);
  rebuildMaskLevels(*md->Masks);
  ld->UpdateMaskPreview();
}

}  // namespace

bool invertTextLayerColor(CLayerData* layer) {
  return layer != nullptr && layer->invertTextColor();
}

// Allocated with malloc because freePayload releases string slots with std::free. A zero byte
// inside the text is copied, but undoSlotString stops reading there.
char* undoStrDup(std::string_view s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p == nullptr) throw std::bad_alloc();
  std::memcpy(p, s.data(), s.size());
  p[s.size()] = 0;
  return p;
}

void* undoMemDup(const void* p, std::size_t n) {
  // Zero bytes still ask for one, so a null result can only mean that memory ran out.
  void* q = std::malloc(n > 0 ? n : 1);
  if (q == nullptr) throw std::bad_alloc();
  if (n > 0) std::memcpy(q, p, n);
  return q;
}

// The char* result is just the form a slot stores. It points to 16-bit units with a 16-bit
// terminator and has to be read back through undoSlotString16, not undoSlotString.
char* undoStrDup16(std::u16string_view s) {
  auto* p = static_cast<char16_t*>(std::malloc((s.size() + 1) * sizeof(char16_t)));
  if (p == nullptr) throw std::bad_alloc();
  std::copy(s.begin(), s.end(), p);
  p[s.size()] = 0;
  return reinterpret_cast<char*>(p);
}

// The view borrows the slot's memory and ends at the first zero unit, so it must not outlive the
// slot's string. A null slot reads as empty text.
std::u16string_view undoSlotString16(const LDATA64& v) {
  const auto* p = static_cast<const char16_t*>(slotPtr(v));
  return p != nullptr ? std::u16string_view(p) : std::u16string_view();
}

std::string_view undoSlotString(const LDATA64& v) {
  const char* p = static_cast<const char*>(slotPtr(v));
  return p != nullptr ? std::string_view(p) : std::string_view();
}

// ---------------------------------------------------------------------------------------
// Construction and destruction

CUndoData::CUndoData(Integer id) : layerID(id) {}

// Duplicates pixels, owned blocks and owned strings so that both records can be destroyed
// independently. dataObj is not carried over, so the copy starts without an object.
CUndoData::CUndoData(const CUndoData* src) {
  try {
    enable = src->enable;
    pos = src->pos;
    size = src->size;
    layerID = src->layerID;
    // Each level gets its own blocks; the source lists must hold no null level, as they are
    // dereferenced unchecked.
    for (const auto& l : src->mipmaps) {
      auto c = std::make_unique<CBlockVMTC>(l->Width(), l->Height(), l->BLOCK_UNIT);
      if (!c->isEnable() || !c->simpleCopy(l.get())) throw std::bad_alloc();
      mipmaps.push_back(std::move(c));
    }
    // image is a plain pointer into the list, so it has to point at the copy's own level 0, never
    // at the source's.
    if (!mipmaps.empty()) image = mipmaps[0].get();
    for (const auto& l : src->maskMipmaps) {
      auto c = std::make_unique<CBlockVCH>(l.get());
      if (!c->isEnable()) throw std::bad_alloc();
      maskMipmaps.push_back(std::move(c));
    }
    if (!maskMipmaps.empty()) layerMask = maskMipmaps[0].get();
    dataType = src->dataType;
    cmdName = src->cmdName;
    // A block the record frees is duplicated: shared, both records would free it.
    if (udHas(getUpdateType(), udutPtr) && src->dataPtr.isBlock())
      dataPtr = TUndoObject::copyOf(src->dataPtr.get(), src->dataPtr.blockSize());
    else
      dataPtr = src->dataPtr;
    dataVal0 = src->dataVal0;
    dataVal1 = src->dataVal1;
    dataVal2 = src->dataVal2;
    dataVal3 = src->dataVal3;
    // The slots were just copied bit for bit and still point at the source's strings. All owned
    // ones are nulled before the first duplication, because a failed allocation runs freePayload,
    // which would otherwise free the source's memory.
    const Integer owned = ownedStringSlots(cmdName);
    for (Integer k = 0; k < 4; ++k)
      if ((owned >> k & 1) != 0) slotSetPtr(*slot(k), nullptr);
    for (Integer k = 0; k < 4; ++k) {
      // A null slot stays null instead of turning into an empty string.
      if ((owned >> k & 1) == 0 || slotPtr(src->slotAt(k)) == nullptr) continue;
      // Mask names are held as 16-bit text, so the byte version would stop at the first zero byte,
      // after one letter for plain Latin text.
      if (cmdName == udcnMaskName)
        slotSetPtr(*slot(k), undoStrDup16(undoSlotString16(src->slotAt(k))));
      else if (cmdName == udcnComplexLayerGroup)
        // Level tables, not strings: one byte per layer, zeros included.
        slotSetPtr(*slot(k), undoMemDup(slotPtr(src->slotAt(k)),
                                        std::size_t(std::max<Int64>(src->dataVal0.all, 0))));
      else
        slotSetPtr(*slot(k), undoStrDup(undoSlotString(src->slotAt(k))));
    }
    FUndoEditMode = src->FUndoEditMode;
    FRedoEditMode = src->FRedoEditMode;
    FLayerIDs = src->FLayerIDs;
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the raw pointers
    // gathered so far are released here.
    freePayload();
    throw;
  }
}

// Allocates an empty pyramid, either colour or mask, for copy to fill. enable is left alone here;
// copy sets it. If a level cannot be allocated, the lists release the levels already made.
CUndoData::CUndoData(Integer id, const sBox& box, udCmdName cn, bool ACreateMask) : layerID(id) {
  dataType = undoDataType(cn);
  cmdName = cn;
  sBox b = box;
  // Widening comes before the halving below, so that level sizes and positions divide evenly along
  // with the block edge.
  widenToBlocks(b, ACreateMask ? kMaskRecordEdge : kColourRecordEdge);
  setBox(b);
  Integer w = b.w, h = b.h;
  Integer edge = ACreateMask ? kMaskRecordEdge : kColourRecordEdge;
  for (Integer i = 0; i < kLayerMipmapLevels; ++i) {
    if (ACreateMask) {
      auto l = std::make_unique<CBlockVCH>(w, h, edge, 0);
      if (!l->isEnable()) throw std::bad_alloc();
      maskMipmaps.push_back(std::move(l));
    } else {
      auto l = std::make_unique<CBlockVMTC>(w, h, edge);
      if (!l->isEnable()) throw std::bad_alloc();
      mipmaps.push_back(std::move(l));
    }
    w /= 2;
    h /= 2;
    // Width, height and edge must shrink together; rebuilding and swapping by block depend on
    // that.
    edge /= 2;
  }
  if (ACreateMask)
    layerMask = maskMipmaps[0].get();
  else
    image = mipmaps[0].get();
}

CUndoData::~CUndoData() { freePayload(); }

// Any index other than 0, 1 or 2 yields the fourth slot, so callers have to stay within 0 to 3.
LDATA64* CUndoData::slot(Integer k) {
  switch (k) {
    case 0:
      return &dataVal0;
    case 1:
      return &dataVal1;
    case 2:
      return &dataVal2;
    default:
      return &dataVal3;
  }
}

// Bit k set means that slot k holds malloc memory of the record: 0b0110 stands for dataVal1 and
// dataVal2. The copy constructor and freePayload both follow this mask, so a command that starts
// to own a slot must be entered here.
Integer CUndoData::ownedStringSlots(udCmdName cn) {
  switch (cn) {
    case udcnValueLayerName:
      return 0b0011;
    case udcnComplexLayerGroup:
    case udcnMaskName:
      return 0b0110;
    case udcnRulerName:
      return 0b1100;
    default:
      return 0;
  }
}

// image and layerMask own nothing; they point into the lists or at ownImage, so they have to be
// cleared along with them.
void CUndoData::freeImages() {
  mipmaps.clear();
  maskMipmaps.clear();
  ownImage.reset();
  image = nullptr;
  layerMask = nullptr;
}

namespace {

// Pass withLayers as false when the layers belong to the document: then just the list goes. The
// layers must be deleted before the list that names them.
void freeLayerList(TUndoObject& obj, bool withLayers) {
  if (auto* l = obj.as<TUndoLayerList>(); l != nullptr && withLayers)
    for (CLayerData* ld : *l) delete ld;
  obj.free();
}

// A pair frees both its objects; data held whole (a detached layer mask) is freed whole.
void freePair(TUndoObject& obj) {
  if (auto* p = obj.as<TUndoObjPair>(); p != nullptr) {
    p->first.free();
    p->second.free();
  } else {
    obj.free();
  }
}

}  // namespace

// Releases everything the record owns, in stages: images, the object by its payload rule, the data
// pointer by its own rules, then the slots. Some paths free the same holder twice, so
// TUndoObject::free has to leave it empty.
void CUndoData::freePayload() {
  enable = false;
  freeImages();
  // The row is looked up by cmdName, so changing the name of a filled record also changes what
  // gets freed.
  const SUndoCmdRow& row = undoCmdRow(cmdName);
  if (dataObj) {
    switch (row.payload) {
      case prNone:
        break;
      case prClearObj:
        dataObj.clear();
        break;
      case prFreeObj:
        dataObj.free();
        break;
      case prFreeObjOnUndoSide:
        // Ownership depends on the side: the same object is the record's on one list and in use
        // elsewhere on the other. bNowRedo must be updated whenever the record moves between undo
        // and redo.
        if (!bNowRedo) dataObj.free();
        break;
      case prFreeObjOnRedoSide:
        if (bNowRedo) dataObj.free();
        break;
      case prFreeLayerList:
        freeLayerList(dataObj, true);
        break;
      case prFreeObjAndPtrObj:
        dataObj.free();
        dataPtr.free();
        break;
      case prReso:
        dataObj.free();
        dataPtr.free();
        // The selection list the resolution change replaced, when it kept one.
        delete static_cast<CMaskMngr*>(slotPtr(dataVal0));
        slotSetPtr(dataVal0, nullptr);
        break;
      case prOwnListFree:
        freeLayerList(dataObj, true);
        break;
      case prBindAllLayers:
        // The two sides release different things: on the redo side the data pointer and the bare
        // list, on the undo side the list together with its layers.
        if (bNowRedo) dataPtr.free();
        freeLayerList(dataObj, !bNowRedo);
        break;
      case prClearWithMask:  // below: the record has no object
        break;
      case prPtrListOnRedoSide:
        // The list of every layer in its order; the layers are the document's.
        freeLayerList(dataObj, false);
        break;
      case prPtrPairOnRedoSide:
      case prPtrPairOnUndoSide:
      case prPtrPairAndBlock:
        break;  // below: they concern the data pointer alone
      case prPtrPairOnRedoAndObj:
        if (bNowRedo) freePair(dataPtr);
        dataObj.free();
        break;
      case prEditText:
        dataObj.free();
        dataPtr.free();
        break;
      case prLayerListOwnOnUndo:
        freeLayerList(dataObj, !bNowRedo);
        break;
      case prLayerListOwnOnRedo:
        freeLayerList(dataObj, bNowRedo);
        break;
    }
  }
  // The rules about the data pointer alone, with or without an object.
  switch (row.payload) {
    case prPtrListOnRedoSide:
      // The new entries' list; its layers while the record waits on the redo list.
      freeLayerList(dataPtr, bNowRedo);
      break;
    case prPtrPairOnRedoSide:
      if (bNowRedo) freePair(dataPtr);
      break;
    case prPtrPairOnUndoSide:
      if (!bNowRedo) freePair(dataPtr);
      break;
    case prPtrPairAndBlock:
      // The pair's two objects go first, then the holder of the pair itself.
      freePair(dataPtr);
      dataPtr.free();
      break;
    default:
      break;
  }
  // The alpha planes before and after an erase inside the selection, pushed without an object.
  if (row.payload == prClearWithMask) {
    std::free(slotPtr(dataVal0));
    slotSetPtr(dataVal0, nullptr);
    dataPtr.free();
  }
  // The counterpart of the copy constructor, which duplicates the block under this same flag.
  if (udHas(row.update, udutPtr)) dataPtr.free();
  const Integer owned = ownedStringSlots(cmdName);
  for (Integer k = 0; k < 4; ++k) {
    if ((owned >> k & 1) == 0) continue;
    std::free(slotPtr(*slot(k)));
    // Nulling after the free keeps a later pass from releasing the slot again.
    slotSetPtr(*slot(k), nullptr);
  }
  if (cmdName == udcnValueLayerProperties) {
    // This slot holds a typed object, so it takes delete, not the std::free used for strings.
    delete static_cast<TLayerOptionValue*>(slotPtr(dataVal0));
    slotSetPtr(dataVal0, nullptr);
  }
}

// ---------------------------------------------------------------------------------------
// Accessors and fillers

sBox CUndoData::getBox() const {
  // A present image decides the size, since the constructor and setImage may give it dimensions
  // that size does not follow; size serves records without pixels.
  if (image != nullptr) return {pos.x, pos.y, image->Width(), image->Height()};
  return {pos.x, pos.y, size.x, size.y};
}

Integer CUndoData::__replaceLayerID(Integer id) {
  const Integer old = layerID;
  layerID = id;
  return old;
}

// Takes ownership of tc and builds the smaller levels from it. A null tc is refused before
// anything changes.
bool CUndoData::setImage(Integer idx, Integer id, std::unique_ptr<CBlockVMTC> tc, const sBox& box,
                         udCmdName cn) {
  if (tc == nullptr) return false;
  freeImages();
  enable = true;
  layerID = id;
  layerIdx = idx;
  dataType = uddtImage;
  cmdName = cn;
  setBox(box);
  mipmaps.push_back(std::move(tc));
  for (Integer i = 1; i < kLayerMipmapLevels; ++i) {
    // Each level is made from the last one added, and the raw pointer returned is owned from here
    // on.
    std::unique_ptr<CBlockVMTC> l(mipmaps.back()->MakeMipmap());
    if (l == nullptr) throw std::bad_alloc();
    mipmaps.push_back(std::move(l));
  }
  image = mipmaps[0].get();
  return true;
}

// Stores no pixels: the box and the command name are enough for doCmd to run the operation again.
void CUndoData::setCmd(Integer id, const sBox& box, udCmdName cn) {
  freeImages();
  enable = true;
  layerID = id;
  dataType = uddtCmd;
  cmdName = cn;
  setBox(box);
}

// The slots are overwritten without being freed, so call this on a record that owns nothing in
// them. Ownership of the new values follows cmdName through ownedStringSlots.
void CUndoData::setValue(Integer id, udCmdName cn, LDATA64 val0, LDATA64 val1, LDATA64 val2,
                         LDATA64 val3) {
  freeImages();
  enable = true;
  layerID = id;
  dataType = uddtValue;
  cmdName = cn;
  dataVal0 = val0;
  dataVal1 = val1;
  dataVal2 = val2;
  dataVal3 = val3;
}

// Unlike setValue, this keeps the images and lets the caller choose both the enabled state and the
// data type.
void CUndoData::setAttr(bool enb, Integer id, udDataType dt, udCmdName cn, LDATA64 val0,
                        LDATA64 val1, LDATA64 val2, LDATA64 val3) {
  enable = enb;
  layerID = id;
  dataType = dt;
  cmdName = cn;
  dataVal0 = val0;
  dataVal1 = val1;
  dataVal2 = val2;
  dataVal3 = val3;
}

bool CUndoData::setAlpha(Integer id, CBlockVMTC* tc, const sBox& box, udCmdName cn) {
  // The old images go even when the call then fails.
  freeImages();
  if (tc == nullptr) return false;
  SByteImage buf;
  // A copy, because the capture receives a pointer to it; the stored position is read from this
  // copy afterwards.
  sBox b = box;
  if (!captureByteImageAlpha(&buf, tc, &b) || !isByteImageValid(buf)) {
    freeByteImage(buf);
    return false;
  }
  dataPtr.free();
  const sSize sz{buf.width, buf.height};
  // One byte per pixel: 200 by 100 takes 20000 bytes, the figure getUsedMemSize also counts. Both
  // factors are widened first so the product cannot overflow Integer.
  const std::size_t bytes = std::size_t(buf.width) * std::size_t(buf.height);
  // Detaching hands the buffer to the record, which is why the sizes were read from buf
  // beforehand.
  dataPtr = TUndoObject::block(detachByteImage(buf), bytes);
  enable = true;
  layerID = id;
  dataType = uddtAlpha;
  cmdName = cn;
  pos = b.pos();
  size = sz;
  return true;
}

// Makes a single image without smaller levels, held in ownImage and not in the list. Running out
// of memory is reported as false here, where setImage throws; the previous images are gone by
// then.
bool CUndoData::makeImage(Integer w, Integer h, CBlockVMTC* tc, const sBox& box) {
  try {
    freeImages();
    auto img = std::make_unique<CBlockVMTC>(w, h);
    if (!img->isEnable()) throw std::bad_alloc();
    TPoint d{0, 0};
    sBox b = box;
    img->simpleCopy(tc, &d, &b);
    ownImage = std::move(img);
    image = ownImage.get();
    enable = true;
    return true;
  } catch (const std::bad_alloc&) {
    debugPrint("CUndoData::makeImage: out of memory!");
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Pixel movement

namespace {

template <class List>
bool copyLevels(List& dst, const List& src, sBox box) {
  if (src.empty() || src[0] == nullptr) return false;
  // The box is fitted to the blocks of level 0 once and then halved per level: x 64 and width 96
  // become 32 and 48, then 16 and 24.
  src[0]->convToBlockBound(&box);
  for (std::size_t i = 0; i < dst.size() && i < src.size(); ++i) {
    // Fresh copies for each level, as the callee gets pointers and the running box must stay
    // exact. The target is the origin because a record holds just its own box.
    TPoint d{0, 0};
    sBox b = box;
    dst[i]->simpleCopy(src[i].get(), &d, &b);
    box.x /= 2;
    box.y /= 2;
    box.w /= 2;
    box.h /= 2;
  }
  return true;
}

template <class List>
bool swapLevels(List& saved, const List& dst, TPoint pos) {
  if (saved.empty() || saved[0] == nullptr) return false;
  sBox box{0, 0, saved[0]->Width(), saved[0]->Height()};
  for (std::size_t i = 0; i < dst.size() && i < saved.size(); ++i) {
    TPoint p = pos;
    sBox b = box;
    dst[i]->SwapImage(saved[i].get(), &p, &b);
    box.w /= 2;
    box.h /= 2;
    // The position halves with the levels, so it should be block-aligned at level 0, as the
    // constructor's widening arranges: 64, 32, 16.
    pos.x /= 2;
    pos.y /= 2;
  }
  return true;
}

}  // namespace

bool CUndoData::copy(const TBlockVMTCList& ASrc, sBox ABox) {
  enable = true;
  return copyLevels(mipmaps, ASrc, ABox);
}

bool CUndoData::copy(const TBlockVCHList& ASrc, sBox ABox) {
  enable = true;
  return copyLevels(maskMipmaps, ASrc, ABox);
}

bool CUndoData::SwapTo(const TBlockVMTCList& ADst) { return swapLevels(mipmaps, ADst, pos); }

bool CUndoData::SwapTo(const TBlockVCHList& ADst) { return swapLevels(maskMipmaps, ADst, pos); }

bool CUndoData::copy(CBlockVMTC* src, sBox box) {
  if (src == nullptr || image == nullptr) return false;
  src->convToBlockBound(&box);
  TPoint d{0, 0};
  return image->simpleCopy(src, &d, &box);
}

// Writes one way at the recorded position; unlike SwapTo, the record keeps its pixels and does not
// pick up the target's.
bool CUndoData::copyTo(CBlockVMTC* dst) {
  if (dst == nullptr || image == nullptr) return false;
  TPoint p = pos;
  sBox b{0, 0, image->Width(), image->Height()};
  return dst->simpleCopy(image, &p, &b);
}

// Works on a record filled by setAlpha. The buffer only borrows the block for the call, so the
// record can be applied again.
bool CUndoData::doAlpha(CBlockVMTC* tc) {
  if (!enable || !dataPtr || dataType != uddtAlpha || tc == nullptr) return false;
  SByteImage buf;
  attachByteImage(buf, size, static_cast<PByte>(dataPtr.get()));
  const sBox b{pos.x, pos.y, size.x, size.y};
  const bool ok = restoreByteImageAlpha(&buf, tc, &b);
  detachByteImage(buf);  // the block stays the record's
  return ok;
}

bool CUndoData::doCmd(CBlockVMTC* tc) {
  if (dataType != uddtCmd) return false;
  // The layer comes from dataObj; applyLayerCmd answers false when there is none.
  return applyLayerCmd(dataObj.as<CLayerData>(), cmdName, tc, getBox());
}

// Runs the command over the whole document. The result says that the record was of the command
// type, not that any layer changed.
bool CUndoData::doCmd(CLayerMngr* lm, CMaskMngr* mm, sSize paperSize) {
  if (dataType != uddtCmd) return false;
  for (Integer i = 0; lm != nullptr && i < lm->getLayerCount(); ++i) {
    CLayerData* ld = lm->getLayer(i);
    // An empty ID list means every layer; otherwise layers not named in it are passed over. The
    // masks below are not filtered by it.
    if (!FLayerIDs.empty() &&
        std::find(FLayerIDs.begin(), FLayerIDs.end(), ld->getUniqueID()) == FLayerIDs.end())
      continue;
    CBlockVMTC* img = ld->Image();
    // Layers without an image still get the command, with an empty box, since text and group ends
    // can react to it.
    const sBox whole = img != nullptr ? sBox{0, 0, img->Width(), img->Height()} : sBox{};
    applyLayerCmd(ld, cmdName, img, whole);
    ld->updatePreview();
  }
  for (Integer i = 0; mm != nullptr && i < mm->getMaskCount(); ++i)
    applyMaskCmd(mm->getMask(i), cmdName, paperSize);
  return true;
}

std::uint64_t CUndoData::getUsedMemSize() const {
  if (!enable) return 0;
  std::uint64_t n = levelBytes(mipmaps) + levelBytes(maskMipmaps);
  if (ownImage != nullptr)
    n += std::uint64_t(ownImage->getCommitBlockCount()) * ownImage->unitBytes;
  // The alpha plane is counted from size, one byte per pixel, and not through the command's memory
  // rule.
  if (dataType == uddtAlpha && dataPtr) n += std::uint64_t(size.x) * std::uint64_t(size.y);
  // Objects count only on the side where the rule says so, so the figure can change when the
  // record moves between the lists.
  switch (undoCmdRow(cmdName).mem) {
    case mrNone:
      break;
    case mrObj:
      n += dataObj.memSize();
      break;
    case mrObjOnRedoSide:
      if (bNowRedo) n += dataObj.memSize();
      break;
    case mrObjOnUndoSide:
      if (!bNowRedo) n += dataObj.memSize();
      break;
    case mrSplit:
      if (bNowRedo) n += dataObj.memSize();
      break;
  }
  return n;
}

// ---------------------------------------------------------------------------------------
// The pixel command worker

bool applyLayerCmd(CLayerData* layer, udCmdName cn, CBlockVMTC* image, const sBox& box) {
  if (layer == nullptr) return false;
  // The variants for visible layers act on a single layer just like the plain commands, so they
  // are folded together first. Rulers are not touched here.
  switch (cn) {
    case udcnCmdVisFlipLR:
    case udcnCmdVisFlipLRWithRuler:
      cn = udcnCmdFlipLR;
      break;
    case udcnCmdVisFlipTB:
    case udcnCmdVisFlipTBWithRuler:
      cn = udcnCmdFlipTB;
      break;
    case udcnCmdVisNot:
      cn = udcnCmdNot;
      break;
    case udcnCmdVisRot180:
    case udcnCmdVisRot180WithRuler:
      cn = udcnCmdRot180;
      break;
    default:
      break;
  }
  const eLayerType lt = layer->LayerType();
  if (lt == ltSetBegin) return false;
  const bool raster = lt == ltRaster, text = lt == ltText;
  // Left unset on purpose of the switch below: each case that breaks out of it assigns m, and the
  // others return. A new case must do the same.
  Mirror m;
  bool all = false;
  switch (cn) {
    case udcnCmdFlipLRAll:
      all = true;
      [[fallthrough]];
    case udcnCmdFlipLR:
      m = Mirror::LR;
      break;
    case udcnCmdFlipTBAll:
      all = true;
      [[fallthrough]];
    case udcnCmdFlipTB:
      m = Mirror::TB;
      break;
    case udcnCmdRot180All:
      all = true;
      [[fallthrough]];
    case udcnCmdRot180:
      m = Mirror::Both;
      break;
    case udcnCmdNot:
      if (raster && image != nullptr) {
        sBox b = box;
        // Inverts the three low bytes and keeps the top one: 0xFF102030 becomes 0xFFEFDFCF. The
        // XOR is its own inverse, so undo and redo are the same call.
        image->effectXor(&b, 0x00FFFFFFu);
        layer->updateMipmapCaches(box, true);
        layer->updatePreview();
        return true;
      }
      // A text layer's colour lives in its character list, which the text data inverts.
      if (text) return invertTextLayerColor(layer);
      return false;
    case udcnCmdNotAlpha:
      if (!raster || image == nullptr) return false;
      {
        sBox b = box;
        // The complement of the mask above, touching just the top byte: 0x40102030 becomes
        // 0xBF102030.
        image->effectXor(&b, 0xFF000000u);
      }
      layer->updateMipmapCaches(box, true);
      layer->updatePreview();
      return true;
    default:
      return false;
  }
  bool changed = false;
  if (raster && image != nullptr) {
    TPoint vp = layer->ViewPos();
    // The view moves with the pixels so that the same part stays visible: image 1024, view 800 and
    // x 100 give 124, and a second flip gives 100 again.
    if (m != Mirror::TB) vp.x = image->Width() - (vp.x + layer->viewSize().x);
    if (m != Mirror::LR) vp.y = image->Height() - (vp.y + layer->viewSize().y);
    layer->setViewPos(vp);
    mirrorImage(image, box, m);
    // The caches derive from the image, so they are refreshed after the flip, and the preview
    // after them.
    layer->updateMipmapCaches(box, true);
    layer->updatePreview();
    changed = true;
  } else if (text) {
    // For text only the placement is mirrored within the view, not the characters: view 800, box x
    // 100 and width 200 give 500.
    sBox tb = layer->textBox();
    TPoint dst = layer->textDstPos();
    if (m != Mirror::TB) {
      const Integer w = layer->viewSize().x;
      dst.x = w - (dst.x + tb.w);
      tb.x = w - (tb.x + tb.w);
    }
    if (m != Mirror::LR) {
      const Integer h = layer->viewSize().y;
      dst.y = h - (dst.y + tb.h);
      tb.y = h - (tb.y + tb.h);
    }
    layer->setTextBox(tb);
    layer->setTextDstPos(dst);
    changed = true;
  }
  // Only the All variants flip the layer mask. A group end has no pixels handled here, so its mask
  // alone can make the result true.
  if (all && (raster || text || lt == ltSetEnd) && layer->HasLayerMask()) {
    mirrorLayerMask(layer, m);
    changed = true;
  }
  return changed;
}

}  // namespace vg
