// solve_bench: times singlegauss's SolveSerial against LAPACKE_dgesv from
// OpenBLAS on one thread, side by side on the same systems, and reports the
// single-core DGEMM rate as the peak, and the rate of the tile kernel on the
// product of an end-of-block update beside cblas_dgemm of the same product.
//   solve_bench [--orders 1000,2000,4000,8000] [--trials 3] [--budget 120]
//               [--peak-order 2000] [--update-order 4000] [--serial-only 1]
//               [--systems test|dense|both] [--group-ends 0] [--threads 1]
// Writes data lines (SolveBenchCommon.h); bench/solve_table.awk renders them.
// --serial-only 1: singlegauss alone, no peak; several copies at once give
// the machine's own ceiling (bench/breakdown_bench.sh).
// --threads T: dgesv alone on T OpenBLAS threads, the reference of a user
// who solves on one machine's T cores; the peak then is T threads' DGEMM.
// --group-ends R: at each order and system, R rounds in turns of the kernel
// on the order's group product, the solve timed iteration by iteration and
// dgesv; reports where the solve's time goes against those two (0 skips;
// --serial-only skips it too).
// --budget: seconds that the trials of one solver at one order may take; a
// solver whose predicted time (its last median scaled by the cube of the
// order) exceeds it is skipped at that order.
#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BlockElimination.h"
#include "BlockEliminationTuning.h"
#include "Platform.h"
#include "Seconds.h"
#include "SerialSolve.h"
#include "SolveBenchCommon.h"
#include "UpdateTrailingTile.h"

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

// The engine's rows at a group's end: RowCount rows of Order columns from
// pRows, none served, the first group's multipliers and packed pivot rows all
// a small factor, so that the rows hardly change over rounds and nothing
// becomes subnormal. Ends the program when memory is short.
struct GroupSweep {
  EliminationRows Elimination;
  double* pRhs;
  int* pIterOfRow;
  int* pRowOfIter;
};

static GroupSweep StartGroupSweep(double* pRows, int RowCount, int Order) {
  GroupSweep Sweep{{}, new double[RowCount](), new int[RowCount], new int[Order]};
  std::fill(Sweep.pIterOfRow, Sweep.pIterOfRow + RowCount, -1);
  if (!StartElimination(&Sweep.Elimination, pRows, Sweep.pRhs, Sweep.pIterOfRow, Sweep.pRowOfIter, 0, RowCount, Order,
                        kBlockEndGrouped, kGroupBlocks)) {
    fprintf(stderr, "solve_bench: no memory for the work of the order-%d update\n", Order);
    exit(1);
  }
  FillGroupWork(&Sweep.Elimination, 0, 1e-5);
  return Sweep;
}

static void EndGroupSweep(GroupSweep* pSweep) {
  EndElimination(&pSweep->Elimination);
  delete[] pSweep->pRhs;
  delete[] pSweep->pIterOfRow;
  delete[] pSweep->pRowOfIter;
}

// The serial solve's update at the first group's end, by the engine itself:
// every row's columns right of the group receive the group's
// kGroupIterations updates. Returns seconds.
static double TimeGroupSweep(GroupSweep* pSweep) {
  const double Start = Seconds();
  UpdateRemainingRowsOfGroup(&pSweep->Elimination, 0, kGroupIterations, kGroupIterations, pSweep->Elimination.Size);
  return Seconds() - Start;
}

// The same product on one tile of rows (pTile, of Order columns), so that
// they stay in cache: each column panel of it as many times as the rows of
// Order hold whole tiles. Returns seconds.
static double TimeTileSweep(GroupSweep* pTile) {
  const int Order = pTile->Elimination.Size, TileRows = pTile->Elimination.RowCount;
  const double Start = Seconds();
  for (int Column = kGroupIterations; Column < Order; Column += kColumnPanel)
    for (int Row = 0; Row + TileRows <= Order; Row += TileRows)
      UpdateRemainingRowsOfGroup(&pTile->Elimination, 0, kGroupIterations, Column,
                                 std::min(Column + kColumnPanel, Order));
  return Seconds() - Start;
}

