// The panel of a step: its columns of the remaining rows held column by
// column, moved in and out of the rows, and the pivot search along it.

#include <cmath>

#include "BlockEliminationParts.h"

// Remaining rows ahead whose lines the panel's moves fetch: each row's line
// lies far from the last one's, and the moves wait for nothing else.
constexpr int kMoveAhead = 16;

// The step's columns from StepStart on, of the remaining rows, from the rows
// into the panel.
void LoadPanel(EliminationRows* pElimination, int StepStart) {
  const int Width = std::min(kPanelStep, pElimination->Size - StepStart);
  const int* pRemaining = pElimination->pRemaining;
  for (int i = 0; i < pElimination->RemainingCount; i++) {
    if (i + kMoveAhead < pElimination->RemainingCount)
      __builtin_prefetch(RowOf(pElimination, pRemaining[i + kMoveAhead]) + StepStart);
    const double* pRow = RowOf(pElimination, pRemaining[i]) + StepStart;
    for (int j = 0; j < Width; j++) PanelColumnOf(pElimination, j)[pRemaining[i]] = pRow[j];
  }
}

// Row Row's line of the panel of the step Bounds back into the row (the
// step's columns) and into the work memory pWork (its first MultiplierCount
// multipliers).
void StorePanelLine(EliminationRows* pElimination, const StepBounds& Bounds, double* pWork, int Row,
                    int MultiplierCount) {
  double* pRow = RowOf(pElimination, Row) + Bounds.StepStart;
  for (int j = 0; j < Bounds.StepEnd - Bounds.StepStart; j++) pRow[j] = PanelColumnOf(pElimination, j)[Row];
  double* pMultipliers = MultipliersOf(pElimination, pWork, Row) + Bounds.StepStart - Bounds.GroupStart;
  for (int t = 0; t < MultiplierCount; t++) pMultipliers[t] = PanelMultipliersOf(pElimination, t)[Row];
}

// The step of iteration Iter, done: its columns from the panel back into the
// remaining rows, its multipliers into the work memory.
void StorePanel(EliminationRows* pElimination, int Iter) {
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  double* pWork = WorkOf(pElimination, Iter);
  const int* pRemaining = pElimination->pRemaining;
  for (int i = 0; i < pElimination->RemainingCount; i++) {
    if (i + kMoveAhead < pElimination->RemainingCount) {
      __builtin_prefetch(RowOf(pElimination, pRemaining[i + kMoveAhead]) + Bounds.StepStart, 1);
      __builtin_prefetch(
          MultipliersOf(pElimination, pWork, pRemaining[i + kMoveAhead]) + Bounds.StepStart - Bounds.GroupStart, 1);
    }
    StorePanelLine(pElimination, Bounds, pWork, pRemaining[i], Iter + 1 - Bounds.StepStart);
  }
}

int FindPivotCandidate(const EliminationRows* pElimination, int Iter, double* pMagnitude) {
  const double* pColumn = PanelColumnOf(pElimination, Iter - BoundsOf(pElimination, Iter).StepStart);
  const RowRange Rows = RemainingRange(pElimination);
  // The largest magnitude first (a NaN never wins), then the first row that
  // has it.
  double BestMagnitude = 0.0;
  for (int r = Rows.First; r < Rows.End; r++)
    BestMagnitude = fabs(pColumn[r]) > BestMagnitude ? fabs(pColumn[r]) : BestMagnitude;
  *pMagnitude = BestMagnitude;
  if (BestMagnitude == 0.0) return -1;
  int BestRow = Rows.First;
  while (fabs(pColumn[BestRow]) != BestMagnitude) BestRow++;
  return BestRow;
}
