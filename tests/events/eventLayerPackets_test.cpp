// Hand-made layer, layer-set, layer-mask and image packets played one step at a time: what each
// calls, and the packets the player refuses before anything changes (indices naming no layer,
// enumerations out of range, lengths past the payload, a visibility list of another count).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eventReplayFixture.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "support/layerFixture.h"
#include "support/selectMovePlain.h"

namespace vg::test {
namespace {

// A 32 x 24 document replaying a stream whose first event made it, with extra raster layers
// made outside the recording.
struct LayerPlay {
  explicit LayerPlay(Integer layers = 1, Word major = 6, Word minor = 711) {
    StreamBuilder b;
    b.creation(major, minor);
    player = loadStream(doc, b.bytes, 2);
    start = player ? player->startPlaying() : ersErrOther;
    for (Integer i = 1; i < layers; ++i) doc.paper->CreateLayer(i, 32, 24, LM_STD, 255, true);
  }
  TPaper& paper() { return *doc.paper; }
  // Appends the packets and plays one step.
  eEvPlayStat play(const StreamBuilder& tail) {
    player->writeDataEx(tail.bytes.data(), Cardinal(tail.bytes.size()));
    return playEventStep(*doc.paper);
  }
  EventHooks hooks;
  ReplayDoc doc;
  CEventPlayer* player = nullptr;
  eEvStartStat start = ersErrOther;
};

// The operations of other parts as a spy: the initial ruler's removal.
struct RulerSpyOps : IReplayOperations {
  int removed = 0;
  void deleteInitialRuler(TPaper&) override { ++removed; }
};
struct RulerOpsScope {
  RulerOpsScope() : spy(std::make_shared<RulerSpyOps>()) { installReplayOperations(spy); }
  ~RulerOpsScope() { installReplayOperations(nullptr); }
  std::shared_ptr<RulerSpyOps> spy;
};

SEvLayerAttr attrOf(const TPaper& p, Integer idx) {
  SEvLayerAttr a{};
  CEventRecorder::makeLayerAttr(idx, *p.getLayer(idx), a);
  return a;
}

// A name packet (4/26): index, stated length, then the bytes given.
StreamBuilder namePacket(Word idx, Word len, const std::vector<Byte>& bytes) {
  StreamBuilder b;
  b.pkt(4, 26, idx, len);
  b.raw(bytes.data(), bytes.size());
  return b;
}

// An image packet of group 12 carrying the picture, no header.
StreamBuilder picturePacket(Byte code, Word idx, const TMTC& pic) {
  StreamBuilder b;
  const Integer w = pic.Width(), h = pic.Height();
  const Cardinal pixels = Cardinal(w * h * 4);
  b.pkt(12, code, idx, w, h, Byte(32), Byte(0), pixels, Word(0), pixels);
  for (Integer y = 0; y < h; ++y) b.raw(pic.seek(0, y), std::size_t(w) * 4);
  return b;
}

// A w x h picture with a uniform opaque corner, a transparent run and noise elsewhere, so that
// the pasted layer holds blocks of one colour, blocks of two and partial blocks.
std::unique_ptr<TMTC> mixedPicture(Integer w, Integer h) {
  auto pic = std::make_unique<TMTC>(w, h);
  std::uint32_t s = 0x9E3779B9u + Cardinal(w * 131 + h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      Cardinal c = s;
      if (x < 40 && y < 40) c = 0xFF336699u;
      if (y % 7 == 3 && x % 5 < 2) c &= 0x00FFFFFFu;
      pic->seekPixel(x, y)->setWord(c);
    }
  return pic;
}

// An image packet of group 12: a w x h image of one colour, no header, extra bytes after it.
StreamBuilder imagePacket(Byte code, Word idx, Integer w, Integer h, Cardinal surplus = 0) {
  StreamBuilder b;
  const Cardinal pixels = Cardinal(w * h * 4);
  b.pkt(12, code, idx, w, h, Byte(32), Byte(0), Cardinal(pixels + surplus), Word(0), pixels);
  std::vector<Byte> px(pixels + surplus, 0x40);
  b.raw(px.data(), px.size());
  return b;
}

// The same with a layer header whose view position is given.
StreamBuilder imagePacketWithHeader(Byte code, Word idx, TPoint view) {
  StreamBuilder b;
  SZlyHeader h{};
  h.mode = Byte(LM_STD);
  h.trans = 255;
  h.flags = 1;
  h.viewPos = view;
  const Cardinal pixels = 16 * 4;
  b.pkt(12, code, idx, Integer(4), Integer(4), Byte(32), Byte(1), Cardinal(72 + pixels), Word(0),
        pixels, h);
  std::vector<Byte> px(pixels, 0x40);
  b.raw(px.data(), px.size());
  return b;
}

TEST(EventLayerPackets, AttributeDiffCallsOnlyWhatDiffers) {
  LayerPlay p(2);
  ASSERT_EQ(p.start, ersOK);
  TPaper& d = p.paper();
  // Equal in every field: nothing changes and the view is still refreshed.
  ASSERT_EQ(p.play(StreamBuilder{}.pkt(4, 17, attrOf(d, 1))), epsContinue);
  EXPECT_TRUE(p.player->playUpdt.has(updtRefresh));
  EXPECT_EQ(d.getLayer(1)->Opacity(), 255);
  // The clipped bit set toggles clipping once; the same packet again changes nothing.
  SEvLayerAttr a = attrOf(d, 1);
  a.flags = Word(a.flags | 4);
  a.opacity = 90;
  ASSERT_EQ(p.play(StreamBuilder{}.pkt(4, 52, a)), epsContinue);
  EXPECT_TRUE(d.getLayer(1)->isClipped());
  EXPECT_EQ(d.getLayer(1)->Opacity(), 90);
  ASSERT_EQ(p.play(StreamBuilder{}.pkt(4, 52, a)), epsContinue);
  EXPECT_TRUE(d.getLayer(1)->isClipped());
}

TEST(EventLayerPackets, RefusedPacketsChangeNothing) {
  struct Row {
    const char* name;
    StreamBuilder tail;
  };
  SEvLayerAttr mode23{1, 23, 255, 1};
  SEvLayerAttr missing{99, Byte(LM_STD), 255, 1};
  SEvLayerAttrEx setBegin{};
  setBegin.attr = SEvLayerAttr{1, Byte(LM_STD), 255, 1};
  setBegin.layerType = ltSetBegin;
  const std::vector<Byte> five(5, 1);
  std::vector<Row> rows;
  rows.push_back({"attribute on index 99", StreamBuilder{}.pkt(4, 16, missing)});
  rows.push_back({"blend mode 23", StreamBuilder{}.pkt(4, 16, mode23)});
  rows.push_back({"set begin on a raster layer", StreamBuilder{}.pkt(4, 21, setBegin)});
  rows.push_back({"visibility count 3 on 5 layers",
                  StreamBuilder{}.pkt(4, 81, Word(1), Word(3)).raw(five.data(), 3)});
  rows.push_back({"name past the payload", namePacket(1, 400, {'a', 0})});
  rows.push_back({"command on index 99", StreamBuilder{}.pkt(4, 2, Word(99), Word(99))});
  rows.push_back({"link to index 99", StreamBuilder{}.pkt(4, 64, Word(1), Word(99))});
  rows.push_back({"create mode 23", StreamBuilder{}.pkt(4, 0, Word(1), Integer(32), Integer(24),
                                                        Byte(23), Byte(255), Word(1))});
  rows.push_back({"create cut short", StreamBuilder{}.pkt(4, 0, Word(1), Integer(32))});
  rows.push_back(
      {"mask from transparency", StreamBuilder{}.pkt(8, 3, Word(1), Word(0), Byte(0), Byte(0))});
  rows.push_back({"mask kind 2", StreamBuilder{}.pkt(8, 1, Word(1), Word(0), Byte(2), Byte(0))});
  rows.push_back({"mask on index 99", StreamBuilder{}.pkt(8, 7, Word(99), Word(1), Cardinal(0))});
  rows.push_back({"set mode 23", [] {
                    StreamBuilder b;
                    std::vector<Byte> head(42, 0);
                    head[18] = 23;
                    head[40] = 2;
                    b.pkt(7, 1).raw(head.data(), head.size()).raw("\0\0", 2);
                    return b;
                  }()});
  rows.push_back({"set of layers naming 99", [] {
                    StreamBuilder b;
                    std::vector<Byte> head(42, 0);
                    head[18] = Byte(LM_STD);
                    head[38] = 2;
                    head[40] = 2;
                    const Word list[2] = {1, 99};
                    b.pkt(7, 16).raw(head.data(), head.size()).raw("\0\0", 2).raw(list, 4);
                    return b;
                  }()});
  rows.push_back({"image into index 99", imagePacket(3, 99, 4, 4)});
  rows.push_back({"opened picture on index 99", imagePacket(5, 99, 4, 4)});
  rows.push_back({"image code 6", imagePacket(6, 0, 4, 4)});
  rows.push_back(
      {"pasted header far off the paper", imagePacketWithHeader(3, 1, TPoint{-2147483647 - 1, 0})});
  rows.push_back(
      {"new layer header far off the paper", imagePacketWithHeader(4, 1, TPoint{0, 40000})});
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    LayerPlay p(5);
    ASSERT_EQ(p.start, ersOK);
    EXPECT_EQ(p.play(r.tail), epsError);
    TPaper& d = p.paper();
    ASSERT_EQ(d.getLayerCount(), 5);
    for (Integer i = 0; i < 5; ++i) {
      const CLayerData* ld = d.getLayer(i);
      EXPECT_TRUE(ld->Visible() && ld->LayerType() == ltRaster && !ld->HasLayerMask() &&
                  ld->mode() == LM_STD && ld->getLinkIndex() == 0)
          << "layer " << i;
    }
  }
}

TEST(EventLayerPackets, NamesStayInsideTheirStatedLength) {
  LayerPlay p(2);
  ASSERT_EQ(p.start, ersOK);
  // Five bytes and no NUL: two whole code units.
  ASSERT_EQ(p.play(namePacket(1, 5, {'A', 0, 'B', 0, 'C'})), epsContinue);
  EXPECT_EQ(p.paper().getLayer(1)->Caption(), "AB");
  ASSERT_EQ(p.play(namePacket(1, 8, {'x', 0, 0, 0, 'y', 0, 0, 0})), epsContinue);
  EXPECT_EQ(p.paper().getLayer(1)->Caption(), "x");
}

TEST(EventLayerPackets, LinkAndUnlinkBothToggle) {
  LayerPlay p(3);
  ASSERT_EQ(p.start, ersOK);
  ASSERT_EQ(p.play(StreamBuilder{}.pkt(4, 64, Word(1), Word(2))), epsContinue);
  EXPECT_TRUE(p.paper().isLinked(1, 2));
  // The unlink code also toggles: recorded on linked layers, it unlinks them.
  ASSERT_EQ(p.play(StreamBuilder{}.pkt(4, 65, Word(1), Word(2))), epsContinue);
  EXPECT_FALSE(p.paper().isLinked(1, 2));
  ASSERT_EQ(p.play(StreamBuilder{}.pkt(4, 65, Word(2), Word(1))), epsContinue);
  EXPECT_TRUE(p.paper().isLinked(1, 2));
}

TEST(EventLayerPackets, ImagePacketSkipsSurplusBytes) {
  LayerPlay p(2);
  ASSERT_EQ(p.start, ersOK);
  ASSERT_EQ(p.play(imagePacket(3, 1, 4, 3, 6)), epsContinue);
  // The next packet is read where the surplus ends.
  ASSERT_EQ(p.play(StreamBuilder{}.pkt(4, 17, SEvLayerAttr{1, Byte(LM_STD), 66, 1})), epsContinue);
  EXPECT_EQ(p.paper().getLayer(1)->Opacity(), 66);
  // A data length shorter than the pixels is refused.
  StreamBuilder cut;
  cut.pkt(12, 3, Word(1), Integer(4), Integer(4), Byte(32), Byte(0), Cardinal(10), Word(0),
          Cardinal(64));
  std::vector<Byte> px(64, 1);
  cut.raw(px.data(), px.size());
  EXPECT_EQ(p.play(cut), epsError);
}

// Replay puts a packet's pixels from the stream straight into the layer's blocks: the layers,
// every level of them, the active layer and the flow image are those of the same paste of the
// picture as a flat image, over odd sizes, pictures past the paper and the layer, and partial
// blocks.
TEST(EventLayerPackets, ImagePacketsPasteAsTheFlatPictureDoes) {
  struct Row {
    Byte code;
    Integer w, h;
  };
  // The last two are larger than a segment of the stream: some of their rows cross one's end.
  // clang-format off
  const Row rows[] = {{4, 37, 45}, {4, 70, 75}, {4, 1, 1}, {4, 31, 23}, {1, 33, 97},
                      {3, 45, 29}, {3, 5, 71}, {0, 31, 23}, {0, 64, 1}, {4, 300, 130},
                      {3, 530, 70}};
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.code) + ": " + std::to_string(r.w) + " x " + std::to_string(r.h));
    const std::unique_ptr<TMTC> picture = mixedPicture(r.w, r.h);
    const TMTC& pic = *picture;
    LayerPlay played(2), flat(2);
    ASSERT_EQ(played.start, ersOK);
    ASSERT_EQ(flat.start, ersOK);
    ASSERT_EQ(played.play(picturePacket(r.code, 1, pic)), epsContinue);
    TPaper& f = flat.paper();
    TFlowImage* flow = f.FlowImage();
    bool ok = false;
    switch (r.code) {
      case 0:
        ok = f.eventLayerPasteA(flow, 1, &pic, nullptr, "", false);
        break;
      case 1:
        ok = f.eventPasteNewLayerA(flow, &pic, nullptr, "", false);
        break;
      case 3:
        ok = f.eventLayerPaste(flow, 1, &pic, nullptr, "", false);
        break;
      default:
        ok = f.eventPasteNewLayer(flow, &pic, nullptr, "", false);
        break;
    }
    ASSERT_TRUE(ok);
    TPaper& p = played.paper();
    ASSERT_EQ(p.getLayerCount(), f.getLayerCount());
    EXPECT_EQ(p.ActiveLayer(), f.ActiveLayer());
    for (Integer i = 0; i < p.getLayerCount(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(sameLevels(*p.getLayer(i), *f.getLayer(i)));
    }
    EXPECT_EQ(replayImageHash(p.FlowImage()->getImage(0)),
              replayImageHash(f.FlowImage()->getImage(0)));
  }
}

