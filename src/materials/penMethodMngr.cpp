/*
 * Keeps a set of brush presets complete, meaning that it covers nine paint modes. Loading goes
 * from the file dialog to the set file, then check() drops presets of retired modes and counts the
 * current ones, and makeDefault() adds what is absent. Both work directly on the set's own items,
 * so check() changes the set as well as testing it.
 */
#include "materials/penMethodMngr.h"

#include "brush/paintParam.h"
#include "files/paperMessages.h"
#include "materials/presetFiles.h"
#include "materials/presetHooks.h"
#include "platform/warning.h"

namespace vg {

// Both ranges depend on the order of TPaintMode, so a mode inserted between their ends becomes
// current too.
bool isCurrentPaintMode(TPaintMode mode) {
  return (mode >= pmBlur4 && mode <= pmDodge4) || (mode >= pmPencil6 && mode <= pmAirBrush6);
}

bool isRetiredPaintMode(TPaintMode mode) {
  return (mode >= pmPencil3 && mode <= pmAirBrush4) || (mode >= pmPencil5 && mode <= pmAirBrush5);
}

Integer CPenMethodMngr::getItemCount(TPaintMode mode) const {
  Integer n = 0;
  for (const auto& p : FItems) {
    TPaintMode m;
    if (getPenMethodPaintMode(m, p.get()) && m == mode) ++n;
  }
  return n;
}

Integer CPenMethodMngr::appendMethod(const SPenMethodData& data, const SPenShapeData* nib,
                                     const std::string* name) {
  auto preset = std::make_unique<CPenMethodObj>(data);
  if (name != nullptr) preset->setName(*name);
  if (nib != nullptr) preset->setShape(*nib);
  return appendItem(std::move(preset));
}

// Returns the new index, or -1 for a null preset or a failed copy, in which case nothing is added.
Integer CPenMethodMngr::appendMethodDup(const CPenMethodObj* preset) {
  if (preset == nullptr) return -1;
  auto copy = std::make_unique<CPenMethodObj>();
  if (!copy->copy(*preset)) return -1;
  return appendItem(std::move(copy));
}

bool CPenMethodMngr::check() {
  bool present[kPaintModeCount] = {};
  Integer distinct = 0;
  // Going from the end keeps the indices still to be visited valid when an item is removed.
  for (Integer i = count() - 1; i >= 0; --i) {
    TPaintMode m;
    if (!getPenMethodPaintMode(m, getObj(i))) continue;
    if (isRetiredPaintMode(m)) {
      removeQuietly(i);
    } else if (isCurrentPaintMode(m) && !present[m]) {
      present[m] = true;
      ++distinct;
    }
  }
  // makeDefault() tests against the same 9, so a change to the current modes must reach both
  // places.
  return distinct == 9;
}

bool CPenMethodMngr::makeDefault() {
  bool present[kPaintModeCount] = {};
  Integer made = 0;
  for (const auto& p : FItems) {
    TPaintMode m;
    // Each mode counts once, however many presets use it. Retired modes would count here as well,
    // which is why load() runs check() first.
    if (getPenMethodPaintMode(m, p.get()) && m != pmBlur1 && !present[m]) {
      present[m] = true;
      ++made;
    }
  }
  for (Integer i = 0; i < kPaintModeCount; ++i) {
    const auto mode = static_cast<TPaintMode>(i);
    if (present[i] || mode == pmBlur1 || isRetiredPaintMode(mode)) continue;
    TPaintParam settings(mode);
    auto preset = std::make_unique<CPenMethodObj>();
    preset->attachShape(std::make_unique<CPenShapeObj>());
    // Stopping here keeps the presets already added.
    if (!settings.Write(preset.get()) || appendItem(std::move(preset)) < 0) return false;
    ++made;
  }
  const bool ok = made == 9;
  if (ok && !isValid(curIndex)) setCurIndex(0);
  storeModified(false);
  return ok;
}

bool CPenMethodMngr::load(const std::string& path, bool append) {
  const Byte code = loadPenMethodFile(path, *this, append);
  reportSetLoad(code, kBrushSetWord);
  // The result tells whether the set is complete, not whether the file was read: a failed load
  // still gives true once the defaults fill the gaps.
  return check() || makeDefault();
}

bool CPenMethodMngr::load(bool append) {
  std::string path = LastPath();
  if (!execPresetFileDialog(path, ofPenMethodsR)) return false;
  return load(path, append);
}

bool CPenMethodMngr::save(const std::string& path) {
  const Byte code = savePenMethodFile(path, *this);
  return reportSetSave(code, kBrushSetWord);
}

bool CPenMethodMngr::save() {
  std::string path = LastPath();
  if (!execPresetFileDialog(path, ofPenMethodsW)) return false;
  return save(path);
}

bool CPenMethodMngr::loadDefault(bool make) {
  const std::string path = findDefaultPresetFile(pkBrush, "default.pmt");
  // With a file found, load() already falls back to makeDefault() by itself; make covers the case
  // where no file exists or the set is still incomplete.
  bool ok = !path.empty() && load(path, false) && check();
  if (!ok && make) ok = makeDefault();
  return ok;
}

}  // namespace vg
