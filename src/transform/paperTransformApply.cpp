// The recorded free transforms: the layers and the selection a transform changes are rebuilt
// as new objects through the transform object's renderers, swapped into the lists in one step
// once every one of them stands, then the event is recorded and the undo step pushed (the
// replaced objects go with it; a replay frees them).
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/exUtils.h"
#include "core/channel.h"
#include "document/paper.h"
#include "document/paperTransformOps.h"
#include "document/paperWaitCursor.h"
#include "layers/maskData.h"
#include "transform/paperTransform.h"
#include "transform/paperTransformDetail.h"
#include "transform/selectTransform.h"

namespace vg {

using namespace transformDetail;

namespace {

// Control points beyond this distance from the origin are refused: no destination they make
// could stay within the largest layer side.
constexpr Single kPointLimit = 1.0e6f;

// The arguments of one recorded operation. makeArgs fills them by position, so the order of the
// fields must match its list. The points are borrowed and have to stay alive until applyTransform
// returns, since the recorder reads them after the commit.
struct TApplyArgs {
  Byte method = 0;
  const TPointF* points = nullptr;
  Integer count = 0;
  bool simple = false;
  Byte target = 0;
  Byte mapping = 0;
  Integer perspective = 0;
  Integer version = 0;
  bool undo = false;
};

// Enumerations, the perspective ratio, at least the four corners, finite points. The nearest
// mapping is never recorded (applies are anisotropic) and its per-pixel records are not what
// the apply renderers read: refused like an unknown mapping.
bool argsValid(const TApplyArgs& a) {
  // The bytes are cast to enumerations further on, so they are held to their ranges here, before
  // anything in the document is touched. The perspective limit of 100 also makes the later casts
  // to Word and Byte lossless.
  if (a.method >= kTransformMethodCount || a.target >= kTransformTargetCount ||
      a.mapping >= kMappingMethodCount || a.mapping == mmNearestNeighbor || a.perspective < 0 ||
      a.perspective > 100 || a.count < 4 || a.points == nullptr)
    return false;
  for (Integer k = 0; k < std::min(a.count, kPointCount); ++k) {
    const TPointF p = a.points[k];
    // The finite test cannot be folded into the limit: a NaN compares false with kPointLimit and
    // would pass.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kPointLimit ||
        std::fabs(p.y) > kPointLimit)
      return false;
  }
  return true;
}

// What a transform rebuilds: per layer index the new entry (nil where the entry stays) and the
// new selection; after commit() they hold the replaced objects.
struct TRebuild {
  // The position in the list is the layer index, so the list is sized to the layer count before it
  // is filled, and commit skips the null slots.
  CLayerMngr::TLayerList layers;
  PMaskData selection;
  bool anyLayer = false;
};

// The refresh rectangle packed as the undo record carries it.
Int64 packCorner(Integer x, Integer y) {
  // x goes to the low 16 bits and y to the high 16: (3, 2) gives 0x00020003, or 131075. The value
  // passes through a signed 32-bit integer, so a y of 32768 or more makes the result negative.
  const std::uint32_t v = (std::uint32_t(x) & 0xFFFFu) | ((std::uint32_t(y) & 0xFFFFu) << 16);
  return static_cast<Int64>(static_cast<std::int32_t>(v));
}

sRect paperRect(const TPaper& APaper) {
  const sSize s = APaper.PaperSize();
  return {0, 0, s.x, s.y};
}

// A destination area whose sides stay within the largest layer side.
void checkArea(const sRect& D) {
  // The sides are computed in 64 bits, because the difference of two far-apart 32-bit coordinates
  // could overflow. The exception ends in applyTransform's catch, which turns it into a refused
  // transform.
  const Int64 w = Int64{D.x1} - D.x0, h = Int64{D.y1} - D.y0;
  if (w <= 0 || h <= 0 || w > kMaxLayerSide || h > kMaxLayerSide) throw std::length_error("area");
}

// The area's size with its origin at zero; the paper position travels separately as the offset S.
// {-5, 0, 95, 60} becomes {0, 0, 100, 60}, with S = (-5, 0).
sBox areaBox(const sRect& D) { return {0, 0, D.x1 - D.x0, D.y1 - D.y0}; }

// How a layer's linked mask is made: mapped whole, mapped where the selection applies, or taken
// over as it is. An unlinked mask is taken over in all three cases.
enum eMaskRender : Byte { mrTransform, mrWithSelection, mrCopy };

// Builds the replacements and swaps them in. The builders put nothing into the document's lists
// and report a failed allocation or a bad area by throwing, so an object they return is complete.
// Only commit changes the lists, and it needs nothing from the building phase except the TRebuild,
// which is why a second instance can run it.
class TApplier {
 public:
  TApplier(TPaper& APaper, TSelectTransform& ATransform)
      : paper_(APaper), t_(ATransform), lm_(*APaper.__getLayerMngr()) {
    const sSize preview = lm_.PreviewSize();
    previewMax_ = std::max(preview.x, preview.y);
  }

