// UTF-16 text (titles, a text layer's characters) as UTF-8, the form captions are kept in.
#pragma once

#include <string>

namespace vg {

// Broken surrogate pairs become U+FFFD.
std::string utf16ToUtf8(const std::u16string& s);

}  // namespace vg
