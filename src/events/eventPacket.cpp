/*
 * Holds a drawing's events as one run of bytes, each entry a two-byte opcode and a payload, and
 * loads, saves and replays that run. The loader, the saver and the recount after a cut step from
 * entry to entry by the lengths of the opcode table, while the pop methods decode field by field,
 * so the two must agree on each layout. A replay pops an opcode and then calls the pop method that
 * fits it, both moving m_pos. Reads past the end set m_fault instead of throwing. A locked file
 * also carries sixteen marker words scattered between its entries.
 */
#include "events/eventPacket.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

#include "brush/stroke.h"
#include "core/fileReplace.h"

namespace vg {

namespace {

// clang-format off
// opcode, fixed payload, count offset, item size, critical
constexpr SLegacyOpcode kLegacyOpcodes[] = {
  {0,     25, 23, 6, false},  // strokes: pen setting, first point, count, points
  {1,     25, 23, 6, false},
  {2,     25, 23, 6, false},
  {3,     25, 23, 6, false},
  {4,     25, 23, 6, false},
  {256,    1,  0, 0, true},   // layer add: kind
  {257,    1,  0, 0, true},   // delete: layer
  {258,    0,  0, 0, true},   // combine the visible layers
  {259,    1,  0, 0, true},   // copy
  {260,    2,  0, 0, true},   // insert: source, destination
  {261,    1,  0, 0, true},   // merge into the layer below
  {272,    1,  0, 0, true},   // layer undo
  {273,    1,  0, 0, false},  // active layer
  {274,    2,  0, 0, false},  // visibility: layer, visible
  {275,    2,  0, 0, false},  // opacity: layer, opacity
  {276,    2,  0, 0, false},  // blend mode: layer, mode
  {277,    1,  0, 0, false},  // visibility flip
  {288,    1,  0, 0, true},   // upside down
  {289,    1,  0, 0, true},   // mirror
  {290,    1,  0, 0, true},   // 180 degrees
  {291,    1,  0, 0, true},   // negative
  {292,    1,  0, 0, true},   // clear
  {293,    4,  0, 0, true},   // fill: layer, R, G, B
  {294,    5,  0, 0, true},   // move: layer, dx, dy
  {295,    9,  0, 0, true},   // rectangle cut: layer, x, y, w, h
  {296,   12,  0, 0, true},   // rectangle fill: layer, x, y, w, h, R, G, B
  {297,    3,  1, 4, true},   // polygon cut: layer, n, n points
  {304,    6,  4, 4, true},   // polygon fill: layer, R, G, B, n, n points
  {305,   27,  0, 0, true},   // line: pen setting, draw mode, x1, y1, x2, y2
  {512,    4,  0, 0, true},   // create: width, height
  {513,    3,  0, 0, true},   // paper colour: R, G, B
  {514,    5,  0, 0, true},   // resize: width, height, anchor
  {515,    4,  0, 0, true},   // resolution: width, height
  {516,    0,  0, 0, true},   // turn right
  {517,    0,  0, 0, true},   // turn left
  {518,    0,  0, 0, false},  // drop all undo
  {519,    1,  0, 0, false},  // drop a layer's undo
  {520,    4,  0, 0, true},   // second create: width, height
  {528,    0,  0, 0, true},   // visible layers upside down
  {529,    0,  0, 0, true},   // mirror
  {530,    0,  0, 0, true},   // 180 degrees
  {531,    0,  0, 0, true},   // negative
  {0xFFFF, 0,  0, 0, true},   // end
};

// The protection markers: words no opcode uses.
constexpr Word kLegacyMarkers[kLegacyMarkerCount] = {
  0x4C21, 0x4C5A, 0x4D03, 0x4D7E, 0x4E19, 0x4E66, 0x4F0B, 0x4F72,
  0x5A14, 0x5A4D, 0x5B28, 0x5B61, 0x5C07, 0x5C3F, 0x5D52, 0x5D6B,
};
// clang-format on

// Opcodes are looked up often (the loader and saver walk every entry): a direct table over
// the three opcode ranges.
struct SOpcodeIndex {
  std::array<const SLegacyOpcode*, 0x220> low{};  // 0 .. 0x21F
  const SLegacyOpcode* end = nullptr;
  SOpcodeIndex() {
    for (const SLegacyOpcode& r : kLegacyOpcodes) {
      // Opcodes below 0x220 index the table directly and gaps stay null. Whatever lies above lands
      // in the single end slot, so a second high opcode in the table would displace the end entry.
      if (r.op < low.size())
        low[r.op] = &r;
      else
        end = &r;
    }
  }
};

const SOpcodeIndex& opcodeIndex() {
  // Built on the first call and constant from then on.
  static const SOpcodeIndex index;
  return index;
}

// Low byte first, whatever the machine's byte order: the bytes 0x02 0x01 give 0x0102.
Word readWord(const Byte* p) { return Word(p[0] | (p[1] << 8)); }

void putWord(std::vector<Byte>& out, Word w) {
  out.push_back(Byte(w & 0xFF));
  out.push_back(Byte(w >> 8));
}

// The random generator of the marker order (a linear congruential one).
struct TMarkerRandom {
  Cardinal state;
  // 0 .. 15
  int next() {
    // Relies on unsigned wraparound at 32 bits.
    state = state * 134775813u + 1u;
    // Scales the state by 16 / 2^32, which keeps its top four bits. From state 2 the next state is
    // 269551627, times 16 is 4312826032, and the shift leaves 1.
    return int((std::uint64_t(state) * kLegacyMarkerCount) >> 32);
  }
};

}  // namespace

const SLegacyOpcode* legacyOpcode(Word op) {
  const SOpcodeIndex& ix = opcodeIndex();
  if (op < ix.low.size()) return ix.low[op];
  return op == kLegacyEnd ? ix.end : nullptr;
}

const Word* legacyMarkerWords() { return kLegacyMarkers; }

int legacyMarkerIndex(Word w) {
  for (int i = 0; i < kLegacyMarkerCount; ++i)
    if (kLegacyMarkers[i] == w) return i;
  return -1;
}

// Whole length of the entry at p, opcode included. A real entry has at least two bytes, so 0 can
// stand for a cut entry and for an unknown opcode alike; markers also give 0, and callers that
// accept them must test for them first.
std::size_t legacyEntryLength(const Byte* p, std::size_t size) {
  if (size < 2) return 0;
  const SLegacyOpcode* row = legacyOpcode(readWord(p));
  if (row == nullptr) return 0;
  std::size_t len = 2 + std::size_t(row->fixed);
  // Must precede the count read below: the count lies inside the fixed part, so this check keeps
  // that read within the buffer.
  if (size < len) return 0;
  // countAt is relative to the payload, hence the extra 2 for the opcode. A polygon cut with 5
  // points has 2 + 3 + 5 * 4 = 25 bytes.
  if (row->itemSize > 0) len += std::size_t(readWord(p + 2 + row->countAt)) * row->itemSize;
  return size < len ? 0 : len;
}

// ---------------------------------------------------------------------------------------
// The buffer

void TEventPacket::EventClear() {
  m_event.clear();
  m_pos = 0;
  m_eventNum = 0;
  m_ifStroking = false;
  m_strokeCount = 0;
  m_fault = false;
}

// Rewinds for another replay; the bytes and the entry count stay.
void TEventPacket::EventReset() {
  m_pos = 0;
  m_ifStroking = false;
  m_strokeCount = 0;
  m_fault = false;
}

// Leaves m_eventNum alone. data must not point into m_event, since the insertion may move the
// buffer.
void TEventPacket::append(const void* data, std::size_t n) {
  const Byte* p = static_cast<const Byte*>(data);
  m_event.insert(m_event.end(), p, p + n);
}

// Takes off a closing end word so that further entries can follow, the reverse of PushEventFin.
// Without one at the tail nothing changes.
void TEventPacket::AddModeProcedure() {
  const std::size_t n = m_event.size();
  if (n < 2 || readWord(m_event.data() + n - 2) != kLegacyEnd) return;
  m_event.resize(n - 2);
  // The read position may have stood behind the removed word; remaining() and the reads need it
  // within the buffer.
  if (m_pos > m_event.size()) m_pos = m_event.size();
  if (m_eventNum > 0) --m_eventNum;
}

// The end word counts as an entry, just as it does in LoadFromMemory.
void TEventPacket::PushEventFin() {
  putWord(m_event, kLegacyEnd);
  ++m_eventNum;
}

// Drops everything not yet replayed, so that new events continue from this point. The entry count
// has to be found again by walking, because the read position alone does not tell how many entries
// precede it.
void TEventPacket::cutAtReadPosition() {
  m_event.resize(m_pos);
  m_ifStroking = false;
  m_strokeCount = 0;
  // Only whole entries lie before the cut (a replay stops between entries); markers there
  // count as nothing.
  Integer n = 0;
  std::size_t pos = 0;
  while (pos + 2 <= m_event.size()) {
    if (legacyMarkerIndex(readWord(m_event.data() + pos)) >= 0) {
      pos += 2;
      continue;
    }
    const std::size_t len = legacyEntryLength(m_event.data() + pos, m_event.size() - pos);
    if (len == 0) break;
    pos += len;
    ++n;
  }
  m_eventNum = n;
}

// ---------------------------------------------------------------------------------------
// Loading

bool TEventPacket::LoadFromFile(const std::string& fileName, TEventChecker& checker,
                                bool& protect) {
  protect = false;
  checker = {};
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  // Read in full before any checking, so a failed load leaves the current events in place.
  std::vector<Byte> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  return LoadFromMemory(data.data(), data.size(), checker, protect);
}

// Checks the whole run first and replaces m_event only at the end; a refused input leaves the
// buffer and read state untouched, though checker may be partly filled.
bool TEventPacket::LoadFromMemory(const Byte* data, std::size_t size, TEventChecker& checker,
                                  bool& protect) {
  protect = false;
  checker = {};
  std::array<bool, kLegacyMarkerCount> seen{};
  Integer entries = 0;
  std::size_t pos = 0;
  bool ended = false;
  while (!ended) {
    // Counted ahead and taken back below for entries that are not critical. Markers skip that step
    // and stay counted: create, stroke, end give 2, and the same with sixteen markers gives 18.
    ++checker.m_criticalEvent;
    // pos never passes size, as each step was checked against the bytes left, so the subtraction
    // cannot wrap.
    if (size - pos < 2) return false;
    const Word op = readWord(data + pos);
    if (const int m = legacyMarkerIndex(op); m >= 0) {
      seen[std::size_t(m)] = true;
      pos += 2;
      continue;
    }
    const SLegacyOpcode* row = legacyOpcode(op);
    const std::size_t len = legacyEntryLength(data + pos, size - pos);
    if (row == nullptr || len == 0) return false;
    if (!row->critical) --checker.m_criticalEvent;
    // The first entry has to create the picture; markers before it do not count as entries.
    if (entries == 0 && op != kLegacyEditCreate && op != kLegacyEditCreate2) return false;
    if (op == kLegacyEditCreate || op == kLegacyEditCreate2 || op == kLegacyEditResize ||
        op == kLegacyEditReso) {
      // These four opcodes all begin with width and height words, so the checker ends up with the
      // largest of each, possibly from different entries.
      checker.m_maxX = std::max<Integer>(checker.m_maxX, readWord(data + pos + 2));
      checker.m_maxY = std::max<Integer>(checker.m_maxY, readWord(data + pos + 4));
    }
    ++entries;
    pos += len;
    ended = op == kLegacyEnd;
  }
  const auto markers = std::count(seen.begin(), seen.end(), true);
  // All sixteen different markers or none: a partial set is refused, while a repeated marker
  // counts once.
  if (markers != 0 && markers != kLegacyMarkerCount) return false;
  protect = markers == kLegacyMarkerCount;
  // Bytes behind the end entry are dropped. Markers are kept in the buffer but are not part of
  // m_eventNum.
  m_event.assign(data, data + pos);
  m_eventNum = entries;
  EventReset();
  return true;
}

// ---------------------------------------------------------------------------------------
// Saving

bool TEventPacket::buildFileBytes(bool lock, Cardinal seed, std::vector<Byte>& out) const {
  out.clear();
  std::array<Word, kLegacyMarkerCount> markers{};
  Integer interval = 0;
  if (lock) {
    if (m_eventNum < 48) return false;
    // Dividing by 18 leaves room for all 16 markers before the end. With 48 entries the interval
    // is 2 and the markers precede entries 2, 4 up to 32; with 100 it is 5 and the last one
    // precedes entry 80.
    interval = m_eventNum / 18;
    std::copy(std::begin(kLegacyMarkers), std::end(kLegacyMarkers), markers.begin());
    TMarkerRandom rnd{seed};
    // Shuffles by random swaps, so one seed always gives one order. Equal indexes merely swap a
    // word with itself.
    for (int i = 0; i < 65536; ++i) {
      const int a = rnd.next(), b = rnd.next();
      std::swap(markers[std::size_t(a)], markers[std::size_t(b)]);
    }
  }
  out.reserve(m_event.size() + (lock ? 2 * kLegacyMarkerCount : 0));
  const Byte* p = m_event.data();
  const std::size_t size = m_event.size();
  std::size_t pos = 0;
  Integer count = interval;
  int written = 0;
  while (true) {
    const std::size_t len = legacyEntryLength(p + pos, size - pos);
    // A word that is no opcode (a marker of a loaded protected file too) or a cut entry.
    if (len == 0) return false;
    if (lock && --count == 0) {
      // The marker goes in front of the entry, which keeps the end word last.
      if (written < kLegacyMarkerCount) putWord(out, markers[std::size_t(written++)]);
      count = interval;
    }
    out.insert(out.end(), p + pos, p + pos + len);
    if (readWord(p + pos) == kLegacyEnd) return true;
    pos += len;
  }
}

bool TEventPacket::SaveToFile(const std::string& fileName, bool lock) const {
  std::vector<Byte> out;
  const Cardinal seed = Cardinal(std::chrono::system_clock::now().time_since_epoch().count());
  // The bytes are complete before the file is touched, so a refused build leaves an existing file
  // as it was.
  if (!buildFileBytes(lock, seed, out)) return false;
  return replaceFile(fileName,
                     [&](int fd) { return writeFully(fd, out.data(), std::int64_t(out.size())); });
}

// ---------------------------------------------------------------------------------------
// Reading

Single TEventPacket::Progress() const {
  // Also avoids dividing zero by zero.
  if (m_event.empty()) return 100;
  return Single(double(m_pos) * 100.0 / double(m_event.size()));
}

// Returns whatever word is next, which in a loaded locked file can be a marker.
Word TEventPacket::PopInstruction() { return popWord(); }

// Answers 0 when it moved and 1 when fewer than n bytes are left; in that case neither m_pos nor
// m_fault changes.
Integer TEventPacket::CheckAndSeek(std::size_t n) {
  if (remaining() < n) return 1;
  m_pos += n;
  return 0;
}

Byte TEventPacket::popByte() {
  if (m_pos >= m_event.size()) {
    m_fault = true;
    return 0;
  }
  return m_event[m_pos++];
}

Word TEventPacket::popWord() {
  if (remaining() < 2) {
    m_fault = true;
    // A lone last byte is given up, and the end word is returned so that a loop over opcodes stops
    // by itself.
    m_pos = m_event.size();
    return kLegacyEnd;
  }
  const Word w = readWord(m_event.data() + m_pos);
  m_pos += 2;
  return w;
}

Cardinal TEventPacket::popRGB() {
  // Separate declarators fix the reading order, which function arguments would not. The bytes
  // 0x12, 0x34, 0x56 become 0x123456.
  const Cardinal r = popByte(), g = popByte(), b = popByte();
  return (r << 16) | (g << 8) | b;
}

void TEventPacket::popPoints(std::vector<TPoint>& points) {
  const Word n = popWord();
  // Never more points than the buffer holds.
  points.resize(std::min<std::size_t>(n, remaining() / 4));
  // A list cut short yields the points that are there: a count of 100 with 40 bytes left gives 10
  // points and the fault.
  if (points.size() < n) m_fault = true;
  for (TPoint& pt : points) {
    pt.x = popSmall();
    pt.y = popSmall();
  }
}

// Takes 17 bytes: layer, colour, flags and six words. The words are fixed point with 8 fraction
// bits, so 384 means 1.5. Strokes and lines both start with this block, so a change here shifts
// either layout.
void TEventPacket::PopPenSetting(TStroke& stroke) {
  stroke.SetDrawLayer(popByte());
  stroke.SetDrawColor(popRGB());
  const Byte flags = popByte();
  stroke.SetPenIfSize((flags & 1) != 0);
  stroke.SetPenIfTrans((flags & 2) != 0);
  stroke.SetPenIfEdge((flags & 4) != 0);
  const Single minWidth = Single(popWord()) / 256.0f;
  const Single width = Single(popWord()) / 256.0f;
  const Single gamma = Single(popWord()) / 256.0f;
  const Single effect = Single(popWord()) / 256.0f;
  const Single env = Single(popWord()) / 256.0f;
  const Single speed = Single(popWord()) / 256.0f;
  stroke.SetPenMin(minWidth);
  stroke.SetPenWidth(width);
  stroke.SetPenGamma(gamma);
  stroke.SetPenEffect(effect);
  stroke.SetPenEnv(env);
  stroke.SetPenSpeed(speed);
}

// Call after the opcode has been popped. Pressure is in 1/1024 units, 512 being 0.5. The count
// leaves out the first point, so a count of 0 is a one-point stroke and PopEventStroke must not
// follow, as it would eat into the next entry.
void TEventPacket::PopEventStrokeBegin(TStroke& stroke, Single& x, Single& y, Single& p) {
  PopPenSetting(stroke);
  x = popSmall();
  y = popSmall();
  p = Single(popSmall()) / 1024.0f;
  m_strokeCount = popWord();
  m_ifStroking = m_strokeCount > 0;
}

// True with the last point: a count of 3 answers false, false, true. A fault also ends the stroke,
// so a cut buffer cannot keep the caller looping through a large count.
bool TEventPacket::PopEventStroke(Single& x, Single& y, Single& p) {
  x = popSmall();
  y = popSmall();
  p = Single(popSmall()) / 1024.0f;
  if (m_strokeCount > 0) --m_strokeCount;
  if (m_strokeCount > 0 && !m_fault) return false;
  m_ifStroking = false;
  m_strokeCount = 0;
  return true;
}

void TEventPacket::PopEventLayerAdd(Integer& kind) {
  const Byte b = popByte();
  // A kind above 3 is consumed but leaves the caller's value, which therefore needs setting
  // beforehand.
  if (b <= 3) kind = b;
}

void TEventPacket::PopEventLayerInsert(Integer& src, Integer& dst) {
  src = popByte();
  dst = popByte();
}

void TEventPacket::PopEventLayerVisible(Integer& layer, bool& visible) {
  layer = popByte();
  // Only 1 means visible; other values read as hidden.
  visible = popByte() == 1;
}

void TEventPacket::PopEventLayerTrans(Integer& layer, Integer& opacity) {
  layer = popByte();
  opacity = popByte();
}

void TEventPacket::PopEventLayerMode(Integer& layer, Integer& mode) {
  layer = popByte();
  mode = popByte();
}

void TEventPacket::PopEventLayerFill(Integer& layer, Cardinal& color) {
  layer = popByte();
  color = popRGB();
}

void TEventPacket::PopEventLayerMove(Integer& layer, Integer& dx, Integer& dy) {
  layer = popByte();
  dx = popSmall();
  dy = popSmall();
}

void TEventPacket::PopEventLayerRectCut(Integer& layer, Integer& x, Integer& y, Integer& w,
                                        Integer& h) {
  layer = popByte();
  x = popSmall();
  y = popSmall();
  w = popSmall();
  h = popSmall();
}

void TEventPacket::PopEventLayerRectFill(Integer& layer, Integer& x, Integer& y, Integer& w,
                                         Integer& h, Cardinal& color) {
  // The payload begins exactly like a rectangle cut, 9 bytes, followed by 3 of colour.
  PopEventLayerRectCut(layer, x, y, w, h);
  color = popRGB();
}

void TEventPacket::PopEventLayerPolyCut(Integer& layer, std::vector<TPoint>& points) {
  layer = popByte();
  popPoints(points);
}

void TEventPacket::PopEventLayerPolyFill(Integer& layer, Cardinal& color,
                                         std::vector<TPoint>& points) {
  layer = popByte();
  color = popRGB();
  popPoints(points);
}

void TEventPacket::PopEventLayerLine(TStroke& stroke, Integer& x1, Integer& y1, Integer& x2,
                                     Integer& y2) {
  PopPenSetting(stroke);
  const SmallInt mode = popSmall();
  // A mode outside 0 to 4 leaves the stroke's draw mode as it was; the coordinates are still read,
  // so the position stays on the entry boundary.
  if (mode >= 0 && mode <= 4) stroke.SetDrawMode(TDrawMode(mode));
  x1 = popSmall();
  y1 = popSmall();
  x2 = popSmall();
  y2 = popSmall();
}

void TEventPacket::PopEventEditCreate(Integer& w, Integer& h) {
  w = popWord();
  h = popWord();
}

void TEventPacket::PopEventEditCreate2(Integer& w, Integer& h) {
  w = popSmall();
  h = popSmall();
}

void TEventPacket::PopEventEditPC(Cardinal& color) { color = popRGB(); }

void TEventPacket::PopEventEditResize(Integer& w, Integer& h, Integer& anchor) {
  w = popWord();
  h = popWord();
  anchor = popByte();
}

void TEventPacket::PopEventEditReso(Integer& w, Integer& h) {
  w = popWord();
  h = popWord();
}

}  // namespace vg
