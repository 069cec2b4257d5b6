// The set-up of one column of a version-5 round nib: where its six sub-columns meet the ellipse.
#pragma once

#include "core/types.h"

namespace vg {

// The six sub-columns q = 1..6 of column i (indices 0, 7 and 8 unused): their offsets tq from
// the centre, the rows [top, bot] each covers (held to the rows drawn), which of them count,
// and the rows jTop..jBot and sub-columns qMin..qMax the counted ones reach (qMin > qMax: none).
// Sub-columns outside the ellipse hold 0 in top and bot.
struct SNibColumn {
  Single top[9], bot[9], tq[9];
  bool counts[9];
  Integer jTop, jBot, qMin, qMax;
};

// Column i of the ellipse of half-axes A (across) and B (along the column) centred at fa across
// and yc along, drawn over rows firstRow..lastRow of nb rows: one sub-column at a time (the
// reference).
void nibColumnPlain(Integer i, Single fa, Single A, Single B, Single yc, Integer firstRow,
                    Integer lastRow, Integer nb, SNibColumn& c);
// The same, the six sub-columns in one register where the processor has AVX2 (the same IEEE
// operations in the same order); elsewhere the plain form.
void nibColumnWide(Integer i, Single fa, Single A, Single B, Single yc, Integer firstRow,
                   Integer lastRow, Integer nb, SNibColumn& c);

}  // namespace vg
