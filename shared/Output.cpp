#include "Output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "Platform.h"

namespace {
// Lines are gathered up to this many bytes before they are written, so that
// even an unbuffered standard output sees a few large writes.
constexpr size_t kChunkSize = size_t{1} << 19;

// Twice the chunk size: holds a row of kMaxOrder common fields (about 417 KB)
// whole, so that only an open line of wider fields needs memory of its own.
char GatherBuffer[2 * kChunkSize];

// The error number of the first write to standard output that failed, 0
// while none has; from then on nothing more is written.
int FirstWriteError = 0;

// Writes Count bytes to standard output. A write cut short goes on with the
// rest; on a non-blocking descriptor that the reader has let fill up, it
// waits until there is room again, so that nothing is lost.
void WriteText(const char* pText, size_t Count) {
  while (Count > 0 && FirstWriteError == 0) {
    ssize_t Written = write(STDOUT_FILENO, pText, Count);
    if (Written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd Writable = {STDOUT_FILENO, POLLOUT, 0};
        poll(&Writable, 1, -1);
        continue;
      }
      FirstWriteError = errno;
      return;
    }
    pText += Written;
    Count -= static_cast<size_t>(Written);
  }
}

// The write function of the stream that StartOutput makes stdout; a count
// short of Count sets the stream's error flag.
ssize_t WritePrinted(void*, const char* pText, size_t Count) {
  WriteText(pText, Count);
  return FirstWriteError == 0 ? static_cast<ssize_t>(Count) : 0;
}

// Text gathered for output: Used bytes of pBuffer (GatherBuffer, or a larger
// one of the heap), complete lines before LineStart, the open line after it.
// Text kept in memory (WritesOut false) is never written here; Lacked tells
// that it lacked the memory to grow.
struct OutputText {
  char* pBuffer = GatherBuffer;
  size_t Capacity = sizeof GatherBuffer;
  size_t Used = 0;
  size_t LineStart = 0;
  bool WritesOut = true;
  bool Lacked = false;
};

void ReleaseText(const OutputText& Text) {
  if (Text.pBuffer != GatherBuffer) delete[] Text.pBuffer;
}

// Leaves room for one more field and a newline: writes out the complete
// lines and moves the open line to the front. If the open line alone fills
// the buffer, it moves to one of twice the size; without the memory for that
// it is written out as far as it goes. Text kept in memory only grows.
void MakeRoom(OutputText& Text) {
  if (Text.Capacity - Text.Used > kFieldCapacity) return;
  if (Text.WritesOut && Text.LineStart > 0) {
    WriteText(Text.pBuffer, Text.LineStart);
    memmove(Text.pBuffer, Text.pBuffer + Text.LineStart, Text.Used - Text.LineStart);
    Text.Used -= Text.LineStart;
    Text.LineStart = 0;
  }
  if (Text.Capacity - Text.Used > kFieldCapacity) return;
  char* pLarger = new (std::nothrow) char[2 * Text.Capacity];
  if (pLarger == nullptr) {
    if (Text.WritesOut) {
      WriteText(Text.pBuffer, Text.Used);
      Text.Used = 0;
    } else {
      Text.Lacked = true;
    }
    return;
  }
  memcpy(pLarger, Text.pBuffer, Text.Used);
  ReleaseText(Text);
  Text.pBuffer = pLarger;
  Text.Capacity *= 2;
}

// Appends Count fields to the open line, in batches that surely fit, so
// that the inner loop keeps its pointer in a register.
void AppendFields(OutputText& Text, const double* pValues, int Count) {
  int j = 0;
  while (j < Count) {
    MakeRoom(Text);
    if (Text.Lacked) return;
    const size_t Fitting = (Text.Capacity - Text.Used) / kFieldCapacity;
    const int BatchEnd = Count - j > static_cast<int>(Fitting) ? j + static_cast<int>(Fitting) : Count;
    char* pOut = Text.pBuffer + Text.Used;
    for (; j < BatchEnd; j++) pOut = FormatField(pOut, pValues[j]);
    Text.Used = static_cast<size_t>(pOut - Text.pBuffer);
  }
}

