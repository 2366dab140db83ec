#include "Stripes.h"

#include <mpi.h>
#include <new>

#include "ParallelRun.h"

void FillMatrixTables(int* pMatrixCounts, int* pMatrixOffsets, int Size) {
  // At most Size * Size elements, which fits in an int for every accepted order.
  for (int i = 0; i < ProcCount; i++) {
    pMatrixCounts[i] = pStripeLen[i] * Size;
    pMatrixOffsets[i] = pStripeStart[i] * Size;
  }
}

bool ScatterStripes(double* pMatrix, double* pProcRows, double* pVector, double* pProcVector, int Size, int) {
  int* pMatrixOffsets = new (std::nothrow) int[ProcCount];
  int* pMatrixCounts = new (std::nothrow) int[ProcCount];
  if (!AgreeOnMemory(pMatrixOffsets != nullptr && pMatrixCounts != nullptr, nullptr, Size)) {
    delete[] pMatrixCounts;
    delete[] pMatrixOffsets;
    return false;
  }
  FillStripeTables(pStripeLen, pStripeStart, Size, ProcCount);
  FillMatrixTables(pMatrixCounts, pMatrixOffsets, Size);
  MPI_Scatterv(pMatrix, pMatrixCounts, pMatrixOffsets, MPI_DOUBLE, pProcRows, pMatrixCounts[ProcRank], MPI_DOUBLE, 0,
               MPI_COMM_WORLD);
  MPI_Scatterv(pVector, pStripeLen, pStripeStart, MPI_DOUBLE, pProcVector, pStripeLen[ProcRank], MPI_DOUBLE, 0,
               MPI_COMM_WORLD);
  delete[] pMatrixCounts;
  delete[] pMatrixOffsets;
  return true;
}

void GatherSolution(double* pProcResult, double* pResult) {
  MPI_Gatherv(pProcResult, pStripeLen[ProcRank], MPI_DOUBLE, pResult, pStripeLen, pStripeStart, MPI_DOUBLE, 0,
              MPI_COMM_WORLD);
}
