#include "layers/mixedBlockLevels.h"

#include <algorithm>
#include <cstdint>

#include "core/halfReduce.h"
#include "core/streamStores.h"
#include "core/vtc.h"
#include "core/vtcBlendRows.h"

namespace vg {

namespace {

// A level block that came out as one colour is given back as updateLevels gives it back.
void shrinkLevelBlock(CBlockVMTC* ALevel, const SBlockPack* ABlock) {
  const sRect one{ABlock->box.x, ABlock->box.y, ABlock->box.x + 1, ABlock->box.y + 1};
  ALevel->shrinkMemory(&one, true);
}

bool twoColoured(const SBlockPack* ABlock) {
  return CLayerData::ILevelBlockSource::surelyTwoColoured(
      static_cast<const Cardinal*>(ABlock->vAddr), ABlock->vLength);
}

}  // namespace

CMixedBlockLevels::CMixedBlockLevels(CLayerData& N, ILayerBands* ABands) : FN(N), FBands(ABands) {
  const Integer columns = N.Image() != nullptr ? N.Image()->repSize.x : 0;
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    FMade[k].assign(std::size_t(columns), 0);
    FTwoColoured[k].assign(std::size_t(columns), 0);
  }
}

void CMixedBlockLevels::beginBand(Integer by) {
  if (by == FRow) return;
  FRow = by;
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    std::fill(FMade[k].begin(), FMade[k].end(), 0);
    std::fill(FTwoColoured[k].begin(), FTwoColoured[k].end(), 0);
  }
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    TMTC* rows =
        FBands != nullptr ? FBands->levelRows(FN, k, by * FN.Image()->BLOCK_UNIT) : nullptr;
    FRows[k] = rows != nullptr && rows->isEnable() ? rows : nullptr;
    FLevels[k] = FN.Images(k);
    if (FLevels[k] != nullptr && FPieces[k].bytes() != FLevels[k]->unitBytes)
      FPieces[k].take(FLevels[k]->unitBytes, 0);
  }
  // Levels 0 to 2 are written 32 bytes at a time as they are made where their rows allow.
  const auto aligned = [](const TMTC* rows) {
    return rows != nullptr && reinterpret_cast<std::uintptr_t>(rowWords(rows, 0, 0)) % 32 == 0 &&
           rows->Width() % 8 == 0;
  };
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) FRowsAligned[k] = aligned(FRows[k]);
}

psBlockPack CMixedBlockLevels::levelBlock(Integer k, Integer bx, Integer by) const {
  CBlockVMTC* lv = FLevels[k];
  if (lv == nullptr || lv->getBlockBase() == nullptr || bx >= lv->repSize.x || by >= lv->repSize.y)
    return nullptr;
  return lv->getBlockBase() + (std::ptrdiff_t(by) * lv->repSize.x + bx);
}

