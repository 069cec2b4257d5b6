// CLayerData: one entry of a document's layer list: a raster layer, a text layer, or one of the
// two entries that bracket a layer set.
//
// A layer owns its pixels as a five-level pyramid of sparse block images (level 0 at full size,
// each further level half the size of the one above, all on one block grid), a small preview,
// its blend-mode record, opacity, visibility, locks, its dithering generator, its layer mask,
// its screen-tone pattern, the text runs and rendered text images of a text layer, and
// optionally an undo manager of its own.
//
// Placement: ViewPos is the paper origin inside the level-0 image, so image pixel (ix, iy) lies
// at paper (ix - ViewPos.x, iy - ViewPos.y). At level k an origin is the level-0 origin divided
// by 2^k and rounded away from zero (mipmapOrigin).
//
// Layer sets: the begin entry (ltSetBegin, lower index, no list row) and the end entry
// (ltSetEnd, the visible row) point at each other through FLayerSetPair. The begin entry answers
// mask and tone reads through its pair; writes of Visible, mode, Opacity and MaskProtected are
// passed on to the pair so both entries agree.
//
// Objects handed back to the caller (replaceImage, SetTone, replaceTextImages, the mask record
// of DetachLayerMask) come back as owning pointers: the caller keeps them, usually for undo.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/blendTable.h"
#include "core/exUtils.h"
#include "core/layerAttr.h"
#include "core/modedef.h"
#include "core/patObj.h"
#include "core/types.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/maskLevels.h"
#include "layers/undoSink.h"

namespace vg {

class TFontList;  // the characters of a text layer (text-layer data)
class CMaskData;  // a saved selection
class CLayerData;

// Told of a layer's rows as they are finished, band by band from the top (drawWithLevels).
class ILayerBands {
 public:
  // Rows [y0, y1) of the layer's level 0 (a band of block rows) are drawn and compacted and
  // their levels rebuilt; nothing changes them again before the command that draws ends.
  virtual void bandDone(const CLayerData& ALayer, Integer y0, Integer y1) = 0;
  // Where the drawing of the band from level-0 row y0 on may write level ALevel of its blocks
  // itself while they are in the cache: a flat image whose pixel (x, y) stands for pixel (x, y)
  // of the layer's level ALevel, or nil.
  virtual TMTC* levelRows(const CLayerData& /*ALayer*/, Integer /*ALevel*/, Integer /*y0*/) {
    return nullptr;
  }
  // Level ALevel of the band's block in block column ABlock was written to levelRows as it ends
  // (the drawing changes it no more): bandDone leaves it.
  virtual void blockLoaded(Integer /*ALevel*/, Integer /*ABlock*/) {}

