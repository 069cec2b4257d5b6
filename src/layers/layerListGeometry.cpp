/*
 * Rebuilds a whole layer list for a new canvas, a crop or a new resolution. Each operation hands
 * rebuild a function that inserts one new entry per source layer, at the same index, and fills in
 * its image, attributes and mask. Afterwards finishList restores what needs the complete list: set
 * pairs, active index and blend table. Helpers report failure by throwing, which unwinds to
 * rebuild, drops the half-made list and answers null. The size checks come before the narrowing
 * casts throughout.
 */
#include "layers/layerListGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/patObj.h"
#include "core/vch.h"
#include "core/blocks.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/layerGeometry.h"
#include "layers/layerMngr.h"
#include "layers/maskMngr.h"
#include "platform/platform.h"
#include "platform/progress.h"

namespace vg {

namespace {

using i64 = std::int64_t;

constexpr std::u16string_view kResolutionMsg = u"解像度を変更しています";
constexpr std::u16string_view kProcessingFormat = u"%sを処理中...";

// Thrown inside a rebuild to give up; caught with everything else and answered with nil.
struct GiveUp {};

// The wait cursor for the life of the object.
class WaitCursor {
 public:
  // Setting the wait cursor answers the one it replaces, and the destructor puts that back on
  // every way out, an exception included.
  WaitCursor() : old_(platform::hooks().setCursorById(platform::kCursorWait)) {}
  ~WaitCursor() { platform::hooks().setCursor(old_); }
  // A copy would restore the cursor a second time, possibly over a newer one.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  platform::CursorHandle old_;
};

// The progress dialog for the life of the object.
class Progress {
 public:
  explicit Progress(Integer steps) : dlg_(showProgressDlg(steps, kResolutionMsg, u"")) {}
  ~Progress() { closeProgressDlg(dlg_); }
  // Copying is ruled out because two owners would close the same dialog twice.
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  TProgressDlg* get() const { return dlg_; }

