// stripegauss under the MPI launcher when a run is cut short from outside: a
// process killed in the middle of the solve, standard output closed early or
// broken before the run, Ctrl-C on the terminal and the terminal closed.
// Each time the launcher must end every process and return.
#include <gtest/gtest.h>

#include <unistd.h>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
// A signal that ends the run, sent to one rank or to the launcher, where the
// root waits for the order, in the middle of the solve or where the root
// waits for the key: each rank that gets it says so in one line on standard
// error and ends with 128 + its number. A signalled rank's own ending is
// read through a program around it. The launcher's status is its own doing:
// MPICH's passes a signal to itself on to every rank and returns 128 + it,
// or 9 where it has killed a rank left once one ended without MPI_Finalize,
// or 0 where it had not yet collected any rank's status by then (it counts
// those collected later as 0); Open MPI's returns the first failed rank's
// status, and 1 for any signal to itself, after which it ends every rank with
// SIGTERM. The launcher's input stays open until it has ended: closed beside
// the signal, its end would reach the root too, at the prompt and in the key
// wait a second ending that may come before the signal's.

struct SignalCase {
  const char* pName;
  int Signal;
  const char* pLine;  // what a rank says, after "Rank N "
  enum { kAtThePrompt, kInTheSolve, kInTheKeyWait } Phase;
  int Target;  // the rank, or -1 for the launcher
};

void PrintTo(const SignalCase& Case, std::ostream* pStream) { *pStream << Case.pName; }

// Runs the program named by its arguments but the last, a directory, and
// writes there how the program ended: "exit N" or "signal N"; ends as it did.
// Perl's system() ignores SIGINT and SIGQUIT while it waits.
constexpr const char* kRecordEnding =
    "my $Directory = pop @ARGV; system {$ARGV[0]} @ARGV; my $Signal = $? & 127; "
    "open(my $File, '>', \"$Directory/status\") or die; "
    "print $File ($Signal ? \"signal $Signal\" : 'exit ' . ($? >> 8)), \"\\n\"; close $File; "
    "exit($Signal ? 128 + $Signal : $? >> 8);";

class SignalTest : public testing::TestWithParam<SignalCase> {};

const bool IsOpenMpi = std::string(MpiName) == "openmpi";

