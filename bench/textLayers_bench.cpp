// Text layers: redrawing a text layer's images, reducing a text image, measuring a text.
//
// - BM_Redraw/<px>: redrawText of 5000 stored characters in 100 lines at 16 and 67 pixels to
//   the em (12 and 50 points at 96 dpi): clearing the five images, drawing every glyph's
//   coverage through the text put and reducing the levels. BM_Draw/<px> the drawing alone.
// - BM_PixmanGlyphs/<px> (with pixman): the same coverage masks as a8 images composited with a
//   solid source (OVER) into an a8r8g8b8 image of level 0's size at the same places.
// - BM_DrawRounds/<px>: ours (drawing alone) and pixman one after the other in thread
//   processor time; vs_pixman is pixman's time over ours per round (median and range), so
//   the goal of a quarter of pixman's rate per mask pixel is vs_pixman >= 0.25.
// - BM_Reduce and BM_ReduceRounds: updateTextImageMipmap of a 4096 x 1024 text image beside a
//   memcpy of its bytes; goal vs_memcpy >= 0.25.
// - BM_CalcTextRect/<px>: measuring the text; goal within an eighth of a 60 Hz frame (2.08 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/textLayout.h"
#include "../tests/support/rng.h"
#include "roundTiming.h"

#if defined(VG_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace vg {
namespace {

constexpr Integer kLines = 100;
constexpr Integer kPerLine = 48;  // plus CR LF: 50 entries a line, 5000 in all

using vgbench::reportSpread;
using vgbench::threadSeconds;

// A glyph of em px: metrics in proportion, a coverage mask shaped like a ring with soft edges
// (varying with the character, so masks differ), stored as a font list entry.
std::unique_ptr<TEditTextData> glyph(char16_t c, Integer px) {
  auto e = std::make_unique<TEditTextData>();
  TFont f;
  f.name = "Sans";
  f.size = px * 3 / 4;
  e->FFontData = std::make_unique<TFontData>(f);
  TEXTMETRICW& tm = e->FFontData->FTextInfo;
  tm.tmAscent = px * 8 / 10;
  tm.tmDescent = px * 2 / 10;
  tm.tmInternalLeading = px / 10;
  tm.tmMaxCharWidth = px;
  GLYPHMETRICS& gm = e->FFontData->FGlyphInfo;
  gm.gmBlackBoxX = static_cast<Cardinal>(px * 5 / 10 + c % 3);
  gm.gmBlackBoxY = static_cast<Cardinal>(px * 7 / 10);
  gm.gmptGlyphOrigin = {px / 20, px * 7 / 10};
  gm.gmCellIncX = static_cast<std::int16_t>(px * 6 / 10);
  gm.gmCellIncY = static_cast<std::int16_t>(px);
  e->FCharacter = c;
  e->FStyleData.color = sBGRA::fromWord(0xFF203040u);
  if (c != 13 && c != 10) {
    const Integer w = static_cast<Integer>((gm.gmBlackBoxX + 3) & ~1u);
    const Integer h = static_cast<Integer>((gm.gmBlackBoxY + 3) & ~1u);
    e->FMask = std::make_unique<TChannel>(w, h);
    const float cx = w / 2.0f, cy = h / 2.0f, r = std::min(cx, cy) - 1, t = 1.5f + c % 4;
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x) {
        const float dx = x + 0.5f - cx, dy = (y + 0.5f - cy) * cx / cy;
        const float d = std::abs(std::sqrt(dx * dx + dy * dy) - (r - t));
        const float v = std::clamp((t - d) * 128.0f, 0.0f, 255.0f);
        *e->FMask->at(x, y) = static_cast<Byte>(v);
      }
  }
  return e;
}

std::shared_ptr<TFontList> makeText(Integer px) {
  auto list = std::make_shared<TFontList>();
  for (Integer l = 0; l < kLines; ++l) {
    for (Integer i = 0; i < kPerLine; ++i) list->add(glyph(char16_t(u'A' + (l * 7 + i) % 26), px));
    list->add(glyph(13, px));
    list->add(glyph(10, px));
  }
  return list;
}

// A text layer holding the text at (20, 40 + ascent), its images sized by resizeText.
struct TextBed {
  Integer px;
  std::unique_ptr<CLayerData> layer = std::make_unique<CLayerData>(0, false);
  Cardinal maskPixels = 0;

