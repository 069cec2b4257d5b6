/*
 * Converts ruler objects to fixed-layout byte records and back, and wraps those records in chunks
 * of a stream. Saving writes header, title and kind record in that order, and a failure cuts the
 * stream back to where the chunk began. Loading peeks at the header for the record size, reads
 * header and title, lifts version-1 records to the current layout or substitutes a default ruler,
 * then appends the result to the list. Readers and writers repeat the same byte offsets by hand,
 * so both sides must change together. The list chunk has to be read after the rulers, because its
 * count is compared with the list.
 */
#include "rulers/rulerRecords.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "codec/chunkUtil.h"
#include "platform/warning.h"

namespace vg {
namespace {

constexpr std::u16string_view kRulerWord = u"定規";

// The decimal text holds only ASCII digits and perhaps a minus sign, so widening it char by char
// gives correct UTF-16.
std::u16string number(Integer v) {
  std::u16string s;
  for (char c : std::to_string(v)) s.push_back(char16_t(c));
  return s;
}

// "%s読み込み中にエラーが検出されました (err=%d)" with the ruler word.
void warnReadError(Integer code) {
  showWarning(std::u16string(kRulerWord) + u"読み込み中にエラーが検出されました (err=" +
              number(code) + u")");
}

// Copies the bit pattern and does no numeric conversion: 1.0 is 3F800000 and lies in the record as
// 00 00 80 3F.
Single getF32(const Byte* p) { return std::bit_cast<Single>(getLE32(p)); }
void putF32(Byte* p, Single v) { putLE32(p, std::bit_cast<Cardinal>(v)); }
TPointF getPt(const Byte* p) { return {getF32(p), getF32(p + 4)}; }
void putPt(Byte* p, TPointF v) {
  putF32(p, v.x);
  putF32(p + 4, v.y);
}

// Both layouts hold three entries. In version 2 the third starts at 22 + 96 = 118 and ends at 166,
// where the grid points begin; in version 1 it starts at 16 + 80 = 96 and ends at 136.
constexpr Integer kVpEntry = 48, kVpEntryV1 = 40;

// Remembers where a chunk began and cuts the stream back there on failure.
Byte cutBackOnError(TStream& s, std::int64_t pos, Byte code) {
  if (code != 0) {
    // Seeking first keeps the position from lying beyond the new end, so the next chunk is written
    // right where the failed one began.
    s.seek(pos);
    s.truncate(pos);
  }
  return code;
}

}  // namespace

// The 0 for an unlisted kind doubles as the kind check in saveRuler, which turns it into code 71.
Integer rulerRecordSize(Integer kind) {
  switch (kind) {
    case typeRulerPersOne:
    case typeRulerPersTwo:
    case typeRulerPersThree:
      return kPersRulerRecordSize;
    case typeRulerParallel:
      return kParallelRulerRecordSize;
    case typeRulerRadiation:
      return kRadiantRulerRecordSize;
    case typeRulerCircle:
      return kCircleRulerRecordSize;
    default:
      return 0;
  }
}

// The range test relies on the perspective kinds and the parallel kind having consecutive values.
// loadRuler repeats these limits (2 up to typeRulerParallel, 1 above) when it decides that a
// record is newer, so raising a version here needs the same change there and a case in readRuler.
Integer rulerRecordVersion(Integer kind) {
  if (kind >= typeRulerPersOne && kind <= typeRulerParallel) return 2;
  if (kind == typeRulerRadiation || kind == typeRulerCircle) return 1;
  return 0;
}

// --- kind records

Byte getPersRulerRecord(const TRulerData* ruler, Byte (&out)[kPersRulerRecordSize]) {
  // A dynamic_cast of a null pointer gives null, so a null ruler also answers 3. The output is
  // still untouched at that point.
  const auto* p = dynamic_cast<const TPerspectiveData*>(ruler);
  if (p == nullptr) return 3;
  // Bytes 18 to 21, the last four bytes of each vanishing point entry and bytes 244 to 247 are not
  // written below; this clearing makes them zero.
  std::memset(out, 0, sizeof out);
  const SPersLineData& eye = p->eyeLevel();
  putPt(out, eye.movePoint.pos);
  putF32(out + 8, eye.angle);
  putLE32(out + 12, eye.color);
  putLE16(out + 16, eye.visible ? 1 : 0);
  const TArrayVanishingPoint& vps = p->vanishingPoints();
  // The record has room for three entries, so further points are left out. With fewer points the
  // remaining entries stay zero, and the kind tells the reader how many to use.
  for (std::size_t i = 0; i < vps.size() && i < 3; ++i) {
    Byte* e = out + 22 + kVpEntry * Integer(i);
    const SVanishingPoint& v = vps[i];
    putPt(e, v.vanishingPoint.pos);
    putPt(e + 8, v.persLine1.movePoint.pos);
    putPt(e + 16, v.persLine2.movePoint.pos);
    putF32(e + 24, v.persLine1.angle);
    putF32(e + 28, v.persLine2.angle);
    putLE32(e + 32, v.persLine1.color);
    putLE32(e + 36, v.persLine2.color);
    putLE16(e + 40, v.persLine1.visible ? 1 : 0);
    putLE16(e + 42, v.persLine2.visible ? 1 : 0);
  }
  const SPersGridData& g = p->gridPoint();
  // The order of this array is the file order. The seven points fill 7 * 8 = 56 bytes, from 166 up
  // to the colours at 222, and setPersRulerRecord must list them identically.
  const SControlPoint* grid[] = {&g.floorPoint1,  &g.floorPoint2,  &g.floorPoint3, &g.floorPoint4,
                                 &g.heightPoint1, &g.heightPoint2, &g.widthPoint};
  for (int i = 0; i < 7; ++i) putPt(out + 166 + 8 * i, grid[i]->pos);
  putLE32(out + 222, g.floorColor);
  putLE32(out + 226, g.wall1Color);
  putLE32(out + 230, g.wall2Color);
  putLE16(out + 234, g.floorVisible ? 1 : 0);
  putLE16(out + 236, g.wall1Visible ? 1 : 0);
  putLE16(out + 238, g.wall2Visible ? 1 : 0);
  putF32(out + 240, g.screenDistance);
  return 0;
}

// Fills the ruler in place as it goes, so a result of 71 leaves it partly changed. The kind
// decides how many vanishing point entries are read, whatever the unused ones contain.
Byte setPersRulerRecord(TRulerData* ruler, Integer kind, const Byte (&rec)[kPersRulerRecordSize]) {
  auto* p = dynamic_cast<TPerspectiveData*>(ruler);
  if (p == nullptr) return 3;
  SPersLineData& eye = p->eyeLevel();
  // Only the move point is stored for a line, so both rotation points are put on the same position
  // here.
  eye.movePoint.pos = eye.rotPoint1.pos = eye.rotPoint2.pos = getPt(rec);
  eye.angle = getF32(rec + 8);
  eye.color = getLE32(rec + 12);
  eye.visible = getLE16(rec + 16) != 0;
  const Integer n = vanishingCountOf(kind);
  if (n == 0) return 71;
  // The length has to be right before the loop indexes the array; it is set only when it differs
  // from the count for the kind.
  if (Integer(p->vanishingPoints().size()) != n) p->setVanishingLength(n);
  for (Integer i = 0; i < n; ++i) {
    const Byte* e = rec + 22 + kVpEntry * i;
    SVanishingPoint& v = p->vanishingPoints()[std::size_t(i)];
    v.vanishingPoint.pos = getPt(e);
    SPersLineData* lines[] = {&v.persLine1, &v.persLine2};
    for (int k = 0; k < 2; ++k) {
      // Position, angle, colour and flag of the two lines are interleaved in the entry. For the
      // second line (k = 1) they lie at 16, 28, 36 and 42.
      SPersLineData& l = *lines[k];
      l.movePoint.pos = l.rotPoint1.pos = l.rotPoint2.pos = getPt(e + 8 + 8 * k);
      l.angle = getF32(e + 24 + 4 * k);
      l.color = getLE32(e + 32 + 4 * k);
      l.visible = getLE16(e + 40 + 2 * k) != 0;
    }
  }
  SPersGridData& g = p->gridPoint();
  SControlPoint* grid[] = {&g.floorPoint1,  &g.floorPoint2,  &g.floorPoint3, &g.floorPoint4,
                           &g.heightPoint1, &g.heightPoint2, &g.widthPoint};
  for (int i = 0; i < 7; ++i) grid[i]->pos = getPt(rec + 166 + 8 * i);
  g.floorColor = getLE32(rec + 222);
  g.wall1Color = getLE32(rec + 226);
  g.wall2Color = getLE32(rec + 230);
  g.floorVisible = getLE16(rec + 234) != 0;
  g.wall1Visible = getLE16(rec + 236) != 0;
  g.wall2Visible = getLE16(rec + 238) != 0;
  g.screenDistance = getF32(rec + 240);
  // Runs last, once the stored eye level, vanishing points and grid are in place.
  p->initTmpViewData(kind);
  return 0;
}

// Clears the output before copying, so the source and the output must not overlap. Version 1 has
// no visible flags for the eye level or the vanishing lines, hence the ones written here.
void persRecordV1ToV2(const Byte* v1, Byte (&out)[kPersRulerRecordSize]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, v1, 16);  // eye position, angle, colour
  putLE16(out + 16, 1);
  for (int i = 0; i < 3; ++i) {
    const Byte* e1 = v1 + 16 + kVpEntryV1 * i;
    Byte* e2 = out + 22 + kVpEntry * i;
    // The first 40 bytes of an entry are laid out alike in both versions; version 2 adds the two
    // flags and four zero bytes behind them.
    std::memcpy(e2, e1, 40);
    putLE16(e2 + 40, 1);
    putLE16(e2 + 42, 1);
  }
  // From here on fields sit 30 bytes later than in version 1: 6 more bytes after the eye level and
  // 8 more in each of three entries, so 136 becomes 166.
  std::memcpy(out + 166, v1 + 136, 56);  // grid positions
  std::memcpy(out + 222, v1 + 192, 12);  // three colours
  std::memcpy(out + 234, v1 + 204, 6);   // three visible flags
  std::memcpy(out + 240, v1 + 210, 4);   // screen distance
}

