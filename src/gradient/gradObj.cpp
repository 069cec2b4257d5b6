/*
 * Builds, copies and renames gradients; an identity changes only in setNewID, so copying into a
 * gradient leaves its own in place.
 */
#include "gradient/gradObj.h"

#include <atomic>

namespace vg {

namespace {
std::atomic<Integer> gNextGradID{1};
}

Integer newGradID() { return gNextGradID.fetch_add(1); }

CGradObj::CGradObj(Cardinal col0, Cardinal col1, const std::string& name) : CGradObj() {
  FCrsg.setName(name);
  FCrsg.setColor(0, col0, 65536, 255);
  FCrsg.setColor(1, col1, 65536, 255);
  FCrsg.refresh();
}

void CGradObj::setDefaultName(Integer n) { FCrsg.setName("untitled" + std::to_string(n)); }

void CGradObj::copyGradAttr(const SGradAttr& attr) {
  FAttr = attr;
  // CGradation::setGradType refuses a count below 1, which would leave the gradient without a
  // preview.
  if (FAttr.gradRepCnt <= 0) FAttr.gradRepCnt = 1;
}

bool CGradObj::copy(const CGradObj& source) {
  copyGradAttr(source.FAttr);
  // The attribute has already been replaced when copying the stops fails.
  return source.FCrsg.CopyAll(&FCrsg);
}

Integer CGradObj::setNewID() {
  const Integer old = Fid;
  Fid = newGradID();
  return old;
}

bool CGradObj::switchEnbGradAttr(bool flag) {
  const bool old = FAttr.enbAttr;
  FAttr.enbAttr = flag;
  return old;
}

}  // namespace vg
