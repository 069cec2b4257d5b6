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

namespace {

enum class FieldKind : Byte { ByteInt, Float, Int, LongBool, Colour, Ignored };

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTrue = 1;  // LongBool default: stored as -1

// A field of the record: where it lies, how values convert, what Init writes and, when
// bounded, the range a written value is brought into (a NaN falls to the minimum). Only the
// fields the renderer's tables and buffers index are bounded.
struct FieldRow {
  std::size_t offset;
  FieldKind kind;
  double def;
  bool bounded = false;
  double min = -kInf;
  double max = kInf;
};

// One row per TBrushParamType, in its order.
// clang-format off
constexpr FieldRow kFields[kBrushParamTypeCount] = {
    //  field                                       kind                 default     bounded  min                 max
    {offsetof(TBrushParam, mode),                   FieldKind::ByteInt,  0},
    {offsetof(TBrushParam, diameter),               FieldKind::Float,    1.0},
    {offsetof(TBrushParam, roundness),              FieldKind::Float,    1.0,        true,    kBrushMinRoundness, kInf},
    {offsetof(TBrushParam, angle),                  FieldKind::Float,    0},
    {offsetof(TBrushParam, hardness),               FieldKind::Float,    0,          true,    0.0,                1.0},
    {offsetof(TBrushParam, minimumDiameter),        FieldKind::Float,    0},
    {offsetof(TBrushParam, opacity),                FieldKind::Float,    1.0},
    {offsetof(TBrushParam, space),                  FieldKind::Float,    10.0},
    {offsetof(TBrushParam, smooth),                 FieldKind::Int,      2,          true,    0,                  kBrushMaxSmooth},
    {offsetof(TBrushParam, antiAlias),              FieldKind::LongBool, kTrue},
    {offsetof(TBrushParam, color),                  FieldKind::Colour,   0},
    {offsetof(TBrushParam, bgcolor),                FieldKind::Colour,   0xFFFFFFFF},
    {offsetof(TBrushParam, mixColor),               FieldKind::LongBool, kTrue},
    {offsetof(TBrushParam, colorMixIntensity),      FieldKind::Float,    0},
    {offsetof(TBrushParam, colorMixInfluence),      FieldKind::Float,    0},
    {offsetof(TBrushParam, waterEdgeIntensity),     FieldKind::Float,    0},
    {offsetof(TBrushParam, effectIntensity),        FieldKind::Float,    0},
    {offsetof(TBrushParam, diameterChange),         FieldKind::LongBool, kTrue},
    {offsetof(TBrushParam, opacityChange),          FieldKind::LongBool, kTrue},
    {offsetof(TBrushParam, autoCalcSpace),          FieldKind::LongBool, kTrue},
    {offsetof(TBrushParam, angleDirection),         FieldKind::LongBool, 0},
    {offsetof(TBrushParam, sprayBiplane),           FieldKind::LongBool, kTrue},
    {offsetof(TBrushParam, drawPattern),            FieldKind::LongBool, 0},
    {offsetof(TBrushParam, nibPatternWidth),        FieldKind::Float,    1.0},
    {offsetof(TBrushParam, nibPatternScale),        FieldKind::Float,    1.0},
    {offsetof(TBrushParam, nibPatternRipmap),       FieldKind::Ignored,  0},
    {offsetof(TBrushParam, diameterJitter),         FieldKind::Float,    0},
    {offsetof(TBrushParam, opacityJitter),          FieldKind::Float,    0},
    {offsetof(TBrushParam, roundnessJitter),        FieldKind::Float,    0},
    {offsetof(TBrushParam, angleJitter),            FieldKind::Float,    0},
    {offsetof(TBrushParam, sprayJitter),            FieldKind::Float,    0},
    {offsetof(TBrushParam, hueJitter),              FieldKind::Float,    0},
    {offsetof(TBrushParam, saturationJitter),       FieldKind::Float,    0},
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

template <class T>
T load(const TBrushParam& p, std::size_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const Byte*>(&p) + offset, sizeof(T));
  return v;
}

// Brings a bounded field within its row's range; other fields are left alone. Written so that
// NaN falls to the minimum.
void clampField(TBrushParam& p, TBrushParamType type) {
  const FieldRow& row = kFields[type];
  if (!row.bounded) return;
  if (row.kind == FieldKind::Float) {
    const Single v = load<Single>(p, row.offset);
    const Single lo = static_cast<Single>(row.min), hi = static_cast<Single>(row.max);
    store(p, row.offset, (v >= lo) ? (v <= hi ? v : hi) : lo);
  } else if (row.kind == FieldKind::Int) {
    const Integer v = load<Integer>(p, row.offset);
    const Integer lo = static_cast<Integer>(row.min), hi = static_cast<Integer>(row.max);
    store(p, row.offset, v < lo ? lo : (v > hi ? hi : v));
  }
}

// Writes a row's default in the field's own form.
void storeDefault(TBrushParam& p, const FieldRow& row) {
  switch (row.kind) {
    case FieldKind::ByteInt:
      store(p, row.offset, static_cast<Byte>(row.def));
      break;
    case FieldKind::Float:
      store(p, row.offset, static_cast<Single>(row.def));
      break;
    case FieldKind::Int:
      store(p, row.offset, static_cast<Integer>(row.def));
      break;
    case FieldKind::LongBool:
      store(p, row.offset, static_cast<Integer>(row.def != 0 ? -1 : 0));
      break;
    case FieldKind::Colour:
      store(p, row.offset, static_cast<Cardinal>(row.def));
      break;
    case FieldKind::Ignored:
      break;
  }
}

}  // namespace

void TBrushParam::Init() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  for (const FieldRow& row : kFields) storeDefault(*this, row);
  pressureGamma = 1.0f;  // the drawing window's own field, not a recorded one
  nibPatternRipmap = nullptr;
}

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
  for (int t = 0; t < kBrushParamTypeCount; ++t) clampField(*this, static_cast<TBrushParamType>(t));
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
