// Runs the routines of stripegauss on the system A = ((1, 0), (3, 4)),
// b = (1, 2) in place of the generated one, and prints what stripegauss
// prints from its prompt to its solution; reads the order 2 on the root.
#include <algorithm>
#include <cstdio>
#include <mpi.h>

#include "Distribution.h"
#include "ParallelEliminate.h"
#include "ParallelRun.h"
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
  SetupParallelRun(&pMatrix, &pVector, &pResult, &pProcRows, &pProcVector, &pProcResult, &Size, &RowNum);
  if (ProcRank == 0) {
    const double WorkedMatrix[] = {1, 0, 3, 4};
    const double WorkedVector[] = {1, 2};
    std::copy(WorkedMatrix, WorkedMatrix + 4, pMatrix);
    std::copy(WorkedVector, WorkedVector + 2, pVector);
  }
  ScatterStripes(pMatrix, pProcRows, pVector, pProcVector, Size, RowNum);
  SolveParallel(pProcRows, pProcVector, pProcResult, Size, RowNum);
  ShowDistribution(pMatrix, pVector, pProcRows, pProcVector, Size, RowNum);
  GatherSolution(pProcResult, pResult);
  if (ProcRank == 0) {
    printf("\n Result Vector: \n");
    OutputSolution(pResult, Size);
    printf("\n");
  }
  ReleaseParallelRun(pMatrix, pVector, pResult, pProcRows, pProcVector, pProcResult);
  MPI_Finalize();
  return 0;
}