 private:
  TProgressDlg* dlg_;
};

// The layer title (UTF-8) as UTF-16; a malformed byte stands for itself.
std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t c = b;
    std::size_t n = 1;
    // A lead byte is decoded only when enough bytes follow it in the string, which keeps the
    // indexing in bounds.
    if (b >= 0xF0 && i + 3 < s.size()) {
      c = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
          (s[i + 3] & 0x3Fu);
      n = 4;
    } else if (b >= 0xE0 && i + 2 < s.size()) {
      // For example, E3 81 82 gives 0x3000 + 0x40 + 0x02 = 0x3042.
      c = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      n = 3;
    } else if (b >= 0xC0 && i + 1 < s.size()) {
      c = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      n = 2;
    }
    if (c >= 0x10000) {
      // Values past 16 bits become a surrogate pair. 0x1F600 less 0x10000 is 0xF600, whose upper
      // ten bits give 0xD83D and lower ten bits 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += n;
  }
  return out;
}

std::u16string processingText(const std::string& title) {
  std::u16string s(kProcessingFormat);
  // The format has to contain %s, since replace throws when find comes back empty-handed. The
  // title is inserted as plain text, so a percent sign in it has no effect.
  s.replace(s.find(u"%s"), 2, toUtf16(title));
  return s;
}

// Makes the empty list with the source's preview size and the new paper. keepCount also carries
// over TotalNumber, which the resize and resolution changes ask for and the crop does not.
std::unique_ptr<CLayerMngr> newList(const CLayerMngr* src, sSize paper, bool keepCount) {
  auto list = std::make_unique<CLayerMngr>(24, src->PreviewSize().x);
  list->setPreviewSize(src->PreviewSize());
  list->setPaperSize(paper.x, paper.y);
  if (keepCount) list->setTotalNumber(src->TotalNumber());
  return list;
}

// Inserts the new entry i (of the given type, or a plain raster entry without one) or gives
// up when the list answers another index.
CLayerData* insertEntry(CLayerMngr& list, Integer i, i64 w, i64 h, const CLayerData* L,
                        const eLayerType* type) {
  if (!sideHeld(w) || !sideHeld(h)) throw GiveUp{};
  const Integer W = static_cast<Integer>(w), H = static_cast<Integer>(h);
  const Integer at =
      type != nullptr
          ? list.insertLayer(i, W, H, L->mode(), *type, false, L->Opacity(), L->Visible())
          : list.insertLayer(i, W, H, L->mode(), false, L->Opacity(), L->Visible());
  // The callers and finishList match new entries to source layers by index, so an entry placed
  // elsewhere would pair the wrong layers.
  if (at != i) throw GiveUp{};
  return list.getLayer(i);
}

// Set pairs linked again by position, the active index and the blend table carried over.
void finishList(const CLayerMngr* src, CLayerMngr& list) {
  // Runs once the entries exist, because a set's partner may have a higher index than the set
  // entry itself. A pair index that the new list does not hold leaves the entry without a partner.
  for (Integer i = 0; i < src->getLayerCount() && i < list.getLayerCount(); ++i) {
    const eLayerType t = src->getLayer(i)->LayerType();
    if (t != ltSetBegin && t != ltSetEnd) continue;
    const Integer p = src->pairIndex(i);
    list.getLayer(i)->setLayerSetPair(list.chkIndex(p) ? list.getLayer(p) : nullptr);
  }
  list.setCurIndex(src->FActiveIndex);
  list.SetLayerParamTable(src->FBindVersion);
}

void debugText(std::string_view text) {
  if (const auto out = platform::hooks().debugOutput; out != nullptr) out(text);
}

// Runs build on a fresh list; any exception, or giving up, answers nil.
template <class Build>
std::unique_ptr<CLayerMngr> rebuild(const CLayerMngr* src, sSize paper, bool keepCount,
                                    std::string_view failure, Build build) {
  // Tested before newList, which reads the source's preview size.
  if (src == nullptr) return nullptr;
  try {
    auto list = newList(src, paper, keepCount);
    build(*list);
    // Still inside the try, so a failure while relinking also drops the new list.
    finishList(src, *list);
    return list;
  } catch (const GiveUp&) {
    // Giving up is an expected outcome and is not logged, unlike the other exceptions below.
    return nullptr;
  } catch (...) {
    debugText(failure);
    return nullptr;
  }
}

// A mask of the paper on N (revealing or hiding by L's default), then L's level-0 mask copied
// in at pos; the caller sets the flags.
void cutMaskInto(CLayerData* N, const CLayerData* L, TPoint pos) {
  // L must have a mask, since it is read without a test; makeResizeLayer checks this before
  // calling. Only a default of 255 reveals, and any other value hides.
  if (!N->CreateLayerMask(L->DefaultMaskValue() == 255 ? lmReveal : lmHide)) throw GiveUp{};
  const CBlockVCH* m = L->LayerMask();
  sBox box{0, 0, m->Width(), m->Height()};
  N->LayerMask()->copyArea(m, &pos, &box, false);
}

// Floor(v * r + 0.5): the product in single precision, the rest in double.
i64 scaled(Integer v, Single r) {
  // Halves go up, also below zero: 1001 at 0.5 becomes 501, and -3 at 0.5 becomes -1. The Single
  // product is part of the result, as a product in double could land on the other side of a half.
  const double d = std::floor(static_cast<double>(static_cast<Single>(v) * r) + 0.5);
  // Written as a negated range test so that NaN, for which both comparisons are false, gives up
  // too.
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) throw GiveUp{};
  return static_cast<i64>(d);
}

Single ratio(Integer paper, Integer view) {
  const Single r = static_cast<Single>(static_cast<double>(paper) / static_cast<double>(view));
  // A view size of 0 gives infinity or NaN here, and a paper of 0 gives a ratio of 0; each of
  // these ends the rebuild.
  if (!std::isfinite(r) || r <= 0) throw GiveUp{};
  return r;
}

// Stretches the whole source over the whole destination, so the scale follows from the two sizes
// alone. HQ takes the scale2 path, and the blocks are shrunk only after a scaling that worked.
template <bool HQ>
bool resizeBlockImage(CBlockVMTC* src, CBlockVMTC* dst) {
  CScaleLayerImage s(src, dst);
  const sBox sb{0, 0, src->Width(), src->Height()};
  const sBox db{0, 0, dst->Width(), dst->Height()};
  const bool ok = HQ ? s.scale2(&sb, &db) : s.scale(&sb, &db);
  if (ok) dst->shrinkMemory(false);
  return ok;
}

