/*
 * Lays out the nib controls and converts between what they show and the nib part of a TPaintParam.
 * SetPaintParam loads the values and the image nib, then UpdateControls enables what the mode
 * supports. FShapeCH is the frame's own image nib; loading, creating and removing one go through
 * takeImage, which updates the preview and reports the change. Every edit ends in changed, after
 * which the owner collects the values with GetPaintParam.
 */
#include "materialui/penNibEditorFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "brush/brushSizeCurves.h"
#include "files/imageFile.h"
#include "materialui/editorTexts.h"
#include "materialui/presetEditorHost.h"
#include "platform/warning.h"
#include "ui/glyphLabel.h"
#include "ui/trackBar.h"

namespace vg::ui {
namespace {

// The luma of a picture as an image nib (nil when it cannot be made).
std::unique_ptr<TChannel> lumaChannelOf(const TMTC& image) {
  // An empty picture is turned away before a channel is allocated for it.
  if (!image.isEnable() || image.Width() <= 0 || image.Height() <= 0) return nullptr;
  auto ch = std::make_unique<TChannel>(image.Width(), image.Height());
  // A channel that could not be set up shows itself by being disabled or by having another width
  // than asked for.
  if (!ch->isEnable() || ch->Width() != image.Width()) return nullptr;
  if (!image.lumaToChannel(ch.get())) return nullptr;
  return ch;
}

// The pencil, eraser, watercolour and airbrush modes of versions 3 to 6 reach 1000 pixels.
bool largeSizeMode(TPaintMode m) {
  // The last range spans versions 5 and 6 together, so it depends on the modes from pmPencil5 to
  // pmAirBrush6 standing next to each other in the enumeration.
  return (m >= pmPencil3 && m <= pmAirBrush3) || (m >= pmPencil4 && m <= pmAirBrush4) ||
         (m >= pmPencil5 && m <= pmAirBrush6);
}

}  // namespace

TFramePenNibEditor::TFramePenNibEditor(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("GrpPenNib"));
  setFlat(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  auto* top = new QHBoxLayout;
  IcoAntiAlias = new TkXGlyphLabel(this);
  IcoAntiAlias->SetGlyphType(zgAntiAlias);
  IcoAntiAlias->setFixedSize(24, 24);
  ChkAntiAlias = new QCheckBox(editorText("アンチエイリアス有効(&T)"), this);
  ChkAntiAlias->setObjectName(QStringLiteral("ChkAntiAlias"));
  top->addWidget(IcoAntiAlias);
  top->addWidget(ChkAntiAlias, 1);
  outer->addLayout(top);

  const SEditorImageGroup bitmap =
      buildEditorImageGroup(this, "画像から作成(&S)", "取り込み解除(&E)");
  BoxShape = bitmap.Box;
  BtnShapeLoad = bitmap.Load;
  BtnShapeCreate = bitmap.Create;
  BtnShapeRemove = bitmap.Remove;
  outer->addWidget(bitmap.Group);

  auto* shape = new QGroupBox(editorText("形状"), this);
  shape->setObjectName(QStringLiteral("GrpShape"));
  auto* sl = new QGridLayout(shape);
  const QString pct = QStringLiteral("%");
  Radius.Build(shape, sl, 0, QString::fromUtf16(kStrBrushSize), QStringLiteral("px"),
               QStringLiteral("%1.1f"), zgNibRadius);
  MinRad.Build(shape, sl, 1, QString::fromUtf16(kStrMinSize), pct, QStringLiteral("%1.0f"),
               zgNibMinRadius);
  Aspect.Build(shape, sl, 2, editorText("扁平率(&O)"), pct, QStringLiteral("%1.0f"), std::nullopt);
  Degree.Build(shape, sl, 3, editorText("角度(&N)"), editorText("°"), QStringLiteral("%1.0f"),
               zgDegree);
  Degree.Bar->SetOrientation(gtClockWise);
  Degree.Bar->SetAlignRot(gtRight);
  Degree.Bar->setMinimumSize(40, 40);
  outer->addWidget(shape);

  auto* air = new QGroupBox(editorText("濃度分布"), this);
  air->setObjectName(QStringLiteral("GrpAirMap"));
  auto* al = new QGridLayout(air);
  Flat.Build(air, al, 0, editorText("輪郭(&H)"), pct, QStringLiteral("%1.0f"), zgFlat, false);
  outer->addWidget(air);
  outer->addStretch(1);

  // Despite its name the row holds a diameter in pixels, as GetDiameter and SetDiameter below
  // show. UpdateControls later replaces the upper limit of its number field to suit the mode.
  Radius.Init(0.1f, 500, 1);
  // The two filters convert between the bar's own scale and the size, so the bar need not run
  // linearly in pixels.
  Radius.Bar->SetOnInFilter([](QObject*, Single& p) { p = NibRadiusInFilter(p); });
  Radius.Bar->SetOnOutFilter([](QObject*, Single& p) { p = NibRadiusOutFilter(p); });
  MinRad.Init(0, 100, 50);
  Aspect.Init(0, 99, 0);
  Degree.Init(-360, 360, 0);
  Degree.Num.SetWraps(nullptr, true, -180, 180);
  Flat.Init(0, 100, 0);
  for (TEditorValueRow* r : {&Radius, &MinRad, &Aspect, &Degree, &Flat}) {
    r->OnChange = [this] { changed(); };
    r->AlignBar();
  }
  connect(ChkAntiAlias, &QCheckBox::clicked, this, [this] { changed(); });
  connect(BtnShapeLoad, &QPushButton::clicked, this, [this] { BtnShapeLoadClick(); });
  connect(BtnShapeCreate, &QPushButton::clicked, this, [this] { BtnShapeCreateClick(); });
  connect(BtnShapeRemove, &QPushButton::clicked, this, [this] { BtnShapeRemoveClick(); });
  // Taking a nib from the document needs an open one. The state is looked up here and again on
  // each UpdateControls, not while the frame sits idle.
  BtnShapeCreate->setEnabled(presetEditorHost().HasDocument());
  BtnShapeRemove->setEnabled(false);
}

// The handlers capture this and are emptied before the rows and their widgets are torn down.
TFramePenNibEditor::~TFramePenNibEditor() {
  for (TEditorValueRow* r : {&Radius, &MinRad, &Aspect, &Degree, &Flat}) r->OnChange = nullptr;
}

void TFramePenNibEditor::changed() {
  if (FOnChange) FOnChange(this);
}

// Reads FShapeCH for the Remove button, so a new image has to be in place before the call. Apart
// from the anti-aliasing tick it sets no values, only limits and enabled states.
void TFramePenNibEditor::UpdateControls(const TPaintParam& p) {
  Radius.SetEnabled(p.supports(ppRadius));
  MinRad.SetEnabled(p.supports(ppMinRadius));
  Aspect.SetEnabled(p.supports(ppAspect));
  Degree.SetEnabled(p.supports(ppRotation));
  Flat.SetEnabled(p.supports(ppFlat));
  const bool digitize = p.supports(ppDigitize);
  IcoAntiAlias->setEnabled(digitize);
  ChkAntiAlias->setEnabled(digitize);
  // A mode without the digitize option shows anti-aliasing as on and greyed. GetPaintParam leaves
  // FDigitize alone for such a mode, so the forced tick is not written to the settings.
  if (!digitize) ChkAntiAlias->setChecked(true);
  const bool large = largeSizeMode(p.mode());
  const Single max = large ? 1000 : 400;
  Radius.Num.SetValueMax(max);
  Radius.Num.SetWrapMax(max);
  Radius.Num.SetValueCenter(large ? 50 : 20);
  // Remembered because takeImage has no settings at hand when it decides about the Remove button.
  FShapeImageSupported = p.supports(ppShapeImage);
  BtnShapeLoad->setEnabled(FShapeImageSupported);
  BtnShapeCreate->setEnabled(FShapeImageSupported && presetEditorHost().HasDocument());
  BtnShapeRemove->setEnabled(FShapeImageSupported && FShapeCH != nullptr);
  BoxShape->update();
}

void TFramePenNibEditor::SetPaintParam(const TPaintParam& p) {
  FShapeCH = p.ShapeImageChannel();
  BoxShape->SetChannel(FShapeCH.get());
  Radius.SetValue(p.GetDiameter());
  MinRad.SetValue(p.FMinRadius * 100);
  // Flatness runs against the aspect: an aspect of 0.7 shows as 30, and GetPaintParam turns 30
  // back into 0.7. The row stops at 99, so the aspect read back does not reach 0.
  if (p.supports(ppAspect)) Aspect.SetValue(100 - p.FAspect * 100);
  if (p.supports(ppRotation)) Degree.SetValue(p.FRotation);
  if (p.supports(ppFlat)) Flat.SetValue(p.FFlat * 100);
  if (p.supports(ppDigitize)) ChkAntiAlias->setChecked(!p.FDigitize);
  UpdateControls(p);
}

// The mode of p has to be set before the call, since supports decides by it which fields are
// written; the others keep what p already holds.
void TFramePenNibEditor::GetPaintParam(TPaintParam& p) const {
  p.SetDiameter(Radius.Value());
  p.FMinRadius = MinRad.Value() / 100;
  if (p.supports(ppAspect)) p.FAspect = (100 - Aspect.Value()) / 100;
  if (p.supports(ppRotation)) p.FRotation = Degree.Value();
  if (p.supports(ppFlat)) p.FFlat = Flat.Value() / 100;
  if (p.supports(ppDigitize)) p.FDigitize = !ChkAntiAlias->isChecked();
  if (!p.supports(ppShapeImage)) return;
  if (FShapeCH) {
    p.SetShapeImage(FShapeCH.get());
    const Integer side = std::max(FShapeCH->Width(), FShapeCH->Height());
    // The scale makes the longer side of the image as long as the chosen diameter: 50 px with a
    // 200 by 100 image gives 0.25. The test keeps an empty image from causing a division by zero.
    if (side > 0) p.SetShapeImageScale(Radius.Value() / Single(side));
  } else {
    // A removed image nib is gone from the settings too.
    p.SetShapeImage(static_cast<const TChannel*>(nullptr));
  }
}

void TFramePenNibEditor::takeImage(std::unique_ptr<TChannel> image) {
  FShapeCH = std::move(image);
  BoxShape->SetChannel(FShapeCH.get());
  BtnShapeRemove->setEnabled(FShapeImageSupported && FShapeCH != nullptr);
  // Reported last, so a handler that calls GetPaintParam already gets the new image.
  changed();
}

void TFramePenNibEditor::BtnShapeLoadClick() {
  std::string path;
  const std::unique_ptr<TMTC> image = chooseEditorPicture(path);
  if (!image) return;
  // A picture that yields no luma channel leaves the current nib as it was, and no change is
  // reported.
  if (std::unique_ptr<TChannel> ch = lumaChannelOf(*image)) takeImage(std::move(ch));
}

void TFramePenNibEditor::BtnShapeCreateClick() {
  std::unique_ptr<TChannel> ch;
  // The merged picture is read under the document's composite lock once its merge is done.
  if (!presetEditorHost().ReadMergedImage([&ch](const TMTC& image) { ch = lumaChannelOf(image); }))
    return;
  // Taken only after ReadMergedImage has returned, so the owner's OnChange handler does not run
  // inside the read. A null channel means the merged picture could not be converted.
  if (ch) takeImage(std::move(ch));
}

void TFramePenNibEditor::BtnShapeRemoveClick() { takeImage(nullptr); }

}  // namespace vg::ui
