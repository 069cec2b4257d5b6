// Sub-pixel box averages. Every Single addition and product below is in the order the stored
// results depend on; do not regroup them.
#include "core/boxAverage.h"

#include <cmath>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/colorConv.h"
#include "core/exUtils.h"

namespace vg {

namespace {

// Geometry of a 1/64 box: first and last whole-pixel borders, partial weights, whole counts.
struct Box64 {
  Integer px = 0, py = 0;  // start pixel
  Single lx = 0, ly = 0, tx = 0, ty = 0;
  Integer nx = 0, ny = 0;  // -1 when both ends lie inside one pixel column (row)

  // Coordinates are in 1/64 pixel. x0 = 100 and x1 = 300 give cx = 128 and fx = 256, so pixel 1 is
  // covered by lx = 28/64, pixels 2 and 3 wholly (nx = 2) and pixel 4 by tx = 44/64; together
  // 3.125 = 200/64. Coordinates must not be negative, as the unsigned casts would turn them into
  // huge positions.
  explicit Box64(const TRect& r, bool doubleWeights = false) {
    const Cardinal x0 = static_cast<Cardinal>(r.x0), y0 = static_cast<Cardinal>(r.y0);
    const Cardinal x1 = static_cast<Cardinal>(r.x1), y1 = static_cast<Cardinal>(r.y1);
    const Cardinal cx = (x0 + 63) & ~63u, cy = (y0 + 63) & ~63u;
    const Cardinal fx = x1 & ~63u, fy = y1 & ~63u;
    lx = weight(cx - x0, doubleWeights);
    ly = weight(cy - y0, doubleWeights);
    tx = weight(x1 - fx, doubleWeights);
    ty = weight(y1 - fy, doubleWeights);
    // Both ends strictly inside one pixel put cx above fx: 70 to 100 gives cx = 128, fx = 64 and
    // nx = -1. An end on a border gives 0 instead, and the one pixel is then counted by lx or tx
    // alone.
    nx = static_cast<Integer>(fx >> 6) - static_cast<Integer>(cx >> 6);
    ny = static_cast<Integer>(fy >> 6) - static_cast<Integer>(cy >> 6);
    px = static_cast<Integer>(x0 >> 6);
    py = static_cast<Integer>(y0 >> 6);
  }
  // Exact either way; the channel form computes it in double.
  static Single weight(Cardinal d, bool inDouble) {
    return inDouble ? static_cast<Single>(static_cast<double>(d) / 64.0)
                    : static_cast<Single>(d) / 64.0f;
  }
  // lx + nx + tx, evaluated as ((lx + (nx - 1)) + tx) + 1.
  Single spanX() const { return ((lx + static_cast<Single>(nx - 1)) + tx) + 1.0f; }
  Single spanY() const { return ((ly + static_cast<Single>(ny - 1)) + ty) + 1.0f; }
};

// The four lanes of one pixel: (B*A, G*A, R*A, A), integer products converted to Single.
sAverageLanes premul(const sBGRA& p, Cardinal a) {
  // Weighting colour by alpha keeps the hidden colour of transparent pixels out of the average.
  // The products are at most 255 * 255 = 65025, which Single holds exactly.
  return {static_cast<Single>(p.b * a), static_cast<Single>(p.g * a), static_cast<Single>(p.r * a),
          static_cast<Single>(a)};
}

void addLanes(sAverageLanes& acc, const sAverageLanes& v) {
  acc.b += v.b;
  acc.g += v.g;
  acc.r += v.r;
  acc.a += v.a;
}
void addLanes(sAverageLanes& acc, const sAverageLanes& v, Single w) {
  acc.b += v.b * w;
  acc.g += v.g * w;
  acc.r += v.r * w;
  acc.a += v.a * w;
}

// Pixel accumulation of the plain colour forms.
struct PlainPixels {
  const sBGRA* p;
  Integer skip;
  sAverageLanes at(Integer dx, Integer dy) const {
    const sBGRA& q = p[std::ptrdiff_t(dy) * skip + dx];
    return premul(q, q.a);
  }
};

// Pixel accumulation limited by a coverage channel.
struct MaskedPixels {
  const sBGRA* p;
  Integer skip;
  const Byte* m;
  Integer mskip;
  sAverageLanes at(Integer dx, Integer dy) const {
    const sBGRA& q = p[std::ptrdiff_t(dy) * skip + dx];
    // The mask scales alpha alone; since premul weights colour with that alpha, a pixel masked to
    // 0 adds nothing to the lanes, while its area still enters W.
    return premul(q, mul255(q.a, m[std::ptrdiff_t(dy) * mskip + dx]));
  }
};

// The column, row and general walks shared by the colour forms. Each added weight also goes
// into W in the order of the additions (the masked form's total weight).
template <class Pixels>
void walkBox(const Box64& g, const Pixels& px, sAverageLanes& acc, Single& W) {
  auto whole = [&](Integer dx, Integer dy) {
    addLanes(acc, px.at(dx, dy));
    W += 1.0f;
  };
  auto part = [&](Integer dx, Integer dy, Single w) {
    addLanes(acc, px.at(dx, dy), w);
    W += w;
  };
  if (g.nx < 0) {  // one column; the horizontal coverage is the same for every pixel
    Integer y = 0;
    if (g.ly > 0) part(0, y++, g.ly);
    for (Integer i = 0; i < g.ny; ++i) whole(0, y++);
    if (g.ty > 0) part(0, y, g.ty);
    return;
  }
  // One row span with a vertical weight (wy < 0: whole pixels in a whole row).
  auto span = [&](Integer y, Single wy) {
    Integer x = 0;
    if (g.lx > 0) part(x++, y, wy < 0 ? g.lx : g.lx * wy);
    for (Integer i = 0; i < g.nx; ++i, ++x) wy < 0 ? whole(x, y) : part(x, y, wy);
    // The guard also keeps the walk from reading one pixel past a box that ends on a border, such
    // as one at the right edge of the image.
    if (g.tx > 0) part(x, y, wy < 0 ? g.tx : g.tx * wy);
  };
  if (g.ny < 0) {
    span(0, -1.0f);
    return;
  }
  Integer y = 0;
  if (g.ly > 0) span(y++, g.ly);
  for (Integer i = 0; i < g.ny; ++i) span(y++, -1.0f);
  if (g.ty > 0) span(y, g.ty);
}

Byte roundByte(Single v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 255.0f) return 255;
  return static_cast<Byte>(std::nearbyint(v));
}

}  // namespace

