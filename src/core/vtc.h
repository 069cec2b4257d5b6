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
#include "core/blockMemory.h"
#include "core/blocks.h"
#include "core/dynArray.h"
#include "core/exUtils2.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

namespace vtcrows {
struct SMixedBlockOut;
}

// The largest block edge of a layer image (the views' shared row tables go up to it).
inline constexpr Integer kMaxVMTCBlockUnit = 32;

// The byte offsets of the rows of a block of 32-bit pixels of edge e (a power of two up to
// kMaxVMTCBlockUnit): one table for every view of that edge, never written.
const Integer* blockRowOffsets(Integer e);

// A TMTC that owns no pixels: the view of one block, buffer = the block memory (nil while the
// block is uncommitted, so the view is not enabled then), rows through a table it shares.
// Blocks keep no views: one is made where a block is worked on through the flat-image routines
// (blockView), a few words on the stack, while a view kept for every block cost an allocation,
// a free and a cold object on every commit and decommit (five of them for each block of a
// layer with its reduced levels).
class TVMTC : public TMTC {
 public:
  // tbl holds at least pack->size.y byte offsets of the rows and outlives the view
  // (blockRowOffsets).
  TVMTC(const SBlockPack* pack, const Integer* tbl);
  ~TVMTC() override;

  void freeMembers() override;
  bool Resize(Integer x, Integer y) override;
  using TMTC::Resize;
  Cardinal getImageDataBytes() const override;
  Integer getSkipLineSize() const override;

  Integer skipLineSize = 0;
  Cardinal imageDataBytes = 0;
};

// The view of a block for the length of the expression or scope that holds it: pass it where a
// TVMTC* is taken, or keep it in a local (BlockView v = blockView(p)) to use it in several
// statements. Never keep the pointer past the object.
class BlockView {
 public:
  explicit BlockView(const SBlockPack* pack) : view(pack, blockRowOffsets(pack->size.x)) {}
  BlockView(const BlockView&) = delete;
  BlockView& operator=(const BlockView&) = delete;
  TVMTC* operator->() { return &view; }
  operator TVMTC*() { return &view; }

 private:
  TVMTC view;
};

