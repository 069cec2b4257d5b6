/*
 * Keeps a 32-bit image as a grid of square blocks, where a block without memory stands for one
 * uniform value, bgCol, and a committed block holds real pixels in vAddr. Reads take whichever
 * applies; writes of single pixels or rows commit the block first, while masked writes change only
 * bgCol when they cover a whole uncommitted block. TVMTC wraps a committed block's memory so that
 * ordinary image routines can work on it. Shrinking goes the other way, turning uniform blocks
 * back into bare values. Rotations and bounding searches are built on these accessors.
 */
#include "core/vtc.h"

#include <algorithm>

#include "core/MyStream.h"
#include "core/blendTable.h"
#include "core/colorConv.h"
#include "core/exUtils.h"
#include "platform/warning.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// TVMTC

namespace {

// Row r of the table of edge 1 << k at [k][r].
constexpr Integer kEdgeShifts = 6;
// The largest edge must be the last one tabled: with 6 shifts the edges run from 1 to 32. Raising
// the block limit means raising kEdgeShifts too.
static_assert(kMaxVMTCBlockUnit == 1 << (kEdgeShifts - 1));
struct RowOffsets {
  Integer rows[kEdgeShifts][kMaxVMTCBlockUnit] = {};
  constexpr RowOffsets() {
    // Offsets are in bytes at 4 per pixel, so row 2 of a block of edge 8 starts at 2 * 8 * 4 = 64.
    // Entries past the last row of a small edge stay 0.
    for (Integer k = 0; k < kEdgeShifts; ++k)
      for (Integer r = 0; r < (1 << k); ++r) rows[k][r] = r * (1 << k) * 4;
  }
};
constexpr RowOffsets kRowOffsets;

}  // namespace

const Integer* blockRowOffsets(Integer e) {
  // Stops at the first tabled edge not below e: 8 gives k = 3, and so would 5. Anything above 32
  // ends on the table for 32, so callers need a valid edge for the rows to match their memory.
  Integer k = 0;
  while (k + 1 < kEdgeShifts && (1 << k) < e) ++k;
  return kRowOffsets.rows[k];
}

TVMTC::TVMTC(const SBlockPack* pack, const Integer* tbl) {
  // The view shares the block's memory and copies no pixels, so it must not be used once the block
  // is decommitted.
  skipLineSize = pack->size.x;
  imageDataBytes = pack->vLength;
  m_dwWidth = pack->size.x;
  m_dwHeight = pack->size.y;
  m_pBuffer = static_cast<PByte>(pack->vAddr);
  // The base's table pointer is not const; nothing writes a view's rows table.
  m_pTable = const_cast<Integer*>(tbl);
}

// The memory belongs to the block and the table to this object: the base must free neither.
TVMTC::~TVMTC() { TVMTC::freeMembers(); }

void TVMTC::freeMembers() {
  m_pBuffer = nullptr;
  m_pTable = nullptr;
  m_dwWidth = 0;
  m_dwHeight = 0;
}

// Always refuses, because the view's size is fixed by a block whose memory it does not own.
bool TVMTC::Resize(Integer, Integer) { return false; }

Cardinal TVMTC::getImageDataBytes() const { return imageDataBytes; }

Integer TVMTC::getSkipLineSize() const { return skipLineSize; }

// ---------------------------------------------------------------------------------------
// Construction

namespace {

// A power of two has a single bit set, so u & (u - 1) is 0: 8 & 7 gives 0, while 12 & 11 gives 8.
// The shifts and masks used to split coordinates depend on this.
bool isValidVMTCEdge(Integer u) { return u >= 1 && u <= kMaxVMTCBlockUnit && (u & (u - 1)) == 0; }

// Takes coordinates inside the block, not the image, and checks neither them nor the memory: the
// block must be committed. In a block 32 wide, (3, 2) is word 3 + 2 * 32 = 67.
inline Cardinal& wordAt(const SBlockPack* p, Integer ox, Integer oy) {
  return static_cast<Cardinal*>(p->vAddr)[ox + oy * p->size.x];
}

}  // namespace

