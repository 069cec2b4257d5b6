/*
 * Supplies building blocks for the preset editors: a value row, a picture chooser, a bitmap group
 * and a picture box. In a row, Num holds the common value; the edit field is tied to it, handlers
 * keep the bar in step, and OnChange tells the owner. The picture box holds either an image or a
 * channel, scales it when the content or size changes and paints from that scaled bitmap.
 */
#include "materialui/editorRows.h"

#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>

#include "core/resample.h"
#include "files/imageFile.h"
#include "materialui/editorTexts.h"
#include "materialui/presetEditorHost.h"
#include "platform/warning.h"
#include "ui/glyphLabel.h"
#include "ui/numEdit.h"
#include "ui/theme.h"
#include "ui/trackBar.h"

namespace vg::ui {
namespace {

QColor qColorOf(TColor32 c) { return QColor(c.r, c.g, c.b); }

}  // namespace

// Places the parts in grid columns 0 to 4: glyph, caption, number, unit, bar. The handlers capture
// this, so the row must stay at its address while the widgets and Num are in use.
void TEditorValueRow::Build(QWidget* parent, QGridLayout* grid, int row, const QString& caption,
                            const QString& unit, const QString& format,
                            std::optional<TkXGlyphType> glyph, bool withBar) {
  if (glyph) {
    Glyph = new TkXGlyphLabel(parent);
    Glyph->SetGlyphType(*glyph);
    Glyph->setFixedSize(24, 24);
    grid->addWidget(Glyph, row, 0);
  }
  Label = new QLabel(caption, parent);
  grid->addWidget(Label, row, 1);
  Edit = new TNumEdit(parent);
  Edit->SetFormatString(format);
  Edit->setFixedWidth(56);
  Edit->SetAssociate(&Num);
  Label->setBuddy(Edit);
  grid->addWidget(Edit, row, 2);
  Unit = new QLabel(unit, parent);
  grid->addWidget(Unit, row, 3);
  if (withBar) {
    Bar = new TGraphicTrackbar(parent);
    Bar->setMinimumSize(80, 20);
    grid->addWidget(Bar, row, 4);
    Bar->SetOnChange([this](QObject*) {
      // While the bar drives the number, FSync stops the number's handler from moving the bar
      // again; OnChange is still called.
      FSync = true;
      Num.SetPosition(Bar->GetPosition());
      FSync = false;
    });
  }
  Num.SetOnChange([this](TNumMngr*) {
    if (!FSync) AlignBar();
    if (OnChange) OnChange();
  });
}

// OnChange is held aside so that filling the row is not reported as an edit. The limits go in
// before the value, and the closing AlignBar places the bar for the new range even if SetValue
// raises no change.
void TEditorValueRow::Init(Single min, Single max, Single value) {
  const auto keep = std::move(OnChange);
  Num.SetLoading(true);
  Num.SetValueMin(min);
  Num.SetValueMax(max);
  Num.SetValueDefault(value);
  Num.SetLoading(false);
  Num.SetValue(value);
  OnChange = keep;
  AlignBar();
}

void TEditorValueRow::SetEnabled(bool on) {
  for (QWidget* w :
       {static_cast<QWidget*>(Label), static_cast<QWidget*>(Edit), static_cast<QWidget*>(Unit),
        static_cast<QWidget*>(Bar), static_cast<QWidget*>(Glyph)}) {
    if (w != nullptr) w->setEnabled(on);
  }
}

bool TEditorValueRow::Enabled() const { return Edit != nullptr && Edit->isEnabled(); }

void TEditorValueRow::AlignBar() {
  if (Bar != nullptr) Bar->SetPosition(Num.Position());
}

// A null result means either that the choice was cancelled, which is silent, or that loading
// failed, which shows a warning.
std::unique_ptr<TMTC> chooseEditorPicture(std::string& path) {
  if (!presetEditorHost().ChooseImageFile(path)) return nullptr;
  std::unique_ptr<TMTC> image = loadImageFile(path, nullptr);
  if (!image || !image->isEnable()) {
    showWarning(formatOpenImageFailed(path));
    return nullptr;
  }
  return image;
}

// Returns plain pointers: Qt's parent chain owns the widgets, and connecting the buttons is left
// to the caller.
SEditorImageGroup buildEditorImageGroup(QWidget* parent, const char* createCaption,
                                        const char* removeCaption) {
  SEditorImageGroup g;
  auto* group = new QGroupBox(editorText("ビットマップ"), parent);
  group->setObjectName(QStringLiteral("GrpBitmap"));
  auto* grid = new QGridLayout(group);
  g.Group = group;
  g.Box = new TEditorPictureBox(group);
  g.Box->setFixedSize(72, 72);
  grid->addWidget(g.Box, 0, 0, 3, 1);
  g.Load = new QPushButton(editorText("読み込み(&I)..."), group);
  g.Load->setObjectName(QStringLiteral("BtnShapeLoad"));
  g.Create = new QPushButton(editorText(createCaption), group);
  g.Create->setObjectName(QStringLiteral("BtnShapeCreate"));
  g.Remove = new QPushButton(editorText(removeCaption), group);
  g.Remove->setObjectName(QStringLiteral("BtnShapeRemove"));
  grid->addWidget(g.Load, 0, 1);
  grid->addWidget(g.Create, 1, 1);
  grid->addWidget(g.Remove, 2, 1);
  return g;
}

TEditorPictureBox::TEditorPictureBox(QWidget* parent) : QWidget(parent) { setMinimumSize(40, 40); }

// Picture and channel exclude each other, so both are dropped before the new one is taken. Null or
// a disabled picture empties the box.
void TEditorPictureBox::SetPicture(const TMTC* picture) {
  FChannel.reset();
  FPicture.reset();
  if (picture != nullptr && picture->isEnable()) FPicture = std::make_unique<TMTC>(picture);
  rebuild();
}

void TEditorPictureBox::SetChannel(const TChannel* channel) {
  FPicture.reset();
  FChannel.reset();
  if (channel != nullptr && channel->isEnable()) FChannel = std::make_unique<TChannel>(*channel);
  rebuild();
}

void TEditorPictureBox::rebuild() {
  // The inner area: the box less 2 pixels on every side.
  const Integer w = width() - 4, h = height() - 4;
  // A box of 72 pixels gives a work bitmap of 68 by 68. Below 5 pixels there is no inner area and
  // the old bitmap stays.
  if (w >= 1 && h >= 1) {
    FWork.Resize(w, h);
    const Cardinal bg = clGrayText32.bgra() | 0xFF000000u;
    if (FPicture) {
      scaleImageToTMTC(&FWork, FPicture.get(), true, bg);
    } else if (FChannel) {
      scaleChannelToTTC(&FWork, FChannel.get(), true, bg);
    }
  }
  update();
}

void TEditorPictureBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() >= 5 && height() >= 5) rebuild();
}

void TEditorPictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  // Sunken: shadow top and left, highlight right and bottom; then the border and the fill.
  p.setPen(qColorOf(clBtnShadow32));
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom());
  p.setPen(qColorOf(clBtnHighlight32));
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.setPen(qColorOf(clWindowFrame32));
  // QPainter's one-pixel outline reaches one pixel beyond the rectangle's right and bottom, hence
  // the -2: in a 72-pixel box the border runs from 1 to 70 and the fill from 2 to 69.
  p.drawRect(r.adjusted(1, 1, -2, -2));
  p.fillRect(r.adjusted(2, 2, -2, -2), qColorOf(clGrayText32));
  if (!HasPicture() || !FWork.isEnable()) return;
  QImage img(FWork.Width(), FWork.Height(), QImage::Format_RGB32);
  for (Integer y = 0; y < FWork.Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (Integer x = 0; x < FWork.Width(); ++x) line[x] = FWork.getColor(x, y) | 0xFF000000u;
  }
  p.drawImage(2, 2, img);
}

}  // namespace vg::ui
