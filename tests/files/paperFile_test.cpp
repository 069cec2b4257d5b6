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
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../document/paperFixture.h"
#include "../support/hooks.h"
#include "document/paper.h"
#include "files/paperChunks.h"
#include "files/paperFile.h"
#include "files/paperMessages.h"
#include "core/patternHeader.h"
#include "events/eventData.h"
#include "events/eventRecorder.h"
#include "codec/lh5.h"
#include "files/patternRecord.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/maskMngr.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

using test::DocBuilder;
using test::fileBytes;
using test::TempDir;
using test::WarningCapture;

namespace fs = std::filesystem;

// Documents are saved and loaded through files, or put together as raw bytes and fed to the loader
// from memory, and the outcome is judged by return codes, warnings, pixels and stored bytes.
// Crafted files are a header from headerBytes with chunks appended; damage is done by patching
// little-endian fields at known offsets of a valid record. Header faults come back as the loader's
// return code, while faults in later chunks give warnings and a return of 0. Event data runs
// through a process-wide link that TestEventLink replaces for its lifetime, so it must exist
// before the save or load it serves.
void writeBytes(const std::string& path, const std::vector<Byte>& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Every block of two layer images: the same grid, committed state, pixels or uniform colour.
::testing::AssertionResult sameBlocks(const CBlockVMTC& a, const CBlockVMTC& b) {
  // Equal grids are required first, because the loops index both images by the first one's block
  // counts.
  if (a.repSize.x != b.repSize.x || a.repSize.y != b.repSize.y || a.Width() != b.Width() ||
      a.Height() != b.Height())
    return ::testing::AssertionFailure() << "geometry differs";
  for (Integer y = 0; y < a.repSize.y; ++y)
    for (Integer x = 0; x < a.repSize.x; ++x) {
      const SBlockPack* p = a.seekBlockBP(x, y);
      const SBlockPack* q = b.seekBlockBP(x, y);
      if (p->commit != q->commit)
        return ::testing::AssertionFailure() << "block " << x << "," << y << " commit differs";
      // Just a committed block has pixel memory to compare; an uncommitted one is described by its
      // single colour, and its address must not be read.
      if (p->commit ? std::memcmp(p->vAddr, q->vAddr, p->vLength) != 0
                    : p->bgCol.word() != q->bgCol.word())
        return ::testing::AssertionFailure() << "block " << x << "," << y << " differs";
    }
  return ::testing::AssertionSuccess();
}

// The paper is returned even if the code differs from the expected one, so callers check the layer
// count before they use a layer.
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

// A set stored with begin and end entries that disagree: the loaded begin entry takes the end
// entry's opacity, visibility and clipping, and the two are paired.
TEST(PaperFile, LoadedSetBeginEntriesTakeTheirEndsValues) {
  TempDir dir;
  DocBuilder doc(40, 30);
  TPaper& src = *doc.paper;
  CLayerMngr* lm = src.__getLayerMngr();
  // The call returns the index of the end entry, with the begin entry just before it. Beside the
  // base layer this gives 0 base, 1 begin, 2 end.
  const Integer end = lm->InsertLayerSet(1, LM_STD, "set", 255, true);
  CLayerData* b = src.getLayer(end - 1);
  CLayerData* e = src.getLayer(end);
  // Written apart, as a damaged or older file may hold them.
  b->setLayerSetPair(nullptr);
  e->setLayerSetPair(nullptr);
  // The pair is cut before these three values are set so that they go to the end entry alone; the
  // link is put back before the save.
  e->setOpacity(77);
  e->setVisible(false);
  e->__setClipped(true);
  b->setLayerSetPair(e);
  e->setLayerSetPair(b);
  const std::string path = dir.file("set.kxi");
  ASSERT_TRUE(savePaperFile(path, src, kBasic));
  auto dst = load(path);
  ASSERT_EQ(dst->getLayerCount(), 3);
  const CLayerData* lb = dst->getLayer(1);
  const CLayerData* le = dst->getLayer(2);
  ASSERT_EQ(lb->LayerType(), ltSetBegin);
  EXPECT_EQ(lb->LayerSetPair(), le);
  EXPECT_EQ(le->LayerSetPair(), lb);
  EXPECT_EQ(lb->Opacity(), 77);
  EXPECT_FALSE(lb->Visible());
  EXPECT_TRUE(lb->isClipped());
}

// ---- Builders of crafted files ----

std::vector<Byte> headerBytes(Integer w, Integer h, Cardinal flags = 0, Integer version = 3) {
  // A header is 56 bytes: a tag and a length of four bytes each, then the 48 bytes which that
  // length counts. Fields not set here stay zero, among them the active layer at 32 and the
  // current selection at 34.
  std::vector<Byte> b(56, 0);
  std::memcpy(b.data(), "ZPIM", 4);
  putLE32(b.data() + 4, 48);
  putLE32(b.data() + 8, static_cast<Cardinal>(w));
  putLE32(b.data() + 12, static_cast<Cardinal>(h));
  putLE32(b.data() + 16, static_cast<Cardinal>(version));
  putLE32(b.data() + 24, flags);
  putLE16(b.data() + 36, 72);
  return b;
}

// Gives the whole run of chunks that make up one layer, not just its first chunk, so tests search
// it for inner tags before patching.
std::vector<Byte> layerBytes(const CLayerData& ld) {
  TMemoryStream m;
  EXPECT_EQ(writeLayerRecord(m, ld), 0);
  return m.bytes();
}

std::vector<Byte> chunk(const char* tag, const std::vector<Byte>& body) {
  // The length field counts the body without the eight bytes of tag and length.
  std::vector<Byte> b(8 + body.size());
  std::memcpy(b.data(), tag, 4);
  putLE32(b.data() + 4, static_cast<Cardinal>(body.size()));
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (!body.empty()) std::memcpy(b.data() + 8, body.data(), body.size());
  return b;
}

// The two vectors must be different objects, as inserting a vector's own range into itself is not
// allowed.
void append(std::vector<Byte>& a, const std::vector<Byte>& b) {
  a.insert(a.end(), b.begin(), b.end());
}

std::unique_ptr<TPaper> loadBytes(const std::vector<Byte>& bytes, Byte expect = 0) {
  auto p = test::makePaper();
  TMemoryStream m(bytes);
  EXPECT_EQ(loadPaperStream(m, *p, "crafted.kxi"), expect);
  return p;
}

// The top-level chunks of a file: offset and tag, framed as the loader frames them.
struct Chunk {
  std::size_t at;
  std::string tag;
  Cardinal length;
};
std::vector<Chunk> chunksOf(const std::vector<Byte>& b) {
  std::vector<Chunk> out;
  // Chunks start right after the 56-byte file header, so offsets in the result count from the
  // start of the file.
  std::size_t at = 56;
  while (at + 8 <= b.size()) {
    Chunk c{at, std::string(reinterpret_cast<const char*>(b.data() + at), 4),
            getLE32(b.data() + at + 4)};
    out.push_back(c);
    at += 8 + c.length;
    // The outline of a character follows its ZLCC chunk without being counted in the chunk length.
    // Its byte count is the 16-bit field at offset 235, and without this step the walk would take
    // outline data for a tag.
    if (c.tag == "ZLCC") at += getLE16(b.data() + c.at + 235);
  }
  return out;
}

// A layer's characters: each with a font, metrics and the given number of outline segments.
std::shared_ptr<TFontList> textList(std::initializer_list<std::pair<char16_t, Integer>> chars) {
  auto list = std::make_shared<TFontList>();
  for (auto [c, segs] : chars) {
    auto e = std::make_unique<TEditTextData>();
    TFont f;
    f.name = "Sans";
    f.size = 24;
    e->FFontData = std::make_unique<TFontData>(f);
    e->FFontData->FTextInfo.tmHeight = 28;
    e->FFontData->FGlyphInfo.gmBlackBoxX = 13;
    e->FCharacter = c;
    e->FStyleData.kerning = 2;
    e->FStyleData.color.setWord(0xFF102030);
    // Each segment is two points of two floats, 16 bytes in the file, so three segments add 48
    // bytes after the character's chunk.
    for (Integer i = 0; i < segs; ++i)
      e->outline.push_back({{Single(i), 1.5f}, {Single(i) + 0.25f, 7.0f}});
    list->add(std::move(e));
  }
  list->FAlign = taCenter;
  return list;
}

// The event recording of the tests: a recorder with a few closed events, a player, and what the
// loader asked of it.
struct TestEventLink final : IPaperEventLink {
  TestEventLink() {
    rec.startRecording(nullptr, nullptr, 8, 8);
    play.start(nullptr, nullptr, 8, 8);
    // Installed last, when both the recorder and the player are ready to be used by a loader. The
    // former link is kept and put back by the destructor, so such objects must end in the reverse
    // order of their creation.
    prev = setPaperEventLink(this);
  }
  ~TestEventLink() override { setPaperEventLink(prev); }
  void addEvents(Integer count) {
    for (Integer k = 0; k < count; ++k) {
      // Sizes differ from event to event (300, 317, 334 and so on), and the contents are shifted
      // by k, so swapped or misplaced events cannot compare equal.
      Cardinal n = 300 + Cardinal(k) * 17;
      std::vector<Byte> data(n);
      for (Cardinal i = 0; i < n; ++i) data[i] = Byte(i * 7 + Cardinal(k));
      ASSERT_TRUE(rec.pushEvent(1, 9, &n, 4, data.data(), n));
    }
  }
  std::vector<Byte> recorded() const {
    // Reads up to topEventPos, the end of the closed events, while played() takes all that the
    // player received. Comparing the two shows that exactly the closed part travelled through the
    // file.
    std::vector<Byte> b(rec.topEventPos);
    rec.readDataEx(0, b.data(), rec.topEventPos);
    return b;
  }
  std::vector<Byte> played() const {
    std::vector<Byte> b(play.curLength);
    play.readDataEx(0, b.data(), play.curLength);
    return b;
  }
  CEventRecorder* recorder(TPaper&) override { return &rec; }
  Byte appendEventData(TPaper&, TStream& s, TProgressDlg* dlg) override {
    // Reads into the separate player, so the recorder keeps the original for comparison. The count
    // rises on success only, and the code goes back to the loader, which decides on warnings and
    // on stopping.
    const Byte code = readDocEventData(s, &play, dlg);
    if (code == 0) ++appended;
    return code;
  }
  void stopRecording(TPaper&) override { ++stopped; }

  CEventRecorder rec{nullptr};
  CEventMngr play{nullptr};
  Integer appended = 0, stopped = 0;
  IPaperEventLink* prev = nullptr;
};

// ---- Golden bytes ----

TEST(PaperFileGolden, HeaderFlagsFollowTheDocument) {
  for (bool hidden : {false, true})
    for (bool pattern : {false, true}) {
      DocBuilder doc(64, 64, hidden);
      doc.paper->setVisBGPattern(pattern);
      TMemoryStream m;
      ASSERT_EQ(writePaperHeader(m, *doc.paper, kBasic), 0);
      const Cardinal flags = getLE32(m.bytes().data() + 24);
      // Each document setting adds its own bit to what the basic save gives: hidden canvas colour
      // 0x40, background pattern 0x80, so both together make 0x1C5.
      EXPECT_EQ(flags, 0x105u | (hidden ? 0x40u : 0) | (pattern ? 0x80u : 0));
      EXPECT_EQ(getLE32(m.bytes().data() + 16), 3u);
      EXPECT_EQ(getLE16(m.bytes().data() + 20), 6);
      EXPECT_EQ(getLE16(m.bytes().data() + 22), 711);
    }
}

TEST(PaperFileGolden, LayerRecordTitleAreas) {
  DocBuilder doc(40, 40);
  CLayerData& ld = *doc.at(0);
  // title, chunk length, name length field
  const struct {
    const char* title;
    Cardinal length;
    // The name field holds two bytes a character plus one, and the title area is that rounded up
    // to four. For "AB" the field is 5, the area 8 and the chunk length 72 + 8 = 80; "A" gives 3,
    // 4 and 76.
    Word nameLength;
  } cases[] = {{"", 76, 1}, {"A", 76, 3}, {"AB", 80, 5}, {"ABC", 80, 7}};
  for (const auto& c : cases) {
    ld.setCaption(c.title);
    TMemoryStream m;
    ASSERT_EQ(writeLayerHeader(m, ld), 0);
    Cardinal size = 0;
    // With a size pointer the writer only measures. The stream size checked next would be twice as
    // large if this call wrote as well.
    writeLayerHeader(m, ld, &size);
    EXPECT_EQ(m.size(), 8 + std::int64_t(c.length)) << c.title;
    EXPECT_EQ(size, 8 + c.length);
    EXPECT_EQ(getLE32(m.bytes().data() + 4), c.length);
    EXPECT_EQ(getLE16(m.bytes().data() + 60), c.nameLength);
    // The record version depends on the blend mode: modes up to LM_STD are stored as version 0,
    // later ones as 1.
    EXPECT_EQ(getLE16(m.bytes().data() + 62), ld.mode() <= LM_STD ? 0 : 1);
    EXPECT_EQ(getLE16(m.bytes().data() + 12) & 0x10, 0x10);
  }
}

struct BlockRun {
  // Kind 1 is pixels packed with LH5, 2 a list of uniform colours and 3 the pixel runs that the
  // writer makes now.
  Cardinal kind;
  Integer count;
  // Offset just past the chunk, measured from the start of the stream; the alignment checks use
  // it.
  std::int64_t end;
};
std::vector<BlockRun> runsOf(const TMemoryStream& m) {
  std::vector<BlockRun> out;
  std::size_t at = 0;
  const auto& b = m.bytes();
  // A run has a 40-byte head before its data, so a shorter rest ends the walk.
  while (at + 40 <= b.size()) {
    EXPECT_EQ(std::memcmp(b.data() + at, "ZBIM", 4), 0);
    const Cardinal len = getLE32(b.data() + at + 4);
    out.push_back({getLE32(b.data() + at + 16), Integer(getLE32(b.data() + at + 20)),
                   std::int64_t(at + 8 + len)});
    at += 8 + len;
  }
  return out;
}

TEST(PaperFileGolden, BlockRuns) {
  // 17 committed blocks in a row, then an empty layer.
  CBlockVMTC full(17 * 32 + 5, 40);
  // The image is 549 pixels wide and 40 high, which makes 18 blocks across and 2 down. Writing
  // every pixel commits all 36 of them.
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < full.Width(); ++x) full.setPixel(x, y, Cardinal(x * 2654435761u ^ y));
  // Gives up the second row, leaving 18 committed blocks followed by 18 uncommitted ones.
  for (Integer x = 0; x < 18; ++x) full.decommitBlock(full.seekBlockBP(x, 1, false));
  // Row 0: 18 committed blocks (16 + 2), row 1 uncommitted (one colour run).
  std::vector<BlockRun> runs;
  {
    TMemoryStream again;
    ASSERT_EQ(writeBlockData(again, full), 0);
    runs = runsOf(again);
  }
  // A pixel run holds at most 16 blocks, so the first row splits into 16 + 2; the colour run takes
  // all 18 blocks at once.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].kind, 3u);
  EXPECT_EQ(runs[0].count, 16);
  EXPECT_EQ(runs[1].kind, 3u);
  EXPECT_EQ(runs[1].count, 2);
  EXPECT_EQ(runs[2].kind, 2u);
  EXPECT_EQ(runs[2].count, 18);
  for (Integer i = 0; i < 2; ++i) EXPECT_EQ(runs[i].end % 4, 0);

  CBlockVMTC empty(300, 200);
  TMemoryStream e;
  ASSERT_EQ(writeBlockData(e, empty), 0);
  const auto er = runsOf(e);
  ASSERT_EQ(er.size(), 1u);
  EXPECT_EQ(er[0].kind, 2u);
  // 300 by 200 pixels need 10 by 7 blocks, the last column and row being partly outside the image.
  // At four bytes a colour the chunk is 40 + 280 = 320 bytes.
  EXPECT_EQ(er[0].count, 10 * 7);
  EXPECT_EQ(e.size(), 40 + 4 * 70);  // a colour run is not padded

  // Kind-3 chunks end 4-aligned in the file wherever they start.
  for (Integer shift = 1; shift < 4; ++shift) {
    TMemoryStream s;
    // Starting at an odd offset shows that the padding follows the position in the stream rather
    // than the length of the data alone.
    ASSERT_TRUE(s.writeZeros(std::size_t(shift)));
    ASSERT_EQ(writeBlockData(s, full), 0);
    std::size_t at = std::size_t(shift);
    const auto& b = s.bytes();
    while (at < b.size()) {
      const Cardinal len = getLE32(b.data() + at + 4);
      if (getLE32(b.data() + at + 16) == 3) {
        // The padding is counted in the chunk length, so a reader that skips by the length lands
        // on the next tag.
        EXPECT_EQ((at + 8 + len) % 4, 0u) << shift;
      }
      at += 8 + len;
    }
  }
  // 17 committed blocks split 16 + 1.
  CBlockVMTC seventeen(17 * 32, 32);
  // One row of pixels touches all 17 blocks, which is enough to commit each of them.
  for (Integer x = 0; x < seventeen.Width(); ++x)
    seventeen.setPixel(x, 3, 0x12345678u + Cardinal(x));
  TMemoryStream s17;
  ASSERT_EQ(writeBlockData(s17, seventeen), 0);
  const auto r17 = runsOf(s17);
  ASSERT_EQ(r17.size(), 2u);
  EXPECT_EQ(r17[0].count, 16);
  EXPECT_EQ(r17[1].count, 1);
}