  // A layer rebuilt over D: its image through the image renderer, its layer mask by mode.
  std::unique_ptr<CLayerData> layer(CLayerData* L, const sRect& D, bool withSelection,
                                    eMaskRender AMask) {
    // The area is checked before the first allocation, so an oversized destination costs nothing.
    checkArea(D);
    const sBox box = areaBox(D);
    const TPoint S{D.x0, D.y0};
    auto n = std::make_unique<CLayerData>(L->getIndex(), false);
    if (!n->createLayer(box.w, box.h, previewMax_, L->mode(), ltRaster)) throw std::bad_alloc();
    n->setViewSize(paper_.PaperSize());
    n->copyAttr(L, true);
    // Set after copyAttr so that this position is the one that remains. It is the negated corner:
    // with D.x0 = -20 the view position is 20, and paper column 0 lies in image column 20.
    n->setViewPos({-S.x, -S.y});
    TMTC image(box.w, box.h);
    if (!image.isEnable()) throw std::bad_alloc();
    // Pixels the renderer does not write stay clear instead of holding whatever the buffer started
    // with.
    image.PixelFill(kClearPixel);
    if (withSelection)
      t_.CopyTransformImageWithSelection(&image, L, &box, S.x, S.y, 0);
    else
      t_.CopyTransformImage(&image, L, &box, S.x, S.y, 0);
    if (!n->Image()->bltFrom(&image, 0, 0, 255)) throw std::bad_alloc();
    n->Image()->shrinkMemory(false);
    // The reduced levels and the preview derive from the layer's image, so they are made after the
    // rendered pixels have been copied in.
    n->updateMipmapCaches(true);
    n->updatePreview();
    if (L->HasLayerMask()) {
      // A linked mask goes through the same mapping and area as the image. Otherwise the old mask
      // data is copied unchanged.
      if (L->LinkMask() && AMask != mrCopy) {
        remakeMask(*n, L, box, S, AMask == mrWithSelection);
        n->setLinkMask(true);
      } else if (!n->CreateLayerMask(L->LayerMaskData(), 0, 0)) {
        throw std::bad_alloc();
      }
    }
    return n;
  }

  // A full copy of the entry whose layer mask is made again through the mask renderer.
  std::unique_ptr<CLayerData> maskEntry(CLayerData* E, const sRect& D, bool withSelection) {
    checkArea(D);
    const sBox box = areaBox(D);
    auto n = std::make_unique<CLayerData>(E->getIndex(), false);
    if (!n->createLayer(E)) throw std::bad_alloc();
    n->setViewSize(paper_.PaperSize());
    // The copy brought the old mask along; it is dropped and the new one rendered from E, which
    // still holds the original.
    n->DeleteLayerMask();
    remakeMask(*n, E, box, {D.x0, D.y0}, withSelection);
    n->setLinkMask(E->LinkMask());
    return n;
  }

