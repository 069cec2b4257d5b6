#include "materials/gradSetFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "codec/chunkUtil.h"
#include "core/colorConv.h"
#include "files/paperMessages.h"
#include "gradient/gradObj.h"
#include "materials/gradMngr.h"
#include "materials/presetChunks.h"
#include "materials/presetHooks.h"

namespace vg {

namespace {

constexpr Word kGradVersion = 2;
constexpr Integer kRecordHeadRest = 28;  // the record header after the chunk head

// The profile's drawing colours as red, green, blue (red in the low byte).
void profileColors(Cardinal& fg, Cardinal& bg) {
  fg = 0x000000;
  bg = 0xFFFFFF;
  if (IPresetProfile* p = presetProfile()) {
    fg = swapRB(p->colorFG()) & 0xFFFFFFu;
    bg = swapRB(p->colorBG()) & 0xFFFFFFu;
  }
}

}  // namespace

Byte writeGradRecord(TStream& stream, const CGradObj& grad) {
  const CColorSlotGroup& g = grad.crsg();
  if (!g.isPacked()) return 20;
  const std::u16string name = recordName(g.name());
  const std::size_t n = std::min<std::size_t>(name.size() * 2, 0xFFFC);
  const std::size_t pad = (4 - n % 4) % 4;
  const Integer slots = g.endIdx() + 1;
  Byte h[36] = {'Z', 'G', 'R', 'D'};
  putLE32(h + 4, Cardinal(kRecordHeadRest + n + pad + 24 * std::size_t(slots)));
  const SGradAttr& a = grad.attr();
  putLE16(h + 8, a.enbAttr ? 1 : 0);
  putLE16(h + 10, kGradVersion);
  putLE16(h + 12, a.gradType);
  putLE16(h + 14, a.gradMap);
  putLE16(h + 16, a.gradRep);
  putLE16(h + 18, Word(a.gradRepCnt));
  putLE16(h + 30, Word(slots));
  putLE16(h + 32, 24);
  putLE16(h + 34, Word(n));
  if (!stream.writeAll(h, sizeof h) || !stream.writeAll(name.data(), n) || !stream.writeZeros(pad))
    return 8;
  const Byte* image = nullptr;
  Integer len = 0;
  g.getSlotImage(image, len);
  if (!stream.writeAll(image, std::size_t(slots) * 24)) return 8;
  return 0;
}

Byte readGradRecord(TStream& stream, Cardinal length, CGradObj& grad) {
  return readRestoring(stream, [&]() -> Byte {
    Byte h[kRecordHeadRest];
    if (!stream.readAll(h, sizeof h)) return 9;
    const Word version = getLE16(h + 2);
    if (version > kGradVersion) return 12;
    SGradAttr& a = grad.attr();
    a.enbAttr = (getLE16(h) & 1) != 0;
    // Values past an enumeration become its count, which the evaluator refuses.
    a.gradType = eGradType(std::min<Word>(getLE16(h + 4), gtMaxNum));
    a.gradMap = eGradMap(std::min<Word>(getLE16(h + 6), gmMaxNum));
    a.gradRep = eGradRep(std::min<Word>(getLE16(h + 8), grMaxNum));
    a.gradRepCnt = getLE16(h + 10);
    const std::int64_t n = getLE16(h + 26);
    CColorSlotGroup& g = grad.crsg();
    if (n != 0) {
      std::string name;
      if (const Byte c = readRecordName(stream, n, version < 2, name); c != 0) return c;
      g.setName(name);
    }
    const std::int64_t pad = (4 - n % 4) % 4;
    if (pad > remaining(stream) || !stream.seek(stream.position() + pad)) return 9;
    // The slots fill the rest of the record; the header's slot count is not consulted, and a
    // remainder shorter than a slot is left.
    Integer slots = 0;
    for (std::int64_t r = std::int64_t(length) - kRecordHeadRest - n - pad; r >= 24; r -= 24) {
      sCRSlot s;
      if (!stream.readAll(&s, sizeof s)) return 9;
      if (!g.setColor(slots, s)) return 48;
      ++slots;
    }
    return slots < 2 ? 20 : 0;
  });
}

Byte writeGradSet(TStream& stream, const CGradMngr& set) {
  const Integer stored = set.count() - (set.hasSpecialGrad() ? 1 : 0);
  if (stored < 1) return 37;
  Byte h[kSetHeaderSize] = {'G', 'R', 'S', 'T'};
  putLE32(h + 4, 24);
  putLE16(h + 8, kGradVersion);
  putLE16(h + 10, Word(stored));
  Integer current = set.getCurIndex();
  if (set.isUsingSpecialGrad()) {
    putLE32(h + 12, 1);
  } else if (set.hasSpecialGrad() && current > set.specialIndex()) {
    --current;
  }
  putLE16(h + 16, Word(std::max(current, 0)));
  putLE16(h + 18, set.hasSpecialGrad() ? Word(set.specialIndex()) : Word(0xFFFF));
  if (!stream.writeAll(h, sizeof h)) return 8;
  Integer written = 0;
  for (Integer i = 0; i < set.count(); ++i) {
    if (set.isSpecialIdx(i)) continue;
    const std::int64_t at = stream.position();
    if (const Byte c = writeGradRecord(stream, *set.getGrad(i)); c != 0)
      return cutBackTo(stream, at, c);
    ++written;
  }
  return written < 1 ? 37 : 0;
}

Byte readGradSet(TStream& stream, CGradMngr& set, bool append, const std::string& path) {
  Byte h[kSetHeaderSize];
  if (const Byte c = readSetHeader(stream, "GRST", h); c != 0) return c;
  const Word version = getLE16(h + 8);
  if (version > kGradVersion) return 12;
  const Integer announced = getLE16(h + 10);
  if (announced == 0) return 37;
  Cardinal fg, bg;
  profileColors(fg, bg);
  // The records are read aside: a replacing load that reads none keeps the set as it was.
  std::vector<std::unique_ptr<CGradObj>> items;
  Integer read = 0;
  const Byte code =
      readSetItems(stream, "ZGRD", announced, read, [&](Cardinal length, std::int64_t&) -> Byte {
        const std::int64_t body = stream.position();
        auto grad = std::make_unique<CGradObj>();
        Byte c = readGradRecord(stream, length, *grad);
        // A group whose widths cannot be laid out is refused like a record without stops.
        if (c == 0 && !grad->refresh()) c = 20;
        // Stops switched off in the file are dropped: the set keeps packed groups only, which
        // the evaluator, the working copy and the writer need.
        if (c == 0 && !grad->crsg().isPacked()) {
          const std::unique_ptr<CColorSlotGroup> packed = grad->crsg().makePacked();
          if (!packed || !packed->CopyAll(&grad->crsg())) c = 20;
        }
        // Fewer than two stops left are refused like a record of one slot.
        if (c == 0 && grad->crsg().endIdx() < 1) c = 20;
        if (c != 0) {
          stream.seek(body);
          return c;
        }
        stream.seek(body + length);
        items.push_back(std::move(grad));
        return 0;
      });
  if (items.empty()) return 37;
  if (!append) {
    set.reset();
    // An older file starts with the two drawing colours.
    if (version < 2) set.appendGrad(fg, bg | 0x01000000u);
  }
  set.takeItems(std::move(items));
  if (!append) {
    Integer current = 0;
    if (version < 2 && (getLE32(h + 12) & 1) == 0) current = Integer(getLE16(h + 16)) + 1;
    set.setCurGrad(std::min(current, set.count() - 1));
    set.SetLastPath(path);
  }
  set.setColors(fg, bg);
  set.SetCommonAttr(set.GetCommonAttr());
  set.SetModified(append);
  if (read < announced) warnItemsNotRead(announced - read, kGradSetWord);
  return code;
}

Byte saveGradSetFile(const std::string& path, CGradMngr& set) {
  if (set.count() - (set.hasSpecialGrad() ? 1 : 0) < 1) return 37;
  const Byte code = replaceWithStream(path, [&](TStream& s) { return writeGradSet(s, set); });
  if (code != 0) return code;
  set.SetLastPath(path);
  set.SetModified(false);
  return 0;
}

Byte loadGradSetFile(const std::string& path, CGradMngr& set, bool append) {
  TFileStream file;
  if (const Byte c = openSetFile(path, file); c != 0) return c;
  return readGradSet(file, set, append, path);
}

}  // namespace vg
