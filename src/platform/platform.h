// Engine-facing platform hooks: debugger output, key state and the mouse cursor.
// The engine calls these through one table of function pointers; the defaults do nothing
// visible (debug text goes to stderr only when the environment variable VG_DEBUG_OUTPUT is
// set). The Qt layer installs real implementations once at start-up, before other threads run.
#pragma once

#include <cstdint>
#include <string_view>

namespace vg::platform {

// An opaque cursor handle; 0 means "no cursor / default". Whatever value setCursorById or
// setCursor hands back can be given to setCursor again to restore that cursor.
using CursorHandle = std::uintptr_t;

// System cursor ids as the rest of the program names them (the Windows IDC_* numbers).
inline constexpr int kCursorArrow = 32512;
inline constexpr int kCursorIBeam = 32513;
inline constexpr int kCursorWait = 32514;
inline constexpr int kCursorCross = 32515;
inline constexpr int kCursorSizeAll = 32646;
inline constexpr int kCursorHand = 32649;

// Virtual-key codes (the Windows VK_* numbers, which recordings and settings use).
inline constexpr int kVkLButton = 0x01;
inline constexpr int kVkRButton = 0x02;
inline constexpr int kVkMButton = 0x04;
inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkMenu = 0x12;  // Alt
inline constexpr int kVkSpace = 0x20;

struct Hooks {
  // Text for the debugger (UTF-8). Must be safe to call from any thread.
  void (*debugOutput)(std::string_view text);
  // True while the virtual key (or mouse button) vk is held down.
  bool (*isKeyDown)(int vk);
  // Shows the system cursor with the given id; returns the cursor shown before.
  CursorHandle (*setCursorById)(int id);
  // Shows a cursor previously handed back; returns the cursor shown before.
  CursorHandle (*setCursor)(CursorHandle cursor);
};

// The defaults: no visible effect.
const Hooks& defaultHooks();
// Replaces the hooks; a null member keeps the default for that member.
void installHooks(const Hooks& hooks);
// The hooks in force.
const Hooks& hooks();

}  // namespace vg::platform
