/*
 * Implements repeating patterns: a base with period, offset and zoom, a byte pattern with mipmap
 * levels, and a tone whose values come from a generator. The base and byte patterns look up a
 * pixel by adding ofs and wrapping into the period; a tone's getValue subtracts ofs and asks its
 * generator. Level 0 is the image that gets replaced, and the other levels are rebuilt from there.
 * A tone goes through build to get its tile and be enabled. The closing procedures make a copy
 * with the zoom worked in and compare two patterns by content.
 */
#include "core/patObj.h"

#include <cstdint>

#include "core/scaleImage.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <typeinfo>

#include "core/MyStream.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/tone.h"

namespace vg {

namespace {

// Process-wide pattern identifiers, starting at 1.
std::atomic<Integer> gPatternCounter{1};
Integer takePatternID() { return gPatternCounter.fetch_add(1); }

// Trunc toward zero, saturating (a tone with dpi 0 must not be undefined behaviour).
Integer truncSat(double t) {
  if (!(t == t)) return 0;
  if (t >= 2147483647.0) return 2147483647;
  if (t <= -2147483648.0) return -2147483647 - 1;
  return static_cast<Integer>(t);
}

// Remainder of a division truncating toward zero, plus m when negative. Positions and offsets
// from files are added in 64 bits, so any offset wraps without overflowing.
Integer wrapInto(std::int64_t v, Integer m) {
  // The remainder keeps the sign of v: −1 in a period of 64 gives −1, then 63. m must be positive.
  std::int64_t r = v % m;
  if (r < 0) r += m;
  return static_cast<Integer>(r);
}

// Copies the overlap of src (from (0, 0)) into dst at (0, 0).
void copyChannelAtOrigin(TChannel* dst, const TChannel* src) {
  // An unusable side leaves dst untouched, and pixels outside the overlap keep their values.
  if (!isImageEnable(dst) || !isImageEnable(src)) return;
  const Integer w = std::min(dst->Width(), src->Width());
  const Integer h = std::min(dst->Height(), src->Height());
  for (Integer y = 0; y < h; ++y) std::copy(src->at(0, y), src->at(0, y) + w, dst->at(0, y));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CPatObj

CPatObj::CPatObj(Integer x, Integer y, Integer f) : Fid(takePatternID()), size{x, y}, flags(f) {}

// imgObj is not copied, since both objects would then delete the same image; the derived
// constructor supplies its own. The copy also takes a fresh Fid.
CPatObj::CPatObj(const CPatObj* src)
    : enable(src->enable),
      Fid(takePatternID()),
      objType(src->objType),
      ofs(src->ofs),
      size(src->size),
      zoom(src->zoom),
      flags(src->flags),
      Fname(src->Fname) {}

// A subclass whose image is owned elsewhere must clear imgObj first, as CPat8 does, or it would be
// deleted twice.
CPatObj::~CPatObj() { delete imgObj; }

Integer CPatObj::setNewID() {
  const Integer old = Fid;
  Fid = takePatternID();
  return old;
}

// The result tells whether the image is usable, not the new state. Without a usable image even
// switching off is refused.
bool CPatObj::setEnable(bool sw) {
  const bool valid = isImageEnable(imgObj);
  if (valid) enable = sw;
  return valid;
}

void* CPatObj::seekPattern(Integer x, Integer y) const {
  if (size.x <= 0 || size.y <= 0) return nullptr;
  return seek(wrapInto(std::int64_t(x) + ofs.x, size.x), wrapInto(std::int64_t(y) + ofs.y, size.y));
}

// dat must point at column x of a row. Past the last column it steps back a whole period: with
// size.x 64, column 63 is followed by 0.
void CPatObj::nextScreenTone(PByte& dat, Integer& x) const {
  if (imgObj == nullptr) return;
  const Integer px = static_cast<Integer>(imgObj->getPixelBytes());
  ++x;
  dat += px;
  if (x >= size.x) {
    x = 0;
    dat -= std::ptrdiff_t(px) * size.x;
  }
}

void CPatObj::getOfsSize(sSize* sz) const { *sz = size; }

void CPatObj::getZoomRange(sRange* rng) const {
  // The lower limit in percent keeps the shorter side near 10 pixels: an edge of 64 gives 1000 /
  // 64 = 15, and 64 × 15 / 100 = 9.
  const Integer edge = std::min(size.x, size.y);
  // A pattern without pixels has no smallest zoom of its own; keep its natural size allowed.
  rng->min = (edge > 0) ? 1000 / edge : 100;
  rng->max = 200;
}

void CPatObj::setName(const std::string& str) { Fname = str; }

bool CPatObj::copyImage(const TChannel*) { return false; }

// Draws nothing by itself; drawImageRepeat calls it once per tile, so a subclass supplies the
// pixels.
void CPatObj::drawImage(TMTC*, const sBox*) {}

void CPatObj::drawImageRepeat(TMTC* tc, const sBox* reqBox) {
  if (tc == nullptr || reqBox == nullptr || size.x <= 0 || size.y <= 0) return;
  sBox box = *reqBox;
  if (!tc->clipping(&box)) return;
  // Tiles restart at the box corner, not at the image origin, and ignore ofs.
  for (Integer y = 0; y < box.h; y += size.y) {
    // The last row of tiles is cut to the box: height 150 with a period of 64 gives 64, 64 and 22.
    const Integer th = std::min(size.y, box.h - y);
    for (Integer x = 0; x < box.w; x += size.x) {
      const sBox t{box.x + x, box.y + y, std::min(size.x, box.w - x), th};
      drawImage(tc, &t);
    }
  }
}

void CPatObj::drawPreview(TMTC* tc, const sBox* reqBox) { drawImageRepeat(tc, reqBox); }

// ---------------------------------------------------------------------------------------
// CPat8

CPat8::CPat8(Integer x, Integer y, Integer f) : CPatObj(x, y, f) {
  for (Integer i = 0; i < kToneMipmapLevels; ++i) {
    auto ch = std::make_unique<TChannel>();
    // A channel that could not be sized still joins the list, so level 0 exists and indices stay
    // equal to level numbers.
    if (ch->Resize(x, y) && ch->isEnable()) ch->PixelFill(0);
    FPatternMipmaps.push_back(std::move(ch));
  }
  // Both pointers only borrow level 0; the list owns it.
  FPattern = FPatternMipmaps[0].get();
  imgObj = FPattern;
}

CPat8::CPat8(const CPat8* src) : CPatObj(src), Fnega(src->Fnega) {
  for (Integer i = 0; i < kToneMipmapLevels; ++i) {
    auto ch = std::make_unique<TChannel>();
    // The new levels take the period's size, which can differ from the source levels' size after
    // update; only the overlap is copied.
    if (ch->Resize(src->size.x, src->size.y)) copyChannelAtOrigin(ch.get(), src->level(i));
    FPatternMipmaps.push_back(std::move(ch));
  }
  FPattern = FPatternMipmaps[0].get();
  imgObj = FPattern;
}

CPat8::~CPat8() {
  imgObj = nullptr;  // owned by the level list
  FPattern = nullptr;
  FPatternMipmaps.clear();
}

TChannel* CPat8::level(Integer i) const {
  if (i < 0 || i >= Integer(FPatternMipmaps.size())) return nullptr;
  return FPatternMipmaps[i].get();
}

// Must follow a change of level 0, or lookups with a higher AMipmapIndex would still read the old
// image.
void CPat8::rebuildMipmaps() {
  TChannel* levels[kToneMipmapLevels];
  for (Integer i = 0; i < kToneMipmapLevels; ++i) levels[i] = level(i);
  buildTileMipmaps(levels);
}

// Has no bounds check: the caller must have wrapped or clipped x and y into level 0.
void* CPat8::seek(Integer x, Integer y) const { return FPattern->at(x, y); }

PByte CPat8::seekPattern(Integer x, Integer y, Integer AMipmapIndex) const {
  const TChannel* ch = level(AMipmapIndex);
  if (size.x <= 0 || size.y <= 0 || !isImageEnable(ch) || ch->Width() <= 0 || ch->Height() <= 0)
    return nullptr;
  // Wraps by the period first, then by the level: with size.x 64 and a level 50 wide, position 60
  // ends at 60 % 50 = 10.
  Integer px = wrapInto(std::int64_t(x) + ofs.x, size.x);
  Integer py = wrapInto(std::int64_t(y) + ofs.y, size.y);
  // update() may leave the levels smaller than the period; never read past them.
  if (px >= ch->Width()) px %= ch->Width();
  if (py >= ch->Height()) py %= ch->Height();
  return ch->at(px, py);
}

// A position without a pixel counts as 0 before inversion, so an inverted pattern answers 255
// there.
Byte CPat8::getValue(Integer x, Integer y, Integer AMipmapIndex) const {
  const PByte p = seekPattern(x, y, AMipmapIndex);
  const Byte v = p ? *p : 0;
  return Fnega ? Byte(255 - v) : v;
}

bool CPat8::copyImage(const TChannel* ch) {
  // Channel sizes stay as they are, so a larger image is cropped; update resizes the levels to the
  // image instead.
  copyChannelAtOrigin(FPattern, ch);
  rebuildMipmaps();
  return true;
}

bool CPat8::update(const TChannel* ch) {
  if (ch == nullptr) return false;
  bool ok = true;
  // Resize stands left of && so that a failure in one level does not skip the rest. The period in
  // size is not changed.
  for (auto& lv : FPatternMipmaps) ok = lv->Resize(ch->Width(), ch->Height()) && ok;
  if (!ok) return false;
  copyChannelAtOrigin(FPattern, ch);
  rebuildMipmaps();
  return true;
}

// Copies pixels only, no attributes. The levels are taken over one by one, so no rebuild is
// needed.
void CPat8::copy(const CPat8* src) {
  if (src == nullptr || src == this) return;
  for (Integer i = 0; i < kToneMipmapLevels; ++i) copyChannelAtOrigin(level(i), src->level(i));
}

void CPat8::drawImage(TMTC* tc, const sBox* reqBox) {
  if (tc == nullptr || reqBox == nullptr || !isImageEnable(FPattern) || !tc->isEnable()) return;
  TPoint dpos{reqBox->x, reqBox->y};
  sBox sbox{0, 0, reqBox->w, reqBox->h};
  if (!clipBltBox(tc->size(), FPattern->size(), dpos, sbox)) return;
  for (Integer y = 0; y < sbox.h; ++y) {
    for (Integer x = 0; x < sbox.w; ++x) {
      // High values come out dark: 255 is drawn as 0. Neither ofs nor Fnega is applied, and only
      // the three colour bytes are written.
      const Byte v = Byte(255 - *static_cast<const Byte*>(seek(sbox.x + x, sbox.y + y)));
      sBGRA* d = tc->seekPixel(dpos.x + x, dpos.y + y);
      d->b = d->g = d->r = v;
    }
  }
}

// ---------------------------------------------------------------------------------------
// CPat8Tone

CPat8Tone::CPat8Tone() : CPat8(64, 64, 18) {
  // copyPatternZoomed branches on this value and then casts to CPat8Tone, so type value and class
  // must agree.
  objType = potTone;
  initToneAttr(toneAttr);
}

CPat8Tone::CPat8Tone(const CPat8Tone* src) : CPat8(src), toneAttr(src->toneAttr) {
  // An owned generator cannot be shared, because the source deletes it; the copy gets a new one
  // and needs build. A borrowed generator is shared and must outlive both tones.
  if (src->ownMaker) {
    try {
      toneMaker = new CToneMaker();
      ownMaker = true;
    } catch (const std::bad_alloc&) {
      toneMaker = nullptr;
    }
    // The new generator has no tile yet: no composite may read it before build.
    enable = false;
  } else {
    toneMaker = src->toneMaker;
    ownMaker = false;
    if (toneMaker == nullptr) enable = false;
  }
}

CPat8Tone::~CPat8Tone() { releaseMaker(); }

// Clears pointer and ownership together, so a repeated call does nothing.
void CPat8Tone::releaseMaker() {
  if (ownMaker) delete toneMaker;
  toneMaker = nullptr;
  ownMaker = false;
}

bool CPat8Tone::build(const SToneAttr* attr, CToneMaker* maker, bool mk, const TChannel* ch) {
  if (attr == nullptr) return false;
  if (maker != nullptr) {
    // Passing the generator already attached keeps it and its ownership; releasing it first could
    // delete the very object about to be used.
    if (maker != toneMaker) {
      releaseMaker();
      toneMaker = maker;
      ownMaker = false;
    }
  } else {
    releaseMaker();
    try {
      toneMaker = new CToneMaker();
      ownMaker = true;
    } catch (const std::bad_alloc&) {
      enable = false;  // the previous generator is gone
      return false;
    }
  }
  // Without ch the pixels are filled from the generator, so its tile has to be built. With ch, mk
  // false keeps the generator's tile as it stands.
  if (ch == nullptr) mk = true;
  if (mk) {
    if (!buildToneCached(*toneMaker, static_cast<eTonePatType>(static_cast<Byte>(attr->pattern)),
                         attr->dpi / attr->line, attr->degree, attr->percent, attr->band)) {
      // The attached generator has no usable tile: keep this tone out of composites.
      enable = false;
      return false;
    }
  }
  // Attributes are adopted only after the tile succeeded, so a failed build keeps the former ones.
  // The caller may pass this tone's own toneAttr.
  if (attr != &toneAttr) toneAttr = *attr;
  setEnable(true);
  // Only level 0 is filled here; getValue asks the generator for the wanted mipmap level and does
  // not read the pattern's levels.
  if (ch == nullptr) return toneMaker->fill(FPattern, 0, 0);
  return update(ch);
}

void* CPat8Tone::seek(Integer x, Integer y) const {
  debugMessage(0, "");
  return CPat8::seek(x, y);
}

Byte CPat8Tone::getValue(Integer x, Integer y, Integer AMipmapIndex) const {
  const Byte v =
      // The offset is taken off modulo 2^32: an offset from a file never overflows.
      toneMaker ? static_cast<Byte>(toneMaker->getTone(Integer(Cardinal(x) - Cardinal(ofs.x)),
                                                       Integer(Cardinal(y) - Cardinal(ofs.y)),
                                                       AMipmapIndex))
                : 0;
  return Fnega ? Byte(255 - v) : v;
}

void CPatObj::getValues(Integer x, Integer y, Integer w, Integer AMipmapIndex, Byte* out) const {
  // Only a tone of the class itself: a subclass may read its values another way.
  if (typeid(*this) == typeid(CPat8Tone)) {
    // This branch must agree with CPat8Tone::getValue: same subtraction of ofs, same inversion,
    // and 0 before inversion when there is no generator.
    const auto* tone = static_cast<const CPat8Tone*>(this);
    if (tone->toneMaker == nullptr) {
      std::fill_n(out, w, Byte(tone->Fnega ? 255 : 0));
      return;
    }
    tone->toneMaker->getToneRow(Integer(Cardinal(x) - Cardinal(ofs.x)),
                                Integer(Cardinal(y) - Cardinal(ofs.y)), w, AMipmapIndex, out);
    if (tone->Fnega)
      for (Integer j = 0; j < w; ++j) out[j] = Byte(255 - out[j]);
    return;
  }
  // The unsigned addition lets positions past the largest Integer wrap instead of overflowing.
  for (Integer j = 0; j < w; ++j)
    out[j] = getValue(Integer(Cardinal(x) + Cardinal(j)), y, AMipmapIndex);
}

void CPat8Tone::getOfsSize(sSize* sz) const {
  if (enable)
    *sz = {100, 100};
  else
    *sz = size;
}

void CPat8Tone::getZoomRange(sRange* rng) const {
  const double line = toneAttr.line, dpi = toneAttr.dpi;
  rng->min = truncSat(line * 350 / dpi);
  rng->max = truncSat(line * 12750 / dpi);
}

void CPat8Tone::setName(const std::string& str) {
  CPatObj::setName(str);
  toneAttr.name = str;
}

// Reads the generator at image coordinates plus (dx, dy), so neighbouring boxes join without a
// seam, unlike the base tiling that restarts at each box.
void CPat8Tone::drawImageWithOffset(TMTC* tc, const sBox* reqBox, Integer dx, Integer dy) {
  if (!enable || toneMaker == nullptr || tc == nullptr || reqBox == nullptr) return;
  sBox box = *reqBox;
  if (!tc->clipping(&box)) return;
  for (Integer y = box.y; y < box.y + box.h; ++y) {
    for (Integer x = box.x; x < box.x + box.w; ++x) {
      const Byte v = Byte(255 - toneMaker->getTone(x + dx, y + dy, 0));
      sBGRA* d = tc->seekPixel(x, y);
      d->b = d->g = d->r = v;
    }
  }
}

void CPat8Tone::drawImage(TMTC* tc, const sBox* reqBox) { drawImageWithOffset(tc, reqBox, 0, 0); }

void CPat8Tone::drawImageRepeat(TMTC* tc, const sBox* reqBox) { drawImage(tc, reqBox); }

// Tiles the stored level 0 without asking enable or the generator, so a disabled tone can still be
// previewed.
void CPat8Tone::drawPreview(TMTC* tc, const sBox* reqBox) {
  if (tc == nullptr || reqBox == nullptr || size.x <= 0 || size.y <= 0) return;
  sBox box = *reqBox;
  if (!tc->clipping(&box)) return;
  for (Integer y = 0; y < box.h;) {
    const Integer th = std::min(size.y, box.h - y);
    for (Integer x = 0; x < box.w; x += size.x) {
      TPoint dpos{box.x + x, box.y + y};
      sBox sbox{0, 0, std::min(size.x, box.w - x), th};
      tc->copyArea(FPattern, &dpos, &sbox);
    }
    y += th;
  }
  // Inverts the colour bytes and leaves the top one. It runs once, after all tiles, since a second
  // pass would undo it.
  tc->effectXor(&box, 0x00FFFFFFu);
}

// ---------------------------------------------------------------------------------------
// Procedures

bool copyPatternZoomed(CPat8*& work, const CPat8* pat) {
  // work is input and output: the standard branch may delete it and store a new object, so the
  // caller must not keep an older copy of the pointer.
  if (work == nullptr || pat == nullptr) return false;
  bool result = false;
  switch (pat->objType) {
    case potStd: {
      // Truncates: 33 pixels at zoom 50 give 16.
      const Integer w = pat->size.x * pat->zoom / 100;
      const Integer h = pat->size.y * pat->zoom / 100;
      if (work->size != sSize{w, h}) {
        // When work is pat itself it must survive, because its pixels are still read below.
        if (work != pat) delete work;
        work = new CPat8(w, h, kPatFlagAlpha);
      }
      if (pat->zoom == 100) {
        work->copy(pat);
        result = true;
      } else {
        // Scaling writes level 0 alone, hence the rebuild; the unzoomed copy carries every level
        // over.
        result = scaleChannelWhole(pat->FPattern, work->FPattern);
        work->rebuildMipmaps();
      }
      break;
    }
    case potTone: {
      // A tone is rebuilt in place, so work must already be one; a plain CPat8 is refused.
      auto* tone = dynamic_cast<CPat8Tone*>(work);
      const auto* src = dynamic_cast<const CPat8Tone*>(pat);
      if (tone == nullptr || src == nullptr) return false;
      SToneAttr attr = src->toneAttr;
      if (pat->zoom != 100) attr.dpi = attr.dpi * (static_cast<Single>(pat->zoom) / 100);
      tone->build(&attr, nullptr, true, nullptr);
      result = true;
      break;
    }
    default:
      return false;
  }
  work->ofs = pat->ofs;
  // The zoom is now part of the pixels; keeping the old value would apply it again on the next
  // copy.
  work->zoom = 100;
  return result;
}

// Fid and enable do not count, and two null pointers are not the same pattern.
bool isSamePattern(const CPat8* a, const CPat8* b) {
  if (a == nullptr || b == nullptr) return false;
  if (a == b) return true;
  if (a->objType != b->objType || a->ofs != b->ofs || a->size != b->size || a->zoom != b->zoom ||
      a->flags != b->flags || a->Fname != b->Fname || a->Fnega != b->Fnega)
    return false;
  const auto* ta = dynamic_cast<const CPat8Tone*>(a);
  const auto* tb = dynamic_cast<const CPat8Tone*>(b);
  if ((ta == nullptr) != (tb == nullptr)) return false;
  if (ta != nullptr) {
    // Tones are compared by the attributes that shape the tile, without reading pixels.
    const SToneAttr& x = ta->toneAttr;
    const SToneAttr& y = tb->toneAttr;
    return x.pattern == y.pattern && x.dpi == y.dpi && x.line == y.line && x.percent == y.percent &&
           x.degree == y.degree && x.band == y.band;
  }
  const TChannel* la = a->FPattern;
  const TChannel* lb = b->FPattern;
  const bool ea = isImageEnable(la), eb = isImageEnable(lb);
  // One usable image against an unusable one differs; two unusable ones match when their sizes do.
  if (!ea || !eb) return ea == eb && (!ea || la->size() == lb->size());
  if (la->Width() != lb->Width() || la->Height() != lb->Height()) return false;
  for (Integer y = 0; y < la->Height(); ++y)
    if (!std::equal(la->at(0, y), la->at(0, y) + la->Width(), lb->at(0, y))) return false;
  return true;
}

}  // namespace vg
