/*
 * Pins the byte layout and return codes of saved selection masks by writing records into a memory
 * stream, inspecting the bytes and reading them back. A record is an 80-byte header with a title,
 * followed by runs of 64-pixel blocks; runsOf walks those runs and readBack feeds a whole record
 * to the loader with a stub paper. Random masks go through the full round trip and are compared
 * pixel by pixel, while damaged copies of one good record must each give a fixed error code. Tests
 * that fetch a loaded mask by position first empty the paper's list, so that index 0 is the record
 * just read.
 */
#include "layers/maskRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "codec/lh5.h"
#include "support/layerFixture.h"
#include "layers/maskMngr.h"
#include "platform/platform.h"
#include "platform/warning.h"

namespace vg {
namespace {

using test::Rng;

struct TestPaper : IPaperHost {
  CMaskMngr list{16};
  sSize size{130, 70};
  // Cleared to make maskMngr() answer null, which the reader must report as code 28.
  bool hasList = true;
  sSize paperSize() const override { return size; }
  CMaskMngr* maskMngr() override { return hasList ? &list : nullptr; }
  const TMTC* GetMergedImage(Integer) override { return nullptr; }
};

// An 8-bit block image with 256-pixel blocks (the reader's other block edge).
class Channel256 : public CBlockImage {
 public:
  Channel256(Integer w, Integer h) : CBlockImage(w, h, 1, 256) { enable = createBlocks(); }
  ~Channel256() override { resetImage(); }
  bool initBlock(psBlockPack) override { return true; }
  // The early return keeps pixels already stored in a committed block. A fresh block is filled
  // with its background value, so pixels that are not written afterwards still read as they did
  // before the commit.
  bool commitBlock(psBlockPack p) override {
    if (p->commit) return true;
    if (!CBlockImage::commitBlock(p)) return false;
    std::memset(p->vAddr, p->bgCol.b, p->vLength);
    return true;
  }
  void* seekBlockPixel(Integer, Integer, bool) override { return nullptr; }
  psBlockPack seekBlock(Integer x, Integer y, bool need) override {
    return seekBlockBP(x >> 8, y >> 8, need);
  }
  // Reads a pixel without committing its block: an uncommitted block answers with its background
  // value. Pixel (300, 5) is in block (1, 0) at byte 5 * 256 + 44 = 1324.
  Cardinal get(Integer x, Integer y) {
    const SBlockPack* p = seekBlockBP(x >> 8, y >> 8);
    if (!p->commit) return p->bgCol.b;
    return static_cast<const Byte*>(p->vAddr)[(y & 255) * 256 + (x & 255)];
  }
};

// Header fields of one run, plus the offset at which it starts. The length counts what follows the
// tag and the length field itself, so it includes 32 header bytes as well as the data.
struct RunHead {
  Cardinal kind;
  Integer count;
  Cardinal length, packed, raw;
  std::int64_t at;
};

// Walks the runs from the given offset to the end, stepping 8 + length each time. A tail shorter
// than a 40-byte header ends the walk without being reported, so callers also check the number of
// runs.
std::vector<RunHead> runsOf(const std::vector<Byte>& b, std::size_t from) {
  std::vector<RunHead> runs;
  for (std::size_t p = from; p + 40 <= b.size();) {
    EXPECT_EQ(std::memcmp(&b[p], "ZBMK", 4), 0);
    RunHead r{getLE32(&b[p + 16]), Integer(getLE32(&b[p + 20])), getLE32(&b[p + 4]),
              getLE32(&b[p + 24]), getLE32(&b[p + 28]),          std::int64_t(p)};
    runs.push_back(r);
    p += 8 + r.length;
  }
  return runs;
}

// Consumes the tag and length as the caller of loadMask must, leaving the stream at the byte after
// them. Codes 9 (short stream) and 16 (wrong tag) can therefore come from here as well as from the
// loader.
Byte readBack(TStream& s, IPaperHost& paper, const SPaperReadContext& ctx = {}) {
  s.seek(0);
  Byte head[8];
  if (!s.readAll(head, 8)) return 9;
  if (checkChunkTag(head, "ZMSK") != 0) return 16;
  return loadMask(s, paper, getLE32(head + 4), ctx, nullptr);
}

TEST(MaskRecords, AnEmptySelectionWithAFourLetterTitle) {
  CMaskData md(7);
  md.setCaption(u"abcd");
  TMemoryStream s;
  ASSERT_EQ(saveMaskRecord(s, {640, 480}, &md), 0);
  const std::vector<Byte>& b = s.bytes();
  // 80 header bytes plus the title: four letters and a terminator take 10 bytes, padded to 12. The
  // length field leaves out the first 8 bytes, giving 84.
  ASSERT_EQ(b.size(), 92u);
  EXPECT_EQ(std::memcmp(b.data(), "ZMSK", 4), 0);
  EXPECT_EQ(getLE32(&b[4]), 84u);
  EXPECT_EQ(getLE32(&b[8]), 7u);
  EXPECT_EQ(getLE16(&b[12]), 0);
  for (int i = 16; i < 48; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(getLE32(&b[48]), 640u);
  // The stored title size is two bytes per letter plus one: 4 * 2 + 1 = 9 here, and 1 for the
  // untitled record below.
  EXPECT_EQ(getLE16(&b[60]), 9);
  const Byte title[12] = {'a', 0, 'b', 0, 'c', 0, 'd', 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&b[80], title, 12), 0);

  TestPaper paper;
  paper.list.deleteAll();
  ASSERT_EQ(readBack(s, paper), 0);
  ASSERT_EQ(paper.list.getMaskCount(), 1);
  EXPECT_EQ(paper.list.getMask(0)->Caption(), u"abcd");
  EXPECT_FALSE(paper.list.getMask(0)->hasMask());

  CMaskData untitled(0);
  TMemoryStream e;
  ASSERT_EQ(saveMaskRecord(e, {1, 1}, &untitled), 0);
  // An empty title still occupies 4 bytes for its terminator and padding, so 84 bytes is the
  // smallest record written here.
  EXPECT_EQ(e.bytes().size(), 84u);
  EXPECT_EQ(getLE16(&e.bytes()[60]), 1);
  EXPECT_EQ(getLE32(&e.bytes()[4]), 76u);
}

TEST(MaskRecords, RunsFollowTheCommittedStateAndSplitAfterSixteen) {
  CMaskData md(0, 130, 70);  // 3 x 2 blocks
  // Pixel (70, 5) lies in block (1, 0), the second of six in row order. That gives one uniform
  // block, one committed block and four uniform blocks, hence the three runs.
  md.Image()->setPixel(70, 5, 9);
  TMemoryStream s;
  ASSERT_EQ(saveMaskRecord(s, {130, 70}, &md), 0);
  std::vector<RunHead> runs = runsOf(s.bytes(), 84);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].kind, 2u);
  EXPECT_EQ(runs[0].count, 1);
  EXPECT_EQ(runs[1].kind, 3u);
  EXPECT_EQ(runs[1].count, 1);
  EXPECT_EQ(runs[1].raw, 4096u);
  // The packed data has an arbitrary size, so the run is padded until the next header starts on a
  // multiple of 4.
  EXPECT_EQ((runs[1].at + 8 + runs[1].length) % 4, 0);
  EXPECT_EQ(runs[2].kind, 2u);
  EXPECT_EQ(runs[2].count, 4);
  // A uniform block costs 4 bytes, so four of them add 16 to the 32 counted header bytes.
  EXPECT_EQ(runs[2].length, 32u + 16u);