// An image packet that is cut short, states fewer pixel bytes than its picture holds or is
// refused for its target fails before any pixel is put: the layers and the flow image stay
// as they were.
TEST(EventLayerPackets, RefusedImagePacketsLeaveThePixelsAlone) {
  const std::unique_ptr<TMTC> picture = mixedPicture(20, 40);
  const TMTC& pic = *picture;
  auto cut = [&](Byte code, std::size_t bytes) {
    StreamBuilder b = picturePacket(code, 1, pic);
    b.bytes.resize(b.bytes.size() - bytes);
    return b;
  };
  auto short_ = [&](Byte code) {
    StreamBuilder b;
    const Cardinal pixels = 20 * 40 * 4;
    b.pkt(12, code, Word(1), Integer(20), Integer(40), Byte(32), Byte(0), pixels, Word(0),
          Cardinal(pixels - 4));
    for (Integer y = 0; y < 40; ++y) b.raw(pic.seek(0, y), 80);
    return b;
  };
  struct Row {
    const char* name;
    StreamBuilder tail;
  };
  const Row rows[] = {{"new layer, last byte missing", cut(4, 1)},
                      {"new layer, last rows missing", cut(4, 80 * 9)},
                      {"into a layer, last byte missing", cut(3, 1)},
                      {"opened picture, half missing", cut(5, 1600)},
                      {"new layer, pixel bytes short", short_(4)},
                      {"into a layer, pixel bytes short", short_(3)},
                      {"into index 99", picturePacket(3, 99, pic)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    LayerPlay p(2);
    ASSERT_EQ(p.start, ersOK);
    TPaper& d = p.paper();
    // Pixels in both layers and in the flow image to keep.
    TPoint at{0, 0};
    const std::unique_ptr<TMTC> under = mixedPicture(32, 24);
    sBox box{0, 0, 32, 24};
    for (Integer i = 0; i < 2; ++i)
      ASSERT_TRUE(d.getLayer(i)->bltFrom(under.get(), &at, &box, 255));
    d.EventLayerActive(d.FlowImage(), 1, emLayerImage);
    const std::uint64_t layers[2] = {replayImageHash(d.getLayer(0)->Image()),
                                     replayImageHash(d.getLayer(1)->Image())};
    const std::uint64_t flow = replayImageHash(d.FlowImage()->getImage(0));
    EXPECT_EQ(p.play(r.tail), epsError);
    ASSERT_EQ(d.getLayerCount(), 2);
    EXPECT_EQ(replayImageHash(d.getLayer(0)->Image()), layers[0]);
    EXPECT_EQ(replayImageHash(d.getLayer(1)->Image()), layers[1]);
    EXPECT_EQ(replayImageHash(d.FlowImage()->getImage(0)), flow);
  }
}

TEST(EventLayerPackets, OpenedPictureKeepsOrRemovesTheInitialRuler) {
  struct Row {
    Word major, minor;
    int removed;
  };
  for (const Row r : {Row{5, 404, 0}, Row{5, 405, 1}, Row{5, 521, 1}, Row{5, 522, 0},
                      Row{6, 711, 0}, Row{6, 450, 0}}) {
    SCOPED_TRACE(std::to_string(r.major) + "/" + std::to_string(r.minor));
    RulerOpsScope ops;
    LayerPlay p(1, r.major, r.minor);
    ASSERT_EQ(p.start, ersOK);
    ASSERT_EQ(p.play(imagePacket(5, 0, 20, 10)), epsContinue);
    EXPECT_EQ(ops.spy->removed, r.removed);
    // The bottom layer took the picture's size and pixels.
    const CLayerData* ld = p.paper().getLayer(0);
    ASSERT_EQ(p.paper().getLayerCount(), 1);
    EXPECT_EQ(ld->Image()->Width(), 20);
    EXPECT_EQ(ld->Image()->Height(), 10);
    EXPECT_EQ(ld->Image()->getColor(3, 3), 0x40404040u);
  }
}

// The paste of layers as a spy: what it was handed.
struct PasteSpyOps : IReplayOperations {
  int calls = 0;
  std::vector<eLayerType> types;
  std::vector<Integer> pairs;  // the pair's place in the list, -1 without one
  std::vector<std::vector<Cardinal>> pixels;
  std::vector<std::string> captions;
  std::vector<TPoint> views;
  Integer dst = -1;
  bool EventPasteLayers(TPaper&, CLayerMngr::TLayerList& layers, Integer at) override {
    ++calls;
    dst = at;
    for (const auto& ld : layers) {
      types.push_back(ld->LayerType());
      Integer pair = -1;
      for (std::size_t k = 0; k < layers.size(); ++k)
        if (layers[k].get() == ld->LayerSetPair()) pair = Integer(k);
      pairs.push_back(pair);
      std::vector<Cardinal> px;
      const CBlockVMTC* img = ld->Image();
      for (Integer y = 0; y < img->Height(); ++y)
        for (Integer x = 0; x < img->Width(); ++x) px.push_back(img->getColor(x, y));
      pixels.push_back(std::move(px));
      captions.push_back(ld->Caption());
      views.push_back(ld->ViewPos());
    }
    return true;
  }
};

// Whether the flow image, where it is bound to a layer, holds that layer's pixels.
bool pastedFlowHoldsItsLayer(TPaper& p) {
  const TFlowImage* flow = p.FlowImage();
  if (flow->ImageType() != fitActiveLayer) return true;
  const CLayerData* ld = p.getLayer(flow->LayerIndex());
  if (ld == nullptr) return false;
  const CBlockVMTC* img = ld->Image();
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x)
      if (flow->getImage(0)->PixelGet(x, y) != img->getColor(x, y)) return false;
  return true;
}

