// The layered PSD import: layers with their rectangles, modes, dissolve, locks, labels, links,
// clipping, set entries and masks; the merged image of a file without layers and the extra
// channels as saved selections; the caption counter; and the sizes and lengths a hostile file
// states, refused before they allocate or before the document changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../document/paperFixture.h"
#include "../support/psdBuilder.h"
#include "codec/stream.h"
#include "core/utfText.h"
#include "document/paper.h"
#include "files/psdFile.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

namespace vg {
namespace {

using test::PsdFile;
using test::PsdLayer;

Byte importPsd(const std::vector<Byte>& bytes, TPaper& paper) {
  // The status comes back unchanged: 0 means the paper now holds the file, and the tests below
  // tell the refusals apart by their other values.
  TMemoryStream s(bytes);
  return loadPsdStream(s, paper, "test.psd");
}

// Layer captions are UTF-8 and are converted here to compare with u"" literals; the selections'
// captions need no such step.
std::u16string titleOf(const CLayerData* ld) { return utf8ToUtf16(ld->Caption()); }

// A w x h RGB file with a layer section.
PsdFile layered(Cardinal w = 8, Cardinal h = 4) {
  PsdFile f;
  f.width = w;
  f.height = h;
  f.layerSection = true;
  f.mergedPlanes({0, 0, 0});
  return f;
}

// A layer covering (l, t, r, b) with red, green, blue and alpha of the given values.
PsdLayer colourLayer(Integer l, Integer t, Integer r, Integer b, Byte red, Byte alpha = 255) {
  PsdLayer L;
  L.left = l;
  L.top = t;
  L.right = r;
  L.bottom = b;
  // The order of the fills fixes the indices into channels: 0 is alpha, 1 red, 2 green, 3 blue.
  // Tests that alter one channel rely on it. Green 20 and blue 30 appear as 0x141E in the expected
  // colours.
  L.fill(-1, alpha).fill(0, red).fill(1, 20).fill(2, 30, 0);
  return L;
}

TEST(PsdImport, LayerlessFileBecomesItsBackgroundAndSelections) {
  PsdFile f;
  f.channels = 5;
  f.mergedPlanes({10, 20, 30, 0, 0});
  // Rows lie plane after plane with two rows to a plane, so the three colour planes take rows 0 to
  // 5 and row 6 starts the fourth.
  f.merged[3 * 2][1] = 200;  // the first extra channel, row 0, pixel 1
  // The names are length-prefixed strings in channel order: a length of 0 for the first extra
  // channel, then 3 and "abc" for the second.
  f.resources.push_back({1006, "", {0, 3, 'a', 'b', 'c'}});
  auto paper = test::makePaper();
  ASSERT_EQ(importPsd(f.build(), *paper), 0);
  ASSERT_EQ(paper->getLayerCount(), 1);
  const CLayerData* ld = paper->getLayer(0);
  EXPECT_EQ(titleOf(ld), u"背景");
  EXPECT_TRUE(ld->MaskProtected());
  EXPECT_EQ(paper->PaperSize().x, 4);
  EXPECT_EQ(ld->Image()->getColor(3, 1), 0xFF0A141Eu);
  CMaskMngr* mm = paper->__getMaskMngr();
  // Two extra channels give two selections, and the import adds an empty one of its own.
  ASSERT_EQ(mm->getMaskCount(), 3);
  // An empty name takes the numbered default; the second is named.
  EXPECT_EQ(mm->getMask(0)->Caption(), u"(選択範囲 1)");
  EXPECT_EQ(mm->getMask(0)->getMaskValue(1, 0), 200u);
  EXPECT_EQ(mm->getMask(1)->Caption(), u"abc");
  // The import's new empty selection is last and current.
  EXPECT_FALSE(mm->getMask(2)->hasMask());
  EXPECT_EQ(mm->getCurIndex(), 2);
  // With no layer records the counter is 0 - 1.
  EXPECT_EQ(paper->__getLayerMngr()->TotalNumber(), -1);

  // Unicode names win over the legacy ones.
  std::vector<Byte> wide = test::psdUnicode(u"選");
  const auto second = test::psdUnicode(u"x");
  // Resource 1045 holds the names back to back, so both strings go into one block. Resource 1006
  // is still in the file, which is what makes this a test of precedence.
  wide.insert(wide.end(), second.begin(), second.end());
  f.resources.push_back({1045, "", wide});
  auto again = test::makePaper();
  ASSERT_EQ(importPsd(f.build(), *again), 0);
  EXPECT_EQ(again->__getMaskMngr()->getMask(0)->Caption(), u"選");
  EXPECT_EQ(again->__getMaskMngr()->getMask(1)->Caption(), u"x");
}

TEST(PsdImport, LayerRectanglesPlacesAndTitles) {
  PsdFile f = layered(200, 100);
  PsdLayer a = colourLayer(-10, -20, 90, 80, 100);
  // The fill order in colourLayer makes index 1 the red channel. One odd value in the corner shows
  // that the rectangle's first pixel lands at (0, 0) of the image.
  a.channels[1].rows[0][0] = 7;  // red of the rectangle's first pixel
  f.layers.push_back(a);
  PsdLayer b = colourLayer(0, 0, 0, 0, 0);
  b.name = "abc";
  f.layers.push_back(b);
  PsdLayer c = colourLayer(5, 5, 6, 6, 1);
  c.name = "abc";
  c.block("luni", test::psdUnicode(u"ユニ"));
  f.layers.push_back(c);
  f.resources.push_back({1044, "", test::psdU32(7)});
  auto paper = test::makePaper();
  ASSERT_EQ(importPsd(f.build(), *paper), 0);
  ASSERT_EQ(paper->getLayerCount(), 3);
  const CLayerData* ld = paper->getLayer(0);
  // The image covers the paper and the rectangle together: x runs from -10 to 200, which is 210,
  // and y from -20 to 100, which is 120. ViewPos is then where the paper's corner lies inside the
  // image.
  EXPECT_EQ(ld->Image()->Width(), 210);
  EXPECT_EQ(ld->Image()->Height(), 120);
  EXPECT_EQ(ld->ViewPos(), (TPoint{10, 20}));
  EXPECT_EQ(ld->Image()->getColor(0, 0), 0xFF07141Eu);
  EXPECT_EQ(ld->Image()->getColor(1, 0), 0xFF64141Eu);
  EXPECT_EQ(ld->Image()->getColor(100, 0) >> 24, 0u);  // outside the rectangle: transparent
  EXPECT_EQ(titleOf(ld), u"(*レイヤー 0)");
  // An empty rectangle takes the paper.
  EXPECT_EQ(paper->getLayer(1)->Image()->Width(), 200);
  // The second and third layers share the record name "abc"; the third also has a luni block, and
  // that name wins.
  EXPECT_EQ(titleOf(paper->getLayer(1)), u"abc");
  EXPECT_EQ(titleOf(paper->getLayer(2)), u"ユニ");
  // The counter is one less than the number in resource 1044: 7 gives 6.
  EXPECT_EQ(paper->__getLayerMngr()->TotalNumber(), 6);
  // Without resource 1044 the counter is the number of layers minus 1.
  f.resources.clear();
  auto other = test::makePaper();
  ASSERT_EQ(importPsd(f.build(), *other), 0);
  EXPECT_EQ(other->__getLayerMngr()->TotalNumber(), 2);
  // A file with three channels has no extra ones, so only the import's own empty selection exists,
  // at index 0.
  EXPECT_EQ(other->__getMaskMngr()->getMaskCount(), 1);
  EXPECT_EQ(other->__getMaskMngr()->getCurIndex(), 0);
}

TEST(PsdImport, AttributesOfTheRecord) {
  PsdFile f = layered();
  PsdLayer d = colourLayer(0, 0, 8, 4, 50);
  // For a dissolve layer the opacity moves to the dither value: 128 is expected in Dither(), while
  // Opacity() is 255 and the mode LM_STD.
  d.key = "diss";
  d.opacity = 128;
  d.flags = 3;  // transparency locked, hidden
  d.clipping = 1;
  // The high bit of lspf sets Locked(), separately from the transparency lock in flags. The label
  // is the big-endian 16-bit number at the start of lclr, here 5 for blue.
  d.block("lspf", test::psdU32(0x80000000u)).block("lclr", {0, 5, 0, 0, 0, 0, 0, 0});
  f.layers.push_back(d);
  PsdLayer opaque;
  opaque.left = 2;
  opaque.top = 1;
  opaque.right = 4;
  opaque.bottom = 2;
  opaque.key = "mul ";
  // No channel -1 is given, so there is no alpha to read and the import must supply it.
  opaque.fill(0, 1).fill(1, 2).fill(2, 3);
  opaque.block("lclr", {0, 42, 0, 0, 0, 0, 0, 0});
  f.layers.push_back(opaque);
  PsdLayer adjust = colourLayer(0, 0, 8, 4, 9);
  // The levl block marks an adjustment layer; it is kept in the document but expected to be
  // hidden.
  adjust.block("levl", {0, 0});
  f.layers.push_back(adjust);
  PsdLayer keyed = colourLayer(0, 0, 8, 4, 9);
  // After the four-byte type this longer lsct carries a signature and a blend key, and the layer
  // takes its mode from that key: scrn becomes LM_SCR.
  keyed.block("lsct", {0, 0, 0, 0, '8', 'B', 'I', 'M', 's', 'c', 'r', 'n'});
  f.layers.push_back(keyed);
  PsdLayer shortSect = colourLayer(0, 0, 8, 4, 9);
  shortSect.key = "diff";
  // Only the type is present, so there is no second key to read and the record's own "diff" must
  // stand.
  shortSect.block("lsct", {0, 0, 0, 0});
  f.layers.push_back(shortSect);
  // One big-endian 16-bit link group per layer: layers 0 and 1 share group 3 and layer 2 has 0.
  // The list ends before the last two layers, which must be accepted.
  f.resources.push_back({1026, "", {0, 3, 0, 3, 0, 0}});
  // The active layer's index, checked by the last line of this test.
  f.resources.push_back({1024, "", {0, 1}});
  auto paper = test::makePaper();
  ASSERT_EQ(importPsd(f.build(), *paper), 0);
  const CLayerData* ld = paper->getLayer(0);
  EXPECT_EQ(ld->mode(), LM_STD);
  EXPECT_TRUE(ld->ditherEnable());
  EXPECT_EQ(ld->Dither(), 128);
  EXPECT_EQ(ld->Opacity(), 255);
  EXPECT_FALSE(ld->Visible());
  EXPECT_TRUE(ld->MaskProtected());
  EXPECT_TRUE(ld->Locked());
  EXPECT_TRUE(ld->isClipped());
  EXPECT_EQ(ld->SheetColor(), lscBlue);
  EXPECT_EQ(ld->getLinkIndex(), 3);
  const CLayerData* op = paper->getLayer(1);
  EXPECT_EQ(op->mode(), LM_MUL);
  EXPECT_EQ(op->SheetColor(), lscNone);  // a label we do not know
  EXPECT_EQ(op->getLinkIndex(), 3);
  // Channels 0 to 2 only: opaque over the whole image, also outside the rectangle.
  EXPECT_EQ(op->Image()->getColor(0, 0) >> 24, 255u);
  EXPECT_EQ(op->Image()->getColor(2, 1), 0xFF010203u);
  EXPECT_FALSE(paper->getLayer(2)->Visible());
  EXPECT_EQ(paper->getLayer(3)->mode(), LM_SCR);
  EXPECT_EQ(paper->getLayer(4)->mode(), LM_DIF);
  EXPECT_EQ(paper->ActiveLayer(), 1);
}

TEST(PsdImport, GreyLayersRawAndPacked) {
  for (Word compression : {Word(0), Word(1)}) {
    PsdFile f = layered();
    f.mode = 1;
    f.channels = 1;
    f.mergedPlanes({0});
    PsdLayer g;
    g.right = 8;
    g.bottom = 4;
    g.fill(-1, 255, compression).fill(0, 77, compression);
    g.hasMask = true;
    g.maskLeft = 1;
    g.maskTop = 1;
    g.maskRight = 3;
    g.maskBottom = 2;
    g.maskDefault = 255;
    // Bit 0 unlinks the mask from its layer and bit 1 disables it, so both getters must return
    // false.
    g.maskFlags = 3;
    g.fill(-2, 40, compression);
    f.layers.push_back(g);
    auto paper = test::makePaper();
    ASSERT_EQ(importPsd(f.build(), *paper), 0) << compression;
    const CLayerData* ld = paper->getLayer(0);
    EXPECT_EQ(ld->Image()->getColor(5, 3), 0xFF4D4D4Du);
    ASSERT_TRUE(ld->HasLayerMask());
    EXPECT_EQ(ld->DefaultMaskValue(), 255);
    EXPECT_FALSE(ld->LinkMask());
    EXPECT_FALSE(ld->EnabledLayerMask());
    // The mask rectangle covers only pixels (1, 1) and (2, 1). Inside it the stored 40 counts;
    // everywhere else the mask takes its default of 255.
    EXPECT_EQ(ld->LayerMask()->getColor(1, 1), 40u);
    EXPECT_EQ(ld->LayerMask()->getColor(0, 0), 255u);
  }
}

// A set entry of the given divider type with its own channels.
PsdLayer divider(Cardinal type, const std::string& name = "") {
  // Red 99 is a marker: finding it in the image shows that the entry's own channels were loaded.
  PsdLayer L = colourLayer(0, 0, 8, 4, 99);
  L.name = name;
  L.key = "pass";
  L.block("lsct", test::psdU32(type));
  return L;
}

TEST(PsdImport, LayerSetsPairAndLoneEntriesBecomeRaster) {
  PsdFile f = layered();
  // Layers are stored from the bottom up, so the set opens with type 3 and closes with the named
  // folder entry. Type 2 is a closed folder, hence IsExpand() is false.
  f.layers = {divider(3), colourLayer(0, 0, 8, 4, 5), divider(2, "folder")};
  auto paper = test::makePaper();
  ASSERT_EQ(importPsd(f.build(), *paper), 0);
  ASSERT_EQ(paper->getLayerCount(), 3);
  const CLayerData* begin = paper->getLayer(0);
  const CLayerData* end = paper->getLayer(2);
  EXPECT_EQ(begin->LayerType(), ltSetBegin);
  EXPECT_EQ(end->LayerType(), ltSetEnd);
  EXPECT_FALSE(end->IsExpand());
  EXPECT_EQ(begin->LayerSetPair(), end);
  EXPECT_EQ(end->mode(), LM_PASSTHROUGH);
  // The entries' colour channels are skipped.
  for (const CLayerData* e : {begin, end}) {
    EXPECT_EQ(e->Image()->getColor(0, 0) >> 24, 0u);
    EXPECT_NE((e->Image()->getColor(0, 0) >> 16) & 0xFF, 99u);
  }

  PsdFile lone = layered();
  // The order is reversed: the type 1 entry has no beginning below it and the type 3 entry no end
  // above it. Neither can pair, so both become raster layers and keep their pixels, red 99
  // included.
  lone.layers = {divider(1, "end"), colourLayer(0, 0, 8, 4, 5), divider(3, "begin")};
  auto other = test::makePaper();
  ASSERT_EQ(importPsd(lone.build(), *other), 0);
  for (Integer i : {0, 2}) {
    EXPECT_EQ(other->getLayer(i)->LayerType(), ltRaster) << i;
    EXPECT_EQ(other->getLayer(i)->Image()->getColor(1, 1) & 0xFF0000u, 99u << 16) << i;
  }
}

TEST(PsdImport, NegativeCountAndUnknownBlocks) {
  PsdFile f = layered();
  // The sign of the layer count is a flag on the merged image's first extra channel; the number of
  // layers is the absolute value, so -3 still means three.
  f.negativeCount = true;
  for (int i = 0; i < 3; ++i)
    f.layers.push_back(colourLayer(0, 0, 8, 4, Byte(i)).block("zzzz", {1, 2, 3}));
  f.resources.push_back({1005, "", {0, 1}});  // a short resolution: ignored
  auto paper = test::makePaper();
  ASSERT_EQ(importPsd(f.build(), *paper), 0);
  EXPECT_EQ(paper->getLayerCount(), 3);
}

TEST(PsdImport, RefusedFilesLeaveTheDocument) {
  struct Case {
    const char* what;
    Byte want;
    // Each change starts from the same valid 2 x 2 file with one layer, so the refusal comes from
    // that change alone. The lambdas capture nothing, which lets them convert to a plain function
    // pointer.
    void (*change)(PsdFile&);
  } cases[] = {
      {"version 2", 20, [](PsdFile& f) { f.version = 2; }},
      {"indexed", 20,
       [](PsdFile& f) {
         f.mode = 2;
         f.channels = 1;
       }},
      {"bitmap", 20,
       [](PsdFile& f) {
         f.mode = 0;
         f.depth = 1;
         f.channels = 1;
       }},
      {"CMYK", 20,
       [](PsdFile& f) {
         f.mode = 4;
         f.channels = 4;
       }},
      {"16 bits", 20, [](PsdFile& f) { f.depth = 16; }},
      {"no width", 20, [](PsdFile& f) { f.width = 0; }},
      {"wider than 10000", 20, [](PsdFile& f) { f.width = 10001; }},
      {"57 channels", 20, [](PsdFile& f) { f.channels = 57; }},
      {"10001 layers", 1, [](PsdFile& f) { f.layers.assign(10001, colourLayer(0, 0, 0, 0, 0)); }},
      {"a layer 32768 wide", 20, [](PsdFile& f) { f.layers = {colourLayer(-32767, 0, 1, 1, 0)}; }},
      {"a mask 32768 high", 20,
       [](PsdFile& f) {
         // The layer is a single pixel; only the mask is too large, from row -40000 to 1, or 40001
         // rows.
         PsdLayer L = colourLayer(0, 0, 1, 1, 0);
         L.hasMask = true;
         L.maskTop = -40000;
         L.maskBottom = 1;
         L.maskRight = 1;
         f.layers = {L};
       }},
      {"a layer of no channels", 20,
       [](PsdFile& f) {
         PsdLayer L;
         f.layers = {L};
       }},
      {"a channel past the section", 20,
       [](PsdFile& f) {
         PsdLayer L = colourLayer(0, 0, 1, 1, 0);
         // The record claims 100000 bytes for the alpha channel, far more than the section holds.
         L.channels[0].lengthOverride = 100000;
         f.layers = {L};
       }},
      {"a luni count past its block", 20,
       [](PsdFile& f) {
         // The count says nine UTF-16 units, 18 bytes, but the block has only one unit after it.
         f.layers = {colourLayer(0, 0, 1, 1, 0).block("luni", {0, 0, 0, 9, 0, 'a'})};
       }},
      {"a block signature", 20,
       [](PsdFile& f) {
         PsdLayer L = colourLayer(0, 0, 1, 1, 0);
         L.blendSignature = "8BIX";
         f.layers = {L};
       }},
      {"a sect key signature", 20,
       [](PsdFile& f) {
         // The key "norm" is a good one; only the first byte of the signature before it is wrong.
         f.layers = {colourLayer(0, 0, 1, 1, 0)
                         .block("lsct", {0, 0, 0, 0, 'x', 'B', 'I', 'M', 'n', 'o', 'r', 'm'})};
       }},
  };
  for (const Case& c : cases) {
    PsdFile f = layered(2, 2);
    f.layers = {colourLayer(0, 0, 2, 2, 1)};
    c.change(f);
    auto paper = test::makePaper();
    // The existing document is 3 wide and the file 2, so a width of 3 after the call proves that
    // the refusal came before the paper was replaced.
    paper->eventEditCreate("old", paper->FlowImage(), 3, 5, 72, false, false);
    EXPECT_EQ(importPsd(f.build(), *paper), c.want) << c.what;
    EXPECT_EQ(paper->PaperSize().x, 3) << c.what;
  }
}

TEST(PsdImport, HostileRowsAndCutFiles) {
  PsdFile f = layered();
  PsdLayer L = colourLayer(0, 0, 8, 4, 1);
  L.channels[1].verbatim = true;  // counts of 3, each a run of 9 into an 8-byte row
  // Four big-endian row lengths of 2 come first, then four rows of two bytes. 0xF8 repeats its
  // byte 257 - 248 = 9 times, one more than a row holds.
  L.channels[1].data = {0, 2, 0, 2, 0, 2, 0, 2, 0xF8, 1, 0xF8, 1, 0xF8, 1, 0xF8, 1};
  f.layers = {L};
  auto paper = test::makePaper();
  EXPECT_EQ(importPsd(f.build(), *paper), 20);
  // A channel of an unknown compression.
  f.layers[0].channels[1] = {};
  // An unknown compression has a status of its own, 15, unlike the 20 for damaged rows.
  f.layers[0].channels[1].compression = 2;
  f.layers[0].channels[1].verbatim = true;
  paper = test::makePaper();
  EXPECT_EQ(importPsd(f.build(), *paper), 15);
  // Cut anywhere: a status, never a crash; only a cut at the merged image may pass.
  PsdFile whole = layered();
  // The file combines an extra channel, a layer reaching outside the paper, a mask, a set pair and
  // a Unicode name, so that the cuts fall inside each of these structures.
  whole.channels = 4;
  whole.mergedPlanes({1, 2, 3, 4});
  PsdLayer m = colourLayer(-1, -1, 3, 3, 1);
  m.hasMask = true;
  m.maskRight = 2;
  m.maskBottom = 2;
  m.fill(-2, 5);
  whole.layers = {m, divider(3), divider(1)};
  whole.resources.push_back({1045, "", test::psdUnicode(u"n")});
  const auto bytes = whole.build();
  paper = test::makePaper();
  ASSERT_EQ(importPsd(bytes, *paper), 0);
  // The merged image is 66 bytes: 2 for the compression, 2 for each of the 4 x 4 row lengths, and
  // 2 for each packed row, since eight equal pixels make one run. The result is the offset where
  // it starts.
  const std::size_t merged = bytes.size() - (2 + 2 * 4 * 4 + 4 * 4 * 2);
  // The cuts run from an empty file to one byte short of the whole, each into a fresh paper so
  // that no earlier import can affect the status.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    auto p = test::makePaper();
    const Byte r =
        importPsd(std::vector<Byte>(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)), *p);
    if (n != merged) {
      EXPECT_NE(r, 0) << n;
    }
  }
}

}  // namespace
}  // namespace vg
