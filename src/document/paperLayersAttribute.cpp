// One attribute (opacity, transparency lock, edit lock, clipping) changed on several layers in
// one recorded step. The undo record keeps every layer's previous value, in index order; the
// four commands differ only by the row of the table below.
#include <algorithm>
#include <memory>
#include <vector>

#include "brush/stroke.h"
#include "document/paper.h"
#include "document/undoLayerLists.h"

namespace vg {

namespace {

// How a command writes its value, records and repaints.
struct SLayersAttributeRow {
  eLayerValue attribute;
  Byte code;        // the event's code
  udCmdName undo;   // the undo record
  bool rasterOnly;  // only raster layers take the value
  bool repaints;    // the update rectangle gathers the changed layers
};

constexpr SLayersAttributeRow kLayersAttributeRows[] = {
    {eLayerValue::Opacity, 116, udcnComplexOpacity, false, true},
    {eLayerValue::MaskProtect, 117, udcnComplexMaskprotect, true, false},
    {eLayerValue::Lock, 120, udcnComplexLockLayers, false, false},
    {eLayerValue::Clipping, 118, udcnComplexClippingLayers, false, true},
};

const SLayersAttributeRow& layersAttributeRow(eLayerValue a) {
  return kLayersAttributeRows[static_cast<int>(a)];
}

}  // namespace

bool TPaper::isLayerIndexListValid(const std::vector<Integer>& AIndexList) const {
  std::vector<Byte> seen(std::size_t(std::max(getLayerCount(), 0)), 0);
  for (const Integer i : AIndexList) {
    if (!isIndexValid(i) || seen[std::size_t(i)] != 0) return false;
    seen[std::size_t(i)] = 1;
  }
  return true;
}

void TPaper::widenUpdateRect(Integer AIndex, bool& AFound) {
  sRect r;
  if (!calcLayerRect(AIndex, &r, false)) return;
  if (AFound) {
    unionRect(FLastUpdateRect, r);
  } else {
    FLastUpdateRect = r;
    AFound = true;
  }
}

void TPaper::widenClipUpdateRect(Integer AIndex, bool& AFound) {
  // From the top entry clipped onto the layer down to the layer; a set counts by its end entry.
  for (Integer ofs = layerMngr->countClipMember(AIndex); ofs >= 0; --ofs) {
    const Integer k = AIndex + ofs;
    if (!isIndexValid(k)) continue;
    widenUpdateRect(k, AFound);
    if (getLayer(k)->LayerType() == ltSetEnd) {
      const Integer b = layerMngr->pairIndex(k);
      if (b >= 0 && b < k) ofs -= k - b;
    }
  }
}

bool TPaper::EventMultipleLayersAttribute(Integer AAttribute,
                                          const std::vector<Integer>& AIndexList, Byte AValue,
                                          bool AUndo) {
  const auto attribute = static_cast<eLayerValue>(AAttribute);
  const SLayersAttributeRow& row = layersAttributeRow(attribute);
  // A recorded list names each layer once, all of them present.
  if (!isLayerIndexListValid(AIndexList)) return false;
  const Integer n = getLayerCount();
  std::vector<Byte> listed(std::size_t(n), 0);
  for (const Integer i : AIndexList) listed[std::size_t(i)] = 1;
  auto previous = std::make_unique<TUndoByteList>();
  previous->reserve(std::size_t(n));
  bool found = false;
  const bool clipping = attribute == eLayerValue::Clipping;
  for (Integer i = 0; i < n; ++i) {
    CLayerData* ld = getLayer(i);
    previous->push_back(readLayerValue(ld, attribute));
    if (listed[std::size_t(i)] == 0 || (row.rasterOnly && ld->LayerType() != ltRaster)) continue;
    if (clipping && AValue != 0) widenClipUpdateRect(i, found);
    writeLayerValue(ld, attribute, AValue);
    if (attribute == eLayerValue::Opacity) widenUpdateRect(i, found);
  }
  // Switched off, the layers that were clipped on are gathered once every flag changed.
  if (clipping && AValue == 0)
    for (const Integer i : AIndexList) widenClipUpdateRect(i, found);
  bool ok = true;
  if (AUndo) {
    eventRecorder->pushEventLayersCmd(row.code, ActiveLayer(), AIndexList, AValue);
    const sRect& r = FLastUpdateRect;
    const sBox box = row.repaints ? sBox{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0} : sBox{};
    ok = pushUndo(TUndoObject::of(previous.get()), row.undo, ActiveLayer(), AValue, 0, 0, box,
                  TUndoObject());
    if (ok) previous.release();  // the record owns the list
  }
  return ok;
}

bool TPaper::ChangeLayersOpacity(Byte AOpacity, bool AUndo) {
  return EventMultipleLayersOpacity(FSelectedLayerIndexList, AOpacity, AUndo);
}

bool TPaper::ProtectLayers(bool AProtect, bool AUndo) {
  return EventMultipleLayersMaskProtect(FSelectedLayerIndexList, AProtect, AUndo);
}

bool TPaper::LockLayers(bool ALockState, bool AUndo) {
  return EventMultipleLayersLocked(FSelectedLayerIndexList, ALockState, AUndo);
}

bool TPaper::ChangeLayersClipping(bool AClipping, bool AUndo) {
  return EventMultipleLayersClipping(FSelectedLayerIndexList, AClipping, AUndo);
}

bool TPaper::EventMultipleLayersOpacity(const std::vector<Integer>& AIndexList, Byte AOpacity,
                                        bool AUndo) {
  return EventMultipleLayersAttribute(int(eLayerValue::Opacity), AIndexList, AOpacity, AUndo);
}

bool TPaper::EventMultipleLayersMaskProtect(const std::vector<Integer>& AIndexList, bool AProtect,
                                            bool AUndo) {
  bool ok = false;
  try {
    ok = EventMultipleLayersAttribute(int(eLayerValue::MaskProtect), AIndexList, AProtect ? 1 : 0,
                                      AUndo);
  } catch (...) {
    syncStrokeMaskProtection();
    throw;
  }
  syncStrokeMaskProtection();
  return ok;
}

bool TPaper::EventMultipleLayersLocked(const std::vector<Integer>& AIndexList, bool ALock,
                                       bool AUndo) {
  return EventMultipleLayersAttribute(int(eLayerValue::Lock), AIndexList, ALock ? 1 : 0, AUndo);
}

bool TPaper::EventMultipleLayersClipping(const std::vector<Integer>& AIndexList, bool AClipping,
                                         bool AUndo) {
  return EventMultipleLayersAttribute(int(eLayerValue::Clipping), AIndexList, AClipping ? 1 : 0,
                                      AUndo);
}

void TPaper::syncStrokeMaskProtection() {
  if (TStroke* s = getActiveStroke()) {
    const CLayerData* act = getLayer(ActiveLayer());
    s->switchMaskProtection(act != nullptr && act->MaskProtected(), true);
  }
}

}  // namespace vg
