/*
 * Keeps an ordered list of selection masks and builds new ones by merging a raster selection with
 * an entry. A mask's place is its view position, the negated paper coordinate of its image's top
 * left pixel, so rectangles are compared in paper coordinates and shifted back into image
 * coordinates for copying. Edits generally build a complete new entry outside the list, fill level
 * 0, release uniform blocks, rebuild the smaller levels and the preview, and only then swap it in,
 * handing the old entry to the caller. Functions that shift positions renumber the entries
 * afterwards.
 */
#include "layers/maskMngr.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/MyStream.h"

#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "platform/warning.h"

namespace vg {

namespace {

// clang-format off
constexpr std::array<std::u16string_view, 4> kAddTypeCaptions = {
    u"選択範囲をコピー(&C)",      // matNew
    u"選択範囲に加える(&A)",      // matAdd
    u"選択範囲から取り除く(&R)",  // matSub
    u"共通部分に置き換える(&E)",  // matAnd
};
// clang-format on

constexpr std::u16string_view kMaskCaptionBase = u"選択範囲";

// Whether the w bytes from (x, y) of each of h rows of src all hold v.
bool channelPieceHolds(const TChannel* src, Integer x, Integer y, Integer w, Integer h, Byte v) {
  for (Integer r = 0; r < h; ++r) {
    const Byte* p = src->at(x, y + r);
    for (Integer i = 0; i < w; ++i)
      if (p[i] != v) return false;
  }
  return true;
}

// Writes the box (0, 0, sz) of src into md's level 0 (a fresh image, every block 0 and without
// memory) at pos; false when nothing is written. A whole block that src holds one value in only
// takes that value and keeps no memory; the other blocks are copied.
bool putSelection(CMaskData* md, const TChannel* src, sSize sz, TPoint pos) {
  // Without a usable block size, or with a source that is not one byte per pixel, the block
  // shortcut below cannot work and the plain copy does everything.
  CBlockVCH* img = md->Image();
  const Integer u = img->BLOCK_UNIT;
  if (u <= 0 || sz.x <= 0 || sz.y <= 0 || src->getPixelBytes() != 1) {
    sBox box{0, 0, sz.x, sz.y};
    return md->Image()->copy(src, &pos, &box);
  }
  // The destination rectangle, clipped to the image and to src.
  const Integer x0 = std::max(pos.x, 0), y0 = std::max(pos.y, 0);
  // Source column = image column - pos.x, so the source's own end lies at pos.x + its width. With
  // pos.x -10, sz.x 100, an image 60 wide and a source 100 wide, columns 0 to 59 are written from
  // source columns 10 to 69.
  const Integer x1 = std::min({pos.x + sz.x, img->Width(), pos.x + src->Width()});
  const Integer y1 = std::min({pos.y + sz.y, img->Height(), pos.y + src->Height()});
  if (x0 >= x1 || y0 >= y1) return false;
  // Rounds down to the start of the block holding the first pixel: with u 16 and y0 20 the walk
  // begins at 16. y0 and x0 are already clipped to 0 or more, so the remainder is never negative.
  for (Integer by = y0 - y0 % u; by < y1; by += u)
    for (Integer bx = x0 - x0 % u; bx < x1; bx += u) {
      const Integer px0 = std::max(bx, x0), py0 = std::max(by, y0);
      const Integer px1 = std::min(bx + u, x1), py1 = std::min(by + u, y1);
      const Byte v = *src->at(px0 - pos.x, py0 - pos.y);
      // Blocks at the right and bottom border may be narrower than u, so a block counts as whole
      // when the piece covers the part that lies inside the image. A partly covered block must not
      // be filled, as its other pixels would change too.
      const bool whole = px0 == bx && py0 == by && px1 - px0 == std::min(u, img->Width() - bx) &&
                         py1 - py0 == std::min(u, img->Height() - by);
      if (whole && channelPieceHolds(src, px0 - pos.x, py0 - pos.y, px1 - px0, py1 - py0, v)) {
        // A fresh image already reads 0 here, so a zero block needs no write at all.
        if (v != 0) {
          sBox piece{px0, py0, px1 - px0, py1 - py0};
          img->fillArea(&piece, v);
        }
        continue;
      }
      TPoint at{px0, py0};
      sBox piece{px0 - pos.x, py0 - pos.y, px1 - px0, py1 - py0};
      img->copy(src, &at, &piece);
    }
  return true;
}

// All of src's level 0 put into dst's level 0 at pos through fn.
void combineLevel0(CMaskData* dst, const CBlockVCH* src, TPoint pos, fptrMixPixel1 fn) {
  sBox box{0, 0, src->Width(), src->Height()};
  dst->Image()->copyArea(src, &pos, &box, fn);
}

// The rectangle of the block grid that was committed or held a non-default value.
PMaskData newMask(Integer idx, Integer w, Integer h) {
  // Turns an entry whose image could not be made into null, so that callers have a single failure
  // to test. The entry is not in the list yet.
  auto md = std::make_unique<CMaskData>(idx, w, h);
  if (!md->hasMask()) return nullptr;
  return md;
}

// Inverts an entry's level 0 for the duration of a scope and restores it afterwards.
class InvertGuard {
 public:
  // Exclusive or with 255 maps v to 255 - v, and a second pass restores it exactly: 40 becomes
  // 215, then 40 again. The image is changed in place, so it must outlive the guard and must not
  // be read elsewhere as the normal mask meanwhile.
  explicit InvertGuard(CBlockVCH* img) : m_img(img) { m_img->FilterXor(255); }
  ~InvertGuard() {
    m_img->FilterXor(255);
    m_img->shrinkMemory();
  }
  InvertGuard(const InvertGuard&) = delete;
  InvertGuard& operator=(const InvertGuard&) = delete;

