// singlegauss: generates a random linear system, solves it by Gaussian
// elimination with partial pivoting in one process, and prints the system,
// the solution and the time.
#include <cstdio>

#include "EndingSignals.h"
#include "ErrorMessages.h"
#include "Output.h"
#include "Platform.h"
#include "SerialRun.h"
#include "SerialSolve.h"
#include "SolveOutcome.h"

// Solves the system in a timed span and prints the solution and the time; a
// stopped solve only ends the open line. Returns what SolveSerial returns.
static int SolveAndPrintSolution(double* pMatrix, double* pVector, double* pResult, int Size) {
  unsigned int Start = GetTickCount();
  int SingularColumn = SolveSerial(pMatrix, pVector, pResult, Size);
  unsigned int Finish = GetTickCount();
  // The counter wraps every 49.7 days; the difference modulo 2^32 is the
  // span also across a wrap.
  double Duration = static_cast<unsigned int>(Finish - Start) * 1000.0;

  if (SingularColumn != -1) {
    printf("\n");
    return SingularColumn;
  }
  printf("\n Result Vector: \n");
  OutputVector(pResult, Size);
  printf("\n Time: %10.5f\n", Duration);
  return -1;
}

int main() {
  double* pMatrix;
  double* pVector;
  double* pResult;
  int Size;

  StartOutput();
  WidenOutputPipe();
  CatchEndingSignals(nullptr, false);
  printf("Serial Gauss algorithm for solving linear systems\n");
  SetupSerialRun(&pMatrix, &pVector, &pResult, &Size);
  if (Size < 0) return 1;

  printf("Initial Matrix \n");
  OutputMatrix(pMatrix, Size, Size);
  printf("Initial Vector \n");
  OutputVector(pVector, Size);

  // A system whose printout is lost already is not worth solving.
  int SingularColumn = -1;
  if (CheckOutput() == 0) SingularColumn = SolveAndPrintSolution(pMatrix, pVector, pResult, Size);
  int OutputError = CheckOutput();
  ReleaseSerialRun(pMatrix, pVector, pResult);

  if (OutputError != 0) {
    ReportOutputFailure(OutputError);
    return 3;
  }
  if (SingularColumn == kSolveLackedMemory) {
    ReportAllocationFailure(Size);
    return 1;
  }
  if (SingularColumn != -1) {
    ReportSingularSystem(SingularColumn);
    return 2;
  }
  WaitForKey();
  return 0;
}
