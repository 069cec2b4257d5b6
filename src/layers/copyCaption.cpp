#define PCRE2_CODE_UNIT_WIDTH 8
#include "layers/copyCaption.h"

#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "layers/layerMngr.h"

namespace vg {

namespace {

// Bounds the work of one match; ordinary captions need a tiny fraction of it.
constexpr uint32_t kMatchLimit = 100000;
constexpr uint32_t kDepthLimit = 1000;

struct CodeFree {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};

// One compiled pattern. Byte mode: every literal of the patterns is a whole UTF-8 sequence and
// each capture starts or ends beside an ASCII character, so byte matching gives the same groups
// as character matching and cannot fail on a caption that is not valid UTF-8.
class CRegex {
 public:
  explicit CRegex(const std::string& pattern) {
    int err = 0;
    PCRE2_SIZE off = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &err,
                              &off, nullptr));
    if (code_ == nullptr) throw std::runtime_error("copy caption pattern does not compile");
    md_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    mc_.reset(pcre2_match_context_create(nullptr));
    if (md_ == nullptr || mc_ == nullptr) throw std::bad_alloc();
    pcre2_set_match_limit(mc_.get(), kMatchLimit);
    pcre2_set_depth_limit(mc_.get(), kDepthLimit);
  }

  // A search; a match that runs into a limit counts as no match.
  bool match(std::string_view subject) {
    const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), 0, 0, md_.get(), mc_.get());
    subject_ = subject;
    return rc > 0;
  }

  // The named group of the last successful match; nothing when it did not take part.
  std::optional<std::string_view> group(const char* name) const {
    const int n = pcre2_substring_number_from_name(code_.get(), reinterpret_cast<PCRE2_SPTR>(name));
    if (n < 0) return std::nullopt;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md_.get());
    const PCRE2_SIZE b = ov[2 * n], e = ov[2 * n + 1];
    if (b == PCRE2_UNSET || e < b || e > subject_.size()) return std::nullopt;
    return subject_.substr(b, e - b);
  }

 private:
  std::unique_ptr<pcre2_code, CodeFree> code_;
  std::unique_ptr<pcre2_match_data, MatchDataFree> md_;
  std::unique_ptr<pcre2_match_context, MatchContextFree> mc_;
  std::string_view subject_;
};

// Length in bytes of the UTF-8 sequence that starts the text (1 for a stray byte).
std::size_t firstCharLen(std::string_view s) {
  if (s.empty()) return 0;
  const auto c = static_cast<unsigned char>(s[0]);
  const std::size_t len = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 1;
  return std::min(len, s.size());
}

// The value of a "value" group ([1-9]\d*); nothing when it does not fit a 32-bit number, as
// such a number can never be the smallest free one.
std::optional<int32_t> parseCopyNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + (ch - '0');
  }
  if (v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

// The caption "n - コピー" with the smallest positive number not used by a caption of the
// list: isPlain tells a caption holding the plain suffix (copy 1), numberOf the number of a
// numbered one. Only captions at least as long as n and starting with n's first character
// are asked.
template <class IsPlain, class NumberOf>
std::string copyCaptionFor(const std::string& n, const std::vector<std::string>& captions,
                           IsPlain isPlain, NumberOf numberOf) {
  std::vector<int32_t> used;
  bool plainSeen = false;
  const std::size_t nFirst = firstCharLen(n);
  for (const std::string& c : captions) {
    if (c.size() < n.size()) continue;
    if (!n.empty() && c.compare(0, nFirst, n, 0, nFirst) != 0) continue;
    if (!plainSeen && isPlain(c)) {
      plainSeen = true;
      used.push_back(1);
    }
    if (const std::optional<int32_t> v = numberOf(c)) used.push_back(*v);
  }
  std::sort(used.begin(), used.end());
  int32_t k = 1;
  for (int32_t v : used) {
    if (v == k)
      ++k;
    else if (v > k)
      break;
  }
  std::string result = n + " - " + std::string(kCopyCaptionWord);
  if (k != 1) result += "(" + std::to_string(k) + ")";
  return result;
}

// The places where an end-anchored match may close: the end of the text, and before a final
// line feed (as the patterns' "$" does).
template <class F>
bool atEnd(std::string_view s, F matchesUpTo) {
  return matchesUpTo(s) ||
         (!s.empty() && s.back() == '\n' && matchesUpTo(s.substr(0, s.size() - 1)));
}

// Whether t ends with "(" value ")" right after head, value being [1-9][0-9]*: head is what
// comes before the "(", the number goes to value (nothing when it does not fit 32 bits).
bool endsWithCopyNumber(std::string_view t, std::string_view& head, std::optional<int32_t>& value) {
  if (t.size() < 3 || t.back() != ')') return false;
  std::size_t d0 = t.size() - 1;
  while (d0 > 0 && t[d0 - 1] >= '0' && t[d0 - 1] <= '9') --d0;
  if (d0 == t.size() - 1 || t[d0] == '0' || d0 == 0 || t[d0 - 1] != '(') return false;
  head = t.substr(0, d0 - 1);
  value = parseCopyNumber(t.substr(d0, t.size() - 1 - d0));
  return true;
}

// The last line of a text (what a "." run reaches back to).
std::string_view lastLine(std::string_view s) {
  const std::size_t nl = s.rfind('\n');
  return nl == std::string_view::npos ? s : s.substr(nl + 1);
}

}  // namespace