// A document with a set (begin 1, member 2, end 3) above a painted bottom layer, recording;
// the writer records the listed entries as a paste of layers, then the recording is replayed
// into a fresh document with the spy installed. The last step's result.
struct PastedLayers {
  explicit PastedLayers(const std::vector<Integer>& entries) {
    ReplayDoc live(40, 30);
    TPaper& p = *live.paper;
    live.brush(brushOf(0, 6));
    live.draw(4, 4, 10);
    p.eventLayersetCreate(1, LM_STD, "set", true);
    p.eventLayerAdd(p.FlowImage(), 2, 40, 30, LM_STD, 255, true, true);
    p.EventLayerActive(p.FlowImage(), 2, emLayerImage);
    live.draw(12, 9, 10);
    p.eventLayerName(p.FlowImage(), 2, "member", true);
    for (Integer i : entries) {
      layers.push_back(p.getLayer(i));
      std::vector<Cardinal> px;
      const CBlockVMTC* img = p.getLayer(i)->Image();
      for (Integer y = 0; y < img->Height(); ++y)
        for (Integer x = 0; x < img->Width(); ++x) px.push_back(img->getColor(x, y));
      pixels.push_back(std::move(px));
    }
    EXPECT_TRUE(live.rec().pushEventPasteLayers(0, layers, 0));
    const std::string path = tempPath("paste.zv6");
    EXPECT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
    installReplayOperations(spy);
    ReplayDoc replay;
    EXPECT_EQ(replay.paper->StartEventPlaying(path), ersOK);
    for (int i = 0; i < 100; ++i) {
      last = playEventStep(*replay.paper);
      if (CEventPlayer* pl = replay.player()) statEmpty = pl->cache.layerListStat == nullptr;
      if (last != epsContinue) break;
    }
    flowHoldsItsLayer = pastedFlowHoldsItsLayer(*replay.paper);
    installReplayOperations(nullptr);
    std::filesystem::remove(path);
  }
  EventHooks hooks;
  std::shared_ptr<PasteSpyOps> spy = std::make_shared<PasteSpyOps>();
  std::vector<CLayerData*> layers;
  std::vector<std::vector<Cardinal>> pixels;
  eEvPlayStat last = epsError;
  bool statEmpty = false;
  bool flowHoldsItsLayer = false;
};

