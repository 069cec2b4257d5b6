/*
 * Builds the Filter menu's actions from a constant table and runs them on the active drawing
 * window. Each table action carries its filter id as a dynamic property, so a single execute and a
 * single update function serve them all by reading the id back from the action they are handed.
 * Running, repeating and gating reach the filter library through the object behind gFilters, which
 * setFilterCommands can swap. The menu layout is a separate list that refers to actions by name,
 * so the two tables have to agree on spelling.
 */
#include "app/filterMenuCommands.h"

#include <QAction>

#include "app/documentMenus.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "core/exUtils.h"
#include "filters/filterCommands.h"
#include "platform/platform.h"

namespace vg::app {
namespace {

// Holds no state of its own; its methods forward to the filter library's free functions. gFilters
// starts here and falls back here, so it is never null and filterCommands() can dereference it
// unchecked.
IFilterCommands gProgramFilters;
IFilterCommands* gFilters = &gProgramFilters;

// addFilterActions writes this property as an int, and execFilter and updFilter read it back. On
// an action without it toInt() gives 0, which would be taken as the filter with id 0.
constexpr const char* kFilterProperty = "vgFilter";
// %1 takes the last filter's name. The mnemonic L is the one the fixed caption in kRepeatRow has,
// so the menu key stays the same when the caption changes.
constexpr const char16_t* kStrRepeatOf = u"%1(&L)";  // 64537

// One filter: the row's command with its dialog, then whatever it answered the whole view
// redrawn with its ants and the layer and navigator panes refreshed (a cancelled dialog may
// have previewed on the canvas).
void execFilter(TMainForm& f, QAction& a) {
  TDrawWindow* w = f.AC();
  if (w == nullptr) return;
  // The stroke and the pending move are settled before the flow and active layer are read below,
  // so the filter's arguments describe the paper as it stands after both.
  f.WaitStrokeEnd();
  w->commitPendingMove();
  IFilterCommands& filters = filterCommands();
  const auto id = static_cast<eFilterId>(a.property(kFilterProperty).toInt());
  TPaper* p = w->Paper();
  // The final false is reuse, so a row with a dialog asks for its values. The result is not
  // tested, unlike in execRepeat, which refreshes only on true.
  filters.run(filters.row(id), *w, p->getActiveFlow(), p->ActiveLayer(), false);
  w->filterRedrawView();
  refreshPanes(f, *w, prLayer | prNavigator);
}

bool updFilter(TMainForm&, const SWindowGateState& s, QAction& a) {
  const auto id = static_cast<eFilterId>(a.property(kFilterProperty).toInt());
  // The gate comes first, so the row is looked up only when filtering is possible at all. A null
  // kernel marks a filter that is not built and answers false.
  return canFilter(s) && filterCommands().row(id).kernel != nullptr;
}

// The last filter again: its stored values, or its dialog while Alt is held.
void execRepeat(TMainForm& f, QAction&) {
  TDrawWindow* w = f.AC();
  if (w == nullptr) return;
  f.WaitStrokeEnd();
  w->commitPendingMove();
  IFilterCommands& filters = filterCommands();
  TPaper* p = w->Paper();
  // updRepeat makes the same test, but its answer predates the end of the stroke and the committed
  // move, so it is asked again on the settled paper.
  if (!filters.canRepeat(*w, p->getActiveFlow())) return;
  // reuse is the opposite of Alt: with Ctrl+F altHeld() is false, reuse is true and the stored
  // values apply; with Ctrl+Alt+F reuse is false and the dialog is asked for.
  if (filters.repeat(*w, p->getActiveFlow(), p->ActiveLayer(), !filters.altHeld()))
    refreshPanes(f, *w, prLayer);
}

bool updRepeat(TMainForm& f, const SWindowGateState& s, QAction& a) {
  TDrawWindow* w = f.AC();
  IFilterCommands& filters = filterCommands();
  // The order of the tests matters: w must be known non-null before its paper is read for
  // canRepeat.
  const bool enabled =
      canFilter(s) && w != nullptr && filters.canRepeat(*w, w->Paper()->getActiveFlow());
  // The caption follows the last filter even while the action is disabled. A name such as Blur
  // gives "Blur(&L)"; an empty name leaves the current caption alone.
  if (const std::string name = filters.lastName(); !name.empty())
    setCaptionKeepingKey(a, QString::fromUtf16(kStrRepeatOf).arg(QString::fromStdString(name)));
  return enabled;
}

// Ties a filter id to the action made for it: row goes to the action table, and id is stored on
// the resulting action as its property.
struct SFilterMenuRow {
  eFilterId id;
  SActionRow row;
};

// clang-format off
constexpr SFilterMenuRow kFilterRows[] = {
  {fiLevels4,             {161, "actFilterLevels4",             u"レベル補正(&L)...",          "filter", "Ctrl+L",       execFilter, updFilter}},
  {fiGamma4,              {162, "actFilterGamma4",              u"カラーバランス(&B)...",      "filter", "Ctrl+B",       execFilter, updFilter}},
  {fiContrast4,           {163, "actFilterContrast4",           u"明るさ・コントラスト(&C)...", "filter", nullptr,       execFilter, updFilter}},
  {fiHLS4,                {164, "actFilterHLS4",                u"色相・彩度(&H)...",          "filter", "Ctrl+U",       execFilter, updFilter}},
  {fiMono,                {165, "actFilterMono",                u"グレースケール(&G)",         "filter", "Ctrl+Shift+U", execFilter, updFilter}},
  {fiNega,                {166, "actFilterNega",                u"色調反転(&I)",               "filter", "Ctrl+I",       execFilter, updFilter}},
  {fiSolarization,        {167, "actFilterSolarization",        u"ソラリゼーション(&S)",       "filter", nullptr,        execFilter, updFilter}},
  {fiMonotone,            {168, "actFilterMonotone",            u"モノクロ2階調(&T)...",       "filter", nullptr,        execFilter, updFilter}},
  {fiPoster4,             {169, "actFilterPoster4",             u"ポスタリゼーション(&P)...",  "filter", nullptr,        execFilter, updFilter}},
  {fiGradateMap,          {170, "actFilterGradateMap",          u"グラデーションマップ(&M)...", "filter", nullptr,       execFilter, updFilter}},
  {fiBlur,                {171, "actFilterBlur",                u"ぼかし(&B)",                 "filter", nullptr,        execFilter, updFilter}},
  {fiBlurStrong,          {172, "actFilterBlurStrong",          u"ぼかし(強)(&L)",             "filter", nullptr,        execFilter, updFilter}},
  {fiBlurMove4,           {173, "actFilterBlurMove4",           u"ぼかし(移動)(&M)...",        "filter", nullptr,        execFilter, updFilter}},
  {fiBlurZoom,            {174, "actFilterBlurZoom",            u"ぼかし(ズーム)(&R)...",      "filter", nullptr,        execFilter, updFilter}},
  {fiGauss,               {175, "actFilterGauss",               u"ぼかし(ガウス)(&G)...",      "filter", nullptr,        execFilter, updFilter}},
  {fiSharp4,              {176, "actFilterSharp4",              u"シャープ(&S)",               "filter", nullptr,        execFilter, updFilter}},
  {fiSharpStrong4,        {177, "actFilterSharpStrong4",        u"シャープ(強)(&H)",           "filter", nullptr,        execFilter, updFilter}},
  {fiSharpCustom4,        {178, "actFilterSharpCustom4",        u"シャープ(詳細)(&C)...",      "filter", nullptr,        execFilter, updFilter}},
  {fiCloud,               {179, "actFilterCloud",               u"雲模様(&C)",                 "filter", nullptr,        execFilter, updFilter}},
  {fiCloud2,              {180, "actFilterCloud2",              u"雲模様2(&2)",                "filter", nullptr,        execFilter, updFilter}},
  {fiRock,                {181, "actFilterRock",                u"雲模様・岩模様(&R)...",      "filter", nullptr,        execFilter, updFilter}},
  {fiPlasma,              {182, "actFilterPlasma",              u"プラズマ(&P)...",            "filter", nullptr,        execFilter, updFilter}},
  {fiTile,                {183, "actFilterTile",                u"タイル(&T)...",              "filter", nullptr,        execFilter, updFilter}},
  {fiFloor,               {184, "actFilterFloor",               u"床(&F)...",                  "filter", nullptr,        execFilter, updFilter}},
  {fiLighting,            {185, "actFilterLighting",            u"照明(&L)...",                "filter", nullptr,        execFilter, updFilter}},
  {fiTwist,               {186, "actFilterTwist",               u"渦巻き(&T)...",              "filter", nullptr,        execFilter, updFilter}},
  {fiWave,                {187, "actFilterWave",                u"波(&W)...",                  "filter", nullptr,        execFilter, updFilter}},
  {fiPolar,               {188, "actFilterPolar",               u"極座標(&P)...",              "filter", nullptr,        execFilter, updFilter}},
  {fiNoise4,              {194, "actFilterNoise4",              u"ノイズ(&N)...",              "filter", nullptr,        execFilter, updFilter}},
  {fiDifuse,              {195, "actFilterDifuse",              u"拡散(&D)...",                "filter", nullptr,        execFilter, updFilter}},
  {fiMosaic4,             {196, "actFilterMosaic4",             u"モザイク(&M)...",            "filter", nullptr,        execFilter, updFilter}},
  {fiMedian4,             {197, "actFilterMedian4",             u"明るさの中間値(&I)...",      "filter", nullptr,        execFilter, updFilter}},
  {fiEmboss4,             {198, "actFilterEmboss4",             u"エンボス(&E)...",            "filter", nullptr,        execFilter, updFilter}},
  {fiFindEdge,            {199, "actFilterFindEdge",            u"輪郭検出(&F)",               "filter", nullptr,        execFilter, updFilter}},
  {fiHalftone,            {200, "actFilterHalftone",            u"カラーハーフトーン(&H)...",  "filter", nullptr,        execFilter, updFilter}},
  {fiCustom55,            {201, "actFilterCustom55",            u"カスタム(&C)...",            "filter", nullptr,        execFilter, updFilter}},
  {fiChromaticAberration, {202, "actFilterChromaticAberration", u"色収差(&O)...",              "filter", nullptr,        execFilter, updFilter}},
};

// Stands apart from kFilterRows because it has no filter id and uses its own execute and update.
// The caption here shows until updRepeat finds a name.
constexpr SActionRow kRepeatRow =
  {160, "ActFilterRepeat", u"フィルタの再実行(&L)", "filter", "Ctrl+F", execRepeat, updRepeat};

// A flat list with nesting markers: ">" opens a submenu titled by the rest of the string, "<"
// closes it and "-" is a separator. Other entries are action names and must match the rows letter
// for letter, including the capital A of ActFilterRepeat; the compiler does not check this. The
// order here is independent of kFilterRows: actFilterCustom55 comes before
// actFilterChromaticAberration there but last here.
constexpr const char* kFilterMenu[] = {
  "ActFilterRepeat", "-",
  ">色調補正(&A)",
    "actFilterLevels4", "actFilterGamma4", "actFilterContrast4", "actFilterHLS4", "actFilterMono", "-",
    "actFilterNega", "actFilterSolarization", "-",
    "actFilterMonotone", "actFilterPoster4", "-",
    "actFilterGradateMap",
  "<",
  ">ぼかし・シャープ(&B)",
    "actFilterBlur", "actFilterBlurStrong", "actFilterBlurMove4", "actFilterBlurZoom", "actFilterGauss", "-",
    "actFilterSharp4", "actFilterSharpStrong4", "actFilterSharpCustom4",
  "<",
  ">描画(&R)",
    "actFilterCloud", "actFilterCloud2", "actFilterRock", "actFilterPlasma", "-",
    "actFilterTile", "-",
    "actFilterFloor", "actFilterLighting",
  "<",
  ">変形(&T)",
    "actFilterTwist", "actFilterWave", "actFilterPolar",
  "<", "-",
  "actFilterNoise4", "actFilterDifuse", "actFilterMosaic4", "actFilterMedian4", "actFilterEmboss4",
  "actFilterFindEdge", "actFilterHalftone", "actFilterChromaticAberration", "-",
  "actFilterCustom55",
};
// clang-format on

}  // namespace

// This and the methods below are virtual forwards, so a replacement may override just some of them
// and the rest still reach the real library.
const SFilterRow& IFilterCommands::row(eFilterId id) const { return filterRow(id); }

bool IFilterCommands::run(const SFilterRow& row, TDrawWindow& w, TFlowImage* flow, Integer layer,
                          bool reuse) {
  return runFilterCommand(row, &w, flow, layer, reuse);
}

bool IFilterCommands::canRepeat(TDrawWindow& w, TFlowImage* flow) {
  return canRepeatFilter(&w, flow);
}

bool IFilterCommands::repeat(TDrawWindow& w, TFlowImage* flow, Integer layer, bool reuse) {
  return repeatLastFilter(&w, flow, layer, reuse);
}

// The name comes back through an out parameter. If nothing is written to it the string stays
// empty, which updRepeat reads as no name to show.
std::string IFilterCommands::lastName() const {
  std::string name;
  getLastFilterName(name);
  return name;
}

// Samples the key at the moment of the call, so the answer can change between two calls.
bool IFilterCommands::altHeld() const { return getKeyStateBits(platform::kVkMenu); }

IFilterCommands& filterCommands() { return *gFilters; }

// Stores the raw pointer without taking ownership, so the object must outlive its time in force.
// The program's own commands are reported as null, which lets a caller restore the former state by
// passing the answer back: installing t over the default answers null, and passing null then
// answers t and brings the default back.
IFilterCommands* setFilterCommands(IFilterCommands* commands) {
  IFilterCommands* old = gFilters == &gProgramFilters ? nullptr : gFilters;
  gFilters = commands != nullptr ? commands : &gProgramFilters;
  return old;
}

// setShortcuts replaces the action's whole shortcut list, so Ctrl+F is named again beside the Alt
// form; leaving it out would drop the key given in kRepeatRow.
void addFilterActions(TActionTable& table) {
  // The form makes repeat disabled; its update enables it once a filter ran.
  QAction* repeat = table.addFamilyAction(kRepeatRow);
  repeat->setEnabled(false);
  // Alt with the key asks for the values again.
  repeat->setShortcuts(
      {QKeySequence(QStringLiteral("Ctrl+F")), QKeySequence(QStringLiteral("Ctrl+Alt+F"))});
  for (const SFilterMenuRow& r : kFilterRows) {
    QAction* a = table.addFamilyAction(r.row);
    a->setProperty(kFilterProperty, int(r.id));
    // Reads the library's table directly, not filterCommands(), so a replacement's row() has no
    // effect on this property.
    a->setProperty("vgDialog", filterRow(r.id).dialog);
  }
}

// The span views a constant array of static storage, so it stays valid after the call.
std::span<const char* const> filterMenuItems() { return kFilterMenu; }

// Finds the action by the name in kRepeatRow, and does nothing when the table has no such action.
void runRepeatFilter(TMainForm& f) {
  if (QAction* a = f.actions().actionNamed("ActFilterRepeat")) f.actions().execute(a);
}

}  // namespace vg::app
