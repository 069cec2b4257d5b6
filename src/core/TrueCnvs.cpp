// TMTC: storage, sizing, pixel access, fills, alpha operations, area copies and queries.
#include "core/TrueCnvs.h"

#include <algorithm>
#include <cstring>

#include "core/channel.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "core/vtcBlendRows.h"

namespace vg {

// Keeps a 32-bit image as one block of pixels plus a table giving the byte offset of each row.
// Resize builds both, and nearly all other code finds its pixels through seekPixel and that table,
// so it does not depend on how the rows are ordered in memory. PixelFill, AlphaClear and
// copyPixels instead run over the block in one pass. Box operations usually clip the caller's
// position and box in place and then loop over rows; the NC forms skip the clipping and need a box
// that already lies inside.
void lumaToByte(PByte dst, const sBGRA* src) { *dst = static_cast<Byte>(calcLuma(src)); }

bool isTransparent(const TMTC* img) { return img != nullptr && img->isTransparent(); }

// ---------------------------------------------------------------------------------------
// Construction and sizing

TMTC::TMTC() = default;

// During construction the virtual call runs this class's Resize, even when a subclass object is
// being built; a subclass has to size itself in its own constructor.
TMTC::TMTC(Integer x, Integer y) { Resize(x, y); }

TMTC::TMTC(const sSize* sz) { Resize(sz->x, sz->y); }

TMTC::TMTC(const TMTC* src) {
  // Resize can succeed for an empty size without having any pixels, so both images are tested
  // before the raw block copy.
  if (Resize(src->m_dwWidth, src->m_dwHeight) && isEnable() && src->isEnable()) copyPixels(src);
}

TMTC::TMTC(const platform::ImageSource& src) {
  const platform::PixelRows rows = src.pixels();
  if (rows.empty()) return;
  if (!Resize(rows.width, rows.height) || !isEnable()) return;
  TPoint pos{0, 0};
  sBox box{0, 0, rows.width, rows.height};
  copyArea(src, &pos, &box);
  // Must follow the copy, which brings over all four bytes of each pixel, including whatever the
  // source held in the alpha byte.
  setAlphaAll(255);
}

bool TMTC::Resize(Integer x, Integer y) {
  if (isEnable() && x == m_dwWidth && y == m_dwHeight) return true;

  // Both sizes in 64 bits: a 32-bit product could wrap and make a short buffer look reusable.
  const std::int64_t newBytes = checkedImageBytes(x, y, 4);
  const std::int64_t curBytes = checkedImageBytes(m_dwWidth, m_dwHeight, 4);

  // A buffer of exactly the right byte size is kept, its old bytes read under the new width.
  PByte held = nullptr;
  // For example, going from 100 x 50 to 50 x 100 needs 20000 bytes both times, so the block is
  // reused and no allocation can fail.
  if (newBytes > 0 && m_pBuffer != nullptr && curBytes == newBytes) {
    held = m_pBuffer;
    // Detached first, because freeMembers would otherwise release the block that is to be kept.
    m_pBuffer = nullptr;
  }
  freeMembers();
  m_dwWidth = x;
  m_dwHeight = y;

  // A negative count marks a refused size; zero is a valid empty image that simply gets no block.
  bool ok = newBytes >= 0;
  if (ok) {
    if (held != nullptr) {
      m_pBuffer = held;
      held = nullptr;
    } else if (newBytes > 0) {
      ok = allocBuffer(static_cast<std::size_t>(newBytes));
    }
  }
  // The table is rebuilt even when the block was kept: freeMembers dropped it, and its offsets
  // depend on the new width.
  if (ok && y > 0) {
    ok = allocTable(y);
    if (ok) {
      const Integer stride = x * 4;  // fits: x * y * 4 <= kMaxImageBytes
      // Entries are byte offsets from the start of the block: at width 100, row 3 starts at 1200.
      for (Integer i = 0; i < y; ++i) m_pTable[i] = stride * i;
    }
  }
  if (!ok) {
    // Nothing may remain that looks like pixels of the requested size.
    freeMembers();
    // The requested size is recorded even on failure, so width and height alone do not prove there
    // are pixels; isEnable does. The early return above tests it too, so asking for the same size
    // again retries.
    m_dwWidth = x;
    m_dwHeight = y;
    debugPrint(R"(TMTC::Resize: caught an exception!\n)");
    return false;
  }
  return true;
}

Cardinal TMTC::getImageDataBytes() const {
  return static_cast<Cardinal>(m_dwWidth) * static_cast<Cardinal>(m_dwHeight) * 4u;
}

Cardinal TMTC::getPixelBytes() const { return 4; }

Integer TMTC::getSkipLineSize() const { return m_dwWidth; }

void* TMTC::seek(Integer x, Integer y) const { return seekPixel(x, y); }

// ---------------------------------------------------------------------------------------
// Pixel access

bool TMTC::setColor(Integer x, Integer y, Cardinal col, Cardinal a) {
  if (x < 0 || x >= m_dwWidth || y < 0 || y >= m_dwHeight) return false;
  putPixelStd(seekPixel(x, y), col, a);
  return true;
}

// On a 10-pixel-wide image x = -3 reads column 0 and x = 12 reads column 9. The luma and summing
// readers below go through here and so accept outside positions as well.
Cardinal TMTC::PixelGet(Integer x, Integer y) const {
  TPoint p{x, y};
  clampPointToSize(p, size());
  return getColor(p.x, p.y);
}

Byte TMTC::PixelGetY(Integer x, Integer y) const {
  const sBGRA p = sBGRA::fromWord(PixelGet(x, y));
  return static_cast<Byte>(calcLuma(&p));
}

// Adds to the caller's totals without clearing them, so they must be set before the first call.
// Alpha is ignored.
void TMTC::PixelGetAdd(Integer x, Integer y, Cardinal& R, Cardinal& G, Cardinal& B) const {
  const sBGRA p = sBGRA::fromWord(PixelGet(x, y));
  R += p.r;
  G += p.g;
  B += p.b;
}

void TMTC::sumPixel(Integer x, Integer y, sdRGBA& col) const {
  const sBGRA p = sBGRA::fromWord(PixelGet(x, y));
  col.R += p.r;
  col.G += p.g;
  col.B += p.b;
}

// Lays the pixel over blendcol by its own alpha, then adds the result to the running sum. With red
// 200, alpha 128 and a blendcol red of 100 it adds (100 * 127 + 200 * 128) / 255 = 150, the
// fraction being dropped for each pixel.
void TMTC::sumAlphaPixel(Integer x, Integer y, const sBGRA* blendcol, sdRGBA& sumcol) const {
  const sBGRA p = sBGRA::fromWord(PixelGet(x, y));
  const Integer a = p.a;
  sumcol.R += (blendcol->r * (255 - a) + p.r * a) / 255;
  sumcol.G += (blendcol->g * (255 - a) + p.g * a) / 255;
  sumcol.B += (blendcol->b * (255 - a) + p.b * a) / 255;
}

// ---------------------------------------------------------------------------------------
// Fills

void TMTC::PixelFill(Cardinal color) {
  if (m_pBuffer == nullptr) return;
  // The length is passed in bytes, not pixels. One pass is enough because every pixel gets the
  // same word, whatever the row order.
  fillDWords2(m_pBuffer, color, getImageDataBytes());
}

void TMTC::fillAll(Cardinal color) { PixelFill(color); }

// Unlike fillAll this keeps each pixel's alpha: 0x80112233 filled with 0xFF445566 becomes
// 0x80445566.
void TMTC::fillImageAll(Cardinal color) {
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  maskImage(&box, 0x00FFFFFFu, color);
}

// The caller's box is cut down to the part inside the image, so after a true answer it tells which
// area was painted.
bool TMTC::fillBox(psBox box, Cardinal col) {
  if (!clipping(box)) return false;
  fillBoxNC(box, col);
  return true;
}

bool TMTC::fillBox(Integer x, Integer y, Integer w, Integer h, Cardinal col) {
  sBox box{x, y, w, h};
  return fillBox(&box, col);
}

// Clips a copy, for callers whose box must stay as it was.
bool TMTC::fillBoxC(const sBox* box, Cardinal col) {
  sBox b = *box;
  return fillBox(&b, col);
}

// Replaces whole words, alpha included, with no blending. The box must already be inside the
// image.
void TMTC::fillBoxNC(const sBox* box, Cardinal col) {
  for (Integer i = 0; i < box->h; ++i) std::fill_n(rowWords(this, box->x, box->y + i), box->w, col);
}

bool TMTC::fillBox(psBox box, Cardinal col, Cardinal a) {
  return fillBox(box, col, a, putPixelStd);
}

bool TMTC::fillBox(Integer x, Integer y, Integer w, Integer h, Cardinal col, Cardinal a) {
  sBox box{x, y, w, h};
  return fillBox(&box, col, a, putPixelStd);
}

bool TMTC::fillBox(psBox box, Cardinal col, Cardinal a, fptrPixelPut4core fnPut) {
  if (!clipping(box)) return false;
  return fillBoxNC(box, col, a, fnPut);
}

// Expects a clipped box and answers true in every case. A row kernel handles a full row per call;
// its output has to match fnPut byte for byte, since the choice between the two paths must not
// show in the image.
bool TMTC::fillBoxNC(const sBox* box, Cardinal col, Cardinal a, fptrPixelPut4core fnPut) {
  // The put's packed rows (the same bytes) where it has them; they take weights of one byte.
  if (const vtcrows::SRowKernel* rows = a <= 255 ? vtcrows::rowKernelOf(fnPut) : nullptr) {
    for (Integer i = 0; i < box->h; ++i)
      rows->rowConst(seekPixel(box->x, box->y + i), col, box->w, a);
    return true;
  }
  for (Integer i = 0; i < box->h; ++i) {
    psBGRA p = seekPixel(box->x, box->y + i);
    for (Integer j = 0; j < box->w; ++j) fnPut(p + j, col, a);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Alpha

bool TMTC::maskImage(psBox box, Cardinal mask, Cardinal data) {
  if (!clipping(box)) return false;
  // Bits of data outside the mask are dropped here, so they cannot disturb the bits being kept.
  const Cardinal keep = ~mask, put = data & mask;
  for (Integer i = 0; i < box->h; ++i) {
    Cardinal* p = rowWords(this, box->x, box->y + i);
    for (Integer j = 0; j < box->w; ++j) p[j] = (p[j] & keep) | put;
  }
  return true;
}

// The shift leaves only the low byte of val: 0x1FF sets alpha 0xFF.
bool TMTC::setAlphaPart(psBox box, Cardinal val) { return maskImage(box, 0xFF000000u, val << 24); }

void TMTC::setAlphaAll(Cardinal val) {
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  setAlphaPart(&box, val);
}

void TMTC::AlphaClear() {
  if (m_pBuffer == nullptr) return;
  Cardinal* p = reinterpret_cast<Cardinal*>(m_pBuffer);
  const Cardinal n = getImageDataBytes() / 4;
  for (Cardinal i = 0; i < n; ++i) p[i] &= 0x00FFFFFFu;
}

// Multiplies the image's alpha by the channel, so 255 leaves a pixel as it is, 0 makes it
// transparent, and alpha can never rise. Both records are clipped in place; pixels outside the
// overlap keep their alpha.
void TMTC::clipByAlphaChannel(const TChannel* AChannel, psPos AImagePos, psBox AChannelBox,
                              bool AInvert) {
  if (!clipBltBox(*PSZ(), AChannel->size(), *AImagePos, *AChannelBox)) return;
  for (Integer r = 0; r < AChannelBox->h; ++r) {
    const Byte* m = AChannel->at(AChannelBox->x, AChannelBox->y + r);
    psBGRA p = seekPixel(AImagePos->x, AImagePos->y + r);
    for (Integer c = 0; c < AChannelBox->w; ++c) {
      const Cardinal v = AInvert ? 255u - m[c] : m[c];
      // Alpha 200 under a channel byte of 128 gives 200 * 128 / 255 = 100; inverted, the factor is
      // 127 and the result 99.
      p[c].a = static_cast<Byte>(p[c].a * v / 255u);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Area copies

bool TMTC::copyArea(const TMTC* src, psPos dpos, psBox sbox) {
  // The destination size comes first, then the source size. Position and box are shifted together,
  // so the remaining pixels still land where the unclipped copy would have put them.
  if (!clipBltBox(*PSZ(), src->size(), *dpos, *sbox)) return false;
  const std::size_t bytes = static_cast<std::size_t>(sbox->w) * 4;
  for (Integer i = 0; i < sbox->h; ++i)
    std::memmove(seekPixel(dpos->x, dpos->y + i), src->seekPixel(sbox->x, sbox->y + i), bytes);
  return true;
}

bool TMTC::copyArea(Integer dx, Integer dy, const TMTC* src) {
  TPoint pos{dx, dy};
  sBox box{0, 0, src->m_dwWidth, src->m_dwHeight};
  return copyArea(src, &pos, &box);
}

bool TMTC::copyArea(const platform::ImageSource& src, psPos dpos, psBox sbox) {
  const platform::PixelRows rows = src.pixels();
  if (rows.empty() || !isEnable()) return false;
  if (!clipBltBox(*PSZ(), sSize{rows.width, rows.height}, *dpos, *sbox)) return false;
  const std::size_t bytes = static_cast<std::size_t>(sbox->w) * 4;
  for (Integer i = 0; i < sbox->h; ++i)
    std::memmove(seekPixel(dpos->x, dpos->y + i),
                 rows.row(sbox->y + i) + std::ptrdiff_t(sbox->x) * 4, bytes);
  return true;
}

// Turns the channel into opaque grey, except that 0 becomes fully transparent: 0x40 gives
// 0xFF404040, 0 gives 0.
bool TMTC::copyArea(const TChannel* ch, psPos dpos, psBox sbox) {
  if (!clipBltBox(*PSZ(), ch->size(), *dpos, *sbox)) return false;
  for (Integer i = 0; i < sbox->h; ++i) {
    const Byte* s = ch->at(sbox->x, sbox->y + i);
    Cardinal* d = rowWords(this, dpos->x, dpos->y + i);
    for (Integer j = 0; j < sbox->w; ++j) {
      const Cardinal v = s[j];
      d[j] = v != 0 ? 0xFF000000u | (v << 16) | (v << 8) | v : 0u;
    }
  }
  return true;
}

bool TMTC::copyArea(const TChannel* ch, psPos dpos, psBox sbox, Cardinal col,
                    fptrPixelPut4core fnPut) {
  if (!clipBltBox(*PSZ(), ch->size(), *dpos, *sbox)) return false;
  for (Integer i = 0; i < sbox->h; ++i) {
    const Byte* s = ch->at(sbox->x, sbox->y + i);
    psBGRA d = seekPixel(dpos->x, dpos->y + i);
    // The channel byte serves as the weight. Zero weights are passed on too, so fnPut has to cope
    // with them.
    for (Integer j = 0; j < sbox->w; ++j) fnPut(d + j, col, s[j]);
  }
  return true;
}

void TMTC::copyAreaNC(const TMTC* src, const sBox* box) {
  const TPoint pos{box->x, box->y};
  copyAreaNC(src, &pos, box);
}

void TMTC::copyAreaNC(const TMTC* src, const TPoint* dpos, const sBox* box) {
  // A negative width converted to size_t would become a huge length; it is treated as 0 instead.
  const std::size_t bytes = static_cast<std::size_t>(std::max(box->w, 0)) * 4;
  for (Integer i = 0; i < box->h; ++i)
    std::memmove(seekPixel(dpos->x, dpos->y + i), src->seekPixel(box->x, box->y + i), bytes);
}

// Clips against three images in two steps, keeping destination, mask and source aligned. Take
// destination x -3, mask x -4 and a box of x 0, width 10: the first clip gives D.x 0, B.x 3, width
// 7 and moves M.x to -1; the second gives M.x 0, B.x 4, width 6.
void TMTC::CopyWithMask(const TMTC* ASrcImage, const TChannel* AMask, const TPoint* ADstPos,
                        const TPoint* AMaskPos, const sBox* ASrcBox) {
  TPoint D = *ADstPos, M = *AMaskPos;
  sBox B = *ASrcBox;
  if (!clipBltBox(*PSZ(), ASrcImage->size(), D, B)) return;
  // The mask position follows the clipping of the destination.
  M.x += D.x - ADstPos->x;
  M.y += D.y - ADstPos->y;
  if (!clipBltBox(AMask->size(), ASrcImage->size(), M, B)) return;
  // The second clip may have moved the mask position again, so D is rebuilt from the mask's total
  // shift. In the example above that is -3 + 4 = 1.
  D.x = ADstPos->x + (M.x - AMaskPos->x);
  D.y = ADstPos->y + (M.y - AMaskPos->y);
  for (Integer r = 0; r < B.h; ++r) {
    const Cardinal* s = rowWords(ASrcImage, B.x, B.y + r);
    const Byte* m = AMask->at(M.x, M.y + r);
    psBGRA d = seekPixel(D.x, D.y + r);
    for (Integer c = 0; c < B.w; ++c) {
      // The source word replaces the destination rather than blending with it. It has to be stored
      // first, since the next line scales the alpha it brought.
      d[c].setWord(s[c]);
      d[c].a = static_cast<Byte>(d[c].a * Cardinal(m[c]) / 255u);
    }
  }
}

void TMTC::CopyWithMask(const TMTC*, const CBlockImage*, const TPoint*, const TPoint*, const sBox*,
                        Byte) {}

// Tests nothing itself: both images must have pixels, as the copying constructor makes sure, and
// the length is taken from src.
void TMTC::copyPixels(const TMTC* src) {
  std::memcpy(m_pBuffer, src->m_pBuffer, src->getImageDataBytes());
}

// ---------------------------------------------------------------------------------------
// Extraction into an 8-bit channel

bool TMTC::pixelsToChannel(TChannel* ch, psPos dpos, psBox box, fptrPixelToByte fn) const {
  // The channel is the destination here, so its size goes first, the reverse of the channel forms
  // of copyArea.
  if (!clipBltBox(ch->size(), *PSZ(), *dpos, *box)) return false;
  for (Integer r = 0; r < box->h; ++r) {
    const sBGRA* s = seekPixel(box->x, box->y + r);
    for (Integer c = 0; c < box->w; ++c) fn(ch->at(dpos->x + c, dpos->y + r), s + c);
  }
  return true;
}

bool TMTC::lumaToChannel(TChannel* ch, psPos dpos, psBox box) const {
  return pixelsToChannel(ch, dpos, box, lumaToByte);
}

bool TMTC::lumaToChannel(TChannel* ch) const {
  TPoint pos{0, 0};
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  return lumaToChannel(ch, &pos, &box);
}

// ---------------------------------------------------------------------------------------
// Queries

bool TMTC::isTransparent() const {
  if (!isEnable()) return true;  // no pixels to see
  for (Integer y = 0; y < m_dwHeight; ++y) {
    const sBGRA* p = seekPixel(0, y);
    for (Integer x = 0; x < m_dwWidth; ++x)
      if (p[x].a != 0) return false;
  }
  return true;
}

// Scans each row from both ends for pixels that are not transparent. Right and bottom are
// exclusive: a single such pixel at (3, 5) gives the rectangle 3, 5, 4, 6.
bool TMTC::findRect(psRect R) const {
  if (!isEnable()) return false;
  bool found = false;
  Integer minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (Integer y = 0; y < m_dwHeight; ++y) {
    const sBGRA* p = seekPixel(0, y);
    Integer x = 0;
    while (x < m_dwWidth && p[x].a == 0) ++x;
    // Skipping empty rows also guarantees that the scan from the right below meets a pixel and
    // cannot run past the row's start.
    if (x == m_dwWidth) continue;
    if (!found) {
      minX = maxX = x;
      minY = maxY = y;
      found = true;
    } else {
      minX = std::min(minX, x);
      // Rows are visited in rising order, so the latest one with content is the lowest, and minY
      // never needs updating.
      maxY = y;
    }
    Integer xr = m_dwWidth - 1;
    while (p[xr].a == 0) --xr;  // stops at x at the latest
    maxX = std::max(maxX, xr);
  }
  if (!found) return false;
  *R = sRect{minX, minY, maxX + 1, maxY + 1};
  return true;
}

// ---------------------------------------------------------------------------------------
// Output

platform::PixelRows TMTC::pixelRows() const {
  platform::PixelRows r;
  if (!isEnable()) return r;
  r.top = static_cast<Byte*>(seek(0, 0));
  r.width = m_dwWidth;
  r.height = m_dwHeight;
  // Both seek and getSkipLineSize are virtual, so top and step fit the subclass's layout: at width
  // 100 the step is 400 bytes here and -400 for a bottom-up image.
  r.rowStep = std::ptrdiff_t(getSkipLineSize()) * 4;
  return r;
}

Integer TMTC::bltDIB(platform::DisplayTarget& dc, Integer x, Integer y) const {
  const platform::PixelRows rows = pixelRows();
  if (rows.empty()) return 0;
  // The row step tells the target the storage order, so both row orders show row 0 on top.
  dc.blit(rows, x, y);
  // This is the full image height, regardless of how much of the image falls within the target.
  return m_dwHeight;
}

}  // namespace vg
