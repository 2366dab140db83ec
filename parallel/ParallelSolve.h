#ifndef GAUSS_PARALLEL_SOLVE_H
#define GAUSS_PARALLEL_SOLVE_H

#include "SolveOutcome.h"

// Forward elimination, then back substitution, on every process's stripe.
// Returns -1, or, alike on every process, the column in which no remaining
// row had a nonzero entry; the solve stops there and pProcResult is not
// written. Returns kSolveLackedMemory, alike on every process, when one of
// them could not allocate the solve's work memory, having said so.
int SolveParallel(double* pProcRows, double* pProcVector, double* pProcResult, int Size, int RowNum);

#endif
