// The player's handlers of the filter packets: group 32 (no parameter), 33 (two words), 34
// (four), 35 (six) and 38 (a parameter record of its own). Each group has a table from packet
// code to the replay entry that code is played with (a current filter's entry or one of the
// older generations' operations); a code without a row, or a row without an entry, answers
// false. Every handler binds the flow image to the packet's layer, calls the entry with
// recording off and stores the rectangle to recomposite: the layer's used area before the
// filter and after it.
#pragma once

#include <span>

#include "base/types.h"
#include "core/exUtils.h"

namespace vg {

class CEventPlayer;
class TPaper;
class TFlowImage;

// What one packet of groups 32 to 35 hands its entry.
struct SFilterReplayCall {
  TPaper* paper = nullptr;
  TFlowImage* flow = nullptr;
  Integer layer = 0;
  bool lock = false;  // the transparency lock the packet is played with
  LDATA d[6]{};       // data0 ... data5 of the payload (as many as the group carries)
};
using fptrFilterReplay = bool (*)(const SFilterReplayCall& c);

// One code of a group and its entry (nil: the code answers false).
struct SFilterReplayRow {
  Byte code;
  fptrFilterReplay entry;
};

// The tables of groups 32, 33, 34 and 35.
std::span<const SFilterReplayRow> filterReplayRows(Byte AGroup);
// The row of (group, code); nil when the group's table has none.
const SFilterReplayRow* findFilterReplayRow(Byte AGroup, Byte ACode);

// The handlers (the packet header was read; the payload is at the player's read position).
bool playEventFilter0(CEventPlayer& APlayer, Byte ACode);
bool playEventFilter2(CEventPlayer& APlayer, Byte ACode);
bool playEventFilter4(CEventPlayer& APlayer, Byte ACode);
bool playEventFilter6(CEventPlayer& APlayer, Byte ACode);
bool playEventFilterComplex(CEventPlayer& APlayer, Byte ACode);

// Installs the handlers of groups 32 to 35 and 38 into the player's dispatch (at start-up).
void installFilterReplay();

}  // namespace vg
