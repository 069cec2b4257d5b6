/*
 * Checks how filter commands, their dialogs and the repeat work, against a fake window that lists
 * the calls it gets and a fake dialog with preset answers. A command asks the window for the edit,
 * opens the dialog at the stored values, takes the preview back, runs the kernel as a recorded
 * step, then starts the merge and marks the document modified. The stored values, the dialog's
 * settings, the Alt state and the last filter are static, so SetUp resets them before each fixture
 * test. The table test at the end compares the filter rows and their entries with the packet
 * table.
 */
#include "filters/filterCommands.h"

#include <gtest/gtest.h>

#include <set>

#include "events/packetTable.h"
#include "filterFixture.h"
#include "filters/filterCore.h"
#include "filters/filterTable.h"

namespace vg {
namespace {

using test::FakeFilterWindow;
using test::FilterDoc;

// A filter with a two-value record and a dialog, for the command pattern: the kernel adds
// data0 to the blue byte of the first pixel of dstRect; data1 non-zero makes it refuse.
sFltObj2 gTestLast = [] {
  sFltObj2 r;
  clearFltObj2(r);
  r.data0.all = 7;
  return r;
}();
bool testKernel(sFlt4Params* p, const void* obj, Integer len) {
  // The length is checked before obj is read, since a caller with a wrong length may pass null.
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  const auto* r = static_cast<const sFltObj2*>(obj);
  if (r->data1.all != 0) return false;
  psBGRA px = p->layerTC->seekPixelNC(p->dstRect.x0, p->dstRect.y0);
  // The sum wraps at 256, so the tests compare with Byte(b0 + n) and any starting pixel will do.
  px->b = Byte(px->b + r->data0.all);
  return true;
}
// A copy of an existing row with only the kernel and the stored values exchanged. It keeps that
// row's codes and name, which is why the log shows 33/27.
const SFilterRow kTestRow = [] {
  SFilterRow row = filterRow(fiPoster4);
  row.kernel = &testKernel;
  row.lastParams = &gTestLast;
  return row;
}();

// The fake dialog: logs the values it opened with and answers as told, writing data0 = 9.
struct SDialogLog {
  std::vector<Integer> openedWith;
  bool ok = true;
  Integer give = 9;
  // Goes into data1, so 1 makes testKernel refuse after the dialog was confirmed; ok = false is
  // the cancelled dialog instead.
  Integer refuse = 0;
};
// fakeDialog is a free function without state of its own, so the tests steer it and read its log
// through this one object.
SDialogLog& dialogLog() {
  static SDialogLog d;
  return d;
}
bool fakeDialog(const SFilterRow&, IFilterWindow&, CFlt4Core& core, void* rec, Integer len) {
  EXPECT_EQ(len, kFltLen2);
  auto* r = static_cast<sFltObj2*>(rec);
  // The unary plus passes a value, so no reference is bound to the record's field.
  dialogLog().openedWith.push_back(+r->data0.all);
  core.Updates(rec, len);  // a preview, which the command takes back
  // Written after the preview, so a preview that was not taken back would leave its own amount in
  // the pixel on top of the new one.
  r->data0.all = dialogLog().give;
  r->data1.all = dialogLog().refuse;
  return dialogLog().ok;
}

// doc is declared before window because the window is built from its paper. Installing fakeDialog
// returns the previous runner, which TearDown puts back. altDown has to be static to serve as a
// hook function, and so alt is static too.
class FilterCommands : public ::testing::Test {
 protected:
  FilterDoc doc;
  FakeFilterWindow window{doc.paper.get()};
  FilterDialogRunner saved = setFilterDialogRunner(&fakeDialog);
  test::ScopedHooks keys{[](platform::Hooks& h) { h.isKeyDown = &altDown; }};
  static inline bool alt = false;
  static bool altDown(int vk) { return vk == platform::kVkMenu && alt; }

