// Tone, pattern and gradient status packets.
#include <cstring>

#include "core/patternHeader.h"
#include "events/eventCode.h"
#include "events/eventRecorder.h"

namespace vg {
namespace {

constexpr Cardinal kPatternFixedPart = 160;
constexpr Cardinal kPatternNameArea = 64;

// The name as UTF-16LE code units, at most kPatternNameArea bytes, never ending inside a
// surrogate pair.
std::u16string patternName16(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = utf8[i];
    char32_t cp;
    int n;
    if (c < 0x80)
      cp = c, n = 1;
    else if ((c >> 5) == 6)
      cp = c & 0x1F, n = 2;
    else if ((c >> 4) == 14)
      cp = c & 0x0F, n = 3;
    else if ((c >> 3) == 30)
      cp = c & 0x07, n = 4;
    else
      cp = 0xFFFD, n = 1;
    if (i + n > utf8.size()) cp = 0xFFFD, n = 1;
    for (int k = 1; k < n && cp != 0xFFFD; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      if (out.size() + 2 > kPatternNameArea / 2) break;
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      if (out.size() + 1 > kPatternNameArea / 2) break;
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

}  // namespace

bool CEventRecorder::makePatternPacket(const CPat8& pat, std::vector<Byte>& fixed,
                                       std::vector<Byte>& image) {
  SPatternHeader hdr;
  if (pat.objType == potTone) {
    const auto* tone = dynamic_cast<const CPat8Tone*>(&pat);
    if (!tone) return false;
    initToneHeader(hdr, *tone);
    image.clear();  // a tone is regenerated from its attributes
  } else if (pat.objType == potStd) {
    initPatternHeader(hdr, pat);
    // The pixels of a plain pattern travel compressed with the block codec, which this build
    // does not have yet: such a pattern cannot be recorded.
    return false;
  } else {
    return false;
  }
  const std::u16string name = patternName16(pat.Fname);
  hdr.nameLen = Word(name.size() * 2);
  fixed.assign(kPatternFixedPart, 0);
  const Cardinal id = Cardinal(pat.Fid);
  std::memcpy(fixed.data(), &id, 4);
  std::memcpy(fixed.data() + 12, &hdr, sizeof hdr);
  for (std::size_t i = 0; i < name.size(); ++i) {
    fixed[84 + 2 * i] = Byte(name[i]);
    fixed[84 + 2 * i + 1] = Byte(name[i] >> 8);
  }
  return true;
}

int CEventRecorder::writeToneStatus() {
  if (!evEnbStat.has(enbEvFlags)) return 2;
  if (!(cache.evFlags.flags & 2)) return 0;
  const CPatObj* pat = ownerToneMngr ? ownerToneMngr->curPat() : nullptr;
  if (!pat) return 0;
  const auto* p8 = dynamic_cast<const CPat8*>(pat);
  if (!p8) return 2;
  if (!mapToneObj.contains(Cardinal(pat->Fid))) return writeToneObj(*p8);
  SEvToneID rec;
  makeToneID(rec, *pat);
  return writeStatusRec(37, rec, cache.toneCache);
}

int CEventRecorder::writeToneObj(const CPat8& pat) {
  std::vector<Byte> fixed, image;
  if (!makePatternPacket(pat, fixed, image)) return 2;
  const Cardinal start = curLength;
  if (!pushPacket(0, 36, fixed.data(), Cardinal(fixed.size()), image.data(),
                  Cardinal(image.size())))
    return 2;
  if (canRecord()) mapToneObj[Cardinal(pat.Fid)] = start;
  makeToneID(cache.toneCache, pat);
  evEnbStat.set(enbToneObj);
  return 1;
}

bool CEventRecorder::writeToneObjEvent(const CPat8& pat) {
  if (!canRecord()) return false;
  std::vector<Byte> fixed, image;
  if (!makePatternPacket(pat, fixed, image)) return false;
  return pushEvent(0, 38, fixed.data(), Cardinal(fixed.size()), image.data(),
                   Cardinal(image.size()));
}

int CEventRecorder::writeGradGroup(bool force) {
  const CColorSlotGroup* grad = ownerTools ? ownerTools->getGradGroup() : nullptr;
  if (!grad) return 0;
  if (!force) {
    if (!evEnbStat.has(enbEvFlags)) return 2;
    if (!(cache.evFlags.flags & 8)) return 0;
  }
  if (evEnbStat.has(enbGradGroup) && grad->compare(curGradGroup)) return 0;
  grad->CopyAll(curGradGroup);
  const std::vector<Byte> img = curGradGroup.getSlotImage();
  if (img.size() > 0xFFFF) return 2;
  SEvGradType rec;
  initGradTypeStatus(rec, ownerTools->getGradAttr(), Word(img.size()));
  evEnbStat.clear(enbGradGroup);
  if (!pushPacket(0, 40, &rec, sizeof rec, img.data(), Cardinal(img.size()))) return 2;
  evEnbStat.set(enbGradGroup);
  return 1;
}

}  // namespace vg