TEST(EventLayerPackets, PastedLayersArriveWholeAndPaired) {
  // Topmost first: the end entry, the member, the begin entry, the bottom layer.
  PastedLayers p({3, 2, 1, 0});
  EXPECT_EQ(p.last, epsEnd);
  EXPECT_TRUE(p.statEmpty);
  ASSERT_EQ(p.spy->calls, 1);
  EXPECT_EQ(p.spy->dst, 0);
  EXPECT_EQ(p.spy->types, (std::vector<eLayerType>{ltSetEnd, ltRaster, ltSetBegin, ltRaster}));
  EXPECT_EQ(p.spy->pairs, (std::vector<Integer>{2, -1, 0, -1}));
  EXPECT_EQ(p.spy->captions[1], "member");
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(p.spy->pixels[i] == p.pixels[i]) << i;
}

TEST(EventLayerPackets, UnpairedOrMissingPastedLayersAreRefused) {
  // The third: the bottom layer, loaded into the flow image as the first layer of the paste,
  // then a lone begin entry; the flow image then holds no layer's copy.
  for (const auto& entries :
       {std::vector<Integer>{1, 0}, std::vector<Integer>{3, 2}, std::vector<Integer>{0, 1}}) {
    SCOPED_TRACE(entries[0]);
    PastedLayers p(entries);
    EXPECT_EQ(p.last, epsError);
    EXPECT_EQ(p.spy->calls, 0);
    EXPECT_TRUE(p.statEmpty);
    EXPECT_TRUE(p.flowHoldsItsLayer);
  }
  // A paste with no collected layers.
  LayerPlay p(2);
  ASSERT_EQ(p.start, ersOK);
  EXPECT_EQ(p.play(StreamBuilder{}.pkt(4, 119, Word(0), Word(1), Cardinal(0), Cardinal(0))),
            epsError);
  EXPECT_EQ(p.paper().getLayerCount(), 2);
}

