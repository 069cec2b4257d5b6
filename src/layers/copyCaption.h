// Captions of duplicated layer sets: for a set captioned Name the copies are captioned
// "Name - コピー", then "Name - コピー(2)", "Name - コピー(3)" and so on, taking the smallest
// number not yet used by a caption of the list, so that copying a copy does not stack suffixes.
//
// Captions come from documents and so may hold any text, of any length: the name and the
// suffix are compared as plain text anchored at the end, in time linear in the captions.
// The same rules as patterns (PCRE2) stay beside it as the reference the tests compare with:
// escaped captions, every match under a match and depth limit.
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

// The same by patterns: "(?<layer>.*)( - W)$", then "(?<layer>.*)( - W)(\((?<value>[1-9]\d*)\))$"
// strip the suffix; the escaped name with " - W$" and " - W(\((?<value>[1-9]\d*)\))$" find the
// numbers in use (W the copy word, "$" the end or before a final line feed, "." no line feed).
// Throws std::runtime_error when a caption is too long for a pattern (about 32 KB).
std::string makeCopyCaptionRegex(std::string_view caption,
                                 const std::vector<std::string>& captions);

}  // namespace vg
