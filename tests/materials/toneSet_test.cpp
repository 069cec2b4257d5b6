// The tone set and its file: the current pattern and its working copy, deletions, the
// built-in set, notifications, the pattern records' layout and what the reader skips.
#include "materials/toneMngr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "codec/chunkUtil.h"
#include "materials/toneRunKernel.h"
#include "materials/toneSetFile.h"
#include "support/hooks.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

std::unique_ptr<TChannel> toneImage(Integer w, Integer h, Byte base = 0) {
  auto c = std::make_unique<TChannel>(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) *c->at(x, y) = static_cast<Byte>(base + x * 5 + y * 3);
  return c;
}

SToneAttr toneAttrOf(Single cellPixels) {
  SToneAttr a;
  initToneAttr(a);
  a.pattern = tptRound;
  a.line = 40;
  a.dpi = 40 * cellPixels;
  a.percent = 30;
  a.degree = 45;
  a.band = 0;
  a.genName = false;
  a.name = "dots";
  return a;
}

TEST(ToneSet, CurrentPatternAndDeletions) {
  CToneMngr set;
  EXPECT_EQ(set.setCurPat(0), -1);
  EXPECT_EQ(set.getCurModPat(), nullptr);
  for (Byte i = 0; i < 4; ++i) set.appendPattern(toneImage(8, 8, i).get(), 100, nullptr);
  EXPECT_EQ(set.setCurPat(7), 3);
  // With item 2 of 4 current: deleting item 0 keeps the same pattern current, at index 1.
  set.setCurPat(2);
  const CPatObj* two = set.getCurPat();
  ASSERT_TRUE(set.deletePattern(0));
  EXPECT_EQ(set.getCurIndex(), 1);
  EXPECT_EQ(set.getCurPat(), two);
  // Deleting a later item leaves it.
  ASSERT_TRUE(set.deletePattern(2));
  EXPECT_EQ(set.getCurIndex(), 1);
  EXPECT_EQ(set.getCurPat(), two);
  // Three again; deleting the current last makes index 1 current.
  set.appendPattern(toneImage(8, 8, 9).get(), 100, nullptr);
  set.setCurPat(2);
  ASSERT_TRUE(set.deletePattern(2));
  EXPECT_EQ(set.getCurIndex(), 1);
  // Deleting the current item 0 keeps index 0, now the next pattern.
  set.appendPattern(toneImage(8, 8, 20).get(), 100, nullptr);
  set.setCurPat(0);
  const CPatObj* next = set.getPattern(1);
  ASSERT_TRUE(set.deletePattern(0));
  EXPECT_EQ(set.getCurIndex(), 0);
  EXPECT_EQ(set.getCurPat(), next);
  EXPECT_FALSE(set.deletePattern(5));
  // Emptied: no current pattern and no working copy.
  while (set.count() > 0) set.deletePattern(0);
  EXPECT_EQ(set.getCurIndex(), -1);
  EXPECT_EQ(set.getCurModPat(), nullptr);
}

