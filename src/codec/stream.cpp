/*
 * Implements byte streams over a growable memory buffer, a fixed memory block and a stdio file,
 * behind one shared interface. Reads and writes answer the number of bytes actually moved, so
 * running into an end or a limit shows up as a short count that the caller must compare with its
 * request. Both memory streams keep a single position that reads and writes share and advance.
 */
#include "codec/stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

#include <sys/stat.h>
#include <unistd.h>

#include "codec/largePages.h"

namespace vg {

// Goes out in pieces of at most 16 bytes, so 40 zeros become writes of 16, 16 and 8. A short write
// ends it with false, leaving the earlier pieces in the stream.
bool TStream::writeZeros(std::size_t n) {
  static constexpr Byte kZeros[16] = {};
  while (n > 0) {
    const std::size_t k = std::min(n, sizeof(kZeros));
    if (write(kZeros, k) != k) return false;
    n -= k;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// TMemoryStream

std::size_t TMemoryStream::read(void* p, std::size_t n) {
  const std::size_t k = m_pos < m_data.size() ? std::min(n, m_data.size() - m_pos) : 0;
  if (k > 0) std::memcpy(p, m_data.data() + m_pos, k);
  m_pos += k;
  return k;
}

std::size_t TMemoryStream::write(const void* p, std::size_t n) {
  // The limit cuts a write short: with a limit of 100 and the position at 90, a 20-byte write
  // stores 10 and returns 10.
  const std::size_t room = m_pos < m_limit ? m_limit - m_pos : 0;
  const std::size_t k = std::min(n, room);
  if (k == 0) return 0;
  const Byte* b = static_cast<const Byte*>(p);
  if (m_pos + k > m_data.capacity()) grow(m_pos + k);
  if (m_pos == m_data.size()) {
    // Appending: no zero fill before the copy.
    m_data.insert(m_data.end(), b, b + k);
  } else {
    // After a seek past the end, this resize also fills the gap between the old end and the
    // position with zeros.
    if (m_pos + k > m_data.size()) m_data.resize(m_pos + k);
    std::memcpy(m_data.data() + m_pos, b, k);
  }
  m_pos += k;
  return k;
}

bool TMemoryStream::seek(std::int64_t pos) {
  if (pos < 0) return false;
  m_pos = static_cast<std::size_t>(pos);
  return true;
}

void TMemoryStream::reserve(std::size_t n) {
  const std::size_t end = std::max(m_pos, m_data.size());
  // The inner min keeps end + n from wrapping around for a huge n.
  const std::size_t want = std::min(m_limit, end + std::min(n, SIZE_MAX - end));
  if (want <= m_data.capacity()) return;
  try {
    grow(want);
  } catch (const std::exception&) {
    // Only a hint: the writes grow the stream as they go.
  }
}

void TMemoryStream::grow(std::size_t need) {
  // At least doubling the capacity keeps a run of small appends from copying the buffer each time.
  // The advice follows the reserve because that may move the buffer.
  m_data.reserve(std::max(need, m_data.capacity() < SIZE_MAX / 2 ? m_data.capacity() * 2 : need));
  adviseLargePages(m_data.data(), m_data.capacity());
}

// Only shrinks; a larger n succeeds without change. The position stays, possibly past the new end.
bool TMemoryStream::truncate(std::int64_t n) {
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) < m_data.size()) m_data.resize(static_cast<std::size_t>(n));
  return true;
}

// ---------------------------------------------------------------------------------------
// TFixedMemoryStream

std::size_t TFixedMemoryStream::read(void* p, std::size_t n) {
  const std::size_t k = m_pos < m_size ? std::min(n, m_size - m_pos) : 0;
  if (k > 0) std::memcpy(p, m_base + m_pos, k);
  m_pos += k;
  return k;
}

std::size_t TFixedMemoryStream::write(const void* p, std::size_t n) {
  const std::size_t k = m_pos < m_size ? std::min(n, m_size - m_pos) : 0;
  if (k > 0) std::memcpy(m_base + m_pos, p, k);
  m_pos += k;
  return k;
}

bool TFixedMemoryStream::seek(std::int64_t pos) {
  // The position just past the last byte is allowed; reads and writes there move 0 bytes.
  if (pos < 0 || static_cast<std::uint64_t>(pos) > m_size) return false;
  m_pos = static_cast<std::size_t>(pos);
  return true;
}

// ---------------------------------------------------------------------------------------
// TFileStream

TFileStream::~TFileStream() { close(); }

bool TFileStream::open(const std::string& path, Mode mode) {
  close();
  // Any mode but Read empties an existing file, yet still allows reading back.
  m_file = std::fopen(path.c_str(), mode == Mode::Read ? "rb" : "w+b");
  return m_file != nullptr;
}

void TFileStream::close() {
  if (m_file != nullptr) std::fclose(m_file);
  m_file = nullptr;
}

std::size_t TFileStream::read(void* p, std::size_t n) {
  return m_file != nullptr ? std::fread(p, 1, n, m_file) : 0;
}

std::size_t TFileStream::write(const void* p, std::size_t n) {
  return m_file != nullptr ? std::fwrite(p, 1, n, m_file) : 0;
}

bool TFileStream::seek(std::int64_t pos) {
  return m_file != nullptr && pos >= 0 && fseeko(m_file, static_cast<off_t>(pos), SEEK_SET) == 0;
}

std::int64_t TFileStream::position() const {
  return m_file != nullptr ? static_cast<std::int64_t>(ftello(m_file)) : 0;
}

std::int64_t TFileStream::size() const {
  if (m_file == nullptr) return 0;
  // Without the flush, fstat would miss bytes still in the stdio buffer.
  std::fflush(m_file);
  struct stat st {};
  return fstat(fileno(m_file), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

bool TFileStream::truncate(std::int64_t n) {
  if (m_file == nullptr || n < 0) return false;
  // Bytes still buffered must land before the cut, or a later flush could write them past the new
  // end.
  std::fflush(m_file);
  return ftruncate(fileno(m_file), static_cast<off_t>(n)) == 0;
}

}  // namespace vg
