// stripegauss: generates a random linear system on the root, solves it by
// Gaussian elimination with partial pivoting on a group of MPI processes,
// each holding a stripe of whole rows, and prints the distribution of the
// system, the solution and the time.
#include <cstdio>
#include <mpi.h>

#include "BlockElimination.h"
#include "Distribution.h"
#include "ErrorMessages.h"
#include "ParallelEliminate.h"
#include "ParallelRun.h"
#include "Platform.h"
#include "Stripes.h"

int main(int argc, char* argv[]) {
  double* pMatrix;
  double* pVector;
  double* pResult;
  double* pProcRows;
  double* pProcVector;
  double* pProcResult;
  int Size;
  int RowNum;

  StartParallelProcess(&argc, &argv);
  if (ProcRank == 0) printf(" Parallel Gauss algorithm for solving linear systems\n");

  SetupParallelRun(&pMatrix, &pVector, &pResult, &pProcRows, &pProcVector, &pProcResult, &Size, &RowNum);
  if (Size < 0) {
    MPI_Finalize();
    return 1;
  }

  double Start = MPI_Wtime();
  int SingularColumn = kSolveLackedMemory;
  if (ScatterStripes(pMatrix, pProcRows, pVector, pProcVector, Size, RowNum))
    SingularColumn = SolveParallel(pProcRows, pProcVector, pProcResult, Size, RowNum);
  if (SingularColumn == kSolveLackedMemory ||
      !ShowDistribution(pMatrix, pVector, pProcRows, pProcVector, Size, RowNum)) {
    ReleaseParallelRun(pMatrix, pVector, pResult, pProcRows, pProcVector, pProcResult);
    MPI_Finalize();
    return 1;
  }

  if (SingularColumn != -1) {
    if (ProcRank == 0) {
      printf("\n");
      ReportSingularSystem(SingularColumn);
    }
    ReleaseParallelRun(pMatrix, pVector, pResult, pProcRows, pProcVector, pProcResult);
    MPI_Finalize();
    return 2;
  }

  GatherSolution(pProcResult, pResult);
  double Finish = MPI_Wtime();
  double Duration = (Finish - Start) * 1000.0;

  if (ProcRank == 0) {
    printf("\n Result Vector: \n");
    OutputSolution(pResult, Size);
    printf("\n Time of execution: %10.5f\n", Duration);
  }

  ReleaseParallelRun(pMatrix, pVector, pResult, pProcRows, pProcVector, pProcResult);
  MPI_Finalize();
  // The launchers hand the user's input to the root only; the other ranks get
  // a pipe that never ends (MPICH's) or /dev/null (Open MPI's), and a wait on
  // the first would never return.
  if (ProcRank == 0 || IsTerminalInput()) WaitForKey();
  return 0;
}
