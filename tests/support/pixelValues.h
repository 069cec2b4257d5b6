// The values of test images as flat lists, row-major, for comparing whole images: the pixel
// words of a picture or a layer image and the bytes of a channel; a pixel word from its parts,
// and the word a put leaves.
#pragma once

#include <vector>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/vtc.h"

namespace vg::test {

inline Cardinal argb(Byte a, Byte r, Byte g, Byte b) {
  return (Cardinal(a) << 24) | (Cardinal(r) << 16) | (Cardinal(g) << 8) | b;
}

// The pixel word a put leaves on dst.
inline Cardinal applied(fptrPixelPut4core fn, Cardinal dst, Cardinal col, Cardinal a) {
  sBGRA p = sBGRA::fromWord(dst);
  fn(&p, col, a);
  return p.word();
}

inline std::vector<Cardinal> pixels(const TMTC& img) {
  std::vector<Cardinal> v;
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) v.push_back(img.getColor(x, y));
  return v;
}

inline std::vector<Cardinal> pixels(const CBlockVMTC& img) {
  std::vector<Cardinal> v;
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) v.push_back(img.getColor(x, y));
  return v;
}
inline std::vector<Cardinal> pixels(const CBlockVMTC* img) { return pixels(*img); }

inline std::vector<Byte> bytesOf(const TChannel& ch) {
  std::vector<Byte> v;
  for (Integer y = 0; y < ch.Height(); ++y)
    for (Integer x = 0; x < ch.Width(); ++x) v.push_back(*ch.at(x, y));
  return v;
}

}  // namespace vg::test
