// solve_bench: times singlegauss's SolveSerial against LAPACKE_dgesv from
// OpenBLAS on one thread, side by side on the same systems, and reports the
// single-core DGEMM rate as the peak.
//   solve_bench [--orders 1000,2000,4000,8000] [--trials 3] [--budget 120]
//               [--peak-order 2000] [--serial-only 1] [--systems test|dense|both]
// Writes data lines (SolveBenchCommon.h); bench/solve_table.awk renders them.
// --serial-only 1: singlegauss alone, no peak; several copies at once give
// the machine's own ceiling (bench/breakdown_bench.sh).
// --budget: seconds that the trials of one solver at one order may take; a
// solver whose predicted time (its last median scaled by the cube of the
// order) exceeds it is skipped at that order.
#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform.h"
#include "Seconds.h"
#include "SerialSolve.h"
#include "SolveBenchCommon.h"

// Best rate of a few Order x Order x Order DGEMMs, in GFLOPS.
static double MeasureDgemmRate(int Order) {
  long long Count = static_cast<long long>(Order) * Order;
  double* pA = new double[Count];
  double* pB = new double[Count];
  double* pC = new double[Count];
  FillDenseSystem(pA, pC, Order, 1);
  FillDenseSystem(pB, pC, Order, 2);
  double Best = 1e300;
  for (int Trial = 0; Trial < 4; Trial++) {  // the first one also warms up
    double Start = Seconds();
    cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, Order, Order, Order, 1.0, pA, Order, pB, Order, 0.0, pC,
                Order);
    Best = std::min(Best, Seconds() - Start);
  }
  delete[] pA;
  delete[] pB;
  delete[] pC;
  return 2.0 * Order * static_cast<double>(Order) * Order / Best * 1e-9;
}

// Each solver's last order on each system, to plan the next order's trials.
static TrialHistory pSerialHistory[2], pDgesvHistory[2];

// One order and one system: the trials of both solvers interleaved, each on a
// fresh copy of the same system.
static void BenchSystem(int Size, int System, int MaxTrials, double Budget, bool SerialOnly) {
  long long Count = static_cast<long long>(Size) * Size;
  double* pMatrix = new double[Count];
  double* pVector = new double[Size];
  // Serial-only runs go several at once (the ceiling): no dgesv, no column-major copy.
  double* pColumnMajor = SerialOnly ? nullptr : new double[Count];
  // The solves work in memory allocated as the programs allocate their matrix.
  double* pWork = AllocateRows(Count);
  double* pRhs = new double[Size];
  double* pResult = new double[Size];
  lapack_int* pPivots = new lapack_int[Size];

  FillBenchSystem(pMatrix, pVector, Size, System);
  if (!SerialOnly) CopyToColumnMajor(pMatrix, pColumnMajor, Size);

  SolverTrials Serial, Dgesv;
  PlanTrials(pSerialHistory[System], Size, Budget, MaxTrials, &Serial);
  PlanTrials(pDgesvHistory[System], Size, Budget, SerialOnly ? 0 : MaxTrials, &Dgesv);
  Serial.WorkBytes = 0;

  for (int Trial = 0; Trial < std::max(Serial.Count, Dgesv.Count); Trial++) {
    if (Trial < Serial.Count) {
      memcpy(pWork, pMatrix, Count * sizeof(double));
      memcpy(pRhs, pVector, Size * sizeof(double));
      long long HeapBefore = HeapInUse();
      ResetHeapPeak();
      double Start = Seconds();
      int SingularColumn = SolveSerial(pWork, pRhs, pResult, Size);
      Serial.pTimes[Trial] = Seconds() - Start;
      Serial.WorkBytes = std::max(Serial.WorkBytes, HeapPeak() - HeapBefore);
      KeepWorstResidual(&Serial.Residual, SingularColumn == -1 ? ScaledResidual(pMatrix, pVector, pResult, Size) : NAN);
    }
    if (Trial < Dgesv.Count) {
      memcpy(pWork, pColumnMajor, Count * sizeof(double));
      memcpy(pRhs, pVector, Size * sizeof(double));
      double Start = Seconds();
      lapack_int Info = LAPACKE_dgesv(LAPACK_COL_MAJOR, Size, 1, pWork, Size, pPivots, pRhs, Size);
      Dgesv.pTimes[Trial] = Seconds() - Start;
      KeepWorstResidual(&Dgesv.Residual, Info == 0 ? ScaledResidual(pMatrix, pVector, pRhs, Size) : NAN);
    }
  }

  double DgesvMedian = 0.0;
  if (!SerialOnly)
    DgesvMedian = ReportTrials(&pDgesvHistory[System], "dgesv", System, Size, 1, "-", 0, &Dgesv, false, 0.0);
  ReportTrials(&pSerialHistory[System], "singlegauss", System, Size, 1, "-", 0, &Serial, false, DgesvMedian);

  delete[] pMatrix;
  delete[] pVector;
  delete[] pColumnMajor;
  ReleaseRows(pWork);
  delete[] pRhs;
  delete[] pResult;
  delete[] pPivots;
}

int main(int ArgCount, char** pArgs) {
  int pOrders[16];
  int OrderCount = IntListOption(ArgCount, pArgs, "--orders", "1000,2000,4000,8000", pOrders, 16);
  int MaxTrials = IntOption(ArgCount, pArgs, "--trials", 3);
  double Budget = DoubleOption(ArgCount, pArgs, "--budget", 120.0);
  int PeakOrder = IntOption(ArgCount, pArgs, "--peak-order", 2000);
  const bool SerialOnly = IntOption(ArgCount, pArgs, "--serial-only", 0) != 0;
  const char* pSystems = TextOption(ArgCount, pArgs, "--systems", "both");
  const bool Test = strcmp(pSystems, "dense") != 0, Dense = strcmp(pSystems, "test") != 0;

  // One thread: both solvers run on one core.
  openblas_set_num_threads(1);
  if (!SerialOnly) {
    char PeakText[32], PeakOrderText[16];
    snprintf(PeakText, sizeof PeakText, "%.2f", MeasureDgemmRate(PeakOrder));
    snprintf(PeakOrderText, sizeof PeakOrderText, "%d", PeakOrder);
    ReportFact("openblas_core", openblas_get_corename());
    ReportFact("openblas_config", openblas_get_config());
    ReportFact("peak_gflops", PeakText);
    ReportFact("peak_order", PeakOrderText);
  }
  for (int o = 0; o < OrderCount; o++) {
    if (Test) BenchSystem(pOrders[o], TEST_SYSTEM, MaxTrials, Budget, SerialOnly);
    if (Dense) BenchSystem(pOrders[o], DENSE_SYSTEM, MaxTrials, Budget, SerialOnly);
  }
  return 0;
}
