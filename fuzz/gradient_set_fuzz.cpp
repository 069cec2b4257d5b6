// libFuzzer target: a gradient-set file (.zgs) read into a gradient set (the first byte says
// whether the read appends to the built-in set). Every gradient read is made current and its
// working copy evaluated over a small picture in every shape; the set is written again and must
// read back as a set of the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/stream.h"
#include "core/TrueCnvs.h"
#include "gradient/gradation.h"
#include "materials/gradMngr.h"
#include "materials/gradSetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vg;
  if (size < 1) return 0;
  const bool append = (data[0] & 1) != 0;
  std::vector<Byte> bytes(data + 1, data + size);
  CGradMngr set;
  if (append) set.makeDefault();
  TMemoryStream in(bytes);
  readGradSet(in, set, append, "fuzz.zgs");
  TMTC img(9, 5);
  for (Integer i = 0; i < set.count(); ++i) {
    set.setCurGrad(i);
    CGradObj* g = set.getModifiedGrad();
    if (g == nullptr || !g->crsg().isPacked()) std::abort();
    CGradation::drawGradPreview(img, *set.getGrad(i));
    for (Integer t = 0; t < 3; ++t) {
      CGradation e({65536, -3 * 65536}, {7 * 65536, 2 * 65536}, &g->crsg());
      e.setGradType(t, g->attr().gradMap, g->attr().gradRep, g->attr().gradRepCnt);
      sBox box{0, 0, 9, 5};
      e.drawGradation(img, box);
    }
  }
  if (set.count() == 0) return 0;
  TMemoryStream out;
  if (writeGradSet(out, set) != 0) std::abort();
  CGradMngr back;
  out.seek(0);
  if (readGradSet(out, back, false, "again.zgs") != 0 || back.count() != set.count()) std::abort();
  return 0;
}
