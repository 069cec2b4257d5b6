// libFuzzer target: a workspace file's bytes through the reader a load uses. Whatever it reads
// into the profile and the table must write out and read back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/workspaceFile.h"
#include "profile/appProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vg;
  using namespace vg::app;
  CAppProfile p;
  CShortCutMngr t;
  const SWorkspaceRead r =
      readWorkspaceText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), p, t);
  if (p.FloatFormCount < 0 || p.FloatFormCount > kMaxFloatForms) std::abort();
  if (r.outcome != SWorkspaceRead::Read) return 0;
  CAppProfile back;
  CShortCutMngr again;
  const SWorkspaceRead b = readWorkspaceText(workspaceText(p, t), back, again);
  if (b.outcome != SWorkspaceRead::Read || !b.palette || !b.shortcuts) std::abort();
  if (back.FloatFormCount != p.FloatFormCount || again.count() != t.count()) std::abort();
  return 0;
}
