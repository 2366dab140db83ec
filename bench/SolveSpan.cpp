// A probe preloaded into a launch of stripegauss (LD_PRELOAD), through MPI's
// profiling interface: it times the solve as the run's collective sequence
// shows it, from the first pivot reduction to the end of back substitution
// (the trace's first agreement after its broadcasts), and at MPI_Finalize
// rank 0 writes one line on standard error:
//   solve-span SOLVE_SECONDS scatter-to-solve SECONDS
// The program's printed time also covers the scatter, the trace and the
// gather; this is the part that the bench's warm trials time.
#include <mpi.h>

#include <cstdio>

namespace {
double ScatterStart = -1, SolveStart = -1, SubstitutionSeen = -1, SolveEnd = -1;
}

extern "C" {
int MPI_Scatterv(const void* pSend, const int* pCounts, const int* pOffsets, MPI_Datatype SendType, void* pReceive,
                 int ReceiveCount, MPI_Datatype ReceiveType, int Root, MPI_Comm Comm) {
  if (ScatterStart < 0) ScatterStart = PMPI_Wtime();
  return PMPI_Scatterv(pSend, pCounts, pOffsets, SendType, pReceive, ReceiveCount, ReceiveType, Root, Comm);
}

int MPI_Iallreduce(const void* pSend, void* pReceive, int Count, MPI_Datatype Type, MPI_Op Op, MPI_Comm Comm,
                   MPI_Request* pRequest) {
  if (SolveStart < 0) SolveStart = PMPI_Wtime();
  return PMPI_Iallreduce(pSend, pReceive, Count, Type, Op, Comm, pRequest);
}

// Back substitution's broadcasts are the solve's only blocking ones.
int MPI_Bcast(void* pData, int Count, MPI_Datatype Type, int Root, MPI_Comm Comm) {
  if (SolveStart >= 0 && SubstitutionSeen < 0) SubstitutionSeen = PMPI_Wtime();
  return PMPI_Bcast(pData, Count, Type, Root, Comm);
}

int MPI_Allreduce(const void* pSend, void* pReceive, int Count, MPI_Datatype Type, MPI_Op Op, MPI_Comm Comm) {
  if (SubstitutionSeen >= 0 && SolveEnd < 0) SolveEnd = PMPI_Wtime();
  return PMPI_Allreduce(pSend, pReceive, Count, Type, Op, Comm);
}

int MPI_Finalize() {
  int Rank;
  PMPI_Comm_rank(MPI_COMM_WORLD, &Rank);
  if (Rank == 0 && SolveEnd >= 0)
    fprintf(stderr, "solve-span %.4f scatter-to-solve %.4f\n", SolveEnd - SolveStart, SolveStart - ScatterStart);
  return PMPI_Finalize();
}
}
