// parallel_solve_bench: times stripegauss's solve (scatter to gather) against
// ScaLAPACK's pdgesv on the same processes and the same systems; pdgesv gets
// the best of every grid and a few block sizes, for each system.
//   mpiexec.mpich -n P parallel_solve_bench [--orders 4000,8000] [--trials 3]
//                 [--budget 120] [--nbs 32,64,128] [--breakdown 1] [--stripes 0]
// Writes data lines (SolveBenchCommon.h); bench/solve_table.awk renders them.
// --breakdown 1: stripegauss alone, --trials times on each system, and the
// parts of its fastest solve on every rank, as Markdown tables.
// --budget as for solve_bench: seconds that the trials of one solver at one
// order may take, predicted from its last median.
// --stripes 0: pdgesv alone (for orders whose stripes would not fit beside
// the root's copy of the system; a launch of stripegauss times those).
#include <cblas.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PdgesvSolve.h"
#include "SolveBenchCommon.h"
#include "StripeSolve.h"

static int ProcRankOfBench = 0;

// Every grid of ProcCount processes, 1 x ProcCount and ProcCount x 1
// included: pdgesv's fastest here is often the flattest. Returns their
// count; pGridRows gets their row counts.
static int ListGrids(int ProcCount, int* pGridRows, int MaxCount) {
  int Count = 0;
  for (int Rows = 1; Rows <= ProcCount && Count < MaxCount; Rows++) {
    if (ProcCount % Rows == 0) pGridRows[Count++] = Rows;
  }
  return Count;
}

// One pdgesv per grid and block size; every process learns the fastest.
static void TunePdgesv(const double* pMatrix, const double* pVector, double* pResult, int Size, int ProcCount,
                       const int* pBlockSizes, int BlockSizeCount, int* pBestRows, int* pBestBlockSize) {
  int pGridRows[16] = {};
  int GridCount = ListGrids(ProcCount, pGridRows, 16);
  double BestTime = 1e300;
  int pBest[2] = {pGridRows[0], pBlockSizes[0]};
  for (int g = 0; g < GridCount; g++) {
    for (int b = 0; b < BlockSizeCount; b++) {
      double SolveTime, MoveTime;
      SolvePdgesv(pMatrix, pVector, pResult, Size, pGridRows[g], ProcCount / pGridRows[g], pBlockSizes[b], &SolveTime,
                  &MoveTime);
      if (SolveTime < BestTime) {
        BestTime = SolveTime;
        pBest[0] = pGridRows[g];
        pBest[1] = pBlockSizes[b];
      }
    }
  }
  // The root's times decide.
  MPI_Bcast(pBest, 2, MPI_INT, 0, MPI_COMM_WORLD);
  *pBestRows = pBest[0];
  *pBestBlockSize = pBest[1];
}

// Each solver's last order on each system, on the root, to plan the next
// order's trials.
static TrialHistory pPdgesvHistory[2], pStripeHistory[2];

