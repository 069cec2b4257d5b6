/*
 * Checks BMP saving and loading, the in-memory bitmap builders and the loading of named image
 * resources. Saved files are compared byte for byte with expected bytes, and the readers are fed
 * files assembled field by field, so a matching mistake in writer and reader cannot hide. Row
 * order is the main thing to keep straight: BMP data holds the bottom row first, loadBitmap leaves
 * the rows in that order, and loadFromResource turns them upright. Some tests change state shared
 * by the whole process, namely the resource registry, the file size limit and a signal handler,
 * and put it back before they end.
 */
#include "core/bmpFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/imageResource.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<Byte>;

// The process id keeps test runs going on at the same time from overwriting each other's files.
// Within one process the same name gives the same path, so each test needs its own name and has to
// remove what it creates.
fs::path tempPath(const char* name) {
  return fs::temp_directory_path() /
         (std::string("vg_bmp_") + std::to_string(::getpid()) + "_" + name);
}

using test::fileBytes;

// Writes the low byte first, as BMP fields are stored: 0x4D42 becomes 0x42, 0x4D, the letters
// "BM".
void put16(Bytes& b, Word v) {
  b.push_back(Byte(v));
  b.push_back(Byte(v >> 8));
}
// Shifts by 0, 8, 16 and 24 bits, so the result is little-endian whatever the byte order of the
// host: 54 becomes 54, 0, 0, 0.
void put32(Bytes& b, Cardinal v) {
  for (int i = 0; i < 4; ++i) b.push_back(Byte(v >> (8 * i)));
}

// A BMP file built field by field, for the reader's cases.
Bytes bmpBytes(Integer w, Integer h, Word bits, Cardinal compression = 0, Cardinal clrUsed = 0,
               Cardinal biSize = 40, Integer pelsPerMetre = 2834) {
  // Only the 54 header bytes are made here; the caller appends masks, extra header bytes and
  // pixels. The file size and image size fields stay 0, so a test that loads such a file also
  // shows that the reader does not insist on them. The pixel offset stays 54 (14 + 40) even when
  // biSize or the masks move the pixels further on.
  Bytes b;
  put16(b, 0x4D42);
  put32(b, 0);
  put32(b, 0);
  put32(b, 54);
  put32(b, biSize);
  // A negative size wraps to its two's complement bits, so -2 is stored as 0xFFFFFFFE and a signed
  // reader sees -2 again. The top-down and negative width cases need this.
  put32(b, Cardinal(w));
  put32(b, Cardinal(h));
  put16(b, 1);
  put16(b, bits);
  put32(b, compression);
  put32(b, 0);
  put32(b, Cardinal(pelsPerMetre));
  put32(b, Cardinal(pelsPerMetre));
  put32(b, clrUsed);
  put32(b, 0);
  return b;
}

// 3 x 2 with distinct colours and alphas.
void fill3x2(TMTC& img) {
  // ASSERT_TRUE needs a void function, which is why the image comes in by reference. A failure
  // here leaves only this helper, and the calling test carries on.
  ASSERT_TRUE(img.Resize(3, 2));
  const Cardinal px[2][3] = {{0x80102030, 0xFF405060, 0x01708090},
                             {0x7FA0B0C0, 0x00D0E0F0, 0x11121314}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) img.seekPixel(x, y)->setWord(px[y][x]);
}

// One header serves both depths because the data size happens to agree: at 24 bits a row is 3 x 3
// = 9 bytes padded to 12, at 32 bits it is 3 x 4 = 12, and two rows make 24 either way. The file
// size is then 54 + 24 = 78, and 72 dpi gives 2834 pixels per metre.
Bytes expectedHeader(Word bits) {
  Bytes b;
  put16(b, 0x4D42);
  put32(b, 78);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, 3);
  put32(b, 2);
  put16(b, 1);
  put16(b, bits);
  put32(b, 0);
  put32(b, 24);
  put32(b, 2834);
  put32(b, 2834);
  put32(b, 0);
  put32(b, 0);
  return b;
}

