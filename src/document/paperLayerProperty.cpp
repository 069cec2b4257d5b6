// The layer-properties dialog's changes applied to one layer in one step. A crop or a move that
// uncovers the paper replaces the layer by a new one; everything else, a move that keeps the
// paper covered included, changes the layer in place.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/exUtils.h"
#include "document/paper.h"
#include "layers/maskedArea.h"

namespace vg {

namespace {

enum : Cardinal {
  kSetCaption = 0x001,
  kSetMode = 0x002,
  kSetOpacity = 0x004,
  kSetDither = 0x008,
  kSetSheetColor = 0x010,
  kSetPosition = 0x020,
  kSetCrop = 0x040,
  kSetLocked = 0x080,
  kSetEffectTone = 0x100,
  kSetPattern = 0x200,
};

// The caption in a zeroed block long enough for either caption, for the value record.
TUndoObject captionCopy(const std::string& ACaption, const std::string& ANew) {
  const std::size_t n = std::max(ACaption.size(), ANew.size()) + 1;
  auto* p = static_cast<char*>(std::calloc(n, 1));
  if (p == nullptr) return TUndoObject();
  std::memcpy(p, ACaption.data(), ACaption.size());
  return TUndoObject::block(p, n);
}

TUndoObject formerObject(CLayerData* ALayer) {
  return TUndoObject::of(ALayer, [](const void* q) -> std::uint64_t {
    return static_cast<const CLayerData*>(q)->calcMemSize();
  });
}

}  // namespace

bool TPaper::eventLayerProperty(Integer AIndex, TLayerOptionValue* AProperty,
                                Cardinal AModifiedProperty, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || AProperty == nullptr) return false;
  const Cardinal bits = AModifiedProperty;
  sRect rect;
  bool found = calcLayerRect(AIndex, &rect);
  if (!found) rect = sRect{};
  const TPoint view = ld->ViewPos();
  // The offset that brings the view position to (X, Y): a move subtracts it from the view
  // position. The crop takes the paper's window at the new view position.
  const Integer dx = view.x - Integer(AProperty->X);
  const Integer dy = view.y - Integer(AProperty->Y);

  std::unique_ptr<CLayerData> replacement;
  bool shift = false;  // moved in place, the paper still covered
  try {
    if ((bits & kSetCrop) != 0) {
      replacement = cutOutsideLayer(ld, m_paperSize, -dx, -dy);
      if (replacement == nullptr) return false;
    } else if ((bits & kSetPosition) != 0) {
      const Integer state = calcLayerMoveState(ld, dx, dy);
      if (state == 0) {
        shift = true;
      } else {
        replacement = makeMovedLayer(ld, state, dx, dy);
        if (replacement == nullptr) return false;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }

  CLayerData* target = ld;
  std::unique_ptr<CLayerData> former;
  bool taken = false;
  if (replacement != nullptr) {
    target = replacement.get();
    former = layerMngr->__replaceLayerData(AIndex, std::move(replacement));
  }
  if (AUndo) eventRecorder->pushEventLayerProperties(AIndex, *AProperty, bits);
  if (former != nullptr) {
    sRect r;
    if (calcLayerRect(AIndex, &r)) {
      if (found)
        unionRect(rect, r);
      else
        rect = r;
      found = true;
    }
    if (AUndo)
      taken = pushUndo(formerObject(former.get()), udcnComplexProperties, AIndex,
                       former->getUniqueID(), 0, 0, rectToBox(rect), TUndoObject(), -1, -1);
  } else if (AUndo) {
    // In place: the value record saves the flagged attributes, with a move the former view
    // position too, and the caption.
    const Cardinal saved = shift ? (bits & ~kSetCrop) : (bits & ~(kSetPosition | kSetCrop));
    TUndoObject caption = captionCopy(ld->Caption(), AProperty->Name);
    if (!pushUndo(TUndoObject::of(ld), udcnValueLayerProperties, saved, 0, 0, 0, caption, -1, -1))
      caption.free();
  }
  if (shift) {
    ld->setViewPos({AProperty->X, AProperty->Y});
    sRect r;
    if (calcLayerRect(AIndex, &r)) {
      if (found)
        unionRect(rect, r);
      else
        rect = r;
    }
  }

  if ((bits & kSetCaption) != 0) target->setCaption(AProperty->Name);
  if ((bits & kSetMode) != 0) layerMngr->SetLayerMode(AIndex, AProperty->LayerMode);
  if ((bits & kSetOpacity) != 0) target->setOpacity(AProperty->Opaque);
  if ((bits & kSetDither) != 0) {
    target->setDitherEnable(AProperty->Dither);
    target->setDither(AProperty->DitherDensity);
  }
  if ((bits & kSetSheetColor) != 0)
    target->SetSheetColor(AProperty->SheetColor.SheetColor, AProperty->SheetColor.CustomSheetColor);
  if ((bits & kSetLocked) != 0) target->setLocked(AProperty->Locked);
  if ((bits & kSetEffectTone) != 0) target->SetEffectTone(AProperty->EffectPattern);
  // The layer takes the record's pattern; its former one is freed.
  if ((bits & kSetPattern) != 0) target->SetTone(std::move(AProperty->Pattern));

  FLastUpdateRect = rect;
  layerMngr->renumberIndex();
  SetFlow(FFlowImage.get(), AIndex, former != nullptr || shift);
  if (taken) former.release();  // the undo record keeps it
  return true;
}

}  // namespace vg
