// stripegauss and the worked-example driver under the MPI launcher: the
// whole console output against the literal elimination, the same solution as
// singlegauss, and every way a run ends before its solution.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.h"
#include "Launcher.h"
#include "LiteralElimination.h"
#include "MemoryGroup.h"
#include "Output.h"
#include "ProgramRunner.h"
#include "RandomReplies.h"
#include "TerminalRunner.h"
#include "TestSupport.h"

namespace {

constexpr double kRunTimeLimit = 60;  // seconds; a hang fails instead of blocking

// mpiexec -n ProcCount Program, with clock() pinned to Seed in every process.
ProgramRun RunUnderLauncher(const char* pProgram, int ProcCount, const std::string& Input, long Seed = 0) {
  ProgramRun Run = RunProgram(
      LaunchCommand(ProcCount, {pProgram}, {{"LD_PRELOAD", FAKE_CLOCK_LIBRARY}, {"GAUSS_CLOCK", std::to_string(Seed)}}),
      Input, kRunTimeLimit);
  Run.Errors = WithoutLauncherWarnings(Run.Errors);
  return Run;
}

std::string RowsText(const double* pRows, int RowCount, int Size) {
  std::string Text;
  for (int i = 0; i < RowCount; i++) Text += FieldsText(pRows + static_cast<long long>(i) * Size, Size) + "\n";
  return Text;
}

// The column without a pivot of the system of Seed, or -1.
int SingularColumnOf(long Seed, int Size) {
  System Given = TestSystem(Size, Seed);
  std::vector<int> RowOfIter(Size), IterOfRow(Size);
  return EliminateLiteral(Given.Matrix.data(), Given.Vector.data(), Size, RowOfIter.data(), IterOfRow.data());
}

// The first seed from First on whose system is nonsingular, or singular.
long FindSeed(long First, int Size, bool Singular) {
  long Seed = First;
  while ((SingularColumnOf(Seed, Size) != -1) != Singular) Seed++;
  return Seed;
}

// Everything stripegauss prints for the system of Seed on ProcCount
// processes, from the banner to the label of the time: each rank's stripe as
// the forward elimination left it, its right-hand side as the back
// substitution left it, and the solution of the literal elimination. A
// singular system ends after the trace, with its newline.
std::string ExpectedOutput(long Seed, int Size, int ProcCount) {
  const System Given = TestSystem(Size, Seed);
  const std::vector<double>& Matrix = Given.Matrix;
  const std::vector<double>& Vector = Given.Vector;
  std::vector<double> Reduced = Matrix, ReducedVector = Vector, Solved = Matrix, SolvedVector = Vector;
  std::vector<double> Result(Size);
  std::vector<int> RowOfIter(Size), IterOfRow(Size);
  bool Singular =
      EliminateLiteral(Reduced.data(), ReducedVector.data(), Size, RowOfIter.data(), IterOfRow.data()) != -1;
  if (!Singular)
    SolveLiteral(Solved.data(), SolvedVector.data(), Result.data(), Size, RowOfIter.data(), IterOfRow.data());
  const std::vector<double>& TraceVector = Singular ? ReducedVector : SolvedVector;

  std::string Text = std::string(kParallelBanner) + kParallelPrompt + " Initial Matrix: \n" +
                     RowsText(Matrix.data(), Size, Size) + " Initial Vector: \n" + FieldsText(Vector.data(), Size);
  // Of Size = q * ProcCount + m rows, the m highest ranks hold q + 1.
  int Quotient = Size / ProcCount, Remainder = Size % ProcCount;
  int Start = 0;
  for (int Rank = 0; Rank < ProcCount; Rank++) {
    int Length = Quotient + (Rank >= ProcCount - Remainder ? 1 : 0);
    if (Rank > 0) {
      Text += "\n ProcRank = " + std::to_string(Rank) + " \n Matrix Stripe:\n" +
              RowsText(Reduced.data() + static_cast<long long>(Start) * Size, Length, Size) + " Vector: \n" +
              FieldsText(TraceVector.data() + Start, Length);
    }
    Start += Length;
  }
  if (Singular) return Text + "\n";
  return Text + "\n Result Vector: \n" + FieldsText(Result.data(), Size) + "\n Time of execution: ";
}

// Compares line by line, so that a failure names the first line that differs.
void AssertSameLines(const std::string& Actual, const std::string& Expected) {
  std::vector<std::string> ActualLines = SplitLines(Actual), ExpectedLines = SplitLines(Expected);
  for (size_t i = 0; i < ActualLines.size() && i < ExpectedLines.size(); i++) {
    ASSERT_EQ(ActualLines[i], ExpectedLines[i]) << "line " << i + 1;
  }
  ASSERT_EQ(ActualLines.size(), ExpectedLines.size());
  ASSERT_EQ(Actual, Expected);
}

// The solution line: the one after the result heading.
std::string SolutionLine(const std::string& Output) {
  std::vector<std::string> Lines = SplitLines(Output);
  for (size_t i = 0; i + 1 < Lines.size(); i++)
    if (Lines[i] == " Result Vector: ") return Lines[i + 1];
  return "(no solution)";
}

// ---------------------------------------------------------------------------
// The worked example, A = ((1, 0), (3, 4)), b = (1, 2), and another system
// of order 2, through the program, its generator made to draw them.

struct WorkedCase {
  const char* pName;
  const char* pDraws;  // b(0), A(0,0), b(1), A(1,0), A(1,1), in thousandths
  int ProcCount;
  std::vector<std::string> Lines;  // from the prompt's line to the solution's
};

const WorkedCase WorkedCases[] = {
    // Rank 1 holds row 1, the first pivot, untouched; its right-hand side is
    // 2 - 4 * (-0.25) after the back substitution.
    {"On2",
     "1000,1000,2000,3000,4000",
     2,
     {"Enter the size of the matrix and the vector:  Initial Matrix: ", " 1.0000  0.0000 ", " 3.0000  4.0000 ",
      " Initial Vector: ", " 1.0000  2.0000 ", " ProcRank = 1 ", " Matrix Stripe:", " 3.0000  4.0000 ",
      " Vector: ", " 3.0000 ", " Result Vector: ", " 1.0000 -0.2500 "}},
    // Rank 0 holds no row; rank 1 holds row 0 as the elimination reduced it
    // with the multiplier 1/3, rank 2 holds row 1.
    {"On3",
     "1000,1000,2000,3000,4000",
     3,
     {"Enter the size of the matrix and the vector:  Initial Matrix: ", " 1.0000  0.0000 ", " 3.0000  4.0000 ",
      " Initial Vector: ", " 1.0000  2.0000 ", " ProcRank = 1 ", " Matrix Stripe:", " 0.0000 -1.3333 ",
      " Vector: ", " 0.3333 ", " ProcRank = 2 ", " Matrix Stripe:", " 3.0000  4.0000 ", " Vector: ", " 3.0000 ",
      " Result Vector: ", " 1.0000 -0.2500 "}},
    // A = ((5, 0), (2, 4)), b = (1, 1): row 1 with the multiplier 0.4,
    // 2 - fl(0.4) * 5 is exactly +0 with the product rounded first, printed
    // without a minus sign.
    {"RowReducedToPositiveZero",
     "1000,5000,1000,2000,4000",
     2,
     {"Enter the size of the matrix and the vector:  Initial Matrix: ", " 5.0000  0.0000 ", " 2.0000  4.0000 ",
      " Initial Vector: ", " 1.0000  1.0000 ", " ProcRank = 1 ", " Matrix Stripe:", " 0.0000  4.0000 ",
      " Vector: ", " 0.6000 ", " Result Vector: ", " 0.2000  0.1500 "}},
};

void PrintTo(const WorkedCase& Case, std::ostream* pOut) { *pOut << Case.pName; }

class WorkedExampleTest : public testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedExampleTest, TraceAndSolutionLineByLine) {
  const WorkedCase& Case = GetParam();
  ProgramRun Run = RunProgram(
      LaunchCommand(Case.ProcCount, {STRIPEGAUSS}, {{"LD_PRELOAD", FAKE_CLOCK_LIBRARY}, {"GAUSS_DRAWS", Case.pDraws}}),
      "2\n", kRunTimeLimit);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 0) << Run.Errors;
  std::vector<std::string> Lines = SplitLines(Run.Output);
  ASSERT_EQ(Lines.size(), Case.Lines.size() + 3) << Run.Output;
  EXPECT_EQ(Lines[0] + "\n", kParallelBanner);
  EXPECT_EQ(Lines[1], "");
  EXPECT_EQ(std::vector<std::string>(Lines.begin() + 2, Lines.end() - 1), Case.Lines);
  EXPECT_EQ(Lines.back().rfind(" Time of execution: ", 0), 0u) << Lines.back();
  EXPECT_EQ(Run.Errors, "");
}

