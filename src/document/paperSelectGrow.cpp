// Growing and shrinking a saved selection: by one pixel (two generations, the 3 x 3 maximum or
// minimum of the block channel) and by n pixels (the octagon filter of selectionGrow.h).
#include <new>

#include "core/vch.h"
#include "document/paper.h"
#include "document/selectionGrow.h"
#include "document/selectionUndo.h"
#include "document/waitCursor.h"

namespace vg {

namespace {

// Code 10 covers growing and shrinking by one pixel in both generations: the first value tells the
// direction, the second the generation. By n pixels, each direction has its own code.
constexpr Integer kInflateCode = 10;
constexpr Integer kExpandCode = 25;
constexpr Integer kContractCode = 26;

// The selection's used rectangle on the paper; (0, 0, 0, 0) when it has none.
sRect usedPaperRect(const CMaskData* md) {
  // The rectangle is reset when the query fails, so whatever the call may have left in r is not
  // passed on.
  sRect r{};
  if (md == nullptr || !md->getMaskEnbRect(&r)) r = {};
  return r;
}

// r joined with the used rectangle of md (an empty one adds nothing).
void uniteUsed(sRect& r, const CMaskData* md) {
  const sRect u = usedPaperRect(md);
  if (u.x1 <= u.x0 || u.y1 <= u.y0) return;
  // An empty r is replaced, not united. Joining (0, 0, 0, 0) with (40, 40, 60, 60) would stretch
  // the result to the paper's origin.
  r = r.x1 <= r.x0 || r.y1 <= r.y0 ? u : rectUnion(r, u);
}

}  // namespace

// Builds a complete replacement entry beside the old one and swaps it in at the end, so a failed
// filter or allocation before the swap leaves the list unchanged. AIndex goes into the event and
// the undo record only.
bool TPaper::inflateSelection(Integer AIndex, Integer AMaskIndex, bool AGrow, bool ASecond,
                              bool AUndo) {
  if (AMaskIndex == -1) AMaskIndex = FMaskMngr->getCurIndex();
  const CMaskData* md = FMaskMngr->getMask(AMaskIndex);
  if (!maskHasImage(md)) return false;
  sRect used{}, image{};
  if (ASecond && !md->getMaskEnbRect(&used)) return false;
  // The older generation tests the active entry as well.
  if (!ASecond && !hasActiveMask()) return false;
  // Taken before the change; the new entry's rectangle is joined to it later, so the update covers
  // both the old and the new extent.
  FLastUpdateRect = usedPaperRect(md);
  const CBlockVCH* S = md->Image();
  Integer fl = 0, ft = 0, fr = 0, fb = 0;
  if (ASecond) {
    // Room for the grown edge where the used rectangle touches the image's edge.
    md->getMaskRect(&image);
    // In a 100 x 80 image with a used rectangle from (0, 10) to (100, 50), the left and right
    // sides touch, and the image grows to 102 x 80. The test does not look at AGrow, so shrinking
    // widens too.
    fl = used.x0 == image.x0 ? 1 : 0;
    ft = used.y0 == image.y0 ? 1 : 0;
    fr = used.x1 == image.x1 ? 1 : 0;
    fb = used.y1 == image.y1 ? 1 : 0;
  }
  TWaitCursor wait;
  PMaskData old;
  try {
    // Declared outside the block below, because source may point into it until the filter has run.
    std::unique_ptr<CBlockVCH> widened;
    const CBlockVCH* source = S;
    const Integer w = S->Width() + fl + fr, h = S->Height() + ft + fb;
    if (fl + ft + fr + fb > 0) {
      widened = std::make_unique<CBlockVCH>(w, h);
      if (!widened->isEnable() || !widened->copyArea(S, fl, ft, false)) return false;
      source = widened.get();
    }
    auto fresh = std::make_unique<CMaskData>(md->getIndex(), w, h);
    if (!fresh->hasMask()) return false;
    // Only growing has a separate older filter. Shrinking uses the same one, so there the
    // generations differ just in the checks and the widening above.
    const bool made = AGrow ? (ASecond ? fresh->Image()->makeInflateFast(source)
                                       : fresh->Image()->makeInflateFast_Old(source))
                            : fresh->Image()->makeDeflateFast(source);
    if (!made) return false;
    const TPoint vp = md->viewPos();
    // The added column moves old pixel 0 to pixel 1. With a view position of -20 it lay at paper x
    // 20; with -19, pixel 1 still does.
    fresh->setViewPos({vp.x + fl, vp.y + ft});
    fresh->setCaption(md->Caption());
    fresh->updateMipmap();
    uniteUsed(FLastUpdateRect, fresh.get());
    FMaskMngr->updatePreview(fresh.get());
    old = std::move(fresh);
    // The same holder carries the new entry in and the replaced one out, which then goes to the
    // undo record. From here on md and S no longer stand for the current entry, so the identifier
    // is read through getMask again.
    if (!FMaskMngr->replaceMask(AMaskIndex, old)) return false;
  } catch (const std::bad_alloc&) {
    err_memHandler();
    return false;
  }
  if (AUndo) {
    if (eventRecorder != nullptr)
      eventRecorder->pushEventSelectCmdData2(AIndex, AMaskIndex, AGrow ? 1 : 0, ASecond ? 1 : 0,
                                             kInflateCode);
    pushSelectionUndo(*this, old, udcnMaskReplace, AIndex, AMaskIndex,
                      FMaskMngr->getMask(AMaskIndex)->getUniqueID(), 0);
  }
  EnableSelection();
  return true;
}

bool TPaper::eventSelectInflate(TFlowImage*, Integer AIndex, Integer AMaskIndex, bool AGrow,
                                bool AUndo) {
  return inflateSelection(AIndex, AMaskIndex, AGrow, false, AUndo);
}

bool TPaper::eventSelectInflate2(TFlowImage*, Integer AIndex, Integer AMaskIndex, bool AGrow,
                                 bool AUndo) {
  return inflateSelection(AIndex, AMaskIndex, AGrow, true, AUndo);
}

bool TPaper::growSelectionBy(Integer AMaskIndex, Integer ACount, Integer AShape, bool AGrow,
                             bool AUndo) {
  const CMaskData* md = FMaskMngr->getMask(AMaskIndex);
  // Counts the event cannot carry (16 bits) are refused like those below 1.
  if (md == nullptr || ACount < 1 || ACount > kMaxSelectionGrowCount) return false;
  // Read from the entry before it is replaced; the result is joined in at the end.
  FLastUpdateRect = usedPaperRect(md);
  TWaitCursor wait;
  try {
    // The result is built in a separate channel, and the list is not touched until it is complete.
    TChannel D;
    TPoint vp{};
    const bool made = AGrow ? expandSelectionChannel(D, md, ACount, AShape, vp)
                            : contractSelectionChannel(D, md, ACount, AShape, vp);
    if (!made) return false;
    PMaskData old;
    if (!FMaskMngr->replaceMask(AMaskIndex, &D, {D.Width(), D.Height()}, vp, old, matNew))
      return false;
    if (AUndo) {
      // The shape goes in the upper 16 bits and the count in the lower: shape 1 with count 5 gives
      // 0x10005. This is why ACount is limited above; a larger count would run into the shape.
      if (eventRecorder != nullptr)
        eventRecorder->pushEventSelectCmdData2(
            ActiveLayer(), AMaskIndex,
            (static_cast<Cardinal>(AShape & 0xFFFF) << 16) | static_cast<Cardinal>(ACount), 0,
            AGrow ? kExpandCode : kContractCode);
      pushSelectionUndo(*this, old, udcnMaskReplace, ActiveLayer(), AMaskIndex,
                        FMaskMngr->getMask(AMaskIndex)->getUniqueID(), 0);
    }
    // Fetched from the list again, since md was the entry before the replacement.
    uniteUsed(FLastUpdateRect, FMaskMngr->getMask(AMaskIndex));
  } catch (const std::bad_alloc&) {
    // Running out of memory is passed to its own handler; other exceptions go to the general one
    // below. Both end in false.
    err_memHandler();
    return false;
  } catch (...) {
    err_stdHandler();
    return false;
  }
  return true;
}

bool TPaper::eventSelectExpand(Integer AMaskIndex, Integer AExpandCount, Integer AShape,
                               bool AUndo) {
  return growSelectionBy(AMaskIndex, AExpandCount, AShape, true, AUndo);
}

bool TPaper::eventSelectContract(Integer AMaskIndex, Integer AContractCount, Integer AShape,
                                 bool AUndo) {
  return growSelectionBy(AMaskIndex, AContractCount, AShape, false, AUndo);
}

}  // namespace vg