CBlockVMTC::CBlockVMTC(Integer w, Integer h) : CBlockVMTC(w, h, 32) {}

CBlockVMTC::CBlockVMTC(Integer w, Integer h, Integer blockSize) : CBlockImage(w, h, 4, blockSize) {
  construct(w, h, blockSize);
}

// The copy has blocks of edge 32 whatever edge the source uses; pixels are copied only if the grid
// could be created.
CBlockVMTC::CBlockVMTC(CBlockVMTC* src) : CBlockImage(src->Width(), src->Height(), 4, 32) {
  construct(src->Width(), src->Height(), 32);
  if (isEnable()) simpleCopy(src);
}

void CBlockVMTC::construct(Integer, Integer, Integer blockSize) {
  // Set ahead of createBlocks, because initBlock takes a record's starting value from initColor.
  // The value is white with alpha 0.
  initColor.setWord(0x00FFFFFFu);
  // A block's view takes its rows from blockRowOffsets, which covers the edges it answers.
  if (isValidVMTCEdge(blockSize)) enable = createBlocks();
  if (!enable) refuseLayout();
}

CBlockVMTC::~CBlockVMTC() { resetImage(); }

bool CBlockVMTC::isEnable() const { return CBlockImage::isEnable() && isValidVMTCEdge(BLOCK_UNIT); }

// ---------------------------------------------------------------------------------------
// Blocks

bool CBlockVMTC::initBlock(psBlockPack pack) {
  pack->bgCol = initColor;
  return true;
}

// Gives the block memory without changing how it reads: the fresh pixels are filled with bgCol,
// the value the block stood for until now.
bool CBlockVMTC::commitBlock(psBlockPack pack) {
  if (pack->commit) return true;
  if (!commitBlockForOverwrite(pack)) return false;
  fillDWords(pack->vAddr, pack->bgCol.word(), pack->vLength);
  return true;
}

// Leaves out the fill with bgCol, so the caller must write every pixel of the block or fill it as
// commitBlock does. A block that already has memory is left as it is.
bool CBlockVMTC::commitBlockForOverwrite(psBlockPack pack) {
  if (pack->commit) return true;
  if (!isValidVMTCEdge(BLOCK_UNIT)) return false;
  return CBlockImage::commitBlock(pack);
}

bool CBlockVMTC::commitBlockForOverwrite(psBlockPack pack, CBlockMemoryBatch* APieces) {
  // A piece of the batch is taken only when its size is exactly the block's. With no batch,
  // another size or no piece left, the block gets its memory singly below.
  if (!pack->commit && APieces != nullptr && APieces->bytes() != 0 &&
      pack->vLength == APieces->bytes() && isValidVMTCEdge(BLOCK_UNIT))
    if (void* q = APieces->next()) {
      commitBlockWith(pack, q);
      return true;
    }
  return commitBlockForOverwrite(pack);
}

psBlockPack CBlockVMTC::seekBlock(Integer x, Integer y, bool need) {
  // Shifting as unsigned turns a negative coordinate into a huge block index instead of a small
  // negative one: with a shift of 5, -1 becomes 134217727.
  const Cardinal sh = static_cast<Cardinal>(BLOCK_SHIFT);
  return seekBlockBP(static_cast<Integer>(static_cast<Cardinal>(x) >> sh),
                     static_cast<Integer>(static_cast<Cardinal>(y) >> sh), need);
}

const SBlockPack* CBlockVMTC::seekBlock(Integer x, Integer y) const {
  const Cardinal sh = static_cast<Cardinal>(BLOCK_SHIFT);
  return seekBlockBP(static_cast<Integer>(static_cast<Cardinal>(x) >> sh),
                     static_cast<Integer>(static_cast<Cardinal>(y) >> sh));
}

