// What the image core asks of a gradient: a colour for every image position. The gradient
// library's evaluator answers it; the core only reads the colours. The attribute record and its
// enumerations are the shared vocabulary of the gradients, the document and the event stream.
#pragma once

#include "core/types.h"

namespace vg {

// The shape, the map and the repetition of a gradient; each ...MaxNum is the count of its
// enumeration and never a valid value.
enum eGradType : Byte { gtLinear, gtRot, gtGrade, gtMaxNum };
enum eGradMap : Byte { gmNormal, gmReturn, gmMaxNum };
enum eGradRep : Byte { grTimes, grEndless, grMaxNum };

// The gradient's attributes as they travel packed in 8 bytes.
struct SGradAttr {
  bool enbAttr = false;
  eGradType gradType = gtLinear;
  eGradMap gradMap = gmNormal;
  eGradRep gradRep = grTimes;
  Integer gradRepCnt = 1;
  friend bool operator==(const SGradAttr&, const SGradAttr&) = default;
};
static_assert(sizeof(SGradAttr) == 8);

// enbAttr false, linear, normal map, repeat by times, count 1.
constexpr SGradAttr initGradAttr() { return SGradAttr{}; }

class CGradationSource {
 public:
  virtual ~CGradationSource() = default;
  // The gradient colour at pos, red in the low byte and alpha in the high byte (callers
  // exchange red and blue with swapRB to obtain an sBGRA word).
  virtual Cardinal getColor(TPoint pos) const = 0;
};

}  // namespace vg
