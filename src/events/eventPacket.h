// TEventPacket: a legacy event file (.dud) in memory. The file is a flat list of entries, each a
// 16-bit little-endian opcode followed by a payload of fixed layout, starting with a create
// opcode (512 or 520) and ending with the end opcode 0xFFFF. A protected file also carries
// sixteen marker words (each once, without payload, in front of regular entries).
//
// The container validates a file while loading it (every entry whole, every opcode known, the
// marker set complete or absent), hands out opcodes and decodes their payloads for the replay,
// and writes the buffer back, optionally protected. Reads never pass the written length: a Pop
// that would sets fault() and yields zeros.
//
// Layout of the pen setting (17 bytes, in stroke and line entries): draw layer (byte); R, G, B;
// pen flags (bit 0 pressure sets the size, bit 1 transparency, bit 2 edge); six words with 8
// fraction bits: minimum width, width, gamma, effect, environment, speed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/types.h"

namespace vg {

class TStroke;

// What the loader learns of a file.
struct TEventChecker {
  // The largest width and height named by a create, resize or resolution entry.
  Integer m_maxX = 0, m_maxY = 0;
  // Entries that change pixels or the canvas (marker words included).
  Integer m_criticalEvent = 0;
};

// Opcodes of the legacy file.
enum : Word {
  kLegacyStrokeFirst = 0,  // 0..4: a stroke in draw mode 0..4
  kLegacyStrokeLast = 4,
  kLegacyLayerAdd = 256,
  kLegacyLayerDelete = 257,
  kLegacyLayerCombine = 258,
  kLegacyLayerCopy = 259,
  kLegacyLayerInsert = 260,
  kLegacyLayerCombLower = 261,
  kLegacyLayerUndo = 272,
  kLegacyLayerActive = 273,
  kLegacyLayerVisible = 274,
  kLegacyLayerTrans = 275,
  kLegacyLayerMode = 276,
  kLegacyLayerVisibleFlip = 277,
  kLegacyLayerUpsideDown = 288,
  kLegacyLayerMirror = 289,
  kLegacyLayer180 = 290,
  kLegacyLayerNegaposi = 291,
  kLegacyLayerClear = 292,
  kLegacyLayerFill = 293,
  kLegacyLayerMove = 294,
  kLegacyLayerRectCut = 295,
  kLegacyLayerRectFill = 296,
  kLegacyLayerPolyCut = 297,
  kLegacyLayerPolyFill = 304,
  kLegacyLayerLine = 305,
  kLegacyEditCreate = 512,
  kLegacyEditPC = 513,
  kLegacyEditResize = 514,
  kLegacyEditReso = 515,
  kLegacyEditRotateRight = 516,
  kLegacyEditRotateLeft = 517,
  kLegacyEditUndoDispose = 518,
  kLegacyEditUndoDisposeIndex = 519,
  kLegacyEditCreate2 = 520,
  kLegacyEditUpsideDown = 528,
  kLegacyEditMirror = 529,
  kLegacyEdit180 = 530,
  kLegacyEditNegaPosi = 531,
  kLegacyEnd = 0xFFFF,
};

// The payload layout of one opcode: a fixed part, and for strokes and polygons a count (an
// unsigned word at countAt within the payload) of items of itemSize bytes after it.
struct SLegacyOpcode {
  Word op;
  Byte fixed;
  Byte countAt;   // meaningful when itemSize > 0
  Byte itemSize;  // 0: no items
  bool critical;  // changes pixels or the canvas
};

// The row of an opcode; nil for a word that is no opcode (a marker word included).
const SLegacyOpcode* legacyOpcode(Word op);
// The sixteen protection marker words.
const Word* legacyMarkerWords();
inline constexpr int kLegacyMarkerCount = 16;
// The index of a marker word, -1 for any other word.
int legacyMarkerIndex(Word w);

// A pen setting as stored.
struct SLegacyPen {
  Byte layer = 0;
  Byte r = 0, g = 0, b = 0;
  Byte flags = 0;
  Word minWidth = 0, width = 0, gamma = 0, effect = 0, env = 0, speed = 0;
};

class TEventPacket {
 public:
  TEventPacket() = default;

  // ---- the buffer ----
  // Empties the buffer: no entries, not stroking.
  void EventClear();
  // Read position to the start, not stroking.
  void EventReset();
  Integer EventSize() const { return 0; }
  std::size_t readPosition() const { return m_pos; }
  std::size_t writtenLength() const { return m_event.size(); }
  std::size_t remaining() const { return m_event.size() - m_pos; }
  const std::vector<Byte>& bytes() const { return m_event; }
  // The entries counted by the loader and PushEventFin.
  Integer m_eventNum = 0;
  // A stroke's points are being read; points of it still to read.
  bool m_ifStroking = false;
  Integer m_strokeCount = 0;

