// The stroke state shared by the drawing window, the document and the player lives with the
// brush engine.
#pragma once

#include "brush/stroke.h"
