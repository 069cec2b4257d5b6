// Edge classification, one-pixel inflation and mirrors of 8-bit channels. Columns are walked
// with the row step, so the same code serves bottom-up channels and top-down views.
#include <algorithm>
#include <cstddef>

#include "core/channel.h"

namespace vg {

namespace {

// Along one line of n bytes (stride step): every zero byte next to a non-zero byte (as the line
// was on entry) becomes vEdge.
void inflateLine(PByte p, std::ptrdiff_t step, Integer n, Byte vEdge) {
  Byte prev = 0;
  for (Integer i = 0; i < n; ++i, p += step) {
    const Byte cur = *p;
    if (cur == 0 && ((i > 0 && prev != 0) || (i + 1 < n && p[step] != 0))) *p = vEdge;
    prev = cur;
  }
}

// Along one line: every byte other than vIn gains 42 (saturating) for each neighbour on the line
// that held vIn on entry.
void smoothRingLine(PByte p, std::ptrdiff_t step, Integer n, Byte vIn) {
  Byte prev = 0;
  for (Integer i = 0; i < n; ++i, p += step) {
    const Byte cur = *p;
    if (cur != vIn) {
      Integer v = cur;
      if (i > 0 && prev == vIn) v += 42;
      if (i + 1 < n && p[step] == vIn) v += 42;
      *p = Byte(std::min(v, 255));
    }
    prev = cur;
  }
}

}  // namespace

bool TChannel::modifyEdge(psBox box, fptrModifyPixel1 fnModify) {
  if (!clipping(box)) return false;
  const std::ptrdiff_t skip = getSkipLineSize();
  const Integer w = m_dwWidth, h = m_dwHeight;
  for (Integer y = box->y; y < box->y + box->h; ++y) {
    PByte p = at(box->x, y);
    for (Integer x = box->x; x < box->x + box->w; ++x, ++p) {
      if (*p == 0) continue;
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || p[-1] == 0 || p[1] == 0 ||
                        p[-skip] == 0 || p[skip] == 0;
      fnModify(p, edge);
    }
  }
  return true;
}

void TChannel::makeInflate(Byte vIn, Byte vEdge) {
  makeInflateNA(vIn);
  const std::ptrdiff_t skip = getSkipLineSize();
  for (Integer y = 0; y < m_dwHeight; ++y) inflateLine(at(0, y), 1, m_dwWidth, vEdge);
  for (Integer x = 0; x < m_dwWidth; ++x) inflateLine(at(x, 0), skip, m_dwHeight, vEdge);
}

void TChannel::makeInflateNA(Byte vIn) {
  for (Integer y = 0; y < m_dwHeight; ++y) {
    PByte p = at(0, y);
    for (Integer x = 0; x < m_dwWidth; ++x)
      if (p[x] != 0) p[x] = vIn;
  }
}

void TChannel::makeInflateAA(Byte vIn) {
  makeInflate(vIn, 42);
  const std::ptrdiff_t skip = getSkipLineSize();
  for (Integer y = 0; y < m_dwHeight; ++y) smoothRingLine(at(0, y), 1, m_dwWidth, vIn);
  for (Integer x = 0; x < m_dwWidth; ++x) smoothRingLine(at(x, 0), skip, m_dwHeight, vIn);
}

void TChannel::flipLR() { flipLR(TRect{0, 0, m_dwWidth, m_dwHeight}); }

void TChannel::flipLR(TRect r) {
  if (!clipping(&r)) return;
  for (Integer y = r.y0; y < r.y1; ++y) {
    PByte p = at(r.x0, y);
    std::reverse(p, p + (r.x1 - r.x0));
  }
}

void TChannel::flipTB() { flipTB(TRect{0, 0, m_dwWidth, m_dwHeight}); }

void TChannel::flipTB(TRect r) {
  if (!clipping(&r)) return;
  const Integer len = r.x1 - r.x0;
  for (Integer i = 0; i < (r.y1 - r.y0) / 2; ++i) {
    PByte a = at(r.x0, r.y0 + i);
    std::swap_ranges(a, a + len, at(r.x0, r.y1 - 1 - i));
  }
}

void TChannel::rot180() { rot180(TRect{0, 0, m_dwWidth, m_dwHeight}); }

void TChannel::rot180(TRect r) {
  if (!clipping(&r)) return;
  const Integer len = r.x1 - r.x0, rows = r.y1 - r.y0;
  for (Integer i = 0; i < rows / 2; ++i) {
    PByte a = at(r.x0, r.y0 + i);
    PByte b = at(r.x0, r.y1 - 1 - i);
    for (Integer j = 0; j < len; ++j) std::swap(a[j], b[len - 1 - j]);
  }
  if (rows % 2 != 0) {
    PByte m = at(r.x0, r.y0 + rows / 2);
    std::reverse(m, m + len);
  }
}

}  // namespace vg
