// The text editor's walks on a keystroke: 5000 characters of DejaVu Sans at 12 points in 100
// lines, a character typed in the middle and taken back with Backspace (key down, character,
// key up each), through the system font engine. The walks (caret, text rectangle, line metrics)
// go over the whole text every time; goal: a keystroke within an eighth of a 16 ms frame
// (counter keystroke_s at most 0.002), left aligned and centred.
#include <benchmark/benchmark.h>

#include <memory>

#include "text/fontTextEditor.h"
#include "text/systemFontEngine.h"

namespace {

using namespace vg;

platform::IFontEngine& engine() {
  static std::unique_ptr<platform::IFontEngine> e = createSystemFontEngine();
  return *e;
}

void stroke(TFontTextEditor& ed, Word key, char16_t ch) {
  ed.keyDown(key, 0);
  if (ch != 0) ed.keyPress(ch);
  ed.keyUp();
}

void BM_Keystroke(benchmark::State& st) {
  TFontTextEditor ed(&engine(), {100, 100}, sBox{}, nullptr, false, true);
  ed.changeFaceName("DejaVu Sans", 1, false);
  ed.changeFontSize(12, false);
  ed.changeAlign(TTextAlignType(st.range(0)), true);
  std::u16string text;
  for (int line = 0; line < 100; ++line) {
    for (int k = 0; k < 48; ++k) text.push_back(char16_t(u'a' + (line + k) % 26));
    if (line < 99) text.push_back(u'\r');
  }
  ed.pasteText(text);
  ed.changeAlign(TTextAlignType(st.range(0)), true);
  ed.FCurIdx = ed.FTextList->count() / 2;
  ed.updateCaretPos(ed.FCurIdx);
  for (auto _ : st) {
    stroke(ed, 'X', u'x');
    stroke(ed, 8, 8);
  }
  // Seconds of one keystroke (two a round); the goal is 0.002.
  st.counters["keystroke_s"] = benchmark::Counter(
      2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  st.counters["characters"] = double(ed.FTextList->count());
}

BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->ArgNames({"align"})->Unit(benchmark::kMillisecond);

}  // namespace
