// Merging layers as commands of the document: every visible layer into one (the current
// generation copies the merged image the view already holds; the two older ones composite the
// stack again), the older bind of every visible layer into the bottom one, and merge down in
// its three generations.
//
// The layers merged away are handed to the undo record in a list with one slot per former
// index (empty for the entries that stayed); merge down hands over the lower and the upper
// layer as they were, in that order.
#include <algorithm>
#include <vector>

#include "document/paper.h"
#include "document/paperWaitCursor.h"
#include "layers/layerBlendTable.h"
#include "layers/layerComposite.h"
#include "platform/progress.h"
#include "platform/warning.h"

namespace vg {

namespace {

constexpr Integer kFirstMergeGeneration = 0x40000;
constexpr Integer kSecondMergeGeneration = 0x90000;
constexpr Integer kCombLowerCode = 5;
constexpr Integer kBindBelowCode = 10;
constexpr Integer kBindBelowExCode = 85;
constexpr Byte kBindAllCode = 10;
constexpr Byte kMergeVisibleCode = 13;
constexpr std::u16string_view kMergeExceptionText = u"例外の発生により正常に実行できませんでした";

// Two 8-bit weights multiplied as the older merge does.
Cardinal weightProduct(Cardinal a, Cardinal b) { return (a * b * 32897u) >> 23; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Merge visible

namespace {

// The older generations' walk over the stack into the target: pass-through sets as stacked
// copies of the target (the second generation) or as a stack of weights (the first).
class TVisibleMergeWalk {
 public:
  TVisibleMergeWalk(CLayerMngr& lm, Cardinal version, bool weights)
      : lm_(lm), ver_(version), weights_(weights) {}

  bool run(std::unique_ptr<CLayerData>& target) {
    std::vector<std::unique_ptr<CLayerData>> saved;
    std::vector<Cardinal> factor{255};
    const sSize paper = lm_.PaperSize();
    Integer i = 0;
    while (i < lm_.getLayerCount()) {
      CLayerData* ld = lm_.getLayer(i);
      const Integer c = lm_.countClipMember(i);
      const eLayerType t = ld->LayerType();
      if (!ld->Visible() || ld->Opacity() == 0) {
        if (t == ltSetBegin) i = std::max(i, lm_.pairIndex(i));
        i += c + 1;
        continue;
      }
      const Cardinal f = factor.back();
      if ((t == ltRaster || t == ltText) && c > 0) {
        std::unique_ptr<CLayerData> g = lm_.getBindClippingGroupLayer(i, ver_);
        if (g == nullptr) return false;
        blend(*target, g.get(), f, paper);
      } else if (t == ltRaster) {
        blend(*target, ld, f, paper);
      } else if (t == ltText) {
        if (weights_) {
          const TMTC* img = ld->TextImages(0);
          if (img != nullptr) {
            const sBox tb = ld->textBox();
            TPoint pos{tb.x, tb.y};
            sBox box{0, 0, img->Width(), img->Height()};
            target->bltFromEx(0, img, &pos, &box, weightProduct(ld->Opacity(), f),
                              ld->GetMixFuncPtr());
          }
        } else {
          target->bltTextImage(ld, ld->Opacity(), ld->GetMixFuncPtr());
        }
      } else if (t == ltSetBegin && ld->mode() == LM_PASSTHROUGH) {
        if (weights_) {
          factor.push_back(weightProduct(f, ld->Opacity()));
        } else {
          auto copy = std::make_unique<CLayerData>(0, false);
          if (!copy->createLayer(target.get())) return false;
          saved.push_back(std::move(target));
          target = std::move(copy);
        }
      } else if (t == ltSetBegin) {
        const Integer e = lm_.pairIndex(i);
        if (e <= i) return false;
        std::unique_ptr<CLayerData> s =
            c > 0 ? lm_.getBindClippingGroupLayer(e, ver_) : lm_.getMergedLayerSet(e, ver_);
        if (s == nullptr) return false;
        blend(*target, s.get(), f, paper);
        i = e;
      } else if (t == ltSetEnd && ld->mode() == LM_PASSTHROUGH) {
        if (weights_) {
          if (factor.size() > 1) factor.pop_back();
        } else if (!saved.empty()) {
          std::unique_ptr<CLayerData> content = std::move(target);
          target = std::move(saved.back());
          saved.pop_back();
          content->setMode(ld->mode());
          content->setOpacity(ld->Opacity());
          TPoint at{0, 0};
          sBox box{0, 0, content->Image()->Width(), content->Image()->Height()};
          target->mixWithEx(content.get(), &at, &box, ver_);
        }
      }
      i += c + 1;
    }
    // A pass-through set left open ends with the outermost target.
    if (!saved.empty()) target = std::move(saved.front());
    return true;
  }

  // The layers run() blends, in its order, when the stack holds only raster layers without
  // clipped members that composite pixel by pixel (and no stack of weights); else false.
  bool plainLayers(std::vector<CLayerData*>& out) const {
    if (weights_) return false;
    for (Integer i = 0; i < lm_.getLayerCount();) {
      CLayerData* ld = lm_.getLayer(i);
      const Integer c = lm_.countClipMember(i);
      if (ld->LayerType() != ltRaster) return false;
      if (ld->Visible() && ld->Opacity() != 0) {
        if (c > 0 || !composesPixelByPixel(ld, ver_)) return false;
        out.push_back(ld);
      }
      i += c + 1;
    }
    return true;
  }

  // run() over plain layers a chunk of a band of block rows at a time (every layer there before
  // the next chunk), each band's levels built while it is in the cache: the same bytes as
  // run(), shrinkMemory(false) and updateMipmapCaches(true). The bands are told of each band
  // finished.
  void runByBands(CLayerData& target, const std::vector<CLayerData*>& layers,
                  ILayerBands& bands) const {
    const sSize paper = lm_.PaperSize();
    auto draw = [&](Integer x0, Integer y0, Integer x1, Integer y1) {
      for (CLayerData* ld : layers) {
        TPoint at{x0, y0};
        sBox box{ld->ViewPos().x + x0, ld->ViewPos().y + y0, std::min(x1, paper.x) - x0,
                 std::min(y1, paper.y) - y0};
        if (box.w > 0 && box.h > 0) target.mixWithEx(ld, &at, &box, ver_);
      }
    };
    target.drawWithLevels(draw, &bands);
  }

 private:
  // The source's paper area into the target's (0, 0), at its opacity times the weight.
  void blend(CLayerData& target, CLayerData* src, Cardinal f, sSize paper) {
    const Byte was = src->Opacity();
    if (weights_) src->setOpacity(Byte(weightProduct(was, f)));
    TPoint at{0, 0};
    sBox box{src->ViewPos().x, src->ViewPos().y, paper.x, paper.y};
    target.mixWithEx(src, &at, &box, ver_);
    src->setOpacity(was);
  }

  CLayerMngr& lm_;
  Cardinal ver_;
  bool weights_;
};

}  // namespace

bool TPaper::eventAllVisibleLayerMerge(TFlowImage* AFlowImage, bool AFillCanvas, Integer AVersion,
                                       bool AUndo) {
  (void)AFlowImage;  // the merged layer is bound to the document's own flow image
  const bool current = AVersion > kSecondMergeGeneration;
  const bool first = AVersion <= kFirstMergeGeneration;
  // The current generation reads the merged image: the merge thread finishes its pass first.
  if (current && !isEventPlaying())
    while (!FThreadUpdateEvent->WaitFor(50)) processPendingMessages();
  const Integer act = ActiveLayer();
  const Integer actId = layerMngr->index2id(act);
  const Cardinal bindWas = FLayerBindVersion;
  // The merged layer goes into the flow image band by band as it is made.
  CFlowLayerBands bands(*FFlowImage);
  try {
    if (current) SetLayerBindVersion(static_cast<Cardinal>(AVersion));
    auto merged = std::make_unique<CLayerData>(0, false);
    if (!merged->createLayer(m_paperSize.x, m_paperSize.y, layerMngr->PreviewSize().x, LM_STD,
                             ltRaster)) {
      SetLayerBindVersion(bindWas);
      return false;
    }
    merged->setViewSize(m_paperSize);
    merged->SetLayerParam(&layerMngr->LayerParamTable()[LM_STD]);
    // The caption of the lowest visible entry, else the next default.
    merged->setCaption(layerMngr->getNextCaption());
    for (Integer i = 0; i < getLayerCount(); ++i) {
      const CLayerData* ld = getLayer(i);
      if (!ld->Visible()) {
        if (ld->LayerType() == ltSetBegin) i = std::max(i, layerMngr->pairIndex(i));
        continue;
      }
      const CLayerData* named =
          ld->LayerType() == ltSetBegin && ld->LayerSetPair() != nullptr ? ld->LayerSetPair() : ld;
      merged->setCaption(named->Caption());
      break;
    }
    bool levelsBuilt = false;
    if (current) {
      const bool toggle = AFillCanvas != bVisCanvasCol;
      if (toggle) {
        bVisCanvasCol = AFillCanvas;
        makeMergedImage(0);
      }
      if (toggle) {
        TPoint at{0, 0};
        sBox box{0, 0, m_paperSize.x, m_paperSize.y};
        merged->copyFromShrunk(MergedImage(0), &at, &box);
      } else {
        // A band of block rows at a time (the bands copyFromShrunk makes), each loaded into
        // the flow image while it is in the cache. (With the canvas toggled the merged image
        // is composited again afterwards, through the flow image: that copies at once.)
        const Integer e = merged->Image()->BLOCK_UNIT;
        for (Integer y0 = 0; y0 < m_paperSize.y; y0 += e) {
          const Integer y1 = std::min(m_paperSize.y, y0 + e);
          TPoint at{0, y0};
          sBox box{0, y0, m_paperSize.x, y1 - y0};
          merged->copyFromShrunk(MergedImage(0), &at, &box);
          bands.bandDone(*merged, y0, y1);
        }
      }
      if (toggle) {
        bVisCanvasCol = !AFillCanvas;
        makeMergedImage(0);
      }
    } else {
      // The canvas colour under transparent pixels, opaque over the paper with the canvas.
      const Cardinal alpha = AFillCanvas ? 0xFF000000u : 0u;
      merged->Image()->fillImageAll((m_canvascolor & 0xFFFFFFu) | alpha);
      TVisibleMergeWalk walk(*layerMngr, static_cast<Cardinal>(AVersion), first);
      std::vector<CLayerData*> plain;
      if (walk.plainLayers(plain)) {
        walk.runByBands(*merged, plain, bands);
        levelsBuilt = true;
      } else if (!walk.run(merged)) {
        SetLayerBindVersion(bindWas);
        return false;
      }
    }
    if (!levelsBuilt) {
      merged->Image()->shrinkMemory(false);
      // The copy of the merged image rebuilt the reduced levels already.
      if (!current) merged->updateMipmapCaches(true);
    }
    merged->resizePreview(layerMngr->PreviewSize().x, layerMngr->PreviewSize().y);
    merged->updatePreview();
    // Every entry shown on the paper goes.
    std::vector<Byte> marked(static_cast<std::size_t>(getLayerCount()), 0);
    for (Integer i = 0; i < getLayerCount(); ++i)
      marked[std::size_t(i)] = layerMngr->isLayerVisible(i) ? 1 : 0;
    bool ok = true;
    if (AUndo) {
      auto taken = std::make_unique<CLayerMngr::TLayerList>(marked.size());
      for (Integer i = getLayerCount() - 1; i >= 0; --i)
        if (marked[std::size_t(i)] != 0) (*taken)[std::size_t(i)] = layerMngr->popAt(i);
      layerMngr->insertAt(0, std::move(merged));
      layerMngr->renumberIndex();
      layerMngr->chkCurIndex();
      ok = pushUndo(TUndoObject::of(taken.get(), &layerListBytes), udcnComplexBindAllLayers, act,
                    actId, 0, 0, TUndoObject(), first ? -1 : Integer(FEditMode),
                    first ? -1 : Integer(emLayerImage));
      if (ok) taken.release();
      ok = eventRecorder->pushEventGlobalData2(kMergeVisibleCode, 0, AFillCanvas ? 1 : 0,
                                               static_cast<Cardinal>(AVersion), 0) &&
           ok;
    } else {
      for (Integer i = getLayerCount() - 1; i >= 0; --i)
        if (marked[std::size_t(i)] != 0) layerMngr->deleteAt(i);
      layerMngr->insertAt(0, std::move(merged));
      layerMngr->renumberIndex();
      layerMngr->chkCurIndex();
    }
    if (!first) SetEditMode(emLayerImage);
    CLayerData* top = getLayer(0);
    activateLayer(FFlowImage.get(), 0, emLayerImage, top != nullptr && bands.loaded(*top));
    FLastUpdateRect = sizeToRect(m_paperSize);
    SetLayerBindVersion(bindWas);
    return ok;
  } catch (...) {
    if (bands.touched()) FFlowImage->reloadBoundLayer();
    SetLayerBindVersion(bindWas);
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Bind all

bool TPaper::canBindLayerAll(Integer& top, Integer tp, Integer ver) const {
  top = -1;
  Integer shown = 0;
  for (Integer i = 0; i < getLayerCount(); ++i) {
    if (!getLayer(i)->Visible()) continue;
    if (top < 0) top = i;
    ++shown;
  }
  if (shown < 2 || getLayer(0) == nullptr || !getLayer(0)->Visible()) return false;
  if (tp != 0) return true;
  const TLayerMode m = getLayer(0)->mode();
  if (ver == 0) return m != LM_ADD && m != LM_SUB;
  return m == LM_MUL || m == LM_STD;
}

bool TPaper::eventBindLayerAll(TFlowImage* flow, Integer tp, Integer ver, bool undo) {
  Integer top = -1;
  if (!canBindLayerAll(top, tp, ver)) return false;
  const Integer act = ActiveLayer();
  TPaperWaitCursor wait;
  try {
    sRect area;
    findMaxVisRect(area, true);
    const CLayerData* bottom = getLayer(0);
    const Integer w = area.x1 - area.x0, h = area.y1 - area.y0;
    if (w <= 0 || h <= 0 || w > kMaxLayerSide || h > kMaxLayerSide) throw std::bad_alloc();
    auto merged = std::make_unique<CLayerData>(0, false);
    if (!merged->createLayer(w, h, layerMngr->PreviewSize().x, LM_STD, ltRaster))
      throw std::bad_alloc();
    merged->SetLayerParam(&layerMngr->LayerParamTable()[LM_STD]);
    merged->setViewPos({-area.x0, -area.y0});
    merged->setViewSize(m_paperSize);
    merged->setCaption(bottom->Caption());
    merged->Image()->fillImageAll(getModeFillColor(bottom->mode()) & 0xFFFFFFu);

    std::vector<Byte> moved(static_cast<std::size_t>(getLayerCount()), 0);
    tblLyrGrpAttr groups;
    Integer i = 0;
    while (i < getLayerCount()) {
      CLayerData* ld = getLayer(i);
      const Integer c = layerMngr->countClipMember(i);
      const Byte eff = updtGrpLyrTbl(i, groups);
      if (eff == 0 || !ld->Visible()) {
        i += c + 1;
        continue;
      }
      std::unique_ptr<CLayerData> copy;
      if (c > 0) {
        copy = std::make_unique<CLayerData>(0, false);
        if (!copy->createLayer(ld->Image()->Width(), ld->Image()->Height(),
                               layerMngr->PreviewSize().x, ld->mode(), ltRaster) ||
            !copy->copy(ld)) {
          showWarning(kLayerInitFailedText);
          return false;
        }
        for (Integer k = i + 1; k <= i + c && k < getLayerCount(); ++k) {
          const CLayerData* m = getLayer(k);
          if (!m->Visible() || m->isSetEntry()) continue;
          TPoint at{ld->ViewPos().x - m->ViewPos().x, ld->ViewPos().y - m->ViewPos().y};
          sBox box{0, 0, m->Image()->Width(), m->Image()->Height()};
          copy->Image()->clipBltBlkTCToLyr(m->Image(), m->Opacity(), copy->GetPutAFuncPtr(false),
                                           &at, &box, true);
          moved[std::size_t(k)] = 1;
        }
      }
      CLayerData* src = copy != nullptr ? copy.get() : ld;
      sRect r;
      ld->getLayerRect(&r);
      TPoint pos{r.x0 - area.x0, r.y0 - area.y0};
      sBox box{0, 0, src->Image()->Width(), src->Image()->Height()};
      const Byte was = ld->Opacity();
      if (copy == nullptr) ld->setOpacity(eff);
      if (tp != 0)
        merged->mixWithEx(src, &pos, &box, static_cast<Cardinal>(ver));
      else
        merged->Image()->layerBlt(src->Image(), src->Opacity(), src->GetPutAFuncPtr(false), &pos,
                                  &box);
      ld->setOpacity(was);
      moved[std::size_t(i)] = 1;
      i += c + 1;
    }
    if (tp == 0) merged->fillAlpha(255);
    merged->Image()->shrinkMemory(false);
    merged->resizePreview(layerMngr->PreviewSize().x, layerMngr->PreviewSize().y);
    merged->updateMipmapCaches(true);
    merged->updatePreview();
    if (undo)
      eventRecorder->pushEventGlobalData2(kBindAllCode, act, 0,
                                          Cardinal(tp & 0xFF) | (Cardinal(ver & 0xFF) << 8), 0);
    // The merged layers leave, slot by former index; the old bottom takes slot 0.
    auto taken = std::make_unique<CLayerMngr::TLayerList>(moved.size());
    for (Integer k = getLayerCount() - 1; k >= 1; --k)
      if (moved[std::size_t(k)] != 0) (*taken)[std::size_t(k)] = layerMngr->popAt(k);
    (*taken)[0] = layerMngr->__replaceLayerData(0, std::move(merged));
    layerMngr->renumberIndex();
    layerMngr->setCurIndex(std::min(act, getLayerCount() - 1));
    layerMngr->chkCurIndex();
    const Integer newId = layerMngr->index2id(0);
    if (undo && pushUndo(TUndoObject::of(taken.get(), &layerListBytes), udcnComplexBindAllLayers, 0,
                         newId, 0, 0, TUndoObject(), -1, -1))
      taken.release();
    EventLayerActive(flow != nullptr ? flow : FFlowImage.get(), 0, emLayerImage);
    return true;
  } catch (const std::bad_alloc&) {
    showWarning(kCommandMemoryFailText);
    return false;
  } catch (...) {
    showWarning(kMergeExceptionText);
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Merge down

bool TPaper::CanLayerCombLower(Integer index) {
  if (actPaintLevel == PAINT_LEVEL_kX1) return index > 0 && index < getLayerCount();
  return layerMngr->canBindBelow(index);
}

namespace {

// After a merge down: the upper layer gone, the lower one active and repainted.
struct SMergeDownEnd {
  TPaper& paper;
  void finish(TFlowImage* AFlow, Integer ALower) const {
    paper.EventLayerActive(AFlow, ALower, emLayerImage);
    CLayerData* ld = paper.getLayer(ALower);
    if (ld == nullptr) return;
    ld->updateMipmapCaches(true);
    ld->updatePreview();
  }
};

}  // namespace

bool TPaper::EventLayerCombLower(TFlowImage* flow, Integer index, bool undo) {
  if (!CanLayerCombLower(index)) return false;
  TPaperWaitCursor wait;
  TFlowImage* f = flow != nullptr ? flow : FFlowImage.get();
  if (actPaintLevel == PAINT_LEVEL_kX1) {
    // The first generation draws into the lower image and keeps no history.
    getLayer(index)->oldBltTo(getLayer(index - 1)->Image(), 0, 0);
    layerMngr->deleteLayer(index);
  } else if (!bindDownOlder(index, 0, 0, undo, [](IPaperRecorder& r, Integer i, Int64) {
               r.pushEventLayerCmd(i, i - 1, kCombLowerCode);
             })) {
    return false;
  }
  layerMngr->renumberIndex();
  SMergeDownEnd{*this}.finish(f, index - 1);
  sRect rect;
  FLastUpdateRect = calcLayerRect(index - 1, &rect) ? rect : sRect{};
  return true;
}

bool TPaper::bindDownOlder(Integer AIndex, Cardinal AVersion, Int64 AParam3, bool AUndo,
                           void (*AEvent)(IPaperRecorder&, Integer, Int64)) {
  const Integer upperId = layerMngr->index2id(AIndex);
  std::unique_ptr<CLayerData> formerLower;
  const bool bound =
      !FBindFault && layerMngr->bindLayer(AIndex - 1, AIndex, AVersion, true, &formerLower);
  FBindFault = false;
  if (!bound) {
    // A bind that failed after replacing the lower layer puts it back.
    if (formerLower != nullptr) layerMngr->__replaceLayerData(AIndex - 1, std::move(formerLower));
    return false;
  }
  auto pair = std::make_unique<CLayerMngr::TLayerList>();
  pair->push_back(std::move(formerLower));
  pair->push_back(layerMngr->popAt(AIndex));
  layerMngr->renumberIndex();
  layerMngr->chkCurIndex();
  if (AUndo) {
    // The record names the upper layer and the lower one now in the list by their ids.
    if (pushUndo(TUndoObject::of(pair.get(), &layerListBytes), udcnComplexBindLayer, AIndex,
                 upperId, AIndex - 1, layerMngr->index2id(AIndex - 1), TUndoObject(), -1, -1))
      pair.release();
    AEvent(*eventRecorder, AIndex, AParam3);
  }
  return true;
}

bool TPaper::eventLayerBindBelow(TFlowImage* flow, Integer idx, Integer ver, bool undo) {
  // Replay only: both layers must be ones a merge can take.
  if (idx < 1 || idx >= getLayerCount() || getLayer(idx)->isSetEntry() ||
      getLayer(idx - 1)->isSetEntry())
    return false;
  if (!bindDownOlder(idx, static_cast<Cardinal>(ver), ver, undo,
                     [](IPaperRecorder& r, Integer i, Int64 v) {
                       r.pushEventLayerCmdEx(i, i - 1, static_cast<Cardinal>(v), 0, kBindBelowCode);
                     }))
    return false;
  sRect rect;
  FLastUpdateRect = calcLayerRect(idx - 1, &rect) ? rect : sRect{};
  SMergeDownEnd{*this}.finish(flow != nullptr ? flow : FFlowImage.get(), idx - 1);
  return true;
}

bool TPaper::eventLayerBindBelowEx(TFlowImage* AFlowImage, Integer AIndex, Integer ABindVersion,
                                   bool AUndo) {
  (void)AFlowImage;  // the merged layer is bound to the document's own flow image
  if (!CanLayerCombLower(AIndex)) return false;
  TPaperWaitCursor wait;
  const Integer upperId = layerMngr->index2id(AIndex);
  // The merged layer goes into the flow image band by band as it is made.
  CFlowLayerBands bands(*FFlowImage);
  std::unique_ptr<CLayerData> merged =
      FBindFault ? nullptr
                 : layerMngr->getBindLayer(AIndex - 1, AIndex, static_cast<Cardinal>(ABindVersion),
                                           &bands);
  FBindFault = false;
  if (merged == nullptr) {
    if (bands.touched()) FFlowImage->reloadBoundLayer();
    return false;
  }
  CLayerData* mergedLayer = merged.get();
  if (AUndo) {
    auto pair = std::make_unique<CLayerMngr::TLayerList>(2);
    (*pair)[1] = layerMngr->popAt(AIndex);
    (*pair)[0] = layerMngr->popAt(AIndex - 1);
    layerMngr->insertAt(AIndex - 1, std::move(merged));
    layerMngr->renumberIndex();
    layerMngr->chkCurIndex();
    eventRecorder->pushEventLayerCmdEx(AIndex, AIndex - 1, static_cast<Cardinal>(ABindVersion), 0,
                                       kBindBelowExCode);
    if (pushUndo(TUndoObject::of(pair.get(), &layerListBytes), udcnComplexBindLayer, AIndex,
                 upperId, AIndex - 1, layerMngr->index2id(AIndex - 1), TUndoObject(), FEditMode,
                 emLayerImage))
      pair.release();
  } else {
    layerMngr->deleteAt(AIndex);
    layerMngr->deleteAt(AIndex - 1);
    layerMngr->insertAt(AIndex - 1, std::move(merged));
  }
  layerMngr->renumberIndex();
  layerMngr->chkCurIndex();
  SetEditMode(emLayerImage);
  // The merged layer's preview was drawn as the layer was made (getBindLayer).
  activateLayer(FFlowImage.get(), AIndex - 1, emLayerImage,
                getLayer(AIndex - 1) == mergedLayer && bands.loaded(*mergedLayer));
  sRect rect;
  FLastUpdateRect = calcLayerRect(AIndex - 1, &rect) ? rect : sRect{};
  return true;
}

}  // namespace vg
