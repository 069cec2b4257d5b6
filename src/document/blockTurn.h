// The quarter turn of a sparse layer image block by block: a destination block whose pixels
// would all be of one colour stays uncommitted with that colour (as shrinkMemory(false) would
// leave it afterwards), any other is committed and filled from at most two source blocks. The
// same pixels as the plain per-pixel CBlockVMTC::rot90 (the tests hold one to the other).
#pragma once

#include <vector>

#include "core/vtc.h"
#include "layers/layerData.h"

namespace vg {

// A block of an image a quarter turn reads: its memory (rows `row` pixels apart), or nullptr and
// its colour while uncommitted.
struct TurnSourceBlock {
  const Cardinal* px = nullptr;
  Cardinal colour = 0;
  Integer row = 0;
};

// The blocks of an image gathered in one pass over its block table in table order. A turn reads
// the source a block column at a time: from the table itself each block's record would be a
// cache miss of its own.
class TurnSourceGrid {
 public:
  TurnSourceGrid() = default;
  TurnSourceGrid(TurnSourceGrid&&) = default;
  TurnSourceGrid& operator=(TurnSourceGrid&&) = default;
  ~TurnSourceGrid();
  void gather(const CBlockVMTC& AImage);
  bool gathered() const { return !FCells.empty(); }
  const TurnSourceBlock& at(Integer bx, Integer by) const {
    return FCells[std::size_t(bx) + std::size_t(by) * std::size_t(FCols)];
  }
  Integer edge() const { return FEdge; }
  Integer shift() const { return FShift; }

 private:
  std::vector<TurnSourceBlock> FCells;
  Integer FCols = 0, FEdge = 0, FShift = 0;
};

// dst must be src's height x width with src's block edge and no committed block. False (dst
// partly written) when a block cannot be committed.
bool turnBlockImage90(const CBlockVMTC& src, CBlockVMTC& dst, bool right);

// The reduced levels of a layer image turned by turnBlockImage90, for
// CLayerData::updateMipmapCaches(ILevelBlockSource&): AOld holds the image's levels before the
// turn (level 0 first). A level block is turned from the old level where that gives the bytes
// the reduction would: its level-0 block lies inside the image and the turned side (the old
// height clockwise, else the width) halves evenly down to the level. Then every group of four
// pixels the reduction takes is the turn of a group of the old level above, the mipmap rule
// does not depend on the order of its four pixels (sums exact in every form of it), and where
// all four alphas are 0 the rule keeps the colour the new block was committed with, which is
// written there instead of the old level's colour (the only pixels of alpha 0 the rule makes).
// Every other block is reduced as before.
class TurnedLevels final : public CLayerData::ILevelBlockSource {
 public:
  TurnedLevels(const TBlockVMTCList& AOld, bool ARight);
  bool makeLevelBlock(Integer ALevel, CBlockVMTC* ALevelImage, psBlockPack ABlock) override;

 private:
  const TBlockVMTCList& FOld;
  bool FRight;
  std::vector<TurnSourceGrid> FGrids;  // the old levels' blocks, gathered on first use
};

}  // namespace vg
