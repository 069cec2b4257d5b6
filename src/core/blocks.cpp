#include "core/blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/MyStream.h"
#include "core/blockMemory.h"
#include "core/blockTable.h"
#include "core/blockWalk.h"
#include "core/exUtils.h"
#include "platform/warning.h"

namespace vg {

void alignBoxToBlocks(psBox box, Integer edge, Integer mask) {
  // Unsigned arithmetic: the sums may wrap for boxes near the Integer limits.
  const Cardinal m = static_cast<Cardinal>(mask), e = static_cast<Cardinal>(edge);
  const Cardinal x = static_cast<Cardinal>(box->x), y = static_cast<Cardinal>(box->y);
  const Cardinal x0 = x & ~m, y0 = y & ~m;
  box->w = static_cast<Integer>((x + static_cast<Cardinal>(box->w) + e - x0 - 1u) & ~m);
  box->h = static_cast<Integer>((y + static_cast<Cardinal>(box->h) + e - y0 - 1u) & ~m);
  box->x = static_cast<Integer>(x0);
  box->y = static_cast<Integer>(y0);
}

// ---------------------------------------------------------------------------------------
// Construction and layout

CBlockImage::CBlockImage(Integer w, Integer h, Integer b, Integer u) {
  setBlockUnit(u);
  initLayout(w, h, b);
}

CBlockImage::~CBlockImage() { resetImage(); }

bool CBlockImage::isEnable() const { return enable; }

void CBlockImage::initBlockUnit() { setBlockUnit(32); }

void CBlockImage::setBlockUnit(Integer u) {
  unitSize = {u, u};
  BLOCK_UNIT = u;
  BLOCK_UNIT_MASK = u - 1;
  BLOCK_SHIFT = u > 0 ? highestBitIndex(static_cast<Cardinal>(u)) : 0;
}

void CBlockImage::initLayout(Integer w, Integer h, Integer pb) {
  enable = false;
  pixelBytes = static_cast<Cardinal>(pb);
  unitBytes = static_cast<Cardinal>(unitSize.x) * static_cast<Cardinal>(unitSize.y) * pixelBytes;
  imageSize = {w, h};
  FPSZ = &imageSize;
  // In 64 bits: a width near the Integer limit must not wrap into a small grid.
  if (unitSize.x > 0 && unitSize.y > 0 && w > 0 && h > 0) {
    repSize = {static_cast<Integer>((std::int64_t(w) + unitSize.x - 1) / unitSize.x),
               static_cast<Integer>((std::int64_t(h) + unitSize.y - 1) / unitSize.y)};
  } else {
    repSize = {0, 0};
  }
  initDynArray(blkArray);
  committedCount = 0;
}

bool CBlockImage::Resize(Integer w, Integer h) {
  resetImage();
  initLayout(w, h, static_cast<Integer>(pixelBytes));
  enable = createBlocks();
  if (!enable) refuseLayout();
  return enable;
}

void CBlockImage::refuseLayout() {
  resetImage();
  repSize = {0, 0};
}

void CBlockImage::resetImage() {
  freeBlocks();
  imageSize = {0, 0};
  enable = false;
}

namespace {

// Bytes of a table of n records: the records, then the words of its map of used records.
std::size_t usedMapWords(std::int64_t n) { return std::size_t((n + 63) / 64); }
std::size_t blockTableBytes(std::int64_t n) {
  return std::size_t(n) * sizeof(SBlockPack) + usedMapWords(n) * sizeof(std::uint64_t);
}

}  // namespace

void CBlockImage::freeBlocks() {
  if (blkArray.ptr == nullptr) return;
  // Last to first: block memory is handed out again from the piece freed last, so the next
  // image made takes its blocks in the order of their addresses, first block lowest. A block
  // without a view gives its memory back without its record being written (the table goes
  // next: writing every record of a large image would only send the lines back to memory); one
  // with a view is decommitted as usual first, which takes the memory from the view. Only the
  // records of the used map are read (the others never held memory nor a view): a sparse
  // layer's table is not read whole, and the records of the next word are asked for ahead.
  // The memory of blocks without a view is given back up to a word's worth at a time, in the
  // same order.
  const psBlockPack base = getBlockBase();
  void* batch[64];
  std::size_t batched = 0;
  Cardinal batchBytes = 0;
  const auto flush = [&] {
    if (batched != 0) freeBlockMemoryMany(batch, batched, batchBytes);
    batched = 0;
  };
  const auto release = [&](psBlockPack p) {
    if (p->obj == nullptr) {
      if (!p->commit) return;
      if (batched == std::size(batch) || (batched != 0 && p->vLength != batchBytes)) flush();
      batchBytes = p->vLength;
      batch[batched++] = p->vAddr;
      return;
    }
    flush();
    if (p->commit) decommitBlock(p);
    delete p->obj;
    p->obj = nullptr;
  };
  // A word of 64 used records is a run of records, which the processor reads ahead alone.
  constexpr std::uint64_t kAllUsed = ~std::uint64_t{0};
  if (usedFirst < usedEnd) {
    const Integer firstWord = usedFirst >> 6;
    for (Integer w = (usedEnd - 1) >> 6; w >= firstWord; --w) {
      const psBlockPack first = base + (std::ptrdiff_t(w) << 6);
      if (usedMap[w] == kAllUsed) {
        for (psBlockPack p = first + 64; p != first;) release(--p);
        continue;
      }
      if (w > firstWord && usedMap[w - 1] != kAllUsed)
        for (std::uint64_t ahead = usedMap[w - 1]; ahead != 0; ahead &= ahead - 1)
          __builtin_prefetch(first - 64 + __builtin_ctzll(ahead));
      for (std::uint64_t bits = usedMap[w]; bits != 0;) {
        const int b = 63 - __builtin_clzll(bits);
        bits &= ~(std::uint64_t{1} << b);
        release(first + b);
      }
    }
  }
  flush();
  blockTableFree(blkArray.ptr, blockTableBytes(blkArray.num));
  initDynArray(blkArray);
  usedMap = nullptr;
  usedFirst = usedEnd = 0;
  committedCount = 0;
}

// ---------------------------------------------------------------------------------------
// Blocks

bool CBlockImage::createBlocks() { return buildBlockArray(); }

bool CBlockImage::buildBlockArray() {
  // The edge must be a power of two (block lookup is a shift and a mask) and small enough for
  // the block length to fit its field.
  if (BLOCK_UNIT <= 0 || BLOCK_UNIT > 8192 || (BLOCK_UNIT & (BLOCK_UNIT - 1)) != 0) return false;
  if (imageSize.x > kMaxBlockImageSide || imageSize.y > kMaxBlockImageSide) return false;
  const std::int64_t count = std::int64_t(repSize.x) * repSize.y;
  if (count <= 0 || count > kMaxImageBytes / std::int64_t(blockRecordBytes())) return false;
  // The table comes from block memory: an undo record's tables, given back to the C library,
  // would be faulted in page by page again by the next push.
  blkArray.ptr = blockTableAlloc(blockTableBytes(count));
  if (blkArray.ptr == nullptr) return false;
  blkArray.num = static_cast<Integer>(count);
  blkArray.size = sizeof(SBlockPack);
  usedMap = reinterpret_cast<std::uint64_t*>(static_cast<char*>(blkArray.ptr) +
                                             std::size_t(count) * sizeof(SBlockPack));
  std::memset(static_cast<void*>(usedMap), 0, usedMapWords(count) * sizeof(std::uint64_t));
  usedFirst = blkArray.num;
  usedEnd = 0;
  committedCount = 0;
  if (const sBGRA* value = initBlockValue()) {
    buildUniformRecords(*value);
    return true;
  }
  // Every field of every record is written below (the record has no padding).
  psBlockPack p = getBlockBase();
  for (Integer by = 0; by < repSize.y; ++by) {
    for (Integer bx = 0; bx < repSize.x; ++bx, ++p) {
      p->bpos = {bx, by};
      p->size = unitSize;
      const Integer x = bx * BLOCK_UNIT, y = by * BLOCK_UNIT;
      p->box = {x, y, std::min(BLOCK_UNIT, imageSize.x - x), std::min(BLOCK_UNIT, imageSize.y - y)};
      p->commit = false;
      p->bgCol.setWord(0x00FFFFFFu);
      p->warned = false;
      p->vAddr = nullptr;
      p->vLength = unitBytes;
      p->obj = nullptr;
      const bool made = initBlock(p);
      if (p->obj != nullptr) noteUsedBlock(p);
      if (!made) {
        // The records not reached yet must read as empty when the table is freed.
        const psBlockPack end = getBlockBase() + count;
        std::memset(static_cast<void*>(p + 1), 0, sizeof(SBlockPack) * std::size_t(end - p - 1));
        return false;
      }
    }
  }
  return true;
}

void CBlockImage::buildUniformRecords(sBGRA value) {
  // The records of the loop above, each a copy of its row's first with its column set: the
  // copy is a few wide stores of values held in registers across the row.
  SBlockPack row{};
  row.size = unitSize;
  row.bgCol = value;
  row.vLength = unitBytes;
  row.commit = false;
  row.warned = false;
  row.vAddr = nullptr;
  row.obj = nullptr;
  psBlockPack p = getBlockBase();
  const Integer u = BLOCK_UNIT, last = repSize.x - 1, rows = repSize.y;
  const sSize image = imageSize;
  for (Integer by = 0; by < rows; ++by) {
    const Integer y = by * u;
    row.bpos = {0, by};
    row.box = {0, y, u, std::min(u, image.y - y)};
    for (Integer bx = 0; bx < last; ++bx, ++p) {
      std::memcpy(static_cast<void*>(p), &row, sizeof(SBlockPack));
      p->bpos.x = bx;
      p->box.x = bx * u;
    }
    const Integer x = last * u;
    std::memcpy(static_cast<void*>(p), &row, sizeof(SBlockPack));
    p->bpos.x = last;
    p->box.x = x;
    p->box.w = std::min(u, image.x - x);
    ++p;
  }
}

void* CBlockImage::allocBlockMemory(std::size_t bytes) { return blockMemoryAlloc(bytes); }

void CBlockImage::freeBlockMemory(void* p, std::size_t bytes) { blockMemoryFree(p, bytes); }

void CBlockImage::freeBlockMemoryMany(void* const* p, std::size_t n, std::size_t bytes) {
  blockMemoryFreeMany(p, n, bytes);
}

bool CBlockImage::commitBlock(psBlockPack pack) {
  if (pack->commit) return true;
  pack->vAddr = allocBlockMemory(pack->vLength);
  pack->commit = pack->vAddr != nullptr;
  if (pack->commit) {
    noteUsedBlock(pack);
    ++committedCount;
  }
  if (!pack->commit) {
    // One warning per failed block and per operation: callers that retry the same block, and
    // the later blocks of one operation, stay quiet.
    if (BlockOperation::reportFailure(pack->warned)) showWarning(kBlockCommitFailedText);
    pack->warned = true;
    return false;
  }
  pack->warned = false;
  return true;
}

bool CBlockImage::decommitBlock(psBlockPack pack) {
  if (pack->vAddr == nullptr || !pack->commit) return true;
  pack->commit = false;
  --committedCount;
  // Giving memory back never fails, so the "serious fault" text of a failed release is never
  // needed.
  freeBlockMemory(pack->vAddr, pack->vLength);
  pack->vAddr = nullptr;
  return true;
}

psBlockPack CBlockImage::seekBlockBP(Integer x, Integer y, bool need) {
  if (blkArray.ptr == nullptr || x < 0 || y < 0 || x >= repSize.x || y >= repSize.y) return nullptr;
  psBlockPack p = getBlockBase() + (x + std::ptrdiff_t(y) * repSize.x);
  if (need) commitBlock(p);
  return p;
}

const SBlockPack* CBlockImage::seekBlockBP(Integer x, Integer y) const {
  if (blkArray.ptr == nullptr || x < 0 || y < 0 || x >= repSize.x || y >= repSize.y) return nullptr;
  return getBlockBase() + (x + std::ptrdiff_t(y) * repSize.x);
}

sRect CBlockImage::getValidateBlock() const {
  sRect r{repSize.x, repSize.y, 0, 0};
  const SBlockPack* p = getBlockBase();
  for (Integer i = 0; i < getBlockCount(); ++i, ++p) {
    if (!p->commit) continue;
    r.x0 = std::min(r.x0, p->bpos.x);
    r.y0 = std::min(r.y0, p->bpos.y);
    r.x1 = std::max(r.x1, p->bpos.x + 1);
    r.y1 = std::max(r.y1, p->bpos.y + 1);
  }
  return r;
}

// ---------------------------------------------------------------------------------------
// Geometry

bool CBlockImage::clipping(psRect r) const { return intersectRect(*r, sizeToRect(imageSize)); }

bool CBlockImage::clipping(psBox box) const { return clipBoxToRect(*box, sizeToRect(imageSize)); }

void CBlockImage::convToBlockOffset(psPos pos) const {
  pos->x &= BLOCK_UNIT_MASK;
  pos->y &= BLOCK_UNIT_MASK;
}

void CBlockImage::convToBlockBound(psBox box) const {
  alignBoxToBlocks(box, BLOCK_UNIT, BLOCK_UNIT_MASK);
}

bool CBlockImage::blkpkCheckAll(const SBlockPack* pack, const sBox* box) {
  const Integer mask = pack->size.x - 1;
  return (box->x & mask) == 0 && (box->y & mask) == 0 && box->w == pack->box.w &&
         box->h == pack->box.h;
}

// ---------------------------------------------------------------------------------------
// Walkers

bool CBlockImage::filterArea(psBox box, NativeUInt v0, NativeUInt v1, fptrBlkFlt fnFlt) {
  if (!clipping(box)) return false;
  walkBlockPieces(*box, box->pos(), BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    const sBox piece{pc.sx, pc.sy, pc.w, pc.h};
    fnFlt(this, &piece, v0, v1);
    return true;
  });
  return true;
}

