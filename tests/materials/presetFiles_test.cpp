// The nib-set and brush-set files: record layouts, what a reader skips and what it keeps, the
// warnings, and the mends: a failed save keeps the old file, a replacing load that reads nothing
// keeps the set, and sizes from the file are bounded before anything is made of them.
#include "materials/presetFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brush/paintParam.h"
#include "codec/chunkUtil.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "support/hooks.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

// Runs a writer against a memory stream and hands back what it wrote. A non-zero result code is
// recorded as a failure but does not stop the test, so the bytes may be incomplete when a caller
// goes on to index them; callers that depend on the size assert it themselves.
std::vector<Byte> bytesOf(const std::function<Byte(TStream&)>& write) {
  TMemoryStream s;
  EXPECT_EQ(write(s), 0);
  return s.bytes();
}

// Builds an image nib whose pen values (degree 300, flatRate 700) are set by hand, so a lost field
// shows up in a comparison. The name is left unset, which keeps its record at the bare 120-byte
// header that the picture test counts on.
std::unique_ptr<CPenShapeObj> imageNibOf(Integer w, Integer h, Byte v) {
  auto nib = std::make_unique<CPenShapeObj>();
  SPenParam pen;
  initPenParam(pen, 5);
  pen.degree = 300;
  pen.flatRate = 700;
  nib->setData(nullptr, &pen, nullptr);
  auto c = std::make_unique<TChannel>(w, h);
  // The steps differ by axis, 3 across and 7 down, so swapped sides or shifted rows change the
  // bytes. The cast wraps at 256: with v = 9 the last pixel of a 37 by 21 nib is 9 + 108 + 140 =
  // 257, stored as 1.
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) *c->at(x, y) = static_cast<Byte>(v + x * 3 + y * 7);
  EXPECT_TRUE(nib->attachImage(std::move(c), false));
  return nib;
}

// The offsets of every chunk's tag after the 32-byte set header.
std::vector<std::string> chunkTags(const std::vector<Byte>& file) {
  std::vector<std::string> tags;
  // The length at tag + 4 counts the body alone, hence the step of 8 plus the length. The loop
  // condition needs a whole 8-byte chunk header, so trailing bytes shorter than that end the walk
  // without being read.
  for (std::size_t at = 32; at + 8 <= file.size(); at += 8 + getLE32(file.data() + at + 4))
    tags.emplace_back(reinterpret_cast<const char*>(file.data() + at), 4);
  return tags;
}

// Compares whole structures byte for byte, so padding bytes count as well as fields. An ASSERT in
// here leaves only this helper; the calling test carries on with its next statement.
void expectSameNib(const CPenShapeObj& a, const CPenShapeObj& b) {
  EXPECT_EQ(a.Name(), b.Name());
  EXPECT_EQ(a.shapeType, b.shapeType);
  EXPECT_EQ(std::memcmp(&a.gradMap, &b.gradMap, sizeof a.gradMap), 0);
  EXPECT_EQ(std::memcmp(&a.penParam, &b.penParam, sizeof a.penParam), 0);
  EXPECT_EQ(std::memcmp(&a.penAttr, &b.penAttr, sizeof a.penAttr), 0);
  EXPECT_EQ(a.zoomRate, b.zoomRate);
  // Must stop on a mismatch: the branch below is chosen by a alone and would otherwise reach for a
  // picture that b does not have.
  ASSERT_EQ(a.hasImage(), b.hasImage());
  if (a.hasImage()) {
    // The memcmp below takes its length from a for both buffers, so equal sizes have to be settled
    // first or it could read past the end of b's picture.
    ASSERT_EQ(a.imageSize(), b.imageSize());
    EXPECT_EQ(std::memcmp(a.shapeCH->Buffer(), b.shapeCH->Buffer(),
                          std::size_t(a.imageSize().x) * a.imageSize().y),
              0);
  } else {
    // This field is compared only for nibs without a picture; a difference in it between two image
    // nibs goes unreported.
    EXPECT_EQ(a.formerAttr.AirMapType, b.formerAttr.AirMapType);
  }
}

