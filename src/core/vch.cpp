/*
 * Implements an 8-bit image cut into square blocks, where a block either has committed memory with
 * one byte per pixel or is uniform and has just a value in bgCol. A flat channel view is laid over
 * a block's memory, so that the operations of flat channels also work on single blocks. The box
 * operations clip first, then walk pieces that stay inside one block and treat committed and
 * uniform blocks apart. Partial writes go through commitBlock, which spreads the uniform value
 * over the new memory before anything is changed. shrinkMemory goes the other way and turns blocks
 * of equal bytes back into uniform ones.
 */
#include "core/vch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>

#include "core/TrueCnvs.h"
#include "core/colorConv.h"
#include "core/exUtils.h"
#include "core/vtc.h"
#include "platform/warning.h"
#include "core/pixelPut.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// TVChannel

TVChannel::TVChannel(const SBlockPack* pack, const Integer* tbl) {
  FSkipLineSize = pack->size.x;
  FImageDataBytes = pack->vLength;
  m_dwWidth = pack->size.x;
  m_dwHeight = pack->size.y;
  // The address can still be unset here, since commitBlockForOverwrite makes the view before the
  // memory and hands the address over through commit afterwards.
  m_pBuffer = static_cast<PByte>(pack->vAddr);
  const Integer rows = std::min(pack->size.y, kMaxVCHBlockUnit);
  for (Integer i = 0; i < rows; ++i) FYTable[i] = tbl[i];
  m_pTable = FYTable;
}

// The memory belongs to the block and the table to this object: the base must free neither.
TVChannel::~TVChannel() { TVChannel::freeMembers(); }

void TVChannel::freeMembers() {
  m_pBuffer = nullptr;
  m_pTable = nullptr;
  m_dwWidth = 0;
  m_dwHeight = 0;
}

// The view's size is that of its block, so a resize is refused.
bool TVChannel::Resize(Integer, Integer) { return false; }

Cardinal TVChannel::getImageDataBytes() const { return FImageDataBytes; }

// Rows lie the block's width apart, the same stride blockByte uses.
Integer TVChannel::getSkipLineSize() const { return FSkipLineSize; }

// ---------------------------------------------------------------------------------------
// Helpers

