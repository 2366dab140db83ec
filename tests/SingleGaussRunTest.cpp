// End-to-end runs of the built singlegauss: piped input, bad input, output
// cut short, and the key wait and Ctrl-C on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "BrokenOutput.h"
#include "LiteralElimination.h"
#include "MemoryGroup.h"
#include "Output.h"
#include "ProgramRunner.h"
#include "RandomReplies.h"
#include "TerminalRunner.h"
#include "TestSupport.h"

namespace {

const std::string Program = SINGLEGAUSS_PATH;

std::string Fields(const std::vector<double>& Values) {
  return FieldsText(Values.data(), static_cast<int>(Values.size()));
}

// Reads a line of printed test-system fields back into the exact values: each
// is a whole number of thousandths, printed with four decimals.
std::vector<double> ParseFields(const std::string& Line) {
  std::vector<double> Values;
  const char* pText = Line.c_str();
  char* pEnd;
  for (double Value = strtod(pText, &pEnd); pEnd != pText; Value = strtod(pText, &pEnd)) {
    Values.push_back(std::round(Value * 1000.0) / 1000.0);
    pText = pEnd;
  }
  return Values;
}

// The whole dialogue for a piped reply of Size, checked against the reference's
// solution of the system that the run printed.
void ExpectDialogue(int Size) {
  ProgramRun Run = RunProgram({Program}, std::to_string(Size) + "\n", 30);
  ASSERT_FALSE(Run.TimedOut);
  if (Run.ExitStatus == 2) GTEST_SKIP() << "the drawn system was singular";
  ASSERT_EQ(Run.ExitStatus, 0) << Run.Errors;
  EXPECT_EQ(Run.Errors, "");

  std::vector<std::string> Lines = SplitLines(Run.Output);
  ASSERT_EQ(Lines.size(), static_cast<size_t>(Size + 8)) << Run.Output;
  EXPECT_EQ(Lines[0], "Serial Gauss algorithm for solving linear systems");
  EXPECT_EQ(Lines[1], "");
  EXPECT_EQ(Lines[2], "Enter size: Initial Matrix ");
  std::vector<double> Matrix;
  for (int i = 0; i < Size; i++) {
    std::vector<double> Row = ParseFields(Lines[3 + i]);
    ASSERT_EQ(Row.size(), static_cast<size_t>(Size));
    EXPECT_EQ(Lines[3 + i], Fields(Row));
    for (int j = i + 1; j < Size; j++) EXPECT_EQ(Row[j], 0.0);
    Matrix.insert(Matrix.end(), Row.begin(), Row.end());
  }
  EXPECT_EQ(Lines[3 + Size], "Initial Vector ");
  std::vector<double> Vector = ParseFields(Lines[4 + Size]);
  ASSERT_EQ(Vector.size(), static_cast<size_t>(Size));
  EXPECT_EQ(Lines[4 + Size], Fields(Vector));
  EXPECT_EQ(Lines[5 + Size], " Result Vector: ");

  std::vector<double> Result(Size);
  std::vector<int> RowOfIter(Size), IterOfRow(Size);
  ASSERT_EQ(SolveLiteral(Matrix.data(), Vector.data(), Result.data(), Size, RowOfIter.data(), IterOfRow.data()), -1);
  EXPECT_EQ(Lines[6 + Size], Fields(Result));

  std::smatch Time;
  ASSERT_TRUE(std::regex_match(Lines[7 + Size], Time, std::regex(R"( Time: ([ 0-9]{3}[0-9]\.[0-9]{5}))")))
      << Lines[7 + Size];
  EXPECT_EQ(std::fmod(std::stod(Time[1]), 1000.0), 0.0) << "whole milliseconds";
  EXPECT_EQ(Run.Output.back(), '\n');
}

TEST(SingleGaussRun, PrintsTheDialogueForPipedOrders) {
  for (int Size : {0, 1, 3, 12}) {
    SCOPED_TRACE(Size);
    ExpectDialogue(Size);
  }
}

TEST(SingleGaussRun, OrderZeroLeavesEmptyVectorAndSolutionLines) {
  ProgramRun Run = RunProgram({Program}, "0", 30);
  ASSERT_EQ(Run.ExitStatus, 0);
  EXPECT_TRUE(std::regex_match(Run.Output, std::regex("Serial Gauss algorithm for solving linear systems\n\n"
                                                      "Enter size: Initial Matrix \nInitial Vector \n"
                                                      "\n Result Vector: \n\n Time: +[0-9]+\\.[0-9]{5}\n")))
      << Run.Output;
}

struct BadReply {
  const char* pName;
  std::string Reply;
  std::string Reason;  // the part of the message that names what is wrong
  bool OnSmallMachine = false;
};

void PrintTo(const BadReply& Case, std::ostream* pStream) { *pStream << Case.pName; }

class SingleGaussBadReply : public testing::TestWithParam<BadReply> {};

TEST_P(SingleGaussBadReply, IsRefusedWithAMessageAndStatusOne) {
  const BadReply& Case = GetParam();
  std::vector<std::string> Command = {Program};
  if (Case.OnSmallMachine) {
#ifdef GAUSS_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit";
#endif
    // An address-space limit of 1 GiB stands in for a small machine.
    Command = {"sh", "-c", "ulimit -v 1048576; exec \"$0\"", Program};
  }
  ProgramRun Run = RunProgram(Command, Case.Reply, 30);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 1);
  EXPECT_EQ(Run.Output, kSerialDialogue);
  EXPECT_NE(Run.Errors.find(Case.Reason), std::string::npos) << Run.Errors;
  EXPECT_NE(Run.Errors.find("the size must be a whole number from 0 to 46340"), std::string::npos) << Run.Errors;
  EXPECT_EQ(std::count(Run.Errors.begin(), Run.Errors.end(), '\n'), 1) << Run.Errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleGaussBadReply,
    testing::Values(BadReply{"NotANumber", "abc\n", "\"abc\" is not a whole number"},
                    BadReply{"EmptyInput", "", "end of input"}, BadReply{"OnlyBlanks", "  \n\n", "end of input"},
                    BadReply{"Negative", "-5\n", "\"-5\" is negative"},
                    BadReply{"TrailingLetters", "12abc\n", "\"12abc\" is not a whole number"},
                    BadReply{"Exponent", "1e3\n", "\"1e3\" is not a whole number"},
                    BadReply{"Fraction", "3.7\n", "\"3.7\" is not a whole number"},
                    BadReply{"GroupedDigits", " 1 000 \n", "\"1 000\" is not a whole number"},
                    BadReply{"ControlBytes", "7\x1b[2J\n", "\"7\\x1b[2J\" is not a whole number"},
                    BadReply{"LongReply", std::string(60, 'x') + "\n", "\"" + std::string(40, 'x') + "...\" is not"},
                    BadReply{"SquareBeyondInt", "46341\n", "\"46341\" is too large"},
                    BadReply{"TwentyNines", std::string(20, '9') + "\n",
                             "\"" + std::string(20, '9') + "\" is too large"},
                    BadReply{"BeyondMemory", "20000\n", "more than the", true},
                    BadReply{"LargestOrderBeyondMemory", "46340\n", "more than the", true}),
    [](const testing::TestParamInfo<BadReply>& Info) { return Info.param.pName; });

