// What the complex undo handlers share: the lists of layers a record keeps, read through one
// view whichever form the command pushed, and the small steps every handler ends with.
//
// A record keeps its layers in one of two forms:
// - CLayerMngr::TLayerList (owning entries) where the record owns whatever the list holds on
//   both sides: the copy lists indexed like the layer list (moves, flips, turns, transforms,
//   trims) and the lists of the merges and groups;
// - TUndoLayerList (plain entries) where whether the record owns the layers depends on the side
//   it waits on (its payload rule frees them on that side only): the layers of several added or
//   deleted at once, which the list keeps naming while they are in the document.
// Handlers read either form through CUndoLayers; a handler that needs one form says so.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "document/undoData.h"
#include "document/undoMngrEx.h"
#include "layers/layerMngr.h"

namespace vg {

class TPaper;

// The document of the manager (nil when it has none); defined with the move handlers.
TPaper* handlerPaper(CUndoMngrEx& m);

// A value list a record keeps: one byte per layer (opacity, or a flag as 0/1).
using TUndoByteList = std::vector<Byte>;
// A list of layer indexes or unique ids a record keeps.
using TUndoIntList = std::vector<Integer>;

class CUndoLayers {
 public:
  explicit CUndoLayers(const TUndoObject& o)
      : raw_(o.as<TUndoLayerList>()), own_(o.as<CLayerMngr::TLayerList>()) {}

  bool valid() const { return raw_ != nullptr || own_ != nullptr; }
  Integer count() const {
    return static_cast<Integer>(raw_ != nullptr   ? raw_->size()
                                : own_ != nullptr ? own_->size()
                                                  : 0);
  }
  CLayerData* at(Integer k) const {
    if (k < 0 || k >= count()) return nullptr;
    return raw_ != nullptr ? (*raw_)[std::size_t(k)] : (*own_)[std::size_t(k)].get();
  }
  // Entry k handed over; the entry stays, as nil.
  CLayerData* take(Integer k) {
    if (k < 0 || k >= count()) return nullptr;
    if (raw_ != nullptr) return std::exchange((*raw_)[std::size_t(k)], nullptr);
    return (*own_)[std::size_t(k)].release();
  }
  // Entry k (nil or taken) becomes ld.
  void set(Integer k, CLayerData* ld) {
    if (raw_ != nullptr)
      (*raw_)[std::size_t(k)] = ld;
    else
      (*own_)[std::size_t(k)].reset(ld);
  }
  // Removes entry k, which must have been taken.
  void erase(Integer k) {
    if (raw_ != nullptr)
      raw_->erase(raw_->begin() + k);
    else
      own_->erase(own_->begin() + k);
  }
  void append(CLayerData* ld) {
    if (raw_ != nullptr)
      raw_->push_back(ld);
    else
      own_->emplace_back(ld);
  }
  void prepend(CLayerData* ld) {
    if (raw_ != nullptr)
      raw_->insert(raw_->begin(), ld);
    else
      own_->emplace(own_->begin(), ld);
  }
  // Forgets every entry (each taken before, so nothing is freed).
  void clear() {
    if (raw_ != nullptr) raw_->clear();
    if (own_ != nullptr) {
      for (auto& e : *own_) (void)e.release();
      own_->clear();
    }
  }
  // Room for n more entries, so that appends after it cannot fail.
  void reserve(Integer n) {
    if (raw_ != nullptr) raw_->reserve(raw_->size() + std::size_t(n));
    if (own_ != nullptr) own_->reserve(own_->size() + std::size_t(n));
  }
  bool isRaw() const { return raw_ != nullptr; }