// A pasted layer packet (0/97) built by hand: an 8 x 64 raster layer holding a 3 x 40 picture
// at (2, 20), over two block rows; cut names the bytes left off the end of the stream.
StreamBuilder pastedLayerPacket(Cardinal imageBytes, std::size_t cut) {
  Byte head[72] = {};
  auto put = [&](std::size_t at, auto v) { std::memcpy(head + at, &v, sizeof v); };
  put(2, Integer(3));
  put(6, Integer(40));
  head[10] = 32;
  head[11] = 1;
  put(12, Cardinal(72 - 54 + 3 * 40 * 4));  // the data part's length after the 54-byte head
  put(16, Word(0));
  put(18, imageBytes);
  put(22, Integer(8));
  put(26, Integer(64));
  put(30, Integer(2));
  put(34, Integer(20));
  head[56] = Byte(LM_STD);
  head[57] = 255;
  put(58, Word(1));
  head[61] = Byte(ltRaster);
  StreamBuilder b;
  b.bytes = {0, 97};
  b.raw(head, sizeof head);
  for (Cardinal i = 0; i < 3 * 40; ++i) {
    const Cardinal px = 0xFF000000u | i * 0x010203u;
    b.raw(&px, 4);
  }
  b.bytes.resize(b.bytes.size() - cut);
  if (cut == 0) b.pkt(4, 119, Word(0), Word(1), Cardinal(0), Cardinal(0));
  return b;
}