  void SetUp() override {
    resetLastFilter();
    dialogLog() = SDialogLog{};
    gTestLast.data0.all = 7;
    gTestLast.data1.all = 0;
    alt = false;
  }
  void TearDown() override {
    setFilterDialogRunner(saved);
    resetLastFilter();
  }
  // Without a selection dstRect starts at (0, 0), so this is the pixel testKernel changes.
  Byte blue00() const { return Byte(doc.layer()->Image()->getColor(0, 0) & 0xFF); }
};

TEST_F(FilterCommands, WindowThatTakesNoEditRefuses) {
  window.accept = false;
  auto before = doc.pixels();
  EXPECT_FALSE(filterNega(&window, doc.flow(), 0, false));
  // The refusal comes from the first question, so there is neither a merge nor a modified mark.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"accept 1011"}));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  EXPECT_FALSE(canRepeatFilter(&window, doc.flow()));
}

TEST_F(FilterCommands, CommandRecordsStartsTheMergeAndMarksModified) {
  EXPECT_TRUE(filterMono(&window, doc.flow(), 0, false));
  EXPECT_EQ(window.calls, (std::vector<std::string>{"accept 1011", "merge 10", "modified 1"}));
  ASSERT_EQ(doc.log().size(), 1u);
  EXPECT_EQ(doc.log()[0].rfind("filter 32/87 0 ", 0), 0u);
  std::string name;
  getLastFilterName(name);
  EXPECT_EQ(name, "グレースケール");
  EXPECT_TRUE(canRepeatFilter(&window, doc.flow()));
}

TEST_F(FilterCommands, RepeatWithNothingStoredIsRefused) {
  EXPECT_FALSE(repeatLastFilter(&window, doc.flow(), 0, true));
  EXPECT_FALSE(repeatLastFilterByKeys(&window, doc.flow(), 0));
  // With nothing stored the repeat ends before the window is even asked.
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(FilterCommands, DialogValuesAndRepeat) {
  const Byte b0 = blue00();
  // The dialog opens at the stored values; its OK stores the new ones.
  EXPECT_TRUE(runFilterCommand(kTestRow, &window, doc.flow(), 0, false));
  EXPECT_EQ(dialogLog().openedWith, (std::vector<Integer>{7}));
  EXPECT_EQ(+gTestLast.data0.all, 9);
  EXPECT_EQ(blue00(), Byte(b0 + 9));  // the preview was taken back before the step
  EXPECT_EQ(doc.log().back(),
            "filter 33/27 0 " + std::to_string(doc.paper->getActiveMaskIndex()) + " 9 0");
  // A plain repeat reuses them without the dialog.
  window.calls.clear();
  EXPECT_TRUE(repeatLastFilterByKeys(&window, doc.flow(), 0));
  EXPECT_EQ(dialogLog().openedWith.size(), 1u);
  EXPECT_EQ(blue00(), Byte(b0 + 18));
  // The first three calls are those of an ordinary command; the repeat adds the redraw and the
  // second merge.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"accept 1011", "merge 10", "modified 1",
                                                    "redraw", "merge 10"}));
  // With Alt the dialog opens again at the last values.
  alt = true;
  dialogLog().give = 2;
  EXPECT_TRUE(repeatLastFilterByKeys(&window, doc.flow(), 0));
  EXPECT_EQ(dialogLog().openedWith, (std::vector<Integer>{7, 9}));
  // 9 + 9 + 2 = 20, so the preview shown at the old value 9 has left nothing behind.
  EXPECT_EQ(blue00(), Byte(b0 + 20));
  // A cancelled dialog changes nothing and records nothing.
  dialogLog().ok = false;
  const size_t events = doc.log().size();
  EXPECT_FALSE(repeatLastFilterByKeys(&window, doc.flow(), 0));
  EXPECT_EQ(doc.log().size(), events);
  EXPECT_EQ(blue00(), Byte(b0 + 20));
  EXPECT_EQ(+gTestLast.data0.all, 2);
}

