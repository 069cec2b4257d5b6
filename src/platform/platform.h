// The process-wide hook table: every service that a library gets from a library above it
// (the window system, the user's message boxes, the document's undo, the text module) is one
// function pointer here. The defaults do nothing visible (debug text goes to stderr only when
// the environment variable VG_DEBUG_OUTPUT is set).
//
// Threading rule: the program installs the table once at start-up, before it starts any other
// thread, and never changes it afterwards; from then on it is read-only and any thread may read
// it without synchronisation. Tests change it only while no other engine thread runs.
//
// Adding a hook: add a member (a plain function pointer; types of libraries above this one are
// declared, not included), give it a default in platform.cpp or let nullptr stand for the
// caller's own fallback, and say here which it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/types.h"

namespace vg {
class CLayerUndoSink;    // layers: a layer's own undo lists
class CMaskMngr;         // layers: a document's saved selections
class TPaper;            // document: one open document
class IPaperRecorder;    // document: the event recorder as the document calls it
class IRulerList;        // document: the ruler list as the document keeps it
class IRulerOperations;  // document: the recorded ruler operations
class IPaperPlayer;      // document: the event player as the document calls it
class ISelectMove;       // document: the move of the selected area as the document holds it
}  // namespace vg

namespace vg::platform {

class DrawContext;  // platform/displaySurface.h
struct PixelRows;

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
inline constexpr int kVkBack = 0x08;
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkMenu = 0x12;  // Alt
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;
inline constexpr int kVkEnd = 0x23;
inline constexpr int kVkHome = 0x24;
inline constexpr int kVkLeft = 0x25;
inline constexpr int kVkDown = 0x28;
inline constexpr int kVkDelete = 0x2E;

struct Hooks {
  // ---- Window system (default: no effect) ----
  // Text for the debugger (UTF-8). Must be safe to call from any thread.
  void (*debugOutput)(std::string_view text) = nullptr;
  // True while the virtual key (or mouse button) vk is held down.
  bool (*isKeyDown)(int vk) = nullptr;
  // True while Caps Lock is toggled on; nullptr (or a system without an answer): off.
  bool (*isCapsLockOn)() = nullptr;
  // Shows the system cursor with the given id; returns the cursor shown before.
  CursorHandle (*setCursorById)(int id) = nullptr;
  // Shows a cursor previously handed back; returns the cursor shown before.
  CursorHandle (*setCursor)(CursorHandle cursor) = nullptr;
  // The user warning (UTF-16): memory faults in block images and similar conditions the user
  // should see. Must not throw. Default: shows nothing.
  void (*showWarning)(std::u16string_view text) = nullptr;
  // The user's answer to a warning with OK and Cancel (UTF-16): true for OK. Must not throw.
  // Default: Cancel.
  bool (*askWarningOkCancel)(std::u16string_view text) = nullptr;
  // The user's answer to a question with Yes and No (UTF-16): true for Yes. Must not throw.
  // Default: No.
  bool (*askYesNo)(std::u16string_view text) = nullptr;
  // Makes the drawing context over a display image's pixels. nullptr (the default): display
  // images have no drawing context and their GDI drawing does nothing.
  std::unique_ptr<DrawContext> (*createDrawContext)(const PixelRows& pixels) = nullptr;

  // ---- Services of higher libraries (nullptr: the caller's own fallback) ----
  // Makes the undo manager a layer keeps for itself, with at most undo undo and redo redo
  // records (the document library's CUndoMngr). nullptr: layers keep no undo of their own.
  std::unique_ptr<CLayerUndoSink> (*createUndoMngr)(Integer undo, Integer redo) = nullptr;
  // A millisecond count that seeds every new layer's dithering generator. nullptr: a
  // monotonic clock.
  Cardinal (*layerDitherClock)() = nullptr;
  // A new document's parts, made while the document is built. Each answers nil (or throws
  // std::bad_alloc) when it cannot be made; the document is then not built.
  // The event recorder (events library). nullptr: a recorder that records nothing.
  std::unique_ptr<IPaperRecorder> (*createPaperRecorder)(TPaper& paper) = nullptr;
  // The ruler list (rulers library). nullptr: an empty list.
  std::unique_ptr<IRulerList> (*createRulerList)() = nullptr;
  // The document's recorded ruler operations (rulers library). nullptr: every ruler operation
  // refuses and the accessors answer nothing.
  IRulerOperations* rulerOperations = nullptr;
  // The event player of a replay (events library). nullptr: no player can be made.
  std::unique_ptr<IPaperPlayer> (*createPaperPlayer)(TPaper& paper) = nullptr;
  // The mask list with room for capacity entries. nullptr: the layers' own CMaskMngr.
  std::unique_ptr<CMaskMngr> (*createMaskMngr)(Integer capacity) = nullptr;
  // The mover of a move of the selected area, for a document of the layer-bind version
  // (transform library). nullptr: no move of the selected area can start.
  std::unique_ptr<ISelectMove> (*createSelectMove)(Cardinal version) = nullptr;
};

// The defaults: no visible effect.
const Hooks& defaultHooks();
// Replaces the whole table; a null window-system member keeps its default. Start-up only (see
// the threading rule above).
void installHooks(const Hooks& hooks);
// The table in force.
const Hooks& hooks();

}  // namespace vg::platform