namespace {

// A power of two has a single bit set, so u & (u - 1) is zero: 64 & 63 = 0, but 96 & 95 = 64. The
// position code needs this, because it takes the block from a shift and the place inside it from a
// mask.
bool isValidVCHEdge(Integer u) { return u >= 1 && u <= kMaxVCHBlockUnit && (u & (u - 1)) == 0; }

// Holds the pixels' value only while the block is uncommitted; writes to committed memory do not
// update it, so callers look at commit first.
inline Byte uniformValue(const SBlockPack* p) { return p->bgCol.b; }

// Needs a committed block and coordinates already masked to the block.
inline PByte blockByte(const SBlockPack* p, Integer ox, Integer oy) {
  return static_cast<PByte>(p->vAddr) + std::ptrdiff_t(oy) * p->size.x + ox;
}

// Put functions for copyArea, called with the destination byte and the source value, be it for a
// pixel or for the value of a whole uniform block.
void putStore(PByte d, Byte v) { *d = v; }
void putStoreInv(PByte d, Byte v) { *d = static_cast<Byte>(255 - v); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CBlockVCH::CBlockVCH(Integer w, Integer h) : CBlockImage(w, h, 1, kDefaultVCHBlockUnit) {
  construct(kDefaultVCHBlockUnit);
}

CBlockVCH::CBlockVCH(Integer AWidth, Integer AHeight, Integer ABlocksize, Cardinal AInitAlpha)
    : CBlockImage(AWidth, AHeight, 1, ABlocksize) {
  // Set before construct, which creates the blocks and gives them this value.
  initAlpha = AInitAlpha;
  construct(ABlocksize);
}

CBlockVCH::CBlockVCH(const CBlockVCH* src)
    : CBlockImage(src->Width(), src->Height(), 1, src->BLOCK_UNIT) {
  initAlpha = src->initAlpha;
  construct(src->BLOCK_UNIT);
  if (isEnable()) simpleCopy(const_cast<CBlockVCH*>(src));
}

// Builds the row offsets that the views copy (with an edge of 64, row 3 starts at 192), then the
// blocks. A bad edge, a failed allocation or an empty image skips createBlocks, and refuseLayout
// runs if enable is not set at the end.
void CBlockVCH::construct(Integer blockSize) {
  initDynArray(ytblArray);
  // The view keeps its rows inline: a larger or odd edge would overrun it.
  if (isValidVCHEdge(blockSize) && allocDynArray(ytblArray, 4, blockSize)) {
    Integer* t = static_cast<Integer*>(ytblArray.ptr);
    for (Integer i = 0; i < blockSize; ++i) t[i] = i * blockSize;
    // The product is taken in 64 bits: 65536 x 65536 is 2^32, which 32 bits cannot hold.
    if (std::int64_t(imageSize.x) * imageSize.y > 0) enable = createBlocks();
  }
  if (!enable) refuseLayout();
}

CBlockVCH::~CBlockVCH() {
  // Here, so that this class's decommitBlock takes the buffers away from the views.
  resetImage();
  freeDynArray(ytblArray);
}

// Without the row table initBlock can make no view, so the image counts as disabled.
bool CBlockVCH::isEnable() const { return CBlockImage::isEnable() && ytblArray.ptr != nullptr; }

void CBlockVCH::initBlockUnit() { setBlockUnit(kDefaultVCHBlockUnit); }

// Leaves the blocks uncommitted with initAlpha as their value; pixel memory comes later, when a
// write commits a block.
bool CBlockVCH::createBlocks() {
  const bool res = CBlockImage::createBlocks();
  psBlockPack p = getBlockBase();
  for (Integer i = 0; i < getBlockCount(); ++i, ++p) {
    decommitBlock(p);
    p->bgCol.setWord(initAlpha);
  }
  return res;
}

// The call that makes the view also sets the block's value to initAlpha; once a view exists,
// further calls change nothing. Failed memory is answered with false, not an exception, because of
// the nothrow form.
bool CBlockVCH::initBlock(psBlockPack pack) {
  if (pack->obj != nullptr) return true;
  pack->bgCol.setWord(initAlpha);
  if (ytblArray.ptr == nullptr) return false;
  pack->obj = new (std::nothrow) TVChannel(pack, static_cast<const Integer*>(ytblArray.ptr));
  if (pack->obj == nullptr) return false;
  noteUsedBlock(pack);
  return true;
}

bool CBlockVCH::commitBlock(psBlockPack pack) {
  if (pack->commit) return true;
  if (!commitBlockForOverwrite(pack)) return false;
  // Committing never changes a value: the whole memory, padding included, takes the value.
  std::memset(pack->vAddr, uniformValue(pack), pack->vLength);
  return true;
}

// Gives the block memory without setting its bytes from the block's value, so the caller must fill
// all of it, as commitBlock does. The view has to exist before the last step, which tells it the
// new address.
bool CBlockVCH::commitBlockForOverwrite(psBlockPack pack) {
  if (pack->commit) return true;
  if (pack->obj == nullptr && !initBlock(pack)) return false;
  if (!CBlockImage::commitBlock(pack)) return false;
  channelView(pack)->commit(pack->vAddr);
  return true;
}

bool CBlockVCH::decommitBlock(psBlockPack pack) {
  // The view drops the address before the base takes the memory back, so that it does not point at
  // memory the block no longer has.
  if (pack->commit && pack->obj != nullptr) channelView(pack)->decommit();
  return CBlockImage::decommitBlock(pack);
}

// The unsigned shift finds the block: with an edge of 64, x = 130 lies in block column 2. A
// negative x becomes a huge column, -1 giving 67108863, which is beyond the columns an image can
// have, instead of wrapping to a near one.
psBlockPack CBlockVCH::seekBlock(Integer x, Integer y, bool need) {
  const Cardinal sh = static_cast<Cardinal>(BLOCK_SHIFT);
  return seekBlockBP(static_cast<Integer>(static_cast<Cardinal>(x) >> sh),
                     static_cast<Integer>(static_cast<Cardinal>(y) >> sh), need);
}

const SBlockPack* CBlockVCH::seekBlock(Integer x, Integer y) const {
  const Cardinal sh = static_cast<Cardinal>(BLOCK_SHIFT);
  return seekBlockBP(static_cast<Integer>(static_cast<Cardinal>(x) >> sh),
                     static_cast<Integer>(static_cast<Cardinal>(y) >> sh));
}

// Null means no block or no memory, so with need false a uniform block also answers null. The
// pointer is good for consecutive pixels only up to the end of the block's row.
void* CBlockVCH::seekBlockPixel(Integer x, Integer y, bool need) {
  psBlockPack p = seekBlock(x, y, need);
  if (p == nullptr || !p->commit) return nullptr;
  return blockByte(p, x & BLOCK_UNIT_MASK, y & BLOCK_UNIT_MASK);
}

// Answers the number of blocks released. All vLength bytes must agree, so the padding counts too;
// since commitBlock gives it the same value as the pixels, a block that is only committed can be
// released again.
Integer CBlockVCH::shrinkMemory() {
  Integer n = 0;
  psBlockPack p = getBlockBase();
  for (Integer i = 0; i < getBlockCount(); ++i, ++p) {
    if (!p->commit) continue;
    const Byte* m = static_cast<const Byte*>(p->vAddr);
    const Byte v = m[0];
    const Cardinal len = p->vLength;
    bool uniform = true;
    for (Cardinal k = 1; k < len && uniform; ++k) uniform = m[k] == v;
    if (!uniform) continue;
    // The value must be recorded, because once the memory is gone bgCol alone speaks for the
    // block's pixels.
    p->bgCol.setWord(v);
    decommitBlock(p);
    ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------------------
// Pixels

Cardinal CBlockVCH::getColor(Integer x, Integer y) const {
  // Reading here leaves the block as it is: a uniform block answers from its value, and a missing
  // one answers 0.
  const SBlockPack* p = seekBlock(x, y);
  if (p == nullptr) return 0;
  if (!p->commit) return uniformValue(p);
  return *blockByte(p, x & BLOCK_UNIT_MASK, y & BLOCK_UNIT_MASK);
}

// Puts the point through clampPointToSize first, whereas pixelGet2 answers the caller's own value
// for a point outside the image.
Cardinal CBlockVCH::PixelGet(Integer x, Integer y) const {
  TPoint p{x, y};
  clampPointToSize(p, imageSize);
  return getColor(p.x, p.y);
}

Cardinal CBlockVCH::pixelGet2(Integer x, Integer y, Cardinal AOutsideValue) const {
  if (x < 0 || y < 0 || x >= imageSize.x || y >= imageSize.y) return AOutsideValue;
  return getColor(x, y);
}

// Keeps the low byte of col, so 0x1FF is stored as 0xFF; a pixel for which no memory can be had is
// skipped.
void CBlockVCH::setPixel(Integer x, Integer y, Cardinal col) {
  if (PByte p = seekPixelNC(x, y)) *p = static_cast<Byte>(col);
}

// Passes need, so asking for a pointer is a request for memory even if the caller only reads;
// getColor is the form for plain reading. The coordinates are not clamped here, which seekPixel
// does.
PByte CBlockVCH::seekPixelNC(Integer x, Integer y) {
  return static_cast<PByte>(seekBlockPixel(x, y, true));
}

PByte CBlockVCH::seekPixel(Integer x, Integer y) {
  TPoint p{x, y};
  clampPointToSize(p, imageSize);
  return seekPixelNC(p.x, p.y);
}

namespace {

// Moves a row piecewise, one block at a time; toChannel chooses the direction.
template <bool toChannel>
Integer moveLine(CBlockVCH* ch, Integer x, Integer y, PByte buf, Integer len) {
  // Answers the length after clipping at the right edge, or 0 when nothing is left. The answer
  // does not shrink when a piece is passed over for lack of memory.
  if (y < 0 || y >= ch->Height()) return 0;
  len = std::min(len, ch->Width() - x);
  if (len <= 0) return 0;
  const Integer E = ch->BLOCK_UNIT, M = ch->BLOCK_UNIT_MASK;
  Integer rest = len;
  while (rest > 0) {
    // A piece ends where the block's row ends: with an edge of 64, x = 60 and len = 100 the pieces
    // are 4, 64 and 32 pixels.
    const Integer n = std::min(rest, E - (x & M));
    PByte p = static_cast<PByte>(ch->seekBlockPixel(x, y, true));
    if (p != nullptr && n <= E && (x & M) + n <= E) {
      if constexpr (toChannel)
        std::memcpy(p, buf, std::size_t(n));
      else
        std::memcpy(buf, p, std::size_t(n));
    }
    buf += n;
    x += n;
    rest -= n;
  }
  return len;
}

}  // namespace

Integer CBlockVCH::copyLine(Integer x, Integer y, const Byte* src, Integer len) {
  return moveLine<true>(this, x, y, const_cast<PByte>(src), len);
}

// Fetches its pieces with need set, just as copyLine does; where a piece has no memory, that part
// of dst stays as it was.
Integer CBlockVCH::getLine(Integer x, Integer y, PByte dst, Integer len) {
  return moveLine<false>(this, x, y, dst, len);
}

// ---------------------------------------------------------------------------------------
// Transfers with 8-bit rasters

bool CBlockVCH::copy(const TChannel* src, psPos dpos, psBox box) {
  if (!clipBltBox(FPSZ, src->PSZ(), dpos, box)) return false;
  // The true argument splits at the destination's grid, since the blocks are on that side; copyTo
  // passes false because there they are the source.
  walkBlockPieces(*box, *dpos, BLOCK_UNIT, true, [&](const SBlockPiece& pc) {
    psBlockPack p = seekBlock(pc.dx, pc.dy, true);
    if (p == nullptr || !p->commit) return true;  // not committed: skipped
    // The view covers one block, so it wants block coordinates: with an edge of 64, column 130
    // becomes 2.
    TPoint lp{pc.dx & BLOCK_UNIT_MASK, pc.dy & BLOCK_UNIT_MASK};
    sBox lb{pc.sx, pc.sy, pc.w, pc.h};
    src->BltPart(channelView(p), &lp, &lb);
    return true;
  });
  return true;
}

bool CBlockVCH::copy(const TChannel* src, Integer dx, Integer dy) {
  TPoint dp{dx, dy};
  sBox box{0, 0, src->Width(), src->Height()};
  return copy(src, &dp, &box);
}

bool CBlockVCH::copyTo(TChannel* dst, psPos dpos, psBox box, bool fast) const {
  if (!clipBltBox(dst->PSZ(), FPSZ, dpos, box)) return false;
  walkBlockPieces(*box, *dpos, BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    const SBlockPack* p = seekBlock(pc.sx, pc.sy);
    if (p == nullptr) return true;
    if (p->commit) {
      TPoint dp{pc.dx, pc.dy};
      sBox lb{pc.sx & BLOCK_UNIT_MASK, pc.sy & BLOCK_UNIT_MASK, pc.w, pc.h};
      channelView(p)->BltPart(dst, &dp, &lb);
    } else {
      const Byte v = uniformValue(p);
      // With fast set, uniform blocks of value 0 are not written at all, which gives the right
      // picture only where dst is already zero.
      if (!(fast && v == 0)) dst->fillBox(pc.dx, pc.dy, pc.w, pc.h, v);
    }
    return true;
  });
  return true;
}

bool CBlockVCH::copyTo(TChannel* dst, Integer dx, Integer dy, bool fast) const {
  TPoint dp{dx, dy};
  sBox box{0, 0, imageSize.x, imageSize.y};
  return copyTo(dst, &dp, &box, fast);
}

bool CBlockVCH::copyArea(const CBlockVCH* src, psPos dpos, psBox box, fptrMixPixel1 fnPut) {
  if (!clipBltBox(FPSZ, src->FPSZ, dpos, box)) return false;
  // Split at both grids: a channel of another edge never makes a piece cross a block.
  walkBlockPieces2(*box, *dpos, src->BLOCK_UNIT, BLOCK_UNIT, [&](const SBlockPiece& pc) {
    const SBlockPack* sp = src->seekBlock(pc.sx, pc.sy);
    if (sp == nullptr) return true;
    // Asks for destination memory only when the source block has some, so that a uniform source
    // can leave a uniform destination uncommitted.
    psBlockPack dp = seekBlock(pc.dx, pc.dy, sp->commit);
    if (dp == nullptr) return true;
    TPoint lp{pc.dx & BLOCK_UNIT_MASK, pc.dy & BLOCK_UNIT_MASK};
    if (sp->commit) {
      // The filling form of the commit is needed here, because the piece may cover part of the
      // block and fnPut may read the old destination byte.
      if (!commitBlock(dp)) return true;
      sBox lb{pc.sx & src->BLOCK_UNIT_MASK, pc.sy & src->BLOCK_UNIT_MASK, pc.w, pc.h};
      channelView(dp)->bltEx(channelView(sp), &lp, &lb, fnPut);
      return true;
    }
    const Byte v = uniformValue(sp);
    const sBox whole{pc.dx, pc.dy, pc.w, pc.h};
    // A uniform block covered whole by a uniform source needs one call of fnPut on its value: with
    // putStoreInv a source of 200 leaves 55. This holds as long as fnPut depends on nothing but
    // the two values.
    if (!dp->commit && blkpkCheckAll(dp, &whole)) {
      Byte u = uniformValue(dp);
      fnPut(&u, v);
      dp->bgCol.setWord(u);
      return true;
    }
    // The piece covers only part of the block, or the block has bytes of its own, so the constant
    // goes through fnPut pixel by pixel.
    if (!commitBlock(dp)) return true;
    sBox lb{lp.x, lp.y, pc.w, pc.h};
    channelView(dp)->fillEx(&lb, v, fnPut);
    return true;
  });
  return true;
}

bool CBlockVCH::copyArea(const CBlockVCH* src, psPos dpos, psBox box, bool AInvert) {
  return copyArea(src, dpos, box, AInvert ? putStoreInv : putStore);
}

bool CBlockVCH::copyArea(const CBlockVCH* src, Integer dx, Integer dy, bool AInvert) {
  TPoint dp{dx, dy};
  sBox box{0, 0, src->Width(), src->Height()};
  return copyArea(src, &dp, &box, AInvert);
}

bool CBlockVCH::effectFromChannel(const TChannel* ASrcImage, psPos ASrcpos, psBox ADstBox,
                                  bool AInvert, Byte AOpaque, Byte ADefaultValue) {
  // The box lies in this channel and the position in the TChannel.
  if (!clipBltBox(ASrcImage->PSZ(), FPSZ, ASrcpos, ADstBox)) return false;
  const Cardinal a = AOpaque;
  // In these pieces s is the position in this channel and d the one in the raster. A failed commit
  // makes the answer false, though pieces done before it keep their new bytes.
  return walkBlockPieces(*ADstBox, *ASrcpos, BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    psBlockPack p = seekBlock(pc.sx, pc.sy, false);
    if (p == nullptr) return true;
    if (!p->commit) {
      if (!commitBlock(p)) return false;
      // The block's former value is replaced, not added to.
      std::memset(p->vAddr, ADefaultValue, p->vLength);
    }
    for (Integer i = 0; i < pc.h; ++i) {
      PByte q = blockByte(p, pc.sx & BLOCK_UNIT_MASK, (pc.sy + i) & BLOCK_UNIT_MASK);
      const Byte* s = ASrcImage->at(pc.dx, pc.dy + i);
      for (Integer j = 0; j < pc.w; ++j) {
        // The source byte is scaled by AOpaque, then added or taken away within 0..255: 200 at
        // opacity 128 is 100, so q = 180 becomes 255, or 80 with AInvert.
        const Integer d = static_cast<Integer>(mul255(s[j], a));
        q[j] = AInvert ? static_cast<Byte>(std::max(0, q[j] - d))
                       : static_cast<Byte>(std::min(255, q[j] + d));
      }
    }
    return true;
  });
}

bool CBlockVCH::effectToChannel(TChannel* ADstImage, psPos ADstpos, psBox ASrcBox, bool AInvert,
                                Byte ADefaultValue) const {
  if (!clipBltBox(ADstImage->PSZ(), FPSZ, ADstpos, ASrcBox)) return false;
  const Cardinal g = ADefaultValue;
  walkBlockPieces(*ASrcBox, *ADstpos, BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    const SBlockPack* p = seekBlock(pc.sx, pc.sy);
    if (p == nullptr) return true;
    // The piece lies inside one block, so its rows can be read straight from memory; a uniform
    // block has no row, and its value stands in for each mask byte.
    for (Integer i = 0; i < pc.h; ++i) {
      PByte d = ADstImage->at(pc.dx, pc.dy + i);
      const Byte* m = p->commit
                          ? blockByte(p, pc.sx & BLOCK_UNIT_MASK, (pc.sy + i) & BLOCK_UNIT_MASK)
                          : nullptr;
      for (Integer j = 0; j < pc.w; ++j) {
        Cardinal mv = m ? m[j] : uniformValue(p);
        if (AInvert) mv = 255 - mv;
        d[j] = static_cast<Byte>(lerp255(d[j], g, mv));
      }
    }
    return true;
  });
  return true;
}

namespace {

// d := d * m / 255 over a piece of a committed destination block; m from the mask block
// (committed) or the constant G.
void multiplyPiece(PByte dbase, Integer dstride, Integer pixelStep, const SBlockPack* mask,
                   Integer mx, Integer my, Integer w, Integer h, bool inv, Cardinal G) {
  // G arrives with the inversion already applied, while bytes read from the mask are inverted
  // here. The destination moves pixelStep bytes for each mask byte, so in wider pixels only one
  // byte is changed.
  for (Integer i = 0; i < h; ++i) {
    PByte d = dbase + std::ptrdiff_t(i) * dstride;
    const Byte* m = mask->commit ? blockByte(mask, mx, my + i) : nullptr;
    for (Integer j = 0; j < w; ++j, d += pixelStep) {
      Cardinal mv = G;
      if (m != nullptr) mv = inv ? 255u - m[j] : m[j];
      *d = static_cast<Byte>(mul255(*d, mv));
    }
  }
}

// The walk shared by the block-image forms of effectToChannel and effectToAlphaChannel: the
// byte at `offset` of each destination pixel (pixelBytes apart) is multiplied by the mask.
bool multiplyIntoBlocks(const CBlockVCH* mask, CBlockImage* dst, psPos dpos, psBox box, bool inv,
                        Integer offset) {
  if (!clipBltBox(dst->FPSZ, mask->FPSZ, dpos, box)) return false;
  const Integer pb = static_cast<Integer>(dst->pixelBytes);
  const Integer MM = mask->BLOCK_UNIT_MASK, DM = dst->BLOCK_UNIT_MASK;
  const Integer Es = mask->BLOCK_UNIT, Ed = dst->BLOCK_UNIT;
  return walkBlockPieces2(*box, *dpos, Es, Ed, [&](const SBlockPiece& pc) {
    const SBlockPack* mp = mask->seekBlock(pc.sx, pc.sy);
    psBlockPack dp = dst->seekBlock(pc.dx, pc.dy, false);
    if (mp == nullptr || dp == nullptr) return false;
    const Cardinal u = uniformValue(mp);
    const Cardinal G = inv ? 255 - u : u;
    // Both blocks must be uniform, since a committed mask can differ from pixel to pixel and a
    // committed destination keeps its values in memory, not in bgCol.
    if (!mp->commit && !dp->commit && pc.w == dp->size.x && pc.h == dp->size.y) {
      // The whole destination block under a uniform mask: only its value changes.
      Byte* bg = reinterpret_cast<Byte*>(&dp->bgCol) + offset;
      *bg = static_cast<Byte>(mul255(*bg, G));
      return true;
    }
    if (!dst->commitBlock(dp)) return false;
    // Pixels are counted first and turned into bytes afterwards: with an edge of 64, four bytes a
    // pixel and offset 3, the point (130, 65) lies at (1 * 64 + 2) * 4 + 3 = 267.
    PByte base = static_cast<PByte>(dp->vAddr) +
                 (std::ptrdiff_t(pc.dy & DM) * dp->size.x + (pc.dx & DM)) * pb + offset;
    multiplyPiece(base, dp->size.x * pb, pb, mp, pc.sx & MM, pc.sy & MM, pc.w, pc.h, inv, G);
    return true;
  });
}

}  // namespace

bool CBlockVCH::effectToChannel(CBlockVCH* ADstImage, psPos ADstpos, psBox ASrcBox, bool AInvert,
                                Byte) const {
  // Offset 0 is the single byte of a channel pixel.
  return multiplyIntoBlocks(this, ADstImage, ADstpos, ASrcBox, AInvert, 0);
}

bool CBlockVCH::effectToAlphaChannel(TMTC* ADstImage, psPos ADstpos, psBox ASrcBox,
                                     bool AInvert) const {
  if (!clipBltBox(ADstImage->PSZ(), FPSZ, ADstpos, ASrcBox)) return false;
  walkBlockPieces(*ASrcBox, *ADstpos, BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    const SBlockPack* p = seekBlock(pc.sx, pc.sy);
    if (p == nullptr) return true;
    const Cardinal u = uniformValue(p);
    for (Integer i = 0; i < pc.h; ++i) {
      psBGRA d = ADstImage->seekPixel(pc.dx, pc.dy + i);
      const Byte* m = p->commit
                          ? blockByte(p, pc.sx & BLOCK_UNIT_MASK, (pc.sy + i) & BLOCK_UNIT_MASK)
                          : nullptr;
      for (Integer j = 0; j < pc.w; ++j) {
        Cardinal mv = m ? m[j] : u;
        if (AInvert) mv = 255 - mv;
        // Only the alpha byte is multiplied; the colour bytes are left as they are, not scaled
        // along with it.
        d[j].a = static_cast<Byte>(mul255(d[j].a, mv));
      }
    }
    return true;
  });
  return true;
}

