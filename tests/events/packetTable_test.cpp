// The packet table: the lengths over every kind of row, with the edges of the stream around each;
// the status flags; the handlers, pen versions and operations the player and the event list read.
#include "events/packetTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vg {
namespace {

// A number written into the packet head before its length is asked for. Offsets count from the
// start of the payload: {0, 2, 6} for packet (0, 33) is a 16-bit 6 in the first two bytes, and the
// length is 2 + 6 = 8.
struct Field {
  unsigned off;
  unsigned width;  // 2 or 4
  Cardinal value;
};

// A row of the length table. Where the length depends on counts in the payload, fields supplies
// them; otherwise the head stays zero.
struct LenCase {
  Byte group, code;
  std::vector<Field> fields;  // values in the fixed part
  std::int64_t expect;        // with a stream long enough
};

// Returns a full-size head, so a rule can read its count at any offset of the fixed part. Only
// f.width bytes of the value are copied, so on a little-endian machine a value for a 2-byte field
// must fit in 16 bits.
std::vector<Byte> headWith(const std::vector<Field>& fields) {
  std::vector<Byte> h(kMaxPacketFixedPart, 0);
  for (const Field& f : fields) std::memcpy(h.data() + f.off, &f.value, f.width);
  return h;
}

// Rows with two fields check that both counts are added with their own unit size: for (4, 131), 3
// at offset 8 and 5 at offset 10 give 14 + 3 * 8 + 5 * 2 = 48. A zero count is tried too, where
// just the base is left, as in (0, 38) with 160 and (1, 200) with 4. Pairs such as (0, 7) and (3,
// 0) must give -1.
TEST(PacketLength, EveryRuleKind) {
  // clang-format off
  const LenCase cases[] = {
    {0, 0, {}, 12},   {0, 9, {}, 8},    {0, 18, {}, 22},   {0, 144, {}, 1},  {0, 145, {}, 4},
    {0, 158, {}, 4},  {0, 160, {}, 4},  {0, 167, {}, 4},   {0, 169, {}, 4},  {0, 178, {}, 4},
    {0, 180, {}, 24}, {0, 7, {}, -1},   {0, 159, {}, -1},  {0, 168, {}, -1}, {0, 181, {}, -1},
    {0, 33, {{0, 2, 6}}, 8},            {0, 36, {{156, 4, 10}}, 170},    {0, 38, {{156, 4, 0}}, 160},
    {0, 40, {{6, 2, 48}}, 60},          {0, 47, {{227, 2, 32}}, 266},    {0, 97, {{12, 4, 3}}, 57},
    {0, 136, {{0, 4, 9}}, 13},          {0, 179, {{36, 4, 2}}, 42},
    {1, 17, {{0, 4, 16}}, 20},          {1, 200, {{0, 4, 0}}, 4},
    {2, 0, {}, 16},   {2, 8, {}, 28},   {2, 20, {}, -1},   {2, 254, {}, 0},  {2, 255, {}, 0},
    {3, 0, {}, -1},   {9, 0, {}, -1},   {255, 255, {}, -1},
    {4, 131, {{8, 2, 3}, {10, 2, 5}}, 14 + 24 + 10},       {4, 112, {{2, 2, 7}}, 26},
    {4, 119, {}, 12}, {4, 72, {{0, 4, 100}}, 108},         {4, 15, {}, -1},
    {5, 0, {{12, 4, 8}}, 32},           {6, 4, {{2, 2, 3}}, 28},  {7, 16, {{40, 2, 4}, {38, 2, 3}}, 52},
    {8, 16, {}, 20},  {10, 28, {{6, 2, 2}}, 26},           {12, 5, {{12, 4, 1}}, 23},
    {13, 33, {{28, 2, 6}, {38, 4, 100}}, 156},             {13, 6, {}, -1},
    {14, 8, {{0, 2, 4}, {2, 2, 6}}, 18},                   {14, 37, {}, 2},
    {16, 0, {}, 4},   {83, 0, {}, 4},   {82, 1, {}, -1},   {25, 0, {}, -1},
    {17, 0, {}, 0},   {17, 16, {}, 192}, {18, 1, {}, 12},  {18, 200, {}, 2400},
    {32, 0, {}, 4},   {32, 2, {}, -1},  {33, 67, {}, 12},  {34, 113, {}, 20}, {35, 128, {}, 28},
    {38, 67, {{4, 2, 0}}, 50},          {38, 0, {{4, 2, 10}}, 60},
  };
  // clang-format on
  for (const LenCase& c : cases) {
    const auto h = headWith(c.fields);
    const SEventHdr hdr{c.group, c.code};
    // Here the head is whole and the stream ample, so this checks the rule alone. The calls below
    // repeat it with the stream cut close.
    EXPECT_EQ(packetPayloadLength(hdr, h, 100000), c.expect)
        << "packet (" << int(c.group) << ", " << int(c.code) << ")";
    // Goes on to the next row, because the edge checks need a real length to cut the stream at.
    if (c.expect < 0) continue;
    // The payload ending exactly at the end of the stream is valid; one byte less is not.
    const auto exact = std::uint64_t(c.expect);
    // For (1, 17) the head shrinks to the 20 bytes of the payload. This shows that the count can
    // be read without any bytes after the packet.
    const std::span<const Byte> head(h.data(), std::min<std::uint64_t>(exact, h.size()));
    EXPECT_EQ(packetPayloadLength(hdr, head, exact), c.expect)
        << int(c.group) << "," << int(c.code);
    // Guards the subtraction: with a length of 0, exact - 1 would be the largest 64-bit value, not
    // a shorter stream.
    if (exact > 0) {
      const std::span<const Byte> shorter(h.data(), std::min<std::uint64_t>(exact - 1, h.size()));
      EXPECT_EQ(packetPayloadLength(hdr, shorter, exact - 1), -1)
          << int(c.group) << "," << int(c.code);
    }
  }
}

TEST(PacketLength, HugeLengthFieldsNeitherWrapNorPass) {
  // 160 + 0xFFFFFFFF does not wrap to a small length; it runs past any stream and is invalid.
  const auto h = headWith({{156, 4, 0xFFFFFFFFu}});
  // Needs 4294967455 bytes and gets 4294967295, so the result is -1 although a sum cut to 32 bits,
  // 159, would fit.
  EXPECT_EQ(packetPayloadLength({0, 36}, h, 0xFFFFFFFFull), -1);
  EXPECT_EQ(packetPayloadLength({0, 36}, h, 0x100000100ull), 160 + 0xFFFFFFFFll);
  const auto h2 = headWith({{8, 2, 0xFFFF}, {10, 2, 0xFFFF}});
  // The stream of 1073741824 bytes is far longer than the 655364 expected, so the largest 16-bit
  // counts are valid and must not be cut to 16 bits when multiplied.
  EXPECT_EQ(packetPayloadLength({4, 131}, h2, 1u << 30), 14 + 8 * 65535 + 2 * 65535);
}

// Only the code is passed, as these flags belong to group 0. A code without a flag gives enbNone,
// whether it has a length, like 136, or none, like 168.
TEST(PacketLength, StatusFlagsFollowTheFieldOrder) {
  const std::pair<Byte, eEvEnb> cases[] = {
      {0, enbAppStat},
      {9, enbTrgtObj},
      {8, enbTrgtObj},
      {36, enbToneObj},
      {47, enbFontText},
      {144, enbBrush6Mode},
      {145, enbBrush6Diameter},
      {152, enbBrush6Smooth},
      {158, enbBrush6EffectIntensity},
      {160, enbBrush6DiameterChange},
      {165, enbBrush6DrawPattern},
      {167, enbBrush6PatternScale},
      {169, enbBrush6DiameterJitter},
      {176, enbBrush6Color},
      {178, enbBrush6JitterSeed},
      {179, enbBrush6ShapeID},
      {128, enbNone},
      {136, enbNone},
      {168, enbNone},
  };
  for (auto [code, flag] : cases) EXPECT_EQ(statusFlagOf(code), flag) << int(code);
}

// Walks the inclusive code range of every row and claims one slot per pair. The message names the
// pair that is claimed twice, and owner then holds the later row.
TEST(PacketLength, RulesDoNotOverlap) {
  std::vector<int> owner(65536, -1);
  const auto rules = packetRows();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    EXPECT_LE(rules[i].base, kMaxPacketFixedPart);
    for (unsigned c = rules[i].codeLo; c <= rules[i].codeHi; ++c) {
      // Shifting the group by 8 leaves room for codes 0 to 255, so two different pairs cannot
      // share a slot.
      const unsigned k = (unsigned(rules[i].group) << 8) | c;
      EXPECT_EQ(owner[k], -1) << "(" << int(rules[i].group) << ", " << c << ") twice";
      owner[k] = int(i);
    }
  }
}

