/*
 * Exercises the binary file wrapper, the growable memory buffer, the stream over a fixed block,
 * and the small text, path and allocation helpers. Tests that touch the disk share one fixture,
 * which gives each its own temporary directory and lets them check which files a save leaves
 * behind. The buffer tests treat the written length, the allocated room and the read position as
 * three separate numbers. Failure tests look at both the reported error and the state left
 * afterwards, since a failed load or save must not damage what was there before.
 */
#include "core/MyStream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vg {
namespace {

// A fresh directory per test, removed with its files afterwards.
class TempDir : public testing::Test {
 protected:
  // mkdtemp replaces the X characters in place, so it needs a writable string, and dir is set only
  // once the directory exists.
  void SetUp() override {
    std::string tmpl = testing::TempDir() + "vg_mystream_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  // The mode is restored first because a test that stops early may leave the directory read-only,
  // and then no entry could be removed. Clearing goes one level deep: rmdir takes only empty
  // folders, so a test that puts files into a subfolder has to delete them itself.
  void TearDown() override {
    ::chmod(dir.c_str(), 0755);
    for (const auto& n : listDir()) {
      const std::string p = dir + "/" + n;
      if (::unlink(p.c_str()) != 0) ::rmdir(p.c_str());
    }
    ::rmdir(dir.c_str());
  }
  // The order is whatever readdir yields, so callers compare it only with lists of one name. A
  // directory that cannot be opened gives an empty list.
  std::vector<std::string> listDir() const {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
          out.push_back(e->d_name);
      ::closedir(d);
    }
    return out;
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  // The temporary stream is closed at the end of the statement, so the data is in the file before
  // the caller goes on.
  static void writeFile(const std::string& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
  }
  // A missing file reads as an empty string, so comparing with non-empty text also catches a file
  // that has vanished.
  static std::string readFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string dir;
};

// ---- TMyFile ----

using MyFile = TempDir;

TEST_F(MyFile, ValuesRoundTripLittleEndian) {
  TMyFile f;
  ASSERT_TRUE(f.OpenWrite(path("a.bin")));
  EXPECT_TRUE(f.WriteBYTE(0xAB));
  EXPECT_TRUE(f.WriteWORD(0x1234));
  EXPECT_TRUE(f.WriteDWORD(0xDEADBEEF));
  EXPECT_TRUE(f.Write("xyz", 3));
  EXPECT_TRUE(f.Close());
  EXPECT_FALSE(f.Failed());
  // 1 + 2 + 4 + 3 = 10 bytes, low byte first. The \xDE escape ends at x because x is not a hex
  // digit; text starting with a to f would be swallowed by it.
  EXPECT_EQ(readFile(path("a.bin")), std::string("\xAB\x34\x12\xEF\xBE\xAD\xDExyz", 10));

  ASSERT_TRUE(f.OpenRead(path("a.bin")));
  EXPECT_EQ(f.ReadBYTE(), 0xAB);
  EXPECT_EQ(f.ReadWORD(), 0x1234);
  // Seek is relative to the current position: after a byte and a word it goes from 3 back to 1, so
  // the same word is read again.
  EXPECT_TRUE(f.Seek(-2));
  EXPECT_EQ(f.ReadWORD(), 0x1234);
  EXPECT_EQ(f.ReadDWORD(), 0xDEADBEEFu);
  char buf[3];
  EXPECT_TRUE(f.Read(buf, 3));
  EXPECT_FALSE(f.Failed());
}

TEST_F(MyFile, ShortReadsAreReported) {
  writeFile(path("s.bin"), "abc");
  TMyFile f;
  ASSERT_TRUE(f.OpenRead(path("s.bin")));
  char buf[4] = {};
  EXPECT_FALSE(f.Read(buf, 4));
  EXPECT_TRUE(f.Failed());

  ASSERT_TRUE(f.OpenRead(path("s.bin")));  // reopening clears the flag
  EXPECT_FALSE(f.Failed());
  EXPECT_EQ(f.ReadDWORD(), 0u);  // only three bytes: reported, value 0
  EXPECT_TRUE(f.Failed());

  // 'a' is 0x61 and 'b' is 0x62, giving 0x6261 with the low byte first. Using up the file exactly
  // is no failure; only the read after the last byte sets the flag.
  ASSERT_TRUE(f.OpenRead(path("s.bin")));
  EXPECT_EQ(f.ReadWORD(), 0x6261);
  EXPECT_EQ(f.ReadBYTE(), 'c');
  EXPECT_FALSE(f.Failed());
  EXPECT_EQ(f.ReadBYTE(), 0);
  EXPECT_TRUE(f.Failed());

  EXPECT_FALSE(f.OpenRead(path("missing")));
  EXPECT_FALSE(f.Read(buf, 1));  // nothing open
}

TEST_F(MyFile, FailedWritesAreReported) {
  TMyFile f;
  // On Linux this device opens normally but refuses every write for lack of space. The four bytes
  // must fail in the Write call itself, so an error may not be held back until Close.
  if (!f.OpenWrite("/dev/full")) GTEST_SKIP() << "/dev/full not available";
  EXPECT_FALSE(f.Write("abcd", 4));
  EXPECT_FALSE(f.WriteBYTE(1));
  EXPECT_FALSE(f.WriteDWORD(1));
  EXPECT_TRUE(f.Failed());
  EXPECT_FALSE(f.OpenWrite(path("no/such/dir")));
}

// ---- TMyMemory ----

TEST(MyMemory, GrowsByIncrement) {
  TMyMemory m(16);
  EXPECT_EQ(m.Allocated(), 16);
  for (int i = 0; i < 16; ++i) m.WriteBYTE(Byte(i));
  EXPECT_EQ(m.Allocated(), 16);
  // The 17th byte no longer fits into 16, so one increment is added: 16 + 16 = 32.
  m.WriteBYTE(16);
  EXPECT_EQ(m.Allocated(), 32);
  EXPECT_EQ(m.Writed(), 17);
  // A block larger than the increment grows by its own size.
  std::vector<Byte> big(100, 7);
  // 17 + 100 = 117 bytes are needed and 32 are there, so the room becomes 32 + 100 = 132 and not a
  // multiple of 16.
  m.WriteFromBuffer(big.data(), 100);
  EXPECT_EQ(m.Allocated(), 132);
  // Appending has not moved the read position, so reading starts at byte 0.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(m.ReadBYTE(), i);
}

TEST(MyMemory, IndexedReadsAndWrites) {
  TMyMemory m(8);
  m.WriteWORD(0x1234, 0);
  // Index 0 reads at the position and advances, which is why two equal calls return the two bytes
  // in turn. Any other index tried here only peeks.
  EXPECT_EQ(m.ReadBYTE(0), 0x34);
  EXPECT_EQ(m.ReadBYTE(0), 0x12);

  m.WriteDWORD(0x11111111);
  // Write indexes count from the written length: 6 - 4 = 2, so the bytes 2 to 5 are replaced and
  // the length stays 6.
  m.WriteDWORD(0xA1B2C3D4, -4);  // patches the last four bytes
  EXPECT_EQ(m.Writed(), 6);
  EXPECT_EQ(m.ReadDWORD(0), 0xA1B2C3D4u);

  m.First();
  EXPECT_EQ(m.ReadBYTE(1), 0x12);  // a peek leaves the position
  EXPECT_EQ(m.Position(), 0);
  EXPECT_EQ(m.ReadSmall(0), SmallInt(0x1234));
  m.WriteShort(-2);
  m.WriteSmall(-3);
  m.WriteInteger(-4);
  // ReadSmall(0) moved the position to 2, so this lands on 6, just after the patched value, where
  // the three signed numbers start.
  m.Seek(4);
  EXPECT_EQ(m.ReadShort(), -2);
  EXPECT_EQ(m.ReadSmall(), -3);
  EXPECT_EQ(m.ReadInteger(), -4);
  EXPECT_EQ(m.ReadRemain(), 0);
  EXPECT_FALSE(m.ReadFailed());
}

TEST(MyMemory, ReadsPastTheEndFailWithoutMoving) {
  TMyMemory m(64);  // room beyond the written bytes must not be readable
  m.WriteBYTE(1);
  m.WriteBYTE(2);
  m.WriteBYTE(3);
  struct Case {
    Integer position, index, size;
    bool ok;
  };
  // What counts is whether position + index up to its last byte lies inside the three written
  // bytes. Position 5 with index -3 reads byte 2 and succeeds, although 5 itself is past the end.
  // In the last row, adding the size to 0x7FFFFFFF would overflow 32 bits, so the range test must
  // not wrap.
  const Case cases[] = {
      {0, 0, 2, true},   {0, 0, 4, false}, {1, 0, 2, true},           {1, 1, 2, false},
      {2, 0, 1, true},   {3, 0, 1, false}, {0, -1, 1, false},         {2, -2, 2, true},
      {-1, 0, 1, false}, {5, -3, 1, true}, {0, 0x7FFFFFFF, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << "+" << c.index << " size " << c.size);
    m.SetPosition(c.position);
    // Without the reset, a failure in an earlier row could be taken for one in this row.
    m.ResetReadFailed();
    Cardinal v = 0;
    if (c.size == 1)
      v = m.ReadBYTE(c.index);
    else if (c.size == 2)
      v = m.ReadWORD(c.index);
    else
      v = m.ReadDWORD(c.index);
    EXPECT_EQ(m.ReadFailed(), !c.ok);
    if (!c.ok) {
      EXPECT_EQ(v, 0u);
    }
    const Integer advanced = (c.ok && c.index == 0) ? c.size : 0;
    EXPECT_EQ(m.Position(), c.position + advanced);
  }
}

TEST(MyMemory, ReadToBufferNeedsAllBytes) {
  TMyMemory m(16);
  for (int i = 0; i < 9; ++i) m.WriteBYTE(Byte(i));
  Byte buf[10] = {};
  // Ten bytes would fit the allocated 16, but only nine were written, and the written length is
  // the limit.
  EXPECT_FALSE(m.ReadToBuffer(buf, 10));
  EXPECT_EQ(m.Position(), 0);
  EXPECT_TRUE(m.ReadFailed());
  EXPECT_TRUE(m.ReadToBuffer(buf, 9));
  EXPECT_EQ(buf[8], 8);
  EXPECT_EQ(m.Position(), 9);
  EXPECT_FALSE(m.ReadToBuffer(buf, -1));
  m.Seek(-3);
  EXPECT_TRUE(m.ReadToBuffer(buf, 3));
  EXPECT_EQ(buf[0], 6);
}

TEST(MyMemory, WritesOutsideTheBufferAreRefused) {
  TMyMemory m(8);
  m.WriteDWORD(0x01020304);
  EXPECT_FALSE(m.WriteDWORD(0xFFFFFFFF, -5));  // before the buffer start
  // An indexed write past the end does not enlarge the buffer, unlike an append.
  EXPECT_FALSE(m.WriteBYTE(0xFF, 100));        // beyond the buffer end
  EXPECT_EQ(m.Writed(), 4);
  EXPECT_EQ(m.ReadDWORD(), 0x01020304u);
  EXPECT_FALSE(m.WriteFromBuffer("x", -1));
  // The written length never passes the buffer end, so reads stay inside it.
  EXPECT_FALSE(m.WritedSeek(100));
  EXPECT_FALSE(m.WritedSeek(-5));
  EXPECT_EQ(m.Writed(), 4);
  // 4 - 4 = 0 is the lowest length allowed, and the full allocation, tried next, the highest; both
  // limits are inclusive.
  EXPECT_TRUE(m.WritedSeek(-4));
  EXPECT_TRUE(m.SetWrited(m.Allocated()));
}

TEST(MyMemory, SeekProgressAndStreamSize) {
  TMyMemory m(16);
  // An empty buffer counts as fully read, which avoids dividing 0 by 0.
  EXPECT_EQ(m.Progress(), 100.0f);
  std::vector<Byte> data(200, 1);
  m.WriteFromBuffer(data.data(), 200);
  const Integer alloc = m.Allocated();
  // The position becomes 100, well inside the data, yet room is ensured up to 200 + 100 = 300, so
  // a forward seek can enlarge the buffer.
  m.Seek(100);
  EXPECT_EQ(m.Allocated(), alloc + 100);  // room is measured from the written length
  EXPECT_EQ(m.Progress(), 50.0f);
  m.Seek(-3);
  EXPECT_EQ(m.Position(), 97);
  EXPECT_EQ(m.Allocated(), alloc + 100);
  EXPECT_EQ(m.ReadRemain(), 103);
  // Before the buffer start nothing can be read: never more than the written length.
  for (Integer back : {-98, -1000, -0x7FFFFFFF}) {
    // The first step gives 97 - 98 = -1, where plain subtraction would report 200 + 1 = 201
    // readable bytes. For the last step that difference would not even fit in 32 bits.
    m.SetPosition(97);
    m.Seek(back);
    EXPECT_LT(m.Position(), 0);
    EXPECT_EQ(m.ReadRemain(), 0);
  }
  m.Last();
  EXPECT_EQ(m.Position(), 200);
  m.Clear();
  EXPECT_EQ(m.Writed(), 0);
  EXPECT_EQ(m.Progress(), 100.0f);
  // This sets the room and the written length to exactly 5, without rounding up to the increment,
  // which stays 16 for later growth.
  m.SetStreamSize(5);
  EXPECT_EQ(m.Allocated(), 5);
  EXPECT_EQ(m.Writed(), 5);
  EXPECT_EQ(m.Inc(), 16);
}

using MyMemoryFile = TempDir;

TEST_F(MyMemoryFile, SaveAndLoadRoundTrip) {
  TMyMemory m(4);
  for (Cardinal v : {1u, 0xFFFFFFFFu, 0x12345678u}) m.WriteDWORD(v);
  const std::string p = path("events.bin");
  ASSERT_TRUE(m.SaveToFile(p));
  EXPECT_EQ(listDir(), std::vector<std::string>{"events.bin"});  // no temporary left

  TMyMemory r(1000);
  // Loading makes the buffer exactly as large as the file, 12 bytes, even though it had room for
  // 1000; the increment is kept.
  r.LoadFromFile(p);
  EXPECT_EQ(r.Writed(), 12);
  EXPECT_EQ(r.Allocated(), 12);
  EXPECT_EQ(r.Inc(), 1000);
  EXPECT_EQ(r.ReadDWORD(), 1u);
  EXPECT_EQ(r.ReadDWORD(), 0xFFFFFFFFu);
  EXPECT_EQ(r.ReadDWORD(), 0x12345678u);
  EXPECT_EQ(r.ReadDWORD(), 0u);
  EXPECT_TRUE(r.ReadFailed());

  // Saving over an existing file replaces it and keeps its permissions.
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  TMyMemory two(4);
  // The low byte 0x42 comes first, so the file reads "BA". The exact match also shows that nothing
  // of the former 12 bytes remains.
  two.WriteWORD(0x4142);
  ASSERT_TRUE(two.SaveToFile(p));
  EXPECT_EQ(readFile(p), "BA");
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  TMyMemory empty(4);
  ASSERT_TRUE(empty.SaveToFile(path("empty.bin")));
  // An empty file is valid input: the load succeeds and drops the 12 bytes held before.
  r.LoadFromFile(path("empty.bin"));
  EXPECT_EQ(r.Writed(), 0);
}

TEST_F(MyMemoryFile, LoadErrorsLeaveTheBuffer) {
  TMyMemory m(8);
  m.WriteDWORD(42);
  try {
    m.LoadFromFile(path("missing.bin"));
    FAIL() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.errorCode, ENOENT);
  }
  EXPECT_THROW(m.LoadFromFile(dir), EInOutError);  // a folder opens but cannot be read
  // The old contents survive both failures, so a load may replace the buffer only after the whole
  // file has been read.
  EXPECT_EQ(m.Writed(), 4);
  EXPECT_EQ(m.ReadDWORD(), 42u);
}

TEST_F(MyMemoryFile, FileTooLargeIsRefusedNotTruncated) {
  // A sparse file of 4 GiB + 3 bytes: its size would wrap to 3 in 32 bits.
  const std::string p = path("huge.bin");
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // ftruncate sets the length without writing data. The cast comes before the shift because 1 <<
  // 32 does not fit in an int.
  const bool sized = ::ftruncate(fd, (std::int64_t(1) << 32) + 3) == 0;
  ::close(fd);
  if (!sized) GTEST_SKIP() << "cannot create a sparse file here";
  EXPECT_EQ(fileSizeOf(p), (std::int64_t(1) << 32) + 3);
  TMyMemory m(8);
  m.WriteBYTE(9);
  try {
    m.LoadFromFile(p);
    FAIL() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.errorCode, EFBIG);
  }
  EXPECT_EQ(m.Writed(), 1);
  EXPECT_EQ(m.ReadBYTE(), 9);
}