bool CBlockVCH::effectToAlphaChannel(CBlockVMTC* ADstBlockImage, psPos ADstpos, psBox ASrcBox,
                                     bool AInvert) const {
  // Offset 3 is the alpha byte of a BGRA pixel, so colours stay untouched in committed and uniform
  // blocks alike.
  return multiplyIntoBlocks(this, ADstBlockImage, ADstpos, ASrcBox, AInvert, 3);
}

// ---------------------------------------------------------------------------------------
// Fills

namespace {

// An in-place edit of the clipped box: a uniform block the piece covers whole changes its value
// through onValue(bgCol); any other piece commits its block (a failed commit skips the piece)
// and goes to onPiece(block, box inside the block).
template <class OnValue, class OnPiece>
bool editPieces(CBlockVCH* ch, psBox box, OnValue onValue, OnPiece onPiece) {
  if (!ch->clipping(box)) return false;
  const Integer M = ch->BLOCK_UNIT_MASK;
  // The box serves as its own destination, so both positions of a piece are the same and only the
  // s pair is used.
  walkBlockPieces(*box, box->pos(), ch->BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    psBlockPack p = ch->seekBlock(pc.sx, pc.sy, false);
    if (p == nullptr) return true;
    const sBox whole{pc.sx, pc.sy, pc.w, pc.h};
    if (!p->commit && CBlockImage::blkpkCheckAll(p, &whole)) {
      onValue(p->bgCol);
      return true;
    }
    if (!ch->commitBlock(p)) return true;
    onPiece(p, sBox{pc.sx & M, pc.sy & M, pc.w, pc.h});
    return true;
  });
  return true;
}

}  // namespace

