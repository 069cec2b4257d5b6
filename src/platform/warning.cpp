/*
 * Forwards warnings and questions to the hook table; a question without a hook is answered false,
 * while the warning hook must be set.
 */
#include "platform/warning.h"

#include "platform/platform.h"

namespace vg {

void showWarning(std::u16string_view text) { platform::hooks().showWarning(text); }

bool askWarningOkCancel(std::u16string_view text) {
  const auto ask = platform::hooks().askWarningOkCancel;
  return ask != nullptr && ask(text);
}

bool askYesNo(std::u16string_view text) {
  const auto ask = platform::hooks().askYesNo;
  return ask != nullptr && ask(text);
}

}  // namespace vg