TEST(SingleGaussRun, AcceptsASignLeadingZerosAndBlanksAroundTheNumber) {
  for (const char* pReply : {"  +2 \t\r\n", "\n \n002", "+0002\nabc\n"}) {
    SCOPED_TRACE(QuotedReply(pReply));
    ProgramRun Run = RunProgram({Program}, pReply, 30);
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Errors;
    EXPECT_EQ(SplitLines(Run.Output).size(), 10u) << Run.Output;
  }
}

// A memory limit of a control group below the one the test runs in binds
// the check: order 5000 (200 MB of matrix) is refused in 150 MB, order 100
// runs there.
TEST(SingleGaussRun, SeesTheMemoryLimitOfItsOwnControlGroup) {
  MemoryGroup Group = CreateMemoryGroup(150ll << 20);
  if (Group.Directory.empty()) GTEST_SKIP() << Group.Reason;
  ProgramRun Refused = RunProgram(InMemoryGroup(Group, {Program}), "5000\n", 30);
  ProgramRun Solved = RunProgram(InMemoryGroup(Group, {Program}), "100\n", 30);
  RemoveMemoryGroup(Group);
  EXPECT_EQ(Refused.ExitStatus, 1);
  EXPECT_NE(Refused.Errors.find("left in the memory limit of control group /"), std::string::npos) << Refused.Errors;
  EXPECT_EQ(Solved.ExitStatus, 0) << Solved.Errors;
}