bool CBlockVCH::fillArea(psBox box, Cardinal color) {
  // bgCol takes the whole word, but only its low byte counts as the channel's value.
  return editPieces(
      this, box, [&](sBGRA& v) { v.setWord(color); },
      [&](psBlockPack p, sBox lb) { channelView(p)->fillBox(lb.x, lb.y, lb.w, lb.h, color); });
}

bool CBlockVCH::fillArea(psRect r, Cardinal color) {
  // The rectangle is written back from the box that the clipping has worked on, so callers must
  // not expect r to keep its old bounds.
  sBox box = rectToBox(*r);
  const bool res = fillArea(&box, color);
  *r = boxToRect(box);
  return res;
}

// Fills up to four strips: for a 100 x 100 image and a rectangle from 20 to 80 both ways, they are
// 100 x 20 above and below and 20 x 100 left and right. The strips overlap in the corners, which
// does no harm to a plain fill but would undo an xor. False means that no strip was filled.
bool CBlockVCH::fillOutside(psRect r, Cardinal val) {
  const Integer W = imageSize.x, H = imageSize.y;
  bool res = false;
  if (r->y0 >= 1) {
    sBox b{0, 0, W, r->y0};
    res |= fillArea(&b, val);
  }
  if (r->y1 < H) {
    sBox b{0, r->y1, W, H - r->y1};
    res |= fillArea(&b, val);
  }
  if (r->x0 > 0) {
    sBox b{0, 0, r->x0, H};
    res |= fillArea(&b, val);
  }
  if (r->x1 < W) {
    sBox b{r->x1, 0, W - r->x1, H};
    res |= fillArea(&b, val);
  }
  return res;
}