TEST(BmpSave, ThreeByTwo24BitFileIsExact) {
  TMTC img;
  fill3x2(img);
  const fs::path p = tempPath("24.bmp");
  ASSERT_TRUE(saveBitmap(img, p.string(), 72));
  Bytes want = expectedHeader(24);
  // Bottom row first, B G R per pixel, three zero bytes of padding per row.
  const Bytes rows = {0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x14, 0x13, 0x12, 0, 0, 0,
                      0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0};
  want.insert(want.end(), rows.begin(), rows.end());
  EXPECT_EQ(fileBytes(p), want);
  fs::remove(p);
}

// The fourth byte of each pixel is the alpha, stored unchanged even where it is 0, and rows of
// four-byte pixels need no padding.
TEST(BmpSave, ThreeByTwo32BitFileIsExact) {
  TMTC img;
  fill3x2(img);
  const fs::path p = tempPath("32.bmp");
  ASSERT_TRUE(saveBitmap32(img, p.string(), 72));
  Bytes want = expectedHeader(32);
  const Bytes rows = {0xC0, 0xB0, 0xA0, 0x7F, 0xF0, 0xE0, 0xD0, 0x00, 0x14, 0x13, 0x12, 0x11,
                      0x30, 0x20, 0x10, 0x80, 0x60, 0x50, 0x40, 0xFF, 0x90, 0x80, 0x70, 0x01};
  want.insert(want.end(), rows.begin(), rows.end());
  EXPECT_EQ(fileBytes(p), want);
  fs::remove(p);
}

// The conversion is dpi / 0.0254 with the fraction dropped: 72 gives 2834.6 and is stored as 2834,
// 350 gives 13779.5 and is stored as 13779. Rounding to nearest would break these cases.
TEST(BmpSave, PelsPerMetreFromDpi) {
  TMTC img(1, 1);
  const fs::path p = tempPath("dpi.bmp");
  const std::pair<Integer, Integer> cases[] = {
      {72, 2834}, {96, 3779}, {300, 11811}, {350, 13779}, {0, 0}};
  for (auto [dpi, ppm] : cases) {
    ASSERT_TRUE(saveBitmap(img, p.string(), dpi));
    const Bytes b = fileBytes(p);
    // 54 header bytes plus one row, 3 bytes of pixel padded to 4.
    ASSERT_EQ(b.size(), 58u);
    Integer x, y;
    // The info header starts at byte 14, and its horizontal and vertical resolution lie 24 and 28
    // bytes into it. memcpy avoids a misaligned read.
    std::memcpy(&x, &b[14 + 24], 4);
    std::memcpy(&y, &b[14 + 28], 4);
    EXPECT_EQ(x, ppm) << dpi;
    EXPECT_EQ(y, ppm) << dpi;
  }
  fs::remove(p);
}

TEST(BmpSave, UncreatableFileRaisesAndEmptyImageAnswersFalse) {
  TMTC img(2, 2);
  // Two kinds of failure are kept apart: a file that cannot be created throws, while an image
  // without pixels gives false.
  EXPECT_THROW(saveBitmap(img, "/nonexistent-dir/x.bmp", 72), std::system_error);
  EXPECT_THROW(saveBitmap32(img, "/nonexistent-dir/x.bmp", 72), std::system_error);
  TMTC empty;
  EXPECT_FALSE(saveBitmap(empty, tempPath("e.bmp").string(), 72));
}

