// The classic air-brush density table (a dab's radial profile by eAirMap) and the pen gamma
// table of the darken and lighten pens with their lightness kernel. Both tables are
// process-wide, built on the user-interface thread and read by the dabs.
#pragma once

#include "core/modedef.h"
#include "core/penPixel.h"
#include "core/types.h"

namespace vg {

// Entry i (distance i / 2047 of the radius) of the profile of map, in 16.16 (0xFF0000 full).
// A map outside the enumeration builds the linear profile.
void buildAirMapTable(eAirMap map, Integer* table);

// The process-wide air-map table (kAirMapSize entries) and the map it was built for.
const Integer* airMapTable();
eAirMap airMapTableKind();
// How many times the table has been built (tests see whether a switch rebuilt it).
Cardinal airMapBuildCount();

// Stores map in *strokeMap when given; rebuilds the table when forced or when map differs from
// the one it was built for. Answers whether it rebuilt.
bool switchAirMap(eAirMap* strokeMap, eAirMap map, bool force);

// Pen gamma table: entry i = round(65536 × (i / 2047)^exponent).
void buildPenGammaTable(Single exponent);
const Integer* penGammaTable();
// L: 16.16 lightness 0..255; the new lightness 255 × (L / 255)^exponent in 16.16.
Integer penGammaLookup(Integer L);
// Replaces the pixel's lightness through the pen gamma table and puts the result with
// putPixelStd at weight w; col is not used.
void putPixelLightnessGamma(psBGRA dst, Cardinal col, Cardinal w);

}  // namespace vg
