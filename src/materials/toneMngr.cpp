/*
 * Keeps an ordered set of patterns and weights strokes by a separate working copy of the current
 * one. Selecting runs from setCurPat through makeModifiedPattern, which bakes the zoom into the
 * copy, to updateModifiedPatParam, which carries over the remaining attributes. The
 * effectScreenTone methods read the copy and not the item, so an edited item affects strokes once
 * the copy has been rebuilt. patIdx and the raw pointer curPatObj describe the same element of
 * FItems and must change together. Generated tones share one generator, which has to outlive them.
 */
#include "materials/toneMngr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/channelDraw.h"
#include "core/penPixel.h"
#include "core/scaleImage.h"
#include "files/paperMessages.h"
#include "materials/presetHooks.h"
#include "materials/presetChunks.h"
#include "materials/toneRunKernel.h"
#include "materials/toneSetFile.h"
#include "platform/warning.h"

namespace vg {

// ---- CPatMngrBase ---------------------------------------------------------------------------

CPatMngrBase::~CPatMngrBase() {
  // With the handler gone first, the two calls below cannot call out with a set that is being
  // destroyed.
  FOnChange = nullptr;
  reset();
  clearModifiedPattern();
}

void CPatMngrBase::doChange() {
  if (FOnChange) FOnChange(this);
}

void CPatMngrBase::setModified(bool value) {
  FModified = value;
  doChange();
}

void CPatMngrBase::setLastPath(const std::string& path) {
  if (path == FLastPath) return;
  FLastPath = path;
  doChange();
}

// The index and the pointer are dropped before the items are freed, so curPatObj does not dangle.
// effectScreenTone goes on using the old working copy until it is cleared or rebuilt.
Integer CPatMngrBase::reset() {
  const Integer n = count();
  patIdx = -1;
  curPatObj = nullptr;
  while (!FItems.empty()) FItems.erase(FItems.begin());
  doChange();
  return n;
}

void CPatMngrBase::clearModifiedPattern() {
  modPat.reset();
  doChange();
}

CPatObj* CPatMngrBase::updateModifiedPatParam() {
  if (!modPat) return nullptr;
  if (curPatObj != nullptr) {
    modPat->setName(curPatObj->Fname);
    modPat->ofs = curPatObj->ofs;
  }
  // The copy's pixels or dpi already carry the item's zoom, so the copy itself stands at 100.
  modPat->zoom = 100;
  doChange();
  return modPat.get();
}

bool CPatMngrBase::changeName(Integer index, const std::string& name) {
  CPatObj* p = getPattern(index);
  if (p == nullptr) return false;
  p->setName(name);
  // Keeps the working copy's name in step without building it again.
  if (index == patIdx && modPat) modPat->setName(name);
  setModified(true);
  return true;
}

Integer CPatMngrBase::setCurPat(Integer n) {
  if (FItems.empty()) {
    curPatObj = nullptr;
    clearModifiedPattern();
    patIdx = -1;
    return -1;
  }
  // The empty list has been dealt with above, so the upper bound is at least 0. In a list of 3, -5
  // becomes 0 and 99 becomes 2.
  patIdx = std::clamp(n, 0, count() - 1);
  curPatObj = FItems[static_cast<std::size_t>(patIdx)].get();
  makeModifiedPattern();
  return patIdx;
}

Integer CPatMngrBase::appendPattern(std::unique_ptr<CPatObj> pattern) {
  if (!pattern) return -1;
  FItems.push_back(std::move(pattern));
  setModified(true);
  return count() - 1;
}

Integer CPatMngrBase::insertPattern(Integer index, std::unique_ptr<CPatObj> pattern) {
  if (!pattern || index < 0 || index > count()) return -1;
  FItems.insert(FItems.begin() + index, std::move(pattern));
  // Keeps the same pattern current: with 2 current, an insertion at 2 makes it 3 and one at 3
  // leaves it. With no current pattern patIdx is -1 and stays so. curPatObj needs no update, as
  // moving the owning pointers leaves the objects where they are.
  if (patIdx >= index) ++patIdx;
  setModified(true);
  return index;
}

bool CPatMngrBase::deletePattern(Integer index) { return extractPattern(index) != nullptr; }

std::unique_ptr<CPatObj> CPatMngrBase::extractPattern(Integer index) {
  if (!isValidIndex(index)) return nullptr;
  const Integer current = patIdx;
  // The item is taken out before the erase, so it is still alive while setCurPat moves curPatObj
  // away from it.
  std::unique_ptr<CPatObj> item = std::move(FItems[static_cast<std::size_t>(index)]);
  FItems.erase(FItems.begin() + index);
  if (index == current) {
    // The next pattern has slid into index. Of 3 items with the last one current, removing index 2
    // leaves a count of 2 and selects 1; removing the sole item passes -1 to setCurPat, which
    // takes its empty-list branch.
    setCurPat(index == count() ? index - 1 : index);
  } else if (index < current) {
    setCurPat(current - 1);
  }
  setModified(true);
  return item;
}

// ---- CToneMngr ------------------------------------------------------------------------------

CToneMngr::CToneMngr()
    : FToneMaker(std::make_unique<CToneMaker>()), patWork(std::make_unique<TChannel>(256, 256)) {}

CToneMngr::~CToneMngr() {
  // The tones share the generator: they go first.
  FOnChange = nullptr;
  // This class's members are destroyed before the base's, so without these two calls the tones in
  // FItems and modPat would still exist after FToneMaker had gone.
  reset();
  modPat.reset();
}

std::unique_ptr<CPat8> CToneMngr::createPattern(Single w, Single h, Single pit, Single r) {
  // The conditions are written positively and negated as a whole, so a NaN size fails them too and
  // is refused before it is cast to an integer.
  if (!(w >= 1 && h >= 1 && w <= kToneWorkMaxSide && h <= kToneWorkMaxSide &&
        toneWorkSizeFits(std::int64_t(w), std::int64_t(h))) ||
      !validChannel(patWork.get()))
    return nullptr;
  auto pat =
      std::make_unique<CPat8>(static_cast<Integer>(w), static_cast<Integer>(h), kPatFlagAlpha);
  if (!validChannel(pat->FPattern)) return nullptr;
  patWork->PixelFill(0);
  // The first dot lies half a pitch diagonal in on both axes: a pitch of 8 gives about 5.66.
  const Single first = pit * std::sqrt(2.0f) / 2.0f;
  // The draw callback is shared beyond this object, so the previous one is kept and put back after
  // the dots are drawn.
  const fptrChannelDrawCallback was = getChannelDrawCallback();
  setChannelDrawCallback(penChannelPixel);
  patWork->drawPattern(first, first, w, h, pit, pit, r);
  setChannelDrawCallback(was);
  pat->copyImage(patWork.get());
  pat->setEnable(true);
  return pat;
}

Integer CToneMngr::appendPattern(Single w, Single h, Single pit, Single r) {
  auto pat = createPattern(w, h, pit, r);
  return pat ? appendPattern(std::unique_ptr<CPatObj>(std::move(pat))) : -1;
}

std::unique_ptr<CPat8> CToneMngr::createPattern(const TChannel* ch, Integer zoom,
                                                const TPoint* ofs) {
  if (!validChannel(ch) || ch->Width() <= 0 || ch->Height() <= 0) return nullptr;
  auto pat = std::make_unique<CPat8>(ch->Width(), ch->Height(), kPatFlagAlpha);
  if (!validChannel(pat->FPattern)) return nullptr;
  pat->copyImage(ch);
  pat->setEnable(true);
  pat->zoom = zoom;
  if (ofs != nullptr) pat->ofs = *ofs;
  return pat;
}

Integer CToneMngr::appendPattern(const TChannel* ch, Integer zoom, const TPoint* ofs) {
  auto pat = createPattern(ch, zoom, ofs);
  return pat ? appendPattern(std::unique_ptr<CPatObj>(std::move(pat))) : -1;
}

// An exception while building ends here as nil, which appendTone turns into -1.
std::unique_ptr<CPat8Tone> CToneMngr::createTone(const SToneAttr& attr, bool mk,
                                                 const TChannel* ch) {
  try {
    auto tone = std::make_unique<CPat8Tone>();
    if (!tone->build(&attr, FToneMaker.get(), mk, ch)) return nullptr;
    tone->setName(attr.name);
    return tone;
  } catch (...) {
    return nullptr;
  }
}

Integer CToneMngr::appendTone(const SToneAttr& attr, bool mk, const TChannel* ch) {
  auto tone = createTone(attr, mk, ch);
  return tone ? appendPattern(std::unique_ptr<CPatObj>(std::move(tone))) : -1;
}

Integer CToneMngr::duplicateTone(Integer index) {
  const CPatObj* p = getPattern(index);
  if (p == nullptr) return -1;
  try {
    std::unique_ptr<CPatObj> copy;
    // CPat8Tone derives from CPat8, so it is tested first; the other order would copy a tone as a
    // plain pattern.
    if (const auto* tone = dynamic_cast<const CPat8Tone*>(p))
      copy = std::make_unique<CPat8Tone>(tone);
    else if (const auto* plain = dynamic_cast<const CPat8*>(p))
      copy = std::make_unique<CPat8>(plain);
    else
      return -1;
    return appendPattern(std::move(copy));
  } catch (...) {
    return -1;
  }
}

// The tone is rebuilt in place, so its index and curPatObj stay valid. The working copy is not
// rebuilt here: makeModifiedPattern or setCurPat brings the new attributes to it.
bool CToneMngr::changeToneAttr(Integer index, const SToneAttr& attr, bool newId) {
  CPat8Tone* tone = getToneObj(index);
  if (tone == nullptr) return false;
  if (!tone->build(&attr, FToneMaker.get(), true, nullptr)) return false;
  tone->setName(attr.name);
  if (newId) tone->setNewID();
  setModified(true);
  return true;
}

Cardinal CToneMngr::effectScreenTone(Integer x, Integer y, Cardinal a) const {
  if (!modPat) return a;
  const Cardinal v = modPat->getValue(x, y, 0);
  // Multiplying by 32897 and shifting by 23 divides by 255, rounding down: 255 and 255 give 255,
  // 128 and 128 give 64. The 64-bit product leaves room for larger weights.
  return static_cast<Cardinal>((std::uint64_t(a) * v * 32897u) >> 23);
}

void CToneMngr::effectScreenToneRow(Integer x, Integer y, const Byte* a, Byte* out,
                                    Integer n) const {
  if (n <= 0) return;
  if (!modPat) {
    // memmove lets a and out overlap.
    std::memmove(out, a, static_cast<std::size_t>(n));
    return;
  }
  const CPat8& p = *modPat;
  const TChannel* ch = p.FPattern;
  // The run path reads the channel's row directly, so it needs a pattern that is no generated tone
  // and a channel of exactly the pattern's size. Other copies go through getValue pixel by pixel.
  const bool plain = dynamic_cast<const CPat8Tone*>(&p) == nullptr && ch != nullptr &&
                     p.size.x > 0 && p.size.y > 0 && ch->Width() == p.size.x &&
                     ch->Height() == p.size.y;
  if (!plain) {
    for (Integer i = 0; i < n; ++i) out[i] = static_cast<Byte>(effectScreenTone(x + i, y, a[i]));
    return;
  }
  const Integer w = p.size.x;
  // The % operator keeps the sign of the dividend, so a negative remainder is lifted into 0..m-1:
  // -3 in a width of 8 gives 5. The sums are made in 64 bits so that adding the offset cannot
  // overflow.
  auto wrap = [](std::int64_t v, Integer m) {
    std::int64_t r = v % m;
    return static_cast<Integer>(r < 0 ? r + m : r);
  };
  const Byte* row = ch->at(0, wrap(std::int64_t(y) + p.ofs.y, p.size.y));
  const Byte flip = p.Fnega ? 255 : 0;
  Integer px = wrap(std::int64_t(x) + p.ofs.x, w);
  for (Integer i = 0; i < n;) {
    // A run ends at the tile's right edge, and the next starts at column 0. With w 64, px 60 and n
    // 100 the runs are 4, 64 and 32.
    const Integer run = std::min(n - i, w - px);
    toneRun(a + i, row + px, flip, out + i, run);
    i += run;
    px = 0;
  }
}

// Brings modPat in line with the current item. A plain pattern is scaled by its pixels, a
// generated tone is rendered again at a scaled dpi. A nil answer does not always mean that the old
// copy was dropped: an item of an unexpected type returns early and leaves it.
CPatObj* CToneMngr::makeModifiedPattern() {
  CPatObj* cur = getCurPat();
  if (cur == nullptr) {
    clearModifiedPattern();
    return nullptr;
  }
  if (cur->objType == potStd) {
    const auto* plain = dynamic_cast<const CPat8*>(cur);
    if (plain == nullptr || plain->FPattern == nullptr) return nullptr;
    // Sized in 64 bits; an empty or oversized copy is none.
    const std::int64_t W = std::int64_t(plain->FPattern->Width()) * cur->zoom / 100;
    // The division truncates: a side of 64 at zoom 150 becomes 96, while a side of 3 at zoom 25
    // becomes 0 and is refused below.
    const std::int64_t H = std::int64_t(plain->FPattern->Height()) * cur->zoom / 100;
    if (!toneWorkSizeFits(W, H)) {
      clearModifiedPattern();
      return nullptr;
    }
    // A plain copy that already has the right size is filled again in place, which saves an
    // allocation and the change event of clearing it.
    const bool keep = modPat && modPat->objType == potStd &&
                      dynamic_cast<CPat8Tone*>(modPat.get()) == nullptr &&
                      modPat->FPattern != nullptr && modPat->FPattern->Width() == W &&
                      modPat->FPattern->Height() == H;
    if (!keep) {
      clearModifiedPattern();
      auto work = std::make_unique<CPat8>(Integer(W), Integer(H), kPatFlagAlpha);
      if (!validChannel(work->FPattern)) return nullptr;
      storeModifiedPattern(std::move(work));
    }
    if (cur->zoom == 100) {
      modPat->copy(plain);
    } else {
      scaleChannelWhole(plain->FPattern, modPat->FPattern);
      // The scaling was given just the base channel, so the smaller levels have to be made again
      // from it.
      modPat->rebuildMipmaps();
    }
    modPat->setEnable(true);
    modPat->Fnega = plain->Fnega;
    return updateModifiedPatParam();
  }
  if (cur->objType == potTone) {
    const auto* tone = dynamic_cast<const CPat8Tone*>(cur);
    if (tone == nullptr) return nullptr;
    if (!modPat || dynamic_cast<CPat8Tone*>(modPat.get()) == nullptr) {
      clearModifiedPattern();
      storeModifiedPattern(std::make_unique<CPat8Tone>());
    }
    // The scaling works on a copy of the attributes, so the item keeps its own dpi: 600 at zoom 50
    // renders at 300.
    SToneAttr attr = tone->toneAttr;
    if (cur->zoom != 100) attr.dpi = attr.dpi * static_cast<Single>(cur->zoom) / 100.0f;
    static_cast<CPat8Tone*>(modPat.get())->build(&attr, FToneMaker.get(), true, nullptr);
    return updateModifiedPatParam();
  }
  return nullptr;
}

// Adds the negative flag, which the base class does not carry over. For a generated tone this is
// the step that brings Fnega to the working copy.
CPatObj* CToneMngr::updateModifiedPatParam() {
  CPatObj* work = CPatMngrBase::updateModifiedPatParam();
  if (work != nullptr) {
    const auto* cur = dynamic_cast<const CPat8*>(getCurPat());
    if (cur != nullptr) modPat->Fnega = cur->Fnega;
  }
  return work;
}

bool CToneMngr::makeDefault() {
  // The built-in set: two dot grids of 64 × 64, pitch 8 radius 2 and pitch 16 radius 3.
  const bool ok = appendPattern(64, 64, 8, 2.0f) >= 0 && appendPattern(64, 64, 16, 3.0f) >= 0;
  if (ok && !isValidIndex(patIdx)) setCurPat(0);
  // The appends above have marked the set; the mark is cleared directly, without another change
  // event.
  FModified = false;
  return ok;
}

bool CToneMngr::load(const std::string& path, bool append) {
  const Byte code = readToneSetFile(path, *this, append);
  return reportSetLoad(code, kToneSetWord);
}

bool CToneMngr::load(bool append) {
  std::string path = LastPath();
  if (!execPresetFileDialog(path, ofScreenTonesR)) return false;
  return load(path, append);
}

bool CToneMngr::save(const std::string& path) {
  const Byte code = writeToneSetFile(path, *this);
  return reportSetSave(code, kToneSetWord);
}

bool CToneMngr::save() {
  std::string path = LastPath();
  if (!execPresetFileDialog(path, ofScreenTonesW)) return false;
  return save(path);
}

bool CToneMngr::loadDefault(bool make) {
  const std::string path = findDefaultPresetFile(pkTone, "default.zts");
  bool ok = !path.empty() && load(path, false);
  if (!ok) {
    if (make) ok = makeDefault();
    // Done even when the built-in set was made, as that set belongs to no file; with LastPath
    // empty, save() has no earlier file to propose.
    if (IPresetProfile* p = presetProfile()) p->setPresetFile(pkTone, std::string());
    setLastPath(std::string());
  }
  return ok;
}

}  // namespace vg