// The walkers below hand every piece to the procedure whatever it answers.
bool CBlockImage::effectAreaTo(CDibCore* dst, psPos dstPos, psBox srcBox, NativeUInt v0,
                               NativeUInt v1, fptrBlkEfctTo fnEffectTo) {
  return walkPiecesTo(*this, dst->size(), dstPos, srcBox, [&](const TPoint* dp, const sBox* piece) {
    fnEffectTo(dst, this, dp, piece, v0, v1);
  });
}

bool CBlockImage::effectAreaFrom(CDibCore* src, psPos dstPos, psBox srcBox, NativeUInt v0,
                                 NativeUInt v1, fptrBlkEfctFrom fnEffectFrom) {
  return walkPiecesFrom(
      *this, src->size(), dstPos, srcBox,
      [&](const TPoint* dp, const sBox* piece) { fnEffectFrom(this, src, dp, piece, v0, v1); });
}

bool CBlockImage::effectArea(CBlockImage* src, psPos dstPos, psBox srcBox, NativeUInt v0,
                             NativeUInt v1, fptrBlkEfct fnEffect) {
  if (!clipBltBox(FPSZ, src->FPSZ, dstPos, srcBox)) return false;
  // Both images share this edge: split at the source's blocks, then at the destination's.
  walkBlockPieces2(*srcBox, *dstPos, BLOCK_UNIT, BLOCK_UNIT, [&](const SBlockPiece& pc) {
    const TPoint dp{pc.dx, pc.dy};
    const sBox piece{pc.sx, pc.sy, pc.w, pc.h};
    fnEffect(this, src, &dp, &piece, v0, v1);
    return true;
  });
  return true;
}