// One order and one system: the trials of both solvers interleaved.
static void BenchSystem(int Size, int System, int ProcCount, int MaxTrials, double Budget, const int* pBlockSizes,
                        int BlockSizeCount, bool WithStripes, int* pGridRows, int* pBlockSize) {
  bool IsRoot = ProcRankOfBench == 0;
  long long Count = static_cast<long long>(Size) * Size;
  double* pMatrix = nullptr;
  double* pVector = nullptr;
  double* pResult = nullptr;
  if (IsRoot) {
    pMatrix = new double[Count];
    pVector = new double[Size];
    pResult = new double[Size];
    FillBenchSystem(pMatrix, pVector, Size, System);
  }
  // Each system gets its own best grid and block size.
  TunePdgesv(pMatrix, pVector, pResult, Size, ProcCount, pBlockSizes, BlockSizeCount, pGridRows, pBlockSize);

  // The root's plan holds for all.
  SolverTrials Pdgesv, Stripes;
  PlanTrials(pPdgesvHistory[System], Size, Budget, MaxTrials, &Pdgesv);
  PlanTrials(pStripeHistory[System], Size, Budget, MaxTrials, &Stripes);
  int pCounts[2] = {Pdgesv.Count, Stripes.Count};
  MPI_Bcast(pCounts, 2, MPI_INT, 0, MPI_COMM_WORLD);
  Pdgesv.Count = pCounts[0];
  Stripes.Count = WithStripes ? pCounts[1] : 0;

  for (int Trial = 0; Trial < std::max(Pdgesv.Count, Stripes.Count); Trial++) {
    if (Trial < Pdgesv.Count) {
      int Info = SolvePdgesv(pMatrix, pVector, pResult, Size, *pGridRows, ProcCount / *pGridRows, *pBlockSize,
                             &Pdgesv.pTimes[Trial], &Pdgesv.pMoveTimes[Trial]);
      if (IsRoot)
        KeepWorstResidual(&Pdgesv.Residual, Info == 0 ? ScaledResidual(pMatrix, pVector, pResult, Size) : NAN);
    }
    if (Trial < Stripes.Count) {
      long long WorkBytes;
      SolveStripes(pMatrix, pVector, pResult, Size, &Stripes.pTimes[Trial], &Stripes.pMoveTimes[Trial], &WorkBytes,
                   nullptr);
      Stripes.WorkBytes = std::max(Stripes.WorkBytes, WorkBytes);
      if (IsRoot) KeepWorstResidual(&Stripes.Residual, ScaledResidual(pMatrix, pVector, pResult, Size));
    }
  }

  if (IsRoot) {
    char Grid[16];
    snprintf(Grid, sizeof Grid, "%dx%d", *pGridRows, ProcCount / *pGridRows);
    double PdgesvMedian =
        ReportTrials(&pPdgesvHistory[System], "pdgesv", System, Size, ProcCount, Grid, *pBlockSize, &Pdgesv, true, 0.0);
    if (WithStripes)
      ReportTrials(&pStripeHistory[System], "stripegauss", System, Size, ProcCount, "-", 0, &Stripes, true,
                   PdgesvMedian);
  }
  delete[] pMatrix;
  delete[] pVector;
  delete[] pResult;
}

// The breakdown of stripegauss's solve on every rank, as a Markdown table:
// the parts of the trial that was fastest on the root, and the bound that the
// stripes allow: P times the mean rank's update work over the largest rank's.
static void BreakDownSystem(int Size, int System, int ProcCount, int Trials) {
  bool IsRoot = ProcRankOfBench == 0;
  double* pMatrix = nullptr;
  double* pVector = nullptr;
  double* pResult = nullptr;
  double* pRankUpdates = new double[ProcCount];
  double* pAllParts = new double[ProcCount * kSolvePartCount];
  double* pBestParts = new double[ProcCount * kSolvePartCount];
  if (IsRoot) {
    pMatrix = new double[static_cast<long long>(Size) * Size];
    pVector = new double[Size];
    pResult = new double[Size];
    FillBenchSystem(pMatrix, pVector, Size, System);
  }
  double BestTime = 1e300, BestMove = 0.0, Residual = 0.0;
  StripeBreakdown Breakdown;
  Breakdown.pRankUpdates = pRankUpdates;
  for (int Trial = 0; Trial < Trials; Trial++) {
    double SolveTime, MoveTime;
    long long WorkBytes;
    SolveStripes(pMatrix, pVector, pResult, Size, &SolveTime, &MoveTime, &WorkBytes, &Breakdown);
    MPI_Gather(Breakdown.pPartSeconds, kSolvePartCount, MPI_DOUBLE, pAllParts, kSolvePartCount, MPI_DOUBLE, 0,
               MPI_COMM_WORLD);
    if (IsRoot) {
      KeepWorstResidual(&Residual, ScaledResidual(pMatrix, pVector, pResult, Size));
      if (SolveTime < BestTime) {
        BestTime = SolveTime;
        BestMove = MoveTime;
        std::copy(pAllParts, pAllParts + ProcCount * kSolvePartCount, pBestParts);
      }
    }
  }
  if (IsRoot) {
    double TotalUpdates = 0.0, MostUpdates = 0.0;
    for (int r = 0; r < ProcCount; r++) {
      TotalUpdates += pRankUpdates[r];
      MostUpdates = std::max(MostUpdates, pRankUpdates[r]);
    }
    printf(
        "\n%s system, order %d, %d processes: best of %d, %.4f s (scatter and gather %.4f s), residual %.3g; "
        "the stripes' bound %.2f\n\n",
        SystemName(System), Size, ProcCount, Trials, BestTime, BestMove, Residual, TotalUpdates / MostUpdates);
    printf("| Rank | Update share |");
    for (int Part = 0; Part < kSolvePartCount; Part++) printf(" %s |", SolvePartName(Part));
    printf(" sum |\n|--:|--:|");
    for (int Part = 0; Part <= kSolvePartCount; Part++) printf("--:|");
    printf("\n");
    for (int r = 0; r < ProcCount; r++) {
      printf("| %d | %.3f |", r, pRankUpdates[r] / TotalUpdates);
      double Sum = 0.0;
      for (int Part = 0; Part < kSolvePartCount; Part++) {
        printf(" %.4f |", pBestParts[r * kSolvePartCount + Part]);
        Sum += pBestParts[r * kSolvePartCount + Part];
      }
      printf(" %.4f |\n", Sum);
    }
    fflush(stdout);
  }
  delete[] pMatrix;
  delete[] pVector;
  delete[] pResult;
  delete[] pRankUpdates;
  delete[] pAllParts;
  delete[] pBestParts;
}

