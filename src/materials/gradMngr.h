// The user's gradient set: an owning list of gradients with a current one, a working copy of it
// that drawing and recording use, a common attribute for the gradients without settings of
// their own, a modified mark and the set file last read or written. An optional special
// gradient at index 0 runs from the foreground colour to white and carries the common
// attribute.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/gradationSource.h"
#include "gradient/gradObj.h"
#include "materials/presetList.h"

namespace vg {

inline constexpr std::u16string_view kGradSetWord = u"グラデーション集";
inline constexpr std::string_view kSpecialGradName = "** 2色固定 **";

class CGradMngr {
 public:
  explicit CGradMngr(bool useSpecial = false);
  ~CGradMngr();
  CGradMngr(const CGradMngr&) = delete;
  CGradMngr& operator=(const CGradMngr&) = delete;

  Integer count() const { return Integer(FList.size()); }
  // Deletes every gradient (the special one too) and the working copy; the former count.
  Integer reset();
  CGradObj* getGrad(Integer index) const;
  bool isValidIndex(Integer index) const { return index >= 0 && index < count(); }
  bool hasCurGrad() const { return count() > 0 && isValidIndex(gradIdx); }
  CGradObj* getActiveGrad() const { return curGrad; }
  Integer getCurIndex() const { return gradIdx; }
  // The working copy (nil while there is no current gradient).
  CGradObj* getModifiedGrad() const { return modGrad.get(); }

  Integer setCurGrad(Integer index);
  CGradObj* makeModifiedGrad();
  Integer appendGrad(std::unique_ptr<CGradObj> grad);
  Integer appendGrad(Cardinal col0, Cardinal col1);
  // Takes the gradient before index (count appends); the current and the special gradient stay
  // the same gradients; marks the set. Its index, or -1 (the gradient freed) for none or an
  // index outside 0..count.
  Integer insertGrad(Integer index, std::unique_ptr<CGradObj> grad);
  bool deleteGrad(Integer index);
  Integer duplicateGrad(Integer index);
  bool changeGradAttr(Integer index, const SGradAttr& attr, bool newId);
  bool changeModGradAttr(const SGradAttr& attr, bool newId);
  bool changeGradCrsg(Integer index, const CColorSlotGroup& group, bool newId);
  // Colours as 24-bit red, green, blue (red in the low byte).
  bool setColors(Cardinal fg, Cardinal bg);

  SGradAttr GetCommonAttr() const;
  void SetCommonAttr(const SGradAttr& attr);
  void saveProfile() const;
  bool useSpecialIndex(bool on);
  bool hasSpecialGrad() const { return specialIdx >= 0 && isValidIndex(specialIdx); }
  bool isSpecialIdx(Integer index) const { return hasSpecialGrad() && index == specialIdx; }
  bool isUsingSpecialGrad() const { return hasSpecialGrad() && gradIdx == specialIdx; }
  CGradObj* getSpecialGrad() const { return hasSpecialGrad() ? getGrad(specialIdx) : nullptr; }
  Integer specialIndex() const { return specialIdx; }

  // The four built-in gradients appended; the first made current when none is.
  bool makeDefault();
  bool load(const std::string& path, bool append);
  bool load(bool append);
  bool loadDefault(bool make);
  bool save(const std::string& path);
  bool save();

  bool Modified() const { return FModified; }
  void SetModified(bool value);
  const std::string& LastPath() const { return FLastPath; }
  void SetLastPath(const std::string& path);
  void setOnChange(TSetNotify handler) { FOnChange = std::move(handler); }

  // For the set file: the gradients read, taken whole; the current index stored directly.
  void insertSpecialAt0(std::unique_ptr<CGradObj> grad);
  void takeItems(std::vector<std::unique_ptr<CGradObj>> items);

 private:
  void notify();
  void createTestGrad();

  std::vector<std::unique_ptr<CGradObj>> FList;
  Integer specialIdx = -1;
  Integer gradIdx = -1;
  CGradObj* curGrad = nullptr;
  std::unique_ptr<CGradObj> modGrad;
  SGradAttr comAttr = initGradAttr();
  bool FModified = false;
  std::string FLastPath;
  TSetNotify FOnChange;
};

}  // namespace vg
