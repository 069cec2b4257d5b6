// The user's nib set: an ordered, owning list of nibs with a current nib, kept in a nib-set
// file (.psh). The default set is seven standard nibs.
#pragma once

#include <memory>
#include <string>

#include "brush/penShape.h"
#include "materials/presetList.h"

namespace vg {

class CPenShapeMngr : public TPresetList<CPenShapeObj> {
 public:
  bool isValidEx(Integer index) const { return index >= -1 && index < count(); }
  // As setCurIndex, -1 (no current nib) accepted as well.
  bool setCurIndexEx(Integer index);
  // A nib's three records, also of a disabled nib; false for an invalid index.
  bool getData(Integer index, SPenShapeData& out) const;
  bool getCurData(SPenShapeData& out) const { return getData(curIndex, out); }
  Integer appendShape(std::unique_ptr<CPenShapeObj> nib) { return appendItem(std::move(nib)); }
  // A new enabled standard nib of the records, appended; marks the set modified once more.
  Integer appendShape(const SPenShapeData& data);
  // A copy of the nib appended; -1 for none or a failed copy.
  Integer appendShapeDup(const CPenShapeObj* nib);
  Integer insertShape(Integer index, std::unique_ptr<CPenShapeObj> nib) {
    return insertItem(index, std::move(nib));
  }
  bool deleteShape(Integer index) { return deleteItem(index); }
  // The seven default nibs appended, then the first made current; how many were appended.
  Integer appendDefaultShapes();
  // The defaults after whatever the set holds; a current nib when there was none; not modified
  // (without a notification). True when any nib was appended.
  bool makeDefault();

  // Reads a nib-set file, replacing the set or appending to it; a failure is shown as a
  // warning. True when the reader answered 0.
  bool load(const std::string& path, bool append);
  // The same for a file chosen in the open dialog; false when cancelled.
  bool load(bool append);
  // Writes the set; a failure is shown as a warning. True when written.
  bool save(const std::string& path);
  bool save();
  // The user's nib set (the profile's nibFile, else the preset folder's "default.psh"); when
  // none loads: the defaults with make, and in every case no configured file and no LastPath.
  bool loadDefault(bool make);
};

}  // namespace vg
