// The built-in pen-method pictures: nine upright 32 × 32 images with alpha 0, decoded from the
// compiled-in BMP files, and the icon of every paint mode.
#include "materials/builtinIcons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/tempFiles.h"

namespace vg {
namespace {

std::string iconFile(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(VG_TEST_DATA_DIR) / "../../../data/icons";
  return (dir.lexically_normal() / (name + ".bmp")).string();
}

TEST(BuiltinIcons, NineUprightPicturesWithAlphaZero) {
  const TBuiltinIconStore store;
  struct Entry {
    const TMTC* image;
    const char* file;
  };
  const Entry entries[] = {
      {store.icon(0), "spread"},        {store.penIcon(0), "pencil"},
      {store.penIcon(1), "watercolor"}, {store.penIcon(2), "blur"},
      {store.penIcon(3), "eraser"},     {store.penIcon(5), "airbrush"},
      {store.penIcon(6), "fingertip"},  {store.penIcon(7), "burn"},
      {store.penIcon(8), "dodge"},
  };
  for (const Entry& e : entries) {
    ASSERT_NE(e.image, nullptr) << e.file;
    ASSERT_EQ(e.image->Width(), 32) << e.file;
    ASSERT_EQ(e.image->Height(), 32) << e.file;
    const auto bmp = test::fileBytes(iconFile(e.file));
    ASSERT_EQ(bmp.size(), 3128u) << e.file;
    // The file's last row is the picture's top row.
    for (Integer y = 0; y < 32; ++y)
      for (Integer x = 0; x < 32; ++x) {
        const Byte* p = bmp.data() + 54 + (31 - y) * 96 + x * 3;
        const Cardinal want = Cardinal(p[0]) | Cardinal(p[1]) << 8 | Cardinal(p[2]) << 16;
        ASSERT_EQ(e.image->getColor(x, y), want) << e.file << " at " << x << "," << y;
      }
  }
  // Icon 4 is icon 2's image; other indexes are none.
  EXPECT_EQ(store.penIcon(4), store.penIcon(2));
  EXPECT_EQ(store.penIcon(9), nullptr);
  EXPECT_EQ(store.penIcon(-1), nullptr);
  EXPECT_EQ(store.icon(1), nullptr);
  // The drop stands upright: white above its tip, blue below it.
  EXPECT_EQ(store.penIcon(2)->getColor(16, 1), 0x00FFFFFFu);
  EXPECT_NE(store.penIcon(2)->getColor(16, 20), 0x00FFFFFFu);
}

TEST(BuiltinIcons, EveryPaintModeHasItsPicture) {
  setBuiltinIconStore(&builtinIconStore());
  const TBuiltinIconStore& s = builtinIconStore();
  // clang-format off
  const TMTC* want[kPaintModeCount] = {
    s.penIcon(4),                                            // pmBlur1
    s.penIcon(0), s.penIcon(3), s.penIcon(1), s.penIcon(5),  // generation 3
    s.penIcon(2), s.penIcon(6), s.penIcon(7), s.penIcon(8),
    s.penIcon(0), s.penIcon(3), s.penIcon(1), s.penIcon(5),  // generation 4
    s.penIcon(2), s.penIcon(6), s.icon(0), s.penIcon(7), s.penIcon(8),
    s.penIcon(0), s.penIcon(3), s.penIcon(1), s.penIcon(5),  // generation 5
    s.penIcon(0), s.penIcon(3), s.penIcon(1), s.penIcon(5),  // generation 6
  };
  // clang-format on
  for (Integer m = 0; m < kPaintModeCount; ++m) {
    const TMTC* got = getPenMethodIcon(static_cast<TPaintMode>(m));
    ASSERT_NE(got, nullptr) << m;
    EXPECT_EQ(got, want[m]) << m;
  }
  setBuiltinIconStore(nullptr);
}

}  // namespace
}  // namespace vg
