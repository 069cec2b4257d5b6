// Layer sets of CLayerMngr: a set is stored flat as a begin entry below its members and an end
// entry above them, paired with each other. Creating, extracting, deleting, moving and
// expanding whole sets, nesting queries, the area a set covers, the drag-and-drop tests of the
// list view, and the tests that look through the enclosing sets.
#include <algorithm>

#include "core/exUtils.h"
#include "layers/layerMngr.h"
#include "platform/warning.h"

namespace vg {

namespace {

constexpr const char* kSetBeginCaption = "</Layer Set>";

}  // namespace

// ---------------------------------------------------------------------------------------
// Creating and restructuring

Integer CLayerMngr::InsertLayerSet(Integer AIndex, TLayerMode AMode, const std::string& ACaption,
                                   Byte /*ATrans*/, bool AVisible) {
  if (AIndex < 0) return -1;
  CLayerData* begin = nullptr;
  CLayerData* end = nullptr;
  try {
    auto b = std::make_unique<CLayerData>(AIndex, false);
    auto e = std::make_unique<CLayerData>(AIndex + 1, false);
    if (!b->createLayer(wholeSize.x, wholeSize.y, FMaxPreviewSize.x, AMode, ltSetBegin) ||
        !e->createLayer(wholeSize.x, wholeSize.y, FMaxPreviewSize.x, AMode, ltSetEnd)) {
      showWarning(kLayerInitFailedText);
      return -1;
    }
    b->setLayerSetPair(e.get());
    e->setLayerSetPair(b.get());
    if (AMode < LM_MAX_NUM) {
      const SLayerParam* rec = &FLayerParamTable[AMode];
      b->SetLayerParam(rec);
      e->SetLayerParam(rec);
    }
    b->setCaption(kSetBeginCaption);
    e->setCaption(ACaption);
    begin = b.get();
    end = e.get();
    insertAt(AIndex, std::move(b));
    const Integer pos = insertAt(AIndex + 1, std::move(e));
    renumberIndex();
    begin->setVisible(AVisible);
    end->setVisible(AVisible);
    ++FTotalLayerset;
    return pos;
  } catch (...) {
    // An entry already placed must not stay behind in the list once it is freed.
    for (CLayerData* placed : {end, begin}) {
      if (placed == nullptr) continue;
      for (Integer i = 0; i < getLayerCount(); ++i)
        if (getLayer(i) == placed) {
          deleteAt(i);
          break;
        }
    }
    renumberIndex();
    return -1;
  }
}

std::unique_ptr<CLayerMngr::TLayerList> CLayerMngr::ExtractLayerSet(Integer AEndIndex) {
  if (!chkIndex(AEndIndex) || getLayer(AEndIndex)->LayerType() != ltSetEnd) return nullptr;
  const Integer b = pairIndex(AEndIndex);
  if (b < 0 || b > AEndIndex) return nullptr;
  auto list = std::make_unique<TLayerList>();
  list->reserve(static_cast<std::size_t>(AEndIndex - b + 1));
  for (Integer i = b; i <= AEndIndex; ++i)
    list->push_back(std::move(FItems[static_cast<std::size_t>(i)]));
  FItems.erase(FItems.begin() + b, FItems.begin() + AEndIndex + 1);
  renumberIndex();
  return list;
}

bool CLayerMngr::DeleteLayerSet(Integer AEndIndex) {
  std::unique_ptr<TLayerList> list = ExtractLayerSet(AEndIndex);
  if (list == nullptr) return false;
  // Top down, as deleteAll frees.
  while (!list->empty()) list->pop_back();
  return true;
}

bool CLayerMngr::MoveLayerSet(Integer ACurEndIndex, Integer ANewIndex) {
  if (!chkIndex(ACurEndIndex) || getLayer(ACurEndIndex)->LayerType() != ltSetEnd) return false;
  const Integer b = pairIndex(ACurEndIndex);
  const Integer e = ACurEndIndex;
  if (b < 0 || b > e) return false;
  if (b <= ANewIndex && ANewIndex <= e) return false;
  // A target off the list has no entry to land on; refused rather than moved somewhere else.
  if (!chkIndex(ANewIndex)) return false;
  const Integer n = e - b + 1;
  const Integer from = ANewIndex > b ? b : e;
  for (Integer k = 0; k < n; ++k) {
    std::unique_ptr<CLayerData> ld = std::move(FItems[static_cast<std::size_t>(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + ANewIndex, std::move(ld));
  }
  renumberIndex();
  return true;
}

void CLayerMngr::ExpandLayerSet(Integer AIndex) {
  if (!chkIndex(AIndex)) return;
  CLayerData* ld = getLayer(AIndex);
  if (ld->LayerType() != ltSetEnd) return;
  ld->ChangeExpand();
  if (ld->LayerSetPair() != nullptr) ld->LayerSetPair()->ChangeExpand();
}

// ---------------------------------------------------------------------------------------
// Nesting

Integer CLayerMngr::getNestLevel(Integer AIndex) const {
  if (!chkIndex(AIndex)) return 0;
  const Integer n = getLayerCount();
  Integer level = 0;
  // Count over the shorter side; both sides give the same level.
  if (AIndex > n / 2) {
    for (Integer i = AIndex + 1; i < n; ++i) {
      const eLayerType t = getLayer(i)->LayerType();
      if (t == ltSetEnd)
        ++level;
      else if (t == ltSetBegin)
        --level;
    }
    if (getLayer(AIndex)->LayerType() == ltSetBegin) --level;
  } else {
    for (Integer i = 0; i < AIndex; ++i) {
      const eLayerType t = getLayer(i)->LayerType();
      if (t == ltSetBegin)
        ++level;
      else if (t == ltSetEnd)
        --level;
    }
    if (getLayer(AIndex)->LayerType() == ltSetEnd) --level;
  }
  return level;
}

Integer CLayerMngr::getMaxNestLevel() const {
  Integer best = 0;
  Integer open = 0;  // begin entries below minus end entries below
  for (Integer i = 0; i < getLayerCount(); ++i) {
    const eLayerType t = getLayer(i)->LayerType();
    const Integer level = t == ltSetEnd ? open - 1 : open;
    best = std::max(best, level);
    if (t == ltSetBegin)
      ++open;
    else if (t == ltSetEnd)
      --open;
  }
  return best;
}

Integer CLayerMngr::getParentSet(Integer AIndex) const {
  const Integer n = getLayerCount();
  if (n == 0) return -1;
  const Integer idx = clampInt(AIndex, 0, n - 1);
  if (idx == n - 1 || getNestLevel(idx) == 0) return idx;
  Integer counter = 0;
  Integer i = idx + 1;
  for (; i < n; ++i) {
    const eLayerType t = getLayer(i)->LayerType();
    if (t == ltSetEnd)
      ++counter;
    else if (t == ltSetBegin)
      --counter;
    if (counter == 1) return i;
  }
  return i;
}

// ---------------------------------------------------------------------------------------
// Area

sBox CLayerMngr::calcLayersetArea(Integer ABeginIndex) const {
  if (!chkIndex(ABeginIndex)) return {};
  const CLayerData* begin = getLayer(ABeginIndex);
  if (begin->LayerType() != ltSetBegin) return {};
  sBox area{0, 0, begin->viewSize().x, begin->viewSize().y};
  const Integer e = pairIndex(ABeginIndex);
  if (e <= ABeginIndex) return area;
  Integer i = ABeginIndex + 1;
  while (i < e) {
    const CLayerData* ld = getLayer(i);
    switch (ld->LayerType()) {
      case ltRaster:
        if (const CBlockVMTC* img = ld->Image(); img != nullptr)
          unionBox(area, {-ld->ViewPos().x, -ld->ViewPos().y, img->Width(), img->Height()});
        break;
      case ltText:
        unionBox(area, ld->textBox());
        break;
      case ltSetBegin:
        unionBox(area, calcLayersetArea(i));
        break;
      default:
        break;
    }
    // Layers clipped onto a base never draw outside it.
    i += 1 + countClipMember(i);
  }
  return area;
}

// ---------------------------------------------------------------------------------------
// Drag-and-drop tests

bool CLayerMngr::CanMoveLayerset(Integer ADst, Integer ASrc) const {
  const Integer n = getLayerCount();
  if (ADst < 0 || ADst > n || ASrc < 0 || ASrc > n || ADst == ASrc) return false;
  // The source must be an entry; count itself names none.
  if (!chkIndex(ASrc) || getLayer(ASrc)->LayerType() != ltSetEnd) return false;
  const Integer b = pairIndex(ASrc);
  if (b < 0) return false;
  return ADst < b || ADst > ASrc;
}

bool CLayerMngr::CanDropIntoLayerset(Integer ADst, Integer ASrc) const {
  if (!chkIndex(ADst) || !chkIndex(ASrc) || ADst == ASrc) return false;
  if (getLayer(ADst)->LayerType() != ltSetEnd) return false;
  if (getLayer(ASrc)->LayerType() != ltSetEnd) return true;
  const Integer b = pairIndex(ASrc);
  if (b < 0) return false;
  return ADst < b || ADst > ASrc;
}

// ---------------------------------------------------------------------------------------
// Looking through enclosing sets

namespace {

// Calls visit(endEntry) for every set enclosing idx (begin <= idx < end), outermost first, and
// stops early when visit answers false. Walks down from the top over end entries only, jumping
// over sets that lie wholly above idx.
template <class Visit>
void walkEnclosingSets(const CLayerMngr& lm, Integer idx, Visit visit) {
  Integer j = lm.getMaxIndex();
  while (j > idx) {
    const CLayerData* ld = lm.getLayer(j);
    if (ld->LayerType() == ltSetEnd) {
      const Integer b = lm.pairIndex(j);
      if (b > idx) {
        j = b - 1;
        continue;
      }
      if (b >= 0 && !visit(ld)) return;
    }
    --j;
  }
}

}  // namespace

bool CLayerMngr::isParentLayersetVisible(Integer AIndex) const {
  if (!chkIndex(AIndex)) return false;
  bool visible = true;
  walkEnclosingSets(*this, AIndex, [&](const CLayerData* end) {
    visible = end->Visible();
    return visible;
  });
  return visible;
}

bool CLayerMngr::isParentLayersetLocked(Integer AIndex) const {
  if (!chkIndex(AIndex)) return false;
  bool locked = false;
  walkEnclosingSets(*this, AIndex, [&](const CLayerData* end) {
    locked = end->Locked();
    return !locked;
  });
  return locked;
}

bool CLayerMngr::isLayerVisible(Integer AIndex) const {
  if (!chkIndex(AIndex) || !getLayer(AIndex)->Visible()) return false;
  const Integer base = getClipParent(AIndex);
  // A clipped set at the bottom has no base to hide it.
  if (base != AIndex && chkIndex(base) && !getLayer(base)->Visible()) return false;
  return isParentLayersetVisible(AIndex);
}

TLayerSheetColorInfo CLayerMngr::GetParentLayersetSheetColorInfo(Integer AIndex) const {
  TLayerSheetColorInfo info;
  if (!chkIndex(AIndex)) return info;
  // Outermost first, so the innermost labelled set has the last word.
  walkEnclosingSets(*this, AIndex, [&](const CLayerData* end) {
    if (end->SheetColor() != lscNone) info = end->SheetColorInfo();
    return true;
  });
  return info;
}

}  // namespace vg
