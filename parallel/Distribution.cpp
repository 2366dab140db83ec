#include "Distribution.h"

#include <mpi.h>
#include <algorithm>
#include <cstdio>
#include <new>

#include "Output.h"
#include "ParallelState.h"

// Rows of a stripe that one hand-over to the root carries: as many as fit in
// kTraceChunkElements doubles (512 KiB), at least one, so that the root never
// holds more than that of another stripe and every count fits in an int.
constexpr int kTraceChunkElements = 1 << 16;
static int TraceChunkRows(int Size) { return std::max(1, kTraceChunkElements / std::max(1, Size)); }

double TraceBytes(int Size) {
  // The root's chunk and its gather tables; the ordered solution.
  return sizeof(double) * (static_cast<double>(TraceChunkRows(Size)) * Size + Size) + sizeof(int) * 2.0 * ProcCount;
}

// Moves Count doubles from rank Sender's pData into the root's pRootBuffer by
// a gather in which only the sender contributes. Every process calls it
// alike; pRootCounts and pRootOffsets (ProcCount entries) are read on the
// root only.
static void HandOverToRoot(const double* pData, int Count, int Sender, double* pRootBuffer, int* pRootCounts,
                           int* pRootOffsets) {
  if (ProcRank == 0) pRootCounts[Sender] = Count;
  MPI_Gatherv(pData, (ProcRank == Sender) ? Count : 0, MPI_DOUBLE, pRootBuffer, pRootCounts, pRootOffsets, MPI_DOUBLE,
              0, MPI_COMM_WORLD);
  if (ProcRank == 0) pRootCounts[Sender] = 0;
}

bool ShowDistribution(double* pMatrix, double* pVector, double* pProcRows, double* pProcVector, int Size, int) {
  // Only the root prints, so the parts stand in rank order whatever the
  // launcher does with the processes' output streams.
  const int ChunkRows = TraceChunkRows(Size);
  double* pChunk = nullptr;
  int* pRootCounts = nullptr;
  int* pRootOffsets = nullptr;
  if (ProcRank == 0) {
    // A chunk holds at least one row, so also a whole stripe's right-hand side.
    pChunk = new (std::nothrow) double[ChunkRows * Size];
    pRootCounts = new (std::nothrow) int[ProcCount]();
    pRootOffsets = new (std::nothrow) int[ProcCount]();
  }
  if (!AgreeOnMemory(ProcRank != 0 || (pChunk != nullptr && pRootCounts != nullptr && pRootOffsets != nullptr), nullptr,
                     Size)) {
    delete[] pChunk;
    delete[] pRootCounts;
    delete[] pRootOffsets;
    return false;
  }
  if (ProcRank == 0) {
    printf(" Initial Matrix: \n");
    OutputMatrix(pMatrix, Size, Size);
    printf(" Initial Vector: \n");
    OutputVector(pVector, Size);
  }
  MPI_Barrier(MPI_COMM_WORLD);
  for (int r = 1; r < ProcCount; r++) {
    if (ProcRank == 0) printf("\n ProcRank = %d \n Matrix Stripe:\n", r);
    for (int First = 0; First < pStripeLen[r]; First += ChunkRows) {
      int Rows = std::min(ChunkRows, pStripeLen[r] - First);
      HandOverToRoot(pProcRows + First * Size, Rows * Size, r, pChunk, pRootCounts, pRootOffsets);
      if (ProcRank == 0) OutputMatrix(pChunk, Rows, Size);
    }
    if (ProcRank == 0) printf(" Vector: \n");
    HandOverToRoot(pProcVector, pStripeLen[r], r, pChunk, pRootCounts, pRootOffsets);
    if (ProcRank == 0) OutputVector(pChunk, pStripeLen[r]);
    MPI_Barrier(MPI_COMM_WORLD);
  }
  delete[] pChunk;
  delete[] pRootCounts;
  delete[] pRootOffsets;
  return true;
}

void OutputSolution(double* pResult, int Size) {
  double* pOrdered = new (std::nothrow) double[Size];
  if (pOrdered == nullptr) {
    // Field by field: slower, and needs no memory.
    for (int Iter = 0; Iter < Size; Iter++) OutputVector(&pResult[pRowOfIter[Iter]], 1);
    return;
  }
  for (int Iter = 0; Iter < Size; Iter++) pOrdered[Iter] = pResult[pRowOfIter[Iter]];
  OutputVector(pOrdered, Size);
  delete[] pOrdered;
}
