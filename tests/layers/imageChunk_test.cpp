/*
 * Exercises the chunk format for compressed images, from the byte scrambler up to thumbnails found
 * inside a file. A save packs the pixels, scrambles them if asked and pads the chunk; a load
 * checks the header fields before it yields pixels, and both report failure as a nonzero code. The
 * tests read and overwrite header bytes at fixed offsets, so a change of layout has to be followed
 * here.
 */
#include "layers/imageChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "codec/chunkUtil.h"
#include "support/layerFixture.h"

namespace vg {
namespace {

using test::Rng;

// The seed fixes the sequence, and a modulo of 0 means full-range bytes.
std::vector<Byte> randomBytes(std::size_t n, uint32_t seed, Byte modulo = 0) {
  Rng r{seed};
  std::vector<Byte> v(n);
  for (auto& b : v) b = modulo != 0 ? Byte(r() % modulo) : Byte(r());
  return v;
}

TEST(Scrambler, RoundTripsOverATableOfParameters) {
  // Lengths and work sizes are chosen to vary the number of pieces: 40000 bytes through a
  // 16384-byte buffer take three, while 5 bytes fit in one.
  struct Case {
    Byte group, key, stride, tail;
    Cardinal n, work;
  } cases[] = {{0, 0, 0, 0, 100, 16384},      {1, 0, 3, 2, 100, 16384},
               {7, 0x5A, 2, 4, 40000, 16384}, {3, 0xFF, 0, 9, 5, 16384},
               {16, 1, 255, 1, 33000, 1000},  {255, 0x80, 7, 255, 70000, 16384}};
  for (const Case& c : cases) {
    const std::vector<Byte> plain = randomBytes(c.n, c.n + c.group);
    TMemoryStream s(plain);
    s.seek(static_cast<std::int64_t>(plain.size()));
    std::vector<Byte> work(c.work, 0);
    SScrambleParams p{c.n, work.data(), c.work, c.group, c.key, c.stride, c.tail};
    ASSERT_EQ(scrambleChunkData(s, 0, p, true), 0);
    ASSERT_EQ(s.bytes().size(), plain.size() + c.tail);
    // Reversing groups of one or none and applying key 0 change nothing, so the stored bytes must
    // equal the input.
    if (c.group <= 1 && c.key == 0) {
      EXPECT_TRUE(std::equal(plain.begin(), plain.end(), s.bytes().begin()));
    }
    // Undoing needs the same work size, since piece boundaries must fall in the same places, and a
    // length that includes the tail now in the stream.
    SScrambleParams q = p;
    q.n = c.n + c.tail;
    s.seek(0);
    ASSERT_EQ(scrambleChunkData(s, 0, q, false), 0);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), s.bytes().begin()))
        << int(c.group) << " " << int(c.key);
  }
  // A group that does not divide the piece leaves each piece's last partial group; the key
  // pattern restarts at every piece.
  std::vector<Byte> b = {1, 2, 3, 4, 5, 6, 7};
  scramblePiece(b.data(), b.size(), 3, 0, 0, true);
  EXPECT_EQ(b, (std::vector<Byte>{3, 2, 1, 6, 5, 4, 7}));
  std::vector<Byte> z(6, 0);
  // Group 0 reverses nothing, so the key shows alone; stride 1 leaves one byte untouched between
  // two changed ones.
  scramblePiece(z.data(), z.size(), 0, 0xF0, 1, true);
  EXPECT_EQ(z, (std::vector<Byte>{0x0F, 0, 0x0F, 0, 0x0F, 0}));
}

