// CBlockImage: the base of the block-tiled sparse rasters (the 32-bit layer image and the 8-bit
// block channel). The image is cut into square blocks of a power-of-two edge; a block either owns
// memory for all its pixels (committed) or reads everywhere as one value, its bgCol.
//
// Area operations walk the image piece by piece through the four walkers below; a piece never
// crosses a block border, so per-block code can treat uniform blocks by their value alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/dibCore.h"
#include "core/dynArray.h"
#include "core/types.h"

namespace vg {

using NativeUInt = std::uintptr_t;

class CBlockImage;
class TMemoryPool;

// One block. The flags share a word with vLength so that the record, naturally aligned, stays
// under 64 bytes (an untouched block costs this record alone). Bit-fields cannot be bound to
// references: copy commit or vLength into a local before handing them on by reference.
struct SBlockPack {
  TPoint bpos;            // block column and row
  sSize size;             // size of the block memory in pixels (edge x edge, edge blocks included)
  sBox box;               // the block's valid pixels in image coordinates
  sBGRA bgCol;            // the uniform value while uncommitted; kept (stale) while committed
  Cardinal vLength : 30;  // bytes of block memory (= unitBytes)
  bool commit : 1;        // the block owns memory
  bool warned : 1;        // a failed commit of this block was already reported to the user
  void* vAddr;    // block memory (vLength bytes, rows of size.x pixels); nil while uncommitted
  CDibCore* obj;  // the block's view; made when the block is first committed, then kept
                  // for the life of the table and travelling with the memory on swaps
};
using psBlockPack = SBlockPack*;
// An uncommitted block whose uniform value is fully transparent.
inline bool transparentUniform(const SBlockPack* b) { return !b->commit && b->bgCol.a == 0; }
static_assert(sizeof(SBlockPack) == 56);

// Per-piece procedures of the walkers; v0 and v1 are passed through unchanged.
using fptrBlkFlt = bool (*)(CBlockImage* dst, const sBox* box, NativeUInt v0, NativeUInt v1);
using fptrBlkEfctTo = bool (*)(CDibCore* dst, CBlockImage* src, const TPoint* dpos, const sBox* box,
                               NativeUInt v0, NativeUInt v1);
using fptrBlkEfctFrom = bool (*)(CBlockImage* dst, CDibCore* src, const TPoint* dpos,
                                 const sBox* box, NativeUInt v0, NativeUInt v1);
using fptrBlkEfct = bool (*)(CBlockImage* dst, CBlockImage* src, const TPoint* dpos,
                             const sBox* box, NativeUInt v0, NativeUInt v1);

// A piece of a two-image walk: source position, destination position, size.
struct SBlockPiece {
  Integer sx, sy, dx, dy, w, h;
};

// The block-memory failures of one operation on block images (a walk over an area, a block
// copy, a row): the first block that cannot be committed shows the warning, the later ones are
// only counted. Scopes nest on a thread; the outermost one is the operation. Outside any
// operation (single pixels) each block warns once until it is committed again.
class BlockOperation {
 public:
  BlockOperation() {
    State& s = state();
    if (s.depth++ == 0) {
      s.failures = 0;
      s.shown = false;
    }
  }
  ~BlockOperation() { --state().depth; }
  BlockOperation(const BlockOperation&) = delete;
  BlockOperation& operator=(const BlockOperation&) = delete;

  // Blocks of this thread's running (or last) operation that could not be committed.
  static Integer failures() { return state().failures; }
  // Counts a failed commit; answers whether the warning is to be shown for it. blockWarned:
  // the block's own failure was shown already.
  static bool reportFailure(bool blockWarned) {
    State& s = state();
    ++s.failures;
    if (blockWarned || (s.depth > 0 && s.shown)) return false;
    if (s.depth > 0) s.shown = true;
    return true;
  }

