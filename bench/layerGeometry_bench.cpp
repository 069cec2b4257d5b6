// Whole-layer geometry and set merging, one thread: the alpha-weighted free turn of a 4096 x 4096
// layer (half of its blocks committed with random pixels of mixed alpha, half uniform
// transparent) by 33 degrees, its alpha-weighted rescale to half and to twice the size, the later
// resolution change of a list of ten 2048 x 2048 layers to half the paper, and the merge of a
// layer set of 20 such 4096 x 4096 members in three nested pass-through levels.
//
// Yardsticks when installed: OpenCV's warpAffine (INTER_LINEAR, 8UC4) into the same output size
// as the turn, its resize (INTER_AREA for the reductions, INTER_LINEAR for the enlargement), and
// pixman's OVER per layer-pixel for the set merge. Mpix/s counts output pixels for the turn and
// the enlargement, source pixels for the reductions and layer-pixels (members x pixels) for the
// merge.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "layers/layerData.h"
#include "layers/layerGeometry.h"
#include "layers/layerListGeometry.h"
#include "layers/layerMngr.h"
#include "../tests/support/rng.h"

#if defined(VG_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#if defined(VG_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr Integer kSize = 4096;
constexpr Integer kListSize = 2048;
constexpr Integer kListLayers = 10;
constexpr Integer kMembers = 20;
constexpr Single kAngle = 33.0f;

Cardinal pixelAt(test::Rng& rng) {
  const uint32_t r = rng();
  const uint32_t k = r >> 29;
  const Cardinal a = k < 3 ? 255 : (k < 5 ? 0 : (r >> 8) & 0xFF);
  return (a << 24) | (rng() & 0x00FFFFFFu);
}

// Half of the blocks committed with random pixels, the rest uniform transparent.
void fillHalf(CLayerData* ld, uint32_t seed) {
  CBlockVMTC* img = ld->Image();
  test::Rng rng{0x9E3779B9u * (seed + 1)};
  for (Integer by = 0; by < img->repSize.y; ++by)
    for (Integer bx = 0; bx < img->repSize.x; ++bx) {
      if ((bx + by + seed) % 2 != 0) continue;
      psBlockPack p = img->seekBlockBP(bx, by, true);
      auto* px = static_cast<Cardinal*>(p->vAddr);
      for (Integer j = 0; j < p->size.x * p->size.y; ++j) px[j] = pixelAt(rng);
    }
  ld->updateMipmapCaches(false);
}

std::unique_ptr<CLayerData> halfLayer(Integer size, uint32_t seed) {
  auto ld = std::make_unique<CLayerData>(0, false);
  ld->createLayer(size, size, 64, LM_STD, ltRaster);
  ld->setViewSize({size, size});
  fillHalf(ld.get(), seed);
  return ld;
}

CLayerData& source() {
  static const std::unique_ptr<CLayerData> ld = halfLayer(kSize, 1);
  return *ld;
}