  explicit TextBed(Integer em) : px(em) {
    layer->createLayer(2000, 2000, 64, LM_STD, ltText);
    layer->setTextList(makeText(px));
    layer->setTextDstPos({20, 40 + px});
    layer->resizeText(1, 1, false, false);
    const TFontList& l = *layer->textList();
    for (Integer i = 0; i < l.count(); ++i)
      if (const TChannel* m = l.get(i)->FMask.get()) maskPixels += m->Width() * m->Height();
  }
  TMTC* level0() const { return layer->TextImages(0); }
  TPoint drawPos() const {
    const sBox b = layer->textBox();
    const TPoint p = layer->textDstPos();
    return {p.x - b.x, p.y - b.y};
  }
};

TextBed& bed(Integer px) {
  static TextBed small(16), large(67);
  return px == 16 ? small : large;
}

const TPenSurface& textPut() {
  static const TPenSurface s = [] {
    TPenSurface t;
    t.finalPut4 = blendPixelAlphaOver;
    return t;
  }();
  return s;
}

void drawOnce(TextBed& b) {
  const PenSurfaceScope scope(textPut());
  const TPoint p = b.drawPos();
  TRect r{p.x, p.y, p.x, p.y};
  b.layer->textList()->drawToImage(p, r, b.level0());
  benchmark::ClobberMemory();
}

