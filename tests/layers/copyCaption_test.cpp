#include "layers/copyCaption.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <stdexcept>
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

// The plain comparison gives the answers of the patterns on random captions built from the
// pieces that matter: the suffix and its parts, digits, brackets, line breaks, NUL, bytes
// that are not UTF-8 and multi-byte characters.
TEST(CopyCaption, PlainTextEqualsThePatterns) {
  const std::string pieces[] = {"a",    "b",    "\n",     "\r", std::string(1, '\0'),
                                kC,     " - ",  "コピー", "(",  ")",
                                "0",    "1",    "2",      "9",  "コ",
                                "\xff", "\xe3", " ",      "-",  "a" + kC + "(12)"};
  std::mt19937 g(33);
  const auto text = [&] {
    std::string t;
    for (int k = int(g() % 7); k > 0; --k) t += pieces[g() % std::size(pieces)];
    return t;
  };
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> captions;
    for (int k = int(g() % 6); k > 0; --k) captions.push_back(text());
    // Often a caption of the list built on the copied one, so that numbers are found.
    const std::string copied =
        captions.empty() || g() % 3 == 0 ? text() : captions[g() % captions.size()];
    if (g() % 2 == 0)
      captions.push_back(copied + kC + "(" + std::to_string(g() % 4) + ")" +
                         (g() % 4 == 0 ? "\n" : ""));
    ASSERT_EQ(makeCopyCaption(copied, captions), makeCopyCaptionRegex(copied, captions))
        << testing::PrintToString(copied) << " in " << testing::PrintToString(captions);
  }
}

// Captions of any length: a 1 MiB caption (past what a pattern takes) and many long captions.
TEST(CopyCaption, LongCaptionsWork) {
  const std::string big(1 << 20, 'x');
  EXPECT_THROW(makeCopyCaptionRegex(big, {big}), std::runtime_error);
  EXPECT_EQ(makeCopyCaption(big, {big}), big + kC);
  EXPECT_EQ(makeCopyCaption(big + kC + "(4)", {big, big + kC}), big + kC + "(2)");
  const std::string base(30000, 'b');
  std::vector<std::string> captions(200, base + std::string(60000, 'b') + kC);
  captions.push_back(base + kC + "(2)");
  EXPECT_EQ(makeCopyCaption(base, captions), base + kC + "(3)");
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