 private:
  CBlockVCH* m_img;
};

}  // namespace

std::u16string getMaskAddTypeCaption(Integer mat) {
  // The value is used directly as an index, so the table has to stay in the order of eMaskAddType.
  if (mat < 0 || mat >= static_cast<Integer>(kAddTypeCaptions.size())) return {};
  return std::u16string(kAddTypeCaptions[static_cast<std::size_t>(mat)]);
}

std::u16string defaultMaskCaption(Integer n) {
  std::u16string s(kMaskCaptionBase);
  for (char c : std::to_string(n)) s.push_back(static_cast<char16_t>(c));
  return s;
}

// ---------------------------------------------------------------------------------------
// CScaleMaskImage

CScaleMaskImage::CScaleMaskImage(CBlockVCH* src, CBlockVCH* dst) : srcImg(src), dstImg(dst) {
  srcSize = {src->Width(), src->Height()};
  dstSize = {dst->Width(), dst->Height()};
}

void* CScaleMaskImage::seekSrc(Integer x, Integer y) { return srcImg->seekPixel(x, y); }
void* CScaleMaskImage::seekDst(Integer x, Integer y) { return dstImg->seekPixel(x, y); }

bool scaleMaskImage(CBlockVCH* src, CBlockVCH* dst) {
  CScaleMaskImage s(src, dst);
  const sBox sb{0, 0, src->Width(), src->Height()};
  const sBox db{0, 0, dst->Width(), dst->Height()};
  const bool ok = s.scale(&sb, &db);
  // Runs after a failed scaling too, because blocks may have been committed before it stopped.
  dst->shrinkMemory();
  return ok;
}

// ---------------------------------------------------------------------------------------
// Construction and indices

CMaskMngr::CMaskMngr(Integer cap) {
  // cap only reserves room and does not limit the list. setCurIndex(0) on the empty list then
  // appends the first entry, which must exist before it can be given a caption.
  m_list.reserve(static_cast<std::size_t>(std::max(cap, 0)));
  setCurIndex(0);
  setDefaultCaption(0, 1);
}

CMaskMngr::~CMaskMngr() { deleteAll(); }

CMaskData* CMaskMngr::getMask(Integer idx) const {
  return chkIndex(idx) ? m_list[static_cast<std::size_t>(idx)].get() : nullptr;
}

Integer CMaskMngr::setCurIndex(Integer idx) {
  // An index equal to the count grows the list by one; a larger or negative one changes nothing,
  // and the caller gets the index that is still current.
  if (idx == getMaskCount()) m_list.push_back(std::make_unique<CMaskData>(idx));
  if (chkIndex(idx)) curIndex = idx;
  return curIndex;
}

void CMaskMngr::chkCurIndex() {
  // An emptied list gives -1, for which getActiveMask returns null. A list refilled afterwards
  // needs setCurIndex before it has a current entry again.
  if (curIndex >= getMaskCount()) curIndex = getMaskCount() - 1;
}

Integer CMaskMngr::findLastIndexMaskImage() const {
  for (Integer i = getMaxIndex(); i >= 0; --i)
    if (m_list[static_cast<std::size_t>(i)]->hasMask()) return i;
  return -1;
}

void CMaskMngr::renumberIndex() {
  // Dereferences every entry, so the list must not hold null.
  for (std::size_t i = 0; i < m_list.size(); ++i) m_list[i]->__setIndex(static_cast<Integer>(i));
}

Integer CMaskMngr::resetTotalNum(Integer n) { return std::exchange(totalNum, n); }

Cardinal CMaskMngr::calcMemSize() const {
  Cardinal sum = 0;
  for (const auto& m : m_list) sum += m->calcMemSize();
  return sum;
}

Integer CMaskMngr::getMaskValue(Integer AX, Integer AY, Integer AIndex) const {
  const CMaskData* md = getActiveMask();
  if (!maskHasImage(md)) return 0;
  return static_cast<Integer>(md->getMaskValue(AX, AY, AIndex));
}

bool CMaskMngr::setDefaultCaption(Integer idx, Integer d) {
  CMaskData* md = getMask(idx);
  if (md == nullptr) return false;
  // The counter moves only after the entry has been found, so a bad index uses up no number. A d
  // of 0 titles the entry with the present number.
  totalNum += d;
  md->setCaption(defaultMaskCaption(totalNum));
  return true;
}

void CMaskMngr::setPaperSize(sSize v) {
  if (v == FPaperSize) return;
  FPaperSize = v;
  updatePreviewAll();
}

void CMaskMngr::setMaxPreviewSize(sSize v) {
  if (v == FMaxPreviewSize) return;
  FMaxPreviewSize = v;
  // Previews wait until a paper size is known; setPaperSize then draws them with the size stored
  // here.
  if (FPaperSize.x > 0 && FPaperSize.y > 0) updatePreviewAll();
}

// ---------------------------------------------------------------------------------------
// Low-level edits

Integer CMaskMngr::insertAt(Integer idx, PMaskData md) {
  if (idx < 0 || idx > getMaskCount() || md == nullptr) return -1;
  // Inserting or removing leaves curIndex alone: it goes on naming a position, not the entry that
  // stood there.
  m_list.insert(m_list.begin() + idx, std::move(md));
  return idx;
}

PMaskData CMaskMngr::replaceAt(Integer idx, PMaskData md) {
  // A bad index appends instead of failing, and the null result is then the only sign of it.
  // Callers that need a real replacement check the index first.
  if (!chkIndex(idx)) {
    m_list.push_back(std::move(md));
    return nullptr;
  }
  return std::exchange(m_list[static_cast<std::size_t>(idx)], std::move(md));
}

PMaskData CMaskMngr::removeAt(Integer idx) {
  if (!chkIndex(idx)) return nullptr;
  PMaskData md = std::move(m_list[static_cast<std::size_t>(idx)]);
  m_list.erase(m_list.begin() + idx);
  return md;
}

void CMaskMngr::deleteAt(Integer idx) { removeAt(idx).reset(); }

Integer CMaskMngr::deleteAll() {
  const Integer n = getMaskCount();
  m_list.clear();
  chkCurIndex();
  return n;
}

// ---------------------------------------------------------------------------------------
// Editing

Integer CMaskMngr::insertMask(Integer idx) {
  if (idx < 0) idx = curIndex;
  Integer res = -1;
  try {
    // The caption comes second because setDefaultCaption finds the entry by its position in the
    // list. Exceptions are turned into -1.
    res = insertAt(idx, std::make_unique<CMaskData>(idx));
    if (res >= 0) setDefaultCaption(idx, 1);
  } catch (...) {
    res = -1;
  }
  renumberIndex();
  return res;
}

Integer CMaskMngr::insertMask(Integer idx, PMaskData md) {
  if (idx < 0) idx = curIndex;
  Integer res = -1;
  try {
    res = insertAt(idx, std::move(md));
  } catch (...) {
    res = -1;
  }
  renumberIndex();
  return res;
}

bool CMaskMngr::insertMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs, Integer mat) {
  // The entry now at idx is the operand, so the combination is made before the insertion pushes
  // that entry to idx + 1. Unlike the other overloads, a negative idx is not replaced by the
  // current one. With idx equal to the count there is no operand: matNew and matAdd append the
  // selection, matSub and matAnd fail.
  PMaskData md = createMask(idx, src, sz, ofs, mat);
  const bool ok = md != nullptr && insertAt(idx, std::move(md)) >= 0;
  renumberIndex();
  return ok;
}

