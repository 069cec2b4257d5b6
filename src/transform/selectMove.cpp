// The move of the selected area: its state, the level geometry, the final renders of a layer's
// image and layer mask and the colour of one pixel with the move applied.
#include "transform/selectMove.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/blendKernels.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "platform/platform.h"
#include "transform/selectMoveRows.h"

namespace vg {

using selmove::blendBy;
using selmove::cutBy;
using selmove::kStripRows;
using selmove::kZeroMaskBlocksMoveAfter;
using selmove::readChannelRow;
using selmove::readImageRow;
using selmove::weightBy;

namespace {

// Puts both coordinates in one word, so that a single atomic store publishes a matching pair.
// Going through uint32 stops a negative x from spreading its sign into the half of y: (-1, 2)
// becomes 0x00000002FFFFFFFF.
std::uint64_t packOffset(TPoint p) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y)) << 32);
}
TPoint unpackOffset(std::uint64_t v) {
  return {static_cast<Integer>(static_cast<std::uint32_t>(v)),
          static_cast<Integer>(static_cast<std::uint32_t>(v >> 32))};
}

// (v + h - 1) div h with the division truncating towards zero, in 64 bits.
Integer upDiv(Integer v, Integer h) {
  // With h = 4, v = 5 gives 8 / 4 = 2 and v = -5 gives -2 / 4 = 0.
  return static_cast<Integer>((static_cast<std::int64_t>(v) + h - 1) / h);
}

