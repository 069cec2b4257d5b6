// CBlockVMTC: the sparse 32-bit BGRA layer image (straight alpha) in blocks of 32 x 32 pixels,
// committed on first write; an uncommitted block reads as its bgCol, initially transparent white
// 0x00FFFFFF. TVMTC is the flat TMTC view of one committed block, through which the flat-image
// routines work on it.
//
// Area operations run through the walkers of CBlockImage with one step per piece: a piece that
// covers a whole uncommitted block changes only its bgCol; any other piece commits the block and
// runs the flat routine on the in-block box. A block that cannot be committed is left unchanged.
#pragma once

#include "core/TrueCnvs.h"
#include "core/blocks.h"
#include "core/dynArray.h"
#include "core/exUtils2.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

// The largest block edge of a layer image: the view keeps its row table inline.
inline constexpr Integer kMaxVMTCBlockUnit = 32;

// A TMTC that owns no pixels: the view of one block, buffer = the block memory (nil while the
// block is uncommitted, so the view is not enabled then), rows through an inline table.
class TVMTC : public TMTC {
 public:
  // tbl holds at least pack->size.y byte offsets of the rows.
  TVMTC(const SBlockPack* pack, const Integer* tbl);
  ~TVMTC() override;

  void freeMembers() override;
  bool Resize(Integer x, Integer y) override;
  using TMTC::Resize;
  Cardinal getImageDataBytes() const override;
  Integer getSkipLineSize() const override;

  void commit(void* ptr) { m_pBuffer = static_cast<PByte>(ptr); }
  void* decommit() {
    void* p = m_pBuffer;
    m_pBuffer = nullptr;
    return p;
  }

  Integer skipLineSize = 0;
  Cardinal imageDataBytes = 0;
  Integer FYTable[kMaxVMTCBlockUnit] = {};
};

// The view of a block; nil until the block has been committed once.
inline TVMTC* blockView(const SBlockPack* pack) { return static_cast<TVMTC*>(pack->obj); }

class CBlockVMTC : public CBlockImage {
 public:
  // ---- Construction ----
  CBlockVMTC(Integer w, Integer h);
  // blockSize: a power of two 1..32; any other edge leaves the image not enabled.
  CBlockVMTC(Integer w, Integer h, Integer blockSize);
  // Same size (edge 32) and, when enabled, a block copy of src.
  explicit CBlockVMTC(CBlockVMTC* src);
  ~CBlockVMTC() override;

  // ---- Virtual operations of the base ----
  bool isEnable() const override;
  bool commitBlock(psBlockPack pack) override;
  bool decommitBlock(psBlockPack pack) override;
  bool initBlock(psBlockPack pack) override;
  void* seekBlockPixel(Integer x, Integer y, bool need) override;
  psBlockPack seekBlock(Integer x, Integer y, bool need) override;
  const SBlockPack* seekBlock(Integer x, Integer y) const;

  // ---- Pixels ----
  // No block: 0; uncommitted: bgCol. Never commits; padding of edge blocks reads as stored.
  Cardinal getColor(Integer x, Integer y) const;
  // getColor inside the image, initColor outside.
  Cardinal getColor2(Integer x, Integer y) const;
  // getColor with (x, y) clamped into the image.
  Cardinal PixelGet(Integer x, Integer y) const;
  Byte PixelGetY(Integer x, Integer y) const;
  // Commits the block; nothing happens outside the grid or when the commit fails.
  void setPixel(Integer x, Integer y, Cardinal col);
  // Address of the pixel, committing its block; nil outside the grid or when the commit fails.
  psBGRA seekPixelNC(Integer x, Integer y);
  // seekPixelNC with (x, y) clamped into the image.
  psBGRA seekPixel(Integer x, Integer y);

  // ---- Fills and masked writes (a box that misses the image answers false) ----
  void ClearAll();
  void FillAll(Cardinal AColor);
  bool PixelFill(Cardinal val);
  bool maskImage(psBox box, Cardinal mask, Cardinal data);
  bool fillImage(psBox box, Cardinal color);
  bool fillImageAll(Cardinal color);
  bool clearImage(psBox box, TLayerMode lm);
  bool clearImage(TLayerMode lm);
  bool setAlpha(psBox box, Cardinal val);
  bool setAlphaAll(Cardinal val);
  bool effectXor(psBox box, Cardinal mask);
  bool FilterXor(Cardinal mask);
  // Gives back committed blocks that are uniform (or, with the flag, wholly transparent);
  // answers how many.
  Integer shrinkMemory(bool AShrinkTransparent);
  void shrinkMemory(const sRect* ARect, bool AShrinkTransparent);

  // ---- Rows (file import and export) ----
  Integer copyLine(Integer x, Integer y, Integer ch, const Byte* src, Integer len);
  Integer getLine(Integer x, Integer y, Integer ch, PByte dst, Integer len);
  Integer copyLine1(Integer x, Integer y, const Byte* src, Integer blen);

