// The error manager every libjpeg job of the program uses (the resource reader, the picture
// file reader and writer): an error jumps back to the caller's setjmp on jump with libjpeg's
// text in message, and nothing is printed. A warning does as the caller's policy asks.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vg {

// What a warning does.
enum eJpegWarnings {
  jwKeepGoing,       // counted, nothing else (libjpeg's own rule)
  jwRefuseEarlyEnd,  // the data ending before the picture does is an error, not grey padding
  jwRefuseAll,       // any warning (data ending early, corrupt data, bad markers) is an error
};

struct SJpegErrorMgr {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  eJpegWarnings warnings;
};

// Sets e up for the policy and answers the manager to store in the job's err.
jpeg_error_mgr* jpegErrorManager(SJpegErrorMgr& e, eJpegWarnings warnings);

}  // namespace vg
