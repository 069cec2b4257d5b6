// The lists' vertical scroll bar. Qt's raster engine hands a fill or a line of 96 rows or more to
// the GUI thread pool and waits for it; a 600-pixel scroll bar painted by the application's
// style makes several such fills a frame (the groove's gradient and edges), and on a busy
// machine the pool's threads start late, so a list's frame waited mostly for them. This bar
// keeps the groove as a picture: its style draws the groove once for each look it has (size,
// state, palette, active parts, whether the value sits at an end), and each frame copies the
// picture and draws the slider and the arrows over it in the style's own order. The pixels are
// those the style draws; where they could differ (a transformed or translucent painter, a
// groove that is not opaque) the style draws the whole bar as before.
#pragma once

#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>

namespace vg::ui {

class TListScrollBar : public QScrollBar {
 public:
  explicit TListScrollBar(QWidget* parent);

  // What the groove's picture depends on besides the style.
  struct SGrooveLook {
    int width = 0, height = 0, state = 0, subControls = 0, activeSubControls = 0;
    qint64 palette = 0;
    int orientation = 0, direction = 0;
    bool upsideDown = false, atMinimum = false, atMaximum = false;
    bool operator==(const SGrooveLook&) const = default;
  };
  struct SGroovePicture {
    SGrooveLook look;
    QImage image;  // RGB32; null until drawn or when the groove is not opaque
    bool drawn = false;
    int draws = 0;  // how often the style drew the groove (for tests)
  };
  SGroovePicture& GroovePicture() const { return FGroove; }

 private:
  mutable SGroovePicture FGroove;
};

}  // namespace vg::ui