// Colour is divided by the summed alpha, alpha by the covered area W. Two whole pixels, one opaque
// with b = 100 and one transparent, give b = 25500 / 255 = 100 and a = 255 / 2 = 127.5, stored as
// 128. With no alpha at all dst keeps its value.
void storePremulAverage(psBGRA dst, const sAverageLanes& acc, Single W) {
  if (acc.a == 0.0f) return;
  const sBGRA out{roundByte(acc.b / acc.a), roundByte(acc.g / acc.a), roundByte(acc.r / acc.a),
                  roundByte(acc.a / W)};
  *dst = out;
}

void averageTMTCBox64(psBGRA dst, const TMTC* src, const TRect* r) {
  const Box64 g(*r);
  const sBGRA* p = src->seekPixel(g.px, g.py);
  if (g.nx < 0 && g.ny < 0) {
    *dst = *p;
    return;
  }
  sAverageLanes acc;
  // The running sum is dropped here; W comes from the box geometry below, and for one column or
  // row it holds only the other direction, as walkBox leaves the constant coverage out.
  Single unused = 0;
  walkBox(g, PlainPixels{p, src->getSkipLineSize()}, acc, unused);
  Single W;
  if (g.nx < 0)
    W = g.spanY();
  else if (g.ny < 0)
    W = g.spanX();
  else
    W = g.spanX() * g.spanY();
  if (acc.a > 0) storePremulAverage(dst, acc, W);
}

