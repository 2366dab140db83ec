#ifndef GAUSS_PARALLEL_RUN_H
#define GAUSS_PARALLEL_RUN_H

#include "MemoryLimit.h"
#include "ParallelState.h"

// Makes standard output unbuffered, holds a closed standard input closed,
// starts MPI with the program's arguments, makes the ending signals end the
// process with a line that names its rank and exit status 128 + the signal
// (EndingSignals.h; a signal ignored as it started stays ignored) and sets
// ProcRank and ProcCount. False, before MPI starts, where the process would
// run alone though its launcher meant it as one of several (a launcher of
// the other MPI, srun without the MPI's plugin), the first of them having
// said so.
bool StartParallelProcess(int* pArgc, char*** pArgv);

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

#endif
