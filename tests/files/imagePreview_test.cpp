// The preview reader that shrinks JPEG and PNG rows while they are decoded must give the same
// pixels as reading the whole picture and fitting it afterwards.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/resample.h"
#include "files/imageFile.h"

namespace vg {
namespace {

namespace fs = std::filesystem;

// Pseudo-random pictures are encoded in memory, written to a temporary folder, and read back
// twice: once by the preview reader straight into a box, once by the whole-image reader followed
// by the fit. The fixture's expectSamePreview compares both boxes pixel by pixel and counts the
// pictures the preview reader accepted. A second test feeds it interlaced, shortened, empty and
// absent files and looks at the result code alone. The generator keeps one state word that each
// call advances, so a fixed seed gives the same pictures on every run; the seed must not be zero,
// as the shifts and xors would then give zero forever.
struct SPreviewRandom {
  std::uint32_t s;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Gives 0 to n - 1 by remainder, so n must be above zero.
  Integer below(Integer n) { return Integer(next() % std::uint32_t(n)); }
};

// libpng calls this for each piece of output; the io pointer set beside it must be a byte vector
// that outlives the write struct.
void previewPngSink(png_structp png, png_bytep p, png_size_t n) {
  auto* v = static_cast<std::vector<Byte>*>(png_get_io_ptr(png));
  v->insert(v->end(), p, p + n);
}

// A PNG of random samples in the given colour type (8 or 16 bits), optionally interlaced.
std::vector<Byte> randomPng(SPreviewRandom& rnd, Integer w, Integer h, int colorType, int depth,
                            bool interlace) {
  std::vector<Byte> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, previewPngSink, nullptr);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colorType,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, 0, 0);
  int channels = 1;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    // Sixteen entries match the samples drawn below 16 further down, so no row can name a colour
    // outside the palette.
    std::vector<png_color> pal(16);
    for (auto& c : pal) c = {Byte(rnd.next()), Byte(rnd.next()), Byte(rnd.next())};
    png_set_PLTE(png, info, pal.data(), int(pal.size()));
    // Only entry 1 is partly transparent (40). Entries 3 to 15 have no alpha here, and PNG treats
    // those as opaque.
    const Byte trns[3] = {255, 40, 255};
    png_set_tRNS(png, info, trns, 3, nullptr);
  } else {
    channels = colorType == PNG_COLOR_TYPE_RGB          ? 3
               : colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
               : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                        : 1;
  }
  png_write_info(png, info);
  // Bytes in a row: 126 pixels of 16-bit RGB take 126 * 3 * 2 = 756. The division needs a depth of
  // 8 or 16, as a smaller one would give 0.
  const std::size_t stride = std::size_t(w) * channels * (depth / 8);
  std::vector<Byte> rows(stride * std::size_t(h));
  for (auto& b : rows)
    b = colorType == PNG_COLOR_TYPE_PALETTE ? Byte(rnd.below(16)) : Byte(rnd.next());
  // Adam7 needs seven passes and a plain picture one. The full set of rows is handed over in each
  // pass, and libpng picks the pixels belonging to it.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (Integer y = 0; y < h; ++y) png_write_row(png, rows.data() + std::size_t(y) * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A JPEG (written by libjpeg through the program's encoder) of smooth random colours.
std::vector<Byte> randomJpeg(SPreviewRandom& rnd, Integer w, Integer h, bool grey,
                             bool progressive) {
  TMTC img(w, h);
  const Integer bx = rnd.below(256), by = rnd.below(256);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      *img.seekPixel(x, y) = sBGRA{Byte(bx + x), Byte(by + y), Byte(x * y + rnd.below(40)), 255};
  BITMAPINFOHEADER bi{};
  bi.biSize = 40;
  bi.biWidth = w;
  // A negative height marks the rows as top-down, which fits a pointer to the pixel at 0, 0.
  bi.biHeight = -h;
  bi.biPlanes = 1;
  bi.biBitCount = 32;
  SJpegSaveOptions opt;
  opt.grayscale = grey ? 1 : 0;
  opt.progressive = progressive ? 1 : 0;
  std::vector<Byte> out;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(encodeJpegData(&bi, reinterpret_cast<const Byte*>(img.seekPixel(0, 0)), opt, out),
            kImgOk);
  return out;
}

