// collective_bench: one column's collectives of stripegauss alone, in the
// order its elimination makes them: MPI_Allreduce (MAXLOC) of one
// MPI_DOUBLE_INT, then from the winner MPI_Bcast of one int and of Size + 1
// doubles; the winner changes from column to column. The blocking forms and
// the nonblocking ones (started, then waited for), and what the machine can
// do for the same exchange (a reference through shared memory, on one host),
// best of a few rounds; rank 0 prints microseconds per column and the ratios
// of MPI's forms to the reference. For choosing a transport:
//   mpiexec.mpich -n P build/bench/collective_bench [Size [Columns [Rounds [each]]]]
// With "each", for fitting latency and per-byte cost, one line per case
// ("each CASE BYTES MICROSECONDS"), nonblocking forms: MPI_Iallreduce MAXLOC
// of 1 to Size / 12 MPI_DOUBLE_INT, back to back; MPI_Ibcast of one int, one
// double and Size + 1 doubles back to back, the root moving from call to call
// (successive broadcasts overlap, as back substitution's may); and the
// column's sequence with rows of 1 to Size + 1 doubles (its broadcasts wait
// for the reduction, as in the elimination).
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ParallelEliminate.h"

// Seconds per column of Columns columns, all processes alike.
static double TimeColumns(bool Nonblocking, std::vector<double>& Row, int Columns, int Rank, int Count) {
  MPI_Barrier(MPI_COMM_WORLD);
  const double Start = MPI_Wtime();
  for (int k = 0; k < Columns; k++) {
    PivotCandidate Own = {static_cast<double>((k + Rank) % Count), Rank}, Pivot;
    int Index = k;
    if (Nonblocking) {
      MPI_Request pRequests[2];
      MPI_Iallreduce(&Own, &Pivot, 1, MPI_DOUBLE_INT, MPI_MAXLOC, MPI_COMM_WORLD, &pRequests[0]);
      MPI_Wait(&pRequests[0], MPI_STATUS_IGNORE);
      MPI_Ibcast(&Index, 1, MPI_INT, Pivot.Rank, MPI_COMM_WORLD, &pRequests[0]);
      MPI_Ibcast(Row.data(), static_cast<int>(Row.size()), MPI_DOUBLE, Pivot.Rank, MPI_COMM_WORLD, &pRequests[1]);
      MPI_Waitall(2, pRequests, MPI_STATUSES_IGNORE);
    } else {
      MPI_Allreduce(&Own, &Pivot, 1, MPI_DOUBLE_INT, MPI_MAXLOC, MPI_COMM_WORLD);
      MPI_Bcast(&Index, 1, MPI_INT, Pivot.Rank, MPI_COMM_WORLD);
      MPI_Bcast(Row.data(), static_cast<int>(Row.size()), MPI_DOUBLE, Pivot.Rank, MPI_COMM_WORLD);
    }
  }
  double Seconds = (MPI_Wtime() - Start) / Columns;
  // The slowest process's time counts.
  MPI_Allreduce(MPI_IN_PLACE, &Seconds, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return Seconds;
}

// A rank's offer in the shared-memory reference, one cache line each, one
// per parity of the column: a rank may offer for the next column while a
// slower one still reads this column's offers.
struct SharedOffer {
  double Magnitude;
  int Rank;
  int Column;  // + 1 once the offer for it stands
  char pPad[48];
};

// What the machine can do for one column's exchange, without MPI's
// collectives: the same data through memory that the processes of this host
// share (every process on one host). Each publishes its offer and spins until
// all have; the winner writes the index and the row and raises a flag; the
// others spin on it and copy the row out. The next column's offers come only
// after a process's copy, so the row is never overwritten while read.
static double TimeSharedColumns(std::vector<double>& Row, int Columns, int Rank, int Count) {
  MPI_Comm Host;
  MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &Host);
  int HostCount;
  MPI_Comm_size(Host, &HostCount);
  if (HostCount != Count) {
    MPI_Comm_free(&Host);
    return 0.0;
  }
  const int Length = static_cast<int>(Row.size());
  const MPI_Aint Bytes = Rank == 0 ? 2 * Count * sizeof(SharedOffer) + 64 + Length * sizeof(double) : 0;
  char* pOwn;
  MPI_Win Window;
  MPI_Win_allocate_shared(Bytes, 64, MPI_INFO_NULL, Host, &pOwn, &Window);
  MPI_Aint Size;
  int Unit;
  char* pBase;
  MPI_Win_shared_query(Window, 0, &Size, &Unit, &pBase);
  SharedOffer* pOffers = reinterpret_cast<SharedOffer*>(pBase);
  int* pRowHeader = reinterpret_cast<int*>(pBase + 2 * Count * sizeof(SharedOffer));  // index, then flag
  double* pSharedRow = reinterpret_cast<double*>(pBase + 2 * Count * sizeof(SharedOffer) + 64);
  if (Rank == 0) {
    memset(pBase, 0, 2 * Count * sizeof(SharedOffer) + 64);
    for (int p = 0; p < 2 * Count; p++) pOffers[p].Column = -1;
    pRowHeader[1] = -1;
  }
  MPI_Win_lock_all(MPI_MODE_NOCHECK, Window);
  MPI_Win_sync(Window);
  MPI_Barrier(Host);
  const double Start = MPI_Wtime();
  for (int k = 0; k < Columns; k++) {
    SharedOffer* pColumnOffers = pOffers + (k % 2) * Count;
    pColumnOffers[Rank].Magnitude = static_cast<double>((k + Rank) % Count);
    pColumnOffers[Rank].Rank = Rank;
    __atomic_store_n(&pColumnOffers[Rank].Column, k, __ATOMIC_RELEASE);
    PivotCandidate Pivot = {-1.0, 0};
    for (int p = 0; p < Count; p++) {
      while (__atomic_load_n(&pColumnOffers[p].Column, __ATOMIC_ACQUIRE) != k) {
      }
      if (pColumnOffers[p].Magnitude > Pivot.Magnitude) Pivot = {pColumnOffers[p].Magnitude, p};
    }
    if (Rank == Pivot.Rank) {
      pRowHeader[0] = k;
      memcpy(pSharedRow, Row.data(), Length * sizeof(double));
      __atomic_store_n(&pRowHeader[1], k, __ATOMIC_RELEASE);
    } else {
      while (__atomic_load_n(&pRowHeader[1], __ATOMIC_ACQUIRE) != k) {
      }
      memcpy(Row.data(), pSharedRow, Length * sizeof(double));
    }
  }
  double Seconds = (MPI_Wtime() - Start) / Columns;
  MPI_Win_unlock_all(Window);
  MPI_Win_free(&Window);
  MPI_Comm_free(&Host);
  MPI_Allreduce(MPI_IN_PLACE, &Seconds, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return Seconds;
}

// Seconds per call of one nonblocking collective on Length elements of Type,
// Calls calls, the slowest process's time: a reduction MAXLOC when Reduce,
// else a broadcast from rank (call % Count).
static double TimeOneCollective(bool Reduce, MPI_Datatype Type, int Length, int Calls, int Rank, int Count) {
  // MPI_DOUBLE_INT's extent is padded as PivotCandidate is.
  MPI_Aint LowerBound, Extent;
  MPI_Type_get_extent(Type, &LowerBound, &Extent);
  std::vector<char> In(static_cast<size_t>(Extent) * Length), Out(In.size());
  if (Reduce) {
    for (int i = 0; i < Length; i++) {
      PivotCandidate Own = {static_cast<double>((i + Rank) % Count), Rank};
      memcpy(&In[static_cast<size_t>(i) * Extent], &Own, sizeof Own);
    }
  }
  MPI_Barrier(MPI_COMM_WORLD);
  const double Start = MPI_Wtime();
  for (int k = 0; k < Calls; k++) {
    MPI_Request Request;
    if (Reduce)
      MPI_Iallreduce(In.data(), Out.data(), Length, Type, MPI_MAXLOC, MPI_COMM_WORLD, &Request);
    else
      MPI_Ibcast(In.data(), Length, Type, k % Count, MPI_COMM_WORLD, &Request);
    MPI_Wait(&Request, MPI_STATUS_IGNORE);
  }
  double Seconds = (MPI_Wtime() - Start) / Calls;
  MPI_Allreduce(MPI_IN_PLACE, &Seconds, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return Seconds;
}

static void TimeEachCollective(int Size, int Calls, int Rounds, int Rank, int Count) {
  enum Kind { REDUCE, BROADCAST, COLUMN };
  struct Case {
    const char* pName;
    Kind What;
    MPI_Datatype Type;
    int Length;
  };
  const int PairBytes = 12;  // MPI_DOUBLE_INT's data
  std::vector<Case> Cases = {{"allreduce_maxloc", REDUCE, MPI_DOUBLE_INT, 1},
                             {"allreduce_maxloc", REDUCE, MPI_DOUBLE_INT, std::max(1, Size / 4 / PairBytes)},
                             {"allreduce_maxloc", REDUCE, MPI_DOUBLE_INT, std::max(1, Size / PairBytes)},
                             {"bcast", BROADCAST, MPI_INT, 1},
                             {"bcast", BROADCAST, MPI_DOUBLE, 1},
                             {"bcast", BROADCAST, MPI_DOUBLE, Size + 1},
                             {"column", COLUMN, MPI_DOUBLE, 1},
                             {"column", COLUMN, MPI_DOUBLE, std::max(1, Size / 8)},
                             {"column", COLUMN, MPI_DOUBLE, std::max(1, Size / 2)},
                             {"column", COLUMN, MPI_DOUBLE, Size + 1}};
  for (const Case& One : Cases) {
    std::vector<double> Row(One.What == COLUMN ? One.Length : 0, 1.0);
    double Best = 1e300;
    for (int Round = 0; Round < Rounds; Round++)
      Best = std::min(Best, One.What == COLUMN
                                ? TimeColumns(true, Row, Calls, Rank, Count)
                                : TimeOneCollective(One.What == REDUCE, One.Type, One.Length, Calls, Rank, Count));
    int TypeSize;
    MPI_Type_size(One.Type, &TypeSize);
    if (Rank == 0) printf("each %s %d %.2f\n", One.pName, One.Length * TypeSize, Best * 1e6);
  }
}

int main(int ArgCount, char** pArgs) {
  MPI_Init(&ArgCount, &pArgs);
  int Rank, Count;
  MPI_Comm_rank(MPI_COMM_WORLD, &Rank);
  MPI_Comm_size(MPI_COMM_WORLD, &Count);
  const int Size = ArgCount > 1 ? atoi(pArgs[1]) : 8000;
  const int Columns = ArgCount > 2 ? atoi(pArgs[2]) : 2000;
  const int Rounds = ArgCount > 3 ? atoi(pArgs[3]) : 3;
  if (ArgCount > 4 && strcmp(pArgs[4], "each") == 0) {
    TimeEachCollective(Size, Columns, Rounds, Rank, Count);
    MPI_Finalize();
    return 0;
  }
  std::vector<double> Row(Size + 1, 1.0);
  double pBest[3] = {1e300, 1e300, 1e300};
  for (int Round = 0; Round < Rounds; Round++) {
    for (int Form = 0; Form < 2; Form++)
      pBest[Form] = std::min(pBest[Form], TimeColumns(Form == 1, Row, Columns, Rank, Count));
    pBest[2] = std::min(pBest[2], TimeSharedColumns(Row, Columns, Rank, Count));
  }
  if (Rank == 0) {
    printf("%d processes, Size %d: %.1f us per column blocking, %.1f us nonblocking", Count, Size, pBest[0] * 1e6,
           pBest[1] * 1e6);
    // Across hosts there is no shared memory to compare with.
    if (pBest[2] > 0.0)
      printf(", %.1f us shared-memory reference (%.2fx, %.2fx)", pBest[2] * 1e6, pBest[0] / pBest[2],
             pBest[1] / pBest[2]);
    printf("\n");
  }
  MPI_Finalize();
  return 0;
}