Integer CMaskMngr::duplicateMask(Integer idx) {
  if (idx < 0) idx = curIndex;
  Integer res = -1;
  try {
    // The copy takes position idx and the original moves to idx + 1.
    if (const CMaskData* src = getMask(idx); src != nullptr)
      res = insertAt(idx, std::make_unique<CMaskData>(src));
  } catch (...) {
    res = -1;
  }
  renumberIndex();
  return res;
}

Integer CMaskMngr::moveMask(Integer dst, Integer src) {
  if (!chkIndex(dst) || !chkIndex(src) || dst == src) return -1;
  // dst is the final position, counted after the removal: in A B C D, moving 0 to 2 gives B C D
  // and then B C A D.
  PMaskData md = removeAt(src);
  insertAt(dst, std::move(md));
  renumberIndex();
  return dst;
}

bool CMaskMngr::replaceMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs, PMaskData& mask,
                            Integer mat) {
  mask.reset();
  PMaskData md = createMask(idx, src, sz, ofs, mat);
  if (md == nullptr) return false;
  // Ownership passes to the list in the next line, so this raw pointer is kept to set the caption
  // once the old entry is known.
  CMaskData* fresh = md.get();
  mask = replaceAt(idx, std::move(md));
  if (mask != nullptr) fresh->setCaption(mask->Caption());
  renumberIndex();
  // An added selection may have stretched the image beyond the paper. The intermediate entry that
  // shrinkSize replaces is discarded, while mask still holds the entry from before the whole edit.
  if (mat == matAdd) shrinkSize(idx);
  return true;
}

