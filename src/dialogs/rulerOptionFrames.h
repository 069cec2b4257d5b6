// The option frames of the ruler option dialog, one per ruler kind: rows of a track bar, a
// number edit and a colour cell (and for the perspective guide a show check box) bound to
// number managers. A frame shows a ruler's stored options (initView) and writes the edited ones
// into its temporary data and FTmpDens (getRulerOption), which the drawing window previews.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "ui/colorCell.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg {
class TRulerData;
}

namespace vg::dialogs {

// One row: a label, a track bar and a number edit bound to a number manager, and optionally a
// colour cell and a show check box.
struct SRulerOptRow {
  QLabel* label = nullptr;
  ui::TGraphicTrackbar* track = nullptr;
  ui::TNumEdit* edit = nullptr;
  ui::TPickerColorCell* cell = nullptr;
  QCheckBox* show = nullptr;
  QLabel* unit = nullptr;
  std::unique_ptr<ui::TNumMngr> num;
};

class TFrameRulerOpt : public QWidget {
 public:
  using ChangeEvent = std::function<void(const void* sender)>;
  explicit TFrameRulerOpt(QWidget* parent);
  ~TFrameRulerOpt() override;

  // Shows the ruler's stored options; a ruler of another kind leaves the frame as created.
  virtual void initView(const TRulerData* ruler) = 0;
  // Writes the edited options into the ruler's temporary data; modified tells whether anything
  // differs from the stored options. False only without a ruler.
  virtual bool getRulerOption(TRulerData* ruler, bool& modified) const = 0;
  // The height its shown rows need.
  virtual Integer contentHeight() const { return height(); }

  void SetOnChange(ChangeEvent e) { FOnChange = std::move(e); }
  // Keeps a row's track bar and number manager in step, then reports the change.
  void ValueChange(const void* sender);
  void moveParentFocus();
  const SRulerOptRow& row(Integer i) const { return *FRows[std::size_t(i)]; }
  Integer rowCount() const { return Integer(FRows.size()); }

 protected:
  // A row at y: label text, range, default, centre (none when centre < 0), unit text.
  SRulerOptRow& addRow(Integer y, const QString& text, Single min, Single max, Single def,
                       Single centre, bool colour, bool check, const QString& unit);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // Leaving a number edit gives the focus to the frame (not in the perspective frame).
  virtual void edtExit() { setFocus(Qt::OtherFocusReason); }
  // Brings every row's controls in step once.
  void syncAll();

  std::vector<std::unique_ptr<SRulerOptRow>> FRows;
  ChangeEvent FOnChange;
  bool FValueUpdate = false;
};

// Opacity and spacing of a parallel or radiant ruler.
class TFrameOptSpaced : public TFrameRulerOpt {
 public:
  // radiant: spacing 1..180 degrees (default 10, centre 50); parallel: 1..500 (50, centre 100).
  TFrameOptSpaced(QWidget* parent, bool radiant);
  void initView(const TRulerData* ruler) override;
  bool getRulerOption(TRulerData* ruler, bool& modified) const override;

 private:
  bool FRadiant;
};

class TFrameOptParallel final : public TFrameOptSpaced {
 public:
  explicit TFrameOptParallel(QWidget* parent) : TFrameOptSpaced(parent, false) {}
};

class TFrameOptRadiant final : public TFrameOptSpaced {
 public:
  explicit TFrameOptRadiant(QWidget* parent) : TFrameOptSpaced(parent, true) {}
};

class TFrameOptCircle final : public TFrameRulerOpt {
 public:
  explicit TFrameOptCircle(QWidget* parent);
  void initView(const TRulerData* ruler) override;
  bool getRulerOption(TRulerData* ruler, bool& modified) const override;
};

// Rows of the eye level, three vanishing points, the floor and two walls: show, opacity,
// colour. The kind decides which rows are shown.
class TFrameOptPers final : public TFrameRulerOpt {
 public:
  enum eRow { rowEye, rowVanish1, rowVanish2, rowVanish3, rowFloor, rowWall1, rowWall2, rowCount_ };
  explicit TFrameOptPers(QWidget* parent);
  void initView(const TRulerData* ruler) override;
  bool getRulerOption(TRulerData* ruler, bool& modified) const override;
  Integer contentHeight() const override { return FContentHeight; }
  bool rowShown(eRow r) const { return !row(r).label->isHidden(); }

 protected:
  void edtExit() override {}

 private:
  Integer FKind = 0;
  Integer FContentHeight = 0;
};

}  // namespace vg::dialogs