TEST(ToneSet, WorkingCopiesAndTheScreenTone) {
  CToneMngr set;
  auto img = toneImage(64, 64);
  struct Case {
    Integer zoom, side;
  };
  for (const Case c : {Case{150, 96}, Case{33, 21}, Case{100, 64}}) {
    set.reset();
    set.appendPattern(img.get(), c.zoom, nullptr);
    ASSERT_EQ(set.setCurPat(0), 0);
    const auto* work = dynamic_cast<const CPat8*>(set.getCurModPat());
    ASSERT_NE(work, nullptr) << c.zoom;
    EXPECT_EQ(work->FPattern->Width(), c.side) << c.zoom;
    EXPECT_EQ(work->FPattern->Height(), c.side) << c.zoom;
    EXPECT_EQ(work->zoom, 100);
  }
  // The screen tone at zoom 100: 255 gives the working copy's value, 0 where it is 0.
  const CPatObj* work = set.getCurModPat();
  for (const TPoint p : {TPoint{3, 4}, TPoint{0, 0}, TPoint{70, -5}}) {
    const Cardinal v = work->getValue(p.x, p.y, 0);
    EXPECT_EQ(set.effectScreenTone(p.x, p.y, 255), v);
    EXPECT_EQ(set.effectScreenTone(p.x, p.y, 128), (128 * v * 32897) >> 23);
  }
  EXPECT_EQ(set.effectScreenTone(0, 0, 200), 0u);  // the value at the origin is 0
  // 64 × 64 at zoom 1, and at zoom 6500 (4160 × 4160, past the largest area): no working copy,
  // the weight as it is.
  for (const Integer zoom : {1, 6500}) {
    set.reset();
    set.appendPattern(img.get(), zoom, nullptr);
    set.setCurPat(0);
    EXPECT_EQ(set.getCurModPat(), nullptr) << zoom;
    EXPECT_EQ(set.effectScreenTone(5, 5, 77), 77u) << zoom;
  }
  // A tone at zoom 50: the working copy's cell is half the tone's.
  set.reset();
  const SToneAttr attr = toneAttrOf(12);
  ASSERT_EQ(set.appendTone(attr, true, nullptr), 0);
  set.getPattern(0)->zoom = 50;
  set.setCurPat(0);
  const auto* tone = dynamic_cast<const CPat8Tone*>(set.getCurModPat());
  ASSERT_NE(tone, nullptr);
  EXPECT_FLOAT_EQ(tone->toneAttr.dpi, attr.dpi / 2);
  EXPECT_EQ(tone->Fname, "dots");
}

TEST(ToneSet, RowsEqualThePixelForm) {
  CToneMngr set;
  std::vector<Byte> a(300), row(300);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<Byte>(i * 37 + 11);
  auto check = [&](const char* what) {
    for (const TPoint at : {TPoint{0, 0}, TPoint{-77, 5}, TPoint{1000, -3000}}) {
      set.effectScreenToneRow(at.x, at.y, a.data(), row.data(), 300);
      for (Integer i = 0; i < 300; ++i)
        ASSERT_EQ(row[std::size_t(i)], set.effectScreenTone(at.x + i, at.y, a[std::size_t(i)]))
            << what << " at " << at.x + i;
    }
  };
  check("no working copy");
  TPoint ofs{-5, 7};
  set.appendPattern(toneImage(23, 9, 40).get(), 100, &ofs);
  set.setCurPat(0);
  check("plain");
  set.getPattern(0)->ofs = {2147483600, -2147483600};  // offsets from a file wrap safely
  dynamic_cast<CPat8*>(set.getPattern(0))->Fnega = true;
  set.setCurPat(0);
  check("inverted, far offsets");
  set.getPattern(0)->zoom = 170;
  set.setCurPat(0);
  check("zoomed");
  set.appendTone(toneAttrOf(11), true, nullptr);
  set.setCurPat(1);
  check("tone");
}

// The sixteen-at-a-time weighting gives the plain loop's bytes: every coverage and pattern
// byte pair, both ways of the inversion, runs of every length to 40 from every alignment, and
// the run written over its own coverage.
TEST(ToneSet, TheFastRunEqualsThePlainRun) {
  std::vector<Byte> a(65536), v(65536), fast(65536), plain(65536);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<Byte>(i >> 8);
    v[i] = static_cast<Byte>(i);
  }
  for (const Byte flip : {Byte(0), Byte(255)}) {
    toneRun(a.data(), v.data(), flip, fast.data(), 65536);
    toneRunPlain(a.data(), v.data(), flip, plain.data(), 65536);
    ASSERT_EQ(fast, plain) << int(flip);
    for (Integer off = 0; off < 16; ++off) {
      for (Integer n = 0; n <= 40; ++n) {
        std::fill(fast.begin(), fast.begin() + 64, Byte(1));
        std::fill(plain.begin(), plain.begin() + 64, Byte(1));
        toneRun(a.data() + 4099 * off, v.data() + 77 * off, flip, fast.data() + off, n);
        toneRunPlain(a.data() + 4099 * off, v.data() + 77 * off, flip, plain.data() + off, n);
        ASSERT_TRUE(std::equal(fast.begin(), fast.begin() + 64, plain.begin()))
            << int(flip) << " " << off << " " << n;
      }
    }
  }
  std::vector<Byte> inPlace(a.begin(), a.begin() + 1000);
  toneRun(inPlace.data(), v.data() + 3, 255, inPlace.data(), 1000);
  toneRunPlain(a.data(), v.data() + 3, 255, plain.data(), 1000);
  EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.end(), plain.begin()));
}

