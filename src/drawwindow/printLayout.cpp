/*
 * Computes where the printed copies land in printer dots, and draws the preview by averaging point
 * samples of the full-size picture. layoutPrintTiles settles the size of one copy first, because
 * centring needs the size of the whole block. drawPrintPreview does not use that result: its
 * caller gives the rectangle, which is mapped straight onto the repeated image.
 */
#include "drawwindow/printLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/xUnit.h"
#include "ui/memoryGraphic.h"

namespace vg {

Integer printResolution(Integer ADocumentDPI) { return std::clamp(ADocumentDPI, 72, 600); }

SPrintTiles layoutPrintTiles(const TPrintValue& AValue, sSize AImage, Integer ADocumentDPI,
                             const SPrintPage& APage) {
  const double W = AImage.x, H = AImage.y;
  const Integer rx = std::max(AValue.RepeatX, 1), ry = std::max(AValue.RepeatY, 1);
  double w = 0, h = 0;
  if (AValue.Auto) {
    w = double(APage.Printable.x1 - APage.Printable.x0) / rx;
    h = double(APage.Printable.y1 - APage.Printable.y0) / ry;
    // The smaller ratio wins. A 2000 x 1000 image in a 4000 x 6000 cell has ratios 2 and 6, so the
    // copy becomes 4000 x 2000.
    const double sx = W > 0 ? w / W : 0, sy = H > 0 ? h / H : 0;
    // The copy keeps the image's proportions.
    if (sx < sy) {
      h = H * sx;
    } else if (sy < sx) {
      w = W * sy;
    }
  } else {
    // The document's resolution is a divisor and must not be 0. At scale 1, 3000 pixels at 300 dpi
    // on a 600 dpi printer give 6000 dots.
    w = W * APage.DPI.x * AValue.Scale / ADocumentDPI;
    h = H * APage.DPI.y * AValue.Scale / ADocumentDPI;
  }
  double left = 0, top = 0;
  if (AValue.Center) {
    left = (APage.Physical.x - w * rx) / 2;
    top = (APage.Physical.y - h * ry) / 2;
  } else {
    left = ConvertUnit(AValue.Left, Single(APage.DPI.x), utmm, utpixel);
    top = ConvertUnit(AValue.Top, Single(APage.DPI.y), utmm, utpixel);
  }
  SPrintTiles t;
  // A block larger than the page centres at a negative origin, which floor still rounds to the
  // nearest dot where a plain cast would cut towards 0.
  t.Origin = {Integer(std::floor(left + 0.5)), Integer(std::floor(top + 0.5))};
  t.Tile = {Integer(w + 0.5), Integer(h + 0.5)};
  return t;
}

void drawPrintPreview(ui::TMemoryGraphic& AImage, const TRect& ARect, TPoint ARepeat,
                      Integer AQuality, const TMTC& ASource) {
  const Integer iw = ASource.Width(), ih = ASource.Height();
  const Integer rw = ARect.x1 - ARect.x0, rh = ARect.y1 - ARect.y0;
  if (!AImage.GetPrepared() || iw < 1 || ih < 1 || rw < 1 || rh < 1 || AQuality < 1) return;
  const Integer x0 = std::min(std::max(ARect.x0, 0), AImage.Width() - 1);
  const Integer x1 = std::min(ARect.x1, AImage.Width());
  const Integer y0 = std::min(std::max(ARect.y0, 0), AImage.Height() - 1);
  const Integer y1 = std::min(ARect.y1, AImage.Height());
  if (x1 <= x0 || y1 <= y0) return;
  const double fx = double(ARepeat.x) * iw / rw, fy = double(ARepeat.y) * ih / rh;
  const Integer q = AQuality, n = q * q;
  // Each destination column's AQuality source columns, and each row's source rows.
  std::vector<Integer> cols(std::size_t(x1 - x0) * std::size_t(q));
  // Positions count from ARect.x0, not the clipped x0, so clipping does not shift the picture.
  // With an image width of 100, two copies and 50 preview pixels fx is 4: pixel 25 reaches 100,
  // and the remainder wraps it to column 0 of the second copy.
  for (Integer x = x0; x < x1; ++x)
    for (Integer j = 0; j < q; ++j)
      cols[std::size_t(x - x0) * q + j] =
          Integer(std::trunc((x - ARect.x0 + double(j) / q) * fx + 0.5)) % iw;
  std::vector<const sBGRA*> rows(static_cast<std::size_t>(q));
  for (Integer y = y0; y < y1; ++y) {
    for (Integer i = 0; i < q; ++i)
      rows[i] =
          ASource.seekPixel(0, Integer(std::trunc((y - ARect.y0 + double(i) / q) * fy + 0.5)) % ih);
    ui::PColor32 d = AImage.Seek(x0, y);
    const Integer* c = cols.data();
    for (Integer x = x0; x < x1; ++x, ++d, c += q) {
      Cardinal b = 0, g = 0, r = 0;
      for (Integer i = 0; i < q; ++i) {
        const sBGRA* row = rows[i];
        for (Integer j = 0; j < q; ++j) {
          const sBGRA s = row[c[j]];
          b += s.b;
          g += s.g;
          r += s.r;
        }
      }
      *d = ui::MakeColor32(Byte(b / n), Byte(g / n), Byte(r / n), 255);
    }
  }
}

}  // namespace vg
