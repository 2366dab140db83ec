// solve_bench: times singlegauss's SolveSerial against LAPACKE_dgesv from
// OpenBLAS on one thread, side by side on the same systems, and reports the
// single-core DGEMM rate as the peak.
//   solve_bench [--orders 1000,2000,4000,8000] [--trials 3] [--budget 120]
//               [--peak-order 2000] [--tsv FILE] [--serial-only 1] [--systems test|dense|both]
// --serial-only 1: singlegauss alone, no peak; several copies at once give
// the machine's own ceiling (bench/breakdown_bench.sh).
// --budget: seconds that the trials of one solver at one order may take; a
// solver whose predicted time (its last median scaled by the cube of the
// order) exceeds it is skipped at that order.
#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "SerialSolve.h"
#include "SolveBenchCommon.h"

static double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

// The last median of each solver on each system and its order, to predict
// the next order's time.
static double pLastMedian[2][2];
static int pLastOrder[2][2];

// One order and one system: the trials of both solvers interleaved, each on a
// fresh copy of the same system.
static void BenchSystem(int Size, int System, int MaxTrials, double Budget, bool SerialOnly, const char* pTsvPath) {
  const int SERIAL = 0, DGESV = 1;
  long long Count = static_cast<long long>(Size) * Size;
  double* pMatrix = new double[Count];
  double* pVector = new double[Size];
  double* pColumnMajor = new double[Count];
  double* pWork = new double[Count];
  double* pRhs = new double[Size];
  double* pResult = new double[Size];
  lapack_int* pPivots = new lapack_int[Size];
  double pSerialTimes[64], pDgesvTimes[64];

  FillBenchSystem(pMatrix, pVector, Size, System);
  CopyToColumnMajor(pMatrix, pColumnMajor, Size);

  MaxTrials = std::min(MaxTrials, 64);
  double SerialPredicted = ScaleTime(pLastMedian[SERIAL][System], pLastOrder[SERIAL][System], Size);
  double DgesvPredicted = ScaleTime(pLastMedian[DGESV][System], pLastOrder[DGESV][System], Size);
  int SerialTrials = TrialsWithinBudget(SerialPredicted, Budget, MaxTrials);
  int DgesvTrials = SerialOnly ? 0 : TrialsWithinBudget(DgesvPredicted, Budget, MaxTrials);
  double SerialResidual = 0.0, DgesvResidual = 0.0;
  long long SerialWork = 0;

  for (int Trial = 0; Trial < std::max(SerialTrials, DgesvTrials); Trial++) {
    if (Trial < SerialTrials) {
      memcpy(pWork, pMatrix, Count * sizeof(double));
      memcpy(pRhs, pVector, Size * sizeof(double));
      long long HeapBefore = HeapInUse();
      ResetHeapPeak();
      double Start = Seconds();
      int SingularColumn = SolveSerial(pWork, pRhs, pResult, Size);
      pSerialTimes[Trial] = Seconds() - Start;
      SerialWork = std::max(SerialWork, HeapPeak() - HeapBefore);
      double Residual = SingularColumn == -1 ? ScaledResidual(pMatrix, pVector, pResult, Size) : NAN;
      SerialResidual = std::isnan(Residual) ? Residual : std::max(SerialResidual, Residual);
    }
    if (Trial < DgesvTrials) {
      memcpy(pWork, pColumnMajor, Count * sizeof(double));
      memcpy(pRhs, pVector, Size * sizeof(double));
      double Start = Seconds();
      lapack_int Info = LAPACKE_dgesv(LAPACK_COL_MAJOR, Size, 1, pWork, Size, pPivots, pRhs, Size);
      pDgesvTimes[Trial] = Seconds() - Start;
      double Residual = Info == 0 ? ScaledResidual(pMatrix, pVector, pRhs, Size) : NAN;
      DgesvResidual = std::isnan(Residual) ? Residual : std::max(DgesvResidual, Residual);
    }
  }

  double DgesvMedian = 0.0;
  if (DgesvTrials > 0) {
    ReportRow("dgesv", System, Size, 1, "-", 0, pDgesvTimes, nullptr, DgesvTrials, 0.0, DgesvResidual, -1, pTsvPath);
    DgesvMedian = MedianOf(pDgesvTimes, DgesvTrials);
    pLastMedian[DGESV][System] = DgesvMedian;
    pLastOrder[DGESV][System] = Size;
  } else if (!SerialOnly) {
    ReportBudgetSkip("dgesv", System, Size, 1, DgesvPredicted, Budget, pTsvPath);
  }
  if (SerialTrials > 0) {
    ReportRow("singlegauss", System, Size, 1, "-", 0, pSerialTimes, nullptr, SerialTrials, DgesvMedian, SerialResidual,
              SerialWork, pTsvPath);
    pLastMedian[SERIAL][System] = MedianOf(pSerialTimes, SerialTrials);
    pLastOrder[SERIAL][System] = Size;
  } else {
    ReportBudgetSkip("singlegauss", System, Size, 1, SerialPredicted, Budget, pTsvPath);
  }

  delete[] pMatrix;
  delete[] pVector;
  delete[] pColumnMajor;
  delete[] pWork;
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
  const char* pTsvPath = TextOption(ArgCount, pArgs, "--tsv", nullptr);

  const bool SerialOnly = IntOption(ArgCount, pArgs, "--serial-only", 0) != 0;
  const char* pSystems = TextOption(ArgCount, pArgs, "--systems", "both");
  const bool Test = strcmp(pSystems, "dense") != 0, Dense = strcmp(pSystems, "test") != 0;

  // One thread: both solvers run on one core.
  openblas_set_num_threads(1);
  if (SerialOnly) {
    for (int o = 0; o < OrderCount; o++) {
      if (Test) BenchSystem(pOrders[o], TEST_SYSTEM, MaxTrials, Budget, true, pTsvPath);
      if (Dense) BenchSystem(pOrders[o], DENSE_SYSTEM, MaxTrials, Budget, true, pTsvPath);
    }
    return 0;
  }
  char PeakText[32];
  snprintf(PeakText, sizeof PeakText, "%.2f", MeasureDgemmRate(PeakOrder));
  printf("OpenBLAS core: %s\nOpenBLAS config: %s\n", openblas_get_corename(), openblas_get_config());
  printf("Peak: cblas_dgemm %d x %d, one thread: %s GFLOPS\n\n", PeakOrder, PeakOrder, PeakText);
  ReportFact("openblas_core", openblas_get_corename(), pTsvPath);
  ReportFact("openblas_config", openblas_get_config(), pTsvPath);
  ReportFact("peak_gflops", PeakText, pTsvPath);
  char PeakOrderText[16];
  snprintf(PeakOrderText, sizeof PeakOrderText, "%d", PeakOrder);
  ReportFact("peak_order", PeakOrderText, pTsvPath);

  PrintRowHeading();
  for (int o = 0; o < OrderCount; o++) {
    if (Test) BenchSystem(pOrders[o], TEST_SYSTEM, MaxTrials, Budget, false, pTsvPath);
    if (Dense) BenchSystem(pOrders[o], DENSE_SYSTEM, MaxTrials, Budget, false, pTsvPath);
  }
  return 0;
}
