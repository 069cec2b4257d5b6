/*
 * Checks the plain and the generated tone patterns: how pixels are looked up, wrapped, offset and
 * inverted, how the five levels are derived, and how patterns are drawn, copied and compared.
 * Plain patterns read stored images, while tones compute values through a generator that they
 * either own or share. Most tests build a pattern with makeRamp or makeTone and compare its output
 * with values worked out independently, pixel by pixel. The identifier test depends on running
 * first, because it expects absolute numbers from a counter that runs through the whole process.
 */
#include "core/patObj.h"
#include "core/scaleImage.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "support/roundTone.h"

namespace vg {
namespace {

// Must stay the first test of this executable: it sees the first identifier of the process.
TEST(PatObj, IdentifiersCountFromOne) {
  // The counter goes up for a new pattern, a renewed identifier and a copy alike: a takes 1, b
  // takes 2, a again 3 and c takes 4.
  CPat8 a(4, 4, 2);
  EXPECT_EQ(a.Fid, 1);
  CPat8 b(4, 4, 2);
  EXPECT_EQ(b.Fid, 2);
  EXPECT_EQ(a.setNewID(), 1);
  EXPECT_EQ(a.Fid, 3);
  CPat8 c(&b);  // a copy takes a new identifier too
  EXPECT_EQ(c.Fid, 4);
}

// Level 0 pixel (x, y) holds x + 16 * y.
std::unique_ptr<CPat8> makeRamp(Integer w, Integer h) {
  // The image is copied in before enabling, and the pattern keeps its own pixels, since ch is gone
  // on return. Values are cut to a byte: (63, 63) gives 63 + 1008 = 1071, stored as 47, so they
  // identify a pixel only in patterns up to 16 x 16.
  auto p = std::make_unique<CPat8>(w, h, 2);
  TChannel ch(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) *ch.at(x, y) = Byte(x + 16 * y);
  EXPECT_TRUE(p->copyImage(&ch));
  EXPECT_TRUE(p->setEnable(true));
  return p;
}

using test::makeTone;

TEST(PatObj, ConstructionDefaults) {
  CPat8 p(10, 8, 2);
  EXPECT_FALSE(p.enable);
  EXPECT_EQ(p.objType, potStd);
  EXPECT_EQ(p.zoom, 100);
  EXPECT_TRUE(p.isAlphaEnable());
  EXPECT_FALSE(p.isColorEnable());
  // imgObj is a second pointer to the level 0 image, not another copy.
  EXPECT_EQ(p.imgObj, p.FPattern);
  // All five levels have the full size and start at zero; they do not halve from one level to the
  // next.
  for (Integer i = 0; i < 5; ++i) {
    ASSERT_NE(p.level(i), nullptr);
    EXPECT_EQ(p.level(i)->size(), (sSize{10, 8}));
    EXPECT_EQ(*p.level(i)->at(9, 7), 0);
  }
  CPat8Tone t;
  EXPECT_EQ(t.objType, potTone);
  EXPECT_EQ(t.flags, 18);
  EXPECT_TRUE(t.isAlphaEnable());
  EXPECT_EQ(t.size, (sSize{64, 64}));
  EXPECT_TRUE(t.toneAttr.genName);
  EXPECT_EQ(t.toneMaker, nullptr);
}

TEST(PatObj, SetEnableNeedsAValidImage) {
  CPat8 bad(-3, 4, 2);
  EXPECT_FALSE(bad.setEnable(true));
  EXPECT_FALSE(bad.enable);
  EXPECT_EQ(bad.getValue(5, 5, 0), 0);  // no pixels: reads as nothing, never out of bounds
  EXPECT_EQ(bad.seekPattern(1, 1), nullptr);
}

TEST(PatObj, PlainWrapping) {
  auto p = makeRamp(10, 8);
  struct Row {
    Integer x, y, px, py;
  };
  // Negative coordinates need a modulo that rounds down: -9 in a height of 8 is row 7, whereas the
  // C++ remainder would be -1. Likewise 23 in a width of 10 is column 3 and -20 is column 0.
  const Row rows[] = {{-1, -1, 9, 7}, {0, 0, 0, 0}, {10, 8, 0, 0}, {23, -9, 3, 7}, {-20, 17, 0, 1}};
  for (const Row& r : rows) {
    EXPECT_EQ(p->getValue(r.x, r.y, 0), Byte(r.px + 16 * r.py)) << r.x << "," << r.y;
    EXPECT_EQ(static_cast<PByte>(p->seekPattern(r.x, r.y)), p->FPattern->at(r.px, r.py));
    EXPECT_EQ(p->seekPattern(r.x, r.y, 2), p->level(2)->at(r.px, r.py));
  }
}

TEST(PatObj, OffsetsMoveTonesAndPlainPatternsOppositeWays) {
  auto p = makeRamp(10, 8);
  p->ofs = {3, 0};
  EXPECT_EQ(p->getValue(0, 0, 0), 3);  // plain adds its offset
  auto t = makeTone(320, 40, 50, 30);
  // Sampled before the offset is set: with an offset of 3, x = 0 has to read what x = -3 read
  // without one.
  const Byte at = t->getValue(-3, 5, 0);
  t->ofs = {3, 0};
  EXPECT_EQ(t->getValue(0, 5, 0), at);  // tone subtracts it
  for (Integer x = 0; x < 20; ++x)
    EXPECT_EQ(t->getValue(x, 2, 0), t->toneMaker->getTone(x - 3, 2, 0));
}

TEST(PatObj, NegativeInvertsBothKinds) {
  auto p = makeRamp(10, 8);
  auto t = makeTone(320, 40, 50, 30);
  const Byte pv = p->getValue(4, 2, 0), tv = t->getValue(4, 2, 0);
  p->Fnega = true;
  t->Fnega = true;
  EXPECT_EQ(p->getValue(4, 2, 0), 255 - pv);
  EXPECT_EQ(t->getValue(4, 2, 0), 255 - tv);
}

// The row read equals getValue pixel by pixel: a tone with offsets (including ones that wrap the
// 32-bit plane) and its negative, a tone without a generator, and a plain pattern.
TEST(PatObj, RowValuesMatchGetValue) {
  auto t = makeTone(350, 60, 30, 45);
  CPat8Tone bare;
  auto p = makeRamp(10, 8);
  p->ofs = {3, -2};
  const TPoint kOffsets[] = {{0, 0}, {3, -7}, {-1000, 250}, {2147483000, -2147483000}};
  // A tone subtracts its offset, so -2147483600 - 2147483000 leaves the 32-bit range; row and
  // single reads must wrap there in the same way.
  const Integer kStarts[] = {-40, 0, 17, -2147483600, 2147483600};
  for (const TPoint o : kOffsets)
    for (bool nega : {false, true})
      for (Integer x : kStarts)
        for (Integer y : {-9, 0, 31}) {
          t->ofs = o;
          t->Fnega = bare.Fnega = p->Fnega = nega;
          for (const CPatObj* pat :
               {static_cast<const CPatObj*>(t.get()), static_cast<const CPatObj*>(&bare),
                static_cast<const CPatObj*>(p.get())})
            for (Integer level : {0, 3}) {
              // 37 pixels cover more than three periods of the 10-wide plain pattern, so the row
              // read has to wrap several times within one call.
              Byte row[37];
              pat->getValues(x, y, 37, level, row);
              // The column is added as Cardinal because unsigned arithmetic wraps by definition,
              // while signed overflow is undefined.
              for (Integer j = 0; j < 37; ++j)
                ASSERT_EQ(row[j], pat->getValue(Integer(Cardinal(x) + Cardinal(j)), y, level))
                    << x << "+" << j << ", " << y << " offset " << o.x << "," << o.y;
            }
        }
}

TEST(PatObj, MipmapsOfPlainPatterns) {
  auto p = makeRamp(6, 4);
  for (Integer L = 1; L < 5; ++L) {
    const TChannel* prev = p->level(L - 1);
    const TChannel* cur = p->level(L);
    for (Integer y = 0; y < 4; ++y)
      for (Integer x = 0; x < 6; ++x) {
        // Each level averages 2 x 2 pixels of the previous one at doubled, wrapped coordinates. In
        // a width of 6, x = 5 reads columns 10 and 11, that is 4 and 5. The sum is shifted down,
        // so a remainder is dropped and not rounded.
        auto s = [&](Integer sx, Integer sy) { return Cardinal(*prev->at(sx % 6, sy % 4)); };
        EXPECT_EQ(*cur->at(x, y), (s(2 * x, 2 * y) + s(2 * x + 1, 2 * y) + s(2 * x, 2 * y + 1) +
                                   s(2 * x + 1, 2 * y + 1)) >>
                                      2);
      }
  }
}

TEST(PatObj, UpdateResizesLevelsButNotThePeriod) {
  auto p = makeRamp(10, 8);
  TChannel small(4, 4);
  small.PixelFill(9);
  // Averaging a uniform 9 gives 9 again on every level, so any other value read below must come
  // from outside the image.
  EXPECT_TRUE(p->update(&small));
  EXPECT_EQ(p->size, (sSize{10, 8}));
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(p->level(i)->size(), (sSize{4, 4}));
  // The period stays 10 x 8, yet every read stays inside the smaller levels.
  for (Integer y = -10; y < 10; ++y)
    for (Integer x = -12; x < 12; ++x) EXPECT_EQ(p->getValue(x, y, 0), 9);
  EXPECT_FALSE(p->update(nullptr));
}

TEST(PatObj, ScreenToneCursor) {
  auto p = makeRamp(3, 2);
  PByte dat = p->FPattern->at(0, 1);
  Integer x = 0;
  const PByte start = dat;
  p->nextScreenTone(dat, x);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(dat, start + 1);
  // Pointer and column advance together and both wrap at the width of 3: the columns go 1, 2, 0,
  // and the pointer returns to the start of the same row. The caller has to keep the two in step.
  p->nextScreenTone(dat, x);
  p->nextScreenTone(dat, x);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(dat, start);
}

TEST(PatObj, ZoomRanges) {
  sRange r;
  CPat8 p(50, 20, 2);
  p.getZoomRange(&r);
  EXPECT_EQ(r, (sRange{50, 200}));
  CPat8 zero(0, 5, 2);  // must not divide by zero
  zero.getZoomRange(&r);
  EXPECT_EQ(r.max, 200);
  EXPECT_LE(r.min, r.max);

  auto t = makeTone(320, 40, 50, 0);
  t->getZoomRange(&r);
  EXPECT_EQ(r, (sRange{43, 1593}));
  CPat8Tone empty;  // dpi 0
  empty.getZoomRange(&r);
}

TEST(PatObj, OfsSize) {
  sSize sz;
  CPat8Tone t;
  t.getOfsSize(&sz);
  EXPECT_EQ(sz, (sSize{64, 64}));
  // With a generator the offset range comes from the tone, here 100 x 100. Without one, as above,
  // it is the size of the tone's image.
  auto built = makeTone(320, 40, 50, 0);
  built->getOfsSize(&sz);
  EXPECT_EQ(sz, (sSize{100, 100}));
  auto p = makeRamp(10, 8);
  p->getOfsSize(&sz);
  EXPECT_EQ(sz, (sSize{10, 8}));
}

TEST(PatObj, DrawImageRepeatRestartsAtTheBoxCorner) {
  auto p = std::make_unique<CPat8>(64, 64, 2);
  TChannel ch(64, 64);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) *ch.at(x, y) = Byte(x * 3 + y);
  p->copyImage(&ch);
  p->ofs = {5, 5};  // ignored by drawing
  TMTC tc(120, 40);
  tc.fillAll(0x12345678);
  // The box is left, top, width and height, so it covers columns 7 to 106 and rows 4 to 33.
  const sBox box{7, 4, 100, 30};
  p->drawImageRepeat(&tc, &box);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 120; ++x) {
      const Cardinal c = tc.getColor(x, y);
      if (x < 7 || x >= 107 || y < 4 || y >= 34) {
        EXPECT_EQ(c, 0x12345678u);
        continue;
      }
      const Integer px = (x - 7) % 64, py = y - 4;  // tiles 64 x 30 and 36 x 30
      // Pattern values are ink: 255 draws black and 0 draws white. The grey replaces the three low
      // bytes, while the canvas keeps its top byte, 0x12.
      const Byte v = Byte(255 - *ch.at(px, py));
      EXPECT_EQ(c, 0x12000000u | (Cardinal(v) << 16) | (Cardinal(v) << 8) | v) << x << "," << y;
    }
  // A pattern without a period draws nothing and does not loop.
  CPat8 zero(0, 0, 2);
  // A period of 0 would never move the tiling forward across this non-empty box.
  zero.drawImageRepeat(&tc, &box);
}

