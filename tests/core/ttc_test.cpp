/*
 * Checks an image whose rows lie bottom-up in memory and which can have a drawing context of its
 * own. A hook makes the image create a Recorder as its context, so drawing calls end up as text
 * lines in a log; a fake target notes transfers in the same way, and the tests compare those
 * strings. The log and the count of contexts are static and shared between tests, so the fixture
 * resets them before each of its tests. The raster operation table needs neither and runs without
 * the fixture.
 */
#include "core/TTC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include "support/hooks.h"

namespace vg {
namespace {

using platform::PixelRows;

// Records what the display image asks of its drawing context.
struct Recorder : platform::DrawContext {
  // Static because the image creates its recorder itself: the tests can read the lines without
  // holding that object.
  static inline std::vector<std::string> log;
  static inline int made = 0;
  PixelRows px;
  explicit Recorder(const PixelRows& p) : px(p) {}
  // A line holds left, top, right and bottom, then the colour in decimal, so 0x00FF00 appears as
  // 65280.
  void frameRect(const sRect& r, Cardinal c) override {
    log.push_back("frame " + std::to_string(r.x0) + "," + std::to_string(r.y0) + "," +
                  std::to_string(r.x1) + "," + std::to_string(r.y1) + " " + std::to_string(c));
  }
  void polygon(const TPoint* p, int n, Cardinal c) override {
    std::string s = "polygon";
    for (int i = 0; i < n; ++i) s += " " + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
    log.push_back(s + " " + std::to_string(c));
  }
  // Leaves no line, so comparing logs says nothing about the text colour.
  void setTextColor(Cardinal) override {}
  // Of the rectangle only the right edge is written, followed by the format flags in decimal.
  void drawText(const platform::DisplayFont*, const sRect& r, std::string_view t,
                Cardinal f) override {
    log.push_back("text " + std::string(t) + " " + std::to_string(r.x1) + " " + std::to_string(f));
  }
};

// Counting here lets a test tell a kept image from one that was built again.
std::unique_ptr<platform::DrawContext> makeRecorder(const PixelRows& p) {
  ++Recorder::made;
  return std::make_unique<Recorder>(p);
}

struct FakeTarget : platform::DisplayTarget {
  // The tests set this to decide between a plain and a stretched transfer.
  sSize client{};
  std::vector<std::string> calls;
  // Only a view into the image's own pixels, so it may be read only while that image is alive and
  // not resized.
  PixelRows last;
  sSize clientSize() const override { return client; }
  void blit(const PixelRows& src, Integer x, Integer y) override {
    last = src;
    calls.push_back("blit " + std::to_string(x) + "," + std::to_string(y));
  }
  void stretchBlit(const PixelRows& src, Integer x, Integer y, Integer w, Integer h) override {
    last = src;
    calls.push_back("stretch " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(w) + "x" + std::to_string(h));
  }
};

struct WordSource : platform::ImageSource {
  std::vector<Cardinal> words;
  Integer w = 0, h = 0;
  PixelRows pixels() const override {
    return {reinterpret_cast<Byte*>(const_cast<Cardinal*>(words.data())), w, h,
            std::ptrdiff_t(w) * 4};
  }
};

class TTCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::log.clear();
    Recorder::made = 0;
  }
  // The test framework builds a new fixture for each test, so this member exists before the test
  // body creates its first image.
  test::ScopedHooks hooks{[](platform::Hooks& h) { h.createDrawContext = &makeRecorder; }};
};

