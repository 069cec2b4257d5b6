// The mip-map pyramid of an image nib, owned: entry i of the outer list is the nib image with
// both sides halved i times (each halving rounded up), entry k of an inner list that image
// with its height halved k times more. Every level is a box average of the one it comes from;
// a half-covered box at an odd edge is averaged with the blank 255 beyond the image (255 is
// no ink), so a level reads as the sampler reads texels outside the image.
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

// One halving: w' = ceil(w / halveX ? 2 : 1), h' likewise; each byte the average (rounded to
// nearest) of its box, blank 255 beyond src.
std::unique_ptr<TChannel> halveNibChannel(const TChannel& src, bool halveX, bool halveY);

}  // namespace vg
