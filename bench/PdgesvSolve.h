#ifndef GAUSS_PDGESV_SOLVE_H
#define GAUSS_PDGESV_SOLVE_H

// One solve by ScaLAPACK's pdgesv on a GridRows x GridCols grid of all the
// processes (GridRows * GridCols of them), blocks of BlockSize x BlockSize.
// Every process calls it. On the root, pMatrix (Size x Size, row-major, as
// the programs hold it) and pVector hold the system, which stays unchanged,
// and pResult receives x; elsewhere the three are null. *pSolveTime gets the
// seconds of pdgesv alone, *pMoveTime those of distributing the system from
// the root and collecting x back (both as the root sees them). Returns
// pdgesv's INFO (0: solved).
int SolvePdgesv(const double* pMatrix, const double* pVector, double* pResult, int Size, int GridRows, int GridCols,
                int BlockSize, double* pSolveTime, double* pMoveTime);

// Ends BLACS without ending MPI.
void ReleaseBlacs();

#endif
