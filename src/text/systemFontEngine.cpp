/*
 * Answers font queries with fontconfig to choose a font file, FreeType to read its glyphs and
 * HarfBuzz for their vertical forms. Queries about glyphs or metrics first have resolve turn name,
 * character set and style into a cached face; glyphs are loaded in font units and scaled here, so
 * one face serves every size. loadGlyph keeps the last glyph in m_glyph, so asking for an
 * outline's size and then its data builds it once. Public queries take the mutex, and the private
 * methods expect it to be held.
 */
#include "text/systemFontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/verticalOrientation.h"

namespace vg {

namespace {

using platform::IFontEngine;

// The fontconfig language of a character-set byte; nil for any.
const char* charsetLang(Integer charset) {
  switch (charset) {
    case 0:
      return "en";
    case 128:
      return "ja";
    case 129:
    case 130:
      return "ko";
    case 134:
      return "zh-cn";
    case 136:
      return "zh-tw";
    case 161:
      return "el";
    case 162:
      return "tr";
    case 163:
      return "vi";
    case 177:
      return "he";
    case 178:
      return "ar";
    case 186:
      return "lt";
    case 204:
      return "ru";
    case 222:
      return "th";
    case 238:
      return "pl";
    default:
      return nullptr;
  }
}

std::string lower(std::string s) {
  // Only ASCII letters change; other bytes, such as those of UTF-8 sequences, pass through, so
  // accented capitals stay distinct.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Round half away from zero of a × b / c, as the system's MulDiv.
Integer mulDiv(Integer a, Integer b, Integer c) {
  if (c == 0) return -1;
  // 8 points at 96 per inch give 8 × 96 / 72 = 10.67, so 11. The clamp keeps the cast within
  // range.
  const double v = double(a) * double(b) / double(c);
  return static_cast<Integer>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

bool supportsEastAsian(FcPattern* pat) {
  FcLangSet* ls = nullptr;
  if (FcPatternGetLangSet(pat, FC_LANG, 0, &ls) != FcResultMatch || ls == nullptr) return false;
  for (const char* l : {"ja", "ko", "zh-cn", "zh-tw", "zh-hk"})
    if (FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>(l)) == FcLangEqual) return true;
  return false;
}

// One font file (face of a collection) with its FreeType and HarfBuzz objects.
struct FaceFile {
  // Freed by the engine's destructor. hb stays null when HarfBuzz cannot read the file, and code
  // using it has to allow for that.
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  bool eastAsian = false;
  // verticalGlyph's answers by character, including those where nothing but the ordinary glyph was
  // found.
  std::unordered_map<char16_t, FT_UInt> vertGlyphs;
};

// A font resolved to a face, with the synthesis fontconfig asks for.
struct FaceRef {
  // Points into m_files, which owns the file; null when none could be opened.
  FaceFile* file = nullptr;
  bool embolden = false;
  double xx = 1, xy = 0, yx = 0, yy = 1;  // synthetic slant
};

// One primitive of a decomposed outline, in font units.
struct Prim {
  Word type;  // 0 move, kTtPrimLine, kTtPrimCspline
  double p[6];
};

// What the FreeType callbacks below fill: the primitives, and the current point, which conicTo
// needs as the start of its curve.
struct Decomposed {
  std::vector<Prim> prims;
  double cx = 0, cy = 0;
};

// Returning 0 tells FT_Outline_Decompose to go on; any other value would stop it.
int moveTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposed*>(user);
  d->prims.push_back({0, {double(to->x), double(to->y)}});
  d->cx = double(to->x);
  d->cy = double(to->y);
  return 0;
}
int lineTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposed*>(user);
  d->prims.push_back({kTtPrimLine, {double(to->x), double(to->y)}});
  d->cx = double(to->x);
  d->cy = double(to->y);
  return 0;
}
int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposed*>(user);
  // The quadratic as the cubic that draws the same curve.
  const double qx = double(c->x), qy = double(c->y);
  const double ex = double(to->x), ey = double(to->y);
  // Each cubic control point lies two thirds of the way from an end to the quadratic's control
  // point: on one axis, 0, 3, 6 becomes 0, 2, 4, 6.
  d->prims.push_back({kTtPrimCspline,
                      {d->cx + 2.0 / 3.0 * (qx - d->cx), d->cy + 2.0 / 3.0 * (qy - d->cy),
                       ex + 2.0 / 3.0 * (qx - ex), ey + 2.0 / 3.0 * (qy - ey), ex, ey}});
  d->cx = ex;
  d->cy = ey;
  return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposed*>(user);
  d->prims.push_back(
      {kTtPrimCspline,
       {double(c1->x), double(c1->y), double(c2->x), double(c2->y), double(to->x), double(to->y)}});
  d->cx = double(to->x);
  d->cy = double(to->y);
  return 0;
}

