#include "ParallelState.h"

#include <mpi.h>

#include "ErrorMessages.h"

int ProcRank = 0;
int ProcCount = 0;
int* pRowOfIter = nullptr;
int* pIterOfProcRow = nullptr;
int* pStripeStart = nullptr;
int* pStripeLen = nullptr;

bool AgreeOnMemory(bool ProcSucceeded, const MemoryShortfall* pShortfall, int Size) {
  // The process whose need exceeds its limit by the largest factor speaks
  // for all, since that limit binds the run; a failed allocation counts as
  // a factor of 1. MAXLOC keeps the lowest rank among equals.
  struct {
    double Factor;
    int Rank;
  } Own = {-1.0, ProcRank}, Speaker;
  if (!ProcSucceeded) Own.Factor = pShortfall != nullptr ? pShortfall->NeededBytes / pShortfall->UsableBytes : 1.0;
  MPI_Allreduce(&Own, &Speaker, 1, MPI_DOUBLE_INT, MPI_MAXLOC, MPI_COMM_WORLD);
  if (Speaker.Factor >= 0 && Speaker.Rank == ProcRank) {
    if (pShortfall != nullptr)
      ReportMemoryShortfall(Size, *pShortfall);
    else
      ReportAllocationFailure(Size);
  }
  return Speaker.Factor < 0;
}