 protected:
  ~ILayerBands() = default;
};

// ---- Shared records and tables ----

// Number of levels of a layer's image pyramid (and of its mask and text images).
inline constexpr Integer kLayerMipmapLevels = 5;
// A layer image's level-0 block edge; level k uses kLayerBlockUnit >> k.
inline constexpr Integer kLayerBlockUnit = 32;
// Largest stored group level of the older grouping.
inline constexpr Integer kMaxGroupLevel = 250;
// The per-layer undo manager of Create(idx, true) keeps this many undo and redo steps.
inline constexpr Integer kLayerUndoSteps = 8;

enum TLayerSheetColor : Byte {
  lscNone,
  lscRed,
  lscOrange,
  lscYellow,
  lscGreen,
  lscBlue,
  lscViolet,
  lscGray,
  lscCustomRGB,
};

// The colour label of a layer-list row; CustomSheetColor is used with lscCustomRGB.
struct TLayerSheetColorInfo {
  TLayerSheetColor SheetColor = lscNone;
  Cardinal CustomSheetColor = 0;
  friend bool operator==(const TLayerSheetColorInfo&, const TLayerSheetColorInfo&) = default;
};

// Indexed by eLayerType (ltMax included): 1 when a layer of the type can be painted on.
inline constexpr std::array<Byte, ltMax + 1> layerTypeDrawableTable = {1, 0, 0, 0, 0};
// Indexed by eLayerType (ltMax included): 1 when the type is shown as a row of the layer list.
inline constexpr std::array<Byte, ltMax + 1> layerTypeListRowTable = {1, 1, 0, 1, 0};

using TMTCList = std::vector<std::unique_ptr<TMTC>>;

enum TLayerMaskCreateType : Byte { lmReveal, lmHide };

// A layer's mask record: five CBlockVCH levels (edges 64, 32, 16, 8, 4 on one block grid),
// the preview, the paper origin inside level 0, and DefaultValue, the mask outside its image
// (255 reveals, 0 hides). Masks is nil when the layer has no mask.
struct TLayerMaskData {
  std::unique_ptr<TBlockVCHList> Masks;
  std::unique_ptr<TMTC> Preview;
  TPoint ViewPos;
  bool Enabled = false;
  bool Link = false;
  Byte DefaultValue = 0;
};
using PLayerMaskData = TLayerMaskData*;

// What a layer-property change sets (the layer-property event's change bits).
enum TLayerPropertyBit : Cardinal {
  lpbName = 0x001,
  lpbMode = 0x002,
  lpbOpacity = 0x004,
  lpbDither = 0x008,
  lpbSheetColor = 0x010,
  lpbPosition = 0x020,
  lpbCrop = 0x040,
  lpbLock = 0x080,
  lpbEffectPattern = 0x100,
  lpbPattern = 0x200,
};

// A layer's options as one value, moved between the layer property dialog, the layer-property
// event and its undo.
struct TLayerOptionValue {
  SmallInt X = 0, Y = 0;  // ViewPos
  bool Crop = false;      // the dialog asks to crop the layer
  std::string Name;       // title
  TLayerMode LayerMode = LM_MUL;
  Byte Opaque = 255;
  TLayerSheetColorInfo SheetColor;
  bool Dither = false;  // ditherEnable
  Byte DitherDensity = 255;
  eLayerType LayerType = ltRaster;
  bool Locked = false;
  bool EffectPattern = false;      // EffectTone
  std::unique_ptr<CPat8> Pattern;  // a copy of Tone
};

// The level-k origin of a level-0 origin v (k clamped to 0..4), rounded away from zero:
// (v + 2^k - 1) div 2^k for v >= 0, (v - 2^k + 1) div 2^k for v < 0.
constexpr Integer mipmapOrigin(Integer v, Integer k) {
  k = clampInt(k, 0, kLayerMipmapLevels - 1);
  const Integer d = Integer{1} << k;
  return v >= 0 ? (v + d - 1) / d : (v - d + 1) / d;
}

// The millisecond count that seeds every new layer's dithering generator: the hook table's
// layerDitherClock, else a monotonic clock.
Cardinal layerDitherClock();

// dst := a new deep copy of src (TFontList::copyAll); false (dst nil) when it cannot be made.
bool cloneTextList(std::shared_ptr<TFontList>& dst, const TFontList& src);

class CLayerData : public ILayerAttr {
 public:
  // ---- Construction and rebuilding ----
  // No images yet (createLayer makes them). uniqueID comes from a process-wide counter that
  // starts at 0. With undo the layer keeps its own undo manager (8 undo and 8 redo steps).
  CLayerData(Integer idx, bool undo);
  ~CLayerData() override;
  CLayerData(const CLayerData&) = delete;
  CLayerData& operator=(const CLayerData&) = delete;

  // (Re)builds the contents: a level-0 image of the size with 32-pixel blocks filled with the
  // mode's neutral colour, four reduced levels (blocks of 16, 8, 4, 2 on the same grid), the
  // preview, five empty text images and the default tone; no mask. False when the level-0
  // image cannot be made or anything fails.
  bool createLayer(Integer AWidth, Integer AHeight, Integer AMaxPreviewSize, TLayerMode ABlendMode,
                   eLayerType ALayerType);
  // createLayer with ld's size, preview limit, mode and type, then copy(ld).
  bool createLayer(CLayerData* ld);
  // Hides the layer (and its pair) and frees images, preview, mask, tone and text data;
  // empties the own undo manager.
  void destroyLayer();
  // Copies the attributes (no pixels, no mask levels). With ACopyTextData a text layer takes a
  // copy of src's character list; layers never share one, so without a copier (or when the copy
  // fails) this layer's list is dropped rather than left describing some other text.
  void copyAttr(CLayerData* src, bool ACopyTextData);
  // copyAttr, placement, pixels by type, preview, mask levels and own undo; false on the first
  // level that cannot be copied.
  bool copy(CLayerData* src);
  // A new raster layer of size with this level-0 image copied at pos; ViewPos = pos + ViewPos.
  // Reduced levels are not rebuilt. Nil on failure.
  std::unique_ptr<CLayerData> createResizeLayer(const sSize* size, const TPoint* pos);

  // ---- Geometry ----
  void getLayerRect(psRect r) const;
  bool checkViewPos(bool correct);
  bool moveParallel(const TPoint* ofs);
  bool hasExtendSize() const;
  // Level 0 to the size, levels 1..4 to successive halves (previous + 1) >> 1; all empty.
  void Resize(Integer AWidth, Integer AHeight);
  // tc becomes level 0; the old level 0 is handed back. Levels 1..4 are resized to halves of
  // tc's size (the caller rebuilds them).
  std::unique_ptr<CBlockVMTC> replaceImage(std::unique_ptr<CBlockVMTC> tc);
  // tc becomes level 0 and levels 1..4 new empty images of its halves; every old level is
  // handed back (level 0 first), so that the new levels can be made from the old ones.
  TBlockVMTCList replaceImageAndLevels(std::unique_ptr<CBlockVMTC> tc);
  Integer GetMipmapOriginX(Integer AMipmapIndex) const;
  Integer GetMipmapOriginY(Integer AMipmapIndex) const;
  TPoint GetMipmapOriginPos(Integer AMipmapIndex) const;