bool CMaskMngr::deleteMask(Integer idx, PMaskData& md) {
  if (!chkIndex(idx)) return false;
  // The slot stays, with its caption but without an image, so no other entry changes its index.
  // removeMask is the one that closes the gap.
  auto empty = std::make_unique<CMaskData>(idx);
  empty->setCaption(getMask(idx)->Caption());
  md = replaceAt(idx, std::move(empty));
  renumberIndex();
  return true;
}

bool CMaskMngr::removeMask(Integer idx, PMaskData& md) {
  if (!chkIndex(idx)) return false;
  md = removeAt(idx);
  // Taking out the last entry while it is current moves curIndex back by one.
  chkCurIndex();
  renumberIndex();
  return true;
}

bool CMaskMngr::replaceMask(Integer idx, PMaskData& md) {
  if (!chkIndex(idx)) return false;
  // Calling this again with the same md puts the first state back. md must not be null, since
  // renumberIndex visits the slot right away.
  std::swap(m_list[static_cast<std::size_t>(idx)], md);
  chkCurIndex();
  renumberIndex();
  return true;
}

bool CMaskMngr::copyMask(Integer dst, Integer src, PMaskData& md) {
  bool ok = false;
  if (chkIndex(dst) && chkIndex(src)) {
    try {
      // The copy is complete before replaceAt runs, so an exception leaves list and md untouched,
      // and dst may equal src.
      md = replaceAt(dst, std::make_unique<CMaskData>(getMask(src)));
      ok = true;
    } catch (...) {
      ok = false;
    }
  }
  renumberIndex();
  return ok;
}