 private:
  struct State {
    Integer depth = 0;
    Integer failures = 0;
    bool shown = false;
  };
  static State& state() {
    static thread_local State s;
    return s;
  }
};

// Walks box (source coordinates) placed at dpos in pieces that never cross a multiple of the
// edge E (a power of two) of the source (onDst false) or of the destination (onDst true): bands
// top to bottom, each left to right. Stops when fn answers false and answers false then.
// fn is taken by value: a local copy lets the compiler keep the captures in registers around
// the per-pixel kernel calls of the callers (about 10% on the view composite).
template <class F>
inline bool walkBlockPieces(const sBox& box, const TPoint& dpos, Integer E, bool onDst, F fn) {
  const BlockOperation operation;
  const Integer M = E - 1;
  Integer sy = box.y, dy = dpos.y;
  for (Integer H = box.h; H > 0;) {
    const Integer bh = std::min(H, E - ((onDst ? dy : sy) & M));
    Integer sx = box.x, dx = dpos.x;
    for (Integer W = box.w; W > 0;) {
      const Integer pw = std::min(W, E - ((onDst ? dx : sx) & M));
      if (!fn(SBlockPiece{sx, sy, dx, dy, pw, bh})) return false;
      sx += pw;
      dx += pw;
      W -= pw;
    }
    sy += bh;
    dy += bh;
    H -= bh;
  }
  return true;
}

// Pieces split at the source's blocks (edge Es) and again at the destination's (edge Ed).
template <class F>
inline bool walkBlockPieces2(const sBox& box, const TPoint& dpos, Integer Es, Integer Ed, F fn) {
  return walkBlockPieces(box, dpos, Es, false, [&](const SBlockPiece& p) {
    return walkBlockPieces(sBox{p.sx, p.sy, p.w, p.h}, TPoint{p.dx, p.dy}, Ed, true, fn);
  });
}

// The two texts shown through showWarning when block memory fails.
inline constexpr std::u16string_view kBlockCommitFailedText = u"メモリ不足により障害が発生しました";
inline constexpr std::u16string_view kBlockFreeFailedText = u"メモリに重大な障害があります";

// The largest side of a block image: layer images and masks never pass it (16.16 positions
// reach +-32767 pixels). A larger image is refused.
inline constexpr Integer kMaxBlockImageSide = 32767;
// Whether a side (in 64 bits, before it is narrowed) is one a block image can have.
constexpr bool sideHeld(std::int64_t v) { return v >= 1 && v <= kMaxBlockImageSide; }

// Rounds box outwards to whole blocks of the given edge (mask = edge - 1), in place.
void alignBoxToBlocks(psBox box, Integer edge, Integer mask);

class CBlockImage {
 public:
  // Sets the edge u and the layout; builds no blocks (the subclass calls createBlocks).
  CBlockImage(Integer w, Integer h, Integer b, Integer u);
  virtual ~CBlockImage();
  CBlockImage(const CBlockImage&) = delete;
  CBlockImage& operator=(const CBlockImage&) = delete;

  // ---- Virtual operations, in slot order ----
  virtual bool isEnable() const;
  virtual void initBlockUnit();
  virtual bool createBlocks();
  virtual bool commitBlock(psBlockPack pack);
  virtual bool decommitBlock(psBlockPack pack);
  virtual bool initBlock(psBlockPack pack) = 0;
  // Address of pixel (x, y) in its block memory, committing the block when need is true; nil
  // outside the grid or while the block is uncommitted.
  virtual void* seekBlockPixel(Integer x, Integer y, bool need) = 0;
  // The block holding pixel (x, y); nil outside the grid.
  virtual psBlockPack seekBlock(Integer x, Integer y, bool need) = 0;
  // Commits the block without giving its memory the block's value, for a caller that writes
  // every byte of it next (a whole-block copy or reduction). Where a subclass does not tell the
  // two apart this is commitBlock.
  virtual bool commitBlockForOverwrite(psBlockPack pack) { return commitBlock(pack); }

  // ---- Layout ----
  void setBlockUnit(Integer u);
  void initLayout(Integer w, Integer h, Integer pixelBytes);
  // All pixels are lost; the edge stays.
  bool Resize(Integer w, Integer h);
  void resetImage();
  void freeBlocks();

  // ---- Blocks ----
  // Block column x, row y (nil outside the grid); with need the block is committed first (the
  // caller tests commit of the record).
  psBlockPack seekBlockBP(Integer x, Integer y, bool need);
  const SBlockPack* seekBlockBP(Integer x, Integer y) const;
  psBlockPack getBlockBase() const { return static_cast<psBlockPack>(blkArray.ptr); }
  Integer getBlockCount() const { return blkArray.ptr != nullptr ? blkArray.num : 0; }
  // Bounds of the committed blocks in block units; (repSize.x, repSize.y, 0, 0) when none.
  sRect getValidateBlock() const;
  // Commits the uncommitted block pack with memory that blockMemoryAlloc answered for its
  // vLength (its bytes are not set, as by commitBlockForOverwrite): for a caller that takes the
  // memory of many blocks at once (blockMemoryAllocMany), of an image whose memory is block
  // memory (allocBlockMemory not replaced).
  void commitBlockWith(psBlockPack pack, void* memory) {
    pack->vAddr = memory;
    pack->commit = true;
    pack->warned = false;
    noteUsedBlock(pack);
    ++committedCount;
  }
  // Kept as blocks are committed, given back and exchanged.
  Integer getCommitBlockCount() const { return committedCount; }
  // Every block of a non-empty table owns memory.
  bool allBlocksCommitted() const {
    return getBlockCount() > 0 && committedCount == getBlockCount();
  }
  Cardinal getImageDataBytes() const { return 0; }
  void setMemoryPool(TMemoryPool*) {}