TEST(PatObj, ToneDrawing) {
  auto t = makeTone(320, 40, 40, 45);
  TMTC tc(30, 20);
  tc.fillAll(0x80000000);
  // The box sticks out of the 30-wide canvas on both sides, from -5 to 44, so drawing must clip
  // it.
  const sBox box{-5, 2, 50, 10};
  t->drawImage(&tc, &box);
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 30; ++x) {
      if (y < 2 || y >= 12) {
        EXPECT_EQ(tc.getColor(x, y), 0x80000000u);
        continue;
      }
      // A tone is sampled at canvas coordinates and not from the corner of the box, unlike
      // drawImageRepeat, so neighbouring boxes show one continuous screen.
      const Byte v = Byte(255 - t->toneMaker->getTone(x, y, 0));
      EXPECT_EQ(tc.getColor(x, y), 0x80000000u | (Cardinal(v) * 0x010101u));
    }
  // A disabled tone draws nothing.
  CPat8Tone off;
  tc.fillAll(0x80000000);
  off.drawImage(&tc, &box);
  EXPECT_EQ(tc.getColor(3, 3), 0x80000000u);
}

TEST(PatObj, TonePreviewRepeatsLevelZeroDownwards) {
  auto t = makeTone(320, 40, 40, 30);
  TMTC tc(70, 150);
  tc.fillAll(0xFF00FF00);
  const sBox box{0, 0, 70, 150};
  t->drawPreview(&tc, &box);
  for (Integer y = 0; y < 150; y += 7)
    for (Integer x = 0; x < 70; x += 3) {
      const Byte v = *t->FPattern->at(x % 64, y % 64);
      // Pixels without ink become white with a zero top byte, and those with ink become opaque
      // grey. In both cases the green background is replaced, not blended.
      const Cardinal want = v ? (0xFF000000u | (Cardinal(255 - v) * 0x010101u)) : 0x00FFFFFFu;
      EXPECT_EQ(tc.getColor(x, y), want) << x << "," << y;
    }
}