  // ---- files ----
  // Reads and validates the whole file; false for an unreadable or invalid one.
  bool LoadFromFile(const std::string& fileName, TEventChecker& checker, bool& protect);
  // Validates the bytes and, when they hold a whole valid file, takes them up to and including
  // the end opcode (the buffer is left as it was otherwise).
  bool LoadFromMemory(const Byte* data, std::size_t size, TEventChecker& checker, bool& protect);
  // Writes the entries up to the end opcode. With lock (at least 48 entries) the sixteen
  // marker words are spread over the file in a random order. Through a temporary that replaces
  // the file only once all is written: a failure (too few entries to lock, an unknown word or
  // no end opcode in the buffer, an error writing) leaves any old file as it was.
  bool SaveToFile(const std::string& fileName, bool lock) const;
  // The bytes SaveToFile writes; false (out undefined) where it fails. The marker order is
  // drawn from seed.
  bool buildFileBytes(bool lock, Cardinal seed, std::vector<Byte>& out) const;

  // ---- continuing a replayed file ----
  // Steps the written end back over a closing end opcode (which the next entry overwrites).
  void AddModeProcedure();
  // Appends the end opcode and counts it.
  void PushEventFin();
  // Cuts the buffer at the read position (a replay stopped there); the entries before it are
  // counted again.
  void cutAtReadPosition();
  // Appends raw bytes (a recorder of legacy entries, the tests).
  void append(const void* data, std::size_t n);

  // ---- reading ----
  // The read position as a percentage of the written length (100 for an empty buffer).
  Single Progress() const;
  Word PopInstruction();
  // Fewer than n bytes left: 1; else skips them and answers 0.
  Integer CheckAndSeek(std::size_t n);
  // A read passed the written length.
  bool fault() const { return m_fault; }

  // The pen setting applied to the stroke (layer, colour, flags, the six values).
  void PopPenSetting(TStroke& stroke);
  // Pen setting into the stroke, first point, point count. A count of 0 leaves the stroke
  // closed (it ends at its first point).
  void PopEventStrokeBegin(TStroke& stroke, Single& x, Single& y, Single& p);
  // One point; true at the stroke's last, which closes it.
  bool PopEventStroke(Single& x, Single& y, Single& p);
  // Kinds 0..3 are stored; any other byte leaves kind as it was.
  void PopEventLayerAdd(Integer& kind);
  void PopEventLayerDelete(Integer& layer) { layer = popByte(); }
  void PopEventLayerCopy(Integer& layer) { layer = popByte(); }
  void PopEventLayerInsert(Integer& src, Integer& dst);
  void PopEventLayerCombLower(Integer& layer) { layer = popByte(); }
  void PopEventLayerUndo(Integer& layer) { layer = popByte(); }
  void PopEventLayerActive(Integer& layer) { layer = popByte(); }
  // Visible only for the byte 1.
  void PopEventLayerVisible(Integer& layer, bool& visible);
  void PopEventLayerTrans(Integer& layer, Integer& opacity);
  void PopEventLayerMode(Integer& layer, Integer& mode);
  void PopEventLayerVisibleFlip(Integer& layer) { layer = popByte(); }
  void PopEventLayerUpsideDown(Integer& layer) { layer = popByte(); }
  void PopEventLayerMirror(Integer& layer) { layer = popByte(); }
  void PopEventLayer180(Integer& layer) { layer = popByte(); }
  void PopEventLayerNegaposi(Integer& layer) { layer = popByte(); }
  void PopEventLayerClear(Integer& layer) { layer = popByte(); }
  // The colour as 0x00RRGGBB.
  void PopEventLayerFill(Integer& layer, Cardinal& color);
  void PopEventLayerMove(Integer& layer, Integer& dx, Integer& dy);
  void PopEventLayerRectCut(Integer& layer, Integer& x, Integer& y, Integer& w, Integer& h);
  // The same payload as the rectangle cut (no opcode uses it).
  void PopEventLayerClearPart(Integer& layer, Integer& x, Integer& y, Integer& w, Integer& h) {
    PopEventLayerRectCut(layer, x, y, w, h);
  }
  void PopEventLayerRectFill(Integer& layer, Integer& x, Integer& y, Integer& w, Integer& h,
                             Cardinal& color);
  // The count is an unsigned word; points holds all of them afterwards.
  void PopEventLayerPolyCut(Integer& layer, std::vector<TPoint>& points);
  void PopEventLayerPolyFill(Integer& layer, Cardinal& color, std::vector<TPoint>& points);
  // Pen setting into the stroke, the draw mode (0..4 set, others leave it) and the two ends.
  void PopEventLayerLine(TStroke& stroke, Integer& x1, Integer& y1, Integer& x2, Integer& y2);
  void PopEventEditCreate(Integer& w, Integer& h);
  // Width and height as signed words.
  void PopEventEditCreate2(Integer& w, Integer& h);
  void PopEventEditPC(Cardinal& color);
  void PopEventEditResize(Integer& w, Integer& h, Integer& anchor);
  void PopEventEditReso(Integer& w, Integer& h);
  void PopEventEditUndoDisposeIndex(Integer& layer) { layer = popByte(); }

 private:
  Byte popByte();
  Word popWord();
  SmallInt popSmall() { return SmallInt(popWord()); }
  Cardinal popRGB();
  // A count word and that many points.
  void popPoints(std::vector<TPoint>& points);

  std::vector<Byte> m_event;
  std::size_t m_pos = 0;
  bool m_fault = false;
};

// The entry at p (size bytes left): its whole length in bytes, opcode included; 0 when the
// word is no opcode (a marker word included) or the entry is cut short.
std::size_t legacyEntryLength(const Byte* p, std::size_t size);

}  // namespace vg
