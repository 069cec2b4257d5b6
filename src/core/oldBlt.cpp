/*
 * Forwards each legacy part-blit to a method of the source image and pairs it with a pixel kernel
 * in a constant table, from which getOldBltRoutine picks a row by blend mode.
 */
#include "core/oldBlt.h"

#include "core/pixelPut.h"

namespace vg {

void oldBltMulPart(TMTC* target, const TMTC* source, Integer sx, Integer sy, Integer w, Integer h,
                   Integer x, Integer y, Cardinal alpha) {
  source->BltMulPart(target, sx, sy, w, h, x, y, alpha);
}

void oldBltAddPart(TMTC* target, const TMTC* source, Integer sx, Integer sy, Integer w, Integer h,
                   Integer x, Integer y, Cardinal alpha) {
  source->BltAddPart(target, sx, sy, w, h, x, y, alpha);
}

void oldBltSubPart(TMTC* target, const TMTC* source, Integer sx, Integer sy, Integer w, Integer h,
                   Integer x, Integer y, Cardinal alpha) {
  source->BltSubPart(target, sx, sy, w, h, x, y, alpha);
}

void oldBltNormalPart(TMTC* target, const TMTC* source, Integer sx, Integer sy, Integer w,
                      Integer h, Integer x, Integer y, Cardinal alpha) {
  // The same kernel stands in the table's last row; change both together, or blit and put would
  // composite differently.
  source->bltPartEx2(target, sx, sy, w, h, x, y, alpha, blendPixelBySourceAlpha);
}

namespace {

// Indexed by kind; rows are data, not branches.
// clang-format off
constexpr SOldBltRoutine kOldBltRoutines[] = {
    {oldBltMulPart, putPixelMul},                 // LM_MUL
    {oldBltAddPart, putPixelAdd},                 // LM_ADD
    {oldBltSubPart, putPixelSub},                 // LM_SUB
    {oldBltNormalPart, blendPixelBySourceAlpha},  // every other mode
};
// clang-format on
constexpr Byte kOldBltDefault = 3;

}  // namespace

const SOldBltRoutine* getOldBltRoutine(Byte kind) {
  // Other kinds are clamped, not rejected: LM_SCR (4) lands on row 3. Rows 0 to 2 must keep the
  // order of LM_MUL, LM_ADD, LM_SUB.
  return &kOldBltRoutines[kind < kOldBltDefault ? kind : kOldBltDefault];
}

}  // namespace vg
