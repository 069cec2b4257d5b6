// The open dialog's preview panel: from a selected file to its 126 x 126 picture. A native
// document and a PSD show their stored thumbnails (goal: under 4 ms, a quarter of a 16 ms
// frame); a 2000 x 1000 PNG and a 5472 x 3648 JPEG are read whole and shrunk (goal: at most
// 1.25 x the time libpng and libjpeg take to decode the same files alone, timed beside them).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <QApplication>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document/paper.h"
#include "core/resample.h"
#include "files/imageFile.h"
#include "files/paperFile.h"
#include "files/psdFile.h"
#include "layers/layerData.h"
#include "ui/previewFileDialog.h"

namespace {

using namespace vg;

// Does nothing once an application exists, so every benchmark may call it. The platform variable
// has to be set before QApplication is built, because the constructor picks the platform plugin.
void ensurePreviewApp() {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication holds on to argc and argv for its whole life, so they are static rather than
    // locals of this call.
    static int argc = 1;
    static char arg0[] = "filePreview_bench";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
  }
}

// A picture with smooth gradients under light noise (so that neither codec has it easy).
QImage benchPicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  // A fixed nonzero seed gives the same noise on every run; a zero state would stay zero through
  // the shifts and xors below.
  std::uint32_t s = 2463534242u;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      const int n = int(s & 15);
      // The noise of 0 to 15 can carry a channel past 255, and the mask wraps it: at x = 1999 of
      // 2000 the ramp gives 254, and with noise 15 the red becomes 269 & 255 = 13.
      row[x] = qRgb((x * 255 / w + n) & 255, (y * 255 / h + n) & 255, ((x + y) / 16 + n) & 255);
    }
  }
  return img;
}

// The files, written once into a folder of their own.
struct PreviewFiles {
  // The folder name is fixed, so files left by an interrupted run are overwritten. The document
  // and the PSD are saved from the same paper.
  PreviewFiles() {
    folder = (std::filesystem::temp_directory_path() / "vg-filePreview-bench").string();
    std::filesystem::create_directories(folder);
    png = folder + "/wide.png";
    jpeg = folder + "/photo.jpg";
    kxi = folder + "/document.kxi";
    psd = folder + "/document.psd";
    benchPicture(2000, 1000).save(QString::fromStdString(png), "PNG");
    benchPicture(5472, 3648).save(QString::fromStdString(jpeg), "JPG", 90);
    TPaper paper(nullptr, 64, 64, nullptr, 0);
    paper.eventEditCreate("bench", paper.FlowImage(), 3000, 2000, 72, false, false);
    const QImage content = benchPicture(3000, 2000);
    CBlockVMTC& layer = *paper.getLayer(0)->Image();
    for (Integer by = 0; by < layer.repSize.y; ++by)
      for (Integer bx = 0; bx < layer.repSize.x; ++bx) {
        psBlockPack p = layer.seekBlockBP(bx, by, true);
        auto* px = static_cast<std::uint32_t*>(p->vAddr);
        // Blocks are 32 pixels square and 3000 x 2000 is not a whole number of them, so a block
        // reaching past the picture repeats its edge: column 3004 takes the colour of column 2999.
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x)
            px[y * 32 + x] =
                content.pixel(std::min(bx * 32 + x, 2999), std::min(by * 32 + y, 1999));
      }
    paper.UpdateVRAM(true);
    // The two writers report differently: savePSD succeeds with 0. When the document fails, the
    // PSD is not attempted.
    ok = savePaperFile(kxi, paper, kPaperFlagLayers | kPaperFlagThumbnail) &&
         savePSD(psd, paper) == 0;
  }
  // Runs at program exit, since the object is a function static. The error_code overload keeps a
  // failed removal from throwing out of the destructor.
  ~PreviewFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder, png, jpeg, kxi, psd;
  bool ok = false;
};

// The first call writes all the files and later calls reuse them.
PreviewFiles& files() {
  static PreviewFiles f;
  return f;
}