bool CBlockVCH::fillOutside(psBox box, Cardinal val) {
  sRect r = boxToRect(*box);
  return fillOutside(&r, val);
}

bool CBlockVCH::effectXor(psBox box, Cardinal mask) {
  // Xor on the stored word changes its low byte just as it changes each pixel of a committed
  // block: a mask of 255 turns 200 into 55.
  return editPieces(
      this, box, [&](sBGRA& v) { v.setWord(v.word() ^ mask); },
      [&](psBlockPack p, sBox lb) { channelView(p)->effectXor(&lb, mask); });
}

void CBlockVCH::FilterXor(Cardinal mask) {
  sBox box{0, 0, imageSize.x, imageSize.y};
  effectXor(&box, mask);
}

// ---------------------------------------------------------------------------------------
// From 32-bit images

namespace {

// The luma is inverted before alpha scales it, so a fully transparent pixel gives 0 with or
// without inv. A luma of 55 with inv and alpha 128 gives 200, then 100.
inline Byte valueOf(const sBGRA* p, bool inv) {
  const Cardinal L = calcLuma(p);
  return static_cast<Byte>(mul255(inv ? 255 - L : L, p->a));
}

}  // namespace

bool CBlockVCH::makeFromValue(CBlockVMTC* tc, bool inv) {
  sRect r{0, 0, tc->Width(), tc->Height()};
  if (!clipping(&r)) return false;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      // A pixel with a null pointer on either side keeps its value in this channel. Nothing is
      // cleared beforehand, unlike in makeFromFlat.
      const psBGRA s = tc->seekPixelNC(x, y);
      const PByte d = seekPixelNC(x, y);
      if (s != nullptr && d != nullptr) *d = valueOf(s, inv);
    }
  return true;
}