Byte getParallelRulerRecord(const TRulerData* ruler, Byte (&out)[kParallelRulerRecordSize]) {
  const auto* p = dynamic_cast<const TParallelData*>(ruler);
  if (p == nullptr) return 3;
  // The fields take 12 of the 14 bytes; the last two stay zero.
  std::memset(out, 0, sizeof out);
  const SParallelData& d = p->data();
  putF32(out, d.angle);
  putLE32(out + 4, d.color);
  putLE16(out + 8, d.space);
  putLE16(out + 10, d.snapWay);
  return 0;
}

Byte setParallelRulerRecord(TRulerData* ruler, const Byte (&rec)[kParallelRulerRecordSize]) {
  auto* p = dynamic_cast<TParallelData*>(ruler);
  if (p == nullptr) return 3;
  p->setAngle(getF32(rec), true);
  p->setColor(getLE32(rec + 4), true);
  p->setSpace(getLE16(rec + 8), true);
  const Word way = getLE16(rec + 10);
  // The range is checked before the cast, so no value outside the enumeration reaches the ruler.
  p->setSnapWay(way <= proWay3 ? TParallelRulerSnapWay(way) : proWay1, true);
  // Comes after the four setters so that it sees the complete set of values.
  p->copyDataTmpToOrg();
  return 0;
}

