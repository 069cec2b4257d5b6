// Single instance with real processes: the program is started beside an instance this test
// plays (or beside another start of itself) and what passes between them is checked.
#include "app/singleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/instanceProtocol.h"
#include "app/mainWindowLink.h"
#include "appTestSupport.h"

namespace vg::app {
namespace {

// Generous: a sanitized program starting on a loaded machine can take many seconds.
constexpr int kWaitMs = 60000;

// The running instance as this test plays it: answers the query with a chosen value and
// records what is handed over.
struct PlayedInstance : MainWindowLink {
  Integer answer = kInstanceAnswerNormal;
  int queries = 0;
  std::vector<QByteArray> handOvers;
  std::vector<std::string> events;  // "query", "file", "restore" in arrival order
  QWidget* widget() override { return nullptr; }
  DrawWindowLink* activeDrawWindow() override { return nullptr; }
  Integer answerInstanceQuery(std::int64_t wParam, std::int64_t lParam) override {
    ++queries;
    events.push_back("query");
    EXPECT_EQ(wParam, 0);
    EXPECT_EQ(lParam, 0);
    return answer;
  }
  Integer receiveHandOver(const QByteArray& data) override {
    handOvers.push_back(data);
    events.push_back("file");
    return 1;
  }
  void restoreAndRaise() override { events.push_back("restore"); }
};

QString utf16Of(const QByteArray& data) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
}

struct InstanceFixture : ::testing::Test {
  QTemporaryDir tmp;
  PlayedInstance played;

  void SetUp() override {
    test::testApp();
    QDir().mkpath(runtimeDir());
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(tmp.filePath("work"));
  }
  void TearDown() override {
    setMainWindow(nullptr);
    releaseAppMutex();
  }
  QString runtimeDir() const { return tmp.filePath("rt"); }
  QString name() const { return runtimeDir() + "/Verdigrain6.instance"; }
  QString profileFile() const { return tmp.filePath("cfg/Mistfold/Verdigrain6.ini"); }

  void playInstance() {
    ASSERT_EQ(claimSingleInstance({}, name()), 0);
    setMainWindow(&played);
  }

  std::unique_ptr<QProcess> start(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtimeDir());
    env.insert("XDG_CONFIG_HOME", tmp.filePath("cfg"));
    env.insert("HOME", tmp.filePath("home"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(tmp.filePath("work"));
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(VG_PROGRAM_PATH, args);
    EXPECT_TRUE(p->waitForStarted(kWaitMs));
    return p;
  }

  // Serves this process's requests while waiting; false when the process still runs.
  static bool waitFinished(QProcess& p, int ms) {
    const QDeadlineTimer deadline(ms);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      p.waitForFinished(20);
    }
    return p.state() == QProcess::NotRunning;
  }

