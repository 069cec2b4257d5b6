/*
 * Paints the small images that the custom controls share and keeps them for the life of one global
 * manager. The constructor loads the theme colours first, because the helpers read them as
 * globals, and then runs the builders in turn. A builder allocates a surface, draws a digit map, a
 * frame or circles on it and may lay a glyph over that. Images with several states sit in flat
 * arrays, so the index a builder computes has to match the formula in the getter. DrawTabImage is
 * a consumer: it joins the manager's two tab corners with fills and text.
 */
#include "ui/appearanceManager.h"

#include <QCoreApplication>

#include "platform/displaySurface.h"
#include "ui/theme.h"

namespace vg::ui {

// Null before CreateAppearanceManager and again after FreeAppearanceManager, so code that draws
// with the images tests it first, as DrawTabImage does.
TAppearanceManager* AppearanceManager = nullptr;

// A second call keeps the existing manager. The message handler is hooked only in the constructor,
// so a manager created before the application object exists stays unhooked even if this is called
// again later.
void CreateAppearanceManager() {
  if (AppearanceManager == nullptr) AppearanceManager = new TAppearanceManager();
}

// Deleting a null pointer does nothing, so a repeated call is harmless. The reset to nullptr lets
// CreateAppearanceManager build a new manager with freshly read colours.
void FreeAppearanceManager() {
  delete AppearanceManager;
  AppearanceManager = nullptr;
}

namespace {

// Index maps: one digit per pixel, 0 leaves the pixel, 1 to 6 are the theme colours of kMapColors.
struct IndexMap {
  // Size in pixels. Each of the first h rows must hold at least w digits, since paintMap indexes
  // them without looking for the end of the string.
  Integer w, h;
  // Sized for the tallest map, the 18 rows of a tab. Shorter maps leave the remaining pointers
  // null: a 7-row map has 11 of them, and h keeps paintMap away from them.
  const char* rows[18];
};

// clang-format off
// The thumbs after tpRound, in the order of TTrackPosType.
const IndexMap kPosMaps[7] = {
  {9, 9, {  // tpBottomInner
    "000010000",
    "000161000",
    "001643100",
    "016444310",
    "164444431",
    "164444431",
    "164444431",
    "143333331",
    "111111111",
  }},
  {9, 9, {  // tpBottomOuter
    "000010000",
    "000161000",
    "001643100",
    "016444310",
    "164444431",
    "164444431",
    "164444431",
    "143333331",
    "111111111",
  }},
  {9, 7, {  // tpBottomOuterSmall
    "000010000",
    "000161000",
    "001643100",
    "016444310",
    "164444431",
    "143333331",
    "111111111",
  }},
  {9, 9, {  // tpBottomRangeMin
    "000010000",
    "000141000",
    "001432100",
    "014323210",
    "143232321",
    "142323221",
    "143232321",
    "132222221",
    "111111111",
  }},
  {9, 9, {  // tpBottomRangeMid
    "000010000",
    "000161000",
    "001633100",
    "016343310",
    "163434331",
    "164343431",
    "163434331",
    "133333331",
    "111111111",
  }},
  {9, 9, {  // tpBottomRangeMax
    "000010000",
    "000161000",
    "001665100",
    "016656510",
    "166565631",
    "165656531",
    "166565631",
    "153333331",
    "111111111",
  }},
  {10, 7, {  // tpVertical
    "1111111111",
    "1666666641",
    "1644444431",
    "1644444431",
    "1644444431",
    "1433333331",
    "1111111111",
  }},
};
// Indexed by TTabState. Columns 0 to 8 are the left corner and columns 9 to 17 the right one;
// DrawTabImage copies the halves separately and fills the space between, so the rows here must
// agree with its fill colours. The last two inactive rows, all 1 and then all 6, match its two
// bottom lines.
const IndexMap kTabMaps[2] = {
  {18, 18, {  // tsDeactive
    "000000001100000000",
    "000000014410000000",
    "000000014410000000",
    "000000144441000000",
    "000000144441000000",
    "000001444444100000",
    "000001444444100000",
    "000014444444410000",
    "000014444444410000",
    "000144444444441000",
    "000144444444441000",
    "001444444444444100",
    "001444444444444100",
    "014444444444444410",
    "014444444444444410",
    "144444444444444441",
    "111111111111111111",
    "666666666666666666",
  }},
  {18, 18, {  // tsActive
    "000000001100000000",
    "000000016310000000",
    "000000016310000000",
    "000000164431000000",
    "000000164431000000",
    "000001644443100000",
    "000001644443100000",
    "000016444444310000",
    "000016444444310000",
    "000164444444431000",
    "000164444444431000",
    "001644444444443100",
    "001644444444443100",
    "016444444444444310",
    "016444444444444310",
    "164444444444444431",
    "164444444444444431",
    "644444444444444444",
  }},
};

// 7 x 7 glyph masks: . 0, : 32, - 64, = 85, + 128, * 204, # 255; in the order of TArrowPosType.
const char* const kArrowMasks[13][7] = {
  {".......", "...+...", "..+#+..", ".+###+.", "+#####+", ".......", "......."},  // apUp
  {".......", ".......", "+#####+", ".+###+.", "..+#+..", "...+...", "......."},  // apDown
  {"....+..", "...+#..", "..+##..", ".+###..", "..+##..", "...+#..", "....+.."},  // apLeft
  {"..+....", "..#+...", "..##+..", "..###+.", "..##+..", "..#+...", "..+...."},  // apRight
  {"...+...", "..+#+..", ".+###+.", ":-----:", ".+###+.", "..+#+..", "...+..."},  // apUpDown
  {"...:...", "..+-+..", ".+#-#+.", "+##-##+", ".+#-#+.", "..+-+..", "...:..."},  // apLeftRight
  {".:...:.", ":#=.=#:", ".=#+#=.", "..+#+..", ".=#+#=.", ":#=.=#:", ".:...:."},  // apClose
  {"..=*=..", "..*#*..", "..=*=..", ".......", ".......", ".......", "......."},  // apDeg0
  {".......", ".......", "....=*=", "....*#*", "....=*=", ".......", "......."},  // apDeg90
  {".......", ".......", ".......", ".......", "..=*=..", "..*#*..", "..=*=.."},  // apDeg180
  {".......", ".......", "=*=....", "*#*....", "=*=....", ".......", "......."},  // apDeg270
  {".......", "...#...", "...#...", ".#####.", "...#...", "...#...", "......."},  // apPlus
  {".......", ".......", ".......", ".#####.", ".......", ".......", "......."},  // apMinus
};
// Uses the same mask characters as the arrows. Painted at 2, 2 in the 11 x 11 check box, it leaves
// a margin of two pixels on every side.
const char* const kCheckMask[7] = {"......+", ".....+#", "+...+#+", "#+.+#+.", "+#+#+..", ".+#+...", "..+...."};

// closed eye, 9 x 7 coverage bytes
constexpr Byte kClosedEye[7][9] = {
  {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
  {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
  {0x00, 0x33, 0x33, 0x33, 0x00, 0x00, 0x33, 0x99, 0xFF},
  {0x33, 0xCC, 0xFF, 0xCC, 0x99, 0xCC, 0xFF, 0xFF, 0x33},
  {0xCC, 0x99, 0x66, 0x80, 0xFF, 0xA0, 0xCC, 0x66, 0x00},
  {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
  {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
};

// open eye, 9 x 7 coverage bytes
constexpr Byte kOpenEye[7][9] = {
  {0x00, 0x00, 0x00, 0x33, 0x66, 0x66, 0x33, 0x00, 0x00},
  {0x00, 0x66, 0xCC, 0xFF, 0xFF, 0xFF, 0xFF, 0xCC, 0x00},
  {0x33, 0xCC, 0xFF, 0x33, 0xCC, 0xFF, 0xFF, 0xFF, 0x99},
  {0x99, 0xCC, 0xFF, 0xCC, 0xFF, 0xFF, 0xFF, 0x99, 0xCC},
  {0xCC, 0x00, 0xCC, 0xFF, 0xFF, 0xFF, 0xCC, 0x00, 0x99},
  {0x33, 0x00, 0x99, 0xCC, 0xFF, 0xCC, 0x66, 0x33, 0x00},
  {0x00, 0x00, 0x66, 0x99, 0xFF, 0xCC, 0x99, 0x33, 0x00},
};

// chain, 9 x 11 coverage bytes
constexpr Byte kChain[11][9] = {
  {0x00, 0x00, 0x91, 0x91, 0xB7, 0xB7, 0xB7, 0x00, 0x00},
  {0x00, 0x81, 0x55, 0x00, 0x00, 0x00, 0xAA, 0xCC, 0x00},
  {0x00, 0x81, 0x00, 0x55, 0x55, 0x72, 0x47, 0xCC, 0x00},
  {0x00, 0x81, 0x00, 0xAE, 0xB7, 0xC8, 0x47, 0xCC, 0x00},
  {0x00, 0x89, 0x16, 0xAE, 0x00, 0xC8, 0x6B, 0xB9, 0x00},
  {0x00, 0x00, 0x8A, 0xAE, 0x00, 0xC8, 0xB3, 0x00, 0x00},
  {0x00, 0xA1, 0x00, 0xAE, 0x1A, 0xC8, 0x47, 0xCD, 0x00},
  {0x00, 0xA1, 0x00, 0xAE, 0xC6, 0xC8, 0x46, 0xCD, 0x00},
  {0x00, 0xA1, 0x1F, 0x92, 0x92, 0x92, 0x6B, 0xCC, 0x00},
  {0x00, 0xA7, 0x89, 0x4A, 0x4A, 0x70, 0x89, 0xB3, 0x00},
  {0x00, 0x00, 0xB3, 0xD1, 0xD1, 0xD1, 0xB3, 0x00, 0x00},
};

// active mark, 11 x 11 coverage bytes
constexpr Byte kActiveMark[11][11] = {
  {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3D, 0x64},
  {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38, 0x5C, 0xDA},
  {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38, 0x5D, 0xB6, 0xC9},
  {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x67, 0xB7, 0xC5, 0x14},
  {0x00, 0x00, 0x00, 0x00, 0x00, 0x43, 0x2A, 0x8F, 0xC4, 0x18, 0x00},
  {0x00, 0x00, 0x00, 0x0F, 0x47, 0x44, 0x78, 0xC5, 0x1C, 0x00, 0x00},
  {0x00, 0x00, 0x13, 0x4F, 0x72, 0x93, 0xC8, 0x1D, 0x00, 0x00, 0x00},
  {0x00, 0x00, 0x3C, 0x0B, 0x4F, 0xD9, 0x22, 0x00, 0x00, 0x00, 0x00},
  {0x01, 0x33, 0x7A, 0xC2, 0xF5, 0xAC, 0x00, 0x00, 0x00, 0x00, 0x00},
  {0x0C, 0xB2, 0xE3, 0xF3, 0x62, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00},
  {0x95, 0xEC, 0x6F, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
};

// clipping mark, 9 x 9 coverage bytes
constexpr Byte kClippingMark[9][9] = {
  {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
  {0x00, 0x00, 0x00, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00},
  {0x00, 0x00, 0x00, 0xCC, 0x22, 0x22, 0x22, 0x00, 0x00},
  {0x00, 0x00, 0x00, 0xCC, 0x22, 0x00, 0x00, 0x00, 0x00},
  {0x00, 0x00, 0x00, 0xCC, 0x22, 0x00, 0x00, 0x00, 0x00},
  {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00, 0x00},
  {0x00, 0xCC, 0xAA, 0xAA, 0xEE, 0xCC, 0x22, 0x00, 0x00},
  {0x00, 0x00, 0xCC, 0xAA, 0xDD, 0x22, 0x00, 0x00, 0x00},
  {0x00, 0x00, 0x00, 0xCC, 0x33, 0x00, 0x00, 0x00, 0x00},
};
// clang-format on

// The theme colours of the index-map digits 1 to 6.
TColor32 mapColor(char digit) {
  // The colours are read at the moment of the call, so SetThemeColor32 must have run before any
  // map is painted.
  switch (digit) {
    case '1':
      return clWindowFrame32;
    case '2':
      return cl3DDkShadow32;
    case '3':
      return clBtnShadow32;
    case '4':
      return clBtnFace32;
    case '5':
      return cl3DLight32;
    case '6':
      return clBtnHighlight32;
    default:
      return {};
  }
}

// The surface must be at least map.w by map.h; the builders allocate exactly that size.
void paintMap(TMemoryGraphic& g, const IndexMap& map) {
  for (Integer y = 0; y < map.h; ++y) {
    for (Integer x = 0; x < map.w; ++x) {
      const char digit = map.rows[y][x];
      // A skipped digit keeps the clear colour the surface was created with, which gives a thumb
      // or tab its transparent outside.
      if (digit != '0') g.SetPixel(x, y, mapColor(digit));
    }
  }
}

// Turns a mask character into a coverage from 0 to 255. The dot has no case of its own and takes
// the default 0, which mixMask skips, so a mistyped character simply leaves a hole in the glyph.
Byte maskByte(char c) {
  switch (c) {
    case ':':
      return 32;
    case '-':
      return 64;
    case '=':
      return 85;
    case '+':
      return 128;
    case '*':
      return 204;
    case '#':
      return 255;
    default:
      return 0;
  }
}

// Mixes red, green and blue toward the glyph colour by the mask; alpha stays.
void mixMask(TMemoryGraphic& g, const char* const rows[7], Integer x0, Integer y0, TColor32 glyph) {
  // The size is fixed at 7 x 7, so x0 + 6 and y0 + 6 must still lie on the surface.
  for (Integer y = 0; y < 7; ++y) {
    for (Integer x = 0; x < 7; ++x) {
      const Byte m = maskByte(rows[y][x]);
      if (m == 0) continue;
      PColor32 p = g.Seek(x0 + x, y0 + y);
      // The mask byte becomes a weight from 0 to 1: '=' gives 85 / 255, a third of the way to the
      // glyph colour, and '#' gives 1, the glyph colour itself.
      const Single w = Single(m) / 255.0f;
      p->r = BlendByte(p->r, glyph.r, w);
      p->g = BlendByte(p->g, glyph.g, w);
      p->b = BlendByte(p->b, glyph.b, w);
    }
  }
}

// Replaces each covered pixel by the colour with the mask byte as alpha.
template <std::size_t H, std::size_t W>
void stampMask(TMemoryGraphic& g, const Byte (&mask)[H][W], Integer x0, Integer y0,
               TColor32 color) {
  // H and W are deduced from the array, so the loops cannot run past a mask. Unlike mixMask this
  // does not mix with what lies below: partial coverage ends up in the alpha of the image and
  // takes effect when the image is drawn.
  for (std::size_t y = 0; y < H; ++y) {
    for (std::size_t x = 0; x < W; ++x) {
      const Byte m = mask[y][x];
      // TColor32 is initialised in the order blue, green, red, alpha. Pixels with a zero mask byte
      // are left alone, so the frame and the background drawn earlier remain.
      if (m > 0) g.SetPixel(x0 + Integer(x), y0 + Integer(y), {color.b, color.g, color.r, m});
    }
  }
}

// The three colours one state of a button needs; the check boxes and eyes take their rim or glyph
// colour from here too.
struct StateColors {
  TColor32 rim, face, glyph;
};
// Takes an int so that the builders can loop from 0 to 2 in the order of TGlyphState. The active
// state swaps the highlight pair, with the glyph in the rim colour; the disabled state differs
// from the normal one only in its glyph.
StateColors stateColors(int state) {
  switch (state) {
    case gsActive:
      return {clHighlight32, clHighlightText32, clHighlight32};
    case gsDisabled:
      return {clBtnShadow32, clBtnFace32, clGrayText32};
    default:
      return {clBtnShadow32, clBtnFace32, clWindowText32};
  }
}

std::unique_ptr<TMemoryGraphic> surface(Integer w, Integer h, TColor32 clear) {
  return std::make_unique<TMemoryGraphic>(w, h, clear);
}

// A round button: the rim, the face inside it, on a surface cleared to the rim colour with
// alpha 0.
void roundButton(TMemoryGraphic& g, TPoint at, Integer d, TColor32 rim, TColor32 face) {
  // This replaces whatever clear colour surface() was given, so for round buttons that argument
  // has no visible effect.
  g.SetColor(withAlpha(rim, 0));
  g.Clear();
  g.FillCircle(at, d, rim, BlendCopy, BlendByte);
  // The face starts one pixel further in and is two pixels smaller, which leaves a rim one pixel
  // wide: a button of 11 gets a face of 9.
  g.FillCircle(TPoint{at.x + 1, at.y + 1}, d - 2, face, BlendByte, BlendKeep);
}

}  // namespace

// The images keep the theme colours of this moment, because the builders run only here. A change
// of theme needs a new manager.
TAppearanceManager::TAppearanceManager() {
  SetThemeColor32();
  buildPosImages();
  buildTabImages();
  buildButtonImages();
  buildGrabberImages();
  buildMarkImages();
  // Without an application object there is nothing to hook; the images are built all the same and
  // m_hooked stays false.
  if (QCoreApplication::instance() != nullptr) {
    auto& filter = platform::qt::AppEventFilter::instance();
    // The earlier handler has to be saved before the new one is set. In the other order
    // FOldMessage would hold the lambda below, and ApplicationMessage would call itself without
    // end.
    FOldMessage = filter.messageHandler();
    // The lambda holds a bare pointer to this manager, which is why the destructor must take it
    // out of the filter.
    filter.setMessageHandler([this](const platform::qt::AppMessage& msg, bool& handled) {
      ApplicationMessage(msg, handled);
    });
    m_hooked = true;
  }
}

TAppearanceManager::~TAppearanceManager() {
  // The application may already be gone when the manager is freed, so it is tested again. Whatever
  // handler is set at this point is replaced by the saved one, even when the saved one is empty.
  if (m_hooked && QCoreApplication::instance() != nullptr) {
    platform::qt::AppEventFilter::instance().setMessageHandler(FOldMessage);
  }
}

void TAppearanceManager::ApplicationMessage(const platform::qt::AppMessage& msg, bool& handled) {
  // With no earlier handler the message is left as it came, and handled keeps the value the caller
  // gave it.
  if (FOldMessage) FOldMessage(msg, handled);
}

void TAppearanceManager::buildPosImages() {
  // The round thumb is drawn, not mapped: a black ring 4 wide, then a white ring 2 wide set one
  // pixel further in. That leaves a black line on both edges of the white and a hole of 11 - 2 * 4
  // = 3 pixels.
  auto& round = FPosImages[tpRound] = surface(11, 11, clTransparent32);
  round->DrawCircle({0, 0}, 11, 4, clBlack32, BlendKeep, BlendByte);
  round->DrawCircle({1, 1}, 9, 2, clWhite32, BlendByte, BlendKeep);
  // Starts at 1 because tpRound has no map, hence the shift by one: tpVertical is 7 and reads
  // kPosMaps[6]. A new thumb needs its enum value, its map and a larger kPosCount together.
  for (int i = 1; i < kPosCount; ++i) {
    const IndexMap& map = kPosMaps[i - 1];
    FPosImages[std::size_t(i)] = surface(map.w, map.h, clTransparent32);
    paintMap(*FPosImages[std::size_t(i)], map);
  }
}

void TAppearanceManager::buildTabImages() {
  for (int i = 0; i < kTabCount; ++i) {
    FTabImages[std::size_t(i)] = surface(18, 18, clTransparent32);
    paintMap(*FTabImages[std::size_t(i)], kTabMaps[i]);
  }
}

void TAppearanceManager::buildButtonImages() {
  // The 11-pixel button sits centred in 17 x 15, with 3 pixels left and right and 2 above and
  // below. The mask goes two pixels inside the button, at 5, 4.
  for (int s = 0; s < 3; ++s) {
    const StateColors c = stateColors(s);
    auto& menu = FMenuImages[std::size_t(s)] = surface(17, 15, clBtnFaceClear32);
    roundButton(*menu, {3, 2}, 11, c.rim, c.face);
    mixMask(*menu, kArrowMasks[apDown], 5, 4, c.glyph);
  }
  for (int dir = 0; dir < 13; ++dir) {
    for (int s = 0; s < 3; ++s) {
      const StateColors c = stateColors(s);
      // Same index as GetArrowImage: apClose is 6, so its active image is 6 * 3 + 1 = 19 of the
      // 39.
      auto& arrow = FArrowImages[std::size_t(dir * 3 + s)] = surface(11, 11, clTransparent32);
      roundButton(*arrow, {0, 0}, 11, c.rim, c.face);
      mixMask(*arrow, kArrowMasks[dir], 2, 2, c.glyph);
    }
  }
}

void TAppearanceManager::buildGrabberImages() {
  constexpr Integer kDiameters[3] = {11, 13, 15};
  constexpr Integer kRingWidths[3] = {4, 5, 6};  // 4, Round(4 * 1.2), Round(4 * 1.5)
  for (int dir = 0; dir < 7; ++dir) {
    for (int size = 0; size < 3; ++size) {
      // Integer division makes g 1 for all three diameters, and half is the middle pixel of the
      // odd diameter: 5, 6 and 7.
      const Integer d = kDiameters[size], g = d / 10, half = d / 2;
      for (int s = 0; s < 3; ++s) {
        // Same index as GetGrabberImage: gpPlus, gsLarge, gsDisabled is 5 * 9 + 2 * 3 + 2 = 53 of
        // the 63.
        auto& img = FGrabberImages[std::size_t(dir * 9 + size * 3 + s)] =
            surface(d, d, clTransparent32);
        // The round grabber looks alike in its three states, yet each state gets its own copy, so
        // the getter needs no special case.
        if (dir == gpRound) {
          const Integer e = kRingWidths[size];
          img->DrawCircle({0, 0}, d, e, clBlack32, BlendKeep, BlendByte);
          img->DrawCircle({1, 1}, d - 2, e - 2, clWhite32, BlendByte, BlendKeep);
          continue;
        }
        const StateColors c = stateColors(s);
        // Only gpDeg0 has fixed face colours, which do not follow the theme: one for the active
        // state and one shared by the other two.
        const TColor32 face = dir != gpDeg0   ? c.face
                              : s == gsActive ? TColor32::fromBgra(0xFFFF4444)
                                              : TColor32::fromBgra(0xFFFF8888);
        roundButton(*img, {0, 0}, d, c.rim, face);
        constexpr Integer kDot = 3;  // Round(D / 4), made odd
        // The dot lies near the edge the direction names, centred on the other axis. With d = 11,
        // gpDeg0 covers rows 2 to 4 and gpDeg180 rows 6 to 8, its mirror image; the 4 in d - g - 4
        // is the dot width plus the one-pixel gap.
        switch (dir) {
          case gpDeg0:
            img->FillCircle(TPoint{half - 1, g + 1}, kDot, clBlack32, BlendByte, BlendKeep);
            break;
          case gpDeg90:
            img->FillCircle(TPoint{d - g - 4, half - 1}, kDot, clBlack32, BlendByte, BlendKeep);
            break;
          case gpDeg180:
            img->FillCircle(TPoint{half - 1, d - g - 4}, kDot, clBlack32, BlendByte, BlendKeep);
            break;
          case gpDeg270:
            img->FillCircle(TPoint{g + 1, half - 1}, kDot, clBlack32, BlendByte, BlendKeep);
            break;
          case gpMinus:
            img->FillRectangle({3 * g, half, d - 3 * g, half + g}, clBlack32, BlendByte, BlendKeep);
            break;
          case gpPlus: {
            // With g = 1 the bars are one pixel thick and left equals half. For d = 11 both run
            // from pixel 3 to 7 and cross at 5, 5.
            const Integer left = half - g / 2;
            img->FillRectangle({left, 3 * g, left + g, d - 3 * g}, clBlack32, BlendByte, BlendKeep);
            img->FillRectangle({3 * g, left, d - 3 * g, left + g}, clBlack32, BlendByte, BlendKeep);
            break;
          }
          default:
            break;
        }
      }
    }
  }
}

void TAppearanceManager::buildMarkImages() {
  for (int checked = 0; checked < 2; ++checked) {
    for (int s = 0; s < 3; ++s) {
      const StateColors c = stateColors(s);
      const TColor32 fill = s == gsNone     ? clWindow32
                            : s == gsActive ? clHighlightText32
                                            : clBtnFace32;
      // The surface starts out opaque in the rim colour, so the box has no transparent pixels; the
      // fill then covers the 9 x 9 inside.
      auto& box = FCheckBoxImages[std::size_t(checked * 3 + s)] =
          surface(11, 11, withAlpha(c.rim, 255));
      box->DrawRectangle({0, 0, 11, 11}, 1, c.rim, BlendCopy, BlendByte);
      box->FillRectangle({1, 1, 10, 10}, fill, BlendByte, BlendKeep);
      if (checked) mixMask(*box, kCheckMask, 2, 2, c.glyph);

      auto& eye = FEyeImages[std::size_t(checked * 3 + s)] = surface(13, 13, clTransparent32);
      // The two colours shade opposite sides of the frame. In the active state they are equal,
      // which gives a plain highlight frame.
      const TColor32 tl = s == gsActive ? clHighlight32 : clBtnShadow32;
      const TColor32 br = s == gsActive ? clHighlight32 : clBtnHighlight32;
      eye->DrawRectangle({0, 0, 13, 13}, 1, tl, br, BlendCopy, BlendByte);
      if (checked) {
        stampMask(*eye, kOpenEye, 2, 3, c.glyph);
      } else {
        stampMask(*eye, kClosedEye, 2, 3, c.glyph);
      }
    }
  }
  for (int linked = 0; linked < 2; ++linked) {
    auto& link = FLinkImages[std::size_t(linked)] = surface(13, 13, clTransparent32);
    link->DrawRectangle({0, 0, 13, 13}, 1, clBtnShadow32, clBtnHighlight32, BlendCopy, BlendByte);
    if (linked) stampMask(*link, kChain, 2, 1, clWindowText32);
  }
  // One image for all states. The 11 x 11 mark exactly fills the inside of the 13 x 13 frame.
  FActiveImage = surface(13, 13, clTransparent32);
  FActiveImage->DrawRectangle({0, 0, 13, 13}, 1, clBtnShadow32, clBtnHighlight32, BlendCopy,
                              BlendByte);
  stampMask(*FActiveImage, kActiveMark, 1, 1, clWindowText32);

  // The clipping mark has its glyph mixed into an opaque button face, and only afterwards does the
  // uncovered part get emptied. Its edges are therefore ready-mixed colours with alpha 255: byte
  // 0x22 moves a pixel 34 / 255, about 13 percent, toward the text colour.
  FClippingImage = surface(9, 9, withAlpha(clBtnFace32, 255));
  for (Integer y = 0; y < 9; ++y) {
    for (Integer x = 0; x < 9; ++x) {
      PColor32 p = FClippingImage->Seek(x, y);
      const Byte m = kClippingMark[y][x];
      if (m == 0) {
        *p = TColor32{};
        continue;
      }
      const Single w = Single(m) / 255.0f;
      p->r = BlendByte(p->r, clWindowText32.r, w);
      p->g = BlendByte(p->g, clWindowText32.g, w);
      p->b = BlendByte(p->b, clWindowText32.b, w);
    }
  }
}

// Works in two modes. With kDtCalcRect it only measures and returns the tab size in rect;
// otherwise it draws. It returns false without a manager or when a step fails, and steps already
// drawn then stay on the surface.
bool TMemoryGraphic::DrawTabImage(const QString& str, TRect& rect, Cardinal dtFormat, bool active) {
  if (AppearanceManager == nullptr) return false;
  QFont font;
  SetUIFont(font, 128);
  if (dtFormat & platform::kDtCalcRect) {
    rect = TRect{0, 0, 1, 1};
    if (!DrawText(str, rect, font, clWindowText32, dtFormat)) return false;
    rect.y1 = 18;
    // Room for the two 9-pixel corners and 3 more. A text 40 wide gives a tab of 61: left-aligned
    // text from 11 ends before 51, and the right corner starts at 61 - 9 = 52.
    rect.x1 += 18 + 3;
    return true;
  }
  if (!CalcDrawRect(rect, rect)) return false;
  // The height is fixed by the 18 rows of the tab images. The left corner and the top line are
  // drawn at fixed coordinates, so only x1 and y0 of rect influence the drawing.
  rect.y1 = rect.y0 + 18;
  const Integer right = rect.x1, bottom = rect.y1, r = right - 9;
  TMemoryGraphic& tab = AppearanceManager->GetTabImage(active ? tsActive : tsDeactive);
  // Each step runs only while the one before it drew something.
  TRect textRect{11, 2, right - 1, bottom};
  // The order matters: the fills reach into the last nine columns and the text may too, so the
  // right corner is copied after both to give the tab its slanted edge.
  const bool drawn = FillRectangle({9, 0, right - 1, 1}, clWindowFrame32, BlendCopy, BlendCopy) &&
                     FillRectangle({9, 1, right - 1, 2}, active ? clBtnHighlight32 : clBtnFace32,
                                   BlendCopy, BlendCopy) &&
                     FillRectangle({9, 2, right - 1, bottom}, clBtnFace32, BlendCopy, BlendCopy) &&
                     DrawText(str, textRect, font, clWindowText32, dtFormat) &&
                     BlendImage(0, 0, 9, 18, tab, 0, 0, BlendCopy, BlendCopy) &&
                     BlendImage(r, 0, 9, 18, tab, 9, 0, BlendCopy, BlendCopy);
  if (!drawn) return false;
  // An active tab stays open at the bottom and runs into the page below it. An inactive one is
  // closed by a frame line with a highlight line under it.
  if (active) return true;
  return FillRectangle({9, bottom - 1, right - 1, bottom}, clBtnHighlight32, BlendCopy,
                       BlendCopy) &&
         FillRectangle({9, bottom - 2, right - 1, bottom - 1}, clWindowFrame32, BlendCopy,
                       BlendCopy);
}

}  // namespace vg::ui