bool CMaskMngr::bindMask(Integer dst, Integer src, PMaskData& md, Integer mat) {
  const CMaskData* s = getMask(src);
  if (!maskHasImage(s) || !chkIndex(dst)) return false;
  // Only a target that already has an image needs a real combination. The builders read a flat
  // TChannel, so the source's blocks are first written out into one, and the source's view
  // position serves as the selection's offset.
  if (mat != matNew && getMask(dst)->hasMask()) {
    const CBlockVCH* img = s->Image();
    TChannel raster(img->Width(), img->Height());
    TPoint at{0, 0};
    sBox all{0, 0, img->Width(), img->Height()};
    img->copyTo(&raster, &at, &all, false);
    PMaskData combined = createMask(dst, &raster, {img->Width(), img->Height()}, s->viewPos(), mat);
    if (combined == nullptr) return false;
    CMaskData* c = combined.get();
    md = replaceAt(dst, std::move(combined));
    c->setCaption(md->Caption());
    return true;
  }
  // For a target without an image, adding is the same as copying. Subtracting from it or
  // intersecting with it has nothing to work on and returns false.
  if (mat == matNew || mat == matAdd) {
    if (!copyMask(dst, src, md)) return false;
    getMask(dst)->setCaption(md->Caption());
    return true;
  }
  return false;
}

bool CMaskMngr::invertMask(Integer idx) {
  CMaskData* md = getMask(idx);
  if (!maskHasImage(md)) return false;
  // Level 0 is inverted first, then blocks that became uniform are released, and the smaller
  // levels are rebuilt last from the final content.
  md->Image()->FilterXor(255);
  md->Image()->shrinkMemory();
  md->updateMipmap();
  return true;
}

bool CMaskMngr::invertMaskEx(Integer idx, PMaskData& omd) {
  CMaskData* md = getMask(idx);
  if (!maskHasImage(md)) return false;
  sRect r;
  // A mask inside the paper is inverted in place and omd stays as it was; inverting again undoes
  // that. A mask reaching outside is replaced by an extended copy, and omd receives the old entry.
  if (getMaskRect(md, &r)) return invertMask(idx);
  PMaskData ext;
  if (!makeExtendMask(md, ext)) return false;
  ext->Image()->FilterXor(255);
  ext->Image()->shrinkMemory();
  ext->updateMipmap();
  omd = replaceAt(idx, std::move(ext));
  renumberIndex();
  return true;
}

bool CMaskMngr::makeExtendMask(const CMaskData* md, PMaskData& nmd) {
  try {
    sRect R;
    md->getMaskRect(&R);
    // With paper 100 x 80 and a mask at x -20 to 60, y 10 to 50, the union is x -20 to 100, y 0 to
    // 80. The new image is 120 x 80, the old content goes to (0, 10) and the view position becomes
    // (20, 0). The added area starts at 0, so invertMaskEx turns it into 255.
    const sRect U = rectUnion(R, {0, 0, FPaperSize.x, FPaperSize.y});
    PMaskData n = newMask(md->getIndex(), rectW(U), rectH(U));
    if (n == nullptr) throw std::bad_alloc();
    n->Image()->copyArea(md->Image(), R.x0 - U.x0, R.y0 - U.y0, false);
    n->Image()->shrinkMemory();
    n->updateMipmap();
    n->setViewPos({-U.x0, -U.y0});
    n->setCaption(md->Caption());
    nmd = std::move(n);
    return true;
  } catch (...) {
    showWarning(u"makeExtendMask: exception!");
    return false;
  }
}

bool CMaskMngr::insidePaperOrEmpty(Integer idx) const {
  const CMaskData* md = getMask(idx);
  sRect r;
  return !maskHasImage(md) || getMaskRect(md, &r);
}

bool CMaskMngr::cutOutside(Integer idx, PMaskData& md) {
  if (insidePaperOrEmpty(idx)) return false;
  const CMaskData* e = getMask(idx);
  sRect R;
  e->getMaskRect(&R);
  PMaskData n = newMask(idx, FPaperSize.x, FPaperSize.y);
  if (n == nullptr) return false;
  // The new image is the paper itself, so paper coordinates are image coordinates: with R.x0 -20,
  // old column 20 lands in column 0.
  n->Image()->copyArea(e->Image(), R.x0, R.y0, false);
  n->Image()->shrinkMemory();
  n->updateMipmap();
  updatePreview(n.get());
  n->setCaption(e->Caption());
  md = replaceAt(idx, std::move(n));
  return true;
}

