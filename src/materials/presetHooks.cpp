/*
 * Keeps the installed profile and file dialog in two unowned pointers that start as null, and
 * answers the material sets' questions about files through them. The profile must outlive its use
 * here or be replaced through setPresetProfile first.
 */
#include "materials/presetHooks.h"

#include <filesystem>
#include <system_error>

#include "core/MyStream.h"
#include "files/paperMessages.h"

namespace vg {

namespace {
IPresetProfile* g_profile = nullptr;
TPresetFileDialog g_dialog = nullptr;
}  // namespace

void setPresetProfile(IPresetProfile* profile) { g_profile = profile; }
IPresetProfile* presetProfile() { return g_profile; }

void setPresetFileDialog(TPresetFileDialog dialog) { g_dialog = dialog; }

bool execPresetFileDialog(std::string& path, TOpenFilterType kind) {
  if (g_dialog == nullptr) return false;
  // The dialog gets a copy, so whatever it writes before a cancel does not reach the caller's
  // path.
  std::string chosen = path;
  if (!g_dialog(chosen, kind)) return false;
  path = chosen;
  return true;
}

std::string findDefaultPresetFile(ePresetKind kind, const std::string& defaultName) {
  IPresetProfile* p = g_profile;
  if (p == nullptr) return {};
  const std::string configured = p->presetFile(kind);
  if (!configured.empty() && fileExists(configured)) return configured;
  const std::string target = buildFilePath(p->presetPath(), defaultName);
  // The profile is given the target before its existence is known, so it holds this path even when
  // the answer is empty.
  p->setPresetFile(kind, target);
  if (fileExists(target)) return target;
  if (!p->useInstaller()) return {};
  const std::string source = buildFilePath(buildFilePath(p->appPath(), "preset"), defaultName);
  if (!fileExists(source)) return {};
  std::error_code ec;
  const std::string folder = p->presetPath();
  if (!folder.empty() && !folderExists(folder)) std::filesystem::create_directories(folder, ec);
  // The copy's outcome is not checked: a failed copy shows as a missing file to the loader.
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::none, ec);
  return target;
}

}  // namespace vg
