#include "ParallelRun.h"

#include <mpi.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <new>

#include "Distribution.h"
#include "EndingSignals.h"
#include "ErrorMessages.h"
#include "Launch.h"
#include "MemoryLimit.h"
#include "OrderInput.h"
#include "ParallelEliminate.h"
#include "Platform.h"
#include "Stripes.h"
#include "TestSystem.h"

double ProcRunBytes(int Size, int Rank) {
  const double Order = Size, Rows = StripeLength(Size, Rank);
  // The stripe with its right-hand side and solution, the elimination's
  // memory; the bookkeeping, the stripe tables and the scatter's element
  // tables.
  double Bytes = sizeof(double) * (Rows * Order + 2 * Rows) + EliminationParallelBytes(static_cast<int>(Rows), Size) +
                 sizeof(int) * (Order + Rows + 4.0 * ProcCount) + TraceBytes(Size, Rank);
  // The root's full system and solution.
  if (Rank == 0) Bytes += sizeof(double) * (Order * Order + 2 * Order);
  return AllocatorBytes(Bytes) + kMpiLibraryBytes;
}

// Whether this process's share of a run of order Size fits in the memory
// that it may take, counting together the processes that share its host.
// *pSeveralHosts tells, alike on every process, whether the run has
// processes on more than one host under an MPI that does not always end
// such a run: Debian 12's MPICH over UCX's TCP transport may never finish
// MPI_Finalize there (see README.md).
static bool ProcFitsInMemory(int Size, MemoryShortfall* pShortfall, bool* pSeveralHosts) {
  MemoryNeed Need = {Size, ProcRunBytes(Size, ProcRank), 0, 0};
  MPI_Comm HostComm;
  MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &HostComm);
  MPI_Allreduce(&Need.ProcBytes, &Need.HostBytes, 1, MPI_DOUBLE, MPI_SUM, HostComm);
  MPI_Comm_size(HostComm, &Need.HostProcesses);
  MPI_Comm_free(&HostComm);
#ifdef MPICH_VERSION
  *pSeveralHosts = Need.HostProcesses < ProcCount;
#else
  *pSeveralHosts = false;
#endif
  return FitsInMemory(Need, pShortfall);
}

bool StartParallelProcess(int* pArgc, char*** pArgv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  // MPI_Init opens descriptors of its own: on a closed standard input one
  // would take descriptor 0, and the root would read the order from it.
  HoldClosedDescriptor(STDIN_FILENO);
  if (!IsStartedByItsLauncher()) return false;
  // Ended by a signal, a process exits with 128 + its number: MPICH's
  // launcher reports a process killed by a signal as the bare number, which
  // would read as the program's own status for SIGHUP, SIGINT and SIGQUIT.
  CatchEndingSignals("A process starting MPI", true);
  MPI_Init(pArgc, pArgv);
  MPI_Comm_rank(MPI_COMM_WORLD, &ProcRank);
  MPI_Comm_size(MPI_COMM_WORLD, &ProcCount);
  // Again with the rank, and over what the MPI libraries took meanwhile.
  char Rank[24];
  snprintf(Rank, sizeof Rank, "Rank %d", ProcRank);
  CatchEndingSignals(Rank, true);
  return true;
}

void SetupParallelRun(double** pMatrix, double** pVector, double** pResult, double** pProcRows, double** pProcVector,
                      double** pProcResult, int* Size, int* RowNum) {
  if (ProcRank == 0) {
    printf("\nEnter the size of the matrix and the vector: ");
    *Size = ReadSystemOrder();
  }
  // A refused order travels as -1, on which every process stops alike.
  MPI_Bcast(Size, 1, MPI_INT, 0, MPI_COMM_WORLD);
  AllocateParallelRun(pMatrix, pVector, pResult, pProcRows, pProcVector, pProcResult, Size, RowNum);
  if (ProcRank == 0 && *Size >= 0) FillRandomSystem(*pMatrix, *pVector, *Size);
}

// The allocations of a run, without throwing; those that fail are null.
static void AllocateProcArrays(double** pMatrix, double** pVector, double** pResult, double** pProcRows,
                               double** pProcVector, double** pProcResult, int Size, int RowNum) {
  // The order is at most kMaxOrder, so every element count fits in an int.
  *pProcRows = AllocateRows(static_cast<long long>(RowNum) * Size);
  // Every page of the stripe is taken now, before the timed section: left to
  // the scatter's first writes, the system would hand them out one by one
  // inside it, slowly where a virtual machine's host must back each anew.
  if (*pProcRows != nullptr) std::memset(*pProcRows, 0, sizeof(double) * RowNum * Size);
  *pProcVector = new (std::nothrow) double[RowNum];
  *pProcResult = new (std::nothrow) double[RowNum];
  pRowOfIter = new (std::nothrow) int[Size];
  pIterOfProcRow = new (std::nothrow) int[RowNum];
  pStripeStart = new (std::nothrow) int[ProcCount];
  pStripeLen = new (std::nothrow) int[ProcCount];
  if (ProcRank == 0) {
    *pMatrix = new (std::nothrow) double[Size * Size];
    *pVector = new (std::nothrow) double[Size];
    *pResult = new (std::nothrow) double[Size];
  }
}

void AllocateParallelRun(double** pMatrix, double** pVector, double** pResult, double** pProcRows, double** pProcVector,
                         double** pProcResult, int* Size, int* RowNum) {
  *pMatrix = *pVector = *pResult = *pProcRows = *pProcVector = *pProcResult = nullptr;
  *RowNum = 0;
  if (*Size < 0) return;

  *RowNum = StripeLength(*Size, ProcRank);
  MemoryShortfall Shortfall;
  bool SeveralHosts;
  const bool Fits = ProcFitsInMemory(*Size, &Shortfall, &SeveralHosts);
  if (SeveralHosts) {
    if (ProcRank == 0) ReportSeveralHosts();
    *Size = -1;
    *RowNum = 0;
    return;
  }
  if (Fits) AllocateProcArrays(pMatrix, pVector, pResult, pProcRows, pProcVector, pProcResult, *Size, *RowNum);
  const bool Allocated = Fits && *pProcRows != nullptr && *pProcVector != nullptr && *pProcResult != nullptr &&
                         pRowOfIter != nullptr && pIterOfProcRow != nullptr && pStripeStart != nullptr &&
                         pStripeLen != nullptr &&
                         (ProcRank != 0 || (*pMatrix != nullptr && *pVector != nullptr && *pResult != nullptr));
  if (!AgreeOnMemory(Allocated, Fits ? nullptr : &Shortfall, *Size)) {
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
  ReleaseRows(pProcRows);
  delete[] pProcVector;
  delete[] pProcResult;
  delete[] pRowOfIter;
  delete[] pIterOfProcRow;
  delete[] pStripeStart;
  delete[] pStripeLen;
  pRowOfIter = pIterOfProcRow = pStripeStart = pStripeLen = nullptr;
}
