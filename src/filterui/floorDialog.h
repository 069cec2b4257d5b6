// The floor dialog: camera place, heading, tilt and screen distance, the room's height, fog
// (colour or transparent, distance, opacity, infinite distance), keeping the layer under the
// drawing, and the ceiling and floor textures from the layer or an image file. It opens with
// its designed values every time; OK keeps the values the repeat command uses.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/TrueCnvs.h"
#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"

namespace vg::ui {
class TPickerColorCell;
}

namespace vg::filterui {

// The texture file chooser: a path chosen (true) or cancelled. The default runs the open
// dialog for general images in the profile's load folder and keeps the folder; tests put their
// own in its place. Answers the previous one (nil: the default).
using FloorTextureBrowse = std::function<bool(std::string& APath)>;
FloorTextureBrowse setFloorTextureBrowse(FloorTextureBrowse ABrowse);

class TFormFloor4 : public TFormFilterPreview {
 public:
  explicit TFormFloor4(QWidget* parent = nullptr);
  ~TFormFloor4() override;

  void* GetCurParam() override { return &FCurParam; }
  void* GetPreParam() override { return &FPreParam; }
  Integer GetParamSize() const override { return kFltLenFloor; }
  void SetPreParam(const void* ARecord) override;
  bool IsParamChanged() override { return true; }
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;

  // Texture AIndex from the rectangle (left, top, width, height) of the image.
  void SetTexture(Integer AIndex, const TMTC* AImage, const sBox& ARect, Integer ADpi,
                  const std::u16string& APath);
  // A texture from a file the user chooses; false when cancelled or unreadable (warned).
  bool LoadTextureFile(Integer AIndex);
  // The texture from the layer as the flow image sees it at its view position.
  bool ResetTexture(Integer AIndex);
  void StoreLastUsed() const;

  SFltFloor FCurParam;
  SFltFloor FPreParam;
  bool FRoofTex = false;
  bool FFloorTex = false;
  ui::TPickerColorCell* FCell;
  std::unique_ptr<TFilterNumRow> RowX, RowY, RowZ, RowH, RowP, RowS, RowE, RowD, RowO;
  QCheckBox* ChkL;
  QRadioButton* RadC;
  QRadioButton* RadT;
  QCheckBox* ChkI;
  QCheckBox* ChkR;
  QCheckBox* ChkF;
  QPushButton* Btn1;
  QPushButton* Btn2;
  QPushButton* Btn3;
  QPushButton* Btn4;

 private:
  // The four texture images of the two records: current ceiling and floor, previewed ones.
  std::array<std::unique_ptr<TMTC>, 4> FTextures;
};

// The dialog over the window; on OK the record (ALen 103, an SFltFloor whose texture images the
// caller owns) receives the values and both textures.
bool showFloor4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);

}  // namespace vg::filterui
