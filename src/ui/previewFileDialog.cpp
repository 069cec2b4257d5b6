/*
 * Adds a preview panel to Qt's file dialog and fills it from the file the user points at. A
 * selection change runs DoSelectionChange, which checks the file, sends it through LoadPreview to
 * the reader for its format, then refreshes the labels and repaints the paint box. The readers
 * leave the picture in prevTC and the full pixel size in imgSize; PaintPreview later draws from
 * prevTC. FenbPrev says whether the file can be shown, and it must be true before a reader runs,
 * because the picture is scaled only while it is.
 */
#include "ui/previewFileDialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <functional>

#include "core/resample.h"
#include "document/waitCursor.h"
#include "events/eventData.h"
#include "files/imageFile.h"
#include "files/psdPicture.h"
#include "layers/imageChunk.h"

namespace vg {

namespace {

// Not owned, and may be null. A dialog reads it in its constructor and writes to it in done(), so
// the setting must outlive the dialogs that use it.
IFilePreviewSetting* g_previewSetting = nullptr;

constexpr int kFrameWidth = 140, kFrameHeight = 252;
const char* const kSizeLabel = "大きさ:";
const char* const kTimeLabel = "更新日:";

// The paint box: its paint event is the dialog's.
class TPreviewPaintBox : public QWidget {
 public:
  TPreviewPaintBox(QWidget* parent, std::function<void(QWidget&)> paint)
      : QWidget(parent), FPaint(std::move(paint)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (FPaint) FPaint(*this);
  }

 private:
  std::function<void(QWidget&)> FPaint;
};

}  // namespace

void setFilePreviewSetting(IFilePreviewSetting* setting) { g_previewSetting = setting; }
IFilePreviewSetting* filePreviewSetting() { return g_previewSetting; }

// ---------------------------------------------------------------------------------------
// The panel

TOpenFrame::TOpenFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TOpenFrame"));
  setMinimumSize(kFrameWidth, kFrameHeight);
  PaintBox1 = new QWidget(this);  // replaced by the dialog's paint box
  PaintBox1->setGeometry(0, 5, 128, 128);
  LabelSize = new QLabel(QString::fromUtf8("大きさ: 0 x 0"), this);
  LabelSize->setObjectName(QStringLiteral("LabelSize"));
  LabelSize->setGeometry(0, 142, 73, 16);
  LabelUpdateTime = new QLabel(QString::fromUtf8("更新日: 0000/00/00 00:00"), this);
  LabelUpdateTime->setObjectName(QStringLiteral("LabelUpdateTime"));
  LabelUpdateTime->setGeometry(0, 166, 157, 16);
  CheckBoxPreview = new QCheckBox(QString::fromUtf8("プレビュー(&P)"), this);
  CheckBoxPreview->setObjectName(QStringLiteral("CheckBoxPreview"));
  CheckBoxPreview->setGeometry(0, 186, 97, 20);
  CheckBoxPreview->setChecked(true);
  // The labels start disabled to match FenbPrev, which starts false: SetPreviewEnabled returns
  // early on an unchanged value and would not correct a mismatch.
  LabelSize->setEnabled(false);
  LabelUpdateTime->setEnabled(false);
  // Wide enough for the longest date line in the dialog's font.
  setFixedWidth(std::max(kFrameWidth, LabelUpdateTime->sizeHint().width() + 4));
}

void TOpenFrame::addBottomBox(QCheckBox* box) {
  FBottomBox = box;
  // Changing the parent hides a widget, hence the show() below. At the smallest panel height, 252,
  // the box's top lies at 252 - 23 = 229.
  box->setParent(this);
  box->setGeometry(0, height() - 23, 140, 14);
  box->show();
}

void TOpenFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FBottomBox != nullptr) FBottomBox->setGeometry(0, height() - 23, 140, 14);
}

// ---------------------------------------------------------------------------------------
// The dialog