// The flops of that product on Rows rows of Order columns.
static double SweepFlops(int Order, int Rows) { return 2.0 * (Order - kGroupIterations) * kGroupIterations * Rows; }

// The rates, in GFLOPS, of that product by the tile kernel on rows in memory,
// by the kernel on one tile in cache, and by cblas_dgemm; the best of rounds
// of the three in turns.
static void MeasureUpdateRates(int Order, double* pKernel, double* pKernelInCache, double* pDgemm) {
  const long long Count = static_cast<long long>(Order) * Order, Columns = Order - kGroupIterations;
  double* pRows = AllocateRows(Count);
  // dgemm's operands hold the same small factor as the engine's work memory.
  double* pMultipliers = new double[Order * kGroupIterations];
  double* pPivotRows = new double[kGroupIterations * Columns];
  FillDenseSystem(pRows, pPivotRows, Order, 3);  // its right-hand side is overwritten below
  std::fill(pMultipliers, pMultipliers + Order * kGroupIterations, 1e-5);
  std::fill(pPivotRows, pPivotRows + kGroupIterations * Columns, 1e-5);
  GroupSweep Rows = StartGroupSweep(pRows, Order, Order);
  GroupSweep Tile = StartGroupSweep(pRows, TileKernelRows(), Order);
  double Kernel = 1e300, KernelInCache = 1e300, Dgemm = 1e300;
  for (int Round = 0; Round < 8; Round++) {  // the first also warms up
    Kernel = std::min(Kernel, TimeGroupSweep(&Rows));
    KernelInCache = std::min(KernelInCache, TimeTileSweep(&Tile));
    const double Start = Seconds();
    cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, Order, Columns, kGroupIterations, -1.0, pMultipliers,
                kGroupIterations, pPivotRows, Columns, 1.0, pRows + kGroupIterations, Order);
    Dgemm = std::min(Dgemm, Seconds() - Start);
  }
  *pKernel = SweepFlops(Order, Order) / Kernel * 1e-9;
  *pKernelInCache = SweepFlops(Order, Order - Order % TileKernelRows()) / KernelInCache * 1e-9;
  *pDgemm = 2.0 * Columns * kGroupIterations * Order / Dgemm * 1e-9;
  EndGroupSweep(&Rows);
  EndGroupSweep(&Tile);
  ReleaseRows(pRows);
  delete[] pMultipliers;
  delete[] pPivotRows;
}

// dgesv on a fresh copy of the system (pColumnMajor, pVector) in pWork and
// pRhs: its seconds, and its status in *pInfo.
static double TimeDgesv(double* pWork, double* pRhs, const double* pColumnMajor, const double* pVector, int Size,
                        lapack_int* pPivots, lapack_int* pInfo) {
  memcpy(pWork, pColumnMajor, static_cast<long long>(Size) * Size * sizeof(double));
  memcpy(pRhs, pVector, Size * sizeof(double));
  const double Start = Seconds();
  *pInfo = LAPACKE_dgesv(LAPACK_COL_MAJOR, Size, 1, pWork, Size, pPivots, pRhs, Size);
  return Seconds() - Start;
}

// What TimeGroupEnds gathers from EliminateForward's columns.
static double ColumnStart, GroupEndSeconds, GroupEndUpdates;

// The time of iteration Iter (its pivot search and its take-in) counts when
// it ends a group before the last column: its take-in makes the update right
// of the group, on the remaining rows and the group's pivot rows.
static void TimeColumn(const EliminationRows* pElimination, int Iter) {
  const double End = Seconds();
  const int Size = pElimination->Size;
  if ((Iter + 1) % kGroupIterations == 0 && Iter + 1 < Size) {
    GroupEndSeconds += End - ColumnStart;
    GroupEndUpdates += (pElimination->RemainingCount * static_cast<double>(kGroupIterations) +
                        kGroupIterations * (kGroupIterations - 1) / 2.0) *
                       (Size - Iter - 1);
  }
  ColumnStart = End;
}