  // ---- Quarter turns (dst is height x width) ----
  void rot90(TMTC* dst, bool right) const;
  void makeRotateRight(TMTC* dst) const;
  void makeRotateLeft(TMTC* dst) const;
  void rot90(const TPoint* ofs, CBlockVMTC* dst, bool right) const;
  void makeRotateRight(const TPoint* ofs, CBlockVMTC* dst) const;
  void makeRotateLeft(const TPoint* ofs, CBlockVMTC* dst) const;

  // ---- Searches (exclusive right and bottom) ----
  // Tight bounds of the pixels with alpha != 0; never commits.
  bool findRect(psRect r) const;
  // The same within ASearchRect, reading through seekPixelNC (commits what it reads).
  bool findRect(const sRect* ASearchRect, psRect AFindRect);
  // Union of the blocks that are committed or uniform with alpha != 0; block-granular.
  bool findBlockRect(psRect r) const;
  // Union of the blocks that hold or read as some alpha != 0; block-granular.
  bool findVisibleRect(psRect ARect) const;

  // ---- Transfers to and from flat images (vtcTransfer.cpp) ----
  // Positions and boxes are the caller's records, clipped in place; the results are the
  // walker's clip result unless noted. This image as the source: no block of it is committed.
  // Uniform blocks are drawn as fills of their bgCol.
  // Committed blocks: TMTC::bltEx at alpha. Uniform blocks: skipped when fast and bgCol is
  // transparent, otherwise the piece becomes bgCol exactly (alpha included), whatever alpha is.
  bool bltTo(TMTC* dst, psPos dpos, psBox box, Cardinal alpha, bool fast);
  bool bltTo(TMTC* dst, Integer dx, Integer dy, Cardinal alpha, bool fast);
  // TMTC::mixWith / mixFill per piece; only the low bytes of dA and sA are used.
  bool mixTo(TMTC* dst, psPos dpos, psBox box, Cardinal dA, Cardinal sA, fptrPixelPut4core fnPut);
  // fnPutA(dst pixel, src pixel, AOpacity) with no clipping beyond the walker's; transparent
  // uniform blocks skipped. AOpacity 0: false, nothing drawn.
  bool layerBltTo(TMTC* dst, Cardinal AOpacity, fptrPixelPut4core fnPutA, psPos dpos, psBox box);
  // The composite of older documents: the routine of getOldBltRoutine(ld mode) at the layer's
  // own opacity (0 not short-cut); transparent uniform blocks skipped. ld must not be nil.
  bool layerOldBltTo(TMTC* dst, const struct ILayerAttr* ld, psPos dpos, psBox box);
  // Byte AType (ctBlue .. ctAlpha) of every pixel united into the channel (c + v - c*v/255);
  // transparent uniform blocks leave it. False when nothing overlaps or a block is missing.
  bool bltToChannel(TChannel* ADstChannel, psPos ADstPos, psBox ASrcBox, Byte AType);
  // Documents before 5.5.04: the same, except that a uniform block's byte replaces the channel.
  bool bltToChannelBefore5504(TChannel* ADstChannel, psPos ADstPos, psBox ASrcBox, Byte AType);
  // This image as the destination: every block touched is committed, also where nothing is
  // written (shrinkMemory gives uniform ones back); a block that cannot be committed is skipped.
  // TMTC::bltEx of src into the blocks at alpha.
  bool bltFrom(const TMTC* src, psPos dpos, psBox box, Cardinal alpha);
  bool bltFrom(const TMTC* src, Integer dx, Integer dy, Cardinal alpha);
  // Every source pixel laid over with its own alpha (blendPixelAlphaOverBySrcAlpha at 255);
  // alpha takes no part.
  bool mixFrom(const TMTC* src, psPos dpos, psBox box, Cardinal alpha);

  // ---- State ----
  SDynArray ytblArray;  // byte offsets of the block rows, copied into every view
  sBGRA initColor;

 private:
  void construct(Integer w, Integer h, Integer blockSize);
  bool shrinkBlock(psBlockPack pack, bool AShrinkTransparent);
};

// ---- Alpha plane snapshots ----
// The alpha bytes of the box (clipped in place) into buf, which is (re)allocated to its size.
bool captureByteImageAlpha(SByteImage* buf, CBlockVMTC* image, psBox box);
// Writes buf's bytes back as alpha at box's position; colours stay; uniform blocks are given back.
bool restoreByteImageAlpha(SByteImage* buf, CBlockVMTC* image, const sBox* box);
// Exchanges buf (of the image's size) with the image's alpha plane; twice restores both.
bool swapByteImageAlpha(SByteImage* buf, CBlockVMTC* image);

}  // namespace vg
