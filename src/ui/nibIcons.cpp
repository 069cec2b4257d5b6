#include "ui/nibIcons.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "brush/paintMode.h"
#include "core/channel.h"
#include "core/exUtils.h"
#include "ui/theme.h"

namespace vg::ui {

namespace {

// The picture the icon reduces: the nib's own, or the first image of a pyramid row that is
// still at least as wide or as high as the surface.
const TChannel* nibIconSource(const CPenShapeObj& nib, Integer w, Integer h) {
  const TChannel* source = nib.shapeCH.get();
  const TNibRipmap* pyramid = nib.currentRipmap();
  if (pyramid == nullptr || pyramid->empty()) return source;
  const std::size_t rowZero = (*pyramid)[0].size();
  for (std::size_t r = 1; r < pyramid->size() && r <= rowZero && (*pyramid)[r].size() >= r; ++r) {
    const TChannel* first = (*pyramid)[r][0];
    if (first == nullptr) break;
    if (first->Width() >= w || first->Height() >= h)
      source = first;
    else
      break;
  }
  return source;
}

// The nib's gradient ellipse on a w × h icon (for an image nib the ellipse under its picture,
// none for an anti-aliased-off one): false when nothing is drawn, weights empty without one.
bool nibEllipseWeights(const CPenShapeObj& nib, Integer w, Integer h, TEllipseWeights& weights,
                       const TMemoryGraphic& surface) {
  const Single R = static_cast<Single>(std::min(w, h)) / 2 - 1.5f;
  const Single real = nib.GetRealRadius();
  const Single s = real > R ? R / real : 1.0f;
  const Single angle =
      static_cast<Single>(nib.penParam.degree) / 10.0f * std::numbers::pi_v<Single> / 180.0f;
  const TPointSingle centre{static_cast<Single>(w) / 2 - 0.5f, static_cast<Single>(h) / 2 - 0.5f};
  const TMapProc profile = getAirMapFunction(gradeMapToPaintAirMap(nib.gradMap.mapType));
  const Single flat = getGradeMapParamFlatRate(nib.gradMap);
  const Single add = getGradeMapParamAddRate(nib.gradMap);
  const Single flattening = static_cast<Single>(nib.penParam.flatRate) / 1000.0f;
  if (!nib.hasImage())
    return surface.GradientEllipseWeights(centre, {real * s, real * s * flattening}, angle, profile,
                                          flat, add, weights);
  if (nib.isAntiOff()) return false;
  const Single zoom = nib.getImageScale();
  const sSize size = nib.imageSize();
  const Single rx = static_cast<Single>(size.x) / 2 * zoom * s * std::numbers::sqrt2_v<Single>;
  const Single ry =
      static_cast<Single>(size.y) / 2 * zoom * s * flattening * std::numbers::sqrt2_v<Single>;
  return surface.GradientEllipseWeights(centre, {rx, ry}, angle, profile, flat, add, weights);
}

// One icon: the fill, the ellipse's weights in the ink colour (when drawn), an image nib's
// coverage over them.
bool drawNibIcon(const CPenShapeObj& nib, TMemoryGraphic& surface, TColor32 fill,
                 const TNibIconColors& colors, const TEllipseWeights* ellipse,
                 const std::vector<Byte>* coverage) {
  surface.SetColor(fill);
  if (!surface.Clear()) return false;
  const Integer w = surface.Width(), h = surface.Height();
  if (ellipse != nullptr) surface.PutWeights(*ellipse, colors.ink, BlendByte, BlendKeep);
  if (!nib.hasImage()) return ellipse != nullptr;
  const bool antiOff = nib.isAntiOff();
  if (coverage == nullptr) return true;
  const TColor32 colour = antiOff ? colors.ink : colors.background;
  const auto overlay = [&](auto blend) {
    for (Integer y = 0; y < h; ++y) {
      PColor32 line = surface.Seek(0, y);
      const Byte* v = coverage->data() + static_cast<std::size_t>(y) * w;
      for (Integer x = 0; x < w; ++x) {
        const Single t =
            antiOff ? static_cast<Single>(255 - v[x]) / 255.0f : static_cast<Single>(v[x]) / 255.0f;
        if (!(t > 0)) continue;
        TColor32& px = line[x];
        px.r = blend(px.r, colour.r, t);
        px.g = blend(px.g, colour.g, t);
        px.b = blend(px.b, colour.b, t);
        px.a = 255;
      }
    }
  };
  if (antiOff) {
    overlay([](Byte bg, Byte fg, Single a) { return BlendCopy(bg, fg, a); });
  } else {
    overlay([](Byte bg, Byte fg, Single a) { return BlendByte(bg, fg, a); });
  }
  return true;
}

}  // namespace

Byte NibIconSample(const TChannel& src, Single AX, Single AY) {
  const double x = AX, y = AY;
  // Inside (NaN and infinities fail these tests): the reference's steps on the bytes at hand.
  if (x >= 0 && y >= 0 && std::ceil(x) < src.Width() && std::ceil(y) < src.Height()) {
    const Integer x0 = Integer(std::floor(x)), x1 = Integer(std::ceil(x));
    const Integer y0 = Integer(std::floor(y)), y1 = Integer(std::ceil(y));
    const double p00 = *src.at(x0, y0), p10 = *src.at(x1, y0);
    const double p01 = *src.at(x0, y1), p11 = *src.at(x1, y1);
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double fx = ax - std::trunc(ax), fy = ay - std::trunc(ay);
    const double v = (p00 * (1 - fx) + p10 * fx) * (1 - fy) + (p01 * (1 - fx) + p11 * fx) * fy;
    return static_cast<Byte>(roundToInt(v));
  }
  // All four neighbours outside: the blank value itself.
  if (x <= -1 || y <= -1 || x >= src.Width() || y >= src.Height()) return 255;
  return src.GetBilinerValue(AX, AY, 255);
}

TNibIconColors nibIconColors() { return {clWindow32, clHighlightHalf32, clWindowText32}; }

bool MakeNibIcons(const CPenShapeObj& nib, Integer w, Integer h, TMemoryGraphic& normal,
                  TMemoryGraphic& selected, const TNibIconColors& colors) {
  if (!normal.SetSize(w, h) || !selected.SetSize(w, h)) return false;
  if (static_cast<Single>(std::min(w, h)) / 2 - 1.5f < 1) return false;
  // The picture turned and scaled into a coverage buffer once for both surfaces: each pixel
  // the bilinear value of the source under its centre, blank (255) outside it.
  std::vector<Byte> coverage;
  if (nib.hasImage()) {
    const TChannel* src = nibIconSource(nib, w, h);
    const Single sw = static_cast<Single>(src->Width()), sh = static_cast<Single>(src->Height());
    const Single scale =
        std::min({static_cast<Single>(w - 3) / sw, static_cast<Single>(h - 3) / sh, 1.0f});
    const Single flattening = static_cast<Single>(nib.penParam.flatRate) / 1000.0f;
    const Single angle =
        static_cast<Single>(nib.penParam.degree) / 10.0f * std::numbers::pi_v<Single> / 180.0f;
    const Single c = std::cos(angle), s = std::sin(angle);
    const Single sx = scale, sy = scale * flattening;
    coverage.assign(static_cast<std::size_t>(w) * h, 255);
    if (sx > 0 && sy > 0 && std::isfinite(sy)) {
      for (Integer y = 0; y < h; ++y) {
        const Single v = static_cast<Single>(y) + 0.5f - static_cast<Single>(h) / 2;
        for (Integer x = 0; x < w; ++x) {
          const Single u = static_cast<Single>(x) + 0.5f - static_cast<Single>(w) / 2;
          const Single px = (u * c + v * s) / sx + sw / 2 - 0.5f;
          const Single py = (v * c - u * s) / sy + sh / 2 - 0.5f;
          coverage[static_cast<std::size_t>(y) * w + x] = NibIconSample(*src, px, py);
        }
      }
    }
  }
  const std::vector<Byte>* cov = nib.hasImage() ? &coverage : nullptr;
  // The ellipse is the same on both surfaces: its weights are found once.
  TEllipseWeights weights;
  const TEllipseWeights* ellipse =
      nibEllipseWeights(nib, w, h, weights, normal) ? &weights : nullptr;
  const bool a = drawNibIcon(nib, normal, colors.background, colors, ellipse, cov);
  const bool b = drawNibIcon(nib, selected, colors.pressed, colors, ellipse, cov);
  return a && b;
}

const TMemoryGraphic* TNibIconCache::icon(const CPenShapeObj& nib, Integer w, Integer h,
                                          bool selected) {
  std::unique_ptr<Entry>& e = FEntries[nib.ID()];
  if (!e) e = std::make_unique<Entry>();
  if (e->generation != nib.iconGeneration() || e->w != w || e->h != h) {
    e->ok = MakeNibIcons(nib, w, h, e->normal, e->selected, FColors);
    e->generation = nib.iconGeneration();
    e->w = w;
    e->h = h;
  }
  if (!e->ok) return nullptr;
  return selected ? &e->selected : &e->normal;
}

}  // namespace vg::ui
