#include "toolpalette/documentListView.h"

#include "drawwindow/drawWindow.h"
#include "toolpalette/paneCommands.h"

namespace vg {

using namespace ui;

TDocumentListView::TDocumentListView(QWidget* parent) : TkXListView(parent) {}

TDocumentListView::~TDocumentListView() {
  FDrawWindow = nullptr;
  FPaper = nullptr;
}

void TDocumentListView::bind(TDrawWindow* AWindow) {
  FDrawWindow = AWindow;
  FPaper = AWindow != nullptr ? AWindow->Paper() : nullptr;
}

void TDocumentListView::Attach(TDrawWindow* AWindow) {
  bind(AWindow);
  if (FSupportCommand.Contains(lvcSelect)) {
    FLastIndex = GetSelectIndex();
  } else {
    FLastIndex = IsValidIndex(0) ? 0 : -1;
  }
  FStates += lvsNeedUpdate;
  DrawButton();
  UpdateDisplayPosition(true);
  DoChangeManager();
}

TDrawWindow* TDocumentListView::Detach() {
  TDrawWindow* w = FDrawWindow;
  bind(nullptr);
  FLastIndex = -1;
  FStates += lvsNeedUpdate;
  UpdateDisplayPosition(true);
  DrawButton();
  return w;
}

void TDocumentListView::DoChangeManager() {
  if (FOnChangeManager) FOnChangeManager(this);
}

bool TDocumentListView::canEdit() const {
  return FDrawWindow != nullptr && FPaper != nullptr && paneCanEdit(*FDrawWindow);
}

TListViewItemTypes TDocumentListView::GetItemType(Integer) const {
  if (canEdit()) return {};
  return {lviFixedIndex, lviFixedName, lviFixedValue};
}

}  // namespace vg