// Pins the written layout byte by byte, so a change of format fails here even if writer and reader
// change together, which a round trip would not notice.
TEST(PresetFileNibs, OneStandardNibNamedAIsGolden) {
  CPenShapeMngr set;
  auto nib = std::make_unique<CPenShapeObj>();
  SPenParam pen;
  initPenParam(pen, 3);
  nib->setData(nullptr, &pen, nullptr);
  nib->setName("A");
  set.appendShape(std::move(nib));
  set.setCurIndex(0);
  const auto file = bytesOf([&](TStream& s) { return writePenShapeSet(s, set); });
  // 32 bytes of set header, 8 of chunk header, 120 of record header, 2 for the name and 2 of
  // padding make 164. It is an ASSERT because the checks below index up to byte 163.
  ASSERT_EQ(file.size(), 164u);
  // clang-format off
  const Byte head[] = {'P','S','S','T', 24,0,0,0, 2,0, 0,0, 1,0, 0,0};
  // clang-format on
  EXPECT_EQ(std::memcmp(file.data(), head, sizeof head), 0);
  EXPECT_EQ(std::memcmp(file.data() + 32, "PSHP", 4), 0);
  // The chunk length includes the padding: 120 + 2 + 2 = 124. The name length inside the record
  // stays 2.
  EXPECT_EQ(getLE32(file.data() + 36), 124u);
  const Byte* h = file.data() + 40;
  EXPECT_EQ(getLE16(h + 0), 0);     // standard
  EXPECT_EQ(getLE16(h + 2), 2);     // name bytes
  EXPECT_EQ(getLE16(h + 4), 3);     // record version
  EXPECT_EQ(h[16], GMAP_LINEAR);    // profile
  // Stored in hundredths: the 3 given to initPenParam becomes 300.
  EXPECT_EQ(getLE16(h + 40), 300);  // radius
  EXPECT_EQ(getLE16(h + 42), 1000);
  EXPECT_EQ(getLE16(h + 44), 1000);
  EXPECT_EQ(h[76], ABMAP_FLAT90);
  // One character takes two bytes, low byte first, which is why the name length above is 2 for
  // "A".
  EXPECT_EQ(file[160], 'A');
  EXPECT_EQ(file[161], 0);
  EXPECT_EQ(file[162], 0);  // padding
  EXPECT_EQ(file[163], 0);
  // Spot checks on record bytes that have to be zero for this nib. The offset is streamed so that
  // a failure tells which one was not.
  for (std::size_t i : {8u, 24u, 48u, 60u, 68u, 80u, 100u, 119u}) EXPECT_EQ(h[i], 0) << i;
}

TEST(PresetFileNibs, SavedAndReloadedEqualTheSet) {
  test::TempDir dir("vg-psh");
  CPenShapeMngr set;
  set.makeDefault();
  // A picture with unequal sides, a zoom and a name outside ASCII go in beside the seven built-in
  // nibs, so the round trip covers the picture chunk and wide names as well as plain records.
  auto img = imageNibOf(37, 21, 9);
  img->changeZoom(140);
  img->setName("ペン先");
  set.appendShape(std::move(img));
  // Any index but 0 will do: a reader that ignored the stored index could otherwise pass by
  // leaving it at the start.
  set.setCurIndex(3);
  const std::string path = dir.file("set.psh");
  ASSERT_EQ(savePenShapeFile(path, set), 0);
  EXPECT_EQ(set.LastPath(), path);
  EXPECT_FALSE(set.Modified());
  CPenShapeMngr back;
  back.appendShape(std::make_unique<CPenShapeObj>());  // replaced
  ASSERT_EQ(loadPenShapeFile(path, back, false), 0);
  // Asserted before the loop, which uses set's count to index back.
  ASSERT_EQ(back.count(), set.count());
  for (Integer i = 0; i < set.count(); ++i) expectSameNib(*set.getObj(i), *back.getObj(i));
  EXPECT_EQ(back.getCurIndex(), 3);
  EXPECT_EQ(back.LastPath(), path);
  EXPECT_FALSE(back.Modified());
  // Append keeps the index and path and leaves the set modified.
  ASSERT_EQ(loadPenShapeFile(path, back, true), 0);
  EXPECT_EQ(back.count(), 2 * set.count());
  EXPECT_EQ(back.getCurIndex(), 3);
  EXPECT_EQ(back.LastPath(), path);
  EXPECT_TRUE(back.Modified());
}

