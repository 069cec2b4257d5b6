// The ruler base every guide kind shares: its kind, the process-wide counter behind each ruler's
// identity, its title, opacity and visibility, and the canvas turns and flips each kind applies
// to its own points and angles. Also the angle and point arithmetic those turns share.
//
// Geometry is in single-precision paper coordinates with y downwards; angles are radians of
// atan2(dy, dx) in that frame (positive turns clockwise on screen). To wrap an angle is to
// subtract 2π once above π and add 2π once below −π, with π as a single.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/mode.h"
#include "core/types.h"

namespace vg {

enum TRulerType : Byte {
  typeRulerUnknown,
  typeRulerPersOne,
  typeRulerPersTwo,
  typeRulerPersThree,
  typeRulerParallel,
  typeRulerRadiation,
  typeRulerCircle,
  typeRulerMax,
};

// The kind's display name; empty for no kind, the upper bound and any other value.
std::u16string_view getRulerTypeName(Integer kind);

// The process-wide ruler counter: every newly constructed ruler (not a copy) takes its value as
// its identity and then increments it. It is never reset.
Integer rulerCounter();

inline constexpr Single kRulerPi = 3.14159265358979f;
inline constexpr double kRulerPiD = 3.14159265358979323846;
inline constexpr Single kRulerTwoPi = 6.28318530717959f;
inline constexpr Single kRulerHalfPi = 1.57079632679490f;
// The limit of the clamped line intersections of the rulers (2^31).
inline constexpr Single kRulerLineLimit = 2147483648.0f;

// Wraps once into −π..π.
Single wrapRulerAngle(Single a);
// An angle through a mirrored canvas: π − a when a > 0, else −π − a.
Single flipRulerAngle(Single a);
// The canvas transforms of one point about the document's centre c (the quarter turns
// re-centre on the swapped centre).
TPointF flipPointH(TPointF p, TPointF c);
TPointF flipPointV(TPointF p, TPointF c);
TPointF rotPoint90(TPointF p, TPointF c);
TPointF rotPoint180(TPointF p, TPointF c);
TPointF rotPoint270(TPointF p, TPointF c);
// The perpendicular foot of p on the line through a in direction angle; false (p left) when the
// clamped intersection fails.
bool rulerLineFoot(TPointF& p, TPointF a, Single angle);
// A float coordinate taken to an integer without overflow: NaN gives 0, values beyond the
// 32-bit range the nearest end.
Integer rulerToInt(Single v);

// Whether a stroke of the tool may snap to a line ruler: painting tools up to tdDodge3 without a
// shape sub-kind.
bool canSnapPaintingTool(TToolDetail tool, TToolSubKind subKind);

class TRulerData {
 public:
  virtual ~TRulerData() = default;

  // A copy made with the kind's copy constructor (same identity).
  virtual std::unique_ptr<TRulerData> clone() const = 0;

  virtual bool canSnap(TToolDetail tool, TToolSubKind subKind) const;
  virtual void FlipHorizontal(TPointF centre) = 0;
  virtual void FlipVertical(TPointF centre) = 0;
  virtual void Rot90(TPointF centre) = 0;
  virtual void Rot180(TPointF centre) = 0;
  virtual void Rot270(TPointF centre) = 0;
  // The resolution and crop changes of the document; the kinds without a position keep these.
  virtual void changeSize(TPointF) {}
  virtual void movePos(TPoint) {}

  Integer index() const { return FIndex; }
  void setIndex(Integer v) { FIndex = v; }
  Integer uniqueID() const { return FUniqueID; }
  const std::u16string& title() const { return FTitle; }
  void setTitle(std::u16string_view t) { FTitle = t; }
  TRulerType rulerType() const { return FRulerType; }
  void setRulerType(TRulerType t) { FRulerType = t; }
  Byte dens() const { return FDens; }
  void setDens(Byte d) { FDens = d; }
  Byte tmpDens() const { return FTmpDens; }
  void setTmpDens(Byte d) { FTmpDens = d; }
  bool visible() const { return FVisible; }
  void setVisible(bool v) { FVisible = v; }

 protected:
  // A new ruler of the kind: identity from the counter; initial marks a new document's initial
  // set and is not kept.
  TRulerData(TRulerType kind, bool initial);
  TRulerData(const TRulerData& source) = default;
  TRulerData& operator=(const TRulerData&) = default;

  Integer FIndex = 0;
  Integer FUniqueID = 0;
  std::u16string FTitle;
  TRulerType FRulerType = typeRulerUnknown;
  Byte FDens = 153;
  Byte FTmpDens = 153;
  bool FVisible = false;
};

}  // namespace vg