// One dialog serves all iterations, and its construction stays outside the timed loop.
void selectionToPicture(benchmark::State& state, const std::string& path) {
  ensurePreviewApp();
  if (!files().ok) {
    state.SkipWithError("the bench files could not be written");
    return;
  }
  CPrevOpenDialog dialog(nullptr);
  const QString name = QString::fromStdString(path);
  for (auto _ : state) {
    dialog.DoSelectionChange(name);
    // Reads the middle pixel of the 126 x 126 picture so that the result is used.
    benchmark::DoNotOptimize(dialog.previewImage().getColor(63, 63));
  }
  // Checked after the loop so that it costs no measured time; without it, a selection that yields
  // no picture would pass as a result.
  if (!dialog.previewEnabled()) state.SkipWithError("no preview");
}

void BM_PreviewDocumentThumbnail(benchmark::State& state) {
  // Needed although selectionToPicture makes the same call: the argument files() is evaluated
  // first, and it may write the pictures through Qt.
  ensurePreviewApp();
  selectionToPicture(state, files().kxi);
}
BENCHMARK(BM_PreviewDocumentThumbnail)->Unit(benchmark::kMillisecond);

void BM_PreviewPsdThumbnail(benchmark::State& state) {
  ensurePreviewApp();
  selectionToPicture(state, files().psd);
}
BENCHMARK(BM_PreviewPsdThumbnail)->Unit(benchmark::kMillisecond);

void BM_PreviewPng2000x1000(benchmark::State& state) {
  ensurePreviewApp();
  selectionToPicture(state, files().png);
}
BENCHMARK(BM_PreviewPng2000x1000)->Unit(benchmark::kMillisecond);

void BM_LibpngDecode2000x1000(benchmark::State& state) {
  ensurePreviewApp();
  const std::string path = files().png;
  std::vector<png_byte> pixels;
  for (auto _ : state) {
    // The simplified libpng interface wants a zeroed structure with its version set before the
    // read begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
      state.SkipWithError("libpng");
      return;
    }
    // The format is chosen between begin and finish because PNG_IMAGE_SIZE depends on it: 2000 x
    // 1000 x 4 = 8,000,000 bytes here. The row stride of 0 below means tightly packed rows.
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LibpngDecode2000x1000)->Unit(benchmark::kMillisecond);

void BM_PreviewJpeg5472x3648(benchmark::State& state) {
  ensurePreviewApp();
  selectionToPicture(state, files().jpeg);
}
BENCHMARK(BM_PreviewJpeg5472x3648)->Unit(benchmark::kMillisecond);

void BM_LibjpegDecode5472x3648(benchmark::State& state) {
  ensurePreviewApp();
  const std::string path = files().jpeg;
  std::vector<JSAMPLE> pixels;
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
      state.SkipWithError("no file");
      return;
    }
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error handler is installed before jpeg_create_decompress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output size and component count are settled by jpeg_start_decompress, so the stride is
    // taken after it: 5472 x 3 = 16,416 bytes for an RGB row.
    const std::size_t stride = std::size_t(cinfo.output_width) * cinfo.output_components;
    pixels.resize(stride * cinfo.output_height);
    // jpeg_read_scanlines advances output_scanline itself, which both moves the row pointer and
    // ends the loop. All rows must be read before jpeg_finish_decompress.
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LibjpegDecode5472x3648)->Unit(benchmark::kMillisecond);

}  // namespace

// Where the JPEG preview's time goes: the picture reader alone, and the shrink alone.
namespace {

void BM_JpegLoadImageFile(benchmark::State& state) {
  ensurePreviewApp();
  for (auto _ : state) {
    auto img = vg::loadImageFile(files().jpeg, nullptr);
    benchmark::DoNotOptimize(img.get());
  }
}
BENCHMARK(BM_JpegLoadImageFile)->Unit(benchmark::kMillisecond);

// The picture is loaded once before the loop and one destination is overwritten each round, so the
// time is that of the scaling alone.
void BM_JpegShrinkToPreview(benchmark::State& state) {
  ensurePreviewApp();
  auto img = vg::loadImageFile(files().jpeg, nullptr);
  vg::TMTC dst(126, 126);
  for (auto _ : state) {
    vg::scaleImageToTMTC(&dst, img.get(), true, 0);
    benchmark::DoNotOptimize(dst.getColor(3, 3));
  }
}
BENCHMARK(BM_JpegShrinkToPreview)->Unit(benchmark::kMillisecond);
}  // namespace
