// The kinds of open and save dialog the program shows, and what each lists: its filter text,
// its default extension, the extensions a stored path of the kind may keep, and while saving
// the extension that follows the chosen filter. The dialogs themselves live in the user
// interface; these tables are all they know of a kind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace vg {

// The dialogs' kinds; R kinds open a file, W kinds save one.
enum TOpenFilterType : Byte {
  ofAllImagesR,
  ofGeneralImagesR,
  ofEventsR,
  ofPenMethodsR,
  ofPenShapesR,
  ofColorPalettesR,
  ofGradientsR,
  ofScreenTonesR,
  ofShortCutR,
  ofAllImagesW,
  ofGeneralImagesW,
  ofEventsW,
  ofPenMethodsW,
  ofPenShapesW,
  ofColorPalettesW,
  ofGradientsW,
  ofScreenTonesW,
  ofShortCutW,
  ofDefaultPaletteR,
  ofLayerImagesW,
  ofCursorR,
};
inline constexpr int kOpenFilterTypeCount = 21;

// The dialog a kind is shown in: with the preview panel or plain, to open or to save.
enum class eFileDialogClass : Byte { PreviewOpen, PreviewSave, PlainOpen, PlainSave };

// The material pane's open dialog lists its own filter: every picture it reads, then BMP,
// JPEG, PNG and PSD alone.
inline constexpr std::string_view kMaterialOpenFilter =
    "すべての画像|*.bmp;*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi;*.png;*.psd|BMP|*.bmp|"
    "JPEG|*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi|PNG|*.png|PSD|*.psd";

// The program's name as the filter texts show it.
inline constexpr std::string_view kFilterProgramName = "Verdigrain";

// False for values outside the kinds.
bool isOpenFilterType(Integer kind);
// The kinds that save (9 to 17 and 19).
bool isSaveFilterType(TOpenFilterType kind);
eFileDialogClass fileDialogClass(TOpenFilterType kind);

// ext with its dot, compared in lower case; false for values outside the kinds.
bool checkFileExt(std::string_view ext, TOpenFilterType kind);
// The filter entries joined with "|", each a description and its ";"-joined patterns separated
// by "|"; empty for values outside the kinds.
std::string getFilterString(TOpenFilterType kind);
// The default extension without its dot.
std::string getFilterDefaultExt(TOpenFilterType kind);
// The extension (with its dot) a save kind gives a name while the filter of the 1-based index
// is chosen; empty for an index past the kind's filters and for open kinds.
std::string getFilterExt(TOpenFilterType kind, Integer filterIndex);

// One entry of a filter string as a file dialog lists it.
struct SFileFilterEntry {
  std::string description;            // without a bracketed pattern list of its own
  std::vector<std::string> patterns;  // "*.kxi", ...; "*" for every file
};
std::vector<SFileFilterEntry> splitFilterString(std::string_view filter);
// "description (patterns)" with the patterns space-separated, as a dialog's name filter.
std::string nameFilterText(const SFileFilterEntry& entry);

// name with its extension (the text from the last dot after the last separator) replaced by
// ext (with its dot; empty removes the extension).
std::string replaceFileExt(std::string_view name, std::string_view ext);

}  // namespace vg
