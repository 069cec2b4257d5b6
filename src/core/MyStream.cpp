/*
 * Moves bytes between files, a growable buffer, caller-owned blocks and plain text. TMyFile loops
 * over system calls and gathers failures in a flag, while TMyMemory funnels its typed calls
 * through writeValue and readValue, which check bounds in 64 bits before touching the buffer.
 * LoadFromFile joins the two by reading through a TMyFile into a new block, which replaces the old
 * one only when complete. CFixedMemStream puts the standard stream interface over a block by
 * pointing the get and put areas straight at it. In TMyMemory the written length stays within the
 * allocated size, and the bounds checks rest on that.
 */
#include "core/MyStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/fileReplace.h"

namespace vg {

namespace {

// Reads until n bytes arrived, the file ends or an error occurs; answers the bytes read.
std::int64_t readAll(int fd, void* p, std::int64_t n) {
  auto* b = static_cast<char*>(p);
  std::int64_t done = 0;
  while (done < n) {
    const ssize_t r = ::read(fd, b + done, std::size_t(n - done));
    // A signal that arrives before any byte was transferred is not an error, so the read is
    // repeated; a result of 0 is the end of the file and stops the loop.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += r;
  }
  return done;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TMyFile

TMyFile::~TMyFile() { Close(); }

bool TMyFile::OpenRead(const std::string& filename) {
  Close();
  // Cleared after Close, because closing the previous file may itself set the flag.
  m_failed = false;
  int fd;
  do fd = ::open(filename.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  m_handle = fd;
  return fd >= 0;
}

bool TMyFile::OpenWrite(const std::string& filename) {
  Close();
  m_failed = false;
  int fd;
  // Without waiting: a pipe with no reader would hold the open for ever.
  do fd = ::open(filename.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  while (fd < 0 && errno == EINTR);
  m_handle = fd;
  return fd >= 0;
}

bool TMyFile::Read(void* p, Integer size) {
  // The checks run left to right, so a closed file or a negative size fails without a system call.
  const bool ok = m_handle >= 0 && size >= 0 && readAll(m_handle, p, size) == size;
  if (!ok) m_failed = true;
  return ok;
}

bool TMyFile::Write(const void* p, Integer size) {
  const bool ok = m_handle >= 0 && size >= 0 && writeFully(m_handle, p, size);
  if (!ok) m_failed = true;
  return ok;
}

Byte TMyFile::ReadBYTE() {
  Byte v = 0;
  if (!Read(&v, 1)) return 0;
  return v;
}

Word TMyFile::ReadWORD() {
  Word v = 0;
  // A file ending after one byte has already changed half of v; the explicit 0 keeps that partial
  // value from the caller.
  if (!Read(&v, 2)) return 0;
  return v;
}

Cardinal TMyFile::ReadDWORD() {
  Cardinal v = 0;
  if (!Read(&v, 4)) return 0;
  return v;
}

bool TMyFile::WriteBYTE(Byte data) { return Write(&data, 1); }
bool TMyFile::WriteWORD(Word data) { return Write(&data, 2); }
bool TMyFile::WriteDWORD(Cardinal data) { return Write(&data, 4); }

bool TMyFile::Seek(Integer size) {
  // On a regular file, moving past the end succeeds and a later read fails; moving before the
  // start is an error, as is any move on a pipe.
  const bool ok = m_handle >= 0 && ::lseek(m_handle, off_t(size), SEEK_CUR) != off_t(-1);
  if (!ok) m_failed = true;
  return ok;
}

bool TMyFile::Close() {
  if (m_handle < 0) return true;
  // The descriptor is gone after close even when it reports an error; never retry.
  const bool ok = ::close(m_handle) == 0;
  m_handle = -1;
  if (!ok) m_failed = true;
  return ok;
}

// ---------------------------------------------------------------------------------------
// TMyMemory

TMyMemory::TMyMemory(Integer inc) {
  m_inc = inc < 0 ? 0 : inc;
  // With an increment of 0 this is still a valid pointer to an empty array, and the first write
  // grows it.
  m_buffer = new Byte[std::size_t(m_inc)];
  m_allocated = m_inc;
}

TMyMemory::~TMyMemory() { delete[] m_buffer; }

void TMyMemory::AllocateBuffer(Integer size) {
  // The sum is taken in 64 bits, where it cannot overflow. With increment 100, 100 bytes allocated
  // and 90 written, 20 more do not fit and the buffer grows to 200; a request for 250 grows it to
  // 350.
  if (std::int64_t(m_writed) + size <= m_allocated) return;
  const std::int64_t amount = size > m_inc ? size : m_inc;
  const std::int64_t grown = std::int64_t(m_allocated) + amount;
  // Positions are 32-bit: a buffer beyond that cannot be addressed.
  if (grown > INT32_MAX) throw std::bad_alloc();
  auto* nb = new Byte[std::size_t(grown)];
  // The whole allocated range is copied, not just the written part, because a write with a
  // positive index may have put bytes beyond the written length.
  if (m_allocated > 0) std::memcpy(nb, m_buffer, std::size_t(m_allocated));
  delete[] m_buffer;
  m_buffer = nb;
  m_allocated = Integer(grown);
}

template <class T>
bool TMyMemory::writeValue(T v, Integer index) {
  // Room is made for a value at index 0 only. With 100 bytes allocated and 96 written, a 4-byte
  // value at index 4 would end at 104 and is refused.
  AllocateBuffer(Integer(sizeof(T)));
  const std::int64_t at = std::int64_t(m_writed) + index;
  if (at < 0 || at + std::int64_t(sizeof(T)) > m_allocated) return false;
  // Copied bytewise because the target offset need not be aligned for T.
  std::memcpy(m_buffer + at, &v, sizeof(T));
  if (index == 0) m_writed += Integer(sizeof(T));
  return true;
}

template <class T>
T TMyMemory::readValue(Integer index) {
  // With 10 bytes written and the position at 8, a 4-byte read would end at 12: it answers 0, sets
  // the flag and leaves the position at 8.
  const std::int64_t at = std::int64_t(m_position) + index;
  if (at < 0 || at + std::int64_t(sizeof(T)) > m_writed) {
    m_readFailed = true;
    return T(0);
  }
  T v;
  std::memcpy(&v, m_buffer + at, sizeof(T));
  if (index == 0) m_position += Integer(sizeof(T));
  return v;
}

bool TMyMemory::WriteBYTE(Byte data, Integer index) { return writeValue(data, index); }
bool TMyMemory::WriteShort(std::int8_t data, Integer index) { return writeValue(data, index); }
bool TMyMemory::WriteWORD(Word data, Integer index) { return writeValue(data, index); }
bool TMyMemory::WriteSmall(SmallInt data, Integer index) { return writeValue(data, index); }
bool TMyMemory::WriteDWORD(Cardinal data, Integer index) { return writeValue(data, index); }
bool TMyMemory::WriteInteger(Integer data, Integer index) { return writeValue(data, index); }

bool TMyMemory::WriteFromBuffer(const void* buf, Integer size) {
  if (size < 0) return false;
  // This may free the old block, so buf must not point into this buffer.
  AllocateBuffer(size);
  if (size > 0) std::memcpy(m_buffer + m_writed, buf, std::size_t(size));
  m_writed += size;
  return true;
}

Byte TMyMemory::ReadBYTE(Integer index) { return readValue<Byte>(index); }
std::int8_t TMyMemory::ReadShort(Integer index) { return readValue<std::int8_t>(index); }
Word TMyMemory::ReadWORD(Integer index) { return readValue<Word>(index); }
SmallInt TMyMemory::ReadSmall(Integer index) { return readValue<SmallInt>(index); }
Cardinal TMyMemory::ReadDWORD(Integer index) { return readValue<Cardinal>(index); }
Integer TMyMemory::ReadInteger(Integer index) { return readValue<Integer>(index); }

bool TMyMemory::ReadToBuffer(void* buf, Integer size) {
  // A position past the written length gives a negative remainder, so even a read of 0 bytes fails
  // there.
  if (size < 0 || m_position < 0 || std::int64_t(m_writed) - m_position < size) {
    m_readFailed = true;
    return false;
  }
  if (size > 0) std::memcpy(buf, m_buffer + m_position, std::size_t(size));
  m_position += size;
  return true;
}

void TMyMemory::Seek(Integer index) {
  // Room is added after the written length, not after the read position; the written length itself
  // does not change.
  if (index > 0) AllocateBuffer(index);
  // Unsigned addition wraps instead of overflowing. The position may end up negative or past the
  // data, which the read methods check.
  m_position = Integer(Cardinal(m_position) + Cardinal(index));
}

bool TMyMemory::WritedSeek(Integer index) {
  // A sum above INT32_MAX turns negative when narrowed, and SetWrited then refuses it.
  return SetWrited(Integer(std::int64_t(m_writed) + index));
}

bool TMyMemory::SetWrited(Integer pos) {
  // Reads are checked against the written length, so it must never pass the buffer's end.
  if (pos < 0 || pos > m_allocated) return false;
  m_writed = pos;
  return true;
}

void TMyMemory::SetStreamSize(Integer size) {
  if (size < 0) throw std::bad_array_new_length();
  // Allocated before the old block is freed, so a failure leaves the buffer as it was. The old
  // contents are dropped, and the new bytes count as written although they hold no defined values
  // until the caller fills them.
  auto* nb = new Byte[std::size_t(size)];
  delete[] m_buffer;
  m_buffer = nb;
  m_allocated = m_writed = size;
  m_position = 0;
  m_readFailed = false;
}

void TMyMemory::LoadFromFile(const std::string& filename) {
  // The size is measured through a separate open. If the file shrinks before the read, the read
  // falls short and throws; if it grows, only the measured bytes are loaded.
  const std::int64_t size = fileSizeOf(filename);
  if (size > INT32_MAX) throw EInOutError("file too large: " + filename, EFBIG);
  TMyFile f;
  if (!f.OpenRead(filename)) throw EInOutError("cannot open " + filename, errno);
  std::unique_ptr<Byte[]> nb(new Byte[std::size_t(size)]);
  if (!f.Read(nb.get(), Integer(size))) throw EInOutError("cannot read " + filename, EIO);
  delete[] m_buffer;
  m_buffer = nb.release();
  m_position = 0;
  m_writed = m_allocated = Integer(size);
  m_readFailed = false;
}

bool TMyMemory::SaveToFile(const std::string& filename) const {
  return replaceFileContents(filename, m_buffer, m_writed > 0 ? std::size_t(m_writed) : 0);
}

bool replaceFileContents(const std::string& filename, const void* data, std::size_t size) {
  return replaceFile(filename, [&](int fd) { return writeFully(fd, data, std::int64_t(size)); });
}

Single TMyMemory::Progress() const {
  // The read position as a percentage of the written length: 25 of 200 gives 12.5. An empty buffer
  // counts as finished, which also avoids dividing by zero.
  if (m_allocated != 0 && m_writed != 0)
    return Single(double(m_position) / double(m_writed) * 100.0);
  return 100.0f;
}

// ---------------------------------------------------------------------------------------
// CFixedMemStream

void CFixedMemStream::Buf::reset(char* p, Cardinal n) {
  base = p;
  len = n;
  // The get area spans the whole block at once, so bytes can be read before anything was written
  // through the stream.
  setg(p, p, p + n);
  setp(p, p + n);
}

CFixedMemStream::Buf::pos_type CFixedMemStream::Buf::seekoff(off_type off,
                                                             std::ios_base::seekdir dir,
                                                             std::ios_base::openmode which) {
  const bool in = (which & std::ios_base::in) != 0, out = (which & std::ios_base::out) != 0;
  if (!in && !out) return pos_type(off_type(-1));
  off_type from = 0;
  if (dir == std::ios_base::cur)
    from = in ? gptr() - eback() : pptr() - pbase();
  else if (dir == std::ios_base::end)
    from = off_type(len);
  const off_type to = from + off;
  if (to < 0 || to > off_type(len)) return pos_type(off_type(-1));
  if (in) setg(base, base + to, base + len);
  if (out) {
    // setp puts the write position back at the start, so it has to be advanced to the target
    // again.
    setp(base, base + len);
    // pbump takes an int; a block beyond 2 GiB is advanced in steps.
    for (off_type left = to; left > 0;) {
      // For a target of 3221225472 the steps are 2147483647 and 1073741825.
      const int step = left > INT_MAX ? INT_MAX : int(left);
      pbump(step);
      left -= step;
    }
  }
  return pos_type(to);
}

CFixedMemStream::Buf::pos_type CFixedMemStream::Buf::seekpos(pos_type pos,
                                                             std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

// The base class is constructed before m_buf, so it starts without a buffer; the later rdbuf call
// installs m_buf and clears the error state that the null buffer caused.
CFixedMemStream::CFixedMemStream(void* ptr, Cardinal len) : std::iostream(nullptr) {
  m_buf.reset(static_cast<char*>(ptr), ptr ? len : 0);
  rdbuf(&m_buf);
}

void* CFixedMemStream::Detach() {
  void* p = m_buf.base;
  m_buf.reset(nullptr, 0);
  // Drops error flags left from use of the old block; with both areas empty, the next read or
  // write fails anew.
  clear();
  return p;
}

void CFixedMemStream::SetSize(Integer) { debugMessage(0, ""); }

// ---------------------------------------------------------------------------------------
// Helpers

std::int64_t fileSizeOf(const std::string& filename) {
  int fd;
  do fd = ::open(filename.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EInOutError("cannot open " + filename, errno);
  struct stat st;
  const int r = ::fstat(fd, &st);
  // Saved before close, which may overwrite errno.
  const int err = errno;
  ::close(fd);
  if (r != 0) throw EInOutError("cannot measure " + filename, err);
  return std::int64_t(st.st_size);
}

bool tryGetMem(void*& p, std::size_t size) {
  p = size ? std::malloc(size) : nullptr;
  return p != nullptr;
}

std::unique_ptr<std::fstream> openFileStream(const std::string& filename,
                                             std::ios_base::openmode mode) {
  try {
    auto fs = std::make_unique<std::fstream>(filename, mode);
    if (!fs->is_open()) return nullptr;
    return fs;
  } catch (...) {
    // Allocation failures and stream exceptions end up here too, so the caller has a single
    // failure result to test.
    return nullptr;
  }
}

std::string getBareFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Searched after the folder is cut off, so dots in folder names do not count. Only the last
  // extension goes: "a/b.tar.gz" gives "b.tar", and ".profile" gives an empty name.
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string buildFilePath(const std::string& folder, const std::string& fileName) {
  // An empty folder does not take this branch: "" and "x" give "/x".
  if (!folder.empty() && folder.back() == '/') return folder + fileName;
  return folder + '/' + fileName;
}

char16_t* allocWideCopy(const char16_t* text) {
  std::size_t n = 0;
  while (text[n]) ++n;
  void* p = nullptr;
  // Two bytes per code unit plus two for the terminator: a text of 3 units takes 8 bytes.
  if (!tryGetMem(p, n * 2 + 2)) return nullptr;
  std::memcpy(p, text, n * 2 + 2);
  return static_cast<char16_t*>(p);
}

void debugMessage(Integer, std::string_view) {}

Integer skipSpaces(const char*& p) {
  Integer n = 0;
  while (*p == ' ') {
    ++p;
    ++n;
  }
  return n;
}

bool parseDecimal(const char* p, Integer& value, Integer& count) {
  value = 0;
  // p is the function's own copy, so the caller advances by count itself: "  42x" gives value 42
  // and count 4. Without a digit, value is 0 and count holds the spaces; a sign is not accepted.
  count = skipSpaces(p);
  if (!isAnsiDigit(*p)) return false;
  Cardinal v = 0;  // a long digit run wraps in 32 bits rather than overflowing
  for (; isAnsiDigit(*p); ++p) {
    v = v * 10u + Cardinal(*p - '0');
    ++count;
  }
  // The wrapped result is still reported as a success: "4294967297" yields 1.
  value = Integer(v);
  return true;
}

Integer charCountBefore(const char* text, char c) {
  Integer n = 0;
  while (text[n] != 0 && text[n] != c) ++n;
  // For "key=1" and '=' this is 3; when c does not occur, it is the length of the text.
  return n;
}

bool writeAnsiText(std::ostream& stream, const char* text) {
  const std::size_t n = std::strlen(text);
  stream.write(text, std::streamsize(n));
  // The stream's whole state is tested, so a stream that had already failed answers false as well.
  return bool(stream);
}

}  // namespace vg