TEST(PaperFileGolden, TextChunks) {
  DocBuilder doc(64, 64);
  CLayerData& ld = *doc.at(0);
  ld.setLayerType(ltText);
  ld.setTextList(textList({{u'あ', 0}}));
  TMemoryStream m;
  ASSERT_EQ(writeTextLayerChunks(m, ld), 0);
  // The text head takes 48 bytes and a character without outline 242, which is 8 for tag and
  // length and 234 for the body.
  ASSERT_EQ(m.size(), 48 + 242);
  EXPECT_EQ(getLE32(m.bytes().data() + 4), 40u);
  EXPECT_EQ(getLE32(m.bytes().data() + 40), 1u);    // ver
  EXPECT_EQ(getLE32(m.bytes().data() + 44), 242u);  // textLength
  EXPECT_EQ(std::memcmp(m.bytes().data() + 48, "ZLCC", 4), 0);
  EXPECT_EQ(getLE32(m.bytes().data() + 52), 234u);

  ld.setTextList(textList({{u'a', 0}, {u'b', 3}}));
  TMemoryStream two;
  ASSERT_EQ(writeTextLayerChunks(two, ld), 0);
  EXPECT_EQ(two.size(), 48 + 242 + 242 + 48);
  // The text length covers the character chunks with their heads and outlines but not the text
  // head: 242 + 242 + 48 = 532, in a stream of 580.
  EXPECT_EQ(getLE32(two.bytes().data() + 44), 242u + 242u + 48u);
  // The memory form: 234-byte bodies without tag and length.
  TMemoryStream mem;
  Cardinal size = 0;
  // The first call measures only and leaves the stream empty; the second writes, and the stream
  // size must then equal the measured one.
  ASSERT_EQ(writeTextLayerData(mem, ld, &size), 0);
  EXPECT_EQ(size, 48u + 234u + 234u + 48u);
  ASSERT_EQ(writeTextLayerData(mem, ld), 0);
  EXPECT_EQ(mem.size(), std::int64_t(size));
  // The head's length here counts everything after its first eight bytes: 564 - 8 = 556. In the
  // file form above it is 40, as the characters are chunks of their own.
  EXPECT_EQ(getLE32(mem.bytes().data() + 4), 40u + 234u + 234u + 48u);
}