bool CBlockVCH::makeFromMask(CBlockVMTC* tc) {
  sRect r{0, 0, tc->Width(), tc->Height()};
  if (!clipping(&r)) return false;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      const psBGRA s = tc->seekPixelNC(x, y);
      const PByte d = seekPixelNC(x, y);
      if (s != nullptr && d != nullptr) *d = s->a;
    }
  return true;
}

namespace {

template <class F>
bool makeFromFlat(CBlockVCH* ch, const TMTC* tc, TPoint dpos, F value) {
  // The image's rectangle is expressed in this channel's coordinates, so dpos has to be subtracted
  // again to find the source: with dpos.x = -10 the clipped r.x0 is 0 and reading starts at source
  // column 10.
  sRect r{dpos.x, dpos.y, dpos.x + tc->Width(), dpos.y + tc->Height()};
  if (!ch->clipping(&r)) return false;
  sBox all{0, 0, ch->Width(), ch->Height()};
  // Clears what the image does not reach. This comes after the clipping test, so an image placed
  // wholly outside answers false and leaves the channel as it was.
  ch->fillArea(&all, 0);
  for (Integer y = r.y0; y < r.y1; ++y) {
    const sBGRA* s = tc->seekPixel(r.x0 - dpos.x, y - dpos.y);
    for (Integer x = r.x0; x < r.x1; ++x, ++s)
      if (PByte d = ch->seekPixelNC(x, y)) *d = value(s);
  }
  return true;
}

}  // namespace

