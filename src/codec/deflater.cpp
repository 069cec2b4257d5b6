/*
 * Keeps one zlib state and one output vector for the object's life. If setup fails, m_z stays null
 * and every pack() answers null.
 */
#include "codec/deflater.h"

#include <zlib.h>

#include <limits>
#include <new>

namespace vg {

TDeflater::TDeflater(int level) : m_z(new (std::nothrow) z_stream{}) {
  if (m_z != nullptr && deflateInit(m_z, level) != Z_OK) {
    delete m_z;
    m_z = nullptr;
  }
}

TDeflater::~TDeflater() {
  if (m_z == nullptr) return;
  deflateEnd(m_z);
  delete m_z;
}

const std::vector<Byte>* TDeflater::pack(const Byte* data, std::size_t n) {
  if (m_z == nullptr || n > std::numeric_limits<uInt>::max() || deflateReset(m_z) != Z_OK)
    return nullptr;
  // deflateBound makes room for the worst case, so a single Z_FINISH call must reach the stream's
  // end.
  m_out.resize(deflateBound(m_z, static_cast<uLong>(n)));
  m_z->next_in = const_cast<Byte*>(data);
  m_z->avail_in = static_cast<uInt>(n);
  m_z->next_out = m_out.data();
  m_z->avail_out = static_cast<uInt>(m_out.size());
  if (deflate(m_z, Z_FINISH) != Z_STREAM_END) return nullptr;
  m_out.resize(m_out.size() - m_z->avail_out);
  return &m_out;
}

}  // namespace vg
