/*
 * Saves a tone set to a stream or file and loads it back as a replacement or an addition. Loading
 * runs in two passes: the records are first parsed into a temporary list, and the set is touched
 * once at least one of them has proved usable. A record's lengths, kind, version, image size and
 * tone values are checked before it enters that list. The file variants hand these stream routines
 * to the shared set-file helpers.
 */
#include "materials/toneSetFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "codec/chunkUtil.h"
#include "core/patternHeader.h"
#include "files/patternRecord.h"
#include "materials/presetChunks.h"
#include "materials/toneMngr.h"

namespace vg {

namespace {

// One record read from the file, added to the set once the file is read.
struct SReadPattern {
  bool tone = false;
  std::unique_ptr<TChannel> image;
  Integer zoom = 100;
  TPoint ofs;
  std::string name;
  bool nega = false;
  SToneAttr attr;
};

// The rest of a "ZPAT" chunk of length L and its image chunk; consumed gets the image chunk's
// bytes. On failure the stream goes back to the body's start.
Byte readTonePattern(TStream& stream, Cardinal length, std::int64_t& consumed, SReadPattern& out) {
  consumed = 0;
  return readRestoring(stream, [&]() -> Byte {
    const std::int64_t L = length;
    if (L - 72 < 0) return 11;
    Byte raw[sizeof(SPatternHeader)];
    if (!stream.readAll(raw, sizeof raw)) return 9;
    const Word version = getLE16(raw + 6);
    const std::int64_t N = getLE16(raw + 4);
    // L counts the header, the name and possibly extra bytes. With L = 100 and N = 20, 100 - 72 -
    // 20 = 8 bytes are skipped below; N = 40 would give -12 and is refused.
    if (L - 72 - N < 0) return 11;
    if (Byte c = readRecordName(stream, N, version < 2, out.name); c != 0) return c;
    const std::int64_t rest = L - 72 - N;
    if (rest > remaining(stream) || !stream.seek(stream.position() + rest)) return 9;
    if (getLE16(raw) != kPatternRecordKind) return 15;
    if (version > kPatternRecordVersion) return 12;
    const Byte kind = raw[2];
    if (kind != potStd && kind != potTone) return 15;
    if (Byte c = readBoundedChannelChunk(stream, kPatternMaxSide, out.image, consumed); c != 0)
      return c;
    const Cardinal flags = getLE32(raw + 8);
    out.tone = kind == potTone;
    out.zoom = static_cast<Integer>(getLE32(raw + 12));
    out.ofs = {static_cast<Integer>(getLE32(raw + 16)), static_cast<Integer>(getLE32(raw + 20))};
    out.nega = (flags & kPatFlagNega) != 0;
    // Patterns the set could not work with are skipped.
    if (out.zoom <= 0) return 15;
    if (out.tone) {
      SPatternHeader hdr;
      std::memcpy(&hdr, raw, sizeof hdr);
      initToneAttr(out.attr);
      getToneAttrFromHeader(hdr, out.attr);
      out.attr.name = out.name;
      // 600 dpi at 60 lines gives a cell of 10. The quotient is tested as well because two finite
      // positive values can still overflow to infinity or underflow to 0.
      const Single cell = out.attr.dpi / out.attr.line;
      if (!std::isfinite(out.attr.dpi) || !std::isfinite(out.attr.line) || !std::isfinite(cell) ||
          !(out.attr.dpi > 0) || !(out.attr.line > 0) || !(cell > 0))
        return 15;
    } else {
      // The product is taken in 64 bits so that a large zoom cannot wrap before the size check: a
      // width of 1000 at zoom 250 gives 2500.
      const std::int64_t W = std::int64_t(out.image->Width()) * out.zoom / 100;
      const std::int64_t H = std::int64_t(out.image->Height()) * out.zoom / 100;
      if (!toneWorkSizeFits(W, H)) return 15;
    }
    return 0;
  });
}

}  // namespace

Byte writeToneSet(TStream& stream, const CToneMngr& set) {
  if (set.count() == 0) return 37;
  if (Byte c = writeSetHeader(stream, "PTST", 0, 1, set.count(), set.getCurIndex()); c != 0)
    return c;
  for (Integer i = 0; i < set.count(); ++i) {
    const auto* pat = dynamic_cast<const CPat8*>(set.getPattern(i));
    // The header has gone out by now, so a failure here leaves a partly written stream.
    if (pat == nullptr) return 20;
    if (Byte c = writePatternRecord(stream, *pat); c != 0) return c;
  }
  return 0;
}

Byte readToneSet(TStream& stream, CToneMngr& set, bool append, const std::string& path) {
  Byte head[kSetHeaderSize];
  if (Byte c = readSetHeader(stream, "PTST", head); c != 0) return c;
  if (getLE16(head + 8) != 0) return 15;
  if (getLE16(head + 10) > 1) return 12;
  const Integer announced = getLE16(head + 12);
  if (announced == 0) return 37;
  std::vector<SReadPattern> items;
  Integer read = 0;
  const Byte loop =
      readSetItems(stream, "ZPAT", announced, read, [&](Cardinal length, std::int64_t& extra) {
        SReadPattern p;
        const Byte c = readTonePattern(stream, length, extra, p);
        if (c == 0) items.push_back(std::move(p));
        return c;
      });
  // Checked before the reset, so a file without one usable record leaves the set as it was.
  if (items.empty()) return 37;
  if (!append) set.reset();
  Integer added = 0;
  for (SReadPattern& p : items) {
    const Integer index = p.tone ? set.appendTone(p.attr, false, p.image.get())
                                 : set.appendPattern(p.image.get(), p.zoom, &p.ofs);
    CPatObj* made = set.getPattern(index);
    if (made == nullptr) continue;
    made->ofs = p.ofs;
    made->zoom = p.zoom;
    made->setName(p.name);
    if (auto* plain = dynamic_cast<CPat8*>(made)) plain->Fnega = p.nega;
    ++added;
  }
  if (added == 0) return 37;
  if (!append) {
    // The stored index is a signed 16-bit value: 0xFFFF becomes -1 and is clamped to 0, and 9 in a
    // set of 4 becomes 3.
    const Integer want = static_cast<SmallInt>(getLE16(head + 14));
    set.setCurPat(std::clamp(want, 0, set.count() - 1));
    set.setLastPath(path);
  }
  set.setModified(append);
  if (added < announced) warnItemsNotRead(announced - added, kToneSetWord);
  // The loop's code is returned even when patterns were added, so a nonzero result does not mean
  // that the set is unchanged.
  return loop;
}

Byte writeToneSetFile(const std::string& path, CToneMngr& set) {
  return saveSetFile<CToneMngr>(path, set, writeToneSet);
}

Byte readToneSetFile(const std::string& path, CToneMngr& set, bool append) {
  return loadSetFile<CToneMngr>(path, set, append, readToneSet);
}

}  // namespace vg
