/*
 * Picks the pivot row of one elimination step and subtracts multiples of it from the rows not yet
 * served; no row moves, as pIterOfRow alone tells which are done.
 */
#include "Elimination.h"

#include <cmath>

int FindPivotRow(const double* pRows, const int* pIterOfRow, int RowCount, int Size, int Iter, double* pMagnitude) {
  int BestRow = -1;
  double BestMagnitude = 0.0;
  for (int r = 0; r < RowCount; r++) {
    if (pIterOfRow[r] != -1) continue;
    double Magnitude = fabs(pRows[static_cast<long long>(r) * Size + Iter]);
    // A NaN compares false here, so it is never chosen.
    if (Magnitude > BestMagnitude) {
      BestRow = r;
      BestMagnitude = Magnitude;
    }
  }
  *pMagnitude = BestMagnitude;
  return BestRow;
}

void EliminateRows(double* pRows, double* pRhs, const int* pIterOfRow, int RowCount, int Size, int Iter,
                   const double* pPivotRow, double PivotRhs) {
  const double Pivot = pPivotRow[Iter];
  for (int r = 0; r < RowCount; r++) {
    // The caller must have marked the pivot row by now, or it would eliminate itself.
    if (pIterOfRow[r] != -1) continue;
    double* pRow = pRows + static_cast<long long>(r) * Size;
    const double Multiplier = pRow[Iter] / Pivot;
    // With pivot 4 and entry 2 the multiplier is 0.5, so an entry 5 under pivot entry 6 becomes 2.
    for (int j = Iter; j < Size; j++) pRow[j] = std::fma(-Multiplier, pPivotRow[j], pRow[j]);
    pRhs[r] = std::fma(-Multiplier, PivotRhs, pRhs[r]);
  }
}
