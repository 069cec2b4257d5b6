// The sample corrector of the version-4 stroke manager: keeps the last three pen samples and
// hands out the segment to draw, raw or with the middle sample replaced by the mean of its
// neighbours.
#pragma once

#include <array>

#include "brush/strokeParam.h"
#include "core/types.h"

namespace vg {

enum eCorrectType : Byte { corRaw = 0, corAvr = 1, corMaxNum = 2 };

class CCorrect {
 public:
  // True when the type changed.
  bool setType(eCorrectType t);
  eCorrectType getType() const { return genType; }
  // Arms the corrector: the entries cleared, no sample yet.
  bool start();
  bool isEnable() const { return FStarted && (genType == corRaw || genType == corAvr); }
  // The first sample after start fills every entry (pressure 0); later ones push the entries
  // back, with corAvr the middle one becoming the mean of its neighbours.
  bool add(const SStrokeData& sd);
  bool getData(SStrokeData& sd, Integer index) const;
  bool getLast(SStrokeData& sd) const { return getData(sd, 0); }
  // The segment to draw: entries 1 and 0 (raw) or 2 and 1 (averaged).
  bool getP0(SStrokeData& sd) const;
  bool getP1(SStrokeData& sd) const;
  Integer Count() const { return count; }

 private:
  eCorrectType genType = corAvr;
  std::array<SStrokeData, 3> dataAry{};
  bool FStarted = false;
  Integer count = 0;
};

}  // namespace vg