// The serial solve's forward elimination, EliminateForward itself, on pRows
// and pRhs, with the iterations that end a group timed apart. Returns its
// seconds; *pGroupEndSeconds is those iterations' and *pGroupEndUpdates
// their updates. Ends the program when memory is short.
static double TimeGroupEnds(double* pRows, double* pRhs, int Size, double* pGroupEndSeconds, double* pGroupEndUpdates) {
  pRowOfIter = new int[Size];
  pIterOfRow = new int[Size];
  for (int r = 0; r < Size; r++) pIterOfRow[r] = -1;
  GroupEndSeconds = GroupEndUpdates = 0.0;
  pAfterColumn = TimeColumn;
  const double Start = ColumnStart = Seconds();
  const int SingularColumn = EliminateForward(pRows, pRhs, Size);
  const double Elapsed = Seconds() - Start;
  pAfterColumn = nullptr;
  delete[] pRowOfIter;
  delete[] pIterOfRow;
  pRowOfIter = pIterOfRow = nullptr;
  if (SingularColumn == kSolveLackedMemory) {
    fprintf(stderr, "solve_bench: no memory for the work of the order-%d solve\n", Size);
    exit(1);
  }
  *pGroupEndSeconds = GroupEndSeconds;
  *pGroupEndUpdates = GroupEndUpdates;
  return Elapsed;
}

// Rounds of the tile kernel on the group product of Size rows (rows in
// memory), the serial solve timed by TimeGroupEnds and dgesv, in turns on
// the system pMatrix, pVector (pColumnMajor for dgesv), each on a fresh copy
// in pWork and pRhs; reports as a fact the kernel's best rate, the group
// ends' rate and share in the fastest solve, and dgesv's best time.
static void ReportGroupEnds(int Size, int System, int Rounds, const double* pMatrix, const double* pVector,
                            const double* pColumnMajor, double* pWork, double* pRhs, lapack_int* pPivots) {
  const long long Count = static_cast<long long>(Size) * Size;
  GroupSweep Rows = StartGroupSweep(pWork, Size, Size);
  double Sweep = 1e300, GroupEndRate = 0.0, GroupEndShare = 0.0, Solve = 1e300, Dgesv = 1e300;
  for (int Round = 0; Round < Rounds; Round++) {
    memcpy(pWork, pMatrix, Count * sizeof(double));
    Sweep = std::min(Sweep, TimeGroupSweep(&Rows));
    memcpy(pWork, pMatrix, Count * sizeof(double));
    memcpy(pRhs, pVector, Size * sizeof(double));
    double GroupEndSeconds, GroupEndUpdates;
    const double SolveSeconds = TimeGroupEnds(pWork, pRhs, Size, &GroupEndSeconds, &GroupEndUpdates);
    if (SolveSeconds < Solve) {
      Solve = SolveSeconds;
      GroupEndShare = GroupEndSeconds / SolveSeconds;
      GroupEndRate = GroupEndSeconds > 0.0 ? 2.0 * GroupEndUpdates / GroupEndSeconds * 1e-9 : 0.0;
    }
    lapack_int Info;
    Dgesv = std::min(Dgesv, TimeDgesv(pWork, pRhs, pColumnMajor, pVector, Size, pPivots, &Info));
  }
  char Key[64], Value[256];
  snprintf(Key, sizeof Key, "group_ends_%s_%d", System == kTestSystem ? "test" : "dense", Size);
  snprintf(Value, sizeof Value,
           "kernel %.2f GFLOPS on the group product; in the solve, group ends %.2f GFLOPS, %.1f%% of %.3f s; "
           "dgesv %.3f s",
           SweepFlops(Size, Size) / Sweep * 1e-9, GroupEndRate, 100.0 * GroupEndShare, Solve, Dgesv);
  ReportFact(Key, Value);
  EndGroupSweep(&Rows);
}

