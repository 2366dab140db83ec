// stripegauss under the MPI launcher when a run is cut short from outside: a
// process killed in the middle of the solve, standard output closed early or
// broken before the run, Ctrl-C on the terminal and the terminal closed.
// Each time the launcher must end every process and return.
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BrokenOutput.h"
#include "Launcher.h"
#include "ProgramRunner.h"
#include "TerminalRunner.h"
#include "TestSupport.h"

namespace {

// An order whose solve keeps 3 processes busy for seconds (the root holds
// 200 MB); its trace, which follows the solve, is not reached.
constexpr int kLongSolveOrder = 5000;
// The smallest stripe of that order on 3 processes.
constexpr long kStripeBytes = 8L * (kLongSolveOrder / 3) * kLongSolveOrder;

// Waits for every process of Tree to end; returns those that have not,
// after killing them.
std::vector<pid_t> LeftBehind(const std::vector<pid_t>& Tree) {
  std::vector<pid_t> Running;
  PollUntil(
      [&] {
        Running.clear();
        for (pid_t Process : Tree)
          if (!HasEnded(Process)) Running.push_back(Process);
        return Running.empty();
      },
      kWaitLimit);
  for (pid_t Process : Running) kill(Process, SIGKILL);
  return Running;
}

// Waits until the root of Ranks is blocked reading the order: every process
// has passed MPI_Init, and the root has printed its prompt.
bool RootWaitsForTheOrder(const std::vector<pid_t>& Ranks) {
  PollUntil([&] { return IsBlockedReading(Ranks[0], STDIN_FILENO) || HasEnded(Ranks[0]); }, kWaitLimit);
  return IsBlockedReading(Ranks[0], STDIN_FILENO);
}

// Waits until every rank holds its stripe, Extra bytes of memory more than
// in Before; "" then, else what each had.
std::string WaitForStripes(const std::vector<pid_t>& Ranks, const std::vector<long>& Before, long Extra) {
  std::string Seen;
  auto AllGrown = [&] {
    Seen.clear();
    bool All = true;
    for (size_t Rank = 0; Rank < Ranks.size(); Rank++) {
      long Grown = AnonymousBytesOf(Ranks[Rank]) - Before[Rank];
      All = All && Grown >= Extra;
      Seen += " rank " + std::to_string(Rank) + " +" + std::to_string(Grown / 1000000) + " MB";
    }
    return All;
  };
  return PollUntil(AllGrown, kWaitLimit) ? "" : Seen;
}

std::string PidList(const std::vector<pid_t>& Processes) {
  std::string Text;
  for (pid_t Process : Processes) Text += " " + std::to_string(Process);
  return Text;
}

// ---------------------------------------------------------------------------
// One process of three killed in the middle of the solve: the root, whose
// partners wait in a collective call, or another rank, which the root and
// the third wait for.

class KilledProcessTest : public testing::TestWithParam<int> {};

TEST_P(KilledProcessTest, LauncherEndsEveryProcessAndFails) {
  const int Victim = GetParam();
  StartedProgram Started = StartProgram(LaunchCommand(3, {STRIPEGAUSS}));
  std::vector<pid_t> Ranks = RanksOf(Started.Child, STRIPEGAUSS, 3, kWaitLimit);
  bool Prompted = !Ranks.empty() && RootWaitsForTheOrder(Ranks);
  std::vector<pid_t> Tree = DescendantsOf(Started.Child);
  std::string Stripes = "not reached";
  bool Killed = false;
  if (Prompted) {
    std::vector<long> Before;
    for (pid_t Rank : Ranks) Before.push_back(AnonymousBytesOf(Rank));
    SendInput(Started, std::to_string(kLongSolveOrder) + "\n");
    // Three quarters of a stripe in every process: the system has been
    // generated and handed out, and the solve begins.
    Stripes = WaitForStripes(Ranks, Before, kStripeBytes * 3 / 4);
    Killed = Stripes.empty() && kill(Ranks[Victim], SIGKILL) == 0;
  }
  ProgramRun Run = FinishProgram(Started, kWaitLimit);
  std::vector<pid_t> Left = LeftBehind(Tree);
  kill(-Started.Child, SIGKILL);

  ASSERT_FALSE(Ranks.empty()) << "the three processes did not start; standard error: " << Run.Errors;
  ASSERT_TRUE(Prompted) << "the root did not wait for the order; standard output: " << Run.Output;
  ASSERT_EQ(Stripes, "") << "the stripes did not arrive; memory grown since the prompt:" << Stripes;
  ASSERT_TRUE(Killed);
  EXPECT_FALSE(Run.TimedOut) << "the launcher did not return within " << kWaitLimit << " seconds of the kill";
  EXPECT_GT(Run.ExitStatus, 0) << "signal " << Run.Signal;
  // The launcher may add its notice of the killed process.
  EXPECT_EQ(Run.Output.rfind(std::string(kParallelBanner) + kParallelPrompt, 0), 0u) << Run.Output;
  EXPECT_EQ(Run.Output.find(" Initial Matrix: "), std::string::npos) << "the solve ended before the kill";
  EXPECT_TRUE(Left.empty()) << "left running:" << PidList(Left);
}

INSTANTIATE_TEST_SUITE_P(Launcher, KilledProcessTest, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& Info) { return "Rank" + std::to_string(Info.param); });