TEST(ImageChunk, LengthPaddingAndTail) {
  // Data that packs to more than a block: check the length arithmetic with what was packed.
  const std::vector<Byte> raw = randomBytes(64 * 64 * 4, 9);
  SImageChunkDesc d;
  d.kind = 3;
  d.imgSize = {64, 64};
  d.refSize = {64, 64};
  d.rawSize = 64 * 64 * 4;
  for (Byte mode : {Byte(1), Byte(2)}) {
    SImageChunkDesc m = mode == 2 ? scrambledDesc(d) : d;
    TMemoryStream s;
    ASSERT_EQ(saveImageChunk(s, m, raw.data()), 0);
    const auto& b = s.bytes();
    EXPECT_EQ(b.size() % 4, 0u);
    const Cardinal packed = getLE32(&b[32]);
    // The length field leaves out the 8 bytes of tag and length, so it is 40 header bytes plus
    // data and padding. With 1002 packed bytes, 1050 % 4 is 2 and 2 bytes are added; the outer % 4
    // turns a padding of 4 into 0.
    EXPECT_EQ(getLE32(&b[4]), 40 + packed + ((4 - (48 + packed) % 4) % 4));
    s.seek(0);
    SImageChunkDesc got;
    std::unique_ptr<Byte[]> data;
    Cardinal size = 0;
    ASSERT_EQ(readImageChunk(s, got, data, size), 0);
    // The reported size covers the whole chunk with header and padding, not the unpacked data.
    EXPECT_EQ(size, b.size());
    EXPECT_EQ(std::memcmp(data.get(), raw.data(), raw.size()), 0);
    EXPECT_EQ(got.kind, 3);
    if (mode == 2) {
      TMemoryStream plain;
      ASSERT_EQ(saveImageChunk(plain, d, raw.data()), 0);
      // The packed field counts the scrambler's tail, so it exceeds the plain chunk's by exactly
      // that much.
      EXPECT_EQ(packed, getLE32(&plain.bytes()[32]) + m.tail);
    }
  }
  // 1001 packed bytes: 3 padding bytes and a length of 1044.
  TMemoryStream s;
  SImageChunkDesc small;
  // The packed size cannot be set directly, so the raw length grows until it comes to 1001. The
  // equal seed makes each buffer an extension of the one before.
  for (Cardinal n = 100; n < 4000; ++n) {
    const std::vector<Byte> r = randomBytes(n, 1);
    small.rawSize = n;
    small.imgSize = {Integer(n), 1};
    TMemoryStream t;
    ASSERT_EQ(saveImageChunk(t, small, r.data()), 0);
    if (getLE32(&t.bytes()[32]) == 1001) {
      EXPECT_EQ(getLE32(&t.bytes()[4]), 1044u);
      EXPECT_EQ(t.bytes().size(), 1052u);
      break;
    }
  }
  SImageChunkDesc bad = small;
  bad.mode = 3;
  EXPECT_EQ(saveImageChunk(s, bad, nullptr), 14);
  EXPECT_EQ(s.size(), 0);
  // A full device fails the chunk and leaves nothing behind.
  TMemoryStream full(100);
  const std::vector<Byte> r = randomBytes(5000, 3);
  small.rawSize = 5000;
  small.imgSize = {5000, 1};
  EXPECT_EQ(saveImageChunk(full, small, r.data()), 8);
  EXPECT_EQ(full.size(), 0);
}

// One crafted chunk per reader check.
TEST(ImageChunk, EveryReaderCheckHasItsCode) {
  TMTC img(20, 10);
  img.fillAll(0xFF336699u);
  TMemoryStream s;
  ASSERT_EQ(saveImageChunkMTC(s, {20, 10}, img, true), 0);
  const std::vector<Byte> base = s.bytes();
  struct Case {
    const char* what;
    // The edits rely on these offsets: mode at 8, tail at 15, width at 24, height at 28, packed
    // size at 32 and raw size at 36. The length at 4 includes 40 header bytes, so a packed size of
    // length - 39 is one byte too many.
    void (*edit)(std::vector<Byte>&);
    Byte code;
  } cases[] = {
      {"tag", [](auto& b) { b[0] = 'Y'; }, 16},
      {"mode", [](auto& b) { b[8] = 3; }, 14},
      {"width", [](auto& b) { putLE32(&b[24], 40000); }, 13},
      {"negative height", [](auto& b) { putLE32(&b[28], 0xFFFFFFFF); }, 13},
      {"raw size above the image", [](auto& b) { putLE32(&b[36], 20 * 10 * 4 + 1); }, 13},
      {"packed above the length", [](auto& b) { putLE32(&b[32], getLE32(&b[4]) - 39); }, 9},
      {"packed above the stream",
       [](auto& b) {
         // The length is raised too, so that the packed size passes the check against it and is
         // measured against the stream.
         putLE32(&b[4], 0x7FFFFFF0);
         putLE32(&b[32], 0x7FFFFF00);
       },
       9},
      {"tail above packed",
       [](auto& b) {
         b[15] = 200;
         putLE32(&b[32], 100);
       },
       9},
      {"short header", [](auto& b) { b.resize(30); }, 9},
      {"packed bytes cut short", [](auto& b) { putLE32(&b[32], 6); }, 9},
  };
  for (const Case& c : cases) {
    std::vector<Byte> b = base;
    c.edit(b);
    TMemoryStream in(b);
    std::unique_ptr<TMTC> out;
    EXPECT_EQ(loadImageChunkMTC(in, out), c.code) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
  // The unedited bytes still load, which ties the failures above to the edits.
  TMemoryStream in(base);
  std::unique_ptr<TMTC> out;
  ASSERT_EQ(loadImageChunkMTC(in, out), 0);
  EXPECT_EQ(out->seekPixel(19, 9)->word(), 0xFF336699u);
  // 8-bit loads take kinds 2 and 4 only.
  TMemoryStream again(base);
  SImageChunkDesc d;
  std::unique_ptr<TChannel> ch;
  Cardinal size = 0;
  EXPECT_EQ(loadImageChunkChannel(again, d, ch, size), 15);
}

TEST(ImageChunk, ChannelsKeepTheirRowOrder) {
  // Values are y * 10 + x, so (4, 2) holds 24; flipped rows would give 4 there and 20 at (0, 0).
  TChannel ch(5, 3);
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 5; ++x) *ch.at(x, y) = Byte(y * 10 + x);
  SImageChunkDesc d;
  d.kind = 4;
  d.imgSize = {5, 3};
  d.rawSize = 15;
  TMemoryStream s;
  ASSERT_EQ(saveImageChunk(s, d, ch.Buffer()), 0);
  s.seek(0);
  std::unique_ptr<TChannel> got;
  Cardinal size = 0;
  SImageChunkDesc gd;
  ASSERT_EQ(loadImageChunkChannel(s, gd, got, size), 0);
  EXPECT_EQ(*got->at(4, 2), 24);
  EXPECT_EQ(*got->at(0, 0), 0);
}

