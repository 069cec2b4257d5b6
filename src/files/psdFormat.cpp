/*
 * Converts between a PSD file's byte layouts and native values. The field helpers move 2 or 4
 * bytes through a small buffer and reorder them with the get/put functions of the header. The row
 * codec is a pair of pure functions over caller-owned buffers, and the blend-key lookups scan one
 * constant table in both directions, so a mode and its key cannot drift apart. No state is kept
 * between calls.
 */
#include "files/psdFormat.h"

#include <cstring>

namespace vg {

bool readBE32(TStream& s, Cardinal& v) {
  Byte b[4];
  if (!s.readAll(b, 4)) {
    v = 0;
    return false;
  }
  v = getPsd32(b);
  return true;
}

bool readBE16(TStream& s, Word& v) {
  Byte b[2];
  if (!s.readAll(b, 2)) {
    v = 0;
    return false;
  }
  v = getPsd16(b);
  return true;
}

bool writeBE32(TStream& s, Cardinal v) {
  Byte b[4];
  putPsd32(b, v);
  return s.writeAll(b, 4);
}

bool writeBE16(TStream& s, Word v) {
  Byte b[2];
  putPsd16(b, v);
  return s.writeAll(b, 2);
}

Integer colorPlaneCount(Integer mode) {
  switch (mode) {
    case 0:
    case 1:
    case 2:
      return 1;
    case 3:
      return 3;
    case 4:
      return 4;
    default:
      return -1;
  }
}

Integer channelIndexOf(Integer id) {
  switch (id) {
    case 0:
      return 2;
    case 1:
      return 1;
    case 2:
      return 0;
    case -1:
      return 3;
    case -2:
      return 4;
    default:
      return -1;
  }
}

Integer packBits(const Byte* src, Byte* dst, Integer len) {
  Integer in = 0, out = 0;
  while (in < len) {
    // A lone last byte is written as a one-byte literal here, because the run test below reads
    // src[in + 1].
    if (len - in == 1) {
      dst[out++] = 0;
      dst[out++] = src[in++];
      break;
    }
    if (src[in] == src[in + 1]) {
      Integer run = 2;
      while (in + run < len && run < 128 && src[in + run] == src[in]) ++run;
      // A run of 3 stores 1 - 3 = -2, so a, a, a, b packs to FE a 00 b. 128 is the longest run,
      // stored as -127, which leaves -128 unused.
      dst[out++] = static_cast<Byte>(1 - run);
      dst[out++] = src[in];
      in += run;
      continue;
    }
    // A literal: append while the last byte differs from the next one.
    Integer n = 2;
    while (in + n < len && n < 128 && src[in + n - 1] != src[in + n]) ++n;
    // For x, y, y the literal stops at n = 2 and drops to 1, so both y bytes go into the run that
    // follows: 00 x FF y.
    if (in + n < len && src[in + n - 1] == src[in + n]) --n;  // it starts the next run
    dst[out++] = static_cast<Byte>(n - 1);
    std::memcpy(dst + out, src + in, std::size_t(n));
    out += n;
    in += n;
  }
  return out;
}

Integer unpackBits(const Byte* src, Integer srcLen, Byte* dst, Integer dstLen) {
  Integer in = 0, out = 0;
  while (in < srcLen) {
    const Integer n = static_cast<std::int8_t>(src[in++]);
    // A control byte of 2 copies 3 literal bytes and -2 repeats the next byte 3 times, while -128
    // is skipped without output. Both branches test the room on each side before they write.
    if (n >= 0) {
      const Integer k = n + 1;
      if (k > srcLen - in || k > dstLen - out) return -1;
      std::memcpy(dst + out, src + in, std::size_t(k));
      in += k;
      out += k;
    } else if (n != -128) {
      const Integer k = 1 - n;
      if (in >= srcLen || k > dstLen - out) return -1;
      std::memset(dst + out, src[in++], std::size_t(k));
      out += k;
    }
  }
  return out;
}

namespace {

// clang-format off
constexpr TLayerModeKeyPair kModeKeys[] = {
    {LM_STD, "norm"},        {LM_LIGHT, "lite"},       {LM_SCR, "scrn"},
    {LM_DODGE, "div "},      {LM_ADD, "lddg"},         {LM_DARK, "dark"},
    {LM_MUL, "mul "},        {LM_BURN, "idiv"},        {LM_SUBNEG, "lbrn"},
    {LM_SUB, "fsub"},        {LM_OVLY, "over"},        {LM_SOFTLIGHT, "sLit"},
    {LM_HARDLIGHT, "hLit"},  {LM_VIVIDLIGHT, "vLit"},  {LM_LINEARLIGHT, "lLit"},
    {LM_PINLIGHT, "pLit"},   {LM_DIF, "diff"},         {LM_EXCLUSION, "smud"},
    {LM_HUE, "hue "},        {LM_SATURATION, "sat "},  {LM_COLOR, "colr"},
    {LM_LUMINOSITY, "lum "}, {LM_PASSTHROUGH, "pass"},
};
// clang-format on
static_assert(sizeof kModeKeys / sizeof kModeKeys[0] == 23);

}  // namespace

const TLayerModeKeyPair* layerModeKeyTable(Integer& count) {
  count = Integer(sizeof kModeKeys / sizeof kModeKeys[0]);
  return kModeKeys;
}

TLayerMode layerModeOfKey(const Byte* key) {
  for (const TLayerModeKeyPair& p : kModeKeys)
    if (std::memcmp(p.key, key, 4) == 0) return p.mode;
  return LM_STD;
}

bool isDissolveKey(const Byte* key) { return std::memcmp(key, "diss", 4) == 0; }

// The view has an explicit length of 4, so padded keys such as "mul " keep their trailing space.
std::string_view layerModeKey(TLayerMode mode) {
  for (const TLayerModeKeyPair& p : kModeKeys)
    if (p.mode == mode) return std::string_view(p.key, 4);
  return "norm";
}

}  // namespace vg
