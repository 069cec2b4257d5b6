// CLayerData: the layer mask's creation forms, hand-over for undo, level exchange, reduced
// levels and application to the layer's alpha. The reads are in layerData.cpp.
#include <algorithm>
#include <new>
#include <utility>

#include "layers/layerData.h"
#include "layers/maskData.h"
#include "core/exUtils.h"

namespace vg {

// The mask's place on the paper is its negated view position: ViewPos.x 20 and a width of 100 give
// columns -20 to 80, end exclusive. Without a mask, ARect stays unwritten.
bool CLayerData::getLayerMaskRect(psRect ARect) const {
  const CBlockVCH* m = LayerMask();
  if (m == nullptr) return false;
  const TPoint v = MaskViewPos();
  *ARect = {-v.x, -v.y, -v.x + m->Width(), -v.y + m->Height()};
  return true;
}

// Moving right lowers the view position: with ViewPos.x 20, an AX of 5 gives 15, and the left edge
// goes from -20 to -15. The pixels stay as they are, so the reduced levels need no update.
void CLayerData::OffsetLayerMask(Integer AX, Integer AY) {
  FLayerMask.ViewPos.x -= AX;
  FLayerMask.ViewPos.y -= AY;
  UpdateMaskPreview();
}

void CLayerData::DeleteLayerMask() {
  if (FLayerMask.Masks == nullptr) return;
  FLayerMask.Masks.reset();
  FLayerMask.Preview.reset();
}

// The levels and the preview are moved, not copied, so the record owns them until AttachLayerMask
// moves them back. The plain settings are copied and also stay in the layer.
void CLayerData::DetachLayerMask(PLayerMaskData ALayerMaskData) {
  ALayerMaskData->Masks = std::move(FLayerMask.Masks);
  ALayerMaskData->Preview = std::move(FLayerMask.Preview);
  ALayerMaskData->ViewPos = FLayerMask.ViewPos;
  ALayerMaskData->Enabled = FLayerMask.Enabled;
  ALayerMaskData->Link = FLayerMask.Link;
  ALayerMaskData->DefaultValue = FLayerMask.DefaultValue;
}

void CLayerData::AttachLayerMask(PLayerMaskData ALayerMaskData) {
  FLayerMask.Masks = std::move(ALayerMaskData->Masks);
  FLayerMask.Preview = std::move(ALayerMaskData->Preview);
  FLayerMask.ViewPos = ALayerMaskData->ViewPos;
  FLayerMask.Enabled = ALayerMaskData->Enabled;
  FLayerMask.Link = ALayerMaskData->Link;
  FLayerMask.DefaultValue = ALayerMaskData->DefaultValue;
}

// Swaps level 0 only and lays out the reduced levels again; their contents must then be
// recomputed, as ReplaceLayerMask does. When there is no mask to replace, AMask is freed on
// return.
std::unique_ptr<CBlockVCH> CLayerData::replaceMask(std::unique_ptr<CBlockVCH> AMask) {
  if (FLayerMask.Masks == nullptr || FLayerMask.Masks->empty()) return nullptr;
  TBlockVCHList& levels = *FLayerMask.Masks;
  std::unique_ptr<CBlockVCH> old = std::exchange(levels[0], std::move(AMask));
  relayoutMaskLevels(levels);
  return old;
}

// Nil means that no new mask was given or that the layer had none to replace. The preview is not
// redrawn here.
std::unique_ptr<CBlockVCH> CLayerData::ReplaceLayerMask(std::unique_ptr<CBlockVCH> ANewMask) {
  if (ANewMask == nullptr) return nullptr;
  std::unique_ptr<CBlockVCH> old = replaceMask(std::move(ANewMask));
  UpdateMaskMipmapCaches();
  return old;
}

void CLayerData::UpdateMaskMipmapCaches() {
  const CBlockVCH* m = FLayerMask.Masks != nullptr && !FLayerMask.Masks->empty()
                           ? (*FLayerMask.Masks)[0].get()
                           : nullptr;
  if (m != nullptr) UpdateMaskMipmapCaches(sRect{0, 0, m->Width(), m->Height()});
}

void CLayerData::UpdateMaskMipmapCaches(const sBox& ABox) {
  UpdateMaskMipmapCaches(sRect{ABox.x, ABox.y, ABox.x + ABox.w, ABox.y + ABox.h});
}

void CLayerData::UpdateMaskMipmapCaches(const sRect& ARect) {
  if (FLayerMask.Masks == nullptr || FLayerMask.Masks->empty()) return;
  TBlockVCHList& levels = *FLayerMask.Masks;
  const CBlockVCH* m = levels[0].get();
  sRect r{std::max(ARect.x0, 0), std::max(ARect.y0, 0), std::min(ARect.x1, m->Width()),
          std::min(ARect.y1, m->Height())};
  if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
  // Pixels become a block range with an exclusive end: with a shift of 6, columns 60 to 130 give
  // 60 >> 6 = 0 and (129 >> 6) + 1 = 3, so blocks 0 to 2. Shifting x1 itself would add an
  // unchanged block whenever x1 lies on a block edge.
  const Integer sh = m->BLOCK_SHIFT;
  reduceMaskLevels(levels, r.x0 >> sh, r.y0 >> sh, (std::max(r.x1 - 1, 0) >> sh) + 1,
                   (std::max(r.y1 - 1, 0) >> sh) + 1);
}

// ---------------------------------------------------------------------------------------
// Creation

template <class Fill>
bool CLayerData::buildLayerMask(const sRect& rect, Integer edge0, Integer levels, Byte init,
                                bool setViewPos, bool link, bool enabled, Fill fill) {
  // The new levels and preview are built in locals first, so a fill that returns false leaves the
  // layer's present mask whole. fill gets level 0 only; the reduced levels are derived from it
  // afterwards.
  try {
    auto list = std::make_unique<TBlockVCHList>(
        makeMaskLevels(rect.x1 - rect.x0, rect.y1 - rect.y0, edge0, init, levels));
    if (list->empty()) return false;
    if (!fill((*list)[0].get())) return false;
    const Integer pw = previewTC != nullptr ? previewTC->Width() : 0;
    const Integer ph = previewTC != nullptr ? previewTC->Height() : 0;
    auto preview = std::make_unique<TMTC>(std::max(pw, 1), std::max(ph, 1));
    FLayerMask.Masks = std::move(list);
    FLayerMask.Preview = std::move(preview);
    // Negation turns the paper rectangle into a view position: a rect.x0 of -20 gives 20, which
    // getLayerMaskRect turns back into -20.
    if (setViewPos) FLayerMask.ViewPos = {-rect.x0, -rect.y0};
    // The default value is set before the preview is drawn: the preview shows it outside the
    // mask image.
    FLayerMask.DefaultValue = init;
    UpdateMaskMipmapCaches();
    UpdateMaskPreview();
    FLayerMask.Link = link;
    FLayerMask.Enabled = enabled;
    return true;
  } catch (const std::bad_alloc&) {
    // Memory can also run out after the new mask was moved in, so a half-finished one is dropped
    // and the layer ends without a mask.
    FLayerMask.Masks.reset();
    FLayerMask.Preview.reset();
    return false;
  }
}

bool CLayerData::CreateLayerMask(TLayerMaskCreateType AType) {
  const Byte init = AType == lmHide ? 0 : 255;
  return buildLayerMask({0, 0, FViewSize.x, FViewSize.y}, kDefaultVCHBlockUnit, kMaskLevels, init,
                        false, true, true, [](CBlockVCH*) { return true; });
}

bool CLayerData::CreateLayerMask(const CMaskData* ASrc, TLayerMaskCreateType AType) {
  if (!maskHasImage(ASrc)) return false;
  sRect rect{0, 0, FViewSize.x, FViewSize.y};
  sRect used;
  if (ASrc->getMaskEnbRect(&used)) rect = rectUnion(rect, used);
  // The start values are the reverse of the plain form above: hiding starts from 255, so the paper
  // outside the source stays visible.
  const bool hide = AType == lmHide;
  return buildLayerMask(rect, kDefaultVCHBlockUnit, kMaskLevels, hide ? 255 : 0, true, true, true,
                        [&](CBlockVCH* m) {
                          // The source image lies at -v on the paper and the mask starts at
                          // rect.x0. With v.x 5 and a used part starting at -3, the copy goes to 3
                          // - 5 = -2, and the two unused columns fall outside.
                          const TPoint v = ASrc->viewPos();
                          m->copyArea(ASrc->Image(), -rect.x0 - v.x, -rect.y0 - v.y, hide);
                          m->shrinkMemory();
                          return true;
                        });
}

bool CLayerData::CreateLayerMask(const TLayerMaskData* ASrc, Integer ADX, Integer ADY) {
  if (ASrc == nullptr || ASrc->Masks == nullptr || ASrc->Masks->empty()) return false;
  const CBlockVCH* s = (*ASrc->Masks)[0].get();
  // Paper position of the source mask after the move: ViewPos.x 20 and ADX 5 give -15. The union
  // then starts at -15, the copy goes to column 0, and the new view position is 15.
  const TPoint at{ADX - ASrc->ViewPos.x, ADY - ASrc->ViewPos.y};
  const sRect rect = rectUnion({0, 0, FViewSize.x, FViewSize.y},
                               {at.x, at.y, at.x + s->Width(), at.y + s->Height()});
  return buildLayerMask(rect, s->BLOCK_UNIT, static_cast<Integer>(ASrc->Masks->size()),
                        ASrc->DefaultValue, true, ASrc->Link, ASrc->Enabled, [&](CBlockVCH* m) {
                          m->copyArea(s, at.x - rect.x0, at.y - rect.y0, false);
                          return true;
                        });
}

bool CLayerData::CreateLayerMask(const TChannel* ASrc, Integer ADX, Integer ADY,
                                 Cardinal AInitAlpha) {
  if (ASrc == nullptr) return false;
  const sRect rect = rectUnion({0, 0, FViewSize.x, FViewSize.y},
                               {ADX, ADY, ADX + ASrc->Width(), ADY + ASrc->Height()});
  // Clamped before the cast, because a bare cast to Byte would turn 256 into 0.
  return buildLayerMask(rect, kDefaultVCHBlockUnit, kMaskLevels,
                        static_cast<Byte>(std::min<Cardinal>(AInitAlpha, 255)), true, true, true,
                        [&](CBlockVCH* m) {
                          m->copy(ASrc, ADX - rect.x0, ADY - rect.y0);
                          return true;
                        });
}

bool CLayerData::CreateLayerMask(Integer AX, Integer AY, Cardinal AInitAlpha) {
  return buildLayerMask({0, 0, AX, AY}, kDefaultVCHBlockUnit, kMaskLevels,
                        static_cast<Byte>(std::min<Cardinal>(AInitAlpha, 255)), false, true, true,
                        [](CBlockVCH*) { return true; });
}

bool CLayerData::CreateLayerMaskFromTransparency() {
  if (FLayerType == ltSetBegin || FLayerType == ltSetEnd) return false;
  if (FLayerType == ltText) {
    const TMTC* text = TextImages(0);
    if (text == nullptr) return false;
    const sRect box{FTextBox.x, FTextBox.y, FTextBox.x + FTextBox.w, FTextBox.y + FTextBox.h};
    const sRect rect = rectUnion({0, 0, FViewSize.x, FViewSize.y}, box);
    return buildLayerMask(rect, kDefaultVCHBlockUnit, kMaskLevels, 0, true, true, true,
                          [&](CBlockVCH* m) {
                            return m->makeFromMask(text, {box.x0 - rect.x0, box.y0 - rect.y0});
                          });
  }
  if (imageTC == nullptr) return false;
  // Exactly the layer image's area, without the union with the view that the text case takes, so
  // makeFromMask needs no offset and the mask's view position comes out equal to FViewPos.
  const sRect rect{-FViewPos.x, -FViewPos.y, imageTC->Width() - FViewPos.x,
                   imageTC->Height() - FViewPos.y};
  return buildLayerMask(rect, kDefaultVCHBlockUnit, kMaskLevels, 0, true, true, true,
                        [&](CBlockVCH* m) {
                          const bool ok = m->makeFromMask(imageTC);
                          m->shrinkMemory();
                          return ok;
                        });
}

// ---------------------------------------------------------------------------------------
// Application

bool CLayerData::applyLayerMask(const CLayerData* src) {
  if (!src->EnabledLayerMask() || imageTC == nullptr) return true;
  sRect r;
  if (!imageTC->findRect(&r)) return true;
  const CBlockVCH* mask = src->LayerMask();
  sRect m;
  if (!mask->findRect(&m)) {
    fillAlpha(0);
    return true;
  }
  const TPoint sv = src->MaskViewPos();
  // The difference places the mask in this layer's image: FViewPos.x 10 and a mask ViewPos.x of 4
  // put mask column 0 at image column 6.
  const TPoint shift{FViewPos.x - sv.x, FViewPos.y - sv.y};
  // The whole mask image: a zero hole outside the non-zero rectangle still hides.
  const TPoint at = shift;
  const sBox whole{0, 0, mask->Width(), mask->Height()};
  if (!imageTC->bltMask(const_cast<CBlockVCH*>(mask), &at, &whole)) return false;
  // A default of 0 hides what lies outside the mask image, which the bands below clear; with
  // another default the alpha there is kept.
  if (src->DefaultMaskValue() != 0) return true;
  const sRect mi{m.x0 + shift.x, m.y0 + shift.y, m.x1 + shift.x, m.y1 + shift.y};
  // The edges may come in either order, so min and abs keep the size from going negative. With r
  // over columns 10 to 90 and the mask's non-zero part over 30 to 120, the left band is 10 to 30
  // and the right one 90 to 120, beyond r.
  auto band = [&](Integer x0, Integer y0, Integer x1, Integer y1) {
    sBox b{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
    if (b.w > 0 && b.h > 0) imageTC->setAlpha(&b, 0);
  };
  band(r.x0, r.y0, r.x1, mi.y0);  // rows between r.top and m'.top
  band(r.x0, r.y0, mi.x0, r.y1);  // columns between r.left and m'.left
  band(r.x1, r.y0, mi.x1, r.y1);  // columns between r.right and m'.right
  band(r.x0, r.y1, r.x1, mi.y1);  // rows between r.bottom and m'.bottom
  return true;
}

bool CLayerData::CreateLayerApplyMask(CLayerData* ASrcLayer) {
  if (!createLayer(ASrcLayer)) return false;
  if (!applyLayerMask(ASrcLayer)) return false;
  // The alpha now holds the mask's effect, so a mask kept on this layer would hide the same pixels
  // a second time.
  DeleteLayerMask();
  return true;
}

}  // namespace vg
