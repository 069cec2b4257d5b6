/*
 * Renders an enlarged, rotatable view of a source image into a buffer owned by the control, then
 * paints that buffer on the widget. DrawImages fills the buffer through DrawLoupeView, which
 * copies and flattens row by row and falls back on the two-pass DrawLoupeViewPlain; both routes
 * have to give the same picture. Resizing the control or changing magnification or grid blanks the
 * buffer, and the view returns only with the next DrawImages. As long as the buffer is not
 * enabled, drawing and painting do nothing.
 */
#include "ui/loupeControl.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "platform/qt/qtDisplaySurface.h"
#include "ui/theme.h"

namespace vg::ui {

// Four arms meet at the centre, each with the value 128 at its outer end and 0 at the centre. An
// image of 100 x 80 has its centre at (50, 40); the vertical arms span y = 2 to 76 and the
// horizontal ones x = 2 to 96.
void DrawLoupeGrid(TMTC& image) {
  const Integer w = image.m_dwWidth, h = image.m_dwHeight;
  const Integer cx = w / 2, cy = h / 2;
  constexpr Cardinal black = 0xFF000000;
  image.drawLine(cx, 2, 128, cx, cy, 0, black, putPixelStd);
  image.drawLine(2, cy, 128, cx, cy, 0, black, putPixelStd);
  image.drawLine(cx, cy, 0, cx, h - 4, 128, black, putPixelStd);
  image.drawLine(cx, cy, 0, w - 4, cy, 128, black, putPixelStd);
}

void DrawLoupeViewPlain(TMTC& image, const TMTC& source, Integer x, Integer y, Single rot,
                        Single magnification, TLoupeBackground background, bool grid) {
  const sBox box = LoupeContentBox(image.m_dwWidth, image.m_dwHeight);
  const TPointF centre{Single(x), Single(y)};
  // The copy must come first, because the fills below mix the background into the pixels already
  // there. With lbCanvas neither fill runs and the copied pixels stay as they are. The grid comes
  // last, so the background does not affect it.
  source.BltRotationPart(&image, &centre, &box, rot, magnification);
  sRect r{box.x, box.y, box.x + box.w, box.y + box.h};
  if (background == lbTransparent) {
    const TPoint phase{0, 0};
    const sSize cell{8, 8};
    image.mixInvCheckBoard(&r, &phase, &cell, 0xC8C8C8, 0xE0E0E0);
  } else if (background == lbNone) {
    image.mixInvFill(&r, 0xFFFFFF);
  }
  if (grid) DrawLoupeGrid(image);
}

namespace {

// Flattens n pixels of a row over the background row bg as the mixing fills do: a pixel of
// alpha a below 255 becomes the background moved towards it by a / 255, with the background's
// alpha byte; an opaque pixel stays.
void flattenLoupeRow(Cardinal* d, const Cardinal* bg, Integer n) {
  Integer j = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i all = _mm_set1_epi16(255);
  // Negative as a signed short, but _mm_mulhi_epu16 reads the same bits as the unsigned 32897.
  const __m128i div = _mm_set1_epi16(short(32897));
  const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
  for (; j + 4 <= n; j += 4) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bg + j));
    const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(w, alphaMask), alphaMask);
    // Four opaque pixels stay as they are, so the block needs no store.
    if (_mm_movemask_epi8(opaque) == 0xFFFF) continue;
    // The weight a of each pixel in all four 16-bit lanes of its colour.
    __m128i a = _mm_srli_epi32(w, 24);
    // Doubles the weight into both halves of the 32-bit lane, 0x00000080 becoming 0x00800080; the
    // shuffles then pair pixels 0 and 1, and 2 and 3, to match the unpacked colours.
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i aLo = _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 1, 0, 0));
    const __m128i aHi = _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 2, 2));
    const auto lerp = [&](__m128i s16, __m128i b16, __m128i a16) {
      const __m128i t =
          _mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(b16, _mm_sub_epi16(all, a16)));
      // The weights add up to 255, so t is at most 65025 and fits 16 bits; for such values the
      // multiply and shift equal t / 255 rounded down. Colour 200 over 100 with a = 51 gives t =
      // 10200 + 20400 = 30600 and the result 120.
      return _mm_srli_epi16(_mm_mulhi_epu16(t, div), 7);  // (t * 32897) >> 23
    };
    const __m128i lo = lerp(_mm_unpacklo_epi8(w, zero), _mm_unpacklo_epi8(b, zero), aLo);
    const __m128i hi = lerp(_mm_unpackhi_epi8(w, zero), _mm_unpackhi_epi8(b, zero), aHi);
    const __m128i mixed = _mm_or_si128(_mm_andnot_si128(alphaMask, _mm_packus_epi16(lo, hi)),
                                       _mm_and_si128(b, alphaMask));
    const __m128i out = _mm_or_si128(_mm_and_si128(opaque, w), _mm_andnot_si128(opaque, mixed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), out);
  }