  // The selection mapped over D = T joined with the paper.
  PMaskData selection(const sRect& T, bool redrawPreview) {
    // Joining with the paper keeps the whole paper covered by the new selection. T = {-10, 20, 50,
    // 80} on a 100 x 100 paper gives D = {-10, 0, 100, 100}, a mask of 110 x 100 with view
    // position (10, 0).
    sRect D = T;
    unionRect(D, paperRect(paper_));
    checkArea(D);
    const sBox box = areaBox(D);
    CMaskMngr* mm = paper_.__getMaskMngr();
    TChannel ch(box.w, box.h);
    if (!ch.isEnable()) throw std::bad_alloc();
    ch.PixelFill(0);
    auto m = std::make_unique<CMaskData>(mm->getCurIndex(), box.w, box.h);
    if (m->Image() == nullptr) throw std::bad_alloc();
    // This renderer gets its box in paper coordinates, unlike the image and mask renderers, whose
    // box starts at zero.
    const sBox at{D.x0, D.y0, box.w, box.h};
    t_.CopyTransformSelection(&ch, &at, D.x0, D.y0, 0);
    if (!m->Image()->copy(&ch, 0, 0)) throw std::bad_alloc();
    m->setViewPos({-D.x0, -D.y0});
    m->updateMipmap();
    // applyTransform asks for the preview when the selection alone is transformed and leaves it
    // out when layers change too.
    if (redrawPreview) {
      const sSize s = paper_.PaperSize();
      m->updatePreview(s.x, s.y);
    }
    return m;
  }

  // Swaps every rebuilt object in; afterwards AWork holds the replaced ones.
  void commit(TRebuild& AWork) {
    // Held over the whole swap, so that a thread taking the same lock sees either the old set of
    // objects or the new one, not a mixture.
    std::lock_guard<std::recursive_mutex> lock(paper_.CompositeLock());
    // Each replaced layer comes back into the slot its successor left, which turns the list of new
    // layers into the undo list without a second container.
    for (std::size_t i = 0; i < AWork.layers.size(); ++i)
      if (AWork.layers[i] != nullptr)
        AWork.layers[i] = lm_.__replaceLayerData(Integer(i), std::move(AWork.layers[i]));
    if (AWork.selection != nullptr) {
      CMaskMngr* mm = paper_.__getMaskMngr();
      // The new mask is about to be moved into the manager and the pointer overwritten by the old
      // one, so its address is kept for the caption.
      CMaskData* now = AWork.selection.get();
      AWork.selection = mm->replaceAt(mm->getCurIndex(), std::move(AWork.selection));
      if (AWork.selection != nullptr) {
        // The replaced selection lies where it was when the transform began.
        if (const CMaskData* base = t_.baseMask()) AWork.selection->setViewPos(base->viewPos());
        // The rebuilt mask was made without a caption and takes over that of the mask it replaces.
        now->setCaption(AWork.selection->Caption());
      }
    }
  }

 private:
  void remakeMask(CLayerData& n, CLayerData* L, const sBox& box, TPoint S, bool withSelection) {
    TChannel ch(box.w, box.h);
    if (!ch.isEnable()) throw std::bad_alloc();
    // The layer's default mask value fills the buffer and is also given to the new mask, so parts
    // the renderer leaves alone agree with the mask's own default.
    const Byte def = L->DefaultMaskValue();
    ch.PixelFill(def);
    if (withSelection)
      t_.CopyTransformMaskWithSelection(&ch, L, &box, S.x, S.y, 0);
    else
      t_.CopyTransformMask(&ch, L, &box, S.x, S.y, 0);
    if (!n.CreateLayerMask(&ch, 0, 0, def)) throw std::bad_alloc();
    n.SetLayerMaskEnabled(L->EnabledLayerMask());
    // The mask carries its own view position, which has to match that of the area it was rendered
    // over.
    n.setMaskViewPos({-S.x, -S.y});
  }