TEST(PatObj, BuildRendersLevelZeroAndStoresAttributes) {
  auto t = makeTone(320, 40, 30, 0);
  EXPECT_TRUE(t->enable);
  EXPECT_TRUE(t->ownMaker);
  for (Integer y = 0; y < 64; y += 5)
    for (Integer x = 0; x < 64; x += 5)
      EXPECT_EQ(*t->FPattern->at(x, y), t->toneMaker->getTone(x, y, 0));
  EXPECT_EQ(t->toneAttr.dpi, 320);
  EXPECT_FALSE(t->build(nullptr, nullptr, true, nullptr));
  EXPECT_TRUE(t->enable);  // a missing record changes nothing

  // With an image the image becomes level 0; mk false keeps the generator's tone.
  TChannel ch(16, 8);
  ch.PixelFill(77);
  SToneAttr a = t->toneAttr;
  a.name = "mine";
  EXPECT_TRUE(t->build(&a, nullptr, true, &ch));
  EXPECT_EQ(t->FPattern->size(), (sSize{16, 8}));
  EXPECT_EQ(*t->FPattern->at(3, 3), 77);
  EXPECT_EQ(t->toneAttr.name, "mine");

  // The name is held twice, in the pattern and in its attributes, and setName keeps the two equal.
  t->setName("other");
  EXPECT_EQ(t->Fname, "other");
  EXPECT_EQ(t->toneAttr.name, "other");
}