class ImagePreview : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("vg_image_preview_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string write(const std::string& name, const std::vector<Byte>& bytes) {
    const std::string p = (dir / name).string();
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the path is returned. Opening truncates, which lets the loop below reuse one name for
    // pictures of different lengths.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
  }

  // The streamed preview against the whole picture read and fitted afterwards; counts the
  // pictures that were streamed.
  void expectSamePreview(const std::string& path, sSize box, const std::string& what) {
    SCOPED_TRACE(what);
    TMTC streamed(box.x, box.y), whole(box.x, box.y);
    sSize size{-1, -1};
    const Byte r = loadImagePreviewFile(path, streamed, 0xFF102030u, size);
    const std::unique_ptr<TMTC> img = loadImageFile(path, nullptr);
    // Leaving before the count is raised makes a refused picture show up in the caller's total.
    if (r == kImgUnsupported) return;  // the caller reads it whole
    ++streamedCount;
    // A failed fit still means that the picture was decoded, so both codes require the whole
    // reader to deliver an image; any other code requires it to deliver none.
    ASSERT_EQ(r == kImgOk || r == kImgScaleFailed, img != nullptr) << int(r);
    if (img == nullptr) return;
    EXPECT_EQ(size.x, img->Width());
    EXPECT_EQ(size.y, img->Height());
    ASSERT_EQ(r == kImgOk, scaleImageToTMTC(&whole, img.get(), true, 0xFF102030u));
    for (Integer y = 0; y < box.y; ++y)
      for (Integer x = 0; x < box.x; ++x)
        ASSERT_EQ(streamed.getColor(x, y), whole.getColor(x, y)) << x << "," << y;
  }
  fs::path dir;
  int streamedCount = 0;
};

TEST_F(ImagePreview, StreamedRowsGiveTheWholePicturesFit) {
  SPreviewRandom rnd{0x9E3779B9u};
  const sSize boxes[] = {{126, 126}, {40, 30}, {7, 90}};
  const int pngTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_PALETTE,
                          PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB_ALPHA};
  for (int k = 0; k < 40; ++k) {
    // Sides from 1 up to several times the box, some exactly its size.
    const Integer w = k % 9 == 0 ? 126 : 1 + rnd.below(k % 3 == 0 ? 700 : 200);
    const Integer h = k % 11 == 0 ? 126 : 1 + rnd.below(k % 4 == 0 ? 700 : 200);
    const sSize box = boxes[k % 3];
    const int type = pngTypes[k % 5];
    // Depth 16 falls on k = 0, 14, 21, 28 and 35. At k = 7 the type is a palette, which stays at 8
    // bits.
    const int depth = type != PNG_COLOR_TYPE_PALETTE && k % 7 == 0 ? 16 : 8;
    const std::string tag = std::to_string(k) + ": " + std::to_string(w) + " x " +
                            std::to_string(h) + " in " + std::to_string(box.x) + " x " +
                            std::to_string(box.y);
    expectSamePreview(write("p.png", randomPng(rnd, w, h, type, depth, false)), box,
                      "png type " + std::to_string(type) + " " + tag);
    expectSamePreview(write("j.jpg", randomJpeg(rnd, w, h, k % 5 == 1, k % 6 == 2)), box,
                      "jpeg " + tag);
  }
  // Forty rounds of one PNG and one JPEG: none may be refused, including the 16-bit, palette, grey
  // and progressive ones.
  EXPECT_EQ(streamedCount, 80);
}

TEST_F(ImagePreview, InterlacedDamagedAndOtherFilesAreLeftToTheWholeReader) {
  SPreviewRandom rnd{12345u};
  TMTC box(126, 126);
  sSize size{};
  EXPECT_EQ(
      loadImagePreviewFile(write("i.png", randomPng(rnd, 300, 200, PNG_COLOR_TYPE_RGB, 8, true)),
                           box, 0, size),
      kImgUnsupported);
  std::vector<Byte> shortJpeg = randomJpeg(rnd, 300, 200, false, false);
  shortJpeg.resize(shortJpeg.size() / 2);
  // Half a file is of a kind the reader handles, so the answer is a read failure and not the
  // unsupported code given for interlacing.
  EXPECT_EQ(loadImagePreviewFile(write("s.jpg", shortJpeg), box, 0, size), kImgReadFailed);
  std::vector<Byte> shortPng = randomPng(rnd, 300, 200, PNG_COLOR_TYPE_RGB, 8, false);
  shortPng.resize(shortPng.size() / 2);
  EXPECT_EQ(loadImagePreviewFile(write("s.png", shortPng), box, 0, size), kImgReadFailed);
  EXPECT_EQ(loadImagePreviewFile(write("a.bmp", {}), box, 0, size), kImgUnsupported);
  // Just success is ruled out here; which failure code an absent file gives is left open.
  EXPECT_NE(loadImagePreviewFile((dir / "missing.png").string(), box, 0, size), kImgOk);
}

}  // namespace
}  // namespace vg
