/*
 * Turns a stream of pen samples into joined segments over a three-entry window, newest at index 0.
 * start() must come before add(), which otherwise returns false. Each add() shifts the window, so
 * the end getP1() gave becomes the start getP0() gives next.
 */
#include "brush/strokeCorrect.h"

namespace vg {

bool CCorrect::setType(eCorrectType t) {
  if (t == genType) return false;
  genType = t;
  return true;
}

bool CCorrect::start() {
  dataAry = {};
  count = 0;
  FStarted = true;
  return true;
}

bool CCorrect::add(const SStrokeData& sd) {
  if (!isEnable()) return false;
  if (count == 0) {
    for (SStrokeData& d : dataAry) d = {sd.x, sd.y, 0};
  } else {
    dataAry[2] = dataAry[1];
    dataAry[1] = dataAry[0];
    dataAry[0] = sd;
    if (genType == corAvr) {
      // Entry 2 is already averaged: x of 0, 10, 20 leaves 5, then 12.5, in the middle.
      dataAry[1] = {(dataAry[0].x + dataAry[2].x) / 2, (dataAry[0].y + dataAry[2].y) / 2,
                    (dataAry[0].p + dataAry[2].p) / 2};
    }
  }
  ++count;
  return true;
}

bool CCorrect::getData(SStrokeData& sd, Integer index) const {
  if (!isEnable() || index < 0 || index >= static_cast<Integer>(dataAry.size())) return false;
  sd = dataAry[index];
  return true;
}

bool CCorrect::getP0(SStrokeData& sd) const {
  if (genType == corRaw) return getData(sd, 1);
  if (genType == corAvr) return getData(sd, 2);
  return false;
}

bool CCorrect::getP1(SStrokeData& sd) const {
  if (genType == corRaw) return getData(sd, 0);
  if (genType == corAvr) return getData(sd, 1);
  return false;
}

}  // namespace vg
