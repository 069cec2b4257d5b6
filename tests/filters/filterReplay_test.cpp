// The filter packets of a recording replayed through the player: every filter of the table
// recorded live through the real recorder and replayed into a fresh document to the same
// pixels, the older codes to their entries, and the handlers' frame (update rectangle, lock,
// refused codes, short payloads, the floor's textures).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/vtc.h"
#include "document/filterRecords.h"
#include "events/eventReplayFixture.h"
#include "events/eventTypes.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterReplay.h"
#include "filters/filterTable.h"
#include "filters/geometricFilters.h"
#include "filters/legacy/legacyRender2.h"
#include "filters/legacyFilterOps.h"
#include "filters/renderFilters.h"
#include "filters/toneFilters.h"
#include "gradient/gradObj.h"
#include "layers/layerData.h"
#include "support/rng.h"

namespace vg::test {
namespace {

// The picture is wider than it is high, so a swap of width and height shows up in the pixel
// comparisons. The rectangle tests further down also rely on these numbers, such as the columns
// from 30 to 39.
constexpr Integer kReplayW = 40, kReplayH = 30;

// Installs the filter handlers for the life of the object.
struct FilterReplayScope {
  // The handlers go into a table shared by the whole program, so two of these objects alive at
  // once share the same entries, and the first one destroyed clears them for both.
  FilterReplayScope() { installFilterReplay(); }
  ~FilterReplayScope() {
    // Only the five groups named here are reset. A null handler leaves the table without a filter
    // entry for the tests that follow.
    for (Byte g : {32, 33, 34, 35, 38}) installReplayGroup(g, nullptr);
  }
};

// Random colours, a quarter of them transparent, the rest partly or fully opaque.
std::unique_ptr<TMTC> randomPicture(unsigned seed, Integer w, Integer h) {
  // The same seed and size give the same picture, which lets two separately built documents start
  // out equal. Two numbers are drawn per pixel, so a change in the number of draws changes
  // everything after it.
  auto img = std::make_unique<TMTC>(w, h);
  Rng r{seed};
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      const uint32_t v = r();
      // The low two bits decide transparency and the next bit full opacity; otherwise the top byte
      // is used with its lowest bit forced on, so it can't become 0. For v = 0x12000001 the alpha
      // is 0x12 | 1 = 0x13, or 19.
      const Cardinal a = (v & 3) == 0 ? 0 : (v & 4) != 0 ? 255 : (v >> 24) | 1;
      // The colour is kept even where the alpha is 0, so a filter that reads or moves the colour
      // of transparent pixels is exercised too.
      img->seekPixel(x, y)->setWord((r() & 0xFFFFFF) | (a << 24));
    }
  return img;
}

// The live document gets a random layer through a recorded paste.
void pasteRandomLayer(ReplayDoc& d) {
  // The paste is part of the recording, so a fresh document gets the same starting pixels from the
  // replay itself and needs no separate fill.
  const auto img = randomPicture(77, kReplayW, kReplayH);
  ASSERT_TRUE(d.paper->eventLayerPasteA(d.paper->FlowImage(), 0, img.get(), nullptr, "", true));
}

// A snapshot of layer 0, taken by copying its pixels. The defaulted comparison compares the two
// vectors, so a difference in size counts as well as one in colour.
struct LayerState {
  explicit LayerState(const TPaper& p) : pixels(layerPixels(p, 0)) {}
  bool operator==(const LayerState&) const = default;
  std::vector<Cardinal> pixels;
};

// Called on two states that differ. The loop stops at the shorter vector, so when the common part
// agrees the only difference left is the length. The index runs over the flat pixel list.
std::string layerDiff(const LayerState& a, const LayerState& b) {
  for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    if (a.pixels[i] != b.pixels[i])
      return "pixel " + std::to_string(i) + ": " + std::to_string(a.pixels[i]) + " vs " +
             std::to_string(b.pixels[i]);
  return "sizes differ";
}

// Packets carry their parameters as 32-bit integers, so a float travels as its bit pattern and not
// as a rounded number: 1.0f becomes 0x3F800000, not 1.
Integer floatBits(Single f) {
  LDATA d;
  d._float = f;
  return d.all;
}

// A step that runs a replay entry with recording on.
template <class F>
RecordedStep entryStep(const std::string& name, F f) {
  // The paper and its flow image are fetched when the step runs, not when the list is built,
  // because no document exists at that point. The callable is copied into the step for the same
  // reason.
  return {name, [f](ReplayDoc& d) { return f(d.paper.get(), d.paper->FlowImage()); }};
}

TEST(FilterReplay, EveryFilterOfTheTableReplaysToTheRecordedPixels) {
  FilterReplayScope scope;
  std::vector<RecordedStep> steps;
  for (const SFilterRow& row : filterRows()) {
    // Clouds 2 records as clouds; the rocks' defaults paint nothing (their own step below).
    if (row.kernel == nullptr || row.id == fiCloud2 || row.id == fiRock) continue;
    // These record kinds need more than a plain default record. The custom matrix and the gradient
    // map get steps of their own below, and the floor is covered by packet tests later on.
    if (row.record == frComplex || row.record == frFloor || row.record == frGradientMap) continue;
    // A row that records parameters but has no defaults gives nothing to run with, so it is left
    // out. Rows of kind frNone pass through with a null pointer.
    if (row.record != frNone && row.lastParams == nullptr) continue;
    // The row is captured by reference, so the table has to stay alive until the steps have been
    // run at the end of the test.
    steps.push_back({row.name, [&row](ReplayDoc& d) {
                       return runFilterEntry(row, nullptr, d.paper.get(), d.paper->FlowImage(), 0,
                                             true, row.lastParams);
                     }});
  }
  // The older codes of the current entries, the records without defaults, and group 38.
  steps.push_back(entryStep("blur 0", [](TPaper* p, TFlowImage* f) {
    // The last argument picks the generation: false is the older blur of code 0, true the one of
    // code 64, as the packet cases below show. The true before it turns recording on.
    return eventFilterBlur(p, f, 0, nullptr, true, false);
  }));
  steps.push_back(entryStep("blur strong 1", [](TPaper* p, TFlowImage* f) {
    return eventFilterBlurStrong(p, f, 0, nullptr, true, false);
  }));
  steps.push_back(entryStep("gauss 67", [](TPaper* p, TFlowImage* f) {
    sFltObj2 r;
    r.data0._float = 2.5f;
    return eventFilterGaussOld(p, f, 0, nullptr, true, r);
  }));
  // The generation is captured by value, since the loop variable is gone by the time the steps
  // run.
  for (Integer gen : {0, 1}) {
    steps.push_back(entryStep("wave " + std::to_string(gen), [gen](TPaper* p, TFlowImage* f) {
      sFltObj2 r;
      r.data0.all = 0x00200006;
      r.data1.all = 0x00010003;
      return eventFilterWave(p, f, 0, nullptr, true, &r, gen);
    }));
  }
  steps.push_back(entryStep("polar 55", [](TPaper* p, TFlowImage* f) {
    return eventFilterPolarOld(p, f, 0, nullptr, true, 1, 0);
  }));
  steps.push_back(entryStep("hls 61", [](TPaper* p, TFlowImage* f) {
    return eventFilterHLS4Old(p, f, 0, nullptr, true, 40, -20, 10, false, false);
  }));
  steps.push_back(entryStep("rotate 58", [](TPaper* p, TFlowImage* f) {
    LDATA a;
    // The entry takes the angle as raw bits in an unsigned word, so the float is stored in the
    // union and read back as an integer. A plain cast of 0.4f would give 0.
    a._float = 0.4f;
    return eventFilterRotate(p, f, 0, nullptr, true, Cardinal(a.all), 0, 1);
  }));
  steps.push_back(entryStep("scale 57", [](TPaper* p, TFlowImage* f) {
    return eventFilterScale(p, f, 0, nullptr, true, 70, 120, 0, 1);
  }));
  steps.push_back(entryStep("density 63", [](TPaper* p, TFlowImage* f) {
    return eventFilterDens2A(p, f, 0, nullptr, true, 0x336699, 1);
  }));
  steps.push_back(entryStep("rocks 72", [](TPaper* p, TFlowImage* f) {
    // The table loop skips this filter because its defaults paint nothing, and such a step would
    // compare two unchanged pictures. These explicit values make it paint.
    sFltObj6 r;
    r.data0.all = 0x00203040;
    r.data1.all = 0x00E0C0A0;
    r.data2.all = 1234;
    r.data3.w0 = 16;
    r.data3.w1 = 16;
    r.data4.w0 = 80;
    r.data4.w1 = 30;
    return eventFilterRock(p, f, 0, nullptr, true, r);
  }));
  steps.push_back(entryStep("custom 51", [](TPaper* p, TFlowImage* f) {
    SFltCustom m;
    initFltCustom(m);
    // The three weights set here add up to -1 + 5 - 1 = 3, the same number as the scale.
    m.matrix[6] = -1;
    m.matrix[12] = 5;
    m.matrix[18] = -1;
    m.scale = 3;
    return eventFilterCustom55(p, f, 0, nullptr, true, &m);
  }));
  steps.push_back(entryStep("gradient map 54", [](TPaper* p, TFlowImage* f) {
    CGradObj grad(0x102030, 0xF0E0D0, "g");
    grad.refresh();
    sFltObjGradientMap r;
    initFltObjGradientMap(r);
    // The record only points at the colour data owned by the local gradient, so the gradient has
    // to live until EventFilter returns.
    r.crsg = &grad.crsg();
    r.reverse = true;
    CFlt4Core core(p, f, 0, &kernelGradateMap, true);
    return core.EventFilter(54, r);
  }));
  // The template argument decides what is compared after each step, here the pixels of layer 0,
  // and layerDiff only words the failure. The paste runs as the preparation, before the filter
  // steps.
  recordAndReplaySteps<LayerState>(steps, kReplayW, kReplayH, "filters.zv6", layerDiff,
                                   pasteRandomLayer, false);
}

// An older generation's step as its program recorded it: the operation run on the live
// document, the packet written with the recorder's own writer.
RecordedStep olderStep(const std::string& name, Byte group, Byte code, std::vector<Integer> words,
                       std::function<bool(TPaper*, TFlowImage*, CBlockVMTC*&)> op) {
  // Everything is copied into the step, because the words and the operation passed in are gone
  // before it runs.
  return {name, [=](ReplayDoc& d) {
            CBlockVMTC* slot = nullptr;
            // The operation runs before the packet is written, and a failed one writes no packet,
            // so the stream never holds a filter that the live document did not get.
            if (!op(d.paper.get(), d.paper->FlowImage(), slot)) return false;
            // All six words start at zero, so a list shorter than the packet is padded: the
            // mosaic's single 3 is written as 3, 0. The list may hold at most six words.
            LDATA w[6]{};
            for (std::size_t i = 0; i < words.size(); ++i) w[i].all = words[i];
            CEventRecorder& r = d.rec();
            // The group fixes the number of parameter words: none for 32, two for 33, four for 34
            // and six for 35, which takes the default branch. Another group would wrongly be
            // written by the six-word writer.
            switch (group) {
              case 32:
                return r.pushEventFilter0(0, 0, code);
              case 33:
                return r.pushEventFilter2(0, 0, code, w[0], w[1]);
              case 34:
                return r.pushEventFilter4(0, 0, code, w);
              default:
                return r.pushEventFilter6(0, 0, code, w);
            }
          }};
}

// Shared by the clouds and rock band cases, whose packets spell out the same values as words. A
// change here must be made there too: width 16 and height 12 are packed as 16 | 12 << 16 = 786448.
SFltRock2 olderRocks() {
  SFltRock2 r;
  r.color0 = sBGRA::fromWord(0xFF204060u);
  r.color1 = sBGRA::fromWord(0xC0E0C0A0u);
  r.seed = 4321;
  r.scale = 250;
  r.width = 16;
  r.height = 12;
  return r;
}

TEST(FilterReplay, OlderGenerationPacketsReplayThroughTheirOperations) {
  FilterReplayScope scope;
  // The packet takes these bits while the operation gets 0.6f itself. The two must stay the same
  // value, or the replay turns by another angle than the live run.
  const Integer angle = floatBits(0.6f);
  const std::vector<RecordedStep> steps = {
      olderStep("sharpen", 32, 8, {},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  // The operations in this list are called with recording off, because olderStep
                  // writes the packet itself. With recording on, the stream could hold the filter
                  // twice.
                  return orgEventFilterSharp(p, f, 0, w, false);
                }),
      olderStep("sharpen more", 32, 9, {},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return orgEventFilterSharpStrong(p, f, 0, w, false);
                }),
      olderStep("grayscale", 32, 20, {},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return orgEventFilterMono(p, f, 0, w, false);
                }),
      olderStep("motion blur", 33, 2, {5, angle},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return orgEventFilterBlurMove(p, f, 0, w, false, 5, 0.6f, false);
                }),
      olderStep("brightness contrast", 33, 18, {30, -20},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return orgEventFilterContrast(p, f, 0, w, false, 30, -20);
                }),
      olderStep("posterize", 33, 21, {5},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return orgEventFilterPoster(p, f, 0, w, false, 5);
                }),
      olderStep("noise", 33, 22, {1, 30},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  // The first packet word is the flag written as an integer, so the 1 there stands
                  // for the true passed here.
                  return orgEventFilterNoise(p, f, 0, w, false, true, 30);
                }),
      olderStep("mosaic", 33, 23, {3},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return orgEventFilterMosaic(p, f, 0, w, false, 3, false);
                }),
      olderStep("radial blur", 34, 3, {8, 12, 20},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return orgEventFilterBlurZoom(p, f, 0, w, false, 8, 12, 20, false);
                }),
      olderStep("hue saturation", 34, 19, {40, -30, 10},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return orgEventFilterHLS(p, f, 0, w, false, 40, -30, 10);
                }),
      olderStep("levels", 35, 16, {20, 100, 230, 5, 250},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return orgEventFilterLevels(p, f, 0, w, false, 20, 100, 230, 5, 250);
                }),
      olderStep("custom sharpen 2", 33, 10, {floatBits(0.7f)},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return eventFilterSharpCustom2(p, f, 0, w, false, 0.7f);
                }),
      olderStep("gauss 2", 33, 32, {floatBits(1.5f)},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return eventFilterGauss2(p, f, 0, w, false, 1.5f);
                }),
      olderStep("emboss 2", 33, 34, {floatBits(0.8f), floatBits(1.5f)},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return eventFilterEmboss2(p, f, 0, w, false, 0.8f, 1.5f);
                }),
      olderStep("twirl 2", 34, 33, {floatBits(0.4f), 1, floatBits(0.4f), floatBits(0.6f)},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return eventFilterTwist2(p, f, 0, w, false, 0.4f, true, 0.4f, 0.6f);
                }),
      olderStep("wave 2", 35, 35,
                {floatBits(3), floatBits(2), floatBits(2), floatBits(1), floatBits(0.3f)},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return eventFilterWave2(p, f, 0, w, false, 3, 2, 2, 1, 0.3f);
                }),
      olderStep(
          "tiles 2", 34, 36,
          {3 | 1 << 8 | 10 << 16, Integer(0xFFFF0000u), Integer(0xFF00FF00u), Integer(0x800000FFu)},
          [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
            // The first packet word packs three fields of this record: the colour count in the low
            // byte, the shape in the next and the size in the high half, so 3 | 1 << 8 | 10 << 16
            // = 655619. The colours follow, one per word.
            SFltTile2 t;
            t.colorCount = 3;
            t.shape = 1;
            t.size = 10;
            t.colors[0] = sBGRA::fromWord(0xFFFF0000u);
            t.colors[1] = sBGRA::fromWord(0xFF00FF00u);
            t.colors[2] = sBGRA::fromWord(0x800000FFu);
            return eventFilterTile2(p, f, 0, w, false, t);
          }),
      olderStep("clouds 2", 35, 37,
                {Integer(0xFF204060u), Integer(0xC0E0C0A0u), 4321, 16 | 12 << 16, 250},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  return eventFilterRock2(p, f, 0, w, false, olderRocks());
                }),
      olderStep("rock band 2", 35, 38,
                {Integer(0xFF204060u), Integer(0xC0E0C0A0u), 4321, 16 | 12 << 16, 250 | 40 << 16},
                [](TPaper* p, TFlowImage* f, CBlockVMTC*& w) {
                  // The band width shares the fifth word with the scale: 250 in the low half and
                  // 40 in the high half, 2621690 in all.
                  return eventFilterRockBand2(p, f, 0, w, false, olderRocks(), 40);
                }),
  };
  recordAndReplaySteps<LayerState>(steps, kReplayW, kReplayH, "older.zv6", layerDiff,
                                   pasteRandomLayer, false);
}

