// OutputMatrix and OutputVector: their exact text, their order with printf,
// the write calls that carry it (whole lines, nothing left behind), and the
// first failed write kept with its cause.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Output.h"
#include "ProgramRunner.h"

namespace {
bool Recording = false;
std::vector<std::string> Writes;
int FailedWrites = 0;  // to standard output, recording or not
// Set once a write to standard output has found no room.
std::atomic<bool> FoundFull(false);
}  // namespace

// Takes the place of the C library's write in this program, so that the tests
// see each write call of the output routines, and passes it on to the system.
// printf's own flushes go through the library's internal write and are not seen.
extern "C" ssize_t write(int Fd, const void* pData, size_t Count) {
  ssize_t Written = syscall(SYS_write, Fd, pData, Count);
  if (Fd == STDOUT_FILENO && Written < 0) FailedWrites++;
  if (Fd == STDOUT_FILENO && Written < 0 && errno == EAGAIN) FoundFull = true;
  if (Recording && Fd == STDOUT_FILENO && Written > 0)
    Writes.emplace_back(static_cast<const char*>(pData), static_cast<size_t>(Written));
  return Written;
}

namespace {
// What Print sends to standard output, read from the file behind it as soon
// as Print returns, before anything else flushes standard output.
std::string CaptureOutput(const std::function<void()>& Print) {
  fflush(stdout);
  FILE* pFile = tmpfile();
  int SavedStdout = dup(STDOUT_FILENO);
  dup2(fileno(pFile), STDOUT_FILENO);
  Writes.clear();
  Recording = true;
  Print();
  Recording = false;
  struct stat Status;
  fstat(fileno(pFile), &Status);
  std::string Text(static_cast<size_t>(Status.st_size), '\0');
  if (pread(fileno(pFile), &Text[0], Text.size(), 0) != static_cast<ssize_t>(Text.size())) ADD_FAILURE() << "pread";
  fflush(stdout);
  dup2(SavedStdout, STDOUT_FILENO);
  close(SavedStdout);
  fclose(pFile);
  return Text;
}

// The oracle: printf's own field for each value.
std::string PrintedFields(const double* pValues, int Count) {
  std::string Text;
  for (int i = 0; i < Count; i++) {
    char Field[kFieldCapacity + 1];
    Text.append(Field, snprintf(Field, sizeof Field, "%7.4f ", pValues[i]));
  }
  return Text;
}

std::string PrintedMatrix(const std::vector<double>& Matrix, int RowCount, int ColCount) {
  std::string Text;
  for (int i = 0; i < RowCount; i++) Text += PrintedFields(Matrix.data() + i * ColCount, ColCount) + "\n";
  return Text;
}
}  // namespace

TEST(OutputMatrix, PrintsOneLinePerRow) {
  struct Case {
    int RowCount, ColCount;
    std::vector<double> Matrix;
    const char* pText;
  };
  const Case Cases[] = {
      {0, 3, {1, 2, 3}, ""},
      {-1, 3, {1, 2, 3}, ""},
      {2, 0, {}, "\n\n"},
      {2, -3, {}, "\n\n"},
      {1, 1, {32.767}, "32.7670 \n"},
      {2, 3, {1, 2, 3, 4, 5, 6}, " 1.0000  2.0000  3.0000 \n 4.0000  5.0000  6.0000 \n"},
      {2, 2, {123.45, -0.25, -10, 0.0}, "123.4500 -0.2500 \n-10.0000  0.0000 \n"},
  };
  for (const Case& Item : Cases) {
    EXPECT_EQ(CaptureOutput([&] { OutputMatrix(Item.Matrix.data(), Item.RowCount, Item.ColCount); }), Item.pText)
        << Item.RowCount << " x " << Item.ColCount;
    EXPECT_LE(Writes.size(), 1u);
  }
}

