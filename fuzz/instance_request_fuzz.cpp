// libFuzzer target: the single-instance request parser on an arbitrary byte stream, as another
// local process could send it. Every request it accepts must encode back to the bytes it was
// read from; a stream is consumed request by request until more bytes are needed or it is bad.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/instanceProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vg::app;
  std::size_t at = 0;
  for (;;) {
    InstanceRequest r;
    std::size_t used = 0;
    const ParseStatus s = parseInstanceRequest(data + at, size - at, r, used);
    if (s != ParseStatus::Done) break;
    if (used == 0 || used > size - at) std::abort();
    std::vector<std::uint8_t> again;
    switch (r.kind) {
      case InstanceRequestKind::Query:
        again = encodeQuery(r.wParam, r.lParam);
        break;
      case InstanceRequestKind::HandOver:
        again = encodeHandOver(r.dwData, r.data);
        break;
      case InstanceRequestKind::Restore:
        again = encodeRestore();
        break;
    }
    if (again.size() != used || !std::equal(again.begin(), again.end(), data + at)) std::abort();
    at += used;
  }
  return 0;
}