  // ---- Mipmaps and bounds ----
  void updateMipmapCaches(bool AShrinkMemory);
  void updateMipmapCaches(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom,
                          bool AShrinkMemory);
  void updateMipmapCaches(const sBox& ABox, bool AShrinkMemory);
  // Right and bottom exclusive.
  void updateMipmapCaches(const TRect& updateRect, bool AShrinkMemory);
  // Every level over the whole image as updateMipmapCaches(true), except that a level block
  // whose block above is committed is offered to ASource first: where it answers true it has
  // made the block itself, the same bytes the reduction would have made (or left it
  // uncommitted where its commit failed), and the reduction passes that block over.
  class ILevelBlockSource {
   public:
    virtual bool makeLevelBlock(Integer ALevel, CBlockVMTC* ALevelImage, psBlockPack ABlock) = 0;
    // Whether the blocks AColumn0 to AColumn1 of row ARow of level ALevel are better made from
    // the last to the first (each block is made from its own block above alone, so the order
    // changes no byte).
    virtual bool walkRowBackwards(Integer /*ALevel*/, Integer /*ARow*/, Integer /*AColumn0*/,
                                  Integer /*AColumn1*/) {
      return false;
    }
    // Whether a block it answered true for is known to hold two colours or more (its first
    // pixel visible and unlike the second), so that the shrink need not look at it: a block
    // made well before the walk reaches it is seldom still in the cache.
    virtual bool madeTwoColoured(Integer /*ALevel*/, const SBlockPack* /*ABlock*/) { return false; }
    // Whether the blocks AColumn0 to AColumn1 of row ARow of level ALevel were all made ahead
    // and each is known to hold two colours, the blocks above them too (committed and kept):
    // the walk would leave every one as it is, so it passes the row over.
    virtual bool rowMadeAhead(Integer /*ALevel*/, Integer /*ARow*/, Integer /*AColumn0*/,
                              Integer /*AColumn1*/) {
      return false;
    }
    // The test both sides use: block memory of ABytes bytes from APixels whose first pixel is
    // visible and unlike the second holds two colours or more.
    static bool surelyTwoColoured(const Cardinal* APixels, std::size_t ABytes) {
      return ABytes >= 8 && (APixels[0] >> 24) != 0 && APixels[0] != APixels[1];
    }

   protected:
    ~ILevelBlockSource() = default;
  };
  void updateMipmapCaches(ILevelBlockSource& ASource);
  // The same over the blocks updateRect touches alone.
  void updateMipmapCaches(const TRect& updateRect, ILevelBlockSource& ASource);
  // updateMipmapCaches(false) over the whole image for a layer whose levels were rebuilt over
  // its committed blocks since its pixels last changed (blocks may have been given back since):
  // a committed level block under a committed block holds its reduction already and is passed
  // over; the rest go as in updateMipmapCaches(false), with the same blocks and bytes.
  void settleMipmapCaches();
  // The block image src copied into level 0 at ADstPos (CBlockVMTC::copyArea of all of it,
  // clipped), then, with AShrink, the uniform committed blocks of level 0 given back
  // (shrinkMemory(false)), then updateMipmapCaches(false): done a band of block rows at a time,
  // while the band is in the cache. copyImageWithLevelsPlain is the three whole passes, the
  // reference it is tested against. A level-0 block copied whole out of source blocks that all
  // hold memory, whose level blocks hold none yet, has its levels made as it is copied: level 1
  // reduced from the copied rows, the others from level 1 while it is in the cache (the level-0
  // block then goes past the cache). ASrcLevels, when given, are src's levels (level 0 first,
  // src itself), each the reduction of the one above: another level-k block whose level-0 block
  // lies inside the copied image, at a position that halves evenly k times, is then copied from
  // level k of them (a pixel of alpha 0 written as the reduction leaves it: the colour the block
  // is committed with) instead of reduced, the same bytes.
  void copyImageWithLevels(CBlockVMTC* src, TPoint ADstPos, bool AShrink,
                           const TBlockVMTCList* ASrcLevels = nullptr);
  void copyImageWithLevelsPlain(CBlockVMTC* src, TPoint ADstPos, bool AShrink);
  // draw(ctx, x0, y0, x1, y1) composites columns x0 to x1 of rows y0 to y1 (exclusive) of
  // level 0. It is called a band of block rows at a time, top to bottom, each band in chunks of
  // kDrawChunkWidth columns left to right (every image a chunk draws from stays in the cache
  // from one of its passes to the next), and each band is then compacted (shrinkMemory(false))
  // and reduced into the levels (updateMipmapCaches(true)) while it is still in the cache: the
  // bytes of one drawing of all rows followed by those two whole passes, for a drawing whose
  // pixels each depend on themselves alone (composesPixelByPixel).
  // ABands (nil allowed) is told of each band once it is reduced. AMade (nil allowed) is the
  // drawing's record of blocks it compacted and reduced itself: a level-0 block it answers
  // madeTwoColoured(0, ..) for is not compacted again, and it is the level source of each band's
  // reduction (updateLevels).
  static constexpr Integer kDrawChunkWidth = 1024;
  void drawWithLevels(void (*draw)(void* ctx, Integer x0, Integer y0, Integer x1, Integer y1),
                      void* ctx, ILayerBands* ABands = nullptr, ILevelBlockSource* AMade = nullptr);
  template <class Draw>
  void drawWithLevels(Draw& draw, ILayerBands* ABands = nullptr,
                      ILevelBlockSource* AMade = nullptr) {
    drawWithLevels([](void* c, Integer x0, Integer y0, Integer x1,
                      Integer y1) { (*static_cast<Draw*>(c))(x0, y0, x1, y1); },
                   &draw, ABands, AMade);
  }
  // Exact bounds of the pixels that differ from the transparent background.
  bool findRect(psRect ARect);
  // Bounds of the mask values that differ from the mask's default value.
  bool findMaskRect(psRect ARect) const;

