// TMTC whole-image filters and transforms: bitwise effects, mirrors and turns, reductions,
// the nearest-neighbour stretch, the rotated and zoomed copy of the loupe, and the flattening
// of a transparent image over a background colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/exUtils.h"

namespace vg {

namespace {

// Starts as mid grey with alpha 0. Each rotated copy reads it once before its loops, so a new
// colour shows from the next call on.
Cardinal gRotationOutside = 0x00808080u;

// Runs op over the pixel words row by row. The loops read the box after clipping has handled it;
// if clipping returns false, no pixel is touched and the false goes back to the caller.
template <class Op>
bool effectBox(TMTC* img, psBox box, Op op) {
  if (!img->clipping(box)) return false;
  for (Integer i = 0; i < box->h; ++i) {
    // The row pointer already includes box->x, so j counts from 0 to the box width.
    Cardinal* p = rowWords(img, box->x, box->y + i);
    for (Integer j = 0; j < box->w; ++j) p[j] = op(p[j]);
  }
  return true;
}

// Per-channel sums of pixel words (alpha included) and their quotient.
struct Sum4 {
  // Sums start at 0 and need 32 bits: sixteen samples of 255 already give 4080, beyond a byte.
  Cardinal b = 0, g = 0, r = 0, a = 0;
  void add(Cardinal w) {
    b += w & 0xFF;
    g += (w >> 8) & 0xFF;
    r += (w >> 16) & 0xFF;
    a += w >> 24;
  }
  // n must be the number of words added and not 0. Each quotient then stays within 255, so the
  // shifted bytes cannot run into each other. The division truncates: 255 and 0 over two samples
  // give 127.
  Cardinal div(Cardinal n) const {
    return (b / n) | ((g / n) << 8) | ((r / n) << 16) | ((a / n) << 24);
  }
};

}  // namespace

void setRotationOutsideColor(Cardinal col) { gRotationOutside = col; }
Cardinal getRotationOutsideColor() { return gRotationOutside; }

// ---------------------------------------------------------------------------------------
// Bitwise effects

bool TMTC::effectOr(psBox box, Cardinal mask) {
  // The mask covers the whole word, so bits in its top byte change alpha too.
  return effectBox(this, box, [mask](Cardinal p) { return p | mask; });
}
bool TMTC::effectAnd(psBox box, Cardinal mask) {
  // A zero top byte in the mask clears alpha: 0x00FFFFFF keeps the colour and makes the pixel
  // transparent.
  return effectBox(this, box, [mask](Cardinal p) { return p & mask; });
}
bool TMTC::effectXor(psBox box, Cardinal mask) {
  return effectBox(this, box, [mask](Cardinal p) { return p ^ mask; });
}
bool TMTC::effectXorAll(Cardinal mask) {
  // A fresh local box is built for each call, because the box functions take a pointer they may
  // write through.
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  return effectXor(&box, mask);
}
void TMTC::FilterOr(Cardinal mask) {
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  effectOr(&box, mask);
}
void TMTC::FilterAnd(Cardinal mask) {
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  effectAnd(&box, mask);
}
void TMTC::FilterXor(Cardinal mask) { effectXorAll(mask); }
// The zero top byte keeps alpha as it is while the three colour bytes are inverted, 0x20 becoming
// 0xDF. A second call restores the image.
void TMTC::FilterNot() { effectXorAll(0x00FFFFFFu); }

// ---------------------------------------------------------------------------------------
// Mirrors and turns in place

bool TMTC::flipTB(psBox box) {
  if (!clipping(box)) return false;
  const std::size_t bytes = static_cast<std::size_t>(box->w) * 4;
  std::vector<Cardinal> tmp(static_cast<std::size_t>(box->w));
  // Only the upper half is walked, since each step places two rows. With a height of 5, rows 0 and
  // 4 and then 1 and 3 trade places, and row 2 stays. The two rows are never the same one, as
  // memcpy requires.
  for (Integer i = 0; i < box->h / 2; ++i) {
    Cardinal* a = rowWords(this, box->x, box->y + i);
    Cardinal* b = rowWords(this, box->x, box->y + box->h - 1 - i);
    std::memcpy(tmp.data(), a, bytes);
    std::memcpy(a, b, bytes);
    std::memcpy(b, tmp.data(), bytes);
  }
  return true;
}

bool TMTC::flipLR(psBox box) {
  if (!clipping(box)) return false;
  for (Integer i = 0; i < box->h; ++i) {
    Cardinal* p = rowWords(this, box->x, box->y + i);
    // Stopping at half the width matters: going on would swap each pair a second time and undo the
    // mirror. The middle pixel of an odd width stays.
    for (Integer j = 0; j < box->w / 2; ++j) std::swap(p[j], p[box->w - 1 - j]);
  }
  return true;
}

bool TMTC::rot180(psBox box) {
  if (!clipping(box)) return false;
  const Integer w = box->w, h = box->h;
  // Exchanges each upper row with its lower partner, reversing both in the same pass. The full
  // width is walked because a and b are different rows.
  for (Integer i = 0; i < h / 2; ++i) {
    Cardinal* a = rowWords(this, box->x, box->y + i);
    Cardinal* b = rowWords(this, box->x, box->y + h - 1 - i);
    for (Integer j = 0; j < w; ++j) std::swap(a[j], b[w - 1 - j]);
  }
  // The middle row of an odd height is its own partner, so it is reversed in place, and only over
  // half its width to avoid swapping back.
  if (h & 1) {
    Cardinal* p = rowWords(this, box->x, box->y + h / 2);
    for (Integer j = 0; j < w / 2; ++j) std::swap(p[j], p[w - 1 - j]);
  }
  return true;
}

bool TMTC::flipTB() {
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  return flipTB(&box);
}
bool TMTC::flipLR() {
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  return flipLR(&box);
}
bool TMTC::rot180() {
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  return rot180(&box);
}
void TMTC::FilterUpsideDown() { flipTB(); }
void TMTC::FilterMirror() { flipLR(); }

// ---------------------------------------------------------------------------------------
// Turns into another image. A destination of another size would be written past its rows, so
// such a call does nothing.

void TMTC::FilterRotate180(TMTC* dst) const {
  // dst has to be a different image: rows are written from the top while the source is read from
  // the bottom, so an image turned into itself would lose rows before they are read.
  const Integer w = m_dwWidth, h = m_dwHeight;
  if (!isEnable() || !dst->isEnable() || dst->m_dwWidth != w || dst->m_dwHeight != h) return;
  for (Integer y = 0; y < h; ++y) {
    Cardinal* d = rowWords(dst, 0, y);
    const Cardinal* s = rowWords(this, 0, h - 1 - y);
    for (Integer x = 0; x < w; ++x) d[x] = s[w - 1 - x];
  }
}

void TMTC::FilterRotateRight(TMTC* dest) const {
  // Destination row i is source column i read from the bottom up, so width and height must be
  // exchanged. From a source 3 wide and 2 high, pixel (0, 1) goes to (0, 0) and pixel (0, 0) to
  // (1, 0).
  const Integer w = m_dwWidth, h = m_dwHeight;
  if (!isEnable() || !dest->isEnable() || dest->m_dwWidth != h || dest->m_dwHeight != w) return;
  for (Integer i = 0; i < w; ++i) {
    Cardinal* d = rowWords(dest, 0, i);
    for (Integer j = 0; j < h; ++j) d[j] = PixelGet(i, h - 1 - j);
  }
}

void TMTC::FilterRotateLeft(TMTC* dest) const {
  // The opposite turn: destination row i is source column w - 1 - i read from the top down. From a
  // source 3 wide and 2 high, pixel (2, 0) goes to (0, 0).
  const Integer w = m_dwWidth, h = m_dwHeight;
  if (!isEnable() || !dest->isEnable() || dest->m_dwWidth != h || dest->m_dwHeight != w) return;
  for (Integer i = 0; i < w; ++i) {
    Cardinal* d = rowWords(dest, 0, i);
    for (Integer j = 0; j < h; ++j) d[j] = PixelGet(w - 1 - i, j);
  }
}

// ---------------------------------------------------------------------------------------
// Reductions (10-bit fixed-point steps; the samples are points, clamped into the source)

void TMTC::FilterSmallenHQ(TMTC* dest) const {
  // Averages a 4 by 4 grid of point samples for each destination pixel, whatever the reduction
  // factor, so the cost depends on the destination size alone.
  const Integer W = m_dwWidth, H = m_dwHeight, w = dest->m_dwWidth, h = dest->m_dwHeight;
  if (!isEnable() || !dest->isEnable() || w <= 0 || h <= 0) return;
  // Source pixels per destination pixel, times 1024. The size test above keeps the divisor from
  // being 0.
  const Cardinal sx = static_cast<Cardinal>(wrapMul(W, 1024) / w);
  const Cardinal sy = static_cast<Cardinal>(wrapMul(H, 1024) / h);
  // A quarter step separates the samples. For 300 to 100 columns sx is 3072 and qx 768, so
  // destination column 1 samples at 3072, 3840, 4608 and 5376, which are source columns 3, 3, 4
  // and 5.
  const Cardinal qx = static_cast<Cardinal>(static_cast<Integer>(sx) / 4);
  const Cardinal qy = static_cast<Cardinal>(static_cast<Integer>(sy) / 4);
  const sSize src = size();
  for (Integer i = 0; i < h; ++i) {
    Cardinal* d = rowWords(dest, 0, i);
    for (Integer j = 0; j < w; ++j) {
      Sum4 sum;
      for (Cardinal k = 0; k < 4; ++k) {
        for (Cardinal l = 0; l < 4; ++l) {
          TPoint p{static_cast<Integer>((sx * Cardinal(j) + qx * l) >> 10),
                   static_cast<Integer>((sy * Cardinal(i) + qy * k) >> 10)};
          clampPointToSize(p, src);
          sum.add(getColor(p.x, p.y));
        }
      }
      // Clamping moves a sample instead of dropping it, so the count is 16 for each pixel.
      d[j] = sum.div(16);
    }
  }
}

namespace {

// One destination pixel of the block reduction.
inline Cardinal smallenPixel(const TMTC* img, Cardinal sx, Cardinal sy, Integer cx, Integer cy,
                             Integer j, Integer i) {
  const sSize src = img->size();
  // The block's first source column and row, with the 10 fraction bits cut off.
  const Integer bx = static_cast<Integer>((sx * Cardinal(j)) >> 10);
  const Integer by = static_cast<Integer>((sy * Cardinal(i)) >> 10);
  Sum4 sum;
  // Both ends are included, so a block has cx + 1 columns and cy + 1 rows and shares its border
  // with the next one. For 300 to 100 columns cx is 3: column 1 averages source columns 3 to 6,
  // and column 2 starts at 6.
  for (Integer k = 0; k <= cy; ++k) {
    for (Integer l = 0; l <= cx; ++l) {
      TPoint p{l + bx, k + by};
      // Needed at the far edge because of the extra column and row: in that example destination
      // column 99 starts at 297 and reaches 300, which is clamped to 299.
      clampPointToSize(p, src);
      sum.add(img->getColor(p.x, p.y));
    }
  }
  return sum.div(static_cast<Cardinal>((cx + 1) * (cy + 1)));
}

}  // namespace

void TMTC::FilterSmallen(TMTC* dest) const {
  FilterSmallenPart(dest, 0, 0, dest->m_dwWidth, dest->m_dwHeight);
}

// Recomputes only a rectangle of the destination. The steps come from the full image sizes and not
// from dw and dh, so a refreshed part gets the same pixels as a whole pass.
bool TMTC::FilterSmallenPart(TMTC* dest, Integer dx, Integer dy, Integer dw, Integer dh) const {
  const Integer W = m_dwWidth, H = m_dwHeight, w = dest->m_dwWidth, h = dest->m_dwHeight;
  if (!isEnable() || !dest->isEnable() || w <= 0 || h <= 0) return false;
  sRect r{dx, dy, dx + dw, dy + dh};
  if (!clipRectToSize(r, dest->size())) return false;
  const Cardinal sx = static_cast<Cardinal>(wrapMul(W, 1024) / w);
  const Cardinal sy = static_cast<Cardinal>(wrapMul(H, 1024) / h);
  // Whole source pixels per destination pixel. When the destination is larger, this is 0 and the
  // block shrinks to a single sample.
  const Integer cx = W / w, cy = H / h;
  for (Integer i = r.y0; i < r.y1; ++i) {
    Cardinal* d = rowWords(dest, 0, i);
    for (Integer j = r.x0; j < r.x1; ++j) d[j] = smallenPixel(this, sx, sy, cx, cy, j, i);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Nearest-neighbour stretch

bool TMTC::stretchImage(const TMTC* srcTC, const sBox* dbx, const sBox* sbx) {
  if (!isEnable() || !srcTC->isEnable()) return false;
  // Local copies, because clipping alters the boxes and the caller's are const. Each box is
  // clipped on its own and the scale comes from what remains of both.
  sBox s = *sbx, d = *dbx;
  if (!clipBoxToSize(s, srcTC->size())) return false;
  if (!clipBoxToSize(d, size())) return false;
  // 16.16 positions in 64 bits: rows and columns past 32767 stay exact.
  const std::int64_t stepX = fixDiv(s.w, d.w), stepY = fixDiv(s.h, d.h);
  // The vertical end is an absolute source row because m starts at s.y; the horizontal end is
  // relative because srow already points at s.x.
  const std::int64_t yEnd = std::int64_t(s.y + s.h) << 16, xEnd = std::int64_t(s.w) << 16;
  std::int64_t m = std::int64_t(s.y) << 16;
  Integer i = 0;
  while (m < yEnd && i < d.h) {
    const Cardinal* srow = rowWords(srcTC, s.x, static_cast<Integer>(m >> 16));
    Cardinal* drow = rowWords(this, d.x, d.y + i);
    std::int64_t c = 0;
    // Doubling 3 columns to 6 gives a step of 0.5 (32768) and reads source columns 0, 0, 1, 1, 2,
    // 2. The test against xEnd keeps the read inside the source box.
    for (Integer j = 0; c < xEnd && j < d.w; ++j, c += stepX) drow[j] = srow[c >> 16];
    m += stepY;
    ++i;
  }
  // Rows the loop did not reach repeat the last row it wrote.
  if (i > 0) {
    const Cardinal* lastRow = rowWords(this, d.x, d.y + i - 1);
    for (Integer k = i; k < d.h; ++k)
      std::memcpy(rowWords(this, d.x, d.y + k), lastRow, static_cast<std::size_t>(d.w) * 4);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Rotated and zoomed copy (single precision unless noted)

bool TMTC::BltRotationPart(TMTC* dest, const TPointF* cp, const sBox* box, Single rot,
                           Single zoom) const {
  if (!dest->isEnable()) return false;
  // Only this part of the destination is written, yet the geometry below uses the full destination
  // size, so a part lines up with the whole picture.
  sRect r = boxToRect(*box);
  if (!clipRectToSize(r, dest->size())) return false;

  // The point that cp maps to. The integer halving gives 49.5 for a width of 100 and of 101 alike.
  const Single cx = static_cast<Single>(static_cast<double>(dest->m_dwWidth / 2) - 0.5);
  const Single cy = static_cast<Single>(static_cast<double>(dest->m_dwHeight / 2) - 0.5);
  const Single sn = static_cast<Single>(std::sin(static_cast<double>(rot)));
  const Single cs = static_cast<Single>(std::cos(static_cast<double>(rot)));
  // The source step for one destination pixel to the right. A zoom of 2 therefore skips through
  // the source and shrinks the picture, while 0.5 magnifies it. The angle is in radians.
  const Single bx = cs * zoom, by = sn * zoom;
  const Cardinal dx = static_cast<Cardinal>(floatToFix(bx)),
                 dy = static_cast<Cardinal>(floatToFix(by));
  const Single left = static_cast<Single>(r.x0);
  // Moves the start along the row by the columns left of the part. The added 0.5 makes the later
  // cut to whole pixels pick the nearest one.
  const Single x0 = static_cast<Single>(static_cast<double>(cp->x + bx * left) + 0.5);
  const Single y0 = static_cast<Single>(static_cast<double>(cp->y + by * left) + 0.5);
  const Single u = (0 - cx) * zoom;
  // Unsigned 16.16 limits let one comparison reject both sides: -1.0 becomes 0xFFFF0000, far above
  // the limit 0x03E80000 of a source 1000 wide.
  const Cardinal limX = static_cast<Cardinal>(m_dwWidth) << 16;
  const Cardinal limY = static_cast<Cardinal>(m_dwHeight) << 16;
  // Without a source the part is still filled with the outside colour and the call returns true.
  const bool haveSource = isEnable();
  const Cardinal outside = gRotationOutside;

  for (Integer y = r.y0; y < r.y1; ++y) {
    // Each row's start is worked out anew in floating point, so rounding of the fixed-point steps
    // cannot build up from row to row.
    const Single v = (static_cast<Single>(y) - cy) * zoom;
    Cardinal fx = static_cast<Cardinal>(floatToFix(x0 + (cs * u - sn * v)));
    Cardinal fy = static_cast<Cardinal>(floatToFix(y0 + (sn * u + cs * v)));
    Cardinal* d = rowWords(dest, 0, y);
    for (Integer x = r.x0; x < r.x1; ++x) {
      if (haveSource && fx < limX && fy < limY)
        d[x] = getColor(static_cast<Integer>(fx >> 16), static_cast<Integer>(fy >> 16));
      else
        d[x] = outside;
      // Unsigned addition wraps, so a negative step works as well and a position can come back
      // into the source from outside.
      fx += dx;
      fy += dy;
    }
  }
  return true;
}

bool TMTC::BltRotation(TMTC* dest, const TPointF* cp, Single rot, Single zoom) const {
  const sBox box{0, 0, dest->m_dwWidth, dest->m_dwHeight};
  return BltRotationPart(dest, cp, &box, rot, zoom);
}

// ---------------------------------------------------------------------------------------
// Flattening

void TMTC::convert32to24(Cardinal bgCol) {
  // Background bytes in the order of the c array below: blue, green, red.
  const Integer bg[3] = {Integer(bgCol & 0xFF), Integer((bgCol >> 8) & 0xFF),
                         Integer((bgCol >> 16) & 0xFF)};
  if (!isEnable()) return;
  for (Integer y = 0; y < m_dwHeight; ++y) {
    psBGRA p = seekPixel(0, y);
    for (Integer x = 0; x < m_dwWidth; ++x, ++p) {
      const Integer A = p->a;
      // Opaque pixels have nothing to mix, so a second call changes nothing.
      if (A == 255) continue;
      Byte* c[3] = {&p->b, &p->g, &p->r};
      // Signed arithmetic, as the colour may be darker than the background. Colour 200 over 100 at
      // alpha 128 gives 100 + 12800 / 255 = 150. Alpha 0 gives exactly the background.
      for (int k = 0; k < 3; ++k)
        *c[k] = static_cast<Byte>(bg[k] + ((Integer(*c[k]) - bg[k]) * A) / 255);
      // Set after the mix; the pixels keep their four bytes.
      p->a = 255;
    }
  }
}

}  // namespace vg
