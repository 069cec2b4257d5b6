// Documents that record through the real recorder and replay through the real player, and a
// small builder of hand-made streams.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/hooks.h"
#include "../support/penOwner.h"
#include "brush/nibRipmap.h"
#include "brush/penRender.h"
#include "brush/penRender5.h"
#include "brush/stroke.h"
#include "events/eventData.h"
#include "events/eventPlayer.h"
#include "events/paperRecorder.h"
#include "codec/stream.h"

namespace vg::test {

// The event factories and a silent warning hook for the life of the object.
struct EventHooks {
  WarningCapture warnings;
  ScopedHooks hooks{[](platform::Hooks& h) {
    const platform::Hooks saved = platform::hooks();
    platform::installHooks(h);
    installEventFactories();
    h = platform::hooks();
    platform::installHooks(saved);
  }};
};

struct NibTools : IEventTools {
  const CPenShapeObj* getSelectPenNib() const override { return nib; }
  const CPenShapeObj* nib = nullptr;
};

// A document in paint mode whose active stroke is its own.
struct ReplayDoc {
  explicit ReplayDoc(Integer w = 0, Integer h = 0) {
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
    paper->startPaintMode();
    paper->setActiveStroke(&stroke);
    if (w > 0) paper->eventEditCreate("doc", paper->FlowImage(), w, h, 72, false, false);
    if (CEventRecorder* r = eventRecorderOf(*paper)) r->ownerTools = &tools;
  }
  CEventRecorder& rec() { return *eventRecorderOf(*paper); }
  CEventPlayer* player() { return eventPlayerOf(*paper); }

  // A recorded version-6 stroke of n points along a wave.
  void draw(Single x0, Single y0, int n, Single pressure = 0.6f) {
    for (int i = 0; i < n; ++i) {
      TStrokePacket pk{};
      pk.info = i == 0 ? siBeginStroke : siStroking;
      pk.x = x0 + Single(i) * 1.75f;
      pk.y = y0 + Single((i * 5) % 7);
      pk.pressure = pressure + Single(i % 4) * 0.1f;
      if (i == 0)
        paper->eventStrokeBegin6(&stroke, pk, true);
      else
        paper->eventStrokeAdd6(&stroke, pk, true);
    }
    sBox box;
    paper->eventStrokeEnd6(&stroke, box, true);
  }
  void brush(const TBrushParam& p) { paper->SetBrushParam(p); }

  std::unique_ptr<TPaper> paper;
  TStroke stroke;
  NibTools tools;
};

inline TBrushParam brushOf(Byte mode, Single diameter) {
  TBrushParam p;
  p.Init();
  p.mode = mode;
  p.diameter = diameter;
  p.hardness = 0.8f;
  p.opacity = 100.0f;
  p.smooth = 0;
  p.mixColor = 0;
  return p;
}

// Plays the document's replay to its end (at most limit steps); the last result.
inline eEvPlayStat playToEnd(TPaper& paper, bool pointByPoint = false, int limit = 100000) {
  eEvPlayStat r = epsError;
  for (int i = 0; i < limit; ++i) {
    if (CEventPlayer* p = eventPlayerOf(paper)) p->setPlayWait(pointByPoint);
    r = playEventStep(paper);
    if (r != epsContinue) break;
  }
  return r;
}

inline std::vector<Cardinal> layerPixels(const TPaper& p, Integer i) {
  std::vector<Cardinal> v;
  const CBlockVMTC* img = p.getLayer(i)->Image();
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) v.push_back(img->getColor(x, y));
  return v;
}

inline std::vector<Cardinal> mergedPixels(TPaper& p) {
  p.UpdateMergedImages(nullptr);
  std::vector<Cardinal> v;
  const TMTC* m = p.VRAM();
  for (Integer y = 0; y < m->Height(); ++y)
    for (Integer x = 0; x < m->Width(); ++x) v.push_back(m->getColor(x, y));
  return v;
}

// A hash of an image's size and pixels (nil: 0), for comparing whole documents.
inline std::uint64_t replayHashMix(std::uint64_t h, std::uint64_t v) {
  return (h ^ v) * 0x100000001B3ull + (h >> 29);
}
template <class Img>
std::uint64_t replayImageHash(const Img* img) {
  if (img == nullptr) return 0;
  std::uint64_t h = replayHashMix(std::uint64_t(img->Width()), std::uint64_t(img->Height()));
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) h = replayHashMix(h, img->PixelGet(x, y));
  return h;
}