  // ---- Previews ----
  bool resizePreview(Integer w, Integer h);
  void initPreview(bool tp);
  void updatePreview();
  void DrawTonePreview();

  // ---- Pixels ----
  void fillAlpha(Cardinal cc);
  void notAlpha();
  bool bltFrom(const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha);
  // bltFrom at alpha 255, then the uniform blocks of the area given back
  // (shrinkMemory(false)): the same levels and blocks, but blocks of one value are never
  // committed. copyFromShrunkPlain is those two steps, the reference it is tested against.
  bool copyFromShrunk(const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox);
  bool copyFromShrunkPlain(const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox);
  bool bltFromEx(Integer AImageIndex, const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox,
                 Cardinal AAlpha, fptrPixelPut4core ABlendFunc);
  void copyTo(TMTC* dst) const;
  void copyTo(TMTC* dst, const sBox* box) const;
  Cardinal GetMaskedColor(Integer AViewX, Integer AViewY) const;
  Cardinal calcMemSize() const;

  // ---- Blend routines ----
  fptrPixelPut4core GetPutFuncPtr() const { return FLayerParam.fnPut; }
  fptrPixelPut4core GetBltFuncPtr() const { return FLayerParam.fnBlt; }
  fptrPixelPut4core GetMixFuncPtr() const { return FLayerParam.fnMix; }
  // fnPutA, or with dithering the stochastic put set up with a copy of the generator (which
  // is never advanced, so every call repeats the same pattern). The set-up is per thread.
  fptrPixelPut4core GetPutAFuncPtr(bool APart) const;

  // ---- Attributes ----
  void setDitherState(Cardinal val);
  void SetLayerParam(const SLayerParam* AParam);
  Integer setGroupLevel(Integer v);
  Integer addGroupLevel(Integer d);
  void setLinkIndex(Integer idx);
  void unlink();
  void SetSheetColor(TLayerSheetColor ASheetColor, Cardinal ACustomColor);
  void ChangeExpand() { FIsExpand = !FIsExpand; }
  bool isDrawable() const;
  bool isTextLayer() const { return FLayerType == ltText; }
  void setTextLayer(bool flag) { FLayerType = flag ? ltText : ltRaster; }
  void initTextParam(bool targetMask);
  void makeTextImages();

