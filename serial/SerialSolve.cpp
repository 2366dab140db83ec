#include "SerialSolve.h"

#include <cmath>

#include "Elimination.h"

int* pRowOfIter = nullptr;
int* pIterOfRow = nullptr;

int SolveSerial(double* pMatrix, double* pVector, double* pResult, int Size) {
  pRowOfIter = new int[Size];
  pIterOfRow = new int[Size];
  for (int r = 0; r < Size; r++) pIterOfRow[r] = -1;
  int SingularColumn = EliminateForward(pMatrix, pVector, Size);
  if (SingularColumn == -1) SubstituteBackward(pMatrix, pVector, pResult, Size);
  delete[] pRowOfIter;
  delete[] pIterOfRow;
  pRowOfIter = nullptr;
  pIterOfRow = nullptr;
  return SingularColumn;
}

int EliminateForward(double* pMatrix, double* pVector, int Size) {
  for (int Iter = 0; Iter < Size; Iter++) {
    int PivotRow = SelectPivotRow(pMatrix, Size, Iter);
    if (PivotRow == -1) return Iter;
    pRowOfIter[Iter] = PivotRow;
    pIterOfRow[PivotRow] = Iter;
    EliminateColumn(pMatrix, pVector, PivotRow, Iter, Size);
  }
  return -1;
}

int SelectPivotRow(double* pMatrix, int Size, int Iter) {
  double Magnitude;
  return FindPivotRow(pMatrix, pIterOfRow, Size, Size, Iter, &Magnitude);
}

void EliminateColumn(double* pMatrix, double* pVector, int PivotRow, int Iter, int Size) {
  EliminateRows(pMatrix, pVector, pIterOfRow, Size, Size, Iter, pMatrix + static_cast<long long>(PivotRow) * Size,
                pVector[PivotRow]);
}

void SubstituteBackward(double* pMatrix, double* pVector, double* pResult, int Size) {
  for (int i = Size - 1; i >= 0; i--) {
    int r = pRowOfIter[i];
    pResult[i] = pVector[r] / pMatrix[static_cast<long long>(r) * Size + i];
    for (int j = 0; j < i; j++) {
      int s = pRowOfIter[j];
      double* pCoefficient = &pMatrix[static_cast<long long>(s) * Size + i];
      pVector[s] = std::fma(-*pCoefficient, pResult[i], pVector[s]);
      *pCoefficient = 0.0;
    }
  }
}
