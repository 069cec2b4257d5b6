// libFuzzer target: legacy event files (.dud). The bytes are loaded (with validation), a
// loaded file is written back locked and unlocked (an unprotected one unlocked must give its
// bytes back), and the interpreter runs the bytes, loaded or not, on a document whose sides
// are capped. Nothing may read or write outside the buffer or the document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "brush/stroke.h"
#include "drawwindow/legacyInterpreter.h"
#include "events/eventPacket.h"
#include "events/paperRecorder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    vg::installEventFactories();
    return true;
  }();
  (void)installed;
  if (size > (1u << 16)) return 0;
  vg::TEventPacket ev;
  vg::TEventChecker checker;
  bool protect = false;
  const bool loaded = ev.LoadFromMemory(data, size, checker, protect);
  if (loaded) {
    std::vector<vg::Byte> out;
    const bool unlocked = ev.buildFileBytes(false, 0, out);
    // A loaded file without markers saves back to the bytes it was loaded from.
    if (!protect && (!unlocked || out != ev.bytes())) std::abort();
    if (protect && unlocked) std::abort();
    ev.buildFileBytes(true, vg::Cardinal(size), out);
  } else {
    // The interpreter meets the bytes unchecked.
    ev.EventClear();
    if (size > 0) ev.append(data, size);
  }
  vg::TPaper paper(nullptr, 16, 16, nullptr, 0, nullptr);
  vg::TStroke tool, stroke;
  paper.setActiveStroke(&tool);
  paper.startPaintMode();
  paper.switchPaintLevel(vg::PAINT_LEVEL_kX1);
  vg::TLegacyInterpreter interp(paper);
  interp.sideLimit = 64;
  bool refresh = false;
  vg::Word inst = 0;
  for (int i = 0; i < 4096; ++i) {
    if (!interp.EventAnalyze(ev, stroke, refresh, inst)) break;
    if (ev.readPosition() > ev.writtenLength()) std::abort();
  }
  // The document goes on as an editable second-generation one.
  paper.changePaintModeKX1toKX2();
  paper.EventEditPC(0x123456, true);
  return 0;
}
