/*
 * Answers questions about event codes from constant tables and fills the fixed part of two event
 * records. Label, resource id and glyph come from one table read directly at the code's own index,
 * which is why compile-time checks tie the row order to the enumeration. Older operation numbers
 * go through a second, searched table that yields an event code, and that code can then be used
 * with the first. The record functions stand apart from the tables: they reset the caller's record
 * and then write its fields. Nothing here keeps state between calls.
 */
#include "events/eventCode.h"

#include <array>

#include "events/eventSource.h"

namespace vg {
namespace {

// One row per event code, at the position equal to the code's value. A new code therefore needs
// its row at the matching place, not merely somewhere in the table; the two static assertions
// after the table stop the build otherwise.
struct SEventCodeRow {
  // Repeats the row's index. The lookups do not read it; it is there so that rowsInOrder can prove
  // the position.
  TEventCode code;
  // Not unique, so an id cannot be turned back into a code: 64550 stands in the paste rows of
  // layers, selections and rulers alike, and 64536 in a whole run of ruler edits. Zero appears in
  // some rows, such as ecNop, and is also the answer for a code out of range.
  Integer resId;
  // Points to a UTF-16 literal, which lives as long as the program, so the view returned by
  // getEventCodeName never dangles. Labels repeat across codes as the ids do and cannot serve as
  // keys.
  const char16_t* text;
  // Handed out by getEventCodeClass. The value 92 is shared by many rows and doubles as the answer
  // for codes outside the table.
  Byte glyph;
};

// clang-format off
constexpr SEventCodeRow kCodes[] = {
  {ecNop, 0, u"", 92},
  {ecEvent_Begin, 64633, u"イベント記録の開始", 92},
  {ecEvent_End, 64634, u"イベント記録の終了", 92},
  {ecEvent_Undo, 65131, u"アンドゥ", 92},
  {ecImage_Create_New, 64646, u"新規作成", 50},
  {ecImage_Create_Open, 64551, u"開く", 50},
  {ecImage_Property_Size, 64648, u"画像サイズ", 92},
  {ecImage_Property_Size2, 0, u"", 92},
  {ecImage_Property_Size_Crop, 64652, u"画像の切り抜き", 92},
  {ecImage_Property_Color, 64647, u"画像背景色", 92},
  {ecImage_Transform_Scale, 64649, u"画像解像度", 92},
  {ecImage_Transform_Scale2, 64649, u"画像解像度", 92},
  {ecImage_Transform_Scale3, 64649, u"画像解像度", 92},
  {ecImage_Transform_Rotate_90, 64650, u"画像の 90°回転(時計回り)", 92},
  {ecImage_Transform_Rotate_180, 64631, u"画像の 180° 回転", 92},
  {ecImage_Transform_Rotate_270, 64651, u"画像の 90°回転(反時計回り)", 92},
  {ecImage_Transform_Flip_Horizontal, 64629, u"画像の左右反転", 92},
  {ecImage_Transform_Flip_Vertical, 64630, u"画像の上下反転", 92},
  {ecImage_Adjustment_Invert, 64632, u"画像の色調反転", 92},
  {ecVisibleLayer_Adjustment_Invert, 64625, u"表示レイヤーの色調反転", 92},
  {ecVisibleLayer_Transform_Rotate_180, 64624, u"表示レイヤーの 180°回転", 92},
  {ecVisibleLayer_Transform_Flip_Horizontal, 64654, u"表示レイヤーの左右反転", 92},
  {ecVisibleLayer_Transform_Flip_Vertical, 64655, u"表示レイヤーの上下反転", 92},
  {ecLayer_Create_New, 64635, u"新規レイヤー", 50},
  {ecLayer_Create_Paste, 64550, u"貼り付け", 50},
  {ecLayer_Create_Duplicate, 64638, u"レイヤーを複製", 50},
  {ecLayer_Create_Split, 64571, u"レイヤーの分離", 50},
  {ecLayer_Delete, 64636, u"レイヤーを削除", 51},
  {ecLayer_Delete_Link, 64578, u"リンクグループの削除", 51},
  {ecLayer_Merge_Down, 64608, u"下のレイヤーと結合", 92},
  {ecLayer_Merge_Link, 64577, u"下のレイヤーと結合", 92},
  {ecLayer_Merge_Visible, 64653, u"表示レイヤーの結合", 92},
  {ecLayer_Property, 64615, u"レイヤーのプロパティ", 92},
  {ecLayer_Property_Activate, 64605, u"選択", 92},
  {ecLayer_Property_Offset, 64609, u"レイヤー移動", 40},
  {ecLayer_Property_Crop, 64610, u"レイヤーの表示範囲外を削除", 92},
  {ecLayer_Property_Order, 64639, u"レイヤーの順序", 92},
  {ecLayer_Property_Visibility, 64614, u"レイヤーの表示", 92},
  {ecLayer_Property_Clipping_On, 64616, u"下のレイヤーでクリッピング", 92},
  {ecLayer_Property_Clipping_Off, 64617, u"クリッピング解除", 92},
  {ecLayer_Property_Clipping_GroupRelease, 64618, u"クリッピンググループの解除", 92},
  {ecLayer_Property_Clipping_Groupbind, 64619, u"クリッピンググループの結合", 92},
  {ecLayer_Property_Name, 64622, u"レイヤーの名前", 92},
  {ecLayer_Property_Blend_Mode, 64612, u"レイヤーの演算", 92},
  {ecLayer_Property_Blend_Opacity, 64613, u"レイヤーの不透明度", 92},
  {ecLayer_Property_Protect_Alpha, 64623, u"透明部分を保護", 92},
  {ecLayer_Property_Lock, 64592, u"レイヤーのロック", 49},
  {ecLayer_Property_LinkLevel_Down, 64606, u"下のレイヤーとリンク", 84},
  {ecLayer_Property_LinkLevel_Up, 64607, u"リンク解除", 104},
  {ecLayer_Property_Link, 64576, u"レイヤーのリンク", 92},
  {ecLayer_Property_Unlink, 64607, u"リンク解除", 92},
  {ecLayer_Property_Draw_Text, 64579, u"テキスト編集", 92},
  {ecLayer_Property_Move_Text, 64580, u"テキスト移動", 92},
  {ecLayer_Property_Rasterize_Text, 64581, u"レイヤーのラスタライズ", 92},
  {ecLayer_Property_Select_Text, 64557, u"文字選択", 92},
  {ecLayer_Property_Paste_TextLayer, 64550, u"貼り付け", 92},
  {ecLayer_Transform_Scale_Layer, 64601, u"レイヤーの拡大縮小", 92},
  {ecLayer_Transform_Scale_Filter, 64510, u"拡大縮小", 92},
  {ecLayer_Transform_Rotate_Layer, 64600, u"レイヤーの回転", 92},
  {ecLayer_Transform_Rotate_Filter, 64511, u"回転", 92},
  {ecLayer_Transform_Scale_Layer2, 0, u"", 92},
  {ecLayer_Transform_Scale_Filter2, 64510, u"拡大縮小", 92},
  {ecLayer_Transform_Rotate_Layer2, 64600, u"レイヤーの回転", 92},
  {ecLayer_Transform_Rotate_Filter2, 64511, u"回転", 92},
  {ecLayer_Transform_Rotate_90_Layer, 64598, u"レイヤーの 90°回転(時計回り)", 92},
  {ecLayer_Transform_Rotate_180, 64604, u"180°回転", 92},
  {ecLayer_Transform_Rotate_180_Layer, 64597, u"レイヤーの 180°回転", 92},
  {ecLayer_Transform_Rotate_180_Filter, 64484, u"180°回転", 92},
  {ecLayer_Transform_Rotate_270_Layer, 64599, u"レイヤーの 90°回転(反時計回り)", 92},
  {ecLayer_Transform_Flip_Horizontal, 64602, u"左右反転", 92},
  {ecLayer_Transform_Flip_Horizontal_Layer, 64595, u"レイヤーの左右反転", 92},
  {ecLayer_Transform_Flip_Horizontal_Filter, 64482, u"左右反転", 92},
  {ecLayer_Transform_Flip_Vertical, 64603, u"上下反転", 92},
  {ecLayer_Transform_Flip_Vertical_Layer, 64596, u"レイヤーの上下反転", 92},
  {ecLayer_Transform_Flip_Vertical_Filter, 64483, u"上下反転", 92},
  {ecLayer_Transform_PolarCoordinates, 64508, u"極座標", 92},
  {ecLayer_Transform_PolarCoordinates2, 64508, u"極座標", 92},
  {ecLayer_Transform_Twist, 64523, u"ねじる", 92},
  {ecLayer_Transform_Twirl, 64524, u"渦巻き", 92},
  {ecLayer_Transform_Wave, 64526, u"波", 92},
  {ecLayer_Transform_Floor, 64501, u"床", 92},
  {ecLayer_Transform_Floor2, 64501, u"床", 92},
  {ecLayer_Transform_Free, 64620, u"画像の自由変形", 92},
  {ecLayer_Transform_BothFree, 64621, u"画像と選択範囲の自由変形", 92},
  {ecLayer_Fill_Color, 64586, u"塗りつぶし", 92},
  {ecLayer_Fill_Gradient, 64588, u"グラデーション", 34},
  {ecLayer_Fill_Seed, 64552, u"塗りつぶし", 33},
  {ecLayer_Fill_Flood, 64553, u"塗りつぶし", 33},
  {ecLayer_Erase_Cut, 64611, u"レイヤーの切り取り", 92},
  {ecLayer_Erase_Clear, 64637, u"削除", 92},
  {ecLayer_Erase_Seed, 64559, u"マジック消しゴム", 4},
  {ecLayer_Erase_Flood, 64528, u"マジック消しゴム", 4},
  {ecLayer_Figure_Rectangle, 64587, u"矩形塗りつぶし", 29},
  {ecLayer_Figure_Ellipse, 64589, u"楕円塗りつぶし", 30},
  {ecLayer_Figure_Polygon, 64590, u"多角形塗りつぶし", 31},
  {ecLayer_Figure_Text, 64556, u"文字描画", 42},
  {ecLayer_Draw_Stroke, 64487, u"ストローク", 22},
  {ecLayer_Draw_Tiles, 64527, u"タイル", 92},
  {ecLayer_Draw_Clouds, 64496, u"雲模様", 92},
  {ecLayer_Draw_CloudsRocks, 64498, u"雲模様・岩模様", 92},
  {ecLayer_Draw_Plasma, 64499, u"プラズマ", 92},
  {ecLayer_Adjustment_Invert_Layer, 64481, u"色調反転", 92},
  {ecLayer_Adjustment_Invert_Filter, 64481, u"色調反転", 92},
  {ecLayer_Adjustment_Levels, 64514, u"レベル補正", 92},
  {ecLayer_Adjustment_ColorBalance_Gamma, 64515, u"ガンマ補正", 92},
  {ecLayer_Adjustment_ColorBalance_Color, 64522, u"カラーバランス", 92},
  {ecLayer_Adjustment_BrightnessContrast, 64516, u"明るさ・コントラスト", 92},
  {ecLayer_Adjustment_Solarize, 64509, u"ソラリゼーション", 92},
  {ecLayer_Adjustment_Posterize, 64519, u"ポスタリゼーション", 92},
  {ecLayer_Adjustment_HueSaturation, 64517, u"色相・彩度", 92},
  {ecLayer_Adjustment_GradientMap, 64507, u"グラデーションマップ", 92},
  {ecLayer_Adjustment_Grayscale, 64518, u"グレースケール", 92},
  {ecLayer_Adjustment_Binarize, 64503, u"モノクロ2階調", 92},
  {ecLayer_Filter_Blur, 64538, u"ぼかし", 92},
  {ecLayer_Filter_Blur_More, 64539, u"ぼかし(強)", 92},
  {ecLayer_Filter_Blur_MotionBlur, 64540, u"ぼかし(移動)", 92},
  {ecLayer_Filter_Blur_RadialBlur, 64541, u"ぼかし(ズーム)", 92},
  {ecLayer_Filter_Blur_GaussianBlur, 64542, u"ぼかし(ガウス)", 92},
  {ecLayer_Filter_Sharpen, 64543, u"シャープ", 92},
  {ecLayer_Filter_Sharpen_More, 64512, u"シャープ(強)", 92},
  {ecLayer_Filter_Sharpen_Custom, 64513, u"シャープ(カスタム)", 92},
  {ecLayer_Filter_Custom, 64504, u"カスタム", 92},
  {ecLayer_Filter_FindEdges, 64506, u"輪郭検出", 92},
  {ecLayer_Filter_Noise, 64520, u"ノイズ", 92},
  {ecLayer_Filter_Emboss, 64525, u"エンボス", 92},
  {ecLayer_Filter_Diffuse, 64480, u"拡散", 92},
  {ecLayer_Filter_Mosaic, 64521, u"モザイク", 92},
  {ecLayer_Filter_Median, 64485, u"明るさの中間値", 92},
  {ecLayer_Filter_Lighting, 64500, u"照明", 92},
  {ecLayer_Filter_ColorHalftone, 64502, u"カラーハーフトーン", 92},
  {ecLayer_Filter_Chromatic_Aberration, 64486, u"色収差", 92},
  {ecLayer_Alpha_Fill, 64593, u"透明部分の塗りつぶし", 92},
  {ecLayer_Alpha_Invert, 64594, u"透明部分を反転", 92},
  {ecLayer_Alpha_ViaSelection, 64547, u"透明部分を選択範囲で置き換え", 92},
  {ecLayer_Alpha_ViaDensity, 64505, u"輝度 -> 透明度", 92},
  {ecLayerset_Create, 64582, u"新規レイヤーセット", 50},
  {ecLayerset_Duplicate, 64585, u"レイヤーセットを複製", 92},
  {ecLayerset_Delete, 64583, u"レイヤーセットを削除", 92},
  {ecLayerset_Merge, 64584, u"レイヤーセットを結合", 92},
  {ecLayerset_Order, 64639, u"レイヤーの順序", 92},
  {ecMask_Create_New, 64591, u"新規選択範囲", 50},
  {ecMask_Create_ViaLayer, 64548, u"レイヤーから選択範囲を作成", 50},
  {ecMask_Create_Duplicate, 64563, u"選択範囲の複製", 50},
  {ecMask_Delete, 64560, u"選択範囲の削除", 51},
  {ecMask_Merge, 64568, u"選択範囲の合成", 92},
  {ecMask_Property_Offset, 64566, u"選択範囲の移動", 92},
  {ecMask_Property_Crop, 64565, u"選択範囲の表示範囲外を削除", 92},
  {ecMask_Property_Order, 64567, u"選択範囲の順序", 92},
  {ecMask_Property_Name, 64572, u"選択範囲の名前", 92},
  {ecMask_Property_Activate, 64564, u"選択", 92},
  {ecMask_Property_Enabled, 64574, u"選択範囲を使用", 92},
  {ecMask_Fill_All, 64546, u"すべて選択", 92},
  {ecMask_Fill_None, 64561, u"選択解除", 92},
  {ecMask_Fill_Seed, 64554, u"自動選択", 39},
  {ecMask_Fill_Flood, 64555, u"自動選択", 39},
  {ecMask_Fill_ColorRange, 64558, u"色域指定", 92},
  {ecMask_Figure_Rectangle, 64575, u"矩形選択", 35},
  {ecMask_Figure_Ellipse, 64544, u"楕円選択", 36},
  {ecMask_Figure_Polygon, 64545, u"多角形選択", 37},
  {ecMask_Figure_Text, 64557, u"文字選択", 43},
  {ecMask_Filter_Inflate, 64569, u"選択範囲の拡張", 92},
  {ecMask_Filter_Deflate, 64570, u"選択範囲の縮小", 92},
  {ecMask_Adjustment_Invert, 64562, u"選択範囲の反転", 92},
  {ecMask_Transform_Free, 64549, u"選択範囲の自由変形", 92},
  {ecMask_Paste_New, 64550, u"貼り付け", 92},
  {ecRuler_Create_New, 64529, u"定規の作成", 50},
  {ecRuler_Remove, 64530, u"定規の削除", 51},
  {ecRuler_Move, 64531, u"定規の移動", 97},
  {ecRuler_Activate, 64532, u"定規の選択", 97},
  {ecRuler_Change_Title, 64533, u"定規の名前", 97},
  {ecRuler_Dens, 64534, u"定規の不透明度", 97},
  {ecRuler_Visible, 64535, u"定規の表示", 97},
  {ecRuler_Paste, 64550, u"貼り付け", 97},
  {ecRuler_Edit_Pers, 64536, u"定規の編集", 97},
  {ecRuler_Edit_Pers_Floor, 64536, u"定規の編集", 97},
  {ecRuler_Rot_Pers, 64536, u"定規の編集", 97},
  {ecRuler_Option_Pers, 64536, u"定規の編集", 97},
  {ecRuler_Edit_Parallel, 64536, u"定規の編集", 97},
  {ecRuler_Opt_Parallel, 64536, u"定規の編集", 97},
  {ecRuler_Move_Radiant, 64536, u"定規の編集", 97},
  {ecRuler_Optiton_Radiant, 64536, u"定規の編集", 97},
  {ecRuler_Move_Circle, 64536, u"定規の編集", 97},
  {ecRuler_Opt_Circle, 64536, u"定規の編集", 97},
  {ecRuler_Opt_Circle2, 64536, u"定規の編集", 97},
  {ecVisibility_Layer_All, 64626, u"すべてのレイヤーの表示", 92},
  {ecVisibility_Layer_Only, 64627, u"指定したレイヤーのみ表示", 92},
  {ecVisibility_Layer_Flip, 64628, u"レイヤーの表示状態の反転", 92},
  {ecVisibility_Selection_Walkants, 64573, u"選択範囲の境界線", 92},
};
// clang-format on
static_assert(std::size(kCodes) == ecCount);
// Evaluated by the compiler, at no cost when running. ecEvent_Undo sits in row 3 and must
// therefore have the value 3. Were the rows of ecEvent_Begin and ecEvent_End swapped, row 1 would
// hold code 2 and the result would be false.
constexpr bool rowsInOrder() {
  for (std::size_t i = 0; i < std::size(kCodes); ++i)
    if (kCodes[i].code != i) return false;
  return true;
}
// The size check before this one is not enough alone, as swapped or doubled rows can leave the
// count right. Together they guarantee that each value below ecCount has exactly one row, which
// lets the lookups index without searching.
static_assert(rowsInOrder(), "a row's index is its code");

// Maps an older operation number to the event code used now. Several numbers may share a code: 0
// to 4 and 305 all become ecLayer_Draw_Stroke, and both 274 and 277 become
// ecLayer_Property_Visibility. The mapping can therefore not be reversed.
struct SLegacyCodeRow {
  // Each number occurs once in the table. The rows are not sorted (305 comes before 256, and 277
  // before 275), so a binary search would miss entries.
  Word op;
  // No row names ecNop, which leaves that code free to mean that a number is not listed.
  TEventCode ec;
};

// clang-format off
constexpr SLegacyCodeRow kLegacyCodes[] = {
  {0, ecLayer_Draw_Stroke},
  {1, ecLayer_Draw_Stroke},
  {2, ecLayer_Draw_Stroke},
  {3, ecLayer_Draw_Stroke},
  {4, ecLayer_Draw_Stroke},
  {305, ecLayer_Draw_Stroke},
  {256, ecLayer_Create_New},
  {257, ecLayer_Delete},
  {258, ecLayer_Merge_Visible},
  {259, ecLayer_Create_Duplicate},
  {260, ecLayer_Property_Order},
  {261, ecLayer_Merge_Down},
  {272, ecEvent_Undo},
  {273, ecLayer_Property_Activate},
  {274, ecLayer_Property_Visibility},
  {277, ecLayer_Property_Visibility},
  {275, ecLayer_Property_Blend_Opacity},
  {276, ecLayer_Property_Blend_Mode},
  {288, ecLayer_Transform_Flip_Vertical_Layer},
  {289, ecLayer_Transform_Flip_Horizontal_Layer},
  {290, ecLayer_Transform_Rotate_180_Layer},
  {291, ecLayer_Adjustment_Invert_Layer},
  {292, ecLayer_Erase_Clear},
  {293, ecLayer_Fill_Color},
  {294, ecLayer_Property_Offset},
  {295, ecLayer_Figure_Rectangle},
  {296, ecLayer_Figure_Rectangle},
  {297, ecLayer_Figure_Polygon},
  {304, ecLayer_Figure_Polygon},
  {512, ecImage_Create_New},
  {520, ecImage_Create_New},
  {513, ecImage_Property_Color},
  {514, ecImage_Property_Size},
  {515, ecImage_Transform_Scale},
  {516, ecImage_Transform_Rotate_90},
  {517, ecImage_Transform_Rotate_270},
  {528, ecVisibleLayer_Transform_Flip_Vertical},
  {529, ecVisibleLayer_Transform_Flip_Horizontal},
  {530, ecVisibleLayer_Transform_Rotate_180},
  {531, ecVisibleLayer_Adjustment_Invert},
  {65535, ecEvent_End},
};
// clang-format on

}  // namespace

// The view refers to the table's own literal, so the caller has nothing to free and may keep it.
// Its length is found by scanning to the terminator on each call.
std::u16string_view getEventCodeName(TEventCode code) {
  // ecCount is itself out of range: the last valid index is ecCount - 1. The test must come before
  // the indexing, because a code read from elsewhere may exceed the table, and such a code gets an
  // empty view instead of a read past the end.
  return code < ecCount ? kCodes[code].text : u"";
}

// Same bound as the name lookup: ecEvent_Undo gives 65131, while a code at or above ecCount gives
// 0.
Integer getEventCodeResId(TEventCode code) { return code < ecCount ? kCodes[code].resId : 0; }

// ecLayer_Delete gives 51. A code out of range gets 92, the same value as the row of ecNop, so a
// caller always has a glyph to work with but cannot recognise an unknown code by it.
Byte getEventCodeClass(TEventCode code) { return code < ecCount ? kCodes[code].glyph : 92; }

// Translates before any of the lookups above are used, since they expect event codes: passing an
// old number straight to them would pick an unrelated row. Number 272, for instance, becomes
// ecEvent_Undo, whose value is 3.
TEventCode legacyOpToEventCode(Word op) {
  // Goes through the rows from the top and stops at the first match. As the numbers are distinct,
  // the order of the rows does not affect the result, and a new row may go anywhere.
  for (const SLegacyCodeRow& r : kLegacyCodes)
    if (r.op == op) return r.ec;
  // Reached for a number without a row, such as 262. The caller can test for ecNop to detect this.
  return ecNop;
}

// Fills the record from the gradient attributes. The slot length is taken from the caller as
// given, neither derived from the attributes nor checked here.
void initGradTypeStatus(SEvGradType& rec, const SGradAttr& attr, Word slotLen) {
  // Resets the whole record first, so nothing from an earlier use survives in fields not assigned
  // below. Anything the caller wants to add must therefore be written after this call.
  rec = SEvGradType{};
  rec.kind = attr.gradType;
  rec.map = attr.gradMap;
  rec.rep = attr.gradRep;
  // The explicit cast narrows to a Word, so a count has to fit that type to be kept unchanged.
  rec.repCnt = Word(attr.gradRepCnt);
  rec.slotlen = slotLen;
}

// Writes the header fields only; the entries that count and eachLen describe are left to the
// caller. As the record is reset first, those entries' own data must not be placed in it before
// this call.
void initFilterComplexHeader(SEvFilterComplex& rec, Integer layer, Integer select, Integer count,
                             Integer eachLen) {
  rec = SEvFilterComplex{};
  // Narrowing to a 16-bit Word wraps negative numbers: a layer of -1 is stored as 65535. A reader
  // has to compare against the stored form, not against -1. The same holds for select.
  rec.layer = Word(layer);
  rec.select = Word(select);
  rec.count = Word(count);
  rec.eachLen = Word(eachLen);
  // Computed from the stored fields rather than the parameters, so it agrees with what a reader
  // finds in the header. A count of 4 with entries of 24 gives 96. The cast to Cardinal makes the
  // multiplication unsigned, since two large Words promoted to int could overflow. The product
  // must not exceed 65535 for allLen to hold the full length.
  rec.allLen = Word(Cardinal(rec.count) * rec.eachLen);
}

}  // namespace vg
