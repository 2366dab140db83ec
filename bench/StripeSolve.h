#ifndef GAUSS_STRIPE_SOLVE_H
#define GAUSS_STRIPE_SOLVE_H

// stripegauss's solve of one system, from the scatter to the gather, without
// the distribution trace. Every process calls it. On the root pMatrix
// (row-major) and pVector hold the system, which stays unchanged, and
// pResult receives x_k at index k; elsewhere the three are null. The run's
// arrays are set up as stripegauss sets them up for order Size, outside the
// timing. *pSolveTime gets the seconds from the start of ScatterStripes to
// the end of GatherSolution, *pMoveTime those of the scatter and the gather,
// both as the root sees them; *pWorkBytes the most that the solve allocated
// on any process.
void SolveStripes(const double* pMatrix, const double* pVector, double* pResult, int Size, double* pSolveTime,
                  double* pMoveTime, long long* pWorkBytes);

#endif