  TPaper& paper_;
  TSelectTransform& t_;
  CLayerMngr& lm_;
  Integer previewMax_ = 0;
};

std::uint64_t transformMaskBytes(const void* q) {
  return static_cast<const CMaskData*>(q)->calcMemSize();
}

// The mask leaves its owner here, so the undo object is the sole holder from now on. An empty mask
// gives an undo object around null, as happens when a transform changed layers but no selection.
TUndoObject selectionObject(PMaskData& AMask) {
  return TUndoObject::of(AMask.release(), &transformMaskBytes);
}

// Rectangle U: the transform's with the first top-left and bottom-right markers, on the paper.
sRect updateUnion(const TPaper& APaper, const TSelectTransform& t) {
  sRect T;
  t.calcTransformRect(T);
  const TPointF f0 = t.getFirstMarkerPoint(mtTopLeft), f1 = t.getFirstMarkerPoint(mtBottomRight);
  // Corners are widened outwards to whole pixels: a first top-left x of 10.3 counts as 10 and a
  // bottom-right x of 40.2 as 41.
  sRect U{std::min(T.x0, floorToInt(f0.x)), std::min(T.y0, floorToInt(f0.y)),
          std::max(T.x1, ceilToInt(f1.x)), std::max(T.y1, ceilToInt(f1.y))};
  // A transform wholly off the paper gives the zero rectangle.
  if (!intersectRect(U, paperRect(APaper))) U = {0, 0, 0, 0};
  return U;
}

// The forms differ in what they rebuild: the first also renews the masks of layer sets, the second
// leaves those alone, and the third works on an explicit index list and refuses the selection and
// layer-mask targets.
enum eApplyForm : Byte { afFreeTransform, afBefore6208, afSelectedLayers };

// The common frame of the three current operations.
bool applyTransform(TPaper& APaper, eApplyForm AForm, const TApplyArgs& a,
                    const std::vector<Integer>* AList) {
  // A refusal here leaves a running transform in place; doTransformEnd frees it afterwards.
  if (!argsValid(a)) return false;
  const Integer count = APaper.getLayerCount();
  if (AList != nullptr)
    for (const Integer i : *AList)
      if (i < 0 || i >= count) return false;
  // The start functions refuse while a transform is running, so a replay in that state returns
  // false without touching the running one.
  if (!a.undo) {
    // A replay starts the transform from the document's layer, selection and edit mode.
    bool started;
    if (AForm == afSelectedLayers)
      started = doSelectedLayersTransform(APaper, *AList, tmFreeTransform,
                                          static_cast<eMappingMethod>(a.mapping));
    else if (a.target == ttSelection)
      started = doSelectTransform(APaper, static_cast<eMappingMethod>(a.mapping));
    else
      started = doLayerTransform(APaper, tmFreeTransform, static_cast<eMappingMethod>(a.mapping));
    if (!started) return false;
    TSelectTransform* t = APaper.FreeTransformer();
    (void)t->setTransformMethod(a.method);
    // The recorded points replace the ones the start derived from the layer or selection. The
    // recorded version goes in as well, so that a replay uses the arithmetic of its time rather
    // than the newest.
    t->setTransformPoints(a.points, a.count);
    t->setPerspectiveRatio(static_cast<Word>(a.perspective));
    t->setTransformProcVersion(static_cast<Cardinal>(a.version));
  }
  TSelectTransform* t = APaper.FreeTransformer();
  // Reached with a.undo set when the caller has no running transform: nothing to apply.
  if (t == nullptr) return false;
  // The renderers read the snapped points; the several-layer form snaps too, so that it does
  // not depend on a preview having run.
  t->SnapViewPoints();

  bool result = false;
  {
    TPaperWaitCursor wait;
    const Integer active = APaper.ActiveLayer();
    CLayerData* act = APaper.getLayer(active);
    CMaskMngr* mm = APaper.__getMaskMngr();
    const Integer maskIndex = mm != nullptr ? mm->getCurIndex() : -1;
    const sRect P = paperRect(APaper);
    sRect T;
    t->calcTransformRect(T);
    const sRect I = act != nullptr && act->Image() != nullptr
                        ? sRect{0, 0, act->Image()->Width(), act->Image()->Height()}
                        : sRect{0, 0, 0, 0};
    TRebuild work;
    // The active image's own rectangle is the default; the branches that involve the selection or
    // several layers put the joined update rectangle in its place.
    sRect refresh = I;
    bool ok = act != nullptr;
    bool layerRecord = true;  // a layer-list record (else the selection's own record)
    // The group decides the event code given to the recorder: 4 leads to 80, which the plain image
    // target sets, and otherwise code is sent, 33.
    Byte group = 10, code = 33;
    const auto target = static_cast<eTransformTarget>(a.target);
    try {
      TApplier build(APaper, *t);
      // The slots start out null, meaning "entry stays"; the branches below fill those they
      // rebuild.
      work.layers.resize(std::size_t(count));
      CLayerMngr* lm = APaper.__getLayerMngr();
      const bool rebuildSets = AForm == afFreeTransform;
      // Without a list the layers that move together with the active one take part, so a replay
      // depends on the same active layer and the same grouping.
      const auto listed = [&](Integer i) {
        if (AList == nullptr) return lm->canMoveTogether(active, i);
        for (const Integer k : *AList)
          if (k == i) return true;
        return false;
      };
      // The area for transforms with a selection: the destination, the active layer's present
      // rectangle and the paper. Pixels outside the selection do not move, so the new image needs
      // room for them too.
      const auto joinMoved = [&](sRect D) {
        sRect r;
        if (APaper.calcMoveLayerRect(active, &r)) unionRect(D, r);
        unionRect(D, P);
        return D;
      };
      switch (target) {
        case ttLayerImage: {
          if (AForm == afSelectedLayers) refresh = updateUnion(APaper, *t);
          sRect D = T;
          unionRect(D, P);
          for (Integer i = 0; ok && i < count; ++i) {
            CLayerData* L = APaper.getLayer(i);
            if (L->LayerType() == ltRaster && listed(i)) {
              work.layers[std::size_t(i)] = build.layer(L, D, false, mrTransform);
            } else if (rebuildSets && L->LayerType() == ltSetEnd && L->HasLayerMask() &&
                       lm->canMoveMaskTogether(active, i)) {
              // The mask of a layer set has no image to travel with and is rebuilt as an entry of
              // its own; the line below then marks it linked whatever its earlier state.
              work.layers[std::size_t(i)] = build.maskEntry(L, D, false);
              work.layers[std::size_t(i)]->setLinkMask(true);
            }
          }
          if (AForm != afSelectedLayers) group = 4, code = 80;
          break;
        }
        case ttSelection:
          if (AForm == afSelectedLayers) {
            ok = false;
            break;
          }
          refresh = updateUnion(APaper, *t);
          work.selection = build.selection(T, true);
          // No layer changes here, so the undo step carries the old selection itself instead of a
          // layer list.
          layerRecord = false;
          break;
        case ttLayerImageWithSelection: {
          refresh = updateUnion(APaper, *t);
          work.selection = build.selection(T, false);
          const sRect D = joinMoved(T);
          for (Integer i = 0; i < count; ++i) {
            CLayerData* L = APaper.getLayer(i);
            if (L->LayerType() == ltRaster && listed(i)) {
              // Each layer gets its own area, since one of them may reach further than the active
              // one. With D = {0, 0, 100, 100} and a layer at {-30, 10, 60, 90}, Di is {-30, 0,
              // 100, 100}.
              sRect Di = D;
              sRect r;
              if (APaper.calcLayerRect(i, &r, false)) {
                Di = r;
                unionRect(Di, D);
              }
              work.layers[std::size_t(i)] =
                  build.layer(L, Di, true, AForm == afSelectedLayers ? mrCopy : mrWithSelection);
            } else if (rebuildSets && L->LayerType() == ltSetEnd && L->HasLayerMask() &&
                       lm->canMoveMaskTogether(active, i)) {
              work.layers[std::size_t(i)] = build.maskEntry(L, D, true);
            }
          }
          break;
        }
        case ttLayerMask:
        case ttLayerMaskWithSelection: {
          // These targets act on the active entry's mask alone, so there must be one, and a list
          // of layers makes no sense for them.
          if (AForm == afSelectedLayers || !act->HasLayerMask()) {
            ok = false;
            break;
          }
          const bool withSelection = target == ttLayerMaskWithSelection;
          if (withSelection) work.selection = build.selection(T, false);
          sRect D = T;
          unionRect(D, P);
          auto n = build.maskEntry(act, D, withSelection);
          n->SetLayerMaskEnabled(act->EnabledLayerMask());
          work.layers[std::size_t(active)] = std::move(n);
          break;
        }
      }
    } catch (...) {
      // Nothing was swapped in yet: the document is as it was.
      ok = false;
    }
    if (ok) {
      // Swapping starts after every replacement has been built. From here on work holds the
      // replaced objects: the undo step below takes them over, while on a replay they die with
      // work at the end of the block.
      TApplier(APaper, *t).commit(work);
      result = true;
      if (a.undo) {
        IPaperRecorder* rec = APaper.__getEventMngr();
        const Byte persp = static_cast<Byte>(a.perspective);
        const Byte ver = static_cast<Byte>(a.version);
        // Without a recorder the undo step is still pushed. The event stores the points as they
        // were passed in, not the snapped ones; a replay snaps them again.
        if (rec != nullptr) {
          if (AForm == afSelectedLayers)
            (void)rec->pushEventSelectedLayersTransform(active, *AList, a.method, a.simple,
                                                        a.target, a.mapping, persp, ver, a.points,
                                                        a.count);
          else
            (void)rec->pushEventFreeTransformEx(group == 4 ? 80 : code, active, a.method, a.simple,
                                                a.target, a.mapping, persp, ver, a.points, a.count);
        }
        const Int64 p2 = packCorner(refresh.x0, refresh.y0);
        const Int64 p3 = packCorner(refresh.x1, refresh.y1);
        if (layerRecord) {
          // The list stays owned here until pushUndo accepts it; if it returns false, release is
          // skipped and the list is freed at the end of the block. That answer also becomes the
          // result of the whole operation.
          auto list = std::make_unique<CLayerMngr::TLayerList>(std::move(work.layers));
          TUndoObject sel = selectionObject(work.selection);
          result = APaper.pushUndo(TUndoObject::of(list.get(), &layerListBytes),
                                   udcnComplexTransformLayer, active, maskIndex, p2, p3, sel);
          if (result) (void)list.release();
        } else {
          result = APaper.pushUndo(selectionObject(work.selection), udcnMaskTransform, active,
                                   maskIndex, p2, p3, TUndoObject());
        }
      }
    }
  }
  // This tail runs for failed builds as well. The rectangle must be read before freeRunning
  // deletes t, and the flow is set again after the running transform is gone.
  sRect all;
  t->getAllUpdateRect(all);
  APaper.SetLastUpdateRect(all);
  freeRunning(APaper);
  APaper.SetFlow(APaper.FlowImage(), APaper.ActiveLayer(), true);
  return result;
}

TApplyArgs makeArgs(Byte ATransformMethod, const TPointF* AControlPoints, Integer APointCount,
                    bool AIsSimple, Byte ATransformTarget, Byte AMappingType, Integer APerspective,
                    Integer AProcVersion, bool AUndo) {
  return {ATransformMethod, AControlPoints, APointCount,  AIsSimple, ATransformTarget,
          AMappingType,     APerspective,   AProcVersion, AUndo};
}

// The table behind IFreeTransformOperations: the document reaches the transform code through it.
// The methods hold no state and look up the running transform on every call, so one shared
// constant instance is enough.
class TFreeTransformOperations final : public IFreeTransformOperations {
 public:
  void releaseFreeTransformer(TSelectTransform* ATransformer) const override {
    delete ATransformer;
  }
  bool eventFreeTransformEx(TPaper& APaper, Byte ATransformMethod, const TPointF* AControlPoints,
                            Integer APointCount, bool AIsSimple, Byte ATransformTarget,
                            Byte AMappingType, Integer APerspective, Integer AProcVersion,
                            bool AUndo) const override {
    // The qualification is needed: inside the class the plain name would find this method and call
    // it again without end.
    return vg::eventFreeTransformEx(APaper, ATransformMethod, AControlPoints, APointCount,
                                    AIsSimple, ATransformTarget, AMappingType, APerspective,
                                    AProcVersion, AUndo);
  }
  bool eventSelectedLayersTransform(TPaper& APaper, const std::vector<Integer>& AIndexList,
                                    Byte ATransformMethod, const TPointF* AControlPoints,
                                    Integer APointCount, bool AIsSimple, Byte ATransformTarget,
                                    Byte AMappingType, Integer APerspective, Integer AProcVersion,
                                    bool AUndo) const override {
    return vg::eventSelectedLayersTransform(APaper, AIndexList, ATransformMethod, AControlPoints,
                                            APointCount, AIsSimple, ATransformTarget, AMappingType,
                                            APerspective, AProcVersion, AUndo);
  }
  bool eventFreeTransform(TPaper& APaper, TPointF ATopLeft, TPointF ATopRight, TPointF ABottomRight,
                          TPointF ABottomLeft, bool ASimple, Byte ACode) const override {
    return vg::eventFreeTransform(APaper, ATopLeft, ATopRight, ABottomRight, ABottomLeft, ASimple,
                                  ACode);
  }
  // Corner points that do not form a convex figure make this false even while an image is being
  // transformed. The first test guarantees a running transform for the second.
  bool drawsTransformedLayers(const TPaper& APaper) const override {
    return isTransformImage(APaper) && APaper.FreeTransformer()->transformPointsIsConvex();
  }
  bool movesLayerMaskOnly(const TPaper& APaper) const override {
    const TSelectTransform* t = APaper.FreeTransformer();
    return t != nullptr && (t->Target() == ttLayerMask || t->Target() == ttLayerMaskWithSelection);
  }
  // The four drawing calls leave the destination untouched when no transform is running.
  void BltTransformImage(const TPaper& APaper, TMTC* ADst, CLayerData* ALayer, TPoint ADstPos,
                         const sBox& ABox, Integer ALevel) const override {
    if (TSelectTransform* t = APaper.FreeTransformer())
      t->BltTransformImage(ADst, ALayer, &ADstPos, &ABox, ALevel, 255);
  }
  void MixTransformImage(const TPaper& APaper, TMTC* ADst, CLayerData* ALayer, TPoint ADstPos,
                         const sBox& ABox, Integer ALevel) const override {
    if (TSelectTransform* t = APaper.FreeTransformer())
      t->MixTransformImage(ADst, ALayer, &ADstPos, &ABox, ALevel, APaper.LayerBindVersion(), 255);
  }
  void CopyTransformImage(const TPaper& APaper, TMTC* ADst, CLayerData* ALayer, TPoint ADstPos,
                          const sBox& ABox, Integer ALevel) const override {
    if (TSelectTransform* t = APaper.FreeTransformer())
      t->CopyTransformImage(ADst, ALayer, &ADstPos, &ABox, ALevel, 255);
  }
  void BlendTransformMask(const TPaper& APaper, TMTC* ADst, const TMTC* ASrc, CLayerData* ALayer,
                          TPoint ADstPos, const sBox& ABox, Integer ALevel) const override {
    if (TSelectTransform* t = APaper.FreeTransformer())
      t->BlendTransformMask(ADst, ASrc, ALayer, &ADstPos, &ABox, ALevel, 255);
  }
};

}  // namespace

