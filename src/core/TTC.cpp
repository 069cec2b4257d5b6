#include "core/TTC.h"

#include <cstring>

#include "core/exUtils.h"
#include "core/streamStores.h"

namespace vg {

namespace {

// Past this a filled resize writes around the cache (half the last cache level of the
// processors this runs on).
constexpr std::size_t kTTCStreamedFillBytes = std::size_t{8} << 20;

}  // namespace

Cardinal applyRop3(Cardinal rop, Cardinal p, Cardinal s, Cardinal d) {
  // Bit i of the table is the result for P = bit 2 of i, S = bit 1, D = bit 0.
  const Cardinal table = (rop >> 16) & 0xFF;
  Cardinal r = 0;
  for (Cardinal i = 0; i < 8; ++i) {
    if ((table >> i & 1) == 0) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

TTC::TTC() { TTC::initMembers(); }

TTC::TTC(bool makeDC) {
  TTC::initMembers();
  m_makeDC = makeDC;
}

TTC::TTC(const sSize* sz, bool mk) {
  TTC::initMembers();
  m_makeDC = mk;
  TTC::Resize(sz->x, sz->y);
}

TTC::TTC(Integer x, Integer y, bool mk) {
  TTC::initMembers();
  m_makeDC = mk;
  TTC::Resize(x, y);
}

TTC::~TTC() { TTC::freeMembers(); }

void TTC::initMembers() {
  CDibCore::initMembers();
  m_hDC.reset();
  m_makeDC = true;
}

void TTC::freeMembers() {
  // The context draws into the pixels: it goes first.
  m_hDC.reset();
  CDibCore::freeMembers();
}

bool TTC::Resize(Integer x, Integer y) { return resizeTo(x, y, true); }

bool TTC::ResizeFilled(Integer x, Integer y, Cardinal color) {
  if (!resizeTo(x, y, false)) return false;
  // A store larger than the last cache level holds is written around the cache: it is painted
  // afresh after a size change, so its lines would only be read in to be overwritten.
  const std::size_t bytes = std::size_t(getImageDataBytes());
  if (bytes >= kTTCStreamedFillBytes && m_pBuffer != nullptr) {
    streamFill(reinterpret_cast<Cardinal*>(m_pBuffer), color, bytes / sizeof(Cardinal));
    streamDone();
  } else {
    fillAll(color);
  }
  return true;
}

bool TTC::resizeTo(Integer x, Integer y, bool clear) {
  if (x == m_dwWidth && y == m_dwHeight) {
    // Nothing changes; a size whose pixels could not be had stays without them.
    return isEnable() || (x == 0 && y == 0);
  }
  freeMembers();
  m_dwWidth = x > 1 ? x : 1;
  m_dwHeight = y > 1 ? y : 1;

  const std::int64_t bytes = checkedImageBytes(m_dwWidth, m_dwHeight, 4);
  if (bytes <= 0 || !allocBuffer(static_cast<std::size_t>(bytes), clear)) return false;
  if (m_makeDC) {
    platform::PixelRows rows;
    rows.top = m_pBuffer + std::ptrdiff_t(m_dwHeight - 1) * m_dwWidth * 4;
    rows.width = m_dwWidth;
    rows.height = m_dwHeight;
    rows.rowStep = -std::ptrdiff_t(m_dwWidth) * 4;
    m_hDC = platform::createDrawContext(rows);
  }
  if (!allocTable(m_dwHeight)) {
    debugPrint("TTC::Resize: caught an exception!\\n");
    return false;
  }
  for (Integer i = 0; i < m_dwHeight; ++i) m_pTable[i] = (m_dwHeight - i - 1) * m_dwWidth * 4;
  return true;
}

Integer TTC::getSkipLineSize() const { return -m_dwWidth; }

bool TTC::makeDC(Integer w, Integer h) {
  if (isEnable() && m_makeDC && m_dwWidth == w && m_dwHeight == h) return true;
  freeMembers();
  m_makeDC = true;
  return Resize(w, h);
}

bool TTC::flipTo(platform::DisplayTarget& t, Integer x, Integer y, bool Autosize) {
  // The copy is made from the memory device context: none, nothing to copy.
  if (!m_hDC || !isEnable()) return false;
  const platform::PixelRows src = pixelRows();
  if (Autosize) {
    const sSize c = t.clientSize();
    if (c.x == m_dwWidth && c.y == m_dwHeight)
      t.blit(src, 0, 0);
    else
      t.stretchBlit(src, 0, 0, c.x, c.y);
  } else {
    t.blit(src, x, y);
  }
  return true;
}

void TTC::Flip2HWND(platform::DisplayTarget& hw, Integer x, Integer y, bool Autosize) {
  flipTo(hw, x, y, Autosize);
}

void TTC::Flip2PAINTBOX(platform::DisplayTarget& pb, Integer x, Integer y, bool Autosize) {
  flipTo(pb, x, y, Autosize);
}

void TTC::Flip2HDC(platform::DisplayTarget& dc, Integer x, Integer y) { flipTo(dc, x, y, false); }

void TTC::Flip2Canvas(platform::DisplayTarget& cnvs, Integer x, Integer y) {
  flipTo(cnvs, x, y, false);
}

void TTC::copy(const platform::ImageSource& img, Integer x, Integer y, Cardinal rop) {
  if (!m_hDC || !isEnable()) return;
  const platform::PixelRows src = img.pixels();
  if (src.empty()) return;
  TPoint d{x, y};
  sBox b{0, 0, src.width, src.height};
  if (!clipBltBox(sSize{m_dwWidth, m_dwHeight}, sSize{src.width, src.height}, d, b)) return;
  // The memory device context's brush is white.
  constexpr Cardinal kPattern = 0x00FFFFFF;
  for (Integer r = 0; r < b.h; ++r) {
    const Byte* s = src.row(b.y + r) + std::ptrdiff_t(b.x) * 4;
    psBGRA t = seekPixel(d.x, d.y + r);
    for (Integer c = 0; c < b.w; ++c, s += 4, ++t) {
      Cardinal sw;
      std::memcpy(&sw, s, 4);
      t->setWord(applyRop3(rop, kPattern, sw, t->word()));
    }
  }
}

void TTC::copy(const platform::ImageSource& img, const TPoint* pos, Cardinal rop) {
  copy(img, pos->x, pos->y, rop);
}

void TTC::drawFrame(const sRect* R, Cardinal col) {
  if (m_hDC) m_hDC->frameRect(*R, col);
}

void TTC::drawFrame(const sBox* box, Cardinal col) {
  const sRect r{box->x, box->y, box->x + box->w, box->y + box->h};
  drawFrame(&r, col);
}

void TTC::fillTriangle(const TPoint* pos, Cardinal color) {
  if (m_hDC) m_hDC->polygon(pos, 3, color);
}

void TTC::drawText(const platform::DisplayFont* font, const sBox* box, std::string_view str,
                   Cardinal frmt) {
  if (!m_hDC) return;
  const sRect r{box->x, box->y, box->x + box->w, box->y + box->h};
  if (frmt == 0) {
    frmt = platform::kDtRight | platform::kDtVCenter | platform::kDtSingleLine |
           platform::kDtEndEllipsis;
  }
  m_hDC->drawText(font, r, str, frmt);
}

}  // namespace vg