Byte getRadiantRulerRecord(const TRulerData* ruler, Byte (&out)[kRadiantRulerRecordSize]) {
  const auto* p = dynamic_cast<const TRadiantData*>(ruler);
  if (p == nullptr) return 3;
  std::memset(out, 0, sizeof out);
  putPt(out, p->data().pos);
  putLE32(out + 8, p->data().color);
  putLE16(out + 12, p->data().space);
  return 0;
}

Byte setRadiantRulerRecord(TRulerData* ruler, const Byte (&rec)[kRadiantRulerRecordSize]) {
  auto* p = dynamic_cast<TRadiantData*>(ruler);
  if (p == nullptr) return 3;
  // The values are gathered in a local structure and handed over in one call, so the ruler does
  // not pass through a half-filled state.
  SRadiantData d;
  d.pos = getPt(rec);
  d.color = getLE32(rec + 8);
  d.space = getLE16(rec + 12);
  p->copyData(d);
  return 0;
}

Byte getCircleRulerRecord(const TRulerData* ruler, Byte (&out)[kCircleRulerRecordSize]) {
  const auto* p = dynamic_cast<const TCircleRulerData*>(ruler);
  if (p == nullptr) return 3;
  std::memset(out, 0, sizeof out);
  const SCircleRulerData& d = p->data();
  putF32(out, d.radius.x);
  putF32(out + 4, d.radius.y);
  putF32(out + 8, d.angle);
  // Centre, top, bottom, right, left is the file order, and setCircleRulerRecord uses the same
  // one. The points fill bytes 12 to 51, the colour follows at 52 and the last four bytes stay
  // zero.
  const SControlPoint* pts[] = {&d.ctrlCenter, &d.ctrlTop, &d.ctrlBottom, &d.ctrlRight,
                                &d.ctrlLeft};
  for (int i = 0; i < 5; ++i) putPt(out + 12 + 8 * i, pts[i]->pos);
  putLE32(out + 52, d.color);
  return 0;
}

