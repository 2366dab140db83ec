// End-to-end runs of the built singlegauss: piped input, bad input, and the
// key wait on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <pty.h>
#include <regex>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "LiteralElimination.h"
#include "Output.h"
#include "ProgramRunner.h"

namespace {

const std::string Program = SINGLEGAUSS_PATH;

std::string Fields(const std::vector<double>& Values) {
  std::string Text;
  char Field[FieldCapacity];
  for (double Value : Values) Text.append(Field, FormatField(Field, Value));
  return Text;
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

// The whole dialogue for a piped reply of Size, checked against the oracle's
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
  EXPECT_EQ(Run.Output, "Serial Gauss algorithm for solving linear systems\n\nEnter size: ");
  EXPECT_NE(Run.Errors.find(Case.Reason), std::string::npos) << Run.Errors;
  EXPECT_NE(Run.Errors.find("the size must be a whole number from 0 to 46340"), std::string::npos) << Run.Errors;
  EXPECT_EQ(std::count(Run.Errors.begin(), Run.Errors.end(), '\n'), 1) << Run.Errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleGaussBadReply,
    testing::Values(BadReply{"NotANumber", "abc\n", "not a number"}, BadReply{"EmptyInput", "", "end of input"},
                    BadReply{"OnlyBlanks", "  \n\n", "end of input"}, BadReply{"Negative", "-5\n", "-5 is negative"},
                    BadReply{"SquareBeyondInt", "46341\n", "46341 is too large"},
                    BadReply{"BeyondLongLong", "99999999999999999999999\n", "too large"},
                    BadReply{"BeyondMemory", "20000\n", "more than the", true},
                    BadReply{"LargestOrderBeyondMemory", "46340\n", "more than the", true}),
    [](const testing::TestParamInfo<BadReply>& Info) { return Info.param.pName; });

TEST(SingleGaussRun, AcceptsWhatScanfDecimalAccepts) {
  ProgramRun Run = RunProgram({Program}, "  +2xyz", 30);
  EXPECT_EQ(Run.ExitStatus, 0) << Run.Errors;
  EXPECT_EQ(SplitLines(Run.Output).size(), 10u) << Run.Output;
}

// A child on a pseudo-terminal, read through the master side.
struct TerminalRun {
  pid_t Child;
  int Master;
  std::string Output;

  // Reads until Text has appeared or Seconds have passed.
  bool ReadUntil(const std::string& Text, double Seconds) {
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    while (Output.find(Text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > Deadline) return false;
      fd_set Ready;
      FD_ZERO(&Ready);
      FD_SET(Master, &Ready);
      timeval Wait = {0, 20000};
      if (select(Master + 1, &Ready, nullptr, nullptr, &Wait) > 0) {
        char Buffer[4096];
        ssize_t Count = read(Master, Buffer, sizeof Buffer);
        if (Count <= 0) return Output.find(Text) != std::string::npos;
        Output.append(Buffer, Count);
      }
    }
    return true;
  }

  // Exit status, or 128 + signal; -1 if it is still running after Seconds.
  int Wait(double Seconds) {
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    int Status;
    while (waitpid(Child, &Status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > Deadline) return -1;
      ReadUntil("\x01", 0.02);
    }
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  }
};

// Starts singlegauss on a new pseudo-terminal in its usual cooked mode.
TerminalRun StartOnTerminal(int* pSlave) {
  TerminalRun Run;
  int Slave;
  termios Mode = {};
  cfmakeraw(&Mode);
  Mode.c_iflag |= ICRNL;
  Mode.c_oflag |= OPOST | ONLCR;
  Mode.c_lflag |= ICANON | ECHO | ISIG;
  Mode.c_cc[VINTR] = 3;
  Mode.c_cc[VEOF] = 4;
  Mode.c_cc[VMIN] = 1;
  if (openpty(&Run.Master, &Slave, nullptr, &Mode, nullptr) != 0) abort();
  Run.Child = fork();
  if (Run.Child == 0) {
    close(Run.Master);
    setsid();
    ioctl(Slave, TIOCSCTTY, 0);
    dup2(Slave, 0);
    dup2(Slave, 1);
    dup2(Slave, 2);
    execl(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  *pSlave = Slave;
  return Run;
}

bool IsCookedWithEcho(int Slave) {
  termios Mode;
  tcgetattr(Slave, &Mode);
  return (Mode.c_lflag & ICANON) && (Mode.c_lflag & ECHO);
}

TEST(SingleGaussTerminal, WaitsForOneKeyWithoutEchoAndRestoresTheMode) {
  int Slave;
  TerminalRun Run = StartOnTerminal(&Slave);
  ASSERT_TRUE(Run.ReadUntil("Enter size: ", 10)) << Run.Output;
  ASSERT_EQ(write(Run.Master, "2\n", 2), 2);
  ASSERT_TRUE(Run.ReadUntil(" Time: ", 10)) << Run.Output;
  ASSERT_TRUE(Run.ReadUntil("\r\n", 10));
  EXPECT_EQ(Run.Wait(0.5), -1) << "ended before a key was pressed";
  EXPECT_FALSE(IsCookedWithEcho(Slave)) << "waits in key mode";
  size_t Printed = Run.Output.size();
  ASSERT_EQ(write(Run.Master, "q", 1), 1);
  EXPECT_EQ(Run.Wait(10), 0);
  EXPECT_EQ(Run.Output.substr(Printed).find('q'), std::string::npos) << "the key was echoed";
  EXPECT_TRUE(IsCookedWithEcho(Slave));
  close(Slave);
  close(Run.Master);
}

TEST(SingleGaussTerminal, CtrlCDuringTheKeyWaitRestoresTheMode) {
  int Slave;
  TerminalRun Run = StartOnTerminal(&Slave);
  ASSERT_TRUE(Run.ReadUntil("Enter size: ", 10));
  ASSERT_EQ(write(Run.Master, "1\n", 2), 2);
  ASSERT_TRUE(Run.ReadUntil(" Time: ", 10));
  ASSERT_EQ(Run.Wait(0.3), -1);
  ASSERT_EQ(write(Run.Master, "\x03", 1), 1);
  EXPECT_EQ(Run.Wait(10), 128 + SIGINT);
  EXPECT_TRUE(IsCookedWithEcho(Slave));
  close(Slave);
  close(Run.Master);
}

}  // namespace
