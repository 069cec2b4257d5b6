// The table of event packets: one row for every (group, range of codes) a recording may hold.
// A row gives the payload length (fixed, or computed from the first bytes of the payload), the
// player's handler, the pen version a stroke begin replays with, the operation the packet stands
// for in the event list and, for status packets, the valid flag of their cache. A (group, code)
// that no row names is an invalid packet. The length walk, the player's dispatch and the event
// list's names all read this one table.
#pragma once

#include <cstdint>
#include <span>

#include "events/eventCode.h"
#include "events/eventTypes.h"

namespace vg {

// One term "mul x u16[off]" or "mul x u32[off]" of a variable length; width 0 = no term.
struct SPacketLenTerm {
  Byte mul = 0;
  Byte width = 0;
  Byte off = 0;
};

// What the player does with a packet.
enum ePacketHandler : Byte {
  phStatus,        // group 0: a status value into its cache
  phInfo,          // group 1: information with a length of its own
  phPaper,         // group 2: the paper's commands and the marks where a recording begins and ends
  phLinkGroup,     // group 5: the layer link groups
  phStrokeBegin,   // a stroke begins, with the row's pen version
  phStrokePoints,  // points of the stroke under way
  phOperation,     // an operation the replay dispatcher's rows play (layers, fills, masks, ...)
  phFilter,        // a filter, played by the dispatcher's rows; the code names the filter
};

struct SPacketRow {
  Byte group;
  Byte codeLo, codeHi;  // inclusive range of codes
  Word base;            // fixed part: the bytes a reader needs before the terms can be read
  Byte codeMul;         // nonzero: the length is code x codeMul (point packets)
  SPacketLenTerm t1, t2;
  eEvEnb flag;       // group 0: valid flag of the first code of the range (enbNone: none)
  bool flagPerCode;  // the flag advances with the code through the range
  ePacketHandler handler;
  std::int8_t penVersion;  // stroke begins: the pen version they replay with; -1 for the others
  bool shape;              // stroke begins that draw a figure with the pen
  TEventCode event;        // the operation (filters: see packetToEventCode)
};

// The row of a packet; nullptr for an invalid (group, code).
const SPacketRow* findPacketRow(SEventHdr hdr);

// The largest fixed part of any row: a reader that holds this many bytes can size any packet.
constexpr Word kMaxPacketFixedPart = 234;

// Payload length of a packet whose payload starts where head starts. avail is the number of
// stream bytes from there to the end of the stream; head holds the first of them (all of them
// or at least kMaxPacketFixedPart). -1 for an invalid (group, code), when the stream is too
// short for the fixed part or when the whole payload runs past the end of the stream.
std::int64_t packetPayloadLength(SEventHdr hdr, std::span<const Byte> head, std::uint64_t avail);

// The valid flag of a status packet {0, code}; enbNone when the code has no cache or is invalid.
eEvEnb statusFlagOf(Byte code);

// The operation a packet stands for; ecNop for status, info, layer-mask, stroke-begin and
// invalid packets. A filter code names the same filter in every filter group, whether or not
// that group carries the code.
TEventCode packetToEventCode(Byte group, Byte code);

// Every row, for tests and tools that walk the table.
std::span<const SPacketRow> packetRows();

}  // namespace vg