// A file of n nibs from a set of n, patched by the test.
std::vector<Byte> nibFile(std::vector<std::unique_ptr<CPenShapeObj>> nibs, Integer current = 0) {
  CPenShapeMngr set;
  // Moves each nib into the set, so the vector passed in is used up. Tests that need the same nibs
  // again pass copiesOf(nibs).
  for (auto& n : nibs) set.appendShape(std::move(n));
  set.setCurIndex(current);
  return bytesOf([&](TStream& s) { return writePenShapeSet(s, set); });
}

std::vector<std::unique_ptr<CPenShapeObj>> copiesOf(
    const std::vector<std::unique_ptr<CPenShapeObj>>& nibs) {
  std::vector<std::unique_ptr<CPenShapeObj>> v;
  for (const auto& n : nibs) v.push_back(std::make_unique<CPenShapeObj>(*n));
  return v;
}

// Radii 2, 3 and 4 and names "a", "b" and "c". One-character names give three records of equal
// size, 8 + 124 = 132 bytes, and the offsets patched in ReaderSkipsAndCounts rely on that.
std::vector<std::unique_ptr<CPenShapeObj>> threeNibs() {
  std::vector<std::unique_ptr<CPenShapeObj>> v;
  for (int i = 0; i < 3; ++i) {
    v.push_back(std::make_unique<CPenShapeObj>());
    SPenParam pen;
    initPenParam(pen, Single(2 + i));
    v.back()->setData(nullptr, &pen, nullptr);
    v.back()->setName(std::string(1, char('a' + i)));
  }
  return v;
}

// Wraps the bytes in a new stream for each call, so one patched file can be read several times
// without rewinding.
Byte readNibs(const std::vector<Byte>& file, CPenShapeMngr& set, bool append = false) {
  TMemoryStream s(file);
  return readPenShapeSet(s, set, append, "mem");
}

TEST(PresetFileNibs, ReaderSkipsAndCounts) {
  test::WarningCapture warnings;
  auto file = nibFile(threeNibs());
  // Bytes 14 and 15 of the set header. The blocks below copy this file, so they carry the index 9
  // too, and only the first one checks what becomes of it.
  putLE16(file.data() + 14, 9);  // the current index
  // Current 9 of 3: the last.
  {
    CPenShapeMngr set;
    EXPECT_EQ(readNibs(file, set), 0);
    EXPECT_EQ(set.count(), 3);
    EXPECT_EQ(set.getCurIndex(), 2);
    EXPECT_EQ(warnings.count(), 0);
  }
  // 3 announced, 2 held: 0 and a warning of 1.
  {
    // Drops exactly the last record: 32 + 3 * 132 = 428 bytes become 296, while the header goes on
    // announcing 3.
    std::vector<Byte> cut(file.begin(), file.end() - 132);
    CPenShapeMngr set;
    EXPECT_EQ(readNibs(cut, set), 0);
    EXPECT_EQ(set.count(), 2);
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.warnings()[0], u"1個のペン先設定が読み込めませんでした");
    // One capture serves the whole test, so each block that provokes a warning clears it;
    // otherwise the next count would include it.
    warnings.clear();
  }
  // A chunk of another tag between two records is skipped by its length.
  {
    std::vector<Byte> foreign(file.begin(), file.begin() + 32 + 132);
    const Byte junk[] = {'J', 'U', 'N', 'K', 4, 0, 0, 0, 1, 2, 3, 4};
    foreign.insert(foreign.end(), std::begin(junk), std::end(junk));
    // The rest of the file follows the 12 foreign bytes unchanged. Finding "c" as the third nib
    // shows that the reader picked up again at the right byte.
    foreign.insert(foreign.end(), file.begin() + 32 + 132, file.end());
    CPenShapeMngr set;
    EXPECT_EQ(readNibs(foreign, set), 0);
    ASSERT_EQ(set.count(), 3);
    EXPECT_EQ(set.getObj(2)->Name(), "c");
  }
  // A version-4 record is skipped alone.
  {
    auto v4 = file;
    // Offset 176: past the set header and the first record, then 8 for the chunk header and 4 to
    // the record version.
    putLE16(v4.data() + 32 + 132 + 8 + 4, 4);
    CPenShapeMngr set;
    EXPECT_EQ(readNibs(v4, set), 0);
    ASSERT_EQ(set.count(), 2);
    EXPECT_EQ(set.getObj(1)->Name(), "c");
    EXPECT_EQ(warnings.count(), 1);
    warnings.clear();
  }
  // Version 1 names are legacy 8-bit text.
  {
    auto v1 = file;
    // Only the version changes; the name bytes remain 'A'-style pairs, here 'a' and 0. Read as
    // 8-bit text they must still give "a", without a trailing zero character in the name.
    putLE16(v1.data() + 32 + 8 + 4, 1);
    CPenShapeMngr set;
    EXPECT_EQ(readNibs(v1, set), 0);
    EXPECT_EQ(set.getObj(0)->Name(), "a");
  }
  // Header errors.
  struct Case {
    std::size_t at;
    Byte value;
    Byte code;
  };
  // The tag, the header length (25 in place of 24) and the file version (3 in place of 2) each
  // have their own code. The records stay intact, so the code can come only from the header.
  for (const Case& c : {Case{0, 'X', 16}, Case{4, 25, 17}, Case{8, 3, 12}}) {
    auto bad = file;
    bad[c.at] = c.value;
    CPenShapeMngr set;
    EXPECT_EQ(readNibs(bad, set), c.code) << c.at;
  }
}

