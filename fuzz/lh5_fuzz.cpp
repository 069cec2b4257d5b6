// libFuzzer target: the LH5 decoder on arbitrary bytes (the first two give the unpacked size),
// checked against the plain decoder, and encode-then-decode of the input, which must give it
// back exactly (the packed bytes also equal the plain encoder's).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec/lh5.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t outSize = std::size_t(data[0]) << 8 | data[1];
  std::vector<vg::Byte> out(outSize), plain(outSize);
  const vg::Byte r = vg::lh5Decompress(data + 2, size - 2, out.data(), out.size());
  // The fast decoder gives the plain one's verdict and, on success, its bytes.
  if (vg::lh5DecompressPlain(data + 2, size - 2, plain.data(), plain.size()) != r) std::abort();
  if (r == 0 && out != plain) std::abort();
  // Piece by piece, the streaming reader gives the same verdict and bytes.
  {
    vg::TLh5Reader reader(data + 2, size - 2, outSize);
    const std::size_t piece = 1 + data[1] % vg::kLh5ReadPiece;
    bool same = true;
    for (std::size_t at = 0; at < outSize; at += piece) {
      const std::size_t n = std::min(piece, outSize - at);
      const vg::Byte* got = reader.next(n);
      if (r == 0 && std::memcmp(got, out.data() + at, n) != 0) same = false;
    }
    if (reader.failed() != (r != 0) || !same) std::abort();
    // What the packed size allows bounds every stream that decodes.
    if (r == 0 && outSize > vg::lh5MaxUnpacked(size - 2)) std::abort();
  }

  vg::TMemoryStream packed;
  std::vector<vg::Byte> work(4096);
  const vg::Cardinal n = vg::lh5CompressToStream(data, size, work.data(), work.size(), packed);
  if (n == 0 || n != packed.bytes().size()) std::abort();
  std::vector<vg::Byte> back(size);
  if (vg::lh5Decompress(packed.bytes().data(), n, back.data(), size) != 0) std::abort();
  if (std::memcmp(back.data(), data, size) != 0) std::abort();
  vg::Byte* ref = nullptr;
  std::size_t refSize = 0;
  const vg::Cardinal m = vg::lh5CompressPlain(data, size, &ref, &refSize);
  const bool same = m == n && std::memcmp(ref, packed.bytes().data(), n) == 0;
  std::free(ref);
  if (!same) std::abort();
  return 0;
}