// A 40 x 30 document replaying a stream whose first events made it (with an application status
// of the version given, or none), its layer then filled with random pixels.
struct FilterPlay {
  explicit FilterPlay(Word major = 6, Word minor = 711, bool appStatus = true) {
    StreamBuilder b;
    if (appStatus) {
      b.creation(major, minor, kReplayW, kReplayH);
    } else {
      // The paper packet of creation() alone.
      const Byte flags[2] = {255, 255};
      const Word ruler = 1;
      const Cardinal zero = 0;
      b.pkt(2, 8, kReplayW, kReplayH, kReplayW, kReplayH, Integer(72));
      b.raw(flags, 2).raw(&ruler, 2).raw(&zero, 4);
    }
    // The count must match the events written above: application status and paper, or the paper
    // alone.
    player = loadStream(doc, b.bytes, appStatus ? 2 : 1);
    // A stream that fails to load gives no player, and start then holds an error. Tests check
    // start before they play anything.
    start = player ? player->startPlaying() : ersErrOther;
    // The same seed for each object is what makes two of them twins: one can play a packet while
    // the other calls the entry directly, and their pixels may be compared.
    fill(77);
  }
  TPaper& paper() { return *doc.paper; }
  CLayerData& layer() { return *doc.paper->getLayerData(0); }
  void fill(unsigned seed) {
    const auto img = randomPicture(seed, kReplayW, kReplayH);
    CBlockVMTC* dst = layer().Image();
    for (Integer y = 0; y < kReplayH; ++y)
      for (Integer x = 0; x < kReplayW; ++x) dst->setPixel(x, y, img->getColor(x, y));
    // The pixels were written straight into the image, so the caches and the flow image derived
    // from them have to be renewed before a filter runs. The layer's caches come first, then the
    // composed picture.
    layer().updateMipmapCaches(false);
    paper().SetFlow(paper().FlowImage(), 0, true);
  }
  // Appends the packets and plays one step.
  eEvPlayStat play(const StreamBuilder& tail) {
    // The bytes are added to the end of the player's stream, so a packet is played by the next
    // step only if the earlier ones have been consumed.
    player->writeDataEx(tail.bytes.data(), Cardinal(tail.bytes.size()));
    return playEventStep(*doc.paper);
  }
  std::vector<Cardinal> pixels() { return layerPixels(*doc.paper, 0); }
  // Declared first, so the handlers are in place before the document exists and go last. Its
  // destructor clears the shared table, so a packet must be played before another FilterPlay is
  // destroyed, including a temporary one.
  FilterReplayScope scope;
  EventHooks hooks;
  ReplayDoc doc;
  // Points to the player returned by loadStream and is not deleted here.
  CEventPlayer* player = nullptr;
  eEvStartStat start = ersErrOther;
};

