// Colour halftone: each of blue, green and red becomes a screen of round dots on its own
// rotated lattice, walked as a square spiral out from the working rectangle's centre; a dot's
// size follows how dark its channel is under the dot's cell. Dots are ink taken from a white
// buffer, which is then put into the layer at the selection weight (alpha kept).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/filterTable.h"
#include "filters/renderFilters.h"

namespace vg {
namespace {

Integer gHalftoneBufferFaults = 0;

// A worker running one band of rows.
class THalftoneBandThread : public TBaseFilterThread {
 public:
  explicit THalftoneBandThread(std::function<void()> ABody) : FBody(std::move(ABody)) {}
  void Execute() override { FBody(); }

 private:
  std::function<void()> FBody;
};

sRect intersect(const sRect& a, const sRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
bool isEmpty(const sRect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

Byte channelByte(Cardinal AColor, Integer c) { return Byte(AColor >> (8 * c)); }

// The dot's pixels: o (single) and the ink of the pixel at distance sqrt(o).
struct SDotPixel {
  Single o;
  double dist;
};
SDotPixel dotPixel(Integer j, Integer i, Single x, Single y) {
  const double ay = double(std::fabs(Single(Single(i) - y))) - 0.5;
  const Single dy2 = Single(ay * ay);
  const double dx = std::fabs(double(j) - double(x)) - 0.5;
  const double sum = double(dy2) + dx * dx;
  return {Single(sum), sum};
}

Byte inkTaken(Byte AByte, std::int64_t k) {
  k = std::clamp<std::int64_t>(k, 0, 255);
  return Byte(std::max<std::int64_t>(AByte - k, 0));
}

// The cell of a dot at (x, y) and its half width.
sRect dotCell(Single x, Single y, Single r, Cardinal& AHalf) {
  const sRect cell{truncToInt(Single(x - r)), truncToInt(Single(y - r)), ceilToInt(Single(x + r)),
                   ceilToInt(Single(y + r))};
  AHalf = (Cardinal(cell.x1) - Cardinal(cell.x0)) >> 1;
  return cell;
}

void halftoneDot(const sFlt4Params* p, TChannel* plane, const TMTC* src, Integer c, Single x,
                 Single y, Single r) {
  Cardinal half = 0;
  sRect cell = intersect(dotCell(x, y, r, half), p->maskRect);
  if (isEmpty(cell)) return;
  sBGRA avg;
  averageRect(avg, src, cell);
  const std::int64_t g = std::int64_t(half) * (255 - channelByte(avg.word(), c));
  cell = intersect(cell, p->dstRect);
  if (isEmpty(cell)) return;
  const double gt = double(g) / 255;
  const Single T = Single(gt * gt);
  for (Integer i = cell.y0; i < cell.y1; ++i) {
    Byte* row = plane->at(cell.x0, i);
    for (Integer j = cell.x0; j < cell.x1; ++j, ++row) {
      const SDotPixel d = dotPixel(j, i, x, y);
      if (!(T > d.o)) continue;
      const std::int64_t k = g - std::llrint(std::sqrt(double(d.o)) * 255);
      *row = inkTaken(*row, k);
    }
  }
}

// The replay's dot: the rows' average, the strength table, every pixel of the cell. ADst is the
// buffer or, without one, the layer.
template <class Seek>
void halftoneDotReplay(const sFlt4Params* p, Seek ASeek, Integer c, Single x, Single y, Single r,
                       const SHalftoneTables& t) {
  Cardinal half = 0;
  sRect cell = intersect(dotCell(x, y, r, half), p->maskRect);
  if (isEmpty(cell)) return;
  sBGRA avg;
  averageRectRows(avg, p->flowTC, cell);
  const std::int64_t g = t.strength[255 - channelByte(avg.word(), c)];
  cell = intersect(cell, p->dstRect);
  if (isEmpty(cell)) return;
  for (Integer i = cell.y0; i < cell.y1; ++i)
    for (Integer j = cell.x0; j < cell.x1; ++j) {
      const SDotPixel d = dotPixel(j, i, x, y);
      const std::int64_t k = g - std::llrint(Single(std::sqrt(d.dist) * 255));
      Byte* b = reinterpret_cast<Byte*>(ASeek(j, i)) + c;
      *b = inkTaken(*b, k);
    }
}

// The square spiral of channel c: ADot (x, y) at every lattice point until it has left the
// working rectangle.
template <class Dot>
void walkChannel(const sFlt4Params* p, Integer c, const SHalftoneTables& t, Dot ADot) {
  const sRect& M = p->maskRect;
  const Cardinal w = Cardinal(M.x1 - M.x0), h = Cardinal(M.y1 - M.y0);
  const Cardinal diag2 = w * w + h * h;
  const Integer n = ceilToInt(std::sqrt(double(diag2)) * M_SQRT2 / t.diameter);
  TPointF pos = t.centre;
  for (Integer i = 0; i <= n + 1; ++i) {
    const TPointF& s = t.step[c][i % 4];
    for (Integer k = 0; k < i / 2 + 1; ++k) {
      ADot(pos.x, pos.y);
      pos.x = pos.x + s.x;
      pos.y = pos.y + s.y;
    }
  }
}

bool readHalftone(sFlt4Params* p, const void* obj, Integer len, SHalftoneTables& t) {
  if (!isValidFlt4Params(p) || len != kFltLen4 || obj == nullptr) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  return makeHalftoneTables(t, r, p->maskRect);
}

// A plain image of the layer's size, every pixel white; nil when it cannot be had.
std::unique_ptr<TMTC> whiteBuffer(const sFlt4Params* p) {
  try {
    auto b = std::make_unique<TMTC>(p->layerTC->Width(), p->layerTC->Height());
    if (!b->isEnable()) return nullptr;
    b->fillAll(0xFFFFFFFFu);
    return b;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void injectHalftoneBufferFaults(Integer ACount) { gHalftoneBufferFaults = ACount; }

bool makeHalftoneTables(SHalftoneTables& t, const sFltObj4& r, const sRect& M) {
  const Integer d = r.data0.all;
  if (d < 1) return false;
  t.diameter = d;
  const Integer angles[3] = {r.data3.all, r.data2.all, r.data1.all};
  t.centre = {Single(M.x0) + Single(M.x1 - M.x0) / 2, Single(M.y0) + Single(M.y1 - M.y0) / 2};
  for (Integer c = 0; c < 3; ++c) {
    Integer a = angles[c] % 360;
    if (a < 0) a += 90;
    for (Integer k = 0; k < 4; ++k) {
      const Single theta = Single((double(a) + 90.0 * k) * M_PI / 180.0);
      const double len = double(d) * 2 / M_SQRT2;
      t.step[c][k] = {Single(std::cos(double(theta)) * len), Single(std::sin(double(theta)) * len)};
    }
  }
  for (Integer i = 0; i < 256; ++i) t.strength[i] = std::int64_t(d) * i;
  return true;
}

void halftoneChannel(const sFlt4Params* p, TChannel* plane, const TMTC* src, Integer c,
                     const SHalftoneTables& t) {
  const Single r = Single(t.diameter);
  walkChannel(p, c, t, [&](Single x, Single y) { halftoneDot(p, plane, src, c, x, y, r); });
}

bool kernelHalftone(sFlt4Params* p, const void* obj, Integer len) {
  SHalftoneTables t;
  if (!readHalftone(p, obj, len, t)) return false;
  const Integer W = p->layerTC->Width(), H = p->layerTC->Height();
  const bool threaded = filterProcessorCount() >= 3;
  // Three pieces of work side by side on workers when there are processors for them.
  auto inThree = [threaded](const std::function<void(Integer)>& APiece) {
    if (!threaded) {
      for (Integer k = 0; k < 3; ++k) APiece(k);
      return true;
    }
    TFilterThreadManager pieces;
    for (Integer k = 0; k < 3; ++k)
      pieces.add(std::make_unique<THalftoneBandThread>([&APiece, k] { APiece(k); }));
    return pieces.execute();
  };
  TMTC copy(W, H);
  if (!copy.isEnable()) throw std::bad_alloc();
  // The white buffer as three planes, one per worker, so that no two workers write into the
  // same cache lines.
  TChannel planes[3];
  for (TChannel& plane : planes)
    if (!plane.Resize(W, H) || !plane.isEnable()) throw std::bad_alloc();
  // The copy in three bands of rows and the planes' white, each piece on a worker (their
  // first writes into fresh memory cost more than the copying).
  const bool prepared = inThree([&](Integer k) {
    for (Integer y = H * k / 3; y < H * (k + 1) / 3; ++y)
      std::memcpy(copy.seekPixel(0, y), p->flowTC->seekPixel(0, y), std::size_t(W) * 4);
    planes[k].PixelFill(255);
  });
  if (!prepared) return false;
  if (threaded) {
    TFilterThreadManager threads;
    for (Integer c = 0; c < 3; ++c)
      threads.add(std::make_unique<TColorHalfToneFilterThread>(p, &planes[c], p->flowTC, c, &t));
    if (!threads.execute()) return false;
  } else {
    for (Integer c = 0; c < 3; ++c) halftoneChannel(p, &planes[c], p->flowTC, c, t);
  }
  const sRect& D = p->dstRect;
  auto putRows = [&](Integer y0, Integer y1) {
    for (Integer y = y0; y < y1; ++y) {
      const Byte *b = planes[0].at(D.x0, y), *g = planes[1].at(D.x0, y), *r = planes[2].at(D.x0, y);
      for (Integer x = D.x0; x < D.x1; ++x, ++b, ++g, ++r) {
        const Cardinal white = 0xFF000000u | Cardinal(*r) << 16 | Cardinal(*g) << 8 | *b;
        putPixelStd(copy.seekPixel(x, y), white, effectWeight(p, x, y));
      }
    }
  };
  // The rows in three bands, each on a worker.
  const Integer n = D.y1 - D.y0;
  if (!inThree([&](Integer k) { putRows(D.y0 + n * k / 3, D.y0 + n * (k + 1) / 3); })) return false;
  p->layerTC->bltFrom(&copy, 0, 0, 255);
  return true;
}

bool kernelHalftoneReplay(sFlt4Params* p, const void* obj, Integer len) {
  SHalftoneTables t;
  if (!readHalftone(p, obj, len, t)) return false;
  std::unique_ptr<TMTC> buf;
  if (gHalftoneBufferFaults > 0)
    --gHalftoneBufferFaults;
  else
    buf = whiteBuffer(p);
  const Single r = Single(t.diameter);
  const sRect& D = p->dstRect;
  CBlockVMTC* layer = p->layerTC;
  if (buf != nullptr) {
    for (Integer c = 0; c < 3; ++c)
      walkChannel(p, c, t, [&](Single x, Single y) {
        halftoneDotReplay(
            p, [&](Integer j, Integer i) { return buf->seekPixel(j, i); }, c, x, y, r, t);
      });
    for (Integer y = D.y0; y < D.y1; ++y)
      for (Integer x = D.x0; x < D.x1; ++x)
        putPixelStd(layer->seekPixelNC(x, y), buf->getColor(x, y), effectWeight(p, x, y));
    return true;
  }
  // Low memory: white into the layer, the dots drawn there, the source mixed back where the
  // selection is partial or absent.
  for (Integer y = D.y0; y < D.y1; ++y)
    for (Integer x = D.x0; x < D.x1; ++x) putPixelStd(layer->seekPixelNC(x, y), 0x00FFFFFFu, 255);
  for (Integer c = 0; c < 3; ++c)
    walkChannel(p, c, t, [&](Single x, Single y) {
      halftoneDotReplay(
          p, [&](Integer j, Integer i) { return layer->seekPixelNC(j, i); }, c, x, y, r, t);
    });
  for (Integer y = D.y0; y < D.y1; ++y)
    for (Integer x = D.x0; x < D.x1; ++x)
      putPixelStd(layer->seekPixelNC(x, y), p->flowTC->getColor(x, y), 255 - effectWeight(p, x, y));
  return true;
}

sFltObj4 gLastHalftone4{{.all = 8}, {.all = 18}, {.all = 72}, {.all = 0}};

bool lastColorHalftone4Param(sFltObj4& r) {
  r = gLastHalftone4;
  return true;
}

bool filterColorHalftone(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                         bool AUseStored) {
  return runFilterCommand(filterRow(fiHalftone), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterHalftone(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                         const sFltObj4& ARecord) {
  return runFilterEntry(filterRow(fiHalftone), &kernelHalftoneReplay, APaper, AFlow, ALayerIndex,
                        APush, &ARecord);
}

}  // namespace vg
