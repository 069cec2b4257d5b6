/*
 * Turns the body of a reply into a list of named texts, takes the version, notes and addresses out
 * of it, and rates the version against this build. The order is loadVersionDocument,
 * parseVersionInfo, publishedVersionStatus; the last reads the version fields that
 * parseVersionInfo wrote to the profile, so its answer belongs to this reply only after that
 * returned true.
 */
#include "app/versionReply.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include "profile/appProfile.h"
#include "profile/boolText.h"

namespace vg::app {

QString latestVersionText;
QString latestDownloadUrl;
QString latestBinaryUrl;
QStringList latestNotes;

namespace {

const QString* childText(const SVersionDocument& d, QStringView name) {
  for (const auto& [n, text] : d.children) {
    // The first child of a name wins; later duplicates are ignored.
    if (n == name) return &text;
  }
  return nullptr;
}

// Three whole numbers separated by points, with two digits or more at the end somewhere: the
// expression is matched as it stands (its points match any character).
bool readVersion(const QString& text, CAppProfile& p) {
  static const QRegularExpression kPattern(QStringLiteral("\\d.\\d.\\d\\d"));
  if (!kPattern.match(text).hasMatch()) return false;
  const QStringList parts = text.split(u'.');
  if (parts.size() != 3) return false;
  // Gathered here first, so a bad third part leaves the profile's version untouched.
  Cardinal numbers[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    const qlonglong n = parts[i].trimmed().toLongLong(&ok);
    if (!ok || n < 0 || n > 0x7FFFFFFF) return false;
    numbers[i] = Cardinal(n);
  }
  p.LatestMajorVersion = numbers[0];
  p.LatestMinorVersion = numbers[1];
  p.LatestBuildVersion = numbers[2];
  latestVersionText = text;
  return true;
}

}  // namespace

SVersionDocument loadVersionDocument(const QByteArray& body) {
  SVersionDocument d;
  QXmlStreamReader xml(body);
  if (!xml.readNextStartElement()) return d;
  while (xml.readNextStartElement()) {
    const QString name = xml.qualifiedName().toString();
    d.children.emplace_back(name, xml.readElementText(QXmlStreamReader::IncludeChildElements));
  }
  while (!xml.atEnd()) xml.readNext();
  // The reader has run to the end of the body by now, so an error behind the last child also drops
  // all children.
  d.loaded = !xml.hasError();
  if (!d.loaded) d.children.clear();
  return d;
}

bool parseVersionInfo(const SVersionDocument& d, CAppProfile& p, const QString& generalPage) {
  if (!d.loaded) return false;
  const QString* flag = childText(d, u"bool");
  bool available = false;
  // A flag that reads false ends here like a missing one, before the profile is touched.
  if (flag == nullptr || !boolFromText(*flag, available) || !available) return false;
  const QString* version = childText(d, u"version");
  if (version == nullptr || !readVersion(*version, p)) return false;
  const QString* message = childText(d, u"message");
  if (message == nullptr) return false;
  latestNotes.clear();
  for (const QString& note : message->split(u',')) latestNotes << note.trimmed();
  latestDownloadUrl = generalPage;
  const QString* page = childText(d, u"dlurl");
  if (page == nullptr) return false;
  latestDownloadUrl = *page;
  latestBinaryUrl.clear();
  const QString* binary = childText(d, u"binurl");
  if (binary == nullptr) return false;
  latestBinaryUrl = *binary;
  return true;
}

Cardinal publishedVersionStatus(const CAppProfile& p) {
  if (p.LatestMajorVersion != kBuildMajorVersion) return 6;
  // Version 6.2.12 gives 2 * 100 + 12 = 212, above 211, so 3; 6.2.11 gives 211, so 2. A part can
  // be as large as 0x7FFFFFFF, so the product needs 64 bits.
  const quint64 minorBuild = quint64(p.LatestMinorVersion) * 100 + p.LatestBuildVersion;
  return minorBuild > kBuildMinorBuild ? 3 : 2;
}

}  // namespace vg::app