// A save that cannot write every byte answers false and leaves the old file as it was: a full
// device, and a file size limit hit in the headers, in the rows and at the very last byte.
TEST(BmpSave, FailedWritesAnswerFalseAndKeepTheOldFile) {
  TMTC img(100, 100);  // 24 bits: 54 + 300 x 100 = 30054 bytes; 32 bits: 40054
  img.fillAll(0xFF336699u);
  using Save = bool (*)(const TMTC&, const std::string&, Integer);
  for (Save save : {Save(&saveBitmap), Save(&saveBitmap32)}) {
    // /dev/full opens normally but fails writes with "no space left", so the error appears only
    // once data is written out. The check skips this part on systems without the device.
    if (::access("/dev/full", W_OK) == 0) {
      EXPECT_FALSE(save(img, "/dev/full", 72));
    }
    const fs::path dir = tempPath("limit");
    // A directory of its own lets the test count entries later and notice a leftover temporary
    // file.
    fs::create_directory(dir);
    const fs::path p = dir / "old.bmp";
    // 20 bytes ends inside the headers and 29000 inside the rows. 30053 is one byte short of the
    // 24-bit file, while for the 32-bit file of 40054 bytes it is another stop within the rows.
    for (rlim_t limit : {rlim_t(20), rlim_t(29000), rlim_t(30053)}) {
      SCOPED_TRACE(limit);
      std::ofstream(p, std::ios::binary) << "OLD";
      struct rlimit old;
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
      // Going over the limit raises SIGXFSZ, which by default kills the process. With the signal
      // ignored the write fails with an error instead, and the save can report it.
      auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit lim = old;
      // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
      // the soft one again afterwards.
      lim.rlim_cur = limit;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
      const bool saved = save(img, p.string(), 72);
      ::setrlimit(RLIMIT_FSIZE, &old);
      // Limit and handler are restored before the checks, so that test output written to a file is
      // not cut off by the small limit.
      std::signal(SIGXFSZ, oldHandler);
      EXPECT_FALSE(saved);
      EXPECT_EQ(fileBytes(p), (Bytes{'O', 'L', 'D'}));
      // Only old.bmp may remain, so a failed save must also clear away any partial file it made
      // beside the target.
      EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
    // With the limit lifted the same call succeeds, which shows that the failures above came from
    // the limit and not from the image or the path.
    ASSERT_TRUE(save(img, p.string(), 72));
    EXPECT_EQ(fs::file_size(p), save == Save(&saveBitmap) ? 30054u : 40054u);
    fs::remove_all(dir);
  }
}

TEST(BmpLoad, RowsArriveAsStoredAndAlphaAsSpecified) {
  TMTC img;
  fill3x2(img);
  const fs::path p24 = tempPath("r24.bmp"), p32 = tempPath("r32.bmp");
  ASSERT_TRUE(saveBitmap(img, p24.string(), 96));
  ASSERT_TRUE(saveBitmap32(img, p32.string(), 96));

  TMTC a;
  // Starts at a value no header gives, so the check proves that the load wrote it. 96 dpi is saved
  // as 3779 per metre and still reads back as 96.
  Integer dpi = -1;
  ASSERT_TRUE(loadBitmap(a, p24.string(), &dpi));
  EXPECT_EQ(dpi, 96);
  ASSERT_EQ(a.size(), (sSize{3, 2}));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Upside down, alpha 0 in a freshly sized image, colour bytes as saved.
      EXPECT_EQ(a.getColor(x, y), img.getColor(x, 1 - y) & 0x00FFFFFF) << x << "," << y;
    }

  TMTC b;
  ASSERT_TRUE(loadBitmap(b, p32.string(), nullptr));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.getColor(x, y), img.getColor(x, 1 - y));

  // A 24-bit load into an image of the same size keeps the alpha bytes it had.
  TMTC c;
  fill3x2(c);
  ASSERT_TRUE(loadBitmap(c, p24.string(), nullptr));
  // 0x80 is the alpha fill3x2 put at (0, 0). The colour there now comes from the file's first
  // stored row, so old alpha and new colour are mixed in one pixel.
  EXPECT_EQ(c.getColor(0, 0) >> 24, 0x80u);
  fs::remove(p24);
  fs::remove(p32);
}