INSTANTIATE_TEST_SUITE_P(Program, WorkedExampleTest, testing::ValuesIn(WorkedCases),
                         [](const testing::TestParamInfo<WorkedCase>& Info) { return Info.param.pName; });

// ---------------------------------------------------------------------------
// Whole runs: the output byte for byte but the time figure, several times
// each with other seeds, so that a trace out of rank order would show.

struct WholeRunCase {
  int ProcCount;
  int Size;
  int Repeats;
};

std::vector<WholeRunCase> WholeRunCases() {
  std::vector<WholeRunCase> Cases;
  for (int ProcCount = 1; ProcCount <= 5; ProcCount++) {
    // Order 0, an order below the process count (empty stripes), one not
    // divisible by it, and one with several rows per stripe.
    Cases.push_back({ProcCount, 0, 2});
    if (ProcCount > 1) Cases.push_back({ProcCount, ProcCount - 1, 3});
    Cases.push_back({ProcCount, 2 * ProcCount + 1, 3});
    Cases.push_back({ProcCount, 23, 3});
  }
  // The trace in several rounds of 163 rows a formatting process: on 2
  // processes one formats 163 + 163 + 74 rows of the root's system and
  // 163 + 37 of the stripe; on 3 two split 326 + 74 of it, and 133 and 134
  // rows of a stripe unevenly.
  Cases.push_back({2, 400, 1});
  Cases.push_back({3, 400, 1});
  return Cases;
}

