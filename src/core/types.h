// The image core's basic scalar, point and pixel types: those of the ground floor.
#pragma once

#include "base/types.h"
