// The numeric value model: wrapping, clamping, steps, positions, notifications, range setters,
// text conversion and associates.
#include "ui/numMngr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/warning.h"
#include "support/hooks.h"

namespace vg::ui {
namespace {

// An associate that counts its refreshes and shows the value as text.
struct Shown : TNumAssociate {
  int updates = 0;
  std::string text;
  // Runs on attaching and on detaching too, not just on a new value. After the model is destroyed
  // Associate() is null, and the text becomes empty.
  void UpdateValues() override {
    ++updates;
    text = Associate() != nullptr ? std::to_string(int(Associate()->Value())) : "";
  }
};

TEST(NumMngr, WrapsIntoTheCycle) {
  struct Case {
    Single wrapMin, wrapMax, in, out;
  };
  // Values outside the cycle move by whole cycles: 370 - 360 = 10, and 900 - 720 = 180. The upper
  // end differs by range: 360 becomes 0 in 0..360, but 180 stays 180 in -180..180.
  const Case cases[] = {
      {0, 360, 370, 10},      {0, 360, -10, 350},     {0, 360, 360, 0},      {0, 360, 720, 0},
      {-180, 180, 190, -170}, {-180, 180, -190, 170}, {-180, 180, 180, 180}, {-180, 180, 900, 180},
  };
  for (const Case& c : cases) {
    TNumMngr m;
    // The value range is wider than every input, so clamping cannot be what produces the expected
    // results.
    m.SetValueMin(-999);
    m.SetValueMax(999);
    m.SetWrapMin(c.wrapMin);
    m.SetWrapMax(c.wrapMax);
    m.SetWrapAround(true);
    m.SetValue(c.in);
    EXPECT_FLOAT_EQ(m.Value(), c.out) << c.in << " in " << c.wrapMin << ".." << c.wrapMax;
  }
}

TEST(NumMngr, StepsAndCentre) {
  struct Case {
    bool useCenter;
    Single from;
    bool up, shift;
    Single to;
  };
  // With a centre of 50, the low step 1 applies below it and the high step 5 above it. At the
  // centre itself the direction decides: up gives 55, down gives 49. Shift multiplies the step by
  // ten, so 60 goes to 110. Without the centre the low step is used throughout, and results stop
  // at the range ends: 254.5 goes to 255, and 3 - 10 to 0.
  const Case cases[] = {
      {false, 254.5f, true, false, 255}, {false, 100, true, true, 110},
      {false, 3, false, true, 0},        {true, 50, true, false, 55},
      {true, 50, false, false, 49},      {true, 55, false, false, 50},
      {true, 40, true, false, 41},       {true, 60, true, true, 110},
  };
  for (const Case& c : cases) {
    TNumMngr m;
    m.SetValueMax(255);
    m.SetUseCenter(c.useCenter);
    m.SetValueCenter(50);
    m.SetAmountLow(1);
    m.SetAmountHigh(5);
    m.SetValue(c.from);
    if (c.up) {
      m.Increment(nullptr, c.shift);
    } else {
      m.Decrement(nullptr, c.shift);
    }
    EXPECT_FLOAT_EQ(m.Value(), c.to) << c.from << (c.up ? " up" : " down");
  }
}

TEST(NumMngr, Positions) {
  TNumMngr m;
  m.SetValueMax(200);
  m.SetUseCenter(true);
  // The centre splits the range into two linear halves: 0..50 covers positions 0 to 0.5, and
  // 50..200 covers 0.5 to 1. So 125 is 0.5 + 75 / 150 / 2 = 0.75, and position 0.1 gives back 10.
  m.SetValueCenter(50);
  m.SetValue(50);
  EXPECT_EQ(m.Position(), 0.5f);
  m.SetValue(125);
  EXPECT_FLOAT_EQ(m.Position(), 0.75f);
  m.SetValue(25);
  EXPECT_FLOAT_EQ(m.Position(), 0.25f);
  m.SetPosition(0.75f);
  EXPECT_FLOAT_EQ(m.Value(), 125);
  m.SetPosition(0.1f);
  EXPECT_FLOAT_EQ(m.Value(), 10);
  m.SetPosition(2);  // not clamped as a position; the value is
  EXPECT_FLOAT_EQ(m.Value(), 200);
  TNumMngr plain;
  plain.SetValueMax(10);
  plain.SetValue(4);
  EXPECT_FLOAT_EQ(plain.Position(), 0.4f);
  TNumMngr empty;
  // Minimum and maximum are both 0 here, so there is no span to divide by; the position is defined
  // as 0.
  empty.SetValueMax(0);
  EXPECT_EQ(empty.Position(), 0.0f);  // an empty range
}

TEST(NumMngr, Notifications) {
  TNumMngr m;
  m.SetValueMax(10);
  Shown a, b;
  a.SetAssociate(&m);
  b.SetAssociate(&m);
  int changes = 0;
  m.SetOnChange([&](TNumMngr*) { ++changes; });
  // Attaching already refreshed both controls, so the counters start again from zero.
  a.updates = b.updates = 0;

  m.SetValue(0);  // the same value: nothing
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(a.updates, 0);
  m.SetValue(10);
  // 50 is clamped to the 10 already held, but the request itself differed from the held value, so
  // it still counts as a change.
  m.SetValue(50);  // above the maximum while at it: refresh and notify once more
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(b.updates, 2);
  m.SetNumber(&a, 3);  // the sender is not refreshed
  EXPECT_EQ(a.updates, 2);
  EXPECT_EQ(b.updates, 3);
  EXPECT_EQ(b.text, "3");

  m.SetValue(5);
  a.updates = b.updates = changes = 0;
  // The arguments are sender, value, minimum and maximum. Widening the range alone does not
  // refresh the controls.
  EXPECT_TRUE(m.SetValues(nullptr, 5, 0, 20));  // the value stays: OnChange only
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(a.updates + b.updates, 0);
  EXPECT_EQ(m.ValueMax(), 20);
  // A minimum above the maximum is refused as a whole, so the old minimum of 0 stays.
  EXPECT_FALSE(m.SetValues(nullptr, 5, 30, 20));
  EXPECT_EQ(m.ValueMin(), 0);
  EXPECT_TRUE(m.SetValues(nullptr, 50, 0, 20));
  EXPECT_EQ(m.Value(), 20);
  EXPECT_EQ(a.updates, 1);
}

TEST(NumMngr, RangeSettersKeepTheirNeighbours) {
  TNumMngr m;
  m.SetValueMax(10);
  m.SetWrapMax(10);
  m.SetValue(5);
  // Raising the minimum past the maximum pushes ValueMax, WrapMin and the value up to 20.
  m.SetValueMin(20);
  EXPECT_EQ(m.WrapMin(), 20);
  EXPECT_EQ(m.ValueMax(), 20);
  EXPECT_EQ(m.Value(), 20);
  EXPECT_EQ(m.WrapMax(), 10);  // left below WrapMin

  TNumMngr w;
  w.SetWrapMax(300);  // raises ValueMax
  EXPECT_EQ(w.ValueMax(), 300);
  w.SetWrapMin(-5);  // lowers ValueMin
  EXPECT_EQ(w.ValueMin(), -5);
  EXPECT_TRUE(w.IsSigned());
  // The wrap limits asked for are cut to the value range -5..300. Unlike SetWrapMin and
  // SetWrapMax, SetWraps does not widen that range.
  EXPECT_TRUE(w.SetWraps(nullptr, true, -100, 400));
  EXPECT_EQ(w.WrapMin(), -5);
  EXPECT_EQ(w.WrapMax(), 300);
  EXPECT_FALSE(w.SetWraps(nullptr, true, 5, 1));

  TNumMngr loading;  // while loading the order of the settings does not matter
  loading.SetLoading(true);
  // -90 is set before the range that allows it. Clamping is held off while loading, so the value
  // survives until the limits arrive.
  loading.SetValue(-90);
  loading.SetValueMin(-999);
  loading.SetValueMax(999);
  loading.SetLoading(false);
  EXPECT_EQ(loading.Value(), -90);
  // The default is clamped to the maximum when set, so Reset gives 999, not 5000.
  loading.SetValueDefault(5000);
  EXPECT_EQ(loading.ValueDefault(), 999);
  loading.Reset(nullptr);
  EXPECT_EQ(loading.Value(), 999);
}

// Keeps a copy of the reported text, since the view passed to the hook need not outlive the call.
std::u16string lastWarning;
void captureWarning(std::u16string_view text) { lastWarning = text; }

TEST(NumMngr, TextConversion) {
  struct Case {
    std::u16string text;
    bool allowMinus;
    char16_t separator;
    bool ok;
    Single value;
  };
  // Unusable characters are skipped instead of ending the number: "5-3" is 53, and a dot is
  // dropped when the comma separates, so "1.5" becomes 15. Text without a digit fails.
  const Case cases[] = {
      {u"12a.5.7", true, u'.', true, 12.57f}, {u"5-3", true, u'.', true, 53},
      {u"--5", true, u'.', true, -5},         {u"abc", true, u'.', false, 0},
      {u"1,5", true, u',', true, 1.5f},       {u"1.5", true, u',', true, 15},
      {u"-3", false, u'.', true, 3},          {u"-", true, u'.', false, 0},
      {u".", true, u'.', false, 0},           {u".5", false, u'.', true, 0.5f},
      {u"7.", false, u'.', true, 7},
  };
  for (const Case& c : cases) {
    // -1 marks the output as untouched: a failed conversion must leave it alone.
    Single v = -1;
    EXPECT_EQ(strToNumber(v, c.text, c.allowMinus, 10, c.separator), c.ok);
    EXPECT_FLOAT_EQ(v, c.ok ? c.value : -1);
  }
  // A minus before the separator is reported and converts nothing.
  auto capture = std::make_unique<test::ScopedHooks>(
      [](platform::Hooks& h) { h.showWarning = captureWarning; });
  Single v = -1;
  EXPECT_FALSE(strToNumber(v, u"-.5", true, 10, u'.'));
  EXPECT_EQ(v, -1);
  EXPECT_EQ(lastWarning.substr(0, 14), u"EConvertError:");
  capture.reset();

  TNumMngr m;
  m.SetValue(7);
  // Text that cannot be converted returns the current value, here 7.
  EXPECT_EQ(m.SetString(nullptr, u"abc", 10, u'.'), 7);
  EXPECT_EQ(m.SetString(nullptr, u"-3", 10, u'.'), 3);  // ValueMin 0: the minus is dropped
  EXPECT_FLOAT_EQ(m.SetString(nullptr, u"1,5", 10, u','), 1.5f);
  int changes = 0;
  // The value is put at the maximum before the handler is installed, so the one change counted
  // below comes from the overflow itself, although the value stays the same.
  m.SetValue(255);
  m.SetOnChange([&](TNumMngr*) { ++changes; });
  // 61 nines are beyond the range of a Single, whose largest value is about 3.4e38.
  EXPECT_EQ(m.SetString(nullptr, u"9" + std::u16string(60, u'9'), 10, u'.'), 255);
  EXPECT_EQ(changes, 1);  // overflow: ValueMax with a notification
}

TEST(NumMngr, FreedModelDetachesItsControls) {
  Shown a, b, c;
  {
    TNumMngr m;
    m.SetValue(9);
    a.SetAssociate(&m);
    b.SetAssociate(&m);
    c.SetAssociate(&m);
    EXPECT_EQ(b.text, "9");
    TNumMngr other;
    // Attaching to another model has to take the control out of the first one's list, which drops
    // from 3 to 2. It returns to m before the scope ends, so all three are attached when m dies.
    c.SetAssociate(&other);  // moved to another model
    EXPECT_EQ(m.AssociateCount(), 2);
    c.SetAssociate(&m);
    EXPECT_EQ(m.AssociateCount(), 3);
  }
  for (Shown* s : {&a, &b, &c}) {
    EXPECT_EQ(s->Associate(), nullptr);
    EXPECT_EQ(s->text, "");
  }
  TNumMngr m2;
  {
    Shown gone;
    gone.SetAssociate(&m2);
  }
  EXPECT_EQ(m2.AssociateCount(), 0);  // a freed control leaves its model
  EXPECT_EQ(m2.Add(nullptr), -1);
  // a was detached when its model died and never joined m2, so there is nothing to remove; -1
  // reports that.
  EXPECT_EQ(m2.Remove(&a), -1);
}

}  // namespace
}  // namespace vg::ui
