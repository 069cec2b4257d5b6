// The classic air-brush density tables (a dab's radial profile by eAirMap) and the pen gamma
// table of the darken and lighten pens with their lightness kernel. A stroke's pen surface
// points at the tables its dabs read: the air maps are built once per kind and shared, read
// only; a gamma table belongs to the stroke or renderer that builds it.
#pragma once

#include <array>

#include "core/modedef.h"
#include "core/penPixel.h"
#include "core/types.h"

namespace vg {

// Entry i (distance i / 2047 of the radius) of the profile of map, in 16.16 (0xFF0000 full).
// A map outside the enumeration builds the linear profile.
void buildAirMapTable(eAirMap map, Integer* table);

// The shared table (kAirMapSize entries) of a map, built on first use; a map outside the
// enumeration reads the linear one. Safe from any thread.
const Integer* airMapTable(eAirMap map);

// Stores map in *strokeMap when given, a map outside the enumeration as ABMAP_LINEAR.
void switchAirMap(eAirMap* strokeMap, eAirMap map);

// Pen gamma table: entry i = round(65536 × (i / 2047)^exponent); a non-finite or non-positive
// exponent builds the identity (exponent 1).
using TPenGammaTable = std::array<Integer, kAirMapSize>;
void buildPenGammaTable(Single exponent, TPenGammaTable& table);
// The identity curve (exponent 1), shared.
const Integer* identityPenGamma();
// L: 16.16 lightness 0..255; the new lightness 255 × (L / 255)^exponent in 16.16 through the
// table (nil: the identity).
Integer penGammaLookup(const Integer* table, Integer L);
// Replaces the pixel's lightness through the current pen surface's gamma table and puts the
// result with putPixelStd at weight w; col is not used.
void putPixelLightnessGamma(psBGRA dst, Cardinal col, Cardinal w);

}  // namespace vg
