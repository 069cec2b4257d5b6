// The pool that writes the replay's numbered PNG frames on threads of its own.
#include "files/pngSavePool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/imageFile.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

using test::TempDir;

// Twelve good jobs and one that must fail go through the pool together; files are read back only
// after waitAll(), since until then a frame may still be unwritten.
TEST(PngSavePool, EveryJobIsWrittenBeforeWaitAllReturns) {
  TempDir dir("pool");
  TPNGSaveThread pool(2, 2);
  for (int i = 0; i < 12; ++i) {
    auto img = std::make_unique<TMTC>(30 + i, 20);
    // i * 10 peaks at 110 and fits the low byte; with the width 30 + i it ties each file to its
    // job.
    img->fillAll(0xFF000000u | Cardinal(i * 10));
    pool.add(std::move(img), dir.file(std::to_string(i) + ".png"), 72);
  }
  pool.add(std::make_unique<TMTC>(4, 4), dir.file("nofolder/x.png"), 72);
  pool.waitAll();
  for (int i = 0; i < 12; ++i) {
    std::unique_ptr<TMTC> img = loadImageFile(dir.file(std::to_string(i) + ".png"), nullptr);
    ASSERT_NE(img, nullptr) << i;
    EXPECT_EQ(img->Width(), 30 + i);
    EXPECT_EQ(img->getColor(3, 3) & 0xFF, Cardinal(i * 10));
  }
  EXPECT_EQ(pool.failures(), 1);
}

}  // namespace
}  // namespace vg