TEST(PresetFileNibs, ReplacingLoadThatReadsNothingKeepsTheSet) {
  test::WarningCapture warnings;
  std::vector<std::unique_ptr<CPenShapeObj>> one;
  one.push_back(std::make_unique<CPenShapeObj>());
  one.back()->setData(nullptr, nullptr, nullptr);
  auto file = nibFile(copiesOf(one));
  // Byte 40 is the start of the first record body, where the kind is stored. With a single record
  // in the file, skipping it leaves nothing to replace the set with.
  putLE16(file.data() + 32 + 8 + 0, 7);  // an unknown nib kind
  CPenShapeMngr set;
  set.makeDefault();
  // Index and path get values that a fresh set would not have, so a reader that clears the set
  // before it knows the outcome is caught.
  set.setCurIndex(4);
  set.setLastPath("kept");
  EXPECT_EQ(readNibs(file, set), 37);
  EXPECT_EQ(set.count(), 7);
  EXPECT_EQ(set.getCurIndex(), 4);
  EXPECT_EQ(set.LastPath(), "kept");
  // A header counting nothing: 37 too.
  auto none = nibFile(copiesOf(one));
  // The record itself is still in the file; only the announced count is 0.
  putLE16(none.data() + 12, 0);
  EXPECT_EQ(readNibs(none, set), 37);
  EXPECT_EQ(set.count(), 7);
}

TEST(PresetFileNibs, PicturesWithAnEmptyOrHugeSideAreSkipped) {
  test::WarningCapture warnings;
  std::vector<std::unique_ptr<CPenShapeObj>> nibs;
  nibs.push_back(imageNibOf(4, 4, 1));
  nibs.push_back(imageNibOf(5, 5, 2));
  nibs.push_back(imageNibOf(6, 3, 3));
  // The one value gives a picture without pixels, the other a side beyond what the reader accepts.
  // The file is rebuilt each round because patching spoils it.
  for (const Integer side : {0, 10001}) {
    auto file = nibFile(copiesOf(nibs));
    // The second record's image chunk: its description's sides (at 16 and 24 of the 40 bytes).
    std::size_t at = 32;
    at += 8 + getLE32(file.data() + at + 4);  // first record
    at += 8 + getLE32(file.data() + at + 4);  // its picture
    at += 8 + getLE32(file.data() + at + 4);  // second record
    ASSERT_EQ(std::memcmp(file.data() + at, "ZTNL", 4), 0);
    // Counted from the chunk's tag these are bytes 16 and 24; the first 8 skip the chunk header,
    // so they are bytes 8 and 16 of the body.
    putLE32(file.data() + at + 8 + 8, static_cast<Cardinal>(side));
    putLE32(file.data() + at + 8 + 16, static_cast<Cardinal>(side));
    CPenShapeMngr set;
    EXPECT_EQ(readNibs(file, set), 0) << side;
    ASSERT_EQ(set.count(), 2) << side;
    // The survivor at index 1 is the third nib, 6 by 3: the refused picture chunk was passed over
    // and not mistaken for the next record.
    EXPECT_EQ(set.getObj(1)->imageSize(), (sSize{6, 3}));
    EXPECT_EQ(warnings.count(), 1);
    warnings.clear();
    // The record alone: 15.
    TMemoryStream s(file);
    // The nibs have no names, so the record body is 120 bytes and ends right where the picture's
    // tag begins.
    s.seek(at - 120);  // the second record's body: a header without name
    std::unique_ptr<CPenShapeObj> nib;
    std::int64_t consumed = 0;
    EXPECT_EQ(readPenShapeRecord(s, 120, consumed, nib), 15);
    EXPECT_GT(consumed, 0);
  }
  CPenShapeObj empty;
  EXPECT_FALSE(empty.attachImage(std::make_unique<TChannel>(0, 5), true));
}

