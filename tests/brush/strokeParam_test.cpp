/*
 * Tests a 51-byte stroke parameter record through its defaults, its byte layout and its float
 * setters and getters. Fields hold scaled integers, with opacity and spacing in thousandths and
 * gamma in hundredths, and a setter returns whether the stored number changed.
 */
#include "brush/strokeParam.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vg {
namespace {

TEST(StrokeParam, DefaultsAndByteCopy) {
  SStrokeParam p;
  // The 0x77 fill exposes bytes that initStrokeParam leaves unset, such as a jitter byte that must
  // be 0.
  std::memset(&p, 0x77, sizeof p);
  initStrokeParam(p);
  Byte bytes[51];
  std::memcpy(bytes, &p, sizeof bytes);
  SStrokeParam q;
  std::memcpy(&q, bytes, sizeof q);
  EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
  EXPECT_EQ(bytes[2], 1);  // autoSpace
  EXPECT_EQ(+q.opaque, 1000);
  EXPECT_EQ(+q.prsGamma, 100);
  EXPECT_EQ(+q.spacing, 100);
  EXPECT_EQ(+q.smooth, 1);
  EXPECT_EQ(bytes[28], iptBSpline);
  EXPECT_EQ(+q.startDist, 10);
  EXPECT_EQ(+q.endDist, 10);
  for (int i = 41; i < 51; ++i) EXPECT_EQ(bytes[i], 0) << i;  // jitters
}

TEST(StrokeParam, SettersReportChanges) {
  SStrokeParam p;
  initStrokeParam(p);
  EXPECT_FALSE(setStrokeParamOpaque(p, 1.0f));
  EXPECT_TRUE(setStrokeParamOpaque(p, 0.5f));
  EXPECT_EQ(+p.opaque, 500);
  EXPECT_TRUE(setStrokeParamSpacing(p, 0.25f));
  EXPECT_EQ(+p.spacing, 250);
  // 25 percent is 250 thousandths, the number just stored, so no change is reported.
  EXPECT_FALSE(setStrokeParamSpacingPercent(p, 25));
  EXPECT_TRUE(setStrokeParamPrsGamma(p, 1.5f));
  EXPECT_EQ(+p.prsGamma, 150);
  EXPECT_FLOAT_EQ(getStrokeParamPrsGamma(p), 1.5f);
}

// A value read back from the record stores the same number again: truncation would lower a
// preset at every save (0.251 as 250).
TEST(StrokeParam, ReadValuesStoreBackUnchanged) {
  SStrokeParam p;
  initStrokeParam(p);
  for (Integer v = 0; v <= 1000; ++v) {
    p.opaque = v;
    const Single x = getStrokeParamOpaque(p);
    // -1 lies outside the tested range, so a setter that stored nothing would fail the comparison.
    p.opaque = -1;
    setStrokeParamOpaque(p, x);
    ASSERT_EQ(+p.opaque, v);
  }
  for (Integer v = 1; v <= 600; ++v) {
    p.prsGamma = v;
    const Single x = getStrokeParamPrsGamma(p);
    p.prsGamma = -1;
    setStrokeParamPrsGamma(p, x);
    ASSERT_EQ(+p.prsGamma, v);
  }
}

}  // namespace
}  // namespace vg
