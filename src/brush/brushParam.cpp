#include "brush/brushParam.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace vg {

static_assert(std::endian::native == std::endian::little,
              "the brush record's byte layout is little-endian");

void TBrushParam::Init() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  constexpr Integer kTrue = -1;
  mode = 0;
  diameter = 1.0f;
  roundness = 1.0f;
  angle = 0;
  hardness = 0;
  minimumDiameter = 0;
  opacity = 1.0f;
  space = 10.0f;
  smooth = 2;
  antiAlias = kTrue;
  pressureGamma = 1.0f;
  color = sBGRA::fromWord(0);
  bgcolor = sBGRA::fromWord(0xFFFFFFFFu);
  mixColor = kTrue;
  diameterChange = kTrue;
  opacityChange = kTrue;
  autoCalcSpace = kTrue;
  angleDirection = 0;
  sprayBiplane = kTrue;
  drawPattern = 0;
  nibPatternWidth = 1.0f;
  nibPatternScale = 1.0f;
  nibPatternRipmap = nullptr;
}

namespace {

enum class FieldKind : Byte { ByteInt, Float, Int, LongBool, Colour, Ignored };

struct FieldRow {
  std::size_t offset;
  FieldKind kind;
};

// One row per TBrushParamType, in its order.
// clang-format off
constexpr FieldRow kFields[kBrushParamTypeCount] = {
    {offsetof(TBrushParam, mode), FieldKind::ByteInt},
    {offsetof(TBrushParam, diameter), FieldKind::Float},
    {offsetof(TBrushParam, roundness), FieldKind::Float},
    {offsetof(TBrushParam, angle), FieldKind::Float},
    {offsetof(TBrushParam, hardness), FieldKind::Float},
    {offsetof(TBrushParam, minimumDiameter), FieldKind::Float},
    {offsetof(TBrushParam, opacity), FieldKind::Float},
    {offsetof(TBrushParam, space), FieldKind::Float},
    {offsetof(TBrushParam, smooth), FieldKind::Int},
    {offsetof(TBrushParam, antiAlias), FieldKind::LongBool},
    {offsetof(TBrushParam, color), FieldKind::Colour},
    {offsetof(TBrushParam, bgcolor), FieldKind::Colour},
    {offsetof(TBrushParam, mixColor), FieldKind::LongBool},
    {offsetof(TBrushParam, colorMixIntensity), FieldKind::Float},
    {offsetof(TBrushParam, colorMixInfluence), FieldKind::Float},
    {offsetof(TBrushParam, waterEdgeIntensity), FieldKind::Float},
    {offsetof(TBrushParam, effectIntensity), FieldKind::Float},
    {offsetof(TBrushParam, diameterChange), FieldKind::LongBool},
    {offsetof(TBrushParam, opacityChange), FieldKind::LongBool},
    {offsetof(TBrushParam, autoCalcSpace), FieldKind::LongBool},
    {offsetof(TBrushParam, angleDirection), FieldKind::LongBool},
    {offsetof(TBrushParam, sprayBiplane), FieldKind::LongBool},
    {offsetof(TBrushParam, drawPattern), FieldKind::LongBool},
    {offsetof(TBrushParam, nibPatternWidth), FieldKind::Float},
    {offsetof(TBrushParam, nibPatternScale), FieldKind::Float},
    {offsetof(TBrushParam, nibPatternRipmap), FieldKind::Ignored},
    {offsetof(TBrushParam, diameterJitter), FieldKind::Float},
    {offsetof(TBrushParam, opacityJitter), FieldKind::Float},
    {offsetof(TBrushParam, roundnessJitter), FieldKind::Float},
    {offsetof(TBrushParam, angleJitter), FieldKind::Float},
    {offsetof(TBrushParam, sprayJitter), FieldKind::Float},
    {offsetof(TBrushParam, hueJitter), FieldKind::Float},
    {offsetof(TBrushParam, saturationJitter), FieldKind::Float},
};
// clang-format on

// A whole text as a number; nullopt when anything but surrounding spaces is left over.
std::optional<double> parseNumber(const std::string& s) {
  if (s.empty()) return std::nullopt;
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return std::nullopt;
  return d;
}

bool equalsNoCase(const std::string& s, const char* word) {
  std::size_t n = std::strlen(word);
  if (s.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

std::optional<double> toDouble(const TBrushParamValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* s = std::get_if<std::string>(&v)) return parseNumber(*s);
  return std::nullopt;
}

// Whole numbers: fractions round to nearest, ties to even; out of the 64-bit range fails.
std::optional<std::int64_t> toInt64(const TBrushParamValue& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  const auto d = toDouble(v);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  const double r = std::nearbyint(*d);
  if (r < -9.2233720368547758e18 || r >= 9.2233720368547758e18) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

std::optional<Integer> toInteger(const TBrushParamValue& v) {
  const auto i = toInt64(v);
  if (!i || *i < std::numeric_limits<Integer>::min() || *i > std::numeric_limits<Integer>::max())
    return std::nullopt;
  return static_cast<Integer>(*i);
}

std::optional<bool> toBool(const TBrushParamValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* s = std::get_if<std::string>(&v)) {
    if (equalsNoCase(*s, "true")) return true;
    if (equalsNoCase(*s, "false")) return false;
  }
  const auto d = toDouble(v);
  if (!d) return std::nullopt;
  return *d != 0.0;
}

template <class T>
void store(TBrushParam& p, std::size_t offset, T value) {
  std::memcpy(reinterpret_cast<Byte*>(&p) + offset, &value, sizeof(T));
}

// Keeps hardness, roundness and smooth within what the tables and buffers take; other fields
// are left alone. Written so that NaN falls to the safe end.
void clampField(TBrushParam& p, TBrushParamType type) {
  switch (type) {
    case bptHardness: {
      const Single h = p.hardness;
      p.hardness = (h >= 0.0f) ? (h <= 1.0f ? h : 1.0f) : 0.0f;
      break;
    }
    case bptRoundness: {
      const Single r = p.roundness;
      if (!(r >= kBrushMinRoundness)) p.roundness = kBrushMinRoundness;
      break;
    }
    case bptSmooth: {
      const Integer v = p.smooth;
      p.smooth = v < 0 ? 0 : (v > kBrushMaxSmooth ? kBrushMaxSmooth : v);
      break;
    }
    default:
      break;
  }
}

}  // namespace

bool TBrushParam::SetField(TBrushParamType type, const TBrushParamValue& value) {
  if (static_cast<int>(type) >= kBrushParamTypeCount) return false;
  const FieldRow row = kFields[type];
  // Work on a copy so that a failed conversion leaves the record as it was.
  TBrushParam next = *this;
  switch (row.kind) {
    case FieldKind::Float: {
      const auto d = toDouble(value);
      if (!d) return false;
      store(next, row.offset, static_cast<Single>(*d));
      break;
    }
    case FieldKind::ByteInt: {
      const auto i = toInteger(value);
      if (!i) return false;
      store(next, row.offset, static_cast<Byte>(static_cast<Cardinal>(*i) & 0xFFu));
      break;
    }
    case FieldKind::Int: {
      const auto i = toInteger(value);
      if (!i) return false;
      store(next, row.offset, *i);
      break;
    }
    case FieldKind::LongBool: {
      const auto b = toBool(value);
      if (!b) return false;
      store(next, row.offset, static_cast<Integer>(*b ? -1 : 0));
      break;
    }
    case FieldKind::Colour: {
      const auto i = toInt64(value);
      if (!i) return false;
      store(next, row.offset, static_cast<Cardinal>(static_cast<std::uint64_t>(*i) & 0xFFFFFFFFu));
      break;
    }
    case FieldKind::Ignored:
      return false;
  }
  // Only the field named is brought within its bounds: a single-field update changes nothing
  // else of the record (a zero-filled record keeps its roundness 0 until roundness is set).
  clampField(next, type);
  *this = next;
  return true;
}

void TBrushParam::ClampToTables() {
  clampField(*this, bptHardness);
  clampField(*this, bptRoundness);
  clampField(*this, bptSmooth);
}

TBrushParam::Bytes TBrushParam::Serialize() const {
  Bytes out{};
  TBrushParam copy = *this;
  // A process address means nothing outside this process; the slot is written as zeros.
  copy.nibPatternRipmap = nullptr;
  std::memcpy(out.data(), &copy, kBytes);
  return out;
}

TBrushParam TBrushParam::Deserialize(const Bytes& bytes) {
  TBrushParam p;
  std::memcpy(static_cast<void*>(&p), bytes.data(), kBytes);
  // Never trust a pointer read from bytes; the pyramid is attached separately.
  p.nibPatternRipmap = nullptr;
  p.ClampToTables();
  return p;
}

}  // namespace vg
