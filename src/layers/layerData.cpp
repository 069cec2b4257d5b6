// CLayerData: construction, attributes, previews, pixels, mask and tone reads, own undo.
// The mipmap upkeep and the bounds searches are in layerMipmap.cpp.
#include "layers/layerData.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <utility>

#include "core/randomPut.h"
#include "core/tone.h"
#include "layers/fontList.h"
#include "platform/platform.h"

namespace vg {

namespace {

// Process-wide identity counter: the first layer gets 0.
std::atomic<Integer> g_nextUniqueID{0};

// The count goes through an unsigned 64-bit type before narrowing, so Cardinal simply keeps the
// low bits. The clock never runs backwards, but the narrowed value can wrap.
Cardinal steadyClockMs() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<Cardinal>(static_cast<std::uint64_t>(ms.count()));
}

// dst becomes a copy of src's list, or nothing: never src's own list, never a stale one.
void copyTextList(std::shared_ptr<TFontList>& dst, const std::shared_ptr<TFontList>& src) {
  // The null test comes first, because the second operand dereferences src. A failed copy also
  // ends in reset, so dst can't keep half a list.
  if (src == nullptr || !copyFontList(dst, *src)) dst.reset();
}

// The level whose paper width first fits into previewWidth: 0..3, else 4.
Integer previewLevel(Integer paperWidth, Integer previewWidth) {
  // Each try divides the width by 2^k, rounding up. Paper 1000 wide and a preview 200 wide give
  // 1000, 500, 250, then 125, so the result is 3.
  for (Integer k = 0; k < 4; ++k)
    if (((paperWidth + (Integer{1} << k) - 1) >> k) <= previewWidth) return k;
  // Nothing checks that level 4 fits: it is the last resort for very wide paper, and callers must
  // still limit the index to the levels they hold.
  return 4;
}

// Rounds up so that a partly covered last pixel still counts: 5 pixels at level 1 give (5 + 1) >>
// 1 = 3.
Integer levelExtent(Integer v, Integer k) { return (v + (Integer{1} << k) - 1) >> k; }

}  // namespace

// A platform hook, when set, replaces the steady clock, so the dither seed of new layers can be
// controlled from outside.
Cardinal layerDitherClock() {
  const auto clock = platform::hooks().layerDitherClock;
  return clock != nullptr ? clock() : steadyClockMs();
}

// Unlike copyTextList, this tells the caller whether the copy worked. On false dst is empty,
// whatever it held before.
bool cloneTextList(std::shared_ptr<TFontList>& dst, const TFontList& src) {
  if (copyFontList(dst, src)) return true;
  dst.reset();
  return false;
}

// ---------------------------------------------------------------------------------------
// Construction and rebuilding

CLayerData::CLayerData(Integer idx, bool undo) {
  index = idx;
  // The atomic increment gives layers built on different threads different numbers. A copy or a
  // resized layer gets its own number too, since copyAttr leaves uniqueID alone.
  uniqueID = g_nextUniqueID.fetch_add(1);
  setVisible(false);
  setMaskProtected(false);
  FOpacity = 255;
  setMode(LM_MUL);
  groupLevel = 0;
  FDitherEnable = false;
  FDither = 255;
  // The dither generator is seeded from the clock here. copyAttr later overwrites it with the
  // source's generator, so a copied layer dithers with the source's sequence.
  setDitherState(layerDitherClock());
  initTextParam(false);
  // Without this the manager stays null, and the undo methods below then answer false or 0. copy()
  // can still create one later.
  if (undo) undoMngr = createUndoMngr(kLayerUndoSteps, kLayerUndoSteps);
}

CLayerData::~CLayerData() {
  destroyLayer();
  undoMngr.reset();
  // The partner's pointer is cleared only if it points back here. A partner already paired with
  // another layer keeps that pairing.
  if ((FLayerType == ltSetBegin || FLayerType == ltSetEnd) && FLayerSetPair != nullptr &&
      FLayerSetPair->FLayerSetPair == this)
    FLayerSetPair->FLayerSetPair = nullptr;
}