// Looks up one packet at a time and compares the row's fields. The stroke-begin groups come in
// pairs with the same pen version, the first without shape and the second with it: 16 and 20 for
// version 0, 21 and 22 for version 1, up to 82 and 83 for version 6.
TEST(PacketTable, HandlersPenVersionsAndOperations) {
  struct Case {
    Byte group, code;
    ePacketHandler handler;
    // -1 for a packet that does not begin a stroke.
    int penVersion;
    bool shape;
    TEventCode ec;
  };
  // clang-format off
  const Case cases[] = {
    {0, 36, phStatus, -1, false, ecNop},
    {1, 17, phInfo, -1, false, ecNop},
    {2, 8, phPaper, -1, false, ecImage_Create_New},
    {2, 255, phPaper, -1, false, ecEvent_End},
    {5, 13, phLinkGroup, -1, false, ecLayer_Delete_Link},
    {16, 0, phStrokeBegin, 0, false, ecNop}, {20, 0, phStrokeBegin, 0, true, ecNop},
    {21, 0, phStrokeBegin, 1, false, ecNop}, {22, 0, phStrokeBegin, 1, true, ecNop},
    {23, 0, phStrokeBegin, 2, false, ecNop}, {24, 0, phStrokeBegin, 2, true, ecNop},
    {48, 0, phStrokeBegin, 4, false, ecNop}, {49, 0, phStrokeBegin, 4, true, ecNop},
    {80, 0, phStrokeBegin, 5, false, ecNop}, {81, 0, phStrokeBegin, 5, true, ecNop},
    {82, 0, phStrokeBegin, 6, false, ecNop}, {83, 0, phStrokeBegin, 6, true, ecNop},
    {17, 0, phStrokePoints, -1, false, ecLayer_Draw_Stroke},
    {18, 255, phStrokePoints, -1, false, ecLayer_Draw_Stroke},
    {4, 131, phOperation, -1, false, ecLayer_Transform_Free},
    {8, 16, phOperation, -1, false, ecNop},
    {14, 40, phOperation, -1, false, ecRuler_Opt_Circle2},
    {33, 67, phFilter, -1, false, ecLayer_Filter_Blur_GaussianBlur},
    {38, 200, phFilter, -1, false, ecNop},
  };
  // clang-format on
  for (const Case& c : cases) {
    const SPacketRow* r = findPacketRow({c.group, c.code});
    // Stops the test when there is no row, because the next lines read through r.
    ASSERT_NE(r, nullptr) << int(c.group) << ", " << int(c.code);
    EXPECT_EQ(r->handler, c.handler) << int(c.group) << ", " << int(c.code);
    EXPECT_EQ(r->penVersion, c.penVersion) << int(c.group);
    EXPECT_EQ(r->shape, c.shape) << int(c.group);
    EXPECT_EQ(packetToEventCode(c.group, c.code), c.ec) << int(c.group) << ", " << int(c.code);
  }
  // A stroke begin has code 0 only; an unknown group has no row.
  EXPECT_EQ(findPacketRow({16, 1}), nullptr);
  EXPECT_EQ(findPacketRow({3, 0}), nullptr);
  // ecNop is also the answer for packets that have a row but no event, such as (8, 16). To learn
  // whether a packet is known, use findPacketRow.
  EXPECT_EQ(packetToEventCode(3, 0), ecNop);
}

// Checks rules that hold across the rows, so a new row is covered without adding a case here.
TEST(PacketTable, AGroupHasOneHandler) {
  std::vector<int> handler(256, -1);
  for (const SPacketRow& r : packetRows()) {
    // The first row seen for a group sets its handler, and later rows of the group must agree. -1
    // marks a group not seen yet, which relies on handler values not being negative.
    if (handler[r.group] < 0) handler[r.group] = r.handler;
    EXPECT_EQ(handler[r.group], int(r.handler)) << "group " << int(r.group);
    // Holds both ways: a stroke-begin row must have a pen version, and a row with any other
    // handler must not.
    EXPECT_EQ(r.penVersion >= 0, r.handler == phStrokeBegin) << "group " << int(r.group);
    // Reads as "a status row has no event"; rows with other handlers pass whatever their event is.
    EXPECT_TRUE(r.handler != phStatus || r.event == ecNop);
  }
}

}  // namespace
}  // namespace vg
