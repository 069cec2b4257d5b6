/*
 * Fills, loads and saves the user's list of nibs. Loading and saving go through the set-file
 * functions, whose result code is turned here into a warning and a bool; the dialog variants only
 * choose a path and pass it on. loadDefault tries a file first and falls back on the built-in
 * table, whose rows are turned into nibs and appended one by one. The modified mark is cleared
 * last on that path, after the appends and the selection.
 */
#include "materials/penShapeMngr.h"

#include "files/paperMessages.h"
#include "materials/presetFiles.h"
#include "materials/presetHooks.h"
#include "platform/warning.h"

namespace vg {

namespace {

// One row of the built-in table: radius 1600 with radiusMin 333 means a radius of 16 pixels and a
// minimum of 0.333.
struct SDefaultNib {
  eGradeMap map;
  Integer flat;       // thousandths
  Integer radius;     // hundredths of a pixel
  Integer radiusMin;  // thousandths
};
// clang-format off
constexpr SDefaultNib kDefaultNibs[] = {
  {GMAP_LINEAR, 1000,  100,  750},
  {GMAP_LINEAR, 1000, 1600,  333},
  {GMAP_LINEAR, 1000, 1200, 1000},
  {GMAP_LINEAR,    0, 1200, 1000},
  {GMAP_LINEAR,    0, 3000,  600},
  {GMAP_LINEAR,    0, 1500,  600},
  {GMAP_CIRCLE,    0, 2500,  600},
};
// clang-format on

}  // namespace

// The notification goes out even when the index is refused and the current nib stays as it was.
bool CPenShapeMngr::setCurIndexEx(Integer index) {
  const bool ok = isValidEx(index);
  if (ok) curIndex = index;
  notify();
  return ok;
}

bool CPenShapeMngr::getData(Integer index, SPenShapeData& out) const {
  const CPenShapeObj* nib = getObj(index);
  if (nib == nullptr) return false;
  out.map = nib->gradMap;
  out.param = nib->penParam;
  out.attr = nib->penAttr;
  return true;
}

Integer CPenShapeMngr::appendShape(const SPenShapeData& data) {
  const Integer index = appendItem(std::make_unique<CPenShapeObj>(data));
  if (index >= 0) setModified(true);
  return index;
}

// The copy is completed outside the list, so a failed one leaves the set untouched.
Integer CPenShapeMngr::appendShapeDup(const CPenShapeObj* nib) {
  if (nib == nullptr) return -1;
  auto copy = std::make_unique<CPenShapeObj>();
  if (!copy->copy(*nib)) return -1;
  return appendItem(std::move(copy));
}

Integer CPenShapeMngr::appendDefaultShapes() {
  Integer n = 0;
  for (const SDefaultNib& d : kDefaultNibs) {
    SPenShapeData data;
    initGradeMapParam(data.map);
    data.map.mapType = d.map;
    data.map.flatRate = d.flat;
    initPenParam(data.param, 10);
    data.param.radius = d.radius;
    data.param.radiusMin = d.radiusMin;
    clearPenAttr(data.attr);
    auto nib = std::make_unique<CPenShapeObj>(data);
    nib->setFormerData(TkX2PenAttr{ABMAP_FLAT90, 0});
    if (appendItem(std::move(nib)) >= 0) ++n;
  }
  // Index 0 counts from the start of the whole set, not from the first nib appended here.
  setCurIndex(0);
  return n;
}

bool CPenShapeMngr::makeDefault() {
  const Integer n = appendDefaultShapes();
  if (n > 0 && !isValid(curIndex)) setCurIndex(0);
  storeModified(false);
  return n > 0;
}

bool CPenShapeMngr::load(const std::string& path, bool append) {
  const Byte code = loadPenShapeFile(path, *this, append);
  return reportSetLoad(code, kNibSetWord);
}

bool CPenShapeMngr::load(bool append) {
  std::string path = LastPath();
  if (!execPresetFileDialog(path, ofPenShapesR)) return false;
  return load(path, append);
}

bool CPenShapeMngr::save(const std::string& path) {
  const Byte code = savePenShapeFile(path, *this);
  return reportSetSave(code, kNibSetWord);
}

bool CPenShapeMngr::save() {
  std::string path = LastPath();
  if (!execPresetFileDialog(path, ofPenShapesW)) return false;
  return save(path);
}

bool CPenShapeMngr::loadDefault(bool make) {
  const std::string path = findDefaultPresetFile(pkNib, "default.psh");
  bool ok = !path.empty() && load(path, false);
  // An empty path skips load and so shows no warning, while a file that fails to load has already
  // shown one.
  if (!ok) {
    if (make) ok = makeDefault();
    if (IPresetProfile* p = presetProfile()) p->setPresetFile(pkNib, std::string());
    setLastPath(std::string());
  }
  return ok;
}

}  // namespace vg