TEST_F(FilterCommands, FailedFilterIsStillTheOneRepeated) {
  EXPECT_TRUE(filterNega(&window, doc.flow(), 0, false));
  // The dialog is confirmed but the kernel refuses. The filter is remembered all the same, so the
  // user can reopen its dialog with Alt.
  dialogLog().refuse = 1;
  EXPECT_FALSE(runFilterCommand(kTestRow, &window, doc.flow(), 0, false));
  std::string name;
  getLastFilterName(name);
  EXPECT_EQ(name, kTestRow.name);
  dialogLog().openedWith.clear();
  alt = true;
  EXPECT_FALSE(repeatLastFilterByKeys(&window, doc.flow(), 0));
  EXPECT_EQ(dialogLog().openedWith.size(), 1u);  // the test filter's dialog, not invert
}

TEST_F(FilterCommands, RowWithoutKernelAnswersFalse) {
  auto before = doc.pixels();
  // Both ways in, the command and the entry, have to refuse such a row without touching pixels or
  // log.
  for (const SFilterRow& row : filterRows()) {
    if (row.kernel != nullptr) continue;
    EXPECT_FALSE(runFilterCommand(row, &window, doc.flow(), 0, true)) << row.id;
    sFltObjComplex rec;
    EXPECT_FALSE(runFilterEntry(row, nullptr, doc.paper.get(), doc.flow(), 0, false, &rec));
  }
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  EXPECT_TRUE(doc.log().empty());
}

TEST(FilterTable, EveryRowAndEntryIsAKnownPacket) {
  std::set<std::pair<Byte, Byte>> entries;
  for (const SFilterRow& row : filterRows()) {
    EXPECT_NE(findPacketRow({row.group, row.code}), nullptr) << row.id;
    EXPECT_EQ(findPacketRow({row.group, row.code})->handler, phFilter) << row.id;
    EXPECT_TRUE(row.entryCount >= 1 && row.entryCount <= 3) << row.id;
    bool ownCode = false;
    for (Integer i = 0; i < row.entryCount; ++i) {
      const SFilterEntry& e = row.entries[i];
      const SPacketRow* p = findPacketRow({e.group, e.code});
      ASSERT_NE(p, nullptr) << row.id << " " << int(e.group) << "/" << int(e.code);
      EXPECT_EQ(p->handler, phFilter);
      // A row's own code must be among its entries, or a step it records could not be found again
      // on replay.
      ownCode |= e.group == row.group && e.code == row.code;
      // Clouds and clouds 2 share their entry.
      if (row.id != fiCloud2) {
        EXPECT_TRUE(entries.insert({e.group, e.code}).second) << row.id;
      }
    }
    EXPECT_TRUE(ownCode) << row.id;
    // The size of the record decides the group: 32 for none, 33 for two values, 34 for four and 35
    // for six. Group 38 is accepted with any record.
    const bool groupFits = (row.record == frNone && row.group == 32) ||
                           (row.record == frObj2 && row.group == 33) ||
                           (row.record == frObj4 && row.group == 34) ||
                           (row.record == frObj6 && row.group == 35) || row.group == 38;
    EXPECT_TRUE(groupFits) << row.id;
    EXPECT_EQ(row.nameId == 0, std::string(row.name).empty()) << row.id;
  }
  // Starts at a value neither lookup returns, so the 0 shows that gen was written.
  Byte gen = 9;
  EXPECT_EQ(findFilterEntry(33, 67, &gen), &filterRow(fiGauss));
  EXPECT_EQ(gen, 0);
  EXPECT_EQ(findFilterEntry(33, 85, &gen), &filterRow(fiWave));
  EXPECT_EQ(gen, 2);
  EXPECT_EQ(findFilterEntry(32, 52), &filterRow(fiDens2A));
  EXPECT_EQ(findFilterEntry(32, 2), nullptr);
}

}  // namespace
}  // namespace vg
