// CBlockVCH: the sparse, block-tiled 8-bit channel of layer masks, saved selections and the
// working selection. A value is a coverage 0..255. A block that holds one value everywhere keeps
// no memory and reads as that value (its bgCol); writes commit it, shrinkMemory gives uniform
// blocks back. The default edge is 64; reduced mask levels use 32, 16, 8 and 4 so that every
// level keeps the same block grid.
//
// TVChannel is a TChannel over the memory of one block (rows top-down), so every 8-bit channel
// routine runs on a block unchanged.
//
// Area operations walk the clipped box in pieces that never cross a block border; a piece that
// covers a whole uncommitted block changes only the block's value. A block that cannot be
// committed (the base warns the user once per block) is skipped, or stops the operations that
// answer false for it.
#pragma once

#include <filesystem>
#include <memory>

#include "core/blockMemory.h"
#include "core/blocks.h"
#include "core/channel.h"
#include "core/dynArray.h"
#include "core/types.h"

namespace vg {

class TMTC;
class CBlockVMTC;

// The largest block edge: a view holds its row table inline.
inline constexpr Integer kMaxVCHBlockUnit = 64;
inline constexpr Integer kDefaultVCHBlockUnit = 64;

// A TChannel that owns nothing: width = height = edge, buffer = the block memory (nil while the
// block is uncommitted), rows through the inline table, row step +edge.
class TVChannel : public TChannel, public BlockMemoryObject {
 public:
  // tbl holds at least pack->size.y row offsets.
  TVChannel(const SBlockPack* pack, const Integer* tbl);
  ~TVChannel() override;

  void freeMembers() override;
  bool Resize(Integer x, Integer y) override;
  using TChannel::Resize;
  Cardinal getImageDataBytes() const override;
  Integer getSkipLineSize() const override;

  void commit(void* ptr) { m_pBuffer = static_cast<PByte>(ptr); }
  void* decommit() {
    void* p = m_pBuffer;
    m_pBuffer = nullptr;
    return p;
  }

  Integer FSkipLineSize = 0;
  Cardinal FImageDataBytes = 0;
  Integer FYTable[kMaxVCHBlockUnit] = {};
};

inline TVChannel* channelView(const SBlockPack* pack) { return static_cast<TVChannel*>(pack->obj); }

class CBlockVCH : public CBlockImage {
 public:
  // ---- Construction ----
  // Edge 64, initial value 0.
  CBlockVCH(Integer w, Integer h);
  // ABlocksize: a power of two up to 64 (any other edge leaves the channel not enabled).
  // AInitAlpha is kept as given.
  CBlockVCH(Integer AWidth, Integer AHeight, Integer ABlocksize, Cardinal AInitAlpha);
  // A block-by-block copy of src with src's own edge and initial value, so that copies of the
  // reduced mask levels stay exact.
  explicit CBlockVCH(const CBlockVCH* src);
  ~CBlockVCH() override;

  // ---- Virtual operations of the base ----
  bool isEnable() const override;
  void initBlockUnit() override;
  bool createBlocks() override;
  bool commitBlock(psBlockPack pack) override;
  bool commitBlockForOverwrite(psBlockPack pack) override;
  bool decommitBlock(psBlockPack pack) override;
  bool initBlock(psBlockPack pack) override;
  void* seekBlockPixel(Integer x, Integer y, bool need) override;
  psBlockPack seekBlock(Integer x, Integer y, bool need) override;
  const SBlockPack* seekBlock(Integer x, Integer y) const;

  // BgAlpha: the value of blocks built by the next Resize; written values are kept to 255.
  Cardinal getBgAlpha() const { return initAlpha; }
  void setBgAlpha(Cardinal v) { initAlpha = v < 255 ? v : 255; }

  // Decommits every committed block whose whole memory (edge padding included) holds one
  // value; answers how many.
  Integer shrinkMemory();

  // ---- Pixels ----
  // 0 outside the block grid; never commits.
  Cardinal getColor(Integer x, Integer y) const;
  // getColor with (x, y) clamped into the image.
  Cardinal PixelGet(Integer x, Integer y) const;
  // AOutsideValue outside the image.
  Cardinal pixelGet2(Integer x, Integer y, Cardinal AOutsideValue) const;
  void setPixel(Integer x, Integer y, Cardinal col);
  // Commits the block; nil outside the grid or when the commit fails.
  PByte seekPixelNC(Integer x, Integer y);
  PByte seekPixel(Integer x, Integer y);
  // Rows of len bytes from (x, y); both commit the blocks they touch. Answer the clipped length.
  Integer copyLine(Integer x, Integer y, const Byte* src, Integer len);
  Integer getLine(Integer x, Integer y, PByte dst, Integer len);

