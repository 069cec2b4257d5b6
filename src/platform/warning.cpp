#include "platform/warning.h"

#include "platform/platform.h"

namespace vg {

void showWarning(std::u16string_view text) { platform::hooks().showWarning(text); }

}  // namespace vg