#endif
  // Takes the last n % 4 pixels, or the whole row where SSE2 is not available.
  for (; j < n; ++j) {
    const Cardinal a = d[j] >> 24;
    if (a == 255) continue;
    sBGRA k = sBGRA::fromWord(bg[j]);
    putPixelStdInline(&k, d[j], a);
    d[j] = k.word();
  }
}

// Copies n source pixels along the row from 16.16 position (fx, fy) by steps (dx, dy) as
// BltRotationPart does: the outside colour where the position leaves the source.
void fetchLoupeRow(Cardinal* d, const TMTC& source, Cardinal fx, Cardinal fy, Cardinal dx,
                   Cardinal dy, Integer n, Cardinal outside) {
  // Positions are unsigned, so one comparison covers both sides: one pixel left of the source is
  // 0xFFFF0000, far above the limit 0x00640000 of a source 100 wide.
  const Cardinal limX = Cardinal(source.m_dwWidth) << 16;
  const Cardinal limY = Cardinal(source.m_dwHeight) << 16;
  // Without a vertical step the whole row reads a single source row, so fy is tested once. The
  // high 16 bits are the pixel: 0x00028000, or 2.5, reads pixel 2.
  if (dy == 0) {
    if (fy >= limY) {
      std::fill_n(d, n, outside);
      return;
    }
    const Cardinal* row = rowWords(&source, 0, Integer(fy >> 16));
    for (Integer j = 0; j < n; ++j, fx += dx) d[j] = fx < limX ? row[fx >> 16] : outside;
    return;
  }
  for (Integer j = 0; j < n; ++j, fx += dx, fy += dy) {
    d[j] = fx < limX && fy < limY ? rowWords(&source, Integer(fx >> 16), Integer(fy >> 16))[0]
                                  : outside;
  }
}

}  // namespace

