// A document, stroke and tool palette made of plain values for the recorder tests, and a walk
// that splits a recorded stream into its packets.
#pragma once

#include <cstring>
#include <vector>

#include "brush/strokeManager.h"
#include "core/patObj.h"
#include "events/eventRecorder.h"
#include "events/packetTable.h"

namespace vg::test {

// Stands in for the document, tone source and tool palette a CEventRecorder reads, so tests can
// set plain fields and inspect the bytes that come out. RecorderFixture wires the fakes to a
// recorder and starts recording in its constructor. A test then changes a fake, triggers the
// recorder, and passes an earlier curLength to since(), which uses walk() to cut the new bytes
// into packets. The headers() and payloadAs() helpers reduce those packets to values that are easy
// to compare.
class FakePaper : public IEventPaper {
 public:
  FakePaper() {
    TBrushParam p;
    p.Init();
    mngr.SetBrushParam(p);
    mngr.SetJitterSeed(1234);
  }
  Cardinal getLayerBindVersion() const override { return 0x50000; }
  Cardinal getShapeRendererVersion() const override { return 2; }
  Cardinal getCanvasColor() const override { return canvas; }
  void getGradationFX(TPoint& p0, TPoint& p1) const override {
    p0 = {0, 0};
    p1 = {65536, 0};
  }
  SGradAttr getGradType() const override { return {}; }
  Integer getActiveLayerIndex() const override { return activeLayer; }
  Integer getActiveMaskIndex() const override { return activeMask; }
  Byte getEditMode() const override { return 0; }
  bool isMaskEnabled() const override { return false; }
  ePaintLevel getPaintLevel() const override { return level; }
  sSize getPaperSize() const override { return size; }
  const TStrokeManager* getStrokeMngr6() const override { return &mngr; }
  const SPenRenderState* getPenRender(ePaintLevel) const override { return &render; }
  SStrokeParam getStrokeParam(ePaintLevel) override { return {}; }
  // Nothing is discarded here; the count lets a test check how often the recorder asked for it.
  void disposeRedo() override { ++redoDisposed; }
  Integer getLayerCount() const override { return 1; }
  const TFontList* getTextList(Integer) const override { return nullptr; }

  // Changes the brush as the tool palette would.
  template <class F>
  void editBrush(F f) {
    // Works on a copy and hands it back through SetBrushParam, so the stroke manager takes the
    // edit as a whole.
    TBrushParam p = mngr.Parameter();
    f(p);
    mngr.SetBrushParam(p);
  }

  Cardinal canvas = 0xFFFFFF;
  Integer activeLayer = 0;
  Integer activeMask = 0;
  ePaintLevel level = PAINT_LEVEL_kX6;
  sSize size{640, 480};
  TStrokeManager mngr;
  SPenRenderState render;
  int redoDisposed = 0;
};

class FakeTone : public IEventToneSource {
 public:
  const CPatObj* curPat() const override { return pat; }
  // Not owned: whatever a test assigns must outlive its use by the recorder.
  const CPatObj* pat = nullptr;
};

class FakeTools : public IEventTools {
 public:
  const CPenShapeObj* getSelectPenNib() const override { return nib; }
  const CColorSlotGroup* getGradGroup() const override { return grad; }
  const CPenShapeObj* nib = nullptr;
  const CColorSlotGroup* grad = nullptr;
};

struct Packet {
  SEventHdr hdr;
  Cardinal offset;  // of the header
  std::vector<Byte> payload;
};

// The packets between from and to; stops (and fails the caller's check) at an invalid one.
inline std::vector<Packet> walk(const CEventMngr& m, Cardinal from, Cardinal to) {
  std::vector<Packet> out;
  Cardinal pos = from;
  while (pos < to) {
    Packet p;
    p.offset = pos;
    // Headers take two bytes, so the payload begins at pos + 2, the position getPacketLength is
    // given as well.
    if (m.readData(pos, &p.hdr, 2) != 2) break;
    const std::int64_t len = m.getPacketLength(p.hdr, pos + 2);
    if (len < 0) break;
    p.payload.resize(std::size_t(len));
    // An empty payload skips the read, yet the packet is still kept.
    if (len > 0 && m.readDataEx(pos + 2, p.payload.data(), Cardinal(len)) != len) break;
    out.push_back(std::move(p));
    // A packet at 100 with a 6-byte payload puts the next header at 108.
    pos += 2 + Cardinal(len);
  }
  return out;
}

inline std::vector<SEventHdr> headers(const std::vector<Packet>& ps) {
  std::vector<SEventHdr> h;
  for (const Packet& p : ps) h.push_back(p.hdr);
  return h;
}

template <class T>
T payloadAs(const Packet& p) {
  T v{};
  // Copies the smaller of the two sizes: a short payload leaves the rest of v zeroed, a long one
  // is cut off. T must be trivially copyable.
  std::memcpy(&v, p.payload.data(), std::min(sizeof v, p.payload.size()));
  return v;
}

// A recorder recording for a fake document, stroke, tone manager and tool palette.
struct RecorderFixture {
  explicit RecorderFixture(Cardinal unitLen = CEventMngr::kDefaultUnitLen)
      : rec(&paper, CEventMngr::kDefaultMemLen, unitLen) {
    // Attached before startRecording, so the palette is already in place when recording begins.
    rec.ownerTools = &tools;
    rec.startRecording(&stroke, &tone, 40, 40);
  }
  // The packets written since mark.
  std::vector<Packet> since(Cardinal mark) const { return walk(rec, mark, rec.curLength); }

  // The recorder holds pointers to these members, so they are declared before rec: built earlier
  // and destroyed later.
  FakePaper paper;
  SEvStrokeFields stroke;
  FakeTone tone;
  FakeTools tools;
  CEventRecorder rec;
};

}  // namespace vg::test

namespace vg {
inline std::ostream& operator<<(std::ostream& os, const SEventHdr& h) {
  // The int casts print the fields as numbers; byte-sized values would otherwise come out as
  // characters.
  return os << "{" << int(h.group) << ", " << int(h.code) << "}";
}
}  // namespace vg