// Under an address-space limit of 60 MB, every order that the memory check
// accepts allocates what its run takes, and every refusal reads as one.
TEST(SingleGaussRun, AnOrderThatPassesTheMemoryCheckAllocates) {
#ifdef GAUSS_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit";
#endif
  auto RunOrder = [](int Order) {
    return RunProgram({"sh", "-c", "ulimit -v 60000; exec \"$0\" > /dev/null", Program}, std::to_string(Order) + "\n",
                      60);
  };
  EXPECT_EQ(ProblemAtTheMemoryBoundary(RunOrder, 100, 4000), "");
}

// Standard input that cannot be read is named as such, not taken for its end.
TEST(SingleGaussRun, NamesAReadErrorOnStandardInput) {
  for (auto Case : {std::make_pair("exec \"$0\" < /", "Is a directory"),
                    std::make_pair("exec \"$0\" <&-", "Bad file descriptor")}) {
    SCOPED_TRACE(Case.first);
    ProgramRun Run = RunProgram({"sh", "-c", Case.first, Program}, "", 30);
    EXPECT_EQ(Run.ExitStatus, 1);
    EXPECT_EQ(Run.Errors, std::string("Error: the size could not be read: standard input: ") + Case.second + ".\n");
  }
}

// A few thousand random replies, in shards that ctest can run side by side,
// each drawn from a fixed seed: every run solves the order or refuses it
// with the message and status 1, ends within its time limit and never
// crashes (the sanitizer build turns any report into a failed run).
constexpr int kReplyShards = 12;
constexpr int kRepliesPerShard = 250;
constexpr int kMaxRunOrder = 60;

class SingleGaussRandomReplies : public testing::TestWithParam<int> {};

TEST_P(SingleGaussRandomReplies, EachSolvesOrIsRefusedWithTheMessage) {
  const unsigned Seed = 6000 + GetParam();
  std::vector<std::string> Replies = RandomReplies(Seed, kRepliesPerShard, kMaxRunOrder);
  int Failures = 0;
  for (size_t i = 0; i < Replies.size() && Failures < 5; i++) {
    ReplyVerdict Verdict = JudgeReply(Replies[i]);
    ProgramRun Run = RunProgram({Program}, Replies[i], 30);
    std::vector<std::string> Lines = SplitLines(Run.Output);
    const size_t Order = static_cast<size_t>(Verdict.Order);
    bool Solved = Lines.size() == Order + 8 && Lines[5 + Order] == " Result Vector: ";
    std::string Problem = ReplyRunProblem(Run, Verdict, kSerialDialogue, Solved);
    if (Problem.empty()) continue;
    ADD_FAILURE() << "reply " << i << " of seed " << Seed << ", " << QuotedReply(Replies[i]) << ": " << Problem;
    Failures++;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, SingleGaussRandomReplies, testing::Range(0, kReplyShards));

// The reader of the output gone after three lines, while the initial matrix
// is printed: the program ends (by SIGPIPE), nothing hangs.
TEST(SingleGaussRun, EndsWhenTheReaderOfItsOutputLeaves) {
  ProgramRun Run = RunProgram(IntoHead(3, {Program}), "2000\n", 30);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.Output, "Serial Gauss algorithm for solving linear systems\n\nEnter size: Initial Matrix \n");
  EXPECT_EQ(Run.ExitStatus, 128 + SIGPIPE) << Run.Errors;
}