// p already points at the start pixel and only the x range of r counts. That range must touch or
// cross a pixel border: with nx = -1 the lead and trail parts would be taken from two pixels
// instead of one.
void averageRow64(psBGRA dst, const sBGRA* p, const TRect* r) {
  const Box64 g(*r);
  sAverageLanes acc;
  Integer x = 0;
  if (g.lx > 0) addLanes(acc, premul(p[x], p[x].a), g.lx), ++x;
  for (Integer i = 0; i < g.nx; ++i, ++x) addLanes(acc, premul(p[x], p[x].a));
  if (g.tx > 0) addLanes(acc, premul(p[x], p[x].a), g.tx);
  storePremulAverage(dst, acc, g.spanX());
}

void averageColumn64(psBGRA dst, const sBGRA* p, Integer rowSkip, const TRect* r) {
  const Box64 g(*r);
  sAverageLanes acc;
  const sBGRA* q = p;
  if (g.ly > 0) addLanes(acc, premul(*q, q->a), g.ly), q += rowSkip;
  for (Integer i = 0; i < g.ny; ++i, q += rowSkip) addLanes(acc, premul(*q, q->a));
  if (g.ty > 0) addLanes(acc, premul(*q, q->a), g.ty);
  storePremulAverage(dst, acc, g.spanY());
}

// Both ranges must reach a pixel border, since nx or ny = -1 has no branch here. p is the start
// pixel.
void averageBox64(psBGRA dst, const sBGRA* p, Integer rowSkip, const TRect* r) {
  const Box64 g(*r);
  // One row: lead and trail weighted, inner pixels whole.
  auto row = [&](sAverageLanes& acc, const sBGRA* q) {
    if (g.lx > 0) addLanes(acc, premul(*q, q->a), g.lx), ++q;
    for (Integer i = 0; i < g.nx; ++i, ++q) addLanes(acc, premul(*q, q->a));
    if (g.tx > 0) addLanes(acc, premul(*q, q->a), g.tx);
  };
  sAverageLanes total;
  const sBGRA* q = p;
  // An edge row is summed into its own lanes first, so that ly scales this row and not the total.
  if (g.ly > 0) {
    sAverageLanes e;
    row(e, q);
    addLanes(total, e, g.ly);
    q += rowSkip;
  }
  for (Integer i = 0; i < g.ny; ++i, q += rowSkip) row(total, q);
  if (g.ty > 0) {
    sAverageLanes e;
    row(e, q);
    addLanes(total, e, g.ty);
  }
  storePremulAverage(dst, total, g.spanX() * g.spanY());
}

void averageBoxWithMask64(psBGRA dst, const TMTC* src, const TChannel* mask, const TRect* r) {
  const Box64 g(*r);
  const sBGRA* p = src->seekPixel(g.px, g.py);
  const Byte* m = mask->at(g.px, g.py);
  if (g.nx < 0 && g.ny < 0) {
    sBGRA out = *p;
    out.a = static_cast<Byte>(mul255(p->a, *m));
    *dst = out;
    return;
  }
  sAverageLanes acc;
  Single W = 0;
  walkBox(g, MaskedPixels{p, src->getSkipLineSize(), m, mask->getSkipLineSize()}, acc, W);
  if (acc.a > 0) storePremulAverage(dst, acc, W);
}