  // ---- Text images (textImages.cpp) ----
  // Level 0 of the text images covers the text box rounded up to whole 16 pixels; level k is
  // level 0's size shifted right by k. Pixel (x, y) of level 0 lies at paper (box x + x,
  // box y + y). A box whose level-0 image would pass 32767 pixels a side, or whose edges
  // leave 32-bit coordinates, cannot be held: the operations below then leave images, box and
  // position as they were and answer false (or nil).
  // ADst becomes the text image list; the old list is handed back.
  std::unique_ptr<TMTCList> replaceTextImages(std::unique_ptr<TMTCList> ADst);
  // Both text layers: every level becomes a copy of src's (size and pixels). False otherwise or
  // when an image cannot be sized.
  bool copyTextImage(const CLayerData* src);
  // Levels 1..4 rebuilt from level 0, each pixel the alpha-weighted mean of its 2 x 2 group.
  void updateTextImageMipmap();
  // All five images cleared to transparent, the text drawn into level 0 at the text position
  // (relative to the box) and the reduced levels rebuilt; the image sizes stay.
  bool redrawText();
  // The five images made afresh for ABox (transparent white), AList drawn into level 0 at APos
  // (paper coordinates) and the reduced levels rebuilt; runs, box and position are not stored.
  bool drawTextImages(const TFontList& AList, TPoint APos, const sBox& ABox);
  // Text box and text position move by (AX, AY); the images are not touched. False (nothing
  // moved) when either would leave 32-bit coordinates.
  bool moveText(Integer AX, Integer AY);
  // Rescales a text layer's text: with undo the characters' sizes (resizeTextOpt halves kerning
  // and leading), then every glyph is rendered again, the text position is scaled (rounded
  // half up), the box laid out anew and the images sized for it and redrawn. Non-finite ratios
  // and positions that leave 32 bits are refused before anything changes. True (nothing done)
  // for a layer without characters.
  bool resizeText(Single raitoX, Single raitoY, bool resizeTextOpt, bool undo);
  // Every character's colour becomes its RGB complement at full alpha; the glyphs are rendered
  // again and the text redrawn. False for a layer that is not a text layer or has no text.
  bool invertTextColor();
  // ASrcLayer's level-0 text image into this layer's level 0 at its text box position (plus
  // this ViewPos) through ABlendFunc at ASrcLayer's opacity (AAlpha is that value), through its
  // enabled layer mask and its tone when the tone effect is on. False unless ASrcLayer is a
  // text layer; otherwise the image core's answer.
  bool bltTextImage(const CLayerData* ASrcLayer, Cardinal AAlpha, fptrPixelPut4core ABlendFunc);
  // The same choice at pyramid level AImageIndex of both layers, at the caller's position and
  // box, weight AAlpha (mask and tone placed by level-0 coordinates, as the first form). Layer
  // bind versions up to 0x70000 composite the text image alone (bltFromEx).
  bool bltTextImage(const CLayerData* ASrcLayer, psPos ADstPos, psBox ASrcBox, Integer AImageIndex,
                    Cardinal AAlpha, fptrPixelPut4core ABlendFunc, Cardinal AVersion);
  // A new raster layer holding this text layer's text over the union of the paper and the text
  // box (attributes copied, mask levels and tone not applied); nil for other layers or on
  // failure.
  std::unique_ptr<CLayerData> getRasterizeLayer();
  // The flattened raster copy a merge starts from: ASize, its opacity baked into the pixels
  // (opacity 255), placed by AShiftViewPos; the layer mask applied to the alpha
  // (AMergeLayerMask) or copied along. Set entries draw nothing. Nil on failure. Without
  // ACopyPixels a raster layer's pixels are left for the caller to copy (its image at its
  // opacity with copyArea, to AShiftViewPos), the rest as above.
  std::unique_ptr<CLayerData> getBindBaseLayer(const sSize* ASize, const TPoint* AShiftViewPos,
                                               bool AMergeLayerMask, bool ACopyPixels = true);

  // The list's own bookkeeping.
  void __setIndex(Integer idx) { index = idx; }
  void __setUniqueID(Integer id) { uniqueID = id; }

  // ---- Properties ----
  CBlockVMTC* Image() const { return imageTC; }
  CBlockVMTC* Images(Integer i) const;
  const TBlockVMTCList& ImageList() const { return FImages; }
  const std::string& Caption() const { return title; }
  void setCaption(const std::string& s) { title = s; }
  TMTC* Preview() const { return previewTC.get(); }
  TMTC* TonePreview() const { return FTonePreview.get(); }
  Integer getIndex() const { return index; }
  Integer getUniqueID() const { return uniqueID; }
  const SRand& DitherState() const { return dizRand; }

  TLayerMode mode() const { return FLayerParam.mode; }
  void setMode(TLayerMode m);
  TLayerMode GetMode() const override { return FLayerParam.mode; }
  const SLayerParam& LayerParam() const { return FLayerParam; }
  bool Visible() const { return FVisible; }
  void setVisible(bool v);
  bool ParentVisible() const { return FParentVisible; }
  void setParentVisible(bool v) { FParentVisible = v; }
  Byte Opacity() const override { return FOpacity; }
  void setOpacity(Byte v);
  bool MaskProtected() const { return FLockTransparent; }
  void setMaskProtected(bool v);
  bool Locked() const { return FLockEdit; }
  void setLocked(bool v) { FLockEdit = v; }
  bool isClipped() const { return FClipped; }
  CLayerData* LayerSetPair() const { return FLayerSetPair; }
  void setLayerSetPair(CLayerData* p) { FLayerSetPair = p; }
  eLayerType LayerType() const { return FLayerType; }
  // The begin or end entry of a layer set.
  bool isSetEntry() const { return FLayerType == ltSetBegin || FLayerType == ltSetEnd; }
  void setLayerType(eLayerType t);
  bool IsExpand() const { return FIsExpand; }
  Integer getLinkIndex() const { return linkIndex; }
  Integer getGroupLevel() const { return groupLevel; }

