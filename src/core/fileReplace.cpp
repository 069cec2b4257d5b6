#include "core/fileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vg {

namespace {

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The file a save of filename writes: a symbolic link's final target (when it resolves).
std::string resolveTarget(const std::string& filename) {
  struct stat st;
  if (::lstat(filename.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return filename;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(filename.c_str(), nullptr),
                                                   &std::free);
  return real ? std::string(real.get()) : filename;
}

// The stem of every temporary of a target: ".~" and eight hex digits of the name's FNV-1a hash.
std::string temporaryStem(const std::string& name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  char buf[16];
  std::snprintf(buf, sizeof buf, ".~%08x.", unsigned(h));
  return buf;
}

// Removes temporaries of this target left by processes that no longer run.
void removeStaleTemporaries(const std::string& folder, const std::string& stem) {
  struct Closer {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, Closer> d(::opendir(folder.c_str()));
  if (!d) return;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string n = e->d_name;
    if (n.size() <= stem.size() + 4 || n.compare(0, stem.size(), stem) != 0 ||
        n.compare(n.size() - 4, 4, ".tmp") != 0)
      continue;
    char* end = nullptr;
    const long pid = std::strtol(n.c_str() + stem.size(), &end, 16);
    if (end == nullptr || *end != '.' || pid <= 0 || pid > INT_MAX || pid == ::getpid()) continue;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(d.get()), n.c_str(), 0);
  }
}

// Makes the rename durable. Only an input/output error counts as a failure: a folder that
// cannot be opened for reading or a file system without folder sync has nothing to report.
bool syncFolder(const std::string& folder) {
  const int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return true;
  const bool ok = ::fsync(fd) == 0 || errno != EIO;
  ::close(fd);
  return ok;
}

}  // namespace

bool writeFully(int fd, const void* p, std::int64_t n) {
  const auto* b = static_cast<const char*>(p);
  std::int64_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, b + done, std::size_t(n - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += w;
  }
  return true;
}

bool replaceFile(const std::string& filename, const FileWriter& write, int* createError) {
  if (createError != nullptr) *createError = 0;
  const std::string target = resolveTarget(filename);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;

  // A device or a pipe cannot be replaced: write into it, opened without waiting (a pipe with
  // no reader would hold the open, and a full one the writes, for ever).
  if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    const int fd = openRetrying(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK);
    if (fd < 0) {
      if (createError != nullptr) *createError = errno;
      return false;
    }
    bool ok = write(fd);
    ok = (::close(fd) == 0) && ok;
    return ok;
  }

  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : folder;
  const std::string stem = temporaryStem(target.substr(slash == std::string::npos ? 0 : slash + 1));
  removeStaleTemporaries(folder, stem);

  static std::atomic<unsigned> serial{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%x.%x.tmp", unsigned(::getpid()), serial++);
    tmp = prefix + stem + buf;
    fd = openRetrying(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    if (createError != nullptr) *createError = errno;
    return false;
  }

  // The replacement keeps the permissions of the file it replaces.
  if (exists && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);

  bool ok = write(fd) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  return syncFolder(folder);
}

}  // namespace vg
