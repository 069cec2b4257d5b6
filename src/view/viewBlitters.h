// The view blitters: one merged level of the document sampled through the view's zoom,
// rotation and mirror into the window's paper view image.
//
// Every blitter walks the view box row by row in Q15 paper positions of the level: the first
// pixel of a row at view (x, y) samples X = cx + o + dx*dcx - dy*dsx, Y = cy + o + dx*dsx +
// dy*dcx (dx = x - W/2, negated when mirrored, where the walk starts at the box's right end;
// dy = y - H/2; o the blit's sampling offset), and each further pixel adds (dcx, dsx). Outside
// the paper the window's background colour is written; transparent paper shows an 8 x 8
// checkerboard of merged-level pixels when the canvas colour is hidden.
//
// - SimpleZoomRot: nearest pixel.
// - BilinearZoomRot(Checker): a reduction within the level (zoom 0.5..1), four neighbours with
//   weights in sixteenths; the paper edge blends with the background.
// - AreaZoomRot(Checker): a magnification, the view pixel's footprint over at most 2 x 2 level
//   pixels with weights quantised to w x w and a reciprocal multiply in place of the division.
// The interpolating blits leave the view pixel's alpha byte as it was.
//
// The interiors of the nearest copy, bilinear and area blits go several view pixels a step
// (viewRowsVec.h): the taps, weights and division of each lane are the per-pixel ones.
//
// Each blitter has a reference beside it that computes every pixel directly from the formulas
// (no incremental walk, the edge formula everywhere); tests check that they agree.
#pragma once

#include <array>

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

// What the blitters need of the view (TViewGeometry supplies it).
struct SBlitView {
  TPoint center;                 // FViewCenter: Q15 of the level
  Integer dcx = 32768, dsx = 0;  // FShiftCos, FShiftSin
  Integer step = 32768;          // trunc(32768 / z)
  sSize viewport;                // W x H
  bool flip = false;
};

struct SBlitColors {
  Cardinal background = 0x00CCCCCC;
  std::array<Cardinal, 2> checker = {0x00C8C8C8, 0x00E0E0E0};
};

// The division by A of the area blits as one multiply: x / A ~ ((x + c) * R) >> S.
struct SReciprocal {
  Cardinal S = 0, R = 0, c = 0;
};
SReciprocal calcReciprocal(Cardinal A);

enum class EViewBlit : Byte {
  SimpleCopy,     // nearest, merged pixels copied (canvas colour shown)
  SimpleChecker,  // nearest over the checkerboard
  Bilinear,
  BilinearChecker,
  Area,
  AreaChecker,
};

// The box must lie inside dst; src is the merged level (mw x mh, mw > 0).
void SimpleZoomRot(TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
                   const SBlitColors& c, bool ACanvasVisible);
void BilinearZoomRot(TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
                     const SBlitColors& c);
void BilinearZoomRotChecker(TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
                            const SBlitColors& c);
void AreaZoomRot(TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
                 const SBlitColors& c);
void AreaZoomRotChecker(TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
                        const SBlitColors& c);

// How the fast walk draws the interior of a blit without the checkerboard: eight view pixels a
// step where the processor has AVX2 (else four), four, or pixel by pixel.
enum class EViewRows : Byte { Widest, SSE2, Plain };

// The blit of one kind through the fast walk, and its plain reference.
void blitView(EViewBlit AKind, TMTC& dst, const TMTC& src, const sBox& box, const SBlitView& v,
              const SBlitColors& c, EViewRows ARows = EViewRows::Widest);
void blitViewReference(EViewBlit AKind, TMTC& dst, const TMTC& src, const sBox& box,
                       const SBlitView& v, const SBlitColors& c);

// The kind StretchZoomRot uses: nearest when interpolation is off or unneeded (a simple scale
// with a quarter-turn angle), else area for magnification and bilinear for reduction.
EViewBlit chooseViewBlit(bool ASmooth, bool AAntiAliasing, bool ASimpleScale, bool AAxisAligned,
                         Integer AStep, bool ACanvasVisible);

}  // namespace vg
