// A 4096 x 4096 magic-wand result recorded and replayed: recording captures the used box of the
// channel, packs it with LH5 and writes the channel-result packet; replay checks and decodes the
// packet into the flow's alpha plane. Beside them zlib's compress2 at level 1 and uncompress of
// the same captured bytes, and the codec alone (recording at least 0.4 of zlib's level-1 rate,
// replay at least 0.7 of inflate's; capture and packet add at most 10% to the codec).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "codec/lh5.h"
#include "core/channel.h"
#include "events/eventPlayer.h"
#include "events/eventRecorder.h"

namespace {

using vg::Byte;
using vg::Integer;

constexpr Integer kSide = 4096;

// A wand result: an irregular region (a sum of discs carved by a wavy edge), full inside,
// anti-aliased on its edge, empty outside.
const vg::TChannel& wandResult() {
  static const std::unique_ptr<vg::TChannel> ch = [] {
    auto c = std::make_unique<vg::TChannel>(kSide, kSide);
    for (Integer y = 0; y < kSide; ++y) {
      Byte* row = c->at(0, y);
      for (Integer x = 0; x < kSide; ++x) {
        const double dx = x - 2048.0, dy = y - 2048.0;
        const double r = 1500.0 + 180.0 * std::sin(x * 0.013) + 120.0 * std::cos(y * 0.021);
        const double d = std::sqrt(dx * dx + dy * dy) - r;
        row[x] = d <= -1 ? 255 : d >= 1 ? 0 : Byte(127.5 * (1 - d));
      }
    }
    return c;
  }();
  return *ch;
}

std::vector<Byte> captured() {
  const vg::TChannel& ch = wandResult();
  vg::sRect r;
  ch.findRect(&r);
  std::vector<Byte> out;
  for (Integer y = r.y0; y < r.y1; ++y)
    out.insert(out.end(), ch.at(r.x0, y), ch.at(r.x0, y) + (r.x1 - r.x0));
  return out;
}

// The recorder's capture, packing and packet (72-byte head and the packed bytes).
void BM_RecordWandResult(benchmark::State& st) {
  const vg::TChannel& ch = wandResult();
  vg::CEventMngr m(nullptr, 1u << 20, 1u << 20);
  m.startRecording(nullptr, nullptr, 8, 8);
  std::size_t raw = 0;
  for (auto _ : st) {
    vg::sBox box;
    std::vector<Byte> data;
    vg::Cardinal rawCount = 0, packed = 0;
    if (!vg::CEventRecorder::packChannel(ch, box, data, rawCount, packed)) st.SkipWithError("pack");
    Byte head[72] = {};
    std::memcpy(head + 44, &box, sizeof box);
    m.restart();
    benchmark::DoNotOptimize(
        m.pushEvent(13, 3, head, sizeof head, data.data(), vg::Cardinal(data.size())));
    raw = rawCount;
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(raw));
}
BENCHMARK(BM_RecordWandResult)->Unit(benchmark::kMillisecond);

void BM_Lh5PackCaptured(benchmark::State& st) {
  const std::vector<Byte> in = captured();
  for (auto _ : st) {
    std::size_t size = 65536;
    Byte* buf = static_cast<Byte*>(std::malloc(size));
    benchmark::DoNotOptimize(vg::lh5Compress(in.data(), in.size(), &buf, &size));
    std::free(buf);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Lh5PackCaptured)->Unit(benchmark::kMillisecond);

void BM_ZlibCompressLevel1(benchmark::State& st) {
  const std::vector<Byte> in = captured();
  std::vector<Byte> out(compressBound(uLong(in.size())));
  for (auto _ : st) {
    uLongf len = uLongf(out.size());
    benchmark::DoNotOptimize(compress2(out.data(), &len, in.data(), uLong(in.size()), 1));
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_ZlibCompressLevel1)->Unit(benchmark::kMillisecond);

// The player's check and decode of the packet into a 4096 x 4096 alpha plane.
void BM_ReplayWandResult(benchmark::State& st) {
  const vg::TChannel& ch = wandResult();
  vg::sBox box;
  std::vector<Byte> data;
  vg::Cardinal raw = 0, packed = 0;
  vg::CEventRecorder::packChannel(ch, box, data, raw, packed);
  std::vector<Byte> body(72 + data.size(), 0);
  const vg::Cardinal dataLen = vg::Cardinal(data.size());
  std::memcpy(body.data() + 44, &box, sizeof box);
  std::memcpy(body.data() + 60, &dataLen, 4);
  std::memcpy(body.data() + 64, &raw, 4);
  std::memcpy(body.data() + 68, &packed, 4);
  std::copy(data.begin(), data.end(), body.begin() + 72);
  vg::TChannel alpha(kSide, kSide);
  for (auto _ : st) {
    std::vector<Byte> mask;
    vg::sBox got;
    if (!vg::CEventPlayer::decodeCoverage(body, 72, 44, 60, got, mask) ||
        !vg::CEventPlayer::placeCoverage(alpha, got, mask))
      st.SkipWithError("decode");
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(raw));
}
BENCHMARK(BM_ReplayWandResult)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress(benchmark::State& st) {
  const std::vector<Byte> in = captured();
  std::vector<Byte> packed(compressBound(uLong(in.size())));
  uLongf plen = uLongf(packed.size());
  compress2(packed.data(), &plen, in.data(), uLong(in.size()), 1);
  std::vector<Byte> out(in.size());
  for (auto _ : st) {
    uLongf len = uLongf(out.size());
    benchmark::DoNotOptimize(uncompress(out.data(), &len, packed.data(), plen));
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

}  // namespace