void rate(benchmark::State& state, double pixels) {
  state.counters["Mpix/s"] =
      benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

sSize turnedSize() {
  static const sSize s = [] {
    auto N = rotateLayer2({kSize, kSize}, &source(), kAngle);
    return N->Image()->imageSize;
  }();
  return s;
}

void BM_RotateLayer2_33(benchmark::State& state) {
  for (auto _ : state) {
    auto N = rotateLayer2({kSize, kSize}, &source(), kAngle);
    benchmark::DoNotOptimize(N.get());
  }
  const sSize s = turnedSize();
  rate(state, double(s.x) * s.y);
}

void BM_ZoomLayer2_Half(benchmark::State& state) {
  for (auto _ : state) {
    auto N = zoomLayer2({kSize, kSize}, &source(), kSize / 2, kSize / 2);
    benchmark::DoNotOptimize(N.get());
  }
  rate(state, double(kSize) * kSize);
}

void BM_ZoomLayer2_Twice(benchmark::State& state) {
  for (auto _ : state) {
    auto N = zoomLayer2({kSize, kSize}, &source(), kSize * 2, kSize * 2);
    benchmark::DoNotOptimize(N.get());
  }
  rate(state, 4.0 * double(kSize) * kSize);
}

CLayerMngr& resolutionList() {
  static const std::unique_ptr<CLayerMngr> list = [] {
    auto l = std::make_unique<CLayerMngr>(100, 64);
    l->setPaperSize(kListSize, kListSize);
    for (Integer i = 0; i < kListLayers; ++i) {
      auto ld = halfLayer(kListSize, 10 + uint32_t(i));
      l->insertAt(i, std::move(ld));
    }
    l->renumberIndex();
    return l;
  }();
  return *list;
}

void BM_MakeResolutionLayersHQ2_Half(benchmark::State& state) {
  CLayerMngr& l = resolutionList();
  for (auto _ : state) {
    auto out = makeResolutionLayersHQ2(&l, {kListSize / 2, kListSize / 2}, 1, 0);
    benchmark::DoNotOptimize(out.get());
  }
  rate(state, double(kListLayers) * kListSize * kListSize);
}

// A set of 20 members: five in the outer set, then five more in each of three pass-through
// sets nested one in the other (opacities 200, 180, 160).
struct SetList {
  CLayerMngr list{100, 64};
  Integer end = -1;
  SetList() {
    list.setPaperSize(kSize, kSize);
    list.SetLayerParamTable(0xC0000);
    std::vector<CLayerData*> open;
    auto at = [&] {
      list.renumberIndex();
      return open.back()->getIndex();
    };
    end = list.InsertLayerSet(0, LM_STD, "set", 255, true);
    open.push_back(list.getLayer(end));
    const TLayerMode modes[] = {LM_STD, LM_MUL, LM_SCR, LM_OVLY, LM_ADD};
    Integer made = 0;
    for (Byte op : {Byte(0), Byte(200), Byte(180), Byte(160)}) {
      if (op != 0) {
        const Integer e = list.InsertLayerSet(at(), LM_PASSTHROUGH, "pass", 255, true);
        list.getLayer(e)->setOpacity(op);
        open.push_back(list.getLayer(e));
      }
      for (int k = 0; k < 5; ++k, ++made) {
        const Integer i = list.insertLayer(at(), kSize, kSize, modes[made % 5], false, 220, true);
        fillHalf(list.getLayer(i), 100 + uint32_t(made));
      }
    }
    list.renumberIndex();
    end = open.front()->getIndex();
  }
};

SetList& setList() {
  static SetList s;
  return s;
}

void BM_GetMergedLayerSet_20_ThreePassThroughLevels(benchmark::State& state) {
  SetList& s = setList();
  for (auto _ : state) {
    auto N = s.list.getMergedLayerSet(s.end, 0xC0000);
    benchmark::DoNotOptimize(N.get());
  }
  rate(state, double(kMembers) * kSize * kSize);
}

BENCHMARK(BM_RotateLayer2_33)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZoomLayer2_Half)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZoomLayer2_Twice)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MakeResolutionLayersHQ2_Half)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GetMergedLayerSet_20_ThreePassThroughLevels)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

#if defined(VG_HAVE_OPENCV)
// The source layer as a flat 8UC4 picture (B, G, R, A bytes, straight colour).
const cv::Mat& flatSource() {
  static const cv::Mat m = [] {
    cv::Mat t(kSize, kSize, CV_8UC4);
    const CBlockVMTC* img = source().Image();
    for (Integer y = 0; y < kSize; ++y) {
      auto* row = t.ptr<Cardinal>(y);
      for (Integer x = 0; x < kSize; ++x) row[x] = img->getColor(x, y);
    }
    return t;
  }();
  return m;
}

void BM_OpenCV_WarpAffine_33(benchmark::State& state) {
  const cv::Mat& src = flatSource();
  const sSize s = turnedSize();
  cv::Mat rot = cv::getRotationMatrix2D(cv::Point2f(kSize / 2.0f, kSize / 2.0f), -kAngle, 1.0);
  rot.at<double>(0, 2) += (s.x - kSize) / 2.0;
  rot.at<double>(1, 2) += (s.y - kSize) / 2.0;
  cv::setNumThreads(0);
  for (auto _ : state) {
    cv::Mat dst;
    cv::warpAffine(src, dst, rot, cv::Size(s.x, s.y), cv::INTER_LINEAR);
    benchmark::DoNotOptimize(dst.data);
  }
  rate(state, double(s.x) * s.y);
}

