// The version check against a local HTTP server on 127.0.0.1 answering canned replies (no test
// reaches another address): when a check is due, what each reply stores, the question and the
// page it opens, and the mends (the page's host, closing while a reply is held, unattended
// runs asking nothing).
#include <gtest/gtest.h>

#include <QDate>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <optional>

#include "app/commandLine.h"
#include "app/mainForm.h"
#include "app/versionCheck.h"
#include "app/versionReply.h"
#include "appTestSupport.h"
#include "profile/appProfile.h"
#include "ui/goldenImage.h"

namespace vg::app {
namespace {

// One canned reply per connection: a status line and body after a delay, or the connection
// dropped unanswered.
struct SCannedReply {
  int status = 200;
  QByteArray body;
  // Counted from the moment the whole request header has arrived, not from the connection.
  int delayMs = 0;
  // When set, status and body are ignored: the socket closes after the delay without a byte sent.
  bool drop = false;
};

// Runs on the test's own thread, so it accepts and answers only while the event loop is turning. A
// test sets reply before starting its check.
class CannedHttpServer : public QObject {
 public:
  CannedHttpServer() {
    // Port 0 lets the system pick a free port, so runs side by side do not collide; url() then
    // reads the real number.
    EXPECT_TRUE(m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = m_server.nextPendingConnection()) serve(s);
    });
  }
  QString url() const {
    return QStringLiteral("http://127.0.0.1:%1/version/check").arg(m_server.serverPort());
  }
  SCannedReply reply;
  QStringList requests;  // the request lines

 private:
  // Collects the request until its blank line, logs the first line and schedules the answer.
  void serve(QTcpSocket* s) {
    s->setParent(this);
    // A request may arrive in several pieces. The buffer is shared so that it lives as long as the
    // handler that gathers them.
    auto buffer = std::make_shared<QByteArray>();
    connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
      *buffer += s->readAll();
      if (!buffer->contains("\r\n\r\n")) return;
      requests << QString::fromLatin1(buffer->left(buffer->indexOf("\r\n")));
      // Emptied so that later data on the socket does not log the same request again.
      buffer->clear();
      // Copied now, so a test that changes reply for its next case does not alter an answer still
      // being held.
      const SCannedReply r = reply;
      // The socket is the timer's context object: if it is destroyed during the delay, the answer
      // is dropped instead of being written to a dead socket.
      QTimer::singleShot(r.delayMs, s, [s, r] {
        if (!r.drop) {
          s->write("HTTP/1.1 " + QByteArray::number(r.status) +
                   " Canned\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(r.body.size()) + "\r\n\r\n" + r.body);
        }
        // Pending data is still written before the connection closes, so the reply above goes out
        // whole.
        s->disconnectFromHost();
      });
    });
  }
  QTcpServer m_server;
};

// Builds the service's reply without escaping or checking anything, which lets the cases pass
// malformed versions and flags. With binary false the binurl element is left out altogether.
QByteArray versionReply(const char* version, const char* flag = "1",
                        const char* notes = "fixes, speed", bool binary = true) {
  QByteArray s = QByteArray("<?xml version=\"1.0\"?><info><bool>") + flag + "</bool><version>" +
                 version + "</version><message>" + notes +
                 "</message><dlurl>http://127.0.0.1/download/6</dlurl>";
  if (binary) s += "<binurl>http://127.0.0.1/setup.exe</binurl>";
  return s + "</info>";
}

// Answers the question as told and records the boxes.
class QuestionAnswers : public BoxPresenter {
 public:
  // Installs itself for its own lifetime and restores the previous presenter in the destructor, so
  // instances have to end in the reverse order of their creation.
  explicit QuestionAnswers(Integer answer) : m_answer(answer) { m_old = setBoxPresenter(this); }
  ~QuestionAnswers() override { setBoxPresenter(m_old); }
  Integer present(const BoxRequest& r) override {
    boxes.push_back(r);
    return m_answer;
  }
  std::vector<BoxRequest> boxes;

 private:
  Integer m_answer;
  BoxPresenter* m_old;
};

// The profile keeps the date as three separate numbers, so a test can also store an impossible one
// such as month 13; storedDate then gives an invalid QDate.
void storeDate(CAppProfile& p, const QDate& d) {
  p.LastCheckYear = Cardinal(d.year());
  p.LastCheckMonth = Cardinal(d.month());
  p.LastCheckDay = Cardinal(d.day());
}
QDate storedDate(const CAppProfile& p) {
  return QDate(int(p.LastCheckYear), int(p.LastCheckMonth), int(p.LastCheckDay));
}

