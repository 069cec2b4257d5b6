// Test support for the resampling loops: small layers and frames, and plain transcriptions of
// the loops that read every pixel through getColor and sample with the plain (Ref) samplers.
// They read the transformer's position arrays and pyramids as the loops left them.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "layers/layerData.h"
#include "transform/selectTransform.h"

#include "core/blendKernels.h"
#include "core/boxAverage.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "transform/samplingKernels.h"
#include "transform/transformGeometry.h"

namespace vg::plain {

// Only pixels inside content, half open at its high edges, are drawn from rng. Each takes two
// draws, the colour word and then the choice of its alpha, so one more or one less draw here
// changes every later pixel, mask and frame that comes from the same generator.
inline std::unique_ptr<CLayerData> randomLayer(Integer w, Integer h, const sRect& content,
                                               TPoint viewPos, std::mt19937& rng) {
  auto ld = std::make_unique<CLayerData>(0, false);
  ld->createLayer(w, h, 64, LM_STD, ltRaster);
  ld->Image()->ClearAll();
  for (Integer y = content.y0; y < content.y1; ++y)
    for (Integer x = content.x0; x < content.x1; ++x) {
      Cardinal c = static_cast<Cardinal>(rng());
      // One pixel in four on average gets alpha 0 but keeps its random colour, one in four gets
      // alpha 255, and the rest keep a random alpha. The word 0x80123456 becomes 0x00123456 for k
      // = 0 and 0xFF123456 for k = 1. Coloured but fully transparent pixels matter because a
      // sampler that weights colour by alpha and one that does not give different results next to
      // them.
      const Cardinal k = rng() % 4;
      if (k == 0) c &= 0x00FFFFFFu;
      if (k == 1) c |= 0xFF000000u;
      ld->Image()->setPixel(x, y, c);
    }
  // Runs after the last setPixel, so that the caches are refreshed from the finished pixels.
  ld->updateMipmapCaches(false);
  ld->setViewPos(viewPos);
  return ld;
}

// The mask takes the image's size and the layer's current view position, so equal indices in mask
// and image mean the same paper pixel. The layer therefore needs its image and its final view
// position before this is called; a later setViewPos on the layer alone would part the two.
inline void addRandomMask(CLayerData& ld, const sRect& content, Byte def, bool linked,
                          std::mt19937& rng) {
  ld.CreateLayerMask(ld.Image()->Width(), ld.Image()->Height(), def);
  ld.setMaskViewPos(ld.ViewPos());
  for (Integer y = content.y0; y < content.y1; ++y)
    for (Integer x = content.x0; x < content.x1; ++x) ld.LayerMask()->setPixel(x, y, rng() % 256);
  ld.UpdateMaskMipmapCaches();
  ld.setLinkMask(linked);
}

// Builds the corners in the order top left, top right, bottom right, bottom left by scaling,
// shearing, turning and shifting the source rectangle about its centre. The scales run from 0.1 to
// 1.9, so no side is mirrored or collapsed, and the shift is at most 8 pixels each way. The source
// must not be empty.
inline void randomFrame(std::mt19937& rng, const sRect& src, bool perspective, TPointF out[4]) {
  std::uniform_real_distribution<Single> u(-1, 1);
  const Single cx = (src.x0 + src.x1) / 2.0f, cy = (src.y0 + src.y1) / 2.0f;
  // These parameters are drawn once, before the loop. A rejected frame is tried again with the
  // same scale, angle, shear and shift, and only the perspective offsets are drawn anew.
  const Single a = u(rng) * 3.1f, sx = 1.0f + 0.9f * u(rng), sy = 1.0f + 0.9f * u(rng);
  const Single sh = 0.3f * u(rng), dx = 8 * u(rng), dy = 8 * u(rng);
  const TPointF c[4] = {{static_cast<Single>(src.x0), static_cast<Single>(src.y0)},
                        {static_cast<Single>(src.x1), static_cast<Single>(src.y0)},
                        {static_cast<Single>(src.x1), static_cast<Single>(src.y1)},
                        {static_cast<Single>(src.x0), static_cast<Single>(src.y1)}};
  for (;;) {
    for (Integer k = 0; k < 4; ++k) {
      // Scale comes first, then the shear, which uses the scaled y, then the rotation about the
      // centre. For a 100 x 100 source at the origin with scale 1, shear 0.3, angle 0 and no
      // shift, the top left corner starts at (-50, -50), is sheared to (-65, -50) and ends at
      // (-15, 0).
      Single x = (c[k].x - cx) * sx, y = (c[k].y - cy) * sy;
      x += sh * y;
      TPointF p{cx + dx + x * std::cos(a) - y * std::sin(a),
                cy + dy + x * std::sin(a) + y * std::cos(a)};
      // Each corner moves on its own by up to 6 pixels per axis, which makes the frame a general
      // quadrilateral and can also fold a small one. The convexity test below is there for those.
      if (perspective) p = {p.x + 6 * u(rng), p.y + 6 * u(rng)};
      out[k] = p;
    }
    TStdTransformPoints q{};
    for (Integer k = 0; k < 4; ++k) q[k] = out[k];
    if (pointsAreConvex(q)) return;
  }
}

namespace detail {

// Looks up the record of a paper pixel in the rectangle layout. There is one record per pixel, so
// a row is x1 - x0 long, without the extra column the corner grids have. For the rectangle {10,
// 20, 15, 30} pixel (12, 21) is entry 1 * 5 + 2 = 7. The pointer goes into the transformer's own
// array, and null means the pixel lies outside it.
inline const TTransformInfo* record(const TSelectTransform& t, Integer x, Integer y) {
  const sRect& r = t.FAllTransformInfoArray.rect;
  if (x < r.x0 || y < r.y0 || x >= r.x1 || y >= r.y1) return nullptr;
  return &t.FAllTransformInfoArray.data[std::size_t(y - r.y0) * (r.x1 - r.x0) + (x - r.x0)];
}

inline sRect corners(const TStdTransformPoints& p) {
  Single x0 = p[0].x, y0 = p[0].y, x1 = x0, y1 = y0;
  for (Integer k = 1; k < 4; ++k) {
    x0 = std::fmin(x0, p[k].x), y0 = std::fmin(y0, p[k].y);
    x1 = std::fmax(x1, p[k].x), y1 = std::fmax(y1, p[k].y);
  }
  return {static_cast<Integer>(std::floor(x0)), static_cast<Integer>(std::floor(y0)),
          static_cast<Integer>(std::ceil(x1)), static_cast<Integer>(std::ceil(y1))};
}

// Level u or v of a record limited to the pyramid; the blend when on.
struct Pick {
  // u and v are levels that exist in the pyramid. bu and bv say whether the next level in that
  // direction is mixed in, and they are set only when that next level exists, so u + 1 and v + 1
  // may be used without a further check.
  Integer u, v;
  bool bu, bv;
};
inline Pick pick(const TTransformInfo& t, Integer nx, Integer ny) {
  Pick p;
  // A level below 0 falls back to 0 and one past the end to the last. Both counts must be at least
  // 1, since with 0 the limit itself would be -1.
  p.u = std::min(std::max<Integer>(t.tiURipmapLevel, 0), nx - 1);
  p.v = std::min(std::max<Integer>(t.tiVRipmapLevel, 0), ny - 1);
  // The test uses the record's own level, not the limited one, so a level that had to be limited
  // is never blended. With nx = 4, level 2 blends toward 3 at weight 65 but not at 64, while
  // levels 3 and -1 take the single levels 3 and 0.
  p.bu = t.tiURipmapLevel >= 0 && t.tiURipmapLevel < nx - 1 && t.tiURipmapInterpolate > 64;
  p.bv = t.tiVRipmapLevel >= 0 && t.tiVRipmapLevel < ny - 1 && t.tiVRipmapInterpolate > 64;
  return p;
}
// The footprint of a pixel from its four grid corners against the source rectangle
// [l, r) x [tp, bt): false for a corner without source, no corner inside or nothing left after
// the clip; else the clipped footprint in 1/64 pixel from (l, tp), the bounding area A0 and the
// clipped area A1.
inline bool footprint(TPointF TL, TPointF TR, TPointF BL, TPointF BR, Single l, Single tp, Single r,
                      Single bt, TRect& fb, Single& A0, Single& A1, TPointF* centre = nullptr,
                      const TPointF* origin = nullptr) {
  // Half open like the pixel rectangles: a corner exactly on l counts as inside and one exactly on
  // r does not.
  auto in = [&](TPointF p) { return l <= p.x && p.x < r && tp <= p.y && p.y < bt; };
  // A corner without source carries NaN in x, so testing x is enough. The test has to come before
  // the bounds are built, because fmin and fmax drop a NaN operand and would make a box from the
  // remaining corners.
  if (std::isnan(TL.x) || std::isnan(BL.x) || std::isnan(TR.x) || std::isnan(BR.x)) return false;
  // Only the corners are tested, so a footprint that surrounds the whole source is refused too.
  // For the source [0, 4) in both axes, corners at -1 and 5 give false although the box covers
  // everything.
  if (!in(TL) && !in(TR) && !in(BL) && !in(BR)) return false;
  // The footprint is the upright box around the four corners. For a turned pixel it is larger than
  // the quadrilateral itself, and both areas are measured on such boxes.
  Single x0 = std::fmin(std::fmin(TL.x, TR.x), std::fmin(BL.x, BR.x));
  Single x1 = std::fmax(std::fmax(TL.x, TR.x), std::fmax(BL.x, BR.x));
  Single y0 = std::fmin(std::fmin(TL.y, TR.y), std::fmin(BL.y, BR.y));
  Single y1 = std::fmax(std::fmax(TL.y, TR.y), std::fmax(BL.y, BR.y));
  A0 = (x1 - x0) * (y1 - y0);
  x0 = std::fmax(x0, l), y0 = std::fmax(y0, tp), x1 = std::fmin(x1, r), y1 = std::fmin(y1, bt);
  // After this test width and height are positive, so A0 is positive as well and the callers can
  // divide by it. Clipping can only shrink the box, hence A0 > A1 means that a part hung over the
  // source's edge.
  if (!(x1 > x0 && y1 > y0)) return false;
  A1 = (x1 - x0) * (y1 - y0);
  if (centre != nullptr) *centre = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
  // Without an origin the result is relative to the source's top left, which suits a buffer that
  // holds just the source. A caller whose buffer starts elsewhere passes that point; the clip
  // against l, tp, r and bt is the same either way.
  const Single ox = origin != nullptr ? origin->x : l, oy = origin != nullptr ? origin->y : tp;
  // All four edges are rounded down. With the origin at 2, a clipped span from 2.5 to 3.75 becomes
  // 32 to 112.
  fb = {static_cast<Integer>(std::floor((x0 - ox) * 64)),
        static_cast<Integer>(std::floor((y0 - oy) * 64)),
        static_cast<Integer>(std::floor((x1 - ox) * 64)),
        static_cast<Integer>(std::floor((y1 - oy) * 64))};
  return true;
}
// Turns a centre in 1/64 paper pixel into a position in the pyramid level (a, b): the pyramid's
// origin f is taken off and each level halves the distance. A centre 200 units right of f is at
// 200 in level 0, 100 in level 1 and 50 in level 2. The two axes have separate levels. The
// subtraction is unsigned, so it wraps instead of overflowing.
inline TPoint at(TPoint c, TPoint f, Integer a, Integer b) {
  return {static_cast<Integer>((static_cast<Cardinal>(c.x) - static_cast<Cardinal>(f.x)) >> a),
          static_cast<Integer>((static_cast<Cardinal>(c.y) - static_cast<Cardinal>(f.y)) >> b)};
}

// The value of a record from its pyramid: the sample at the record's levels, blended toward the
// next U and V levels where the record's weights ask for it (smp(u, v) takes one sample).
// The footprint of pixel (px, py) of the rectangle-layout corner grid.
inline bool rectFootprint(const TMappingArray<TPointF>& G, Integer px, Integer py, Single l,
                          Single tp, Single r, Single bt, TRect& fb, Single& A0, Single& A1,
                          const TPointF* origin = nullptr) {
  // The rectangle counts pixels, not corners. The last pixel x1 - 1 still has a right corner at x1
  // because the grid holds one more column and one more row than the rectangle.
  if (px < G.rect.x0 || py < G.rect.y0 || px >= G.rect.x1 || py >= G.rect.y1) return false;
  // The row length of the corner grid: a rectangle 4 pixels wide has 5 corners per row. Using the
  // record layout's row length here would shift each row by one more corner than the row before
  // it.
  const Integer gw = G.rect.x1 - G.rect.x0 + 1;
  auto corner = [&](Integer x, Integer y) {
    return G.data[std::size_t(y - G.rect.y0) * gw + (x - G.rect.x0)];
  };
  return footprint(corner(px, py), corner(px + 1, py), corner(px, py + 1), corner(px + 1, py + 1),
                   l, tp, r, bt, fb, A0, A1, nullptr, origin);
}

// Mixes first along U and then along V, with weights that add up to 255. As each mix works on
// bytes, the order of the two directions is part of the result. smp may be called more than once
// for the same level, so it must return the same sample each time and have no side effects.
template <class S>
sBGRA blendColor(const TTransformInfo& rec, const Pick& p, S smp) {
  // This sample at the base level is the final result when neither direction blends; the branches
  // below overwrite it.
  sBGRA res = smp(p.u, p.v);
  const Cardinal tU = rec.tiURipmapInterpolate, tV = rec.tiVRipmapInterpolate;
  if (p.bu && p.bv) {
    sBGRA r0, r1;
    mixColorWeighted(r0, smp(p.u, p.v), smp(p.u + 1, p.v), 255 - tU, tU);
    mixColorWeighted(r1, smp(p.u, p.v + 1), smp(p.u + 1, p.v + 1), 255 - tU, tU);
    mixColorWeighted(res, r0, r1, 255 - tV, tV);
  } else if (p.bu) {
    mixColorWeighted(res, smp(p.u, p.v), smp(p.u + 1, p.v), 255 - tU, tU);
  } else if (p.bv) {
    mixColorWeighted(res, smp(p.u, p.v), smp(p.u, p.v + 1), 255 - tV, tV);
  }
  return res;
}
// The single-channel counterpart of blendColor, with the same choice of levels and the same order,
// U before V. The intermediate values are cut to bytes between the two steps.
template <class S>
Byte blendByte(const TTransformInfo& rec, const Pick& p, S smp) {
  auto mix = [](Byte a, Byte b, Cardinal w) {
    // Multiplying by 32897 and shifting right by 23 divides by 255 and drops the remainder; for
    // sums up to 255 * 255 the product fits in 32 bits. Mixing 100 and 200 at weight 128 gives
    // 38300, and 38300 / 255 = 150.2 becomes 150. Rounding to nearest instead would make some
    // results differ by one.
    return static_cast<Byte>(((a * (255 - w) + b * w) * 32897u) >> 23);
  };
  const Cardinal tU = rec.tiURipmapInterpolate, tV = rec.tiVRipmapInterpolate;
  if (p.bu && p.bv)
    return mix(mix(smp(p.u, p.v), smp(p.u + 1, p.v), tU),
               mix(smp(p.u, p.v + 1), smp(p.u + 1, p.v + 1), tU), tV);
  if (p.bu) return mix(smp(p.u, p.v), smp(p.u + 1, p.v), tU);
  if (p.bv) return mix(smp(p.u, p.v), smp(p.u, p.v + 1), tV);
  return smp(p.u, p.v);
}

}  // namespace detail
using namespace detail;

// Resamples a layer's image into dst, where dst pixel (x, y) stands for paper pixel (x + sx, y +
// sy). The integration mapping averages the source under each pixel's footprint; otherwise the
// records pick samples from the image pyramid. Pixels without a source are left as dst had them,
// so what dst holds beforehand shows through there.
inline void copyTransformImage(TSelectTransform& t, TMTC* dst, CLayerData* layer, const sBox& box0,
                               Integer sx, Integer sy) {
  sRect T = corners(t.ViewMarkerPoints());
  sRect b{box0.x, box0.y, box0.x + box0.w, box0.y + box0.h};
  // The transformed bounds are in paper coordinates and are moved by (sx, sy) to compare with the
  // box and dst. Bounds starting at 50 with sx = 10 start at column 40. An empty result simply
  // makes the loops run zero times.
  b.x0 = std::max({b.x0, 0, T.x0 - sx});
  b.y0 = std::max({b.y0, 0, T.y0 - sy});
  b.x1 = std::min({b.x1, dst->Width(), T.x1 - sx});
  b.y1 = std::min({b.y1, dst->Height(), T.y1 - sy});
  sRect found;
  if (!layer->findRect(&found)) return;
  // Added to a paper position, o gives the position in the layer image. The content rectangle
  // found above is in image pixels, so taking o off it gives paper coordinates.
  const TPoint o{layer->GetMipmapOriginX(0), layer->GetMipmapOriginY(0)};
  if (t.MappingType() == mmIntegration) {
    const Single l = static_cast<Single>(found.x0 - o.x), tp = static_cast<Single>(found.y0 - o.y);
    const Single r = static_cast<Single>(found.x1 - o.x), bt = static_cast<Single>(found.y1 - o.y);
    // The buffer holds just the content rectangle. The footprints below are measured from the same
    // corner (l, tp), so they index the buffer without any further shift.
    TMTC base(found.x1 - found.x0, found.y1 - found.y0);
    for (Integer y = found.y0; y < found.y1; ++y)
      for (Integer x = found.x0; x < found.x1; ++x)
        base.seekPixel(x - found.x0, y - found.y0)->setWord(layer->Image()->getColor(x, y));
    for (Integer y = b.y0; y < b.y1; ++y)
      for (Integer x = b.x0; x < b.x1; ++x) {
        TRect fb;
        Single A0 = 0, A1 = 0;
        if (!rectFootprint(t.FAllCalcPosArray, x + sx, y + sy, l, tp, r, bt, fb, A0, A1)) continue;
        sBGRA c{0, 0, 0, 0};
        averageTMTCBox64(&c, &base, &fb);
        // Where the footprint hangs over the content's edge only the alpha is lowered, by the
        // share that was inside, and the colour stays. A footprint from 3.5 to 4.5 against an edge
        // at 4 has A0 = 1 and A1 = 0.5 for a height of 1, so alpha 200 becomes 100. This is what
        // softens the border.
        if (A0 > A1) c.a = static_cast<Byte>(roundHalfAway(static_cast<Single>(c.a) * A1 / A0));
        *dst->seekPixel(x, y) = c;
      }
    return;
  }
  const TStdTransformPoints F = t.FirstMarkerPoints();
  // The pyramid starts at the first frame's top left, rounded down to a whole pixel. Sampling
  // positions have to be measured from this rounded point, as an unrounded one would shift each
  // sample by the fraction.
  const TPoint f64{static_cast<Integer>(std::floor(F[mtTopLeft].x)) * 64,
                   static_cast<Integer>(std::floor(F[mtTopLeft].y)) * 64};
  const Integer nx = t.FXRipmapCount, ny = t.FYRipmapCount;
  for (Integer y = b.y0; y < b.y1; ++y)
    for (Integer x = b.x0; x < b.x1; ++x) {
      const TTransformInfo* rec = record(t, x + sx, y + sy);
      // The mark for no source must be tested before anything is added to the centre. After the
      // shift by o it would look like an ordinary coordinate.
      if (rec == nullptr || rec->tiTransformCenter.x == kNoSource ||
          rec->tiTransformCenter.y == kNoSource)
        continue;
      const TPoint c = rec->tiTransformCenter;
      // cx and cy are image positions used only for the content test; the sampler further down
      // still gets the paper centre c. With found.x0 = 10 a centre at 640 is accepted and one at
      // 639 is not.
      const Integer cx = c.x + o.x * 64, cy = c.y + o.y * 64;
      if (cx < found.x0 * 64 || cx >= found.x1 * 64 || cy < found.y0 * 64 || cy >= found.y1 * 64)
        continue;
      const Pick p = pick(*rec, nx, ny);
      auto s = [&](Integer a, Integer bb) {
        sBGRA o2{0, 0, 0, 0};
        getColor4x4Ref(o2, *t.imageRipmap(a, bb), at(c, f64, a, bb));
        return o2;
      };
      sBGRA res = blendColor(*rec, p, s);
      *dst->seekPixel(x, y) = res;
    }
}

// The mask's counterpart of the ripmap path in copyTransformImage. It differs in the origin, which
// is the mask's own view position, and in what counts as content: mask values other than the
// default. It has no averaging path and reads the records whatever the mapping type.
inline void copyTransformMask(TSelectTransform& t, TChannel* dst, CLayerData* layer,
                              const sBox& box0, Integer sx, Integer sy) {
  sRect T = corners(t.ViewMarkerPoints());
  sRect b{box0.x, box0.y, box0.x + box0.w, box0.y + box0.h};
  b.x0 = std::max({b.x0, 0, T.x0 - sx});
  b.y0 = std::max({b.y0, 0, T.y0 - sy});
  b.x1 = std::min({b.x1, dst->Width(), T.x1 - sx});
  b.y1 = std::min({b.y1, dst->Height(), T.y1 - sy});
  const Byte def = layer->DefaultMaskValue();
  sRect found;
  // A mask that is the default value everywhere has no region to move, so dst stays untouched.
  // Pixels whose centre falls outside the region are skipped below as well and keep dst's value,
  // which this function does not set to the default itself.
  if (!layer->LayerMask()->findRect(&found, def)) return;
  const TPoint o = layer->MaskViewPos();
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const TPoint f64{static_cast<Integer>(std::floor(F[mtTopLeft].x)) * 64,
                   static_cast<Integer>(std::floor(F[mtTopLeft].y)) * 64};
  const Integer nx = t.FXRipmapCount, ny = t.FYRipmapCount;
  for (Integer y = b.y0; y < b.y1; ++y)
    for (Integer x = b.x0; x < b.x1; ++x) {
      const TTransformInfo* rec = record(t, x + sx, y + sy);
      if (rec == nullptr || rec->tiTransformCenter.x == kNoSource ||
          rec->tiTransformCenter.y == kNoSource)
        continue;
      const TPoint c = rec->tiTransformCenter;
      const Integer cx = c.x + o.x * 64, cy = c.y + o.y * 64;
      if (cx < found.x0 * 64 || cx >= found.x1 * 64 || cy < found.y0 * 64 || cy >= found.y1 * 64)
        continue;
      const Pick p = pick(*rec, nx, ny);
      auto s = [&](Integer a, Integer bb) {
        Byte v = def;
        // The default value goes to the sampler along with the position, and v starts with it too.
        // The colour sampler starts from transparent black instead.
        getChannelValue4x4Ref(v, *t.maskRipmap(a, bb), at(c, f64, a, bb), def);
        return v;
      };
      Byte res = blendByte(*rec, p, s);
      *dst->at(x, y) = res;
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The plain form of the plain-layer renderer (TransformLayer) with the copy kernel, box already
// inside the destination, the paper and the content's transformed bounds: the nearest mapping
// at level L, the ripmap one at level 0 (pyramids as the renderer left them).
inline void transformLayerCopy(TSelectTransform& t, TMTC* dst, CLayerData* layer, TPoint pos,
                               const sBox& box, Integer L, bool ripmap) {
  // box is in paper pixels at level L and selects the records, while pos only says where in dst
  // the box's first pixel goes. The two are independent, so a box at (40, 10) with pos (0, 0)
  // reads the records from (40, 10) on and writes from dst's corner. A layer without content draws
  // nothing.
  sRect content;
  if (!layer->findRect(&content)) return;
  const TPoint vp = layer->ViewPos();
  const Cardinal w0 = mul255(layer->Opacity(), 255);
  (void)w0;
  const CBlockVCH* mask = layer->HasLayerMask() ? layer->LayerMask() : nullptr;
  const bool enabled = mask != nullptr && layer->EnabledLayerMask();
  const TPoint mvp = layer->MaskViewPos();
  // Takes a paper position at level 0. Outside the mask's grid the layer's default value applies,
  // so a mask smaller than the layer still has a defined effect everywhere.
  auto maskAt = [&](Integer px, Integer py) -> Cardinal {
    const Integer mx = px + mvp.x, my = py + mvp.y;
    if (mx < 0 || my < 0 || mx >= mask->Width() || my >= mask->Height())
      return layer->DefaultMaskValue();
    return mask->getColor(mx, my);
  };
  const CPat8* tone = layer->EffectTone() ? layer->Tone() : nullptr;
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const TPoint f64{static_cast<Integer>(std::floor(F[mtTopLeft].x)) * 64,
                   static_cast<Integer>(std::floor(F[mtTopLeft].y)) * 64};
  for (Integer j = 0; j < box.h; ++j)
    for (Integer i = 0; i < box.w; ++i) {
      const Integer x = box.x + i, y = box.y + j;
      // In the paper layout a row is always the full paper width, whatever L is. At a reduced
      // level only the first columns and rows are read, but the row step stays the same.
      const TTransformInfo& rec = t.FTransformInfoArray.data[std::size_t(y) * t.FPaperSize.x + x];
      sBGRA c;
      // The centre is in 1/64 of a level 0 pixel, and the shift drops the fraction, rounding down
      // for negative positions too. The nearest mapping therefore reads the full-size image even
      // when the destination is a reduced level.
      TPoint s{rec.tiTransformCenter.x >> 6, rec.tiTransformCenter.y >> 6};
      if (!ripmap) {
        const TPoint ip{s.x + vp.x, s.y + vp.y};
        if (ip.x < content.x0 || ip.x >= content.x1 || ip.y < content.y0 || ip.y >= content.y1)
          continue;
        c = sBGRA::fromWord(layer->Image()->getColor(ip.x, ip.y));
      } else {
        if (rec.tiTransformCenter.x == kNoSource || rec.tiTransformCenter.y == kNoSource) continue;
        const Integer cx = rec.tiTransformCenter.x + vp.x * 64,
                      cy = rec.tiTransformCenter.y + vp.y * 64;
        if (cx < content.x0 * 64 || cx >= content.x1 * 64 || cy < content.y0 * 64 ||
            cy >= content.y1 * 64)
          continue;
        const Pick p = pick(rec, t.FXRipmapCount, t.FYRipmapCount);
        auto smp = [&](Integer a, Integer b) {
          sBGRA o{0, 0, 0, 0};
          // The transform's version decides between the alpha-weighted and the plain bilinear
          // sampler. They disagree wherever neighbours have different alpha, so the choice has to
          // be the same as in bilinearColor further down.
          if (t.TransformProcVersion() > 2)
            bilinearColorAlphaWeightedRef(o, *t.imageRipmap(a, b),
                                          at(rec.tiTransformCenter, f64, a, b));
          else
            bilinearColorPlainRef(o, *t.imageRipmap(a, b), at(rec.tiTransformCenter, f64, a, b));
          return o;
        };
        c = blendColor(rec, p, smp);
      }
      Cardinal a = c.a;
      if (tone != nullptr) a = mul255(a, tone->getValue(x, y, L));
      // The tone belongs to the destination and not to the content, so it is looked up at the
      // pixel's own place and level and does not move with the transform.
      if (enabled) {
        if (layer->LinkMask()) {
          // A linked mask moves with the content, so it is read at the source position. Under the
          // ripmap mapping no factor is applied here, and the colour sampled from the pyramid is
          // used as it stands.
          if (!ripmap) a = mul255(a, maskAt(s.x, s.y));
        } else {
          // An unlinked mask stays on the paper, so it is read at the destination's place, scaled
          // up to level 0 because maskAt expects that: column 5 at L = 2 reads column 20.
          a = mul255(a, maskAt(x << L, y << L));
        }
      }
      // A pixel that ends up fully transparent is not written, so dst keeps its old pixel there
      // instead of getting a colour with alpha 0.
      if (a == 0) continue;
      c.a = static_cast<Byte>(a);
      *dst->seekPixel(pos.x + i, pos.y + j) = c;
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The plain form of the layer-mask renderer (overload 1) with the copy kernel over the whole
// paper box at level L (nearest) or 0 (ripmap; the mask pyramid as the renderer left it).
inline void transformLayerMaskCopy(TSelectTransform& t, TMTC* dst, CLayerData* layer, Integer L,
                                   bool ripmap) {
  // Here the layer stays in place and only its mask moves. Each pixel takes the image at its own
  // position and has its alpha multiplied by the mask value found at the transformed source. The
  // layer must have a mask, and dst may not be larger than the paper the records were made for.
  const CBlockVCH* mask = layer->LayerMask();
  const Byte def = layer->DefaultMaskValue();
  const TPoint mvp = layer->MaskViewPos(), vp = layer->ViewPos();
  sRect region;
  const bool has = mask->findRect(&region, def);
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const TPoint f64{static_cast<Integer>(std::floor(F[mtTopLeft].x)) * 64,
                   static_cast<Integer>(std::floor(F[mtTopLeft].y)) * 64};
  for (Integer y = 0; y < dst->Height(); ++y)
    for (Integer x = 0; x < dst->Width(); ++x) {
      sBGRA c = sBGRA::fromWord(layer->Image()->getColor((x << L) + vp.x, (y << L) + vp.y));
      const TTransformInfo& rec = t.FTransformInfoArray.data[std::size_t(y) * t.FPaperSize.x + x];
      // Starting from the default means that a pixel without a source, or with one outside the
      // mask's region, still gets a defined weight. Unlike copyTransformMask, which skips such
      // pixels, this writes the whole of dst.
      Byte m = def;
      const TPoint ctr = rec.tiTransformCenter;
      if (has && ctr.x != kNoSource && ctr.y != kNoSource) {
        if (!ripmap) {
          const Integer mx = (ctr.x >> 6) + mvp.x, my = (ctr.y >> 6) + mvp.y;
          if (mx >= region.x0 && mx < region.x1 && my >= region.y0 && my < region.y1)
            m = static_cast<Byte>(mask->getColor(mx, my));
        } else {
          const Integer cx = ctr.x + mvp.x * 64, cy = ctr.y + mvp.y * 64;
          if (cx >= region.x0 * 64 && cx < region.x1 * 64 && cy >= region.y0 * 64 &&
              cy < region.y1 * 64) {
            const Pick p = pick(rec, t.FXRipmapCount, t.FYRipmapCount);
            auto s = [&](Integer a, Integer b) {
              Byte v = def;
              getBilinearChannelValueRef(v, *t.maskRipmap(a, b), at(ctr, f64, a, b));
              return v;
            };
            m = blendByte(rec, p, s);
          }
        }
      }
      c.a = static_cast<Byte>(mul255(c.a, m));
      *dst->seekPixel(x, y) = c;
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The selection's source rectangle in paper coordinates at level L (Floor of the top-left and
// Ceil of the bottom-right first point, divided by 2^L).
inline sRect selectionSource(const TSelectTransform& t, Integer L) {
  // Only the first frame's top left and bottom right are used, which is enough because it is an
  // upright rectangle. The division comes before the rounding: a span from 5 to 11 at L = 1 is 2.5
  // to 5.5 and becomes 2 to 6, so that partly covered pixels stay in.
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const Single s = static_cast<Single>(1 << L);
  return {static_cast<Integer>(std::floor(F[mtTopLeft].x / s)),
          static_cast<Integer>(std::floor(F[mtTopLeft].y / s)),
          static_cast<Integer>(std::ceil(F[mtBottomRight].x / s)),
          static_cast<Integer>(std::ceil(F[mtBottomRight].y / s))};
}

// The view composite's ripmap helpers: whether a record's centre lies in the source rectangle
// (x 64), the rectangle's top-left in 1/64 pixel, the bilinear colour sampler of the transform's
// generation, a byte of the moved mask (or selection) from its pyramid and the byte blend.
inline TPoint firstTopLeft64(const TSelectTransform& t) {
  const TStdTransformPoints F = t.FirstMarkerPoints();
  return {static_cast<Integer>(std::floor(F[mtTopLeft].x)) * 64,
          static_cast<Integer>(std::floor(F[mtTopLeft].y)) * 64};
}
// Decides whether a record points into the selection's source rectangle, rounded outward to whole
// pixels. A first frame from x = 2.5 to 7.2 accepts centres from 2 * 64 = 128 up to but not
// including 8 * 64 = 512. The mark for no source is refused first, so that it is never compared as
// a number.
inline bool movedFromSource(const TSelectTransform& t, const TTransformInfo& rec) {
  const TPoint c = rec.tiTransformCenter;
  if (c.x == kNoSource || c.y == kNoSource) return false;
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const TPoint f64 = firstTopLeft64(t);
  return c.x >= f64.x && c.y >= f64.y &&
         c.x < static_cast<Integer>(std::ceil(F[mtBottomRight].x)) * 64 &&
         c.y < static_cast<Integer>(std::ceil(F[mtBottomRight].y)) * 64;
}
// Keeps the choice of sampler in one place for the renderers with a selection. o starts as
// transparent black.
inline sBGRA bilinearColor(const TSelectTransform& t, const CBlockVMTC& level, TPoint p) {
  sBGRA o{0, 0, 0, 0};
  if (t.TransformProcVersion() > 2)
    bilinearColorAlphaWeightedRef(o, level, p);
  else
    bilinearColorPlainRef(o, level, p);
  return o;
}
// Reads one byte at the same levels and the same position as the colour of that record, so that
// colour, mask and selection stay in step. The flag chooses the mask pyramid or the selection
// pyramid; both start from 0 and use the same sampler.
inline Cardinal movedByte(const TSelectTransform& t, const TTransformInfo& rec, bool mask) {
  const Pick pk = pick(rec, t.FXRipmapCount, t.FYRipmapCount);
  return blendByte(rec, pk, [&](Integer a, Integer b) {
    Byte o = 0;
    getBilinearChannelValueRef(o, mask ? *t.maskRipmap(a, b) : *t.selectionRipmap(a, b),
                               at(rec.tiTransformCenter, firstTopLeft64(t), a, b));
    return o;
  });
}
// Replaces the share w of f by the moved value, with the truncating division by 255 used in
// blendByte. The ends are exact: w = 0 returns f and w = 255 returns moved.
inline Cardinal mixMovedByte(Cardinal f, Cardinal moved, Cardinal w) {
  return ((f * (255 - w) + moved * w) * 32897u) >> 23;
}

// The bounds of the transformed quadrilateral at level L, limited to the paper.
inline sRect quadBounds(const TSelectTransform& t, Integer L) {
  // Taken from the snapshot of the view points, not from the live marker points. The limits to the
  // paper are applied at full size, before the division by 2^L. With a paper 100 wide and L = 1, a
  // span from -10 to 51 becomes 0 to 26. A quadrilateral wholly to the left collapses to 0 to 0,
  // which contains no pixel.
  const TStdTransformPoints V = t.snapViewPoints();
  Single x0 = V[0].x, y0 = V[0].y, x1 = x0, y1 = y0;
  for (Integer k = 1; k < 4; ++k) {
    x0 = std::fmin(x0, V[k].x), y0 = std::fmin(y0, V[k].y);
    x1 = std::fmax(x1, V[k].x), y1 = std::fmax(y1, V[k].y);
  }
  const Single s = static_cast<Single>(1 << L);
  const Single W = static_cast<Single>(t.FPaperSize.x), H = static_cast<Single>(t.FPaperSize.y);
  return {static_cast<Integer>(std::floor(std::fmin(std::fmax(x0, 0), W) / s)),
          static_cast<Integer>(std::floor(std::fmin(std::fmax(y0, 0), H) / s)),
          static_cast<Integer>(std::ceil(std::fmin(std::fmax(x1, 0), W) / s)),
          static_cast<Integer>(std::ceil(std::fmin(std::fmax(y1, 0), H) / s))};
}

// Beyond its grid a selection counts as not selected, so the value is 0. A layer mask falls back
// to the layer's default value instead, and the two must not be exchanged.
inline Byte selectionByte(const CBlockVCH* sel, Integer x, Integer y) {
  if (x < 0 || y < 0 || x >= sel->Width() || y >= sel->Height()) return 0;
  return static_cast<Byte>(sel->getColor(x, y));
}

// The plain form of the selection apply (five arguments) at level 0: the area average over the
// corner grid or the ripmap samples over the records, as the transform left them.
inline void copyTransformSelection(TSelectTransform& t, TChannel* dst, const sBox* box0, Integer sx,
                                   Integer sy) {
  // A null box means the whole channel. From version 2 on the box is taken as paper coordinates
  // and moved by (sx, sy) into dst's; below that it is used as dst coordinates directly. A box at
  // 50 with sx = 10 starts at column 40 in the first case and at 50 in the second.
  sBox bx = box0 != nullptr ? *box0 : sBox{0, 0, dst->Width(), dst->Height()};
  if (t.TransformProcVersion() >= 2) bx.x -= sx, bx.y -= sy;
  const sRect T = corners(t.snapViewPoints());
  const sRect b{std::max({bx.x, 0, T.x0 - sx}), std::max({bx.y, 0, T.y0 - sy}),
                std::min({bx.x + bx.w, dst->Width(), T.x1 - sx}),
                std::min({bx.y + bx.h, dst->Height(), T.y1 - sy})};
  if (b.x0 >= b.x1 || b.y0 >= b.y1) return;
  const CMaskData* m = t.baseMask();
  const CBlockVCH* sel = m->Image();
  const TPoint v = m->viewPos();
  const sRect P = selectionSource(t, 0);
  // P is the source rectangle on the paper and S the same rectangle in the selection image's own
  // pixels. Footprints and pyramid positions work with P, reads from the selection image with S.
  const sRect S{P.x0 + v.x, P.y0 + v.y, P.x1 + v.x, P.y1 + v.y};
  if (t.MappingType() == mmIntegration) {
    // Only the averaging path clears the channel, and it clears all of it, not just the box. The
    // ripmap path leaves the pixels it skips as they were, and the return for an empty box above
    // comes before any clearing.
    dst->PixelFill(0);
    // S may reach past the selection image. selectionByte fills those places with 0, so the
    // average sees them as not selected and the footprints need no extra limit.
    TChannel base(S.x1 - S.x0, S.y1 - S.y0);
    for (Integer y = S.y0; y < S.y1; ++y)
      for (Integer x = S.x0; x < S.x1; ++x) *base.at(x - S.x0, y - S.y0) = selectionByte(sel, x, y);
    const Single l = static_cast<Single>(P.x0), tp = static_cast<Single>(P.y0);
    const Single r = static_cast<Single>(P.x1), bt = static_cast<Single>(P.y1);
    for (Integer y = b.y0; y < b.y1; ++y)
      for (Integer x = b.x0; x < b.x1; ++x) {
        TRect fb;
        Single A0 = 0, A1 = 0;
        if (!rectFootprint(t.FAllCalcPosArray, x + sx, y + sy, l, tp, r, bt, fb, A0, A1)) continue;
        Byte value = 0;
        averageChannelBox64(&value, &base, &fb);
        // The value itself is lowered by the share of the footprint inside the source, as the
        // other averages do with alpha. A selection value of 200 with half of the footprint
        // outside becomes 100.
        if (A0 > A1) value = static_cast<Byte>(roundHalfAway(static_cast<Single>(value) * A1 / A0));
        *dst->at(x, y) = value;
      }
    return;
  }
  // Below this point only the full ripmap mapping is handled; with other mapping types the channel
  // is left unchanged.
  if (t.MappingType() != mmAnisotropic) return;
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const TPoint f64{static_cast<Integer>(std::floor(F[mtTopLeft].x)) * 64,
                   static_cast<Integer>(std::floor(F[mtTopLeft].y)) * 64};
  for (Integer y = b.y0; y < b.y1; ++y)
    for (Integer x = b.x0; x < b.x1; ++x) {
      const TTransformInfo* rec = record(t, x + sx, y + sy);
      if (rec == nullptr || rec->tiTransformCenter.x == kNoSource ||
          rec->tiTransformCenter.y == kNoSource)
        continue;
      const TPoint c = rec->tiTransformCenter;
      const Integer cx = c.x + v.x * 64, cy = c.y + v.y * 64;
      if (cx < S.x0 * 64 || cx >= S.x1 * 64 || cy < S.y0 * 64 || cy >= S.y1 * 64) continue;
      const Pick p = pick(*rec, t.FXRipmapCount, t.FYRipmapCount);
      auto smp = [&](Integer a, Integer bb) {
        Byte o = 0;
        getChannelValue4x4Ref(o, *t.selectionRipmap(a, bb), at(c, f64, a, bb), 0);
        return o;
      };
      Byte res = blendByte(*rec, p, smp);
      *dst->at(x, y) = res;
    }
}

// The plain form of the marching ants' selection (three arguments) over the whole channel at
// level L: nearest samples through the paper-layout records.
inline void selectionAnts(TSelectTransform& t, TChannel* dst, Integer L) {
  // Clears first, since the loop writes only the pixels whose source lies in the selection's
  // rectangle. All the others have to read as not selected.
  dst->PixelFill(0);
  const TStdTransformPoints V = t.snapViewPoints();
  Single x0 = V[0].x, y0 = V[0].y, x1 = x0, y1 = y0;
  for (Integer k = 1; k < 4; ++k) {
    x0 = std::fmin(x0, V[k].x), y0 = std::fmin(y0, V[k].y);
    x1 = std::fmax(x1, V[k].x), y1 = std::fmax(y1, V[k].y);
  }
  const Single s = static_cast<Single>(1 << L);
  // The low edges are limited to 0 and the high edges to the paper, and the loop then limits both
  // to dst. If the quadrilateral lies wholly off the paper, the start passes the end and nothing
  // is written.
  const Integer left = static_cast<Integer>(std::floor(std::fmax(x0, 0) / s));
  const Integer top = static_cast<Integer>(std::floor(std::fmax(y0, 0) / s));
  const Integer right =
      static_cast<Integer>(std::ceil(std::fmin(x1, static_cast<Single>(t.FPaperSize.x)) / s));
  const Integer bottom =
      static_cast<Integer>(std::ceil(std::fmin(y1, static_cast<Single>(t.FPaperSize.y)) / s));
  const CMaskData* m = t.baseMask();
  // Image, view offset and source rectangle all have to be taken at the same level L, because the
  // positions compared below are in pixels of that level.
  const CBlockVCH* sel = m->getMaskImage(L);
  const TPoint v{m->getViewX(L), m->getViewY(L)};
  const sRect P = selectionSource(t, L);
  const sRect S{P.x0 + v.x, P.y0 + v.y, P.x1 + v.x, P.y1 + v.y};
  for (Integer y = std::max(top, 0); y < std::min(bottom, dst->Height()); ++y)
    for (Integer x = std::max(left, 0); x < std::min(right, dst->Width()); ++x) {
      const TTransformInfo& rec = t.FTransformInfoArray.data[std::size_t(y) * t.FPaperSize.x + x];
      // One shift removes the 1/64 fraction and reduces to level L. A centre of 1000 is pixel 15
      // at full size (1000 >> 6) and pixel 7 at L = 1 (1000 >> 7). The view offset is added
      // afterwards, as it is already in pixels of that level.
      const Integer px = (rec.tiTransformCenter.x >> (6 + L)) + v.x;
      const Integer py = (rec.tiTransformCenter.y >> (6 + L)) + v.y;
      if (px < S.x0 || px >= S.x1 || py < S.y0 || py >= S.y1) continue;
      *dst->at(x, y) = selectionByte(sel, px, py);
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The plain form of the plain-layer renderer's area-average mapping (level 0, copy kernel): the
// corner grid of the paper layout as the renderer left it; a linked mask weights the content
// before the average, the tone and an unlinked mask apply where the pixel lands.
inline void transformLayerAreaCopy(TSelectTransform& t, TMTC* dst, CLayerData* layer, TPoint pos,
                                   const sBox& box) {
  sRect content;
  if (!layer->findRect(&content)) return;
  const TPoint vp = layer->ViewPos(), mvp = layer->MaskViewPos();
  const CBlockVCH* mask = layer->HasLayerMask() ? layer->LayerMask() : nullptr;
  const bool enabled = mask != nullptr && layer->EnabledLayerMask();
  auto maskAt = [&](Integer px, Integer py) -> Cardinal {
    const Integer mx = px + mvp.x, my = py + mvp.y;
    if (mx < 0 || my < 0 || mx >= mask->Width() || my >= mask->Height())
      return layer->DefaultMaskValue();
    return mask->getColor(mx, my);
  };
  const CPat8* tone = layer->EffectTone() ? layer->Tone() : nullptr;
  TMTC base(content.x1 - content.x0, content.y1 - content.y0);
  for (Integer y = content.y0; y < content.y1; ++y)
    for (Integer x = content.x0; x < content.x1; ++x) {
      sBGRA c = sBGRA::fromWord(layer->Image()->getColor(x, y));
      // A linked mask is multiplied into the alpha before averaging, so that the footprint
      // averages content that is already masked. Weighting after the average would use one mask
      // value for the whole footprint. Taking vp off x turns the image pixel into the paper
      // position that maskAt expects.
      if (enabled && layer->LinkMask())
        c.a = static_cast<Byte>(mul255(c.a, maskAt(x - vp.x, y - vp.y)));
      *base.seekPixel(x - content.x0, y - content.y0) = c;
    }
  const Single l = static_cast<Single>(content.x0 - vp.x),
               tp = static_cast<Single>(content.y0 - vp.y);
  const Single r = static_cast<Single>(content.x1 - vp.x),
               bt = static_cast<Single>(content.y1 - vp.y);
  // In the paper layout the corner grid has one more column than the paper, and pixel (x, y) uses
  // the corners (x, y) to (x + 1, y + 1). The box must lie inside the paper, as corner makes no
  // range check.
  const Integer gw = t.FPaperSize.x + 1;
  auto corner = [&](Integer x, Integer y) { return t.FCalcPosArray.data[std::size_t(y) * gw + x]; };
  for (Integer j = 0; j < box.h; ++j)
    for (Integer i = 0; i < box.w; ++i) {
      const Integer x = box.x + i, y = box.y + j;
      TRect fb;
      Single A0 = 0, A1 = 0;
      if (!footprint(corner(x, y), corner(x + 1, y), corner(x, y + 1), corner(x + 1, y + 1), l, tp,
                     r, bt, fb, A0, A1))
        continue;
      // The footprint is relative to the content's top left, just like base, and the shift gives
      // the first source pixel it touches.
      const Integer px = fb.x0 >> 6, py = fb.y0 >> 6;
      const sBGRA* p = base.seekPixel(px, py);
      sBGRA c{0, 0, 0, 0};
      // The shift binds tighter than the comparison, so this compares the pixel indices of the two
      // edges. A span from 70 to 120 stays in pixel 1 (1 and 1). A span from 70 to 128 gives 1 and
      // 2 and counts as two pixels although it ends on the border. One pixel is copied unchanged,
      // while a single column, a single row and a true box each have their own averaging kernel.
      if (px == fb.x1 >> 6 && py == fb.y1 >> 6)
        c = *p;
      else if (px == fb.x1 >> 6)
        averageColumn64(&c, p, base.getSkipLineSize(), &fb);
      else if (py == fb.y1 >> 6)
        averageRow64(&c, p, &fb);
      else
        averageBox64(&c, p, base.getSkipLineSize(), &fb);
      if (A0 > A1) c.a = static_cast<Byte>(roundHalfAway(static_cast<Single>(c.a) * A1 / A0));
      if (c.a == 0) continue;
      Cardinal a = c.a;
      // The tone and an unlinked mask belong to the place on the paper, so they are applied after
      // the average and read at the destination pixel.
      if (tone != nullptr) a = mul255(a, tone->getValue(x, y, 0));
      if (enabled && !layer->LinkMask()) a = mul255(a, maskAt(x, y));
      if (a == 0) continue;
      c.a = static_cast<Byte>(a);
      *dst->seekPixel(pos.x + i, pos.y + j) = c;
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The plain form of the layer apply with a selection under the ripmap mapping: the rest of the
// layer cut by the selection everywhere, the moved part sampled from the pyramid (as the
// transform left it) and laid over the rest inside the transformed rectangle.
inline void copyTransformImageWithSelectionRipmap(TSelectTransform& t, TMTC* dst, CLayerData* layer,
                                                  const sBox& box0, Integer sx, Integer sy) {
  // The box is limited to dst only, not to the transformed rectangle, because the rest of the
  // layer has to be written outside that rectangle as well.
  const sRect b{std::max(box0.x, 0), std::max(box0.y, 0), std::min(box0.x + box0.w, dst->Width()),
                std::min(box0.y + box0.h, dst->Height())};
  const sRect R = corners(t.snapViewPoints());
  const CBlockVMTC* img = layer->Image();
  const TPoint vp = layer->ViewPos();
  const CBlockVCH* sel = t.baseMask()->Image();
  const TPoint sv = t.baseMask()->viewPos();
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const TPoint f64{static_cast<Integer>(std::floor(F[mtTopLeft].x)) * 64,
                   static_cast<Integer>(std::floor(F[mtTopLeft].y)) * 64};
  const sRect src64{f64.x, f64.y, static_cast<Integer>(std::ceil(F[mtBottomRight].x)) * 64,
                    static_cast<Integer>(std::ceil(F[mtBottomRight].y)) * 64};
  // Leaves p alone and returns false outside the image. The caller relies on this: rest starts as
  // transparent white and stays so where the layer has no pixel.
  auto layerAt = [&](Integer x, Integer y, sBGRA& p) {
    const Integer ix = x + vp.x, iy = y + vp.y;
    if (ix < 0 || iy < 0 || ix >= img->Width() || iy >= img->Height()) return false;
    p = sBGRA::fromWord(img->getColor(ix, iy));
    return true;
  };
  // Removes the selected share from the alpha: alpha 200 under a selection of 255 becomes 0, and
  // under 0 it stays 200. Outside the selection's grid nothing is selected, so nothing is cut.
  auto cut = [&](sBGRA& p, Integer x, Integer y) {
    const Integer qx = x + sv.x, qy = y + sv.y;
    if (qx < 0 || qy < 0 || qx >= sel->Width() || qy >= sel->Height()) return;
    p.a = static_cast<Byte>((p.a * (255 - sel->getColor(qx, qy)) * 32897u) >> 23);
  };
  for (Integer dy = b.y0; dy < b.y1; ++dy)
    for (Integer dx = b.x0; dx < b.x1; ++dx) {
      const Integer x = dx + sx, y = dy + sy;
      sBGRA rest = sBGRA::fromWord(0x00FFFFFFu);
      const bool hasLayer = layerAt(x, y, rest);
      // Outside the transformed rectangle only the cut layer matters, and a pixel the layer does
      // not have is left alone in dst. Inside it every pixel is written, even without a layer
      // pixel, because moved content may land where the layer had none.
      if (x < R.x0 || x >= R.x1 || y < R.y0 || y >= R.y1) {
        if (!hasLayer) continue;
        cut(rest, x, y);
        *dst->seekPixel(dx, dy) = rest;
        continue;
      }
      cut(rest, x, y);
      const TTransformInfo* rec = record(t, x, y);
      // Without a source inside the source rectangle there is nothing to lay over, so the cut
      // layer alone is the result. The mark for no source is tested before the range comparisons.
      if (rec == nullptr || rec->tiTransformCenter.x == kNoSource ||
          rec->tiTransformCenter.y == kNoSource || rec->tiTransformCenter.x < src64.x0 ||
          rec->tiTransformCenter.x >= src64.x1 || rec->tiTransformCenter.y < src64.y0 ||
          rec->tiTransformCenter.y >= src64.y1) {
        *dst->seekPixel(dx, dy) = rest;
        continue;
      }
      const TPoint c = rec->tiTransformCenter;
      const Pick p = pick(*rec, t.FXRipmapCount, t.FYRipmapCount);
      auto smp = [&](Integer a, Integer bb) {
        sBGRA o{0, 0, 0, 0};
        getColor4x4Ref(o, *t.imageRipmap(a, bb), at(c, f64, a, bb));
        return o;
      };
      // The moved colour is read from the pyramid with no further weight by the selection here.
      // Its alpha alone decides how far it covers the rest.
      sBGRA moved = blendColor(*rec, p, smp);
      mixPixelStd(&rest, moved.word(), moved.a);
      *dst->seekPixel(dx, dy) = rest;
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The plain form of the with-selection renderer (nearest at level L, ripmap at 0) with the copy
// kernel (every pixel of the box is written; the box inside the destination and the paper,
// the destination at the box's top-left): the kept part cut by the base selection, and inside
// the quadrilateral's bounds the moved part over it; the layer mask's factor as the selection
// splits it (a linked mask moves, an unlinked one stays). No screen tone.
inline void transformLayerWithSelectionCopy(TSelectTransform& t, TMTC* dst, CLayerData* layer,
                                            const sBox& box, Integer L, bool ripmap) {
  sRect content{};
  // A layer without content still runs through the loop, because every pixel of the box has to be
  // written. The flag only guards the reads of the content rectangle.
  const bool hasContent = layer->findRect(&content);
  const TPoint vp = layer->ViewPos(), mvp = layer->MaskViewPos();
  const CBlockVMTC* img = layer->Image();
  const CBlockVCH* mask = layer->HasLayerMask() ? layer->LayerMask() : nullptr;
  const bool enabled = mask != nullptr && layer->EnabledLayerMask();
  const bool linked = enabled && layer->LinkMask();
  const Cardinal def = layer->DefaultMaskValue();
  const CBlockVCH* sel = t.baseMask()->Image();
  const TPoint sv = t.baseMask()->viewPos();
  // Outside the image this gives transparent black, whereas the apply functions start from
  // transparent white.
  auto pixel = [&](Integer x, Integer y) {
    if (x < 0 || y < 0 || x >= img->Width() || y >= img->Height()) return sBGRA{0, 0, 0, 0};
    return sBGRA::fromWord(img->getColor(x, y));
  };
  auto maskAt = [&](Integer px, Integer py) -> Cardinal {
    const Integer mx = px + mvp.x, my = py + mvp.y;
    if (mx < 0 || my < 0 || mx >= mask->Width() || my >= mask->Height()) return def;
    return mask->getColor(mx, my);
  };
  // inGrid tells an unselected pixel from one outside the selection image. Both return 0, but the
  // callers change alpha and mask only for pixels inside the grid.
  auto selAt = [&](Integer px, Integer py, bool& inGrid) -> Cardinal {
    const Integer qx = px + sv.x, qy = py + sv.y;
    inGrid = qx >= 0 && qy >= 0 && qx < sel->Width() && qy < sel->Height();
    return inGrid ? sel->getColor(qx, qy) : 0;
  };
  const sRect view = quadBounds(t, L);
  for (Integer y = box.y; y < box.y + box.h; ++y)
    for (Integer x = box.x; x < box.x + box.w; ++x) {
      const Integer px = x << L, py = y << L;
      sBGRA B = pixel(px + vp.x, py + vp.y);
      bool inGrid = false;
      const Cardinal sv0 = selAt(px, py, inGrid);
      if (inGrid) B.a = static_cast<Byte>(mul255(B.a, 255 - sv0));
      // f is the mask's factor, kept apart from the colour until the end so that it is applied
      // once to the finished mix of kept and moved parts. It stays 255 when the mask is missing or
      // switched off.
      Cardinal f = 255;
      if (enabled) {
        f = maskAt(px, py);
        // A linked mask leaves together with the selected content, so its selected share falls
        // back to the default. With f = 40, a default of 255 and a selection of 128 the sum is
        // 5080 + 32640 = 37720, which gives 147. An unlinked mask skips this and keeps its value.
        if (linked && inGrid) f = ((f * (255 - sv0) + def * sv0) * 32897u) >> 23;
      }
      const TTransformInfo& rec = t.FTransformInfoArray.data[std::size_t(y) * t.FPaperSize.x + x];
      const bool inView = x >= view.x0 && x < view.x1 && y >= view.y0 && y < view.y1;
      if (ripmap && inView && movedFromSource(t, rec)) {
        const Pick pk = pick(rec, t.FXRipmapCount, t.FYRipmapCount);
        const TPoint c = rec.tiTransformCenter;
        const sBGRA M = blendColor(rec, pk, [&](Integer a, Integer bb) {
          return bilinearColor(t, *t.imageRipmap(a, bb), at(c, firstTopLeft64(t), a, bb));
        });
        mixPixelStd(&B, M.word(), M.a);
        // The moved mask replaces the factor to the extent of the moved selection. The selection
        // byte comes from the same record, so the mask's edge follows the edge of the moved
        // colour.
        if (linked) f = mixMovedByte(f, movedByte(t, rec, true), movedByte(t, rec, false));
      } else if (!ripmap && inView) {
        // The centre gives a level 0 source pixel. The selection is read there, at the source, to
        // find how much of that pixel was picked up, whereas the cut of the kept part above used
        // the selection at the destination.
        const Integer qx = rec.tiTransformCenter.x >> 6, qy = rec.tiTransformCenter.y >> 6;
        if (hasContent && qx + vp.x >= content.x0 && qx + vp.x < content.x1 &&
            qy + vp.y >= content.y0 && qy + vp.y < content.y1) {
          sBGRA C = pixel(qx + vp.x, qy + vp.y);
          bool g = false;
          const Cardinal e = selAt(qx, qy, g);
          C.a = static_cast<Byte>(mul255(C.a, e));
          mixPixelStd(&B, C.word(), C.a);
          if (linked) f = ((f * (255 - e) + maskAt(qx, qy) * e) * 32897u) >> 23;
        }
      }
      // Records are read at (x, y) on the paper, but dst starts at the box's corner, so the box's
      // position is taken off for writing.
      B.a = static_cast<Byte>(mul255(B.a, f));
      *dst->seekPixel(x - box.x, y - box.y) = B;
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The plain form of the mask-with-selection renderer (nearest at level L, ripmap at 0) with the
// copy kernel (every pixel of the box written, the destination at the box's top-left): the layer in
// place, its alpha weighted by the kept mask (the selected part fallen back to the default) and,
// inside the quadrilateral's bounds, the moved mask from sources inside the source rectangle.
inline void transformMaskWithSelectionCopy(TSelectTransform& t, TMTC* dst, CLayerData* layer,
                                           const sBox& box, Integer L, bool ripmap) {
  const TPoint vp = layer->ViewPos(), mvp = layer->MaskViewPos();
  const CBlockVMTC* img = layer->Image();
  const CBlockVCH* mask = layer->LayerMask();
  const bool enabled = mask != nullptr && layer->EnabledLayerMask();
  const Cardinal def = layer->DefaultMaskValue();
  const CBlockVCH* sel = t.baseMask()->Image();
  const TPoint sv = t.baseMask()->viewPos();
  auto maskAt = [&](Integer px, Integer py) -> Cardinal {
    const Integer mx = px + mvp.x, my = py + mvp.y;
    if (mx < 0 || my < 0 || mx >= mask->Width() || my >= mask->Height()) return def;
    return mask->getColor(mx, my);
  };
  auto selAt = [&](Integer px, Integer py, bool& inGrid) -> Cardinal {
    const Integer qx = px + sv.x, qy = py + sv.y;
    inGrid = qx >= 0 && qy >= 0 && qx < sel->Width() && qy < sel->Height();
    return inGrid ? sel->getColor(qx, qy) : 0;
  };
  const sRect view = quadBounds(t, L);
  // Taken at level 0 even when L is not 0, because the centres it is compared with are level 0
  // positions. The view bounds above are at level L, as they are compared with destination pixels.
  const sRect src = selectionSource(t, 0);
  for (Integer y = box.y; y < box.y + box.h; ++y)
    for (Integer x = box.x; x < box.x + box.w; ++x) {
      const Integer px = x << L, py = y << L;
      sBGRA c{0, 0, 0, 0};
      if (px + vp.x >= 0 && py + vp.y >= 0 && px + vp.x < img->Width() && py + vp.y < img->Height())
        c = sBGRA::fromWord(img->getColor(px + vp.x, py + vp.y));
      // With the mask switched off the factor stays 255 and the layer passes through in place,
      // whatever the transform does.
      Cardinal f = 255;
      if (enabled) {
        bool inGrid = false;
        const Cardinal s = selAt(px, py, inGrid);
        f = maskAt(px, py);
        // This does not ask whether the mask is linked, since here the mask itself is what moves.
        // Its selected share falls back to the default where it used to be.
        if (inGrid) f = ((f * (255 - s) + def * s) * 32897u) >> 23;
        if (x >= view.x0 && x < view.x1 && y >= view.y0 && y < view.y1) {
          const TTransformInfo& rec =
              t.FTransformInfoArray.data[std::size_t(y) * t.FPaperSize.x + x];
          const Integer qx = rec.tiTransformCenter.x >> 6, qy = rec.tiTransformCenter.y >> 6;
          if (ripmap) {
            // Both mappings do the same replacement: the kept factor gives way to the moved mask
            // by the amount of the moved selection. The ripmap one reads both from pyramids, the
            // nearest one reads both at the single source pixel.
            if (movedFromSource(t, rec))
              f = mixMovedByte(f, movedByte(t, rec, true), movedByte(t, rec, false));
          } else if (qx >= src.x0 && qx < src.x1 && qy >= src.y0 && qy < src.y1) {
            bool g = false;
            const Cardinal e = selAt(qx, qy, g);
            f = ((f * (255 - e) + maskAt(qx, qy) * e) * 32897u) >> 23;
          }
        }
      }
      c.a = static_cast<Byte>(mul255(c.a, f));
      *dst->seekPixel(x - box.x, y - box.y) = c;
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The plain form of the layer-mask apply with a selection (level 0, either full mapping): the
// rest of the mask (its selected part fallen back to the default) everywhere the mask has
// pixels, and inside the transformed rectangle the moved mask blended in by the moved
// selection, both sampled from the pyramids as the transform left them.
inline void copyTransformMaskWithSelection(TSelectTransform& t, TChannel* dst, CLayerData* layer,
                                           const sBox& box0, Integer sx, Integer sy) {
  // Returns without touching dst when there is no mask, or when the mask is the default everywhere
  // and moving it would change nothing.
  if (!layer->HasLayerMask()) return;
  const CBlockVCH* mask = layer->LayerMask();
  const Cardinal def = layer->DefaultMaskValue();
  sRect region;
  if (!mask->findRect(&region, static_cast<Byte>(def))) return;
  const sRect b{std::max(box0.x, 0), std::max(box0.y, 0), std::min(box0.x + box0.w, dst->Width()),
                std::min(box0.y + box0.h, dst->Height())};
  const sRect R = corners(t.snapViewPoints());
  const CBlockVCH* sel = t.baseMask()->Image();
  const TPoint mvp = layer->MaskViewPos(), sv = t.baseMask()->viewPos();
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const TPoint f64{static_cast<Integer>(std::floor(F[mtTopLeft].x)) * 64,
                   static_cast<Integer>(std::floor(F[mtTopLeft].y)) * 64};
  const sRect src64{f64.x, f64.y, static_cast<Integer>(std::ceil(F[mtBottomRight].x)) * 64,
                    static_cast<Integer>(std::ceil(F[mtBottomRight].y)) * 64};
  for (Integer dy = b.y0; dy < b.y1; ++dy)
    for (Integer dx = b.x0; dx < b.x1; ++dx) {
      const Integer x = dx + sx, y = dy + sy;
      const Integer mx = x + mvp.x, my = y + mvp.y;
      // Pixels outside the mask's grid are skipped before the moved part is looked at, so they
      // keep dst's value even inside the transformed rectangle.
      if (mx < 0 || my < 0 || mx >= mask->Width() || my >= mask->Height()) continue;
      Cardinal rest = mask->getColor(mx, my);
      const Integer qx = x + sv.x, qy = y + sv.y;
      if (qx >= 0 && qy >= 0 && qx < sel->Width() && qy < sel->Height()) {
        const Cardinal s = sel->getColor(qx, qy);
        // The share that was selected turns into the default value. A mask value of 100 with a
        // default of 0 and a selection of 255 becomes 0, while outside the selection's grid the
        // value stays 100.
        rest = ((rest * (255 - s) + def * s) * 32897u) >> 23;
      }
      const TTransformInfo* rec = record(t, x, y);
      if (x < R.x0 || x >= R.x1 || y < R.y0 || y >= R.y1 || rec == nullptr ||
          rec->tiTransformCenter.x == kNoSource || rec->tiTransformCenter.y == kNoSource ||
          rec->tiTransformCenter.x < src64.x0 || rec->tiTransformCenter.x >= src64.x1 ||
          rec->tiTransformCenter.y < src64.y0 || rec->tiTransformCenter.y >= src64.y1) {
        *dst->at(dx, dy) = static_cast<Byte>(rest);
        continue;
      }
      const TPoint c = rec->tiTransformCenter;
      const Pick p = pick(*rec, t.FXRipmapCount, t.FYRipmapCount);
      // The mask is sampled with the layer's default as its fallback and the selection below with
      // 0, the values each has beyond its own grid. Exchanging them would change the edge of the
      // moved part.
      const Cardinal mv = blendByte(*rec, p, [&](Integer a, Integer bb) {
        Byte o = 0;
        getChannelValue4x4Ref(o, *t.maskRipmap(a, bb), at(c, f64, a, bb), static_cast<Byte>(def));
        return o;
      });
      const Cardinal cs = blendByte(*rec, p, [&](Integer a, Integer bb) {
        Byte o = 0;
        getChannelValue4x4Ref(o, *t.selectionRipmap(a, bb), at(c, f64, a, bb), 0);
        return o;
      });
      *dst->at(dx, dy) = static_cast<Byte>(((rest * (255 - cs) + mv * cs) * 32897u) >> 23);
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The plain form of the with-selection renderer's area-average mapping (level 0, copy kernel;
// the destination at the box's top-left): the kept part from the content cut by the selection
// at its own place, and inside the quadrilateral's bounds the footprint's average of the
// selected content over it; a linked mask moves with the value at the footprint's centre.
inline void transformLayerWithSelectionAreaCopy(TSelectTransform& t, TMTC* dst, CLayerData* layer,
                                                const sBox& box) {
  sRect content{};
  const bool hasContent = layer->findRect(&content);
  const TPoint vp = layer->ViewPos(), mvp = layer->MaskViewPos();
  const CBlockVCH* mask = layer->HasLayerMask() ? layer->LayerMask() : nullptr;
  const bool enabled = mask != nullptr && layer->EnabledLayerMask();
  const bool linked = enabled && layer->LinkMask();
  const Cardinal def = layer->DefaultMaskValue();
  const CBlockVCH* sel = t.baseMask()->Image();
  const TPoint sv = t.baseMask()->viewPos();
  auto maskAt = [&](Integer px, Integer py) -> Cardinal {
    const Integer mx = px + mvp.x, my = py + mvp.y;
    if (mx < 0 || my < 0 || mx >= mask->Width() || my >= mask->Height()) return def;
    return mask->getColor(mx, my);
  };
  auto selAt = [&](Integer px, Integer py, bool& inGrid) -> Cardinal {
    const Integer qx = px + sv.x, qy = py + sv.y;
    inGrid = qx >= 0 && qy >= 0 && qx < sel->Width() && qy < sel->Height();
    return inGrid ? sel->getColor(qx, qy) : 0;
  };
  // The content rectangle in paper coordinates. Both buffers below start at its top left, so a
  // paper position minus Ri's corner is the index into either.
  const sRect Ri{content.x0 - vp.x, content.y0 - vp.y, content.x1 - vp.x, content.y1 - vp.y};
  // At least one pixel each way, so that the buffers can be made when the layer has no content.
  // They are not read in that case, since each use is guarded by hasContent.
  TMTC base(std::max(Ri.x1 - Ri.x0, 1), std::max(Ri.y1 - Ri.y0, 1));
  // Holds the selection beside the content, pixel for pixel. The kept part is weighted by 255
  // minus it and the moved part by it, so what is cut out at the source is what gets moved.
  TChannel split(base.Width(), base.Height());
  split.PixelFill(0);
  if (hasContent)
    for (Integer y = Ri.y0; y < Ri.y1; ++y)
      for (Integer x = Ri.x0; x < Ri.x1; ++x) {
        bool g = false;
        *base.seekPixel(x - Ri.x0, y - Ri.y0) =
            sBGRA::fromWord(layer->Image()->getColor(x + vp.x, y + vp.y));
        *split.at(x - Ri.x0, y - Ri.y0) = static_cast<Byte>(selAt(x, y, g));
      }
  const Single l = static_cast<Single>(Ri.x0), tp = static_cast<Single>(Ri.y0);
  const Single r = static_cast<Single>(Ri.x1), bt = static_cast<Single>(Ri.y1);
  const Integer gw = t.FPaperSize.x + 1;
  auto corner = [&](Integer x, Integer y) { return t.FCalcPosArray.data[std::size_t(y) * gw + x]; };
  const sRect view = quadBounds(t, 0);
  for (Integer y = box.y; y < box.y + box.h; ++y)
    for (Integer x = box.x; x < box.x + box.w; ++x) {
      // Outside the content the kept part is transparent white, which leaves only the moved part
      // to show there.
      sBGRA B = sBGRA::fromWord(0x00FFFFFFu);
      if (hasContent && x >= Ri.x0 && x < Ri.x1 && y >= Ri.y0 && y < Ri.y1) {
        B = *base.seekPixel(x - Ri.x0, y - Ri.y0);
        B.a = static_cast<Byte>(mul255(B.a, 255 - *split.at(x - Ri.x0, y - Ri.y0)));
      }
      bool inGrid = false;
      const Cardinal s = selAt(x, y, inGrid);
      Cardinal f = 255;
      if (enabled) {
        f = maskAt(x, y);
        if (linked && inGrid) f = mixMovedByte(f, def, s);
      }
      const bool inView = x >= view.x0 && x < view.x1 && y >= view.y0 && y < view.y1;
      // Outside the quadrilateral's bounds a pixel without alpha is not written and dst keeps its
      // own. Inside the bounds each pixel is written, also when it ends up transparent.
      if (!inView && B.a == 0) continue;
      TRect fb;
      Single A0 = 0, A1 = 0;
      TPointF mid{};
      if (inView && hasContent &&
          footprint(corner(x, y), corner(x + 1, y), corner(x, y + 1), corner(x + 1, y + 1), l, tp,
                    r, bt, fb, A0, A1, &mid)) {
        sBGRA M{0, 0, 0, 0};
        // The average takes the content's alpha weighted by the selection, so pixels that were not
        // picked up add nothing to the moved part.
        averageBoxWithMask64(&M, &base, &split, &fb);
        if (A0 > A1) M.a = static_cast<Byte>(roundHalfAway(static_cast<Single>(M.a) * A1 / A0));
        mixPixelStd(&B, M.word(), M.a);
        if (linked) {
          // The moved mask is not averaged: it is the value of the one pixel under the centre of
          // the clipped footprint. A centre at (12.7, 5.2) reads (12, 5), and the selection at the
          // same pixel says how far it replaces the kept factor.
          const Integer qx = static_cast<Integer>(std::floor(mid.x));
          const Integer qy = static_cast<Integer>(std::floor(mid.y));
          bool g = false;
          f = mixMovedByte(f, maskAt(qx, qy), selAt(qx, qy, g));
        }
      }
      B.a = static_cast<Byte>(mul255(B.a, f));
      *dst->seekPixel(x - box.x, y - box.y) = B;
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The plain form of the layer apply with a selection under the area average at level 0: the
// rest (the layer with its alpha cut by the selection over the source rectangle), and over it
// inside the transformed rectangle the footprint's average of the layer weighted by the
// selection, both taken in destination coordinates. The layer image fills its blocks.
inline void copyTransformImageWithSelectionArea(TSelectTransform& t, TMTC* dst, CLayerData* layer,
                                                const sBox& box0, Integer sx, Integer sy) {
  const sRect b{std::max(box0.x, 0), std::max(box0.y, 0), std::min(box0.x + box0.w, dst->Width()),
                std::min(box0.y + box0.h, dst->Height())};
  const CBlockVMTC* img = layer->Image();
  const CBlockVCH* sel = t.baseMask()->Image();
  const TPoint o{layer->GetMipmapOriginX(0), layer->GetMipmapOriginY(0)};
  const TPoint v = t.baseMask()->viewPos();
  // Takes a position in dst and adds first the shift to paper and then the layer's origin.
  // Everything in this function is kept in dst coordinates, unlike the selection renderers above.
  auto layerAt = [&](Integer dx, Integer dy, sBGRA& p) {
    const Integer ix = dx + sx + o.x, iy = dy + sy + o.y;
    if (ix < 0 || iy < 0 || ix >= img->Width() || iy >= img->Height()) return false;
    p = sBGRA::fromWord(img->getColor(ix, iy));
    return true;
  };
  auto selAt = [&](Integer dx, Integer dy, bool& in) -> Cardinal {
    const Integer qx = dx + sx + v.x, qy = dy + sy + v.y;
    in = qx >= 0 && qy >= 0 && qx < sel->Width() && qy < sel->Height();
    return in ? sel->getColor(qx, qy) : 0;
  };
  const sRect P = selectionSource(t, 0);
  // The source rectangle moved into dst coordinates, so that it can be compared with the loop
  // variables directly.
  const sRect src{P.x0 - sx, P.y0 - sy, P.x1 - sx, P.y1 - sy};
  for (Integer y = b.y0; y < b.y1; ++y)
    for (Integer x = b.x0; x < b.x1; ++x) {
      sBGRA p;
      if (!layerAt(x, y, p)) continue;
      bool in = false;
      const Cardinal m = selAt(x, y, in);
      // The cut is limited to the source rectangle, so a selected pixel outside it keeps its full
      // alpha here.
      if (in && x >= src.x0 && x < src.x1 && y >= src.y0 && y < src.y1)
        p.a = static_cast<Byte>(mul255(p.a, 255 - m));
      *dst->seekPixel(x, y) = p;
    }
  // Both buffers have dst's size and start at dst's first pixel, and they are filled from the
  // layer and the selection, not from dst. The cut already made in dst therefore does not lower
  // the alpha that is averaged. Layer pixels beyond dst are not in them.
  TMTC base(dst->Width(), dst->Height());
  TChannel split(dst->Width(), dst->Height());
  base.fillAll(0);
  split.PixelFill(0);
  for (Integer y = 0; y < dst->Height(); ++y)
    for (Integer x = 0; x < dst->Width(); ++x) {
      sBGRA p;
      if (layerAt(x, y, p)) *base.seekPixel(x, y) = p;
      bool in = false;
      *split.at(x, y) = static_cast<Byte>(selAt(x, y, in));
    }
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const Single l = F[mtTopLeft].x, tp = F[mtTopLeft].y, r = F[mtBottomRight].x,
               bt = F[mtBottomRight].y;
  // The paper position of dst's first pixel. Passing it as the origin makes the footprints
  // relative to the buffers instead of the source rectangle: with sx = 10 a footprint starting at
  // 12.5 on the paper begins at 2.5 * 64 = 160.
  const TPointF origin{static_cast<Single>(sx), static_cast<Single>(sy)};
  const sRect T = corners(t.ViewMarkerPoints());
  for (Integer y = std::max(T.y0 - sy, 0); y < std::min(T.y1 - sy, dst->Height()); ++y)
    for (Integer x = std::max(T.x0 - sx, 0); x < std::min(T.x1 - sx, dst->Width()); ++x) {
      TRect fb;
      Single A0 = 0, A1 = 0;
      if (!rectFootprint(t.FAllCalcPosArray, x + sx, y + sy, l, tp, r, bt, fb, A0, A1, &origin))
        continue;
      // The clip in footprint was against the source rectangle, which may reach past dst. A
      // footprint that leaves the buffers is therefore dropped as a whole, not averaged over the
      // part that is there.
      if (fb.x0 < 0 || fb.y0 < 0 || fb.x1 > dst->Width() * 64 || fb.y1 > dst->Height() * 64)
        continue;
      sBGRA c{0, 0, 0, 0};
      averageBoxWithMask64(&c, &base, &split, &fb);
      if (A0 > A1) c.a = static_cast<Byte>(roundHalfAway(static_cast<Single>(c.a) * A1 / A0));
      // Lays the moved part onto what dst holds, so the pass that writes the rest has to be
      // finished first.
      mixPixelStd(dst->seekPixel(x, y), c.word(), c.a);
    }
}

}  // namespace vg::plain

namespace vg::plain {

// The plain form of the first generation of the layer apply with a selection (level 0, the
// area average): from the destination's first pixel over the box's size, every pixel the rest
// of the layer (transparent white outside the content) with the moved part laid over it inside
// the transformed rectangle; layer and selection taken over the content's rectangle.
inline void copyTransformImageWithSelectionFirst(TSelectTransform& t, TMTC* dst, CLayerData* layer,
                                                 const sBox& box0, Integer sx, Integer sy) {
  // Only the size of the limited box is used, and writing begins at dst's first pixel whatever the
  // box's position. A box of width 20 at x = 10 on a dst 25 wide gives w = 15 and fills columns 0
  // to 14.
  const Integer w = std::min(box0.x + box0.w, dst->Width()) - std::max(box0.x, 0);
  const Integer h = std::min(box0.y + box0.h, dst->Height()) - std::max(box0.y, 0);
  sRect found;
  if (w <= 0 || h <= 0 || !layer->findRect(&found)) return;
  const TPoint o{layer->GetMipmapOriginX(0), layer->GetMipmapOriginY(0)};
  const TPoint v = t.baseMask()->viewPos();
  const CBlockVCH* sel = t.baseMask()->Image();
  TMTC base(found.x1 - found.x0, found.y1 - found.y0);
  TChannel split(base.Width(), base.Height());
  for (Integer j = 0; j < base.Height(); ++j)
    for (Integer i = 0; i < base.Width(); ++i) {
      *base.seekPixel(i, j) = sBGRA::fromWord(layer->Image()->getColor(found.x0 + i, found.y0 + j));
      // From buffer to image pixel by adding found, to paper by taking off o, to the selection's
      // own pixel by adding v.
      const Integer kx = i + found.x0 - o.x + v.x, ky = j + found.y0 - o.y + v.y;
      // A selection pixel counts only if its own index also falls within the numbers of the
      // content rectangle. With found.x0 = 20 and kx = 15 the entry is 0 even when the selection
      // has a value there.
      const bool copied = kx >= found.x0 && kx < found.x1 && ky >= found.y0 && ky < found.y1 &&
                          kx >= 0 && ky >= 0 && kx < sel->Width() && ky < sel->Height();
      *split.at(i, j) = copied ? static_cast<Byte>(sel->getColor(kx, ky)) : 0;
    }
  const Single l = static_cast<Single>(found.x0 - o.x), tp = static_cast<Single>(found.y0 - o.y);
  const Single r = static_cast<Single>(found.x1 - o.x), bt = static_cast<Single>(found.y1 - o.y);
  const sRect T = corners(t.ViewMarkerPoints());
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      sBGRA px = sBGRA::fromWord(0x00FFFFFFu);
      const Single fx = static_cast<Single>(x + sx), fy = static_cast<Single>(y + sy);
      // Only pixels over the content have a kept part; the others begin as transparent white. The
      // test is half open, so bx and by stay inside base.
      if (l <= fx && fx < r && tp <= fy && fy < bt) {
        const Integer bx = static_cast<Integer>(std::floor(static_cast<Single>(x) - l + sx));
        const Integer by = static_cast<Integer>(std::floor(static_cast<Single>(y) - tp + sy));
        px = *base.seekPixel(bx, by);
        px.a = static_cast<Byte>(mul255(px.a, 255 - *split.at(bx, by)));
      }
      TRect fb;
      Single A0 = 0, A1 = 0;
      if (x >= T.x0 - sx && x < T.x1 - sx && y >= T.y0 - sy && y < T.y1 - sy &&
          rectFootprint(t.FAllCalcPosArray, x + sx, y + sy, l, tp, r, bt, fb, A0, A1) &&
          fb.x0 >= 0 && fb.y0 >= 0 && fb.x1 <= base.Width() * 64 && fb.y1 <= base.Height() * 64) {
        sBGRA c{0, 0, 0, 0};
        averageBoxWithMask64(&c, &base, &split, &fb);
        if (A0 > A1) c.a = static_cast<Byte>(roundHalfAway(static_cast<Single>(c.a) * A1 / A0));
        // The mix is done on the local pixel and dst is written once below. What dst held before
        // has no influence on the result, unlike in copyTransformImageWithSelectionArea.
        mixPixelStd(&px, c.word(), c.a);
      }
      *dst->seekPixel(x, y) = px;
    }
}

}  // namespace vg::plain
