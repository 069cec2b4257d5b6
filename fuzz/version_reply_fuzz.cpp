// libFuzzer target: a version reply's body through the reader and the evaluation a check runs;
// whatever it takes, the outcome is one of the statuses a reply can give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/versionReply.h"
#include "profile/appProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vg;
  using namespace vg::app;
  CAppProfile p;
  const SVersionDocument d =
      loadVersionDocument(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!d.loaded && !d.children.empty()) std::abort();
  const QString general = QStringLiteral("https://example.invalid/download");
  if (parseVersionInfo(d, p, general)) {
    const Cardinal status = publishedVersionStatus(p);
    if (status != 2 && status != 3 && status != 6) std::abort();
    if (latestVersionText.isEmpty()) std::abort();
  }
  return 0;
}