Byte setCircleRulerRecord(TRulerData* ruler, const Byte (&rec)[kCircleRulerRecordSize]) {
  auto* p = dynamic_cast<TCircleRulerData*>(ruler);
  if (p == nullptr) return 3;
  SCircleRulerData d;
  d.radius = {getF32(rec), getF32(rec + 4)};
  d.angle = getF32(rec + 8);
  SControlPoint* pts[] = {&d.ctrlCenter, &d.ctrlTop, &d.ctrlBottom, &d.ctrlRight, &d.ctrlLeft};
  for (int i = 0; i < 5; ++i) pts[i]->pos = getPt(rec + 12 + 8 * i);
  d.color = getLE32(rec + 52);
  p->copyData(d);
  return 0;
}

// --- the document file

Byte saveRuler(TStream& stream, const TRulerData& ruler) {
  const std::int64_t pos = stream.position();
  Byte code;
  try {
    // The lambda lets each early return end in one place, where a nonzero code leads to the cut
    // and the warning. Exceptions join the same path as code 3.
    code = [&]() -> Byte {
      const Integer kind = ruler.rulerType();
      const Integer size = rulerRecordSize(kind);
      if (size == 0) return 71;
      const std::u16string& title = ruler.title();
      const std::size_t b = 2 * title.size();
      // The title's byte count + 1 travels in 16 bits.
      if (b + 1 > 0xFFFF) return 3;
      // Rounds up to a multiple of 4. A title of three units has 6 bytes, so 7 become 8; an empty
      // title still takes 4. At least two zero bytes follow the text, which is where the reader
      // stops.
      const std::size_t area = (b + 1 + 3) & ~std::size_t(3);
      Byte h[kRulerChunkHeaderSize] = {};
      std::memcpy(h, "ZRLR", 4);
      // Counts the 26 header bytes after this field plus the title area, but not the kind record.
      // For a three-unit title that is 26 + 8 = 34.
      putLE32(h + 4, Cardinal(26 + area));
      putLE32(h + 8, Cardinal(ruler.index()));
      putLE32(h + 12, Cardinal(kind));
      putLE16(h + 16, ruler.dens());
      putLE16(h + 18, ruler.visible() ? 1 : 0);
      putLE16(h + 20, Word(b + 1));
      putLE16(h + 22, Word(rulerRecordVersion(kind)));
      putLE16(h + 24, Word(size));
      if (!stream.writeAll(h, sizeof h)) return 8;
      std::vector<Byte> t(area, 0);
      for (std::size_t i = 0; i < title.size(); ++i) putLE16(t.data() + 2 * i, title[i]);
      if (!stream.writeAll(t.data(), b + 1)) return 8;
      if (!stream.writeAll(t.data() + b + 1, area - (b + 1))) return 8;
      // Sized for the largest record. The smaller kinds use only its beginning, and the casts
      // below merely give the getters the array length they expect.
      Byte rec[kPersRulerRecordSize] = {};
      Byte r;
      switch (kind) {
        case typeRulerParallel:
          r = getParallelRulerRecord(&ruler,
                                     reinterpret_cast<Byte(&)[kParallelRulerRecordSize]>(rec));
          break;
        case typeRulerRadiation:
          r = getRadiantRulerRecord(&ruler,
                                    reinterpret_cast<Byte(&)[kRadiantRulerRecordSize]>(rec));
          break;
        case typeRulerCircle:
          r = getCircleRulerRecord(&ruler, reinterpret_cast<Byte(&)[kCircleRulerRecordSize]>(rec));
          break;
        // Only the three perspective kinds get here, since other unlisted kinds had size 0 and
        // returned 71 above.
        default:
          r = getPersRulerRecord(&ruler, rec);
          break;
      }
      if (r != 0) return r;
      if (!stream.writeAll(rec, std::size_t(size))) return 8;
      return 0;
    }();
  } catch (...) {
    code = 3;
  }
  if (code != 0) {
    // Removes whatever part of header, title or record was already written, so no half chunk stays
    // in the file.
    cutBackOnError(stream, pos, code);
    showWarning(std::u16string(kRulerWord) + u" (\"" + ruler.title() +
                u"\") の保存に失敗しました (err=" + number(code) + u")");
  }
  return code;
}

