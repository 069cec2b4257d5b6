// Fills, selections and channel results recorded live, saved as an event file and replayed
// into a fresh document: after every recorded event the replayed document equals the live one
// (layers, saved selections with their positions, the active selection, merged level 0).
// Hand-made packets check the version rule of the ellipses and the refusal of damaged ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/channel.h"
#include "document/colorMask.h"
#include "document/filterRecords.h"
#include "eventFixtures.h"
#include "eventReplayFixture.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

namespace vg::test {
namespace {

// What a replay must give back.
struct SelReplayState {
  // Pixels are kept as a hash, which is enough to tell two images apart in a test and keeps a
  // snapshot per step small.
  struct Sel {
    std::uint64_t pixels;
    TPoint view;
    std::u16string caption;
    bool operator==(const Sel&) const = default;
  };
  // One value per layer that mixes the hash of the image with that of the layer mask, so a
  // difference in either shows up as "layers".
  std::vector<std::uint64_t> layers;
  std::vector<TPoint> views;
  std::vector<Sel> selections;
  Integer activeLayer, activeSel;
  bool visible, enabled;
  std::vector<Cardinal> merged;

  // Takes everything from the paper at once, so the snapshot stays as it was when later steps
  // change the document.
  explicit SelReplayState(TPaper& p)
      : activeLayer(p.ActiveLayer()),
        activeSel(p.getActiveMaskIndex()),
        visible(p.isMaskVisible()),
        enabled(p.isMaskEnable()),
        merged(mergedPixels(p)) {
    for (Integer i = 0; i < p.getLayerCount(); ++i) {
      const CLayerData* ld = p.getLayer(i);
      // A layer without a mask passes null to the hash, so gaining or losing a mask can change the
      // value as well.
      layers.push_back(
          replayHashMix(replayImageHash(ld->Image()),
                        replayImageHash(ld->HasLayerMask() ? ld->LayerMask() : nullptr)));
      views.push_back(ld->ViewPos());
    }
    const CMaskMngr* mm = p.__getMaskMngr();
    for (Integer i = 0; i < mm->getMaskCount(); ++i) {
      const CMaskData* md = mm->getMask(i);
      selections.push_back({replayImageHash(md->Image()), md->viewPos(), md->Caption()});
    }
  }
  bool operator==(const SelReplayState&) const = default;
  // Names the first difference, from the layers to the merged picture. The merged pixels come last
  // because a changed layer usually changes them too, and the message should point to the cause.
  // Equal states give an empty string.
  std::string diff(const SelReplayState& o) const {
    if (layers != o.layers) return "layers";
    if (views != o.views) return "layer positions";
    if (selections.size() != o.selections.size())
      return "selection count " + std::to_string(selections.size()) + " vs " +
             std::to_string(o.selections.size());
    // The sizes are equal at this point, so the index is valid in both lists.
    for (std::size_t i = 0; i < selections.size(); ++i)
      if (!(selections[i] == o.selections[i])) return "selection " + std::to_string(i);
    if (activeSel != o.activeSel || activeLayer != o.activeLayer) return "active entries";
    if (visible != o.visible || enabled != o.enabled) return "selection flags";
    if (merged != o.merged) return "merged level 0";
    return "";
  }
};

// Runs the steps live, replays the recording and compares the two after every step.
void selRecordAndReplay(const std::vector<RecordedStep>& steps, Integer w = 48, Integer h = 40) {
  recordAndReplaySteps<SelReplayState>(
      steps, w, h, "select.zv6",
      [](const SelReplayState& a, const SelReplayState& b) { return a.diff(b); },
      [](ReplayDoc& live) {
        // Gives the live paper a brush, a colour and full opacity before the first step, so that
        // the draw steps leave visible paint for the fills and wands to work on.
        live.brush(brushOf(0, 7));
        live.stroke.SetDrawColor(0xFF2080C0u);
        live.stroke.setOpaque(1.0f);
      },
      true);
}

TFlowImage* selFlow(ReplayDoc& d) { return d.paper->FlowImage(); }

// The layer is activated first so that the stroke lands on it. The drawing reports no result here,
// so the step counts as done.
bool selDraw(ReplayDoc& d, Integer layer, Single x, Single y) {
  d.paper->EventLayerActive(selFlow(d), layer, emLayerImage);
  d.draw(x, y, 14);
  return true;
}

// The steps build on each other: the drawing gives the later fills something to meet, and the
// selection made halfway limits the fills after it until "deselect" removes it.
TEST(EventSelectReplay, FillsReplayStepByStep) {
  static const TPointF poly[4] = {{3, 3}, {30, 6}, {25, 30}, {5, 22}};
  selRecordAndReplay({
      {"draw", [](ReplayDoc& d) { return selDraw(d, 0, 6, 6); }},
      {"rectangle",
       [](ReplayDoc& d) {
         // The fractional right edge, 20.5, makes the replay prove that coordinates are stored as
         // floats and not as whole pixels.
         return d.paper->eventFillRect(selFlow(d), 0, {4, 4}, {20.5f, 14}, true, true);
       }},
      {"ellipse",
       [](ReplayDoc& d) {
         // The 1 picks the newer of the two ellipse generations.
         return d.paper->eventFillEllipse(selFlow(d), 0, 1, {10, 8}, {40, 30}, true, false, true);
       }},
      {"polygon",
       [](ReplayDoc& d) {
         return d.paper->eventFillPolygon(selFlow(d), 0, poly, 4, true, false, true);
       }},
      {"select",
       [](ReplayDoc& d) {
         return d.paper->eventSelectRect(selFlow(d), 0, {2, 2}, {30, 20}, matNew, true);
       }},
      {"fill all",
       [](ReplayDoc& d) { return d.paper->eventFillAll(selFlow(d), 0, 0xFF00FF00u, true, true); }},
      {"flood fill",
       [](ReplayDoc& d) {
         // Inside the selection made two steps earlier, which spans x 2 to 30 and y 2 to 20.
         TPoint click{25, 18};
         return d.paper->eventFloodFill(selFlow(d), 0, click, false, false, true, 0, 30);
       }},
      {"deselect", [](ReplayDoc& d) { return d.paper->eventSelectDelete(selFlow(d), 0, true); }},
      {"flood erase",
       [](ReplayDoc& d) {
         TPoint click{12, 10};
         return d.paper->eventFloodFill(selFlow(d), 0, click, true, true, true, 0, 20);
       }},
      {"older seed fill",
       [](ReplayDoc& d) {
         TPoint click{44, 2};
         return d.paper->eventSeedFill(selFlow(d), 0, click, true, false, true);
       }},
      {"clear with mask",
       [](ReplayDoc& d) {
         // The clearing needs the ellipse as its mask, so it runs only if the selection succeeded.
         return d.paper->eventSelectEllipse(selFlow(d), 0, 1, {0, 0}, {20, 20}, matNew, true,
                                            true) &&
                d.paper->eventLayerDeleteWithMask(0, 0, true, true);
       }},
  });
}

TEST(EventSelectReplay, SelectionsReplayStepByStep) {
  static const TPointF poly[3] = {{1, 1}, {40, 10}, {10, 35}};
  // A step reports success by returning true. The calls that hide or disable the selection return
  // false in that case, which is why their steps negate the result. The list steps, such as "move
  // in list" with 0 and 1, rely on the selections that "duplicate" and "insert" have added before.
  selRecordAndReplay({
      {"draw", [](ReplayDoc& d) { return selDraw(d, 0, 6, 6); }},
      {"rectangle",
       [](ReplayDoc& d) {
         return d.paper->eventSelectRect(selFlow(d), 0, {4, 4}, {20, 14}, matNew, true);
       }},
      {"ellipse add",
       [](ReplayDoc& d) {
         return d.paper->eventSelectEllipse(selFlow(d), 0, 1, {10, 8}, {40, 30}, matAdd, true,
                                            true);
       }},
      {"polygon subtract",
       [](ReplayDoc& d) {
         return d.paper->eventSelectPolygon(selFlow(d), 0, poly, 3, matSub, true, true);
       }},
      {"invert", [](ReplayDoc& d) { return d.paper->eventSelectInvert(selFlow(d), 0, true); }},
      {"grow",
       [](ReplayDoc& d) { return d.paper->eventSelectInflate(selFlow(d), 0, -1, true, true); }},
      {"shrink, second",
       [](ReplayDoc& d) { return d.paper->eventSelectInflate2(selFlow(d), 0, -1, false, true); }},
      {"expand",
       [](ReplayDoc& d) {
         // The index is asked for when the step runs, because the duplicate, insert and move steps
         // change which entry is active.
         return d.paper->eventSelectExpand(d.paper->getActiveMaskIndex(), 3, 1, true);
       }},
      {"contract",
       [](ReplayDoc& d) {
         return d.paper->eventSelectContract(d.paper->getActiveMaskIndex(), 2, 0, true);
       }},
      {"duplicate",
       [](ReplayDoc& d) {
         return d.paper->eventSelectDuplicate(selFlow(d), 0, d.paper->getActiveMaskIndex(), true);
       }},
      {"name",
       [](ReplayDoc& d) {
         return d.paper->eventSelectName(selFlow(d), 0, d.paper->getActiveMaskIndex(), u"選択",
                                         true);
       }},
      {"insert", [](ReplayDoc& d) { return d.paper->eventSelectInsert(selFlow(d), 0, 0, true); }},
      {"select all", [](ReplayDoc& d) { return d.paper->eventSelectAll(selFlow(d), 0, true); }},
      {"activate",
       [](ReplayDoc& d) { return d.paper->eventSelectActivate(selFlow(d), 0, 1, true); }},
      {"offset",
       [](ReplayDoc& d) {
         // A negative offset in one direction checks that the sign survives the packet.
         return d.paper->eventMoveActiveMask({3, -2}, true);
       }},
      {"move in list",
       [](ReplayDoc& d) { return d.paper->eventSelectMove(selFlow(d), 0, 0, 1, true); }},
      {"bind",
       [](ReplayDoc& d) { return d.paper->eventSelectBind(selFlow(d), 0, 0, 1, matAnd, true); }},
      {"hide ants", [](ReplayDoc& d) { return !d.paper->eventMaskVisible(false, true); }},
      {"disable", [](ReplayDoc& d) { return !d.paper->eventMaskEnable(false, true); }},
      {"enable", [](ReplayDoc& d) { return d.paper->eventMaskEnable(true, true); }},
      {"wand",
       [](ReplayDoc& d) {
         TPoint click{44, 36};
         return d.paper->eventMagicWand2(selFlow(d), 0, click, matNew, true, true, 0, 40);
       }},
      {"older wand",
       [](ReplayDoc& d) {
         TPoint click{2, 38};
         return d.paper->eventMagicWand(selFlow(d), 0, click, matAdd, false, true);
       }},
      {"from layer",
       [](ReplayDoc& d) {
         return d.paper->eventSelectFromLayer(selFlow(d), 0, -1, mlcMask, matNew, true);
       }},
      {"split",
       [](ReplayDoc& d) {
         return d.paper->eventSelectSplitLayer(selFlow(d), 0, -1, 1, true, true);
       }},
      {"copy alpha",
       [](ReplayDoc& d) {
         return d.paper->eventSelectCopyLayerAlphaChannel(selFlow(d), 1, -1, true);
       }},
      {"paste",
       [](ReplayDoc& d) {
         // The coverage fills only x 3 to 11 and y 2 to 8, so the used box differs from the
         // channel and its offset has to be kept along with the position {5, 6}. The values run
         // from 20 x 3 + 2 = 62 to 20 x 11 + 8 = 228, so none is zero or wraps.
         TChannel ch(12, 9);
         for (Integer y = 2; y < 9; ++y)
           for (Integer x = 3; x < 12; ++x) *ch.at(x, y) = Byte(20 * x + y);
         return d.paper->eventPasteMask(1, &ch, {5, 6}, u"pasted", true);
       }},
      {"layer mask",
       [](ReplayDoc& d) {
         // The selection is turned into a layer mask and then read back from it; the second call
         // has a mask to read only if the first one succeeded.
         return d.paper->EventLayerMaskCreateFromSelection(0, d.paper->getActiveMaskIndex(),
                                                           lmReveal, true) &&
                d.paper->eventSelectFromLayerMask(0, -1, matNew, true);
       }},
      {"remove",
       [](ReplayDoc& d) {
         return d.paper->eventSelectRemove(selFlow(d), 0, d.paper->getActiveMaskIndex(), true);
       }},
  });
}

TEST(EventSelectReplay, ColourRangeReplaysFromItsStoredChannel) {
  // The same colour twice, with different signs and ranges: 60 with sign 1, 8 with sign 0. The
  // array is static so that the lambdas can use it without a capture.
  static const SPicCol picks[2] = {{sBGRA::fromWord(0xFF2080C0u), 1, 60, 0},
                                   {sBGRA::fromWord(0xFF2080C0u), 0, 8, 0}};
  selRecordAndReplay({
      {"draw", [](ReplayDoc& d) { return selDraw(d, 0, 6, 6); }},
      {"colour range",
       [](ReplayDoc& d) {
         SColorMask cm{};
         cm.cnt = 2;
         // Counted before the call, as the whole selection must add exactly one undo entry, for
         // instance from 1 to 2.
         const Integer undo = d.paper->getUndoMngr()->getUndoCnt();
         return makeColorRangeSelection(*d.paper, selFlow(d), 0, -1, cm, picks, 2, true) &&
                d.paper->getUndoMngr()->getUndoCnt() == undo + 1;
       }},
      {"rectangle",
       [](ReplayDoc& d) {
         // Leaves an active selection behind, which the next colour range has to stay within.
         return d.paper->eventSelectRect(selFlow(d), 0, {4, 4}, {30, 24}, matNew, true);
       }},
      {"colour range of the view within it",
       [](ReplayDoc& d) {
         SColorMask cm{};
         cm.cnt = 1;
         // Takes the colours from the view. With cnt at 1, only the first of the two picks is
         // handed over.
         cm.isVRAM = 1;
         return makeColorRangeSelection(*d.paper, selFlow(d), 0, -1, cm, picks, 1, true);
       }},
  });
}

// ---- hand-made packets ----

// A 32 x 24 paper made by a stream recorded by version major.minor (major < 0: a stream
// without an application status), its player started and painting with its own stroke.
CEventPlayer* selStartPaper(ReplayDoc& replay, int major, int minor) {
  // Two ways to begin: creation writes a stream that carries the version, while the other branch
  // writes the bare creation packet so that the player finds no version at all.
  StreamBuilder b;
  if (major >= 0) {
    b.creation(Word(major), Word(minor));
  } else {
    // The creation's packet alone.
    const Byte flags[2] = {255, 255};
    const Word ruler = 1;
    const Cardinal zero = 0;
    // Width and height appear twice and are followed by 72; the flags, the ruler version and a
    // zero complete the payload, 28 bytes in all.
    b.pkt(2, 8, Integer(32), Integer(24), Integer(32), Integer(24), Integer(72));
    b.raw(flags, 2).raw(&ruler, 2).raw(&zero, 4);
  }
  CEventPlayer* p = loadStream(replay, b.bytes, 2);
  // Null tells the caller that loading or starting failed, so the callers check it before they use
  // the player.
  if (p == nullptr || p->startPlaying() != ersOK) return nullptr;
  // The paper gets a plain pointer to the player's stroke, so the player has to outlive any
  // painting on this paper.
  replay.paper->setActiveStroke(p->playStroke.get());
  p->playStroke->SetDrawColor(0xFF000000u);
  p->playStroke->setOpaque(1.0f);
  return p;
}

TEST(EventSelectReplay, OlderEllipseChoosesItsGenerationByTheRecordedVersion) {
  EventHooks hooks;
  // An ellipse the layer clips: there the two generations differ.
  const TPointF p0{-9.3f, -6.6f}, p1{27.7f, 19.4f};
  // The reference pictures, one per generation, painted by direct calls without recording.
  std::vector<Cardinal> direct[2];
  for (Integer v = 0; v < 2; ++v) {
    // A new document for each generation, so that the second ellipse is not painted over the
    // first.
    ReplayDoc ref;
    ASSERT_NE(selStartPaper(ref, 6, 711), nullptr);
    ASSERT_TRUE(ref.paper->eventFillEllipse(selFlow(ref), 0, v, p0, p1, true, false, false));
    direct[v] = layerPixels(*ref.paper, 0);
  }
  // Without this check the comparisons below could pass with the wrong generation chosen.
  ASSERT_NE(direct[0], direct[1]) << "the two generations must differ for this ellipse";
  struct Case {
    int major, minor;
    Integer version;
  };
  // The border lies between 3.5, which still uses generation 0, and 3.6, which uses 1. A stream
  // without a version counts as old.
  for (const Case c : {Case{3, 5, 0}, Case{3, 6, 1}, Case{6, 711, 1}, Case{-1, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    ReplayDoc replay;
    CEventPlayer* p = selStartPaper(replay, c.major, c.minor);
    ASSERT_NE(p, nullptr);
    StreamBuilder pk;
    // Built by hand because the packet has no field for the generation; the player has to derive
    // it from the version of the stream.
    pk.pkt(6, 3, Word(0), Cardinal(0), p0, p1);
    p->writeDataEx(pk.bytes.data(), Cardinal(pk.bytes.size()));
    ASSERT_EQ(int(playEventStep(*replay.paper)), int(epsContinue));
    EXPECT_EQ(layerPixels(*replay.paper, 0), direct[c.version]);
  }
}

// A 32 x 24 paper made by the stream's first event, then one more packet played as a step.
eEvPlayStat selPlayOne(const std::vector<Byte>& packet, ReplayDoc& replay) {
  // Returns the result of the second event alone. The creation is played by startPlaying, and the
  // packet is appended afterwards.
  StreamBuilder b;
  b.creation();
  CEventPlayer* p = loadStream(replay, b.bytes, 2);
  // A failed start gives epsEnd, which is neither of the values the callers expect, so a broken
  // setup cannot pass for a refused packet.
  if (p == nullptr || p->startPlaying() != ersOK) return epsEnd;
  replay.paper->setActiveStroke(p->playStroke.get());
  p->writeDataEx(packet.data(), Cardinal(packet.size()));
  return playEventStep(*replay.paper);
}

std::vector<Byte> selAlphaPacket(Byte code, const sBox& box, Cardinal raw, Cardinal packedDelta,
                                 Cardinal dataDelta) {
  // A 2 x 2 full coverage, packed by the recorder's own codec.
  TChannel ch(2, 2);
  ch.PixelFill(255);
  // The real recorder writes the packet, and only the fields under test are overwritten
  // afterwards, so the other bytes stay as the recorder made them.
  RecorderFixture f;
  const sSize size{32, 24};
  EXPECT_TRUE(f.rec.pushEventAlpha(0, 0, size, nullptr, ch, matNew, 0, 0, 0, code));
  // Status packets come first in a new recorder; the channel packet is the last.
  auto ps = f.since(0);
  std::vector<Byte> payload = ps.back().payload;
  sBox b = box;
  std::memcpy(payload.data() + 26, &b, sizeof b);
  Cardinal v;
  std::memcpy(&v, payload.data() + 42, 4);
  // The deltas are unsigned, and a reduction is given as a wrapped value: adding Cardinal(-4)
  // takes 4 away.
  v += dataDelta;
  std::memcpy(payload.data() + 42, &v, 4);
  // The raw size is replaced outright, not shifted, so a case can name one that disagrees with its
  // box.
  std::memcpy(payload.data() + 46, &raw, 4);
  std::memcpy(&v, payload.data() + 50, 4);
  v += packedDelta;
  std::memcpy(payload.data() + 50, &v, 4);
  Cardinal dataLen;
  std::memcpy(&dataLen, payload.data() + 42, 4);
  // Cuts or extends the payload to the length it now claims, so that this field and the real size
  // agree.
  payload.resize(54 + std::size_t(dataLen), 0);
  // The payload comes without its header, so the two bytes for group and code go in front.
  std::vector<Byte> out(2 + payload.size());
  out[0] = 13;
  out[1] = code;
  std::copy(payload.begin(), payload.end(), out.begin() + 2);
  return out;
}

TEST(EventSelectReplay, DamagedCoverageIsRefused) {
  EventHooks hooks;
  {
    // The undamaged packet has to play, or the refusals below would prove nothing about the
    // damage.
    ReplayDoc ok;
    EXPECT_EQ(int(selPlayOne(selAlphaPacket(0, {1, 1, 2, 2}, 4, 0, 0), ok)), int(epsContinue));
  }
  struct Case {
    const char* name;
    sBox box;
    Cardinal raw;
    Cardinal packedDelta, dataDelta;
  };
  // Some of these get past a plain comparison of area and raw size: -2 x -2 is 4, a width of 0
  // gives 0, and 0x10000 x 0x10000 is 2^32, which wraps to 0 in 32 bits. So the sides themselves
  // have to be checked.
  const Case cases[] = {
      {"raw one short", {1, 1, 2, 2}, 3, 0, 0},
      {"raw one over", {1, 1, 2, 2}, 5, 0, 0},
      {"packed one over the data", {1, 1, 2, 2}, 4, 1, 0},
      {"packed cut short", {1, 1, 2, 2}, 4, Cardinal(-4), 0},
      {"zero-wide box", {1, 1, 0, 5}, 0, 0, 0},
      {"negative box", {1, 1, -2, -2}, 4, 0, 0},
      {"huge box", {0, 0, 0x10000, 0x10000}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document per case, since a player that has met an error should not take part in the
    // next one.
    ReplayDoc replay;
    EXPECT_EQ(selPlayOne(selAlphaPacket(0, c.box, c.raw, c.packedDelta, c.dataDelta), replay),
              epsError);
  }
}

TEST(EventSelectReplay, ColourRangeSettingsAreChecked) {
  EventHooks hooks;
  // cnt 3 with 28 bytes (room for one colour): refused.
  {
    std::vector<Byte> pk{0, 136};
    // 20 bytes of settings and 8 for one colour; a count of 3 would need 20 + 3 x 8 = 44.
    const Cardinal n = 28;
    pk.insert(pk.end(), reinterpret_cast<const Byte*>(&n), reinterpret_cast<const Byte*>(&n) + 4);
    SColorMask cm{};
    cm.cnt = 3;
    pk.insert(pk.end(), reinterpret_cast<const Byte*>(&cm),
              reinterpret_cast<const Byte*>(&cm) + sizeof cm);
    pk.resize(pk.size() + 8, 0);
    // A valid channel packet follows, so the settings are the only reason left for the refusal.
    const auto alpha = selAlphaPacket(32, {0, 0, 2, 2}, 4, 0, 0);
    pk.insert(pk.end(), alpha.begin(), alpha.end());
    ReplayDoc replay;
    EXPECT_EQ(selPlayOne(pk, replay), epsError);
  }
  // A colour range without its settings.
  {
    ReplayDoc replay;
    // Code 32 depends on the settings packet 0/136 before it; the same channel bytes play under
    // code 0.
    EXPECT_EQ(selPlayOne(selAlphaPacket(32, {0, 0, 2, 2}, 4, 0, 0), replay), epsError);
  }
}

// A lowered side limit (the fuzz target's small document) holds for a grown selection too: a
// grow whose image would pass it is skipped, one that reaches it exactly plays.
TEST(EventSelectReplay, LoweredSideLimitHoldsForAGrownSelection) {
  EventHooks hooks;
  constexpr Integer kLimit = 64;
  for (const Integer extra : {0, 1, 12000}) {
    SCOPED_TRACE(extra);
    ReplayDoc replay;
    StreamBuilder b;
    b.creation();
    CEventPlayer* p = loadStream(replay, b.bytes, 2);
    ASSERT_TRUE(p != nullptr && p->startPlaying() == ersOK);
    // Set after the start, so the creation is played under the normal limit and only the packets
    // that follow meet the lowered one.
    p->sideLimit = kLimit;
    StreamBuilder rect;
    rect.pkt(10, 16, Word(0), Word(0), Byte(matNew), Byte(0), TPointF{2, 3}, TPointF{18, 12});
    p->writeDataEx(rect.bytes.data(), Cardinal(rect.bytes.size()));
    ASSERT_EQ(int(playEventStep(*replay.paper)), int(epsContinue));
    const CMaskData* before = replay.paper->getActiveMaskData();
    ASSERT_TRUE(maskHasImage(before));
    sRect used{};
    ASSERT_TRUE(before->Image()->findRect(&used));
    // The width must be the longer side, because the formula for n below is made from it and the
    // height must not reach the limit first.
    ASSERT_LT(rectH(used), rectW(used));
    // The largest growth that fits, plus extra. A used width of 16 gives (64 - 16) / 2 = 24, and
    // 16 + 2 x 24 = 64 is just allowed, while 25 would give 66.
    const Integer n = (kLimit - rectW(used)) / 2 + extra;
    // Read before the grow is played, as the grow may change the image that before points to.
    const Integer widthBefore = before->Image()->Width();
    StreamBuilder grow;
    grow.pkt(10, 25, Word(0), Word(0), Word(n), Word(0), Integer(0));
    p->writeDataEx(grow.bytes.data(), Cardinal(grow.bytes.size()));
    // A grow that is too large is no error: the step still reports success and the selection keeps
    // its width.
    ASSERT_EQ(int(playEventStep(*replay.paper)), int(epsContinue));
    const CMaskData* after = replay.paper->getActiveMaskData();
    EXPECT_EQ(after->Image()->Width(), extra == 0 ? rectW(used) + 2 * n : widthBefore);
  }
}

TEST(EventSelectReplay, PointCountsBeyondThePacketAreRefused) {
  EventHooks hooks;
  // n = 0x7FFF polygon points in a packet that holds 30 bytes.
  std::vector<Byte> pk{10, 28, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F, 1, 0};
  // Of the 30 payload bytes 10 are the head, which leaves 20 for points, enough for two of them.
  // The announced 32767 points would need 262136 bytes.
  pk.resize(2 + 30, 0);
  ReplayDoc replay;
  EXPECT_EQ(selPlayOne(pk, replay), epsError);
}

// The colour-range commit as a stand-in: keeps the coverage it is handed.
struct KeepColourRange final : IReplayOperations {
  std::vector<Byte> coverage;
  // Stays at -1 until the commit is called, so a replay that skips it is noticed.
  Integer picked = -1;
  bool applyColorRangeMask(TPaper&, TChannel& alpha, Integer, Integer, const SColorMask& cm,
                           const SPicCol*) override {
    picked = cm.cnt;
    // Copies row by row through at, so it needs no assumption about how the rows lie in memory.
    for (Integer y = 0; y < alpha.Height(); ++y)
      coverage.insert(coverage.end(), alpha.at(0, y), alpha.at(0, y) + alpha.Width());
    return true;
  }
};

TEST(EventSelectReplay, LargeColourRangeRecordsAndReplaysWhole) {
  EventHooks hooks;
  constexpr Integer kSide = 1024;
  TChannel noise(kSide, kSide);
  // A fixed seed gives the same noise on each run, and noise hardly compresses, so the packed mask
  // stays large.
  std::uint32_t s = 2463534242u;
  for (Integer y = 0; y < kSide; ++y)
    for (Integer x = 0; x < kSide; ++x) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      *noise.at(x, y) = Byte(s >> 24);
    }
  *noise.at(0, 0) = 1;  // the used box is the whole channel
  // The recorder is used without a live document here; its packets are taken out and fed to a
  // separate player below.
  RecorderFixture f;
  ASSERT_TRUE(f.rec.writeAllStatus());
  const Cardinal mark = f.rec.curLength;
  SColorMask cm{};
  cm.cnt = 1;
  SPicCol col{};
  col.range = 40;
  ASSERT_TRUE(f.rec.pushEventAlphaColorRange(0, 0, {kSide, kSide}, noise, matNew, cm, &col));
  std::vector<Byte> packets;
  for (const Packet& p : f.since(mark)) {
    if (p.hdr.group == 0 && p.hdr.code == 9) continue;
    // Only the channel packet has the data length at 42, so the size is checked for this group
    // alone.
    if (p.hdr.group == 13) {
      Cardinal dataLen;
      std::memcpy(&dataLen, p.payload.data() + 42, 4);
      EXPECT_GT(dataLen, 65536u) << "the mask is larger than a fixed 64 KiB buffer";
    }
    // Puts the stream form back together: group, code, payload. The settings packet stays ahead of
    // the channel packet that needs it.
    packets.push_back(p.hdr.group);
    packets.push_back(p.hdr.code);
    packets.insert(packets.end(), p.payload.begin(), p.payload.end());
  }
  auto ops = std::make_shared<KeepColourRange>();
  installReplayOperations(ops);
  ReplayDoc replay;
  StreamBuilder b;
  // The paper has the size that was passed to the recorder, 1024 on each side.
  b.creation(6, 711, kSide, kSide);
  CEventPlayer* p = loadStream(replay, b.bytes, 2);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->startPlaying(), ersOK);
  replay.paper->setActiveStroke(p->playStroke.get());
  p->writeDataEx(packets.data(), Cardinal(packets.size()));
  const eEvPlayStat st = playEventStep(*replay.paper);
  installReplayOperations(nullptr);
  ASSERT_EQ(int(st), int(epsContinue));
  EXPECT_EQ(ops->picked, 1);
  std::vector<Byte> want;
  for (Integer y = 0; y < kSide; ++y)
    want.insert(want.end(), noise.at(0, y), noise.at(0, y) + kSide);
  // Compared as a bool so that a failure does not print the megabyte of values on both sides.
  EXPECT_TRUE(ops->coverage == want) << "the replayed coverage equals the recorded one";
  EXPECT_TRUE(p->playColorRange.empty()) << "the settings are used once";
}

}  // namespace
}  // namespace vg::test
