// Layer masks as commands of the document: an empty mask, one from the layer's transparency (a
// set's from its members') or from a saved selection, deleting, merging into the alpha,
// moving, linking and switching. A set's mask lives on its end entry; the begin entry is never
// named by these commands.
//
// A recorded command pushes its undo record and then writes its event; when either fails the
// layer (and a selection it used) is put back as it was, the record popped without freeing what
// it held, and the command answers false.
#include <algorithm>
#include <limits>

#include "document/paper.h"
#include "document/undoData.h"
#include "layers/maskData.h"

namespace vg {

namespace {

// Size callback for the undo object of a merged-away layer, see EventLayerMaskMerge. The cast is
// unchecked, so it must only be paired with a pointer to a CLayerData.
std::uint64_t maskLayerBytes(const void* p) {
  return static_cast<const CLayerData*>(p)->calcMemSize();
}

// The mask record's plain fields, kept so that a mask made and dropped again leaves them alone.
struct SMaskFields {
  TPoint viewPos;
  bool enabled = false, link = false;
  Byte def = 0;
  explicit SMaskFields(const TLayerMaskData& m)
      : viewPos(m.ViewPos), enabled(m.Enabled), link(m.Link), def(m.DefaultValue) {}
  // Every caller runs this after DeleteLayerMask, so that it overwrites whatever making or
  // dropping the mask left in these fields.
  void restore(TLayerMaskData& m) const {
    m.ViewPos = viewPos;
    m.Enabled = enabled;
    m.Link = link;
    m.DefaultValue = def;
  }
};

// Tells whether a 64-bit sum can be narrowed to Integer without loss. The sum has to be formed in
// Int64 first, as a wrapped 32-bit one would pass.
bool maskCoordFits(Int64 v) {
  return v >= std::numeric_limits<Integer>::min() && v <= std::numeric_limits<Integer>::max();
}

}  // namespace

// The paper area a new mask's command reports and records. A text layer gives its box turned from
// size into edges: x 10, w 30 becomes x0 10, x1 40. Raster layers and set ends are measured, and a
// missing layer, an empty measurement or another type gives an empty rect.
sRect TPaper::maskCommandRect(Integer AIndex) {
  const CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return {};
  switch (ld->LayerType()) {
    case ltText: {
      const sBox b = ld->textBox();
      return {b.x, b.y, b.x + b.w, b.y + b.h};
    }
    case ltRaster:
    case ltSetEnd: {
      sRect r;
      return calcLayerRect(AIndex, &r) ? r : sRect{};
    }
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------------------
// Creating

bool TPaper::EventLayerMaskCreate(Integer ALayerIndex, TLayerMaskCreateType AType, bool AUndo) {
  // Cleared first, so that a refused command does not leave the previous command's area behind.
  FLastUpdateRect = sRect{};
  CLayerData* ld = getLayer(ALayerIndex);
  // A layer keeps one mask; a set's is its end entry's.
  if (ld == nullptr || ld->HasLayerMask() || ld->LayerType() == ltSetBegin) return false;
  const sRect rect = maskCommandRect(ALayerIndex);
  FLastUpdateRect = rect;
  // Read before the mask is made; the record exists even while the layer has no mask.
  const SMaskFields fields(*ld->LayerMaskData());
  if (!ld->CreateLayerMask(AType)) return false;
  if (AUndo &&
      !recordNewMask(ALayerIndex, rect, &IPaperRecorder::pushEventLayerMaskCreate, Byte(AType))) {
    ld->DeleteLayerMask();
    fields.restore(*ld->LayerMaskData());
    return false;
  }
  // The flow image hears of the mask only once nothing can fail any more, so the rollback above
  // need not touch it.
  FFlowImage->SetAlphaFlow(ALayerIndex, ld->LayerMask());
  return true;
}

// Shared by the creators that differ only in their event, which comes as a pointer to a recorder
// method. On failure it restores the edit mode and the undo stack but leaves the mask on the
// layer; the caller has to take that off. Unrecorded creation skips this and so keeps the current
// edit mode.
bool TPaper::recordNewMask(Integer AIndex, const sRect& ARect,
                           bool (IPaperRecorder::*AEvent)(Integer, Byte), Byte AType) {
  const TEditMode was = FEditMode;
  SetEditMode(emLayerMask);
  bool ok = pushUndo(TUndoObject(), udcnComplexAddLayerMask, AIndex, AIndex, 0, 0, rectToBox(ARect),
                     TUndoObject(), emLayerImage, emLayerMask);
  // The event is written only when the undo record is in, so a failed push leaves no event without
  // its record.
  if (ok && !(eventRecorder.get()->*AEvent)(AIndex, AType)) {
    popUndoKeepingObjects();
    ok = false;
  }
  if (!ok) SetEditMode(was);
  return ok;
}

bool TPaper::EventLayerMaskCreateFromTransparency(Integer ALayerIndex, bool AUndo) {
  CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || ld->HasLayerMask() || ld->LayerType() == ltSetBegin) return false;
  const sRect rect = maskCommandRect(ALayerIndex);
  FLastUpdateRect = rect;
  const SMaskFields fields(*ld->LayerMaskData());
  bool made = false;
  if (ld->LayerType() == ltSetEnd) {
    const Integer b = setBeginIndex(ALayerIndex);
    if (b < 0) return false;
    // The members' alpha united over the set's area widened to the whole paper.
    sRect area = sizeToRect(m_paperSize);
    // An empty rect is kept out of the union, because its coordinates could still stretch the
    // area.
    if (rect.x1 > rect.x0 && rect.y1 > rect.y0) unionRectRaw(area, rect);
    TChannel acc;
    if (!acc.Resize(area.x1 - area.x0, area.y1 - area.y0)) return false;
    // Takes paper coordinates and ignores points outside the area. Alphas unite as c + v - c * v /
    // 255: 128 over 128 gives 256 - 64 = 192, and 255 with anything stays 255, so the result
    // always fits a byte.
    auto unite = [&](Integer x, Integer y, Cardinal v) {
      const Integer cx = x - area.x0, cy = y - area.y0;
      if (v == 0 || !acc.inside(cx, cy)) return;
      PByte p = acc.at(cx, cy);
      const Cardinal c = *p;
      *p = static_cast<Byte>(c + v - c * v / 255);
    };
    Integer i = b + 1;
    // Walks the entries strictly between the set's begin and end. A layer at 5 with two clipped
    // members continues at 8. A nested set's begin entry advances by one, so its members are
    // united one by one like direct ones.
    while (i < ALayerIndex) {
      const CLayerData* m = getLayer(i);
      const eLayerType t = m->LayerType();
      if (t == ltRaster) {
        sRect used;
        if (calcLayerRect(i, &used)) {
          // The rect is in paper coordinates; adding the view position turns it into image
          // coordinates. The alpha is taken as stored, not weighed by the member's opacity.
          const TPoint vp = m->ViewPos();
          for (Integer y = used.y0; y < used.y1; ++y)
            for (Integer x = used.x0; x < used.x1; ++x)
              unite(x, y, m->Image()->getColor(x + vp.x, y + vp.y) >> 24);
        }
      } else if (t == ltText) {
        // A text layer may have no image yet and then adds nothing. Its image starts at the text
        // box's corner, with no view position involved.
        if (const TMTC* img = m->TextImages(0); img != nullptr) {
          const sBox tb = m->textBox();
          for (Integer y = 0; y < img->Height(); ++y)
            for (Integer x = 0; x < img->Width(); ++x)
              unite(tb.x + x, tb.y + y, img->getColor(x, y) >> 24);
        }
      }
      // What is clipped onto a layer or a nested set adds nothing.
      if (t == ltRaster || t == ltText || t == ltSetEnd)
        i += layerMngr->countClipMember(i) + 1;
      else
        ++i;
    }
    // The accumulated channel starts at the area's corner, not at the paper's, so that corner goes
    // along as the mask's place.
    made = ld->CreateLayerMask(&acc, area.x0, area.y0, 0);
  } else {
    made = ld->CreateLayerMaskFromTransparency();
  }
  if (!made) return false;
  if (AUndo && !recordNewMask(ALayerIndex, rect,
                              &IPaperRecorder::pushEventLayerMaskCreateFromTransparency, 0)) {
    ld->DeleteLayerMask();
    fields.restore(*ld->LayerMaskData());
    return false;
  }
  FFlowImage->SetAlphaFlow(ALayerIndex, ld->LayerMask());
  return true;
}

bool TPaper::EventLayerMaskCreateFromSelection(Integer ALayerIndex, Integer AMaskIndex,
                                               TLayerMaskCreateType AType, bool AUndo) {
  FLastUpdateRect = sRect{};
  CLayerData* ld = getLayer(ALayerIndex);
  const CMaskData* md = FMaskMngr->getMask(AMaskIndex);
  if (ld == nullptr || ld->HasLayerMask() || ld->LayerType() == ltSetBegin || md == nullptr ||
      !md->hasMask())
    return false;
  const sRect rect = maskCommandRect(ALayerIndex);
  FLastUpdateRect = rect;
  const SMaskFields fields(*ld->LayerMaskData());
  // The mask must be made before deleteMask below, which takes the selection behind md out of the
  // list.
  if (!ld->CreateLayerMask(md, AType)) return false;
  // The entry stays in the list, titled and empty.
  PMaskData old;
  // From here on old owns the selection. Its entry keeps its index, which is why the rollback can
  // put it back at AMaskIndex.
  if (!FMaskMngr->deleteMask(AMaskIndex, old) || old == nullptr) {
    ld->DeleteLayerMask();
    fields.restore(*ld->LayerMaskData());
    return false;
  }
  // Without a record, old frees the selection when the method returns.
  if (AUndo) {
    const TEditMode was = FEditMode;
    SetEditMode(emLayerMask);
    bool ok =
        pushUndo(TUndoObject::of(old.get()), udcnComplexAddLayerMaskFromSelection, ALayerIndex,
                 AMaskIndex, 0, 0, rectToBox(rect), TUndoObject(), emLayerImage, emLayerMask);
    if (ok && !eventRecorder->pushEventLayerMaskCreateFromSelection(ALayerIndex, AMaskIndex,
                                                                    Byte(AType))) {
      // The record must not free the selection: old still owns it and hands it back to the list
      // just below.
      popUndoKeepingObjects();
      ok = false;
    }
    if (!ok) {
      // The selection comes back whole; the empty stand-in goes.
      FMaskMngr->replaceAt(AMaskIndex, std::move(old));
      ld->DeleteLayerMask();
      fields.restore(*ld->LayerMaskData());
      SetEditMode(was);
      return false;
    }
    // Both steps succeeded, so the undo record owns the selection now; keeping it here would free
    // it twice.
    old.release();
  }
  FFlowImage->SetAlphaFlow(ALayerIndex, ld->LayerMask());
  return true;
}

// ---------------------------------------------------------------------------------------
// Deleting and merging

bool TPaper::EventLayerMaskDelete(Integer ALayerIndex, bool AUndo) {
  CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || ld->LayerType() == ltSetBegin || !ld->HasLayerMask()) return false;
  // Measured while the mask is still on the layer.
  FLastUpdateRect = usedRect(ALayerIndex);
  if (AUndo) {
    std::unique_ptr<TLayerMaskData> held;
    try {
      // The holder is allocated before the mask is detached, so running out of memory leaves the
      // layer untouched.
      held = std::make_unique<TLayerMaskData>();
    } catch (const std::bad_alloc&) {
      return false;
    }
    ld->DetachLayerMask(held.get());
    // FEditMode is recorded as it was; the switch to emLayerImage must stay after this call.
    bool ok =
        pushUndo(TUndoObject(), udcnComplexDeleteLayerMask, ALayerIndex, ALayerIndex, 0, 0,
                 rectToBox(FLastUpdateRect), TUndoObject::of(held.get()), FEditMode, emLayerImage);
    if (ok && !eventRecorder->pushEventLayerMaskDelete(ALayerIndex)) {
      popUndoKeepingObjects();
      ok = false;
    }
    if (!ok) {
      ld->AttachLayerMask(held.get());
      return false;
    }
    held.release();
  } else {
    ld->DeleteLayerMask();
  }
  SetEditMode(emLayerImage);
  return true;
}

bool TPaper::EventLayerMaskMerge(Integer ALayerIndex, bool AUndo) {
  CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || !ld->HasLayerMask() || ld->LayerType() != ltRaster) return false;
  // The merged layer is built completely beside the old one, levels and preview included, so a
  // failure up to the swap leaves the list as it was.
  std::unique_ptr<CLayerData> merged;
  try {
    merged = std::make_unique<CLayerData>(ALayerIndex, false);
    if (!merged->CreateLayerApplyMask(ld)) return false;
    merged->updateMipmapCaches(true);
    merged->updatePreview();
  } catch (const std::bad_alloc&) {
    return false;
  }
  // After the swap ld points to the layer held by old, no longer to the one in the list. Without
  // AUndo that layer is freed on return.
  std::unique_ptr<CLayerData> old = layerMngr->__replaceLayerData(ALayerIndex, std::move(merged));
  bool ok = true;
  if (AUndo) {
    ok = pushUndo(TUndoObject::of(old.get(), &maskLayerBytes), udcnComplexMergeLayerMask,
                  ALayerIndex, ALayerIndex, 0, 0, sBox{}, TUndoObject(), FEditMode, emLayerImage);
    if (ok && !eventRecorder->pushEventLayerMaskMerge(ALayerIndex)) {
      popUndoKeepingObjects();
      ok = false;
    }
    if (ok) {
      old.release();
    } else {
      layerMngr->__replaceLayerData(ALayerIndex, std::move(old));
    }
  }
  FLastUpdateRect = sRect{};
  if (!ok) return false;
  SetEditMode(emLayerImage);
  // Set for the active layer, which need not be ALayerIndex, and after the swap, so that it finds
  // the new layer object.
  SetFlow(FFlowImage.get(), ActiveLayer(), true);
  return true;
}

