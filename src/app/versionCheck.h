// The version check: once a run, at the main window's first activation and only when the last
// check lies two or more whole days back, one GET asks the version service whether a newer
// version is published. The outcome and the date go into the profile; for a newer version the
// user is asked whether to open its download page. The request runs on the user-interface
// thread without blocking it; closing the program aborts it, and nothing is written after.
#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include "base/types.h"

class QDate;
class QNetworkAccessManager;

namespace vg {
class CAppProfile;
}

namespace vg::app {

struct SVersionDocument;

// Settings of the build: an empty service address starts nothing.
struct SVersionCheckSettings {
  QString serviceUrl;
  QString productId;
  QString downloadPage;  // the general download page
  int timeoutMs = 10000;
};
// The settings in force (the build's until replaced).
SVersionCheckSettings& versionCheckSettings();

// "バージョン %s がリリースされています。"
extern const char16_t* const kStrVersionReleased;  // 64455
// "ダウンロードページを開きますか？"
extern const char16_t* const kStrOpenDownloadPage;  // 64456

// False when checking is switched off (status 1); otherwise true when today and the stored date
// lie more than one whole day apart, either way, or the stored date is no date.
bool isVersionCheckDue(const CAppProfile& profile, const QDate& today);
bool isVersionCheckDue(const CAppProfile& profile);
bool isNewVersionReported(const CAppProfile& profile);

// The page a reply's download address opens: an http or https address on the service's own
// host as given, anything else the general download page.
QUrl downloadPageToOpen(const QString& reported, const SVersionCheckSettings& settings);

// Opens a page in the user's browser (the desktop's handler unless replaced); answers the one
// it replaces.
using PageOpener = std::function<bool(const QUrl&)>;
PageOpener setPageOpener(PageOpener opener);
// Opens the page through the opener in force.
bool openPage(const QUrl& url);

// The requests every checker of the process has sent.
int versionRequestCount();

class TVersionCheck : public QObject {
 public:
  explicit TVersionCheck(CAppProfile& profile);
  ~TVersionCheck() override;

  // One check against the settings in force; nothing with an empty address or while one runs.
  void startVersionCheck();
  // Ends a running request; nothing is stored for it.
  void abort();
  bool running() const { return FReply != nullptr; }
  // Called when a check has stored its outcome (tests wait for it).
  std::function<void()> onFinished;

 private:
  void checkLatestVersion();
  // The reply's HTTP status (0 when it failed before one came; 6 when a 200 reply was no XML,
  // status 6 then set), and its document.
  Integer requestVersionInfo(QNetworkReply& reply, SVersionDocument& document);
  void replyFinished();
  void askToOpenDownloadPage();

  CAppProfile& FProfile;
  SVersionCheckSettings FSettings;
  std::unique_ptr<QNetworkAccessManager> FManager;
  QPointer<QNetworkReply> FReply;
};

}  // namespace vg::app
