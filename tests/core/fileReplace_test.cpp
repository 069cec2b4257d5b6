#include "core/fileReplace.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vg {
namespace {

namespace fs = std::filesystem;

class FileReplace : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = testing::TempDir() + "vg_replace_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  static bool save(const fs::path& p, const std::string& text) {
    return replaceFile(
        p.string(), [&](int fd) { return writeFully(fd, text.data(), std::int64_t(text.size())); });
  }
  fs::path dir;
};

// A target name as long as the file system takes (255 bytes) is saved: the temporary's name
// does not grow with it.
TEST_F(FileReplace, LongestFileNameSaves) {
  const long maxName = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  for (long len : {long(241), long(250), maxName}) {
    if (len <= 0 || len > 255) continue;
    const fs::path p = dir / std::string(std::size_t(len), 'n');
    ASSERT_TRUE(save(p, "one")) << len;
    ASSERT_TRUE(save(p, "two")) << len;
    EXPECT_EQ(readFile(p), "two");
    fs::remove(p);
  }
  EXPECT_TRUE(names().empty());
}

// Saving onto a symbolic link replaces the file it points to; the link stays a link.
TEST_F(FileReplace, SymbolicLinkIsWrittenThrough) {
  fs::create_directory(dir / "real");
  const fs::path target = dir / "real" / "doc.bin", link = dir / "link.bin";
  ASSERT_TRUE(save(target, "OLD"));
  ::chmod(target.c_str(), 0640);
  fs::create_symlink("real/doc.bin", link);
  ASSERT_TRUE(save(link, "NEW"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(readFile(target), "NEW");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names(), (std::vector<std::string>{"link.bin", "real"}));
}

// A device cannot be replaced: it is written in place, and a full one fails the save.
TEST_F(FileReplace, DeviceIsWrittenInPlace) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(save("/dev/full", std::string(100000, 'x')));
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  if (::access("/dev/null", W_OK) == 0) {
    EXPECT_TRUE(save("/dev/null", "x"));
  }
}

// A pipe is written in place without waiting: with no reader the save fails at once, and with a
// reader that does not read it fails once the pipe is full, where a blocking open or write would
// hang for ever.
TEST_F(FileReplace, PipeTargetFailsWithoutWaiting) {
  const fs::path p = dir / "pipe";
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  EXPECT_FALSE(save(p, "x"));
  const int reader = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(save(p, std::string(4 << 20, 'x')));
  ::close(reader);
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A failing writer, or one that cannot create its temporary, leaves the folder as it was and
// tells a creation failure apart.
TEST_F(FileReplace, FailuresLeaveTheOldFile) {
  const fs::path p = dir / "doc.bin";
  ASSERT_TRUE(save(p, "OLD"));
  int createError = -1;
  EXPECT_FALSE(replaceFile(
      p.string(), [](int) { return false; }, &createError));
  EXPECT_EQ(createError, 0);
  EXPECT_EQ(readFile(p), "OLD");
  EXPECT_EQ(names(), std::vector<std::string>{"doc.bin"});
  EXPECT_FALSE(
      replaceFile((dir / "no" / "x.bin").string(), [](int) { return true; }, &createError));
  EXPECT_EQ(createError, ENOENT);
}

// A temporary left by a process killed in the middle of a save is removed by the next save of
// the same file; a temporary of another file stays.
TEST_F(FileReplace, TemporaryOfAKilledSaveIsRemovedByTheNextSave) {
  const fs::path p = dir / "doc.bin", other = dir / "other.bin";
  ASSERT_TRUE(save(p, "OLD"));
  for (const fs::path& target : {p, other}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      replaceFile(target.string(), [](int fd) {
        const std::string half(1 << 16, 'h');
        writeFully(fd, half.data(), std::int64_t(half.size()));
        ::raise(SIGKILL);
        return true;
      });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  ASSERT_EQ(names().size(), 3u);  // doc.bin and two temporaries
  ASSERT_TRUE(save(p, "NEW"));
  EXPECT_EQ(readFile(p), "NEW");
  const std::vector<std::string> left = names();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1], "doc.bin");  // the other file's temporary (".~...") sorts first
  ASSERT_TRUE(save(other, "X"));
  EXPECT_EQ(names(), (std::vector<std::string>{"doc.bin", "other.bin"}));
}

}  // namespace
}  // namespace vg
