// The PSD routines every reader and writer shares: PackBits both ways, the blend-key table, the
// colour-plane and channel lookups.
#include "files/psdFormat.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vg {
namespace {

// packBits writes into room the caller supplies, so the buffer starts at the worst case from
// packBitsBound and is then cut to the count packBits returns.
std::vector<Byte> packed(const std::vector<Byte>& in) {
  std::vector<Byte> out(std::size_t(packBitsBound(Integer(in.size()))));
  out.resize(std::size_t(packBits(in.data(), out.data(), Integer(in.size()))));
  return out;
}

// A header below 128 is followed by header + 1 literal bytes; one above 128 repeats the next byte
// 257 - header times. So 0xFE is a run of 3 and 0x81 a run of 128, the longest, and a 129th equal
// byte needs a literal of its own.
TEST(PsdPackBits, CompressesTheRowsOfTheTable) {
  const std::vector<Byte> run128(128, 7), run129(129, 7);
  struct Case {
    std::vector<Byte> in, out;
  } cases[] = {
      {{1, 2, 2, 2}, {0x00, 1, 0xFE, 2}},
      {{1, 2}, {0x01, 1, 2}},
      {{9}, {0x00, 9}},
      {{5, 5}, {0xFF, 5}},
      {run128, {0x81, 7}},
      {run129, {0x81, 7, 0x00, 7}},
      {{1, 2, 3, 3, 4}, {0x01, 1, 2, 0xFF, 3, 0x00, 4}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(packed(c.in), c.out);
}

TEST(PsdPackBits, LiteralsStopAt128Bytes) {
  std::vector<Byte> in(300);
  // The value wraps from 255 to 0, so no two neighbours are equal and no run can form. The 300
  // bytes split into literals of 128, 128 and 44, with headers at 0, 129 and 258.
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = Byte(i);
  const auto p = packed(in);
  ASSERT_EQ(p.size(), 300u + 3);
  EXPECT_EQ(p[0], 127);
  EXPECT_EQ(p[129], 127);
  EXPECT_EQ(p[258], 300 - 256 - 1);
}

TEST(PsdPackBits, RowsOfPairsGrowByAThirdAndStayInTheBound) {
  std::vector<Byte> in;
  // i % 199 stays below 200, so a group's first byte never joins the pairs around it. Each group
  // packs to a one-byte literal and a run of two, four bytes in all: 999 become 1332.
  for (int i = 0; i < 999; i += 3) in.insert(in.end(), {Byte(i % 199), 200, 200});
  const auto p = packed(in);
  EXPECT_EQ(p.size(), in.size() / 3 * 4);
  EXPECT_LE(Integer(p.size()), packBitsBound(Integer(in.size())));
}

TEST(PsdPackBits, RandomRowsRoundTrip) {
  std::mt19937 rng(62);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = rng() % 700;
    std::vector<Byte> in(n);
    const unsigned spread = 1 + rng() % 4;  // few values make runs
    for (auto& b : in) b = Byte(rng() % spread * 60);
    const auto p = packed(in);
    ASSERT_LE(Integer(p.size()), packBitsBound(Integer(n)));
    std::vector<Byte> back(n + 1, 0xEE);
    ASSERT_EQ(unpackBits(p.data(), Integer(p.size()), back.data(), Integer(n)), Integer(n));
    back.pop_back();
    ASSERT_EQ(back, in) << "round " << round;
  }
}

TEST(PsdPackBits, DecodingSkipsMinus128AndNeverWritesPastItsRoom) {
  Byte out[8] = {};
  const Byte skip[] = {0x80, 0x01, 4, 5, 0x80};
  EXPECT_EQ(unpackBits(skip, 5, out, 8), 2);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 5);

  // unpackBits is told of four bytes while the array has five, so the last one reveals a write
  // past the stated room. 0xFC asks for 257 - 252 = 5.
  Byte room[5];
  std::memset(room, 0xAA, sizeof room);
  const Byte longRun[] = {0xFC, 9};  // five bytes
  EXPECT_EQ(unpackBits(longRun, 2, room, 4), -1);
  EXPECT_EQ(room[4], 0xAA);
  const Byte longCopy[] = {4, 1, 2, 3, 4, 5};
  EXPECT_EQ(unpackBits(longCopy, 6, room, 4), -1);
  const Byte cutCopy[] = {3, 1, 2};  // the input ends inside the literal
  EXPECT_EQ(unpackBits(cutCopy, 3, room, 4), -1);
  const Byte cutRun[] = {0xFE};
  EXPECT_EQ(unpackBits(cutRun, 1, room, 4), -1);
}

TEST(PsdBlendKeys, ReadAndWriteThroughOneTable) {
  Integer n = 0;
  const TLayerModeKeyPair* t = layerModeKeyTable(n);
  ASSERT_EQ(n, 23);
  for (Integer i = 0; i < n; ++i) {
    // Checking both directions on each row also proves that no key stands for two modes and no
    // mode has two keys.
    EXPECT_EQ(layerModeOfKey(reinterpret_cast<const Byte*>(t[i].key)), t[i].mode);
    EXPECT_EQ(layerModeKey(t[i].mode), std::string_view(t[i].key, 4));
  }
  // Every mode has a row.
  for (Integer m = 0; m < LM_MAX_NUM; ++m)
    EXPECT_EQ(layerModeOfKey(reinterpret_cast<const Byte*>(layerModeKey(TLayerMode(m)).data())),
              TLayerMode(m));
  const Byte diss[] = {'d', 'i', 's', 's'}, odd[] = {'z', 'z', 'z', 'z'};
  // Dissolve reads as LM_STD, just as an unknown key does, so a caller needs isDissolveKey to tell
  // them apart.
  EXPECT_EQ(layerModeOfKey(diss), LM_STD);
  EXPECT_TRUE(isDissolveKey(diss));
  EXPECT_EQ(layerModeOfKey(odd), LM_STD);
  EXPECT_FALSE(isDissolveKey(odd));
  EXPECT_EQ(layerModeKey(LM_PASSTHROUGH), "pass");
  EXPECT_EQ(layerModeKey(LM_SUBNEG), "lbrn");
  EXPECT_EQ(layerModeKey(LM_ADD), "lddg");
}

TEST(PsdLookups, PlanesAndChannelBytes) {
  const Integer planes[] = {1, 1, 1, 3, 4, -1, -1, -1, -1, -1, -1};
  for (Integer m = 0; m <= 10; ++m) EXPECT_EQ(colorPlaneCount(m), planes[m]) << m;
  EXPECT_EQ(colorPlaneCount(-1), -1);
  // Ids -2 to 2 map to 2 - id: blue 0, green 1, red 2, alpha 3, mask 4. Ids outside that range
  // give -1.
  const Integer ids[] = {-3, -2, -1, 0, 1, 2, 3}, bytes[] = {-1, 4, 3, 2, 1, 0, -1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(channelIndexOf(ids[i]), bytes[i]);
  // -10 is 0xFFFFFFF6, and raw[0] must hold its high byte whatever the machine's own order.
  TBigEndianInteger v = -10;
  EXPECT_EQ(v.raw[0], 0xFF);
  EXPECT_EQ(v.raw[3], 0xF6);
  EXPECT_EQ(Integer(v), -10);
  TBigEndianSmallInt s = SmallInt(-2);
  EXPECT_EQ(SmallInt(s), -2);
}

}  // namespace
}  // namespace vg
