/*
 * Builds the picture-failure warning by putting the path into its text's %1 marker.
 */
#include "materialui/editorTexts.h"

#include <QString>

namespace vg::ui {

std::u16string formatOpenImageFailed(const std::string& path) {
  return QString::fromUtf16(kStrOpenImageFailed).arg(QString::fromStdString(path)).toStdU16String();
}

}  // namespace vg::ui
