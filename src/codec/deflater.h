// TDeflater: zlib level-1 packing of many separate buffers with one compressor. Each buffer is
// a complete zlib stream, byte for byte what compress2 makes of it; the state is reset between
// buffers instead of being built and freed for every one.
#pragma once

#include <cstddef>
#include <vector>

#include "core/types.h"

struct z_stream_s;

namespace vg {

class TDeflater {
 public:
  explicit TDeflater(int level = 1);
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // The packed form of n bytes, valid until the next call; nil when compression fails.
  const std::vector<Byte>* pack(const Byte* data, std::size_t n);

 private:
  z_stream_s* m_z = nullptr;
  std::vector<Byte> m_out;
};

}  // namespace vg
