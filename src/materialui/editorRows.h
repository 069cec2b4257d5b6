// The pieces the preset editors' frames are built of: a numeric setting as a row of glyph,
// caption, edit, unit and track bar kept in step with its value model, and the sunken picture
// box that shows an icon or an image nib.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "ui/glyphManager.h"
#include "ui/numMngr.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace vg::ui {

class TGraphicTrackbar;
class TkXGlyphLabel;
class TNumEdit;

// The bitmap group of an image nib or an imported pattern: the picture box and the load, create
// and release buttons, with the captions given (load is always "読み込み(&I)...").
struct SEditorImageGroup {
  QWidget* Group = nullptr;
  class TEditorPictureBox* Box = nullptr;
  QPushButton* Load = nullptr;
  QPushButton* Create = nullptr;
  QPushButton* Remove = nullptr;
};
SEditorImageGroup buildEditorImageGroup(QWidget* parent, const char* createCaption,
                                        const char* removeCaption);

// Asks the host for a picture file and reads it; nil when the user cancelled or (after the
// warning with the path) when the file is no readable picture. path receives the chosen file.
std::unique_ptr<TMTC> chooseEditorPicture(std::string& path);

// A caption written in the source as UTF-8.
inline QString editorText(const char* s) { return QString::fromUtf8(s); }

class TEditorValueRow {
 public:
  TEditorValueRow() = default;
  TEditorValueRow(const TEditorValueRow&) = delete;
  TEditorValueRow& operator=(const TEditorValueRow&) = delete;

  // Puts the row's controls into the grid's row: glyph, caption, edit, unit and (withBar) a
  // track bar; the caption is the edit's buddy.
  void Build(QWidget* parent, QGridLayout* grid, int row, const QString& caption,
             const QString& unit, const QString& format, std::optional<TkXGlyphType> glyph,
             bool withBar = true);
  // Range and value as given, without notification of the owner.
  void Init(Single min, Single max, Single value);
  // The value as the owner's settings give it: stored with notification (the owner's frame
  // ignores it while it loads).
  void SetValue(Single v) { Num.SetValue(v); }
  Single Value() const { return Num.Value(); }
  // Caption, glyph, edit, unit and bar together.
  void SetEnabled(bool on);
  bool Enabled() const;
  // Moves the bar to the value's position (nothing without a bar).
  void AlignBar();

  TNumMngr Num;
  QLabel* Label = nullptr;
  TNumEdit* Edit = nullptr;
  QLabel* Unit = nullptr;
  TGraphicTrackbar* Bar = nullptr;
  TkXGlyphLabel* Glyph = nullptr;
  // Every change of the value, typed, stepped, set or dragged on the bar.
  std::function<void()> OnChange;

 private:
  bool FSync = false;
};

// The sunken picture box of the icon and the image nib: a frame, a border and a grey fill,
// then the picture (scaled into the inner area, centred when it fits) at the inner top-left.
class TEditorPictureBox : public QWidget {
 public:
  explicit TEditorPictureBox(QWidget* parent = nullptr);
  // A copy of the picture (nil: none) scaled into the box.
  void SetPicture(const TMTC* picture);
  // The image nib: each byte shown as its grey.
  void SetChannel(const TChannel* channel);
  bool HasPicture() const { return FPicture != nullptr || FChannel != nullptr; }
  const TMTC& Work() const { return FWork; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  std::unique_ptr<TMTC> FPicture;
  std::unique_ptr<TChannel> FChannel;
  TMTC FWork;
};

}  // namespace vg::ui