Integer saveRulers(TStream& stream, const TRulerMngr* list, TProgressDlg* dlg) {
  if (list == nullptr) return 0;
  Integer written = 0;
  for (Integer i = 0; i < list->totalNum(); ++i) {
    const TRulerData* r = list->getRulerData(i);
    // An empty slot is passed over without a warning or a progress step, while a ruler that fails
    // to save still advances the progress.
    if (r == nullptr) continue;
    if (dlg != nullptr) progressSetMsg2(dlg, r->title() + u"を保存しています...");
    if (saveRuler(stream, *r) == 0) ++written;
    if (dlg != nullptr) progressIncStep(dlg, 1);
  }
  return written;
}

Integer saveRulerInfo(TStream& stream, const TRulerMngr* list) {
  const std::int64_t pos = stream.position();
  Byte code = 0;
  try {
    if (list == nullptr) {
      code = 67;
    } else {
      Byte c[kRulerInfoChunkSize] = {};
      std::memcpy(c, "ZRLI", 4);
      putLE32(c + 4, 16);
      // This is the length of the list, not the number of chunks saveRulers managed to write. If a
      // ruler was skipped there, loadRulerInfo finds a different count and answers 68.
      putLE32(c + 8, Cardinal(list->totalNum()));
      putLE32(c + 12, Cardinal(list->activeIndex()));
      if (!stream.writeAll(c, sizeof c)) code = 8;
    }
  } catch (...) {
    code = 3;
  }
  if (code == 0) return 1;
  cutBackOnError(stream, pos, code);
  showWarning(std::u16string(kRulerWord) + u"の保存に失敗しました (err=" + number(code) + u")");
  return 0;
}