// Appends RowCount lines of ColCount fields; text to be written goes out
// in chunks of whole lines on the way.
void AppendLines(OutputText& Text, const double* pMatrix, int RowCount, int ColCount) {
  const size_t Stride = ColCount > 0 ? static_cast<size_t>(ColCount) : 0;
  for (int i = 0; i < RowCount && FirstWriteError == 0; i++) {
    Text.LineStart = Text.Used;
    AppendFields(Text, pMatrix + i * Stride, ColCount);
    MakeRoom(Text);
    if (Text.Lacked) return;
    Text.pBuffer[Text.Used++] = '\n';
    if (Text.WritesOut && Text.Used >= kChunkSize) {
      WriteText(Text.pBuffer, Text.Used);
      Text.Used = 0;
    }
  }
}
}  // namespace

void OutputMatrix(const double* pMatrix, int RowCount, int ColCount) {
  if (RowCount <= 0 || CheckOutput() != 0) return;
  OutputText Text;
  AppendLines(Text, pMatrix, RowCount, ColCount);
  WriteText(Text.pBuffer, Text.Used);
  ReleaseText(Text);
}

double TypicalLinesBytes(int RowCount, int ColCount) {
  // Room for one more field past the end, as a field is only begun with it.
  return static_cast<double>(RowCount) * (static_cast<double>(ColCount) * kTypicalFieldChars + 1) + kFieldCapacity + 1;
}

bool FormatLines(LinesText* pLines, const double* pMatrix, int RowCount, int ColCount) {
  const size_t Typical = static_cast<size_t>(TypicalLinesBytes(RowCount, ColCount));
  if (pLines->Capacity < Typical) {
    delete[] pLines->pText;
    pLines->pText = new (std::nothrow) char[Typical];
    pLines->Capacity = pLines->pText != nullptr ? Typical : 0;
    pLines->Used = 0;
    if (pLines->pText == nullptr) return false;
  }
  OutputText Text;
  Text.pBuffer = pLines->pText;
  Text.Capacity = pLines->Capacity;
  Text.WritesOut = false;
  AppendLines(Text, pMatrix, RowCount, ColCount);
  pLines->pText = Text.pBuffer;
  pLines->Capacity = Text.Capacity;
  pLines->Used = Text.Lacked ? 0 : Text.Used;
  return !Text.Lacked;
}

void ReleaseLines(LinesText* pLines) {
  delete[] pLines->pText;
  *pLines = LinesText();
}

void OutputLines(const char* pText, size_t Count) {
  if (CheckOutput() != 0) return;
  WriteText(pText, Count);
}

void OutputVector(const double* pVector, int Count) {
  if (Count <= 0 || CheckOutput() != 0) return;
  OutputText Text;
  AppendFields(Text, pVector, Count);
  WriteText(Text.pBuffer, Text.Used);
  ReleaseText(Text);
}

void StartOutput() {
  // A write beyond the file-size limit then fails with EFBIG, a failed write
  // like any other, instead of the signal killing the process unexplained.
  signal(SIGXFSZ, SIG_IGN);
  HoldClosedDescriptor(STDOUT_FILENO);
  const bool Terminal = isatty(STDOUT_FILENO) == 1;
  FILE* pPrinted = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, WritePrinted, nullptr, nullptr});
  if (pPrinted == nullptr) return;
  setvbuf(pPrinted, nullptr, Terminal ? _IOLBF : _IOFBF, BUFSIZ);
  // The GNU C library lets a program set stdout like any other variable.
  stdout = pPrinted;
}

void WidenOutputPipe() {
  // With the default 64 KiB, writer and reader take turns at every piece:
  // through MPICH's launcher, order 8000 on 8 processes printed 1.63 to
  // 1.82 s, widened 1.33 to 1.36. Refused: as it was.
  const int Bytes = fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  if (Bytes > 0 && Bytes < kWideOutputPipeBytes) fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kWideOutputPipeBytes);
}

int CheckOutput() {
  fflush(stdout);
  return FirstWriteError;
}