// Waits (bounded) until the predicate holds, running the event loop.
bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Asks once more, so a condition met during the last round counts even if the time is up. A
  // predicate that is never true turns the function into a plain delay with events running.
  return done();
}

class VersionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::testApp();
    // The render and viewer flags are shared by the process, and an unattended run suppresses the
    // question, so each test starts from the defaults.
    renderSettings() = RenderSettings{};
    savedSettings = versionCheckSettings();
    versionCheckSettings() = {server.url(), QStringLiteral("vg6-test"),
                              QStringLiteral("http://127.0.0.1/download"), 5000};
    // Records the address and reports success, so no browser is started.
    oldOpener = setPageOpener([this](const QUrl& u) {
      opened << u.toString();
      return true;
    });
  }
  // The settings and the page opener are process-wide; left in place, the opener would still refer
  // to this destroyed fixture.
  void TearDown() override {
    versionCheckSettings() = savedSettings;
    setPageOpener(oldOpener);
    renderSettings() = RenderSettings{};
  }
  // A check as the first activation starts it (when due), run to its end; true when a request
  // was made.
  bool check(CAppProfile& p) {
    const int before = versionRequestCount();
    TVersionCheck c(p);
    bool finished = false;
    c.onFinished = [&] { finished = true; };
    if (isVersionCheckDue(p)) c.startVersionCheck();
    if (versionRequestCount() == before) return false;
    // The wait is longer than the 5000 ms time-out set above, so a check that times out still
    // finishes within it.
    EXPECT_TRUE(waitFor([&] { return finished; }, 8000));
    // The question comes from a queued call after the reply's handler.
    QCoreApplication::processEvents();
    return true;
  }

  // The application (and its event dispatcher) exists before the server listens.
  struct AppFirst {
    AppFirst() { test::testApp(); }
  } appFirst;
  CannedHttpServer server;
  SVersionCheckSettings savedSettings;
  PageOpener oldOpener;
  QStringList opened;
};