// The intersection of two rectangles; empty ones have x1 <= x0 or y1 <= y0.
sRect meet(const sRect& a, const sRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
bool isEmpty(const sRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }
sRect shifted(const sRect& r, Integer dx, Integer dy) {
  return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

}  // namespace

TSelectMove::TSelectMove() : TSelectMove(0x000C0000) {}
TSelectMove::TSelectMove(Cardinal AVersion) : FVersion(AVersion) {}
TSelectMove::~TSelectMove() = default;

// Takes over the selection and paper for a new move and prepares one set of working strips up
// front. The mask is kept as a plain pointer, so it must outlive its use here. Returns false when
// the strips cannot be allocated.
bool TSelectMove::setParam(const CMaskData* ASrcMask, sSize APaperSize, bool ACopy) {
  FSrcSelect = ASrcMask;
  FSrcSelectPos = ASrcMask != nullptr ? ASrcMask->viewPos() : TPoint{};
  FFirstRect = {};
  // A failed query may have touched the rectangle, so it is cleared again; an empty one turns off
  // both the cut and the paste.
  if (ASrcMask == nullptr || !ASrcMask->getMaskEnbRect(&FFirstRect)) FFirstRect = {};
  FPaperSize = APaperSize;
  FCopySrc = ACopy;
  dropKeptViews();
  const std::lock_guard<std::mutex> lock(FStripsLock);
  ++FParamCount;
  // Spare sets were sized for the previous paper width and cannot serve the new one.
  FSpareStrips.clear();
  // At least 1, because a width of 0 is the mark of a failed allocation that makes takeStrips
  // return null.
  FStripWidth = std::max(APaperSize.x, 1);
  try {
    FSpareStrips.push_back(std::make_unique<SViewStrips>(FStripWidth));
  } catch (const std::bad_alloc&) {
    FSpareStrips.clear();
    FStripWidth = 0;
    return false;
  }
  return true;
}

// Each buffer holds kStripRows rows of the given width, except weights, which holds a single row.
// The product is formed in size_t so that it does not overflow an Integer.
TSelectMove::SViewStrips::SViewStrips(Integer AWidth) {
  const std::size_t w = static_cast<std::size_t>(AWidth);
  const std::size_t strip = w * static_cast<std::size_t>(kStripRows);
  pixels.resize(strip);
  moved.resize(strip);
  for (auto* v : {&mask, &selFirst, &selMoved, &values, &skip}) v->resize(strip);
  weights.resize(w);
}

// Hands a working set to the caller, who owns it until giveBackStrips. A spare set is reused
// before a new one is made; null means that setParam failed or memory ran out, and the caller has
// to cope with it.
std::unique_ptr<TSelectMove::SViewStrips> TSelectMove::takeStrips() {
  {
    const std::lock_guard<std::mutex> lock(FStripsLock);
    if (FStripWidth == 0) return nullptr;
    if (!FSpareStrips.empty()) {
      std::unique_ptr<SViewStrips> s = std::move(FSpareStrips.back());
      FSpareStrips.pop_back();
      return s;
    }
  }
  try {
    return std::make_unique<SViewStrips>(FStripWidth);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Returns a set to the spares for the next takeStrips. Failing to grow the list is not an error
// for the caller, so the exception ends here.
void TSelectMove::giveBackStrips(std::unique_ptr<SViewStrips> AStrips) {
  const std::lock_guard<std::mutex> lock(FStripsLock);
  try {
    FSpareStrips.push_back(std::move(AStrips));
  } catch (const std::bad_alloc&) {
    // The set is freed instead: the next render makes another.
  }
}

// Shows a move still in progress: the arguments are measured from the settled offset, not from the
// last call. With a sum of 10, calls with 3 and then 5 publish 13 and then 15.
void TSelectMove::moveOffset(Integer AX, Integer AY) {
  FEffective.store(packOffset({FSumOffset.x + AX, FSumOffset.y + AY}), std::memory_order_release);
}

// Settles a move by adding it to the sum. Afterwards the published offset equals the sum, so
// moveOffsetInProgress returns zero.
void TSelectMove::addOffset(Integer AX, Integer AY) {
  dropKeptViews();
  FSumOffset.x += AX;
  FSumOffset.y += AY;
  FEffective.store(packOffset(FSumOffset), std::memory_order_release);
}

TPoint TSelectMove::effectiveOffset() const {
  // The acquire pairs with the release stores in moveOffset and addOffset.
  return unpackOffset(FEffective.load(std::memory_order_acquire));
}

TPoint TSelectMove::moveOffsetInProgress() const {
  const TPoint e = effectiveOffset();
  return {e.x - FSumOffset.x, e.y - FSumOffset.y};
}

SMoveLevel TSelectMove::levelGeometry(Integer AImageIndex) const {
  SMoveLevel g;
  g.level = std::clamp(AImageIndex, 0, kLayerMipmapLevels - 1);
  const Integer h = Integer{1} << g.level;
  // The offset is loaded once, so offset and moved in the result agree even if the move goes on
  // meanwhile.
  const TPoint e = effectiveOffset();
  g.selPos = {upDiv(FSrcSelectPos.x, h), upDiv(FSrcSelectPos.y, h)};
  g.offset = {upDiv(e.x, h), upDiv(e.y, h)};
  g.paper = {upDiv(FPaperSize.x, h), upDiv(FPaperSize.y, h)};
  // The start rounds down and the end rounds up, so the reduced rectangle still covers every
  // selected pixel: 5 to 9 at level 2 becomes 1 to 3.
  g.first = {FFirstRect.x0 / h, FFirstRect.y0 / h, upDiv(FFirstRect.x1, h),
             upDiv(FFirstRect.y1, h)};
  g.moved = shifted(g.first, g.offset.x, g.offset.y);
  return g;
}

const CBlockVCH* TSelectMove::selectionLevel(Integer AImageIndex) const {
  return FSrcSelect != nullptr ? FSrcSelect->getMaskImage(AImageIndex) : nullptr;
}

// Selection strength at a paper position of the level; selPos turns it into mask coordinates.
// Anywhere the mask has no pixel counts as not selected.
Byte TSelectMove::selectionAt(const SMoveLevel& AGeo, Integer AX, Integer AY) const {
  const CBlockVCH* sel = selectionLevel(AGeo.level);
  if (sel == nullptr) return 0;
  const Integer mx = AX + AGeo.selPos.x, my = AY + AGeo.selPos.y;
  if (mx < 0 || my < 0 || mx >= sel->Width() || my >= sel->Height()) return 0;
  return static_cast<Byte>(sel->getColor(mx, my));
}

// Renders in three steps: copy the layer, cut the selection out of the copy, then composite the
// selected pixels at their offset. The paste reads the layer's own image and not the destination,
// so the cut cannot spoil it.
void TSelectMove::CopyMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, const sBox& ADstBox,
                                Integer AShiftX, Integer AShiftY, Integer AImageIndex) {
  if (ADstImage == nullptr || ASrcLayer == nullptr) return;
  const CBlockVMTC* img = ASrcLayer->Images(AImageIndex);
  if (img == nullptr) return;
  const sRect box = meet(boxToRect(ADstBox), {0, 0, ADstImage->Width(), ADstImage->Height()});
  if (isEmpty(box)) return;
  const SMoveLevel g = levelGeometry(AImageIndex);
  const CBlockVCH* sel = selectionLevel(g.level);
  const TPoint org = ASrcLayer->GetMipmapOriginPos(g.level);
  // The layer as it is.
  TPoint dpos{box.x0, box.y0};
  // Paper position is destination plus shift, and adding the layer origin gives the position in
  // its image.
  sBox sbox{box.x0 + AShiftX + org.x, box.y0 + AShiftY + org.y, box.x1 - box.x0, box.y1 - box.y0};
  img->CopyToEx(ADstImage, &dpos, &sbox);
  // Sized for the whole box; the cut and paste rectangles lie within it, so one buffer serves
  // both.
  std::vector<Byte> selRow(static_cast<std::size_t>(box.x1 - box.x0));
  // The selected part cut out.
  const sRect cut = meet(box, shifted(g.first, -AShiftX, -AShiftY));
  // When copying, the original stays in place and only the paste is done.
  if (!FCopySrc && !isEmpty(cut)) {
    const Integer w = cut.x1 - cut.x0;
    for (Integer y = cut.y0; y < cut.y1; ++y) {
      readChannelRow(sel, cut.x0 + AShiftX + g.selPos.x, y + AShiftY + g.selPos.y, w, 0,
                     selRow.data());
      psBGRA d = ADstImage->seekPixel(cut.x0, y);
      for (Integer i = 0; i < w; ++i)
        if (selRow[std::size_t(i)] != 0) d[i].a = Byte(cutBy(d[i].a, selRow[std::size_t(i)]));
    }
  }
  // The moved part composited at its new place.
  const sRect paste = meet(box, shifted(g.moved, -AShiftX, -AShiftY));
  if (isEmpty(paste)) return;
  const Integer w = paste.x1 - paste.x0;
  std::vector<Cardinal> srcRow(static_cast<std::size_t>(w));
  for (Integer y = paste.y0; y < paste.y1; ++y) {
    // Paper position of the source: destination + shift - offset.
    const Integer px = paste.x0 + AShiftX - g.offset.x, py = y + AShiftY - g.offset.y;
    readChannelRow(sel, px + g.selPos.x, py + g.selPos.y, w, 0, selRow.data());
    readImageRow(img, px + org.x, py + org.y, w, 0, srcRow.data());
    psBGRA d = ADstImage->seekPixel(paste.x0, y);
    for (Integer i = 0; i < w; ++i) {
      const Cardinal c = srcRow[std::size_t(i)];
      // Joins the pixel's own alpha with the selection strength, so partly selected edges
      // composite softly.
      const Cardinal wt = weightBy(c >> 24, selRow[std::size_t(i)]);
      if (wt != 0) mixPixelStd(&d[i], c, wt);
    }
  }
}

// Follows the same copy, cut and paste steps as CopyMoveImage, but on the layer mask's single
// channel, with the mask's own origin in place of the image's.
void TSelectMove::CopyMoveMask(TChannel* ADstMask, const CLayerData* ASrcLayer, const sBox& ADstBox,
                               Integer AShiftX, Integer AShiftY, Byte, Integer AImageIndex) {
  if (ADstMask == nullptr || ASrcLayer == nullptr || !ASrcLayer->HasLayerMask()) return;
  const CBlockVCH* mk = ASrcLayer->LayerMasks(AImageIndex);
  if (mk == nullptr) return;
  const sRect box = meet(boxToRect(ADstBox), {0, 0, ADstMask->Width(), ADstMask->Height()});
  if (isEmpty(box)) return;
  const SMoveLevel g = levelGeometry(AImageIndex);
  const CBlockVCH* sel = selectionLevel(g.level);
  const TPoint org{ASrcLayer->GetMaskMipmapOriginX(g.level),
                   ASrcLayer->GetMaskMipmapOriginY(g.level)};
  // The mask as it is, where it has an image.
  const sRect inMask =
      meet(box, {-(AShiftX + org.x), -(AShiftY + org.y), mk->Width() - (AShiftX + org.x),
                 mk->Height() - (AShiftY + org.y)});
  if (!isEmpty(inMask))
    for (Integer y = inMask.y0; y < inMask.y1; ++y)
      readChannelRow(mk, inMask.x0 + AShiftX + org.x, y + AShiftY + org.y, inMask.x1 - inMask.x0, 0,
                     ADstMask->at(inMask.x0, y));
  std::vector<Byte> selRow(static_cast<std::size_t>(box.x1 - box.x0));
  const sRect cut = meet(box, shifted(g.first, -AShiftX, -AShiftY));
  if (!FCopySrc && !isEmpty(cut)) {
    const Integer w = cut.x1 - cut.x0;
    for (Integer y = cut.y0; y < cut.y1; ++y) {
      readChannelRow(sel, cut.x0 + AShiftX + g.selPos.x, y + AShiftY + g.selPos.y, w, 0,
                     selRow.data());
      PByte d = ADstMask->at(cut.x0, y);
      for (Integer i = 0; i < w; ++i)
        if (selRow[std::size_t(i)] != 0) d[i] = Byte(cutBy(d[i], selRow[std::size_t(i)]));
    }
  }
  const sRect paste = meet(box, shifted(g.moved, -AShiftX, -AShiftY));
  if (isEmpty(paste)) return;
  const Integer w = paste.x1 - paste.x0;
  std::vector<Byte> srcRow(static_cast<std::size_t>(w)), skip(static_cast<std::size_t>(w));
  // Up to and including this version, readRow is asked to fill in skip marks, and a marked pixel
  // keeps its destination value below. The skip buffer starts zeroed.
  const bool skipZero = FVersion <= kZeroMaskBlocksMoveAfter;
  for (Integer y = paste.y0; y < paste.y1; ++y) {
    const Integer px = paste.x0 + AShiftX - g.offset.x, py = y + AShiftY - g.offset.y;
    readChannelRow(sel, px + g.selPos.x, py + g.selPos.y, w, 0, selRow.data());
    selmove::readRow<CBlockVCH, Byte>(mk, px + org.x, py + org.y, w, 0, srcRow.data(), skipZero,
                                      skip.data());
    PByte d = ADstMask->at(paste.x0, y);
    for (Integer i = 0; i < w; ++i) {
      const Cardinal c = selRow[std::size_t(i)];
      // Blends towards the moved mask value by the selection strength, so full and partial
      // selection share one path.
      if (c != 0 && skip[std::size_t(i)] == 0) d[i] = blendBy(d[i], srcRow[std::size_t(i)], c);
    }
  }
}

// Gives for one pixel what CopyMoveImage does for a box: cut first, then composite. The position
// is in paper coordinates of the level, and a missing layer or image gives 0.
Cardinal TSelectMove::GetColor(const CLayerData* ASrcLayer, Integer AX, Integer AY,
                               Integer AImageIndex) {
  if (ASrcLayer == nullptr) return 0;
  const CBlockVMTC* img = ASrcLayer->Images(AImageIndex);
  if (img == nullptr) return 0;
  const SMoveLevel g = levelGeometry(AImageIndex);
  const TPoint org = ASrcLayer->GetMipmapOriginPos(g.level);
  sBGRA c;
  c.setWord(img->getColor(AX + org.x, AY + org.y));
  const auto inside = [](const sRect& r, Integer x, Integer y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
  };
  // The cut comes before the paste because the rectangles may overlap, and the moved pixel must
  // land on what the cut leaves.
  if (inside(g.first, AX, AY) && !FCopySrc) c.a = Byte(cutBy(c.a, selectionAt(g, AX, AY)));
  if (inside(g.moved, AX, AY)) {
    const Integer sx = AX - g.offset.x, sy = AY - g.offset.y;
    // Read afresh from the layer, so the cut applied to c has no effect on the moved pixel.
    const Cardinal d = img->getColor(sx + org.x, sy + org.y);
    mixPixelStd(&c, d, weightBy(d >> 24, selectionAt(g, sx, sy)));
  }
  return c.word();
}

void installSelectMoveFactory() {
  // Changes one entry in a copy of the current hooks and installs the whole set again, so the
  // other hooks stay as they were.
  platform::Hooks h = platform::hooks();
  h.createSelectMove = [](Cardinal AVersion) -> std::unique_ptr<ISelectMove> {
    return std::make_unique<TSelectMove>(AVersion);
  };
  platform::installHooks(h);
}

}  // namespace vg
