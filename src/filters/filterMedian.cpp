// The brightness median: every selected pixel becomes the per-channel median of the square of
// radius r around it (colours of its non-transparent pixels, alpha of all of them), edge pixels
// repeated. Four 256-bin histograms slide through the work rectangle column by column in a
// serpentine, so that each step only trades one row or column of the square.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterPointOps.h"
#include "layers/layerData.h"

namespace vg {
namespace {

struct SMedianHist {
  Cardinal r[256] = {}, g[256] = {}, b[256] = {}, a[256] = {};
  Cardinal n = 0;  // pixels of the square whose alpha is not 0

  void add(const sBGRA& p) {
    ++a[p.a];
    if (p.a == 0) return;
    ++r[p.r];
    ++g[p.g];
    ++b[p.b];
    ++n;
  }
  void remove(const sBGRA& p) {
    --a[p.a];
    if (p.a == 0) return;
    --r[p.r];
    --g[p.g];
    --b[p.b];
    --n;
  }
};

// The flow pixel at (x, y) with both held inside the image.
struct SClampedSource {
  const TMTC* img;
  Integer W, H;
  const sBGRA& at(Integer x, Integer y) const {
    return *img->seekPixel(std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1));
  }
};

// The output image (a copy of the whole layer) for the kernel's puts; the put by the record's
// lock or the layer's.
struct SMedianRun {
  TMTC out;
  fptrPixelPut4core put;
  Integer r;
  Cardinal tA;
  SClampedSource src;
};

bool beginMedian(sFlt4Params* p, const void* obj, Integer len, SMedianRun& run) {
  if (!isValidFlt4Params(p) || len != kFltLen2 || obj == nullptr) return false;
  sFltObj2 rec;
  std::memcpy(&rec, obj, sizeof rec);
  run.r = rec.data0.b0;
  run.put = filterPut(rec.data0.b1 != 0 || p->layerPrt);
  const Integer W = p->layerTC->Width(), H = p->layerTC->Height();
  if (!run.out.Resize(W, H) || !run.out.isEnable()) return false;
  run.out.fillAll(0);
  p->layerTC->bltTo(&run.out, 0, 0, 255, false);
  const Integer side = 2 * run.r + 1;
  run.tA = Cardinal(side * side / 2 + 1);
  run.src = {p->flowTC, W, H};
  return true;
}

void visitMedian(sFlt4Params* p, SMedianRun& run, const SMedianHist& h, Integer x, Integer y) {
  const Cardinal w = effectWeight(p, x, y);
  if (w == 0) return;
  Cardinal c = 0;
  medianPick(c, h.r, h.g, h.b, h.a, h.n / 2 + h.n % 2, run.tA);
  run.put(run.out.seekPixel(x, y), c, w);
}

}  // namespace

void medianPick(Cardinal& AColor, const Cardinal* hR, const Cardinal* hG, const Cardinal* hB,
                const Cardinal* hA, Cardinal tC, Cardinal tA) {
  const Cardinal* hists[4] = {hA, hR, hG, hB};
  const Cardinal limits[4] = {tA, tC, tC, tC};
  const Integer shifts[4] = {24, 16, 8, 0};
  for (Integer k = 0; k < 4; ++k) {
    const Cardinal* h = hists[k];
    Cardinal c = 0, d = 0;
    for (Integer i = 0; i < 256; ++i) {
      c += h[i];
      d += h[255 - i];
      Integer v = -1;
      if (c >= limits[k])
        v = i;
      else if (d >= limits[k])
        v = 255 - i;
      if (v < 0) continue;
      AColor = (AColor & ~(0xFFu << shifts[k])) | Cardinal(v) << shifts[k];
      break;
    }
  }
}

bool kernelMedian4(sFlt4Params* p, const void* obj, Integer len) {
  SMedianRun run;
  if (!beginMedian(p, obj, len, run)) return false;
  const sRect& D = p->dstRect;
  const Integer r = run.r;
  const SClampedSource& s = run.src;
  auto hist = std::make_unique<SMedianHist>();
  SMedianHist& h = *hist;
  for (Integer dy = -r; dy <= r; ++dy)
    for (Integer dx = -r; dx <= r; ++dx) h.add(s.at(D.x0 + dx, D.y0 + dy));
  Integer y = D.y0;
  for (Integer x = D.x0; x < D.x1; ++x) {
    if (x > D.x0)
      for (Integer dy = -r; dy <= r; ++dy) {
        h.remove(s.at(x - 1 - r, y + dy));
        h.add(s.at(x + r, y + dy));
      }
    const bool down = (x - D.x0) % 2 == 0;
    for (Integer k = 0; k < D.y1 - D.y0; ++k) {
      if (k > 0) {
        const Integer leave = down ? y - r : y + r;
        y += down ? 1 : -1;
        const Integer enter = down ? y + r : y - r;
        for (Integer dx = -r; dx <= r; ++dx) {
          h.remove(s.at(x + dx, leave));
          h.add(s.at(x + dx, enter));
        }
      }
      visitMedian(p, run, h, x, y);
    }
  }
  p->layerTC->bltFrom(&run.out, 0, 0, 255);
  return true;
}

bool kernelMedian4Plain(sFlt4Params* p, const void* obj, Integer len) {
  SMedianRun run;
  if (!beginMedian(p, obj, len, run)) return false;
  const sRect& D = p->dstRect;
  const Integer r = run.r;
  auto hist = std::make_unique<SMedianHist>();
  for (Integer y = D.y0; y < D.y1; ++y)
    for (Integer x = D.x0; x < D.x1; ++x) {
      *hist = SMedianHist{};
      for (Integer dy = -r; dy <= r; ++dy)
        for (Integer dx = -r; dx <= r; ++dx) hist->add(run.src.at(x + dx, y + dy));
      visitMedian(p, run, *hist, x, y);
    }
  p->layerTC->bltFrom(&run.out, 0, 0, 255);
  return true;
}

sFltObj2 gLastMedian4{{.all = 8}, {}};

bool lastMedian4Param(sFltObj2& ARecord, const CFlt4Core& ARunner) {
  clearFltObj2(ARecord);
  ARecord.data0.b0 = gLastMedian4.data0.b0;
  const CLayerData* layer = ARunner.LayerData();
  ARecord.data0.b1 = layer != nullptr && layer->MaskProtected() ? 1 : 0;
  return true;
}

bool filterMedian4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                   bool AUseStored) {
  return runFilterCommand(filterRow(fiMedian4), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterMedian4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                        const sFltObj2& ARecord) {
  return runFilterEntry(filterRow(fiMedian4), nullptr, APaper, AFlow, ALayerIndex, APush, &ARecord);
}

}  // namespace vg