TEST_P(SignalTest, EachSignalledRankSaysSoAndEndsWith128PlusTheSignal) {
  const SignalCase& Case = GetParam();
  ScratchDirectory Scratch;
  ASSERT_FALSE(Scratch.Path.empty());
  std::vector<std::string> Command = LaunchCommand(3, {STRIPEGAUSS});
  if (Case.Target >= 0) {
    Command = LauncherCommand();
    for (int Rank = 0; Rank < 3; Rank++) {
      if (Rank > 0) Command.push_back(":");
      Command.insert(Command.end(), {"-n", "1"});
      if (Rank == Case.Target) Command.insert(Command.end(), {"perl", "-e", kRecordEnding});
      Command.push_back(STRIPEGAUSS);
      if (Rank == Case.Target) Command.push_back(Scratch.Path);
    }
  }
  StartedProgram Started = StartProgram(Command);
  std::vector<pid_t> Ranks = RanksOf(Started.Child, STRIPEGAUSS, 3, kWaitLimit);
  bool Prompted = !Ranks.empty() && RootWaitsForTheOrder(Ranks);
  std::vector<pid_t> Tree = DescendantsOf(Started.Child);
  std::string Output, Reached = "the prompt";
  bool Placed = Prompted;
  if (Prompted && Case.Phase == SignalCase::kInTheSolve) {
    std::vector<long> Before;
    for (pid_t Rank : Ranks) Before.push_back(AnonymousBytesOf(Rank));
    SendInput(Started, std::to_string(kLongSolveOrder) + "\n");
    Reached = WaitForStripes(Ranks, Before, kStripeBytes * 3 / 4);
    Placed = Reached.empty();
  } else if (Prompted && Case.Phase == SignalCase::kInTheKeyWait) {
    // The input stays open, so the root waits.
    Placed = write(Started.InputPipe, "5\n", 2) == 2 &&
             ReadOutputUntil(Started, &Output, "Time of execution:", kWaitLimit) &&
             PollUntil([&] { return IsBlockedReading(Ranks[0], STDIN_FILENO) || HasEnded(Ranks[0]); }, kWaitLimit) &&
             IsBlockedReading(Ranks[0], STDIN_FILENO);
  }
  bool Sent = Placed && kill(Case.Target >= 0 ? Ranks[Case.Target] : Started.Child, Case.Signal) == 0;
  ProgramRun Run = FinishProgram(Started, kWaitLimit, true);
  std::vector<pid_t> Left = LeftBehind(Tree);
  kill(-Started.Child, SIGKILL);
  std::ifstream File(Scratch.Path + "/status");
  std::string RankStatus((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());

  ASSERT_TRUE(Prompted) << "the root did not wait for the order; standard error: " << Run.Errors;
  ASSERT_TRUE(Placed) << "the run did not reach its place; " << Reached << "; it printed: " << Output + Run.Output;
  ASSERT_TRUE(Sent);
  EXPECT_FALSE(Run.TimedOut) << "the launcher did not return within " << kWaitLimit << " seconds of the signal";
  EXPECT_TRUE(Left.empty()) << "left running:" << PidList(Left);
  if (Case.Target >= 0) {
    EXPECT_EQ(RankStatus, "exit " + std::to_string(128 + Case.Signal) + "\n") << Run.Errors;
    EXPECT_NE(Run.Errors.find("Rank " + std::to_string(Case.Target) + " " + Case.pLine + "\n"), std::string::npos)
        << Run.Errors;
  } else if (!IsOpenMpi) {
    // MPICH's launcher passes the signal on to every rank, and may end
    // those that have not yet spoken once one has ended.
    EXPECT_NE(Run.Errors.find(Case.pLine), std::string::npos) << Run.Errors;
  } else if (Case.Phase == SignalCase::kInTheSolve) {
    // Open MPI's ends every rank with SIGTERM, whatever it got, after it
    // has ended the root's input: at the prompt and in the key wait that
    // ends the run first, as the end of the input does.
    EXPECT_NE(Run.Errors.find("ended by signal SIGTERM (Terminated).\n"), std::string::npos) << Run.Errors;
  }
  if (IsOpenMpi) {
    EXPECT_EQ(Run.ExitStatus, Case.Target >= 0 ? 128 + Case.Signal : 1);
  } else {
    EXPECT_TRUE(Run.ExitStatus < 1 || Run.ExitStatus > 3) << "status " << Run.ExitStatus;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, SignalTest,
    testing::Values(SignalCase{"InterruptToTheRootAtThePrompt", SIGINT, "ended by signal SIGINT (Interrupt).",
                               SignalCase::kAtThePrompt, 0},
                    SignalCase{"TerminateToRank1InTheSolve", SIGTERM, "ended by signal SIGTERM (Terminated).",
                               SignalCase::kInTheSolve, 1},
                    SignalCase{"HangUpToTheRootInTheKeyWait", SIGHUP, "ended by signal SIGHUP (Hangup).",
                               SignalCase::kInTheKeyWait, 0},
                    SignalCase{"InterruptToTheLauncherAtThePrompt", SIGINT, "ended by signal SIGINT (Interrupt).",
                               SignalCase::kAtThePrompt, -1},
                    SignalCase{"TerminateToTheLauncherInTheSolve", SIGTERM, "ended by signal SIGTERM (Terminated).",
                               SignalCase::kInTheSolve, -1},
                    SignalCase{"TerminateToTheLauncherInTheKeyWait", SIGTERM, "ended by signal SIGTERM (Terminated).",
                               SignalCase::kInTheKeyWait, -1}),
    [](const testing::TestParamInfo<SignalCase>& Info) { return Info.param.pName; });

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
// launcher, for an order whose trace is far more than the 64 KiB that a file
// may take: the root says why in one line, and every process ends with
// status 3. Each rank leaves its status in a file once it has ended.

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

// A hang-up ignored as the processes started (nohup) stays ignored past
// MPI_Init, which under MPICH takes SIGHUP for a debugging aid of UCX's: a
// hang-up to every rank at the prompt leaves the run to solve.
TEST(IgnoredHangUpTest, RunGoesOn) {
  StartedProgram Started = StartProgram(LaunchCommand(3, {"bash", "-c", "trap '' HUP; exec \"$0\"", STRIPEGAUSS}));
  std::vector<pid_t> Ranks = RanksOf(Started.Child, STRIPEGAUSS, 3, kWaitLimit);
  bool Prompted = !Ranks.empty() && RootWaitsForTheOrder(Ranks);
  bool Sent = Prompted;
  for (pid_t Rank : Ranks) Sent = Sent && kill(Rank, SIGHUP) == 0;
  SendInput(Started, "5\n");
  ProgramRun Run = FinishProgram(Started, kWaitLimit);
  kill(-Started.Child, SIGKILL);

  ASSERT_TRUE(Prompted) << "the root did not wait for the order; standard error: " << Run.Errors;
  ASSERT_TRUE(Sent);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 0) << Run.Errors;
  EXPECT_EQ(WithoutLauncherWarnings(Run.Errors), "");
  EXPECT_NE(Run.Output.find("\n Time of execution: "), std::string::npos) << Run.Output;
}

// The whole run under a file-size limit, as ulimit -f sets it in a shell:
// the limit also cuts the shared-memory files that MPICH makes as it starts.
// With SIGXFSZ ignored, their writes fail and MPI_Init ends every process
// with status 15, MPICH's class of that error (its message, which says so,
// does not always get through the launcher); no process is left waiting.
// Open MPI's launcher fails in its own start there and may wait for good,
// as README.md says: it is not started.
TEST(FileSizeLimitTest, EveryProcessStopsInMpiInit) {
  if (std::string(MpiName) == "openmpi") GTEST_SKIP() << "Open MPI's launcher may hang under a file-size limit";
  StartedProgram Started =
      StartProgram({"bash", "-c", "ulimit -f 64; \"$@\"", "bash", LauncherPath, "-n", "3", STRIPEGAUSS});
  SendInput(Started, "200\n");
  ProgramRun Run = FinishProgram(Started, kWaitLimit);
  std::vector<pid_t> Left = LeftBehind(DescendantsOf(Started.Child));
  kill(-Started.Child, SIGKILL);

  ASSERT_FALSE(Run.TimedOut) << "standard error: " << Run.Errors;
  EXPECT_EQ(Run.ExitStatus, 15) << "signal " << Run.Signal << ": " << Run.Errors;
  EXPECT_EQ(Run.Output.find("Enter the size"), std::string::npos) << Run.Output;
  EXPECT_TRUE(Left.empty()) << "left running:" << PidList(Left);
}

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
  // Its status is the launcher's: MPICH's returns 130 or, for the processes
  // that end after it has passed the signal on, 0; Open MPI's returns 1.
  EXPECT_NE(Status, -1) << "the launcher did not end within " << kWaitLimit << " seconds of Ctrl-C";
  if (std::string(MpiName) == "openmpi") {
    EXPECT_EQ(Status, 1);
  }
  EXPECT_TRUE(Cooked);
  EXPECT_TRUE(Left.empty()) << "left running:" << PidList(Left);
  // Every process is in the terminal's foreground group: MPICH's launcher
  // passes on what they say, until it kills those left once one has ended;
  // Open MPI's has stopped passing anything on.
  if (std::string(MpiName) == "mpich") {
    EXPECT_NE(Run.Output.find(" ended by signal SIGINT (Interrupt).\r\n"), std::string::npos) << Run.Output;
  }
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

// scripts/run.sh, as users start stripegauss: Ctrl-C ends it by SIGINT, as
// the shell's convention has it, whatever status the launcher gives (Hydra's
// 130 or 0, Open MPI's 1). It starts build/'s programs, so only that build's
// suite runs it; it sets up and builds first, which takes a while.
TEST(RunScriptTest, CtrlCEndsItBySigint) {
  constexpr double kScriptStartLimit = 4 * kWaitLimit;
  char pStarted[PATH_MAX], pThisBuild[PATH_MAX];
  if (realpath(RUN_SCRIPT_STRIPEGAUSS, pStarted) == nullptr || realpath(STRIPEGAUSS, pThisBuild) == nullptr ||
      strcmp(pStarted, pThisBuild) != 0)
    GTEST_SKIP() << "scripts/run.sh starts " << RUN_SCRIPT_STRIPEGAUSS << ", not this build's " << STRIPEGAUSS;
  TerminalRun Run = StartOnTerminal({"/bin/bash", RUN_SCRIPT, "stripegauss", "2"});
  std::vector<pid_t> Ranks = RanksOf(Run.Child, STRIPEGAUSS, 2, kScriptStartLimit);
  std::vector<pid_t> Tree = DescendantsOf(Run.Child);
  const bool Waiting =
      !Ranks.empty() && Run.ReadUntil(kParallelPrompt, kWaitLimit) && Run.WaitUntilReading(Ranks[0], kWaitLimit);
  int Status = -1;
  if (Waiting && write(Run.Master, "\x03", 1) == 1) Status = Run.Wait(kWaitLimit);
  std::vector<pid_t> Left = LeftBehind(Tree);
  Run.Close();

  ASSERT_TRUE(Waiting) << "the root did not wait for the terminal; it printed: " << Run.Output;
  EXPECT_EQ(Status, 128 + SIGINT) << Run.Output;
  EXPECT_TRUE(Left.empty()) << "left running:" << PidList(Left);
}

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
