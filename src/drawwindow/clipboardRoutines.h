// The clipboard routines of copy and paste: the six private formats registered once by name,
// the layer record, text, clip box and bitmaps placed and read through the clipboard wrappers
// (one set of contents per copy; the bitmaps also as a picture other programs read), and text.
// Every routine answers false (or nothing) when its format is missing or its bytes are bad.
#pragma once

#include <memory>
#include <string>

#include "core/types.h"
#include "layers/layerHeader.h"

namespace vg {

class CLayerData;
class TFontList;
class TMTC;

// The registered formats' numbers (registered on first use).
struct SClipboardFormats {
  Cardinal layerAttr, textLayerData, maskAttr, maskData, clipBox, optAttr, dibV5, dib;
};
const SClipboardFormats& clipboardFormats();

bool hasClipboardImage();
bool hasClipboardText();
// The header of the bitmap on the clipboard (absolute sides); false without one of ours.
bool getClipboardDibSize(Integer& AWidth, Integer& AHeight, Integer& ABitCount);
// The clipboard's bitmap as a 32-bit image: this program's bitmap bytes, else the picture
// another program offers. A picture whose every alpha is 0 arrives opaque unless this program
// placed it.
std::unique_ptr<TMTC> getClipboardImage();
// Empty the clipboard, then place the box of the image as a plain bitmap (composited onto
// white) and as a picture.
bool putClipboardDIB24(const TMTC& AImage, const sBox& ABox);
bool putClipboardDIB32(const TMTC& AImage, const sBox& ABox);
// Place the box of the image (alpha kept) beside what is on the clipboard, and as a picture.
bool putClipboardDIBV5(const TMTC& AImage, const sBox& ABox);

bool hasClipboardLayerAttr();
bool putClipboardLayerAttr(const CLayerData& ALayer);
bool announceClipboardLayerAttr();
bool getClipboardLayerAttr(SZlyHeader& AHeader, std::string& ATitle);

bool putClipboardTextLayerData(const CLayerData& ALayer);
bool getClipboardTextLayerData(SBlkTextData& AHeader, TFontList& AList);

bool putClipboardClipBox(const sBox& ABox);
bool announceClipboardClipBox();
bool getClipboardClipBox(sBox& ABox);

// Clears the clipboard and puts the text.
bool setClipboardText(const std::u16string& AText);
// Empty when there is no text.
std::u16string getClipboardText();

}  // namespace vg