// Rebuilds the layer from nothing: old pixels, mask, tone, text and undo history go first, even if
// the new images then can't be made. After a false return FImages is empty and imageTC is null.
bool CLayerData::createLayer(Integer AWidth, Integer AHeight, Integer AMaxPreviewSize,
                             TLayerMode ABlendMode, eLayerType ALayerType) {
  destroyLayer();
  try {
    auto level0 = std::make_unique<CBlockVMTC>(AWidth, AHeight, kLayerBlockUnit);
    if (!level0->isEnable()) return false;
    // The view size must be set before resizePreview, which takes the preview's proportions from
    // it.
    FViewPos = {0, 0};
    FViewSize = {AWidth, AHeight};
    setVisible(true);
    setMaskProtected(false);
    FOpacity = 255;
    setMode(ABlendMode);
    level0->FillAll(getModeFillColor(mode()));
    previewTC = std::make_unique<TMTC>();
    FTonePreview = std::make_unique<TMTC>();
    // This only sizes the tone preview. destroyLayer has dropped FTone, so the drawing waits for
    // makeDefaultTone at the end.
    resizePreview(AMaxPreviewSize, AMaxPreviewSize);
    // The type is assigned directly, without setLayerType and its side effects. Text images are
    // therefore made explicitly below, for every layer type.
    FLayerType = ALayerType;
    FTextImages.reset();
    makeTextImages();
    FClipped = false;
    // Every level keeps level 0's block grid: block (bx, by) covers the same 32 x 32 paper area.
    const sSize blocks = level0->repSize;
    FImages.clear();
    FImages.push_back(std::move(level0));
    // Sizes are whole blocks, not halved pixel widths. With 4 blocks across at level 0, level 1 is
    // 4 * 16 = 64 wide and level 2 is 4 * 8 = 32 wide.
    for (Integer k = 1; k < kLayerMipmapLevels; ++k) {
      const Integer edge = kLayerBlockUnit >> k;
      auto lv = std::make_unique<CBlockVMTC>(blocks.x * edge, blocks.y * edge, edge);
      if (!lv->isEnable()) {
        // imageTC is still null from destroyLayer at this point, so clearing the list leaves no
        // dangling pointer.
        FImages.clear();
        return false;
      }
      FImages.push_back(std::move(lv));
    }
    // imageTC doesn't own anything; it points into FImages[0]. Code that replaces or clears level
    // 0 must update it at the same time.
    imageTC = FImages[0].get();
    FLayerMask.Masks.reset();
    FLayerMask.Preview.reset();
    FLayerMask.Link = false;
    FLayerMask.DefaultValue = 0;
    makeDefaultTone();
    return true;
  } catch (...) {
    // A failed allocation is reported as false like the other failures. Images and pointer are
    // cleared together, because the exception may come after imageTC was set.
    FImages.clear();
    imageTC = nullptr;
    return false;
  }
}

// Builds a layer of the source's size first, because copy() needs a full set of levels to copy
// into. The source's longer preview side serves as the limit for both directions, and a source
// without an image counts as 0 x 0.
bool CLayerData::createLayer(CLayerData* ld) {
  const TMTC* pv = ld->Preview();
  const Integer maxPreview = pv != nullptr ? std::max(pv->Width(), pv->Height()) : 0;
  const Integer w = ld->imageTC != nullptr ? ld->imageTC->Width() : 0;
  const Integer h = ld->imageTC != nullptr ? ld->imageTC->Height() : 0;
  const bool res = createLayer(w, h, maxPreview, ld->mode(), ld->LayerType());
  if (res) copy(ld);
  return res;
}

// The undo manager itself survives with an empty history, so the layer can be filled again. Hiding
// goes through setVisible and therefore also hides a set partner.
void CLayerData::destroyLayer() {
  setVisible(false);
  FImages.clear();
  imageTC = nullptr;
  previewTC.reset();
  FLayerMask.Masks.reset();
  FLayerMask.Preview.reset();
  FTone.reset();
  FTonePreview.reset();
  initTextParam(false);
  disposeUndo();
}

// Takes over settings, tone and text list but no pixels and no mask levels. Most fields are
// written directly, so a set partner doesn't follow them; visibility goes through setVisible and
// does reach the partner.
void CLayerData::copyAttr(CLayerData* src, bool ACopyTextData) {
  title = src->title;
  setVisible(src->FVisible);
  FOpacity = src->FOpacity;
  FLockTransparent = src->FLockTransparent;
  FLockEdit = src->FLockEdit;
  FLayerParam = src->FLayerParam;
  groupLevel = src->groupLevel;
  FDither = src->FDither;
  FDitherEnable = src->FDitherEnable;
  dizRand = src->dizRand;
  FClipped = src->FClipped;
  linkIndex = src->linkIndex;
  FTextDstPos = src->FTextDstPos;
  FTextBox = src->FTextBox;
  FLayerType = src->FLayerType;
  FIsExpand = src->FIsExpand;
  // With src equal to this layer, copying would read from the list it is writing to. For other
  // types, or without ACopyTextData, the present list stays.
  if (FLayerType == ltText && ACopyTextData && src != this) copyTextList(FTextList, src->FTextList);
  FSheetColor = src->FSheetColor;
  // These getters go through maskOwner, so for a set-begin source the values come from its partner
  // and are stored in this layer's own fields.
  FLayerMask.ViewPos = src->MaskViewPos();
  FLayerMask.Link = src->LinkMask();
  FLayerMask.DefaultValue = src->DefaultMaskValue();
  FLayerMask.Enabled = src->FLayerMask.Enabled;
  FEffectTone = src->EffectTone();
  // A source without a tone leaves the present one in place. In both branches the new tone is
  // complete before it replaces FTone, so the source stays readable even when src is this layer.
  if (const CPat8* tone = src->Tone(); tone != nullptr) {
    // A generated tone is built again from its attributes, while any other pattern is constructed
    // straight from the source pattern.
    if (const auto* t = dynamic_cast<const CPat8Tone*>(tone); t != nullptr) {
      auto c = std::make_unique<CPat8Tone>(t);
      c->build(&t->toneAttr, nullptr, true, nullptr);
      FTone = std::move(c);
    } else {
      FTone = std::make_unique<CPat8>(tone);
    }
  }
  if (FTonePreview != nullptr && src->FTonePreview != nullptr) {
    FTonePreview->Resize(src->FTonePreview->Width(), src->FTonePreview->Height());
    DrawTonePreview();
  }
}