TEST(EventLayerPackets, PastedLayerPixelsComeWholeOrThePacketIsRefused) {
  {
    LayerPlay p(1);
    ASSERT_EQ(p.start, ersOK);
    EXPECT_NE(p.play(pastedLayerPacket(3 * 40 * 4, 0)), epsError);
    ASSERT_EQ(p.paper().getLayerCount(), 2);
    const CBlockVMTC* img = p.paper().getLayer(1)->Image();
    for (Integer y = 0; y < 64; ++y)
      for (Integer x = 0; x < 8; ++x) {
        const bool in = x >= 2 && x < 5 && y >= 20 && y < 60;
        const Cardinal i = Cardinal((y - 20) * 3 + (x - 2));
        ASSERT_EQ(img->getColor(x, y), in ? 0xFF000000u | i * 0x010203u : 0x00FFFFFFu)
            << x << "," << y;
      }
    // Every level as the whole copy and the whole rebuilds leave them.
    CLayerData plain(0, false);
    ASSERT_TRUE(plain.createLayer(8, 64, 64, LM_STD, ltRaster));
    TMTC picture(3, 40);
    for (Integer y = 0; y < 40; ++y)
      for (Integer x = 0; x < 3; ++x)
        picture.seekPixel(x, y)->setWord(0xFF000000u | Cardinal(y * 3 + x) * 0x010203u);
    TPoint at{2, 20};
    sBox box{0, 0, 3, 40};
    ASSERT_TRUE(plain.bltFrom(&picture, &at, &box, 255));
    plain.updateMipmapCaches(true);
    plain.updateMipmapCaches(false);
    EXPECT_TRUE(sameLevels(*p.paper().getLayer(1), plain));
  }
  // Pixels cut short by the end of the stream, and a stated size that is not the picture's.
  for (const auto& [bytes, cut] : {std::pair{Cardinal(3 * 40 * 4), std::size_t(1)},
                                   std::pair{Cardinal(3 * 40 * 4), std::size_t(3 * 40 * 4)},
                                   std::pair{Cardinal(3 * 40 * 4 + 4), std::size_t(0)}}) {
    SCOPED_TRACE(cut);
    LayerPlay p(1);
    ASSERT_EQ(p.start, ersOK);
    EXPECT_EQ(p.play(pastedLayerPacket(bytes, cut)), epsError);
    EXPECT_EQ(p.paper().getLayerCount(), 1);
    EXPECT_EQ(p.player->cache.layerListStat, nullptr);
  }
}

