// The 72-byte pattern header filled from plain patterns and tones, and tone attributes read back.
#include "core/patternHeader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vg {
namespace {

TEST(PatternHeader, PlainAndToneHeaders) {
  CPat8 plain(8, 4, 2);
  plain.zoom = 150;
  plain.ofs = {3, -2};
  plain.Fnega = true;
  SPatternHeader h;
  // A non-zero fill makes fields the function fails to write show up below; over zeroed memory the
  // reserved-byte checks could pass without a write.
  std::memset(&h, 0xCC, sizeof h);
  initPatternHeader(h, plain);
  EXPECT_EQ(h.recKind, 8);
  EXPECT_EQ(h.patKind, 0);
  EXPECT_EQ(h.nameLen, 0);
  EXPECT_EQ(h.version, 2);
  EXPECT_EQ(h.flags, 258u);
  EXPECT_EQ(h.zoom, 150);
  EXPECT_EQ(h.ofsY, -2);
  EXPECT_EQ(h.sizeX, 8);
  EXPECT_EQ(h.sizeY, 4);
  EXPECT_EQ(h.pattern, 0);
  EXPECT_EQ(h.dpi, 0.0f);
  const Byte zero[8] = {};
  EXPECT_EQ(std::memcmp(h.resv0, zero, 8), 0);
  EXPECT_EQ(std::memcmp(h.resv1, zero, 8), 0);

  CPat8Tone tone;
  tone.toneAttr.pattern = tptCross;
  tone.toneAttr.dpi = 400;
  tone.toneAttr.line = 40;
  tone.toneAttr.percent = 12.5f;
  tone.toneAttr.degree = 45;
  tone.toneAttr.band = 7;
  tone.toneAttr.genName = true;
  // The header still holds the plain values, 258 in flags among them, so the flags must be
  // replaced, not merged.
  initToneHeader(h, tone);
  EXPECT_EQ(h.patKind, 1);
  EXPECT_EQ(h.flags, 1u) << "generated name, not inverted, no plain bit";
  const auto* raw = reinterpret_cast<const Byte*>(&h);
  Single percent;
  // Copying from byte 52 pins the field's offset as well as its value, and puts no alignment
  // demand on the address.
  std::memcpy(&percent, raw + 52, 4);
  EXPECT_EQ(percent, 12.5f);
  EXPECT_EQ(raw[40], tptCross);
  EXPECT_EQ(raw[60], 7);

  SToneAttr back;
  // False beforehand, so the true expected below can come only from the header's flag.
  back.genName = false;
  back.name = "kept";
  getToneAttrFromHeader(h, back);
  EXPECT_TRUE(back.genName);
  EXPECT_EQ(back.dpi, 400.0f);
  EXPECT_EQ(back.degree, 45.0f);
  EXPECT_EQ(back.band, 7);
  EXPECT_EQ(back.name, "kept");
  back.genName = false;
  // 3 is 1 + 2, so writing plain 0 would fail just as a missed clear would.
  h.flags = 3;
  setToneAttrToHeader(back, h);
  EXPECT_EQ(h.flags, 2u) << "the generated-name bit is cleared, the others kept";
}

}  // namespace
}  // namespace vg
