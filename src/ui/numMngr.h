// The numeric value model of the user interface: one Single setting with its range, steps, an
// optional centre with separate steps on each side, and an optional wrap-around range for
// cyclic values. Controls attach to it as associates; every change goes through SetNumber,
// which clamps or wraps, refreshes the other associates and fires OnChange. Plain C++.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/types.h"

namespace vg::ui {

class TNumMngr;

// A control attached to a model: it re-reads the model in UpdateValues.
class INumAssociate {
 public:
  virtual ~INumAssociate() = default;
  virtual void UpdateValues() = 0;
  // Attaches the control to a model (nullptr detaches); see TNumAssociate for the usual form.
  virtual void SetAssociate(TNumMngr* model) = 0;
};

// The usual associate: moves itself between models and leaves its model when destroyed.
class TNumAssociate : public INumAssociate {
 public:
  ~TNumAssociate() override;
  void SetAssociate(TNumMngr* model) override;
  TNumMngr* Associate() const { return m_model; }

 private:
  TNumMngr* m_model = nullptr;
};

// True for '0'..'9', '-' when allowMinus, and the decimal separator when allowDecimal.
bool isNumberChar(char16_t ch, bool allowMinus, bool allowDecimal, char16_t decimalSeparator);

// Converts typed text: only digits, a leading minus (when allowed) and the first decimal
// separator are kept ("12a.5.7" -> 12.57, "5-3" -> 53, "--5" -> -5). False, value untouched,
// when nothing is left to convert or the conversion fails (the failure is shown through
// showWarning). Throws std::overflow_error when the number is beyond Single. Radix is unused.
bool strToNumber(Single& value, std::u16string_view str, bool allowMinus, Integer radix,
                 char16_t decimalSeparator);

class TNumMngr {
 public:
  using ChangeEvent = std::function<void(TNumMngr* sender)>;

  TNumMngr() = default;
  // Detaches every associate still attached.
  virtual ~TNumMngr();
  TNumMngr(const TNumMngr&) = delete;
  TNumMngr& operator=(const TNumMngr&) = delete;

  // While loading, the setters store their values as given (the order of the settings does not
  // matter); afterwards they keep the ranges in order.
  void SetLoading(bool loading) { m_loading = loading; }

  Integer Add(INumAssociate* associate);
  Integer Remove(INumAssociate* associate);
  bool UpdateAssociates(INumAssociate* except);
  Integer AssociateCount() const { return Integer(FAssociates.size()); }

  // The one place where the value changes; Sender is not refreshed. Returns the stored value.
  Single SetNumber(INumAssociate* sender, Single num);
  // Converts text with strToNumber (a minus only when the range is signed) and sets it; the
  // value when nothing could be converted; ValueMax after an overflow.
  Single SetString(INumAssociate* sender, std::u16string_view str, Integer radix,
                   char16_t decimalSeparator);
  // After an overflowing number: the value becomes ValueMax with full notification (it is
  // preset to ValueMin first so that the change is never skipped).
  Single ForceValueMax(INumAssociate* sender);
  void Reset(INumAssociate* sender);
  void Increment(INumAssociate* sender, bool isShift);
  void Decrement(INumAssociate* sender, bool isShift);
  bool SetValues(INumAssociate* sender, Single value, Single min, Single max);
  bool SetWraps(INumAssociate* sender, bool wrapAround, Single min, Single max);

  Single Value() const { return FValue; }
  void SetValue(Single v) { SetNumber(nullptr, v); }
  Single ValueDefault() const { return FValueDefault; }
  void SetValueDefault(Single v);
  Single ValueMin() const { return FValueMin; }
  void SetValueMin(Single v);
  Single ValueMax() const { return FValueMax; }
  void SetValueMax(Single v);
  Single Amount() const { return FAmount; }
  void SetAmount(Single v) { FAmount = v; }
  bool UseCenter() const { return FUseCenter; }
  void SetUseCenter(bool v) { FUseCenter = v; }
  Single ValueCenter() const { return FValueCenter; }
  void SetValueCenter(Single v);
  Single AmountLow() const { return FAmountLow; }
  void SetAmountLow(Single v) { FAmountLow = v; }
  Single AmountHigh() const { return FAmountHigh; }
  void SetAmountHigh(Single v) { FAmountHigh = v; }
  bool WrapAround() const { return FWrapAround; }
  void SetWrapAround(bool v);
  Single WrapMin() const { return FWrapMin; }
  void SetWrapMin(Single v);
  Single WrapMax() const { return FWrapMax; }
  void SetWrapMax(Single v);
  void SetOnChange(ChangeEvent e) { FOnChange = std::move(e); }

  bool IsSigned() const { return FValueMin < 0; }
  bool IsValueMin() const { return FValueMin >= FValue; }
  bool IsValueMax() const { return FValue >= FValueMax; }
  // The value mapped to 0..1 over the range (split at the centre with UseCenter) and back.
  Single Position() const;
  void SetPosition(Single p);

 protected:
  virtual void NotifyChange();

 private:
  void step(bool up, bool isShift);

  std::vector<INumAssociate*> FAssociates;
  Single FValueMin = 0;
  Single FValueMax = 255;
  Single FValueDefault = 0;
  Single FValue = 0;
  Single FAmount = 1;
  bool FUseCenter = false;
  Single FValueCenter = 0;
  Single FAmountLow = 1;
  Single FAmountHigh = 1;
  bool FWrapAround = false;
  Single FWrapMin = 0;
  Single FWrapMax = 255;
  ChangeEvent FOnChange;
  bool m_loading = false;
};

}  // namespace vg::ui
