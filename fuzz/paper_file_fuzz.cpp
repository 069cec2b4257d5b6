// libFuzzer target: the document loader on arbitrary bytes read from memory, into a fresh
// document with the ruler list, the event recorder and player, and the file's event link
// installed (stored events become the recording, which goes on in append mode). Papers, layers
// and masks are capped at 256 pixels a side so that an input cannot ask for huge images.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/paper.h"
#include "events/eventFactories.h"
#include "codec/stream.h"
#include "files/paperEventLink.h"
#include "files/paperFile.h"
#include "rulers/rulerMngr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    vg::setPaperFileSideLimit(256);
    vg::installRulerListFactory();
    vg::installEventFactories();
    vg::installPaperEventLink();
    return true;
  }();
  (void)ready;
  vg::TMemoryStream s(std::vector<vg::Byte>(data, data + size));
  vg::TPaper paper(nullptr, 64, 64, nullptr, 0);
  vg::loadPaperStream(s, paper, "fuzz.kxi");
  // A loaded recording goes on.
  paper.EventEditPC(0x123456, true);
  return 0;
}