  // ---- Transfers with 8-bit rasters (positions and boxes clipped in place) ----
  bool copy(const TChannel* src, psPos dpos, psBox box);
  bool copy(const TChannel* src, Integer dx, Integer dy);
  // With fast, uniform blocks of value 0 write nothing (dst already holds 0 there).
  bool copyTo(TChannel* dst, psPos dpos, psBox box, bool fast) const;
  bool copyTo(TChannel* dst, Integer dx, Integer dy, bool fast) const;
  bool copyArea(const CBlockVCH* src, psPos dpos, psBox box, fptrMixPixel1 fnPut);
  bool copyArea(const CBlockVCH* src, psPos dpos, psBox box, bool AInvert);
  bool copyArea(const CBlockVCH* src, Integer dx, Integer dy, bool AInvert);
  // ASrcpos: position in ASrcImage; ADstBox: box in this channel.
  bool effectFromChannel(const TChannel* ASrcImage, psPos ASrcpos, psBox ADstBox, bool AInvert,
                         Byte AOpaque, Byte ADefaultValue);
  bool effectToChannel(TChannel* ADstImage, psPos ADstpos, psBox ASrcBox, bool AInvert,
                       Byte ADefaultValue) const;
  // ADefaultValue is not used by this form.
  bool effectToChannel(CBlockVCH* ADstImage, psPos ADstpos, psBox ASrcBox, bool AInvert,
                       Byte ADefaultValue) const;
  bool effectToAlphaChannel(TMTC* ADstImage, psPos ADstpos, psBox ASrcBox, bool AInvert) const;
  bool effectToAlphaChannel(CBlockVMTC* ADstBlockImage, psPos ADstpos, psBox ASrcBox,
                            bool AInvert) const;

  // ---- Fills ----
  bool fillArea(psBox box, Cardinal color);
  // The clipped box is written back into r.
  bool fillArea(psRect r, Cardinal color);
  bool fillOutside(psBox box, Cardinal val);
  bool fillOutside(psRect r, Cardinal val);
  bool effectXor(psBox box, Cardinal mask);
  void FilterXor(Cardinal mask);

  // ---- From 32-bit images ----
  bool makeFromValue(CBlockVMTC* tc, bool inv);
  bool makeFromValue(const TMTC* tc, TPoint dpos, bool inv);
  bool makeFromMask(CBlockVMTC* tc);
  bool makeFromMask(const TMTC* tc, TPoint dpos);

  // ---- Geometry and whole-channel operations ----
  bool findRect(psRect r) const;
  bool findRect(psRect ARect, Byte ADefaultValue) const;
  // Block-granular and not clipped to the image.
  bool findBlockRect(psRect r) const;
  bool findBlockRect(psRect ARect, Byte ADefaultValue) const;
  // The committed blocks in pixels; the right and bottom edges are exclusive and kept inside
  // the image.
  sRect getValidateRect() const;
  void getBlockPos(const TPoint* dstPos, psPos blockPos) const;
  bool FlipTB();
  bool FlipLR();
  bool FlipUD();
  // New channels turned by a quarter clockwise (90) or counter-clockwise (270); nil on failure.
  std::unique_ptr<CBlockVCH> GetRot90() const;
  std::unique_ptr<CBlockVCH> GetRot270() const;
  // A grey 8-bit BMP file (debugging aid).
  bool saveBmp(const std::filesystem::path& path) const;

  // ---- Growing, shrinking, resampling and previews (vchGrow.cpp) ----
  // Self is the destination: a channel of src's size whose pixels outside the worked rectangle
  // already hold the wanted values (the grow commands pass a new, empty channel).
  bool makeInflateFast(const CBlockVCH* src);
  bool makeInflateFast_Old(const CBlockVCH* src);
  bool makeDeflateFast(const CBlockVCH* src);
  bool makeInflateFastCore(const CBlockVCH* src, const sRect* r);
  // Plain per-pixel forms; the references of the fast ones.
  bool makeInflate(const CBlockVCH* src);
  bool makeDeflate(const CBlockVCH* src);
  // Resamples this channel into dst at dst's size.
  void FilterSmallenHQ(CBlockVCH* dst) const;
  void FilterSmallenPart(TMTC* dst, Integer dx, Integer dy, Integer dw, Integer dh, Integer sx,
                         Integer sy, Integer simgW, Integer simgH, Byte ADefaultValue) const;
  void makePreviewImg(TMTC* dst, sBox dstBox, sBox srcBox) const;

  // ---- State ----
  SDynArray ytblArray;  // row offsets r * edge, copied into every view
  Cardinal initAlpha = 0;

 protected:
  // Every block gets its view when the table is built.
  std::size_t blockRecordBytes() const override { return sizeof(SBlockPack) + sizeof(TVChannel); }

 private:
  void construct(Integer blockSize);
  bool growCore(const CBlockVCH* src, const sRect& r, bool grow);
};

// Multiplies the alpha of image by the block channel ASrcMask (which must be a CBlockVCH;
// another class throws std::bad_cast). Position and box are clipped on local copies.
bool bltMask(CBlockVMTC* image, CBlockImage* ASrcMask, const TPoint* ADstPos, const sBox* ASrcBox);

// ---- Reductions (vchGrow.cpp) ----
// One committed block reduced 2:1 both ways into D, whose edge is half A's; nothing when either
// block has no memory.
void reduceVCHBlock2x2(psBlockPack D, const SBlockPack* A);
// The region of src (x1, y1 exclusive) reduced 2:1 in width, height or both into dst, which has
// src's edge. Uniform zero source blocks write nothing: dst must hold 0 there already.
void reduceVCHHalfX(CBlockVCH* dst, const CBlockVCH* src, const sRect* region);
void reduceVCHHalfY(CBlockVCH* dst, const CBlockVCH* src, const sRect* region);
void reduceVCHHalfXY(CBlockVCH* dst, const CBlockVCH* src, const sRect* region);

}  // namespace vg
