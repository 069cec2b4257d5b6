// Averaging and resampling procedures built on the area rescalers: fitting one image into
// another on a background colour (previews, icons, nib editors), area-sampled rotation and
// scaling of 8-bit images (nib-shape previews), and the half-size reduction of display images
// that the merge thread uses for the reduced levels of a document's merged image.
#pragma once

#include <memory>
#include <vector>

#include "core/exUtils.h"
#include "core/halfReduce.h"
#include "core/types.h"

namespace vg {

class TChannel;
class TMTC;
class TTC;

// Source positions of the rescalers are 16.16 values, so no side may exceed this.
inline constexpr Integer kMaxScaleImageSide = 32767;

// Fills dst with bgColor and rescales the whole of src into it: stretched over all of dst, or,
// with centre, at its own size in the middle when it fits and else letterboxed. False (dst
// untouched) for a missing or over-large image; false after the fill when nothing is scaled.
bool scaleImageToTMTC(TMTC* dst, const TMTC* src, bool centre, Cardinal bgColor);
// scaleImageToTMTC(dst, picture, true, bgColor) for a 32-bit picture that arrives row by row,
// top row first, without the whole picture in memory: each destination row is averaged as soon
// as the source rows under it have come, from a ring of the last few rows. The pixels equal the
// whole-picture call's. Not streamable (streamable() false: call the whole-picture form) when
// the rows would have to be enlarged or the picture is too tall for the ring's positions.
class CFitRowScaler {
 public:
  CFitRowScaler(TMTC* dst, sSize src, Cardinal bgColor);
  ~CFitRowScaler();
  CFitRowScaler(const CFitRowScaler&) = delete;
  CFitRowScaler& operator=(const CFitRowScaler&) = delete;
  bool streamable() const { return FStreamable; }
  // Room for source row y (width pixels), asked for y = 0, 1, ... in order; the rows before it
  // are final. Throws std::bad_alloc when the ring cannot be made.
  sBGRA* row(Integer y);
  // After the last row: the rows left are averaged. True as scaleImageToTMTC would answer.
  bool finish();

 private:
  class CRing;
  void averageReadyRows(Integer rowsIn);
  std::unique_ptr<CRing> FScaler;
  bool FStreamable = false;
  bool FScaled = false;
  Integer FNextDst = 0;  // the next destination row of the box to average
  fixp FSrcY = 0;        // its top edge in the source, 16.16
};

// The same from an 8-bit channel: inside the box every pixel is the opaque grey of the average.
bool scaleChannelToTTC(TMTC* dst, const TChannel* src, bool centre, Cardinal bgColor);
// A new image of *size (or, with crop, of the box the source takes in it) holding src on
// bgColor: letterboxed with fitAlways, else shrunk only when too large. Nil on any failure.
std::unique_ptr<TMTC> makeScaledTMTC(const sSize* size, const TMTC* src, bool crop, bool fitAlways,
                                     Cardinal bgColor);

// Draws the 8-bit image src (sSize, rows top-down) rotated by angle (radians) and scaled into
// dst (dSize): source point centre lands on dst's centre, each destination byte the area
// average under its footprint, or fill where that misses the source. False (nothing written)
// when a size is negative or a size or the centre lies beyond kMaxScaleImageSide.
bool resampleByteImage(PByte dst, const Byte* src, sSize dSize, sSize sSize, TPoint centre,
                       Single angle, Single scaleX, Single scaleY, Byte fill);

// Writes box (destination pixels) of dst at half size from src: destination (x, y) from the
// 2x2 group at (2x - shiftX, 2y - shiftY), with the alpha-weighted rule or the plain colour
// rule. Samples one column or row outside src read as 0x00000000. The box is clipped to dst
// and to the destination pixels whose groups start no further out than that margin, so no
// pixel outside src is read and none outside the clipped box is written.
void reduceTTCForDisplay(TTC* dst, const TTC* src, const sBox* box, bool alphaWeighted, bool shiftX,
                         bool shiftY);
// Plain per-pixel reference of reduceTTCForDisplay.
void reduceTTCForDisplayRef(TTC* dst, const TTC* src, const sBox* box, bool alphaWeighted,
                            bool shiftX, bool shiftY);

}  // namespace vg
