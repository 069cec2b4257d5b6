// libFuzzer target: a tone-set file (.zts) read into a tone set (the first byte says whether
// the read appends to the built-in set). Every pattern read is made current and its screen
// tone sampled; the set is written again and must read back as a set of the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/stream.h"
#include "materials/toneMngr.h"
#include "materials/toneSetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vg;
  if (size < 1) return 0;
  const bool append = (data[0] & 1) != 0;
  std::vector<Byte> bytes(data + 1, data + size);
  CToneMngr set;
  if (append) set.makeDefault();
  TMemoryStream in(bytes);
  readToneSet(in, set, append, "fuzz.zts");
  for (Integer i = 0; i < set.count(); ++i) {
    set.setCurPat(i);
    for (Integer k = -3; k < 40; k += 7) set.effectScreenTone(k * 13, -k * 5, 200);
  }
  if (set.count() == 0) return 0;
  TMemoryStream out;
  if (writeToneSet(out, set) != 0) std::abort();
  CToneMngr back;
  out.seek(0);
  if (readToneSet(out, back, false, "again.zts") != 0 || back.count() != set.count()) std::abort();
  return 0;
}