void averageChannelBox64(PByte dst, const TChannel* src, const TRect* r) {
  const Box64 g(*r, true);
  const Byte* p = src->at(g.px, g.py);
  if (g.nx < 0 && g.ny < 0) {
    *dst = *p;
    return;
  }
  const Integer skip = src->getSkipLineSize();
  Single S = 0, W = 0;
  auto at = [&](Integer dx, Integer dy) {
    return static_cast<Single>(p[std::ptrdiff_t(dy) * skip + dx]);
  };
  auto whole = [&](Integer dx, Integer dy) {
    S += at(dx, dy);
    W += 1.0f;
  };
  auto part = [&](Integer dx, Integer dy, Single w) {
    S += at(dx, dy) * w;
    W += w;
  };
  // A corner: (v * wx) * wy, weight wx * wy.
  auto corner = [&](Integer dx, Integer dy, Single wx, Single wy) {
    S += (at(dx, dy) * wx) * wy;
    W += wx * wy;
  };
  if (g.nx < 0) {
    Integer y = 0;
    if (g.ly > 0) part(0, y++, g.ly);
    for (Integer i = 0; i < g.ny; ++i) whole(0, y++);
    if (g.ty > 0) part(0, y, g.ty);
  } else {
    auto span = [&](Integer y, Single wy) {  // wy < 0: a whole row
      Integer x = 0;
      if (g.lx > 0) wy < 0 ? part(x++, y, g.lx) : corner(x++, y, g.lx, wy);
      for (Integer i = 0; i < g.nx; ++i, ++x) wy < 0 ? whole(x, y) : part(x, y, wy);
      if (g.tx > 0) wy < 0 ? part(x, y, g.tx) : corner(x, y, g.tx, wy);
    };
    if (g.ny < 0) {
      span(0, -1.0f);
    } else {
      Integer y = 0;
      if (g.ly > 0) span(y++, g.ly);
      for (Integer i = 0; i < g.ny; ++i) span(y++, -1.0f);
      if (g.ty > 0) span(y, g.ty);
    }
  }
  // A plain weighted mean without alpha: values 100 and 200 with weights 0.5 and 1 give 250 / 1.5
  // = 166.67, stored as 167. A sum of 0 does not write dst.
  if (S > 0) *dst = roundByte(S / W);
}

// ---------------------------------------------------------------------------------------
// Float rectangle, composited onto the destination pixel

namespace {

void addWhole(sfRGBA& acc, const sBGRA& p) {
  acc.R += static_cast<Single>(p.r * p.a);
  acc.G += static_cast<Single>(p.g * p.a);
  acc.B += static_cast<Single>(p.b * p.a);
  acc.A += static_cast<Single>(p.a);
}

void addPart(sfRGBA& acc, const sBGRA& p, Single w) {
  const Single aw = static_cast<Single>(p.a) * w;
  acc.R += static_cast<Single>(p.r) * aw;
  acc.G += static_cast<Single>(p.g) * aw;
  acc.B += static_cast<Single>(p.b) * aw;
  acc.A += aw;
}

// The horizontal part of the rectangle, shared by its rows. Used only with nx of 0 or more; a
// rectangle within one column takes another branch in averageTMTCRect.
struct RectSpan {
  Single lx, tx;
  Integer nx;
  // Adds one row from its start pixel p; answers the row weight.
  Single add(sfRGBA& acc, const sBGRA* p) const {
    Single rw = 0;
    if (lx > 0) {
      addPart(acc, *p++, lx);
      rw += lx;
    }
    for (Integer i = 0; i < nx; ++i) {
      addWhole(acc, *p++);
      rw += 1.0f;
    }
    if (tx > 0) {
      addPart(acc, *p, tx);
      rw += tx;
    }
    return rw;
  }
};

// Lays the average over dst. With W = 2, an alpha sum of 255 and a red sum of 51000, a is 127.5;
// an opaque dst with red 100 gives 100 * 127.5 / 255 + 25500 / 255 = 150. Without any alpha in the
// sums dst stays as it is.
void compositeAverage(psBGRA dst, const sfRGBA& acc, Single W) {
  if (!(acc.A > 0)) return;
  const bool weighted = W > 0;
  const Single k = weighted ? 1.0f / W : 0.0f;
  const Single a = weighted ? acc.A * k : acc.A;  // a weight of 0 acts as 1
  sBGRA out;
  if (dst->a != 0) {
    constexpr double kInv255 = 1.0 / 255.0;
    const Single inv = 255.0f - a;
    auto mix = [&](Byte cd, Single sum) {
      const double d1 = static_cast<double>(static_cast<Single>(cd) * inv) * kInv255;
      const double d2 = static_cast<double>(weighted ? sum * k : sum) * kInv255;
      return truncByte(d1 + d2 + 0.001);
    };
    out.r = mix(dst->r, acc.R);
    out.g = mix(dst->g, acc.G);
    out.b = mix(dst->b, acc.B);
    out.a = truncByte(static_cast<double>(static_cast<Single>(dst->a) * inv) * kInv255 +
                      static_cast<double>(a) + 0.001);
  } else {
    const Single q = 1.0f / acc.A;
    out.r = truncByte(acc.R * q + 0.001f);
    out.g = truncByte(acc.G * q + 0.001f);
    out.b = truncByte(acc.B * q + 0.001f);
    out.a = truncByte(a + 0.001f);
  }
  *dst = out;
}

}  // namespace