void PrintTo(const WholeRunCase& Case, std::ostream* pOut) {
  *pOut << "size " << Case.Size << " on " << Case.ProcCount << " processes, " << Case.Repeats << " runs";
}

class WholeRunTest : public testing::TestWithParam<WholeRunCase> {};

TEST_P(WholeRunTest, OutputIsTheLiteralEliminationsState) {
  const WholeRunCase& Case = GetParam();
  long Seed = 1000 * Case.Size + Case.ProcCount;
  for (int Repeat = 0; Repeat < Case.Repeats; Repeat++, Seed++) {
    Seed = FindSeed(Seed, Case.Size, false);
    SCOPED_TRACE("seed " + std::to_string(Seed));
    ProgramRun Run = RunUnderLauncher(STRIPEGAUSS, Case.ProcCount, std::to_string(Case.Size) + "\n", Seed);
    ASSERT_FALSE(Run.TimedOut);
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Errors;
    EXPECT_EQ(Run.Errors, "");
    std::string Expected = ExpectedOutput(Seed, Case.Size, Case.ProcCount);
    ASSERT_GT(Run.Output.size(), Expected.size());
    // "%10.5f" of a duration: at least ten characters, five decimals.
    std::string TimeFigure = Run.Output.substr(Expected.size());
    size_t Point = TimeFigure.find('.');
    EXPECT_TRUE(TimeFigure.size() >= 11 && Point != std::string::npos && Point + 7 == TimeFigure.size() &&
                TimeFigure.find_first_not_of(" 0123456789.\n") == std::string::npos && TimeFigure.back() == '\n')
        << TimeFigure;
    AssertSameLines(Run.Output.substr(0, Expected.size()), Expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Launcher, WholeRunTest, testing::ValuesIn(WholeRunCases()),
                         [](const testing::TestParamInfo<WholeRunCase>& Info) {
                           return "Size" + std::to_string(Info.param.Size) + "On" +
                                  std::to_string(Info.param.ProcCount);
                         });

// ---------------------------------------------------------------------------
// The same solution as singlegauss, byte for byte, on 1 to 5 processes.

class SerialEqualsParallelTest : public testing::TestWithParam<int> {};

TEST_P(SerialEqualsParallelTest, SameSolutionLineOnEveryProcessCount) {
  const int Size = GetParam();
  const long Seed = FindSeed(7 * Size + 3, Size, false);
  ProgramRun Serial =
      RunProgram({SINGLEGAUSS}, std::to_string(Size) + "\n", kRunTimeLimit,
                 {std::string("LD_PRELOAD=") + FAKE_CLOCK_LIBRARY, "GAUSS_CLOCK=" + std::to_string(Seed)});
  ASSERT_EQ(Serial.ExitStatus, 0) << Serial.Errors;
  std::string SerialSolution = SolutionLine(Serial.Output);
  ASSERT_NE(SerialSolution, "(no solution)");
  for (int ProcCount = 1; ProcCount <= 5; ProcCount++) {
    ProgramRun Parallel = RunUnderLauncher(STRIPEGAUSS, ProcCount, std::to_string(Size) + "\n", Seed);
    ASSERT_FALSE(Parallel.TimedOut) << "on " << ProcCount << " processes, printed: " << Parallel.Output.substr(0, 300);
    ASSERT_EQ(Parallel.ExitStatus, 0) << Parallel.Errors;
    EXPECT_EQ(SolutionLine(Parallel.Output), SerialSolution) << "on " << ProcCount << " processes";
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, SerialEqualsParallelTest, testing::Values(1, 2, 6, 41, 150));

// scripts/transport.sh's settings for this build's MPI, as name and value.
std::vector<std::pair<std::string, std::string>> ShippedTransport() {
  ProgramRun Printed =
      RunProgram({"bash", "-c", "source \"$0\" && transport_environment \"$1\"", TRANSPORT_SCRIPT, MpiName}, "", 20);
  EXPECT_EQ(Printed.ExitStatus, 0) << Printed.Errors;
  std::vector<std::pair<std::string, std::string>> Settings;
  std::istringstream Words(Printed.Output);
  for (std::string Word; Words >> Word;) {
    const size_t Equals = Word.find('=');
    if (Equals != std::string::npos) Settings.push_back({Word.substr(0, Equals), Word.substr(Equals + 1)});
  }
  return Settings;
}

// The transport that scripts/run.sh ships carries rows of several of the
// pipelined broadcast's 8 KiB chunks to singlegauss's solution.
TEST(ShippedTransportTest, SolvesAsSinglegaussDoes) {
  constexpr int kSize = 1100;  // a pivot row of 1101 doubles
  constexpr long kSeed = 1;
  ProgramRun Serial =
      RunProgram({SINGLEGAUSS}, std::to_string(kSize) + "\n", kRunTimeLimit,
                 {std::string("LD_PRELOAD=") + FAKE_CLOCK_LIBRARY, "GAUSS_CLOCK=" + std::to_string(kSeed)});
  ASSERT_EQ(Serial.ExitStatus, 0) << Serial.Errors;
  std::vector<std::pair<std::string, std::string>> Environment = ShippedTransport();
  Environment.insert(Environment.end(), {{"LD_PRELOAD", FAKE_CLOCK_LIBRARY}, {"GAUSS_CLOCK", std::to_string(kSeed)}});
  ProgramRun Parallel =
      RunProgram(LaunchCommand(3, {STRIPEGAUSS}, Environment), std::to_string(kSize) + "\n", kRunTimeLimit);
  ASSERT_FALSE(Parallel.TimedOut) << "printed: " << Parallel.Output.substr(0, 300);
  EXPECT_EQ(Parallel.ExitStatus, 0);
  EXPECT_EQ(WithoutLauncherWarnings(Parallel.Errors), "");
  const std::string Solved = SolutionLine(Parallel.Output), Expected = SolutionLine(Serial.Output);
  EXPECT_TRUE(Solved == Expected) << "the solution line begins " << Solved.substr(0, 200) << ", not "
                                  << Expected.substr(0, 200);
}

// ---------------------------------------------------------------------------
// Runs that end before a solution, on 3 processes: the root's message, the
// status, and the launcher returning by itself once every process has ended.

struct RefusedCase {
  const char* pName;
  const char* pInput;
  const char* pMessage;
};

const RefusedCase RefusedCases[] = {
    {"NotANumber", "12abc\n",
     "Error: \"12abc\" is not a whole number; the size must be a whole number from 0 to 46340.\n"},
    {"EndOfInput", "", "Error: no size was given (end of input); the size must be a whole number from 0 to 46340.\n"},
    {"Negative", "-5\n", "Error: \"-5\" is negative; the size must be a whole number from 0 to 46340.\n"},
    {"SquareBeyondInt", "46341\n",
     "Error: \"46341\" is too large (the matrix would not fit in an int count); the size must be a whole number from 0 "
     "to 46340.\n"},
};

void PrintTo(const RefusedCase& Case, std::ostream* pOut) { *pOut << Case.pName; }

class RefusedOrderTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOrderTest, RootSaysWhyAndEveryProcessEndsWithStatus1) {
  ProgramRun Run = RunUnderLauncher(STRIPEGAUSS, 3, GetParam().pInput);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 1);
  EXPECT_EQ(Run.Errors, GetParam().pMessage);
  EXPECT_EQ(Run.Output, std::string(kParallelBanner) + kParallelPrompt);
}

INSTANTIATE_TEST_SUITE_P(Launcher, RefusedOrderTest, testing::ValuesIn(RefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& Info) { return Info.param.pName; });

// The root's own standard input unreadable (the launcher's is not): named
// as singlegauss names it, also when closed, where MPI_Init would otherwise
// have opened a descriptor of its own in its place.
class UnreadableInputTest : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(UnreadableInputTest, RootNamesTheCauseAndEveryProcessEndsWithStatus1) {
  std::vector<std::string> Command = LauncherCommand();
  Command.insert(Command.end(), {"-n", "1", "sh", "-c", GetParam().first, STRIPEGAUSS, ":", "-n", "2", STRIPEGAUSS});
  // No input for the launcher: Open MPI's crashes when it forwards input to
  // a root that has already ended.
  ProgramRun Run = RunProgram(Command, "", 60);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 1);
  EXPECT_EQ(Run.Errors, std::string("Error: the size could not be read: standard input: ") + GetParam().second + ".\n");
  EXPECT_EQ(Run.Output, std::string(kParallelBanner) + kParallelPrompt);
}