TEST(PresetFileNibs, EveryTruncationReadsSafely) {
  test::WarningCapture warnings;
  std::vector<std::unique_ptr<CPenShapeObj>> nibs;
  nibs.push_back(imageNibOf(9, 7, 5));
  nibs.push_back(std::make_unique<CPenShapeObj>());
  nibs.back()->setData(nullptr, nullptr, nullptr);
  const auto file = nibFile(copiesOf(nibs));
  // Cuts at each length from 0 to one byte short of the whole, so they fall inside headers,
  // records and picture data alike. The picture nib comes first, so there are also cuts with data
  // missing after it.
  for (std::size_t n = 0; n < file.size(); ++n) {
    std::vector<Byte> cut(file.begin(), file.begin() + std::ptrdiff_t(n));
    CPenShapeMngr set;
    const Byte c = readNibs(cut, set);
    EXPECT_TRUE(c != 0 || set.count() > 0) << n;  // success reads something
  }
}

TEST(PresetFileSaves, AFailedSaveKeepsTheOldFile) {
  test::TempDir dir("vg-save");
  test::WarningCapture warnings;
  // Nibs: the second nib's kind cannot be written.
  {
    CPenShapeMngr set;
    set.makeDefault();
    const std::string path = dir.file("n.psh");
    ASSERT_EQ(savePenShapeFile(path, set), 0);
    const auto old = test::fileBytes(path);
    set.getObj(1)->shapeType = pstMaxNum;
    // The first nib is changed as well, so a save that wrote straight into the old file would
    // alter its bytes before it failed on the second nib.
    set.getObj(0)->setName("changed");
    set.setLastPath("before");
    EXPECT_EQ(savePenShapeFile(path, set), 20);
    EXPECT_EQ(test::fileBytes(path), old);
    EXPECT_EQ(set.LastPath(), "before");
    EXPECT_FALSE(set.save(path));
    // Two failed saves have run by now, one through savePenShapeFile and one through save, yet a
    // single warning is expected, carrying the code 20.
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.warnings()[0], u"ペン先設定の保存に失敗しました (err=20)");
    warnings.clear();
  }
  // Brushes: the second preset's nib cannot be written.
  {
    CPenMethodMngr set;
    set.makeDefault();
    const std::string path = dir.file("b.pmt");
    ASSERT_EQ(savePenMethodFile(path, set), 0);
    const auto old = test::fileBytes(path);
    set.getObj(1)->shapeObj->shapeType = pstMaxNum;
    EXPECT_EQ(savePenMethodFile(path, set), 20);
    EXPECT_EQ(test::fileBytes(path), old);
  }
  // An empty set writes nothing; a missing folder cannot be created.
  CPenShapeMngr empty;
  EXPECT_EQ(savePenShapeFile(dir.file("e.psh"), empty), 37);
  // Refusing the empty set must not leave an empty file behind either.
  EXPECT_FALSE(std::filesystem::exists(dir.file("e.psh")));
  CPenShapeMngr some;
  some.makeDefault();
  EXPECT_EQ(savePenShapeFile(dir.file("no/such/folder.psh"), some), 5);
  CPenShapeMngr target;
  // Code 4 is for a file that cannot be opened for reading, 5 above for one that cannot be
  // created.
  EXPECT_EQ(loadPenShapeFile(dir.file("none.psh"), target, false), 4);
}

