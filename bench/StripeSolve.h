#ifndef GAUSS_STRIPE_SOLVE_H
#define GAUSS_STRIPE_SOLVE_H

#include "SolveClock.h"

// stripegauss's solve of one system, from the scatter to the gather, without
// the distribution trace. Every process calls it. On the root pMatrix
// (row-major) and pVector hold the system, which stays unchanged, and
// pResult receives x_k at index k; elsewhere the three are null. The run's
// arrays are set up as stripegauss sets them up for order Size, outside the
// timing. *pSolveTime gets the seconds from the start of ScatterStripes to
// the end of GatherSolution, *pMoveTime those of the scatter and the gather,
// both as the root sees them; *pWorkBytes the most that the solve allocated
// on any process. With pBreakdown, the solve runs with its clock on and
// *pBreakdown gets this process's parts (after the scatter, up to the
// gather) and, on the root, every rank's update count.
struct StripeBreakdown {
  double pPartSeconds[kSolvePartCount];
  // Root only, ProcCount entries: the entries (right-hand side included)
  // that each rank's rows received in updates, from the solve's pivot order.
  double* pRankUpdates;
};
void SolveStripes(const double* pMatrix, const double* pVector, double* pResult, int Size, double* pSolveTime,
                  double* pMoveTime, long long* pWorkBytes, StripeBreakdown* pBreakdown);

// The solve's clock: StartSolveClock zeroes the parts and starts; until
// StopSolveClock every EndSolvePart counts.
void StartSolveClock();
void StopSolveClock();
const double* SolvePartSeconds();
const char* SolvePartName(int Part);

#endif