TEST(ToneSet, InsertionKeepsTheCurrentPattern) {
  CToneMngr set;
  ASSERT_TRUE(set.makeDefault());
  set.setCurPat(1);
  set.setModified(false);
  const CPatObj* cur = set.getCurPat();
  ASSERT_EQ(set.insertPattern(0, set.createPattern(16, 16, 4, 1.0f)), 0);
  EXPECT_EQ(set.getCurIndex(), 2);
  EXPECT_EQ(set.getCurPat(), cur);
  EXPECT_TRUE(set.Modified());
  EXPECT_EQ(set.insertPattern(3, set.createPattern(16, 16, 4, 1.0f)), 3);
  EXPECT_EQ(set.getCurIndex(), 2);
  EXPECT_EQ(set.insertPattern(5, set.createPattern(16, 16, 4, 1.0f)), -1);
  EXPECT_EQ(set.insertPattern(0, nullptr), -1);
  EXPECT_EQ(set.count(), 4);
}

TEST(ToneSet, DefaultsAndNotifications) {
  CToneMngr set;
  int notes = 0;
  set.setOnChange([&](const void* sender) {
    EXPECT_EQ(sender, static_cast<const void*>(&set));
    ++notes;
  });
  ASSERT_TRUE(set.makeDefault());
  EXPECT_EQ(set.count(), 2);
  EXPECT_EQ(set.getCurIndex(), 0);
  EXPECT_FALSE(set.Modified());
  const auto* first = dynamic_cast<const CPat8*>(set.getPattern(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->FPattern->Width(), 64);
  // A dot is centred on the first grid point (5.657, 5.657) of the pitch-8 grid.
  EXPECT_GT(*first->FPattern->at(5, 5), 200);
  EXPECT_EQ(*first->FPattern->at(1, 1), 0);
  notes = 0;
  set.setModified(false);
  set.setModified(false);
  set.setLastPath("p");
  set.setLastPath("p");
  EXPECT_EQ(notes, 3);
  EXPECT_TRUE(set.changeName(1, "renamed"));
  EXPECT_EQ(set.getPattern(1)->Fname, "renamed");
  EXPECT_TRUE(set.Modified());
  EXPECT_FALSE(set.changeName(2, "x"));
  EXPECT_EQ(set.duplicateTone(1), 2);
  EXPECT_NE(set.getPattern(2)->Fid, set.getPattern(1)->Fid);
  EXPECT_EQ(set.duplicateTone(9), -1);
  EXPECT_FALSE(set.changeToneAttr(0, toneAttrOf(10), true));  // a plain pattern
}

std::vector<Byte> toneFile(const CToneMngr& set) {
  TMemoryStream s;
  EXPECT_EQ(writeToneSet(s, set), 0);
  return s.bytes();
}

Byte readTones(const std::vector<Byte>& file, CToneMngr& set, bool append = false) {
  TMemoryStream s(file);
  return readToneSet(s, set, append, "mem");
}

// The start of record i (its "ZPAT" head) and the record's length L.
std::size_t recordAt(const std::vector<Byte>& file, int i) {
  std::size_t at = 32;
  for (int k = 0; k < i; ++k) {
    at += 8 + getLE32(file.data() + at + 4);  // record
    at += 8 + getLE32(file.data() + at + 4);  // image chunk
  }
  return at;
}

TEST(ToneSetFile, RecordLayout) {
  CToneMngr set;
  set.appendPattern(toneImage(8, 8).get(), 100, nullptr);
  set.appendPattern(toneImage(8, 8).get(), 100, nullptr);
  set.changeName(1, "abc");
  dynamic_cast<CPat8*>(set.getPattern(1))->Fnega = true;
  SToneAttr attr = toneAttrOf(10);
  attr.genName = true;
  set.appendTone(attr, true, nullptr);
  dynamic_cast<CPat8*>(set.getPattern(2))->Fnega = true;
  set.appendTone(toneAttrOf(10), true, nullptr);
  const auto file = toneFile(set);
  // clang-format off
  const Byte head[] = {'P','T','S','T', 24,0,0,0, 0,0, 1,0, 4,0};
  // clang-format on
  EXPECT_EQ(std::memcmp(file.data(), head, sizeof head), 0);
  const std::size_t r0 = recordAt(file, 0), r1 = recordAt(file, 1);
  EXPECT_EQ(getLE32(file.data() + r0 + 4), 72u);  // empty name
  EXPECT_EQ(getLE32(file.data() + r1 + 4), 80u);  // 6 name bytes and 2 of padding
  EXPECT_EQ(getLE16(file.data() + r1 + 8 + 4), 6);
  EXPECT_EQ(getLE32(file.data() + r0 + 8 + 8), 256u);
  EXPECT_EQ(getLE32(file.data() + r1 + 8 + 8), 258u);
  EXPECT_EQ(getLE32(file.data() + recordAt(file, 2) + 8 + 8), 3u);
  EXPECT_EQ(getLE32(file.data() + recordAt(file, 3) + 8 + 8), 0u);
  EXPECT_EQ(std::memcmp(file.data() + r0 + 8 + 72, "ZTNL", 4), 0);
}

TEST(ToneSetFile, SavedAndReloadedEqualTheSet) {
  test::TempDir dir("vg-zts");
  CToneMngr set;
  set.makeDefault();
  TPoint ofs{3, -2};
  set.appendPattern(toneImage(20, 12, 7).get(), 150, &ofs);
  set.changeName(2, "網");
  set.appendTone(toneAttrOf(9), true, nullptr);
  set.getPattern(3)->ofs = {5, 6};
  set.setCurPat(2);
  const std::string path = dir.file("t.zts");
  ASSERT_EQ(writeToneSetFile(path, set), 0);
  EXPECT_EQ(set.LastPath(), path);
  EXPECT_FALSE(set.Modified());
  CToneMngr back;
  ASSERT_EQ(readToneSetFile(path, back, false), 0);
  ASSERT_EQ(back.count(), set.count());
  EXPECT_EQ(back.getCurIndex(), 2);
  EXPECT_EQ(back.LastPath(), path);
  EXPECT_FALSE(back.Modified());
  for (Integer i = 0; i < set.count(); ++i) {
    const auto* a = dynamic_cast<const CPat8*>(set.getPattern(i));
    const auto* b = dynamic_cast<const CPat8*>(back.getPattern(i));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->objType, b->objType) << i;
    EXPECT_EQ(a->Fname, b->Fname) << i;
    EXPECT_EQ(a->zoom, b->zoom) << i;
    EXPECT_EQ(a->ofs, b->ofs) << i;
    EXPECT_EQ(a->Fnega, b->Fnega) << i;
    ASSERT_EQ(a->FPattern->Width(), b->FPattern->Width());
    ASSERT_EQ(a->FPattern->Height(), b->FPattern->Height());
    EXPECT_EQ(std::memcmp(a->FPattern->Buffer(), b->FPattern->Buffer(),
                          std::size_t(a->FPattern->Width()) * a->FPattern->Height()),
              0)
        << i;
  }
  const auto* t = dynamic_cast<const CPat8Tone*>(back.getPattern(3));
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->toneAttr.dpi, toneAttrOf(9).dpi);
  // Append: index and path kept, the set modified.
  ASSERT_EQ(readToneSetFile(path, back, true), 0);
  EXPECT_EQ(back.count(), 2 * set.count());
  EXPECT_EQ(back.getCurIndex(), 2);
  EXPECT_TRUE(back.Modified());
  // A failed save keeps the old file.
  const auto old = test::fileBytes(path);
  set.getPattern(1)->objType = static_cast<ePatObjType>(5);
  EXPECT_EQ(writeToneSetFile(path, set), 20);
  EXPECT_EQ(test::fileBytes(path), old);
  CToneMngr empty;
  EXPECT_EQ(writeToneSetFile(path, empty), 37);
  EXPECT_EQ(test::fileBytes(path), old);
}