bool CMaskMngr::cutOutside(Integer idx) {
  PMaskData md;
  return cutOutside(idx, md);
}

bool CMaskMngr::shrinkSize(Integer idx, PMaskData& md) {
  if (insidePaperOrEmpty(idx)) return false;
  const CMaskData* e = getMask(idx);
  sRect Q;
  // Without such a rectangle there is nothing to keep outside the paper, and the entry is cut to
  // the paper instead.
  if (!e->getMaskEnbRect(&Q)) return cutOutside(idx, md);
  sRect R;
  e->getMaskRect(&R);
  // The image is at least as large as the paper but starts at Q's corner. With Q at x -20 to 60
  // and paper width 100, it is 100 wide, has view x 20 and covers paper columns -20 to 79.
  PMaskData n = newMask(idx, std::max(rectW(Q), FPaperSize.x), std::max(rectH(Q), FPaperSize.y));
  if (n == nullptr) return false;
  n->Image()->copyArea(e->Image(), R.x0 - Q.x0, R.y0 - Q.y0, false);
  n->Image()->shrinkMemory();
  n->updateMipmap();
  n->setViewPos({-Q.x0, -Q.y0});
  updatePreview(n.get());
  n->setCaption(e->Caption());
  md = replaceAt(idx, std::move(n));
  return true;
}

bool CMaskMngr::shrinkSize(Integer idx) {
  PMaskData md;
  return shrinkSize(idx, md);
}

// ---------------------------------------------------------------------------------------
// Combination of a new selection (image: box (0, 0, sz) of src; view position ofs; paper
// rectangle C) with entry idx (paper rectangle R)

PMaskData CMaskMngr::createNewMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs) const {
  PMaskData md = newMask(idx, sz.x, sz.y);
  // A selection of which nothing can be written yields null instead of an empty mask. The builders
  // set no caption; that is left to their callers.
  if (md == nullptr || !putSelection(md.get(), src, sz, {0, 0})) return nullptr;
  md->setViewPos(ofs);
  md->Image()->shrinkMemory();
  return md;
}

PMaskData CMaskMngr::createAddMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs) const {
  const CMaskData* E = getMask(idx);
  if (!maskHasImage(E)) return createNewMask(idx, src, sz, ofs);
  // Paper position = image position - view position. An offset of (-10, -5) with size 30 x 20
  // gives C = x 10 to 40, y 5 to 25. With R = x 0 to 20, y 0 to 20, the union is 40 x 25, the
  // selection goes to (10, 5) and the entry to (0, 0).
  const sRect C{-ofs.x, -ofs.y, sz.x - ofs.x, sz.y - ofs.y};
  sRect R;
  E->getMaskRect(&R);
  const sRect U = rectUnion(C, R);
  PMaskData md = newMask(idx, rectW(U), rectH(U));
  if (md == nullptr) return nullptr;
  putSelection(md.get(), src, sz, {C.x0 - U.x0, C.y0 - U.y0});
  combineLevel0(md.get(), E->Image(), {R.x0 - U.x0, R.y0 - U.y0}, putByteMax);
  md->setViewPos({-U.x0, -U.y0});
  md->Image()->shrinkMemory();
  return md;
}

PMaskData CMaskMngr::createSubMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs) const {
  // Not const, unlike in the other builders, because the entry's own image is inverted for a
  // while.
  CMaskData* E = getMask(idx);
  if (!maskHasImage(E)) return nullptr;
  const sRect C{-ofs.x, -ofs.y, sz.x - ofs.x, sz.y - ofs.y};
  sRect R;
  E->getMaskRect(&R);
  // The result keeps the entry's rectangle, since subtracting cannot add area. Parts of the
  // selection outside R are clipped away by putSelection.
  PMaskData md = newMask(idx, rectW(R), rectH(R));
  if (md == nullptr) return nullptr;
  putSelection(md.get(), src, sz, {C.x0 - R.x0, C.y0 - R.y0});
  {
    // 255 - max(new, 255 - E) = min(E, 255 - new), never reaching beyond R.
    InvertGuard inverted(E->Image());
    // With new 200 and E 100 the inverted entry is 155, the maximum is 200 and the final inversion
    // gives 55. Where new is 0 the maximum is 155 and 100 comes back unchanged.
    combineLevel0(md.get(), E->Image(), {0, 0}, putByteMax);
    md->Image()->FilterXor(255);
  }
  md->setViewPos(E->viewPos());
  md->Image()->shrinkMemory();
  return md;
}

