// The mip-map pyramid of an image nib, owned. Row 0 starts with the nib image; a row goes on
// with images of the same width and half the height (rounded up) while its last image is at
// least 3 pixels high. Each further row starts with the first image of the row before it
// halved on both sides (rounded up), made while that image is at least 3 pixels wide. Every
// level is resampled bilinearly from the one before it: destination (x, y) reads the source at
// (x0 + x × ex / dw, y0 + y × ey / dh), pixel centres at whole coordinates, blank 255 (no ink)
// outside the source; an axis halved from an odd size has x0 = -0.5 and ex = size + 1, every
// other axis x0 = 0.5 and ex = size. Every position so lies halfway between two pixels on
// both axes, and a level is the four pixels' mean rounded to nearest, ties to even.
#pragma once

#include <memory>
#include <vector>

#include "brush/brushParam.h"
#include "core/types.h"

namespace vg {

class TChannel;

class TNibRipmapStore {
 public:
  TNibRipmapStore();
  ~TNibRipmapStore();
  TNibRipmapStore(const TNibRipmapStore&) = delete;
  TNibRipmapStore& operator=(const TNibRipmapStore&) = delete;

  // The levels as the engine reads them; valid while the store lives and is not rebuilt.
  const TNibRipmap& levels() const { return FLevels; }
  bool empty() const { return FLevels.empty(); }
  void clear();
  // Builds every level from image; false (the store empty) for an image that is not valid or
  // when a level cannot be had.
  bool build(const TChannel& image);
  // A deep copy of every level of src; false (the store empty) when a level is missing or a
  // copy cannot be had.
  bool assignCopy(const TNibRipmap& src);

 private:
  TChannel* adopt(std::unique_ptr<TChannel> level);

  std::vector<std::unique_ptr<TChannel>> FChannels;
  TNibRipmap FLevels;
};

// A new pyramid of image; nil when it cannot be built.
std::unique_ptr<TNibRipmapStore> MakeRipmap(const TChannel& image);

// One level from src: its height halved (rounded up), and its width too with halveX. The
// row-wise form the pyramid uses, and the plain form (the channel's bilinear read per pixel)
// that it must equal.
std::unique_ptr<TChannel> reduceNibChannel(const TChannel& src, bool halveX);
std::unique_ptr<TChannel> reduceNibChannelPlain(const TChannel& src, bool halveX);

}  // namespace vg
