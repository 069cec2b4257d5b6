// TFlowImage: a document's working buffer. It holds a full plain copy of one layer (the layer
// it is bound to) with four reduced levels, and beside it an 8-bit alpha channel with four
// reduced levels. Strokes, fills, filters and transforms draw here instead of into the layer's
// sparse image; compositing shows the flow image in place of its layer while the document asks
// for it, and the document writes the changed rectangle back into the layer at the end.
//
// Level n of both pyramids is the level-0 size halved n times, each halving rounded up. A
// level-0 pixel of the image is the same pixel of the bound layer's level-0 image; paper pixel
// p lies at image pixel p + origin, the origin of level n being GetMipmapOriginX/Y(n).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/types.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "document/pastedPicture.h"
#include "layers/layerData.h"

namespace vg {

class TPaper;

enum eFlowImageType : Byte { fitEmpty, fitActiveLayer, fitVramCache };

inline constexpr Integer kFlowLevels = 5;

class TFlowImage {
 public:
  // Five empty image and alpha levels, bound to no layer.
  explicit TFlowImage(TPaper* APaper);
  TFlowImage(const TFlowImage&) = delete;
  TFlowImage& operator=(const TFlowImage&) = delete;

  // Every image level filled with the colour.
  void ClearFlowImage(Cardinal AColor);
  // Binds the flow image to the layer; answers whether it copied the layer. Copies only when
  // the size grows, when forced, when another layer is named or when the image holds nothing.
  // In every case the view position and size are refreshed and the active stroke told the
  // drawing layer.
  bool SetFlow(Integer AIndex, CBlockVMTC* ALayerImage, bool AForce);
  // Loading a layer a part at a time, while the part is still in the cache: whether the image
  // is large enough for the layer image (SetFlow then copies it without growing); the blocks
  // of the layer that the rectangle reaches, of every level, as forced SetFlow leaves them
  // (level 0 first gives back its uniform blocks); and, once every block was loaded so and
  // nothing changed since, the rest of a forced SetFlow.
  bool takesLayer(const CBlockVMTC* ALayerImage) const;
  void loadLayerPart(CLayerData& ALayer, const TRect& ARect);
  void SetLoadedFlow(Integer AIndex);
  // A layer loaded so before it is in the document (a replayed paste of layers): beginLoad
  // unbinds the image first (it holds no layer's copy from then on), endLoad notes the layer
  // image once every row was loaded (nil forgets it), and loadedImage answers that image until
  // the flow image is bound, resized, cleared or loaded again.
  void beginLoad();
  void endLoad(const CBlockVMTC* ALayerImage) { m_loaded = ALayerImage; }
  const CBlockVMTC* loadedImage() const { return m_loaded; }
  // loadLayerPart of level ALevel of the blocks ABlocks (block coordinates) for a layer (not
  // yet in the document's list) whose rows are compacted already and were just made.
  void loadCompactBlocks(const CLayerData& ALayer, const TRect& ABlocks, Integer ALevel);
  // The image levels of the layer bound (fitActiveLayer) copied again, as SetFlow copies them:
  // for a command that loaded rows of another layer and then failed.
  void reloadBoundLayer();
  // Loads the layer's mask into the alpha levels; false when the layer has no mask or a
  // channel cannot be grown.
  bool SetAlphaFlow(Integer AIndex, CBlockVCH* AMaskImage);
  // Fits the image to the document's largest layer (never smaller without AShrink); answers
  // whether the size changed. The contents are not copied: the next SetFlow copies.
  bool changeSize(bool AShrink);
  // The five alpha levels to the size halved per level.
  bool resizeAlphaMipmap(Integer AWidth, Integer AHeight);

  TMTC* getImage(Integer ALevel) const;
  TChannel* getMask(Integer ALevel) const;

  // Rebuild image levels 1..4 over the rectangle (level-0 coordinates, right and bottom
  // exclusive); the no-argument form covers the active layer's whole image.
  void updateMipmap();
  void updateMipmap(Integer AX, Integer AY, Integer AWidth, Integer AHeight);
  void updateMipmap(const TRect& ARect);
  // updateMipmap over the rectangle widened to 16 pixels instead of the block grid: the same
  // pixels wherever the levels already followed level 0 outside it.
  void updateMipmapExact(const TRect& ARect);
  void updateAlphaMipmap();
  void updateAlphaMipmap(Integer AX, Integer AY, Integer AWidth, Integer AHeight);
  void updateAlphaMipmap(const TRect& ARect);

