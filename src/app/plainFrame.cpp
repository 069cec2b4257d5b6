/*
 * Registers itself as the main window for as long as it lives and shows a growing list of files in
 * one label. Handed-over bytes are decoded to a path and join that list through addFiles.
 */
#include "app/plainFrame.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/appProfile.h"
#include "app/appStrings.h"
#include "app/commandLine.h"
#include "app/singleInstance.h"

namespace vg::app {

QString handOverPath(const QByteArray& data) {
  QString path;
  // Low byte first: 41 00 42 00 00 00 gives "AB". An odd last byte is ignored.
  for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
    const char16_t c = char16_t(std::uint8_t(data[i]) | std::uint8_t(data[i + 1]) << 8);
    if (c == 0) break;
    path += QChar(c);
  }
  return path;
}

PlainFrame::PlainFrame() : m_label(new QLabel(this)) {
  setWindowTitle(QString::fromUtf16(kProductName));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_label);
  m_label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  resize(640, 480);
  // The settings generation of this program, written back at exit.
  appProfile().appVerID = 40;
  setMainWindow(this);
}

PlainFrame::~PlainFrame() {
  // Another window may have registered since, and its entry must stay.
  if (mainWindow() == this) setMainWindow(nullptr);
}

Integer PlainFrame::answerInstanceQuery(std::int64_t wParam, std::int64_t) {
  return instanceAnswer(renderSettings(), wParam);
}

Integer PlainFrame::receiveHandOver(const QByteArray& data) {
  addFiles({handOverPath(data)});
  return 1;
}

void PlainFrame::restoreAndRaise() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void PlainFrame::addFiles(const QStringList& files) {
  m_files += files;
  m_label->setText(m_files.join(u'\n'));
}

}  // namespace vg::app
