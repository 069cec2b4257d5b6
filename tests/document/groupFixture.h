// A document with an older layer group: L0, the head "h" with members "a", "b", "c" one
// level in, and "t" on top at level 0; each layer carries a dot of its own.
#pragma once

#include <string>
#include <vector>

#include "layerStackFixture.h"

namespace vg {
namespace test {

struct GroupDoc : StackDoc {
  GroupDoc() {
    add(1, "h", 0, 0);
    add(2, "a", 4, 4);
    add(3, "b", 8, 8);
    add(4, "c", 12, 12);
    for (Integer i = 2; i <= 4; ++i) at(i)->setGroupLevel(1);
    add(5, "t", 16, 16);
    at(5)->setGroupLevel(0);  // a new layer takes the level of the one below
    paper->EventLayerActive(paper->FlowImage(), 1, emLayerImage);
    recorderLog().clear();
  }
  std::vector<Integer> levels() const {
    std::vector<Integer> v;
    for (Integer i = 0; i < count(); ++i) v.push_back(at(i)->getGroupLevel());
    return v;
  }
};

}  // namespace test
}  // namespace vg