TEST_F(TTCTest, RowsAreStoredBottomUp) {
  TTC img(3, 2, true);
  ASSERT_TRUE(img.isEnable());
  EXPECT_EQ(img.getSkipLineSize(), -3);
  EXPECT_FALSE(img.isTopDown());
  // A row is 12 bytes. Row 0 starts at byte 12 and row 1 at byte 0, which is why the step between
  // lines is -3 pixels.
  EXPECT_EQ(img.YTable()[0], 12);
  EXPECT_EQ(img.YTable()[1], 0);
  // Row 0 of every image operation is the top of the picture, the last row in memory.
  EXPECT_TRUE(img.setColor(0, 0, 0xFF112233, 255));
  Cardinal w;
  std::memcpy(&w, img.Buffer() + 12, 4);
  // setColor leaves the alpha as it was, so only the colour bits are compared.
  EXPECT_EQ(w & 0x00FFFFFF, 0x112233u);
  const PixelRows r = img.pixelRows();
  EXPECT_EQ(r.top, img.Buffer() + 12);
  EXPECT_EQ(r.rowStep, -12);
}

TEST_F(TTCTest, ImageOperationsWorkAcrossRowOrders) {
  TMTC src(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) src.seekPixel(x, y)->setWord(Cardinal(y * 16 + x) | 0xFF000000);
  // The third argument false asks for an image without a drawing context; copying pixels does not
  // need one.
  TTC dst(4, 3, false);
  ASSERT_TRUE(dst.copyArea(0, 0, &src));
  TMTC back(4, 3);
  ASSERT_TRUE(back.copyArea(0, 0, &dst));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(dst.getColor(x, y), src.getColor(x, y));
      EXPECT_EQ(back.getColor(x, y), src.getColor(x, y));
    }
  // The box covers columns -1 to 1 and is cut to 0 and 1, and its five rows are cut to rows 1 and
  // 2. (2, 2) is the first pixel to its right.
  sBox box{-1, 1, 3, 5};
  EXPECT_TRUE(dst.fillBox(&box, 0xABCDEF01));
  EXPECT_EQ(dst.getColor(1, 2), 0xABCDEF01u);
  EXPECT_EQ(dst.getColor(2, 2), src.getColor(2, 2));
}

TEST_F(TTCTest, ResizeSizes) {
  TTC a;
  EXPECT_TRUE(a.Resize(0, 0));  // the size it has: nothing to create
  EXPECT_FALSE(a.isEnable());
  EXPECT_EQ(Recorder::made, 0);

  // Zero and negative sides are raised to 1, unlike in the plain 32-bit image, where such sizes
  // leave no pixels.
  EXPECT_TRUE(a.Resize(0, -3));
  EXPECT_EQ(a.size(), (sSize{1, 1}));
  EXPECT_TRUE(a.isEnable());
  EXPECT_EQ(Recorder::made, 1);

  // The pixels are marked first, so that a store that was cleared or replaced would be noticed
  // below.
  a.fillAll(0x01020304);
  EXPECT_TRUE(a.Resize(1, 1));  // same size: pixels stay, no new context
  EXPECT_EQ(a.getColor(0, 0), 0x01020304u);
  EXPECT_EQ(Recorder::made, 1);

  ASSERT_TRUE(a.Resize(2, 2));
  EXPECT_EQ(a.getColor(1, 1), 0u);  // a fresh store is transparent black
}

// The filled resize takes a kept store as it was left and writes every pixel, small or large;
// a plain resize of the same size still gets a cleared one. Stores of this size are kept for
// reuse.
TEST_F(TTCTest, ResizeFilledWritesEveryPixelOfAReusedStore) {
  auto everyPixelIs = [](const TTC& t, Cardinal c) {
    for (Integer y = 0; y < t.Height(); ++y)
      for (Integer x = 0; x < t.Width(); ++x)
        if (t.getColor(x, y) != c) return false;
    return true;
  };
  TTC a;
  ASSERT_TRUE(a.ResizeFilled(400, 300, 0xFF112233u));
  EXPECT_TRUE(everyPixelIs(a, 0xFF112233u));
  EXPECT_TRUE(a.ResizeFilled(400, 300, 0x80445566u));  // the same size: filled again
  EXPECT_TRUE(everyPixelIs(a, 0x80445566u));
  // 300 x 400 needs as many bytes as 400 x 300 but has other rows, so a reused store needs a new
  // row table too.
  ASSERT_TRUE(a.ResizeFilled(300, 400, 0x00FFFFFFu));  // the freed store, turned
  EXPECT_EQ(a.size(), (sSize{300, 400}));
  EXPECT_TRUE(everyPixelIs(a, 0x00FFFFFFu));
  // A store of more than 8 MiB is written around the cache: the same pixels.
  ASSERT_TRUE(a.ResizeFilled(2101, 1003, 0x7F00FF01u));
  // 2101 * 1003 * 4 is 8429212 bytes, just above the 8388608 of 8 MiB.
  EXPECT_TRUE(everyPixelIs(a, 0x7F00FF01u));
  EXPECT_TRUE(a.ResizeFilled(2101, 1003, 0x00FFFFFFu));
  EXPECT_TRUE(everyPixelIs(a, 0x00FFFFFFu));
  // The size was used with other colours before, so leftover words would show here if the plain
  // resize did not clear its store.
  TTC b;
  ASSERT_TRUE(b.Resize(400, 300));
  EXPECT_TRUE(everyPixelIs(b, 0u));
  EXPECT_FALSE(b.ResizeFilled(0x10000, 0x10000, 1u));
}

