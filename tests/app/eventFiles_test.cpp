// The program's replay host: the end of a replay opens the playback report dialog, no
// information box.
#include "app/eventFiles.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "appTestSupport.h"
#include "drawwindow/eventReport.h"

namespace vg::app {
namespace {

TEST(ProgramEventFiles, ReportIsTheDialog) {
  test::testApp();
  test::RecordingPresenter boxes;
  TProgramEventFiles files;
  TEventReportParam p;
  p.Reason = rrStop;
  p.FileName = "scene";
  p.Step = 7;
  QString state, steps;
  QTimer::singleShot(0, [&] {
    if (auto* form = dynamic_cast<TFormEventReport*>(QApplication::activeModalWidget())) {
      state = form->LblState->text();
      steps = form->LblStep->text();
      form->ButtonOK->click();
    }
  });
  files.showEventReport(p);
  EXPECT_EQ(state, QString::fromUtf8("イベントの再生を中断しました"));
  EXPECT_EQ(steps, QString::fromUtf8("7 ステップ"));
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace vg::app
