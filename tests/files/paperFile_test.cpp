// The native document file: save and load round trips, the golden bytes of the records, the
// header checks, the chunk loop's handling of damaged and unknown chunks, and the mends (no
// save in place, a save fails when a part fails, lengths checked, values from the file checked).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../document/paperFixture.h"
#include "../support/hooks.h"
#include "document/paper.h"
#include "files/paperChunks.h"
#include "files/paperFile.h"
#include "layers/layerData.h"
#include "layers/maskMngr.h"

namespace vg {
namespace {

using test::DocBuilder;
using test::WarningCapture;

namespace fs = std::filesystem;

struct TempDir {
  TempDir() {
    char tmpl[] = "/tmp/vg-paperfile-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

std::vector<Byte> readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<Byte>& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Every block of two layer images: the same grid, committed state, pixels or uniform colour.
::testing::AssertionResult sameBlocks(const CBlockVMTC& a, const CBlockVMTC& b) {
  if (a.repSize.x != b.repSize.x || a.repSize.y != b.repSize.y || a.Width() != b.Width() ||
      a.Height() != b.Height())
    return ::testing::AssertionFailure() << "geometry differs";
  for (Integer y = 0; y < a.repSize.y; ++y)
    for (Integer x = 0; x < a.repSize.x; ++x) {
      const SBlockPack* p = a.seekBlockBP(x, y);
      const SBlockPack* q = b.seekBlockBP(x, y);
      if (p->commit != q->commit)
        return ::testing::AssertionFailure() << "block " << x << "," << y << " commit differs";
      if (p->commit ? std::memcmp(p->vAddr, q->vAddr, p->vLength) != 0
                    : p->bgCol.word() != q->bgCol.word())
        return ::testing::AssertionFailure() << "block " << x << "," << y << " differs";
    }
  return ::testing::AssertionSuccess();
}

std::unique_ptr<TPaper> load(const std::string& path, Byte expect = 0) {
  auto p = test::makePaper();
  EXPECT_EQ(loadPaperFile(path, *p), expect);
  return p;
}

constexpr Cardinal kBasic = kPaperFlagLayers | kPaperFlagThumbnail;

TEST(PaperFile, OneLayerRoundTrip) {
  TempDir dir;
  DocBuilder doc(150, 90);
  TPaper& src = *doc.paper;
  src.getLayer(0)->setCaption("背景");
  const std::string path = dir.file("one.kxi");
  ASSERT_TRUE(savePaperFile(path, src, kBasic));
  auto dst = load(path);
  ASSERT_EQ(dst->getLayerCount(), 1);
  EXPECT_EQ(dst->PaperSize().x, 150);
  EXPECT_EQ(dst->PaperSize().y, 90);
  EXPECT_EQ(dst->PaperDPI(), 72);
  const CLayerData& a = *src.getLayer(0);
  const CLayerData& b = *dst->getLayer(0);
  EXPECT_TRUE(sameBlocks(*a.Image(), *b.Image()));
  EXPECT_EQ(b.Caption(), "背景");
  EXPECT_EQ(b.mode(), a.mode());
  EXPECT_EQ(b.Opacity(), a.Opacity());
  EXPECT_TRUE(b.Visible());
  // One empty saved selection and the first layer active.
  EXPECT_EQ(dst->__getMaskMngr()->getMaskCount(), 1);
  EXPECT_EQ(dst->ActiveLayer(), 0);
}

}  // namespace
}  // namespace vg