template <class T>
void put(std::vector<Byte>& out, std::size_t at, T v) {
  // Copied bytewise because the offset need not suit T's alignment; out must already hold at +
  // sizeof(T) bytes.
  std::memcpy(out.data() + at, &v, sizeof(T));
}

// Faces are shared between fonts, and loading a glyph overwrites the face's single slot, so a
// whole query runs under one lock.
class TSystemFontEngine final : public IFontEngine {
 public:
  TSystemFontEngine() {
    FcInit();
    // Without the library openFile opens nothing, so resolve finds no face and the glyph and
    // metric queries report failure.
    if (FT_Init_FreeType(&m_lib) != 0) m_lib = nullptr;
  }
  ~TSystemFontEngine() override {
    // Faces go before the library, because FT_Done_FreeType discards those still open and their
    // handles would then be stale.
    for (auto& [key, f] : m_files) {
      if (f->hb != nullptr) hb_font_destroy(f->hb);
      if (f->face != nullptr) FT_Done_Face(f->face);
    }
    if (m_lib != nullptr) FT_Done_FreeType(m_lib);
  }

  bool familyExists(const std::string& face, Integer charset) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return familyExistsLocked(face, charset);
  }

  Word glyphIndex(const TFont& font, char16_t ch) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool vert = false;
    const FaceRef* f = resolve(font, ch, vert);
    if (f == nullptr) return kMissingGlyph;
    const FT_UInt g = FT_Get_Char_Index(f->file->face, ch);
    // Glyph 0 stands for an unmapped character. Higher indices are held to 0xFFFE to fit a Word.
    return g == 0 ? kMissingGlyph : Word(std::min<FT_UInt>(g, 0xFFFE));
  }

  Cardinal glyphOutline(const TFont& font, Cardinal ch, GlyphFormat format, GLYPHMETRICS& gm,
                        Cardinal bufferSize, void* buffer, const MAT2& mat) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (ch > 0xFFFF) return kGdiError;
    if (!loadGlyph(font, char16_t(ch), mat, format == kGgoGray8)) return kGdiError;
    gm = m_glyph.gm;
    const std::vector<Byte>& data = format == kGgoGray8 ? m_glyph.gray8 : m_glyph.bezier;
    // A caller asks with size 0 first, then again with a buffer that large; gm is filled both
    // times. A blank returns 0.
    if (bufferSize == 0) return Cardinal(data.size());
    if (bufferSize < data.size() || buffer == nullptr) return kGdiError;
    std::memcpy(buffer, data.data(), data.size());
    return Cardinal(data.size());
  }

  bool outlineTextMetrics(const TFont& font, char16_t ch, TEXTMETRICW& tm) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool vert = false;
    const FaceRef* f = resolve(font, ch, vert);
    if (f == nullptr) return false;
    FT_Face face = f->file->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
    const Integer em = mulDiv(font.size, font.pixelsPerInch, 72);
    // Pixels per font unit: 12 points at 96 per inch make an em of 16, so with 2048 units per em
    // 1024 units become 8 pixels.
    const double s = double(em) / face->units_per_EM;
    auto px = [s](double units) { return static_cast<Integer>(std::lround(units * s)); };
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    double winAsc = 0, winDesc = 0;
    // Version 0xFFFF is FreeType's mark for a face without an OS/2 table.
    if (os2 != nullptr && os2->version != 0xFFFF) {
      winAsc = os2->usWinAscent;
      winDesc = os2->usWinDescent;
    }
    if (winAsc == 0 && winDesc == 0) {
      winAsc = face->ascender;
      // FreeType's descender is negative below the baseline, while tmDescent is positive.
      winDesc = -double(face->descender);
    }
    tm = TEXTMETRICW{};
    tm.tmAscent = px(winAsc);
    tm.tmDescent = px(winDesc);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - em;
    if (hhea != nullptr) {
      // The line gap less what the Windows height already adds to the hhea height: 2400 against
      // 2200 with a gap of 300 leaves 100. Negative results become 0.
      const double gap =
          hhea->Line_Gap - ((winAsc + winDesc) - (double(hhea->Ascender) - hhea->Descender));
      tm.tmExternalLeading = std::max(0, px(gap));
      tm.tmMaxCharWidth = px(hhea->advance_Width_Max);
    } else {
      tm.tmMaxCharWidth = px(double(face->max_advance_width));
    }
    tm.tmAveCharWidth = os2 != nullptr && os2->version != 0xFFFF ? px(os2->xAvgCharWidth) : 0;
    tm.tmWeight = (font.style & fsBold) != 0                 ? 700
                  : os2 != nullptr && os2->version != 0xFFFF ? Integer(os2->usWeightClass)
                                                             : 400;
    tm.tmDigitizedAspectX = font.pixelsPerInch;
    tm.tmDigitizedAspectY = font.pixelsPerInch;
    if (os2 != nullptr && os2->version != 0xFFFF) {
      tm.tmFirstChar = char16_t(os2->usFirstCharIndex);
      tm.tmLastChar = char16_t(os2->usLastCharIndex);
    }
    tm.tmDefaultChar = 0;
    tm.tmBreakChar = u' ';
    tm.tmItalic = (font.style & fsItalic) != 0 ? 255 : 0;
    tm.tmUnderlined = (font.style & fsUnderline) != 0 ? 255 : 0;
    tm.tmStruckOut = (font.style & fsStrikeOut) != 0 ? 255 : 0;
    // Variable pitch (the bit's odd sense), outline and TrueType.
    tm.tmPitchAndFamily = Byte((FT_IS_FIXED_WIDTH(face) ? 0 : 1) | 2 | 4);
    tm.tmCharSet = Byte(font.charset);
    return true;
  }

  bool charABCWidths(const TFont& font, Cardinal first, Cardinal last, ABC* abc) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (abc == nullptr || last < first || last > 0xFFFF) return false;
    const Integer em = mulDiv(font.size, font.pixelsPerInch, 72);
    // last is at most 0xFFFF, so c cannot wrap. On a failure the entries before it have already
    // been written.
    for (Cardinal c = first; c <= last; ++c) {
      bool vert = false;
      const FaceRef* f = resolve(font, char16_t(c), vert);
      if (f == nullptr) return false;
      FT_Face face = f->file->face;
      const FT_UInt g = FT_Get_Char_Index(face, c);
      if (face->units_per_EM == 0 || FT_Load_Glyph(face, g, kLoadFlags) != 0) return false;
      const double s = double(em) / face->units_per_EM;
      const FT_Glyph_Metrics& m = face->glyph->metrics;
      ABC& r = abc[c - first];
      r.abcA = static_cast<Integer>(std::lround(double(m.horiBearingX) * s));
      r.abcB = static_cast<Cardinal>(std::max<long>(1, std::lround(double(m.width) * s)));
      // Taken as the remainder, so that A + B + C is exactly the rounded advance even where B was
      // raised to 1.
      r.abcC = static_cast<Integer>(std::lround(double(m.horiAdvance) * s)) - r.abcA -
               static_cast<Integer>(r.abcB);
    }
    return true;
  }

  std::string defaultFace() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Looked up once; an empty result is tried again on the next call.
    if (m_defaultFace.empty()) {
      FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
      FcConfigSubstitute(nullptr, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult r;
      FcPattern* m = FcFontMatch(nullptr, pat, &r);
      FcChar8* fam = nullptr;
      if (m != nullptr && FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch)
        m_defaultFace = reinterpret_cast<const char*>(fam);
      if (m != nullptr) FcPatternDestroy(m);
      FcPatternDestroy(pat);
    }
    return m_defaultFace;
  }

 private:
  // FT_LOAD_NO_SCALE gives coordinates in font units, so no size is ever set on a face.
  static constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

  bool familyExistsLocked(const std::string& face, Integer charset) {
    const bool vert = !face.empty() && face[0] == '@';
    const std::string name = vert ? face.substr(1) : face;
    if (name.empty()) return false;
    // The separator keeps name and number apart: face a1 with 2 and face a with 12 get different
    // keys. The @ stays in the key, as it changes the answer.
    const std::string key = lower(face) + '\x1f' + std::to_string(charset);
    if (auto it = m_families.find(key); it != m_families.end()) return it->second;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_LANG, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    const char* lang = charsetLang(charset);
    const std::string want = lower(name);
    bool found = false;
    for (int i = 0; set != nullptr && i < set->nfont && !found; ++i) {
      FcPattern* font = set->fonts[i];
      bool named = false;
      FcChar8* fam = nullptr;
      for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &fam) == FcResultMatch; ++n)
        if (lower(reinterpret_cast<const char*>(fam)) == want) named = true;
      if (!named) continue;
      // Support for the language in another territory is enough; only FcLangDifferentLang rules
      // the font out.
      if (lang != nullptr) {
        FcLangSet* ls = nullptr;
        if (FcPatternGetLangSet(font, FC_LANG, 0, &ls) != FcResultMatch ||
            FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>(lang)) == FcLangDifferentLang)
          continue;
      }
      if (vert && !supportsEastAsian(font)) continue;
      found = true;
    }
    if (set != nullptr) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    // Misses are remembered too, so a font installed later is not noticed by this engine.
    m_families[key] = found;
    return found;
  }

  FaceFile* openFile(FcPattern* match) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    const std::string path = reinterpret_cast<const char*>(file);
    // A collection file holds several faces, so the path alone does not identify one.
    auto key = std::make_pair(path, index);
    if (auto it = m_files.find(key); it != m_files.end()) return it->second.get();
    if (m_lib == nullptr) return nullptr;
    auto f = std::make_unique<FaceFile>();
    if (FT_New_Face(m_lib, path.c_str(), index, &f->face) != 0) return nullptr;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (blob != nullptr) {
      hb_face_t* hf = hb_face_create(blob, unsigned(index));
      // No scale is set, so HarfBuzz uses units per em and its positions come in font units, as
      // loadGlyph expects.
      f->hb = hb_font_create(hf);
      // The font keeps its own references to face and blob; only the local ones are dropped.
      hb_face_destroy(hf);
      hb_blob_destroy(blob);
    }
    f->eastAsian = supportsEastAsian(match);
    // The address stays good after the move, and map growth does not disturb it, since the map
    // holds pointers.
    FaceFile* raw = f.get();
    m_files.emplace(key, std::move(f));
    return raw;
  }

  FaceRef refOf(FcPattern* match) {
    FaceRef r;
    r.file = openFile(match);
    FcBool b = FcFalse;
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &b) == FcResultMatch) r.embolden = b != FcFalse;
    FcMatrix* m = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &m) == FcResultMatch && m != nullptr) {
      r.xx = m->xx;
      r.xy = m->xy;
      r.yx = m->yx;
      r.yy = m->yy;
    }
    return r;
  }

  FcPattern* requestPattern(const std::string& family, const TFont& font) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (const char* lang = charsetLang(font.charset))
      FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(pat, FC_WEIGHT,
                        (font.style & fsBold) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT,
                        (font.style & fsItalic) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    return pat;
  }

  // The face that draws ch in the font; vert tells whether the vertical form was asked for.
  const FaceRef* resolve(const TFont& font, char16_t ch, bool& vert) {
    vert = !font.name.empty() && font.name[0] == '@';
    const std::string name = vert ? font.name.substr(1) : font.name;
    const std::string lname = lower(name);
    // Underline and strike-out do not change the face, so they stay out of the key, and so does
    // the size.
    const Byte style = Byte(font.style & (fsBold | fsItalic));
    // This family is matched anew for each character, so that characters it lacks can come from
    // another font that has them.
    const bool perChar = lname == "tahoma";
    std::string key =
        lname + '\x1f' + std::to_string(font.charset) + '\x1f' + std::to_string(style);
    if (perChar) key += '\x1f' + std::to_string(unsigned(ch));
    // Pointers to elements of an unordered_map survive rehashing, so the result and m_glyph.ref
    // stay valid, and equal pointers mean the same entry.
    if (auto it = m_faces.find(key); it != m_faces.end())
      return it->second.file != nullptr ? &it->second : nullptr;
    FcPattern* pat = requestPattern(name.empty() ? std::string("sans-serif") : name, font);
    FaceRef ref;
    if (perChar) {
      FcCharSet* cs = FcCharSetCreate();
      FcCharSetAddChar(cs, ch);
      FcPatternAddCharSet(pat, FC_CHARSET, cs);
      FcCharSetDestroy(cs);
    }
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    if (perChar) {
      FcResult r;
      FcFontSet* set = FcFontSort(nullptr, pat, FcTrue, nullptr, &r);
      // The list runs from best to worst match, so the first font that has ch is taken.
      for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcCharSet* fcs = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &fcs) != FcResultMatch ||
            !FcCharSetHasChar(fcs, ch))
          continue;
        FcPattern* m = FcFontRenderPrepare(nullptr, pat, set->fonts[i]);
        if (m != nullptr) {
          ref = refOf(m);
          FcPatternDestroy(m);
        }
        break;
      }
      if (set != nullptr) FcFontSetDestroy(set);
    }
    // Reached by ordinary families, and by the per-character search when no font had ch or its
    // file did not open.
    if (ref.file == nullptr) {
      FcResult r;
      FcPattern* m = FcFontMatch(nullptr, pat, &r);
      if (m != nullptr) {
        ref = refOf(m);
        FcPatternDestroy(m);
      }
    }
    FcPatternDestroy(pat);
    // Stored even without a file, so a failed lookup is not repeated.
    auto [it, inserted] = m_faces.emplace(key, ref);
    return it->second.file != nullptr ? &it->second : nullptr;
  }

  // The glyph of the vertical form: the font's vertical alternate of ch when it has one.
  FT_UInt verticalGlyph(FaceFile& f, char16_t ch, FT_UInt g) {
    if (auto it = f.vertGlyphs.find(ch); it != f.vertGlyphs.end()) return it->second;
    FT_UInt v = g;
    if (f.hb != nullptr) {
      hb_buffer_t* buf = hb_buffer_create();
      const std::uint16_t u = ch;
      hb_buffer_add_utf16(buf, &u, 1, 0, 1);
      // Top-to-bottom shaping makes HarfBuzz apply the font's vertical alternates.
      hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
      hb_buffer_set_language(buf, hb_language_from_string("ja", -1));
      hb_buffer_guess_segment_properties(buf);
      hb_shape(f.hb, buf, nullptr, 0);
      unsigned n = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
      // After shaping, codepoint holds a glyph index. Several glyphs or glyph 0 keep the ordinary
      // g.
      if (n == 1 && info[0].codepoint != 0) v = info[0].codepoint;
      hb_buffer_destroy(buf);
    }
    f.vertGlyphs.emplace(ch, v);
    return v;
  }

  bool loadGlyph(const TFont& font, char16_t ch, const MAT2& mat, bool wantGray) {
    bool vert = false;
    const FaceRef* ref = resolve(font, ch, vert);
    if (ref == nullptr) return false;
    FaceFile& file = *ref->file;
    FT_Face face = file.face;
    FT_UInt gid = FT_Get_Char_Index(face, ch);
    if (face->units_per_EM == 0) return false;
    if (gid == 0) {
      // Control characters no face draws (the line break's CR and LF) are blanks.
      if (ch >= 0x20) return false;
      // A reset glyph is not valid, so it never counts as cached; its empty data gives size 0, and
      // the sides of 1 pass glyphBoxValid.
      m_glyph = Last{};
      m_glyph.gm.gmBlackBoxX = m_glyph.gm.gmBlackBoxY = 1;
      return true;
    }
    bool upright = false;
    if (vert && file.eastAsian) {
      const FT_UInt v = verticalGlyph(file, ch, gid);
      const TVerticalOrientation vo = verticalOrientation(ch);
      // True for characters whose class is U or Tu, or when the font gave a different glyph; xf
      // then turns the outline a quarter counterclockwise. Others keep their horizontal form.
      upright = vo == kVoU || vo == kVoTu || v != gid;
      gid = v;
    }
    const Integer em = mulDiv(font.size, font.pixelsPerInch, 72);
    if (em < 0 || em > 16384) return false;
    // A glyph built with grey also holds its records and serves both formats; one built without
    // cannot answer a grey query.
    if (m_glyph.valid && m_glyph.ref == ref && m_glyph.gid == gid && m_glyph.em == em &&
        m_glyph.upright == upright && std::memcmp(&m_glyph.mat, &mat, sizeof(MAT2)) == 0 &&
        (m_glyph.gray || !wantGray))
      return true;
    // Cleared first, since a failure further down can leave m_glyph partly overwritten.
    m_glyph.valid = false;
    if (FT_Load_Glyph(face, gid, kLoadFlags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    double advance = double(slot->metrics.horiAdvance);
    if (ref->embolden) {
      // One twenty-fourth of the em: 2048 units give 85. The slot's outline is changed in place,
      // so records and grey image both get it.
      const FT_Pos str = FT_Pos(face->units_per_EM / 24);
      FT_Outline_EmboldenXY(&slot->outline, str, str);
      advance += double(str);
    }
    const double s = double(em) / face->units_per_EM;
    double vox = 0, voy = 0;
    if (upright) {
      hb_position_t hx = 0, hy = 0;
      if (file.hb != nullptr) hb_font_get_glyph_v_origin(file.hb, gid, &hx, &hy);
      vox = hx * s;
      voy = hy * s;
      // HarfBuzz counts vertical advances as negative downward, so the sign is turned.
      const double va = file.hb != nullptr ? -double(hb_font_get_glyph_v_advance(file.hb, gid))
                                           : double(face->units_per_EM);
      advance = va > 0 ? va : double(face->units_per_EM);
    }
    const double m11 = fixedValue(mat.eM11), m12 = fixedValue(mat.eM12);
    const double m21 = fixedValue(mat.eM21), m22 = fixedValue(mat.eM22);
    const double half = em / 2.0;
    // Font units to device pixels: synthetic slant, scale, turning, the query's transformation.
    auto xf = [&](double fx, double fy, double& ox, double& oy) {
      double x = (ref->xx * fx + ref->xy * fy) * s;
      double y = (ref->yx * fx + ref->yy * fy) * s;
      if (upright) {
        // The vertical origin goes to x 0 and half an em up: with em 16 it lands on (0, 8).
        const double tx = -(y - voy);
        const double ty = half + x - vox;
        x = tx;
        y = ty;
      }
      ox = m11 * x + m21 * y;
      oy = m12 * x + m22 * y;
    };

    Decomposed d;
    FT_Outline_Funcs funcs{&moveTo, &lineTo, &conicTo, &cubicTo, 0, 0};
    if (FT_Outline_Decompose(&slot->outline, &funcs, &d) != 0) return false;

    // The points as 16.16 values; their box rounded outward is the black box.
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<POINTFX> pts;
    pts.reserve(d.prims.size() * 3);
    for (const Prim& p : d.prims) {
      const int n = p.type == kTtPrimCspline ? 3 : 1;
      for (int k = 0; k < n; ++k) {
        double x, y;
        xf(p.p[2 * k], p.p[2 * k + 1], x, y);
        // Keeps the points inside the 16.16 range; written negated so that a NaN fails too.
        if (!(std::fabs(x) < 32000.0 && std::fabs(y) < 32000.0)) return false;
        const POINTFX fx{toFixed(x), toFixed(y)};
        // Measured on the rounded values, so the box encloses the points as returned.
        const double rx = fixedValue(fx.x), ry = fixedValue(fx.y);
        if (!any) {
          x0 = x1 = rx;
          y0 = y1 = ry;
          any = true;
        }
        x0 = std::min(x0, rx);
        x1 = std::max(x1, rx);
        y0 = std::min(y0, ry);
        y1 = std::max(y1, ry);
        pts.push_back(fx);
      }
    }
    GLYPHMETRICS gm{};
    if (any) {
      // x from 0.3 to 7.2 gives 0 to 8, a width of 8. Control points count as well, so the box can
      // be larger than the ink.
      const Integer bx0 = Integer(std::floor(x0)), by0 = Integer(std::floor(y0));
      const Integer bx1 = Integer(std::ceil(x1)), by1 = Integer(std::ceil(y1));
      gm.gmBlackBoxX = Cardinal(std::max(1, bx1 - bx0));
      gm.gmBlackBoxY = Cardinal(std::max(1, by1 - by0));
      gm.gmptGlyphOrigin = {bx0, by1};
    } else {
      gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
    }
    const double adv = advance * s;
    gm.gmCellIncX = std::int16_t(std::lround(std::clamp(m11 * adv, -32768.0, 32767.0)));
    gm.gmCellIncY = std::int16_t(std::lround(std::clamp(-m12 * adv, -32768.0, 32767.0)));

    // The polygon records: one per contour, runs of lines and of cubics as one record each.
    std::vector<Byte>& out = m_glyph.bezier;
    out.clear();
    // pi walks pts in the order the loop above filled it: one point per move or line, three per
    // cubic.
    std::size_t header = 0, record = 0, pi = 0;
    Word recordType = 0, recordCount = 0;
    // The count is known only when a run ends, so it is written back into the record's header
    // then.
    auto closeRecord = [&] {
      if (recordType != 0) {
        put<Word>(out, record + 2, recordCount);
        recordType = 0;
      }
    };
    auto closePolygon = [&] {
      closeRecord();
      // The first field is the polygon's length in bytes, header included.
      if (!out.empty()) put<Cardinal>(out, header, Cardinal(out.size() - header));
    };
    for (const Prim& p : d.prims) {
      if (p.type == 0) {
        closePolygon();
        header = out.size();
        out.resize(out.size() + kTtPolygonHeaderBytes);
        put<Cardinal>(out, header + 4, kTtPolygonType);
        put<POINTFX>(out, header + 8, pts[pi++]);
        continue;
      }
      if (out.empty()) return false;  // a curve before any contour began
      const int n = p.type == kTtPrimCspline ? 3 : 1;
      // A new record starts when the type changes or when three more points could overflow the
      // 16-bit count. Two cubics in a row share one record with count 6.
      if (recordType != p.type || recordCount > 0xFFFF - 3) {
        closeRecord();
        record = out.size();
        out.resize(out.size() + 4);
        put<Word>(out, record, p.type);
        recordType = p.type;
        recordCount = 0;
      }
      for (int k = 0; k < n; ++k) {
        const std::size_t at = out.size();
        out.resize(at + sizeof(POINTFX));
        put<POINTFX>(out, at, pts[pi++]);
      }
      recordCount = Word(recordCount + n);
    }
    closePolygon();

    m_glyph.gray8.clear();
    if (wantGray && any) {
      // FreeType's own grey rendering of the same outline, at the black box.
      const Cardinal pitch = (gm.gmBlackBoxX + 3) & ~Cardinal(3);
      // Rows are padded to a multiple of 4 bytes: width 5 takes 8. The zeros matter, as FreeType
      // draws into the bitmap without clearing it.
      m_glyph.gray8.assign(std::size_t(pitch) * gm.gmBlackBoxY, 0);
      FT_Outline& o = slot->outline;
      for (int i = 0; i < o.n_points; ++i) {
        double x, y;
        xf(double(o.points[i].x), double(o.points[i].y), x, y);
        // FreeType wants 1/64 pixels from the bitmap's lower left, so the box corner moves to (0,
        // 0). This overwrites the outline and must follow the decomposition.
        o.points[i].x = FT_Pos(std::lround((x - gm.gmptGlyphOrigin.x) * 64.0));
        o.points[i].y =
            FT_Pos(std::lround((y - (gm.gmptGlyphOrigin.y - Integer(gm.gmBlackBoxY))) * 64.0));
      }
      FT_Bitmap bm;
      FT_Bitmap_Init(&bm);
      bm.rows = gm.gmBlackBoxY;
      bm.width = gm.gmBlackBoxX;
      bm.pitch = int(pitch);
      bm.buffer = m_glyph.gray8.data();
      bm.num_grays = 256;
      bm.pixel_mode = FT_PIXEL_MODE_GRAY;
      if (FT_Outline_Get_Bitmap(m_lib, &o, &bm) != 0) return false;
      // From 0..255 to the 0..64 levels, rounded: 255 gives 64 and 128 gives 32.
      for (Byte& v : m_glyph.gray8) v = Byte((unsigned(v) * 64 + 127) / 255);
    }
    m_glyph.ref = ref;
    m_glyph.gid = gid;
    m_glyph.em = em;
    m_glyph.upright = upright;
    m_glyph.mat = mat;
    m_glyph.gray = wantGray;
    m_glyph.gm = gm;
    m_glyph.valid = true;
    return true;
  }

  std::mutex m_mutex;
  FT_Library m_lib = nullptr;
  // Entries are never removed, as m_faces points into this map and m_glyph.ref into m_faces.
  std::map<std::pair<std::string, int>, std::unique_ptr<FaceFile>> m_files;
  std::unordered_map<std::string, FaceRef> m_faces;
  std::unordered_map<std::string, bool> m_families;
  std::string m_defaultFace;
  // The last glyph asked for, in the form every outline query answers from.
  struct Last {
    const FaceRef* ref = nullptr;
    FT_UInt gid = 0;
    Integer em = 0;
    bool upright = false;
    MAT2 mat{};
    bool gray = false;
    bool valid = false;
    GLYPHMETRICS gm{};
    std::vector<Byte> bezier, gray8;
  } m_glyph;
};

}  // namespace

std::unique_ptr<platform::IFontEngine> createSystemFontEngine() {
  return std::make_unique<TSystemFontEngine>();
}

}  // namespace vg