TEST_F(MyMemoryFile, FailedSaveKeepsTheOldFile) {
  const std::string p = path("doc.bin");
  writeFile(p, "OLD CONTENT");
  TMyMemory m(16);
  std::vector<Byte> data(4096, 'N');
  m.WriteFromBuffer(data.data(), Integer(data.size()));

  // The write fails part-way: files may not grow beyond 100 bytes.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // The default action of SIGXFSZ ends the process. When it is ignored, the write past the limit
  // returns an error that SaveToFile can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim = old;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  lim.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
  // The result is kept and checked only after limit and handler are restored, so a failing check
  // cannot leave them in force for later tests.
  const bool saved = m.SaveToFile(p);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(readFile(p), "OLD CONTENT");
  EXPECT_EQ(listDir(), std::vector<std::string>{"doc.bin"});
}

TEST_F(MyMemoryFile, FailedRenameOrMissingFolderIsReported) {
  TMyMemory m(16);
  m.WriteDWORD(7);
  // The target is a folder with a file in it: the rename over it fails.
  const std::string sub = path("sub");
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  writeFile(sub + "/keep", "K");
  EXPECT_FALSE(m.SaveToFile(sub));
  EXPECT_EQ(readFile(sub + "/keep"), "K");
  // The failed rename must also clear away the temporary file, or it would be listed here.
  EXPECT_EQ(listDir(), std::vector<std::string>{"sub"});
  ::unlink((sub + "/keep").c_str());

  EXPECT_FALSE(m.SaveToFile(path("no/such/folder/x.bin")));
}