TEST_F(TTCTest, ResizeWithoutPixelStoreAnswersFalse) {
  TTC a;
  EXPECT_FALSE(a.Resize(0x10000, 0x10000));
  EXPECT_FALSE(a.isEnable());
  EXPECT_EQ(a.DC(), nullptr);
  // The first failure leaves the requested size behind. The shortcut for an unchanged size
  // therefore has to ask for pixels as well, or this would answer true.
  EXPECT_FALSE(a.Resize(0x10000, 0x10000));  // same size, still nothing
  EXPECT_FALSE(a.makeDC(0x10000, 0x10000));
  EXPECT_FALSE(a.Resize(0x7FFFFFFF, 0x7FFFFFFF));  // the byte count overflows 64 bits
  EXPECT_TRUE(a.makeDC(2, 2));
  EXPECT_TRUE(a.isEnable());
  FakeTarget t;
  // A transfer happens only with both pixels and a context, so the one call shows that makeDC
  // restored both.
  a.Flip2HDC(t, 0, 0);
  EXPECT_EQ(t.calls.size(), 1u);
}

TEST_F(TTCTest, MakeDCKeepsAFittingImageAndStartsAfreshOtherwise) {
  TTC a(2, 2, false);
  EXPECT_EQ(a.DC(), nullptr);
  a.fillAll(7);
  // The size already fits, but without a context the image is built again and the 7s are lost.
  // Once a context exists, the same call keeps context and pixels.
  EXPECT_TRUE(a.makeDC(2, 2));  // no context yet: fresh start
  EXPECT_NE(a.DC(), nullptr);
  EXPECT_EQ(a.getColor(0, 0), 0u);
  a.fillAll(7);
  platform::DrawContext* dc = a.DC();
  EXPECT_TRUE(a.makeDC(2, 2));
  EXPECT_EQ(a.DC(), dc);
  EXPECT_EQ(a.getColor(0, 0), 7u);
}

TEST_F(TTCTest, TransfersOut) {
  TTC img(4, 3, true);
  FakeTarget t;
  // The client area equals the image, so it is copied 1:1; at 8 x 5 it is stretched to fill the
  // area. With true both go to 0,0 and the given 5,6 is not used; with false it is.
  t.client = {4, 3};
  img.Flip2HWND(t, 5, 6, true);
  t.client = {8, 5};
  img.Flip2HWND(t, 5, 6, true);
  img.Flip2PAINTBOX(t, 5, 6, false);
  img.Flip2HDC(t, -1, 2);
  img.Flip2Canvas(t, 3, 4);
  const std::vector<std::string> want = {"blit 0,0", "stretch 0,0 8x5", "blit 5,6", "blit -1,2",
                                         "blit 3,4"};
  EXPECT_EQ(t.calls, want);
  EXPECT_EQ(t.last.top, static_cast<Byte*>(img.seek(0, 0)));
  EXPECT_EQ(t.last.width, 4);
  EXPECT_EQ(t.last.height, 3);

  // Without a drawing context (or without pixels) nothing is transferred.
  TTC plain(4, 3, false);
  TTC empty;
  FakeTarget u;
  plain.Flip2HDC(u, 0, 0);
  empty.Flip2Canvas(u, 0, 0);
  EXPECT_TRUE(u.calls.empty());
}

