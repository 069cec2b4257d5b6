/*
 * Brings an unattended run to its end and remembers how it ended. renderQuit works in a fixed
 * order: failure line, marker file, viewer wait, code to the descriptor, exit status, then the
 * queued close of the main window. The failure line, the marker and the exit status are taken once
 * per run, guarded by the file's shared state until resetRenderRun clears it. noteSuppressedBox
 * has to come before renderQuit for its text to reach the failure line.
 */
#include "app/renderRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdint>

#include "app/commandLine.h"
#include "app/mainWindowLink.h"

namespace vg::app {
namespace {

// Negative means not ended, which is how renderQuit knows that no code has been kept yet.
Integer gExitCode = -1;
bool gMarkerWritten = false;
bool gFailurePrinted = false;
QString gSuppressedBox;

}  // namespace

QString renderMarkerExtension(Integer code) {
  switch (code) {
    case 10:
      return QStringLiteral(".bad");
    case 11:
      return QStringLiteral(".prt");
    case 12:
      return QStringLiteral(".him");
    case 14:
      return QStringLiteral(".ill");
    default:
      return {};
  }
}

QString renderOutputFolder(const QString& eventPath) {
  const QString out = renderSettings().renderOutputPath;
  return out.isEmpty() ? QFileInfo(eventPath).absolutePath() : out;
}

bool prepareRenderOutput() {
  RenderSettings& rs = renderSettings();
  if (rs.renderOutputPath.isEmpty()) return true;
  // Made absolute at once, so a later change of the working folder cannot move the results; an
  // absolute path stays as it is.
  rs.renderOutputPath = QDir::current().absoluteFilePath(rs.renderOutputPath);
  return QDir().mkpath(rs.renderOutputPath);
}

QString renderCodeText(Integer code) {
  switch (code) {
    case 8:
      return QStringLiteral("written");
    case 9:
      return QStringLiteral("a result could not be written");
    case 10:
      return QStringLiteral("the recording could not be played");
    case 11:
      return QStringLiteral("the recording is protected");
    case 12:
      return QStringLiteral("the recording holds an image it cannot replay");
    default:
      return QStringLiteral("ended with code %1").arg(code);
  }
}

void noteSuppressedBox(const QString& text) {
  // The first box wins; later texts are dropped.
  if (gSuppressedBox.isEmpty()) gSuppressedBox = text;
}

void renderQuit(const QString& eventPath, Integer code, const QString& reason) {
  if (code != 8 && !gFailurePrinted) {
    gFailurePrinted = true;
    QString why = reason.isEmpty() ? renderCodeText(code) : reason;
    // The box text joins the code's own meaning, never a given reason: code 11 gives "the
    // recording is protected (text)".
    if (reason.isEmpty() && !gSuppressedBox.isEmpty())
      why += QStringLiteral(" (%1)").arg(gSuppressedBox);
    why.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString file = eventPath.isEmpty() ? QStringLiteral("(no file)") : eventPath;
    std::fprintf(stderr, "verdigrain: %s: %s (exit code %d)\n", qPrintable(file), qPrintable(why),
                 int(code));
    std::fflush(stderr);
  }
  const QString ext = renderMarkerExtension(code);
  if (!ext.isEmpty() && !gMarkerWritten && !eventPath.isEmpty()) {
    // Set before the file is opened, so a failed open is not tried again. For "a.b.x" and code 10
    // the marker is "a.b.bad".
    gMarkerWritten = true;
    QFile marker(QDir(renderOutputFolder(eventPath))
                     .filePath(QFileInfo(eventPath).completeBaseName() + ext));
    marker.open(QIODevice::WriteOnly | QIODevice::Truncate);
  }
  // Viewer mode keeps the result on screen for a while; nothing is processed meanwhile.
  if (renderSettings().viewerMode && renderSettings().renderWaitSeconds > 0)
    std::this_thread::sleep_for(std::chrono::seconds(renderSettings().renderWaitSeconds));
  const std::int64_t fd = renderSettings().renderNotifyWindow;
  // Standard streams (0 to 2) are refused, and F_GETFD fails on a closed descriptor.
  if (code >= 0 && fd > 2 && fd <= 0x7FFFFFFF && ::fcntl(int(fd), F_GETFD) != -1) {
    std::array<unsigned char, 8> b{};
    // Lowest byte first: code 8 becomes 8, 0, 0, 0, and the last four bytes stay 0.
    for (int i = 0; i < 4; ++i)
      b[std::size_t(i)] = static_cast<unsigned char>(Cardinal(code) >> (8 * i));
    [[maybe_unused]] const auto n = ::write(int(fd), b.data(), b.size());
  }
  if (gExitCode < 0) gExitCode = code;
  if (MainWindowLink* main = mainWindow()) {
    // Queued, so the close runs from the event loop after the caller has returned.
    QMetaObject::invokeMethod(main->widget(), &QWidget::close, Qt::QueuedConnection);
  }
}

Integer renderExitCode() { return gExitCode; }

void resetRenderRun() {
  gExitCode = -1;
  gMarkerWritten = false;
  gFailurePrinted = false;
  gSuppressedBox.clear();
}

}  // namespace vg::app
