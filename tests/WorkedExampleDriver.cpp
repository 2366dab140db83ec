// Runs the routines of stripegauss on a system of order 2 in place of the
// generated one, and prints what stripegauss prints from its prompt to its
// solution; reads the order 2 on the root.
//   worked_example_driver [A00 A01 A10 A11 b0 b1]
// Without arguments the system is A = ((1, 0), (3, 4)), b = (1, 2).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    double System[6] = {1, 0, 3, 4, 1, 2};
    if (argc == 7)
      for (int i = 0; i < 6; i++) System[i] = atof(argv[i + 1]);
    std::copy(System, System + 4, pMatrix);
    std::copy(System + 4, System + 6, pVector);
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