void* CBlockVMTC::seekBlockPixel(Integer x, Integer y, bool need) {
  psBlockPack p = seekBlock(x, y, need);
  // An uncommitted block gives null even though it has a value; callers that only want to read
  // must then fall back on bgCol or getColor.
  if (p == nullptr || !p->commit) return nullptr;
  return &wordAt(p, x & BLOCK_UNIT_MASK, y & BLOCK_UNIT_MASK);
}

// ---------------------------------------------------------------------------------------
// Pixels

Cardinal CBlockVMTC::getColor(Integer x, Integer y) const {
  const SBlockPack* p = seekBlock(x, y);
  // Where there is no block the answer is 0, not initColor; getColor2 is the variant that answers
  // initColor outside the image.
  if (p == nullptr) return 0;
  if (!p->commit) return p->bgCol.word();
  return wordAt(p, x & BLOCK_UNIT_MASK, y & BLOCK_UNIT_MASK);
}

Cardinal CBlockVMTC::getColor2(Integer x, Integer y) const {
  if (x >= 0 && x < imageSize.x && y >= 0 && y < imageSize.y) return getColor(x, y);
  return initColor.word();
}

Cardinal CBlockVMTC::PixelGet(Integer x, Integer y) const {
  TPoint p{x, y};
  // Coordinates outside the image read the nearest edge pixel, so -5 reads column 0.
  clampPointToSize(p, imageSize);
  return getColor(p.x, p.y);
}

Byte CBlockVMTC::PixelGetY(Integer x, Integer y) const {
  const SBlockPack* p = seekBlock(x, y);
  if (p == nullptr) {
    debugMessage(0, "CBlockVMTC.PixelGetY：Selfの範囲外を参照");
    return 0;
  }
  // Both branches answer a luma: the view computes it from the stored pixel, the other from the
  // block's uniform value.
  if (p->commit) return blockView(p)->PixelGetY(x & BLOCK_UNIT_MASK, y & BLOCK_UNIT_MASK);
  return static_cast<Byte>(calcLuma(&p->bgCol));
}

void CBlockVMTC::setPixel(Integer x, Integer y, Cardinal col) {
  psBlockPack p = seekBlock(x, y, true);
  // The seek asks for memory, so writing one pixel commits its block. If that fails the write is
  // dropped silently.
  if (p == nullptr || !p->commit) return;
  wordAt(p, x & BLOCK_UNIT_MASK, y & BLOCK_UNIT_MASK) = col;
}

// Commits the block even if the caller only reads through the pointer. Null means no block or no
// memory.
psBGRA CBlockVMTC::seekPixelNC(Integer x, Integer y) {
  return static_cast<psBGRA>(seekBlockPixel(x, y, true));
}

psBGRA CBlockVMTC::seekPixel(Integer x, Integer y) {
  TPoint p{x, y};
  clampPointToSize(p, imageSize);
  return seekPixelNC(p.x, p.y);
}

// ---------------------------------------------------------------------------------------
// Fills and masked writes