// ---------------------------------------------------------------------------
// The reader of the output gone after three lines, while the root prints the
// trace (1.3 MB of its initial system alone, far beyond what the pipes
// hold): the run ends, as do all its processes.

TEST(ClosedOutputTest, RunEndsWhenTheReaderLeaves) {
  StartedProgram Started = StartProgram(IntoHead(3, LaunchCommand(3, {STRIPEGAUSS})));
  // The order goes once every process has been seen, so none ends unseen.
  std::vector<pid_t> Ranks = RanksOf(Started.Child, STRIPEGAUSS, 3, kWaitLimit);
  std::vector<pid_t> Tree = DescendantsOf(Started.Child);
  SendInput(Started, "400\n");
  ProgramRun Run = FinishProgram(Started, 2 * kWaitLimit);
  std::vector<pid_t> Left = LeftBehind(Tree);
  kill(-Started.Child, SIGKILL);

  ASSERT_FALSE(Ranks.empty()) << "the three processes were not seen; standard error: " << Run.Errors;
  EXPECT_FALSE(Run.TimedOut) << Run.Output;
  EXPECT_EQ(Run.Output, std::string(kParallelBanner) + kParallelPrompt + " Initial Matrix: \n");
  EXPECT_TRUE(Left.empty()) << "left running:" << PidList(Left);
}

// ---------------------------------------------------------------------------
// The root's standard output broken before the run, the others' left to the
// launcher, for an order whose trace is far more than 64 KiB and a pipe: the
// root says why in one line, and every process ends with status 3. Each rank
// leaves its status in a file once it has ended.

class BrokenOutputTest : public testing::TestWithParam<BrokenOutput> {};

TEST_P(BrokenOutputTest, RootSaysWhyAndEveryProcessEndsWithStatus3) {
  const BrokenOutput& Case = GetParam();
  if (Case.OwnMountNamespace && geteuid() != 0) GTEST_SKIP() << "mounting a small file system takes root";
  ScratchDirectory Scratch;
  ASSERT_FALSE(Scratch.Path.empty());
  // Open MPI's launcher kills the other processes once one has ended with a
  // non-zero status, so each rank's bash waits for all three statuses first.
  const std::string Recorded =
      "\"$0\"; Status=$?; echo $Status > \"$1/ending-$2\" && mv \"$1/ending-$2\" \"$1/status-$2\"; "
      "for Try in $(seq 1000); do [ -e \"$1/status-0\" ] && [ -e \"$1/status-1\" ] && [ -e \"$1/status-2\" ] && break; "
      "sleep 0.02; done; exit $Status";
  std::vector<std::string> Command = LauncherCommand();
  for (int Rank = 0; Rank < 3; Rank++) {
    if (Rank > 0) Command.push_back(":");
    Command.insert(Command.end(), {"-n", "1"});
    std::vector<std::string> RankCommand = {"bash", "-c", Recorded, STRIPEGAUSS, Scratch.Path, std::to_string(Rank)};
    if (Rank == 0) RankCommand = WithBrokenOutput(Case, Recorded, STRIPEGAUSS, Scratch.Path, "0");
    Command.insert(Command.end(), RankCommand.begin(), RankCommand.end());
  }
  ProgramRun Run = RunProgram(Command, "200\n", 60);

  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 3) << "signal " << Run.Signal << ": " << Run.Errors;
  EXPECT_EQ(Run.Errors, OutputFailureMessage(Case));
  EXPECT_EQ(Run.Output, "");
  for (int Rank = 0; Rank < 3; Rank++) {
    std::ifstream File(Scratch.Path + "/status-" + std::to_string(Rank));
    std::string Status((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Status, "3\n") << "rank " << Rank;
  }
}

