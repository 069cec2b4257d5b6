// The flat PSD readers: the merged image (bitmap, grey, RGB, raw or packed; other modes and
// depths refused), the thumbnail walk over the image resources, and the sizes a hostile file
// states, each checked before anything is allocated by it.
#include "files/psdPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "../support/psdBuilder.h"
#include "../support/tempFiles.h"
#include "codec/stream.h"
#include "files/imageFile.h"

namespace vg {
namespace {

using test::PsdFile;
using test::PsdResource;

// Builds small PSD files in memory, breaks some of them on purpose, and checks the status and
// pixels the readers return. PsdFile.build() turns a described picture into bytes, and psdPatch32
// or a direct write then changes single fields at offsets worked out from the section layout.
// readMerged and readThumb wrap those bytes in a memory stream for the two readers, where status 0
// means success. Other tests go through the loaders that choose by file name, two of them reading
// from a temporary directory. Tests share no state, since each builds its own files.
Byte readMerged(const std::vector<Byte>& bytes, SDibBlocks& out) {
  TMemoryStream s(bytes);
  return readPsdMergedData(s, out);
}

Byte readThumb(const std::vector<Byte>& bytes, SDibBlocks& out, sSize& size) {
  TMemoryStream s(bytes);
  return readPsdThumbnailData(s, out, size);
}

Cardinal pixelOf(const SDibBlocks& d, Integer x, Integer y) {
  // Valid only for 32-bit blocks, where a row is exactly biWidth * 4 bytes with no padding. The
  // bytes lie as blue, green, red, alpha, so the joined word reads 0xAARRGGBB.
  const Byte* p = d.pixels.get() + (std::size_t(y) * d.info().biWidth + x) * 4;
  return Cardinal(p[0]) | Cardinal(p[1]) << 8 | Cardinal(p[2]) << 16 | Cardinal(p[3]) << 24;
}

// A 4 x 2 RGB file whose planes hold the row index plus 10, 20, 30.
PsdFile rgbFile(Word channels = 3) {
  PsdFile f;
  f.channels = channels;
  // Rows go in plane by plane, not interleaved: all rows of channel 0, then all of channel 1. Row
  // 1 of the second plane is 10 * 2 + 1 = 21, or 0x15.
  for (Integer c = 0; c < channels; ++c)
    for (Cardinal y = 0; y < f.height; ++y) f.merged.emplace_back(f.width, Byte(10 * (c + 1) + y));
  return f;
}

TEST(PsdMergedImage, RgbTakesTheFirstThreeChannelsAndIsOpaque) {
  for (Word compression : {Word(1), Word(0)}) {
    // The fourth plane holds 40 and 41. The alpha of 0xFF expected below shows that it is not
    // taken as transparency.
    PsdFile f = rgbFile(4);
    f.compression = compression;
    SDibBlocks d;
    ASSERT_EQ(readMerged(f.build(), d), 0) << compression;
    EXPECT_EQ(d.info().biWidth, 4);
    // A negative height marks the rows as top-down, which lets pixelOf count y from the top.
    EXPECT_EQ(d.info().biHeight, -2);
    EXPECT_EQ(d.info().biBitCount, 32);
    EXPECT_EQ(d.info().biXPelsPerMeter, 0);
    EXPECT_EQ(pixelOf(d, 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(pixelOf(d, 3, 1), 0xFF0B151Fu);
  }
}

TEST(PsdMergedImage, GreyAndBitmapFiles) {
  PsdFile g;
  g.mode = 1;
  g.channels = 2;
  // The first two rows are the grey plane and the last two the second channel. Pixel (2, 1) is 7,
  // repeated in red, green and blue; the zeros of the second channel must not reach the alpha.
  g.merged = {{1, 2, 3, 4}, {5, 6, 7, 8}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  SDibBlocks d;
  ASSERT_EQ(readMerged(g.build(), d), 0);
  EXPECT_EQ(pixelOf(d, 2, 1), 0xFF070707u);

  for (Word compression : {Word(1), Word(0)}) {
    PsdFile b;
    b.mode = 0;
    b.depth = 1;
    b.channels = 1;
    b.width = 10;
    b.height = 1;
    b.compression = compression;
    // Ten pixels take two bytes, highest bit first: 0xA0 is 10100000, giving 0 and 2, and 0x40 is
    // 01000000, giving 8 + 1 = 9. The last six bits are padding. A set bit is black and a clear
    // one white.
    b.merged = {{0xA0, 0x40}};  // pixels 0, 2 and 9 set
    SDibBlocks bd;
    ASSERT_EQ(readMerged(b.build(), bd), 0);
    for (Integer x = 0; x < 10; ++x)
      EXPECT_EQ(pixelOf(bd, x, 0), (x == 0 || x == 2 || x == 9) ? 0xFF000000u : 0xFFFFFFFFu) << x;
  }
}

TEST(PsdMergedImage, RefusesModesAndDepthsItCannotShow) {
  // The first five cases have a mode that is refused at 8 bits; the last four pair an accepted
  // mode with a depth it does not allow, such as RGB at 16 bits or grey at 1 bit.
  struct Case {
    Word mode, depth, channels;
  } cases[] = {{4, 8, 4},  {9, 8, 3},  {8, 8, 1}, {2, 8, 1}, {7, 8, 3},
               {3, 16, 3}, {1, 32, 1}, {0, 8, 1}, {1, 1, 1}};
  for (const Case& c : cases) {
    PsdFile f = rgbFile();
    f.mode = c.mode;
    f.depth = c.depth;
    f.channels = c.channels;
    SDibBlocks d;
    EXPECT_EQ(readMerged(f.build(), d), kImgFormat) << c.mode << " " << c.depth;
  }
}

TEST(PsdMergedImage, HostileSizesAreRefusedBeforeTheyAllocate) {
  SDibBlocks d;
  // The file comes by value and each case starts again from rgbFile(), so one case's bad field
  // cannot cause the next one's refusal.
  auto check = [&](PsdFile f, Byte want, const char* what) {
    SDibBlocks out;
    EXPECT_EQ(readMerged(f.build(), out), want) << what;
  };
  PsdFile f = rgbFile();
  f.width = 0;
  check(f, kImgFormat, "no width");
  f = rgbFile();
  f.height = 10001;
  check(f, kImgFormat, "too high");
  f = rgbFile();
  f.channels = 57;
  check(f, kImgFormat, "57 channels");
  f = rgbFile();
  f.channels = 0;
  check(f, kImgFormat, "no channels");
  f = rgbFile();
  f.version = 2;
  check(f, kImgFormat, "large-document variant");
  f = rgbFile();
  f.signature = "8BPX";
  check(f, kImgFormat, "not a PSD");
  f = rgbFile();
  f.compression = 2;
  check(f, kImgFormat, "zip");
  // A claimed 10000 x 10000 picture in a few bytes is refused before its image is made.
  f = rgbFile();
  // 10000 is the largest side allowed, so the header passes, unlike 10001 above. The status is
  // therefore a failed read, not a format error.
  f.width = f.height = 10000;
  check(f, kImgReadFailed, "rows missing");

  // A colour mode section longer than the file.
  std::vector<Byte> bytes = rgbFile().build();
  // The fixed header is 26 bytes, so the length of the colour mode section starts at offset 26.
  test::psdPatch32(bytes, 26, 1000000);
  EXPECT_EQ(readMerged(bytes, d), kImgFormat);
  // A row count above twice the width.
  bytes = rgbFile().build();
  // Offset 40, where the row counts start: the header, three empty sections of a 4-byte length
  // each, and the 2-byte compression. Three channels of two rows give six 2-byte counts, so packed
  // data starts at counts + 12.
  const std::size_t counts = 26 + 4 + 4 + 4 + 2;
  bytes[counts] = 0;
  // The count is big-endian, so these two bytes state 9, one above the limit of 2 * 4 = 8 for a
  // 4-pixel row.
  bytes[counts + 1] = 9;
  EXPECT_EQ(readMerged(bytes, d), kImgFormat);
  // A row that unpacks past its width: a run of 5 in a 4-pixel row.
  bytes = rgbFile().build();
  // As a signed byte 0xFC is -4, and PackBits repeats the next byte 1 - (-4) = 5 times.
  bytes[counts + 12] = 0xFC;
  EXPECT_EQ(readMerged(bytes, d), kImgFormat);
  // Cut anywhere: a short read, never a crash.
  bytes = rgbFile().build();
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<Byte> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    SDibBlocks out;
    EXPECT_NE(readMerged(cut, out), 0) << n;
  }
  // Forty bytes are enough for the whole header, so the wrong signature decides the status, not a
  // short read.
  EXPECT_EQ(readMerged(std::vector<Byte>(40, 'x'), d), kImgFormat);
}

TEST(PsdMergedImage, PictureLoadersTakeTheExtension) {
  const std::vector<Byte> bytes = rgbFile().build();
  Integer dpi = -1;
  auto img = loadImageFromMemory("a.PSD", bytes.data(), bytes.size(), &dpi);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width(), 4);
  EXPECT_EQ(img->getColor(1, 1), 0xFF0B151Fu);
  test::TempDir dir;
  const std::string path = dir.file("a.psd");
  // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
  // before the loader opens the file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Integer status = -1;
  auto fromFile = loadImageFile(path, &dpi, &status);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fromFile->getColor(3, 0), 0xFF0A141Eu);
  EXPECT_FALSE(loadImageFile(dir.file("none.psd"), &dpi, &status));
  EXPECT_EQ(status, kImgNoFile);
}

// A thumbnail resource of a w x h picture in one colour.
std::vector<Byte> thumbnailData(Integer w, Integer h, Integer headW, Integer headH,
                                Cardinal format = 1, Integer sizeDelta = 0) {
  std::vector<Byte> px(std::size_t(w) * h * 4, 0);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = 200;
    px[i + 1] = 100;
    px[i + 2] = 50;
  }
  BITMAPINFOHEADER bi{};
  bi.biSize = 40;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = 32;
  std::vector<Byte> jpeg;
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function returning
  // void.
  EXPECT_EQ(encodeJpegData(&bi, px.data(), SJpegSaveOptions{}, jpeg), 0);
  std::vector<Byte> d;
  test::psdPut32(d, format);
  test::psdPut32(d, Cardinal(headW));
  test::psdPut32(d, Cardinal(headH));
  // Rows are padded to 4 bytes: for a width of 9, (216 + 31) / 32 * 4 = 28. This and the total
  // below follow the stated size, which a caller may set apart from the encoded one.
  test::psdPut32(d, Cardinal((headW * 24 + 31) / 32 * 4));
  test::psdPut32(d, Cardinal((headW * 24 + 31) / 32 * 4 * headH));
  test::psdPut32(d, Cardinal(Integer(jpeg.size()) + sizeDelta));
  test::psdPut16(d, 24);
  test::psdPut16(d, 1);
  // The JPEG follows a 28-byte header of six 32-bit and two 16-bit fields. sizeDelta changes only
  // the stated length, never the data.
  d.insert(d.end(), jpeg.begin(), jpeg.end());
  return d;
}

TEST(PsdThumbnail, WalksOddResourcesToTheThumbnail) {
  PsdFile f = rgbFile();
  f.width = 300;
  f.height = 200;
  f.mergedPlanes({1, 2, 3});
  // Data lengths run 1, 3, 5 up to 39, all odd, and name lengths cycle through 0 to 3. Both are
  // padded to even sizes in the file, so a walk that misses one pad byte loses the next resource.
  for (int i = 0; i < 20; ++i)
    f.resources.push_back({Word(2000 + i), std::string(std::size_t(i % 4), 'n'),
                           std::vector<Byte>(std::size_t(2 * i + 1), Byte(i))});
  f.resources.push_back({1036, "", thumbnailData(9, 6, 9, 6)});
  SDibBlocks d;
  sSize size{};
  ASSERT_EQ(readThumb(f.build(), d, size), 0);
  // The size returned is the document's, while the blocks hold the 9 x 6 thumbnail.
  EXPECT_EQ(size.x, 300);
  EXPECT_EQ(size.y, 200);
  EXPECT_EQ(d.info().biWidth, 9);
  EXPECT_EQ(d.info().biHeight, -6);
  EXPECT_EQ(d.info().biBitCount, 24);
  EXPECT_EQ(d.pixelBytes, std::size_t(28 * 6));
  // The last pixel of the last row: five rows of 28 bytes, then eight pixels of 3 bytes. The
  // tolerance of 3 allows for JPEG loss.
  const Byte* p = d.pixels.get() + 28 * 5 + 3 * 8;
  EXPECT_NEAR(p[0], 200, 3);
  EXPECT_NEAR(p[1], 100, 3);
  EXPECT_NEAR(p[2], 50, 3);
  auto img = createImageFromDib(d);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->getColor(0, 0) >> 24, 255u);
}