// The first header word is the layer number, here 0. The words are written as given, without
// padding, so the caller has to supply the full count of the group; that is why some lists end in
// a 0.
StreamBuilder filterPacket(Byte group, Byte code, std::vector<Integer> words) {
  StreamBuilder b;
  b.pkt(group, code, Word(0), Word(0));
  for (Integer w : words) b.raw(&w, 4);
  return b;
}

// Each packet reaches the entry named: its pixels equal the entry's, called directly with
// recording off on a twin document.
TEST(FilterReplay, OlderCodesReachTheirEntries) {
  struct Case {
    const char* name;
    Byte group, code;
    std::vector<Integer> words;
    std::function<bool(TPaper*, TFlowImage*)> entry;
  };
  const Integer gamma[3] = {floatBits(1.4f), floatBits(0.7f), floatBits(1.0f)};
  const std::vector<Case> cases = {
      {"32/0 older blur",
       32,
       0,
       {},
       [](TPaper* p, TFlowImage* f) { return eventFilterBlur(p, f, 0, nullptr, false, false); }},
      {"32/1 older blur more",
       32,
       1,
       {},
       [](TPaper* p, TFlowImage* f) {
         return eventFilterBlurStrong(p, f, 0, nullptr, false, false);
       }},
      {"32/64 blur",
       32,
       64,
       {},
       [](TPaper* p, TFlowImage* f) { return eventFilterBlur(p, f, 0, nullptr, false, true); }},
      {"34/17 colour balance",
       34,
       17,
       {gamma[0], gamma[1], gamma[2], 99},
       [&](TPaper* p, TFlowImage* f) {
         // The entry takes the three gammas as float bits, so the packet words are handed over
         // unchanged.
         return eventFilterGamma4(p, f, 0, nullptr, false, Cardinal(gamma[0]), Cardinal(gamma[1]),
                                  Cardinal(gamma[2]));
       }},
      {"34/24 colour balance",
       34,
       24,
       {gamma[0], gamma[1], gamma[2], 0},
       [&](TPaper* p, TFlowImage* f) {
         return eventFilterGamma4(p, f, 0, nullptr, false, Cardinal(gamma[0]), Cardinal(gamma[1]),
                                  Cardinal(gamma[2]));
       }},
  };
  std::vector<Case> all = cases;
  // The three wave codes carry the same words and differ only in the generation they select: 69 is
  // 0, 80 is 1 and 85 is 2.
  for (Integer gen = 0; gen < 3; ++gen)
    all.push_back({"wave",
                   33,
                   Byte(gen == 0   ? 69
                        : gen == 1 ? 80
                                   : 85),
                   {0x00200006, 0x00010003},
                   [gen](TPaper* p, TFlowImage* f) {
                     sFltObj2 r;
                     r.data0.all = 0x00200006;
                     r.data1.all = 0x00010003;
                     return eventFilterWave(p, f, 0, nullptr, false, &r, gen);
                   }});
  // The records built from the words: the band is the unsigned high half of data4.
  all.push_back({"rock band 65535",
                 35,
                 38,
                 {Integer(0xFF204060u), Integer(0xC0E0C0A0u), 4321, 16 | 12 << 16,
                  Integer(0xFFFF0000u | 250), 0},
                 [](TPaper* p, TFlowImage* f) {
                   CBlockVMTC* w = nullptr;
                   // The high half of 0xFFFF0000 | 250 is 0xFFFF. Read as signed it would be -1;
                   // the expected band is 65535, with the scale still 250 in the low half.
                   return eventFilterRockBand2(p, f, 0, w, false, olderRocks(), 65535);
                 }});
  all.push_back({"tiles of size 65535",
                 34,
                 36,
                 {Integer(0xFFFF0002u), Integer(0xFFFF0000u), Integer(0xFF00FF00u), 0},
                 [](TPaper* p, TFlowImage* f) {
                   SFltTile2 t;
                   t.colorCount = 2;
                   // The word 0xFFFF0002 holds 2 colours, a shape byte of 0 and 0xFFFF as the
                   // size, which must also be read as unsigned.
                   t.size = 65535;
                   t.colors[0] = sBGRA::fromWord(0xFFFF0000u);
                   t.colors[1] = sBGRA::fromWord(0xFF00FF00u);
                   CBlockVMTC* w = nullptr;
                   return eventFilterTile2(p, f, 0, w, false, t);
                 }});
  std::vector<std::vector<Cardinal>> results;
  for (const Case& c : all) {
    SCOPED_TRACE(std::string(c.name) + " code " + std::to_string(c.code));
    FilterPlay played;
    ASSERT_EQ(played.start, ersOK);
    EXPECT_EQ(played.play(filterPacket(c.group, c.code, c.words)), epsContinue);
    FilterPlay direct;
    ASSERT_TRUE(c.entry(direct.doc.paper.get(), direct.doc.paper->FlowImage()));
    EXPECT_TRUE(played.pixels() == direct.pixels());
    // Without this check a packet and an entry that both did nothing would count as equal. The
    // temporary clears the handlers when it goes, which does no harm once the packet has been
    // played.
    EXPECT_FALSE(played.pixels() == FilterPlay().pixels()) << "the filter changed nothing";
    results.push_back(played.pixels());
  }
  // The results are indexed in the order of the list: 0 to 2 are the blurs, 3 and 4 the colour
  // balance, 5 to 7 the waves. The two balance packets differ in their fourth word, 99 and 0, so
  // equality also shows that it has no effect.
  EXPECT_TRUE(results[3] == results[4]) << "codes 17 and 24 differ";
  EXPECT_FALSE(results[0] == results[2]) << "the older blur is the current one";
  // Fails only when all three waves are equal; two generations may still agree on this picture.
  EXPECT_FALSE(results[5] == results[6] && results[6] == results[7]) << "one wave kernel";
}

