// What the memory check counts against what the code allocates, as the heap
// watch sees it: the elimination's work memory for both schedules and rows of
// every shape, and whole runs of both programs, the watch preloaded into
// them. A count that is off by a byte fails.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "BlockElimination.h"
#include "BlockEliminationTuning.h"
#include "HeapWatch.h"
#include "Launcher.h"
#include "MemoryLimit.h"
#include "ParallelRun.h"
#include "ProgramRunner.h"
#include "SerialRun.h"
#include "TestSupport.h"

namespace {

constexpr double kRunTimeLimit = 60;  // seconds; a hang fails instead of blocking

struct RowsCase {
  int RowCount;
  int Size;
};

// An empty stripe, a stripe of one row, stripes shorter than the order,
// orders at the block's and the column panel's edges, the whole system.
const RowsCase kRowsCases[] = {{0, 0},    {0, 9},     {1, 1},     {3, 7},      {64, 64},
                               {65, 200}, {300, 300}, {97, 1700}, {1600, 1600}};

TEST(EliminationBytes, IsWhatStartEliminationAllocatesAndEndEliminationReleases) {
  for (BlockEndSchedule Schedule : {kBlockEndSpread, kBlockEndGrouped}) {
    for (int GroupBlocks : {1, kGroupBlocks})
      for (const RowsCase& Case : kRowsCases) {
        SCOPED_TRACE(testing::Message() << Case.RowCount << " rows of " << Case.Size << " columns, "
                                        << (Schedule == kBlockEndSpread ? "spread" : "grouped") << ", groups of "
                                        << GroupBlocks << " blocks");
        std::vector<double> Rows(static_cast<size_t>(Case.RowCount) * Case.Size, 1.0), Rhs(Case.RowCount, 1.0);
        std::vector<int> IterOfRow(Case.RowCount, -1), RowOfIter(Case.Size);
        const long long Before = HeapInUse();
        ResetHeapPeak();
        EliminationRows Elimination;
        const bool Started = StartElimination(&Elimination, Rows.data(), Rhs.data(), IterOfRow.data(), RowOfIter.data(),
                                              0, Case.RowCount, Case.Size, Schedule, GroupBlocks);
        const long long Allocated = HeapInUse() - Before, Peak = HeapPeak() - Before;
        if (Started) EndElimination(&Elimination);
        const long long Left = HeapInUse() - Before;
        ASSERT_TRUE(Started);
        EXPECT_EQ(static_cast<double>(Allocated), EliminationBytes(Case.RowCount, Case.Size, Schedule, GroupBlocks));
        EXPECT_EQ(Peak, Allocated) << "allocated on the way and released";
        EXPECT_EQ(Left, 0) << "not released";
      }
  }
}

// The heap of one process through a whole run, as the preloaded watch saw it.
struct RunHeap {
  long long Peak = -1;
  long long Total = -1;
};

// Runs Command with the heap watch preloaded and returns each process's
// heap, by the rank that the launcher gives it (one process: rank 0); a
// process that wrote no report fails the test.
std::vector<RunHeap> HeapsOfRun(const std::vector<std::string>& Command, const std::string& Input, int ProcessCount) {
  ScratchDirectory Reports;
  EXPECT_FALSE(Reports.Path.empty()) << "no scratch directory";
  const bool ByRank = ProcessCount > 1;
  ProgramRun Run = RunProgram(Command, Input, kRunTimeLimit,
                              {std::string("LD_PRELOAD=") + HEAP_WATCH_LIBRARY, "GAUSS_HEAP_REPORT=" + Reports.Path,
                               "GAUSS_HEAP_RANK_VARIABLE=" + (ByRank ? RankVariable() : std::string("NONE"))});
  EXPECT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 0) << Run.Errors;
  std::vector<RunHeap> Heaps(ProcessCount);
  for (int Rank = 0; Rank < ProcessCount; Rank++) {
    std::ifstream Report(Reports.Path + "/" + (ByRank ? std::to_string(Rank) : std::string("process")));
    Report >> Heaps[Rank].Peak >> Heaps[Rank].Total;
    EXPECT_TRUE(Report) << "no report of the heap from rank " << Rank << "; standard error: " << Run.Errors;
  }
  return Heaps;
}

// Every allocation of singlegauss but the order input's and the memory
// check's own small strings is alive at once during the solve; the count
// adds what the allocator takes beside the bytes asked for.
TEST(SerialRunBytes, IsThePeakOfTheHeapOfAWholeRun) {
  for (int Size : {1, 2, 65, 300, 700}) {
    SCOPED_TRACE("order " + std::to_string(Size));
    std::vector<RunHeap> Heaps = HeapsOfRun({SINGLEGAUSS}, std::to_string(Size) + "\n", 1);
    EXPECT_EQ(AllocatorBytes(static_cast<double>(Heaps[0].Peak)), SerialRunBytes(Size));
  }
}

// A rank's count is the sum of what it allocates, some of it (the scatter's
// tables, the root's trace buffers) at other times than the rest: at least
// the peak, and nothing that was not allocated, which the total bounds up to
// the small strings of the order input and the memory check.
constexpr long long kStringBytes = 4096;

TEST(ProcRunBytes, CoversThePeakOfEachRankAndNoMoreThanItAllocates) {
  const int kProcCount = 3;
  for (int Size : {2, 40, 400}) {
    SCOPED_TRACE("order " + std::to_string(Size) + " on " + std::to_string(kProcCount) + " processes");
    std::vector<RunHeap> Heaps =
        HeapsOfRun(LaunchCommand(kProcCount, {STRIPEGAUSS}), std::to_string(Size) + "\n", kProcCount);
    ProcCount = kProcCount;
    for (int Rank = 0; Rank < kProcCount; Rank++) {
      const double Counted = ProcRunBytes(Size, Rank);
      EXPECT_LE(AllocatorBytes(static_cast<double>(Heaps[Rank].Peak)), Counted) << "rank " << Rank;
      EXPECT_LE(Counted, AllocatorBytes(static_cast<double>(Heaps[Rank].Total)) + kMpiLibraryBytes) << "rank " << Rank;
      EXPECT_LE(AllocatorBytes(static_cast<double>(Heaps[Rank].Total - kStringBytes)) + kMpiLibraryBytes, Counted)
          << "rank " << Rank;
    }
    ProcCount = 0;
  }
}

}  // namespace