bool CMixedBlockLevels::drawBlock(const CBlockVMTC* ABase, TPoint ABaseAt, Cardinal ABaseAlpha,
                                  const CBlockVMTC* ASrc, TPoint ASrcAt, Cardinal ASrcAlpha,
                                  Integer x, Integer y) {
  CBlockVMTC* img = FN.Image();
  const Integer E = img->BLOCK_UNIT;
  const auto plain = [&] {
    return img->mixOverBaseBlock(ABase, ABaseAt, ABaseAlpha, ASrc, ASrcAt, ASrcAlpha, x, y);
  };
  if (E != kLayerBlockUnit || x < 0 || y < 0 || FN.ImageList().size() < kLayerMipmapLevels)
    return plain();
  const Integer bx = x / E, by = y / E, h = E / 2;
  beginBand(by);
  psBlockPack d1 = levelBlock(1, bx, by);
  if (FRows[0] == nullptr || FRows[1] == nullptr || d1 == nullptr || d1->commit ||
      d1->size.x != h || d1->size.y != h || d1->vLength != Cardinal(h * h * 4))
    return plain();
  const vtcrows::SMixedBlockOut out{
      FScratch, nullptr, FRowsAligned[0] ? rowWords(FRows[0], x, y) : nullptr, FRows[0]->Width()};
  bool uniform = false;
  if (!img->mixOverBaseBlockOut(ABase, ABaseAt, ABaseAlpha, ASrc, ASrcAt, ASrcAlpha, x, y, out,
                                uniform, &FPieces[0]))
    return false;
  if (!FRowsAligned[0]) {
    const auto* w = reinterpret_cast<const Cardinal*>(FScratch);
    for (Integer i = 0; i < E; ++i)
      streamWords(rowWords(FRows[0], x, y + i), w + i * E, std::size_t(E));
  }
  FBands->blockLoaded(0, bx);
  // A block of one colour was given back: its levels are the band's.
  if (uniform) return true;
  FTwoColoured[0][std::size_t(bx)] = 1;
  // Level 1 from the block in the cache, as updateLevels makes a new block.
  CBlockVMTC* l1 = FLevels[1];
  if (!l1->commitBlockForOverwrite(d1, &FPieces[1])) return true;
  // Its rows go to the flat image as they are made; a block given back below is loaded by the
  // band instead.
  const auto d1px = static_cast<psBGRA>(d1->vAddr);
  const Cardinal clear = d1->bgCol.word() & 0x00FFFFFFu;
  if (FRowsAligned[1]) {
    reduceSquare2x2OverStreamed(d1px, FScratch, h, clear, rowWords(FRows[1], bx * h, by * h),
                                FRows[1]->Width());
  } else {
    reduceSquare2x2Over(d1px, FScratch, h, clear);
    for (Integer i = 0; i < h; ++i)
      streamWords(rowWords(FRows[1], bx * h, by * h + i),
                  reinterpret_cast<const Cardinal*>(d1px) + i * h, std::size_t(h));
  }
  FMade[1][std::size_t(bx)] = FTwoColoured[1][std::size_t(bx)] = 1;
  if (!twoColoured(d1)) {
    shrinkLevelBlock(l1, d1);
    if (!d1->commit) return true;
  }
  FBands->blockLoaded(1, bx);
  makeLowerLevels(bx, by);
  return true;
}

bool CMixedBlockLevels::makeLowerLevelsAtOnce(Integer bx, Integer by) {
  static_assert(kLayerMipmapLevels == 5 && kLayerBlockUnit == 32);
  const SBlockPack* s = levelBlock(1, bx, by);
  if (s == nullptr || !s->commit || s->size.x != 16 || s->size.y != 16 || s->vLength != 1024)
    return false;
  psBlockPack d[3];
  Cardinal clears[3];
  Cardinal* out[3];
  Cardinal* rows[3];
  std::ptrdiff_t steps[3];
  for (Integer i = 0; i < 3; ++i) {
    const Integer k = i + 2, w = 8 >> i;
    d[i] = levelBlock(k, bx, by);
    if (d[i] == nullptr || d[i]->commit || d[i]->size.x != w || d[i]->size.y != w ||
        d[i]->vLength != Cardinal(w * w * 4))
      return false;
    clears[i] = d[i]->bgCol.word() & 0x00FFFFFFu;
    // The rows go to the flat image where makeLowerLevels would put them there.
    TMTC* r = FRows[k];
    rows[i] = r != nullptr && (w < 8 || FRowsAligned[k]) ? rowWords(r, bx * w, by * w) : nullptr;
    steps[i] = r != nullptr ? r->Width() : 0;
  }
  for (Integer i = 0; i < 3; ++i) {
    if (FLevels[i + 2]->commitBlockForOverwrite(d[i], &FPieces[i + 2])) continue;
    for (Integer j = 0; j < i; ++j) FLevels[j + 2]->decommitBlock(d[j]);
    return false;
  }
  for (Integer i = 0; i < 3; ++i) out[i] = static_cast<Cardinal*>(d[i]->vAddr);
  reduceLevels16Over(out, clears, static_cast<const Cardinal*>(s->vAddr), rows, steps);
  // As makeLowerLevels goes on: a level that comes out of one colour leaves the levels below to
  // the band (their memory given back, their rows in the flat image loaded again by the band).
  for (Integer i = 0; i < 3; ++i) {
    const Integer k = i + 2;
    FMade[k][std::size_t(bx)] = FTwoColoured[k][std::size_t(bx)] = 1;
    if (!twoColoured(d[i])) {
      shrinkLevelBlock(FLevels[k], d[i]);
      if (!d[i]->commit) {
        for (Integer j = i + 1; j < 3; ++j) FLevels[j + 2]->decommitBlock(d[j]);
        return true;
      }
    }
    if (rows[i] != nullptr) FBands->blockLoaded(k, bx);
  }
  return true;
}

