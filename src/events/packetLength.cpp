/*
 * Works out how many payload bytes follow a packet header, and which cache flag a status packet
 * belongs to. The rules sit in a compile-time table that is expanded once, on first use, into an
 * array indexed by group * 256 + code, so a lookup costs one array read. A length is the rule's
 * fixed part plus up to two terms read from the payload itself, or a multiple of the code for
 * point packets. Both the length and the flag queries go through findPacketLenRule.
 */
#include "events/packetLength.h"

#include <array>
#include <cstring>

namespace vg {
namespace {

constexpr SPacketLenTerm kNoTerm{};
// The offset comes first here and the multiplier second, while the struct stores the multiplier
// first. So u16(8, 8) means eight times the 16-bit value at byte 8, and u16(40) means the value at
// byte 40 taken once.
constexpr SPacketLenTerm u16(Byte off, Byte mul = 1) { return {mul, 2, off}; }
constexpr SPacketLenTerm u32(Byte off, Byte mul = 1) { return {mul, 4, off}; }

constexpr SPacketLenRule R(Byte g, Byte lo, Byte hi, Word base, SPacketLenTerm t1 = kNoTerm,
                           SPacketLenTerm t2 = kNoTerm) {
  return {g, lo, hi, base, 0, t1, t2, enbNone, false};
}
// Group 0 is implied, and the one code serves as both ends of the range, so the flag applies to it
// directly.
constexpr SPacketLenRule S(Byte code, Word base, eEvEnb flag, SPacketLenTerm t1 = kNoTerm) {
  return {0, code, code, base, 0, t1, kNoTerm, flag, false};
}
// The flags in eEvEnb must stand in the same order as the codes, without gaps, because
// statusFlagOf adds the distance from lo to first. Inserting an enumerator inside such a run would
// shift the flags of the codes after it.
constexpr SPacketLenRule SRange(Byte lo, Byte hi, Word base, eEvEnb first) {
  return {0, lo, hi, base, 0, kNoTerm, kNoTerm, first, true};
}
// Base 0 and a multiplier of 12 make the code alone decide the length: code 5 means 60 bytes, code
// 0 an empty payload.
constexpr SPacketLenRule Points(Byte g) {
  return {g, 0, 255, 0, 12, kNoTerm, kNoTerm, enbNone, false};
}

// clang-format off
constexpr SPacketLenRule kRules[] = {
  // group 0: status
  S(0, 12, enbAppStat),          S(1, 16, enbPaperStat),        S(2, 4, enbPaperColor),
  S(3, 4, enbBgColor),           S(4, 16, enbGradPos),          S(5, 12, enbGradType),
  S(6, 8, enbMaskColor),         S(8, 4, enbTrgtObj),           S(9, 8, enbTrgtObj),
  S(12, 2, enbEvFlags),          S(13, 2, enbPenFlags),         S(16, 8, enbPenAttr),
  S(17, 8, enbPenSize),          S(18, 22, enbPenEffect),       S(32, 68, enbFontAttr),
  S(33, 2, enbFontText, u16(0)), S(34, 100, enbFontAttr),       S(35, 14, enbTextLayer),
  S(36, 160, enbToneObj, u32(156)), S(37, 20, enbToneObj),      S(38, 160, enbToneObj, u32(156)),
  S(40, 12, enbGradGroup, u16(6)),  S(44, 40, enbPen4ShapeID, u32(36)), S(45, 24, enbPen4ShapeID),
  S(46, 12, enbFontAttr),        S(47, 234, enbFontText, u16(227)),
  S(48, 8, enbPen4Map),          S(50, 8, enbPen4Color),        S(52, 12, enbPen4Param),
  S(53, 12, enbPen4Attr),        S(56, 8, enbPen4RenderMode),   S(57, 16, enbPen4RenderParam),
  S(58, 4, enbPen4RenderOpt),    S(60, 16, enbPen4StrokeParam),
  S(64, 8, enbPen5Map),          S(65, 8, enbPen5Color),        S(66, 12, enbPen5Param),
  S(67, 12, enbPen5Attr),        S(68, 8, enbPen5RenderMode),   S(69, 16, enbPen5RenderParam),
  S(70, 4, enbPen5RenderOpt),    S(71, 32, enbPen5StrokeParam), S(74, 40, enbPen5ShapeID, u32(36)),
  S(75, 24, enbPen5ShapeID),     S(80, 10, enbRulerAttr),       S(96, 234, enbFontText, u16(227)),
  S(97, 54, enbPasteLayers, u32(12)),
  S(128, 22, enbNone, u32(12)),  S(129, 22, enbNone, u32(12)),  S(136, 4, enbNone, u32(0)),
  S(144, 1, enbBrush6Mode),
  SRange(145, 158, 4, enbBrush6Diameter),
  SRange(160, 167, 4, enbBrush6DiameterChange),
  SRange(169, 178, 4, enbBrush6DiameterJitter),
  S(179, 40, enbBrush6ShapeID, u32(36)), S(180, 24, enbBrush6ShapeID),
  // group 1: info
  R(1, 0, 255, 4, u32(0)),
  // group 2: paper and recording
  R(2, 0, 0, 16), R(2, 1, 1, 4), R(2, 2, 3, 10), R(2, 4, 5, 0), R(2, 6, 6, 18), R(2, 7, 7, 0),
  R(2, 8, 8, 28), R(2, 9, 9, 10), R(2, 10, 10, 12), R(2, 11, 11, 20), R(2, 12, 12, 10),
  R(2, 13, 13, 12), R(2, 16, 19, 0), R(2, 24, 27, 4), R(2, 32, 35, 0), R(2, 36, 36, 20),
  R(2, 37, 39, 10), R(2, 40, 49, 0), R(2, 254, 255, 0),
  // group 4: layer
  R(4, 0, 0, 14), R(4, 1, 5, 4), R(4, 6, 7, 12), R(4, 8, 9, 4), R(4, 10, 10, 12),
  R(4, 11, 11, 42, u16(40)), R(4, 14, 14, 42, u16(40)), R(4, 12, 13, 20), R(4, 16, 18, 6),
  R(4, 19, 19, 4, u16(2)), R(4, 20, 20, 6), R(4, 21, 21, 18), R(4, 24, 25, 4),
  R(4, 26, 26, 4, u16(2)), R(4, 32, 37, 4), R(4, 38, 41, 12), R(4, 48, 51, 12), R(4, 52, 53, 6),
  R(4, 54, 55, 12), R(4, 56, 57, 34), R(4, 64, 65, 4), R(4, 66, 66, 12), R(4, 67, 67, 20),
  R(4, 68, 68, 28), R(4, 69, 69, 14), R(4, 70, 70, 18), R(4, 71, 71, 28), R(4, 72, 72, 8, u32(0)),
  R(4, 73, 73, 12), R(4, 80, 80, 14, u16(8, 8)), R(4, 81, 81, 4, u16(2)), R(4, 85, 86, 12),
  R(4, 96, 96, 20), R(4, 112, 118, 12, u16(2, 2)), R(4, 120, 120, 12, u16(2, 2)),
  R(4, 132, 136, 12, u16(2, 2)), R(4, 138, 138, 12, u16(2, 2)), R(4, 140, 140, 12, u16(2, 2)),
  R(4, 144, 150, 12, u16(2, 2)), R(4, 119, 119, 12), R(4, 128, 130, 22, u16(12, 2)),
  R(4, 131, 131, 14, u16(8, 8), u16(10, 2)), R(4, 142, 143, 4), R(4, 160, 160, 22, u16(18)),
  R(4, 176, 176, 14), R(4, 177, 177, 42, u16(40)),
  // group 5: layer link group
  R(5, 0, 1, 24, u32(12)), R(5, 8, 8, 12), R(5, 9, 10, 20), R(5, 11, 13, 12), R(5, 16, 16, 12),
  // group 6: fill and figure
  R(6, 0, 3, 22), R(6, 4, 4, 4, u16(2, 8)), R(6, 5, 6, 22), R(6, 7, 9, 16), R(6, 10, 10, 24),
  R(6, 11, 11, 6, u16(2, 8)), R(6, 16, 16, 22), R(6, 17, 17, 24), R(6, 18, 18, 6, u16(2, 8)),
  R(6, 21, 21, 22),
  // group 7: layer set
  R(7, 1, 1, 42, u16(40)), R(7, 2, 5, 12), R(7, 16, 16, 42, u16(40), u16(38, 2)),
  // group 8: layer mask
  R(8, 1, 3, 6), R(8, 4, 8, 8), R(8, 16, 16, 20),
  // group 10: selection
  R(10, 0, 6, 4), R(10, 7, 10, 12), R(10, 11, 11, 4), R(10, 12, 12, 4, u16(2)), R(10, 13, 14, 12),
  R(10, 15, 15, 4, u16(2)), R(10, 16, 17, 22), R(10, 18, 18, 8, u16(6, 8)), R(10, 19, 19, 22),
  R(10, 20, 21, 4), R(10, 22, 26, 12), R(10, 27, 27, 24), R(10, 28, 28, 10, u16(6, 8)),
  R(10, 32, 32, 34), R(10, 33, 33, 14, u16(8, 8)), R(10, 34, 35, 12),
  // group 12: image data
  R(12, 0, 5, 22, u32(12)),
  // group 13: seed and flood fills of the alpha, text figures, colour range, pasted selections
  R(13, 0, 1, 54, u32(42)), R(13, 4, 4, 54, u32(42)), R(13, 16, 17, 54, u32(42)),
  R(13, 32, 32, 54, u32(42)), R(13, 2, 3, 72, u32(60)), R(13, 5, 5, 72, u32(60)),
  R(13, 33, 33, 50, u16(28), u32(38)),
  // group 14: ruler
  R(14, 0, 0, 22, u16(16)), R(14, 9, 9, 22, u16(16)), R(14, 1, 2, 10), R(14, 4, 4, 10),
  R(14, 7, 7, 10), R(14, 3, 3, 8), R(14, 6, 6, 8), R(14, 5, 5, 2, u16(0)),
  R(14, 8, 8, 8, u16(0), u16(2)), R(14, 16, 16, 16), R(14, 17, 17, 38), R(14, 18, 18, 8),
  R(14, 19, 19, 36), R(14, 33, 33, 6), R(14, 34, 36, 10), R(14, 37, 37, 2), R(14, 38, 38, 14),
  R(14, 39, 40, 16),
  // stroke begins, by pen generation
  R(16, 0, 0, 4), R(20, 0, 0, 4), R(21, 0, 0, 4), R(22, 0, 0, 4), R(23, 0, 0, 4), R(24, 0, 0, 4),
  R(48, 0, 0, 4), R(49, 0, 0, 4), R(80, 0, 0, 4), R(81, 0, 0, 4), R(82, 0, 0, 4), R(83, 0, 0, 4),
  // stroke points: the code is the number of 12-byte points
  Points(17), Points(18),
  // filters with 0, 2, 4 or 6 parameters
  R(32, 0, 1, 4), R(32, 8, 9, 4), R(32, 12, 13, 4), R(32, 20, 20, 4), R(32, 52, 53, 4),
  R(32, 56, 56, 4), R(32, 64, 65, 4), R(32, 81, 84, 4), R(32, 87, 87, 4),
  R(33, 2, 2, 12), R(33, 4, 4, 12), R(33, 10, 10, 12), R(33, 14, 14, 12), R(33, 18, 18, 12),
  R(33, 21, 23, 12), R(33, 26, 27, 12), R(33, 32, 32, 12), R(33, 34, 34, 12), R(33, 49, 49, 12),
  R(33, 55, 55, 12), R(33, 58, 58, 12), R(33, 63, 63, 12), R(33, 66, 69, 12), R(33, 80, 80, 12),
  R(33, 85, 86, 12), R(33, 97, 98, 12), R(33, 112, 112, 12),
  R(34, 3, 3, 20), R(34, 17, 17, 20), R(34, 19, 19, 20), R(34, 24, 25, 20), R(34, 33, 33, 20),
  R(34, 36, 36, 20), R(34, 48, 48, 20), R(34, 50, 50, 20), R(34, 57, 57, 20), R(34, 59, 59, 20),
  R(34, 61, 62, 20), R(34, 70, 71, 20), R(34, 73, 73, 20), R(34, 96, 96, 20), R(34, 113, 113, 20),
  R(35, 16, 16, 28), R(35, 35, 35, 28), R(35, 37, 38, 28), R(35, 60, 60, 28), R(35, 72, 72, 28),
  R(35, 128, 128, 28),
  // filter with a complex header: 50 + allLen
  R(38, 0, 255, 50, u16(4)),
};
// clang-format on

// Index + 1 of the rule of every (group, code); 0 for an invalid packet.
struct RuleIndex {
  // Zero-initialised, so a pair that no rule fills keeps 0 and reads as invalid; that is why
  // stored indices start at 1.
  std::array<Word, 65536> idx{};
  RuleIndex() {
    for (std::size_t i = 0; i < std::size(kRules); ++i) {
      const SPacketLenRule& r = kRules[i];
      // The counter is unsigned rather than Byte because several ranges end at 255, where a Byte
      // would wrap to 0 and the loop would never end. If two rules overlapped, the later one would
      // win.
      for (unsigned c = r.codeLo; c <= r.codeHi; ++c)
        idx[(unsigned(r.group) << 8) | c] = Word(i + 1);
    }
  }
};
const RuleIndex& ruleIndex() {
  // Built on the first call and kept for the rest of the run; the language makes this
  // initialisation happen once even when threads arrive together.
  static const RuleIndex index;
  return index;
}

std::uint64_t termValue(const SPacketLenTerm& t, const Byte* head) {
  // The value is copied with memcpy because the offset need not be aligned, and it is read in host
  // byte order, which matches the stream on a little-endian machine. Multiplying in 64 bits keeps
  // a large 32-bit length from wrapping. Width 0, the absent term, falls through to 0.
  if (t.width == 2) {
    Word v;
    std::memcpy(&v, head + t.off, 2);
    return std::uint64_t(t.mul) * v;
  }
  if (t.width == 4) {
    Cardinal v;
    std::memcpy(&v, head + t.off, 4);
    return std::uint64_t(t.mul) * v;
  }
  return 0;
}

}  // namespace

const SPacketLenRule* findPacketLenRule(SEventHdr hdr) {
  const Word i = ruleIndex().idx[(unsigned(hdr.group) << 8) | hdr.code];
  return i ? &kRules[i - 1] : nullptr;
}

std::int64_t packetPayloadLength(SEventHdr hdr, std::span<const Byte> head, std::uint64_t avail) {
  const SPacketLenRule* r = findPacketLenRule(hdr);
  if (!r) return -1;
  std::uint64_t len;
  // Point packets are sized without looking at head, so an empty head is accepted for them.
  if (r->codeMul) {
    len = std::uint64_t(hdr.code) * r->codeMul;
  } else {
    // Each term in the table lies inside its rule's fixed part, such as the 32-bit value at byte
    // 156 of a 160-byte base. This one check therefore covers the reads in termValue as well.
    if (head.size() < r->base) return -1;
    // For 7/16 with 10 at byte 40 and 3 at byte 38 this gives 42 + 10 + 2 * 3 = 58.
    len = r->base + termValue(r->t1, head.data()) + termValue(r->t2, head.data());
  }
  // The comparison is made before the signed cast, on the unsigned 64-bit sum, so a huge length
  // field in the stream ends as -1 and not as a wrapped size.
  if (len > avail) return -1;
  return std::int64_t(len);
}

eEvEnb statusFlagOf(Byte code) {
  const SPacketLenRule* r = findPacketLenRule({0, code});
  if (!r || r->flag == enbNone) return enbNone;
  // Code 147 lies two past the start of its range at 145, so it yields enbBrush6Diameter + 2,
  // which is enbBrush6Angle.
  return r->flagPerCode ? eEvEnb(r->flag + (code - r->codeLo)) : r->flag;
}

std::span<const SPacketLenRule> packetLenRules() { return kRules; }

}  // namespace vg
