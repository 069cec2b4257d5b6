/*
 * Builds the hand-placed labels and number edits of the dialogs, and ties a number model to a
 * slider.
 */
#include "dialogs/formControls.h"

namespace vg::dialogs {

QLabel* placeLabel(const char* text, QWidget* parent, Integer x, Integer y, Integer w) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setGeometry(x, y, w, 20);
  return l;
}

ui::TNumEdit* placeNumEdit(ui::TNumMngr& model, const char* pattern, QWidget* parent, Integer x,
                           Integer y, Integer w) {
  auto* e = new ui::TNumEdit(parent);
  e->SetFormatString(QString::fromLatin1(pattern));
  e->SetAssociate(&model);
  e->setGeometry(x, y, w, 22);
  return e;
}

// The callbacks keep references to model, track and guard, so all three must outlive them. A
// change on one side sets guard before it writes the other, whose callback then returns at once.
void keepTrackInStep(ui::TNumMngr& model, ui::TGraphicTrackbar& track, bool& guard, Single scale) {
  const auto toTrack = [&model, &track, scale] {
    track.SetPosition(scale > 0 ? model.Value() / scale : model.Position());
  };
  model.SetOnChange([&guard, toTrack](ui::TNumMngr*) {
    if (guard) return;
    guard = true;
    toTrack();
    guard = false;
  });
  track.SetOnChange([&model, &track, &guard, scale](QObject*) {
    if (guard) return;
    guard = true;
    if (scale > 0) {
      model.SetValue(track.GetPosition() * scale);
    } else {
      model.SetPosition(track.GetPosition());
    }
    guard = false;
  });
  toTrack();
}

// Clamps before the cast so the byte cannot wrap: 1 % gives 2.55 + 0.5 = 3.05, so 3, and 120 %
// gives 255.
Byte OpacityOfPercent(Single APercent) {
  const double v = double(APercent) * 255.0 / 100.0 + 0.5;
  return Byte(v <= 0 ? 0 : v >= 255 ? 255 : Integer(v));
}

}  // namespace vg::dialogs