TEST(PsdThumbnail, StatusOfFilesWithoutOne) {
  SDibBlocks d;
  sSize size{};
  PsdFile none = rgbFile();
  none.resources.push_back({1005, "", std::vector<Byte>(16, 0)});
  EXPECT_EQ(readThumb(none.build(), d, size), kPsdNoThumbnail);
  // The document's size is filled in even when there is no thumbnail.
  EXPECT_EQ(size.x, 4);
  EXPECT_EQ(size.y, 2);

  struct Case {
    std::vector<Byte> data;
    Byte want;
    const char* what;
  } cases[] = {
      {thumbnailData(9, 6, 9, 6, 0), kImgFormat, "raw format"},
      {thumbnailData(9, 6, 9, 7), kImgFormat, "picture differs from the header"},
      {thumbnailData(9, 6, 9, 6, 1, 5), kImgFormat, "JPEG size past the resource"},
      {std::vector<Byte>(20, 0), kImgFormat, "shorter than its header"},
  };
  for (const Case& c : cases) {
    PsdFile f = rgbFile();
    f.resources.push_back({1036, "", c.data});
    SDibBlocks out;
    EXPECT_EQ(readThumb(f.build(), out, size), c.want) << c.what;
  }
  std::vector<Byte> notPsd(64, 'x');
  const Byte r = readThumb(notPsd, d, size);
  EXPECT_TRUE(r == kImgFormat || r == kImgReadFailed);
  // A resource that claims more data than the section holds.
  std::vector<Byte> bytes = none.build();
  // Offset 42 is the data length of the first resource: header 26, two section lengths of 4, then
  // signature 4, number 2 and an empty padded name 2.
  test::psdPatch32(bytes, 26 + 4 + 4 + 4 + 2 + 2, 5000);
  EXPECT_EQ(readThumb(bytes, d, size), kImgFormat);
  // Offset 34 is the first byte of that resource's signature.
  bytes[26 + 4 + 4] = 'X';
  EXPECT_EQ(readThumb(bytes, d, size), kImgFormat);
}

TEST(PsdThumbnail, LoadsOnlyPsdNames) {
  PsdFile f = rgbFile();
  f.resources.push_back({1036, "", thumbnailData(5, 3, 5, 3)});
  const auto bytes = f.build();
  test::TempDir dir;
  // All three files hold the same valid bytes, so v.png is refused for its name alone.
  for (const char* name : {"t.psd", "u.PsD", "v.png"}) {
    std::ofstream(dir.file(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  sSize size{};
  auto a = loadPsdThumbnail(dir.file("t.psd"), size);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Width(), 5);
  EXPECT_EQ(size.x, 4);
  EXPECT_TRUE(loadPsdThumbnail(dir.file("u.PsD"), size));
  EXPECT_FALSE(loadPsdThumbnail(dir.file("v.png"), size));
  EXPECT_FALSE(loadPsdThumbnail(dir.file("none.psd"), size));
}

}  // namespace
}  // namespace vg
