#include "ParallelEliminate.h"

#include <mpi.h>

#include "BlockElimination.h"
#include "BlockEliminationTuning.h"
#include "ParallelRun.h"
#include "Progress.h"
#include "SolveClock.h"
#include "SolveOutcome.h"

// Waits for the collectives of pRequests. The time until they complete, spent
// waiting for the other processes, goes to the spread end-of-block update,
// one tile at a time; the tests between tiles also move the collectives on.
static void WaitAdvancingBlockEnd(EliminationRows* pElimination, int Count, MPI_Request* pRequests,
                                  SolvePart WaitPart) {
  int Done;
  MPI_Testall(Count, pRequests, &Done, MPI_STATUSES_IGNORE);
  while (!Done) {
    EndSolvePart(WaitPart);
    const bool Advanced = AdvanceBlockEnd(pElimination);
    EndSolvePart(kBlockEnd);
    if (!Advanced) {
      MPI_Waitall(Count, pRequests, MPI_STATUSES_IGNORE);
      break;
    }
    MPI_Testall(Count, pRequests, &Done, MPI_STATUSES_IGNORE);
  }
  EndSolvePart(WaitPart);
}

double EliminationParallelBytes(int RowNum, int Size) { return EliminationBytes(RowNum, Size, kBlockEndSpread); }

int EliminateForwardParallel(double* pProcRows, double* pProcVector, int Size, int RowNum) {
  EliminationRows Elimination;
  const bool Started =
      StartElimination(&Elimination, pProcRows, pProcVector, pIterOfProcRow, RowNum, Size, kBlockEndSpread);
  int SingularColumn = kSolveLackedMemory;
  if (AgreeOnMemory(Started, nullptr, Size)) {
    SingularColumn = -1;
    for (int k = 0; k < Size; k++) {
      ShowProgress(k);
      PivotCandidate ProcPivot;
      PivotCandidate Pivot;
      int PivotPos = FindPivotCandidate(&Elimination, k, &ProcPivot.Magnitude);
      ProcPivot.Rank = ProcRank;
      EndSolvePart(kPivotSearch);
      MPI_Request pRequests[2];
      MPI_Iallreduce(&ProcPivot, &Pivot, 1, MPI_DOUBLE_INT, MPI_MAXLOC, MPI_COMM_WORLD, &pRequests[0]);
      CatchUpPivotCandidate(&Elimination, PivotPos);
      EndSolvePart(kCompletion);
      WaitAdvancingBlockEnd(&Elimination, 1, pRequests, kReduceWait);
      // Every process holds the same Pivot, so all of them stop here together.
      if (Pivot.Magnitude == 0.0) {
        StopAtSingularColumn(&Elimination, k);
        EndSolvePart(kBlockEnd);
        SingularColumn = k;
        break;
      }
      if (ProcRank == Pivot.Rank) pRowOfIter[k] = pStripeStart[ProcRank] + PivotPos;
      MPI_Ibcast(&pRowOfIter[k], 1, MPI_INT, Pivot.Rank, MPI_COMM_WORLD, &pRequests[0]);
      double* pPivotRowBuf = PivotRowSlot(&Elimination, k);
      if (ProcRank == Pivot.Rank) {
        CompletePivotRow(&Elimination, k, PivotPos);
        CopyOutPivotRow(&Elimination, k, PivotPos, pPivotRowBuf);
        EndSolvePart(kCompletion);
      }
      MPI_Ibcast(pPivotRowBuf, Size + 1, MPI_DOUBLE, Pivot.Rank, MPI_COMM_WORLD, &pRequests[1]);
      WaitAdvancingBlockEnd(&Elimination, 2, pRequests, kRowWait);
      EliminateColumnParallel(&Elimination, pPivotRowBuf, k);
    }
  }
  EndElimination(&Elimination);
  return SingularColumn;
}

void EliminateColumnParallel(EliminationRows* pElimination, const double* pPivotRowBuf, int Iter) {
  TakeInPivotRow(pElimination, Iter, pPivotRowBuf, pPivotRowBuf[pElimination->Size]);
  EndSolvePart(EndsBlock(Iter, pElimination->Size) ? kBlockEnd : kPanelUpdate);
}