// The caller must make sure that src has mask levels, since the list is dereferenced at once. The
// copy grows in a local list, so when one level fails this layer's mask and mask preview stay as
// they were.
bool CLayerData::copyMaskLevels(const CLayerData* src) {
  const TBlockVCHList& from = *src->FLayerMask.Masks;
  auto list = std::make_unique<TBlockVCHList>();
  for (const auto& lv : from) {
    auto m = std::make_unique<CBlockVCH>(lv->Width(), lv->Height(), lv->BLOCK_UNIT, 0);
    if (!m->isEnable()) return false;
    m->copyArea(lv.get(), 0, 0, false);
    list->push_back(std::move(m));
  }
  FLayerMask.Masks = std::move(list);
  FLayerMask.Preview = src->FLayerMask.Preview != nullptr
                           ? std::make_unique<TMTC>(src->FLayerMask.Preview.get())
                           : nullptr;
  return true;
}

// Attributes come first because the switch below works on the type just taken over. A raster
// failure returns at once, before previews, mask and undo, whereas a text or mask failure only
// turns the result false and the rest is still copied.
bool CLayerData::copy(CLayerData* src) {
  copyAttr(src, true);
  FViewPos = src->FViewPos;
  FViewSize = src->FViewSize;
  bool res = true;
  switch (FLayerType) {
    case ltRaster:
      if (FImages.size() < static_cast<std::size_t>(kLayerMipmapLevels) ||
          src->FImages.size() < static_cast<std::size_t>(kLayerMipmapLevels))
        return false;
      // Levels are copied one to one instead of being reduced again from level 0, so both layers
      // need the full number of them.
      for (Integer k = 0; k < kLayerMipmapLevels; ++k)
        if (!FImages[k]->simpleCopy(src->FImages[k].get())) return false;
      break;
    case ltText:
      // The type came over without its side effects: an entry that was not a text layer may
      // have no text images to take the copy.
      if (!copyTextImagesFrom(src)) res = false;
      break;
    default:
      break;
  }
  if (previewTC != nullptr && src->previewTC != nullptr)
    src->previewTC->bltEx(previewTC.get(), 0, 0, 255);
  FLayerMask.ViewPos = src->MaskViewPos();
  FLayerMask.Link = src->LinkMask();
  FLayerMask.DefaultValue = src->DefaultMaskValue();
  FLayerMask.Enabled = src->FLayerMask.Enabled;
  // A set-begin layer reads its mask through its partner, so its own mask field is not copied.
  if (src->FLayerType != ltSetBegin && src->FLayerMask.Masks != nullptr) {
    if (!copyMaskLevels(src)) res = false;
  }
  // The history comes along even if this layer was built without undo. A source without a manager
  // leaves this layer's history untouched.
  if (src->undoMngr != nullptr) {
    if (undoMngr == nullptr) undoMngr = createUndoMngr(kLayerUndoSteps, kLayerUndoSteps);
    if (undoMngr != nullptr) undoMngr->copy(src->undoMngr.get());
  }
  return res;
}