std::vector<BrokenOutput> HarmlessToMpi() {
  std::vector<BrokenOutput> Cases;
  for (const BrokenOutput& Case : BrokenOutputs)
    if (!Case.HarmsMpi) Cases.push_back(Case);
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(Launcher, BrokenOutputTest, testing::ValuesIn(HarmlessToMpi()),
                         [](const testing::TestParamInfo<BrokenOutput>& Info) { return Info.param.pName; });

// ---------------------------------------------------------------------------
// Ctrl-C on the launcher's terminal, or the terminal closed, where the root
// waits for the order or, after the run, for the key: every process ends.

// Three processes started on a terminal, the root brought to where Case has
// it wait: on the terminal (the launcher's) and blocked reading its input.
struct WaitingRun {
  TerminalRun Run;
  std::vector<pid_t> Tree;  // every process below the launcher
  bool Waiting = false;
};

WaitingRun StartWaitingRun(const InterruptCase& Case) {
  WaitingRun Started;
  TerminalRun& Run = Started.Run;
  Run = StartOnTerminal(LaunchCommand(3, {STRIPEGAUSS}));
  std::vector<pid_t> Ranks = RanksOf(Run.Child, STRIPEGAUSS, 3, kWaitLimit);
  Started.Tree = DescendantsOf(Run.Child);
  Started.Waiting =
      !Ranks.empty() && Run.ReadUntil(kParallelPrompt, kWaitLimit) &&
      write(Run.Master, Case.Reply.data(), Case.Reply.size()) == static_cast<ssize_t>(Case.Reply.size()) &&
      Run.ReadUntil(Case.WaitsFrom, kWaitLimit) && Run.WaitUntilReading(Ranks[0], kWaitLimit);
  return Started;
}

const auto WaitingPlaces = testing::Values(InterruptCase{"AtThePrompt", "", kParallelPrompt},
                                           InterruptCase{"DuringTheKeyWait", "3\n", "Time of execution:"});

std::string WaitingPlaceName(const testing::TestParamInfo<InterruptCase>& Info) { return Info.param.pName; }

// The terminal is left in its cooked mode with echo: the launcher hands the
// processes pipes, so none of them changes the terminal's mode.
class InterruptTest : public testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptTest, CtrlCEndsEveryProcessAndLeavesTheModeCooked) {
  WaitingRun Started = StartWaitingRun(GetParam());
  TerminalRun& Run = Started.Run;
  int Status = -1;
  if (Started.Waiting && write(Run.Master, "\x03", 1) == 1) Status = Run.Wait(kWaitLimit);
  std::vector<pid_t> Left = LeftBehind(Started.Tree);
  bool Cooked = IsCookedWithEcho(Run.Slave);
  Run.Close();

  ASSERT_TRUE(Started.Waiting) << "the root did not wait for the terminal; it printed: " << Run.Output;
  // Its status is the launcher's: MPICH's ends with 0 when the run itself
  // was over and only the key was awaited.
  EXPECT_NE(Status, -1) << "the launcher did not end within " << kWaitLimit << " seconds of Ctrl-C";
  EXPECT_TRUE(Cooked);
  EXPECT_TRUE(Left.empty()) << "left running:" << PidList(Left);
}

INSTANTIATE_TEST_SUITE_P(Launcher, InterruptTest, WaitingPlaces, WaitingPlaceName);

// The terminal closed: the launcher, its session's leader, gets SIGHUP, and
// every process of the run ends, as after SIGTERM.
class HangUpTest : public testing::TestWithParam<InterruptCase> {};

TEST_P(HangUpTest, ClosedTerminalEndsEveryProcess) {
  WaitingRun Started = StartWaitingRun(GetParam());
  TerminalRun& Run = Started.Run;
  int Status = -1;
  if (Started.Waiting) {
    Run.HangUp();
    Status = Run.Wait(kWaitLimit);
  }
  std::vector<pid_t> Left = LeftBehind(Started.Tree);
  Run.Close();

  ASSERT_TRUE(Started.Waiting) << "the root did not wait for the terminal; it printed: " << Run.Output;
  EXPECT_NE(Status, -1) << "the launcher did not end within " << kWaitLimit << " seconds of the hang-up";
  EXPECT_TRUE(Left.empty()) << "left running:" << PidList(Left);
}

INSTANTIATE_TEST_SUITE_P(Launcher, HangUpTest, WaitingPlaces, WaitingPlaceName);

// A process started on the terminal itself, without the launcher, as a run
// of its own: the terminal closed in the middle of its solve, which neither
// waits for the terminal nor reads it, ends it by the hang-up.
TEST(HangUpTest, ClosedTerminalEndsARunOfItsOwnInTheSolve) {
  TerminalRun Run = StartOnTerminal({STRIPEGAUSS});
  bool Prompted = Run.ReadUntil(kParallelPrompt, kWaitLimit) && Run.WaitUntilReading(Run.Child, kWaitLimit);
  std::vector<pid_t> Tree = DescendantsOf(Run.Child);
  std::string Matrix = "not reached";
  int Status = -1;
  if (Prompted) {
    const long Before = AnonymousBytesOf(Run.Child);
    const std::string Reply = std::to_string(kLongSolveOrder) + "\n";
    if (write(Run.Master, Reply.data(), Reply.size()) == static_cast<ssize_t>(Reply.size()))
      Matrix = WaitForStripes({Run.Child}, {Before}, 8L * kLongSolveOrder * kLongSolveOrder * 3 / 4);
  }
  if (Matrix.empty()) {
    Run.HangUp();
    Status = Run.Wait(kWaitLimit);
  }
  std::vector<pid_t> Left = LeftBehind(Tree);
  Run.Close();

  ASSERT_TRUE(Prompted) << "it did not wait for the order; the terminal showed: " << Run.Output;
  ASSERT_EQ(Matrix, "") << "the system was not made; memory grown since the prompt:" << Matrix;
  EXPECT_EQ(Status, 128 + SIGHUP) << "(-1: it did not end within " << kWaitLimit << " seconds of the hang-up)";
  EXPECT_TRUE(Left.empty()) << "left running:" << PidList(Left);
}

}  // namespace
