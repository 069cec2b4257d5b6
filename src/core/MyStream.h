// Byte-level input and output for the file formats: a thin binary file (TMyFile), a growable
// memory buffer with separate read and write positions (TMyMemory, which event recording
// builds and replay parses), a stream over memory somebody else owns (CFixedMemStream), and
// the small helpers of the same family: guarded allocation, guarded file-stream opening, path
// composition, a UTF-16 copy, the debug trace hook and plain ANSI text parsing.
//
// Multi-byte values are stored in the processor's native little-endian order. File sizes are
// 64-bit. Everything runs on the caller's thread.
#pragma once

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

#include "core/types.h"

namespace vg {

// An input/output failure of a file; errorCode is the system's error number.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& what, int code) : std::runtime_error(what), errorCode(code) {}
  int errorCode;
};

// ---------------------------------------------------------------------------------------
// TMyFile: a binary file over a system file handle.
//
// Read and Write answer whether exactly the requested bytes moved. The single-value reads
// and writes cannot answer through their value, so every short read or failed write also sets
// a failure flag (Failed) that stays set until the next open: a caller that reads a whole
// record value by value checks it once at the end. A short single-value read returns 0.
class TMyFile {
 public:
  TMyFile() = default;
  ~TMyFile();
  TMyFile(const TMyFile&) = delete;
  TMyFile& operator=(const TMyFile&) = delete;

  bool OpenRead(const std::string& filename);
  // Creates the file or empties an existing one.
  bool OpenWrite(const std::string& filename);
  bool Read(void* p, Integer size);
  bool Write(const void* p, Integer size);
  Byte ReadBYTE();
  Word ReadWORD();
  Cardinal ReadDWORD();
  bool WriteBYTE(Byte data);
  bool WriteWORD(Word data);
  bool WriteDWORD(Cardinal data);
  // Moves the file position by size bytes from the current position.
  bool Seek(Integer size);
  // Closes the file if one is open; false when the system reports an error on closing (for a
  // written file: data may not have reached it).
  bool Close();

  bool IsOpen() const { return m_handle >= 0; }
  bool Failed() const { return m_failed; }

 private:
  int m_handle = -1;  // -1: no file open
  bool m_failed = false;
};

// ---------------------------------------------------------------------------------------
// TMyMemory: a growable buffer; values are written at the written length and read at the read
// position, each plus an index. Index 0 advances the position by the value's size; any other
// index leaves it, so that callers can peek at or patch bytes relative to the position.
//
// Reads are bounds-checked against the written length (streams come from files): a read that
// does not lie wholly in [0, written length) returns 0, leaves the position and sets the
// read-failure flag (ReadFailed). Writes that would fall outside the buffer write nothing and
// answer false. Allocation failures throw std::bad_alloc.
class TMyMemory {
 public:
  explicit TMyMemory(Integer inc);
  ~TMyMemory();
  TMyMemory(const TMyMemory&) = delete;
  TMyMemory& operator=(const TMyMemory&) = delete;

  // Makes room for size more bytes after the written length.
  void AllocateBuffer(Integer size);

  bool WriteBYTE(Byte data, Integer index = 0);
  bool WriteShort(std::int8_t data, Integer index = 0);
  bool WriteWORD(Word data, Integer index = 0);
  bool WriteSmall(SmallInt data, Integer index = 0);
  bool WriteDWORD(Cardinal data, Integer index = 0);
  bool WriteInteger(Integer data, Integer index = 0);
  bool WriteFromBuffer(const void* buf, Integer size);

  Byte ReadBYTE(Integer index = 0);
  std::int8_t ReadShort(Integer index = 0);
  Word ReadWORD(Integer index = 0);
  SmallInt ReadSmall(Integer index = 0);
  Cardinal ReadDWORD(Integer index = 0);
  Integer ReadInteger(Integer index = 0);
  // Copies size bytes when that many remain; otherwise nothing happens and false is answered.
  bool ReadToBuffer(void* buf, Integer size);

  void Seek(Integer index);
  // Moves the written length; refused (false) when it would leave [0, allocated].
  bool WritedSeek(Integer index);
  void SetStreamSize(Integer size);
  void SetPosition(Integer pos) { m_position = pos; }
  bool SetWrited(Integer pos);
  void First() { m_position = 0; }
  void Last() { m_position = m_writed; }
  void Clear() { m_position = m_writed = 0; }

