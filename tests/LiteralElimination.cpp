/*
 * Solves a dense system by Gaussian elimination with partial pivoting, overwriting the matrix and
 * right-hand side. Rows never move: pRowOfIter and pIterOfRow record which row served which step,
 * and back substitution follows that record.
 */
#include "LiteralElimination.h"

#include <cmath>

int EliminateLiteral(double* pMatrix, double* pVector, int Size, int* pRowOfIter, int* pIterOfRow) {
  auto A = [&](int r, int j) -> double& { return pMatrix[static_cast<long long>(r) * Size + j]; };
  for (int r = 0; r < Size; r++) pIterOfRow[r] = -1;
  for (int k = 0; k < Size; k++) {
    int PivotRow = -1;
    double Largest = 0.0;
    for (int r = 0; r < Size; r++) {
      // Strictly greater, so the lowest row wins a tie and a column of zeros yields no pivot.
      if (pIterOfRow[r] == -1 && fabs(A(r, k)) > Largest) {
        PivotRow = r;
        Largest = fabs(A(r, k));
      }
    }
    if (PivotRow == -1) return k;
    pRowOfIter[k] = PivotRow;
    pIterOfRow[PivotRow] = k;
    double Pivot = A(PivotRow, k);
    for (int r = 0; r < Size; r++) {
      if (pIterOfRow[r] != -1) continue;
      // Taken before the loop, whose first pass overwrites A(r, k).
      double f = A(r, k) / Pivot;
      for (int j = k; j < Size; j++) A(r, j) = A(r, j) - f * A(PivotRow, j);
      pVector[r] = pVector[r] - f * pVector[PivotRow];
    }
  }
  return -1;
}

int SolveLiteral(double* pMatrix, double* pVector, double* pResult, int Size, int* pRowOfIter, int* pIterOfRow) {
  auto A = [&](int r, int j) -> double& { return pMatrix[static_cast<long long>(r) * Size + j]; };
  int SingularColumn = EliminateLiteral(pMatrix, pVector, Size, pRowOfIter, pIterOfRow);
  if (SingularColumn != -1) return SingularColumn;
  // Runs from the last unknown down, clearing each from the pivot rows of earlier steps.
  for (int i = Size - 1; i >= 0; i--) {
    int r = pRowOfIter[i];
    pResult[i] = pVector[r] / A(r, i);
    for (int j = 0; j < i; j++) {
      int s = pRowOfIter[j];
      pVector[s] = pVector[s] - A(s, i) * pResult[i];
      A(s, i) = 0.0;
    }
  }
  return -1;
}