// Returns a new raster layer with the same index and the pixels moved by pos, or null on failure.
// This layer isn't changed.
std::unique_ptr<CLayerData> CLayerData::createResizeLayer(const sSize* size, const TPoint* pos) {
  try {
    auto ld = std::make_unique<CLayerData>(index, hasUndo());
    const Integer maxPreview =
        previewTC != nullptr ? std::max(previewTC->Width(), previewTC->Height()) : 0;
    if (!ld->createLayer(size->x, size->y, maxPreview, mode(), ltRaster)) return nullptr;
    // The view moves by the same amount as the pixels, so the picture stays put on the paper. With
    // pos.x = 32 and a view at 0, pixel 5 lands at 37 and shows at 37 - 32 = 5.
    ld->FViewPos = {pos->x + FViewPos.x, pos->y + FViewPos.y};
    ld->FViewSize = FViewSize;
    if (imageTC != nullptr) {
      TPoint p = *pos;
      sBox b = sizeToBox(imageTC->imageSize);
      // Pixels go into level 0 only; the smaller levels and the preview stay as createLayer left
      // them.
      ld->imageTC->copyArea(imageTC, &p, &b);
    }
    return ld;
  } catch (...) {
    return nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Geometry

void CLayerData::getLayerRect(psRect r) const {
  // The result is in view coordinates. A 100 x 80 image with the view at (10, 5) gives {-10, -5,
  // 90, 75}; without an image the rectangle is empty.
  const Integer w = imageTC != nullptr ? imageTC->Width() : 0;
  const Integer h = imageTC != nullptr ? imageTC->Height() : 0;
  *r = {-FViewPos.x, -FViewPos.y, w - FViewPos.x, h - FViewPos.y};
}

namespace {

// 0 <= v <= upper; with correct, v := min(max(v, 0), upper) (a negative upper wins).
bool checkCoord(Integer& v, Integer upper, bool correct) {
  // The answer describes the value before correction: -3 with an upper limit of 10 returns false
  // although v then becomes 0.
  const bool ok = v >= 0 && v <= upper;
  if (correct) v = std::min(std::max(v, 0), upper);
  return ok;
}

}  // namespace

// The view window has to lie inside the image: 120 pixels of image and 100 of view allow positions
// 0 to 20. Both axes are computed before they are combined, so a bad x can't keep y from being
// corrected.
bool CLayerData::checkViewPos(bool correct) {
  const Integer w = imageTC != nullptr ? imageTC->Width() : 0;
  const Integer h = imageTC != nullptr ? imageTC->Height() : 0;
  const bool okX = checkCoord(FViewPos.x, w - FViewSize.x, correct);
  const bool okY = checkCoord(FViewPos.y, h - FViewSize.y, correct);
  return okX && okY;
}

// Moving the picture right means moving the view left, hence the subtraction: a view at 0 moved by
// 10 becomes -10, and the layer then starts at paper x 10. The mask follows only if it is linked.
bool CLayerData::moveParallel(const TPoint* ofs) {
  FViewPos.x -= ofs->x;
  FViewPos.y -= ofs->y;
  updatePreview();
  if (FLayerMask.Masks != nullptr && LinkMask()) {
    FLayerMask.ViewPos.x -= ofs->x;
    FLayerMask.ViewPos.y -= ofs->y;
    UpdateMaskPreview();
  }
  // Nothing is corrected here. False merely tells the caller that the view now reaches beyond the
  // image or the mask.
  const bool a = checkViewPos(false);
  const bool b = checkMaskViewPos(false);
  return a && b;
}

// Tells whether the image or the mask is larger than the view, that is, whether there can be
// pixels outside the paper. One longer side is enough.
bool CLayerData::hasExtendSize() const {
  if (imageTC != nullptr && (imageTC->Width() > FViewSize.x || imageTC->Height() > FViewSize.y))
    return true;
  if (FLayerType != ltSetBegin && FLayerMask.Masks != nullptr && !FLayerMask.Masks->empty()) {
    const CBlockVCH* m = (*FLayerMask.Masks)[0].get();
    if (m->Width() > FViewSize.x || m->Height() > FViewSize.y) return true;
  }
  return false;
}

void CLayerData::Resize(Integer AWidth, Integer AHeight) {
  Integer w = AWidth, h = AHeight;
  for (std::size_t k = 0; k < FImages.size(); ++k) {
    if (k > 0) {
      // Each level halves the one before, rounding up: 101, 51, 26, 13. createLayer uses whole
      // blocks instead, so level sizes can differ between the two.
      w = (w + 1) >> 1;
      h = (h + 1) >> 1;
    }
    FImages[k]->Resize(w, h);
  }
}

// Takes ownership of tc, which must not be null, and hands the old level 0 to the caller, or null
// if there was none. The smaller levels are only resized or added; their pixels aren't reduced
// from the new image here.
std::unique_ptr<CBlockVMTC> CLayerData::replaceImage(std::unique_ptr<CBlockVMTC> tc) {
  std::unique_ptr<CBlockVMTC> old;
  if (FImages.empty()) {
    FImages.push_back(std::move(tc));
  } else {
    old = std::move(FImages[0]);
    FImages[0] = std::move(tc);
  }
  imageTC = FImages[0].get();
  Integer w = imageTC->Width(), h = imageTC->Height();
  for (Integer k = 1; k < kLayerMipmapLevels; ++k) {
    w = (w + 1) >> 1;
    h = (h + 1) >> 1;
    if (static_cast<std::size_t>(k) < FImages.size())
      FImages[k]->Resize(w, h);
    else
      FImages.push_back(std::make_unique<CBlockVMTC>(w, h, kLayerBlockUnit >> k));
  }
  return old;
}

// Hands back the whole old set of levels, so a caller can keep it and put it back. tc must not be
// null.
TBlockVMTCList CLayerData::replaceImageAndLevels(std::unique_ptr<CBlockVMTC> tc) {
  TBlockVMTCList fresh;
  Integer w = tc->Width(), h = tc->Height();
  fresh.push_back(std::move(tc));
  for (Integer k = 1; k < kLayerMipmapLevels; ++k) {
    w = (w + 1) >> 1;
    h = (h + 1) >> 1;
    fresh.push_back(std::make_unique<CBlockVMTC>(w, h, kLayerBlockUnit >> k));
  }
  // The swap comes after all allocations. If one of them throws, the layer still has its old
  // levels and a matching imageTC.
  std::swap(FImages, fresh);
  imageTC = FImages[0].get();
  return fresh;
}

Integer CLayerData::GetMipmapOriginX(Integer AMipmapIndex) const {
  // A text layer is placed by its text box, other layers by the view position. The sign flips
  // because a box at paper x 40 corresponds to a view at -40.
  return mipmapOrigin(FLayerType == ltText ? -FTextBox.x : FViewPos.x, AMipmapIndex);
}

Integer CLayerData::GetMipmapOriginY(Integer AMipmapIndex) const {
  return mipmapOrigin(FLayerType == ltText ? -FTextBox.y : FViewPos.y, AMipmapIndex);
}

TPoint CLayerData::GetMipmapOriginPos(Integer AMipmapIndex) const {
  return {GetMipmapOriginX(AMipmapIndex), GetMipmapOriginY(AMipmapIndex)};
}

// ---------------------------------------------------------------------------------------
// Previews

bool CLayerData::resizePreview(Integer w, Integer h) {
  // Products in 64 bits; an empty paper divides by 1 instead of 0 (its side then becomes 1).
  const std::int64_t vx = FViewSize.x, vy = FViewSize.y;
  Integer pw, ph;
  // The longer paper side takes the full limit and the other follows in proportion: 2000 x 1000
  // within 200 x 200 becomes 200 x 100. Square paper takes the second branch.
  if (FViewSize.x > FViewSize.y) {
    pw = w;
    ph = static_cast<Integer>(vy * w / std::max<std::int64_t>(vx, 1));
  } else {
    ph = h;
    pw = static_cast<Integer>(vx * h / std::max<std::int64_t>(vy, 1));
  }
  // Very narrow paper would round to 0: 4000 x 10 at 200 gives 10 * 200 / 4000 = 0, which is
  // raised to 1.
  pw = std::max(pw, 1);
  ph = std::max(ph, 1);
  bool res = true;
  if (previewTC == nullptr) previewTC = std::make_unique<TMTC>();
  // The preview comes out clear white, not redrawn. Call updatePreview afterwards to show the
  // image; mask and tone previews are redrawn here.
  if (previewTC->Resize(pw, ph))
    previewTC->fillAll(0x00FFFFFFu);
  else
    res = false;
  if (FLayerType != ltSetBegin && FLayerMask.Masks != nullptr) {
    if (FLayerMask.Preview == nullptr) FLayerMask.Preview = std::make_unique<TMTC>();
    if (FLayerMask.Preview->Resize(pw, ph))
      UpdateMaskPreview();
    else
      res = false;
  }
  if (FTonePreview != nullptr) {
    // The tone preview is a square of the longer limit and ignores the paper's proportions.
    const Integer s = std::max(w, h);
    if (FTonePreview->Resize(s, s))
      DrawTonePreview();
    else
      res = false;
  }
  return res;
}

void CLayerData::initPreview(bool tp) {
  if (previewTC == nullptr) return;
  // Only the colour part comes from the mode; tp alone decides between fully transparent and
  // opaque.
  const Cardinal col = (getModeFillColor(mode()) & 0x00FFFFFFu) | (tp ? 0u : 0xFF000000u);
  previewTC->fillAll(col);
}

void CLayerData::updatePreview() {
  if (previewTC == nullptr || !previewTC->isEnable() || FImages.empty()) return;
  // Starting from a level already close to the preview's size leaves less to reduce than starting
  // from level 0. Origin and extent must be given in that same level's pixels.
  const Integer k = previewLevel(FViewSize.x, previewTC->Width());
  const CBlockVMTC* lv = Images(k);
  lv->FilterSmallenPart(previewTC.get(), 0, 0, previewTC->Width(), previewTC->Height(),
                        GetMipmapOriginX(k), GetMipmapOriginY(k), levelExtent(FViewSize.x, k),
                        levelExtent(FViewSize.y, k));
}

void CLayerData::UpdateMaskPreview() {
  if (FLayerType == ltSetBegin) return;
  TMTC* pv = FLayerMask.Preview.get();
  if (FLayerMask.Masks == nullptr || FLayerMask.Masks->empty() || pv == nullptr || !pv->isEnable())
    return;
  const Integer k = previewLevel(FViewSize.x, pv->Width());
  const Integer last = static_cast<Integer>(FLayerMask.Masks->size()) - 1;
  // A mask may have fewer levels than the chosen index, so the index stops at the last one.
  const CBlockVCH* lv = (*FLayerMask.Masks)[std::min(k, last)].get();
  lv->FilterSmallenPart(pv, 0, 0, pv->Width(), pv->Height(), mipmapOrigin(FLayerMask.ViewPos.x, k),
                        mipmapOrigin(FLayerMask.ViewPos.y, k), levelExtent(FViewSize.x, k),
                        levelExtent(FViewSize.y, k), FLayerMask.DefaultValue);
}

void CLayerData::DrawTonePreview() {
  // This uses the layer's own FTone, not Tone(), so a set-begin layer doesn't draw its partner's
  // tone.
  if (FTone == nullptr || FTonePreview == nullptr || !FTonePreview->isEnable()) return;
  const sBox b{0, 0, FTonePreview->Width(), FTonePreview->Height()};
  FTone->drawPreview(FTonePreview.get(), &b);
}

// ---------------------------------------------------------------------------------------
// Pixels

void CLayerData::fillAlpha(Cardinal cc) {
  // Writing the same alpha to every level keeps them in step without a mipmap rebuild.
  for (auto& lv : FImages) lv->setAlphaAll(cc);
}

void CLayerData::notAlpha() {
  // The XOR turns alpha a into 255 - a, for instance 64 into 191, and leaves the colour bits
  // alone. Only level 0 is changed.
  if (imageTC != nullptr) imageTC->FilterXor(0xFF000000u);
}

bool CLayerData::bltFrom(const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha) {
  if (imageTC == nullptr) return false;
  if (!imageTC->bltFrom(ASrcImage, ADstPos, ASrcBox, AAlpha)) return false;
  // The smaller levels are rebuilt only under the area written, which starts at the destination
  // position and has the source box's size.
  updateMipmapCaches(sBox{ADstPos->x, ADstPos->y, ASrcBox->w, ASrcBox->h}, true);
  return true;
}

bool CLayerData::copyFromShrunk(const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox) {
  if (imageTC == nullptr) return false;
  const bool levels = FImages.size() >= static_cast<std::size_t>(kLayerMipmapLevels);
  // A level below an area copied whole reduces every block and gives the transparent ones
  // back as clear white; here a transparent block of level 0 that was never committed passed
  // its own colour down instead.
  const auto levelsOf = [&](const TRect& area) {
    // The levels must be reduced before the loop below resets the colour of their transparent
    // blocks, otherwise the reduction would write over it.
    updateMipmapCaches(area, true);
    const Integer e = imageTC->BLOCK_UNIT;
    for (std::size_t k = 1; k < FImages.size(); ++k)
      for (Integer by = area.y0 / e; by <= (area.y1 - 1) / e; ++by)
        for (Integer bx = area.x0 / e; bx <= (area.x1 - 1) / e; ++bx) {
          psBlockPack p = FImages[k]->seekBlockBP(bx, by, false);
          if (p != nullptr && transparentUniform(p)) p->bgCol.setWord(0x00FFFFFFu);
        }
  };
  const sBox b = *ASrcBox;
  const TPoint at = *ADstPos;
  // Source and destination boxes must both lie wholly inside their images. Anything that would
  // need clipping takes the single pass further down.
  const bool inside = b.w > 0 && b.h > 0 && b.x >= 0 && b.y >= 0 && at.x >= 0 && at.y >= 0 &&
                      b.x + b.w <= ASrcImage->Width() && b.y + b.h <= ASrcImage->Height() &&
                      at.x + b.w <= imageTC->Width() && at.y + b.h <= imageTC->Height();
  if (levels && inside) {
    // Nothing is clipped: a band of block rows at a time, each band's levels built while it is
    // still in the cache (every step works on one block alone: the blocks of the whole passes).
    const Integer e = imageTC->BLOCK_UNIT;
    for (Integer y0 = at.y; y0 < at.y + b.h;) {
      // Each band ends at the next block border. Starting at y 20 with height 50 and blocks of 32,
      // the bands are 20 to 32, 32 to 64 and 64 to 70, so no block row is split between two bands.
      const Integer y1 = std::min(at.y + b.h, (y0 / e + 1) * e);
      TPoint dp{at.x, y0};
      sBox sb{b.x, b.y + (y0 - at.y), b.w, y1 - y0};
      // A failure here leaves the earlier bands written, with their levels already built.
      if (!imageTC->copyFromShrunk(ASrcImage, &dp, &sb)) return false;
      levelsOf(TRect{at.x, y0, at.x + b.w, y1});
      y0 = y1;
    }
    return true;
  }
  if (!imageTC->copyFromShrunk(ASrcImage, ADstPos, ASrcBox)) return false;
  // With an incomplete set of levels only level 0 is filled, and that counts as success.
  if (!levels) return true;
  levelsOf(boxToRect(sBox{ADstPos->x, ADstPos->y, ASrcBox->w, ASrcBox->h}));
  return true;
}

bool CLayerData::copyFromShrunkPlain(const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox) {
  if (!bltFrom(ASrcImage, ADstPos, ASrcBox, 255)) return false;
  const TRect area = boxToRect(sBox{ADstPos->x, ADstPos->y, ASrcBox->w, ASrcBox->h});
  // Runs after bltFrom has built the smaller levels, and works on level 0 alone.
  imageTC->shrinkMemory(&area, false);
  return true;
}

// Writes to one level and updates neither the other levels nor the preview. Images() limits the
// index, so one out of range hits the nearest level instead of failing.
bool CLayerData::bltFromEx(Integer AImageIndex, const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox,
                           Cardinal AAlpha, fptrPixelPut4core ABlendFunc) {
  CBlockVMTC* lv = Images(AImageIndex);
  if (lv == nullptr) return false;
  return lv->bltFromEx(ASrcImage, ADstPos, ASrcBox, AAlpha, ABlendFunc);
}

void CLayerData::copyTo(TMTC* dst) const {
  if (imageTC != nullptr) imageTC->bltTo(dst, 0, 0, 255, true);
}

void CLayerData::copyTo(TMTC* dst, const sBox* box) const {
  if (imageTC == nullptr) return;
  // Position and box start at the same point, so the pixels keep their coordinates in dst.
  TPoint p{box->x, box->y};
  sBox b = *box;
  imageTC->bltTo(dst, &p, &b, 255, true);
}

Cardinal CLayerData::GetMaskedColor(Integer AViewX, Integer AViewY) const {
  if (imageTC == nullptr) return 0;
  // Image and mask each have their own view position, so the same view point is shifted separately
  // for each. A fully transparent pixel skips the mask, which could only lower its alpha.
  sBGRA c = sBGRA::fromWord(imageTC->getColor(AViewX + FViewPos.x, AViewY + FViewPos.y));
  if (c.a != 0 && EnabledLayerMask()) {
    const TPoint mp = MaskViewPos();
    const Cardinal m = LayerMask()->getColor(AViewX + mp.x, AViewY + mp.y);
    c.a = static_cast<Byte>(mul255(m, c.a));
  }
  return c.word();
}

// Counts the image levels and the preview only. Masks, tone and text images are left out, and undo
// memory has its own method.
Cardinal CLayerData::calcMemSize() const {
  Cardinal n = 0;
  for (const auto& lv : FImages) n += lv->getImageDataBytes();
  if (previewTC != nullptr) n += previewTC->getImageDataBytes();
  return n;
}

// Only a function pointer is returned, so with dithering on, the real put function, the generator
// and the strength must first be handed over through setRandomPut. Fetch the pointer again after
// changing any of them.
fptrPixelPut4core CLayerData::GetPutAFuncPtr(bool) const {
  if (!FDitherEnable) return FLayerParam.fnPutA;
  // The generator is copied, never advanced: each set-up restarts the same sequence.
  setRandomPut(FLayerParam.fnPutA, dizRand, FDither);
  return &putPixelRandom;
}

// ---------------------------------------------------------------------------------------
// Attributes

void CLayerData::setDitherState(Cardinal val) {
  initRand(dizRand, static_cast<Integer>(val), 0, 255);
}

void CLayerData::SetLayerParam(const SLayerParam* AParam) { FLayerParam = *AParam; }

Integer CLayerData::setGroupLevel(Integer v) {
  // Only the upper end is limited; a negative level is stored as it is. The return value is the
  // level actually stored.
  groupLevel = std::min(v, kMaxGroupLevel);
  return groupLevel;
}

Integer CLayerData::addGroupLevel(Integer d) {
  // The sum is formed unsigned because signed overflow would be undefined; setGroupLevel then
  // applies the upper limit.
  return setGroupLevel(
      static_cast<Integer>(static_cast<Cardinal>(groupLevel) + static_cast<Cardinal>(d)));
}

// The index passes from the set-end layer to its partner, not the other way: a call on the
// set-begin layer changes that layer alone.
void CLayerData::setLinkIndex(Integer idx) {
  linkIndex = idx;
  if (FLayerType == ltSetEnd && FLayerSetPair != nullptr) FLayerSetPair->linkIndex = idx;
}

void CLayerData::unlink() {
  linkIndex = 0;
  if (FLayerType == ltSetEnd && FLayerSetPair != nullptr) FLayerSetPair->linkIndex = 0;
}

void CLayerData::SetSheetColor(TLayerSheetColor ASheetColor, Cardinal ACustomColor) {
  FSheetColor.SheetColor = ASheetColor;
  FSheetColor.CustomSheetColor = ACustomColor;
}

bool CLayerData::isDrawable() const {
  // The range test must come before the table lookup, which would otherwise read past the table's
  // end.
  return FLayerType <= ltMax && layerTypeDrawableTable[FLayerType] == 1 && !FLockEdit;
}

// Replaces the whole parameter record, so anything put there earlier through SetLayerParam is
// lost.
void CLayerData::setMode(TLayerMode m) {
  // Only the 23 modes have a record; any other value leaves the layer as it is.
  if (m >= LM_MAX_NUM) return;
  FLayerParam = defaultLayerParamTable()[m];
  if (FLayerSetPair != nullptr && FLayerSetPair->mode() != m) FLayerSetPair->setMode(m);
}

void CLayerData::setVisible(bool v) {
  // The own value is written before the partner is called. The partner calls back only if the
  // values differ, so the exchange ends after one step; the opacity and protection setters rely on
  // the same order.
  FVisible = v;
  if (FLayerSetPair != nullptr && FLayerSetPair->FVisible != v) FLayerSetPair->setVisible(v);
}

void CLayerData::setOpacity(Byte v) {
  FOpacity = v;
  if (FLayerSetPair != nullptr && FLayerSetPair->FOpacity != v) FLayerSetPair->setOpacity(v);
}

void CLayerData::setMaskProtected(bool v) {
  FLockTransparent = v;
  if (FLayerSetPair != nullptr && FLayerSetPair->FLockTransparent != v)
    FLayerSetPair->setMaskProtected(v);
}

// Changing to text prepares empty text images; changing to any other type drops all text data.
// Setting the present type again does nothing, so it can't serve as a reset.
void CLayerData::setLayerType(eLayerType t) {
  if (t == FLayerType) return;
  FLayerType = t;
  if (t == ltText)
    makeTextImages();
  else
    initTextParam(false);
}

// With targetMask only the mask's text list is dropped; without it the layer's text list, images
// and position go as well.
void CLayerData::initTextParam(bool targetMask) {
  FTextMaskList.reset();
  if (targetMask) return;
  FTextList.reset();
  FTextImages.reset();
  FTextDstPos = {0, 0};
  FTextBox = {0, 0, 0, 0};
}

void CLayerData::makeTextImages() {
  if (FTextImages != nullptr) return;
  auto list = std::make_unique<TMTCList>();
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) list->push_back(std::make_unique<TMTC>());
  // The list is stored only when complete, so a failed allocation leaves FTextImages null and a
  // later call can try again.
  FTextImages = std::move(list);
}

CBlockVMTC* CLayerData::Images(Integer i) const {
  if (FImages.empty()) return nullptr;
  // An index out of range gives the nearest level: with five levels, 7 gives level 4 and -1 gives
  // level 0. Null comes back only when there are no levels.
  return FImages[clampInt(i, 0, static_cast<Integer>(FImages.size()) - 1)].get();
}

TMTC* CLayerData::TextImages(Integer i) const {
  if (FTextImages == nullptr || FTextImages->empty()) return nullptr;
  return (*FTextImages)[clampInt(i, 0, static_cast<Integer>(FTextImages->size()) - 1)].get();
}

// ---------------------------------------------------------------------------------------
// Mask reads

const CLayerData* CLayerData::maskOwner() const {
  // A set-begin layer has its mask and tone read from its partner, and without a partner from
  // itself. The read methods below go through here, while checkMaskViewPos and SetTone work on the
  // layer's own fields.
  return FLayerType == ltSetBegin && FLayerSetPair != nullptr ? FLayerSetPair : this;
}

bool CLayerData::HasLayerMask() const { return maskOwner()->FLayerMask.Masks != nullptr; }

bool CLayerData::EnabledLayerMask() const {
  const CLayerData* o = maskOwner();
  return o->FLayerMask.Masks != nullptr && o->FLayerMask.Enabled;
}

CBlockVCH* CLayerData::LayerMask() const { return LayerMasks(0); }

CBlockVCH* CLayerData::LayerMasks(Integer i) const {
  const TBlockVCHList* l = maskOwner()->FLayerMask.Masks.get();
  if (l == nullptr || l->empty()) return nullptr;
  return (*l)[clampInt(i, 0, static_cast<Integer>(l->size()) - 1)].get();
}

bool CLayerData::LinkMask() const {
  const CLayerData* o = maskOwner();
  // Without a mask the link counts as off, whatever the stored flag says.
  return o->FLayerMask.Masks != nullptr && o->FLayerMask.Link;
}

Byte CLayerData::DefaultMaskValue() const { return maskOwner()->FLayerMask.DefaultValue; }

TPoint CLayerData::MaskViewPos() const { return maskOwner()->FLayerMask.ViewPos; }

bool CLayerData::checkMaskViewPos(bool correct) {
  // No mask means nothing to check, so the result of moveParallel then depends on the image alone.
  if (FLayerMask.Masks == nullptr || FLayerMask.Masks->empty()) return true;
  const CBlockVCH* m = (*FLayerMask.Masks)[0].get();
  const bool okX = checkCoord(FLayerMask.ViewPos.x, m->Width() - FViewSize.x, correct);
  const bool okY = checkCoord(FLayerMask.ViewPos.y, m->Height() - FViewSize.y, correct);
  return okX && okY;
}

Integer CLayerData::GetMaskMipmapOriginX(Integer AMipmapIndex) const {
  const CLayerData* o = maskOwner();
  return o->FLayerMask.Masks != nullptr ? mipmapOrigin(o->FLayerMask.ViewPos.x, AMipmapIndex) : 0;
}

Integer CLayerData::GetMaskMipmapOriginY(Integer AMipmapIndex) const {
  const CLayerData* o = maskOwner();
  return o->FLayerMask.Masks != nullptr ? mipmapOrigin(o->FLayerMask.ViewPos.y, AMipmapIndex) : 0;
}

// ---------------------------------------------------------------------------------------
// Tone

bool CLayerData::EffectTone() const { return maskOwner()->FEffectTone; }

CPat8* CLayerData::Tone() const { return maskOwner()->FTone.get(); }

// The layer takes ownership of the new tone and the caller gets the old one. Null is accepted, but
// then nothing is drawn and the tone preview keeps its last picture.
std::unique_ptr<CPat8> CLayerData::SetTone(std::unique_ptr<CPat8> ATone) {
  std::unique_ptr<CPat8> old = std::move(FTone);
  FTone = std::move(ATone);
  DrawTonePreview();
  return old;
}

void CLayerData::makeDefaultTone() {
  SToneAttr attr;
  attr.pattern = tptRound;
  attr.dpi = 300.0f;
  attr.line = 55.0f;
  attr.percent = 10.0f;
  attr.degree = 0.0f;
  attr.band = 10;
  attr.genName = false;
  attr.name.clear();
  auto tone = std::make_unique<CPat8Tone>();
  tone->build(&attr, nullptr, true, nullptr);
  tone->setEnable(true);
  // The tone has to be stored before the preview is drawn, because DrawTonePreview reads FTone.
  FTone = std::move(tone);
  DrawTonePreview();
}

// ---------------------------------------------------------------------------------------
// Own undo manager

void CLayerData::disposeUndo() {
  // Empties the history but keeps the manager, so later changes can be recorded again.
  if (undoMngr != nullptr) undoMngr->cleanAll();
}

bool CLayerData::canUndo() const { return undoMngr != nullptr && undoMngr->canUndo(); }

bool CLayerData::canRedo() const { return undoMngr != nullptr && undoMngr->canRedo(); }

std::uint64_t CLayerData::calcUndoMemSize() const {
  return undoMngr != nullptr ? undoMngr->getUsedMemSize() : 0;
}

bool CLayerData::pushImageAll() {
  if (undoMngr == nullptr || imageTC == nullptr) return false;
  const sBox box = sizeToBox(imageTC->imageSize);
  // All levels are handed over with the box, which is measured in level 0 pixels. uniqueID goes
  // along with index, which a resized layer shares with its original.
  return undoMngr->pushUndo(index, uniqueID, FImages, &box, 0);
}

bool CLayerData::pushImagePart(const sBox* box) {
  if (undoMngr == nullptr) return false;
  return undoMngr->pushUndo(index, uniqueID, FImages, box, 0);
}

namespace {

// Shared by undo and redo, which differ only in the pop call. On failure neither view nor r is
// touched.
bool restoreStep(CLayerUndoSink* mngr, bool redo, const TBlockVMTCList& levels, CBlockVMTC* level0,
                 TMTC* view, TRect& r) {
  sBox box;
  const bool res = redo ? mngr->popRedo(levels, &box) : mngr->popUndo(levels, &box);
  if (!res) return false;
  // view is optional. When given, only the restored area is drawn into it, from level 0 and after
  // the pop, so it shows the restored pixels.
  if (view != nullptr && level0 != nullptr) {
    TPoint p{box.x, box.y};
    sBox b = box;
    level0->bltTo(view, &p, &b, 255, false);
  }
  // The caller gets edges instead of a size: a box at (10, 20) of 30 x 40 becomes {10, 20, 40,
  // 60}.
  r = boxToRect(box);
  return true;
}

}  // namespace

bool CLayerData::doUndo(TMTC* view, TRect& r) {
  if (undoMngr == nullptr) return false;
  return restoreStep(undoMngr.get(), false, FImages, imageTC, view, r);
}

bool CLayerData::doRedo(TMTC* view, TRect& r) {
  if (undoMngr == nullptr) return false;
  return restoreStep(undoMngr.get(), true, FImages, imageTC, view, r);
}

}  // namespace vg
