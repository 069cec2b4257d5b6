/*
 * Builds, at compile time, the constant tables that tie a stored name to a profile field, a
 * default and a loading rule. Small helpers make the rows, and FLD or VIEW supplies the function
 * that turns a profile and a repeat index into the field's address. Rows are grouped into blocks,
 * which say how often and under what names they repeat, and blocks into sections; the accessors at
 * the end hand out views of these arrays. No store is touched here and no state changes. The
 * address is an untyped pointer, so the compiler cannot check that a row's kind fits its field:
 * whoever adds a row must.
 */
#include "profile/profileTable.h"

namespace vg {
namespace {

// The address of one profile field; i is the block's repeat index.
#define FLD(expr) (+[](CAppProfile& p, [[maybe_unused]] int i) -> void* { return &p.expr; })

// The default travels as a double, which holds any 32-bit integer exactly, so -1 or 0x00020003
// comes back unchanged. Members left out keep their initialisers: literal default, no rule, both
// read and written.
constexpr ProfileRow Int(const char* n, FieldRef f, double def) {
  return {n, ValueKind::Int, f, def};
}
// Giving bounds selects the Clamp rule. DefaultFrom::Literal has to be spelled out because the
// members are filled by position. With 0 and 100, as for jpegQuality, a stored 130 loads as 100
// and a stored -5 as 0.
constexpr ProfileRow Int(const char* n, FieldRef f, double def, Integer lo, Integer hi) {
  return {n, ValueKind::Int, f, def, DefaultFrom::Literal, LoadRule::Clamp, lo, hi};
}
// Marks an unsigned field. The difference shows in GridColor, whose default 0x80000000 is
// 2147483648, one more than a signed 32-bit integer can hold.
constexpr ProfileRow Card(const char* n, FieldRef f, double def) {
  return {n, ValueKind::Card, f, def};
}
// The bounds are signed Integers although the field is unsigned, so an upper bound above
// 2147483647 cannot be given here.
constexpr ProfileRow Card(const char* n, FieldRef f, double def, Integer lo, Integer hi) {
  return {n, ValueKind::Card, f, def, DefaultFrom::Literal, LoadRule::Clamp, lo, hi};
}
// All kinds share the numeric def, so the flag becomes 1.0 or 0.0. Putting the bool parameter
// straight into the braces would be a narrowing conversion to double, which does not compile.
constexpr ProfileRow Bool(const char* n, FieldRef f, bool def) {
  return {n, ValueKind::Bool, f, def ? 1.0 : 0.0};
}
// The default is a double while the fields are Single, so it is narrowed on the way; the defaults
// used below (0, 1, 480 and 640) survive that exactly.
constexpr ProfileRow Float(const char* n, FieldRef f, double def) {
  return {n, ValueKind::Float, f, def};
}
// A text cannot sit in the numeric def, so the 0 is only a filler and the default is chosen by the
// last argument alone.
constexpr ProfileRow Str(const char* n, FieldRef f, DefaultFrom from = DefaultFrom::Literal) {
  return {n, ValueKind::Str, f, 0, from};
}
// Changes a copy and returns it, so it can wrap a row inside a constexpr table. It replaces the
// rule: around a row made with bounds it would drop Clamp and leave lo and hi behind, so the rows
// below wrap the forms without bounds.
constexpr ProfileRow ruled(ProfileRow r, LoadRule rule) {
  r.rule = rule;
  return r;
}
// Takes the default from the environment instead of the number; the 0 written for lastCP and
// lastLCID therefore does not count.
constexpr ProfileRow from(ProfileRow r, DefaultFrom source) {
  r.from = source;
  return r;
}
// May be nested with ruled and from in any order, because each of the three sets a different
// member of the row.
constexpr ProfileRow access(ProfileRow r, Access a) {
  r.access = a;
  return r;
}

constexpr bool kTrue = true, kFalse = false;

// clang-format off
constexpr ProfileRow kFileIO[] = {
    access(Str("appPath", FLD(appPath)), Access::WriteOnly),
    Str("loadPath", FLD(loadPath), DefaultFrom::DocumentPath),
    Str("savePath", FLD(savePath), DefaultFrom::DocumentPath),
    Str("eventPath", FLD(eventPath), DefaultFrom::DocumentPath),
    Str("palPath", FLD(palPath), DefaultFrom::PresetPath),
    Str("palFile", FLD(palFile)),
    Str("tonePath", FLD(tonePath), DefaultFrom::PresetPath),
    Str("toneFile", FLD(toneFile)),
    Str("gradPath2", FLD(gradPath), DefaultFrom::PresetPath),
    Str("gradFile2", FLD(gradFile)),
    Str("penPath", FLD(penPath), DefaultFrom::PresetPath),
    Str("nibFile", FLD(nibFile)),
    Str("brushFile", FLD(brushFile)),
    Card("FileIODir", FLD(FileIODir), 1),
    Int("pictLoadExtIdx", FLD(pictLoadExtIdx), 1),
    Int("eventLoadExtIdx", FLD(eventLoadExtIdx), 1),
    Bool("silentFileIO", FLD(silentFileIO), kTrue),
    Bool("useDateFilename", FLD(UseDateFileName), kFalse),
    Bool("jpegUseProgressive", FLD(jpegUseProgressive), kFalse),
    Bool("jpegUseSmooth", FLD(jpegUseSmooth), kFalse),
    Int("jpegValSmooth", FLD(jpegValSmooth), 0, 0, 100),
    Int("jpegQType", FLD(jpegQType), 1, 0, 4),
    Int("jpegQuality", FLD(jpegQuality), 90, 0, 100),
    Int("jpegQVHigh", FLD(jpegQVHigh), 100, 0, 100),
    Int("jpegQHigh", FLD(jpegQHigh), 90, 0, 100),
    Int("jpegQStd", FLD(jpegQStd), 75, 0, 100),
    Int("jpegQLow", FLD(jpegQLow), 50, 0, 100),
    Bool("pngTransparent", FLD(pngTransparent), kTrue),
    access(Int("psdSaveFlags", FLD(psdSaveFlags), 0), Access::ReadOnly),
    access(Int("psdSaveVer", FLD(psdSaveVer), 6), Access::WriteOnly),
};

// The names are what the user's store already holds and often differ from the fields, as
// ShortcutMode and UseOldShortCut do; renaming one makes its stored value unfindable and the
// default returns. lastCP and lastLCID keep the values of the previous save while the program
// runs, since saving writes the current environment and not the field. AutoSizeAdjust keeps three
// bits only: a stored 12 (8 + 4) loads as 4.
constexpr ProfileRow kConfig[] = {
    Int("appVerID", FLD(appVerID), 0),
    access(from(Int("lastCP", FLD(lastCP), 0), DefaultFrom::CurCP), Access::WriteCurrent),
    access(from(Int("lastLCID", FLD(lastLCID), 0), DefaultFrom::LocaleID), Access::WriteCurrent),
    Int("gridW", FLD(gridSize.x), 32, 2, 500),
    Int("gridH", FLD(gridSize.y), 32, 2, 500),
    Int("undoMax", FLD(undoMax), 100, 1, 200),
    Int("fillLimit", FLD(fillLimit), 60),
    Int("fillTarget", FLD(fillTarget), 0, 0, 1),
    Int("wandLimit", FLD(wandLimit), 60, 0, 255),
    Int("wandTarget", FLD(wandTarget), 0, 0, 1),
    Bool("fillAntiAlias", FLD(fillAntiAlias), kTrue),
    Bool("wandAntiAlias", FLD(wandAntiAlias), kTrue),
    Int("gradType", FLD(gradType), 0, 0, 3),
    Int("gradMap", FLD(gradMap), 0, 0, 2),
    Int("gradRep", FLD(gradRep), 0, 0, 2),
    Int("gradRepCnt", FLD(gradRepCnt), 1),
    Bool("ignoreTablet", FLD(ignoreTablet), kFalse),
    Int("eventWait", FLD(eventWait), 0, 0, 32),
    Int("tabletType", FLD(tabletType), 0, 0, 1),
    Bool("tabletTypeAuto", FLD(tabletTypeAuto), kTrue),
    Bool("useRBtnColPicker", FLD(UseRBtnPicker), kTrue),
    Bool("useAutoScroll", FLD(useAutoScroll), kTrue),
    Bool("rgbPalBarFixed", FLD(rgbPalBarFixed), kTrue),
    Bool("alwaysRgbPal", FLD(alwaysRgbPal), kFalse),
    Bool("useZoomAntialias", FLD(useZoomAntialias), kTrue),
    Bool("useFilePreview", FLD(useFilePreview), kTrue),
    Bool("showScrollBar", FLD(showScrollBar), kTrue),
    Bool("titleFullpath", FLD(titleFullpath), kFalse),
    Int("mouseMBtnFunc", FLD(mouseMBtnFunc), 0, 0, 10),
    Float("opaquePaint", FLD(opaquePaint), 1.0),
    Float("opaqueAreaFill", FLD(opaqueAreaFill), 1.0),
    Float("opaqueSeedFill", FLD(opaqueSeedFill), 1.0),
    Float("opaqueGradate", FLD(opaqueGradate), 1.0),
    Float("opaqueDraw", FLD(opaqueDraw), 1.0),
    Float("opaqueLine", FLD(opaqueLine), 1.0),
    Float("opaqueFont", FLD(opaqueFont), 1.0),
    Bool("DrawToolMode", FLD(DrawToolMode), kTrue),
    Bool("AutoFreeHand", FLD(AutoFreeHand), kFalse),
    Bool("ShortcutMode", FLD(UseOldShortCut), kFalse),
    Bool("UseLastFile", FLD(UseLastFile), kTrue),
    Int("PresetSaveAsQuit", FLD(PresetSaveAsQuit), 1, 0, 2),
    Card("GridColor", FLD(GridColor), 0x80000000u),
    Bool("DrawToolAutoSave", FLD(DrawToolAutoSave), kTrue),
    Int("DrawToolCursor", FLD(DrawToolCursor), 1, 0, 1),
    Int("OtherToolCursor", FLD(OtherToolCursor), 0, 0, 1),
    Str("CursorFile", FLD(CursorFile)),
    Bool("BrushGhost", FLD(BrushGhost), kTrue),
    Bool("ShowGhostCenter", FLD(ShowGhostCenter), kTrue),
    Bool("UseGrabCtrl", FLD(UseGrabCtrl), kTrue),
    Bool("CellExchange", FLD(CellExchange), kFalse),
    ruled(Card("AutoSizeAdjust", FLD(EnbAutoSize), 0), LoadRule::AutoSizeBits),
    Bool("PlayAntiOff", FLD(PlayAntiOff), kFalse),
    ruled(Int("RotateStepAngle", FLD(RotateStepAngle), 10), LoadRule::Always10),
    Bool("ForceDispParam", FLD(ForceDispParam), kFalse),
    Bool("WheelZoomReverse", FLD(WheelZoomReverse), kFalse),
    Bool("UseToolShift", FLD(UseToolShift), kTrue),
    Card("ToolShiftStartTime", FLD(ToolShiftStartTime), 250, 0, 10000),
    Card("AnchorPos", FLD(TransformAnchorPos), 0),
    Bool("RotZoomDblClk", FLD(RotZoomDblClk), kTrue),
    Bool("RotGrabDblClk", FLD(RotGrabDblClk), kTrue),
    Bool("ToolFindNext", FLD(ToolFindNext), kTrue),
    Bool("UseVertSlider", FLD(UseVertSlider), kTrue),
    ruled(Card("ToolSubMode", FLD(ToolSubMode), 0), LoadRule::ToolSubMode),
    Bool("FillCenter", FLD(fillCenter), kFalse),
    Bool("FillAspect", FLD(fillAspectRock), kFalse),
    Bool("FillFigureAntiAlias", FLD(fillFigureAntiAlias), kTrue),
    Bool("SelectCenter", FLD(selectCenter), kFalse),
    Bool("SelectAspect", FLD(selectAspectRock), kFalse),
    Bool("SelectAntiAlias", FLD(selectAntiAlias), kTrue),
    Bool("LayerMoveClickSelect", FLD(layerMoveClickSelect), kFalse),
    Bool("LayerMoveCtrl", FLD(layerMoveWithCtrlKey), kFalse),
    Card("LayerMoveDistance", FLD(layerMoveDistance), 0),
    Card("CheckLatestVersionStatus", FLD(LatestInfoStatus), 0),
    Card("LatestMajorVersion", FLD(LatestMajorVersion), 6),
    Card("LatestMinorVersion", FLD(LatestMinorVersion), 0),
    Card("LatestBuildVersion", FLD(LatestBuildVersion), 0),
    Card("LastCheckYear", FLD(LastCheckYear), 2014),
    Card("LastCheckMonth", FLD(LastCheckMonth), 7),
    Card("LastCheckDay", FLD(LastCheckDay), 1),
    Bool("ColorPickupWhileDragging", FLD(colorPickupWhileDragging), kTrue),
    Bool("actualPixelsWithHandDoubleClick", FLD(actualPixelsWithHandDoubleClick), kTrue),
    Bool("ExportSerialImages", FLD(ExportSerialImages), kTrue),
    Bool("ExportGIFAnimation", FLD(ExportGIFAnimation), kTrue),
    Int("ExportGIFWidth", FLD(ExportGIFWidth), 640),
    Int("ExportGIFHeight", FLD(ExportGIFHeight), 640),
    Str("ExportPath", FLD(ExportPath)),
    Int("AnimationLength", FLD(AnimationLength), 15),
    Int("AnimationFPS", FLD(AnimationFPS), 8),
    Bool("AnimationLoop", FLD(AnimationLoop), kFalse),
    Bool("ShowDialogOnOpenEvent", FLD(ShowDialogOnOpenEvent), kTrue),
    Bool("UseGesture", FLD(UseGesture), kTrue),
};

// A colour is handled as one integer laid over its four bytes. 0x00FFFFFF fills the three low
// bytes with 255 and the high one with 0, which on a little-endian machine equals the 255, 255,
// 255, 0 that colorBG starts with.
constexpr ProfileRow kColor[] = {
    Int("fgCol", FLD(colorFG), 0),
    Int("bgCol", FLD(colorBG), 0x00FFFFFF),
};

// These names carry no number, which keeps them apart from unit0, dpi0 and the like of the indexed
// rows in the same section.
constexpr ProfileRow kPaperCustom[] = {
    Int("unit", FLD(paperCustomSizeTbl.unitType), 0),
    Int("dpi", FLD(paperCustomSizeTbl.dpi), 72),
    Float("w", FLD(paperCustomSizeTbl.w), 640.0),
    Float("h", FLD(paperCustomSizeTbl.h), 480.0),
    Bool("transparent", FLD(paperCustomSizeTbl.transparent), kTrue),
};

// The index formats the name and also picks the array element: for i = 2, w%d becomes w2 and fills
// paperSizeTbl[2].w.
constexpr ProfileRow kPaperSizes[] = {
    Int("unit%d", FLD(paperSizeTbl[i].unitType), 0),
    Int("dpi%d", FLD(paperSizeTbl[i].dpi), 72),
    Float("w%d", FLD(paperSizeTbl[i].w), 640.0),
    Float("h%d", FLD(paperSizeTbl[i].h), 480.0),
    Bool("transparent%d", FLD(paperSizeTbl[i].transparent), kTrue),
};

// Here the number comes first. That keeps 0dpi of the presets distinct from dpi0 of the table
// above, as both are stored in the paper section.
constexpr ProfileRow kPresetPaperSizes[] = {
    Int("%dorientation", FLD(FPresetPaperSizeInfo[i].orientation), 1),
    Int("%ddpi", FLD(FPresetPaperSizeInfo[i].dpi), 350),
    Bool("%dtransparent", FLD(FPresetPaperSizeInfo[i].transparent), kTrue),
};

// The default -1 is negative, so the two screen rules let it through instead of raising it to 200.
// On a screen 1920 wide, a stored mainWinW of 2500 loads as 1920 and one of 50 as 200.
constexpr ProfileRow kWindowHead[] = {
    Int("mainWinX", FLD(mainWinPos.x), -1),
    Int("mainWinY", FLD(mainWinPos.y), -1),
    ruled(Int("mainWinW", FLD(mainWinSize.x), -1), LoadRule::ScreenWidth),
    ruled(Int("mainWinH", FLD(mainWinSize.y), -1), LoadRule::ScreenHeight),
    Bool("mainWinMax", FLD(mainWinMax), kTrue),
    Bool("childWinMax", FLD(childWinMax), kFalse),
    Int("lastWinX", FLD(FLastWindowPos.x), -1),
    Int("lastWinY", FLD(FLastWindowPos.y), -1),
    Int("lastWinW", FLD(FLastWindowWidth), -1),
    Int("lastWinH", FLD(FLastWindowHeight), -1),
    Int("fontDlgX", FLD(fontDlgPos.x), -1),
    Int("fontDlgY", FLD(fontDlgPos.y), -1),
    Int("fontDlgW", FLD(fontDlgSize.x), -1),
    Int("fontDlgH", FLD(fontDlgSize.y), -1),
};

// Stands apart from the row arrays because the count has to be known before the form records. The
// clamp keeps it within the FloatForms array: a stored 40 loads as 16, giving the indices 0 to 15.
constexpr ProfileRow kFloatFormCount =
    Int("FloatFormCount", FLD(FloatFormCount), 0, 0, kMaxFloatForms);

// The row functions do not check the index, so a caller must keep it below kMaxFloatForms. Form 2
// has names such as FloatForm2PaneCount and FloatForm2X.
constexpr ProfileRow kFloatForm[] = {
    Int("FloatForm%dPaneCount", FLD(FloatForms[i].PaneCount), 0),
    Bool("FloatForm%dVisible", FLD(FloatForms[i].Visible), kTrue),
    Int("FloatForm%dX", FLD(FloatForms[i].X), 0),
    Int("FloatForm%dY", FLD(FloatForms[i].Y), 0),
    Int("FloatForm%dWidth", FLD(FloatForms[i].Width), 0),
    Int("FloatForm%dHeight", FLD(FloatForms[i].Height), 0),
};

// Panes lie in one flat array and name their form through Parent, stored as ParentForm, so the
// index here counts panes and not forms. It must stay below kMaxFloatPanes.
constexpr ProfileRow kFloatPane[] = {
    Int("FloatPane%dParentForm", FLD(FloatPanes[i].Parent), -1),
    Int("FloatPane%dPaneIndex", FLD(FloatPanes[i].Index), -1),
    Int("FloatPane%dViewCount", FLD(FloatPanes[i].ViewCount), 0),
    Int("FloatPane%dActiveView", FLD(FloatPanes[i].ActiveIndex), -1),
    Bool("FloatPane%dCollapse", FLD(FloatPanes[i].Collapse), kFalse),
};

// Uses the same record type as the floating forms, but PaneCount has no row, so loading leaves
// that member as it was.
constexpr ProfileRow kToolForm[] = {
    Bool("ToolFormVisible", FLD(ToolFormParam.Visible), kTrue),
    Int("ToolFormX", FLD(ToolFormParam.X), -1),
    Int("ToolFormY", FLD(ToolFormParam.Y), -1),
    Int("ToolFormWidth", FLD(ToolFormParam.Width), -1),
    Int("ToolFormHeight", FLD(ToolFormParam.Height), -1),
};

// Each text is the beginning of stored names, so its spelling must stay, InfomationView included;
// a changed prefix would send that view back to its defaults. A new view needs an entry at the
// same position in kViewFields.
constexpr const char* kViewPrefixes[] = {
    "OptionView", "NavigatorView", "LoupeView", "KX5OptionView", "InfomationView", "ColorView",
    "SwatchView", "BrushListView", "PenNibListView", "LayerView", "MaskView", "RulerView",
    "EventView", "MaterialView",
};
// Members of CAppProfile in the order of kViewPrefixes; position is the only link between the two
// arrays. Swapping two entries here would load one view's placement into another.
constexpr TDockFloatViewParam CAppProfile::*kViewFields[] = {
    &CAppProfile::OptionViewParam, &CAppProfile::NavigatorViewParam,
    &CAppProfile::LoupeViewParam, &CAppProfile::KX5OptionViewParam,
    &CAppProfile::InformationViewParam, &CAppProfile::ColorViewParam,
    &CAppProfile::SwatchViewParam, &CAppProfile::BrushListViewParam,
    &CAppProfile::PenNibListViewParam, &CAppProfile::LayerViewParam,
    &CAppProfile::MaskViewParam, &CAppProfile::RulerViewParam,
    &CAppProfile::EventViewParam, &CAppProfile::MaterialViewParam,
};
// Catches a view added to one array only, which could otherwise index past the end of kViewFields.
// It compares the lengths, not the order.
static_assert(std::size(kViewPrefixes) == std::size(kViewFields));

// Picks the view by index, then a member inside it. The inner parentheses are needed because a
// plain dot binds tighter than the member-pointer operator. With i = 3 and Width the result is the
// address of KX5OptionViewParam.Width.
#define VIEW(member) (+[](CAppProfile& p, int i) -> void* { return &(p.*kViewFields[i]).member; })

// One set of six rows serves all 14 views, making 84 stored values; prefix and name are simply
// joined, as in NavigatorViewWidth. The names hold no %d because the index selects the prefix.
constexpr ProfileRow kDockedView[] = {
    Int("ParentForm", VIEW(ParentForm), -1),
    Int("ParentPane", VIEW(ParentPane), -1),
    Int("ViewIndex", VIEW(ViewIndex), -1),
    Bool("Visible", VIEW(Visible), kTrue),
    Int("Width", VIEW(Width), -1),
    Int("Height", VIEW(Height), -1),
};

// NavigatorContains is a pair of 16-bit halves read as one integer, so its default -1 sets all 32
// bits and both cx and cy become -1. The rows for the Last fields are stored without that word:
// MaterialPath fills LastMaterialPath.
constexpr ProfileRow kWindowTail[] = {
    Int("NavigatorContains", FLD(NavigatorContains), -1),
    Bool("PreviewCounterRotate", FLD(PreviewCounterRotate), kFalse),
    Bool("OptionListDblClick", FLD(OptionListDblClick), kFalse),
    Int("ColorSampler", FLD(ColorSampler), 0x00020003),
    Int("SwathListType", FLD(SwathListType), -1),
    Int("BrushListType", FLD(BrushListType), -1),
    Int("EventCapacity", FLD(EventCapacity), -1),
    Int("LayerListType", FLD(LayerListType), -1),
    Int("MaskListType", FLD(MaskListType), -1),
    Int("PenNibListType", FLD(PenNibListType), 1),
    Int("RulerListType", FLD(RulerListType), 1),
    Int("LoupeMagnification", FLD(LoupeMagnification), 2),
    Bool("LoupeCenter", FLD(LoupeCenter), kTrue),
    Int("LoupeStroking", FLD(LoupeStroking), 1),
    Int("PopBrushListWidth", FLD(PopBrushListSize.cx), -1),
    Int("PopBrushListHeight", FLD(PopBrushListSize.cy), -1),
    Int("PopPenNibListWidth", FLD(PopPenNibListSize.cx), -1),
    Int("PopPenNibListHeight", FLD(PopPenNibListSize.cy), -1),
    Int("PopGradListWidth", FLD(PopGradListSize.cx), -1),
    Int("PopGradListHeight", FLD(PopGradListSize.cy), -1),
    Int("PopToneListWidth", FLD(PopToneListSize.cx), -1),
    Int("PopToneListHeight", FLD(PopToneListSize.cy), -1),
    Int("PopBrushListType", FLD(PopBrushListType), -1),
    Int("PopPenNibListType", FLD(PopPenNibListType), -1),
    Int("PopGradListType", FLD(PopGradListType), -1),
    Int("PopToneListType", FLD(PopToneListType), -1),
    Int("PopGradPrevType", FLD(PopGradPrevType), -1),
    Int("PopTonePrevType", FLD(PopTonePrevType), -1),
    Int("EdtBrushListType", FLD(EdtBrushListType), -1),
    Int("EdtPenNibListType", FLD(EdtPenNibListType), -1),
    Int("EdtGradListType", FLD(EdtGradListType), -1),
    Int("EdtToneListType", FLD(EdtToneListType), -1),
    Bool("ShowAllBrushes", FLD(ShowAllBrushes), kFalse),
    Int("GrabberSize", FLD(GrabberSize), 1, 0, 2),
    Bool("OptBrushCollapsed", FLD(OptBrushCollapsed), kFalse),
    Bool("OptStrokeMethodCollapsed", FLD(OptStrokeMethodCollapsed), kFalse),
    Bool("OptStrokeCollapsed", FLD(OptStrokeCollapsed), kFalse),
    Bool("OptGammaCollapsed", FLD(OptGammaCollapsed), kTrue),
    Bool("OptDistributeCollapsed", FLD(OptDistributeCollapsed), kTrue),
    Bool("UseOldOptionView", FLD(UseOldOptionView), kFalse),
    Str("MaterialPath", FLD(LastMaterialPath)),
    Int("MaterialScale", FLD(LastMaterialScale), 0),
    Float("MaterialRotate", FLD(LastMaterialRotate), 0.0),
    Int("MaterialCenterX", FLD(LastMaterialCenterX), 0),
    Int("MaterialCenterY", FLD(LastMaterialCenterY), 0),
    Bool("MaterialFlipHorizontal", FLD(LastMaterialFlipHorizontal), kFalse),
    Bool("ToolBarView", FLD(ToolBarView), kTrue),
    Int("ToolBarLeft", FLD(ToolBarLeft), 11),
    // Bounded by the workspace list once that is read (the end of the section).
    Int("ActiveWorkspace", FLD(ActiveWorkspaceIndex), -1),
    Int("NewDlgActiveIndex", FLD(NewDlgActiveIndex), -1),
};

// Short names such as face or bold are enough, since a name has to be unique only within its
// section.
constexpr ProfileRow kFont[] = {
    Str("face", FLD(fontFace)),
    Int("point", FLD(fontPoint), 12),
    Int("charset", FLD(fontCharset), -1),
    Int("spacing", FLD(fontSpacing), 0),
    Int("leading", FLD(fontLeading), 0),
    Bool("italic", FLD(fontItalic), kFalse),
    Bool("bold", FLD(fontBold), kFalse),
    Bool("vertical", FLD(fontVertical), kFalse),
    Bool("underline", FLD(fontUnderline), kFalse),
    Bool("strikeout", FLD(fontStrikeOut), kFalse),
    Bool("useFont", FLD(fontUseFont), kTrue),
    Bool("usePreview", FLD(fontPreview), kTrue),
};

// A block refers to its rows through a span and does not own them, so the row arrays must live as
// long as the program, as these namespace-scope constants do. The repeat count stays at its
// initial 1.
constexpr ProfileBlock kFileIOBlocks[] = {{BlockKind::Plain, kFileIO}};
constexpr ProfileBlock kConfigBlocks[] = {{BlockKind::Plain, kConfig}};
constexpr ProfileBlock kColorBlocks[] = {{BlockKind::Plain, kColor}};
// The repeat counts are the constants that size the profile's arrays, so the index cannot run past
// them. In all the section holds 5 + 6 * 5 + 38 * 3 = 149 values.
constexpr ProfileBlock kPaperBlocks[] = {
    {BlockKind::Plain, kPaperCustom},
    {BlockKind::Indexed, kPaperSizes, kPaperSizeCount},
    {BlockKind::Indexed, kPresetPaperSizes, kPresetPaperSizeCount},
};
// The FloatForms block has no rows of its own, because how many records there are depends on
// stored counts; its rows come from the three float accessors below. The repeat of the docked
// views follows the prefix array, so adding a view needs no change here.
constexpr ProfileBlock kWindowBlocks[] = {
    {BlockKind::Plain, kWindowHead},
    {BlockKind::FloatForms, {}},
    {BlockKind::Plain, kToolForm},
    {BlockKind::Prefixed, kDockedView, int(std::size(kViewPrefixes))},
    {BlockKind::Plain, kWindowTail},
};
constexpr ProfileBlock kFontBlocks[] = {{BlockKind::Plain, kFont}};

// The name is the group in the user's store, so renaming a section would cut off everything saved
// under it. Some defaults in fileIO and config come from the environment, which therefore has to
// be detected before these sections are loaded.
constexpr ProfileSection kSections[] = {
    {"fileIO", kFileIOBlocks}, {"config", kConfigBlocks}, {"color", kColorBlocks},
    {"paper", kPaperBlocks},   {"window", kWindowBlocks}, {"font", kFontBlocks},
};
// clang-format on

}  // namespace

// The span points into a constant array that exists for the whole run, so callers may keep it.
std::span<const ProfileSection> profileSections() { return kSections; }
// This row is not reachable through profileSections(), so code that must visit every stored value
// has to ask for it separately, and likewise for the form and pane rows.
const ProfileRow& floatFormCountRow() { return kFloatFormCount; }
// The rows describe a single form; the caller repeats them, passing the form's index both to the
// name pattern and to the field function.
std::span<const ProfileRow> floatFormRows() { return kFloatForm; }
// Works like floatFormRows(), with the pane's index in place of the form's.
std::span<const ProfileRow> floatPaneRows() { return kFloatPane; }
// Needed to form the names of a Prefixed block, whose rows carry only the second half. The index
// used here must also be the one passed to the row's field function, or name and field would
// belong to different views.
std::span<const char* const> dockedViewPrefixes() { return kViewPrefixes; }

}  // namespace vg
