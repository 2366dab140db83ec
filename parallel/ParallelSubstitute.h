#ifndef GAUSS_PARALLEL_SUBSTITUTE_H
#define GAUSS_PARALLEL_SUBSTITUTE_H

// Back substitution over the pivot order, from the last iteration down: the
// owner of each pivot row computes its unknown and broadcasts it, and every
// process removes it from its rows that served earlier (a window of unknowns
// at once, the pivot rows as their turn comes). pProcResult[i]
// receives the unknown of the iteration at which own row i served.
// Collective; pProcRows is only read.
void SubstituteBackwardParallel(double* pProcRows, double* pProcVector, double* pProcResult, int Size, int RowNum);

#endif