TEST(BmpLoad, MemoryAndStreamForms) {
  // Pixel bytes 1, 2, 3, 4 read as a little-endian word give 0x04030201: blue 1, green 2, red 3,
  // alpha 4.
  Bytes f = bmpBytes(2, 1, 32);
  const Bytes px = {1, 2, 3, 4, 5, 6, 7, 8};
  f.insert(f.end(), px.begin(), px.end());
  TMTC img;
  ASSERT_TRUE(loadBitmap(img, f.data(), Cardinal(f.size()), nullptr));
  EXPECT_EQ(img.getColor(0, 0), 0x04030201u);
  EXPECT_EQ(img.getColor(1, 0), 0x08070605u);

  // The stream form starts at the current position and stops right after the data.
  std::string s = "xyz" + std::string(f.begin(), f.end()) + "tail";
  std::istringstream in(s);
  in.seekg(3);
  TMTC img2;
  ASSERT_TRUE(loadBitmap(img2, in, nullptr));
  EXPECT_EQ(img2.getColor(1, 0), 0x08070605u);
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "tail");
}

// Compression 3 (bit fields) is accepted when the colour count is 3, and the 12 mask bytes are
// then skipped to reach the pixels at byte 66. With a count of 0 the same compression is refused.
TEST(BmpLoad, BitFieldsOnlyWithThreeMasks) {
  Bytes f = bmpBytes(1, 1, 32, 3, 3);
  const Bytes masks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
  f.insert(f.end(), masks.begin(), masks.end());
  const Bytes px = {9, 8, 7, 6};
  f.insert(f.end(), px.begin(), px.end());
  TMTC img;
  ASSERT_TRUE(loadBitmap(img, f.data(), Cardinal(f.size()), nullptr));
  EXPECT_EQ(img.getColor(0, 0), 0x06070809u);  // masks ignored

  Bytes g = bmpBytes(1, 1, 32, 3, 0);
  g.insert(g.end(), px.begin(), px.end());
  EXPECT_FALSE(loadBitmap(img, g.data(), Cardinal(g.size()), nullptr));
}

TEST(BmpLoad, LargerHeaderReportsDpiButIsRefused) {
  Bytes f = bmpBytes(1, 1, 32, 0, 0, 124, 11811);
  // Brings the file to its full length, 84 more header bytes (124 - 40) and one 4-byte pixel, so
  // the refusal is due to the header size and not to missing data.
  f.resize(f.size() + 84 + 4);
  TMTC img;
  Integer dpi = -1;
  EXPECT_FALSE(loadBitmap(img, f.data(), Cardinal(f.size()), &dpi));
  // The resolution is handed out before the load is refused, so a caller may find dpi set even
  // when the result is false.
  EXPECT_EQ(dpi, 300);
}

