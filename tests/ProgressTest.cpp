// The progress line against solves whose cost per column is known: standard
// error is a pseudo-terminal, and the monotonic clock is the test's own, which
// each column moves on by what that column costs. What the line says must
// follow the solve: never 100% while it runs, and an estimate of the time
// left near the time that is in fact left.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pty.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "Progress.h"

namespace {
bool FakeClockOn = false;
double FakeSeconds = 0;
}  // namespace

// Stands in for the C library's clock_gettime() for the progress line's
// monotonic clock while a test runs a solve; every other use goes on to the
// library's own.
extern "C" int clock_gettime(clockid_t Clock, timespec* pTime) noexcept {
  if (FakeClockOn && Clock == CLOCK_MONOTONIC) {
    pTime->tv_sec = static_cast<time_t>(FakeSeconds);
    pTime->tv_nsec = static_cast<long>((FakeSeconds - pTime->tv_sec) * 1e9);
    return 0;
  }
  static auto* pLibraryClock = reinterpret_cast<int (*)(clockid_t, timespec*)>(dlsym(RTLD_NEXT, "clock_gettime"));
  return pLibraryClock(Clock, pTime);
}

namespace {

// A solve's cost: every column costs the same latency, and the work, in all
// WorkSeconds, is shared among the columns as a power of the columns left
// (the square, of the rows and columns left, for arithmetic alone), and
// spent at the end of each group of columns, as the engine's delayed
// updates are.
struct SolveCost {
  const char* pName;
  int Order;
  double LatencySeconds;  // per column
  double WorkSeconds;     // in all
  double WorkExponent;
  int GroupColumns;  // whose work comes at the last of them
};

// What one line said.
struct ShownLine {
  double Percent;
  double Elapsed;
  double Left;
};

// Runs the solve's iterations with their costs on the fake clock, standard
// error on a pseudo-terminal; what the terminal received, and the solve's
// whole time in *pSeconds.
std::string ShowSolve(const SolveCost& Cost, double* pSeconds) {
  int Master, Slave;
  if (openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0) return "";
  std::string Received;
  // The terminal is read meanwhile, so that the line's writes never wait.
  std::thread Reader([&] {
    char Buffer[4096];
    ssize_t Count;
    while ((Count = read(Master, Buffer, sizeof Buffer)) > 0) Received.append(Buffer, Count);
  });
  const int SavedError = dup(STDERR_FILENO);
  dup2(Slave, STDERR_FILENO);
  close(Slave);

  double WorkShares = 0;
  for (int k = 0; k < Cost.Order; k++) WorkShares += std::pow(Cost.Order - k, Cost.WorkExponent);
  FakeSeconds = 0;
  FakeClockOn = true;
  StartProgress(Cost.Order, true);
  double GroupWork = 0;
  for (int k = 0; k < Cost.Order; k++) {
    ShowProgress(k);
    GroupWork += Cost.WorkSeconds * std::pow(Cost.Order - k, Cost.WorkExponent) / WorkShares;
    FakeSeconds += Cost.LatencySeconds;
    if ((k + 1) % Cost.GroupColumns == 0 || k + 1 == Cost.Order) {
      FakeSeconds += GroupWork;
      GroupWork = 0;
    }
  }
  EndProgress();
  FakeClockOn = false;
  *pSeconds = FakeSeconds;

  // The last end of the terminal closed, the reader meets its end.
  dup2(SavedError, STDERR_FILENO);
  close(SavedError);
  Reader.join();
  close(Master);
  return Received;
}

// The lines in what the terminal received, each after its carriage return.
std::vector<ShownLine> ParseLines(const std::string& Received) {
  std::vector<ShownLine> Lines;
  size_t Start = 0;
  while ((Start = Received.find("\r Solving: ", Start)) != std::string::npos) {
    ShownLine Line;
    if (sscanf(Received.c_str() + Start, "\r Solving: %lf%% of the elimination done, %lf s so far, about %lf s left",
               &Line.Percent, &Line.Elapsed, &Line.Left) == 3)
      Lines.push_back(Line);
    Start++;
  }
  return Lines;
}

class ProgressLine : public testing::TestWithParam<SolveCost> {};

TEST_P(ProgressLine, FollowsTheSolveAndNeverSaysAllDoneWhileItRuns) {
  const SolveCost& Cost = GetParam();
  double Seconds = 0;
  const std::string Received = ShowSolve(Cost, &Seconds);
  const std::vector<ShownLine> Lines = ParseLines(Received);
  // A line each half second from the second second on, or each group's end
  // where those come further apart; the first few without an estimate.
  ASSERT_GE(Lines.size(), static_cast<size_t>(std::min(Seconds, 1.0 * Cost.Order / Cost.GroupColumns) / 2)) << Received;
  double ShownPercent = 0;
  for (const ShownLine& Line : Lines) {
    const double TrulyLeft = Seconds - Line.Elapsed;
    EXPECT_LT(Line.Percent, 100) << "at " << Line.Elapsed << " s of " << Seconds;
    EXPECT_GE(Line.Percent, ShownPercent) << "at " << Line.Elapsed << " s of " << Seconds << ": the line went back";
    ShownPercent = Line.Percent;
    // From the first line on, within half as much again of the time left,
    // beyond the second to which both are printed (the time so far to the
    // nearest, the estimate rounded up).
    EXPECT_LE(Line.Left, 1.5 * (TrulyLeft + 0.5) + 1) << "at " << Line.Elapsed << " s of " << Seconds;
    EXPECT_GE(Line.Left, (TrulyLeft - 0.5) / 1.5) << "at " << Line.Elapsed << " s of " << Seconds;
    // The time so far is printed to the second, and the estimate rounded up.
    EXPECT_NEAR(Line.Percent, 100 * Line.Elapsed / Seconds, 100 * 0.5 / Seconds + 10)
        << "at " << Line.Elapsed << " s of " << Seconds;
    // Closer from a quarter on where each column's cost comes with it.
    if (Cost.GroupColumns == 1 && Line.Elapsed >= Seconds / 4) {
      EXPECT_NEAR(Line.Left, TrulyLeft, 1.5 + 0.1 * TrulyLeft) << "at " << Line.Elapsed << " s of " << Seconds;
    }
  }
}

// 20 seconds at order 400, as a solve of stripes whose collectives take most
// of the time, one of the serial solve's arithmetic, and one of both; and
// 30 seconds at order 16000 with the work at the end of each group of 256
// columns, as the serial solve and stripes spend it (where the time per
// column falls as the 1.2th power of the columns left, as measured), and
// 190 seconds at order 30000, whose first group's end comes after 5.
const SolveCost Costs[] = {
    {"ColumnsCostLatency", 400, 0.05, 0, 2, 1},          {"ColumnsCostWork", 400, 0, 20, 2, 1},
    {"ColumnsCostBoth", 400, 0.025, 10, 2, 1},           {"GroupsCostWork", 16000, 0, 30, 2, 256},
    {"GroupsCostWorkOfStripes", 16000, 0, 30, 1.2, 256}, {"LongGroupsCostWork", 30000, 0, 190, 2, 256}};

void PrintTo(const SolveCost& Cost, std::ostream* pStream) { *pStream << Cost.pName; }

INSTANTIATE_TEST_SUITE_P(Costs, ProgressLine, testing::ValuesIn(Costs),
                         [](const testing::TestParamInfo<SolveCost>& Info) { return std::string(Info.param.pName); });

}  // namespace
