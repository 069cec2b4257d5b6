// A parameter row of a filter dialog: a label, a number edit and a track bar bound to one number
// manager, each change reported to the dialog's change handler; the dialog keeps the pair in
// step in its ControlChange.
#pragma once

#include <QLabel>

#include <memory>

#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg::filterui {

class TFormFilter;

struct TFilterNumRow {
  QLabel* label = nullptr;
  ui::TNumEdit* edit = nullptr;
  ui::TGraphicTrackbar* track = nullptr;
  std::unique_ptr<ui::TNumMngr> num;

  // The track bar follows the number, or the number the track bar.
  void trackFromNum() const { track->SetPosition(num->Position()); }
  void numFromTrack() const { num->SetPosition(track->GetPosition()); }
  // Answers whether the sender is this row's number or track bar, bringing the other along.
  bool follow(const void* ASender) const;
  // The value set by code, the track bar following.
  void setValue(Single AValue) const;
};

// A row at y of the form: the label text, the range and step, the edit's pattern and width in
// characters; the track bar shows a centre line when asked.
std::unique_ptr<TFilterNumRow> makeFilterNumRow(TFormFilter* AForm, QWidget* AParent, Integer y,
                                                const QString& AText, Single AMin, Single AMax,
                                                Single AAmount, const QString& AFormat,
                                                Integer AMaxLength, bool ACentreLine);

}  // namespace vg::filterui
