// New saved selections made from what the document holds: a layer's transparency or density,
// the united transparency of a layer set's members, or a layer's layer mask. The new entry goes
// in right after the target entry and becomes the active selection.
#include <cstdint>
#include <new>

#include "core/channel.h"
#include "core/vch.h"
#include "document/paper.h"
#include "document/selectionUndo.h"

namespace vg {

namespace {

// These codes go to the recorder as the last argument of pushEventSelectCmdData2. A layer's
// transparency or density has one code for each generation, while a layer set shares 34 between
// both and tells them apart by AD0, 0 for the older and 1 for the newer.
constexpr Integer kFromLayerCode = 23;
constexpr Integer kFromLayerOldCode = 22;
constexpr Integer kFromLayersetCode = 34;
constexpr Integer kFromLayerMaskCode = 35;
constexpr std::u16string_view kSelectionWord = u"選択範囲";
constexpr std::u16string_view kBrightnessWord = u"明度";

// UTF-8 to UTF-16 (a malformed byte becomes U+FFFD).
std::u16string fromUtf8(const std::string& s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length. A continuation byte (0x80 to 0xBF) or a byte from
    // 0xF8 up gives 0 and so counts as malformed.
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // A sequence cut off by the end of the string is refused here, before the loop could read past
    // it.
    bool ok = len > 0 && i + std::size_t(len) <= s.size();
    // Each continuation byte adds six bits. For E9 81 B8, c starts as 9, becomes 0x241 and ends as
    // 0x9078.
    for (int k = 1; ok && k < len; ++k) {
      const auto t = static_cast<unsigned char>(s[i + std::size_t(k)]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    // Just one byte is skipped, so the bytes after it are examined again as possible leads: E9 41
    // gives U+FFFD and then the letter A.
    if (!ok) {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    // Above the basic plane a surrogate pair is written. U+1F600 leaves 0xF600, which gives D83D
    // and DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
    i += std::size_t(len);
  }
  return out;
}

// "word(caption)".
std::u16string selectionTitle(std::u16string_view AWord, const std::string& ACaption) {
  return std::u16string(AWord) + u"(" + fromUtf8(ACaption) + u")";
}

}  // namespace

// Last step shared by the functions below, which hand over a finished entry. The event and the
// activation use ALayer, the undo record uses AUndoLayer; the two differ for layer sets, where the
// record names the active layer. When the insertion fails, nothing has been recorded or activated.
bool TPaper::insertSelectionFrom(PMaskData AEntry, Integer ALayer, Integer AUndoLayer,
                                 Integer ATarget, Integer AD0, Integer ACode, bool AUndo) {
  // Read before the insertion and the activation, so that the undo record can name the entry that
  // was active until now.
  const Integer oldCur = FMaskMngr->getCurIndex();
  // AEntry is moved into the list on the next line, so the record reaches the entry through this
  // plain pointer. It is used only after the insertion has succeeded.
  CMaskData* md = AEntry.get();
  const Integer at = FMaskMngr->insertMask(ATarget + 1, std::move(AEntry));
  if (at < 0) return false;
  if (AUndo) {
    // The event carries the target entry, not the new index. The undo record carries the index
    // that insertMask returned.
    if (eventRecorder != nullptr)
      eventRecorder->pushEventSelectCmdData2(ALayer, ATarget, Cardinal(AD0), 0, ACode);
    // The list keeps the entry; the record holds it only while it is taken back.
    pushUndo(TUndoObject::of(md,
                             [](const void* q) -> std::uint64_t {
                               return static_cast<const CMaskData*>(q)->calcMemSize();
                             }),
             udcnMaskInsert2, AUndoLayer, at, md->getUniqueID(), packMaskIndices(at, oldCur),
             TUndoObject());
  }
  // AUndo is false here, so the activation adds no record of its own and one undo step covers both
  // the insertion and the change of active entry.
  eventSelectActivate(FFlowImage.get(), ALayer, at, false);
  EnableSelection();
  return true;
}

// Serves both generations, chosen by AOld. The entry is built completely outside the list and
// inserted last, so an early return just frees it.
bool TPaper::selectFromLayer(Integer ALayerIndex, Integer AMaskIndex, eMaskLayerConv AConv,
                             eMaskAddType AAdd, bool AOld, bool AUndo) {
  CLayerData* ld = getLayer(ALayerIndex);
  // Only new selections are made (every caller asks for one).
  if (ld == nullptr || AAdd != matNew || (AConv != mlcValue && AConv != mlcMask)) return false;
  // An index of -1 stands for the active entry. With three entries the accepted targets are 0 to
  // 2.
  const Integer target = AMaskIndex == -1 ? FMaskMngr->getCurIndex() : AMaskIndex;
  if (target < 0 || target >= FMaskMngr->getMaskCount()) return false;
  try {
    auto md = std::make_unique<CMaskData>(FMaskMngr->getMaskCount());
    const bool text = ld->isTextLayer();
    const TMTC* textImage = text ? ld->TextImages(0) : nullptr;
    const TPoint boxOrg = ld->textBoxOrg();
    // Starts as true, so when none of the branches below applies, an entry is still added, without
    // a conversion having run.
    bool made = true;
    if (text && textImage != nullptr && AOld) {
      // The older generation: the text at its box's place in an image of the layer's size.
      made = md->createMask(ld->Image()->Width(), ld->Image()->Height());
      if (made) {
        if (AConv == mlcValue)
          md->Image()->makeFromValue(textImage, boxOrg, true);
        else
          md->Image()->makeFromMask(textImage, boxOrg);
        md->Image()->shrinkMemory();
        md->updateMipmap();
      }
    } else if (text && textImage != nullptr) {
      // The text image is converted on its own here, without its place on the layer; the view
      // position set further down supplies that.
      made = AConv == mlcValue ? md->createMaskFromValue(textImage, true)
                               : md->createMaskFromLayerTransparency(textImage);
    } else if (ld->LayerType() == ltRaster) {
      made = AConv == mlcValue ? (AOld ? md->createMaskFromValueBefore5507(ld->Image(), true)
                                       : md->createMaskFromValue(ld->Image(), true))
                               : (AOld ? md->createMaskFromLayerTransparencyBefore5507(ld->Image())
                                       : md->createMaskFromLayerTransparency(ld->Image()));
    }
    // A conversion that fails (for memory) leaves the list as it was.
    if (!made) return false;
    // A view position is the negative of the image's place on the paper. A text box at (40, 25)
    // gives (-40, -25), which puts pixel (0, 0) back at (40, 25). The older generation has the
    // box's place in the pixels already and so takes the layer's view position.
    md->setViewPos(text && !AOld ? TPoint{-boxOrg.x, -boxOrg.y} : ld->ViewPos());
    if (AOld) {
      const sSize vs = ld->viewSize();
      md->makePreview(vs.x, vs.y, FMaskMngr->MaxPreviewSize().x, FMaskMngr->MaxPreviewSize().y);
    } else {
      FMaskMngr->updatePreview(md.get());
    }
    // The older generation uses the brightness word for both conversions, transparency included.
    md->setCaption(selectionTitle(AOld ? kBrightnessWord : kSelectionWord, ld->Caption()));
    return insertSelectionFrom(std::move(md), ALayerIndex, ALayerIndex, target, AConv,
                               AOld ? kFromLayerOldCode : kFromLayerCode, AUndo);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The flow argument is not used; insertSelectionFrom activates the entry with the paper's own flow
// image.
bool TPaper::eventSelectFromLayer(TFlowImage*, Integer ALayerIndex, Integer AMaskIndex,
                                  eMaskLayerConv AConvertType, eMaskAddType AAddType, bool AUndo) {
  return selectFromLayer(ALayerIndex, AMaskIndex, AConvertType, AAddType, false, AUndo);
}

bool TPaper::eventSelectFromLayerBefore5507(TFlowImage*, Integer AIndex, Integer AMaskIndex,
                                            eMaskLayerConv AConv, eMaskAddType AAdd, bool AUndo) {
  return selectFromLayer(AIndex, AMaskIndex, AConv, AAdd, true, AUndo);
}

// AIndex must be the set's end entry. The members are the entries between its paired begin entry
// and itself.
bool TPaper::selectFromLayerset(Integer AIndex, Integer AMaskIndex, bool AOld, bool AUndo) {
  CLayerData* end = getLayer(AIndex);
  if (end == nullptr || end->LayerType() != ltSetEnd || end->LayerSetPair() == nullptr)
    return false;
  const Integer target = AMaskIndex == -1 ? FMaskMngr->getCurIndex() : AMaskIndex;
  if (target < 0 || target >= FMaskMngr->getMaskCount()) return false;
  sRect R;
  if (!calcLayerRect(AIndex, &R, false) || rectW(R) <= 0 || rectH(R) <= 0) return false;
  try {
    // The channel covers just R, so its pixel (0, 0) is the paper point (R.x0, R.y0), and member
    // positions are reduced by that corner.
    TChannel united(rectW(R), rectH(R));
    if (!united.isEnable()) return false;
    // Cleared first, because the members are united with what the channel already holds.
    united.PixelFill(0);
    // The members' alpha united; what is clipped onto a member never counts.
    for (Integer i = end->LayerSetPair()->getIndex() + 1; i < AIndex;) {
      const CLayerData* m = getLayer(i);
      const eLayerType t = m->LayerType();
      // The member itself plus the run of entries clipped onto it.
      const Integer skip = layerMngr->countClipMember(i) + 1;
      if (t == ltRaster) {
        sRect used;
        if (m->Image()->findRect(&used)) {
          // Image position to paper to channel: with used.x0 = 10, a view position of -30 and R.x0
          // = 25, the paper x is 40 and the channel x is 15.
          TPoint at{used.x0 - m->ViewPos().x - R.x0, used.y0 - m->ViewPos().y - R.y0};
          sBox box{used.x0, used.y0, rectW(used), rectH(used)};
          if (AOld)
            m->Image()->bltToChannelBefore5504(&united, &at, &box, ctAlpha);
          else
            m->Image()->bltToChannel(&united, &at, &box, ctAlpha);
        }
      } else if (t == ltText) {
        // A text member's box is already in paper coordinates, so no view position enters, and the
        // whole image is transferred in both generations.
        if (const TMTC* img = m->TextImages(0); img != nullptr) {
          const TPoint at{m->textBox().x - R.x0, m->textBox().y - R.y0};
          const sBox box{0, 0, img->Width(), img->Height()};
          img->bltToChannel(&united, &at, &box, ctAlpha);
        }
      }
      // The older walk steps over every entry's clipped run; the newer one goes into nested
      // sets through their begin entries.
      i += AOld || t != ltSetBegin ? skip : 1;
    }
    // The selection covers the set and the paper.
    const sRect B = rectUnion(R, sRect{0, 0, m_paperSize.x, m_paperSize.y});
    // With R from (-10, 20) to (50, 80) on a 100 x 100 paper, B runs from (-10, 0) to (100, 100).
    // The image is 110 x 100, its view position is (10, 0), and the united channel is copied in at
    // (0, 20).
    auto md = std::make_unique<CMaskData>(FMaskMngr->getMaskCount(), rectW(B), rectH(B));
    if (!md->hasMask()) return false;
    // The set's caption is taken as it is, without the word and brackets that selectionTitle adds.
    md->setCaption(fromUtf8(end->Caption()));
    md->setViewPos({-B.x0, -B.y0});
    md->Image()->copy(&united, R.x0 - B.x0, R.y0 - B.y0);
    md->Image()->shrinkMemory();
    md->updateMipmap();
    if (AOld)
      md->updatePreview(m_paperSize.x, m_paperSize.y);
    else
      FMaskMngr->updatePreview(md.get());
    return insertSelectionFrom(std::move(md), AIndex, ActiveLayer(), target, AOld ? 0 : 1,
                               kFromLayersetCode, AUndo);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool TPaper::eventSelectFromLayerset(TFlowImage*, Integer AIndex, Integer AMaskIndex, bool AUndo) {
  return selectFromLayerset(AIndex, AMaskIndex, false, AUndo);
}

bool TPaper::eventSelectFromLayersetBefore5504(TFlowImage* AFlow, Integer AIndex,
                                               Integer AMaskIndex, bool AUndo) {
  const CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  if (ld->LayerType() != ltSetEnd) {
    // A plain layer lands one entry further on.
    const Integer target = AMaskIndex == -1 ? FMaskMngr->getCurIndex() : AMaskIndex;
    // A plain layer takes the older transparency conversion and is therefore recorded under that
    // conversion's code, not the layer set's.
    return eventSelectFromLayerBefore5507(AFlow, AIndex, target + 1, mlcMask, matNew, AUndo);
  }
  return selectFromLayerset(AIndex, AMaskIndex, true, AUndo);
}

bool TPaper::eventSelectFromLayerMask(Integer ALayerIndex, Integer AMaskIndex,
                                      eMaskAddType AAddType, bool AUndo) {
  CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || AAddType != matNew || !ld->HasLayerMask()) return false;
  const Integer target = AMaskIndex == -1 ? FMaskMngr->getCurIndex() : AMaskIndex;
  if (target < 0 || target >= FMaskMngr->getMaskCount()) return false;
  const TLayerMaskData* lm = ld->LayerMaskData();
  // The first plane of the layer mask is the one used. A null or empty plane list ends the command
  // with false.
  const CBlockVCH* mask =
      lm->Masks != nullptr && !lm->Masks->empty() ? (*lm->Masks)[0].get() : nullptr;
  if (mask == nullptr) return false;
  try {
    auto md = std::make_unique<CMaskData>(FMaskMngr->getMaskCount());
    // The image has the mask's own size and is filled from (0, 0), which is why the layer mask's
    // view position can be taken over unchanged below.
    if (!md->createMask(mask->Width(), mask->Height()) || !md->Image()->copyArea(mask, 0, 0, false))
      return false;
    md->Image()->shrinkMemory();
    md->updateMipmap();
    md->setViewPos(lm->ViewPos);
    FMaskMngr->updatePreview(md.get());
    md->setCaption(selectionTitle(kSelectionWord, ld->Caption()));
    return insertSelectionFrom(std::move(md), ALayerIndex, ALayerIndex, target, 0,
                               kFromLayerMaskCode, AUndo);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace vg
