// The layer packets (group 4): every writer's bytes, whether status goes first and whether the
// target is named again afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "core/exUtils.h"
#include "eventFixtures.h"
#include "events/eventRecorder.h"

namespace vg {
namespace {

using test::RecorderFixture;
using B = std::vector<Byte>;

const SEvLayerAttr kAttr{0x0102, 3, 200, 0x0010};  // dither on, visible off
const SEvLayerAttrEx kAttrEx{kAttr, 77, 1, 0xA1B2C3D4, 0, 0};

struct WriterCase {
  const char* name;
  std::function<bool(CEventRecorder&)> write;
  SEventHdr hdr;
  B payload;
  bool status;     // basic status written first
  bool retargets;  // the target status is due again afterwards
};

B le16(unsigned v) { return {Byte(v), Byte(v >> 8)}; }
B le32(Cardinal v) { return {Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)}; }
B cat(std::initializer_list<B> parts) {
  B out;
  for (const B& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
B zeros(std::size_t n) { return B(n, 0); }
B attrBytes(Byte mode, Byte opacity, Word flags) {
  return cat({le16(0x0102), {mode, opacity}, le16(flags)});
}

std::vector<WriterCase> writerCases() {
  const TPoint ofs{-3, 9};
  LDATA data{};
  data.all = 0x11223344;
  return {
      {"create",
       [](auto& r) { return r.pushEventLayerCreate(0, 5, 640, 480, 2, 128, true, false); },
       {4, 0},
       cat({le16(5), le32(640), le32(480), {2, 128}, le16(1)}),
       true,
       true},
      {"create fast",
       [](auto& r) { return r.pushEventLayerCreate(176, 1, 2, 3, 0, 255, false, true); },
       {4, 176},
       cat({le16(1), le32(2), le32(3), {0, 255}, le16(2)}),
       true,
       true},
      {"create named",
       [](auto& r) {
         return r.pushEventLayerCreateEx(14, 2, 10, 20, 4, 99, 0x00FF8040, u"Ab", true, true);
       },
       {4, 14},
       cat({le16(2),
            le32(10),
            le32(20),
            zeros(8),
            {4, 99},
            le16(3),
            le32(0x00FF8040),
            zeros(14),
            le16(6),
            {'A', 0, 'b', 0, 0, 0}}),
       true,
       true},
      {"create named fast, empty name",
       [](auto& r) { return r.pushEventLayerCreateEx(177, 0, 1, 1, 0, 0, 0, u"", false, false); },
       {4, 177},
       cat({le16(0), le32(1), le32(1), zeros(30), le16(2), zeros(2)}),
       true,
       true},
      {"mode",
       [](auto& r) { return r.pushEventLayerMode(kAttr, 9); },
       {4, 16},
       attrBytes(9, 200, 0x10),
       true,
       false},
      {"opacity",
       [](auto& r) { return r.pushEventLayerTrans(kAttr, 64); },
       {4, 17},
       attrBytes(3, 64, 0x10),
       true,
       false},
      {"visible",
       [](auto& r) { return r.pushEventLayerVisible(kAttr, true); },
       {4, 18},
       attrBytes(3, 200, 0x11),
       true,
       true},
      {"transparency lock",
       [](auto& r) { return r.pushEventLayerMaskProtected(kAttr, true); },
       {4, 20},
       attrBytes(3, 200, 0x12),
       true,
       false},
      {"clipping on",
       [](auto& r) { return r.pushEventLayerClipping(kAttr, true); },
       {4, 52},
       attrBytes(3, 200, 0x14),
       true,
       true},
      {"clipping off",
       [](auto& r) { return r.pushEventLayerClipping(kAttr, false); },
       {4, 53},
       attrBytes(3, 200, 0x10),
       true,
       true},
      {"dither",
       [](auto& r) { return r.pushEventLayerDither(kAttrEx, false, 5, 0x01020304); },
       {4, 21},
       cat({attrBytes(3, 200, 0), {5, 1}, le32(0x01020304), zeros(6)}),
       true,
       false},
      {"rasterize text",
       [](auto& r) { return r.pushEventLayerRasterizeText(kAttrEx); },
       {4, 70},
       cat({attrBytes(3, 200, 0x10), {77, 1}, le32(0xA1B2C3D4), zeros(6)}),
       true,
       false},
      {"delete",
       [](auto& r) { return r.pushEventLayerCmd(4, 4, 1); },
       {4, 1},
       cat({le16(4), le16(4)}),
       true,
       true},
      {"clear",
       [](auto& r) { return r.pushEventLayerCmd(4, 4, 2); },
       {4, 2},
       cat({le16(4), le16(4)}),
       true,
       false},
      {"order",
       [](auto& r) { return r.pushEventLayerCmd(1, 3, 4); },
       {4, 4},
       cat({le16(1), le16(3)}),
       true,
       true},
      {"clear with mask",
       [](auto& r) { return r.pushEventLayerCmd(7, 7, 143); },
       {4, 143},
       cat({le16(7), le16(7)}),
       true,
       false},
      {"rotate",
       [](auto& r) { return r.pushEventLayerCmdEx(2, 2, 0x40490FDB, 1, 38); },
       {4, 38},
       cat({le16(2), le16(2), le32(0x40490FDB), le32(1)}),
       true,
       false},
      {"merge below",
       [](auto& r) { return r.pushEventLayerCmdEx(3, 2, 0, 0, 85); },
       {4, 85},
       cat({le16(3), le16(2), zeros(8)}),
       true,
       true},
      {"layers opacity",
       [data](auto& r) {
         return r.pushEventLayersCmd(116, 1, {1, 2, 0x1234}, data);
       },
       {4, 116},
       cat({le16(1), le16(3), le32(0x11223344), zeros(4), le16(1), le16(2), le16(0x1234)}),
       true,
       false},
      {"move",
       [](auto& r) { return r.pushEventLayerMove(2, -1, 7); },
       {4, 6},
       cat({le16(2), zeros(2), le32(Cardinal(-1)), le32(7)}),
       true,
       false},
      {"move ex",
       [](auto& r) { return r.pushEventLayerMoveEx(2, 1, 5, 6, 3); },
       {4, 7},
       cat({le16(2), {1, 3}, le32(5), le32(6)}),
       true,
       false},
      {"move to",
       [](auto& r) { return r.pushEventLayerMoveEx2(2, 5, 6, true); },
       {4, 73},
       cat({le16(2), {1, 0}, le32(5), le32(6)}),
       true,
       false},
      {"select move",
       [ofs](auto& r) { return r.pushEventLayerSelectMove(1, 2, ofs); },
       {4, 12},
       cat({le16(1), le16(2), le32(Cardinal(-3)), le32(9), zeros(8)}),
       true,
       false},
      {"select move ex",
       [ofs](auto& r) { return r.pushEventLayerSelectMoveEx(1, 2, 0x0305, ofs); },
       {4, 13},
       cat({le16(1), le16(2), le32(Cardinal(-3)), le32(9), le16(0x0305), zeros(6)}),
       true,
       false},
      {"link",
       [](auto& r) { return r.pushEventLayerLink(64, 1, 2); },
       {4, 64},
       cat({le16(1), le16(2)}),
       false,
       false},
      {"unlink",
       [](auto& r) { return r.pushEventLayerLink(65, 2, 1); },
       {4, 65},
       cat({le16(2), le16(1)}),
       false,
       false},
      {"link move",
       [ofs](auto& r) { return r.pushEventLayerLinkMove(3, ofs); },
       {4, 66},
       cat({le16(3), zeros(2), le32(Cardinal(-3)), le32(9)}),
       true,
       false},
      {"link select move",
       [ofs](auto& r) { return r.pushEventLayerLinkSelectMove(3, 1, ofs); },
       {4, 67},
       cat({le16(3), le16(1), le32(Cardinal(-3)), le32(9), zeros(8)}),
       true,
       false},
      {"clipping group bind",
       [](auto& r) { return r.pushEventLayerClippingGroupData(86, 2, 7, 8, 9); },
       {4, 86},
       cat({le16(2), le16(7), le32(8), le32(9)}),
       true,
       false},
      {"name",
       [](auto& r) { return r.pushEventObjName(4, 26, 3, u"xyz"); },
       {4, 26},
       cat({le16(3), le16(8), {'x', 0, 'y', 0, 'z', 0, 0, 0}}),
       true,
       false},
      {"empty name",
       [](auto& r) { return r.pushEventObjName(4, 26, 3, u""); },
       {4, 26},
       cat({le16(3), le16(2), zeros(2)}),
       true,
       false},
      {"layers visible",
       [](auto& r) {
         const bool t[3] = {true, false, true};
         return r.pushEventLayersVisible(true, t, 3);
       },
       {4, 81},
       cat({le16(1), le16(3), {1, 0, 1}}),
       true,
       false},
  };
}

TEST(EventRecorderLayer, EveryWriterWritesItsPacket) {
  for (const WriterCase& c : writerCases()) {
    SCOPED_TRACE(c.name);
    RecorderFixture f;
    ASSERT_TRUE(f.rec.writeBasicStatus());
    ASSERT_TRUE(f.rec.evEnbStat.has(enbTrgtObj));
    const Cardinal mark = f.rec.curLength;
    const Cardinal events = f.rec.eventCnt;
    ASSERT_TRUE(c.write(f.rec));
    const auto ps = f.since(mark);
    ASSERT_FALSE(ps.empty());
    EXPECT_EQ(ps.back().hdr, c.hdr);
    EXPECT_EQ(ps.back().payload, c.payload);
    EXPECT_EQ(f.rec.eventCnt, events + 1);
    if (c.status) {
      ASSERT_GE(ps.size(), 2u);
      EXPECT_EQ(ps[ps.size() - 2].hdr, (SEventHdr{0, 9})) << "the target goes last of the status";
    } else {
      EXPECT_EQ(ps.size(), 1u);
    }
    EXPECT_EQ(f.rec.evEnbStat.has(enbTrgtObj), !c.retargets);
  }
}

TEST(EventRecorderLayer, CodesOutsideAWritersListWriteNothing) {
  RecorderFixture f;
  ASSERT_TRUE(f.rec.writeBasicStatus());
  const Cardinal mark = f.rec.curLength;
  LDATA data{};
  EXPECT_FALSE(f.rec.pushEventLayerCmd(0, 0, 6));
  EXPECT_FALSE(f.rec.pushEventLayerCmd(0, 0, 10));
  EXPECT_FALSE(f.rec.pushEventLayerCmdEx(0, 0, 0, 0, 1));
  EXPECT_FALSE(f.rec.pushEventLayersCmd(119, 0, {0}, data));
  EXPECT_FALSE(f.rec.pushEventLayerCreate(14, 0, 1, 1, 0, 0, true, false));
  EXPECT_FALSE(f.rec.pushEventLayerCreateEx(0, 0, 1, 1, 0, 0, 0, u"a", true, false));
  EXPECT_FALSE(f.rec.pushEventLayerLink(66, 0, 1));
  EXPECT_FALSE(f.rec.pushEventLayerClippingGroupData(53, 0, 0, 0, 0));
  EXPECT_FALSE(f.rec.pushEventLayersVisible(true, nullptr, 2));
  // A name whose byte length does not fit its Word.
  EXPECT_FALSE(f.rec.pushEventObjName(4, 26, 0, std::u16string(0x8000, u'a')));
  EXPECT_EQ(f.rec.curLength, mark);
}

}  // namespace
}  // namespace vg
