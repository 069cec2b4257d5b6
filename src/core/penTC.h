// CPenTC: the pen-tip image of a rub (smudge) stroke: the pixels captured around a point of
// the canvas (the TMTC it is), where the capture lies, and where a dab of a given radius sits
// inside it. The image core's offset dab and the version-4 renderer read it; the stroke
// captures it.
#pragma once

#include <cmath>

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

class CPenTC : public TMTC {
 public:
  using TMTC::TMTC;

  // False when Ceil(r) exceeds iszR.x (ofs is not written then); otherwise
  // ofs.x = ofs.y = max(0, iszR.x - Ceil(r - fracOfs.x)).
  bool getOffset(sSize& ofs, Single r) const {
    if (static_cast<Integer>(std::ceil(r)) > iszR.x) return false;
    const Single rr = r - fracOfs.x;
    const Integer v = iszR.x - static_cast<Integer>(std::ceil(rr));
    ofs.x = ofs.y = v > 0 ? v : 0;
    return true;
  }

  // The fixed-point form: fsz is a 16.16 size. False when the tip is smaller than the size
  // rounded up on either axis.
  bool getOffset(sSize& ofs, sSize fsz) const {
    const Integer cx = fixCeilOf(fsz.x), cy = fixCeilOf(fsz.y);
    if (iszR.x < cx || iszR.y < cy) return false;
    const Integer ox = iszR.x - fixCeilOf(fsz.x - toFix(fracOfs.x));
    const Integer oy = iszR.y - fixCeilOf(fsz.y - toFix(fracOfs.y));
    ofs = {ox > 0 ? ox : 0, oy > 0 ? oy : 0};
    return true;
  }

  void clear() {
    iszR = {};
    fszR = {};
    center = {};
    fracOfs = {};
    imgBox = {};
  }

  // Captures the box of half size Ceil(r) + 3 around (x, y) of tc, clamped to tc's edges.
  // False when the radius or position is out of range or the tip cannot be sized.
  bool init(const TMTC* tc, Single x, Single y, Single r) {
    if (tc == nullptr || !tc->isEnable() || tc->Width() <= 0 || tc->Height() <= 0) return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r) || r < 0 || r > 4096 ||
        std::fabs(x) > 1.0e6f || std::fabs(y) > 1.0e6f)
      return false;
    center = {x, y};
    const Integer h = static_cast<Integer>(std::ceil(r)) + 3;
    iszR = {h, h};
    fszR = {r, r};
    fracOfs = {x - std::floor(x), y - std::floor(y)};
    imgBox = {static_cast<Integer>(x) - h, static_cast<Integer>(y) - h, 2 * h + 1, 2 * h + 1};
    if (!Resize(imgBox.w, imgBox.h)) return false;
    for (Integer j = 0; j < imgBox.h; ++j)
      for (Integer i = 0; i < imgBox.w; ++i)
        seekPixel(i, j)->setWord(tc->PixelGet(imgBox.x + i, imgBox.y + j));
    return true;
  }

  sSize iszR;       // integer half size of the tip
  TPointF fracOfs;  // sub-pixel offset of the tip's centre
  TPointF fszR;     // the radius on both axes
  TPointF center;   // the capture centre
  sBox imgBox;      // where the capture lies in its source

 private:
  static Integer toFix(Single v) { return static_cast<Integer>(std::lround(v * 65536.0f)); }
  static Integer fixCeilOf(Integer v) {
    return static_cast<Integer>((static_cast<long long>(v) + 0xFFFF) >> 16);
  }
};

}  // namespace vg