  CMaskData big(0, 64 * 40, 64);
  // One pixel in each of the 40 blocks puts them all in the same state, so only the limit of 16
  // can split them: 16 + 16 + 8.
  for (Integer i = 0; i < 40; ++i) big.Image()->setPixel(i * 64, 0, 1);
  TMemoryStream t;
  ASSERT_EQ(saveMaskBlocks(t, *big.Image()), 0);
  runs = runsOf(t.bytes(), 0);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].count, 16);
  EXPECT_EQ(runs[1].count, 16);
  EXPECT_EQ(runs[2].count, 8);
}

// A random sparse mask: uniform blocks of assorted values, committed ones with noise.
std::unique_ptr<CMaskData> randomMask(Rng& rng, Integer w, Integer h) {
  auto md = std::make_unique<CMaskData>(Integer(rng() % 5), w, h);
  CBlockVCH* m = md->Image();
  for (Integer by = 0; by < m->repSize.y; ++by)
    for (Integer bx = 0; bx < m->repSize.x; ++bx) {
      // 0 leaves the block untouched, 1 and 2 make it uniform, and 3 adds 20 noise pixels on top
      // of the fill, so neighbouring blocks often differ in kind and the runs vary in length.
      const Cardinal k = rng() % 4;
      if (k == 0) continue;
      sBox b{bx * 64, by * 64, 64, 64};
      m->fillArea(&b, rng() & 0xFF);
      if (k == 3)
        for (int i = 0; i < 20; ++i)
          m->setPixel(bx * 64 + Integer(rng() % 64), by * 64 + Integer(rng() % 64), rng() & 0xFF);
    }
  m->shrinkMemory();
  // Must follow the last pixel change: the round trip compares a reduced level of this mask with
  // the loaded one.
  md->updateMipmap();
  md->setViewPos({Integer(rng() % 50) - 25, Integer(rng() % 50) - 25});
  md->setCaption(u"選択範囲" + std::u16string(1, char16_t(u'0' + rng() % 10)));
  return md;
}