INSTANTIATE_TEST_SUITE_P(Launcher, UnreadableInputTest,
                         testing::Values(std::make_pair("exec \"$0\" < /", "Is a directory"),
                                         std::make_pair("exec \"$0\" <&-", "Bad file descriptor")),
                         [](const testing::TestParamInfo<std::pair<const char*, const char*>>& Info) {
                           return Info.index == 0 ? "Directory" : "Closed";
                         });

// This build under the other MPI's launcher, whose processes it would start
// as runs of one process each, every one a root waiting for input that
// never comes (MPICH's launcher hands the others a pipe that never ends):
// every process ends at once with status 1, and the one that the launcher
// ranked first names the build and its launchers.
TEST(OtherLauncherTest, EveryProcessEndsWithOneLineThatNamesTheLauncher) {
  std::vector<std::string> Command = OtherLauncherCommand();
  if (Command.empty()) GTEST_SKIP() << "the other MPI's launcher is not installed";
  Command.insert(Command.end(), {"-n", "3", STRIPEGAUSS});
  ProgramRun Run = RunProgram(Command, "", kRunTimeLimit);
  ASSERT_FALSE(Run.TimedOut) << "standard output:\n" << Run.Output << "standard error:\n" << Run.Errors;
  EXPECT_EQ(Run.ExitStatus, 1);
  EXPECT_EQ(WithoutLauncherWarnings(Run.Errors), ForeignLauncherMessage(3));
  EXPECT_EQ(Run.Output, "");
}

