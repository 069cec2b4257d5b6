// The floor kernels: for every row of the working rectangle the ray through its centre meets the
// ceiling (above the horizon) or the floor (below), and the texture is stepped along the row in
// 16.16 fixed point; distance mixes in the fog colour or fades the drawing out. The plain
// kernel calls the samplers and puts through pointers chosen as the table below says; the fast
// one instantiates the loop for each choice.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterHelpers.h"
#include "filters/floorFilters.h"

namespace vg {

namespace {

// Draws a ceiling and a floor in perspective into the destination rectangle of a layer. A kernel
// checks the record, sets up one camera for the rectangle, picks two samplers and a put from the
// flags, and walks the rows from the bottom up. The camera gives a row its surface, start point
// and texture step; then the sampler makes a pixel's colour and the put blends it into the layer.
// The camera is shared by the rows and must be advanced once per row, drawn or not. The plain and
// fast paths do the same arithmetic, so a change to one belongs in the other.
constexpr Cardinal kTransparentWhite = 0x00FFFFFFu;

// Samplers and row masks wrap coordinates with a bitwise and, which needs powers of two. 65536 is
// the largest side that fits 16.16 in 32 bits: 65536 * 65536 wraps to 0, and the mask one below it
// is 0xFFFFFFFF.
bool isPowerOfTwoSide(Integer v) { return v > 0 && v <= 65536 && (v & (v - 1)) == 0; }

// An enabled surface needs its image with power-of-two sides and the size it was made from.
bool floorSurfaceUsable(const TMTC* AImage, Word AW, Word AH) {
  // The original size must not be 0 because setupFloorCamera divides by it.
  return AImage != nullptr && isPowerOfTwoSide(AImage->Width()) &&
         isPowerOfTwoSide(AImage->Height()) && AW != 0 && AH != 0;
}

bool hasImage(const TMTC* AImage) {
  return AImage != nullptr && AImage->Width() > 0 && AImage->Height() > 0;
}

}  // namespace

// ---- Samplers ----

template <bool Premul>
Cardinal sampleTextureAt(const TMTC* img, Cardinal u, Cardinal v) {
  // The fraction is cut to 12 bits and its top bit added, so it spans 0 to 4096 instead of 4095:
  // 0xFFFF gives 4095 + 1 = 4096, 0x8000 gives 2049, and 0 stays 0.
  const Cardinal fu = ((u >> 4) & 0xFFFu) + ((u >> 15) & 1u);
  const Cardinal fv = ((v >> 4) & 0xFFFu) + ((v >> 15) & 1u);
  const Integer w = img->Width(), h = img->Height();
  // The right and lower neighbours wrap to the opposite edge, so the texture tiles. u and v must
  // come in masked, since x0 and y0 are used without a check.
  const Integer x0 = Integer(u >> 16), x1 = (x0 + 1) & (w - 1);
  const Integer y0 = Integer(v >> 16), y1 = (y0 + 1) & (h - 1);
  Cardinal sb = 0, sg = 0, sr = 0, total = 0, S = 0;
  const auto add = Premul ? &addAlphaWeightedSample2 : &addAlphaWeightedSample;
  // The four weights add up to 4096 * 4096 = 2^24, so the alpha total is at most 255 * 2^24 and
  // fits 32 bits even with the rounding term.
  S += add(sb, sg, sr, total, img, x0, y0, (4096 - fu) * (4096 - fv));
  S += add(sb, sg, sr, total, img, x1, y0, fu * (4096 - fv));
  S += add(sb, sg, sr, total, img, x0, y1, (4096 - fu) * fv);
  S += add(sb, sg, sr, total, img, x1, y1, fu * fv);
  // Without alpha in the neighbourhood there is no mean colour, and S would be a zero divisor
  // below.
  if (S == 0) return kTransparentWhite;
  sBGRA c;
  c.a = Byte(std::min<Cardinal>(255, (total + (1u << 23)) >> 24));
  if (Premul) {
    auto ch = [&](Cardinal s) {
      return Byte(std::min<double>(255, std::trunc(double(s) / double(total) * 255)));
    };
    c.b = ch(sb);
    c.g = ch(sg);
    c.r = ch(sr);
  } else {
    // Adding 2^23 rounds to nearest when S is 2^24 and weighs more when S is smaller, hence the
    // clamp: with S = 2^23 and a channel of 255 the quotient is 256 and becomes 255.
    c.b = Byte(std::min<Cardinal>(255, (sb + (1u << 23)) / S));
    c.g = Byte(std::min<Cardinal>(255, (sg + (1u << 23)) / S));
    c.r = Byte(std::min<Cardinal>(255, (sr + (1u << 23)) / S));
  }
  return c.word();
}

// The fog arguments go unused; they keep the signature equal to that of the fogged samplers, so
// one pointer type serves both.
Cardinal sampleTextureSat(const TMTC* img, Cardinal u, Cardinal v, Cardinal, Cardinal) {
  return sampleTextureAt<false>(img, u, v);
}

Cardinal sampleTexturePremul(const TMTC* img, Cardinal u, Cardinal v, Cardinal, Cardinal) {
  return sampleTextureAt<true>(img, u, v);
}

namespace {
// Blends on a copy, so the caller's texel colour is not changed.
Cardinal fogOver(Cardinal ACol, Cardinal AFog, Cardinal AWeight) {
  sBGRA c = sBGRA::fromWord(ACol);
  blendPixelAlphaOver(&c, AFog, AWeight);
  return c.word();
}
}  // namespace

Cardinal floorTexFogSat(const TMTC* img, Cardinal u, Cardinal v, Cardinal fog, Cardinal f) {
  return fogOver(sampleTextureAt<false>(img, u, v), fog, f);
}

Cardinal floorTexFogPremul(const TMTC* img, Cardinal u, Cardinal v, Cardinal fog, Cardinal f) {
  return fogOver(sampleTextureAt<true>(img, u, v), fog, f);
}

Cardinal floorFogOnly(const TMTC*, Cardinal, Cardinal, Cardinal fog, Cardinal f) {
  return fogOver(kTransparentWhite, fog, f);
}

Cardinal floorClear(const TMTC*, Cardinal, Cardinal, Cardinal, Cardinal) {
  return kTransparentWhite;
}

// ---- Puts ----

void floorPutReplace(psBGRA dst, Cardinal col, Cardinal w) {
  // The reset comes first so that nothing of the old picture enters the blend.
  dst->setWord(kTransparentWhite);
  blendPixelAlphaOver(dst, col, w);
}

// The colour is laid over transparent white by its own alpha, and the distance weight w enters in
// the second blend. The pixel is not reset here, unlike in floorPutClear.
void floorPutClearLocked(psBGRA dst, Cardinal col, Cardinal w) {
  const Cardinal c = fogOver(kTransparentWhite, col, col >> 24);
  blendPixelBySourceAlpha(dst, c, w);
}

// w is folded into the alpha of a local pixel, and that alpha then serves as the weight over the
// layer, so the old picture stays underneath.
void floorPutClearOver(psBGRA dst, Cardinal col, Cardinal w) {
  sBGRA c = sBGRA::fromWord(kTransparentWhite);
  blendPixelLerpAlpha(&c, col, w);
  blendPixelAlphaOver(dst, c.word(), c.a);
}

void floorPutClear(psBGRA dst, Cardinal col, Cardinal w) {
  dst->setWord(kTransparentWhite);
  const Cardinal c = fogOver(kTransparentWhite, col, col >> 24);
  blendPixelLerpAlpha(dst, c, w);
}

// A locked layer takes precedence over useOrgPic in both branches. AOld matters just for the
// fogged branch; with clear set no fog is mixed into the texel, and distance acts through the put
// weight. floorFastFar and floorFastPut compare these pointers, so a new choice has to be added
// there too.
SFloorProcs floorProcs(const SFltFloorParam& r, bool ALocked, bool AOld) {
  SFloorProcs s;
  if (r.clear == 0) {
    s.nearSampler = AOld ? &floorTexFogSat : &floorTexFogPremul;
    s.farSampler = r.drawfar != 0 ? s.nearSampler : &floorFogOnly;
    s.put = ALocked            ? &blendPixelBySourceAlpha
            : r.useOrgPic != 0 ? &blendPixelAlphaOver
                               : &floorPutReplace;
  } else {
    s.nearSampler = &sampleTextureSat;
    s.farSampler = r.drawfar != 0 ? s.nearSampler : &floorClear;
    s.put = ALocked ? &floorPutClearLocked : r.useOrgPic != 0 ? &floorPutClearOver : &floorPutClear;
  }
  return s;
}

// ---- The camera ----

bool readFloorRecord(const SFltFloor& ARecord) {
  const SFltFloorParam& r = ARecord.sfloor;
  const TMTC* t0 = ARecord.stex[0].tc;
  const TMTC* t1 = ARecord.stex[1].tc;
  // One image is enough here; the two tests below look at the surfaces that are switched on.
  if (!hasImage(t0) && !hasImage(t1)) return false;
  if ((r.texEnbFlag & 1) != 0 && !floorSurfaceUsable(t0, r.tex0w, r.tex0h)) return false;
  if ((r.texEnbFlag & 2) != 0 && !floorSurfaceUsable(t1, r.tex1w, r.tex1h)) return false;
  // A NaN or an infinity in these would spread into the heights and rays of the whole picture.
  return std::isfinite(r.y) && std::isfinite(r.head) && std::isfinite(r.pitch);
}

// M fixes the perspective: its centre is the view centre and its larger side counts as 100 units.
// D just selects which pixels the ray starts from.
void setupFloorCamera(SFloorCamera& c, const SFltFloor& ARecord, const sRect& M, const sRect& D) {
  const SFltFloorParam& r = ARecord.sfloor;
  const Integer Mw = M.x1 - M.x0, Mh = M.y1 - M.y0;
  const double cx = (double(M.x0) + M.x1) / 2, cy = (double(M.y0) + M.y1) / 2;
  const double g = double(std::max(Mw, Mh)) / 100;
  const Integer q = (Mw + Mh) / 4;
  // Heights of the planes relative to the eye, up being positive. With y = 50, skyheight = 100 and
  // a larger side of 800, g is 8, the floor lies at -400 and the ceiling at 400.
  c.floorH = floatToFixSat(Single(double(Single(r.y - Single(r.skyheight))) * g));
  c.ceilH = floatToFixSat(Single(double(r.y) * g));
  // For 800 by 600, q is 350: maxfar 0 gives a far distance of 350 and maxfar 100 gives 350 * 199
  // + 350 = 70000.
  const double L = double(Cardinal(q) * 199u) * std::pow(double(r.maxfar) / 100, 1.5) + q;
  c.far = std::trunc(L);
  c.farScale = 65536 / c.far;
  c.fog = r.farcol.word() & 0x00FFFFFFu;
  // alpha * 2.55 in double, truncated: opacity 100 gives 254 + 255 (2.55 is a little below
  // itself in binary), so the farthest fog takes weight 254, as recorded floors were drawn.
  c.fogBase = std::int64_t(std::trunc(double(r.alpha) * 2.55)) + 255;
  c.drawfar = r.drawfar != 0;
  c.clear = r.clear != 0;
  c.enabled = r.texEnbFlag;
  const double head = double(-r.head), pitch = double(-r.pitch);
  c.sH = std::sin(head);
  c.cH = std::cos(head);
  const double sP = std::sin(pitch), cP = std::cos(pitch);
  const double dist = g * double(r.eye2scr);
  // Centre of the bottom left pixel of D relative to the view centre, with up as positive. The row
  // loops must therefore start at D.y1 - 1.
  const double X0 = D.x0 - cx + 0.5, Yb = cy - D.y1 + 0.5;
  // Pitch turns the height Yb and the screen distance into a forward part W and a vertical part K;
  // the heading then turns X0 and W within the ground plane.
  const double W = Yb * sP + dist * cP;
  c.rayX = floatToFixSat(Single(c.cH * X0 - c.sH * W));
  c.rayZ = floatToFixSat(Single(c.sH * X0 + c.cH * W));
  c.K = floatToFixSat(Single(cP * Yb - dist * sP));
  // Change of the ray when Yb grows by 1: W grows by sP and K by cP. W enters rayX with a minus
  // sign, which is why floorNextRow subtracts rowX.
  c.rowX = floatToFixSat(Single(c.sH * sP));
  c.rowZ = floatToFixSat(Single(c.cH * sP));
  c.rowK = floatToFixSat(Single(cP));
  // At 2.56 texels a unit, x = 50 gives 128 - 0.5 = 127.5 texels. A negative offset wraps as
  // unsigned and still lands on the right texel once masked to a power-of-two side.
  c.offU = Cardinal(floatToFixSat(Single(double(r.x) * 2.56 - 0.5)));
  c.offV = Cardinal(floatToFixSat(Single(double(r.z) * 2.56 - 0.5)));
  c.tex[0] = ARecord.stex[0].tc;
  c.tex[1] = ARecord.stex[1].tc;
  // A surface that is switched off keeps scale 0, and its image, which may be null, is not read.
  c.su[0] = c.sv[0] = c.su[1] = c.sv[1] = 0;
  if ((r.texEnbFlag & 1) != 0) {
    // Texels per original pixel: an image 256 wide made from 512 pixels gives 0.5.
    c.su[0] = double(c.tex[0]->Width()) / r.tex0w;
    c.sv[0] = double(c.tex[0]->Height()) / r.tex0h;
  }
  if ((r.texEnbFlag & 2) != 0) {
    c.su[1] = double(c.tex[1]->Width()) / r.tex1w;
    // The minus sign makes v run along z in the opposite direction to the ceiling.
    c.sv[1] = -double(c.tex[1]->Height()) / r.tex1h;
  }
}

// Works out surface, distance and texture walk for the current row. The caller must have ruled out
// K = 0. On false just the surface field is set: that surface is switched off, or the eye lies in
// its plane.
bool floorRowSpan(SFloorRow& ARow, const SFloorCamera& c) {
  const bool ceiling = c.K > 0;
  const Integer s = ceiling ? 0 : 1;
  ARow.surface = s;
  // Both values are 16.16, so their ratio is a plain factor that stretches the ray until it meets
  // the plane. For an eye between the planes it is positive, as floor height and K are then both
  // negative.
  const double t = double(ceiling ? c.ceilH : c.floorH) / double(c.K);
  if (t == 0 || (c.enabled & (1 << s)) == 0) return false;
  const TMTC* img = c.tex[s];
  const double tw = img->Width(), th = img->Height();
  const double P = t * c.rayX / 65536, Q = t * c.rayZ / 65536;
  // The rays start at D.x0, so this is the distance of the leftmost pixel, and it serves for the
  // whole row.
  const double R = std::sqrt(P * P + Q * Q);
  // On a near row this does not exceed 65536, so its product with a weight of 255 fits 32 bits.
  ARow.distFrac = Cardinal(truncToInt(R * c.farScale));
  ARow.isNear = c.far > R;
  // For a side of 256 this is 0x00FFFFFF: 8 bits of texel and 16 of fraction.
  ARow.mask = Cardinal(img->Width()) * 65536u - 1;
  ARow.vmask = Cardinal(img->Height()) * 65536u - 1;
  // A pixel to the right moves the hit point by t * cH in x and t * sH in z. Reducing by the side
  // before conversion keeps the long steps near the horizon in range; a step of -1 on 256 texels
  // becomes 255, which is the same place after masking.
  ARow.du = Cardinal(floatToFixSat(Single(fmodPositive(t * c.cH * c.su[s], tw))));
  ARow.dv = Cardinal(floatToFixSat(Single(fmodPositive(t * c.sH * c.sv[s], th))));
  ARow.u = (Cardinal(floatToFixSat(Single(fmodPositive(P * c.su[s], tw)))) + c.offU) & ARow.mask;
  ARow.v = (Cardinal(floatToFixSat(Single(fmodPositive(Q * c.sv[s], th)))) + c.offV) & ARow.vmask;
  return true;
}

// Moves the ray up one row; skipping it for an undrawn row would shift the rows above.
void floorNextRow(SFloorCamera& c) {
  c.rayX = wrapSub(c.rayX, c.rowX);
  c.rayZ = wrapAdd(c.rayZ, c.rowZ);
  c.K = wrapAdd(c.K, c.rowK);
}

// With opacity 50 the base is 127 + 255 = 382: fog up to 127 leaves the full 255, and fog 255
// leaves 127.
Cardinal floorPutWeight(std::int64_t AFogBase, Cardinal AFog) {
  return Cardinal(std::clamp<std::int64_t>(AFogBase - AFog, 0, 255));
}

// For a level ray, which meets neither plane: the mean of the two far colours. A surface that is
// switched off counts as 0, so a lone surface gives half its channel values.
Cardinal floorHorizonColor(const SFloorCamera& c, fptrFloorSampler AFar, Cardinal AWeight) {
  sBGRA a = sBGRA::fromWord(0), b = sBGRA::fromWord(0);
  for (Integer s = 0; s < 2; ++s)
    if ((c.enabled & (1 << s)) != 0) {
      const TMTC* img = c.tex[s];
      // In 16.16 these coordinates are side / 256 texels, so texel 1 for a side of 256.
      const Cardinal col =
          AFar(img, Cardinal(img->Width()) * 256u, Cardinal(img->Height()) * 256u, c.fog, AWeight);
      (s == 0 ? a : b).setWord(col);
    }
  const sBGRA m{Byte((a.b + b.b) >> 1), Byte((a.g + b.g) >> 1), Byte((a.r + b.r) >> 1),
                Byte((a.a + b.a) >> 1)};
  return m.word();
}

// ---- The kernels ----

namespace {

// The length and null tests must precede the cast, since readFloorRecord reads the record at once.
bool floorCall(const sFlt4Params* p, const void* obj, Integer len) {
  return isValidFlt4Params(p) && len == kFltLenFloor && obj != nullptr &&
         readFloorRecord(*static_cast<const SFltFloor*>(obj));
}

// The plain loop: every sampler and put through its pointer, one pixel at a time.
bool floorPlain(sFlt4Params* p, const void* obj, Integer len, bool AOld) {
  if (!floorCall(p, obj, len)) return false;
  const auto& rec = *static_cast<const SFltFloor*>(obj);
  const sRect &M = p->maskRect, &D = p->dstRect;
  SFloorCamera c;
  setupFloorCamera(c, rec, M, D);
  const SFloorProcs procs = floorProcs(rec.sfloor, p->layerPrt, AOld);
  for (Integer y = D.y1 - 1; y >= D.y0; --y) {
    // A level ray has to be caught before floorRowSpan, which divides by K.
    if (c.K == 0) {
      for (Integer x = D.x0; x < D.x1; ++x) {
        const Cardinal w = effectWeight(p, x, y);
        if (w == 0) continue;
        // A weight of 0 does not skip the put: floorPutReplace and floorPutClear still reset the
        // pixel to transparent white.
        const Cardinal pw = c.drawfar ? floorPutWeight(c.fogBase, w) : 0;
        procs.put(p->layerTC->seekPixelNC(x, y), floorHorizonColor(c, procs.farSampler, w), pw);
      }
    } else {
      SFloorRow row;
      if (!floorRowSpan(row, c)) {
        // Nothing is hit in this row. With clear set the put still runs at weight 0; otherwise the
        // row keeps its pixels.
        if (c.clear)
          for (Integer x = D.x0; x < D.x1; ++x)
            if (effectWeight(p, x, y) != 0) procs.put(p->layerTC->seekPixelNC(x, y), c.fog, 0);
      } else {
        const TMTC* img = c.tex[row.surface];
        const fptrFloorSampler sampler = row.isNear ? procs.nearSampler : procs.farSampler;
        for (Integer x = D.x0; x < D.x1; ++x) {
          const Cardinal w = effectWeight(p, x, y);
          if (w != 0) {
            Cardinal f, pw;
            if (row.isNear) {
              // Halfway to the far distance a fully selected pixel gets 32768 * 255 >> 16 = 127.
              f = std::min<Cardinal>(255, (row.distFrac * w) >> 16);
              pw = floorPutWeight(c.fogBase, f);
            } else {
              // From the far distance on, the selection weight itself is the fog weight, so a
              // fully selected pixel gets 255.
              f = w;
              pw = c.drawfar ? floorPutWeight(c.fogBase, w) : 0;
            }
            procs.put(p->layerTC->seekPixelNC(x, y), sampler(img, row.u, row.v, c.fog, f), pw);
          }
          // The step is taken for unselected pixels too, or the texture would slip sideways after
          // a gap in the selection.
          row.u = (row.u + row.du) & row.mask;
          row.v = (row.v + row.dv) & row.vmask;
        }
      }
    }
    floorNextRow(c);
  }
  return true;
}

}  // namespace

// The last argument picks the fogged sampler: false for texel colours scaled by alpha, true for
// unscaled ones.
bool kernelFloorPlain(sFlt4Params* p, const void* obj, Integer len) {
  return floorPlain(p, obj, len, false);
}
bool kernelFloorOldPlain(sFlt4Params* p, const void* obj, Integer len) {
  return floorPlain(p, obj, len, true);
}

// ---- The fast kernel: the loop instantiated for each choice of samplers and put ----

namespace {

// One tap of the bilinear sample, as addAlphaWeightedSample(2) adds it.
template <bool Premul>
inline Cardinal floorTap(Cardinal& sb, Cardinal& sg, Cardinal& sr, Cardinal& total, const sBGRA& p,
                         Cardinal w) {
  // A transparent texel adds neither colour nor weight, so its hidden colour cannot tint the edge
  // of a shape.
  if (p.a == 0) return 0;
  const Cardinal w2 = Cardinal(p.a) * w;
  total += w2;
  // Approximates w2 / 255 by shifts. Full alpha at full weight gives 0xFF0000 + 0xFF00 + 0xFF =
  // 0xFFFFFF, which the next line lifts to 2^24; a channel sum then peaks at 255 * 2^24 and fits
  // 32 bits.
  Cardinal k = (w2 >> 8) + (w2 >> 16) + (w2 >> 24);
  k += k >> 23;
  if (Premul) {
    const double f = double(p.a) / 255.0 * double(k);
    sb += Cardinal(std::trunc(double(p.b) * f));
    sg += Cardinal(std::trunc(double(p.g) * f));
    sr += Cardinal(std::trunc(double(p.r) * f));
  } else {
    sb += p.b * k;
    sg += p.g * k;
    sr += p.r * k;
  }
  return k;
}

// Must stay equal in result to sampleTextureAt, which the plain kernel and the horizon row use.
template <bool Premul>
inline Cardinal floorSample(const TMTC* img, Cardinal u, Cardinal v) {
  const Cardinal fu = ((u >> 4) & 0xFFFu) + ((u >> 15) & 1u);
  const Cardinal fv = ((v >> 4) & 0xFFFu) + ((v >> 15) & 1u);
  const Integer x0 = Integer(u >> 16), x1 = (x0 + 1) & (img->Width() - 1);
  const Integer y0 = Integer(v >> 16), y1 = (y0 + 1) & (img->Height() - 1);
  // Texels are indexed from the start of their row, because the wrapped x1 can lie to the left of
  // x0.
  const sBGRA* r0 = img->seekPixel(0, y0);
  const sBGRA* r1 = img->seekPixel(0, y1);
  Cardinal sb = 0, sg = 0, sr = 0, total = 0, S = 0;
  S += floorTap<Premul>(sb, sg, sr, total, r0[x0], (4096 - fu) * (4096 - fv));
  S += floorTap<Premul>(sb, sg, sr, total, r0[x1], fu * (4096 - fv));
  S += floorTap<Premul>(sb, sg, sr, total, r1[x0], (4096 - fu) * fv);
  S += floorTap<Premul>(sb, sg, sr, total, r1[x1], fu * fv);
  if (S == 0) return kTransparentWhite;
  sBGRA c;
  c.a = Byte(std::min<Cardinal>(255, (total + (1u << 23)) >> 24));
  if (Premul) {
    // Dividing by the alpha total leaves a channel scaled by its alpha: where the taps share
    // channel 200 and alpha 128, the result is 200 * 128 / 255, truncated to 100.
    const double t = double(total);
    c.b = Byte(std::min<double>(255, std::trunc(double(sb) / t * 255)));
    c.g = Byte(std::min<double>(255, std::trunc(double(sg) / t * 255)));
    c.r = Byte(std::min<double>(255, std::trunc(double(sr) / t * 255)));
  } else {
    c.b = Byte(std::min<Cardinal>(255, (sb + (1u << 23)) / S));
    c.g = Byte(std::min<Cardinal>(255, (sg + (1u << 23)) / S));
    c.r = Byte(std::min<Cardinal>(255, (sr + (1u << 23)) / S));
  }
  return c.word();
}

// The samplers are types here, so the row loop knows its function at compile time and makes no
// call through a pointer.
struct SFloorSat {
  static Cardinal at(const TMTC* i, Cardinal u, Cardinal v, Cardinal, Cardinal) {
    return floorSample<false>(i, u, v);
  }
};
struct SFloorFogSat {
  static Cardinal at(const TMTC* i, Cardinal u, Cardinal v, Cardinal fog, Cardinal f) {
    return fogOver(floorSample<false>(i, u, v), fog, f);
  }
};
struct SFloorFogPremul {
  static Cardinal at(const TMTC* i, Cardinal u, Cardinal v, Cardinal fog, Cardinal f) {
    return fogOver(floorSample<true>(i, u, v), fog, f);
  }
};
struct SFloorFogOnly {
  static Cardinal at(const TMTC*, Cardinal, Cardinal, Cardinal fog, Cardinal f) {
    return fogOver(kTransparentWhite, fog, f);
  }
};
struct SFloorClear {
  static Cardinal at(const TMTC*, Cardinal, Cardinal, Cardinal, Cardinal) {
    return kTransparentWhite;
  }
};

template <void (*Fn)(psBGRA, Cardinal, Cardinal)>
struct SFloorPut {
  static void put(psBGRA d, Cardinal c, Cardinal w) { Fn(d, c, w); }
};

// Near, Far and Put must name the same choices as procs, since the horizon row goes through
// procs.farSampler and the other rows through the types.
template <class Near, class Far, class Put>
void floorFastRows(sFlt4Params* p, SFloorCamera& c, const SFloorProcs& procs) {
  const sRect& D = p->dstRect;
  // Without a selection every weight is 255.
  const bool whole = p->fnEffectMask == &effectMaskNone;
  for (Integer y = D.y1 - 1; y >= D.y0; --y) {
    SFloorRow row;
    if (c.K == 0) {
      for (Integer x = D.x0; x < D.x1; ++x) {
        const Cardinal w = whole ? 255 : effectWeight(p, x, y);
        if (w == 0) continue;
        const Cardinal pw = c.drawfar ? floorPutWeight(c.fogBase, w) : 0;
        Put::put(p->layerTC->seekPixelNC(x, y), floorHorizonColor(c, procs.farSampler, w), pw);
      }
    } else if (!floorRowSpan(row, c)) {
      if (c.clear)
        for (Integer x = D.x0; x < D.x1; ++x)
          if (whole || effectWeight(p, x, y) != 0)
            Put::put(p->layerTC->seekPixelNC(x, y), c.fog, 0);
    } else {
      const TMTC* img = c.tex[row.surface];
      Cardinal u = row.u, v = row.v;
      const Cardinal du = row.du, dv = row.dv, mu = row.mask, mv = row.vmask;
      // Near or far holds for the whole row, so the test stays outside the pixel loops.
      if (row.isNear) {
        for (Integer x = D.x0; x < D.x1; ++x) {
          const Cardinal w = whole ? 255 : effectWeight(p, x, y);
          if (w != 0) {
            const Cardinal f = std::min<Cardinal>(255, (row.distFrac * w) >> 16);
            Put::put(p->layerTC->seekPixelNC(x, y), Near::at(img, u, v, c.fog, f),
                     floorPutWeight(c.fogBase, f));
          }
          u = (u + du) & mu;
          v = (v + dv) & mv;
        }
      } else {
        for (Integer x = D.x0; x < D.x1; ++x) {
          const Cardinal w = whole ? 255 : effectWeight(p, x, y);
          if (w != 0) {
            const Cardinal pw = c.drawfar ? floorPutWeight(c.fogBase, w) : 0;
            Put::put(p->layerTC->seekPixelNC(x, y), Far::at(img, u, v, c.fog, w), pw);
          }
          u = (u + du) & mu;
          v = (v + dv) & mv;
        }
      }
    }
    floorNextRow(c);
  }
}

template <class Near, class Far>
void floorFastPut(sFlt4Params* p, SFloorCamera& c, const SFloorProcs& procs) {
  // The last branch takes what is left, floorPutClear. A put added to floorProcs without a branch
  // here would be drawn as that one.
  if (procs.put == &blendPixelBySourceAlpha)
    floorFastRows<Near, Far, SFloorPut<&blendPixelBySourceAlpha>>(p, c, procs);
  else if (procs.put == &blendPixelAlphaOver)
    floorFastRows<Near, Far, SFloorPut<&blendPixelAlphaOver>>(p, c, procs);
  else if (procs.put == &floorPutReplace)
    floorFastRows<Near, Far, SFloorPut<&floorPutReplace>>(p, c, procs);
  else if (procs.put == &floorPutClearLocked)
    floorFastRows<Near, Far, SFloorPut<&floorPutClearLocked>>(p, c, procs);
  else if (procs.put == &floorPutClearOver)
    floorFastRows<Near, Far, SFloorPut<&floorPutClearOver>>(p, c, procs);
  else
    floorFastRows<Near, Far, SFloorPut<&floorPutClear>>(p, c, procs);
}

template <class Near>
void floorFastFar(sFlt4Params* p, SFloorCamera& c, const SFloorProcs& procs) {
  // The two are equal when drawfar is set, and far rows then keep their texture. The last branch
  // is for floorClear.
  if (procs.farSampler == procs.nearSampler)
    floorFastPut<Near, Near>(p, c, procs);
  else if (procs.farSampler == &floorFogOnly)
    floorFastPut<Near, SFloorFogOnly>(p, c, procs);
  else
    floorFastPut<Near, SFloorClear>(p, c, procs);
}

bool floorFast(sFlt4Params* p, const void* obj, Integer len, bool AOld) {
  if (!floorCall(p, obj, len)) return false;
  const auto& rec = *static_cast<const SFltFloor*>(obj);
  SFloorCamera c;
  setupFloorCamera(c, rec, p->maskRect, p->dstRect);
  const SFloorProcs procs = floorProcs(rec.sfloor, p->layerPrt, AOld);
  // The last branch is for sampleTextureSat, which floorProcs picks when clear is set.
  if (procs.nearSampler == &floorTexFogPremul)
    floorFastFar<SFloorFogPremul>(p, c, procs);
  else if (procs.nearSampler == &floorTexFogSat)
    floorFastFar<SFloorFogSat>(p, c, procs);
  else
    floorFastFar<SFloorSat>(p, c, procs);
  return true;
}

}  // namespace

bool kernelFloor(sFlt4Params* p, const void* obj, Integer len) {
  return floorFast(p, obj, len, false);
}
bool kernelFloorOld(sFlt4Params* p, const void* obj, Integer len) {
  return floorFast(p, obj, len, true);
}

bool eventFilterFloor(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                      const SFltFloor& ARecord) {
  return runFilterEntry(filterRow(fiFloor), &kernelFloor, APaper, AFlow, ALayerIndex, APush,
                        &ARecord);
}

// Differs from eventFilterFloor in the kernel alone; both use the same filter row.
bool eventFilterFloorOld(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                         const SFltFloor& ARecord) {
  return runFilterEntry(filterRow(fiFloor), &kernelFloorOld, APaper, AFlow, ALayerIndex, APush,
                        &ARecord);
}

}  // namespace vg
