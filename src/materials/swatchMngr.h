// The user's palette: an ordered list of swatches (32-bit colours, bytes b, g, r, a), the item
// and repeat sizes of the list view that shows it (stored in palette files), a modified mark,
// the palette file last read or written and a change event.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "materials/presetList.h"

namespace vg {

inline constexpr std::u16string_view kSwatchWord = u"色見本";
inline constexpr std::u16string_view kPaletteFileWord = u"パレットファイル";

struct TSwatchItem {
  Cardinal FColor = 0;
  std::string FName = "Undefined";
};

class TSwatchMngr {
 public:
  TSwatchMngr() = default;
  ~TSwatchMngr() { FOnChange = nullptr; }
  TSwatchMngr(const TSwatchMngr&) = delete;
  TSwatchMngr& operator=(const TSwatchMngr&) = delete;

  Integer ItemCount() const { return Integer(FList.size()); }
  bool IsValidIndex(Integer index) const { return index >= 0 && index < ItemCount(); }
  // nil outside the list.
  TSwatchItem* GetItem(Integer index) const;
  Cardinal GetColor(Integer index) const;
  void SetItem(Integer index, const TSwatchItem& item);
  void SetColor(Integer index, Cardinal color);
  // Before a valid index, else appended; marks the set modified. True when the count grew.
  bool InsertItem(Integer index, Cardinal color);
  bool InsertItem(Integer index, const TSwatchItem& item);
  bool DeleteItem(Integer index);

  sSize ItemSize() const { return FItemSize; }
  void setItemSize(sSize size) { FItemSize = size; }
  sSize RepeatSize() const { return FRepeatSize; }
  void setRepeatSize(sSize size) { FRepeatSize = size; }
  bool Modified() const { return FModified; }
  void SetModified(bool value);
  const std::string& LastPath() const { return FLastPath; }
  void SetLastPath(const std::string& path);
  void setOnChange(TSetNotify handler) { FOnChange = std::move(handler); }

  // Status codes: 0, 1 no memory, 3 an exception, 4 no such file, 15 no palette kind, 37 nothing
  // read or nothing to write, 48 a swatch could not be added, 64 the writer failed.
  Byte importFile(const std::string& path, bool append);
  Byte exportFile(const std::string& path);
  // The same, warning on failure; true on success.
  bool Load(const std::string& path, bool append);
  bool Load(bool append);
  bool Save(const std::string& path);
  bool Save();
  bool LoadDefault(bool make);
  // Appends 256 colours: blue in 4 levels, green and red in 8.
  bool MakeDefault();

 private:
  void DoChange();

  std::vector<std::unique_ptr<TSwatchItem>> FList;
  sSize FItemSize{0, 0};
  sSize FRepeatSize{0, 0};
  bool FModified = false;
  std::string FLastPath;
  TSetNotify FOnChange;
};

}  // namespace vg
