// The font window beside a text edited in the canvas, as the drawing window reaches it: shown
// at the press, fed the values at the caret, and pushing its own values into a new text. The
// program installs the real window through the factory; until then every edit gets a window
// that only keeps the values (no face list, no colour dialog).
#pragma once

#include <memory>

#include "core/types.h"
#include "text/fontTextEditor.h"

namespace vg {

class TDrawWindow;

class ITextFontWindow {
 public:
  virtual ~ITextFontWindow() = default;
  // Shown (modeless) beside the client position.
  virtual void show(TPoint AClientPos) = 0;
  virtual bool showing() const = 0;
  // Its face list is dropped down or its colour dialog open: keys stay with it.
  virtual bool isHandled() const { return false; }
  // The values at the caret.
  virtual void setFontWinInfo(const SFontWinInfo& AInfo) = 0;
  virtual void setColor(sBGRA AColor) = 0;
  // Every value it shows goes into the editor (a new text starts with them).
  virtual void initParam(TFontTextEditor& AEditor) = 0;
};

// The window keeping the values only.
class TValueFontWindow final : public ITextFontWindow {
 public:
  void show(TPoint) override { FShowing = true; }
  bool showing() const override { return FShowing; }
  void setFontWinInfo(const SFontWinInfo& AInfo) override { FInfo = AInfo; }
  void setColor(sBGRA AColor) override { FInfo.color = AColor; }
  void initParam(TFontTextEditor& AEditor) override;
  const SFontWinInfo& info() const { return FInfo; }

 private:
  bool FShowing = false;
  SFontWinInfo FInfo;
};

using TTextFontWindowFactory = std::unique_ptr<ITextFontWindow> (*)(TDrawWindow& AOwner);
// Installed at start-up; nil returns to the value-keeping window. Answers the one replaced.
TTextFontWindowFactory setTextFontWindowFactory(TTextFontWindowFactory AFactory);
std::unique_ptr<ITextFontWindow> makeTextFontWindow(TDrawWindow& AOwner);

}  // namespace vg