CPrevOpenDialog::CPrevOpenDialog(QWidget* parent) : QFileDialog(parent) {
  // Only Qt's own widget dialog has a grid layout for the panel to join, so this comes before
  // layout() is asked for.
  setOption(QFileDialog::DontUseNativeDialog, true);
  prevTC = std::make_unique<TMTC>(kPreviewSide, kPreviewSide);
  prevFrame = new TOpenFrame(this);
  // The frame's paint box draws through the dialog.
  delete prevFrame->PaintBox1;
  prevFrame->PaintBox1 =
      new TPreviewPaintBox(prevFrame, [this](QWidget& box) { PaintPreview(box); });
  prevFrame->PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  prevFrame->PaintBox1->setGeometry(0, 5, 128, 128);
  prevFrame->PaintBox1->setEnabled(false);
  if (g_previewSetting != nullptr)
    prevFrame->CheckBoxPreview->setChecked(g_previewSetting->useFilePreview());
  blackPicture();
  connect(prevFrame->CheckBoxPreview, &QCheckBox::clicked, this,
          [this] { CheckBoxPreviewClick(); });
  connect(this, &QFileDialog::currentChanged, this,
          [this](const QString& path) { DoSelectionChange(path); });
  // The panel stands right of the standard controls, over all their rows.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(prevFrame, 0, grid->columnCount(), grid->rowCount(), 1);
}

CPrevOpenDialog::~CPrevOpenDialog() = default;

void CPrevOpenDialog::SetPreviewEnabled(bool enabled) {
  if (enabled == FenbPrev) return;
  FenbPrev = enabled;
  prevFrame->LabelSize->setEnabled(enabled);
  prevFrame->LabelUpdateTime->setEnabled(enabled);
  prevFrame->PaintBox1->setEnabled(enabled);
}

void CPrevOpenDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  // Show events can come more than once; the initial reading belongs to the first.
  if (!FShown) {
    FShown = true;
    DoShow();
  }
}

void CPrevOpenDialog::DoShow() {
  // A file already selected when the dialog comes up is shown at once.
  const QStringList selected = selectedFiles();
  // The selection can name a directory, which is not read.
  if (!selected.isEmpty() && QFileInfo(selected.front()).isFile())
    DoSelectionChange(selected.front());
  else
    UpdatePreviewLabels();
}

// Accepting and cancelling both end here, so the state of the box is stored either way.
void CPrevOpenDialog::done(int result) {
  DoClose();
  QFileDialog::done(result);
}

void CPrevOpenDialog::DoClose() {
  if (g_previewSetting != nullptr)
    g_previewSetting->setUseFilePreview(prevFrame->CheckBoxPreview->isChecked());
}

void CPrevOpenDialog::blackPicture() { prevTC->fillAll(0); }

void CPrevOpenDialog::DoSelectionChange(const QString& path) {
  try {
    pathPrev = path;
    const QFileInfo info(path);
    SetPreviewEnabled(!path.isEmpty() && info.exists());
    if (FenbPrev) {
      timePrev = info.lastModified().toLocalTime();
      SetPreviewEnabled(timePrev.isValid());
      if (FenbPrev) SetPreviewEnabled(!info.isDir());
    }
    // FenbPrev is still true while the reader runs, which lets SetPreviewImage scale the picture.
    // The reader's answer then decides whether it stays true.
    if (FenbPrev) SetPreviewEnabled(LoadPreview(path));
    if (!FenbPrev) blackPicture();
    UpdatePreviewLabels();
  } catch (...) {
    // A reader that fails in any way (no memory included) only leaves the preview off.
    SetPreviewEnabled(false);
    // Wipes whatever the reader had drawn before it threw.
    blackPicture();
    UpdatePreviewLabels();
  }
  prevFrame->PaintBox1->update();
}

// Chooses the reader by format. frmtPrev and pathPrev keep their values when the reader fails, so
// previewKind() still tells what was selected. An unlisted format answers false, which turns the
// preview off.
bool CPrevOpenDialog::LoadPreview(const QString& path) {
  const std::string name = path.toStdString();
  frmtPrev = getFileFormatType(name);
  switch (frmtPrev) {
    case frmtKXI:
      return LoadDocumentPreview(name);
    case frmtZVS:
    case frmtZV3:
    case frmtZV4:
    case frmtZV5:
    case frmtZV6:
      return LoadEventPreview(name);
    case frmtBMP:
    case frmtJPEG:
    case frmtPNG:
    case frmtPSD:
      return LoadImagePreview(name);
    default:
      return false;
  }
}

bool CPrevOpenDialog::LoadDocumentPreview(const std::string& path) {
  std::unique_ptr<TMTC> image;
  sSize size{0, 0};
  // Zero means success, but success without an image still counts as a failure.
  if (loadThumbnailFromFile(path, image, &size) != 0 || image == nullptr) return false;
  return SetPreviewImage(*image, size);
}