namespace {

// A default ruler of the kind, laid out in the document rectangle.
std::unique_ptr<TRulerData> defaultRuler(Integer kind, sSize paper) {
  // Paper of 800 by 600 gives the rectangle 0, 0, 800, 600.
  const TRect r{0, 0, paper.x, paper.y};
  switch (kind) {
    case typeRulerPersOne:
    case typeRulerPersTwo:
    case typeRulerPersThree: {
      auto p = std::make_unique<TPerspectiveData>(false);
      if (kind == typeRulerPersOne) p->initOnePointParam(r);
      if (kind == typeRulerPersTwo) p->initTwoPointParam(r);
      if (kind == typeRulerPersThree) p->initThreePointParam(r);
      return p;
    }
    case typeRulerParallel:
      return std::make_unique<TParallelData>(false);
    case typeRulerRadiation:
      return std::make_unique<TRadiantData>(r, false);
    // Stands for the circle kind: loadRuler calls this only for kinds it has already accepted.
    default:
      return std::make_unique<TCircleRulerData>(r, false);
  }
}

// Reads the kind record of an accepted version and builds the ruler from it.
Byte readRuler(TStream& stream, Integer kind, Integer version, Integer size,
               std::unique_ptr<TRulerData>& out) {
  Byte rec[kPersRulerRecordSize] = {};
  // Compares the stored size first, so a mismatch consumes nothing from the stream and a read
  // cannot exceed the buffer, which holds the largest record.
  const auto readExactly = [&](Integer expected) -> bool {
    return size == expected && stream.readAll(rec, std::size_t(expected));
  };
  try {
    switch (kind) {
      case typeRulerParallel: {
        const Integer expected =
            version == 1 ? kParallelRulerRecordSizeV1 : kParallelRulerRecordSize;
        if (!readExactly(expected)) return 9;
        if (version == 1) std::memset(rec + 10, 0, 4);  // one direction
        out = std::make_unique<TParallelData>(false);
        return setParallelRulerRecord(out.get(),
                                      reinterpret_cast<Byte(&)[kParallelRulerRecordSize]>(rec));
      }
      case typeRulerRadiation:
        if (!readExactly(kRadiantRulerRecordSize)) return 9;
        out = std::make_unique<TRadiantData>(TRect{}, false);
        return setRadiantRulerRecord(out.get(),
                                     reinterpret_cast<Byte(&)[kRadiantRulerRecordSize]>(rec));
      case typeRulerCircle:
        if (!readExactly(kCircleRulerRecordSize)) return 9;
        out = std::make_unique<TCircleRulerData>(TRect{}, false);
        return setCircleRulerRecord(out.get(),
                                    reinterpret_cast<Byte(&)[kCircleRulerRecordSize]>(rec));
      default: {
        const Integer expected = version == 1 ? kPersRulerRecordSizeV1 : kPersRulerRecordSize;
        if (!readExactly(expected)) return 9;
        if (version == 1) {
          // A second buffer is needed because the conversion clears its output before it reads the
          // source.
          Byte v2[kPersRulerRecordSize];
          persRecordV1ToV2(rec, v2);
          std::memcpy(rec, v2, sizeof v2);
        }
        out = std::make_unique<TPerspectiveData>(false);
        return setPersRulerRecord(out.get(), kind, rec);
      }
    }
  } catch (const std::bad_alloc&) {
    // Only a lack of memory becomes 69 here; other exceptions travel on to loadRuler, which
    // answers 3.
    return 69;
  }
}

}  // namespace

