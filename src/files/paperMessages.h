// The texts the document file's save and load show: progress lines, warnings and the words
// they are filled with, and the small formatter that fills "%s" and "%d".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/types.h"

namespace vg {

inline constexpr std::u16string_view kSavingTitleFmt = u"%s保存中 (%s)";
inline constexpr std::u16string_view kLoadingTitleFmt = u"%sロード中 (%s)";
inline constexpr std::u16string_view kSavingFmt = u"%sを保存しています...";
inline constexpr std::u16string_view kLoadingFmt = u"%sをロードしています...";
inline constexpr std::u16string_view kSaveFailedFmt = u"%s (\"%s\") の保存に失敗しました (err=%d)";
inline constexpr std::u16string_view kReadFailedFmt = u"%sの読み込みに失敗しました (err=%d)";
inline constexpr std::u16string_view kLoadErrorFmt = u"読み込み中にエラーが検出されました (err=%d)";
inline constexpr std::u16string_view kUnknownChunksFmt =
    u"%d個の未知のデータブロックを無視しました  (id = %s)";
inline constexpr std::u16string_view kInvalidEventBlockText =
    u"不正なイベントブロックは読み込めません";
inline constexpr std::u16string_view kEventReadFailedText =
    u"イベントデータ部の読み込みに失敗しました\rイベントは破棄されました。";

inline constexpr std::u16string_view kImageWord = u"画像";
inline constexpr std::u16string_view kThumbnailWord = u"サムネイル";
inline constexpr std::u16string_view kEventWord = u"イベントデータ";
inline constexpr std::u16string_view kLayerWord = u"レイヤー";
inline constexpr std::u16string_view kSelectionWord = u"選択範囲";
inline constexpr std::u16string_view kRulerWord = u"定規";

// fmt with each "%s" replaced by the next text and "%d" by the number.
inline std::u16string formatText(std::u16string_view fmt,
                                 std::initializer_list<std::u16string_view> texts,
                                 Integer number = 0) {
  std::u16string out;
  auto next = texts.begin();
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == u'%' && i + 1 < fmt.size() && (fmt[i + 1] == u's' || fmt[i + 1] == u'd')) {
      if (fmt[++i] == u's') {
        if (next != texts.end()) out += *next++;
      } else {
        for (char c : std::to_string(number)) out.push_back(static_cast<char16_t>(c));
      }
      continue;
    }
    out.push_back(fmt[i]);
  }
  return out;
}

// The file name without its folder, as UTF-16.
std::u16string fileTitle(const std::string& path);
// A regular file exists at the path.
bool fileExists(const std::string& path);
// A folder exists at the path (an empty path names none).
bool folderExists(const std::string& path);

}  // namespace vg
