// The three-point ellipse, its rows and its outline.
#include "document/rotEllipse.h"

#include <cmath>
#include <cstdint>

namespace vg {

namespace {

bool finitePoint(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The quarter arc from b1 (t = 0) to c1 (t = 1), split where the arc leaves the chord by a
// quarter pixel or more, down to parameter steps of 1/1024.
class TQuarterArc {
 public:
  TQuarterArc(Single rx, Single ry, TPointF* out, Integer capacity)
      : FRx(rx), FRy(ry), FOut(out), FCapacity(capacity) {}
  TPointF at(Single t) const {
    const Single a = t * kHalfPi;
    return {FRx * std::cos(a), FRy * std::sin(a)};
  }
  void emit(TPointF p) {
    if (FCount < FCapacity) FOut[FCount] = p;
    ++FCount;
  }
  void split(Single t0, TPointF p0, Single t1, TPointF p1) {
    const Single tm = (t0 + t1) / 2.0f;
    const TPointF pm = at(tm);
    const Single dx = pm.x - (p0.x + p1.x) / 2.0f, dy = pm.y - (p0.y + p1.y) / 2.0f;
    if (t1 - t0 >= 1.0f / 1024.0f && std::sqrt(dx * dx + dy * dy) >= 0.25f) {
      split(t0, p0, tm, pm);
      split(tm, pm, t1, p1);
    } else {
      emit(p1);
    }
  }
  Integer count() const { return FCount; }

 private:
  static constexpr Single kHalfPi = 1.57079632679489662f;
  Single FRx, FRy;
  TPointF* FOut;
  Integer FCapacity;
  Integer FCount = 0;
};

// A quarter has at most 1025 points.
constexpr Integer kQuarterMax = 1025;

// Half the height of the tallest ellipse made: 2^23 rows.
constexpr Single kMaxHalfHeight = 8388608.0f;

}  // namespace

void initRotEllipse(SRotEllipse& re, TPointF a, TPointF b, TPointF c) {
  re = {};
  re.a0 = a;
  re.b0 = b;
  re.c0 = c;
  if (!finitePoint(a) || !finitePoint(b) || !finitePoint(c)) return;
  const TPointF o{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
  const TPointF a1{a.x - o.x, a.y - o.y}, b1{b.x - o.x, b.y - o.y}, c1{c.x - o.x, c.y - o.y};
  re.o1 = o;
  re.a1 = a1;
  re.b1 = b1;
  re.c1 = c1;
  re.det = a1.x * c1.y - a1.y * c1.x;
  if ((a1.x == b1.x && a1.y == b1.y) || re.det == 0.0f) return;
  Single A2 = a1.x * a1.x + a1.y * a1.y;
  Single B2 = c1.x * c1.x + c1.y * c1.y;
  if (B2 < A2) {
    // The axis lies along a1; B2 such that c1 lies on the ellipse.
    const Single d = a1.x * c1.x + a1.y * c1.y;
    const Single r = a1.x * c1.y - a1.y * c1.x;
    B2 = std::fabs(A2 * (r * r / A2) / (A2 - d * d / A2));
    re.L = a1.y * a1.y + B2 * a1.x * a1.x / A2;
    re.M = (B2 / A2 - 1.0f) * a1.x * a1.y;
    re.N = a1.x * a1.x + B2 * a1.y * a1.y / A2;
  } else {
    // The axis lies along c1; A2 such that a1 lies on the ellipse.
    const Single d = c1.x * a1.x + c1.y * a1.y;
    const Single r = c1.x * a1.y - c1.y * a1.x;
    A2 = std::fabs(B2 * (r * r / B2) / (B2 - d * d / B2));
    re.L = c1.y * c1.y + A2 * c1.x * c1.x / B2;
    re.M = (A2 / B2 - 1.0f) * c1.x * c1.y;
    re.N = c1.x * c1.x + A2 * c1.y * c1.y / B2;
  }
  re.A2 = A2;
  re.B2 = B2;
  re.P = re.L * A2 * B2;
  re.Q = re.L * re.N - re.M * re.M;
  re.k1 = std::sqrt(re.P / re.Q);
  // Past about 2.6e6 the terms leave single range; such an ellipse is refused.
  if (!std::isfinite(re.P) || !std::isfinite(re.k1) || !std::isfinite(re.L) || re.L == 0.0f) return;
  // Rows more than 2^23 from the centre are no longer told apart in single precision, and the
  // row walks over such an ellipse would take billions of steps: one that tall is refused too.
  if (re.k1 > kMaxHalfHeight) return;
  re.rngFY = {o.y - re.k1, o.y + re.k1};
  re.rngY = {floorToInt(re.rngFY.min), ceilToInt(re.rngFY.max)};
  re.enable = true;
}

Integer rotEllipseRowPoints(const SRotEllipse& re, Integer y, TPointF* APoints) {
  if (!re.enable) return 0;
  const Single v = Single(y) - re.o1.y;
  const Single g = std::fabs(v) == re.k1 ? 0.0f : re.P - re.Q * v * v;
  if (g < 0.0f || !(g == g)) return 0;
  const Single h = std::sqrt(g);
  const Single fy = Single(y);
  if (h == 0.0f) {
    APoints[0] = {-re.M * v / re.L + re.o1.x, fy};
    return 1;
  }
  APoints[0] = {(-re.M * v - h) / re.L + re.o1.x, fy};
  APoints[1] = {(-re.M * v + h) / re.L + re.o1.x, fy};
  return 2;
}

Integer ellipseRowPointCapacity(TPointF a, TPointF b, TPointF c) {
  SRotEllipse re;
  initRotEllipse(re, a, b, c);
  if (!re.enable) return 0;
  const std::int64_t rows = std::int64_t{re.rngY.max} - re.rngY.min + 1;
  if (rows <= 0 || rows > 0x3FFFFFFF) return 0;
  return static_cast<Integer>(rows * 2);
}

bool makeEllipsePoints(TPointF* APoints, Integer ACapacity, TPointF a, TPointF b, TPointF c,
                       Integer& ACount, bool AOutline) {
  ACount = 0;
  SRotEllipse re;
  initRotEllipse(re, a, b, c);
  if (!re.enable || APoints == nullptr) return false;
  if (!AOutline) {
    TPointF row[2];
    for (Integer y = re.rngY.min; y <= re.rngY.max; ++y) {
      const Integer k = rotEllipseRowPoints(re, y, row);
      for (Integer i = 0; i < k && ACount < ACapacity; ++i) APoints[ACount++] = row[i];
      if (y == re.rngY.max) break;
    }
    return true;
  }
  TPointF quarter[kQuarterMax];
  TQuarterArc arc(re.b1.x, re.c1.y, quarter, kQuarterMax);
  arc.emit(arc.at(0.0f));
  arc.split(0.0f, arc.at(0.0f), 1.0f, arc.at(1.0f));
  const Integer k = arc.count();
  const TPointF o = re.o1;
  auto put = [&](TPointF p, Single sx, Single sy) {
    if (ACount < ACapacity) APoints[ACount++] = {o.x + sx * p.x, o.y + sy * p.y};
  };
  for (Integer i = 0; i <= k - 2; ++i) put(quarter[i], 1.0f, 1.0f);
  for (Integer i = k - 1; i >= 1; --i) put(quarter[i], -1.0f, 1.0f);
  for (Integer i = 0; i <= k - 2; ++i) put(quarter[i], -1.0f, -1.0f);
  for (Integer i = k - 1; i >= 1; --i) put(quarter[i], 1.0f, -1.0f);
  return true;
}

}  // namespace vg
