// The synthetic recording the replay and render benchmarks play: a 1000 x 800 paper and
// strokes of a 12-pixel brush wandering over it, 200 points each sampled at 120 Hz, each behind
// its target and seed packets.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "events/eventPlayer.h"
#include "events/paperRecorder.h"

namespace vg::bench {

constexpr int kPointsPerStroke = 200;
constexpr double kSampleHz = 120.0;

struct Builder {
  template <class... T>
  void pkt(Byte g, Byte c, const T&... f) {
    bytes.push_back(g);
    bytes.push_back(c);
    (raw(&f, sizeof f), ...);
  }
  void raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const Byte*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  std::vector<Byte> bytes;
};

// The stream of a recording of `strokes` strokes (1 + strokes events).
inline std::vector<Byte> recording(int strokes) {
  Builder b;
  b.pkt(0, 0, SEvAppStat{6, 711, 0, 0, 0});
  b.pkt(2, 8, Integer(1000), Integer(800), Integer(1000), Integer(800), Integer(72),
        Cardinal(0x0001FFFF), Cardinal(0));
  b.pkt(0, 144, Byte(1));
  b.pkt(0, 145, Single(12));
  b.pkt(0, 148, Single(0.7f));
  b.pkt(0, 150, Single(90));
  b.pkt(0, 176, Cardinal(0xFF3050A0));
  for (int s = 0; s < strokes; ++s) {
    b.pkt(0, 9, SEvTrgtObjEx{0, 0, 0, 0, 0});
    b.pkt(0, 178, Integer(1000 + s));
    b.pkt(82, 0, SEvStrokeTarget{0, 0});
    const Single x0 = Single(40 + (s * 37) % 800), y0 = Single(40 + (s * 53) % 600);
    for (int first = 0; first < kPointsPerStroke; first += 16) {
      const int n = std::min(16, kPointsPerStroke - first);
      b.pkt(Byte(first + n == kPointsPerStroke ? 18 : 17), Byte(n));
      for (int i = first; i < first + n; ++i) {
        const SStrokeData p{x0 + Single(i) * 0.6f, y0 + Single((i * 7) % 23),
                            0.3f + Single(i % 10) * 0.05f};
        b.raw(&p, sizeof p);
      }
    }
  }
  return b.bytes;
}

// A document in paint mode with a tool stroke of its own, ready to replay into.
struct ReplayPaper {
  ReplayPaper() {
    paper.setActiveStroke(&tool);
    paper.startPaintMode();
  }
  TPaper paper{nullptr, 64, 64, nullptr, 0, nullptr};
  TStroke tool;
};

// A document whose player holds the stream of `strokes` strokes (loaded, not started).
inline CEventPlayer* loadRecording(ReplayPaper& doc, const std::vector<Byte>& bytes, int strokes) {
  doc.paper.CreateEventPlayer();
  CEventPlayer* player = eventPlayerOf(doc.paper);
  TMemoryStream in(bytes);
  player->loadData(in, Cardinal(bytes.size()), Cardinal(1 + strokes));
  return player;
}

}  // namespace vg::bench