TEST(PatObj, FailedBuildLeavesTheToneDisabled) {
  auto t = makeTone(320, 40, 30, 0);
  ASSERT_TRUE(t->enable);
  SToneAttr a = t->toneAttr;
  a.dpi = 8000;  // cell size 200 pixels, outside 3..128
  // After a failure the attributes still describe the last good tone while the generator no longer
  // matches them, so enable has to be checked before the tone is used.
  EXPECT_FALSE(t->build(&a, nullptr, true, nullptr));
  EXPECT_FALSE(t->enable);
  EXPECT_EQ(t->toneAttr.dpi, 320);   // attributes stay as they were
  EXPECT_NE(t->toneMaker, nullptr);  // the new generator stays attached
}

TEST(PatObj, SharedAndOwnedGenerators) {
  // Declared ahead of the patterns so that it is destroyed after them; they hold only a pointer to
  // it.
  CToneMaker shared;
  SToneAttr a;
  initToneAttr(a);
  a.dpi = 300;
  a.line = 50;
  a.percent = 25;
  a.degree = 45;
  auto t = std::make_unique<CPat8Tone>();
  ASSERT_TRUE(t->build(&a, &shared, true, nullptr));
  EXPECT_FALSE(t->ownMaker);
  EXPECT_EQ(t->toneMaker, &shared);

  // Copying a pattern that shares its generator copies the pointer, and the copy is usable at
  // once.
  CPat8Tone sharer(t.get());
  EXPECT_EQ(sharer.toneMaker, &shared);
  EXPECT_TRUE(sharer.enable);
  t.reset();  // must not free the shared generator
  EXPECT_EQ(sharer.getValue(3, 4, 0), shared.getTone(3, 4, 0));

  auto owner = makeTone(320, 40, 50, 0);
  // Copying an owner creates a separate generator, so that each is freed by its own pattern. The
  // copy has to be built from its copied attributes before it can draw.
  CPat8Tone copy(owner.get());
  EXPECT_TRUE(copy.ownMaker);
  EXPECT_NE(copy.toneMaker, owner->toneMaker);
  EXPECT_FALSE(copy.enable);  // its generator is not built yet
  EXPECT_EQ(copy.toneAttr.dpi, 320);
  // The source record is the pattern's own toneAttr, so build must cope with reading from the
  // fields it stores to.
  ASSERT_TRUE(copy.build(&copy.toneAttr, nullptr, true, nullptr));
  EXPECT_TRUE(copy.enable);
  EXPECT_EQ(copy.getValue(5, 6, 0), owner->getValue(5, 6, 0));
}

