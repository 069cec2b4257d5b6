// Writes legacy event files (.dud) entry by entry for the tests, the benchmark and the fuzz
// seeds: opcodes with their payloads, little-endian.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/types.h"
#include "events/eventPacket.h"

namespace vg::test {

// The defaults in 8-bit fixed point: a width of 4 * 256 = 1024 is 4.0 and a gamma of 256 is 1.0.
struct DudPen {
  Byte layer = 0;
  Byte r = 0, g = 0, b = 0;
  Byte flags = 0;
  // Fixed point with 8 fraction bits.
  Word minWidth = 0, width = 4 * 256, gamma = 256, effect = 0, env = 0, speed = 0;
};

struct DudPoint {
  SmallInt x, y, p;  // p: pressure times 1024
};

// Each call appends to bytes and returns the writer, so calls chain and their order is the byte
// order of the file. Nothing already written is patched later.
class DudWriter {
 public:
  std::vector<Byte> bytes;
  // Raised by op alone, so end() counts as an entry, while marker words and payload do not.
  int entries = 0;

  // Low byte first whatever the host's byte order: 512 (0x0200) becomes 00 02.
  DudWriter& word(Word w) {
    bytes.push_back(Byte(w & 0xFF));
    bytes.push_back(Byte(w >> 8));
    return *this;
  }
  // Keeps the low 16 bits in two's complement, so -1 is written as FF FF and values beyond 16 bits
  // wrap.
  DudWriter& small(Integer v) { return word(Word(SmallInt(v))); }
  DudWriter& byte(Byte b) {
    bytes.push_back(b);
    return *this;
  }
  DudWriter& op(Word o) {
    ++entries;
    return word(o);
  }
  DudWriter& marker(int i) { return word(legacyMarkerWords()[i]); }
  DudWriter& pen(const DudPen& p) {
    byte(p.layer).byte(p.r).byte(p.g).byte(p.b).byte(p.flags);
    // The payload has no field tags, so this order is the layout: five bytes, then six words, 17
    // bytes in all.
    for (Word w : {p.minWidth, p.width, p.gamma, p.effect, p.env, p.speed}) word(w);
    return *this;
  }
  DudWriter& create(Word w, Word h) { return op(512).word(w).word(h); }
  DudWriter& end() { return op(0xFFFF); }
  // A stroke in draw mode `mode`: the first point, then the rest as its points.
  DudWriter& stroke(Word mode, const DudPen& p, const std::vector<DudPoint>& pts) {
    // The draw mode is itself the opcode. pts must hold at least one point, as pts[0] is read
    // unconditionally.
    op(mode).pen(p).small(pts[0].x).small(pts[0].y).small(pts[0].p);
    // The count leaves out the starting point: three points write 2.
    word(Word(pts.size() - 1));
    for (std::size_t i = 1; i < pts.size(); ++i) small(pts[i].x).small(pts[i].y).small(pts[i].p);
    return *this;
  }
  DudWriter& layerOp(Word o, Byte layer) { return op(o).byte(layer); }
  DudWriter& fill(Byte layer, Byte r, Byte g, Byte b) {
    return op(293).byte(layer).byte(r).byte(g).byte(b);
  }
  DudWriter& rectFill(Byte layer, Integer x, Integer y, Integer w, Integer h, Byte r, Byte g,
                      Byte b) {
    return op(296).byte(layer).small(x).small(y).small(w).small(h).byte(r).byte(g).byte(b);
  }
  DudWriter& rectCut(Byte layer, Integer x, Integer y, Integer w, Integer h) {
    return op(295).byte(layer).small(x).small(y).small(w).small(h);
  }
  DudWriter& polyFill(Byte layer, Byte r, Byte g, Byte b, const std::vector<TPoint>& pts) {
    // Unlike in a stroke, the count covers all the points, the first included.
    op(304).byte(layer).byte(r).byte(g).byte(b).word(Word(pts.size()));
    for (const TPoint& pt : pts) small(pt.x).small(pt.y);
    return *this;
  }
  DudWriter& polyCut(Byte layer, const std::vector<TPoint>& pts) {
    op(297).byte(layer).word(Word(pts.size()));
    for (const TPoint& pt : pts) small(pt.x).small(pt.y);
    return *this;
  }
  DudWriter& line(const DudPen& p, Integer mode, Integer x1, Integer y1, Integer x2, Integer y2) {
    // Here the mode is a payload word after the pen, since the opcode is fixed at 305.
    return op(305).pen(p).small(mode).small(x1).small(y1).small(x2).small(y2);
  }
  DudWriter& paperColor(Byte r, Byte g, Byte b) { return op(513).byte(r).byte(g).byte(b); }
  DudWriter& resize(Word w, Word h, Byte anchor) { return op(514).word(w).word(h).byte(anchor); }
  DudWriter& reso(Word w, Word h) { return op(515).word(w).word(h); }
  DudWriter& layerAdd(Byte kind) { return op(256).byte(kind); }
  DudWriter& two(Word o, Byte a, Byte b) { return op(o).byte(a).byte(b); }
  DudWriter& move(Byte layer, Integer dx, Integer dy) {
    return op(294).byte(layer).small(dx).small(dy);
  }

  bool save(const std::string& path) const {
    // Binary mode keeps bytes equal to a newline from being translated on some platforms.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // If the file could not be opened, the write does nothing and this gives false.
    return bool(f);
  }
};

// A straight run of n points from (x0, y0) by (dx, dy) a point at pressure p (of 1024).
inline std::vector<DudPoint> dudRun(Integer x0, Integer y0, Integer dx, Integer dy, int n,
                                    Integer p = 800) {
  std::vector<DudPoint> v;
  // dudRun(10, 20, 5, 0, 3) gives (10, 20), (15, 20) and (20, 20). An n of 0 gives an empty run,
  // which stroke cannot take.
  for (int i = 0; i < n; ++i)
    v.push_back({SmallInt(x0 + dx * i), SmallInt(y0 + dy * i), SmallInt(p)});
  return v;
}

}  // namespace vg::test
