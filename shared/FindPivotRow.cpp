/*
 * Scans one column for the unserved row with the largest absolute entry, leaving the rows and
 * their marks unchanged.
 */
#include "FindPivotRow.h"

#include <cmath>

int FindPivotRow(const double* pRows, const int* pIterOfRow, int RowCount, int Size, int Iter, double* pMagnitude) {
  int BestRow = -1;
  double BestMagnitude = 0.0;
  for (int r = 0; r < RowCount; r++) {
    if (pIterOfRow[r] != -1) continue;
    double Magnitude = fabs(pRows[static_cast<long long>(r) * Size + Iter]);
    // NaN entries fail this comparison and are passed over.
    if (Magnitude > BestMagnitude) {
      BestRow = r;
      BestMagnitude = Magnitude;
    }
  }
  *pMagnitude = BestMagnitude;
  return BestRow;
}