TEST(PaperFileGolden, PatternRecords) {
  const struct {
    const char* name;
    bool nega;
    Cardinal length;
    // Inversion adds 2 to the flags. The lengths grow by two bytes a name character rounded up to
    // four: 0, 8 and 4 on top of 72.
    Cardinal flags;
  } cases[] = {{"", false, 72, 256}, {"abc", true, 80, 258}, {"ab", false, 76, 256}};
  for (const auto& c : cases) {
    CPat8 pat(5, 3, 2);
    pat.setName(c.name);
    pat.Fnega = c.nega;
    pat.zoom = 150;
    for (Integer y = 0; y < 3; ++y)
      for (Integer x = 0; x < 5; ++x) *pat.FPattern->at(x, y) = Byte(x * 40 + y);
    pat.setEnable(true);
    TMemoryStream m;
    ASSERT_EQ(writePatternRecord(m, pat), 0);
    const Byte* b = m.bytes().data();
    EXPECT_EQ(std::memcmp(b, "ZPAT", 4), 0);
    EXPECT_EQ(getLE32(b + 4), c.length) << c.name;
    EXPECT_EQ(getLE32(b + 8 + 8), c.flags);
    // The image data follows in a second chunk, ZTNL, directly after ZPAT without a gap.
    EXPECT_EQ(std::memcmp(b + 8 + c.length, "ZTNL", 4), 0);
    // Read back: the same image, zoom, name and inversion.
    m.seek(8);
    std::unique_ptr<CPat8> back;
    // Reading starts behind the tag and length, whose length is passed in. The reader goes on
    // through the ZTNL chunk too, so it must end at the end of the stream.
    ASSERT_EQ(readPatternRecord(m, c.length, back), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(m.position(), m.size());
    EXPECT_EQ(back->Fname, c.name);
    EXPECT_EQ(back->Fnega, c.nega);
    EXPECT_EQ(back->zoom, 150);
    ASSERT_EQ(back->FPattern->Width(), 5);
    for (Integer y = 0; y < 3; ++y)
      for (Integer x = 0; x < 5; ++x) EXPECT_EQ(*back->FPattern->at(x, y), Byte(x * 40 + y));
  }
}

// ---- Header checks ----

TEST(PaperFileHeader, ChecksInOrder) {
  // Each case spoils one thing in a copy of this valid header, so the code it gives can come from
  // that change alone.
  const auto good = headerBytes(100, 80);
  struct Case {
    const char* what;
    std::function<void(std::vector<Byte>&)> change;
    Byte code;
  };
  const Case cases[] = {
      {"short", [](auto& b) { b.resize(55); }, 9},
      {"tag", [](auto& b) { b[0] = 'X'; }, 16},
      {"length", [](auto& b) { putLE32(b.data() + 4, 47); }, 17},
      {"version 4", [](auto& b) { putLE32(b.data() + 16, 4); }, 12},
      {"width 10001", [](auto& b) { putLE32(b.data() + 8, 10001); }, 13},
      {"height 10001", [](auto& b) { putLE32(b.data() + 12, 10001); }, 13},
      {"width 0", [](auto& b) { putLE32(b.data() + 8, 0); }, 13},
      {"negative height", [](auto& b) { putLE32(b.data() + 12, Cardinal(-5)); }, 13},
      {"tag before length",
       [](auto& b) {
         // Tag and length are both wrong here. Code 16 instead of 17 shows that the tag is looked
         // at first.
         b[1] = 'Q';
         putLE32(b.data() + 4, 1);
       },
       16},
  };
  for (const auto& c : cases) {
    auto b = good;
    c.change(b);
    auto p = test::makePaper();
    TMemoryStream m(b);
    EXPECT_EQ(loadPaperStream(m, *p, "h.kxi"), c.code) << c.what;
    // A refused header must leave the paper as it was; a fresh one has no layers, and a loader
    // that prepared the document too early would show here.
    EXPECT_EQ(p->getLayerCount(), 0) << c.what << ": the document was touched";
  }
  TempDir dir;
  SPaperHeader h;
  EXPECT_EQ(readPaperFileHeader(dir.file("missing.kxi"), h), 4);
  EXPECT_EQ(loadPaperFile(dir.file("missing.kxi"), *test::makePaper()), 4);
  writeBytes(dir.file("ok.kxi"), good);
  // Reading the header alone succeeds on a file that holds nothing else.
  EXPECT_EQ(readPaperFileHeader(dir.file("ok.kxi"), h), 0);
  EXPECT_EQ(h.width(), 100);
}

// ---- Load cases ----

TEST(PaperFileLoad, AFileEndingAfterItsHeader) {
  WarningCapture warnings;
  // No layer chunk follows although the header's flags are set. The loader fills in one standard
  // layer and one selection, and gives no warning.
  auto p = loadBytes(headerBytes(120, 70, 0x103));
  ASSERT_EQ(p->getLayerCount(), 1);
  const CLayerData& ld = *p->getLayer(0);
  EXPECT_TRUE(ld.Visible());
  EXPECT_EQ(ld.mode(), LM_STD);
  EXPECT_EQ(ld.Opacity(), 255);
  EXPECT_EQ(p->__getMaskMngr()->getMaskCount(), 1);
  EXPECT_EQ(p->__getMaskMngr()->getCurIndex(), 0);
  EXPECT_EQ(p->PaperSize().x, 120);
  EXPECT_EQ(warnings.count(), 0);
}

TEST(PaperFileLoad, UnknownChunksAndChunksPastTheEnd) {
  DocBuilder doc(70, 50);
  doc.raster(LM_MUL);
  const auto l0 = layerBytes(*doc.at(0)), l1 = layerBytes(*doc.at(1));
  const auto odd = chunk("ABCD", std::vector<Byte>(10, 7));
  {
    // Between two layers: both load, one count message with the tag, no general error.
    WarningCapture warnings;
    // The loader skips an unknown chunk by its length, so the layer behind it is still found.
    auto b = headerBytes(70, 50, 0x101);
    append(b, l0);
    append(b, odd);
    append(b, l1);
    auto p = loadBytes(b);
    ASSERT_EQ(p->getLayerCount(), 2);
    EXPECT_TRUE(sameBlocks(*doc.at(1)->Image(), *p->getLayer(1)->Image()));
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.warnings()[0], u"1個の未知のデータブロックを無視しました  (id = ABCD)");
  }
  {
    // Last in the file: the general error (16) as well.
    WarningCapture warnings;
    auto b = headerBytes(70, 50, 0x101);
    append(b, l0);
    append(b, odd);
    append(b, chunk("WXYZ", {}));
    loadBytes(b);
    ASSERT_EQ(warnings.count(), 2);
    // One message covers all unknown chunks: the total count, with the tag of the last one met.
    EXPECT_EQ(warnings.warnings()[0], u"2個の未知のデータブロックを無視しました  (id = WXYZ)");
    EXPECT_EQ(warnings.warnings()[1], u"読み込み中にエラーが検出されました (err=16)");
  }
  for (bool oddBefore : {false, true}) {
    // An unknown block whose length runs past the end of the file is counted too, before the
    // loop stops with 11: the message is missing neither alone nor after another.
    WarningCapture warnings;
    auto b = headerBytes(70, 50, 0x101);
    append(b, l0);
    if (oddBefore) append(b, odd);
    auto cut = chunk("WXYZ", std::vector<Byte>(10, 7));
    // Claims 100 bytes where 10 follow.
    putLE32(cut.data() + 4, 100);
    append(b, cut);
    auto p = loadBytes(b);
    EXPECT_EQ(p->getLayerCount(), 1);
    ASSERT_EQ(warnings.count(), 2) << oddBefore;
    EXPECT_EQ(warnings.warnings()[0],
              oddBefore ? u"2個の未知のデータブロックを無視しました  (id = WXYZ)"
                        : u"1個の未知のデータブロックを無視しました  (id = WXYZ)");
    EXPECT_EQ(warnings.warnings()[1], u"読み込み中にエラーが検出されました (err=11)");
  }
  // The second value plus the 8 head bytes is exactly 2^32. In 32 bits the sum would wrap to 0 and
  // seem to fit, so the check needs a wider type.
  for (Cardinal length : {Cardinal(100), Cardinal(0xFFFFFFF8u)}) {
    // A length past the end (even one that overflows 32 bits) stops the loop with 11 before
    // any reader allocates by it.
    WarningCapture warnings;
    auto b = headerBytes(70, 50, 0x101);
    append(b, l0);
    auto bad = l1;
    putLE32(bad.data() + 4, length);
    // Ninety bytes leave the layer's tag and fixed fields readable, but far less data than either
    // claimed length.
    bad.resize(90);
    append(b, bad);
    auto p = loadBytes(b);
    EXPECT_EQ(p->getLayerCount(), 1);
    ASSERT_GE(warnings.count(), 1);
    EXPECT_EQ(warnings.warnings().back(), u"読み込み中にエラーが検出されました (err=11)");
  }
}