// A few hundred random replies on 3 processes, in shards that ctest can run
// side by side, each drawn from a fixed seed: every run solves the order or
// ends every process with the root's message and status 1, within its time
// limit, and never crashes.
constexpr int kReplyShards = 8;
constexpr int kRepliesPerShard = 25;
constexpr int kMaxRunOrder = 60;

class RandomReplyTest : public testing::TestWithParam<int> {};

TEST_P(RandomReplyTest, EachSolvesOrIsRefusedOnEveryProcess) {
  const unsigned Seed = 7000 + GetParam();
  std::vector<std::string> Replies = RandomReplies(Seed, kRepliesPerShard, kMaxRunOrder);
  int Failures = 0;
  for (size_t i = 0; i < Replies.size() && Failures < 5; i++) {
    ProgramRun Run = RunUnderLauncher(STRIPEGAUSS, 3, Replies[i]);
    size_t Heading = Run.Output.find("\n Result Vector: \n");
    bool Solved =
        Heading != std::string::npos && Run.Output.find("\n Time of execution: ", Heading) != std::string::npos;
    std::string Problem =
        ReplyRunProblem(Run, JudgeReply(Replies[i]), std::string(kParallelBanner) + kParallelPrompt, Solved);
    if (Problem.empty()) continue;
    ADD_FAILURE() << "reply " << i << " of seed " << Seed << ", " << QuotedReply(Replies[i]) << ": " << Problem;
    Failures++;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomReplyTest, testing::Range(0, kReplyShards));

// The refusal for lack of memory names what it compares: the need, the
// nine tenths of the binding limit that may be used, and that limit.
const std::regex MemoryRefusal(
    "Error: a system of size [0-9]+ needs [0-9]+ MiB( on [^ ]+ for its [0-9]+ processes)?, more than the [0-9]+ MiB "
    "that may be used \\(nine tenths of the [0-9]+ MiB [a-z -]+[^;]*\\); the size must be a whole number from 0 to "
    "46340 that fits in memory\\.\n");

// Ranks 1 and 2 run in address spaces of 300 MB, too small for their
// stripes of an order-12000 system (4000 rows, 384 MB) but with room for the
// MPI library's own threads (Open MPI's crashed now and then in 150 MB):
// each sees it before it allocates, the lower one says so, and every
// process ends with status 1.
TEST(AllocationFailureTest, RanksWithoutMemoryRefuseAndEveryProcessEndsWithStatus1) {
#ifdef GAUSS_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit";
#endif
  std::vector<std::string> Command = LaunchCommand(1, {STRIPEGAUSS});
  Command.insert(Command.end(), {":", "-n", "2", "prlimit", "--as=300000000", STRIPEGAUSS});
  ProgramRun Run = RunProgram(Command, "12000\n", kRunTimeLimit);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 1);
  EXPECT_TRUE(std::regex_match(Run.Errors, MemoryRefusal)) << Run.Errors;
  EXPECT_NE(Run.Errors.find("left under the address-space limit"), std::string::npos) << Run.Errors;
  EXPECT_EQ(Run.Output, std::string(kParallelBanner) + kParallelPrompt);
}

