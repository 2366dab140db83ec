#include "ParallelSubstitute.h"

#include <mpi.h>

#include "ParallelRun.h"
#include "SolveClock.h"

void LocateRowOwner(int g, int* IterProcRank, int* IterPivotPos) {
  // Starts never decrease, so exactly one stripe covers g: one that ends at
  // the next rank's start, or else the last one, which holds every row from
  // its start on.
  int Owner = ProcCount - 1;
  for (int r = 0; r < ProcCount - 1; r++) {
    if (pStripeStart[r] <= g && g < pStripeStart[r + 1]) Owner = r;
  }
  *IterProcRank = Owner;
  *IterPivotPos = g - pStripeStart[Owner];
}

void SubstituteBackwardParallel(double* pProcRows, double* pProcVector, double* pProcResult, int Size, int RowNum) {
  for (int Iter = Size - 1; Iter >= 0; Iter--) {
    int IterProcRank;
    int IterPivotPos;
    double IterResult = 0.0;
    LocateRowOwner(pRowOfIter[Iter], &IterProcRank, &IterPivotPos);
    if (ProcRank == IterProcRank) {
      IterResult = pProcVector[IterPivotPos] / pProcRows[IterPivotPos * Size + Iter];
      pProcResult[IterPivotPos] = IterResult;
    }
    EndSolvePart(kSubstitution);
    MPI_Bcast(&IterResult, 1, MPI_DOUBLE, IterProcRank, MPI_COMM_WORLD);
    EndSolvePart(kResultWait);
    // The same update as the serial back substitution, so that both programs
    // print the same solution.
    for (int i = 0; i < RowNum; i++) {
      if (pIterOfProcRow[i] < Iter) pProcVector[i] = pProcVector[i] - pProcRows[i * Size + Iter] * IterResult;
    }
  }
  EndSolvePart(kSubstitution);
}
