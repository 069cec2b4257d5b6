// A copy of a nib picture's bytes, kept beside maps made from it: the nib engines keep the maps
// they sampled for reuse, and those hold only while the picture holds the same bytes (a brush set
// again in place changes them in the same buffer).
#pragma once

#include <vector>

#include "core/types.h"

namespace vg {

class TChannel;

class CNibPictureCopy {
 public:
  // True when ch (null: no picture) has the size and bytes kept; else keeps ch's and answers
  // false.
  bool keep(const TChannel* ch);

 private:
  sSize size{};
  std::vector<Byte> bytes;
};

}  // namespace vg
