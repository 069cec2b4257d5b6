/*
 * Answers paint-time questions from the paper's current state, with a fixed fallback or null when
 * there is no paper. The tone comes from the event player during playback and from the main tone
 * otherwise, and passes through a cached working copy. Selection and tone are returned as pointers
 * to members that later calls reuse, so callers must not keep them.
 */
#include "drawwindow/paintWindowAdapter.h"

#include "core/patObj.h"
#include "document/paper.h"
#include "events/eventPlayer.h"
#include "events/eventSource.h"
#include "layers/layerData.h"

namespace vg {

TPatternTone::TPatternTone() = default;
TPatternTone::~TPatternTone() = default;

bool TPatternTone::setPattern(const CPat8* pat) {
  if (pat == nullptr) {
    FSource = nullptr;
    FWork.reset();
    return false;
  }
  // The copy is reused only if both pointer and Fid match, so a changed Fid at the same address
  // rebuilds it.
  if (pat == FSource && pat->Fid == FSourceId && FWork != nullptr) return true;
  // Cleared first, so a failed copy leaves no tone and the next call tries again.
  FSource = nullptr;
  FWork.reset();
  std::unique_ptr<CPat8> work;
  if (pat->objType == potTone)
    work = std::make_unique<CPat8Tone>();
  else
    work = std::make_unique<CPat8>(1, 1, kPatFlagAlpha);
  // copyPatternZoomed may replace the copy it is given.
  CPat8* raw = work.release();
  const bool ok = copyPatternZoomed(raw, pat);
  // Ownership is taken back before the result is tested, so a failed copy is freed too.
  work.reset(raw);
  if (!ok) return false;
  FWork = std::move(work);
  FSource = pat;
  FSourceId = pat->Fid;
  return true;
}

Cardinal TPatternTone::effectScreenTone(Integer x, Integer y, Cardinal w) const {
  return FWork != nullptr ? mul255(w, FWork->getValue(x, y, 0)) : w;
}

ePaintLevel TPaperPaintWindow::paintLevel() const {
  return FPaper != nullptr ? FPaper->getActPaintLevel() : PAINT_LEVEL_kX6;
}

IPaintSelection* TPaperPaintWindow::enabledSelection() const {
  if (FPaper == nullptr || !FPaper->isMaskEnable()) return nullptr;
  const CMaskData* sel = FPaper->getActiveMaskData();
  if (sel == nullptr) return nullptr;
  FSelection.setMask(sel);
  return &FSelection;
}

TEditMode TPaperPaintWindow::editMode() const {
  return FPaper != nullptr ? FPaper->EditMode() : emOther;
}

TPoint TPaperPaintWindow::layerViewPos() const {
  const CLayerData* ld = FPaper != nullptr ? FPaper->getLayer(FPaper->ActiveLayer()) : nullptr;
  return ld != nullptr ? ld->ViewPos() : TPoint{};
}

TPoint TPaperPaintWindow::layerMaskViewPos() const {
  const CLayerData* ld = FPaper != nullptr ? FPaper->getLayer(FPaper->ActiveLayer()) : nullptr;
  return ld != nullptr ? ld->MaskViewPos() : TPoint{};
}

Cardinal TPaperPaintWindow::calcGradColor(Integer x, Integer y) const {
  return FPaper != nullptr ? FPaper->calcGradColor({x, y}) : 0;
}

IPaintTone* TPaperPaintWindow::toneMngr() const {
  const CPat8* pat = nullptr;
  const CEventPlayer* player = FPaper != nullptr ? eventPlayerOf(*FPaper) : nullptr;
  if (player != nullptr && player->isPlaying()) {
    const Integer i = player->curPlayTone();
    // An index outside the list leaves pat null: setPattern then drops its copy and no tone
    // applies.
    if (i >= 0 && std::size_t(i) < player->playTones().size()) pat = player->playTones()[i].get();
  } else if (FMainTone != nullptr) {
    pat = dynamic_cast<const CPat8*>(FMainTone->curPat());
  }
  return FTone.setPattern(pat) ? &FTone : nullptr;
}

}  // namespace vg
