// The stored preferences as rows of data: for every value of every section its name, kind,
// profile field, default, and the rule applied on loading. One table drives loading,
// limiting and saving (appProfile.cpp); the values are read in the order of the rows.
#pragma once

#include <span>

#include "profile/appProfile.h"

namespace vg {

enum class ValueKind : Byte { Int, Card, Bool, Float, Str };

// Where a default comes from when it is not the row's number (or the empty string).
enum class DefaultFrom : Byte { Literal, DocumentPath, PresetPath, CurCP, LocaleID };

enum class LoadRule : Byte {
  None,
  Clamp,         // limited to lo..hi (the lower bound first)
  ScreenWidth,   // when not negative, limited to 200..the primary screen's width
  ScreenHeight,  // the same with the height
  ToolSubMode,   // older bit layout converted (convertToolSubMode)
  Always10,      // read and ignored: the field is 10
  AutoSizeBits,  // only the bits 1, 2 and 4 are kept
};

enum class Access : Byte {
  ReadWrite,
  ReadOnly,      // read into its field, never written back
  WriteOnly,     // written from its field, never read
  WriteCurrent,  // read into its field; on saving the current environment value is written
};

// The field a row fills; index is the repeat index of indexed and prefixed blocks.
using FieldRef = void* (*)(CAppProfile& profile, int index);

struct ProfileRow {
  const char* name;  // a printf pattern with one %d in indexed blocks
  ValueKind kind;
  FieldRef field;
  double def = 0;
  DefaultFrom from = DefaultFrom::Literal;
  LoadRule rule = LoadRule::None;
  Integer lo = 0, hi = 0;
  Access access = Access::ReadWrite;
};

enum class BlockKind : Byte {
  Plain,       // the rows once
  Indexed,     // the rows for i = 0 .. repeat-1, names formatted with i
  Prefixed,    // the rows once per docked-view prefix, names are prefix + name
  FloatForms,  // the floating tool forms and their panes (count, conditional records)
};

struct ProfileBlock {
  BlockKind kind;
  std::span<const ProfileRow> rows;
  int repeat = 1;
};

struct ProfileSection {
  const char* name;
  std::span<const ProfileBlock> blocks;
};

// The sections in loading order: fileIO, config, color, paper, window, font.
std::span<const ProfileSection> profileSections();

// The floating tool forms: their count row, the rows of one form and of one pane.
const ProfileRow& floatFormCountRow();
std::span<const ProfileRow> floatFormRows();
std::span<const ProfileRow> floatPaneRows();

// The docked-view name prefixes in reading order; the prefixed block's index i uses prefix i.
std::span<const char* const> dockedViewPrefixes();

}  // namespace vg