TEST(MaskRecords, RandomSparseMasksRoundTripIntoEitherBlockEdge) {
  Rng rng{2024};
  for (int round = 0; round < 6; ++round) {
    const Integer w = 1 + Integer(rng() % 400), h = 1 + Integer(rng() % 300);
    auto md = randomMask(rng, w, h);
    TMemoryStream s;
    ASSERT_EQ(saveMaskRecord(s, {w, h}, md.get()), 0);
    TestPaper paper;
    paper.list.deleteAll();
    ASSERT_EQ(readBack(s, paper), 0);
    const CMaskData* got = paper.list.getMask(0);
    ASSERT_TRUE(got->hasMask());
    EXPECT_EQ(got->Caption(), md->Caption());
    EXPECT_EQ(got->viewPos(), md->viewPos());
    EXPECT_EQ(got->getIndex(), md->getIndex());
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x)
        ASSERT_EQ(got->Image()->getColor(x, y), md->Image()->getColor(x, y)) << x << "," << y;
    EXPECT_EQ(got->getMaskImage(4)->getColor(0, 0), md->getMaskImage(4)->getColor(0, 0));

    // The same runs into 256-pixel blocks.
    TMemoryStream runs;
    ASSERT_EQ(saveMaskBlocks(runs, *md->Image()), 0);
    runs.seek(0);
    Channel256 c(w, h);
    ASSERT_TRUE(c.isEnable());
    // The grid passed is that of the source, because the runs count 64-pixel blocks whatever the
    // target uses. A 400-pixel width is 7 blocks in the runs but 2 in the target.
    ASSERT_EQ(loadMaskBlocks(runs, c, md->Image()->repSize), 0);
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x) ASSERT_EQ(c.get(x, y), md->Image()->getColor(x, y));
  }
}

// Crafted records: each check of the reader gives its code and nothing is appended.
struct Crafted {
  std::vector<Byte> b;
  std::size_t run = 0;  // offset of the first run header
};

Crafted craft() {
  CMaskData md(0, 130, 70);
  md.Image()->setPixel(70, 5, 9);
  TMemoryStream s;
  saveMaskRecord(s, {130, 70}, &md);
  return {s.bytes(), 84 + 44};  // record (80 + 4), first run (kind 2, 1 block: 40 + 4), second run
}