// ---------------------------------------------------------------------------------------
// Block copy and exchange

bool CBlockImage::copyBlock(psBlockPack dst, const SBlockPack* src) {
  bool res;
  if (src->commit) {
    // The copy writes the whole destination block unless the source's is the shorter one.
    res = src->vLength >= dst->vLength ? commitBlockForOverwrite(dst) : commitBlock(dst);
    // Blocks of different edges: never read past the source nor write past the destination.
    if (res) std::memcpy(dst->vAddr, src->vAddr, std::min<Cardinal>(dst->vLength, src->vLength));
  } else {
    res = decommitBlock(dst);
  }
  dst->bgCol = src->bgCol;
  return res;
}

bool CBlockImage::simpleCopy(CBlockImage* src) {
  const BlockOperation operation;
  if (!isEnable() || !src->isEnable()) return false;
  const Integer rows = std::min(repSize.y, src->repSize.y);
  const Integer cols = std::min(repSize.x, src->repSize.x);
  for (Integer by = 0; by < rows; ++by)
    for (Integer bx = 0; bx < cols; ++bx)
      if (!copyBlock(seekBlockBP(bx, by, false), src->seekBlockBP(bx, by, false))) return false;
  return true;
}

namespace {

// The blocks a copy or exchange covers: box (clipped, widened to whole blocks) of the source
// placed at dpos, in block columns and rows of both grids.
struct BlockRange {
  Integer sbx, sby, dbx, dby, rows, cols;
};

BlockRange blockRangeOf(const CBlockImage& img, const TPoint& dpos, const sBox& box) {
  const Cardinal sh = static_cast<Cardinal>(img.BLOCK_SHIFT);
  auto blocks = [sh](Integer v) { return static_cast<Integer>(static_cast<Cardinal>(v) >> sh); };
  return {blocks(box.x),  blocks(box.y), blocks(dpos.x),
          blocks(dpos.y), blocks(box.h), blocks(box.w)};
}

bool insideBothGrids(const BlockRange& r, const CBlockImage& dst, const CBlockImage& src) {
  return r.rows > 0 && r.cols > 0 && std::int64_t(r.sbx) + r.cols <= src.repSize.x &&
         std::int64_t(r.sby) + r.rows <= src.repSize.y &&
         std::int64_t(r.dbx) + r.cols <= dst.repSize.x &&
         std::int64_t(r.dby) + r.rows <= dst.repSize.y;
}

// fn for every pair of records of a range inside both grids, row by row (the records of a row
// lie side by side in both tables); stops when fn answers false and answers false then.
template <class F>
bool forEachBlockPair(const CBlockImage& dst, const CBlockImage& src, const BlockRange& r, F fn) {
  for (Integer i = 0; i < r.rows; ++i) {
    psBlockPack d = dst.getBlockBase() + (r.dbx + std::ptrdiff_t(r.dby + i) * dst.repSize.x);
    psBlockPack s = src.getBlockBase() + (r.sbx + std::ptrdiff_t(r.sby + i) * src.repSize.x);
    for (Integer j = 0; j < r.cols; ++j)
      if (!fn(d + j, s + j)) return false;
  }
  return true;
}

}  // namespace