  const std::shared_ptr<TFontList>& textList() const { return FTextList; }
  void setTextList(std::shared_ptr<TFontList> l) { FTextList = std::move(l); }
  const std::shared_ptr<TFontList>& textMaskList() const { return FTextMaskList; }
  void setTextMaskList(std::shared_ptr<TFontList> l) { FTextMaskList = std::move(l); }
  TPoint textDstPos() const { return FTextDstPos; }
  void setTextDstPos(TPoint p) { FTextDstPos = p; }
  sBox textBox() const { return FTextBox; }
  void setTextBox(const sBox& b) { FTextBox = b; }
  TPoint textBoxOrg() const { return {FTextBox.x, FTextBox.y}; }
  void setTextBoxOrg(TPoint p) {
    FTextBox.x = p.x;
    FTextBox.y = p.y;
  }
  // Text image i (clamped 0..4); nil when the layer has no text images.
  TMTC* TextImages(Integer i) const;

  const TLayerSheetColorInfo& SheetColorInfo() const { return FSheetColor; }
  TLayerSheetColor SheetColor() const { return FSheetColor.SheetColor; }
  Cardinal CustomSheetColor() const { return FSheetColor.CustomSheetColor; }

  // ---- Mask reads (a begin entry answers through its pair) and the record ----
  bool HasLayerMask() const;
  bool EnabledLayerMask() const;
  CBlockVCH* LayerMask() const;
  CBlockVCH* LayerMasks(Integer i) const;
  TBlockVCHList* MaskList() const { return FLayerMask.Masks.get(); }
  TMTC* MaskPreview() const { return FLayerMask.Preview.get(); }
  bool LinkMask() const;
  void setLinkMask(bool v) { FLayerMask.Link = v; }
  Byte DefaultMaskValue() const;
  TPoint MaskViewPos() const;
  void setMaskViewPos(TPoint p) { FLayerMask.ViewPos = p; }
  TLayerMaskData* LayerMaskData() { return &FLayerMask; }
  const TLayerMaskData* LayerMaskData() const { return &FLayerMask; }
  bool checkMaskViewPos(bool correct);
  Integer GetMaskMipmapOriginX(Integer AMipmapIndex) const;
  Integer GetMaskMipmapOriginY(Integer AMipmapIndex) const;
  // Redraws the mask preview from the level whose paper width first fits the preview.
  void UpdateMaskPreview();

  // ---- Layer mask changes (layerMask.cpp) ----
  // False without a mask; else the paper rectangle of level 0.
  bool getLayerMaskRect(psRect ARect) const;
  void SetLayerMaskEnabled(bool AValue) { FLayerMask.Enabled = AValue; }
  // ViewPos -= (AX, AY), then the preview is redrawn.
  void OffsetLayerMask(Integer AX, Integer AY);
  // Frees the levels and the preview; position, flags and default value stay.
  void DeleteLayerMask();
  // Moves the whole record into *ALayerMaskData (the caller owns the levels and preview then).
  void DetachLayerMask(PLayerMaskData ALayerMaskData);
  // Takes the whole record over; the layer must have no mask of its own.
  void AttachLayerMask(PLayerMaskData ALayerMaskData);
  // ANewMask becomes level 0, the old one comes back; the reduced levels are laid out for its
  // size and rebuilt. Nil in (or no mask): nil out, nothing changed.
  std::unique_ptr<CBlockVCH> ReplaceLayerMask(std::unique_ptr<CBlockVCH> ANewMask);
  // The same exchange without rebuilding the reduced levels (the caller does it).
  std::unique_ptr<CBlockVCH> replaceMask(std::unique_ptr<CBlockVCH> AMask);
  // Rebuild the reduced mask levels over level 0 (whole, box or rectangle).
  void UpdateMaskMipmapCaches();
  void UpdateMaskMipmapCaches(const sBox& ABox);
  void UpdateMaskMipmapCaches(const sRect& ARect);
  // The creation forms (the layer must have no mask); false when memory runs out, leaving the
  // layer without a mask. Every mask made from a source covers the whole paper.
  bool CreateLayerMask(TLayerMaskCreateType AType);
  bool CreateLayerMask(const CMaskData* ASrc, TLayerMaskCreateType AType);
  bool CreateLayerMask(const TLayerMaskData* ASrc, Integer ADX, Integer ADY);
  bool CreateLayerMask(const TChannel* ASrc, Integer ADX, Integer ADY, Cardinal AInitAlpha);
  bool CreateLayerMask(Integer AX, Integer AY, Cardinal AInitAlpha);
  bool CreateLayerMaskFromTransparency();
  // This layer becomes a copy of ASrcLayer with ASrcLayer's mask applied to its alpha and no
  // mask of its own.
  bool CreateLayerApplyMask(CLayerData* ASrcLayer);
  // Multiplies level 0's alpha by ASrcLayer's enabled mask (the reduced levels are left to the
  // caller). Inside the mask image every pixel is weighted, so a hole stays hidden whatever
  // the default value; outside it a default of 0 hides.
  bool applyLayerMask(const CLayerData* ASrcLayer);

