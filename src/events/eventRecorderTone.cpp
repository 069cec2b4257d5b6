// Tone, pattern and gradient status packets.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/channel.h"
#include "core/patternHeader.h"
#include "events/eventCode.h"
#include "events/eventRecorder.h"
#include "events/eventSource.h"
#include "codec/lh5.h"

namespace vg {
namespace {

// Ends with the variable length at 156, whose four bytes reach exactly 160.
constexpr Cardinal kPatternFixedPart = 160;
// The name starts at 84, so its 64 bytes end at 148, where the raw size begins.
constexpr Cardinal kPatternNameArea = 64;

// The name as UTF-16LE code units, at most kPatternNameArea bytes, never ending inside a
// surrogate pair.
std::u16string patternName16(const std::string& utf8) {
  std::u16string out = utf8ToUtf16(utf8);
  std::size_t n = std::min<std::size_t>(out.size(), kPatternNameArea / 2);
  // Trims only when the name was really cut. For 40 units the cut is at 32, and if the last one
  // kept is a high surrogate, 31 remain.
  if (n > 0 && n < out.size() && out[n - 1] >= 0xD800 && out[n - 1] < 0xDC00) --n;
  out.resize(n);
  return out;
}

}  // namespace

bool CEventRecorder::makePatternPacket(const CPat8& pat, std::vector<Byte>& fixed,
                                       std::vector<Byte>& image) {
  SPatternHeader hdr;
  Cardinal raw = 0, packed = 0;
  if (pat.objType == potTone) {
    const auto* tone = dynamic_cast<const CPat8Tone*>(&pat);
    if (!tone) return false;
    initToneHeader(hdr, *tone);
    // The raw and packed sizes also stay 0 for a tone, so no variable part follows.
    image.clear();  // a tone is regenerated from its attributes
  } else if (pat.objType == potStd) {
    initPatternHeader(hdr, pat);
    const TChannel* ch = pat.FPattern;
    if (!ch || !ch->isEnable()) return false;
    raw = ch->getImageDataBytes();
    if (!packImage(ch->Buffer(), raw, image, packed)) return false;
  } else {
    return false;
  }
  const std::u16string name = patternName16(pat.Fname);
  // Counted in bytes, not code units: a name of five units gives 10.
  hdr.nameLen = Word(name.size() * 2);
  fixed.assign(kPatternFixedPart, 0);
  const Cardinal id = Cardinal(pat.Fid);
  std::memcpy(fixed.data(), &id, 4);
  // Must not exceed 72 bytes, or the header would run into the name at 84.
  std::memcpy(fixed.data() + 12, &hdr, sizeof hdr);
  for (std::size_t i = 0; i < name.size(); ++i) {
    fixed[84 + 2 * i] = Byte(name[i]);
    fixed[84 + 2 * i + 1] = Byte(name[i] >> 8);
  }
  const Cardinal varLen = Cardinal(image.size());
  std::memcpy(fixed.data() + 148, &raw, 4);
  std::memcpy(fixed.data() + 152, &packed, 4);
  std::memcpy(fixed.data() + 156, &varLen, 4);
  return true;
}

bool CEventRecorder::packImage(const Byte* src, std::size_t n, std::vector<Byte>& out,
                               Cardinal& packed) {
  // Room for the usual packed size up front: the codec grows a full buffer a page at a time.
  std::size_t bufSize = std::max<std::size_t>(65536, n / 4);
  // Has to come from malloc: the codec receives the pointer's address and may replace the buffer
  // as it grows, and free releases the final one.
  Byte* buf = static_cast<Byte*>(std::malloc(bufSize));
  if (!buf) return false;
  // An empty source gives 0, which is reported as failure.
  packed = n > 0 ? lh5Compress(src, n, &buf, &bufSize) : 0;
  bool ok = packed > 0;
  if (ok) {
    try {
      out.assign(buf, buf + packed);
      // Pads to an even length without changing packed, so a reader can tell data from padding.
      if (packed & 1) out.push_back(0);
    } catch (...) {
      // Swallowed here so that the codec's buffer is still freed.
      ok = false;
    }
  }
  std::free(buf);
  return ok;
}

int CEventRecorder::writeToneStatus() {
  // The tone bit is read from the cached event flags, which count only once they have been
  // recorded.
  if (!evEnbStat.has(enbEvFlags)) return 2;
  if (!(cache.evFlags.flags & 2)) return 0;
  const CPatObj* pat = ownerToneMngr ? ownerToneMngr->curPat() : nullptr;
  if (!pat) return 0;
  const auto* p8 = dynamic_cast<const CPat8*>(pat);
  if (!p8) return 2;
  // The first use sends the whole pattern; later uses send only its ID through packet 37.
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
  // The position is noted only while recording; otherwise the next use sends the whole pattern
  // again.
  if (canRecord()) mapToneObj[Cardinal(pat.Fid)] = start;
  makeToneID(cache.toneCache, pat);
  evEnbStat.set(enbToneObj);
  return 1;
}

bool CEventRecorder::writeToneObjEvent(const CPat8& pat) {
  if (!canRecord()) return false;
  std::vector<Byte> fixed, image;
  if (!makePatternPacket(pat, fixed, image)) return false;
  // Carries the same body as packet 36 but touches neither mapToneObj nor the tone cache, so the
  // next writeToneStatus decides as if this event had not been sent.
  return pushEvent(0, 38, fixed.data(), Cardinal(fixed.size()), image.data(),
                   Cardinal(image.size()));
}

int CEventRecorder::writeGradGroup(bool force) {
  const CColorSlotGroup* grad = ownerTools ? ownerTools->getGradGroup() : nullptr;
  if (!grad) return 0;
  // Forcing skips the flag tests only; an unchanged group that is already recorded is still not
  // sent again.
  if (!force) {
    if (!evEnbStat.has(enbEvFlags)) return 2;
    if (!(cache.evFlags.flags & 8)) return 0;
  }
  if (evEnbStat.has(enbGradGroup) && grad->compare(curGradGroup)) return 0;
  // Only a packed group is recorded (the gradient reads nothing else).
  if (!grad->CopyAll(&curGradGroup)) return 2;
  const Byte* img = nullptr;
  Integer len = 0;
  // The length travels in a 16-bit field, so a longer image is refused.
  if (!curGradGroup.getSlotImage(img, len) || len > 0xFFFF) return 2;
  SEvGradType rec;
  initGradTypeStatus(rec, ownerTools->getGradAttr(), Word(len));
  // Clear during the push, so a failed push is repeated next time although curGradGroup already
  // equals the live group.
  evEnbStat.clear(enbGradGroup);
  if (!pushPacket(0, 40, &rec, sizeof rec, img, Cardinal(len))) return 2;
  evEnbStat.set(enbGradGroup);
  return 1;
}

}  // namespace vg
