#ifndef GAUSS_PARALLEL_STATE_H
#define GAUSS_PARALLEL_STATE_H

// What every phase of stripegauss reads: the program-wide state, which the
// set-up fills, and the agreement that follows every allocation.

#include "MemoryLimit.h"

// Program-wide state of stripegauss, one copy per process.
extern int ProcRank;         // rank in MPI_COMM_WORLD; 0 is the root
extern int ProcCount;        // number of processes
extern int* pRowOfIter;      // Size: global pivot row of each iteration, the same everywhere
extern int* pIterOfProcRow;  // RowNum: iteration at which each own row served, -1 until then
extern int* pStripeStart;    // ProcCount: first global row of each rank's stripe
extern int* pStripeLen;      // ProcCount: rows of each rank's stripe

// The agreement that follows every allocation of a run: every process
// passes whether its own succeeded, and pShortfall, what a process that
// refused for lack of memory before allocating found (null after a failed
// allocation). The process whose need exceeds its limit most says so (after
// a failed allocation, the lowest rank that failed); returns, on every
// process alike, whether all succeeded. Collective.
bool AgreeOnMemory(bool ProcSucceeded, const MemoryShortfall* pShortfall, int Size);

#endif
