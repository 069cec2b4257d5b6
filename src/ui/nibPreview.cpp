/*
 * Paints a brush's nib and its icon onto a surface. DrawShape takes the shape parameters from the
 * paint parameters and passes them to drawNibShape, which clears the surface and draws either an
 * ellipse or the turned and scaled shape image, the latter over a gradient ellipse unless Digitize
 * is set. DrawIcon works separately: it scales the icon image in a temporary bitmap and copies it
 * into a rectangle. The surface must be prepared and have its colour set beforehand, as that
 * colour is used again during drawing.
 */
#include "ui/nibPreview.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/resample.h"

namespace vg::ui {

bool drawNibShape(TMemoryGraphic& surface, const TShapeImageParam& p, TColor32 heavy,
                  TColor32 light, bool gradient, Single scale) {
  if (!surface.GetPrepared() || !surface.Clear()) return false;
  const TBlendProc blend = p.Digitize ? BlendCopy : BlendByte;
  const Single angle = p.Rotation * std::numbers::pi_v<Single> / 180.0f;
  const Integer w = surface.Width(), h = surface.Height();
  const TPointSingle centre{static_cast<Single>(w) / 2 - 0.5f, static_cast<Single>(h) / 2 - 0.5f};
  const TMapProc f = getAirMapFunction(p.AirMap);
  if (!p.UseShapeImage) {
    const Single rx = p.Radius * scale, ry = rx * p.Aspect;
    if (gradient)
      return surface.GradientEllipse(centre, {rx, ry}, angle, heavy, f, p.Flat, p.Add, blend,
                                     BlendKeep);
    return surface.FillEllipse(centre, {rx, ry}, p.MinRadius, angle, heavy, light, blend,
                               BlendKeep);
  }
  const sSize size{p.ShapeImageSize.cx, p.ShapeImageSize.cy};
  const Single s = p.ShapeImageScale * scale;
  if (!p.Digitize) {
    // The factor √2 makes the ellipse pass through the corners of the image: for 100 by 60 at
    // scale 1 and aspect 1 the radii are about 70.7 and 42.4.
    const Single rx = std::numbers::sqrt2_v<Single> * (static_cast<Single>(size.x) / 2) * s;
    const Single ry =
        std::numbers::sqrt2_v<Single> * (static_cast<Single>(size.y) / 2) * s * p.Aspect;
    if (!surface.GradientEllipse(centre, {rx, ry}, angle, heavy, f, p.Flat, p.Add, blend,
                                 BlendKeep))
      return false;
  }
  // Without a usable image or scale, what is drawn so far stands and counts as success.
  if (p.ShapeImage == nullptr || size.x <= 0 || size.y <= 0) return true;
  // Written as negated comparisons so that NaN is caught as well.
  if (!(s > 0) || !(s * p.Aspect > 0) || !std::isfinite(s * p.Aspect)) return true;
  std::vector<Byte> buffer(static_cast<std::size_t>(w) * h);
  if (!resampleByteImage(buffer.data(), p.ShapeImage, {w, h}, size, {size.x / 2, size.y / 2},
                         -angle, s, s * p.Aspect, 0))
    return true;
  const TColor32 own = surface.Color();
  for (Integer y = 0; y < h; ++y) {
    PColor32 line = surface.Seek(0, y);
    const Byte* v = buffer.data() + static_cast<std::size_t>(y) * w;
    for (Integer x = 0; x < w; ++x) {
      // Digitized, the byte is the weight of the heavy colour; otherwise its complement pulls the
      // ellipse back toward the surface's own colour. A byte of 51 weighs 0.2 in the first case
      // and 0.8 in the second.
      const Single t = p.Digitize ? static_cast<Single>(v[x]) / 255.0f
                                  : static_cast<Single>(255 - v[x]) / 255.0f;
      if (!(t > 0)) continue;
      TColor32& px = line[x];
      const TColor32 to = p.Digitize ? heavy : own;
      px.r = blend(px.r, to.r, t);
      px.g = blend(px.g, to.g, t);
      px.b = blend(px.b, to.b, t);
      px.a = 255;
    }
  }
  return true;
}

bool DrawShape(const TPaintParam& param, TMemoryGraphic& surface, TColor32 heavy, TColor32 light,
               bool gradient, Single scale) {
  return drawNibShape(surface, param.GetShapeImageParam(), heavy, light, gradient, scale);
}

bool DrawIcon(const TPaintParam& param, TMemoryGraphic& surface, const TRect& rect) {
  const Integer w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
  if (w <= 0 || h <= 0) return false;
  TMTC icon(w, h);
  if (!icon.isEnable()) return false;
  scaleImageToTMTC(&icon, param.GetIconImage(), false, 0);
  const bool ok = surface.Copy(rect.x0, rect.y0, w, h,
                               reinterpret_cast<const TColor32*>(icon.seekPixel(0, 0)), 0, 0, w, h);
  const Byte alpha = surface.Color().a;
  // Replaces the alpha that came with the icon's pixels. Seek is given surface coordinates
  // directly, so the loops are clipped to the surface here.
  for (Integer y = std::max(rect.y0, 0); y < std::min(rect.y1, surface.Height()); ++y)
    for (Integer x = std::max(rect.x0, 0); x < std::min(rect.x1, surface.Width()); ++x)
      surface.Seek(x, y)->a = alpha;
  return ok;
}

}  // namespace vg::ui
