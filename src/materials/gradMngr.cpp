/*
 * Keeps a list of gradients together with two indices into it, the current one and the special
 * one, and a pointer to the current gradient. The list owns its gradients through pointers, so
 * inserting or erasing shifts the indices but leaves the other gradients at their addresses.
 * Selecting a gradient copies it into the working copy, which can then be changed without touching
 * the list. Gradients whose enbAttr is false follow the common attribute, which is read from and
 * written to the preset profile.
 */
#include "materials/gradMngr.h"

#include <algorithm>
#include <new>

#include "files/paperMessages.h"
#include "materials/gradSetFile.h"
#include "materials/presetChunks.h"
#include "materials/presetHooks.h"
#include "platform/warning.h"

namespace vg {

namespace {

SGradAttr profileGradAttr() {
  SGradAttr a = initGradAttr();
  if (IPresetProfile* p = presetProfile()) a = p->gradAttr();
  // Cleared so that a gradient given this attribute keeps following later SetCommonAttr calls,
  // which pass over those with enbAttr set.
  a.enbAttr = false;
  return a;
}

}  // namespace

CGradMngr::CGradMngr(bool useSpecial) {
  // The special gradient has to exist first: SetCommonAttr fills comAttr only when there is none,
  // and otherwise reaches the special gradient through its loop.
  useSpecialIndex(useSpecial);
  SetCommonAttr(profileGradAttr());
}

CGradMngr::~CGradMngr() {
  FOnChange = nullptr;
  reset();
}

void CGradMngr::notify() {
  if (FOnChange) FOnChange(this);
}

void CGradMngr::SetModified(bool value) {
  FModified = value;
  notify();
}

void CGradMngr::SetLastPath(const std::string& path) {
  if (path == FLastPath) return;
  FLastPath = path;
  notify();
}

// Neither notifies nor marks the set; the caller does that if it is wanted.
Integer CGradMngr::reset() {
  const Integer n = count();
  FList.clear();
  specialIdx = gradIdx = -1;
  curGrad = nullptr;
  modGrad.reset();
  return n;
}

CGradObj* CGradMngr::getGrad(Integer index) const {
  return isValidIndex(index) ? FList[std::size_t(index)].get() : nullptr;
}

Integer CGradMngr::setCurGrad(Integer index) {
  if (count() == 0) {
    curGrad = nullptr;
    modGrad.reset();
    gradIdx = -1;
    return -1;
  }
  // Out-of-range requests land on the nearest end: with 5 gradients, 9 selects 4 and -3 selects 0.
  gradIdx = std::clamp(index, 0, count() - 1);
  curGrad = getGrad(gradIdx);
  makeModifiedGrad();
  notify();
  return gradIdx;
}

CGradObj* CGradMngr::makeModifiedGrad() {
  // An existing working copy is overwritten in place, so its address stays the same but changes
  // made to it are lost.
  if (!modGrad) modGrad = std::make_unique<CGradObj>();
  if (curGrad != nullptr) modGrad->copy(*curGrad);
  return modGrad.get();
}

Integer CGradMngr::appendGrad(std::unique_ptr<CGradObj> grad) {
  if (!grad) return -1;
  try {
    FList.push_back(std::move(grad));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  SetModified(true);
  return count() - 1;
}

Integer CGradMngr::insertGrad(Integer index, std::unique_ptr<CGradObj> grad) {
  if (!grad || index < 0 || index > count()) return -1;
  try {
    FList.insert(FList.begin() + index, std::move(grad));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // Both indices follow their gradients: inserting at 2 while 2 is current makes 3 current. An
  // unset index of -1 is below any accepted index and stays unset.
  if (specialIdx >= index) ++specialIdx;
  if (gradIdx >= index) ++gradIdx;
  SetModified(true);
  return index;
}

Integer CGradMngr::appendGrad(Cardinal col0, Cardinal col1) {
  return appendGrad(std::make_unique<CGradObj>(col0, col1, std::string()));
}

bool CGradMngr::deleteGrad(Integer index) {
  if (!isValidIndex(index)) return false;
  FList.erase(FList.begin() + index);
  if (specialIdx == index)
    specialIdx = -1;
  else if (specialIdx > index)
    --specialIdx;
  SetModified(true);
  // Deleting the current gradient selects the one that takes its place, or the new last one: with
  // 4 gradients and 3 current, deleting 3 selects 2. Deleting 1 instead just lowers the current
  // index to 2. When the list becomes empty, setCurGrad receives -1 and clears the selection.
  if (index == gradIdx)
    setCurGrad(std::min(index, count() - 1));
  else if (index < gradIdx)
    --gradIdx;
  return true;
}

Integer CGradMngr::duplicateGrad(Integer index) {
  CGradObj* g = getGrad(index);
  if (g == nullptr) return -1;
  return appendGrad(std::make_unique<CGradObj>(*g));
}

bool CGradMngr::changeGradAttr(Integer index, const SGradAttr& attr, bool newId) {
  CGradObj* g = getGrad(index);
  if (g == nullptr) return false;
  g->copyGradAttr(attr);
  if (newId) g->setNewID();
  // An attribute with enbAttr false leaves the gradient following the common one, and
  // SetCommonAttr does not mark the set either.
  if (attr.enbAttr) SetModified(true);
  return true;
}

bool CGradMngr::changeModGradAttr(const SGradAttr& attr, bool newId) {
  if (!modGrad) return false;
  modGrad->copyGradAttr(attr);
  if (newId) modGrad->setNewID();
  return true;
}

bool CGradMngr::changeGradCrsg(Integer index, const CColorSlotGroup& group, bool newId) {
  CGradObj* g = getGrad(index);
  if (g == nullptr) return false;
  const bool ok = group.CopyAll(&g->crsg());
  if (newId) g->setNewID();
  SetModified(true);
  return ok;
}

bool CGradMngr::setColors(Cardinal fg, Cardinal bg) {
  if (count() == 0) return false;
  for (auto& g : FList) g->crsg().setColors(fg, bg);
  // The working copy is separate from the list, so it has to be copied again to show the new
  // colours.
  makeModifiedGrad();
  return true;
}

SGradAttr CGradMngr::GetCommonAttr() const {
  if (const CGradObj* s = getSpecialGrad()) return s->attr();
  return comAttr;
}

void CGradMngr::SetCommonAttr(const SGradAttr& attr) {
  // With a special gradient present, its own attribute is the common one, and GetCommonAttr reads
  // it from there.
  if (!hasSpecialGrad()) comAttr = attr;
  SGradAttr common = attr;
  common.enbAttr = false;
  for (auto& g : FList)
    if (!g->attr().enbAttr) g->copyGradAttr(common);
  saveProfile();
}

void CGradMngr::saveProfile() const {
  if (specialIdx >= 0 && !hasSpecialGrad()) return;
  if (IPresetProfile* p = presetProfile()) p->setGradAttr(GetCommonAttr());
}

void CGradMngr::insertSpecialAt0(std::unique_ptr<CGradObj> grad) {
  FList.insert(FList.begin(), std::move(grad));
  specialIdx = 0;
  // The current gradient moves up one place, while curGrad still points to the same object.
  if (gradIdx >= 0) ++gradIdx;
}

bool CGradMngr::useSpecialIndex(bool on) {
  if (on && !hasSpecialGrad()) {
    auto g = std::make_unique<CGradObj>(0x00000000u, 0xFFFFFFFFu, std::string(kSpecialGradName));
    g->copyGradAttr(profileGradAttr());
    insertSpecialAt0(std::move(g));
  } else if (!on && hasSpecialGrad()) {
    FList.erase(FList.begin() + specialIdx);
    if (gradIdx == specialIdx) {
      gradIdx = -1;
      curGrad = nullptr;
    } else if (gradIdx > specialIdx) {
      --gradIdx;
    }
    specialIdx = -1;
  }
  return true;
}

void CGradMngr::takeItems(std::vector<std::unique_ptr<CGradObj>> items) {
  for (auto& g : items) FList.push_back(std::move(g));
}

void CGradMngr::createTestGrad() {
  struct Stop {
    Cardinal col;
    Integer width;
  };
  constexpr Cardinal kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kYellow = 0xFF00FFFFu,
                     kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;
  // The widths of each set add up to 65536, which is why the last band has 21846: 21845 + 21845 +
  // 21846.
  const std::vector<std::vector<Stop>> sets = {
      {{kBlack, 65536}, {kWhite, 0}},
      {{kBlack, 65536}, {kYellow, 0}},
      {{kBlue, 32768}, {kGreen, 32768}, {kRed, 0}},
      {{kBlue, 21845}, {kBlue, 0}, {kGreen, 21845}, {kGreen, 0}, {kRed, 21846}, {kRed, 0}},
  };
  Integer n = 1;
  for (const auto& stops : sets) {
    auto g = std::make_unique<CGradObj>();
    for (std::size_t i = 0; i < stops.size(); ++i)
      g->crsg().setColor(Integer(i), stops[i].col, stops[i].width, 255);
    g->refresh();
    g->setDefaultName(n++);
    appendGrad(std::move(g));
  }
}

bool CGradMngr::makeDefault() {
  createTestGrad();
  if (!isValidIndex(gradIdx)) setCurGrad(0);
  // Each append marked the set as modified; built-in gradients alone do not count as a change to
  // save.
  FModified = false;
  return true;
}

bool CGradMngr::load(const std::string& path, bool append) {
  return reportSetLoad(loadGradSetFile(path, *this, append), kGradSetWord);
}

bool CGradMngr::load(bool append) {
  // The dialog works on a copy, so cancelling leaves the remembered path alone.
  std::string path = FLastPath;
  if (!execPresetFileDialog(path, ofGradientsR)) return false;
  return load(path, append);
}

bool CGradMngr::save(const std::string& path) {
  return reportSetSave(saveGradSetFile(path, *this), kGradSetWord);
}

bool CGradMngr::save() {
  std::string path = FLastPath;
  if (!execPresetFileDialog(path, ofGradientsW)) return false;
  return save(path);
}

bool CGradMngr::loadDefault(bool make) {
  const std::string path = findDefaultPresetFile(pkGradient, "default.zgs");
  bool ok = !path.empty() && load(path, false);
  if (!ok) {
    if (make) ok = makeDefault();
    // The stored file name and last path are cleared even when the built-in gradients were made,
    // since the set then comes from no file.
    if (IPresetProfile* p = presetProfile()) p->setPresetFile(pkGradient, "");
    SetLastPath("");
  }
  return ok;
}

}  // namespace vg
