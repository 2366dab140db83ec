#include "ParallelEliminate.h"

#include <mpi.h>

#include "Elimination.h"
#include "ParallelRun.h"
#include "ParallelSubstitute.h"

int SolveParallel(double* pProcRows, double* pProcVector, double* pProcResult, int Size, int RowNum) {
  int SingularColumn = EliminateForwardParallel(pProcRows, pProcVector, Size, RowNum);
  if (SingularColumn == -1) SubstituteBackwardParallel(pProcRows, pProcVector, pProcResult, Size, RowNum);
  return SingularColumn;
}

int EliminateForwardParallel(double* pProcRows, double* pProcVector, int Size, int RowNum) {
  double* pPivotRowBuf = new double[Size + 1];
  int SingularColumn = -1;
  for (int k = 0; k < Size; k++) {
    PivotCandidate ProcPivot;
    PivotCandidate Pivot;
    int PivotPos = FindPivotRow(pProcRows, pIterOfProcRow, RowNum, Size, k, &ProcPivot.Magnitude);
    ProcPivot.Rank = ProcRank;
    MPI_Allreduce(&ProcPivot, &Pivot, 1, MPI_DOUBLE_INT, MPI_MAXLOC, MPI_COMM_WORLD);
    // Every process holds the same Pivot, so all of them stop here together.
    if (Pivot.Magnitude == 0.0) {
      SingularColumn = k;
      break;
    }
    if (ProcRank == Pivot.Rank) {
      pIterOfProcRow[PivotPos] = k;
      pRowOfIter[k] = pStripeStart[ProcRank] + PivotPos;
    }
    MPI_Bcast(&pRowOfIter[k], 1, MPI_INT, Pivot.Rank, MPI_COMM_WORLD);
    if (ProcRank == Pivot.Rank) {
      for (int j = 0; j < Size; j++) pPivotRowBuf[j] = pProcRows[PivotPos * Size + j];
      pPivotRowBuf[Size] = pProcVector[PivotPos];
    }
    MPI_Bcast(pPivotRowBuf, Size + 1, MPI_DOUBLE, Pivot.Rank, MPI_COMM_WORLD);
    EliminateColumnParallel(pProcRows, pProcVector, pPivotRowBuf, Size, RowNum, k);
  }
  delete[] pPivotRowBuf;
  return SingularColumn;
}

void EliminateColumnParallel(double* pProcRows, double* pProcVector, const double* pPivotRowBuf, int Size, int RowNum,
                             int Iter) {
  EliminateRows(pProcRows, pProcVector, pIterOfProcRow, RowNum, Size, Iter, pPivotRowBuf, pPivotRowBuf[Size]);
}