int main(int ArgCount, char** pArgs) {
  MPI_Init(&ArgCount, &pArgs);
  int ProcCount;
  MPI_Comm_rank(MPI_COMM_WORLD, &ProcRankOfBench);
  MPI_Comm_size(MPI_COMM_WORLD, &ProcCount);
  int pOrders[16], pBlockSizes[16];
  int OrderCount = IntListOption(ArgCount, pArgs, "--orders", "4000,8000", pOrders, 16);
  int BlockSizeCount = IntListOption(ArgCount, pArgs, "--nbs", "32,64,128", pBlockSizes, 16);
  int MaxTrials = IntOption(ArgCount, pArgs, "--trials", 3);
  double Budget = DoubleOption(ArgCount, pArgs, "--budget", 120.0);
  const bool Breakdown = IntOption(ArgCount, pArgs, "--breakdown", 0) != 0;
  const bool WithStripes = IntOption(ArgCount, pArgs, "--stripes", 1) != 0;
  // One thread per process: P processes use P cores.
  openblas_set_num_threads(1);
  if (ProcRankOfBench == 0) {
    char Version[MPI_MAX_LIBRARY_VERSION_STRING];
    int Length;
    MPI_Get_library_version(Version, &Length);
    // Its first line names the library and version; a tab would split the data field.
    for (int c = 0; c < Length; c++) {
      if (Version[c] == '\n') Version[c] = '\0';
      if (Version[c] == '\t') Version[c] = ' ';
    }
    if (Breakdown) {
      printf("%d processes, %s\n", ProcCount, Version);
    } else {
      ReportFact("mpi_library", Version);
      ReportFact("openblas_core_pdgesv", openblas_get_corename());
    }
  }

  if (Breakdown) {
    for (int o = 0; o < OrderCount; o++) {
      BreakDownSystem(pOrders[o], kTestSystem, ProcCount, MaxTrials);
      BreakDownSystem(pOrders[o], kDenseSystem, ProcCount, MaxTrials);
    }
    MPI_Finalize();
    return 0;
  }
  for (int o = 0; o < OrderCount; o++) {
    int GridRows, BlockSize;
    BenchSystem(pOrders[o], kTestSystem, ProcCount, MaxTrials, Budget, pBlockSizes, BlockSizeCount, WithStripes,
                &GridRows, &BlockSize);
    BenchSystem(pOrders[o], kDenseSystem, ProcCount, MaxTrials, Budget, pBlockSizes, BlockSizeCount, WithStripes,
                &GridRows, &BlockSize);
  }
  ReleaseBlacs();
  MPI_Finalize();
  return 0;
}
