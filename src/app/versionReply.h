// The version service's reply: an XML document whose document element's children "bool",
// "version", "message", "dlurl" and "binurl" tell the newest published version, its notes and
// its download page. What a reply gave stays in four globals (and the version in the profile)
// for the rest of the run.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "base/types.h"

namespace vg {
class CAppProfile;
}

namespace vg::app {

// The version text as sent, the download page to offer, the program file's address (kept, not
// used) and the notes.
extern QString latestVersionText;
extern QString latestDownloadUrl;
extern QString latestBinaryUrl;
extern QStringList latestNotes;

// This build's version, the one a published version is compared with.
inline constexpr Cardinal kBuildMajorVersion = 6;
inline constexpr Cardinal kBuildMinorBuild = 211;  // minor * 100 + build

// A reply read as XML: its document element's direct children (name, text) in order.
struct SVersionDocument {
  bool loaded = false;
  std::vector<std::pair<QString, QString>> children;
};
SVersionDocument loadVersionDocument(const QByteArray& body);

// Takes the reply's elements in order into the profile's version fields and the globals
// (latestDownloadUrl starts as generalPage, latestBinaryUrl empty); stops with false at the
// first element that is missing or does not read, keeping what was taken before it.
bool parseVersionInfo(const SVersionDocument& document, CAppProfile& profile,
                      const QString& generalPage);

// The outcome of a reply that parsed: 3 for a newer version, 2 for none, 6 for another major
// version.
Cardinal publishedVersionStatus(const CAppProfile& profile);

}  // namespace vg::app
