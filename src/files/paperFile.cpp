// The document file's shared state: the event link the start-up installs, the side limit of a
// load, and the header of a file on disk.
#include "files/paperFile.h"

#include <sys/stat.h>

#include "events/eventSource.h"
#include "codec/stream.h"
#include "files/paperMessages.h"

namespace vg {

namespace {

IPaperEventLink* g_eventLink = nullptr;
Integer g_sideLimit = 0;

}  // namespace

IPaperEventLink* setPaperEventLink(IPaperEventLink* link) {
  IPaperEventLink* old = g_eventLink;
  g_eventLink = link;
  return old;
}

IPaperEventLink* paperEventLink() { return g_eventLink; }

void setPaperFileSideLimit(Integer side) { g_sideLimit = side > 0 ? side : 0; }

Integer paperFileSideLimit() { return g_sideLimit > 0 ? g_sideLimit : 32767; }

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::u16string fileTitle(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
}

Byte readPaperFileHeader(const std::string& path, SPaperHeader& header) {
  if (!fileExists(path)) return 4;
  try {
    TFileStream f;
    if (!f.open(path, TFileStream::Mode::Read)) return 6;
    SPaperReadContext ctx;
    return readPaperHeader(f, header, ctx);
  } catch (...) {
    return 3;
  }
}

}  // namespace vg
