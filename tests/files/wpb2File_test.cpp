// The older layered picture import: header values, layer heads, the run decoder, the row order,
// the first-generation blend modes' alpha, the active layer and the recomposite; and the mends:
// sizes checked before use, runs cut at the picture's end, truncated files refused, blend modes
// past the list refused, an active index past the last layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../document/paperFixture.h"
#include "../support/hooks.h"
#include "../support/tempFiles.h"
#include "../support/wpb2Writer.h"
#include "codec/stream.h"
#include "core/TrueCnvs.h"
#include "core/vtc.h"
#include "document/paper.h"
#include "files/wpb2File.h"
#include "layers/layerData.h"
#include "support/blockImages.h"

namespace vg {
namespace {

using test::WarningCapture;
using test::Wpb2File;
using test::Wpb2Layer;

constexpr std::u16string_view kUnknownFormat = u"未知の形式です";

Integer import(const std::vector<Byte>& bytes, TPaper& paper) {
  TMemoryStream s(bytes);
  return importWpb2Stream(s, paper, "test.wpb");
}

// Pixels 0xRRGGBB, distinct per position.
std::uint32_t distinct(std::uint32_t i) { return (i * 0x010305u + 0x102030u) & 0xFFFFFFu; }

// A picture of w x h distinct pixels in file order.
std::vector<std::uint32_t> picture(std::uint32_t w, std::uint32_t h, std::uint32_t seed = 0) {
  std::vector<std::uint32_t> px(std::size_t(w) * h);
  for (std::uint32_t i = 0; i < px.size(); ++i) px[i] = distinct(i + seed);
  return px;
}

// The layer pixel the file's pixel i lands on: rows from the bottom up, left to right.
Cardinal layerPixelOfFileIndex(const CLayerData& ld, std::uint32_t i) {
  const Integer w = ld.Image()->Width(), h = ld.Image()->Height();
  return ld.Image()->getColor(Integer(i) % w, h - 1 - Integer(i) / w);
}

using test::committedBlocks;

Wpb2File oneLayer(std::uint32_t w, std::uint32_t h, std::vector<Byte> data, Byte mode = LM_STD) {
  Wpb2File f;
  f.width = w;
  f.height = h;
  Wpb2Layer l;
  l.mode = mode;
  l.data = std::move(data);
  f.layers.push_back(std::move(l));
  return f;
}

TEST(Wpb2File, ThreeLayersWithTheirHeadsPixelsAndTheDocumentsSettings) {
  WarningCapture warnings;
  Wpb2File f;
  f.width = 37;  // edge blocks of both kinds
  f.height = 45;
  f.canvas = 0x00C0B0A0;
  f.active = 1;
  const Byte modes[3] = {LM_STD, LM_SCR, LM_PASSTHROUGH};
  const Byte opacity[3] = {255, 128, 0};
  const Byte visible[3] = {1, 0, 7};
  for (int i = 0; i < 3; ++i)
    f.layers.push_back({modes[i],
                        opacity[i],
                        visible[i],
                        test::wpbEncode(picture(f.width, f.height, std::uint32_t(i) * 977)),
                        {}});
  auto paper = test::makePaper();
  ASSERT_EQ(import(f.bytes(), *paper), 1);
  EXPECT_EQ(warnings.count(), 0);
  EXPECT_EQ(paper->PaperSize().x, 37);
  EXPECT_EQ(paper->PaperSize().y, 45);
  EXPECT_EQ(paper->PaperDPI(), 0);
  EXPECT_EQ(paper->CanvasColor(), 0x00C0B0A0u);
  EXPECT_TRUE(paper->isVisCanvasColor());
  ASSERT_EQ(paper->getLayerCount(), 3);
  EXPECT_EQ(paper->__getLayerMngr()->TotalNumber(), 3);
  for (Integer i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CLayerData& ld = *paper->getLayer(i);
    EXPECT_EQ(ld.Caption(), "レイヤー" + std::to_string(i + 1));
    EXPECT_EQ(ld.mode(), modes[i]);
    EXPECT_EQ(ld.Opacity(), opacity[i]);
    EXPECT_EQ(ld.Visible(), visible[i] != 0);
    ASSERT_EQ(ld.Image()->Width(), 37);
    ASSERT_EQ(ld.Image()->Height(), 45);
    // Every pixel where the row order puts it, with alpha 0 (modes from the normal one up).
    const std::vector<std::uint32_t> px = picture(37, 45, std::uint32_t(i) * 977);
    std::uint32_t wrong = 0;
    for (std::uint32_t k = 0; k < px.size(); ++k) wrong += layerPixelOfFileIndex(ld, k) != px[k];
    EXPECT_EQ(wrong, 0u);
  }
  EXPECT_EQ(paper->ActiveLayer(), 1);
  EXPECT_EQ(paper->EditMode(), emLayerImage);
}

TEST(Wpb2File, FirstPixelIsBottomLeftAndBytesAreRedGreenBlue) {
  // Row 0 of the file: (1, 2, 3) then white; row 1: black, black.
  std::vector<Byte> d;
  test::wpbCopy(d, {0x010203, 0xFFFFFF});
  test::wpbRepeat(d, 2, 0x000000);
  auto paper = test::makePaper();
  ASSERT_EQ(import(oneLayer(2, 2, d).bytes(), *paper), 1);
  const CBlockVMTC& img = *paper->getLayer(0)->Image();
  const sBGRA c = sBGRA::fromWord(img.getColor(0, 1));
  EXPECT_EQ(c.r, 1);
  EXPECT_EQ(c.g, 2);
  EXPECT_EQ(c.b, 3);
  EXPECT_EQ(c.a, 0);
  EXPECT_EQ(img.getColor(1, 1), 0x00FFFFFFu);
  EXPECT_EQ(img.getColor(0, 0), 0u);
  EXPECT_EQ(img.getColor(1, 0), 0u);
}

TEST(Wpb2File, EachRunKindConsumesAndWritesItsShare) {
  // 130 x 2: 255 (nothing), 0 with a pixel (nothing), 125 copying 130 pixels (row 0), 124
  // repeating one pixel and 6 repeating another (row 1).
  std::vector<Byte> d{255};
  test::wpbRepeat(d, 0, 0xABCDEF);
  const std::vector<std::uint32_t> row0 = picture(130, 1, 5);
  test::wpbCopy(d, row0);
  ASSERT_EQ(d[5], 125);
  test::wpbRepeat(d, 124, 0x112233);
  test::wpbRepeat(d, 6, 0x445566);
  auto paper = test::makePaper();
  ASSERT_EQ(import(oneLayer(130, 2, d).bytes(), *paper), 1);
  const CBlockVMTC& img = *paper->getLayer(0)->Image();
  for (Integer x = 0; x < 130; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(img.getColor(x, 1), row0[std::size_t(x)]);
    EXPECT_EQ(img.getColor(x, 0), x < 124 ? 0x112233u : 0x445566u);
  }
}

TEST(Wpb2File, LastLayerByteGivesOneTo256LayersCaptionedFromOne) {
  for (const Byte last : {Byte(0), Byte(255)}) {
    SCOPED_TRACE(int(last));
    Wpb2File f;
    f.width = 3;
    f.height = 2;
    for (int i = 0; i <= last; ++i) {
      std::vector<Byte> d;
      test::wpbRepeat(d, 6, distinct(std::uint32_t(i)));
      f.layers.push_back({LM_STD, Byte(i), 1, d, {}});
    }
    auto paper = test::makePaper();
    ASSERT_EQ(import(f.bytes(), *paper), 1);
    ASSERT_EQ(paper->getLayerCount(), last + 1);
    for (Integer i = 0; i <= last; ++i) {
      const CLayerData& ld = *paper->getLayer(i);
      EXPECT_EQ(ld.Caption(), "レイヤー" + std::to_string(i + 1));
      EXPECT_EQ(ld.Opacity(), Byte(i));
      EXPECT_EQ(ld.Image()->getColor(2, 0), distinct(std::uint32_t(i)));
    }
    EXPECT_EQ(paper->ActiveLayer(), 0);
  }
}

TEST(Wpb2File, FirstGenerationModesAreOpaqueAndOneColourLayersKeepNoBlocks) {
  struct Case {
    Byte mode;
    Byte alpha;
  };
  const Case cases[] = {{LM_MUL, 255}, {LM_ADD, 255}, {LM_SUB, 255}, {LM_STD, 0}, {LM_SCR, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    // Layer 0 has photographic pixels, layer 1 one colour.
    Wpb2File f;
    f.width = 96;
    f.height = 64;
    f.layers.push_back({c.mode, 255, 1, test::wpbEncode(picture(96, 64)), {}});
    f.layers.push_back(
        {c.mode, 255, 1, test::wpbEncode(std::vector<std::uint32_t>(96 * 64, 0x336699)), {}});
    auto paper = test::makePaper();
    ASSERT_EQ(import(f.bytes(), *paper), 1);
    for (Integer i = 0; i < 2; ++i) {
      const CBlockVMTC& img = *paper->getLayer(i)->Image();
      Integer wrong = 0;
      for (Integer y = 0; y < 64; ++y)
        for (Integer x = 0; x < 96; ++x) wrong += (img.getColor(x, y) >> 24) != c.alpha;
      EXPECT_EQ(wrong, 0) << "layer " << i;
    }
    const CBlockVMTC& flat = *paper->getLayer(1)->Image();
    EXPECT_EQ(committedBlocks(flat), 0);
    EXPECT_EQ(flat.getColor(95, 63), 0x336699u | (Cardinal(c.alpha) << 24));
    EXPECT_GT(committedBlocks(*paper->getLayer(0)->Image()), 0);
  }
}

// The copy-in leaves every block as a plain copy of the picture followed by the release of
// uniform blocks does: the same blocks committed, the same values and pixels.
TEST(Wpb2File, TheCopyInEqualsAPlainCopyWithUniformBlocksReleased) {
  // 70 x 45: edge blocks on the right and at the bottom; a flat whole block, a whole block with
  // one pixel off, flat edge blocks (their padding keeps them committed) and photographic ones.
  constexpr std::uint32_t w = 70, h = 45;
  std::vector<std::uint32_t> px = picture(w, h);
  for (std::uint32_t i = 0; i < px.size(); ++i) {
    const std::uint32_t x = i % w, y = h - 1 - i / w;  // where the pixel lands
    if (x < 32 && y < 32 && !(x == 5 && y == 20)) px[i] = 0x404040;
    if (x >= 32 && x < 64 && y < 32) px[i] = 0x112233;
    if (x >= 64 && y < 32) px[i] = 0x123456;
    if (x < 32 && y >= 32) px[i] = 0x0000FF;
  }
  Wpb2File f;
  f.width = w;
  f.height = h;
  f.layers.push_back({LM_STD, 255, 1, test::wpbEncode(picture(w, h, 3)), {}});
  f.layers.push_back({LM_STD, 255, 1, test::wpbEncode(px), {}});
  auto paper = test::makePaper();
  ASSERT_EQ(import(f.bytes(), *paper), 1);

  TMTC flat{Integer(w), Integer(h)};
  for (std::uint32_t i = 0; i < px.size(); ++i)
    flat.seekPixel(Integer(i % w), Integer(h - 1 - i / w))->setWord(px[i]);
  CBlockVMTC expected{Integer(w), Integer(h)};
  expected.bltFrom(&flat, 0, 0, 255);
  expected.shrinkMemory(false);

  const CBlockVMTC& got = *paper->getLayer(1)->Image();
  ASSERT_EQ(got.repSize.x, expected.repSize.x);
  ASSERT_EQ(got.repSize.y, expected.repSize.y);
  Integer uniform = 0;
  for (Integer by = 0; by < got.repSize.y; ++by)
    for (Integer bx = 0; bx < got.repSize.x; ++bx) {
      SCOPED_TRACE(std::to_string(bx) + "," + std::to_string(by));
      const SBlockPack& g = *got.seekBlockBP(bx, by);
      const SBlockPack& e = *expected.seekBlockBP(bx, by);
      ASSERT_EQ(bool(g.commit), bool(e.commit));
      if (!e.commit) {
        ++uniform;
        EXPECT_EQ(g.bgCol.word(), e.bgCol.word());
      }
    }
  EXPECT_EQ(uniform, 1);
  Integer wrong = 0;
  for (Integer y = 0; y < Integer(h); ++y)
    for (Integer x = 0; x < Integer(w); ++x) wrong += got.getColor(x, y) != expected.getColor(x, y);
  EXPECT_EQ(wrong, 0);
}

TEST(Wpb2File, TheMergedImageIsAFreshCompositeOfTheLayers) {
  Wpb2File f;
  f.width = 90;
  f.height = 60;
  f.canvas = 0x0080FF40;
  f.layers.push_back({LM_MUL, 200, 1, test::wpbEncode(picture(90, 60)), {}});
  f.layers.push_back({LM_ADD, 90, 1, test::wpbEncode(picture(90, 60, 33)), {}});
  f.layers.push_back({LM_STD, 255, 1, test::wpbEncode(picture(90, 60, 7)), {}});
  auto paper = test::makePaper();
  ASSERT_EQ(import(f.bytes(), *paper), 1);
  // Snapshot of the merged pixels (the display image keeps its rows bottom-up).
  auto snapshot = [&] {
    std::vector<Cardinal> px;
    for (Integer y = 0; y < 60; ++y)
      for (Integer x = 0; x < 90; ++x) px.push_back(paper->VRAM()->getColor(x, y));
    return px;
  };
  const std::vector<Cardinal> imported = snapshot();
  paper->makeMergedImage();
  EXPECT_EQ(imported, snapshot());
  // The layers show: the composite is not the plain canvas.
  Integer canvas = 0;
  for (Cardinal c : imported) canvas += (c & 0xFFFFFF) == 0x80FF40;
  EXPECT_LT(canvas, 90 * 60 / 10);
}

TEST(Wpb2File, NotAWpb2FileOrNoFileLeavesTheDocumentAlone) {
  WarningCapture warnings;
  test::TempDir dir;
  auto paper = test::makePaper();
  EXPECT_EQ(importWpb2File(*paper, dir.file("missing.wpb")), 0);
  EXPECT_EQ(warnings.count(), 0);
  for (const char* magic : {"WPB1", "wpb2", "ZPIM"}) {
    SCOPED_TRACE(magic);
    Wpb2File f = oneLayer(2, 2, {8, 1, 2, 3});
    std::copy(magic, magic + 4, f.magic);
    const std::string path = dir.file("x.wpb");
    ASSERT_TRUE(f.write(path));
    warnings.clear();
    EXPECT_EQ(importWpb2File(*paper, path), 0);
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.warnings()[0], kUnknownFormat);
  }
  // A file too short to hold the magic is of no known format either.
  warnings.clear();
  EXPECT_EQ(import({'W', 'P'}, *paper), 0);
  EXPECT_EQ(warnings.count(), 1);
  EXPECT_EQ(paper->getLayerCount(), 0);
  EXPECT_FALSE(paper->Ready());
}

// ---- Mends ----

TEST(Wpb2File, SizesOutsideTheDocumentsLimitAreRefusedBeforeUse) {
  WarningCapture warnings;
  const std::uint32_t sides[][2] = {{0, 5},     {5, 0},     {70000, 70000},
                                    {10001, 1}, {1, 10001}, {0xFFFFFFFF, 1}};
  for (const auto& s : sides) {
    SCOPED_TRACE(std::to_string(s[0]) + " x " + std::to_string(s[1]));
    auto paper = test::makePaper();
    EXPECT_EQ(import(oneLayer(s[0], s[1], {1, 1, 2, 3}).bytes(), *paper), 0);
    EXPECT_EQ(paper->getLayerCount(), 0);
    EXPECT_FALSE(paper->Ready());
  }
  // A data size past the end of the file.
  Wpb2File f = oneLayer(4, 4, std::vector<Byte>(158, 0));
  f.layers[0].size = 0xFFFFFFFFu;
  ASSERT_EQ(f.bytes().size(), 200u);
  auto paper = test::makePaper();
  EXPECT_EQ(import(f.bytes(), *paper), 0);
  EXPECT_EQ(paper->getLayerCount(), 0);
  EXPECT_EQ(warnings.count(), 0);
}

TEST(Wpb2File, RunsAreCutAtThePicturesLastPixel) {
  // 3 x 1 and a run of 124, then more runs the picture has no room for.
  std::vector<Byte> d;
  test::wpbRepeat(d, 124, 0x0A0B0C);
  test::wpbCopy(d, picture(130, 1));
  auto paper = test::makePaper();
  ASSERT_EQ(import(oneLayer(3, 1, d).bytes(), *paper), 1);
  const CBlockVMTC& img = *paper->getLayer(0)->Image();
  for (Integer x = 0; x < 3; ++x) EXPECT_EQ(img.getColor(x, 0), 0x0A0B0Cu);
  // A copy run crossing the end too.
  paper = test::makePaper();
  d.clear();
  test::wpbCopy(d, picture(130, 1));
  ASSERT_EQ(import(oneLayer(5, 2, d).bytes(), *paper), 1);
  for (Integer i = 0; i < 10; ++i)
    EXPECT_EQ(layerPixelOfFileIndex(*paper->getLayer(0), std::uint32_t(i)),
              distinct(std::uint32_t(i)));
}

TEST(Wpb2File, AFileCutAnywhereIsRefused) {
  Wpb2File f;
  f.width = 6;
  f.height = 4;
  for (std::uint32_t i = 0; i < 3; ++i) {
    std::vector<Byte> d{255};
    test::wpbRepeat(d, 0, 0x010101);
    test::wpbRepeat(d, 5, distinct(i));
    test::wpbCopy(d, picture(19, 1, i));
    f.layers.push_back({Byte(i), 200, 1, d, {}});
  }
  const std::vector<Byte> whole = f.bytes();
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    auto paper = test::makePaper();
    EXPECT_EQ(import(std::vector<Byte>(whole.begin(), whole.begin() + std::ptrdiff_t(n)), *paper),
              0);
  }
  auto paper = test::makePaper();
  EXPECT_EQ(import(whole, *paper), 1);
  EXPECT_EQ(paper->getLayerCount(), 3);
}

TEST(Wpb2File, LongDataBlocksAndDataPastThePictureAreReadThrough) {
  // 400 x 300 distinct pixels take about 370 KB of copy runs, read in more than one piece; the
  // first layer's data goes on for 300 KB past the picture, which the second layer's head
  // follows.
  constexpr std::uint32_t w = 400, h = 300;
  Wpb2File f;
  f.width = w;
  f.height = h;
  std::vector<Byte> first = test::wpbEncode(picture(w, h));
  while (first.size() < 700000) test::wpbCopy(first, picture(130, 1, 77));
  f.layers.push_back({LM_STD, 255, 1, first, {}});
  f.layers.push_back({LM_STD, 255, 1, test::wpbEncode(picture(w, h, 5)), {}});
  auto paper = test::makePaper();
  ASSERT_EQ(import(f.bytes(), *paper), 1);
  ASSERT_EQ(paper->getLayerCount(), 2);
  for (Integer i = 0; i < 2; ++i) {
    const std::vector<std::uint32_t> px = picture(w, h, i == 0 ? 0 : 5);
    std::uint32_t wrong = 0;
    for (std::uint32_t k = 0; k < px.size(); ++k)
      wrong += layerPixelOfFileIndex(*paper->getLayer(i), k) != px[k];
    EXPECT_EQ(wrong, 0u) << "layer " << i;
  }
}

TEST(Wpb2File, DataEndingEarlyKeepsWhatTheWorkingImageHeld) {
  // Layer 1 holds only its first row: the rows above show layer 0's pixels there.
  Wpb2File f;
  f.width = 4;
  f.height = 3;
  f.layers.push_back({LM_STD, 255, 1, test::wpbEncode(picture(4, 3)), {}});
  std::vector<Byte> d;
  test::wpbRepeat(d, 4, 0x00FF00);
  // A run whose pixel is not in the data ends it.
  d.push_back(3);
  d.push_back(0xFF);
  f.layers.push_back({LM_STD, 255, 1, d, {}});
  auto paper = test::makePaper();
  ASSERT_EQ(import(f.bytes(), *paper), 1);
  const CLayerData& top = *paper->getLayer(1);
  const std::vector<std::uint32_t> first = picture(4, 3);
  for (std::uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(layerPixelOfFileIndex(top, i), i < 4 ? 0x00FF00u : first[i]) << i;
}

TEST(Wpb2File, ModesPastTheListAreRefusedAndTheActiveIndexStaysInTheList) {
  std::vector<Byte> d;
  test::wpbRepeat(d, 4, 0x123456);
  for (const Byte mode : {Byte(23), Byte(255)}) {
    auto paper = test::makePaper();
    EXPECT_EQ(import(oneLayer(2, 2, d, mode).bytes(), *paper), 0) << int(mode);
  }
  Wpb2File f;
  f.width = 2;
  f.height = 2;
  f.active = 9;
  for (int i = 0; i < 3; ++i) f.layers.push_back({LM_STD, 255, 1, d, {}});
  auto paper = test::makePaper();
  ASSERT_EQ(import(f.bytes(), *paper), 1);
  EXPECT_EQ(paper->ActiveLayer(), 2);
  EXPECT_EQ(paper->EditMode(), emLayerImage);
}

}  // namespace
}  // namespace vg
