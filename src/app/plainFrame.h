// A plain window that stands in for the main window until that exists: it answers the
// single-instance query, keeps the files handed over by a second start and the files named
// on the command line, and comes to the front when asked.
#pragma once

#include <QStringList>
#include <QWidget>

#include "app/mainWindowLink.h"

class QLabel;

namespace vg::app {

class PlainFrame : public QWidget, public MainWindowLink {
 public:
  PlainFrame();
  ~PlainFrame() override;

  QWidget* widget() override { return this; }
  DrawWindowLink* activeDrawWindow() override { return nullptr; }
  Integer answerInstanceQuery(std::int64_t wParam, std::int64_t lParam) override;
  Integer receiveHandOver(const QByteArray& data) override;
  void restoreAndRaise() override;

  // The files to open: from the command line, then every hand-over in order.
  void addFiles(const QStringList& files);
  const QStringList& files() const { return m_files; }

 private:
  QLabel* m_label;
  QStringList m_files;
};

// The path of a hand-over message: its UTF-16LE characters up to the first zero character
// (or to the end of the bytes).
QString handOverPath(const QByteArray& data);

}  // namespace vg::app