bool CPrevOpenDialog::LoadEventPreview(const std::string& path) {
  std::unique_ptr<TMTC> image;
  sSize size{0, 0};
  if (readEventFilePreview(path, image, &size) != 0 || image == nullptr) return false;
  return SetPreviewImage(*image, size);
}

// Tries a PSD thumbnail first, then a reduced decode straight into prevTC, then the whole picture.
// With the box unticked the reduced decode is skipped, and the picture loaded last serves only to
// give its size.
bool CPrevOpenDialog::LoadImagePreview(const std::string& path) {
  const TWaitCursor wait;
  sSize size{0, 0};
  std::unique_ptr<TMTC> image = loadPsdThumbnail(path, size);
  if (image == nullptr && prevFrame->CheckBoxPreview->isChecked() && FenbPrev) {
    // JPEG and PNG pictures are shrunk while they are decoded.
    const Byte r = loadImagePreviewFile(path, *prevTC, 0, size);
    // prevTC already holds the picture, so SetPreviewImage is bypassed and only the size is
    // recorded.
    if (r == kImgOk) {
      imgSize = size;
      return true;
    }
    // An unsupported format goes on to the full load below; other errors end the attempt.
    if (r != kImgUnsupported) return false;
  }
  if (image == nullptr) {
    image = loadImageFile(path, nullptr);
    if (image == nullptr) return false;
    size = image->size();
  }
  return SetPreviewImage(*image, size);
}

// The size is passed separately because the image may be a thumbnail, while the label shows the
// size of the real picture. With the box unticked the picture goes black but the answer is still
// true, so the labels keep their size and date.
bool CPrevOpenDialog::SetPreviewImage(const TMTC& image, sSize size) {
  bool ok;
  if (prevFrame->CheckBoxPreview->isChecked() && FenbPrev) {
    ok = scaleImageToTMTC(prevTC.get(), &image, true, 0);
  } else {
    blackPicture();
    ok = true;
  }
  if (ok) imgSize = size;
  return ok;
}

void CPrevOpenDialog::UpdatePreviewLabels() {
  if (!FenbPrev) {
    prevFrame->LabelSize->setText(QString::fromUtf8(kSizeLabel));
    prevFrame->LabelUpdateTime->setText(QString::fromUtf8(kTimeLabel));
  } else {
    prevFrame->LabelSize->setText(
        QString::fromUtf8("大きさ: %1 × %2").arg(imgSize.x).arg(imgSize.y));
    const QDate d = timePrev.date();
    const QTime t = timePrev.time();
    prevFrame->LabelUpdateTime->setText(QString::fromUtf8("更新日: ") +
                                        QString::asprintf("%04d/%02d/%02d %02d:%02d", d.year(),
                                                          d.month(), d.day(), t.hour(),
                                                          t.minute()));
  }
  // The labels take the width of their text, as wide as the panel allows.
  prevFrame->LabelSize->adjustSize();
  prevFrame->LabelUpdateTime->adjustSize();
}

void CPrevOpenDialog::PaintPreview(QWidget& box) {
  QPainter p(&box);
  p.fillRect(box.rect(), box.palette().color(QPalette::Dark));
  // The QImage borrows prevTC's pixels without copying them, 4 bytes each, so a row takes 126 * 4
  // = 504 bytes. Format_RGB32 ignores alpha, so a picture filled with 0 paints black and not
  // transparent.
  const QImage picture(reinterpret_cast<const uchar*>(prevTC->seekPixel(0, 0)), prevTC->Width(),
                       prevTC->Height(), prevTC->Width() * 4, QImage::Format_RGB32);
  // Starting at (1, 1), the 126 pixels leave a one-pixel border on each side of the 128-pixel box.
  p.drawImage(1, 1, picture);
}

// Reads the last path again, because prevTC is black while the box is unticked. FenbPrev and the
// labels are left alone; with the preview disabled, SetPreviewImage does not scale a picture in.
void CPrevOpenDialog::CheckBoxPreviewClick() {
  try {
    if (!LoadPreview(pathPrev)) blackPicture();
  } catch (...) {
    blackPicture();
  }
  prevFrame->PaintBox1->update();
}

CPrevSaveDialog::CPrevSaveDialog(QWidget* parent) : CPrevOpenDialog(parent) {
  setAcceptMode(QFileDialog::AcceptSave);
}

}  // namespace vg
