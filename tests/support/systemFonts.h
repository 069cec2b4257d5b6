// The system font engine, made once for the test program.
#pragma once

#include <memory>

#include "platform/fontEngine.h"
#include "text/systemFontEngine.h"

namespace vg::test {

inline platform::IFontEngine& systemFontEngine() {
  static std::unique_ptr<platform::IFontEngine> engine = createSystemFontEngine();
  return *engine;
}

}  // namespace vg::test