  // A stroke's coverage composed where it changed. The flow keeps, beside the coverage channel,
  // the coverage each pixel was last composed with, and copies the layer over each 32 x 32
  // tile the first time a stroke reaches it; over the rectangle (level-0 coordinates, inside
  // the layer image) only the pixels whose coverage moved since are composed again (the layer
  // row under them, then the colour through the current pen surface's row put, as
  // fillFlowCoverage), and levels 1..4 are rebuilt over those pixels alone. The pixels come
  // out as the layer copy, fillFlowCoverage and updateMipmap over the whole rectangle make
  // them after every packet. Answers false, changing nothing, where that cannot be done (a
  // pen surface without a row put, an opacity past 255, a rectangle reaching past the layer).
  bool composeCoverageChanges(const CBlockVMTC* ALayer, const TRect& ARect, Cardinal AColor,
                              Integer AOpacity);
  // Forgets what the stroke composed (its end, or a new begin).
  void endCoverageTracking();
  // For a stroke that paints the flow image itself: the tiles under the rectangle (level-0
  // coordinates) count as reached by the stroke, the layer is not copied. A rectangle past the
  // coverage channel leaves the stroke without a record of its tiles (reachedRuns answers
  // false until the next endCoverageTracking).
  void noteFlowChanged(const TRect& ARect);
  // The tiles the running stroke reached (composeCoverageChanges, noteFlowChanged) as runs
  // along each tile row, clipped to the rectangle and left out where empty; false when the
  // stroke has no complete record of them. Outside these runs the stroke changed nothing.
  bool reachedRuns(const TRect& AClip, std::vector<TRect>& ARuns) const;

  // The origin of a level (clamped to 0..4): viewPos / 2^level rounded away from zero.
  Integer GetMipmapOriginX(Integer ALevel) const;
  Integer GetMipmapOriginY(Integer ALevel) const;

  Integer LayerIndex() const { return m_layerIdx; }
  eFlowImageType ImageType() const { return m_imageType; }
  void setImageType(eFlowImageType AType) { m_imageType = AType; }
  TPoint ViewPos() const { return viewPos; }
  TPoint MaskViewPos() const { return FMaskViewPos; }
  sSize ViewSize() const { return viewSize; }

 private:
  bool resizeImageLevels(Integer AWidth, Integer AHeight);
  void commitCoverage();
  void copyLayerLevels(Integer AIndex, CBlockVMTC* ALayerImage);
  // The blocks (bx, by) of ABlocks (block coordinates) of levels ALevel0 to ALevel1 - 1 (levels
  // 1.. from ALayer, nil: none); AJustMade as for copyToExStreaming.
  void copyLayerLevels(const CLayerData* ALayer, const CBlockVMTC* ALayerImage,
                       const TRect& ABlocks, Integer ALevel0 = 0, Integer ALevel1 = kFlowLevels,
                       bool AJustMade = false);
  // The alpha levels for a layer loaded at the size it has: its mask's in mask editing, else
  // clear.
  void clearAlphaFlow(Integer AIndex, CLayerData* ALayer);
  // What SetFlow does last: the binding's type, view and stroke.
  void bindFlow(Integer AIndex, const CLayerData* ALayer, bool ACopied);
  // The block grid edge of the active layer's image (or of its mask); 1 when there is none.
  sSize activeBlockSize(bool AMask) const;
  // Levels 1..4 over the rectangle as it is (clipped to each level, not widened).
  void reduceLevels(TRect r);
  // Levels 1..4 over the level-0 row spans [lo[k], hi[k]) of rows y0 + k (empty: lo >= hi).
  void reduceRowSpans(Integer y0, std::vector<Integer>& lo, std::vector<Integer>& hi);
  // The tile grid over the coverage channel, allocated (all tiles unreached) when its size
  // changed.
  void fitTouchedGrid(const TChannel* ACoverage);

