// The smoothing pipeline of the version-6 engine and its pen packet. Packets pass a moving
// average over the last few samples (TMovingAverage) and then a uniform cubic B-spline
// through the averaged points (TBSplineInterpolate), whose curve segments are halved until
// they are straight to within half a pixel. TStrokeRenderer chains the two; the stroke
// manager draws a line from each packet it hands out to the next.
//
// Everything is single precision in a fixed order of operations, so that a replayed stroke
// reproduces its dabs exactly.
#pragma once

#include <vector>

#include "brush/brushParam.h"
#include "brush/penPacket.h"
#include "core/types.h"

namespace vg {

// Where a packet stands in its stroke.
enum TStrokeInfo : Byte {
  siNoStroke = 0,
  siBeginStroke = 1,
  siStroking = 2,
  siEndStroke = 3,
  siEndInterpolate = 4,  // the last packet of an interpolated segment
};

#pragma pack(push, 1)
// The version-6 pen packet (17 bytes). Arithmetic works on the four Singles; results keep
// the left operand's info (callers set info where it matters).
struct TStrokePacket {
  TStrokeInfo info = siNoStroke;  //  0
  Single x = 0;                   //  1  column in target pixels
  Single y = 0;                   //  5  row in target pixels
  Single pressure = 0;            //  9  0..1
  Single tilt = 0;                // 13  pen altitude; carried along, not used for dabs

  // The four Singles to 0; info untouched.
  void Initialize() { x = y = pressure = tilt = 0; }
  // Takes position, pressure and altitude of a pen sample; info untouched.
  void SetPenData(const TNormalizePacket& p) {
    x = p.X;
    y = p.Y;
    pressure = p.NPressure;
    tilt = p.Altitude;
  }
  static TStrokePacket FromPen(const TNormalizePacket& p, TStrokeInfo AInfo = siNoStroke) {
    TStrokePacket r;
    r.info = AInfo;
    r.SetPenData(p);
    return r;
  }
};
#pragma pack(pop)
static_assert(sizeof(TStrokePacket) == 17);

TStrokePacket operator+(TStrokePacket a, TStrokePacket b);
TStrokePacket operator-(TStrokePacket a, TStrokePacket b);
TStrokePacket operator*(TStrokePacket a, Single b);
TStrokePacket operator*(Single a, TStrokePacket b);
// Multiplication by 1 / b; a zero packet when b is 0.
TStrokePacket operator/(TStrokePacket a, Single b);

// Bounds of the moving-average window: a recorded or preset smoothing level must not make
// the first packet of a stroke fill an unbounded queue.
inline constexpr Integer kMaxSmoothLevel = kBrushMaxSmooth;
inline constexpr Integer kMaxMovingAverageWindow = kMaxSmoothLevel + 1;

// Moving average over the last DataCounts packets. The first packet after Clear fills the
// whole window, so the average starts exactly at the first point.
class TMovingAverage {
 public:
  // Window ACounts limited to 1..32.
  explicit TMovingAverage(Integer ACounts);

  void Add(const TStrokePacket& AData);
  TStrokePacket GetAverage() const;
  void Clear();

  Integer DataCounts() const { return FDataCounts; }
  // Packets held by the ring.
  std::size_t QueueLength() const { return FDataQueue.size(); }
  // Stores the window length, kept within 1..kMaxMovingAverageWindow. Takes effect with the
  // next Clear (the queue keeps its current length until then).
  void SetDataCounts(Integer ACounts);

 private:
  // A ring of the window's packets; FHead is the oldest.
  std::vector<TStrokePacket> FDataQueue;
  std::size_t FHead = 0;
  TStrokePacket FSumData;
  Integer FDataCounts = 1;
};

// Uniform cubic B-spline over the last four averaged packets; each Add builds the segment
// between the second and third newest control points as a list of packets.
class TBSplineInterpolate {
 public:
  // At most P(0), P(1) and the fifteen points of four halvings.
  static constexpr std::size_t kMaxSegmentPackets = 17;

  TBSplineInterpolate();

  // A siBeginStroke packet becomes all four control points; any other shifts them one place
  // and becomes the newest. Then the segment's packet list is rebuilt.
  void Add(const TStrokePacket& AData);
  // Removes and returns the first packet of the list; the one that empties the list is marked
  // siEndInterpolate. On an empty list the last packet handed out comes again, marked
  // siEndInterpolate (a zero-length step).
  TStrokePacket GetNextPacket();

  // The curve point at t (0..1) of the current control points.
  TStrokePacket Point(Single t) const;
  // Packets of the current segment still to be handed out.
  const std::vector<TStrokePacket>& Pending() const { return FInterpolateList; }

 private:
  void subdivide(const TStrokePacket& A, const TStrokePacket& B, Single t0, Single t1,
                 std::size_t n);

  TStrokePacket FData[4];
  std::vector<TStrokePacket> FInterpolateList;
  TStrokePacket FLastPacket;
};

// Moving average followed by the B-spline.
class TStrokeRenderer {
 public:
  TStrokeRenderer();

  // Averages the packet and passes the average, marked with the packet's info, to the spline.
  void AddPacket(const TStrokePacket& APacket);
  TStrokePacket GetNextPacket() { return FINT.GetNextPacket(); }
  // Empties the moving average; the spline restarts with the next begin packet.
  void InitStroke() { FSMA.Clear(); }

  // The window length: one more than the level written.
  Integer SmoothLevel() const { return FSMA.DataCounts(); }
  // Empties the moving average and sets its window to level + 1; the level is kept within
  // 0..kMaxSmoothLevel.
  void SetSmoothLevel(Integer ALevel);

  const TBSplineInterpolate& Interpolator() const { return FINT; }
  const TMovingAverage& Average() const { return FSMA; }

 private:
  TMovingAverage FSMA{32};
  TBSplineInterpolate FINT;
};

}  // namespace vg