TEST(MaskRecords, EveryReaderCheckHasItsCode) {
  const Crafted base = craft();
  const std::size_t r2 = base.run;  // the packed run
  // Each edit gets a copy of the good record and the offset of its packed run. To make the packed
  // size overrun, it is set to length - 31, so that with the 32 header bytes it exceeds the length
  // by exactly one.
  struct Case {
    const char* what;
    void (*edit)(std::vector<Byte>&, std::size_t);
    Byte code;
  } cases[] = {
      {"version", [](auto& b, auto) { putLE16(&b[62], 1); }, 12},
      {"title area empty", [](auto& b, auto) { putLE32(&b[4], 72); }, 1},
      {"length below the header", [](auto& b, auto) { putLE32(&b[4], 40); }, 1},
      {"title past the end", [](auto& b, auto) { putLE32(&b[4], 0x7FFFFFF0); }, 9},
      {"image too large", [](auto& b, auto) { putLE32(&b[32], 0x40000000); }, 29},
      {"run tag", [](auto& b, auto r) { b[r] = 'X'; }, 16},
      {"run block size", [](auto& b, auto r) { putLE32(&b[r + 8], 32); }, 30},
      {"run kind", [](auto& b, auto r) { b[r + 16] = 4; }, 32},
      {"run count 0", [](auto& b, auto r) { putLE32(&b[r + 20], 0); }, 31},
      {"run count negative", [](auto& b, auto r) { putLE32(&b[r + 20], 0x80000000u); }, 31},
      {"raw size", [](auto& b, auto r) { putLE32(&b[r + 28], 4095); }, 33},
      {"packed beyond length",
       [](auto& b, auto r) { putLE32(&b[r + 24], getLE32(&b[r + 4]) - 31); }, 33},
      {"length below 32", [](auto& b, auto r) { putLE32(&b[r + 4], 8); }, 33},
      {"count past the blocks left",
       [](auto& b, auto r) {
         // The first run has used one of the six blocks, so 5 are left and 6 is one too many. The
         // raw size is scaled along with the count, otherwise the size check would answer 33
         // instead of 34.
         putLE32(&b[r + 20], 6);
         putLE32(&b[r + 28], 6 * 4096);
       },
       34},
      {"corrupt zlib byte", [](auto& b, auto r) { b[r + 40 + 3] ^= 0x5A; }, 33},
      {"truncated", [](auto& b, auto r) { b.resize(r + 50); }, 9},
  };
  for (const Case& c : cases) {
    std::vector<Byte> b = base.b;
    c.edit(b, r2);
    TMemoryStream s(b);
    TestPaper paper;
    const Integer before = paper.list.getMaskCount();
    EXPECT_EQ(readBack(s, paper), c.code) << c.what;
    // A refused record must leave the list as it was, including when the fault lies in the second
    // run, after the first has already been read.
    EXPECT_EQ(paper.list.getMaskCount(), before) << c.what;
  }
  TMemoryStream s(base.b);
  TestPaper noList;
  noList.hasList = false;
  EXPECT_EQ(readBack(s, noList), 28);
}

TEST(MaskRecords, RunsPastTheGridAndCorruptLh5Runs) {
  // A grid larger than the image: the run reaches a block the image does not have.
  CMaskData md(0, 64, 64);
  md.Image()->setPixel(1, 1, 5);
  TMemoryStream runs;
  ASSERT_EQ(saveMaskBlocks(runs, *md.Image()), 0);
  runs.seek(0);
  CBlockVCH small(64, 64);
  EXPECT_EQ(loadMaskBlocks(runs, small, {1, 1}), 0);
  runs.seek(0);
  Integer n = 0;
  EXPECT_EQ(readMaskBlockRun(runs, small, 1, {1, 0}, 5, n), 34);
  // A header claiming more blocks than the image holds is refused before anything is read or
  // allocated for them (a grid and a run from a hostile file, words and pixels of gigabytes).
  for (const Cardinal kind : {2u, 3u}) {
    // Only the header exists in this stream. A reader that went on to the data would run out of
    // bytes, so code 34 shows that the count was checked first.
    std::vector<Byte> head(40, 0);
    std::memcpy(head.data(), "ZBMK", 4);
    putLE32(&head[4], 0xFFFFFFF0u);
    putLE32(&head[8], 64);
    putLE32(&head[12], 64);
    putLE32(&head[16], kind);
    putLE32(&head[20], 100000);
    putLE32(&head[24], 1);
    putLE32(&head[28], 100000u * 4096u);
    TMemoryStream s(head);
    EXPECT_EQ(readMaskBlockRun(s, small, 1000, {0, 0}, 1 << 30, n), 34) << kind;
  }

  // Kind 1 (LH5) runs are read; a corrupted packed byte fails the run.
  std::vector<Byte> raw(4096, 0);
  // Index 65 is 1 * 64 + 1, which is pixel (1, 1) of the block checked below.
  raw[65] = 200;
  TMemoryStream packed;
  std::vector<Byte> work(16384);
  const Cardinal p = lh5CompressToStream(raw.data(), raw.size(), work.data(), work.size(), packed);
  ASSERT_GT(p, 0u);
  std::vector<Byte> chunk(40, 0);
  std::memcpy(chunk.data(), "ZBMK", 4);
  putLE32(&chunk[4], 32 + p);
  putLE32(&chunk[8], 64);
  putLE32(&chunk[12], 64);
  putLE32(&chunk[16], 1);
  putLE32(&chunk[20], 1);
  putLE32(&chunk[24], p);
  putLE32(&chunk[28], 4096);
  chunk.insert(chunk.end(), packed.bytes().begin(), packed.bytes().end());
  {
    TMemoryStream s(chunk);
    CBlockVCH img(64, 64);
    ASSERT_EQ(readMaskBlockRun(s, img, 1, {0, 0}, 1, n), 0);
    EXPECT_EQ(img.getColor(1, 1), 200u);
  }
  // Flips each packed byte in turn, with a new image each time so that no pixels carry over
  // between attempts.
  for (std::size_t at = 40; at < chunk.size(); ++at) {
    std::vector<Byte> bad = chunk;
    bad[at] ^= 0xFF;
    TMemoryStream s(bad);
    CBlockVCH img(64, 64);
    const Byte c = readMaskBlockRun(s, img, 1, {0, 0}, 1, n);
    EXPECT_TRUE(c == 0 || c == 33) << at;  // either still a valid stream or refused
  }
  std::vector<Byte> cut = chunk;
  // Only the packed size shrinks; the length and the bytes stay, so the failure comes from
  // decoding and not from a short stream.
  putLE32(&cut[24], 2);  // the packed stream cut short: the decoder runs out
  TMemoryStream s(cut);
  CBlockVCH img(64, 64);
  EXPECT_EQ(readMaskBlockRun(s, img, 1, {0, 0}, 1, n), 33);
}

