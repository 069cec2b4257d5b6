// The protocol every tool-option frame follows: value rows of a number manager, a slider and a
// number field kept in step by ValueChange, check boxes and buttons that only report, and one
// report per edit through OnChange with the changed control as the sender. The palette pushes
// values in and reads the edited value back from the reporting control; a frame holds no
// settings of its own.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "base/types.h"
#include "ui/labelEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg {

// One value row: the manager is the value, the slider and the field are its views.
struct SOptionRow {
  std::unique_ptr<ui::TNumMngr> num;
  ui::TLabeledGraphicTrackbar* track = nullptr;
  ui::TNumLabelEdit* edit = nullptr;
  QLabel* unit = nullptr;
  // A mapping of the row's own between the value and the slider position (0..1); without one
  // the slider shows the manager's Position.
  std::function<Single(Single value)> toSlider;
  std::function<Single(Single position)> fromSlider;

  void setVisible(bool visible);
  bool isVisible() const;
  // Slider and field at top, the unit label beside the field.
  void moveTo(Integer top);
  Integer bottom() const;
};

// What a row is made of.
struct SOptionRowSpec {
  const char* name;  // the slider's name; the field's is "edt" + name without "tbr"
  const char16_t* caption;
  Single min, max, def;
  const char* format;    // the field's format
  const char16_t* unit;  // nullptr for none
  const char16_t* hint;
  Integer top;
};

class TOptionFrame : public QWidget {
 public:
  using ChangeEvent = std::function<void(const void* sender)>;

  explicit TOptionFrame(QWidget* parent);
  ~TOptionFrame() override;

  void SetOnChange(ChangeEvent e) { FOnChange = std::move(e); }
  const ChangeEvent& OnChange() const { return FOnChange; }

  // The handler of every value event of the frame: nothing while the frame synchronises its own
  // controls; otherwise the views of the sender's row follow it and the change is reported once.
  // Senders the frame does not know report nothing.
  void ValueChange(const void* sender);
  // Takes the keyboard focus away from the number fields.
  virtual void moveParentFocus();
  // The height the frame needs; 0 when hidden.
  virtual Integer getOptHeight() const { return isHidden() ? 0 : height(); }

  // The controls by name (for the palette and tests); nullptr for none.
  SOptionRow* row(const void* control) const;
  SOptionRow* rowNamed(const QString& sliderName) const;
  bool FValueUpdate = false;

 protected:
  SOptionRow& addRow(const SOptionRowSpec& spec);
  QCheckBox* addCheck(const char* name, const char16_t* caption, const char16_t* hint, Integer left,
                      Integer top, bool checked);
  // A control that reports without synchronising anything (buttons, combo boxes).
  void addReporter(const void* control) { FReporters.push_back(control); }
  // Keeps the views of a known sender in step; false for a sender the frame does not know.
  virtual bool syncSender(const void* sender);
  // Brings every row's views in step with its manager once (at creation, nothing reported).
  void syncRows();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

  std::vector<std::unique_ptr<SOptionRow>> FRows;
  std::vector<const void*> FReporters;
  ChangeEvent FOnChange;
};

// Layout of the rows in the 210-pixel-wide option pane.
inline constexpr Integer kOptTrackLeft = 4, kOptTrackWidth = 140, kOptEditLeft = 148,
                         kOptEditWidth = 36, kOptUnitLeft = 186, kOptRowHeight = 21;

}  // namespace vg
