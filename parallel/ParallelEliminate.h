#ifndef GAUSS_PARALLEL_ELIMINATE_H
#define GAUSS_PARALLEL_ELIMINATE_H

#include <cstddef>

#include "BlockElimination.h"

// One pivot offer, laid out as one element of MPI_DOUBLE_INT.
struct PivotCandidate {
  double Magnitude;  // of the offered entry; 0.0 when there is none
  int Rank;          // of the offering process
};
static_assert(offsetof(PivotCandidate, Magnitude) == 0 && offsetof(PivotCandidate, Rank) == sizeof(double),
              "PivotCandidate must be a double followed by an int, as MPI_DOUBLE_INT");

// Forward elimination, then back substitution, on every process's stripe.
// Returns -1, or, alike on every process, the column in which no remaining
// row had a nonzero entry; the solve stops there and pProcResult is not
// written. Returns kSolveLackedMemory, alike on every process, when one of
// them could not allocate the solve's work memory, having said so.
int SolveParallel(double* pProcRows, double* pProcVector, double* pProcResult, int Size, int RowNum);

// Bytes that EliminateForwardParallel allocates on a process of RowNum rows:
// the pivot row buffer and two blocks' work memories.
double EliminationParallelBytes(int RowNum, int Size);

// Reduces the stripes with a globally chosen pivot row per column, recording
// the choices in pRowOfIter and pIterOfProcRow. Collective. Returns -1, the
// column without a pivot, where it stops, or kSolveLackedMemory.
int EliminateForwardParallel(double* pProcRows, double* pProcVector, int Size, int RowNum);

// Eliminates column Iter from this process's remaining rows with the pivot
// row in pPivotRowBuf (Size entries, then its right-hand side).
void EliminateColumnParallel(EliminationRows* pElimination, const double* pPivotRowBuf, int Iter);

#endif
