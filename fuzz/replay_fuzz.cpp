// libFuzzer target: the event player replays arbitrary bytes (filter packets included) after a
// valid paper creation, on a small document whose creations and stroke points are capped. Every
// step must end without reading or writing outside the stream or the document, and the document
// must stay usable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "events/eventPlayer.h"
#include "events/paperRecorder.h"
#include "filters/filterReplay.h"

namespace {

// Application status 6/711 and a new 24 x 16 paper.
std::vector<vg::Byte> creation() {
  std::vector<vg::Byte> b;
  auto put = [&](const auto& v) {
    const auto* p = reinterpret_cast<const vg::Byte*>(&v);
    b.insert(b.end(), p, p + sizeof v);
  };
  b.push_back(0);
  b.push_back(0);
  put(vg::SEvAppStat{6, 711, 0, 0, 0});
  b.push_back(2);
  b.push_back(8);
  for (vg::Integer v : {24, 16, 24, 16, 72}) put(v);
  put(vg::Cardinal(0x0001FFFF));
  put(vg::Cardinal(0));
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    vg::installEventFactories();
    vg::installFilterReplay();
    return true;
  }();
  (void)installed;
  if (size > (1u << 16)) return 0;
  vg::TPaper paper(nullptr, 16, 16, nullptr, 0, nullptr);
  vg::TStroke tool;
  paper.setActiveStroke(&tool);
  paper.startPaintMode();
  if (!paper.CreateEventPlayer()) std::abort();
  vg::CEventPlayer* player = vg::eventPlayerOf(paper);
  player->sideLimit = 64;
  player->pointLimit = 256;
  const std::vector<vg::Byte> head = creation();
  vg::TMemoryStream stream(head);
  if (player->loadData(stream, vg::Cardinal(head.size()), 1) != head.size()) std::abort();
  if (player->startPlaying() != vg::ersOK) std::abort();
  // The fuzz bytes come after the packet check, so every handler meets them unchecked.
  if (size > 0 && player->writeDataEx(data, vg::Cardinal(size)) != size) return 0;
  for (int i = 0; i < 256; ++i) {
    if (size > 0 && (data[0] & 1)) player->setPlayWait(true);
    const vg::eEvPlayStat r = vg::playEventStep(paper);
    if (r != vg::epsContinue) break;
    if (player->playTopPos > player->curLength) std::abort();
  }
  // Hand-over and one more recorded edit.
  vg::changeToEventAppendMode(paper, false);
  paper.EventEditPC(0x123456, true);
  return 0;
}