TEST(ToneSetFile, ReaderSkipsWhatItCannotUse) {
  test::WarningCapture warnings;
  CToneMngr set;
  for (Byte i = 0; i < 5; ++i) {
    set.appendPattern(toneImage(16, 16, i).get(), 100, nullptr);
    set.changeName(i, "p" + std::to_string(i));
  }
  const auto file = toneFile(set);
  // 5 announced, 4 readable: the fourth's version is 3.
  {
    auto v3 = file;
    putLE16(v3.data() + recordAt(v3, 3) + 8 + 6, 3);
    CToneMngr back;
    EXPECT_EQ(readTones(v3, back), 0);
    ASSERT_EQ(back.count(), 4);
    EXPECT_EQ(back.getPattern(3)->Fname, "p4");
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.warnings()[0], u"1個のトーン集が読み込めませんでした");
    warnings.clear();
  }
  // Version 1: the name is 8-bit text (here the UTF-16 bytes "p", 0 read up to the zero).
  {
    auto v1 = file;
    putLE16(v1.data() + recordAt(v1, 0) + 8 + 6, 1);
    CToneMngr back;
    EXPECT_EQ(readTones(v1, back), 0);
    EXPECT_EQ(back.getPattern(0)->Fname, "p");
  }
  // Zoom 0, zoom 2^31 - 1, a copy of 4160 x 4160 (a side that fits, an area that does not), a
  // tone with line 0, and one good: 1 read, a warning of 4.
  {
    CToneMngr four;
    four.appendPattern(toneImage(64, 64).get(), 0, nullptr);
    four.appendPattern(toneImage(64, 64).get(), std::numeric_limits<Integer>::max(), nullptr);
    four.appendPattern(toneImage(64, 64).get(), 6500, nullptr);
    SToneAttr flat = toneAttrOf(10);
    four.appendTone(flat, true, nullptr);
    four.appendPattern(toneImage(64, 64).get(), 100, nullptr);
    auto bytes = toneFile(four);
    const std::size_t tone = recordAt(bytes, 3);
    const Single zero = 0;
    std::memcpy(bytes.data() + tone + 8 + 48, &zero, 4);  // line
    CToneMngr back;
    EXPECT_EQ(readTones(bytes, back), 0);
    EXPECT_EQ(back.count(), 1);
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.warnings()[0], u"4個のトーン集が読み込めませんでした");
    warnings.clear();
  }
  // 0 announced: 37, the set untouched; the only record damaged: 37, the set as it was.
  {
    CToneMngr back;
    back.makeDefault();
    auto none = file;
    putLE16(none.data() + 12, 0);
    EXPECT_EQ(readTones(none, back), 37);
    EXPECT_EQ(back.count(), 2);
    CToneMngr one;
    one.appendPattern(toneImage(8, 8).get(), 100, nullptr);
    auto bytes = toneFile(one);
    putLE16(bytes.data() + 32 + 8, 9);  // record kind
    EXPECT_EQ(readTones(bytes, back), 37);
    EXPECT_EQ(back.count(), 2);
    EXPECT_EQ(back.getCurIndex(), 0);
  }
  // Header errors.
  struct Case {
    std::size_t at;
    Byte value;
    Byte code;
  };
  for (const Case& c : {Case{1, 'X', 16}, Case{4, 23, 17}, Case{8, 1, 15}, Case{10, 2, 12}}) {
    auto bad = file;
    bad[c.at] = c.value;
    CToneMngr back;
    EXPECT_EQ(readTones(bad, back), c.code) << c.at;
  }
  // Every truncation reads safely.
  for (std::size_t n = 0; n < file.size(); n += 5) {
    std::vector<Byte> cut(file.begin(), file.begin() + std::ptrdiff_t(n));
    CToneMngr back;
    const Byte c = readTones(cut, back);
    EXPECT_TRUE(c != 0 || back.count() > 0) << n;  // success reads something
  }
}

}  // namespace
}  // namespace vg