namespace {

// The in-block box of a piece.
inline sBox inBlockBox(const CBlockImage* img, const sBox* box) {
  // Only the origin is reduced to the block; the size passes unchanged, so the piece must not
  // cross a block edge.
  return {box->x & img->BLOCK_UNIT_MASK, box->y & img->BLOCK_UNIT_MASK, box->w, box->h};
}

// v0 = mask, v1 = data (already masked).
bool maskPiece(CBlockImage* img, const sBox* box, NativeUInt v0, NativeUInt v1) {
  psBlockPack p = img->seekBlock(box->x, box->y, false);
  if (p == nullptr) return false;
  const Cardinal mask = static_cast<Cardinal>(v0), data = static_cast<Cardinal>(v1);
  // A piece covering the whole uncommitted block needs no memory: the new value goes into bgCol.
  // With mask 0x00FFFFFF and data 0x00112233, 0x80FFFFFF becomes 0x80112233.
  if (!p->commit && CBlockImage::blkpkCheckAll(p, box)) {
    p->bgCol.setWord((p->bgCol.word() & ~mask) | data);
    return true;
  }
  // A partial piece needs real pixels, since the rest of the block has to keep its old value.
  if (!img->commitBlock(p)) return false;
  sBox ib = inBlockBox(img, box);
  return blockView(p)->maskImage(&ib, mask, data);
}

// v0 = mask.
bool xorPiece(CBlockImage* img, const sBox* box, NativeUInt v0, NativeUInt) {
  psBlockPack p = img->seekBlock(box->x, box->y, false);
  if (p == nullptr) return false;
  const Cardinal mask = static_cast<Cardinal>(v0);
  // As in maskPiece, a uniform block stays uniform when the whole of it is inverted by the same
  // mask.
  if (!p->commit && CBlockImage::blkpkCheckAll(p, box)) {
    p->bgCol.setWord(p->bgCol.word() ^ mask);
    return true;
  }
  if (!img->commitBlock(p)) return false;
  sBox ib = inBlockBox(img, box);
  return blockView(p)->effectXor(&ib, mask);
}

// v0 = the value.
bool pixelFillPiece(CBlockImage* img, const sBox* box, NativeUInt v0, NativeUInt) {
  // The box only locates the block, which is then filled entirely. That suits PixelFill, whose
  // walk spans the whole image; a walk over part of a block would overwrite its neighbours.
  psBlockPack p = img->seekBlock(box->x, box->y, false);
  if (p == nullptr) return false;
  if (p->commit)
    blockView(p)->PixelFill(static_cast<Cardinal>(v0));
  else
    p->bgCol.setWord(static_cast<Cardinal>(v0));
  return true;
}

}  // namespace

// Resets to transparent white but keeps the memory of committed blocks, unlike FillAll, which
// gives it back.
void CBlockVMTC::ClearAll() {
  psBlockPack p = getBlockBase();
  for (Integer i = 0; i < getBlockCount(); ++i, ++p) {
    if (p->commit)
      blockView(p)->PixelFill(0x00FFFFFFu);
    else
      p->bgCol.setWord(0x00FFFFFFu);
  }
}

// No pixel needs writing: once its memory is released, a block reads as bgCol, which is set to the
// new value.
void CBlockVMTC::FillAll(Cardinal AColor) {
  psBlockPack p = getBlockBase();
  for (Integer i = 0; i < getBlockCount(); ++i, ++p) {
    if (p->commit) decommitBlock(p);
    p->bgCol.setWord(AColor);
  }
}

bool CBlockVMTC::PixelFill(Cardinal val) {
  sBox box{0, 0, imageSize.x, imageSize.y};
  return filterArea(&box, val, 0, pixelFillPiece);
}

bool CBlockVMTC::maskImage(psBox box, Cardinal mask, Cardinal data) {
  // Over the whole image each piece of the walk is a whole block, in the order of the table:
  // the records are taken in turn (a new image's every value is set in one pass).
  if (box->x == 0 && box->y == 0 && box->w == imageSize.x && box->h == imageSize.y &&
      imageSize.x > 0 && imageSize.y > 0 && getBlockBase() != nullptr) {
    psBlockPack p = getBlockBase();
    for (Integer i = 0; i < getBlockCount(); ++i, ++p) {
      // Blocks without memory are changed in place here, and only committed ones pay for the
      // lookup and view in maskPiece.
      if (!p->commit) {
        p->bgCol.setWord((p->bgCol.word() & ~mask) | (data & mask));
        continue;
      }
      const sBox piece = p->box;
      maskPiece(this, &piece, mask, data & mask);
    }
    return true;
  }
  // The data is cut to the mask here because maskPiece merges it with a plain OR; stray bits would
  // leak into the kept ones.
  return filterArea(box, mask, data & mask, maskPiece);
}

// The mask leaves out the top byte, so filling changes the colour and keeps each pixel's alpha.
bool CBlockVMTC::fillImage(psBox box, Cardinal color) { return maskImage(box, 0x00FFFFFFu, color); }

