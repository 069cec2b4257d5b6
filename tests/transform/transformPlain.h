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

#include "core/boxAverage.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "transform/samplingKernels.h"
#include "transform/transformGeometry.h"

namespace vg::plain {

inline std::unique_ptr<CLayerData> randomLayer(Integer w, Integer h, const sRect& content,
                                               TPoint viewPos, std::mt19937& rng) {
  auto ld = std::make_unique<CLayerData>(0, false);
  ld->createLayer(w, h, 64, LM_STD, ltRaster);
  ld->Image()->ClearAll();
  for (Integer y = content.y0; y < content.y1; ++y)
    for (Integer x = content.x0; x < content.x1; ++x) {
      Cardinal c = static_cast<Cardinal>(rng());
      const Cardinal k = rng() % 4;
      if (k == 0) c &= 0x00FFFFFFu;
      if (k == 1) c |= 0xFF000000u;
      ld->Image()->setPixel(x, y, c);
    }
  ld->updateMipmapCaches(false);
  ld->setViewPos(viewPos);
  return ld;
}

inline void addRandomMask(CLayerData& ld, const sRect& content, Byte def, bool linked,
                          std::mt19937& rng) {
  ld.CreateLayerMask(ld.Image()->Width(), ld.Image()->Height(), def);
  ld.setMaskViewPos(ld.ViewPos());
  for (Integer y = content.y0; y < content.y1; ++y)
    for (Integer x = content.x0; x < content.x1; ++x) ld.LayerMask()->setPixel(x, y, rng() % 256);
  ld.UpdateMaskMipmapCaches();
  ld.setLinkMask(linked);
}

inline void randomFrame(std::mt19937& rng, const sRect& src, bool perspective, TPointF out[4]) {
  std::uniform_real_distribution<Single> u(-1, 1);
  const Single cx = (src.x0 + src.x1) / 2.0f, cy = (src.y0 + src.y1) / 2.0f;
  const Single a = u(rng) * 3.1f, sx = 1.0f + 0.9f * u(rng), sy = 1.0f + 0.9f * u(rng);
  const Single sh = 0.3f * u(rng), dx = 8 * u(rng), dy = 8 * u(rng);
  const TPointF c[4] = {{static_cast<Single>(src.x0), static_cast<Single>(src.y0)},
                        {static_cast<Single>(src.x1), static_cast<Single>(src.y0)},
                        {static_cast<Single>(src.x1), static_cast<Single>(src.y1)},
                        {static_cast<Single>(src.x0), static_cast<Single>(src.y1)}};
  for (;;) {
    for (Integer k = 0; k < 4; ++k) {
      Single x = (c[k].x - cx) * sx, y = (c[k].y - cy) * sy;
      x += sh * y;
      TPointF p{cx + dx + x * std::cos(a) - y * std::sin(a),
                cy + dy + x * std::sin(a) + y * std::cos(a)};
      if (perspective) p = {p.x + 6 * u(rng), p.y + 6 * u(rng)};
      out[k] = p;
    }
    TStdTransformPoints q{};
    for (Integer k = 0; k < 4; ++k) q[k] = out[k];
    if (pointsAreConvex(q)) return;
  }
}

namespace detail {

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
  Integer u, v;
  bool bu, bv;
};
inline Pick pick(const TTransformInfo& t, Integer nx, Integer ny) {
  Pick p;
  p.u = std::min(std::max<Integer>(t.tiURipmapLevel, 0), nx - 1);
  p.v = std::min(std::max<Integer>(t.tiVRipmapLevel, 0), ny - 1);
  p.bu = t.tiURipmapLevel >= 0 && t.tiURipmapLevel < nx - 1 && t.tiURipmapInterpolate > 64;
  p.bv = t.tiVRipmapLevel >= 0 && t.tiVRipmapLevel < ny - 1 && t.tiVRipmapInterpolate > 64;
  return p;
}
inline TPoint at(TPoint c, TPoint f, Integer a, Integer b) {
  return {static_cast<Integer>((static_cast<Cardinal>(c.x) - static_cast<Cardinal>(f.x)) >> a),
          static_cast<Integer>((static_cast<Cardinal>(c.y) - static_cast<Cardinal>(f.y)) >> b)};
}

}  // namespace detail
using namespace detail;

