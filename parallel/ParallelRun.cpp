#include "ParallelRun.h"

#include <cstdio>
#include <mpi.h>
#include <new>

#include "BlockElimination.h"
#include "ErrorMessages.h"
#include "OrderInput.h"
#include "TestSystem.h"

int ProcRank = 0;
int ProcCount = 0;
int* pRowOfIter = nullptr;
int* pIterOfProcRow = nullptr;
int* pStripeStart = nullptr;
int* pStripeLen = nullptr;

int TakeStripe(int* Remaining, int ProcCount, int Rank) {
  int Length = *Remaining / (ProcCount - Rank);
  *Remaining -= Length;
  return Length;
}

int StripeLength(int Size, int ProcCount, int Rank) {
  int Remaining = Size;
  int Length = 0;
  for (int i = 0; i <= Rank; i++) Length = TakeStripe(&Remaining, ProcCount, i);
  return Length;
}

void FillStripeTables(int* pStripeLen, int* pStripeStart, int Size, int ProcCount) {
  int Remaining = Size;
  for (int i = 0; i < ProcCount; i++) {
    pStripeLen[i] = TakeStripe(&Remaining, ProcCount, i);
    pStripeStart[i] = (i == 0) ? 0 : pStripeStart[i - 1] + pStripeLen[i - 1];
  }
}

double RootRunBytes(int Size) {
  double Order = Size;
  double Rows = StripeLength(Size, ProcCount, 0);
  return sizeof(double) * (Order * Order + 2 * Order + Rows * Order + 2 * Rows +
                            EliminationWorkLength(static_cast<int>(Rows), Size)) +
         sizeof(int) * (Order + Rows + 2.0 * ProcCount);
}

void StartParallelProcess(int* pArgc, char*** pArgv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  MPI_Init(pArgc, pArgv);
  MPI_Comm_rank(MPI_COMM_WORLD, &ProcRank);
  MPI_Comm_size(MPI_COMM_WORLD, &ProcCount);
}

void SetupParallelRun(double** pMatrix, double** pVector, double** pResult, double** pProcRows, double** pProcVector,
                      double** pProcResult, int* Size, int* RowNum) {
  if (ProcRank == 0) {
    printf("\nEnter the size of the matrix and the vector: ");
    *Size = ReadSystemOrder();
    if (*Size >= 0 && !FitsInMemory(RootRunBytes(*Size), *Size)) *Size = -1;
  }
  // A refused order travels as -1, on which every process stops alike.
  MPI_Bcast(Size, 1, MPI_INT, 0, MPI_COMM_WORLD);
  AllocateParallelRun(pMatrix, pVector, pResult, pProcRows, pProcVector, pProcResult, Size, RowNum);
  if (ProcRank == 0 && *Size >= 0) FillRandomSystem(*pMatrix, *pVector, *Size);
}

void AllocateParallelRun(double** pMatrix, double** pVector, double** pResult, double** pProcRows,
                         double** pProcVector, double** pProcResult, int* Size, int* RowNum) {
  *pMatrix = *pVector = *pResult = *pProcRows = *pProcVector = *pProcResult = nullptr;
  *RowNum = 0;
  if (*Size < 0) return;

  *RowNum = StripeLength(*Size, ProcCount, ProcRank);
  // The order is at most MaxOrder, so every element count fits in an int.
  *pProcRows = new (std::nothrow) double[*RowNum * *Size];
  *pProcVector = new (std::nothrow) double[*RowNum];
  *pProcResult = new (std::nothrow) double[*RowNum];
  pRowOfIter = new (std::nothrow) int[*Size];
  pIterOfProcRow = new (std::nothrow) int[*RowNum];
  pStripeStart = new (std::nothrow) int[ProcCount];
  pStripeLen = new (std::nothrow) int[ProcCount];
  if (ProcRank == 0) {
    *pMatrix = new (std::nothrow) double[*Size * *Size];
    *pVector = new (std::nothrow) double[*Size];
    *pResult = new (std::nothrow) double[*Size];
  }
  int ProcFailed = *pProcRows == nullptr || *pProcVector == nullptr || *pProcResult == nullptr ||
                   pRowOfIter == nullptr || pIterOfProcRow == nullptr || pStripeStart == nullptr ||
                   pStripeLen == nullptr ||
                   (ProcRank == 0 && (*pMatrix == nullptr || *pVector == nullptr || *pResult == nullptr));
  // The one extra agreement of a run: a process that lacks memory must not
  // leave the others waiting in the scatter.
  int AnyFailed;
  MPI_Allreduce(&ProcFailed, &AnyFailed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  if (AnyFailed) {
    if (ProcRank == 0) ReportAllocationFailure(*Size);
    ReleaseParallelRun(*pMatrix, *pVector, *pResult, *pProcRows, *pProcVector, *pProcResult);
    *pMatrix = *pVector = *pResult = *pProcRows = *pProcVector = *pProcResult = nullptr;
    *Size = -1;
    *RowNum = 0;
    return;
  }
  for (int i = 0; i < *RowNum; i++) pIterOfProcRow[i] = -1;
}

void ReleaseParallelRun(double* pMatrix, double* pVector, double* pResult, double* pProcRows, double* pProcVector,
                        double* pProcResult) {
  delete[] pMatrix;
  delete[] pVector;
  delete[] pResult;
  delete[] pProcRows;
  delete[] pProcVector;
  delete[] pProcResult;
  delete[] pRowOfIter;
  delete[] pIterOfProcRow;
  delete[] pStripeStart;
  delete[] pStripeLen;
  pRowOfIter = pIterOfProcRow = pStripeStart = pStripeLen = nullptr;
}
