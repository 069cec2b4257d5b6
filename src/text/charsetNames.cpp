/*
 * Supplies a display name for each possible value of a character-set byte, so a lookup needs no
 * range check or search. The names are constants private to this file, and the number in a
 * constant's name is the index at which the table uses it. The table is const at namespace scope,
 * so other files can link to it only if an extern declaration comes before the definition.
 */
#include "text/fontGlyph.h"

namespace vg {

namespace {
// Fills the 238 slots that have no name of their own, so an unlisted byte gives readable text and
// not a null pointer.
constexpr const char* kOther = "その他";
constexpr const char* kN0 = "欧文";
constexpr const char* kN2 = "シンボル";
// The row comments in the table give the index of the first entry: this one is sixth in the row
// marked 72, and 72 + 5 = 77.
constexpr const char* kN77 = "MAC_CHARSET";
constexpr const char* kN128 = "日本語";
constexpr const char* kN129 = "ハングル";
// Has the same text as the entry for 129, so a name cannot be turned back into a unique byte.
constexpr const char* kN130 = "ハングル";
constexpr const char* kN134 = "簡体字中国語";
constexpr const char* kN136 = "繁体字中国語";
constexpr const char* kN161 = "ギリシャ語";
constexpr const char* kN162 = "トルコ語";
constexpr const char* kN163 = "ベトナム語";
constexpr const char* kN177 = "ヘブライ語";
constexpr const char* kN178 = "アラビア語";
constexpr const char* kN186 = "バルト言語";
constexpr const char* kN204 = "キリル言語";
constexpr const char* kN222 = "タイ語";
constexpr const char* kN238 = "中央ヨーロッパ言語";
// Must stay the last entry. Leaving out an initialiser still compiles, but it moves the later
// names down by one index and leaves a null pointer in slot 255.
constexpr const char* kN255 = "OEM_CHARSET";
}  // namespace

// Indexed by the character-set byte; DEFAULT_CHARSET (1) and every byte without a name of its
// own read "その他".
// clang-format off
const char* const CharsetNames[256] = {
    kN0, kOther, kN2, kOther, kOther, kOther, kOther, kOther,  // 0
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 8
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 16
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 24
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 32
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 40
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 48
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 56
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 64
    kOther, kOther, kOther, kOther, kOther, kN77, kOther, kOther,  // 72
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 80
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 88
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 96
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 104
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 112
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 120
    kN128, kN129, kN130, kOther, kOther, kOther, kN134, kOther,  // 128
    kN136, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 136
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 144
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 152
    kOther, kN161, kN162, kN163, kOther, kOther, kOther, kOther,  // 160
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 168
    kOther, kN177, kN178, kOther, kOther, kOther, kOther, kOther,  // 176
    kOther, kOther, kN186, kOther, kOther, kOther, kOther, kOther,  // 184
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 192
    kOther, kOther, kOther, kOther, kN204, kOther, kOther, kOther,  // 200
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 208
    kOther, kOther, kOther, kOther, kOther, kOther, kN222, kOther,  // 216
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 224
    kOther, kOther, kOther, kOther, kOther, kOther, kN238, kOther,  // 232
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,  // 240
    kOther, kOther, kOther, kOther, kOther, kOther, kOther, kN255,  // 248
};
// clang-format on

}  // namespace vg
