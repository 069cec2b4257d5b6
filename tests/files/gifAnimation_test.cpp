// The replay's GIF animation: frames, delays, the loop block and the pixels read back through
// giflib; sides the format cannot hold write nothing.
#include "files/gifAnimation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/gifReader.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

using test::GifReader;
using test::TempDir;
namespace fs = std::filesystem;

// A frame with more than 256 colours (a smooth gradient) or a few flat colours.
std::unique_ptr<TMTC> gradientFrame(Integer w, Integer h, Integer shift) {
  auto img = std::make_unique<TMTC>(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      *img->seekPixel(x, y) = {Byte((x * 255) / (w - 1)), Byte((y * 255) / (h - 1)),
                               Byte((x + y + shift) & 255), 255};
  return img;
}

TEST(GifAnimation, FramesDelaysLoopAndPixelsReadBack) {
  TempDir dir("gif");
  TGifAnimation anim(64, 40, true);
  const std::unique_ptr<TMTC> pa = gradientFrame(64, 40, 0);
  const std::unique_ptr<TMTC> pb = gradientFrame(64, 40, 77);
  const TMTC& a = *pa;
  const TMTC& b = *pb;
  TMTC flat(64, 40);
  flat.fillAll(0xFF102030);
  anim.addFrame(a, 10);
  anim.addFrame(b, 10);
  anim.addFrame(b, 10);  // equal to the one before: merged, delays added
  anim.addFrame(flat, 200);
  ASSERT_EQ(anim.frameCount(), 3);
  ASSERT_TRUE(anim.save(dir.file("a.gif")));

  GifReader r(dir.file("a.gif"));
  ASSERT_NE(r.gif, nullptr);
  EXPECT_EQ(r.gif->SWidth, 64);
  EXPECT_EQ(r.gif->SHeight, 40);
  ASSERT_EQ(r.gif->ImageCount, 3);
  EXPECT_EQ(r.delay(0), 10);
  EXPECT_EQ(r.delay(1), 20);
  EXPECT_EQ(r.delay(2), 200);
  EXPECT_TRUE(r.loops());
  // Dithered frames stay close on average; a flat frame is exact.
  for (int i = 0; i < 2; ++i) {
    const TMTC& src = i == 0 ? a : b;
    double err = 0;
    for (Integer y = 0; y < 40; ++y)
      for (Integer x = 0; x < 64; ++x) {
        const auto c = r.rgb(i, x, y);
        const sBGRA s = *src.seekPixel(x, y);
        err += std::abs(c[0] - s.r) + std::abs(c[1] - s.g) + std::abs(c[2] - s.b);
      }
    EXPECT_LT(err / (64 * 40 * 3), 6.0) << "frame " << i;
  }
  EXPECT_EQ(r.rgb(2, 5, 5), (std::array<int, 3>{0x10, 0x20, 0x30}));

  // Without the loop flag no application block.
  TGifAnimation once(64, 40, false);
  once.addFrame(flat, 100);
  ASSERT_TRUE(once.save(dir.file("b.gif")));
  GifReader r2(dir.file("b.gif"));
  ASSERT_NE(r2.gif, nullptr);
  EXPECT_FALSE(r2.loops());
}

TEST(GifAnimation, SidesOutsideTheFormatWriteNothing) {
  TempDir dir("gifsides");
  for (const auto& [w, h] : {std::pair{0, 10}, {10, 0}, {-5, 10}, {65536, 1}, {1, 65536}}) {
    TGifAnimation anim(w, h, false);
    EXPECT_FALSE(anim.valid());
    TMTC img(1, 1);
    anim.addFrame(img, 10);
    EXPECT_FALSE(anim.save(dir.file("x.gif")));
  }
  EXPECT_FALSE(fs::exists(dir.file("x.gif")));
  TGifAnimation empty(10, 10, false);
  EXPECT_FALSE(empty.save(dir.file("empty.gif"))) << "no frame, no file";
}

}  // namespace
}  // namespace vg
