#include "app/singleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "app/commandLine.h"
#include "app/instanceProtocol.h"
#include "app/mainWindowLink.h"

namespace vg::app {
namespace {

// The claim: an exclusive lock on the name's lock file (the kernel drops it when its holder
// dies) together with the listening socket. The socket alone cannot be the claim, since
// listening on a name replaces a socket file that is there.
std::unique_ptr<QLocalServer> gAppMutex;
int gLockFd = -1;

void dropLock() {
  if (gLockFd >= 0) ::close(gLockFd);
  gLockFd = -1;
}

// The listening socket of the instance with its connections. A connection that sends no
// complete request for a while is dropped, and past a cap the oldest idle one makes room, so
// that idle connections can neither use up the descriptors nor crowd out a second start. When
// the socket has closed (Qt closes it when accepting fails, say for want of descriptors) it is
// opened again.
class InstanceServer final : public QLocalServer {
 public:
  explicit InstanceServer(const QString& name) : m_name(name) {
    setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(this, &QLocalServer::newConnection, this, [this] { acceptAll(); });
    m_relisten.setInterval(kRelistenMs);
    QObject::connect(&m_relisten, &QTimer::timeout, this, [this] {
      if (!isListening()) {
        QLocalServer::removeServer(m_name);
        listen(m_name);
      }
    });
    m_relisten.start();
  }

 private:
  struct Connection {
    QPointer<QLocalSocket> socket;
    std::shared_ptr<bool> busy;
  };

  void acceptAll() {
    while (QLocalSocket* socket = nextPendingConnection()) {
      std::erase_if(m_open, [](const Connection& c) { return c.socket.isNull(); });
      if (m_open.size() >= std::size_t(kMaxInstanceConnections)) {
        for (auto it = m_open.begin(); it != m_open.end(); ++it) {
          if (!*it->busy) {
            QLocalSocket* old = it->socket;
            m_open.erase(it);
            old->abort();
            break;
          }
        }
      }
      m_open.push_back({socket, serve(socket)});
    }
  }

  // Reads framed requests from one connection and answers each before reading the next. A
  // request that opens a modal box may let further bytes arrive meanwhile; they wait in the
  // buffer until the request in hand is answered.
  static std::shared_ptr<bool> serve(QLocalSocket* socket) {
    struct State {
      QByteArray buffer;
      std::shared_ptr<bool> busy = std::make_shared<bool>(false);
      QTimer idle;
    };
    auto state = std::make_shared<State>();
    state->idle.setSingleShot(true);
    state->idle.setInterval(kInstanceIdleMs);
    QObject::connect(&state->idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    auto pump = [socket, state] {
      state->buffer += socket->readAll();
      if (*state->busy) return;
      *state->busy = true;
      state->idle.stop();
      for (;;) {
        InstanceRequest req;
        std::size_t used = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(state->buffer.constData());
        const ParseStatus status =
            parseInstanceRequest(bytes, std::size_t(state->buffer.size()), req, used);
        if (status == ParseStatus::Incomplete) break;
        if (status == ParseStatus::Bad) {
          state->buffer.clear();
          *state->busy = false;
          socket->abort();
          return;
        }
        state->buffer.remove(0, qsizetype(used));
        const auto answer = encodeAnswer(dispatchInstanceRequest(req));
        socket->write(reinterpret_cast<const char*>(answer.data()), qint64(answer.size()));
        socket->flush();
        state->buffer += socket->readAll();
      }
      *state->busy = false;
      state->idle.start();
    };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, pump);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, state] {
      state->idle.stop();
      socket->deleteLater();
    });
    state->idle.start();
    if (socket->bytesAvailable() > 0) pump();
    return state->busy;
  }

  QString m_name;
  QTimer m_relisten;
  std::vector<Connection> m_open;
};

std::unique_ptr<QLocalServer> listenOn(const QString& name) {
  auto server = std::make_unique<InstanceServer>(name);
  if (!server->listen(name)) return nullptr;
  return server;
}

}  // namespace

