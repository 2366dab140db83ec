#include "Distribution.h"

#include <mpi.h>
#include <sched.h>
#include <algorithm>
#include <cstdio>
#include <new>

#include "Output.h"
#include "ParallelState.h"

// Rows that one process formats in one round of the trace: as many as fit in
// kTraceChunkElements doubles (512 KiB), at least one, so that every count
// fits in an int and a chunk also holds a whole stripe's right-hand side.
constexpr int kTraceChunkElements = 1 << 16;
static int TraceChunkRows(int Size) { return std::max(1, kTraceChunkElements / std::max(1, Size)); }

double TraceBytes(int Size, int Rank) {
  // Every process's chunk, its text and the rounds' tables; the root's text
  // of a whole round and the ordered solution.
  const int ChunkRows = TraceChunkRows(Size);
  double Bytes = sizeof(double) * static_cast<double>(ChunkRows) * Size + TypicalLinesBytes(ChunkRows, Size) +
                 sizeof(int) * 4.0 * ProcCount;
  if (Rank == 0) Bytes += ProcCount * TypicalLinesBytes(ChunkRows, Size) + sizeof(double) * Size;
  return Bytes;
}

namespace {
// Waits for the collective of *pRequest, giving the core away between tests:
// while the root writes, the launcher's processes that carry its output to
// the user need the cores that the others would spin on.
void WaitYielding(MPI_Request* pRequest) {
  int Done;
  MPI_Test(pRequest, &Done, MPI_STATUS_IGNORE);
  while (!Done) {
    sched_yield();
    MPI_Test(pRequest, &Done, MPI_STATUS_IGNORE);
  }
}

void BarrierYielding() {
  MPI_Request Request;
  MPI_Ibarrier(MPI_COMM_WORLD, &Request);
  WaitYielding(&Request);
}

// The trace's work memory: each process's chunk of rows and their text; on
// the root the text of a whole round, gathered in rank order.
struct TraceWork {
  int ChunkRows;
  double* pChunk;
  LinesText Own;
  LinesText Round;
  int* pRowCounts;  // of a round's elements, by the rank that formats them
  int* pRowOffsets;
  int* pTextCounts;  // the root's
  int* pTextOffsets;
};

bool StartTrace(TraceWork* pWork, int Size) {
  pWork->ChunkRows = TraceChunkRows(Size);
  pWork->pChunk = new (std::nothrow) double[static_cast<size_t>(pWork->ChunkRows) * Size];
  pWork->pRowCounts = new (std::nothrow) int[ProcCount];
  pWork->pRowOffsets = new (std::nothrow) int[ProcCount];
  pWork->pTextCounts = new (std::nothrow) int[ProcCount];
  pWork->pTextOffsets = new (std::nothrow) int[ProcCount];
  pWork->Own = LinesText();
  pWork->Round = LinesText();
  const size_t OwnBytes = static_cast<size_t>(TypicalLinesBytes(pWork->ChunkRows, Size));
  pWork->Own.pText = new (std::nothrow) char[OwnBytes];
  pWork->Own.Capacity = pWork->Own.pText != nullptr ? OwnBytes : 0;
  bool Allocated = pWork->pChunk != nullptr && pWork->pRowCounts != nullptr && pWork->pRowOffsets != nullptr &&
                   pWork->pTextCounts != nullptr && pWork->pTextOffsets != nullptr && pWork->Own.pText != nullptr;
  if (ProcRank == 0) {
    const size_t RoundBytes = ProcCount * OwnBytes;
    pWork->Round.pText = new (std::nothrow) char[RoundBytes];
    pWork->Round.Capacity = pWork->Round.pText != nullptr ? RoundBytes : 0;
    Allocated = Allocated && pWork->Round.pText != nullptr;
  }
  return Allocated;
}

void EndTrace(TraceWork* pWork) {
  delete[] pWork->pChunk;
  delete[] pWork->pRowCounts;
  delete[] pWork->pRowOffsets;
  delete[] pWork->pTextCounts;
  delete[] pWork->pTextOffsets;
  ReleaseLines(&pWork->Own);
  ReleaseLines(&pWork->Round);
}

// Makes room for Count bytes of text in *pLines, keeping none of it.
bool ReserveLines(LinesText* pLines, size_t Count) {
  if (pLines->Capacity >= Count) return true;
  ReleaseLines(pLines);
  pLines->pText = new (std::nothrow) char[Count];
  pLines->Capacity = pLines->pText != nullptr ? Count : 0;
  return pLines->pText != nullptr;
}

// Hands out the round of rows from First on: *pRequest gets the scatter from
// Source of each formatting rank's chunk of them, consecutive rows in rank
// order. The root formats none where others can, so that it may write the
// round before while they format this one. Returns the round's row count.
int HandOutRound(const double* pRows, int First, int RowCount, int Size, int Source, TraceWork* pWork,
                 MPI_Request* pRequest) {
  const int FirstFormatter = ProcCount > 1 ? 1 : 0;
  const int Formatters = ProcCount - FirstFormatter;
  const int Rows = std::min(pWork->ChunkRows * Formatters, RowCount - First);
  pWork->pRowCounts[0] = pWork->pRowOffsets[0] = 0;
  // The lower ranks take one row more where the rows do not split evenly.
  for (int r = FirstFormatter, Offset = 0; r < ProcCount; r++) {
    const int Taken = Rows / Formatters + (r - FirstFormatter < Rows % Formatters ? 1 : 0);
    pWork->pRowCounts[r] = Taken * Size;
    pWork->pRowOffsets[r] = Offset;
    Offset += Taken * Size;
  }
  const double* pRound = ProcRank == Source ? pRows + static_cast<size_t>(First) * Size : nullptr;
  MPI_Iscatterv(pRound, pWork->pRowCounts, pWork->pRowOffsets, MPI_DOUBLE,
                ProcRank == Source ? MPI_IN_PLACE : pWork->pChunk, pWork->pRowCounts[ProcRank], MPI_DOUBLE, Source,
                MPI_COMM_WORLD, pRequest);
  return Rows;
}

// Gathers the text of each process's chunk of a round on the root, in rank
// order, which is the rows' order. Returns false, alike on every process,
// when one lacked memory for a text, having said so.
bool GatherRoundText(bool Formatted, int Size, TraceWork* pWork) {
  // A field takes at most kFieldCapacity characters: a chunk's text fits in an int.
  int OwnLength = Formatted ? static_cast<int>(pWork->Own.Used) : -1;
  MPI_Gather(&OwnLength, 1, MPI_INT, pWork->pTextCounts, 1, MPI_INT, 0, MPI_COMM_WORLD);
  bool RootReady = true;
  if (ProcRank == 0) {
    size_t Total = 0;
    bool AllFormatted = true;
    for (int r = 0; r < ProcCount; r++) {
      AllFormatted = AllFormatted && pWork->pTextCounts[r] >= 0;
      pWork->pTextOffsets[r] = static_cast<int>(Total);
      Total += static_cast<size_t>(std::max(0, pWork->pTextCounts[r]));
    }
    if (AllFormatted) RootReady = Total <= pWork->Round.Capacity || ReserveLines(&pWork->Round, Total);
    pWork->Round.Used = Total;
  }
  if (!AgreeOnMemory(Formatted && RootReady, nullptr, Size)) return false;
  MPI_Request Request;
  MPI_Igatherv(pWork->Own.pText, OwnLength, MPI_CHAR, pWork->Round.pText, pWork->pTextCounts, pWork->pTextOffsets,
               MPI_CHAR, 0, MPI_COMM_WORLD, &Request);
  WaitYielding(&Request);
  return true;
}

// Prints RowCount rows of Size columns, held at pRows by rank Source, as
// OutputMatrix prints them, the processes formatting side by side in rounds
// that Source hands out; the root writes each round's text while the next
// one is formatted. Collective; pRows is read on Source only. Returns false,
// alike on every process, when one lacked memory for a text, having said so.
bool ShowRowsSideBySide(const double* pRows, int RowCount, int Size, int Source, TraceWork* pWork) {
  if (RowCount <= 0) return true;
  MPI_Request Scatter;
  int First = 0;
  int Rows = HandOutRound(pRows, First, RowCount, Size, Source, pWork, &Scatter);
  WaitYielding(&Scatter);
  while (Rows > 0) {
    // Rows to show imply Size > 0.
    const double* pOwnRows =
        ProcRank == Source ? pRows + static_cast<size_t>(First) * Size + pWork->pRowOffsets[ProcRank] : pWork->pChunk;
    const bool Formatted = FormatLines(&pWork->Own, pOwnRows, pWork->pRowCounts[ProcRank] / Size, Size);
    if (!GatherRoundText(Formatted, Size, pWork)) return false;
    First += Rows;
    Rows = First < RowCount ? HandOutRound(pRows, First, RowCount, Size, Source, pWork, &Scatter) : 0;
    if (ProcRank == 0) OutputLines(pWork->Round.pText, pWork->Round.Used);
    if (Rows > 0) WaitYielding(&Scatter);
  }
  return true;
}

// Moves Count doubles from rank Sender's pData into the root's pRootBuffer by
// a gather in which only the sender contributes. Every process calls it
// alike; the work's text tables serve as the root's counts and offsets.
void HandOverToRoot(const double* pData, int Count, int Sender, double* pRootBuffer, TraceWork* pWork) {
  if (ProcRank == 0) {
    std::fill(pWork->pTextCounts, pWork->pTextCounts + ProcCount, 0);
    std::fill(pWork->pTextOffsets, pWork->pTextOffsets + ProcCount, 0);
    pWork->pTextCounts[Sender] = Count;
  }
  MPI_Request Request;
  MPI_Igatherv(pData, (ProcRank == Sender) ? Count : 0, MPI_DOUBLE, pRootBuffer, pWork->pTextCounts,
               pWork->pTextOffsets, MPI_DOUBLE, 0, MPI_COMM_WORLD, &Request);
  WaitYielding(&Request);
}
}  // namespace

