/*
 * Chains the two solve phases, which share the pivot order through the program-wide arrays.
 */
#include "ParallelSolve.h"

#include "ParallelEliminate.h"
#include "ParallelState.h"
#include "ParallelSubstitute.h"
#include "Progress.h"

int SolveParallel(double* pProcRows, double* pProcVector, double* pProcResult, int Size, int RowNum) {
  StartProgress(Size, ProcRank == 0);
  int SingularColumn = EliminateForwardParallel(pProcRows, pProcVector, Size, RowNum);
  // Every process holds the same value, so all skip the broadcasts together.
  if (SingularColumn == -1) SubstituteBackwardParallel(pProcRows, pProcVector, pProcResult, Size, RowNum);
  EndProgress();
  return SingularColumn;
}