Integer instanceAnswer(const RenderSettings& rs, std::int64_t wParam) {
  if (wParam != 0) return 0;
  if (rs.viewerMode) return kInstanceAnswerViewer;
  if (rs.renderMode) return kInstanceAnswerRender;
  return kInstanceAnswerNormal;
}

QString instanceServerName() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) {
    dir = QDir::tempPath() + QStringLiteral("/verdigrain6-") + QString::number(::getuid());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  return dir + QStringLiteral("/Verdigrain6.instance");
}

Integer dispatchInstanceRequest(const InstanceRequest& req) {
  MainWindowLink* main = mainWindow();
  if (main == nullptr) return 0;
  switch (req.kind) {
    case InstanceRequestKind::Query:
      return main->answerInstanceQuery(req.wParam, req.lParam);
    case InstanceRequestKind::HandOver:
      return main->receiveHandOver(
          QByteArray(reinterpret_cast<const char*>(req.data.data()), qsizetype(req.data.size())));
    case InstanceRequestKind::Restore:
      main->restoreAndRaise();
      return 1;
  }
  return 0;
}

Integer claimSingleInstance(const QStringList& files, const QString& name) {
  const QByteArray lockPath = QFile::encodeName(name + QStringLiteral(".lock"));
  const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Ours: whatever socket is left under the name belonged to a process that is gone.
    QLocalServer::removeServer(name);
    gAppMutex = listenOn(name);
    if (!gAppMutex) {
      ::close(fd);
      return -1;
    }
    dropLock();
    gLockFd = fd;
    return 0;
  }
  ::close(fd);
  {
    InstanceClient probe;
    if (probe.connectTo(name, kProbeTimeoutMs) != InstanceClient::Connect::Connected) return -2;
    const auto answer = probe.request(encodeQuery(0, 0), kProbeTimeoutMs);
    if (!answer || *answer != kInstanceAnswerNormal) return -2;
    for (const QString& file : files) {
      const QString path = QFileInfo(file).absoluteFilePath();
      const auto bytes = handOverBytes(std::u16string_view(
          reinterpret_cast<const char16_t*>(path.utf16()), std::size_t(path.size())));
      // An instance that stops answering gets no more; this process opens the files itself.
      if (!probe.request(encodeHandOver(0, bytes), kHandOverTimeoutMs)) return -2;
    }
    probe.request(encodeRestore(), kProbeTimeoutMs);
  }
  return 1;
}

Integer claimSingleInstance(const QStringList& files) {
  return claimSingleInstance(files, instanceServerName());
}

bool holdsAppMutex() { return gAppMutex != nullptr; }

void releaseAppMutex() {
  gAppMutex.reset();
  dropLock();
}

struct InstanceClient::Impl {
  QLocalSocket socket;
};

InstanceClient::InstanceClient() : m(new Impl) {}
InstanceClient::~InstanceClient() { delete m; }

InstanceClient::Connect InstanceClient::connectTo(const QString& name, int timeoutMs) {
  m->socket.connectToServer(name);
  if (m->socket.waitForConnected(timeoutMs)) return Connect::Connected;
  switch (m->socket.error()) {
    case QLocalSocket::ConnectionRefusedError:
    case QLocalSocket::ServerNotFoundError:
      return Connect::NoListener;
    default:
      return Connect::Failed;
  }
}

std::optional<Integer> InstanceClient::request(const std::vector<std::uint8_t>& bytes,
                                               int timeoutMs) {
  QLocalSocket& s = m->socket;
  if (s.state() != QLocalSocket::ConnectedState) return std::nullopt;
  const QDeadlineTimer deadline(timeoutMs);
  s.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  while (s.bytesToWrite() > 0) {
    if (!s.waitForBytesWritten(int(deadline.remainingTime()))) return std::nullopt;
  }
  while (s.bytesAvailable() < 4) {
    if (deadline.hasExpired() || !s.waitForReadyRead(int(deadline.remainingTime()))) {
      return std::nullopt;
    }
  }
  std::uint8_t answer[4];
  s.read(reinterpret_cast<char*>(answer), 4);
  return decodeAnswer(answer);
}

}  // namespace vg::app
