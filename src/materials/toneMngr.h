// The user's screen-tone set: an ordered, owning list of plain patterns (CPat8) and generated
// tones (CPat8Tone) with a current pattern and a working copy of it at the zoom it asks for.
// Strokes with a screen tone weight their coverage by the working copy (effectScreenTone).
// CPatMngrBase is the list with its current pattern, working copy, modified mark, path and
// change event; CToneMngr adds the shared tone generator, the ways to make patterns and tones,
// the built-in set and the tone-set file (.zts).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/channel.h"
#include "core/patObj.h"
#include <cstdint>

#include "core/tone.h"
#include "events/eventSource.h"
#include "materials/presetList.h"

namespace vg {

// The largest side and the largest area of a working copy: a pattern tile is a small repeating
// image, and a zoomed copy of one that would take more than 16 M pixels (five levels of two
// channels each) is none, however its file or caller asks for it.
inline constexpr Integer kToneWorkMaxSide = 32767;
inline constexpr std::int64_t kToneWorkMaxArea = std::int64_t(1) << 24;

// Whether a working copy of w x h pixels can be made.
constexpr bool toneWorkSizeFits(std::int64_t w, std::int64_t h) {
  return w >= 1 && h >= 1 && w <= kToneWorkMaxSide && h <= kToneWorkMaxSide &&
         w * h <= kToneWorkMaxArea;
}

class CPatMngrBase : public IEventToneSource {
 public:
  CPatMngrBase() = default;
  ~CPatMngrBase() override;
  CPatMngrBase(const CPatMngrBase&) = delete;
  CPatMngrBase& operator=(const CPatMngrBase&) = delete;

  Integer count() const { return static_cast<Integer>(FItems.size()); }
  Integer getCurIndex() const { return patIdx; }
  CPatObj* getCurPat() const { return curPatObj; }
  CPatObj* getCurModPat() const { return modPat.get(); }
  // The current pattern, as the event recorder and the drawing window read it.
  const CPatObj* curPat() const override { return curPatObj; }
  bool Modified() const { return FModified; }
  void setModified(bool value);
  const std::string& LastPath() const { return FLastPath; }
  void setLastPath(const std::string& path);
  void setOnChange(TSetNotify handler) { FOnChange = std::move(handler); }

  bool isValidIndex(Integer index) const { return index >= 0 && index < count(); }
  virtual bool hasCurPat() const { return count() > 0 && isValidIndex(patIdx); }
  // No current pattern, every item freed, one change event; the number there was. The working
  // copy stays.
  virtual Integer reset();
  // Frees the working copy; a change event.
  virtual void clearModifiedPattern();
  // Builds the working copy of the current pattern; nil when there is none.
  virtual CPatObj* makeModifiedPattern() = 0;
  // Gives the working copy the current pattern's name and offset and zoom 100; a change event.
  virtual CPatObj* updateModifiedPatParam();

  CPatObj* getPattern(Integer index) const {
    return isValidIndex(index) ? FItems[static_cast<std::size_t>(index)].get() : nullptr;
  }
  // Renames the item (and the working copy when it is the current one); marks the set.
  bool changeName(Integer index, const std::string& name);
  // n clamped into the list becomes current and the working copy is made; -1 (no working copy)
  // on an empty list.
  Integer setCurPat(Integer n);
  // Takes the pattern at the end; marks the set; its index.
  Integer appendPattern(std::unique_ptr<CPatObj> pattern);
  // Takes the pattern before index (count appends); the same pattern stays current; marks the
  // set. Its index, or -1 (the pattern freed) for none or an index outside 0..count.
  Integer insertPattern(Integer index, std::unique_ptr<CPatObj> pattern);
  // Frees the item; the same pattern stays current when another was deleted, a deleted current
  // one is followed by the next (the last when it was the last). Marks the set.
  bool deletePattern(Integer index);
  // Takes the item out of the list without freeing it, the current pattern following as for
  // deletePattern; nil for an index outside the list.
  std::unique_ptr<CPatObj> extractPattern(Integer index);

 protected:
  void doChange();
  // The working copy replaced (nil to drop it) without a change event.
  void storeModifiedPattern(std::unique_ptr<CPat8> work) { modPat = std::move(work); }

  std::vector<std::unique_ptr<CPatObj>> FItems;
  Integer patIdx = -1;
  CPatObj* curPatObj = nullptr;
  std::unique_ptr<CPat8> modPat;
  bool FModified = false;
  std::string FLastPath;
  TSetNotify FOnChange;
};

class CToneMngr : public CPatMngrBase {
 public:
  CToneMngr();
  ~CToneMngr() override;

  // The current pattern as a CPat8; nil when none.
  CPat8* getActiveTone() const { return dynamic_cast<CPat8*>(getCurPat()); }
  CPat8Tone* getToneObj(Integer index) const { return dynamic_cast<CPat8Tone*>(getPattern(index)); }
  CToneMaker& toneMaker() { return *FToneMaker; }

  // A plain w × h pattern of anti-aliased dots of radius r every pit pixels; nil when it cannot
  // be made.
  std::unique_ptr<CPat8> createPattern(Single w, Single h, Single pit, Single r);
  Integer appendPattern(Single w, Single h, Single pit, Single r);
  // A plain pattern holding a copy of ch, at zoom and, when given, offset.
  std::unique_ptr<CPat8> createPattern(const TChannel* ch, Integer zoom, const TPoint* ofs);
  Integer appendPattern(const TChannel* ch, Integer zoom, const TPoint* ofs);
  using CPatMngrBase::appendPattern;
  // A tone of attr sharing the set's generator: with ch and without mk the generator is not
  // rebuilt and ch becomes the tone's image, else the generator is rebuilt and renders it.
  std::unique_ptr<CPat8Tone> createTone(const SToneAttr& attr, bool mk, const TChannel* ch);
  Integer appendTone(const SToneAttr& attr, bool mk, const TChannel* ch);
  // A copy of the item appended with a fresh identifier; -1 when there is none.
  Integer duplicateTone(Integer index);
  // Rebuilds a tone from attr; a new identifier with newId. False for a plain pattern.
  bool changeToneAttr(Integer index, const SToneAttr& attr, bool newId);

  // The weight a scaled by the working copy at (x, y): (a × v × 32897) >> 23; a without a
  // working copy.
  Cardinal effectScreenTone(Integer x, Integer y, Cardinal a) const;
  // The same for n weights from (x, y) rightwards, a plain working copy's row read in runs;
  // out[i] is effectScreenTone(x + i, y, a[i]).
  void effectScreenToneRow(Integer x, Integer y, const Byte* a, Byte* out, Integer n) const;

  CPatObj* makeModifiedPattern() override;
  CPat8* makeModifiedTone() { return dynamic_cast<CPat8*>(makeModifiedPattern()); }
  CPatObj* updateModifiedPatParam() override;

  // The two built-in dot patterns appended; index 0 current when none was; not modified.
  bool makeDefault();
  // Reads a tone-set file, replacing the set or appending to it; a failure is shown as a
  // warning. True when the reader answered 0.
  bool load(const std::string& path, bool append);
  bool load(bool append);
  bool save(const std::string& path);
  bool save();
  // The user's tone set (the profile's toneFile, else the preset folder's "default.zts"); when
  // none loads: the built-in set with make, no configured file and no LastPath.
  bool loadDefault(bool make);

 private:
  std::unique_ptr<CToneMaker> FToneMaker;
  std::unique_ptr<TChannel> patWork;
};

}  // namespace vg