// The processes on one host count together against the limits that they
// share: in a control group of 500 MB, order 6000 on 3 processes needs about
// 390 MB on the root and 100 MB on each other rank, more than fits together.
TEST(AllocationFailureTest, ProcessesOfOneHostCountTogether) {
  MemoryGroup Group = CreateMemoryGroup(500ll << 20);
  if (Group.Directory.empty()) GTEST_SKIP() << Group.Reason;
  ProgramRun Run = RunProgram(InMemoryGroup(Group, LaunchCommand(3, {STRIPEGAUSS})), "6000\n", kRunTimeLimit);
  RemoveMemoryGroup(Group);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 1);
  EXPECT_TRUE(std::regex_match(Run.Errors, MemoryRefusal)) << Run.Errors;
  EXPECT_NE(Run.Errors.find(" for its 3 processes"), std::string::npos) << Run.Errors;
  EXPECT_EQ(Run.Output, std::string(kParallelBanner) + kParallelPrompt);
}

// Under an address-space limit on each of 3 processes, of 160 MB (300 MB
// for Open MPI, which fails to start its threads in much less), every order
// that the memory check accepts allocates what its run takes, and every
// refusal reads as one. A run near the limit takes a second on an idle
// machine, and a minute and more beside busy loops on the same cores.
TEST(AllocationFailureTest, AnOrderThatPassesTheMemoryCheckAllocates) {
#ifdef GAUSS_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit";
#endif
  const std::string Limit = std::string(MpiName) == "openmpi" ? "300000" : "160000";
  auto RunOrder = [&](int Order) {
    std::vector<std::string> Command = LauncherCommand();
    Command.insert(Command.end(),
                   {"-n", "3", "sh", "-c", "ulimit -v " + Limit + "; exec \"$0\" > /dev/null", STRIPEGAUSS});
    return RunProgram(Command, std::to_string(Order) + "\n", 5 * kRunTimeLimit);
  };
  EXPECT_EQ(ProblemAtTheMemoryBoundary(RunOrder, 1000, 6000), "");
}

