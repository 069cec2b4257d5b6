// When a command may run: the drawing window's edit, selection and view tests (E, M, V) and the
// main window's modal, text and filter tests, over one snapshot of the active window's state.
// The snapshot is plain data, so each test is a pure function of it.
#pragma once

#include "base/types.h"

namespace vg {
class TDrawWindow;
}

namespace vg::app {

// Command numbers the text test tells apart.
inline constexpr Integer kCmdUndo = 48;
inline constexpr Integer kCmdRedo = 49;
inline constexpr Integer kCmdCut = 50;
inline constexpr Integer kCmdCopy = 51;
inline constexpr Integer kCmdPaste = 53;
inline constexpr Integer kCmdSelectAll = 128;
inline constexpr Integer kCmdDeselect = 129;
// No sender (a test made by the program itself).
inline constexpr Integer kNoSender = -1;

struct SWindowGateState {
  bool exists = false;  // there is an active drawing window
  bool renderMode = false;
  bool paintLevelKX1 = false;
  bool savingOrLoading = false;
  bool hasLayer = false;
  bool stroking = false;
  bool playing = false;          // events are replayed
  bool paused = false;           // ... and the replay is paused
  bool network = false;          // the document is in network mode
  bool activeSelection = false;  // the active selection holds pixels
  bool keyOnly = false;
  bool editingText = false;  // an in-canvas text editor is open
  Integer textUndoCount = 0, textRedoCount = 0, textSelectCount = 0;
  bool freeTransform = false;
  bool editTargetLayerImage = true;
  bool activeRaster = false;
  bool activeLocked = false;
  bool multipleSelected = false;
  bool selectedLocked = false;  // every selected layer is locked, itself or by its set
  bool alphaEditable = false;  // the active layer is raster, its alpha neither protected nor locked
  Integer visibleLayers = 0;   // the document's visible layer count
};

// The snapshot of a window (nil: no window); the replay's pause and the free transform come
// from the replay and the tools.
SWindowGateState gateStateOf(const TDrawWindow* window, bool renderMode, bool paused,
                             bool freeTransform);

// E(n, p, w, s): canAcceptEditCmd with netOK, playOK, needPause, checkStroking.
bool gateE(const SWindowGateState& s, bool netOK, bool playOK, bool needPause, bool checkStroking);
// M: E and an active selection holding pixels, not in a key-only state.
bool gateM(const SWindowGateState& s, bool netOK, bool playOK, bool needPause, bool checkStroking);
// V: the view may change.
bool gateV(const SWindowGateState& s);
bool canTextAction(const SWindowGateState& s, Integer senderCmd);
// C.
bool canModalAction(const SWindowGateState& s, Integer senderCmd);
bool canFilter(const SWindowGateState& s);

}  // namespace vg::app