bool CBlockVMTC::fillImageAll(Cardinal color) {
  sBox box{0, 0, imageSize.x, imageSize.y};
  return fillImage(&box, color);
}

bool CBlockVMTC::clearImage(psBox box, TLayerMode lm) {
  return maskImage(box, 0x00FFFFFFu, getModeFillColor(lm));
}

bool CBlockVMTC::clearImage(TLayerMode lm) {
  sBox box{0, 0, imageSize.x, imageSize.y};
  return clearImage(&box, lm);
}

bool CBlockVMTC::setAlpha(psBox box, Cardinal val) {
  // Only the low byte of val counts, moved to the alpha position: 0x80 becomes 0x80000000. Colours
  // stay as they are.
  return maskImage(box, 0xFF000000u, (val & 0xFFu) << 24);
}

bool CBlockVMTC::setAlphaAll(Cardinal val) {
  sBox box{0, 0, imageSize.x, imageSize.y};
  return setAlpha(&box, val);
}

// Flips the bits under mask, so applying the same mask to the same box twice restores the image.
bool CBlockVMTC::effectXor(psBox box, Cardinal mask) { return filterArea(box, mask, 0, xorPiece); }

bool CBlockVMTC::FilterXor(Cardinal mask) {
  sBox box{0, 0, imageSize.x, imageSize.y};
  return effectXor(&box, mask);
}

// ---------------------------------------------------------------------------------------
// Shrinking

bool CBlockVMTC::shrinkBlock(psBlockPack pack, bool AShrinkTransparent) {
  // The pack must be committed, as its first word is read at once. When the pixels do not qualify,
  // false is returned before anything has been changed.
  const Cardinal* w = static_cast<const Cardinal*>(pack->vAddr);
  const Cardinal n = pack->vLength / 4;
  // In this mode pixels with alpha 0 count as equal whatever their colour, so 0x00112233 beside
  // 0x00FFFFFF still collapses. Their hidden colours are lost, as the block becomes transparent
  // white.
  if (AShrinkTransparent && (w[0] >> 24) == 0) {
    for (Cardinal i = 1; i < n; ++i)
      if ((w[i] >> 24) != 0) return false;
    pack->bgCol.setWord(0x00FFFFFFu);
  } else {
    // Otherwise every word must match the first exactly, alpha included. An opaque first pixel
    // leads here even when transparent shrinking is asked for.
    const Cardinal first = w[0];
    for (Cardinal i = 1; i < n; ++i)
      if (w[i] != first) return false;
    pack->bgCol.setWord(first);
  }
  // By now bgCol holds the value that replaces the pixels, so the block goes on reading correctly
  // without its memory.
  decommitBlock(pack);
  return true;
}

// Answers how many blocks gave up their memory, not a number of bytes.
Integer CBlockVMTC::shrinkMemory(bool AShrinkTransparent) {
  Integer n = 0;
  psBlockPack p = getBlockBase();
  for (Integer i = 0; i < getBlockCount(); ++i, ++p)
    if (p->commit && shrinkBlock(p, AShrinkTransparent)) ++n;
  return n;
}

