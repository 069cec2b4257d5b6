// Saving a file so that a failed save never costs the old one: the bytes go to a temporary in
// the target's folder, which replaces the target only once every byte is written, synced and
// closed; the folder is synced after the rename. A symbolic link is written through (its target
// is replaced, the link stays). A target that is a device or a pipe is written in place.
//
// Temporaries have short names of their own (".~", a hash of the target's name, the process id
// and a serial number), so any target name the file system takes can be saved, and one left by
// a process that died is removed by the next save of the same file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vg {

// Gets the open descriptor and answers whether everything was written.
using FileWriter = std::function<bool(int fd)>;

// False on any failure. createError, when given, gets errno when the file or its temporary
// cannot be created at all (a missing folder, no permission), else 0.
bool replaceFile(const std::string& filename, const FileWriter& write, int* createError = nullptr);

// Writes all n bytes, resuming interrupted writes; false on the first error.
bool writeFully(int fd, const void* p, std::int64_t n);

}  // namespace vg
