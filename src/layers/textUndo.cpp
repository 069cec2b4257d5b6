#include "layers/textUndo.h"

#include <cstdint>
#include <utility>

namespace vg {

namespace {

using i64 = std::int64_t;

bool isAttributeChange(TEditType t) { return t >= etChangeFont && t <= etChangeAlign; }

// The copy a group keeps; none for the edit types that have no undo.
std::unique_ptr<TEditTextData> copyForUndo(const TEditTextData& entry, TEditType t) {
  if (t > etChangeAlign) return nullptr;
  auto c = std::make_unique<TEditTextData>();
  c->copy(entry);
  return c;
}

std::unique_ptr<TEditTextData> copyOf(const TEditTextData& entry) {
  auto c = std::make_unique<TEditTextData>();
  c->copy(entry);
  return c;
}

// Whether a keystroke of type t at caret c continues the newest group (last type p, last
// index e).
bool continuesGroup(TEditType p, TEditType t, Integer e, Integer c) {
  if (p != t) return false;
  switch (t) {
    case etAdd:
    case etAddFromIme:
      return i64{c} == i64{e} + 1;
    case etBackSpace:
      return i64{c} == i64{e} - 1;
    default:
      return t <= etChangeAlign && c == e;
  }
}

// ---- Replaying one group on a list of n characters ----
// The fit tests say whether the group's indices still address the list; the count after
// tells the paired group's test what the first one leaves.

bool fitsUndo(const TTextUndoDataList& g, i64 n, i64& after) {
  const i64 s = g.FStartIndex, e = g.FEndIndex, k = g.count();
  after = n;
  switch (g.FEditType) {
    case etAdd:
      after = n - (e - s + 1);
      return 0 <= s && s <= e && e < n;
    case etBackSpace:
      after = n + (s - e + 1);
      return 0 <= e && e <= s && e <= n && k > s - e;
    case etDelete:
      after = n + k;
      return 0 <= s && s <= n;
    default:
      return !isAttributeChange(g.FEditType) || (0 <= s && s <= e && e < n && k > e - s);
  }
}

bool fitsRedo(const TTextUndoDataList& g, i64 n, i64& after) {
  const i64 s = g.FStartIndex, e = g.FEndIndex, k = g.count();
  after = n;
  switch (g.FEditType) {
    case etAdd:
      after = n + k;
      return 0 <= s && s <= n;
    case etBackSpace:
      after = n - (s - e + 1);
      return 0 <= e && e <= s && s < n;
    case etDelete:
      after = n - k;
      return 0 <= s && s + k <= n;
    default:
      return !isAttributeChange(g.FEditType) || (0 <= s && s <= e && e < n && k > e - s);
  }
}

// Attribute groups: the list's characters s..e and its alignment and direction change places
// with the group's, so the same exchange undoes and redoes.
void exchangeAttributes(TTextUndoDataList& g, TFontList& L) {
  for (Integer i = g.FStartIndex; i <= g.FEndIndex; ++i) {
    auto& kept = g.items[static_cast<std::size_t>(i - g.FStartIndex)];
    kept = L.replaceData(i, std::move(kept));
  }
  std::swap(L.FAlign, g.FAlign);
  std::swap(L.FVert, g.FVert);
}

void applyUndo(TTextUndoDataList& g, TFontList& L, Integer& caret) {
  const Integer s = g.FStartIndex, e = g.FEndIndex;
  switch (g.FEditType) {
    case etAdd:
      for (Integer i = s; i <= e; ++i) L.remove(s);
      caret = s;
      break;
    case etBackSpace:
      for (Integer i = e; i <= s; ++i)
        L.insert(i, copyOf(*g.items[static_cast<std::size_t>(s - i)]));
      caret = s + 1;
      break;
    case etDelete:
      for (Integer k = 0; k < g.count(); ++k)
        L.insert(s + k, copyOf(*g.items[static_cast<std::size_t>(k)]));
      caret = s + g.count();
      break;
    default:
      exchangeAttributes(g, L);
      caret = e + 1;
      break;
  }
}

void applyRedo(TTextUndoDataList& g, TFontList& L, Integer& caret) {
  const Integer s = g.FStartIndex, e = g.FEndIndex;
  switch (g.FEditType) {
    case etAdd:
      for (Integer k = 0; k < g.count(); ++k)
        L.insert(s + k, copyOf(*g.items[static_cast<std::size_t>(k)]));
      caret = e + 1;
      break;
    case etBackSpace:
      for (Integer i = e; i <= s; ++i) L.remove(e);
      // Where the deletions ended: the lowest deleted index.
      caret = e;
      break;
    case etDelete:
      for (Integer k = 0; k < g.count(); ++k) L.remove(s);
      caret = s;
      break;
    default:
      exchangeAttributes(g, L);
      caret = e + 1;
      break;
  }
}

bool replayable(TEditType t) {
  return t == etAdd || t == etBackSpace || t == etDelete || isAttributeChange(t);
}

// The other half of typing over a selection: the group below the newest when both are
// utAddWithSelect and it is an insertion or a deletion; nil otherwise.
TTextUndoDataList* pairedHalf(const TTextUndoList& list) {
  if (list.size() < 2) return nullptr;
  TTextUndoDataList* g = list[list.size() - 1].get();
  TTextUndoDataList* h = list[list.size() - 2].get();
  if (g->FUndoType != utAddWithSelect || h->FUndoType != utAddWithSelect) return nullptr;
  return h->FEditType == etAdd || h->FEditType == etDelete ? h : nullptr;
}

// Moves the newest group of from to the end of to.
void moveNewest(TTextUndoList& from, TTextUndoList& to) {
  to.push_back(std::move(from.back()));
  from.pop_back();
}

// Undo and Redo: the same steps on the other list with the other replay and selection rule.
template <bool IsUndo>
bool replay(TTextUndoList& from, TTextUndoList& to, TFontList& L, Integer& caret, Integer& selStart,
            Integer& selEnd) {
  if (from.empty()) return true;
  TTextUndoDataList& g = *from.back();
  TTextUndoDataList* h = pairedHalf(from);
  i64 after = 0, unused = 0;
  const bool fits = IsUndo ? fitsUndo(g, L.count(), after) : fitsRedo(g, L.count(), after);
  if (!fits) {
    from.pop_back();
    return false;
  }
  if (h != nullptr && !(IsUndo ? fitsUndo(*h, after, unused) : fitsRedo(*h, after, unused))) {
    from.erase(from.end() - 2);
    return false;
  }
  caret = 0;
  if (IsUndo) {
    // Undone insertions select nothing; restored deletions select what came back.
    const bool insertion = g.FEditType == etAdd;
    selStart = insertion ? -1 : g.FStartIndex;
    selEnd = insertion ? -1 : g.FEditType == etDelete ? g.FStartIndex + g.count() - 1 : g.FEndIndex;
  } else {
    const bool deletion = g.FEditType == etBackSpace || g.FEditType == etDelete;
    selStart = deletion ? -1 : g.FStartIndex;
    selEnd = deletion ? -1 : g.FEndIndex;
  }
  if (!replayable(g.FEditType)) return true;
  if constexpr (IsUndo)
    applyUndo(g, L, caret);
  else
    applyRedo(g, L, caret);
  moveNewest(from, to);
  if (h != nullptr) {
    if constexpr (IsUndo)
      applyUndo(*h, L, caret);
    else
      applyRedo(*h, L, caret);
    selStart = h->FStartIndex;
    selEnd = h->FEndIndex;
    moveNewest(from, to);
  }
  return true;
}

}  // namespace

void TTextUndoDataList::setEditType(TEditType t) {
  if (t == etAdd || t == etAddFromIme)
    FEditType = etAdd;
  else if (t >= etBackSpace && t <= etChangeAlign)
    FEditType = t;
  else
    FEditType = etNone;
}

bool TTextUndoMngr::pushUndo(const TEditTextData& entry, Integer caret, TEditType t,
                             TTextUndoType u) {
  FRedoList.clear();
  auto copy = copyForUndo(entry, t);
  if (copy == nullptr) return false;
  if (!FUndoList.empty() && t == FOldEditType &&
      continuesGroup(FOldEditType, t, FUndoList.back()->FEndIndex, caret)) {
    FUndoList.back()->items.push_back(std::move(copy));
    FUndoList.back()->FEndIndex = caret;
    FOldEditType = t;
    return true;
  }
  if (getUndoCount() >= kMaxGroups) FUndoList.erase(FUndoList.begin());
  auto g = std::make_unique<TTextUndoDataList>();
  g->items.push_back(std::move(copy));
  g->setEditType(t);
  g->FUndoType = u;
  g->FStartIndex = caret;
  g->FEndIndex = caret;
  FUndoList.push_back(std::move(g));
  FOldEditType = t;
  return true;
}

bool TTextUndoMngr::pushUndo(const TFontList& L, Integer s, Integer e, TEditType t) {
  const Integer n = L.count();
  if (s < 0 || s >= n || e < 0 || e >= n) return false;
  const bool repeat = !FUndoList.empty() && t == FOldEditType &&
                      FUndoList.back()->FStartIndex == s && FUndoList.back()->FEndIndex == e;
  if (!isAttributeChange(t)) return false;
  if (!repeat && e >= s) {
    auto g = std::make_unique<TTextUndoDataList>();
    for (Integer i = s; i <= e; ++i) g->items.push_back(copyOf(*L.get(i)));
    g->FStartIndex = s;
    g->FEndIndex = e;
    g->setEditType(t);
    g->FAlign = L.FAlign;
    g->FVert = L.FVert;
    FUndoList.push_back(std::move(g));
  }
  FOldEditType = t;
  return true;
}

bool TTextUndoMngr::Undo(TFontList& L, Integer& caret, Integer& selStart, Integer& selEnd) {
  FOldEditType = etNone;
  return replay<true>(FUndoList, FRedoList, L, caret, selStart, selEnd);
}

bool TTextUndoMngr::Redo(TFontList& L, Integer& caret, Integer& selStart, Integer& selEnd) {
  FOldEditType = etNone;
  return replay<false>(FRedoList, FUndoList, L, caret, selStart, selEnd);
}

}  // namespace vg