// Level k has the paper's size divided by 2^k, rounded up and at least 1, and a flat colour whose
// blue byte is k. The requested level is recorded in asked and must lie in 0..4.
struct ThumbPaper : IPaperHost {
  sSize size;
  std::vector<std::unique_ptr<TMTC>> levels;
  Integer asked = -1;
  explicit ThumbPaper(sSize s) : size(s) {
    for (Integer k = 0; k < 5; ++k) {
      auto m = std::make_unique<TMTC>(std::max(1, (s.x + (1 << k) - 1) >> k),
                                      std::max(1, (s.y + (1 << k) - 1) >> k));
      m->fillAll(0x10000000u + Cardinal(k));
      levels.push_back(std::move(m));
    }
  }
  sSize paperSize() const override { return size; }
  CMaskMngr* maskMngr() override { return nullptr; }
  const TMTC* GetMergedImage(Integer level) override {
    asked = level;
    return levels[std::size_t(level)].get();
  }
};

// The longer side becomes 256, taken from the coarsest level that is still at least that long: 800
// is 400 at level 1 but 200 at level 2. A 100-pixel paper is enlarged from level 0. For 3000 by 10
// the height would be 0.85, so it is held at 1.
TEST(Thumbnail, SizeAndSourceLevel) {
  struct Case {
    sSize paper, thumb;
    Integer level;
  } cases[] = {{{800, 600}, {256, 192}, 1},
               {{600, 800}, {192, 256}, 1},
               {{100, 100}, {256, 256}, 0},
               {{3000, 10}, {256, 1}, 3}};
  for (const Case& c : cases) {
    ThumbPaper paper(c.paper);
    TMemoryStream s;
    ASSERT_EQ(saveThumbnail(s, paper, true), 0);
    EXPECT_EQ(paper.asked, c.level) << c.paper.x;
    s.seek(0);
    std::unique_ptr<TMTC> t;
    ASSERT_EQ(loadThumbnail(s, t), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width(), c.thumb.x);
    EXPECT_EQ(t->Height(), c.thumb.y);
    // The source alpha is 0x10, so 255 shows that the thumbnail was made opaque; the blue byte
    // tells which level its pixels came from.
    EXPECT_EQ(t->seekPixel(0, 0)->a, 255);
    EXPECT_EQ(t->seekPixel(0, 0)->b, Byte(c.level));
  }
}

TEST(Thumbnail, FoundAfterOtherChunksAndFromAFile) {
  ThumbPaper paper({64, 32});
  TMemoryStream s;
  const Byte other[12] = {'Z', 'L', 'Y', 'R', 4, 0, 0, 0, 1, 2, 3, 4};
  s.writeAll(other, sizeof(other));
  TMTC nib(8, 8);
  SImageChunkDesc d;
  d.kind = 3;
  d.imgSize = {8, 8};
  d.rawSize = 256;
  ASSERT_EQ(saveImageChunk(s, d, nib.Buffer()), 0);  // an image chunk, but no thumbnail
  ASSERT_EQ(saveThumbnail(s, paper, false), 0);
  s.seek(0);
  std::unique_ptr<TMTC> t;
  ASSERT_EQ(loadThumbnail(s, t), 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Width(), 256);

  TMemoryStream none(std::vector<Byte>(other, other + sizeof(other)));
  std::unique_ptr<TMTC> n;
  // A stream without a thumbnail is no error: the code is 0 and the result null. A chunk length
  // that runs past the end is one.
  EXPECT_EQ(loadThumbnail(none, n), 0);
  EXPECT_EQ(n, nullptr);
  std::vector<Byte> longer(other, other + sizeof(other));
  putLE32(&longer[4], 100);
  TMemoryStream past(longer);
  EXPECT_EQ(loadThumbnail(past, n), 11);

  const std::string path =
      (std::filesystem::temp_directory_path() / "vg_thumbnail_test.kxi").string();
  {
    TFileStream f;
    ASSERT_TRUE(f.open(path, TFileStream::Mode::Create));
    // The length of 48 is the 56 bytes less the 8 of tag and length; the paper's width and height
    // follow at 8 and 12.
    Byte h[56] = {'Z', 'P', 'I', 'M'};
    putLE32(h + 4, 48);
    putLE32(h + 8, 64);
    putLE32(h + 12, 32);
    putLE32(h + 16, 3);
    f.writeAll(h, sizeof(h));
    f.writeAll(s.bytes().data(), s.bytes().size());
  }
  sSize ps;
  ASSERT_EQ(loadThumbnailFromFile(path, t, &ps), 0);
  EXPECT_EQ(ps, (sSize{64, 32}));
  EXPECT_EQ(t->Height(), 128);
  std::filesystem::remove(path);
  EXPECT_EQ(loadThumbnailFromFile(path, t, nullptr), 4);
}

}  // namespace
}  // namespace vg