TEST_F(MyMemoryFile, SaveIntoReadOnlyFolderFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string p = path("doc.bin");
  writeFile(p, "OLD");
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  TMyMemory m(16);
  m.WriteDWORD(1);
  // The owner could still overwrite doc.bin in a 0555 folder, but no new file can be created
  // there, and saving depends on one.
  EXPECT_FALSE(m.SaveToFile(p));
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(readFile(p), "OLD");
}

// ---- CFixedMemStream ----

TEST(FixedMemStream, ReadsSeeksAndNeverGrows) {
  char block[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  {
    CFixedMemStream s(block, 8);
    char buf[4];
    ASSERT_TRUE(s.read(buf, 3));
    EXPECT_EQ(std::string(buf, 3), "abc");
    // Two before the end of 8 is offset 6, which holds 'g'; reading it moves the position to 7.
    s.seekg(-2, std::ios::end);
    EXPECT_EQ(s.get(), 'g');
    EXPECT_EQ(s.tellg(), 7);
    s.seekg(9);
    EXPECT_TRUE(s.fail());  // beyond the block
    // A stream in a failed state ignores seekp and write, so the flags have to be cleared first.
    s.clear();
    s.seekp(6);
    s.write("XY", 2);
    EXPECT_TRUE(s.good());
    s.write("Z", 1);  // past the end: refused, the block is not replaced
    EXPECT_TRUE(s.bad());
    s.clear();
    s.SetSize(100);
    EXPECT_EQ(s.Size(), 8u);
    EXPECT_EQ(s.Memory(), block);
  }
  EXPECT_EQ(std::string(block, 8), "abcdefXY");  // destroying the stream left the block

  CFixedMemStream s(block, 8);
  // Detach hands the block back and leaves the stream with size 0, so the next read meets the end
  // at once.
  EXPECT_EQ(s.Detach(), block);
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.get(), std::char_traits<char>::eof());
}