bool CBlockVCH::makeFromValue(const TMTC* tc, TPoint dpos, bool inv) {
  return makeFromFlat(this, tc, dpos, [inv](const sBGRA* s) { return valueOf(s, inv); });
}

bool CBlockVCH::makeFromMask(const TMTC* tc, TPoint dpos) {
  return makeFromFlat(this, tc, dpos, [](const sBGRA* s) { return s->a; });
}

bool bltMask(CBlockVMTC* image, CBlockImage* ASrcMask, const TPoint* ADstPos, const sBox* ASrcBox) {
  CBlockVCH& mask = dynamic_cast<CBlockVCH&>(*ASrcMask);  // another class: std::bad_cast
  // Works on copies, because clipBltBox changes the position and the box in place. An empty
  // overlap counts as done and answers true.
  TPoint pos = *ADstPos;
  sBox box = *ASrcBox;
  if (!clipBltBox(image->FPSZ, mask.FPSZ, &pos, &box)) return true;
  for (Integer i = 0; i < box.h; ++i)
    for (Integer j = 0; j < box.w; ++j) {
      const psBGRA p = image->seekPixel(pos.x + j, pos.y + i);
      const PByte m = mask.seekPixel(box.x + j, box.y + i);
      if (p != nullptr && m != nullptr) p->a = static_cast<Byte>(mul255(p->a, *m));
    }
  return true;
}

bool CBlockVMTC::bltMask(CBlockImage* ASrcMask, const TPoint* ADstPos, const sBox* ASrcBox) {
  // The qualifier is needed: inside the class the plain name finds this member, which hides the
  // free function.
  return vg::bltMask(this, ASrcMask, ADstPos, ASrcBox);
}

// ---------------------------------------------------------------------------------------
// Geometry

bool CBlockVCH::findBlockRect(psRect r) const { return findBlockRect(r, 0); }

// Works on whole blocks and never looks at pixels: a committed block counts even if its bytes all
// equal the default. With an edge of 64, blocks (1, 0) and (3, 2) give 64, 0 to 256, 192. The
// result may reach past the image, and ARect is left alone when nothing is found.
bool CBlockVCH::findBlockRect(psRect ARect, Byte ADefaultValue) const {
  bool found = false;
  sRect r;
  const SBlockPack* p = getBlockBase();
  for (Integer i = 0; i < getBlockCount(); ++i, ++p) {
    if (!p->commit && uniformValue(p) == ADefaultValue) continue;
    const sRect b{p->bpos.x * BLOCK_UNIT, p->bpos.y * BLOCK_UNIT, (p->bpos.x + 1) * BLOCK_UNIT,
                  (p->bpos.y + 1) * BLOCK_UNIT};
    if (!found) {
      r = b;
      found = true;
    } else {
      unionRectRaw(r, b);
    }
  }
  if (found) *ARect = r;
  return found;
}

bool CBlockVCH::findRect(psRect r) const { return findRect(r, 0); }

// Starts from the block rectangle, clips it to the image and moves its sides inwards until each
// touches a pixel that differs from the default.
bool CBlockVCH::findRect(psRect ARect, Byte ADefaultValue) const {
  sRect r;
  if (!findBlockRect(&r, ADefaultValue)) return false;
  if (!clipping(&r)) return false;
  const Cardinal def = ADefaultValue;
  auto colHas = [&](Integer x) {
    for (Integer y = r.y0; y < r.y1; ++y)
      if (getColor(x, y) != def) return true;
    return false;
  };
  auto rowHas = [&](Integer y) {
    for (Integer x = r.x0; x < r.x1; ++x)
      if (getColor(x, y) != def) return true;
    return false;
  };
  Integer x0 = r.x0;
  while (x0 < r.x1 && !colHas(x0)) ++x0;
  // The blocks found may be committed and still hold nothing but the default value.
  if (x0 >= r.x1) return false;
  // No bound is needed from here on: column x0 is known to hold a differing pixel, so the search
  // stops there at the latest.
  Integer x1 = r.x1;
  while (!colHas(x1 - 1)) --x1;
  // The columns are stored before the rows are searched, because rowHas reads r by reference and
  // then scans only the narrowed width. A differing pixel still lies inside, so both row loops
  // end.
  r.x0 = x0;
  r.x1 = x1;
  Integer y0 = r.y0;
  while (!rowHas(y0)) ++y0;
  Integer y1 = r.y1;
  while (!rowHas(y1 - 1)) --y1;
  r.y0 = y0;
  r.y1 = y1;
  *ARect = r;
  return true;
}

