// Captions of duplicated layer sets: for a set captioned Name the copies are captioned
// "Name - コピー", then "Name - コピー(2)", "Name - コピー(3)" and so on, taking the smallest
// number not yet used by a caption of the list, so that copying a copy does not stack suffixes.
//
// Captions come from documents and so may hold any text: they are escaped before they become
// part of a pattern, and every match runs under a match and depth limit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vg {

// The copy word of the suffix.
inline constexpr std::string_view kCopyCaptionWord = "コピー";

// The text with every ASCII character that is not a letter or digit preceded by a backslash, so
// that a pattern built from it matches the text literally.
std::string escapeRegexLiteral(std::string_view text);

// The caption for a copy of an entry captioned caption, given the captions of every entry of
// the list in list order.
std::string makeCopyCaption(std::string_view caption, const std::vector<std::string>& captions);

}  // namespace vg
