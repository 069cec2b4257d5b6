/*
 * Converts nibs, brush presets and whole sets to and from their chunk format. A set is a 32-byte
 * header followed by item chunks; a nib's picture follows its chunk, and a preset's icon and nib
 * follow the preset's chunk, outside its stated length. Record readers therefore report those
 * following bytes separately, which lets the item loop step over an item it cannot use. Sets are
 * read into a temporary list before the live set changes, and the file functions at the end
 * connect all this to opening and replacing files. Writer and reader use the same fixed header
 * offsets and must be changed together.
 */
#include "materials/presetFiles.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codec/chunkUtil.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"

namespace vg {

namespace {

// Both sizes leave out the 8-byte chunk head and the name, which starts right after the header.
constexpr Integer kNibHeaderSize = 120;
constexpr Integer kPresetHeaderSize = 72;
// Versions written to new records and also the highest ones the readers accept; a larger number is
// refused with 12.
constexpr Word kNibRecordVersion = 3;
constexpr Word kPresetRecordVersion = 5;
constexpr Word kSetVersion = 2;

// Bits of the 32-bit word at offset 8 of the preset header. Shape and icon announce chunks that
// follow the record, while the others carry on/off settings.
constexpr Cardinal kFlagShape = 1;
constexpr Cardinal kFlagIcon = 2;
constexpr Cardinal kFlagRenderType = 0x10;
constexpr Cardinal kFlagGrad = 0x100;
constexpr Cardinal kFlagTone = 0x200;
constexpr Cardinal kFlagAutoSpace = 0x1000;
constexpr Cardinal kFlagAngleDirection = 0x2000;
constexpr Cardinal kFlagPrsRadius = 0x10000;
constexpr Cardinal kFlagPrsOpaque = 0x20000;

// A chunk of tag, L = header + name padded to 4, the header and the name.
std::vector<Byte> recordChunk(std::string_view tag, std::vector<Byte> header,
                              const std::u16string& name) {
  // N is the name's size in bytes, two for each UTF-16 unit. Five units give N = 10, padded to 12;
  // with a nib header of 120 the length field is 132 and the whole chunk takes 140 bytes.
  const Cardinal N = 2 * static_cast<Cardinal>(name.size());
  const Cardinal padded = (N + 3) & ~3u;
  std::vector<Byte> out(8 + header.size() + padded, 0);
  std::memcpy(out.data(), tag.data(), 4);
  putLE32(out.data() + 4, static_cast<Cardinal>(header.size()) + padded);
  // The name's size goes into the header here, so it has to be set before the header is copied
  // into the chunk.
  putLE16(header.data() + 2, static_cast<Word>(N));
  std::memcpy(out.data() + 8, header.data(), header.size());
  for (std::size_t i = 0; i < name.size(); ++i)
    putLE16(out.data() + 8 + header.size() + 2 * i, static_cast<Word>(name[i]));
  return out;
}

// The fixed header, the name and the padding of a record of length L: 11 too short, 9 short.
Byte readRecordHead(TStream& stream, std::int64_t L, Byte* header, Integer headerSize,
                    Word legacyBelow, Word versionAt, std::string& name, Word& version) {
  // The lengths are 64-bit and signed, so a record shorter than its header gives a negative
  // difference instead of wrapping round.
  if (L - headerSize < 0) return 11;
  if (!stream.readAll(header, static_cast<std::size_t>(headerSize))) return 9;
  const std::int64_t N = getLE16(header + 2);
  if (L - headerSize - N < 0) return 11;
  // The version has to be known before the name is read, because it decides the encoding: nib
  // records below version 2 and preset records below version 3 hold 8-bit text.
  version = getLE16(header + versionAt);
  if (Byte c = readRecordName(stream, N, version < legacyBelow, name); c != 0) return c;
  // Whatever is left of the record is stepped over, normally the name's padding: 132 - 120 - 10
  // leaves 2 bytes. The stream then stands where a following picture, icon or nib begins.
  const std::int64_t rest = L - headerSize - N;
  if (rest > remaining(stream) || !stream.seek(stream.position() + rest)) return 9;
  return 0;
}

// A set file's items read aside, then put into the set (replacing it unless append) when any
// was read.
template <class T>
Byte readPresetSet(TStream& stream, TPresetList<T>& set, bool append, const std::string& path,
                   std::string_view setTag, std::string_view itemTag, std::u16string_view word,
                   Byte (*readRecord)(TStream&, Cardinal, std::int64_t&, std::unique_ptr<T>&)) {
  // Header errors, and a file from which no item could be read, return before the live set is
  // touched.
  Byte head[kSetHeaderSize];
  if (Byte c = readSetHeader(stream, setTag, head); c != 0) return c;
  if (getLE16(head + 8) > kSetVersion) return 12;
  const Integer announced = getLE16(head + 12);
  if (announced == 0) return 37;
  std::vector<std::unique_ptr<T>> items;
  Integer read = 0;
  // The loop's code is kept, not acted on at once: when a damaged chunk ends the loop with 9 or
  // 10, the items read before it still go into the set and the code is returned at the end.
  const Byte loop =
      readSetItems(stream, itemTag, announced, read, [&](Cardinal length, std::int64_t& extra) {
        std::unique_ptr<T> item;
        const Byte c = readRecord(stream, length, extra, item);
        if (c == 0) items.push_back(std::move(item));
        return c;
      });
  if (items.empty()) return 37;
  // The old contents go only now, when there is at least one item to put in their place.
  if (!append) set.reset();
  Integer added = 0;
  for (auto& item : items)
    if (set.appendItem(std::move(item)) >= 0) ++added;
  if (added == 0) return 37;
  if (!append) {
    // Read as a signed 16-bit value, so a stored 0xFFFF is -1 and becomes 0. An index past the end
    // becomes the last item: 9 in a set of four gives 3.
    const Integer want = static_cast<SmallInt>(getLE16(head + 14));
    set.setCurIndex(std::clamp(want, 0, set.count() - 1));
    set.setLastPath(path);
  }
  // A set that was replaced matches its file, while one that was appended to differs from it. This
  // follows the appends so that it has the last word on the mark.
  set.setModified(append);
  // Counts from the header's number: 10 announced and 8 added reports 2.
  if (added < announced) warnItemsNotRead(announced - added, word);
  return loop;
}

}  // namespace

// ---- nib records ----------------------------------------------------------------------------

Byte writePenShapeRecord(TStream& stream, const CPenShapeObj& nib) {
  // Everything written from here on is removed again on failure, so the stream never ends in half
  // a nib.
  const std::int64_t start = stream.position();
  try {
    if (nib.shapeType != pstStd && nib.shapeType != pstImage) return cutBackTo(stream, start, 20);
    const bool image = nib.shapeType == pstImage;
    std::vector<Byte> h(kNibHeaderSize, 0);
    putLE16(h.data() + 0, image ? 1 : 0);
    putLE16(h.data() + 4, kNibRecordVersion);
    h[16] = static_cast<Byte>(nib.gradMap.mapType);
    putLE16(h.data() + 20, static_cast<Word>(nib.gradMap.flatRate));
    putLE16(h.data() + 22, static_cast<Word>(nib.gradMap.addRate));
    putLE16(h.data() + 40, static_cast<Word>(nib.penParam.radius));
    putLE16(h.data() + 42, static_cast<Word>(nib.penParam.radiusMin));
    putLE16(h.data() + 44, static_cast<Word>(nib.penParam.flatRate));
    putLE16(h.data() + 46, static_cast<Word>(nib.penParam.degree));
    putLE32(h.data() + 64, static_cast<Cardinal>(nib.penAttr.antiOff));
    // A standard nib uses offsets 76 and 77, an image nib 88 to 95; the part that does not apply
    // stays zero.
    if (!image) {
      h[76] = static_cast<Byte>(nib.formerAttr.AirMapType);
      h[77] = nib.formerAttr.SmoothEdge;
    } else {
      putLE16(h.data() + 88, static_cast<Word>(nib.zoomRate));
      putLE16(h.data() + 92, static_cast<Word>(nib.zoomRng.min));
      putLE16(h.data() + 94, static_cast<Word>(nib.zoomRng.max));
    }
    const std::vector<Byte> rec = recordChunk("PSHP", std::move(h), recordName(nib.Fname));
    if (!stream.writeAll(rec.data(), rec.size())) return cutBackTo(stream, start, 8);
    if (image) {
      // The record is already in the stream at this point, so a nib without its picture is refused
      // by cutting that record off again.
      if (!nib.hasImage()) return cutBackTo(stream, start, 20);
      return cutBackTo(stream, start, writeChannelChunk(stream, *nib.shapeCH, 4));
    }
    return 0;
  } catch (...) {
    return cutBackTo(stream, start, 3);
  }
}

// On failure the stream returns to the body's start but consumed keeps its value, so the caller
// can still skip a picture that was refused.
Byte readPenShapeRecord(TStream& stream, Cardinal length, std::int64_t& consumed,
                        std::unique_ptr<CPenShapeObj>& nib) {
  nib.reset();
  consumed = 0;
  return readRestoring(stream, [&]() -> Byte {
    Byte h[kNibHeaderSize];
    std::string name;
    Word version = 0;
    if (Byte c = readRecordHead(stream, length, h, kNibHeaderSize, 2, 4, name, version); c != 0)
      return c;
    if (version > kNibRecordVersion) return 12;
    const Word kind = getLE16(h);
    if (kind > 1) return 15;
    std::unique_ptr<TChannel> picture;
    // The picture lies directly behind the record, so it is read before the nib is built.
    if (kind == 1) {
      if (Byte c = readBoundedChannelChunk(stream, kNibImageMaxSide, picture, consumed); c != 0)
        return c;
    }
    SGradeMapParam map;
    map.mapType = static_cast<eGradeMap>(h[16]);
    map.flatRate = getLE16(h + 20);
    map.addRate = getLE16(h + 22);
    SPenParam pen;
    pen.radius = getLE16(h + 40);
    pen.radiusMin = getLE16(h + 42);
    pen.flatRate = getLE16(h + 44);
    pen.degree = getLE16(h + 46);
    SPenAttr attr;
    attr.antiOff = static_cast<Integer>(getLE32(h + 64));
    auto made = std::make_unique<CPenShapeObj>(&map, &pen, &attr);
    // For an image nib these two bytes were written as zero.
    made->setFormerData(TkX2PenAttr{static_cast<eAirMap>(h[76]), h[77]});
    if (picture) {
      // The picture is attached first, because the stored zoom is compared with the rate the nib
      // has once it holds its image.
      if (!made->attachImage(std::move(picture), false)) return 15;
      const Integer zoom = getLE16(h + 88);
      if (zoom != made->zoomRate) made->changeZoom(zoom);
    }
    made->setName(name);
    nib = std::move(made);
    return 0;
  });
}

// ---- preset records -------------------------------------------------------------------------

Byte writePenMethodRecord(TStream& stream, const CPenMethodObj& preset) {
  // Writes the record, then the icon, then the nib. The flags are fixed before any of it is
  // written and tell the reader which chunks to look for.
  const std::int64_t start = stream.position();
  try {
    const SPenMethodData& d = preset.methodData;
    const SPenRenderAttr& r = d.renderAttr;
    const SStrokeParam& s = d.strokeParam;
    Cardinal flags = 0;
    if (preset.hasShape()) flags |= kFlagShape;
    if (preset.hasIcon()) flags |= kFlagIcon;
    if ((r.renderType & 1) != 0) flags |= kFlagRenderType;
    if (d.renderOpt.enbGrad != 0) flags |= kFlagGrad;
    if (d.renderOpt.enbTone != 0) flags |= kFlagTone;
    if (s.autoSpace != 0) flags |= kFlagAutoSpace;
    if (s.angleDirection != 0) flags |= kFlagAngleDirection;
    if (s.enbPrsRadius != 0) flags |= kFlagPrsRadius;
    if (s.enbPrsOpaque != 0) flags |= kFlagPrsOpaque;
    std::vector<Byte> h(kPresetHeaderSize, 0);
    putLE16(h.data() + 4, kPresetRecordVersion);
    putLE32(h.data() + 8, flags);
    h[16] = static_cast<Byte>(r.renderMode);
    h[17] = r.subRenderMode;
    h[18] = static_cast<Byte>(r.shapeMode);
    h[19] = static_cast<Byte>(r.renderVersion);
    putLE32(h.data() + 20, static_cast<Cardinal>(r.param1.all));
    putLE32(h.data() + 24, static_cast<Cardinal>(r.param2.all));
    putLE32(h.data() + 28, static_cast<Cardinal>(r.param3.all));
    putLE16(h.data() + 40, static_cast<Word>(s.opaque));
    putLE16(h.data() + 42, static_cast<Word>(s.prsGamma));
    putLE16(h.data() + 44, static_cast<Word>(s.spacing));
    putLE16(h.data() + 46, static_cast<Word>(s.everyFreqR));
    putLE16(h.data() + 48, static_cast<Word>(s.highDensityR));
    h[50] = static_cast<Byte>(s.smooth);
    h[51] = static_cast<Byte>(s.interpolateType);
    h[52] = static_cast<Byte>(s.diameterJitter);
    h[53] = static_cast<Byte>(s.opacityJitter);
    h[54] = static_cast<Byte>(s.roundnessJitter);
    h[55] = static_cast<Byte>(s.angleJitter);
    h[56] = static_cast<Byte>(s.sprayJitter);
    const std::vector<Byte> rec = recordChunk("PMTD", std::move(h), recordName(preset.methodName));
    if (!stream.writeAll(rec.data(), rec.size())) return cutBackTo(stream, start, 8);
    // A failed icon chunk is cut away by its writer; the preset goes on without it.
    if ((flags & kFlagIcon) != 0) writeImageChunkOf(stream, *preset.orgIconTC, 3);
    // The nib writer cuts back only its own bytes; the cut here goes to the preset's start, so a
    // failed nib takes the record and the icon with it.
    if ((flags & kFlagShape) != 0)
      return cutBackTo(stream, start, writePenShapeRecord(stream, *preset.shapeObj));
    return 0;
  } catch (...) {
    return cutBackTo(stream, start, 3);
  }
}

// consumed adds up the chunks behind the record. An icon chunk of 4108 bytes and a nib of length
// 132 without a picture give 4108 + 8 + 132 = 4248.
Byte readPenMethodRecord(TStream& stream, Cardinal length, std::int64_t& consumed,
                         std::unique_ptr<CPenMethodObj>& preset) {
  preset.reset();
  consumed = 0;
  return readRestoring(stream, [&]() -> Byte {
    Byte h[kPresetHeaderSize];
    std::string name;
    Word version = 0;
    if (Byte c = readRecordHead(stream, length, h, kPresetHeaderSize, 3, 4, name, version); c != 0)
      return c;
    if (version > kPresetRecordVersion) return 12;
    const Cardinal flags = getLE32(h + 8);
    std::unique_ptr<TMTC> icon;
    if ((flags & kFlagIcon) != 0) {
      // The icon flag can be set with no icon chunk behind it, since the writer goes on after a
      // failed icon. The stream then returns to this place and the nib, if flagged, is read from
      // here.
      const std::int64_t at = stream.position();
      std::int64_t bytes = 0;
      if (readBoundedImageChunk(stream, kPresetIconMaxSide, icon, bytes) == 0) {
        consumed += bytes;
      } else {
        icon.reset();
        stream.seek(at);
      }
    }
    std::unique_ptr<CPenShapeObj> nib;
    if ((flags & kFlagShape) != 0) {
      Byte head[8];
      if (!stream.readAll(head, sizeof head)) return 9;
      // The nib's bytes are counted before they are read, so that a nib that fails is still
      // skipped in full. Such a failure refuses the whole preset, unlike a failed icon.
      consumed += 8;
      if (checkChunkTag(head, "PSHP") != 0) return 16;
      const Cardinal nibLength = getLE32(head + 4);
      consumed += nibLength;
      std::int64_t nibExtra = 0;
      const Byte c = readPenShapeRecord(stream, nibLength, nibExtra, nib);
      consumed += nibExtra;
      if (c != 0) return c;
    }
    // Defaults go in first, so a field that the record does not store keeps its initial value
    // instead of a zero.
    SPenMethodData d{};
    initPenRenderAttr(d.renderAttr);
    initStrokeParam(d.strokeParam);
    SPenRenderAttr& r = d.renderAttr;
    SStrokeParam& s = d.strokeParam;
    r.renderMode = static_cast<ePenRenderMode>(h[16]);
    r.subRenderMode = h[17];
    r.shapeMode = static_cast<ePenShapeMode>(h[18]);
    // The record stores only the lowest bit of renderType, so the value comes back as 0 or 1.
    r.renderType = (flags & kFlagRenderType) != 0 ? 1 : 0;
    // Every stored preset is read as a current one.
    r.renderVersion = prVersion6;
    r.param1.all = static_cast<Integer>(getLE32(h + 20));
    r.param2.all = static_cast<Integer>(getLE32(h + 24));
    r.param3.all = static_cast<Integer>(getLE32(h + 28));
    d.renderOpt.enbGrad = (flags & kFlagGrad) != 0 ? 1 : 0;
    d.renderOpt.enbTone = (flags & kFlagTone) != 0 ? 1 : 0;
    s.autoSpace = (flags & kFlagAutoSpace) != 0 ? 1 : 0;
    s.angleDirection = (flags & kFlagAngleDirection) != 0 ? 1 : 0;
    s.enbPrsRadius = (flags & kFlagPrsRadius) != 0 ? 1 : 0;
    s.enbPrsOpaque = (flags & kFlagPrsOpaque) != 0 ? 1 : 0;
    s.opaque = getLE16(h + 40);
    s.prsGamma = getLE16(h + 42);
    s.spacing = getLE16(h + 44);
    s.everyFreqR = getLE16(h + 46);
    s.highDensityR = getLE16(h + 48);
    s.smooth = h[50];
    s.interpolateType = static_cast<eInterpolateType>(h[51]);
    s.diameterJitter = h[52];
    s.opacityJitter = h[53];
    s.roundnessJitter = h[54];
    s.angleJitter = h[55];
    s.sprayJitter = h[56];
    auto made = std::make_unique<CPenMethodObj>();
    if (!made->setData(d)) return 48;
    made->setName(name);
    // Only a pointer is lent here, null when there is no icon; the image itself is freed when this
    // body ends. The nib, in contrast, is handed over for good.
    made->setIcon(icon.get());
    if (nib) made->attachShape(std::move(nib));
    preset = std::move(made);
    return 0;
  });
}

// ---- sets ---------------------------------------------------------------------------------

Byte writePenShapeSet(TStream& stream, const CPenShapeMngr& set) {
  // An empty set is refused with the same code the reader gives for a count of zero, so no file is
  // written that could not be loaded again.
  if (set.count() == 0) return 37;
  if (Byte c = writeSetHeader(stream, "PSST", kSetVersion, 0, set.count(), set.getCurIndex());
      c != 0)
    return c;
  // The first nib that cannot be written ends the whole set with its code. On saving, the bytes
  // are still in memory then, so the existing file stays as it was.
  for (Integer i = 0; i < set.count(); ++i)
    if (Byte c = writePenShapeRecord(stream, *set.getObj(i)); c != 0) return c;
  return 0;
}

// Works as the nib set does, with each preset bringing its icon and nib along behind its own
// record.
Byte writePenMethodSet(TStream& stream, const CPenMethodMngr& set) {
  if (set.count() == 0) return 37;
  if (Byte c = writeSetHeader(stream, "PMST", kSetVersion, 0, set.count(), set.getCurIndex());
      c != 0)
    return c;
  for (Integer i = 0; i < set.count(); ++i)
    if (Byte c = writePenMethodRecord(stream, *set.getObj(i)); c != 0) return c;
  return 0;
}

// The set tag and the item tag must be those that writePenShapeSet and writePenShapeRecord put
// out.
Byte readPenShapeSet(TStream& stream, CPenShapeMngr& set, bool append, const std::string& path) {
  return readPresetSet<CPenShapeObj>(stream, set, append, path, "PSST", "PSHP", kNibSetWord,
                                     readPenShapeRecord);
}

Byte readPenMethodSet(TStream& stream, CPenMethodMngr& set, bool append, const std::string& path) {
  return readPresetSet<CPenMethodObj>(stream, set, append, path, "PMST", "PMTD", kBrushSetWord,
                                      readPenMethodRecord);
}

// ---- files --------------------------------------------------------------------------------

Byte savePenShapeFile(const std::string& path, CPenShapeMngr& set) {
  // Takes a set that can be changed, because a successful save also records the path and clears
  // the modified mark.
  return saveSetFile<CPenShapeMngr>(path, set, writePenShapeSet);
}

Byte loadPenShapeFile(const std::string& path, CPenShapeMngr& set, bool append) {
  return loadSetFile<CPenShapeMngr>(path, set, append, readPenShapeSet);
}

Byte savePenMethodFile(const std::string& path, CPenMethodMngr& set) {
  return saveSetFile<CPenMethodMngr>(path, set, writePenMethodSet);
}

// A file that is missing or cannot be opened answers 4 or 6 before the reader runs, leaving the
// set as it was.
Byte loadPenMethodFile(const std::string& path, CPenMethodMngr& set, bool append) {
  return loadSetFile<CPenMethodMngr>(path, set, append, readPenMethodSet);
}

}  // namespace vg
