// One running instance per user. The instance binds a user-only local socket (binding the
// name is the claim); a second start finds the holder, checks that it answers as a normally
// running instance, hands it its file arguments one by one and asks it to come to the front.
// A name left behind by a process that died is taken over.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "base/types.h"

namespace vg::app {

struct RenderSettings;
struct InstanceRequest;

// The answers to the single-instance query (wParam 0): only the normal one is accepted by the
// probe, so a render or viewer process is never taken for the instance.
inline constexpr Integer kInstanceAnswerNormal = 0x56473601;
inline constexpr Integer kInstanceAnswerRender = 0x56473602;
inline constexpr Integer kInstanceAnswerViewer = 0x56473603;

// The main window's answer to the query in the given mode; 0 when wParam is not 0.
Integer instanceAnswer(const RenderSettings& settings, std::int64_t wParam);

// The per-user socket name (in the user's runtime folder).
QString instanceServerName();

// Claims the instance under name: 0 bound (this is the instance), 1 the files were handed to
// the running instance, -1 no socket could be made, -2 the holder did not answer as a running
// instance. Relative file paths are handed over as absolute ones.
Integer claimSingleInstance(const QStringList& files, const QString& name);
Integer claimSingleInstance(const QStringList& files);
// True while this process holds the instance name.
bool holdsAppMutex();
// Gives the name up (the socket closes).
void releaseAppMutex();

// Answers one request the way the running instance does, through the main window.
Integer dispatchInstanceRequest(const InstanceRequest& request);

// The running instance drops a connection that sends no complete request for this long, keeps
// at most this many (the oldest idle one makes room for a new one), and listens again this soon
// after its socket closed.
inline constexpr int kInstanceIdleMs = 10000;
inline constexpr int kMaxInstanceConnections = 16;
inline constexpr int kRelistenMs = 1000;

// Time limits of the second start's requests.
inline constexpr int kProbeTimeoutMs = 3000;
inline constexpr int kHandOverTimeoutMs = 30000;

// One connection of a second start to the instance (blocking; no event loop needed).
class InstanceClient {
 public:
  InstanceClient();
  ~InstanceClient();
  InstanceClient(const InstanceClient&) = delete;
  InstanceClient& operator=(const InstanceClient&) = delete;

  enum class Connect { Connected, NoListener, Failed };
  Connect connectTo(const QString& name, int timeoutMs);
  // Sends one request and waits for its answer; nullopt when none came in time.
  std::optional<Integer> request(const std::vector<std::uint8_t>& bytes, int timeoutMs);

 private:
  struct Impl;
  Impl* m;
};

}  // namespace vg::app
