/*
 * Builds a halving stack of block channels and carries level 0's content down through it. Edits go
 * to level 0, and reduceMaskLevels then passes the touched blocks on one level at a time. After
 * level 0 changes size, relayoutMaskLevels must run first and a whole reduction after it, because
 * the new layout starts without contents.
 */
#include "layers/maskLevels.h"

#include <algorithm>

namespace vg {

TBlockVCHList makeMaskLevels(Integer w, Integer h, Integer edge0, Cardinal initValue,
                             Integer levels) {
  TBlockVCHList list;
  Integer lw = w, lh = h, edge = edge0;
  for (Integer k = 0; k < levels; ++k) {
    // With edge0 16 the five edges are 16, 8, 4, 2 and 1; with 8 the fifth would be 0, and the
    // whole list is dropped rather than returned short.
    if (edge < 1) return {};
    auto lv = std::make_unique<CBlockVCH>(lw, lh, edge, initValue);
    if (!lv->isEnable()) return {};
    list.push_back(std::move(lv));
    lw = (lw + 1) >> 1;
    lh = (lh + 1) >> 1;
    edge >>= 1;
  }
  return list;
}

void reduceMaskLevels(TBlockVCHList& levels, Integer bx0, Integer by0, Integer bx1, Integer by1) {
  // Finest first, since each level reads the one rebuilt just before it.
  for (std::size_t i = 1; i < levels.size(); ++i) {
    CBlockVCH* S = levels[i - 1].get();
    CBlockVCH* D = levels[i].get();
    const Integer ex = std::min({bx1, S->repSize.x, D->repSize.x});
    const Integer ey = std::min({by1, S->repSize.y, D->repSize.y});
    for (Integer by = std::max(by0, 0); by < ey; ++by) {
      for (Integer bx = std::max(bx0, 0); bx < ex; ++bx) {
        const SBlockPack* sp = S->seekBlockBP(bx, by);
        psBlockPack dp = D->seekBlockBP(bx, by, false);
        if (sp == nullptr || dp == nullptr) continue;
        if (sp->commit) {
          if (D->commitBlock(dp)) reduceVCHBlock2x2(dp, sp);
        } else {
          if (dp->commit) D->decommitBlock(dp);
          dp->bgCol = sp->bgCol;
        }
      }
    }
  }
}

void reduceMaskLevels(TBlockVCHList& levels) {
  if (levels.empty()) return;
  reduceMaskLevels(levels, 0, 0, levels[0]->repSize.x, levels[0]->repSize.y);
}

void relayoutMaskLevels(TBlockVCHList& levels) {
  for (std::size_t k = 1; k < levels.size(); ++k) {
    const CBlockVCH* up = levels[k - 1].get();
    levels[k]->Resize((up->Width() + 1) >> 1, (up->Height() + 1) >> 1);
  }
}

TBlockVCHList copyMaskLevels(const TBlockVCHList& src) {
  TBlockVCHList list;
  for (const auto& lv : src) {
    auto m = std::make_unique<CBlockVCH>(lv.get());
    // A source level that is itself not enabled does not count as a failed copy.
    if (!m->isEnable() && lv->isEnable()) return {};
    list.push_back(std::move(m));
  }
  return list;
}

}  // namespace vg