  // ---- Tone reads (through the pair on a begin entry) and writes ----
  bool EffectTone() const;
  void SetEffectTone(bool AEffect) { FEffectTone = AEffect; }
  CPat8* Tone() const;
  // Installs ATone (nil allowed), redraws the tone preview and hands the old pattern back.
  std::unique_ptr<CPat8> SetTone(std::unique_ptr<CPat8> ATone);
  // The default screen tone (round dots, 300 dpi, 55 lines, 10 %, 0 degrees, band 10).
  void makeDefaultTone();

  // ---- Own undo manager ----
  bool hasUndo() const { return undoMngr != nullptr; }
  void disposeUndo();
  void freeUndo() { undoMngr.reset(); }
  bool canUndo() const;
  bool canRedo() const;
  std::uint64_t calcUndoMemSize() const;
  bool pushImageAll();
  bool pushImagePart(const sBox* box);
  bool doUndo(TMTC* view, TRect& r);
  bool doRedo(TMTC* view, TRect& r);
  CLayerUndoSink* UndoMngr() const { return undoMngr.get(); }

  // ---- Compositing (layerComposite.cpp; older generation in layerCompositeOld.cpp) ----
  // AVersion is the document's layer-bind version; up to 0x30003 the older generation runs.
  // Positions and boxes are the caller's records; the drivers clip them in place. The level
  // image is Images(AMipmapIndex); APatternPos nil reads the tone at destination coordinates.
  // Into a 32-bit image with fnBlt: weight mul255(min(AOpacity, 255), Opacity()). Dithering
  // draws the level stochastically without mask or tone.
  void bltToEx(TMTC* ADstImage, Integer AMipmapIndex, psPos ADstPos, psBox ASrcBox,
               Cardinal AVersion, Cardinal AOpacity, const TPoint* APatternPos);
  // AMask at AMaskPos stands in for the layer mask when the layer mask is enabled.
  void bltToExWithMask(TMTC* ADstImage, const TChannel* AMask, Integer AMipmapIndex, psPos ADstPos,
                       const TPoint* AMaskPos, psBox ASrcBox, Cardinal AVersion, Cardinal AOpacity,
                       const TPoint* APatternPos);
  // With fnMix; LM_PASSTHROUGH through the blend drivers. True (or the older path's result).
  bool mixToEx(TMTC* ADstImage, Integer AMipmapIndex, psPos ADstPos, psBox ASrcBox,
               Cardinal AVersion, Cardinal AOpacity, const TPoint* APatternPos);
  bool mixToExWithMask(TMTC* ADstImage, const TChannel* AMask, Integer AMipmapIndex, psPos ADstPos,
                       const TPoint* AMaskPos, psBox ASrcBox, Cardinal AVersion, Cardinal AOpacity,
                       const TPoint* APatternPos);
  // mixToExWithMask with the blend drivers for every mode (APatternPos not used).
  bool blendToExWithMask(TMTC* ADstImage, const TChannel* AMask, Integer AMipmapIndex,
                         psPos ADstPos, const TPoint* AMaskPos, psBox ASrcBox, Cardinal AVersion,
                         Cardinal AOpacity, const TPoint* APatternPos);
  // The older mix of level 0 at full weight and this layer's opacity, for any version.
  bool mixToEx(TMTC* dst, psPos pos, psBox box, Cardinal ver);
  // The source layer's level 0 into this layer's level 0 at the source's opacity, with its
  // fnBlt (bltWithEx) or fnMix (mixWithEx; blend drivers for LM_PASSTHROUGH).
  bool bltWithEx(CLayerData* ASrcLayer, psPos ADstPos, psBox ASrcBox, Cardinal AVersion);
  bool mixWithEx(CLayerData* ASrcLayer, psPos ADstPos, psBox ASrcBox, Cardinal AVersion);
  // fnMix with the given block mask; no version test, dithering or tone.
  bool mixWithExWithMask(CLayerData* ASrcLayer, const CBlockVCH* AMask, psPos ADstPos,
                         const TPoint* AMaskPos, psBox ASrcBox);
  // Merge through the merge kernel of the source's mode; this layer's opacity becomes 255.
  bool mixWith(CLayerData* ld);
  bool mixWith(CLayerData* ld, psPos pos, psBox box);
  // Level 0 at (X, Y) through layerBltTo with GetPutAFuncPtr(false) at this opacity.
  void bltTo(TMTC* dst, Integer X, Integer Y);
  void bltPartTo(TMTC* dst, Integer X, Integer Y, Integer w, Integer h);
  // Level 0 filled with the mode's neutral colour.
  void clearImage();
  // The mask's view position moves back by (ADX, ADY); the mask preview is redrawn.
  void MoveLayerMask(Integer ADX, Integer ADY);
  // Clipped to the layer below; a set's pair follows. Answers the previous flag.
  bool ChangeUnderLyrClip(bool clip);
  // Older generation (documents and recordings up to 0x30003).
  void bltToEx_Before55(TMTC* ADstImage, Integer AMipmapIndex, psPos ADstPos, psBox ASrcBox,
                        Cardinal AOpacity);
  bool mixToEx_Before55(TMTC* dst, Integer mipmapIndex, psPos pos, psBox box, Cardinal ver,
                        Cardinal AOpacity);
  bool mixWithEx_Before55(CLayerData* ld, psPos pos, psBox box, Cardinal ver);
  // First-generation layer combine: the legacy routine of the mode at this opacity.
  void oldBltTo(TMTC* dst, Integer X, Integer Y);
  void oldBltTo(CBlockVMTC* dst, Integer X, Integer Y);
  void oldBltPartTo(TMTC* dst, Integer X, Integer Y, Integer w, Integer h);
  // A whole level with the older mix at destination factor 255.
  bool mipmapMixToEx(TMTC* dst, Integer mipmapIndex, Cardinal ver);
  bool mipmapMixToEx(TMTC* dst, const TPoint* dstPos, Integer mipmapIndex, Cardinal ver);
  bool mipmapMixToEx(TMTC* dst, Integer mipmapIndex, Cardinal ver, Cardinal parentAlpha);
  // ---- end of compositing ----

