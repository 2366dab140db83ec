#include "Stripes.h"

#include <mpi.h>

#include "ParallelRun.h"

void FillMatrixTables(int* pMatrixCounts, int* pMatrixOffsets, int Size) {
  // At most Size * Size elements, which fits in an int for every accepted order.
  for (int i = 0; i < ProcCount; i++) {
    pMatrixCounts[i] = pStripeLen[i] * Size;
    pMatrixOffsets[i] = pStripeStart[i] * Size;
  }
}

void ScatterStripes(double* pMatrix, double* pProcRows, double* pVector, double* pProcVector, int Size, int) {
  int* pMatrixOffsets = new int[ProcCount];
  int* pMatrixCounts = new int[ProcCount];
  FillStripeTables(pStripeLen, pStripeStart, Size, ProcCount);
  FillMatrixTables(pMatrixCounts, pMatrixOffsets, Size);
  MPI_Scatterv(pMatrix, pMatrixCounts, pMatrixOffsets, MPI_DOUBLE, pProcRows, pMatrixCounts[ProcRank], MPI_DOUBLE, 0,
               MPI_COMM_WORLD);
  MPI_Scatterv(pVector, pStripeLen, pStripeStart, MPI_DOUBLE, pProcVector, pStripeLen[ProcRank], MPI_DOUBLE, 0,
               MPI_COMM_WORLD);
  delete[] pMatrixCounts;
  delete[] pMatrixOffsets;
}

void GatherSolution(double* pProcResult, double* pResult) {
  MPI_Gatherv(pProcResult, pStripeLen[ProcRank], MPI_DOUBLE, pResult, pStripeLen, pStripeStart, MPI_DOUBLE, 0,
              MPI_COMM_WORLD);
}