  TPaper* m_paper;
  std::array<std::unique_ptr<TMTC>, kFlowLevels> m_mipmapCache;
  std::array<std::unique_ptr<TChannel>, kFlowLevels> m_alphaMipmapCache;
  Integer m_layerIdx = -1;
  eFlowImageType m_imageType = fitEmpty;
  const CBlockVMTC* m_loaded = nullptr;
  TPoint viewPos;
  TPoint FMaskViewPos;
  sSize viewSize;
  // Coverage change tracking: the coverage last composed, the tiles copied from the layer in
  // this stroke, the rectangle where either was written, and row-span scratch.
  TChannel m_applied;
  std::vector<Byte> m_touched;
  Integer m_touchedCols = 0;
  bool m_touchedComplete = true;
  TRect m_trackRect{};
  std::vector<Integer> m_spanLo, m_spanHi;
  std::vector<TRect> m_endRuns;
  std::vector<Byte> m_weights;
};

// A layer being made, loaded into a flow image band by band as each band is finished (while it
// is still in the cache), for the activation that follows to only bind it (SetLoadedFlow)
// instead of copying it whole. Loads nothing when the flow image is too small for the layer
// (takesLayer) or the bands do not follow one another from the top of one image.
class CFlowLayerBands final : public ILayerBands {
 public:
  explicit CFlowLayerBands(TFlowImage& AFlow) : m_flow(AFlow) {}
  void bandDone(const CLayerData& ALayer, Integer y0, Integer y1) override;
  // Level ALevel of the flow image, for the next band of the layer loaded so.
  TMTC* levelRows(const CLayerData& ALayer, Integer ALevel, Integer y0) override;
  void blockLoaded(Integer ALevel, Integer ABlock) override;
  // Whether every row of the layer's image was loaded so.
  bool loaded(const CLayerData& ALayer) const;
  // Whether rows were written into the flow image: it then no longer holds the layer it is
  // bound to (TFlowImage::reloadBoundLayer).
  bool touched() const { return m_image != nullptr; }

 private:
  TFlowImage& m_flow;
  const CBlockVMTC* m_image = nullptr;
  Integer m_done = 0;
  bool m_ok = true;
  // Per level, the block columns of the band being drawn that the drawing loaded itself.
  std::array<std::vector<char>, kFlowLevels> m_loadedBlocks;
  // Whether the band from row y0 on of the layer is the next one loaded so (the first band
  // takes the layer when the flow image is large enough).
  bool takesBand(const CLayerData& ALayer, Integer y0);
};

// The first and last column (lo, hi; hi exclusive) where the byte rows a and b differ over
// n bytes; lo = hi = n when they agree. Eight bytes at a time; the Ref form byte by byte.
void coverageChangeSpan(const Byte* a, const Byte* b, Integer n, Integer& lo, Integer& hi);
void coverageChangeSpanRef(const Byte* a, const Byte* b, Integer n, Integer& lo, Integer& hi);

// n pixels of row y from column x of a layer image, as bltTo at full alpha puts them (an
// uncommitted block as its bgCol; outside the block grid nothing is written).
void readLayerRow(const CBlockVMTC* ALayer, Integer x, Integer y, Integer n, psBGRA dst);

// fillCoverageBox (core/dabCoverage.h, without raiseAlpha or finalPut) through the current pen
// surface: where the surface is the plain chain ending in putPixelStd or blendPixelAlphaOver
// and the opacity is 0..255, a row of weights at a time through that put's row form; otherwise
// fillCoverageBox itself.
// The pixels are the same either way.
bool fillFlowCoverage(TMTC* img, const TChannel* ch, psPos dpos, psBox box, Cardinal color,
                      Integer opacity);

// The size halved n times, each halving rounded up.
constexpr sSize mipmapLevelSize(sSize ASize, Integer ALevel) {
  for (Integer i = 0; i < ALevel; ++i) ASize = {(ASize.x + 1) / 2, (ASize.y + 1) / 2};
  return ASize;
}

// Loads a layer into a flow image as forced binding would, a part at a time as the layer's
// pixels are put (IPastedBands), while the part's blocks are still in the cache: the blocks of
// a block row up to the end of each part, a block row's blocks that no part reached once a part
// of a later row comes; finish loads what no part reached.
class TFlowBandLoader final : public IPastedBands {
 public:
  TFlowBandLoader(TFlowImage& AFlow, CLayerData& ALayer) : m_flow(AFlow), m_layer(ALayer) {}
  void piecePut(const TRect& ARect) override;
  void finish();

 private:
  // Every row above y (where a block row starts, or the bottom).
  void loadRowsTo(Integer y);

  TFlowImage& m_flow;
  CLayerData& m_layer;
  // The rows above m_done are loaded, and the columns left of m_doneX of the block row at it.
  Integer m_done = 0;
  Integer m_doneX = 0;
};

}  // namespace vg
