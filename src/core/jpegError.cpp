#include "core/jpegError.h"

// The message codes (jpeglib.h does not include them).
#include <jerror.h>

namespace vg {
namespace {

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<SJpegErrorMgr*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

void jpegSilent(j_common_ptr) {}

// Level -1 is a warning; higher levels are trace messages, never shown.
void jpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  auto* e = reinterpret_cast<SJpegErrorMgr*>(cinfo->err);
  if (e->warnings == jwRefuseAll ||
      (e->warnings == jwRefuseEarlyEnd && cinfo->err->msg_code == JWRN_JPEG_EOF))
    jpegErrorExit(cinfo);
  ++cinfo->err->num_warnings;
}

}  // namespace

jpeg_error_mgr* jpegErrorManager(SJpegErrorMgr& e, eJpegWarnings warnings) {
  jpeg_error_mgr* mgr = jpeg_std_error(&e.mgr);
  mgr->error_exit = jpegErrorExit;
  mgr->output_message = jpegSilent;
  mgr->emit_message = jpegMessage;
  e.message[0] = 0;
  e.warnings = warnings;
  return mgr;
}

}  // namespace vg
