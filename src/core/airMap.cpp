#include "core/airMap.h"

namespace vg {

Integer airMapTable[kAirMapSize] = {};

}  // namespace vg