TEST(EventLayerPackets, PastedTextLayerTakesTheCollectedRuns) {
  EventHooks hooks;
  ReplayDoc live(40, 30);
  CEventRecorder& rec = live.rec();
  for (char16_t c : {u'a', u'b'}) {
    TEditTextData e;
    TFont font;
    font.name = "Gothic";
    font.size = 12;
    e.FFontData = std::make_unique<TFontData>(font);
    e.FCharacter = c;
    ASSERT_TRUE(rec.writeFontText2(e, 96));
  }
  SZlyHeader h{};
  h.mode = Byte(LM_STD);
  h.trans = 200;
  h.flags = 1;
  h.layerType = ltText;
  SBlkTextData t{};
  t.pos = {3, 4};
  t.box = {3, 4, 20, 10};
  t.count = 2;
  const std::u16string name = u"ab";
  std::vector<Byte> tail(8 + sizeof h + sizeof t + 6, 0);
  const Cardinal m = Cardinal(tail.size() - 8);
  std::memcpy(tail.data(), &m, 4);
  std::memcpy(tail.data() + 8, &h, sizeof h);
  std::memcpy(tail.data() + 8 + sizeof h, &t, sizeof t);
  std::memcpy(tail.data() + 8 + sizeof h + sizeof t, name.data(), 4);
  ASSERT_TRUE(rec.pushEvent(4, 72, tail.data(), Cardinal(tail.size())));
  const std::string path = tempPath("textpaste.zv6");
  ASSERT_TRUE(saveEventFile(path, rec, false, true, -1, -1));
  ReplayDoc replay;
  ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
  EXPECT_EQ(playToEnd(*replay.paper), epsEnd);
  TPaper& d = *replay.paper;
  ASSERT_EQ(d.getLayerCount(), 2);
  const CLayerData* ld = d.getLayer(1);
  EXPECT_EQ(ld->LayerType(), ltText);
  ASSERT_TRUE(ld->textList() != nullptr);
  EXPECT_EQ(ld->textList()->getText(), u"ab");
  EXPECT_EQ(ld->Caption(), "ab");
  std::filesystem::remove(path);
}

TEST(EventLayerPackets, TextLayerStatusAddsATextLayer) {
  LayerPlay p(2);
  ASSERT_EQ(p.start, ersOK);
  StreamBuilder b;
  b.pkt(0, 35, Word(2), Integer(32), Integer(24), Byte(LM_STD), Byte(255), Word(1));
  b.pkt(4, 17, SEvLayerAttr{2, Byte(LM_STD), 120, 1});
  ASSERT_EQ(p.play(b), epsContinue);
  ASSERT_EQ(p.paper().getLayerCount(), 3);
  EXPECT_EQ(p.paper().getLayer(2)->LayerType(), ltText);
  EXPECT_EQ(p.paper().getLayer(2)->Opacity(), 120);
  // A blend mode out of range adds nothing.
  StreamBuilder bad;
  bad.pkt(0, 35, Word(3), Integer(32), Integer(24), Byte(23), Byte(255), Word(1));
  EXPECT_EQ(p.play(bad), epsError);
  EXPECT_EQ(p.paper().getLayerCount(), 3);
}

}  // namespace
}  // namespace vg::test

