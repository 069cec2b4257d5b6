// CMixedBlockLevels: merge down's normal mix of a block over its base copy, with the block's
// reduced levels and its rows in the bands' flat image, made while the block is in the cache.
//
// drawBlock mixes one whole block of the new layer (CBlockVMTC::mixOverBaseBlockOut) into a
// scratch block, writes it past the cache into the layer's block and into level 0 of the
// bands' flat image (ILayerBands::levelRows), and, where the block holds two colours or more,
// reduces it into its level-1 block (also written to level 1 of the flat image), and that
// block into levels 2 to 4 (each also written to its level of the flat image), each compacted
// as updateLevels would. As the level source of the
// band's drawWithLevels it then answers for those blocks: the band's compaction, reduction and
// loading pass over them, so that no pass reads the block written past the cache. The blocks
// and bytes on every level, and in the flat image, are those of the band passes.
#pragma once

#include <vector>

#include "core/blockMemory.h"
#include "core/types.h"
#include "layers/layerData.h"

namespace vg {

class CMixedBlockLevels final : public CLayerData::ILevelBlockSource {
 public:
  // The new layer N (level 0 and its four levels, not yet drawn) and the bands told of it (nil
  // allowed: the blocks are then drawn by mixOverBaseBlock alone).
  CMixedBlockLevels(CLayerData& N, ILayerBands* ABands);

  // CBlockVMTC::mixOverBaseBlock of the block of N at (x, y) with the same arguments, and that
  // block's levels as above where the bands take its rows. False, changing nothing, where
  // mixOverBaseBlock draws nothing.
  bool drawBlock(const CBlockVMTC* ABase, TPoint ABaseAt, Cardinal ABaseAlpha,
                 const CBlockVMTC* ASrc, TPoint ASrcAt, Cardinal ASrcAlpha, Integer x, Integer y);

  bool makeLevelBlock(Integer ALevel, CBlockVMTC* ALevelImage, psBlockPack ABlock) override;
  // Level 0 included: a block drawn here that holds two colours or more.
  bool madeTwoColoured(Integer ALevel, const SBlockPack* ABlock) override;
  // A row of the band whose blocks of ALevel were all made here and kept as holding two colours
  // (each made from a block above that stays committed: its level would be made from it).
  bool rowMadeAhead(Integer ALevel, Integer ARow, Integer AColumn0, Integer AColumn1) override;

 private:
  // The band of block row by begins: the records cleared, the flat images asked for.
  void beginBand(Integer by);
  // The block (bx, by) of level k (nil where the level has no such block).
  psBlockPack levelBlock(Integer k, Integer bx, Integer by) const;
  // The levels below the block (bx, by) of level 1, made from it; at a block that comes out of
  // one colour the rest is left to the band.
  void makeLowerLevels(Integer bx, Integer by);
  // The same in one pass over the three levels (reduceLevels16Over) where each block below is
  // whole, uncommitted and takes its memory; false, changing nothing, elsewhere.
  bool makeLowerLevelsAtOnce(Integer bx, Integer by);
  bool marked(const std::vector<char>* AMarks, Integer ALevel, const SBlockPack* ABlock) const;

  CLayerData& FN;
  ILayerBands* FBands;
  Integer FRow = -1;
  // Per level, per block column of the band: made here; made and holding two colours or more.
  std::vector<char> FMade[kLayerMipmapLevels], FTwoColoured[kLayerMipmapLevels];
  // The levels of the flat image; whether their rows lie on 32-byte boundaries.
  TMTC* FRows[kLayerMipmapLevels] = {};
  bool FRowsAligned[kLayerMipmapLevels] = {};
  // N's level images, as the band begins.
  CBlockVMTC* FLevels[kLayerMipmapLevels] = {};
  // The memory of the blocks of each level, taken many pieces at a time.
  CBlockMemoryBatch FPieces[kLayerMipmapLevels];
  alignas(64) sBGRA FScratch[kLayerBlockUnit * kLayerBlockUnit];
};

}  // namespace vg
