#include "SerialSolve.h"

#include <new>

#include "BlockElimination.h"
#include "FindPivotRow.h"
#include "Progress.h"

int* pRowOfIter = nullptr;
int* pIterOfRow = nullptr;

// The elimination engine's work memory, valid only inside EliminateForward.
static double* pEliminationWork = nullptr;

int SolveSerial(double* pMatrix, double* pVector, double* pResult, int Size) {
  pRowOfIter = new (std::nothrow) int[Size];
  pIterOfRow = new (std::nothrow) int[Size];
  int SingularColumn = kSolveLackedMemory;
  StartProgress(Size, true);
  if (pRowOfIter != nullptr && pIterOfRow != nullptr) {
    for (int r = 0; r < Size; r++) pIterOfRow[r] = -1;
    SingularColumn = EliminateForward(pMatrix, pVector, Size);
    if (SingularColumn == -1) SubstituteBackward(pMatrix, pVector, pResult, Size);
  }
  EndProgress();
  delete[] pRowOfIter;
  delete[] pIterOfRow;
  pRowOfIter = nullptr;
  pIterOfRow = nullptr;
  return SingularColumn;
}

int EliminateForward(double* pMatrix, double* pVector, int Size) {
  pEliminationWork = new (std::nothrow) double[EliminationWorkLength(Size, Size)];
  if (pEliminationWork == nullptr) return kSolveLackedMemory;
  int SingularColumn = -1;
  for (int Iter = 0; Iter < Size; Iter++) {
    ShowProgress(Iter);
    int PivotRow = SelectPivotRow(pMatrix, Size, Iter);
    if (PivotRow == -1) {
      // Leaves the rows as the elimination one column at a time leaves them.
      UpdateTrailingColumns(pMatrix, pIterOfRow, pEliminationWork, Size, Size, BlockStart(Iter), Iter);
      SingularColumn = Iter;
      break;
    }
    pRowOfIter[Iter] = PivotRow;
    pIterOfRow[PivotRow] = Iter;
    EliminateColumn(pMatrix, pVector, PivotRow, Iter, Size);
  }
  delete[] pEliminationWork;
  pEliminationWork = nullptr;
  return SingularColumn;
}

int SelectPivotRow(double* pMatrix, int Size, int Iter) {
  double Magnitude;
  return FindPivotRow(pMatrix, pIterOfRow, Size, Size, Iter, &Magnitude);
}

void EliminateColumn(double* pMatrix, double* pVector, int PivotRow, int Iter, int Size) {
  CompletePivotRow(pMatrix, pEliminationWork, Size, Size, Iter, PivotRow);
  TakeInPivotRow(pMatrix, pVector, pIterOfRow, pEliminationWork, Size, Size, Iter,
                 pMatrix + static_cast<long long>(PivotRow) * Size, pVector[PivotRow]);
  if (EndsBlock(Iter, Size))
    UpdateTrailingColumns(pMatrix, pIterOfRow, pEliminationWork, Size, Size, BlockStart(Iter), Iter + 1);
}

// Pivot rows that back substitution takes together, so that their chains of
// subtractions run side by side instead of one after the other.
constexpr int kSubstituteRows = 4;

void SubstituteBackward(double* pMatrix, double* pVector, double* pResult, int Size) {
  // Row by row: the pivot row of iteration i takes the unknowns after i in
  // falling order, the same subtractions in the same order as taking each
  // unknown out of every earlier row in turn, so the bits are the same, and
  // each row is read once, in place. The rows of iterations Last, Last-1, ...
  // go together over the unknowns after Last, then one by one.
  for (int Last = Size - 1; Last >= 0; Last -= kSubstituteRows) {
    const int Count = Last + 1 < kSubstituteRows ? Last + 1 : kSubstituteRows;
    double* pRows[kSubstituteRows];
    double Rhs[kSubstituteRows];
    for (int q = 0; q < Count; q++) {
      pRows[q] = pMatrix + static_cast<long long>(pRowOfIter[Last - q]) * Size;
      Rhs[q] = pVector[pRowOfIter[Last - q]];
    }
    for (int j = Size - 1; j > Last; j--) {
      for (int q = 0; q < Count; q++) {
        Rhs[q] = Rhs[q] - pRows[q][j] * pResult[j];
        pRows[q][j] = 0.0;
      }
    }
    for (int q = 0; q < Count; q++) {
      const int i = Last - q;
      for (int j = Last; j > i; j--) {
        Rhs[q] = Rhs[q] - pRows[q][j] * pResult[j];
        pRows[q][j] = 0.0;
      }
      pVector[pRowOfIter[i]] = Rhs[q];
      pResult[i] = Rhs[q] / pRows[q][i];
    }
  }
}