// Each preset gets a plain nib, so its PMTD chunk is followed by a PSHP chunk when written. Tests
// that want another nib, or none, call attachShape again.
std::unique_ptr<CPenMethodObj> brushOf(TPaintMode mode) {
  TPaintParam settings(mode);
  auto p = std::make_unique<CPenMethodObj>();
  p->attachShape(std::make_unique<CPenShapeObj>());
  EXPECT_TRUE(settings.Write(p.get()));
  return p;
}

Byte readBrushes(const std::vector<Byte>& file, CPenMethodMngr& set, bool append = false) {
  TMemoryStream s(file);
  return readPenMethodSet(s, set, append, "mem");
}

TEST(PresetFileBrushes, RecordsAndTheirOrder) {
  // Without icon and nib: one chunk, flags 0 and 1 clear.
  CPenMethodMngr bare;
  auto p = brushOf(pmPencil6);
  p->attachShape(nullptr);
  // Too large for the 16-bit field it is saved in. The file keeps the low 16 bits, 70000 - 65536 =
  // 4464, as checked below.
  p->methodData.strokeParam.spacing = 70000;
  bare.appendMethod(std::move(p));
  auto file = bytesOf([&](TStream& s) { return writePenMethodSet(s, bare); });
  EXPECT_EQ(chunkTags(file), std::vector<std::string>{"PMTD"});
  EXPECT_EQ(getLE32(file.data() + 40 + 8) & 3u, 0u);
  EXPECT_EQ(getLE16(file.data() + 40 + 44), 4464);
  EXPECT_EQ(getLE16(file.data() + 40 + 4), 5);
  // With both, and an image nib: preset, icon, nib, nib picture.
  CPenMethodMngr full;
  auto q = brushOf(pmWaterColor6);
  TMTC icon(40, 40);
  // One flat colour keeps its value under scaling. The check at (64, 64) lies outside the 40 by 40
  // source, so it also requires the icon to be held at a larger size than it was given.
  icon.fillAll(0xFF336699u);
  q->setIcon(&icon);
  q->attachShape(imageNibOf(12, 8, 4));
  q->setName("wet");
  full.appendMethod(std::move(q));
  file = bytesOf([&](TStream& s) { return writePenMethodSet(s, full); });
  EXPECT_EQ(chunkTags(file), (std::vector<std::string>{"PMTD", "ZTNL", "PSHP", "ZTNL"}));
  CPenMethodMngr back;
  ASSERT_EQ(readBrushes(file, back), 0);
  ASSERT_EQ(back.count(), 1);
  const CPenMethodObj& r = *back.getObj(0);
  EXPECT_EQ(r.Name(), "wet");
  ASSERT_TRUE(r.hasIcon());
  EXPECT_EQ(r.orgIconTC->getColor(64, 64), 0xFF336699u);
  ASSERT_TRUE(r.hasShape());
  expectSameNib(*full.getObj(0)->shapeObj, *r.shapeObj);
}

TEST(PresetFileBrushes, DefaultSetRoundTripsAndReadsAsCurrentMethods) {
  test::TempDir dir("vg-pmt");
  CPenMethodMngr set;
  set.makeDefault();
  set.setCurIndex(6);
  const std::string path = dir.file("set.pmt");
  ASSERT_EQ(savePenMethodFile(path, set), 0);
  CPenMethodMngr back;
  ASSERT_EQ(loadPenMethodFile(path, back, false), 0);
  ASSERT_EQ(back.count(), 9);
  EXPECT_EQ(back.getCurIndex(), 6);
  for (Integer i = 0; i < 9; ++i) {
    const CPenMethodObj& a = *set.getObj(i);
    const CPenMethodObj& b = *back.getObj(i);
    TPaintMode ma, mb;
    ASSERT_TRUE(getPenMethodPaintMode(ma, &a));
    ASSERT_TRUE(getPenMethodPaintMode(mb, &b));
    EXPECT_EQ(ma, mb) << i;  // version 4 read as version 6, the same mode
    // The render version is checked against a constant and not against a, because the presets
    // written as version 4 come back as 6.
    EXPECT_EQ(b.getRenderAttr().renderVersion, prVersion6);
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(
        std::memcmp(&a.methodData.strokeParam, &b.methodData.strokeParam, sizeof(SStrokeParam)), 0)
        << i;
    // Copied into locals first: EXPECT_EQ takes its arguments by reference, and a packed member
    // cannot be bound to one.
    const Integer pa = a.getRenderAttr().param1.all, pb = b.getRenderAttr().param1.all;  // packed
    EXPECT_EQ(pa, pb);
    expectSameNib(*a.shapeObj, *b.shapeObj);
  }
  EXPECT_TRUE(back.check());
}