template <class Copy>
bool CBlockImage::copyBlockRange(CBlockImage* src, psPos dpos, psBox box, Copy copy) {
  const BlockOperation operation;
  if (!isEnable() || !src->isEnable()) return false;
  if (!clipBltBox(FPSZ, src->FPSZ, dpos, box)) return false;
  convToBlockBound(box);
  const BlockRange r = blockRangeOf(*this, *dpos, *box);
  if (insideBothGrids(r, *this, *src)) return forEachBlockPair(*this, *src, r, copy);
  for (Integer i = 0; i < r.rows; ++i) {
    for (Integer j = 0; j < r.cols; ++j) {
      psBlockPack s = src->seekBlockBP(r.sbx + j, r.sby + i, false);
      psBlockPack d = seekBlockBP(r.dbx + j, r.dby + i, false);
      // A range past either grid ends the copy rather than touching a record that is not there.
      if (s == nullptr || d == nullptr) return false;
      if (!copy(d, s)) return false;
    }
  }
  return true;
}

bool CBlockImage::simpleCopy(CBlockImage* src, psPos dpos, psBox box) {
  return copyBlockRange(src, dpos, box,
                        [this](psBlockPack d, psBlockPack s) { return copyBlock(d, s); });
}

bool CBlockImage::SwapImage(CBlockImage* ASrc, psPos APos, psBox ABox) {
  const BlockOperation operation;
  if (!isEnable() || !ASrc->isEnable()) return false;
  if (!clipBltBox(FPSZ, ASrc->FPSZ, APos, ABox)) return false;
  convToBlockBound(ABox);
  const BlockRange r = blockRangeOf(*this, *APos, *ABox);
  // A range past either grid exchanges nothing.
  if (!insideBothGrids(r, *this, *ASrc)) return false;
  // Views (of the images that keep them) travel with the memory.
  return forEachBlockPair(*this, *ASrc, r, [&](psBlockPack d, psBlockPack s) {
    const Integer moved = Integer(s->commit) - Integer(d->commit);
    committedCount += moved;
    ASrc->committedCount -= moved;
    swapBlockPack(d, s);
    noteUsedBlock(d);
    ASrc->noteUsedBlock(s);
    return true;
  });
}

void CBlockImage::swapBlockPack(psBlockPack a, psBlockPack b) {
  const bool commit = a->commit, warned = a->warned;
  a->commit = b->commit;
  a->warned = b->warned;
  b->commit = commit;
  b->warned = warned;
  const Cardinal len = a->vLength;
  a->vLength = b->vLength;
  b->vLength = len;
  std::swap(a->bgCol, b->bgCol);
  std::swap(a->vAddr, b->vAddr);
  std::swap(a->obj, b->obj);
}

}  // namespace vg
