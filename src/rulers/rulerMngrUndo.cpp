// The ruler list as the undo records see it: rulers taken out and put back whole, and the parts
// of a ruler's state exchanged with a saved copy.
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"
#include "rulers/rulerMngr.h"

namespace vg {
namespace {

// Decodes one sequence per pass, the lead byte giving its length n and the first bits of cp. The
// bytes E5 AE 9A start with c >> 4 == 14, so cp goes 0x5, 0x16E, 0x5B9A, one UTF-16 unit. An empty
// view gives an empty string.
std::u16string fromUtf8(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    std::size_t n;
    if (c < 0x80) {
      cp = c, n = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F, n = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F, n = 3;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07, n = 4;
    } else {
      // A byte that can start no sequence becomes one replacement character, and n = 1 lets
      // decoding resume at the very next byte.
      cp = 0xFFFD, n = 1;
    }
    // A sequence cut off by the end of the text gives one replacement character and ends the loop.
    // Without this test the continuation loop would read beyond the view.
    if (i + n > s.size()) {
      out.push_back(0xFFFD);
      break;
    }
    for (std::size_t k = 1; k < n; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    // Code points beyond 16 bits need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
    // splits into D83D and DE00.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
    i += n;
  }
  return out;
}

// Swaps a and b through a temporary copy.
template <class T, class Copy>
void swapThrough(T& a, T& b, Copy copy) {
  // The old state of a has to be saved before the first copy overwrites it. Only what the copy
  // function transfers changes sides.
  T tmp(a);
  copy(a, b);
  copy(b, tmp);
}

}  // namespace

Integer TRulerMngr::uniqueID(Integer idx) const {
  const TRulerData* r = getRulerData(idx);
  return r != nullptr ? r->uniqueID() : -1;
}

eUndoRulerKind TRulerMngr::kind(Integer idx) const {
  const TRulerData* r = getRulerData(idx);
  if (r == nullptr) return urkNone;
  switch (r->rulerType()) {
    case typeRulerParallel:
      return urkParallel;
    case typeRulerRadiation:
      return urkRadiant;
    case typeRulerCircle:
      return urkCircle;
    case typeRulerPersOne:
    case typeRulerPersTwo:
    case typeRulerPersThree:
      return urkPerspective;
    default:
      return urkNone;
  }
}

// The list gives up the ruler and the returned handle carries it, so whoever receives the handle
// must keep or free it. An index naming no ruler gives an empty handle.
TUndoObject TRulerMngr::takeOut(Integer idx) {
  std::unique_ptr<TRulerData> taken;
  if (!removeData(idx, true, &taken)) return {};
  return TUndoObject::of<TRulerData>(taken.release());
}

bool TRulerMngr::insert(Integer idx, TUndoObject ruler) {
  std::unique_ptr<TRulerData> r(ruler.as<TRulerData>());
  if (r == nullptr) return false;
  // insertData moves from r only when it accepts the ruler. After a refusal r still points at it
  // and would free it on return, while the record's handle still names it, hence the release.
  if (insertData(idx, r) < 0) {
    (void)r.release();  // refused: the record keeps it
    return false;
  }
  return true;
}

bool TRulerMngr::visible(Integer idx) const {
  const TRulerData* r = getRulerData(idx);
  return r != nullptr && r->visible();
}

void TRulerMngr::setVisible(Integer idx, bool v) {
  if (TRulerData* r = getRulerData(idx)) r->setVisible(v);
}

void TRulerMngr::setTitle(Integer idx, std::string_view title) {
  if (TRulerData* r = getRulerData(idx)) r->setTitle(fromUtf8(title));
}

void TRulerMngr::setDensity(Integer idx, Byte d) {
  if (TRulerData* r = getRulerData(idx)) r->setDens(d);
}

// Swaps state instead of overwriting it, so one saved copy serves both directions: after the call
// it holds what the ruler had before. Both sides must be of the class that the state asks for,
// otherwise nothing changes and the answer is false. The stored handle keeps its object.
bool TRulerMngr::exchangeState(Integer idx, TUndoObject& stored, eUndoRulerState what) {
  TRulerData* r = getRulerData(idx);
  TRulerData* s = stored.as<TRulerData>();
  if (r == nullptr || s == nullptr) return false;
  switch (what) {
    case ursPerspective:
    case ursPerspectiveEdit: {
      auto* a = dynamic_cast<TPerspectiveData*>(r);
      auto* b = dynamic_cast<TPerspectiveData*>(s);
      if (a == nullptr || b == nullptr) return false;
      swapThrough(*a, *b,
                  [](TPerspectiveData& to, const TPerspectiveData& from) { to.copyAll(from); });
      // Runs after the swap, so it clears the state that has just left the list's ruler and not
      // the one put in force.
      if (what == ursPerspectiveEdit) b->clearActiveAll();
      return true;
    }
    case ursParallel: {
      auto* a = dynamic_cast<TParallelData*>(r);
      auto* b = dynamic_cast<TParallelData*>(s);
      if (a == nullptr || b == nullptr) return false;
      swapThrough(*a, *b, [](TParallelData& to, const TParallelData& from) { to.copyData(from); });
      return true;
    }
    case ursRadiantOrCircle: {
      const auto densities = [](TRulerData& to, const TRulerData& from) {
        to.setDens(from.dens());
        to.setTmpDens(from.tmpDens());
      };
      // Two ruler classes share this state value, so the class of the listed ruler decides, and
      // the saved copy must match it.
      if (auto* a = dynamic_cast<TRadiantData*>(r)) {
        auto* b = dynamic_cast<TRadiantData*>(s);
        if (b == nullptr) return false;
        swapThrough(*a, *b, [&](TRadiantData& to, const TRadiantData& from) {
          to.copyData(from);
          densities(to, from);
        });
        return true;
      }
      auto* a = dynamic_cast<TCircleRulerData*>(r);
      auto* b = dynamic_cast<TCircleRulerData*>(s);
      if (a == nullptr || b == nullptr) return false;
      swapThrough(*a, *b,
                  [](TCircleRulerData& to, const TCircleRulerData& from) { to.copyData(from); });
      return true;
    }
  }
  return false;
}

Integer TRulerMngr::storedUniqueID(const TUndoObject& stored) const {
  const TRulerData* s = stored.as<TRulerData>();
  return s != nullptr ? s->uniqueID() : -1;
}

}  // namespace vg
