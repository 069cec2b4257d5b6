// Hostile native documents: files of a few hundred bytes whose records state sizes far beyond
// what they carry. Each loads or is refused with its record's error, costing what the file
// holds rather than what it states.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../document/paperFixture.h"
#include "../support/hooks.h"
#include "document/paper.h"
#include "files/paperFile.h"
#include "files/paperMessages.h"
#include "layers/imageChunk.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "support/hostileFiles.h"
#include "support/rounds.h"
#include "support/blockImages.h"

namespace vg {
namespace {

using test::KxiWriter;
using test::WarningCapture;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(VG_SANITIZE_BUILD)
constexpr bool kMeasureMemory = false;
#else
constexpr bool kMeasureMemory = true;
#endif

// The process's peak resident size so far, in MiB.
long peakMiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

std::unique_ptr<TPaper> loadHostile(const std::vector<Byte>& bytes, Byte expect = 0) {
  auto p = test::makePaper();
  TMemoryStream m(bytes);
  EXPECT_EQ(loadPaperStream(m, *p, "hostile.kxi"), expect);
  return p;
}

std::u16string layerFailed(Byte code) { return formatText(kReadFailedFmt, {kLayerWord}, code); }

std::vector<Byte> deflated(const std::vector<Byte>& raw) {
  uLongf n = compressBound(uLong(raw.size()));
  std::vector<Byte> out(n);
  EXPECT_EQ(compress(out.data(), &n, raw.data(), uLong(raw.size())), Z_OK);
  out.resize(n);
  return out;
}

using test::committedBlocks;

struct Hostile {
  const char* what;
  std::vector<Byte> file;
  Integer layers;                     // layers of the loaded document
  std::vector<std::u16string> warns;  // the warnings, in order (first ones)
};

// A one-layer 64 x 64 document whose layer record states a grid of 1024 x 1024 blocks: a run
// may then state up to 4 GiB.
KxiWriter farGrid() {
  KxiWriter k(64, 64);
  k.layer(0, 64, 64, 0, 0, 1024, 1024);
  return k;
}

std::vector<Hostile> hostileFiles() {
  std::vector<Hostile> t;
  constexpr Cardinal kAlmost4GiB = 0xFFFFF000u;  // 2^20 - 1 blocks
  {
    // An LH5 run stating 4 GiB in 163 bytes: more than so few bytes can unpack to.
    KxiWriter k = farGrid();
    k.blockRun(1, kAlmost4GiB / 4096, kAlmost4GiB, test::lh5Bomb(25));
    t.push_back({"LH5 run of 4 GiB", k.bytes(), 1, {layerFailed(25)}});
  }
  {
    // The same with enough blocks for the size: decoded piece by piece, the run stops at the
    // first block off the layer.
    KxiWriter k = farGrid();
    k.blockRun(1, kAlmost4GiB / 4096, kAlmost4GiB, test::lh5Bomb(258));
    t.push_back({"LH5 run of 4 GiB that can unpack", k.bytes(), 1, {layerFailed(25)}});
  }
  {
    // A zlib run stating 4 GiB in 232 bytes.
    KxiWriter k = farGrid();
    auto z = deflated(std::vector<Byte>(4096, 0));
    z.resize(232, 0);
    k.blockRun(3, kAlmost4GiB / 4096, kAlmost4GiB, z);
    t.push_back({"zlib run of 4 GiB", k.bytes(), 1, {layerFailed(25)}});
  }
  {
    // 100 records of 10000 x 10000 layers whose block data fail (a tenth under the sanitizers,
    // where each layer's block arrays take a fifth of a second to make and free, and where the
    // peak is not measured).
    KxiWriter k(64, 64);
    for (int i = 0; i < test::rounds(100); ++i) {
      k.layer(0, 10000, 10000);
      k.chunk("ZBIX", {});
    }
    t.push_back({"100 failing large layers", k.bytes(), 1,
                 std::vector<std::u16string>(3, layerFailed(16))});
  }
  {
    // 100 layer tones of 4096 x 4096 that state no raw bytes.
    KxiWriter k(64, 64);
    k.layer(0, 64, 64);
    k.colourRun(4, 0);
    for (int i = 0; i < 100; ++i) k.tone(0, 4096, 4096, 0, {});
    t.push_back(
        {"100 empty large tones", k.bytes(), 1, std::vector<std::u16string>(3, layerFailed(13))});
  }
  {
    // A layer far off the paper.
    KxiWriter k(64, 64);
    k.layer(0, 64, 64, 0x7FFFFFFF, 0);
    k.colourRun(4, 0);
    k.layer(0, 64, 64, 0, -0x7FFFFFFF);
    k.colourRun(4, 0);
    t.push_back({"view positions past 2^29", k.bytes(), 1, {layerFailed(21), layerFailed(21)}});
  }
  {
    // A layer mask far off the paper.
    KxiWriter k(64, 64);
    k.layer(0, 64, 64);
    k.colourRun(4, 0);
    std::vector<Byte> m(32, 0);
    putLE32(m.data() + 4, 0x7FFFFFFF);
    putLE32(m.data() + 12, 64);
    putLE32(m.data() + 16, 64);
    k.chunk("ZLYM", m);
    t.push_back({"mask position past 2^29",
                 k.bytes(),
                 1,
                 {formatText(kReadFailedFmt, {kSelectionWord}, 25)}});
  }
  return t;
}

// Each file is a case of its own, so that the sharded suite spreads the costly ones over its
// processes.
class HostileDocument : public testing::TestWithParam<std::size_t> {
 protected:
  // The peak of a one-layer document of the same paper, loaded once per process; every file
  // stays within 256 MiB above it.
  static void SetUpTestSuite() {
    KxiWriter k(64, 64);
    k.layer(0, 64, 64);
    k.colourRun(4, 0);
    auto p = loadHostile(k.bytes());
    ASSERT_EQ(p->getLayerCount(), 1);
    base = peakMiB();
  }
  static inline long base = 0;
};

TEST_P(HostileDocument, CostsWhatItHolds) {
  const std::vector<Hostile> files = hostileFiles();
  ASSERT_LT(GetParam(), files.size());
  const Hostile& h = files[GetParam()];
  SCOPED_TRACE(h.what);
  WarningCapture warnings;
  auto p = loadHostile(h.file);
  EXPECT_EQ(p->getLayerCount(), h.layers);
  ASSERT_GE(warnings.count(), int(h.warns.size()));
  for (std::size_t i = 0; i < h.warns.size(); ++i) EXPECT_EQ(warnings.warnings()[i], h.warns[i]);
  if (kMeasureMemory) {
    EXPECT_LE(peakMiB() - base, 256);
  }
}

INSTANTIATE_TEST_SUITE_P(HostileDocuments, HostileDocument,
                         testing::Range(std::size_t{0}, hostileFiles().size()));

TEST(HostileDocuments, TwentyThousandLayersStopAtTheLimit) {
  // Every layer is a document's own (a default tone, previews): the list's limit is what keeps
  // a file from asking for more of them. A paper's list starts at the limit of 10,000; the
  // loader asks the list, so a list holding at most 40 shows the same stop over 20,000 records
  // without making 10,000 layers first.
  static_assert(kLayerListLimit == 10000);
  constexpr Integer kLimit = 40;
  KxiWriter k(64, 64);
  for (int i = 0; i < 20000; ++i) {
    k.layer(i, 1, 1);
    k.colourRun(1, 0);
  }
  auto p = test::makePaper();
  ASSERT_EQ(p->__getLayerMngr()->limitNum, kLayerListLimit);
  p->__getLayerMngr()->limitNum = kLimit;
  WarningCapture warnings;
  TMemoryStream m(k.bytes());
  EXPECT_EQ(loadPaperStream(m, *p, "hostile.kxi"), 0);
  EXPECT_EQ(p->getLayerCount(), kLimit);
  ASSERT_GE(warnings.count(), 1);
  EXPECT_EQ(warnings.warnings()[0], layerFailed(21));
}

TEST(HostileDocuments, RunsThatCanUnpackLoadAsUniformBlocks) {
  // Within what their bytes can hold, an LH5 run of zero-bit matches and a zlib stream that ends
  // after its first block load; their blocks of one colour stay uncommitted.
  struct Case {
    const char* what;
    Byte kind;
    std::vector<Byte> data;
    Cardinal colour;
  };
  // 255 blocks: a whole number of the LH5 stream's 255-byte matches.
  constexpr Cardinal kBlocks = 255, kRaw = kBlocks * 4096;
  auto z = deflated(std::vector<Byte>(4096, 0));
  z.resize(kRaw / 1032 + 1, 0);  // the stream ends, its padding follows
  const Case cases[] = {{"LH5", 1, test::lh5Bomb(1), 0x14141414u}, {"zlib", 3, z, 0u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KxiWriter k(2048, 2048);
    k.layer(0, 2048, 2048);
    k.blockRun(c.kind, kBlocks, kRaw, c.data);
    k.colourRun(4096 - kBlocks, 0x01020304u);
    WarningCapture warnings;
    auto p = loadHostile(k.bytes());
    EXPECT_EQ(warnings.count(), 0);
    ASSERT_EQ(p->getLayerCount(), 1);
    const CBlockVMTC& img = *p->getLayer(0)->Image();
    EXPECT_EQ(committedBlocks(img), 0);
    EXPECT_EQ(img.seekBlockBP(0, 0)->bgCol.word(), c.colour);
    EXPECT_EQ(img.seekBlockBP(62, 3)->bgCol.word(), c.colour);
    EXPECT_EQ(img.seekBlockBP(63, 3)->bgCol.word(), 0x01020304u);
  }
}

TEST(HostileDocuments, ThumbnailsStatingMoreThanTheyHold) {
  // A thumbnail wider than 256 pixels is refused before anything is made; an image chunk whose
  // packed bytes cannot unpack to its raw size, and one whose raw size is short of its image,
  // are refused by the chunk reader.
  {
    KxiWriter k(64, 64, 0x1);
    k.append(KxiWriter::imageChunk(0, 32767, 32767, 0xFFFFFFFCu, {0}));
    TMemoryStream m(k.bytes());
    m.seek(56);
    std::unique_ptr<TMTC> img;
    EXPECT_EQ(loadThumbnail(m, img), 13);
    EXPECT_EQ(img, nullptr);
  }
  struct Case {
    const char* what;
    Integer w, h;
    Cardinal raw;
    std::vector<Byte> packed;
    Byte code;
  };
  const Case cases[] = {
      {"1 GiB from one byte", 16384, 16384, 16384u * 16384u * 4u, {0}, 9},
      {"raw size 0", 4096, 4096, 0, {}, 13},
      {"raw size short of the image", 255, 1, 1019, test::lh5Bomb(1), 13},
      {"can unpack", 255, 1, 1020, test::lh5Bomb(1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream m(KxiWriter::imageChunk(3, c.w, c.h, c.raw, c.packed));
    std::unique_ptr<TMTC> img;
    EXPECT_EQ(loadImageChunkMTC(m, img), c.code);
    EXPECT_EQ(img != nullptr, c.code == 0);
  }
}

}  // namespace
}  // namespace vg
