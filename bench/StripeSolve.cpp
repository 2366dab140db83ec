#include "StripeSolve.h"

#include <mpi.h>

#include <cmath>
#include <cstring>

#include "ParallelEliminate.h"
#include "ParallelRun.h"
#include "SolveBenchCommon.h"
#include "Stripes.h"

// The run's arrays as SetupParallelRun allocates them for order Size, without
// its prompt and its own random system; ReleaseParallelRun releases them.
static void AllocateStripeRun(double** pProcRows, double** pProcVector, double** pProcResult, int Size, int* RowNum) {
  *RowNum = StripeLength(Size, ProcCount, ProcRank);
  *pProcRows = new double[static_cast<long long>(*RowNum) * Size];
  *pProcVector = new double[*RowNum];
  *pProcResult = new double[*RowNum];
  pRowOfIter = new int[Size];
  pIterOfProcRow = new int[*RowNum];
  pStripeStart = new int[ProcCount];
  pStripeLen = new int[ProcCount];
  for (int i = 0; i < *RowNum; i++) pIterOfProcRow[i] = -1;
}

void SolveStripes(const double* pMatrix, const double* pVector, double* pResult, int Size, double* pSolveTime,
                  double* pMoveTime, long long* pWorkBytes) {
  MPI_Comm_rank(MPI_COMM_WORLD, &ProcRank);
  MPI_Comm_size(MPI_COMM_WORLD, &ProcCount);
  double* pProcRows;
  double* pProcVector;
  double* pProcResult;
  int RowNum;
  AllocateStripeRun(&pProcRows, &pProcVector, &pProcResult, Size, &RowNum);
  // The gathered solution comes by global row.
  double* pRowResult = ProcRank == 0 ? new double[Size] : nullptr;

  // The scatter only reads the root's system.
  MPI_Barrier(MPI_COMM_WORLD);
  long long HeapBefore = HeapInUse();
  ResetHeapPeak();
  double Start = MPI_Wtime();
  ScatterStripes(const_cast<double*>(pMatrix), pProcRows, const_cast<double*>(pVector), pProcVector, Size, RowNum);
  double Scattered = MPI_Wtime();
  int SingularColumn = SolveParallel(pProcRows, pProcVector, pProcResult, Size, RowNum);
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
  delete[] pRowResult;
  ReleaseParallelRun(nullptr, nullptr, nullptr, pProcRows, pProcVector, pProcResult);
}
