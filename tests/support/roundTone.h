// A round-dot screen tone built from its attributes, for tests of the tone's users.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/patObj.h"
#include "core/tone.h"

namespace vg::test {

inline std::unique_ptr<CPat8Tone> makeTone(Single dpi, Single line, Single percent, Single degree) {
  auto t = std::make_unique<CPat8Tone>();
  SToneAttr a;
  initToneAttr(a);
  a.pattern = tptRound;
  a.dpi = dpi;
  a.line = line;
  a.percent = percent;
  a.degree = degree;
  EXPECT_TRUE(t->build(&a, nullptr, true, nullptr));
  return t;
}

}  // namespace vg::test