void averageTMTCRect(psBGRA dst, const TMTC* src, sFRect& r) {
  // r is clipped in place to the right and bottom edges, so the caller sees the change; left and
  // top are not clipped and must lie within the image.
  r.x1 = std::fmin(r.x1, static_cast<Single>(src->Width()));
  r.y1 = std::fmin(r.y1, static_cast<Single>(src->Height()));
  // x0 = 1.25 and x1 = 3.5 give cx = 2 and fx = 3: pixel 1 weighs 0.75, pixel 2 is whole (nx = 1),
  // pixel 3 weighs 0.5. Within one pixel, as for 1.25 to 1.75, nx is -1.
  const Integer cx = static_cast<Integer>(std::ceil(r.x0)),
                cy = static_cast<Integer>(std::ceil(r.y0));
  const Integer fx = static_cast<Integer>(std::floor(r.x1)),
                fy = static_cast<Integer>(std::floor(r.y1));
  const Single lx = static_cast<Single>(cx) - r.x0, ly = static_cast<Single>(cy) - r.y0;
  const Single tx = r.x1 - static_cast<Single>(fx), ty = r.y1 - static_cast<Single>(fy);
  const Integer nx = fx - cx, ny = fy - cy;
  const Integer px = static_cast<Integer>(r.x0), py = static_cast<Integer>(r.y0);
  const RectSpan span{lx, tx, nx};

  sfRGBA acc;
  Single W = 0;
  if (nx < 0 && ny < 0) {
    // W stays 0, which compositeAverage treats as a weight of 1: the sums hold exactly one pixel.
    addWhole(acc, *src->seekPixel(px, py));
  } else if (nx < 0) {
    Integer y = py;
    if (ly > 0) {
      addPart(acc, *src->seekPixel(px, y++), ly);
      W += ly;
    }
    for (Integer i = 0; i < ny; ++i) {
      addWhole(acc, *src->seekPixel(px, y++));
      W += 1.0f;
    }
    if (ty > 0) {
      addPart(acc, *src->seekPixel(px, y), ty);
      W += ty;
    }
  } else if (ny < 0) {
    W = span.add(acc, src->seekPixel(px, py));
  } else {
    Integer y = py;
    if (ly > 0) {
      const Single rw = span.add(acc, src->seekPixel(px, y++));
      acc.R *= ly;
      acc.G *= ly;
      acc.B *= ly;
      acc.A *= ly;
      W = rw * ly;
    }
    // The weights of the whole rows are summed apart and then added to W; adding them to W one at
    // a time could round differently.
    Single rows = 0;
    for (Integer i = 0; i < ny; ++i) {
      sfRGBA t;
      rows += span.add(t, src->seekPixel(px, y++));
      acc.R += t.R;
      acc.G += t.G;
      acc.B += t.B;
      acc.A += t.A;
    }
    W += rows;
    // After clipping to the image height fy can equal Height() with ty = 0; the test then keeps
    // the row below the image from being read.
    if (ty > 0) {
      sfRGBA u;
      const Single rw = span.add(u, src->seekPixel(px, y));
      acc.R += u.R * ty;
      acc.G += u.G * ty;
      acc.B += u.B * ty;
      acc.A += u.A * ty;
      W += rw * ty;
    }
  }
  compositeAverage(dst, acc, W);
}

}  // namespace vg
