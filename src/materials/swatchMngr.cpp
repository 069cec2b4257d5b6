/*
 * Keeps an ordered list of colours and moves it to and from palette files. importFile and
 * exportFile answer status codes, and Load and Save turn them into a bool through the shared
 * report functions. The forms without a path ask the dialog first, with FLastPath as the proposal.
 * The change handler runs inside the edit that caused it, after the list has been updated.
 */
#include "materials/swatchMngr.h"

#include <new>

#include "files/paperMessages.h"
#include "materials/paletteFile.h"
#include "materials/presetChunks.h"
#include "materials/presetHooks.h"
#include "platform/warning.h"

namespace vg {

void TSwatchMngr::DoChange() {
  if (FOnChange) FOnChange(this);
}

void TSwatchMngr::SetModified(bool value) {
  FModified = value;
  DoChange();
}

void TSwatchMngr::SetLastPath(const std::string& path) {
  if (path == FLastPath) return;
  FLastPath = path;
  DoChange();
}

TSwatchItem* TSwatchMngr::GetItem(Integer index) const {
  return IsValidIndex(index) ? FList[std::size_t(index)].get() : nullptr;
}

// Answers 0 outside the list, which a stored colour may also be; IsValidIndex tells the two apart.
Cardinal TSwatchMngr::GetColor(Integer index) const {
  const TSwatchItem* item = GetItem(index);
  return item != nullptr ? item->FColor : 0;
}

void TSwatchMngr::SetItem(Integer index, const TSwatchItem& item) {
  if (!IsValidIndex(index)) return;
  *FList[std::size_t(index)] = item;
  SetModified(true);
}

void TSwatchMngr::SetColor(Integer index, Cardinal color) {
  if (!IsValidIndex(index)) return;
  FList[std::size_t(index)]->FColor = color;
  SetModified(true);
}

bool TSwatchMngr::InsertItem(Integer index, Cardinal color) {
  return InsertItem(index, TSwatchItem{color, "Undefined"});
}

bool TSwatchMngr::InsertItem(Integer index, const TSwatchItem& item) {
  const Integer before = ItemCount();
  try {
    auto copy = std::make_unique<TSwatchItem>(item);
    if (IsValidIndex(index))
      FList.insert(FList.begin() + index, std::move(copy));
    else
      FList.push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
  }
  SetModified(true);
  // A failed allocation is caught above, so comparing the counts is what tells success.
  return ItemCount() > before;
}

bool TSwatchMngr::DeleteItem(Integer index) {
  if (!IsValidIndex(index)) return false;
  FList.erase(FList.begin() + index);
  SetModified(true);
  return true;
}

Byte TSwatchMngr::importFile(const std::string& path, bool append) {
  try {
    if (!fileExists(path)) return 4;
    if (getPaletteFileKind(path) == pfNone) return 15;
    std::vector<Cardinal> colors;
    TPaletteFileKind kind = pfNone;
    const Integer n = readPaletteFile(path, kind, colors, FItemSize, FRepeatSize);
    if (n <= 0) return 37;
    // The colours are already in a local vector, so a failed or empty read has left the old
    // swatches in place.
    if (!append) FList.clear();
    for (Integer i = 0; i < n; ++i)
      if (!InsertItem(-1, colors[std::size_t(i)])) return 48;
    FLastPath = path;
    // InsertItem has marked the set on each pass; a replaced list is unmarked again, an appended
    // one stays marked.
    SetModified(append);
    return 0;
  } catch (const std::exception&) {
    return 3;
  }
}

Byte TSwatchMngr::exportFile(const std::string& path) {
  try {
    const TPaletteFileKind kind = getPaletteFileKind(path);
    if (kind == pfNone) return 15;
    if (ItemCount() <= 0) return 37;
    std::vector<Cardinal> colors;
    try {
      // Reserving here gives a lack of memory its own code 1; the outer handler would make it 3.
      colors.reserve(FList.size());
    } catch (const std::bad_alloc&) {
      return 1;
    }
    for (const auto& item : FList) colors.push_back(item->FColor);
    if (!writePaletteFile(path, kind, colors.data(), ItemCount(), FItemSize, FRepeatSize))
      return 64;
    FLastPath = path;
    SetModified(false);
    return 0;
  } catch (const std::exception&) {
    return 3;
  }
}

bool TSwatchMngr::Load(const std::string& path, bool append) {
  return reportSetLoad(importFile(path, append), kSwatchWord);
}

bool TSwatchMngr::Load(bool append) {
  std::string path = FLastPath;
  if (!execPresetFileDialog(path, ofColorPalettesR)) return false;
  return Load(path, append);
}

bool TSwatchMngr::Save(const std::string& path) {
  return reportSetSave(exportFile(path), kPaletteFileWord);
}

bool TSwatchMngr::Save() {
  std::string path = FLastPath;
  if (!execPresetFileDialog(path, ofColorPalettesW)) return false;
  return Save(path);
}

bool TSwatchMngr::LoadDefault(bool make) {
  const std::string path = findDefaultPresetFile(pkPalette, "default.zpl");
  bool ok = !path.empty() && Load(path, false);
  if (!ok) {
    if (make) ok = MakeDefault();
    // Runs even when MakeDefault succeeded, since the built-in colours come from no file.
    if (IPresetProfile* p = presetProfile()) p->setPresetFile(pkPalette, "");
    SetLastPath("");
  }
  return ok;
}

bool TSwatchMngr::MakeDefault() {
  // Widens 3 bits to 8 by repeating them: 5 (101) gives 160 | 20 | 2 = 182, and 7 gives 255.
  auto level = [](Cardinal v) { return (v << 5) | (v << 2) | (v >> 1); };
  // Blue is the low byte in steps of 85 (0 to 255), green the next and red the third; the top byte
  // stays 0.
  for (Cardinal i = 0; i < 4; ++i)
    for (Cardinal j = 0; j < 8; ++j)
      for (Cardinal k = 0; k < 8; ++k)
        if (!InsertItem(-1, (85 * i) | level(j) << 8 | level(k) << 16)) return false;
  FModified = false;
  return true;
}

}  // namespace vg
