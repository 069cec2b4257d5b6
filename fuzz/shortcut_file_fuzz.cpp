// libFuzzer target: a shortcut file's bytes (a "ShortCuts" document, or a workspace's
// "ShortcutSettings" part: the reader takes the children of any root). What is read is fitted,
// grouped, checked and written again, and must read back as as many bindings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "profile/shortCutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vg;
  CShortCutMngr t;
  const Integer code =
      shortCutTextLoad(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), t);
  if (code != 0 && code != kShortCutReadSkipped && code != kShortCutReadFailed) std::abort();
  t.migrateShortCuts();
  t.setType();
  for (Integer i = 0; i < t.count(); ++i) {
    Integer dup = -1;
    const TShortCutErrorType e = t.checkError(*t.getObj(i), i, true, dup);
    (void)t.getErrorString(t.getObj(i)->FKey, false, false, false, e, dup);
    (void)t.getKeyString(i);
  }
  for (Integer d = 0; d < 47; ++d) (void)t.getNextTool(TToolKind(d % 17), TToolDetail(d));
  CShortCutMngr back;
  if (shortCutTextLoad(shortCutText(t), back) != 0 || back.count() != t.count()) std::abort();
  return 0;
}