// A pipe on standard output is widened by the time the system is printed,
// so that its reader takes the text in large pieces.
TEST(SingleGaussRun, WidensAPipeOnItsOutputBeforePrinting) {
  StartedProgram Started = StartProgram({Program});
  SendInput(Started, "3\n");
  std::string Output;
  const bool Printed = ReadOutputUntil(Started, &Output, "Initial Matrix", 30);
  const int PipeBytes = fcntl(Started.OutputPipe, F_GETPIPE_SZ);
  ProgramRun Run = FinishProgram(Started, 30);
  ASSERT_TRUE(Printed) << Output << Run.Output;
  EXPECT_EQ(PipeBytes, kWideOutputPipeBytes);
}

// Standard output broken before the run, for an order that prints 325 KB,
// far more than the 64 KiB that a file may take: status 3 and one line
// naming the cause.
// What reached a file is the dialogue's beginning, cut at the limit.
class SingleGaussBrokenOutput : public testing::TestWithParam<BrokenOutput> {};

TEST_P(SingleGaussBrokenOutput, EndsWithStatus3AndNamesTheCause) {
  const BrokenOutput& Case = GetParam();
  if (Case.OwnMountNamespace && geteuid() != 0) GTEST_SKIP() << "mounting a small file system takes root";
  ScratchDirectory Scratch;
  ASSERT_FALSE(Scratch.Path.empty());
  ProgramRun Run = RunProgram(WithBrokenOutput(Case, "exec \"$0\"", Program, Scratch.Path), "200\n", 30);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 3) << "signal " << Run.Signal << ": " << Run.Errors;
  EXPECT_EQ(Run.Errors, OutputFailureMessage(Case));
  EXPECT_EQ(Run.Output, "");
  std::ifstream File(Scratch.Path + "/out");
  std::string Written((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  if (File.is_open()) {
    EXPECT_EQ(Written.size(), 65536u);
    EXPECT_EQ(Written.rfind("Serial Gauss algorithm for solving linear systems\n\nEnter size: Initial Matrix \n", 0),
              0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleGaussBrokenOutput, testing::ValuesIn(BrokenOutputs),
                         [](const testing::TestParamInfo<BrokenOutput>& Info) { return Info.param.pName; });

TEST(SingleGaussTerminal, WaitsForOneKeyWithoutEchoAndRestoresTheMode) {
  TerminalRun Run = StartOnTerminal({Program});
  ASSERT_TRUE(Run.ReadUntil("Enter size: ", kWaitLimit)) << Run.Output;
  ASSERT_EQ(write(Run.Master, "2\n", 2), 2);
  ASSERT_TRUE(Run.ReadUntil(" Time: ", kWaitLimit)) << Run.Output;
  ASSERT_TRUE(Run.ReadUntil("\r\n", kWaitLimit)) << Run.Output;
  ASSERT_TRUE(Run.WaitUntilReading(Run.Child, kWaitLimit))
      << "did not wait for a key" << (HasEnded(Run.Child) ? " but ended" : "") << "; printed: " << Run.Output;
  EXPECT_FALSE(IsCookedWithEcho(Run.Slave)) << "waits in key mode";
  size_t Printed = Run.Output.size();
  ASSERT_EQ(write(Run.Master, "q", 1), 1);
  EXPECT_EQ(Run.Wait(kWaitLimit), 0);
  EXPECT_EQ(Run.Output.substr(Printed).find('q'), std::string::npos) << "the key was echoed";
  EXPECT_TRUE(IsCookedWithEcho(Run.Slave));
  Run.Close();
}

// A solve of several seconds with standard error on a terminal: the line of
// progress appears there and is erased at the end; standard output, a file,
// holds the run's whole text and nothing of the line.
TEST(SingleGaussTerminal, LongSolveShowsItsProgressOnStandardErrorAndErasesIt) {
  ScratchDirectory Directory;
  ASSERT_FALSE(Directory.Path.empty());
  const std::string Input = Directory.Path + "/in", Output = Directory.Path + "/out";
  // The line appears after two seconds of solve: an order whose solve ends
  // sooner on a fast machine gives way to a larger one. 5000 takes longer
  // on a slow machine, and stays short of the time limit on a busy one.
  int Order = 0, Status = -1;
  bool Shown = false;
  std::string ShownText;
  TerminalRun Run;
  for (int Tried : {5000, 8000, 12000}) {
    Order = Tried;
    { std::ofstream(Input) << Order << "\n"; }
    Run = StartOnTerminal({"/bin/sh", "-c", "exec \"$0\" < \"$1\" > \"$2\"", Program, Input, Output});
    Shown = Run.ReadUntil("% of the elimination done, ", 200);
    ShownText = Run.Output;
    Status = Run.Wait(280);
    // Reads the terminal to its end: what the program wrote last, the
    // erasing, may not have been read when it ended.
    Run.Close();
    if (Shown || Status != 0) break;
  }
  EXPECT_TRUE(Shown) << "no progress at order " << Order << " within 200 seconds; the terminal showed "
                     << QuotedReply(ShownText);
  EXPECT_EQ(Status, 0) << "(-1: still running after 280 seconds); the terminal showed " << QuotedReply(Run.Output);
  // The last 200 bytes of a text, quoted.
  auto EndOf = [](const std::string& Text) {
    return QuotedReply(Text.substr(Text.size() > 200 ? Text.size() - 200 : 0));
  };
  // The last thing on the terminal erases the line.
  const std::string Erase = "\r\x1b[K";
  EXPECT_TRUE(Run.Output.size() >= Erase.size() && Run.Output.rfind(Erase) == Run.Output.size() - Erase.size())
      << "the end of the terminal: " << EndOf(Run.Output);
  std::ifstream Printed(Output);
  const std::string Text((std::istreambuf_iterator<char>(Printed)), std::istreambuf_iterator<char>());
  const size_t Control = Text.find_first_of("\r\x1b");
  EXPECT_EQ(Control, std::string::npos)
      << "standard output holds a control character: "
      << QuotedReply(Text.substr(Control == std::string::npos ? 0 : (Control > 40 ? Control - 40 : 0), 80));
  const auto Lines = std::count(Text.begin(), Text.end(), '\n');
  EXPECT_EQ(Lines, Order + 8) << "standard output has " << Lines << " lines of " << Text.size()
                              << " bytes; its end: " << EndOf(Text);
  EXPECT_NE(Text.find("\n Time: "), std::string::npos) << "no time line; the end of standard output: " << EndOf(Text);
}

// Ctrl-C where the program waits for the user: it ends by the signal, says
// so, and leaves the terminal in its cooked mode with echo.

class SingleGaussInterrupt : public testing::TestWithParam<InterruptCase> {};

TEST_P(SingleGaussInterrupt, CtrlCEndsTheRunAndLeavesTheModeCooked) {
  const InterruptCase& Case = GetParam();
  TerminalRun Run = StartOnTerminal({Program});
  ASSERT_TRUE(Run.ReadUntil("Enter size: ", kWaitLimit)) << Run.Output;
  ASSERT_EQ(write(Run.Master, Case.Reply.data(), Case.Reply.size()), static_cast<ssize_t>(Case.Reply.size()));
  ASSERT_TRUE(Run.ReadUntil(Case.WaitsFrom, kWaitLimit)) << Run.Output;
  ASSERT_TRUE(Run.WaitUntilReading(Run.Child, kWaitLimit))
      << "did not wait" << (HasEnded(Run.Child) ? " but ended" : "") << "; printed: " << Run.Output;
  ASSERT_EQ(write(Run.Master, "\x03", 1), 1);
  EXPECT_EQ(Run.Wait(kWaitLimit), 128 + SIGINT);
  EXPECT_TRUE(IsCookedWithEcho(Run.Slave));
  Run.Close();
  EXPECT_NE(Run.Output.find("Ended by signal SIGINT (Interrupt).\r\n"), std::string::npos) << Run.Output;
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleGaussInterrupt,
                         testing::Values(InterruptCase{"AtThePrompt", "", "Enter size: "},
                                         InterruptCase{"DuringTheKeyWait", "1\n", " Time: "}),
                         [](const testing::TestParamInfo<InterruptCase>& Info) { return Info.param.pName; });

// A signal from kill where the program waits for the order, makes and solves
// the system (its output thrown away) or waits for the key: one line on
// standard error names it, and the program ends by the signal itself, so
// that its status reads 128 + the signal's number. A hang-up ignored as the
// program started (nohup) stays ignored: the run goes on.
struct SignalCase {
  const char* pName;
  int Signal;
  std::string Line;  // on standard error; "" for none
  enum { kAtThePrompt, kInTheSolve, kInTheKeyWait } Phase;
  bool IgnoredAtStart = false;
};

void PrintTo(const SignalCase& Case, std::ostream* pStream) { *pStream << Case.pName; }

class SingleGaussSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(SingleGaussSignal, EndsByTheSignalAndSaysSo) {
  const SignalCase& Case = GetParam();
  // 72 MB of matrix, some seconds of solve.
  constexpr int kOrder = 3000;
  std::vector<std::string> Command = {Program};
  if (Case.Phase == SignalCase::kInTheSolve) Command = {"bash", "-c", "exec \"$0\" > /dev/null", Program};
  if (Case.IgnoredAtStart) Command = {"bash", "-c", "trap '' HUP; exec \"$0\"", Program};
  StartedProgram Started = StartProgram(Command);
  std::string Output;
  bool Placed =
      PollUntil([&] { return IsBlockedReading(Started.Child, STDIN_FILENO) || HasEnded(Started.Child); }, kWaitLimit) &&
      IsBlockedReading(Started.Child, STDIN_FILENO);
  if (Placed && Case.Phase == SignalCase::kInTheSolve) {
    SendInput(Started, std::to_string(kOrder) + "\n");
    Placed = PollUntil([&] { return AnonymousBytesOf(Started.Child) > 8L * kOrder * kOrder; }, kWaitLimit);
  } else if (Placed && Case.Phase == SignalCase::kInTheKeyWait) {
    // The input stays open, so the program waits.
    Placed = write(Started.InputPipe, "5\n", 2) == 2 && ReadOutputUntil(Started, &Output, " Time: ", kWaitLimit) &&
             PollUntil([&] { return IsBlockedReading(Started.Child, STDIN_FILENO) || HasEnded(Started.Child); },
                       kWaitLimit) &&
             IsBlockedReading(Started.Child, STDIN_FILENO);
  }
  bool Sent = Placed && kill(Started.Child, Case.Signal) == 0;
  // An ignored hang-up leaves the program at the prompt: the order goes on.
  if (Case.IgnoredAtStart) SendInput(Started, "5\n");
  ProgramRun Run = FinishProgram(Started, kWaitLimit);
  kill(-Started.Child, SIGKILL);

  ASSERT_TRUE(Placed) << "it did not reach its place; it printed: " << Output + Run.Output << Run.Errors;
  ASSERT_TRUE(Sent);
  ASSERT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.Errors, Case.Line);
  if (Case.IgnoredAtStart) {
    EXPECT_EQ(Run.ExitStatus, 0);
    EXPECT_NE(Run.Output.find(" Time: "), std::string::npos) << Run.Output;
  } else {
    EXPECT_EQ(Run.Signal, Case.Signal) << "status " << Run.ExitStatus;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleGaussSignal,
    testing::Values(
        SignalCase{"InterruptAtThePrompt", SIGINT, "Ended by signal SIGINT (Interrupt).\n", SignalCase::kAtThePrompt},
        SignalCase{"TerminateInTheSolve", SIGTERM, "Ended by signal SIGTERM (Terminated).\n", SignalCase::kInTheSolve},
        SignalCase{"HangUpInTheKeyWait", SIGHUP, "Ended by signal SIGHUP (Hangup).\n", SignalCase::kInTheKeyWait},
        SignalCase{"HangUpIgnoredAtTheStart", SIGHUP, "", SignalCase::kAtThePrompt, true}),
    [](const testing::TestParamInfo<SignalCase>& Info) { return Info.param.pName; });

}  // namespace
