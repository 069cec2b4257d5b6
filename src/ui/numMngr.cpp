/*
 * Keeps one number within its range and tells the attached controls and OnChange about changes.
 * Text comes in through strToNumber and SetString, steps through step, and track bar positions
 * through SetPosition; they all end in SetNumber, which wraps or clamps, refreshes the associates
 * except the sender and then fires OnChange. The bound setters move neighbouring bounds along
 * unless m_loading is set. TNumAssociate and TNumMngr hold plain pointers to each other, so both
 * destructors undo the link.
 */
#include "ui/numMngr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/warning.h"

namespace vg::ui {

// Uses Remove rather than SetAssociate: the derived control is already gone, and SetAssociate
// would call its UpdateValues.
TNumAssociate::~TNumAssociate() {
  if (m_model != nullptr) m_model->Remove(this);
}

void TNumAssociate::SetAssociate(TNumMngr* model) {
  if (m_model != nullptr) m_model->Remove(this);
  m_model = model;
  if (m_model != nullptr) m_model->Add(this);
  UpdateValues();
}

bool isNumberChar(char16_t ch, bool allowMinus, bool allowDecimal, char16_t decimalSeparator) {
  if (ch >= u'0' && ch <= u'9') return true;
  if (ch == u'-') return allowMinus;
  return allowDecimal && ch == decimalSeparator;
}

bool strToNumber(Single& value, std::u16string_view str, bool allowMinus, Integer /*radix*/,
                 char16_t decimalSeparator) {
  std::u16string kept;
  bool minusAllowed = allowMinus, decimalAllowed = true;
  for (const char16_t ch : str) {
    if (isNumberChar(ch, minusAllowed, decimalAllowed, decimalSeparator)) {
      kept += ch;
      // Whatever is kept first ends the chance of a minus, so one inside the number is dropped.
      minusAllowed = false;
    }
    if (ch == decimalSeparator) decimalAllowed = false;
  }
  if (kept.empty() || kept == u"-" || kept == std::u16string(1, decimalSeparator)) return false;
  // The text is now an optional minus, digits and at most one separator; a minus straight
  // before the separator is no number.
  const bool negative = kept[0] == u'-';
  // kept[1] exists here, as a lone "-" has returned above. "-.5" is refused, while ".5" converts
  // to 0.5.
  if (negative && kept[1] == decimalSeparator) {
    std::u16string text = u"EConvertError:'" + kept + u"' is not a valid floating point value";
    showWarning(text);
    return false;
  }
  std::string ascii;
  for (const char16_t ch : kept) ascii += ch == decimalSeparator ? '.' : char(ch);
  const double d = std::strtod(ascii.c_str(), nullptr);
  // A number too large for double comes back from strtod as infinity and fails this test too.
  if (!(std::fabs(d) <= double(std::numeric_limits<Single>::max()))) {
    throw std::overflow_error("floating point overflow");
  }
  value = Single(d);
  return true;
}

TNumMngr::~TNumMngr() {
  std::vector<INumAssociate*> attached;
  // The list is emptied first, so the Remove call made by an associate's SetAssociate can't
  // disturb this walk.
  attached.swap(FAssociates);
  for (INumAssociate* a : attached) {
    if (a != nullptr) a->SetAssociate(nullptr);
  }
}

Integer TNumMngr::Add(INumAssociate* associate) {
  if (associate == nullptr) return -1;
  Remove(associate);
  FAssociates.push_back(associate);
  return Integer(FAssociates.size()) - 1;
}

Integer TNumMngr::Remove(INumAssociate* associate) {
  if (associate == nullptr) return -1;
  const auto it = std::find(FAssociates.begin(), FAssociates.end(), associate);
  if (it == FAssociates.end()) return -1;
  const Integer index = Integer(it - FAssociates.begin());
  FAssociates.erase(it);
  return index;
}

bool TNumMngr::UpdateAssociates(INumAssociate* except) {
  // An associate may detach itself while being refreshed: walk a copy.
  const std::vector<INumAssociate*> list = FAssociates;
  for (INumAssociate* a : list) {
    if (a != nullptr && a != except) a->UpdateValues();
  }
  return true;
}

void TNumMngr::NotifyChange() {
  if (FOnChange) FOnChange(this);
}

Single TNumMngr::SetNumber(INumAssociate* sender, Single num) {
  // An equal value ends here, with no refresh and no OnChange.
  if (double(FValue) == double(num)) return FValue;
  if (m_loading) {
    FValue = num;
  } else if (FWrapAround) {
    const Single range = Single(double(FWrapMax) - double(FWrapMin));
    // With a wrap range of -180..180, 190 has no whole turn of 360 to drop, exceeds the maximum
    // and becomes -170; 370 becomes 10. The division needs WrapMin below WrapMax.
    double v = double(num) - double(range) * std::trunc(double(num) / double(range));
    if (v < FWrapMin) {
      v += range;
    } else if (v > FWrapMax) {
      v -= range;
    }
    FValue = Single(v);
  } else {
    Single v = num > FValueMin ? num : FValueMin;  // a NaN ends at ValueMin
    if (!(v < FValueMax)) v = FValueMax;
    FValue = v;
  }
  // Associates come before OnChange, so a handler runs with the other controls already refreshed.
  UpdateAssociates(sender);
  NotifyChange();
  return FValue;
}

Single TNumMngr::SetString(INumAssociate* /*sender*/, std::u16string_view str, Integer radix,
                           char16_t decimalSeparator) {
  Single v = 0;
  try {
    if (!strToNumber(v, str, IsSigned(), radix, decimalSeparator)) return FValue;
  } catch (const std::overflow_error&) {
    return ForceValueMax(nullptr);
  }
  // No sender is passed on, so the control that supplied the text is refreshed with the stored
  // number too.
  return SetNumber(nullptr, v);
}

Single TNumMngr::ForceValueMax(INumAssociate* sender) {
  FValue = FValueMin;
  return SetNumber(sender, FValueMax);
}

void TNumMngr::Reset(INumAssociate*) { SetNumber(nullptr, FValueDefault); }

void TNumMngr::step(bool up, bool isShift) {
  const double m = isShift ? 10.0 : 1.0;
  double amount = FAmount;
  // With a centre of 1, AmountLow 0.1 and AmountHigh 1, stepping up from 1 gives 2 and stepping
  // down gives 0.9.
  if (FUseCenter) {
    if (FValue < FValueCenter) {
      amount = FAmountLow;
    } else if (FValue > FValueCenter) {
      amount = FAmountHigh;
    } else {
      amount = up ? FAmountHigh : FAmountLow;  // away from the centre: the side it enters
    }
  }
  const double sum = up ? double(FValue) + m * amount : double(FValue) - m * amount;
  SetNumber(nullptr, Single(sum));
}

void TNumMngr::Increment(INumAssociate*, bool isShift) { step(true, isShift); }
void TNumMngr::Decrement(INumAssociate*, bool isShift) { step(false, isShift); }

bool TNumMngr::SetValues(INumAssociate*, Single value, Single min, Single max) {
  if (min > max) return false;
  FValueMin = min;
  FValueMax = max;
  const Single v = std::clamp(value, min, max);
  if (v != FValue) {
    SetValue(v);
  } else {
    // The range may have changed though the value didn't, so OnChange still fires; the associates
    // aren't refreshed.
    NotifyChange();
  }
  return true;
}

bool TNumMngr::SetWraps(INumAssociate*, bool wrapAround, Single min, Single max) {
  if (min > max) return false;
  // The wrap range is cut to the value range: -10..300 against 0..255 becomes 0..255.
  FWrapMin = std::max(min, FValueMin);
  FWrapMax = std::min(max, FValueMax);
  SetWrapAround(wrapAround);
  return true;
}

void TNumMngr::SetValueDefault(Single v) {
  if (v == FValueDefault) return;
  FValueDefault = m_loading ? v : std::clamp(v, FValueMin, std::max(FValueMin, FValueMax));
  UpdateAssociates(nullptr);
}

void TNumMngr::SetValueCenter(Single v) {
  if (v == FValueCenter) return;
  FValueCenter = m_loading ? v : std::clamp(v, FValueMin, std::max(FValueMin, FValueMax));
}

void TNumMngr::SetValueMin(Single v) {
  if (v == FValueMin) return;
  FValueMin = v;
  if (!m_loading) {
    if (FWrapMin < v) FWrapMin = v;
    if (FValueMax < v) FValueMax = v;
    // The bounds move before the value, since SetValue clamps against them: a minimum of 300 over
    // 0..255 first raises the maximum to 300, then the value.
    if (FValue < v) SetValue(v);
  }
  UpdateAssociates(nullptr);
}

void TNumMngr::SetValueMax(Single v) {
  if (v == FValueMax) return;
  FValueMax = v;
  if (!m_loading) {
    if (FWrapMax > v) FWrapMax = v;
    if (FValueMin > v) FValueMin = v;
    if (FValue > v) SetValue(v);
  }
  UpdateAssociates(nullptr);
}

void TNumMngr::SetWrapMin(Single v) {
  if (v == FWrapMin) return;
  FWrapMin = v;
  if (!m_loading) {
    // A wrap bound outside the value range widens that range instead of being cut to it.
    if (FValueMin > v) FValueMin = v;
    if (FWrapMax < v) FWrapMax = v;
  }
  UpdateAssociates(nullptr);
}

void TNumMngr::SetWrapMax(Single v) {
  if (v == FWrapMax) return;
  FWrapMax = v;
  if (!m_loading) {
    if (FWrapMin > v) FWrapMin = v;
    if (FValueMax < v) FValueMax = v;
  }
  UpdateAssociates(nullptr);
}

void TNumMngr::SetWrapAround(bool v) {
  if (v == FWrapAround) return;
  FWrapAround = v;
  UpdateAssociates(nullptr);
}

Single TNumMngr::Position() const {
  const double lo = FWrapAround ? FWrapMin : FValueMin;
  const double hi = FWrapAround ? FWrapMax : FValueMax;
  const double v = FValue, c = FValueCenter;
  // An empty range (or a centre on an end of it) has no meaningful position: 0.
  const auto ratio = [](double num, double den) { return den == 0 ? 0.0 : num / den; };
  if (hi == lo) return 0.0f;
  if (!FUseCenter) return Single(ratio(v - lo, hi - lo));
  // Each side of the centre fills half the scale: over 0..10 with the centre at 1, 0.5 maps to
  // 0.25 and 5.5 to 0.75.
  if (c > v) return Single(ratio((v - lo) * 0.5, c - lo));
  if (c < v) return hi == c ? 0.0f : Single((v - c) * 0.5 / (hi - c) + 0.5);
  return 0.5f;
}

void TNumMngr::SetPosition(Single p) {
  const double lo = FWrapAround ? FWrapMin : FValueMin;
  const double hi = FWrapAround ? FWrapMax : FValueMax;
  const double c = FValueCenter;
  double v;
  if (!FUseCenter) {
    v = p * (hi - lo) + lo;
  } else if (p < 0.5f) {
    v = p * (c - lo) * 2 + lo;
  } else if (p > 0.5f) {
    // The reverse of Position: over 0..10 with the centre at 1, 0.75 gives 0.25 * 9 * 2 + 1 = 5.5.
    v = (p - 0.5) * (hi - c) * 2 + c;
  } else {
    v = c;
  }
  SetValue(Single(v));
}

}  // namespace vg::ui