void CBlockVMTC::shrinkMemory(const sRect* ARect, bool AShrinkTransparent) {
  // A null rectangle means the whole image.
  sRect r = ARect != nullptr ? *ARect : sizeToRect(imageSize);
  if (!clipRectToSize(r, imageSize)) return;
  // The start is rounded down to a block edge, 70 to 64 with edge 32, so that each step lands on a
  // block's origin. Blocks the rectangle merely touches are tested in full.
  const Integer left = r.x0 & ~BLOCK_UNIT_MASK, top = r.y0 & ~BLOCK_UNIT_MASK;
  for (Integer y = top; y < r.y1; y += BLOCK_UNIT) {
    for (Integer x = left; x < r.x1; x += BLOCK_UNIT) {
      psBlockPack p = seekBlock(x, y, false);
      if (p == nullptr) return;
      if (p->commit) shrinkBlock(p, AShrinkTransparent);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Rows

Integer CBlockVMTC::copyLine(Integer x, Integer y, Integer ch, const Byte* src, Integer len) {
  const BlockOperation operation;
  if (ch < 0 || ch > 3 || y < 0 || y >= imageSize.y || x < 0) return 0;
  // Cuts the run at the right edge of the image; an x beyond it gives a length of 0 or less, so
  // the loop is skipped and 0 returned.
  len = std::min(len, imageSize.x - x);
  Integer written = 0;
  for (Integer left = len; left > 0;) {
    // Each run ends at a block edge, since memory is contiguous only within a block. With edge 32,
    // ten pixels from x = 30 go as 2 and then 8.
    const Integer run = std::min(left, BLOCK_UNIT - (x & BLOCK_UNIT_MASK));
    psBlockPack p = seekBlock(x, y, true);
    if (p != nullptr && p->commit) {
      PByte d = reinterpret_cast<PByte>(&wordAt(p, x & BLOCK_UNIT_MASK, y & BLOCK_UNIT_MASK)) + ch;
      // Only byte ch of each 4-byte pixel is written; the source is packed, one byte per pixel.
      for (Integer i = 0; i < run; ++i) d[i * 4] = src[i];
      written += run;
    }
    // The source advances even past a block that got no memory, so later pixels keep their places;
    // the returned count leaves the skipped run out.
    src += run;
    x += run;
    left -= run;
  }
  return written;
}

Integer CBlockVMTC::getLine(Integer x, Integer y, Integer ch, PByte dst, Integer len) {
  const BlockOperation operation;
  if (ch < 0 || ch > 3 || y < 0 || y >= imageSize.y || x < 0) return 0;
  len = std::min(len, imageSize.x - x);
  Integer done = 0;
  for (Integer left = len; left > 0;) {
    const Integer run = std::min(left, BLOCK_UNIT - (x & BLOCK_UNIT_MASK));
    // Reading a row also asks for memory, so uniform blocks along it become committed.
    psBlockPack p = seekBlock(x, y, true);
    if (p != nullptr && p->commit) {
      const Byte* s =
          reinterpret_cast<const Byte*>(&wordAt(p, x & BLOCK_UNIT_MASK, y & BLOCK_UNIT_MASK)) + ch;
      for (Integer i = 0; i < run; ++i) dst[i] = s[i * 4];
    } else if (p != nullptr) {
      // The block could not be committed: it still reads as its value.
      const Byte v = static_cast<Byte>(p->bgCol.word() >> (8 * ch));
      std::fill_n(dst, run, v);
    }
    done += run;
    dst += run;
    x += run;
    left -= run;
  }
  return done;
}

Integer CBlockVMTC::copyLine1(Integer x, Integer y, const Byte* src, Integer blen) {
  const BlockOperation operation;
  // A source byte covers 8 pixels, so smaller blocks are refused: a byte would span several of
  // them and rowBytes would be 0, a divisor below.
  if (y < 0 || y >= imageSize.y || x < 0 || BLOCK_UNIT < 8) return 0;
  // Writing starts on a whole source byte, so x is rounded down: 13 becomes 8.
  x &= ~7;
  const Integer rowBytes = BLOCK_UNIT / 8;
  Integer bx = x / 8;
  // The row's length is rounded up to whole bytes: a width of 100 admits 13, as its last 4 pixels
  // need a byte too.
  blen = std::min(blen, (imageSize.x + 7) / 8 - bx);
  Integer used = 0;
  for (Integer left = blen; left > 0;) {
    // Counted in bytes up to the block's edge: with edge 32 a block row takes 4, so from bx = 3
    // the first run is 1.
    const Integer run = std::min(left, rowBytes - bx % rowBytes);
    const Integer px = bx * 8;
    psBlockPack p = seekBlock(px, y, true);
    if (p != nullptr && p->commit) {
      Cardinal* d = &wordAt(p, px & BLOCK_UNIT_MASK, y & BLOCK_UNIT_MASK);
      for (Integer i = 0; i < run; ++i) {
        const Byte b = src[i];
        for (Integer k = 0; k < 8; ++k, ++d) {
          // The highest bit is the leftmost pixel; a set bit gives black and a clear one white.
          // The pixel's alpha is kept in the next step.
          const Cardinal rgb = (b & (0x80u >> k)) ? 0u : 0x00FFFFFFu;
          *d = (*d & 0xFF000000u) | rgb;
        }
      }
      used += run;
    }
    src += run;
    bx += run;
    left -= run;
  }
  return used;
}

// ---------------------------------------------------------------------------------------
// Quarter turns

void CBlockVMTC::rot90(TMTC* dst, bool right) const {
  if (right)
    makeRotateRight(dst);
  else
    makeRotateLeft(dst);
}

void CBlockVMTC::makeRotateRight(TMTC* dst) const {
  // Target column i is source row h - 1 - i, read left to right: the bottom-left source pixel
  // lands at the top-left. The target must be another image, since writing starts before reading
  // has finished.
  const Integer w = imageSize.x, h = imageSize.y;
  // A target too small for the turned image is left alone rather than overrun.
  if (!isImageEnable(dst) || dst->Width() < h || dst->Height() < w) return;
  for (Integer i = 0; i < h; ++i)
    for (Integer j = 0; j < w; ++j) dst->seekPixel(i, j)->setWord(PixelGet(j, h - 1 - i));
}

void CBlockVMTC::makeRotateLeft(TMTC* dst) const {
  // Target row j is source column w - 1 - j, so the top-right source pixel lands at the top-left.
  const Integer w = imageSize.x, h = imageSize.y;
  if (!isImageEnable(dst) || dst->Width() < h || dst->Height() < w) return;
  for (Integer i = 0; i < h; ++i)
    for (Integer j = 0; j < w; ++j) dst->seekPixel(i, j)->setWord(PixelGet(w - 1 - j, i));
}

void CBlockVMTC::rot90(const TPoint* ofs, CBlockVMTC* dst, bool right) const {
  if (right)
    makeRotateRight(ofs, dst);
  else
    makeRotateLeft(ofs, dst);
}

// Pixels that fall outside dst's grid (or into a block that cannot be committed) are skipped.
void CBlockVMTC::makeRotateRight(const TPoint* ofs, CBlockVMTC* dst) const {
  // No size check is needed here, since the null test drops pixels that have no place. Target
  // blocks that are hit get committed, even by transparent pixels.
  const Integer w = imageSize.x, h = imageSize.y;
  for (Integer i = 0; i < h; ++i)
    for (Integer j = 0; j < w; ++j)
      if (psBGRA p = dst->seekPixelNC(ofs->x + i, ofs->y + j)) p->setWord(PixelGet(j, h - 1 - i));
}

void CBlockVMTC::makeRotateLeft(const TPoint* ofs, CBlockVMTC* dst) const {
  const Integer w = imageSize.x, h = imageSize.y;
  for (Integer i = 0; i < h; ++i)
    for (Integer j = 0; j < w; ++j)
      if (psBGRA p = dst->seekPixelNC(ofs->x + i, ofs->y + j)) p->setWord(PixelGet(w - 1 - j, i));
}

// ---------------------------------------------------------------------------------------
// Searches

namespace {

// Unites the block rectangles of the blocks that pass the test into r.
template <class Test>
bool unionBlocks(const CBlockVMTC& img, psRect r, Test test) {
  bool found = false;
  const SBlockPack* p = img.getBlockBase();
  const Integer E = img.BLOCK_UNIT;
  for (Integer i = 0; i < img.getBlockCount(); ++i, ++p) {
    if (!test(p)) continue;
    // The rectangle spans the full block, so it can reach past the image: block (2, 1) of edge 32
    // gives 64, 32 to 96, 64. Callers needing image bounds must clip it.
    const sRect br{p->bpos.x * E, p->bpos.y * E, p->bpos.x * E + E, p->bpos.y * E + E};
    // The first match replaces r, whose incoming contents are not used; without a match r is left
    // untouched.
    if (!found)
      *r = br;
    else
      unionRectRaw(*r, br);
    found = true;
  }
  return found;
}

// The four scans of the bounding search over the rectangle c; alpha(x, y) reads one alpha.
template <class Alpha>
bool scanAlphaBounds(const sRect& c, psRect r, Alpha alpha) {
  sRect f;
  bool hit = false;
  // Searches columns from the left, stopping at the first non-zero alpha. This fixes the left edge
  // and proves that a pixel exists, so the three later scans are bound to find one and do not
  // check.
  for (Integer x = c.x0; x < c.x1 && !hit; ++x)
    for (Integer y = c.y0; y < c.y1; ++y)
      if (alpha(x, y) != 0) {
        f = {x, y, x + 1, y + 1};
        hit = true;
        break;
      }
  if (!hit) return false;
  hit = false;
  // From the right, the scan ends at the latest on the column found above.
  for (Integer x = c.x1 - 1; x >= c.x0 && !hit; --x)
    for (Integer y = c.y0; y < c.y1; ++y)
      if (alpha(x, y) != 0) {
        f.x1 = x + 1;
        hit = true;
        break;
      }
  hit = false;
  // The row scans look only between the left and right edges found, because no visible pixel lies
  // outside them.
  for (Integer y = c.y0; y < c.y1 && !hit; ++y)
    for (Integer x = f.x0; x < f.x1; ++x)
      if (alpha(x, y) != 0) {
        f.y0 = y;
        hit = true;
        break;
      }
  hit = false;
  for (Integer y = c.y1 - 1; y >= c.y0 && !hit; --y)
    for (Integer x = f.x0; x < f.x1; ++x)
      if (alpha(x, y) != 0) {
        f.y1 = y + 1;
        hit = true;
        break;
      }
  *r = f;
  return true;
}

}  // namespace

bool CBlockVMTC::findBlockRect(psRect r) const {
  // A committed block counts without its pixels being read, so the result is quick but may include
  // blocks that are wholly transparent.
  return unionBlocks(*this, r, [](const SBlockPack* p) { return p->commit || p->bgCol.a != 0; });
}

bool CBlockVMTC::findVisibleRect(psRect ARect) const {
  return unionBlocks(*this, ARect, [](const SBlockPack* p) {
    // Here committed blocks are read word by word until one has alpha, which is slower than
    // findBlockRect but leaves out blocks with nothing visible. The answer is still in whole
    // blocks.
    if (!p->commit) return p->bgCol.a != 0;
    const Cardinal* w = static_cast<const Cardinal*>(p->vAddr);
    for (Cardinal i = 0; i < p->vLength / 4; ++i)
      if ((w[i] >> 24) != 0) return true;
    return false;
  });
}

bool CBlockVMTC::findRect(psRect r) const {
  sRect c;
  if (!findBlockRect(&c)) return false;
  // Block rectangles can overhang the image: at width 100 and edge 32 the right edge 128 is cut to
  // 100 before the pixel scan.
  if (!clipRectToSize(c, imageSize)) return false;
  // Reads through getColor, so unlike the overload below this search commits no blocks.
  return scanAlphaBounds(c, r, [this](Integer x, Integer y) { return getColor(x, y) >> 24; });
}

bool CBlockVMTC::findRect(const sRect* ASearchRect, psRect AFindRect) {
  if (ASearchRect == nullptr || AFindRect == nullptr) return false;
  sRect c = *ASearchRect;
  if (!clipRectToSize(c, imageSize)) return false;
  return scanAlphaBounds(c, AFindRect, [this](Integer x, Integer y) -> Cardinal {
    // Seeking a pixel asks for memory, so uniform blocks that the scans visit become committed.
    psBGRA p = seekPixelNC(x, y);
    // A block that cannot be committed still reads as its value.
    return p != nullptr ? p->a : getColor(x, y) >> 24;
  });
}

}  // namespace vg