 private:
  TUndoLayerList* raw_;
  CLayerMngr::TLayerList* own_;
};

// The one value per layer that the lists of several layers keep (a flag as 0/1).
enum class eLayerValue { Opacity, MaskProtect, Lock, Clipping };

inline Byte readLayerValue(const CLayerData* ld, eLayerValue v) {
  switch (v) {
    case eLayerValue::Opacity:
      return ld->Opacity();
    case eLayerValue::MaskProtect:
      return ld->MaskProtected() ? 1 : 0;
    case eLayerValue::Lock:
      return ld->Locked() ? 1 : 0;
    case eLayerValue::Clipping:
      return ld->isClipped() ? 1 : 0;
  }
  return 0;
}

// The opacity, transparency lock and clipping pass the value on to a set's other entry; the
// edit lock is the entry's own.
inline void writeLayerValue(CLayerData* ld, eLayerValue v, Byte b) {
  switch (v) {
    case eLayerValue::Opacity:
      ld->setOpacity(b);
      break;
    case eLayerValue::MaskProtect:
      ld->setMaskProtected(b != 0);
      break;
    case eLayerValue::Lock:
      ld->setLocked(b != 0);
      break;
    case eLayerValue::Clipping:
      (void)ld->ChangeUnderLyrClip(b != 0);
      break;
  }
}

// The layer masks of two layers change places.
inline void exchangeLayerMasks(CLayerData* a, CLayerData* b) {
  TLayerMaskData ma, mb;
  a->DetachLayerMask(&ma);
  b->DetachLayerMask(&mb);
  a->AttachLayerMask(&mb);
  b->AttachLayerMask(&ma);
}

// A layer object as a record keeps it, sized by its memory.
inline TUndoObject undoLayerObject(CLayerData* ld) {
  return TUndoObject::of(ld, [](const void* q) -> std::uint64_t {
    return static_cast<const CLayerData*>(q)->calcMemSize();
  });
}

// The layer at AIndex and entry k of the list change places (the entry must be set).
inline void exchangeWithEntry(CLayerMngr* lm, CUndoLayers& list, Integer k, Integer AIndex) {
  std::unique_ptr<CLayerData> out =
      lm->__replaceLayerData(AIndex, std::unique_ptr<CLayerData>(list.take(k)));
  list.set(k, out.release());
}

// The record's layer (dataObj) and the layer at AIndex change places: the record then names
// and holds the layer taken out, its box that layer's whole image.
inline void exchangeRecordLayer(CLayerMngr* lm, CUndoData* rec, Integer AIndex) {
  auto* held = rec->dataObj.as<CLayerData>();
  rec->layerID = held->getUniqueID();
  rec->dataObj.clear();
  std::unique_ptr<CLayerData> out =
      lm->__replaceLayerData(AIndex, std::unique_ptr<CLayerData>(held));
  rec->setBox(wholeLayerBox(out.get()));
  rec->dataObj = undoLayerObject(out.release());
}

// A text box kept whole in the 16 bytes of a value slot (a moved text's record).
inline void storeTextBox(LDATA64& v, const sBox& b) {
  v.all = 0;
  v.i0 = b.x;
  v.i1 = b.y;
  std::memcpy(&v.b8, &b.w, sizeof b.w);
  std::memcpy(&v.b12, &b.h, sizeof b.h);
}
inline sBox loadTextBox(const LDATA64& v) {
  sBox b{v.i0, v.i1, 0, 0};
  std::memcpy(&b.w, &v.b8, sizeof b.w);
  std::memcpy(&b.h, &v.b12, sizeof b.h);
  return b;
}

// The common end of a handler: the record box as update box, the side flipped, the record
// handed back for the other list.
inline void finishUndoStep(CUndoData* rec, CUndoData*& next, sBox& box) {
  box = rec->getBox();
  rec->bNowRedo = !rec->bNowRedo;
  next = rec;
}

// The offset a record applies on its current side: as stored on redo, negated on undo.
inline TPoint sidedOffset(const CUndoData* rec, Integer dx, Integer dy) {
  // Negated in 64 bits: the lowest Integer wraps to itself instead of overflowing.
  auto neg = [](Integer v) { return static_cast<Integer>(-static_cast<Int64>(v)); };
  return rec->bNowRedo ? TPoint{dx, dy} : TPoint{neg(dx), neg(dy)};
}

}  // namespace vg