  // ---- Geometry ----
  bool clipping(psRect r) const;
  bool clipping(psBox box) const;
  void convToBlockOffset(psPos pos) const;
  void convToBlockBound(psBox box) const;
  // The box (one piece inside the block) covers every valid pixel of the block.
  static bool blkpkCheckAll(const SBlockPack* pack, const sBox* box);

  const sSize* PSZ() const { return FPSZ; }
  Integer Width() const { return imageSize.x; }
  Integer Height() const { return imageSize.y; }

  // ---- Walkers: the caller's position and box are clipped in place ----
  bool filterArea(psBox box, NativeUInt v0, NativeUInt v1, fptrBlkFlt fnFlt);
  // This image is the source, dst a flat image.
  bool effectAreaTo(CDibCore* dst, psPos dstPos, psBox srcBox, NativeUInt v0, NativeUInt v1,
                    fptrBlkEfctTo fnEffectTo);
  // This image is the destination, src a flat image.
  bool effectAreaFrom(CDibCore* src, psPos dstPos, psBox srcBox, NativeUInt v0, NativeUInt v1,
                      fptrBlkEfctFrom fnEffectFrom);
  // This image is the destination, src another block image of the same edge.
  bool effectArea(CBlockImage* src, psPos dstPos, psBox srcBox, NativeUInt v0, NativeUInt v1,
                  fptrBlkEfct fnEffect);

  // ---- Block copy and exchange ----
  bool simpleCopy(CBlockImage* src);
  bool simpleCopy(CBlockImage* src, psPos dpos, psBox box);
  // Exchanges the blocks of the box of ASrc with this image's at APos (both of this edge and
  // class).
  bool SwapImage(CBlockImage* ASrc, psPos APos, psBox ABox);
  bool copyBlock(psBlockPack dst, const SBlockPack* src);
  // Exchanges memory, value, flags and view (a view travels with its memory).
  static void swapBlockPack(psBlockPack a, psBlockPack b);
  // Widens the span of records that may hold memory or a view to take in p, a record of this
  // image; whatever gives a record memory or a view calls it.
  void noteUsedBlock(const SBlockPack* p) {
    const Integer i = static_cast<Integer>(p - getBlockBase());
    usedFirst = std::min(usedFirst, i);
    usedEnd = std::max(usedEnd, i + 1);
    usedMap[i >> 6] |= std::uint64_t{1} << (i & 63);
  }

  // ---- State (public: the per-piece procedures of other modules read the geometry) ----
  bool enable = false;
  Cardinal unitBytes = 0;
  Cardinal pixelBytes = 0;
  psSize FPSZ = nullptr;
  sSize unitSize;
  Integer BLOCK_UNIT = 0;
  Integer BLOCK_UNIT_MASK = 0;
  Integer BLOCK_SHIFT = 0;
  sSize imageSize;
  sSize repSize;
  SDynArray blkArray;

 protected:
  // Only the records from usedFirst up to usedEnd have ever held memory or a view: freeing the
  // table walks those alone (a large sparse layer holds a few hundred of its 16384 blocks).
  Integer usedFirst = 0;
  Integer usedEnd = 0;
  // Bit i of word i / 64: record i may hold memory or a view (so noted since the table was
  // built). The words follow the records in the table's memory.
  std::uint64_t* usedMap = nullptr;
  // Records of the table that own memory.
  Integer committedCount = 0;

  // Block memory comes from here; a test can fail it. Answers nil when none can be had.
  virtual void* allocBlockMemory(std::size_t bytes);
  // bytes: what allocBlockMemory was asked for (the block's vLength, which travels with the
  // memory on swaps).
  virtual void freeBlockMemory(void* p, std::size_t bytes);
  // freeBlockMemory of p[0], ..., p[n - 1] in that order, all of bytes (an image that replaces
  // freeBlockMemory replaces this too).
  virtual void freeBlockMemoryMany(void* const* p, std::size_t n, std::size_t bytes);
  // Bytes each block costs while it owns no memory: its record, plus whatever the subclass
  // builds for every block with the table. Counted against the memory limit of the table.
  virtual std::size_t blockRecordBytes() const { return sizeof(SBlockPack); }
  // The value initBlock gives each record where that is all it does, else nil: a table of such
  // an image is built without calling it, record by record from one made for each row.
  virtual const sBGRA* initBlockValue() const { return nullptr; }
  // Ends a construction or resize that was refused: no blocks, and the size is 0 x 0, so that
  // no operation walks the nominal size of an image that has no table.
  void refuseLayout();

 private:
  bool buildBlockArray();
  void buildUniformRecords(sBGRA value);
  template <class Copy>
  bool copyBlockRange(CBlockImage* src, psPos dpos, psBox box, Copy copy);
};

}  // namespace vg