TEST(PresetFileBrushes, ReaderSkipsAndKeeps) {
  test::WarningCapture warnings;
  CPenMethodMngr set;
  set.appendMethod(brushOf(pmPencil6));
  set.appendMethod(brushOf(pmEraser6));
  set.appendMethod(brushOf(pmAirBrush6));
  const auto file = bytesOf([&](TStream& s) { return writePenMethodSet(s, set); });
  const std::size_t second = 32 + 8 + getLE32(file.data() + 36);
  // A version-6 preset is skipped alone with its nib.
  {
    auto v6 = file;
    std::size_t at = second;
    at += 8 + getLE32(v6.data() + at + 4);  // its nib follows
    putLE16(v6.data() + second + 8 + 4, 6);
    CPenMethodMngr back;
    EXPECT_EQ(readBrushes(v6, back), 0);
    ASSERT_EQ(back.count(), 2);
    TPaintMode m;
    ASSERT_TRUE(getPenMethodPaintMode(m, back.getObj(1)));
    // Finding the air brush at index 1 shows that reading went on to the last preset after the
    // skip.
    EXPECT_EQ(m, pmAirBrush6);
    EXPECT_EQ(warnings.count(), 1);
    warnings.clear();
  }
  // An icon announced but missing: the preset loads without it.
  {
    auto noIcon = file;
    // Bit 1 of the flags promises an icon, but the next chunk is the nib. The reader must leave
    // that chunk for the nib step and not use it up in the search for an icon.
    putLE32(noIcon.data() + 32 + 8 + 8, getLE32(noIcon.data() + 32 + 8 + 8) | 2u);
    CPenMethodMngr back;
    EXPECT_EQ(readBrushes(noIcon, back), 0);
    EXPECT_EQ(back.count(), 3);
    EXPECT_FALSE(back.getObj(0)->hasIcon());
  }
  // The only record damaged: 37, the set as it was.
  {
    CPenMethodMngr only;
    only.appendMethod(brushOf(pmPencil6));
    auto one = bytesOf([&](TStream& s) { return writePenMethodSet(s, only); });
    // The chunk length sits at byte 36. The set to be replaced is filled with the nine built-in
    // presets and index 3, so any clearing ahead of the failure would show.
    putLE32(one.data() + 36, 10);  // shorter than its header
    CPenMethodMngr back;
    back.makeDefault();
    back.setCurIndex(3);
    EXPECT_EQ(readBrushes(one, back), 37);
    EXPECT_EQ(back.count(), 9);
    EXPECT_EQ(back.getCurIndex(), 3);
  }
  // An icon above 1024 a side is not taken.
  {
    CPenMethodMngr iconSet;
    auto p = brushOf(pmPencil6);
    TMTC icon(128, 128);
    p->setIcon(&icon);
    iconSet.appendMethod(std::move(p));
    auto big = bytesOf([&](TStream& s) { return writePenMethodSet(s, iconSet); });
    const std::size_t at = 32 + 8 + getLE32(big.data() + 36);
    ASSERT_EQ(std::memcmp(big.data() + at, "ZTNL", 4), 0);
    // Changes a single side, at byte 16 of the picture's body; one side over 1024 is enough for
    // the refusal. The file holds only this preset, so skipping it ends in 37.
    putLE32(big.data() + at + 8 + 16, 1025);
    CPenMethodMngr back;
    // The preset's nib record no longer follows its header: the preset is skipped.
    EXPECT_EQ(readBrushes(big, back), 37);
  }
  // Every truncation reads safely.
  for (std::size_t n = 0; n < file.size(); n += 3) {
    std::vector<Byte> cut(file.begin(), file.begin() + std::ptrdiff_t(n));
    CPenMethodMngr back;
    const Byte c = readBrushes(cut, back);
    EXPECT_TRUE(c != 0 || back.count() > 0) << n;  // success reads something
  }
}

}  // namespace
}  // namespace vg