void mpixRate(benchmark::State& st, double pixels) {
  st.counters["mask_Mpix_per_s"] =
      benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Redraw(benchmark::State& st) {
  TextBed& b = bed(Integer(st.range(0)));
  for (auto _ : st) {
    b.layer->redrawText();
    benchmark::ClobberMemory();
  }
  mpixRate(st, b.maskPixels);
}
BENCHMARK(BM_Redraw)->Arg(16)->Arg(67)->Unit(benchmark::kMillisecond);

void BM_Draw(benchmark::State& st) {
  TextBed& b = bed(Integer(st.range(0)));
  for (auto _ : st) drawOnce(b);
  mpixRate(st, b.maskPixels);
}
BENCHMARK(BM_Draw)->Arg(16)->Arg(67)->Unit(benchmark::kMillisecond);

void BM_CalcTextRect(benchmark::State& st) {
  TextBed& b = bed(Integer(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(calcTextRect(*b.layer->textList(), {20, 56}));
}
BENCHMARK(BM_CalcTextRect)->Arg(16)->Arg(67)->Unit(benchmark::kMillisecond);

#if defined(VG_HAVE_PIXMAN)
// The glyphs' places, read off a drawing whose put notes where each character's box starts
// (every character drawn in its own colour).
struct Places {
  static inline std::vector<std::pair<Cardinal, const sBGRA*>> seen;
  static void note(psBGRA d, Cardinal col, Cardinal) {
    if (seen.empty() || seen.back().first != col) seen.push_back({col, d});
  }
};

struct PixmanBed {
  std::vector<std::vector<Byte>> bits;
  std::vector<pixman_image_t*> masks;
  std::vector<TPoint> at;
  std::vector<uint32_t> dstBits;
  pixman_image_t* dst = nullptr;
  pixman_image_t* solid = nullptr;
  Integer w = 0, h = 0;

  explicit PixmanBed(TextBed& b) {
    TMTC* img = b.level0();
    w = img->Width();
    h = img->Height();
    TFontList copy;
    copy.copyAll(b.layer->textList().get());
    for (Integer i = 0; i < copy.count(); ++i)
      copy.get(i)->FStyleData.color = sBGRA::fromWord(0xFF000000u | Cardinal(i));
    Places::seen.clear();
    TPenSurface s;
    s.finalPut4 = Places::note;
    {
      const PenSurfaceScope scope(s);
      const TPoint p = b.drawPos();
      TRect r{p.x, p.y, p.x, p.y};
      copy.drawToImage(p, r, img);
    }
    const sBGRA* base = img->seekPixel(0, 0);
    for (auto [col, ptr] : Places::seen) {
      const TChannel* m = copy.get(Integer(col & 0xFFFFFF))->FMask.get();
      const Integer stride = (m->Width() + 3) & ~3;
      bits.emplace_back(std::size_t(stride) * m->Height());
      for (Integer y = 0; y < m->Height(); ++y)
        std::memcpy(bits.back().data() + std::size_t(y) * stride, m->at(0, y), m->Width());
      masks.push_back(pixman_image_create_bits(PIXMAN_a8, m->Width(), m->Height(),
                                               reinterpret_cast<uint32_t*>(bits.back().data()),
                                               stride));
      const Integer off = Integer(ptr - base);
      at.push_back({off % w, off / w});
    }
    dstBits.assign(std::size_t(w) * h, 0);
    dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dstBits.data(), w * 4);
    const pixman_color_t c{0x2020, 0x3030, 0x4040, 0xFFFF};
    solid = pixman_image_create_solid_fill(&c);
  }
  ~PixmanBed() {
    for (auto* m : masks) pixman_image_unref(m);
    pixman_image_unref(dst);
    pixman_image_unref(solid);
  }
  void once() {
    for (std::size_t i = 0; i < masks.size(); ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, solid, masks[i], dst, 0, 0, 0, 0, at[i].x, at[i].y,
                               pixman_image_get_width(masks[i]), pixman_image_get_height(masks[i]));
    benchmark::ClobberMemory();
  }
};

PixmanBed& pixmanBed(Integer px) {
  static PixmanBed small(bed(16)), large(bed(67));
  return px == 16 ? small : large;
}

void BM_PixmanGlyphs(benchmark::State& st) {
  PixmanBed& p = pixmanBed(Integer(st.range(0)));
  for (auto _ : st) p.once();
  mpixRate(st, bed(Integer(st.range(0))).maskPixels);
}
BENCHMARK(BM_PixmanGlyphs)->Arg(16)->Arg(67)->Unit(benchmark::kMillisecond);

void BM_DrawRounds(benchmark::State& st) {
  TextBed& b = bed(Integer(st.range(0)));
  PixmanBed& p = pixmanBed(Integer(st.range(0)));
  std::vector<double> ratio;
  for (auto _ : st) {
    double ours = 0, theirs = 0;
    const bool pixmanFirst = ratio.size() % 2 == 1;
    for (Integer k = 0; k < 2; ++k) {
      if ((k == 0) == pixmanFirst) {
        st.PauseTiming();
        const double t0 = threadSeconds();
        p.once();
        theirs = threadSeconds() - t0;
        st.ResumeTiming();
      } else {
        const double t0 = threadSeconds();
        drawOnce(b);
        ours = threadSeconds() - t0;
      }
    }
    ratio.push_back(theirs / ours);
  }
  reportSpread(st, "vs_pixman", ratio);
}
BENCHMARK(BM_DrawRounds)->Arg(16)->Arg(67)->Unit(benchmark::kMillisecond);
#endif

// A text layer whose level 0 is 4096 x 1024 of random pixels.
struct ReduceBed {
  CLayerData layer{0, false};
  std::vector<Byte> copy;
  ReduceBed() {
    layer.createLayer(64, 64, 16, LM_STD, ltText);
    auto images = std::make_unique<TMTCList>();
    for (Integer k = 0; k < 5; ++k) images->push_back(std::make_unique<TMTC>(4096 >> k, 1024 >> k));
    test::Rng r{7};
    TMTC* t = (*images)[0].get();
    for (Integer y = 0; y < t->Height(); ++y)
      for (Integer x = 0; x < t->Width(); ++x) t->seekPixel(x, y)->setWord(r());
    layer.replaceTextImages(std::move(images));
    copy.resize(std::size_t(4096) * 1024 * 4);
  }
  void memcpyOnce() {
    std::memcpy(copy.data(), layer.TextImages(0)->seekPixel(0, 0), copy.size());
    benchmark::ClobberMemory();
  }
};

ReduceBed& reduceBed() {
  static ReduceBed b;
  return b;
}

void BM_Reduce(benchmark::State& st) {
  ReduceBed& b = reduceBed();
  for (auto _ : st) {
    b.layer.updateTextImageMipmap();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Reduce)->Unit(benchmark::kMillisecond);

void BM_ReduceMemcpy(benchmark::State& st) {
  ReduceBed& b = reduceBed();
  for (auto _ : st) b.memcpyOnce();
}
BENCHMARK(BM_ReduceMemcpy)->Unit(benchmark::kMillisecond);

void BM_ReduceRounds(benchmark::State& st) {
  ReduceBed& b = reduceBed();
  std::vector<double> ratio;
  for (auto _ : st) {
    double ours = 0, theirs = 0;
    const bool memcpyFirst = ratio.size() % 2 == 1;
    for (Integer k = 0; k < 2; ++k) {
      if ((k == 0) == memcpyFirst) {
        st.PauseTiming();
        const double t0 = threadSeconds();
        b.memcpyOnce();
        theirs = threadSeconds() - t0;
        st.ResumeTiming();
      } else {
        const double t0 = threadSeconds();
        b.layer.updateTextImageMipmap();
        benchmark::ClobberMemory();
        ours = threadSeconds() - t0;
      }
    }
    ratio.push_back(theirs / ours);
  }
  reportSpread(st, "vs_memcpy", ratio);
}
BENCHMARK(BM_ReduceRounds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vg