namespace vg::test {
namespace {

// Three layers with a dot each, a linked mask on layer 1 and the selection 0 over the top-left
// 16 x 16, all made outside the recording.
void areaMoveSetUp(TPaper& p) {
  for (Integer i = 0; i < 3; ++i) {
    CLayerData* ld = p.getLayer(i);
    for (Integer y = 2 + i; y < 5 + i; ++y)
      for (Integer x = 2 + i; x < 5 + i; ++x)
        ld->Image()->setPixel(x, y, 0xFF203040u + Cardinal(i));
    ld->updateMipmapCaches(false);
  }
  CLayerData* m = p.getLayer(1);
  ASSERT_TRUE(m->CreateLayerMask(32, 24, 0u));
  m->setMaskViewPos({0, 0});
  for (Integer y = 3; y < 6; ++y)
    for (Integer x = 3; x < 6; ++x) m->LayerMask()->setPixel(x, y, 200);
  m->UpdateMaskMipmapCaches();
  CMaskMngr* mm = p.__getMaskMngr();
  ASSERT_EQ(mm->insertMask(0, std::make_unique<CMaskData>(0)), 0);
  mm->setCurIndex(0);
  CMaskData* sel = mm->getMask(0);
  ASSERT_TRUE(sel->createMask(32, 24));
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 16; ++x) sel->Image()->setPixel(x, y, 255);
  sel->updateMipmap();
}

// Every layer's placement, pixels and mask, and the selection's place, as text.
std::string areaMoveState(TPaper& p) {
  std::string s;
  for (Integer i = 0; i < p.getLayerCount(); ++i) {
    const CLayerData* ld = p.getLayer(i);
    const TPoint v = ld->ViewPos();
    s += "L" + std::to_string(i) + " " + std::to_string(v.x) + "," + std::to_string(v.y) + " " +
         std::to_string(ld->Image()->Width()) + "x" + std::to_string(ld->Image()->Height()) + ":";
    for (Integer y = -8; y < 32; ++y)
      for (Integer x = -8; x < 40; ++x)
        s += std::to_string(ld->Image()->getColor2(x + v.x, y + v.y)) + ",";
    if (ld->HasLayerMask()) {
      const TPoint mv = ld->MaskViewPos();
      s += " mask " + std::to_string(mv.x) + "," + std::to_string(mv.y) + ":";
      for (Integer y = -8; y < 32; ++y)
        for (Integer x = -8; x < 40; ++x)
          s += std::to_string(ld->LayerMask()->pixelGet2(x + mv.x, y + mv.y, 999)) + ",";
    }
    s += "\n";
  }
  const TPoint sv = p.__getMaskMngr()->getMask(0)->viewPos();
  return s + "sel " + std::to_string(sv.x) + "," + std::to_string(sv.y);
}

TEST(EventLayerPackets, SelectedAreaMovesReplayAsTheyRan) {
  ScopedHooks mover([](platform::Hooks& h) { h.createSelectMove = &makePlainSelectMove; });
  using Targets = TPaper::TMoveTargets;
  struct Case {
    const char* name;
    std::function<bool(TPaper&)> live;
    StreamBuilder packet;
  };
  const auto listed = [](Byte code, Integer x, Integer y, bool flag,
                         const std::vector<Byte>& entries) {
    StreamBuilder b;
    const Word n = Word(entries.size() / (code == 151 ? 4 : 2));
    b.pkt(4, code, Word(0), Word(0), x, y, n, Cardinal(flag ? 1 : 0), Cardinal(0));
    b.raw(entries.data(), entries.size());
    return b;
  };
  const std::vector<Case> cases = {
      {"both",
       [](TPaper& p) {
         return p.EventMultipleLayersMoveSelectedArea(
             p.FlowImage(), Targets{{0, mtLayerImage}, {1, mtBoth}}, 0, 5, 2, false, false);
       },
       listed(151, 5, 2, false, {0, 0, 0, 0, 1, 0, 2, 0})},
      {"mask left of the paper",
       [](TPaper& p) {
         return p.EventMultipleLayersMoveSelectedArea(p.FlowImage(), Targets{{1, mtLayerMask}}, 0,
                                                      -6, 0, true, false);
       },
       listed(151, -6, 0, true, {1, 0, 1, 0})},
      {"older list",
       [](TPaper& p) {
         return p.EventMultipleLayersMoveSelectedArea(p.FlowImage(), std::vector<Integer>{0, 1}, 0,
                                                      3, 1, false, false);
       },
       listed(130, 3, 1, false, {0, 0, 1, 0})},
      {"one layer",
       [](TPaper& p) { return p.eventLayerMoveSelectArea(p.FlowImage(), 1, 0, 4, 4, true, false); },
       StreamBuilder{}.pkt(4, 96, Word(1), Word(0), Integer(4), Integer(4), Cardinal(1),
                           Cardinal(0))},
  };
  for (const Case& c : cases) {
    LayerPlay live(3), replay(3);
    ASSERT_EQ(replay.start, ersOK);
    areaMoveSetUp(live.paper());
    areaMoveSetUp(replay.paper());
    const std::string before = areaMoveState(live.paper());
    ASSERT_TRUE(c.live(live.paper())) << c.name;
    ASSERT_EQ(replay.play(c.packet), epsContinue) << c.name;
    EXPECT_NE(areaMoveState(live.paper()), before) << c.name;
    EXPECT_EQ(areaMoveState(replay.paper()), areaMoveState(live.paper())) << c.name;
  }
  // Refused before anything changes: a listed index naming no layer, a target out of range, a
  // list cut short, a mask index past the list, a move past the largest side.
  LayerPlay p(3);
  ASSERT_EQ(p.start, ersOK);
  areaMoveSetUp(p.paper());
  const std::string before = areaMoveState(p.paper());
  EXPECT_EQ(p.play(listed(151, 1, 0, false, {9, 0, 0, 0})), epsError);
  LayerPlay q(3);
  areaMoveSetUp(q.paper());
  EXPECT_EQ(q.play(listed(151, 1, 0, false, {1, 0, 3, 0})), epsError);
  LayerPlay r(3);
  areaMoveSetUp(r.paper());
  EXPECT_EQ(r.play(StreamBuilder{}.pkt(4, 96, Word(1), Word(5), Integer(4), Integer(4), Cardinal(0),
                                       Cardinal(0))),
            epsError);
  LayerPlay t(3);
  areaMoveSetUp(t.paper());
  EXPECT_EQ(t.play(listed(130, 2147483647, 0, false, {0, 0})), epsError);
  EXPECT_EQ(areaMoveState(t.paper()), before);
  EXPECT_EQ(areaMoveState(r.paper()), before);
}

}  // namespace
}  // namespace vg::test
