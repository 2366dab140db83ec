/*
 * Prepares the memory and data of a one-process solve and frees them afterwards. Setup reads the
 * order, checks the estimated bytes before allocating, and fills the system last. Every early exit
 * leaves a negative size and null arrays, so a caller need test only the size.
 */
#include "SerialRun.h"

#include <cstdio>
#include <new>

#include "BlockElimination.h"
#include "BlockEliminationTuning.h"
#include "ErrorMessages.h"
#include "MemoryLimit.h"
#include "OrderInput.h"
#include "Platform.h"
#include "TestSystem.h"

double SerialRunBytes(int Size) {
  // As a double, Order * Order cannot overflow an int; order 1000 gives 1,002,000 doubles here,
  // plus 2,000 ints for SolveSerial's two row tables.
  double Order = Size;
  return AllocatorBytes(sizeof(double) * (Order * Order + 2 * Order) +
                        EliminationBytes(Size, Size, kBlockEndGrouped, kGroupBlocks) + sizeof(int) * 2 * Order);
}

void SetupSerialRun(double** pMatrix, double** pVector, double** pResult, int* Size) {
  *pMatrix = *pVector = *pResult = nullptr;
  printf("\nEnter size: ");
  fflush(stdout);
  *Size = ReadSystemOrder();
  if (*Size < 0) return;
  const double Bytes = SerialRunBytes(*Size);
  MemoryShortfall Shortfall;
  if (!FitsInMemory({*Size, Bytes, Bytes, 1}, &Shortfall)) {
    ReportMemoryShortfall(*Size, Shortfall);
    *Size = -1;
    return;
  }
  // The order is at most kMaxOrder, so the element count fits in an int.
  *pMatrix = AllocateRows(static_cast<long long>(*Size) * *Size);
  *pVector = new (std::nothrow) double[*Size];
  *pResult = new (std::nothrow) double[*Size];
  if (*pMatrix == nullptr || *pVector == nullptr || *pResult == nullptr) {
    ReportAllocationFailure(*Size);
    // Frees whichever arrays were obtained, so it must run before the pointers are nulled.
    ReleaseSerialRun(*pMatrix, *pVector, *pResult);
    *pMatrix = *pVector = *pResult = nullptr;
    *Size = -1;
    return;
  }
  FillRandomSystem(*pMatrix, *pVector, *Size);
}

void ReleaseSerialRun(double* pMatrix, double* pVector, double* pResult) {
  // The matrix came from AllocateRows, not new[], hence its own release.
  ReleaseRows(pMatrix);
  delete[] pVector;
  delete[] pResult;
}