// The largest order whose square fits in an int, 46340, with address spaces
// of 1 GiB standing in for small machines: whichever processes are limited,
// each sees it before it allocates, and every process ends with status 1.
struct LargestOrderCase {
  const char* pName;
  std::vector<bool> Limited;  // by rank
};

void PrintTo(const LargestOrderCase& Case, std::ostream* pOut) { *pOut << Case.pName; }

class LargestOrderTest : public testing::TestWithParam<LargestOrderCase> {};

TEST_P(LargestOrderTest, IsRefusedForMemoryOnEveryProcess) {
#ifdef GAUSS_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit";
#endif
  std::vector<std::string> Command = LauncherCommand();
  for (size_t Rank = 0; Rank < GetParam().Limited.size(); Rank++) {
    if (Rank > 0) Command.push_back(":");
    Command.insert(Command.end(), {"-n", "1"});
    if (GetParam().Limited[Rank]) Command.insert(Command.end(), {"prlimit", "--as=1073741824"});
    Command.push_back(STRIPEGAUSS);
  }
  ProgramRun Run = RunProgram(Command, "46340\n", kRunTimeLimit);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 1);
  EXPECT_EQ(Run.Output, std::string(kParallelBanner) + kParallelPrompt);
  EXPECT_TRUE(std::regex_match(Run.Errors, MemoryRefusal)) << Run.Errors;
}

INSTANTIATE_TEST_SUITE_P(Launcher, LargestOrderTest,
                         testing::Values(LargestOrderCase{"EveryProcessLimited", {true, true, true}},
                                         LargestOrderCase{"AllButTheRootLimited", {false, true, true}},
                                         LargestOrderCase{"LastRankLimited", {false, false, true}}),
                         [](const testing::TestParamInfo<LargestOrderCase>& Info) { return Info.param.pName; });

