// TStream: the byte stream the chunk readers and writers of the document, event and preset
// files work on: reads and writes that answer how many bytes moved, an absolute position, the
// size, and cutting the stream back (a failed record leaves no partial data behind).
//
// TMemoryStream grows as it is written, up to an optional limit (a full device in tests);
// TFixedMemoryStream works in place over a block the caller owns; TFileStream is a file.
// Positions and sizes are 64-bit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/types.h"

namespace vg {

class TStream {
 public:
  virtual ~TStream() = default;
  // Bytes actually read (fewer at the end of the stream).
  virtual std::size_t read(void* p, std::size_t n) = 0;
  // Bytes actually written (fewer when the device is full).
  virtual std::size_t write(const void* p, std::size_t n) = 0;
  // Moves to an absolute position; false when it cannot (negative, or past the end of a stream
  // that cannot grow there).
  virtual bool seek(std::int64_t pos) = 0;
  virtual std::int64_t position() const = 0;
  virtual std::int64_t size() const = 0;
  // Cuts the stream at n bytes (never longer); false when it cannot.
  virtual bool truncate(std::int64_t n) = 0;

  bool readAll(void* p, std::size_t n) { return read(p, n) == n; }
  bool writeAll(const void* p, std::size_t n) { return write(p, n) == n; }
  // Writes n zero bytes; false on a short write.
  bool writeZeros(std::size_t n);
  // A hint that about n more bytes will be written: a stream that grows in memory makes room
  // once instead of growing step by step. Never fails; nothing changes when it cannot.
  virtual void reserve(std::size_t) {}
};

// The bytes left between the position and the end of the stream (0 past the end).
inline std::int64_t remaining(const TStream& s) {
  const std::int64_t n = s.size() - s.position();
  return n > 0 ? n : 0;
}

class TMemoryStream : public TStream {
 public:
  // limit: the largest size a write may reach (a short write beyond it).
  explicit TMemoryStream(std::size_t limit = SIZE_MAX) : m_limit(limit) {}
  explicit TMemoryStream(std::vector<Byte> bytes) : m_data(std::move(bytes)) {}

  std::size_t read(void* p, std::size_t n) override;
  std::size_t write(const void* p, std::size_t n) override;
  bool seek(std::int64_t pos) override;
  std::int64_t position() const override { return static_cast<std::int64_t>(m_pos); }
  std::int64_t size() const override { return static_cast<std::int64_t>(m_data.size()); }
  bool truncate(std::int64_t n) override;
  void reserve(std::size_t n) override;

  const std::vector<Byte>& bytes() const { return m_data; }
  std::vector<Byte>& bytes() { return m_data; }
  void setLimit(std::size_t limit) { m_limit = limit; }

 private:
  // Makes room for at least need bytes, doubling the room as a vector would.
  void grow(std::size_t need);

  std::vector<Byte> m_data;
  std::size_t m_pos = 0;
  std::size_t m_limit = SIZE_MAX;
};

// Over n bytes at p, which the caller owns; never grows, never frees.
class TFixedMemoryStream : public TStream {
 public:
  TFixedMemoryStream(void* p, std::size_t n) : m_base(static_cast<Byte*>(p)), m_size(n) {}

  std::size_t read(void* p, std::size_t n) override;
  std::size_t write(const void* p, std::size_t n) override;
  bool seek(std::int64_t pos) override;
  std::int64_t position() const override { return static_cast<std::int64_t>(m_pos); }
  std::int64_t size() const override { return static_cast<std::int64_t>(m_size); }
  bool truncate(std::int64_t) override { return false; }

 private:
  Byte* m_base;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

class TFileStream : public TStream {
 public:
  enum class Mode { Read, Create };
  TFileStream() = default;
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // Read: an existing file, shared for reading only. Create: a new or emptied file.
  bool open(const std::string& path, Mode mode);
  bool isOpen() const { return m_file != nullptr; }
  void close();

  std::size_t read(void* p, std::size_t n) override;
  std::size_t write(const void* p, std::size_t n) override;
  bool seek(std::int64_t pos) override;
  std::int64_t position() const override;
  std::int64_t size() const override;
  bool truncate(std::int64_t n) override;

 private:
  std::FILE* m_file = nullptr;
};

}  // namespace vg