void CMixedBlockLevels::makeLowerLevels(Integer bx, Integer by) {
  if (makeLowerLevelsAtOnce(bx, by)) return;
  for (Integer k = 2; k < kLayerMipmapLevels; ++k) {
    const SBlockPack* s = levelBlock(k - 1, bx, by);
    psBlockPack d = levelBlock(k, bx, by);
    CBlockVMTC* lv = FLevels[k];
    if (d == nullptr || d->commit || !lv->commitBlockForOverwrite(d, &FPieces[k])) return;
    const Cardinal clear = d->bgCol.word() & 0x00FFFFFFu;
    // A square block of half its source's edge, as the band passes find them, puts its rows in
    // the flat image as it is made (32 bytes at a time only on rows that allow it); the band
    // loads any other.
    const Integer w = d->size.x;
    const bool square = s != nullptr && s->commit && d->size.y == w && s->size.x == 2 * w &&
                        s->size.y == 2 * w && d->vLength == Cardinal(w * w * 4);
    TMTC* rows = FRows[k];
    const bool streamed = square && rows != nullptr && (w < 8 || FRowsAligned[k]);
    if (streamed)
      reduceSquare2x2OverStreamed(static_cast<psBGRA>(d->vAddr),
                                  static_cast<const sBGRA*>(s->vAddr), w, clear,
                                  rowWords(rows, bx * w, by * w), rows->Width());
    else
      reduceVMTCBlock2x2Over(d, s, clear);
    FMade[k][std::size_t(bx)] = FTwoColoured[k][std::size_t(bx)] = 1;
    if (!twoColoured(d)) {
      shrinkLevelBlock(lv, d);
      if (!d->commit) return;
    }
    if (streamed) FBands->blockLoaded(k, bx);
  }
}

bool CMixedBlockLevels::marked(const std::vector<char>* AMarks, Integer ALevel,
                               const SBlockPack* ABlock) const {
  if (ALevel < 0 || ALevel >= kLayerMipmapLevels || ABlock->bpos.y != FRow) return false;
  const auto& m = AMarks[ALevel];
  return std::size_t(ABlock->bpos.x) < m.size() && m[std::size_t(ABlock->bpos.x)] != 0;
}

bool CMixedBlockLevels::rowMadeAhead(Integer ALevel, Integer ARow, Integer AColumn0,
                                     Integer AColumn1) {
  if (ALevel < 1 || ALevel >= kLayerMipmapLevels || ARow != FRow || AColumn0 < 0 ||
      AColumn1 < AColumn0)
    return false;
  const auto& made = FMade[ALevel];
  const auto& two = FTwoColoured[ALevel];
  if (std::size_t(AColumn1) >= made.size()) return false;
  for (auto c = std::size_t(AColumn0); c <= std::size_t(AColumn1); ++c)
    if (made[c] == 0 || two[c] == 0) return false;
  return true;
}

bool CMixedBlockLevels::makeLevelBlock(Integer ALevel, CBlockVMTC*, psBlockPack ABlock) {
  return marked(FMade, ALevel, ABlock);
}

bool CMixedBlockLevels::madeTwoColoured(Integer ALevel, const SBlockPack* ABlock) {
  return marked(FTwoColoured, ALevel, ABlock);
}

}  // namespace vg