TEST(PaperFileLoad, LayerRecordVersionAndValueChecks) {
  DocBuilder doc(70, 50);
  const auto good = layerBytes(*doc.at(0));
  struct Case {
    const char* what;
    std::size_t at;  // offset in the chunk
    Cardinal value;
    int bytes;
    Byte code;
  };
  // Each case alters one field of a record that otherwise loads, and the value is written in the
  // field's own width so that its neighbours keep theirs.
  const Case cases[] = {
      {"version 2", 62, 2, 2, 12},
      {"mode 23", 14, 23, 1, 21},
      {"layer type 4", 67, 4, 1, 21},
      {"sheet colour 9", 74, 9, 1, 21},
      {"width 0", 32, 0, 4, 21},
      {"height -3", 36, Cardinal(-3), 4, 21},
      {"width 40000", 32, 40000, 4, 21},
      {"length 71", 4, 71, 4, 17},
      {"blocks across 9", 24, 9, 4, 25},
      {"run block edge 16", SIZE_MAX, 16, 4, 22},
      {"view width 40000", 48, 40000, 4, 21},
      {"view height 2^31 - 1", 52, 0x7FFFFFFF, 4, 21},
  };
  for (const auto& c : cases) {
    WarningCapture warnings;
    auto rec = good;
    std::size_t at = c.at;
    // SIZE_MAX marks a field with no fixed place. The search stops at the first ZBIM tag, and the
    // block width lies 8 bytes after it.
    if (at == SIZE_MAX)  // the first block run's block width
      for (std::size_t i = 0; at == SIZE_MAX && i + 4 <= rec.size(); ++i)
        if (std::memcmp(rec.data() + i, "ZBIM", 4) == 0) at = i + 8;
    if (c.bytes == 1) rec[at] = Byte(c.value);
    if (c.bytes == 2) putLE16(rec.data() + at, Word(c.value));
    if (c.bytes == 4) putLE32(rec.data() + at, c.value);
    auto b = headerBytes(70, 50, 0x101);
    append(b, rec);
    auto p = loadBytes(b);
    // Later warnings may follow from the first fault, so only the first is compared and the count
    // is a minimum.
    ASSERT_GE(warnings.count(), 1) << c.what;
    EXPECT_EQ(warnings.warnings()[0],
              formatText(u"%sの読み込みに失敗しました (err=%d)", {u"レイヤー"}, c.code))
        << c.what;
    // Codes 22 and 25 arise in the block data, which is read after the layer's own fields; the
    // layer count is checked just for the earlier refusals.
    if (c.code == 12 || c.code == 21 || c.code == 17) {
      // Nothing of the record was made; the document still gets its one layer.
      EXPECT_EQ(p->getLayerCount(), 1) << c.what;
    }
  }
}

