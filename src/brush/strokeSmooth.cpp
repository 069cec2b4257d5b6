/*
 * Smooths pen packets with a running average, then turns each averaged packet into a short list of
 * points along a B-spline. AddPacket rebuilds that list, discarding points not yet fetched, so
 * GetNextPacket should be drained to siEndInterpolate before the next packet is added.
 */
#include "brush/strokeSmooth.h"

#include <algorithm>

namespace vg {

TStrokePacket operator+(TStrokePacket a, TStrokePacket b) {
  a.x = a.x + b.x;
  a.y = a.y + b.y;
  a.pressure = a.pressure + b.pressure;
  a.tilt = a.tilt + b.tilt;
  return a;
}

TStrokePacket operator-(TStrokePacket a, TStrokePacket b) {
  a.x = a.x - b.x;
  a.y = a.y - b.y;
  a.pressure = a.pressure - b.pressure;
  a.tilt = a.tilt - b.tilt;
  return a;
}

TStrokePacket operator*(TStrokePacket a, Single b) {
  a.x = a.x * b;
  a.y = a.y * b;
  a.pressure = a.pressure * b;
  a.tilt = a.tilt * b;
  return a;
}

TStrokePacket operator*(Single a, TStrokePacket b) { return b * a; }

TStrokePacket operator/(TStrokePacket a, Single b) {
  const Single inv = (b == 0.0f) ? 0.0f : 1.0f / b;
  return a * inv;
}

// ---- Moving average ----

TMovingAverage::TMovingAverage(Integer ACounts) : FDataCounts(std::clamp(ACounts, 1, 32)) {
  FDataQueue.reserve(32);
}

void TMovingAverage::SetDataCounts(Integer ACounts) {
  FDataCounts = std::clamp(ACounts, 1, kMaxMovingAverageWindow);
}

void TMovingAverage::Add(const TStrokePacket& AData) {
  // Filling by repeated addition gives a sum that matches the ring: a window of 3 starting at x =
  // 6 sums to 18 and averages 6.
  if (FDataQueue.empty()) {
    FSumData.Initialize();
    FDataQueue.assign(static_cast<std::size_t>(FDataCounts), AData);
    FHead = 0;
    for (Integer i = 0; i < FDataCounts; ++i) FSumData = FSumData + AData;
    return;
  }
  // The oldest packet must be read before its slot is overwritten, since it has to leave the
  // running sum. With 6, 6, 6 in the ring, adding 9 gives 18 - 6 + 9 = 21, average 7.
  const TStrokePacket oldest = FDataQueue[FHead];
  FDataQueue[FHead] = AData;
  FHead = (FHead + 1) % FDataQueue.size();
  FSumData = (FSumData - oldest) + AData;
}

TStrokePacket TMovingAverage::GetAverage() const {
  return FSumData / static_cast<Single>(FDataCounts);
}

void TMovingAverage::Clear() {
  FDataQueue.clear();
  FHead = 0;
  FSumData.Initialize();
}

// ---- B-spline ----

TBSplineInterpolate::TBSplineInterpolate() { FInterpolateList.reserve(kMaxSegmentPackets); }

// The four weights add up to 6, hence the final factor. At t = 0 they are 1, 4, 1, 0 and at t = 1
// they are 0, 1, 4, 1, so after the control points shift, the next segment starts where this one
// ended.
TStrokePacket TBSplineInterpolate::Point(Single t) const {
  const Single t2 = t * t;
  const Single t3 = t2 * t;
  const Single b0 = -t3 + 3.0f * t2 - 3.0f * t + 1.0f;
  const Single b1 = 3.0f * t3 - 6.0f * t2 + 4.0f;
  const Single b2 = -3.0f * t3 + 3.0f * t2 + 3.0f * t + 1.0f;
  const Single b3 = t3;
  return (((FData[0] * b0 + FData[1] * b1) + FData[2] * b2) + FData[3] * b3) * 0.16666667f;
}

// Splits the piece from A to B, where n is the index of B in the list. Only x and y decide
// flatness; a bend in pressure alone causes no split.
void TBSplineInterpolate::subdivide(const TStrokePacket& A, const TStrokePacket& B, Single t0,
                                    Single t1, std::size_t n) {
  const Single tm = static_cast<Single>((static_cast<double>(t0) + t1) * 0.5);
  const TStrokePacket M = Point(tm);
  const TStrokePacket mid = (A + B) * 0.5f;
  const Single dx = M.x - mid.x;
  const Single dy = M.y - mid.y;
  if (dx * dx + dy * dy <= 0.25f) return;
  // Four halvings of 0..1 at most; keeps the list within kMaxSegmentPackets.
  if (t1 - t0 <= 0.0625f) return;
  FInterpolateList.insert(FInterpolateList.begin() + static_cast<std::ptrdiff_t>(n), M);
  // The later half goes first: its insertions land after M, so M stays at index n for the earlier
  // half.
  subdivide(M, B, tm, t1, n + 1);
  subdivide(A, M, t0, tm, n);
}

void TBSplineInterpolate::Add(const TStrokePacket& AData) {
  if (AData.info == siBeginStroke) {
    // Four equal control points reduce the first segment to a single position, so its list is just
    // the two end points.
    for (auto& f : FData) f = AData;
  } else {
    FData[0] = FData[1];
    FData[1] = FData[2];
    FData[2] = FData[3];
    FData[3] = AData;
  }
  FInterpolateList.clear();
  const TStrokePacket p0 = Point(0.0f);
  const TStrokePacket p1 = Point(1.0f);
  FInterpolateList.push_back(p0);
  FInterpolateList.push_back(p1);
  subdivide(p0, p1, 0.0f, 1.0f, 1);
}

TStrokePacket TBSplineInterpolate::GetNextPacket() {
  if (FInterpolateList.empty()) {
    TStrokePacket again = FLastPacket;
    again.info = siEndInterpolate;
    return again;
  }
  // Curve points carry the info of the oldest control point, so an end mark arriving that way is
  // changed to siStroking unless the list is now empty.
  TStrokePacket r = FInterpolateList.front();
  FInterpolateList.erase(FInterpolateList.begin());
  // Only the packet that empties the list ends the segment.
  if (FInterpolateList.empty())
    r.info = siEndInterpolate;
  else if (r.info == siEndInterpolate)
    r.info = siStroking;
  FLastPacket = r;
  return r;
}

// ---- Pipeline ----

TStrokeRenderer::TStrokeRenderer() = default;

void TStrokeRenderer::AddPacket(const TStrokePacket& APacket) {
  FSMA.Add(APacket);
  TStrokePacket avg = FSMA.GetAverage();
  // The average carries the info of the running sum, not of the packet, so without this copy the
  // spline would never see siBeginStroke.
  avg.info = APacket.info;
  FINT.Add(avg);
}

void TStrokeRenderer::SetSmoothLevel(Integer ALevel) {
  // Clearing along with the length change keeps the ring, its sum and the divisor in GetAverage in
  // agreement. Level 0 gives a window of one packet.
  FSMA.Clear();
  FSMA.SetDataCounts(std::clamp(ALevel, 0, kMaxSmoothLevel) + 1);
}

}  // namespace vg