// A code outside a group's table (the packet table refuses those before any handler, so the
// handler is called here as the player would after reading the header).
TEST(FilterReplay, ACodeWithoutEntryFailsAndStillStoresTheUpdateRectangle) {
  struct Case {
    Byte group, code;
  };
  for (const Case& c : {Case{32, 5}, Case{33, 3}, Case{34, 2}, Case{35, 0}, Case{38, 41}}) {
    SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.code));
    FilterPlay p;
    ASSERT_EQ(p.start, ersOK);
    const auto before = p.pixels();
    // The rectangle and the update flags are emptied first, so that what is found afterwards can
    // only come from the handler.
    p.paper().SetLastUpdateRect({});
    p.player->playUpdt.clear();
    // Two header words take 4 bytes and the parameters 8 more for each group above 32: 4, 12, 20
    // and 28 bytes for groups 32 to 35. The zeros name layer 0, so the code is the only thing to
    // refuse.
    const std::vector<Byte> payload(c.group == 38 ? 50 : 4 + 4 * (c.group - 32) * 2, 0);
    const Cardinal at = p.player->playTopPos;
    p.player->writeDataEx(payload.data(), Cardinal(payload.size()));
    const fptrReplayGroup handler = replayGroupHandler(c.group);
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(handler(*p.player, {c.group, c.code}));
    // The payload is consumed even though the call fails, so the read position stands at the start
    // of whatever comes next.
    EXPECT_EQ(p.player->playTopPos, at + payload.size());
    EXPECT_TRUE(p.pixels() == before);
    EXPECT_TRUE(p.player->playUpdt.has(updtRefresh));
    const sRect r = p.paper().LastUpdateRect();
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.y0, 0);
    EXPECT_EQ(r.x1, kReplayW);
    EXPECT_EQ(r.y1, kReplayH);
  }
}