TEST(PatObj, CopyPatternZoomedPlain) {
  auto pat = makeRamp(64, 64);
  pat->ofs = {2, 3};
  CPat8* work = new CPat8(64, 64, 2);
  EXPECT_TRUE(copyPatternZoomed(work, pat.get()));
  EXPECT_TRUE(isSamePattern(work, pat.get()));
  for (Integer i = 0; i < 5; ++i)
    for (Integer y = 0; y < 64; y += 9)
      for (Integer x = 0; x < 64; x += 9)
        EXPECT_EQ(*work->level(i)->at(x, y), *pat->level(i)->at(x, y));
  EXPECT_EQ(work->ofs, pat->ofs);

  // 64 * 150 / 100 = 96. The scale goes into the pixels, so the copy reports zoom 100; keeping 150
  // would apply it twice.
  pat->zoom = 150;
  ASSERT_TRUE(copyPatternZoomed(work, pat.get()));
  EXPECT_EQ(work->size, (sSize{96, 96}));
  EXPECT_EQ(work->zoom, 100);
  EXPECT_EQ(work->FPattern->size(), (sSize{96, 96}));
  // The zoomed level 0 is the area-averaged rescale of the pattern.
  TChannel expected(96, 96);
  ASSERT_TRUE(scaleChannelWhole(pat->FPattern, &expected));
  for (Integer y = 0; y < 96; y += 7)
    for (Integer x = 0; x < 96; x += 7) EXPECT_EQ(*work->FPattern->at(x, y), *expected.at(x, y));
  // Rebuilt levels.
  EXPECT_EQ(*work->level(1)->at(0, 0),
            (Cardinal(*work->FPattern->at(0, 0)) + *work->FPattern->at(1, 0) +
             *work->FPattern->at(0, 1) + *work->FPattern->at(1, 1)) >>
                2);
  delete work;

  CPat8* none = nullptr;
  EXPECT_FALSE(copyPatternZoomed(none, pat.get()));
}