  // Replaces the buffer with the whole file. Throws EInOutError when the file cannot be
  // opened, measured or read in full, or is too large for the buffer (the buffer is then
  // unchanged); std::bad_alloc when memory is short.
  void LoadFromFile(const std::string& filename);
  // Writes the first written-length bytes to a temporary file beside the target and renames it
  // over the target, so a failed save leaves the old file whole. False on any failure.
  bool SaveToFile(const std::string& filename) const;

  Single Progress() const;
  PByte BeginBuffer() const { return m_buffer; }
  PByte PositionBuffer() const { return m_buffer + m_position; }
  PByte WritedBuffer() const { return m_buffer + m_writed; }
  // Bytes readable at the position: none before the buffer start (after a negative Seek).
  Integer ReadRemain() const { return m_position < 0 ? 0 : m_writed - m_position; }

  Integer Position() const { return m_position; }
  Integer Allocated() const { return m_allocated; }
  Integer Writed() const { return m_writed; }
  Integer Inc() const { return m_inc; }
  // Set by a read past the end; cleared by ResetReadFailed, LoadFromFile and SetStreamSize.
  bool ReadFailed() const { return m_readFailed; }
  void ResetReadFailed() { m_readFailed = false; }

 private:
  template <class T>
  bool writeValue(T v, Integer index);
  template <class T>
  T readValue(Integer index);

  PByte m_buffer = nullptr;
  Integer m_position = 0;
  Integer m_allocated = 0;
  Integer m_writed = 0;
  Integer m_inc = 0;
  bool m_readFailed = false;
};

// ---------------------------------------------------------------------------------------
// CFixedMemStream: a stream over a block the caller owns. The block is never reallocated,
// resized or freed; a write past its end fails.
class CFixedMemStream : public std::iostream {
 public:
  CFixedMemStream(void* ptr, Cardinal len);
  CFixedMemStream(const CFixedMemStream&) = delete;
  CFixedMemStream& operator=(const CFixedMemStream&) = delete;

  // Returns the block and leaves the stream empty.
  void* Detach();
  // The size never changes; the call only reaches the debug trace hook.
  void SetSize(Integer newSize);
  void* Memory() const { return m_buf.base; }
  Cardinal Size() const { return m_buf.len; }

 private:
  struct Buf : std::streambuf {
    char* base = nullptr;
    Cardinal len = 0;
    void reset(char* p, Cardinal n);
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
  };
  Buf m_buf;
};

// ---------------------------------------------------------------------------------------
// Helpers

// Replaces the file with size bytes through replaceFile (core/fileReplace.h): a failed save
// leaves the old file whole, the replacement keeps the old file's permissions, a symbolic link
// is written through. False on any failure (the temporary file is removed).
bool replaceFileContents(const std::string& filename, const void* data, std::size_t size);
// The size of a file in bytes; throws EInOutError when it cannot be opened or measured.
std::int64_t fileSizeOf(const std::string& filename);
// Allocates size bytes with std::malloc (free with std::free); false and nil when that fails
// or size is 0.
bool tryGetMem(void*& p, std::size_t size);
template <class T>
bool tryGetMem(T*& p, std::size_t size) {
  void* q = nullptr;
  const bool ok = tryGetMem(q, size);
  p = static_cast<T*>(q);
  return ok;
}
// Opens a file stream; nullptr when it cannot be opened.
std::unique_ptr<std::fstream> openFileStream(const std::string& filename,
                                             std::ios_base::openmode mode);
// The file-name part of a path without its extension.
std::string getBareFileName(const std::string& path);
// The folder with a trailing delimiter added when missing, then the file name.
std::string buildFilePath(const std::string& folder, const std::string& fileName);
// A std::malloc'd copy of a zero-terminated UTF-16 text with its terminator; nullptr when the
// allocation fails. The caller frees it with std::free.
char16_t* allocWideCopy(const char16_t* text);
// The debug trace hook that internal faults report to; it records nothing.
void debugMessage(Integer level, std::string_view text);
// Advances p over spaces (code 32 only); answers how many it passed.
Integer skipSpaces(const char*& p);
constexpr bool isAnsiDigit(char c) { return c >= '0' && c <= '9'; }
// value := the decimal number after leading spaces; count := characters consumed. False when
// no digit follows the spaces.
bool parseDecimal(const char* p, Integer& value, Integer& count);
// Characters before the first c or the terminating zero.
Integer charCountBefore(const char* text, char c);
// Writes the text without its terminator; true when all bytes were written.
bool writeAnsiText(std::ostream& stream, const char* text);

}  // namespace vg