TEST(BmpLoad, RefusesBadFiles) {
  struct Case {
    const char* what;
    Bytes file;
  };
  // The smallest useful 24-bit file: rows of 2 x 3 = 6 bytes padded to 8, two rows, 70 bytes in
  // all. It is loaded successfully at the end, so the refusals of its damaged copies come from the
  // damage.
  const Bytes good = [] {
    Bytes b = bmpBytes(2, 2, 24);
    b.resize(b.size() + 16);
    return b;
  }();
  // clang-format off
  std::vector<Case> cases = {
      {"empty", {}},
      {"wrong magic", [&] { Bytes b = good; b[0] = 'X'; return b; }()},
      {"8 bits", [&] { Bytes b = bmpBytes(2, 2, 8); b.resize(b.size() + 1024 + 8); return b; }()},
      {"RLE", [&] { Bytes b = bmpBytes(2, 2, 24, 1); b.resize(b.size() + 16); return b; }()},
      {"zero width", [&] { Bytes b = bmpBytes(0, 2, 24); b.resize(b.size() + 16); return b; }()},
      {"top-down", [&] { Bytes b = bmpBytes(2, -2, 24); b.resize(b.size() + 16); return b; }()},
      {"negative width", [&] { Bytes b = bmpBytes(-2, 2, 32); b.resize(b.size() + 16); return b; }()},
      {"huge", [&] { Bytes b = bmpBytes(0x7FFFFFFF, 0x7FFFFFFF, 32); b.resize(b.size() + 16); return b; }()},
      {"more rows than data", [&] { Bytes b = bmpBytes(1000, 1000, 32); b.resize(b.size() + 16); return b; }()},
  };
  // clang-format on
  // Every truncation of a good file.
  for (std::size_t n = 0; n < good.size(); ++n)
    cases.push_back({"truncated", Bytes(good.begin(), good.begin() + n)});
  for (const Case& c : cases) {
    TMTC img;
    EXPECT_FALSE(loadBitmap(img, c.file.data(), Cardinal(c.file.size()), nullptr))
        << c.what << " (" << c.file.size() << " bytes)";
    // A refused load may leave the image resized, so only sane bounds are checked: no negative
    // side and at most the 2 x 2 pixels of the good file.
    EXPECT_GE(img.Width(), 0);
    EXPECT_GE(img.Height(), 0);
    // Nothing big was allocated for a file that cannot hold its rows.
    EXPECT_LE(std::int64_t(img.Width()) * img.Height(), 4) << c.what;
  }
  TMTC img;
  EXPECT_TRUE(loadBitmap(img, good.data(), Cardinal(good.size()), nullptr));
  // A missing file gives false on loading, whereas saving to a path that cannot be created throws.
  EXPECT_FALSE(loadBitmap(img, tempPath("missing.bmp").string(), nullptr));
}

// Reading rounds to nearest, which undoes the truncation on saving: 2834 x 0.0254 = 71.98 and 2835
// x 0.0254 = 72.01 both give 72.
TEST(BmpLoad, HeaderDpi) {
  const std::pair<Integer, Integer> cases[] = {
      {2834, 72}, {2835, 72}, {3779, 96}, {11811, 300}, {0, 0}};
  for (auto [ppm, dpi] : cases) {
    BITMAPINFOHEADER h;
    h.biXPelsPerMeter = ppm;
    for (Cardinal size : {40u, 108u, 124u}) {
      h.biSize = size;
      EXPECT_EQ(getBitmapHeaderDpi(h), dpi) << ppm << " " << size;
    }
    // The 12-byte core header has no resolution fields, so the answer is 0 whatever the field
    // holds.
    h.biSize = 12;
    EXPECT_EQ(getBitmapHeaderDpi(h), 0);
  }
}

TEST(BmpMemory, MakeBMP24MatchesTheFileRows) {
  TMTC img;
  fill3x2(img);
  BITMAPINFOHEADER info;
  // A bogus non-null start value: makeBMP24 has to replace the pointer without reading or freeing
  // what it held.
  PByte ptr = reinterpret_cast<PByte>(1);
  ASSERT_TRUE(makeBMP24(img, 72, info, ptr));
  ASSERT_NE(ptr, nullptr);
  EXPECT_EQ(info.biBitCount, 24);
  EXPECT_EQ(info.biSizeImage, 24u);
  const fs::path p = tempPath("m24.bmp");
  ASSERT_TRUE(saveBitmap(img, p.string(), 72));
  const Bytes file = fileBytes(p);
  EXPECT_EQ(Bytes(ptr, ptr + 24), Bytes(file.begin() + 54, file.end()));
  // The info header must equal the 40 bytes that follow the 14-byte file header, so both routes
  // have to fill in every field alike.
  EXPECT_EQ(std::memcmp(&info, file.data() + 14, 40), 0);
  // The buffer belongs to the caller and is released with free, not delete.
  std::free(ptr);
  fs::remove(p);
}