// ---------------------------------------------------------------------------------------
// Moving, linking, switching

bool TPaper::EventLayerMaskMove(Integer ALayerIndex, Integer ADX, Integer ADY, bool AMoveSelect,
                                bool AUndo) {
  CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || ld->LayerType() == ltSetBegin || !ld->HasLayerMask()) return false;
  // The view position is the paper's origin in mask coordinates, so moving the mask right by ADX
  // lowers it: 10 moved by 4 becomes 6.
  const TPoint vp = ld->MaskViewPos();
  const CBlockVCH* mask = ld->LayerMask();
  // Positions past 32 bits are refused before anything moves.
  const Int64 nx = Int64(vp.x) - ADX, ny = Int64(vp.y) - ADY;
  // Both the new position and the mask's far edges on the paper, -nx + width and -ny + height,
  // must fit.
  if (!maskCoordFits(nx) || !maskCoordFits(ny) || !maskCoordFits(-nx + mask->Width()) ||
      !maskCoordFits(-ny + mask->Height()))
    return false;
  const TPoint nv{Integer(nx), Integer(ny)};
  // A mask that still covers the paper only shifts; one that would not is made anew around the
  // paper, which must stay a size a mask can have.
  const bool shift = nv.x >= 0 && nv.y >= 0 && Int64(nv.x) + m_paperSize.x <= mask->Width() &&
                     Int64(nv.y) + m_paperSize.y <= mask->Height();
  // The new size spans paper and moved mask together. With a paper 100 wide, a mask 120 wide and
  // view position 10, ADX 10 gives 0 and still shifts; ADX 11 gives -1, and the remade mask is
  // max(100, 121) - min(0, 1) = 121 wide.
  if (!shift) {
    const Int64 w = std::max<Int64>(m_paperSize.x, -nx + mask->Width()) - std::min<Int64>(0, -nx);
    const Int64 h = std::max<Int64>(m_paperSize.y, -ny + mask->Height()) - std::min<Int64>(0, -ny);
    if (w > kMaxLayerSide || h > kMaxLayerSide) return false;
  }
  CMaskData* sel = FMaskMngr->getActiveMask();
  const bool moveSel = AMoveSelect && sel != nullptr && sel->hasMask();
  if (moveSel) {
    const TPoint sv = sel->viewPos();
    if (!maskCoordFits(Int64(sv.x) - ADX) || !maskCoordFits(Int64(sv.y) - ADY)) return false;
    // The selection moves before the mask does, so each later failure has to add ADX and ADY back.
    sel->setViewPos({sv.x - ADX, sv.y - ADY});
  }
  sRect rect{};
  // The area to update covers the mask's old and new places, cut to the paper; it is empty when
  // neither touches the paper.
  if (calcLayerMaskRect(ALayerIndex, &rect)) {
    sRect moved{rect.x0 + ADX, rect.y0 + ADY, rect.x1 + ADX, rect.y1 + ADY};
    unionRect(rect, moved);
    if (!clipRectToSize(rect, m_paperSize)) rect = sRect{};
  } else {
    rect = sRect{};
  }
  FLastUpdateRect = rect;
  const Integer selIndex = FMaskMngr->getCurIndex();
  std::unique_ptr<TLayerMaskData> held;
  if (shift) {
    // No pixels are copied on this path, and held stays null, which the record and the rollback
    // below use to tell the two paths apart.
    ld->setMaskViewPos(nv);
    ld->UpdateMaskPreview();
  } else {
    held = std::make_unique<TLayerMaskData>();
    ld->DetachLayerMask(held.get());
    if (!ld->CreateLayerMask(held.get(), ADX, ADY)) {
      // Without memory for the moved copy the mask stays where it was.
      ld->DeleteLayerMask();
      ld->AttachLayerMask(held.get());
      if (moveSel) sel->setViewPos({sel->viewPos().x + ADX, sel->viewPos().y + ADY});
      return false;
    }
  }
  if (AUndo) {
    // The index slot carries the selection's index; the layer itself goes in as the first object.
    // AMoveSelect is recorded as asked for, even when there was no selection to move.
    bool ok = pushUndo(TUndoObject::of(ld),
                       shift ? udcnComplexParallelMoveLayerMask : udcnComplexMoveLayerMask,
                       selIndex, ADX, ADY, AMoveSelect ? 1 : 0, rectToBox(rect),
                       held != nullptr ? TUndoObject::of(held.get()) : TUndoObject(), -1, -1);
    if (ok &&
        !eventRecorder->pushEventLayerMaskMove(ALayerIndex, selIndex, ADX, ADY, AMoveSelect)) {
      popUndoKeepingObjects();
      ok = false;
    }
    if (!ok) {
      // A remade mask is dropped for the held original; a shifted one only gets its old view
      // position back.
      if (held != nullptr) {
        ld->DeleteLayerMask();
        ld->AttachLayerMask(held.get());
      } else {
        ld->setMaskViewPos(vp);
        ld->UpdateMaskPreview();
      }
      if (moveSel) sel->setViewPos({sel->viewPos().x + ADX, sel->viewPos().y + ADY});
      return false;
    }
    // The original mask now belongs to the undo record; after a plain shift held is null and this
    // does nothing.
    held.release();
  }
  if (moveSel) FMaskMngr->updatePreview();
  FFlowImage->SetAlphaFlow(ALayerIndex, ld->LayerMask());
  return true;
}