TEST_F(TTCTest, DrawingGoesThroughTheContext) {
  TTC img(10, 10, true);
  const sRect r{1, 2, 5, 6};
  img.drawFrame(&r, 0x0000FF);
  // As position and size, {1, 2, 4, 4} has the edges 1, 2, 5, 6, the same as the rectangle above.
  // Only the colour differs between the two log lines.
  const sBox b{1, 2, 4, 4};
  img.drawFrame(&b, 0x00FF00);
  const TPoint tri[3] = {{0, 0}, {4, 0}, {2, 3}};
  img.fillTriangle(tri, 0xFF0000);
  img.drawText(nullptr, &b, "abc", 0);
  // A format other than 0 is passed on as it is, without the defaults mixed in.
  img.drawText(nullptr, &b, "abc", platform::kDtCenter);
  const std::vector<std::string> want = {
      "frame 1,2,5,6 255", "frame 1,2,5,6 65280", "polygon 0,0 4,0 2,3 16711680",
      "text abc 5 32806",  // frmt 0: right, vcenter, single line, end ellipsis (0x8026)
      "text abc 5 1"};
  EXPECT_EQ(Recorder::log, want);

  Recorder::log.clear();
  TTC noDc(10, 10, false);
  noDc.drawFrame(&r, 1);
  noDc.fillTriangle(tri, 1);
  noDc.drawText(nullptr, &b, "x", 0);
  EXPECT_TRUE(Recorder::log.empty());
}

TEST(Rop3, TruthTables) {
  // The three words are chosen so that the eight combinations of pattern, source and destination
  // bit all occur. In the top byte the pattern is 0, with 0xF0 against 0xAA; below it the pattern
  // is 1, with 0xF0 against 0xFF and 0xCC against 0.
  const Cardinal p = 0x00FFFFFF, s = 0xF0F0CC00, d = 0xAAFF00CC;
  struct Case {
    Cardinal rop, want;
    // clang-format off
  } cases[] = {
      {SRCCOPY, s},          {SRCPAINT, s | d},       {SRCAND, s & d},
      {SRCINVERT, s ^ d},    {SRCERASE, s & ~d},      {NOTSRCCOPY, ~s},
      {NOTSRCERASE, ~(s | d)}, {DSTINVERT, ~d},       {BLACKNESS, 0},
      {WHITENESS, 0xFFFFFFFF}, {0x00F00021 /* PATCOPY */, p},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(applyRop3(c.rop, p, s, d), c.want) << std::hex << c.rop;
}

TEST_F(TTCTest, CopyFromAnImageSourceClipsAndAppliesTheRop) {
  TTC img(3, 3, true);
  img.fillAll(0x0F0F0F0F);
  WordSource src;
  src.w = 2;
  src.h = 2;
  src.words = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
  // Column -1 and the row below the image are cut off, so only source pixel (1, 0) arrives, at (0,
  // 2).
  img.copy(src, -1, 2, SRCCOPY);
  EXPECT_EQ(img.getColor(0, 2), 0x22222222u);
  EXPECT_EQ(img.getColor(1, 2), 0x0F0F0F0Fu);
  const TPoint pos{1, 0};
  img.copy(src, &pos, SRCINVERT);
  // 0x11 ^ 0x0F is 0x1E and 0x44 ^ 0x0F is 0x4B. The operation covers the whole word, alpha
  // included.
  EXPECT_EQ(img.getColor(1, 0), 0x1E1E1E1Eu);
  EXPECT_EQ(img.getColor(2, 1), 0x4B4B4B4Bu);
  EXPECT_EQ(img.getColor(0, 0), 0x0F0F0F0Fu);
}

}  // namespace
}  // namespace vg
