// The document's merged picture read from outside the window (a nib or a screen tone made from
// the open document): once the merge thread has finished its pass and under the document's
// composite lock, which the merge thread takes to write the picture.
#pragma once

#include <functional>

namespace vg {

class TDrawWindow;
class TMTC;

// Runs read on the merged picture of the window's document; false (read not run) without one.
bool readMergedPicture(TDrawWindow& window, const std::function<void(const TMTC& picture)>& read);

}  // namespace vg
