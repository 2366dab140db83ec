/*
 * Solves the triangular system that elimination leaves, one broadcast per unknown, moving each
 * known term into pProcVector, which is overwritten.
 */
#include "ParallelSubstitute.h"

#include <mpi.h>

#include "ParallelState.h"
#include "SolveClock.h"
#include "Stripes.h"

void SubstituteBackwardParallel(double* pProcRows, double* pProcVector, double* pProcResult, int Size, int RowNum) {
  for (int Iter = Size - 1; Iter >= 0; Iter--) {
    int IterProcRank;
    int IterPivotPos;
    double IterResult = 0.0;
    // pRowOfIter is the same everywhere, so all processes name the same broadcast root.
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
      // Rows that served at Iter or later are left alone: at Iter = 2 only those of iterations 0
      // and 1 change.
      if (pIterOfProcRow[i] < Iter) pProcVector[i] = pProcVector[i] - pProcRows[i * Size + Iter] * IterResult;
    }
  }
  EndSolvePart(kSubstitution);
}