TEST(FilterReplay, AShortPayloadFailsWithoutMovingTheReadPosition) {
  FilterPlay p;
  ASSERT_EQ(p.start, ersOK);
  const auto before = p.pixels();
  StreamBuilder b;
  b.pkt(33, 27, Word(0), Word(0), Integer(4));  // 4 of the 8 parameter bytes
  // Taken before the packet is added, so it is the place where the packet will begin. Only the
  // group and code bytes are passed; the 8 payload bytes present, of the 12 needed, stay unread.
  const Cardinal end = p.player->playTopPos;
  EXPECT_EQ(p.play(b), epsError);
  EXPECT_EQ(p.player->playTopPos, end + 2);  // the header only
  EXPECT_TRUE(p.pixels() == before);
}

TEST(FilterReplay, APacketNamingNoLayerFails) {
  FilterPlay p;
  ASSERT_EQ(p.start, ersOK);
  StreamBuilder b;
  // The first word asks for layer 7, which this document does not have. The packet is otherwise
  // complete, so the error comes from the layer number.
  b.pkt(32, 81, Word(7), Word(0));
  EXPECT_EQ(p.play(b), epsError);
}

TEST(FilterReplay, TheLockFollowsTheRecordedApplicationVersion) {
  struct Case {
    Word major, minor;
    bool appStatus, locked;
  };
  // The lock begins with version 2.7: 2.6 replays without it. In the last case no application
  // status is written, so the 6.711 never reaches the stream and the player behaves as for an old
  // recording.
  for (const Case& c : {Case{2, 6, true, false}, Case{2, 7, true, true}, Case{6, 711, true, true},
                        Case{6, 711, false, false}}) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    FilterPlay p(c.major, c.minor, c.appStatus);
    ASSERT_EQ(p.start, ersOK);
    p.layer().setMaskProtected(true);
    EXPECT_EQ(p.player->isPlayAlphaLocked(0), c.locked);
    // The version alone does not lock anything; once the layer's own flag is off, the answer is
    // false in all four cases.
    p.layer().setMaskProtected(false);
    EXPECT_FALSE(p.player->isPlayAlphaLocked(0));
  }
}