TEST(PatObj, CopyPatternZoomedTone) {
  auto pat = makeTone(320, 40, 50, 0);
  // A tone is not resampled: its dpi is scaled, 320 * 200 / 100 = 640, and the line count stays
  // 40. The cell grows from 320 / 40 = 8 to 640 / 40 = 16 pixels and is generated anew.
  pat->zoom = 200;
  pat->ofs = {7, 1};
  CPat8* work = new CPat8Tone();
  EXPECT_TRUE(copyPatternZoomed(work, pat.get()));
  auto* t = dynamic_cast<CPat8Tone*>(work);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->toneAttr.dpi, 640);
  EXPECT_EQ(t->toneAttr.line, 40);
  EXPECT_NEAR(t->toneMaker->d, 16.0f, 1e-3f);
  EXPECT_EQ(t->zoom, 100);
  EXPECT_EQ(t->ofs, (TPoint{7, 1}));
  EXPECT_TRUE(t->enable);
  delete work;

  CPat8* plain = new CPat8(64, 64, 2);
  EXPECT_FALSE(copyPatternZoomed(plain, pat.get()));  // a tone needs a tone to copy into
  delete plain;
}

TEST(PatObj, SamePattern) {
  auto a = makeTone(320, 40, 50, 30);
  auto b = makeTone(320, 40, 50, 30);
  // The name settings inside the attributes do not take part in the comparison, whereas Fname,
  // changed further down, does.
  b->toneAttr.genName = false;
  b->toneAttr.name = "different attribute name";
  EXPECT_TRUE(isSamePattern(a.get(), b.get()));
  b->toneAttr.percent = 51;
  EXPECT_FALSE(isSamePattern(a.get(), b.get()));
  b->toneAttr.percent = 50;
  b->Fname = "x";
  EXPECT_FALSE(isSamePattern(a.get(), b.get()));

  auto p = makeRamp(10, 8);
  auto q = makeRamp(10, 8);
  EXPECT_TRUE(isSamePattern(p.get(), q.get()));
  EXPECT_TRUE(isSamePattern(p.get(), p.get()));
  EXPECT_FALSE(isSamePattern(p.get(), nullptr));
  *q->FPattern->at(9, 7) ^= 1;
  // One changed bit in the last pixel of level 0 is enough. The same xor then restores it, so the
  // check after that differs in Fnega alone.
  EXPECT_FALSE(isSamePattern(p.get(), q.get()));
  *q->FPattern->at(9, 7) ^= 1;
  q->Fnega = true;
  EXPECT_FALSE(isSamePattern(p.get(), q.get()));

  // A plain pattern dressed as a tone still differs from a tone.
  auto fake = makeRamp(64, 64);
  // Type, flags and the 64 x 64 size now match a tone, but the object has no tone attributes. The
  // comparison has to go by the real class, because a cast based on objType would read fields that
  // do not exist.
  fake->objType = potTone;
  fake->flags = a->flags;
  EXPECT_FALSE(isSamePattern(fake.get(), a.get()));
}

}  // namespace
}  // namespace vg
