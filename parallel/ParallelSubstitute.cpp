#include "ParallelSubstitute.h"

#include <mpi.h>

#include <algorithm>
#include <cstddef>

#include "ParallelState.h"
#include "SolveClock.h"
#include "Stripes.h"

// Unknowns that the rows take in together: a row then reads its coefficients
// of them side by side, not one entry of each row of the stripe per unknown.
constexpr int kSubstituteWindow = 128;

// Rhs less the unknowns of iterations Top down to Last (pWindowResults[Top -
// k] for iteration k) times pRow's coefficients of them, taken in falling
// order as one at a time, so that the bits are the same.
static double TakeOutUnknowns(double Rhs, const double* pRow, int Top, int Last, const double* pWindowResults) {
  for (int k = Top; k >= Last; k--) Rhs = Rhs - pRow[k] * pWindowResults[Top - k];
  return Rhs;
}

void SubstituteBackwardParallel(double* pProcRows, double* pProcVector, double* pProcResult, int Size, int RowNum) {
  double pWindowResults[kSubstituteWindow];
  for (int Top = Size - 1; Top >= 0; Top -= kSubstituteWindow) {
    const int Bottom = std::max(Top - kSubstituteWindow + 1, 0);
    for (int Iter = Top; Iter >= Bottom; Iter--) {
      int IterProcRank;
      int IterPivotPos;
      double IterResult = 0.0;
      LocateRowOwner(pRowOfIter[Iter], &IterProcRank, &IterPivotPos);
      if (ProcRank == IterProcRank) {
        // The pivot row has taken the unknowns before the window; it takes
        // the window's so far now, the rest of the stripe at the window's end.
        const double* pRow = pProcRows + static_cast<size_t>(IterPivotPos) * Size;
        pProcVector[IterPivotPos] = TakeOutUnknowns(pProcVector[IterPivotPos], pRow, Top, Iter + 1, pWindowResults);
        IterResult = pProcVector[IterPivotPos] / pRow[Iter];
        pProcResult[IterPivotPos] = IterResult;
      }
      EndSolvePart(kSubstitution);
      MPI_Bcast(&IterResult, 1, MPI_DOUBLE, IterProcRank, MPI_COMM_WORLD);
      EndSolvePart(kResultWait);
      pWindowResults[Top - Iter] = IterResult;
    }
    // The rest of the stripe: every row that served before the window.
    for (int i = 0; i < RowNum; i++)
      if (pIterOfProcRow[i] < Bottom)
        pProcVector[i] =
            TakeOutUnknowns(pProcVector[i], pProcRows + static_cast<size_t>(i) * Size, Top, Bottom, pWindowResults);
  }
  EndSolvePart(kSubstitution);
}