TEST(FilterReplay, TheUpdateRectangleCoversTheLayerBeforeAndAfter) {
  FilterPlay p;
  ASSERT_EQ(p.start, ersOK);
  // Pixels in the right quarter only; the flip moves them to the left.
  CBlockVMTC* img = p.layer().Image();
  for (Integer y = 0; y < kReplayH; ++y)
    for (Integer x = 0; x < kReplayW; ++x)
      img->setPixel(x, y, x >= 30 && y >= 10 ? 0xFF336699u : 0);
  p.layer().updateMipmapCaches(false);
  p.paper().SetFlow(p.paper().FlowImage(), 0, true);
  EXPECT_EQ(p.play(filterPacket(32, 82, {})), epsContinue);
  // The flip sends column x to 39 - x, so this pixel came from column 37 of the same row.
  EXPECT_EQ(p.layer().Image()->getColor(2, 12), 0xFF336699u);
  // The painted columns are 30 to 39 before and 0 to 9 after, so the union spans the full width.
  // The top edge of 10 shows that the rectangle follows the painted pixels and not the layer's
  // size; the right and bottom ends are exclusive.
  const sRect r = p.paper().LastUpdateRect();
  EXPECT_EQ(r.x0, 0);
  EXPECT_EQ(r.y0, 10);
  EXPECT_EQ(r.x1, kReplayW);
  EXPECT_EQ(r.y1, kReplayH);
}

