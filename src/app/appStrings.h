// Texts of the shell's string table that this library shows, as built (Japanese), and the
// product's name and web addresses.
#pragma once

namespace vg::app {

inline constexpr const char16_t* kProductName = u"Verdigrain";
// The maker's home page and the online help page, opened in the user's browser.
inline constexpr const char* kHomePageUrl = "https://www.mistfold.example/verdigrain/";
inline constexpr const char* kOnlineHelpUrl = "https://www.mistfold.example/verdigrain/help/";

inline constexpr const char16_t* kStrWarning = u"警告";                                   // 65129
inline constexpr const char16_t* kStrOpenRecentFile = u"最近使用したファイルを開く(&R)";  // 64884
inline constexpr const char16_t* kStrDegree = u"°";                                       // 65096
inline constexpr const char16_t* kStrTimes = u"×";                                        // 64883
inline constexpr const char16_t* kStrMemoryUsed = u"使用メモリ";                          // 65030
inline constexpr const char16_t* kStrUndoMemory = u"アンドゥ";                            // 65131
inline constexpr const char16_t* kStrLayerMemory = u"レイヤー";                           // 65132
inline constexpr const char16_t* kStrTabletN = u"タブレット %1";                          // 64467
inline constexpr const char16_t* kStrTabletCoords = u"タブレット座標";                    // 64469
inline constexpr const char16_t* kStrSystemCoords = u"OS 座標";                           // 64468
inline constexpr const char16_t* kStrUnknownSwitch = u"unknown command line switch!\r    arg = %1";

}  // namespace vg::app
