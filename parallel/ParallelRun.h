#ifndef GAUSS_PARALLEL_RUN_H
#define GAUSS_PARALLEL_RUN_H

#include "MemoryLimit.h"

// Program-wide state of stripegauss, one copy per process.
extern int ProcRank;         // rank in MPI_COMM_WORLD; 0 is the root
extern int ProcCount;        // number of processes
extern int* pRowOfIter;      // Size: global pivot row of each iteration, the same everywhere
extern int* pIterOfProcRow;  // RowNum: iteration at which each own row served, -1 until then
extern int* pStripeStart;    // ProcCount: first global row of each rank's stripe
extern int* pStripeLen;      // ProcCount: rows of each rank's stripe

// Makes standard output unbuffered, holds a closed standard input closed,
// starts MPI with the program's arguments, leaves SIGHUP as the process
// started with it (a hang-up ends the process, as SIGTERM does, unless it
// was ignored) and sets ProcRank and ProcCount.
void StartParallelProcess(int* pArgc, char*** pArgv);

// The root asks for the order and broadcasts it; every process sizes its
// stripe and allocates its arrays, the root also the full system, which it
// fills at random; a run of the MPICH build that has processes on more than
// one host is refused before it allocates. A refused order or a failed allocation anywhere leaves
// *Size = -1 and every array null on every process, the root having said why.
void SetupParallelRun(double** pMatrix, double** pVector, double** pResult, double** pProcRows, double** pProcVector,
                      double** pProcResult, int* Size, int* RowNum);

// The allocations of SetupParallelRun for an order that every process
// holds alike (-1: none): every process's stripe arrays and the program-wide
// arrays, the root's full system too, unfilled; pIterOfProcRow is set to -1.
// One agreement among the processes follows, so that an allocation that fails
// anywhere leaves *Size = -1 and every array null on every process.
void AllocateParallelRun(double** pMatrix, double** pVector, double** pResult, double** pProcRows, double** pProcVector,
                         double** pProcResult, int* Size, int* RowNum);

// Releases the arrays of SetupParallelRun and the program-wide arrays.
void ReleaseParallelRun(double* pMatrix, double* pVector, double* pResult, double* pProcRows, double* pProcVector,
                        double* pProcResult);

// Bytes that rank Rank allocates in a run of order Size, from its set-up to
// its end: its stripe, the solve's work memory and the tables; on the root
// also the full system, the trace's buffers and the output's; with what the
// allocator and the MPI library take beside.
double ProcRunBytes(int Size, int Rank);

// What the MPI library allocates for itself during a run, beside its start:
// its collectives take buffers (a reduction's 16 KiB failed under an
// address-space limit that the rest of the run had just filled).
constexpr double kMpiLibraryBytes = 1 << 20;

// The agreement that follows every allocation of a run: every process
// passes whether its own succeeded, and pShortfall, what a process that
// refused for lack of memory before allocating found (null after a failed
// allocation). The process whose need exceeds its limit most says so (after
// a failed allocation, the lowest rank that failed); returns, on every
// process alike, whether all succeeded. Collective.
bool AgreeOnMemory(bool ProcSucceeded, const MemoryShortfall* pShortfall, int Size);

#endif
