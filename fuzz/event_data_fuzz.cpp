// libFuzzer target: the event-data container reader on arbitrary bytes, then every walk over
// the stream it accepted. Nothing may read or write outside the stream, and a stream accepted
// must hold exactly the bytes the reader reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "events/eventData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 24)) return 0;
  vg::TFixedMemoryStream mem(const_cast<std::uint8_t*>(data), size);
  vg::CEventMngr player(nullptr);
  if (!player.start(nullptr, nullptr, 8, 8)) std::abort();
  const vg::Byte r = vg::readEventData(mem, &player, nullptr, false);
  if (player.curLength >= player.limitLen || player.topEventPos > player.curLength) std::abort();
  if (r != vg::kEvdOk && player.curLength == 0) return 0;

  // Walk the packets the way the player and the recorder do.
  std::uint64_t pos = 0;
  while (pos + 2 <= player.curLength) {
    vg::SEventHdr hdr;
    if (player.readData(vg::Cardinal(pos), &hdr, 2) != 2) std::abort();
    const std::int64_t len = player.getPacketLength(hdr, vg::Cardinal(pos + 2));
    if (len < 0) break;
    if (pos + 2 + std::uint64_t(len) > player.curLength) std::abort();
    pos += 2 + std::uint64_t(len);
  }
  bool query = true;
  player.changeEvFlags(false, query, 0x8000);
  vg::SEventHdr last;
  player.eventCnt = player.eventCnt ? 1 : 0;
  player.getLastEventHdr(last);
  player.invalidateStatus(0, player.topEventPos);
  return 0;
}
