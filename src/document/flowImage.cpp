// TFlowImage: binding to a layer, loading a layer mask, fitting the size, mipmaps and origins;
// and the document's write-back of the flow image into its layer.
#include "document/flowImage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "brush/shapeRenderer.h"
#include "core/vtcBlendRows.h"
#include "core/dabCoverage.h"
#include "core/exUtils.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/halfReduce.h"
#include "core/streamStores.h"
#include "document/paper.h"
#include "layers/layerData.h"

namespace vg {

namespace {

// The level-0 size from which a flow image is loaded through non-temporal stores.
constexpr std::int64_t kStreamedFlowBytes = std::int64_t(8) << 20;

// Whether a flow image of this level 0 is written around the cache.
bool streamsFlow(const TMTC* img0) {
  // Widened to 64 bits before multiplying, so large sizes do not overflow. A 2048 by 1024 image is
  // exactly 8 MiB and already streams.
  return std::int64_t(img0->Width()) * img0->Height() * 4 >= kStreamedFlowBytes;
}

// The block extent of a block image: whole blocks across and down.
sSize blockExtent(const CBlockImage* img) {
  return {img->repSize.x * img->unitSize.x, img->repSize.y * img->unitSize.y};
}

// The blocks of a block image that the rectangle (inside the image) reaches.
TRect blockSpan(const CBlockImage* img, const TRect& r) {
  const Integer e = img->BLOCK_UNIT;
  // The start rounds down and the end rounds up: with an edge of 64, columns 10..130 reach blocks
  // 0..3, the end being exclusive. Negative coordinates would round the wrong way, hence the need
  // for a rectangle inside the image.
  return {r.x0 / e, r.y0 / e, (r.x1 + e - 1) / e, (r.y1 + e - 1) / e};
}

}  // namespace

// Creates an object for every level up front, so getImage and getMask have something to return
// before any size is set. Later calls use m_paper without a null test.
TFlowImage::TFlowImage(TPaper* APaper) : m_paper(APaper) {
  for (auto& m : m_mipmapCache) m = std::make_unique<TMTC>();
  for (auto& a : m_alphaMipmapCache) a = std::make_unique<TChannel>();
}

TMTC* TFlowImage::getImage(Integer ALevel) const {
  // An out-of-range level gives the nearest one, so callers cannot index past the cache, but a
  // wrong level goes unnoticed.
  return m_mipmapCache[static_cast<std::size_t>(clampInt(ALevel, 0, kFlowLevels - 1))].get();
}

TChannel* TFlowImage::getMask(Integer ALevel) const {
  return m_alphaMipmapCache[static_cast<std::size_t>(clampInt(ALevel, 0, kFlowLevels - 1))].get();
}

void TFlowImage::ClearFlowImage(Cardinal AColor) {
  // m_loaded is reset whenever the pixels are about to change in bulk; resizeImageLevels,
  // bindFlow, reduceLevels and composeCoverageChanges do the same.
  m_loaded = nullptr;
  for (auto& m : m_mipmapCache) m->fillAll(AColor);
}

bool TFlowImage::resizeImageLevels(Integer AWidth, Integer AHeight) {
  m_loaded = nullptr;
  for (Integer n = 0; n < kFlowLevels; ++n) {
    const sSize s = mipmapLevelSize({AWidth, AHeight}, n);
    // Stops at the first failure, leaving earlier levels at the new size and later ones at the
    // old.
    if (!m_mipmapCache[static_cast<std::size_t>(n)]->Resize(s.x, s.y)) return false;
  }
  return true;
}

// A resized channel holds zeros without its pages being committed yet. The coverage channel
// (level 0) is written once over so that its pages are committed now rather than one at a time
// under the pen, where each first touch costs a page fault inside a move.
// The channel of composed coverage follows the coverage channel's size.
void TFlowImage::commitCoverage() {
  TChannel* a0 = getMask(0);
  if (a0->isEnable()) a0->PixelFill(0);
  // Must run before the grid is cleared: it reads the tile marks to find which parts of m_applied
  // to zero.
  endCoverageTracking();
  m_touched.clear();  // the tile grid follows the size
  // Undoes the true just set by endCoverageTracking, so reachedRuns reports "not known" until
  // tracking is ended again on the new grid.
  m_touchedComplete = false;
  // The two channels are compared byte by byte, so their sizes must agree. If m_applied cannot be
  // allocated it becomes 0 by 0, and composeCoverageChanges then declines.
  if (m_applied.Width() != a0->Width() || m_applied.Height() != a0->Height()) {
    if (a0->isEnable() && m_applied.Resize(a0->Width(), a0->Height()))
      m_applied.PixelFill(0);
    else
      m_applied.Resize(0, 0);
  }
}

bool TFlowImage::resizeAlphaMipmap(Integer AWidth, Integer AHeight) {
  bool ok = true;
  for (Integer n = 0; n < kFlowLevels; ++n) {
    const sSize s = mipmapLevelSize({AWidth, AHeight}, n);
    // Resize stands left of the && so that every level is attempted even after one has failed.
    ok = m_alphaMipmapCache[static_cast<std::size_t>(n)]->Resize(s.x, s.y) && ok;
  }
  commitCoverage();
  return ok;
}

void TFlowImage::copyLayerLevels(Integer AIndex, CBlockVMTC* ALayerImage) {
  copyLayerLevels(m_paper->getLayer(AIndex), ALayerImage,
                  TRect{0, 0, ALayerImage->repSize.x, ALayerImage->repSize.y});
}

void TFlowImage::copyLayerLevels(const CLayerData* ld, const CBlockVMTC* ALayerImage,
                                 const TRect& ABlocks, Integer ALevel0, Integer ALevel1,
                                 bool AJustMade) {
  // Every level keeps level 0's block grid: block (bx, by) is pixels (bx, by) * edge on of each
  // level. A flow image past the cache's size is written around the cache: what the copy writes
  // is not read again before most of it has been evicted (a stroke reads back the tiles it
  // reaches).
  const bool stream = streamsFlow(getImage(0));
  for (Integer n = ALevel0; n < ALevel1; ++n) {
    // Level 0 comes from the image passed in, the others from the layer's own reduced images. A
    // level without a source is skipped and keeps its pixels, so a null layer copies level 0 at
    // most.
    const CBlockVMTC* src = n == 0 ? ALayerImage : (ld != nullptr ? ld->Images(n) : nullptr);
    if (src == nullptr) continue;
    const Integer e = src->BLOCK_UNIT;
    // The same block numbers serve each level with that level's own edge: if the edges are 128 and
    // 64, block 2 starts at pixel 256 on level 0 and at 128 on level 1. The end is cut to the
    // level's size.
    const Integer x0 = ABlocks.x0 * e, x1 = std::min(src->Width(), ABlocks.x1 * e);
    const Integer y0 = ABlocks.y0 * e, y1 = std::min(src->Height(), ABlocks.y1 * e);
    if (x0 >= x1 || y0 >= y1) continue;
    TPoint at{x0, y0};
    sBox box{x0, y0, x1 - x0, y1 - y0};
    if (stream)
      copyToExStreaming(*src, getImage(n), &at, &box, AJustMade);
    else
      src->CopyToEx(getImage(n), &at, &box);
  }
}

bool TFlowImage::takesLayer(const CBlockVMTC* ALayerImage) const {
  const sSize ext = blockExtent(ALayerImage);
  const TMTC* img0 = getImage(0);
  // A larger flow image is accepted too, so switching to a smaller layer needs no resize. Whole
  // blocks are compared, as in SetFlow.
  return img0->Width() >= ext.x && img0->Height() >= ext.y;
}

void TFlowImage::loadLayerPart(CLayerData& ALayer, const TRect& ARect) {
  CBlockVMTC* image = ALayer.Image();
  image->shrinkMemory(&ARect, false);
  // The rectangle is widened to whole blocks, so pixels around ARect in the same blocks are copied
  // as well.
  copyLayerLevels(&ALayer, image, blockSpan(image, ARect));
}

void TFlowImage::beginLoad() {
  // Unbinds the flow image while its pixels are being replaced: with index -1 and fitEmpty, a
  // SetFlow after an abandoned load copies the layer again. SetLoadedFlow binds it once the load
  // is complete.
  m_layerIdx = -1;
  m_imageType = fitEmpty;
  m_loaded = nullptr;
}

// Progress is held in two numbers: rows above m_done are loaded in full, and of the block row
// starting at m_done the columns left of m_doneX. Callers pass a block row boundary or the image
// height.
void TFlowBandLoader::loadRowsTo(Integer y) {
  const CBlockVMTC* image = m_layer.Image();
  const Integer e = image->BLOCK_UNIT, W = image->Width();
  if (y <= m_done) return;
  if (m_doneX > 0) {
    // The rest of the block row begun.
    const Integer end = std::min(image->Height(), m_done + e);
    m_flow.loadLayerPart(m_layer, TRect{m_doneX, m_done, W, end});
    // Finishing a begun row can carry m_done to y or past it, which is why y is compared again
    // below and m_done only ever grows.
    m_done = end;
    m_doneX = 0;
  }
  if (y > m_done) m_flow.loadLayerPart(m_layer, TRect{0, m_done, W, y});
  m_done = std::max(m_done, y);
}

// Blocks are loaded as soon as a piece reaches them and are not loaded again. Pieces must
// therefore come top to bottom and left to right, and a piece must leave its last block final.
void TFlowBandLoader::piecePut(const TRect& ARect) {
  const CBlockVMTC* image = m_layer.Image();
  const Integer e = image->BLOCK_UNIT, W = image->Width(), H = image->Height();
  // With an edge of 64 and a height of 200, a piece at rows 70..100 lies in block row 64..128, and
  // one at 195 in the short last row 192..200.
  const Integer row = ARect.y0 / e * e, rowEnd = std::min(H, row + e);
  loadRowsTo(row);
  if (ARect.y1 > rowEnd) {
    // A piece of several block rows: they are loaded whole.
    loadRowsTo(std::min(H, (ARect.y1 + e - 1) / e * e));
    return;
  }
  // The block row from the columns loaded so far to the end of the piece's last block.
  const Integer x1 = std::min(W, (ARect.x1 + e - 1) / e * e);
  if (x1 > m_doneX) {
    m_flow.loadLayerPart(m_layer, TRect{m_doneX, m_done, x1, rowEnd});
    m_doneX = x1;
  }
  // The block row is complete, so it moves into m_done; a leftover m_doneX would make loadRowsTo
  // load its remainder once more.
  if (m_doneX >= W) {
    m_done = rowEnd;
    m_doneX = 0;
  }
}

// Picks up what no piece reached, including the rest of a begun block row.
void TFlowBandLoader::finish() { loadRowsTo(m_layer.Image()->Height()); }

void TFlowImage::loadCompactBlocks(const CLayerData& ALayer, const TRect& ABlocks, Integer ALevel) {
  m_loaded = nullptr;
  // The band was just made: its blocks are still in the cache.
  copyLayerLevels(&ALayer, ALayer.Image(), ABlocks, ALevel, ALevel + 1, true);
}

void TFlowImage::reloadBoundLayer() {
  // Refreshes pixels only: the binding, view position and coverage stay as they are, and a flow
  // image not bound to a layer is left alone.
  if (m_imageType != fitActiveLayer) return;
  CLayerData* ld = m_paper->getLayer(m_layerIdx);
  if (ld != nullptr && ld->Image() != nullptr) copyLayerLevels(m_layerIdx, ld->Image());
}

// The first accepted band must start at row 0 and fixes the image; each later one must start
// exactly where the last ended and come from the same image object. Bands of 64 rows are thus
// taken at 0, 64, 128, while a jump from 64 to 192 is refused.
bool CFlowLayerBands::takesBand(const CLayerData& ALayer, Integer y0) {
  if (!m_ok) return false;
  const CBlockVMTC* img = ALayer.Image();
  if (m_image == nullptr) {
    if (y0 != 0 || img == nullptr || !m_flow.takesLayer(img)) return false;
    m_image = img;
    return true;
  }
  return img == m_image && y0 == m_done;
}

TMTC* CFlowLayerBands::levelRows(const CLayerData& ALayer, Integer ALevel, Integer y0) {
  // Hands out the whole level, not a view of the band, so the caller places its rows itself and
  // reports each block written through blockLoaded. A null result means the band is not accepted.
  if (ALevel < 0 || ALevel >= kFlowLevels || !takesBand(ALayer, y0)) return nullptr;
  return m_flow.getImage(ALevel);
}

void CFlowLayerBands::blockLoaded(Integer ALevel, Integer ABlock) {
  if (ALevel < 0 || ALevel >= kFlowLevels || ABlock < 0) return;
  auto& marks = m_loadedBlocks[std::size_t(ALevel)];
  // Grows on demand, since the number of block columns is not known here. The marks concern the
  // current band only; bandDone uses and clears them.
  if (std::size_t(ABlock) >= marks.size()) marks.resize(std::size_t(ABlock) + 1, 0);
  marks[std::size_t(ABlock)] = 1;
}

void CFlowLayerBands::bandDone(const CLayerData& ALayer, Integer y0, Integer y1) {
  if (!takesBand(ALayer, y0)) {
    // One refused band spoils the whole load: m_ok stays false, takesBand then declines every
    // later band, and loaded answers false.
    m_ok = false;
    return;
  }
  // Each level's blocks the drawing did not load itself, in runs along the band.
  const CBlockVMTC* img = ALayer.Image();
  const Integer e = img->BLOCK_UNIT, columns = img->repSize.x;
  // The end rounds up so that a short last band still covers its block row: with an edge of 64,
  // rows 128..200 are block rows 2..4, end exclusive.
  const Integer by0 = y0 / e, by1 = (y1 + e - 1) / e;
  for (std::size_t n = 0; n < m_loadedBlocks.size(); ++n) {
    std::vector<char>& marks = m_loadedBlocks[n];
    marks.resize(std::max(marks.size(), std::size_t(columns)), 0);
    for (Integer bx = 0; bx < columns;) {
      Integer end = bx;
      while (end < columns && marks[std::size_t(end)] == 0) ++end;
      // Copies one stretch of unmarked blocks. With marks 0 0 1 0 the calls cover blocks 0..2 and
      // 3..4, ends exclusive; bx = end + 1 then steps over the marked block.
      if (end > bx) m_flow.loadCompactBlocks(ALayer, TRect{bx, by0, end, by1}, Integer(n));
      bx = end + 1;
    }
    std::fill(marks.begin(), marks.end(), 0);
  }
  m_done = y1;
}

bool CFlowLayerBands::loaded(const CLayerData& ALayer) const {
  // Also compares the image pointer, because a layer that got another image since the last band no
  // longer matches what was loaded.
  return m_ok && m_image != nullptr && ALayer.Image() == m_image && m_done == m_image->Height();
}

namespace {

// Every byte of a channel set to 0 around the cache (what PixelFill(0) clears).
void clearChannelStreamed(TChannel& ch) {
  const std::size_t n = std::size_t(ch.Width()) * std::size_t(ch.Height());
  Byte* p = ch.Buffer();
  if (n == 0 || p == nullptr) return;
  // The fill works in 4-byte words, so up to three last bytes are left to memset: 10 bytes are two
  // words and two single bytes. Width times height covers the buffer only if its rows follow one
  // another without padding.
  const std::size_t words = n / 4;
  streamFill(reinterpret_cast<Cardinal*>(p), 0, words);
  std::memset(p + words * 4, 0, n - words * 4);
}

}  // namespace

void TFlowImage::clearAlphaFlow(Integer AIndex, CLayerData* ALayer) {
  if (m_paper->EditMode() == emLayerMask && ALayer != nullptr && ALayer->HasLayerMask()) {
    // While a layer mask is edited, the coverage channel holds the mask itself, so it is loaded
    // rather than zeroed. SetAlphaFlow looks the layer up again by AIndex, so AIndex and ALayer
    // must belong together.
    SetAlphaFlow(AIndex, ALayer->LayerMask());
    return;
  }
  // Past the flow image's streaming size the cleared levels are not read again soon either.
  const bool stream = streamsFlow(getImage(0));
  for (auto& a : m_alphaMipmapCache) {
    if (stream)
      clearChannelStreamed(*a);
    else
      a->PixelFill(0);
  }
  if (stream) streamDone();
}

void TFlowImage::bindFlow(Integer AIndex, const CLayerData* ALayer, bool ACopied) {
  m_loaded = nullptr;
  // Without a copy the record of whose pixels are held stays as it was. The view position, view
  // size and the stroke's layer below are set either way, since they can change while the pixels
  // do not.
  if (ACopied) {
    m_layerIdx = AIndex;
    m_imageType = fitActiveLayer;
  }
  viewPos = ALayer != nullptr ? ALayer->ViewPos() : TPoint{};
  viewSize = m_paper->PaperSize();
  if (TStroke* s = m_paper->ActiveStroke()) s->SetDrawLayer(AIndex);
}

// Takes one of three ways: a flow image too small is enlarged and loaded, one holding other pixels
// (or a forced call) is reloaded, and one already bound to AIndex is only rebound. The result says
// whether pixels were copied, so false also covers a missing image and a failed resize.
bool TFlowImage::SetFlow(Integer AIndex, CBlockVMTC* ALayerImage, bool AForce) {
  if (ALayerImage == nullptr) return false;
  CLayerData* ld = m_paper->getLayer(AIndex);
  const bool maskEdit = m_paper->EditMode() == emLayerMask && ld != nullptr && ld->HasLayerMask();
  const sSize ext = blockExtent(ALayerImage);
  TMTC* img0 = getImage(0);
  // Each side grows on its own and none shrinks: a 1000 by 500 flow image and a 800 by 600 layer
  // need 1000 by 600.
  const sSize need{std::max(img0->Width(), ext.x), std::max(img0->Height(), ext.y)};
  bool copied = false;
  if (img0->Width() < need.x || img0->Height() < need.y) {
    if (!resizeImageLevels(need.x, need.y)) return false;
    copyLayerLevels(AIndex, ALayerImage);
    if (maskEdit)
      SetAlphaFlow(AIndex, ld->LayerMask());
    else
      resizeAlphaMipmap(need.x, need.y);
    copied = true;
  } else if (AForce || AIndex != m_layerIdx || m_imageType != fitActiveLayer) {
    ALayerImage->shrinkMemory(false);
    copyLayerLevels(AIndex, ALayerImage);
    clearAlphaFlow(AIndex, ld);
    copied = true;
  }
  bindFlow(AIndex, ld, copied);
  return copied;
}

// Completes a load done piece by piece: the pixels are taken as already in place, so only the
// coverage is reset and the binding made. Call it after the last piece or band.
void TFlowImage::SetLoadedFlow(Integer AIndex) {
  CLayerData* ld = m_paper->getLayer(AIndex);
  clearAlphaFlow(AIndex, ld);
  bindFlow(AIndex, ld, true);
}

bool TFlowImage::SetAlphaFlow(Integer AIndex, CBlockVCH* AMaskImage) {
  const CLayerData* ld = m_paper->getLayer(AIndex);
  if (ld == nullptr || !ld->HasLayerMask() || AMaskImage == nullptr) return false;
  const sSize ext = blockExtent(AMaskImage);
  const TChannel* a0 = getMask(0);
  const sSize need{std::max(a0->Width(), ext.x), std::max(a0->Height(), ext.y)};
  // All levels get their size before any is filled. Only a level too small in some direction is
  // resized; a larger one is kept.
  for (Integer n = 0; n < kFlowLevels; ++n) {
    TChannel* a = getMask(n);
    const sSize s = mipmapLevelSize(need, n);
    if ((a->Width() < s.x || a->Height() < s.y) && !a->Resize(s.x, s.y)) return false;
  }
  const Byte def = ld->DefaultMaskValue();
  for (Integer n = 0; n < kFlowLevels; ++n) {
    const CBlockVCH* m = n == 0 ? AMaskImage : ld->LayerMasks(n);
    if (m == nullptr) continue;
    TChannel* a = getMask(n);
    // The default value has to go in first, because the mask is copied over it; the other order
    // would wipe the mask.
    a->fillBox(0, 0, m->Width(), m->Height(), def);
    m->copyTo(a, 0, 0, false);
  }
  FMaskViewPos = ld->MaskViewPos();
  return true;
}

bool TFlowImage::changeSize(bool AShrink) {
  sSize s;
  if (!m_paper->getMaxSize(s)) return false;
  const sSize blk = activeBlockSize(false);
  // Rounds up to whole blocks: with a block of 256, a width of 1000 becomes 1024. Without an
  // active image the block is 1 by 1 and the size stays as it is.
  s.x = (s.x + blk.x - 1) / blk.x * blk.x;
  s.y = (s.y + blk.y - 1) / blk.y * blk.y;
  const TMTC* img0 = getImage(0);
  if (!AShrink) {
    s.x = std::max(s.x, img0->Width());
    s.y = std::max(s.y, img0->Height());
  }
  if (s.x == img0->Width() && s.y == img0->Height()) return false;
  // The resize gives up the loaded pixels, so the binding is dropped and the next SetFlow copies
  // even for the same layer index.
  m_imageType = fitEmpty;
  resizeImageLevels(s.x, s.y);
  getMask(0)->Resize(s.x, s.y);
  // Follows the resize of coverage level 0, whose new size it gives to m_applied.
  commitCoverage();
  viewPos = {0, 0};
  viewSize = m_paper->PaperSize();
  return true;
}

sSize TFlowImage::activeBlockSize(bool AMask) const {
  const CLayerData* ld = m_paper->getLayer(m_paper->ActiveLayer());
  const CBlockImage* img = nullptr;
  if (ld != nullptr) img = AMask ? static_cast<const CBlockImage*>(ld->LayerMask()) : ld->Image();
  // Callers divide by this size, so a missing layer, image or mask gives 1 by 1 and never a zero.
  if (img == nullptr || img->unitSize.x <= 0 || img->unitSize.y <= 0) return {1, 1};
  return img->unitSize;
}

Integer TFlowImage::GetMipmapOriginX(Integer ALevel) const {
  return mipmapOrigin(viewPos.x, ALevel);
}
Integer TFlowImage::GetMipmapOriginY(Integer ALevel) const {
  return mipmapOrigin(viewPos.y, ALevel);
}

// ---------------------------------------------------------------------------------------
// Mipmaps

namespace {

// Clips the rectangle to the size and widens it to the block grid (clamped to the size).
bool alignToGrid(TRect& r, sSize size, sSize blk) {
  // Clipping comes first because it makes the coordinates non-negative, which the rounding by
  // division needs. With a block of 16 and a width of 100, columns 20..90 become 16..96, and
  // 20..98 become 16..100 as 112 is cut to the size.
  if (!clipRectToSize(r, size)) return false;
  r.x0 = r.x0 / blk.x * blk.x;
  r.y0 = r.y0 / blk.y * blk.y;
  r.x1 = std::min((r.x1 + blk.x - 1) / blk.x * blk.x, size.x);
  r.y1 = std::min((r.y1 + blk.y - 1) / blk.y * blk.y, size.y);
  return true;
}

}  // namespace

void TFlowImage::updateMipmap() {
  const CLayerData* ld = m_paper->getLayer(m_paper->ActiveLayer());
  if (ld == nullptr || ld->Image() == nullptr) return;
  // Covers the active layer's image only; flow pixels beyond it, left from a larger layer, are not
  // reduced.
  updateMipmap(TRect{0, 0, ld->Image()->Width(), ld->Image()->Height()});
}

void TFlowImage::updateMipmap(Integer AX, Integer AY, Integer AWidth, Integer AHeight) {
  updateMipmap(TRect{AX, AY, AX + AWidth, AY + AHeight});
}

void TFlowImage::updateMipmap(const TRect& ARect) {
  TRect r = ARect;
  if (!alignToGrid(r, {getImage(0)->Width(), getImage(0)->Height()}, activeBlockSize(false)))
    return;
  reduceLevels(r);
}

void TFlowImage::updateMipmapExact(const TRect& ARect) {
  // Widened to 16 pixels, so that every level's rectangle halves into whole pixels.
  TRect r = ARect;
  if (alignToGrid(r, {getImage(0)->Width(), getImage(0)->Height()}, {16, 16})) reduceLevels(r);
}

// Each level is made from the one just written, so the order must be upwards. Bounds are halved by
// truncation, so the rectangle should be aligned: 16..48 gives 8..24, 4..12, 2..6 and 1..3 with no
// pixel lost.
void TFlowImage::reduceLevels(TRect r) {
  m_loaded = nullptr;
  for (Integer n = 1; n < kFlowLevels; ++n) {
    const TMTC* src = getImage(n - 1);
    TMTC* dst = getImage(n);
    const Integer sw = src->Width(), sh = src->Height();
    // Pixel j of a level takes columns 2j and 2j + 1 above: both must lie inside the source.
    const Integer j0 = r.x0 / 2, j1 = std::min({r.x1 / 2, dst->Width(), sw / 2});
    for (Integer i = r.y0 / 2; i < r.y1 / 2 && j0 < j1; ++i) {
      // An odd last source row has no partner to average with and is left out.
      if (i >= dst->Height() || 2 * i + 1 >= sh) break;
      average2x2PixelsRow(dst->seekPixel(j0, i), src->seekPixel(2 * j0, 2 * i),
                          src->seekPixel(2 * j0, 2 * i + 1), j1 - j0);
    }
    r = {r.x0 / 2, r.y0 / 2, r.x1 / 2, r.y1 / 2};
  }
}

void TFlowImage::updateAlphaMipmap() {
  const CLayerData* ld = m_paper->getLayer(m_paper->ActiveLayer());
  if (ld == nullptr || ld->Image() == nullptr) return;
  updateAlphaMipmap(TRect{0, 0, ld->Image()->Width(), ld->Image()->Height()});
}

void TFlowImage::updateAlphaMipmap(Integer AX, Integer AY, Integer AWidth, Integer AHeight) {
  updateAlphaMipmap(TRect{AX, AY, AX + AWidth, AY + AHeight});
}

void TFlowImage::updateAlphaMipmap(const TRect& ARect) {
  TRect r = ARect;
  const TChannel* a0 = getMask(0);
  if (!alignToGrid(r, {a0->Width(), a0->Height()}, activeBlockSize(true))) return;
  for (Integer n = 1; n < kFlowLevels; ++n) {
    const TChannel* src = getMask(n - 1);
    TChannel* dst = getMask(n);
    for (Integer i = r.y0 / 2; i < r.y1 / 2; ++i) {
      if (i >= dst->Height() || 2 * i + 1 >= src->Height()) break;
      for (Integer j = r.x0 / 2; j < r.x1 / 2; ++j) {
        if (j >= dst->Width() || 2 * j + 1 >= src->Width()) break;
        // The mean is rounded down: 255, 255, 255 and 254 add up to 1019, and 1019 >> 2 is 254.
        // Only four full bytes give 255.
        const Cardinal s = *src->at(2 * j, 2 * i) + *src->at(2 * j + 1, 2 * i) +
                           *src->at(2 * j, 2 * i + 1) + *src->at(2 * j + 1, 2 * i + 1);
        *dst->at(j, i) = static_cast<Byte>(s >> 2);
      }
    }
    r = {r.x0 / 2, r.y0 / 2, r.x1 / 2, r.y1 / 2};
  }
}

namespace {

using CoverageRowPut = void (*)(psBGRA, Cardinal, const Byte*, Integer);

// The row form of the current pen surface's put of a coverage weight row; nullptr where the
// surface is not the plain chain ending in putPixelStd or blendPixelAlphaOver.
CoverageRowPut coverageRowPut() {
  const TPenSurface& ps = currentPenSurface();
  // The row forms replace the per-pixel chain, so they are valid only while that chain is the
  // standard one. On null, fillFlowCoverage uses the general fill and composeCoverageChanges
  // declines. The answer depends on the current surface and is therefore asked for on each call.
  if (ps.setPixel4 != callSetPixel4) return nullptr;
  if (ps.finalPut4 == putPixelStd) return vtcrows::stdRowConstWeights;
  if (ps.finalPut4 == blendPixelAlphaOver) return blendPixelAlphaOverWeights;
  return nullptr;
}

}  // namespace

bool fillFlowCoverage(TMTC* img, const TChannel* ch, psPos dpos, psBox box, Cardinal color,
                      Integer opacity) {
  const CoverageRowPut rowPut = coverageRowPut();
  if (rowPut == nullptr || opacity < 0 || opacity > 255)
    return fillCoverageBox(img, ch, dpos, box, color, opacity, false, false);
  // Must come before the row loop, which takes dpos and box as they are and tests no bounds.
  if (!clipBltBox(img->size(), ch->size(), *dpos, *box)) return false;
  // The weight fillCoverageBox hands over, mul255(v, opacity), for every coverage byte v; at
  // opacity 255 that is v itself and the coverage row serves as the weights.
  const Cardinal op = static_cast<Cardinal>(opacity);
  Byte weightOf[256];
  // Worked out once per call, so a pixel costs a lookup instead of a multiplication: coverage 128
  // at opacity 128 becomes 64.
  for (Cardinal v = 0; v < 256; ++v) weightOf[v] = static_cast<Byte>(mul255(v, op));
  std::vector<Byte> w(op == 255 ? 0 : static_cast<std::size_t>(box->w));
  for (Integer i = 0; i < box->h; ++i) {
    const Byte* s = ch->at(box->x, box->y + i);
    if (op != 255) {
      for (Integer j = 0; j < box->w; ++j) w[static_cast<std::size_t>(j)] = weightOf[s[j]];
      s = w.data();
    }
    rowPut(img->seekPixel(dpos->x, dpos->y + i), color, s, box->w);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Coverage composed where it changed

void coverageChangeSpanRef(const Byte* a, const Byte* b, Integer n, Integer& lo, Integer& hi) {
  // Finds the half-open range lo..hi that holds all differences: for 1 2 3 4 against 1 9 3 8 it is
  // 1..4, the equal byte at 2 included. Equal rows give lo = hi = n. The backward loop needs no
  // bound because the bytes at lo differ and stop it.
  lo = 0;
  while (lo < n && a[lo] == b[lo]) ++lo;
  if (lo == n) {
    hi = n;
    return;
  }
  hi = n;
  while (a[hi - 1] == b[hi - 1]) --hi;
}

namespace {

std::uint64_t load8(const Byte* p) {
  std::uint64_t v;
  // Copied rather than cast, since a row pointer need not be aligned to eight bytes.
  std::memcpy(&v, p, 8);
  return v;
}

// The byte index (in memory order) of the lowest and highest differing byte of a word.
Integer firstByteOf(std::uint64_t x) {
  // x must not be 0, for which the count is 64 and the index 8, outside the word. On a
  // little-endian machine, x = 0xFF00 has 8 trailing zero bits, so byte 1; lastByteOf counts 48
  // leading ones and gets 7 - 6 = 1 too.
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(x) / 8;
  return std::countl_zero(x) / 8;
}
Integer lastByteOf(std::uint64_t x) {
  if constexpr (std::endian::native == std::endian::little) return 7 - std::countl_zero(x) / 8;
  return 7 - std::countr_zero(x) / 8;
}

}  // namespace

// Gives the same span as coverageChangeSpanRef but compares eight bytes at a time and falls back
// to single bytes where no full word fits. Until a difference is found, lo = n stands for "none".
void coverageChangeSpan(const Byte* a, const Byte* b, Integer n, Integer& lo, Integer& hi) {
  Integer i = 0;
  lo = n;
  for (; i + 8 <= n; i += 8)
    if (const std::uint64_t x = load8(a + i) ^ load8(b + i); x != 0) {
      lo = i + firstByteOf(x);
      break;
    }
  if (lo == n) {
    for (; i < n; ++i)
      if (a[i] != b[i]) {
        lo = i;
        break;
      }
    if (lo == n) {
      hi = n;
      return;
    }
  }
  // From the right: the last differing byte lies at lo or beyond.
  Integer j = n;
  // Words are not read left of lo. With n = 20 and only byte 10 changed, bytes 12..20 are equal
  // and j becomes 12; the next word would start at 4, so the byte loop goes on from there and
  // stops with hi = 11.
  for (; j - 8 >= lo; j -= 8)
    if (const std::uint64_t x = load8(a + j - 8) ^ load8(b + j - 8); x != 0) {
      hi = j - 8 + lastByteOf(x) + 1;
      return;
    }
  while (a[j - 1] == b[j - 1]) --j;
  hi = j;
}

void readLayerRow(const CBlockVMTC* ALayer, Integer x, Integer y, Integer n, psBGRA dst) {
  const Integer U = ALayer->BLOCK_UNIT, M = ALayer->BLOCK_UNIT_MASK;
  while (n > 0) {
    // Splits the row at block borders: with blocks of 64, ten pixels from x = 60 are read as 4 and
    // then 6.
    const Integer k = std::min(n, U - (x & M));
    const SBlockPack* pack = ALayer->seekBlock(x, y);
    // A committed block gives its pixels and an uncommitted one its background colour; where there
    // is no block at all, dst keeps what it held.
    if (pack != nullptr && pack->commit) {
      std::memcpy(static_cast<void*>(dst), blockView(pack)->seekPixel(x & M, y & M),
                  static_cast<std::size_t>(k) * sizeof(sBGRA));
    } else if (pack != nullptr) {
      std::fill_n(dst, k, pack->bgCol);
    }
    x += k;
    dst += k;
    n -= k;
  }
}

namespace {

constexpr Integer kTrackTile = 32;
// An empty row span.
constexpr Integer kNoLo = std::numeric_limits<Integer>::max();
// Largest and smallest value make widenSpan work on an empty span unprepared: the first min and
// max simply take the new ends, and lo < hi is false until then.
constexpr Integer kNoHi = std::numeric_limits<Integer>::min();

// r grows to hold o (r empty: r becomes o).
void addToRect(TRect& r, const TRect& o) {
  // An empty rectangle has to be replaced, as a union with one at 0, 0 would stretch the result to
  // the origin.
  if (r.x1 <= r.x0 || r.y1 <= r.y0)
    r = o;
  else
    unionRectRaw(r, o);
}

void widenSpan(Integer& lo, Integer& hi, Integer x0, Integer x1) {
  lo = std::min(lo, x0);
  hi = std::max(hi, x1);
}

}  // namespace

// lo and hi hold one half-open column span per row from y0 on and are overwritten with the next
// level's spans. That works in place because result k reads entries 2k - 1 and 2k or 2k and 2k +
// 1, so nothing still needed is overwritten. With y0 = 5 the first result is row 2, made from rows
// 4 and 5, of which row 4 has no entry and is skipped.
void TFlowImage::reduceRowSpans(Integer y0, std::vector<Integer>& lo, std::vector<Integer>& hi) {
  m_loaded = nullptr;
  Integer n0 = static_cast<Integer>(lo.size());
  for (Integer n = 1; n < kFlowLevels; ++n) {
    const TMTC* src = getImage(n - 1);
    TMTC* dst = getImage(n);
    const Integer sw = src->Width(), sh = src->Height();
    const Integer jMax = std::min(dst->Width(), sw / 2);
    // Row i of this level takes rows 2i and 2i + 1 above; its span covers both spans, halved
    // outwards.
    const Integer i0 = y0 / 2, i1 = (y0 + n0 - 1) / 2;
    Integer k = 0;
    for (Integer i = i0; i <= i1; ++i, ++k) {
      Integer l = kNoLo, h = kNoHi;
      for (Integer y = 2 * i; y <= 2 * i + 1; ++y) {
        const Integer r = y - y0;
        if (r >= 0 && r < n0 && lo[static_cast<std::size_t>(r)] < hi[static_cast<std::size_t>(r)])
          widenSpan(l, h, lo[static_cast<std::size_t>(r)], hi[static_cast<std::size_t>(r)]);
      }
      if (l < h) {
        // Rounded outwards so that a half-covered pixel is redone: columns 3..6 become 1..3, which
        // reads columns 2..6 above.
        l /= 2;
        h = (h + 1) / 2;
      }
      lo[static_cast<std::size_t>(k)] = l;
      hi[static_cast<std::size_t>(k)] = h;
      const Integer j1 = std::min(h, jMax);
      // The span is stored before this test, so the levels further up still learn of it.
      if (l >= j1 || i >= dst->Height() || 2 * i + 1 >= sh) continue;
      average2x2PixelsRow(dst->seekPixel(l, i), src->seekPixel(2 * l, 2 * i),
                          src->seekPixel(2 * l, 2 * i + 1), j1 - l);
    }
    y0 = i0;
    n0 = k;
  }
}

// Brings image level 0 up to date with the coverage inside ARect and then reduces just the touched
// spans. m_applied remembers the coverage already composed, so a row costs work only where the two
// differ. False means that nothing was composed and the caller must do it another way; an empty
// rectangle counts as done.
bool TFlowImage::composeCoverageChanges(const CBlockVMTC* ALayer, const TRect& ARect,
                                        Cardinal AColor, Integer AOpacity) {
  m_loaded = nullptr;
  TMTC* img = getImage(0);
  const TChannel* ch = getMask(0);
  const CoverageRowPut rowPut = coverageRowPut();
  if (rowPut == nullptr || ALayer == nullptr || AOpacity < 0 || AOpacity > 255) return false;
  if (!m_applied.isEnable() || m_applied.Width() != ch->Width() ||
      m_applied.Height() != ch->Height() || img->Width() < ch->Width() ||
      img->Height() < ch->Height())
    return false;
  const TRect& R = ARect;
  if (R.x0 < 0 || R.y0 < 0 || R.x1 > std::min(ch->Width(), ALayer->Width()) ||
      R.y1 > std::min(ch->Height(), ALayer->Height()))
    return false;
  if (R.x1 <= R.x0 || R.y1 <= R.y0) return true;

  // Tiles reached for the first time in this stroke take the layer under them.
  fitTouchedGrid(ch);
  const Integer cols = m_touchedCols;
  const Integer tx0 = R.x0 / kTrackTile, tx1 = (R.x1 - 1) / kTrackTile;
  const Integer ty0 = R.y0 / kTrackTile, ty1 = (R.y1 - 1) / kTrackTile;
  // The row spans cover whole tile rows, not just R, because tiles reached for the first time are
  // loaded whole.
  const Integer wy0 = ty0 * kTrackTile, wy1 = std::min((ty1 + 1) * kTrackTile, ch->Height());
  m_spanLo.assign(static_cast<std::size_t>(wy1 - wy0), kNoLo);
  m_spanHi.assign(static_cast<std::size_t>(wy1 - wy0), kNoHi);
  for (Integer ty = ty0; ty <= ty1; ++ty) {
    Byte* t = m_touched.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(cols);
    for (Integer tx = tx0; tx <= tx1;) {
      if (t[tx] != 0) {
        ++tx;
        continue;
      }
      // Neighbouring unreached tiles are joined, so that one blit serves them all.
      Integer te = tx;
      while (te + 1 <= tx1 && t[te + 1] == 0) ++te;
      std::fill(t + tx, t + te + 1, Byte(1));
      const TRect tile{tx * kTrackTile, ty * kTrackTile,
                       std::min((te + 1) * kTrackTile, ch->Width()),
                       std::min((ty + 1) * kTrackTile, ch->Height())};
      TPoint pos{tile.x0, tile.y0};
      sBox box = rectToBox(tile);
      // Puts the plain layer under these tiles before any colour. m_applied is still 0 there, so
      // the row loop below sees each non-zero coverage byte as a change and composes it.
      ALayer->bltTo(img, &pos, &box, 255, false);
      for (Integer y = tile.y0; y < tile.y1; ++y)
        widenSpan(m_spanLo[static_cast<std::size_t>(y - wy0)],
                  m_spanHi[static_cast<std::size_t>(y - wy0)], tile.x0, tile.x1);
      addToRect(m_trackRect, tile);
      tx = te + 1;
    }
  }

  // Rows where the coverage moved: the layer under the changed span, the colour over it.
  const Integer w = R.x1 - R.x0;
  const Cardinal op = static_cast<Cardinal>(AOpacity);
  if (op != 255) m_weights.resize(static_cast<std::size_t>(w));
  for (Integer y = R.y0; y < R.y1; ++y) {
    const Byte* c = ch->at(R.x0, y);
    Byte* a = m_applied.at(R.x0, y);
    Integer lo, hi;
    coverageChangeSpan(c, a, w, lo, hi);
    if (lo >= hi) continue;
    const Integer n = hi - lo;
    psBGRA d = img->seekPixel(R.x0 + lo, y);
    // The span already carries colour from earlier calls, so it goes back to the layer's pixels
    // first; blending on top would apply the colour twice. If R.x0 is 100 and coverage changed at
    // columns 110..120, lo is 10, hi is 20, and ten pixels from 110 are redone.
    readLayerRow(ALayer, R.x0 + lo, y, n, d);
    const Byte* wts = c + lo;
    if (op != 255) {
      for (Integer j = 0; j < n; ++j)
        m_weights[static_cast<std::size_t>(j)] = static_cast<Byte>(mul255(c[lo + j], op));
      wts = m_weights.data();
    }
    rowPut(d, AColor, wts, n);
    // Only the span is recorded, as the rest of the row is equal already. Without this the next
    // call would compose the same bytes again.
    std::memcpy(a + lo, c + lo, static_cast<std::size_t>(n));
    widenSpan(m_spanLo[static_cast<std::size_t>(y - wy0)],
              m_spanHi[static_cast<std::size_t>(y - wy0)], R.x0 + lo, R.x0 + hi);
  }
  addToRect(m_trackRect, R);
  reduceRowSpans(wy0, m_spanLo, m_spanHi);
  return true;
}

void TFlowImage::fitTouchedGrid(const TChannel* ACoverage) {
  const Integer cols = (ACoverage->Width() + kTrackTile - 1) / kTrackTile;
  const std::size_t n =
      static_cast<std::size_t>(cols) *
      static_cast<std::size_t>((ACoverage->Height() + kTrackTile - 1) / kTrackTile);
  // The column count is compared as well, because grids of 4 by 6 and 6 by 4 have the same number
  // of tiles but different rows.
  if (m_touched.size() != n || m_touchedCols != cols) {
    // A grid that changed size mid-stroke has lost what the stroke reached.
    if (!m_touched.empty()) m_touchedComplete = false;
    m_touched.assign(n, 0);
    m_touchedCols = cols;
  }
}

// Lets changes made to level 0 by other means enter the same tile grid. Tiles marked here count as
// reached, so composeCoverageChanges will not load the layer under them.
void TFlowImage::noteFlowChanged(const TRect& ARect) {
  m_loaded = nullptr;
  const TChannel* ch = getMask(0);
  if (ARect.x1 <= ARect.x0 || ARect.y1 <= ARect.y0) return;
  if (ARect.x0 < 0 || ARect.y0 < 0 || ARect.x1 > ch->Width() || ARect.y1 > ch->Height()) {
    // Tiles outside the grid cannot be marked, so the record is declared incomplete and
    // reachedRuns answers false instead of leaving something out.
    m_touchedComplete = false;
    return;
  }
  fitTouchedGrid(ch);
  for (Integer ty = ARect.y0 / kTrackTile; ty <= (ARect.y1 - 1) / kTrackTile; ++ty) {
    Byte* t =
        m_touched.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(m_touchedCols);
    std::fill(t + ARect.x0 / kTrackTile, t + (ARect.x1 - 1) / kTrackTile + 1, Byte(1));
  }
}

// False means the reached area is not known and the caller must assume all of AClip; true with no
// runs means nothing was reached. Runs join tiles along one tile row only and are cut to AClip, so
// clip 40..100 over reached tiles 1..3 gives columns 40..100, not 32..128.
bool TFlowImage::reachedRuns(const TRect& AClip, std::vector<TRect>& ARuns) const {
  ARuns.clear();
  if (!m_touchedComplete) return false;
  if (m_touched.empty() || AClip.x1 <= AClip.x0 || AClip.y1 <= AClip.y0) return true;
  // The test for an empty grid above also keeps this from dividing by zero columns.
  const Integer rows = static_cast<Integer>(m_touched.size()) / m_touchedCols;
  const Integer tx0 = std::max(AClip.x0, 0) / kTrackTile;
  const Integer tx1 = std::min((AClip.x1 - 1) / kTrackTile, m_touchedCols - 1);
  const Integer ty0 = std::max(AClip.y0, 0) / kTrackTile;
  const Integer ty1 = std::min((AClip.y1 - 1) / kTrackTile, rows - 1);
  for (Integer ty = ty0; ty <= ty1; ++ty) {
    const Byte* t =
        m_touched.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(m_touchedCols);
    for (Integer tx = tx0; tx <= tx1; ++tx) {
      if (t[tx] == 0) continue;
      Integer te = tx;
      while (te + 1 <= tx1 && t[te + 1] != 0) ++te;
      TRect r{tx * kTrackTile, ty * kTrackTile, (te + 1) * kTrackTile, (ty + 1) * kTrackTile};
      if (intersectRect(r, AClip)) ARuns.push_back(r);
      tx = te;
    }
  }
  return true;
}

void TFlowImage::endCoverageTracking() {
  if (m_trackRect.x1 > m_trackRect.x0 && m_trackRect.y1 > m_trackRect.y0 && m_applied.isEnable()) {
    // The composed coverage was written only inside the reached tiles.
    if (reachedRuns(m_trackRect, m_endRuns)) {
      for (const TRect& r : m_endRuns) {
        sBox b = rectToBox(r);
        m_applied.fillBox(&b, 0);
      }
    } else {
      sBox b = rectToBox(m_trackRect);
      m_applied.fillBox(&b, 0);
    }
  }
  // Comes after the clearing, which still reads the marks. An empty grid is an exact record again,
  // hence the true below.
  std::fill(m_touched.begin(), m_touched.end(), Byte(0));
  m_touchedComplete = true;
  m_trackRect = {};
}

// ---------------------------------------------------------------------------------------
// Write-back

void TPaper::RefreshFlow(TFlowImage* AFlow, Integer AIndex, const TRect& ARect, bool AFlowToLayer) {
  // AFlowToLayer picks the direction: flow pixels into the layer, or the layer back into the flow
  // image, as when a stroke is dropped. The image part is clipped to flow level 0, and the
  // coverage part below runs even if that clip leaves nothing.
  CLayerData* ld = getLayer(AIndex);
  if (AFlow == nullptr || ld == nullptr) return;
  TMTC* img0 = AFlow->getImage(0);
  sBox box = rectToBox(ARect);
  if (clipBoxToSize(box, {img0->Width(), img0->Height()})) {
    if (AFlowToLayer) {
      bltToLayer(AIndex, img0, box.pos(), box, 255);
      ld->Image()->shrinkMemory(false);
    } else {
      bltFromLayer(img0, AIndex, box.pos(), box, 255, false);
      AFlow->setImageType(fitActiveLayer);
    }
    FFlowImage->updateMipmap(boxToRect(box));
  }
  if (FEditMode == emLayerImage) {
    AFlow->getMask(0)->PixelFill(0);
  } else if (FEditMode == emLayerMask && ld->HasLayerMask()) {
    const TPoint mv = ld->MaskViewPos();
    // The rectangle is clipped to the paper size in coordinates relative to the mask position and
    // then moved back: with mv.x = 10 and a paper 100 wide, columns 0..200 become -10..190, then
    // 0..100, then 10..110.
    TRect r2{ARect.x0 - mv.x, ARect.y0 - mv.y, ARect.x1 - mv.x, ARect.y1 - mv.y};
    if (!clipRectToSize(r2, m_paperSize)) r2 = {};
    r2 = {r2.x0 + mv.x, r2.y0 + mv.y, r2.x1 + mv.x, r2.y1 + mv.y};
    if (AFlowToLayer) {
      sBox b2 = rectToBox(r2);
      TPoint at = b2.pos();
      ld->LayerMask()->copy(AFlow->getMask(0), &at, &b2);
      // Follows the copy, since the mask's smaller levels and preview are to show the new mask
      // pixels.
      ld->UpdateMaskMipmapCaches(b2);
      ld->UpdateMaskPreview();
    } else {
      AFlow->SetAlphaFlow(AIndex, ld->LayerMask());
    }
    AFlow->updateAlphaMipmap(r2);
  }
}

// Does the same for the whole layer. With AAlphaOnly no pixels move and AFlowToLayer has no
// effect.
void TPaper::RefreshFlow(TFlowImage* AFlow, Integer AIndex, bool AFlowToLayer, bool AAlphaOnly) {
  CLayerData* ld = getLayer(AIndex);
  if (AFlow == nullptr || ld == nullptr) return;
  if (!AAlphaOnly) {
    if (AFlowToLayer)
      bltToLayer(AIndex, AFlow->getImage(0), 0, 0, 255);
    else
      bltFromLayer(AFlow->getImage(0), AIndex, 0, 0, 255, false);
  }
  // Independent of the direction: image editing clears the coverage, while mask editing reloads it
  // from the layer's mask.
  if (FEditMode == emLayerImage)
    AFlow->getMask(0)->PixelFill(0);
  else if (FEditMode == emLayerMask && ld->HasLayerMask())
    AFlow->SetAlphaFlow(AIndex, ld->LayerMask());
  // Rebuilds the smaller levels last, from the level 0 written above; with AAlphaOnly those are
  // the coverage levels, and only for a layer that has a mask.
  if (!AAlphaOnly)
    AFlow->updateMipmap();
  else if (ld->HasLayerMask())
    AFlow->updateAlphaMipmap();
}

}  // namespace vg