TEST(FormatLines, MakesWhatOutputMatrixPrintsAndKeepsItsMemory) {
  // Common fields that fill the typical room exactly, wide ones that make the
  // text outgrow it, and the empty cases; one text serves every call in turn.
  struct Case {
    int RowCount, ColCount;
    std::vector<double> Matrix;
  };
  std::vector<double> Wide(3 * 40, DBL_MAX), Common(3 * 40, 32.767);
  for (size_t i = 0; i < Wide.size(); i += 3) Wide[i] = -1e200;
  const Case Cases[] = {
      {2, 3, {1, 2, 3, 4, 5, 6}},
      {3, 40, Common},
      {3, 40, Wide},
      {1, 1, {-0.0}},
      {0, 3, {}},
      {2, 0, {}},
      {3, 40, Common},
  };
  LinesText Lines;
  for (const Case& Item : Cases) {
    ASSERT_TRUE(FormatLines(&Lines, Item.Matrix.data(), Item.RowCount, Item.ColCount));
    EXPECT_EQ(std::string(Lines.pText, Lines.Used),
              CaptureOutput([&] { OutputMatrix(Item.Matrix.data(), Item.RowCount, Item.ColCount); }))
        << Item.RowCount << " x " << Item.ColCount;
    EXPECT_EQ(CaptureOutput([&] { OutputLines(Lines.pText, Lines.Used); }), std::string(Lines.pText, Lines.Used));
  }
  ReleaseLines(&Lines);
}

TEST(OutputVector, PrintsOneOpenLine) {
  struct Case {
    int Count;
    std::vector<double> Vector;
    const char* pText;
  };
  const Case Cases[] = {
      {0, {1}, ""},
      {-2, {1}, ""},
      {1, {-0.0}, "-0.0000 "},
      {4, {32.767, 0, -0.25, 123.45}, "32.7670  0.0000 -0.2500 123.4500 "},
  };
  for (const Case& Item : Cases) {
    EXPECT_EQ(CaptureOutput([&] { OutputVector(Item.Vector.data(), Item.Count); }), Item.pText) << Item.Count;
    EXPECT_LE(Writes.size(), 1u);
  }
}

TEST(Output, ComesAfterWhatPrintfHoldsAndLeavesNothingBehind) {
  const double Matrix[] = {1, 0, 3, 4};
  const double Vector[] = {1, 2};
  // The headings end without a newline so that printf holds them in any buffering mode.
  std::string Text = CaptureOutput([&] {
    printf("Initial Matrix ");
    OutputMatrix(Matrix, 2, 2);
    printf("Initial Vector ");
    OutputVector(Vector, 2);
  });
  EXPECT_EQ(Text, "Initial Matrix  1.0000  0.0000 \n 3.0000  4.0000 \nInitial Vector  1.0000  2.0000 ");
}

TEST(OutputMatrix, WritesWholeLinesOnly) {
  // Narrow and wide rows, rows far longer than any chunk, and rows of both
  // kinds in turn, so that a chunk ends in the middle of a row being
  // formatted.
  struct Case {
    int RowCount, ColCount;
    double EvenRowValue, OddRowValue;
  };
  const Case Cases[] = {
      {4000, 100, 32.767, -0.25},
      {3, 200000, 1e6 + 0.12345, 123.45},
      {12, 30000, 0.5, 1e20},
      {2, 2000, 1e300, -DBL_MAX},
  };
  for (const Case& Item : Cases) {
    std::vector<double> Matrix(static_cast<size_t>(Item.RowCount) * Item.ColCount);
    for (int i = 0; i < Item.RowCount; i++)
      for (int j = 0; j < Item.ColCount; j++)
        Matrix[static_cast<size_t>(i) * Item.ColCount + j] =
            (i % 2 == 0 ? Item.EvenRowValue : Item.OddRowValue) + j % 7;
    std::string Text = CaptureOutput([&] { OutputMatrix(Matrix.data(), Item.RowCount, Item.ColCount); });
    EXPECT_TRUE(Text == PrintedMatrix(Matrix, Item.RowCount, Item.ColCount)) << Item.RowCount << " x " << Item.ColCount;
    std::string Written;
    for (const std::string& Chunk : Writes) {
      EXPECT_EQ(Chunk.back(), '\n') << Item.RowCount << " x " << Item.ColCount;
      Written += Chunk;
    }
    EXPECT_TRUE(Written == Text);
    // Large chunks: a few per megabyte, not one per line.
    EXPECT_LE(Writes.size(), Text.size() / 100000 + 2) << Item.RowCount << " x " << Item.ColCount;
  }
}

TEST(OutputVector, WritesItsLineAtOnce) {
  for (double Value : {32.767, 1e20, -DBL_MAX}) {
    std::vector<double> Vector(60000, Value);
    std::string Text = CaptureOutput([&] { OutputVector(Vector.data(), static_cast<int>(Vector.size())); });
    EXPECT_TRUE(Text == PrintedFields(Vector.data(), static_cast<int>(Vector.size()))) << Value;
    EXPECT_EQ(Writes.size(), 1u) << Value;
  }
}