// Turns block bounds into pixels and cuts the right and bottom at the image: with an edge of 64
// and a width of 200, block bound 4 gives 256, then 200.
sRect CBlockVCH::getValidateRect() const {
  const sRect b = getValidateBlock();
  const Cardinal sh = static_cast<Cardinal>(BLOCK_SHIFT);
  return {static_cast<Integer>(static_cast<Cardinal>(b.x0) << sh),
          static_cast<Integer>(static_cast<Cardinal>(b.y0) << sh),
          std::min(static_cast<Integer>(static_cast<Cardinal>(b.x1) << sh), imageSize.x),
          std::min(static_cast<Integer>(static_cast<Cardinal>(b.y1) << sh), imageSize.y)};
}

void CBlockVCH::getBlockPos(const TPoint* dstPos, psPos blockPos) const {
  // Signed division rounds towards zero, so with an edge of 64 a coordinate of -1 gives block 0,
  // where the shift in seekBlock gives a far column.
  const Integer e = static_cast<Integer>(std::pow(2.0, double(BLOCK_SHIFT)));
  *blockPos = {dstPos->x / e, dstPos->y / e};
}

namespace {

// Flips a flat copy and writes it back, which needs memory for the whole image at once. Exceptions
// on the way, such as a failed allocation, end as false.
template <class F>
bool flipVia(CBlockVCH* ch, F flip) {
  try {
    TChannel tmp(ch->Width(), ch->Height());
    if (!tmp.isEnable()) return false;
    // With fast off, blocks of value 0 are written too, so the copy does not rely on what tmp held
    // at first.
    ch->copyTo(&tmp, 0, 0, false);
    flip(tmp);
    ch->copy(&tmp, 0, 0);
    // Copying back asks for memory in the blocks it writes, so those that turn out uniform are
    // released here.
    ch->shrinkMemory();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool CBlockVCH::FlipTB() {
  return flipVia(this, [](TChannel& t) { t.flipTB(); });
}
bool CBlockVCH::FlipLR() {
  return flipVia(this, [](TChannel& t) { t.flipLR(); });
}
// Goes through rot180, a half turn, which moves columns as well as rows.
bool CBlockVCH::FlipUD() {
  return flipVia(this, [](TChannel& t) { t.rot180(); });
}

namespace {

// Column i of the source becomes one row of the new channel: byte k of it is src(i, srcY(k)),
// written to row dstRow(i).
template <class FY, class FR>
std::unique_ptr<CBlockVCH> rotate(const CBlockVCH* src, FY srcY, FR dstRow) {
  const Integer W = src->Width(), H = src->Height();
  try {
    // Width and height change places, and the result has the default block edge even if the source
    // has another.
    auto res = std::make_unique<CBlockVCH>(H, W);
    if (!res->isEnable()) return nullptr;
    TChannel row(H, 1);
    if (!row.isEnable()) return nullptr;
    PByte bytes = row.at(0, 0);
    for (Integer i = 0; i < W; ++i) {
      // Reads through getColor in the end, so the source's uniform blocks stay uncommitted.
      for (Integer k = 0; k < H; ++k) bytes[k] = static_cast<Byte>(src->PixelGet(i, srcY(k)));
      res->copy(&row, 0, dstRow(i));
    }
    return res;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<CBlockVCH> CBlockVCH::GetRot90() const {
  // Source pixel (i, H - 1 - k) lands at (k, i), a clockwise turn: in a 3 x 2 image the bottom
  // left pixel (0, 1) goes to (0, 0).
  const Integer H = imageSize.y;
  return rotate(
      this, [H](Integer k) { return H - 1 - k; }, [](Integer i) { return i; });
}

std::unique_ptr<CBlockVCH> CBlockVCH::GetRot270() const {
  // Source pixel (i, k) lands at (k, W - 1 - i), a counterclockwise turn: in a 3 x 2 image the top
  // right pixel (2, 0) goes to (0, 0).
  const Integer W = imageSize.x;
  return rotate(
      this, [](Integer k) { return k; }, [W](Integer i) { return W - 1 - i; });
}

// Saving works on a flat copy, taken with fast off so that blocks of value 0 are written out as
// well.
bool CBlockVCH::saveBmp(const std::filesystem::path& path) const {
  TChannel tmp(imageSize.x, imageSize.y);
  if (!tmp.isEnable()) return false;
  if (!copyTo(&tmp, 0, 0, false)) return false;
  return tmp.save(path, 0);
}

}  // namespace vg
