// libFuzzer target: a nib-set (.psh) or brush-set (.pmt) file read into a set (the first byte
// chooses the kind and whether the read appends to a set that holds the defaults). Whatever was
// read is written again and must read back as a set of the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/stream.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/presetFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vg;
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  std::vector<Byte> bytes(data + 1, data + size);
  const bool append = (mode & 2) != 0;
  if ((mode & 1) == 0) {
    CPenShapeMngr set;
    if (append) set.makeDefault();
    TMemoryStream in(bytes);
    readPenShapeSet(in, set, append, "fuzz.psh");
    for (Integer i = 0; i < set.count(); ++i) set.getObj(i)->GetImageRipmap();
    if (set.count() == 0) return 0;
    TMemoryStream out;
    if (writePenShapeSet(out, set) != 0) std::abort();
    CPenShapeMngr back;
    out.seek(0);
    if (readPenShapeSet(out, back, false, "again.psh") != 0 || back.count() != set.count())
      std::abort();
  } else {
    CPenMethodMngr set;
    if (append) set.makeDefault();
    TMemoryStream in(bytes);
    readPenMethodSet(in, set, append, "fuzz.pmt");
    set.check();
    if (set.count() == 0) return 0;
    TMemoryStream out;
    if (writePenMethodSet(out, set) != 0) std::abort();
    CPenMethodMngr back;
    out.seek(0);
    if (readPenMethodSet(out, back, false, "again.pmt") != 0 || back.count() != set.count())
      std::abort();
  }
  return 0;
}