TEST(OutputMatrix, WaitsForRoomOnANonBlockingPipe) {
  // The reader starts only once the writer has found the pipe full; no text
  // may be dropped.
  const int RowCount = 2000, ColCount = 200;
  std::vector<double> Matrix(static_cast<size_t>(RowCount) * ColCount);
  for (size_t k = 0; k < Matrix.size(); k++) Matrix[k] = static_cast<double>(k % 32768) / 1000.0 - 10.0;
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  fcntl(Pipe[1], F_SETFL, O_NONBLOCK);
  FoundFull = false;
  bool Filled = false;
  std::string Received;
  std::thread Reader([&] {
    Filled = PollUntil([] { return FoundFull.load(); }, 30);
    char Block[4096];
    ssize_t Count;
    while ((Count = read(Pipe[0], Block, sizeof Block)) > 0) Received.append(Block, static_cast<size_t>(Count));
  });
  fflush(stdout);
  int SavedStdout = dup(STDOUT_FILENO);
  dup2(Pipe[1], STDOUT_FILENO);
  close(Pipe[1]);
  OutputMatrix(Matrix.data(), RowCount, ColCount);
  dup2(SavedStdout, STDOUT_FILENO);  // closes the last write end: the reader sees the end
  close(SavedStdout);
  Reader.join();
  close(Pipe[0]);
  EXPECT_TRUE(Filled) << "no write found the pipe full within 30 seconds";
  EXPECT_TRUE(Received == PrintedMatrix(Matrix, RowCount, ColCount)) << Received.size() << " bytes received";
}

namespace {
// Standard output broken in a child process, as a run meets it.
struct BrokenOutputCase {
  const char* pName;
  void (*pBreak)();
  const char* pCause;
};

void PutOnStandardOutput(int Fd) {
  dup2(Fd, STDOUT_FILENO);
  close(Fd);
}

const BrokenOutputCase BrokenOutputCases[] = {
    {"DevFull", [] { PutOnStandardOutput(open("/dev/full", O_WRONLY)); }, "No space left on device"},
    {"Closed", [] { close(STDOUT_FILENO); }, "Bad file descriptor"},
    {"ReaderGone",
     [] {
       int Pipe[2];
       if (pipe(Pipe) != 0) abort();
       close(Pipe[0]);
       PutOnStandardOutput(Pipe[1]);
       signal(SIGPIPE, SIG_IGN);
     },
     "Broken pipe"},
    // The file takes the first 64 KiB of a write, then refuses the rest.
    {"FileSizeLimit",
     [] {
       PutOnStandardOutput(dup(fileno(tmpfile())));
       rlimit Limit = {65536, 65536};
       setrlimit(RLIMIT_FSIZE, &Limit);
       signal(SIGXFSZ, SIG_IGN);
     },
     "File too large"},
};

// What a run prints, headings by printf and numbers by the routines, far
// more than 64 KiB; then the cause that CheckOutput keeps and the number of
// failed writes, on standard error.
void PrintRunAndTellCause() {
  std::vector<double> Matrix(300 * 300, 1.5);
  FailedWrites = 0;
  printf("Initial Matrix \n");
  OutputMatrix(Matrix.data(), 300, 300);
  printf("Initial Vector \n");
  OutputVector(Matrix.data(), 300);
  printf("\n Time: %10.5f\n", 0.0);
  int Error = CheckOutput();
  fprintf(stderr, "%s after %d failed write\n", strerror(Error), FailedWrites);
}
}  // namespace

TEST(OutputFailure, KeepsTheFirstCauseAndWritesNothingAfterIt) {
  for (const BrokenOutputCase& Case : BrokenOutputCases) {
    EXPECT_EXIT(
        {
          Case.pBreak();
          StartOutput();
          PrintRunAndTellCause();
          _exit(0);
        },
        testing::ExitedWithCode(0), std::string("^") + Case.pCause + " after 1 failed write\n$")
        << Case.pName;
  }
}

TEST(OutputFailure, NoneOnAWritableOutput) {
  EXPECT_EXIT(
      {
        PutOnStandardOutput(dup(fileno(tmpfile())));
        StartOutput();
        PrintRunAndTellCause();
        _exit(0);
      },
      testing::ExitedWithCode(0), "^Success after 0 failed write\n$");
}
