// The preset editors' texts from the program's string table, and the warning they show when a
// picture file cannot be read.
#pragma once

#include <string>

namespace vg::ui {

// clang-format off
inline constexpr const char16_t* kStrBlur          = u"ぼかし";            // 64804
// The number behind each text is its entry in the string table. It stands only in the comment, so
// the order of these lines, which does not follow the numbers, has no effect at run time.
inline constexpr const char16_t* kStrFingerTip     = u"指先";              // 64805
inline constexpr const char16_t* kStrSpread        = u"のばし";            // 64806
inline constexpr const char16_t* kStrBurn          = u"焼き込み";          // 64808
inline constexpr const char16_t* kStrDodge         = u"覆い焼き";          // 64809
inline constexpr const char16_t* kStrPencil        = u"鉛筆";              // 64831
inline constexpr const char16_t* kStrEraser        = u"消しゴム";          // 64800
inline constexpr const char16_t* kStrWaterColor    = u"透明水彩";          // 64801
inline constexpr const char16_t* kStrAirBrush      = u"エアーブラシ";      // 64802
inline constexpr const char16_t* kStrBrushEditor   = u"ブラシエディタ";    // 64685
inline constexpr const char16_t* kStrNibEditor     = u"ペン先エディタ";    // 64686
inline constexpr const char16_t* kStrTabBrush      = u"ブラシ設定";        // 65085
inline constexpr const char16_t* kStrTabNib        = u"ペン先設定";        // 65082
inline constexpr const char16_t* kStrTabStroke     = u"ストロークオプション";  // 64819
inline constexpr const char16_t* kStrBrushSize     = u"ブラシサイズ";      // 65089
inline constexpr const char16_t* kStrMinSize       = u"最小サイズ";        // 65090
// formatOpenImageFailed replaces %1 with the path. The marker has to stay in any rewording,
// because QString::arg without a marker leaves the text as it is and the path would be missing.
// The \r separates the message from the path line.
inline constexpr const char16_t* kStrOpenImageFailed =
    u"画像ファイルを開くことができませんでした\r    path = %1";            // 65019
// clang-format on

// 65019 with the path.
std::u16string formatOpenImageFailed(const std::string& path);

}  // namespace vg::ui
