#include "Stripes.h"

#include <mpi.h>
#include <new>

#include "ParallelState.h"

// One step of the partition rule: rank Rank takes the share
// *pRowsLeft / (ProcCount - Rank), rounded down, of the rows that the lower
// ranks left, and takes them out of *pRowsLeft.
static int TakeStripe(int* pRowsLeft, int Rank) {
  int Length = *pRowsLeft / (ProcCount - Rank);
  *pRowsLeft -= Length;
  return Length;
}

int StripeLength(int Size, int Rank) {
  int RowsLeft = Size;
  int Length = 0;
  for (int i = 0; i <= Rank; i++) Length = TakeStripe(&RowsLeft, i);
  return Length;
}

void FillStripeTables(int Size) {
  int RowsLeft = Size;
  for (int i = 0; i < ProcCount; i++) {
    pStripeLen[i] = TakeStripe(&RowsLeft, i);
    pStripeStart[i] = (i == 0) ? 0 : pStripeStart[i - 1] + pStripeLen[i - 1];
  }
}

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
  FillStripeTables(Size);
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

void LocateRowOwner(int g, int* IterProcRank, int* IterPivotPos) {
  // Starts never decrease, so exactly one stripe covers g: one that ends at
  // the next rank's start, or else the last one, which holds every row from
  // its start on.
  int Owner = ProcCount - 1;
  for (int r = 0; r < ProcCount - 1; r++) {
    if (pStripeStart[r] <= g && g < pStripeStart[r + 1]) Owner = r;
  }
  *IterProcRank = Owner;
  *IterPivotPos = g - pStripeStart[Owner];
}