Byte loadRuler(TStream& stream, TRulerMngr* list, sSize paperSize, Cardinal length,
               TProgressDlg* dlg) {
  try {
    // Starts behind the tag and length, so offsets are 8 lower than in saveRuler: the kind written
    // at 12 is read at 4.
    Byte h[26];
    if (!stream.readAll(h, sizeof h)) return 9;
    // The title area: none below 26, and never more than the stream still holds.
    if (length < 26) return 1;
    const std::uint64_t area = std::uint64_t(length) - 26;
    // Checked before the vector is created, so a wrong length is answered with 9 instead of a
    // request for up to 4 GB.
    if (std::int64_t(area) > stream.size() - stream.position()) return 9;
    std::vector<Byte> t(static_cast<std::size_t>(area));
    if (!stream.readAll(t.data(), t.size())) return 9;
    std::u16string title;
    // Reads whole units up to the first zero or the end of the area. The byte count stored in the
    // header is not consulted, and an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
      const char16_t c = getLE16(t.data() + i);
      if (c == 0) break;
      title.push_back(c);
    }
    if (list == nullptr) return 67;
    const Integer kind = Integer(getLE32(h + 4));
    const Integer version = getLE16(h + 14);
    const Integer size = getLE16(h + 16);
    const bool known = kind >= typeRulerPersOne && kind <= typeRulerCircle;
    const bool newer = known && version > (kind <= typeRulerParallel ? 2 : 1);
    if (!known || newer) {
      warnReadError(known ? 12 : 71);
      // Steps over the record that cannot be interpreted, so the stream stands at the next chunk
      // when 0 is returned.
      if (!stream.seek(stream.position() + size)) return 10;
      if (!known) return 0;
    }
    if (dlg != nullptr) progressSetMsg2(dlg, title + u"をロードしています...");
    std::unique_ptr<TRulerData> ruler;
    if (newer) {
      // Title, density and visibility below still come from the header, so only the geometry is
      // replaced, and the list keeps its place for this ruler.
      ruler = defaultRuler(kind, paperSize);
    } else if (const Byte code = readRuler(stream, kind, version, size, ruler); code != 0) {
      return code;
    }
    ruler->setTitle(title);
    ruler->setRulerType(TRulerType(kind));
    // Keeps the low byte of the 16-bit field: 0x0180 would become 0x80.
    ruler->setDens(Byte(getLE16(h + 8)));
    ruler->setVisible(getLE16(h + 10) != 0);
    // Rulers are appended in the order of their chunks; the index stored in the header plays no
    // part.
    if (list->insertData(list->totalNum(), ruler) < 0) return 70;
    if (dlg != nullptr) progressIncStep(dlg, 1);
    return 0;
  } catch (...) {
    return 3;
  }
}

Byte loadRulerInfo(TStream& stream, TRulerMngr* list) {
  try {
    Byte c[16];
    if (!stream.readAll(c, sizeof c)) return 9;
    if (list == nullptr) return 67;
    // Set before the count is compared, so the active index is taken over even when the result is
    // 68.
    list->setActiveIndex(Integer(getLE32(c + 4)));
    if (list->totalNum() != Integer(getLE32(c))) return 68;
    return 0;
  } catch (...) {
    return 3;
  }
}

Byte loadRulerChunk(TStream& stream, TRulerMngr* list, sSize paperSize, std::int64_t chunkStart,
                    Cardinal length, TProgressDlg* dlg, std::int64_t& resumeAt) {
  // The kind record follows the title area but the length leaves it out: after a failure the
  // next chunk starts past it.
  Word kindSize = 0;
  // Peeks at the same 26 bytes loadRuler reads, because that function does not hand back the
  // record size.
  Byte h[26];
  const std::int64_t here = stream.position();
  if (stream.readAll(h, sizeof h)) kindSize = getLE16(h + 16);
  // Returns to the header so that loadRuler starts where it expects to, whether or not the peek
  // succeeded.
  stream.seek(here);
  const Byte code = loadRuler(stream, list, paperSize, length, dlg);
  // For a chunk at 100 with length 34 and a 14-byte record, a failure resumes at 100 + 8 + 34 + 14
  // = 156, however far the reader got.
  resumeAt = code == 0 ? stream.position() : chunkStart + 8 + std::int64_t(length) + kindSize;
  return code;
}

}  // namespace vg