// Each solver's last order on each system, to plan the next order's trials.
static TrialHistory pSerialHistory[2], pDgesvHistory[2];

// OpenBLAS's threads for dgesv; beyond one, singlegauss is left out.
static int DgesvThreads = 1;

// One order and one system: the trials of both solvers interleaved, each on a
// fresh copy of the same system; then, unless serial only, GroupEndRounds
// rounds of ReportGroupEnds on the same copies.
static void BenchSystem(int Size, int System, int MaxTrials, double Budget, bool SerialOnly, int GroupEndRounds) {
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
  PlanTrials(pSerialHistory[System], Size, Budget, DgesvThreads > 1 ? 0 : MaxTrials, &Serial);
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
      lapack_int Info;
      Dgesv.pTimes[Trial] = TimeDgesv(pWork, pRhs, pColumnMajor, pVector, Size, pPivots, &Info);
      KeepWorstResidual(&Dgesv.Residual, Info == 0 ? ScaledResidual(pMatrix, pVector, pRhs, Size) : NAN);
    }
  }

  double DgesvMedian = 0.0;
  if (!SerialOnly)
    DgesvMedian = ReportTrials(&pDgesvHistory[System], "dgesv", System, Size, DgesvThreads, "-", 0, &Dgesv, false, 0.0);
  if (Serial.Count > 0)
    ReportTrials(&pSerialHistory[System], "singlegauss", System, Size, 1, "-", 0, &Serial, false, DgesvMedian);
  if (Serial.Count > 0 && !SerialOnly && GroupEndRounds > 0 && Size > kGroupIterations)
    ReportGroupEnds(Size, System, GroupEndRounds, pMatrix, pVector, pColumnMajor, pWork, pRhs, pPivots);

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
  int UpdateOrder = IntOption(ArgCount, pArgs, "--update-order", 4000);
  const bool SerialOnly = IntOption(ArgCount, pArgs, "--serial-only", 0) != 0;
  const char* pSystems = TextOption(ArgCount, pArgs, "--systems", "both");
  const int GroupEndRounds = IntOption(ArgCount, pArgs, "--group-ends", 0);
  DgesvThreads = IntOption(ArgCount, pArgs, "--threads", 1);
  const bool Test = strcmp(pSystems, "dense") != 0, Dense = strcmp(pSystems, "test") != 0;

  // One thread: both solvers run on one core; with more, dgesv runs alone.
  openblas_set_num_threads(DgesvThreads);
  if (!SerialOnly) {
    char PeakText[32], PeakOrderText[16];
    snprintf(PeakText, sizeof PeakText, "%.2f", MeasureDgemmRate(PeakOrder));
    snprintf(PeakOrderText, sizeof PeakOrderText, "%d", PeakOrder);
    ReportFact("openblas_core", openblas_get_corename());
    ReportFact("openblas_config", openblas_get_config());
    ReportFact("peak_gflops", PeakText);
    ReportFact("peak_order", PeakOrderText);
    ReportFact("tile_kernel", TileKernelName());
    if (UpdateOrder > kGroupIterations) {
      double Rates[3];
      MeasureUpdateRates(UpdateOrder, &Rates[0], &Rates[1], &Rates[2]);
      const char* pKeys[3] = {"update_kernel_gflops", "update_kernel_cache_gflops", "update_dgemm_gflops"};
      for (int i = 0; i < 3; i++) {
        snprintf(PeakText, sizeof PeakText, "%.2f", Rates[i]);
        ReportFact(pKeys[i], PeakText);
      }
      snprintf(PeakOrderText, sizeof PeakOrderText, "%d", UpdateOrder);
      ReportFact("update_order", PeakOrderText);
    }
  }
  for (int o = 0; o < OrderCount; o++) {
    if (Test) BenchSystem(pOrders[o], kTestSystem, MaxTrials, Budget, SerialOnly, GroupEndRounds);
    if (Dense) BenchSystem(pOrders[o], kDenseSystem, MaxTrials, Budget, SerialOnly, GroupEndRounds);
  }
  return 0;
}