PMaskData CMaskMngr::createAndMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs) const {
  const CMaskData* E = getMask(idx);
  if (!maskHasImage(E)) return nullptr;
  const sRect C{-ofs.x, -ofs.y, sz.x - ofs.x, sz.y - ofs.y};
  sRect R;
  E->getMaskRect(&R);
  const sRect U = rectUnion(C, R);
  PMaskData md = newMask(idx, rectW(U), rectH(U));
  if (md == nullptr) return nullptr;
  putSelection(md.get(), src, sz, {C.x0 - U.x0, C.y0 - U.y0});
  combineLevel0(md.get(), E->Image(), {R.x0 - U.x0, R.y0 - U.y0}, putByteMul);
  // The combination touches only the entry's box, so selection pixels elsewhere in the union would
  // survive. With the selection at x 10 to 40 and the entry at x 0 to 20, columns 20 to 39 are
  // cleared here.
  sBox inside{R.x0 - U.x0, R.y0 - U.y0, rectW(R), rectH(R)};
  md->Image()->fillOutside(&inside, 0);
  md->setViewPos({-U.x0, -U.y0});
  md->Image()->shrinkMemory();
  return md;
}

PMaskData CMaskMngr::createMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs,
                                Integer mat) {
  PMaskData md;
  switch (mat) {
    case matNew:
      md = createNewMask(idx, src, sz, ofs);
      break;
    case matAdd:
      md = createAddMask(idx, src, sz, ofs);
      break;
    case matSub:
      md = createSubMask(idx, src, sz, ofs);
      break;
    case matAnd:
      md = createAndMask(idx, src, sz, ofs);
      break;
    default:
      return nullptr;
  }
  // The builders fill level 0 only, so the smaller levels and the preview are made here, once for
  // all four types.
  if (md != nullptr) {
    md->updateMipmap();
    updatePreview(md.get());
  }
  return md;
}

// ---------------------------------------------------------------------------------------
// Geometry and previews

bool CMaskMngr::getMaskRect(const CMaskData* md, psRect r) const {
  if (!maskHasImage(md)) return false;
  // r is filled in even when the answer is false for a mask reaching outside, and left alone only
  // when there is no image. x1 and y1 are exclusive, hence the - 1: on paper 100 wide, x 0 to 100
  // is inside and x 0 to 101 is not.
  md->getMaskRect(r);
  return r->x0 >= 0 && r->x0 <= FPaperSize.x - 1 && r->x1 - 1 >= 0 &&
         r->x1 - 1 <= FPaperSize.x - 1 && r->y0 >= 0 && r->y0 <= FPaperSize.y - 1 &&
         r->y1 - 1 >= 0 && r->y1 - 1 <= FPaperSize.y - 1;
}

bool CMaskMngr::hasExtendSize(Integer idx, sSize APaperSize) const {
  if (idx < 0) idx = curIndex;
  const CMaskData* md = getMask(idx);
  if (!maskHasImage(md)) return false;
  const TPoint v = md->viewPos();
  // A positive view position means the image starts left of or above the paper, and width - v.x is
  // its right edge in paper coordinates. The test uses the size passed in, not FPaperSize.
  return v.x > 0 || v.y > 0 || APaperSize.x < md->Image()->Width() - v.x ||
         APaperSize.y < md->Image()->Height() - v.y;
}

Integer CMaskMngr::findMaxRect(sRect& ar) const {
  Integer n = 0;
  for (const auto& m : m_list) {
    if (!m->hasMask()) continue;
    sRect r;
    m->getMaskRect(&r);
    // ar is widened, not reset, so the rectangle the caller puts in takes part in the result. The
    // return value counts the entries with an image.
    ar = rectUnion(ar, r);
    ++n;
  }
  return n;
}