inline void copyTransformImage(TSelectTransform& t, TMTC* dst, CLayerData* layer, const sBox& box0,
                               Integer sx, Integer sy) {
  sRect T = corners(t.ViewMarkerPoints());
  sRect b{box0.x, box0.y, box0.x + box0.w, box0.y + box0.h};
  b.x0 = std::max({b.x0, 0, T.x0 - sx});
  b.y0 = std::max({b.y0, 0, T.y0 - sy});
  b.x1 = std::min({b.x1, dst->Width(), T.x1 - sx});
  b.y1 = std::min({b.y1, dst->Height(), T.y1 - sy});
  sRect found;
  if (!layer->findRect(&found)) return;
  const TPoint o{layer->GetMipmapOriginX(0), layer->GetMipmapOriginY(0)};
  if (t.MappingType() == mmIntegration) {
    const Single l = static_cast<Single>(found.x0 - o.x), tp = static_cast<Single>(found.y0 - o.y);
    const Single r = static_cast<Single>(found.x1 - o.x), bt = static_cast<Single>(found.y1 - o.y);
    TMTC base(found.x1 - found.x0, found.y1 - found.y0);
    for (Integer y = found.y0; y < found.y1; ++y)
      for (Integer x = found.x0; x < found.x1; ++x)
        base.seekPixel(x - found.x0, y - found.y0)->setWord(layer->Image()->getColor(x, y));
    const auto& G = t.FAllCalcPosArray;
    const Integer gw = G.rect.x1 - G.rect.x0 + 1;
    auto corner = [&](Integer x, Integer y) {
      return G.data[std::size_t(y - G.rect.y0) * gw + (x - G.rect.x0)];
    };
    auto in = [&](TPointF p) { return l <= p.x && p.x < r && tp <= p.y && p.y < bt; };
    for (Integer y = b.y0; y < b.y1; ++y)
      for (Integer x = b.x0; x < b.x1; ++x) {
        const Integer px = x + sx, py = y + sy;
        if (px < G.rect.x0 || py < G.rect.y0 || px >= G.rect.x1 || py >= G.rect.y1) continue;
        const TPointF TL = corner(px, py), TR = corner(px + 1, py), BL = corner(px, py + 1),
                      BR = corner(px + 1, py + 1);
        if (std::isnan(TL.x) || std::isnan(BL.x) || std::isnan(TR.x) || std::isnan(BR.x)) continue;
        if (!in(TL) && !in(TR) && !in(BL) && !in(BR)) continue;
        Single x0 = std::fmin(std::fmin(TL.x, TR.x), std::fmin(BL.x, BR.x));
        Single x1 = std::fmax(std::fmax(TL.x, TR.x), std::fmax(BL.x, BR.x));
        Single y0 = std::fmin(std::fmin(TL.y, TR.y), std::fmin(BL.y, BR.y));
        Single y1 = std::fmax(std::fmax(TL.y, TR.y), std::fmax(BL.y, BR.y));
        const Single A0 = (x1 - x0) * (y1 - y0);
        x0 = std::fmax(x0, l), y0 = std::fmax(y0, tp), x1 = std::fmin(x1, r),
        y1 = std::fmin(y1, bt);
        if (!(x1 > x0 && y1 > y0)) continue;
        const Single A1 = (x1 - x0) * (y1 - y0);
        const TRect fb{static_cast<Integer>(std::floor((x0 - l) * 64)),
                       static_cast<Integer>(std::floor((y0 - tp) * 64)),
                       static_cast<Integer>(std::floor((x1 - l) * 64)),
                       static_cast<Integer>(std::floor((y1 - tp) * 64))};
        sBGRA c{0, 0, 0, 0};
        averageTMTCBox64(&c, &base, &fb);
        if (A0 > A1) c.a = static_cast<Byte>(roundHalfAway(static_cast<Single>(c.a) * A1 / A0));
        *dst->seekPixel(x, y) = c;
      }
    return;
  }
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
        sBGRA o2{0, 0, 0, 0};
        getColor4x4Ref(o2, *t.imageRipmap(a, bb), at(c, f64, a, bb));
        return o2;
      };
      sBGRA res = s(p.u, p.v);
      const Cardinal tU = rec->tiURipmapInterpolate, tV = rec->tiVRipmapInterpolate;
      if (p.bu && p.bv) {
        sBGRA r0, r1;
        mixColorWeighted(r0, s(p.u, p.v), s(p.u + 1, p.v), 255 - tU, tU);
        mixColorWeighted(r1, s(p.u, p.v + 1), s(p.u + 1, p.v + 1), 255 - tU, tU);
        mixColorWeighted(res, r0, r1, 255 - tV, tV);
      } else if (p.bu) {
        mixColorWeighted(res, s(p.u, p.v), s(p.u + 1, p.v), 255 - tU, tU);
      } else if (p.bv) {
        mixColorWeighted(res, s(p.u, p.v), s(p.u, p.v + 1), 255 - tV, tV);
      }
      *dst->seekPixel(x, y) = res;
    }
}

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
  if (!layer->LayerMask()->findRect(&found, def)) return;
  const TPoint o = layer->MaskViewPos();
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const TPoint f64{static_cast<Integer>(std::floor(F[mtTopLeft].x)) * 64,
                   static_cast<Integer>(std::floor(F[mtTopLeft].y)) * 64};
  const Integer nx = t.FXRipmapCount, ny = t.FYRipmapCount;
  auto mix = [](Byte p, Byte q, Cardinal w) {
    return static_cast<Byte>(((p * (255 - w) + q * w) * 32897u) >> 23);
  };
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
        getChannelValue4x4Ref(v, *t.maskRipmap(a, bb), at(c, f64, a, bb), def);
        return v;
      };
      const Cardinal tU = rec->tiURipmapInterpolate, tV = rec->tiVRipmapInterpolate;
      Byte res = s(p.u, p.v);
      if (p.bu && p.bv)
        res = mix(mix(s(p.u, p.v), s(p.u + 1, p.v), tU),
                  mix(s(p.u, p.v + 1), s(p.u + 1, p.v + 1), tU), tV);
      else if (p.bu)
        res = mix(s(p.u, p.v), s(p.u + 1, p.v), tU);
      else if (p.bv)
        res = mix(s(p.u, p.v), s(p.u, p.v + 1), tV);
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
  sRect content;
  if (!layer->findRect(&content)) return;
  const TPoint vp = layer->ViewPos();
  const Cardinal w0 = mul255(layer->Opacity(), 255);
  (void)w0;
  const CBlockVCH* mask = layer->HasLayerMask() ? layer->LayerMask() : nullptr;
  const bool enabled = mask != nullptr && layer->EnabledLayerMask();
  const TPoint mvp = layer->MaskViewPos();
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
      const TTransformInfo& rec = t.FTransformInfoArray.data[std::size_t(y) * t.FPaperSize.x + x];
      sBGRA c;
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
          if (t.TransformProcVersion() > 2)
            bilinearColorAlphaWeightedRef(o, *t.imageRipmap(a, b),
                                          at(rec.tiTransformCenter, f64, a, b));
          else
            bilinearColorPlainRef(o, *t.imageRipmap(a, b), at(rec.tiTransformCenter, f64, a, b));
          return o;
        };
        c = smp(p.u, p.v);
        const Cardinal tU = rec.tiURipmapInterpolate, tV = rec.tiVRipmapInterpolate;
        if (p.bu && p.bv) {
          sBGRA r0, r1;
          mixColorWeighted(r0, smp(p.u, p.v), smp(p.u + 1, p.v), 255 - tU, tU);
          mixColorWeighted(r1, smp(p.u, p.v + 1), smp(p.u + 1, p.v + 1), 255 - tU, tU);
          mixColorWeighted(c, r0, r1, 255 - tV, tV);
        } else if (p.bu) {
          mixColorWeighted(c, smp(p.u, p.v), smp(p.u + 1, p.v), 255 - tU, tU);
        } else if (p.bv) {
          mixColorWeighted(c, smp(p.u, p.v), smp(p.u, p.v + 1), 255 - tV, tV);
        }
      }
      Cardinal a = c.a;
      if (tone != nullptr) a = mul255(a, tone->getValue(x, y, L));
      if (enabled) {
        if (layer->LinkMask()) {
          if (!ripmap) a = mul255(a, maskAt(s.x, s.y));
        } else {
          a = mul255(a, maskAt(x << L, y << L));
        }
      }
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
  const CBlockVCH* mask = layer->LayerMask();
  const Byte def = layer->DefaultMaskValue();
  const TPoint mvp = layer->MaskViewPos(), vp = layer->ViewPos();
  sRect region;
  const bool has = mask->findRect(&region, def);
  const TStdTransformPoints F = t.FirstMarkerPoints();
  const TPoint f64{static_cast<Integer>(std::floor(F[mtTopLeft].x)) * 64,
                   static_cast<Integer>(std::floor(F[mtTopLeft].y)) * 64};
  auto mix = [](Byte p, Byte q, Cardinal w) {
    return static_cast<Byte>(((p * (255 - w) + q * w) * 32897u) >> 23);
  };
  for (Integer y = 0; y < dst->Height(); ++y)
    for (Integer x = 0; x < dst->Width(); ++x) {
      sBGRA c = sBGRA::fromWord(layer->Image()->getColor((x << L) + vp.x, (y << L) + vp.y));
      const TTransformInfo& rec = t.FTransformInfoArray.data[std::size_t(y) * t.FPaperSize.x + x];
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
            const Cardinal tU = rec.tiURipmapInterpolate, tV = rec.tiVRipmapInterpolate;
            m = s(p.u, p.v);
            if (p.bu && p.bv)
              m = mix(mix(s(p.u, p.v), s(p.u + 1, p.v), tU),
                      mix(s(p.u, p.v + 1), s(p.u + 1, p.v + 1), tU), tV);
            else if (p.bu)
              m = mix(s(p.u, p.v), s(p.u + 1, p.v), tU);
            else if (p.bv)
              m = mix(s(p.u, p.v), s(p.u, p.v + 1), tV);
          }
        }
      }
      c.a = static_cast<Byte>(mul255(c.a, m));
      *dst->seekPixel(x, y) = c;
    }
}

}  // namespace vg::plain
