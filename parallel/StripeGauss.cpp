// stripegauss: generates a random linear system on the root, solves it by
// Gaussian elimination with partial pivoting on a group of MPI processes,
// each holding a stripe of whole rows, and prints the distribution of the
// system, the solution and the time.
//
// The collective calls of a run, all on MPI_COMM_WORLD, made by every
// process in this order, processes without rows included; every root is
// computed from data that is the same everywhere, and root-only steps make
// none, so the processes stay in step without further messages:
//   set-up: the broadcast of the order from rank 0; the split of the
//     processes by host and a sum of their memory needs within each host
//     (in the MPICH build, a run on several hosts stops there, alike
//     everywhere); the allocation agreement (a MAXLOC over how far each
//     failed);
//   an agreement on the output so far (a maximum over failed writes);
//   the scatter: an allocation agreement on its tables, then the scatter of
//     the matrix and that of the right-hand side;
//   elimination: an allocation agreement, then for each column k a
//     reduction of the pivot candidates with MPI_MAXLOC on MPI_DOUBLE_INT,
//     the broadcast of the pivot row's index and the broadcast of the row
//     with its right-hand side, both rooted at the winner (the nonblocking
//     forms, which leave time for the delayed updates while they travel);
//     MAXLOC keeps the lowest rank among equal magnitudes, and since stripes
//     lie in rank order that is the lowest global row, the serial rule;
//   back substitution: for each k from the last down, the broadcast of x_k
//     from the owner of its pivot row;
//   the trace: an allocation agreement; for the root's system and then
//     each other rank's stripe, rounds of a scatter of rows from the part's
//     holder, a gather of the lengths of their text, an agreement on its
//     memory and a gather of the text on the root (the scatter and that
//     gather in their nonblocking forms, and the barriers);
//     a barrier after the root's part, and after each other rank's, whose
//     right-hand side is gathered to the root before it;
//   the gather of the solution on the root; the agreement on the output.
// A run that stops (a refused order, a lack of memory, a singular system)
// leaves out the rest alike on every process.
#include <mpi.h>
#include <cstdio>

#include "Distribution.h"
#include "EndingSignals.h"
#include "ErrorMessages.h"
#include "Output.h"
#include "ParallelRun.h"
#include "ParallelSolve.h"
#include "Platform.h"
#include "SolveOutcome.h"
#include "Stripes.h"

// Whether a write to standard output has failed on any process, agreed among
// all of them so that they stop alike; a process whose own output failed
// says why. Collective.
static bool OutputFailedAnywhere() {
  int ProcError = CheckOutput();
  int ProcFailed = ProcError != 0;
  int AnyFailed;
  MPI_Allreduce(&ProcFailed, &AnyFailed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  if (ProcFailed) ReportOutputFailure(ProcError);
  return AnyFailed != 0;
}

// The timed section: scatter, solve, trace and gather; then the root prints
// the solution and the time, or only ends the open line after a singular
// system. Returns -1, the column without a pivot, or kSolveLackedMemory
// when a process lacked memory (having said so), alike on every process.
static int SolveAndPrintSolution(double* pMatrix, double* pVector, double* pResult, double* pProcRows,
                                 double* pProcVector, double* pProcResult, int Size, int RowNum) {
  double Start = MPI_Wtime();
  if (!ScatterStripes(pMatrix, pProcRows, pVector, pProcVector, Size, RowNum)) return kSolveLackedMemory;
  int SingularColumn = SolveParallel(pProcRows, pProcVector, pProcResult, Size, RowNum);
  if (SingularColumn == kSolveLackedMemory) return kSolveLackedMemory;
  if (!ShowDistribution(pMatrix, pVector, pProcRows, pProcVector, Size, RowNum)) return kSolveLackedMemory;
  if (SingularColumn != -1) {
    if (ProcRank == 0) printf("\n");
    return SingularColumn;
  }
  GatherSolution(pProcResult, pResult);
  double Finish = MPI_Wtime();
  double Duration = (Finish - Start) * 1000.0;
  if (ProcRank == 0) {
    printf("\n Result Vector: \n");
    OutputSolution(pResult, Size);
    printf("\n Time of execution: %10.5f\n", Duration);
  }
  return -1;
}

int main(int argc, char* argv[]) {
  double* pMatrix;
  double* pVector;
  double* pResult;
  double* pProcRows;
  double* pProcVector;
  double* pProcResult;
  int Size;
  int RowNum;

  StartOutput();
  if (!StartParallelProcess(&argc, &argv)) return 1;
  if (ProcRank == 0) {
    // The root writes the trace and the solution.
    WidenOutputPipe();
    printf(" Parallel Gauss algorithm for solving linear systems\n");
  }

  SetupParallelRun(&pMatrix, &pVector, &pResult, &pProcRows, &pProcVector, &pProcResult, &Size, &RowNum);
  // A refused order leaves nothing allocated. The banner and the prompt have
  // shown whether the output works: a system whose printout is lost already
  // is not worth solving.
  int Status = Size < 0 ? 1 : OutputFailedAnywhere() ? 3 : 0;
  if (Status == 0) {
    int SingularColumn =
        SolveAndPrintSolution(pMatrix, pVector, pResult, pProcRows, pProcVector, pProcResult, Size, RowNum);
    if (OutputFailedAnywhere()) {
      Status = 3;
    } else if (SingularColumn == kSolveLackedMemory) {
      Status = 1;
    } else if (SingularColumn != -1) {
      if (ProcRank == 0) ReportSingularSystem(SingularColumn);
      Status = 2;
    }
  }

  if (Status != 0) EndQuietlyOnSignal(Status);
  ReleaseParallelRun(pMatrix, pVector, pResult, pProcRows, pProcVector, pProcResult);
  MPI_Finalize();
  // The launchers hand the user's input to the root only; the other ranks get
  // a pipe that never ends (MPICH's) or /dev/null (Open MPI's), and a wait on
  // the first would never return.
  if (Status == 0 && (ProcRank == 0 || IsTerminalInput())) WaitForKey();
  return Status;
}