// Every layer and merged level 0 equal.
inline void expectSameDocument(TPaper& a, TPaper& b) {
  ASSERT_EQ(a.getLayerCount(), b.getLayerCount());
  for (Integer i = 0; i < a.getLayerCount(); ++i)
    EXPECT_TRUE(layerPixels(a, i) == layerPixels(b, i)) << "layer " << i;
  EXPECT_TRUE(mergedPixels(a) == mergedPixels(b)) << "merged level 0";
  EXPECT_EQ(a.CanvasColor(), b.CanvasColor());
}

// A hand-made stream: packets appended one by one.
struct StreamBuilder {
  template <class... T>
  StreamBuilder& pkt(Byte group, Byte code, const T&... fields) {
    bytes.push_back(group);
    bytes.push_back(code);
    (raw(&fields, sizeof fields), ...);
    return *this;
  }
  StreamBuilder& raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const Byte*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
  // Application status 6/711 and a new 32 x 24 paper.
  StreamBuilder& creation(Word major = 6, Word minor = 711, Integer w = 32, Integer h = 24) {
    pkt(0, 0, SEvAppStat{major, minor, 0, 0, 0});
    const Byte flags[2] = {255, 255};
    const Word ruler = 1;
    const Cardinal zero = 0;
    pkt(2, 8, w, h, w, h, Integer(72));
    raw(flags, 2);
    raw(&ruler, 2);
    raw(&zero, 4);
    return *this;
  }
  std::vector<Byte> bytes;
};

// A fresh document with a player holding the bytes (not started).
inline CEventPlayer* loadStream(ReplayDoc& d, const std::vector<Byte>& bytes, Cardinal events) {
  if (!d.paper->CreateEventPlayer()) return nullptr;
  CEventPlayer* p = d.player();
  TMemoryStream s(bytes);
  if (p->loadData(s, Cardinal(bytes.size()), events) != bytes.size()) return nullptr;
  return p;
}

inline std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("vg_replay_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// One live step of a recorded-and-replayed run: it must succeed and record an event.
struct RecordedStep {
  std::string name;
  std::function<bool(ReplayDoc&)> run;
};

// Runs the steps live on a w x h document (made ready by prepare), saves the recording as
// file, replays it into a fresh document and compares the State of the two (made from the
// document, compared with ==, explained by diff) after every step. With playStrokePaints the
// replay paints with the player's stroke, as a drawing window that plays does.
template <class State>
void recordAndReplaySteps(const std::vector<RecordedStep>& steps, Integer w, Integer h,
                          const std::string& file,
                          const std::function<std::string(const State&, const State&)>& diff,
                          const std::function<void(ReplayDoc&)>& prepare, bool playStrokePaints) {
  EventHooks hooks;
  ReplayDoc live(w, h);
  prepare(live);
  std::vector<Cardinal> counts;
  std::vector<State> states;
  for (const RecordedStep& s : steps) {
    const Cardinal before = live.rec().eventCnt;
    ASSERT_TRUE(s.run(live)) << s.name;
    ASSERT_GT(live.rec().eventCnt, before) << s.name << " recorded nothing";
    live.paper->UpdateVRAM(true);
    counts.push_back(live.rec().eventCnt);
    states.emplace_back(*live.paper);
  }
  const std::string path = tempPath(file);
  ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
  ReplayDoc replay;
  ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
  if (playStrokePaints) replay.paper->setActiveStroke(replay.player()->playStroke.get());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    while (replay.player()->playEventCnt < counts[i]) {
      const eEvPlayStat st = playEventStep(*replay.paper);
      ASSERT_EQ(st, epsContinue) << "replaying " << steps[i].name;
    }
    replay.paper->UpdateVRAM(true);
    const State now(*replay.paper);
    ASSERT_TRUE(now == states[i]) << "after " << steps[i].name << ": " << diff(states[i], now);
  }
  EXPECT_EQ(playToEnd(*replay.paper), epsEnd);
  EXPECT_EQ(hooks.warnings.count(), 0);
  std::filesystem::remove(path);
}

}  // namespace vg::test