void CMaskMngr::updatePreview(CMaskData* md) {
  if (md != nullptr)
    md->makePreview(FPaperSize.x, FPaperSize.y, FMaxPreviewSize.x, FMaxPreviewSize.y);
}

void CMaskMngr::updatePreviewAll() {
  for (auto& m : m_list) updatePreview(m.get());
}

// ---------------------------------------------------------------------------------------
// Resolution change

PMaskData CMaskMngr::makeResizeMask(Integer idx, sSize size, Integer quality) const {
  if ((quality != 1 && quality != 2) || !chkIndex(idx)) return nullptr;
  const CMaskData* e = getMask(idx);
  // An entry without an image still yields an entry, so that the rescaled list keeps its length
  // and order; null is reserved for failure.
  if (!e->hasMask()) {
    auto md = std::make_unique<CMaskData>(idx);
    md->setCaption(e->Caption());
    return md;
  }
  if (FPaperSize.x <= 0 || FPaperSize.y <= 0) return nullptr;
  // The rates carry 16 fractional bits: paper width 1000 to 1500 gives 98304, and an image 300
  // wide becomes 300 * 98304 >> 16 = 450. The 64-bit products keep large sizes from overflowing
  // before the range check.
  const std::int64_t rateX = fixDiv(size.x, FPaperSize.x);
  const std::int64_t rateY = fixDiv(size.y, FPaperSize.y);
  const std::int64_t w = (e->Image()->Width() * rateX) >> 16;
  const std::int64_t h = (e->Image()->Height() * rateY) >> 16;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return nullptr;
  PMaskData md = newMask(idx, static_cast<Integer>(w), static_cast<Integer>(h));
  if (md == nullptr) return nullptr;
  if (quality == 1) {
    e->Image()->FilterSmallenHQ(md->Image());
  } else if (!scaleMaskImage(e->Image(), md->Image())) {
    return nullptr;
  }
  // The shift rounds down for negative positions as well: at rate 1.5, -3 becomes -5, not -4.
  md->setViewPos({static_cast<Integer>((e->viewPos().x * rateX) >> 16),
                  static_cast<Integer>((e->viewPos().y * rateY) >> 16)});
  md->setCaption(e->Caption());
  md->updateMipmap();
  // Takes the new size directly, because FPaperSize still holds the old one, on which the rates
  // are based.
  md->makePreview(size.x, size.y, FMaxPreviewSize.x, FMaxPreviewSize.y);
  return md;
}

bool CMaskMngr::changeResolution(sSize size, Integer quality) {
  std::vector<PMaskData> scaled;
  scaled.reserve(m_list.size());
  for (Integer i = 0; i < getMaskCount(); ++i) {
    PMaskData md = makeResizeMask(i, size, quality);
    if (md == nullptr) return false;
    scaled.push_back(std::move(md));
  }
  // The count is unchanged, so curIndex stays valid. FPaperSize is not updated here; until
  // setPaperSize is called, another rescaling would again start from the old paper size.
  m_list.swap(scaled);
  return true;
}

std::unique_ptr<CMaskMngr> CMaskMngr::makeZoomMask(sSize size, Integer quality) const {
  const CursorHandle previous = setWaitCursor();
  std::unique_ptr<CMaskMngr> list;
  try {
    list = std::make_unique<CMaskMngr>(16);
    // The constructor has put in a default entry, which has to go before the copies are appended.
    // Setting both sizes while the list is empty also avoids drawing previews twice.
    list->deleteAll();
    list->setPaperSize(size);
    list->setMaxPreviewSize(FMaxPreviewSize);
    for (Integer i = 0; i < getMaskCount(); ++i) {
      PMaskData md = makeResizeMask(i, size, quality);
      // Sends a failed entry down the same path as an exception: the partial list is dropped, null
      // is returned and the cursor is still restored.
      if (md == nullptr) throw std::bad_alloc();
      list->insertAt(list->getMaskCount(), std::move(md));
    }
    // Needed because deleteAll left the new list's current index at -1.
    list->setCurIndex(curIndex);
  } catch (...) {
    debugMessage(0, "makeZoomMask: Exception!");
    list.reset();
  }
  restoreCursor(previous);
  return list;
}

}  // namespace vg
