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

// The elimination engine's work memories, valid only inside
// EliminateForwardParallel. Blocks take turns with them, so that a block's
// end-of-block update can be swept while the next block runs in the other.
static double* ppEliminationWork[2] = {nullptr, nullptr};
static TrailingSweep Sweep;

static double* WorkOfBlock(int Iter) { return ppEliminationWork[Iter / kEliminationBlock % 2]; }

static void ReleaseEliminationWork() {
  for (double*& pWork : ppEliminationWork) {
    delete[] pWork;
    pWork = nullptr;
  }
}

static bool AdvanceSweep(double* pProcRows, int Size, int RowNum) {
  return AdvanceTrailingSweep(&Sweep, pProcRows, pIterOfProcRow, WorkOfBlock(Sweep.FirstIter), RowNum, Size);
}

static void FinishSweep(double* pProcRows, int Size, int RowNum) {
  while (AdvanceSweep(pProcRows, Size, RowNum)) {
  }
}

// Waits for the collectives of pRequests. The time until they complete, spent
// waiting for the other processes, goes to the sweep, one tile at a time;
// the tests between tiles also move the collectives on.
static void WaitSweeping(int Count, MPI_Request* pRequests, SolvePart WaitPart, double* pProcRows, int Size,
                         int RowNum) {
  int Done;
  MPI_Testall(Count, pRequests, &Done, MPI_STATUSES_IGNORE);
  while (!Done) {
    EndSolvePart(WaitPart);
    const bool Swept = AdvanceSweep(pProcRows, Size, RowNum);
    EndSolvePart(PART_BLOCK_END);
    if (!Swept) {
      MPI_Waitall(Count, pRequests, MPI_STATUSES_IGNORE);
      break;
    }
    MPI_Testall(Count, pRequests, &Done, MPI_STATUSES_IGNORE);
  }
  EndSolvePart(WaitPart);
}

double EliminationParallelBytes(int RowNum, int Size) {
  return sizeof(double) * (Size + 1.0 + 2.0 * EliminationWorkLength(RowNum, Size));
}

int EliminateForwardParallel(double* pProcRows, double* pProcVector, int Size, int RowNum) {
  double* pPivotRowBuf = new (std::nothrow) double[Size + 1];
  for (double*& pWork : ppEliminationWork) pWork = new (std::nothrow) double[EliminationWorkLength(RowNum, Size)];
  if (!AgreeOnMemory(pPivotRowBuf != nullptr && ppEliminationWork[0] != nullptr && ppEliminationWork[1] != nullptr,
                     nullptr, Size)) {
    delete[] pPivotRowBuf;
    ReleaseEliminationWork();
    return kSolveLackedMemory;
  }
  StartTrailingSweep(&Sweep, ppEliminationWork[0], RowNum, Size, 0, 0);
  int SingularColumn = -1;
  for (int k = 0; k < Size; k++) {
    ShowProgress(k);
    PivotCandidate ProcPivot;
    PivotCandidate Pivot;
    int PivotPos = FindPivotRow(pProcRows, pIterOfProcRow, RowNum, Size, k, &ProcPivot.Magnitude);
    ProcPivot.Rank = ProcRank;
    EndSolvePart(PART_PIVOT_SEARCH);
    MPI_Request pRequests[2];
    MPI_Iallreduce(&ProcPivot, &Pivot, 1, MPI_DOUBLE_INT, MPI_MAXLOC, MPI_COMM_WORLD, &pRequests[0]);
    WaitSweeping(1, pRequests, PART_REDUCE_WAIT, pProcRows, Size, RowNum);
    // Every process holds the same Pivot, so all of them stop here together.
    if (Pivot.Magnitude == 0.0) {
      // Leaves the stripe as the elimination one column at a time leaves it.
      FinishSweep(pProcRows, Size, RowNum);
      UpdateTrailingColumns(pProcRows, pIterOfProcRow, WorkOfBlock(k), RowNum, Size, BlockStart(k), k);
      EndSolvePart(PART_BLOCK_END);
      SingularColumn = k;
      break;
    }
    if (ProcRank == Pivot.Rank) {
      pIterOfProcRow[PivotPos] = k;
      pRowOfIter[k] = pStripeStart[ProcRank] + PivotPos;
    }
    MPI_Ibcast(&pRowOfIter[k], 1, MPI_INT, Pivot.Rank, MPI_COMM_WORLD, &pRequests[0]);
    if (ProcRank == Pivot.Rank) {
      // The broadcast row holds every update up to this iteration.
      CatchUpSweptRow(Sweep, pProcRows, WorkOfBlock(Sweep.FirstIter), RowNum, Size, PivotPos);
      CompletePivotRow(pProcRows, WorkOfBlock(k), RowNum, Size, k, PivotPos);
      for (int j = 0; j < Size; j++) pPivotRowBuf[j] = pProcRows[PivotPos * Size + j];
      pPivotRowBuf[Size] = pProcVector[PivotPos];
      EndSolvePart(PART_COMPLETION);
    }
    MPI_Ibcast(pPivotRowBuf, Size + 1, MPI_DOUBLE, Pivot.Rank, MPI_COMM_WORLD, &pRequests[1]);
    WaitSweeping(2, pRequests, PART_ROW_WAIT, pProcRows, Size, RowNum);
    EliminateColumnParallel(pProcRows, pProcVector, pPivotRowBuf, Size, RowNum, k);
  }
  delete[] pPivotRowBuf;
  ReleaseEliminationWork();
  return SingularColumn;
}

void EliminateColumnParallel(double* pProcRows, double* pProcVector, const double* pPivotRowBuf, int Size, int RowNum,
                             int Iter) {
  TakeInPivotRow(pProcRows, pProcVector, pIterOfProcRow, WorkOfBlock(Iter), RowNum, Size, Iter, pPivotRowBuf,
                 pPivotRowBuf[Size]);
  EndSolvePart(PART_PANEL_UPDATE);
  if (EndsBlock(Iter, Size)) {
    // Only the next block's columns are needed at once; the rest waits for
    // the next block's waits.
    FinishSweep(pProcRows, Size, RowNum);
    UpdateNextBlockColumns(pProcRows, pIterOfProcRow, WorkOfBlock(Iter), RowNum, Size, BlockStart(Iter), Iter + 1);
    StartTrailingSweep(&Sweep, WorkOfBlock(Iter), RowNum, Size, BlockStart(Iter), Iter + 1);
    EndSolvePart(PART_BLOCK_END);
  }
}
