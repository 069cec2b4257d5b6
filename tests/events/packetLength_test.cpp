// The length table over every kind of rule, with the edges of the stream around each.
#include "events/packetLength.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vg {
namespace {

// One value to plant in a packet's fixed part. {156, 4, 10} in the row for (0, 36) puts 10 in
// bytes 156 to 159, and the expected length is then 160 + 10 = 170.
struct Field {
  unsigned off;
  unsigned width;  // 2 or 4
  Cardinal value;
};

// One packet and the payload length it must give. An expect of -1 marks a packet that has no valid
// length, and an empty fields list leaves the whole fixed part zero.
struct LenCase {
  Byte group, code;
  std::vector<Field> fields;  // values in the fixed part
  std::int64_t expect;        // with a stream long enough
};

// Starts from zeros, so a count that a case does not set reads as 0. The copy takes the first
// f.width bytes of the Cardinal, which hold its low part on a little-endian machine. A field has
// to end within kMaxPacketFixedPart, since nothing here checks it.
std::vector<Byte> headWith(const std::vector<Field>& fields) {
  std::vector<Byte> h(kMaxPacketFixedPart, 0);
  for (const Field& f : fields) std::memcpy(h.data() + f.off, &f.value, f.width);
  return h;
}

// Each row is tried against a long stream, then one that ends exactly with the payload, then one a
// byte shorter. In the rows for groups 17 and 18 the length comes from the code alone, 12 bytes
// for each unit: (17, 16) gives 192 and (18, 200) gives 2400.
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
    // 100000 is well above the longest payload in the table, 2400, so a -1 here comes from the
    // packet itself and not from the end of the stream.
    EXPECT_EQ(packetPayloadLength(hdr, h, 100000), c.expect)
        << "packet (" << int(c.group) << ", " << int(c.code) << ")";
    // A refused packet has no exact end to try, and -1 cast to an unsigned 64-bit value would
    // become a huge stream length.
    if (c.expect < 0) continue;
    // The payload ending exactly at the end of the stream is valid; one byte less is not.
    const auto exact = std::uint64_t(c.expect);
    // The head never claims more bytes than the stream holds. The minimum also keeps the span
    // inside h when the payload is longer than the fixed part.
    const std::span<const Byte> head(h.data(), std::min<std::uint64_t>(exact, h.size()));
    EXPECT_EQ(packetPayloadLength(hdr, head, exact), c.expect)
        << int(c.group) << "," << int(c.code);
    // An empty payload, as for (2, 254), has no shorter stream, and exact - 1 would wrap.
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
  // The full length is 0x10000009F, 160 bytes more than this stream. A 32-bit sum would come out
  // as 159 and pass.
  EXPECT_EQ(packetPayloadLength({0, 36}, h, 0xFFFFFFFFull), -1);
  // This stream has 97 bytes to spare, so the same length is now returned whole, which needs a
  // 64-bit result.
  EXPECT_EQ(packetPayloadLength({0, 36}, h, 0x100000100ull), 160 + 0xFFFFFFFFll);
  const auto h2 = headWith({{8, 2, 0xFFFF}, {10, 2, 0xFFFF}});
  // Both counts are at the top of their 16 bits: 14 + 524280 + 131070 = 655364.
  EXPECT_EQ(packetPayloadLength({4, 131}, h2, 1u << 30), 14 + 8 * 65535 + 2 * 65535);
}

// Having a length and having a flag are separate things: (0, 136) has a length in the table above
// but maps to enbNone. Codes 8 and 9 share one flag.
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

// Marks each (group, code) pair with the index of the rule that covers it, so a second rule for
// the same pair finds the slot taken. One pair under two rules would make its length depend on
// which rule is found first.
TEST(PacketLength, RulesDoNotOverlap) {
  std::vector<int> owner(65536, -1);
  const auto rules = packetLenRules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // A head of kMaxPacketFixedPart bytes has to cover the base of any rule.
    EXPECT_LE(rules[i].base, kMaxPacketFixedPart);
    // codeHi is inclusive. The counter is wider than a byte, so a range that ends at 255 still
    // ends the loop.
    for (unsigned c = rules[i].codeLo; c <= rules[i].codeHi; ++c) {
      // The group goes in the high byte and the code in the low one: (4, 131) gives 4 * 256 + 131
      // = 1155, within the 65536 slots.
      const unsigned k = (unsigned(rules[i].group) << 8) | c;
      EXPECT_EQ(owner[k], -1) << "(" << int(rules[i].group) << ", " << c << ") twice";
      owner[k] = int(i);
    }
  }
}

}  // namespace
}  // namespace vg
