// The user's brush set: an ordered, owning list of brush presets with a current preset, kept in
// a brush-set file (.pmt). A set holds presets of the nine current pen methods only: check drops
// presets of retired methods, makeDefault adds the built-in preset of each missing one.
#pragma once

#include <memory>
#include <string>

#include "brush/penMethod.h"
#include "materials/presetList.h"

namespace vg {

// The nine current pen methods; the others (but pmBlur1, which no preset has) are retired.
bool isCurrentPaintMode(TPaintMode mode);
bool isRetiredPaintMode(TPaintMode mode);

class CPenMethodMngr : public TPresetList<CPenMethodObj> {
 public:
  // Presets whose paint mode is mode.
  Integer getItemCount(TPaintMode mode) const;
  // A preset of the record, named, with a nib of the nib records when given; its index or -1.
  Integer appendMethod(const SPenMethodData& data, const SPenShapeData* nib,
                       const std::string* name);
  Integer appendMethod(std::unique_ptr<CPenMethodObj> preset) {
    return appendItem(std::move(preset));
  }
  // A copy of the preset appended; -1 for none or a failed copy.
  Integer appendMethodDup(const CPenMethodObj* preset);
  Integer insertMethod(Integer index, std::unique_ptr<CPenMethodObj> preset) {
    return insertItem(index, std::move(preset));
  }
  bool deleteMethod(Integer index) { return deleteItem(index); }
  // Drops presets of retired methods (no modified mark, no notification, the current index
  // kept); true when each current method has a preset.
  bool check();
  // Appends the built-in preset of each missing current method; a current preset when there was
  // none; not modified (without a notification). True when all nine were there or made.
  bool makeDefault();

  // Reads a brush-set file, replacing the set or appending to it; a failure is shown as a
  // warning. Then the set is checked and completed; true when it ends complete.
  bool load(const std::string& path, bool append);
  bool load(bool append);
  // Writes the set; a failure is shown as a warning. True when written.
  bool save(const std::string& path);
  bool save();
  // The user's brush set (the profile's brushFile, else the preset folder's "default.pmt");
  // when none loads, the built-in set with make.
  bool loadDefault(bool make);
};

}  // namespace vg