std::u16string g_warned;
// Copies the text, since the view need not outlive the call.
void catchWarning(std::u16string_view t) { g_warned = t; }

TEST(MaskRecords, AFailedRecordIsCutBackWarnedAndSkipped) {
  TestPaper paper;
  paper.list.deleteAll();
  auto odd = std::make_unique<CMaskData>(0);
  odd->Replace(std::make_unique<CBlockVCH>(40, 40, 32, 0));  // not a 64-pixel block edge
  odd->setCaption(u"odd");
  paper.list.insertAt(0, std::move(odd));
  paper.list.insertAt(1, std::make_unique<CMaskData>(1, 10, 10));
  TMemoryStream s;
  // Places the records away from offset 0, so cutting back has to return to the start of the
  // failed record and not to the start of the stream.
  s.writeZeros(12);
  const platform::Hooks saved = platform::hooks();
  platform::Hooks h = saved;
  h.showWarning = catchWarning;
  platform::installHooks(h);
  // An EXPECT rather than an ASSERT, because a failing ASSERT would return before the saved hooks
  // are put back and leave this one installed for later tests.
  EXPECT_EQ(saveMasks(s, paper, nullptr), 1);
  platform::installHooks(saved);
  EXPECT_EQ(g_warned, u"選択範囲 (\"odd\") の保存に失敗しました (err=30)");
  ASSERT_GE(s.bytes().size(), 12u + 84u);
  EXPECT_EQ(std::memcmp(&s.bytes()[12], "ZMSK", 4), 0);
  // Offset 8 of a record holds the mask's index. Finding 1 here means that no byte of the first
  // record, whose index is 0, remains in front of the second.
  EXPECT_EQ(getLE32(&s.bytes()[12 + 8]), 1u);  // the second record follows the header directly

  // A full device: the short write cuts the record back as well.
  TMemoryStream full(50);
  CMaskData md(0, 10, 10);
  EXPECT_EQ(saveMaskRecord(full, {10, 10}, &md), 8);
  EXPECT_EQ(full.size(), 0);
}

TEST(MaskRecords, LegacyTitlesDecodeThroughTheCodePage) {
  CMaskData md(0);
  TMemoryStream s;
  ASSERT_EQ(saveMaskRecord(s, {1, 1}, &md), 0);
  std::vector<Byte> b = s.bytes();
  // Shift-JIS for U+9078 U+629E ("選択"), then a zero.
  b[80] = 0x91;
  b[81] = 0x49;
  b[82] = 0x91;
  b[83] = 0xF0;
  // The title area grows from 4 to 8 bytes: four for the two characters and four zeros that end
  // and pad them. The length must grow with it, to 80 for a record of 88 bytes.
  putLE32(&b[4], 72 + 8);
  b.insert(b.end(), {0, 0, 0, 0});
  TMemoryStream in(b);
  TestPaper paper;
  paper.list.deleteAll();
  SPaperReadContext ctx;
  // Version 1 in the read context goes with a title stored in code page bytes; the other tests
  // read UTF-16 titles with the default context.
  ctx.version = 1;
  ASSERT_EQ(readBack(in, paper, ctx), 0);
  EXPECT_EQ(paper.list.getMask(0)->Caption(), u"選択");
}

}  // namespace
}  // namespace vg
