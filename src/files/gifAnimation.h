// A GIF animation written with giflib: frames of 24-bit pixels reduced to 256 colours each (a
// median cut over the frame's colours, then Burkes error diffusion), each frame with a graphic
// control extension carrying its delay, and the NETSCAPE2.0 loop block (count 0, endless) on
// the first frame when the animation loops. The file is built in memory and replaces the
// target in one step.
#pragma once

#include <string>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

// The largest side of a GIF's logical screen.
constexpr Integer kGifMaxSide = 65535;

// One frame reduced to at most 256 colours.
struct SGifIndexedFrame {
  std::vector<Byte> palette;  // R, G, B per entry; 2 to 256 entries, a power of two
  std::vector<Byte> indices;  // width * height, rows top-down
};

// Reduces the blue, green and red bytes of an image (alpha ignored) to at most 256 colours with
// Burkes dithering.
SGifIndexedFrame quantizeFrame(const TMTC& image);

class TGifAnimation {
 public:
  // A logical screen of w x h (each 1 .. kGifMaxSide; otherwise nothing is written).
  TGifAnimation(Integer w, Integer h, bool loop);
  bool valid() const;
  // A frame of the screen's size; delay in hundredths of a second. Two equal frames in a row
  // become one whose delay is the sum.
  void addFrame(const TMTC& image, Integer delay);
  Integer frameCount() const { return static_cast<Integer>(FFrames.size()); }
  // Writes the file; false when nothing could be written (no frame, a bad size, a failed
  // encode or write).
  bool save(const std::string& path) const;

 private:
  struct Frame {
    SGifIndexedFrame data;
    Integer delay;
  };
  Integer FWidth, FHeight;
  bool FLoop;
  std::vector<Frame> FFrames;
};

}  // namespace vg
