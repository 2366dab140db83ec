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

// Blocks per group of the stripes, 1 ... kGroupBlocks, for a test that
// reaches every group length (any gives the same bits); 0, as in the
// program: chosen by the order.
extern int ForcedGroupBlocks;

// Bytes that EliminateForwardParallel allocates on a process of RowNum rows:
// the engine's, with two blocks' work memories and the block's pivot rows.
double EliminationParallelBytes(int RowNum, int Size);

// Reduces the stripes with a globally chosen pivot row per column, recording
// the choices in pRowOfIter and pIterOfProcRow. Collective. Returns -1, the
// column without a pivot, where it stops, or kSolveLackedMemory.
int EliminateForwardParallel(double* pProcRows, double* pProcVector, int Size, int RowNum);

// Eliminates column Iter from this process's remaining rows with the pivot
// row in pPivotRowBuf (Size entries, then its right-hand side).
void EliminateColumnParallel(EliminationRows* pElimination, const double* pPivotRowBuf, int Iter);

#endif
