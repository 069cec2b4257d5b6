/*
 * Builds and shows the modal dialog that sums up a finished replay. showEventReport creates the
 * form, fills it from the report and blocks until the user closes it. The constructor lays out the
 * labels with placeholder texts, and Fill replaces those that depend on the replay. Thumbnails are
 * blended once into an off-screen surface owned by the form, and the index box copies that surface
 * whenever it has to repaint.
 */
#include "drawwindow/eventReport.h"

#include <QLabel>
#include <QPainter>

#include <new>

#include "ui/theme.h"

namespace vg {
namespace {

// clang-format off
constexpr const char16_t* kStrCaption     = u"再生結果";
constexpr const char16_t* kStrReplayEnd   = u"イベントの再生が終了しました";             // 64490
constexpr const char16_t* kStrReplayStop  = u"イベントの再生を中断しました";             // 64491
constexpr const char16_t* kStrReplayError = u"エラーによりイベントの再生を中止しました"; // 64492
constexpr const char16_t* kStrAppendable  = u"追記可";                                   // 64494
constexpr const char16_t* kStrNoAppend    = u"追記不可";                                 // 64495
constexpr const char16_t* kStrSteps       = u"%1 ステップ";                              // 64464
constexpr const char16_t* kStrHours       = u"時間";                                     // 65106
constexpr const char16_t* kStrMinutes     = u"分";                                       // 65107
constexpr const char16_t* kStrSeconds     = u"秒";                                       // 65108
constexpr const char16_t* kStrPlayTime    = u"再生時間";
constexpr const char16_t* kStrStepCount   = u"ステップ数";
constexpr const char16_t* kStrUntitledNoAppend    = u"名称未設定 : 追記不可";
constexpr const char16_t* kStrClose       = u"閉じる(&C)";
// clang-format on

QString str(const char16_t* s) { return QString::fromUtf16(s); }

// Five columns end at 4 + 4 * 102 + 97 = 509 and two rows at 4 + 102 + 97 = 203, which fits the
// 512 by 206 index surface. Change these together with kIndexWidth and kIndexHeight.
constexpr Integer kCell = 97, kPitch = 102, kMargin = 4;
constexpr Byte kFrameAlpha = 153;

// The index box: paints the form's index surface.
class TIndexBox : public QWidget {
 public:
  // The form is both parent and borrowed source, so Qt deletes the box with the form and the
  // pointer needs no release.
  TIndexBox(const TFormEventReport* form, QWidget* parent) : QWidget(parent), FForm(form) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FForm->BoxIndexPaint(p);
  }

 private:
  const TFormEventReport* FForm;
};

QLabel* label(QWidget* parent, const QString& text, Integer x, Integer y, Integer w) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(x, y, w, 16);
  return l;
}

}  // namespace

// Each remainder strips the larger units before the division. For example, 3723004 gives 1 hour, 2
// minutes, 3 seconds and 4 milliseconds.
void splitPlayTime(Cardinal t, Cardinal& hours, Cardinal& minutes, Cardinal& seconds,
                   Cardinal& milliseconds) {
  hours = t / 3600000;
  minutes = t % 3600000 / 60000;
  seconds = t % 60000 / 1000;
  milliseconds = t % 1000;
}

// The text grows from the back: seconds first, then each larger unit is put in front. The
// milliseconds are padded to three digits, so 3605007 reads "1 時間 5 秒 007".
QString playTimeText(Cardinal t) {
  Cardinal h = 0, m = 0, s = 0, ms = 0;
  splitPlayTime(t, h, m, s, ms);
  QString text = QStringLiteral("%1 %2 %3").arg(s).arg(str(kStrSeconds)).arg(ms, 3, 10, QChar('0'));
  // Zero minutes are left out even when hours are shown.
  if (m != 0) text = QStringLiteral("%1 %2 ").arg(m).arg(str(kStrMinutes)) + text;
  if (h != 0) text = QStringLiteral("%1 %2 ").arg(h).arg(str(kStrHours)) + text;
  return text;
}