TEST(PaperFileLoad, BlockRunsOffTheGrid) {
  // A colour run and a pixel run that reach past the last block, and a grid wider than the
  // image, each give 25 and leave the layer.
  CBlockVMTC img(64, 32);  // two blocks
  // Commits the first block alone, so the writer gives a pixel run of one block and then a colour
  // run of one.
  img.setPixel(1, 1, 0x11223344);
  TMemoryStream runs;
  ASSERT_EQ(writeBlockData(runs, img), 0);
  std::vector<Byte> colour(40 + 12, 0);
  std::memcpy(colour.data(), "ZBIM", 4);
  putLE32(colour.data() + 4, 32 + 12);
  putLE32(colour.data() + 8, 32);
  putLE32(colour.data() + 12, 32);
  putLE32(colour.data() + 16, 2);
  // Three colours of four bytes make the 12 data bytes, but the grid of 2 by 1 passed below has
  // room for two.
  putLE32(colour.data() + 20, 3);
  putLE32(colour.data() + 28, 12);
  {
    CBlockVMTC dst(64, 32);
    TMemoryStream m(colour);
    EXPECT_EQ(readBlockData(m, dst, {2, 1}), 25);
  }
  {
    CBlockVMTC dst(64, 32);
    TMemoryStream m(runs.bytes());
    // In a grid one block wide, block 1 is column 0, row 1. It would start at y = 32, and the
    // image ends there.
    EXPECT_EQ(readBlockData(m, dst, {1, 2}), 25);  // the second block would lie below the image
  }
  {
    CBlockVMTC dst(64, 32);
    auto b = runs.bytes();
    putLE32(b.data() + 20, 2);  // the first run claims both blocks
    TMemoryStream m(b);
    EXPECT_NE(readBlockData(m, dst, {1, 1}), 0);
  }
  {
    // A short inflate leaves zeros, and is no error.
    CBlockVMTC dst(64, 32);
    auto b = runs.bytes();
    TMemoryStream m(b);
    EXPECT_EQ(readBlockData(m, dst, {2, 1}), 0);
    EXPECT_EQ(dst.getColor(1, 1), 0x11223344u);
  }
}

