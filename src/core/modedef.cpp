#include "core/modedef.h"

#include <array>

namespace vg {

namespace {

struct ExtensionRow {
  std::string_view ext;  // lower case, dot included
  frmtType kind;
};

// Compared in this order; the first match decides.
// clang-format off
constexpr ExtensionRow kExtensions[] = {
    {".wpb", frmtWPB}, {".dud", frmtDUD},  {".kxi", frmtKXI},  {".zvs", frmtZVS},
    {".zv6", frmtZV6}, {".zv5", frmtZV5},  {".qne", frmtZV5},  {".zv4", frmtZV4},
    {".qa4", frmtZV4}, {".zv3", frmtZV3},  {".qa3", frmtZV3},  {".bmp", frmtBMP},
    {".jpg", frmtJPEG}, {".jpeg", frmtJPEG}, {".jpe", frmtJPEG}, {".png", frmtPNG},
    {".psd", frmtPSD},
};
// clang-format on

// Names may come from either platform's paths (recent-file lists, recorded file names).
constexpr bool isPathDelimiter(char c) { return c == '/' || c == '\\'; }

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != lower[i]) return false;
  return true;
}

// The text from the last dot that follows the last path delimiter, dot included; empty when
// there is none.
std::string_view extensionOf(std::string_view name) {
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '.') return name.substr(i);
    if (isPathDelimiter(name[i])) break;
  }
  return {};
}

constexpr std::array<Integer, pgtMaxNum> kGridIndex = {0, 3, 6, 1, 4, 7, 2, 5, 8};

}  // namespace

frmtType getFileFormatType(std::string_view fileName) {
  const std::string_view ext = extensionOf(fileName);
  if (ext.empty()) return frmtUnknown;
  for (const ExtensionRow& row : kExtensions)
    if (equalsIgnoringCase(ext, row.ext)) return row.kind;
  return frmtUnknown;
}

Integer pgTypeToGridIndex(pgType p) { return kGridIndex[p]; }

}  // namespace vg
