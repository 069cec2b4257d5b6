// The playback report: when the replay of an event file ends, a modal "再生結果" dialog tells how
// it ended, names the file and whether recording goes on after it, shows the playing time and
// the steps, and up to ten thumbnails taken while the recording played.
#pragma once

#include <QString>
#include <QWidget>

#include "drawwindow/eventPlayback.h"
#include "ui/baseForms.h"
#include "ui/memoryGraphic.h"

class QLabel;

namespace vg {

// A time in milliseconds as hours, minutes, seconds and milliseconds.
void splitPlayTime(Cardinal t, Cardinal& hours, Cardinal& minutes, Cardinal& seconds,
                   Cardinal& milliseconds);
// "1 時間 2 分 3 秒 004": seconds always, minutes and hours only when not zero.
QString playTimeText(Cardinal t);

class TFormEventReport : public ui::TDialogBaseForm {
 public:
  static constexpr Integer kIndexWidth = 512, kIndexHeight = 206;

  explicit TFormEventReport(QWidget* parent = nullptr);

  // Fills the labels and the thumbnails from the replay's report.
  void Fill(const TEventReportParam& param);
  // Draws the thumbnails (any may be nil; no array: none) into the index surface: two rows of
  // five 97-pixel cells 102 pixels apart, each image centred in its cell and framed.
  void SetIndexImages(const std::array<std::unique_ptr<TMTC>, 10>* images);
  // Copies the index surface at its full size to the top-left corner of the index box.
  void BoxIndexPaint(QPainter& canvas) const;
  const ui::TMemoryGraphic& IndexImage() const { return FIndexImage; }

  QWidget* BoxIndex;
  QLabel* LblState;
  QLabel* StaticTime;
  QLabel* StaticStep;
  QLabel* LblTime;
  QLabel* LblStep;
  QLabel* LblFileName;

 private:
  ui::TMemoryGraphic FIndexImage;
};

// Fills the dialog, shows it modally and frees it; false when it cannot be made.
bool showEventReport(const TEventReportParam& param);

}  // namespace vg
