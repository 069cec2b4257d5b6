// Image packets: group 12 (an image pasted into a layer or as a new layer, a picture opened as
// a document) and the floor textures 0/128 and 0/129 of the filters; and the layer-properties
// packet 4/160.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/TrueCnvs.h"
#include "core/patObj.h"
#include "events/eventRecorder.h"
#include "core/vtc.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/layerHeader.h"

namespace vg {
namespace {

#pragma pack(push, 1)
struct SEvImageHead {
  Word idx;
  Integer w, h;
  Byte bpp;
  Byte headerKind;
  Cardinal dataLen;
  Word nameLen;
  Cardinal imageBytes;
};
struct SEvLayerProperties {
  Word idx;
  Word bits;
  Byte crop;
  Byte mode;
  Byte opaque;
  Byte dither;
  Byte ditherDensity;
  Byte sheetColor;
  Cardinal customSheetColor;
  SmallInt x, y;
  Word nameLen;
  Byte locked;
  Byte effectPattern;
};
struct SEvPastedLayerHead {
  Word idx;
  Integer w, h;
  Byte bpp;
  Byte version;
  Cardinal dataLen;
  Word nameLen;
  Cardinal imageBytes;
  sSize size;
  TPoint at;
  TPoint view;
  Byte resv[8];
};
struct SEvPasteLayers {
  Word dst;
  Word count;
  Cardinal data;
  Cardinal zero;
};
#pragma pack(pop)
static_assert(sizeof(SEvImageHead) == 22 && sizeof(SEvLayerProperties) == 22 &&
              sizeof(SEvPastedLayerHead) == 54 && sizeof(SEvPasteLayers) == 12);

// The image's pixels, rows top to bottom: straight from the image when its rows follow one
// another, else gathered into AGathered.
const Byte* pixelRows(const TMTC& tc, std::vector<Byte>& AGathered) {
  const auto* first = static_cast<const Byte*>(tc.seek(0, 0));
  const std::size_t row = std::size_t(tc.Width()) * 4;
  bool inOrder = true;
  for (Integer y = 1; y < tc.Height() && inOrder; ++y)
    inOrder = static_cast<const Byte*>(tc.seek(0, y)) == first + std::size_t(y) * row;
  if (inOrder) return first;
  AGathered.resize(row * std::size_t(tc.Height()));
  for (Integer y = 0; y < tc.Height(); ++y)
    std::memcpy(AGathered.data() + std::size_t(y) * row, tc.seek(0, y), row);
  return AGathered.data();
}

// The pixels of a pasted layer's used rectangle.
struct SPastedPixels {
  const CBlockVMTC* image;
  sRect used;
  bool pad;  // a zero byte follows them
};

// Writes the rectangle's rows top to bottom, a band of block rows at a time: each band is
// gathered from the blocks into a buffer that stays in the cache and appended from there, so
// the layer is never copied whole.
bool writePastedPixels(CEventMngr& mngr, void* context) {
  const auto& part = *static_cast<const SPastedPixels*>(context);
  const sRect& r = part.used;
  const Integer w = r.x1 - r.x0, h = r.y1 - r.y0;
  if (w > 0 && h > 0) {
    const Integer unit = part.image->BLOCK_UNIT;
    TMTC band(w, std::min(h, unit));
    if (!band.isEnable()) return false;
    const Cardinal row = Cardinal(w) * 4;
    for (Integer y0 = r.y0; y0 < r.y1;) {
      const Integer n = std::min(r.y1 - y0, unit - (y0 & part.image->BLOCK_UNIT_MASK));
      TPoint origin{0, 0};
      sBox box{r.x0, y0, w, n};
      part.image->CopyToEx(&band, &origin, &box);
      for (Integer y = 0; y < n; ++y)
        if (mngr.writeDataEx(band.seek(0, y), row) != row) return false;
      y0 += n;
    }
  }
  const Byte zero = 0;
  return !part.pad || mngr.writeDataEx(&zero, 1) == 1;
}

}  // namespace

bool CEventRecorder::pushEventImagePacket(Byte group, Byte code, Integer idx, const TMTC& tc,
                                          const SZlyHeader* lyr, const std::u16string* nam) {
  if (!canRecord()) return false;
  const Integer w = tc.Width(), h = tc.Height();
  const std::uint64_t pixelBytes = std::uint64_t(w) * std::uint64_t(h) * 4;
  if (w <= 0 || h <= 0 || pixelBytes > 0x7FFFFFFFu) return false;
  SEvImageHead head{};
  std::vector<Byte> extra;
  if (lyr != nullptr) {
    extra.resize(sizeof *lyr);
    std::memcpy(extra.data(), lyr, sizeof *lyr);
    head.headerKind = 1;
  }
  if (nam != nullptr && !nam->empty() && !appendWideName(*nam, extra, head.nameLen)) return false;
  if (extra.size() % 2 != 0) extra.push_back(0);
  head.idx = Word(idx);
  head.w = w;
  head.h = h;
  head.bpp = 32;
  head.dataLen = Cardinal(extra.size() + std::size_t(pixelBytes));
  head.imageBytes = Cardinal(pixelBytes);
  // The head and the extra part, then the pixels rows top to bottom: straight from the image
  // when its rows lie one after another, else gathered.
  std::vector<Byte> front(sizeof head + extra.size());
  std::memcpy(front.data(), &head, sizeof head);
  if (!extra.empty()) std::memcpy(front.data() + sizeof head, extra.data(), extra.size());
  std::vector<Byte> gathered;
  const Byte* pixels = pixelRows(tc, gathered);
  const Cardinal frontLen = Cardinal(front.size());
  if (group != 12) return pushPacket(group, code, front.data(), frontLen, pixels, head.imageBytes);
  if (!writeBasicStatus() || !pushEvent(12, code, front.data(), frontLen, pixels, head.imageBytes))
    return false;
  evEnbStat.clear(enbTrgtObj);
  return true;
}

bool CEventRecorder::pushEventImage(Integer idx, const TMTC& tc, const SZlyHeader* lyr,
                                    const std::u16string* nam, Byte code) {
  return pushEventImagePacket(12, code, idx, tc, lyr, nam);
}

bool CEventRecorder::pushEventLayerProperties(Integer idx, const TLayerOptionValue& v,
                                              Cardinal bits) {
  if (!canRecord()) return false;
  SEvLayerProperties rec{};
  std::vector<Byte> name;
  if ((bits & 1) != 0 && !appendWideName(utf8ToUtf16(v.Name), name, rec.nameLen)) return false;
  const bool withPattern = (bits & 0x200) != 0;
  if (withPattern && v.Pattern == nullptr) return false;
  rec.idx = Word(idx);
  rec.bits = Word(bits);
  rec.crop = v.Crop ? 1 : 0;
  rec.mode = Byte(v.LayerMode);
  rec.opaque = v.Opaque;
  rec.dither = v.Dither ? 1 : 0;
  rec.ditherDensity = v.DitherDensity;
  rec.sheetColor = Byte(v.SheetColor.SheetColor);
  rec.customSheetColor = v.SheetColor.CustomSheetColor;
  rec.x = v.X;
  rec.y = v.Y;
  rec.locked = v.Locked ? 1 : 0;
  rec.effectPattern = v.EffectPattern ? 1 : 0;
  // Written without status; with a new tone pattern the pattern packet closes the event.
  if (!withPattern) return pushEvent(4, 160, &rec, sizeof rec, name.data(), Cardinal(name.size()));
  if (!pushPacket(4, 160, &rec, sizeof rec, name.data(), Cardinal(name.size()))) return false;
  return writeToneObjEvent(*v.Pattern);
}

bool CEventRecorder::writePasteLayers(const std::vector<CLayerData*>& layers) {
  for (std::size_t i = 0; i < layers.size(); ++i) {
    CLayerData& ld = *layers[i];
    const bool text = ld.LayerType() == ltText;
    // A text layer's characters go first.
    if (text && ld.textList())
      for (Integer k = 0; k < ld.textList()->count(); ++k)
        if (!writeFontText2(*ld.textList()->get(k), 96)) return false;
    SEvPastedLayerHead head{};
    std::vector<Byte> fixed(sizeof head);
    SEvLayerAttrEx attr;
    makeLayerAttrEx(Integer(i), ld, attr);
    attr.link = Cardinal(ld.getLinkIndex());
    fixed.resize(sizeof head + sizeof attr);
    std::memcpy(fixed.data() + sizeof head, &attr, sizeof attr);
    if (!appendWideName(utf8ToUtf16(ld.Caption()), fixed, head.nameLen)) return false;
    if (text) {
      const std::size_t at = fixed.size();
      fixed.resize(at + 40, 0);
      const TPoint pos = ld.textDstPos();
      const sBox box = ld.textBox();
      std::memcpy(fixed.data() + at, &pos, 8);
      std::memcpy(fixed.data() + at + 8, &box, 16);
      SEvTextData td{};
      if (ld.textList()) makeFontAttr2(td, Word(i), *ld.textList(), 0);
      std::memcpy(fixed.data() + at + 28, &td, sizeof td);
    }
    // The layer image's used rectangle, rows top to bottom.
    const CBlockVMTC* image = ld.Image();
    SPastedPixels part{image, sRect{}, false};
    std::size_t pixelBytes = 0;
    if (sRect used; image != nullptr && image->findRect(&used)) {
      head.w = used.x1 - used.x0;
      head.h = used.y1 - used.y0;
      head.at = used.p0();
      pixelBytes = std::size_t(head.w) * std::size_t(head.h) * 4;
      part.used = used;
    }
    head.idx = Word(i);
    head.bpp = 32;
    head.version = 1;
    head.imageBytes = Cardinal(pixelBytes);
    head.size = image != nullptr ? sSize{image->Width(), image->Height()} : sSize{};
    head.view = ld.ViewPos();
    const std::size_t after = fixed.size() - sizeof head + pixelBytes;
    head.dataLen = Cardinal(after + after % 2);
    std::memcpy(fixed.data(), &head, sizeof head);
    // The pixels, then a pad byte when the data part's length is odd.
    part.pad = after % 2 != 0;
    const Cardinal extraLen = Cardinal(pixelBytes + (part.pad ? 1 : 0));
    if (!writePacketParts({0, 97}, fixed.data(), Cardinal(fixed.size()), extraLen,
                          writePastedPixels, &part))
      return false;
  }
  return true;
}

bool CEventRecorder::pushEventPasteLayers(Integer dst, const std::vector<CLayerData*>& layers,
                                          Cardinal data) {
  if (!canRecord() || layers.size() > 0xFFFF || !writeBasicStatus()) return false;
  if (!writePasteLayers(layers)) return false;
  evEnbStat.set(enbPasteLayers);
  const SEvPasteLayers rec{Word(dst), Word(layers.size()), data, 0};
  return pushEvent(4, 119, &rec, sizeof rec);
}

bool CEventRecorder::pushEventLayerPasteTextLayer(const SZlyHeader& header,
                                                  const SBlkTextData& text, const TFontList* runs,
                                                  const std::u16string& name) {
  std::vector<Byte> tail(4);
  Word nameLen = 0;
  if (!canRecord()) return false;
  tail.resize(4 + sizeof header + sizeof text);
  std::memcpy(tail.data() + 4, &header, sizeof header);
  std::memcpy(tail.data() + 4 + sizeof header, &text, sizeof text);
  if (!appendWideName(name, tail, nameLen) || !writeBasicStatus()) return false;
  // The characters first, then the packet: its length, two zero words, header, text block and
  // name.
  if (runs != nullptr)
    for (Integer k = 0; k < runs->count(); ++k)
      if (!writeFontText2(*runs->get(k), 96)) return false;
  const Cardinal m = Cardinal(tail.size() - 4);
  return pushEvent(4, 72, &m, sizeof m, tail.data(), Cardinal(tail.size()));
}

}  // namespace vg