TEST(BmpMemory, MakeBMP32ClipsTheBox) {
  TMTC img;
  fill3x2(img);
  BITMAPINFOHEADER info;
  PByte ptr = nullptr;
  // Left, top, width and height. The box covers x 1 to 5 and y -1 to 3; cut to the 3 x 2 image
  // that leaves x 1 to 2 and y 0 to 1, written back as {1, 0, 2, 2}.
  sBox box{1, -1, 5, 5};
  ASSERT_TRUE(makeBMP32(img, 72, &box, info, ptr));
  EXPECT_EQ(box, (sBox{1, 0, 2, 2}));
  EXPECT_EQ(info.biWidth, 2);
  EXPECT_EQ(info.biHeight, 2);
  EXPECT_EQ(info.biSizeImage, 16u);
  Cardinal w[4];
  std::memcpy(w, ptr, 16);
  EXPECT_EQ(w[0], img.getColor(1, 1));  // bottom row first
  EXPECT_EQ(w[1], img.getColor(2, 1));
  EXPECT_EQ(w[2], img.getColor(1, 0));
  EXPECT_EQ(w[3], img.getColor(2, 0));
  std::free(ptr);

  // Any recognisable address will do, as it is only compared. A box wholly outside the image must
  // give false and leave the caller's pointer alone.
  PByte untouched = reinterpret_cast<PByte>(&box);
  sBox outside{10, 10, 2, 2};
  EXPECT_FALSE(makeBMP32(img, 72, &outside, info, untouched));
  EXPECT_EQ(untouched, reinterpret_cast<PByte>(&box));
}

// ---- Image resources ----

