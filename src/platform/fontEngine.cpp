/*
 * Holds the installed engine in an atomic pointer that is swapped in one step and never deleted
 * here.
 */
#include "platform/fontEngine.h"

#include <atomic>

namespace vg::platform {

namespace {
std::atomic<IFontEngine*> g_fontEngine{nullptr};
}

IFontEngine* fontEngine() { return g_fontEngine.load(); }

IFontEngine* setFontEngine(IFontEngine* engine) { return g_fontEngine.exchange(engine); }

}  // namespace vg::platform
