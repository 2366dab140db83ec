// singlegauss: generates a random linear system, solves it by Gaussian
// elimination with partial pivoting in one process, and prints the system,
// the solution and the time.
#include <cstdio>

#include "BlockElimination.h"
#include "ErrorMessages.h"
#include "Output.h"
#include "Platform.h"
#include "SerialRun.h"
#include "SerialSolve.h"

int main() {
  double* pMatrix;
  double* pVector;
  double* pResult;
  int Size;

  printf("Serial Gauss algorithm for solving linear systems\n");
  SetupSerialRun(&pMatrix, &pVector, &pResult, &Size);
  if (Size < 0) return 1;

  printf("Initial Matrix \n");
  OutputMatrix(pMatrix, Size, Size);
  printf("Initial Vector \n");
  OutputVector(pVector, Size);

  double Start = GetTickCount();
  int SingularColumn = SolveSerial(pMatrix, pVector, pResult, Size);
  double Finish = GetTickCount();
  double Duration = (Finish - Start) * 1000.0;

  if (SingularColumn != -1) {
    printf("\n");
    fflush(stdout);
    if (SingularColumn == kSolveLackedMemory)
      ReportAllocationFailure(Size);
    else
      ReportSingularSystem(SingularColumn);
    ReleaseSerialRun(pMatrix, pVector, pResult);
    return SingularColumn == kSolveLackedMemory ? 1 : 2;
  }

  printf("\n Result Vector: \n");
  OutputVector(pResult, Size);
  printf("\n Time: %10.5f\n", Duration);

  ReleaseSerialRun(pMatrix, pVector, pResult);
  WaitForKey();
  return 0;
}