inline BlockView blockView(const SBlockPack* pack) { return BlockView(pack); }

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
  bool commitBlockForOverwrite(psBlockPack pack) override;
  // The same, with a piece of APieces (commitBlockWith) where it hands out pieces of the block's
  // length; APieces may be nil.
  bool commitBlockForOverwrite(psBlockPack pack, CBlockMemoryBatch* APieces);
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
  bool bltTo(TMTC* dst, psPos dpos, psBox box, Cardinal alpha, bool fast) const;
  bool bltTo(TMTC* dst, Integer dx, Integer dy, Cardinal alpha, bool fast) const;
  // Exact copy (alpha included) row by row: committed rows moved, uniform rows filled with
  // bgCol. Nothing when nothing overlaps; a missing block ends the copy.
  void CopyToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox) const;
  // The same piece by piece through the views: the reference the band-wise copy is tested
  // against (and the path for a destination of other than four bytes a pixel).
  void CopyToExPlain(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox) const;
  // TMTC::mixWith / mixFill per piece; only the low bytes of dA and sA are used.
  bool mixTo(TMTC* dst, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
             fptrPixelPut4core fnPut) const;
  // The same with TMTC::mixWithEx / mixFillEx and the mix record.
  bool mixToEx(TMTC* dst, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
               const struct sTCMixParam* mix) const;
  // fnPutA(dst pixel, src pixel, AOpacity) with no clipping beyond the walker's; transparent
  // uniform blocks skipped. AOpacity 0: false, nothing drawn.
  bool layerBltTo(TMTC* dst, Cardinal AOpacity, fptrPixelPut4core fnPutA, psPos dpos,
                  psBox box) const;
  // The composite of older documents: the routine of getOldBltRoutine(ld mode) at the layer's
  // own opacity (0 not short-cut); transparent uniform blocks skipped. ld must not be nil.
  bool layerOldBltTo(TMTC* dst, const struct ILayerAttr* ld, psPos dpos, psBox box) const;
  // Byte AType (ctBlue .. ctAlpha) of every pixel united into the channel (c + v - c*v/255);
  // transparent uniform blocks leave it. False when nothing overlaps or a block is missing.
  bool bltToChannel(TChannel* ADstChannel, psPos ADstPos, psBox ASrcBox, Byte AType) const;
  // Documents before 5.5.04: the same, except that a uniform block's byte replaces the channel.
  bool bltToChannelBefore5504(TChannel* ADstChannel, psPos ADstPos, psBox ASrcBox,
                              Byte AType) const;
  // Only the clipping of bltToChannel (the records are clipped in place); writes nothing.
  bool copyToChannel(TChannel* ADstChannel, psPos ADstPos, psBox ASrcBox, Byte AType) const;
  // This image as the destination: every block touched is committed, also where nothing is
  // written (shrinkMemory gives uniform ones back); a block that cannot be committed is skipped.
  // TMTC::bltEx of src into the blocks at alpha.
  bool bltFrom(const TMTC* src, psPos dpos, psBox box, Cardinal alpha);
  bool bltFrom(const TMTC* src, Integer dx, Integer dy, Cardinal alpha);
  // bltFrom at 255 of a w x h source whose row y is the w pixels from rows[y] (rows anywhere in
  // memory: a source read in place, without gathering it into an image first).
  bool copyFromRows(const Byte* const* rows, Integer w, Integer h, psPos dpos);
  // bltFrom at alpha 255, then shrinkMemory(false) over the blocks the area touches, in one
  // pass: a block the area covers whole is never filled, and stays uncommitted (taking the
  // value) where its source pixels are uniform. copyFromShrunkPlain is those two calls, the
  // reference it is tested against.
  bool copyFromShrunk(const TMTC* src, psPos dpos, psBox box);
  bool copyFromShrunkPlain(const TMTC* src, psPos dpos, psBox box);
  // Every source pixel laid over with its own alpha (blendPixelAlphaOverBySrcAlpha at 255);
  // alpha takes no part.
  bool mixFrom(const TMTC* src, psPos dpos, psBox box, Cardinal alpha);
  // fnPut(pixel, col, channel byte) for every pixel of the area (TMTC::copyArea, channel form).
  bool bltFromCH(const TChannel* src, psPos dpos, psBox box, Cardinal col, fptrPixelPut4core fnPut);

  // ---- Masking by a block channel (vch.cpp) ----
  // Alpha of every pixel of the area multiplied by the mask value at the matching point:
  // A := (A * m * 32897) >> 23. ASrcMask must be a CBlockVCH (std::bad_cast otherwise);
  // ADstPos and ASrcBox (in mask pixels) are clipped on copies; pixels are reached through the
  // clamping seeks, which commit the blocks of both images. True also when nothing overlaps.
  bool bltMask(CBlockImage* ASrcMask, const TPoint* ADstPos, const sBox* ASrcBox);

  // ---- Mipmaps, previews, flips and dumps (vtcMipmap.cpp) ----
  // The next mipmap level: half the size (rounded up) and half the edge, hence the same block
  // grid. Committed blocks are reduced with the alpha-weighted 2x2 rule and stay committed;
  // uniform blocks pass their bgCol on. The caller owns the result (delete it); nil when the
  // edge is below 2 or the level cannot be made.
  CBlockVMTC* MakeMipmap() const;
  // dst (smaller) := this image reduced by a plain 4x4-sample average; dst is shrunk afterwards.
  void FilterSmallenHQ(CBlockVMTC* dst) const;
  // The simgW x simgH area at (sx, sy) mapped onto the whole of dst; only the part
  // (dx, dy, dw, dh) of dst is written, each pixel a plain box average.
  void FilterSmallenPart(TMTC* dst, Integer dx, Integer dy, Integer dw, Integer dh, Integer sx,
                         Integer sy, Integer simgW, Integer simgH) const;
  // The same sample by sample (each read through PixelGet): the reference FilterSmallenPart is
  // tested against.
  void FilterSmallenPartPlain(TMTC* dst, Integer dx, Integer dy, Integer dw, Integer dh, Integer sx,
                              Integer sy, Integer simgW, Integer simgH) const;
  // Nearest-pixel picture of the whole docw x doch document into the part (dx, dy, dw, dh) of
  // dst; sx and sy take no part.
  void makePreview(TMTC* dst, Integer dx, Integer dy, Integer dw, Integer dh, Integer sx,
                   Integer sy, Integer docw, Integer doch) const;
  // Mirror or half-turn the box (clipped in place) through a flat copy; uniform blocks are given
  // back afterwards. False when the copy cannot be made or an exception passes.
  bool flipLR(psBox box);
  bool flipTB(psBox box);
  bool rot180(psBox box);
  // Inspection dumps: 24-bit colours, alpha dropped (a file that cannot be created raises, as
  // saveBitmap does); nothing at all for 32 bits; the alpha as an 8-bit grey BMP (commits every
  // block).
  bool saveBmp(std::string_view path);
  bool saveBmp32(std::string_view path);
  bool saveBmpAlpha(std::string_view path);

  // ---- Transfers between layer images (vtcLayerBlt.cpp) ----
  // This image is the destination unless noted; src has the same block edge. Positions and
  // boxes are clipped in place; the result is the walker's clip result. A destination block is
  // committed only when a piece cannot be handled on its uniform value; no source block is.
  // Exact copy (alpha included); whole uniform blocks stay uniform.
  bool copyArea(CBlockVMTC* src);
  bool copyArea(CBlockVMTC* src, psPos dpos, psBox box);
  // copyArea whose blocks that the area covers whole are written past the cache
  // (non-temporal stores): for a large copy whose pixels are not read again soon.
  bool copyAreaStreamed(CBlockVMTC* src, psPos dpos, psBox box);
  // What copyAreaReduced asks of its caller for each block it copies whole out of source blocks
  // that all hold memory, and for each it covers in part and leaves holding memory.
  class IReducedBlocks {
   public:
    // The reduced levels of destination block d to make while it is copied
    // (copyShiftedBlockReduced): the memory of each (half the edge of the one above, square,
    // rows packed) into levels and the colour of its clear groups into clears; answers their
    // count (at most 4; 0: d is copied alone).
    virtual Integer levelsOf(psBlockPack d, Cardinal** levels, Cardinal* clears) = 0;
    // Commits destination block d, which the copy then writes whole, as
    // commitBlockForOverwrite does.
    virtual bool commitCopied(psBlockPack d) = 0;
    // d was copied whole and its levels made; uniform (only when asked): every pixel of d
    // equals its first.
    virtual void reduced(psBlockPack d, bool uniform) = 0;

   protected:
    ~IReducedBlocks() = default;
  };
  // copyAreaStreamed whose blocks copied whole out of held source blocks, and those it covers in
  // part and leaves holding memory (an edge block of 32 pixels, laid out in a scratch block
  // first), also have the reduced levels made that levels asks for, from the copied rows.
  bool copyAreaReduced(CBlockVMTC* src, psPos dpos, psBox box, IReducedBlocks& levels,
                       bool askUniform);
  // The same piece by piece, the reference copyArea is tested against (and its path for an
  // image copied into itself).
  bool copyAreaPlain(CBlockVMTC* src, psPos dpos, psBox box);
  // The block at (x, y) of this image (a block's first pixel) as copyArea(base, .., ABaseAlpha)
  // and then bltWithEx(src, .., ASrcAlpha, mixPixelStd) leave it, in one pass over its pixels,
  // where that block is whole, clear and not committed, the pixel of base at ABaseAt and the
  // pixel of src at ASrcAt (those of the block's first pixel) each begin a whole stored block,
  // and both alphas are above 0. Answers false, changing nothing, elsewhere.
  bool mixOverBaseBlock(const CBlockVMTC* base, TPoint ABaseAt, Cardinal ABaseAlpha,
                        const CBlockVMTC* src, TPoint ASrcAt, Cardinal ASrcAlpha, Integer x,
                        Integer y);
  // The same, its pixels put as vtcrows::mixStdBlockOverBase puts them (AOut.block is the
  // block's memory, committed here: with a piece of APieces where given, one of the block's
  // length, else as commitBlockForOverwrite commits), and the block given back (uniform at its
  // one colour, as shrinkMemory(false) leaves it) where all its pixels are one word: then
  // AUniform is true.
  bool mixOverBaseBlockOut(const CBlockVMTC* base, TPoint ABaseAt, Cardinal ABaseAlpha,
                           const CBlockVMTC* src, TPoint ASrcAt, Cardinal ASrcAlpha, Integer x,
                           Integer y, const vtcrows::SMixedBlockOut& AOut, bool& AUniform,
                           CBlockMemoryBatch* APieces = nullptr);
  // Composite with the normal mix kernel: bltWithEx(..., ASrcAlpha, mixPixelStd).
  bool copyArea(CBlockVMTC* ASrcImage, psPos ADstPos, psBox ASrcBox, Cardinal ASrcAlpha);
  // Layer merge: fnPutA(dst pixel, src pixel, ASrcOpacity); transparent uniform source blocks
  // are skipped; opacity 0 is not short-cut.
  bool layerBlt(CBlockVMTC* src, Cardinal ASrcOpacity, fptrPixelPut4core fnPutA, psPos dpos,
                psBox box);
  // Destination alpha scaled by dA, then the source put at sA (low bytes of dA and sA).
  bool mixWith(CBlockVMTC* src, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
               fptrPixelPut4core fnPut);
  bool mixWithEx(CBlockVMTC* src, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
                 const struct sTCMixParam* mix);
  // This image drawn into dst with the legacy routine of the layer's mode at the layer's
  // opacity; touched committed pixels become opaque. obj must not be nil.
  bool oldBltTo(CBlockVMTC* dst, const struct ILayerAttr* obj, psPos dpos, psBox box);
  // Clipping group: src painted onto this image only where this image's alpha is not 0, at
  // AOpacity with fnPutA; src is read clamped. False (nothing drawn) when AOpacity is 0.
  // dpos and box are taken by value; `part` takes no part.
  bool clipBltBlkTCToLyr(const CBlockVMTC* src, Cardinal AOpacity, fptrPixelPut4core fnPutA,
                         const TPoint* dpos, const sBox* box, bool part);
  void clipBltBlkTCFrom(const CBlockVMTC* src, TPoint dpos, sBox box, Cardinal alpha,
                        fptrPixelPut4core fnPut);
  // One piece: dpos is the position inside dstBlock, srcBox the source area in src.
  void clipBltBlkTCToBlk(psBlockPack dstBlock, const CBlockVMTC* src, const TPoint* dpos,
                         const sBox* srcBox, Cardinal alpha, fptrPixelPut4core fnPut);
  void bltBlkTCToBlk(psBlockPack dstBlock, const CBlockVMTC* src, const TPoint* dpos,
                     const sBox* srcBox, Cardinal alpha, fptrPixelPut4core fnPut);

  // ---- Blend-mode compositing into this image (vtcCompose.cpp) ----
  // This image is the destination; the source is another layer image of any block edge (With)
  // or a flat image (From). Each pixel gets ABlendFunc(pixel, source word, weight) with the
  // weight a nested mul255 product: blt members fold the source alpha in, blend members leave
  // it in the colour. Pattern and mask points are tied to the caller's box origin; a mask must
  // be a CBlockVCH (std::bad_cast otherwise), ADefaultMaskValue outside it. True when done or
  // nothing to do; false at once when a block is missing or cannot be committed. All but the
  // two masked blend members clip the caller's position and box in place.
  bool bltWithEx(const CBlockVMTC* ASrcImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                 fptrPixelPut4core ABlendFunc);
  bool bltWithExWithPattern(const CBlockVMTC* ASrcImage, const class CPat8* APattern, psPos ADstPos,
                            psBox ASrcBox, const TPoint* APatternPos, Cardinal AAlpha,
                            fptrPixelPut4core ABlendFunc);
  bool bltWithExWithMask(const CBlockVMTC* ASrcImage, const CBlockImage* AMaskImage, psPos ADstPos,
                         const TPoint* AMaskPos, psBox ASrcBox, Cardinal AAlpha,
                         Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc);
  bool bltWithExWithPatternAndMask(const CBlockVMTC* ASrcImage, const CPat8* APattern,
                                   const CBlockImage* AMaskImage, psPos ADstPos,
                                   const TPoint* AMaskPos, psBox ASrcBox, const TPoint* APatternPos,
                                   Cardinal AAlpha, Byte ADefaultMaskValue,
                                   fptrPixelPut4core ABlendFunc);
  bool blendWithEx(const CBlockVMTC* ASrcImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                   fptrPixelPut4core ABlendFunc);
  bool blendWithExWithPattern(const CBlockVMTC* ASrcImage, const CPat8* APattern, psPos ADstPos,
                              psBox ASrcBox, const TPoint* APatternPos, Cardinal AAlpha,
                              fptrPixelPut4core ABlendFunc);
  bool blendWithExWithMask(const CBlockVMTC* ASrcImage, const CBlockImage* AMaskImage,
                           psPos ADstPos, const TPoint* AMaskPos, psBox ASrcBox, Cardinal AAlpha,
                           Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc);
  bool blendWithExWithPatternAndMask(const CBlockVMTC* ASrcImage, const CPat8* APattern,
                                     const CBlockImage* AMaskImage, psPos ADstPos,
                                     const TPoint* AMaskPos, psBox ASrcBox,
                                     const TPoint* APatternPos, Cardinal AAlpha,
                                     Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc);
  bool bltFromEx(const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                 fptrPixelPut4core ABlendFunc);
  bool bltFromExWithPattern(const TMTC* ASrcImage, const CPat8* APattern, psPos ADstPos,
                            psBox ASrcBox, const TPoint* APatternPos, Cardinal AAlpha,
                            fptrPixelPut4core ABlendFunc);
  bool bltFromExWithMask(const TMTC* ASrcImage, const CBlockImage* AMaskImage, psPos ADstPos,
                         const TPoint* AMaskPos, psBox ASrcBox, Cardinal AAlpha,
                         Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc);
  bool bltFromExWithPatternAndMask(const TMTC* ASrcImage, const CPat8* APattern,
                                   const CBlockImage* AMaskImage, psPos ADstPos,
                                   const TPoint* AMaskPos, psBox ASrcBox, const TPoint* APatternPos,
                                   Cardinal AAlpha, Byte ADefaultMaskValue,
                                   fptrPixelPut4core ABlendFunc);

  // ---- Blend-mode drawing of this image into flat images (vtcDraw.cpp) ----
  // This image is the source; the weights follow the compositing above except that the mask
  // of the blt members comes last, patterns and tones are read at destination coordinates
  // (plus APatternPos - ADstPos when a pattern position is given), and a uniform block of
  // alpha 0 is skipped by every member. The unmasked members clip the caller's position and
  // box in place (also when AAlpha is 0); the masked members work on copies. A TChannel mask
  // draws only the pixels it covers; a block mask (a CBlockVCH, std::bad_cast otherwise) uses
  // ADefaultMaskValue outside itself. A missing block ends the call.
  void bltToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
               fptrPixelPut4core ABlendFunc) const;
  void bltToExWithPattern(TMTC* ADstImage, const CPatObj* APattern, Integer AMipmapIndex,
                          psPos ADstPos, psBox ASrcBox, const TPoint* APatternPos, Cardinal AAlpha,
                          fptrPixelPut4core ABlendFunc) const;
  void bltToExWithMask(TMTC* ADstImage, const CBlockImage* AMaskImage, const TPoint* ADstPos,
                       const TPoint* AMaskPos, const sBox* ASrcBox, Cardinal AAlpha,
                       Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc) const;
  void bltToExWithMask(TMTC* ADstImage, const TChannel* AMaskImage, const TPoint* ADstPos,
                       const TPoint* AMaskPos, const sBox* ASrcBox, Cardinal AAlpha,
                       Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc) const;
  void bltToExWithPatternAndMask(TMTC* ADstImage, const CPatObj* APattern,
                                 const CBlockImage* AMaskImage, Integer AMipmapIndex,
                                 const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                                 const TPoint* APatternPos, Cardinal AAlpha, Byte ADefaultMaskValue,
                                 fptrPixelPut4core ABlendFunc) const;
  void bltToExWithPatternAndMask(TMTC* ADstImage, const CPatObj* APattern,
                                 const TChannel* AMaskImage, Integer AMipmapIndex,
                                 const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                                 const TPoint* APatternPos, Cardinal AAlpha, Byte ADefaultMaskValue,
                                 fptrPixelPut4core ABlendFunc) const;
  void blendToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                 fptrPixelPut4core ABlendFunc) const;
  void blendToExWithTone(TMTC* ADstImage, const CPatObj* ATone, Integer AMipmapIndex, psPos ADstPos,
                         psBox ASrcBox, Cardinal AAlpha, fptrPixelPut4core ABlendFunc) const;
  void blendToExWithMask(TMTC* ADstImage, const CBlockImage* AMaskImage, const TPoint* ADstPos,
                         const TPoint* AMaskPos, const sBox* ASrcBox, Cardinal AAlpha,
                         Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc) const;
  void blendToExWithMask(TMTC* ADstImage, const TChannel* AMaskImage, const TPoint* ADstPos,
                         const TPoint* AMaskPos, const sBox* ASrcBox, Cardinal AAlpha,
                         Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc) const;
  void blendToExWithToneAndMask(TMTC* ADstImage, const CPatObj* ATone,
                                const CBlockImage* AMaskImage, Integer AMipmapIndex,
                                const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                                Cardinal AAlpha, Byte ADefaultMaskValue,
                                fptrPixelPut4core ABlendFunc) const;
  void blendToExWithToneAndMask(TMTC* ADstImage, const CPatObj* ATone, const TChannel* AMaskImage,
                                Integer AMipmapIndex, const TPoint* ADstPos, const TPoint* AMaskPos,
                                const sBox* ASrcBox, Cardinal AAlpha, Byte ADefaultMaskValue,
                                fptrPixelPut4core ABlendFunc) const;

  // ---- State ----
  sBGRA initColor;

 protected:
  const sBGRA* initBlockValue() const override { return &initColor; }

 private:
  void construct(Integer w, Integer h, Integer blockSize);
  bool copyAreaBlocks(CBlockVMTC* src, psPos dpos, psBox box, bool stream,
                      IReducedBlocks* levels = nullptr, bool askUniform = false);
  bool shrinkBlock(psBlockPack pack, bool AShrinkTransparent);
};

// CBlockVMTC::CopyToEx through non-temporal stores (core/streamStores.h): the same bytes,
// clipping and result, for a destination too large to stay in the cache. AJustMade: the blocks
// were just written (a band still in the cache), so they are read row by row across the band
// and each destination row is written as one run; otherwise block by block, each block's rows
// in order, which the processor reads ahead from memory.
void copyToExStreaming(const CBlockVMTC& ASrc, TMTC* ADstImage, psPos ADstPos, psBox ASrcBox,
                       bool AJustMade = false);

// ---- Alpha plane snapshots ----
// The alpha bytes of the box (clipped in place) into buf, which is (re)allocated to its size.
bool captureByteImageAlpha(SByteImage* buf, CBlockVMTC* image, psBox box);
// Writes buf's bytes back as alpha at box's position; colours stay; uniform blocks are given back.
bool restoreByteImageAlpha(SByteImage* buf, CBlockVMTC* image, const sBox* box);
// Exchanges buf (of the image's size) with the image's alpha plane; twice restores both.
bool swapByteImageAlpha(SByteImage* buf, CBlockVMTC* image);

}  // namespace vg