// The surface starts in the button face colour, so empty cells blend into the dialog. The child
// widgets are parented to the form, which deletes them.
TFormEventReport::TFormEventReport(QWidget* parent)
    : TDialogBaseForm(parent), FIndexImage(kIndexWidth, kIndexHeight, ui::clBtnFace32) {
  setWindowTitle(str(kStrCaption));
  SetDialogMode(ui::dmOK);
  ButtonOK->setText(str(kStrClose));
  resize(640, 306);
  BoxIndex = new TIndexBox(this, this);
  BoxIndex->setGeometry(8, 8, kIndexWidth, kIndexHeight);
  LblState = label(this, str(kStrReplayEnd), 8, 222, 512);
  LblFileName = label(this, str(kStrUntitledNoAppend), 8, 242, 512);
  StaticTime = label(this, str(kStrPlayTime), 8, 262, 88);
  LblTime = label(this, QStringLiteral("-"), 96, 262, 424);
  StaticStep = label(this, str(kStrStepCount), 8, 282, 88);
  LblStep = label(this, QStringLiteral("-"), 96, 282, 424);
}

// The surface is not cleared first, so a second call would draw over the earlier thumbnails. The
// images are read during the call and not kept.
void TFormEventReport::SetIndexImages(const std::array<std::unique_ptr<TMTC>, 10>* images) {
  if (images == nullptr) return;
  const ui::TColor32 frame = ui::MakeColor32(ui::clWindowFrame32.b, ui::clWindowFrame32.g,
                                             ui::clWindowFrame32.r, kFrameAlpha);
  for (std::size_t k = 0; k < images->size(); ++k) {
    const TMTC* img = (*images)[k].get();
    // A missing image leaves its cell empty. The others keep their places because the position
    // comes from k, not from a running count.
    if (img == nullptr || img->Buffer() == nullptr) continue;
    const Integer w = img->Width(), h = img->Height();
    // Image 7 at 80 by 60 lies in column 2 of row 1: x = 204 + 8 + 4 = 216 and y = 102 + 18 + 4 =
    // 124.
    const Integer x = Integer(k % 5) * kPitch + (kCell - w) / 2 + kMargin;
    const Integer y = Integer(k / 5) * kPitch + (kCell - h) / 2 + kMargin;
    // Clipped to the surface: a picture larger than its cell overlaps its neighbours' margins.
    FIndexImage.BlendImage(x, y, w, h, reinterpret_cast<const ui::TColor32*>(img->Buffer()), 0, 0,
                           w, h, ui::BlendByte, ui::BlendKeep);
    // The frame lies one pixel outside the picture and covers none of it. The margin leaves room
    // for it in the outer cells.
    FIndexImage.DrawRectangle({x - 1, y - 1, x + w + 1, y + h + 1}, 1, frame, ui::BlendByte,
                              ui::BlendKeep);
  }
  BoxIndex->update();
}

void TFormEventReport::BoxIndexPaint(QPainter& canvas) const {
  FIndexImage.Draw(canvas, 0, 0, FIndexImage.Width(), FIndexImage.Height(), 0, 0);
}

void TFormEventReport::Fill(const TEventReportParam& param) {
  // Any reason other than a stop or an error is shown as a normal end.
  const char16_t* reason = param.Reason == rrStop    ? kStrReplayStop
                           : param.Reason == rrError ? kStrReplayError
                                                     : kStrReplayEnd;
  LblState->setText(str(reason));
  LblFileName->setText(QStringLiteral("%1 : %2").arg(
      QString::fromStdString(param.FileName), str(param.Continue ? kStrAppendable : kStrNoAppend)));
  SetIndexImages(param.Image);
  LblTime->setText(playTimeText(param.Time));
  LblStep->setText(str(kStrSteps).arg(param.Step));
}

bool showEventReport(const TEventReportParam& param) {
  // With nothrow, a failed allocation of the form gives null, which becomes the false result. The
  // unique_ptr frees the form once exec returns.
  std::unique_ptr<TFormEventReport> form(new (std::nothrow) TFormEventReport);
  if (form == nullptr) return false;
  form->Fill(param);
  form->exec();
  return true;
}

}  // namespace vg