TEST_F(VersionCheckTest, EachReplyStoresItsOutcomeAndTodaysDate) {
  const QDate today = QDate::currentDate();
  // A check is due when the stored date is more than one day away in either direction or is no
  // date at all, unless the status is 1. A version must have the shape 6.2.11: 6.3.1 fails for its
  // one-digit build and 6-2-12 for its separators. A 500 reply leaves the earlier status alone,
  // while 503, a dropped connection and a time-out store 5.
  struct Case {
    const char* what;
    std::function<void(CAppProfile&)> setUp;  // after: status 0, last check two days back
    SCannedReply reply;
    bool request;
    Cardinal status;
  };
  const Case cases[] = {
      {"last check yesterday",
       [&](CAppProfile& p) { storeDate(p, today.addDays(-1)); },
       {},
       false,
       0},
      {"last check today", [&](CAppProfile& p) { storeDate(p, today); }, {}, false, 0},
      {"two days back", nullptr, {200, versionReply("6.2.11")}, true, 2},
      {"two days ahead",
       [&](CAppProfile& p) { storeDate(p, today.addDays(2)); },
       {200, versionReply("6.2.11")},
       true,
       2},
      {"a stored date that is no date",
       [](CAppProfile& p) { p.LastCheckMonth = 13; },
       {200, versionReply("6.2.11")},
       true,
       2},
      {"checking switched off", [](CAppProfile& p) { p.LatestInfoStatus = 1; }, {}, false, 1},
      {"switched off, any date",
       [](CAppProfile& p) {
         p.LatestInfoStatus = 1;
         p.LastCheckYear = 1990;
       },
       {},
       false,
       1},
      {"6.3.00", nullptr, {200, versionReply("6.3.00")}, true, 3},
      {"7.0.00", nullptr, {200, versionReply("7.0.00")}, true, 6},
      {"6-2-12", nullptr, {200, versionReply("6-2-12")}, true, 6},
      {"6.3.1", nullptr, {200, versionReply("6.3.1")}, true, 6},
      {"bool 0", nullptr, {200, versionReply("6.3.00", "0")}, true, 6},
      {"bool True", nullptr, {200, versionReply("6.2.05", "True")}, true, 2},
      {"not XML", nullptr, {200, "version 6.3.00"}, true, 6},
      {"404", nullptr, {404, "gone"}, true, 7},
      {"503", nullptr, {503, "busy"}, true, 5},
      {"500 keeps the status", [](CAppProfile& p) { p.LatestInfoStatus = 2; }, {500, "x"}, true, 2},
      {"the connection dropped", nullptr, {200, "", 0, true}, true, 5},
      {"the time-out", nullptr, {200, versionReply("6.3.00"), 4000}, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAppProfile p;
    p.LatestMajorVersion = 6;
    // The default is a date that is due; a case's setUp runs afterwards and can override it.
    storeDate(p, today.addDays(-2));
    if (c.setUp) c.setUp(p);
    const QDate before = storedDate(p);
    server.reply = c.reply;
    // Only this case shortens the limit: 300 ms against a reply held for 4000 ms. The normal limit
    // returns right after the check.
    if (QByteArray(c.what) == "the time-out") versionCheckSettings().timeoutMs = 300;
    QuestionAnswers boxes(mrNo);
    EXPECT_EQ(check(p), c.request);
    versionCheckSettings().timeoutMs = 5000;
    EXPECT_EQ(p.LatestInfoStatus, c.status) << server.requests.size();
    // Any request moves the date to today, failed ones included; a check that was not due leaves
    // it as it was.
    EXPECT_EQ(storedDate(p), c.request ? today : before);
    // Only status 3, a newer version, brings up the question.
    EXPECT_EQ(boxes.boxes.size(), size_t(c.status == 3));
  }
  // A refused connection: nothing listens on the port any more.
  QTcpServer gone;
  // Listening briefly obtains a port that was free. The address must be built before close(),
  // since a closed server reports port 0.
  ASSERT_TRUE(gone.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
  versionCheckSettings().serviceUrl = QStringLiteral("http://127.0.0.1:%1/").arg(gone.serverPort());
  gone.close();
  CAppProfile p;
  storeDate(p, today.addDays(-3));
  EXPECT_TRUE(check(p));
  EXPECT_EQ(p.LatestInfoStatus, 5u);
  EXPECT_EQ(storedDate(p), today);
}

TEST_F(VersionCheckTest, ANewerVersionAsksWhetherToOpenItsPage) {
  const QString question = QStringLiteral(
      "バージョン 6.2.12 がリリースされています。\r"
      "ダウンロードページを開きますか？");
  // The uneven blanks in the notes show that they are split at the commas and trimmed, giving a, b
  // and c.
  server.reply = {200, versionReply("6.2.12", "1", " a, b ,c")};
  for (const Integer answer : {mrYes, mrNo}) {
    SCOPED_TRACE(answer);
    opened.clear();
    CAppProfile p;
    QuestionAnswers boxes(answer);
    ASSERT_TRUE(check(p));
    EXPECT_EQ(p.LatestInfoStatus, 3u);
    EXPECT_EQ(p.LatestMinorVersion, 2u);
    EXPECT_EQ(p.LatestBuildVersion, 12u);
    EXPECT_EQ(latestVersionText, QStringLiteral("6.2.12"));
    EXPECT_EQ(latestNotes,
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(latestBinaryUrl, QStringLiteral("http://127.0.0.1/setup.exe"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxRequest::Kind::Confirmation);
    EXPECT_EQ(boxes.boxes[0].text, question);
    EXPECT_EQ(boxes.boxes[0].buttons, Cardinal(mbYes | mbNo));
    EXPECT_EQ(boxes.boxes[0].flags, kMbIconInformation);
    EXPECT_EQ(opened, answer == mrYes ? QStringList{QStringLiteral("http://127.0.0.1/download/6")}
                                      : QStringList{});
  }
  // The request: one GET with the product and the language.
  ASSERT_FALSE(server.requests.isEmpty());
  const QString line = server.requests.last();
  EXPECT_TRUE(line.startsWith(QStringLiteral("GET /version/check?"))) << line.toStdString();
  // The request line reads method, target, version; the middle part holds the query.
  const QUrlQuery q(QUrl(line.section(u' ', 1, 1)).query());
  EXPECT_EQ(q.queryItemValue(QStringLiteral("p_id")), QStringLiteral("vg6-test"));
  EXPECT_EQ(q.queryItemValue(QStringLiteral("lang")), QStringLiteral("en"));
}

// The question as the program shows it (the toolkit's box), by eye once, then the golden; No
// opens nothing.
TEST_F(VersionCheckTest, TheQuestionBoxAsShown) {
  server.reply = {200, versionReply("6.2.12")};
  // With no presenter installed the program shows its real message box, which the timer below has
  // to answer.
  BoxPresenter* old = setBoxPresenter(nullptr);
  QImage shot;
  auto* t = new QTimer(qApp);
  t->setInterval(5);
  // A modal box holds up the code that opened it, so the answer must come from inside the event
  // loop. The timer polls until the box is visible, takes the picture and only then clicks No.
  QObject::connect(t, &QTimer::timeout, t, [t, &shot] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    // Stopped before the click, so no further tick can act on the box while it closes.
    t->stop();
    t->deleteLater();
    shot = box->grab().toImage();
    box->button(QMessageBox::No)->click();
  });
  t->start();
  CAppProfile p;
  ASSERT_TRUE(check(p));
  // Allows for a box that appears only after check() has returned.
  waitFor([&] { return !shot.isNull(); }, 3000);
  setBoxPresenter(old);
  ASSERT_FALSE(shot.isNull());
  vg::test::expectGolden(shot, "version_question.png");
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(VersionCheckTest, AReplyWithoutTheProgramAddressIsUnusableButKeepsWhatCameBefore) {
  server.reply = {200, versionReply("6.4.20", "-1", "one,two", false)};
  // A leftover from an earlier reply must not survive: the field has to end up empty, not merely
  // unset by this reply.
  latestBinaryUrl = QStringLiteral("stale");
  CAppProfile p;
  QuestionAnswers boxes(mrYes);
  ASSERT_TRUE(check(p));
  // The missing program address makes the reply unusable, yet the version, notes and page address
  // read before it stay stored. No question follows, although 6.4.20 is newer.
  EXPECT_EQ(p.LatestInfoStatus, 6u);
  EXPECT_EQ(p.LatestMajorVersion, 6u);
  EXPECT_EQ(p.LatestMinorVersion, 4u);
  EXPECT_EQ(p.LatestBuildVersion, 20u);
  EXPECT_EQ(latestVersionText, QStringLiteral("6.4.20"));
  EXPECT_EQ(latestNotes, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
  EXPECT_EQ(latestDownloadUrl, QStringLiteral("http://127.0.0.1/download/6"));
  EXPECT_TRUE(latestBinaryUrl.isEmpty());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(VersionCheckTest, OnlyAnAddressOnTheServicesHostIsOpenedAsGiven) {
  const SVersionCheckSettings s{QStringLiteral("https://updates.example.net/check"),
                                {},
                                QStringLiteral("https://updates.example.net/download"),
                                0};
  const QString general = s.downloadPage;
  struct Case {
    const char* reported;
    QString opened;
  };
  // An address is opened as given only with http or https and exactly the service's host. The host
  // ending in evil.org begins with the right name, so comparing the start would not be enough.
  // Relative and empty addresses fall back to the general page. The last case passes because the
  // host's letter case does not count and http is accepted beside https.
  const Case cases[] = {
      {"file:///etc/passwd", general},
      {"javascript:x", general},
      {"https://elsewhere.example.org/page", general},
      {"https://updates.example.net.evil.org/page", general},
      {"/download/6.2.12", general},
      {"download", general},
      {"", general},
      {"ftp://updates.example.net/x", general},
      {"https://updates.example.net/download/6.2.12",
       QStringLiteral("https://updates.example.net/download/6.2.12")},
      {"http://UPDATES.example.net/dl", QStringLiteral("http://updates.example.net/dl")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(downloadPageToOpen(QString::fromLatin1(c.reported), s).toString(), c.opened)
        << c.reported;
  // A reply that names another host opens the general page after Yes.
  server.reply = {200, QByteArray(versionReply("6.3.00"))
                           .replace("http://127.0.0.1/download/6", "file:///etc/passwd")};
  // The same rule through a whole check: the reply is otherwise good, so the question appears, and
  // Yes opens the configured page instead of the reported file address.
  CAppProfile p;
  QuestionAnswers boxes(mrYes);
  ASSERT_TRUE(check(p));
  EXPECT_EQ(opened, QStringList{QStringLiteral("http://127.0.0.1/download")});
}

// renderMode is on in both rounds and viewerMode in the second only. The presenter would answer
// Yes, so a question asked by mistake would show up both in boxes and in opened.
TEST_F(VersionCheckTest, AnUnattendedRunStoresTheOutcomeAndAsksNothing) {
  for (const bool viewer : {false, true}) {
    renderSettings().renderMode = true;
    renderSettings().viewerMode = viewer;
    server.reply = {200, versionReply("6.2.12")};
    CAppProfile p;
    QuestionAnswers boxes(mrYes);
    ASSERT_TRUE(check(p));
    EXPECT_EQ(p.LatestInfoStatus, 3u);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(opened.isEmpty());
  }
}

TEST_F(VersionCheckTest, NoAddressNoRequest) {
  // A fresh profile is due for a check, so the empty address alone is what prevents the request
  // here.
  versionCheckSettings().serviceUrl.clear();
  CAppProfile p;
  EXPECT_FALSE(check(p));
  EXPECT_EQ(p.LatestInfoStatus, 0u);
  EXPECT_TRUE(server.requests.isEmpty());
}

// The main window: its first activation returns while the server holds the reply, and closing
// it then aborts the request with nothing stored.
class VersionCheckWindowTest : public VersionCheckTest {
 protected:
  void SetUp() override {
    VersionCheckTest::SetUp();
    ::setenv("XDG_CONFIG_HOME", qPrintable(dir.filePath(QStringLiteral("cfg"))), 1);
    appProfile() = CAppProfile{};
    // Five days back makes the check due when the window is first activated.
    storeDate(appProfile(), QDate::currentDate().addDays(-5));
    // Status 2 differs from the 3 that the held 6.3.00 reply would store, so a result arriving
    // after the close would be noticed.
    appProfile().LatestInfoStatus = 2;
    appProfile().LatestMajorVersion = 6;
    appProfile().LatestMinorVersion = 2;
    appProfile().LatestBuildVersion = 3;
  }
  void TearDown() override {
    appProfile() = CAppProfile{};
    VersionCheckTest::TearDown();
  }
  QTemporaryDir dir;
};

TEST_F(VersionCheckWindowTest, TheFirstActivationNeverWaitsAndClosingAbortsTheRequest) {
  // The reply is held far longer than any bound below, so a slow (loaded, sanitized) run
  // still tells a first activation that waited from one that did not.
  server.reply = {200, versionReply("6.3.00"), 120000};
  QuestionAnswers boxes(mrYes);
  auto form = std::make_unique<TMainForm>();
  const int before = versionRequestCount();
  QElapsedTimer t;
  t.start();
  // Fires only if the event loop keeps turning, which shows that the window stays responsive while
  // the reply is held.
  bool timerFired = false;
  QTimer::singleShot(0, [&] { timerFired = true; });
  form->doFirstActivate();
  EXPECT_LT(t.elapsed(), 30000);
  // This text comes from the stored profile before any reply, with build 3 padded to two digits.
  EXPECT_EQ(latestVersionText, QStringLiteral("6.2.03"));
  EXPECT_EQ(versionRequestCount(), before);  // not yet: queued
  ASSERT_TRUE(waitFor([&] { return !server.requests.isEmpty(); }, 30000));
  EXPECT_TRUE(timerFired);
  EXPECT_TRUE(form->versionCheck().running());
  EXPECT_EQ(versionRequestCount(), before + 1);
  // Closing must stop the check at once, before the form itself is destroyed.
  form->close();
  EXPECT_FALSE(form->versionCheck().running());
  // Gives a stray completion 200 ms to appear before the profile is checked.
  waitFor([] { return false; }, 200);
  // The form goes first, so anything its destructor did to the profile is covered by the checks
  // below.
  form.reset();
  EXPECT_EQ(appProfile().LatestInfoStatus, 2u);
  EXPECT_EQ(storedDate(appProfile()), QDate::currentDate().addDays(-5));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(VersionCheckWindowTest, ACheckDoneOnceADayStartsNoRequest) {
  storeDate(appProfile(), QDate::currentDate());
  const int before = versionRequestCount();
  {
    TMainForm form;
    form.doFirstActivate();
    // The check is started by a queued call, so the event loop must run for a while; without this
    // the counts below would match even if a request were on its way.
    waitFor([] { return false; }, 100);
  }
  EXPECT_EQ(versionRequestCount(), before);
  EXPECT_TRUE(server.requests.isEmpty());
}

}  // namespace
}  // namespace vg::app