  // ---- Placement and dithering (plain fields of the layer) ----
  // The paper origin inside the level-0 image.
  TPoint ViewPos() const { return FViewPos; }
  void setViewPos(TPoint p) { FViewPos = p; }
  // The paper size the layer belongs to.
  sSize viewSize() const { return FViewSize; }
  void setViewSize(sSize s) { FViewSize = s; }
  bool ditherEnable() const { return FDitherEnable; }
  void setDitherEnable(bool on) { FDitherEnable = on; }
  // Dithering density 0..255.
  Byte Dither() const { return FDither; }
  void setDither(Byte density) { FDither = density; }
  // The layer list's own bookkeeping: the clipping flag as the list computes it, without the
  // pair rule of ChangeUnderLyrClip.
  void __setClipped(bool clip) { FClipped = clip; }

 private:
  // The pair's record for mask and tone reads of a begin entry, else this layer.
  const CLayerData* maskOwner() const;
  // updateMipmapCaches over updateRect with the blocks ASource (nil: none) makes itself.
  void updateLevels(const TRect& updateRect, bool AShrinkMemory, ILevelBlockSource* ASource);
  bool copyMaskLevels(const CLayerData* src);
  // Every text image level becomes a copy of src's (made when missing); nothing when src has
  // none. False when an image cannot be sized.
  bool copyTextImagesFrom(const CLayerData* src);
  // Installs a new mask over the paper rectangle rect (levels from makeMaskLevels), lets fill
  // write level 0, then preview, reduced levels and flags.
  template <class Fill>
  bool buildLayerMask(const sRect& rect, Integer edge0, Integer levels, Byte init, bool setViewPos,
                      bool link, bool enabled, Fill fill);

  // ---- Fields, in stored order ----
  Integer index = 0;
  Integer uniqueID = 0;
  std::string title;
  TPoint FViewPos;
  sSize FViewSize;
  bool FDitherEnable = false;
  Byte FDither = 255;
  TBlockVMTCList FImages;  // levels 0..4; level 0 is also imageTC
  TLayerMaskData FLayerMask;
  SLayerParam FLayerParam{};
  bool FVisible = false;
  bool FParentVisible = false;  // kept for the property; nothing else reads it
  Byte FOpacity = 255;
  bool FLockTransparent = false;
  bool FLockEdit = false;
  SRand dizRand;
  Integer groupLevel = 0;
  Integer linkIndex = 0;
  CBlockVMTC* imageTC = nullptr;  // level 0 of FImages (not owned separately)
  std::unique_ptr<TMTC> previewTC;
  std::unique_ptr<CLayerUndoSink> undoMngr;
  eLayerType FLayerType = ltRaster;
  bool FIsExpand = true;
  CLayerData* FLayerSetPair = nullptr;  // plain reference
  bool FClipped = false;
  std::shared_ptr<TFontList> FTextList;      // a text layer's characters
  std::shared_ptr<TFontList> FTextMaskList;  // characters of text added to the layer mask
  TPoint FTextDstPos;
  sBox FTextBox;
  std::unique_ptr<TMTCList> FTextImages;  // five levels, or nil
  TLayerSheetColorInfo FSheetColor;
  bool FEffectTone = false;
  std::unique_ptr<CPat8> FTone;
  std::unique_ptr<TMTC> FTonePreview;
};

}  // namespace vg