bool eventFreeTransformEx(TPaper& APaper, Byte ATransformMethod, const TPointF* AControlPoints,
                          Integer APointCount, bool AIsSimple, Byte ATransformTarget,
                          Byte AMappingType, Integer APerspective, Integer AProcVersion,
                          bool AUndo) {
  // The limit belongs to the older form: 0xB0000 still goes there, 0xB0001 uses the current one.
  if (APaper.LayerBindVersion() <= 0xB0000)
    return eventFreeTransformExBefore6208(APaper, ATransformMethod, AControlPoints, APointCount,
                                          AIsSimple, ATransformTarget, AMappingType, APerspective,
                                          AProcVersion, AUndo);
  return applyTransform(APaper, afFreeTransform,
                        makeArgs(ATransformMethod, AControlPoints, APointCount, AIsSimple,
                                 ATransformTarget, AMappingType, APerspective, AProcVersion, AUndo),
                        nullptr);
}

bool eventFreeTransformExBefore6208(TPaper& APaper, Byte ATransformMethod,
                                    const TPointF* AControlPoints, Integer APointCount,
                                    bool AIsSimple, Byte ATransformTarget, Byte AMappingType,
                                    Integer APerspective, Integer AProcVersion, bool AUndo) {
  return applyTransform(APaper, afBefore6208,
                        makeArgs(ATransformMethod, AControlPoints, APointCount, AIsSimple,
                                 ATransformTarget, AMappingType, APerspective, AProcVersion, AUndo),
                        nullptr);
}

