#include "ParallelEliminate.h"

#include <mpi.h>

#include <algorithm>

#include "BlockElimination.h"
#include "BlockEliminationTuning.h"
#include "ParallelState.h"
#include "Progress.h"
#include "SolveClock.h"
#include "SolveOutcome.h"

// Waits for the collectives of pRequests. The time until they complete, spent
// waiting for the other processes, goes to the spread end-of-block update,
// one tile at a time; the tests between tiles also move the collectives on.
// The clock tells the tests (TestPart) from the block once the update is
// done (IdlePart).
static void WaitAdvancingBlockEnd(EliminationRows* pElimination, int Count, MPI_Request* pRequests, SolvePart TestPart,
                                  SolvePart IdlePart) {
  int Done;
  MPI_Testall(Count, pRequests, &Done, MPI_STATUSES_IGNORE);
  while (!Done) {
    EndSolvePart(TestPart);
    const bool Advanced = AdvanceBlockEnd(pElimination);
    EndSolvePart(kBlockEnd);
    if (!Advanced) {
      MPI_Waitall(Count, pRequests, MPI_STATUSES_IGNORE);
      EndSolvePart(IdlePart);
      return;
    }
    MPI_Testall(Count, pRequests, &Done, MPI_STATUSES_IGNORE);
  }
  EndSolvePart(TestPart);
}

// The largest of the processes' candidates for the pivot of iteration Iter
// (MPI_MAXLOC, the lowest rank among equals); *pPivotPos gets this process's
// own. No candidate catches up with the spread update here: a catch-up on
// every process held up the reduction (bench/results.md, "The engine's
// choices"), and the winner's copies get it at the group's end.
static PivotCandidate ReducePivotCandidates(EliminationRows* pElimination, int Iter, int* pPivotPos) {
  PivotCandidate ProcPivot, Pivot;
  *pPivotPos = FindPivotCandidate(pElimination, Iter, &ProcPivot.Magnitude);
  ProcPivot.Rank = ProcRank;
  EndSolvePart(kPivotSearch);
  MPI_Request Request;
  MPI_Iallreduce(&ProcPivot, &Pivot, 1, MPI_DOUBLE_INT, MPI_MAXLOC, MPI_COMM_WORLD, &Request);
  WaitAdvancingBlockEnd(pElimination, 1, &Request, kReduceWait, kReduceIdle);
  return Pivot;
}

// The pivot row of iteration Iter, from the process that won the reduction
// (its row PivotPos there), in every process's slot for it: its global index
// into pRowOfIter[Iter], then the row.
static const double* BroadcastPivotRow(EliminationRows* pElimination, int Iter, int Root, int PivotPos) {
  double* pPivotRow = PivotRowSlot(pElimination, Iter);
  if (ProcRank == Root) {
    // Records the row's global index too, for the first broadcast.
    CompletePivotRow(pElimination, Iter, PivotPos);
    CopyOutPivotRow(pElimination, Iter, PivotPos, pPivotRow);
    EndSolvePart(kCompletion);
  }
  MPI_Request pRequests[2];
  MPI_Ibcast(&pRowOfIter[Iter], 1, MPI_INT, Root, MPI_COMM_WORLD, &pRequests[0]);
  // Only the part that CopyOutPivotRow fills: about half the row on average.
  const int Start = PivotRowStart(pElimination, Iter);
  MPI_Ibcast(pPivotRow + Start, pElimination->Size + 1 - Start, MPI_DOUBLE, Root, MPI_COMM_WORLD, &pRequests[1]);
  WaitAdvancingBlockEnd(pElimination, 2, pRequests, kRowWait, kRowIdle);
  return pPivotRow;
}

int ForcedGroupBlocks = 0;

// Blocks per group of the stripes of a solve of order Size. Every stripe
// completes its copies of all of a group's pivot rows, about 3 G ProcCount /
// (4 Size) of the work more for groups of G iterations (and as much again,
// at most twice, for the spread update that had not reached them when they
// went out), while an update of more iterations at once passes over the
// rows fewer times: groups stay at the first cost at most 5%, except that
// two blocks are worth up to 10%, since a one-block group's update makes
// only 2 x 64 flops per entry it loads and stores, which many processes
// sharing the memory pay for (bench/results.md, "The engine's choices").
static int StripeGroupBlocks(int Size) {
  if (ForcedGroupBlocks != 0) return ForcedGroupBlocks;
  const int WithinFivePercent = Size / (15 * ProcCount * kEliminationBlock);
  // Two blocks cost at most 10% wherever one costs at most 5%.
  if (WithinFivePercent == 0) return 1;
  return std::min(kGroupBlocks, std::max(2, WithinFivePercent));
}

double EliminationParallelBytes(int RowNum, int Size) {
  return EliminationBytes(RowNum, Size, kBlockEndSpread, StripeGroupBlocks(Size));
}

int EliminateForwardParallel(double* pProcRows, double* pProcVector, int Size, int RowNum) {
  EliminationRows Elimination;
  const bool Started = StartElimination(&Elimination, pProcRows, pProcVector, pIterOfProcRow, pRowOfIter,
                                        pStripeStart[ProcRank], RowNum, Size, kBlockEndSpread, StripeGroupBlocks(Size));
  int SingularColumn = kSolveLackedMemory;
  if (AgreeOnMemory(Started, nullptr, Size)) {
    SingularColumn = -1;
    for (int Iter = 0; Iter < Size; Iter++) {
      ShowProgress(Iter);
      int PivotPos;
      const PivotCandidate Pivot = ReducePivotCandidates(&Elimination, Iter, &PivotPos);
      // Every process holds the same Pivot, so all of them stop here together.
      if (Pivot.Magnitude == 0.0) {
        StopAtSingularColumn(&Elimination, Iter);
        EndSolvePart(kBlockEnd);
        SingularColumn = Iter;
        break;
      }
      EliminateColumnParallel(&Elimination, BroadcastPivotRow(&Elimination, Iter, Pivot.Rank, PivotPos), Iter);
    }
  }
  EndElimination(&Elimination);
  return SingularColumn;
}

void EliminateColumnParallel(EliminationRows* pElimination, const double* pPivotRowBuf, int Iter) {
  TakeInPivotRow(pElimination, Iter, pPivotRowBuf, pPivotRowBuf[pElimination->Size]);
  EndSolvePart(EndsBlock(Iter, pElimination->Size) ? kBlockEnd : kPanelUpdate);
}
