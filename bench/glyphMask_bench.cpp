// Glyph masks: 2000 characters (1000 of DejaVu Sans, 1000 of Noto Sans CJK JP) at 12, 50 and
// 200 points, rendered afresh through the system font engine and rebuilt from their stored
// outlines, beside FreeType rendering the same glyphs unhinted (FT_Render_Glyph,
// FT_RENDER_MODE_NORMAL). Each round times the three passes one after the other in thread
// processor time (which one goes first changes every round); the counters are the rates
// against FreeType's as median and range: fresh_vs_ft (goal at 12 and 50 points: at least 0.25)
// and rebuild_vs_ft (at least 0.5).
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "text/fontGlyph.h"
#include "text/systemFontEngine.h"

namespace {

using namespace vg;

double threadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

platform::IFontEngine& engine() {
  static std::unique_ptr<platform::IFontEngine> e = createSystemFontEngine();
  return *e;
}

struct Face {
  const char* family;
  FT_Face face = nullptr;
  std::vector<char16_t> chars;
};

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

// The face fontconfig gives for the family, and its first 1000 characters from start on.
Face openFace(const char* family, char32_t start) {
  Face f;
  f.family = family;
  FcInit();
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult r;
  FcPattern* m = FcFontMatch(nullptr, pat, &r);
  FcChar8* file = nullptr;
  int index = 0;
  FcPatternGetString(m, FC_FILE, 0, &file);
  FcPatternGetInteger(m, FC_INDEX, 0, &index);
  FT_New_Face(library(), reinterpret_cast<const char*>(file), index, &f.face);
  FcPatternDestroy(m);
  FcPatternDestroy(pat);
  for (char32_t c = start; f.chars.size() < 1000 && c < 0xFFFF; ++c)
    if (FT_Get_Char_Index(f.face, c) != 0 && c != 0x20 && c != 0xA0 && c != 0x3000)
      f.chars.push_back(char16_t(c));
  return f;
}

std::vector<Face>& faces() {
  static std::vector<Face> all = {openFace("DejaVu Sans", 0x21),
                                  openFace("Noto Sans CJK JP", 0x3041)};
  return all;
}

struct Glyph {
  TFont font;
  char16_t ch;
  TChannel mask;
  TApproximateOutLine outline;
  GLYPHMETRICS gm{};
};

std::vector<Glyph> glyphsAt(Integer size) {
  std::vector<Glyph> out;
  for (const Face& f : faces())
    for (char16_t c : f.chars) {
      Glyph g;
      g.font.name = f.family;
      g.font.charset = kShiftJisCharset;
      g.font.size = size;
      g.ch = c;
      out.push_back(std::move(g));
    }
  return out;
}

bool render(Glyph& g, bool reuse) {
  SGlyphJob job;
  job.reuse = reuse;
  job.character = g.ch;
  job.font = &g.font;
  job.glyphInfo = g.gm;
  job.outline = &g.outline;
  job.target = &g.mask;
  return renderCharGlyph(job, &engine());
}

void freetypePass(Integer size) {
  const FT_UInt em = FT_UInt(std::max(1, (size * 96 + 36) / 72));
  for (const Face& f : faces()) {
    FT_Set_Pixel_Sizes(f.face, em, em);
    for (char16_t c : f.chars) {
      if (FT_Load_Char(f.face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
        FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL);
    }
  }
}

void reportSpread(benchmark::State& st, const char* name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  st.counters[name] = v[v.size() / 2];
  st.counters[std::string(name) + "_lo"] = v.front();
  st.counters[std::string(name) + "_hi"] = v.back();
}

void BM_GlyphRounds(benchmark::State& st) {
  const Integer size = Integer(st.range(0));
  std::vector<Glyph> glyphs = glyphsAt(size);
  for (Glyph& g : glyphs) {
    render(g, false);
    g.gm = getCharGlyphMetrics(engine(), g.font, g.ch, false);
  }
  std::vector<double> fresh, rebuild;
  double tFresh = 0, tRebuild = 0, tFt = 0;
  for (auto _ : st) {
    double t[3] = {0, 0, 0};
    const std::size_t first = fresh.size() % 3;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::size_t which = (first + k) % 3;
      const double t0 = threadSeconds();
      if (which == 0) {
        freetypePass(size);
      } else {
        for (Glyph& g : glyphs) render(g, which == 2);
      }
      t[which] = threadSeconds() - t0;
    }
    tFt += t[0];
    tFresh += t[1];
    tRebuild += t[2];
    fresh.push_back(t[0] / t[1]);
    rebuild.push_back(t[0] / t[2]);
  }
  const double n = double(glyphs.size()) * double(st.iterations());
  st.counters["ft_glyphs_per_s"] = n / tFt;
  st.counters["fresh_glyphs_per_s"] = n / tFresh;
  st.counters["rebuild_glyphs_per_s"] = n / tRebuild;
  reportSpread(st, "fresh_vs_ft", fresh);
  reportSpread(st, "rebuild_vs_ft", rebuild);
}

BENCHMARK(BM_GlyphRounds)->Arg(12)->Arg(50)->Arg(200)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
