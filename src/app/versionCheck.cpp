/*
 * Sends one GET to the version service and turns the answer into a status and a date in the
 * profile. startVersionCheck copies the settings, checkLatestVersion sends the request, and the
 * finished signal leads to replyFinished, which rates the document and, for status 3, queues the
 * question about the download page. FReply marks a running check: it is set on sending and cleared
 * before the reply is ended or handled. startVersionCheck does not look at the stored date;
 * isVersionCheckDue is a separate question for the caller.
 */
#include "app/versionCheck.h"

#include <QDate>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include "app/commandLine.h"
#include "app/messageBoxes.h"
#include "app/versionReply.h"
#include "profile/appProfile.h"

#ifndef VG_VERSION_SERVICE_URL
#define VG_VERSION_SERVICE_URL ""
#endif
#ifndef VG_VERSION_PRODUCT_ID
#define VG_VERSION_PRODUCT_ID ""
#endif
#ifndef VG_DOWNLOAD_PAGE
#define VG_DOWNLOAD_PAGE ""
#endif

namespace vg::app {

const char16_t* const kStrVersionReleased = u"バージョン %1 がリリースされています。";
const char16_t* const kStrOpenDownloadPage = u"ダウンロードページを開きますか？";

namespace {

int gRequests = 0;

PageOpener& pageOpener() {
  static PageOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}

}  // namespace

SVersionCheckSettings& versionCheckSettings() {
  static SVersionCheckSettings s{QStringLiteral(VG_VERSION_SERVICE_URL),
                                 QStringLiteral(VG_VERSION_PRODUCT_ID),
                                 QStringLiteral(VG_DOWNLOAD_PAGE)};
  return s;
}

bool isVersionCheckDue(const CAppProfile& p, const QDate& today) {
  if (p.LatestInfoStatus == 1) return false;
  const QDate last(int(p.LastCheckYear), int(p.LastCheckMonth), int(p.LastCheckDay));
  if (!last.isValid()) return true;
  // With a last check on the 10th, the 11th gives 1 and is not due, the 12th gives 2 and is. The
  // absolute value lets a stored date in the future come due as well.
  return std::abs(last.daysTo(today)) > 1;
}

bool isVersionCheckDue(const CAppProfile& p) { return isVersionCheckDue(p, QDate::currentDate()); }

bool isNewVersionReported(const CAppProfile& p) { return p.LatestInfoStatus == 3; }

QUrl downloadPageToOpen(const QString& reported, const SVersionCheckSettings& s) {
  const QUrl general(s.downloadPage);
  const QUrl url(reported, QUrl::StrictMode);
  // A reported address counts only when its host equals the service's; an empty service host
  // refuses every address.
  const QString host = QUrl(s.serviceUrl).host();
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.isRelative() || (scheme != u"http" && scheme != u"https") ||
      host.isEmpty() || url.host().compare(host, Qt::CaseInsensitive) != 0)
    return general;
  return url;
}

bool openPage(const QUrl& url) { return pageOpener()(url); }

PageOpener setPageOpener(PageOpener opener) {
  PageOpener old = pageOpener();
  pageOpener() = std::move(opener);
  return old;
}

int versionRequestCount() { return gRequests; }

TVersionCheck::TVersionCheck(CAppProfile& profile) : FProfile(profile) {}

TVersionCheck::~TVersionCheck() { abort(); }

void TVersionCheck::startVersionCheck() {
  if (running()) return;
  FSettings = versionCheckSettings();
  if (FSettings.serviceUrl.isEmpty()) return;
  checkLatestVersion();
}

void TVersionCheck::checkLatestVersion() {
  if (!FManager) FManager = std::make_unique<QNetworkAccessManager>();
  QUrl url(FSettings.serviceUrl);
  // Built from the address itself, so query items already in it are kept and p_id and lang are
  // added behind them.
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("p_id"), FSettings.productId);
  query.addQueryItem(QStringLiteral("lang"), QStringLiteral("en"));
  url.setQuery(query);
  QNetworkRequest request(url);
  request.setTransferTimeout(FSettings.timeoutMs);
  ++gRequests;
  FReply = FManager->get(request);
  connect(FReply, &QNetworkReply::finished, this, [this] { replyFinished(); });
}

void TVersionCheck::abort() {
  QNetworkReply* reply = FReply;
  if (reply == nullptr) return;
  // Cleared and disconnected before reply->abort(), because that emits finished and replyFinished
  // would then store an outcome for a cancelled check.
  FReply = nullptr;
  disconnect(reply, nullptr, this, nullptr);
  reply->abort();
  reply->deleteLater();
}

Integer TVersionCheck::requestVersionInfo(QNetworkReply& reply, SVersionDocument& document) {
  const QVariant code = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status code means the request ended before any HTTP answer, as on a failed connection.
  if (!code.isValid()) {
    FProfile.LatestInfoStatus = 5;
    return 0;
  }
  if (code.toInt() != 200) return code.toInt();
  document = loadVersionDocument(reply.readAll());
  if (!document.loaded) {
    FProfile.LatestInfoStatus = 6;
    return 6;
  }
  return 200;
}

void TVersionCheck::replyFinished() {
  QNetworkReply* reply = FReply;
  if (reply == nullptr) return;
  // running() is false from here, so onFinished may start another check. deleteLater keeps the
  // reply alive until control is back in the event loop, so it can still be read below.
  FReply = nullptr;
  reply->deleteLater();
  SVersionDocument document;
  switch (requestVersionInfo(*reply, document)) {
    case 404:
      FProfile.LatestInfoStatus = 7;
      break;
    case 503:
      FProfile.LatestInfoStatus = 5;
      break;
    case 200:
      FProfile.LatestInfoStatus = parseVersionInfo(document, FProfile, FSettings.downloadPage)
                                      ? publishedVersionStatus(FProfile)
                                      : 6;
      break;
    // 0 and 6 arrive with their status already set by requestVersionInfo; another code, such as
    // 500, leaves the old status. The date below is stored in these cases too, so a failed check
    // also waits for the next due day.
    default:
      break;
  }
  const QDate today = QDate::currentDate();
  FProfile.LastCheckYear = Cardinal(today.year());
  FProfile.LastCheckMonth = Cardinal(today.month());
  FProfile.LastCheckDay = Cardinal(today.day());
  // The question waits for the handler's return: a box shown from here would run the event
  // loop inside the reply's signal.
  if (isNewVersionReported(FProfile))
    QTimer::singleShot(0, this, [this] { askToOpenDownloadPage(); });
  if (onFinished) onFinished();
}

void TVersionCheck::askToOpenDownloadPage() {
  // An unattended run keeps the outcome and asks nothing.
  const RenderSettings& rs = renderSettings();
  if (rs.renderMode || rs.viewerMode) return;
  const QString text = QString::fromUtf16(kStrVersionReleased).arg(latestVersionText) +
                       QLatin1Char('\r') + QString::fromUtf16(kStrOpenDownloadPage);
  const QUrl page = downloadPageToOpen(latestDownloadUrl, FSettings);
  if (askConfirmation(text, mbYes | mbNo, kMbIconInformation) == mrYes) pageOpener()(page);
}

}  // namespace vg::app