// Shared body of the makeZoomLayer pair. With later set, entries keep their layer type, text is
// resized as text and masks are scaled. Without it, every layer becomes a plain raster entry and
// masks are left out.
std::unique_ptr<CLayerMngr> zoomList(const CLayerMngr* ASrc, sSize S, Integer quality, Integer flag,
                                     bool later, Byte textOption) {
  // rebuild makes the same test, but the progress dialog needs the layer count before that.
  if (ASrc == nullptr) return nullptr;
  const Progress progress(ASrc->getLayerCount());
  const WaitCursor wait;
  return rebuild(ASrc, S, true, "makeZoomLayer: Exception!", [&](CLayerMngr& list) {
    for (Integer i = 0; i < ASrc->getLayerCount(); ++i) {
      CLayerData* L = ASrc->getLayer(i);
      progressSetMsg2(progress.get(), processingText(L->Caption()));
      // The ratios come from each layer's own view size, not from the list's paper. A view size of
      // 1000 and a new width of 500 give 0.5, so an image 1200 wide becomes 600 and a view
      // position of 100 becomes 50.
      const Single rx = ratio(S.x, L->viewSize().x), ry = ratio(S.y, L->viewSize().y);
      const CBlockVMTC* img = L->Image();
      const i64 w = scaled(img != nullptr ? img->Width() : 0, rx);
      const i64 h = scaled(img != nullptr ? img->Height() : 0, ry);
      const eLayerType type = L->LayerType();
      CLayerData* N = insertEntry(list, i, w, h, L, later ? &type : nullptr);
      const bool raster = !later || type == ltRaster;
      if (raster) {
        if (img != nullptr) {
          // Quality 1 uses the smallening filter in either generation; for other values the
          // generation decides between scale2 and scale.
          if (quality == 1)
            img->FilterSmallenHQ(N->Image());
          else if (later)
            resizeBlockImage<true>(L->Image(), N->Image());
          else
            resizeBlockImage<false>(L->Image(), N->Image());
        }
        TPoint vp{static_cast<Integer>(scaled(L->ViewPos().x, rx)),
                  static_cast<Integer>(scaled(L->ViewPos().y, ry))};
        N->setViewSize(S);
        if (flag == 0)
          N->setCaption(L->Caption());
        else
          N->copyAttr(L, true);
        // Position and size are rounded separately, so the paper may run past the image's right or
        // bottom edge; the view position is then moved back by the excess. With w = 500, S.x = 400
        // and vp.x = 101, ex is 1 and vp.x becomes 100.
        const i64 ex = i64{vp.x} + S.x - w, ey = i64{vp.y} + S.y - h;
        if (ex > 0) vp.x = static_cast<Integer>(vp.x - ex);
        if (ey > 0) vp.y = static_cast<Integer>(vp.y - ey);
        N->setViewPos(vp);
        N->updateMipmapCaches(false);
      } else if (type == ltText) {
        N->copyAttr(L, true);
        N->resizeText(rx, ry, textOption != 0, true);
      } else {
        N->copyAttr(L, true);
      }
      if (later && type != ltSetBegin && L->HasLayerMask() && L->LayerMask() != nullptr) {
        const CBlockVCH* m = L->LayerMask();
        const i64 mw = scaled(m->Width(), rx), mh = scaled(m->Height(), ry);
        // A mask has a size of its own, so passing insertEntry's check for the image says nothing
        // about it.
        if (!sideHeld(mw) || !sideHeld(mh)) throw GiveUp{};
        if (!N->CreateLayerMask(static_cast<Integer>(mw), static_cast<Integer>(mh),
                                L->DefaultMaskValue()))
          throw GiveUp{};
        const TPoint mv = L->MaskViewPos();
        N->setMaskViewPos(
            {static_cast<Integer>(scaled(mv.x, rx)), static_cast<Integer>(scaled(mv.y, ry))});
        resizeMaskImageHQ(L->LayerMask(), N->LayerMask());
        // The reduced levels and the preview are made from the mask's pixels, so both have to
        // follow the resize above.
        N->UpdateMaskMipmapCaches();
        N->UpdateMaskPreview();
        N->setLinkMask(L->LinkMask());
        N->SetLayerMaskEnabled(L->LayerMaskData()->Enabled);
      }
      N->resizePreview(list.PreviewSize().x, list.PreviewSize().y);
      N->updatePreview();
      // One step per layer, matching the count the dialog was opened with.
      progressIncStep(progress.get(), 1);
    }
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Canvas resize and crop

std::unique_ptr<CLayerMngr> makeResizeLayerEx(const CLayerMngr* ASrc, TPoint AOffset,
                                              sSize ANewSize, Integer AVersion) {
  const WaitCursor wait;
  const TPoint o = AOffset;
  const sSize S = ANewSize;
  return rebuild(ASrc, S, true, "makeResizeLayerEx: Exception!", [&](CLayerMngr& list) {
    for (Integer i = 0; i < ASrc->getLayerCount(); ++i) {
      CLayerData* L = ASrc->getLayer(i);
      const eLayerType type = L->LayerType();
      sRect r;
      L->getLayerRect(&r);
      // The new paper in old paper coordinates, and its union with the image.
      const i64 ux0 = std::min<i64>(r.x0, -i64{o.x}), uy0 = std::min<i64>(r.y0, -i64{o.y});
      const i64 ux1 = std::max<i64>(r.x1, i64{S.x} - o.x);
      const i64 uy1 = std::max<i64>(r.y1, i64{S.y} - o.y);
      // Below version 2 the other layer types get the union size as well; from version 2 on they
      // get just the new paper's size.
      const bool grow = AVersion < 2 || type == ltRaster;
      CLayerData* N =
          insertEntry(list, i, grow ? ux1 - ux0 : S.x, grow ? uy1 - uy0 : S.y, L, &type);
      if (type == ltRaster) {
        N->clearImage();
        if (CBlockVMTC* img = L->Image(); img != nullptr)
          N->copyImageWithLevels(
              img, {static_cast<Integer>(r.x0 - ux0), static_cast<Integer>(r.y0 - uy0)}, false,
              &L->ImageList());
        else
          N->updateMipmapCaches(false);
        N->setViewPos({static_cast<Integer>(-o.x - ux0), static_cast<Integer>(-o.y - uy0)});
        N->setViewSize(S);
        // Version 0 carries over the title alone; later versions take all the attributes.
        if (AVersion == 0)
          N->setCaption(L->Caption());
        else
          N->copyAttr(L, true);
        N->resizePreview(list.PreviewSize().x, list.PreviewSize().y);
        N->updatePreview();
      } else if (type == ltText) {
        N->copyTextImage(L);
        N->copyAttr(L, true);
        N->moveText(o.x, o.y);
      } else {
        N->copyAttr(L, true);
      }
      // The mask's offset is handed to CreateLayerMask, which builds the new mask from the old
      // data in one call; a refusal ends the whole rebuild.
      if (type != ltSetBegin && L->HasLayerMask() && L->MaskList() != nullptr &&
          !N->CreateLayerMask(L->LayerMaskData(), o.x, o.y))
        throw GiveUp{};
      if (type != ltSetBegin && N->Tone() != nullptr) {
        // An offset whose negation has no 32-bit value cannot be a pattern offset.
        if (o.x == INT32_MIN || o.y == INT32_MIN) throw GiveUp{};
        N->Tone()->ofs = {-o.x, -o.y};
      }
    }
  });
}

std::unique_ptr<CLayerMngr> makeResizeLayer(const CLayerMngr* ASrc, const sBox& ACropBox,
                                            sSize ANewSize, Integer AFlag) {
  const sSize S = ANewSize;
  const TPoint B{ACropBox.x, ACropBox.y};
  return rebuild(ASrc, S, false, "makeResizeLayer: Exception!", [&](CLayerMngr& list) {
    for (Integer i = 0; i < ASrc->getLayerCount(); ++i) {
      CLayerData* L = ASrc->getLayer(i);
      const eLayerType type = L->LayerType();
      // Entries get exactly the new paper's size, so pixels outside the window are dropped,
      // whereas makeResizeLayerEx keeps them.
      CLayerData* N = insertEntry(list, i, S.x, S.y, L, &type);
      if (type == ltRaster) {
        N->clearImage();
        bool copied = false;
        if (CBlockVMTC* img = L->Image(); img != nullptr) {
          // Where the image's top-left falls in the window. With the crop at 200 and a view
          // position of 50, x is -250, so the new column 0 shows the image's column 250.
          const i64 x = -i64{B.x} - L->ViewPos().x, y = -i64{B.y} - L->ViewPos().y;
          // A window that misses the image copies nothing.
          if (x < S.x && y < S.y && x + img->Width() > 0 && y + img->Height() > 0) {
            N->copyImageWithLevels(img, {static_cast<Integer>(x), static_cast<Integer>(y)}, true,
                                   &L->ImageList());
            copied = true;
          }
        }
        // An image that received nothing still needs its reduced levels to match its cleared
        // pixels.
        if (!copied) {
          N->Image()->shrinkMemory(false);
          N->updateMipmapCaches(false);
        }
        if (AFlag == 0)
          N->setCaption(L->Caption());
        else
          N->copyAttr(L, true);
        N->resizePreview(list.PreviewSize().x, list.PreviewSize().y);
        N->updatePreview();
      } else if (type == ltText) {
        N->copyTextImage(L);
        N->copyAttr(L, true);
        N->moveText(-B.x, -B.y);
      } else {
        N->copyAttr(L, true);
      }
      if (type != ltSetBegin && L->HasLayerMask() && L->LayerMask() != nullptr) {
        const TPoint mv = L->MaskViewPos();
        const i64 x = -i64{B.x} - mv.x, y = -i64{B.y} - mv.y;
        // Unlike the image's position, this one has had no overlap test to bound it, so the range
        // is checked before the casts.
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) throw GiveUp{};
        cutMaskInto(N, L, {static_cast<Integer>(x), static_cast<Integer>(y)});
        N->setLinkMask(L->LinkMask());
        N->SetLayerMaskEnabled(L->LayerMaskData()->Enabled);
        // cutMaskInto only tells 255 from the rest, so the exact default value is stored here.
        N->LayerMaskData()->DefaultValue = L->DefaultMaskValue();
        // The mask was already shifted into the window while being copied, so a remaining view
        // position would shift it twice.
        N->setMaskViewPos({0, 0});
        N->UpdateMaskMipmapCaches();
        N->UpdateMaskPreview();
      }
    }
  });
}

// ---------------------------------------------------------------------------------------
// Resolution

std::unique_ptr<CLayerMngr> makeZoomLayer(const CLayerMngr* ASrc, sSize ANewSize, Integer AQuality,
                                          Integer AFlag) {
  // The earlier generation: raster entries only, with a text option that has no effect there.
  return zoomList(ASrc, ANewSize, AQuality, AFlag, false, 0);
}

std::unique_ptr<CLayerMngr> makeZoomLayer(const CLayerMngr* ASrc, sSize ANewSize, Integer AQuality,
                                          Integer AFlag, Byte ATextResizeOption) {
  return zoomList(ASrc, ANewSize, AQuality, AFlag, true, ATextResizeOption);
}

std::unique_ptr<CLayerMngr> makeResolutionLayersOld(const CLayerMngr* ASrc, sSize ANewSize,
                                                    Integer AFlag) {
  // Quality 1 selects FilterSmallenHQ for the images.
  return makeZoomLayer(ASrc, ANewSize, 1, AFlag);
}

std::unique_ptr<CLayerMngr> makeResolutionLayersHQ(const CLayerMngr* ASrc, sSize ANewSize,
                                                   Integer AFlag) {
  // Within the earlier generation, quality 2 leads to the plain scale path, not to scale2.
  return makeZoomLayer(ASrc, ANewSize, 2, AFlag);
}

std::unique_ptr<CLayerMngr> makeResolutionLayersHQ2(const CLayerMngr* ASrc, sSize ANewSize,
                                                    Integer AFlag, Byte ATextResizeOption) {
  // The overload with a text option is the later generation, so here quality 2 leads to scale2.
  return makeZoomLayer(ASrc, ANewSize, 2, AFlag, ATextResizeOption);
}

bool resizeLayerImageOld(CBlockVMTC* ASrc, CBlockVMTC* ADst) {
  return resizeBlockImage<false>(ASrc, ADst);
}

bool resizeLayerImageHQ(CBlockVMTC* ASrc, CBlockVMTC* ADst) {
  return resizeBlockImage<true>(ASrc, ADst);
}

// Mask counterpart of resizeBlockImage. The destination must already have its final size, because
// the scale is taken from the two masks' sizes.
bool resizeMaskImageHQ(CBlockVCH* ASrc, CBlockVCH* ADst) {
  CScaleMaskImage s(ASrc, ADst);
  const sBox sb{0, 0, ASrc->Width(), ASrc->Height()};
  const sBox db{0, 0, ADst->Width(), ADst->Height()};
  const bool ok = s.scale2(&sb, &db);
  if (ok) ADst->shrinkMemory();
  return ok;
}

}  // namespace vg