constexpr unsigned char kPngRgba[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x1a, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xe0, 0x12, 0x91, 0x6b, 0xd0, 0x30, 0xb2, 0xf9, 0xcf, 0xe0, 0x16, 0x10,
    0xc5, 0xc0, 0xc8, 0xc4, 0xcc, 0x02, 0x00, 0x22, 0x38, 0x03, 0x4c, 0xb4, 0x23, 0xf0,
    0x83, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
constexpr unsigned char kPngRgb[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x16,
    0xe3, 0x21, 0x70, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x38,
    0x91, 0x62, 0xc4, 0xc0, 0xca, 0xc6, 0x0e, 0x00, 0x08, 0xf4, 0x01, 0x71, 0x45, 0x02, 0x0b,
    0xbb, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(ImageResource, PngKeepsStraightAlphaOnlyWhenTranslucent) {
  registerResource("TEST_RGBA", kPngRgba, sizeof kPngRgba);
  registerResource("TEST_RGB", kPngRgb, sizeof kPngRgb);
  TMTC img;
  ASSERT_TRUE(loadFromResource(img, "TEST_RGBA", TImageType::itPNG));
  ASSERT_EQ(img.size(), (sSize{2, 2}));
  // Premultiplied by alpha 0x80, the red 0x0A would have come out as 0x05. The pixel at (0, 1)
  // keeps its colour even with alpha 0.
  EXPECT_EQ(img.getColor(0, 0), 0x800A141Eu);  // not premultiplied
  EXPECT_EQ(img.getColor(1, 0), 0xFF28323Cu);
  EXPECT_EQ(img.getColor(0, 1), 0x0046505Au);
  EXPECT_EQ(img.getColor(1, 1), 0x04010203u);

  ASSERT_TRUE(loadFromResource(img, "TEST_RGB", TImageType::itPNG));
  ASSERT_EQ(img.size(), (sSize{1, 2}));
  EXPECT_EQ(img.getColor(0, 0), 0x00C86432u);  // no alpha channel: alpha 0, not forced to 255
  EXPECT_EQ(img.getColor(0, 1), 0x00050607u);
  unregisterResource("TEST_RGBA");
  unregisterResource("TEST_RGB");
}

// Unlike loadBitmap, which would put the first stored row at y = 0, the resource route flips the
// rows, so the last stored row ends up on top.
TEST(ImageResource, BitmapResourceStandsUpright) {
  Bytes f = bmpBytes(1, 2, 32);
  const Bytes px = {1, 2, 3, 4, 5, 6, 7, 8};  // bottom row, then top row
  f.insert(f.end(), px.begin(), px.end());
  registerResource("TEST_BMP", f.data(), f.size());
  TMTC img;
  ASSERT_TRUE(loadFromResource(img, "TEST_BMP", TImageType::itBitmap));
  EXPECT_EQ(img.getColor(0, 0), 0x08070605u);
  EXPECT_EQ(img.getColor(0, 1), 0x04030201u);
  unregisterResource("TEST_BMP");
}

// Pictures past the size caps are refused from their headers (a 74-byte PNG and a 678-byte
// JPEG claiming 23170 x 23170 cost gigabytes and seconds when decoded); the caps themselves
// load. A JPEG whose data ends early is refused, not padded with grey.
TEST(ImageResource, OversizedAndTruncatedPicturesAreRefused) {
  struct Case {
    const char* file;
    TImageType kind;
    bool loads;
    sSize size;
  };
  // clang-format off
  const Case cases[] = {
      {"resource_8192x1.png", TImageType::itPNG, true, {8192, 1}},
      {"resource_8193x1.png", TImageType::itPNG, false, {}},
      {"resource_bomb.png", TImageType::itPNG, false, {}},
      {"resource_16x16.jpg", TImageType::itJPEG, true, {16, 16}},
      {"resource_bomb.jpg", TImageType::itJPEG, false, {}},
      {"resource_truncated.jpg", TImageType::itJPEG, false, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes data = fileBytes(fs::path(VG_TEST_DATA_DIR) / c.file);
    // Without this check, an empty read could make the refusal cases pass for the wrong reason.
    ASSERT_FALSE(data.empty());
    registerResource("TEST_SIZE", data.data(), data.size());
    // The 2 x 2 start size differs from every loadable case, so it shows whether a refused picture
    // touched the image.
    TMTC img(2, 2);
    if (c.loads) {
      ASSERT_TRUE(loadFromResource(img, "TEST_SIZE", c.kind));
      EXPECT_EQ(img.size(), c.size);
    } else {
      EXPECT_THROW(loadFromResource(img, "TEST_SIZE", c.kind), std::runtime_error);
      EXPECT_EQ(img.size(), (sSize{2, 2}));
    }
    unregisterResource("TEST_SIZE");
  }
}

// An unknown name or kind gives false, while data that cannot be decoded throws. Callers therefore
// have to handle both outcomes.
TEST(ImageResource, MissingNamesAndUnknownKindsLeaveTheImage) {
  registerResource("TEST_RGB", kPngRgb, sizeof kPngRgb);
  TMTC img(3, 3);
  img.fillAll(0x12345678);
  EXPECT_FALSE(loadFromResource(img, "NO_SUCH_RESOURCE", TImageType::itPNG));
  EXPECT_FALSE(loadFromResource(img, "TEST_RGB", TImageType::itUnknown));
  EXPECT_EQ(img.size(), (sSize{3, 3}));
  EXPECT_EQ(img.getColor(2, 2), 0x12345678u);
  // Present but not decodable as the given kind: the decoder's error reaches the caller.
  EXPECT_THROW(loadFromResource(img, "TEST_RGB", TImageType::itJPEG), std::runtime_error);
  // loadBitmap answers false for a wrong magic, but through the resource route the same failure
  // becomes an exception.
  EXPECT_THROW(loadFromResource(img, "TEST_RGB", TImageType::itBitmap), std::runtime_error);
  static const unsigned char junk[] = {0x89, 'P', 'N', 'G', 0, 0};
  registerResource("TEST_JUNK", junk, sizeof junk);
  EXPECT_THROW(loadFromResource(img, "TEST_JUNK", TImageType::itPNG), std::runtime_error);
  unregisterResource("TEST_RGB");
  unregisterResource("TEST_JUNK");
}

}  // namespace
}  // namespace vg
