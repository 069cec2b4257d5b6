// The shape the nib and brush sets share: an owning list with a current index (-1 for none), a
// modified mark, the path last loaded or saved and a change event. Writing Modified always
// notifies; writing LastPath notifies only when the text changes. Items carry identities
// (ID()) that findIndex and getObjFromID look up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"

namespace vg {

// The change event of a set; sender is the set.
using TSetNotify = std::function<void(const void* sender)>;

template <class T>
class TPresetList {
 public:
  TPresetList() = default;
  virtual ~TPresetList() { FOnChange = nullptr; }
  TPresetList(const TPresetList&) = delete;
  TPresetList& operator=(const TPresetList&) = delete;

  Integer count() const { return static_cast<Integer>(FItems.size()); }
  Integer getCurIndex() const { return curIndex; }
  bool Modified() const { return FModified; }
  void setModified(bool value) {
    FModified = value;
    notify();
  }
  const std::string& LastPath() const { return FLastPath; }
  void setLastPath(const std::string& path) {
    if (path == FLastPath) return;
    FLastPath = path;
    notify();
  }
  void setOnChange(TSetNotify handler) { FOnChange = std::move(handler); }

  bool isValid(Integer index) const { return index >= 0 && index < count(); }
  // Stores a valid index; notifies in every case; answers the validity.
  bool setCurIndex(Integer index) {
    const bool ok = isValid(index);
    if (ok) curIndex = index;
    notify();
    return ok;
  }
  T* getObj(Integer index) const {
    return isValid(index) ? FItems[static_cast<std::size_t>(index)].get() : nullptr;
  }
  T* getCurObj() const { return getObj(curIndex); }
  // The first item with the identity; -1 when none.
  Integer findIndex(Integer id) const {
    for (Integer i = 0; i < count(); ++i)
      if (FItems[static_cast<std::size_t>(i)]->ID() == id) return i;
    return -1;
  }
  T* getObjFromID(Integer id, Integer& index) const {
    index = findIndex(id);
    return getObj(index);
  }
  // Inserts at 0..count (count appends), marks the set modified; the index, or -1 (the item
  // is freed) for another index or no item.
  Integer insertItem(Integer index, std::unique_ptr<T> item) {
    if (!item || index < 0 || index > count()) return -1;
    FItems.insert(FItems.begin() + index, std::move(item));
    setModified(true);
    return index;
  }
  Integer appendItem(std::unique_ptr<T> item) { return insertItem(count(), std::move(item)); }
  // Frees the item; a current index past the new end becomes the last (-1 when empty); marks
  // the set modified. False for an invalid index.
  bool deleteItem(Integer index) {
    if (!isValid(index)) return false;
    FItems.erase(FItems.begin() + index);
    if (curIndex >= count()) curIndex = count() - 1;
    setModified(true);
    return true;
  }
  // No current item, then every item deleted from the front; the number deleted.
  Integer deleteAll() {
    curIndex = -1;
    Integer n = 0;
    while (count() > 0 && deleteItem(0)) ++n;
    return n;
  }
  Integer reset() {
    const Integer n = deleteAll();
    curIndex = -1;
    return n;
  }
  // Hands every item over (the list then empty), for a set read aside and taken whole.
  std::vector<std::unique_ptr<T>> takeAll() {
    std::vector<std::unique_ptr<T>> items = std::move(FItems);
    FItems.clear();
    curIndex = -1;
    return items;
  }

 protected:
  void notify() {
    if (FOnChange) FOnChange(this);
  }
  // Removes without the modified mark, the notification or a change of the current index.
  void removeQuietly(Integer index) { FItems.erase(FItems.begin() + index); }
  void storeCurIndex(Integer index) { curIndex = index; }
  void storeModified(bool value) { FModified = value; }

  std::vector<std::unique_ptr<T>> FItems;
  Integer curIndex = -1;
  bool FModified = false;
  std::string FLastPath;
  TSetNotify FOnChange;
};

}  // namespace vg