void DrawLoupeView(TMTC& image, const TMTC& source, Integer x, Integer y, Single rot,
                   Single magnification, TLoupeBackground background, bool grid) {
  // The copy and the flattening in one pass, row by row; the plain two passes wherever the two
  // would not cover the same rectangle.
  const sBox box = LoupeContentBox(image.m_dwWidth, image.m_dwHeight);
  TRect r = boxToRect(box);
  // The two passes clip by different calls, clipRectToSize for the copy and clipping for the fill.
  // One pass can replace them only if both leave the same rectangle.
  sRect mix{box.x, box.y, box.x + box.w, box.y + box.h};
  if (!image.isEnable() || !clipRectToSize(r, image.size()) || !image.clipping(&mix) ||
      mix.x0 != r.x0 || mix.y0 != r.y0 || mix.x1 != r.x1 || mix.y1 != r.y1 || r.x0 < 0 ||
      r.y0 < 0) {
    DrawLoupeViewPlain(image, source, x, y, rot, magnification, background, grid);
    return;
  }
  // BltRotationPart's mapping, step for step.
  const Single zoom = magnification;
  const Single cx = static_cast<Single>(static_cast<double>(image.m_dwWidth / 2) - 0.5);
  const Single cy = static_cast<Single>(static_cast<double>(image.m_dwHeight / 2) - 0.5);
  const Single sn = static_cast<Single>(std::sin(static_cast<double>(rot)));
  const Single cs = static_cast<Single>(std::cos(static_cast<double>(rot)));
  // The step in the source for one image pixel to the right, so a magnification below 1 enlarges:
  // 0.25 without rotation shows each source pixel four columns wide.
  const Single bx = cs * zoom, by = sn * zoom;
  const Cardinal dx = static_cast<Cardinal>(floatToFix(bx)),
                 dy = static_cast<Cardinal>(floatToFix(by));
  const Single left = static_cast<Single>(r.x0);
  // The added 0.5 aims at the middle of the source pixel. With x = 30, magnification 0.25, no
  // rotation and an image 100 wide, column 50 maps to 30.5 + 0.25 * 0.5 = 30.625; columns 48 to 51
  // all read pixel 30.
  const Single x0 = static_cast<Single>(static_cast<double>(Single(x) + bx * left) + 0.5);
  const Single y0 = static_cast<Single>(static_cast<double>(Single(y) + by * left) + 0.5);
  const Single u = (0 - cx) * zoom;
  const Cardinal outside = getRotationOutsideColor();
  const Integer n = r.x1 - r.x0;
  // The background of even and odd check rows (8 x 8 cells from the image's origin).
  std::vector<Cardinal> bg(background == lbCanvas ? 0 : 2 * std::size_t(n));
  for (Integer j = 0; j < Integer(bg.size()) / 2; ++j) {
    // Counts from the image's origin and not from the box, so the checks keep their place whatever
    // r.x0 is: columns 0 to 7 are even, 8 to 15 odd.
    const bool odd = ((r.x0 + j) / 8 & 1) != 0;
    bg[std::size_t(j)] = background == lbNone ? 0xFFFFFFu : odd ? 0xE0E0E0u : 0xC8C8C8u;
    bg[std::size_t(n + j)] = background == lbNone ? 0xFFFFFFu : odd ? 0xC8C8C8u : 0xE0E0E0u;
  }
  for (Integer row = r.y0; row < r.y1; ++row) {
    const Single v = (static_cast<Single>(row) - cy) * zoom;
    // Each row's start is computed afresh from its number, so fixed-point rounding adds up only
    // along a row and not from row to row.
    const Cardinal fx = static_cast<Cardinal>(floatToFix(x0 + (cs * u - sn * v)));
    const Cardinal fy = static_cast<Cardinal>(floatToFix(y0 + (sn * u + cs * v)));
    Cardinal* d = rowWords(&image, r.x0, row);
    if (source.isEnable()) {
      fetchLoupeRow(d, source, fx, fy, dx, dy, n, outside);
    } else {
      std::fill_n(d, n, outside);
    }
    // bg holds two rows of n pixels back to back, the second with the colours swapped; bands of 8
    // image rows alternate between them. It is empty for lbCanvas, which therefore keeps the
    // copied alpha.
    if (!bg.empty()) flattenLoupeRow(d, bg.data() + (row / 8 % 2 == 0 ? 0 : n), n);
  }
  if (grid) DrawLoupeGrid(image);
}

TLoupeControl::TLoupeControl(QWidget* parent) : QWidget(parent) {
  // Tells Qt not to erase the background before a paint, since the buffer covers the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLoupeControl::SetMagnification(Single value) {
  // Not-a-number values count as a change.
  if (value == FMagnification) return;
  FMagnification = value;
  ClearImage();
}

void TLoupeControl::SetGrid(bool value) {
  if (value == FGrid) return;
  FGrid = value;
  ClearImage();
}

void TLoupeControl::SetBGStatus(bool visCanvasColor, bool visCheckerboard) {
  // The canvas colour wins if both flags are set. Nothing is redrawn here; the choice takes effect
  // with the next DrawImages.
  FBackground = visCanvasColor ? lbCanvas : visCheckerboard ? lbTransparent : lbNone;
}

void TLoupeControl::ClearImage() {
  if (!FImage.isEnable()) return;
  // The fill wipes the old view, so edge, frame and grid have to be drawn after it.
  FImage.fillAll(0xCCCCCC);
  FImage.drawEdge(clBtnShadow32.bgra(), clBtnHighlight32.bgra(), 255);
  FImage.drawBox(1, 1, FImage.m_dwWidth - 2, FImage.m_dwHeight - 2, clWindowFrame32.bgra(), 255);
  if (FGrid) DrawLoupeGrid(FImage);
  if (parentWidget() != nullptr) update();
}

void TLoupeControl::DrawImages(const TMTC& image, Integer x, Integer y, Single rot) {
  if (!FImage.isEnable()) return;
  DrawLoupeView(FImage, image, x, y, rot, FMagnification, FBackground, FGrid);
  if (parentWidget() != nullptr) update();
}

void TLoupeControl::paintEvent(QPaintEvent*) {
  if (!isVisible() || parentWidget() == nullptr || !FImage.isEnable()) return;
  QPainter p(this);
  platform::qt::QPainterTarget target(p, size());
  target.blit(FImage.pixelRows(), 0, 0);
}

void TLoupeControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The buffer is never smaller than 4 x 4, even for a widget of size 0.
  FImage.Resize(width() < 5 ? 4 : width(), height() < 5 ? 4 : height());
  ClearImage();
}

}  // namespace vg::ui
