// Image packets: group 12 (an image pasted into a layer or as a new layer, a picture opened as
// a document) and the floor textures 0/128 and 0/129 of the filters; and the layer-properties
// packet 4/160.
#include <cstring>

#include "core/TrueCnvs.h"
#include "core/patObj.h"
#include "events/eventRecorder.h"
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
#pragma pack(pop)
static_assert(sizeof(SEvImageHead) == 22 && sizeof(SEvLayerProperties) == 22);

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
  // The pixels after the extra part, rows top to bottom.
  std::vector<Byte> data(extra.size() + std::size_t(pixelBytes) + std::size_t(pixelBytes % 2));
  if (!extra.empty()) std::memcpy(data.data(), extra.data(), extra.size());
  const std::size_t row = std::size_t(w) * 4;
  for (Integer y = 0; y < h; ++y)
    std::memcpy(data.data() + extra.size() + std::size_t(y) * row, tc.seek(0, y), row);
  head.idx = Word(idx);
  head.w = w;
  head.h = h;
  head.bpp = 32;
  head.dataLen = Cardinal(data.size());
  head.imageBytes = Cardinal(pixelBytes);
  if (group != 12) return pushPacket(group, code, &head, sizeof head, data.data(), head.dataLen);
  if (!writeBasicStatus() || !pushEvent(12, code, &head, sizeof head, data.data(), head.dataLen))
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

}  // namespace vg
