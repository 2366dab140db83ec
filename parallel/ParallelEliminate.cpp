#include "ParallelEliminate.h"

#include <mpi.h>
#include <new>

#include "BlockElimination.h"
#include "FindPivotRow.h"
#include "ParallelRun.h"
#include "ParallelSubstitute.h"
#include "Progress.h"
#include "SolveClock.h"

int SolveParallel(double* pProcRows, double* pProcVector, double* pProcResult, int Size, int RowNum) {
  StartProgress(Size, ProcRank == 0);
  int SingularColumn = EliminateForwardParallel(pProcRows, pProcVector, Size, RowNum);
  if (SingularColumn == -1) SubstituteBackwardParallel(pProcRows, pProcVector, pProcResult, Size, RowNum);
  EndProgress();
  return SingularColumn;
}

// The elimination engine's work memory, valid only inside
// EliminateForwardParallel.
static double* pEliminationWork = nullptr;

int EliminateForwardParallel(double* pProcRows, double* pProcVector, int Size, int RowNum) {
  double* pPivotRowBuf = new (std::nothrow) double[Size + 1];
  pEliminationWork = new (std::nothrow) double[EliminationWorkLength(RowNum, Size)];
  if (!AgreeOnMemory(pPivotRowBuf != nullptr && pEliminationWork != nullptr, nullptr, Size)) {
    delete[] pPivotRowBuf;
    delete[] pEliminationWork;
    pEliminationWork = nullptr;
    return kSolveLackedMemory;
  }
  int SingularColumn = -1;
  for (int k = 0; k < Size; k++) {
    ShowProgress(k);
    PivotCandidate ProcPivot;
    PivotCandidate Pivot;
    int PivotPos = FindPivotRow(pProcRows, pIterOfProcRow, RowNum, Size, k, &ProcPivot.Magnitude);
    ProcPivot.Rank = ProcRank;
    EndSolvePart(PART_PIVOT_SEARCH);
    MPI_Allreduce(&ProcPivot, &Pivot, 1, MPI_DOUBLE_INT, MPI_MAXLOC, MPI_COMM_WORLD);
    EndSolvePart(PART_REDUCE_WAIT);
    // Every process holds the same Pivot, so all of them stop here together.
    if (Pivot.Magnitude == 0.0) {
      // Leaves the stripe as the elimination one column at a time leaves it.
      UpdateTrailingColumns(pProcRows, pIterOfProcRow, pEliminationWork, RowNum, Size, BlockStart(k), k);
      EndSolvePart(PART_BLOCK_END);
      SingularColumn = k;
      break;
    }
    if (ProcRank == Pivot.Rank) {
      pIterOfProcRow[PivotPos] = k;
      pRowOfIter[k] = pStripeStart[ProcRank] + PivotPos;
    }
    MPI_Bcast(&pRowOfIter[k], 1, MPI_INT, Pivot.Rank, MPI_COMM_WORLD);
    EndSolvePart(PART_INDEX_WAIT);
    if (ProcRank == Pivot.Rank) {
      // The broadcast row holds every update up to this iteration.
      CompletePivotRow(pProcRows, pEliminationWork, RowNum, Size, k, PivotPos);
      for (int j = 0; j < Size; j++) pPivotRowBuf[j] = pProcRows[PivotPos * Size + j];
      pPivotRowBuf[Size] = pProcVector[PivotPos];
      EndSolvePart(PART_COMPLETION);
    }
    MPI_Bcast(pPivotRowBuf, Size + 1, MPI_DOUBLE, Pivot.Rank, MPI_COMM_WORLD);
    EndSolvePart(PART_ROW_WAIT);
    EliminateColumnParallel(pProcRows, pProcVector, pPivotRowBuf, Size, RowNum, k);
  }
  delete[] pPivotRowBuf;
  delete[] pEliminationWork;
  pEliminationWork = nullptr;
  return SingularColumn;
}

void EliminateColumnParallel(double* pProcRows, double* pProcVector, const double* pPivotRowBuf, int Size, int RowNum,
                             int Iter) {
  TakeInPivotRow(pProcRows, pProcVector, pIterOfProcRow, pEliminationWork, RowNum, Size, Iter, pPivotRowBuf,
                 pPivotRowBuf[Size]);
  EndSolvePart(PART_PANEL_UPDATE);
  if (EndsBlock(Iter, Size)) {
    UpdateTrailingColumns(pProcRows, pIterOfProcRow, pEliminationWork, RowNum, Size, BlockStart(Iter), Iter + 1);
    EndSolvePart(PART_BLOCK_END);
  }
}
