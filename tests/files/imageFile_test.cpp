/*
 * Builds small BMP, PNG and JPEG files, decodes them and compares sizes, pixels, resolution and
 * status codes with values worked out by hand. BMP bytes are laid down field by field, so that a
 * header can state what its rows do not hold, while PNG bytes come from libpng. The writer tests
 * go the long way round: an image becomes a 32-bit header and rows, those are saved into the
 * fixture's temporary directory, and the file is loaded again. The damage tests start from a valid
 * file and cut it or overwrite stated sizes, mending the checksum where the reader would otherwise
 * stop too early.
 */
#include "files/imageFile.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/bmpFile.h"
#include "core/dibCore.h"

namespace vg {
namespace {

namespace fs = std::filesystem;

// ---- builders ----

void put16(std::vector<Byte>& v, std::size_t at, unsigned x) {
  // Low byte first, as BMP fields are stored. Like put32, this overwrites in place, so the vector
  // must already reach past the field.
  v[at] = Byte(x);
  v[at + 1] = Byte(x >> 8);
}
void put32(std::vector<Byte>& v, std::size_t at, Cardinal x) {
  for (int i = 0; i < 4; ++i) v[at + i] = Byte(x >> (8 * i));
}

// A BMP file with a 40-byte header: table (4-byte entries, or the three masks), then the rows.
std::vector<Byte> makeBmp(Integer w, Integer h, Word bits, Cardinal comp, Cardinal clrUsed,
                          const std::vector<Byte>& table, const std::vector<Byte>& rows,
                          Integer ppm = 0) {
  // 54 is the 14-byte file header plus the 40-byte info header; the table follows at once and the
  // rows after it. The file size and pixel offset fields stay zero, so a reader has to find the
  // rows from the header and table sizes.
  std::vector<Byte> f(54 + table.size());
  f[0] = 'B';
  f[1] = 'M';
  put32(f, 14, 40);
  // A negative height survives the cast as its two's complement bits, which is how a BMP marks
  // rows stored top-down.
  put32(f, 18, Cardinal(w));
  put32(f, 22, Cardinal(h));
  put16(f, 26, 1);
  put16(f, 28, bits);
  put32(f, 30, comp);
  put32(f, 38, Cardinal(ppm));
  put32(f, 42, Cardinal(ppm));
  put32(f, 46, clrUsed);
  // An empty vector may answer a null data(), which memcpy must not be given even for zero bytes.
  if (!table.empty()) std::memcpy(f.data() + 54, table.data(), table.size());
  f.insert(f.end(), rows.begin(), rows.end());
  return f;
}

std::vector<Byte> grayTable(int n) {
  std::vector<Byte> t(4 * std::size_t(n));
  // The fourth byte of an entry stays 0, yet the tests expect opaque colours from it. Greys step
  // by 10, so index 5 is 50; past index 25 the byte wraps (26 gives 260, stored as 4).
  for (int i = 0; i < n; ++i) t[4 * i] = t[4 * i + 1] = t[4 * i + 2] = Byte(i * 10);
  return t;
}

Cardinal px(const TMTC& img, Integer x, Integer y) { return img.getColor(x, y); }
Cardinal bgra(Byte b, Byte g, Byte r, Byte a) {
  // Blue is the lowest byte: bgra(1, 2, 3, 255) is 0xFF030201.
  return Cardinal(b) | Cardinal(g) << 8 | Cardinal(r) << 16 | Cardinal(a) << 24;
}

// The tests fill this by position, so the order of the fields matters. The size of rows must be h
// times the packed row length, since makePng derives its stride from it.
struct SPngSpec {
  int colorType, depth;
  std::vector<Byte> rows;  // packed rows as PNG stores them
  Integer w = 1, h = 1;
  std::vector<png_color> palette = {};
  std::vector<Byte> trns = {};
  Cardinal ppm = 0;  // 0: no pHYs
};

void pngSink(png_structp png, png_bytep p, png_size_t n) {
  // libpng hands over the file in consecutive pieces; the io pointer is the vector given to
  // png_set_write_fn, so appending keeps them in order.
  auto* v = static_cast<std::vector<Byte>*>(png_get_io_ptr(png));
  v->insert(v->end(), p, p + n);
}

std::vector<Byte> makePng(const SPngSpec& s) {
  std::vector<Byte> out;
  // No error handler or jump target is set, so a spec that libpng rejects ends the process instead
  // of failing one test.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, pngSink, nullptr);
  png_set_IHDR(png, info, png_uint_32(s.w), png_uint_32(s.h), s.depth, s.colorType, 0, 0, 0);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  if (!s.trns.empty()) png_set_tRNS(png, info, s.trns.data(), int(s.trns.size()), nullptr);
  if (s.ppm) png_set_pHYs(png, info, s.ppm, s.ppm, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // Packed bytes per row, whatever the depth: two 1-bit pixels in one row give 1, a 64 x 64 grey
  // image gives 4096 / 64 = 64.
  const std::size_t stride = s.rows.size() / std::size_t(s.h);
  for (Integer y = 0; y < s.h; ++y)
    png_write_row(png, const_cast<Byte*>(s.rows.data()) + std::size_t(y) * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A file that cannot be opened gives an empty vector, not an error, so callers check the size or
// contents.
std::vector<Byte> readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Gives each test a directory named by process id and test name, so tests running in parallel
// processes do not overwrite each other's a.bmp or a.png. TearDown also runs after a failed ASSERT
// and removes the directory with its contents.
class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("vg_picture_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// ---- BMP ----

TEST(BmpReader, DepthAndCompressionTable) {
  struct Case {
    const char* name;
    std::vector<Byte> file;
    Integer w, h;
    std::vector<std::pair<std::pair<Integer, Integer>, Cardinal>> expect;  // (x, y) -> BGRA
  };
  // 13 pixels of 1 bit: row length 4; the last five pixels take bits 7..3 of the second byte.
  std::vector<Byte> t2 = {0, 0, 0, 0, 255, 255, 255, 0};
  std::vector<Case> cases;
  // Pixel 7 is the last bit of the first byte and pixel 8 the top bit of the second, so this pair
  // checks the step from byte to byte.
  cases.push_back({"1-bit 13 wide",
                   makeBmp(13, 1, 1, 0, 0, t2, {0x00, 0b10101000, 0, 0}),
                   13,
                   1,
                   {{{7, 0}, bgra(0, 0, 0, 255)},
                    {{8, 0}, bgra(255, 255, 255, 255)},
                    {{9, 0}, bgra(0, 0, 0, 255)},
                    {{10, 0}, bgra(255, 255, 255, 255)},
                    {{12, 0}, bgra(255, 255, 255, 255)}}});
  // The nibbles 1, 2, 3 pick the greys 10, 20, 30. The fourth nibble and the last two bytes are
  // padding to a 4-byte row.
  cases.push_back({"4-bit high nibble first",
                   makeBmp(3, 1, 4, 0, 0, grayTable(16), {0x12, 0x30, 0, 0}),
                   3,
                   1,
                   {{{0, 0}, bgra(10, 10, 10, 255)},
                    {{1, 0}, bgra(20, 20, 20, 255)},
                    {{2, 0}, bgra(30, 30, 30, 255)}}});
  // A 16-entry table in an 8-bit file: index 16 and above are opaque black.
  cases.push_back({"8-bit short table",
                   makeBmp(2, 1, 8, 0, 16, grayTable(16), {5, 200, 0, 0}),
                   2,
                   1,
                   {{{0, 0}, bgra(50, 50, 50, 255)}, {{1, 0}, bgra(0, 0, 0, 255)}}});
  // The bytes form 0x7FE0: red 31, green 31, blue 0. A full 5-bit channel must widen to 255, not
  // to 31 * 8 = 248.
  cases.push_back({"16-bit 5-5-5",
                   makeBmp(1, 1, 16, 0, 0, {}, {0xE0, 0x7F, 0, 0}),
                   1,
                   1,
                   {{{0, 0}, bgra(0, 255, 255, 255)}}});
  // The masks stand in the order red, green, blue where a colour table would be. Read as 5-5-5,
  // the word 0x07E0 would carry a red of 1, so the case fails if the masks are ignored.
  std::vector<Byte> m565(12);
  put32(m565, 0, 0xF800);
  put32(m565, 4, 0x07E0);
  put32(m565, 8, 0x001F);
  // 0x07E0: green full in 5-6-5.
  cases.push_back({"16-bit bit fields",
                   makeBmp(1, 1, 16, 3, 0, m565, {0xE0, 0x07, 0, 0}),
                   1,
                   1,
                   {{{0, 0}, bgra(0, 255, 0, 255)}}});
  // Two rows of 24 bits, bottom-up: the last stored row is the top.
  cases.push_back({"24-bit bottom-up",
                   makeBmp(1, 2, 24, 0, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
                   1,
                   2,
                   {{{0, 0}, bgra(4, 5, 6, 255)}, {{0, 1}, bgra(1, 2, 3, 255)}}});
  // The same rows as the case before with the height negated: the first stored row is now the top,
  // and the loaded height must still be the positive 2.
  cases.push_back({"24-bit top-down",
                   makeBmp(1, -2, 24, 0, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
                   1,
                   2,
                   {{{0, 0}, bgra(1, 2, 3, 255)}, {{0, 1}, bgra(4, 5, 6, 255)}}});
  cases.push_back({"32-bit RGB keeps a zero alpha",
                   makeBmp(1, 1, 32, 0, 0, {}, {9, 8, 7, 0}),
                   1,
                   1,
                   {{{0, 0}, bgra(9, 8, 7, 0)}}});
  // Three masks name no alpha, so the fourth byte means nothing here: the row that gave alpha 0 in
  // the plain 32-bit case must now give 255.
  std::vector<Byte> m888(12);
  put32(m888, 0, 0xFF0000);
  put32(m888, 4, 0x00FF00);
  put32(m888, 8, 0x0000FF);
  cases.push_back({"32-bit bit fields are opaque",
                   makeBmp(1, 1, 32, 3, 0, m888, {9, 8, 7, 0}),
                   1,
                   1,
                   {{{0, 0}, bgra(9, 8, 7, 255)}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Integer dpi = -1;
    auto img = loadImageFromMemory("a.bmp", c.file.data(), c.file.size(), &dpi);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Width(), c.w);
    EXPECT_EQ(img->Height(), c.h);
    for (const auto& [xy, col] : c.expect) EXPECT_EQ(px(*img, xy.first, xy.second), col);
  }
}

TEST(BmpReader, RefusedLayoutsAndHostileSizes) {
  struct Case {
    const char* name;
    std::vector<Byte> file;
    Byte status;  // of readBmpData, or of the conversion when the reader passes
    // True when readBmpData must accept the file and convertDibPixels must refuse it. Moving a
    // check from one stage to the other therefore means changing this flag, though the loader's
    // answer stays the same.
    bool fromConversion;
  };
  // Only the green mask is empty. The masks are read without complaint and refused once pixels are
  // to be converted.
  std::vector<Byte> zeroMask(12);
  put32(zeroMask, 0, 0xF800);
  put32(zeroMask, 4, 0);
  put32(zeroMask, 8, 0x1F);
  // Each case breaks one rule. For the short rows, 4 pixels of 24 bits make 12 bytes with no
  // padding, so 8 rows need 96 bytes and the file holds 95. For the colour counts, 300 passes the
  // general limit of 256, while 17 is below that but more than 4 bits can index.
  std::vector<Case> cases = {
      {"RLE8", makeBmp(2, 1, 8, 1, 0, grayTable(256), {0, 0}), kImgFormat, true},
      {"RLE4", makeBmp(2, 1, 4, 2, 0, grayTable(16), {0, 0}), kImgFormat, true},
      {"colour count above 256", makeBmp(1, 1, 24, 0, 300, grayTable(300), {0, 0, 0, 0}),
       kImgUnsupported, false},
      {"colour count above 2^bits", makeBmp(1, 1, 4, 0, 17, grayTable(17), {0, 0, 0, 0}),
       kImgUnsupported, false},
      {"rows shorter than the image", makeBmp(4, 8, 24, 0, 0, {}, std::vector<Byte>(12 * 8 - 1)),
       kImgReadFailed, false},
      {"zero 16-bit mask", makeBmp(1, 1, 16, 3, 0, zeroMask, {0, 0, 0, 0}), kImgUnsupported, true},
      {"bit fields on 24 bits", makeBmp(1, 1, 24, 3, 0, {}, {0, 0, 0, 0}), kImgFormat, false},
      {"not BM", {'P', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}, kImgFormat, false},
      {"header cut short",
       {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 1},
       kImgFormat,
       false},
      {"depth 2", makeBmp(1, 1, 2, 0, 0, grayTable(4), {0, 0, 0, 0}), kImgUnsupported, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDibBlocks dib;
    const Byte r = readBmpData(c.file.data(), c.file.size(), dib);
    if (c.fromConversion) {
      ASSERT_EQ(r, kImgOk);
      TMTC img(4, 4);
      EXPECT_EQ(convertDibPixels(dib, img), c.status);
    } else {
      EXPECT_EQ(r, c.status);
    }
    // Whichever stage refuses, the loader must answer no image; it also has to accept a null
    // resolution pointer.
    EXPECT_FALSE(loadImageFromMemory("a.bmp", c.file.data(), c.file.size(), nullptr));
  }
  // Sides whose byte count passes 63 bits are refused, not multiplied into an overflow.
  for (Integer h : {Integer(-964727150), Integer(964727150), INT32_MAX}) {
    SCOPED_TRACE(h);
    // The first two heights differ only in sign, so the size check is reached for top-down and
    // bottom-up files alike. Just four bytes of rows follow the table.
    const std::vector<Byte> huge = makeBmp(0x7F000104, h, 8, 0, 0, grayTable(256), {0, 0, 0, 0});
    EXPECT_FALSE(loadImageFromMemory("a.bmp", huge.data(), huge.size(), nullptr));
  }
}

TEST(BmpReader, CoreHeaderReadsWithoutResolution) {
  // 26 is the 14-byte file header plus the 12-byte core header, whose width, height, planes and
  // depth are 16-bit fields. The row follows directly.
  std::vector<Byte> f(26);
  f[0] = 'B';
  f[1] = 'M';
  put32(f, 14, 12);
  put16(f, 18, 1);
  put16(f, 20, 1);
  put16(f, 22, 1);
  put16(f, 24, 24);
  f.insert(f.end(), {10, 20, 30, 0});
  Integer dpi = -1;
  auto img = loadImageFromMemory("core.bmp", f.data(), f.size(), &dpi);
  ASSERT_TRUE(img);
  // The core header has no resolution field. The result is 0, and the starting -1 shows that the
  // loader really wrote it.
  EXPECT_EQ(dpi, 0);
  EXPECT_EQ(px(*img, 0, 0), bgra(10, 20, 30, 255));
}

TEST(PictureReader, ExtensionChoosesTheReader) {
  const auto bmp = makeBmp(1, 1, 24, 0, 0, {}, {1, 2, 3, 0});
  EXPECT_TRUE(loadImageFromMemory("A.BMP", bmp.data(), bmp.size(), nullptr));
  EXPECT_FALSE(loadImageFromMemory("a.tif", bmp.data(), bmp.size(), nullptr));
  EXPECT_FALSE(loadImageFromMemory("bmp", bmp.data(), bmp.size(), nullptr));
  // The dot belongs to the directory, so the file itself has no extension. The line before it
  // covers a name with no dot at all.
  EXPECT_FALSE(loadImageFromMemory("dir.bmp/file", bmp.data(), bmp.size(), nullptr));
  EXPECT_FALSE(loadImageFromMemory("a.psd", bmp.data(), bmp.size(), nullptr));
  SPngSpec s{PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}};
  const auto png = makePng(s);
  // Valid PNG bytes under a .bmp name are refused: the name alone picks the reader, with no second
  // try by content.
  EXPECT_FALSE(loadImageFromMemory("png.bmp", png.data(), png.size(), nullptr));
  EXPECT_TRUE(loadImageFromMemory("x.Png", png.data(), png.size(), nullptr));
}

// ---- PNG ----

TEST(PngReader, ColourTypesAndTransparency) {
  // png_color is red first while bgra() is blue first, so entry 0, pure red, is expected as
  // bgra(0, 0, 255, 255).
  std::vector<png_color> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  struct Case {
    const char* name;
    SPngSpec spec;
    std::vector<Cardinal> expect;  // the first row, left to right
  };
  // The low grey depths scale to the full range: 2 bits by 85 (1 gives 85, 2 gives 170), 4 bits by
  // 17. In the palette cases the transparency list may be shorter than the palette, and entries
  // past its end are opaque. A single entry of 0 makes that colour transparent, but with 10 and 20
  // listed both alphas are dropped.
  std::vector<Case> cases = {
      {"grey 1 bit", {0, 1, {0b10000000}, 2, 1}, {bgra(255, 255, 255, 255), bgra(0, 0, 0, 255)}},
      {"grey 2 bits",
       {0, 2, {0b01100000}, 2, 1},
       {bgra(85, 85, 85, 255), bgra(170, 170, 170, 255)}},
      {"grey 4 bits", {0, 4, {0x1F}, 2, 1}, {bgra(17, 17, 17, 255), bgra(255, 255, 255, 255)}},
      {"grey 16 bits: high byte", {0, 16, {0x12, 0xFF}, 1, 1}, {bgra(0x12, 0x12, 0x12, 255)}},
      {"RGB 16 bits", {2, 16, {1, 9, 2, 9, 3, 9}, 1, 1}, {bgra(3, 2, 1, 255)}},
      {"grey and alpha", {4, 8, {7, 99}, 1, 1}, {bgra(7, 7, 7, 99)}},
      {"RGBA", {6, 8, {1, 2, 3, 4}, 1, 1}, {bgra(3, 2, 1, 4)}},
      {"palette, one transparent entry",
       {3, 8, {0, 1, 2}, 3, 1, pal, {255, 0}},
       {bgra(0, 0, 255, 255), bgra(0, 255, 0, 0), bgra(255, 0, 0, 255)}},
      {"palette, two entries below 255: opaque",
       {3, 8, {0, 1}, 2, 1, pal, {10, 20}},
       {bgra(0, 0, 255, 255), bgra(0, 255, 0, 255)}},
      {"palette 2 bits",
       {3, 2, {0b00011000}, 3, 1, pal, {}},
       {bgra(0, 0, 255, 255), bgra(0, 255, 0, 255), bgra(255, 0, 0, 255)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = makePng(c.spec);
    Integer dpi = 0;
    auto img = loadImageFromMemory("a.png", file.data(), file.size(), &dpi);
    ASSERT_TRUE(img);
    for (std::size_t x = 0; x < c.expect.size(); ++x)
      EXPECT_EQ(px(*img, Integer(x), 0), c.expect[x]);
    // None of these specs sets ppm, so no resolution is stored and the reader must fall back to
    // 72.
    EXPECT_EQ(dpi, 72);
  }
}

TEST(PngReader, ResolutionAndDamage) {
  SPngSpec s{PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}};
  // 3780 pixels per metre * 0.0254 = 96.01, which is reported as 96.
  s.ppm = 3780;
  auto file = makePng(s);
  Integer dpi = 0;
  ASSERT_TRUE(loadImageFromMemory("a.png", file.data(), file.size(), &dpi));
  EXPECT_EQ(dpi, 96);
  // Cut inside the image data: the decoder fails, nothing is answered.
  file.resize(file.size() - 20);
  // The 20 bytes cut off are the 12-byte end chunk, the 4-byte checksum of the image data and the
  // last 4 bytes of that data. The -5 shows that a failed load leaves the caller's resolution
  // untouched.
  dpi = -5;
  EXPECT_FALSE(loadImageFromMemory("a.png", file.data(), file.size(), &dpi));
  EXPECT_EQ(dpi, -5);
  // The loader answers only a null image, so the status code is checked on the PNG reader itself.
  SDibBlocks dib;
  EXPECT_EQ(readPngData(file.data(), file.size(), dib), kImgReadFailed);
}

// ---- writers and round trips ----

// A 3 x 2 BGRA image with distinct pixels and alpha.
void fillSample(TMTC& img) {
  // Pixel (2, 1) becomes blue 20, green 51, red 198, alpha 150. Alpha is 100 or 150 by row, so a
  // writer that drops it or forces 255 shows up in the round trip.
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 3; ++x)
      *img.seekPixel(x, y) = sBGRA{Byte(10 * x), Byte(50 + y), Byte(200 - x), Byte(100 + 50 * y)};
}

TEST_F(PictureFiles, BmpAndPngRoundTripsKeepPixelsAndResolution) {
  TMTC img(3, 2);
  fillSample(img);
  for (Integer dpi : {72, 96, 350}) {
    SCOPED_TRACE(dpi);
    BITMAPINFOHEADER info;
    PByte rows = nullptr;
    sBox box{0, 0, 3, 2};
    ASSERT_TRUE(makeBMP32(img, dpi, &box, info, rows));
    if (dpi == 72) {
      // 72 / 0.0254 is 2834.6 and the writer truncates. Reading back gives 2834 * 0.0254 = 71.98,
      // so the readers have to round to the nearest to return 72.
      EXPECT_EQ(info.biXPelsPerMeter, 2834);
    }
    const std::string bmp = (dir / "a.bmp").string(), png = (dir / "a.png").string();
    EXPECT_EQ(saveBmpFile(bmp, &info, rows), kImgOk);
    EXPECT_EQ(savePngFile(png, &info, rows, 0), kImgOk);
    const std::string png7 = (dir / "b.png").string();
    EXPECT_EQ(savePngFile(png7, &info, rows, 1), kImgOk);
    // makeBMP32 hands over rows that the caller releases with std::free. They must outlive the
    // three saves; the checks below need only the files.
    std::free(rows);
    for (const std::string& p : {bmp, png, png7}) {
      SCOPED_TRACE(p);
      Integer got = 0;
      auto back = loadImageFile(p, &got);
      ASSERT_TRUE(back);
      EXPECT_EQ(got, dpi);
      for (Integer y = 0; y < 2; ++y)
        for (Integer x = 0; x < 3; ++x) EXPECT_EQ(px(*back, x, y), px(img, x, y));
    }
  }
}

TEST_F(PictureFiles, JpegDensityRoundTripsAndExifFirstTakes72) {
  TMTC img(16, 8);
  // One flat colour (red 0x33, green 0x66, blue 0x99) keeps the JPEG loss small enough for the
  // tolerance of 3 below.
  img.PixelFill(0xFF336699);
  for (Integer dpi : {72, 96, 350}) {
    SCOPED_TRACE(dpi);
    BITMAPINFOHEADER info;
    PByte rows = nullptr;
    sBox box{0, 0, 16, 8};
    ASSERT_TRUE(makeBMP32(img, dpi, &box, info, rows));
    const std::string p = (dir / "a.jpg").string();
    SJpegSaveOptions opt;
    opt.quality = 95;
    // Only the 96 dpi turn sets this option, so the density and pixel checks run with it both on
    // and off.
    opt.progressive = dpi == 96 ? -1 : 0;
    ASSERT_EQ(saveJpegFile(p, &info, rows, opt), kImgOk);
    std::free(rows);
    const auto bytes = readFile(p);
    ASSERT_GT(bytes.size(), 18u);
    // In a file that opens with a JFIF segment, byte 13 is the density unit, 1 meaning dots per
    // inch, and bytes 14 and 15 are the horizontal density, high byte first: 350 is stored as 1,
    // 94.
    EXPECT_EQ(bytes[13], 1);
    EXPECT_EQ(bytes[14] << 8 | bytes[15], dpi);
    Integer got = 0;
    auto back = loadImageFile(p, &got);
    ASSERT_TRUE(back);
    EXPECT_EQ(got, dpi);
    const sBGRA c = *back->seekPixel(5, 5);
    EXPECT_NEAR(c.b, 0x99, 3);
    EXPECT_NEAR(c.g, 0x66, 3);
    EXPECT_NEAR(c.r, 0x33, 3);
    EXPECT_EQ(c.a, 255);

    if (dpi == 350) {
      // An Exif segment before the JFIF one: the density fields are not where they would be.
      std::vector<Byte> exif = {0xFF, 0xE1, 0, 8, 'E', 'x', 'i', 'f', 0, 0};
      // The start marker has to stay first, so the 10-byte Exif segment goes in after byte 2 and
      // pushes the density from offset 14 to 24. 350 is the useful case here: a file saved at 72
      // could not tell the fallback from a correct read.
      std::vector<Byte> moved(bytes.begin(), bytes.begin() + 2);
      moved.insert(moved.end(), exif.begin(), exif.end());
      moved.insert(moved.end(), bytes.begin() + 2, bytes.end());
      got = 0;
      ASSERT_TRUE(loadImageFromMemory("a.jpeg", moved.data(), moved.size(), &got));
      EXPECT_EQ(got, 72);
    }
  }
}

TEST_F(PictureFiles, WriterRefusals) {
  TMTC img(3, 2);
  fillSample(img);
  BITMAPINFOHEADER info;
  PByte rows = nullptr;
  sBox box{0, 0, 3, 2};
  ASSERT_TRUE(makeBMP32(img, 72, &box, info, rows));
  // The directory does not exist, and the writer must report failure without creating it.
  EXPECT_EQ(saveJpegFile((dir / "missing" / "a.jpg").string(), &info, rows, {}), kImgWriteFailed);
  EXPECT_FALSE(fs::exists(dir / "missing"));
  BITMAPINFOHEADER h16 = info;
  // Only the stated depth changes. The refusal has to come before the output file appears, as the
  // next check shows.
  h16.biBitCount = 16;
  EXPECT_EQ(savePngFile((dir / "a.png").string(), &h16, rows, 0), kImgFormat);
  EXPECT_FALSE(fs::exists(dir / "a.png"));
  // A failed save leaves the old file as it was.
  const fs::path old = dir / "old.bmp";
  { std::ofstream(old, std::ios::binary) << "previous"; }
  BITMAPINFOHEADER bad = info;
  bad.biBitCount = 7;
  EXPECT_EQ(saveBmpFile(old.string(), &bad, rows), kImgFormat);
  // "previous" is 8 bytes long, so this size means that the refused save neither emptied nor
  // replaced the file.
  EXPECT_EQ(readFile(old).size(), 8u);
  std::free(rows);
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// High byte first, the order of PNG lengths, sizes and checksums; put32 is the BMP counterpart.
void putBE32(Byte* p, Cardinal v) {
  for (int i = 0; i < 4; ++i) p[i] = Byte(v >> (24 - 8 * i));
}

// The offset of a JPEG marker's segment (its 0xFF byte), or 0.
std::size_t jpegMarker(const std::vector<Byte>& b, Byte marker) {
  // The search starts behind the two-byte start marker, so a match is at 2 or later and 0 is free
  // to mean not found.
  for (std::size_t i = 2; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == marker) return i;
  return 0;
}

TEST_F(PictureFiles, DamagedAndOverstatedPicturesAreRefused) {
  TMTC img(64, 64);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) *img.seekPixel(x, y) = sBGRA{Byte(4 * x), Byte(4 * y), 9, 255};
  BITMAPINFOHEADER info;
  PByte rows = nullptr;
  sBox box{0, 0, 64, 64};
  ASSERT_TRUE(makeBMP32(img, 72, &box, info, rows));
  const std::string p = (dir / "a.jpg").string();
  ASSERT_EQ(saveJpegFile(p, &info, rows, {}), kImgOk);
  std::free(rows);
  const std::vector<Byte> whole = readFile(p);
  SDibBlocks dib;
  // The uncut file must read first; otherwise the refusals below could have some other cause than
  // the damage.
  ASSERT_EQ(readJpegData(whole.data(), whole.size(), dib), kImgOk);
  // Cut in its scan: libjpeg would pad the rest with grey and only warn.
  const std::size_t sos = jpegMarker(whole, 0xDA);
  ASSERT_NE(sos, 0u);
  // The cut falls halfway between the scan marker and the end of the file, so the headers stay
  // whole and part of the scan is present.
  const std::vector<Byte> cut(whole.begin(), whole.begin() + (sos + whole.size()) / 2);
  EXPECT_EQ(readJpegData(cut.data(), cut.size(), dib), kImgReadFailed);
  // The header of a 65500 x 8192 picture and nothing of its scan: refused before its pixels
  // are made.
  std::vector<Byte> big(whole.begin(), whole.begin() + sos + 14);
  // The copy ends 14 bytes past the scan marker, which is the whole scan header of a
  // three-component picture. In the frame segment the marker, length and precision take 5 bytes,
  // then come height and width, high byte first: 0x2000 is 8192 and 0xFFDC is 65500, the largest
  // side libjpeg accepts.
  const std::size_t sof = jpegMarker(big, 0xC0);
  ASSERT_NE(sof, 0u);
  big[sof + 5] = 0x20;  // height 8192
  big[sof + 6] = 0x00;
  big[sof + 7] = 0xFF;  // width 65500
  big[sof + 8] = 0xDC;
  EXPECT_EQ(readJpegData(big.data(), big.size(), dib), kImgReadFailed);
  // A PNG stating 20000 x 20000 pixels in a few hundred bytes.
  auto png = makePng({PNG_COLOR_TYPE_GRAY, 8, std::vector<Byte>(64 * 64, 7), 64, 64});
  // Width and height follow the 8-byte signature and the header chunk's length and type, hence 16
  // and 20. The checksum at 29 covers the type and 13 data bytes, 17 from offset 12. Without the
  // new one, the header would be refused as corrupt before its size was judged.
  putBE32(png.data() + 16, 20000);
  putBE32(png.data() + 20, 20000);
  putBE32(png.data() + 29, Cardinal(crc32(0, png.data() + 12, 17)));
  EXPECT_EQ(readPngData(png.data(), png.size(), dib), kImgReadFailed);
}

TEST(PictureHeaders, PngChunksStatingMoreThanTheFileAreNotAllocated) {
  // A chunk of text, profile or calibration right after the header, stating 1.8 GiB and holding
  // a few bytes: refused when the file ends, without a buffer of the stated size. The same
  // chunk holding what it states is read past and the picture loads.
  const auto base = makePng({PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}});
  // The 8-byte signature and the header chunk: length 4, type 4, data 13, checksum 4.
  constexpr std::size_t kAfterHeader = 8 + 25;
  // Inserts one chunk between the header and the image data. The stated length is written as given
  // and may differ from the data held; the checksum covers the type and the bytes really there.
  const auto withChunk = [&](const char* type, Cardinal stated, std::vector<Byte> data) {
    std::vector<Byte> chunk(8);
    putBE32(chunk.data(), stated);
    std::memcpy(chunk.data() + 4, type, 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const Cardinal crc = Cardinal(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4)));
    chunk.resize(chunk.size() + 4);
    putBE32(chunk.data() + chunk.size() - 4, crc);
    auto out = base;
    out.insert(out.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return out;
  };
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "pCAL", "sCAL", "eXIf"}) {
    SCOPED_TRACE(type);
    SDibBlocks dib;
    auto big = withChunk(type, 0x72000000u, {'a', 0, 0, 'x'});
    // The chunk takes 8 + 4 + 4 = 16 bytes, so only 4 bytes of the next one remain and the file
    // ends far short of the stated length. 0x72000000 is still below PNG's limit of 2^31 - 1, so
    // the length is not refused as malformed.
    big.resize(kAfterHeader + 20);
    EXPECT_EQ(readPngData(big.data(), big.size(), dib), kImgReadFailed);
    // Stated and held length agree and the checksum fits. The same six bytes serve for every type,
    // so the picture must load whether or not they make sense as a profile or text.
    const auto held = withChunk(type, 6, {'a', 0, 0, 'x', 'y', 'z'});
    ASSERT_EQ(readPngData(held.data(), held.size(), dib), kImgOk);
  }
}

}  // namespace
}  // namespace vg
