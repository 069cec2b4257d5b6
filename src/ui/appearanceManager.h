// The theme object: reads the theme colours once and paints, once, every small image the
// custom controls share (track-bar thumbs, tab corners, menu and arrow buttons, grabbers, check
// boxes, eyes, link, active and clipping marks). It also takes the application's message
// handler for its lifetime and hands every message on to the handler it found.
#pragma once

#include <array>
#include <memory>

#include "platform/qt/qtAppFilter.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

enum TTrackPosType {
  tpRound,
  tpBottomInner,
  tpBottomOuter,
  tpBottomOuterSmall,
  tpBottomRangeMin,
  tpBottomRangeMid,
  tpBottomRangeMax,
  tpVertical
};
enum TTabState { tsDeactive, tsActive };
enum TArrowPosType {
  apUp,
  apDown,
  apLeft,
  apRight,
  apUpDown,
  apLeftRight,
  apClose,
  apDeg0,
  apDeg90,
  apDeg180,
  apDeg270,
  apPlus,
  apMinus
};
enum TGlyphState : Byte { gsNone, gsActive, gsDisabled };
enum TGrabberPosType { gpDeg0, gpDeg90, gpDeg180, gpDeg270, gpMinus, gpPlus, gpRound };
enum TGrabberSize { gsSmall, gsMiddle, gsLarge };

class TAppearanceManager {
 public:
  static constexpr int kPosCount = 8, kTabCount = 2, kMenuCount = 3, kArrowCount = 13 * 3,
                       kGrabberCount = 7 * 3 * 3, kCheckCount = 6, kEyeCount = 6, kLinkCount = 2;
  static constexpr int kImageCount = kPosCount + kTabCount + kMenuCount + kArrowCount +
                                     kGrabberCount + kCheckCount + kEyeCount + kLinkCount + 2;

  // Reads the theme colours, paints every image and, when an application exists, takes its
  // message handler.
  TAppearanceManager();
  // Puts the handler it found back and frees the images.
  ~TAppearanceManager();
  TAppearanceManager(const TAppearanceManager&) = delete;
  TAppearanceManager& operator=(const TAppearanceManager&) = delete;

  // The stored images; callers must not resize them.
  TMemoryGraphic& GetPosImage(TTrackPosType index) { return *FPosImages[index]; }
  TMemoryGraphic& GetTabImage(TTabState index) { return *FTabImages[index]; }
  TMemoryGraphic& GetMenuImage(TGlyphState index) { return *FMenuImages[index]; }
  TMemoryGraphic& GetArrowImage(TArrowPosType dir, TGlyphState state) {
    return *FArrowImages[dir * 3 + state];
  }
  TMemoryGraphic& GetGrabberImage(TGrabberPosType dir, TGrabberSize size, TGlyphState state) {
    return *FGrabberImages[dir * 9 + size * 3 + state];
  }
  TMemoryGraphic& GetCheckBoxImage(bool checked, TGlyphState state) {
    return *FCheckBoxImages[int(checked) * 3 + state];
  }
  TMemoryGraphic& GetEyeImage(bool checked, TGlyphState state) {
    return *FEyeImages[int(checked) * 3 + state];
  }
  TMemoryGraphic& GetLinkImage(bool linked) { return *FLinkImages[int(linked)]; }
  TMemoryGraphic& ActiveImage() { return *FActiveImage; }
  TMemoryGraphic& ClippingImage() { return *FClippingImage; }

  // The application's message handler while the manager lives: hands the message on.
  void ApplicationMessage(const platform::qt::AppMessage& msg, bool& handled);

 private:
  using Image = std::unique_ptr<TMemoryGraphic>;
  void buildPosImages();
  void buildTabImages();
  void buildButtonImages();
  void buildGrabberImages();
  void buildMarkImages();

  platform::qt::MessageHandler FOldMessage;
  bool m_hooked = false;
  std::array<Image, kPosCount> FPosImages;
  std::array<Image, kTabCount> FTabImages;
  std::array<Image, kMenuCount> FMenuImages;
  std::array<Image, kArrowCount> FArrowImages;
  std::array<Image, kGrabberCount> FGrabberImages;
  std::array<Image, kCheckCount> FCheckBoxImages;
  std::array<Image, kEyeCount> FEyeImages;
  std::array<Image, kLinkCount> FLinkImages;
  Image FActiveImage;
  Image FClippingImage;
};

// The one manager, created at start-up once the application exists; nullptr before.
extern TAppearanceManager* AppearanceManager;
void CreateAppearanceManager();
void FreeAppearanceManager();

}  // namespace vg::ui
