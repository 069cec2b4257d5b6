// The legacy layer copy: per blend mode, a part-blit routine and a put kernel, as documents of
// older versions composited their layers. Only multiply, add and subtract have their own
// routines; every other mode is the normal put weighted by the source alpha.
#pragma once

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

// (target, source, sx, sy, w, h, x, y, alpha): the box (sx, sy, w, h) of source onto target at
// (x, y), clipped against both images.
using fptrOldBltPart = void (*)(TMTC* target, const TMTC* source, Integer sx, Integer sy, Integer w,
                                Integer h, Integer x, Integer y, Cardinal alpha);

struct SOldBltRoutine {
  fptrOldBltPart fnBlt;
  fptrPixelPut4core fnPut;
};

// source.BltMulPart / BltAddPart / BltSubPart into target.
void oldBltMulPart(TMTC* target, const TMTC* source, Integer sx, Integer sy, Integer w, Integer h,
                   Integer x, Integer y, Cardinal alpha);
void oldBltAddPart(TMTC* target, const TMTC* source, Integer sx, Integer sy, Integer w, Integer h,
                   Integer x, Integer y, Cardinal alpha);
void oldBltSubPart(TMTC* target, const TMTC* source, Integer sx, Integer sy, Integer w, Integer h,
                   Integer x, Integer y, Cardinal alpha);
// source.bltPartEx2 into target with blendPixelBySourceAlpha.
void oldBltNormalPart(TMTC* target, const TMTC* source, Integer sx, Integer sy, Integer w,
                      Integer h, Integer x, Integer y, Cardinal alpha);

// Kinds 0, 1, 2 (LM_MUL, LM_ADD, LM_SUB): their own routine and put; any other value:
// {oldBltNormalPart, blendPixelBySourceAlpha}. Never nil; the records are constant.
const SOldBltRoutine* getOldBltRoutine(Byte kind);

}  // namespace vg
