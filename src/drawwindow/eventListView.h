// The event panel's log: while a replay runs, the events it played, newest last, a run of pen
// strokes or of one repeated event folded into one entry with a count. The replay appends each
// played code; the panel switches appending on, clears the log and sets its capacity (0..50).
// The list shows the entries with the list view base and takes no mouse input.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "events/eventCode.h"
#include "ui/glyphManager.h"
#include "ui/listView.h"

namespace vg {

// One log entry.
struct TEventItem {
  explicit TEventItem(TEventCode ACode);

  TEventCode FCode;
  QString FName;            // the event's display name
  ui::TkXGlyphType FGlyph;  // the icon of the event's class
  bool FStroke;             // a pen stroke
  Integer FCount = 1;       // the events the entry stands for
};

class TEventListView : public ui::TkXListView {
 public:
  using TkXListView::CanDropItem;
  using TkXListView::CanMoveItem;
  using TkXListView::CreateItem;
  using TkXListView::DuplicateItem;

  static constexpr Integer kMaxCapacity = 50;

  explicit TEventListView(QWidget* parent = nullptr);
  ~TEventListView() override;

  // Adds a played event: False while appending is off or the capacity is 0; the codes the log
  // does not show are taken (True) and change nothing.
  bool AppendItem(TEventCode ACode);
  // Deletes every entry.
  void Clear();
  Integer Capacity() const { return FCapacity; }
  // Clamped to 0 .. 50; the oldest entries beyond it go.
  void SetCapacity(Integer Value);
  bool CanAppend() const { return FCanAppend; }
  void SetCanAppend(bool value) { FCanAppend = value; }
  const TEventItem* Item(Integer AIndex) const {
    return IsValidIndex(AIndex) ? FList[std::size_t(AIndex)].get() : nullptr;
  }

  void DrawPreviewIcon(ui::TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                       ui::TListViewItemStatus State) override;
  Integer GetItemCount() const override;
  // The name, and from a count of 2 "name × count".
  QString GetItemName(Integer AIndex) const override;
  // Entries are never made, deleted or copied through the list.
  bool CreateItem(bool Updt) override;
  bool CreateItem(CPenShapeObj* CopyObj, bool Updt) override;
  bool DeleteItem(Integer Dst, bool Updt) override;
  bool DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) override;
  bool CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const override;

 private:
  void deleteOldest();

  std::vector<std::unique_ptr<TEventItem>> FList;  // oldest first
  TEventItem* FLastItem = nullptr;                 // the newest entry, the one that counts up
  bool FCanAppend = false;
  Integer FCapacity = 10;
};

}  // namespace vg
