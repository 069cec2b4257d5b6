/*
 * Pushes the kept font values into a text editor and creates the font window of an edit, from an
 * installed factory or as the value-keeping fallback. The setter and the maker share one static
 * factory pointer.
 */
#include "drawwindow/textFontWindow.h"

namespace vg {

namespace {
TTextFontWindowFactory& factory() {
  static TTextFontWindowFactory f = nullptr;
  return f;
}
}  // namespace

void TValueFontWindow::initParam(TFontTextEditor& AEditor) {
  // An empty face name or a size of 0 leaves the editor's own value.
  if (!FInfo.faceName.empty()) AEditor.changeFaceName(FInfo.faceName, FInfo.charSet, false);
  if (FInfo.pointNum > 0) AEditor.changeFontSize(FInfo.pointNum, false);
  AEditor.changeKerning(FInfo.kerning, false);
  AEditor.changeLeading(FInfo.leading, false);
  AEditor.changeItalic(FInfo.italic, false);
  AEditor.changeBold(FInfo.bold, false);
  AEditor.changeAlign(FInfo.align, false);
  AEditor.changeVert(FInfo.vert, false);
  AEditor.changeColor(FInfo.color.r, FInfo.color.g, FInfo.color.b, false);
}

TTextFontWindowFactory setTextFontWindowFactory(TTextFontWindowFactory AFactory) {
  const TTextFontWindowFactory old = factory();
  factory() = AFactory;
  return old;
}

std::unique_ptr<ITextFontWindow> makeTextFontWindow(TDrawWindow& AOwner) {
  if (factory() != nullptr) {
    // A factory answering null falls through to the fallback.
    if (auto w = factory()(AOwner)) return w;
  }
  return std::make_unique<TValueFontWindow>();
}

}  // namespace vg
