// The older grouping of layers by level number, still used by the group commands, their undo
// and the replay of recordings made with them.
//
// A group is a parent entry of level L and the run of consecutive entries directly above it
// whose levels are all greater than L (its members). The layer list keeps a working copy of the
// levels, one byte per entry (CLayerMngr::groupAry); the helpers below read such an array.
#pragma once

#include <string_view>

#include "core/types.h"

namespace vg {

// Grouping in is refused once any level has reached this.
inline constexpr Integer kGroupInLevelLimit = 249;

inline constexpr std::u16string_view kLayerMoveFailedText = u"レイヤー移動に失敗しました";

// The number of consecutive entries directly above idx whose level is greater than ary[idx];
// -1 when idx lies outside 0..n - 1.
Integer countGroupMemberAry(const Byte* ary, Integer n, Integer idx);

// The nearest entry below idx whose level is lower than ary[idx]; -1 when there is none or idx
// lies outside the array. When found and lvlmax is given it receives the highest level from
// just above the parent through idx.
Integer findGroupParentAry(const Byte* ary, Integer n, Integer idx, Integer* lvlmax);

}  // namespace vg
