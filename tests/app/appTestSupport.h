// Shared helpers of the shell's tests: the application object (offscreen) and a box presenter
// that records instead of showing.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <ostream>
#include <vector>

#include "app/messageBoxes.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vg::app::test {

inline QApplication& testApp() {
  static int argc = 1;
  static char name[] = "app_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A whole program run that touches nothing of the user's: its profile under dir/cfg, its
// instance socket under dir/run, offscreen unless a platform is chosen (force: always).
inline void isolateProgramRun(const QString& dir, bool forceOffscreen = false) {
  const QString runtime = dir + QStringLiteral("/run");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ::setenv("XDG_CONFIG_HOME", qPrintable(dir + QStringLiteral("/cfg")), 1);
  ::setenv("XDG_RUNTIME_DIR", qPrintable(runtime), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", forceOffscreen ? 1 : 0);
}

// Records every box and answers with a fixed result while installed.
class RecordingPresenter : public BoxPresenter {
 public:
  explicit RecordingPresenter(Integer answer = mrOk) : m_answer(answer) {
    m_old = setBoxPresenter(this);
  }
  ~RecordingPresenter() override { setBoxPresenter(m_old); }
  Integer present(const BoxRequest& r) override {
    boxes.push_back(r);
    return m_answer;
  }
  std::vector<BoxRequest> boxes;

 private:
  Integer m_answer;
  BoxPresenter* m_old;
};

// An INI file as group -> key -> the text after "=", exactly as written (comments and blank
// lines left out).
using IniContents = QMap<QString, QMap<QString, QString>>;
inline IniContents readIniText(const QString& path) {
  IniContents ini;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return ini;
  QString group;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      group = line.mid(1, line.size() - 2);
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    ini[group][line.left(eq)] = line.mid(eq + 1);
  }
  return ini;
}

}  // namespace vg::app::test