// ---- helpers ----

TEST(StreamHelpers, ParseDecimal) {
  struct Case {
    const char* text;
    bool ok;
    // count is the number of characters consumed, leading spaces included: "  0012 3" gives 2 + 4
    // = 6. Without digits the spaces still count and value becomes 0.
    Integer value, count;
  };
  const Case cases[] = {
      {"  42x", true, 42, 4},    {"  x", false, 0, 2}, {"7", true, 7, 1},
      {"", false, 0, 0},         {"\t1", false, 0, 0},  // only code 32 is a space
      {"  0012 3", true, 12, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from -1 reveals an output that the parser left unset.
    Integer v = -1, n = -1;
    EXPECT_EQ(parseDecimal(c.text, v, n), c.ok);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(n, c.count);
  }
  const char* p = "   a";
  EXPECT_EQ(skipSpaces(p), 3);
  EXPECT_EQ(*p, 'a');
}

TEST(StreamHelpers, TextAndPathHelpers) {
  // When the character is absent, the result is the whole length.
  EXPECT_EQ(charCountBefore("abc", 'x'), 3);
  EXPECT_EQ(charCountBefore("ab,c", ','), 2);
  EXPECT_EQ(charCountBefore("", ','), 0);
  EXPECT_TRUE(isAnsiDigit('0'));
  EXPECT_FALSE(isAnsiDigit('a'));

  EXPECT_EQ(buildFilePath("/tmp/", "a.png"), "/tmp/a.png");
  EXPECT_EQ(buildFilePath("/tmp", "a.png"), "/tmp/a.png");
  EXPECT_EQ(getBareFileName("/home/u/pic.v1.kxi"), "pic.v1");
  // A dot in a folder name is not taken for the start of an extension.
  EXPECT_EQ(getBareFileName("/home/u.d/pic"), "pic");
  EXPECT_EQ(getBareFileName("pic.png"), "pic");

  std::ostringstream os;
  EXPECT_TRUE(writeAnsiText(os, "hello"));
  EXPECT_EQ(os.str(), "hello");
  char small[3];
  CFixedMemStream fs(small, 3);
  EXPECT_FALSE(writeAnsiText(fs, "hello"));
}

TEST(StreamHelpers, AllocationHelpers) {
  // The pointer starts as a non-null dummy, never dereferenced, so the null seen afterwards must
  // come from the refused request.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_FALSE(tryGetMem(p, 0));
  EXPECT_EQ(p, nullptr);
  Byte* b = nullptr;
  // The caller owns this memory, like that of allocWideCopy below, and returns it with std::free,
  // not delete.
  ASSERT_TRUE(tryGetMem(b, 16));
  b[15] = 1;
  std::free(b);

  const char16_t* text = u"Ab\u3042";
  char16_t* copy = allocWideCopy(text);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), std::u16string(text));
  // The text has three 16-bit units, so index 3 holds the terminator.
  EXPECT_EQ(copy[3], u'\0');
  std::free(copy);

  EXPECT_EQ(openFileStream("/no/such/file", std::ios::in), nullptr);
  EXPECT_THROW(fileSizeOf("/no/such/file"), EInOutError);
}

}  // namespace
}  // namespace vg