TEST(SingularSystemTest, EveryProcessStopsAtTheSameColumnWithStatus2) {
  for (int Size : {1, 7}) {
    const long Seed = FindSeed(0, Size, true);
    SCOPED_TRACE("size " + std::to_string(Size) + ", seed " + std::to_string(Seed));
    ProgramRun Run = RunUnderLauncher(STRIPEGAUSS, 3, std::to_string(Size) + "\n", Seed);
    ASSERT_FALSE(Run.TimedOut);
    EXPECT_EQ(Run.ExitStatus, 2);
    EXPECT_EQ(Run.Errors, "Error: the system is singular: no remaining row has a nonzero entry in column " +
                              std::to_string(SingularColumnOf(Seed, Size)) + ".\n");
    AssertSameLines(Run.Output, ExpectedOutput(Seed, Size, 3));
  }
}

// ---------------------------------------------------------------------------
// The root, which writes the trace, widens its pipe to MPICH's launcher to
// 1 MiB before it prints; the others, which print nothing, keep theirs.

// The capacity of the pipe that Process has as descriptor Fd; -1 where that
// is no pipe or the process is gone.
int PipeBytesOf(pid_t Process, int Fd) {
  const std::string Path = "/proc/" + std::to_string(Process) + "/fd/" + std::to_string(Fd);
  const int Descriptor = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Descriptor < 0) return -1;
  const int Bytes = fcntl(Descriptor, F_GETPIPE_SZ);
  close(Descriptor);
  return Bytes;
}

TEST(OutputPipeTest, OnlyTheRootWidensItsPipeToTheLauncher) {
  StartedProgram Started = StartProgram(LaunchCommand(2, {STRIPEGAUSS}));
  std::vector<pid_t> Ranks = RanksOf(Started.Child, STRIPEGAUSS, 2, kRunTimeLimit);
  std::string Output;
  const bool Prompted = !Ranks.empty() && ReadOutputUntil(Started, &Output, "vector: ", kRunTimeLimit);
  std::vector<int> PipeBytes;
  for (pid_t Rank : Ranks) PipeBytes.push_back(PipeBytesOf(Rank, STDOUT_FILENO));
  SendInput(Started, "3\n");
  ProgramRun Run = FinishProgram(Started, kRunTimeLimit);
  ASSERT_TRUE(Prompted) << Output << Run.Output << Run.Errors;
  if (PipeBytes[1] < 0) GTEST_SKIP() << "this launcher gives its processes no pipe as standard output";
  EXPECT_EQ(PipeBytes[0], kWideOutputPipeBytes);
  EXPECT_LT(PipeBytes[1], kWideOutputPipeBytes);
  EXPECT_EQ(Run.ExitStatus, 0) << Run.Errors;
}

// ---------------------------------------------------------------------------
// The key wait on a real terminal. The launcher hands the root a pipe even
// then, so the root waits for the line typed after the answer, and the other
// ranks, whose input is a pipe that never ends, do not wait at all.

TEST(KeyWaitTest, OnATerminalTheRunEndsAfterOneKeyOnTheRoot) {
  TerminalRun Run = StartOnTerminal(LaunchCommand(3, {STRIPEGAUSS}));
  std::vector<pid_t> Ranks = RanksOf(Run.Child, STRIPEGAUSS, 3, kRunTimeLimit);
  bool Prompted = !Ranks.empty() && Run.ReadUntil("vector: ", kRunTimeLimit);
  if (Prompted && write(Run.Master, "3\n", 2) != 2) Prompted = false;
  bool Finished = Prompted && Run.ReadUntil("Time of execution:", kRunTimeLimit);
  if (Finished) {
    Run.Output.erase(0, Run.Output.find("Time of execution:"));
    Finished = Run.ReadUntil("\r\n", kRunTimeLimit);
  }
  EXPECT_TRUE(Finished) << Run.Output;
  EXPECT_TRUE(Finished && Run.WaitUntilReading(Ranks[0], kRunTimeLimit))
      << "the root did not wait for a key" << (HasEnded(Run.Child) ? "; the launcher ended" : "")
      << "; printed: " << Run.Output;
  if (write(Run.Master, "\n", 1) == 1) {
    EXPECT_EQ(Run.Wait(kRunTimeLimit), 0) << "the run did not end after the key";
  }
  Run.Close();
}

}  // namespace