bool TPaper::EventLayerMaskLink(Integer ALayerIndex, bool ALink, bool AUndo) {
  CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr) return false;
  if (AUndo) {
    // Recorded while the layer still has its old link state, so a failure here has nothing to put
    // back. A layer without a mask is accepted too.
    if (!pushUndo(ld, 0, 0, udcnValueLayerLinkMask)) return false;
    if (!eventRecorder->pushEventLayerMaskLink(ALayerIndex, ALink)) {
      popUndoKeepingObjects();
      return false;
    }
  }
  ld->setLinkMask(ALink);
  return true;
}

bool TPaper::EventLayerMaskEnable(Integer ALayerIndex, bool AEnable, bool AUndo) {
  CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || ld->LayerType() == ltSetBegin || !ld->HasLayerMask()) return false;
  const bool was = ld->EnabledLayerMask();
  // Switched before the area is measured and the record pushed, hence the way back through was
  // when recording fails.
  ld->SetLayerMaskEnabled(AEnable);
  FLastUpdateRect = usedRect(ALayerIndex);
  if (!AUndo) return true;
  bool ok = pushUndo(TUndoObject(), udcnComplexSwitchLayerMaskEnabled, ALayerIndex, ALayerIndex, 0,
                     0, rectToBox(FLastUpdateRect), TUndoObject(), -1, -1);
  if (ok && !eventRecorder->pushEventLayerMaskEnable(ALayerIndex, AEnable)) {
    popUndoKeepingObjects();
    ok = false;
  }
  if (!ok) ld->SetLayerMaskEnabled(was);
  return ok;
}

}  // namespace vg
