/*
 * Answers questions about a kind of file dialog from one constant table, kKinds, whose rows are
 * indexed directly by the kind's value. The lookups go through rowOf, which turns a value outside
 * the kinds into null, and each caller then returns its own fallback. Filter texts are assembled
 * from shared entries, with the program's name filled in, into one string separated by "|".
 * splitFilterString takes such a string apart again into descriptions and patterns, and
 * nameFilterText formats one of those for display. Nothing here keeps state, so the calls may come
 * in any order.
 */
#include "files/fileDialogKinds.h"

#include <array>

namespace vg {

namespace {

// The filter entries the kinds share; "%s" stands for the program's name.
enum eFilterEntry : Byte {
  // These values index kFilterEntries, so the two lists must keep the same order; an entry
  // inserted in one needs its partner at the same place in the other.
  feKxi,
  feWpb,
  feBmp,
  feJpeg,
  fePng,
  fePsd,
  feAllImages,
  feAllFiles,
  feZv6,
  feZv5,
  feZv4,
  feZv3,
  feZvs,
  feDud,
  feAllEvents,
  fePmt,
  fePsh,
  feZpl,
  feAco,
  fePcs,
  feAllPalettes,
  feZgs,
  feZts,
  feZsl,
  feCur,
  // Sizes kFilterEntries. One text too many fails to compile, but one too few compiles and leaves
  // an empty text at the end.
  feCount
};

// clang-format off
constexpr std::array<std::string_view, feCount> kFilterEntries = {
    "%s (*.kxi)|*.kxi",
    "Verdigrain1.1 (*.wpb)|*.wpb",
    "BMP (*.bmp)|*.bmp",
    "JPEG (*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi)|*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi",
    "PNG (*.png)|*.png",
    "Photoshop (*.psd)|*.psd",
    "すべての画像|*.kxi;*.wpb;*.bmp;*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi;*.png;*.psd",
    "すべてのファイル|*.*",
    "%s6 イベント (*.zv6)|*.zv6",
    "%s5 イベント (*.zv5/*.qne)|*.zv5;*.qne",
    "%s4 イベント (*.zv4/*.qa4)|*.zv4;*.qa4",
    "%s3 イベント (*.zv3/*.qa3)|*.zv3;*.qa3",
    "%s2.2 イベント (*.zvs)|*.zvs",
    "Verdigrain1.1 イベント (*.dud)|*.dud",
    "すべてのイベント|*.dud;*.zvs;*.zv3;*.qa3;*.zv4;*.zv5;*.zv6;*.qa4;*.qne",
    "%s ブラシ集 (*.pmt)|*.pmt",
    "%s ペン先集 (*.psh)|*.psh",
    "%s パレット (*.zpl)|*.zpl",
    "Adobe 色見本 (*.aco)|*.aco",
    "Painter カラーセット (*.pcs/*.txt)|*.pcs;*.txt",
    "すべてのパレット|*.zpl;*.aco;*.pcs;*.txt",
    "%s グラデーション集 (*.zgs)|*.zgs",
    "%s トーン集 (*.zts)|*.zts",
    "%s ショートカット集 (*.zsl)|*.zsl",
    "カーソル (*.cur)|*.cur",
};

// These lists must stay lower case, with dots and single spaces: checkFileExt lowers only the
// extension it is asked about and compares whole words.
constexpr std::string_view kAllImageExts = ".kxi .wpb .bmp .jpg .jpeg .jpe .jif .jfif .jfi .png .psd";
constexpr std::string_view kGeneralImageExts = ".bmp .jpg .jpeg .jpe .jif .jfif .jfi .png .psd";
constexpr std::string_view kPaletteExts = ".zpl .aco .pcs .txt";

// One row per kind: the dialog, the default extension (with its dot), the extensions
// checkFileExt accepts (space-separated), the filter entries in order, and for save kinds the
// extension of each filter index from 1 (one entry: the same at every index).
struct SKindRow {
  TOpenFilterType kind;
  eFileDialogClass dialog;
  std::string_view defaultExt;
  std::string_view accepted;
  std::array<eFilterEntry, 8> entries;
  // The unused places of entries are zero, which is feKxi, so a loop must stop at this count and
  // not at the array's end.
  Byte entryCount;
  std::array<std::string_view, 5> saveExts;
  // Zero for open kinds. With exactly one extension, getFilterExt ignores the filter index.
  Byte saveExtCount;
};

using C = eFileDialogClass;
constexpr std::array<SKindRow, kOpenFilterTypeCount> kKinds = {{
    {ofAllImagesR, C::PreviewOpen, ".kxi", kAllImageExts,
     {feKxi, feWpb, feBmp, feJpeg, fePng, fePsd, feAllImages, feAllFiles}, 8, {}, 0},
    {ofGeneralImagesR, C::PreviewOpen, ".bmp", kGeneralImageExts, {feBmp, feJpeg, fePng}, 3, {}, 0},
    {ofEventsR, C::PreviewOpen, ".zv4", ".dud .zvs .zv3 .qa3 .zv4 .qa4",
     {feZv6, feZv5, feZv4, feZv3, feZvs, feDud, feAllEvents}, 7, {}, 0},
    {ofPenMethodsR, C::PlainOpen, ".pmt", ".pmt", {fePmt}, 1, {}, 0},
    {ofPenShapesR, C::PlainOpen, ".psh", ".psh", {fePsh}, 1, {}, 0},
    {ofColorPalettesR, C::PlainOpen, ".zpl", kPaletteExts, {feZpl, feAco, fePcs, feAllPalettes}, 4, {}, 0},
    {ofGradientsR, C::PlainOpen, ".zgs", ".zgs", {feZgs}, 1, {}, 0},
    {ofScreenTonesR, C::PlainOpen, ".zts", ".zts", {feZts}, 1, {}, 0},
    {ofShortCutR, C::PlainOpen, ".zsl", ".zsl", {feZsl}, 1, {}, 0},
    {ofAllImagesW, C::PreviewSave, ".kxi", kAllImageExts,
     {feKxi, feBmp, feJpeg, fePng, fePsd}, 5, {".kxi", ".bmp", ".jpg", ".png", ".psd"}, 5},
    {ofGeneralImagesW, C::PreviewSave, ".bmp", kGeneralImageExts,
     {feBmp, feJpeg, fePng}, 3, {".bmp", ".jpg", ".png"}, 3},
    // A recording is exported as version 6, the one filter listed, so a name typed without
    // extension becomes a .zv6 file.
    {ofEventsW, C::PreviewSave, ".zv4", ".zv4", {feZv6}, 1, {".zv6"}, 1},
    {ofPenMethodsW, C::PlainSave, ".pmt", ".pmt", {fePmt}, 1, {".pmt"}, 1},
    {ofPenShapesW, C::PlainSave, ".psh", ".psh", {fePsh}, 1, {".psh"}, 1},
    {ofColorPalettesW, C::PlainSave, ".zpl", kPaletteExts,
     {feZpl, feAco, fePcs}, 3, {".zpl", ".aco", ".pcs"}, 3},
    {ofGradientsW, C::PlainSave, ".zgs", ".zgs", {feZgs}, 1, {".zgs"}, 1},
    {ofScreenTonesW, C::PlainSave, ".zts", ".zts", {feZts}, 1, {".zts"}, 1},
    {ofShortCutW, C::PlainSave, ".zsl", ".zsl", {feZsl}, 1, {".zsl"}, 1},
    {ofDefaultPaletteR, C::PlainOpen, ".zpl", ".zpl", {feZpl}, 1, {}, 0},
    {ofLayerImagesW, C::PreviewSave, ".bmp", ".bmp .png", {feBmp, fePng}, 2, {".bmp", ".png"}, 2},
    {ofCursorR, C::PlainOpen, ".cur", ".cur .ani", {feCur}, 1, {}, 0},
}};
// clang-format on

constexpr bool rowsInOrder() {
  // Runs at compile time. rowOf uses the kind as the index without searching, so a row out of
  // place would answer for another kind; here it stops the build instead.
  for (int i = 0; i < kOpenFilterTypeCount; ++i)
    if (kKinds[i].kind != i) return false;
  return true;
}
static_assert(rowsInOrder(), "a row's place is its kind");

// The pointer leads into the constant table, so it stays valid for the whole run and nobody frees
// it.
const SKindRow* rowOf(TOpenFilterType kind) {
  return isOpenFilterType(kind) ? &kKinds[kind] : nullptr;
}

// Changes only A to Z and ignores the locale, so the bytes of other characters pass through as
// they are.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Replaces the first "%s" only: "%s (*.kxi)|*.kxi" becomes "Verdigrain (*.kxi)|*.kxi". An entry
// without the mark comes back unchanged.
std::string withProgramName(std::string_view entry) {
  std::string out;
  const std::size_t at = entry.find("%s");
  if (at == std::string_view::npos) return std::string(entry);
  out.append(entry.substr(0, at));
  out.append(kFilterProgramName);
  out.append(entry.substr(at + 2));
  return out;
}

// Keeps empty parts, so n separators give n + 1 parts and an empty text gives one empty part.
std::vector<std::string> splitAt(std::string_view text, char sep) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(sep, from);
    // Without a further separator, at is npos, and substr then takes everything to the end as the
    // last part.
    parts.emplace_back(text.substr(from, at == std::string_view::npos ? at : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

}  // namespace

bool isOpenFilterType(Integer kind) { return kind >= 0 && kind < kOpenFilterTypeCount; }

bool isSaveFilterType(TOpenFilterType kind) {
  const SKindRow* row = rowOf(kind);
  return row != nullptr && (row->dialog == C::PreviewSave || row->dialog == C::PlainSave);
}

eFileDialogClass fileDialogClass(TOpenFilterType kind) {
  const SKindRow* row = rowOf(kind);
  // A value outside the kinds falls back to the plain open dialog, since there is no enumerator
  // for none.
  return row != nullptr ? row->dialog : C::PlainOpen;
}

// The extension must bring its dot: ".JPG" is lowered to ".jpg" and can match, while "jpg" matches
// nothing.
bool checkFileExt(std::string_view ext, TOpenFilterType kind) {
  const SKindRow* row = rowOf(kind);
  if (row == nullptr || ext.empty()) return false;
  std::string lower(ext);
  for (char& c : lower) c = lowerAscii(c);
  for (const std::string& accepted : splitAt(row->accepted, ' '))
    if (accepted == lower) return true;
  return false;
}

std::string getFilterString(TOpenFilterType kind) {
  const SKindRow* row = rowOf(kind);
  if (row == nullptr) return {};
  std::string out;
  for (int i = 0; i < row->entryCount; ++i) {
    if (i > 0) out += '|';
    // Each entry already holds one "|" between description and patterns, so the joined text
    // strictly alternates the two. Three entries give six parts, the pairing splitFilterString
    // counts on.
    out += withProgramName(kFilterEntries[row->entries[i]]);
  }
  return out;
}

std::string getFilterDefaultExt(TOpenFilterType kind) {
  const SKindRow* row = rowOf(kind);
  // substr(1) drops the dot and would throw on an empty string, so every row needs a default
  // extension, open kinds included.
  return row != nullptr ? std::string(row->defaultExt.substr(1)) : std::string();
}

std::string getFilterExt(TOpenFilterType kind, Integer filterIndex) {
  const SKindRow* row = rowOf(kind);
  if (row == nullptr || row->saveExtCount == 0) return {};
  // This test comes before the range check, so a kind with a single extension gives it even for
  // index 0 or one past the end.
  if (row->saveExtCount == 1) return std::string(row->saveExts[0]);
  if (filterIndex < 1 || filterIndex > row->saveExtCount) return {};
  return std::string(row->saveExts[filterIndex - 1]);
}

std::vector<SFileFilterEntry> splitFilterString(std::string_view filter) {
  std::vector<SFileFilterEntry> entries;
  if (filter.empty()) return entries;
  const std::vector<std::string> parts = splitAt(filter, '|');
  // Steps over pairs; a last description without a pattern part is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    SFileFilterEntry e;
    e.description = parts[i];
    // The description's own bracketed list gives way to the one the dialog builds.
    if (!e.description.empty() && e.description.back() == ')') {
      // Searching from the end removes only the last bracket: "BMP (*.bmp)" becomes "BMP", and
      // nameFilterText later adds the pattern list back. Without this the list would show twice.
      const std::size_t open = e.description.rfind(" (");
      if (open != std::string::npos) e.description.resize(open);
    }
    for (std::string& p : splitAt(parts[i + 1], ';'))
      e.patterns.push_back(p == "*.*" ? std::string("*") : std::move(p));
    entries.push_back(std::move(e));
  }
  return entries;
}

// For the JPEG patterns "*.jpg" and "*.jpeg" under "JPEG" this gives "JPEG (*.jpg *.jpeg)".
std::string nameFilterText(const SFileFilterEntry& entry) {
  std::string out = entry.description + " (";
  for (std::size_t i = 0; i < entry.patterns.size(); ++i) {
    if (i > 0) out += ' ';
    out += entry.patterns[i];
  }
  return out + ')';
}

std::string replaceFileExt(std::string_view name, std::string_view ext) {
  const std::size_t sep = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  // A dot before the last "/" belongs to a folder: "a.b/name" has no extension, so ext is appended
  // to the whole name.
  const bool hasExt = dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep);
  std::string out(hasExt ? name.substr(0, dot) : name);
  out.append(ext);
  return out;
}

}  // namespace vg