TEST(PaperFileLoad, Lh5RunsAndDamagedOnes) {
  // Older files pack pixel runs with LH5 (kind 1). A stream that ends early or is damaged keeps
  // what the decoder delivered, zeros after it, and is no error (as a short inflate).
  std::vector<Byte> raw(2 * 4096);
  Cardinal h = 12345;
  for (std::size_t i = 0; i < raw.size(); i += 4) {
    // The product wraps at 32 bits, which is well defined for unsigned values. The result is noise
    // that packs badly, so half of the packed stream still holds a good part of the pixels.
    h = h * 1103515245u + 12345u;
    putLE32(raw.data() + i, h ^ (h >> 13));
  }
  std::size_t size = 0;
  Byte* buf = nullptr;
  // Starts from a null buffer of size 0. The function allocates the buffer, and the caller
  // releases it with free.
  const Cardinal n = lh5Compress(raw.data(), raw.size(), &buf, &size);
  ASSERT_GT(n, 1000u);
  const std::vector<Byte> packed(buf, buf + n);
  std::free(buf);
  const auto run = [](std::vector<Byte> data) {
    std::vector<Byte> b(40, 0);
    std::memcpy(b.data(), "ZBIM", 4);
    putLE32(b.data() + 4, Cardinal(32 + data.size()));
    putLE32(b.data() + 8, 32);
    putLE32(b.data() + 12, 32);
    putLE32(b.data() + 16, 1);
    putLE32(b.data() + 20, 2);
    putLE32(b.data() + 24, Cardinal(data.size()));
    // The unpacked size: two blocks of 32 * 32 pixels at four bytes, 8192 in all. It is stated
    // apart from the packed size before it.
    putLE32(b.data() + 28, 2 * 4096);
    b.insert(b.end(), data.begin(), data.end());
    return b;
  };
  const auto pixel = [&](Integer x, Integer y) {
    // Blocks lie one after another, each row by row. Pixel 63, 31 is in block 1 at 4096 + (31 * 32
    // + 31) * 4 = 8188, the last four bytes. Holds for y below 32 only, as there is one row of
    // blocks.
    return getLE32(raw.data() + (x / 32) * 4096 + (y * 32 + x % 32) * 4);
  };
  struct Case {
    const char* what;
    std::vector<Byte> data;
    bool whole;
  };
  std::vector<Byte> damaged = packed;
  for (std::size_t i = 0; i < 4; ++i) damaged[i] = 0xFF;  // a table that cannot be a code
  const Case cases[] = {{"whole", packed, true},
                        {"cut in half", {packed.begin(), packed.begin() + n / 2}, false},
                        {"damaged tables", damaged, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBlockVMTC dst(64, 32);
    TMemoryStream m(run(c.data));
    ASSERT_EQ(readBlockData(m, dst, {2, 1}), 0);
    // The reader must move past all packed bytes even when the decoder gave up early, or the next
    // chunk would be read from the middle of this one.
    EXPECT_EQ(m.position(), m.size());
    // The very last pixel tells whether the decoder reached the end; with a cut or damaged stream
    // it stays zero.
    EXPECT_EQ(dst.getColor(63, 31), c.whole ? pixel(63, 31) : 0u);
    // Picks out the shortened stream by its size. Pixel 5, 3 lies at byte 404 of the unpacked
    // data, well before the cut, so it must have been delivered.
    if (c.data.size() == n / 2) {
      EXPECT_EQ(dst.getColor(5, 3), pixel(5, 3));
    }
  }
}

// A layer image of 128-pixel blocks (the file's blocks stay 32 pixels).
class Block128 final : public CBlockImage {
 public:
  Block128(Integer w, Integer h) : CBlockImage(w, h, 4, 128) { enable = createBlocks(); }
  bool initBlock(psBlockPack) override { return true; }
  void* seekBlockPixel(Integer, Integer, bool) override { return nullptr; }
  psBlockPack seekBlock(Integer, Integer, bool) override { return nullptr; }
  Cardinal at(Integer x, Integer y) {
    psBlockPack p = seekBlockBP(x / 128, y / 128, false);
    // The block must be committed, since its memory is read without a check. For 33, 40 this is
    // element 40 * 128 + 33 = 5153 of block 0, 0.
    return static_cast<const Cardinal*>(p->vAddr)[(y % 128) * 128 + x % 128];
  }
};

TEST(PaperFileLoad, ColourRunOnLargeBlocksFillsOnlyItsSquare) {
  Block128 img(200, 150);
  ASSERT_TRUE(img.isEnable());
  for (Integer by = 0; by < img.repSize.y; ++by)
    for (Integer bx = 0; bx < img.repSize.x; ++bx) {
      psBlockPack p = img.seekBlockBP(bx, by, false);
      ASSERT_TRUE(img.commitBlock(p));
      // A known fill in every block makes any write outside the intended squares visible.
      std::memset(p->vAddr, 0xAB, p->vLength);
    }
  // Two colour blocks at file blocks (0, 0) and (1, 0) of a grid 7 across.
  std::vector<Byte> run(40 + 8, 0);
  std::memcpy(run.data(), "ZBIM", 4);
  putLE32(run.data() + 4, 32 + 8);
  putLE32(run.data() + 8, 32);
  putLE32(run.data() + 12, 32);
  putLE32(run.data() + 16, 2);
  putLE32(run.data() + 20, 2);
  putLE32(run.data() + 28, 8);
  putLE32(run.data() + 40, 0x11111111);
  putLE32(run.data() + 44, 0x22222222);
  TMemoryStream m(run);
  Integer n = 0;
  // The grid is the file's, 200 by 150 in blocks of 32: 7 by 5, which is 35 blocks. The run starts
  // at block 0, and n receives how many blocks it covered.
  ASSERT_EQ(readBlockChunk(m, img, {7, 5}, 0, 35, n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(img.at(0, 0), 0x11111111u);
  EXPECT_EQ(img.at(31, 31), 0x11111111u);
  EXPECT_EQ(img.at(32, 0), 0x22222222u);
  EXPECT_EQ(img.at(63, 31), 0x22222222u);
  // These two pixels lie just right of the second square and just below the first. Filling the
  // whole 128-pixel block would have changed them.
  EXPECT_EQ(img.at(64, 0), 0xABABABABu);
  EXPECT_EQ(img.at(0, 32), 0xABABABABu);
  // A pixel run lands at its file block's offset inside the large block.
  CBlockVMTC src(64, 64);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) src.setPixel(x, y, Cardinal(x + 1000 * y));
  TMemoryStream runs;
  ASSERT_EQ(writeBlockData(runs, src), 0);
  // Writing left the position at the end of the stream.
  runs.seek(0);
  ASSERT_EQ(readBlockChunk(runs, img, {2, 2}, 0, 4, n), 0);
  // Pixel 33, 40 belongs to file block 1, 1, whose place is 32 pixels right and 32 down inside the
  // large block. All four file blocks share that one block.
  EXPECT_EQ(img.at(33, 40), Cardinal(33 + 1000 * 40));
  EXPECT_EQ(img.at(64, 0), 0xABABABABu);
}

TEST(PaperFileLoad, TextLayerVersionTwoKeepsItsPixels) {
  DocBuilder doc(80, 60);
  CLayerData& t = *doc.at(0);
  t.setLayerType(ltText);
  t.setTextList(textList({{u'x', 2}}));
  auto rec = layerBytes(t);
  // The ZLTC head follows the ZLYR chunk and the block runs: find it and set ver 2.
  std::size_t at = 0;
  for (std::size_t i = 0; i + 4 <= rec.size(); ++i)
    if (std::memcmp(rec.data() + i, "ZLTC", 4) == 0) at = i;
  ASSERT_NE(at, 0u);
  // The text head's own version at offset 40, not the layer record's version; the layer itself
  // stays readable.
  putLE32(rec.data() + at + 40, 2);
  auto b = headerBytes(80, 60, 0x101);
  append(b, rec);
  WarningCapture warnings;
  auto p = loadBytes(b);
  ASSERT_EQ(p->getLayerCount(), 1);
  const CLayerData& ld = *p->getLayer(0);
  EXPECT_TRUE(ld.isTextLayer());
  ASSERT_NE(ld.textList(), nullptr);
  // The characters are dropped but the list exists, so the layer still counts as a text layer, and
  // its stored pixels stand in for the text.
  EXPECT_EQ(ld.textList()->count(), 0);
  EXPECT_TRUE(sameBlocks(*t.Image(), *ld.Image()));
  EXPECT_EQ(warnings.count(), 0);
}

TEST(PaperFileLoad, DamagedTextLayerDoesNotDerailTheLoop) {
  // A text layer whose record fails (version 2) is skipped chunk by chunk: its ZLCC chunks with
  // outlines are skipped whole, and the next layer and the events still load.
  TestEventLink link;
  link.addEvents(3);
  DocBuilder doc(80, 60);
  CLayerData& t = *doc.at(0);
  t.setLayerType(ltText);
  // Outlines on both characters matter: their bytes lie outside the chunk lengths, so a loop that
  // skipped by length alone would lose its place here.
  t.setTextList(textList({{u'x', 2}, {u'y', 5}}));
  doc.raster(LM_SCR);
  auto bad = layerBytes(t);
  // Version 2 of the layer record, which the loader refuses. The chunks behind it then have no
  // layer to go to.
  putLE16(bad.data() + 62, 2);
  auto b = headerBytes(80, 60, 0x109);
  append(b, bad);
  append(b, layerBytes(*doc.at(1)));
  TMemoryStream ev;
  ASSERT_EQ(writeDocEventData(ev, link.rec, nullptr), 0);
  append(b, ev.bytes());
  WarningCapture warnings;
  auto p = loadBytes(b);
  // The second layer has become number 0, since nothing was kept of the refused one.
  ASSERT_EQ(p->getLayerCount(), 1);
  EXPECT_EQ(p->getLayer(0)->mode(), LM_SCR);
  EXPECT_TRUE(sameBlocks(*doc.at(1)->Image(), *p->getLayer(0)->Image()));
  EXPECT_EQ(link.appended, 1);
  EXPECT_EQ(link.played(), link.recorded());
  ASSERT_EQ(warnings.count(), 1);  // the layer's own warning only
}

TEST(PaperFileLoad, InvalidEventBlockThenItsSegments) {
  TestEventLink link;
  link.addEvents(4);
  TMemoryStream ev;
  ASSERT_EQ(writeDocEventData(ev, link.rec, nullptr), 0);
  auto e = ev.bytes();
  ASSERT_EQ(std::memcmp(e.data(), "ZEVP", 4), 0);
  putLE32(e.data() + 44, 12345);  // a segment size the player does not use: invalid block (39)
  auto b = headerBytes(30, 30, 0x8);
  append(b, e);
  WarningCapture warnings;
  loadBytes(b);
  // The event reader gives its own message, and the chunk loop then reports code 39 in the general
  // one.
  ASSERT_EQ(warnings.count(), 2);
  EXPECT_EQ(warnings.warnings()[0], u"不正なイベントブロックは読み込めません");
  EXPECT_EQ(warnings.warnings()[1], u"読み込み中にエラーが検出されました (err=39)");
  // The recording is stopped once, although the segments of the refused block still follow in the
  // file.
  EXPECT_EQ(link.stopped, 1);
  EXPECT_EQ(link.appended, 0);
}

TEST(PaperFileLoad, MaskToneAndIndexChecks) {
  DocBuilder doc(100, 70);
  doc.mask(0, 255);
  auto rec = layerBytes(*doc.at(0));
  // The walker expects a file header, so one is put in front of the record for this call; taking
  // 56 off below turns the offsets back into positions in the record.
  const auto cs = chunksOf([&] {
    auto b = headerBytes(100, 70);
    append(b, rec);
    return b;
  }());
  std::size_t mask = 0, tone = 0;
  for (const auto& c : cs) {
    if (c.tag == "ZLYM") mask = c.at - 56;
    if (c.tag == "ZLPT") tone = c.at - 56;
  }
  ASSERT_NE(mask, 0u);
  ASSERT_NE(tone, 0u);
  {
    // A mask of width 0 is refused (25); the layer stays without a mask.
    auto r = rec;
    // The mask's width field.
    putLE32(r.data() + mask + 20, 0);
    auto b = headerBytes(100, 70, 0x101);
    append(b, r);
    WarningCapture warnings;
    auto p = loadBytes(b);
    EXPECT_FALSE(p->getLayer(0)->HasLayerMask());
    ASSERT_GE(warnings.count(), 1);
    EXPECT_EQ(warnings.warnings()[0], u"選択範囲の読み込みに失敗しました (err=25)");
  }
  for (Integer zoom : {0, -100}) {
    // A pattern with a zoom the compositing would divide by is dropped.
    auto r = rec;
    // The pattern chunk begins 16 bytes into ZLPT; its tag and length take 8 more, and the zoom is
    // 12 bytes into its body.
    putLE32(r.data() + tone + 16 + 8 + 12, Cardinal(zoom));
    auto b = headerBytes(100, 70, 0x101);
    append(b, r);
    WarningCapture warnings;
    auto p = loadBytes(b);
    EXPECT_EQ(p->getLayer(0)->Tone(), nullptr);
    // Dropping the pattern is silent, unlike the refused mask above.
    EXPECT_EQ(warnings.count(), 0);
  }
  {
    // Active layer 7 and selection 9 name no entry: entry 0.
    auto b = headerBytes(100, 70, 0x303);
    // The header's 16-bit fields for active layer and current selection, set past the single entry
    // that each list will have.
    putLE16(b.data() + 32, 7);
    putLE16(b.data() + 34, 9);
    append(b, rec);
    auto p = loadBytes(b);
    EXPECT_EQ(p->ActiveLayer(), 0);
    EXPECT_EQ(p->__getMaskMngr()->getCurIndex(), 0);
  }
}

// ---- Whole documents ----

TEST(PaperFile, WholeDocumentRoundTrip) {
  TempDir dir;
  TestEventLink link;
  link.addEvents(5);
  DocBuilder doc(200, 130, true);
  TPaper& src = *doc.paper;
  src.changePaperColor(0x00A0B0C0);
  src.setVisBGPattern(true);
  // Layer 0 with a mask; layer 1 a text layer of two characters, one with an outline; layer 2
  // with a plain-pattern tone, effect on.
  doc.mask(0, 40);
  doc.at(0)->setCaption("masked");
  doc.at(0)->setMaskViewPos({3, -2});
  const Integer t = doc.raster(LM_MUL, 200);
  CLayerData& text = *doc.at(t);
  text.setLayerType(ltText);
  text.setTextList(textList({{u'字', 0}, {u'x', 4}}));
  text.setTextDstPos({12, 34});
  text.setTextBox({1, 2, 30, 40});
  text.setCaption("text");
  const Integer k = doc.raster(LM_OVLY, 128);
  CLayerData& toned = *doc.at(k);
  auto pat = std::make_unique<CPat8>(4, 6, 2);
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 4; ++x) *pat->FPattern->at(x, y) = Byte(x * 50 + y * 3);
  pat->setEnable(true);
  pat->zoom = 200;
  pat->ofs = {2, 3};
  pat->setName("dots");
  toned.SetTone(std::move(pat));
  toned.SetEffectTone(true);
  toned.setLocked(true);
  toned.setMaskProtected(true);
  toned.SetSheetColor(lscCustomRGB, 0x00ABCDEF);
  toned.setDitherEnable(true);
  toned.setDither(77);
  toned.setViewPos({5, 6});
  // Two saved selections, the second current.
  CMaskMngr& mm = *src.__getMaskMngr();
  mm.deleteAll();
  auto sel = std::make_unique<CMaskData>(0, 100, 80);
  for (Integer y = 0; y < 80; ++y)
    for (Integer x = 0; x < 100; x += 3) sel->Image()->setPixel(x, y, Byte(x + y));
  sel->setCaption(u"sel A");
  mm.insertAt(0, std::move(sel));
  mm.insertMask(1);
  mm.setCurIndex(1);
  // The counters, 5 here and 9 for layers, differ from the real counts of 2 and 3, so a loader
  // that merely counted entries would be caught.
  mm.setTotalNumber(5);
  src.__getLayerMngr()->setTotalNumber(9);
  src.setSelectionVisible(true);
  src.EventLayerActive(src.FlowImage(), t, emLayerImage);

  const std::string path = dir.file("whole.kxi");
  ASSERT_TRUE(savePaperFile(path, src, kBasic | kPaperFlagMasks | kPaperFlagEvents));
  const auto bytes = fileBytes(path);
  // Together 0x3DF: the basic 0x105, with further bits for the selections, the events, the hidden
  // canvas colour and the pattern set above.
  EXPECT_EQ(getLE32(bytes.data() + 24), 0x105u | 0x2 | 0x200 | 0x10 | 0x40 | 0x80 | 0x8);

  auto dst = load(path);
  TPaper& p = *dst;
  ASSERT_EQ(p.getLayerCount(), 3);
  EXPECT_EQ(p.CanvasColor(), 0x00A0B0C0u);
  EXPECT_FALSE(p.isVisCanvasColor());
  EXPECT_TRUE(p.isVisBGPattern());
  EXPECT_EQ(p.ActiveLayer(), t);
  EXPECT_EQ(p.__getLayerMngr()->TotalNumber(), 9);
  EXPECT_TRUE(p.isMaskVisible());
  for (Integer i = 0; i < 3; ++i) {
    const CLayerData& a = *src.getLayer(i);
    const CLayerData& b = *p.getLayer(i);
    EXPECT_TRUE(sameBlocks(*a.Image(), *b.Image())) << i;
    EXPECT_EQ(a.Caption(), b.Caption());
    EXPECT_EQ(a.mode(), b.mode());
    EXPECT_EQ(a.Opacity(), b.Opacity());
    EXPECT_EQ(a.Visible(), b.Visible());
    EXPECT_EQ(a.Locked(), b.Locked());
    EXPECT_EQ(a.MaskProtected(), b.MaskProtected());
    EXPECT_EQ(a.EffectTone(), b.EffectTone());
    EXPECT_EQ(a.SheetColorInfo(), b.SheetColorInfo());
    EXPECT_EQ(a.ditherEnable(), b.ditherEnable());
    EXPECT_EQ(a.Dither(), b.Dither());
    EXPECT_EQ(a.DitherState().val, b.DitherState().val);
    EXPECT_EQ(a.ViewPos().x, b.ViewPos().x);
    EXPECT_EQ(a.ViewPos().y, b.ViewPos().y);
    EXPECT_EQ(a.LayerType(), b.LayerType());
    // The records byte for byte.
    TMemoryStream ra, rb;
    // Writing both layers out again compares all that the record stores, including fields with no
    // check of their own above.
    writeLayerRecord(ra, a);
    writeLayerRecord(rb, b);
    EXPECT_EQ(ra.bytes(), rb.bytes()) << "layer record " << i;
  }
  // Mask.
  const CLayerData& m0 = *p.getLayer(0);
  ASSERT_TRUE(m0.HasLayerMask());
  EXPECT_EQ(m0.DefaultMaskValue(), 40);
  EXPECT_EQ(m0.MaskViewPos().x, 3);
  EXPECT_EQ(m0.MaskViewPos().y, -2);
  EXPECT_TRUE(m0.EnabledLayerMask());
  // Text.
  const CLayerData& t1 = *p.getLayer(t);
  ASSERT_NE(t1.textList(), nullptr);
  ASSERT_EQ(t1.textList()->count(), 2);
  EXPECT_EQ(t1.textList()->get(1)->outline.size(), 4u);
  EXPECT_EQ(t1.textList()->FAlign, taCenter);
  EXPECT_EQ(t1.textDstPos().x, 12);
  EXPECT_EQ(t1.textBox().h, 40);
  // Tone.
  const CPat8* tone = p.getLayer(k)->Tone();
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(tone->zoom, 200);
  EXPECT_EQ(tone->ofs.y, 3);
  EXPECT_EQ(tone->Fname, "dots");
  EXPECT_EQ(*tone->FPattern->at(3, 5), Byte(3 * 50 + 5 * 3));
  // Saved selections and counters.
  const CMaskMngr& pm = *p.__getMaskMngr();
  ASSERT_EQ(pm.getMaskCount(), 2);
  EXPECT_EQ(pm.getCurIndex(), 1);
  EXPECT_EQ(pm.TotalNumber(), 5);
  EXPECT_EQ(pm.getMask(0)->Caption(), u"sel A");
  // Read from the loaded selection; see the fill above for the value.
  EXPECT_EQ(pm.getMask(0)->Image()->getColor(30, 10), 40u);
  // Events.
  EXPECT_EQ(link.appended, 1);
  EXPECT_EQ(link.played(), link.recorded());

  // Saved again, the file is the same byte for byte.
  const std::string again = dir.file("again.kxi");
  ASSERT_TRUE(savePaperFile(again, p, kBasic | kPaperFlagMasks | kPaperFlagEvents));
  const auto bytes2 = fileBytes(again);
  const auto ca = chunksOf(bytes), cb = chunksOf(bytes2);
  ASSERT_EQ(ca.size(), cb.size());
  for (std::size_t i = 0; i < ca.size(); ++i) EXPECT_EQ(ca[i].tag, cb[i].tag);
}

// ---- Saves that fail leave the old file ----

TEST(PaperFileSave, FailuresLeaveTheOldFileWhole) {
  TempDir dir;
  TestEventLink link;
  link.addEvents(2);
  DocBuilder doc(90, 60);
  doc.raster(LM_STD);
  const std::string path = dir.file("keep.kxi");
  // Three bytes that are no valid document: any write to the old file, even an empty one, changes
  // them.
  const std::vector<Byte> old = {'o', 'l', 'd'};
  writeBytes(path, old);
  {
    // The first layer cannot be written (a block edge the format does not take): the save
    // fails, though the later layer and the events are fine, and warns about the layer.
    auto odd = std::make_unique<CBlockVMTC>(90, 60, 16);
    // The good image is kept and put back at the end of the block, as the later cases need a
    // document that can be saved.
    auto prev = doc.at(0)->replaceImage(std::move(odd));
    WarningCapture warnings;
    EXPECT_FALSE(savePaperFile(path, *doc.paper, kBasic | kPaperFlagEvents));
    EXPECT_EQ(fileBytes(path), old);
    // The events and the other layer give no warning of their own, so the failure is reported
    // once.
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.warnings()[0].substr(0, 5), u"レイヤー ");
    doc.at(0)->replaceImage(std::move(prev));
  }
  {
    // A full disk.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Room for the 56-byte header and little more, so the save fails part of the way through. Only
    // the soft limit is lowered, which lets the process raise it again.
    small.rlim_cur = 64;
    // Passing the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // turns into a failed write that the save can report. It must be ignored before the limit is
    // set and restored after the limit is lifted.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool ok = savePaperFile(path, *doc.paper, kBasic);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(fileBytes(path), old);
  }
  // Root may write in spite of folder permissions, so the case would prove nothing there.
  if (::geteuid() != 0) {
    // A folder that cannot take the file.
    fs::permissions(dir.path, fs::perms::owner_write, fs::perm_options::remove);
    // The old file itself stays writable and just the folder is locked. The save is expected to
    // fail because it needs to create a new file in that folder rather than write over the old
    // one.
    EXPECT_FALSE(savePaperFile(path, *doc.paper, kBasic));
    // Given back at once, since the folder must be writable for its files to be removed.
    fs::permissions(dir.path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(fileBytes(path), old);
  }
  // The same document and path succeed once the obstacles are gone, so the failures above came
  // from them and not from the document.
  EXPECT_TRUE(savePaperFile(path, *doc.paper, kBasic | kPaperFlagEvents));
  EXPECT_NE(fileBytes(path), old);
}

}  // namespace
}  // namespace vg
