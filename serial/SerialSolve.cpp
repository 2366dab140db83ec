#include "SerialSolve.h"

#include <new>

#include "BlockElimination.h"
#include "BlockEliminationTuning.h"
#include "Progress.h"

int* pRowOfIter = nullptr;
int* pIterOfRow = nullptr;
void (*pAfterColumn)(const EliminationRows* pElimination, int Iter) = nullptr;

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
  EliminationRows Elimination;
  if (!StartElimination(&Elimination, pMatrix, pVector, pIterOfRow, pRowOfIter, 0, Size, Size, kBlockEndGrouped,
                        kGroupBlocks))
    return kSolveLackedMemory;
  int SingularColumn = -1;
  for (int Iter = 0; Iter < Size; Iter++) {
    ShowProgress(Iter);
    int PivotRow = SelectPivotRow(&Elimination, Iter);
    if (PivotRow == -1) {
      StopAtSingularColumn(&Elimination, Iter);
      SingularColumn = Iter;
      break;
    }
    EliminateColumn(&Elimination, PivotRow, Iter);
    if (pAfterColumn != nullptr) pAfterColumn(&Elimination, Iter);
  }
  EndElimination(&Elimination);
  return SingularColumn;
}

int SelectPivotRow(const EliminationRows* pElimination, int Iter) {
  double Magnitude;
  return FindPivotCandidate(pElimination, Iter, &Magnitude);
}

void EliminateColumn(EliminationRows* pElimination, int PivotRow, int Iter) {
  CompletePivotRow(pElimination, Iter, PivotRow);
  TakeInOwnPivotRow(pElimination, Iter, PivotRow);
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
