// The tool variant of each tool button kept as bits of one stored word: a kind's variants are
// tested in table order and the first set bit wins; a kind with no bit set uses its default.
#pragma once

#include <array>
#include <span>

#include "core/mode.h"

namespace vg {

struct SToolSubModeBit {
  Byte bit;
  TToolKind kind;
  TToolDetail detail;
};

// clang-format off
inline constexpr SToolSubModeBit kToolSubModeBits[] = {
    {0, tkPencil, tdPencil3},          {21, tkPencil, tdPencil4},
    {1, tkEraser, tdEraser3},          {22, tkEraser, tdEraser4},
    {2, tkEraser, tdSeedEraser},       {3, tkWaterColor, tdWaterColor3},
    {23, tkWaterColor, tdWaterColor4}, {4, tkAirBrush, tdAirBrush3},
    {24, tkAirBrush, tdAirBrush4},     {5, tkBlurFinger, tdFingerTip4},
    {6, tkBlurFinger, tdSpread4},      {7, tkBlurFinger, tdBlur3},
    {25, tkBlurFinger, tdBlur4},       {8, tkBlurFinger, tdFingerTip3},
    {9, tkBurnDodge, tdDodge4},        {10, tkBurnDodge, tdBurn3},
    {26, tkBurnDodge, tdBurn4},        {11, tkBurnDodge, tdDodge3},
    {12, tkFillFigure, tdFillEllipse}, {13, tkFillFigure, tdFillPolygon},
    {14, tkFillFigure, tdFillLasso},   {15, tkFillGradient, tdGradient},
    {16, tkSelect, tdSelectEllipse},   {17, tkSelect, tdSelectPolygon},
    {18, tkSelect, tdSelectLasso},     {19, tkLayerMove, tdLayerMoveWithSelection},
    {20, tkText, tdSelectText},
};
// clang-format on

// The kinds whose variants are kept, with the detail each uses when none of its bits is set.
struct SToolKindBits {
  TToolKind kind;
  TToolDetail defaultDetail;
};
inline constexpr SToolKindBits kToolKindBits[] = {
    {tkPencil, tdPencil6},           {tkEraser, tdEraser6},        {tkWaterColor, tdWaterColor6},
    {tkAirBrush, tdAirBrush6},       {tkBlurFinger, tdBlur4},      {tkBurnDodge, tdBurn4},
    {tkFillFigure, tdFillRectangle}, {tkFillGradient, tdSeedFill}, {tkSelect, tdSelectRectangle},
    {tkLayerMove, tdLayerMove},      {tkText, tdFillText},
};

// The kind's detail from the stored bits: its first set bit in table order, else its default.
constexpr TToolDetail ToolDetailFromBits(Cardinal bits, TToolKind kind) {
  for (const SToolSubModeBit& b : kToolSubModeBits) {
    if (b.kind == kind && ((bits >> b.bit) & 1u) != 0) return b.detail;
  }
  for (const SToolKindBits& k : kToolKindBits) {
    if (k.kind == kind) return k.defaultDetail;
  }
  return tdPencil6;
}

// The stored bits of the details last used per kind: one bit per kind whose detail has one.
constexpr Cardinal ToolSubModeBits(const std::array<TToolDetail, 17>& lastTools) {
  Cardinal bits = 0;
  for (const SToolSubModeBit& b : kToolSubModeBits) {
    if (lastTools[b.kind] == b.detail) bits |= Cardinal{1} << b.bit;
  }
  return bits;
}

}  // namespace vg