void BM_OpenCV_Resize_Half_Area(benchmark::State& state) {
  const cv::Mat& src = flatSource();
  cv::setNumThreads(0);
  for (auto _ : state) {
    cv::Mat dst;
    cv::resize(src, dst, cv::Size(kSize / 2, kSize / 2), 0, 0, cv::INTER_AREA);
    benchmark::DoNotOptimize(dst.data);
  }
  rate(state, double(kSize) * kSize);
}

void BM_OpenCV_Resize_Twice_Linear(benchmark::State& state) {
  const cv::Mat& src = flatSource();
  cv::setNumThreads(0);
  for (auto _ : state) {
    cv::Mat dst;
    cv::resize(src, dst, cv::Size(kSize * 2, kSize * 2), 0, 0, cv::INTER_LINEAR);
    benchmark::DoNotOptimize(dst.data);
  }
  rate(state, 4.0 * double(kSize) * kSize);
}

void BM_OpenCV_Resize_TenLayersHalf_Area(benchmark::State& state) {
  std::vector<cv::Mat> layers;
  for (Integer i = 0; i < kListLayers; ++i) {
    cv::Mat t(kListSize, kListSize, CV_8UC4);
    const CBlockVMTC* img = resolutionList().getLayer(i)->Image();
    for (Integer y = 0; y < kListSize; ++y) {
      auto* row = t.ptr<Cardinal>(y);
      for (Integer x = 0; x < kListSize; ++x) row[x] = img->getColor(x, y);
    }
    layers.push_back(std::move(t));
  }
  cv::setNumThreads(0);
  for (auto _ : state) {
    for (const cv::Mat& src : layers) {
      cv::Mat dst;
      cv::resize(src, dst, cv::Size(kListSize / 2, kListSize / 2), 0, 0, cv::INTER_AREA);
      benchmark::DoNotOptimize(dst.data);
    }
  }
  rate(state, double(kListLayers) * kListSize * kListSize);
}

BENCHMARK(BM_OpenCV_WarpAffine_33)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenCV_Resize_Half_Area)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenCV_Resize_Twice_Linear)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenCV_Resize_TenLayersHalf_Area)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

#if defined(VG_HAVE_PIXMAN)
// Four of the set's members as premultiplied a8r8g8b8 (transparent blocks zero) composited with
// OVER; the rate per layer-pixel is what the set merge is compared with.
constexpr int kPixmanLayers = 4;

void BM_PixmanOver_PerLayerPixel(benchmark::State& state) {
  static std::vector<std::vector<uint32_t>> bits;
  static std::vector<pixman_image_t*> layers;
  static std::vector<uint32_t> viewBits(size_t(kSize) * kSize, 0);
  static pixman_image_t* view = nullptr;
  if (view == nullptr) {
    const int stride = kSize * 4;
    CLayerMngr& l = setList().list;
    for (Integer i = 0, made = 0; i < l.getLayerCount() && made < kPixmanLayers; ++i) {
      if (l.getLayer(i)->LayerType() != ltRaster) continue;
      ++made;
      const CBlockVMTC* L = l.getLayer(i)->Image();
      std::vector<uint32_t> b(size_t(kSize) * kSize, 0);
      for (Integer y = 0; y < kSize; ++y)
        for (Integer x = 0; x < kSize; ++x) {
          const Cardinal c = L->getColor(x, y);
          const Cardinal a = c >> 24;
          auto pm = [a](Cardinal v) { return (v * a + 127) / 255; };
          b[size_t(y) * kSize + x] =
              (a << 24) | (pm((c >> 16) & 0xFF) << 16) | (pm((c >> 8) & 0xFF) << 8) | pm(c & 0xFF);
        }
      bits.push_back(std::move(b));
      layers.push_back(
          pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, bits.back().data(), stride));
    }
    view = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, viewBits.data(), stride);
  }
  for (auto _ : state) {
    for (auto* l : layers)
      pixman_image_composite32(PIXMAN_OP_OVER, l, nullptr, view, 0, 0, 0, 0, 0, 0, kSize, kSize);
    benchmark::ClobberMemory();
  }
  rate(state, double(kSize) * kSize * double(layers.size()));
}
BENCHMARK(BM_PixmanOver_PerLayerPixel)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