bool ShowDistribution(double* pMatrix, double* pVector, double* pProcRows, double* pProcVector, int Size, int) {
  // Only the root prints, so the parts stand in rank order whatever the
  // launcher does with the processes' output streams.
  TraceWork Work;
  const bool Started = StartTrace(&Work, Size);
  bool Shown = AgreeOnMemory(Started, nullptr, Size);
  if (Shown) {
    if (ProcRank == 0) printf(" Initial Matrix: \n");
    Shown = ShowRowsSideBySide(pMatrix, Size, Size, 0, &Work);
  }
  if (Shown) {
    if (ProcRank == 0) {
      printf(" Initial Vector: \n");
      OutputVector(pVector, Size);
    }
    BarrierYielding();
  }
  for (int r = 1; r < ProcCount && Shown; r++) {
    if (ProcRank == 0) printf("\n ProcRank = %d \n Matrix Stripe:\n", r);
    Shown = ShowRowsSideBySide(pProcRows, pStripeLen[r], Size, r, &Work);
    if (!Shown) break;
    if (ProcRank == 0) printf(" Vector: \n");
    HandOverToRoot(pProcVector, pStripeLen[r], r, Work.pChunk, &Work);
    if (ProcRank == 0) OutputVector(Work.pChunk, pStripeLen[r]);
    BarrierYielding();
  }
  EndTrace(&Work);
  return Shown;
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