// The lengths in the header are independent of n, the bytes really appended, so a test can write a
// header that disagrees with its data. Header fields not set here stay zero.
StreamBuilder complexPacket(Byte code, Word allLen, Word count, Word eachLen, Cardinal data0,
                            const void* data, std::size_t n) {
  SEvFilterComplex h{};
  h.allLen = allLen;
  h.count = count;
  h.eachLen = eachLen;
  h.data[0] = data0;
  StreamBuilder b;
  b.pkt(38, code, h);
  b.raw(data, n);
  return b;
}

TEST(FilterReplay, ComplexHeadersOfTheWrongShapeAreRefused) {
  SFltCustom m;
  initFltCustom(m);
  m.matrix[12] = 2;
  struct Case {
    Byte code;
    Word allLen, count, eachLen;
  };
  // Some headers are consistent in themselves, such as 2 x 54 = 108, but have the wrong count or
  // record size for their code; another contradicts itself, as 2 records of 108 bytes can't fit in
  // 108.
  for (const Case& c : {Case{51, 108, 2, 54}, Case{51, 100, 1, 100}, Case{54, 108, 2, 108},
                        Case{99, 62, 1, 62}, Case{74, 108, 1, 108}, Case{39, 108, 1, 108}}) {
    SCOPED_TRACE(int(c.code));
    FilterPlay p;
    ASSERT_EQ(p.start, ersOK);
    const auto before = p.pixels();
    EXPECT_EQ(p.play(complexPacket(c.code, c.allLen, c.count, c.eachLen, 0, &m, sizeof m)),
              epsError);
    EXPECT_TRUE(p.pixels() == before);
    // A refused packet still asks for a refresh, as an unknown code does.
    EXPECT_TRUE(p.player->playUpdt.has(updtRefresh));
  }
  FilterPlay p;
  ASSERT_EQ(p.start, ersOK);
  // The same matrix with a correct header is accepted, which shows that the refusals above come
  // from the header and not from the data.
  EXPECT_EQ(p.play(complexPacket(51, 108, 1, 108, 0, &m, sizeof m)), epsContinue);
}

// The texture value goes into both flag fields: 3 asks for the floor and the sky, 1 for the floor
// alone. The version selects the renderer generation in the tests below.
SFltFloorParam floorParam(Byte version, Byte textures) {
  SFltFloorParam f;
  initFltFloorParam(f);
  f.version = version;
  f.texEnbFlag = textures;
  f.texTypeFlag = textures;
  f.z = 100;
  f.eye2scr = 200;
  f.alpha = 255;
  return f;
}