bool eventSelectedLayersTransform(TPaper& APaper, const std::vector<Integer>& AIndexList,
                                  Byte ATransformMethod, const TPointF* AControlPoints,
                                  Integer APointCount, bool AIsSimple, Byte ATransformTarget,
                                  Byte AMappingType, Integer APerspective, Integer AProcVersion,
                                  bool AUndo) {
  // Refused before applyTransform can start a transform for it.
  if (ATransformTarget == ttSelection) return false;
  return applyTransform(APaper, afSelectedLayers,
                        makeArgs(ATransformMethod, AControlPoints, APointCount, AIsSimple,
                                 ATransformTarget, AMappingType, APerspective, AProcVersion, AUndo),
                        &AIndexList);
}

bool eventFreeTransform(TPaper& APaper, TPointF ATopLeft, TPointF ATopRight, TPointF ABottomRight,
                        TPointF ABottomLeft, bool ASimple, Byte ACode) {
  const TPointF corners[4] = {ATopLeft, ATopRight, ABottomRight, ABottomLeft};
  for (const TPointF& p : corners)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kPointLimit ||
        std::fabs(p.y) > kPointLimit)
      return false;
  // Codes and points are checked before an object is made, so the refusals leave the document
  // without a running transform.
  if (ACode != 32 && ACode != 56 && ACode != 57) return false;
  if (APaper.FreeTransformer() != nullptr) return false;
  CLayerData* act = APaper.getLayer(APaper.ActiveLayer());
  if (ACode != 32 && act == nullptr) return false;
  auto owned = std::make_unique<TSelectTransform>(APaper.__getLayerMngr(), APaper.__getMaskMngr(),
                                                  APaper.ActiveLayer());
  TSelectTransform* t = owned.get();
  // The document owns the object from here on and t is a plain view of it, valid until freeRunning
  // below.
  APaper.setFreeTransformer(owned.release());
  {
    TPaperWaitCursor wait;
    try {
      t->setTransformPoints(ATopLeft, ATopRight, ABottomRight, ABottomLeft);
      t->FIsSimpleTrans = ASimple;
      // The two tests split the three codes: 32 hands over the selection, 56 the layer, and 57
      // passes both and hands over both.
      if (ACode != 56) t->setTransMask(activeSelection(APaper));
      if (ACode != 32) {
        (void)t->setTransImage(act);
        t->setLastUpdateBox();
      }
      t->transformApply(false);
    } catch (...) {
      // The older apply leaves what it managed.
    }
  }
  // Read while t still exists. An apply that threw also comes through here, so the result is true
  // once the checks at the top have passed.
  APaper.SetLastUpdateRect(boxToRect(t->getUpdateBox()));
  freeRunning(APaper);
  if (ACode != 32) APaper.SetFlow(APaper.FlowImage(), APaper.ActiveLayer(), true);
  return true;
}

const IFreeTransformOperations& freeTransformOperations() {
  // Made on the first call and kept until the program ends, so the pointer that
  // installFreeTransformOperations hands out stays valid.
  static const TFreeTransformOperations ops;
  return ops;
}

void installFreeTransformOperations() {
  (void)setFreeTransformOperations(&freeTransformOperations());
}

}  // namespace vg
