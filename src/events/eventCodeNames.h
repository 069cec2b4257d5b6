// The report names of the event codes, as the render mode's statistics text writes them: the
// code's enumerator name without its "ec" prefix, in lower case, with "." for "_" (for example
// "layer.draw.stroke").
#pragma once

#include <string_view>

#include "events/eventCode.h"

namespace vg {

// The report name of a code; empty past the last code.
std::string_view getEventCodeReportName(TEventCode code);

}  // namespace vg
