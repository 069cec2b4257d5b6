// The factory of undo managers and the built-in block-copy manager.
#include "layers/undoSink.h"

#include <algorithm>
#include <deque>
#include <new>

#include "core/exUtils.h"
#include "core/vtc.h"
#include "platform/platform.h"
#include "platform/warning.h"

namespace vg {

namespace {

// One step: a copy of the same block range of every level. Every level shares level 0's block
// grid, so the range (bx0, by0, cols, rows) addresses all of them.
struct SImageStep {
  Integer idx = 0, id = 0, editMode = 0;
  sBox box;  // level-0 box as pushed (clipped to the image)
  Integer bx0 = 0, by0 = 0;
  std::vector<std::unique_ptr<CBlockVMTC>> levels;

  Cardinal memSize() const {
    Cardinal n = 0;
    for (const auto& l : levels)
      n += static_cast<Cardinal>(l->getCommitBlockCount()) * l->unitBytes;
    return n;
  }
};

std::unique_ptr<CBlockVMTC> copyLevel(CBlockVMTC* src) {
  auto c = std::make_unique<CBlockVMTC>(src->Width(), src->Height(), src->BLOCK_UNIT);
  if (!c->isEnable() || !c->simpleCopy(src)) return nullptr;
  return c;
}

class CBlockUndoMngr final : public CUndoMngr {
 public:
  CBlockUndoMngr(Integer undo, Integer redo) : maxUndo(undo), maxRedo(redo) {}

  void cleanAll() override {
    undoList.clear();
    redoList.clear();
  }
  bool canUndo() const override { return !undoList.empty(); }
  bool canRedo() const override { return !redoList.empty(); }

  Cardinal getUsedMemSize() const override {
    Cardinal n = 0;
    for (const auto& s : undoList) n += s->memSize();
    for (const auto& s : redoList) n += s->memSize();
    return n;
  }

  bool copy(const CUndoMngr* src) override {
    const auto* o = dynamic_cast<const CBlockUndoMngr*>(src);
    if (o == nullptr) return false;
    try {
      std::deque<std::unique_ptr<SImageStep>> u, r;
      for (const auto& s : o->undoList) u.push_back(cloneStep(*s));
      for (const auto& s : o->redoList) r.push_back(cloneStep(*s));
      undoList = std::move(u);
      redoList = std::move(r);
      trim(undoList, maxUndo);
      trim(redoList, maxRedo);
      return true;
    } catch (...) {
      return false;
    }
  }

  bool pushUndo(Integer idx, Integer id, const TBlockVMTCList& AMipmaps, const sBox* box,
                Integer AEditMode) override {
    if (box == nullptr || AMipmaps.empty() || maxUndo <= 0) return false;
    try {
      CBlockVMTC* l0 = AMipmaps[0].get();
      sBox b = *box;
      if (!clipBoxToSize(b, l0->imageSize)) return false;
      auto step = std::make_unique<SImageStep>();
      step->idx = idx;
      step->id = id;
      step->editMode = AEditMode;
      step->box = b;
      step->bx0 = b.x >> l0->BLOCK_SHIFT;
      step->by0 = b.y >> l0->BLOCK_SHIFT;
      const Integer cols = ((b.x + b.w - 1) >> l0->BLOCK_SHIFT) - step->bx0 + 1;
      const Integer rows = ((b.y + b.h - 1) >> l0->BLOCK_SHIFT) - step->by0 + 1;
      for (const auto& lv : AMipmaps) {
        const Integer e = lv->BLOCK_UNIT;
        auto rec = std::make_unique<CBlockVMTC>(cols * e, rows * e, e);
        TPoint dpos{0, 0};
        sBox sb{step->bx0 * e, step->by0 * e, cols * e, rows * e};
        if (!rec->isEnable() || !rec->simpleCopy(lv.get(), &dpos, &sb)) {
          showWarning(kBlockCommitFailedText);
          return false;
        }
        step->levels.push_back(std::move(rec));
      }
      undoList.push_back(std::move(step));
      trim(undoList, maxUndo);
      redoList.clear();
      return true;
    } catch (...) {
      showWarning(kBlockCommitFailedText);
      return false;
    }
  }

  bool popUndo(const TBlockVMTCList& AMipmaps, psBox box) override {
    return moveStep(undoList, redoList, maxRedo, AMipmaps, box);
  }
  bool popRedo(const TBlockVMTCList& AMipmaps, psBox box) override {
    return moveStep(redoList, undoList, maxUndo, AMipmaps, box);
  }

 private:
  static void trim(std::deque<std::unique_ptr<SImageStep>>& l, Integer max) {
    while (static_cast<Integer>(l.size()) > std::max(max, 0)) l.pop_front();
  }

  static std::unique_ptr<SImageStep> cloneStep(const SImageStep& s) {
    auto c = std::make_unique<SImageStep>();
    c->idx = s.idx;
    c->id = s.id;
    c->editMode = s.editMode;
    c->box = s.box;
    c->bx0 = s.bx0;
    c->by0 = s.by0;
    for (const auto& l : s.levels) {
      auto lc = copyLevel(l.get());
      if (lc == nullptr) throw std::bad_alloc();
      c->levels.push_back(std::move(lc));
    }
    return c;
  }

  // The step fits when every stored level has a level of the same block edge whose grid holds
  // the stored block range.
  static bool fits(const SImageStep& s, const TBlockVMTCList& levels) {
    if (levels.size() < s.levels.size()) return false;
    for (std::size_t k = 0; k < s.levels.size(); ++k) {
      const CBlockVMTC* rec = s.levels[k].get();
      const CBlockVMTC* lv = levels[k].get();
      if (lv == nullptr || lv->BLOCK_UNIT != rec->BLOCK_UNIT) return false;
      if (s.bx0 + rec->repSize.x > lv->repSize.x || s.by0 + rec->repSize.y > lv->repSize.y)
        return false;
    }
    return true;
  }

  // Swaps the newest step of from into the levels; the step then holds the pixels it
  // replaced and moves to the other list.
  static bool moveStep(std::deque<std::unique_ptr<SImageStep>>& from,
                       std::deque<std::unique_ptr<SImageStep>>& to, Integer maxTo,
                       const TBlockVMTCList& AMipmaps, psBox box) {
    if (from.empty()) return false;
    SImageStep& s = *from.back();
    if (!fits(s, AMipmaps)) return false;
    for (std::size_t k = 0; k < s.levels.size(); ++k) {
      CBlockVMTC* rec = s.levels[k].get();
      const Integer e = rec->BLOCK_UNIT;
      TPoint p{s.bx0 * e, s.by0 * e};
      sBox b{0, 0, rec->Width(), rec->Height()};
      AMipmaps[k]->SwapImage(rec, &p, &b);
    }
    if (box != nullptr) *box = s.box;
    std::unique_ptr<SImageStep> step = std::move(from.back());
    from.pop_back();
    to.push_back(std::move(step));
    trim(to, maxTo);
    return true;
  }

  Integer maxUndo, maxRedo;
  std::deque<std::unique_ptr<SImageStep>> undoList, redoList;
};

}  // namespace

std::unique_ptr<CUndoMngr> createBlockUndoMngr(Integer undo, Integer redo) {
  return std::make_unique<CBlockUndoMngr>(undo, redo);
}

std::unique_ptr<CUndoMngr> createUndoMngr(Integer undo, Integer redo) {
  const fptrCreateUndoMngr f = platform::hooks().createUndoMngr;
  return f != nullptr ? f(undo, redo) : createBlockUndoMngr(undo, redo);
}

}  // namespace vg