  // Waits until the program has come as far as reading its profile (which makes the
  // Documents folder), lets it run a moment longer (it must stay up), then asks it to end.
  void stillRunningThenQuit(QProcess& p) const {
    const QDeadlineTimer deadline(kWaitMs);
    while (!QFileInfo::exists(tmp.filePath("home/Documents")) && !deadline.hasExpired()) {
      ASSERT_FALSE(waitFinished(p, 20)) << "the program ended on its own";
    }
    EXPECT_FALSE(waitFinished(p, 500)) << "the program ended on its own";
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(waitFinished(p, kWaitMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
  }

  // True once somebody holding the name answers as the running instance.
  bool answersAsInstance(int ms) const {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
      InstanceClient c;
      if (c.connectTo(name(), 200) == InstanceClient::Connect::Connected) {
        if (auto a = c.request(encodeQuery(0, 0), 1000); a && *a == kInstanceAnswerNormal)
          return true;
      }
      QThread::msleep(50);
    }
    return false;
  }
};

TEST_F(InstanceFixture, SecondStartHandsOverItsFilesInOrderAndEnds) {
  playInstance();
  const QString absolute = tmp.filePath("b c\u00e9.vgd");
  auto p = start({"a.vgd", "-bmp", "", absolute});
  ASSERT_TRUE(waitFinished(*p, kWaitMs));
  EXPECT_EQ(p->exitCode(), 0);
  EXPECT_EQ(played.events, (std::vector<std::string>{"query", "file", "file", "restore"}));
  ASSERT_EQ(played.handOvers.size(), 2u);
  const QString first = tmp.filePath("work/a.vgd");  // relative paths go as absolute ones
  EXPECT_EQ(played.handOvers[0].size(), 2 * first.size() + 1);
  EXPECT_EQ(utf16Of(played.handOvers[0]), first);
  EXPECT_EQ(played.handOvers[1].size(), 2 * absolute.size() + 1);
  EXPECT_EQ(utf16Of(played.handOvers[1]), absolute);
  EXPECT_EQ(played.handOvers[1].back(), '\0');
  EXPECT_FALSE(QFile::exists(profileFile()));  // the profile was not touched
}

TEST_F(InstanceFixture, RenderAndViewerNeverConnect) {
  playInstance();
  for (const char* mode : {"-render", "-viewer"}) {
    SCOPED_TRACE(mode);
    QDir(tmp.filePath("home")).removeRecursively();
    // Without a file no replay starts: the run ends with 10 at once.
    auto p = start({mode});
    ASSERT_TRUE(waitFinished(*p, kWaitMs));
    EXPECT_EQ(p->exitCode(), 10);
    // A file that cannot be opened ends the unattended run with code 10 and its marker.
    QFile::remove(tmp.filePath("work/replay.bad"));
    auto q = start({mode, "replay.vge"});
    ASSERT_TRUE(waitFinished(*q, kWaitMs));
    EXPECT_EQ(q->exitCode(), 10);
    EXPECT_TRUE(QFile::exists(tmp.filePath("work/replay.bad")));
  }
  EXPECT_TRUE(played.events.empty());
}

TEST_F(InstanceFixture, AnotherAnswerStartsASecondInstance) {
  playInstance();
  played.answer = kInstanceAnswerRender;
  auto p = start({"a.vgd"});
  stillRunningThenQuit(*p);
  EXPECT_EQ(played.events, (std::vector<std::string>{"query"}));
  EXPECT_TRUE(QFile::exists(profileFile()));  // it started and exited normally
}

TEST_F(InstanceFixture, AKilledInstancesNameIsTakenOver) {
  auto first = start({});
  ASSERT_TRUE(answersAsInstance(kWaitMs));
  ::kill(pid_t(first->processId()), SIGKILL);
  ASSERT_TRUE(waitFinished(*first, kWaitMs));
  ASSERT_TRUE(QFileInfo::exists(name()));  // the dead process left its socket behind
  auto second = start({});
  ASSERT_TRUE(answersAsInstance(kWaitMs));
  // A third start now hands its file to the second and ends.
  auto third = start({"x.vgd"});
  ASSERT_TRUE(waitFinished(*third, kWaitMs));
  EXPECT_EQ(third->exitCode(), 0);
  stillRunningThenQuit(*second);
  EXPECT_TRUE(QFile::exists(profileFile()));
}

TEST_F(InstanceFixture, IdleConnectionsDoNotKeepASecondStartOut) {
  playInstance();
  // With few descriptors to spare: connections kept for every idle client would use them up,
  // and the socket would close for good at the first accept that fails.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit few = saved;
  few.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  // Another process opens 1,000 connections and sends nothing on them.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const QByteArray path = QFile::encodeName(name());
  ASSERT_LT(std::size_t(path.size()), sizeof(sockaddr_un::sun_path));
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    rlimit many{2048, 2048};
    ::setrlimit(RLIMIT_NOFILE, &many);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.constData(), std::size_t(path.size()));
    for (int i = 0; i < 1000; ++i) {
      const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (s >= 0) (void)::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    const char c = 1;
    (void)::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  ::fcntl(ready[0], F_SETFL, O_NONBLOCK);
  const QDeadlineTimer deadline(kWaitMs);
  char c = 0;
  while (::read(ready[0], &c, 1) != 1 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ::close(ready[0]);
  EXPECT_EQ(c, 1);
  const QString file = tmp.filePath("late.vgd");
  auto p = start({file});
  const bool ended = waitFinished(*p, kWaitMs);
  if (!ended) p->kill();
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_TRUE(ended);
  EXPECT_EQ(p->exitCode(), 0);
  ASSERT_EQ(played.handOvers.size(), 1u);
  EXPECT_EQ(utf16Of(played.handOvers[0]), file);
}

TEST(InstanceProtocol, RequestsRoundTripAndBadStreamsAreRefused) {
  std::vector<std::uint8_t> stream = encodeQuery(-5, 7);
  const auto hand = encodeHandOver(3, handOverBytes(u"/a"));
  stream.insert(stream.end(), hand.begin(), hand.end());
  const auto restore = encodeRestore();
  stream.insert(stream.end(), restore.begin(), restore.end());

  InstanceRequest r;
  std::size_t used = 0;
  // Every cut short of a whole request asks for more.
  for (std::size_t n = 0; n < 20; ++n)
    EXPECT_EQ(parseInstanceRequest(stream.data(), n, r, used), ParseStatus::Incomplete);
  ASSERT_EQ(parseInstanceRequest(stream.data(), stream.size(), r, used), ParseStatus::Done);
  EXPECT_EQ(r.kind, InstanceRequestKind::Query);
  EXPECT_EQ(r.wParam, -5);
  EXPECT_EQ(r.lParam, 7);
  std::size_t at = used;
  EXPECT_EQ(parseInstanceRequest(stream.data() + at, hand.size() - 1, r, used),
            ParseStatus::Incomplete);
  ASSERT_EQ(parseInstanceRequest(stream.data() + at, stream.size() - at, r, used),
            ParseStatus::Done);
  EXPECT_EQ(r.kind, InstanceRequestKind::HandOver);
  EXPECT_EQ(r.dwData, 3u);
  EXPECT_EQ(r.data, (std::vector<std::uint8_t>{'/', 0, 'a', 0, 0}));
  at += used;
  ASSERT_EQ(parseInstanceRequest(stream.data() + at, stream.size() - at, r, used),
            ParseStatus::Done);
  EXPECT_EQ(r.kind, InstanceRequestKind::Restore);
  EXPECT_EQ(at + used, stream.size());

  const std::uint8_t unknown[] = {9, 0, 0, 0};
  EXPECT_EQ(parseInstanceRequest(unknown, 4, r, used), ParseStatus::Bad);
  auto huge = encodeHandOver(0, {});
  huge[12] = 0xFF, huge[13] = 0xFF, huge[14] = 0xFF, huge[15] = 0xFF;
  EXPECT_EQ(parseInstanceRequest(huge.data(), huge.size(), r, used), ParseStatus::Bad);
  EXPECT_EQ(decodeAnswer(encodeAnswer(-2).data()), -2);
}

}  // namespace
}  // namespace vg::app
