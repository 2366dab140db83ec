#include "StripeSolve.h"

#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ParallelRun.h"
#include "ParallelSolve.h"
#include "ParallelSubstitute.h"
#include "SolveBenchCommon.h"
#include "Stripes.h"

// Row g, pivot of iteration k, received the updates of iterations 0 ... k-1,
// iteration i on its Size - i trailing entries and its right-hand side.
static void CountRankUpdates(double* pRankUpdates, int Iterations, int Size) {
  std::fill(pRankUpdates, pRankUpdates + ProcCount, 0.0);
  for (int k = 0; k < Iterations; k++) {
    int Owner, Pos;
    LocateRowOwner(pRowOfIter[k], &Owner, &Pos);
    pRankUpdates[Owner] += static_cast<double>(k) * (Size + 1) - static_cast<double>(k) * (k - 1) / 2.0;
  }
}

void SolveStripes(const double* pMatrix, const double* pVector, double* pResult, int Size, double* pSolveTime,
                  double* pMoveTime, long long* pWorkBytes, StripeBreakdown* pBreakdown) {
  MPI_Comm_rank(MPI_COMM_WORLD, &ProcRank);
  MPI_Comm_size(MPI_COMM_WORLD, &ProcCount);
  double* pRunMatrix;
  double* pRunVector;
  double* pRowResult;  // the gathered solution comes by global row
  double* pProcRows;
  double* pProcVector;
  double* pProcResult;
  int RowNum;
  AllocateParallelRun(&pRunMatrix, &pRunVector, &pRowResult, &pProcRows, &pProcVector, &pProcResult, &Size, &RowNum);
  // Refused for memory (the root has said why), alike on every process.
  if (Size < 0) {
    MPI_Finalize();
    exit(1);
  }
  if (ProcRank == 0) {
    memcpy(pRunMatrix, pMatrix, sizeof(double) * Size * Size);
    memcpy(pRunVector, pVector, sizeof(double) * Size);
  }

  // The scatter only reads the root's system.
  MPI_Barrier(MPI_COMM_WORLD);
  long long HeapBefore = HeapInUse();
  ResetHeapPeak();
  double Start = MPI_Wtime();
  ScatterStripes(pRunMatrix, pProcRows, pRunVector, pProcVector, Size, RowNum);
  double Scattered = MPI_Wtime();
  if (pBreakdown != nullptr) StartSolveClock();
  int SingularColumn = SolveParallel(pProcRows, pProcVector, pProcResult, Size, RowNum);
  StopSolveClock();
  double Solved = MPI_Wtime();
  // A singular column is the same on every process, so all skip the gather alike.
  if (SingularColumn == -1) GatherSolution(pProcResult, pRowResult);
  double Finish = MPI_Wtime();
  long long WorkBytes = HeapPeak() - HeapBefore;
  MPI_Reduce(&WorkBytes, pWorkBytes, 1, MPI_LONG_LONG, MPI_MAX, 0, MPI_COMM_WORLD);
  *pSolveTime = Finish - Start;
  *pMoveTime = (Scattered - Start) + (Finish - Solved);

  if (ProcRank == 0) {
    for (int k = 0; k < Size; k++) pResult[k] = SingularColumn == -1 ? pRowResult[pRowOfIter[k]] : NAN;
  }
  if (pBreakdown != nullptr) {
    std::copy(SolvePartSeconds(), SolvePartSeconds() + kSolvePartCount, pBreakdown->pPartSeconds);
    if (ProcRank == 0) CountRankUpdates(pBreakdown->pRankUpdates, SingularColumn == -1 ? Size : SingularColumn, Size);
  }
  ReleaseParallelRun(pRunMatrix, pRunVector, pRowResult, pProcRows, pProcVector, pProcResult);
}

// The solve's clock: the marks of the clocked build of the solve land here.
static bool ClockRunning = false;
static double LastMark = 0.0;
static double pPartSeconds[kSolvePartCount];

void EndSolvePart(SolvePart Part) {
  if (!ClockRunning) return;
  double Now = MPI_Wtime();
  pPartSeconds[Part] += Now - LastMark;
  LastMark = Now;
}

void StartSolveClock() {
  std::fill(pPartSeconds, pPartSeconds + kSolvePartCount, 0.0);
  ClockRunning = true;
  LastMark = MPI_Wtime();
}

void StopSolveClock() { ClockRunning = false; }

const double* SolvePartSeconds() { return pPartSeconds; }

const char* SolvePartName(int Part) {
  static const char* const pNames[kSolvePartCount] = {
      "pivot search", "reduce wait",  "reduce idle", "row completion", "index and row wait",
      "row idle",     "panel update", "block end",   "back subst",     "result wait"};
  return pNames[Part];
}
