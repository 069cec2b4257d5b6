#include "layers/copyCaption.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "layers/layerMngr.h"

namespace vg {
namespace {

const std::string kC = " - コピー";

TEST(CopyCaption, Numbering) {
  struct Case {
    std::vector<std::string> captions;
    std::string copied, expect;
  };
  // clang-format off
  const Case cases[] = {
      {{"Set"}, "Set", "Set" + kC},
      {{"Set", "Set" + kC, "Set" + kC + "(3)"}, "Set", "Set" + kC + "(2)"},
      {{"Set", "Set" + kC, "Set" + kC + "(3)", "Set" + kC + "(2)"}, "Set" + kC + "(2)",
       "Set" + kC + "(4)"},
      {{"Set", "Set" + kC + "(2)"}, "Set", "Set" + kC},
      // Copying a plain copy strips its suffix.
      {{"Set", "Set" + kC}, "Set" + kC, "Set" + kC + "(2)"},
      // Text before the name still counts (the patterns are anchored only at the end) as long
      // as the first character agrees; a caption starting differently is passed over.
      {{"SetSet" + kC, "XSet" + kC + "(2)"}, "Set", "Set" + kC + "(2)"},
      // (0…) and (01) are not copy numbers.
      {{"Set" + kC + "(0)", "Set" + kC + "(01)"}, "Set", "Set" + kC},
      // The plain suffix counts as copy 1, and so does an explicit (1) beside it.
      {{"Set", "Set" + kC, "Set" + kC + "(1)"}, "Set", "Set" + kC + "(2)"},
      {{"Set", "Set" + kC + "(1)"}, "Set", "Set" + kC + "(2)"},
      {{"Set", "Set" + kC + "(1)", "Set" + kC + "(2)"}, "Set", "Set" + kC + "(3)"},
      {{"Set", "Set" + kC, "Set" + kC + "(1)", "Set" + kC + "(2)"}, "Set", "Set" + kC + "(3)"},
      // A number that does not fit 32 bits is not a free number's rival.
      {{"Set" + kC, "Set" + kC + "(99999999999999999999)"}, "Set", "Set" + kC + "(2)"},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(makeCopyCaption(c.copied, c.captions), c.expect) << c.copied;
}

TEST(CopyCaption, EmptyCaption) {
  EXPECT_EQ(makeCopyCaption("", {"", "a"}), kC);
  EXPECT_EQ(makeCopyCaption("", {"", "a" + kC}), kC + "(2)");
}

// Captions come from documents: any regex metacharacter in them is literal.
TEST(CopyCaption, MetacharactersAreLiteral) {
  const std::vector<std::string> names = {
      "a.b", "(x", "x)",  "[a-z]+",     "a|b", "^$",   "\\E(",   "\\Q\\E*", "a{2}", "*",
      "?",   "\\", "x\\", "(?<layer>)", "\\1", "#a b", "(?x) a", "é.*",     "a\\",  "+++",
  };
  for (const std::string& n : names) {
    EXPECT_EQ(makeCopyCaption(n, {n}), n + kC) << n;
    EXPECT_EQ(makeCopyCaption(n, {n, n + kC}), n + kC + "(2)") << n;
    EXPECT_EQ(makeCopyCaption(n + kC + "(2)", {n, n + kC, n + kC + "(2)"}), n + kC + "(3)") << n;
    // A caption that the name would match as a pattern but not as text takes no number.
    EXPECT_EQ(makeCopyCaption(n, {n, "zz" + kC, n + "zz" + kC + "(1)"}), n + kC) << n;
  }
  // "a.b" as a pattern would match "axb - コピー"; as text it does not.
  EXPECT_EQ(makeCopyCaption("a.b", {"a.b", "axb" + kC}), "a.b" + kC);
}

TEST(CopyCaption, NulAndInvalidUtf8) {
  const std::string n("a\0b", 3);
  EXPECT_EQ(makeCopyCaption(n, {n, n + kC}), n + kC + "(2)");
  const std::string bad = "\xff\xfe(";
  EXPECT_EQ(makeCopyCaption(bad, {bad, bad + kC}), bad + kC + "(2)");
}

TEST(CopyCaption, LongHostileCaptionsStayBounded) {
  // Long runs that make naive backtracking patterns explode.
  const std::string longName(20000, 'a');
  const std::string spaces(20000, ' ');
  std::vector<std::string> captions = {longName, longName + kC, spaces + "-" + spaces};
  for (int i = 0; i < 50; ++i) captions.push_back(std::string(5000, '(') + kC);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(makeCopyCaption(longName, captions), longName + kC + "(2)");
  EXPECT_EQ(makeCopyCaption(longName + kC + "(7)", captions), longName + kC + "(2)");
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  EXPECT_LT(ms, 5000);
}

TEST(CopyCaption, EscapeRegexLiteral) {
  EXPECT_EQ(escapeRegexLiteral("aZ9"), "aZ9");
  EXPECT_EQ(escapeRegexLiteral("a.b"), "a\\.b");
  EXPECT_EQ(escapeRegexLiteral("\\E"), "\\\\E");
  EXPECT_EQ(escapeRegexLiteral("コ"), "コ");
}

TEST(CopyCaption, ListUsesCaptionsOfEveryEntry) {
  CLayerMngr m(24, 16);
  for (const char* c : {"Set", "Set - コピー", "other", "Set - コピー(3)"}) {
    auto ld = std::make_unique<CLayerData>(0, false);
    ld->setCaption(c);
    m.insertAt(m.getLayerCount(), std::move(ld));
  }
  EXPECT_EQ(m.GetCopyCaption(0), "Set - コピー(2)");
  EXPECT_EQ(m.GetCopyCaption(-4), "Set - コピー(2)");  // limited to the list
  EXPECT_EQ(m.GetCopyCaption(99), "Set - コピー(2)");
  EXPECT_EQ(m.GetCopyCaption(2), "other - コピー");
  CLayerMngr empty(24, 16);
  EXPECT_EQ(empty.GetCopyCaption(0), " - コピー");
}

}  // namespace
}  // namespace vg