TEST(FilterReplay, TheFloorConsumesItsTexturesAndWarnsOfMissingOnes) {
  struct Case {
    Byte code;
    bool tex0, tex1;
    bool warns;
  };
  for (const Case& c : {Case{99, true, true, false}, Case{99, false, true, true},
                        Case{40, true, false, true}, Case{99, false, false, true}}) {
    SCOPED_TRACE(std::to_string(c.code) + (c.tex0 ? " floor" : "") + (c.tex1 ? " sky" : ""));
    FilterPlay p;
    ASSERT_EQ(p.start, ersOK);
    p.hooks.warnings.clear();
    // The textures are put where the player keeps them until a floor packet uses them up.
    if (c.tex0) p.player->playTC0 = std::make_unique<TMTC>(16, 16);
    if (c.tex1) p.player->playTC1 = std::make_unique<TMTC>(16, 16);
    const SFltFloorParam f = floorParam(3, 3);
    p.play(complexPacket(c.code, 63, 1, 63, 0x00480048, &f, sizeof f));
    // Both slots are emptied in each case, even when one texture was missing, so a leftover can't
    // slip into a later floor.
    EXPECT_EQ(p.player->playTC0, nullptr);
    EXPECT_EQ(p.player->playTC1, nullptr);
    // One warning is given however many textures are missing, and its text names 38, 40 for code
    // 99 as well.
    ASSERT_EQ(p.hooks.warnings.count(), c.warns ? 1 : 0);
    if (c.warns) {
      EXPECT_EQ(p.hooks.warnings.warnings()[0],
                u"再生に必要な画像オブジェクトが不足しています (38, 40)");
    }
  }
  // A refused header leaves the textures for a later packet.
  FilterPlay p;
  ASSERT_EQ(p.start, ersOK);
  p.player->playTC0 = std::make_unique<TMTC>(16, 16);
  const SFltFloorParam f = floorParam(3, 1);
  // The header says 64 bytes where the floor record has 63, so it is refused before the textures
  // are taken.
  EXPECT_EQ(p.play(complexPacket(99, 64, 1, 64, 0, &f, sizeof f)), epsError);
  EXPECT_NE(p.player->playTC0, nullptr);
}

TEST(FilterReplay, SecondGenerationLightingAndFloorPacketsReachTheirRenderers) {
  SFltLight l;
  clearFltLight(l);
  l.kind = flkPoint;
  l.power = 80;
  l.color = sBGRA::fromWord(0xFFFFC080u);
  l.range = 60;
  l.posx = 0.4f;
  l.posy = 0.6f;
  FilterPlay played;
  ASSERT_EQ(played.start, ersOK);
  StreamBuilder b = complexPacket(39, 56, 1, 56, 0x808080, &l, sizeof l);
  // data1, the ambient brightness, sits 22 bytes into the header after the two code bytes.
  const Integer bright = 70;
  // complexPacket fills only the first data word, so the brightness is patched into the finished
  // bytes. The 70 must match the last argument of the direct call below.
  std::memcpy(b.bytes.data() + 2 + 22, &bright, 4);
  EXPECT_EQ(played.play(b), epsContinue);
  FilterPlay direct;
  CBlockVMTC* w = nullptr;
  ASSERT_TRUE(eventFilterLighting2(direct.doc.paper.get(), direct.doc.paper->FlowImage(), 0, w,
                                   false, &l, 1, 0x808080, 70));
  EXPECT_TRUE(played.pixels() == direct.pixels());
  EXPECT_FALSE(played.pixels() == FilterPlay().pixels());
  // A floor of version 0 with both textures supplied renders the second generation's plane.
  FilterPlay floorPlayed;
  ASSERT_EQ(floorPlayed.start, ersOK);
  auto texture = [](Cardinal a, Cardinal c) {
    auto t = std::make_unique<TMTC>(8, 8);
    for (Integer y = 0; y < 8; ++y)
      for (Integer x = 0; x < 8; ++x) t->seekPixel(x, y)->setWord((x + y) % 2 ? a : c);
    return t;
  };
  floorPlayed.player->playTC0 = texture(0xFF2040E0u, 0xFFE04020u);
  floorPlayed.player->playTC1 = texture(0xFF80C0F0u, 0xFF80C0F0u);
  SFltFloorParam f = floorParam(0, 3);
  f.y = 30;
  EXPECT_EQ(floorPlayed.play(complexPacket(40, 63, 1, 63, 0, &f, sizeof f)), epsContinue);
  FilterPlay floorDirect;
  // The player used up its own pair, so the direct call needs a second, equal one. The record only
  // borrows them by pointer, and they must outlive the call.
  auto t0 = texture(0xFF2040E0u, 0xFFE04020u), t1 = texture(0xFF80C0F0u, 0xFF80C0F0u);
  SFltFloor rec;
  initFltFloor(rec);
  rec.sfloor = f;
  rec.stex[0].tc = t0.get();
  rec.stex[1].tc = t1.get();
  ASSERT_TRUE(eventFilterFloor2(floorDirect.doc.paper.get(), floorDirect.doc.paper->FlowImage(), 0,
                                w, false, rec));
  EXPECT_TRUE(floorPlayed.pixels() == floorDirect.pixels());
  EXPECT_FALSE(floorPlayed.pixels() == FilterPlay().pixels());
}

}  // namespace
}  // namespace vg::test
