// The length table of event packets: for every valid (group, code) the payload length, fixed
// or computed from the first bytes of the payload, and for status packets the valid flag of
// their cache. One row per rule; a (group, code) that no row names is an invalid packet.
#pragma once

#include <cstdint>
#include <span>

#include "events/eventTypes.h"

namespace vg {

// One term "mul x u16[off]" or "mul x u32[off]" of a variable length; width 0 = no term.
struct SPacketLenTerm {
  Byte mul = 0;
  Byte width = 0;
  Byte off = 0;
};

struct SPacketLenRule {
  Byte group;
  Byte codeLo, codeHi;  // inclusive range of codes
  Word base;            // fixed part: the bytes a reader needs before the terms can be read
  Byte codeMul;         // nonzero: the length is code x codeMul (point packets)
  SPacketLenTerm t1, t2;
  eEvEnb flag;       // group 0: valid flag of the first code of the range (enbNone: none)
  bool flagPerCode;  // the flag advances with the code through the range
};

// The rule of a packet; nullptr for an invalid (group, code).
const SPacketLenRule* findPacketLenRule(SEventHdr hdr);

// The largest fixed part of any rule: a reader that holds this many bytes can size any packet.
constexpr Word kMaxPacketFixedPart = 234;

// Payload length of a packet whose payload starts where head starts. avail is the number of
// stream bytes from there to the end of the stream; head holds the first of them (all of them
// or at least kMaxPacketFixedPart). -1 for an invalid (group, code), when the stream is too
// short for the fixed part or when the whole payload runs past the end of the stream.
std::int64_t packetPayloadLength(SEventHdr hdr, std::span<const Byte> head, std::uint64_t avail);

// The valid flag of a status packet {0, code}; enbNone when the code has no cache or is invalid.
eEvEnb statusFlagOf(Byte code);

// Every rule, for tests and tools that walk the table.
std::span<const SPacketLenRule> packetLenRules();

}  // namespace vg