std::string escapeRegexLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // A backslash before any other ASCII character makes it literal; bytes of multi-byte
    // characters and letters stay as they are (a backslash before a letter would be an escape).
    if (c < 0x80 && !alnum) {
      if (c == 0) {
        out += "\\x00";
        continue;
      }
      out += '\\';
    }
    out += ch;
  }
  return out;
}

std::string makeCopyCaptionRegex(std::string_view caption,
                                 const std::vector<std::string>& captions) {
  const std::string w(kCopyCaptionWord);
  const std::string ew = escapeRegexLiteral(w);

  // Strip a copy suffix, with or without a number, from the caption being copied.
  std::string n(caption);
  {
    CRegex p1("(?<layer>.*)( - " + ew + ")$");
    CRegex p2("(?<layer>.*)( - " + ew + R"()(\((?<value>[1-9]\d*)\))$)");
    if (p1.match(caption)) {
      if (auto g = p1.group("layer")) n = std::string(*g);
    } else if (p2.match(caption)) {
      if (auto g = p2.group("layer")) n = std::string(*g);
    }
  }

  // Collect the copy numbers in use.
  const std::string en = escapeRegexLiteral(n);
  CRegex p3(en + " - " + ew + "$");
  CRegex p4(en + " - " + ew + R"((\((?<value>[1-9]\d*)\))$)");
  return copyCaptionFor(
      n, captions, [&](const std::string& c) { return p3.match(c); },
      [&](const std::string& c) -> std::optional<int32_t> {
        if (!p4.match(c)) return std::nullopt;
        const auto g = p4.group("value");
        return g ? parseCopyNumber(*g) : std::nullopt;
      });
}

std::string makeCopyCaption(std::string_view caption, const std::vector<std::string>& captions) {
  const std::string sfx = " - " + std::string(kCopyCaptionWord);

  // Strip a copy suffix, with or without a number, from the caption being copied; the name is
  // the part of the suffix's line before it.
  std::string n(caption);
  bool stripped = false;
  atEnd(caption, [&](std::string_view t) {
    if (!t.ends_with(sfx)) return false;
    n = std::string(lastLine(t.substr(0, t.size() - sfx.size())));
    return stripped = true;
  });
  if (!stripped) {
    atEnd(caption, [&](std::string_view t) {
      std::string_view head;
      std::optional<int32_t> value;
      if (!endsWithCopyNumber(t, head, value) || !head.ends_with(sfx)) return false;
      n = std::string(lastLine(head.substr(0, head.size() - sfx.size())));
      return true;
    });
  }

  // Collect the copy numbers in use: captions ending in the name and the suffix, anywhere
  // after their start, plain (copy 1) or numbered.
  const std::string named = n + sfx;
  return copyCaptionFor(
      n, captions,
      [&](const std::string& c) {
        return atEnd(c, [&](std::string_view t) { return t.ends_with(named); });
      },
      [&](const std::string& c) {
        std::optional<int32_t> value;
        const bool found = atEnd(c, [&](std::string_view t) {
          std::string_view head;
          return endsWithCopyNumber(t, head, value) && head.ends_with(named);
        });
        return found ? value : std::nullopt;
      });
}

std::string CLayerMngr::GetCopyCaption(Integer AIndex) const {
  std::vector<std::string> captions;
  captions.reserve(FItems.size());
  for (const auto& ld : FItems) captions.push_back(ld->Caption());
  // An empty list has no entry to copy from: the base caption is empty.
  const std::string t =
      FItems.empty() ? std::string() : getLayer(clampInt(AIndex, 0, getMaxIndex()))->Caption();
  return makeCopyCaption(t, captions);
}

}  // namespace vg
