// libFuzzer target: the mask-record reader (ZMSK with its ZBMK runs) on arbitrary bytes, into a
// document's mask list and, for the block runs alone, into a small 8-bit block image. Whatever
// it accepts must be a saved selection whose every value can be read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/chunkUtil.h"
#include "layers/maskMngr.h"
#include "layers/maskRecords.h"

namespace {

struct Paper : vg::IPaperHost {
  vg::CMaskMngr list{4};
  vg::sSize paperSize() const override { return {100, 80}; }
  vg::CMaskMngr* maskMngr() override { return &list; }
  const vg::TMTC* GetMergedImage(vg::Integer) override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  // A mask's side may be as large as the reader's limit; its blocks then take far more memory
  // than the fuzzer allows, so records whose mask is larger than 2048x2048 are skipped.
  if (size >= 40 && std::uint64_t(vg::getLE32(data + 32)) * vg::getLE32(data + 36) > 2048u * 2048u)
    return 0;
  std::vector<vg::Byte> bytes(data, data + size);
  {
    vg::TMemoryStream s(bytes);
    vg::Byte head[8];
    s.readAll(head, 8);
    Paper paper;
    paper.list.deleteAll();
    vg::SPaperReadContext ctx;
    ctx.version = (data[0] & 1) != 0 ? 3 : 1;
    if (vg::loadMask(s, paper, vg::getLE32(head + 4), ctx, nullptr) == 0) {
      const vg::CMaskData* md = paper.list.getMask(0);
      if (md == nullptr) std::abort();
      vg::Cardinal sum = 0;
      if (md->hasMask()) {
        const vg::CBlockVCH* m = md->Image();
        for (vg::Integer y = 0; y < m->Height(); y += 7)
          for (vg::Integer x = 0; x < m->Width(); x += 7) sum += m->getColor(x, y);
        if (sum > 0xFFFFFFF0u) std::abort();
      }
    }
  }
  {
    vg::TMemoryStream s(bytes);
    vg::CBlockVCH img(150, 100);
    vg::loadMaskBlocks(s, img, img.repSize);
  }
  return 0;
}
