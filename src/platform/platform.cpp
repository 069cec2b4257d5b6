/*
 * Keeps one process-wide table of function pointers, which starts as a copy of the constant
 * defaults. Installing replaces the table as a whole, and readers get a reference to the live
 * table, so a later install shows through it.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace vg::platform {
namespace {

void defaultDebugOutput(std::string_view text) {
  // Read once: the variable is a developer's switch, not a setting that changes at run time.
  static const bool enabled = std::getenv("VG_DEBUG_OUTPUT") != nullptr;
  if (enabled) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
}

bool defaultIsKeyDown(int) { return false; }
CursorHandle defaultSetCursorById(int) { return 0; }
CursorHandle defaultSetCursor(CursorHandle) { return 0; }
void defaultShowWarning(std::u16string_view) {}

// Members not named here stay nullptr, so their callers must test them before calling.
constexpr Hooks kDefaults{
    .debugOutput = defaultDebugOutput,
    .isKeyDown = defaultIsKeyDown,
    .setCursorById = defaultSetCursorById,
    .setCursor = defaultSetCursor,
    .showWarning = defaultShowWarning,
};

// Built on first use, so a static initialiser elsewhere can already call it.
Hooks& current() {
  static Hooks h = kDefaults;
  return h;
}

}  // namespace

const Hooks& defaultHooks() { return kDefaults; }

void installHooks(const Hooks& hooks) {
  // The gaps are filled in a copy, from the defaults and not from the table in force.
  Hooks h = hooks;
  if (!h.debugOutput) h.debugOutput = kDefaults.debugOutput;
  if (!h.isKeyDown) h.isKeyDown = kDefaults.isKeyDown;
  if (!h.setCursorById) h.setCursorById = kDefaults.setCursorById;
  if (!h.setCursor) h.setCursor = kDefaults.setCursor;
  if (!h.showWarning) h.showWarning = kDefaults.showWarning;
  current() = h;
}

const Hooks& hooks() { return current(); }

}  // namespace vg::platform
