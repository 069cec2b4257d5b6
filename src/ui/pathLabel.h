// A label that shows a file path, shortened in the middle with an ellipsis when it does not
// fit (the file name stays whole as long as it can), with a "*" after it while the file is
// modified.
#pragma once

#include <QLabel>

#include <functional>

namespace vg::ui {

// The text shortened to fit width by the measure: unchanged when it fits; otherwise the part
// before the last path delimiter ("/" or "\") loses characters from its end and "..." stands
// between what is left and the name; when even "..." and the name do not fit, that is the
// text (clipped where it is drawn).
QString ElidePathText(const QString& text, int width,
                      const std::function<int(const QString&)>& measure);

class TPathLabel : public QLabel {
 public:
  explicit TPathLabel(QWidget* parent = nullptr);

  const QString& Path() const { return FPath; }
  void SetPath(const QString& value);
  bool Modified() const { return FModified; }
  void SetModified(bool value);
  // The caption as shown at the current width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FModified = false;
  QString FPath;
};

}  // namespace vg::ui
